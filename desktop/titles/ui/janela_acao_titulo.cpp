/*
 * Builds the common window for an action on one title and runs the save path its subclasses can
 * share. A derived constructor adds its rows to the grid and ends with termina(); loading then
 * fills the labels and tag_, and salvaReabertura reads tag_ and the typed boxes back and hands
 * them to the subclass's action. fechada_ and saindo_ both hold back the date correction in
 * eventFilter, the first once the window is closing, the second while a correction is already
 * running.
 */
#include "janela_acao_titulo.h"

#include "lancamentos_antigos.h"
#include "comportamento_janelas.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "prompter.h"
#include "estorno.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "seletores_ui.h"
#include "teclas.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvar {

namespace {

const QString kSacado = QStringLiteral("Sacado: ");
const QString kCliente = QStringLiteral("Cliente: ");

QLabel* novoRotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

}  // namespace

JanelaAcaoTitulo::JanelaAcaoTitulo(const QString& legenda, const QString& quadroTitulo, const QString& rotuloData) {
    setWindowTitle(legenda);
    // A fixed tool window: no minimise or maximise, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* raiz = new QVBoxLayout(this);
    // The window follows the layout's size hint and cannot be resized by the user, so a longer
    // name in a label widens it.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    auto* quadro = new QGroupBox(quadroTitulo, this);
    auto* detalhes = new QGridLayout(quadro);
    lbSacado = novoRotulo(quadro, "lbSacado", kSacado);
    lbdocto = novoRotulo(quadro, "lbdocto", QString());
    lbcliente = novoRotulo(quadro, "lbcliente", kCliente);
    lbValor = novoRotulo(quadro, "lbValor", QString());
    detalhes->addWidget(lbSacado, 0, 0, 1, 2);
    detalhes->addWidget(new QLabel(QStringLiteral("Documento: "), quadro), 1, 0);
    detalhes->addWidget(lbdocto, 1, 1);
    detalhes->addWidget(lbcliente, 2, 0, 1, 2);
    detalhes->addWidget(lbValor, 3, 0, 1, 2);
    detalhes->setColumnStretch(1, 1);
    quadro->setMinimumWidth(360);
    raiz->addWidget(quadro);

    grade_ = new QGridLayout;
    txdata_dev = new QLineEdit(this);
    txdata_dev->setObjectName(QStringLiteral("txdata_dev"));
    txdata_dev->setMaxLength(10);
    txobservacao = new QLineEdit(this);
    txobservacao->setObjectName(QStringLiteral("txobservacao"));
    txobservacao->setMaxLength(30);
    // The typed boxes sit in rows 10 and 11, which leaves rows 0 to 9 for a derived window's own
    // fields above them; rows left empty take no space.
    grade_->addWidget(new QLabel(rotuloData, this), 10, 0);
    grade_->addWidget(txdata_dev, 10, 1);
    grade_->addWidget(new QLabel(QStringLiteral("Observações"), this), 11, 0);
    grade_->addWidget(txobservacao, 11, 1);
    raiz->addLayout(grade_);

    auto* botoes = new QHBoxLayout;
    cmdSalva = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    cmdSalva->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(cmdSalva);
    raiz->addLayout(botoes);
    // The call is virtual and resolved at the click, so the subclass's save runs although the
    // connection is made in the base constructor.
    connect(cmdSalva, &QPushButton::clicked, this, [this] { cmdSalva_Click(); });
}

// Must come after the derived window has added its rows, because the size and the centred position
// are computed from the finished layout.
void JanelaAcaoTitulo::termina() {
    // Key preview: the window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    ValidaTeclas(txdata_dev, TeclasAceitas::Numeros);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    adjustSize();
    // Centres within the work area, without the task bar: for 1920 x 1040 and a window of 400 x
    // 300 the corner lands at 760, 370.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

// A dynamic property holds the account, so before the first load this returns an empty string.
QString JanelaAcaoTitulo::tagSalva() const { return cmdSalva->property("tag").toString(); }

void JanelaAcaoTitulo::defineTagSalva(const QString& texto) { cmdSalva->setProperty("tag", texto); }

void JanelaAcaoTitulo::mostraTitulo(const TituloEstorno& t) {
    lbSacado->setText(kSacado + t.sacado);
    lbdocto->setText(t.docto);
    lbcliente->setText(kCliente + t.nome);
    tag_ = QString::number(t.digitacao_id);
    lbValor->setText(MostraValor(t.valor));
}

// Both early returns come before anything is changed, so the title id in tag_ and the account on
// the button go on belonging to the same title.
void JanelaAcaoTitulo::carregaComConta(qint64 digitacao_id) {
    std::optional<TituloEstorno> t;
    try {
        t = CarregaTituloEstorno(strConn, digitacao_id);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!t) return;
    mostraTitulo(*t);
    defineTagSalva(QString::number(t->conta_id));
}

void JanelaAcaoTitulo::salvaReabertura(const Reabertura& acao) {
    const QDate data = lerDataDigitada(txdata_dev->text());
    if (!data.isValid()) {
        MsgBox(QStringLiteral("Entre com a data da devolução."), Icone::Critico, QStringLiteral("Erro!"));
        txdata_dev->setFocus();
        return;
    }
    qint64 id = 0;
    // Nothing loaded: there is no title to act on.
    if (!idCarregado(id)) return;
    FimEstorno f;
    QString detalhe, confirmado;
    // The first round passes an empty confirmado. If the action answers AntigoPergunta, the user's
    // reply is passed in the next round; a question that differs from the confirmed one is asked
    // again, while the same one coming back ends the loop and is shown as a refusal.
    for (;;) {
        try {
            f = acao(id, data, txobservacao->text(), confirmado, &detalhe);
        } catch (const db::Erro& erro) {
            // Rolled back whole: the window keeps what was typed for another try.
            MostraErroBanco(erro);
            return;
        }
        // Asked with nothing written; the action decides again under its lock.
        if (f != FimEstorno::AntigoPergunta || detalhe == confirmado) break;
        const std::optional<QString> resposta = RespondePerguntaAntiga(detalhe);
        if (!resposta) return;
        confirmado = *resposta;
    }
    if (f != FimEstorno::Feito) {
        MsgBox(MensagemEstorno(f, detalhe), Icone::Exclamacao, QStringLiteral("Atenção!"));
        return;
    }
    fecha();
}

// An empty tag_ does not parse, so ok tells "nothing loaded" apart from a real id, which the value
// 0 alone would not.
bool JanelaAcaoTitulo::idCarregado(qint64& id) const {
    bool ok = false;
    id = tag_.toLongLong(&ok);
    return ok;
}

// The flag is set before hiding, since hiding takes the focus from the date box and the FocusOut
// branch would otherwise run DiaUtil on a closing window. closeEvent keeps the same order.
void JanelaAcaoTitulo::fecha() {
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

bool JanelaAcaoTitulo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        // Returning true swallows the refused key; a code of 0 is not checked and passes on to the
        // box.
        if (o == txdata_dev && codigo != 0 && SoNumeros(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && o == txdata_dev && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        txdata_dev->setText(DiaUtil(txdata_dev->text()));
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void JanelaAcaoTitulo::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
