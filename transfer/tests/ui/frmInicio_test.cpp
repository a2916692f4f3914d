// The window as loaded: the company, today's date, the version; the connection string.
#include "frmInicio.h"
#include "inicio.h"
#include "transfer_teste.h"

namespace quelvar::transfer::teste {
namespace {

// Adds nothing to TransferBanco, whose SetUp reloads the database for each test and whose fixed
// clock gives the 10/03/2026 that the tests below expect in txData.
class FrmInicioTest : public TransferBanco {};

TEST_F(FrmInicioTest, LoadShowsTheCompanyTodayAndTheVersion) {
    frmInicio f;
    f.Form_Load({});
    EXPECT_EQ(f.txEmpresa->text(), "FUNDO D'OESTE LTDA");
    EXPECT_EQ(f.txData->text(), "10/03/2026");
    EXPECT_EQ(f.lbver->text(), QString("Versão ") + QString::number(kVersaoMaior) + "." + QString::number(kVersaoMenor) +
                                   "." + QString::number(kVersaoRevisao));
    EXPECT_EQ(f.windowTitle(), QString("Assistente de envio de arquivos de Recebíveis"));
    EXPECT_TRUE(f.lbstatus->text().isEmpty());
    EXPECT_TRUE(f.cmdOK->isEnabled());
}

TEST_F(FrmInicioTest, WithoutACompanyRowTheNameStaysEmpty) {
    // With no row the query's next() is false, so Form_Load skips setText and the box stays as the
    // constructor left it, while the date and version are still filled.
    db::executarComando(strConn(), "DELETE FROM configs_empresa");
    frmInicio f;
    f.Form_Load({});
    EXPECT_TRUE(f.txEmpresa->text().isEmpty());
    EXPECT_EQ(f.txData->text(), "10/03/2026");
}

TEST(TransferVersao, WholeNumbersWithoutLeadingZeros) {
    EXPECT_EQ(TextoVersao(1, 0, 39), QString("Versão 1.0.39"));
    EXPECT_EQ(TextoVersao(2, 10, 0), QString("Versão 2.10.0"));
}

TEST(TransferConexao, TheDriverOptionEndsEveryStringButADataSource) {
    // The second name is expected to reach the driver without its first four characters and its
    // last one, the third as a bare DSN.
    struct Caso {
        QString banco, fim;
    } casos[] = {
        {"empresa", "; database=empresa; CONN_TIMEOUT=15; OPTION=3;"},
        {"DV25empresax", "; database=empresa; CONN_TIMEOUT=15; OPTION=3;"},
        {"ODBCfundo", "DSN=fundo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.banco.toStdString());
        // The password holds a semicolon, the separator of the string itself, and the ending must
        // come out the same.
        const QString s = StringConexaoTransfer({"127.0.0.1", "u", "p;w", c.banco});
        EXPECT_TRUE(s.endsWith(c.fim)) << s.toStdString();
        EXPECT_EQ(s.count("OPTION"), c.banco.startsWith("ODBC") ? 0 : 1);
    }
}

}  // namespace
}  // namespace quelvar::transfer::teste
