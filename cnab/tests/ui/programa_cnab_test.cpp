// The built program as Zizuzedav starts it: "/data:" and the database, through the
// connection settings; a connection that fails is shown with the driver's words, never
// the password, and ends the program with a failure status.
#include "atualizacoes.h"
#include "banco.h"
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

// A port that takes the connection and never answers (after the configured wait), and a
// port where nothing listens: the box begins with the sentence that names the server and
// its port, the driver's words after it, and the program ends with a failure status.
TEST_F(ProgramaCnabTest, AServerThatNeverAnswersOrAPortWhereNoneListensIsNamedAndEndsTheProgram) {
    using Roda = quelvar::teste::SaidaPrograma (*)(const QString&, const QString&, const quelvar::teste::ServidorTeste&,
                                                   const quelvar::teste::PastasTeste&, QString*);
    for (const Roda roda : {Roda(quelvar::teste::RodaContraServidorMudo), Roda(quelvar::teste::RodaContraPortaFechada)}) {
        QString sentenca;
        const quelvar::teste::SaidaPrograma s =
            roda(qEnvironmentVariable("QUELVAR_CNAB_PROGRAMA"), nomeBanco(), servidor(), pastas_, &sentenca);
        SCOPED_TRACE(sentenca.toStdString());
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains("[Erro ao conectar] " + sentenca + "\n")) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("Bradesco Cobranca"));
    }
}

// It runs no upgrade step: an older database is left for the new Zizuzedav to upgrade, a
// newer one asks for this station's update; either way nothing is opened, and the box
// says it is the database's version, not the connection.
TEST_F(ProgramaCnabTest, ADatabaseOfAnotherVersionSaysWhatToDoAndEndsTheProgram) {
    for (const qint64 versao : {qint64(kVersaoBanco - 1), qint64(kVersaoBanco + 1)}) {
        SCOPED_TRACE(versao);
        db::executar(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (1, ?) ON DUPLICATE "
                                "KEY UPDATE bd_versao = VALUES(bd_versao)",
                     {versao});
        const quelvar::teste::SaidaPrograma s = roda("/data:ODBCcnab_teste", servidor().senha, "x");
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        // The connection worked: the box is titled for what refused the database.
        EXPECT_TRUE(s.texto.contains("[Versão do Banco de Dados] " + MensagemVersaoBanco(versao) + "\n")) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("[Erro ao conectar]")) << s.texto.toStdString();
        EXPECT_EQ(s.texto.contains(QStringLiteral("Inicie uma vez o novo Zizuzedav (versão %1)").arg(kVersaoBanco)), versao < kVersaoBanco);
        EXPECT_FALSE(s.texto.contains("Bradesco Cobranca"));
    }
    db::executar(strConn(), "UPDATE configs_empresa SET bd_versao = ?", {kVersaoBanco});
}

}  // namespace
}  // namespace quelvar::cnab::teste
