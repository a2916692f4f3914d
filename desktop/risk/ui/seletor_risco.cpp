/*
 * A small search window that finds a client or a drawee by name or document and puts the chosen
 * document into the matching risk panel. One base class does the work; the two derived classes
 * give it the kind and the panel's name. Keys caught by the event filter start Carrega, which
 * serves events while it searches, so a further key can start a newer search inside the older one.
 * A generation number decides which search may fill the table, and a depth counter tells
 * closeEvent when no search is left running.
 */
#include "seletor_risco.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "teclas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace quelvar {

namespace {

// The texts that differ between the two kinds, as UTF-8 literals. caixaDocumento is the object
// name of the document box and is not shown.
struct DesenhoSeletor {
    const char* legenda;
    const char* rotuloNome;
    const char* caixaDocumento;
    const char* colunaDocumento;
    const char* colunaNome;
};

DesenhoSeletor desenho(SeletorRisco tipo) {
    if (tipo == SeletorRisco::Sacado) return {"Selecionar Sacado", "Sacado", "txCpf_cnpj", "CPF ou CNPJ", "Sacado"};
    return {"Form1", "Cliente", "txcnpj_cpf", "CNPJ", "Cliente"};
}

}  // namespace

JanelaSeletorRisco::JanelaSeletorRisco(SeletorRisco tipo, const QString& painel) : tipo_(tipo), painel_(painel) {
    const DesenhoSeletor d = desenho(tipo);
    setWindowTitle(QString::fromUtf8(d.legenda));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    if (tipo == SeletorRisco::Sacado) {
        setFixedSize(542, 249);
        move(191, 242);
    } else {
        setFixedSize(543, 250);
    }
    // Places in pixels from the twips of the design (15 twips a pixel).
    rotuloNome = new QLabel(QString::fromUtf8(d.rotuloNome), this);
    rotuloNome->setObjectName(QStringLiteral("Label3"));
    rotuloNome->move(8, 8);
    txNome = new QLineEdit(this);
    txNome->setObjectName(QStringLiteral("txNome"));
    txNome->setGeometry(48, 8, 297, 19);
    auto* rotuloDoc = new QLabel(QStringLiteral("CNPJ:"), this);
    rotuloDoc->setObjectName(QStringLiteral("Label2"));
    rotuloDoc->move(352, 8);
    txDocumento = new QLineEdit(this);
    txDocumento->setObjectName(QLatin1String(d.caixaDocumento));
    txDocumento->setGeometry(384, 8, 153, 17);
    vg1 = new QTableWidget(0, 2, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setGeometry(8, 32, 529, 209);
    vg1->setHorizontalHeaderLabels({QString::fromUtf8(d.colunaDocumento), QString::fromUtf8(d.colunaNome)});
    vg1->verticalHeader()->hide();
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->horizontalHeader()->setStretchLastSection(true);
    // The table is 529 wide: 40% gives 212 for the document and 60% gives 317 for the name. The
    // last column also stretches to fill what is left.
    const int largura = vg1->width();
    vg1->setColumnWidth(0, qRound(largura * 0.4));
    vg1->setColumnWidth(1, qRound(largura * 0.6));
    vg1->verticalHeader()->setDefaultSectionSize(vg1->fontMetrics().height() + 4);
    setTabOrder(txNome, txDocumento);
    setTabOrder(txDocumento, vg1);
    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { escolhe(); });
    // Has to follow the creation of the boxes and the table, since it reaches the children that
    // exist at this moment.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    EscFecha(this);
}

// The base constructor has already created the document box when txCpf_cnpj is set, so the member
// is a second name for that same box.
frm_risco_seleciona_sacado::frm_risco_seleciona_sacado()
    : JanelaSeletorRisco(SeletorRisco::Sacado, QStringLiteral("frmRiscoSacado")), txCpf_cnpj(txDocumento) {}

frm_risco_seleciona_cliente::frm_risco_seleciona_cliente()
    : JanelaSeletorRisco(SeletorRisco::Cliente, QStringLiteral("frmRiscoCliente")), txcnpj_cpf(txDocumento) {}

