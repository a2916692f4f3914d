/*
 * Runs the extension of one title's due date as a dialog. Prorroga loads the title, keeps its id
 * in the button's tag property and its due date in vencimentoLido_, and fills the date boxes; it
 * has to run before cmdProrroga_Click, which gives up without an id. The click asks for
 * confirmation, checks the typed date, shows the late interest, writes through ProrrogaTitulo and,
 * if the answer was "C", goes on to the adjustments window. Each step that reads or writes the
 * database catches db::Erro and shows it.
 */
#include "frmProrroga.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "perguntas.h"
#include "prompter.h"
#include "prorrogacao.h"
#include "relogio.h"
#include "seletores_ui.h"
#include "teclas.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {

namespace {

const QString kLegenda = QStringLiteral(" Prorrogar Título");
// The adjustments window is reached by name through RegistroAlvos, so this code needs no header of
// its class and can test whether it is there.
const QString kAcertos = QStringLiteral("frm_acertos");
const QString kCarregaAcertos = QStringLiteral("frm_acertos.CarregaAcertos");
const QString kCarregadocProrrog = QStringLiteral("frm_acertos.CarregadocProrrog");

QLineEdit* novaCaixa(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

bool ehEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

frmProrroga::frmProrroga() {
    setWindowTitle(kLegenda);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    txdata_anterior = novaCaixa(this, "txdata_anterior");
    txdata_anterior->setReadOnly(true);
    txdata_atual = novaCaixa(this, "txdata_atual");
    txMotivo = novaCaixa(this, "txMotivo");
    // The width of prorrogacoes.motivo.
    txMotivo->setMaxLength(255);
    grade->addWidget(new QLabel(QStringLiteral("Vencimento Atual:"), this), 0, 0);
    grade->addWidget(txdata_anterior, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Novo Vencimento"), this), 1, 0);
    grade->addWidget(txdata_atual, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Motivo:"), this), 2, 0);
    grade->addWidget(txMotivo, 2, 1);
    grade->setColumnStretch(1, 1);
    raiz->addLayout(grade);
    auto* botoes = new QHBoxLayout;
    cmdProrroga = new QPushButton(QStringLiteral("Prorrogar"), this);
    cmdProrroga->setObjectName(QStringLiteral("cmdProrroga"));
    // Push buttons in a QDialog are auto-default, which would let Enter press this one. In the
    // boxes Enter moves the focus instead.
    cmdProrroga->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(cmdProrroga);
    raiz->addLayout(botoes);
    connect(cmdProrroga, &QPushButton::clicked, this, &frmProrroga::cmdProrroga_Click);
    for (QLineEdit* e : {txdata_anterior, txdata_atual, txMotivo}) e->installEventFilter(this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txdata_anterior, txdata_atual}) {
        ValidaTeclas(e, TeclasAceitas::Numeros);
        CaixaDeData(e, [](const QString& t) { return DiaUtil(t); });
    }
    PerguntaAntesDeFechar(this);
    // Over the list or title window that asked for the extension, as every prompt opens.
    CentraAoMostrar(this);
    // Esc does nothing here: this filter, installed after the close question's, runs first.
    installEventFilter(this);
}

QString frmProrroga::tag() const { return cmdProrroga->property("tag").toString(); }

// nova_data is both the caller's suggestion and the result. It changes only when the title was
// found; after a database error or a missing title it stays as passed.
void frmProrroga::Prorroga(qint64 digitacao_id, QDate& nova_data) {
    std::optional<TituloProrrogacao> t;
    Feriados feriados;
    const QDate hoje = relogio().hoje();
    try {
        t = CarregaTituloProrrogacao(strConn, digitacao_id);
        if (t) {
            // The holidays handed to the proposal run from the earlier of today and the due date
            // to kMaxMovimentosDiaUtil + 1 days past the later one. With today the 10th and a due
            // date of the 4th, that is from the 4th to the 10th plus the margin. A null QDate
            // sorts before every valid one, so the lower bound needs the isValid test and the
            // upper one does not.
            const QDate de = qMin(hoje, t->vencimento.isValid() ? t->vencimento : hoje);
            const QDate ate = qMax(hoje, t->vencimento).addDays(kMaxMovimentosDiaUtil + 1);
            feriados = Feriados::carregar(strConn, de, ate);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // Without the title there is no due date to extend: nothing is kept to act on.
    if (!t) {
        setWindowTitle(kLegenda);
        vencimentoLido_ = QDate();
        cmdProrroga->setProperty("tag", QString());
        txdata_anterior->clear();
        txdata_atual->clear();
        return;
    }
    setWindowTitle(LegendaProrrogacao(t->esp, t->docto));
    vencimentoLido_ = t->vencimento;
    // Set together with vencimentoLido_, because the click sends both: an id must not be left
    // beside another title's due date.
    cmdProrroga->setProperty("tag", QString::number(digitacao_id));
    nova_data = PropoeDataProrrogacao(nova_data, hoje, t->vencimento, feriados);
    txdata_atual->setText(textoData(nova_data));
    txdata_anterior->setText(textoData(t->vencimento));
}

void frmProrroga::cmdProrroga_Click() {
    ConfirmaDatas(this);
    const Resposta r = Pergunta(QStringLiteral("Deseja realmente prorrogar este título?"), Botoes::YesNoCancel,
                                Icone::Nenhum, QStringLiteral("Prorrogar"));
    // No hides the window without marking it closed, so fechada() stays false. Cancel leaves it on
    // screen.
    if (r == Resposta::No) {
        hide();
        return;
    }
    if (r != Resposta::Yes) return;
    bool ok = false;
    const qint64 id = tag().toLongLong(&ok);
    // An empty tag does not convert, so nothing is written while no title is loaded.
    if (!ok) return;

    Prorrogacao p;
    p.digitacao_id = id;
    p.anterior = vencimentoLido_;
    p.atual = lerDataDigitada(txdata_atual->text());
    p.motivo = txMotivo->text();
    // Checked before any database call; the focus returns to the date for another try.
    if (!p.atual.isValid()) {
        MsgBox(QStringLiteral("Data de vencimento inválida."), Icone::Exclamacao, QStringLiteral("Prorrogar"));
        txdata_atual->setFocus();
        return;
    }
    QString resposta;
    try {
        // The question first; the adjustments window only once the extension is written.
        const auto mora = CalculaMoraProrrogacao(strConn, id, p.anterior, p.atual);
        // Only the answer "C" has an effect later on; with any other answer the extension is still
        // written.
        resposta = PerguntaProrrogacao(TextoMoraProrrogacao(windowTitle(), mora));
        const ResultadoProrrogacao r = ProrrogaTitulo(strConn, p);
        // Any result but Gravada ends here with a message, and the client is not charged. The text
        // set first serves the results other than Baixado and Excluido.
        if (r != ResultadoProrrogacao::Gravada) {
            QString texto = QStringLiteral("Título já prorrogado em outra estação.");
            if (r == ResultadoProrrogacao::Baixado) texto = kProrrogacaoTituloBaixado;
            if (r == ResultadoProrrogacao::Excluido) texto = kProrrogacaoTituloExcluido;
            MsgBox(texto, Icone::Exclamacao, QStringLiteral("Prorrogar"));
            return;
        }
    } catch (const db::Erro& e) {
        // Rolled back whole: the window stays for another try.
        MostraErroBanco(e);
        return;
    }
    // Comes after the write and outside its try block. cobraDoCliente catches its own database
    // errors, so a failed charge does not undo the extension and the success message still
    // follows.
    if (resposta == QStringLiteral("C")) cobraDoCliente(id);
    MsgBox(QStringLiteral("Prorrogação Realizada com sucesso"), Icone::Informacao, QStringLiteral("Parabéns!"));
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

void frmProrroga::cobraDoCliente(qint64 id) {
    try {
        const auto cliente = ClienteProrrogacao(strConn, id);
        // Without a client, the window or either of its two targets the charge is skipped quietly.
        if (cliente && RegistroAlvos::ehJanela(kAcertos) && RegistroAlvos::disponivel(kCarregaAcertos) &&
            RegistroAlvos::disponivel(kCarregadocProrrog)) {
            // The client goes in first, then the title with its old and new due dates; the window
            // is shown once both calls are done.
            RegistroAlvos::chamar(kCarregaAcertos, {id64(*cliente)});
            RegistroAlvos::chamar(kCarregadocProrrog, {id64(id), textoData(vencimentoLido_),
                                                       txdata_atual->text()});
            if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kAcertos))) MostraModal(w);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

bool frmProrroga::eventFilter(QObject* o, QEvent* e) {
    const bool data = o == txdata_anterior || o == txdata_atual;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Escape) return true;
        // Keys seen by the window itself stop at the Esc test; the Enter and digit rules below are
        // for the boxes.
        if (o == this) return false;
        if (ehEnter(k)) {
            // Leaving a date box converts it (CaixaDeData), as Tab and a click do.
            focusNextChild();
            return true;
        }
        // In a date box a key that SoNumeros turns into 0 is dropped. A key whose code is already
        // 0 is let through.
        qint16 codigo = codigoTecla(k);
        if (data && codigo != 0 && SoNumeros(codigo) == 0) return true;
    }
    return QDialog::eventFilter(o, e);
}

void frmProrroga::closeEvent(QCloseEvent* e) {
    e->accept();
    // Marked closed before it is hidden, in the same order as after a successful extension.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
