// The overview window and its bindings dialog: the run on screen, F12 to the clipboard, the
// dialog's ticks, value and close box, the expense link through the registry, F11 through
// the report target and the one warning after failed figures. With QUELVAR_CAPTURAS set,
// pictures of the overview after a run and of "Vincular Contas" are written there.
#include "../caixa_teste.h"
#include "alvos.h"
#include "frmReceitas.h"
#include "frm_despesasDescr.h"
#include "frmReceitasVincular.h"
#include "instala_tesouraria.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Fixture that drives the real windows with simulated clicks and keys over a small seeded
// database. SetUp seeds it and registers the windows, visao() fetches and shows the overview,
// clica() and processa() push an action through the event queue, and the tests then read the
// widgets' texts, the settings, the clipboard or the scripted prompter. Open windows and
// registered targets are state of the process, so they are cleared both before and after each
// test.
class VisaoGeralUi : public CaixaBanco {
protected:
    // The seed is chosen for figures that are easy to check: gross 1000 less net 950 is an income
    // of 50, the title falls due 45 days after its operation (2 March to 16 April), accounts 2 and
    // 3 get 300 and 40, and account 5 is a loan of 500 by its name and category 117.
    void SetUp() override {
        CaixaBanco::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the statements below would still run after a failed set-up.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
        executa("DELETE FROM operacao");
        executa("INSERT INTO operacao (cli_id, situacao, data_2, bruto, liquido) VALUES (1, 1, '2026-03-02', 1000, 950)");
        const qint64 op = escalar("SELECT MAX(operacao_id) FROM operacao").toLongLong();
        executa("INSERT INTO digitacao (esp, valor, vencimento, fechado, operacao_id, cli_id) VALUES (2, 1000, "
                "'2026-04-16', 1, ?, 1)",
                {op});
        linha(2, "300", QDate(2026, 3, 2));
        linha(3, "40", QDate(2026, 3, 3));
        executa("INSERT INTO contas (conta_id, nome) VALUES (5, 'EMPRESTIMO JOAO')");
        linha(5, "500", QDate(2026, 1, 5), 117);
    }
    // Windows are unloaded and their pending deletions carried out before the base class takes its
    // turn, so that no window outlives the database fixture.
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        CaixaBanco::TearDown();
    }
    // processEvents by itself leaves deleteLater requests waiting when no event loop is running,
    // so they are sent explicitly; the second pass handles whatever the deletions posted. Without
    // this a closed dialog could still exist when a test looks for it.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Fetches the window by its registered name, so a failure here points at the registration.
    // ASSERT needs a void function, hence the EXPECT.
    frmReceitas& visao() {
        auto* w = qobject_cast<frmReceitas*>(RegistroAlvos::janela("frmReceitas"));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    static QString t(frmReceitas& f, const char* caixa) { return f.caixa(QLatin1String(caixa))->text(); }
    static void clica(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        processa();
    }
    // The ASSERT leaves only this helper, not the test that called it. The grab and its size check
    // run even when no folder is named; only the saving depends on the variable.
    static void captura(QWidget& w, const char* nome) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        const QPixmap p = w.grab();
        EXPECT_EQ(p.size(), w.size()) << nome;
        const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            EXPECT_TRUE(p.save(pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
        }
    }
    frmReceitasVincular& dialogo() { return Janelas::obter<frmReceitasVincular>(); }
    // Finds the row by the account id kept in the item's user data, not by text or position, and
    // returns null when the account is not listed.
    static QListWidgetItem* conta(frmReceitasVincular& d, qint64 id) {
        for (int i = 0; i < d.lstContas->count(); ++i)
            if (d.lstContas->item(i)->data(Qt::UserRole).toLongLong() == id) return d.lstContas->item(i);
        return nullptr;
    }

    PastasTeste pastas_;
    // Today is 16 March 2026 in every test, which is the date both period boxes show when the
    // window opens.
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 16), QTime(9, 0))};
    // Plays the user: entradas and respostas must be queued before the action that asks, while
    // mensagens and perguntasEntrada keep what was shown or asked.
    PrompterRoteiro p_;
};

