// The yearly statement computed without a window: the income rows of a fixture year, the
// profit lines and headings, the balance rows copied from each month-end position, the
// statement without expense histories, the year list and the standard manual lines.
#include "demonstrativo_ru.h"
#include "ru_teste.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The positions computed here, with the dates they were asked for.
class PosicaoAnotada : public PosicaoCalculadaRu {
public:
    // The callback keeps this object's address to raise esperas, so the object has to stay in
    // place and outlive any call the base class makes to it.
    explicit PosicaoAnotada(const QString& strConn) : PosicaoCalculadaRu(strConn, [this] { ++esperas; }) {}
    QList<PosicaoCarteira> posicoes(const QList<QDate>& dias) override {
        // Noted before the base class computes anything, so the dates are kept even when the
        // computation throws; the failure test below counts them after the exception.
        datas += dias;
        return PosicaoCalculadaRu::posicoes(dias);
    }

    QList<QDate> datas;
    int esperas = 0;
};

class DemonstrativoRuTest : public RuTeste {
protected:
    // A test that passes its own source can look at the requested dates afterwards; without one, a
    // local source serves this single call and is gone on return.
    DemonstrativoRu gera(PosicaoAnotada* fonte = nullptr) {
        PosicaoAnotada propria(strConn());
        return GeraDemonstrativoRu(strConn(), kAno, fonte ? *fonte : propria);
    }
    // Row `linha` (from 1), month by month.
    static QStringList meses(const DemonstrativoRu& d, int linha) {
        QStringList m;
        // Rows count from 1 as in the statement, while the list starts at 0. The range is not
        // checked here, so the tests assert linhaR or the size first.
        for (const QString& t : d.linhas[linha - 1].meses) m << t;
        return m;
    }
};

// A zero amount is not the same as an empty cell: the total rows show this text in months without
// movement, while category and history rows stay empty there.
const QString kZeroRu = QStringLiteral("R$ 0,00");

