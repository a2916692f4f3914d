#pragma once
// "Conta Corrente": the titles held in one account, newest first, with their total.
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frm_conta_corrente : public QWidget {
    Q_OBJECT
public:
    frm_conta_corrente();

    // Refills the account list and selects the account (none when absent).
    Q_INVOKABLE void CarregaContas(qint64 preSELECT_conta);
    // The titles of the account into the grid, the total below it.
    Q_INVOKABLE void CarregaCaixa(qint64 T_Caixa_id);

    QLabel* Label1;
    QComboBox* cmbContas;
    QPushButton* cmd_carrega;
    QTableWidget* vg1;
    QLabel* lbTotal;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace quelvar
