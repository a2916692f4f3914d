#pragma once
// What the transfer and settlement lists share: column 0 holds the mark ("Sim"/"Não"),
// column 2 the amount; a double-click on the mark flips it, a header click sorts.
#include "numeros.h"

#include <QString>

class QTableWidget;

namespace quelvar::lista_marcada {

inline const QString kSim = QStringLiteral("Sim");
inline const QString kNao = QStringLiteral("Não");
inline constexpr int kColunaMarca = 0;
inline constexpr int kColunaValor = 2;

struct Marcados {
    int quantidade = 0;
    Moeda total;
};

// The marked rows and their amounts (a text that is no amount adds nothing). Pending
// events, but no user input, are served once per row.
Marcados Soma(const QTableWidget* vg1);
// Flips the mark of a row; false when the row has no mark cell.
bool Alterna(QTableWidget* vg1, int linha);
// Sorts by the column's texts, ascending and descending on alternate calls.
void Ordena(QTableWidget* vg1, int coluna, bool& descendente);

}  // namespace quelvar::lista_marcada
