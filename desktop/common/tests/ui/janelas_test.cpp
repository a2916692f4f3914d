#include "janelas.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

TEST(Janelas, OneWindowPerClassUntilUnloaded) {
    Janelas::descarregarTodas();
    EXPECT_FALSE(Janelas::carregada<QLabel>());
    QLabel& a = Janelas::obter<QLabel>();
    a.setText("primeira");
    EXPECT_EQ(&Janelas::obter<QLabel>(), &a);
    EXPECT_EQ(Janelas::achar("QLabel"), &a);
    EXPECT_EQ(Janelas::quantas(), 1);
    Janelas::descarregar<QLabel>();
    EXPECT_EQ(Janelas::quantas(), 0);
    // A new load starts from the design state.
    EXPECT_EQ(Janelas::obter<QLabel>().text(), "");
    Janelas::descarregarTodas();
}

TEST(PrompterQt, AnswersWithTheButtonPressedAndShowsPortugueseCaptions) {
    PrompterQt p;
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), "Atenção");
        caption = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(p.mensagem("Continuar?", Botoes::YesNo, Icone::Pergunta, "Atenção", 1), Resposta::No);
    EXPECT_EQ(caption, "&Não");
}

}  // namespace
