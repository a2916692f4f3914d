// The extension window: its targets, the proposal shown by the loader, the date boxes,
// and each answer of the two questions with what it writes and shows.
#include "frmProrroga.h"

#include "acao_titulo_teste.h"
#include "alvos.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "frmMoraBox.h"
#include "frm_acertos.h"
#include "instala_prorrogacao_estorno.h"
#include "instala_titulos.h"
#include "janelas.h"
#include "planilha_modelo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Opens the extension window through the target registry, types dates and answers prompts, then
// checks the controls, the messages and the database rows. Each test creates a title, loads it
// with abre, queues the reply to the first question in prompter_ and clicks cmdProrroga. Where the
// question box is expected, a Respondedor has to exist before the click, because it answers from a
// timer while the click is still running. The window outlives a single case, so tables that need a
// fresh one unload it and run the pending events at the end of each pass.
QDate d(int dia, int mes) { return QDate(2026, mes, dia); }

// Answers the question box and, when it comes up, closes the adjustments window,
// noting what each showed.
class Respondedor : public QObject {
public:
    // 'N', 'C', or 0 to close the box without an answer.
    explicit Respondedor(char letra) : letra_(letra) {
        // The timer keeps firing inside a nested modal event loop, so boxes can be answered while
        // the test's own click() has not yet returned.
        connect(&timer_, &QTimer::timeout, this, [this] { olha(); });
        timer_.start(5);
    }
    // Stays empty when the question box does not come up, and tests rely on that to tell "not
    // asked" from "asked".
    QString pergunta;
    bool acertosModal = false;
    QString acertosValor, acertosObs;
    bool acertosVisto = false;

private:
    // Handles at most one window per tick, the question box first. Each window must be visible to
    // count, so one that is loaded but hidden is neither read nor clicked.
    void olha() {
        if (auto* f = qobject_cast<frmMoraBox*>(Janelas::achar(QStringLiteral("frmMoraBox"))); f && f->isVisible()) {
            // The text is copied before the click, since answering may close the box.
            pergunta = f->lbAviso->text();
            if (letra_ == 'N') f->Command2->click();
            else if (letra_ == 'C') f->Command3->click();
            else f->close();
            // The adjustments window is left for a later tick, because the answer just given is
            // what may open it.
            return;
        }
        if (auto* a = qobject_cast<frm_acertos*>(Janelas::achar(QStringLiteral("frm_acertos"))); a && a->isVisible()) {
            // Everything the test compares is taken from the window before close(), which also
            // ends its modal state and lets the blocked click go on. Nothing is saved on the way
            // out.
            acertosVisto = true;
            acertosModal = a->isModal();
            acertosValor = a->txvalor->text();
            acertosObs = a->txobservacoes->toPlainText();
            a->close();
        }
    }
    char letra_;
    QTimer timer_;
};

class FrmProrrogaTest : public AcaoTituloJanelas {
protected:
    void SetUp() override {
        AcaoTituloJanelas::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so the failure has
        // to be checked here before going on.
        if (HasFatalFailure()) return;
        InstalaTitulos();
    }
    // As the title window's menu does: the loader with the title and today's date.
    static frmProrroga& abre(qint64 id, const QDate& nova) {
        // The arguments go by position, title id first and date second. The loader fills the
        // window; a test that needs it on screen calls show() itself.
        EXPECT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmProrroga.Prorroga"),
                                          {QVariant::fromValue<qlonglong>(id), nova}));
        auto* w = qobject_cast<frmProrroga*>(RegistroAlvos::janela(QStringLiteral("frmProrroga")));
        EXPECT_NE(w, nullptr);
        return *w;
    }
};

