// The checks of doubt over the link's split: each a rule of its own, named by the reason it
// records (DuvidaDoTrecho), and duvidasDe runs them all.
#include "ligacao_retorno_interno.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvar::ligacao_interna {

namespace {

// A group of rows: its value, its payments, and the runs its rows are in.
struct Grupo {
    qint64 valor = 0;
    Pagamentos pagos;
    int deTrecho = 0, ateTrecho = 0;  // runs [deTrecho, ateTrecho]
};

// Every group of 1 to `maximo` of `linhas` (at most kParCurto rows), by value.
std::vector<Grupo> gruposDe(const Divisao& d, const std::vector<int>& linhas, const std::vector<int>& trechoDe,
                            int maximo) {
    const int n = static_cast<int>(linhas.size());
    std::vector<Grupo> todos(size_t{1} << n), r;
    for (size_t m = 1; m < todos.size(); ++m) {
        const int b = std::countr_zero(m);
        const Grupo& resto = todos[m & (m - 1)];
        const int i = linhas[static_cast<size_t>(b)];
        const int g = trechoDe[static_cast<size_t>(i)];
        Grupo& x = todos[m];
        x.valor = resto.valor + d.linha(i).valor;
        x.pagos = resto.pagos;
        x.pagos.junta(d.linha(i));
        x.deTrecho = (m & (m - 1)) == 0 ? g : std::min(resto.deTrecho, g);
        x.ateTrecho = (m & (m - 1)) == 0 ? g : std::max(resto.ateTrecho, g);
        if (std::popcount(m) <= maximo) r.push_back(x);
    }
    std::sort(r.begin(), r.end(), [](const Grupo& a, const Grupo& b) { return a.valor < b.valor; });
    return r;
}

// Calls `igual` for each pair of groups of `a` and `b` of one value until it says true.
template <typename F>
bool algumIgual(const std::vector<Grupo>& a, const std::vector<Grupo>& b, F igual) {
    for (size_t x = 0, y = 0; x < a.size() && y < b.size();) {
        if (a[x].valor < b[y].valor) { ++x; continue; }
        if (b[y].valor < a[x].valor) { ++y; continue; }
        size_t y2 = y;
        for (; y2 < b.size() && b[y2].valor == a[x].valor; ++y2)
            if (igual(a[x], b[y2])) return true;
        ++x;
    }
    return false;
}

// Rows or totals left over right beside the run (totals before the first run only where
// they count: the log's start has its own check).
void sobraAoLado(const Quadro& q, Duvidas& d) {
    for (int g = 0; g < q.nt; ++g)
        if (!q.sobraDeLinhas(g).empty() || !q.sobraDeLinhas(g + 1).empty() || (g > 0 && !q.sobraDeTotais(g).empty()) ||
            !q.sobraDeTotais(g + 1).empty())
            d.marca(g, DuvidaDoTrecho::Sobra);
}

// The log's start: totals before the first run that could hold a payment of the rows near.
void inicioDoRegistro(const Quadro& q, Duvidas& d) {
    if (q.nt > 0 && q.inicioConta && !q.sobraDeTotais(0).empty()) d.marca(0, DuvidaDoTrecho::Inicio);
}

// Keys missing (rows purged, which could have held anything) beside the run, inside it, or
// up to kAlcanceDosArquivos runs away.
void purga(const Quadro& q, Duvidas& d) {
    for (int g = 0; g < q.nt; ++g)
        for (int h = q.primeiraPerto(g); h <= q.ultimaPerto(g); ++h)
            if (q.lacuna[static_cast<size_t>(h)] || (h < q.nt && q.furado[static_cast<size_t>(h)])) {
                d.marca(g, DuvidaDoTrecho::Purga);
                break;
            }
}

// A line of its totals may be another application's (two writing their totals at once).
void linhaDeOutro(const Quadro& q, Duvidas& d) {
    for (int g = 0; g < q.nt; ++g)
        if (q.totais[q.trecho(g).totais].duvidosos) d.marca(g, DuvidaDoTrecho::LinhaDeOutro);
}

// Something left over a little farther is doubt where it could be this run's by its sums:
// totals of its value, or of a start or an end of it, each part paid by their date; rows
// near it, a group of which has the value of a group at one of its ends and was paid by its
// date (a title no longer on file could have been any value).
void sobraPerto(const Quadro& q, Duvidas& d) {
    const Divisao& divisao = q.divisao;
    for (int g = 0; g < q.nt; ++g) {
        divisao.passo();
        const Trecho& t = q.trecho(g);
        const TotaisDeUmRetorno& tt = q.totais[t.totais];
        const qint64 dia = q.diaDe(g);
        bool coincide = false;
        const int primeira = q.primeiraPerto(g), ultima = q.ultimaPerto(g);
        for (int h = primeira; h <= ultima && !coincide; ++h) {
            if (h == 0 && !q.inicioConta) continue;
            for (const int j : q.sobraDeTotais(h)) {
                divisao.passo();
                const TotaisDeUmRetorno& o = q.totais[j];
                if (o.valor <= 0 || !o.data.isValid()) continue;
                const qint64 diaO = o.data.toJulianDay();
                // A start [de, fim) or an end [fim, ate) of its value.
                const int fim = divisao.ateOValor(t.de, t.de + 1, t.ate, o.valor);
                if (fim <= t.ate && divisao.soma(t.de, fim) == o.valor &&
                    divisao.pagamentos(t.de, fim).cabem(diaO, o.caixaValor))
                    coincide = true;
                const int de = divisao.ateOValor(0, t.de, t.ate - 1, divisao.soma(0, t.ate) - o.valor);
                if (de < t.ate && divisao.soma(de, t.ate) == o.valor &&
                    divisao.pagamentos(de, t.ate).cabem(diaO, o.caixaValor))
                    coincide = true;
            }
        }
        if (!coincide) {
            // The rows left over nearest its start and its end.
            std::vector<int> antes, depois;
            for (int h = g; h >= primeira && static_cast<int>(antes.size()) < kBorda; --h) {
                const std::vector<int>& s = q.sobraDeLinhas(h);
                for (auto i = s.rbegin(); i != s.rend() && static_cast<int>(antes.size()) < kBorda; ++i)
                    antes.push_back(*i);
            }
            for (int h = g + 1; h <= ultima && static_cast<int>(depois.size()) < kBorda; ++h)
                for (const int i : q.sobraDeLinhas(h))
                    if (static_cast<int>(depois.size()) < kBorda) depois.push_back(i);
            for (std::vector<int>* s : {&antes, &depois})
                std::erase_if(*s, [&](int i) {
                    if (divisao.linha(i).valor >= 0) return false;
                    Pagamentos p;
                    p.junta(divisao.linha(i));
                    coincide = coincide || p.cabem(dia, tt.caixaValor);
                    return true;
                });
            if (!coincide && !(antes.empty() && depois.empty())) {
                std::vector<int> comeco, cauda;
                for (int i = t.de; i < std::min(t.ate, t.de + kBorda); ++i) comeco.push_back(i);
                for (int i = std::max(t.de, t.ate - kBorda); i < t.ate; ++i) cauda.push_back(i);
                const std::vector<Grupo> dasPontas[] = {gruposDe(divisao, comeco, q.trechoDe, kGrupoDaBorda),
                                                        gruposDe(divisao, cauda, q.trechoDe, kGrupoDaBorda)};
                const auto seus = [&](const Grupo&, const Grupo& sobra) {
                    return sobra.pagos.cabem(dia, tt.caixaValor);
                };
                for (const std::vector<int>* s : {&antes, &depois}) {
                    if (s->empty() || coincide) continue;
                    const std::vector<Grupo> sobras = gruposDe(divisao, *s, q.trechoDe, kGrupoDaBorda);
                    coincide = algumIgual(dasPontas[0], sobras, seus) || algumIgual(dasPontas[1], sobras, seus);
                }
            }
        }
        if (coincide) d.marca(g, DuvidaDoTrecho::SobraPerto);
    }
}

// The rows of the runs from g to the one the rows [i, fim) end in, without those, are what a
// hold across that file (given run g's totals, the held rows before it run g's) leaves: one
// held application's rows (the file ends in the run after g), or two held at once (it ends a
// run later), crossed (the earlier's start and a start of the rows after the file make the
// totals of the run after g) or one inside the other (the inner's end of the rows before the
// file and a start of those after). Elsewhere the rows after those of another run that make
// run g's totals up are a coincidence of sums, as in plain files of hundreds of titles.
bool seguraEmVolta(const Quadro& q, int g, int i, int fim) {
    const Divisao& divisao = q.divisao;
    const int k = q.trechoDe[static_cast<size_t>(fim - 1)];
    if (k < 0 || k <= g || q.quebrou(g, k)) return true;  // rows left over: they could be anything
    if (k == g + 1) return true;
    if (k > g + 2) return false;
    const int de = q.trecho(g).de, ate = q.trecho(k).ate;
    qint64 folga = 0;
    for (int r = de; r < ate; ++r) {
        if (divisao.linha(r).valor < 0) return true;
        folga += divisao.linha(r).fracao ? kUmCentavo : 0;
    }
    const qint64 valor = q.totais[q.trecho(g + 1).totais].valor;
    std::vector<qint64> depois;  // the starts of the rows after the file, by value
    for (int b = fim; b <= ate; ++b) depois.push_back(divisao.soma(fim, b));
    const auto ha = [&](qint64 resto) {
        const auto x = std::lower_bound(depois.begin(), depois.end(), resto - folga);
        return x != depois.end() && *x <= resto + folga;
    };
    for (int a = de; a <= i; ++a) {
        divisao.passo();
        if ((a > de && ha(valor - divisao.soma(de, a))) || (a < i && ha(valor - divisao.soma(a, i)))) return true;
    }
    return false;
}

// Another run of rows near it makes the same totals up: the boundaries could lie elsewhere
// (a stopped application's row, say, standing for two of the file's, and every run after it
// shifted by one). Where the two runs could change places whole (each makes the other's
// totals up), no row is left over; otherwise one could be, unless a check before this one
// already doubted the run. Where those rows lie inside a later run, after its start, and
// the rows around them are what a hold across them leaves, the runs they lie in are in
// doubt too: a file applied whole during a hold, the held application's rows before it
// given the file's totals, and the file's rows the held application's.
void outroTrecho(const Quadro& q, Duvidas& d) {
    const Divisao& divisao = q.divisao;
    std::vector<char> outros(static_cast<size_t>(q.nt), 0);
    for (int g = 0; g < q.nt; ++g) {
        const bool jaEmDuvida = d.tem(g);
        bool decidido = false;  // whether a row of it could be left over
        const Trecho& t = q.trecho(g);
        const int de = g >= kAlcanceDosArquivos ? q.trecho(g - kAlcanceDosArquivos).de : 0;
        const int ate = g + kAlcanceDosArquivos < q.nt ? q.trecho(g + kAlcanceDosArquivos).ate : q.n;
        for (int i = de; i < ate; ++i) {
            if (i == t.de) continue;
            const int fim = divisao.fecha(i, t.totais);
            if (fim < 0 || fim > ate) continue;
            d.marca(g, DuvidaDoTrecho::OutroTrecho);
            if (const int h = q.trechoDe[static_cast<size_t>(i)];
                h > g && h <= g + kAlcanceDaTroca && i > q.trecho(h).de && seguraEmVolta(q, g, i, fim))
                for (int r = h; r < q.nt && q.trecho(r).de < fim; ++r) outros[static_cast<size_t>(r)] = 1;
            if (jaEmDuvida || decidido) continue;
            const int h = q.trechoDe[static_cast<size_t>(i)];
            const bool troca = h >= 0 && q.trecho(h).de == i && q.trecho(h).ate == fim &&
                               divisao.fecha(t.de, q.trecho(h).totais) == t.ate;
            if (!troca) {
                d.deslocavel[static_cast<size_t>(g)] = 1;
                decidido = true;
            }
        }
    }
    for (int h = 0; h < q.nt; ++h)
        if (outros[static_cast<size_t>(h)]) d.marca(h, DuvidaDoTrecho::OutroTrecho);
}

// The starts of the runs, as the hold checks read them.
struct Comecos {
    std::vector<Pagamentos> doComeco;  // per row: the payments of its run's rows up to it
    // A start's value: the runs with one, in order, and the last row of the shortest.
    std::unordered_map<qint64, std::vector<std::pair<int, int>>> porValor;

