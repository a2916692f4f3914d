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
#include <memory>
#include <tuple>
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
constexpr qint64 kSemFim = std::numeric_limits<qint64>::max();

// Work between two calls of the progress callback (a look-up, a row): well under a second.
constexpr qint64 kPassosPorAviso = 4096;

// A row as the split reads it.
struct Linha {
    qint64 valor = -1, mora = -1, desconto = -1;  // negative: not known
    bool fracao = false;
    qint64 dia = kSemDia;  // Julian day of the payment
    bool lacuna = false;   // keys missing right before it
    qint64 depoisDe = 0;   // its totals come after this ledger key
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

// The payments of a set of rows: they could be one file's dated `dia` whose value line is
// `chave` where each was paid in the days up to it (a payment not known fits any) and each
// written before that line (a title paid again is written after the reversal before it).
struct Pagamentos {
    qint64 menor = kSemFim, maior = kSemDia;
    qint64 depoisDe = 0;
    void junta(const Linha& l) {
        depoisDe = std::max(depoisDe, l.depoisDe);
        if (l.dia == kSemDia) return;
        menor = std::min(menor, l.dia);
        maior = std::max(maior, l.dia);
    }
    void junta(const Pagamentos& p) {
        menor = std::min(menor, p.menor);
        maior = std::max(maior, p.maior);
        depoisDe = std::max(depoisDe, p.depoisDe);
    }
    bool cabem(qint64 dia, qint64 chave) const {
        return maior <= dia && menor >= dia - kDiasRetornoSemLigacao && depoisDe < chave;
    }
    // Into one of the files dated from `de` to `ate`, the last of whose value lines is `chave`.
    bool cabem(qint64 de, qint64 ate, qint64 chave) const {
        return maior <= ate && menor >= de - kDiasRetornoSemLigacao && depoisDe < chave;
    }
};

}  // namespace

// The totals' values in order, and their dates: made once for a ledger, so a window of rows
// looks totals up without a map of its own.
struct IndiceDosTotais {
    std::vector<std::pair<qint64, int>> porValor;  // (value, index), by value, then index
    std::vector<std::pair<qint64, int>> porDia;    // (Julian day, index), by day, then index
    std::vector<int> menorDali;                    // the least index among porDia[x, end)

    explicit IndiceDosTotais(const QList<TotaisDeUmRetorno>& totais) {
        const int k = static_cast<int>(totais.size());
        porValor.reserve(static_cast<size_t>(k));
        porDia.reserve(static_cast<size_t>(k));
        for (int j = 0; j < k; ++j) {
            const TotaisDeUmRetorno& t = totais[j];
            if (t.valor > 0) porValor.push_back({t.valor, j});
            if (t.data.isValid()) porDia.push_back({t.data.toJulianDay(), j});
        }
        std::sort(porValor.begin(), porValor.end());
        std::sort(porDia.begin(), porDia.end());
        menorDali.assign(porDia.size() + 1, k);
        for (size_t x = porDia.size(); x-- > 0;) menorDali[x] = std::min(menorDali[x + 1], porDia[x].second);
    }
    // The first totals dated on `dia` or later: every one before them is dated earlier.
    int primeiroDesde(qint64 dia) const {
        const auto x = std::lower_bound(porDia.begin(), porDia.end(), std::pair<qint64, int>{dia, -1});
        return menorDali[static_cast<size_t>(x - porDia.begin())];
    }
    // The totals dated on `dia` from totals `desde` on, in ledger order.
    std::pair<std::vector<std::pair<qint64, int>>::const_iterator, std::vector<std::pair<qint64, int>>::const_iterator>
    doDia(qint64 dia, int desde) const {
        return {std::lower_bound(porDia.begin(), porDia.end(), std::pair<qint64, int>{dia, desde}),
                std::lower_bound(porDia.begin(), porDia.end(), std::pair<qint64, int>{dia + 1, -1})};
    }
};

namespace {

class Divisao {
public:
    Divisao(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais, const IndiceDosTotais& indice,
            const std::function<void()>& aviso)
        : totais_(totais), indice_(indice), aviso_(aviso) {
        const int n = static_cast<int>(pagos.size());
        linhas_.reserve(static_cast<size_t>(n));
        soma_.assign(static_cast<size_t>(n) + 1, 0);
        fracoes_.assign(static_cast<size_t>(n) + 1, 0);
        semValor_.assign(static_cast<size_t>(n) + 1, 0);
        lacunas_.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) {
            const PagoDoRetorno& p = pagos[i];
            Linha l{p.valor, p.mora, p.desconto, p.valorComFracao, p.pago.isValid() ? p.pago.toJulianDay() : kSemDia,
                    p.lacunaAntes, p.totaisDepoisDe};
            linhas_.push_back(l);
            const size_t k = static_cast<size_t>(i);
            soma_[k + 1] = soma_[k] + std::max<qint64>(l.valor, 0);
            fracoes_[k + 1] = fracoes_[k] + (l.fracao ? 1 : 0);
            semValor_[k + 1] = semValor_[k] + (l.valor < 0 ? 1 : 0);
            lacunas_[k + 1] = lacunas_[k] + (l.lacuna ? 1 : 0);
        }
    }

    int linhas() const { return static_cast<int>(linhas_.size()); }
    const Linha& linha(int i) const { return linhas_[static_cast<size_t>(i)]; }
    // The value of rows [de, ate).
    qint64 soma(int de, int ate) const { return soma_[static_cast<size_t>(ate)] - soma_[static_cast<size_t>(de)]; }
    // The first row `fim` in [de, ate] with the value of rows [base, fim) at least `valor`.
    int ateOValor(int base, int de, int ate, qint64 valor) const {
        const auto b = soma_.begin();
        return static_cast<int>(std::lower_bound(b + de, b + ate + 1, soma_[static_cast<size_t>(base)] + valor) - b);
    }
    Pagamentos pagamentos(int de, int ate) const {
        Pagamentos p;
        for (int i = de; i < ate; ++i) p.junta(linhas_[static_cast<size_t>(i)]);
        return p;
    }

