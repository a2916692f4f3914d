// The repurchase window: its loader as a target, the boxes in their formats and locked,
// the repurchase area kept across loads, the total and partial options, the amount box
// on leaving it, the click with the late-interest window after the commit, Esc, and the
// captions fitting their controls (with a picture when QUELVAR_CAPTURAS names a folder).
#include "frmRecompra.h"

#include "../titulo_detalhe_teste.h"
#include "alvos.h"
#include "frm_titulos_aux.h"
#include "instala_recompra.h"
#include "janelas.h"
#include "recompra.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Takes the repurchase window from its loader target to the rows that a confirmed repurchase
// writes. The fixture empties the tables and the target registry, then installs the repurchase
// targets; abre shows the window and loads a title into it. A second abre on a loaded window
// reuses it, which is how the tests see what survives a change of title. Messages collect in
// prompter_, while real modal windows are handled by a callback queued through naJanelaModal
// before the call that opens them.
const QString kAlvoFrmRecompra = QStringLiteral("frmRecompra");

class FrmRecompraTest : public TituloDetalheBanco {
protected:
    void SetUp() override {
        TituloDetalheBanco::SetUp();
        // A fatal failure in the base SetUp does not stop this function by itself.
        if (HasFatalFailure()) return;
        // Tests count the rows of entradas, so it must start empty.
        for (const char* t : {"caixa_nova", "entradas"}) executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Windows left loaded go first, then the old targets, and only then are the targets under
        // test installed.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRecompra();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        // One test registers callbacks that capture its local variables by reference. Clearing the
        // registry keeps them from being called after those locals are gone.
        RegistroAlvos::limpar();
        TituloDetalheBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        // processEvents() by itself does not carry out deleteLater() requests made outside an
        // event loop, so they are sent explicitly. The second pass runs whatever the deletions
        // posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // As an opener does it: shown, then loaded.
    static frmRecompra& abre(qint64 id = kTitulo) {
        auto* w = qobject_cast<frmRecompra*>(RegistroAlvos::janela(kAlvoFrmRecompra));
        EXPECT_NE(w, nullptr);
        w->show();
        // A static helper that returns a reference cannot use ASSERT, which needs a void function,
        // hence the EXPECT checks.
        EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmRecompra + ".CarregaTit", {QVariant::fromValue<qlonglong>(id)}));
        w->activateWindow();
        // The focus tests need an active window: without one, hasFocus() is false whatever
        // setFocus() was given.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    // Moves the focus from `de` to `para`, as a Tab does.
    static void sai(QWidget* de, QWidget* para) {
        // The focus must really be in `de` first, otherwise no focus-out event is sent and the
        // formatting on leaving does not run.
        de->setFocus();
        processa();
        para->setFocus();
        processa();
    }
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        // Call this before the action that opens the modal window. The zero timer fires once that
        // window's event loop runs, and f is captured by value because this function has returned
        // by then.
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }
};

