// Moving an operation to another client from the summary: the list, the three rows that
// change in one transaction, and both windows closing.
#include "frm_mod_op_clie.h"

#include "../../../operations/tests/ui/resumo_janelas.h"
#include "frm_resop.h"
#include "senha.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Checks that changing an operation's client moves the operation, its titles and its worksheet
// together or not at all. The window takes the operation number as text in its "tag" property and
// the client from the combo box, and cmdAltera performs the change. One test reaches it through
// the summary's password-protected button; the other opens it directly with abre() to try a
// missing operation and a failing statement. Results are read back from the tables with
// clienteDe().
constexpr qint64 kOutroCliente = 3;  // JOAO DA SILVA

class FrmModOpClieTest : public ResumoJanelas {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is tested here
    // before anything is installed on top of it.
    void SetUp() override {
        ResumoJanelas::SetUp();
        if (HasFatalFailure()) return;
        InstalaMudancaCliente();
    }
    // Does by hand what the summary's button does, without looking the operation up, so a number
    // that does not exist can be passed too.
    static frm_mod_op_clie& abre(qint64 operacao) {
        frm_mod_op_clie& f = Janelas::obter<frm_mod_op_clie>();
        f.show();
        f.setProperty("tag", QString::number(operacao));
        return f;
    }
    // Selects by the client id stored with the item, not by the name. An id that is not in the
    // list gives -1, the same state as no choice.
    static void escolhe(frm_mod_op_clie& f, qint64 cliente) {
        f.cb_clie->setCurrentIndex(f.cb_clie->findData(QVariant::fromValue<qlonglong>(cliente)));
    }
    // Table and column names cannot be bound as parameters, so they are put into the text and have
    // to be literals from the tests; the id is bound.
    static qint64 clienteDe(const char* tabela, const char* chave, qint64 id) {
        return valor(QStringLiteral("SELECT cli_id FROM %1 WHERE %2 = ?").arg(tabela, chave), {id}).toLongLong();
    }
};

TEST_F(FrmModOpClieTest, MovesTheOperationItsTitlesAndWorksheetAndClosesTheSummary) {
    const qint64 op = operacaoComPlanilha(400, 1);
    titulo(op, baseOperacao().addDays(30), 1000);
    titulo(op, baseOperacao().addDays(60), 500);
    // A second operation of the same client, there to show that the update is limited to the
    // chosen one.
    const qint64 outra = operacaoComPlanilha(401, 0);
    titulo(outra, baseOperacao().addDays(30), 700);
    const qint64 planilha = valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong();

    // The summary's button asks for the supervisor password, then shows the window with the number.
    SenhaSuperv = HashSenha("segredo");
    // Queued before the click, because the password is asked for while the click is being handled.
    prompter_.entradas.enqueue(QStringLiteral("segredo"));
    RegistroAlvos::chamar("frm_resop.CarregaPlanilha", {QVariant::fromValue<qlonglong>(op)});
    frm_resop& resumo = Janelas::obter<frm_resop>();
    resumo.show();
    // A disabled button would swallow the click, and the failure would then show up further down
    // with a less clear cause.
    ASSERT_TRUE(resumo.bt_modificar->isEnabled());
    QTest::mouseClick(resumo.bt_modificar, Qt::LeftButton);
    // Checked before obter(), which creates the window when it is not loaded and would hide a
    // button that opened nothing.
    ASSERT_TRUE(Janelas::carregada<frm_mod_op_clie>());
    frm_mod_op_clie& f = Janelas::obter<frm_mod_op_clie>();
    EXPECT_EQ(f.property("tag").toString(), QString::number(op));
    EXPECT_EQ(f.windowTitle(), "Modificar Cedente da Operação");
    // Every client, by name, none chosen.
    EXPECT_EQ(f.cb_clie->count(), valor("SELECT COUNT(*) FROM clientes").toInt());
    EXPECT_EQ(f.cb_clie->currentIndex(), -1);
    // Compares each name with the one before it; equal names are allowed.
    for (int i = 1; i < f.cb_clie->count(); ++i)
        EXPECT_LE(f.cb_clie->itemText(i - 1).localeAwareCompare(f.cb_clie->itemText(i)), 0);

    // No client chosen: nothing at all.
    QTest::mouseClick(f.cmdAltera, Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(clienteDe("operacao", "operacao_id", op), kClienteBeta);

    escolhe(f, kOutroCliente);
    QTest::mouseClick(f.cmdAltera, Qt::LeftButton);
    processa();
    EXPECT_EQ(clienteDe("operacao", "operacao_id", op), kOutroCliente);
    EXPECT_EQ(clienteDe("planilhas", "planilha_id", planilha), kOutroCliente);
    // Both titles created above must have moved, hence 2.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND cli_id = ?", {op, kOutroCliente}).toInt(), 2);
    // Nothing of the other operation moves.
    EXPECT_EQ(clienteDe("operacao", "operacao_id", outra), kClienteBeta);
    EXPECT_EQ(valor("SELECT cli_id FROM digitacao WHERE operacao_id = ?", {outra}).toLongLong(), kClienteBeta);
    EXPECT_FALSE(Janelas::carregada<frm_mod_op_clie>());
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
}

TEST_F(FrmModOpClieTest, AnOperationThatIsGoneChangesNothingAndSaysSo) {
    // No operation has been created yet in this test, so 999 matches none.
    frm_mod_op_clie& f = abre(999);
    escolhe(f, kOutroCliente);
    QTest::mouseClick(f.cmdAltera, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Operação não encontrada ou excluída!");
    EXPECT_TRUE(f.isVisible());

    // A failing statement leaves every row as it was.
    const qint64 op = operacaoComPlanilha(402, 0);
    titulo(op, baseOperacao().addDays(30), 1000);
    // The trigger refuses the worksheet's update, one of the three the change makes, so the
    // operation and its title can keep their client only if the whole transaction is undone.
    db::executar(strConn(), "CREATE TRIGGER recusa_planilha BEFORE UPDATE ON planilhas FOR EACH ROW "
                            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusada'");
    // The window is still open with the client chosen, so pointing the tag at the real operation
    // is enough for another attempt.
    f.setProperty("tag", QString::number(op));
    QTest::mouseClick(f.cmdAltera, Qt::LeftButton);
    // Dropped before the checks, so the trigger does not outlast the step that needs it, whatever
    // they find.
    db::executar(strConn(), "DROP TRIGGER recusa_planilha");
    EXPECT_EQ(clienteDe("operacao", "operacao_id", op), kClienteBeta);
    EXPECT_EQ(valor("SELECT cli_id FROM digitacao WHERE operacao_id = ?", {op}).toLongLong(), kClienteBeta);
    EXPECT_TRUE(f.isVisible());

    QTest::keyClick(f.cb_clie, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_mod_op_clie>());
}

}  // namespace
