#pragma once
// What the two client-contract windows share: the client's name and document, one
// "Gerar Contrato" button, the loader ProcuraCliente and the keys (Esc closes; typed
// letters in capitals; digits only in the document box; a key in one box empties the
// other).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class JanelaContratoCliente : public QDialog {
    Q_OBJECT
public:
    QLineEdit* txNome;
    QLineEdit* txCpf_cnpj;
    QPushButton* cmdGeraContrato;

    // 1 or more: that client; less: the client the boxes name (by name, else document).
    void ProcuraCliente(double Proc_Cli_id);

protected:
    JanelaContratoCliente(const QString& titulo, bool nomeEditavel);
    // The stored document in the window's form.
    virtual QString mostraDocumento(const QVariant& cpf_cnpj) const = 0;
    // Called before the look-up by id, and with the id of the client found.
    virtual void aoProcurarId(qint64) {}
    virtual void aoAchar(qint64 cli_id) = 0;
    virtual void gera() = 0;

    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void reject() override;

private:
    void descarrega();
};

}  // namespace quelvar
