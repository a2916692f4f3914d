#pragma once
// Many rows in few statements: ids and values go 999 to a statement, each part
// with its own list of placeholders.
#include <QString>

namespace quelvar::db {

// Rows per statement: the few round trips a run over thousands of titles can afford. One
// under the server's in_predicate_conversion_threshold (1000): a longer IN list is read as
// a join, whose locking read locks the rows in the join's order (and every row it scans);
// this one stays a range read of the key, locked in ascending key order, only those named.
inline constexpr qsizetype kLinhasPorInstrucao = 999;

// "?,?,?" for n values.
inline QString Marcadores(qsizetype n) {
    QString s = QStringLiteral("?,").repeated(n);
    s.chop(1);
    return s;
}

// Runs `faz` over `itens` (any Qt list) a part at a time.
template <typename Lista, typename F>
void EmLotes(const Lista& itens, F faz) {
    for (qsizetype i = 0; i < itens.size(); i += kLinhasPorInstrucao) faz(itens.mid(i, kLinhasPorInstrucao));
}

}  // namespace quelvar::db
