// The overview run against the test database: each figure's text from small cases, the
// bindings read from the settings, the boundaries at the period's ends, the boxes a run
// empties first, a failing statement, and the day-by-day listing.
#include "caixa_teste.h"
#include "pastas_teste.h"
#include "registro.h"
#include "visao_geral.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The period SetUp puts in the boxes. Cases place dates just outside it, such as 1 April, to check
// its ends.
const QDate kIni(2026, 3, 1), kFim(2026, 3, 31);

// Values for op(). A test names only the fields it is about; the rest make a valid operation of 10
// March, inside the period, with all amounts 0.
struct Op {
    QDate data = QDate(2026, 3, 10);
    double bruto = 0, liquido = 0, custodiado = 0, reemb = 0, rec = 0;
    int invalida = 0;
};
// Values for tit(). By default an open title of 100 of kind 2, neither in custody, replaced nor
// deleted. The due date starts invalid, so each caller has to give one.
struct Tit {
    QDate vencimento;
    double valor = 100;
    int esp = 2;
    // A null that still carries the date type: tit() reads it as not settled and binds it as an
    // empty date.
    QVariant baixa = QVariant(QMetaType(QMetaType::QDate));
    double custodia = 0;
    int substituido = 0;
    int excluido = 0;
};

// Runs the overview without a window. op(), tit() and linha() put rows in the database, vincula()
// writes bindings to the settings, roda() computes into v_, and c() reads a box's text back. v_
// lives through the whole test, so a second roda() starts from the boxes the first one filled,
// which several cases rely on.
class VisaoGeralTest : public CaixaBanco {
protected:
    // Operations and clients are emptied so that counts and sums come from the test's own rows;
    // the one client made here owns every operation and title added later.
    void SetUp() override {
        CaixaBanco::SetUp();
        if (HasFatalFailure()) return;
        executa("DELETE FROM operacao");
        executa("DELETE FROM clientes");
        executa("INSERT INTO clientes (nome, cpf_cnpj) VALUES ('EMPRESA A', 112345678000195)");
        cli_ = escalar("SELECT MAX(cli_id) FROM clientes").toLongLong();
        periodo(kIni, kFim);
    }
    // An invalid date stands for an empty box, which is how a test leaves one end of the period
    // open.
    void periodo(const QDate& i, const QDate& f) {
        v_.caixas[caixa_visao::ini] = i.isValid() ? i.toString("dd/MM/yyyy") : QString();
        v_.caixas[caixa_visao::fim] = f.isValid() ? f.toString("dd/MM/yyyy") : QString();
    }
    // Returns the id of the new row by taking the highest one, which holds because nothing else
    // inserts operations meanwhile.
    qint64 op(const Op& o) {
        executa("INSERT INTO operacao (cli_id, situacao, data_2, bruto, liquido, custodiado, subtot_reemb, tot_rec, "
                "invalida) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)",
                {cli_, o.data, o.bruto, o.liquido, o.custodiado, o.reemb, o.rec, o.invalida});
        return escalar("SELECT MAX(operacao_id) FROM operacao").toLongLong();
    }
    // The settled flag is derived from the settlement date, so a title cannot be marked settled
    // without a date or the reverse.
    void tit(qint64 operacao, const Tit& t) {
        executa("INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, custodia, substituido, excluido, "
                "fechado, operacao_id, cli_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
                {t.esp, t.valor, t.vencimento, t.baixa.isNull() ? 0 : 1, t.baixa, t.custodia, t.substituido,
                 t.excluido, operacao, cli_});
    }
    bool roda() { return ExecutaVisaoGeral(strConn(), v_); }
    QString c(const char* caixa) const { return v_.texto(QLatin1String(caixa)); }
    // The key is deleted first: entries of an earlier binding, such as accounts under a mode 1,
    // would otherwise stay beside the new values.
    static void vincula(const QString& nome, const QList<QPair<QString, QString>>& valores) {
        DeleteKey(HKEY_CURRENT_USER, ChaveVinculoVisao(nome));
        SaveStrings(HKEY_CURRENT_USER, ChaveVinculoVisao(nome), valores);
    }

    PastasTeste pastas_;
    VisaoGeral v_;
    qint64 cli_ = 0;
};

