// The list keys in the title manager (Esc, F10 with the window's total, F12, F11 left to
// the menu) and the shared pieces: the column answer and the printed places.
#include "frm_procura_tit.h"

#include "../transferencia_teste.h"
#include "abridor_falso.h"
#include "alvos.h"
#include "instala_gerenciador_titulos.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "teclas_lista.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Pins two kinds of failed answer: cancel, blank, text without a number, zero and negatives give
// no column, while "2x", "1,5" and an overflowing number give column 0. Halves go to the even
// neighbour, so "2.5" is 2 and "3.5" is 4.
TEST(ColunaDaResposta, Respostas) {
    const struct {
        std::optional<QString> resposta;
        std::optional<int> coluna;
    } casos[] = {
        {std::nullopt, std::nullopt}, {"", std::nullopt},  {"abc", std::nullopt}, {"0", std::nullopt},
        {"-2", std::nullopt},         {"2", 2},            {"  15 ", 15},         {"+3", 3},
        {"2.5", 2},                   {"3.5", 4},          {"2x", 0},             {"1,5", 0},
        {"99999999999", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ColunaDaResposta(c.resposta), c.coluna) << (c.resposta ? c.resposta->toStdString() : "Cancel");
}

TEST(ImpressaoDaLista, LugaresEmTwips) {
    // Seven columns are filled but only six are expected in print, so the seventh proves that the
    // printout stops at the sixth.
    QTableWidget g(2, 7);
    for (int c = 0; c < 7; ++c) {
        g.setHorizontalHeaderItem(c, new QTableWidgetItem(QString("H%1").arg(c + 1)));
        g.setColumnWidth(c, 100);
        for (int l = 0; l < 2; ++l) g.setItem(l, c, new QTableWidgetItem(QString("%1.%2").arg(l + 1).arg(c + 1)));
    }
    // A column of 100 pixels advances 1510 + 10 twips.
    QList<TextoImpresso> esperado{{100, 100, "Titulos"}};
    // 350 is the header line and each row sits 250 lower: y = 600 gives (600 - 350) / 250 = row 1,
    // and 850 gives row 2.
    for (int y : {350, 600, 850})
        for (int c = 0; c < 6; ++c)
            esperado.append({100 + 1520 * c, y, y == 350 ? QString("H%1").arg(c + 1)
                                                         : QString("%1.%2").arg((y - 350) / 250).arg(c + 1)});
    EXPECT_EQ(ImpressaoDaLista(&g), esperado);

    // Widening column 2 by 10 pixels moves columns 3 to 6 by 151 twips.
    g.setColumnWidth(1, 110);
    const QList<TextoImpresso> largo = ImpressaoDaLista(&g);
    ASSERT_EQ(largo.size(), esperado.size());
    for (int i = 0; i < largo.size(); ++i) {
        // Entry 0 is the title, so cells start at 1 and repeat every six. For i = 9, (9 - 1) % 6 =
        // 2, the third column, which is the first one pushed right by the wider second.
        const int coluna = (i - 1) % 6;
        EXPECT_EQ(largo[i].x, esperado[i].x + (i > 0 && coluna >= 2 ? 151 : 0)) << i;
    }

    g.setRowCount(0);
    EXPECT_EQ(ImpressaoDaLista(&g).size(), 7);  // "Titulos" and the headers
}

class TeclasGerenciadorTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it must be checked here
        // before going on without a working database.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaGerenciadorTitulos();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::processEvents();
        // processEvents() does not deliver deferred deletions, so they are flushed by hand;
        // otherwise a closed window could outlive the registry and the base fixture's teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        TransferenciaBanco::TearDown();
    }
};

// The cases share one window and run in order, since the total is carried from one to the next:
// the third sets it to 0, and the cancelled F10 after it must show that 0 and not the search's
// 1.900,00.
TEST_F(TeclasGerenciadorTest, SomaImprimeEFecha) {
    AbridorFalso abridor;
    PastasTeste pastas;
    auto* w = qobject_cast<frm_procura_tit*>(RegistroAlvos::janela("frm_procura_tit"));
    ASSERT_NE(w, nullptr);
    w->show();
    w->cbTipoDoc->setCurrentIndex(2);  // "Cheques": CH-10 900,00, CH-5 700,00, CH-2 300,00
    w->cmdBusca_Click();
    ASSERT_EQ(w->vg1->model()->rowCount(), 3);
    ASSERT_EQ(w->lbTOT->text(), "Total em títulos: R$ 1.900,00");
    const struct {
        const char* nome;
        Qt::Key tecla;
        Qt::KeyboardModifiers mod;
        std::optional<QString> resposta;
        QString mensagem;  // empty: none
        QString total;     // the window's total afterwards
        int impressos;
    } casos[] = {
        {"F10 cancelado mostra o total da busca", Qt::Key_F10, Qt::NoModifier, std::nullopt,
         "Total da coluna: R$ 1.900,00", "1900", 0},
        {"F10 na coluna Valor", Qt::Key_F10, Qt::NoModifier, "2", "Total da coluna: R$ 1.900,00", "1900", 0},
        {"F10 numa coluna sem valores zera", Qt::Key_F10, Qt::ShiftModifier, "5", "Total da coluna: R$ 0,00", "0",
         0},
        {"F10 cancelado mostra a última soma", Qt::Key_F10, Qt::NoModifier, std::nullopt, "Total da coluna: R$ 0,00",
         "0", 0},
        {"F11 fica com o menu", Qt::Key_F11, Qt::NoModifier, std::nullopt, "", "0", 0},
        {"F12 imprime", Qt::Key_F12, Qt::NoModifier, std::nullopt, "", "0", 1},
    };
    for (const auto& c : casos) {
        abridor.impressos.clear();
        prompter_.mensagens.clear();
        // An answer is queued even for keys that ask nothing, so a leftover one has to be dropped
        // here or the next F10 would receive it.
        prompter_.entradas.clear();
        prompter_.entradas.enqueue(c.resposta);
        // These keys are sent as a release alone, so the case passes only if the window acts on
        // the release; Esc below is the exception.
        QTest::keyRelease(w->txDocto, c.tecla, c.mod);
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(prompter_.mensagens.isEmpty()) << c.nome;
        } else {
            // This has to be an ASSERT, because the next lines index the first message.
            ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Nenhum) << c.nome;
        }
        EXPECT_EQ(w->totalTitulos(), Moeda::deTexto(c.total)) << c.nome;
        EXPECT_EQ(abridor.impressos.size(), c.impressos) << c.nome;
    }
    // The sum never rewrites the total line.
    EXPECT_EQ(w->lbTOT->text(), "Total em títulos: R$ 1.900,00");

    // Esc closes it as it closes every window: on the press.
    QTest::keyClick(w->cbCliente->lineEdit(), Qt::Key_Escape);
    EXPECT_TRUE(w->fechada());
    EXPECT_FALSE(w->isVisible());
}

}  // namespace
