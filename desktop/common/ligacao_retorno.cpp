#include "ligacao_retorno.h"
#include "lancamentos_gravacao.h"
#include "partes_retorno.h"

#include "banco.h"
#include "estado.h"
#include "log_geral.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QElapsedTimer>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <bit>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quelvar {

namespace {

constexpr qint64 kUmCentavo = 100;  // ten-thousandths

// Rows written per transaction by the upgrade's link: a ledger write at another
// workstation waits at most for one batch.
constexpr qsizetype kLoteLigacao = 1000;

const QString kSemDocumento = QStringLiteral(
    "COALESCE(c.digitacao_id, 0) = 0 AND COALESCE(c.operacao_id, 0) = 0 AND COALESCE(c.credito_id, 0) = 0");

qint64 aoCentavo(qint64 dezmilesimos) {
    const qint64 a = dezmilesimos < 0 ? -dezmilesimos : dezmilesimos;
    const qint64 r = (a + kUmCentavo / 2) / kUmCentavo * kUmCentavo;
    return dezmilesimos < 0 ? -r : r;
}

// A title's stored value from column `de` of `q` (then its late interest and discount,
// taken where they are still what its return said), each rounded to the cent.
void valoresDoTitulo(PagoDoRetorno& p, const QSqlQuery& q, int de, bool partes) {
    const qint64 v = q.value(de).toLongLong();
    p.valor = aoCentavo(v);
    p.valorComFracao = v % kUmCentavo != 0;
    if (!partes) return;
    p.mora = std::max<qint64>(aoCentavo(q.value(de + 1).toLongLong()), 0);
    p.desconto = std::max<qint64>(aoCentavo(q.value(de + 2).toLongLong()), 0);
}

constexpr qint64 kSemDia = std::numeric_limits<qint64>::min();

// A row as the split reads it.
struct Linha {
    qint64 valor = -1, mora = -1, desconto = -1;  // negative: not known
    bool fracao = false;
    qint64 dia = kSemDia;  // Julian day of the payment
};

// How a part of the totals binds the rows that make them up. An application that stopped
// between its totals wrote the first ones only: a late interest or discount total missing
// after the value could have been anything; a late interest total missing before a
// discount total was nothing.
enum class Parte { Exata, Zero, Livre };

struct Trecho {
    int de = 0, ate = 0;  // rows [de, ate)
    int totais = 0;
};

class Divisao {
public:
    Divisao(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais) : totais_(totais) {
        const int n = static_cast<int>(pagos.size());
        linhas_.reserve(static_cast<size_t>(n));
        soma_.assign(static_cast<size_t>(n) + 1, 0);
        fracoes_.assign(static_cast<size_t>(n) + 1, 0);
        semValor_.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            const PagoDoRetorno& p = pagos[i];
            Linha l{p.valor, p.mora, p.desconto, p.valorComFracao, p.pago.isValid() ? p.pago.toJulianDay() : kSemDia};
            linhas_.push_back(l);
            const size_t k = static_cast<size_t>(i);
            soma_[k + 1] = soma_[k] + std::max<qint64>(l.valor, 0);
            fracoes_[k + 1] = fracoes_[k] + (l.fracao ? 1 : 0);
            semValor_[k + 1] = semValor_[k] + (l.valor < 0 ? 1 : 0);
        }
        for (int j = 0; j < static_cast<int>(totais.size()); ++j)
            if (totais[j].valor > 0) porValor_[totais[j].valor].push_back(j);
    }

    int linhas() const { return static_cast<int>(linhas_.size()); }
    const Linha& linha(int i) const { return linhas_[static_cast<size_t>(i)]; }

    // The end of the run from row `i` that makes up totals `j`, or -1.
    int fecha(int i, int j) const {
        const int n = linhas();
        if (i >= n || j >= static_cast<int>(totais_.size())) return -1;
        const TotaisDeUmRetorno& t = totais_[j];
        if (t.valor <= 0 || !t.data.isValid() || linhas_[static_cast<size_t>(i)].valor < 0) return -1;
        const qint64 folgaMax = (fracoes_[static_cast<size_t>(n)] - fracoes_[static_cast<size_t>(i)]) * kUmCentavo;
        const qint64 base = soma_[static_cast<size_t>(i)];
        auto b = std::lower_bound(soma_.begin() + i + 1, soma_.end(), base + t.valor - folgaMax);
        for (int passos = 0; b != soma_.end() && passos < 64; ++b, ++passos) {
            const int fim = static_cast<int>(b - soma_.begin());
            const qint64 diferenca = *b - base - t.valor;
            if (diferenca > folgaMax) break;
            const qint64 folga =
                (fracoes_[static_cast<size_t>(fim)] - fracoes_[static_cast<size_t>(i)]) * kUmCentavo;
            if (diferenca < -folga || diferenca > folga) continue;
            if (semValor_[static_cast<size_t>(fim)] != semValor_[static_cast<size_t>(i)]) return -1;
            if (partesFecham(i, fim, t)) return fim;
        }
        return -1;
    }

