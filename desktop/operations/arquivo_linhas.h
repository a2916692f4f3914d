#pragma once
// The last worksheet kept in the settings store between openings (written after every
// pass, restored at every opening, deleted by F8) and the row file of F5 and F6.
#include <QString>

namespace quelvar {

class PlanilhaModelo;

inline const QString kChaveUltimaPlanilha = QStringLiteral("Software\\Quelvar\\Planilha\\Ultima");

// Saves the rows (Rows, then a/b/c/d + row number from columns 1, 2, 3 and 6) unless
// the gross is empty or a plain number not above zero. Only values whose text changed are
// written. Returns true when the gross shown differs from the grid's values (rounded to
// the cent and adding up to 1 or more): the caller then prices again, once.
bool Checksum_plan(PlanilhaModelo& modelo);

// F5: the row file, one line per grid row: columns 1, 2, 3 and 6 separated by ";",
// CR LF at the end of each line, in CP1252. Replaces an existing file. False when the
// file could not be written.
bool Salva_plan(const PlanilhaModelo& modelo, const QString& nome_arquivo);

// "0": refills the grid from the last worksheet (the window's load). Any other text: the
// row file of that name (F6), its four fields into columns 1, 2, 3 and 6; a file that
// cannot be read leaves the grid as it was and gives false. The caller prices afterwards.
bool Carregaplan(PlanilhaModelo& modelo, const QString& Temp_arquivo);

// F8: empties the grid and the results priced from it and deletes the last worksheet;
// the caller prices afterwards.
void LimpaPlanilha(PlanilhaModelo& modelo);

}  // namespace quelvar
