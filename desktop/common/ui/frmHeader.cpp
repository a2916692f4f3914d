/*
 * Runs the bar across the top of the screen: section menus, clock line, selected client, update
 * button and the closing of the program. The constructor builds the controls, starts two periodic
 * timers and ends in carregar, which checks for another running copy and makes the first clock
 * check. The section buttons stay disabled until LigaTimer is called. Each successful clock check
 * also runs the new-version check, which reaches back to this window through two program-wide
 * hooks that the destructor clears.
 */
#include "frmHeader.h"

#include "atualiza_ui.h"
#include "banco.h"
#include "cabecalho.h"
#include "configuracoes.h"
#include "estado.h"
#include "frmAguarde.h"
#include "janelas.h"
#include "log_geral.h"
#include "inicio.h"
#include "lancador.h"
#include "pastas.h"
#include "programa.h"
#include "prompter.h"
#include "registro.h"
#include "relogio.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QMenu>
#include <QStyle>
#include <QScreen>

namespace quelvar {
namespace {
void trace(const QString& rotina, const QString& passo) {
    GravaDebug(QStringLiteral("frmHeader ") + rotina + QLatin1Char(' ') + passo);
}
}  // namespace

// The function that supplies the menus lives in a static, so it can be set before a header exists
// and is shared by all of them. It is empty until set, which abreMenu checks.
std::function<QMenu*(const QString&)>& frmHeader::menus() {
    static std::function<QMenu*(const QString&)> f;
    return f;
}

QPushButton* frmHeader::botaoSecao(const QString& nome, const QString& texto, int left, int width) {
    auto* b = new QPushButton(texto, this);
    b->setObjectName(nome);
    b->setGeometry(Twips(left), 0, Twips(width), Twips(255));
    b->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255,255,255); font: bold 8pt 'MS Sans Serif'; }"
                                    "QPushButton:focus { background: rgb(192,192,255); }"));
    b->setEnabled(false);
    // The object name doubles as the section key: a click on BTmnuCaixa asks menus() for
    // "BTmnuCaixa". Renaming a button therefore changes what its menu supplier receives.
    connect(b, &QPushButton::clicked, this, [this, b, nome] { abreMenu(b, nome); });
    return b;
}

