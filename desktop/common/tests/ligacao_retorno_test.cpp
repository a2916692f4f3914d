// The link of the older bank return's paid occurrences to the totals their application
// posted, as a rule on what the rows and the ledger hold: a run of occurrences one after
// another in key order is linked to a set of totals only where it holds their sums and
// date to the cent and nothing else could. No clock takes part.
#include "lancamentos_antigos.h"

#include <gtest/gtest.h>

#include <string>

using namespace quelvar;

namespace {

constexpr qint64 kReal = 10000;  // ten-thousandths

// A paid occurrence: value and late interest and discount in reais (negative: not known),
// paid on day `dia` of March 2026 (0: not known).
struct P {
    double valor;
    int dia;
    double mora = 0, desconto = 0;
    bool fracao = false;
};
// One application's totals in account 2 on day `dia`.
struct T {
    double valor;
    int dia;
    double mora = 0, desconto = 0;
};

qint64 emDezmilesimos(double reais) { return reais < 0 ? -1 : static_cast<qint64>(reais * kReal + 0.5); }

// "L0 A S": per occurrence, linked to the totals of that index, ambiguous, or with none.
std::string decide(const QList<P>& ps, const QList<T>& ts) {
    QList<PagoDoRetorno> pagos;
    qint64 chave = 100;
    for (const P& p : ps) {
        PagoDoRetorno x;
        x.cnab_id = chave;
        x.digitacao_id = chave++ * 10;
        x.pago = p.dia > 0 ? QDate(2026, 3, p.dia) : QDate();
        x.valor = emDezmilesimos(p.valor);
        x.valorComFracao = p.fracao;
        x.mora = emDezmilesimos(p.mora);
        x.desconto = emDezmilesimos(p.desconto);
        pagos.append(x);
    }
    QList<TotaisDeUmRetorno> totais;
    qint64 linha = 1;
    for (const T& t : ts) {
        TotaisDeUmRetorno x;
        x.conta_id = 2;
        x.data = QDate(2026, 3, t.dia);
        x.valor = emDezmilesimos(t.valor);
        x.mora = emDezmilesimos(t.mora);
        x.desconto = emDezmilesimos(t.desconto);
        x.caixaValor = linha++;
        if (t.mora > 0) x.caixaMora = linha++;
        if (t.desconto > 0) x.caixaDesconto = linha++;
        totais.append(x);
    }
    const QList<LigacaoDoPago> r = DecideLigacoes(pagos, totais);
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

TEST(LigacaoDoRetorno, ARunIsLinkedOnlyWhereItAloneHoldsTheSumsAndDate) {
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
        {"a run across two files makes up a third file's totals: the third is not linked",
         {{700, 10}, {300, 10}, {1000, 10}},
         {{700, 10}, {300, 10}, {1000, 10}},
         "L0 L1 A"},
        {"two applications at one moment, one's row among the other's: the run holding the other's "
         "possible file is not linked",
         {{100, 10}, {100, 10}, {50, 10}},
         {{100, 10}, {150, 10}},
         "A A A"},
        {"a run across two files makes up the only totals of the day: none is linked",
         {{600, 10}, {400, 10}, {1000, 10}},
         {{1000, 10}},
         "A A A"},
        {"an application stopped before its postings, between two that posted",
         {{1000.10, 10}, {500.05, 10}, {1500.15, 11}},
         {{1000.10, 10}, {1500.15, 11}},
         "L0 S L1"},
        {"an application stopped between another's rows: that one's rows are not one run",
         {{1000.10, 10}, {500.05, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "S S S"},
        {"late interest in the file but not in the row (received since): not known, the rest is",
         {{1000.10, 10, -1}, {200.02, 10}},
         {{1200.12, 10}},
         "L0 L0"},
        {"late interest not known where the total has some: it could hold them, nothing proves it",
         {{1000.10, 10, -1}, {200.02, 10}},
         {{1200.12, 10, 30}},
         "A A"},
        {"late interest of the rows other than the total's",
         {{1000.10, 10, 30}, {200.02, 10}},
         {{1200.12, 10, 25}},
         "S S"},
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
         "S S"},
        {"a title no longer on file: its value is not known, its file is not linked",
         {{-1, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "A A"},
        {"a payment date not known within reach of the totals: they are not linked",
         {{50.05, 0}, {200.02, 10}},
         {{250.07, 10}},
         "S S"},
        {"a payment date not known out of reach of the totals",
         {{500.05, 0}, {200.02, 10}},
         {{200.02, 10}},
         "S L0"},
        {"a later payment between: no run crosses it",
         {{1000.10, 10}, {300.03, 12}, {200.02, 10}},
         {{1200.12, 10}, {300.03, 12}},
         "S L1 S"},
        {"paid on a day no totals are dated",
         {{1000.10, 9}},
         {{1000.10, 10}},
         "S"},
    };
    for (const auto& c : casos) EXPECT_EQ(decide(c.pagos, c.totais), c.esperado) << c.caso;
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