TEST_F(VisaoGeralTest, IncomeIsTheOtherAccountsLessTheGeneralCash) {
    const struct {
        QList<QPair<int, const char*>> linhas;  // account, value
        // With moves in account 1 only, the text is the bare negative number, -30 or -150,5,
        // without currency sign or padded decimals; no moves at all give R$ 0,00.
        const char* mora;
    } casos[] = {
        {{{3, "100"}, {1, "30"}}, "R$ 70,00"},
        {{{1, "30"}}, "-30"},
        {{{1, "150.50"}}, "-150,5"},
        {{}, "R$ 0,00"},
    };
    for (const auto& caso : casos) {
        // Each case needs empty cash tables, or its sums would include the lines of the case
        // before.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        for (const auto& [conta, valor] : caso.linhas) linha(conta, valor, QDate(2026, 3, 5), 13);
        linha(3, "999", QDate(2026, 4, 1), 13);  // after the period
        linha(0, "999", QDate(2026, 3, 5), 13);  // account 0 counts in neither sum
        EXPECT_TRUE(roda());
        EXPECT_EQ(c("txMora"), caso.mora) << caso.mora;
        EXPECT_EQ(c("txDescontos"), "R$ 0,00");
    }
    // Category 17 feeds the discounts and 5 the services, as 13 feeds txMora. The last case left
    // no line in 13, so the income below is 12.50 + 4.00 = 16.50.
    linha(2, "12.5", QDate(2026, 3, 6), 17);
    linha(3, "4", QDate(2026, 3, 6), 5);
    roda();
    EXPECT_EQ(c("txDescontos"), "R$ 12,50");
    EXPECT_EQ(c("txServicos"), "R$ 4,00");
    // No operation: the total is the income alone.
    EXPECT_EQ(c("txOperacoes"), "0");
    EXPECT_EQ(c("txBruto"), "R$ 0,00");
    EXPECT_EQ(c("tx_acertos"), "R$ 0,00");
    EXPECT_EQ(c("txApurado"), "R$ 16,50");
}

TEST_F(VisaoGeralTest, BoundFiguresFollowTheirModeAndAccounts) {
    executa("INSERT INTO contas (conta_id, nome) VALUES (4, 'RESERVA')");
    linha(2, "1000", QDate(2026, 2, 10));   // before the period
    linha(2, "200", QDate(2026, 3, 10));
    linha(3, "50", QDate(2026, 3, 12));
    linha(4, "7000", QDate(2026, 3, 12));  // the account added after the binding
    linha(2, "5", QDate(2026, 4, 2));       // after the period
    roda();
    // Without a binding the text is a bare 0, distinct from the R$ 0,00 of a bound figure that
    // comes to nothing.
    for (const char* caixa : {"txCapSocial", "txCaixas", "txDistr", "txCL"}) EXPECT_EQ(c(caixa), "0") << caixa;

    // Account 4 has no entry at all, as when it is created after the binding was saved; its 7000
    // must stay out just like the 50 of account 3, stored as False.
    const QList<QPair<QString, QString>> contas = {
        {"Modo", "1"}, {"1", kFalso}, {"2", kVerdadeiro}, {"3", kFalso}};
    vincula("CapSocial", contas);
    vincula("Distr", contas);
    vincula("Caixas", {{"Modo", "2"}, {"Valor", "1500,5"}});
    vincula("CL", {{"Modo", "2"}, {"Valor", "-"}});
    roda();
    // Both figures have the same binding and differ only in the dates: 1000 + 200 up to 31 March
    // here, against the 200 of March alone below. The 5 of April is in neither.
    EXPECT_EQ(c("txCapSocial"), "R$ 1.200,00");  // the balance at the end date
    EXPECT_EQ(c("txDistr"), "R$ 200,00");        // the movement within the period
    EXPECT_EQ(c("txCaixas"), "R$ 1.500,50");
    EXPECT_EQ(c("txCL"), "R$ 0,00");             // an unreadable amount
    EXPECT_EQ(ModoVinculo("CapSocial"), 1);
    EXPECT_EQ(ModoVinculo("Nada"), 0);

    // Both chosen: the account created later still does not count.
    vincula("CapSocial", {{"Modo", "1"}, {"2", kVerdadeiro}, {"3", kVerdadeiro}});
    roda();
    // 1000 + 200 from account 2 and 50 from account 3.
    EXPECT_EQ(c("txCapSocial"), "R$ 1.250,00");
    // The unreadable CL counts as 0 and Distr still has its 200.
    EXPECT_EQ(c("txCLDistr"), "R$ 200,00");
    EXPECT_EQ(c("txPassivoTotal"), "R$ 1.250,00");  // no loan account
    EXPECT_EQ(c("txEmprestimos"), "R$ 0,00");
}

