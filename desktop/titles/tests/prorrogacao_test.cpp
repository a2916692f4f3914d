// Extension of a due date: the proposed date, the caption, the interest question, and
// the extension row and due date written together or not at all.
#include "prorrogacao.h"

#include "estacao_teste.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "prorrogacao_estorno_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Checks how a title's due date is extended, from the date and texts offered to the user down to
// the rows stored. The date and text functions run on literal tables without a database; the
// others run on titles inserted by the fixture, and the stored rows are read back after each
// write. A write carries the due date that was read earlier, and the tests use it both as a link
// from one extension to the next and as a guard against a stale window. This helper takes the day
// first, then the month, and fixes the year at 2026.
QDate d(int dia, int mes) { return QDate(2026, mes, dia); }

// A date later than both today and the due date is kept as typed, even on a Saturday or a holiday.
// Otherwise the proposal is the day after the later of the two, moved past weekends and holidays:
// on 02/04 with an overdue title, 03/04 is the holiday and 04-05/04 the weekend, so 06/04 comes
// out.
TEST(PropoeDataProrrogacaoTest, NeverTodayNorOnOrBeforeTheDueDate) {
    // 03/04/2026 is a holiday (Friday); 21-22/03 and 04-05/04 are weekends.
    const Feriados feriados({d(3, 4)});
    // The three input dates stand in the order of the function's arguments; a swapped pair would
    // still compile, since all are QDate.
    const struct {
        const char* caso;
        QDate nova, hoje, vencimento, esperada;
    } casos[] = {
        {"due in ten days: day after the due date, a Saturday, moved to Monday", d(12, 3), d(12, 3), d(20, 3), d(23, 3)},
        {"overdue: tomorrow", d(12, 3), d(12, 3), d(1, 3), d(13, 3)},
        {"overdue on a Friday: tomorrow is Saturday", d(13, 3), d(13, 3), d(1, 3), d(16, 3)},
        {"tomorrow a holiday before a weekend", d(2, 4), d(2, 4), d(1, 3), d(6, 4)},
        {"a date before today", d(1, 3), d(12, 3), d(10, 3), d(13, 3)},
        {"later than today but not than the due date", d(15, 3), d(12, 3), d(20, 3), d(23, 3)},
        {"on the due date", d(20, 3), d(12, 3), d(20, 3), d(23, 3)},
        {"later than both, on a Saturday: unchanged", d(28, 3), d(12, 3), d(20, 3), d(28, 3)},
        {"later than both, on a holiday: unchanged", d(3, 4), d(12, 3), d(20, 3), d(3, 4)},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PropoeDataProrrogacao(c.nova, c.hoje, c.vencimento, feriados), c.esperada) << c.caso;
}

// A kind without a name leaves its place empty, so kind 0 gives two spaces before the document,
// and an empty document leaves a trailing space.
TEST(LegendaProrrogacaoTest, KindNameAndDocument) {
    const struct {
        qint16 esp;
        const char* docto;
        const char* esperada;
    } casos[] = {
        {1, "123", " Prorrogar CHEQUE 123"},
        {2, "NF-9", " Prorrogar DUPLICATA NF-9"},
        {3, "A", " Prorrogar NOTA FISCAL A"},
        {4, "", " Prorrogar OUTROS "},
        {0, "X", " Prorrogar  X"},
    };
    for (const auto& c : casos) EXPECT_EQ(LegendaProrrogacao(c.esp, c.docto), QString::fromUtf8(c.esperada));
}

// The rate is shown without decimals, a half rounded up (2.5 gives 3, where rounding to even would
// give 2), and the days carry a thousands point, as in 1.234.
TEST(TextoMoraProrrogacaoTest, DaysRateRoundedAndAmount) {
    const struct {
        double dias, mora, valor;
        const char* dd;
        const char* taxa;
    } casos[] = {{10, 2.5, 1000, "10", "3"}, {-5, 2, 600, "-5", "2"}, {1234, 1.4, 100, "1.234", "1"}};
    for (const auto& c : casos) {
        MoraProrrogacao m;
        m.dias = c.dias;
        m.mora = c.mora;
        // Simple interest over months of 30 days: 2.5 per cent of 1000 is 25 a month, so 10 days
        // give about 8.33. The -5 days at 2 per cent on 600 give -2.
        m.valor = c.mora * c.valor / 100 / 30 * c.dias;
        const QString esperado = QStringLiteral(" Prorrogar X 1\r\nA prorrogação de ") + QLatin1String(c.dd) +
                                 QStringLiteral(" dias corrigida a ") + QLatin1String(c.taxa) +
                                 QStringLiteral("% ao mês, \r\nresultaria na mora de ") + MostraValor(m.valor) +
                                 QStringLiteral("\r\nCaso desejar que seu cliente pague por este juros, clique abaixo.");
        EXPECT_EQ(TextoMoraProrrogacao(QStringLiteral(" Prorrogar X 1"), m), esperado);
    }
    // Without a calculation the sentence keeps its full wording and only the figures are blank,
    // hence the two spaces before "dias".
    EXPECT_EQ(TextoMoraProrrogacao(QStringLiteral("L"), std::nullopt),
              QStringLiteral("L\r\nA prorrogação de  dias corrigida a % ao mês, \r\nresultaria na mora de \r\n"
                             "Caso desejar que seu cliente pague por este juros, clique abaixo."));
}

