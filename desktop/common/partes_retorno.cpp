/*
 * Works out how much of a file's total belongs to each row. PartesDoDesfeito reads from the
 * account lines what an undo posted, leaving -1 for what it cannot tell; PartesDoTotal weighs such
 * amounts, as lida, with those the rows still show, and gives each row a proven share or an upper
 * bound. AlgumasSomam is a separate subset-sum test, done in cents on a bitset.
 */
#include "partes_retorno.h"
#include "lancamentos.h"

#include <algorithm>
#include <vector>

namespace quelvar {

namespace {
// Half away from zero, since the division truncates: 12350 gives 124 and -12350 gives -124.
qint64 emCentavos(qint64 dezmilesimos) { return (dezmilesimos + (dezmilesimos < 0 ? -50 : 50)) / 100; }
// Past these the subset sums are not worked out.
constexpr qint64 kCentavosSomados = qint64{1} << 22;
constexpr qint64 kPalavrasSomadas = qint64{1} << 24;  // parts times words of the sums: a few ms
}  // namespace

bool AlgumasSomam(const QList<qint64>& partes, qint64 alvo) {
    const qint64 t = emCentavos(alvo);
    // Zero is within a cent of these targets, so taking no part is enough; below -1 nothing fits,
    // as only positive parts count.
    if (t <= 1) return t >= -1;
    if (t + 1 > kCentavosSomados) return true;
    // Bit s: some of the parts seen add up to s cents.
    const qint64 bits = t + 2;
    const qint64 uteis = std::count_if(partes.begin(), partes.end(), [bits](qint64 p) {
        const qint64 c = emCentavos(p);
        return c > 0 && c < bits;
    });
    if (uteis * ((bits + 63) / 64) > kPalavrasSomadas) return true;
    std::vector<quint64> somas(static_cast<size_t>((bits + 63) / 64), 0);
    somas[0] = 1;
    for (const qint64 p : partes) {
        const qint64 c = emCentavos(p);
        if (c <= 0 || c >= bits) continue;
        const qint64 palavras = c / 64, resto = c % 64;
        // From the top word down, so the words read have not yet taken in this part; going up, one
        // part could be added twice.
        for (qint64 i = static_cast<qint64>(somas.size()) - 1; i >= palavras; --i) {
            quint64 v = somas[static_cast<size_t>(i - palavras)] << resto;
            // Brings in the bits that cross from the word below. With resto 0 the shift would be
            // by 64, which is undefined.
            if (resto != 0 && i - palavras - 1 >= 0) v |= somas[static_cast<size_t>(i - palavras - 1)] >> (64 - resto);
            somas[static_cast<size_t>(i)] |= v;
        }
    }
    const auto tem = [&](qint64 s) { return s < bits && (somas[static_cast<size_t>(s / 64)] >> (s % 64)) & 1; };
    return tem(t - 1) || tem(t) || tem(t + 1);
}

QList<ParteProvada> PartesDoTotal(const QList<ParteDaLinha>& linhas, qint64 total) {
    QList<ParteProvada> r(linhas.size());
    if (total == 0) {
        for (ParteProvada& p : r) p = {true, 0};
        return r;
    }
    qint64 lidas = 0, atuais = 0;
    int comAtual = 0, semParte = 0;
    for (const ParteDaLinha& l : linhas) {
        if (l.atual >= 0) {
            atuais += l.atual;
            ++comAtual;
        } else if (l.lida >= 0) {
            lidas += l.lida;
        } else {
            ++semParte;
        }
    }
    const qint64 resto = std::max<qint64>(total - lidas, 0);
    const bool somam = semParte == 0 && lidas + atuais == total;
    // With total 1000, lida 300 and a row showing 400, the sums differ, but that single row must
    // hold the other 700.
    const bool soUma = semParte == 0 && comAtual == 1 && lidas <= total;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const ParteDaLinha& l = linhas[i];
        if (l.atual < 0) {
            // An unknown row is bounded by what both the undone and the current rows leave.
            r[i] = l.lida >= 0 ? ParteProvada{somam || soUma, l.lida}
                               : ParteProvada{false, std::max<qint64>(resto - atuais, 0)};
            continue;
        }
        if (somam)
            r[i] = {true, l.atual};
        else if (soUma)
            r[i] = {true, resto};
        else
            r[i] = {false, resto};
    }
    return r;
}

PartesLidas PartesDoDesfeito(const QList<LinhaDoDesfeito>& linhas, qint64 depois, bool soEstornos, qint64 marco) {
    PartesLidas r;
    qsizetype i = 0;
    while (i < linhas.size() && linhas[i].caixa_id <= depois) ++i;
    // Anything naming it before its undo (late interest received, another settlement) took
    // its row's amounts over.
    if (i == linhas.size() || linhas[i].historico != kHistoricoEstorno) return r;
    const LinhaDoDesfeito& desfeito = linhas[i];
    const auto mesmoSinal = [&](qint64 v) { return (v < 0) == (desfeito.valor < 0); };
    bool mora = false, desconto = false;
    for (++i; i < linhas.size() && linhas[i].data == desfeito.data && linhas[i].conta_id == desfeito.conta_id; ++i) {
        const LinhaDoDesfeito& l = linhas[i];
        // As the older reversal writes them: the late interest out as the value, the
        // discount back in.
        if (l.historico == kHistoricoMora && !mora && !desconto && mesmoSinal(l.valor)) {
            r.mora = l.valor < 0 ? -l.valor : l.valor;
            mora = true;
        } else if (l.historico == kHistoricoDesconto && !desconto && !mesmoSinal(l.valor)) {
            r.desconto = l.valor < 0 ? -l.valor : l.valor;
            desconto = true;
        } else {
            break;
        }
    }
    r.desdeOMarco = desfeito.caixa_id >= marco;
    // Once the undo is known to be a reversal, a missing line means 0; otherwise the part stays
    // -1, unknown.
    const bool estorno = mora || desconto || r.desdeOMarco || soEstornos;
    if (estorno && !mora) r.mora = 0;
    if (estorno && !desconto) r.desconto = 0;
    return r;
}

}  // namespace quelvar