TEST_F(VisaoGeralTest, RealTermAndItsCuts) {
    // The term is the average of the days weighted by value: (10 x 1000 + 40 x 3000) / 4000 =
    // 32.5. Long results are cut, not rounded, to six characters with the comma, so 123.4568 reads
    // 123,45 and 33.3333 reads 33,333.
    const struct {
        QList<QPair<int, double>> titulos;  // days after the operation, value
        const char* prazo;
    } casos[] = {
        {{{10, 1000}, {40, 3000}}, "32,5"},
        {{{10, 1}, {40, 2}}, "30"},       // small values count
        {{{33, 2}, {34, 1}}, "33,333"},   // 33,3333...
        {{{123, 5432}, {124, 4568}}, "123,45"},  // 123,4568
        {{{-5, 100}}, "-5"},              // due before its operation's date
    };
    for (const auto& caso : casos) {
        executa("DELETE FROM digitacao");
        executa("DELETE FROM operacao");
        const QDate d(2026, 3, 10);
        const qint64 o = op({.data = d});
        for (const auto& [dias, valor] : caso.titulos) tit(o, {.vencimento = d.addDays(dias), .valor = valor});
        // Counted, its 400 days would pull each average far from the expected text.
        tit(o, {.vencimento = d.addDays(400), .valor = 900, .custodia = 900});  // in custody: left out
        roda();
        EXPECT_EQ(c("txpmp"), caso.prazo) << caso.prazo;
    }
}

TEST_F(VisaoGeralTest, PeriodRateAndMonthRate) {
    // efet compounds gross over net to 30 days: 1000 / 950 over 45 days gives 3.47869 %, cut to
    // 3,4786. efetMes is linear on the gross and adds the moves of categories 13 and 17 but not 5:
    // (50 + 5 + 2) / 1000 x 30 / 45 = 3.8 %.
    const struct {
        double bruto, liquido;
        int prazo;
        const char* efet;
        const char* efetMes;
    } casos[] = {
        {1000, 950, 45, "3,4786%", "3,800%"},
        {1000, 950, 30, "5,2631%", "5,700%"},
        {1000, 400, 30, "1,5%", "60,700%"},  // 150 % for 30 days is not multiplied
    };
    linha(3, "5", QDate(2026, 3, 5), 13);  // M 5
    linha(3, "2", QDate(2026, 3, 5), 17);  // D 2
    linha(3, "3", QDate(2026, 3, 5), 5);   // S 3
    for (const auto& caso : casos) {
        executa("DELETE FROM digitacao");
        executa("DELETE FROM operacao");
        const QDate d(2026, 3, 10);
        const qint64 o = op({.data = d, .bruto = caso.bruto, .liquido = caso.liquido});
        tit(o, {.vencimento = d.addDays(caso.prazo), .valor = caso.bruto});
        roda();
        EXPECT_EQ(c("txEfet"), caso.efet) << caso.efet;
        EXPECT_EQ(c("txEfetmes"), caso.efetMes) << caso.efet;
    }
    // From the last case: 1000 - 400 = 600, plus 5, 2 and 3. Here category 5 does count.
    EXPECT_EQ(c("txApurado"), "R$ 610,00");
    // No title counted in the term: the rates stay empty, also after an earlier run.
    executa("DELETE FROM digitacao");
    roda();
    // v_ still held the texts of the last case, so empty boxes mean that a run clears them first.
    EXPECT_EQ(c("txpmp"), "");
    EXPECT_EQ(c("txEfet"), "");
    EXPECT_EQ(c("txEfetmes"), "");
    // Net 0 with titles counted: empty rates.
    tit(escalar("SELECT MAX(operacao_id) FROM operacao").toLongLong(), {.vencimento = QDate(2026, 4, 1)});
    // The new title, due 22 days after its operation, gives a term again, so the net of 0 is the
    // one thing left that empties the rates.
    executa("UPDATE operacao SET liquido = 0");
    roda();
    EXPECT_EQ(c("txEfet"), "");
    EXPECT_EQ(c("txEfetmes"), "");
}

