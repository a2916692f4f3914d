/*
 * Each call runs its SQL with bound values on the connection named by strConn, and nothing is kept
 * between calls. Rows come in through daLinha, which finds columns by name, and go out through
 * textos, whose order has to match the placeholders of both the insert and the update. The grid
 * has an order of its own, shared by the headers and the cells. The update is the one operation
 * that needs a transaction, because it looks for the row before writing it.
 */
#include "representantes.h"

#include "banco.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quelvar {

namespace {

// The query must already stand on a row. Looking columns up by name keeps the result right under
// SELECT *, whatever their order in the table.
DadosRepresentante daLinha(const QSqlQuery& q) {
    const QSqlRecord rec = q.record();
    auto t = [&](const char* coluna) {
        const QVariant v = q.value(rec.indexOf(QLatin1String(coluna)));
        return v.isNull() ? QString() : v.toString();
    };
    DadosRepresentante r;
    r.rep_id = q.value(rec.indexOf(QStringLiteral("rep_id"))).toLongLong();
    r.nome = t("nome");
    r.telefone = t("telefone");
    r.cpf = t("cpf");
    r.rg = t("rg");
    r.endereco = t("endereco");
    r.cidade = t("cidade");
    r.bairro = t("bairro");
    r.uf = t("uf");
    r.cep = t("cep");
    r.celular = t("celular");
    r.px_desagio = t("px_desagio");
    r.observacoes = t("observacoes");
    return r;
}

// In the order of the insert's and the update's columns.
QVariantList textos(const DadosRepresentante& r) {
    // rep_id is left out: the insert has no column for it, and the update appends it for its
    // WHERE.
    return {r.nome, r.telefone, r.cpf, r.rg, r.endereco, r.cidade, r.bairro, r.uf, r.cep, r.celular, r.px_desagio,
            r.observacoes};
}

}  // namespace

const QStringList& CabecalhosRepresentantes() {
    // Not the order of textos: Celular comes third here and Bairro precedes Cidade. A column moved
    // here must move in CelulasRepresentante too.
    static const QStringList c = {"Nome",     "Telefone", "Celular", "Cpf", "Rg",        "Endereco",
                                  "Bairro",   "Cidade",   "Uf",      "Cep", "% Desagio", "Observacoes"};
    return c;
}

QStringList CelulasRepresentante(const DadosRepresentante& r) {
    return {r.nome, r.telefone, r.celular, r.cpf, r.rg, r.endereco, r.bairro, r.cidade, r.uf, r.cep, r.px_desagio,
            r.observacoes};
}

QList<DadosRepresentante> ListaRepresentantes(const QString& strConn) {
    QList<DadosRepresentante> r;
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE  *  from representante ORDER by nome"));
    while (q.next()) r.append(daLinha(q));
    return r;
}

std::optional<DadosRepresentante> LeRepresentante(const QString& strConn, qint64 rep_id) {
    QSqlQuery q =
        db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * from representante WHERE rep_id = ?"), {id64(rep_id)});
    if (!q.next()) return std::nullopt;
    return daLinha(q);
}

qint64 IncluiRepresentante(const QString& strConn, const DadosRepresentante& r) {
    db::executar(strConn,
                 QStringLiteral("INSERT INTO representante (nome, telefone, cpf, rg, endereco, cidade, bairro, uf, cep, "
                                "celular, px_desagio, observacoes) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)"),
                 textos(r));
    // Asked straight after the insert and on the same strConn, before another statement can bring
    // a newer key.
    return db::ultimoId(strConn);
}

bool AtualizaDadosRepresentante(const QString& strConn, const DadosRepresentante& r) {
    // The server counts only changed rows; a save of unchanged boxes must still find its row.
    db::Transacao t(strConn);
    // The lock keeps the row from being deleted between this check and the update.
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT rep_id FROM representante WHERE rep_id = ? FOR UPDATE"),
                               {id64(r.rep_id)});
    if (!q.next()) return false;
    QVariantList v = textos(r);
    // The thirteenth value, for the WHERE that closes the statement.
    v << id64(r.rep_id);
    db::executar(strConn,
                 QStringLiteral("UPDATE representante SET nome = ?, telefone = ?, cpf = ?, rg = ?, endereco = ?, "
                                "cidade = ?, bairro = ?, uf = ?, cep = ?, celular = ?, px_desagio = ?, observacoes = ? "
                                "WHERE rep_id = ?"),
                 v);
    t.commit();
    return true;
}

bool ApagaRepresentante(const QString& strConn, qint64 rep_id) {
    return db::executarComando(strConn, QStringLiteral("DELETE FROM representante   WHERE rep_id = ?"), {id64(rep_id)}) > 0;
}

}  // namespace quelvar
