/*
 * Records the protest of a title. IdProtesto reads the id held as text, CarregaDetalhesProtesto
 * fetches what identifies the title to the user, and GravaProtesto adds the protest row and raises
 * the title's flag together.
 */
#include "protesto.h"

#include "banco.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

std::optional<qint64> IdProtesto(const QString& texto) {
    bool ok = false;
    // Empty text, decimals and numbers beyond 64 bits are refused; zero and negative numbers pass
    // and are left to the queries, which look for a matching row.
    const qint64 id = texto.trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return id;
}

std::optional<DetalhesProtesto> CarregaDetalhesProtesto(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT SQL_NO_CACHE sacados.sacado, clientes.nome, digitacao.docto "
                                              "FROM digitacao JOIN (sacados, clientes) ON "
                                              "(digitacao.cli_id = clientes.cli_id AND "
                                              "digitacao.cnpj_cpf = sacados.cnpj_cpf) "
                                              "WHERE digitacao.digitacao_id = ?"),
                               {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    // The query gives drawee, client, document, while the struct holds drawee, document, client,
    // hence column 2 before column 1.
    return DetalhesProtesto{q.value(0).toString(), q.value(2).toString(), q.value(1).toString()};
}

void GravaProtesto(const QString& strConn, qint64 digitacao_id, const Protesto& p) {
    const QVariant id = id64(digitacao_id);
    db::Transacao t(strConn);
    // Nothing looks for an earlier protest: a second save adds a second row and sets the flag to 1
    // again.
    db::executarComando(strConn,
                        QStringLiteral("INSERT INTO protestos (digitacao_id, data_protesto, cartorio, observacao) "
                                       "VALUES(?,?,?,?)"),
                        {id, db::dataOuNulo(p.data_protesto), p.cartorio, p.observacao});
    // The flag only after the row; no row updated (unknown id) is not a failure.
    db::executarComando(strConn, QStringLiteral("UPDATE digitacao SET protesto = 1 WHERE digitacao_id = ?"), {id});
    t.commit();
}

}  // namespace quelvar
