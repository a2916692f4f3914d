/*
 * Drives the CNAB message window from its menu item and checks the list on screen against the
 * table after inserts, deletes and Esc. The fixture empties the table, stores three messages and
 * then opens the window, so a test starts with a filled list. lista() reads the widget and
 * doBanco() reads the table, both in display order, so comparing them checks content and sorting
 * together. Questions the window asks land in prompter_, whose answers must be queued beforehand.
 */
#include "../nav_teste.h"
#include "comportamento_janelas.h"
#include "frmMensagensCnab.h"
#include "janelas.h"
#include "mensagens_cnab.h"
#include "navegacao.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmMensagensCnabTest : public NavegacaoBanco {
protected:
    void SetUp() override {
        NavegacaoBanco::SetUp();
        Janelas::descarregarTodas();
        db::executar(quelvar::strConn, "DELETE FROM mensagem_cnab");
        // Stored out of alphabetical order on purpose, and before the menu item runs, so that the
        // list filled on opening has something to sort.
        for (const char* t : {"Protestar em 5 dias", "Cobrar juros de mora", "Nao receber apos vencimento"})
            InsereMensagemCnab(quelvar::strConn, t);
        InstalaNavegacao();
        ExecutaItemMenu("mnumensCNAB");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Deferred deletions are not carried out by a plain return to the test, so they are
        // flushed here, before the base fixture is taken down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NavegacaoBanco::TearDown();
    }
    // obter loads the window when none is loaded, so a check that the window is gone must use
    // Janelas::carregada instead.
    static frmMensagensCnab& janela() { return Janelas::obter<frmMensagensCnab>(); }
    static QStringList lista() {
        QStringList r;
        for (int i = 0; i < janela().lsmensagem->count(); ++i) r << janela().lsmensagem->item(i)->text();
        return r;
    }
    static QStringList doBanco() {
        QStringList r;
        for (const MensagemCnab& m : ListaMensagensCnab(quelvar::strConn)) r << m.mensagem;
        return r;
    }
};

TEST_F(FrmMensagensCnabTest, OpensFromTheMenuWithTheSortedListAndEachEntrysId) {
    frmMensagensCnab& w = janela();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Mensagens CNAB");
    EXPECT_EQ(w.findChild<QPushButton*>("cmdInserir")->text(), "Inserir");
    EXPECT_EQ(w.findChild<QLineEdit*>("txMensagem")->maxLength(), 255);
    EXPECT_EQ(w.Label1->text(), "Digite uma mensagem para CNAB:");
    EXPECT_EQ(w.Label2->text(), "Mensagens CNAB:");
    EXPECT_EQ(lista(), (QStringList{"Cobrar juros de mora", "Nao receber apos vencimento", "Protestar em 5 dias"}));
    const QList<MensagemCnab> banco = ListaMensagensCnab(quelvar::strConn);
    // Pairing by row number works because the list and the query share one order; the id kept
    // under Qt::UserRole ties an entry to its row.
    for (int i = 0; i < banco.size(); ++i)
        EXPECT_EQ(w.lsmensagem->item(i)->data(Qt::UserRole).toLongLong(), banco[i].id);
    EXPECT_TRUE(textosLog().isEmpty());  // the item writes no log row
}

