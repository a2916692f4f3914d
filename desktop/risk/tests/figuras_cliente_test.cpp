/*
 * Checks the figures LeFigurasCliente computes for one client: the position rows in vg1, the
 * summary rows in vg2 and the four index bars. Every test starts from one client with one
 * operation, made in SetUp, and adds titles whose dates are offsets in days from the fixture's
 * current date. carrega then reads the figures into a new object, and confere compares chosen rows
 * by number. Tests that run a table of cases clear the titles before each case, because the
 * figures are sums over everything stored for the client.
 */
#include "figuras_cliente.h"

#include "risco_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// A row as shown: amount and count (nullptr: not checked).
struct Celulas {
    int linha;
    const char* valor;
    // An empty text is a check too: it demands an empty count, where nullptr skips the comparison.
    const char* qtd;
};

class FigurasClienteTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this test
        // the lines below would go on with a fixture that is not ready.
        if (HasFatalFailure()) return;
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_);
    }
    // An id of 0 is replaced by cli_, so this helper always asks by id. The search by document
    // alone needs a direct call to LeFigurasCliente, as one test below makes.
    FigurasCliente carrega(qint64 solicitado = 0, const QString& doc = QStringLiteral("12345678000195")) {
        FigurasCliente f;
        LeFigurasCliente(doc, solicitado ? solicitado : cli_, hoje_, f);
        return f;
    }
};

void confere(const FigurasCliente& f, const QList<Celulas>& esperadas, const char* caso) {
    for (const Celulas& c : esperadas) {
        // Stops before reading past the list, which is short or empty for some clients. As this is
        // a plain function, the failure ends confere and the calling test carries on.
        ASSERT_LE(c.linha, f.vg1.size()) << caso;
        EXPECT_EQ(f.vg1[c.linha - 1].valor, QString::fromUtf8(c.valor)) << caso << " row " << c.linha;
        if (c.qtd) {
            EXPECT_EQ(f.vg1[c.linha - 1].qtd, QString::fromUtf8(c.qtd)) << caso << " row " << c.linha;
        }
    }
}

}  // namespace

// With nothing to add up, amounts show a zero and counts stay empty, except row 12, whose count
// reads "0". The operation from SetUp is what makes the rows appear at all: a client without
// operations gets empty lists.
TEST_F(FigurasClienteTest, ClientWithoutTitlesShowsNineteenZeroRowsAndFullLiquidity) {
    const FigurasCliente f = carrega();

    ASSERT_TRUE(f.encontrado);
    EXPECT_FALSE(f.semOperacoes);
    EXPECT_EQ(f.cli_id, cli_);
    EXPECT_EQ(f.nome, "EMPRESA A");
    EXPECT_EQ(f.txcnpj_cpf, "12345678000195");
    const ContatoCliente contato{"RUA A, 1", "01310100", "SANTOS", "CENTRO", "SP", "1133334444", "", "ANA",
                                 "11999998888", "boa"};
    EXPECT_EQ(f.contato, contato);
    ASSERT_EQ(f.vg1.size(), 19);
    for (int linha = 1; linha <= 19; ++linha) {
        EXPECT_EQ(f.vg1[linha - 1].posicao, linha == 19 ? QString("Acertos") : figuras_risco::rotulo(linha));
        EXPECT_EQ(f.vg1[linha - 1].valor, "R$ 0,00") << linha;
        EXPECT_EQ(f.vg1[linha - 1].qtd, linha == 12 ? "0" : "") << linha;
    }
    for (const BarraRisco* b : {&f.vpb_dup, &f.vpb_che, &f.vpb_venc}) {
        EXPECT_EQ(b->texto, "0,00%");
        EXPECT_EQ(b->valor, 0);
    }
    // Liquidity divides by the settled amount; with nothing settled it is full, not zero.
    EXPECT_EQ(f.vpb_liq.texto, "100,00%");
    EXPECT_EQ(f.vpb_liq.valor, 100);
    // Colours: grey settled and overdue rows, green, red and blue totals.
    EXPECT_EQ(f.vg1[0].fundo, cor_risco::cinzaClaro);
    EXPECT_EQ(f.vg1[10].fundo, cor_risco::cinzaClaro);
    EXPECT_EQ(f.vg1[3].fundo, std::nullopt);
    EXPECT_EQ(f.vg1[6].texto, cor_risco::verde);
    EXPECT_EQ(f.vg1[10].texto, cor_risco::vermelho);
    EXPECT_EQ(f.vg1[11].texto, cor_risco::azul);
    ASSERT_EQ(f.vg2.size(), 4);
    const char* rotulos[] = {"Total Operado", "Média por OP", "Total Liquidados", "Risco Como Sacado"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.vg2[i].posicao, QString::fromUtf8(rotulos[i]));
        EXPECT_EQ(f.vg2[i].valor, "R$ 0,00") << i;
    }
    EXPECT_EQ(f.vg2[0].qtd, "1");  // one closed operation, gross 0
}

