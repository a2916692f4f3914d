#include "estorno.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"
#include "numeros.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

// An empty amount counts as none; DECIMAL(15,4) fits a double's 15 digits.
Moeda quantiaDe(const QVariant& v) { return v.isNull() ? Moeda{} : Moeda::deDouble(v.toDouble()); }

}  // namespace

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

QString MensagemEstorno(FimEstorno f) {
    switch (f) {
    case FimEstorno::NaoBaixado: return QStringLiteral("Este título não está baixado.");
    case FimEstorno::RecompradoParcial:
        return QStringLiteral("Título recomprado parcialmente não pode ser estornado.");
    case FimEstorno::Substituido:
        return QStringLiteral("Título baixado por substituição não pode ser estornado: os títulos que o "
                              "substituíram estão na operação.");
    case FimEstorno::Feito: break;
    }
    return {};
}

FimEstorno TravaTituloBaixado(qint64 digitacao_id, TituloBaixado& t) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT baixado, excluido, substituido_parcialmente, conta_id, docto, "
                                              "valor, mora_valor, desconto, substituido, tipo_baixa FROM digitacao "
                                              "WHERE digitacao_id = ? FOR UPDATE"),
                               {id64(digitacao_id)});
    if (!q.next() || q.value(0).toInt() == 0 || q.value(1).toInt() != 0) return FimEstorno::NaoBaixado;
    if (q.value(2).toInt() != 0) return FimEstorno::RecompradoParcial;
    const int tipo = q.value(9).toInt();
    if (q.value(8).toInt() != 0 || tipo == static_cast<int>(TipoBaixa::Substituicao)) return FimEstorno::Substituido;
    t.conta_id = q.value(3).toLongLong();
    t.docto = q.value(4).toString();
    t.valor = Moeda::deDouble(Arredondar(q.value(5).toDouble(), 2));
    t.mora = quantiaDe(q.value(6));
    t.desconto = quantiaDe(q.value(7));
    q.finish();

    t.aEstornar.clear();
    t.lidoDasLinhas = false;
    const LancadoNoTitulo l = LeLancadoNoTitulo(digitacao_id);
    // The bank return posts totals that name no title; a settlement older than the lines
    // that name it left none. A settlement line reversed in the cash book still counts: its
    // reversal named the title too, and nothing of it is left to book back.
    const bool lancadoNoTitulo =
        tipo != static_cast<int>(TipoBaixa::RetornoBanco) &&
        db::escalar(strConn,
                    QStringLiteral("SELECT COUNT(*) FROM caixa_nova JOIN entradas ON caixa_nova.entrada_id = "
                                   "entradas.entrada_id WHERE caixa_nova.digitacao_id = ? AND entradas.historico_id = ?"),
                    {id64(digitacao_id), kHistoricoBaixa})
                .toLongLong() > 0;
    if (lancadoNoTitulo) {
        for (const auto parte : {ParteEstorno::Valor, ParteEstorno::Mora, ParteEstorno::Desconto})
            for (const LancadoNoTitulo::Conta& c : l.contas) {
                const Moeda v = parte == ParteEstorno::Valor ? c.valor
                                : parte == ParteEstorno::Mora ? c.mora
                                                              : c.desconto;
                if (v != Moeda{}) t.aEstornar.append({parte, c.conta_id, v});
            }
        t.lidoDasLinhas = true;
        return FimEstorno::Feito;
    }
    // Nothing of the settlement names the title: the row is all there is.
    t.aEstornar.append({ParteEstorno::Valor, t.conta_id, ComSinalDaConta(t.valor, t.conta_id)});
    if (t.mora > Moeda{}) t.aEstornar.append({ParteEstorno::Mora, t.conta_id, ComSinalDaConta(t.mora, t.conta_id)});
    if (t.desconto > Moeda{})
        t.aEstornar.append({ParteEstorno::Desconto, t.conta_id, ComSinalDaConta(-t.desconto, t.conta_id)});
    return FimEstorno::Feito;
}

FimEstorno EstornaBaixa(const Estorno& e) {
    db::Transacao tr(strConn);
    TituloBaixado t;
    if (const FimEstorno f = TravaTituloBaixado(e.digitacao_id, t); f != FimEstorno::Feito) return f;
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET data_tr = CURDATE(), baixa_id = 0, baixa = Null, baixado = 0, "
                                "tipo_baixa = 0, estorno = 1, estorno_data = ? WHERE digitacao.digitacao_id = ?"),
                 {db::dataOuNulo(e.dataRetorno), id64(e.digitacao_id)});
    for (const ParteLancada& p : t.aEstornar)
        LancaEstornoDoLancado(p.parte, e.digitacao_id, p.lancado, t.docto, p.conta_id, e.observacao, e.dataRetorno);
    tr.commit();
    return FimEstorno::Feito;
}

}  // namespace quelvar
