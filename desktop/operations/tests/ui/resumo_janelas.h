#pragma once
// Fixture of the summary's window tests: the operation fixture, no window loaded, the
// summary's windows installed as navigation targets, and helpers for modal windows.
#include "../operacao_teste.h"

#include "alvos.h"
#include "instala_resumo.h"
#include "janelas.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quelvar::teste {

class ResumoJanelas : public OperacaoBanco {
protected:
    void SetUp() override {
        OperacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaResumoOperacao();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        OperacaoBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Runs `f` on the modal window that the next call opens.
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }
};

}  // namespace quelvar::teste
