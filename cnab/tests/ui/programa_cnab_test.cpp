// The built program as Zizuzedav starts it: "/data:" and the database, through the
// connection settings; a connection that fails is shown with the driver's words, never
// the password, and ends the program with a failure status.
#include "cnab_teste.h"
#include "pastas_teste.h"
#include "registro.h"

#include <QProcess>
#include <QTemporaryDir>

namespace quelvar::cnab::teste {
namespace {

class ProgramaCnabTest : public CnabBanco {
protected:
    struct Saida {
        int status = -1;
        QString texto;  // stdout and stderr
    };
    // Runs the program in its scripted mode with its own settings and ODBC data sources.
    Saida roda(const QString& linha, const QString& senhaDsn, const QString& senhaRegistro) {
        QFile ini(dir_.filePath("odbc.ini"));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        const quelvar::teste::ServidorTeste& s = servidor();
        ini.write(QStringLiteral("[cnab_teste]\nDriver=MySQL ODBC 3.51 Driver\nServer=%1\nPort=%2\nDatabase=%3\n"
                                 "User=%4\nPassword=%5\n")
                      .arg(s.host, s.porta, nomeBanco(), s.usuario, senhaDsn)
                      .toUtf8());
        ini.close();
        const QString chave = "Software\\Quelvar\\Conexao";
        SaveString(HKEY_CURRENT_USER, chave, "host", "127.0.0.1");
        SaveString(HKEY_CURRENT_USER, chave, "usuario", s.usuario);
        SaveString(HKEY_CURRENT_USER, chave, "pwd", senhaRegistro);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUELVAR_SMOKE_RUN", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ODBCINI", dir_.filePath("odbc.ini"));
        env.insert("XDG_CONFIG_HOME", pastas_.caminho("config"));
        env.insert("XDG_DATA_HOME", pastas_.caminho("data"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qEnvironmentVariable("QUELVAR_CNAB_PROGRAMA"), {linha});
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
    }
    QTemporaryDir dir_;
    quelvar::teste::PastasTeste pastas_;
};

TEST_F(ProgramaCnabTest, OpensTheWizardOnTheDatabaseOfTheCommandLine) {
    ASSERT_FALSE(qEnvironmentVariable("QUELVAR_CNAB_PROGRAMA").isEmpty());
    const Saida s = roda("/data:ODBCcnab_teste", servidor().senha, "x");
    EXPECT_EQ(s.status, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("Bradesco Cobranca Ag: 1234 C/C: 0012345\n")) << s.texto.toStdString();
}

TEST_F(ProgramaCnabTest, AWrongPasswordIsShownWithoutThePasswordAndEndsTheProgram) {
    const QString senha = "senha-errada-123";
    for (const QString& linha : {QString("/data:ODBCcnab_teste"), QString("/data:") + nomeBanco()}) {
        SCOPED_TRACE(linha.toStdString());
        const Saida s = roda(linha, senha, senha);
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains(senha)) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("Bradesco Cobranca"));
    }
    // The driver's own description reaches the user.
    EXPECT_TRUE(roda("/data:ODBCcnab_teste", senha, "x").texto.contains("Access denied"));
}

}  // namespace
}  // namespace quelvar::cnab::teste
