#pragma once
// "Nota Fiscal": the service invoices of a period. The number, issue date, ISS rate and
// period are typed here; "Emitir" prints the normal or the reduced form through the
// invoice printer and leaves the window open with its values for another run.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_nf_Aux : public QWidget {
    Q_OBJECT
public:
    frm_nf_Aux();

    // "Emitir".
    void Command1_Click();

    QLineEdit* Text1;  // invoice number
    QLineEdit* Text2;  // issue date
    QLineEdit* Text3;  // ISS rate
    QLineEdit* Text4;  // period, first date
    QLineEdit* Text5;  // period, last date
    QCheckBox* ckNotaRdz;
    QPushButton* Command1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool ehData(QObject* o) const { return o == Text2 || o == Text4 || o == Text5; }
    bool centrada_ = false;
};

}  // namespace quelvar
