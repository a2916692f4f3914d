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
    if (temHost) d.host = host;
    return d;
}

QString StringConexao(const DadosConexao& d) {
    if (d.banco.startsWith(QLatin1String("ODBC"))) return QStringLiteral("DSN=") + ValorConexao(d.banco.mid(4));
    const QString meio = QStringLiteral("Server=") + ValorConexao(d.host) + QStringLiteral("; port=") + PortaConexao() +
                         QStringLiteral("; UID=") +
                         ValorConexao(d.usuario) + QStringLiteral("; PWD=") + ValorConexao(d.pwd) +
                         QStringLiteral("; database=");
    if (d.banco.startsWith(QLatin1String("DV25")))
        return QStringLiteral("DRIVER={MySQL}; ") + meio + ValorConexao(d.banco.mid(4).chopped(qMin<qsizetype>(1, d.banco.size() - 4))) +
               QStringLiteral("; ");
    return QStringLiteral("Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; ") + meio + ValorConexao(d.banco) +
           QStringLiteral("; ");
}

void AbreConexao(const QString& s, const std::function<void(bool)>& aguarde) {
    if (aguarde) aguarde(true);
    try {
        db::conexao(s);
    } catch (...) {
        if (aguarde) aguarde(false);
        throw;
    }
    if (aguarde) aguarde(false);
}

void ConfereVersaoBanco(const QString& s) {
    if (const QString recusa = MensagemVersaoBanco(VersaoDoBanco(s)); !recusa.isEmpty())
        throw db::Erro(recusa, QString(), QString());
}

void Conecta(const QStringList& tags, const std::function<void(bool)>& aguarde) {
    if (!strConnCnab.isEmpty()) return;
    const QString s = StringConexao(LeDadosConexao(tags));
    AbreConexao(s, aguarde);
    ConfereVersaoBanco(s);
    strConnCnab = s;
    // The ledger module posts a return's pairs on the program's connection.
    quelvar::strConn = s;
}

}  // namespace quelvar::cnab
