#pragma once
// "Fluxo": the receivables still to come, one row per due date from today on; filled once
// per opening by "Visualizar".
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frmFluxo : public QWidget {
    Q_OBJECT
public:
    frmFluxo();

    // Fills the grid and disables Command1; a failure is shown and leaves it enabled.
    Q_INVOKABLE void Command1_Click();
    bool fechada() const { return fechada_; }

    QTableWidget* vg1;
    QPushButton* Command1;
    QLineEdit* txDup;
    QLineEdit* txChq;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool fechada_ = false;
};

}  // namespace quelvar