// Rows 4 to 6 are titles to fall due by kind and row 7 their total; rows 8 to 10 are the overdue
// ones and row 11 their total; row 12 is 7 and 11 together. Fields a case does not name keep the
// defaults of TituloRisco, and those it names must follow the order in which the struct declares
// them.
TEST_F(FigurasClienteTest, PositionRowsFromTheEdgeCases) {
    // Overdue kinds 3 and 4 give 30,00 + 12,50 = 42,50 in row 10, and 7,00 of kind 2 brings row 11
    // to 49,50. Protested titles are 10,00 + 8,00 = 18,00 and repurchased ones 10,00 + 20,00 =
    // 30,00, settled or not; the 500,00 of an open operation is in neither. Late interest is 2,50
    // + 1,25 = 3,75, again without the open operation's 50,00.
    const struct {
        const char* caso;
        QList<TituloRisco> titulos;
        QList<Celulas> esperadas;
    } casos[] = {
        {"due today is to fall due",
         {{.esp = 1, .valor = 10, .venceEm = 0}},
         {{4, "R$ 10,00", "1"}, {7, "R$ 10,00", "1"}, {8, "R$ 0,00", ""}, {11, "R$ 0,00", ""}, {12, "R$ 10,00", "1"}}},
        {"kinds 3 and 4 overdue share row 10",
         {{.esp = 3, .valor = 30, .venceEm = -3}, {.esp = 4, .valor = 12.5, .venceEm = -40}, {.esp = 2, .valor = 7, .venceEm = -1}},
         {{9, "R$ 7,00", "1"}, {10, "R$ 42,50", "2"}, {11, "R$ 49,50", "3"}, {12, "R$ 49,50", "3"}}},
        {"settled needs a closed operation",
         {{.esp = 1, .valor = 5, .baixado = 1, .baixaEm = -30}, {.esp = 2, .valor = 6, .baixado = 5, .baixaEm = -30},
          {.esp = 3, .valor = 7, .baixado = 1, .baixaEm = -30}, {.esp = 1, .valor = 99, .baixado = 1, .baixaEm = -30, .fechado = 0}},
         {{1, "R$ 5,00", "1"}, {2, "R$ 6,00", "1"}, {3, "R$ 7,00", "1"}}},
        {"a substitute counts to fall due while its operation is open",
         {{.esp = 2, .valor = 40, .venceEm = 3, .fechado = 0, .substituto = 1}, {.esp = 2, .valor = 1, .venceEm = 3, .fechado = 0}},
         {{5, "R$ 40,00", "1"}, {7, "R$ 40,00", "1"}}},
        {"repurchased and protested",
         {{.esp = 2, .valor = 10, .venceEm = -5, .baixado = 1, .baixaEm = -1, .protesto = 1, .recompra = 1},
          {.esp = 2, .valor = 20, .venceEm = 5, .recompra = 1}, {.esp = 1, .valor = 8, .venceEm = -2, .protesto = 1},
          {.esp = 1, .valor = 500, .venceEm = -2, .fechado = 0, .protesto = 1, .recompra = 1}},
         {{14, "R$ 18,00", "2"}, {15, "R$ 30,00", "2"}}},
        {"extended and paid late",
         {{.esp = 2, .valor = 11, .prorrogado = 1}, {.esp = 2, .valor = 12, .baixado = 1, .baixaEm = 0, .baixa_vencido = 1}},
         {{16, "R$ 11,00", "1"}, {17, "R$ 12,00", "1"}}},
        {"late interest, settled late or not",
         {{.esp = 2, .valor = 100, .baixado = 1, .baixaEm = 0, .baixa_vencido = 1, .mora = 2.5},
          {.esp = 2, .valor = 100, .baixado = 1, .baixaEm = 0, .mora = 1.25},
          {.esp = 2, .valor = 100, .baixado = 1, .baixaEm = 0, .fechado = 0, .mora = 50}},
         {{18, "R$ 3,75", "2"}}},
        {"deleted titles are not counted",
         {{.esp = 1, .valor = 3, .venceEm = 1, .excluido = 1}},
         {{4, "R$ 0,00", ""}}},
        {"another client's titles are not",
         {{.esp = 1, .valor = 3, .venceEm = 1, .cli = 999}},
         {{4, "R$ 0,00", ""}, {12, "R$ 0,00", "0"}}},
    };
    for (const auto& c : casos) {
        limpaTitulos();
        titulos(c.titulos);
        confere(carrega(), c.esperadas, c.caso);
    }
}

