/*
 * Works out how far a set of draws fits in the totals, and on which totals each draw lands, as a
 * maximum flow. Fluxo does all its work in the constructor; total and pedacos only read the
 * finished flow. The free functions build one flow, or two whose totals they compare, and keep
 * nothing between calls.
 */
#include "atribuicao_devolvidos.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <vector>

namespace quelvar {

namespace {

// A flow from the draws (each what it drew) through the totals it could be on to what each
// total still holds: augmenting paths from a first placement, each draw on its first totals.
class Fluxo {
public:
    Fluxo(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas, qint64 reserva = 0)
        : tiradas_(tiradas) {
        const int n = static_cast<int>(tiradas.size());
        QMap<qint64, int> noDoTotal;
        for (const TiradaMovel& t : tiradas)
            for (const qint64 total : t.totais)
                if (!noDoTotal.contains(total)) noDoTotal.insert(total, 0);
        // Nodes are numbered source 0, draws 1 to n, then the totals in key order, and the sink
        // last. With 2 draws and 3 totals the draws are 1 and 2, the totals 3 to 5 and the sink 6.
        int proximo = n + 1;
        for (auto i = noDoTotal.begin(); i != noDoTotal.end(); ++i) {
            i.value() = proximo++;
            totais_.push_back(i.key());
        }
        fonte_ = 0;
        sumidouro_ = proximo;
        adj_.assign(static_cast<size_t>(proximo + 1), {});
        // These edges must be added first and in draw order: the first placement below takes
        // adj_[0][d] as the edge of draw d. A negative amount counts as zero.
        for (int d = 0; d < n; ++d) aresta(fonte_, d + 1, std::max<qint64>(tiradas[d].valor, 0));
        std::vector<std::pair<int, qint64>> reservas;  // per total, its edge to the sink and what is held back
        for (auto i = noDoTotal.cbegin(); i != noDoTotal.cend(); ++i) {
            const qint64 f = std::max<qint64>(folga.value(i.key(), 0), 0);
            // The reserve never exceeds the room. With room 1000 and reserve 100 the edge opens at
            // 900 and 100 is held; with room 60 it opens at 0 and all 60 is held.
            const qint64 r = std::min(f, std::max<qint64>(reserva, 0));
            reservas.push_back({aresta(i.value(), sumidouro_, f - r), r});
        }
        // A total repeated in a draw's list gets one edge, at its first mention; a second edge
        // could make pedacos report the same total twice.
        for (int d = 0; d < n; ++d)
            for (qsizetype k = 0; k < tiradas[d].totais.size(); ++k)
                if (const qint64 total = tiradas[d].totais[k]; tiradas[d].totais.indexOf(total) == k)
                    arestasDaTirada_.push_back({d, total, aresta(d + 1, noDoTotal.value(total), std::max<qint64>(tiradas[d].valor, 0))});
        // Each draw first on its totals in the order given, as far as each holds.
        for (int d = 0; d < n; ++d) {
            // This reference, and the one to the draw's edge below, stay valid because no edge is
            // added in this loop. s.cap shrinks with each push, so it is what the draw still has
            // to place: 1000 against a first total with room for 600 leaves 400 for the next.
            Aresta& s = arestas_[static_cast<size_t>(adj_[0][static_cast<size_t>(d)])];
            for (int e : adj_[static_cast<size_t>(d + 1)]) {
                Aresta& a = arestas_[static_cast<size_t>(e)];
                // The draw's list also holds the reverse of its source edge, which leads back to
                // the source and is no total.
                if (a.para == fonte_ || s.cap == 0) continue;
                const int ps = saida(a.para);
                const qint64 m = std::min({s.cap, a.cap, arestas_[static_cast<size_t>(ps)].cap});
                if (m <= 0) continue;
                empurra(adj_[0][static_cast<size_t>(d)], m);
                empurra(e, m);
                empurra(ps, m);
                total_ += m;
            }
        }
        while (const qint64 m = aumenta()) total_ += m;
        // Then the room held back, only for what did not fit without it.
        for (const auto& [e, r] : reservas) arestas_[static_cast<size_t>(e)].cap += r;
        while (const qint64 m = aumenta()) total_ += m;
    }
    qint64 total() const { return total_; }
    QList<PedacoTirado> pedacos() const {
        QList<PedacoTirado> r;
        for (const auto& [d, total, e] : arestasDaTirada_) {
            // The reverse edge starts at 0 and gains whatever is pushed forward, so its capacity
            // is the amount this draw has on this total.
            const qint64 v = arestas_[static_cast<size_t>(e ^ 1)].cap;
            if (v > 0) r.append({tiradas_[d].linha, total, v});
        }
        return r;
    }

private:
    struct Aresta {
        int para = 0;
        qint64 cap = 0;
    };
    // Edges are stored in pairs, the forward one at an even index and its reverse right after it,
    // so e ^ 1 goes from either to the other (4 and 5, for example). Appending to arestas_ in any
    // other way would break this.
    int aresta(int de, int para, qint64 cap) {
        adj_[static_cast<size_t>(de)].push_back(static_cast<int>(arestas_.size()));
        arestas_.push_back({para, cap});
        adj_[static_cast<size_t>(para)].push_back(static_cast<int>(arestas_.size()));
        arestas_.push_back({de, 0});
        return static_cast<int>(arestas_.size()) - 2;
    }
    // A total's edge to the sink.
    int saida(int no) const {
        for (int e : adj_[static_cast<size_t>(no)])
            if (arestas_[static_cast<size_t>(e)].para == sumidouro_ && (e & 1) == 0) return e;
        return -1;
    }
    void empurra(int e, qint64 m) {
        arestas_[static_cast<size_t>(e)].cap -= m;
        arestas_[static_cast<size_t>(e ^ 1)].cap += m;
    }
    // One shortest augmenting path, what it carries (0: none left).
    qint64 aumenta() {
        // For each node, the edge by which it was reached; -1 means not reached and -2 marks the
        // source. Reverse edges count too, which lets a later draw move an earlier one. Say A
        // (100) may use X or Y, B (100) only X, and each holds 100: A goes first to X, then the
        // path B, X, A, Y moves A to Y and both fit.
        std::vector<int> veio(adj_.size(), -1);
        std::queue<int> fila;
        fila.push(fonte_);
        veio[static_cast<size_t>(fonte_)] = -2;
        while (!fila.empty() && veio[static_cast<size_t>(sumidouro_)] == -1) {
            const int u = fila.front();
            fila.pop();
            for (int e : adj_[static_cast<size_t>(u)]) {
                const Aresta& a = arestas_[static_cast<size_t>(e)];
                if (a.cap > 0 && veio[static_cast<size_t>(a.para)] == -1) {
                    veio[static_cast<size_t>(a.para)] = e;
                    fila.push(a.para);
                }
            }
        }
        if (veio[static_cast<size_t>(sumidouro_)] == -1) return 0;
        qint64 m = std::numeric_limits<qint64>::max();
        // Walks back from the sink: the reverse of the edge that reached a node points to the node
        // before it. The first walk finds the smallest capacity, the second pushes it along the
        // whole path.
        for (int v = sumidouro_; v != fonte_; v = arestas_[static_cast<size_t>(veio[static_cast<size_t>(v)] ^ 1)].para)
            m = std::min(m, arestas_[static_cast<size_t>(veio[static_cast<size_t>(v)])].cap);
        for (int v = sumidouro_; v != fonte_; v = arestas_[static_cast<size_t>(veio[static_cast<size_t>(v)] ^ 1)].para)
            empurra(veio[static_cast<size_t>(v)], m);
        return m;
    }

