// The payment windows as the program installs them: the menu items are enabled and open
// their windows, and the operations manager's "Pagar operação" opens the operation payment
// loaded with the selected operation, which then pays it.
#include "../../operations/tests/gerenciador_teste.h"
#include "alvos.h"
#include "frmPagamentos.h"
#include "frm_cheque.h"
#include "frm_cheque_despesas.h"
#include "frm_emprestimo.h"
#include "frm_procura_oper.h"
#include "grade_textos.h"
#include "instala_programa.h"
#include "janelas.h"
#include "menu.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Fixture over GerenciadorBanco. Menu items, targets and loaded windows live in process-wide
// registries, so each test builds them anew and takes them down again afterwards.
class PagamentosProgramaTest : public GerenciadorBanco {
protected:
    void SetUp() override {
        GerenciadorBanco::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        // Emptied so that the row read back at the end of the payment test can only be the one it
        // created.
        db::executar(strConn(), "DELETE FROM creditos");
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        InstalaAreas();
    }
    void TearDown() override {
        // Windows go before the registries they were opened through. The DeferredDelete events are
        // sent by hand because processEvents does not deliver them outside a running event loop.
        Janelas::descarregarTodas();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        GerenciadorBanco::TearDown();
    }
    PrompterRoteiro prompter_;
};

TEST_F(PagamentosProgramaTest, ItensDoMenuAbremAsJanelas) {
    const struct {
        const char* item;
        const char* janela;
    } itens[] = {{"mnuPagreal", "frmPagamentos"},
                 {"mnupagDesp", "frm_cheque_despesas"},
                 {"mnurealizapag", "frm_cheque"},
                 {"mnuDistri", "frm_Distribuicao"},
                 {"mnupgtoemprt", "frm_emprestimo"}};
    for (const auto& i : itens) {
        SCOPED_TRACE(i.item);
        // ExecutaItemMenu is reached only for an enabled item, so a disabled one fails here under
        // its own name.
        ASSERT_TRUE(ItemHabilitado(QString::fromLatin1(i.item)));
        ExecutaItemMenu(QString::fromLatin1(i.item));
        // Looked up by name, so no header is needed for frm_Distribuicao. The null check guards
        // the isVisible call below.
        QWidget* w = Janelas::achar(QString::fromLatin1(i.janela));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
    }
}

TEST_F(PagamentosProgramaTest, PagarOperacaoDoGerenciador) {
    db::executar(strConn(), "UPDATE contas SET banco_cc = 1, ag = '1', cc = '2' WHERE conta_id = 1");
    ExecutaItemMenu(QStringLiteral("mnugerop"));
    ASSERT_TRUE(Janelas::carregada<frm_procura_oper>());
    frm_procura_oper& g = Janelas::obter<frm_procura_oper>();
    g.cmdBusca_Click();
    // Stays -1 when the search did not list the operation, and the assertion then stops the test
    // before a row is selected.
    int linha = -1;
    for (int i = 0; i < g.grade().linhas(); ++i)
        if (g.grade().chave(i) == kOpFechada) linha = i;
    ASSERT_GE(linha, 0);
    // The selection must come before the trigger, since the payment window is loaded from the
    // selected row.
    g.vg1->selectRow(linha);
    ASSERT_TRUE(g.mnupayop->isEnabled());
    g.mnupayop->trigger();
    ASSERT_TRUE(Janelas::carregada<frm_cheque>());
    frm_cheque& w = Janelas::obter<frm_cheque>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txoperacao_id->text(), QString::number(kOpFechada));
    EXPECT_EQ(w.txvalor->text(), "R$ 950,51");
    EXPECT_EQ(w.txDia->text(), "2");
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // The window shows 950,51 while the column comes back with four decimals, hence 950.5100 in
    // the joined text.
    EXPECT_EQ(db::escalar(strConn(), "SELECT CONCAT(operacao_id, '|', valor) FROM creditos").toString(),
              QString::number(kOpFechada) + "|950.5100");
    // The count is not tied to this credit: a row linked to another credit would raise it above
    // two.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM caixa_nova WHERE credito_id IS NOT NULL").toInt(), 2);
}

}  // namespace
