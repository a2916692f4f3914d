// A failure that escapes a window's handler is shown and the program goes on.
#include "aplicacao.h"
#include "banco.h"
#include "programa.h"
#include "prompter_roteiro.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quelvar;
using quelvar::teste::PrompterRoteiro;

namespace {

TEST(AplicacaoQuelvar, AFailureInAHandlerIsShownAndTheProgramGoesOn) {
    // The test needs the program's own application class as the running instance; a plain
    // QApplication stops it here.
    ASSERT_NE(dynamic_cast<AplicacaoQuelvar*>(QCoreApplication::instance()), nullptr);
    PrompterRoteiro p;
    QPushButton botao("Gravar");
    QLineEdit campo;
    int cliques = 0;
    // The click handler captures this by reference, so each case swaps the failure without
    // connecting the button again. While it is empty, the handler must not call it, as that would
    // itself throw.
    std::function<void()> acao;
    QObject::connect(&botao, &QPushButton::clicked, [&] {
        ++cliques;
        if (acao) acao();
    });
    botao.show();

    // One case for each way a failure can arrive: a standard exception, whose what() text is
    // shown, a database error with its own format, and a thrown int, which carries no text to
    // show.
    const struct {
        const char* nome;
        std::function<void()> falha;
        QString texto;
    } casos[] = {
        {"faixa", [] { throw std::overflow_error("valor fora da faixa de Moeda"); },
         "Erro inesperado: valor fora da faixa de Moeda\nA ação não foi concluída."},
        {"banco", [] { throw db::Erro("Server has gone away", "2006", "SELECT 1"); },
         "-2147467259 - Server has gone away"},
        {"qualquer", [] { throw 42; }, "Erro inesperado.\nA ação não foi concluída."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        p.mensagens.clear();
        acao = c.falha;
        // The click is delivered before mouseClick returns, so the message can be checked at once.
        QTest::mouseClick(&botao, Qt::LeftButton);
        ASSERT_EQ(p.mensagens.size(), 1);
        EXPECT_EQ(p.mensagens[0].texto, c.texto);
        EXPECT_EQ(p.mensagens[0].titulo, "Erro");
        EXPECT_EQ(p.mensagens[0].icone, Icone::Critico);
    }
    EXPECT_EQ(cliques, 3);

    // The windows still work: a click without failure, typing, a timer.
    p.mensagens.clear();
    acao = {};
    QTest::mouseClick(&botao, Qt::LeftButton);
    EXPECT_EQ(cliques, 4);
    campo.show();
    QTest::keyClicks(&campo, "abc");
    EXPECT_EQ(campo.text(), "abc");
    bool disparou = false;
    QTimer::singleShot(0, [&] {
        // Set before the throw, so the flag shows that the timer ran even though its handler never
        // finishes.
        disparou = true;
        throw std::runtime_error("no temporizador");
    });
    // A zero timer fires only when the event loop runs, which this wait allows.
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(disparou);
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_TRUE(p.mensagens[0].texto.contains("no temporizador"));

    // The end of the program is not a failure to show: it goes through.
    p.mensagens.clear();
    // ProgramaEncerrado has to reach the caller of the click, with no message shown on the way.
    acao = [] { throw ProgramaEncerrado{3}; };
    EXPECT_THROW(QTest::mouseClick(&botao, Qt::LeftButton), ProgramaEncerrado);
    EXPECT_TRUE(p.mensagens.isEmpty());
}

}  // namespace