TEST_F(VisaoGeralUi, ExibirShowsTheFiguresOfThePeriod) {
    frmReceitas& f = visao();
    EXPECT_EQ(f.windowTitle(), "Visão geral da Carteira");
    EXPECT_EQ(f.TxOperacao_data_2_ini->text(), "16/03/2026");
    EXPECT_EQ(f.TxOperacao_data_2_fim->text(), "16/03/2026");
    // An empty box, not a zero, shows that opening the window runs no figures.
    EXPECT_EQ(t(f, "txBruto"), "");
    f.TxOperacao_data_2_ini->setText("01/03/2026");
    f.TxOperacao_data_2_fim->setText("31/03/2026");
    clica(f.cmdExibir);
    EXPECT_EQ(f.windowTitle(), "Visão geral da Carteira");
    EXPECT_TRUE(f.cmdExibir->isEnabled());
    EXPECT_EQ(t(f, "txBruto"), "R$ 1.000,00");
    EXPECT_EQ(t(f, "txApurado"), "R$ 50,00");
    EXPECT_EQ(t(f, "txavenc"), "R$ 1.000,00");
    EXPECT_EQ(t(f, "txpmp"), "45");
    // The compound rate for 30 days: (1000 / 950)^(30 / 45) - 1 is 3.47869 %, and the text is cut,
    // not rounded, to 3,4786.
    EXPECT_EQ(t(f, "txEfet"), "3,4786%");
    // A bare 0 without the currency sign is the text of a figure that has no binding.
    EXPECT_EQ(t(f, "txCapSocial"), "0");
    EXPECT_EQ(f.Label11->text(), "* Posição acima refere-se a data de: 31/03/2026");
    // One row for the loan account and one for the total. The name column drops the ten letters of
    // EMPRESTIMO and keeps the rest, hence the leading space.
    ASSERT_EQ(f.vg1->rowCount(), 2);
    EXPECT_EQ(f.vg1->item(0, 0)->text(), " JOAO");
    EXPECT_EQ(f.vg1->item(1, 1)->text(), "R$ 500,00");
    EXPECT_TRUE(f.imHappy->isVisible());
    EXPECT_FALSE(f.ImSad->isVisible());
    EXPECT_TRUE(p_.mensagens.isEmpty());
    captura(f, "visao_geral");
}

// "Período" holds today and has the focus as the window opens: typed digits replace its
// date, as after a Tab or a click into it.
TEST_F(VisaoGeralUi, ThePeriodBoxFocusedAtOpeningHasItsDateReplacedByTyping) {
    frmReceitas& f = visao();
    f.activateWindow();
    // Keyboard focus needs an active window, so the selection can only be checked after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    processa();
    QLineEdit* periodo = f.TxOperacao_data_2_ini;
    ASSERT_TRUE(periodo->hasFocus());
    EXPECT_EQ(periodo->selectedText(), "16/03/2026");
    QTest::keyClicks(periodo, "02032026");
    // The digits stand as typed while the box has the focus; the slashes are there once it has
    // been left, as the last check of this test shows.
    EXPECT_EQ(periodo->text(), "02032026");
    // Tab to "Até", then a click back into "Período": each selected whole.
    QTest::keyClick(periodo, Qt::Key_Tab);
    processa();
    EXPECT_EQ(f.TxOperacao_data_2_fim->selectedText(), "16/03/2026");
    // A click in the middle of a line edit normally just places the cursor, so a whole selection
    // here comes from the box's own handling.
    QTest::mouseClick(periodo, Qt::LeftButton, {}, QPoint(periodo->width() / 2, periodo->height() / 2));
    processa();
    ASSERT_TRUE(periodo->hasFocus());
    EXPECT_EQ(periodo->selectedText(), "02/03/2026");
}

