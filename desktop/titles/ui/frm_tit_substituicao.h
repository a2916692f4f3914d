#pragma once
// "Substituir": the replacement titles of a substitution, typed one by one with their
// drawee and checklist. Leaving the observation lists the title in vg1 ("Titulos
// Substitutos"); "Salvar" commits the substitution of the titles handed over by the
// multiple substitution window (frm_tit_subst), which stays open beside it.
#include "campos_titulo.h"
#include "numeros.h"
#include "substituicao.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frm_tit_substituicao : public QWidget {
    Q_OBJECT
public:
    frm_tit_substituicao();

    // Loads the window from the rows marked in frm_tit_subst's list (kept as the titles
    // handed over) for client `clid`: rate, labels, lists, an empty vg1 and a zero total.
    Q_INVOKABLE void carregasubstituicao(qint64 clid);
    // "Salvar": the commit.
    void cmd_salva_Click();

    qint64 clid() const { return clid_; }
    // Closed: hidden and about to be unloaded; the next hand-over loads a fresh window.
    bool fechada() const { return fechada_; }
    Moeda TotalSubstitutos() const { return total_; }
    bool SacadoNovo() const { return sacadoNovo_; }
    const QList<qint64>& entregues() const { return entregues_; }
    // The listed replacements, read back from vg1's cells.
    QList<TituloSubstituto> substitutos() const;

    QLabel* lboperacao_id;
    QLabel* lb_cliente;
    QGroupBox* frTituloAnterior;  // "Título Anterior"
    QLabel* lbl_tit_val;
    QLabel* lbl_tit_id;
    QGroupBox* frValorSubstituido;  // "Valor Substituído"
    QLabel* lblvalor_substituido;

    QLineEdit* txvalor;
    QLineEdit* txordem;
    QLineEdit* txvencimento;
    QLineEdit* txDocto;
    QComboBox* txesp;
    QLineEdit* txbanco;
    QLineEdit* txagencia;
    QLineEdit* txcmp;
    QLineEdit* txmora;
    QLineEdit* txdesc_2;
    QLineEdit* txcustodia;
    QLineEdit* Text1;
    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QLineEdit* txTelefone;
    QLineEdit* txnome_pessoa;
    QLineEdit* txemissao;
    QLineEdit* txCep;
    QLineEdit* txendereco_cob;
    QLineEdit* txBairro;
    QComboBox* cbconta_id;
    QLineEdit* txpraca_pagto;
    QLineEdit* txUf;
    QComboBox* txCNAB_obs;
    QComboBox* cbnota_fiscal_original;
    QComboBox* cbmercadoria_entregue;
    QComboBox* cbcanhoto_original;
    QComboBox* cbporte_documento;
    QComboBox* cbnotificacao;
    QComboBox* cbrestritivo;
    QLineEdit* txobservacao;
    QPushButton* cmd_salva;
    QLabel* lbCMC7;
    QTableWidget* vg1;

    QGroupBox* frSacado;  // "Informações de sacado"
    QLabel* lbvencidos;
    QLabel* lbavencer;
    QLabel* lbpagosatraso;
    QLabel* lbliquidados;
    QLabel* lbprimeiraoper;
    QLabel* lbultimaoper;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void monta();
    void larguraColunas();
    bool teclaApertada(QObject* o, QKeyEvent* k);
    void entrou(QObject* o);
    void saiu(QObject* o);
    void vaiPara(QWidget* w);
    void voltaPara(QLineEdit* e);
    void segue();
    int especieAtual() const;

    void vencimento();
    void documento();
    void especie();
    void emissao();
    void sacado();
    void cep();
    // Lists the title typed; false when it was not listed. `perguntaOutro`: ask whether
    // another title follows.
    bool salvaTitulo(bool perguntaOutro = true);
    // A title typed and not yet listed.
    bool tituloNasCaixas() const;
    TituloSubstituto campos() const;
    CaixasTitulo caixas() const;

    qint64 clid_ = 0;
    Moeda substituido_;       // the stored value of the titles handed over
    Moeda total_;             // TotalSubstitutos
    bool sacadoNovo_ = false; // SacadoNovo
    QList<qint64> entregues_;
    bool ocupado_ = false;    // a leaving handler runs: the focus it moves is not a user's exit
    bool fechada_ = false;
    bool trazido_ = false;    // brought to the front at its first paint
};

}  // namespace quelvar
