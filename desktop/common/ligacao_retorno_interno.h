#pragma once
// What the link's own files share, for no one else: the rows as the split reads them, the
// split itself (ligacao_retorno.cpp) and the frame every check of doubt reads
// (ligacao_duvidas.cpp).
#include "ligacao_retorno.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace quelvar {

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

namespace ligacao_interna {

inline constexpr qint64 kUmCentavo = 100;  // ten-thousandths

inline constexpr qint64 kSemDia = std::numeric_limits<qint64>::min();
inline constexpr qint64 kSemFim = std::numeric_limits<qint64>::max();

// Work between two calls of the progress callback (a look-up, a row): well under a second.
inline constexpr qint64 kPassosPorAviso = 4096;

// A row as the split reads it.
struct Linha {
    qint64 valor = -1, mora = -1, desconto = -1;  // negative: not known
    bool fracao = false;
    qint64 dia = kSemDia;  // Julian day of the payment
    bool lacuna = false;   // keys missing right before it
    qint64 depoisDe = 0;   // its totals come after this ledger key
};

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

// The rows and the totals, and the split of the one into runs making up the other.
class Divisao {
public:
    Divisao(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais, const IndiceDosTotais& indice,
            const std::function<void()>& aviso);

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

    int fecha(int i, int j) const;
    int primeirosPossiveis(int i, int j, bool deUmTrecho) const;
    std::vector<Trecho> divide(int desde, int& inicio) const;

private:
    bool partesFecham(int de, int ate, const TotaisDeUmRetorno& t) const;
    std::pair<int, int> reencontra(int i, int j) const;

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
                const std::vector<Trecho>& trechos, int inicio, bool lacunaNoFim, bool registroTermina);

// What each check found, per run: the checks that doubted it (DuvidaDoTrecho bits), and
// whether its boundaries could lie elsewhere (a row of its could be left over).
struct Duvidas {
    std::vector<quint32> razoes;
    std::vector<char> deslocavel;
    void marca(int g, DuvidaDoTrecho r) { razoes[static_cast<size_t>(g)] |= static_cast<quint32>(r); }
    bool tem(int g) const { return razoes[static_cast<size_t>(g)] != 0; }
};

// Every check of doubt over the split (ligacao_duvidas.cpp).
Duvidas duvidasDe(const Quadro& q);

}  // namespace ligacao_interna
}  // namespace quelvar
