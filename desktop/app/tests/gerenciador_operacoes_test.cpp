// The program's menu opens the operations manager and the representatives register once
// every area is installed, as Zizuzedav installs them.
#include "../../operations/tests/gerenciador_teste.h"
#include "alvos.h"
#include "frm_procura_oper.h"
#include "frm_representantes.h"
#include "grade_textos.h"
#include "instala_programa.h"
#include "janelas.h"
#include "menu.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Checks that the menu items for the operations manager and the representatives register work once
// the areas are installed. The test clears the registries, installs the areas and runs each item,
// and on the way opens an operation's summary from the manager's grid. TearDown unloads the
// windows and runs their deferred deletions before it empties those registries.
class GerenciadorProgramaTest : public GerenciadorBanco {
protected:
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        GerenciadorBanco::TearDown();
    }
    PrompterRoteiro prompter_;
};

TEST_F(GerenciadorProgramaTest, MenuAbreGerenciadorERegistro) {
    RegistroAlvos::limpar();
    DescarregaItensMenu();
    // The item has to be off first; otherwise finding it enabled later would not prove that
    // InstalaAreas did it.
    EXPECT_FALSE(ItemHabilitado("mnugerop"));
    InstalaAreas();
    ASSERT_TRUE(ItemHabilitado("mnugerop"));
    ASSERT_TRUE(ItemHabilitado("mnuRepCad"));

    ExecutaItemMenu("mnugerop");
    ASSERT_TRUE(Janelas::carregada<frm_procura_oper>());
    frm_procura_oper& w = Janelas::obter<frm_procura_oper>();
    EXPECT_TRUE(w.isVisible());
    w.cmdBusca_Click();
    EXPECT_EQ(w.grade().linhas(), 4);
    // The real operation summary opens on the selected row.
    w.vg1->selectRow(3);
    w.AbreOperacao();
    // The summary is reached by its registered name; the cast gives null if the target is not a
    // widget.
    QWidget* resumo = qobject_cast<QWidget*>(RegistroAlvos::janela("frm_resop"));
    ASSERT_NE(resumo, nullptr);
    EXPECT_TRUE(resumo->isVisible());
    EXPECT_EQ(resumo->windowTitle(), "Resumo da Operação 1");

    ExecutaItemMenu("mnuRepCad");
    ASSERT_TRUE(Janelas::carregada<frm_representantes>());
    EXPECT_TRUE(Janelas::obter<frm_representantes>().isVisible());
    EXPECT_EQ(Janelas::obter<frm_representantes>().grade().linhas(), 2);
}

}  // namespace