// Each title sits on one side of a rule, with amounts that differ so that a wrong total tells
// which title was misplaced. The state is taken as of 31 March: a settlement on that day counts as
// done, one on 1 April leaves the title open.
TEST_F(VisaoGeralTest, PortfolioAtTheEndDateAndItsBoundaries) {
    const qint64 antes = op({.data = QDate(2026, 2, 20), .rec = 40});  // before INI
    const qint64 dentro = op({.data = QDate(2026, 3, 10), .rec = 15});
    const qint64 depois = op({.data = QDate(2026, 4, 2), .rec = 99});  // after FIM: nowhere
    tit(antes, {.vencimento = kFim, .valor = 600});                       // due on FIM: to come
    tit(dentro, {.vencimento = QDate(2026, 4, 20), .valor = 400, .esp = 1});
    tit(dentro, {.vencimento = QDate(2026, 4, 20), .valor = 70, .esp = 1, .substituido = 1});  // out of the cheques
    tit(dentro, {.vencimento = QDate(2026, 3, 20), .valor = 200, .esp = 1, .substituido = 1});  // overdue: in both
    tit(dentro, {.vencimento = QDate(2026, 3, 15), .valor = 30, .esp = 4, .baixa = QDate(2026, 4, 1)});  // after FIM
    tit(dentro, {.vencimento = QDate(2026, 3, 15), .valor = 500, .baixa = kFim});  // settled on FIM
    tit(dentro, {.vencimento = QDate(2026, 4, 25), .valor = 80, .custodia = 80});  // in custody
    tit(depois, {.vencimento = QDate(2026, 4, 30), .valor = 5000});
    roda();
    // 600 due on the last day itself, 400 and the replaced 70. The 80 in custody and the 5000 of
    // the April operation are left out.
    EXPECT_EQ(c("txavenc"), "R$ 1.070,00");
    // 200 and the 30 that was settled only after the period.
    EXPECT_EQ(c("txvenc"), "R$ 230,00");
    EXPECT_EQ(c("txativos"), "R$ 1.300,00");
    EXPECT_EQ(c("txLiq"), "R$ 500,00");
    // 400 + 200. The replaced 70 is still to come and so missing here, which is why cheques,
    // duplicates and others add up to 1230 and not to the 1300 of the portfolio.
    EXPECT_EQ(c("txCheques"), "R$ 600,00");
    EXPECT_EQ(c("txDupli"), "R$ 600,00");
    EXPECT_EQ(c("txOutros"), "R$ 30,00");
    EXPECT_EQ(c("txDocs"), "6");  // the titles of the period's operation, whatever their state
    EXPECT_EQ(c("tx_rec"), "R$ 15,00");
    EXPECT_EQ(c("txvencidos"), "17,69%");  // 230 / 1.300
    EXPECT_EQ(c("Label11"), "* Posição acima refere-se a data de: 31/03/2026");
}

// Deleted titles of every kind beside live ones: each figure reads as without them.
TEST_F(VisaoGeralTest, DeletedTitlesAreInNoFigure) {
    const qint64 o = op({.bruto = 1000, .liquido = 950});
    tit(o, {.vencimento = QDate(2026, 4, 20), .valor = 400, .esp = 1});
    tit(o, {.vencimento = QDate(2026, 3, 20), .valor = 200});
    tit(o, {.vencimento = QDate(2026, 3, 15), .valor = 500, .baixa = kFim});
    roda();
    // A copy, because the next run writes into v_ again.
    const VisaoGeral semExcluidos = v_;
    EXPECT_EQ(c("txativos"), "R$ 600,00");
    // One deleted title for each way of being counted: to come in kinds 1, 2 and 3, overdue,
    // settled and in custody. The amounts are far above the live ones, so a leak into a sum would
    // show.
    for (const Tit& t : QList<Tit>{{.vencimento = QDate(2026, 4, 20), .valor = 7000, .esp = 1, .excluido = 1},
                                   {.vencimento = QDate(2026, 4, 22), .valor = 7100, .esp = 2, .excluido = 1},
                                   {.vencimento = QDate(2026, 4, 23), .valor = 7200, .esp = 3, .excluido = 1},
                                   {.vencimento = QDate(2026, 3, 20), .valor = 8000, .esp = 2, .excluido = 1},
                                   {.vencimento = QDate(2026, 3, 12), .valor = 9000, .baixa = kFim, .excluido = 1},
                                   {.vencimento = QDate(2026, 5, 2), .valor = 900, .custodia = 900, .excluido = 1}})
        tit(o, t);
    roda();
    // Compares the whole list of figure boxes, so a figure added to that list is checked here as
    // well.
    for (const QString& caixa : CaixasFigurasVisao())
        EXPECT_EQ(v_.texto(caixa), semExcluidos.texto(caixa)) << caixa.toStdString();
}

