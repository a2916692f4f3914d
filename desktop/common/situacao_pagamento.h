#pragma once
// Whether a payment (a creditos row) stands, read from its cash lines: the one rule of the
// payments list, of the total already paid, and of an operation's reopening and deletion.
#include "lancamentos.h"

#include <QString>

namespace quelvar {

// The values are those of SqlSituacaoPagamento.
enum class SituacaoPagamento {
    DePe = 0,           // a line of it not reversed: it stands
    Estornado = 1,      // it has lines, and each is reversed (here, or in the cash book before the upgrade)
    Incerto = 2,        // a line of it left ambiguous by the upgrade: it stands, and is never reversed
    SemLancamento = 3,  // no line at all (written by an older program without them): it does not stand
};

// The situation of the creditos row `alias` as an SQL expression of one index read of its
// lines. A reversing line names the payment too but is never one of its own lines.
inline QString SqlSituacaoPagamento(const QString& alias) {
    return QStringLiteral(
               "(SELECT CASE WHEN MAX(pl.estorna_caixa_id IS NULL AND pl.estornado = %2) = 1 THEN 2 WHEN "
               "MAX(pl.estorna_caixa_id IS NULL AND pl.estornado = 0) = 1 THEN 0 WHEN COUNT(*) > 0 THEN 1 ELSE 3 END "
               "FROM caixa_nova pl WHERE pl.credito_id = %1.credito_id)")
        .arg(alias)
        .arg(kEstornadoAmbiguo);
}

// The payment stands: DePe or Incerto.
inline QString SqlPagamentoDePe(const QString& alias) {
    return SqlSituacaoPagamento(alias) + QStringLiteral(" IN (0, 2)");
}

inline bool PagamentoDePe(SituacaoPagamento s) {
    return s == SituacaoPagamento::DePe || s == SituacaoPagamento::Incerto;
}

}  // namespace quelvar
