/*
 * Finds streets in one query: the mode picks the WHERE clause and its bound values, and the shared
 * SELECT joins each street to its codbairroinicial district and that district's town. The joins
 * are inner, so a street without both is not found. The rows arrive already in CEP order and leave
 * with the CEP masked.
 */
#include "busca_cep.h"

#include "banco.h"

#include <QSqlQuery>

namespace quelvar {

namespace {

// Results are read by column position, so the order here must match the q.value indexes below.
const QString kSelecao = QStringLiteral(
    "SELECT SQL_NO_CACHE logradouros.cep,logradouros.logradouro, logradouros.sigla, bairros.bairro, "
    "localidades.localidade FROM logradouros JOIN (bairros, localidades) ON (logradouros.codbairroinicial = "
    "bairros.codbairro) AND (bairros.codlocalidade = localidades.codlocalidade) ");

}  // namespace

QList<EnderecoCep> BuscaCep(const QString& strConn, ModoBuscaCep modo, const QString& texto) {
    QString sql = kSelecao;
    QVariantList valores;
    switch (modo) {
    case ModoBuscaCep::Endereco:
        sql += QStringLiteral("WHERE logradouros.logradouro LIKE ? ORDER BY logradouros.cep");
        // Typed text matches literally: its own % and _ are no wildcards.
        valores << QStringLiteral("%") + db::escaparLike(texto) + QStringLiteral("%");
        break;
    case ModoBuscaCep::Cep: {
        bool ok = false;
        const qint64 numero = texto.trimmed().toLongLong(&ok);
        // "12345-678" is no number and ends here without a query; " 01234567 " is compared as
        // 1234567.
        if (!ok) return {};
        sql += QStringLiteral("WHERE logradouros.cep = ? ORDER BY logradouros.cep");
        valores << numero;
        break;
    }
    case ModoBuscaCep::Localidade:
        sql += QStringLiteral("WHERE localidades.localidade = ? ORDER BY logradouros.cep limit ?");
        valores << texto << kLimiteLocalidade;
        break;
    }
    QSqlQuery q = db::executar(strConn, sql, valores);
    QList<EnderecoCep> linhas;
    while (q.next()) {
        const QString cep = q.value(0).toString();
        if (cep.size() <= 2) continue;
        linhas.append({MascaraCep(cep), q.value(1).toString(), q.value(3).toString(), q.value(4).toString(),
                       q.value(2).toString()});
    }
    return linhas;
}

}  // namespace quelvar
