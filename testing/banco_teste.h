#pragma once
// A fresh company database for a test suite, on the private server that scripts/test
// started (its connection comes from the QUELVAR_DB_* environment).
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace quelvar::teste {

struct ServidorTeste {
    QString host, porta, socket, usuario, senha, clientCnf, raiz;
    // Reads the environment; false with a reason when the server is not configured.
    static bool ler(ServidorTeste* s, QString* motivo);
    // ODBC connection string for a database on this server, in the system's form.
    QString stringConexao(const QString& banco) const;
};

// Creates database `nome` and loads the given SQL files (paths relative to the
// repository root) through the mariadb client. Throws std::runtime_error.
void criarBanco(const ServidorTeste& s, const QString& nome, const QStringList& arquivos);
void apagarBanco(const ServidorTeste& s, const QString& nome);

// gtest fixture: each test suite gets its own database from schema + seed (plus the
// files named by arquivosExtras()), dropped at the end of the suite.
class BancoTeste : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

protected:
    void SetUp() override;
    static const QString& strConn() { return s_strConn; }
    static const QString& nomeBanco() { return s_nome; }
    static const ServidorTeste& servidor() { return s_servidor; }

    // Replaces the whole database with one made from these files.
    static void recriarCom(const QStringList& arquivos);

private:
    static QString s_strConn;
    static QString s_nome;
    static QString s_erro;
    static ServidorTeste s_servidor;
};

// The report templates of the source tree, found at run time: a folder compiled into the
// tests would differ between clones and keep them out of the compiler cache.
QString PastaModelos();

}  // namespace quelvar::teste
