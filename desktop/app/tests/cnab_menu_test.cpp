// "Acessórios › CNAB..." starts the bank program built beside Zizuzedav with "/data:" and
// the database, and that program reaches the database through it.
#include "lancador.h"
#include "programa_teste.h"

#include <QFile>
#include <QTemporaryDir>

namespace quelvar::teste {
namespace {

// Starts programs for real and records what it started.
class LancadorRepassa : public Lancador {
public:
    LancadorRepassa() : real_(lancador()) { instalarLancador(this); }
    ~LancadorRepassa() override { instalarLancador(nullptr); }
    qint64 iniciar(const QString& programa, const QStringList& argumentos, EstiloJanela estilo,
                   const QStringList& ambienteExtra = {}) override {
        programas << programa;
        argumentosDados << argumentos;
        const qint64 pid = real_.iniciar(programa, argumentos, estilo, ambienteExtra);
        pids << pid;
        return pid;
    }
    int esperar(qint64 pid) override { return real_.esperar(pid); }

    QStringList programas;
    QList<QStringList> argumentosDados;
    QList<qint64> pids;

private:
    Lancador& real_;
};

class CnabMenuTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        const QString pastaCnab = qEnvironmentVariable("QUELVAR_CNAB_DIR");
        ASSERT_FALSE(pastaCnab.isEmpty());
        ASSERT_TRUE(QFile::link(pastaCnab, pastas_.caminho("programa/cnab")));
        qputenv("QUELVAR_SMOKE_RUN", "1");  // the bank program's scripted run: open, list, end
        qputenv("ODBCINI", ini_.filePath("odbc.ini").toLocal8Bit());
        T_database = "ODBCcnab_menu";
    }
    void TearDown() override {
        qunsetenv("QUELVAR_SMOKE_RUN");
        qunsetenv("ODBCINI");
        T_database.clear();
        ProgramaTeste::TearDown();
    }
    void fonteDados(const QString& senha) {
        QFile f(ini_.filePath("odbc.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const ServidorTeste& s = servidor();
        f.write(QStringLiteral("[cnab_menu]\nDriver=MySQL ODBC 3.51 Driver\nServer=%1\nPort=%2\nDatabase=%3\n"
                               "User=%4\nPassword=%5\n")
                    .arg(s.host, s.porta, nomeBanco(), s.usuario, senha)
                    .toUtf8());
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
    fonteDados("senha-errada");
    LancadorRepassa lancador;
    ExecutaItemMenu("mnu_cnab");
    ASSERT_EQ(lancador.pids.size(), 1);
    EXPECT_NE(lancador.esperar(lancador.pids[0]), 0);
}

}  // namespace
}  // namespace quelvar::teste
