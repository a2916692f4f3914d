#pragma once
// Fixture of the client record window tests: the demo database, the record installed
// as navigation targets, no window loaded and every open flag clear.
#include "../ficha_banco.h"

#include "configuracoes.h"
#include "estado.h"
#include "instala_ficha.h"
#include "janelas.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quelvar::teste {

class FichaJanelas : public FichaBanco {
protected:
    void SetUp() override {
        FichaBanco::SetUp();
        Janelas::descarregarTodas();
        processaDescargas();
        limpaFlags();
        InstalaFichaCliente();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processaDescargas();
        limpaFlags();
        promptEndereco() = {};
        FichaBanco::TearDown();
    }

    static void limpaFlags() {
        FichaClienteAberta = CadastroClienteAberto = SociosClienteAberto = FiadorClienteAberto =
            MaisInfClienteAberto = false;
    }
    // Windows that unload themselves go once the event loop runs.
    static void processaDescargas() {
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
