/*
 * Lets the user choose an account and a period and has RemessaFundo write the remittance file for
 * them. The constructor builds the controls, joins the two date boxes in datas_ and installs this
 * window as event filter on itself and its children. cmdProcessa_Click checks the input, the
 * account row and the fund configuration, asks for a sequence number and a destination, and lists
 * the resulting lines in lsEnvio. Closing sets fechada_ before the window is hidden and unloaded,
 * while Esc just hides it.
 */
#include "frm_cnab.h"

#include "banco.h"
#include "contas_lista.h"
#include "datas.h"
#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "relogio.h"
#include "remessa_fundo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace quelvar {

namespace {

// Largest sequence number accepted from the user, seven digits long.
constexpr qint64 kMaiorSequencialFundo = 9999999;
const QString kTituloBanco = QStringLiteral("Deutsche Bank");

QFrame* retangulo(QWidget* pai, int x, int y, int l, int a) {
    auto* f = new QFrame(pai);
    f->setGeometry(Twips(x), Twips(y), Twips(l), Twips(a));
    // Without this the frame would not paint the white set in its palette.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::white);
    f->setPalette(p);
    return f;
}

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto, int x, int y, bool negrito = false) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    // The bold font is set before adjustSize, which measures the text in the label's current font.
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    l->move(Twips(x), Twips(y));
    l->adjustSize();
    return l;
}

}  // namespace

// datas_ starts with null boxes because members are initialised before the body creates the line
// edits; it receives the real ones further down.
frm_cnab::frm_cnab()
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      datas_(nullptr, nullptr) {
    setWindowTitle(QStringLiteral("CNAB"));
    setFixedSize(Twips(8505), Twips(3660));
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, Qt::white);
    setPalette(fundo);

    Shape1 = retangulo(this, 0, 0, 3135, 375);
    Shape2 = retangulo(this, 0, 360, 8415, 855);
    Label1 = rotulo(this, "Label1", QStringLiteral("Cobrança Escritural CNAB 400"), 120, 120, true);
    // Keeps at least the designed size but grows when the bold text needs more room in the current
    // font.
    Label1->resize(std::max(Twips(2610), Label1->width()), std::max(Twips(195), Label1->height()));
    Label2 = rotulo(this, "Label2", QStringLiteral("Selecione a conta que deve ser processada"), 120, 480);
    cmbContas = new QComboBox(this);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    cmbContas->setEditable(false);
    cmbContas->setGeometry(Twips(120), Twips(720), Twips(4455), Twips(315));
    Label5 = rotulo(this, "Label5", QStringLiteral("Transf em:"), 4680, 480);
    txData = new QLineEdit(this);
    txData->setObjectName(QStringLiteral("txData"));
    txData->setGeometry(Twips(4680), Twips(720), Twips(1095), Twips(285));
    Label6 = rotulo(this, "Label6", QStringLiteral("até:"), 5880, 480);
    txDatafim = new QLineEdit(this);
    txDatafim->setObjectName(QStringLiteral("txDatafim"));
    txDatafim->setGeometry(Twips(5880), Twips(720), Twips(1095), Twips(285));
    cmdProcessa = new QPushButton(QStringLiteral("Processar"), this);
    cmdProcessa->setObjectName(QStringLiteral("cmdProcessa"));
    cmdProcessa->setGeometry(Twips(7200), Twips(720), Twips(1095), Twips(375));
    cmdProcessa->setStyleSheet(QStringLiteral("background-color: white;"));
    Label3 = rotulo(this, "Label3", QStringLiteral("Envio"), 120, 1320, true);
    lsEnvio = new QListWidget(this);
    lsEnvio->setObjectName(QStringLiteral("lsEnvio"));
    lsEnvio->setGeometry(Twips(120), Twips(1560), Twips(5655), Twips(840));
    Label4 = rotulo(this, "Label4", QStringLiteral("Retorno"), 120, 2520, true);
    lsRetorno = new QListWidget(this);
    lsRetorno->setObjectName(QStringLiteral("lsRetorno"));
    lsRetorno->setGeometry(Twips(120), Twips(2760), Twips(5655), Twips(840));

    // A date box shows a whole date at the font in use, wider than its place if need be.
    for (QLineEdit* e : {txData, txDatafim}) {
        // Room for the text, the frame on both sides and 6 spare pixels. For a text 70 pixels wide
        // and a frame of 1, that is 70 + 2 + 6 = 78, so a box of 73 grows to 78 and one of 90
        // stays.
        const int moldura = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        const int precisa = e->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 2 * moldura + 6;
        e->resize(std::max(e->width(), precisa), e->height());
    }
    datas_ = CaixasPeriodo(txData, txDatafim);
    connect(cmdProcessa, &QPushButton::clicked, this, [this] { cmdProcessa_Click(); });
    // The window sees the keys before its controls, and its own.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    installEventFilter(this);

    // Opened without an owner, so centred on the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
    CarregaContas();
}

