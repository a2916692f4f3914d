/*
 * Reads, adds and deletes canned message rows, each function running one statement on the
 * connection string it is given.
 */
#include "mensagens_cnab.h"

#include "banco.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvar {

QList<MensagemCnab> ListaMensagensCnab(const QString& strConn) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * from mensagem_cnab ORDER BY mensagem"));
    // SELECT * promises no column order, so both positions are found by name, once, before the
    // loop.
    const int colId = q.record().indexOf(QStringLiteral("mensagem_id"));
    const int colTexto = q.record().indexOf(QStringLiteral("mensagem"));
    QList<MensagemCnab> r;
    while (q.next()) r.append({q.value(colId).toLongLong(), q.value(colTexto).toString()});
    return r;
}

bool InsereMensagemCnab(const QString& strConn, const QString& texto) {
    // With the minimum of 6, "abcde" is refused and "abcdef" is stored; nothing is trimmed first.
    if (texto.size() < kMinimoMensagemCnab) return false;
    db::executar(strConn, QStringLiteral("INSERT INTO mensagem_cnab (mensagem) VALUES (?)"), {texto});
    return true;
}

void ApagaMensagemCnab(const QString& strConn, qint64 id) {
    db::executar(strConn, QStringLiteral("DELETE FROM mensagem_cnab WHERE mensagem_id = ?"), {id});
}

}  // namespace quelvar