    explicit Comecos(const Quadro& q) : doComeco(static_cast<size_t>(q.n)) {
        for (int h = 0; h < q.nt; ++h) {
            const Trecho& u = q.trecho(h);
            Pagamentos p;
            for (int i = u.de; i < u.ate; ++i) {
                q.divisao.passo();
                p.junta(q.divisao.linha(i));
                doComeco[static_cast<size_t>(i)] = p;
                std::vector<std::pair<int, int>>& deles = porValor[q.divisao.soma(u.de, i + 1)];
                if (deles.empty() || deles.back().first != h) deles.push_back({h, i});
            }
        }
    }
    // Rows from the start of run m, up to the end of run k, with the value of a start of a
    // run from g up to the one before m: a hold across m could have displaced them.
    bool deslocado(const Quadro& q, int m, int g, int k) const {
        const int de = q.trecho(m).de;
        for (int fim = de + 1; fim <= q.trecho(k).ate; ++fim) {
            q.divisao.passo();
            const auto c = porValor.find(q.divisao.soma(de, fim));
            if (c == porValor.end()) continue;
            const auto x = std::lower_bound(c->second.begin(), c->second.end(), std::pair<int, int>{g, 0});
            if (x != c->second.end() && x->first < m) return true;
        }
        return false;
    }
    // Rows of run m, one after another, that make up the totals of a run from g up to the one
    // before m, paid by their date: a file applied whole during a hold, whose totals the
    // split gave to the held rows before it.
    bool inteiro(const Quadro& q, int m, int g) const {
        const Trecho& t = q.trecho(m);
        for (int k = g; k < m; ++k) {
            const qint64 valor = q.totais[q.trecho(k).totais].valor;
            std::unordered_map<qint64, int> inicios;  // the value of rows [0, p) -> p
            for (int p = t.de; p < t.ate; ++p) {
                q.divisao.passo();
                inicios.emplace(q.divisao.soma(0, p), p);
                const auto x = inicios.find(q.divisao.soma(0, p + 1) - valor);
                if (x != inicios.end() && q.divisao.pagamentos(x->second, p + 1).cabem(q.diaDe(k), q.chaveDe(k)))
                    return true;
            }
        }
        return false;
    }
};

// A hold: one application stopped at a message box while others apply whole files has its
// rows before the hold at the start of the run the split gives them, and the rows they
// displace at the start of the next run or runs (a hold in a hold: two on), each start of
// one value, by the value alone (late interest and discounts may have been edited since),
// each group paid by the date of the totals it would join and written before them. A start
// of a run of any length with the value of a start of a run up to kAlcanceDaTroca before it
// puts the two in doubt where:
// - across (Segura): the later start was paid by the date of a run from the earlier up to
//   the one before it (the displaced rows are of a file held across, whatever the held
//   application's own date), and each run between them could have been displaced too (its
//   start, or rows of it that make up the totals of a run before it: a file applied whole
//   inside a nest of holds);
// - to its own totals (SeguraAteOsSeus): the later start was paid by the earlier's date and
//   the earlier start by the date of a run of a start of that value up to kAlcanceDaTroca
//   from it, not before the later (the held application's own): that run is the other end.
// Each run between the two ends is in doubt where the rows from its start (into the runs
// after it, up to the later) have the value of a start of a run from the earlier on (the
// rows a hold displaces start every run it is held across, or hold it whole), or where the
// split broke between them (the displaced rows may be partly left over). The farthest end
// from a run is the hold's; the checks that reached it doubt the runs.
void segura(const Quadro& q, const Comecos& c, Duvidas& d) {
    std::vector<int> entreAte(static_cast<size_t>(q.nt), -1), seusAte(static_cast<size_t>(q.nt), -1);
    for (int h = 0; h < q.nt; ++h) {
        // Per run up to kAlcanceDaTroca before: every run between could be displaced (0 no,
        // 1 yes, -1 not yet seen).
        int entre[kAlcanceDaTroca + 1];
        std::fill(std::begin(entre), std::end(entre), -1);
        const Trecho& u = q.trecho(h);
        for (int i = u.de; i < u.ate; ++i) {
            q.divisao.passo();
            const std::vector<std::pair<int, int>>& deles = c.porValor.at(q.divisao.soma(u.de, i + 1));
            const Pagamentos& seu = c.doComeco[static_cast<size_t>(i)];
            // From the nearest earlier start back: the runs whose date could pay it only grow.
            auto x = std::lower_bound(deles.begin(), deles.end(), std::pair<int, int>{h, 0});
            bool pago = false;
            for (int m = h - 1; x != deles.begin() && (x - 1)->first >= h - kAlcanceDaTroca;) {
                --x;
                const int g = x->first;
                for (; m >= g && !pago; --m) pago = seu.cabem(q.diaDe(m), q.chaveDe(m));
                int& e = entre[h - g];
                if (pago && e < 0) {
                    e = 1;
                    if (g + 1 < h && !q.quebrou(g, h))
                        for (int b = g + 1; b < h && e; ++b) e = c.deslocado(q, b, g, h) || c.inteiro(q, b, g);
                }
                if (pago && e == 1) entreAte[static_cast<size_t>(g)] = std::max(entreAte[static_cast<size_t>(g)], h);
                if (!seu.cabem(q.diaDe(g), q.chaveDe(g))) continue;
                const Pagamentos& dele = c.doComeco[static_cast<size_t>(x->second)];
                int& ate = seusAte[static_cast<size_t>(g)];
                for (auto k = std::lower_bound(deles.begin(), deles.end(), std::pair<int, int>{h, 0});
                     k != deles.end() && k->first <= g + kAlcanceDaTroca; ++k)
                    if (dele.cabem(q.diaDe(k->first), q.chaveDe(k->first))) ate = std::max(ate, k->first);
            }
        }
    }
    for (int g = 0; g < q.nt; ++g) {
        const int k = std::max(entreAte[static_cast<size_t>(g)], seusAte[static_cast<size_t>(g)]);
        if (k < 0) continue;
        for (const auto& [ate, razao] : {std::pair{entreAte[static_cast<size_t>(g)], DuvidaDoTrecho::Segura},
                                         std::pair{seusAte[static_cast<size_t>(g)], DuvidaDoTrecho::SeguraAteOsSeus}}) {
            if (ate != k) continue;
            d.marca(g, razao);
            d.marca(k, razao);
            const bool quebrada = q.quebrou(g, k);
            for (int m = g + 1; m < k; ++m)
                if (quebrada || c.deslocado(q, m, g, k)) d.marca(m, razao);
        }
    }
}

// Two holds crossed: two applications stopped at message boxes at once, the one that
// started later ending last. Their rows before the holds start the run the split gives
// them, the first one's and then the other's, and their rows after start the later runs:
// the other's first rows lie inside that start, never at it. Consecutive rows of a run (any
// number, beginning within its first kBorda rows but after its first) with the value of a
// start of a run up to kAlcanceDaTroca on (up to kGrupoDaBorda rows), the group paid by the
// later run's date and the later start by the date of a run from the earlier up to the one
// before it: the two are in doubt.
void segurasCruzadas(const Quadro& q, Duvidas& d) {
    const Divisao& divisao = q.divisao;
    for (int g = 0; g < q.nt; ++g) {
        const Trecho& t = q.trecho(g);
        std::vector<std::tuple<qint64, int, int>> dentro;  // (value, rows [de, ate))
        for (int de = t.de + 1; de < std::min(t.ate, t.de + kBorda); ++de)
            for (int ate = de + 1; ate <= t.ate; ++ate)
                dentro.push_back({divisao.soma(de, ate), de, ate});
        if (dentro.empty()) continue;
        divisao.passo(static_cast<qint64>(dentro.size()));
        std::sort(dentro.begin(), dentro.end());
        for (int h = g + 1; h <= std::min(q.nt - 1, g + kAlcanceDaTroca); ++h) {
            const Trecho& u = q.trecho(h);
            bool par = false;
            for (int fim = u.de + 1; fim <= std::min(u.ate, u.de + kGrupoDaBorda) && !par; ++fim) {
                const qint64 valor = divisao.soma(u.de, fim);
                const Pagamentos comeco = divisao.pagamentos(u.de, fim);
                bool pago = false;
                for (int m = g; m < h && !pago; ++m) pago = comeco.cabem(q.diaDe(m), q.chaveDe(m));
                if (!pago) continue;
                for (auto x = std::lower_bound(dentro.begin(), dentro.end(), std::tuple<qint64, int, int>{valor, 0, 0});
                     x != dentro.end() && std::get<0>(*x) == valor; ++x)
                    if (divisao.pagamentos(std::get<1>(*x), std::get<2>(*x)).cabem(q.diaDe(h), q.chaveDe(h))) {
                        par = true;
                        break;
                    }
            }
            if (!par) continue;
            d.marca(g, DuvidaDoTrecho::Cruzadas);
            d.marca(h, DuvidaDoTrecho::Cruzadas);
        }
    }
}

// Two workstations writing at once: their rows interleave near the boundary of adjacent
// runs. A group of up to kGrupoDaBorda of a run's last kBorda rows with the value of such a
// group of the kBorda rows after its end, in runs up to kAlcanceDaTroca on, each paid by the
// date of the totals it would join: every such pair, as a coincidence with a farther run can
// sit beside the real one.
void escritaAoMesmoTempo(const Quadro& q, Duvidas& d) {
    for (int g = 0; g < q.nt; ++g) {
        const Trecho& t = q.trecho(g);
        std::vector<int> cauda, depois;
        for (int i = std::max(t.de, t.ate - kBorda); i < t.ate; ++i) cauda.push_back(i);
        for (int i = t.ate; i < std::min(q.n, t.ate + kBorda); ++i) {
            const int h = q.trechoDe[static_cast<size_t>(i)];
            if (h > g && h <= g + kAlcanceDaTroca) depois.push_back(i);
        }
        if (depois.empty()) continue;
        q.divisao.passo(static_cast<qint64>(cauda.size() + depois.size()) * 16);
        const qint64 dia = q.diaDe(g);
        // The run and the runs the other group's rows are in.
        algumIgual(gruposDe(q.divisao, cauda, q.trechoDe, kGrupoDaBorda),
                   gruposDe(q.divisao, depois, q.trechoDe, kGrupoDaBorda), [&](const Grupo& a, const Grupo& b) {
                       if (b.pagos.cabem(dia, q.chaveDe(g)) &&
                           a.pagos.cabem(q.diaDe(b.deTrecho), q.diaDe(b.ateTrecho), q.chaveDe(b.ateTrecho))) {
                           d.marca(g, DuvidaDoTrecho::AoMesmoTempo);
                           for (int h = b.deTrecho; h <= b.ateTrecho; ++h) d.marca(h, DuvidaDoTrecho::AoMesmoTempo);
                       }
                       return false;
                   });
    }
}

// Two short files written fully alternating: where two adjacent runs hold kParCurto rows or
// fewer together, any group of one with the value of any group of the other, each paid by
// the date of the totals it would join.
void parCurto(const Quadro& q, Duvidas& d) {
    for (int g = 0; g + 1 < q.nt; ++g) {
        const Trecho& t = q.trecho(g);
        const Trecho& u = q.trecho(g + 1);
        if ((t.ate - t.de) + (u.ate - u.de) > kParCurto) continue;
        q.divisao.passo(kParCurto * 16);
        std::vector<int> a, b;
        for (int i = t.de; i < t.ate; ++i) a.push_back(i);
        for (int i = u.de; i < u.ate; ++i) b.push_back(i);
        const qint64 diaT = q.diaDe(g), diaU = q.diaDe(g + 1);
        if (algumIgual(gruposDe(q.divisao, a, q.trechoDe, kParCurto), gruposDe(q.divisao, b, q.trechoDe, kParCurto),
                       [&](const Grupo& x, const Grupo& y) {
                           return x.pagos.cabem(diaU, q.chaveDe(g + 1)) && y.pagos.cabem(diaT, q.chaveDe(g));
                       })) {
            d.marca(g, DuvidaDoTrecho::ParCurto);
            d.marca(g + 1, DuvidaDoTrecho::ParCurto);
        }
    }
}

// One edit shifts every later boundary by a row of the edit's value (a title raised by its
// file's last row's value pushes that row into the next run, one lowered by the next file's
// first row's value takes it, and so on) until rows or totals are left over runs on, by that
// value: a row left over, or the difference between the totals and the rows left over in
// one place, casts doubt back along the runs beside it that start or end with a row of its
// value, each on the run before, up to kAlcanceDosArquivos runs from it.
void edicao(const Quadro& q, Duvidas& d) {
    for (int h = 2; h <= q.nt; ++h) {
        std::vector<qint64> valores;
        qint64 diferenca = 0;
        for (const int i : q.sobraDeLinhas(h)) {
            valores.push_back(q.divisao.linha(i).valor);
            diferenca -= std::max<qint64>(q.divisao.linha(i).valor, 0);
        }
        for (const int j : q.sobraDeTotais(h)) diferenca += q.totais[j].valor;
        valores.push_back(diferenca < 0 ? -diferenca : diferenca);
        for (const qint64 valor : valores) {
            if (valor <= 0) continue;
            for (int m = h - 1; m >= std::max(1, h - kAlcanceDosArquivos + 1); --m) {
                const Trecho& t = q.trecho(m);
                if (q.divisao.linha(t.de).valor != valor && q.divisao.linha(t.ate - 1).valor != valor) break;
                d.marca(m - 1, DuvidaDoTrecho::Edicao);
            }
        }
    }
}

// One edit beside a hold or two workstations writing at once: an application's rows left
// over before other whole files, one row of its run raised since by their value, and its
// run makes its totals up without them. A row left over that the run after it could not
// hold (paid after its date: its own run comes after it) casts doubt on the first run up to
// kAlcanceDaTroca on whose totals it could be paid into, where that run holds a row of more
// than its value. Where the run after them could hold them (a hold across files dated on or
// after its payments), the rows left over there, together (the held application's rows
// before its hold are all left over), cast doubt on every run after that one, up to
// kAlcanceDaTroca on, whose totals they could be paid into and that holds a row of more than
// their value.
void edicaoAdiante(const Quadro& q, Duvidas& d) {
    const auto temMaior = [&](int m, qint64 valor) {
        for (int r = q.trecho(m).de; r < q.trecho(m).ate; ++r) {
            q.divisao.passo();
            if (q.divisao.linha(r).valor > valor) return true;
        }
        return false;
    };
    for (int h = 0; h < q.nt; ++h) {
        const int ate = std::min(q.nt, h + kAlcanceDaTroca);
        Pagamentos juntas;
        qint64 valor = 0;
        for (const int i : q.sobraDeLinhas(h)) {
            const Linha& l = q.divisao.linha(i);
            juntas.junta(l);
            valor += std::max<qint64>(l.valor, 0);
            if (l.valor <= 0) continue;
            Pagamentos p;
            p.junta(l);
            int m = h;
            while (m < ate && !p.cabem(q.diaDe(m), q.chaveDe(m))) ++m;
            if (m != h && m < ate && temMaior(m, l.valor)) d.marca(m, DuvidaDoTrecho::EdicaoAdiante);
        }
        if (valor <= 0 || !juntas.cabem(q.diaDe(h), q.chaveDe(h))) continue;
        for (int m = h + 1; m < ate; ++m)
            if (juntas.cabem(q.diaDe(m), q.chaveDe(m)) && temMaior(m, valor)) d.marca(m, DuvidaDoTrecho::EdicaoAdiante);
    }
}

}  // namespace

// Every check, each writing its reason for the runs it doubts (every doubt a check finds
// counts). Another run's check reads what the ones before it found.
Duvidas duvidasDe(const Quadro& q) {
    Duvidas d{std::vector<quint32>(static_cast<size_t>(q.nt), 0), std::vector<char>(static_cast<size_t>(q.nt), 0)};
    sobraAoLado(q, d);
    inicioDoRegistro(q, d);
    purga(q, d);
    linhaDeOutro(q, d);
    sobraPerto(q, d);
    outroTrecho(q, d);
    const Comecos comecos(q);
    segura(q, comecos, d);
    segurasCruzadas(q, d);
    escritaAoMesmoTempo(q, d);
    parCurto(q, d);
    edicao(q, d);
    edicaoAdiante(q, d);
    return d;
}

}  // namespace quelvar::ligacao_interna