TEST_F(FrmRecompraTest, LoadsTheTitleLockedAndOpensWithAnEmptyRepurchaseArea) {
    frmRecompra& w = abre();
    EXPECT_EQ(w.windowTitle(), "Recompra");
    // Late interest is 1.234,56 at 4,5 % a month over 30 days: 55.5552 / 30 × 5 = 9.2592, shown as
    // R$ 9,26. Five days after 05/03 is 10/03, while the return date box proposes 12/03, so the
    // two do not come from the same date.
    const QList<std::pair<QLineEdit*, QString>> caixas = {
        {w.txdigitacao_id, QString::number(kTitulo)},
        {w.txvalor, "R$ 1.234,56"},
        {w.txvencimento, "05/03/2026"},
        {w.txdocto, "NF-123/1"},
        {w.txbanco, "237"},
        {w.txagencia, "1234"},
        {w.txcmp, "018"},
        {w.txmora, "4,5"},
        {w.txdesc_2, "12,5"},
        {w.txcustodia, "3,25"},
        {w.txcnpj_cpf, "13579246000101"},
        {w.txsacado, "MERCADO DELTA LTDA"},
        {w.txemissao, "20/02/2026"},
        {w.txobservacao, "ENTREGA PARCIAL"},
        {w.txnosso_numero, "00012345"},
        {w.txcnc7, "Ausente"},
        {w.txvencOrg, "27/02/2026"},
        {w.txdtbaixa, ""},
        {w.txdtTransf, "03/03/2026"},
        {w.txTipoBaixa, "Não Baixado"},
        // 5 days overdue on the server at 4,5 % a month.
        {w.txMoraValor, "R$ 9,26"},
        {w.txvalorRec, ""},
        {w.txdata_dev, "12/03/2026"},
    };
    for (const auto& [caixa, texto] : caixas) EXPECT_EQ(caixa->text(), texto) << caixa->objectName().toStdString();
    // Covers line edits that the table above does not list, so a box added to the window is
    // expected to be read-only unless it is excepted here.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) {
        if (e != w.txvalorRec && e != w.txdata_dev && e != w.txop) {
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
        }
    }
    // Open for typing because the partial option is the one checked at first.
    EXPECT_FALSE(w.txvalorRec->isReadOnly());
    EXPECT_EQ(w.txesp->currentText(), "N");
    EXPECT_EQ(w.cbconta_id->currentText(), "BANCO ITAU Ag: 0123 C/C: 45678-9");
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    EXPECT_EQ(w.cmbContas->count(), 4);
    EXPECT_TRUE(w.opRecPar->isChecked());
    EXPECT_FALSE(w.opRecOp->isEnabled());
    EXPECT_FALSE(w.txop->isEnabled());
    // The letters' chooser does not exist yet.
    EXPECT_FALSE(w.cmd_rec->isEnabled());
    EXPECT_TRUE(w.cmdRecompra->isEnabled());
    EXPECT_EQ(w.tag(), "2");
    EXPECT_EQ(w.operacao(), QString::number(kOperacao));

    // The value can be typed only while the operation is open; the kind is shown, not chosen.
    altera("fechado = 0", {});
    // Loaded again so that the window takes up the changed operation. w still refers to the same
    // window afterwards.
    abre();
    EXPECT_FALSE(w.txvalor->isReadOnly());
    w.txesp->setFocus();
    // The combo box is not locked by being disabled: it can be given a key, and its choice must
    // stay as it was.
    QTest::keyClick(w.txesp, Qt::Key_Down);
    EXPECT_EQ(w.txesp->currentText(), "N");

    // Another title replaces the title part and keeps the repurchase area.
    w.opRecTot->click();
    w.txdata_dev->setText("16/03/2026");
    w.cmbContas->setCurrentIndex(1);
    const qint64 outroId = outro("D-9", 250, 0);
    abre(outroId);
    EXPECT_EQ(w.txdocto->text(), "D-9");
    EXPECT_EQ(w.txvalor->text(), "R$ 250,00");
    EXPECT_EQ(w.cbconta_id->currentIndex(), -1);
    EXPECT_TRUE(w.opRecTot->isChecked());
    // This amount was copied from the first title when the total option was clicked; loading a
    // title worth R$ 250,00 does not recompute it.
    EXPECT_EQ(w.txvalorRec->text(), "R$ 1.234,56");
    EXPECT_EQ(w.txdata_dev->text(), "16/03/2026");
    EXPECT_EQ(w.cmbContas->currentIndex(), 1);
}

TEST_F(FrmRecompraTest, ATitleThatIsNotFoundLeavesNothingToRepurchase) {
    frmRecompra& w = abre();
    prompter_.mensagens.clear();
    // An id with no title behind it. The load clears the boxes that the first title had filled, so
    // nothing of that title can be repurchased by mistake.
    abre(77);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Título não encontrado ou excluído!");
    EXPECT_EQ(w.txdigitacao_id->text(), "");
    EXPECT_EQ(w.txdocto->text(), "");
    EXPECT_FALSE(w.cmdRecompra->isEnabled());
    // Called directly because click() on a disabled button does nothing. The handler has to refuse
    // by itself, without a further message.
    w.cmdRecompra_Click();
    EXPECT_EQ(prompter_.mensagens.size(), 1);
}