frmHeader::frmHeader() : QWidget(nullptr, Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Quelvar"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setFixedHeight(Twips(1095));
    move(0, 0);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        setFixedWidth(s->availableGeometry().width());
        move(s->availableGeometry().topLeft());
    }

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, Twips(-120), Twips(3000), Twips(1125));
    Image1->setText(QStringLiteral("<b style='font-size:20pt;color:#1f3f7f'>Quelvar</b>"));
    Image1->setAlignment(Qt::AlignCenter);

    lblTit = new QLabel(QStringLiteral("Zizuzedav"), this);
    lblTit->setObjectName(QStringLiteral("lblTit"));
    lblTit->setGeometry(Twips(3000), Twips(240), Twips(1575), Twips(375));
    lblTit->setStyleSheet(QStringLiteral("color: rgb(255,0,0); font: bold 12pt 'Arial';"));

    lbHora = new QLabel(QStringLiteral("Aguarde..."), this);
    lbHora->setObjectName(QStringLiteral("lbHora"));
    lbHora->setGeometry(0, Twips(720), Twips(4200), Twips(375));
    lbHora->setAlignment(Qt::AlignCenter);
    lbHora->setStyleSheet(QStringLiteral("font: bold 7pt 'Verdana';"));

    BTmnuClie = botaoSecao(QStringLiteral("BTmnuClie"), QStringLiteral("Clientes"), 4560, 855);
    BTmnuOper = botaoSecao(QStringLiteral("BTmnuOper"), QStringLiteral("Gerenciador"), 5400, 1335);
    BTmnuRisco = botaoSecao(QStringLiteral("BTmnuRisco"), QStringLiteral("Risco"), 6720, 735);
    BTmnuGeren = botaoSecao(QStringLiteral("BTmnuGeren"), QStringLiteral("Acessórios"), 7440, 1095);
    BTmnuCaixa = botaoSecao(QStringLiteral("BTmnuCaixa"), QStringLiteral("Caixa"), 8520, 735);
    BTmnuConfig = botaoSecao(QStringLiteral("BTmnuConfig"), QStringLiteral("Configurações"), 9240, 1335);
    // A caption wider than its button at the font in use widens it, and the buttons after it
    // move right by as much.
    int desloca = 0;
    for (QPushButton* b : {BTmnuClie, BTmnuOper, BTmnuRisco, BTmnuGeren, BTmnuCaixa, BTmnuConfig}) {
        // Applies the style sheet's bold font first; otherwise the caption would be measured in
        // the default font and the width would come out wrong.
        b->ensurePolished();
        const QStyle* s = b->style();
        const int precisa = b->fontMetrics().horizontalAdvance(b->text()) +
                            s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
                            2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
        // The move uses the shift gathered from the earlier buttons, before this one adds its own.
        // If the first is 10 pixels too narrow and the third 4, the second and third move by 10
        // and the rest by 14.
        b->move(b->x() + desloca, b->y());
        if (b->width() < precisa) {
            desloca += precisa - b->width();
            b->resize(precisa, b->height());
        }
    }

    const QString cinza = QStringLiteral("background: rgb(192,192,192);");
    btMin = new QPushButton(QStringLiteral("_"), this);
    btMin->setObjectName(QStringLiteral("btMin"));
    btMin->setGeometry(Twips(10680), 0, Twips(375), Twips(255));
    btMin->setStyleSheet(cinza);
    connect(btMin, &QPushButton::clicked, this, &QWidget::showMinimized);
    btFecha = new QPushButton(QStringLiteral("X"), this);
    btFecha->setObjectName(QStringLiteral("btFecha"));
    btFecha->setGeometry(Twips(11040), 0, Twips(375), Twips(255));
    btFecha->setStyleSheet(cinza);
    connect(btFecha, &QPushButton::clicked, this, &frmHeader::btFecha_Click);

    Shape2 = new QWidget(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setGeometry(Twips(4560), Twips(360), Twips(6855), Twips(300));
    Shape2->setStyleSheet(QStringLiteral("background: rgb(224,224,224);"));
    lbcliente = new RotuloAjustado(QStringLiteral("Nenhum Cliente Selecionado"), this);
    lbcliente->setObjectName(QStringLiteral("lbcliente"));
    lbcliente->setGeometry(Twips(4800), Twips(390), Twips(6480), Twips(255));
    lbcliente->setAlignment(Qt::AlignCenter);
    lbcliente->setStyleSheet(QStringLiteral("color: black; font: bold 8pt 'Verdana';"));

    cmdAtualiza = new QPushButton(QStringLiteral("Nova versão disponível, clique aqui para atualizar agora"), this);
    cmdAtualiza->setObjectName(QStringLiteral("cmdAtualiza"));
    cmdAtualiza->setGeometry(Twips(4560), Twips(720), Twips(6015), Twips(255));
    cmdAtualiza->setStyleSheet(QStringLiteral("background: white; font: bold 8pt 'MS Sans Serif';"));
    cmdAtualiza->hide();
    connect(cmdAtualiza, &QPushButton::clicked, this, &frmHeader::cmdAtualiza_Click);

    tmrDataHora = new QTimer(this);
    tmrDataHora->setObjectName(QStringLiteral("tmrDataHora"));
    tmrDataHora->setInterval(59000);
    connect(tmrDataHora, &QTimer::timeout, this, &frmHeader::tmrDataHora_Timer);
    tmrRisco = new QTimer(this);
    tmrRisco->setObjectName(QStringLiteral("tmrRisco"));
    // Being shorter than a minute, the interval leaves no clock minute without a tick while the
    // event loop runs freely. Two ticks can share a minute, for example at 10:05:01 and 10:05:59.
    tmrRisco->setInterval(58000);
    connect(tmrRisco, &QTimer::timeout, this, &frmHeader::tmrRisco_Timer);
    tmr_iniciaCarga = new QTimer(this);
    tmr_iniciaCarga->setObjectName(QStringLiteral("tmr_iniciaCarga"));
    tmr_iniciaCarga->setInterval(2);
    // Fires once, and only after control is back in the event loop, so the constructor has
    // finished by then.
    tmr_iniciaCarga->setSingleShot(true);

    // The periodic new-version check drives the header's button and clock timer.
    aoMostrarBotaoAtualiza() = [this] { cmdAtualiza->show(); };
    aoLigarTimerRelogio() = [this] {
        // Starting a running timer would begin its 59 seconds again, so repeated calls leave an
        // active one alone.
        if (!tmrDataHora->isActive()) tmrDataHora->start();
    };

    tmrDataHora->start();
    tmrRisco->start();
    // Has to stay last: loading processes events, writes to lbHora and can reach the new-version
    // hooks, so the controls, timers and hooks must already exist.
    carregar();
}