TEST_F(FrmProrrogaTest, TargetsTheTitleWindowOpens) {
    // Windows and loader methods are registered under separate names, so both lists have to hold
    // for an opener to work.
    for (const char* j : {"frmProrroga", "frm_estorno", "frm_devolvido", "frm_mora"})
        EXPECT_TRUE(RegistroAlvos::ehJanela(QLatin1String(j))) << j;
    for (const char* m : {"frmProrroga.Prorroga", "frm_estorno.Carregadoc", "frm_devolvido.CarregaCheque",
                          "frm_mora.Carregadoc"})
        EXPECT_TRUE(RegistroAlvos::disponivel(QLatin1String(m))) << m;
}

TEST_F(FrmProrrogaTest, LoaderShowsTheTitleAndTheProposal) {
    // The workstation is on Thursday 12/03/2026.
    const struct {
        // Passing today's date asks for a proposal; a later date is taken as given. Due Friday
        // 20/03, the next day is a Saturday, so the proposal is Monday 23/03. Due 01/03 and
        // already past, it counts from today, 12/03, and gives 13/03. Saturday 28/03 passed in
        // stays a Saturday, as the loader does not move it to a business day.
        const char* caso;
        QDate vencimento, nova, esperada;
    } casos[] = {
        {"due in eight days: first business day after it", d(20, 3), estacao(), d(23, 3)},
        {"overdue: tomorrow", d(1, 3), estacao(), d(13, 3)},
        {"typed later date on a Saturday stays", d(20, 3), d(28, 3), d(28, 3)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Titulo t;
        t.vencimento = c.vencimento;
        t.docto = QStringLiteral("DP-3");
        const qint64 id = tituloAberto(t);
        frmProrroga& w = abre(id, c.nova);
        EXPECT_EQ(w.windowTitle(), QStringLiteral(" Prorrogar DUPLICATA DP-3"));
        // The tag carries the title id as text.
        EXPECT_EQ(w.tag(), QString::number(id));
        EXPECT_EQ(w.txdata_anterior->text(), textoData(c.vencimento));
        EXPECT_EQ(w.txdata_atual->text(), textoData(c.esperada));
        EXPECT_TRUE(w.txdata_anterior->isReadOnly());
    }
}

// Opened over the window that asked for it (the list, the title window), the extension
// window stands centred on it, as every prompt of the program does.
TEST_F(FrmProrrogaTest, OpensCentredOnTheWindowThatAskedForIt) {
    QWidget dona;
    dona.setWindowTitle(QStringLiteral("Gerenciador de Títulos"));
    dona.setGeometry(180, 160, 520, 360);
    dona.show();
    dona.activateWindow();
    // The owner must really be active before the extension window is loaded, as the window that
    // asked is what the position is measured from.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dona));
    frmProrroga& w = abre(tituloAberto({}), estacao());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    // frameGeometry includes the title bar and borders added by the window system, so the centres
    // are compared within a tolerance and not for equality.
    const QPoint centro = w.frameGeometry().center();
    const QPoint alvo = dona.frameGeometry().center();
    EXPECT_LE(std::abs(centro.x() - alvo.x()), 12) << centro.x() << " vs " << alvo.x();
    EXPECT_LE(std::abs(centro.y() - alvo.y()), 24) << centro.y() << " vs " << alvo.y();
    // Closed before dona, a local, is destroyed at the end of the test.
    w.close();
}

TEST_F(FrmProrrogaTest, DateBoxTakesDigitsAndMovesToABusinessDay) {
    frmProrroga& w = abre(tituloAberto({}), estacao());
    w.show();
    w.activateWindow();
    // hasFocus() is true only inside the active window, so the focus checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Six digits are read as day, month and two-digit year. 21/03/2026 is a Saturday and becomes
    // Monday 23/03. The x in the second entry is dropped, leaving 02/04/2026, a Thursday that
    // stays. 03/04/2026 is Good Friday, so the date passes over the weekend to Monday 06/04.
    const struct {
        const char* tecla;
        const char* esperado;
    } casos[] = {{"210326", "23/03/2026"}, {"0204x26", "02/04/2026"}, {"030426", "06/04/2026"}};
    for (const auto& c : casos) {
        w.txdata_atual->clear();
        w.txdata_atual->setFocus();
        QTest::keyClicks(w.txdata_atual, QLatin1String(c.tecla));
        QTest::keyClick(w.txdata_atual, Qt::Key_Return);
        EXPECT_EQ(w.txdata_atual->text(), QLatin1String(c.esperado)) << c.tecla;
        // Enter also moves the focus on, which shows that the date was accepted.
        EXPECT_FALSE(w.txdata_atual->hasFocus()) << c.tecla;
    }
}

TEST_F(FrmProrrogaTest, DigitsAreTakenAsOnEnterWhenTheBoxIsLeftOrTheButtonClicked) {
    // 13/03/2027 is a Saturday: Enter would make it Monday 15/03/2027.
    const struct {
        const char* caso;
        bool sai;  // left by Tab before the click, or the button clicked straight away
    } casos[] = {{"Tab then the button", true}, {"the button at once", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM prorrogacoes");
        const qint64 id = tituloAberto({});
        frmProrroga& w = abre(id, estacao());
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.txdata_atual->clear();
        w.txdata_atual->setFocus();
        // Eight digits, with the year in full, are accepted as well as six.
        QTest::keyClicks(w.txdata_atual, "13032027");
        if (c.sai) {
            QTest::keyClick(w.txdata_atual, Qt::Key_Tab);
            EXPECT_EQ(w.txdata_atual->text(), "15/03/2027");
        }
        // Emptied so that the loop after the click looks only at messages from the click.
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        Respondedor r('N');
        // click() does not move the focus, so in the second case the box still holds the raw
        // digits 13032027 and the button's own handling has to convert them.
        w.cmdProrroga->click();
        processa();
        for (const MensagemMostrada& m : prompter_.mensagens)
            EXPECT_NE(m.texto, QStringLiteral("Data de vencimento inválida."));
        // The stored due date is the Monday, so both ways of leaving the box give the same result
        // as Enter.
        EXPECT_EQ(valor("SELECT vencimento FROM digitacao WHERE digitacao_id = ?", {id}).toDate(), QDate(2027, 3, 15));
        Janelas::descarregar<frmProrroga>();
        processa();
    }
}

TEST_F(FrmProrrogaTest, EachAnswerAndWhatItWrites) {
    // The first answer decides whether anything is written; the letter matters only after a Yes.
    // Closing the question box without an answer still writes the extension, just as 'N' does. No
    // hides the window but keeps it loaded, while Cancel leaves it on screen; visivel is compared
    // only when carregada is true.
    const struct {
        const char* caso;
        Resposta confirma;
        char letra;
        bool grava, acertos, visivel, carregada;
    } casos[] = {
        {"no interest", Resposta::Yes, 'N', true, false, false, false},
        {"box closed", Resposta::Yes, 0, true, false, false, false},
        {"charged to the client, window closed unsaved", Resposta::Yes, 'C', true, true, false, false},
        {"No hides", Resposta::No, 'N', false, false, false, true},
        {"Cancel stays", Resposta::Cancel, 'N', false, false, true, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM prorrogacoes");
        Titulo t;
        t.mora = 2.5;
        t.valor = 1500;
        const qint64 id = tituloAberto(t);
        frmProrroga& w = abre(id, estacao());
        w.txMotivo->setText(QStringLiteral("cliente pediu"));
        // The expected date is read back from the box, so the figures below follow whatever the
        // loader proposed for this title.
        const QDate nova = lerDataDigitada(w.txdata_atual->text());
        const double dias = t.vencimento.daysTo(nova);
        // Simple interest on a 30-day month: 2.5 % of 1500 is 37.50 a month, or 1.25 a day, so ten
        // days would come to 12.50.
        const double juros = 2.5 * 1500 / 100 / 30 * dias;
        w.show();
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(c.confirma);
        // Has to be alive before the click, which may open the question box and, for 'C', the
        // adjustments window.
        Respondedor r(c.letra);
        w.cmdProrroga->click();
        processa();

        // Fatal on purpose: the next lines index the first message.
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens[0].texto, QStringLiteral("Deseja realmente prorrogar este título?"));
        EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Prorrogar"));
        EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNoCancel);
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Nenhum);
        EXPECT_EQ(contaLinhas("prorrogacoes"), c.grava ? 1 : 0);
        // A refused confirmation must leave the old due date in the title as well as no extension
        // row.
        EXPECT_EQ(valor("SELECT vencimento FROM digitacao WHERE digitacao_id = ?", {id}).toDate(),
                  c.grava ? nova : t.vencimento);
        if (c.grava) {
            EXPECT_EQ(valor("SELECT motivo FROM prorrogacoes").toString(), QStringLiteral("cliente pediu"));
            // 2.5 % shows as a whole 3 %; the amount keeps 2.5.
            EXPECT_TRUE(r.pergunta.startsWith(QStringLiteral(" Prorrogar DUPLICATA D-1\r\nA prorrogação de ") +
                                              QString::number(dias) + QStringLiteral(" dias corrigida a 3% ao mês")))
                << r.pergunta.toStdString();
            EXPECT_TRUE(r.pergunta.contains(TextoDaCaixa(QStringLiteral("resultaria na mora de ") + MostraValor(juros))));
            // Exactly two messages: the question box and the adjustments window are real windows
            // and do not pass through prompter_.
            ASSERT_EQ(prompter_.mensagens.size(), 2);
            EXPECT_EQ(prompter_.mensagens[1].texto, QStringLiteral("Prorrogação Realizada com sucesso"));
            EXPECT_EQ(prompter_.mensagens[1].titulo, QStringLiteral("Parabéns!"));
            EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Informacao);
        } else {
            EXPECT_EQ(prompter_.mensagens.size(), 1);
            // After No or Cancel the interest question must not have been asked at all.
            EXPECT_TRUE(r.pergunta.isEmpty());
        }
        EXPECT_EQ(r.acertosVisto, c.acertos);
        if (c.acertos) {
            EXPECT_TRUE(r.acertosModal);
            // The adjustments window receives the same interest amount that the question quoted,
            // and a note naming the document.
            EXPECT_EQ(r.acertosValor, MostraValor(juros));
            EXPECT_EQ(r.acertosObs, QStringLiteral("(AUTO) Ref Prorrogação título: D-1"));
        }
        // Zero even for 'C', because Respondedor closed the adjustments window without saving it.
        EXPECT_EQ(conta(), 0);
        EXPECT_EQ(Janelas::carregada<frmProrroga>(), c.carregada);
        if (c.carregada) {
            EXPECT_EQ(Janelas::obter<frmProrroga>().isVisible(), c.visivel);
        }
        Janelas::descarregar<frmProrroga>();
        processa();
    }
}