    // The split: runs in the order of the rows and of the totals alike; what is between
    // two runs is left over.
    std::vector<Trecho> divide(const std::function<void()>& aviso, int desde) const {
        std::vector<Trecho> trechos;
        const int n = linhas(), k = static_cast<int>(totais_.size());
        int i = 0, j = desde;
        qint64 desdeAviso = 0;
        while (i < n && j < k) {
            if (aviso && ++desdeAviso % 256 == 0) aviso();
            if (const int fim = fecha(i, j); fim >= 0) {
                trechos.push_back({i, fim, j});
                i = fim;
                ++j;
                continue;
            }
            const auto [i2, j2] = reencontra(i, j);
            if (i2 < 0) {
                ++i;  // no run from here ahead: this row is left over
                continue;
            }
            i = i2;
            j = j2;
        }
        return trechos;
    }

private:
    bool partesFecham(int de, int ate, const TotaisDeUmRetorno& t) const {
        const qint64 dia = t.data.toJulianDay(), inicio = dia - kDiasRetornoSemLigacao;
        const Parte mora = t.caixaMora != 0 ? Parte::Exata : t.caixaDesconto != 0 ? Parte::Zero : Parte::Livre;
        const Parte desconto = t.caixaDesconto != 0 ? Parte::Exata : Parte::Livre;
        qint64 m = 0, d = 0;
        int semMora = 0, semDesconto = 0;
        bool naData = false;
        for (int r = de; r < ate; ++r) {
            const Linha& l = linhas_[static_cast<size_t>(r)];
            if (l.dia == kSemDia || l.dia == dia) naData = true;
            if (l.dia != kSemDia && (l.dia > dia || l.dia < inicio)) return false;
            if (l.mora < 0) ++semMora; else m += l.mora;
            if (l.desconto < 0) ++semDesconto; else d += l.desconto;
        }
        const auto cabe = [](Parte p, qint64 conhecida, int semSaber, qint64 total) {
            switch (p) {
            case Parte::Exata: return conhecida == total || (semSaber > 0 && conhecida < total);
            case Parte::Zero: return conhecida == 0;
            case Parte::Livre: return true;
            }
            return true;
        };
        return naData && cabe(mora, m, semMora, t.mora) && cabe(desconto, d, semDesconto, t.desconto);
    }

    // Where the split goes on after rows or totals left over: the nearest row and totals
    // (fewest left over) from which a run makes up the totals, preferring one the next run
    // confirms. First near both, then by the totals' values farther among the totals (a
    // purge leaves many totals with no rows). {-1, -1}: none.
    std::pair<int, int> reencontra(int i, int j) const {
        const int n = linhas(), k = static_cast<int>(totais_.size());
        std::pair<int, int> semConfirmar{-1, -1};
        const auto confirmado = [&](int j2, int fim) {
            return fim == n || j2 + 1 == k || fecha(fim, j2 + 1) >= 0;
        };
        for (int custo = 1; custo <= kReencontroLinhas + kReencontroTotais; ++custo) {
            for (int dj = 0; dj <= std::min(custo, kReencontroTotais); ++dj) {
                const int di = custo - dj;
                if (di > kReencontroLinhas) continue;
                const int i2 = i + di, j2 = j + dj;
                if (i2 >= n || j2 >= k) continue;
                const int fim = fecha(i2, j2);
                if (fim < 0) continue;
                if (confirmado(j2, fim)) return {i2, j2};
                if (semConfirmar.first < 0) semConfirmar = {i2, j2};
            }
        }
        if (semConfirmar.first >= 0) return semConfirmar;
        // Farther among the totals: a run from a near row whose value some later totals have.
        std::pair<int, int> melhor{-1, -1};
        int melhorCusto = std::numeric_limits<int>::max();
        for (int i2 = i; i2 < std::min(n, i + kReencontroLinhas + 1); ++i2) {
            if (i2 - i >= melhorCusto) break;
            for (int fim = i2 + 1; fim <= std::min(n, i2 + 64); ++fim) {
                if (semValor_[static_cast<size_t>(fim)] != semValor_[static_cast<size_t>(i2)]) break;
                const auto it = porValor_.find(soma_[static_cast<size_t>(fim)] - soma_[static_cast<size_t>(i2)]);
                if (it == porValor_.end()) continue;
                const auto j2 = std::lower_bound(it->second.begin(), it->second.end(), j);
                for (auto p = j2; p != it->second.end() && *p < j + kReencontroPorValor; ++p) {
                    const int custo = (i2 - i) + (*p - j);
                    if (custo >= melhorCusto) break;
                    if (fecha(i2, *p) == fim) {
                        melhor = {i2, *p};
                        melhorCusto = custo;
                        break;
                    }
                }
            }
        }
        return melhor;
    }

    const QList<TotaisDeUmRetorno>& totais_;
    std::vector<Linha> linhas_;
    std::vector<qint64> soma_;
    std::vector<int> fracoes_, semValor_;
    std::unordered_map<qint64, std::vector<int>> porValor_;
};

// The sums of a group of rows, and its latest payment.
struct Soma {
    qint64 valor = 0, mora = 0, desconto = 0;
    bool operator==(const Soma&) const = default;
};
struct HashSoma {
    size_t operator()(const Soma& s) const {
        return std::hash<qint64>()(s.valor * 1000003 + s.mora * 10007 + s.desconto);
    }
};

// Groups of a run looked at for a change of places: of up to four rows in a run of up to
// twelve (the files of round values, instalments; a group of more rows with the sums of
// another's is rarer than the change of places it would stand for), the single rows and
// pairs of a larger one, the single rows of a very large one.
constexpr int kGruposTodos = 12;
constexpr int kLinhasPorGrupo = 4;
constexpr int kGruposPares = 2000;

// The sums of the groups of rows [de, ate), each with the earliest latest payment among the
// groups of that sum; the late interest and the discount only where both sides' totals bind
// them (a part not known, or a total the application may not have written, binds nothing).
using GruposDeUmTrecho = std::unordered_map<Soma, qint64, HashSoma>;
GruposDeUmTrecho gruposDe(const Divisao& d, int de, int ate, bool comMora, bool comDesconto,
                          int linhasPorGrupo = kLinhasPorGrupo) {
    GruposDeUmTrecho r;
    const auto soma = [&](int i) {
        const Linha& l = d.linha(i);
        return Soma{l.valor, comMora ? std::max<qint64>(l.mora, 0) : 0,
                    comDesconto ? std::max<qint64>(l.desconto, 0) : 0};
    };
    const auto guarda = [&](const Soma& s, qint64 dia) {
        auto [it, novo] = r.try_emplace(s, dia);
        if (!novo) it->second = std::min(it->second, dia);
    };
    const int n = ate - de;
    if (n <= kGruposTodos) {
        std::vector<Soma> somas(size_t{1} << n);
        std::vector<qint64> dias(size_t{1} << n, kSemDia);
        for (size_t m = 1; m < somas.size(); ++m) {
            const int b = std::countr_zero(m);
            const size_t resto = m & (m - 1);
            const Soma s = soma(de + b);
            somas[m] = {somas[resto].valor + s.valor, somas[resto].mora + s.mora, somas[resto].desconto + s.desconto};
            dias[m] = std::max(dias[resto], d.linha(de + b).dia);
            if (std::popcount(m) <= linhasPorGrupo) guarda(somas[m], dias[m]);
        }
        return r;
    }
    for (int a = de; a < ate; ++a) {
        guarda(soma(a), d.linha(a).dia);
        if (n > kGruposPares || linhasPorGrupo < 2) continue;
        for (int b = a + 1; b < ate; ++b) {
            const Soma x = soma(a), y = soma(b);
            guarda({x.valor + y.valor, x.mora + y.mora, x.desconto + y.desconto}, std::max(d.linha(a).dia, d.linha(b).dia));
        }
    }
    return r;
}

}  // namespace