TEST_F(VisaoGeralTest, OverdueIndex) {
    const qint64 o = op({});
    roda();
    // With an empty portfolio there is nothing to divide by, and the index is a fixed 100 %.
    EXPECT_EQ(c("txvencidos"), "100,00%");  // nothing falls due
    EXPECT_EQ(c("txativos"), "R$ 0,00");
    tit(o, {.vencimento = QDate(2026, 4, 10), .valor = 1000});
    tit(o, {.vencimento = QDate(2026, 3, 11), .valor = 250});
    roda();
    EXPECT_EQ(c("txativos"), "R$ 1.250,00");
    // 250 overdue of 1250 in all.
    EXPECT_EQ(c("txvencidos"), "20,00%");
}

TEST_F(VisaoGeralTest, InvalidOperationCountsOnlyInTheRealTerm) {
    const QDate d(2026, 3, 10);
    const qint64 valida = op({.data = d, .bruto = 1000, .liquido = 950});
    const qint64 invalida = op({.data = d, .bruto = 7000, .liquido = 6000, .invalida = 1});
    tit(valida, {.vencimento = d.addDays(10), .valor = 1000});
    tit(invalida, {.vencimento = d.addDays(40), .valor = 3000});
    roda();
    EXPECT_EQ(c("txOperacoes"), "1");
    EXPECT_EQ(c("txBruto"), "R$ 1.000,00");
    EXPECT_EQ(c("txLiquido"), "R$ 950,00");
    // Both titles weigh in: (10 x 1000 + 40 x 3000) / 4000 = 32.5. The valid one alone would give
    // 10.
    EXPECT_EQ(c("txpmp"), "32,5");
}

TEST_F(VisaoGeralTest, ExpensesResultLoansAndBalance) {
    const qint64 o = op({.bruto = 1000, .liquido = 940, .reemb = 10, .rec = 20});
    tit(o, {.vencimento = QDate(2026, 4, 10), .valor = 1000});
    linha(1, "-30", QDate(2026, 3, 3), 121);  // light paid from the general cash
    linha(2, "20", QDate(2026, 3, 3), 121);   // and from the bank, with the opposite sign
    // Loan accounts are recognised by name, with or without the accent, in either case and in the
    // plural; OUTRA is there to be passed over.
    executa("INSERT INTO contas (conta_id, nome) VALUES (5, 'Empréstimo Ana'), (6, 'Emprestimos Socios'), "
            "(7, 'OUTRA')");
    linha(5, "1000", QDate(2025, 1, 1), 117);
    linha(6, "400", QDate(2026, 5, 1), 117);  // loans have no date bound
    roda();
    EXPECT_EQ(c("txApurado"), "R$ 50,00");   // 1000 - 940 - 10
    EXPECT_EQ(c("txDespesas"), "-R$ 50,00");  // -20 + (-30)
    EXPECT_EQ(c("txResultado"), "R$ 80,00");  // 50 + 50 - 20
    EXPECT_TRUE(v_.feliz);
    // The first ten letters of the name are dropped and the rest put in capitals, so the plural
    // keeps its S. The third column is 2.6 % of the balance: 1000 gives 26.00 and 400 gives 10.40.
    const QList<QStringList> emprestimos = {{" ANA", "R$ 1.000,00", "R$ 26,00"},
                                            {"S SOCIOS", "R$ 400,00", "R$ 10,40"},
                                            {"Total", "R$ 1.400,00", "R$ 36,40"}};
    EXPECT_EQ(v_.emprestimos, emprestimos);
    EXPECT_EQ(c("txEmprestimos"), "R$ 1.400,00");
    vincula("Caixas", {{"Modo", "2"}, {"Valor", "2000"}});
    vincula("CL", {{"Modo", "2"}, {"Valor", "100"}});
    vincula("Distr", {{"Modo", "2"}, {"Valor", "50"}});
    roda();
    // The fixed 2000 of Caixas plus the open title of 1000.
    EXPECT_EQ(c("txAtivoTotal"), "R$ 3.000,00");
    EXPECT_EQ(c("txCLDistr"), "R$ 150,00");
    EXPECT_EQ(c("txResultado2"), c("txResultado"));
    // Caixas + ativos - empréstimos - CL - distribuições.
    EXPECT_EQ(c("txPL"), "R$ 1.450,00");
    EXPECT_EQ(c("txProvisoes"), "");

    // Expenses equal to the assessed income: the sad picture.
    linha(1, "100", QDate(2026, 3, 4), 121);
    roda();
    // -20 from the bank and -30 + 100 from the general cash make 50, just level with the income,
    // and level is already not happy.
    EXPECT_EQ(c("txDespesas"), "R$ 50,00");
    EXPECT_FALSE(v_.feliz);
}

