/*
 * Checks that the preview window asks before typed changes are dropped, and stops asking once they
 * are in a file. One window goes through three Esc presses: after typing, after a save without a
 * file, and after a real save. Answers and file names are queued in the scripted prompter before
 * the step that uses them, and its message count shows whether a question was asked.
 */
#include "frmProcura.h"

#include "comportamento_janelas.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::PastasTeste;
using quelvar::teste::PrompterRoteiro;

namespace {

class FrmProcuraTest : public ::testing::Test {
protected:
    void SetUp() override { Janelas::descarregarTodas(); }
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The deferred deletions are sent explicitly, because processEvents alone may leave them
    // pending.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    PastasTeste pastas_;
    PrompterRoteiro p_;
};

TEST_F(FrmProcuraTest, EditsInThePreviewAreAskedAboutUntilSavedToAFile) {
    frmProcura& w = Janelas::obter<frmProcura>();
    w.DefineTextoRtb("CONTRATO");
    w.show();
    w.activateWindow();
    // Focus and key handling depend on the window being active, which the window system may grant
    // late.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.rtb1->setFocus();
    QTest::keyClicks(w.rtb1, " ALTERADO");

    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.rtb1, Qt::Key_Escape);
    processa();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, kPerguntaDescartar);
    ASSERT_TRUE(Janelas::carregada<frmProcura>());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.rtb1->toPlainText().contains("ALTERADO"));

    // A save answered with no file saves nothing: still asked.
    w.Salvar();
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.rtb1, Qt::Key_Escape);
    processa();
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_TRUE(w.isVisible());

    const QString arquivo = pastas_.caminho("previa.rtf");
    p_.arquivos.enqueue(arquivo);
    w.Salvar();
    ASSERT_TRUE(QFile::exists(arquivo));
    QTest::keyClick(w.rtb1, Qt::Key_Escape);
    processa();
    // The count stays at 2, so this Esc asked nothing, and the window was unloaded.
    EXPECT_EQ(p_.mensagens.size(), 2);
    EXPECT_FALSE(Janelas::carregada<frmProcura>());
}

}  // namespace
