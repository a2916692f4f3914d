/*
 * Works out the unused operation numbers, checks a typed number, and finds titles by document
 * number. CarregaNumerosLivres only fetches the ids, and NumerosLivres does the counting without
 * the database. LeNumeroLivre judges the text alone, so whether its number is taken is a separate
 * question for OperacaoLivre.
 */
#include "numeros_livres.h"

#include "banco.h"
#include "datas.h"
#include "numeros.h"
#include "planilha_modelo.h"

#include <QSqlQuery>

namespace quelvar {

QList<qint64> NumerosLivres(const QList<qint64>& ids) {
    QList<qint64> livres;
    // n is the lowest number not yet settled. With ids 2 and 5, the 2 frees 1 and moves n to 3,
    // then the 5 frees 3 and 4 and leaves n at 6. An empty list frees nothing.
    qint64 n = 1;
    for (const qint64 id : ids) {
        // An id below n (a repeat, or 0) changes nothing.
        while (id > n) livres.append(n++);
        if (id == n) ++n;
    }
    return livres;
}

QList<qint64> CarregaNumerosLivres(const QString& strConn) {
    // NumerosLivres depends on this order: if 5 came before 2, number 2 would be listed as free.
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE operacao_id FROM operacao ORDER BY operacao_id ASC"));
    QList<qint64> ids;
    while (q.next()) ids.append(q.value(0).toLongLong());
    return NumerosLivres(ids);
}

std::optional<qint64> LeNumeroLivre(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Digits are checked first because toLongLong would also accept a sign, as in "+5"; after
    // that, ok turns false only on overflow.
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok || n <= 0) return std::nullopt;
    return n;
}

bool OperacaoLivre(const QString& strConn, qint64 operacaoId) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT operacao_id from operacao WHERE operacao_id = ?"),
                               {QVariant(operacaoId)});
    // The answer holds for the moment of the query; nothing reserves the number.
    return !q.next();
}

QList<DocumentoEncontrado> ProcuraDocumento(const QString& strConn, const QString& docto) {
    QList<DocumentoEncontrado> r;
    const QString t = docto.trimmed();
    if (t.isEmpty()) return r;
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE digitacao_id, docto, vencimento, valor FROM digitacao WHERE docto = ? AND excluido = 0 "
                       "ORDER BY digitacao_id"),
        {QVariant(t)});
    while (q.next()) {
        DocumentoEncontrado d;
        d.digitacao_id = q.value(0).toLongLong();
        // Without a readable amount the entry still appears, ending after the date.
        const auto valor = NumeroDoValor(q.value(3));
        d.texto = q.value(1).toString() + QStringLiteral("   ") + textoData(q.value(2).toDate()) + QStringLiteral("   ") +
                  (valor ? MostraValor(*valor) : QString());
        r.append(d);
    }
    return r;
}

}  // namespace quelvar
