// "Acessórios › CNAB..." starts the bank program built beside Zizuzedav with "/data:" and
// the database, and that program reaches the database through it.
#include "lancador_falso.h"
#include "programa_roteiro.h"
#include "programa_teste.h"

#include <QFile>
#include <QTemporaryDir>

namespace quelvar::teste {
namespace {

class CnabMenuTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        const QString pastaCnab = qEnvironmentVariable("QUELVAR_CNAB_DIR");
        ASSERT_FALSE(pastaCnab.isEmpty());
        // The program looks for the bank program in a cnab folder under its own, the path the
        // first test checks, so the built folder is linked in there.
        ASSERT_TRUE(QFile::link(pastaCnab, pastas_.caminho("programa/cnab")));
        qputenv("QUELVAR_SMOKE_RUN", "1");  // the bank program's scripted run: open, list, end
        // The started program inherits this variable, so its ODBC lookup reads the test's own
        // file. That file is not there until fonteDados writes it, which each test does before
        // running the menu item.
        qputenv("ODBCINI", ini_.filePath("odbc.ini").toLocal8Bit());
        T_database = "ODBCcnab_menu";
    }
    void TearDown() override {
        // Environment variables belong to the process, not to the fixture, so left set they would
        // reach later tests.
        qunsetenv("QUELVAR_SMOKE_RUN");
        qunsetenv("ODBCINI");
        T_database.clear();
        ProgramaTeste::TearDown();
    }
    void fonteDados(const QString& senha) {
        EscreveFonteOdbc(ini_.filePath("odbc.ini"), "cnab_menu", servidor(), nomeBanco(), senha);
    }
    QTemporaryDir ini_;
};

TEST_F(CnabMenuTest, CnabStartsTheBuiltProgramOnThisDatabase) {
    ASSERT_TRUE(ItemHabilitado("mnu_cnab"));
    fonteDados(servidor().senha);
    LancadorRepassa lancador;
    ExecutaItemMenu("mnu_cnab");
    ASSERT_EQ(lancador.pids.size(), 1);
    ASSERT_NE(lancador.pids[0], 0);
    EXPECT_EQ(lancador.programas[0], pastas_.caminho("programa/cnab/cnab"));
    EXPECT_EQ(lancador.argumentosDados[0], QStringList{"/data:ODBCcnab_menu"});
    EXPECT_EQ(lancador.esperar(lancador.pids[0]), 0);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(CnabMenuTest, ABankProgramThatCannotConnectEndsWithAFailure) {
    // Only the ODBC file gets the wrong password. The launch itself still works and gives a pid,
    // so the failure can show only in the exit code.
    fonteDados("senha-errada");
    LancadorRepassa lancador;
    ExecutaItemMenu("mnu_cnab");
    ASSERT_EQ(lancador.pids.size(), 1);
    EXPECT_NE(lancador.esperar(lancador.pids[0]), 0);
}

}  // namespace
}  // namespace quelvar::teste
