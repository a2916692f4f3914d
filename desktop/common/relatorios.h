#pragma once
// Reports are HTML files (or web addresses) handed to the desktop's browser, or sent to
// the printer. Both go through the report opener, which tests replace.
#include <QString>

class QWidget;

namespace quelvar {

enum class ResultadoAbridor {
    Ok,
    SemPrograma,  // no browser to hand the report to
    Falhou,       // the browser or the printer could not be started
};

class AbridorRelatorios {
public:
    virtual ~AbridorRelatorios() = default;
    // Shows a file or a web address without waiting. usaNavegador: in the web browser,
    // which gets the text unchanged as its one argument; otherwise with the desktop's
    // opener for the file's own type.
    virtual ResultadoAbridor abrir(const QString& caminho, bool usaNavegador) = 0;
    // Prints an HTML file.
    virtual ResultadoAbridor imprimir(const QString& arquivo) = 0;
    // Prints the window's client area as it is drawn, each control at its place, one
    // pixel standing for 15 twips (1440 twips to the inch) or for the window's property
    // "twipsPorPixel"; `nome` names the print job.
    virtual ResultadoAbridor imprimirJanela(QWidget* janela, const QString& nome) = 0;
};

// Opens through the process launcher: $BROWSER (a ":"-separated list of commands, "%s"
// standing for the address) when it names a program on PATH, else xdg-open. It cannot
// print: that needs Qt's printer, which AbridorQt (ui/abridor_qt.h) adds.
class AbridorNavegador : public AbridorRelatorios {
public:
    ResultadoAbridor abrir(const QString& caminho, bool usaNavegador) override;
    ResultadoAbridor imprimir(const QString& arquivo) override;
    ResultadoAbridor imprimirJanela(QWidget* janela, const QString& nome) override;
};

// The opener in use; an AbridorNavegador until one is installed.
AbridorRelatorios& abridorRelatorios();
// Installs a (not owned); nullptr restores the default.
void instalarAbridorRelatorios(AbridorRelatorios* a);

// Shows a report or an address; tells the user when it could not. Does not wait, does
// not check that the file exists and leaves it in place.
void AbreRelatorio(const QString& caminho, bool usaPrograma = true);
// Prints a report file; the same messages on failure.
void ImprimeRelatorio(const QString& arquivo);
// Prints a window's image; the same messages on failure.
void ImprimeJanela(QWidget* janela, const QString& nome);
// The message of a failed show or print; nothing for Ok.
void AvisaResultadoRelatorio(ResultadoAbridor r);

}  // namespace quelvar
