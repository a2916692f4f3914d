/*
 * Tests a registry that holds one window per class and a message box that returns the button
 * chosen. The box call blocks until it is answered, so each test queues its answer on a zero-delay
 * timer first, and the timer fires inside the box's own event loop.
 */
#include "janelas.h"
#include "prompter_qt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

// The registry outlives each test, so it is emptied on entry and on exit; a leftover window would
// upset the counts.
TEST(Janelas, OneWindowPerClassUntilUnloaded) {
    Janelas::descarregarTodas();
    EXPECT_FALSE(Janelas::carregada<QLabel>());
    QLabel& a = Janelas::obter<QLabel>();
    a.setText("primeira");
    // Addresses are compared because a second label with equal text would otherwise pass.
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
        // Copied before the click, since the click ends the box.
        caption = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(p.mensagem("Continuar?", Botoes::YesNo, Icone::Pergunta, "Atenção", 1), Resposta::No);
    EXPECT_EQ(caption, "&Não");
}

TEST(PrompterQt, TheBoxTakesTheKeyboardAndEnterOrEscAnswerIt) {
    const struct {
        Botoes botoes;
        // Position of the default button, counted from 1: with YesNo, 2 makes Enter answer No. Esc
        // disregards it.
        int padrao;
        Qt::Key tecla;
        Resposta esperada;
    } casos[] = {
        {Botoes::Ok, 1, Qt::Key_Return, Resposta::Ok},
        {Botoes::Ok, 1, Qt::Key_Escape, Resposta::Ok},
        {Botoes::YesNo, 1, Qt::Key_Return, Resposta::Yes},
        {Botoes::YesNo, 2, Qt::Key_Return, Resposta::No},
        {Botoes::YesNo, 1, Qt::Key_Escape, Resposta::No},
        {Botoes::YesNoCancel, 2, Qt::Key_Return, Resposta::No},
        {Botoes::YesNoCancel, 1, Qt::Key_Escape, Resposta::Cancel},
        {Botoes::OkCancel, 1, Qt::Key_Escape, Resposta::Cancel},
        {Botoes::AbortRetryIgnore, 2, Qt::Key_Return, Resposta::Retry},
        {Botoes::AbortRetryIgnore, 1, Qt::Key_Escape, Resposta::Ignore},
    };
    // Another window had the keyboard before the box opened.
    QWidget outra;
    outra.show();
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    PrompterQt p;
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.esperada));
        bool focada = false;
        QTimer::singleShot(0, [&] {
            QWidget* box = nullptr;
            // The wait keeps processing events, so the box can finish activating while it is
            // polled; a timeout leaves focada false.
            focada = QTest::qWaitFor([&box] {
                box = QApplication::activeModalWidget();
                QWidget* foco = QApplication::focusWidget();
                auto* m = qobject_cast<QMessageBox*>(box);
                return m && foco && foco == m->defaultButton() && box->isActiveWindow();
            });
            // If focus never arrived, the key goes to the box itself.
            QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : box;
            if (alvo) QTest::keyClick(alvo, c.tecla);
            // Whatever happened, this box does not stay open.
            if (auto* m = qobject_cast<QMessageBox*>(box))
                QTimer::singleShot(0, m, [m] {
                    // The key has normally closed the box by now. With m as the timer's context,
                    // the callback is dropped if the box is destroyed first.
                    if (m->isVisible()) m->done(0);
                });
        });
        EXPECT_EQ(p.mensagem("Olá", c.botoes, Icone::Informacao, "Pequeno engano", c.padrao), c.esperada);
        // Checked apart from the answer, because keyClick delivers to its target even when that
        // widget lacks focus.
        EXPECT_TRUE(focada);
    }
}

}  // namespace
