// The operation documents' windows as the program opens them: the worksheet's F10 print
// chooser with its complete printout in the shown and hidden forms (F9), the header's
// "Borderô" and "Termo Aditivo" prompts and its "Declaração Simples".
#include "../../reports/tests/ouro_teste.h"
#include "cp1252.h"
#include "frmAditivo.h"
#include "frmBorderoGerar.h"
#include "frmGeraContrato.h"
#include "frmGeraContratoFundo.h"
#include "frm_print_planilha.h"
#include "frm_tit_planilhamento.h"
#include "programa_teste.h"

#include <QLineEdit>
#include <QPushButton>

using namespace quelvar;
using namespace quelvar::teste;

namespace documentos_programa_teste {

class DocumentosProgramaTest : public ProgramaTeste {
protected:
    // Clicks `botao` of the chooser once it is up modally, after taking its picture.
    void naEscolha(const char* botao, bool capturar = false) {
        // The F10 key press does not return while the modal chooser is up, so the click has to
        // come from a timer that runs inside the chooser's own event loop. Call this before
        // sending F10. The timer is a child of the worksheet and is destroyed with it.
        auto* t = new QTimer(&Janelas::obter<frm_tit_planilhamento>());
        QObject::connect(t, &QTimer::timeout, [t, botao, capturar] {
            auto* e = qobject_cast<frm_print_planilha*>(QApplication::activeModalWidget());
            // Until the chooser is up, or while another modal window is, the tick does nothing and
            // the next one, 20 ms later, looks again.
            if (!e) return;
            // Stopped before anything else, as the capture and the click may run events and a
            // second tick would click twice.
            t->stop();
            if (capturar) captura(e, "tipo_de_planilha.png");
            e->findChild<QPushButton*>(QLatin1String(botao))->click();
        });
        t->start(20);
    }
};

TEST_F(DocumentosProgramaTest, F10MostraAEscolhaEF9EscondeAsFigurasDaImpressao) {
    // The answer must be queued beforehand, because the question comes up while the menu item is
    // still running.
    prompter_.respostas.enqueue(Resposta::No);
    ExecutaItemMenu(QStringLiteral("mnunovaOper"));
    processa();
    frm_tit_planilhamento& f = Janelas::obter<frm_tit_planilhamento>();
    ASSERT_TRUE(f.isVisible());
    ativa(&f);
    // Here esconde means that F9 is pressed in that pass, and F9 toggles. The first pass has no F9
    // and shows the real term; the second presses it and the term disappears; the third presses it
    // again and the term is back. The passes depend on each other, so their order matters.
    const struct {
        bool esconde;
        bool comPrazoReal;
    } casos[] = {{false, true}, {true, false}, {true, true}};
    bool primeira = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comPrazoReal);
        if (c.esconde) QTest::keyClick(&f, Qt::Key_F9);
        abridor_.abertos.clear();
        naEscolha("cmdCompletaStd2", primeira);
        primeira = false;
        QTest::keyClick(&f, Qt::Key_F10);
        processa();
        EXPECT_FALSE(Janelas::carregada<frm_print_planilha>());
        ASSERT_EQ(abridor_.abertos.size(), 1);
        // The page is written in CP1252; it is decoded first so that the accented texts below can
        // match.
        const QString pagina = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Planilha de cálculo")));
        EXPECT_EQ(pagina.contains(QStringLiteral("Prazo real")), c.comPrazoReal);
        // No operation generated yet: no operation line.
        EXPECT_FALSE(pagina.contains(QStringLiteral("operação nº")));
    }
}

TEST_F(DocumentosProgramaTest, ItensDoCabecalhoAbremVaziosERecusamNumeroVazio) {
    const struct {
        const char* item;
        const char* janela;
        const char* titulo;
        const char* captura;
    } casos[] = {{"mnubordero", "frmBorderoGerar", "Gerar Borderô", "gerar_bordero.png"},
                 {"mnuAditivo", "frmAditivo", "Aditivo", "aditivo.png"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        ExecutaItemMenu(QLatin1String(c.item));
        processa();
        // The two windows are of different classes, so they are fetched by name and handled as
        // plain widgets. Their controls share the names txOpe and Command1, which lets one loop
        // serve both.
        auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(QLatin1String(c.janela)));
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible());
        // Being modeless, the window lets the menu call return, so the test can work on it
        // directly and needs no timer.
        EXPECT_FALSE(w->isModal());
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.titulo));
        auto* numero = w->findChild<QLineEdit*>("txOpe");
        EXPECT_EQ(numero->text(), "");
        captura(w, c.captura);
        // Cleared so that the count of one below covers only what the button says.
        prompter_.mensagens.clear();
        QTest::mouseClick(w->findChild<QPushButton*>("Command1"), Qt::LeftButton);
        processa();
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Coloque o número do Borderô");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(abridor_.abertos.isEmpty());
        // The refusal leaves the window open; Esc from the number box is what closes it, and it
        // must then be gone from the register before the next case.
        QTest::keyClick(numero, Qt::Key_Escape);
        processa();
        EXPECT_FALSE(Janelas::achar(QLatin1String(c.janela)));
    }
}

