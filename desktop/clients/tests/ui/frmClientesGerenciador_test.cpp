/*
 * Exercises the client hub together with the header bar and the four windows its buttons open:
 * record, partners, guarantor and further information. A client comes in through CarregaCliente,
 * or through the registered CarregaFichaCliente call that also sets the current client; the tests
 * then press buttons or close the hub. The state shared by these paths is the set of loaded
 * windows and the global flags beside them, which abertas() folds into one string. Questions and
 * warnings go to the scripted prompter, so an answer has to be queued before the action that asks.
 */
#include "frmClientesGerenciador.h"

#include "cliente_atual.h"
#include "ficha_janelas.h"
#include "frmClientesCadastro.h"
#include "frmClientesFiador.h"
#include "frmClientesMaisInf.h"
#include "frmClientesSocios.h"
#include "frmHeader.h"
#include "pastas_teste.h"
#include "programa.h"
#include "registro.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmClientesGerenciadorTest : public FichaJanelas {
protected:
    void SetUp() override {
        FichaJanelas::SetUp();
        ASSERT_TRUE(dir_.valida());
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "PrevInstance", "1");
        // Throwing turns a request to end the program into an exception, so the test process
        // itself is not ended.
        instalarEncerrador([](int s) { throw ProgramaEncerrado{s}; });
        Conectado = false;
        frmHeader& h = Janelas::obter<frmHeader>();
        // Stopped timers cannot fire while a test runs the event loop.
        for (QTimer* t : {h.tmrDataHora, h.tmrRisco, h.tmr_iniciaCarga}) t->stop();
    }
    void TearDown() override {
        // The base teardown runs first, while the throwing handler is still installed; the handler
        // is emptied afterwards so it does not reach later tests.
        FichaJanelas::TearDown();
        instalarEncerrador({});
    }
    PastasTeste dir_;
    static frmClientesGerenciador& hub() { return Janelas::obter<frmClientesGerenciador>(); }
    static QString cabecalho() { return Janelas::obter<frmHeader>().lbcliente->text(); }
    // Which of the four sub-windows are loaded, and the flags set.
    static QString abertas() {
        // Loaded windows stand before the slash and flags after it, both in the order C, S, F, M.
        // With just the partners window open the result is "-S--/-S--"; a flag that disagrees with
        // its window gives two different halves.
        QString r;
        r += Janelas::carregada<frmClientesCadastro>() ? 'C' : '-';
        r += Janelas::carregada<frmClientesSocios>() ? 'S' : '-';
        r += Janelas::carregada<frmClientesFiador>() ? 'F' : '-';
        r += Janelas::carregada<frmClientesMaisInf>() ? 'M' : '-';
        r += '/';
        r += CadastroClienteAberto ? 'C' : '-';
        r += SociosClienteAberto ? 'S' : '-';
        r += FiadorClienteAberto ? 'F' : '-';
        r += MaisInfClienteAberto ? 'M' : '-';
        return r;
    }
};

TEST_F(FrmClientesGerenciadorTest, CarregaClienteFillsTheHubAndTheHeaderAndWarnsForTheBlacklist) {
    struct Caso {
        qint64 id;
        const char* nome;
        const char* cabecalho;
        bool aviso;
    };
    const Caso casos[] = {
        {1, "COMERCIAL ALFA LTDA", "Cliente: COMERCIAL ALFA LTDA  -  CNPJ: 11.222.333/0001-81", false},
        {3, "JOAO DA SILVA", "Cliente: JOAO DA SILVA  -  CPF: 123.456.789-09", false},
        {4, "INDUSTRIA GAMA LTDA", "Cliente: INDUSTRIA GAMA LTDA  -  CNPJ: 98.765.432/0001-98", true},
    };
    for (const Caso& c : casos) {
        // Cleared on each pass so the count below belongs to this client alone.
        p_.mensagens.clear();
        hub().CarregaCliente(c.id);
        EXPECT_EQ(hub().txCLIENTE->text(), c.nome);
        EXPECT_EQ(hub().txIDCLIENTE->text(), QString::number(c.id));
        EXPECT_EQ(cabecalho(), c.cabecalho);
        EXPECT_EQ(IDR_NOME_CLIENTE, c.nome);
        EXPECT_TRUE(ItemHabilitado("mnuexcluiCli"));
        ASSERT_EQ(p_.mensagens.size(), c.aviso ? 1 : 0) << c.id;
        if (c.aviso) {
            EXPECT_EQ(p_.mensagens[0].texto, "Cliente na Lista Negra!!!");
        }
    }
    EXPECT_TRUE(FichaClienteAberta);
    // CarregaCliente fills the hub without showing it; showing is left to the caller.
    EXPECT_FALSE(hub().isVisible());
    // The warning comes each time the client is opened.
    p_.mensagens.clear();
    // Client 4 is already in the hub from the last pass of the loop, so this call by registered
    // name proves that reloading the same client warns again.
    RegistroAlvos::chamar("frmClientesGerenciador.CarregaCliente", {QVariant::fromValue<qlonglong>(4)});
    EXPECT_EQ(p_.mensagens.size(), 1);
}

