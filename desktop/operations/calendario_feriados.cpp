/*
 * Reads and edits the feriados table directly and keeps no copy of it, so a list obtained earlier
 * does not show later additions or removals.
 */
#include "calendario_feriados.h"

#include "banco.h"

#include <QSqlQuery>

namespace quelvar {

QList<FeriadoCadastrado> ListaFeriados(const QString& strConn) {
    QSqlQuery q =
        db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE feriados_id, descricao, data_2 FROM feriados "
                                             "ORDER BY data_2 "));
    QList<FeriadoCadastrado> lista;
    // FeriadoCadastrado holds the date before the description while the SELECT returns them the
    // other way round, so column 2 is read before column 1.
    while (q.next()) {
        // A cell that cannot be read stays empty; the row is still listed.
        lista.append({q.value(0).toLongLong(), q.value(2).toDate(), q.value(1).toString()});
    }
    return lista;
}

qint64 AdicionaFeriado(const QString& strConn, const QString& descricao, const QDate& data) {
    db::executarComando(strConn, QStringLiteral("INSERT INTO feriados (descricao, data_2) VALUES (?, ?)"),
                        {descricao, data});
    return db::ultimoId(strConn);
}

void RemoveFeriado(const QString& strConn, qint64 id) {
    db::executarComando(strConn, QStringLiteral("DELETE From feriados WHERE feriados_id = ?"), {id});
}

}  // namespace quelvar