void JanelaSeletorRisco::Carrega() {
    // A search started while another runs takes over: the older one stops at its next pause.
    const quint64 minha = ++geracao_;
    // Emptied at once, so rows of an earlier search cannot be chosen while this one runs, and a
    // failed search leaves no old rows behind.
    vg1->setRowCount(0);
    QList<LinhaSeletorRisco> linhas;
    // A counter and not a flag, because searches nest: when the inner one ends, the outer one is
    // still on the stack. The destructor counts down on the error return too.
    struct Profundidade {
        int& n;
        explicit Profundidade(int& p) : n(++p) {}
        ~Profundidade() { --n; }
    } profundidade(buscando_);
    try {
        ProcuraSeletorRisco(
            tipo_, txNome->text(), txDocumento->text(), [&](const LinhaSeletorRisco& l) { linhas.append(l); },
            [&] {
                // Example: search 1 pauses here, a key starts search 2 and geracao_ becomes 2.
                // Search 2 runs to its end inside this call; back in search 1, 2 == 1 is false and
                // it stops.
                QApplication::processEvents();
                return geracao_ == minha;
            });
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // An overtaken search must leave the table alone, which by now may hold the newer search's
    // rows.
    if (geracao_ != minha) return;
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(static_cast<int>(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        vg1->setItem(i, 0, new QTableWidgetItem(linhas[i].documento));
        vg1->setItem(i, 1, new QTableWidgetItem(linhas[i].nome));
    }
    vg1->setUpdatesEnabled(true);
}

// Hands the current row's document to the panel. It returns false and leaves the picker open when
// no row is current, or when the panel is not loaded, is hidden or has no box named "txcnpj_cpf".
bool JanelaSeletorRisco::escolhe() {
    const int linha = vg1->currentRow();
    if (linha < 0 || linha >= vg1->rowCount() || !vg1->item(linha, 0)) return false;
    QWidget* painel = Janelas::achar(painel_);
    auto* caixa = painel ? painel->findChild<QLineEdit*>(QStringLiteral("txcnpj_cpf")) : nullptr;
    if (!caixa || !painel->isVisible()) return false;
    caixa->setText(vg1->item(linha, 0)->text());
    // Hidden before the panel is activated, so that the focus goes to the panel's box and not back
    // to this window.
    hide();
    painel->activateWindow();
    caixa->setFocus();
    close();
    return true;
}

bool JanelaSeletorRisco::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int tecla = k->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (o == txNome) {
            // A key in the name box drops the document, so the search that Enter starts goes by
            // the name alone.
            txDocumento->clear();
            if (enter) {
                txNome->setText(txNome->text().toUpper());
                Carrega();
                txDocumento->setFocus();
                return true;
            }
            if (tecla == Qt::Key_Down) {
                vg1->setFocus();
                if (vg1->rowCount() > 0) vg1->selectRow(0);
                return true;
            }
        } else if (o == txDocumento) {
            // Enter on a short document returns to the name without searching: 10 characters go
            // back, 14 go on to the search below.
            if (enter && txDocumento->text().size() < 14) {
                txNome->setFocus();
                txNome->selectAll();
                return true;
            }
            // Each key searches with the box as it stood before the key.
            Carrega();
            // Enter has done its work with the search; other keys must still pass the digit check
            // and reach the box.
            if (enter) return true;
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        } else if (o == vg1 && enter) {
            escolhe();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn) {
        if (o == txNome) {
            txNome->setText(txNome->text().toUpper());
            txNome->selectAll();
        } else if (o == txDocumento) {
            txDocumento->selectAll();
        }
    }
    return QWidget::eventFilter(o, e);
}

void JanelaSeletorRisco::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    txNome->setFocus();
}

void JanelaSeletorRisco::closeEvent(QCloseEvent* e) {
    e->accept();
    // A search under way ends at its next pause.
    ++geracao_;
    // The condition keeps the window loaded until each nested Carrega has returned, since they
    // read geracao_ and the table after their pause.
    Janelas::esconderEDescarregar(this, [this] { return buscando_ > 0; });
}

}  // namespace quelvar
