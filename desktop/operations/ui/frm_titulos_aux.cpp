/*
 * Modal picker that turns a typed document number into the id of one matching entry, or 0 if none
 * is chosen. EscolheDocumento shows the window, Procura fills the list, and the list's current row
 * carries the answer back. Choosing a row only hides the window so the selection can still be
 * read, while cancelling clears the list and unloads it.
 */
#include "frm_titulos_aux.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "numeros_livres.h"
#include "valores_sql.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace quelvar {

frm_titulos_aux::frm_titulos_aux() {
    setWindowTitle(QStringLiteral("Selecione o documento"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout(this);
    g->setSizeConstraint(QLayout::SetFixedSize);
    g->addWidget(new QLabel(QStringLiteral("Número do Documento"), this), 0, 0);
    txDocto = new QLineEdit(this);
    txDocto->setObjectName(QStringLiteral("txDocto"));
    g->addWidget(txDocto, 1, 0);
    cmdProcura = new QPushButton(QStringLiteral("Procurar"), this);
    cmdProcura->setObjectName(QStringLiteral("cmdProcura"));
    // Push buttons in a dialog are auto-default unless told otherwise; Enter is handled in
    // eventFilter instead, where it means search in the field and choose in the list.
    cmdProcura->setAutoDefault(false);
    g->addWidget(cmdProcura, 1, 1);
    lsResultados = new QListWidget(this);
    lsResultados->setObjectName(QStringLiteral("lsResultados"));
    lsResultados->setMinimumSize(320, 160);
    g->addWidget(lsResultados, 2, 0, 1, 2);

    connect(cmdProcura, &QPushButton::clicked, this, &frm_titulos_aux::Procura);
    // A double-click chooses: hidden, so the caller still reads the selection.
    connect(lsResultados, &QListWidget::itemDoubleClicked, this, [this] { hide(); });
    txDocto->installEventFilter(this);
    lsResultados->installEventFilter(this);
    EscFecha(this);
}

// Clears the old results first, so a failed search cannot leave an earlier document selected.
void frm_titulos_aux::Procura() {
    lsResultados->clear();
    try {
        for (const DocumentoEncontrado& d : ProcuraDocumento(strConn, txDocto->text())) {
            auto* item = new QListWidgetItem(d.texto, lsResultados);
            item->setData(Qt::UserRole, id64(d.digitacao_id));
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // Selecting the first row and moving focus there lets a second Enter choose it; with no
    // results, focus stays put for another try.
    if (lsResultados->count() > 0) {
        lsResultados->setCurrentRow(0);
        lsResultados->setFocus();
    }
}

qint64 frm_titulos_aux::escolhido() const {
    const QListWidgetItem* i = lsResultados->currentItem();
    return i && lsResultados->currentRow() >= 0 ? i->data(Qt::UserRole).toLongLong() : 0;
}

bool frm_titulos_aux::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            if (o == txDocto) Procura();
            if (o == lsResultados && lsResultados->currentRow() >= 0) hide();
            // Enter is consumed even when the list has no current row, so it never reaches
            // QDialog's own key handling.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// Esc and the close box: hidden and unloaded, so the caller finds nothing selected.
void frm_titulos_aux::reject() {
    lsResultados->clear();
    Janelas::esconderEDescarregar(this);
}

qint64 EscolheDocumento() {
    frm_titulos_aux& f = Janelas::obter<frm_titulos_aux>();
    MostraModal(&f);
    // Cancelling unloads the window, so f is read only while it is still loaded.
    const qint64 id = Janelas::carregada<frm_titulos_aux>() ? f.escolhido() : 0;
    Janelas::descarregar<frm_titulos_aux>();
    return id;
}

}  // namespace quelvar