// "Documentos" > "Declaração Simples" needs no client: the firm's page, dated by the
// workstation, in the browser.
TEST_F(DocumentosProgramaTest, DeclaracaoSimplesSemClienteAbreAPaginaDaEmpresa) {
    // Zero stands for no client open, the condition this test is about.
    ASSERT_EQ(IDR_CLIENTE, 0);
    ASSERT_TRUE(ItemHabilitado(QStringLiteral("mnudeclarasimp")));
    ExecutaItemMenu(QStringLiteral("mnudeclarasimp"));
    processa();
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    const QString pagina = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
    // The last text fixes the form of the date: city in capitals, day without a leading zero,
    // month spelled out with a capital.
    for (const char* t : {"ZIZUZEDAV FOMENTO MERCANTIL LTDA", "36.925.814/0001-84", "CARLOS EDUARDO PEREIRA",
                          "SÃO PAULO, 2 de Março de 2026"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(t))) << t << "\n" << pagina.toStdString();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// "Contrato de Zizuzedav" and "Contrato de Recebíveis": refused without a client; with
// one, their window modally, filled; "Gerar Contrato" writes the page, the zizuzedav
// contract also its record dated by the workstation.
TEST_F(DocumentosProgramaTest, ContratosDoClienteAberto) {
    const struct {
        const char* item;
        const char* janela;
        const char* captura;
        // The total of records expected after the case, not the number it adds. The first contract
        // brings the count from 0 to 1 and the second leaves it at 1, so swapping the cases would
        // break the check.
        qint64 registros;
    } casos[] = {{"mnuContZizuzedav", "frmGeraContrato", "contrato_zizuzedav.png", 1},
                 // The fund contract adds no record to the zizuzedav one.
                 {"mnuContratoRecebiveis", "frmGeraContratoFundo", "contrato_recebiveis.png", 1}};
    // First round, with no client open: each item must give exactly one message and leave no
    // window behind.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        ASSERT_TRUE(ItemHabilitado(QLatin1String(c.item)));
        prompter_.mensagens.clear();
        ExecutaItemMenu(QLatin1String(c.item));
        processa();
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Selecione um cliente antes de emitir um contrato em Clientes - Abrir");
        EXPECT_FALSE(Janelas::achar(QLatin1String(c.janela)));
    }
    // Written before the client is opened, and set back to null at the end of the test.
    db::executar(strConn(), "UPDATE cli_dados SET contrato_data_fundo = '2026-01-12' WHERE cli_id = 1");
    abreCliente(QStringLiteral("COMERCIAL ALFA LTDA"));
    ASSERT_EQ(IDR_CLIENTE, 1);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        prompter_.mensagens.clear();
        abridor_.abertos.clear();
        // The window is gone by the time the menu call returns, so the timer copies what it showed
        // into these variables. If it never appears, modal stays false and the check fails.
        QString nome, documento;
        bool modal = false;
        QTimer vigia;
        QTimer* t = &vigia;
        QObject::connect(t, &QTimer::timeout, [&, t] {
            // Both contract windows derive from this class, so one cast finds either; the object
            // name then tells whether the right one opened.
            auto* w = qobject_cast<JanelaContratoCliente*>(QApplication::activeModalWidget());
            if (!w) return;
            t->stop();
            modal = w->isModal() && w->objectName() == QLatin1String(c.janela);
            nome = w->txNome->text();
            documento = w->txCpf_cnpj->text();
            captura(w, c.captura);
            QTest::mouseClick(w->cmdGeraContrato, Qt::LeftButton);
            // Generating the contract is followed by Esc because the menu call below is held until
            // the modal window closes.
            QTest::keyClick(w->txCpf_cnpj, Qt::Key_Escape);
        });
        t->start(20);
        ExecutaItemMenu(QLatin1String(c.item));
        processa();
        // Needed when no contract window appeared: the timer would otherwise still be ticking
        // during the checks.
        vigia.stop();
        EXPECT_TRUE(modal);
        EXPECT_EQ(nome, "COMERCIAL ALFA LTDA");
        EXPECT_EQ(documento, "11.222.333/0001-81");
        EXPECT_FALSE(Janelas::achar(QLatin1String(c.janela)));
        // If no page was opened, the first message the program gave is printed as the likely
        // reason.
        ASSERT_EQ(abridor_.abertos.size(), 1) << (prompter_.mensagens.isEmpty() ? "" : prompter_.mensagens[0].texto.toStdString());
        const QString pagina = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
        for (const char* s : {"COMERCIAL ALFA LTDA", "MARCOS ANTONIO LIMA", "ANA PAULA RODRIGUES"})
            EXPECT_TRUE(pagina.contains(QString::fromUtf8(s))) << s;
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#")));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM contratos WHERE cli_id = 1 AND data_emissao = '2026-03-02'").toLongLong(),
                  c.registros);
    }
    db::executar(strConn(), "UPDATE cli_dados SET contrato_data_fundo = NULL WHERE cli_id = 1");
    db::executar(strConn(), "DELETE FROM contratos");
}

}  // namespace documentos_programa_teste