TEST_F(FrmRecompraTest, DocumentPickerLoadsTheChosenTitleOrUnloadsTheWindow) {
    // Queued before the loader is called, since the loader blocks while the picker is open.
    naJanelaModal([](QWidget* m) {
        auto* p = qobject_cast<frm_titulos_aux*>(m);
        ASSERT_NE(p, nullptr);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    // Id 0 asks for the document picker. abre is not used here, as it would wait for and return a
    // window that the cancelled pick has unloaded.
    RegistroAlvos::chamar(kAlvoFrmRecompra + ".CarregaTit", {QVariant::fromValue<qlonglong>(0)});
    processa();
    EXPECT_FALSE(Janelas::carregada<frmRecompra>());

    naJanelaModal([](QWidget* m) {
        auto* p = qobject_cast<frm_titulos_aux*>(m);
        ASSERT_NE(p, nullptr);
        p->txDocto->setText("NF-123/1");
        p->cmdProcura->click();
        // Return on the result list takes the document found, and the loader then goes on with its
        // id.
        QTest::keyClick(p->lsResultados, Qt::Key_Return);
    });
    RegistroAlvos::chamar(kAlvoFrmRecompra + ".CarregaTit", {QVariant::fromValue<qlonglong>(0)});
    ASSERT_TRUE(Janelas::carregada<frmRecompra>());
    EXPECT_EQ(Janelas::obter<frmRecompra>().carregado(), kTitulo);
}

TEST_F(FrmRecompraTest, TotalAndPartialOptionsAndTheAmountBox) {
    frmRecompra& w = abre();
    // The typed 300 is replaced by the full title value on choosing total. Going back to partial
    // unlocks the box but does not bring the 300 back.
    w.txvalorRec->setText("300");
    w.opRecTot->click();
    EXPECT_TRUE(w.txvalorRec->isReadOnly());
    EXPECT_EQ(w.txvalorRec->text(), "R$ 1.234,56");
    w.opRecPar->click();
    EXPECT_FALSE(w.txvalorRec->isReadOnly());
    EXPECT_EQ(w.txvalorRec->text(), "R$ 1.234,56");

    // The title is worth 1.234,56. An amount below it stays partial, an equal one switches to
    // total and locks the box, and 1.500,00 is formatted but draws the warning. Text that is no
    // number stays as typed, with no message.
    const struct {
        const char* digitado;
        const char* fica;
        bool total;
        bool aviso;
    } casos[] = {
        {"400", "R$ 400,00", false, false},
        {"1234,56", "R$ 1.234,56", true, false},
        {"1500", "R$ 1.500,00", false, true},
        {",,", ",,", false, false},
        {"-", "-", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // Undoes the lock left by the case that switched to total, so every case starts from the
        // partial option.
        w.opRecPar->click();
        prompter_.mensagens.clear();
        w.txvalorRec->setText(c.digitado);
        sai(w.txvalorRec, w.txdata_dev);
        EXPECT_EQ(w.txvalorRec->text(), c.fica);
        EXPECT_EQ(w.opRecTot->isChecked(), c.total);
        EXPECT_EQ(w.txvalorRec->isReadOnly(), c.total);
        ASSERT_EQ(prompter_.mensagens.size(), c.aviso ? 1 : 0);
        if (c.aviso) {
            EXPECT_EQ(prompter_.mensagens[0].texto, "O valor da recompra é superior ao valor do título!");
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
            // sai moved the focus to the date box, so having it here means that the warning
            // brought it back.
            EXPECT_TRUE(w.txvalorRec->hasFocus());
        }
    }
    // Typed keys: values in the amount, digits in the date.
    w.opRecPar->click();
    w.txvalorRec->clear();
    QTest::keyClicks(w.txvalorRec, "1a2,5-x");
    // Letters are dropped; digits, the comma and the minus are kept, the minus even after the
    // digits. The filter works on single keys and does not check that the result is a number.
    EXPECT_EQ(w.txvalorRec->text(), "12,5-");
    w.txdata_dev->clear();
    QTest::keyClicks(w.txdata_dev, "13/03a2026");
    // Slashes are dropped along with letters; they come back when the box is left.
    EXPECT_EQ(w.txdata_dev->text(), "13032026");
    sai(w.txdata_dev, w.txvalorRec);
    EXPECT_EQ(w.txdata_dev->text(), "13/03/2026");
}

// Overdue title: the confirmation, the commit, then the late-interest window modally on
// the credit account and the posting date, then the success message; the window closes.
TEST_F(FrmRecompraTest, ClickRepurchasesThenOpensTheLateInterestWindow) {
    // A plain QWidget registered under the name frm_mora, so the test sees what the repurchase
    // window passes to it and when.
    QWidget mora;
    QVariantList recebidos;
    // -1 means that the loader below was not called at all, which differs from a title not yet
    // written off.
    int baixadoNaAbertura = -1;
    RegistroAlvos::registrarJanela("frm_mora", [&] { return static_cast<QObject*>(&mora); });
    RegistroAlvos::registrar("frm_mora.Carregadoc", [&](const QVariantList& a) {
        recebidos = a;
        // Read from the database while the loader runs, so 1 shows that the repurchase was already
        // written when the late-interest window was being filled.
        baixadoNaAbertura =
            db::escalar(strConn() + ";", "SELECT baixado FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toInt();
    });
    frmRecompra& w = abre();
    w.txvalorRec->setText("400");
    sai(w.txvalorRec, w.txdata_dev);
    // Chosen by the account id held as item data, not by position. The same 3 must arrive at the
    // loader.
    w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(3)));
    bool modal = false;
    naJanelaModal([&](QWidget* m) {
        // Hiding the widget ends its modal loop, which lets the click finish and show the success
        // message.
        modal = m == &mora;
        m->hide();
    });
    w.cmdRecompra->click();
    processa();
    EXPECT_TRUE(modal);
    EXPECT_EQ(recebidos, (QVariantList{kTitulo, 3, QDate(2026, 3, 12)}));
    EXPECT_EQ(baixadoNaAbertura, 1);
    QStringList vistas;
    for (const MensagemMostrada& m : prompter_.mensagens) vistas << m.texto;
    // The order is part of the check: confirmation, question about late interest, success. The
    // list was not cleared, so opening the window must have shown nothing.
    EXPECT_EQ(vistas, (QStringList{"Deseja Realmente Efetivar a Recompra?",
                                   "O título NF-123/1 do sacado: MERCADO DELTA LTDA está vencido, deseja incidir "
                                   "mora sobre o título?",
                                   "Recompra Realizada com Sucesso!"}));
    EXPECT_FALSE(Janelas::carregada<frmRecompra>());
    // Leaves out the title itself, so the row found is the one created for the remainder: 1.234,56
    // − 400,00 = 834,56. The cast to text compares the stored decimals exactly, without floating
    // point.
    QSqlQuery q = db::executar(strConn(), "SELECT CAST(valor AS CHAR), conta_id, observacao FROM digitacao WHERE "
                                          "digitacao_id <> ?",
                               {kTitulo});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "834.5600");
    EXPECT_EQ(q.value(1).toLongLong(), kContaItau);
    EXPECT_EQ(q.value(2).toString(), "RESTANTE DA RECOMPRA PARCIAL (R$ 1.234,56) - (R$ 400,00).");

    // The next opener gets a fresh window; the title is now refused.
    frmRecompra& nova = abre();
    EXPECT_EQ(nova.txdtbaixa->text(), "12/03/2026");
    EXPECT_EQ(nova.txvalorRec->text(), "");
    nova.opRecTot->click();
    nova.cmbContas->setCurrentIndex(0);
    prompter_.mensagens.clear();
    nova.cmdRecompra->click();
    // The confirmation is asked first and the refusal follows as the second message.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Operação Negada");
    EXPECT_TRUE(nova.isVisible());
    // The single row comes from the first repurchase; the refused one added nothing.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 1);
}

TEST_F(FrmRecompraTest, RefusalMovesTheFocusAndKeepsTheWindow) {
    frmRecompra& w = abre();
    w.opRecTot->click();
    w.cmdRecompra->click();
    processa();
    // One message in all, so the missing account is reported before the confirmation is asked.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Selecione uma conta.");
    EXPECT_TRUE(w.cmbContas->hasFocus());
    EXPECT_TRUE(w.isVisible());
    w.opRecPar->click();
    w.txvalorRec->clear();
    w.cmdRecompra->click();
    processa();
    // No account has been chosen yet, still the message is about the amount, so the amount is
    // checked before the account.
    EXPECT_EQ(prompter_.mensagens.last().texto, "Entre com o valor da recompra");
    EXPECT_TRUE(w.txvalorRec->hasFocus());
}

TEST_F(FrmRecompraTest, EscapeHidesAndUnloadsWritingNothing) {
    frmRecompra& w = abre();
    w.txvalorRec->setText("400");
    QTest::keyClick(w.txvalorRec, Qt::Key_Escape);
    // Runs the pending deletion before the test asks whether the window is still loaded.
    processa();
    EXPECT_FALSE(Janelas::carregada<frmRecompra>());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 0);
}