TEST_F(FrmClientesGerenciadorTest, ButtonsKeepOneSubWindowOpenAndNeverAsk) {
    hub().CarregaCliente(1);
    hub().show();
    struct Passo {
        // A pointer to member lets the table name a button while the hub is looked up afresh at
        // each press.
        QPushButton* frmClientesGerenciador::*botao;
        const char* abertas;
    };
    const Passo passos[] = {
        {&frmClientesGerenciador::Command3, "--F-/--F-"}, {&frmClientesGerenciador::Command2, "-S--/-S--"},
        {&frmClientesGerenciador::Command4, "---M/---M"}, {&frmClientesGerenciador::Command1, "C---/C---"},
        {&frmClientesGerenciador::Command3, "--F-/--F-"}, {&frmClientesGerenciador::Command4, "---M/---M"},
    };
    for (const Passo& p : passos) {
        (hub().*(p.botao))->click();
        // Each press unloads the window opened before it and clears that window's flag. The empty
        // message list after the loop shows that switching asks nothing.
        EXPECT_EQ(abertas(), p.abertas) << (hub().*(p.botao))->text().toStdString();
    }
    EXPECT_TRUE(Janelas::obter<frmClientesMaisInf>().isVisible());
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(FrmClientesGerenciadorTest, PressingTheSameButtonReloadsItsWindow) {
    hub().CarregaCliente(1);
    hub().Command3->click();
    frmClientesFiador* antes = &Janelas::obter<frmClientesFiador>();
    antes->txFiadornome->setText("EDITADO");
    hub().Command3->click();
    // The address is unchanged, so the second press refills the existing window instead of
    // creating another; the typed name gives way to the stored one.
    EXPECT_EQ(&Janelas::obter<frmClientesFiador>(), antes);
    EXPECT_EQ(antes->txFiadornome->text(), "ANA PAULA RODRIGUES");
}

TEST_F(FrmClientesGerenciadorTest, ClosingTheHubAsksAboutAnOpenRecordWindow) {
    // No comes first because it leaves the hub and the partners window loaded, and the second pass
    // starts from them. Yes then takes both away along with their flags.
    for (const Resposta r : {Resposta::No, Resposta::Yes}) {
        p_.mensagens.clear();
        hub().CarregaCliente(1);
        hub().show();
        hub().Command2->click();
        // The question comes up inside close(), so its answer must already be waiting.
        p_.respostas.enqueue(r);
        hub().close();
        processaDescargas();
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, "Existe um cadastro de sócio aberto, deseja que ele seja fechado?");
        const bool fica = r == Resposta::No;
        EXPECT_EQ(Janelas::carregada<frmClientesGerenciador>(), fica);
        EXPECT_EQ(FichaClienteAberta, fica);
        EXPECT_EQ(abertas(), fica ? "-S--/-S--" : "----/----");
    }
}

TEST_F(FrmClientesGerenciadorTest, FurtherInformationStaysWhenTheHubCloses) {
    hub().CarregaCliente(1);
    hub().show();
    hub().Command4->click();
    hub().close();
    processaDescargas();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frmClientesGerenciador>());
    EXPECT_EQ(abertas(), "---M/---M");
    // The surviving window keeps its own client id and does not need the hub to know whose data it
    // shows.
    EXPECT_EQ(Janelas::obter<frmClientesMaisInf>().clienteId(), 1);
}

