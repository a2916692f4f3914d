/*
 * Undoes the settlement of a title. TravaTituloBaixado locks the title's row, decides whether it
 * may be reopened and collects in a TituloBaixado the amounts to book back; EstornaPartes then
 * writes the reversing postings from that list. EstornaBaixa runs both inside one transaction with
 * the update of the row between them, and that order matters because the update erases what the
 * decision reads. CarregaTituloEstorno and MensagemEstorno only supply data and wording to
 * callers.
 */
#include "estorno.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"
#include "lancamentos_antigos.h"
#include "numeros.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace quelvar {

namespace {

// An empty amount counts as none; DECIMAL(15,4) fits a double's 15 digits.
Moeda quantiaDe(const QVariant& v) { return v.isNull() ? Moeda{} : Moeda::deDouble(v.toDouble()); }

}  // namespace

// This read takes no lock, so the title may change before the reversal is saved.
// TravaTituloBaixado therefore reads the row again and does not rely on these values.
std::optional<TituloEstorno> CarregaTituloEstorno(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE sacados.sacado, digitacao.docto, clientes.nome, digitacao.valor, "
                       "digitacao.digitacao_id, digitacao.conta_id FROM digitacao JOIN (sacados, clientes) ON "
                       "(digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = clientes.cli_id) WHERE "
                       "digitacao.digitacao_id = ?"),
        {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TituloEstorno t;
    t.sacado = q.value(0).toString();
    t.docto = q.value(1).toString();
    t.nome = q.value(2).toString();
    t.valor = q.value(3).toDouble();
    t.digitacao_id = q.value(4).toLongLong();
    t.conta_id = q.value(5).toLongLong();
    return t;
}

QString MensagemEstorno(FimEstorno f, const QString& detalhe) {
    switch (f) {
    case FimEstorno::NaoBaixado: return QStringLiteral("Este título não está baixado.");
    case FimEstorno::RecompradoParcial:
        return QStringLiteral("Título recomprado parcialmente não pode ser estornado.");
    case FimEstorno::Substituido:
        return QStringLiteral("Título baixado por substituição não pode ser estornado: os títulos que o "
                              "substituíram estão na operação.");
    case FimEstorno::Antigo:
    case FimEstorno::AntigoPergunta: return detalhe;
    case FimEstorno::Feito: break;
    }
    return {};
}

namespace {

// Anything other than late interest or discount counts as the value, which covers the settlement's
// own history code.
ParteEstorno parteDoHistorico(int historico) {
    return historico == kHistoricoMora       ? ParteEstorno::Mora
           : historico == kHistoricoDesconto ? ParteEstorno::Desconto
                                             : ParteEstorno::Valor;
}

}  // namespace

// Refusals are tested first, then the row's amounts are copied, then the lines to reverse are
// gathered. The early refusals return before `t` is touched, so its detail is whatever the caller
// passed in. The lock lasts as long as the caller's transaction, so the caller must do its writes
// in that same transaction.
FimEstorno TravaTituloBaixado(qint64 digitacao_id, TituloBaixado& t, const QString& confirmado) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT baixado, excluido, substituido_parcialmente, conta_id, docto, "
                                              "valor, mora_valor, desconto, substituido, tipo_baixa, baixa FROM "
                                              "digitacao WHERE digitacao_id = ? FOR UPDATE"),
                               {id64(digitacao_id)});
    // A missing title, an open one and a deleted one get the same answer. NULL reads as 0, so an
    // empty baixado counts as open.
    if (!q.next() || q.value(0).toInt() == 0 || q.value(1).toInt() != 0) return FimEstorno::NaoBaixado;
    if (q.value(2).toInt() != 0) return FimEstorno::RecompradoParcial;
    const int tipo = q.value(9).toInt();
    // Either sign is enough: the flag on the row or the settlement type.
    if (q.value(8).toInt() != 0 || tipo == static_cast<int>(TipoBaixa::Substituicao)) return FimEstorno::Substituido;
    t.conta_id = q.value(3).toLongLong();
    t.docto = q.value(4).toString();
    // Only the title's value is rounded to two decimals, so 1234.5678 becomes 1234.57; late
    // interest and discount are converted without this step.
    t.valor = Moeda::deDouble(Arredondar(q.value(5).toDouble(), 2));
    t.mora = quantiaDe(q.value(6));
    t.desconto = quantiaDe(q.value(7));
    const QDate dataBaixa = q.value(10).toDate();
    // The cursor is closed before further statements run on the same connection; all needed
    // columns have been copied by now.
    q.finish();

    t.aEstornar.clear();
    t.detalhe.clear();
    // Exactly the title's live lines, in whatever account each stands.
    // The mark once for the whole action: every rule below reads the same.
    const qint64 marco = MarcoDasLinhas();
    // Lines of these three histories are the ones a settlement can leave; EstornaPartes reverses
    // each by its own caixa_id.
    const QList<LinhaViva> vivas =
        LinhasVivasDoTitulo(digitacao_id, {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}, marco);
    // A title whose settlement wrote no line from the mark on was settled before it (late
    // interest or a discount may have come after).
    const bool baixaNova =
        db::escalar(strConn,
                    QStringLiteral("SELECT COUNT(*) FROM caixa_nova c JOIN entradas ON c.entrada_id = entradas.entrada_id "
                                   "WHERE c.digitacao_id = ? AND c.caixa_id >= ? AND entradas.historico_id = ?"),
                    {id64(digitacao_id), id64(marco), kHistoricoBaixa})
            .toLongLong() > 0;
    if (!baixaNova) {
        // Settled before the mark: its older lines say what to book back, or it is refused.
        RegistroBaixaAntiga r;
        // The row's own amounts and account go along with the facts read from the old lines, since
        // the decision may have to fall back on them.
        r.conta_id = t.conta_id;
        r.valor = t.valor;
        r.mora = t.mora;
        r.desconto = t.desconto;
        r.baixa = dataBaixa;
        r.origem = OrigemDoTipoBaixa(tipo);
        // Tells the decision that late interest already stands as a live line, which the loop
        // below adds by itself.
        r.moraViva = std::any_of(vivas.begin(), vivas.end(), [](const LinhaViva& l) { return l.historico == kHistoricoMora; });
        const BaixaAntiga b = DecideBaixaAntigaRespondida(LeFatosBaixaAntiga(digitacao_id, r, marco),
                                                          AcaoBaixaAntiga::Estornar, confirmado);
        // Set before both returns, so the caller has the refusal's text or the question to show.
        t.detalhe = b.mensagem;
        if (b.fim == FimBaixaAntiga::Recusada) return FimEstorno::Antigo;
        if (!BaixaAntigaConfirmada(b, confirmado)) return FimEstorno::AntigoPergunta;
        // The 0 given as caixa_id is what sends these parts down the older branch of
        // EstornaPartes.
        for (const ParteAntiga& p : b.partes)
            t.aEstornar.append(
                {parteDoHistorico(p.historico), b.conta_id, p.lancado, 0, p.total, p.possiveis, b.travados});
    }
    // This runs for older settlements too. A title settled before the mark with late interest
    // posted afterwards ends up with an older part for its value and a live line for the interest.
    for (const LinhaViva& l : vivas) t.aEstornar.append({parteDoHistorico(l.historico), l.conta_id, l.valor, l.caixa_id});
    // Booked back as the value, then late interest, then discount (28, 13, 17), whatever
    // order the settlement wrote them in.
    std::stable_sort(t.aEstornar.begin(), t.aEstornar.end(),
                     [](const ParteLancada& a, const ParteLancada& b) { return a.parte < b.parte; });
    return FimEstorno::Feito;
}

