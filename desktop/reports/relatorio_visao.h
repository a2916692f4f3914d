#pragma once
// The portfolio overview printout: the period and the figures as the overview window shows
// them, put into "visao_geral.html" (one page, no record section). No query.
#include "motor_relatorio.h"

#include <QString>
#include <functional>

namespace quelvar {

inline const QString kModeloVisao = QStringLiteral("visao_geral.html");

// The page: every placeholder filled with the text `caixa` gives for its box (the caption
// for "Label11"), escaped; "<#EMPR#>" always empty.
QString TextoVisaoGeral(const ModeloRelatorio& modelo, const std::function<QString(const QString&)>& caixa);
// Loads the template, writes Relatorio.htm and opens it in the browser.
void ImprimeVisaoGeral(const std::function<QString(const QString&)>& caixa);

}  // namespace quelvar
