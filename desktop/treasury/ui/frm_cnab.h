#pragma once
// "CNAB": the desktop's own remittance. In fund mode "Processar" writes the trade bills
// transferred to the chosen account within the period as the fund's Deutsche Bank file,
// to a place the user chooses; outside fund mode it writes nothing. Esc hides the window.
#include "caixas_periodo.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvar {

class frm_cnab : public QWidget {
    Q_OBJECT
public:
    frm_cnab();

    // Fills the account list (accounts in CNAB with agency and account number).
    void CarregaContas();
    void cmdProcessa_Click();
    bool fechada() const { return fechada_; }

    QFrame* Shape1;
    QFrame* Shape2;
    QLabel* Label1;
    QLabel* Label2;
    QComboBox* cmbContas;
    QLabel* Label5;
    QLineEdit* txData;
    QLabel* Label6;
    QLineEdit* txDatafim;
    QPushButton* cmdProcessa;
    QLabel* Label3;
    QListWidget* lsEnvio;
    QLabel* Label4;
    QListWidget* lsRetorno;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CaixasPeriodo datas_;
    bool fechada_ = false;
    bool escPressionado_ = false;
};

}  // namespace quelvar
