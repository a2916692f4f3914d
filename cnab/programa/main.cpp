// cnab: the bank program Zizuzedav starts with "/data:<database>".
#include "aplicacao.h"
#include "comportamento_janelas.h"
#include "frmEnvio.h"
#include "frmSplash.h"
#include "inicio.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QComboBox>
#include <QTextStream>

int main(int argc, char** argv) {
    quelvar::AplicacaoQuelvar app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("cnab"));
    quelvar::InstalaTraducaoQt();
    quelvar::InstalaComportamentoJanelas();
    const QString linhaComando = quelvar::TomaLinhaComando(argc, argv);
    const QStringList tags = quelvar::SeparaTags(linhaComando);
    quelvar::cnab::frmSplash splash(tags);

    // The scripted run of the tests: "Ir" at once, messages to stderr, the accounts
    // offered to stdout, and the end.
    if (qEnvironmentVariableIsSet("QUELVAR_SMOKE_RUN")) {
        if (!splash.Ir_Click()) return 1;
        QTextStream saida(stdout);
        const QComboBox* contas = splash.envio()->cmbContas;
        for (int i = 0; i < contas->count(); ++i) saida << contas->itemText(i) << '\n';
        return 0;
    }
    quelvar::PrompterQt prompter;
    quelvar::instalarPrompter(&prompter);
    splash.show();
    return app.exec();
}