TEST_F(FrmMensagensCnabTest, InsertStoresOnlySixOrMoreCharactersAtTheirSortedPlace) {
    frmMensagensCnab& w = janela();
    const struct {
        // The limit counts characters, spaces included: "Baixa" and "abc  " have 5 and are
        // refused, "Baixar" and "     x" have 6 and are stored untrimmed.
        const char* texto;
        bool guarda;
    } casos[] = {{"Baixa", false}, {"Baixar", true}, {"     x", true}, {"abc  ", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // Taken anew for each case, since accepted texts stay in the table: it holds 3, 3, 4 and 5
        // rows before the four cases.
        const QStringList antes = doBanco();
        w.txMensagem->setText(c.texto);
        QTest::mouseClick(w.cmdInserir, Qt::LeftButton);
        if (c.guarda) {
            EXPECT_EQ(doBanco().size(), antes.size() + 1);
            EXPECT_TRUE(w.txMensagem->text().isEmpty());
        } else {
            EXPECT_EQ(doBanco(), antes);
            EXPECT_EQ(w.txMensagem->text(), c.texto);  // stays in the box
        }
        EXPECT_EQ(lista(), doBanco());
    }
    EXPECT_EQ(lista().indexOf("Baixar"), 1);  // between "     x" and "Cobrar..."
    // A text that is too short is refused without a message.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmMensagensCnabTest, DeleteKeyRemovesTheSelectedEntryAndNothingWithoutOne) {
    frmMensagensCnab& w = janela();
    w.lsmensagem->setFocus();
    w.lsmensagem->clearSelection();
    // Clearing the selection leaves the current item in place, so both are reset to get a list
    // with no entry to delete.
    w.lsmensagem->setCurrentItem(nullptr);
    QTest::keyClick(w.lsmensagem, Qt::Key_Delete);
    EXPECT_EQ(doBanco().size(), 3);

    // Row 1 of the sorted list is "Nao receber apos vencimento", the entry missing from the
    // expected result below.
    w.lsmensagem->setCurrentRow(1);
    QTest::keyClick(w.lsmensagem, Qt::Key_Backspace);  // other keys do nothing
    EXPECT_EQ(doBanco().size(), 3);
    QTest::keyClick(w.lsmensagem, Qt::Key_Delete);
    EXPECT_EQ(doBanco(), (QStringList{"Cobrar juros de mora", "Protestar em 5 dias"}));
    EXPECT_EQ(lista(), doBanco());
    // Delete in the entry box is the box's own key.
    w.txMensagem->setText("abcdef");
    // setText leaves the cursor at the end, where Delete would have nothing to remove; from
    // position 0 it takes the "a".
    w.txMensagem->setCursorPosition(0);
    QTest::keyClick(w.txMensagem, Qt::Key_Delete);
    EXPECT_EQ(w.txMensagem->text(), "bcdef");
    EXPECT_EQ(doBanco().size(), 2);
}

TEST_F(FrmMensagensCnabTest, EscAnywhereHidesAndUnloadsTheWindow) {
    for (const char* controle : {"txMensagem", "lsmensagem"}) {
        SCOPED_TRACE(controle);
        // The fixture opened the window for the first pass; that pass unloads it, so the second
        // must open it again.
        if (!Janelas::carregada<frmMensagensCnab>()) ExecutaItemMenu("mnumensCNAB");
        frmMensagensCnab& w = janela();
        QWidget* c = w.findChild<QWidget*>(controle);
        ASSERT_NE(c, nullptr);
        QTest::keyClick(c, Qt::Key_Escape);
        // Checked before events are processed, because w must not be used once the window has been
        // deleted.
        EXPECT_FALSE(w.isVisible());
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(Janelas::carregada<frmMensagensCnab>());
    }
}

TEST_F(FrmMensagensCnabTest, AMessageTypedAndNotInsertedIsAskedAboutOnEsc) {
    frmMensagensCnab& w = janela();
    QTest::keyClicks(w.txMensagem, "Baixa");  // too short: not inserted
    QTest::mouseClick(w.cmdInserir, Qt::LeftButton);
    // Queued before the key press, as the question is asked and answered while Esc is being
    // handled.
    prompter_.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.txMensagem, Qt::Key_Escape);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txMensagem->text(), "Baixa");

    // Typing continues after the kept "Baixa" and gives "Baixar titulo", long enough to store. The
    // insert empties the box, so the next Esc has nothing to ask about and the message count stays
    // at 1.
    QTest::keyClicks(w.txMensagem, "r titulo");
    QTest::mouseClick(w.cmdInserir, Qt::LeftButton);
    EXPECT_TRUE(doBanco().contains("Baixar titulo"));
    QTest::keyClick(w.txMensagem, Qt::Key_Escape);
    EXPECT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_FALSE(w.isVisible());
}

}  // namespace
