#pragma once
// The written summary of the operations a search listed: counts, the sums of their money
// columns, open and closed, the number of clients, the client who operated most and the
// ranking of the first twenty by gross value. Five statements over the search's own
// table expression, so the summary covers exactly the listed rows.
#include "busca_operacoes.h"

#include <QString>

namespace quelvar {

// The text of txResumo, every line ended by CR LF. Throws db::Erro.
QString TextoResumoOperacoes(const QString& strConn, const SqlComValores& expressao);

}  // namespace quelvar
