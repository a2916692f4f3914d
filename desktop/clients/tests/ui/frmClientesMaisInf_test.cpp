/*
 * Checks the three-page further-information window, which the fixture opens by filling the hub and
 * pressing Command4. Loading turns database values into display texts, and leaving a field
 * normalises or rejects what was typed. Each page has its own save button: cmdSave for the
 * history, Command1 for the holdings and Command2 for the documents. Esc asks about unsaved typing
 * until the pages that were changed have been saved.
 */
#include "frmClientesMaisInf.h"

#include "comportamento_janelas.h"
#include "ficha_janelas.h"
#include "frmClientesGerenciador.h"

#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmClientesMaisInfTest : public FichaJanelas {
protected:
    static frmClientesMaisInf& abre(qint64 cliente) {
        frmClientesGerenciador& hub = Janelas::obter<frmClientesGerenciador>();
        hub.CarregaCliente(cliente);
        hub.Command4->click();
        return Janelas::obter<frmClientesMaisInf>();
    }
    static void ativa(QWidget& w) {
        w.activateWindow();
        // ASSERT needs a void function and returns from this helper alone; the calling test goes
        // on after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
};

TEST_F(FrmClientesMaisInfTest, LoadsTheClientsFurtherInformation) {
    // The raw values differ from their display on purpose: 1500.5 must appear as "R$ 1.500,50",
    // 12.5 as "12,5" and the ISO date as 10/03/2001.
    executa("UPDATE cli_dados SET fundac_dt = '2001-03-10', fundac_reg = 'JUCESP 1', cs_ini = 1500.5, "
            "part2_cnpj = 111222333000181, part2_part = 12.5, docs_alterac = 1 WHERE cli_id = 2");
    frmClientesMaisInf& w = abre(2);
    EXPECT_EQ(w.windowTitle(), "Outras Informações:");
    EXPECT_EQ(w.SSTab1->count(), 3);
    EXPECT_EQ(w.SSTab1->tabText(2), "Patr. e Inf. Bancárias");
    EXPECT_EQ(w.txfundac_dt->text(), "10/03/2001");
    EXPECT_EQ(w.txFundac_reg->text(), "JUCESP 1");
    EXPECT_EQ(w.txcs_ini->text(), "R$ 1.500,50");
    EXPECT_EQ(w.txVendas->text(), "R$ 0,00");
    EXPECT_EQ(w.txvendas_prazo->text(), "0");
    // Column part2_cnpj belongs to index 1, as the arrays count from zero. The stored number
    // carries a 1 in front of the fourteen CNPJ digits, and the box shows it without that digit.
    EXPECT_EQ(w.txpart_cnpj[1]->text(), "11222333000181");
    EXPECT_EQ(w.txpart_part[1]->text(), "12,5");
    EXPECT_EQ(w.txpart_cnpj[0]->text(), "");
    EXPECT_EQ(w.txlimite_legal->text(), "R$ 300.000,00");
    EXPECT_TRUE(w.ckdocs_alterac->isChecked());
    EXPECT_FALSE(w.ckdocs_cnpj->isChecked());
    EXPECT_TRUE(MaisInfClienteAberto);
}

TEST_F(FrmClientesMaisInfTest, AReloadLeavesTheFieldsTheLoadDoesNotTouch) {
    frmClientesMaisInf& w = abre(3);
    w.ckme_epp->setChecked(true);
    w.txpart_part[0]->setText("7");
    w.txConstituicao->setText("EDITADO");
    // The second press reloads the same window. The check box and the share keep their edits
    // because the load leaves them alone for this client, while the constitution text is written
    // again and loses its edit.
    Janelas::obter<frmClientesGerenciador>().Command4->click();
    EXPECT_TRUE(w.ckme_epp->isChecked());
    EXPECT_EQ(w.txpart_part[0]->text(), "7");
    EXPECT_EQ(w.txConstituicao->text(), "");
}