frmHeader::~frmHeader() {
    // The new-version hooks point at this window.
    aoMostrarBotaoAtualiza() = {};
    aoLigarTimerRelogio() = {};
}

// Reads the settings, refuses to run beside another copy and fills the clock at once instead of
// after the first 59 seconds. A PrevInstance setting other than 0 skips the search for another
// copy altogether.
void frmHeader::carregar() {
    trace(QStringLiteral("Form_Load()"), QString());
    ControleAdm = LeValorConfig(QStringLiteral("CONTROLEADM"), ControleAdm);
    trace(QStringLiteral("Form_Load()"), QStringLiteral("contolead"));
    const int prevInstance = LeValorConfig(QStringLiteral("PrevInstance"), 0);
    trace(QStringLiteral("Form_Load()"), QStringLiteral("Pinstance"));
    if (prevInstance == 0 && OutraCopiaRodando()) {
        trace(QStringLiteral("Form_Load()"), QStringLiteral("Quelvar já aberto"));
        prompter().mensagem(QStringLiteral("Quelvar já aberto"), Botoes::Ok, Icone::Critico, QStringLiteral("Erro"));
        EncerraPrograma(0);
    }
    QApplication::processEvents();
    trace(QStringLiteral("Form_Load()"), QStringLiteral("tmrDataHora_Timer"));
    try {
        tmrDataHora_Timer();
    } catch (const db::Erro&) {
        // The loading skips a failing step; the label keeps "Aguarde...".
    }
    tmr_iniciaCarga->start();
}

// Starts no timer itself: it enables the six section buttons and refreshes the clock line. Unlike
// carregar, it lets a db::Erro from that refresh go on to its caller.
void frmHeader::LigaTimer() {
    for (QPushButton* b : {BTmnuClie, BTmnuOper, BTmnuRisco, BTmnuGeren, BTmnuCaixa, BTmnuConfig}) b->setEnabled(true);
    tmrDataHora_Timer();
}

// Compares the computer's clock with the server's and ends the program, after a message, when date
// or time differ. Otherwise it writes the clock line from the server's time, not the local one,
// and looks for a new version.
void frmHeader::tmrDataHora_Timer() {
    QDateTime servidor;
    const ChecagemRelogio c = ChecaRelogio(&servidor);
    // An inactive check leaves the label as it was and also skips the version check below.
    if (c.estado == ChecagemRelogio::Inativo) return;
    if (c.estado == ChecagemRelogio::DataDiferente) {
        trace(QStringLiteral("tmrDataHora_Timer()"), QStringLiteral("Data do seu computador está diferente ao servidor"));
        prompter().mensagem(c.mensagem, Botoes::Ok, Icone::Critico, QStringLiteral("Atenção"));
        EncerraPrograma(0);
    }
    if (c.estado == ChecagemRelogio::HoraDiferente) {
        trace(QStringLiteral("tmrDataHora_Timer()"), QStringLiteral("ElseIf CDbl"));
        prompter().mensagem(c.mensagem, Botoes::Ok, Icone::Critico, QStringLiteral("Atenção"));
        EncerraPrograma(0);
    }
    trace(QStringLiteral("tmrDataHora_Timer()"), Recebiveis ? QStringLiteral("lbHora = Left(IDR_EMPRESA, 20)")
                                                            : QStringLiteral("lbHora = Left(IDR_EMPRESA, 38)"));
    lbHora->setText(TextoRelogio(IDR_EMPRESA, ConfigEmpresa.rep_legal, Recebiveis, servidor));
    trace(QStringLiteral("tmrDataHora_Timer()"), QStringLiteral("Atualiza"));
    Atualiza();
}

void frmHeader::tmrRisco_Timer() {
    const ProgramasMinuto p = ProgramasDoMinuto(relogio().agora().time(), T_database, ControleAdm);
    // The two tests are independent, so one tick can start both programs.
    if (p.updater) IniciaUpdater();
    if (p.daemon) IniciaDaemon();
}

