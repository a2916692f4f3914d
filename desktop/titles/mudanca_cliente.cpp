/*
 * Lists the clients to choose from and rewrites the client id that titles, operation and worksheet
 * each hold. The operation's row is read first, under a lock, because it names the worksheet the
 * last update needs.
 */
#include "mudanca_cliente.h"

#include "banco.h"

#include <QSqlQuery>

namespace quelvar {

QList<ClienteDaLista> ClientesParaMudanca(const QString& strConn) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE nome, cli_id From clientes ORDER BY nome"));
    QList<ClienteDaLista> lista;
    while (q.next()) lista.append({q.value(0).toString(), q.value(1).toLongLong()});
    return lista;
}

bool MudaClienteDaOperacao(const QString& strConn, qint64 operacaoId, qint64 clienteId) {
    db::Transacao t(strConn);
    const QVariant planilha = db::escalar(
        strConn, QStringLiteral("SELECT SQL_NO_CACHE planilha_id FROM operacao WHERE operacao_id = ? FOR UPDATE"),
        {operacaoId});
    if (!planilha.isValid()) return false;
    // Chosen by operation alone, so settled and deleted titles move too.
    db::executar(strConn, QStringLiteral("UPDATE digitacao SET cli_id = ? WHERE operacao_id = ?"),
                 {clienteId, operacaoId});
    db::executar(strConn, QStringLiteral("UPDATE operacao SET cli_id = ? WHERE operacao_id = ?"),
                 {clienteId, operacaoId});
    // An operation whose planilha_id is NULL changes no worksheet, since an SQL comparison with
    // NULL matches no row.
    db::executar(strConn, QStringLiteral("UPDATE planilhas SET cli_id = ? WHERE planilha_id = ?"),
                 {clienteId, planilha});
    t.commit();
    return true;
}

}  // namespace quelvar
