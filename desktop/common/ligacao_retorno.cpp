// The split of the older return's rows into runs, one per application's totals, in the
// order of the rows' keys and of the totals' ledger keys, and the decision for each row:
// linked where its run is in no doubt (the checks are in ligacao_duvidas.cpp), otherwise
// the files near it that could hold it. The upgrade's reading and writing around it is in
// ligacao_retorno_atualizacao.cpp.
#include "ligacao_retorno.h"
#include "ligacao_retorno_interno.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace quelvar {

namespace ligacao_interna {

namespace {

// How a part of the totals binds the rows that make them up. An application that stopped
// between its totals wrote the first ones only: a late interest or discount total missing
// after the value could have been anything; a late interest total missing before a
// discount total was nothing.
enum class Parte { Exata, Zero, Livre };

}  // namespace

Divisao::Divisao(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais,
                 const IndiceDosTotais& indice, const std::function<void()>& aviso)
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

// The end of the run from row `i` that makes up totals `j`, or -1.
int Divisao::fecha(int i, int j) const {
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
int Divisao::primeirosPossiveis(int i, int j, bool deUmTrecho) const {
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
std::vector<Trecho> Divisao::divide(int desde, int& inicio) const {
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

bool Divisao::partesFecham(int de, int ate, const TotaisDeUmRetorno& t) const {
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
std::pair<int, int> Divisao::reencontra(int i, int j) const {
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

}  // namespace ligacao_interna

using namespace ligacao_interna;

namespace {

// A row of a run in doubt, or left over: the files near its place in the split that could
// hold it, and whether rows near it may have posted nothing. `sobra`: the most the rows no
// totals hold can come to (SobraDoRegistro); `adia`: not known yet.
void semLigacao(const Quadro& q, const Duvidas& d, const std::vector<int>& lacunasAte, qint64 sobra, bool adia, int i,
                LigacaoDoPago& l) {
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
    // A title paid again: its row was written after the reversal before it, and its totals
    // after that, so no file posted before then is its.
    const qint64 dia = q.divisao.linha(i).dia, depoisDe = q.divisao.linha(i).depoisDe;
    std::vector<qsizetype> perto;
    const auto junta = [&](int j, bool noPrazo) {
        if (q.totais[j].caixaValor <= depoisDe) return;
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
    // could be an application's that stopped before its totals, whose money no file holds;
    // not where it is worth more than such rows can come to: then it is some file's, wherever
    // the boundaries lie.
    const auto podeSobrar = [&](bool cabeNaSobra) {
        bool pode = cabeNaSobra && (g < 0 || d.deslocavel[static_cast<size_t>(g)]);
        for (int h = centro - kAlcanceDosArquivos; h <= centro + kAlcanceDosArquivos + 1 && !pode; ++h)
            if (h >= 0 && h <= q.nt)
                pode = q.lacuna[static_cast<size_t>(h)] || (cabeNaSobra && !q.sobraDeLinhas(h).empty()) ||
                       (h < q.nt && q.furado[static_cast<size_t>(h)]);
        return pode;
    };
    const bool sempre = perto.empty() || podeSobrar(false);
    // Only its value against the whole log's sums decides: where they are not known yet, the
    // caller decides it at the end.
    l.adiada = adia && !sempre && podeSobrar(true);
    l.ligacao = sempre || l.adiada || podeSobrar(q.divisao.linha(i).valor <= sobra) ? LigacaoRetorno::SemTotais
                                                                                   : LigacaoRetorno::Ambigua;
    if (g >= 0) l.duvidas = d.razoes[static_cast<size_t>(g)];
}

}  // namespace

void SobraDoRegistro::junta(const PagoDoRetorno& p) {
    if (p.lacunaAntes || p.valor < 0) semLimite_ = true;
    linhas_ += std::max<qint64>(p.valor, 0);
    folga_ += p.valorComFracao ? kUmCentavo : 0;  // each run's totals within a cent a line of its rows
}

void SobraDoRegistro::divisao(const std::vector<std::pair<qsizetype, qsizetype>>& trechos, qsizetype ate,
                              bool doInicio, bool ultima) {
    if (trechos.empty()) {
        semLimite_ = semLimite_ || ultima;
        return;
    }
    if (doInicio) primeiro_ = trechos.front().second;
    if (ultima) ultimo_ = trechos.back().second;
    // Between the runs whose rows it hands over; the next decision sees the others again.
    for (size_t c = 0; c + 1 < trechos.size() && trechos[c + 1].first < ate; ++c)
        if (trechos[c + 1].second != trechos[c].second + 1) semLimite_ = true;
}

qint64 SobraDoRegistro::sobra(const QList<TotaisDeUmRetorno>& totais, bool lacunaNoFim) const {
    if (semLimite_ || lacunaNoFim || primeiro_ < 0 || ultimo_ < primeiro_ || ultimo_ >= totais.size()) return kSemFim;
    for (const TotaisDeUmRetorno& t : totais)
        if (t.conta_id != totais.front().conta_id) return kSemFim;
    qint64 feitos = 0;
    for (qsizetype j = primeiro_; j <= ultimo_; ++j) feitos += totais[j].valor;
    return linhas_ - feitos + folga_;
}

QList<LigacaoDoPago> DecideLigacoes(const QList<PagoDoRetorno>& pagos, const QList<TotaisDeUmRetorno>& totais,
                                    bool lacunaNoFim, const std::function<void()>& aviso, qsizetype totaisDesde,
                                    std::vector<std::pair<qsizetype, qsizetype>>* divisaoFeita, bool registroTermina,
                                    const IndiceDosTotais* indice, bool registroDesdeOInicio, bool adiaSobra) {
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
    std::vector<std::pair<qsizetype, qsizetype>> feita;
    for (const Trecho& t : trechos) feita.push_back({t.de, t.totais});
    const Quadro q = quadroDe(pagos, totais, divisao, trechos, inicio, lacunaNoFim, registroTermina);
    const Duvidas duvidas = duvidasDe(q);
    qint64 sobra = kSemFim;
    if (!adiaSobra && registroDesdeOInicio && registroTermina) {
        SobraDoRegistro s;
        for (const PagoDoRetorno& p : pagos) s.junta(p);
        s.divisao(feita, n, true, true);
        sobra = s.sobra(totais, lacunaNoFim);
    }
    if (divisaoFeita) *divisaoFeita = std::move(feita);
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
        semLigacao(q, duvidas, lacunasAte, sobra, adiaSobra, i, l);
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
      proxima_(std::max<qsizetype>(janela, kLinhasDoInicio)) {
    for (const TotaisDeUmRetorno& t : totais) umaConta_ = umaConta_ && t.conta_id == totais.front().conta_id;
}

LigacaoEmJanelas::~LigacaoEmJanelas() = default;

void LigacaoEmJanelas::junta(const PagoDoRetorno& p) {
    sobra_.junta(p);
    linhas_.append(p);
    maior_ = std::max(maior_, linhas_.size());
    if (linhas_.size() >= proxima_) decide(false, false);
}

void LigacaoEmJanelas::termina(bool lacunaNoFim) { decide(true, lacunaNoFim); }

void LigacaoEmJanelas::decide(bool ultimo, bool lacunaNoFim) {
    lidas_ += linhas_.size();
    std::vector<std::pair<qsizetype, qsizetype>> trechos;
    // Where the whole log's sums can still bound what never posted, the rows that turn on
    // them wait for the end.
    const bool adia = umaConta_ && !sobra_.semLimite() && !(ultimo && lacunaNoFim);
    const QList<LigacaoDoPago> r = DecideLigacoes(linhas_, totais_, ultimo && lacunaNoFim, aviso, totaisDesde_,
                                                  &trechos, ultimo, indice_.get(), !cortada_, adia);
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
    sobra_.divisao(trechos, ate, !cortada_, ultimo);
    for (qsizetype i = decididas_; i < ate; ++i) {
        if (r[i].adiada)
            adiadas_.append({linhas_[i], r[i]});
        else if (decidido)
            decidido(linhas_[i], r[i]);
    }
    if (ultimo) {
        const qint64 sobra = sobra_.sobra(totais_, lacunaNoFim);
        for (auto& [p, l] : adiadas_) {
            l.adiada = false;
            if (p.valor > sobra) l.ligacao = LigacaoRetorno::Ambigua;
            if (decidido) decidido(p, l);
        }
        adiadas_.clear();
        linhas_.clear();
        decididas_ = 0;
        return;
    }
    linhas_.remove(0, manter);
    cortada_ = cortada_ || manter > 0;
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

}  // namespace quelvar
