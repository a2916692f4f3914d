/*
 * Builds the SQL condition with the repurchase kind written into its text, so callers have no
 * value to bind.
 */
#include "titulos_notificados.h"

namespace quelvar {

namespace {
// digitacao.tipo_baixa of a repurchase.
constexpr int kBaixaRecompra = 3;
}  // namespace

QString CondicaoTituloNotificado() {
    return QStringLiteral("digitacao.excluido = 0 AND digitacao.substituido = 0 AND NOT (digitacao.baixado <> 0 AND "
                          "digitacao.tipo_baixa = %1)")
        .arg(kBaixaRecompra);
}

}  // namespace quelvar