// One deleted title behind every figure: each reads as if it were not there, as the lists do.
TEST_F(FigurasClienteTest, DeletedTitlesAreInNoFigure) {
    // Between them these titles would reach the settled, to fall due, overdue, protested,
    // repurchased, extended and interest rows. The last one names the client as drawee, for the
    // summary row. No two amounts are alike, which helps to trace a wrong total to its title.
    titulos({{.esp = 1, .valor = 5, .baixado = 1, .baixaEm = -30, .excluido = 1},
             {.esp = 2, .valor = 6, .baixado = 1, .baixaEm = -30, .excluido = 1},
             {.esp = 3, .valor = 7, .baixado = 1, .baixaEm = -30, .excluido = 1},
             {.esp = 1, .valor = 8, .venceEm = 2, .excluido = 1},
             {.esp = 2, .valor = 9, .venceEm = 2, .excluido = 1},
             {.esp = 4, .valor = 10, .venceEm = 2, .excluido = 1},
             {.esp = 1, .valor = 11, .venceEm = -2, .excluido = 1},
             {.esp = 2, .valor = 12, .venceEm = -2, .excluido = 1},
             {.esp = 3, .valor = 13, .venceEm = -2, .excluido = 1},
             {.esp = 1, .valor = 14, .venceEm = -1, .baixado = 1, .baixaEm = -1, .excluido = 1},
             {.esp = 2, .valor = 15, .venceEm = -2, .protesto = 1, .recompra = 1, .prorrogado = 1, .excluido = 1},
             {.esp = 2, .valor = 16, .baixado = 1, .baixaEm = 0, .baixa_vencido = 1, .mora = 2, .excluido = 1},
             {.esp = 2, .valor = 17, .venceEm = 3, .excluido = 1, .doc = kDocA}});
    const FigurasCliente f = carrega();
    ASSERT_EQ(f.vg1.size(), 19);
    for (int linha = 1; linha <= 18; ++linha) {
        EXPECT_EQ(f.vg1[linha - 1].valor, "R$ 0,00") << linha;
        EXPECT_EQ(f.vg1[linha - 1].qtd, linha == 12 ? "0" : "") << linha;
    }
    ASSERT_EQ(f.vg2.size(), 4);
    EXPECT_EQ(f.vg2[2].valor, "R$ 0,00");  // Total Liquidados
    EXPECT_EQ(f.vg2[3].valor, "R$ 0,00");  // Risco Como Sacado
    EXPECT_EQ(f.vpb_liq.texto, "100,00%");
}

