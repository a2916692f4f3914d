#pragma once
// Fixture of the title-action window tests: the extension and reversal fixture with the
// action windows installed and every window unloaded around each test.
#include "../prorrogacao_estorno_teste.h"
#include "alvos.h"
#include "instala_prorrogacao_estorno.h"
#include "janelas.h"

#include <QCoreApplication>

namespace quelvar::teste {

class AcaoTituloJanelas : public ProrrogacaoEstornoBanco {
protected:
    void SetUp() override {
        ProrrogacaoEstornoBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaProrrogacaoEstorno();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        ProrrogacaoEstornoBanco::TearDown();
    }
    // Pending events, then the windows whose unload was deferred.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

}  // namespace quelvar::teste
