#pragma once
// "Titulos - Baixas": searches open titles of one kind by the filters of the "Procurar"
// frame, lists them each marked "Sim" (a double-click on the mark toggles it), shows the
// count and value of the marked rows in lbTot and holds the account and date that
// settling the marked rows uses. F11 prints the marked rows.
//
// vg1 columns, read by number by the settlement and the reports, in this order:
// 0 "Baixar" (the mark), 1 "Titulo", 2 "Valor", 3 "Venc.", 4 "Esp", 5 "Cliente",
// 6 "Sacado", 7 "Conta", 8 "Recomprado", 9 "Protestado", 10 "Prorrogado", 11 "Vencido".
// Column 0 carries the row key (digitacao_id) as Qt::UserRole; each header item carries
// its column key as Qt::UserRole.
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

struct FiltrosBaixa;

class frm_tit_baixas : public QWidget {
    Q_OBJECT
public:
    frm_tit_baixas();

    // Lists one title of the kind at position tipo_doc, in an account or not; the caller
    // shows the window first, as the focus goes to cmbContas.
    Q_INVOKABLE void CarregaTitulo(double digitacao_id, qint16 tipo_doc);
    // The search by the filters as they stand (cmdBusca, Enter).
    Q_INVOKABLE void cmdBusca_Click();
    // Counts and sums the marked rows into lbTot.
    Q_INVOKABLE void Recalc();

    // "&Baixar Marcados": settles the marked rows, then searches again.
    void cmdTranf_Click();

    void Imprimir();  // F11
    void cmd_crec_Click();

    qint64 chaveLinha(int linha) const;
    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }
    FiltrosBaixa filtros() const;

    QGroupBox* Procurar;
    QComboBox* cbTipoDoc;
    QLineEdit* txData_Incial;
    QLineEdit* txData_final;
    QLineEdit* txOperacao;
    QComboBox* txValorTipo;
    QLineEdit* txValor;
    QLineEdit* txdigitacao_id;
    QComboBox* cbCliente;
    QLineEdit* txDocto;
    QCheckBox* ckOrfaos;
    QPushButton* cmd_crec;
    QComboBox* cmbContas;
    QLineEdit* txbaixa;
    QPushButton* cmdBusca;
    QPushButton* cmdTranf;
    QTableWidget* vg1;
    QLabel* lbTot;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;

private:
    void monta();
    void carregaListas();
    void marca(int linha, int coluna);
    void ordena(int coluna);
    bool teclaJanela(QObject* o, QKeyEvent* k);
    void saiCampo(QObject* o);
    void voltaListas();

    // Per column: the next header click sorts descending.
    QList<bool> descendente_;
    bool fechada_ = false;
    bool preenchendo_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
