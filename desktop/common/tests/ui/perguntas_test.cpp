/*
 * Tests two questions that share one modal box: what it shows, the letter each button gives, and
 * the empty answer when it is closed. A question blocks until answered, so responde is called
 * before it to queue the action that will end it. Answers are read both from the return value and
 * from two global strings, which the fixture resets around each test.
 */
#include "estado.h"
#include "frmMoraBox.h"
#include "janelas.h"
#include "perguntas.h"
#include "qt_gtest.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

// What the box looked like while it was shown.
struct Visto {
    // The flags start false, so a callback that never ran fails the checks that expect true.
    bool modal = false;
    QString titulo, aviso;
    bool sim = false, nao = false, cargo = false;
};

// Answers the next question with `acao` once the box is up, noting what it showed.
void responde(Visto* visto, std::function<void(frmMoraBox&)> acao) {
    // The action is copied because responde returns before the timer fires; visto is a bare
    // pointer and must outlive the question.
    QTimer::singleShot(0, [visto, acao] {
        frmMoraBox& f = Janelas::obter<frmMoraBox>();
        visto->modal = f.isVisible() && f.isModal();
        visto->titulo = f.windowTitle();
        visto->aviso = f.lbAviso->text();
        // Read before the action runs, since a button inside a hidden window reports itself as not
        // visible.
        visto->sim = f.Command1->isVisible();
        visto->nao = f.Command2->isVisible();
        visto->cargo = f.Command3->isVisible();
        acao(f);
    });
}

using Pergunta = QString (*)(const QString&);

class PerguntasTest : public ::testing::Test {
protected:
    void SetUp() override {
        Janelas::descarregarTodas();
        // A stale value, so a question that leaves an answer unwritten is noticed.
        RespostaMora = RespostaProrrogacao = QStringLiteral("antiga");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        RespostaMora.clear();
        RespostaProrrogacao.clear();
    }
};

TEST_F(PerguntasTest, EachButtonAnswersItsLetterInBothAnswers) {
    struct Caso {
        const char* nome;
        Pergunta pergunta;
        // A pointer to member, because the box does not exist yet when the table is built; it is
        // applied to the live box in the callback.
        QPushButton* frmMoraBox::*botao;
        QString letra;
    };
    // Neighbouring cases expect different letters (S, N, C, N, C), so an answer left by the
    // previous case cannot pass.
    const Caso casos[] = {
        {"Mora Sim", PerguntaMora, &frmMoraBox::Command1, "S"},
        {"Mora Não", PerguntaMora, &frmMoraBox::Command2, "N"},
        {"Mora Cargo", PerguntaMora, &frmMoraBox::Command3, "C"},
        {"Prorrogação Não", PerguntaProrrogacao, &frmMoraBox::Command2, "N"},
        {"Prorrogação Cargo", PerguntaProrrogacao, &frmMoraBox::Command3, "C"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Visto v;
        responde(&v, [&c](frmMoraBox& f) { (f.*c.botao)->click(); });
        EXPECT_EQ(c.pergunta("Cobrar juros de mora?"), c.letra);
        EXPECT_TRUE(v.modal);
        EXPECT_EQ(v.aviso, "Cobrar juros de mora?");
        EXPECT_EQ(RespostaMora, c.letra);
        EXPECT_EQ(RespostaProrrogacao, c.letra);
        EXPECT_FALSE(Janelas::carregada<frmMoraBox>());
    }
}

TEST_F(PerguntasTest, CaptionsAndButtonsOfEachQuestion) {
    struct Caso {
        Pergunta pergunta;
        QString titulo;
        bool sim;
    };
    // Prorrogação first, so Mora shows that "Sim" comes back after being hidden.
    const Caso casos[] = {{PerguntaProrrogacao, "Prorrogação", false}, {PerguntaMora, "Mora", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        Visto v;
        // Command2 is the choice here because both questions show it, while Command1 is hidden for
        // Prorrogação.
        responde(&v, [](frmMoraBox& f) { f.Command2->click(); });
        c.pergunta("Pergunta");
        EXPECT_EQ(v.titulo, c.titulo);
        EXPECT_EQ(v.sim, c.sim);
        EXPECT_TRUE(v.nao);
        EXPECT_TRUE(v.cargo);
    }
    // A question unloads its box when it ends, so this loads a new one and reads its design
    // captions.
    frmMoraBox& f = Janelas::obter<frmMoraBox>();
    EXPECT_EQ(f.Command1->text(), "Sim");
    EXPECT_EQ(f.Command2->text(), "Não");
    EXPECT_EQ(f.Command3->text(), "Cargo do Cliente");
    EXPECT_EQ(f.windowTitle(), "Mora");
}

TEST_F(PerguntasTest, ClosingTheBoxAnswersNothingEvenAfterAnEarlierAnswer) {
    struct Caso {
        const char* nome;
        Pergunta pergunta;
        QString* resposta;
    };
    const Caso casos[] = {{"Mora", PerguntaMora, &RespostaMora},
                          {"Prorrogação", PerguntaProrrogacao, &RespostaProrrogacao}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Visto v;
        // Leaves "C" behind, which the closed second box must replace with an empty answer.
        responde(&v, [](frmMoraBox& f) { f.Command3->click(); });
        EXPECT_EQ(c.pergunta("Primeira"), "C");
        responde(&v, [](frmMoraBox& f) { f.close(); });
        EXPECT_EQ(c.pergunta("Segunda"), "");
        // The same Visto held "Primeira", so this proves the callback ran for the second box.
        EXPECT_EQ(v.aviso, "Segunda");
        EXPECT_EQ(*c.resposta, "");
        EXPECT_FALSE(Janelas::carregada<frmMoraBox>());
    }
}

}  // namespace
