// The link of the older bank return's paid occurrences to the totals their application
// posted, as a rule on what the rows and the ledger hold: the rows in key order split into
// runs, one per application's totals in ledger order; a row is linked where its run shows
// no doubt nearby. Histories are made here as the older return wrote them, with the file
// each row really went to kept aside, and no link may differ from it.
#include "ligacao_retorno.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "log_geral.h"
#include "log_teste.h"

#include <QSet>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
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
    bool lacuna = false;  // keys missing from the log right before it
    qint64 depoisDe = 0;  // a title paid again: the ledger line of the reversal before it
};
// One application's totals on day `dia` into `conta`; `parou`: it stopped after its value
// total, its late interest and discount totals not written.
struct T {
    double valor;
    int dia;
    double mora = 0, desconto = 0;
    bool parou = false;
    qint64 conta = 2;
};

qint64 emDezmilesimos(double reais) {
    return reais < 0 ? -1 : static_cast<qint64>(reais * kReal + 0.5);
}

QList<PagoDoRetorno> pagosDe(const QList<P>& ps) {
    QList<PagoDoRetorno> pagos;
    qint64 chave = 100;
    for (const P& p : ps) {
        PagoDoRetorno x;
        x.cnab_id = chave;
        x.digitacao_id = chave++ * 10;
        x.pago = p.dia > 0 ? QDate(2026, 3, 1).addDays(p.dia - 1) : QDate();
        x.valor = emDezmilesimos(p.valor);
        x.valorComFracao = p.fracao;
        x.mora = emDezmilesimos(p.mora);
        x.desconto = emDezmilesimos(p.desconto);
        x.lacunaAntes = p.lacuna;
        x.totaisDepoisDe = p.depoisDe;
        pagos.append(x);
    }
    return pagos;
}