QList<LigacaoDoPago> DecideLigacoes(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais,
                                    bool lacunaNoFim, const std::function<void()>& aviso, qsizetype totaisDesde,
                                    std::vector<std::pair<qsizetype, qsizetype>>* divisaoFeita, bool registroTermina) {
    const int n = static_cast<int>(pagos.size());
    QList<LigacaoDoPago> r(n);
    if (n == 0) return r;
    const Divisao divisao(pagos, totais);
    const std::vector<Trecho> trechos = divisao.divide(aviso, static_cast<int>(totaisDesde));
    const int nt = static_cast<int>(trechos.size());
    if (divisaoFeita) {
        divisaoFeita->clear();
        for (const Trecho& t : trechos) divisaoFeita->push_back({t.de, t.totais});
    }
    // What is left over between run g - 1 and run g (gap g), rows and totals.
    std::vector<std::vector<int>> linhasSobra(static_cast<size_t>(nt) + 1), totaisSobra(static_cast<size_t>(nt) + 1);
    {
        int linha = 0, total = static_cast<int>(totaisDesde);
        // More rows to come: the totals far past the last run are theirs, not left over here.
        const int ultimoTotal =
            registroTermina || nt == 0
                ? static_cast<int>(totais.size())
                : std::min(static_cast<int>(totais.size()), trechos.back().totais + 1 + kReencontroTotais);
        for (int g = 0; g <= nt; ++g) {
            const int ateLinha = g < nt ? trechos[static_cast<size_t>(g)].de : n;
            const int ateTotal = g < nt ? trechos[static_cast<size_t>(g)].totais : ultimoTotal;
            for (; linha < ateLinha; ++linha) linhasSobra[static_cast<size_t>(g)].push_back(linha);
            for (; total < ateTotal; ++total) totaisSobra[static_cast<size_t>(g)].push_back(total);
            if (g < nt) {
                linha = trechos[static_cast<size_t>(g)].ate;
                total = trechos[static_cast<size_t>(g)].totais + 1;
            }
        }
    }
    // Rows purged from the log are left over where they were.
    std::vector<char> lacuna(static_cast<size_t>(nt) + 1, 0);
    std::vector<char> furado(static_cast<size_t>(nt), 0);
    lacuna[static_cast<size_t>(nt)] = lacunaNoFim;
    for (int g = 0; g <= nt; ++g) {
        for (const int i : linhasSobra[static_cast<size_t>(g)])
            if (pagos[i].lacunaAntes) lacuna[static_cast<size_t>(g)] = 1;
        if (g == nt) break;
        const Trecho& t = trechos[static_cast<size_t>(g)];
        if (pagos[t.de].lacunaAntes) lacuna[static_cast<size_t>(g)] = 1;
        for (int i = t.de + 1; i < t.ate; ++i)
            if (pagos[i].lacunaAntes) furado[static_cast<size_t>(g)] = 1;
    }
    // Totals before the first row of the log with no key missing there were posted by files
    // whose rows the log no longer has (emptied, its keys given again): nothing of them is
    // among these rows.
    const auto sobra = [&](int g) {
        return g >= 0 && g <= nt &&
               (lacuna[static_cast<size_t>(g)] || !linhasSobra[static_cast<size_t>(g)].empty() ||
                (g > 0 && !totaisSobra[static_cast<size_t>(g)].empty()));
    };
    const auto partesSabidas = [&](const Trecho& t) {
        for (int i = t.de; i < t.ate; ++i)
            if (divisao.linha(i).mora < 0 || divisao.linha(i).desconto < 0) return false;
        return true;
    };
    std::vector<char> duvida(static_cast<size_t>(nt), 0);
    for (int g = 0; g < nt; ++g) {
        if (aviso && g % 256 == 255) aviso();
        const Trecho& t = trechos[static_cast<size_t>(g)];
        const TotaisDeUmRetorno& tt = totais[t.totais];
        // Rows or totals left over right beside it, or rows purged from within it.
        if (furado[static_cast<size_t>(g)] || sobra(g) || sobra(g + 1)) {
            duvida[static_cast<size_t>(g)] = 1;
            continue;
        }
        // Something left over a little farther: rows near it (left over, or of the runs
        // around) that coincide with its own, a row alike or a row equal to two, could have
        // changed places with them; totals left over alike could be its own.
        bool coincide = false, sobraPerto = false;
        const int primeira = std::max(0, g - kAlcanceDosArquivos + 1), ultima = std::min(nt, g + kAlcanceDosArquivos);
        for (int h = primeira; h <= ultima && !coincide; ++h) {
            // Rows purged there, or from within a run there, could have held anything.
            if (lacuna[static_cast<size_t>(h)] || (h < nt && furado[static_cast<size_t>(h)])) coincide = true;
            for (const int j : totaisSobra[static_cast<size_t>(h)]) {
                const TotaisDeUmRetorno& o = totais[j];
                coincide = coincide || (o.valor == tt.valor && o.mora == tt.mora && o.desconto == tt.desconto);
            }
            sobraPerto = sobraPerto || sobra(h);
        }
        if (!coincide && sobraPerto) {
            std::vector<qint64> perto;
            for (int h = primeira; h <= ultima; ++h) {
                for (const int i : linhasSobra[static_cast<size_t>(h)]) perto.push_back(divisao.linha(i).valor);
                if (h != g && h < nt)
                    for (int i = trechos[static_cast<size_t>(h)].de; i < trechos[static_cast<size_t>(h)].ate; ++i)
                        perto.push_back(divisao.linha(i).valor);
            }
            if (g >= kAlcanceDosArquivos)
                for (int i = trechos[static_cast<size_t>(g - kAlcanceDosArquivos)].de;
                     i < trechos[static_cast<size_t>(g - kAlcanceDosArquivos)].ate; ++i)
                    perto.push_back(divisao.linha(i).valor);
            if (perto.size() > static_cast<size_t>(kGruposPares)) perto.resize(static_cast<size_t>(kGruposPares));
            std::unordered_map<Soma, qint64, HashSoma> deles;
            for (size_t a = 0; a < perto.size(); ++a) {
                deles.try_emplace({perto[a], 0, 0}, 0);
                for (size_t b = a + 1; b < perto.size(); ++b) deles.try_emplace({perto[a] + perto[b], 0, 0}, 0);
            }
            for (int a = t.de; a < t.ate && !coincide; ++a) {
                coincide = deles.contains({divisao.linha(a).valor, 0, 0});
                for (int b = a + 1; b < t.ate && b < a + kGruposPares && !coincide; ++b)
                    coincide = deles.contains({divisao.linha(a).valor + divisao.linha(b).valor, 0, 0});
            }
        }
        if (coincide) duvida[static_cast<size_t>(g)] = 1;
    }
    std::vector<int> trechoDe(static_cast<size_t>(n), -1), lacunaDe(static_cast<size_t>(n), -1);
    for (int g = 0; g < nt; ++g)
        for (int i = trechos[static_cast<size_t>(g)].de; i < trechos[static_cast<size_t>(g)].ate; ++i)
            trechoDe[static_cast<size_t>(i)] = g;
    for (int g = 0; g <= nt; ++g)
        for (const int i : linhasSobra[static_cast<size_t>(g)]) lacunaDe[static_cast<size_t>(i)] = g;
    // Runs whose boundaries could lie elsewhere: a row of theirs could be left over.
    std::vector<char> deslocavel(static_cast<size_t>(nt), 0);
    // Another run of rows near it makes the same totals up: the boundaries could lie
    // elsewhere (a stopped application's row, say, standing for two of the file's, and every
    // run after it shifted by one).
    for (int g = 0; g < nt; ++g) {
        if (duvida[static_cast<size_t>(g)]) continue;
        if (aviso && g % 256 == 255) aviso();
        const Trecho& t = trechos[static_cast<size_t>(g)];
        const int de = g >= kAlcanceDosArquivos ? trechos[static_cast<size_t>(g - kAlcanceDosArquivos)].de : 0;
        const int ate = g + kAlcanceDosArquivos < nt ? trechos[static_cast<size_t>(g + kAlcanceDosArquivos)].ate : n;
        for (int i = de; i < ate; ++i) {
            if (i == t.de) continue;
            const int fim = divisao.fecha(i, t.totais);
            if (fim < 0 || fim > ate) continue;
            duvida[static_cast<size_t>(g)] = 1;
            // Another run whole, which its own rows could make up in turn: the two could change
            // places, and no row is left over. Otherwise a row could be.
            const int h = trechoDe[static_cast<size_t>(i)];
            const bool troca = h >= 0 && trechos[static_cast<size_t>(h)].de == i &&
                               trechos[static_cast<size_t>(h)].ate == fim &&
                               divisao.fecha(t.de, trechos[static_cast<size_t>(h)].totais) == t.ate;
            if (!troca) {
                deslocavel[static_cast<size_t>(g)] = 1;
                break;
            }
        }
    }
    // A group of one run with the sums of a group of another near it, each paid by the other's
    // date: the two runs could have been written at once and the groups changed places.
    {
        const auto moraPresa = [&](const Trecho& t) {
            const TotaisDeUmRetorno& x = totais[t.totais];
            return x.caixaMora != 0 || x.caixaDesconto != 0;
        };
        const auto descontoPreso = [&](const Trecho& t) { return totais[t.totais].caixaDesconto != 0; };
        for (int g = 0; g < nt; ++g) {
            if (aviso && g % 256 == 255) aviso();
            const Trecho& t = trechos[static_cast<size_t>(g)];
            for (int h = g + 1; h <= g + kAlcanceDaTroca && h < nt; ++h) {
                const Trecho& u = trechos[static_cast<size_t>(h)];
                const bool sabidas = partesSabidas(t) && partesSabidas(u);
                const bool comMora = sabidas && (moraPresa(t) || moraPresa(u));
                const bool comDesconto = sabidas && (descontoPreso(t) || descontoPreso(u));
                const qint64 diaT = totais[t.totais].data.toJulianDay(), diaU = totais[u.totais].data.toJulianDay();
                // Each group moved must be paid by the date of the totals it would join.
                const auto trocam = [&](const GruposDeUmTrecho& a, const GruposDeUmTrecho& b) {
                    for (const auto& [s, dia] : a) {
                        const auto o = b.find(s);
                        if (o != b.end() && dia <= diaU && o->second <= diaT) return true;
                    }
                    return false;
                };
                // Groups of up to four rows by all their sums the totals bind; single rows and
                // pairs by the value alone, since late interest and discounts may have been
                // edited since and an edit must not hide a change of places.
                bool troca = trocam(gruposDe(divisao, t.de, t.ate, comMora, comDesconto),
                                    gruposDe(divisao, u.de, u.ate, comMora, comDesconto));
                troca = troca || trocam(gruposDe(divisao, t.de, t.ate, false, false, 2),
                                        gruposDe(divisao, u.de, u.ate, false, false, 2));
                if (troca) duvida[static_cast<size_t>(g)] = duvida[static_cast<size_t>(h)] = 1;
            }
        }
    }
    // Linked: the rows of a run in no doubt, every one of them (the run makes its totals up
    // whole).
    for (int i = 0; i < n; ++i) {
        LigacaoDoPago& l = r[i];
        const int g = trechoDe[static_cast<size_t>(i)];
        if (g >= 0 && !duvida[static_cast<size_t>(g)]) {
            l.ligacao = LigacaoRetorno::Ligada;
            l.totais = trechos[static_cast<size_t>(g)].totais;
            l.inteira = true;
            continue;
        }
        // Near its place in the split: the totals of runs in doubt and the totals left over,
        // dated on its payment or after.
        const int centro = g >= 0 ? g : lacunaDe[static_cast<size_t>(i)];
        const qint64 dia = divisao.linha(i).dia;
        std::vector<qsizetype> perto;
        const auto junta = [&](int j) {
            if (dia == kSemDia || totais[j].data.toJulianDay() >= dia) perto.push_back(j);
        };
        for (int h = centro - kAlcanceDosArquivos; h <= centro + kAlcanceDosArquivos + 1; ++h) {
            if (h < 0 || h > nt) continue;
            for (const int j : totaisSobra[static_cast<size_t>(h)]) junta(j);
            if (h < nt && duvida[static_cast<size_t>(h)]) junta(trechos[static_cast<size_t>(h)].totais);
        }
        std::sort(perto.begin(), perto.end());
        perto.erase(std::unique(perto.begin(), perto.end()), perto.end());
        l.arquivos = QList<qsizetype>(perto.begin(), perto.end());
        // Rows left over near it (or keys missing, or boundaries that could lie elsewhere): it
        // could be an application's that stopped before its totals, whose money no file holds.
        bool podeSobrar = g < 0 || deslocavel[static_cast<size_t>(g)];
        for (int h = centro - kAlcanceDosArquivos; h <= centro + kAlcanceDosArquivos + 1 && !podeSobrar; ++h)
            if (h >= 0 && h <= nt)
                podeSobrar = lacuna[static_cast<size_t>(h)] || !linhasSobra[static_cast<size_t>(h)].empty() ||
                             (h < nt && furado[static_cast<size_t>(h)]);
        l.ligacao = perto.empty() || podeSobrar ? LigacaoRetorno::SemTotais : LigacaoRetorno::Ambigua;
    }
    return r;
}

