/*
 * Checks the figures LeFigurasSacado computes for one drawee, found by document, and the chart
 * GraficoMensalSacado adds up by due month. SetUp makes a client and an operation to hang titles
 * on, but no drawee: each test adds its own, so the search can also be tried without a match.
 * Liquidity follows another rule here than in the client's figures, with problem titles counted
 * beside the overdue ones.
 */
#include "figuras_sacado.h"

#include "risco_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Kept as text because of the leading zero; the drawee is stored and returned under kCpfSacado.
const QString kCpf = QStringLiteral("01234567890");

class FigurasSacadoTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        if (HasFatalFailure()) return;
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_);
    }
    FigurasSacado carrega(const QString& doc = kCpf) {
        FigurasSacado f;
        // Counts the calls of the callback. A load makes exactly one, whether or not the drawee is
        // found.
        int eventos = 0;
        LeFigurasSacado(doc, hoje_, OpcoesPainelSacado(), [&eventos] { ++eventos; }, f);
        EXPECT_EQ(eventos, 1);
        return f;
    }
};

}  // namespace

TEST_F(FigurasSacadoTest, DraweeWithoutTitles) {
    const qint64 id = sacado(kCpfSacado, "MARIA");

    const FigurasSacado f = carrega();

    ASSERT_TRUE(f.encontrado);
    EXPECT_EQ(f.sacadoId, id);
    EXPECT_EQ(f.documento, kCpfSacado);
    EXPECT_EQ(f.detalhe.txsacado, "MARIA");
    EXPECT_EQ(f.detalhe.txCep, "01310100");  // eight digits on the panel
    EXPECT_EQ(f.detalhe.txFax, "");           // NULL reads as an empty text
    ASSERT_EQ(f.linhas.size(), 20);
    // Rows 19 and 20 are left out of the loop: they show dates or an empty text, not amounts.
    for (int linha = 1; linha <= 18; ++linha) {
        EXPECT_EQ(f.linhas[linha - 1].valor, "R$ 0,00") << linha;
        EXPECT_EQ(f.linhas[linha - 1].qtd, linha == 12 ? "0" : "") << linha;
    }
    EXPECT_EQ(f.linhas[18].valor, "15/01/2020");
    EXPECT_EQ(f.linhas[19].valor, "");  // NULL
    EXPECT_EQ(f.linhas[11].texto, cor_risco::laranja);
    EXPECT_EQ(f.vpb_venc.texto, "0,00%");
    EXPECT_EQ(f.vpb_liq.texto, "100,00%");
    EXPECT_EQ(f.vpb_liq.valor, 100);
    EXPECT_EQ(GraficoMensalSacado(kCpfSacado), (std::array<double, 12>{}));
}

TEST_F(FigurasSacadoTest, NotFoundKeepsRowsOneToThree) {
    sacado(kCpfSacado, "MARIA");
    const FigurasSacado f = carrega(QStringLiteral("11111111111"));
    EXPECT_FALSE(f.encontrado);
    EXPECT_EQ(f.sacadoId, 0);
    // The search fails after the first three rows are set, so they remain, with label and colour.
    ASSERT_EQ(f.linhas.size(), 3);
    EXPECT_EQ(f.linhas[0].posicao, "Cheques Liquidados");
    EXPECT_EQ(f.linhas[2].valor, "R$ 0,00");
    EXPECT_EQ(f.linhas[2].fundo, cor_risco::cinzaClaro);
}

// The base is overdue plus problem titles, and liquidity is settled less base, over settled: (1000
// - 250) / 1000 = 75%. In the fourth case the base is 150 + 100 = 250. Nothing settled gives 100%
// whatever the base. Open operations count on both sides: (400 - 100) / 400 = 75%.
TEST_F(FigurasSacadoTest, LiquidityAgainstItsBase) {
    sacado(kCpfSacado, "MARIA");
    const struct {
        const char* caso;
        QList<TituloRisco> titulos;
        const char* liq;
        int valor;
    } casos[] = {
        {"75,00%",
         {{.esp = 1, .valor = 1000, .baixado = 1, .baixaEm = -9}, {.esp = 2, .valor = 250, .venceEm = -2}},
         "75,00%", 75},
        {"-50,00%",
         {{.esp = 1, .valor = 1000, .baixado = 1, .baixaEm = -9}, {.esp = 2, .valor = 1500, .venceEm = -2}},
         "-50,00%", -50},
        {"a base with nothing settled",
         {{.esp = 2, .valor = 10, .venceEm = -2}, {.esp = 2, .valor = 10, .fechado = 0, .protesto = 1}},
         "100,00%", 100},
        // Cheques 100,00 and trade bills 50,00 overdue add 150,00 once; the protested cheque
        // adds its 100,00 again as a problem.
        {"two overdue kinds once in the base",
         {{.esp = 1, .valor = 1000, .baixado = 1, .baixaEm = -9}, {.esp = 1, .valor = 100, .venceEm = -2, .protesto = 1},
          {.esp = 2, .valor = 50, .venceEm = -3}},
         "75,00%", 75},
        {"settled from a return file with an open operation counts",
         {{.esp = 2, .valor = 400, .baixado = 5, .baixaEm = -9, .fechado = 0}, {.esp = 2, .valor = 100, .fechado = 0, .recompra = 1}},
         "75,00%", 75},
    };
    for (const auto& c : casos) {
        limpaTitulos();
        titulos(c.titulos);
        const FigurasSacado f = carrega();
        EXPECT_EQ(f.vpb_liq.texto, c.liq) << c.caso;
        EXPECT_EQ(f.vpb_liq.valor, c.valor) << c.caso;
    }
}

TEST_F(FigurasSacadoTest, MonthlyChartByDueMonth) {
    sacado(kCpfSacado, "MARIA");
    const qint64 outraOp = operacao(cli_);
    // Due dates relative to 2026-03-04: Januaries of two years, December before March, any state.
    auto em = [this](const QDate& d) { return static_cast<int>(hoje_.daysTo(d)); };
    // Years are merged and state is ignored: January is 10 + 5 = 15, December 7 + 2 = 9 across two
    // operations, March the 3 of an open one. The other drawee's title, the one whose operation
    // does not exist and the deleted one leave June, July and January untouched.
    titulos({
        {.valor = 10, .venceEm = em(QDate(2027, 1, 10))},
        {.valor = 5, .venceEm = em(QDate(2026, 1, 31)), .baixado = 1, .baixaEm = -1},
        {.valor = 7, .venceEm = em(QDate(2025, 12, 1)), .op = outraOp},
        {.valor = 3, .venceEm = em(QDate(2026, 3, 4)), .fechado = 0},
        {.valor = 2, .venceEm = em(QDate(2026, 12, 31))},
        {.valor = 1000, .venceEm = em(QDate(2026, 6, 1)), .doc = kDocB},  // another drawee
        {.valor = 4, .venceEm = em(QDate(2026, 7, 1)), .op = 424242},      // no operation row
        {.valor = 600, .venceEm = em(QDate(2026, 1, 12)), .excluido = 1},  // deleted
    });

    const std::array<double, 12> meses = GraficoMensalSacado(kCpfSacado);

    // Position 0 is January, while RotuloMes counts months from 1. Small whole amounts are exact
    // as doubles, so plain equality works.
    const std::array<double, 12> esperado{15, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 9};
    EXPECT_EQ(meses, esperado);
    EXPECT_EQ(RotuloMes(1), "jan");
    EXPECT_EQ(RotuloMes(3), "mar");
    EXPECT_EQ(RotuloMes(12), "dez");
}
