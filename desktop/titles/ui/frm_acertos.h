#pragma once
// "Acertos e Reembolsos": one client's adjustments. Lists the stored rows (newest first)
// with their total, filters them by posting date, adds lines and stores them on
// "Salvar". Reached only through its loaders; closing it unloads it.
//
// vg1 columns, read by the adjustments report in this order: 0 "Valor", 1 "Data",
// 2 "Historico", 3 "Observação". Column 0 carries the row key (acertos_id, 0 for a line
// not stored yet) and column 2 of an added line its historico_id, both as Qt::UserRole.
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

struct LinhaAcerto;

class frm_acertos : public QWidget {
    Q_OBJECT
public:
    frm_acertos();

    // Fills the amount and observation with a title's late interest up to today.
    Q_INVOKABLE void Carregadoc(qint64 digitacao_id);
    // Fills them with the interest of moving a title's due date (dd/mm/yyyy texts).
    Q_INVOKABLE void CarregadocProrrog(qint64 digitacao_id, const QString& Data_antiga, const QString& Data_nova);
    // Loads the client: name, list and total. Client 0 is refused and closes the window.
    Q_INVOKABLE void CarregaAcertos(qint64 Cliente_selec_acertos);

    void Filtrar();  // cmdFilter
    void Incluir();  // cmdIncluir
    void Salvar();   // cmdSalva

    // The client the window holds, as text; empty or "0" for none.
    const QString& cliente() const { return cliente_; }
    qint64 chaveLinha(int linha) const;
    qint64 historicoLinha(int linha) const;
    // Closed: hidden and about to be unloaded; a loader must use a fresh window.
    bool fechada() const { return fechada_; }

    QLabel* lbCliente;
    QTableWidget* vg1;
    QLabel* lbtot;
    QLineEdit* TxOperacao_data_2_ini;
    QLineEdit* TxOperacao_data_2_fim;
    QPushButton* cmdFilter;
    QLineEdit* txvalor;
    QComboBox* cbDesp;
    QPlainTextEdit* txobservacoes;
    QPushButton* cmdIncluir;
    QPushButton* cmdSalva;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void carregaHistoricos();
    qint64 clienteId() const;
    void mostraLinhas(const QList<LinhaAcerto>& linhas);
    bool teclaJanela(QKeyEvent* k);
    void saiCampo(QObject* o);
    void imprime();

    QString cliente_;
    bool fechada_ = false;
    bool preenchendo_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
