/*
 * Gives the picker windows their common behaviour: two search boxes over a grid whose rows carry
 * the record key in the first cell. Showing the window resets the pick and fills the grid; Enter
 * in a box searches again, and a click or Enter on a row writes its key through desenho_.resultado
 * and unloads the window. The event filter sees keys before the controls do and hands them to
 * teclaNome, teclaDocumento or AbreCliente. Coming back from another window of the program refills
 * the grid, by a flag that event() sets on deactivation.
 */
#include "seletores_ui.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "estado.h"
#include "formatos.h"
#include "frmBuscaClientes.h"
#include "frmBuscaSacado.h"
#include "frmCliAltera.h"
#include "frm_cadastro_socios.h"
#include "janelas.h"
#include "prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

namespace quelvar {

namespace {

// The prompter's own windows: coming back from one of them is not an activation.
bool ehCaixaDoPrompter(QWidget* w) {
    return qobject_cast<QMessageBox*>(w) || qobject_cast<QInputDialog*>(w) || qobject_cast<QFileDialog*>(w);
}

// Selects the whole text after the click that gave the focus has placed the cursor.
void selecionaTudo(QLineEdit* e) {
    e->selectAll();
    // The focus may have moved on before the timer fires, hence the second test; with e as context
    // the call is dropped if the box is destroyed first.
    QTimer::singleShot(0, e, [e] {
        if (e->hasFocus()) e->selectAll();
    });
}

// The window is obtained when the target is asked for, not when it is registered.
template <class T>
void registraJanela(const char* alvo) {
    RegistroAlvos::registrarJanela(QString::fromLatin1(alvo), [] { return static_cast<QObject*>(&Janelas::obter<T>()); });
}

}  // namespace

void InstalaSeletores() {
    registraJanela<frmBuscaClientes>("frmBuscaClientes");
    registraJanela<frmBuscaSacado>("frmBuscaSacado");
    registraJanela<frmCliAltera>("frmCliAltera");
    registraJanela<frm_cadastro_socios>("frm_cadastro_socios");
    RegistroAlvos::registrar(QStringLiteral("frm_cadastro_socios.Carregasocio"), [](const QVariantList& a) {
        // value(0) of an empty list is an invalid QVariant, so a call without arguments asks for
        // id 0.
        Janelas::obter<frm_cadastro_socios>().Carregasocio(a.value(0).toLongLong());
    });
}

// The cast is unchecked: pass focus events only.
bool saidaDeVerdade(const QEvent* focusOut) {
    const auto motivo = static_cast<const QFocusEvent*>(focusOut)->reason();
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

// tabela is kept by reference and must outlive the window; desenho is copied, but the variable its
// resultado points to must stay valid too.
JanelaBusca::JanelaBusca(const DesenhoBusca& desenho, const TabelaBusca& tabela)
    : desenho_(desenho), tabela_(tabela) {
    setWindowTitle(desenho.legenda);

    Label1 = new QLabel(desenho.rotuloNome, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(desenho.rotuloDocumento, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txNome = new QLineEdit(this);
    txNome->setObjectName(QStringLiteral("txNome"));
    txCpf_cnpj = new QLineEdit(this);
    txCpf_cnpj->setObjectName(QStringLiteral("txCpf_cnpj"));
    txCpf_cnpj->setMaxLength(64);
    // Pasting would bring in characters that typing cannot.
    txCpf_cnpj->setContextMenuPolicy(Qt::NoContextMenu);

    vg1 = new QTableWidget(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setShowGrid(true);
    vg1->setTabKeyNavigation(false);
    vg1->verticalHeader()->hide();
    vg1->horizontalHeader()->setStretchLastSection(true);

    auto* grade = new QGridLayout(this);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(Label2, 0, 1);
    grade->addWidget(txNome, 1, 0);
    grade->addWidget(txCpf_cnpj, 1, 1);
    grade->addWidget(vg1, 2, 0, 1, 2);
    grade->setColumnStretch(0, 3);
    grade->setColumnStretch(1, 2);
    grade->setRowStretch(2, 1);
    setTabOrder(txNome, txCpf_cnpj);
    setTabOrder(txCpf_cnpj, vg1);

    // Load: the grid cleared and its two columns added, redraw suspended meanwhile.
    vg1->setUpdatesEnabled(false);
    vg1->clear();
    vg1->setRowCount(0);
    vg1->setColumnCount(2);
    auto* c1 = new QTableWidgetItem(desenho.cabecalhoDocumento);
    c1->setData(Qt::UserRole, QStringLiteral("CNPJ"));
    auto* c2 = new QTableWidgetItem(QStringLiteral("Nome"));
    c2->setData(Qt::UserRole, desenho.chaveNome);
    vg1->setHorizontalHeaderItem(0, c1);
    vg1->setHorizontalHeaderItem(1, c2);
    vg1->setUpdatesEnabled(true);

    connect(vg1, &QTableWidget::cellClicked, this, [this](int, int) { AbreCliente(); });
    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { AbreCliente(); });
    for (QObject* o : {static_cast<QObject*>(txNome), static_cast<QObject*>(txCpf_cnpj), static_cast<QObject*>(vg1)})
        o->installEventFilter(this);
    // The document box's key filter holds for pasted and dropped text too.
    ValidaTeclas(txCpf_cnpj, TeclasAceitas::Numeros);
    // The boxes only choose what the grid lists: Esc closes at once.
    EscFecha(this);
}

// A grid 400 pixels wide gives 400 * 15 / 20 = 300 units, so the columns are set to 120 and 180
// pixels. The last section is stretched, so column 2 in fact fills whatever is left.
void JanelaBusca::larguraColunas(int larguraGrade) {
    // 0.4 and 0.6 of the grid's width in twips / 20; a pixel is 15 twips.
    const double unidades = larguraGrade * 15.0 / 20.0;
    vg1->setColumnWidth(0, static_cast<int>(std::lround(0.4 * unidades)));
    vg1->setColumnWidth(1, static_cast<int>(std::lround(0.6 * unidades)));
}

// The document box takes part in each search, while the name comes from the caller and need not be
// what txNome shows. The rows are dropped first, so a search without hits leaves an empty grid and
// the focus where it was.
void JanelaBusca::CarregaClientes(const QString& nome) {
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    const QList<LinhaBusca> linhas = CarregaBusca(strConn, tabela_, txCpf_cnpj->text(), nome);
    if (!linhas.isEmpty()) {
        vg1->setRowCount(static_cast<int>(linhas.size()));
        for (int n = 0; n < linhas.size(); ++n) {
            auto* doc = new QTableWidgetItem(linhas[n].documento);
            // The key travels in the document cell, where chaveDaLinha reads it back; the name
            // cell has none.
            doc->setData(Qt::UserRole, QVariant::fromValue<qint64>(linhas[n].id));
            vg1->setItem(n, 0, doc);
            vg1->setItem(n, 1, new QTableWidgetItem(linhas[n].nome));
        }
        selecionaPrimeira();
        if (desenho_.focoNaGrade) vg1->setFocus();
    }
    vg1->setUpdatesEnabled(true);
}

int JanelaBusca::linhas() const { return vg1->rowCount(); }

// Gives 0 for a row that has no cell, the same value that stands for no pick.
qint64 JanelaBusca::chaveDaLinha(int n) const {
    const QTableWidgetItem* i = vg1->item(n, 0);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

int JanelaBusca::linhaSelecionada() const {
    const int n = vg1->currentRow();
    return n >= 0 && n < vg1->rowCount() ? n : -1;
}

// The current cell matters as much as the highlight: linhaSelecionada, and through it AbreCliente,
// goes by the current row.
void JanelaBusca::selecionaPrimeira() {
    if (vg1->rowCount() == 0) return;
    vg1->setCurrentCell(0, 0);
    vg1->selectRow(0);
}

void JanelaBusca::vaiParaGrade() {
    vg1->setFocus();
    selecionaPrimeira();
}

// setText moves the cursor to the end and clears the undo history, so it is called only when the
// text really changes.
void JanelaBusca::nomeMaiusculo() {
    const QString maiusculo = txNome->text().toUpper();
    if (maiusculo != txNome->text()) txNome->setText(maiusculo);
}

// The timer compares the number it captured with the present one, so a later agendaTab or
// cancelaTab turns an older Tab into nothing: queued as 5, then cancelled, it finds 6 and leaves
// the focus alone.
void JanelaBusca::agendaTab() {
    const int geracao = ++tabGeracao_;
    QTimer::singleShot(0, this, [this, geracao] {
        if (geracao == tabGeracao_) focusNextChild();
    });
}

void JanelaBusca::cancelaTab() { ++tabGeracao_; }

void JanelaBusca::descarrega() {
    Janelas::esconderEDescarregar(this);
}

void JanelaBusca::AbreCliente() {
    const int n = linhaSelecionada();
    if (n < 0) return;
    // An exec() ended by this hide returns only after the handler has unwound, so the caller finds
    // the key already written.
    hide();
    if (desenho_.resultado) *desenho_.resultado = chaveDaLinha(n);
    descarrega();
}

// Down goes to the grid only when there are two rows or more. Enter searches by both boxes; a
// document text under 14 characters is then used as the name as well, and that second fill
// replaces the first. So 11 digits run two searches and end in the name box, while 14 run one and
// let the queued Tab move the focus.
bool JanelaBusca::teclaDocumento(int tecla) {
    if (tecla == Qt::Key_Down) {
        if (linhas() < 2)
            MsgBox(desenho_.mensagemPoucasLinhas, Icone::Exclamacao, QStringLiteral("Atenção"));
        else
            vaiParaGrade();
        return true;
    }
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        nomeMaiusculo();
        CarregaClientes(txNome->text());
        agendaTab();
        if (txCpf_cnpj->text().size() < 14) {
            CarregaClientes(txCpf_cnpj->text());
            // The queued Tab has run by now in the original flow; its effect is overridden.
            cancelaTab();
            txNome->setFocus();
            selecionaTudo(txNome);
        }
        return true;
    }
    return false;
}

void JanelaBusca::aoMostrar() {
    // A close without a pick gives 0, never the previous pick.
    if (desenho_.resultado) *desenho_.resultado = 0;
}

void JanelaBusca::ativada() {
    // With an empty name only the document box narrows this fill, even if txNome still holds text.
    CarregaClientes(QString());
    if (desenho_.nomeAoAtivar) txNome->setFocus();
}

// Unlike the document box, Down here goes to the grid without a message, even when it has one row
// or none.
bool JanelaBusca::teclaNome(int tecla) {
    if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
        nomeMaiusculo();
        CarregaClientes(txNome->text());
        agendaTab();
        return true;
    }
    if (tecla == Qt::Key_Down) {
        vaiParaGrade();
        return true;
    }
    return false;
}

// Returning true keeps the key from the control. The order counts: each box's own keys are tried
// first, and enviaMaiuscula gets what they leave.
bool JanelaBusca::eventFilter(QObject* obj, QEvent* ev) {
    switch (ev->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(ev);
            if (obj == txNome && teclaNome(k->key())) return true;
            if (obj == txCpf_cnpj) {
                if (teclaDocumento(k->key())) return true;
                qint16 c = codigoTecla(k);
                // Keys with code 0 skip the digit test; a key for which SoNumeros answers 0 is
                // swallowed.
                if (c != 0 && SoNumeros(c) == 0) return true;
            }
            if (obj == vg1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
                AbreCliente();
                return true;
            }
            if (enviaMaiuscula(obj, k)) return true;
            break;
        }
        case QEvent::FocusIn:
            if (obj == txNome) {
                nomeMaiusculo();
                selecionaTudo(txNome);
            } else if (obj == txCpf_cnpj) {
                selecionaTudo(txCpf_cnpj);
            } else if (obj == vg1 && linhas() > 1) {
                selecionaPrimeira();
            }
            break;
        case QEvent::FocusOut:
            if (obj == txNome) nomeMaiusculo();
            break;
        default: break;
    }
    return QDialog::eventFilter(obj, ev);
}

bool JanelaBusca::event(QEvent* ev) {
    if (ev->type() == QEvent::WindowDeactivate) {
        // Coming back from another window of the program refills the grid; coming back
        // from a message box or from another program does not.
        QWidget* nova = QApplication::activeWindow();
        // activeWindow() names the window that took over and is null when another program did,
        // which leaves the flag down.
        recarregaAoVoltar_ = nova && nova != this && !ehCaixaDoPrompter(nova);
    } else if (ev->type() == QEvent::WindowActivate && recarregaAoVoltar_) {
        // Lowered before the refill, so one return gives one refill.
        recarregaAoVoltar_ = false;
        ativada();
    }
    return QDialog::event(ev);
}

void JanelaBusca::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // A spontaneous show comes from the window system, such as a restore after minimising; it must
    // not clear the pick or refill the grid.
    if (ev->spontaneous()) return;
    larguraColunas(vg1->width());
    aoMostrar();
    // A flag left over from an earlier use would make the coming activation fill the grid a second
    // time.
    recarregaAoVoltar_ = false;
    ativada();
}

// QDialog::reject is not called: the window leaves the way a pick does, but nothing is written to
// the result.
void JanelaBusca::reject() { descarrega(); }

}  // namespace quelvar
