#pragma once
// The real report opener: the browser through the process launcher (AbridorNavegador)
// and printing through Qt's printer. The program installs it at start:
//     static AbridorQt abridor; instalarAbridorRelatorios(&abridor);
#include "relatorios.h"

class QPainter;

namespace quelvar {

class AbridorQt : public AbridorNavegador {
public:
    // Lays the HTML file out and prints it on the default printer; without one, into
    // ArquivoPdfLivre(arquivo).
    ResultadoAbridor imprimir(const QString& arquivo) override;
    // The window's client area on one page of the default printer (or ArquivoPdfLivre(nome)).
    ResultadoAbridor imprimirJanela(QWidget* janela, const QString& nome) override;

    // Draws the window's client area from the painter's origin on a device of `dpi` dots
    // per inch: a pixel of the window is 15 twips, or its property "twipsPorPixel".
    static void DesenhaJanela(QPainter& p, QWidget* janela, double dpi);

    // The PDF that stands for the printout when there is no printer: the report's name
    // with ".pdf", in the user's folder.
    static QString ArquivoPdf(const QString& arquivo);
    // The PDF a printout without a printer goes to: ArquivoPdf(arquivo) while it is free,
    // else the same name with " (2)", " (3)", ... before ".pdf", so that the prints of a
    // batch each keep their own file.
    static QString ArquivoPdfLivre(const QString& arquivo);
};

}  // namespace quelvar
