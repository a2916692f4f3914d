#pragma once
// "Ficha Cadastral": the narrow hub at the left edge under the header bar. It names the
// client of the record windows and opens them one at a time.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

class frmClientesGerenciador : public QDialog {
    Q_OBJECT
public:
    frmClientesGerenciador();
    ~frmClientesGerenciador() override;

    // Fills the hub for the client (name, id, header line, current client, the four
    // client items) and warns when it is blacklisted. Sub-windows loaded for another
    // client are closed. A client without a clientes row changes nothing.
    void CarregaCliente(qint64 id);
    // Shown without CarregaCliente (the menu's "Ficha Cadastral"): follows the current
    // client when the hub is empty or names another one, without the warning.
    void Acompanha();
    // The id in txIDCLIENTE, 0 when empty.
    qint64 clienteId() const;
    // Left 0, top at the header's height.
    void Posiciona();

    void Command1_Click();  // "Cadastro Geral"
    void Command2_Click();  // "Sócios"
    void Command3_Click();  // "Fiador"
    void Command4_Click();  // "Outras Informações"

    QLabel* Label1;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QLabel* Label2;
    QLineEdit* txCLIENTE;
    QLabel* Label3;
    QLineEdit* txIDCLIENTE;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void identifica(qint64 id, const QString& nome);
    void fechaOutrosClientes(qint64 id);
};

}  // namespace quelvar
