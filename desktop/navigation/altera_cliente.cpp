/*
 * Loads a client's name and document and saves corrected ones. Both the check and the save reduce
 * the typed document with DigitosDocumento, so the digits validated are the digits stored.
 * SalvaCliAltera repeats the check itself, so a caller that skipped it gets an exception before
 * anything is written.
 */
#include "altera_cliente.h"

#include "banco.h"
#include "cpfcnpj.h"

#include <QSqlQuery>
#include <stdexcept>

namespace quelvar {

DadosCliAltera CarregaCliAltera(const QString& strConn, qint64 cliId) {
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE * FROM clientes WHERE cli_id = ?"),
                               {QVariant::fromValue(cliId)});
    DadosCliAltera d;
    // No such client: achado stays false and the texts empty.
    if (!q.next()) return d;
    d.achado = true;
    d.nome = q.value(QStringLiteral("nome")).toString();
    d.documento = CPFCNPJDoCodigo(q.value(QStringLiteral("cpf_cnpj")).toString());
    return d;
}

QString DigitosDocumento(const QString& documento) {
    QString t = documento;
    t.remove(u',').remove(u'.').remove(u'/').remove(u'-');
    while (!t.isEmpty() && t.back().isSpace()) t.chop(1);
    return t;
}

bool DocumentoCliAlteraValido(const QString& documento) {
    const QString d = DigitosDocumento(documento);
    return ValidaCNPJ(d) || ValidaCPF(d);
}

void SalvaCliAltera(const QString& strConn, qint64 cliId, const QString& nome, const QString& documento) {
    if (!DocumentoCliAlteraValido(documento)) throw std::invalid_argument("invalid CPF/CNPJ");
    // The leading 1 keeps zeros that a number would lose: the digits 01234567890 are stored as
    // 101234567890.
    const qulonglong codigo = (QStringLiteral("1") + DigitosDocumento(documento)).toULongLong();
    db::executar(strConn, QStringLiteral("SET AUTOCOMMIT=1"));
    db::executar(strConn, QStringLiteral("UPDATE clientes SET nome = ?, cpf_cnpj = ? WHERE cli_id = ?"),
                 {nome, QVariant::fromValue(codigo), QVariant::fromValue(cliId)});
}

}  // namespace quelvar