namespace {
// Runs kept before the first undecided one, and left undecided at a window's end: a row's
// files are those of runs in doubt near it, whose doubt looks as far again.
constexpr qsizetype kTrechosDeMargem = 2 * kAlcanceDosArquivos + 3;
}  // namespace

LigacaoEmJanelas::LigacaoEmJanelas(const QList<TotaisDeUmRetorno>& totais, qsizetype janela)
    : totais_(totais), janela_(janela), proxima_(janela) {}

void LigacaoEmJanelas::junta(const PagoDoRetorno& p) {
    linhas_.append(p);
    maior_ = std::max(maior_, linhas_.size());
    if (linhas_.size() >= proxima_) decide(false, false);
}

void LigacaoEmJanelas::termina(bool lacunaNoFim) { decide(true, lacunaNoFim); }

void LigacaoEmJanelas::decide(bool ultimo, bool lacunaNoFim) {
    std::vector<std::pair<qsizetype, qsizetype>> trechos;
    const QList<LigacaoDoPago> r =
        DecideLigacoes(linhas_, totais_, ultimo && lacunaNoFim, aviso, totaisDesde_, &trechos, ultimo);
    const qsizetype n = linhas_.size();
    qsizetype ate = n;  // rows handed over this time: [decididas_, ate)
    qsizetype manter = 0;  // rows dropped from the head afterwards
    if (!ultimo) {
        // Far enough from the window's end that no row beyond could change the split there or
        // the doubt: past the longest run of the window twice, the split's own look ahead, and
        // the runs the doubt looks at.
        qsizetype maisLonga = 0;
        for (size_t c = 0; c < trechos.size(); ++c)
            maisLonga = std::max(maisLonga, (c + 1 < trechos.size() ? trechos[c + 1].first : n) - trechos[c].first);
        const qsizetype folga = 2 * maisLonga + 2 * (kReencontroLinhas + 64);
        qsizetype c = static_cast<qsizetype>(trechos.size()) - 1 - kTrechosDeMargem;
        while (c >= 0 && trechos[static_cast<size_t>(c)].first > n - folga) --c;
        if (c < 0 || trechos[static_cast<size_t>(c)].first <= decididas_) {
            proxima_ = n + janela_;  // nothing certain yet: a wider window
            return;
        }
        ate = trechos[static_cast<size_t>(c)].first;
        const qsizetype b = std::max<qsizetype>(0, c - kTrechosDeMargem);
        manter = trechos[static_cast<size_t>(b)].first;
        totaisDesde_ = trechos[static_cast<size_t>(b)].second;
    }
    for (qsizetype i = decididas_; i < ate; ++i)
        if (decidido) decidido(linhas_[i], r[i]);
    if (ultimo) {
        linhas_.clear();
        decididas_ = 0;
        return;
    }
    linhas_.remove(0, manter);
    decididas_ = ate - manter;
    proxima_ = std::max(linhas_.size() + janela_ / 2, janela_);
}

