#pragma once
// "Risco do Cliente": one client's risk figures (vg1 positions, vg2 operation totals, four
// index bars), its contact data, which can be corrected and saved, and drill-downs from a
// figure to the titles or adjustments behind it.
#include "figuras_cliente.h"
#include "quadro_risco.h"

#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frmRiscoCliente : public QWidget {
    Q_OBJECT
public:
    frmRiscoCliente();

    // Shows the client `cli_id`; nothing for 0 or less, or an id with no client.
    Q_INVOKABLE void CarregaCNPJCliente(qint64 cli_id);
    // Fills the panel for a document in bare digits (looked up by ClienteSolicitado first).
    Q_INVOKABLE void CarregaRiscoCliente(const QString& cpfcnpj);
    Q_INVOKABLE void cmdSave_Click();
    Q_INVOKABLE void cmdAcerto_Click();
    // The drill-down of a vg1 row (numbered from 1), and of vg2's selected row.
    void duploCliqueVg1(int linha);
    void duploCliqueVg2();

    qint64 ClienteAtual = 0;
    qint64 ClienteSolicitado = 0;
    bool DadosAlterados = false;
    bool fechada() const { return fechada_; }

    // The modal client picker (BuscaCliente); tests put their own.
    std::function<qint64(const QString& nome, const QString& documento)> buscaCliente;

    QLineEdit* txcnpj_cpf;
    QComboBox* txCLIENTE;
    QLineEdit* txEndereco;
    QLineEdit* txCep;
    QLineEdit* txCidade;
    QLineEdit* txUf;
    QLineEdit* txBairro;
    QLineEdit* txFone;
    QLineEdit* txFax;
    QLineEdit* txContato;
    QLineEdit* txContatoFone;
    QPlainTextEdit* txObservacoes;
    QTableWidget* vg1;
    QTableWidget* vg2;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QGroupBox* Frame1;
    QProgressBar* vpb_dup;
    QProgressBar* vpb_che;
    QProgressBar* vpb_venc;
    QProgressBar* vpb_liq;
    QPushButton* cmdAcerto;
    QPushButton* cmdSave;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void mostra(const FigurasCliente& f);
    ContatoCliente contato() const;
    bool salva();
    QString textoConfirmacao() const;
    void abrePicker();

    std::unique_ptr<QuadroRisco> quadro_;
    bool carregando_ = false;
    bool preenchendo_ = false;
    bool fechada_ = false;
    qint64 documentoAtual_ = 0;
};

}  // namespace quelvar
