// Zizuzedav: the back office.
#include "abridor_qt.h"
#include "aplicacao.h"
#include "comportamento_janelas.h"
#include "ensaio.h"
#include "inicio.h"
#include "instala_programa.h"
#include "principal.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    quelvar::AplicacaoQuelvar app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zizuzedav"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's own dialogs and buttons speak the users' language.
    quelvar::InstalaTraducaoQt();
    quelvar::InstalaComportamentoJanelas();
    // The items come after the program's name, as the system's command line has them; a
    // password among them is wiped from the process's arguments before any window opens.
    const QString linhaComando = quelvar::TomaLinhaComando(argc, argv);
    if (qEnvironmentVariableIsSet(quelvar::kVariavelEnsaio)) return quelvar::RodaEnsaio(linhaComando);
    quelvar::PrompterQt prompter;
    quelvar::instalarPrompter(&prompter);
    static quelvar::AbridorQt abridor;
    quelvar::instalarAbridorRelatorios(&abridor);
    quelvar::InstalaAreas();
    quelvar::Main(linhaComando);
    return app.exec();
}
