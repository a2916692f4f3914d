// The cash book listing against the test database: the balance rows by account kind, the
// filters, the running total, and the money texts it writes.
#include "caixa_teste.h"
#include "formatos.h"
#include "livro_caixa.h"
#include "qt_gtest.h"

#include <cstring>

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// One listed row, copied out of the callback so tests can index its cells by column after the
// listing ends. The balance row checked below carries key 0, while a movement's key is the value
// linha() returned for it.
struct Linha {
    QStringList celulas;
    qint64 chave = 0;
};

// Runs the listing and keeps the rows in the order the callback receives them, balance rows
// included. Each cell is read by its explicit length, and a null cell becomes a null QString,
// which compares equal to "" in the expectations.
QList<Linha> lista(const FiltrosCaixa& f) {
    QList<Linha> r;
    ListaCaixa(strConn, f, [&r](const CampoLido* c, qint64 chave) {
        Linha l;
        for (int i = 0; i < kColunasCaixa; ++i) l.celulas << (c[i].nulo ? QString() : QString::fromUtf8(c[i].dados, c[i].tamanho));
        l.chave = chave;
        r << l;
    });
    return r;
}

QStringList coluna(const QList<Linha>& l, int c) {
    QStringList r;
    for (const Linha& x : l) r << x.celulas[c];
    return r;
}

// d1 to d3 is the listed period, both ends included; antes falls before it, so amounts dated there
// can only reach a listing through an opening balance.
const QDate d1(2026, 3, 2), d2(2026, 3, 3), d3(2026, 3, 4), antes(2026, 2, 27);

class LivroCaixa : public CaixaBanco {
protected:
    FiltrosCaixa periodo(qint64 conta) {
        FiltrosCaixa f;
        f.inicio = d1;
        f.fim = d3;
        f.conta_id = conta;
        return f;
    }
};

TEST_F(LivroCaixa, UmPeriodoSemLinhasDaSoOSaldoDoDiaEmZero) {
    // 0 means all accounts. Even account 2, which gets opening and closing balances once it has
    // movements, shows a single row here.
    for (qint64 conta : {0, 1, 2}) {
        const QList<Linha> l = lista(periodo(conta));
        ASSERT_EQ(l.size(), 1) << conta;
        EXPECT_EQ(l[0].celulas[ccCategoria], kSdDia);
        EXPECT_EQ(l[0].celulas[ccValor], "R$ 0,00");
        EXPECT_EQ(l[0].chave, 0);
    }
}

TEST_F(LivroCaixa, ContaCorrenteAbreComSaldoAnteriorEFechaComSaldoAtual) {
    linha(2, "1000.0000", antes);
    // Brings the earlier balance to 999.9960, which must still be shown as R$ 1.000,00.
    linha(2, "-0.0040", antes);
    const qint64 a = linha(2, "-150.0000", d1, 2, "TARIFA");
    const qint64 b = linha(2, "200.5000", d2);
    linha(3, "7.0000", d2);  // another account
    const QList<Linha> l = lista(periodo(2));
    ASSERT_EQ(l.size(), 5);
    EXPECT_EQ(coluna(l, ccCategoria), (QStringList{kSdParcial, "OPERACIONAL", "OPERACIONAL", kSdDia, kSdAtual}));
    // Opening balance, the two movements, the period's own sum (-150,00 + 200,50 = 50,50), then
    // opening plus period: 1.000,00 + 50,50 = 1.050,50.
    EXPECT_EQ(coluna(l, ccValor), (QStringList{"R$ 1.000,00", "-R$ 150,00", "R$ 200,50", "R$ 50,50", "R$ 1.050,50"}));
    // The running total starts from zero at the first listed movement, not from the opening
    // balance, and stays empty on balance rows.
    EXPECT_EQ(coluna(l, ccSomaParcial), (QStringList{"", "-R$ 150,00", "R$ 50,50", "", ""}));
    EXPECT_EQ(l[1].chave, a);
    EXPECT_EQ(l[2].chave, b);
    EXPECT_EQ(l[1].celulas, (QStringList{"02/03/2026", "-R$ 150,00", "0", "OPERACIONAL", "HISTÓRICO 2", "-R$ 150,00", "",
                                         "", "BANCO ALFA", "TARIFA"}));
}

TEST_F(LivroCaixa, SaldoAtualSomaOsSaldosComoMostrados) {
    linha(2, "0.0040", antes);
    linha(2, "0.0040", d1);
    const QList<Linha> l = lista(periodo(2));
    // 0,004 + 0,004 would round to a cent; the shown amounts add to none.
    EXPECT_EQ(coluna(l, ccValor), (QStringList{"R$ 0,00", "R$ 0,00", "R$ 0,00", "R$ 0,00"}));
}

TEST_F(LivroCaixa, ComFiltroDeHistoricoOSaldoAnteriorVaiAtePrimeiraLinhaListada) {
    linha(2, "100.0000", antes);
    // The filter hides this line, yet its amount must not vanish from the balances: the opening
    // becomes 100 + 40 = 140, and the closing 140 + 5 = 145.
    linha(2, "40.0000", d1, 3);  // another code, inside the period, before the listed line
    linha(2, "5.0000", d2, 2);
    FiltrosCaixa f = periodo(2);
    f.historico_id = 2;
    const QList<Linha> l = lista(f);
    ASSERT_EQ(l.size(), 4);
    EXPECT_EQ(coluna(l, ccValor), (QStringList{"R$ 140,00", "R$ 5,00", "R$ 5,00", "R$ 145,00"}));
    EXPECT_EQ(coluna(l, ccCategoria), (QStringList{kSdParcial, "OPERACIONAL", kSdDia, kSdAtual}));
}