LigacoesRetorno LigaRetornosAntigos(const AvancoAtualizacao& avanco) {
    LigacoesRetorno r;
    const qint64 marco = MarcoDasLinhas();
    const auto limites = [](const QString& tabela, const QString& chave) {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT MIN(%1), MAX(%1) FROM %2").arg(chave, tabela));
        // An empty table: no range.
        if (!q.next() || q.value(0).isNull()) return std::pair<qint64, qint64>{0, 0};
        return std::pair<qint64, qint64>{q.value(0).toLongLong(), q.value(1).toLongLong() + 1};
    };
    const auto [cnabDe, cnabAte] = limites(QStringLiteral("cnab"), QStringLiteral("cnab_id"));
    // With no paid occurrence there is nothing to link: the ledger is not read.
    const qint64 quantos =
        marco > 0 && cnabAte > cnabDe
            ? db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%'")).toLongLong()
            : 0;
    const auto [entradaDe, entradaAte] =
        quantos > 0 ? limites(QStringLiteral("entradas"), QStringLiteral("entrada_id")) : std::pair<qint64, qint64>{0, 0};
    // Titles settled by the return are counted only where the ledger holds older lines.
    const auto [tituloDe, tituloAte] =
        marco > 0 ? limites(QStringLiteral("digitacao"), QStringLiteral("digitacao_id")) : std::pair<qint64, qint64>{0, 0};
    qint64 feito = 0,
           total = (cnabAte - cnabDe) * (quantos > 0) + (entradaAte - entradaDe) + quantos + (tituloAte - tituloDe);
    const auto avanca = [&](qint64 mais) {
        feito += mais;
        if (avanco) avanco(feito, total);
    };
    if (avanco) avanco(0, total);

    // Titles settled by the return (as it marks them, 5 and 5) whose row is gone (the log
    // purged, its keys given again) are counted: they take no part in the split (a file
    // that held one no longer adds up, and is left over), and their undo searches the
    // reversed totals of their dates.
    {
        db::FaixasPorTempo faixasTitulos(tituloDe, tituloAte);
        for (qint64 de, ate; faixasTitulos.proxima(de, ate);) {
            r.semRegistro += db::escalar(
                                 strConn,
                                 QStringLiteral("SELECT COUNT(*) FROM digitacao d LEFT JOIN cnab c ON c.cnab_id = "
                                                "d.cnab_id AND c.digitacao_id = d.digitacao_id WHERE d.digitacao_id >= "
                                                "? AND d.digitacao_id < ? AND d.tipo_baixa = 5 AND d.baixado = 5 AND "
                                                "c.cnab_id IS NULL"),
                                 {id64(de), id64(ate)})
                                 .toLongLong();
            avanca(ate - de);
        }
    }
    // The return totals below the mark, found through their entries, then their lines.
    struct Linha {
        qint64 caixa_id, conta_id;
        QDate data;
        qint64 valor;
        int historico;
    };
    std::vector<Linha> linhas;
    db::FaixasPorTempo faixasEntradas(entradaDe, entradaAte);
    for (qint64 de, ate; faixasEntradas.proxima(de, ate);) {
        QMap<qint64, int> historicos;
        {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT entrada_id, historico_id FROM entradas WHERE entrada_id >= ? AND entrada_id < ? "
                               "AND cnab = 1 AND historico_id IN (25, 13, 17) AND COALESCE(digitacao_id, 0) = 0 AND "
                               "COALESCE(operacao_id, 0) = 0"),
                {id64(de), id64(ate)});
            while (q.next()) historicos.insert(q.value(0).toLongLong(), q.value(1).toInt());
        }
        const QList<qint64> entradas = historicos.keys();
        db::EmLotes(entradas, [&](const QList<qint64>& parte) {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT c.caixa_id, c.entrada_id, c.conta_id, c.data_lanc, CAST(c.valor * 10000 AS "
                               "SIGNED) FROM caixa_nova c WHERE c.entrada_id IN (") +
                    db::Marcadores(parte.size()) +
                    QStringLiteral(") AND c.caixa_id < ? AND c.estorna_caixa_id IS NULL AND ") + kSemDocumento,
                QVariantList(parte.begin(), parte.end()) << id64(marco));
            while (q.next())
                linhas.push_back({q.value(0).toLongLong(), q.value(2).toLongLong(), q.value(3).toDate(),
                                  q.value(4).toLongLong(), historicos.value(q.value(1).toLongLong())});
        });
        avanca(ate - de);
    }
    std::sort(linhas.begin(), linhas.end(), [](const Linha& a, const Linha& b) { return a.caixa_id < b.caixa_id; });
    // One application's totals follow one another: its value, then its late interest and
    // its discount, of its account and date. A line that does not fit the one before starts
    // nothing: another application's, written in between.
    QList<TotaisDeUmRetorno> totais;
    bool aberto = false;
    for (const Linha& l : linhas) {
        TotaisDeUmRetorno* t = aberto ? &totais.last() : nullptr;
        const bool domesmo = t && t->conta_id == l.conta_id && t->data == l.data;
        if (l.historico == kHistoricoBaixa) {
            totais.append({l.conta_id, l.data, l.valor, 0, 0, l.caixa_id, 0, 0});
            aberto = true;
        } else if (l.historico == kHistoricoMora && domesmo && !t->caixaMora && !t->caixaDesconto) {
            t->mora = l.valor;
            t->caixaMora = l.caixa_id;
        } else if (l.historico == kHistoricoDesconto && domesmo && !t->caixaDesconto) {
            t->desconto = -l.valor;
            t->caixaDesconto = l.caixa_id;
        } else {
            aberto = false;
        }
    }

    // The paid occurrences, in key order, with what each title's row still says of them, read
    // in ranges and decided in a window of rows as they come. Every row's key is looked at: a
    // key missing (a row deleted) says where the log was purged.
    const auto idOuNulo = [](qint64 id) { return id != 0 ? id64(id) : QVariant(QMetaType(QMetaType::LongLong)); };
    QVariantList valores, chaves, arquivos;
    // The rows of titles reopened since (their row no longer settled by it), while undecided:
    // the lines naming the title below the mark and the undos of them since, and the date of
    // its last older reversal where no returned cheque came.
    struct DesfeitoAntigo {
        QList<LinhaDoDesfeito> linhas;
        QDate estornoEm;
    };
    std::unordered_map<qint64, DesfeitoAntigo> desfeitos;
    qsizetype naLeva = 0, arquivosNaLeva = 0;
    // Each row replaced: a step cut short writes the same again.
    const auto grava = [&] {
        if (naLeva == 0) return;
        db::Transacao t(strConn);
        db::executar(strConn,
                     QStringLiteral("REPLACE INTO cnab_ligacoes (cnab_id, digitacao_id, ligacao, conta_id, "
                                    "caixa_valor_id, caixa_mora_id, caixa_desconto_id, inteira, partes, mora_parte, "
                                    "desconto_parte) VALUES ") +
                         QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?), ").repeated(naLeva).chopped(2),
                     valores);
        db::executar(strConn,
                     QStringLiteral("DELETE FROM cnab_arquivos WHERE cnab_id IN (") + db::Marcadores(naLeva) + u')',
                     chaves);
        // The files an occurrence left unlinked could belong to, each by its value total.
        for (qsizetype a = 0; a < arquivosNaLeva; a += kLoteLigacao) {
            const qsizetype m = std::min<qsizetype>(kLoteLigacao, arquivosNaLeva - a);
            db::executar(strConn,
                         QStringLiteral("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id, caixa_mora_id, "
                                        "caixa_desconto_id) VALUES ") +
                             QStringLiteral("(?, ?, ?, ?, ?), ").repeated(m).chopped(2),
                         arquivos.mid(a * 5, m * 5));
        }
        t.commit();
        avanca(naLeva);
        valores.clear();
        chaves.clear();
        arquivos.clear();
        naLeva = arquivosNaLeva = 0;
    };
    // A row and what it proves of its share of its file's late interest and discount.
    struct Partes {
        int bits = 0;
        qint64 mora = 0, desconto = 0;
    };
    const auto escreve = [&](const PagoDoRetorno& p, const LigacaoDoPago& d, const Partes& partes) {
        const TotaisDeUmRetorno* t = d.ligacao == LigacaoRetorno::Ligada ? &totais[d.totais] : nullptr;
        valores << id64(p.cnab_id) << id64(p.digitacao_id) << static_cast<int>(d.ligacao)
                << idOuNulo(t ? t->conta_id : 0) << idOuNulo(t ? t->caixaValor : 0) << idOuNulo(t ? t->caixaMora : 0)
                << idOuNulo(t ? t->caixaDesconto : 0) << int(d.inteira) << partes.bits
                << quantia(Moeda{partes.mora}) << quantia(Moeda{partes.desconto});
        chaves << id64(p.cnab_id);
        if (d.ligacao != LigacaoRetorno::Ligada)
            for (const qsizetype g : d.arquivos) {
                const TotaisDeUmRetorno& a = totais[g];
                arquivos << id64(p.cnab_id) << id64(a.caixaValor) << id64(a.conta_id) << idOuNulo(a.caixaMora)
                         << idOuNulo(a.caixaDesconto);
                ++arquivosNaLeva;
            }
        switch (d.ligacao) {
        case LigacaoRetorno::Ligada: ++r.ligadas; break;
        case LigacaoRetorno::Ambigua: ++r.ambiguas; break;
        case LigacaoRetorno::SemTotais: ++r.semTotais; break;
        }
        if (++naLeva == kLoteLigacao) grava();
    };
    // The rows of one run are handed over one after another: its shares are decided once the
    // run is whole, from every row's parts and what the older undos of those reopened since
    // posted.
    QList<std::pair<PagoDoRetorno, LigacaoDoPago>> doTrecho;
    const auto fechaTrecho = [&] {
        if (doTrecho.isEmpty()) return;
        const TotaisDeUmRetorno& t = totais[doTrecho.first().second.totais];
        QList<ParteDaLinha> moras, descontos;
        for (const auto& [p, d] : doTrecho) {
            const auto lido = desfeitos.find(p.cnab_id);
            const PartesLidas l =
                lido == desfeitos.end()
                    ? PartesLidas{}
                    : PartesDoDesfeito(lido->second.linhas, t.caixaValor, lido->second.estornoEm, marco);
            if (l.desdeOMarco) {
                moras.append({l.mora, -1});
                descontos.append({l.desconto, -1});
            } else {
                moras.append({p.mora, l.mora});
                descontos.append({p.desconto, l.desconto});
            }
        }
        const QList<ParteProvada> mora = PartesDoTotal(moras, t.caixaMora != 0 ? t.mora : 0);
        const QList<ParteProvada> desconto = PartesDoTotal(descontos, t.caixaDesconto != 0 ? t.desconto : 0);
        for (qsizetype i = 0; i < doTrecho.size(); ++i) {
            const PagoDoRetorno& p = doTrecho[i].first;
            Partes partes{(mora[i].provada ? kMoraProvada : 0) | (desconto[i].provada ? kDescontoProvado : 0) |
                              (p.mora < 0 || p.desconto < 0 ? kParteDesconhecida : 0),
                          mora[i].parte, desconto[i].parte};
            desfeitos.erase(p.cnab_id);
            escreve(p, doTrecho[i].second, partes);
        }
        doTrecho.clear();
    };
    LigacaoEmJanelas janela(totais);
    janela.decidido = [&](const PagoDoRetorno& p, const LigacaoDoPago& d) {
        if (!doTrecho.isEmpty() && (d.ligacao != LigacaoRetorno::Ligada || d.totais != doTrecho.first().second.totais))
            fechaTrecho();
        if (d.ligacao == LigacaoRetorno::Ligada) {
            doTrecho.append({p, d});
            return;
        }
        desfeitos.erase(p.cnab_id);
        escreve(p, d, {});
    };
    // Told by time while the window decides: a month of files may take it a while.
    QElapsedTimer desdeOAviso;
    desdeOAviso.start();
    janela.aviso = [&] {
        if (desdeOAviso.elapsed() < db::FaixasPorTempo::kAlvoMs) return;
        avanca(0);
        desdeOAviso.restart();
    };
    qint64 anterior = 0;
    bool lacuna = false;
    db::FaixasPorTempo faixasCnab(cnabDe, quantos > 0 ? cnabAte : cnabDe);
    for (qint64 de, ate; faixasCnab.proxima(de, ate);) {
        QList<PagoDoRetorno> faixa;
        QList<bool> doTitulo;  // the title's row names it back and stands settled by it
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.cnab_id, c.retorno LIKE '06%', COALESCE(c.digitacao_id, 0), DATE(c.retorno_data), "
                           "d.digitacao_id IS NOT NULL, COALESCE(d.cnab_id = c.cnab_id AND d.baixado = 5 AND "
                           "d.tipo_baixa = 5, 0), CAST(d.valor * 10000 AS SIGNED), CAST(COALESCE(d.mora_valor, 0) * "
                           "10000 AS SIGNED), CAST(COALESCE(d.desconto, 0) * 10000 AS SIGNED), IF(COALESCE(d.estorno, "
                           "0) <> 0 AND COALESCE(d.devolvido, 0) = 0, d.estorno_data, NULL) FROM cnab c LEFT JOIN "
                           "digitacao d ON d.digitacao_id = c.digitacao_id WHERE c.cnab_id >= ? AND c.cnab_id < ? "
                           "ORDER BY c.cnab_id"),
            {id64(de), id64(ate)});
        while (q.next()) {
            const qint64 chave = q.value(0).toLongLong();
            if (chave != anterior + 1) lacuna = true;
            anterior = chave;
            if (q.value(1).toInt() == 0) continue;
            PagoDoRetorno p;
            p.cnab_id = chave;
            p.digitacao_id = q.value(2).toLongLong();
            p.pago = q.value(3).isNull() ? QDate() : q.value(3).toDate();
            p.lacunaAntes = std::exchange(lacuna, false);
            const bool existe = q.value(4).toInt() != 0, seu = q.value(5).toInt() != 0;
            if (existe) valoresDoTitulo(p, q, 6, seu);
            if (existe && !seu)
                desfeitos[chave].estornoEm = q.value(9).isNull() ? QDate() : q.value(9).toDate();
            faixa.append(p);
            doTitulo.append(seu);
        }
        q.finish();
        // What the undos of the titles reopened since posted: their lines below the mark, and
        // the undos of those written since.
        {
            std::unordered_map<qint64, QList<qint64>> porTitulo;  // title -> its rows here
            QList<qint64> reabertos;
            for (const PagoDoRetorno& p : faixa)
                if (desfeitos.count(p.cnab_id)) {
                    if (porTitulo[p.digitacao_id].isEmpty()) reabertos.append(p.digitacao_id);
                    porTitulo[p.digitacao_id].append(p.cnab_id);
                }
            std::sort(reabertos.begin(), reabertos.end());
            db::EmLotes(reabertos, [&](const QList<qint64>& parte) {
                QSqlQuery m = db::executar(
                    strConn,
                    QStringLiteral("SELECT c.digitacao_id, c.caixa_id, e.historico_id, CAST(c.valor * 10000 AS SIGNED), "
                                   "c.data_lanc, c.conta_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                                   "c.entrada_id WHERE c.digitacao_id IN (") +
                        db::Marcadores(parte.size()) +
                        QStringLiteral(") AND (c.caixa_id < ? OR c.estorna_caixa_id = c.caixa_id) AND e.historico_id IN "
                                       "(?, ?, ?, ?) ORDER BY c.digitacao_id, c.caixa_id"),
                    QVariantList(parte.begin(), parte.end())
                        << id64(marco) << kHistoricoBaixa << kHistoricoEstorno << kHistoricoMora << kHistoricoDesconto);
                while (m.next()) {
                    const LinhaDoDesfeito l{m.value(1).toLongLong(), m.value(2).toInt(),
                                            aoCentavo(m.value(3).toLongLong()), m.value(4).toDate(),
                                            m.value(5).toLongLong()};
                    for (const qint64 c : porTitulo[m.value(0).toLongLong()]) desfeitos[c].linhas.append(l);
                }
            });
        }
        // Late interest received since the return (a line naming the title) took the row's
        // mora_valor over: what the file said of it is no longer known.
        QList<qint64> titulos;
        for (qsizetype i = 0; i < faixa.size(); ++i)
            if (doTitulo[i]) titulos.append(faixa[i].digitacao_id);
        std::sort(titulos.begin(), titulos.end());
        titulos.erase(std::unique(titulos.begin(), titulos.end()), titulos.end());
        QSet<qint64> comMora;
        db::EmLotes(titulos, [&](const QList<qint64>& parte) {
            QSqlQuery m = db::executar(strConn,
                                       QStringLiteral("SELECT DISTINCT c.digitacao_id FROM caixa_nova c JOIN entradas e "
                                                      "ON e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                                           db::Marcadores(parte.size()) + QStringLiteral(") AND e.historico_id = ?"),
                                       QVariantList(parte.begin(), parte.end()) << kHistoricoMora);
            while (m.next()) comMora.insert(m.value(0).toLongLong());
        });
        for (PagoDoRetorno& p : faixa) {
            if (comMora.contains(p.digitacao_id)) p.mora = -1;
            janela.junta(p);
        }
        avanca(ate - de);
    }
    // Keys given after the last row: rows purged at the end.
    bool lacunaNoFim = lacuna;
    if (quantos > 0)
        lacunaNoFim = lacunaNoFim ||
                      db::escalar(strConn, QStringLiteral("SELECT COALESCE(AUTO_INCREMENT, 0) FROM information_schema.TABLES "
                                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'cnab'"))
                              .toLongLong() > anterior + 1;
    janela.termina(lacunaNoFim);
    fechaTrecho();
    grava();
    // A row of a key no longer in `cnab` (the table emptied since) is no one's.
    db::executar(strConn, QStringLiteral("DELETE l FROM cnab_ligacoes l LEFT JOIN cnab c ON c.cnab_id = l.cnab_id AND "
                                         "c.digitacao_id = l.digitacao_id WHERE c.cnab_id IS NULL"));
    db::executar(strConn, QStringLiteral("DELETE a FROM cnab_arquivos a LEFT JOIN cnab_ligacoes l ON l.cnab_id = "
                                         "a.cnab_id WHERE l.cnab_id IS NULL"));
    // Said only where the older bank return left something.
    if (r.ligadas + r.ambiguas + r.semTotais > 0 || r.semRegistro > 0)
        GravaLogGeral(QStringLiteral("Atualização do banco de dados: %1 baixas pelo retorno do banco anteriores à atualização "
                                     "ligadas aos totais que o seu arquivo lançou, pela ordem em que o retorno os gravou; sem ligação: %2 que "
                                     "mais de um arquivo podia conter, %3 sem totais que as contenham; %4 títulos baixados pelo "
                                     "retorno sem registro do retorno")
                          .arg(r.ligadas)
                          .arg(r.ambiguas)
                          .arg(r.semTotais)
                          .arg(r.semRegistro));
    return r;
}

}  // namespace quelvar