void frm_cnab::CarregaContas() {
    cmbContas->clear();
    try {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT SQL_NO_CACHE conta_id, nome, ag, cc FROM contas "
                                                           "WHERE cnab = 1 ORDER BY nome"));
        while (q.next()) {
            const QString ag = q.value(2).toString(), cc = q.value(3).toString();
            // An account without agency or number is left out of the list even though it is marked
            // for CNAB.
            if (ag.isEmpty() || cc.isEmpty()) continue;
            cmbContas->addItem(TextoConta(q.value(1).toString(), ag, cc), q.value(0).toLongLong());
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // A combo box selects the first item added to it by itself. Clearing the selection makes the
    // user choose, and cmdProcessa_Click does nothing until then.
    cmbContas->setCurrentIndex(-1);
}

void frm_cnab::cmdProcessa_Click() {
    // Nothing to do without an account and both dates.
    if (cmbContas->currentIndex() < 0) return;
    const QDate inicio = lerDataDigitada(txData->text()), fim = lerDataDigitada(txDatafim->text());
    if (!inicio.isValid() || !fim.isValid()) return;
    // Cleared after the input checks, so a press with missing data keeps the previous progress on
    // screen.
    lsEnvio->clear();
    try {
        const qint64 id = cmbContas->currentData().toLongLong();
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT SQL_NO_CACHE conta_id, banco_numero, ag, cc, cnab, convenio, cnab_empresa, cnab_cnpj, "
                           "cnab_banco, cnab_pasta_rem, cnab_pasta_ret FROM contas WHERE conta_id = ?"),
            {id});
        // The account may have been removed since the list was filled.
        if (!q.next()) return;
        if (!Recebiveis) return;
        // An empty text means the configuration is accepted; otherwise the text is the reason
        // shown to the user. This runs before any question, so nobody types a number or picks a
        // file in vain.
        if (const QString recusa = RecusaConfiguracaoFundo(); !recusa.isEmpty()) {
            MsgBox(QStringLiteral("Arquivo não gerado.\r\n") + recusa, Icone::Critico, kTituloBanco);
            return;
        }
        PedidoRemessaFundo p;
        p.conta_id = id;
        // Column 6 is cnab_empresa, counting from 0 in the SELECT above; changing the order of its
        // columns changes what is read here.
        p.empresa = q.value(6).toString();
        p.inicio = inicio;
        p.fim = fim;

        MsgBox(QStringLiteral("Criando arquivo para Deutsche Bank"), Icone::Informacao, QStringLiteral("Recebíveis"));
        const QString tracos(34, u'-');
        lsEnvio->addItem(tracos);
        lsEnvio->addItem(QStringLiteral("Criando arquivo para Deutsche Bank"));
        lsEnvio->addItem(tracos);

        const std::optional<QString> resposta =
            prompter().entrada(QStringLiteral("Digite o sequencial para a conta"), kTituloBanco);
        // Cancelling ends the run with no message. The "Criando arquivo" lines already added stay
        // in the list.
        if (!resposta) return;
        bool ok = false;
        p.sequencial = resposta->trimmed().toLongLong(&ok);
        // Ends silently on text that is not a whole number and on values outside 1 to 9999999. "
        // 12 " is trimmed and accepted as 12, while "0", "12a" and "10000000" are refused.
        if (!ok || p.sequencial < 1 || p.sequencial > kMaiorSequencialFundo) return;

        p.arquivo = prompter().salvarArquivo(QStringLiteral("Onde deseja salvar o arquivo?"), QString(), QString());
        // Repeats until the answer has two characters or more, so RemessaFundo does not receive an
        // empty path.
        while (p.arquivo.size() < 2) {
            MsgBox(QStringLiteral("Selecione um local para salvar o arquivo!"), Icone::Critico, kTituloBanco);
            p.arquivo = prompter().salvarArquivo(QStringLiteral("Onde deseja salvar o arquivo?"), QString(), QString());
        }

        const ResultadoRemessaFundo r = RemessaFundo(strConn, p, relogio().hoje());
        // A refusal arrives as a result with its own message, apart from the database errors
        // caught below.
        if (!r.gravada) {
            MsgBox(QStringLiteral("Arquivo não gerado.\r\n") + r.mensagem, Icone::Critico, kTituloBanco);
            return;
        }
        lsEnvio->addItems(r.linhas);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// Sees events of the window and of its children, because the constructor installs it on both.
// Returning true stops the event before the control gets it.
bool frm_cnab::eventFilter(QObject* o, QEvent* e) {
    // Esc only hides: the window keeps its account, dates and progress until unloaded. It
    // acts on the release of an Esc pressed here; one pressed in a window that closed on
    // it is not ours.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) escPressionado_ = true;
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        // Repeats sent while the key is held down do not hide the window. The flag is cleared
        // first, so the next hide needs a new press.
        if (escPressionado_ && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
            escPressionado_ = false;
            hide();
        }
        // An Esc release goes no further, even when its press was not seen here.
        return true;
    }
    if (datas_.filtra(o, e, fechada_)) return true;
    return QWidget::eventFilter(o, e);
}

void frm_cnab::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before hiding, so that events caused by the hide already reach datas_.filtra with the
    // window marked as closed.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
