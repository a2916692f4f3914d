/*
 * Lists the open titles due from a given day on, one entry per due date, with a text cell for each
 * of two kinds and a total. The database does the grouping, and a single loop starts a new entry
 * whenever the date changes. This depends on the rows arriving sorted by date.
 */
#include "fluxo_recebiveis.h"

#include "banco.h"
#include "figuras_risco.h"
#include "formatos.h"
#include "numeros.h"

#include <QSqlQuery>

namespace quelvar {

QList<DiaFluxoRecebiveis> CarregaFluxoRecebiveis(const QString& strConn, const QDate& hoje) {
    // One pass grouped by day and kind gives what a query per day would.
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE vencimento, esp, COUNT(*) As Total, SUM(valor) As "
                                              "ValorTotal FROM digitacao WHERE vencimento >= ? AND baixado = 0 AND "
                                              "excluido = 0 GROUP BY vencimento, esp ORDER BY vencimento ASC, esp"),
                               {hoje});
    QList<DiaFluxoRecebiveis> dias;
    QDate atual;
    Moeda total;
    bool temTotal = false;
    // The total stays empty for a day without a counted kind. The flag also protects the first
    // call, when the list has no last entry yet.
    const auto fecha = [&] {
        if (temTotal) dias.last().total = MostraMoeda(total);
    };
    while (q.next()) {
        const QDate venc = q.value(0).toDate();
        if (dias.isEmpty() || venc != atual) {
            fecha();
            atual = venc;
            total = Moeda{};
            temTotal = false;
            dias.append({venc.toString(QStringLiteral("dd/MM/yyyy")), {}, {}, {}});
        }
        const int esp = q.value(1).toInt();
        // Tested after the day was added, so a day holding only other kinds still appears, with
        // empty cells.
        if (esp != 1 && esp != 2) continue;
        const Moeda valor{figuras_risco::valorDoSql(q.value(3))};
        const QString celula = q.value(2).toString() + QStringLiteral(" Títulos - ") + MostraMoeda(valor);
        (esp == 1 ? dias.last().cheques : dias.last().duplicatas) = celula;
        total += valor;
        temTotal = true;
    }
    // No later row closes the last day, so it is done here.
    fecha();
    return dias;
}

}  // namespace quelvar