TEST_F(FrmClientesGerenciadorTest, FillingForAnotherClientClosesTheFormerClientsWindows) {
    hub().CarregaCliente(1);
    hub().Command1->click();
    hub().CarregaCliente(1);
    EXPECT_EQ(abertas(), "C---/C---");  // the same client keeps its window

    // A different id is what closes the record window; the earlier call with id 1 left it open.
    hub().CarregaCliente(2);
    EXPECT_EQ(abertas(), "----/----");

    // A further-information window left open by a closed hub goes when the new hub is filled.
    hub().Command4->click();
    hub().close();
    processaDescargas();
    ASSERT_EQ(abertas(), "---M/---M");
    // The old hub is gone, so this call creates a new one that never held client 2. The window
    // left over from client 2 is closed all the same.
    hub().CarregaCliente(3);
    EXPECT_EQ(abertas(), "----/----");
}

TEST_F(FrmClientesGerenciadorTest, FechaClienteClosesTheHubAndItsRecordWindow) {
    // Set directly so that FechaCliente has a current client to close, without relying on
    // CarregaCliente to set it.
    IDR_CLIENTE = 1;
    hub().CarregaCliente(1);
    hub().show();
    hub().Command1->click();
    FechaCliente();
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frmClientesGerenciador>());
    EXPECT_FALSE(FichaClienteAberta);
    EXPECT_EQ(abertas(), "----/----");
    EXPECT_EQ(cabecalho(), "Nenhum Cliente Selecionado");
}

TEST_F(FrmClientesGerenciadorTest, TheMenuPathFollowsTheCurrentClientWithoutTheWarning) {
    // Client 4 is the one that raises the blacklist warning through CarregaCliente. On this path
    // it fills the header and the hub, and the message list stays empty.
    ASSERT_TRUE(RegistroAlvos::chamar("CarregaFichaCliente", {QVariant::fromValue<qint64>(4)}));
    EXPECT_EQ(IDR_CLIENTE, 4);
    EXPECT_EQ(cabecalho(), "Cliente: INDUSTRIA GAMA LTDA  -  CNPJ: 98.765.432/0001-98");
    auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela("frmClientesGerenciador"));
    // Lookup by registered name and lookup by type must give the same hub, or the menu would show
    // a second one.
    ASSERT_EQ(w, &hub());
    w->show();
    EXPECT_EQ(hub().txIDCLIENTE->text(), "4");
    EXPECT_EQ(hub().txCLIENTE->text(), "INDUSTRIA GAMA LTDA");
    EXPECT_TRUE(p_.mensagens.isEmpty());
    hub().Command1->click();
    EXPECT_EQ(Janelas::obter<frmClientesCadastro>().clienteId(), 4);

    // An open hub follows a client opened by its id, and the former client's window goes.
    RegistroAlvos::chamar("CarregaFichaCliente", {QVariant::fromValue<qint64>(2)});
    EXPECT_EQ(hub().txIDCLIENTE->text(), "2");
    EXPECT_EQ(abertas(), "----/----");
}

TEST_F(FrmClientesGerenciadorTest, AnEmptyHubOpensNothing) {
    hub().show();
    // No CarregaCliente came before, so the id box is empty and all four presses must leave
    // windows and flags untouched.
    for (QPushButton* b : {hub().Command1, hub().Command2, hub().Command3, hub().Command4}) b->click();
    EXPECT_EQ(abertas(), "----/----");
    EXPECT_EQ(hub().txIDCLIENTE->text(), "");
}

TEST_F(FrmClientesGerenciadorTest, TheRecordStandsUnderTheHeaderAsOneStrip) {
    hub().CarregaCliente(1);
    hub().show();
    hub().Command1->click();
    frmClientesCadastro& c = Janelas::obter<frmClientesCadastro>();
    // Both windows are put in arbitrary places first, so their final positions can come only from
    // the handling of the activation event.
    hub().move(300, 300);
    c.move(10, 10);
    for (QWidget* w : {static_cast<QWidget*>(&hub()), static_cast<QWidget*>(&c)}) {
        QEvent ativa(QEvent::WindowActivate);
        // Sending the event directly keeps the test independent of whether the window system
        // really activates the window.
        QApplication::sendEvent(w, &ativa);
    }
    const int topo = Janelas::obter<frmHeader>().frameGeometry().height();
    ASSERT_GT(topo, 0);
    // With a header 60 pixels high and a hub 200 wide, the hub would stand at (0, 60) and the
    // record window at (200, 60), touching its right edge.
    EXPECT_EQ(hub().pos(), QPoint(0, topo));
    EXPECT_EQ(c.pos(), QPoint(hub().frameGeometry().width(), topo));
}

}  // namespace
