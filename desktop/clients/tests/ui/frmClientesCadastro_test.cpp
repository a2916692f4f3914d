/*
 * Opens the client registration window from the hub, as a user would, then works its boxes and
 * compares them with cli_dados. The client is fixed when the window loads, and saving goes to that
 * client whatever the hub shows afterwards. The open flag follows the loaded state and not
 * visibility: a failed save hides the window with the flag still set, while Esc unloads it and
 * clears the flag.
 */
#include "frmClientesCadastro.h"

#include "ficha_janelas.h"
#include "frmClientesGerenciador.h"

#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmClientesCadastroTest : public FichaJanelas {
protected:
    // The base step recreates the database, so the representatives are added after it. Their ids
    // run against the order of their names, which lets the tests tell sorting by name from sorting
    // by id.
    void SetUp() override {
        FichaJanelas::SetUp();
        executa("INSERT INTO representante (rep_id, nome) VALUES (?, ?), (?, ?)", {7, "ZECA", 5, "ANA"});
    }
    // The hub must load the client before its button is clicked, because the window takes the
    // client from there. The reference is valid only while the window stays loaded.
    static frmClientesCadastro& abre(qint64 cliente) {
        frmClientesGerenciador& hub = Janelas::obter<frmClientesGerenciador>();
        hub.CarregaCliente(cliente);
        hub.Command1->click();
        return Janelas::obter<frmClientesCadastro>();
    }
    static QVariant coluna(const char* c, qint64 cliente) {
        return valor(QStringLiteral("SELECT %1 FROM cli_dados WHERE cli_id = ?").arg(c), {cliente});
    }
};

