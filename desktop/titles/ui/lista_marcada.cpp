/*
 * Works on a table whose rows carry a text mark: it adds up the marked rows, flips one mark and
 * sorts by a column, with the cell texts and the caller's direction flag as the state.
 */
#include "lista_marcada.h"

#include <QApplication>
#include <QTableWidget>

namespace quelvar::lista_marcada {

Marcados Soma(const QTableWidget* vg1) {
    Marcados m;
    for (int i = 0; i < vg1->rowCount(); ++i) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const QTableWidgetItem* marca = vg1->item(i, kColunaMarca);
        if (!marca || marca->text() != kSim) continue;
        ++m.quantidade;
        // The row is already counted here, so a missing amount cell changes only the total.
        if (const QTableWidgetItem* v = vg1->item(i, kColunaValor))
            m.total += Moeda::deTexto(v->text().trimmed()).value_or(Moeda{});
    }
    return m;
}

bool Alterna(QTableWidget* vg1, int linha) {
    QTableWidgetItem* i = vg1->item(linha, kColunaMarca);
    if (!i) return false;
    i->setText(i->text() == kSim ? kNao : kSim);
    return true;
}

void Ordena(QTableWidget* vg1, int coluna, bool& descendente) {
    const bool desc = descendente;
    // False sorts ascending now and leaves true for the next call.
    descendente = !desc;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Cells compare as text: dates by day first, amounts by their characters.
    vg1->sortItems(coluna, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    QApplication::restoreOverrideCursor();
}

}  // namespace quelvar::lista_marcada
