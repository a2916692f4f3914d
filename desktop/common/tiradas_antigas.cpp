/*
 * Reads the draws standing on a group of older return totals, has the movable ones attributed
 * again and writes the pieces and the totals' sums back. TotaisDasTiradas finds the group that
 * draws connect; LeTiradas turns a group's rows into the room on each total and the list of
 * movable draws; AtribuiTiradasDeNovo gives both to AtribuiDevolvidos and stores the result
 * through TiradasAEscrever. The old rows are deleted before the new ones go in, so the work needs
 * the caller's transaction and locks around it.
 */
#include "tiradas_antigas.h"

#include "banco.h"
#include "estado.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace quelvar {

namespace {

// Amounts are computed as whole ten-thousandths, so that sums and comparisons are exact: 12.34 is
// 123400.
constexpr qint64 kUmCentavo = 100;  // ten-thousandths

// One marker is bound for each id. `ids` must not be empty, as MySQL does not accept an empty IN
// list; the callers here check that first.
QSqlQuery naLista(const QString& antes, const QList<qint64>& ids, const QString& depois) {
    QVariantList v;
    for (const qint64 id : ids) v << id64(id);
    return db::executar(strConn, antes + db::Marcadores(v.size()) + depois, v);
}

}  // namespace

// Widens the set round by round, asking only about the totals found in the last one. With draw 1
// possible on totals 7 and 9, and draw 2 on 9 and 12, starting from 7 finds 9, then 12, then
// nothing new, and gives 7, 9, 12. Zeros and repeats are dropped from the input. The limit stops
// the widening but does not shorten the input itself.
QList<qint64> TotaisDasTiradas(const QList<qint64>& totais) {
    QList<qint64> r;
    QSet<qint64> vistos;
    for (const qint64 t : totais)
        if (t != 0 && !vistos.contains(t)) {
            vistos.insert(t);
            r << t;
        }
    QList<qint64> novos = r;
    while (!novos.isEmpty() && r.size() < kTotaisDasTiradas) {
        QSqlQuery q = naLista(QStringLiteral("SELECT DISTINCT b.caixa_total_id FROM cnab_devolvidos_possiveis a JOIN "
                                             "cnab_devolvidos_possiveis b ON b.caixa_estorno_id = a.caixa_estorno_id "
                                             "WHERE a.caixa_total_id IN ("),
                              novos, QStringLiteral(") ORDER BY b.caixa_total_id"));
        novos.clear();
        while (q.next() && r.size() < kTotaisDasTiradas)
            if (const qint64 t = q.value(0).toLongLong(); !vistos.contains(t)) {
                vistos.insert(t);
                r << t;
                novos << t;
            }
    }
    std::sort(r.begin(), r.end());
    return r;
}

namespace {

// `travadas`: the draws read by a locking read, which sees what was committed after this
// transaction's snapshot (and locks the index around them).
TiradasLidas leTiradas(const QList<qint64>& componente, bool travadas, QMap<qint64, qint64>& somas) {
    TiradasLidas r;
    const QString trava = travadas ? QStringLiteral(" LOCK IN SHARE MODE") : QString();
    {
        // The room on a total starts at what it posted plus one cent: 50.00 gives 500100. A fixed
        // draw of 20.00 on it then leaves 300100.
        QSqlQuery q = naLista(QStringLiteral("SELECT caixa_id, CAST(ABS(valor) * 10000 AS SIGNED) FROM caixa_nova WHERE "
                                             "caixa_id IN ("),
                              componente, QStringLiteral(")"));
        while (q.next()) r.folga.insert(q.value(0).toLongLong(), q.value(1).toLongLong() + kUmCentavo);
    }
    // Places in the list are kept rather than pointers, since appending to r.moveis may move its
    // elements.
    QMap<qint64, qsizetype> daLinha;  // per movable draw, its place in r.moveis
    {
        QSqlQuery q = naLista(
            QStringLiteral("SELECT v.caixa_estorno_id, v.caixa_total_id, CAST(v.valor * 10000 AS SIGNED), v.digitacao_id, "
                           "EXISTS (SELECT 1 FROM cnab_devolvidos_possiveis p WHERE p.caixa_estorno_id = "
                           "v.caixa_estorno_id) FROM cnab_devolvidos v WHERE v.caixa_total_id IN ("),
            componente, QStringLiteral(") ORDER BY v.caixa_estorno_id, v.caixa_total_id") + trava);
        while (q.next()) {
            const qint64 linha = q.value(0).toLongLong(), total = q.value(1).toLongLong(), v = q.value(2).toLongLong();
            // Fixed and movable draws both count here, as the stored sum that LeTiradas compares
            // with covers both.
            if (v != 0) somas[total] += v;
            // A draw with no row among the possible totals is fixed: it uses up room on its total
            // and is not offered for attribution.
            if (q.value(4).toInt() == 0) {
                r.folga[total] -= v;
                continue;
            }
            auto i = daLinha.find(linha);
            if (i == daLinha.end()) {
                i = daLinha.insert(linha, r.moveis.size());
                // A draw split over several totals has several rows; the first creates its entry
                // and the later ones add to it, so `valor` ends as the whole amount drawn within
                // the group.
                r.moveis.append({linha, 0, {}});
                r.tituloDaLinha.insert(linha, q.value(3).toLongLong());
            }
            TiradaMovel& m = r.moveis[*i];
            m.valor += v;
            // Totals where the draw now stands go in first; the query below adds the others.
            // AtribuiTiradasDeNovo relies on this order when it leaves a remainder on the first
            // total.
            if (v > 0) m.totais << total;
        }
    }
    if (daLinha.isEmpty()) return r;
    const QSet<qint64> dentro(componente.begin(), componente.end());
    QSqlQuery q = naLista(QStringLiteral("SELECT caixa_estorno_id, caixa_total_id FROM cnab_devolvidos_possiveis WHERE "
                                         "caixa_estorno_id IN ("),
                          daLinha.keys(), QStringLiteral(") ORDER BY caixa_estorno_id, caixa_total_id") + trava);
    while (q.next()) {
        const qint64 total = q.value(1).toLongLong();
        TiradaMovel& m = r.moveis[daLinha.value(q.value(0).toLongLong())];
        // Possible totals outside the group are skipped, as their room was not read; those already
        // listed are not repeated.
        if (dentro.contains(total) && !m.totais.contains(total)) m.totais << total;
    }
    return r;
}

}  // namespace