// Rows 1 and 6 are totals. January income is 100,00 + 30,00 = 130,00 and December is three times
// 20,00 = 60,00. PESSOAL's 375,00 is 300,00 + 50,00 plus 25,00 from the two-character history,
// which has no row of its own.
TEST_F(DemonstrativoRuTest, IncomeRowsOfTheYear) {
    const DemonstrativoRu d = gera();
    // The row, counted from 1, of the first profit line. Twelve rows come before it with this
    // fixture, and a different count would shift the rows compared below.
    ASSERT_EQ(d.linhaR, 13);
    const struct {
        int linha;
        const char* rotulo;
        QStringList meses;
    } casos[] = {
        {1, "1. RECEITA OPERACIONAL BRUTA",
         {"R$ 130,00", kZeroRu, "R$ 35,00", "-R$ 12,00", "R$ 7,00", "R$ 8,50", kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu, "R$ 60,00"}},
        {2, "1.1 TAXA DE ZIZUZEDAV", {"R$ 100,00", "", "", "", "", "", "", "", "", "", "", "R$ 20,00"}},
        // Gross less net less discount charge less reimbursed expenses.
        {3, "1.2 TAXA DE SERVIÇO", {"R$ 30,00", "", "", "", "", "", "", "", "", "", "", "R$ 20,00"}},
        // 13 and 15 less 17; 17 alone; 13 alone; 15 alone; 13 on 31 December.
        {4, "1.3 RECEB MORA", {"", "", "R$ 35,00", "-R$ 12,00", "R$ 7,00", "R$ 8,50", "", "", "", "", "", "R$ 20,00"}},
        {5, "1.4 OUTRAS", {"", "", "", "", "", "", "", "", "", "", "", ""}},
        {6, "2. DESPESAS", {"R$ 375,00", "R$ 40,00", kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu, kZeroRu}},
        // The category row counts its two-character history too.
        {7, "2.1 PESSOAL", {"R$ 375,00", "", "", "", "", "", "", "", "", "", "", ""}},
        {8, "2.1.05 - SALARIOS", {"R$ 300,00", "", "", "", "", "", "", "", "", "", "", ""}},
        {9, "2.1 PESSOAL - VALE TRANSPORTE", {"R$ 50,00", "", "", "", "", "", "", "", "", "", "", ""}},
        // One row for both categories of this text, with the first one's values.
        {10, "2.2 TRIBUTOS", {"", "R$ 40,00", "", "", "", "", "", "", "", "", "", ""}},
        {11, "2.2 TRIBUTOS - ISS", {"", "R$ 40,00", "", "", "", "", "", "", "", "", "", ""}},
        {12, "2.2 TRIBUTOS - IPTU", {"", "R$ 60,00", "", "", "", "", "", "", "", "", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        EXPECT_EQ(d.linhas[c.linha - 1].rotulo, QString::fromUtf8(c.rotulo));
        EXPECT_EQ(meses(d, c.linha), c.meses);
    }
    EXPECT_EQ(d.linhas[0].tipo, tipo_linha_ru::totalSecao);
    EXPECT_EQ(d.linhas[5].tipo, tipo_linha_ru::totalSecao);
    EXPECT_EQ(d.linhas[6].tipo, tipo_linha_ru::categoria);
    // chave ties a row to its origin, the category for a category row and the history for a
    // history row. Row 10 stands for two categories of one text and keeps the key of the first, 8.
    EXPECT_EQ(d.linhas[6].chave, 7);
    EXPECT_EQ(d.linhas[9].chave, 8);
    EXPECT_EQ(d.linhas[7].tipo, tipo_linha_ru::historico);
    EXPECT_EQ(d.linhas[7].chave, 201);
    EXPECT_EQ(d.linhas[0].cor, cor_ru::azul);
    EXPECT_EQ(d.linhas[5].cor, cor_ru::vermelho);
    EXPECT_EQ(d.linhas[6].cor, cor_ru::vermelho);
    EXPECT_FALSE(d.linhas[7].cor.has_value());
}

// Profit is row 1 less row 6: January 130,00 - 375,00 = -245,00. With the provisions and the
// month's debit at zero, the same figures come back in rows R, R+6, R+8 and R+36.
TEST_F(DemonstrativoRuTest, ProfitLinesAndTheRowsBelowThem) {
    const DemonstrativoRu d = gera();
    const int R = d.linhaR;
    // The rows below the profit line are addressed by their distance from R. The table reaches
    // R+55, the last one, so the size is asserted before any of them is read.
    ASSERT_EQ(d.linhas.size(), R + 55);
    const QStringList lucro{"-R$ 245,00", "-R$ 40,00", "R$ 35,00", "-R$ 12,00", "R$ 7,00", "R$ 8,50",
                            kZeroRu,            kZeroRu,           kZeroRu,          kZeroRu,           kZeroRu,         "R$ 60,00"};
    // A computed zero, unlike QStringList(12) in the table, which is twelve empty texts for
    // headings, spacers and lines without a value.
    const QStringList zeros(12, kZeroRu);
    const struct {
        int deR;
        const char* rotulo;
        QStringList meses;
        std::optional<CorRgb> cor;
    } casos[] = {
        {0, "2.6 LUCRO ANTES PROV E CL", lucro, std::nullopt},
        {1, "2.7 PROVISÕES DO MÊS", zeros, cor_ru::oliva},
        {2, "2.7.1 13º SALÁRIO - FUNC", QStringList(12), std::nullopt},
        {5, "2.7.4 CONTR. SOC.", QStringList(12), std::nullopt},
        {6, "2.8 LUCRO DEPOIS PROV", lucro, std::nullopt},
        {7, "2.9 C.L. DEBITO DO MÊS", zeros, std::nullopt},
        {8, "3. LUCRO LÍQUIDO", lucro, cor_ru::verde},
        {9, "4. LUCRO DISTRIB NO MÊS", zeros, cor_ru::azul},
        {10, "", QStringList(12), std::nullopt},
        {11, "BALANÇO PATRIMONIAL", QStringList(12), std::nullopt},
        // The bank account's lines of the year's months only.
        {14, "CAIXA", {"R$ 1.000,00", "", "-R$ 200,00", "", "", "", "", "", "", "", "", ""}, std::nullopt},
        {15, "APLICAÇÕES FINANCEIRAS", QStringList(12), std::nullopt},
        {36, "RESULTADO DO EXERCÍCIO", lucro, std::nullopt},
        {37, "", QStringList(12), std::nullopt},
        {47, "CHEQUES DEV / CART TOTAL (%)", QStringList(12), std::nullopt},
        {55, "NÚMERO DE FUNCIONÁRIOS", QStringList(12), std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        EXPECT_EQ(d.linhas[R + c.deR - 1].rotulo, QString::fromUtf8(c.rotulo));
        EXPECT_EQ(meses(d, R + c.deR), c.meses);
        EXPECT_EQ(d.linhas[R + c.deR - 1].cor, c.cor);
    }
    EXPECT_EQ(d.linhas[R].tipo, tipo_linha_ru::provisoes);
}

// The statement takes its month-end positions from fonte. The test computes each position again on
// its own and compares the copied cells, so both ways have to agree.
TEST_F(DemonstrativoRuTest, BalanceRowsAreTheMonthEndPositions) {
    PosicaoAnotada fonte(strConn());
    const DemonstrativoRu d = gera(&fonte);
    const int R = d.linhaR;
    // One date for each month, its last day, in month order; the leap year puts February's on the
    // 29th.
    ASSERT_EQ(fonte.datas.size(), 12);
    EXPECT_EQ(fonte.datas[0], QDate(2024, 1, 31));
    EXPECT_EQ(fonte.datas[1], QDate(2024, 2, 29));
    EXPECT_EQ(fonte.datas[10], QDate(2024, 11, 30));
    EXPECT_EQ(fonte.datas[11], QDate(2024, 12, 31));

    using namespace linha_posicao;
    // deR is the distance below R, linha the row of the position and coluna the column copied: 2
    // is the amount, 4 the term. The loop below would read any other number as the term.
    const struct {
        int deR, linha, coluna;
    } copias[] = {{16, chequesAVencer, 2}, {17, duplicatasAVencer, 2}, {18, outrosAVencer, 2},
                  {41, totalAVencer, 4},   {42, operacoesMes, 2},      {43, documentosMes, 2},
                  {44, clientes, 2},       {45, clientesAtivos, 2},    {46, chequesVencidos, 2},
                  {48, duplicatasVencidas, 2}};
    for (int m = 1; m <= 12; ++m) {
        const PosicaoCarteira p = CalculaPosicaoCarteira(strConn(), FimDoMesRu(kAno, m));
        for (const auto& c : copias) {
            const LinhaPosicaoCarteira& l = p.linhas[c.linha - 1];
            EXPECT_EQ(d.linhas[R + c.deR - 1].meses[m - 1], c.coluna == 2 ? l.valor : l.prazo)
                << "month " << m << " row R+" << c.deR;
        }
    }
    // On the 29th the trade bill due on the 28th is overdue.
    EXPECT_EQ(d.linhas[R + 17 - 1].meses[0], "R$ 500,00");
    // Between the January and February columns the bill's 500,00 leaves the row to fall due, R+17,
    // for the overdue row, R+48.
    EXPECT_EQ(d.linhas[R + 17 - 1].meses[1], kZeroRu);
    EXPECT_EQ(d.linhas[R + 48 - 1].meses[1], "R$ 500,00");
    EXPECT_EQ(d.linhas[R + 16 - 1].meses[11], "R$ 300,00");  // due on 31 December
    EXPECT_EQ(d.linhas[R + 42 - 1].meses[0], "1");
    EXPECT_EQ(d.linhas[R + 42 - 1].meses[11], "1");
    // Trade bills over everything to fall due, the plain quotient; empty without trade bills.
    EXPECT_EQ(d.linhas[R + 49 - 1].meses[0], "0,625");
    for (int m = 1; m < 12; ++m) EXPECT_EQ(d.linhas[R + 49 - 1].meses[m], "") << m;
    for (int m = 0; m < 12; ++m) EXPECT_EQ(d.linhas[R + 36 - 1].meses[m], d.linhas[R + 8 - 1].meses[m]) << m;
}

TEST_F(DemonstrativoRuTest, APositionWithoutSettledAndCustodyRowsKeepsTheOthers) {
    // A settled trade bill of 70,00 and a cheque in custody of 30,00 give rows 2 and 13 of the
    // whole position real amounts, so that leaving them out makes a visible difference.
    db::executarComando(strConn(),
                        "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, custodia, cnpj_cpf, "
                        "operacao_id, cli_id) VALUES (2, 70, '2024-05-10', 1, '2024-05-10', 1, 0, ?, ?, ?), "
                        "(1, 30, '2024-12-01', 0, NULL, 1, 1, ?, ?, ?)",
                        {kCpfSacado, op_, cli_, kCpfSacado, op_, cli_});
    const QDate dia(2024, 12, 31);
    const PosicaoCarteira inteira = CalculaPosicaoCarteira(strConn(), dia);
    const PosicaoCarteira parcial = CalculaPosicaoCarteira(strConn(), dia, {false, false});
    // The rows left out keep their place and label and lose amount and count, so row numbers mean
    // the same in both forms.
    ASSERT_EQ(parcial.linhas.size(), 18);
    EXPECT_EQ(inteira.linhas[1].valor, "R$ 70,00");
    EXPECT_EQ(inteira.linhas[12].valor, "R$ 30,00");
    for (int r : {1, 2, 3, 13, 14}) {
        EXPECT_EQ(parcial.linhas[r - 1].posicao, inteira.linhas[r - 1].posicao) << r;
        EXPECT_EQ(parcial.linhas[r - 1].valor, "") << r;
        EXPECT_EQ(parcial.linhas[r - 1].qtd, "") << r;
    }
    for (int r : {4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18})
        EXPECT_EQ(parcial.linhas[r - 1], inteira.linhas[r - 1]) << r;
}

TEST_F(DemonstrativoRuTest, WithoutQualifyingHistoriesTheStatementEndsAtRowSix) {
    // Texts of two characters leave every history out of the list.
    db::executarComando(strConn(), "UPDATE historico SET historico = 'AB' WHERE historico_cat_id <> 1");
    PosicaoAnotada fonte(strConn());
    const DemonstrativoRu d = gera(&fonte);
    // With no history to list, the statement stops at the expenses row. linhaR 0 says there is no
    // profit line, and without balance rows no position is asked for.
    ASSERT_EQ(d.linhas.size(), 6);
    EXPECT_EQ(d.linhaR, 0);
    EXPECT_EQ(d.linhas[5].rotulo, "2. DESPESAS");
    EXPECT_EQ(meses(d, 6), QStringList(12));
    EXPECT_EQ(d.linhas[0].meses[2], "R$ 35,00");
    EXPECT_TRUE(fonte.datas.isEmpty());
}

TEST_F(DemonstrativoRuTest, AFailedPositionIsTheStatementsFailure) {
    db::executarComando(strConn(), "RENAME TABLE cli_dados TO cli_dados_fora");
    PosicaoAnotada fonte(strConn());
    // EXPECT and not ASSERT: returning here would skip the rename below and leave the table under
    // its other name for whatever runs next.
    EXPECT_THROW(gera(&fonte), db::Erro);
    db::executarComando(strConn(), "RENAME TABLE cli_dados_fora TO cli_dados");
    EXPECT_EQ(fonte.datas.size(), 12);
    // Every thread ended: the next statement is whole.
    EXPECT_EQ(gera().linhas.size(), 13 + 55);
}

TEST_F(DemonstrativoRuTest, YearsOfTheCashBookAndTheYearShownFirst) {
    EXPECT_EQ(AnosDoCaixa(strConn()), (QList<int>{2023, 2024}));
    const struct {
        QList<int> anos;
        const char* mostrado;
    } casos[] = {{{}, "2026"}, {{2026, 2027}, "2026"}, {{2023, 2026}, "2005"}};
    // The current year is an argument, so the result does not hang on the clock. An empty list, or
    // one that starts with 2026, gives 2026; {2023, 2026} gives 2005, so having the year further
    // on in the list is not enough.
    for (const auto& c : casos) EXPECT_EQ(AnoInicialRu(c.anos, 2026), c.mostrado);
    db::executarComando(strConn(), "DELETE FROM caixa_nova");
    EXPECT_TRUE(AnosDoCaixa(strConn()).isEmpty());
}

TEST_F(DemonstrativoRuTest, StandardManualLinesByText) {
    const QList<LinhaPadraoRu> l = LinhasPadraoRu(strConn());
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].historico, "APLICACOES");
    EXPECT_EQ(l[0].id, 2);
    EXPECT_EQ(l[2].historico, "RECEITA FINANCEIRA");
    EXPECT_EQ(TextoLinhaPadraoRu(strConn(), 3), std::optional<QString>("CAPITAL SOCIAL"));
    // An unknown id gives no value, which a caller can tell from a line whose text is empty.
    EXPECT_EQ(TextoLinhaPadraoRu(strConn(), 99), std::nullopt);
}

}  // namespace
