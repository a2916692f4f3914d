/*
 * Supplies the captions of a title action window and the work behind its save button:
 * salvaReabertura receives a callable that packs id, date and observation for DevolveCheque and
 * passes the confirmation text along.
 */
#include "frm_devolvido.h"

#include "cheque_devolvido.h"

namespace quelvar {

frm_devolvido::frm_devolvido()
    : JanelaAcaoTitulo(QStringLiteral("Cheque Devolvido "), QStringLiteral("Detalhes do Titulo"),
                       QStringLiteral("Data da Devolução: ")) {
    termina();
}

void frm_devolvido::CarregaCheque(qint64 digitacao_id) { carregaComConta(digitacao_id); }

void frm_devolvido::cmdSalva_Click() {
    salvaReabertura([](qint64 id, const QDate& data, const QString& observacao, const QString& confirmado,
                       QString* detalhe) { return DevolveCheque({id, data, observacao}, detalhe, confirmado); });
}

}  // namespace quelvar
