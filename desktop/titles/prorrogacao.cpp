/*
 * Extends a title's due date, from the first proposal to the stored change. The title's current
 * date is loaded, PropoeDataProrrogacao turns it into an acceptable new one, and
 * CalculaMoraProrrogacao with TextoMoraProrrogacao tells the user what the extra days would cost.
 * ProrrogaTitulo then writes the change, provided the due date loaded at the start is still the
 * one on the row. The steps before it write nothing.
 */
#include "prorrogacao.h"

#include "banco.h"
#include "formatos.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// DiaUtil over a date instead of a typed text.
QDate diaUtilDe(const QDate& d, const Feriados& feriados) {
    return lerDataDigitada(DiaUtil(textoData(d), feriados));
}

}  // namespace

// Read without a lock, so the due date may change while the window is open; it is the value to
// hand back as Prorrogacao::anterior, which ProrrogaTitulo compares with the row.
std::optional<TituloProrrogacao> CarregaTituloProrrogacao(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE docto, esp, vencimento FROM digitacao WHERE "
                                              "digitacao_id = ?"),
                               {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TituloProrrogacao t;
    t.digitacao_id = digitacao_id;
    t.docto = q.value(0).toString();
    t.esp = static_cast<qint16>(q.value(1).toInt());
    t.vencimento = q.value(2).toDate();
    return t;
}

QString LegendaProrrogacao(qint16 esp, const QString& docto) {
    return QStringLiteral(" Prorrogar ") + NomeEspecie(esp) + QLatin1Char(' ') + docto;
}

// Two corrections in order, the second moving the date only forward, so it cannot undo the first.
// With today the 10th, due date the 20th and the 5th typed, the first step gives the business day
// from the 11th on; that is still not past the 20th, so the second gives the one from the 21st on.
// A title without a valid due date skips the second.
QDate PropoeDataProrrogacao(const QDate& nova, const QDate& hoje, const QDate& vencimento,
                            const Feriados& feriados) {
    QDate d = nova;
    if (!d.isValid() || hoje.daysTo(d) <= 0) d = diaUtilDe(hoje.addDays(1), feriados);
    if (vencimento.isValid() && vencimento.daysTo(d) <= 0) d = diaUtilDe(vencimento.addDays(1), feriados);
    return d;
}

// The new date comes first in DATEDIFF, so a later date counts positive: 15 days on 1000 at rate 3
// give 3 × 1000 ÷ 100 ÷ 30 × 15 = 15. If either date is bound as NULL, days and amount come back
// NULL and read as 0.
std::optional<MoraProrrogacao> CalculaMoraProrrogacao(const QString& strConn, qint64 digitacao_id,
                                                      const QDate& anterior, const QDate& nova) {
    const QVariant n = db::dataOuNulo(nova), a = db::dataOuNulo(anterior);
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT  digitacao.docto, digitacao.mora, DATEDIFF(?, ?) As Dias, "
                       "((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(?, ?)) As mora_value, "
                       "digitacao.digitacao_id FROM digitacao WHERE digitacao.digitacao_id = ?"),
        {n, a, n, a, id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    MoraProrrogacao m;
    m.docto = q.value(0).toString();
    // Kept apart because a NULL rate reads as 0 in the next line, like a stored rate of zero.
    m.temMora = !q.value(1).isNull();
    m.mora = q.value(1).toDouble();
    m.dias = q.value(2).toDouble();
    m.valor = q.value(3).toDouble();
    return m;
}

QString TextoMoraProrrogacao(const QString& legenda, const std::optional<MoraProrrogacao>& m) {
    QString dias, taxa, valor;
    if (m) {
        dias = FormatarNumero(m->dias, 0, true);
        taxa = FormatarNumero(m->mora, 0, true);
        valor = MostraValor(m->valor);
    }
    const QString crlf = QStringLiteral("\r\n");
    return legenda + crlf + QStringLiteral("A prorrogação de ") + dias + QStringLiteral(" dias corrigida a ") + taxa +
           QStringLiteral("%") + QStringLiteral(" ao mês, ") + crlf + QStringLiteral("resultaria na mora de ") + valor +
           crlf + QStringLiteral("Caso desejar que seu cliente pague por este juros, clique abaixo.");
}

std::optional<qint64> ClienteProrrogacao(const QString& strConn, qint64 digitacao_id) {
    const QVariant v = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cli_id FROM digitacao WHERE digitacao_id = ?"),
                                   {id64(digitacao_id)});
    if (!v.isValid()) return std::nullopt;
    return v.toLongLong();
}

// The lock makes two savers of the same title take turns, and each decides from what the other
// left. The refusals return before the first write.
ResultadoProrrogacao ProrrogaTitulo(const QString& strConn, const Prorrogacao& p) {
    db::Transacao t(strConn);
    {
        // The settlements and the deletion take this row too.
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT excluido, baixado, vencimento FROM digitacao WHERE digitacao_id = ? FOR UPDATE"),
            {id64(p.digitacao_id)});
        if (!q.next() || q.value(0).toInt() != 0) return ResultadoProrrogacao::Excluido;
        if (q.value(1).toInt() != 0) return ResultadoProrrogacao::Baixado;
        // Two windows may both have loaded the 10th. Once one has moved the title to the 20th, the
        // other finds the 20th here and stops, instead of overwriting that extension. A title
        // without a due date matches an invalid anterior.
        if (q.value(2).toDate() != p.anterior) return ResultadoProrrogacao::VencimentoAlterado;
    }
    db::executar(strConn, QStringLiteral("UPDATE digitacao SET prorrogado = 1, vencimento = ? WHERE digitacao_id = ?"),
                 {db::dataOuNulo(p.atual), id64(p.digitacao_id)});
    // The check above makes data_anterior the date the row really held, so the entry records the
    // actual change.
    db::executar(strConn,
                 QStringLiteral("INSERT INTO prorrogacoes (digitacao_id, data_anterior, data_atual, motivo, "
                                "data_operacao) VALUES(?, ?, ?, ?, NOW())"),
                 {id64(p.digitacao_id), db::dataOuNulo(p.anterior), db::dataOuNulo(p.atual),
                  textoNaoNulo(p.motivo)});
    t.commit();
    return ResultadoProrrogacao::Gravada;
}

// Folds the three refusals into false; a caller that must tell the user why needs ProrrogaTitulo.
bool GravaProrrogacao(const QString& strConn, const Prorrogacao& p) {
    return ProrrogaTitulo(strConn, p) == ResultadoProrrogacao::Gravada;
}

}  // namespace quelvar
