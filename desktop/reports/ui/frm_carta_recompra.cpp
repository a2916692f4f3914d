/*
 * Gives the base letter window its title and button text and passes the client id to the report
 * holder.
 */
#include "frm_carta_recompra.h"

#include "frmRelatorioHTML.h"

namespace quelvar {

frm_carta_recompra::frm_carta_recompra()
    : JanelaCartaQuitacao(QStringLiteral("Carta de recompra de Prejuízo (CRP)"), QStringLiteral("Gerar Carta"),
                          Qt::Dialog, true) {}

void frm_carta_recompra::gera(qint64 cli_id) { frmRelatorioHTML::carta_recompra(cli_id); }

}  // namespace quelvar