TEST_F(FrmClientesCadastroTest, LoadsTheHubsClient) {
    frmClientesCadastro& w = abre(1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(CadastroClienteAberto);
    EXPECT_EQ(w.windowTitle(), "Cadastro Geral do Cliente: COMERCIAL ALFA LTDA");
    EXPECT_EQ(w.clienteId(), 1);
    EXPECT_EQ(w.txFantasia->text(), "ALFA");
    EXPECT_EQ(w.txCep->text(), "01310100");
    EXPECT_EQ(w.txComplemento->text(), "SALA 41");
    EXPECT_EQ(w.txcontrato_data_2->text(), "12/01/2026");
    EXPECT_EQ(w.txFax->text(), "");
    QStringList reps;
    for (int i = 0; i < w.txRep_id->count(); ++i) reps << w.txRep_id->itemText(i);
    // "Nenhum" comes first and the names follow in order, so index 1 is ANA (5) and index 2 is
    // ZECA (7).
    EXPECT_EQ(reps, QStringList({"Nenhum", "ANA", "ZECA"}));
    EXPECT_EQ(w.txRep_id->currentText(), "Nenhum");
    EXPECT_FALSE(w.ck_lista_negra->isChecked());

    // The window is hidden here, not unloaded, so opening it again has to replace the data of
    // client 1 with that of client 4.
    w.hide();
    EXPECT_TRUE(abre(4).ck_lista_negra->isChecked());
    EXPECT_EQ(abre(4).txObservacoes->toPlainText(), "Cliente com restrição cadastral.");
}

TEST_F(FrmClientesCadastroTest, SalvarWritesTheBoxesUnderTheLoadedClient) {
    frmClientesCadastro& w = abre(1);
    w.txFantasia->setText("ALFA NOVA");
    w.txFax->setText("(11) 3288-1001");
    // The two cleared boxes behave differently: an empty address is written as empty, while an
    // empty district leaves the stored BELA VISTA as it was.
    w.txEndereco->clear();
    w.txBairro->clear();
    // Picks ZECA; the column must receive his id 7, not the list index 2.
    w.txRep_id->setCurrentIndex(2);
    w.ck_lista_negra->setChecked(true);
    w.cmdSave->click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Processados.");
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(coluna("fantasia", 1).toString(), "ALFA NOVA");
    EXPECT_EQ(coluna("fax", 1).toString(), "(11) 3288-1001");
    EXPECT_EQ(coluna("endereco", 1).toString(), "");
    EXPECT_EQ(coluna("bairro", 1).toString(), "BELA VISTA");
    EXPECT_EQ(coluna("rep_id", 1).toInt(), 7);
    EXPECT_EQ(coluna("lista_negra", 1).toInt(), 1);
}

TEST_F(FrmClientesCadastroTest, ASaveNeverGoesToAnotherClientThanTheOneLoaded) {
    frmClientesCadastro& w = abre(1);
    // Whatever the hub shows later, the window saves for its own client.
    Janelas::obter<frmClientesGerenciador>().txIDCLIENTE->setText("2");
    w.txFantasia->setText("SO DO ALFA");
    w.cmdSave->click();
    EXPECT_EQ(coluna("fantasia", 1).toString(), "SO DO ALFA");
    EXPECT_EQ(coluna("fantasia", 2).toString(), "BETA");
}

TEST_F(FrmClientesCadastroTest, KeyFiltersAndDateBoxes) {
    frmClientesCadastro& w = abre(2);
    w.activateWindow();
    // Key presses and focus changes are delivered reliably only once the window is active, and the
    // date check depends on a box losing focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    struct Caso {
        QLineEdit* frmClientesCadastro::*caixa;
        const char* digitado;
        const char* fica;
    };
    // Characters a box does not take are dropped as they are typed: the CEP keeps digits only,
    // while txmora also keeps the comma and the minus. Dates are completed on leaving, so 31/0126
    // becomes 31/01/2026. The incomplete 3101 is cleared with one message.
    const Caso casos[] = {
        {&frmClientesCadastro::txCep, "13a0.1-0111", "13010111"},
        {&frmClientesCadastro::txIe_rg, "12-34", "1234"},
        {&frmClientesCadastro::txmora, "1,5.x-", "1,5-"},
        {&frmClientesCadastro::txcontrato_data_2, "31/0126", "31/01/2026"},
        {&frmClientesCadastro::txcontrato_data_fundo, "01012026", "01/01/2026"},
        {&frmClientesCadastro::txcontrato_data_fundo, "3101", ""},
    };
    for (const Caso& c : casos) {
        p_.mensagens.clear();
        QLineEdit* e = w.*(c.caixa);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, c.digitado);
        // Moving the focus away triggers the completion or refusal of the date.
        w.txFantasia->setFocus();
        EXPECT_EQ(e->text(), c.fica) << c.digitado;
        EXPECT_EQ(p_.mensagens.size(), QString(c.fica).isEmpty() ? 1 : 0) << c.digitado;
    }
}

TEST_F(FrmClientesCadastroTest, AFailedSaveHidesTheWindowAndKeepsItOpen) {
    frmClientesCadastro& w = abre(1);
    // Setting the text directly bypasses the key filter, so letters get as far as the save and
    // make it fail.
    w.txCep->setText("ABC");
    w.cmdSave->click();
    // Runs pending unloads first; otherwise a window about to go would still count as loaded
    // below.
    processaDescargas();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    EXPECT_TRUE(Janelas::carregada<frmClientesCadastro>());
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(CadastroClienteAberto);
}

TEST_F(FrmClientesCadastroTest, EscUnloadsAndClearsTheFlag) {
    frmClientesCadastro& w = abre(1);
    w.txFantasia->setText("NAO SALVO");
    QTest::keyClick(w.txFantasia, Qt::Key_Escape);
    // The unloading finishes only when events are processed, and w must not be used after this.
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frmClientesCadastro>());
    EXPECT_FALSE(CadastroClienteAberto);
    // The typed name was discarded, as leaving with Esc does not save.
    EXPECT_EQ(coluna("fantasia", 1).toString(), "ALFA");
}

}  // namespace
