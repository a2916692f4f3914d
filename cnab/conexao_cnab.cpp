/*
 * Turns the stored settings and the command line into a connection string, opens it, checks the
 * database's version and only then publishes the string in two globals. Conecta drives the other
 * functions in that order, and an exception on the way leaves both globals as they were.
 */
#include "conexao_cnab.h"

#include "atualizacoes.h"
#include "banco.h"
#include "estado.h"
#include "inicio.h"
#include "registro.h"

namespace quelvar::cnab {

DadosConexao LeDadosConexao(const QStringList& tags) {
    const QString chave = QStringLiteral("Software\\Quelvar\\Conexao");
    DadosConexao d;
    d.host = GetString(HKEY_CURRENT_USER, chave, QStringLiteral("host"));
    d.usuario = GetString(HKEY_CURRENT_USER, chave, QStringLiteral("usuario"));
    d.pwd = GetString(HKEY_CURRENT_USER, chave, QStringLiteral("pwd"));
    d.banco = ValorTag(tags, QStringLiteral("data"));
    bool temHost = false;
    const QString host = ValorTag(tags, QStringLiteral("host"), &temHost);
    // The flag decides, not the text: a host reported present but empty still replaces the stored
    // one.
    if (temHost) d.host = host;
    return d;
}

QString StringConexao(const DadosConexao& d) {
    // With a DSN the stored server, user and password are left out, and so is the time limit:
    // "ODBCloja" gives DSN=loja.
    if (d.banco.startsWith(QLatin1String("ODBC"))) return QStringLiteral("DSN=") + ValorConexao(d.banco.mid(4));
    const QString meio = QStringLiteral("Server=") + ValorConexao(d.host) + QStringLiteral("; port=") + PortaConexao() +
                         QStringLiteral("; UID=") +
                         ValorConexao(d.usuario) + QStringLiteral("; PWD=") + ValorConexao(d.pwd) +
                         QStringLiteral("; database=");
    // The wait for an answer is bounded: a hung server ends the open with a message.
    const QString fim = QStringLiteral("; ") + LimiteConexao() + QStringLiteral("; ");
    // "DV25lojax" names the database loja: the prefix and the last character go. With nothing
    // after the prefix, qMin makes the cut 0 characters.
    if (d.banco.startsWith(QLatin1String("DV25")))
        return QStringLiteral("DRIVER={MySQL}; ") + meio + ValorConexao(d.banco.mid(4).chopped(qMin<qsizetype>(1, d.banco.size() - 4))) +
               fim;
    return QStringLiteral("Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; ") + meio + ValorConexao(d.banco) + fim;
}

void ConfereVersaoBanco(const QString& s) {
    if (const QString recusa = MensagemVersaoBanco(VersaoDoBanco(s)); !recusa.isEmpty())
        throw VersaoRecusada(recusa);
}

void Conecta(const QStringList& tags, const std::function<void(bool)>& aguarde) {
    if (!strConnCnab.isEmpty()) return;
    const QString s = StringConexao(LeDadosConexao(tags));
    AbreConexaoAguardando(s, aguarde);
    ConfereVersaoBanco(s);
    // Set only after the open and the version check, which can throw: a filled strConnCnab is what
    // makes later calls return at once.
    strConnCnab = s;
    // The ledger module posts a return's pairs on the program's connection.
    quelvar::strConn = s;
}

}  // namespace quelvar::cnab
