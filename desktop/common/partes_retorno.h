#pragma once
// A linked title's share of its file's late-interest and discount totals. The run the link
// found makes up the file's value; its late-interest (or discount) total holds the parts of
// every row of the run, and a row's share of it is proven only where every part is known:
// its row still says what the return said, or the older undo of a title reopened since
// posted it. A title reopened whose undo posted nothing readable, or one that received late
// interest since, leaves the others' shares unproven: the file's total bounds them, never
// more.
#include <QDate>
#include <QList>
#include <QtGlobal>

namespace quelvar {

// One row of the run, for one kind of part, in ten-thousandths; negative: not known.
struct ParteDaLinha {
    qint64 atual = -1;  // what the title's row still says of it (settled by that return, nothing received since)
    qint64 lida = -1;   // what the older undo of the title, reopened since, posted of it
};
// Stored per linked row (cnab_ligacoes.partes): its share of the late-interest total is
// proven, of the discount total, and its part is not known (neither its row, which no
// longer says what the return said, nor its older undo says it).
inline constexpr int kMoraProvada = 1;
inline constexpr int kDescontoProvado = 2;
inline constexpr int kParteDesconhecida = 4;

struct ParteProvada {
    bool provada = false;
    // Proven: the share. Not proven: the most the total can hold of it beside what the older
    // undos posted of the others.
    qint64 parte = 0;
};
// The shares of a total of `total` (0: the file wrote no such line, and nothing of it is any
// row's), one per row in their order:
//  - every part known and adding up to the total: each its own;
//  - every part known but one row's that still stands as its title says (edited since, or
//    never), the others read from older undos: that row's is the total less theirs;
//  - otherwise none proven.
QList<ParteProvada> PartesDoTotal(const QList<ParteDaLinha>& linhas, qint64 total);

// Whether some of `partes` (ten-thousandths, each rounded to the cent) add up to `alvo`
// within one cent, none of them making 0. Where the sum is too large to tell, true: nothing
// is then taken to need a part outside them.
bool AlgumasSomam(const QList<qint64>& partes, qint64 alvo);

// A line naming a title below the mark, as the older undo's are read.
struct LinhaDoDesfeito {
    qint64 caixa_id = 0;
    int historico = 0;
    qint64 valor = 0;  // signed, as it moved the account
    QDate data;
    qint64 conta_id = 0;
};
// What the older undo of a title reopened since posted of its late interest and discount
// (each negative where not known), from the title's lines in key order: its first reversal
// (28) after `depois` (its file's value total) and the 13 and 17 lines that follow it on the
// same date in the same account, each moving it as that reversal does (a settlement's lines
// move it the other way). With neither, the undo is known to be the older reversal, not the
// returned cheque (which posts the value alone), only by the row's own marks: `soEstornos`,
// the row marked reversed and never returned (no older action clears `devolvido`), so every
// older value line naming it, of each time it was reversed, is a reversal's. Any line naming
// it between the file and that undo (late interest received, another settlement) took the
// row's amounts over: nothing is read.
// An undo written since the mark (`marco`) booked back what the title's row said when it
// was undone, each part it booked in a line of its own: it says what the row said then.
struct PartesLidas {
    qint64 mora = -1, desconto = -1;
    bool desdeOMarco = false;
};
PartesLidas PartesDoDesfeito(const QList<LinhaDoDesfeito>& linhas, qint64 depois, bool soEstornos, qint64 marco);

}  // namespace quelvar