void EstornaPartes(qint64 digitacao_id, const TituloBaixado& t, const QDate& data, const QString& observacao,
                   std::optional<TipoLinha> tipo) {
    for (const ParteLancada& p : t.aEstornar) {
        // A line id means the exact line is known and can be reversed by it; with 0 there is only
        // an amount, so account, history and totals must be spelled out.
        if (p.caixa_id != 0) {
            EstornoDeLinha e;
            e.data = data;
            e.observacoes = textoNaoNulo(observacao);
            e.docto = t.docto.isNull() ? QString(QLatin1String("")) : t.docto;
            e.entradaSemSinal = true;
            e.tipo = tipo;
            EstornaLinha(p.caixa_id, e);
        } else {
            EstornoAntigo a;
            a.digitacao_id = digitacao_id;
            // The value is booked back under its own reversal history (28), not the settlement's
            // 25, while late interest and discount keep theirs.
            a.historico = p.parte == ParteEstorno::Mora       ? kHistoricoMora
                          : p.parte == ParteEstorno::Desconto ? kHistoricoDesconto
                                                              : kHistoricoEstorno;
            a.conta_id = p.conta_id;
            a.lancado = p.lancado;
            a.data = data;
            a.docto = t.docto;
            a.observacoes = observacao;
            a.entradaSemSinal = true;
            a.tipo = tipo;
            a.totalAntigo = p.totalAntigo;
            a.totaisPossiveis = p.totaisPossiveis;
            a.totaisTravados = p.totaisTravados;
            EstornaLinhasAntigas(a);
        }
    }
}

FimEstorno EstornaBaixa(const Estorno& e, QString* detalhe, const QString& confirmado) {
    db::Transacao tr(strConn);
    TituloBaixado t;
    // This must come before the update, which sets baixado to 0 and clears tipo_baixa, baixa and
    // mora_valor. Run afterwards, it would find the title open and answer NaoBaixado. A refusal
    // returns before anything is written.
    if (const FimEstorno f = TravaTituloBaixado(e.digitacao_id, t, confirmado); f != FimEstorno::Feito) {
        if (detalhe) *detalhe = t.detalhe;
        return f;
    }
    // The late interest is booked back, so the row no longer claims it.
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, estorno = 1, estorno_data = ?, mora_valor = 0 WHERE "
                                "digitacao.digitacao_id = ?"),
                 {db::dataOuNulo(e.dataRetorno), id64(e.digitacao_id)});
    // Works from the copies in `t`, so the late interest just cleared on the row is still booked
    // back. The observation goes to the postings only; the title's own is left as it was.
    EstornaPartes(e.digitacao_id, t, e.dataRetorno, e.observacao);
    tr.commit();
    return FimEstorno::Feito;
}

}  // namespace quelvar
