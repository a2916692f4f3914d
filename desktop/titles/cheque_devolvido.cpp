#include "cheque_devolvido.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"

namespace quelvar {

FimEstorno DevolveCheque(const Devolucao& d) {
    db::Transacao tr(strConn);
    TituloBaixado t;
    if (const FimEstorno f = TravaTituloBaixado(d.digitacao_id, t); f != FimEstorno::Feito) return f;
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, devolvido = 1, observacao = ?, conta_id = 0 "
                                "WHERE digitacao.digitacao_id = ?"),
                 {d.observacao.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(d.observacao),
                  QVariant::fromValue<qlonglong>(d.digitacao_id)});
    // The settlement undone as a reversal undoes it: every part its lines left (value, late
    // interest, discount taken), so nothing of it stays in the account while the title is
    // open. A settlement whose postings name no title leaves only the row: its value alone
    // comes back, as the window shows it.
    for (const ParteLancada& p : t.aEstornar)
        if (t.lidoDasLinhas || p.parte == ParteEstorno::Valor)
            LancaEstornoDoLancado(p.parte, d.digitacao_id, p.lancado, t.docto, p.conta_id, d.observacao,
                                  d.dataDevolucao);
    tr.commit();
    return FimEstorno::Feito;
}

}  // namespace quelvar
