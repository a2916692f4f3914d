#pragma once
// "Titulo": one title with its drawee, client, operation, settlement kind, original due
// date and account, and the two simulators (late interest, cost of an extension). One
// shared instance: openers call CarregaTit and show it modeless. Whenever it becomes the
// active window of the program again it reloads its title from the database. Closing it
// after an edit asks whether to save; its "Titulo" menu opens the title's action windows.
//
// Controls other windows read: lboperacao_id (the operation number), txdigitacao_id
// (the title id) and every box of the title.
#include <QDate>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace quelvar {

struct CaixasSacado;
struct TituloDetalhe;

class frm_titulos : public QWidget {
    Q_OBJECT
public:
    frm_titulos();

    // Above 0 loads that title; 0 or below asks for one with the document picker and
    // unloads the window when none is chosen. Does not show the window.
    Q_INVOKABLE void CarregaTit(qint64 digitacao_id);
    // The simulators, from their boxes.
    void CalculaJuros();
    void CalculaProrrogacoes();

    void Instrucoes();      // cmdinst
    void MostraTitulosOp(); // CmdShowtit

    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }

    // A title field was edited since the last load (the save on closing asks only then).
    bool Alterado = false;
    // The title shown; 0 until one is loaded.
    qint64 DigitacaoCarregada = 0;
    // The due date as loaded, read back from txvencimento.
    QDate VencimentoCarregado;

    QMenuBar* barraMenu;
    QMenu* mnuTitulo;
    QAction* mnuAltera;
    QAction* mnuBaixar;
    QMenu* mnutransferir;
    QAction* mnutranf;
    QAction* mnutranfop;
    QAction* mnuprorroga;
    QAction* mnuportestar;
    QAction* mnurecompra;
    QAction* mnuchdevolv;
    QAction* mnuestornar;
    QAction* mnuriscoclie;
    QAction* mnuriscosacado;

    QGroupBox* frOperacao;
    QLabel* lbqtd;
    QLabel* lbvalor;
    QPushButton* cmdinst;
    QPushButton* CmdShowtit;
    QLabel* lboperacao_id;
    QLabel* lb_cliente;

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
    QLineEdit* txCNAB_obs;
    QLineEdit* txcnc7;
    QLineEdit* txTipoBaixa;
    QLineEdit* txvencOrg;
    QLineEdit* txdtbaixa;
    QLineEdit* txdtTransf;

    QCheckBox* ckBaixado;
    QCheckBox* ckDocumentacao;
    QCheckBox* ckNotificado_sac;
    QCheckBox* ckProtesto;
    QCheckBox* ckDevolvido;
    QCheckBox* ckSubstituto;
    QCheckBox* ckProrrogado;
    QCheckBox* ckVerificado;
    QCheckBox* ckNotificado_cli;
    QCheckBox* ckSubstituido;
    QCheckBox* ckEstorno;
    QCheckBox* ckRecompra;

    QLineEdit* txcalcJurosDias;
    QLineEdit* txcalcJurosMora;
    QLineEdit* txcalcJurosValor;
    QLineEdit* txcalcProData;
    QLineEdit* txcalcProDias;
    QLineEdit* txcalcProMora;
    QLineEdit* txcalcProValor;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void ligaEdicao();
    void ligaAcoes();
    void acao(QAction* item);
    void riscoCliente();
    void riscoSacado();
    // The question and the save of a changed title; false when the window must stay.
    bool salvaAoFechar();
    void saiEspecie();
    void saiDocumento();
    void saiCep();
    CaixasSacado caixasSacado() const;
    void saiData(QLineEdit* caixa, bool soPreenchida);
    void vaiPara(QWidget* w);
    void preencheEspecies(int esp);
    void mostra(const TituloDetalhe& t);
    void atualizaComandos();
    void teclaSolta(QObject* o);
    void entraNovaData();
    void saiNovaData();

    bool fechada_ = false;
    bool centrada_ = false;
    bool saindo_ = false;
    bool recarregaAoAtivar_ = false;
    // The extension window opened by the save is up: no reload, it would wipe the edits.
    bool pausaRecarga_ = false;
    int espCarregada_ = 0;
};

}  // namespace quelvar
