#include "cheque_devolvido.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"
#include "valores_sql.h"

namespace quelvar {

FimEstorno DevolveCheque(const Devolucao& d, QString* detalhe, const QString& confirmado) {
    db::Transacao tr(strConn);
    TituloBaixado t;
    if (const FimEstorno f = TravaTituloBaixado(d.digitacao_id, t, confirmado); f != FimEstorno::Feito) {
        if (detalhe) *detalhe = t.detalhe;
        return f;
    }
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, devolvido = 1, observacao = ?, conta_id = 0, mora_valor = 0 "
                                "WHERE digitacao.digitacao_id = ?"),
                 {textoNaoNulo(d.observacao),
                  id64(d.digitacao_id)});
    // Undone as a reversal undoes it: every part of the settlement (value, late interest,
    // discount), so nothing of it stays in an account while the title is open.
    EstornaPartes(d.digitacao_id, t, d.dataDevolucao, d.observacao, TipoLinha::ChequeDevolvido);
    tr.commit();
    return FimEstorno::Feito;
}

}  // namespace quelvar