    // The progress callback, told every so much work.
    void passo(qint64 quanto = 1) const {
        if (!aviso_) return;
        passos_ += quanto;
        if (passos_ < kPassosPorAviso) return;
        passos_ = 0;
        aviso_();
    }

    // The end of the run from row `i` that makes up totals `j`, or -1.
    int fecha(int i, int j) const {
        passo();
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

    // The first totals from `j` on that could hold a payment of rows [i, i + kLinhasDoInicio):
    // every one before is dated before each of them, or more than kDiasRetornoSemLigacao days
    // after each (a year typed wrong, a workstation's clock: a file misdated ahead holds back
    // no search but for rows paid near its date), and the totals after them are dated so too
    // (a file misdated onto these rows' days, alone among older ones, holds back none). `j`
    // where a payment is not known; where no totals are dated so, the first dated within
    // those days alone, or else the first dated on the earliest payment or later. `j` a
    // run's own totals (a later window starts there): it, where dated so, whatever follows.
    int primeirosPossiveis(int i, int j, bool deUmTrecho) const {
        std::vector<qint64> dias;
        for (int r = i; r < std::min(linhas(), i + kLinhasDoInicio); ++r) {
            const qint64 dia = linhas_[static_cast<size_t>(r)].dia;
            if (dia == kSemDia) return j;
            dias.push_back(dia);
        }
        if (dias.empty()) return j;
        std::sort(dias.begin(), dias.end());
        dias.erase(std::unique(dias.begin(), dias.end()), dias.end());
        const auto noPrazo = [&](const QDate& data) {
            if (!data.isValid()) return true;
            const qint64 d = data.toJulianDay();
            const auto x = std::upper_bound(dias.begin(), dias.end(), d);
            return x != dias.begin() && d <= *(x - 1) + kDiasRetornoSemLigacao;
        };
        const int k = static_cast<int>(totais_.size());
        int primeiro = -1, seguido = -1;  // seguido: the first whose next totals are dated so too
        qint64 visto = kSemDia;  // the days up to it looked at
        for (const qint64 dia : dias) {
            for (qint64 d = std::max(dia, visto + 1); d <= dia + kDiasRetornoSemLigacao; ++d)
                for (auto [x, ate] = indice_.doDia(d, j); x != ate; ++x) {
                    passo();
                    const int t = x->second;
                    if (primeiro < 0 || t < primeiro) primeiro = t;
                    if (seguido >= 0 && t >= seguido) break;
                    if ((deUmTrecho && t == j) || t + 1 >= k || noPrazo(totais_[t + 1].data)) {
                        seguido = t;
                        break;
                    }
                }
            visto = dia + kDiasRetornoSemLigacao;
        }
        return std::max(j, seguido >= 0 ? seguido : primeiro >= 0 ? primeiro : indice_.primeiroDesde(dias.front()));
    }

    // The split: runs in the order of the rows and of the totals alike; what is between
    // two runs is left over. At the log's start it begins at the first totals that could
    // hold a payment of its first rows (`inicio`): older ones are files whose rows the log
    // no longer has, however many. A later window starts at a run, whose totals are dated
    // on its rows' payments: there that is `desde` itself. Lost after keys missing, it goes
    // on the same way: the purged files' totals come before, however many.
    std::vector<Trecho> divide(int desde, int& inicio) const {
        std::vector<Trecho> trechos;
        const int n = linhas(), k = static_cast<int>(totais_.size());
        int j = primeirosPossiveis(0, desde, desde > 0);
        inicio = j;
        int i = 0;
        while (i < n && j < k) {
            if (const int fim = fecha(i, j); fim >= 0) {
                trechos.push_back({i, fim, j});
                i = fim;
                ++j;
                continue;
            }
            // Keys missing within the search's reach behind this row.
            const int de = std::max(0, i - kReencontroLinhas);
            if (lacunas_[static_cast<size_t>(i) + 1] != lacunas_[static_cast<size_t>(de)]) {
                if (const int j2 = primeirosPossiveis(i, j, false); j2 > j) {
                    j = j2;
                    continue;
                }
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
            if (l.depoisDe >= t.caixaValor) return false;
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
    // purge leaves many totals with no rows). {-1, -1}: none. A search from row i that
    // found nothing found nothing from any row up to i + kReencontroLinhas for those
    // totals: the next, from a row past i, looks only beyond (the same answer, each row
    // looked at once).
    std::pair<int, int> reencontra(int i, int j) const {
        const int n = linhas(), k = static_cast<int>(totais_.size());
        const int desdeLinha = j == falhaTotais_ && i >= falhaDe_ && i <= falhaAte_ + 1 ? falhaAte_ + 1 : i;
        std::pair<int, int> semConfirmar{-1, -1};
        const auto confirmado = [&](int j2, int fim) {
            return fim == n || j2 + 1 == k || fecha(fim, j2 + 1) >= 0;
        };
        for (int custo = desdeLinha - i; custo <= kReencontroLinhas + kReencontroTotais; ++custo) {
            for (int dj = 0; dj <= std::min(custo, kReencontroTotais); ++dj) {
                const int di = custo - dj;
                if (di > kReencontroLinhas || i + di < desdeLinha) continue;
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
        const auto& porValor = indice_.porValor;
        for (int i2 = desdeLinha; i2 < std::min(n, i + kReencontroLinhas + 1); ++i2) {
            if (i2 - i >= melhorCusto) break;
            for (int fim = i2 + 1; fim <= std::min(n, i2 + 64); ++fim) {
                if (semValor_[static_cast<size_t>(fim)] != semValor_[static_cast<size_t>(i2)]) break;
                const qint64 valor = soma(i2, fim);
                passo();
                for (auto p = std::lower_bound(porValor.begin(), porValor.end(), std::pair<qint64, int>{valor, j});
                     p != porValor.end() && p->first == valor && p->second < j + kReencontroPorValor; ++p) {
                    const int custo = (i2 - i) + (p->second - j);
                    if (custo >= melhorCusto) break;
                    if (fecha(i2, p->second) == fim) {
                        melhor = {i2, p->second};
                        melhorCusto = custo;
                        break;
                    }
                }
            }
        }
        if (melhor.first < 0) {
            if (j != falhaTotais_ || i < falhaDe_ || i > falhaAte_ + 1) {
                falhaTotais_ = j;
                falhaDe_ = i;
            }
            falhaAte_ = i + kReencontroLinhas;
        }
        return melhor;
    }

    const QList<TotaisDeUmRetorno>& totais_;
    const IndiceDosTotais& indice_;
    const std::function<void()>& aviso_;
    mutable qint64 passos_ = 0;
    // Rows [falhaDe_, falhaAte_] start no run for totals falhaTotais_ or the ones the search
    // from there looked at.
    mutable int falhaTotais_ = -1, falhaDe_ = 0, falhaAte_ = -1;
    std::vector<Linha> linhas_;
    std::vector<qint64> soma_;
    std::vector<int> fracoes_, semValor_;
    std::vector<int> lacunas_;  // rows with keys missing before them, among rows [0, i)
};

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

// The split and what it leaves over, as every check of doubt reads them.
struct Quadro {
    Quadro(const QList<PagoDoRetorno>& p, const QList<TotaisDeUmRetorno>& t, const Divisao& d,
           const std::vector<Trecho>& tr)
        : pagos(p), totais(t), divisao(d), trechos(tr) {}
    const QList<PagoDoRetorno>& pagos;
    const QList<TotaisDeUmRetorno>& totais;
    const Divisao& divisao;
    const std::vector<Trecho>& trechos;
    int n = 0, nt = 0;
    // What is left over between run g - 1 and run g (gap g), rows and totals.
    std::vector<std::vector<int>> linhasSobra, totaisSobra;
    // Keys missing in gap g (rows purged from the log are left over where they were); keys
    // missing inside run g.
    std::vector<char> lacuna, furado;
    // Totals left over before the first run count as left over (they could hold a payment
    // of the rows near them); otherwise they were posted by files the log no longer has.
    bool inicioConta = false;
    std::vector<int> trechoDe, lacunaDe;  // per row: its run, or the gap it is left over in; -1

    const Trecho& trecho(int g) const { return trechos[static_cast<size_t>(g)]; }
    qint64 diaDe(int g) const { return totais[trecho(g).totais].data.toJulianDay(); }
    qint64 chaveDe(int g) const { return totais[trecho(g).totais].caixaValor; }
    const std::vector<int>& sobraDeLinhas(int g) const { return linhasSobra[static_cast<size_t>(g)]; }
    const std::vector<int>& sobraDeTotais(int g) const { return totaisSobra[static_cast<size_t>(g)]; }
    // Something left over in gap g.
    bool sobra(int g) const {
        return g >= 0 && g <= nt &&
               (lacuna[static_cast<size_t>(g)] || !sobraDeLinhas(g).empty() ||
                ((g > 0 || inicioConta) && !sobraDeTotais(g).empty()));
    }
    // Something left over in the gaps between runs g and k.
    bool quebrou(int g, int k) const {
        for (int h = g + 1; h <= k; ++h)
            if (sobra(h)) return true;
        return false;
    }
    // The runs each check looks at around run g.
    int primeiraPerto(int g) const { return std::max(0, g - kAlcanceDosArquivos + 1); }
    int ultimaPerto(int g) const { return std::min(nt, g + kAlcanceDosArquivos); }
};

Quadro quadroDe(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais, const Divisao& divisao,
                const std::vector<Trecho>& trechos, int inicio, bool lacunaNoFim, bool registroTermina) {
    Quadro q(pagos, totais, divisao, trechos);
    const int n = q.n = static_cast<int>(pagos.size());
    const int nt = q.nt = static_cast<int>(trechos.size());
    q.linhasSobra.resize(static_cast<size_t>(nt) + 1);
    q.totaisSobra.resize(static_cast<size_t>(nt) + 1);
    {
        int linha = 0, total = inicio;
        // More rows to come: the totals far past the last run are theirs, not left over here.
        const int ultimoTotal =
            registroTermina || nt == 0
                ? static_cast<int>(totais.size())
                : std::min(static_cast<int>(totais.size()), trechos.back().totais + 1 + kReencontroTotais);
        for (int g = 0; g <= nt; ++g) {
            const int ateLinha = g < nt ? q.trecho(g).de : n;
            const int ateTotal = g < nt ? q.trecho(g).totais : ultimoTotal;
            for (; linha < ateLinha; ++linha) q.linhasSobra[static_cast<size_t>(g)].push_back(linha);
            for (; total < ateTotal; ++total) q.totaisSobra[static_cast<size_t>(g)].push_back(total);
            if (g < nt) {
                linha = q.trecho(g).ate;
                total = q.trecho(g).totais + 1;
            }
        }
    }
    q.lacuna.assign(static_cast<size_t>(nt) + 1, 0);
    q.furado.assign(static_cast<size_t>(nt), 0);
    q.lacuna[static_cast<size_t>(nt)] = lacunaNoFim;
    for (int g = 0; g <= nt; ++g) {
        for (const int i : q.sobraDeLinhas(g))
            if (pagos[i].lacunaAntes) q.lacuna[static_cast<size_t>(g)] = 1;
        if (g == nt) break;
        const Trecho& t = q.trecho(g);
        if (pagos[t.de].lacunaAntes) q.lacuna[static_cast<size_t>(g)] = 1;
        for (int i = t.de + 1; i < t.ate; ++i)
            if (pagos[i].lacunaAntes) q.furado[static_cast<size_t>(g)] = 1;
    }
    if (!q.totaisSobra[0].empty()) {
        const int ate = nt == 0 ? n : q.trecho(std::min(nt, kAlcanceDosArquivos) - 1).ate;
        Pagamentos perto;
        bool semDia = false;
        for (int i = 0; i < ate; ++i) {
            semDia = semDia || divisao.linha(i).dia == kSemDia;
            perto.junta(divisao.linha(i));
        }
        for (const int j : q.totaisSobra[0]) {
            const QDate& d = totais[j].data;
            q.inicioConta = q.inicioConta || semDia || !d.isValid() ||
                            (d.toJulianDay() >= perto.menor && d.toJulianDay() <= perto.maior + kDiasRetornoSemLigacao);
        }
    }
    q.trechoDe.assign(static_cast<size_t>(n), -1);
    q.lacunaDe.assign(static_cast<size_t>(n), -1);
    for (int g = 0; g < nt; ++g)
        for (int i = q.trecho(g).de; i < q.trecho(g).ate; ++i) q.trechoDe[static_cast<size_t>(i)] = g;
    for (int g = 0; g <= nt; ++g)
        for (const int i : q.sobraDeLinhas(g)) q.lacunaDe[static_cast<size_t>(i)] = g;
    return q;
}

// What each check found, per run: the checks that doubted it (DuvidaDoTrecho bits), and
// whether its boundaries could lie elsewhere (a row of its could be left over).
struct Duvidas {
    std::vector<quint32> razoes;
    std::vector<char> deslocavel;
    void marca(int g, DuvidaDoTrecho r) { razoes[static_cast<size_t>(g)] |= static_cast<quint32>(r); }
    bool tem(int g) const { return razoes[static_cast<size_t>(g)] != 0; }
};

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

// A row of a run in doubt, or left over: the files near its place in the split that could
// hold it, and whether rows near it may have posted nothing.
void semLigacao(const Quadro& q, const Duvidas& d, const std::vector<int>& lacunasAte, int i, LigacaoDoPago& l) {
    const auto faltamChaves = [&](int de, int ate) {  // before some row of [de, ate]
        return de <= ate && lacunasAte[static_cast<size_t>(ate) + 1] != lacunasAte[static_cast<size_t>(de)];
    };
    const int g = q.trechoDe[static_cast<size_t>(i)];
    // Near its place in the split: the totals of runs in doubt and the totals left over,
    // dated on its payment or after. Of the totals left over between two runs, one
    // application at a time wrote the files between the earlier run and its own from the
    // rows between them, and those between its own and the later run from the rows after it:
    // its file is among the first of them, as many as rows lie between that run and it, or
    // among the last, as many as lie between it and the later run (and a hold's few files
    // more). Where keys are missing on both sides of it there, any of them could be, and only
    // those dated up to kDiasRetornoSemLigacao days after its payment are kept.
    const int centro = g >= 0 ? g : q.lacunaDe[static_cast<size_t>(i)];
    const qint64 dia = q.divisao.linha(i).dia;
    std::vector<qsizetype> perto;
    const auto junta = [&](int j, bool noPrazo) {
        const qint64 dj = q.totais[j].data.toJulianDay();
        if (dia == kSemDia || (dj >= dia && (!noPrazo || dj <= dia + kDiasRetornoSemLigacao))) perto.push_back(j);
    };
    for (int h = centro - kAlcanceDosArquivos; h <= centro + kAlcanceDosArquivos + 1; ++h) {
        if (h < 0 || h > q.nt) continue;
        const std::vector<int>& s = q.sobraDeTotais(h);
        const int m = static_cast<int>(s.size());
        const int a = h > 0 ? q.trecho(h - 1).ate : 0, b = h < q.nt ? q.trecho(h).de : q.n;
        const bool antesSemLimite = faltamChaves(a, std::min(i, b)),
                   depoisSemLimite = faltamChaves(std::max(i + 1, a), b);
        const int antes = antesSemLimite ? m : kAlcanceDosArquivos + std::clamp(i - a, 0, b - a);
        const int depois = depoisSemLimite ? m : kAlcanceDosArquivos + std::clamp(b - 1 - i, 0, b - a);
        for (int x = std::max(0, m - 1 - depois); x <= std::min(m - 1, antes); ++x) {
            q.divisao.passo();
            junta(s[static_cast<size_t>(x)], antesSemLimite && depoisSemLimite);
        }
        if (h < q.nt && d.tem(h)) junta(q.trecho(h).totais, false);
    }
    std::sort(perto.begin(), perto.end());
    perto.erase(std::unique(perto.begin(), perto.end()), perto.end());
    l.arquivos = QList<qsizetype>(perto.begin(), perto.end());
    // Rows left over near it (or keys missing, or boundaries that could lie elsewhere): it
    // could be an application's that stopped before its totals, whose money no file holds.
    bool podeSobrar = g < 0 || d.deslocavel[static_cast<size_t>(g)];
    for (int h = centro - kAlcanceDosArquivos; h <= centro + kAlcanceDosArquivos + 1 && !podeSobrar; ++h)
        if (h >= 0 && h <= q.nt)
            podeSobrar = q.lacuna[static_cast<size_t>(h)] || !q.sobraDeLinhas(h).empty() ||
                         (h < q.nt && q.furado[static_cast<size_t>(h)]);
    l.ligacao = perto.empty() || podeSobrar ? LigacaoRetorno::SemTotais : LigacaoRetorno::Ambigua;
    if (g >= 0) l.duvidas = d.razoes[static_cast<size_t>(g)];
}

}  // namespace

QList<LigacaoDoPago> DecideLigacoes(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais,
                                    bool lacunaNoFim, const std::function<void()>& aviso, qsizetype totaisDesde,
                                    std::vector<std::pair<qsizetype, qsizetype>>* divisaoFeita, bool registroTermina,
                                    const IndiceDosTotais* indice) {
    const int n = static_cast<int>(pagos.size());
    QList<LigacaoDoPago> r(n);
    if (n == 0) return r;
    std::unique_ptr<IndiceDosTotais> indiceProprio;
    if (!indice) {
        indiceProprio = std::make_unique<IndiceDosTotais>(totais);
        indice = indiceProprio.get();
    }
    const Divisao divisao(pagos, totais, *indice, aviso);
    int inicio = 0;
    const std::vector<Trecho> trechos = divisao.divide(static_cast<int>(totaisDesde), inicio);
    if (divisaoFeita) {
        divisaoFeita->clear();
        for (const Trecho& t : trechos) divisaoFeita->push_back({t.de, t.totais});
    }
    const Quadro q = quadroDe(pagos, totais, divisao, trechos, inicio, lacunaNoFim, registroTermina);
    const Duvidas duvidas = duvidasDe(q);
    // Keys missing before row x (x == n: after the last row), counted among [0, x).
    std::vector<int> lacunasAte(static_cast<size_t>(n) + 2, 0);
    for (int x = 0; x <= n; ++x)
        lacunasAte[static_cast<size_t>(x) + 1] =
            lacunasAte[static_cast<size_t>(x)] + ((x < n ? pagos[x].lacunaAntes : lacunaNoFim) ? 1 : 0);
    // Linked: the rows of a run in no doubt, every one of them (the run makes its totals up
    // whole).
    for (int i = 0; i < n; ++i) {
        divisao.passo();
        LigacaoDoPago& l = r[i];
        const int g = q.trechoDe[static_cast<size_t>(i)];
        if (g >= 0 && !duvidas.tem(g)) {
            l.ligacao = LigacaoRetorno::Ligada;
            l.totais = q.trecho(g).totais;
            l.inteira = true;
            continue;
        }
        semLigacao(q, duvidas, lacunasAte, i, l);
    }
    return r;
}

namespace {
// Runs kept before the first undecided one, and left undecided at a window's end: a row's
// files are those of runs in doubt near it, whose doubt looks as far again.
constexpr qsizetype kTrechosDeMargem = 2 * kAlcanceDosArquivos + 3;
}  // namespace

// The first decision sees the log's first kLinhasDoInicio rows, as the whole log's does: the
// split starts by their payments.
LigacaoEmJanelas::LigacaoEmJanelas(const QList<TotaisDeUmRetorno>& totais, qsizetype janela)
    : totais_(totais), indice_(std::make_unique<IndiceDosTotais>(totais)), janela_(janela),
      proxima_(std::max<qsizetype>(janela, kLinhasDoInicio)) {}

LigacaoEmJanelas::~LigacaoEmJanelas() = default;

void LigacaoEmJanelas::junta(const PagoDoRetorno& p) {
    linhas_.append(p);
    maior_ = std::max(maior_, linhas_.size());
    if (linhas_.size() >= proxima_) decide(false, false);
}

void LigacaoEmJanelas::termina(bool lacunaNoFim) { decide(true, lacunaNoFim); }

void LigacaoEmJanelas::decide(bool ultimo, bool lacunaNoFim) {
    lidas_ += linhas_.size();
    std::vector<std::pair<qsizetype, qsizetype>> trechos;
    const QList<LigacaoDoPago> r =
        DecideLigacoes(linhas_, totais_, ultimo && lacunaNoFim, aviso, totaisDesde_, &trechos, ultimo, indice_.get());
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
            proxima_ = n + std::max(janela_, n / 2);  // nothing certain yet: a wider window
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
    // Again once half as many rows as it keeps have come (half a window at least): long files
    // keep many rows undecided, and a row is still decided a few times at most.
    proxima_ = std::max(linhas_.size() + std::max(janela_, linhas_.size()) / 2, janela_);
}

QList<std::pair<qint64, qint64>> LimitesDoPagoDeNovo(const QList<qint64>& linhas, const QList<qint64>& estornosAbaixo,
                                                     qsizetype estornos, bool quitadoPelaUltima) {
    QList<std::pair<qint64, qint64>> r;
    if (estornos < linhas.size() - (quitadoPelaUltima ? 1 : 0)) return r;
    for (qsizetype vez = 1; vez < linhas.size() && vez <= estornosAbaixo.size(); ++vez)
        r.append({linhas[vez], estornosAbaixo[vez - 1]});
    return r;
}

QList<TotaisDeUmRetorno> AgrupaTotais(const std::vector<LinhaDeTotal>& linhas) {
    // One application writes its value, then its late interest and its discount, one
    // statement after another; two finishing at once write theirs in between each other's.
    // A late-interest or discount line is of the latest totals opened among the last few of
    // its account and date still without it. Where it took the place of another's (the same
    // account and date), the sums of the rows show it: neither run makes its totals up.
    constexpr qsizetype kAbertos = 4;
    QList<TotaisDeUmRetorno> totais;
    bool proximosDuvidosos = false;
    for (const LinhaDeTotal& l : linhas) {
        if (l.historico == kHistoricoBaixa) {
            TotaisDeUmRetorno t;
            t.conta_id = l.conta_id;
            t.data = l.data;
            t.valor = l.valor;
            t.caixaValor = l.caixa_id;
            t.duvidosos = std::exchange(proximosDuvidosos, false);
            totais.append(t);
            continue;
        }
        const bool mora = l.historico == kHistoricoMora;
        const qsizetype desde = std::max<qsizetype>(0, totais.size() - kAbertos);
        qsizetype seus = -1;
        for (qsizetype j = totais.size() - 1; j >= desde && seus < 0; --j) {
            const TotaisDeUmRetorno& t = totais[j];
            if (t.conta_id == l.conta_id && t.data == l.data && !t.caixaDesconto && (!mora || !t.caixaMora)) seus = j;
        }
        if (seus < 0) {
            // Its totals are not among those just before: any of them, or the next, could
            // lack a line.
            for (qsizetype j = desde; j < totais.size(); ++j) totais[j].duvidosos = true;
            proximosDuvidosos = true;
            continue;
        }
        TotaisDeUmRetorno& t = totais[seus];
        if (mora) {
            t.mora = l.valor;
            t.caixaMora = l.caixa_id;
        } else {
            t.desconto = -l.valor;
            t.caixaDesconto = l.caixa_id;
        }
    }
    return totais;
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
    const auto [cnabDe, cnabFim] = limites(QStringLiteral("cnab"), QStringLiteral("cnab_id"));
    // This program's own return writes only from the mark on, so its rows come after every
    // row the older one wrote: the first of them ends the older log. Its rows are told by
    // the lines its value postings write naming each title (the older return named none):
    // a title's last rows, as many as such lines name it, are this program's (a title the
    // older return settled, undone and settled again here keeps its older row before).
    const qint64 cnabNovo =
        marco > 0 && cnabFim > cnabDe
            ? db::escalar(strConn,
                          QStringLiteral(
                              "SELECT COALESCE(MIN(x.cnab_id), 0) FROM (SELECT c.cnab_id, n.vezes, ROW_NUMBER() OVER "
                              "(PARTITION BY c.digitacao_id ORDER BY c.cnab_id DESC) AS ordem FROM cnab c JOIN (SELECT "
                              "l.digitacao_id, COUNT(*) AS vezes FROM caixa_nova l JOIN entradas e ON e.entrada_id = "
                              "l.entrada_id WHERE l.caixa_id >= ? AND l.digitacao_id > 0 AND l.estorna_caixa_id IS NULL "
                              "AND e.cnab = 1 AND e.historico_id = ? GROUP BY l.digitacao_id) n ON n.digitacao_id = "
                              "c.digitacao_id WHERE c.retorno LIKE '06%') x WHERE x.ordem <= x.vezes"),
                          {id64(marco), kHistoricoBaixa})
                  .toLongLong()
            : 0;
    const qint64 cnabAte = cnabNovo > 0 ? std::min(cnabFim, cnabNovo) : cnabFim;
    // With no paid occurrence there is nothing to link: the ledger is not read.
    const qint64 quantos =
        marco > 0 && cnabAte > cnabDe
            ? db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%' AND cnab_id < ?"),
                          {id64(cnabAte)})
                  .toLongLong()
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
    // reversed totals of their dates. The log lost rows: the totals at its start could be
    // theirs, and the first rows are left in doubt as after keys missing.
    // A title reopened since keeps the key of its settlement's row: where that key now names
    // another title's row, or lies outside the keys the log gives, the log lost its row too
    // (a key missing in between is seen where it is).
    qint64 reabertosSemRegistro = 0;
    // The rows of titles paid here again -> the reversal line each was written after.
    std::unordered_map<qint64, qint64> depoisDe;
    // The next key `cnab` gives: keys from the last row up to it were purged at the end.
    const qint64 proximaChave =
        marco > 0 ? db::escalar(strConn, QStringLiteral("SELECT COALESCE(AUTO_INCREMENT, 0) FROM "
                                                       "information_schema.TABLES WHERE TABLE_SCHEMA = "
                                                       "DATABASE() AND TABLE_NAME = 'cnab'"))
                        .toLongLong()
                  : 0;
    {
        db::FaixasPorTempo faixasTitulos(tituloDe, tituloAte);
        for (qint64 de, ate; faixasTitulos.proxima(de, ate);) {
            QSqlQuery q = db::executar(
                strConn,
                QStringLiteral("SELECT COALESCE(SUM(d.tipo_baixa = 5 AND d.baixado = 5), 0), COALESCE(SUM(NOT "
                               "(d.tipo_baixa = 5 AND d.baixado = 5) AND d.cnab_id > 0 AND (c.cnab_id IS NOT NULL OR "
                               "d.cnab_id < ? OR d.cnab_id >= ?)), 0) FROM digitacao d LEFT JOIN cnab c ON c.cnab_id = "
                               "d.cnab_id WHERE d.digitacao_id >= ? AND d.digitacao_id < ? AND (c.cnab_id IS NULL OR "
                               "COALESCE(c.digitacao_id, 0) <> d.digitacao_id)"),
                {id64(cnabDe), id64(std::max(proximaChave, cnabFim)), id64(de), id64(ate)});
            if (q.next()) {
                r.semRegistro += q.value(0).toLongLong();
                reabertosSemRegistro += q.value(1).toLongLong();
            }
            q.finish();
            // A title paid here more than once was reopened before each later row: its n-th
            // row was written after its (n-1)-th reversal line below the mark (the older
            // Estornar's or a returned cheque's, each naming it), and so were that row's
            // totals. Few titles.
            if (quantos > 0) {
                std::unordered_map<qint64, QList<qint64>> linhasDe;  // title -> its paid rows, in order
                QList<qint64> repagos;
                QSqlQuery c = db::executar(
                    strConn,
                    QStringLiteral("SELECT c.digitacao_id, c.cnab_id FROM cnab c JOIN (SELECT digitacao_id FROM cnab "
                                   "WHERE digitacao_id >= ? AND digitacao_id < ? AND retorno LIKE '06%' AND cnab_id < ? "
                                   "GROUP BY digitacao_id HAVING COUNT(*) > 1) v ON v.digitacao_id = c.digitacao_id "
                                   "WHERE c.retorno LIKE '06%' AND c.cnab_id < ? ORDER BY c.digitacao_id, c.cnab_id"),
                    {id64(de), id64(ate), id64(cnabAte), id64(cnabAte)});
                while (c.next()) {
                    QList<qint64>& l = linhasDe[c.value(0).toLongLong()];
                    if (l.isEmpty()) repagos.append(c.value(0).toLongLong());
                    l.append(c.value(1).toLongLong());
                }
                c.finish();
                db::EmLotes(repagos, [&](const QList<qint64>& parte) {
                    std::unordered_map<qint64, qint64> quitadoPor;  // title -> the row that settles it now
                    QSqlQuery d = db::executar(
                        strConn,
                        QStringLiteral("SELECT digitacao_id, COALESCE(cnab_id, 0) FROM digitacao WHERE digitacao_id IN (") +
                            db::Marcadores(parte.size()) + QStringLiteral(") AND baixado = 5 AND tipo_baixa = 5"),
                        QVariantList(parte.begin(), parte.end()));
                    while (d.next()) quitadoPor[d.value(0).toLongLong()] = d.value(1).toLongLong();
                    d.finish();
                    QSqlQuery m = db::executar(
                        strConn,
                        QStringLiteral("SELECT c.digitacao_id, c.caixa_id FROM caixa_nova c JOIN entradas e ON "
                                       "e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                            db::Marcadores(parte.size()) +
                            QStringLiteral(") AND e.historico_id = ? ORDER BY c.digitacao_id, c.caixa_id"),
                        QVariantList(parte.begin(), parte.end()) << kHistoricoEstorno);
                    std::unordered_map<qint64, std::pair<QList<qint64>, qsizetype>> estornos;  // below the mark; all
                    while (m.next()) {
                        auto& [abaixo, todas] = estornos[m.value(0).toLongLong()];
                        if (m.value(1).toLongLong() < marco) abaixo.append(m.value(1).toLongLong());
                        ++todas;
                    }
                    for (const qint64 titulo : parte) {
                        const QList<qint64>& l = linhasDe[titulo];
                        const auto e = estornos.find(titulo);
                        if (e == estornos.end()) continue;
                        const auto& [abaixo, todas] = e->second;
                        for (const auto& [linha, estorno] : LimitesDoPagoDeNovo(
                                 l, abaixo, todas, quitadoPor.count(titulo) && quitadoPor[titulo] == l.last()))
                            depoisDe[linha] = estorno;
                    }
                });
            }
            avanca(ate - de);
        }
    }
    // The return totals below the mark, found through their entries, then their lines.
    std::vector<LinhaDeTotal> linhas;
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
    std::sort(linhas.begin(), linhas.end(),
              [](const LinhaDeTotal& a, const LinhaDeTotal& b) { return a.caixa_id < b.caixa_id; });
    const QList<TotaisDeUmRetorno> totais = AgrupaTotais(linhas);
    linhas = {};

    // The paid occurrences, in key order, with what each title's row still says of them, read
    // in ranges and decided in a window of rows as they come. Every row's key is looked at: a
    // key missing (a row deleted) says where the log was purged.
    const auto idOuNulo = [](qint64 id) { return id != 0 ? id64(id) : QVariant(QMetaType(QMetaType::LongLong)); };
    QVariantList valores, chaves, arquivos;
    // The rows of titles reopened since (their row no longer settled by it), while undecided:
    // the lines naming the title below the mark and the undos of them since, and whether it
    // was reversed and never returned.
    struct DesfeitoAntigo {
        QList<LinhaDoDesfeito> linhas;
        bool soEstornos = false;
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
    // A row and what it proves of its share of its file's late interest and discount; a row
    // left unlinked, its parts where its title's row still says what the return said (an
    // undo asked about another row of its files weighs them), negative where not known.
    struct Partes {
        int bits = 0;
        qint64 mora = 0, desconto = 0;
    };
    const auto quantiaOuNulo = [](qint64 q) { return q >= 0 ? quantia(Moeda{q}) : QVariant(QMetaType(QMetaType::Double)); };
    const auto escreve = [&](const PagoDoRetorno& p, const LigacaoDoPago& d, const Partes& partes) {
        const TotaisDeUmRetorno* t = d.ligacao == LigacaoRetorno::Ligada ? &totais[d.totais] : nullptr;
        valores << id64(p.cnab_id) << id64(p.digitacao_id) << static_cast<int>(d.ligacao)
                << idOuNulo(t ? t->conta_id : 0) << idOuNulo(t ? t->caixaValor : 0) << idOuNulo(t ? t->caixaMora : 0)
                << idOuNulo(t ? t->caixaDesconto : 0) << int(d.inteira) << partes.bits
                << quantiaOuNulo(partes.mora) << quantiaOuNulo(partes.desconto);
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
        case LigacaoRetorno::SemTotais:
            ++r.semTotais;
            if (d.arquivos.isEmpty()) ++r.semArquivo;
            break;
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
                    : PartesDoDesfeito(lido->second.linhas, t.caixaValor, lido->second.soEstornos, marco);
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
            // Neither its row nor its older undo says it: its part is not known.
            const auto desconhecida = [i](const QList<ParteDaLinha>& l) { return l[i].atual < 0 && l[i].lida < 0; };
            Partes partes{(mora[i].provada ? kMoraProvada : 0) | (desconto[i].provada ? kDescontoProvado : 0) |
                              (desconhecida(moras) || desconhecida(descontos) ? kParteDesconhecida : 0),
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
        Partes partes{0, p.mora, p.desconto};
        // Reopened since: what its undo posted, read after the first file it could belong to.
        if (const auto lido = desfeitos.find(p.cnab_id); lido != desfeitos.end() && !d.arquivos.isEmpty()) {
            qint64 primeiro = totais[d.arquivos.first()].caixaValor;
            for (const qsizetype g : d.arquivos) primeiro = std::min(primeiro, totais[g].caixaValor);
            const PartesLidas l = PartesDoDesfeito(lido->second.linhas, std::max(primeiro, p.totaisDepoisDe),
                                                   lido->second.soEstornos, marco);
            if (l.mora >= 0) partes.mora = l.mora;
            if (l.desconto >= 0) partes.desconto = l.desconto;
        }
        desfeitos.erase(p.cnab_id);
        escreve(p, d, partes);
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
    bool lacuna = r.semRegistro > 0 || reabertosSemRegistro > 0;
    db::FaixasPorTempo faixasCnab(cnabDe, quantos > 0 ? cnabAte : cnabDe);
    for (qint64 de, ate; faixasCnab.proxima(de, ate);) {
        QList<PagoDoRetorno> faixa;
        QList<bool> doTitulo;  // the title's row names it back and stands settled by it
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.cnab_id, c.retorno LIKE '06%', COALESCE(c.digitacao_id, 0), DATE(c.retorno_data), "
                           "d.digitacao_id IS NOT NULL, COALESCE(d.cnab_id = c.cnab_id AND d.baixado = 5 AND "
                           "d.tipo_baixa = 5, 0), CAST(d.valor * 10000 AS SIGNED), CAST(COALESCE(d.mora_valor, 0) * "
                           "10000 AS SIGNED), CAST(COALESCE(d.desconto, 0) * 10000 AS SIGNED), COALESCE(d.estorno, 0) "
                           "<> 0 AND COALESCE(d.devolvido, 0) = 0 FROM cnab c LEFT JOIN "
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
            if (const auto d = depoisDe.find(chave); d != depoisDe.end()) p.totaisDepoisDe = d->second;
            const bool existe = q.value(4).toInt() != 0, seu = q.value(5).toInt() != 0;
            if (existe) valoresDoTitulo(p, q, 6, seu);
            if (existe && !seu)
                desfeitos[chave].soEstornos = q.value(9).toInt() != 0;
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
        // mora_valor over: what the file said of it is no longer known. The return settled
        // only a title that stood open: its lines up to its last reversal, and that
        // reversal's own late interest (right after it, on its date and account, moving it
        // the same way), came before the file, whose row wrote mora_valor afresh.
        QList<qint64> titulos;
        for (qsizetype i = 0; i < faixa.size(); ++i)
            if (doTitulo[i]) titulos.append(faixa[i].digitacao_id);
        std::sort(titulos.begin(), titulos.end());
        titulos.erase(std::unique(titulos.begin(), titulos.end()), titulos.end());
        QSet<qint64> comMora;
        db::EmLotes(titulos, [&](const QList<qint64>& parte) {
            QSqlQuery m = db::executar(
                strConn,
                QStringLiteral("SELECT c.digitacao_id, e.historico_id, c.valor < 0, c.data_lanc, c.conta_id FROM "
                               "caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.digitacao_id IN (") +
                    db::Marcadores(parte.size()) +
                    QStringLiteral(") AND e.historico_id IN (?, ?) ORDER BY c.digitacao_id, c.caixa_id"),
                QVariantList(parte.begin(), parte.end()) << kHistoricoMora << kHistoricoEstorno);
            qint64 titulo = 0;
            bool recebida = false;
            // The reversal its lines may follow: its sign, date and account.
            std::tuple<bool, QDate, qint64> desfeito;
            bool aposDesfeito = false;
            while (m.next()) {
                if (m.value(0).toLongLong() != titulo) {
                    if (recebida) comMora.insert(titulo);
                    titulo = m.value(0).toLongLong();
                    recebida = aposDesfeito = false;
                }
                const std::tuple<bool, QDate, qint64> linha{m.value(2).toInt() != 0, m.value(3).toDate(),
                                                            m.value(4).toLongLong()};
                if (m.value(1).toInt() == kHistoricoEstorno) {
                    desfeito = linha;
                    aposDesfeito = true;
                    recebida = false;
                } else if (!aposDesfeito || desfeito != linha) {
                    aposDesfeito = false;
                    recebida = true;
                }
            }
            if (recebida) comMora.insert(titulo);
        });
        for (PagoDoRetorno& p : faixa) {
            if (comMora.contains(p.digitacao_id)) p.mora = -1;
            janela.junta(p);
        }
        avanca(ate - de);
    }
    // Keys given after the last row (up to this program's first): rows purged at the end.
    const bool lacunaNoFim = lacuna || (quantos > 0 && (cnabNovo > 0 ? cnabNovo : proximaChave) > anterior + 1);
    janela.termina(lacunaNoFim);
    fechaTrecho();
    grava();
    // A row of a key no longer in `cnab` (the table emptied since) is no one's.
    db::executar(strConn, QStringLiteral("DELETE l FROM cnab_ligacoes l LEFT JOIN cnab c ON c.cnab_id = l.cnab_id AND "
                                         "c.digitacao_id = l.digitacao_id WHERE c.cnab_id IS NULL"));
    db::executar(strConn, QStringLiteral("DELETE a FROM cnab_arquivos a LEFT JOIN cnab_ligacoes l ON l.cnab_id = "
                                         "a.cnab_id WHERE l.cnab_id IS NULL"));
    // Said only where the older bank return left something.
    if (r.ligadas + r.ambiguas + r.semTotais > 0 || r.semRegistro > 0) {
        const auto quantas = [](qint64 n, const QString& uma, const QString& varias) {
            return QString::number(n) + u' ' + (n == 1 ? uma : varias);
        };
        GravaLogGeral(QStringLiteral("Atualização do banco de dados, baixas pelo retorno do banco anteriores à "
                                     "atualização: %1 aos totais que o seu arquivo lançou, pela ordem em que o retorno "
                                     "os gravou; sem ligação: %2 que mais de um arquivo podia conter, %3 que uma "
                                     "aplicação parada antes dos seus totais também podia ter gravado, %4 sem nenhum "
                                     "arquivo possível; %5 pelo retorno sem registro do retorno")
                          .arg(quantas(r.ligadas, QStringLiteral("ligada"), QStringLiteral("ligadas")),
                               QString::number(r.ambiguas), QString::number(r.semTotais - r.semArquivo),
                               QString::number(r.semArquivo),
                               quantas(r.semRegistro, QStringLiteral("título baixado"), QStringLiteral("títulos baixados"))));
    }
    return r;
}

}  // namespace quelvar
