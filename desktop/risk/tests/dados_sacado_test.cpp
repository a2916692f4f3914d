// The drawee statistics against the test database: which titles each figure takes, the
// clearing window by weekday, and the open total kind by kind.
#include "dados_sacado.h"

#include "risco_teste.h"

#include <cmath>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

qint64 dm(double reais) { return std::llround(reais * 10000); }
FiguraDadosSacado fig(double reais, qint64 qtd) { return {dm(reais), qtd}; }

class DadosSacadoTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        if (HasFatalFailure()) return;
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_);
        sacado(kCpfSacado, "MARIA");
    }
    DadosSacado le(qint64 doc = kCpfSacado) {
        DadosSacado d;
        int eventos = 0;
        LeDadosSacado(strConn(), doc, hoje_, [&eventos] { ++eventos; }, d);
        EXPECT_EQ(eventos, d.encontrado ? 1 : 0);
        return d;
    }
};

}  // namespace

TEST_F(DadosSacadoTest, DraweeWithoutTitlesShowsItsNameDocumentAndDates) {
    const DadosSacado d = le();
    ASSERT_TRUE(d.encontrado);
    EXPECT_EQ(d.sacado, "MARIA");
    EXPECT_EQ(d.cnpj_cpf, "01234567890");
    for (const BlocoDadosSacado* b : {&d.liquidados, &d.aVencer, &d.vencidos, &d.risco})
        EXPECT_EQ(*b, BlocoDadosSacado{});
    for (const FiguraDadosSacado* f : {&d.compensacao, &d.protesto, &d.recompra, &d.prorrogado, &d.atraso})
        EXPECT_EQ(*f, FiguraDadosSacado{});
    EXPECT_EQ(d.multasDezmilesimos, 0);
    EXPECT_EQ(d.primeiraOp, QDate(2020, 1, 15));
    EXPECT_FALSE(d.ultimaOp.isValid());  // NULL in the drawee's row
}

TEST_F(DadosSacadoTest, ADocumentWithoutDraweeReadsNothingElse) {
    titulos({{.esp = 2, .valor = 500, .doc = kCpfSacado + 1}});
    const DadosSacado d = le(kCpfSacado + 1);
    EXPECT_FALSE(d.encontrado);
    EXPECT_EQ(d.liquidados, BlocoDadosSacado{});
    EXPECT_EQ(d.aVencer, BlocoDadosSacado{});
}

TEST_F(DadosSacadoTest, BlocksSplitByKindAndTheOpenTotalAddsToFallDueAndOverdue) {
    titulos({
        // Settled: from the desk and from a bank return file alike.
        {.esp = 1, .valor = 100, .venceEm = -10, .baixado = 1, .baixaEm = -10},
        {.esp = 2, .valor = 200, .venceEm = -20, .baixado = 5, .baixaEm = -20},
        {.esp = 3, .valor = 40, .venceEm = -20, .baixado = 1, .baixaEm = -20},
        // To fall due: a title due today among them; kinds 3 and 4 add up in "Outros".
        {.esp = 1, .valor = 10.25, .venceEm = 0},
        {.esp = 2, .valor = 1000, .venceEm = 30},
        {.esp = 2, .valor = 500.5, .venceEm = 60},
        {.esp = 3, .valor = 70, .venceEm = 5},
        {.esp = 4, .valor = 30, .venceEm = 5},
        // Overdue.
        {.esp = 1, .valor = 55, .venceEm = -1},
        {.esp = 4, .valor = 5, .venceEm = -3},
        // Titles of an operation not closed count nowhere, whatever their state.
        {.esp = 1, .valor = 9000, .venceEm = 3, .fechado = 0},
        {.esp = 2, .valor = 9000, .venceEm = -3, .fechado = 0},
        {.esp = 2, .valor = 9000, .venceEm = -3, .baixado = 1, .baixaEm = -1, .fechado = 0, .protesto = 1},
        // Deleted titles count nowhere either.
        {.esp = 1, .valor = 8000, .venceEm = -10, .baixado = 1, .baixaEm = -10, .excluido = 1},
        {.esp = 2, .valor = 8000, .venceEm = 30, .excluido = 1},
        {.esp = 4, .valor = 8000, .venceEm = -3, .excluido = 1},
    });
    const DadosSacado d = le();
    EXPECT_EQ(d.liquidados, (BlocoDadosSacado{fig(340, 3), fig(100, 1), fig(200, 1), fig(40, 1)}));
    EXPECT_EQ(d.aVencer, (BlocoDadosSacado{fig(1610.75, 5), fig(10.25, 1), fig(1500.5, 2), fig(100, 2)}));
    EXPECT_EQ(d.vencidos, (BlocoDadosSacado{fig(60, 2), fig(55, 1), fig(0, 0), fig(5, 1)}));
    EXPECT_EQ(d.risco, (BlocoDadosSacado{fig(1670.75, 7), fig(65.25, 2), fig(1500.5, 2), fig(105, 3)}));
    EXPECT_EQ(d.protesto, FiguraDadosSacado{});
}

