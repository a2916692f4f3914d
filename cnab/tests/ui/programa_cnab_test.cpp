// The built program as Zizuzedav starts it: "/data:" and the database, through the
// connection settings; a connection that fails is shown with the driver's words, never
// the password, and ends the program with a failure status.
#include "cnab_teste.h"
#include "programa_roteiro.h"

#include <QTemporaryDir>

namespace quelvar::cnab::teste {
namespace {

class ProgramaCnabTest : public CnabBanco {
protected:
    // Runs the program in its scripted mode with its own settings and ODBC data sources.
    quelvar::teste::SaidaPrograma roda(const QString& linha, const QString& senhaDsn, const QString& senhaRegistro) {
        quelvar::teste::EscreveFonteOdbc(dir_.filePath("odbc.ini"), "cnab_teste", servidor(), nomeBanco(), senhaDsn);
        return quelvar::teste::RodaProgramaRoteiro(qEnvironmentVariable("QUELVAR_CNAB_PROGRAMA"), linha,
                                                   dir_.filePath("odbc.ini"), servidor(), senhaRegistro, pastas_);
    }
    QTemporaryDir dir_;
    quelvar::teste::PastasTeste pastas_;
};

TEST_F(ProgramaCnabTest, OpensTheWizardOnTheDatabaseOfTheCommandLine) {
    ASSERT_FALSE(qEnvironmentVariable("QUELVAR_CNAB_PROGRAMA").isEmpty());
    const quelvar::teste::SaidaPrograma s = roda("/data:ODBCcnab_teste", servidor().senha, "x");
    EXPECT_EQ(s.status, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains("Bradesco Cobranca Ag: 1234 C/C: 0012345\n")) << s.texto.toStdString();
}

TEST_F(ProgramaCnabTest, AWrongPasswordIsShownWithoutThePasswordAndEndsTheProgram) {
    const QString senha = "senha-errada-123";
    for (const QString& linha : {QString("/data:ODBCcnab_teste"), QString("/data:") + nomeBanco()}) {
        SCOPED_TRACE(linha.toStdString());
        const quelvar::teste::SaidaPrograma s = roda(linha, senha, senha);
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains(senha)) << s.texto.toStdString();
        // Both forms reach the test server, so both are refused for the password.
        EXPECT_TRUE(s.texto.contains("Access denied")) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("Bradesco Cobranca"));
    }
}

// A port that takes the connection and never answers: after the configured wait the
// program names the server and its port and ends with a failure status.
TEST_F(ProgramaCnabTest, AServerThatNeverAnswersIsNamedAndEndsTheProgram) {
    QString sentenca;
    const quelvar::teste::SaidaPrograma s = quelvar::teste::RodaContraServidorMudo(
        qEnvironmentVariable("QUELVAR_CNAB_PROGRAMA"), nomeBanco(), servidor(), pastas_, &sentenca);
    EXPECT_NE(s.status, 0) << s.texto.toStdString();
    EXPECT_TRUE(s.texto.contains(sentenca)) << s.texto.toStdString();
    EXPECT_FALSE(s.texto.contains("Bradesco Cobranca"));
}

}  // namespace
}  // namespace quelvar::cnab::teste