TEST_F(FrmProrrogaTest, DatabaseFailureWritesNothingAndKeepsTheWindow) {
    const qint64 id = tituloAberto({});
    frmProrroga& w = abre(id, estacao());
    w.show();
    // Set after the title is created and loaded, so that what fails is the write made by the
    // click.
    recusaDigitacao();
    prompter_.respostas.enqueue(Resposta::Yes);
    Respondedor r('N');
    w.cmdProrroga->click();
    processa();
    EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
    // The list is not cleared in this test, so two entries also mean that loading showed no
    // message: the confirmation, then the error.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].titulo, QStringLiteral("Erro"));
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    ASSERT_TRUE(Janelas::carregada<frmProrroga>());
    EXPECT_TRUE(w.isVisible());
}

// The extension is written first; the adjustments window opens only once it is in. A
// write that fails, or finds the title extended elsewhere, opens nothing and saves nothing.
TEST_F(FrmProrrogaTest, ChargeToTheClientOnlyAfterTheExtensionIsWritten) {
    const struct {
        const char* caso;
        bool falha, outraEstacao;
        const char* mensagem;  // the second message shown, after the question
    } casos[] = {
        {"write fails", true, false, nullptr},
        {"extended elsewhere since the load", false, true, "Título já prorrogado em outra estação."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The refusal set by the first case must not last into the second, which creates a title
        // and updates digitacao itself.
        derrubaGatilhos();
        executa("DELETE FROM prorrogacoes");
        Titulo t;
        t.mora = 2;
        const qint64 id = tituloAberto(t);
        frmProrroga& w = abre(id, estacao());
        w.show();
        if (c.falha) recusaDigitacao();
        // Changes the due date behind the loaded window. Nothing else in the row is touched, so
        // the stored due date differing from the loaded one is what has to be noticed.
        if (c.outraEstacao) executa("UPDATE digitacao SET vencimento = '2026-03-27' WHERE digitacao_id = ?", {id});
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        Respondedor r('C');
        w.cmdProrroga->click();
        processa();
        // The interest question comes before the write, so it has been answered 'C' by the time
        // the write is refused. The adjustments window must still not follow.
        EXPECT_FALSE(r.pergunta.isEmpty());
        EXPECT_FALSE(r.acertosVisto);
        EXPECT_EQ(conta(), 0);
        EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
        ASSERT_EQ(prompter_.mensagens.size(), 2);
        // For the failed write only the number of messages is checked, not the error text.
        if (c.mensagem) {
            EXPECT_EQ(prompter_.mensagens[1].texto, QString::fromUtf8(c.mensagem));
        }
        EXPECT_TRUE(w.isVisible());
        Janelas::descarregar<frmProrroga>();
        processa();
    }
}

TEST_F(FrmProrrogaTest, NewDateThatIsNoDateIsRefused) {
    for (const char* data : {"", "31/02/2026"}) {
        SCOPED_TRACE(data);
        frmProrroga& w = abre(tituloAberto({}), estacao());
        w.show();
        // setText goes past the key handling, which lets text that is no date reach the click.
        w.txdata_atual->setText(QString::fromUtf8(data));
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        w.cmdProrroga->click();
        processa();
        // The confirmation comes first and the date is refused after the Yes. No Respondedor is
        // needed, since the interest question is not reached.
        ASSERT_EQ(prompter_.mensagens.size(), 2);
        EXPECT_EQ(prompter_.mensagens[1].texto, QStringLiteral("Data de vencimento inválida."));
        EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
        EXPECT_TRUE(w.isVisible());
    }
}

// Esc does nothing in this window, typed date or not; its close box asks before the typed
// date is dropped.
TEST_F(FrmProrrogaTest, EscDoesNothingAndTheCloseBoxAsksForATypedDate) {
    frmProrroga& w = abre(tituloAberto({}), estacao());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txdata_atual->clear();
    w.txdata_atual->setFocus();
    QTest::keyClicks(w.txdata_atual, "200326");
    prompter_.mensagens.clear();
    // Esc is sent to the date box, the button and the window itself, as each could handle the key
    // differently.
    for (QWidget* alvo : {static_cast<QWidget*>(w.txdata_atual), static_cast<QWidget*>(w.cmdProrroga),
                          static_cast<QWidget*>(&w)}) {
        QTest::keyClick(alvo, Qt::Key_Escape);
        processa();
        EXPECT_TRUE(w.isVisible()) << alvo->objectName().toStdString();
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Still the raw digits: keyClick delivers the key straight to its target without moving the
    // focus, so the box was not left and did not format the date.
    EXPECT_EQ(w.txdata_atual->text(), "200326");

    // No has to come first, because Yes unloads the window and w must not be used after that.
    for (const Resposta r : {Resposta::No, Resposta::Yes}) {
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(r);
        QCloseEvent fecha;
        // Sent to the native window handle, the way a click on the title bar's close box arrives,
        // and not through a call to close().
        QCoreApplication::sendEvent(w.windowHandle(), &fecha);
        processa();
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, kPerguntaDescartar);
        EXPECT_EQ(Janelas::carregada<frmProrroga>(), r == Resposta::No);
    }
    EXPECT_EQ(contaLinhas("prorrogacoes"), 0);
}

}  // namespace
