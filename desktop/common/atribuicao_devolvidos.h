#pragma once
// Where the draws the program chose on the older return totals stand. A draw the link or
// the user fixed (a linked title, a pick) stays on its total; one the program chose (a
// one-account Yes, an older reversal tied only by its account or whose row the log lost)
// may be on any of the totals it could be, and may be split among them. What they drew
// fits where some attribution of every such draw keeps each total within what it still
// holds beside the fixed ones: a flow from the draws to their totals, amounts exact in
// ten-thousandths.
#include <QList>
#include <QMap>
#include <QtGlobal>

namespace quelvar {

struct TiradaMovel {
    qint64 linha = 0;       // its reversing line (0: the one being decided)
    qint64 valor = 0;       // ten-thousandths, unsigned
    QList<qint64> totais;   // the totals it could be on
};
struct PedacoTirado {
    qint64 linha = 0, total = 0, valor = 0;
    bool operator==(const PedacoTirado&) const = default;
};
struct AtribuicaoDevolvidos {
    qint64 atribuido = 0;         // of all the draws, what some total takes
    QList<PedacoTirado> pedacos;  // by draw in the order given, then by total
};
// `folga`: per total, what it still holds for these draws (what it posted, a cent of slack,
// less what the fixed draws took), below zero as zero; a total not named holds nothing.
// The attribution that takes the most of them, each draw first on its totals in the order
// given; of each total's room, the last `reserva` (the slack of the return's rounding) taken
// only where no attribution fits without it.
AtribuicaoDevolvidos AtribuiDevolvidos(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas,
                                       qint64 reserva = 0);
// Whether every unit of `novas` can be attributed beside `tiradas`, taking no more from
// what `tiradas` already fit (an older over-draw left as it was refuses no one alone).
bool CabemAsTiradas(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas,
                    const QList<TiradaMovel>& novas);
// The most one more draw over `totais` could take beside `tiradas`.
qint64 QuantoCabe(const QMap<qint64, qint64>& folga, const QList<TiradaMovel>& tiradas, const QList<qint64>& totais);

}  // namespace quelvar
