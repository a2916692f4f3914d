#pragma once
// "Vincular Contas": binds one figure of the overview (its Tag: "CapSocial", "Caixas",
// "Distr" or "CL") to chosen accounts or to a fixed amount. Every close reruns the overview.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvar {

class frmReceitasVincular : public QWidget {
    Q_OBJECT
public:
    frmReceitasVincular();

    QString Tag;
    bool fechada() const { return fechada_; }

    QListWidget* lstContas;
    QCheckBox* Check1;
    QPushButton* cmdVincular;
    QLineEdit* txvalor;
    QPushButton* cmdSalvar;

    // The list rebuilt from the stored binding (each time the dialog becomes active).
    void Form_Activate();
    void cmdVincular_Click();
    void cmdSalvar_Click();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    bool fechada_ = false;
};

}  // namespace quelvar
