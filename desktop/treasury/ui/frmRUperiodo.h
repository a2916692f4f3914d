#pragma once
// "Selecione o período": month and year of the monthly statement "RU"; OK runs it and
// closes the window.
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace quelvar {

class frmRUperiodo : public QWidget {
    Q_OBJECT
public:
    frmRUperiodo();

    // Runs the statement for the typed month and year, then closes; a month outside 1 to
    // 12 or a year that is not four digits is refused with a message.
    void cmdOK_Click();
    bool fechada() const { return fechada_; }

    QLineEdit* txMes;
    QLineEdit* txAno;
    QPushButton* cmdOK;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool fechada_ = false;
};

}  // namespace quelvar
