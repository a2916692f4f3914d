// Zizuzedav: the back office.
#include "abridor_qt.h"
#include "instala_programa.h"
#include "principal.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zizuzedav"));
    QApplication::setQuitOnLastWindowClosed(false);
    quelvar::PrompterQt prompter;
    quelvar::instalarPrompter(&prompter);
    static quelvar::AbridorQt abridor;
    quelvar::instalarAbridorRelatorios(&abridor);
    quelvar::InstalaAreas();
    // The items come after the program's name, as the system's command line has them.
    quelvar::Main(app.arguments().mid(1).join(QLatin1Char(' ')));
    return app.exec();
}
