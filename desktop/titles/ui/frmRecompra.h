#pragma once
// "Recompra": the client buys one of its titles back, whole or in part. The title's boxes
// are shown locked (the value only while its operation is closed); the area at the
// bottom takes the kind of repurchase, the amount, the posting date and the account that
// receives the money. One shared instance: openers show it and call CarregaTit.
//
// Controls other windows read: txdigitacao_id (the title id).
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quelvar {

struct CaixasSacado;
struct PedidoRecompra;
struct TituloDetalhe;

class frmRecompra : public QWidget {
    Q_OBJECT
public:
    frmRecompra();

    // Above 0 loads that title, keeping what the repurchase area holds; 0 or below asks
    // for one with the document picker and unloads the window when none is chosen.
    Q_INVOKABLE void CarregaTit(qint64 digitacao_id);
    // "Recomprar".
    void cmdRecompra_Click();

    // The title's client (the window's Tag) and operation, as loaded.
    QString tag() const { return tag_; }
    QString operacao() const { return operacao_; }
    // The title loaded; 0 when none.
    qint64 carregado() const { return carregado_; }
    // What a click on "Recomprar" would commit.
    PedidoRecompra pedido() const;
    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }

    QLineEdit* txdigitacao_id;
    QLineEdit* txvalor;
    QLineEdit* txvencimento;
    QLineEdit* txdocto;
    QComboBox* txesp;
    QLineEdit* txbanco;
    QLineEdit* txagencia;
    QLineEdit* txcmp;
    QLineEdit* txmora;
    QLineEdit* txMoraValor;
    QLineEdit* txdesc_2;
    QLineEdit* txcustodia;
    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QComboBox* cbconta_id;
    QLineEdit* txemissao;
    QLineEdit* txcep;
    QLineEdit* txendereco_cob;
    QLineEdit* txbairro;
    QLineEdit* txpraca_pagto;
    QLineEdit* txuf;
    QLineEdit* txobservacao;
    QLineEdit* txnosso_numero;
    QLineEdit* txcnc7;
    QLineEdit* txvencOrg;
    QLineEdit* txdtbaixa;
    QLineEdit* txdtTransf;
    QLineEdit* txTipoBaixa;

    QRadioButton* opRecPar;
    QRadioButton* opRecTot;
    QLineEdit* txvalorRec;
    QLineEdit* txdata_dev;
    QRadioButton* opRecOp;
    QLineEdit* txop;
    QComboBox* cmbContas;
    QPushButton* cmdRecompra;
    QPushButton* cmd_rec;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void Form_Load();
    void mostra(const TituloDetalhe& t);
    void preencheEspecies(int esp);
    void escolheTotal();
    void saiValorRec();
    void saiDocumento();
    void saiCep();
    CaixasSacado caixasSacado() const;
    void saiEspecie();
    void saiData(QLineEdit* caixa, bool soPreenchida);
    void vaiPara(QWidget* w);
    void cartaRecompra();
    void atualizaComandos();
    void fecha();

    QString tag_;
    QString operacao_;
    qint64 carregado_ = 0;
    bool fechada_ = false;
    bool centrada_ = false;
};

}  // namespace quelvar
