#pragma once
// The cash-book listing ("Rel_caixa.html", one section, foot kept), made from the cash
// book's grid as it stands: the opening balance row, the lines grouped by launch date with
// a header, a subtotal (the running total at the group's end) and a separator per date,
// and the total taken from the grid's last row. Cell texts are escaped; the listing's own
// bold and rules are not.
#include "listagens.h"

#include <QDate>

namespace quelvar {

inline const QString kModeloCaixa = QStringLiteral("Rel_caixa.html");

// The whole page; `hoje` fills "<#DATE#>". Rows are the grid's ten cells each.
QString TextoRelatorioCaixa(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QString& tipo_relat,
                            const QDate& hoje);

// Loads the template, makes the page, writes Relatorio.htm and opens it; nothing when the
// grid has no row.
void ImprimeLivroCaixa(const CelulasGrade& grade, const QString& tipo_relat);

}  // namespace quelvar
