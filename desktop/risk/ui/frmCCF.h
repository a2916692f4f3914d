#pragma once
// "CCF": the bad-cheque registry asked about one CPF or CNPJ; one grid row per entry and
// the service's information text below it.
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frmCCF : public QWidget {
    Q_OBJECT
public:
    frmCCF();

    Q_INVOKABLE void cmdBusca_Click();

    QGroupBox* Frame1;
    QLineEdit* txcgc;
    QPushButton* cmdBusca;
    QTableWidget* vgCCF1;
    QPlainTextEdit* tx_result;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace quelvar