TiradasLidas LeTiradas(const QList<qint64>& componente) {
    if (componente.isEmpty()) return {};
    // The draws are first read plainly, as the transaction's snapshot has them: a draw another
    // workstation committed on these totals after it (while this one waited for their locks) is
    // not there. The sums, locked, are as committed: where they differ from the draws read,
    // the draws are read again by a locking read. Only then: it locks the index's gaps too, and
    // two undos of different files would wait on each other.
    QMap<qint64, qint64> somas;
    TiradasLidas r = leTiradas(componente, false, somas);
    QMap<qint64, qint64> travadas;
    // Rows are locked in ascending key, so that two transactions locking the same totals take them
    // in the same order and do not block each other in a circle.
    QSqlQuery q = naLista(QStringLiteral("SELECT caixa_total_id, CAST(valor * 10000 AS SIGNED) FROM "
                                         "cnab_totais_devolvidos WHERE caixa_total_id IN ("),
                          componente, QStringLiteral(") ORDER BY caixa_total_id FOR UPDATE"));
    while (q.next())
        if (const qint64 v = q.value(1).toLongLong(); v != 0) travadas.insert(q.value(0).toLongLong(), v);
    // Zeros are left out on both sides: a total whose draws cancel out, or whose stored sum is 0,
    // must not look like a difference.
    somas.removeIf([](const auto& i) { return i.value() == 0; });
    if (somas != travadas) {
        // Emptied because leTiradas adds to the map it is given. The second reading replaces the
        // first one whole.
        somas.clear();
        r = leTiradas(componente, true, somas);
    }
    return r;
}

namespace {

constexpr qsizetype kLinhasPorInsercao = 500;

// `valores`, `colunas` at a time, as rows of one INSERT each kLinhasPorInsercao rows.
void insere(const QString& inicio, QVariantList& valores, qsizetype colunas) {
    const QString marca = u'(' + QStringList(colunas, QStringLiteral("?")).join(QStringLiteral(", ")) + u')';
    for (qsizetype de = 0; de < valores.size(); de += kLinhasPorInsercao * colunas) {
        const QVariantList parte = valores.mid(de, kLinhasPorInsercao * colunas);
        db::executar(strConn, inicio + QStringList(parte.size() / colunas, marca).join(QStringLiteral(", ")), parte);
    }
    valores.clear();
}

}  // namespace

void TiradasAEscrever::tirada(qint64 linha, qint64 total, qint64 titulo, Moeda valor) {
    // The order of these four values must match the column list in escreve(), since they are bound
    // by position.
    tiradas_ << id64(linha) << id64(total) << id64(titulo) << quantia(valor);
}

void TiradasAEscrever::possivel(qint64 linha, qint64 total) { possiveis_ << id64(linha) << id64(total); }