QList<TotaisDeUmRetorno> totaisDe(const QList<T>& ts) {
    QList<TotaisDeUmRetorno> totais;
    qint64 linha = 1;
    for (const T& t : ts) {
        TotaisDeUmRetorno x;
        x.conta_id = t.conta;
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
    return totais;
}

// "L0 A S": per occurrence, linked to the totals of that index, left unlinked among files
// that all posted, or left unlinked where it could be a stopped application's too.
std::string decide(const QList<P>& ps, const QList<T>& ts, bool lacunaNoFim = false) {
    const QList<LigacaoDoPago> r = DecideLigacoes(pagosDe(ps), totaisDe(ts), lacunaNoFim);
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

// Per occurrence, the checks that doubted its run ("Sobra+Segura"), "-" where none did.
std::string razoes(const QList<LigacaoDoPago>& r) {
    static const std::pair<DuvidaDoTrecho, const char*> kNomes[] = {
        {DuvidaDoTrecho::Sobra, "Sobra"},
        {DuvidaDoTrecho::Inicio, "Inicio"},
        {DuvidaDoTrecho::Purga, "Purga"},
        {DuvidaDoTrecho::LinhaDeOutro, "LinhaDeOutro"},
        {DuvidaDoTrecho::SobraPerto, "SobraPerto"},
        {DuvidaDoTrecho::OutroTrecho, "OutroTrecho"},
        {DuvidaDoTrecho::Segura, "Segura"},
        {DuvidaDoTrecho::SeguraAteOsSeus, "SeguraAteOsSeus"},
        {DuvidaDoTrecho::AoMesmoTempo, "AoMesmoTempo"},
        {DuvidaDoTrecho::ParCurto, "ParCurto"},
        {DuvidaDoTrecho::Edicao, "Edicao"},
        {DuvidaDoTrecho::Cruzadas, "Cruzadas"},
        {DuvidaDoTrecho::EdicaoAdiante, "EdicaoAdiante"},
    };
    std::string s;
    for (const LigacaoDoPago& l : r) {
        if (!s.empty()) s += ' ';
        std::string deste;
        quint32 resto = l.duvidas;
        for (const auto& [razao, nome] : kNomes)
            if (l.duvidas & static_cast<quint32>(razao)) {
                deste += deste.empty() ? nome : std::string("+") + nome;
                resto &= ~static_cast<quint32>(razao);
            }
        if (resto) deste += "+?";
        s += deste.empty() ? "-" : deste;
    }
    return s;
}

// The checks that doubted any run, as razoes names them.
std::string razoesDe(const QList<LigacaoDoPago>& r) {
    quint32 todas = 0;
    for (const LigacaoDoPago& l : r) todas |= l.duvidas;
    LigacaoDoPago uma;
    uma.duvidas = todas;
    return razoes({uma});
}

std::string razoes(const QList<P>& ps, const QList<T>& ts) { return razoes(DecideLigacoes(pagosDe(ps), totaisDe(ts))); }

// A title's later rows, each after the reversal line that reopened it before: (rows, reversal
// lines below the mark, reversal lines in all, its last row still settles it) -> (row, line).
TEST(LigacaoDoRetorno, ATitlePaidAgainIsBoundOnlyWhereEveryReopeningLeftItsLine) {
    const struct {
        const char* caso;
        QList<qint64> linhas, abaixo;
        qsizetype estornos;
        bool quitado;
        QList<std::pair<qint64, qint64>> esperado;
    } casos[] = {
        {"paid, reversed, paid again and settled so", {10, 20}, {15}, 1, true, {{20, 15}}},
        {"paid twice, reversed twice (the second since the mark)", {10, 20}, {15}, 2, false, {{20, 15}}},
        {"paid twice and reopened after the second with no line: a reversal failed", {10, 20}, {15}, 1, false, {}},
        {"paid three times, one reopening left no line", {10, 20, 30}, {15}, 1, true, {}},
        {"paid three times, each reopening with its line", {10, 20, 30}, {15, 25}, 2, true, {{20, 15}, {30, 25}}},
        {"paid three times, the second reversal since the mark", {10, 20, 30}, {15}, 2, true, {{20, 15}}},
        {"paid twice, its only reversal since the mark", {10, 20}, {}, 1, true, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(LimitesDoPagoDeNovo(c.linhas, c.abaixo, c.estornos, c.quitado), c.esperado) << c.caso;
}

TEST(LigacaoDoRetorno, TheSplitLinksWhereNothingNearShowsDoubt) {
    const struct {
        const char* caso;
        QList<P> pagos;
        QList<T> totais;
        const char* esperado;
        const char* duvidas;  // per occurrence, the checks that doubted its run
    } casos[] = {
        {"one file of three titles, paid on two days: its latest payment dates it",
         {{1000.10, 10}, {250.25, 12, 5.5}, {99.99, 11, 0, 3}},
         {{1350.34, 12, 5.5, 3}},
         "L0 L0 L0",
         "- - -"},
        {"three files one after the other, the later holding an earlier payment",
         {{1500.15, 11}, {1000.10, 10}, {100.01, 12}, {70.07, 12}},
         {{1500.15, 11}, {1100.11, 12}, {70.07, 12}},
         "L0 L1 L1 L2",
         "- - - -"},
        {"late interest in the file but not in the row (received since)",
         {{1000.10, 10, -1}, {200.02, 10}, {33.33, 10}},
         {{1200.12, 10, 30}, {33.33, 10}},
         "L0 L0 L1",
         "- - -"},
        {"late interest the application stopped before writing",
         {{1000.10, 10, 30}, {200.02, 10}, {33.33, 10}},
         {{1200.12, 10, 30, 0, true}, {33.33, 10}},
         "L0 L0 L1",
         "- - -"},
        {"a stored value with more than two decimals: the file's may be a cent off",
         {{1000.11, 10, 0, 0, true}, {200.02, 10}, {33.33, 10}},
         {{1200.12, 10}, {33.33, 10}},
         "L0 L0 L1",
         "- - -"},
        {"the same late interest of the rows other than the total's: an edit, doubt beside it",
         {{1000.10, 10, 30}, {200.02, 10}, {33.33, 10}},
         {{1200.12, 10, 25}, {33.33, 10}},
         "S S S",
         "- - Sobra+Inicio"},
        {"a discount total without a late-interest total: the file had none",
         {{1000.10, 10, 30, 5}, {200.02, 10}},
         {{1200.12, 10, 0, 5}},
         "S S",
         "- -"},
        {"a cent off where the stored value has two decimals",
         {{1000.11, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "S S",
         "- -"},
        {"a title no longer on file: its value is not known, its file is not linked",
         {{-1, 10}, {200.02, 10}},
         {{1200.12, 10}},
         "S S",
         "- -"},
        {"paid past a file's span before its totals",
         {{1000.10, 1}, {200.02, 40}},
         {{1200.12, 40}},
         "S S",
         "- -"},
        {"two files alike side by side: either could be either's",
         {{1000, 10}, {1000, 10}, {7.77, 11}, {8.88, 12}, {9.99, 13}},
         {{1000, 10, 0, 0, false, 2}, {1000, 10, 0, 0, false, 3}, {7.77, 11}, {8.88, 12}, {9.99, 13}},
         "A A L2 L3 L4",
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto "
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto - - -"},
        {"a group of one file with the sums of a group of the next (700 + 300 beside 1000)",
         {{700, 10}, {300, 10}, {1000, 10}, {5.55, 11}, {6.66, 12}, {4.44, 13}},
         {{1000, 10}, {1000, 10, 0, 0, false, 3}, {5.55, 11}, {6.66, 12}, {4.44, 13}},
         "A A A L2 L3 L4",
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto "
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto "
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto - - -"},
        {"a title reopened and paid again, its row starting a file three on: a hold could swap the "
         "starts of its value (the first file's too: an application held across more files than the "
         "doubt reaches could have begun it), never move the file between, none of whose starts has it",
         {{590490.21, 15}, {65610.35, 11}, {590490.21, 10}, {10.03, 14}, {90.11, 10}, {7290.14, 14},
          {590490.21, 10}},
         {{656100.56, 15, 0, 0, false, 4}, {590590.35, 14, 0, 0, false, 4}, {7290.14, 14, 0, 0, false, 1},
          {590490.21, 10, 0, 0, false, 3}},
         "A A A A A L2 S",
         "Segura Segura Segura+SeguraAteOsSeus+AoMesmoTempo Segura+SeguraAteOsSeus+AoMesmoTempo "
         "Segura+SeguraAteOsSeus+AoMesmoTempo - OutroTrecho+SeguraAteOsSeus+AoMesmoTempo"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(decide(c.pagos, c.totais), c.esperado) << c.caso;
        EXPECT_EQ(razoes(c.pagos, c.totais), c.duvidas) << c.caso;
    }
}

// The histories the older return allowed that break or bend the split: the rows they leave
// in doubt are not linked, and the doubt reaches no farther than the files around them.
TEST(LigacaoDoRetorno, DoubtStaysWhereTheRowsShowIt) {
    const struct {
        const char* caso;
        QList<P> pagos;
        QList<T> totais;
        const char* esperado;
        const char* duvidas;  // per occurrence, the checks that doubted its run
    } casos[] = {
        {"two workstations at one moment, their rows one and one, one of each alike: the split "
         "fits and both files are in doubt; the rows could also split otherwise, one left over",
         {{11.17, 9}, {100, 10}, {130, 10}, {100, 10}, {5, 10}, {23.29, 12}, {37.41, 13}, {52.63, 14}},
         {{11.17, 9}, {230, 10, 0, 0, false, 3}, {105, 10}, {23.29, 12}, {37.41, 13}, {52.63, 14}},
         "L0 S S A A L3 L4 L5",
         "- OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto "
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto "
         "Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto - - -"},
        {"one application held at a message box while another applies a whole file",
         {{11.17, 9}, {23.29, 9}, {1000, 10}, {200, 10}, {300, 11}, {250, 10}, {37.41, 12}, {52.63, 13},
          {68.09, 14}, {79.13, 15}},
         {{11.17, 9}, {23.29, 9}, {500, 11}, {1250, 10, 0, 0, false, 3}, {37.41, 12}, {52.63, 13}, {68.09, 14},
          {79.13, 15}},
         "L0 S S S S S S L5 L6 L7",
         "- Sobra - - - - Sobra - - -"},
        {"an application stopped after its rows between two files (into one account, the whole log: the "
         "rows worth more than its 500,05 are files' rows)",
         {{11.17, 9}, {23.29, 9}, {1000.10, 10}, {500.05, 10}, {1500.15, 11}, {37.41, 12}, {52.63, 13}},
         {{11.17, 9}, {23.29, 9}, {1000.10, 10}, {1500.15, 11}, {37.41, 12}, {52.63, 13}},
         "L0 L1 A S A L4 L5",
         "- - Sobra - Sobra - -"},
        {"the smallest edit: a title of the second file raised to the value of the first's, the "
         "first file's sum still right",
         {{1500, 10}, {1000, 10}, {500, 10}, {1500, 10}, {7.71, 11}, {8.93, 12}},
         {{3000, 10, 0, 0, false, 3}, {500, 10, 0, 0, false, 2}, {7.71, 11}, {8.93, 12}},
         "S S S S S L3",
         "Sobra+SobraPerto+OutroTrecho Sobra+SobraPerto+OutroTrecho Sobra+SobraPerto+OutroTrecho - Sobra -"},
        {"one edit chaining across a boundary: X (into 4) posted 500,00 with 20,00 of late interest and "
         "500,00, Y (the next day) 500,00 and 500,00; X's first raised to 1.000,00, every later boundary "
         "shifts by a 500,00 and Y's last is left over: X's first is not linked alone",
         {{1000, 10, 20}, {500, 10}, {500, 11}, {500, 11}, {37.41, 12}, {52.63, 13}, {68.09, 14}, {79.13, 15},
          {81.19, 16}, {93.07, 17}},
         {{1000, 10, 20, 0, false, 4}, {1000, 11}, {37.41, 12}, {52.63, 13}, {68.09, 14}, {79.13, 15}, {81.19, 16},
          {93.07, 17}},
         "S S S S S L3 L4 L5 L6 L7",
         "Edicao Sobra+SobraPerto+OutroTrecho Sobra+SobraPerto+OutroTrecho - Sobra - - - - -"},
        {"the same lowered: X (into 4) 800,00 and 200,00, Y (into 2) 500,00 and 700,00, Z (into 3) "
         "500,00 and 250,00; X's first lowered to 300,00, X's run takes Y's first, Y's takes Z's, and "
         "Z's last and its totals are left over: Y's first is not linked to X",
         {{300, 10}, {200, 10}, {500, 10}, {700, 11}, {500, 11}, {250, 12}, {37.41, 13}, {52.63, 14}, {68.09, 15},
          {79.13, 16}, {81.19, 17}, {93.07, 18}},
         {{1000, 10, 0, 0, false, 4}, {1200, 11}, {750, 12, 0, 0, false, 3}, {37.41, 13}, {52.63, 14}, {68.09, 15},
          {79.13, 16}, {81.19, 17}, {93.07, 18}},
         "S S S S S S S L4 L5 L6 L7 L8",
         "Edicao Edicao Edicao Sobra+OutroTrecho Sobra+OutroTrecho - Sobra - - - - -"},
        {"one edit beside a hold: X (into 4, dated day 11) writes 1.000,00 and stops while Y (into 2, "
         "dated day 10) writes 1.000,00 and its totals, X writes 500,00 and its totals 1.500,00, and "
         "X's 500,00 is edited to 1.500,00 since: X's first is left over, and X's run must not be "
         "linked as making its totals up alone",
         {{1000, 11}, {1000, 10}, {1500, 11}, {37.41, 12}, {52.63, 13}, {68.09, 14}, {79.13, 15}},
         {{1000, 10}, {1500, 11, 0, 0, false, 4}, {37.41, 12}, {52.63, 13}, {68.09, 14}, {79.13, 15}},
         "S S S L2 L3 L4 L5",
         "- Sobra EdicaoAdiante - - - -"},
        {"one edit beside a hold whose row left over the next file could hold: X (into 4, dated day 10) "
         "writes 1.000,00 and stops while Y (into 4, dated day 11) is applied whole, X writes 1.500,00 and "
         "500,00 and its totals 3.000,00, and X's 500,00 is edited to 1.500,00 since: X's last two make "
         "its totals up alone, and must not be linked",
         {{11.17, 9}, {23.29, 9}, {1000, 10}, {600, 11}, {300, 11}, {1500, 10}, {1500, 10}, {37.41, 12},
          {52.63, 13}, {68.09, 14}, {79.13, 15}, {81.19, 16}},
         {{11.17, 9}, {23.29, 9}, {900, 11, 0, 0, false, 4}, {3000, 10, 0, 0, false, 4}, {37.41, 12}, {52.63, 13},
          {68.09, 14}, {79.13, 15}, {81.19, 16}},
         "L0 S S S S S S L4 L5 L6 L7 L8",
         "- Sobra - Sobra Sobra EdicaoAdiante EdicaoAdiante - - - - -"},
        {"a start of 300,00 two runs on from a start of 300,00, paid by the earlier's date, the "
         "earlier's paid by the date of a third run on starting so too: a hold could have swapped them "
         "into the held application's own totals, though the run between starts with nothing a hold "
         "displaced",
         {{11.17, 9}, {300, 12}, {101.37, 12}, {112.59, 12}, {123.71, 12}, {134.83, 12}, {145.97, 12},
          {156.09, 12}, {167.21, 12}, {178.33, 12}, {300, 12}, {211.43, 12}, {222.57, 12}, {233.69, 12},
          {244.71, 12}, {255.83, 12}, {266.97, 12}, {277.09, 12}, {288.21, 12}, {411.19, 12}, {422.31, 12},
          {433.47, 12}, {444.59, 12}, {455.61, 12}, {466.73, 12}, {477.87, 12}, {488.99, 12}, {300, 12},
          {511.13, 12}, {522.27, 12}, {533.39, 12}, {544.41, 12}, {555.53, 12}, {566.67, 12}, {577.79, 12},
          {37.41, 13}, {52.63, 14}, {68.09, 15}, {79.13, 16}, {81.19, 17}},
         {{11.17, 9}, {1420.10, 12}, {2300.50, 12, 0, 0, false, 3}, {3600.76, 12, 0, 0, false, 4}, {4111.19, 12},
          {37.41, 13}, {52.63, 14}, {68.09, 15}, {79.13, 16}, {81.19, 17}},
         "L0 S S S S S S S S S A A A A A A A A A L3 L3 L3 L3 L3 L3 L3 L3 A A A A A A A A L5 L6 L7 L8 L9",
         "- OutroTrecho+SeguraAteOsSeus OutroTrecho+SeguraAteOsSeus OutroTrecho+SeguraAteOsSeus "
         "OutroTrecho+SeguraAteOsSeus OutroTrecho+SeguraAteOsSeus OutroTrecho+SeguraAteOsSeus "
         "OutroTrecho+SeguraAteOsSeus OutroTrecho+SeguraAteOsSeus OutroTrecho+SeguraAteOsSeus "
         "SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus "
         "SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus - - - - - - - - SeguraAteOsSeus SeguraAteOsSeus "
         "SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus SeguraAteOsSeus - "
         "- - - -"},
        {"a file's totals left over two runs on, of the value of a file before, which its rows could "
         "make up by their dates: that file is in doubt, with nothing left over beside it",
         {{500.05, 10}, {250.25, 10}, {37.41, 11}, {52.63, 12}, {68.09, 13}, {79.13, 14}, {81.19, 15},
          {93.07, 16}, {11.17, 17}, {23.29, 18}},
         {{750.30, 10}, {37.41, 11}, {52.63, 12}, {750.30, 12, 0, 0, false, 3}, {68.09, 13}, {79.13, 14},
          {81.19, 15}, {93.07, 16}, {11.17, 17}, {23.29, 18}},
         "A A L1 A A L5 L6 L7 L8 L9",
         "SobraPerto SobraPerto - Sobra Sobra - - - - -"},
        {"three plain files, the first's total made up by chance by the second's last six titles and "
         "the third's first two: the first is in doubt, and the two after are linked, as no hold leaves "
         "the rows around those eight the way they are",
         {{11.17, 9}, {23.29, 9}, {550.61, 10}, {2373.55, 10}, {2292.42, 10}, {466.24, 10}, {1361.76, 10},
          {9397.29, 10}, {1797.81, 10}, {890.88, 10}, {2170.01, 10}, {3512.77, 10}, {353.15, 10}, {479.77, 10},
          {4405.84, 10}, {2909.56, 10}, {593.51, 10}, {2017.26, 10}, {3155.48, 10}, {404.08, 10}, {4869.46, 10},
          {2760.42, 10}, {1225.63, 10}, {296.58, 10}, {37.41, 12}, {52.63, 13}, {68.09, 14}, {79.13, 15}},
         {{11.17, 9}, {23.29, 9}, {16441.87, 10}, {16519.79, 10, 0, 0, false, 3}, {15322.42, 10, 0, 0, false, 4},
          {37.41, 12}, {52.63, 13}, {68.09, 14}, {79.13, 15}},
         "L0 L1 S S S S S S L3 L3 L3 L3 L3 L3 L3 L3 L4 L4 L4 L4 L4 L4 L4 L4 L5 L6 L7 L8",
         "- - OutroTrecho OutroTrecho OutroTrecho OutroTrecho OutroTrecho OutroTrecho - - - - - - - - - - - - - - - - - - "
         "- -"},
        {"the log's oldest rows purged: the totals of their files are left over, and the files near "
         "the missing keys could be anyone's",
         {{11.17, 9, 0, 0, false, true}, {23.29, 9}, {37.41, 10}, {52.63, 11}, {68.09, 12}, {79.13, 13}},
         {{500, 5}, {600, 6}, {700, 7}, {11.17, 9}, {23.29, 9}, {37.41, 10}, {52.63, 11}, {68.09, 12}, {79.13, 13}},
         "S S S S L7 L8",
         "Purga Purga Purga Purga - -"},
        {"the log emptied and its keys given again: the totals before its first row are of rows it no "
         "longer has",
         {{11.17, 9}, {23.29, 9}, {37.41, 10}},
         {{500, 5}, {600, 6}, {11.17, 9}, {23.29, 9}, {37.41, 10}},
         "L2 L3 L4",
         "- - -"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(decide(c.pagos, c.totais), c.esperado) << c.caso;
        EXPECT_EQ(razoes(c.pagos, c.totais), c.duvidas) << c.caso;
    }
}

// Files of whole hundreds into one account, the whole log, no key missing: another start
// making a run's totals up puts the runs in doubt, yet where the rows come to what the totals
// do no row can be one an application that stopped wrote, so none is taken for one. A row
// left over bounds that by its value: the rows worth up to it could be, the rows worth more
// could not.
TEST(LigacaoDoRetorno, ARowWorthMoreThanTheLogLeavesOverIsAFilesRow) {
    const QList<P> antes{{11.17, 9}, {23.29, 9}};
    const QList<P> arquivos{{500, 10}, {300, 10}, {500, 10}, {300, 10}};
    // Files of one title after them, farther than the doubt reaches.
    QList<P> depois;
    QList<T> totais{{11.17, 9}, {23.29, 9}, {800, 10}, {800, 10}};
    for (int k = 0; k < 8; ++k) {
        depois.append({37.41 + 11.03 * k, 12 + k});
        totais.append({37.41 + 11.03 * k, 12 + k});
    }
    const struct {
        const char* caso;
        QList<P> parada;       // rows an application that stopped wrote after the two files
        QList<qint64> contas;  // the accounts of the two files' totals
        bool lacuna;           // keys missing before the last row
        double baixado;        // the first file's 300,00 as its title holds it now
        const char* esperado;
        double desconhecido = 0;   // a last row whose title is no longer on file (-1)
        bool lacunaNoFim = false;  // keys given after the last row
    } casos[] = {
        {"nothing stopped: asked among the files", {}, {2, 2}, false, 300, "L0 L1 A A A A L4 L5 L6 L7 L8 L9 L10 L11"},
        {"an application stopped after a 500,00: every row worth up to it could be its", {{500, 10}}, {2, 2}, false,
         300, "L0 S S S S S S S L5 L6 L7 L8 L9 L10 L11"},
        {"an application stopped after a 300,00: the rows of 500,00 are files' rows", {{300, 10}}, {2, 2}, false, 300,
         "L0 S A S A S S S L5 L6 L7 L8 L9 L10 L11"},
        {"the two files into two accounts: the files near could all be another account's", {}, {2, 3}, false, 300,
         "L0 L1 S S S S L4 L5 L6 L7 L8 L9 L10 L11"},
        {"keys missing, far from them: the rows no longer there could be worth anything", {}, {2, 2}, true, 300,
         "L0 L1 S S S S L4 L5 L6 S S S S S"},
        {"a title no longer on file, far from them: its row could be worth anything", {}, {2, 2}, false, 300,
         "L0 L1 S S S S L4 L5 L6 L7 L8 L9 L10 S S", -1},
        {"keys given after the last row, far from them", {}, {2, 2}, false, 300, "L0 L1 S S S S L4 L5 L6 L7 S S S S", 0,
         true},
        {"a title lowered by 100,00 since, beside an application stopped after a 100,00: the rows come to the "
         "totals, yet a file is left over",
         {{100, 10}}, {2, 2}, false, 200, "L0 S S S S S S S L5 L6 L7 L8 L9 L10 L11"},
    };
    for (const auto& c : casos) {
        QList<P> deles = arquivos;
        deles[1].valor = c.baixado;
        QList<P> pagos = antes + deles + c.parada + depois;
        pagos.last().lacuna = c.lacuna;
        if (c.desconhecido < 0) pagos.append({c.desconhecido, 20});
        QList<T> ts = totais;
        ts[2].conta = c.contas[0];
        ts[3].conta = c.contas[1];
        EXPECT_EQ(decide(pagos, ts, c.lacunaNoFim), c.esperado) << c.caso;
        // The doubt is the other start's, whatever is left over.
        if (c.baixado == 300) {
            EXPECT_NE(razoesDe(DecideLigacoes(pagosDe(pagos), totaisDe(ts), c.lacunaNoFim)).find("OutroTrecho"),
                      std::string::npos)
                << c.caso;
        }
    }
}

// A row left unlinked is asked about, or refused, by the files near it: the held application's
// own totals three files later are among them.
TEST(LigacaoDoRetorno, ARowLeftOverCouldBeAnyFileNearIt) {
    const QList<P> pagos{{11.17, 9}, {1000, 10}, {200.02, 10}, {300.03, 10}, {400.04, 10}, {250, 10}, {37.41, 12}};
    const QList<T> totais{{11.17, 9}, {200.02, 10}, {300.03, 10}, {400.04, 10, 0, 0, false, 4},
                          {1250, 10, 0, 0, false, 3}, {37.41, 12}};
    const QList<LigacaoDoPago> r = DecideLigacoes(pagosDe(pagos), totaisDe(totais));
    ASSERT_EQ(r.size(), 7);
    // Left over, so it could be a stopped application's too.
    EXPECT_EQ(r[1].ligacao, LigacaoRetorno::SemTotais);
    EXPECT_TRUE(r[1].arquivos.contains(4)) << "the held file's totals";
    EXPECT_EQ(r[5].ligacao, LigacaoRetorno::SemTotais);
    EXPECT_TRUE(r[5].arquivos.contains(4));
    for (int i : {1, 5}) EXPECT_FALSE(r[i].arquivos.contains(0)) << "dated before the payment";
}

// A title paid again was written after the reversal that reopened it: the files posted before
// that line are not among its own, though dated on its payment.
TEST(LigacaoDoRetorno, ATitlePaidAgainCouldBeNoFilePostedBeforeItsReversal) {
    const QList<T> totais{{11.17, 9}, {800, 10}, {800, 10}, {37.41, 12}};  // value lines 1 to 4
    for (const qint64 depoisDe : {0, 2}) {
        const QList<P> pagos{{11.17, 9}, {500, 10}, {300, 10}, {500, 10}, {300, 10, 0, 0, false, false, depoisDe},
                             {37.41, 12}};
        const QList<LigacaoDoPago> r = DecideLigacoes(pagosDe(pagos), totaisDe(totais));
        ASSERT_EQ(r[4].ligacao, LigacaoRetorno::Ambigua) << depoisDe;
        EXPECT_EQ(r[4].arquivos.contains(1), depoisDe == 0) << depoisDe;
        EXPECT_TRUE(r[4].arquivos.contains(2)) << depoisDe;
        EXPECT_TRUE(r[1].arquivos.contains(1)) << "another row's files stay " << depoisDe;
    }
}

// A file of any size is linked or left unlinked, never a crash; a large one costs about its
// size.
TEST(LigacaoDoRetorno, LargeFilesAreLinkedWhole) {
    for (const int tamanho : {600, 40000}) {
        QList<P> pagos;
        double soma = 0;
        for (int i = 0; i < tamanho; ++i) {
            const double v = 100 + (i % 997) * 1.37;
            pagos.append({v, 10});
            soma += v;
        }
        pagos.append({12.34, 11});
        const std::string r = decide(pagos, {{soma, 10}, {12.34, 11}});
        EXPECT_EQ(r.find_first_not_of("L0 "), static_cast<size_t>(tamanho) * 3 + 1) << tamanho;
    }
}

// Histories written as the older return wrote them, the file each row went to kept aside.
struct Historia {
    QList<PagoDoRetorno> pagos;
    QList<TotaisDeUmRetorno> totais;
    std::vector<int> verdade;  // per row: the index of its application's totals, -1 none
    bool lacunaNoFim = false;
};

struct AplicacaoGerada {
    std::vector<PagoDoRetorno> linhas;
    qint64 conta = 2;
    int parada = 0;  // 0 whole, 1 before its totals, 2 after its value total
};

enum class Desvio { Nenhum, Intercala, Segura, Para, Edita, Purga, Todos };

// A month of applications one after another, a few of them departing as `desvio` says.
// `redondos`: every title 500, 1.000 or 1.500, files of one to four; else any cents,
// files of one to twelve. `umaConta`: every file into account 2.
Historia historia(std::mt19937& g, bool redondos, Desvio qual, int quantas, double parteDesviada,
                  bool umaConta = false) {
    std::uniform_real_distribution<double> u(0, 1);
    // Every departure at once: each application's own drawn among them.
    const auto sorteia = [&] { return qual == Desvio::Todos ? static_cast<Desvio>(1 + g() % 5) : qual; };
    std::vector<AplicacaoGerada> apps;
    int dia = 1;
    for (int a = 0; a < quantas; ++a) {
        AplicacaoGerada ap;
        ap.conta = 2 + static_cast<qint64>(g() % 3);
        if (umaConta) ap.conta = 2;
        if (u(g) < 0.3) ++dia;
        const int n = redondos ? 1 + static_cast<int>(g() % 4) : 1 + static_cast<int>(g() % 12);
        for (int i = 0; i < n; ++i) {
            PagoDoRetorno p;
            p.valor = redondos ? 500 * kReal * (1 + static_cast<qint64>(g() % 3))
                               : (50 * 100 + static_cast<qint64>(g() % (4950 * 100))) * 100;
            p.mora = u(g) < 0.2 ? (redondos ? 10 * kReal * (1 + static_cast<qint64>(g() % 2))
                                            : (1 + static_cast<qint64>(g() % 9999)) * 100)
                                : 0;
            p.desconto = u(g) < 0.1 ? (redondos ? 5 * kReal : (1 + static_cast<qint64>(g() % 5000)) * 100) : 0;
            p.pago = QDate(2026, 1, 1).addDays(dia - static_cast<int>(g() % (redondos ? 2 : 6)));
            ap.linhas.push_back(p);
        }
        apps.push_back(ap);
    }
    // The order rows and totals were written in: (application, row) or (application, -1) for
    // its totals.
    std::vector<std::pair<int, int>> ordem;
    std::vector<int> fimDasTotais;
    for (int a = 0; a < quantas;) {
        const bool desvia = u(g) < parteDesviada;
        const Desvio desvio = sorteia();
        if (desvia && desvio == Desvio::Intercala && a + 1 < quantas) {
            // Two workstations' rows in between each other's, their totals as each finished.
            size_t i = 0, j = 0;
            const size_t na = apps[a].linhas.size(), nb = apps[a + 1].linhas.size();
            while (i < na || j < nb) {
                if (j >= nb || (i < na && g() % 2)) ordem.push_back({a, static_cast<int>(i++)});
                else ordem.push_back({a + 1, static_cast<int>(j++)});
            }
            if (g() % 2) ordem.insert(ordem.end(), {{a, -1}, {a + 1, -1}});
            else ordem.insert(ordem.end(), {{a + 1, -1}, {a, -1}});
            a += 2;
            continue;
        }
        if (desvia && desvio == Desvio::Segura && a + 1 < quantas) {
            // Held at a message box after some rows while others apply one to three whole files.
            const int k = static_cast<int>(g() % apps[a].linhas.size());
            for (int i = 0; i < k; ++i) ordem.push_back({a, i});
            const int outras = std::min(quantas - a - 1, 1 + static_cast<int>(g() % 3));
            for (int b = a + 1; b <= a + outras; ++b) {
                for (int i = 0; i < static_cast<int>(apps[b].linhas.size()); ++i) ordem.push_back({b, i});
                ordem.push_back({b, -1});
            }
            for (int i = k; i < static_cast<int>(apps[a].linhas.size()); ++i) ordem.push_back({a, i});
            ordem.push_back({a, -1});
            a += outras + 1;
            continue;
        }
        if (desvia && desvio == Desvio::Para) apps[a].parada = 1 + static_cast<int>(g() % 2);
        for (int i = 0; i < static_cast<int>(apps[a].linhas.size()); ++i) ordem.push_back({a, i});
        ordem.push_back({a, -1});
        ++a;
    }
    Historia h;
    std::vector<int> totaisDe(static_cast<size_t>(quantas), -1);
    qint64 linha = 1, chave = 1;
    std::vector<std::pair<int, int>> linhas;
    for (const auto& [a, i] : ordem) {
        AplicacaoGerada& ap = apps[static_cast<size_t>(a)];
        if (i >= 0) {
            linhas.push_back({a, i});
            continue;
        }
        if (ap.parada == 1) continue;
        TotaisDeUmRetorno t;
        t.conta_id = ap.conta;
        for (const PagoDoRetorno& p : ap.linhas) {
            t.valor += p.valor;
            t.mora += p.mora;
            t.desconto += p.desconto;
            if (!t.data.isValid() || t.data < p.pago) t.data = p.pago;
        }
        t.caixaValor = linha++;
        if (ap.parada == 0 && t.mora > 0) t.caixaMora = linha++;
        if (ap.parada == 0 && t.desconto > 0) t.caixaDesconto = linha++;
        if (ap.parada == 2) t.mora = t.desconto = 0;
        totaisDe[static_cast<size_t>(a)] = static_cast<int>(h.totais.size());
        h.totais.append(t);
    }
    for (const auto& [a, i] : linhas) {
        PagoDoRetorno p = apps[static_cast<size_t>(a)].linhas[static_cast<size_t>(i)];
        p.cnab_id = chave++;
        p.digitacao_id = p.cnab_id;
        h.pagos.append(p);
        h.verdade.push_back(totaisDe[static_cast<size_t>(a)]);
    }
    if (qual == Desvio::Edita || qual == Desvio::Todos) {
        // A user edits a settled title's value, late interest or discount: often to another
        // title's amount, which makes another set fit. One title of the history; among every
        // departure, one row in two hundred. (Two edits near each other can make the rows
        // split another way with nothing over, which no rule can tell from a plain month.)
        const qsizetype editado = h.pagos.isEmpty() ? -1 : static_cast<qsizetype>(g() % static_cast<size_t>(h.pagos.size()));
        for (qsizetype i = 0; i < h.pagos.size(); ++i) {
            PagoDoRetorno& p = h.pagos[i];
            if (qual == Desvio::Edita ? i != editado : u(g) >= 0.005) continue;
            const PagoDoRetorno& outro = h.pagos[static_cast<qsizetype>(g() % static_cast<size_t>(h.pagos.size()))];
            switch (g() % 3) {
            case 0: p.valor = g() % 2 ? outro.valor : p.valor + 500 * kReal; break;
            case 1: p.mora = g() % 2 ? outro.mora : p.mora + 10 * kReal; break;
            default: p.desconto = g() % 2 ? outro.desconto : p.desconto + 5 * kReal; break;
            }
        }
    }
    if ((qual == Desvio::Purga || (qual == Desvio::Todos && g() % 3 == 0)) && !h.pagos.isEmpty()) {
        // Rows purged from the log: a stretch of them, the oldest or any.
        const qsizetype de = g() % 2 ? 0 : static_cast<qsizetype>(g() % static_cast<size_t>(h.pagos.size()));
        const qsizetype quantos = std::min<qsizetype>(h.pagos.size() - de, 1 + static_cast<qsizetype>(g() % 12));
        h.lacunaNoFim = de + quantos == h.pagos.size();
        h.pagos.remove(de, quantos);
        h.verdade.erase(h.verdade.begin() + de, h.verdade.begin() + de + quantos);
    }
    // The log says where keys are missing.
    for (qsizetype i = 0; i < h.pagos.size(); ++i)
        h.pagos[i].lacunaAntes = h.pagos[i].cnab_id != (i == 0 ? 1 : h.pagos[i - 1].cnab_id + 1);
    return h;
}

struct Contagem {
    qint64 linhas = 0, ligadas = 0, erradas = 0;
    std::string historia;  // where a link is wrong: the rows and totals, as written
};

// "row 3: 500,00 mora 10,00 desc 0,00 day 5 -> file 2, linked 1", then each file's totals.
std::string mostra(const Historia& h, const QList<LigacaoDoPago>& r) {
    std::string s;
    const auto reais = [](qint64 v) { return std::to_string(v / kReal) + "," + std::to_string(v % kReal / 100); };
    for (qsizetype i = 0; i < h.pagos.size(); ++i) {
        const PagoDoRetorno& p = h.pagos[i];
        s += "row " + std::to_string(i) + ": " + reais(p.valor) + " mora " + reais(p.mora) + " desc " +
             reais(p.desconto) + " day " + std::to_string(p.pago.day()) + " -> file " +
             std::to_string(h.verdade[static_cast<size_t>(i)]) +
             (r[i].ligacao == LigacaoRetorno::Ligada    ? ", linked " + std::to_string(r[i].totais)
              : r[i].ligacao == LigacaoRetorno::Ambigua ? ", asked among " + std::to_string(r[i].arquivos.size()) +
                                                              " files"
                                                        : std::string()) +
             "\n";
    }
    for (qsizetype j = 0; j < h.totais.size(); ++j) {
        const TotaisDeUmRetorno& t = h.totais[j];
        s += "file " + std::to_string(j) + ": account " + std::to_string(t.conta_id) + " " + reais(t.valor) +
             (t.caixaMora ? " mora " + reais(t.mora) : std::string()) +
             (t.caixaDesconto ? " desc " + reais(t.desconto) : std::string()) + " day " +
             std::to_string(t.data.day()) + "\n";
    }
    return s;
}

Contagem conta(const Historia& h) {
    Contagem c;
    const QList<LigacaoDoPago> r = DecideLigacoes(h.pagos, h.totais, h.lacunaNoFim);
    for (qsizetype i = 0; i < r.size(); ++i) {
        ++c.linhas;
        const int verdade = h.verdade[static_cast<size_t>(i)];
        if (r[i].ligacao == LigacaoRetorno::Ambigua) {
            // Asked about the one account its files went into: the money must be there.
            QSet<qint64> contas;
            for (const qsizetype j : r[i].arquivos) contas.insert(h.totais[j].conta_id);
            if (contas.size() == 1 && (verdade < 0 || h.totais[verdade].conta_id != *contas.begin())) ++c.erradas;
        }
        if (r[i].ligacao != LigacaoRetorno::Ligada) continue;
        ++c.ligadas;
        if (r[i].totais != verdade) ++c.erradas;
    }
    if (c.erradas > 0) c.historia = mostra(h, r);
    return c;
}

// No history the older return allowed gives a wrong link, or a question about an account the
// money did not enter: round values, every departure.
TEST(LigacaoDoRetorno, NoHistoryGivesAWrongLink) {
    // QUELVAR_LIGACAO_SEMENTE and QUELVAR_LIGACAO_HISTORIAS run others: a failing seed fails alone.
    const unsigned semente0 = qEnvironmentVariableIsSet("QUELVAR_LIGACAO_SEMENTE")
                                  ? static_cast<unsigned>(qEnvironmentVariableIntValue("QUELVAR_LIGACAO_SEMENTE"))
                                  : 94001;
    const unsigned historias = qEnvironmentVariableIsSet("QUELVAR_LIGACAO_HISTORIAS")
                                   ? static_cast<unsigned>(qEnvironmentVariableIntValue("QUELVAR_LIGACAO_HISTORIAS"))
                                   : 400;
    // Into one account too: no row an application that stopped wrote is then asked about.
    for (const bool umaConta : {false, true})
        for (const Desvio d : {Desvio::Nenhum, Desvio::Intercala, Desvio::Segura, Desvio::Para, Desvio::Edita,
                               Desvio::Purga, Desvio::Todos}) {
            Contagem total;
            for (unsigned s = semente0; s < semente0 + historias; ++s) {
                std::mt19937 g(s * 7 + static_cast<unsigned>(d));
                const Historia h = historia(g, true, d, 12, 0.25, umaConta);
                const Contagem c = conta(h);
                total.linhas += c.linhas;
                total.ligadas += c.ligadas;
                total.erradas += c.erradas;
                ASSERT_EQ(c.erradas, 0) << "QUELVAR_LIGACAO_SEMENTE=" << s
                                        << " QUELVAR_LIGACAO_HISTORIAS=1, departure " << static_cast<int>(d)
                                        << (umaConta ? ", one account" : "") << "\n"
                                        << c.historia;
            }
            std::printf("round values%s, departure %d: %lld of %lld rows linked\n", umaConta ? ", one account" : "",
                        static_cast<int>(d), static_cast<long long>(total.ligadas),
                        static_cast<long long>(total.linhas));
        }
    // A hold whose split breaks (rows left over) between two starts of one value four runs
    // apart: the run between them, none of whose starts has that value, is one the left-over
    // rows shifted.
    std::mt19937 g(2005092u * 7 + static_cast<unsigned>(Desvio::Segura));
    const Contagem c = conta(historia(g, true, Desvio::Segura, 12, 0.25));
    EXPECT_EQ(c.erradas, 0) << c.historia;
}

// A firm's month (any cents, files of one to twelve) is linked almost whole, and a month with
// a few applications held, interleaved, stopped or edited keeps most of it: the doubt is local.
TEST(LigacaoDoRetorno, APlainMonthIsLinkedAndDoubtStaysLocal) {
    for (const Desvio d : {Desvio::Nenhum, Desvio::Intercala, Desvio::Segura, Desvio::Para, Desvio::Edita,
                           Desvio::Purga, Desvio::Todos}) {
        Contagem total;
        for (unsigned s = 1; s <= 10; ++s) {
            std::mt19937 g(s * 31 + static_cast<unsigned>(d));
            const Contagem c = conta(historia(g, false, d, 150, 0.02));
            total.linhas += c.linhas;
            total.ligadas += c.ligadas;
            total.erradas += c.erradas;
        }
        EXPECT_EQ(total.erradas, 0) << static_cast<int>(d);
        std::printf("a month of any cents, departure %d: %lld of %lld rows linked\n", static_cast<int>(d),
                    static_cast<long long>(total.ligadas), static_cast<long long>(total.linhas));
        EXPECT_GE(total.ligadas * 100, total.linhas * (d == Desvio::Nenhum ? 95 : 80))
            << "departure " << static_cast<int>(d) << ": " << total.ligadas << " of " << total.linhas;
    }
}


// Decided in a window of rows as the log is read, every row comes out as the whole log
// decides it, and the window stays a few runs wide however long the log is.
TEST(LigacaoDoRetorno, AWindowOfRowsDecidesAsTheWholeLogDoes) {
    for (const bool redondos : {false, true})
        for (const Desvio d : {Desvio::Nenhum, Desvio::Intercala, Desvio::Segura, Desvio::Para, Desvio::Edita,
                               Desvio::Purga, Desvio::Todos}) {
            std::mt19937 g(static_cast<unsigned>(d) * 17 + (redondos ? 5 : 0));
            const Historia h = historia(g, redondos, d, redondos ? 200 : 150, redondos ? 0.25 : 0.02);
            const QList<LigacaoDoPago> todo = DecideLigacoes(h.pagos, h.totais, h.lacunaNoFim);
            for (const qsizetype janela : {qsizetype{128}, qsizetype{700}}) {
                LigacaoEmJanelas emJanelas(h.totais, janela);
                QList<LigacaoDoPago> aos;
                QList<qint64> chaves;
                emJanelas.decidido = [&](const PagoDoRetorno& p, const LigacaoDoPago& l) {
                    chaves << p.cnab_id;
                    aos << l;
                };
                for (const PagoDoRetorno& p : h.pagos) emJanelas.junta(p);
                emJanelas.termina(h.lacunaNoFim);
                ASSERT_EQ(aos.size(), todo.size()) << static_cast<int>(d) << " " << janela;
                for (qsizetype i = 0; i < todo.size(); ++i) {
                    ASSERT_EQ(chaves[i], h.pagos[i].cnab_id);
                    EXPECT_EQ(aos[i].ligacao, todo[i].ligacao) << "row " << i << ", departure " << static_cast<int>(d);
                    EXPECT_EQ(aos[i].totais, todo[i].totais) << "row " << i;
                    EXPECT_EQ(aos[i].arquivos, todo[i].arquivos) << "row " << i;
                }
            }
        }
    // Into one account, where the whole log's sums say which rows no stopped application
    // wrote: a window that no longer holds the log's first rows waits for them with the rows
    // they decide, and every row comes out as the whole log decides it, however narrow the
    // window.
    for (const Desvio d : {Desvio::Nenhum, Desvio::Para, Desvio::Todos}) {
        std::mt19937 g(static_cast<unsigned>(d) * 19 + 3);
        const Historia h = historia(g, true, d, 200, 0.25, true);
        const QList<LigacaoDoPago> todo = DecideLigacoes(h.pagos, h.totais, h.lacunaNoFim);
        // Rows the sums alone prove some file's: without them (the rows given not the whole
        // log), they could have posted nothing.
        const QList<LigacaoDoPago> semSobra =
            DecideLigacoes(h.pagos, h.totais, h.lacunaNoFim, {}, 0, nullptr, true, nullptr, false);
        qsizetype pelaSobra = 0;
        for (qsizetype i = 0; i < todo.size(); ++i)
            pelaSobra += todo[i].ligacao == LigacaoRetorno::Ambigua && semSobra[i].ligacao == LigacaoRetorno::SemTotais;
        for (const qsizetype janela : {qsizetype{64}, qsizetype{128}, qsizetype{100000}}) {
            LigacaoEmJanelas emJanelas(h.totais, janela);
            std::map<qint64, LigacaoDoPago> aos;
            emJanelas.decidido = [&](const PagoDoRetorno& p, const LigacaoDoPago& l) {
                EXPECT_TRUE(aos.emplace(p.cnab_id, l).second) << "row " << p.cnab_id << " handed twice";
            };
            for (const PagoDoRetorno& p : h.pagos) emJanelas.junta(p);
            emJanelas.termina(h.lacunaNoFim);
            ASSERT_EQ(aos.size(), static_cast<size_t>(todo.size()));
            for (qsizetype i = 0; i < todo.size(); ++i) {
                const LigacaoDoPago& l = aos[h.pagos[i].cnab_id];
                EXPECT_EQ(l.ligacao, todo[i].ligacao)
                    << "row " << i << ", departure " << static_cast<int>(d) << ", window " << janela;
                EXPECT_FALSE(l.adiada);
                EXPECT_EQ(l.totais, todo[i].totais) << "row " << i;
                EXPECT_EQ(l.arquivos, todo[i].arquivos) << "row " << i;
            }
        }
        if (d == Desvio::Nenhum) {
            EXPECT_GT(pelaSobra, 0) << "no row the sums decide: the windows show nothing";
        }
    }
    // A long log: the window is the same few hundred rows whatever its length.
    for (const int aplicacoes : {500, 2000}) {
        std::mt19937 g(static_cast<unsigned>(aplicacoes));
        const Historia h = historia(g, false, Desvio::Todos, aplicacoes, 0.02);
        LigacaoEmJanelas emJanelas(h.totais, 256);
        qsizetype decididas = 0;
        emJanelas.decidido = [&](const PagoDoRetorno&, const LigacaoDoPago&) { ++decididas; };
        for (const PagoDoRetorno& p : h.pagos) emJanelas.junta(p);
        emJanelas.termina(h.lacunaNoFim);
        EXPECT_EQ(decididas, h.pagos.size());
        EXPECT_LT(emJanelas.maiorJanela(), 1000) << "of " << h.pagos.size() << " rows";
    }
}

}  // namespace

namespace {

// Plain files (one application at a time, nothing edited, stopped or purged) of `titulos`
// titles with any cents, `porDia` a day into 3 accounts, late interest and discounts where
// `partes`: the rows, their totals and each row's file.
Historia arquivosSimples(std::mt19937& g, int arquivos, int titulos, int porDia, bool partes) {
    Historia h;
    qint64 chave = 1, linha = 1;
    for (int a = 0; a < arquivos; ++a) {
        const QDate dia = QDate(2026, 1, 5).addDays(a / porDia);
        TotaisDeUmRetorno t;
        t.conta_id = 2 + static_cast<qint64>(g() % 3);
        for (int i = 0; i < titulos; ++i) {
            PagoDoRetorno p;
            p.cnab_id = p.digitacao_id = chave++;
            p.valor = (10000 + static_cast<qint64>(g() % 490001)) * 100;
            p.mora = partes && g() % 5 == 0 ? (1 + static_cast<qint64>(g() % 9999)) * 100 : 0;
            p.desconto = partes && g() % 10 == 0 ? (1 + static_cast<qint64>(g() % 5000)) * 100 : 0;
            p.pago = dia.addDays(-static_cast<int>(g() % 4));
            t.valor += p.valor;
            t.mora += p.mora;
            t.desconto += p.desconto;
            if (!t.data.isValid() || t.data < p.pago) t.data = p.pago;
            h.pagos.append(p);
            h.verdade.push_back(static_cast<int>(h.totais.size()));
        }
        t.caixaValor = linha++;
        if (t.mora > 0) t.caixaMora = linha++;
        if (t.desconto > 0) t.caixaDesconto = linha++;
        h.totais.append(t);
    }
    return h;
}

// A plain file of any size is linked: a coincidence of sums between files written at
// different moments is no evidence. Every link is right; of each size, with and without late
// interest and discounts, 1, 5 and 7 files a day, at least 95 % of the rows are linked.
TEST(LigacaoDoRetorno, PlainFilesOfAnySizeWithCentsAreLinked) {
    const struct {
        int titulos, arquivos;
    } tamanhos[] = {{10, 200}, {12, 200}, {30, 100}, {100, 60}, {500, 20}};
    for (const auto& [titulos, arquivos] : tamanhos) {
        Contagem total;
        for (const int porDia : {1, 5, 7})
            for (const bool partes : {true, false}) {
                std::mt19937 g(static_cast<unsigned>(titulos * 100 + porDia * 2 + partes));
                const Contagem c = conta(arquivosSimples(g, arquivos, titulos, porDia, partes));
                EXPECT_EQ(c.erradas, 0) << titulos << " titles\n" << c.historia;
                total.linhas += c.linhas;
                total.ligadas += c.ligadas;
            }
        std::printf("plain files of %d titles: %lld of %lld rows linked\n", titulos,
                    static_cast<long long>(total.ligadas), static_cast<long long>(total.linhas));
        EXPECT_GE(total.ligadas * 100, total.linhas * 95)
            << "files of " << titulos << ": " << total.ligadas << " of " << total.linhas;
    }
}

// Rows with the file each went to: (value in reais, day, file), a file -1 for an application
// that posted nothing.
struct Escrita {
    double valor;
    int dia;
    int arquivo;
};

Historia escrita(const QList<Escrita>& linhas, const QList<T>& totais) {
    Historia h;
    QList<P> ps;
    for (const Escrita& e : linhas) {
        ps.append({e.valor, e.dia});
        h.verdade.push_back(e.arquivo);
    }
    h.pagos = pagosDe(ps);
    h.totais = totaisDe(totais);
    return h;
}

// The shapes a history moves rows in, made to fit so that the split closes at a wrong
// boundary: no row is linked to another file, and the question names the right account.
TEST(LigacaoDoRetorno, RowsAHistoryMovedAreNotLinkedWhereTheSumsWereMadeToFit) {
    const QList<Escrita> antes{{11.17, 8, 0}, {23.29, 8, 1}};
    const QList<T> totaisAntes{{11.17, 8}, {23.29, 8, 0, 0, false, 4}};
    const QList<Escrita> depois{{37.41, 12, -2}, {52.63, 13, -2}, {68.09, 14, -2}, {79.13, 15, -2},
                                {81.19, 16, -2}, {93.07, 17, -2}};
    const struct {
        const char* caso;
        QList<Escrita> linhas;  // files numbered from 2; -2 the files after
        QList<T> totais;        // of files 2, 3, ... in ledger order
        const char* duvidas;    // the checks that doubted any run of the history
    } casos[] = {
        {"a block of six rows held at a message box across a file of eight, whose last three "
         "titles sum to the six: the file's last three are not the held application's",
         {{101.11, 10, 3}, {202.22, 10, 3}, {303.33, 10, 3}, {404.44, 10, 3}, {505.55, 10, 3}, {606.66, 10, 3},
          {1000.01, 10, 2}, {1100.02, 10, 2}, {1200.03, 10, 2}, {1300.04, 10, 2}, {1400.05, 10, 2},
          {700.10, 10, 2}, {700.20, 10, 2}, {723.01, 10, 2}, {55.55, 10, 3}, {66.66, 10, 3}},
         {{8123.46, 10, 0, 0, false, 2}, {2245.52, 10, 0, 0, false, 3}},
         "OutroTrecho+Segura+SeguraAteOsSeus"},
        {"held across two files, each file's end summing to the block",
         {{150.15, 10, 4}, {250.25, 10, 4}, {300.30, 10, 4},
          {1000.01, 10, 2}, {1100.02, 10, 2}, {350.35, 10, 2}, {350.35, 10, 2},
          {2000.02, 10, 3}, {600.60, 10, 3}, {100.10, 10, 3}, {20.02, 10, 4}},
         {{2800.73, 10, 0, 0, false, 2}, {2700.72, 10, 0, 0, false, 3}, {720.72, 10, 0, 0, false, 4}},
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto"},
        {"a hold in a hold: the inner application's block against the start of the run two on",
         {{500.50, 10, 4}, {230.23, 10, 3}, {1000.01, 10, 2}, {350.35, 10, 2}, {380.38, 10, 2},
          {120.12, 10, 3}, {6.06, 10, 4}},
         {{1730.74, 10, 0, 0, false, 2}, {350.35, 10, 0, 0, false, 3}, {506.56, 10, 0, 0, false, 4}},
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo"},
        {"two files of twelve written at once, eight rows overlapping near the boundary, three of "
         "the second's first titles summing to the first's last",
         {{101.01, 10, 2}, {102.02, 10, 2}, {103.03, 10, 2}, {104.04, 10, 2}, {105.05, 10, 2}, {106.06, 10, 2},
          {107.07, 10, 2}, {108.08, 10, 2}, {50.05, 10, 3}, {109.09, 10, 2}, {60.06, 10, 3}, {110.10, 10, 2},
          {70.07, 10, 3}, {111.11, 10, 2}, {201.01, 10, 3}, {180.18, 10, 2}, {202.02, 10, 3}, {203.03, 10, 3},
          {204.04, 10, 3}, {205.05, 10, 3}, {206.06, 10, 3}, {207.07, 10, 3}, {208.08, 10, 3}, {209.09, 10, 3}},
         {{1346.84, 10, 0, 0, false, 2}, {2025.63, 10, 0, 0, false, 3}},
         "AoMesmoTempo"},
        {"A (11 titles) and B (3) written at once at A's end, b1 2.000,00 before a11 2.000,00, then C "
         "whose first title is a10's 150,00: the pair a10/c1 must not hide the pair b1/a11",
         {{101.23, 10, 2}, {202.34, 10, 2}, {303.45, 10, 2}, {404.56, 10, 2}, {505.67, 10, 2}, {606.78, 10, 2},
          {707.89, 10, 2}, {808.91, 10, 2}, {909.12, 10, 2}, {150, 10, 2}, {2000, 10, 3}, {2000, 10, 2},
          {333.71, 10, 3}, {444.82, 10, 3}, {150, 10, 4}, {61.17, 10, 4}, {72.28, 10, 4}, {83.39, 10, 4},
          {94.41, 10, 4}},
         {{6699.95, 10, 0, 0, false, 2}, {2778.53, 10, 0, 0, false, 3}, {461.25, 10, 0, 0, false, 4}},
         "AoMesmoTempo"},
        {"A (its file dated day 11) writes 300,00 and stops at a message box while F1 (dated 13) is "
         "applied, writes 200,00 and stops while F2 (dated 13) is applied, then writes 700,00: the "
         "held-over files are newer than A's payments",
         {{300, 11, 4}, {1000, 13, 2}, {300, 12, 2}, {200, 10, 4}, {1200, 13, 3}, {500, 11, 3}, {700, 11, 4}},
         {{1300, 13, 0, 0, false, 3}, {1700, 13, 0, 0, false, 3}, {1200, 11, 0, 0, false, 2}},
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto"},
        {"a hold in a hold whose inner file is older: A (dated 11) writes a title and stops, B (dated "
         "13) writes one and stops while F (dated 10) is applied whole, B ends, A ends",
         {{312.45, 9, 4}, {187.30, 10, 3}, {1040.10, 10, 2}, {499.75, 10, 2}, {650.20, 13, 3}, {312.45, 11, 3},
          {428.90, 11, 4}},
         {{1539.85, 10, 0, 0, false, 4}, {1149.95, 13, 0, 0, false, 3}, {741.35, 11, 0, 0, false, 2}},
         "OutroTrecho+Segura+AoMesmoTempo+ParCurto"},
        {"A (dated 11) writes 300,00 and stops while five newer files are applied, each ending with "
         "300,00, the last one's paid on day 11",
         {{300, 10, 7}, {1001.11, 13, 2}, {300, 12, 2}, {1102.22, 13, 3}, {300, 12, 3}, {1203.33, 13, 4},
          {300, 12, 4}, {1304.44, 13, 5}, {300, 12, 5}, {1405.55, 13, 6}, {300, 11, 6}, {777.77, 11, 7}},
         {{1301.11, 13, 0, 0, false, 3}, {1402.22, 13, 0, 0, false, 4}, {1503.33, 13, 0, 0, false, 3},
          {1604.44, 13, 0, 0, false, 4}, {1705.55, 13, 0, 0, false, 3}, {1077.77, 11, 0, 0, false, 2}},
         "OutroTrecho+Segura+SeguraAteOsSeus+AoMesmoTempo+ParCurto"},
        {"a nest three deep with an older inner file: A (into 4) writes 2.664,59 and stops, B (into 3) "
         "4.194,03 and stops, C (into 3) 2.372,39 and 1.809,06 and stops, F (into 4, dated two days "
         "before) is applied whole, C ends with 6.858,62, B with 2.664,59, A with 792,44: the split "
         "closes the wrong way with nothing left over, and B's last must not be linked to A's totals",
         {{2664.59, 10, 5}, {4194.03, 10, 4}, {2372.39, 10, 3}, {1809.06, 12, 3}, {9231.01, 10, 2},
          {6858.62, 12, 3}, {2664.59, 12, 4}, {792.44, 12, 5}},
         {{9231.01, 10, 0, 0, false, 4}, {11040.07, 12, 0, 0, false, 3}, {6858.62, 12, 0, 0, false, 3},
          {3457.03, 12, 0, 0, false, 4}},
         "OutroTrecho+Segura+AoMesmoTempo+ParCurto"},
        {"crossed holds: A (into 2) writes 300,00 and stops, B (into 4) writes 450,00 and stops, F "
         "(into 3) is applied whole, its last title 750,00, A ends with 450,00, B with 820,00: the "
         "split gives F's totals A's and B's first rows, A's F's last, B's A's last",
         {{300, 12, 3}, {450, 12, 4}, {101.11, 12, 2}, {202.22, 12, 2}, {303.33, 12, 2}, {404.44, 12, 2},
          {505.55, 12, 2}, {606.66, 12, 2}, {707.77, 12, 2}, {750, 12, 2}, {450, 12, 3}, {820, 12, 4}},
         {{3581.08, 12, 0, 0, false, 3}, {750, 12, 0, 0, false, 2}, {1270, 12, 0, 0, false, 4}},
         "OutroTrecho+Segura+SeguraAteOsSeus+ParCurto+Cruzadas"},
        {"A (into 2) writes 4.661,07 and 1.357,91 and stops at a message box while F (into 4) is applied "
         "whole, ten titles that sum to A's first, then A ends with 246,80: the split gives F's totals A's "
         "first title, and F's titles must not be linked to A's totals",
         {{4661.07, 10, 3}, {1357.91, 10, 3}, {101.11, 10, 2}, {202.22, 10, 2}, {303.33, 10, 2}, {404.44, 10, 2},
          {505.55, 10, 2}, {606.66, 10, 2}, {707.77, 10, 2}, {808.88, 10, 2}, {909.99, 10, 2}, {111.12, 10, 2},
          {246.80, 10, 3}},
         {{4661.07, 10, 0, 0, false, 4}, {6265.78, 10, 0, 0, false, 2}},
         "OutroTrecho"},
        {"crossed holds with F applied whole between: A (into 2) writes four titles and stops, B (into 3) "
         "two and stops, F (into 4) six, A ends with three, B with two; A's and B's first rows sum to F's "
         "total and F's rows start inside the run the split gives A's totals and end in the next",
         {{7823.45, 10, 3}, {353.47, 10, 3}, {4915.69, 10, 3}, {2963.69, 10, 3}, {421.99, 10, 4}, {4346.70, 10, 4},
          {3788.21, 10, 4}, {4689.19, 10, 2}, {3711.59, 10, 2}, {4565.22, 10, 2}, {2197.18, 10, 2}, {1120.05, 10, 2},
          {4541.76, 10, 2}, {2816.84, 10, 3}, {660.70, 10, 3}, {537.60, 10, 3}, {4937.85, 10, 4}, {4054.85, 10, 4}},
         {{20824.99, 10, 0, 0, false, 4}, {20071.44, 10, 0, 0, false, 2}, {17549.60, 10, 0, 0, false, 3}},
         "OutroTrecho"},
        {"a hold in a hold across a file applied whole: A (into 2) writes 34.629,99 and stops, B (into 3) "
         "4.948,95 and stops, F (into 4) is applied whole, fourteen titles that sum to A's first, B ends "
         "with the sum of F's first five, A with 1.106,61: F's titles must not be linked to B's or A's totals",
         {{34629.99, 10, 4}, {4948.95, 10, 3}, {4186.20, 10, 2}, {1619.99, 10, 2}, {4778.92, 10, 2}, {4449.71, 10, 2},
          {538.04, 10, 2}, {189.53, 10, 2}, {3203.92, 10, 2}, {1708.22, 10, 2}, {2321.65, 10, 2}, {2088.02, 10, 2},
          {2879.18, 10, 2}, {1977.36, 10, 2}, {783.16, 10, 2}, {3906.09, 10, 2}, {15572.86, 10, 3}, {1106.61, 10, 4}},
         {{34629.99, 10, 0, 0, false, 4}, {20521.81, 10, 0, 0, false, 3}, {35736.60, 10, 0, 0, false, 2}},
         "OutroTrecho+SeguraAteOsSeus"},
        {"A (into 2) writes 19.785,13 and 1.501,85 and stops while F (into 4), ten titles that sum to A's "
         "first, and G (into 3) are applied whole, then A ends with 2.787,67: F's and G's titles must not "
         "be linked to G's or A's totals",
         {{19785.13, 10, 4}, {1501.85, 10, 4}, {2430.84, 10, 2}, {173.79, 10, 2}, {1258.88, 10, 2}, {3351.42, 10, 2},
          {2485.68, 10, 2}, {4827.28, 10, 2}, {229.85, 10, 2}, {655.21, 10, 2}, {549.70, 10, 2}, {3822.48, 10, 2},
          {2712.21, 10, 3}, {2308.55, 10, 3}, {202.65, 10, 3}, {5979.05, 10, 3}, {2787.67, 10, 4}},
         {{19785.13, 10, 0, 0, false, 4}, {11202.46, 10, 0, 0, false, 3}, {24074.65, 10, 0, 0, false, 2}},
         "OutroTrecho"},
        {"two files of six titles written fully alternating, A's last title the sum of B's first five: "
         "no group of four or fewer shows it",
         {{123.45, 10, 2}, {98.76, 10, 3}, {234.56, 10, 2}, {87.65, 10, 3}, {345.67, 10, 2}, {76.54, 10, 3},
          {456.78, 10, 2}, {65.43, 10, 3}, {567.89, 10, 2}, {54.32, 10, 3}, {382.70, 10, 2}, {43.21, 10, 3}},
         {{2111.05, 10, 0, 0, false, 2}, {425.91, 10, 0, 0, false, 3}},
         "ParCurto"},
    };
    for (const auto& c : casos) {
        QList<Escrita> linhas = antes;
        QList<T> totais = totaisAntes;
        int arquivos = 2;
        for (const T& t : c.totais) {
            totais.append(t);
            ++arquivos;
        }
        linhas += c.linhas;
        for (int i = 0; i < depois.size(); ++i) {
            linhas.append({depois[i].valor, depois[i].dia, arquivos + i});
            totais.append({depois[i].valor, depois[i].dia});
        }
        const Historia h = escrita(linhas, totais);
        const Contagem k = conta(h);
        EXPECT_EQ(k.erradas, 0) << c.caso << "\n" << k.historia;
        // The doubt stays near: the files five runs away are linked.
        const QList<LigacaoDoPago> r = DecideLigacoes(h.pagos, h.totais);
        EXPECT_EQ(r.last().ligacao, LigacaoRetorno::Ligada) << c.caso;
        EXPECT_EQ(razoesDe(r), c.duvidas) << c.caso;
    }
}

// Rows (value in ten-thousandths, day, the index of its file's totals) and totals (value,
// day, account) of a shape, between three plain files before and six after.
Historia entreArquivos(const std::vector<std::tuple<qint64, int, int>>& linhas,
                       const std::vector<std::tuple<qint64, int, qint64>>& totais) {
    std::vector<std::tuple<qint64, int, int>> ls;
    std::vector<std::tuple<qint64, int, qint64>> ts;
    for (int k = 0; k < 3; ++k) {
        ls.push_back({(1117 + 1000 * k) * 100, 5, k});
        ts.push_back({(1117 + 1000 * k) * 100, 5, 2});
    }
    for (const auto& [v, d, f] : linhas) ls.push_back({v, d, f + 3});
    ts.insert(ts.end(), totais.begin(), totais.end());
    for (int k = 0, depois = static_cast<int>(ts.size()); k < 6; ++k) {
        ls.push_back({(3741 + 1313 * k) * 100, 20 + k, depois + k});
        ts.push_back({(3741 + 1313 * k) * 100, 20 + k, 3});
    }
    Historia h;
    qint64 chave = 1, linha = 1;
    for (const auto& [v, d, f] : ls) {
        PagoDoRetorno p;
        p.cnab_id = p.digitacao_id = chave++;
        p.valor = v;
        p.mora = p.desconto = 0;
        p.pago = QDate(2026, 1, 1).addDays(d);
        h.pagos.append(p);
        h.verdade.push_back(f);
    }
    for (const auto& [v, d, c] : ts) {
        TotaisDeUmRetorno t;
        t.conta_id = c;
        t.data = QDate(2026, 1, 1).addDays(d);
        t.valor = v;
        t.caixaValor = linha++;
        h.totais.append(t);
    }
    return h;
}

// Holds whose sums were made to fit, with any cents, so that the split closes the wrong way
// with nothing left over: no row is linked to another file.
TEST(LigacaoDoRetorno, HoldsMadeToFitAreNotLinkedToAnotherFile) {
    const auto centavos = [](std::mt19937& g) { return (10000 + static_cast<qint64>(g() % 490001)) * 100; };
    Contagem cruzadas, ninhos;
    for (unsigned s = 1; s <= 300; ++s) {
        // Two holds crossed: A (into 2) writes 1 to 6 rows and stops, B (into 4) 1 to 6 and
        // stops, F (into 3) is applied whole, its last title the sum of A's and B's rows; A
        // ends with one title of the sum of B's, B with 1 to 3 more.
        std::mt19937 g(s);
        const int na = 1 + static_cast<int>(g() % 6), nb = 1 + static_cast<int>(g() % 6);
        const int nf = 2 + static_cast<int>(g() % 8), depoisB = 1 + static_cast<int>(g() % 3);
        std::vector<std::tuple<qint64, int, int>> ls;  // files: F 0, A 1, B 2
        qint64 a = 0, b = 0, f = 0, b2 = 0;
        for (int i = 0; i < na; ++i) ls.push_back({centavos(g), 10, 1}), a += std::get<0>(ls.back());
        for (int i = 0; i < nb; ++i) ls.push_back({centavos(g), 10, 2}), b += std::get<0>(ls.back());
        for (int i = 0; i < nf; ++i) ls.push_back({centavos(g), 10, 0}), f += std::get<0>(ls.back());
        ls.push_back({a + b, 10, 0});
        ls.push_back({b, 10, 1});
        for (int i = 0; i < depoisB; ++i) ls.push_back({centavos(g), 10, 2}), b2 += std::get<0>(ls.back());
        const Contagem c = conta(entreArquivos(ls, {{f + a + b, 10, 3}, {a + b, 10, 2}, {b + b2, 10, 4}}));
        EXPECT_EQ(c.erradas, 0) << "crossed holds, seed " << s << "\n" << c.historia;
        cruzadas.linhas += c.linhas;
        cruzadas.ligadas += c.ligadas;
    }
    for (unsigned s = 1; s <= 300; ++s) {
        // A nest three deep with an older inner file: A (into 4) writes a1 and stops, B (into
        // 3) b1, C (into 3) c1 and c2, F (into 4, dated two days before) is applied whole in 1
        // to 3 titles of a1 + b1 + c1, C ends with a1 + b1, B with a1, A with a2.
        std::mt19937 g(s + 100000);
        const qint64 a1 = centavos(g), b1 = centavos(g), c1 = centavos(g), c2 = centavos(g), a2 = centavos(g);
        std::vector<std::tuple<qint64, int, int>> ls{{a1, 10, 3}, {b1, 10, 2}, {c1, 10, 1}, {c2, 12, 1}};
        const int partes = 1 + static_cast<int>(g() % 3);  // files: F 0, C 1, B 2, A 3
        qint64 resto = a1 + b1 + c1;
        for (int k = 0; k < partes - 1; ++k) {
            const qint64 v = resto / (partes - k) / 100 * 100 + 100 * static_cast<qint64>(g() % 50);
            ls.push_back({v, 10, 0});
            resto -= v;
        }
        ls.push_back({resto, 10, 0});
        ls.insert(ls.end(), {{a1 + b1, 12, 1}, {a1, 12, 2}, {a2, 12, 3}});
        const Contagem c = conta(entreArquivos(
            ls, {{a1 + b1 + c1, 10, 4}, {c1 + c2 + a1 + b1, 12, 3}, {b1 + a1, 12, 3}, {a1 + a2, 12, 4}}));
        EXPECT_EQ(c.erradas, 0) << "a nest, seed " << s << "\n" << c.historia;
        ninhos.linhas += c.linhas;
        ninhos.ligadas += c.ligadas;
    }
    std::printf("holds made to fit: crossed, %lld of %lld rows linked; nests, %lld of %lld\n",
                static_cast<long long>(cruzadas.ligadas), static_cast<long long>(cruzadas.linhas),
                static_cast<long long>(ninhos.ligadas), static_cast<long long>(ninhos.linhas));
}

// A nest three deep whose inner file is older (A, B and C held in turn, F applied whole,
// C, B and A ending: as the nests above), one title edited since: the split breaks between
// two starts of one value, and the runs between them, none of which starts with a value a
// hold displaced, are in doubt for the rows left over there (the displaced rows may be
// partly left over). Rows (value in ten-thousandths, day, file: F 0, C 1, B 2, A 3) and the
// totals of F, C, B and A.
TEST(LigacaoDoRetorno, ANestWithAnEditIsNotLinkedToAnotherFileWhereItsSplitBreaks) {
    const struct {
        const char* caso;
        std::vector<std::tuple<qint64, int, int>> linhas;
        std::vector<std::tuple<qint64, int, qint64>> totais;
        const char* duvidas;
    } casos[] = {
        {"B's first title raised by C's first title's value",
         {{7023600, 10, 3}, {16968300, 10, 2}, {13281300, 10, 1}, {18858300, 12, 1}, {8000700, 10, 0}, {7995600, 10, 0},
          {7995600, 10, 0}, {10710600, 12, 1}, {7023600, 12, 2}, {48343300, 12, 3}},
         {{23991900, 10, 4}, {42850200, 12, 3}, {10710600, 12, 3}, {55366900, 12, 4}},
         "- - - Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto - "
         "Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto "
         "Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Segura "
         "Segura+EdicaoAdiante Segura+EdicaoAdiante - - - - - -"},
        {"F's title raised by C's end's value",
         {{35420400, 10, 3}, {49912300, 10, 2}, {46560300, 10, 1}, {5438100, 12, 1}, {85332700, 10, 0}, {38772400, 12, 1},
          {35420400, 12, 2}, {27199800, 12, 3}},
         {{85332700, 10, 4}, {90770800, 12, 3}, {38772400, 12, 3}, {62620200, 12, 4}},
         "- - - Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto - "
         "Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Sobra+OutroTrecho+Segura+AoMesmoTempo+ParCurto Segura Segura "
         "Segura - - - - - -"},
    };
    for (const auto& c : casos) {
        const Historia h = entreArquivos(c.linhas, c.totais);
        const Contagem k = conta(h);
        EXPECT_EQ(k.erradas, 0) << c.caso << "\n" << k.historia;
        EXPECT_EQ(razoes(DecideLigacoes(h.pagos, h.totais)), c.duvidas) << c.caso;
    }
}

}  // namespace

namespace {

// The log's start: totals left over before its first run are doubt for the runs near them
// where they could hold those rows' payments, and where the log lost rows (titles the
// return settled whose row is gone: the upgrade says so as keys missing before the first
// row) the first runs could be a file of lost rows. Files farther on are linked.
TEST(LigacaoDoRetorno, TheLogsStartIsDoubtWhereItLostRowsOrItsTotalsReachTheFirstRows) {
    const QList<P> depois{{37.41, 14}, {52.63, 15}, {68.09, 16}, {79.13, 17}, {81.19, 18}, {93.07, 19}};
    const QList<T> totaisDepois{{37.41, 14}, {52.63, 15}, {68.09, 16}, {79.13, 17}, {81.19, 18}, {93.07, 19}};
    const struct {
        const char* caso;
        QList<P> pagos;
        QList<T> totais;
        const char* esperado;
        const char* duvidas;  // per occurrence, the checks that doubted its run
    } casos[] = {
        {"truncated: file 0 (1.000,00 into 2) applied, the log emptied and its keys given again, an "
         "application stopped after one row of 1.000,00 on its day, then file 1 (500 + 500 into 3)",
         {{1000, 10, 0, 0, false, true}, {500, 11}, {500, 11}},
         {{1000, 10}, {1000, 11, 0, 0, false, 3}},
         "S S S S S L4 L5 L6 L7",
         "Purga Purga Purga Purga Purga - - - -"},
        {"the same with cents and three files before",
         {{1234.56, 10, 0, 0, false, true}, {500, 11}, {500, 11}},
         {{700.70, 7}, {800.80, 8}, {1234.56, 10}, {1000, 11, 0, 0, false, 3}},
         "S S S S S L6 L7 L8 L9",
         "Purga Purga Purga Purga Purga - - - -"},
        {"the log from key 1, two workstations on its first day: a1 500, b1 1.000, a2 1.500 edited "
         "to 500 since; b1's totals (1.000 into 3) written first",
         {{500, 10}, {1000, 10}, {500, 10}},
         {{1000, 10, 0, 0, false, 3}, {2000, 10}},
         "A A A L2 L3 L4 L5 L6 L7",
         "Inicio Inicio Inicio - - - - - -"},
        {"one edit at the start of a truncated log: a2 500 edited to 1.000, and a1 fits the lost "
         "file's 500",
         {{500, 10, 0, 0, false, true}, {1000, 10}},
         {{500, 10, 0, 0, false, 3}, {1000, 10}},
         "S S S S L4 L5 L6 L7",
         "Purga Purga Purga Purga - - - -"},
        {"totals before the first row dated on its payment: they could be its file",
         {{500, 10}, {1000, 10}},
         {{1600, 10, 0, 0, false, 3}, {500, 10}, {1000, 10}},
         "A L2 L3 L4 L5 L6 L7 L8",
         "Inicio - - - - - - -"},
        {"totals before the first row dated long before (a log emptied): files the log no longer has",
         {{500, 10}, {1000, 10}},
         {{1500, 1, 0, 0, false, 3}, {500, 10}, {1000, 10}},
         "L1 L2 L3 L4 L5 L6 L7 L8",
         "- - - - - - - -"},
        {"the same with one of those files misdated onto the rows' days (a month typed wrong), the "
         "files around it dated long before: it alone does not reach the first rows",
         {{500, 10}, {1000, 10}},
         {{1500, 1, 0, 0, false, 3}, {2222.22, 30, 0, 0, false, 4}, {3333.33, 2}, {500, 10}, {1000, 10}},
         "L3 L4 L5 L6 L7 L8 L9 L10",
         "- - - - - - - -"},
        {"the same with the log's first totals misdated so",
         {{500, 10}, {1000, 10}},
         {{2222.22, 30, 0, 0, false, 4}, {1500, 1, 0, 0, false, 3}, {500, 10}, {1000, 10}},
         "L2 L3 L4 L5 L6 L7 L8 L9",
         "- - - - - - - -"},
    };
    for (const auto& c : casos) {
        QList<T> totais = c.totais;
        totais += totaisDepois;
        EXPECT_EQ(decide(c.pagos + depois, totais), c.esperado) << c.caso;
        EXPECT_EQ(razoes(c.pagos + depois, totais), c.duvidas) << c.caso;
    }
}

}  // namespace

namespace {

// Ledger lines: (history, account, day, amount in reais as it moved the account).
struct LinhaT {
    int historico;
    qint64 conta;
    int dia;
    double valor;
};

std::vector<LinhaDeTotal> linhasDe(const QList<LinhaT>& ls) {
    std::vector<LinhaDeTotal> r;
    qint64 caixa = 1;
    for (const LinhaT& l : ls)
        r.push_back({caixa++, l.conta, QDate(2026, 3, 1).addDays(l.dia - 1),
                     (l.valor < 0 ? -1 : 1) * emDezmilesimos(l.valor < 0 ? -l.valor : l.valor), l.historico});
    return r;
}

// "value/late interest/discount per totals, * where doubtful", the lines by their keys.
std::string totaisAgrupados(const QList<LinhaT>& ls) {
    std::string s;
    for (const TotaisDeUmRetorno& t : AgrupaTotais(linhasDe(ls))) {
        if (!s.empty()) s += ' ';
        s += std::to_string(t.caixaValor) + '/' + std::to_string(t.caixaMora) + '/' + std::to_string(t.caixaDesconto);
        if (t.duvidosos) s += '*';
    }
    return s;
}

// Two applications finishing at once write their totals in between each other's: each late
// interest and discount line joins the totals of its own account and date, or the totals
// around it are doubtful; no line is dropped.
TEST(LigacaoDoRetorno, TotalsWrittenInBetweenEachOthersKeepTheirLines) {
    const struct {
        const char* caso;
        QList<LinhaT> linhas;
        const char* esperado;
    } casos[] = {
        {"one after the other", {{25, 2, 10, 1000}, {13, 2, 10, 30}, {17, 2, 10, -5}, {25, 3, 10, 800}}, "1/2/3 4/0/0"},
        {"A's value, B's value, A's late interest, B's late interest, two accounts",
         {{25, 2, 10, 1000}, {25, 3, 10, 800}, {13, 2, 10, 30}, {13, 3, 10, 20}},
         "1/3/0 2/4/0"},
        {"and their discounts after, two dates",
         {{25, 2, 10, 1000}, {25, 2, 11, 800}, {13, 2, 10, 30}, {17, 2, 11, -4}, {17, 2, 10, -5}},
         "1/3/5 2/0/4"},
        {"a late interest line whose totals are not among the last few: those and the next are doubtful",
         {{25, 2, 10, 1000}, {25, 3, 10, 1}, {25, 3, 10, 2}, {25, 3, 10, 3}, {25, 3, 10, 4}, {13, 2, 10, 30},
          {25, 3, 10, 5}, {25, 3, 10, 6}},
         "1/0/0 2/0/0* 3/0/0* 4/0/0* 5/0/0* 7/0/0* 8/0/0"},
        {"a discount line of no totals: the next are doubtful", {{17, 2, 10, -5}, {25, 2, 10, 1000}, {25, 2, 11, 9}},
         "2/0/0* 3/0/0"},
    };
    for (const auto& c : casos) EXPECT_EQ(totaisAgrupados(c.linhas), c.esperado) << c.caso;

    // A1 (1.000,00 with 30,00 of late interest into 2) and B1 (800,00 with 20,00 into 3)
    // finishing at once: each is linked to totals with its late interest, so its undo books
    // it back.
    const QList<TotaisDeUmRetorno> totais =
        AgrupaTotais(linhasDe({{25, 2, 10, 1000}, {25, 3, 10, 800}, {13, 2, 10, 30}, {13, 3, 10, 20}}));
    const QList<LigacaoDoPago> r = DecideLigacoes(pagosDe({{1000, 10, 30}, {800, 10, 20}}), totais);
    ASSERT_EQ(r.size(), 2);
    for (int i : {0, 1}) {
        ASSERT_EQ(r[i].ligacao, LigacaoRetorno::Ligada) << i;
        EXPECT_EQ(r[i].totais, i);
        EXPECT_NE(totais[r[i].totais].caixaMora, 0) << i;
    }
    // Into one account on one date, the late interest is taken for the latest totals: where
    // it was the earlier's, neither run makes its totals up and neither is linked.
    const QList<TotaisDeUmRetorno> juntos =
        AgrupaTotais(linhasDe({{25, 2, 10, 1000}, {25, 2, 10, 800}, {13, 2, 10, 30}}));
    const QList<LigacaoDoPago> r2 = DecideLigacoes(pagosDe({{1000, 10, 30}, {800, 10}}), juntos);
    for (const LigacaoDoPago& l : r2) EXPECT_NE(l.ligacao, LigacaoRetorno::Ligada);
    // A discount line of no totals: the totals after it could lack a line, and their run,
    // which makes them up, is not linked; the next is.
    const QList<LigacaoDoPago> r3 =
        DecideLigacoes(pagosDe({{1000, 10}, {9, 11}}), AgrupaTotais(linhasDe({{17, 2, 10, -5}, {25, 2, 10, 1000},
                                                                             {25, 2, 11, 9}})));
    ASSERT_EQ(r3.size(), 2);
    EXPECT_NE(r3[0].ligacao, LigacaoRetorno::Ligada);
    EXPECT_EQ(r3[1].ligacao, LigacaoRetorno::Ligada);
    EXPECT_EQ(razoes(r3), "LinhaDeOutro -");
}

}  // namespace

namespace {

// Decided in a window of rows as the upgrade does, counting the callback's calls; the
// widest the window grew and the rows the decisions went through, where asked.
Contagem contaEmJanelas(const Historia& h, qint64* avisos = nullptr, qsizetype tamanho = 4096,
                        qsizetype* maior = nullptr, qint64* lidas = nullptr) {
    Contagem c;
    LigacaoEmJanelas janela(h.totais, tamanho);
    // Rows waiting for the whole log's sums come at the end: each found by its key.
    std::map<qint64, size_t> indiceDe;
    for (qsizetype k = 0; k < h.pagos.size(); ++k) indiceDe[h.pagos[k].cnab_id] = static_cast<size_t>(k);
    janela.decidido = [&](const PagoDoRetorno& p, const LigacaoDoPago& l) {
        ++c.linhas;
        if (l.ligacao == LigacaoRetorno::Ligada) {
            ++c.ligadas;
            if (l.totais != h.verdade[indiceDe.at(p.cnab_id)]) ++c.erradas;
        }
    };
    if (avisos) janela.aviso = [avisos] { ++*avisos; };
    for (const PagoDoRetorno& p : h.pagos) janela.junta(p);
    janela.termina(h.lacunaNoFim);
    if (lidas) *lidas = janela.linhasLidas();
    if (maior) *maior = janela.maiorJanela();
    return c;
}

// A log emptied after thousands of files: their totals, dated before its first rows'
// payments, cannot be those rows' files, however many they are.
TEST(LigacaoDoRetorno, ALogEmptiedAfterThousandsOfFilesIsLinked) {
    std::mt19937 g(8000);
    Historia h = arquivosSimples(g, 1200, 6, 5, true);
    QList<TotaisDeUmRetorno> antes;
    for (int j = 0; j < 8000; ++j) {
        TotaisDeUmRetorno t;
        t.conta_id = 2 + j % 3;
        t.data = QDate(2025, 1, 1).addDays(j / 25);
        t.valor = (100000 + static_cast<qint64>(g() % 4900000)) * 100;
        t.caixaValor = 1000000 + j;
        antes.append(t);
    }
    h.totais = antes + h.totais;
    for (int& v : h.verdade) v += static_cast<int>(antes.size());
    for (const Contagem& c : {conta(h), contaEmJanelas(h)}) {
        EXPECT_EQ(c.erradas, 0);
        EXPECT_GE(c.ligadas * 100, c.linhas * 95) << c.ligadas << " of " << c.linhas;
    }
}

// Two months of plain files with the rows of kPurgados files gone between them, those files'
// totals dated over the month between, and a stopped application's row right after the keys
// missing; the first row of the later files and the number of totals before them.
constexpr int kPurgados = 6000;
Historia comPurgaNoMeio(qsizetype& depoisDe, qint64& linhasAntes) {
    std::mt19937 g(6000);
    Historia h = arquivosSimples(g, 200, 6, 5, true);  // from 5 January, 40 days
    Historia depois = arquivosSimples(g, 200, 6, 5, true);
    depoisDe = h.pagos.size() + 1;
    const QDate purga(2026, 2, 16);
    constexpr int kPorDia = 200;
    QList<TotaisDeUmRetorno> purgados;
    for (int j = 0; j < kPurgados; ++j) {
        TotaisDeUmRetorno t;
        t.conta_id = 2 + j % 3;
        t.data = purga.addDays(j / kPorDia);  // to 17 March
        t.valor = (100000 + static_cast<qint64>(g() % 4900000)) * 100;
        t.caixaValor = 1000000 + j;
        purgados.append(t);
    }
    PagoDoRetorno parado;
    parado.cnab_id = parado.digitacao_id = h.pagos.last().cnab_id + 40000;
    parado.pago = purga.addDays(10);
    parado.valor = 12345678;
    parado.mora = parado.desconto = 0;
    parado.lacunaAntes = true;
    linhasAntes = h.totais.size() + kPurgados;
    h.totais += purgados;
    h.pagos.append(parado);
    h.verdade.push_back(-1);
    for (qsizetype i = 0; i < depois.pagos.size(); ++i) {
        PagoDoRetorno p = depois.pagos[i];
        p.cnab_id = p.digitacao_id = parado.cnab_id + 1 + i;
        p.pago = p.pago.addDays(75);  // from 21 March
        h.pagos.append(p);
        h.verdade.push_back(static_cast<int>(linhasAntes) + depois.verdade[static_cast<size_t>(i)]);
    }
    for (TotaisDeUmRetorno t : depois.totais) {
        t.data = t.data.addDays(75);
        t.caixaValor += 2000000;
        if (t.caixaMora) t.caixaMora += 2000000;
        if (t.caixaDesconto) t.caixaDesconto += 2000000;
        h.totais.append(t);
    }
    return h;
}

// A purge in the middle of the log: two months of plain files with the rows of 6,000 files
// gone between them, those files' totals dated over the month between, and a stopped
// application's row right after the keys missing. After the keys missing the split goes on
// at the first totals that could hold the next rows' payments, as at the log's start, and
// the window stays a few runs wide; a row left unlinked names only the few files near its
// place that could hold it, dated on its payment or later. A row with keys missing on both
// sides could be any purged file's: those dated up to 31 days after its payment.
TEST(LigacaoDoRetorno, APurgeInTheMiddleOfTheLogIsFoundByDate) {
    qsizetype depoisDe = 0;
    qint64 linhasAntes = 0;
    const Historia h = comPurgaNoMeio(depoisDe, linhasAntes);
    const QList<LigacaoDoPago> r = DecideLigacoes(h.pagos, h.totais);
    qint64 ligadas = 0, depoisLigadas = 0;
    for (qsizetype i = 0; i < r.size(); ++i) {
        const int verdade = h.verdade[static_cast<size_t>(i)];
        if (r[i].ligacao == LigacaoRetorno::Ligada) {
            EXPECT_EQ(r[i].totais, verdade) << "row " << i;
            ++ligadas;
            depoisLigadas += i >= depoisDe;
            continue;
        }
        EXPECT_LE(r[i].arquivos.size(), 16) << "row " << i;
        const qint64 dia = h.pagos[i].pago.toJulianDay();
        for (const qsizetype j : r[i].arquivos) EXPECT_GE(h.totais[j].data.toJulianDay(), dia) << "row " << i;
        if (verdade >= 0 && !r[i].arquivos.isEmpty()) {
            EXPECT_TRUE(r[i].arquivos.contains(verdade)) << "row " << i << ": its own file is near it";
        }
    }
    const qint64 depoisLinhas = h.pagos.size() - depoisDe;
    EXPECT_GE(depoisLigadas * 100, depoisLinhas * 95) << depoisLigadas << " of " << depoisLinhas;
    // The stopped row: the last purged files (its keys missing before it) and the later runs
    // in doubt beside it, a handful; none the purge's earlier ones.
    const LigacaoDoPago& p = r[depoisDe - 1];
    EXPECT_NE(p.ligacao, LigacaoRetorno::Ligada);
    EXPECT_FALSE(p.arquivos.isEmpty());
    EXPECT_TRUE(p.arquivos.contains(linhasAntes - 1)) << "the last purged file";
    EXPECT_FALSE(p.arquivos.contains(linhasAntes - kPurgados / 2)) << "a purged file in the middle";

    qint64 avisos = 0;
    qsizetype maior = 0;
    const Contagem c = contaEmJanelas(h, &avisos, 256, &maior);
    EXPECT_EQ(c.erradas, 0);
    EXPECT_LT(maior, 1000) << "of " << h.pagos.size() << " rows";
    EXPECT_EQ(c.ligadas, ligadas) << "the window decides as the whole log does";

    // Between two purges: 40 purged files dated one a day from day 5, and the next run's.
    QList<T> entre{{100.01, 1}};
    for (int d = 5; d < 45; ++d) entre.append({1000 + d * 1.01, d});
    entre.append({200.02, 60});
    const QList<LigacaoDoPago> e = DecideLigacoes(
        pagosDe({{100.01, 1}, {555.55, 10, 0, 0, false, true}, {200.02, 60, 0, 0, false, true}}), totaisDe(entre));
    ASSERT_EQ(e.size(), 3);
    QList<qsizetype> esperados;
    for (qsizetype j = 6; j <= 37; ++j) esperados << j;  // dated days 10 to 41
    esperados << 41;  // the next run's, in doubt beside the keys missing
    EXPECT_NE(e[1].ligacao, LigacaoRetorno::Ligada);
    EXPECT_EQ(e[1].arquivos, esperados);
}

// The same purge where one file before it has its totals dated 1,500 days later (a year
// typed wrong), or onto the later rows' own days (a month typed wrong: an early file, or the
// last before the purge, where the split stands when the keys go missing): the search by
// date after the keys missing is not held back by it, and the later rows are linked as
// without it.
TEST(LigacaoDoRetorno, AFileMisdatedFarAheadDoesNotHoldThePurgesSearchBack) {
    for (const auto& [arquivo, dias] : {std::pair{3, 1500}, std::pair{3, 75}, std::pair{199, 40}}) {
        qsizetype depoisDe = 0;
        qint64 linhasAntes = 0;
        Historia h = comPurgaNoMeio(depoisDe, linhasAntes);
        ASSERT_LT(h.totais[arquivo].data.toJulianDay(), h.pagos[depoisDe].pago.toJulianDay());
        h.totais[arquivo].data = h.totais[arquivo].data.addDays(dias);
        for (const Contagem& c : {conta(h), contaEmJanelas(h, nullptr, 256)}) {
            EXPECT_EQ(c.erradas, 0) << dias;
            EXPECT_GE(c.ligadas * 100, c.linhas * 95) << dias << ": " << c.ligadas << " of " << c.linhas;
        }
        const QList<LigacaoDoPago> r = DecideLigacoes(h.pagos, h.totais);
        qint64 depoisLigadas = 0;
        for (qsizetype i = depoisDe; i < r.size(); ++i) depoisLigadas += r[i].ligacao == LigacaoRetorno::Ligada;
        const qint64 depoisLinhas = h.pagos.size() - depoisDe;
        EXPECT_GE(depoisLigadas * 100, depoisLinhas * 95) << dias << ": " << depoisLigadas << " of " << depoisLinhas;
    }
}

// Files of a thousand titles are linked (a coincidence near a boundary costs the two files
// beside it), the window told as the work goes whatever the rows.
TEST(LigacaoDoRetorno, FilesOfAThousandTitlesAreLinkedAndTheWindowIsTold) {
    std::mt19937 g(1000);
    const Historia h = arquivosSimples(g, 10, 1000, 5, true);
    qint64 avisos = 0;
    const Contagem c = contaEmJanelas(h, &avisos);
    EXPECT_EQ(c.erradas, 0);
    EXPECT_GE(c.ligadas * 10, c.linhas * 8) << c.ligadas << " of " << c.linhas;
    EXPECT_GE(avisos * 10000, c.linhas) << avisos << " calls for " << c.linhas << " rows";
}

// Long files keep many rows undecided at the window's end (the runs the doubt looks at): a
// row is still decided a few times, not again each half window appended.
TEST(LigacaoDoRetorno, ARowIsDecidedAFewTimesHoweverLongItsFiles) {
    for (const int titulos : {1000, 2500}) {
        std::mt19937 g(static_cast<unsigned>(titulos));
        const Historia h = arquivosSimples(g, 30, titulos, 5, false);
        qint64 lidas = 0;
        const Contagem c = contaEmJanelas(h, nullptr, 4096, nullptr, &lidas);
        EXPECT_EQ(c.linhas, h.pagos.size());
        EXPECT_EQ(c.erradas, 0);
        std::printf("files of %d titles: %lld rows decided for %lld\n", titulos, static_cast<long long>(lidas),
                    static_cast<long long>(c.linhas));
        EXPECT_LE(lidas, 4 * c.linhas) << "files of " << titulos;
    }
}

}  // namespace

namespace {

// The link as the upgrade runs it, on the tables: the older return's rows and totals below
// the mark, this program's own return's after it.
class LigacaoRetornoNoBancoTest : public teste::BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        recriarCom({"db/schema.sql", "db/seed.sql"});
        quelvar::strConn = strConn();
    }
    void TearDown() override { quelvar::strConn.clear(); }
    static void rodar(const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); }
    static qint64 numero(const QString& sql, const QVariantList& v = {}) {
        return db::escalar(strConn(), sql, v).toLongLong();
    }
    // A title settled by a return, its value and payment day of March, naming its row.
    static qint64 titulo(const char* valor, int dia, qint64 cnab) {
        rodar("INSERT INTO digitacao (vencimento, operacao_id, cli_id, valor, baixado, tipo_baixa, baixa, cnab_id) "
              "VALUES ('2026-03-01', 1, 1, ?, 5, 5, ?, ?)",
              {QString::fromLatin1(valor), QDate(2026, 3, dia), cnab});
        return db::ultimoId(strConn());
    }
    // The return's paid row of a title.
    static void registro(qint64 cnab, qint64 titulo, int dia) {
        rodar("INSERT INTO cnab (cnab_id, data_evento, digitacao_id, retorno, retorno_data) VALUES (?, NOW(), ?, "
              "'06 - Liquidacao Normal', ?)",
              {cnab, titulo, QDate(2026, 3, dia)});
    }
    // A value total of the return into `conta`, its line naming `titulo` (0: none, as the
    // older return wrote it).
    static void total(const char* valor, int dia, qint64 conta, qint64 titulo = 0) {
        rodar("INSERT INTO entradas (digitacao_id, historico_id, cnab, valor, conta_id, data_lanc) VALUES (0, 25, 1, ?, "
              "?, ?)",
              {QString::fromLatin1(valor), conta, QDate(2026, 3, dia)});
        const qint64 entrada = db::ultimoId(strConn());
        rodar("INSERT INTO caixa_nova (entrada_id, digitacao_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?, ?)",
              {entrada, titulo, QString::fromLatin1(valor), conta, QDate(2026, 3, dia)});
    }
    // A file of one title of its own value into account 3 on each day from `de` to `ate`,
    // its row from key `chave` on; the next key.
    static qint64 umTituloPorDia(qint64 chave, int de, int ate) {
        for (int dia = de; dia <= ate; ++dia) {
            const QByteArray v = (QString::number(100 + dia) + QStringLiteral(".1700")).toLatin1();
            registro(chave, titulo(v.constData(), dia, chave), dia);
            ++chave;
            total(v.constData(), dia, 3);
        }
        return chave;
    }
    static void marca() {
        rodar("INSERT INTO configs_empresa (configs_empresa_id, caixa_marco_id) SELECT 1, COALESCE(MAX(caixa_id), 0) + "
              "1 FROM caixa_nova ON DUPLICATE KEY UPDATE caixa_marco_id = VALUES(caixa_marco_id)");
    }
    // The activity log's last text, as its export reads it.
    static QString ultimoLog() {
        const QStringList textos = teste::textosLogGeral(strConn());
        return textos.isEmpty() ? QString() : textos.last();
    }
};

// Rows this program's own return wrote after the upgrade are not the older return's: they
// are not read (they would be left over beside the older files), and a title the older
// return settled and this program's settled again keeps its older row linked.
TEST_F(LigacaoRetornoNoBancoTest, OnlyTheRowsTheOlderReturnWroteAreLinked) {
    const qint64 a1 = titulo("1000.1000", 10, 1), a2 = titulo("200.0200", 10, 2), b1 = titulo("33.3300", 11, 3);
    registro(1, a1, 10);
    registro(2, a2, 10);
    total("1200.1200", 10, 2);
    registro(3, b1, 11);
    total("33.3300", 11, 3);
    marca();
    // This program's: two titles of one file, then a2 settled again (its older settlement
    // undone since).
    const qint64 n1 = titulo("500.0000", 12, 4), n2 = titulo("777.7700", 12, 5);
    registro(4, n1, 12);
    registro(5, n2, 12);
    total("500.0000", 12, 2, n1);
    total("777.7700", 12, 2, n2);
    registro(6, a2, 13);
    rodar("UPDATE digitacao SET cnab_id = 6 WHERE digitacao_id = ?", {a2});
    total("200.0200", 13, 3, a2);

    const LigacoesRetorno r = LigaRetornosAntigos();
    EXPECT_EQ(r.ligadas, 3);
    EXPECT_EQ(r.ambiguas + r.semTotais, 0);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cnab_ligacoes"), 3);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cnab_ligacoes WHERE cnab_id > 3"), 0);
    EXPECT_EQ(numero("SELECT conta_id FROM cnab_ligacoes WHERE cnab_id = 2 AND ligacao = 0"), 2);
    EXPECT_EQ(ultimoLog(),
              "Atualização do banco de dados, baixas pelo retorno do banco anteriores à atualização: 3 ligadas aos "
              "totais que o seu arquivo lançou, pela ordem em que o retorno os gravou; sem ligação: 0 que mais de um "
              "arquivo podia conter, 0 que uma aplicação parada antes dos seus totais também podia ter gravado, 0 sem "
              "nenhum arquivo possível; 0 títulos baixados pelo retorno sem registro do retorno");
}

// A title the return settled whose row is gone (the log emptied, its keys given again): the
// files at the log's start could be its, and the rows there could be an application's that
// posted nothing. Files farther on are linked.
TEST_F(LigacaoRetornoNoBancoTest, ALogThatLostRowsLeavesItsStartInDoubt) {
    titulo("1000.0000", 10, 1);  // its row was key 1, given again below
    total("1000.0000", 10, 2);
    const qint64 parado = titulo("1000.0000", 10, 1);
    registro(1, parado, 10);
    umTituloPorDia(2, 11, 18);
    marca();
    const LigacoesRetorno r = LigaRetornosAntigos();
    EXPECT_EQ(r.semRegistro, 1);
    EXPECT_NE(numero("SELECT ligacao FROM cnab_ligacoes WHERE cnab_id = 1"), 0) << "the stopped row";
    EXPECT_EQ(numero("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0"), 5) << "the files past the first four";
    EXPECT_TRUE(ultimoLog().endsWith("1 título baixado pelo retorno sem registro do retorno")) << ultimoLog().toStdString();
}

// Keys given after the log's last row (a row purged at its end, say a stopped application's):
// the rows beside that end could be anyone's; the files farther back are linked. The purged
// row's title, settled with its row gone, leaves the log's start in doubt too.
TEST_F(LigacaoRetornoNoBancoTest, KeysPurgedAtTheLogsEndLeaveItsLastFilesInDoubt) {
    const qint64 chave = umTituloPorDia(1, 11, 22);
    const qint64 parado = titulo("55.5500", 22, chave);
    registro(chave, parado, 22);
    rodar("DELETE FROM cnab WHERE cnab_id = ?", {chave});
    marca();
    const LigacoesRetorno r = LigaRetornosAntigos();
    EXPECT_NE(numero("SELECT ligacao FROM cnab_ligacoes WHERE cnab_id = 12"), 0) << "the last row";
    EXPECT_EQ(db::escalar(strConn(), "SELECT GROUP_CONCAT(cnab_id ORDER BY cnab_id) FROM cnab_ligacoes WHERE ligacao = 0")
                  .toString(),
              "5,6,7,8")
        << "the files four or more from either end";
    EXPECT_EQ(r.ligadas, 4);
}

}  // namespace
