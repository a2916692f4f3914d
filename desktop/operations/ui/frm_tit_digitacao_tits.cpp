/*
 * Lists an operation's worksheet rows in a small grid and hands the chosen one back to title
 * entry. CarregaPlanilhaSequencial fills the grid and keeps each row's key behind its first cell;
 * a double-click or Enter then reaches Escolhe, which writes that key as text into the other
 * window's order field. The two windows hold no pointer to each other: the target is looked up by
 * object name at the moment of choice, and if it is not found nothing is written.
 */
#include "frm_tit_digitacao_tits.h"

#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"
#include "titulos_planilhados.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

frm_tit_digitacao_tits::frm_tit_digitacao_tits() {
    setWindowTitle(QStringLiteral("Titulos Planilhados"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(4140), Twips(3900));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    vg1 = new QTableWidget(0, 4, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("nº"), QStringLiteral("Venc"), QStringLiteral("Valor"),
                                    QStringLiteral("Prazo")});
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->verticalHeader()->hide();
    vg1->horizontalHeader()->setStretchLastSection(true);
    const int larguras[] = {30, 70, 80};
    // Three widths are set, each with 8 pixels of padding; the fourth column stretches over what
    // is left.
    for (int c = 0; c < 3; ++c) vg1->setColumnWidth(c, larguras[c] + 8);
    l->addWidget(vg1);
    vg1->installEventFilter(this);
    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this] { Escolhe(); });
}

void frm_tit_digitacao_tits::CarregaPlanilhaSequencial(qint64 operacao_id) {
    // Emptied before the query, so a load that throws leaves no rows of the previous operation to
    // choose from.
    vg1->setRowCount(0);
    const QList<TituloPlanilhado> linhas = CarregaTitulosPlanilhados(strConn, operacao_id);
    vg1->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        const TituloPlanilhado& t = linhas[i];
        const QString celulas[] = {t.numero, t.venc, t.valor, t.prazo};
        for (int c = 0; c < 4; ++c) vg1->setItem(i, c, new QTableWidgetItem(celulas[c]));
        // Escolhe reads the key from this role, so the number shown in the cell may differ from
        // the key written.
        vg1->item(i, 0)->setData(Qt::UserRole, t.sequecial);
    }
    if (vg1->rowCount() > 0) vg1->selectRow(0);
}

void frm_tit_digitacao_tits::Escolhe() {
    const int linha = vg1->currentRow();
    if (linha >= 0 && vg1->item(linha, 0)) {
        // Title entry is another window of the area: found by its name.
        if (QWidget* digitacao = Janelas::achar(QStringLiteral("frm_tit_digitacao")))
            if (auto* txordem = digitacao->findChild<QLineEdit*>(QStringLiteral("txordem")))
                txordem->setText(QString::number(vg1->item(linha, 0)->data(Qt::UserRole).toInt()));
    }
    // Hidden, not unloaded: the next call fills it again.
    hide();
}

bool frm_tit_digitacao_tits::eventFilter(QObject* o, QEvent* e) {
    if (o == vg1 && e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        // Main and keypad Enter both choose, and the event stops here before the grid can act on
        // it.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            Escolhe();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Esc: hidden and unloaded, txordem untouched.
void frm_tit_digitacao_tits::reject() {
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
