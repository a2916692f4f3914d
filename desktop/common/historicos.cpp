/*
 * Loads history entries and their categories from the company database as pairs of display text
 * and id, for lists to choose from. The display text joins category and entry, which can differ
 * from the query's own order; OrdenaPorTexto sorts a loaded list by that text, ignoring case and
 * accents.
 */
#include "historicos.h"

#include "banco.h"

#include <QSqlQuery>
#include <algorithm>

namespace quelvar {

QString TextoEntradaHistorico(const QString& historico, const QString& categoria) {
    const QString dois = historico.left(2);
    // Starts false for texts under two characters, which the loop alone would let through.
    bool numero = dois.size() == 2;
    for (QChar c : dois) numero = numero && c.isDigit();
    // The entry's two-digit code moves into the category: "01Tarifa" under "1.2 Despesas" gives
    // "1.2.01 Despesas - Tarifa".
    if (numero && categoria.size() >= 3)
        return categoria.left(3) + QLatin1Char('.') + dois + categoria.mid(3) + QStringLiteral(" - ") +
               historico.mid(2);
    return categoria + QStringLiteral(" - ") + historico;
}

// Entries without a matching category survive the left join and show an empty category, but
// semCategoria1 also drops those whose category id is null, because null > 1 is not true.
QList<EntradaHistorico> CarregaHistoricosEscolha(const QString& strConn, bool semCategoria1) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE historico.historico_id, historico.c_d, historico.historico, "
                       "historico_cat.categoria FROM historico LEFT JOIN historico_cat ON historico.historico_cat_id = "
                       "historico_cat.historico_cat_id WHERE LENGTH(historico.historico) > 2 ") +
            (semCategoria1 ? QStringLiteral("AND historico.historico_cat_id > 1 ") : QString()) +
            QStringLiteral("ORDER BY historico.historico "));
    QList<EntradaHistorico> r;
    while (q.next()) r.append({TextoEntradaHistorico(q.value(2).toString(), q.value(3).toString()), q.value(0).toLongLong()});
    return r;
}

namespace {

// Decomposing splits "ç" into "c" and a mark that is then dropped, so "Ação" and "acao" share one
// key.
QString chaveOrdem(const QString& texto) {
    QString chave;
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    for (const QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing) chave += c;
    return chave.toCaseFolded();
}

}  // namespace

void OrdenaPorTexto(QList<EntradaHistorico>& entradas) {
    // Stable, so entries with equal keys keep the order they were loaded in.
    std::stable_sort(entradas.begin(), entradas.end(), [](const EntradaHistorico& a, const EntradaHistorico& b) {
        return chaveOrdem(a.texto) < chaveOrdem(b.texto);
    });
}

QList<EntradaCategoria> CarregaCategorias(const QString& strConn) {
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE historico_cat_id, categoria FROM historico_cat ORDER BY categoria"));
    QList<EntradaCategoria> r;
    while (q.next()) r.append({q.value(1).toString(), q.value(0).toLongLong()});
    return r;
}

}  // namespace quelvar
