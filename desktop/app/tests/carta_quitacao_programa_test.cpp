// "Operações" > "Documentos" > "Carta de Recompra de Prejuízo (CRP)" and "Instrumento de
// Quitação (CQR)" as the program runs them: without a client the letter opens nothing and
// says nothing, the instrument says why; with a client open each shows its window modally,
// filled, and its button puts the client's document in the browser.
#include "../../reports/tests/ouro_teste.h"
#include "cp1252.h"
#include "frmQuitacao.h"
#include "frm_carta_recompra.h"
#include "programa_teste.h"

#include <QLineEdit>
#include <QPushButton>

using namespace quelvar;
using namespace quelvar::teste;

namespace carta_quitacao_programa_teste {

class CartaQuitacaoPrograma : public ProgramaTeste {};

TEST_F(CartaQuitacaoPrograma, SemClienteACartaNaoAbreEOInstrumentoAvisa) {
    ASSERT_EQ(IDR_CLIENTE, 0);
    for (const char* item : {"mnucartarec", "mnuquitacao"}) EXPECT_TRUE(ItemHabilitado(QLatin1String(item))) << item;
    ExecutaItemMenu(QStringLiteral("mnucartarec"));
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_carta_recompra>());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    ExecutaItemMenu(QStringLiteral("mnuquitacao"));
    processa();
    EXPECT_FALSE(Janelas::carregada<frmQuitacao>());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Selecione um cliente antes de emitir uma quitação em Clientes - Abrir");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Informação");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

TEST_F(CartaQuitacaoPrograma, ComClienteAJanelaModalGeraODocumento) {
    abreCliente(QStringLiteral("COMERCIAL ALFA LTDA"));
    ASSERT_EQ(IDR_CLIENTE, 1);
    const struct {
        const char* item;
        const char* janela;
        const char* captura;
        QStringList mostra;  // in the page
    } casos[] = {
        // The letter carries the firm's address.
        {"mnucartarec", "frm_carta_recompra", "carta_recompra_prejuizo.png",
         {"COMERCIAL ALFA LTDA", "ZIZUZEDAV FOMENTO MERCANTIL LTDA"}},
        {"mnuquitacao", "frmQuitacao", "instrumento_quitacao.png",
         {"COMERCIAL ALFA LTDA, inscrita no CNPJ sob nº 11.222.333/0001-81", "ZIZUZEDAV FOMENTO MERCANTIL LTDA"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.item);
        abridor_.abertos.clear();
        bool visto = false;
        // Inside the modal wait: read the boxes, click the button, then close the window.
        auto* t = new QTimer;
        QObject::connect(t, &QTimer::timeout, [&, t] {
            auto* w = qobject_cast<JanelaCartaQuitacao*>(Janelas::achar(QLatin1String(c.janela)));
            if (!w || !w->isVisible()) return;
            t->stop();
            visto = true;
            EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(w->txNome->text(), "COMERCIAL ALFA LTDA");
            EXPECT_EQ(w->txCpf_cnpj->text(), "11.222.333/0001-81");
            captura(w, c.captura);
            w->cmdGeraContrato->click();
            w->close();
        });
        t->start(20);
        ExecutaItemMenu(QLatin1String(c.item));
        delete t;
        processa();
        EXPECT_TRUE(visto);
        EXPECT_EQ(Janelas::achar(QLatin1String(c.janela)), nullptr);
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        const QString pagina = DeCp1252(LeBytes(abridor_.abertos[0].caminho));
        for (const QString& m : c.mostra) EXPECT_TRUE(pagina.contains(m)) << m.toStdString() << "\n" << pagina.toStdString();
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace carta_quitacao_programa_teste