TEST_F(FrmClientesMaisInfTest, FieldsRewriteAmountsCheckCnpjsAndNormaliseDates) {
    frmClientesMaisInf& w = abre(2);
    ativa(w);
    // Here fica is the text expected once the focus has left the field, and a null mensagem means
    // that no message may appear.
    struct Caso {
        QLineEdit* campo;
        const char* digitado;
        const char* fica;
        const char* mensagem;
    };
    const Caso casos[] = {
        {w.txcs_ini, "1500,5x", "R$ 1.500,50", nullptr},
        {w.txcs_atual, "", "R$ 0,00", nullptr},
        {w.txlimite_titulo, "2.000", "R$ 2.000,00", nullptr},
        {w.txvendas_a_vista, "3a0", "30", nullptr},
        {w.txfundac_dt, "10032001", "10/03/2001", nullptr},
        {w.txpart_cnpj[0], "11222333000181", "11222333000181", nullptr},
        {w.txpart_cnpj[1], "", "", nullptr},
        {w.txpart_cnpj[2], "11222333000182", "", "CNPJ inválido!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.campo->objectName().toStdString());
        p_.mensagens.clear();
        // A field on a hidden tab page cannot take the focus, so its page is found and brought to
        // the front first. The search has no other end, so each field in the table must lie on one
        // of the pages.
        int pagina = 0;
        while (!w.SSTab1->widget(pagina)->isAncestorOf(c.campo)) ++pagina;
        w.SSTab1->setCurrentIndex(pagina);
        c.campo->setFocus();
        c.campo->clear();
        QTest::keyClicks(c.campo, c.digitado);
        // One other field per page, indexed by page number; moving the focus to it makes the
        // tested field handle being left.
        QLineEdit* const outros[] = {w.txConstituicao, w.txpart[0], w.txlimite_legal};
        outros[pagina]->setFocus();
        EXPECT_EQ(c.campo->text(), c.fica);
        ASSERT_EQ(p_.mensagens.size(), c.mensagem ? 1 : 0);
        if (c.mensagem) {
            EXPECT_EQ(p_.mensagens[0].texto, c.mensagem);
            // The last check digit is 2 where the valid number has 1, so the box is emptied and
            // the focus comes back to it.
            EXPECT_TRUE(c.campo->hasFocus());
        }
    }
}

TEST_F(FrmClientesMaisInfTest, SavingTheHoldingsPageNeedsTheDeclaration) {
    frmClientesMaisInf& w = abre(3);
    ativa(w);
    w.SSTab1->setCurrentIndex(1);
    w.txpart[0]->setText("HOLDING X");
    w.txdeclarado->setText("PEDRO");
    w.Command1->click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "RG de quem declarou não pode ficar em branco!");
    EXPECT_TRUE(w.txdeclarado_rg->hasFocus());
    // The missing RG stops the save before anything is written, so the holding typed above is not
    // in the table.
    EXPECT_TRUE(valor("SELECT part1 FROM cli_dados WHERE cli_id = 3").isNull());

    p_.mensagens.clear();
    w.txdeclarado_rg->setText("1");
    w.txconferido->setText("PAULA");
    w.txconferido_rg->setText("2");
    w.txdeclarado_data->setText("10/02/2026");
    w.Command1->click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Processados!");
    EXPECT_EQ(valor("SELECT part1 FROM cli_dados WHERE cli_id = 3").toString(), "HOLDING X");
    // An empty CNPJ box is stored as the bare leading 1, not as zero or null.
    EXPECT_EQ(valor("SELECT part1_cnpj FROM cli_dados WHERE cli_id = 3").toInt(), 1);
}

TEST_F(FrmClientesMaisInfTest, EscAsksUntilEveryPageTypedInIsSaved) {
    frmClientesMaisInf& w = abre(3);
    // Typing here and the click below change two different pages, so one save cannot settle both.
    QTest::keyClicks(w.txConstituicao, "LTDA");
    w.ckdocs_cnpj->click();
    w.cmdSave->click();  // the history page only
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(valor("SELECT constituicao FROM cli_dados WHERE cli_id = 3").toString(), "LTDA");
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.txConstituicao, Qt::Key_Escape);
    processaDescargas();
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(p_.mensagens[1].texto, kPerguntaDescartar);
    ASSERT_TRUE(Janelas::carregada<frmClientesMaisInf>());
    // After No the same window is still loaded and the unsaved tick is intact, so w may still be
    // used.
    EXPECT_TRUE(w.ckdocs_cnpj->isChecked());

    w.Command2->click();
    ASSERT_EQ(p_.mensagens.size(), 3);
    QTest::keyClick(w.txConstituicao, Qt::Key_Escape);
    processaDescargas();
    // The count stays at three: with both pages saved, Esc closes without a question.
    EXPECT_EQ(p_.mensagens.size(), 3);
    EXPECT_FALSE(Janelas::carregada<frmClientesMaisInf>());
    EXPECT_EQ(valor("SELECT docs_cnpj FROM cli_dados WHERE cli_id = 3").toInt(), 1);
}

TEST_F(FrmClientesMaisInfTest, EscUnloadsAndClearsTheFlag) {
    frmClientesMaisInf& w = abre(1);
    QTest::keyClick(w.txConstituicao, Qt::Key_Escape);
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frmClientesMaisInf>());
    EXPECT_FALSE(MaisInfClienteAberto);
}

}  // namespace
