#pragma once
// The two one-client document windows opened from "Documentos" with the current client:
// the client's name and document (through the CNPJ mask) and one button that issues the
// document for the client ProcuraCliente loaded, whatever the boxes hold afterwards.
// Letters typed are turned into capitals; a key in one box empties the other; the
// document box takes digits only. GerarContrato fills the contract's working copy.
#include "alvos.h"
#include "navegacao.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quelvar {

class JanelaCartaQuitacao : public QWidget {
    Q_OBJECT
public:
    QLabel* Label3;
    QLineEdit* txNome;
    QLabel* Label2;
    QLineEdit* txCpf_cnpj;
    QPushButton* cmdGeraContrato;

    // Loads the client with that id; with no such client the boxes and the loaded
    // client stay as they were.
    void ProcuraCliente(qint64 Proc_Cli_id);
    void cmdGeraContrato_Click();
    // Fills the local working copy of the client's contract data.
    void GerarContrato(qint64 TScli_id);
    // The client the button issues for; 0 before one was loaded.
    qint64 clienteCarregado() const { return cli_id_; }

protected:
    JanelaCartaQuitacao(const QString& titulo, const QString& botao, Qt::WindowFlags tipo, bool escFecha);
    virtual void gera(qint64 cli_id) = 0;

    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    qint64 cli_id_ = 0;
};

// Registers the window and its methods ProcuraCliente and GerarContrato (client id).
template <class T>
void RegistraJanelaCartaQuitacao() {
    RegistraJanela<T>();
    const QString nome = Janelas::nome<T>();
    RegistroAlvos::registrar(nome + QStringLiteral(".ProcuraCliente"), [](const QVariantList& a) {
        Janelas::obter<T>().ProcuraCliente(a.value(0).toLongLong());
    });
    RegistroAlvos::registrar(nome + QStringLiteral(".GerarContrato"), [](const QVariantList& a) {
        Janelas::obter<T>().GerarContrato(a.value(0).toLongLong());
    });
}

}  // namespace quelvar