class ProrrogacaoTest : public ProrrogacaoEstornoBanco {};

TEST_F(ProrrogacaoTest, LoadsTheTitleAndItsClient) {
    Titulo t;
    t.docto = QStringLiteral("DUP-7");
    t.esp = 3;
    t.cli = kGrande;
    // This title is settled, and loading finds it all the same; refusing settled titles is left to
    // ProrrogaTitulo.
    const qint64 id = titulo(t);
    const auto c = CarregaTituloProrrogacao(strConn(), id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->docto, t.docto);
    EXPECT_EQ(c->esp, t.esp);
    EXPECT_EQ(c->vencimento, t.vencimento);
    EXPECT_EQ(ClienteProrrogacao(strConn(), id), kGrande);
    // The id after the one just generated has no row, so both lookups answer empty instead of
    // giving default values.
    EXPECT_FALSE(CarregaTituloProrrogacao(strConn(), id + 1));
    EXPECT_FALSE(ClienteProrrogacao(strConn(), id + 1));
}

// The due date passed in, not a date read by the test, sets the number of days. A zero rate still
// gives a result, with amount 0, while a title that does not exist gives none.
TEST_F(ProrrogacaoTest, InterestOfTheExtraDaysByTheDatabase) {
    const struct {
        double mora, valor;
        QDate anterior, nova;
    } casos[] = {
        {2.5, 1000, d(20, 3), d(30, 3)},
        {3, 1234.56, d(20, 3), d(20, 4)},
        // Earlier than the due date: negative days and amount.
        {2, 600, d(20, 3), d(15, 3)},
        {0, 600, d(20, 3), d(25, 3)},
    };
    for (const auto& c : casos) {
        Titulo t;
        t.mora = c.mora;
        t.valor = c.valor;
        t.vencimento = c.anterior;
        const qint64 id = titulo(t);
        const auto m = CalculaMoraProrrogacao(strConn(), id, c.anterior, c.nova);
        ASSERT_TRUE(m);
        // daysTo is signed: 20/03 to 20/04 is 31 days, and 20/03 to 15/03 is -5.
        const double dias = c.anterior.daysTo(c.nova);
        EXPECT_EQ(m->dias, dias);
        EXPECT_EQ(m->mora, c.mora);
        // The tolerance absorbs the difference between the database's arithmetic and the double
        // computed here; days and rate are compared exactly.
        EXPECT_NEAR(m->valor, c.mora * c.valor / 100 / 30 * dias, 1e-6);
        EXPECT_EQ(m->docto, t.docto);
    }
    EXPECT_FALSE(CalculaMoraProrrogacao(strConn(), 999999, d(1, 3), d(2, 3)));
}

