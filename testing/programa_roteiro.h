#pragma once
// The companion programs (cnab, Transfer) run in their scripted mode against the test
// server: an ODBC data source in an odbc.ini of the test's own, the connection settings
// Zizuzedav stores, and the program's merged output and exit status.
#include "banco_teste.h"
#include "pastas_teste.h"
#include "registro.h"
#include "servidor_mudo.h"

#include <QFile>
#include <QProcess>

namespace quelvar::teste {

// Writes data source `nome` of database `banco` on the test server into `arquivo`.
inline void EscreveFonteOdbc(const QString& arquivo, const QString& nome, const ServidorTeste& s,
                             const QString& banco, const QString& senha) {
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[%1]\nDriver=MySQL ODBC 3.51 Driver\nServer=%2\nPort=%3\nDatabase=%4\nUser=%5\n"
                           "Password=%6\n")
                .arg(nome, s.host, s.porta, banco, s.usuario, senha)
                .toUtf8());
}

struct SaidaPrograma {
    int status = -1;
    QString texto;  // stdout and stderr
};

// Runs `programa` with the command line `linha`, the data sources of `odbcIni` and the
// stored connection settings (user and port of the server, password `senhaRegistro`;
// `porta` and a wait of `tempoConexao` seconds when given).
inline SaidaPrograma RodaProgramaRoteiro(const QString& programa, const QString& linha, const QString& odbcIni,
                                         const ServidorTeste& s, const QString& senhaRegistro,
                                         const PastasTeste& pastas, const QString& porta = {},
                                         const QString& tempoConexao = {}) {
    const QString chave = QStringLiteral("Software\\Quelvar\\Conexao");
    SaveString(HKEY_CURRENT_USER, chave, QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    SaveString(HKEY_CURRENT_USER, chave, QStringLiteral("usuario"), s.usuario);
    SaveString(HKEY_CURRENT_USER, chave, QStringLiteral("pwd"), senhaRegistro);
    SaveString(HKEY_CURRENT_USER, chave, QStringLiteral("porta"), porta.isEmpty() ? s.porta : porta);
    SaveString(HKEY_CURRENT_USER, chave, QStringLiteral("tempo_conexao"), tempoConexao);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVAR_SMOKE_RUN"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ODBCINI"), odbcIni);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), pastas.caminho(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), pastas.caminho(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, {linha});
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

// Runs `programa` on database `banco` with the stored settings pointing at a port that
// takes the connection and never answers, and a wait of 1 second. `sentenca` gets the
// sentence that must name that server and port.
inline SaidaPrograma RodaContraServidorMudo(const QString& programa, const QString& banco, const ServidorTeste& s,
                                            const PastasTeste& pastas, QString* sentenca) {
    ServidorMudo mudo;
    EXPECT_TRUE(mudo.valido());
    *sentenca = QStringLiteral("O servidor de banco de dados em 127.0.0.1, porta ") + mudo.porta() +
                QStringLiteral(", não respondeu em 1 segundo.");
    return RodaProgramaRoteiro(programa, QStringLiteral("/data:") + banco, QString(), s, s.senha, pastas,
                               mudo.porta(), QStringLiteral("1"));
}

// As RodaContraServidorMudo, with a port where nothing listens: `sentenca` gets the
// sentence that must name that port and say the connection was refused.
inline SaidaPrograma RodaContraPortaFechada(const QString& programa, const QString& banco, const ServidorTeste& s,
                                            const PastasTeste& pastas, QString* sentenca) {
    const QString porta = PortaLivre();
    EXPECT_FALSE(porta.isEmpty());
    *sentenca = QStringLiteral("Nenhum servidor de banco de dados atende em 127.0.0.1, porta ") + porta +
                QStringLiteral(": a conexão foi recusada. Verifique se o servidor está em execução e se o endereço e "
                               "a porta estão certos nas configurações da conexão.");
    return RodaProgramaRoteiro(programa, QStringLiteral("/data:") + banco, QString(), s, s.senha, pastas, porta,
                               QStringLiteral("1"));
}

}  // namespace quelvar::teste
