// The receivables still to come by due date, against the test database.
#include "fluxo_recebiveis.h"
#include "risco_teste.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FluxoRecebiveisTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        if (HasFatalFailure()) return;
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_);
    }
    QList<DiaFluxoRecebiveis> fluxo() { return CarregaFluxoRecebiveis(strConn(), hoje_); }
    QString dia(int n) const { return hoje_.addDays(n).toString("dd/MM/yyyy"); }
};

TEST_F(FluxoRecebiveisTest, NothingToComeGivesNoRow) {
    titulos({{.esp = 2, .valor = 100, .venceEm = -1}, {.esp = 1, .valor = 50, .venceEm = 3, .baixado = 1}});
    EXPECT_TRUE(fluxo().isEmpty());
}

TEST_F(FluxoRecebiveisTest, EachDayShowsItsBillsChequesAndTotal) {
    titulos({{.esp = 2, .valor = 100, .venceEm = 0},  // due today: counts
             {.esp = 1, .valor = 50, .venceEm = 0},
             {.esp = 1, .valor = 50, .venceEm = 0},
             {.esp = 1, .valor = 75.5, .venceEm = 2},  // cheques alone
             {.esp = 3, .valor = 900, .venceEm = 5},   // an invoice alone: the date only
             {.esp = 4, .valor = 10, .venceEm = 2},    // other kinds are in no cell
             {.esp = 2, .valor = 1234.5, .venceEm = 9, .baixado = 1},
             {.esp = 2, .valor = 300, .venceEm = -2},    // overdue: not listed
             {.esp = 1, .valor = 800, .venceEm = 2, .excluido = 1},
             {.esp = 2, .valor = 800, .venceEm = 7, .excluido = 1}});  // deleted: not listed
    const QList<DiaFluxoRecebiveis> esperados = {
        {dia(0), "1 Títulos - R$ 100,00", "2 Títulos - R$ 100,00", "R$ 200,00"},
        {dia(2), "", "1 Títulos - R$ 75,50", "R$ 75,50"},
        {dia(5), "", "", ""},
    };
    EXPECT_EQ(fluxo(), esperados);
}

}  // namespace
