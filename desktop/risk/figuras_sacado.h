#pragma once
// The drawee risk panel's figures (CarregaRiscoSacado): the shared drawee figures with the
// panel's options, and the monthly chart of the drawee's titles by due month.
#include "figuras_risco.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

namespace quelvar {

// The options the drawee risk panel reads the shared figures with.
OpcoesFigurasSacado OpcoesPainelSacado();
// The simplified drawee panel's: the worksheet's figures, with liquidity 100 when nothing
// was settled.
OpcoesFigurasSacado OpcoesPainelSimplificado();

// Sum of the values of every title of the drawee (stored document), by the month of its due
// date, all years together; index 0 is January. Throws db::Erro.
std::array<double, 12> GraficoMensalSacado(qint64 documento);
// "jan" to "dez".
QString RotuloMes(int mes);

}  // namespace quelvar
