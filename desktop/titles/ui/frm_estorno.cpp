/*
 * Supplies the captions of a title action window and its save step: salvaReabertura receives a
 * callable that hands id, date and observation to EstornaBaixa, together with the confirmation
 * text.
 */
#include "frm_estorno.h"

#include "estorno.h"

namespace quelvar {

frm_estorno::frm_estorno()
    : JanelaAcaoTitulo(QStringLiteral("Estornar Titulo"), QStringLiteral("Detalhes do Titulo"),
                       QStringLiteral("Data da Devolução: ")) {
    termina();
}

void frm_estorno::Carregadoc(qint64 digitacao_id) { carregaComConta(digitacao_id); }

void frm_estorno::cmdSalva_Click() {
    salvaReabertura([](qint64 id, const QDate& data, const QString& observacao, const QString& confirmado,
                       QString* detalhe) { return EstornaBaixa({id, data, observacao}, detalhe, confirmado); });
}

}  // namespace quelvar
