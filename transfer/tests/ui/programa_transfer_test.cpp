// The built program as the closing starts it: "/data:" and the database, through the
// connection settings; a connection that fails is shown with the driver's words, never
// the password, and ends the program with a failure status.
#include "atualizacoes.h"
#include "programa_roteiro.h"
#include "transfer_teste.h"

#include <QTemporaryDir>

namespace quelvar::transfer::teste {
namespace {

class ProgramaTransferTest : public TransferBanco {
protected:
    // Runs the program in its scripted mode with its own settings and ODBC data sources.
    quelvar::teste::SaidaPrograma roda(const QString& linha, const QString& senha) {
        quelvar::teste::EscreveFonteOdbc(dir_.filePath("odbc.ini"), "transfer_teste", servidor(), nomeBanco(), senha);
        return quelvar::teste::RodaProgramaRoteiro(qEnvironmentVariable("QUELVAR_TRANSFER_PROGRAMA"), linha,
                                                   dir_.filePath("odbc.ini"), servidor(), senha, pastas_);
    }
    QTemporaryDir dir_;
    quelvar::teste::PastasTeste pastas_;
};

TEST_F(ProgramaTransferTest, ShowsTheCompanyOfTheDatabaseOfTheCommandLine) {
    ASSERT_FALSE(qEnvironmentVariable("QUELVAR_TRANSFER_PROGRAMA").isEmpty());
    const quelvar::teste::SaidaPrograma s = roda("/data:ODBCtransfer_teste", servidor().senha);
    EXPECT_EQ(s.status, 0) << s.texto.toStdString();
    const QString hoje = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_TRUE(s.texto.contains("FUNDO D'OESTE LTDA\n" + hoje + "\n" + QString("Versão "))) << s.texto.toStdString();
}

TEST_F(ProgramaTransferTest, AWrongPasswordIsShownWithoutThePasswordAndEndsTheProgram) {
    const QString senha = "senha-errada-456";
    for (const QString& linha : {QString("/data:ODBCtransfer_teste"), QString("/data:") + nomeBanco()}) {
        SCOPED_TRACE(linha.toStdString());
        const quelvar::teste::SaidaPrograma s = roda(linha, senha);
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains(senha)) << s.texto.toStdString();
        // Both forms reach the test server, so both are refused for the password.
        EXPECT_TRUE(s.texto.contains("Access denied")) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("FUNDO D'OESTE"));
    }
}

// A port that takes the connection and never answers (after the configured wait), and a
// port where nothing listens: the box begins with the sentence that names the server and
// its port (no error number before it), the driver's words after it, and the program ends
// with a failure status.
TEST_F(ProgramaTransferTest, AServerThatNeverAnswersOrAPortWhereNoneListensIsNamedAndEndsTheProgram) {
    using Roda = quelvar::teste::SaidaPrograma (*)(const QString&, const QString&, const quelvar::teste::ServidorTeste&,
                                                   const quelvar::teste::PastasTeste&, QString*);
    for (const Roda roda : {Roda(quelvar::teste::RodaContraServidorMudo), Roda(quelvar::teste::RodaContraPortaFechada)}) {
        QString sentenca;
        const quelvar::teste::SaidaPrograma s =
            roda(qEnvironmentVariable("QUELVAR_TRANSFER_PROGRAMA"), nomeBanco(), servidor(), pastas_, &sentenca);
        SCOPED_TRACE(sentenca.toStdString());
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains("[Transfer] " + sentenca + "\n")) << s.texto.toStdString();
        EXPECT_FALSE(s.texto.contains("FUNDO D'OESTE"));
    }
}

// It writes titles and accounts, and runs no upgrade step: an older database is left for
// the new Zizuzedav to upgrade, a newer one asks for this station's update; the text alone,
// no error number before it.
TEST_F(ProgramaTransferTest, ADatabaseOfAnotherVersionSaysWhatToDoAndEndsTheProgram) {
    for (const qint64 versao : {qint64(kVersaoBanco - 1), qint64(kVersaoBanco + 1)}) {
        SCOPED_TRACE(versao);
        db::executar(strConn(), "UPDATE configs_empresa SET bd_versao = ?", {versao});
        const quelvar::teste::SaidaPrograma s = roda("/data:ODBCtransfer_teste", servidor().senha);
        EXPECT_NE(s.status, 0) << s.texto.toStdString();
        EXPECT_TRUE(s.texto.contains("[Transfer] " + MensagemVersaoBanco(versao) + "\n")) << s.texto.toStdString();
        EXPECT_EQ(s.texto.contains(QStringLiteral("Inicie uma vez o novo Zizuzedav (versão %1)").arg(kVersaoBanco)), versao < kVersaoBanco);
        EXPECT_FALSE(s.texto.contains("FUNDO D'OESTE"));
    }
    db::executar(strConn(), "UPDATE configs_empresa SET bd_versao = ?", {kVersaoBanco});
}

}  // namespace
}  // namespace quelvar::transfer::teste