void frmHeader::cmdAtualiza_Click() {
    prompter().mensagem(QStringLiteral("O Sistema será atualizado neste momento!\r\nApós a Atualização o Sistema será "
                                       "Automaticamente Fechado."),
                        Botoes::Ok, Icone::Informacao, QStringLiteral("Atualização "));
    const QString caminho = ProgramaNaPasta(PastaPrograma(), QStringLiteral("Atualizando.exe"));
    // An empty path is tested first, so nothing is launched without a file; a result of 0 from the
    // launcher counts as a failure too. Only a successful launch goes on to end the program.
    if (caminho.isEmpty() || lancador().iniciar(caminho, {}, EstiloJanela::Normal) == 0) {
        // Without the updating program the update cannot happen: keep working.
        GravaDebug(QStringLiteral("frmHeader Atualizando não encontrado"));
        return;
    }
    EncerraPrograma(0);
}

// Closes in a fixed order: the header is hidden, the wait window appears, the updater may start,
// the backup is offered, and the program ends whatever the answer or the backup's result. The two
// log writes swallow database errors so that a lost connection there cannot stop the closing.
void frmHeader::btFecha_Click() {
    hide();
    frmAguarde& aguarde = Janelas::obter<frmAguarde>();
    // Set before the window is shown because the log entry takes its text from this label.
    aguarde.Label1->setText(QStringLiteral("Finalizando Quelvar"));
    try {
        GravaLogGeral(aguarde.Label1->text());
    } catch (const db::Erro&) {
    }
    aguarde.mostrar(aguarde.Label1->text());
    ControleAdm = LeValorConfig(QStringLiteral("CONTROLEADM"), ControleAdm);
    // Decided on the value just read again, so a CONTROLEADM changed during the session counts
    // here.
    if (ControleAdm == 0) IniciaUpdater();
    const Resposta r = prompter().mensagem(QStringLiteral("Deseja Fazer um Backup do sistema?"), Botoes::YesNo,
                                           Icone::Pergunta, QStringLiteral("Backup Automatico"));
    if (r == Resposta::Yes) {
        QString motivo;
        // The daemon starts only after a backup that succeeded; on failure, motivo carries the
        // reason into the message.
        if (FazBackup(&motivo))
            IniciaDaemon();
        else
            prompter().mensagem(QStringLiteral("O backup não foi feito.\r\n") + motivo, Botoes::Ok, Icone::Exclamacao,
                                QStringLiteral("Backup Automatico"));
    }
    try {
        GravaLogGeral(QStringLiteral("Processo Finalizado"));
    } catch (const db::Erro&) {
    }
    EncerraPrograma(0);
}

void frmHeader::abreMenu(QPushButton* botao, const QString& secao) {
    if (!menus()) return;
    QMenu* m = menus()(secao);
    if (!m) return;
    // popup returns at once, so the menu must outlive this call; nothing here deletes it. The
    // button's position is relative to the header, which is why the header does the mapping to
    // screen coordinates.
    m->popup(mapToGlobal(QPoint(botao->x(), botao->y() + botao->height() + Twips(10))));
}

void frmHeader::changeEvent(QEvent* e) {
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Fits the width again on each activation, since the screen or its available area may have
        // changed meanwhile. A new width leads to resizeEvent, which places the two window
        // buttons.
        if (QScreen* s = screen()) setFixedWidth(s->availableGeometry().width());
    }
    QWidget::changeEvent(e);
}

// Cuts the middle out of a text that is too wide, keeping its start and end. Painting and tooltip
// both use it, so they agree on whether something was cut.
QString RotuloAjustado::textoMostrado() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

// Draws the shortened text while text() keeps the whole one, so code that reads the label never
// gets the ellipsis.
void RotuloAjustado::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.drawText(contentsRect(), static_cast<int>(alignment()) | Qt::TextSingleLine, textoMostrado());
}

bool RotuloAjustado::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        if (textoMostrado() != text())
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // Marks the event as handled, so QLabel's own tooltip handling does not run after it.
        return true;
    }
    return QLabel::event(e);
}

void frmHeader::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (isMinimized()) return;
    // Both buttons follow the right edge, with btMin touching btFecha. With a width of 1920,
    // buttons of 25 and a margin of 6, btFecha lands at 1889 and btMin at 1864.
    btFecha->move(width() - btFecha->width() - Twips(100), Twips(10));
    btMin->move(width() - btFecha->width() - btMin->width() - Twips(100), Twips(10));
}

}  // namespace quelvar
