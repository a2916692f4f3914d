#include "contas_correntes.h"

#include "banco.h"
#include "formatos.h"
#include "valores_sql.h"

#include <QSqlQuery>

namespace quelvar {

namespace {
// A flag read as the window reads it: 1 ticks the box, anything else clears it.
bool marcado(const QVariant& v) { return Formata4Casas(v.toString()) == QStringLiteral("1,0000"); }
// Nothing typed but the name.
bool soONome(const DadosConta& d) {
    for (const QString* s : {&d.banco, &d.banco_numero, &d.ag, &d.cc, &d.convenio, &d.cnab_empresa, &d.cnab_cnpj,
                             &d.cnab_banco, &d.cnab_pasta_ret})
        if (!s->isEmpty()) return false;
    return !d.cnab && !d.banco_cc;
}
}  // namespace

std::optional<DadosConta> CarregaConta(const QString& strConn, qint64 conta_id) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * FROM contas WHERE conta_id = ?"),
                               {id64(conta_id)});
    if (!q.next()) return std::nullopt;
    auto t = [&q](const char* c) { return q.value(QLatin1String(c)).toString(); };
    DadosConta d;
    d.nome = t("nome");
    d.banco = t("banco");
    d.banco_numero = t("banco_numero");
    d.ag = t("ag");
    d.cc = t("cc");
    d.convenio = t("convenio");
    d.cnab_empresa = t("cnab_empresa");
    d.cnab_cnpj = t("cnab_cnpj");
    d.cnab_banco = t("cnab_banco");
    d.cnab_pasta_rem = t("cnab_pasta_rem");
    d.cnab_pasta_ret = t("cnab_pasta_ret");
    d.cnab = marcado(q.value(QStringLiteral("cnab")));
    d.banco_cc = marcado(q.value(QStringLiteral("banco_cc")));
    return d;
}

qint64 InsereConta(const QString& strConn, const DadosConta& d, const QDate& hoje) {
    // The key is read on the connection that inserted; the guard keeps both on it.
    db::Transacao t(strConn);
    db::executar(strConn, QStringLiteral("INSERT INTO contas (nome, data_criacao, desabilitada) VALUES(?, ?, ?)"),
                 {d.nome, db::dataOuNulo(hoje), 0});
    const qint64 id =
        db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;")).toLongLong();
    // What was typed before Enter in the name belongs to the new row: it would otherwise
    // vanish with nothing said. A name alone leaves the other columns as they were.
    if (!soONome(d)) ModificaConta(strConn, id, d);
    t.commit();
    return id;
}

void ModificaConta(const QString& strConn, qint64 conta_id, const DadosConta& d) {
    db::executar(strConn,
                 QStringLiteral("UPDATE contas SET nome = ?, banco = ?, banco_numero = ?, ag = ?, cc = ?, cnab = ?, "
                                "banco_cc = ?, convenio = ?, cnab_empresa = ?, cnab_cnpj = ?, cnab_banco = ?, "
                                "cnab_pasta_ret = ? WHERE conta_id = ?"),
                 {d.nome, d.banco, d.banco_numero, d.ag, d.cc, d.cnab ? 1 : 0, d.banco_cc ? 1 : 0, d.convenio,
                  d.cnab_empresa, d.cnab_cnpj, d.cnab_banco, d.cnab_pasta_ret, id64(conta_id)});
}

}  // namespace quelvar
