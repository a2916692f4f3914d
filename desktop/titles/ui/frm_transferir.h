#pragma once
// "Transferir": searches open titles by the filters of the "Procurar" frame, lists them
// each marked "Sim" (a double-click on the mark toggles it), shows the count and value
// of the marked ones in lbTot, writes the chosen account into the marked titles and
// prints them grouped by due date (F11).
//
// vg1 columns, read by the transfer report in this order: 0 "Transf" (the mark),
// 1 "Titulo", 2 "Valor", 3 "Venc.", 4 "Esp", 5 "Cliente", 6 "Sacado", 7 "Conta",
// 8 "Observações". Column 0 carries the row key (digitacao_id) as Qt::UserRole.
#include <QList>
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
class QTableWidget;

namespace quelvar {

struct FiltrosTransferencia;

class frm_transferir : public QWidget {
    Q_OBJECT
public:
    frm_transferir();

    // Preloads the filters with one title (in an account or not) and searches; the
    // caller shows the window first, as the focus goes to cmbContas.
    Q_INVOKABLE void CarregaTitulo(qint64 digitacao_id);
    // The search by the filters as they stand (cmdBusca, Enter).
    Q_INVOKABLE void cmdBusca_Click();
    // Counts and sums the marked lines into lbTot.
    Q_INVOKABLE void Recalc();

    void Transferir();  // cmdTranf
    void Imprimir();    // mnuprint, F11

    qint64 chaveLinha(int linha) const;
    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }
    // The filters as the window holds them.
    FiltrosTransferencia filtros() const;

    QGroupBox* Procurar;
    QComboBox* cbTipoDoc;
    QLineEdit* txData_Incial;
    QLineEdit* txData_final;
    QLineEdit* txOperacao;
    QComboBox* txValorTipo;
    QLineEdit* txValor;
    QLineEdit* txdigitacao_id;
    QComboBox* cbCliente;
    QLineEdit* TxOperacao_data_2_ini;
    QLineEdit* TxOperacao_data_2_fim;
    QLineEdit* txData_tr_ini;
    QLineEdit* txData_tr_fim;
    QCheckBox* ckfechado;
    QCheckBox* ckOrfaos;
    QPushButton* cmdBusca;
    QComboBox* cmbContas;
    QTableWidget* vg1;
    QLabel* lbTot;
    QPushButton* cmdTranf;
    QMenuBar* barraMenu;
    QMenu* mnuArquivo;
    QAction* mnuprint;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void carregaListas();
    void marca(int linha, int coluna);
    void ordena(int coluna);
    bool teclaJanela(QObject* o, QKeyEvent* k);
    void saiCampo(QObject* o);

    // Per column: the next header click sorts descending.
    QList<bool> descendente_;
    bool fechada_ = false;
    bool preenchendo_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