TEST_F(VisaoGeralUi, TheFundButtonWithoutAnActionIsDisabled) {
    frmReceitas& f = visao();
    EXPECT_EQ(f.cmdFundo->text(), "Visualizar dados do fundo de recebíveis");
    EXPECT_FALSE(f.cmdFundo->isEnabled());
}

TEST_F(VisaoGeralUi, F12CopiesOneLinePerDay) {
    frmReceitas& f = visao();
    QGuiApplication::clipboard()->setText("antes");
    // A cancelled prompt, or a text that is no date, leaves the clipboard alone.
    p_.entradas.enqueue(std::nullopt);
    QTest::keyClick(&f, Qt::Key_F12);
    p_.entradas.enqueue(QString("32/03/2026"));
    QTest::keyClick(&f, Qt::Key_F12);
    // The first date is good and the second prompt is cancelled, so one accepted answer alone must
    // start nothing.
    p_.entradas.enqueue(QString("01/03/2026"));
    p_.entradas.enqueue(std::nullopt);
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "antes");
    EXPECT_EQ(t(f, "txBruto"), "");

    p_.entradas.enqueue(QString("01/03/2026"));
    p_.entradas.enqueue(QString("03/03/2026"));
    // Sent to a child box this time, not to the window: the key has to work wherever the focus is.
    QTest::keyClick(f.TxOperacao_data_2_ini, Qt::Key_F12);
    // The columns are the day, its income and the portfolio on that day. The operation of 2 March
    // gives 1000 - 950 = 50 on its own day only, while its title of 1000 stays in the portfolio on
    // the 3rd.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "01/03/2026\t0,00\t0,00\r\n02/03/2026\t50,00\t1.000,00\r\n03/03/2026\t0,00\t1.000,00\r\n");
    EXPECT_EQ(p_.perguntasEntrada.mid(p_.perguntasEntrada.size() - 2), (QStringList{"Data Inicial", "Data Final"}));
    // The listing moves the period through these same boxes, so they are left on the last day
    // listed.
    EXPECT_EQ(f.TxOperacao_data_2_ini->text(), "03/03/2026");
    EXPECT_EQ(f.TxOperacao_data_2_fim->text(), "03/03/2026");

    // The last day before the first: no run, an empty text.
    p_.entradas.enqueue(QString("05/03/2026"));
    p_.entradas.enqueue(QString("04/03/2026"));
    QTest::keyClick(&f, Qt::Key_F12);
    // Unlike a cancelled prompt, an empty range does replace the clipboard: the earlier listing
    // must be gone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(VisaoGeralUi, TheBindingsDialogStoresTicksAndValuesAndRecomputes) {
    frmReceitas& f = visao();
    f.TxOperacao_data_2_ini->setText("01/03/2026");
    f.TxOperacao_data_2_fim->setText("31/03/2026");
    QTest::mouseClick(f.caixa("txCapSocial"), Qt::LeftButton);
    processa();
    ASSERT_TRUE(Janelas::carregada<frmReceitasVincular>());
    frmReceitasVincular& d = dialogo();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "Vincular Contas");
    // The Tag tells the dialog which figure it binds. It is the box's name without "tx", and the
    // same word ends the settings key checked below.
    EXPECT_EQ(d.Tag, "CapSocial");
    ASSERT_NE(conta(d, 2), nullptr);
    EXPECT_EQ(conta(d, 2)->text(), "BANCO ALFA Ag: 0123 C/C: 4567");
    EXPECT_EQ(conta(d, 3)->text(), "COFRE");
    // Account 2 with 300 and account 3 with 40 make the 340 expected after the close.
    conta(d, 2)->setCheckState(Qt::Checked);
    conta(d, 3)->setCheckState(Qt::Checked);
    captura(d, "vincular_contas");
    clica(d.cmdVincular);
    // Mode 1 is a binding to accounts. Unticked accounts are written too, as False, beside the
    // ticked ones.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral\\CapSocial", "Modo"), "1");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral\\CapSocial", "2"), "True");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral\\CapSocial", "1"), "False");
    // The button has unloaded the dialog, so d must not be used from here on; each later opening
    // fetches its own reference.
    EXPECT_FALSE(Janelas::carregada<frmReceitasVincular>());
    EXPECT_EQ(t(f, "txCapSocial"), "R$ 340,00");  // the close ran the overview

    // Opened again: the ticks come back; closed by its box, nothing stored, still recomputed.
    QTest::mouseClick(f.caixa("txCapSocial"), Qt::LeftButton);
    processa();
    frmReceitasVincular& d2 = dialogo();
    EXPECT_EQ(conta(d2, 2)->checkState(), Qt::Checked);
    EXPECT_EQ(conta(d2, 1)->checkState(), Qt::Unchecked);
    // The untick and the new 60 tell the outcomes apart: 300 + 60 + 40 = 400 is right, a stored
    // untick would give 40 and a missing recomputation 340.
    conta(d2, 2)->setCheckState(Qt::Unchecked);
    linha(2, "60", QDate(2026, 3, 20));
    d2.close();
    processa();
    EXPECT_EQ(t(f, "txCapSocial"), "R$ 400,00");

    // A fixed value for the cash figure, shown as money when the dialog opens again.
    QTest::mouseClick(f.caixa("txCaixas"), Qt::LeftButton);
    processa();
    frmReceitasVincular& d3 = dialogo();
    EXPECT_EQ(d3.Tag, "Caixas");
    d3.txvalor->clear();
    // The x is refused while typing; the decimal comma is let through.
    QTest::keyClicks(d3.txvalor, "1500x,5");
    EXPECT_EQ(d3.txvalor->text(), "1500,5");
    clica(d3.cmdSalvar);
    EXPECT_EQ(t(f, "txCaixas"), "R$ 1.500,50");
    QTest::mouseClick(f.caixa("txCaixas"), Qt::LeftButton);
    processa();
    frmReceitasVincular& d4 = dialogo();
    EXPECT_EQ(d4.txvalor->text(), "R$ 1.500,50");
    d4.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d4));
    // Gaining the focus turns the money text back into the plain number for editing, which is why
    // the dialog was activated first.
    d4.txvalor->setFocus();
    processa();
    EXPECT_EQ(d4.txvalor->text(), "1500,5");

    // "Vincular" with nothing ticked removes the binding.
    clica(d4.cmdVincular);
    // The figure had a fixed value until now. Its mode goes as well, so the box returns to the
    // bare 0 of an unbound figure.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral\\Caixas", "Modo"), "");
    EXPECT_EQ(t(f, "txCaixas"), "0");
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

