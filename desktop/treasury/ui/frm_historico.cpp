/*
 * Runs the register of history codes and the small dialog that adds categories to it. ativada()
 * loads the categories and the codes from the database, and it runs at construction, whenever the
 * window becomes active and after the category dialog ends. Adiciona writes one new code under the
 * chosen category and reloads the list. Insert opens the dialog from any filtered control or from
 * the window itself, and abrindo_ holds back the reload on activation while the dialog is open.
 */
#include "frm_historico.h"

#include "comportamento_janelas.h"
#include "teclas.h"

#include "banco.h"
#include "cadastro_historicos.h"
#include "estado.h"
#include "historicos.h"
#include "janelas.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QPalette>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {

namespace {
void mostraErro(const db::Erro& e) { MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro")); }
}  // namespace

frm_historico::frm_historico() {
    setWindowTitle(QStringLiteral("Históricos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // A white form, as the other registers; a style rule would have to name the class
    // with its namespace.
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    auto* raiz = new QVBoxLayout(this);
    cmbCat = new QComboBox(this);
    cmbCat->setObjectName(QStringLiteral("cmbCat"));
    lstHist = new QListWidget(this);
    lstHist->setObjectName(QStringLiteral("lstHist"));
    txHistorico = new QLineEdit(this);
    txHistorico->setObjectName(QStringLiteral("txHistorico"));
    txHistorico->setMaxLength(50);
    cmb_cd = new QComboBox(this);
    cmb_cd->setObjectName(QStringLiteral("cmb_cd"));
    cmdAdd = new QPushButton(QStringLiteral("Adiciona"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    raiz->addWidget(cmbCat);
    raiz->addWidget(lstHist, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(txHistorico, 1);
    baixo->addWidget(cmb_cd);
    baixo->addWidget(cmdAdd);
    raiz->addLayout(baixo);
    connect(cmdAdd, &QPushButton::clicked, this, &frm_historico::Adiciona);
    FiltraControles(this, this);
    // No key closes it; the close box asks while a new code is typed and not added.
    PerguntaAntesDeFechar(this);
    // Fills the lists before the size is fixed below, so sizeHint() already takes their contents
    // into account.
    ativada();
    setFixedSize(QSize(401, 301).expandedTo(sizeHint()));
}

// Each run drops the chosen category and puts cmb_cd back on "D", but it does not touch
// txHistorico, so a name being typed survives a switch to another window and back.
void frm_historico::ativada() {
    QList<EntradaCategoria> categorias;
    try {
        // After a failed read the category list is left empty, and Adiciona then stops at its
        // first check.
        categorias = CarregaCategorias(strConn);
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    cmbCat->clear();
    for (const EntradaCategoria& c : categorias) cmbCat->addItem(c.texto, id64(c.historico_cat_id));
    // Qt selects the first item added to an empty combo box. Removing that selection makes the
    // user pick a category, and Adiciona tests for this -1.
    cmbCat->setCurrentIndex(-1);
    cmb_cd->clear();
    cmb_cd->addItem(QStringLiteral("C"), 1);
    cmb_cd->addItem(QStringLiteral("D"), 0);
    // This is a position, not the stored value: index 1 is "D", whose data is 0, and that 0 is
    // what Adiciona passes on.
    cmb_cd->setCurrentIndex(1);
    Carrega_historicos();
}

// The list is cleared even when the read fails, so it shows nothing rather than old codes.
void frm_historico::Carrega_historicos() {
    QList<HistoricoCadastrado> h;
    try {
        h = CarregaHistoricosCadastro(strConn);
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    lstHist->clear();
    for (const HistoricoCadastrado& x : h) {
        // Giving the list as parent inserts the item and hands over its ownership, so the clear()
        // above deletes the items of the previous load.
        auto* item = new QListWidgetItem(x.texto, lstHist);
        item->setData(Qt::UserRole, id64(x.historico_id));
    }
}

// With no category chosen nothing is written and no message appears; the focus just moves to the
// category list. On a database error the method returns before the text is cleared, so the typed
// name is still there for another try.
void frm_historico::Adiciona() {
    if (cmbCat->currentIndex() < 0) {
        cmbCat->setFocus();
        return;
    }
    try {
        InsereHistorico(strConn, cmbCat->currentData().toLongLong(), cmb_cd->currentData().toInt(),
                        txHistorico->text());
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    txHistorico->clear();
    // Comes after the write and the clearing, so that closing the window does not ask about a code
    // that is already stored.
    DigitacaoSalva(this);
    Carrega_historicos();
}

// exec() returns only when the dialog closes. The flag stops changeEvent from reloading during
// that time, and the call at the end brings in any category just added.
void frm_historico::AbreCategorias() {
    abrindo_ = true;
    frm_historicos_catadd dialogo;
    dialogo.exec();
    abrindo_ = false;
    ativada();
}

void frm_historico::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Qt sends this event both when the window gains and when it loses activation;
    // isActiveWindow() lets only the gain through. Codes added elsewhere therefore show up on
    // return.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !abrindo_) ativada();
}

// Sees the keys of the filtered controls before they do. Insert is taken first, and a true result
// from enviaMaiuscula means the original key press must not reach the control as well.
bool frm_historico::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Insert) {
            AbreCategorias();
            return true;
        }
        if (enviaMaiuscula(o, k)) return true;
    }
    return QWidget::eventFilter(o, e);
}

// Covers Insert when the key press arrives at the window itself and not through a filtered
// control.
void frm_historico::keyPressEvent(QKeyEvent* k) {
    if (k->key() == Qt::Key_Insert) {
        AbreCategorias();
        return;
    }
    QWidget::keyPressEvent(k);
}

void frm_historico::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

frm_historicos_catadd::frm_historicos_catadd() {
    setObjectName(QStringLiteral("frm_historicos_catadd"));
    setWindowTitle(QStringLiteral("Adicionar Categoria"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // The rule can name QDialog because a Qt type selector also matches derived classes, which
    // avoids the namespace in the class name.
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto* g = new QGridLayout(this);
    txcategoria = new QLineEdit(this);
    txcategoria->setObjectName(QStringLiteral("txcategoria"));
    txcategoria->setMaxLength(50);
    cmdadd = new QPushButton(QStringLiteral("Adicionar"), this);
    cmdadd->setObjectName(QStringLiteral("cmdadd"));
    // Push buttons in a QDialog are auto-default, so Enter in the text box would press this one.
    // With that off, Enter does not add the category.
    cmdadd->setAutoDefault(false);
    g->addWidget(new QLabel(QStringLiteral("Nova Categoria"), this), 0, 0);
    g->addWidget(txcategoria, 1, 0);
    g->addWidget(cmdadd, 1, 1);
    connect(cmdadd, &QPushButton::clicked, this, &frm_historicos_catadd::Adicionar);
    FiltraControles(this, this);
    PerguntaAntesDeFechar(this);
    setFixedSize(QSize(384, 56).expandedTo(sizeHint()));
}

// The dialog stays open after each attempt, so several categories can be added in a row. When
// InsereCategoria returns false or throws, the text is kept and still counts as unsaved; only the
// exception shows a message. The owner's list is refreshed later, by AbreCategorias.
void frm_historicos_catadd::Adicionar() {
    try {
        if (InsereCategoria(strConn, txcategoria->text())) {
            txcategoria->clear();
            DigitacaoSalva(this);
        }
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
}

bool frm_historicos_catadd::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && enviaMaiuscula(o, static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

}  // namespace quelvar
