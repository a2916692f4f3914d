#pragma once
// "Mensagens CNAB": the user adds canned CNAB messages and deletes them (Delete key).
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quelvar {

class frmMensagensCnab : public QWidget {
    Q_OBJECT
public:
    frmMensagensCnab();

    // Refills the list from the table; each entry keeps its mensagem_id (Qt::UserRole).
    void CarregaMensagem();
    void cmdInserir_Click();
    // The Delete key in the list: deletes the selected entry, if any.
    void lsmensagem_Delete();

    QLabel* Label1;
    QLineEdit* txMensagem;
    QPushButton* cmdInserir;
    QLabel* Label2;
    QListWidget* lsmensagem;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    // Esc and the close box: hidden and unloaded.
    void closeEvent(QCloseEvent* ev) override;
};

}  // namespace quelvar
