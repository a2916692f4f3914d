/*
 * Sets the title, button text and window type of the discharge window, and passes the client's id
 * to the report class.
 */
#include "frmQuitacao.h"

#include "frmRelatorioHTML.h"

namespace quelvar {

frmQuitacao::frmQuitacao()
    : JanelaCartaQuitacao(QStringLiteral("Instrumento de Quitação Recíproca"), QStringLiteral("Gerar Instrumento"),
                          Qt::Tool, false) {}

void frmQuitacao::gera(qint64 cli_id) { frmRelatorioHTML::instrumento_quitacao(cli_id); }

}  // namespace quelvar
