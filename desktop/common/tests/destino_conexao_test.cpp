// The exit backup reaches the server the program is connected to, and the connection
// strings and data sources it reads that from.
#include "banco.h"
#include "banco_teste.h"
#include "cabecalho.h"
#include "destino_conexao.h"
#include "estado.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "pastas_teste.h"

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

TEST(DestinoConexao, ReadsTheConnectionStringAndTheDataSource) {
    const struct {
        const char* conexao;
        DestinoConexao esperado;
    } casos[] = {
        {"DRIVER={MySQL ODBC 3.51 Driver};Server=db1;port=3307;UID=ana;PWD=s3;database=zz;OPTION=3;",
         {"db1", "3307", "", "ana", "s3", "zz"}},
        {"DRIVER={MySQL};SERVER=localhost;SOCKET=/run/m.sock;UID={jo;se};PWD={a}}b};DB=x",
         {"localhost", "", "/run/m.sock", "jo;se", "a}b", "x"}},
        {"DSN=fonte_teste", {"10.0.0.9", "3399", "", "dsuser", "dspw", "dsbase"}},
        {"fonte_teste", {"10.0.0.9", "3399", "", "dsuser", "dspw", "dsbase"}},
        // The string's own values come before the data source's.
        {"DSN=fonte_teste;UID=outro;DATABASE=b2", {"10.0.0.9", "3399", "", "outro", "dspw", "b2"}},
        {"DSN=fonte_inexistente", {}},
    };
    quelvar::teste::PastasTeste dir;
    const QString ini = dir.caminho("odbc.ini");
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[fonte_teste]\nDriver=MySQL\nSERVER=10.0.0.9\nPORT=3399\nUSER=dsuser\nPASSWORD=dspw\n"
                "DATABASE=dsbase\n");
    }
    const QByteArray antigo = qgetenv("ODBCINI");
    qputenv("ODBCINI", ini.toLocal8Bit());
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conexao);
        const DestinoConexao d = LeDestinoConexao(QString::fromUtf8(c.conexao));
        EXPECT_EQ(d.host, c.esperado.host);
        EXPECT_EQ(d.porta, c.esperado.porta);
        EXPECT_EQ(d.socket, c.esperado.socket);
        EXPECT_EQ(d.usuario, c.esperado.usuario);
        EXPECT_EQ(d.senha, c.esperado.senha);
        EXPECT_EQ(d.banco, c.esperado.banco);
    }
    if (antigo.isEmpty()) qunsetenv("ODBCINI");
    else qputenv("ODBCINI", antigo);
}

// The test server listens on a port of its own, never 3306: a dump of anything else fails
// or holds another database.
class BackupServidor : public BancoTeste {};

TEST_F(BackupServidor, TheExitBackupDumpsTheServerInUse) {
    ASSERT_FALSE(QStandardPaths::findExecutable("mysqldump").isEmpty() &&
                 QStandardPaths::findExecutable("mariadb-dump").isEmpty());
    quelvar::teste::PastasTeste dir;
    db::executar(strConn(), "CREATE TABLE IF NOT EXISTS marca_do_backup (id INT)");
    const QString antes = quelvar::strConn;
    quelvar::strConn = strConn();
    // What the start-up would hold for this connection; the port is only in the string.
    T_host = servidor().host;
    T_user = servidor().usuario;
    T_senha = servidor().senha;
    T_database = nomeBanco();
    QString motivo;
    const bool feito = FazBackup(&motivo);
    quelvar::strConn = antes;
    ASSERT_TRUE(feito) << motivo.toStdString();
    QFile f(dir.caminho("data/Quelvar/autobackup" + nomeBanco() + ".bkp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray dump = f.readAll();
    EXPECT_TRUE(dump.contains("CREATE TABLE `marca_do_backup`"));
    EXPECT_TRUE(dump.contains("CREATE TABLE `operacao`"));
}

}  // namespace
