#include "conexao_transfer.h"

#include "banco.h"
#include "inicio.h"

namespace quelvar::transfer {

QString StringConexaoTransfer(const cnab::DadosConexao& d) {
    QString s = cnab::StringConexao(d);
    if (!d.banco.startsWith(QLatin1String("ODBC")) && s.endsWith(QLatin1String("; ")))
        s = s.chopped(2) + QStringLiteral("; OPTION=3;");
    return s;
}

void Conecta(const QStringList& tags, const std::function<void(bool)>& aguarde) {
    if (!strConnTransfer.isEmpty()) return;
    const cnab::DadosConexao d = cnab::LeDadosConexao(tags);
    const QString s = StringConexaoTransfer(d);
    AbreConexaoAguardando(s, aguarde);
    // It writes titles and accounts: never on a database another version of the program laid out.
    cnab::ConfereVersaoBanco(s);
    dadosTransfer = d;
    strConnTransfer = s;
}

}  // namespace quelvar::transfer
