/*
 * Records the protest of one title. CarregaDados keeps the title id as text in tag_ and shows the
 * title's details; cmdProtesta_Click checks the fields, asks for confirmation, saves through
 * GravaProtesto and closes. The date box is normalised by DiaUtil in saiData, reached either when
 * focus leaves the box or from the save when that has not happened yet. The flags saindo_ and
 * fechada_ keep focus changes caused by messages or by closing from starting that step again.
 */
#include "frm_protesto.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "protesto.h"
#include "seletores_ui.h"
#include "teclas.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// The captions are kept apart from the values so that CarregaDados can put a label back to its
// bare caption before each load.
const QString kSacado = QStringLiteral("Sacado: ");
const QString kTitulo = QStringLiteral("Título: ");
const QString kCliente = QStringLiteral("Cliente: ");

QLineEdit* novoTexto(QWidget* pai, const char* nome, int maximo) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    // A maximum of 0 means the box keeps Qt's own default limit.
    if (maximo > 0) e->setMaxLength(maximo);
    return e;
}

QLabel* novoRotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

// The text DiaUtil leaves in the box.
bool dataNormalizada(const QString& t) {
    // Tests the shape only: "05/03/2024" matches and "5/3/2024" does not, while "99/99/9999"
    // matches too. That is why the save also asks lerDataDigitada whether the date is valid.
    static const QRegularExpression re(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    return re.match(t).hasMatch();
}

}  // namespace

frm_protesto::frm_protesto() {
    setWindowTitle(QStringLiteral("Protestar Título"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);

    auto* quadro = new QGroupBox(QStringLiteral("Detalhes do Título"), this);
    auto* detalhes = new QVBoxLayout(quadro);
    lbSacado = novoRotulo(quadro, "lbSacado", kSacado);
    lbdocto = novoRotulo(quadro, "lbdocto", kTitulo);
    lbcliente = novoRotulo(quadro, "lbcliente", kCliente);
    for (QLabel* l : {lbSacado, lbdocto, lbcliente}) detalhes->addWidget(l);
    raiz->addWidget(quadro);

    auto* grade = new QGridLayout;
    txdata_protesto = novoTexto(this, "txdata_protesto", 10);
    txmotivo = novoTexto(this, "txmotivo", 0);
    // The widths of protestos' columns.
    txcartorio = novoTexto(this, "txcartorio", 255);
    txobservacao = novoTexto(this, "txobservacao", 255);
    int l = 0;
    grade->addWidget(new QLabel(QStringLiteral("Data do Protesto: "), this), l, 0);
    grade->addWidget(txdata_protesto, l++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Motivo do Protesto:"), this), l, 0);
    grade->addWidget(txmotivo, l++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Cartório:"), this), l, 0);
    grade->addWidget(txcartorio, l++, 1);
    grade->addWidget(new QLabel(QStringLiteral("Observações"), this), l, 0);
    grade->addWidget(txobservacao, l++, 1);
    grade->setColumnStretch(1, 1);
    raiz->addLayout(grade);

    auto* botoes = new QHBoxLayout;
    cmdProtesta = new QPushButton(QStringLiteral("Protestar"), this);
    cmdProtesta->setObjectName(QStringLiteral("cmdProtesta"));
    cmdProtesta->setAutoDefault(false);
    botoes->addStretch(1);
    botoes->addWidget(cmdProtesta);
    raiz->addLayout(botoes);

    connect(cmdProtesta, &QPushButton::clicked, this, &frm_protesto::cmdProtesta_Click);
    // Key preview: the window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    ValidaTeclas(txdata_protesto, TeclasAceitas::Numeros);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
}

// Clears the labels before anything can fail, so an unknown id or a database error never leaves
// the previous title's details beside the new id.
void frm_protesto::CarregaDados(const QString& Tdigitacao_id) {
    lbSacado->setText(kSacado);
    lbdocto->setText(kTitulo);
    lbcliente->setText(kCliente);
    // Stored even if no title is found, because the save works from this text and not from the
    // labels.
    tag_ = Tdigitacao_id;
    // Text that is no id matches no title.
    const auto id = IdProtesto(Tdigitacao_id);
    if (!id) return;
    std::optional<DetalhesProtesto> d;
    try {
        d = CarregaDetalhesProtesto(strConn, *id);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!d) return;
    lbSacado->setText(kSacado + d->sacado);
    lbdocto->setText(kTitulo + d->docto);
    lbcliente->setText(kCliente + d->nome);
}

void frm_protesto::cmdProtesta_Click() {
    // A date typed and not left yet (Enter, a shortcut) is normalised as leaving would.
    const QString data = txdata_protesto->text();
    // Text of the right shape that is also a valid date is left as it is; other text goes through
    // DiaUtil now. An empty box skips this and is caught by the next test.
    if (!data.isEmpty() && (!dataNormalizada(data) || !lerDataDigitada(data).isValid())) saiData();
    // Comes after the normalising, so it judges the text DiaUtil left in the box and not what was
    // typed.
    if (txcartorio->text().isEmpty() || txmotivo->text().isEmpty() || txdata_protesto->text().isEmpty()) {
        MsgBox(QStringLiteral("Preencha corretamente os campos"), Icone::Critico, QStringLiteral("Erro!"));
        return;
    }
    if (Pergunta(QStringLiteral("Deseja realmente protestar este documento?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Protestar")) != Resposta::Yes)
        return;
    Protesto p;
    // Read from the box again, since data still holds the text from before saiData.
    p.data_protesto = lerDataDigitada(txdata_protesto->text());
    p.cartorio = txcartorio->text();
    p.observacao = txobservacao->text();
    try {
        // An unusable id is thrown as a database error inside this try, so it takes the same path
        // as a failed save: message shown, window left open.
        const auto id = IdProtesto(tag_);
        // The server would refuse such an id in the INSERT; nothing is written.
        if (!id) throw db::Erro(QStringLiteral("Incorrect integer value: '%1' for column 'digitacao_id'").arg(tag_),
                                QString(), QString());
        GravaProtesto(strConn, *id, p);
    } catch (const db::Erro& e) {
        // Rolled back whole: the window keeps its fields for another try.
        MostraErroBanco(e);
        return;
    }
    MsgBox(QStringLiteral("Titulo protestado com sucesso"), Icone::Informacao, QStringLiteral("Protesto"));
    close();
}

void frm_protesto::saiData() {
    // DiaUtil may show a message, which takes the focus again.
    saindo_ = true;
    // A message shown by DiaUtil makes the box lose focus once more; with saindo_ set, eventFilter
    // ignores that loss and does not call this method again from within itself.
    txdata_protesto->setText(DiaUtil(txdata_protesto->text()));
    saindo_ = false;
}

bool frm_protesto::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        // A code of 0 is let through unchecked; otherwise a key that SoNumeros turns into 0 is
        // swallowed here and never reaches the box.
        if (o == txdata_protesto && codigo != 0 && SoNumeros(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && o == txdata_protesto && !fechada_ && !saindo_ &&
               saidaDeVerdade(e) && !txdata_protesto->text().isEmpty()) {
        // Reached when the box really loses focus with text in it, so leaving it empty brings no
        // date message.
        saiData();
    }
    // Leaving the box does not consume the event: the line edit still gets its FocusOut and can
    // finish its own handling.
    return QWidget::eventFilter(o, e);
}

void frm_protesto::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the window is hidden, because hiding takes the focus from the date box and
    // eventFilter would otherwise normalise the date of a closing window.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