// The window fits a screen of 1024 by 768, every caption is shown whole and no two
// controls overlap.
TEST_F(FrmRecompraTest, CaptionsFitAndControlsDoNotOverlap) {
    frmRecompra& w = abre();
    processa();
    EXPECT_LE(w.layout()->sizeHint().width(), 1024);
    // Leaves 68 of the 768 pixels for what lies outside the layout, such as the title bar.
    EXPECT_LE(w.layout()->sizeHint().height(), 700);
    QList<QWidget*> controles;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // Hidden controls may share a place with visible ones, so they are left out of both
        // checks.
        if (!c->isVisible() || c->parentWidget() == nullptr) continue;
        if (qobject_cast<QLabel*>(c) || qobject_cast<QAbstractButton*>(c) || qobject_cast<QLineEdit*>(c) ||
            qobject_cast<QComboBox*>(c))
            controles << c;
        if (auto* l = qobject_cast<QLabel*>(c)) {
            // The size hint is the width that the whole text needs with the current font and
            // style; a narrower control would cut it off.
            EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
        }
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    }
    for (int i = 0; i < controles.size(); ++i)
        for (int k = i + 1; k < controles.size(); ++k) {
            // Controls may sit in different containers, so their positions are brought into the
            // window's coordinates before being compared.
            const QRect a(controles[i]->mapTo(&w, QPoint()), controles[i]->size());
            const QRect b(controles[k]->mapTo(&w, QPoint()), controles[k]->size());
            // A control that contains another necessarily intersects it, as with an editable combo
            // box and its line edit.
            if (controles[i]->isAncestorOf(controles[k]) || controles[k]->isAncestorOf(controles[i])) continue;
            EXPECT_FALSE(a.intersects(b)) << controles[i]->objectName().toStdString() << " / "
                                          << controles[k]->objectName().toStdString();
        }
    // Without the variable no file is written, and the checks above do not depend on it.
    if (const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS"); !pasta.isEmpty()) {
        QDir().mkpath(pasta);
        EXPECT_TRUE(w.grab().save(pasta + "/frmRecompra.png"));
    }
}

}  // namespace