    QList<TiradaMovel> tiradas_;
    std::vector<qint64> totais_;
    std::vector<Aresta> arestas_;
    std::vector<std::vector<int>> adj_;
    std::vector<std::tuple<int, qint64, int>> arestasDaTirada_;
    int fonte_ = 0, sumidouro_ = 0;
    qint64 total_ = 0;
};

}  // namespace

AtribuicaoDevolvidos AtribuiDevolvidos(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas,
                                       qint64 reserva) {
    const Fluxo f(folga, tiradas, reserva);
    return {f.total(), f.pedacos()};
}

bool CabemAsTiradas(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas,
                    const QList<TiradaMovel>& novas) {
    qint64 pedido = 0;
    for (const TiradaMovel& t : novas) pedido += std::max<qint64>(t.valor, 0);
    if (pedido == 0) return true;
    const qint64 antes = Fluxo(folga, tiradas).total();
    // Both sides are maximum flows, so they are equal only if the new draws fit whole and cost the
    // older ones nothing. An older draw of 700 on a total of 500 gives antes = 500; a new 100
    // passes on another total with room for it, but not on the same one.
    return Fluxo(folga, tiradas + novas).total() == antes + pedido;
}

qint64 QuantoCabe(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas, const QList<qint64>& totais) {
    qint64 tudo = 0;
    for (const qint64 t : totais) tudo += std::max<qint64>(folga.value(t, 0), 0);
    if (tudo == 0) return 0;
    const qint64 antes = Fluxo(folga, tiradas).total();
    // The trial draw asks for all the room of its totals, so its own amount never limits the
    // answer. With X holding 300, Y 200 and an older draw of 100 tied to X, tudo is 500, the flow
    // grows from 100 to 500 and the result is 400.
    return Fluxo(folga, tiradas + QList<TiradaMovel>{{0, tudo, totais}}).total() - antes;
}

}  // namespace quelvar
