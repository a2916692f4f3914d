#pragma once
// "Alterar Dados do Cliente": corrects the name and the CPF/CNPJ of the current client
// (IDR_CLIENTE). Loads the client when created; closes after a save, or on Esc or the close
// box once the user agrees to drop what was typed.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quelvar {

class frmCliAltera : public QDialog {
    Q_OBJECT
public:
    frmCliAltera();

    QLineEdit* txnome;
    QLineEdit* txcnpj_cpf;
    QPushButton* cmdSalva;

    // The document check of leaving the document box.
    void ConfereDocumento();
    // "Salvar".
    void cmdSalva_Click();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void reject() override;

private:
    void recusaDocumento();
    void descarrega();
    bool conferindo_ = false;
};

}  // namespace quelvar