// A value typed is kept when the close question is answered No: the dialog, active again
// once the question is gone, does not read the stored value back over it.
TEST_F(VisaoGeralUi, AValueTypedSurvivesTheCloseQuestionAnsweredNo) {
    // Mode 2 is a fixed amount, kept in Valor. It is stored before the dialog opens so that there
    // is an old value that could come back over the typed one.
    SaveStrings(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral\\Caixas",
                {{QStringLiteral("Modo"), QStringLiteral("2")}, {QStringLiteral("Valor"), QStringLiteral("1500,5")}});
    frmReceitas& f = visao();
    QTest::mouseClick(f.caixa("txCaixas"), Qt::LeftButton);
    processa();
    frmReceitasVincular& d = dialogo();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.txvalor->setFocus();
    d.txvalor->selectAll();
    QTest::keyClicks(d.txvalor, "2750");
    ASSERT_EQ(d.txvalor->text(), "2750");

    p_.respostas.enqueue(Resposta::No);
    QCloseEvent fecha;
    // Sent to the native window handle, so the close reaches the dialog the way one from the
    // window system does, not through a call of close().
    QCoreApplication::sendEvent(d.windowHandle(), &fecha);
    processa();
    ASSERT_EQ(p_.mensagens.size(), 1);
    ASSERT_TRUE(d.isVisible());
    // The question's box gone, the dialog is the active window again.
    f.activateWindow();
    // Moving the activation to the overview and back gives the dialog the same loss and return
    // that a question box would cause.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    processa();
    EXPECT_EQ(d.txvalor->text(), "2750");
    clica(d.cmdSalvar);
    // The saved text shows that the typed value was kept as data too, not just on screen.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral\\Caixas", "Valor"), "2750");
}

