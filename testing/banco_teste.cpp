/*
 * Gives a test suite a throwaway database by piping SQL text into the mariadb command-line client.
 * Suite setup reads the server's settings into the shared statics, creates the database and only
 * then fills in the connection string. A failure on the way is kept as text in s_erro, which the
 * per-test setup turns into a test failure. Teardown clears the name and the string, so the next
 * suite starts without them.
 */
#include "banco_teste.h"

#include "banco.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <atomic>
#include <stdexcept>

namespace quelvar::teste {

QString BancoTeste::s_strConn;
QString BancoTeste::s_nome;
QString BancoTeste::s_erro;
ServidorTeste BancoTeste::s_servidor;

namespace {

QString raizRepositorio() {
    const QByteArray r = qgetenv("QUELVAR_SOURCE_DIR");
    if (!r.isEmpty()) return QString::fromLocal8Bit(r);
    return QStringLiteral(QUELVAR_SOURCE_DIR);
}

void rodarCliente(const ServidorTeste& s, const QStringList& args, const QByteArray& entrada) {
    QProcess p;
    // The client accepts this option only as its first argument, so the caller's arguments go
    // after it.
    QStringList a{QStringLiteral("--defaults-extra-file=") + s.clientCnf};
    a += args;
    p.start(QStringLiteral("mariadb"), a);
    if (!p.waitForStarted(10000)) throw std::runtime_error("mariadb client did not start");
    p.write(entrada);
    // End of input is what makes the client finish; without it the client would wait for more SQL.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(("mariadb client failed: " + p.readAllStandardError()).toStdString());
}

}  // namespace

bool ServidorTeste::ler(ServidorTeste* s, QString* motivo) {
    auto env = [](const char* n) { return QString::fromLocal8Bit(qgetenv(n)); };
    s->host = env("QUELVAR_DB_HOST");
    s->porta = env("QUELVAR_DB_PORT");
    s->socket = env("QUELVAR_DB_SOCKET");
    s->usuario = env("QUELVAR_DB_USER");
    s->clientCnf = env("QUELVAR_DB_CLIENT_CNF");
    s->raiz = raizRepositorio();
    const QString arqSenha = env("QUELVAR_DB_PASSWORD_FILE");
    // The socket is not checked here, so it may stay empty.
    if (s->host.isEmpty() || s->porta.isEmpty() || s->usuario.isEmpty() || arqSenha.isEmpty() ||
        s->clientCnf.isEmpty()) {
        *motivo = QStringLiteral(
            "no test database server: run the tests through scripts/test (it exports QUELVAR_DB_*)");
        return false;
    }
    QFile f(arqSenha);
    if (!f.open(QIODevice::ReadOnly)) {
        *motivo = QStringLiteral("cannot read ") + arqSenha;
        return false;
    }
    // Trimming drops the line break that usually ends a password file.
    s->senha = QString::fromUtf8(f.readAll()).trimmed();
    return true;
}

QString ServidorTeste::stringConexao(const QString& banco) const {
    // One arg call with all five values substitutes in a single pass, so a "%1" inside the
    // password stays as it is.
    return QStringLiteral("DRIVER={MySQL ODBC 3.51 Driver};Server=%1;port=%2;UID=%3;PWD=%4;database=%5;OPTION=3;")
        .arg(host, porta, usuario, senha, banco);
}

void criarBanco(const ServidorTeste& s, const QString& nome, const QStringList& arquivos) {
    // Dropping first lets the same name be built again, which recriarCom relies on.
    QByteArray sql = "DROP DATABASE IF EXISTS `" + nome.toUtf8() + "`; CREATE DATABASE `" + nome.toUtf8() +
                     "` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci; USE `" + nome.toUtf8() + "`;\n";
    for (const QString& a : arquivos) {
        QFile f(QDir(s.raiz).filePath(a));
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(("cannot read " + a).toStdString());
        sql += f.readAll();
        // Keeps a file whose last line is an unterminated comment from swallowing the next file's
        // first statement.
        sql += "\n";
    }
    rodarCliente(s, {}, sql);
}

void apagarBanco(const ServidorTeste& s, const QString& nome) {
    rodarCliente(s, {}, "DROP DATABASE IF EXISTS `" + nome.toUtf8() + "`;");
}

void BancoTeste::SetUpTestSuite() {
    s_erro.clear();
    if (!ServidorTeste::ler(&s_servidor, &s_erro)) return;
    static std::atomic<int> contador{0};
    // Process id plus counter, such as t4120_1 then t4120_2, keeps suites and parallel test
    // processes apart.
    s_nome = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++contador);
    try {
        criarBanco(s_servidor, s_nome, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
    } catch (const std::exception& e) {
        s_erro = QString::fromUtf8(e.what());
        return;
    }
    s_strConn = s_servidor.stringConexao(s_nome);
}

void BancoTeste::TearDownTestSuite() {
    db::fecharConexoes();
    if (!s_nome.isEmpty() && s_erro.isEmpty()) {
        try {
            apagarBanco(s_servidor, s_nome);
        } catch (...) {
        }
    }
    s_nome.clear();
    s_strConn.clear();
}

void BancoTeste::SetUp() {
    // A missing server is a failure, never a silent skip.
    ASSERT_TRUE(s_erro.isEmpty()) << s_erro.toStdString();
}

void BancoTeste::recriarCom(const QStringList& arquivos) {
    // The name does not change, so the string from strConn() still fits the rebuilt database.
    db::fecharConexoes();
    criarBanco(s_servidor, s_nome, arquivos);
}

QString PastaModelos() { return raizRepositorio() + QStringLiteral("/desktop/reports/templates"); }

}  // namespace quelvar::teste
