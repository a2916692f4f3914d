#pragma once
// The transfer program's one window: the company and the processing date, then
// "Confirmar" runs the day: the texts, the fund file, the central rows, the updater.
#include "remessa.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <optional>

namespace quelvar::transfer {

class frmInicio : public QDialog {
    Q_OBJECT
public:
    frmInicio();
    // Connects to the company database (the wait window meanwhile), then fills the company
    // name, today's date and the version. Throws db::Erro when the database cannot be reached.
    void Form_Load(const QStringList& tags);

    // The run; the program's exit status when it is over (0: updater started or the user
    // gave up the central server; non-zero: an error was shown), or nothing when it did
    // not start (a message said why) and the window waits again.
    std::optional<int> cmdOK_Click();
    // "Error <code>: <text>" of the last failed central connection, in a message box.
    void ShowError();

    QLabel *Label2, *Label1, *lbstatus, *lbver;
    QLineEdit *txEmpresa, *txData;
    QPushButton* cmdOK;

    // The shorten prompt of the collection text (the real prompt unless a test scripts it).
    cnab::Encurtador encurta;
    // The status texts of the run, in order.
    QStringList estados;

private:
    int Remessa(const QString& empresa, const QDate& processamento);
    void status(const QString& texto);
    bool emCurso_ = false;
    qint64 erroCodigo_ = 0;
    QString erroTexto_;
};

// "Versão " and the version numbers as whole numbers ("Versão 1.0.39").
QString TextoVersao(int maior, int menor, int revisao);

}  // namespace quelvar::transfer