TEST_F(VisaoGeralUi, TheExpenseLinkOpensTheExpenseControlWithThePeriod) {
    // Without the expense window the link is off.
    RegistroAlvos::remover("frm_despesasDescr");
    frmReceitas& f = visao();
    EXPECT_FALSE(f.caixa("txDespesas")->isEnabled());
    EXPECT_FALSE(f.Label10->isEnabled());
    f.close();
    processa();

    // The first window is closed before the targets are registered again, so the second one opens
    // with the expense window available.
    InstalaTesouraria();
    frmReceitas& g = visao();
    ASSERT_TRUE(g.caixa("txDespesas")->isEnabled());
    g.TxOperacao_data_2_ini->setText("02/03/2026");
    g.TxOperacao_data_2_fim->setText("31/03/2026");
    QTest::mouseClick(g.Label10, Qt::LeftButton);
    processa();
    auto* despesas = qobject_cast<frm_despesasDescr*>(Janelas::achar("frm_despesasDescr"));
    ASSERT_NE(despesas, nullptr);
    EXPECT_TRUE(despesas->isVisible());
    EXPECT_EQ(despesas->Txdata_lancni->text(), "02/03/2026");
    EXPECT_EQ(despesas->Txdata_lancfim->text(), "31/03/2026");
    // The grids wait for "Exibir".
    EXPECT_EQ(despesas->historicos().linhas(), 0);
    // The figure opens it as well, on the period then in the boxes.
    g.TxOperacao_data_2_ini->setText("03/03/2026");
    QTest::mouseClick(g.caixa("txDespesas"), Qt::LeftButton);
    processa();
    // Read through the pointer of the first opening: the second click must bring the new date into
    // that same window.
    EXPECT_EQ(despesas->Txdata_lancni->text(), "03/03/2026");
}

TEST_F(VisaoGeralUi, F11PrintsThroughTheReportAndEscCloses) {
    // The target registered below writes here through a reference, so it may only be called while
    // this test body is running.
    QVariantList pedido;
    RegistroAlvos::registrar("frmRelatorioHTML.relatorio_impressao_visao",
                             [&pedido](const QVariantList& a) { pedido = a; });
    frmReceitas& f = visao();
    // The key goes to the button, not to the window, and must still reach the report.
    QTest::keyClick(f.cmdExibir, Qt::Key_F11);
    ASSERT_EQ(pedido.size(), 1);
    EXPECT_EQ(pedido[0].toInt(), 0);
    QTest::keyClick(&f, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmReceitas>());
}

TEST_F(VisaoGeralUi, FailedFiguresGiveOneWarningAfterTheRun) {
    executa("RENAME TABLE historico_cat TO historico_cat_fora");
    // Gives the table its name back on each way out of the test, including the early return of a
    // failed ASSERT; left renamed, it would break later tests on the same database.
    struct Volta {
        ~Volta() { executa("RENAME TABLE historico_cat_fora TO historico_cat"); }
    } volta;
    frmReceitas& f = visao();
    clica(f.cmdExibir);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Alguns números não puderam ser calculados.");
    EXPECT_EQ(f.windowTitle(), "Visão geral da Carteira");
    EXPECT_TRUE(f.cmdExibir->isEnabled());
    p_.entradas.enqueue(QString("01/03/2026"));
    p_.entradas.enqueue(QString("03/03/2026"));
    QTest::keyClick(&f, Qt::Key_F12);
    EXPECT_EQ(p_.mensagens.size(), 2);  // one for the whole listing
    // Failed figures cost no line: 1, 2 and 3 March are each listed.
    EXPECT_EQ(QGuiApplication::clipboard()->text().count("\r\n"), 3);
}

}  // namespace
