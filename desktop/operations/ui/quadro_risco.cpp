/*
 * Builds a risk panel's grid and four index bars, and fills them from figures worked out
 * elsewhere. The constructor makes the controls under the host's widget and leaves their placing
 * to the host. Rows of the usual three columns go through mostraLinhas, which turns them into the
 * general form that mostraCelulas draws; bars go through mostraBarras. The public pointers are
 * owned by the Qt parent, so they must not be used after it is gone.
 */
#include "quadro_risco.h"

#include <QColor>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

namespace quelvar {

namespace {

QString css(const CorRgb& c) { return QStringLiteral("rgb(%1, %2, %3)").arg(c.r).arg(c.g).arg(c.b); }

// A flat bar of one colour over its background, the text in the middle.
QString estiloBarra(const CorRgb& barra, const CorRgb& fundo) {
    // The background is filled in first and the bar's colour second, the reverse of the parameter
    // order.
    return QStringLiteral("QProgressBar { border: 1px solid rgb(160, 160, 160); background: %1; text-align: center; "
                          "color: black; } QProgressBar::chunk { background: %2; }")
        .arg(css(fundo), css(barra));
}

}  // namespace

QuadroRisco::QuadroRisco(QWidget* pai, const QString& nomeGrade, const QString& nomeMoldura, bool barraClientes) {
    grade = new QTableWidget(0, 3, pai);
    grade->setObjectName(nomeGrade);
    grade->setHorizontalHeaderLabels({QStringLiteral("Posição"), QStringLiteral("Valor"), QStringLiteral("Qtd")});
    grade->verticalHeader()->hide();
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->horizontalHeader()->setStretchLastSection(true);
    // The three columns share the width 0.025 : 0.015 : 0.01 until the first load fits them.
    grade->setColumnWidth(0, 160);
    // 160 : 96 : 64 is 5 : 3 : 2, the same proportion as 0.025 : 0.015 : 0.01.
    grade->setColumnWidth(1, 96);
    grade->setColumnWidth(2, 64);
    grade->verticalHeader()->setDefaultSectionSize(grade->fontMetrics().height() + 4);

    moldura = new QGroupBox(pai);
    moldura->setObjectName(nomeMoldura);
    auto* barras = new QGridLayout(moldura);
    // One line of the table below; membro is a pointer to member, which ties the line to the field
    // that receives its bar.
    struct Barra {
        QProgressBar* QuadroRisco::*membro;
        const char* nome;
        const char* legenda;
        CorRgb cor, fundo;
    };
    const CorRgb branco{255, 255, 255};
    // The order here is the order on screen. The last line changes name, legend and background
    // with barraClientes but fills the same field, so mostraBarras needs no second case.
    const Barra bs[] = {
        {&QuadroRisco::vpb_dup, "vpb_dup", "Duplicatas - A Vencer", {255, 128, 0}, branco},
        {&QuadroRisco::vpb_che, "vpb_che", "Cheques - A Vencer", {192, 192, 0}, branco},
        {&QuadroRisco::vpb_venc, "vpb_venc", "Índice Vencidos", {255, 0, 0}, branco},
        barraClientes ? Barra{&QuadroRisco::vpb_liq, "vpb_clis", "Clientes Ativos / Total", {0, 0, 255}, branco}
                      : Barra{&QuadroRisco::vpb_liq, "vpb_liq", "Índice de Liquidez", {0, 0, 255}, {255, 0, 0}},
    };
    int n = 0;
    for (const Barra& b : bs) {
        auto* pb = new QProgressBar(moldura);
        pb->setObjectName(QLatin1String(b.nome));
        pb->setRange(0, 100);
        pb->setValue(0);
        // No text until mostraBarra supplies one.
        pb->setTextVisible(false);
        pb->setStyleSheet(estiloBarra(b.cor, b.fundo));
        this->*(b.membro) = pb;
        // Each bar takes two grid rows: for n = 1 the legend is in row 2 and the bar in row 3.
        barras->addWidget(new QLabel(QString::fromUtf8(b.legenda), moldura), n * 2, 0);
        barras->addWidget(pb, n * 2 + 1, 0);
        ++n;
    }
}

void QuadroRisco::mostraLinhas(const QList<LinhaRisco>& linhas) {
    QList<CelulasRisco> celulas;
    celulas.reserve(linhas.size());
    // The three texts must stand in the order of the grid's columns: position, value, quantity.
    for (const LinhaRisco& l : linhas) celulas.append({{l.posicao, l.valor, l.qtd}, l.fundo, l.texto});
    mostraCelulas(celulas);
}

void QuadroRisco::mostraCelulas(const QList<CelulasRisco>& linhas) {
    // One redraw at the end, after rows, colours and widths.
    grade->setUpdatesEnabled(false);
    const int colunas = grade->columnCount();
    // Rows beyond the new count are dropped along with their items.
    grade->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const CelulasRisco& l = linhas[i];
        for (int c = 0; c < colunas; ++c) {
            // value(c) gives an empty string when a row has fewer texts than the grid has columns;
            // extra texts are not shown.
            auto* item = new QTableWidgetItem(l.textos.value(c));
            // The first column holds the name of the position and stays on the left; figures go to
            // the right.
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A row without a colour keeps the grid's own.
            if (l.fundo) item->setBackground(QColor(l.fundo->r, l.fundo->g, l.fundo->b));
            if (l.texto) item->setForeground(QColor(l.texto->r, l.texto->g, l.texto->b));
            // The grid takes ownership of the item and deletes the one it replaces.
            grade->setItem(i, c, item);
        }
    }
    // Sized to the contents with the last column unstretched, then stretched again to the
    // grid's width: a stretched column measured would grow at every load. The first three
    // columns are fitted; a fourth keeps its width.
    QHeaderView* h = grade->horizontalHeader();
    // Kept so that a host which turned stretching off gets its setting back.
    const bool estica = h->stretchLastSection();
    h->setStretchLastSection(false);
    // With two columns the loop stops at 2, and with four it stops at 3.
    for (int c = 0; c < qMin(3, colunas); ++c) {
        grade->resizeColumnToContents(c);
        grade->setColumnWidth(c, grade->columnWidth(c) + 15);
    }
    h->setStretchLastSection(estica);
    grade->setUpdatesEnabled(true);
}

void QuadroRisco::mostraBarra(QProgressBar* pb, const BarraRisco& b) {
    pb->setValue(b.posicao());
    pb->setFormat(b.texto);
    pb->setTextVisible(!b.texto.isEmpty());
}

void QuadroRisco::mostraBarras(const BarraRisco& dup, const BarraRisco& che, const BarraRisco& venc,
                               const BarraRisco& liq) {
    mostraBarra(vpb_dup, dup);
    mostraBarra(vpb_che, che);
    mostraBarra(vpb_venc, venc);
    mostraBarra(vpb_liq, liq);
}

void QuadroRisco::limpa() {
    // Removes the rows but keeps the columns, their headers and their widths.
    grade->setRowCount(0);
    mostraBarras({}, {}, {}, {});
}

}  // namespace quelvar
