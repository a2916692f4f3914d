// The link of the older bank return's paid occurrences to the totals their application
// posted, as a rule on what the rows and the ledger hold: an occurrence is linked to a set
// of totals only where every set of rows (and of titles whose row is gone) that could make
// them up holds it, and no set holding it could make up other totals. No clock, and no
// order of the rows, takes part.
#include "lancamentos_antigos.h"

#include <gtest/gtest.h>

#include <string>

using namespace quelvar;

namespace {

constexpr qint64 kReal = 10000;  // ten-thousandths

// A paid occurrence: value and late interest and discount in reais (negative: not known),
// paid on day `dia` counted from 1 March 2026 (0: not known).
struct P {
    double valor;
    int dia;
    double mora = 0, desconto = 0;
    bool fracao = false;
};
// One application's totals in account 2 on day `dia`; `parou`: it stopped after its value
// total, its late interest and discount totals not written.
struct T {
    double valor;
    int dia;
    double mora = 0, desconto = 0;
    bool parou = false;
};

qint64 emDezmilesimos(double reais) { return reais < 0 ? -1 : static_cast<qint64>(reais * kReal + 0.5); }

// "L0 A S": per occurrence, linked to the totals of that index, ambiguous, or with none.
// `semRegistro`: titles the return settled whose row is gone.
std::string decide(const QList<P>& ps, const QList<T>& ts, const QList<P>& semRegistro = {}) {
    QList<PagoDoRetorno> pagos, semLinha;
    qint64 chave = 100;
    for (const P& p : ps + semRegistro) {
        PagoDoRetorno x;
        x.cnab_id = chave;
        x.digitacao_id = chave++ * 10;
        x.pago = p.dia > 0 ? QDate(2026, 3, 1).addDays(p.dia - 1) : QDate();
        x.valor = emDezmilesimos(p.valor);
        x.valorComFracao = p.fracao;
        x.mora = emDezmilesimos(p.mora);
        x.desconto = emDezmilesimos(p.desconto);
        (pagos.size() < ps.size() ? pagos : semLinha).append(x);
    }
    QList<TotaisDeUmRetorno> totais;
    qint64 linha = 1;
    for (const T& t : ts) {
        TotaisDeUmRetorno x;
        x.conta_id = 2;
        x.data = QDate(2026, 3, 1).addDays(t.dia - 1);
        x.valor = emDezmilesimos(t.valor);
        x.mora = emDezmilesimos(t.mora);
        x.desconto = emDezmilesimos(t.desconto);
        x.caixaValor = linha++;
        if (t.mora > 0 && !t.parou) x.caixaMora = linha++;
        if (t.desconto > 0 && !t.parou) x.caixaDesconto = linha++;
        if (t.parou) x.mora = x.desconto = 0;
        totais.append(x);
    }
    const QList<LigacaoDoPago> r = DecideLigacoes(pagos, totais, semLinha);
    std::string s;
    for (const LigacaoDoPago& l : r) {
        if (!s.empty()) s += ' ';
        switch (l.ligacao) {
        case LigacaoRetorno::Ligada: s += 'L' + std::to_string(l.totais); break;
        case LigacaoRetorno::Ambigua: s += 'A'; break;
        case LigacaoRetorno::SemTotais: s += 'S'; break;
        }
    }
    return s;
}

TEST(LigacaoDoRetorno, LinkedOnlyWhereEverySetThatMakesUpTheTotalsHoldsIt) {
    const struct {
        const char* caso;
        QList<P> pagos;
        QList<T> totais;
        const char* esperado;
    } casos[] = {
        {"one file of three titles, paid on two days: its latest payment dates it",
         {{1000.10, 10}, {250.25, 12, 5.5}, {99.99, 11, 0, 3}},
         {{1350.34, 12, 5.5, 3}},
         "L0 L0 L0"},
        {"two files one after the other, the later holding an earlier payment",
         {{1500.15, 11}, {1000.10, 10}, {100.01, 12}},
         {{1500.15, 11}, {1100.11, 12}},
         "L0 L1 L1"},
        {"the totals in the other order than the rows: no clock, no order needed",
         {{1500.15, 11}, {1000.10, 10}, {100.01, 12}},
         {{1100.11, 12}, {1500.15, 11}},
         "L1 L0 L0"},
        {"two files alike, the same sums on the same day: either could be either's",
         {{1000, 10}, {1000, 10}},
         {{1000, 10}, {1000, 10}},
         "A A"},
        {"two titles make up a third file's totals as one title does, but the other two files "
         "need them",
         {{700, 10}, {300, 10}, {1000, 10}},
         {{700, 10}, {300, 10}, {1000, 10}},
         "L0 L1 L2"},
        {"a title that only one file's sets hold is that file's: the next file is made without it",
         {{1000, 10, 80}, {1000, 10}, {1000, 10}},
         {{1000, 10, 80}, {2000, 10}},
         "L0 L1 L1"},
        {"two applications at one moment, one's row among the other's: only the title no other "
         "file could hold is linked",
         {{100, 10}, {100, 10}, {50, 10}},
         {{100, 10}, {150, 10}},
         "A A L1"},
        {"two files make up the only totals of the day as one title does",
         {{600, 10}, {400, 10}, {1000, 10}},
         {{1000, 10}},
         "A A A"},
        {"an application stopped before its postings, between two that posted",
         {{1000.10, 10}, {500.05, 10}, {1500.15, 11}},
         {{1000.10, 10}, {1500.15, 11}},
         "L0 S L1"},
        {"an application stopped between another's rows, its title of a value no set holds",
         {{1000.10, 10}, {500.05, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "L0 S L0"},
        {"late interest in the file but not in the row (received since): not known, the rest is",
         {{1000.10, 10, -1}, {200.02, 10}},
         {{1200.12, 10}},
         "L0 L0"},
        {"late interest not known where the total has some: the only set holds them",
         {{1000.10, 10, -1}, {200.02, 10}},
         {{1200.12, 10, 30}},
         "L0 L0"},
        {"late interest of the rows other than the total's: an amount edited since, of any of them",
         {{1000.10, 10, 30}, {200.02, 10}},
         {{1200.12, 10, 25}},
         "A A"},
        {"late interest the application stopped before writing: any the rows have",
         {{1000.10, 10, 30}, {200.02, 10}},
         {{1200.12, 10, 30, 0, true}},
         "L0 L0"},
        {"a discount total without a late-interest total: the file had none",
         {{1000.10, 10, 30, 5}, {200.02, 10}},
         {{1200.12, 10, 0, 5}},
         "A A"},
        {"a discount the total holds",
         {{1000.10, 10, 0, 12.5}, {200.02, 10}},
         {{1200.12, 10, 0, 12.5}},
         "L0 L0"},
        {"a stored value with more than two decimals: the file's may be a cent off",
         {{1000.11, 10, 0, 0, true}, {200.02, 10}},
         {{1200.12, 10}},
         "L0 L0"},
        {"a cent off where the stored value has two decimals",
         {{1000.11, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "A A"},
        {"a title no longer on file: its value is not known, its file is not linked",
         {{-1, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "A A"},
        {"a payment date not known: it counts wherever its value fits",
         {{50.05, 0}, {200.02, 10}, {150.01, 10}},
         {{250.07, 10}, {150.01, 10}},
         "L0 L0 L1"},
        {"a payment date not known out of reach of the totals' sums",
         {{500.05, 0}, {200.02, 10}},
         {{200.02, 10}},
         "S L0"},
        {"a later payment between rows of one file",
         {{1000.10, 10}, {300.03, 12}, {200.02, 10}},
         {{1200.12, 10}, {300.03, 12}},
         "L0 L1 L0"},
        {"paid on a day no totals are dated, of a value no other totals could hold",
         {{1000.10, 9}},
         {{1000.10, 10}, {500.05, 9}},
         "A"},
        {"of a value no totals could hold",
         {{1000.10, 9}, {500.05, 9}},
         {{500.05, 9}},
         "S L0"},
        {"paid within a file's span before the totals",
         {{1000.10, 1}, {200.02, 30}},
         {{1200.12, 30}},
         "L0 L0"},
        {"paid past a file's span before the totals: those no set makes up could hold any title of "
         "their dates",
         {{1000.10, 1}, {200.02, 40}},
         {{1200.12, 40}, {200.02, 40}},
         "S A"},
    };
    for (const auto& c : casos) EXPECT_EQ(decide(c.pagos, c.totais), c.esperado) << c.caso;
}

// Histories the older return allowed that give other files the same sums: each occurrence
// another history puts elsewhere is left unlinked, the rest linked to its own file.
TEST(LigacaoDoRetorno, AnotherHistoryOfTheSameRowsLeavesATitleUnlinked) {
    const struct {
        const char* caso;
        QList<P> pagos;
        QList<T> totais;
        QList<P> semRegistro;
        const char* esperado;
    } casos[] = {
        {"two workstations at one moment, their rows in between each other's",
         {{100, 10}, {100, 10}, {30, 10}, {5, 10}},
         {{130, 10}, {105, 10}},
         {},
         "A A L0 L1"},
        {"one application held at a message box while another applies a whole file",
         {{1000, 10}, {200, 10}, {300, 11}, {200, 10}},
         {{500, 11}, {1200, 10}},
         {},
         "L1 A L0 A"},
        {"the same rows in the order the held one wrote them last",
         {{1000, 10}, {200, 10}, {200, 10}, {300, 11}},
         {{500, 11}, {1200, 10}},
         {},
         "L1 A A L0"},
        {"an application stopped before its postings between another's rows",
         {{100, 10}, {100, 10}, {50, 10}},
         {{150, 10}},
         {},
         "A A L0"},
        {"the log purged: an earlier file's titles have no row, the next file's first title "
         "makes up its total",
         {{150, 10}, {30, 10}},
         {{150, 10}, {180, 10}},
         {{100, 10}, {50, 10}},
         "A L1"},
        {"the log truncated and its keys given again, round values",
         {{1000, 10}, {1000, 10}, {500, 10}},
         {{2000, 10}, {2500, 10}},
         {{1000, 10}, {1000, 10}},
         "A A L1"},
        {"a title's value edited since: its own file no longer adds up, another's title alone does",
         {{120, 10}, {50, 10}, {150, 10}, {70, 11}},
         {{150, 10}, {220, 11}},
         {},
         "S S A L1"},
    };
    for (const auto& c : casos) EXPECT_EQ(decide(c.pagos, c.totais, c.semRegistro), c.esperado) << c.caso;
}

// Where the search could look at too many sets, it stops: nothing it looked at is linked.
TEST(LigacaoDoRetorno, ASearchThatReachesItsBoundLinksNothing) {
    QList<P> pagos;
    QList<T> totais;
    // Sixty titles of round values on one day and a total that sixty could make up many ways.
    for (int i = 0; i < 60; ++i) pagos.append({500.0 * (1 + i % 3), 10});
    totais.append({15000, 10});
    const std::string r = decide(pagos, totais);
    EXPECT_EQ(r.find_first_not_of("A "), std::string::npos) << r.substr(0, 80);
}

// A large file costs about its size squared, not its size cubed: its runs are looked at
// once for the day, whichever of its occurrences they hold.
TEST(LigacaoDoRetorno, ALargeFileOfOneDayIsLinkedWhole) {
    QList<P> pagos;
    double soma = 0;
    for (int i = 0; i < 600; ++i) {
        const double v = 100 + i * 1.37;
        pagos.append({v, 10});
        soma += v;
    }
    const std::string r = decide(pagos, {{soma, 10}});
    EXPECT_EQ(r.find_first_not_of("L0 "), std::string::npos) << r.substr(0, 80);
}

}  // namespace
