/*
 * Backs a client picker that looks up, validates and quickly creates clients by their document.
 * The length of the typed text alone picks the action, except at 18 characters, where the name
 * counts too. Lookup and creation pass the document through the same conversion, so both bind the
 * same value for the same text. Creation fills three tables inside one transaction and hands back
 * the new id.
 */
#include "cadastrados.h"

#include "banco.h"
#include "cpfcnpj.h"

#include <QVariant>

namespace quelvar {

namespace {

// The stored number as a number when it is one; otherwise the text, which the server
// then refuses (or never matches).
QVariant valorCodigo(const QString& documento) {
    const std::optional<QString> codigo = TextoCodigoCPFCNPJ(documento);
    if (!codigo) return documento;
    bool ok = false;
    const qulonglong n = codigo->toULongLong(&ok);
    return ok ? QVariant::fromValue(n) : QVariant(*codigo);
}

}  // namespace

const TabelaBusca& TabelaCadastrados() {
    static const TabelaBusca t{QStringLiteral("SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS  * From clientes "),
                               QStringLiteral("cli_id"), QStringLiteral("cpf_cnpj"), QStringLiteral("nome"),
                               QStringLiteral("cpf_cnpj"), false};
    return t;
}

EnterDocumento AcaoEnterDocumento(const QString& documento, const QString& nome) {
    const qsizetype n = documento.size();
    if (n < 11) return EnterDocumento::Recarrega;
    // Bare CPFs have 11 characters; 14 fits both a bare CNPJ and a masked CPF such as
    // 123.456.789-09; 18 is a masked CNPJ. Lengths 12, 13 and 15 to 17 fall through to Nada, as
    // does 18 with a name under 5 characters.
    if (n == 11 || n == 14 || (n == 18 && nome.size() >= 5)) return EnterDocumento::Valida;
    return EnterDocumento::Nada;
}

bool DocumentoCadastroValido(const QString& documento) { return ValidaCPF(documento) || ValidaCNPJ(documento); }

bool ClienteComDocumento(const QString& strConn, const QString& documento) {
    const QVariant v = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE nome FROM clientes WHERE cpf_cnpj = ?"),
                                   {valorCodigo(documento)});
    return v.isValid();
}

QString PerguntaCadastroRapido(const QString& nome) {
    return QStringLiteral("Deseja Cadastrar o Cliente ") + nome + QStringLiteral("?");
}

qint64 CadastraClienteRapido(const QString& strConn, const QString& nome, const QString& documento) {
    // Outside the transaction: inside it, it would commit what came before.
    db::executar(strConn, QStringLiteral("SET AUTOCOMMIT=1"));
    db::Transacao t(strConn);
    db::executar(strConn, QStringLiteral("INSERT INTO clientes (nome, cpf_cnpj) VALUES (?, ?)"),
                 {nome, valorCodigo(documento)});
    // Must run before the next INSERT on this connection, which could replace the value of
    // LAST_INSERT_ID().
    const qint64 id =
        db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE LAST_INSERT_ID() AS ULTIMA_ID;")).toLongLong();
    db::executar(strConn, QStringLiteral("INSERT INTO cli_dados (cli_id, data_cadastro) VALUES (?, NOW())"),
                 {QVariant::fromValue(id)});
    db::executar(strConn, QStringLiteral("INSERT INTO cli_dados_fiador (cli_id) VALUES (?)"), {QVariant::fromValue(id)});
    // A db::Erro from the statements above leaves the function before this line.
    t.commit();
    return id;
}

}  // namespace quelvar
