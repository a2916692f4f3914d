/*
 * Builds the cash postings made when a title is settled and picks the settlement type stored with
 * it. The posting functions prepare an entry and its lines, pass the amounts through
 * ComSinalDaConta for the target account, and hand everything to GravaLancamento, whose result
 * they return. Discount and late interest get an entry for one title, while a summary covers
 * several titles with one entry and one line for each.
 */
#include "lancamento_baixa.h"

#include "banco.h"
#include "estado.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// Drops the sign, so that a caller can impose its own: -5 and 5 both give 5.
Moeda positivo(Moeda m) { return m < Moeda{} ? -m : m; }

// A posting of one title: the entry names it too.
NovaEntrada entradaDoTitulo(qint64 digitacao_id, int historico, Moeda valor, bool manual, const QString& docto,
                            qint64 conta_id, const QDate& data) {
    NovaEntrada e;
    e.historico_id = historico;
    e.valor = valor;
    e.conta_id = conta_id;
    e.data = data;
    e.digitacao_id = digitacao_id;
    e.manual = manual;
    e.docto = docto;
    return e;
}

}  // namespace

// Codes other than a bank return or a repurchase, 0 included, count as an ordinary settlement.
OrigemBaixaAntiga OrigemDoTipoBaixa(int tipo_baixa) {
    return tipo_baixa == static_cast<int>(TipoBaixa::RetornoBanco) ? OrigemBaixaAntiga::RetornoBanco
           : tipo_baixa == static_cast<int>(TipoBaixa::Recompra)   ? OrigemBaixaAntiga::Recompra
                                                                   : OrigemBaixaAntiga::Comum;
}

TipoBaixa TipoBaixaComum(int linhas) { return linhas == 1 ? TipoBaixa::ManualUnico : TipoBaixa::Manual; }

// The order of the tests is the precedence: an extension wins over everything, then protest, then
// the overdue mark. A title both protested and marked overdue gives Protestado; with no flag set,
// the number of lines decides.
TipoBaixa TipoBaixaManual(bool protestado, bool prorrogado, bool marcadoVencido, int linhas) {
    if (prorrogado) return TipoBaixa::Prorrogado;
    if (!protestado && marcadoVencido) return TipoBaixa::Vencido;
    if (protestado) return TipoBaixa::Protestado;
    return TipoBaixaComum(linhas);
}

QList<ItemLista> CarregaTiposBaixa(const QString& strConn) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE tipo_baixa_id, tipo FROM tipo_baixa ORDER BY tipo"));
    QList<ItemLista> r;
    while (q.next()) r.append({q.value(1).toString(), q.value(0).toLongLong()});
    return r;
}

qint64 LancaDescontoBaixa(qint64 digitacao_id, Moeda desconto, const QString& docto, qint64 conta_id,
                          const QDate& dataBaixa, const RegistraInstrucao& registra) {
    // The discount is made negative whichever sign it came with, so 10 and -10 both enter as -10
    // before the account's sign rule is applied. The entry and its line share this amount.
    const Moeda v = ComSinalDaConta(-positivo(desconto), conta_id);
    return GravaLancamento(entradaDoTitulo(digitacao_id, kHistoricoDesconto, v, true, docto, conta_id, dataBaixa),
                           {LinhaDoTitulo(TipoLinha::Desconto, digitacao_id, v, conta_id, dataBaixa, QString())},
                           registra);
}

// Parts of 100 and 50 make one entry of 150 with lines of 100 and 50. An empty list returns 0
// without posting.
qint64 LancaResumoBaixa(const QList<ParteResumo>& partes, const QDate& hoje, qint64 conta_id,
                        const QString& observacao, const QDate& dataBaixa, const RegistraInstrucao& registra,
                        TipoLinha tipo) {
    // Nothing settled, nothing to post: a summary names the titles it settled.
    if (partes.isEmpty()) return 0;
    Moeda total;
    for (const ParteResumo& p : partes) total += p.valor;
    NovaEntrada e;
    e.historico_id = kHistoricoBaixa;
    // The sign rule is applied to the total here and to each line below, so both must use the same
    // account. The entry names no title; only its lines do.
    e.valor = ComSinalDaConta(total, conta_id);
    e.conta_id = conta_id;
    e.data = dataBaixa;
    e.vencimento = hoje;
    e.docto = QStringLiteral("AUTO");
    QList<NovaLinha> linhas;
    linhas.reserve(partes.size());
    for (const ParteResumo& p : partes)
        linhas.append(
            LinhaDoTitulo(tipo, p.digitacao_id, ComSinalDaConta(p.valor, conta_id), conta_id, dataBaixa, observacao));
    return GravaLancamento(e, linhas, registra);
}

qint64 LancaMoraRecebida(qint64 digitacao_id, Moeda mora, const QString& docto, qint64 conta_id,
                         const QString& observacao, const QDate& dataLancamento, const RegistraInstrucao& registra) {
    // Unlike the discount, late interest keeps the sign it was given until the account's rule is
    // applied.
    const Moeda v = ComSinalDaConta(mora, conta_id);
    return GravaLancamento(entradaDoTitulo(digitacao_id, kHistoricoMora, v, false, docto, conta_id, dataLancamento),
                           {LinhaDoTitulo(TipoLinha::Mora, digitacao_id, v, conta_id, dataLancamento, observacao)},
                           registra);
}

}  // namespace quelvar