TEST_F(LivroCaixa, TodasEContasQueNaoSaoCorrenteSoTemOSaldoDoDia) {
    linha(1, "10.0000", antes);
    linha(3, "10.0000", antes);
    linha(1, "1.0000", d1);
    linha(3, "2.0000", d2);
    linha(2, "4.0000", d3);
    const QList<Linha> todas = lista(periodo(0));
    // Accounts 1 and 3 both hold 10,00 from before the period, but no opening row shows it and the
    // day balance is just 1 + 2 + 4 = 7,00.
    EXPECT_EQ(coluna(todas, ccCategoria).filter("SD "), QStringList{kSdDia});
    EXPECT_EQ(todas.last().celulas[ccValor], "R$ 7,00");
    EXPECT_EQ(coluna(todas, ccConta), (QStringList{"Caixa Geral", "COFRE", "BANCO ALFA", ""}));
    const QList<Linha> cofre = lista(periodo(3));
    EXPECT_EQ(coluna(cofre, ccCategoria), (QStringList{"OPERACIONAL", kSdDia}));
    // With no account chosen the listing works as "Todas".
    FiltrosCaixa semConta = periodo(0);
    semConta.conta_id = 0;
    EXPECT_EQ(lista(semConta).size(), 4);
}

TEST_F(LivroCaixa, FiltrosDeCaixaGeralDespesasCategoriaEPeriodo) {
    linha(1, "1.0000", d1);
    linha(2, "2.0000", d2, 117);  // category 1, OPERACIONAL
    linha(2, "4.0000", d3, 122);  // REEMBOLSOS of category 2
    linha(3, "8.0000", d3 .addDays(1));  // after the period
    // The expected values end with the day balance, so each list is the matching movements
    // followed by their sum. In the first case the filter excludes the very account chosen,
    // leaving only the zero balance.
    struct Caso {
        const char* nome;
        qint64 conta;
        bool ignorar, despesas;
        qint64 categoria;
        QStringList valores;
    } casos[] = {
        {"caixa geral ignorada com a conta 1", 1, true, false, 0, {"R$ 0,00"}},
        {"caixa geral ignorada em todas", 0, true, false, 0, {"R$ 2,00", "R$ 4,00", "R$ 6,00"}},
        {"apenas despesas", 0, false, true, 0, {"R$ 4,00", "R$ 4,00"}},
        {"categoria 1", 0, false, false, 1, {"R$ 1,00", "R$ 2,00", "R$ 3,00"}},
        {"todas no periodo", 0, false, false, 0, {"R$ 1,00", "R$ 2,00", "R$ 4,00", "R$ 7,00"}},
    };
    for (const Caso& c : casos) {
        FiltrosCaixa f = periodo(c.conta);
        f.ignorarCaixaGeral = c.ignorar;
        f.apenasDespesas = c.despesas;
        f.categoria_id = c.categoria;
        const QList<Linha> l = lista(f);
        EXPECT_EQ(coluna(l, ccValor), c.valores) << c.nome;
    }
    // With neither date set, the line dated after d3 counts too: 1 + 2 + 4 + 8 = 15.
    FiltrosCaixa aberto;  // no bounds at all
    EXPECT_EQ(lista(aberto).last().celulas[ccValor], "R$ 15,00");
}

// Amounts are integers in ten-thousandths, so 1234567 is 123.4567 and shows as 123,46. Halves
// round away from zero (50 gives 0,01 and -50 gives -0,01), and a negative that rounds to zero
// loses its sign, as -49 does.
TEST(TextosCaixa, MoedaEDecimalComoOServidorEscreve) {
    const struct {
        qint64 dez;
        const char* texto;
    } moedas[] = {{0, "R$ 0,00"},          {49, "R$ 0,00"},        {-49, "R$ 0,00"},          {50, "R$ 0,01"},
                  {-50, "-R$ 0,01"},       {1234567, "R$ 123,46"}, {-15000000, "-R$ 1.500,00"}, {12345678901234, "R$ 1.234.567.890,12"}};
    for (const auto& m : moedas) {
        char buf[32];
        const int n = detalhe::EscreveMoeda(buf, m.dez);
        // The text is taken by the returned length, so the check does not depend on a terminator
        // in the buffer.
        EXPECT_EQ(QString::fromLatin1(buf, n), QString::fromUtf8(m.texto)) << m.dez;
        EXPECT_EQ(MostraMoeda(Moeda{m.dez}), QString::fromUtf8(m.texto)) << m.dez;
    }
    // Missing decimals are filled up to four places, so "0.5" reads as 5000. Empty text and
    // trailing characters give no value instead of zero or a partial number.
    const struct {
        const char* texto;
        std::optional<qint64> dez;
    } decimais[] = {{"-150.0000", -1500000}, {"0.5", 5000}, {"12", 120000}, {"", std::nullopt}, {"1x", std::nullopt},
                    {"-0.1234", -1234}};
    for (const auto& d : decimais)
        EXPECT_EQ(detalhe::LeDecimal(d.texto, static_cast<qsizetype>(strlen(d.texto))), d.dez) << d.texto;
    // Rounding to cents keeps the ten-thousandths scale: -1.2350 is a tie and moves away from zero
    // to -1.24, while 1.2349 drops to 1.23.
    EXPECT_EQ(ArredondaCentavos(Moeda{-12350}), Moeda{-12400});
    EXPECT_EQ(ArredondaCentavos(Moeda{12349}), Moeda{12300});
}

}  // namespace
