// The built program as the closing starts it: "/data:" and the database, through the
// connection settings; a connection that fails is shown with the driver's words, never
// the password, and ends the program with a failure status.
#include "pastas_teste.h"
#include "registro.h"
#include "transfer_teste.h"

#include <QProcess>
#include <QTemporaryDir>

namespace quelvar::transfer::teste {
namespace {

class ProgramaTransferTest : public TransferBanco {
protected:
    struct SaidaTransfer {
        int status = -1;
        QString texto;  // stdout and stderr
    };
    // Runs the program in its scripted mode with its own settings and ODBC data sources.
    SaidaTransfer roda(const QString& linha, const QString& senha) {
        const quelvar::teste::ServidorTeste& s = servidor();
        QFile ini(dir_.filePath("odbc.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[transfer_teste]\nDriver=MySQL ODBC 3.51 Driver\nServer=%1\nPort=%2\nDatabase=%3\n"
                                 "User=%4\nPassword=%5\n")
                      .arg(s.host, s.porta, nomeBanco(), s.usuario, senha)
                      .toUtf8());
        ini.close();
        const QString chave = "Software\\Quelvar\\Conexao";
        SaveString(HKEY_CURRENT_USER, chave, "host", "127.0.0.1");
        SaveString(HKEY_CURRENT_USER, chave, "usuario", s.usuario);
        SaveString(HKEY_CURRENT_USER, chave, "pwd", senha);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUELVAR_SMOKE_RUN", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ODBCINI", dir_.filePath("odbc.ini"));
        env.insert("XDG_CONFIG_HOME", pastas_.caminho("config"));
        env.insert("XDG_DATA_HOME", pastas_.caminho("data"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qEnvironmentVariable("QUELVAR_TRANSFER_PROGRAMA"), {linha});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }
    QTemporaryDir dir_;
    quelvar::teste::PastasTeste pastas_;
};

TEST_F(ProgramaTransferTest, ShowsTheCompanyOfTheDatabaseOfTheCommandLine) {
    ASSERT_FALSE(qEnvironmentVariable("QUELVAR_TRANSFER_PROGRAMA").isEmpty());
    const SaidaTransfer s = roda("/data:ODBCtransfer_teste", servidor().senha);
    EXPECT_EQ(s.status, 0) << s.texto.toStdString();
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_TRUE(s.texto.contains("FUNDO D'OESTE LTDA\n" + hoje + "\n" + QString("Versão "))) << s.texto.toStdString();
}

TEST_F(ProgramaTransferTest, AWrongPasswordIsShownWithoutThePasswordAndEndsTheProgram) {
    const QString senha = "senha-errada-456";
    for (const QString& linha : {QString("/data:ODBCtransfer_teste"), QString("/data:") + nomeBanco()}) {
        SCOPED_TRACE(linha.toStdString());
        const SaidaTransfer s = roda(linha, senha);
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains(senha)) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("FUNDO D'OESTE"));
    }
    // The driver's own description reaches the user.
    EXPECT_TRUE(roda("/data:ODBCtransfer_teste", senha).texto.contains("Access denied"));
}

}  // namespace
}  // namespace quelvar::transfer::teste
