/*
 * Edits the registered bank accounts: choosing an entry loads it, the new-account entry inserts
 * one, and changes to a stored account are saved when the user agrees to a question. Edits set
 * alterado_, and perguntaSalvar asks about them when the account list gets the focus or the window
 * closes. Loading also triggers the change signals, so code that fills the fields resets the flag
 * afterwards. perguntando_, fechandoComResposta_ and fechada_ keep focus, activation and close
 * events from starting the same work again while a question or a close is under way.
 */
#include "frm_contas.h"

#include "comportamento_janelas.h"
#include "teclas.h"

#include "banco.h"
#include "contas_correntes.h"
#include "contas_lista.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QPalette>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

namespace {
void mostraErro(const db::Erro& e) { MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro")); }
// Must match the position at which monta adds the CNAB tab, counting from 0.
constexpr int kAbaCnab = 1;
}  // namespace

frm_contas::frm_contas() {
    setWindowTitle(QStringLiteral("Contas Correntes"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // A white form, as the other registers; a style rule would have to name the class
    // with its namespace.
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    // The controls must exist before CarregaContas fills the lists, and the size is fixed last
    // because sizeHint depends on both. -1 leaves no account selected.
    monta();
    CarregaContas(-1);
    setFixedSize(sizeHint().expandedTo(QSize(463, 196)));
}

void frm_contas::monta() {
    auto* raiz = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    raiz->addWidget(SSTab1);
    // A limit of 0 leaves the box at Qt's default maximum length.
    auto caixa = [](QWidget* pai, const char* nome, int limite = 0) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QLatin1String(nome));
        if (limite > 0) e->setMaxLength(limite);
        return e;
    };
    auto rotulo = [](QWidget* pai, const char* t) { return new QLabel(QString::fromUtf8(t), pai); };

    auto* aba1 = new QWidget;
    auto* g1 = new QGridLayout(aba1);
    cmbContas = new QComboBox(aba1);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    auto* linha = new QFrame(aba1);
    linha->setObjectName(QStringLiteral("Line1"));
    linha->setFrameShape(QFrame::HLine);
    txNome = caixa(aba1, "txNome");
    txBanco_Numero = caixa(aba1, "txBanco_Numero");
    txBanco = caixa(aba1, "txBanco");
    // Both boxes are captioned "Banco": the tooltips tell them apart.
    txBanco_Numero->setToolTip(QStringLiteral("Número do banco (código de compensação, só algarismos)"));
    txBanco->setToolTip(QStringLiteral("Nome do banco"));
    txAg = caixa(aba1, "txAg");
    txCc = caixa(aba1, "txCc");
    ckCnab = new QCheckBox(QStringLiteral("CNAB"), aba1);
    ckCnab->setObjectName(QStringLiteral("ckCnab"));
    ckbanco_cc = new QCheckBox(QStringLiteral("C/C"), aba1);
    ckbanco_cc->setObjectName(QStringLiteral("ckbanco_cc"));
    g1->addWidget(cmbContas, 0, 0, 1, 4);
    g1->addWidget(linha, 1, 0, 1, 4);
    g1->addWidget(rotulo(aba1, "Nome Amigável da Conta"), 2, 0, 1, 3);
    g1->addWidget(rotulo(aba1, "Banco"), 2, 3);
    g1->addWidget(txNome, 3, 0, 1, 3);
    g1->addWidget(txBanco_Numero, 3, 3);
    g1->addWidget(rotulo(aba1, "Banco"), 4, 0);
    g1->addWidget(rotulo(aba1, "Agência"), 4, 1);
    g1->addWidget(rotulo(aba1, "Conta Corrente"), 4, 2);
    g1->addWidget(ckCnab, 4, 3);
    g1->addWidget(txBanco, 5, 0);
    g1->addWidget(txAg, 5, 1);
    g1->addWidget(txCc, 5, 2);
    g1->addWidget(ckbanco_cc, 5, 3);
    SSTab1->addTab(aba1, QStringLiteral("Conta Corrente"));

    auto* aba2 = new QWidget;
    auto* g2 = new QGridLayout(aba2);
    // The limits also cut longer text set from code, so a stored value beyond them is shown
    // shortened. The 14 of txCnab_cnpj fits a CNPJ without punctuation.
    txCnab_banco = caixa(aba2, "txCnab_banco", 15);
    txConvenio = caixa(aba2, "txConvenio", 17);
    txCnab_empresa = caixa(aba2, "txCnab_empresa", 30);
    txCnab_cnpj = caixa(aba2, "txCnab_cnpj", 14);
    txcnab_pasta_rem = caixa(aba2, "txcnab_pasta_rem");
    txcnab_pasta_ret = caixa(aba2, "txcnab_pasta_ret");
    // Hidden and not placed in the grid, yet Carrega_dados still fills these boxes from the
    // account.
    txcnab_pasta_rem->hide();
    txcnab_pasta_ret->hide();
    g2->addWidget(rotulo(aba2, "Nome do Banco no CNAB"), 0, 0);
    g2->addWidget(rotulo(aba2, "Convênio"), 0, 1);
    g2->addWidget(txCnab_banco, 1, 0);
    g2->addWidget(txConvenio, 1, 1);
    g2->addWidget(rotulo(aba2, "Nome da Empresa"), 2, 0);
    g2->addWidget(rotulo(aba2, "CNPJ da Empresa"), 2, 1);
    g2->addWidget(txCnab_empresa, 3, 0);
    g2->addWidget(txCnab_cnpj, 3, 1);
    g2->setRowStretch(4, 1);
    SSTab1->addTab(aba2, QStringLiteral("CNAB"));

    auto* aba3 = new QWidget;
    auto* g3 = new QGridLayout(aba3);
    cmbContasDsb = new QComboBox(aba3);
    cmbContasDsb->setObjectName(QStringLiteral("cmbContasDsb"));
    cmdDesab = new QPushButton(QStringLiteral("Desabilitar"), aba3);
    cmdDesab->setObjectName(QStringLiteral("cmdDesab"));
    // Disabling an account has no meaning anywhere yet.
    cmdDesab->setEnabled(false);
    g3->addWidget(cmbContasDsb, 0, 0, 1, 2);
    g3->addWidget(cmdDesab, 1, 1);
    g3->setRowStretch(2, 1);
    SSTab1->addTab(aba3, QStringLiteral("Desabilitar Contas"));
    SSTab1->setTabEnabled(kAbaCnab, false);

    // textChanged also fires for text set from code, not just for typing, which is why
    // Carrega_dados has to clear alterado_ after filling the boxes. txNome is left out of this
    // list.
    for (QLineEdit* e : {txBanco, txBanco_Numero, txAg, txCc, txCnab_banco, txConvenio, txCnab_empresa, txCnab_cnpj,
                         txcnab_pasta_rem, txcnab_pasta_ret})
        connect(e, &QLineEdit::textChanged, this, [this] { alterado_ = true; });
    connect(ckbanco_cc, &QCheckBox::toggled, this, [this] { alterado_ = true; });
    // toggled fires for setChecked too, so loading an account that changes the box also enables or
    // disables the CNAB tab.
    connect(ckCnab, &QCheckBox::toggled, this, [this](bool marcado) {
        alterado_ = true;
        SSTab1->setTabEnabled(kAbaCnab, marcado);
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so refilling the
    // list does not load anything by itself.
    connect(cmbContas, &QComboBox::activated, this, [this] { Carrega_dados(); });
    FiltraControles(this, this);
    // Esc asks, as the close box does, while the window is still shown.
    EscFecha(this);
}

// -1 means nothing is selected, 0 is the new-account entry and values above 0 are stored accounts.
// The callers rely on these three cases.
qint64 frm_contas::escolhida() const {
    return cmbContas->currentIndex() >= 0 ? cmbContas->currentData().toLongLong() : -1;
}

void frm_contas::CarregaContas(qint64 preSELECT_conta, bool carrega) {
    QList<EntradaConta> contas;
    try {
        // Read before the lists are cleared, so an error leaves both lists and the selection as
        // they were.
        contas = CarregaListaContas(strConn, QStringLiteral("Nova Conta"));
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    cmbContas->clear();
    cmbContasDsb->clear();
    for (const EntradaConta& c : contas) {
        cmbContas->addItem(c.texto, id64(c.conta_id));
        // The new-account entry has no positive id and is kept out of the second list.
        if (c.conta_id > 0) cmbContasDsb->addItem(c.texto, id64(c.conta_id));
    }
    // A negative id selects nothing, 0 selects the new-account entry, and an id no longer in the
    // list also ends with no selection.
    cmbContas->setCurrentIndex(preSELECT_conta >= 0 ? cmbContas->findData(id64(preSELECT_conta)) : -1);
    // Callers pass carrega as false to refresh the list without overwriting the fields.
    if (carrega && cmbContas->currentIndex() >= 0) Carrega_dados();
}

void frm_contas::Carrega_dados() {
    const qint64 id = escolhida();
    if (id < 0) return;
    // The new-account entry empties the form. Clearing the boxes raises alterado_, so it is reset
    // after them.
    if (id < 1) {
        for (QLineEdit* e : {txNome, txBanco, txBanco_Numero, txAg, txCc, txCnab_banco, txConvenio, txCnab_empresa,
                             txCnab_cnpj, txcnab_pasta_rem, txcnab_pasta_ret})
            e->clear();
        ckCnab->setChecked(false);
        ckbanco_cc->setChecked(false);
        alterado_ = false;
        DigitacaoSalva(this);
        return;
    }
    std::optional<DadosConta> d;
    try {
        d = CarregaConta(strConn, id);
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    // If the account no longer exists, the fields keep the previous contents.
    if (!d) return;
    txNome->setText(d->nome);
    txBanco->setText(d->banco);
    txBanco_Numero->setText(d->banco_numero);
    txAg->setText(d->ag);
    txCc->setText(d->cc);
    txConvenio->setText(d->convenio);
    txCnab_empresa->setText(d->cnab_empresa);
    txCnab_cnpj->setText(d->cnab_cnpj);
    txCnab_banco->setText(d->cnab_banco);
    txcnab_pasta_rem->setText(d->cnab_pasta_rem);
    txcnab_pasta_ret->setText(d->cnab_pasta_ret);
    ckCnab->setChecked(d->cnab);
    ckbanco_cc->setChecked(d->banco_cc);
    // Must follow all the setters above, since they raise the flag. DigitacaoSalva goes with it
    // because perguntaSalvar also consults TemDigitacao when closing.
    alterado_ = false;
    DigitacaoSalva(this);
}

void frm_contas::InsereConta() {
    if (Pergunta(QStringLiteral("Deseja incluir a conta ") + txNome->text(), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Nova Conta")) != Resposta::Yes)
        return;
    qint64 id = 0;
    try {
        // The qualified name is needed: inside the class, InsereConta alone finds this method and
        // hides the function of the same name.
        id = quelvar::InsereConta(strConn, dados(), relogio().hoje());
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    // Selects the new account and reads it back from the database, which also clears the changed
    // flag. After a refusal or an error the typed data stays in the form.
    CarregaContas(id);
}

// Takes the controls as they stand, without trimming or checking, for both insertion and
// modification. The CNAB fields are included even when ckCnab is not marked.
DadosConta frm_contas::dados() const {
    DadosConta d;
    d.nome = txNome->text();
    d.banco = txBanco->text();
    d.banco_numero = txBanco_Numero->text();
    d.ag = txAg->text();
    d.cc = txCc->text();
    d.cnab = ckCnab->isChecked();
    d.banco_cc = ckbanco_cc->isChecked();
    d.convenio = txConvenio->text();
    d.cnab_empresa = txCnab_empresa->text();
    d.cnab_cnpj = txCnab_cnpj->text();
    d.cnab_banco = txCnab_banco->text();
    d.cnab_pasta_ret = txcnab_pasta_ret->text();
    return d;
}

// Returns false just for a database error. With no stored account selected there is nothing to
// write, and that counts as success.
bool frm_contas::ModificaDados() {
    const qint64 id = escolhida();
    if (cmbContas->currentIndex() <= 0 || id < 1) return true;
    try {
        ModificaConta(strConn, id, dados());
    } catch (const db::Erro& e) {
        mostraErro(e);
        return false;
    }
    // The saved account stays chosen, so that a later save writes to it again.
    CarregaContas(id, false);
    alterado_ = false;
    DigitacaoSalva(this);
    return true;
}

// Returns whether the caller may go on. closeEvent keeps the window open on false, while the focus
// handler ignores the result.
bool frm_contas::perguntaSalvar(bool aoFechar) {
    // On closing, a typed name (which sets no changed flag) is not dropped unasked either.
    const bool pendente = alterado_ || (aoFechar && TemDigitacao(this));
    // A message box moves focus and activation, which can lead back here; perguntando_ stops a
    // second question from opening over the first.
    if (!pendente || perguntando_) return true;
    if (aoFechar && (cmbContas->currentIndex() <= 0 || escolhida() < 1)) {
        // No account chosen: nothing can be saved, only what was typed dropped or kept.
        perguntando_ = true;
        const bool fecha =
            Pergunta(kPerguntaDescartar, Botoes::YesNo, Icone::Pergunta, windowTitle(), 2) == Resposta::Yes;
        perguntando_ = false;
        if (fecha) {
            alterado_ = false;
            DigitacaoSalva(this);
        }
        return fecha;
    }
    perguntando_ = true;
    const Resposta r = Pergunta(QStringLiteral("Deseja salvar as alterações?"), Botoes::YesNoCancel, Icone::Pergunta,
                                QStringLiteral("Salvar"));
    perguntando_ = false;
    // Cancel leaves both the fields and the changed flag alone, so the question comes back next
    // time.
    if (r == Resposta::Cancel) return false;
    if (r == Resposta::Yes) {
        // A failed save keeps the window and what was typed.
        if (!ModificaDados() && aoFechar) return false;
    } else if (!aoFechar) {
        // Answering No at the account list drops the changes and closes the window. On closing, No
        // needs no action here, since closeEvent goes on once this returns true.
        alterado_ = false;
        DigitacaoSalva(this);
        // Tells closeEvent that the user has already answered, so close() does not ask again.
        fechandoComResposta_ = true;
        close();
        fechandoComResposta_ = false;
    }
    return true;
}

// Goes back to the first tab and rereads the account lists on activation, so accounts added
// elsewhere appear.
void frm_contas::ativada() {
    SSTab1->setTabEnabled(kAbaCnab, false);
    SSTab1->setCurrentIndex(0);
    // The loaded entry stays chosen; the fields and the changed flag keep what they hold.
    const qint64 id = escolhida();
    const bool antes = alterado_;
    CarregaContas(id, false);
    alterado_ = antes;
}

void frm_contas::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // ActivationChange arrives when the window loses activation as well as when it gains it, hence
    // isActiveWindow. Activity caused by its own question or after closing is skipped.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !perguntando_ && !fechada_) ativada();
}

bool frm_contas::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn && o == cmbContas) {
        // Asks as the list gets the focus, before another choice can overwrite the edited fields.
        perguntaSalvar(false);
    } else if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Enter acts as Tab in the filtered controls. In txNome with the new-account entry
            // selected it first offers to insert the account; the focus moves on even if the user
            // declines.
            if (o == txNome && escolhida() == 0) InsereConta();
            focusNextChild();
            return true;
        }
        if (enviaMaiuscula(o, k)) return true;
        qint16 codigo = codigoTecla(k);
        // A key that SoNumeros turns into 0 is swallowed in these four boxes. Keys for which
        // codigoTecla gives 0 are passed on.
        if (codigo != 0 && (o == txBanco_Numero || o == txAg || o == txCc || o == txCnab_cnpj) &&
            SoNumeros(codigo) == 0)
            return true;
    }
    return QWidget::eventFilter(o, e);
}

void frm_contas::closeEvent(QCloseEvent* e) {
    // The question is skipped when perguntaSalvar itself called close(). An ignored event leaves
    // the window open with its data.
    if (!fechandoComResposta_ && !perguntaSalvar(true)) {
        e->ignore();
        return;
    }
    e->accept();
    // Set before the window is hidden, so that an activation change during the hide does not run
    // ativada.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
