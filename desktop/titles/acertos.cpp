/*
 * Turns SELECT results into plain structs and money text, writing nothing to the database and
 * keeping no state between calls. Both interest proposals take one path: sqlMora builds the
 * statement around a day count, then preparaAcerto runs it and formats the single row. The pick
 * list and the lookup of one code share a column list and textoItem, so both word a code the same
 * way. Row amounts become Moeda as they are loaded, and the total is summed from that list without
 * another query.
 */
#include "acertos.h"

#include "banco.h"
#include "datas.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>

namespace quelvar {

namespace {

// textoItem reads these columns by position, 2 for the name and 3 for the category, so their order
// must hold. The trailing space lets a WHERE be appended directly.
const QString kHistoricos = QStringLiteral(
    "SELECT SQL_NO_CACHE historico.historico_id, historico.c_d, historico.historico, historico_cat.categoria "
    "FROM historico LEFT JOIN historico_cat ON historico.historico_cat_id = historico_cat.historico_cat_id ");

const QString kLinhas = QStringLiteral(
    "SELECT SQL_NO_CACHE acertos.acertos_id,  historico.historico, acertos.valor, acertos.data_lanc, "
    "acertos.observacoes FROM acertos JOIN historico ON acertos.historico_id = historico.historico_id  "
    "WHERE acertos.cli_id = ?");

// The interest over a number of days that the caller's DATEDIFF gives.
QString sqlMora(const QString& dias) {
    // A monthly percentage spread over 30 days: mora 3 on valor 1000 is 30 a month, 1 a day, so 10
    // days give 10. Placeholders inside dias come before the title's id, and values must be bound
    // in that order.
    return QStringLiteral("SELECT  digitacao.docto, ((((digitacao.mora * digitacao.valor) / 100) / 30) * ") + dias +
           QStringLiteral(") As mora_value, digitacao.digitacao_id FROM digitacao WHERE digitacao.digitacao_id = ?");
}

QString textoItem(const QSqlQuery& q) {
    // A code without a category still shows the separator, as the list always did.
    return q.value(3).toString() + QStringLiteral(" - ") + q.value(2).toString();
}

// How a pick list orders its texts: letters alike whatever their case or accent.
QString chaveOrdem(const QString& texto) {
    QString chave;
    // Form D splits an accented letter into its base and a combining mark, which the loop drops:
    // "Ação" ends as "acao".
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    chave.reserve(decomposto.size());
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) chave += c;
    return chave.toCaseFolded();
}

std::optional<AcertoPreparado> preparaAcerto(const QString& strConn, const QString& sql, const QVariantList& valores,
                                             const QString& prefixo) {
    QSqlQuery q = db::executar(strConn, sql, valores);
    if (!q.next()) return std::nullopt;
    AcertoPreparado a;
    // No rate or no date gives no interest: the amount is left for the user to type.
    bool numero = false;
    const double mora = q.value(1).toDouble(&numero);
    // The null test keeps a missing interest from being filled in as a zero amount.
    if (!q.value(1).isNull() && numero) a.valor = MostraValor(mora);
    a.observacoes = prefixo + q.value(0).toString();
    return a;
}

}  // namespace

QList<HistoricoAcerto> CarregaHistoricos(const QString& strConn) {
    QSqlQuery q = db::executar(
        strConn, kHistoricos + QStringLiteral("WHERE LENGTH(historico.historico) > 2 ORDER BY historico.historico "));
    QList<HistoricoAcerto> r;
    while (q.next()) r.append({q.value(0).toLongLong(), textoItem(q)});
    // The query orders by name alone, but the text starts with the category, so it is sorted again
    // here. Equal keys keep the query's order.
    std::stable_sort(r.begin(), r.end(), [](const HistoricoAcerto& a, const HistoricoAcerto& b) {
        return chaveOrdem(a.texto) < chaveOrdem(b.texto);
    });
    return r;
}

std::optional<QString> TextoHistorico(const QString& strConn, qint64 historico_id) {
    // No length filter here, so a code too short for the pick list still gets its text.
    QSqlQuery q = db::executar(strConn, kHistoricos + QStringLiteral("WHERE historico.historico_id = ?"),
                               {id64(historico_id)});
    if (!q.next()) return std::nullopt;
    return textoItem(q);
}

QString NomeCliente(const QString& strConn, qint64 cli_id) {
    return db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE nome FROM clientes WHERE cli_id = ?"),
                       {id64(cli_id)})
        .toString();
}

QList<LinhaAcerto> CarregaLinhasAcertos(const QString& strConn, qint64 cli_id,
                                        const std::optional<PeriodoAcertos>& periodo) {
    QString sql = kLinhas;
    QVariantList valores{id64(cli_id)};
    if (periodo) {
        sql += QStringLiteral(" AND acertos.data_lanc >= ? AND acertos.data_lanc <= ?");
        // Appended in placeholder order, after the client's id.
        valores << db::dataOuNulo(periodo->inicio) << db::dataOuNulo(periodo->fim);
    }
    // Newest goes by id, not by data_lanc, so a backdated row still comes first if it was inserted
    // last.
    sql += QStringLiteral(" ORDER by acertos.acertos_id DESC");
    QSqlQuery q = db::executar(strConn, sql, valores);
    QList<LinhaAcerto> r;
    while (q.next()) {
        LinhaAcerto l;
        l.acertos_id = q.value(0).toLongLong();
        l.historico = q.value(1).toString();
        l.valor = Moeda::deDouble(q.value(2).toDouble());
        l.data_lanc = q.value(3).toDate();
        l.observacoes = q.value(4).toString();
        r.append(l);
    }
    return r;
}

Moeda TotalAcertos(const QList<LinhaAcerto>& linhas) {
    Moeda total;
    for (const LinhaAcerto& l : linhas) total += l.valor;
    return total;
}

QString TextoTotal(Moeda total) { return QStringLiteral("Total: ") + MostraValor(total.paraDouble()); }

QString TextoValorAcerto(const QString& texto) {
    const auto numero = LerNumero(texto);
    return numero ? MostraValor(*numero) : texto;
}

std::optional<Moeda> ValorAcerto(const QString& texto) {
    // Blank text leaves before the conversion, so it gives no amount instead of depending on what
    // deTexto makes of it.
    if (texto.trimmed().isEmpty()) return std::nullopt;
    try {
        return Moeda::deTexto(texto);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

std::optional<AcertoPreparado> PreparaAcertoMora(const QString& strConn, qint64 digitacao_id) {
    // NOW() is the server's clock, so the workstation's date plays no part. A title without a due
    // date gives a NULL interest and an empty valor.
    return preparaAcerto(strConn, sqlMora(QStringLiteral("DATEDIFF(NOW(), digitacao.vencimento)")),
                         {id64(digitacao_id)}, QStringLiteral("(AUTO) Mora ref título: "));
}

std::optional<AcertoPreparado> PreparaAcertoProrrogacao(const QString& strConn, qint64 digitacao_id,
                                                         const QString& dataAntiga, const QString& dataNova) {
    // DATEDIFF subtracts its second date from its first, so the new date is bound first: 10/03 to
    // 25/03 counts 15 days, and swapping them would turn the sign.
    return preparaAcerto(strConn, sqlMora(QStringLiteral("DATEDIFF(?, ?)")),
                         {db::dataOuNulo(lerDataDigitada(dataNova)), db::dataOuNulo(lerDataDigitada(dataAntiga)),
                          id64(digitacao_id)},
                         QStringLiteral("(AUTO) Ref Prorrogação título: "));
}

}  // namespace quelvar
