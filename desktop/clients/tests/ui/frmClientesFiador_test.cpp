/*
 * Drives the guarantor window as a user would, from the hub's Command3 button to the stored row.
 * The fixture fills the hub with a client, presses the button and hands back the loaded window.
 * The tests then type, save, and reload or query the database, so what they compare is the stored
 * data and not what was left in the boxes.
 */
#include "frmClientesFiador.h"

#include "ficha_janelas.h"
#include "frmClientesGerenciador.h"

#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmClientesFiadorTest : public FichaJanelas {
protected:
    static frmClientesFiador& abre(qint64 cliente) {
        frmClientesGerenciador& hub = Janelas::obter<frmClientesGerenciador>();
        // The hub must hold a client before the click, because the buttons of an empty hub open
        // nothing.
        hub.CarregaCliente(cliente);
        hub.Command3->click();
        return Janelas::obter<frmClientesFiador>();
    }
};

TEST_F(FrmClientesFiadorTest, LoadsEditsAndSavesTheGuarantor) {
    frmClientesFiador& w = abre(1);
    EXPECT_EQ(w.windowTitle(), "Cadastro de Fiador do Cliente: COMERCIAL ALFA LTDA");
    EXPECT_EQ(w.txFiadornome->text(), "ANA PAULA RODRIGUES");
    EXPECT_EQ(w.txFiadorcpf->displayText(), "271.828.182-05");
    EXPECT_EQ(w.cbFiadorest_civil->currentText(), "CASADO(A)");
    EXPECT_EQ(w.txFiadorcidade->text(), "SÃO PAULO");

    w.txFiadornome->setText("ANA P RODRIGUES");
    w.cbFiadorsexo->setEditText("Feminino");
    // Seven digits are typed; the reload shows eight, 01305000, with a zero put in front.
    w.txFiadorcep->setText("1305000");
    w.txFiadorcidade->clear();
    w.cmdSave->click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Processados.");

    w.CarregaFiador();
    EXPECT_EQ(w.txFiadornome->text(), "ANA P RODRIGUES");
    EXPECT_EQ(w.cbFiadorsexo->currentText(), "Feminino");
    EXPECT_EQ(w.txFiadorcep->text(), "01305000");
    EXPECT_EQ(w.txFiadorcidade->text(), "SÃO PAULO");
}

TEST_F(FrmClientesFiadorTest, AnEmptyGuarantorShowsTheEmptyMaskAndStoresCpfZero) {
    frmClientesFiador& w = abre(2);
    EXPECT_EQ(w.txFiadorcpf->displayText(), "___.___.___-__");
    EXPECT_EQ(w.txFiadornome->text(), "");
    w.txFiadornome->setText("JOSE");
    w.cmdSave->click();
    EXPECT_EQ(valor("SELECT nome FROM cli_dados_fiador WHERE cli_id = 2").toString(), "JOSE");
    EXPECT_EQ(valor("SELECT cpf FROM cli_dados_fiador WHERE cli_id = 2").toInt(), 0);
}

TEST_F(FrmClientesFiadorTest, TheIssueDateIsNormalisedOnLeavingAndEscUnloads) {
    frmClientesFiador& w = abre(2);
    w.activateWindow();
    // Leaving a field is noticed through focus changes, which Qt delivers to the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.txFiadoroe_data->setFocus();
    // The stray letter is dropped: 15, 03 and 26 become 15/03/2026.
    QTest::keyClicks(w.txFiadoroe_data, "15o0326");
    w.txFiadornome->setFocus();
    EXPECT_EQ(w.txFiadoroe_data->text(), "15/03/2026");  // a Sunday, kept
    QTest::keyClick(w.txFiadornome, Qt::Key_Escape);
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frmClientesFiador>());
    EXPECT_FALSE(FiadorClienteAberto);
}

}  // namespace
