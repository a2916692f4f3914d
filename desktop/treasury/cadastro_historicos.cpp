/*
 * Lists the historico rows with their categories as display texts paired with ids, and inserts new
 * rows into both tables, each call running one statement on the given connection.
 */
#include "cadastro_historicos.h"

#include "banco.h"
#include "formatos.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

QList<HistoricoCadastrado> CarregaHistoricosCadastro(const QString& strConn) {
    // The inner join leaves out a historico whose category does not exist.
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE historico.historico_id, historico.c_d, historico.historico, "
                                "historico_cat.categoria FROM historico JOIN historico_cat ON historico.historico_cat_id "
                                "= historico_cat.historico_cat_id ORDER BY historico_cat.categoria"));
    QList<HistoricoCadastrado> r;
    while (q.next()) {
        // A null would convert to 0; -1 keeps it apart from a stored 0.
        const qint16 cd = q.value(1).isNull() ? qint16(-1) : static_cast<qint16>(q.value(1).toInt());
        r.append({q.value(3).toString() + QStringLiteral(" - ") + q.value(2).toString() + QStringLiteral(" (") +
                      DebitoCredito(cd) + QLatin1Char(')'),
                  q.value(0).toLongLong()});
    }
    return r;
}

void InsereHistorico(const QString& strConn, qint64 historico_cat_id, int c_d, const QString& historico) {
    db::executar(strConn,
                 QStringLiteral("INSERT INTO historico (historico_cat_id, c_d, historico, irremovivel) VALUES(?, ?, ?, ?)"),
                 {id64(historico_cat_id), c_d, historico, 0});
}

bool InsereCategoria(const QString& strConn, const QString& categoria) {
    // Too short a name is refused before the database is reached. The length counts blanks, since
    // nothing is trimmed here.
    if (categoria.size() < kMinimoCategoria) return false;
    db::executar(strConn, QStringLiteral("INSERT INTO historico_cat (categoria) VALUES (?)"), {categoria});
    return true;
}

}  // namespace quelvar
