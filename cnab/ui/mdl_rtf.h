#pragma once
// The report boxes on paper: laid out at the printer's page less the margins, page by
// page, with "- n -" at the top right of every page that another follows. Lengths in
// twips (1440 to the inch).
#include <QString>

class QPrinter;
class QTextEdit;

namespace quelvar::cnab {

// Lays the box's lines out at the width they will have on paper; gives the line width and
// page height the margins leave on the printer's page.
void SetRtfTargetDevice(QTextEdit* box, QPrinter& impressora, int esquerda, int direita, int topo, int base,
                        int* largura, int* altura);

// Prints the whole text as one job. False when the printer failed.
bool PrintRtfBox(const QString& texto, QPrinter& impressora, int esquerda, int topo, int direita, int base);

// The default printer, or, without one, a PDF `nome`.pdf in the user's folder (its path
// in *pdf).
void PreparaImpressora(QPrinter& impressora, const QString& nome, QString* pdf);

}  // namespace quelvar::cnab
