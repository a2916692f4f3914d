// The returned-cheque window: reached from the title window's "Cheque Devolvido", its
// loader, the date checks, the save that puts the title back and closes, and the refusal
// of a title that is no longer settled.
#include "frm_devolvido.h"

#include "acao_titulo_teste.h"
#include "alvos.h"
#include "frm_titulos.h"
#include "instala_prorrogacao_estorno.h"
#include "instala_titulos.h"
#include "janelas.h"
#include "lancamento_baixa.h"
#include "planilha_modelo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Database, window and message handling come from the base class; this one adds only the opening.
// Tests create a title, load it here, save or leave, and then read digitacao, entradas and
// caixa_nova.
class FrmDevolvidoTest : public AcaoTituloJanelas {
protected:
    // Shows the window first and then loads the title through its target, both by registered name.
    // The reference ends when the window is unloaded and processa has run.
    static frm_devolvido& abre(qint64 id) {
        auto* w = qobject_cast<frm_devolvido*>(RegistroAlvos::janela(QStringLiteral("frm_devolvido")));
        EXPECT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(RegistroAlvos::chamar(QStringLiteral("frm_devolvido.CarregaCheque"),
                                          {QVariant::fromValue<qlonglong>(id)}));
        return *w;
    }
};

TEST_F(FrmDevolvidoTest, OpenedFromTheTitleWindowWithTheTitleLoaded) {
    InstalaTitulos();
    // The title window shows a title with its operation.
    executa("INSERT IGNORE INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (1, 2, '2026-03-02', 1)");
    Titulo t;
    t.esp = 1;
    t.docto = QStringLiteral("CH-900");
    // Three decimals on purpose: the label must round 2345.678 to 2.345,68.
    t.valor = 2345.678;
    t.conta = 3;
    const qint64 id = titulo(t);
    ASSERT_TRUE(RegistroAlvos::chamar("frm_titulos.CarregaTit", {QVariant::fromValue<qlonglong>(id)}));
    frm_titulos& tw = Janelas::obter<frm_titulos>();
    tw.show();
    tw.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tw));
    // Triggering a disabled action does nothing, so this is checked first to give a clear failure.
    ASSERT_TRUE(tw.mnuchdevolv->isEnabled());
    tw.mnuchdevolv->trigger();
    processa();
    ASSERT_TRUE(Janelas::carregada<frm_devolvido>());
    frm_devolvido& w = Janelas::obter<frm_devolvido>();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Cheque Devolvido ");
    EXPECT_EQ(w.lbSacado->text(), "Sacado: " + kNomeDelta);
    EXPECT_EQ(w.lbdocto->text(), "CH-900");
    EXPECT_EQ(w.lbcliente->text(), "Cliente: " + kNomeBeta);
    EXPECT_EQ(w.lbValor->text(), "R$ 2.345,68");
    // The tag holds the title's id and tagSalva the account it was settled in, here 3.
    EXPECT_EQ(w.tag(), QString::number(id));
    EXPECT_EQ(w.tagSalva(), "3");
}

// The entry in entradas is 500 in both cases, but the sign of the cash line depends on the
// account: -500 for account 3, +500 for account 1.
TEST_F(FrmDevolvidoTest, SavePutsTheTitleBackAndCloses) {
    const struct {
        const char* caso;
        qint64 conta;
        double linha;
    } casos[] = {{"account 3", 3, -500}, {"account 1", 1, 500}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Emptied for each case because the queries below read caixa_nova without a filter and
        // must find only this case's line.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        Titulo t;
        t.esp = 1;
        t.valor = 500;
        t.conta = c.conta;
        const qint64 id = titulo(t);
        frm_devolvido& w = abre(id);
        w.txdata_dev->setText("16/03/2026");
        w.txobservacao->setText("sem fundos");
        w.cmdSalva->click();
        processa();
        EXPECT_TRUE(prompter_.mensagens.isEmpty());
        EXPECT_FALSE(Janelas::carregada<frm_devolvido>());
        // Packs two flags into one number: 1 means returned and no longer settled, while 10 would
        // be settled but not returned, and 11 both.
        EXPECT_EQ(valor("SELECT devolvido + 10 * baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 1);
        // The title loses its account; a NULL would also read as 0 here. The cash line below keeps
        // the original one.
        EXPECT_EQ(valor("SELECT conta_id FROM digitacao WHERE digitacao_id = ?", {id}).toLongLong(), 0);
        EXPECT_DOUBLE_EQ(valor("SELECT valor FROM entradas WHERE historico_id = 28").toDouble(), 500);
        EXPECT_DOUBLE_EQ(valor("SELECT valor FROM caixa_nova").toDouble(), c.linha);
        EXPECT_EQ(valor("SELECT conta_id FROM caixa_nova").toLongLong(), c.conta);
    }
}

TEST_F(FrmDevolvidoTest, DateMustBeADate) {
    frm_devolvido& w = abre(titulo({}));
    // One missing date and one that has the right form but names a day that does not exist. The
    // window stays open after the first refusal, so the second try uses the same one.
    for (const char* data : {"", "31/02/2026"}) {
        prompter_.mensagens.clear();
        w.txdata_dev->setText(data);
        w.cmdSalva->click();
        ASSERT_EQ(prompter_.mensagens.size(), 1) << data;
        EXPECT_EQ(prompter_.mensagens[0].texto, "Entre com a data da devolução.");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro!");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_TRUE(w.isVisible());
    }
    EXPECT_EQ(contaLinhas("entradas"), 0);
}

// Loaded while settled; reopened elsewhere before the save.
TEST_F(FrmDevolvidoTest, StaleWindowIsRefusedAndStays) {
    const qint64 id = titulo({});
    frm_devolvido& w = abre(id);
    // Changed behind the window's back: the save has to check the state in the database again, not
    // the one it loaded.
    executa("UPDATE digitacao SET baixado = 0 WHERE digitacao_id = ?", {id});
    w.txdata_dev->setText("16/03/2026");
    w.cmdSalva->click();
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Este título não está baixado.");
    EXPECT_TRUE(Janelas::carregada<frm_devolvido>());
    EXPECT_TRUE(w.isVisible());
    // The refusal comes before anything is written: no entry, and the title is not marked as
    // returned.
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_EQ(valor("SELECT devolvido FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
}

TEST_F(FrmDevolvidoTest, EscUnloadsWithoutSaving) {
    frm_devolvido& w = abre(titulo({}));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // With a valid date filled in, a save would go through, so the empty entradas shows that Esc
    // did not save.
    w.txdata_dev->setText("16/03/2026");
    QTest::keyClick(w.txobservacao, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_devolvido>());
    EXPECT_EQ(contaLinhas("entradas"), 0);
}

}  // namespace