TEST_F(DadosSacadoTest, ClearingTakesSmallSettledChequesOfTheWindowThatTheWeekdayGives) {
    // Each case: today, and which of the titles settled `dias` days before it count.
    const struct {
        QDate hoje;
        const char* dia;
        double valor;
        qint64 qtd;
    } casos[] = {
        {QDate(2026, 3, 2), "Monday: from the Thursday before", 10 + 20 + 40 + 80 + 160, 5},
        {QDate(2026, 3, 3), "Tuesday: from the Friday before", 10 + 20 + 40 + 80 + 160, 5},
        {QDate(2026, 3, 4), "Wednesday: from Monday", 10 + 20 + 40, 3},
        {QDate(2026, 3, 7), "Saturday: none", 0, 0},
        {QDate(2026, 3, 8), "Sunday: none", 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dia);
        hoje(c.hoje);
        limpaTitulos();
        // Cheques settled 0 to 5 days before today: 10, 20, 40, 80, 160, 320.
        double valor = 10;
        for (int dias = 0; dias <= 5; ++dias, valor *= 2)
            titulos({{.esp = 1, .valor = valor, .venceEm = -dias, .baixado = 1, .baixaEm = -dias}});
        // Never in clearing: a bank return file's, a trade bill, one settled tomorrow, a deleted one.
        titulos({{.esp = 1, .valor = 7, .venceEm = -1, .baixado = 5, .baixaEm = -1},
                 {.esp = 1, .valor = 7, .venceEm = 0, .baixado = 1, .baixaEm = 0, .excluido = 1},
                 {.esp = 2, .valor = 7, .venceEm = -1, .baixado = 1, .baixaEm = -1},
                 {.esp = 1, .valor = 7, .venceEm = 1, .baixado = 1, .baixaEm = 1}});
        EXPECT_EQ(le().compensacao, fig(c.valor, c.qtd));
    }
}

TEST_F(DadosSacadoTest, ClearingTakesChequesUpToThreeHundred) {
    const struct {
        double valor;
        bool conta;
    } casos[] = {{300.00, true}, {300.01, false}, {299.99, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        limpaTitulos();
        titulos({{.esp = 1, .valor = c.valor, .venceEm = -1, .baixado = 1, .baixaEm = -1}});
        EXPECT_EQ(le().compensacao, c.conta ? fig(c.valor, 1) : FiguraDadosSacado{});
    }
}

TEST_F(DadosSacadoTest, FlaggedTitlesCountUnderEveryFlagTheyCarry) {
    titulos({
        {.esp = 2, .valor = 100, .venceEm = -30, .protesto = 1, .prorrogado = 1},
        {.esp = 2, .valor = 50, .venceEm = -30, .baixado = 1, .baixaEm = -5, .recompra = 1},
        {.esp = 1, .valor = 30, .venceEm = -30, .protesto = 1},
        {.esp = 2, .valor = 400, .venceEm = -40, .baixado = 1, .baixaEm = -20, .baixa_vencido = 1, .mora = 12.5},
        {.esp = 2, .valor = 200, .venceEm = -40, .baixado = 1, .baixaEm = -30, .baixa_vencido = 1, .mora = 2.25},
        // Paid late without interest: counted late, adds no interest.
        {.esp = 1, .valor = 60, .venceEm = -40, .baixado = 1, .baixaEm = -38, .baixa_vencido = 1},
        // Interest on a title not flagged late is not "Multas Pagas".
        {.esp = 2, .valor = 10, .venceEm = -40, .baixado = 1, .baixaEm = -40, .mora = 99},
        // A deleted title under every flag counts under none.
        {.esp = 2, .valor = 900, .venceEm = -40, .baixado = 1, .baixaEm = -20, .protesto = 1, .recompra = 1,
         .prorrogado = 1, .baixa_vencido = 1, .mora = 9, .excluido = 1},
    });
    const DadosSacado d = le();
    EXPECT_EQ(d.protesto, fig(130, 2));
    EXPECT_EQ(d.prorrogado, fig(100, 1));
    EXPECT_EQ(d.recompra, fig(50, 1));
    EXPECT_EQ(d.atraso, fig(660, 3));
    EXPECT_EQ(d.multasDezmilesimos, dm(14.75));
    EXPECT_EQ(d.custodia, FiguraDadosSacado{});
}