// Cheques and trade bills are shares of what is to fall due: 37,50 of 100,00 is 37,50%. Overdue is
// measured against the same amount, so 150,00 over 100,00 passes 100%, and it is 100% when nothing
// is to fall due. Liquidity is settled less overdue, over settled: (200 - 50) / 200 = 75% and (200
// - 300) / 200 = -50%.
TEST_F(FigurasClienteTest, IndexBarsTextAndValue) {
    const struct {
        const char* caso;
        QList<TituloRisco> titulos;
        const char *che, *dup, *venc, *liq;
        // The bar's whole number drops the decimals where the text rounds them: 200 / 300 reads
        // "66,67%" and has the value 66.
        int valorVenc, valorLiq;
    } casos[] = {
        {"cheques 37,50%",
         {{.esp = 1, .valor = 37.5, .venceEm = 2}, {.esp = 2, .valor = 62.5, .venceEm = 2}},
         "37,50%", "62,50%", "0,00%", "100,00%", 0, 100},
        {"only cheques to fall due", {{.esp = 1, .valor = 10, .venceEm = 2}}, "100,00%", "0,00%", "0,00%", "100,00%", 0, 100},
        {"overdue and nothing to fall due",
         {{.esp = 2, .valor = 10, .venceEm = -2}}, "0,00%", "0,00%", "100,00%", "100,00%", 100, 100},
        {"overdue 150,00%",
         {{.esp = 2, .valor = 150, .venceEm = -2}, {.esp = 2, .valor = 100, .venceEm = 2}},
         "0,00%", "100,00%", "150,00%", "100,00%", 150, 100},
        {"liquidity 75,00%",
         {{.esp = 1, .valor = 200, .baixado = 1, .baixaEm = -20}, {.esp = 2, .valor = 50, .venceEm = -2}},
         "0,00%", "0,00%", "100,00%", "75,00%", 100, 75},
        {"liquidity -50,00%",
         {{.esp = 1, .valor = 200, .baixado = 1, .baixaEm = -20}, {.esp = 2, .valor = 300, .venceEm = -2}},
         "0,00%", "0,00%", "100,00%", "-50,00%", 100, -50},
        {"liquidity 66,67%",
         {{.esp = 1, .valor = 300, .baixado = 1, .baixaEm = -20}, {.esp = 2, .valor = 60, .venceEm = -2},
          {.esp = 3, .valor = 40, .venceEm = -9}},
         "0,00%", "0,00%", "100,00%", "66,67%", 100, 66},
        {"overdue and nothing settled",
         {{.esp = 2, .valor = 50, .venceEm = -2}}, "0,00%", "0,00%", "100,00%", "100,00%", 100, 100},
    };
    for (const auto& c : casos) {
        limpaTitulos();
        titulos(c.titulos);
        const FigurasCliente f = carrega();
        EXPECT_EQ(f.vpb_che.texto, c.che) << c.caso;
        EXPECT_EQ(f.vpb_dup.texto, c.dup) << c.caso;
        EXPECT_EQ(f.vpb_venc.texto, c.venc) << c.caso;
        EXPECT_EQ(f.vpb_venc.valor, c.valorVenc) << c.caso;
        EXPECT_EQ(f.vpb_liq.texto, c.liq) << c.caso;
        EXPECT_EQ(f.vpb_liq.valor, c.valorLiq) << c.caso;
    }
}

// Row 13 holds recently settled cheques. On Wednesday the window opens two days back, on Monday,
// and takes 1,00 + 2,00 = 3,00; Sunday's and tomorrow's settlements stay out. On Monday two
// working days back is Thursday, four calendar days. On Saturday even a cheque settled the same
// day is not counted.
TEST_F(FigurasClienteTest, ClearingWindowByWeekday) {
    const struct {
        const char* dia;
        QDate hoje;
        QList<TituloRisco> titulos;
        const char *valor, *qtd;
    } casos[] = {
        // Monday: from the Thursday before; 300,00 counts, 300,01 and return-file settlements do not.
        {"Monday",
         QDate(2026, 3, 2),
         {{.esp = 1, .valor = 300, .baixado = 1, .baixaEm = -4}, {.esp = 1, .valor = 300.01, .baixado = 1, .baixaEm = -1},
          {.esp = 1, .valor = 7, .baixado = 5, .baixaEm = 0}, {.esp = 1, .valor = 9, .baixado = 1, .baixaEm = -5},
          {.esp = 2, .valor = 11, .baixado = 1, .baixaEm = 0}},
         "R$ 300,00", "1"},
        {"Wednesday",
         QDate(2026, 3, 4),
         {{.esp = 1, .valor = 1, .baixado = 1, .baixaEm = -2}, {.esp = 1, .valor = 2, .baixado = 1, .baixaEm = 0},
          {.esp = 1, .valor = 4, .baixado = 1, .baixaEm = -3}, {.esp = 1, .valor = 8, .baixado = 1, .baixaEm = 1}},
         "R$ 3,00", "2"},
        {"Saturday", QDate(2026, 3, 7), {{.esp = 1, .valor = 5, .baixado = 1, .baixaEm = 0}}, "R$ 0,00", ""},
    };
    for (const auto& c : casos) {
        // The date has to change before the titles are added, since their offsets count from it,
        // and carrega passes the same date to the computation.
        hoje(c.hoje);
        limpaTitulos();
        titulos(c.titulos);
        confere(carrega(), {{13, c.valor, c.qtd}}, c.dia);
    }
}

