#pragma once
// "Digitação de Títulos": the real titles of an operation, typed one by one with their
// checklist and drawee until as many were typed as the worksheet priced; the operation
// then goes back to the summary (frm_resop).
#include "campos_titulo.h"
#include "digitacao.h"
#include "salva_titulo.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace quelvar {

class frm_tit_digitacao : public QDialog {
    Q_OBJECT
public:
    frm_tit_digitacao();

    // Loads the operation: figures, client, late-interest rate and typed titles. It does
    // not show the window; when the operation is already complete the completion
    // question comes now, and a Yes closes the window (see concluida()).
    void CarregaPlanilha(qint64 operacao_id);
    // Typed totals and list, then the completion question when the counts agree.
    void CarregaDigitacao();

    // The operation loaded, 0 before CarregaPlanilha.
    qint64 operacao() const { return operacao_; }
    // True once the window has handed the operation back (completion or Esc): it is
    // closing and must not be shown again.
    bool concluida() const { return fechada_; }

    // Totals and operation
    QLabel* lboperacao_id;
    QLabel* lb_cliente;
    QGroupBox* frDigitado;    // "Movimento Digitado"
    QLabel* lbqtd;
    QLabel* lbvalor;
    QGroupBox* frPlanilhado;  // "Movimento Planilhado"
    QLabel* lbqtdtit;
    QLabel* lbtotal_faturado;
    QLabel* lbpmc;

    // Entry controls, in Tab order (txvencimento last)
    QLineEdit* txordem;
    QLineEdit* txvalor;
    QLineEdit* txdocto;
    QComboBox* txesp;
    QLineEdit* txbanco;
    QLineEdit* txagencia;
    QLineEdit* txcmp;
    QLineEdit* txmora;
    QLineEdit* txdesc_2;
    QLineEdit* txcustodia;
    QLineEdit* Text1;  // "Multa %", never used
    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QLineEdit* txTelefone;
    QLineEdit* txnome_pessoa;
    QLineEdit* txemissao;
    QLineEdit* txcep;
    QLineEdit* txendereco_cob;
    QLineEdit* txbairro;
    QLineEdit* txpraca_pagto;
    QLineEdit* txuf;
    QComboBox* txCNAB_obs;
    QComboBox* cbnota_fiscal_original;
    QComboBox* cbnota_fiscal_xerox;
    QComboBox* cbcanhoto_original;
    QComboBox* cbporte_documento;
    QComboBox* cbnotificacao;
    QComboBox* cbrestritivo;
    QLineEdit* txobservacao;
    // Saves the title typed, as leaving "Observação" does.
    QPushButton* cmdSalvar;
    QTableWidget* vg1;
    QLineEdit* txvencimento;

    QLabel* lbCMC7;
    // "Informações de sacado"
    QGroupBox* frSacado;
    QLabel* lbvencidos;
    QLabel* lbavencer;
    QLabel* lbpagosatraso;
    QLabel* lbliquidados;
    QLabel* lbprimeiraoper;
    QLabel* lbultimaoper;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    // Esc and the close box: back to the summary.
    void reject() override;

private:
    void montaTela();
    void carregaListas();
    void larguraColunas();
    void ligaCampos();
    void mostraTitulos(const CargaDigitacao::Resultado& r);
    void conclui();
    void avisaOperacaoFechada();
    void devolveAoResumo(bool calcula);
    void descarrega();

    bool teclaApertada(QObject* obj, QKeyEvent* k);
    void entrou(QObject* obj);
    void saiu(QObject* obj);
    void vaiPara(QWidget* w);
    void voltaPara(QLineEdit* e);
    void segue();

    // Handlers of leaving a field
    void ordem();
    void documento();
    void especie();
    void pessoa();
    void emissao();
    void sacado();
    void cep();
    void salva();
    // Saving asked for by Enter or the button: the focus it moves is no leaving.
    void salvaPedido();

    TituloDigitado campos() const;
    CaixasTitulo caixas() const;
    void escreveCampos(const TituloDigitado& t);
    void abreListaPlanilhados();
    int especieAtual() const;

    qint64 operacao_ = 0;
    qint64 planilha_ = 0;
    qint64 cliente_ = 0;
    CargaDigitacao carga_;
    bool fechada_ = false;
    bool ocupado_ = false;  // a leaving handler runs: the focus it moves is not a user's exit
};

}  // namespace quelvar