TEST_F(ProrrogacaoTest, EachExtensionAddsARowAndMovesTheDueDate) {
    const qint64 id = tituloAberto();
    // The second step starts from the date the first one wrote, 23/03. With 20/03 again it would
    // be refused, because the write requires the stored due date to match.
    const Prorrogacao passos[] = {
        {id, d(20, 3), d(23, 3), QStringLiteral("pedido d'O cliente")},
        {id, d(23, 3), d(6, 4), QString()},
    };
    for (const Prorrogacao& p : passos) EXPECT_TRUE(GravaProrrogacao(strConn(), p));

    QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id, data_anterior, data_atual, motivo, data_operacao "
                                          "FROM prorrogacoes ORDER BY prorrogacao_id");
    for (const Prorrogacao& p : passos) {
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), id);
        EXPECT_EQ(q.value(1).toDate(), p.anterior);
        EXPECT_EQ(q.value(2).toDate(), p.atual);
        EXPECT_EQ(q.value(3).toString(), p.motivo.isNull() ? QString(QLatin1String("")) : p.motivo);
        // The time of the operation is the server's, on 10/03 at 10:00, and not the workstation's
        // date of 12/03.
        EXPECT_EQ(q.value(4).toDateTime(), QDateTime(servidor(), QTime(10, 0)));
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(valor("SELECT prorrogado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 1);
    // The title holds the date of the last step, while the earlier dates survive in the extension
    // rows.
    EXPECT_EQ(valor("SELECT vencimento FROM digitacao WHERE digitacao_id = ?", {id}).toDate(), passos[1].atual);
}

TEST_F(ProrrogacaoTest, AFailedTitleUpdateLeavesNoExtensionRow) {
    const qint64 id = tituloAberto();
    // The trigger comes after the title is created, because tituloAberto itself updates digitacao
    // and would be refused too.
    recusaDigitacao();
    EXPECT_THROW(GravaProrrogacao(strConn(), {id, d(20, 3), d(23, 3), QStringLiteral("m")}), db::Erro);
    EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
    EXPECT_EQ(valor("SELECT vencimento FROM digitacao WHERE digitacao_id = ?", {id}).toDate(), d(20, 3));
    EXPECT_EQ(valor("SELECT prorrogado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
}

// The update is guarded by the due date the window read.
TEST_F(ProrrogacaoTest, AnOtherDueDateThanTheOneReadWritesNothing) {
    const qint64 id = tituloAberto();
    // The stored due date is 20/03, so 19/03 matches nothing. A mismatch answers false; an
    // exception is kept for a failing statement, as in the trigger test above.
    EXPECT_FALSE(GravaProrrogacao(strConn(), {id, d(19, 3), d(23, 3), QStringLiteral("m")}));
    EXPECT_FALSE(GravaProrrogacao(strConn(), {999999, d(20, 3), d(23, 3), QStringLiteral("m")}));
    EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
    EXPECT_EQ(valor("SELECT vencimento FROM digitacao WHERE digitacao_id = ?", {id}).toDate(), d(20, 3));
    EXPECT_EQ(valor("SELECT prorrogado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
}

// The window read an open title; another workstation then settled it (by hand, by
// repurchase) or deleted it: the extension is refused under the lock, from the stale
// window twice and from the other workstation, and nothing is written.
TEST_F(ProrrogacaoTest, SettledOrDeletedTitleIsNotExtended) {
    // The changes have no WHERE clause, so they rely on the table holding a single title. A
    // baixado of 5 must be refused as 1 is, so a test for equality with 1 would not do.
    const struct {
        const char* caso;
        const char* mudanca;
        ResultadoProrrogacao resultado;
    } casos[] = {
        {"settled", "UPDATE digitacao SET baixado = 1, baixa = '2026-03-09', tipo_baixa = 1",
         ResultadoProrrogacao::Baixado},
        {"settled by the return file", "UPDATE digitacao SET baixado = 5", ResultadoProrrogacao::Baixado},
        {"repurchased", "UPDATE digitacao SET baixado = 1, recompra = 1", ResultadoProrrogacao::Baixado},
        {"deleted", "UPDATE digitacao SET excluido = 1", ResultadoProrrogacao::Excluido},
        {"deleted with its operation", "DELETE FROM digitacao", ResultadoProrrogacao::Excluido},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Empties the table so that the change of this case touches the new title alone.
        executa("DELETE FROM digitacao");
        const qint64 id = tituloAberto();
        const Prorrogacao p{id, d(20, 3), d(23, 3), QStringLiteral("m")};
        EstacaoTeste outra;
        outra.executa([&] { db::executar(strConn(), QString::fromLatin1(c.mudanca)); });
        for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(ProrrogaTitulo(strConn(), p), c.resultado);
        outra.executa([&] { EXPECT_EQ(ProrrogaTitulo(strConn(), p), c.resultado); });
        EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
        // Counting titles that were changed, instead of reading the title, also works for the case
        // where its row is gone: the count is 0 there as well.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE prorrogado = 1 OR vencimento <> ?", {d(20, 3)}).toInt(),
                  0);
    }
    EXPECT_EQ(kProrrogacaoTituloBaixado, QString::fromUtf8("Este título está baixado: a prorrogação não foi gravada."));
    EXPECT_EQ(kProrrogacaoTituloExcluido,
              QString::fromUtf8("Este título foi excluído: a prorrogação não foi gravada."));
}

}  // namespace