void TiradasAEscrever::escreve() {
    insere(QStringLiteral("INSERT INTO cnab_devolvidos (caixa_estorno_id, caixa_total_id, digitacao_id, valor) VALUES "),
           tiradas_, 4);
    insere(QStringLiteral("INSERT IGNORE INTO cnab_devolvidos_possiveis (caixa_estorno_id, caixa_total_id) VALUES "),
           possiveis_, 2);
}

void AtribuiTiradasDeNovo(const QList<qint64>& componente, qint64 marco) {
    if (componente.isEmpty()) return;
    TiradasLidas t = LeTiradas(componente);
    // The older program's reversals first, without the slack of the return's rounding: each
    // takes no more than its totals hold beside the fixed draws.
    if (marco > 0) {
        QList<TiradaMovel> antigas;
        for (const TiradaMovel& m : t.moveis)
            if (m.linha < marco) antigas << m;
        // A copy, so that the full room, cent included, is still there for the attribution of all
        // draws below. A total that posted 25.00 and has no fixed draws offers 250100 there and
        // 250000 here.
        QMap<qint64, qint64> semFolga = t.folga;
        for (qint64& v : semFolga) v -= kUmCentavo;
        QMap<qint64, qint64> cabe;
        for (const PedacoTirado& p : AtribuiDevolvidos(semFolga, antigas).pedacos) cabe[p.linha] += p.valor;
        // An older draw shrinks to what was placed, or to 0 when nothing was, so no remainder of
        // it is seen later.
        for (TiradaMovel& m : t.moveis)
            if (m.linha < marco) m.valor = cabe.value(m.linha);
    }
    if (!t.moveis.isEmpty()) {
        const AtribuicaoDevolvidos a = AtribuiDevolvidos(t.folga, t.moveis, kUmCentavo);
        // Keyed by draw and total, so pieces that meet on the same pair become one row; the plain
        // INSERT would fail on a second one.
        QMap<std::pair<qint64, qint64>, qint64> pedacos;
        QMap<qint64, qint64> atribuido;
        for (const PedacoTirado& p : a.pedacos) {
            pedacos[{p.linha, p.total}] += p.valor;
            atribuido[p.linha] += p.valor;
        }
        // What no attribution fits (an over-draw from before these rules) stays counted.
        for (const TiradaMovel& m : t.moveis)
            if (const qint64 resto = m.valor - atribuido.value(m.linha); resto > 0 && !m.totais.isEmpty() && m.linha >= marco)
                pedacos[{m.linha, m.totais.first()}] += resto;
        // Only the part of these draws that stands inside the group is deleted; what they have on
        // totals outside it stays. This must come before the writing, or the new rows would
        // collide with the old.
        QList<qint64> linhas;
        for (const TiradaMovel& m : t.moveis) linhas << m.linha;
        QVariantList v;
        for (const qint64 l : linhas) v << id64(l);
        for (const qint64 c : componente) v << id64(c);
        db::executar(strConn,
                     QStringLiteral("DELETE FROM cnab_devolvidos WHERE caixa_estorno_id IN (") +
                         db::Marcadores(linhas.size()) + QStringLiteral(") AND caixa_total_id IN (") +
                         db::Marcadores(componente.size()) + u')',
                     v);
        TiradasAEscrever escritas;
        for (auto i = pedacos.cbegin(); i != pedacos.cend(); ++i)
            escritas.tirada(i.key().first, i.key().second, t.tituloDaLinha.value(i.key().first), Moeda{i.value()});
        escritas.escreve();
    }
    // Done even with no movable draws, as a new fixed draw also changes a sum. The INSERT IGNORE
    // makes sure each total has a row for the UPDATE to find; a total left without draws gets 0,
    // not NULL.
    QVariantList ids;
    for (const qint64 c : componente) ids << id64(c);
    db::executar(strConn,
                 QStringLiteral("INSERT IGNORE INTO cnab_totais_devolvidos (caixa_total_id) VALUES ") +
                     [&] {
                         QStringList m;
                         for (qsizetype i = 0; i < componente.size(); ++i) m << QStringLiteral("(?)");
                         return m.join(QStringLiteral(", "));
                     }(),
                 ids);
    db::executar(strConn,
                 QStringLiteral("UPDATE cnab_totais_devolvidos s SET valor = COALESCE((SELECT SUM(v.valor) FROM "
                                "cnab_devolvidos v WHERE v.caixa_total_id = s.caixa_total_id), 0) WHERE "
                                "s.caixa_total_id IN (") +
                     db::Marcadores(componente.size()) + u')',
                 ids);
}

}  // namespace quelvar
