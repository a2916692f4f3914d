/*
 * Prepares the registry grid and its text box, and puts answers into them. A window calls the two
 * Prepara functions once its controls exist, then MostraResultadoCCF for each answer. Rows are
 * added below those already there, while the text is replaced.
 */
#include "grade_ccf.h"

#include "consulta_ccf.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace quelvar {

void PreparaGradeCCF(QTableWidget* grade) {
    const auto& colunas = colunasCCF();
    grade->setUpdatesEnabled(false);
    // The count must come before the labels, since QTableWidget sets labels only on columns that
    // exist.
    grade->setColumnCount(static_cast<int>(colunas.size()));
    QStringList titulos;
    for (const ColunaCCF& c : colunas) titulos << c.titulo;
    grade->setHorizontalHeaderLabels(titulos);
    grade->verticalHeader()->hide();
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setShowGrid(true);
    grade->horizontalHeader()->setStretchLastSection(true);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    // Set before the columns are measured, because their widths depend on the font.
    grade->setFont(f);
    // Empty, each column as wide as its header.
    grade->resizeColumnsToContents();
    grade->setUpdatesEnabled(true);
}

void PreparaTextoCCF(QPlainTextEdit* texto) {
    QFont f(QStringLiteral("Lucida Console"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(8.25);
    texto->setFont(f);
    texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MostraResultadoCCF(QTableWidget* grade, QPlainTextEdit* texto, const ResultadoCCF& r) {
    // With 3 rows in the grid and 2 in the answer, inicio is 3, the count becomes 5 and the new
    // rows are 3 and 4.
    const int inicio = grade->rowCount();
    grade->setRowCount(inicio + static_cast<int>(r.linhas.size()));
    for (int i = 0; i < r.linhas.size(); ++i)
        for (int c = 0; c < static_cast<int>(r.linhas[i].celulas.size()); ++c)
            grade->setItem(inicio + i, c, new QTableWidgetItem(r.linhas[i].celulas[static_cast<size_t>(c)]));
    grade->resizeColumnsToContents();
    for (int c = 0; c < grade->columnCount(); ++c) grade->setColumnWidth(c, grade->columnWidth(c) + 15);
    texto->setPlainText(r.tx_result);
}

}  // namespace quelvar