TEST_F(FigurasClienteTest, AdjustmentsAndSummaryRows) {
    // With the fixture's operation of 0 there are three closed ones: 1.000,00 + 500,01 = 1.500,01,
    // and the average over three is 500,00. The adjustments give 100,00 - 30,50 = 69,50, without
    // the one of client 999.
    operacao(cli_, 1, 1000);
    operacao(cli_, 1, 500.01);
    operacao(cli_, 0, 7777);  // open: not operated
    acerto(cli_, 100);
    acerto(cli_, -30.5);
    acerto(999, 1);
    // Settled titles add up over the kinds: 10,00 + 5,50 = 15,50.
    titulos({{.esp = 1, .valor = 10, .baixado = 1, .baixaEm = -1}, {.esp = 4, .valor = 5.5, .baixado = 1, .baixaEm = -1}});
    // Open titles naming this client as their drawee, sold by anybody.
    titulos({{.valor = 70, .doc = kDocA, .cli = 999}, {.valor = 30, .fechado = 0, .doc = kDocA},
             {.valor = 1000, .baixado = 1, .doc = kDocA, .cli = 999}});

    const FigurasCliente f = carrega();

    confere(f, {{19, "R$ 69,50", ""}}, "adjustments");
    EXPECT_EQ(f.vg2[0].valor, "R$ 1.500,01");
    EXPECT_EQ(f.vg2[0].qtd, "3");  // the fixture's operation of 0 too
    EXPECT_EQ(f.vg2[1].valor, "R$ 500,00");
    EXPECT_EQ(f.vg2[2].valor, "R$ 15,50");
    EXPECT_EQ(f.vg2[3].valor, "R$ 100,00");
}

TEST_F(FigurasClienteTest, OnlyOpenOperationsLeaveTotalOperadoEmpty) {
    // Opens the fixture's operation as well, so no closed one is left. The client still has an
    // operation and gets its rows, but the count is empty and the average is zero instead of a
    // division by zero.
    db::executarComando(strConn(), "UPDATE operacao SET situacao = 0");
    titulos({{.esp = 2, .valor = 25, .venceEm = 4}});

    const FigurasCliente f = carrega();

    ASSERT_FALSE(f.semOperacoes);
    confere(f, {{5, "R$ 25,00", "1"}}, "open operations");
    EXPECT_EQ(f.vg2[0].valor, "R$ 0,00");
    EXPECT_EQ(f.vg2[0].qtd, "");
    EXPECT_EQ(f.vg2[1].valor, "R$ 0,00");
}

TEST_F(FigurasClienteTest, TwoClientsSharingADocumentAndAClientWithoutOperations) {
    const qint64 b = cliente("EMPRESA B", kDocA);  // same document, no operation
    titulos({{.esp = 1, .valor = 10, .venceEm = 1}});

    // By id: B, even though A holds the same document first.
    const FigurasCliente fb = carrega(b);
    ASSERT_TRUE(fb.encontrado);
    EXPECT_EQ(fb.cli_id, b);
    EXPECT_EQ(fb.nome, "EMPRESA B");
    // Operations are looked up by client id and not by document; otherwise B would show those of
    // A. Its two lists stay empty, without even zero rows.
    EXPECT_TRUE(fb.semOperacoes);
    EXPECT_TRUE(fb.vg1.isEmpty());
    EXPECT_TRUE(fb.vg2.isEmpty());

    // Then A again: everything filled.
    const FigurasCliente fa = carrega(cli_);
    EXPECT_FALSE(fa.semOperacoes);
    confere(fa, {{4, "R$ 10,00", "1"}}, "client A after B");

    // By document (no id asked for): the first client holding it.
    FigurasCliente porDoc;
    // Called directly, because carrega would turn the 0 into the id of A.
    LeFigurasCliente("12345678000195", 0, hoje_, porDoc);
    EXPECT_EQ(porDoc.cli_id, cli_);
}

TEST_F(FigurasClienteTest, NotFoundLeavesRowsOneToThreeAndBlacklistReadsItsFlag) {
    // The third argument leaves the client without the data the figures need, so it counts as not
    // found although its id exists. The first three rows are there all the same, at zero.
    const qint64 semDados = cliente("SEM DADOS", kDocB, false);
    FigurasCliente f;
    LeFigurasCliente("98765432000110", semDados, hoje_, f);
    EXPECT_FALSE(f.encontrado);
    ASSERT_EQ(f.vg1.size(), 3);
    EXPECT_EQ(f.vg1[2].valor, "R$ 0,00");
    EXPECT_FALSE(ClienteNaListaNegra(semDados));
    EXPECT_FALSE(ClienteNaListaNegra(cli_));
    EXPECT_TRUE(ClienteNaListaNegra(cliente("NEGRA", kDocB, true, 1)));
    EXPECT_EQ(DocumentoDoCliente(cli_), kDocA);
    // An unknown id gives document 0, not an exception.
    EXPECT_EQ(DocumentoDoCliente(123456), 0);
}