TEST_F(VisaoGeralTest, EmptyStartBoxDropsItsBound) {
    op({.data = QDate(2025, 6, 1), .bruto = 300});
    op({.data = QDate(2026, 3, 2), .bruto = 200});
    linha(3, "8", QDate(2025, 6, 1), 13);
    // With no start date the rows of June 2025 count beside those of March: 300 + 200 in
    // operations, and the 8 in txMora.
    periodo(QDate(), kFim);
    roda();
    EXPECT_EQ(c("txOperacoes"), "2");
    EXPECT_EQ(c("txBruto"), "R$ 500,00");
    EXPECT_EQ(c("txMora"), "R$ 8,00");
}

TEST_F(VisaoGeralTest, AFailedStatementIsSkippedAndReported) {
    op({.bruto = 100});
    linha(3, "10", QDate(2026, 3, 5), 13);
    // The income and expense statements fail while the categories are away.
    executa("RENAME TABLE historico_cat TO historico_cat_fora");
    // The destructor puts the table back however the test ends, so later tests find it under its
    // own name.
    struct Volta {
        ~Volta() { executa("RENAME TABLE historico_cat_fora TO historico_cat"); }
    } volta;
    EXPECT_FALSE(roda());
    EXPECT_EQ(c("txBruto"), "R$ 100,00");
    // The line of 10 exists, but its statement failed, so the figure stays at zero and the income
    // is the operation's 100 alone.
    EXPECT_EQ(c("txMora"), "R$ 0,00");
    EXPECT_EQ(c("txApurado"), "R$ 100,00");
    EXPECT_EQ(c("txativos"), "R$ 0,00");
}

TEST_F(VisaoGeralTest, DayByDayListing) {
    const qint64 o = op({.data = QDate(2026, 3, 2), .bruto = 1000, .liquido = 900});
    tit(o, {.vencimento = QDate(2026, 3, 3), .valor = 1000});
    // Starts as true so that the check below proves the call itself resets it.
    bool falhou = true;
    const QString listagem = ListagemDiariaVisao(strConn(), v_, QDate(2026, 3, 1), QDate(2026, 3, 3), falhou);
    EXPECT_FALSE(falhou);
    // On 3 March the title falls due that very day and still counts in the portfolio; the income
    // of 1000 - 900 = 100 belongs to the 2nd only.
    EXPECT_EQ(listagem,
              "01/03/2026\t0,00\t0,00\r\n"
              "02/03/2026\t100,00\t1.000,00\r\n"
              "03/03/2026\t0,00\t1.000,00\r\n");
    // The listing works on the caller's object: the period set by SetUp is gone and the boxes hold
    // the last day listed.
    EXPECT_EQ(c("TxOperacao_data_2_ini"), "03/03/2026");
    EXPECT_EQ(c("TxOperacao_data_2_fim"), "03/03/2026");
    EXPECT_EQ(ListagemDiariaVisao(strConn(), v_, QDate(2026, 3, 3), QDate(2026, 3, 1), falhou), "");
}

}  // namespace
