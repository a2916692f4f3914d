#pragma once
// "Modificar Cedente da Operação": moves the operation whose number the summary puts in
// the window's tag to the client chosen in the list, then closes itself and the summary.
#include <QDialog>

class QComboBox;
class QPushButton;

namespace quelvar {

class frm_mod_op_clie : public QDialog {
    Q_OBJECT
public:
    frm_mod_op_clie();

    QComboBox* cb_clie;
    QPushButton* cmdAltera;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void altera();
};

// Makes the window available to the operation summary ("Modificar dados OP").
void InstalaMudancaCliente();

}  // namespace quelvar
