#pragma once
// The keys the two title lists (frm_procura_tit, frm_risco_procura_tit) answer on release,
// wherever the focus is: F10 adds up a column, F11 the list's report (the risk list only),
// F12 prints the first six columns. Shift, Ctrl and Alt are not looked at. Esc closes them
// as it closes every window (EscFecha).
#include "numeros.h"

#include <QList>
#include <QString>
#include <optional>

class QKeyEvent;
class QTableView;

namespace quelvar {

enum class TeclaLista { Nenhuma, SomaColuna, Relatorio, Imprime };

// The list key of a key release; Nenhuma for any other key and for auto-repeats.
TeclaLista TeclaDaLista(const QKeyEvent* k);

// F10 and F12 of a list that keeps a money total of its own (the title manager, the
// checking window): F10 replaces `total` with the column's sum (the total line is left as
// it is) and shows it, F12 prints. True when the key was one of them.
bool TeclaListaComTotal(const QTableView* vg1, Moeda& total, const QKeyEvent* k);

// The column number an answer of the column-sum prompt asks for: nullopt when the number
// that starts it is not above 0 (Cancel, empty, text, 0). An answer that starts with a
// number but is not one as a whole ("2x") asks for column 0, which adds nothing.
std::optional<int> ColunaDaResposta(const std::optional<QString>& resposta);

// F10, first half: asks for the column ("Entrar com dados") and gives each row's cell
// read as an amount rounded to cents; nullopt when the answer asks no column. Cells that
// are no amount, and columns outside the grid, add nothing.
std::optional<QList<double>> ParcelasDaColuna(const QTableView* vg1);
// F10, second half: "Total da coluna: " and the amount, no icon, the program's title.
void MostraTotalColuna(double total);

// What F12 prints: texts at places in twips from the page's top left corner.
struct TextoImpresso {
    int x = 0;
    int y = 0;
    QString texto;
    friend bool operator==(const TextoImpresso&, const TextoImpresso&) = default;
};
QList<TextoImpresso> ImpressaoDaLista(const QTableView* vg1);
// F12: lays ImpressaoDaLista out as a page and sends it to the default printer.
void ImprimeLista(const QTableView* vg1);

}  // namespace quelvar
