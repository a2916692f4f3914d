/*
 * Wires the menus to the windows and commands they open, by filling hooks and a registry of
 * targets that other code calls later. InstalaNavegacao does the wiring; the functions it stores
 * run when a menu opens, a window is asked for or the client items change. MostraJanelaMenu is the
 * hook that shows a window and hands modal requests to MostraModal, which blocks in a local event
 * loop until the window goes away.
 */
#include "navegacao.h"

#include "banco.h"
#include "cliente_atual.h"
#include "comandos_menu.h"
#include "comportamento_janelas.h"
#include "frmAguarde.h"
#include "frmHeader.h"
#include "frmHeaderMenu.h"
#include "frmBuscaCep.h"
#include "frmMensagensCnab.h"
#include "frmOtimiza.h"
#include "frm_config_empresa.h"
#include "estado.h"
#include "menu.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>

namespace quelvar {
namespace {

// Ends the modal wait when the window goes away.
class FimModal : public QObject {
public:
    explicit FimModal(QEventLoop* loop) : loop_(loop) {}

protected:
    // The event is only watched: it still reaches the window, and quit() lets the waiting exec
    // return.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Close) loop_->quit();
        return QObject::eventFilter(o, e);
    }

private:
    QEventLoop* loop_;
};

}  // namespace

void MostraModal(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
        return;
    }
    // The window can be destroyed while the loop runs, so afterwards it is touched only through
    // this guarded pointer.
    QPointer<QWidget> p(w);
    const Qt::WindowModality anterior = w->windowModality();
    // A window's modality takes effect when it is shown.
    if (w->isVisible()) w->hide();
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    FimModal fim(&loop);
    w->installEventFilter(&fim);
    // Covers a window deleted without a Hide or Close passing the filter; the loop would otherwise
    // keep waiting.
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    w->raise();
    w->activateWindow();
    // If the window was hidden again during show(), quit() came before the loop started and had no
    // effect; exec would then wait for an event already past.
    if (w->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (p) {
        p->removeEventFilter(&fim);
        p->setWindowModality(anterior);
    }
}

void MostraJanelaMenu(QObject* janela, bool modal) {
    auto* w = qobject_cast<QWidget*>(janela);
    if (!w) return;
    if (modal) {
        MostraModal(w);
        return;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void InstalaNavegacao() {
    RegistraComandosNavegacao();
    RegistroAlvos::registrar(QStringLiteral("FechaCliente"), [] { FechaCliente(); });
    RegistraJanela<frm_config_empresa>();
    RegistraJanela<frmOtimiza>();
    RegistroAlvos::registrar(QStringLiteral("frmOtimiza.StartOtim"), [] { Janelas::obter<frmOtimiza>().StartOtim(); });
    RegistraJanela<frmMensagensCnab>();
    RegistraJanela<frmBuscaCep>();

    exibeJanela() = MostraJanelaMenu;
    janelaEspera() = [](bool mostrar) {
        if (mostrar) {
            QApplication::processEvents();
            Janelas::obter<frmAguarde>().mostrar(QStringLiteral("Carregando dados"));
        } else {
            Janelas::descarregar<frmAguarde>();
        }
    };
    frmHeader::menus() = [](const QString& secao) -> QMenu* {
        frmHeaderMenu& m = Janelas::obter<frmHeaderMenu>();
        // "Excluir Cliente" does nothing while the client has open titles: shown disabled then,
        // counted when its own menu opens.
        bool comTitulos = false;
        // The titles are counted just for the client section, with mnufechar enabled and a client
        // chosen; other menus open without the count.
        if (MenuDaSecao(secao) == QLatin1String("mnuClientes") && ItemHabilitado(QStringLiteral("mnufechar")) &&
            IDR_CLIENTE != 0) {
            try {
                comTitulos = ClienteTemTitulosAbertos(IDR_CLIENTE);
                HabilitaItemMenu(QStringLiteral("mnuexcluiCli"), !comTitulos);
            } catch (const db::Erro&) {
                // Unknown: left as it is; the command counts again itself.
            }
        }
        m.atualiza();
        QMenu* menu = m.menuDaSecao(secao);
        if (QAction* excluir = m.item(QStringLiteral("mnuexcluiCli")); excluir && menu) {
            // The reason is given when this opening counted open titles; an item disabled for
            // another cause gets an empty text.
            SemAcao(excluir, !excluir->isEnabled(),
                    comTitulos ? QStringLiteral("O cliente tem títulos em aberto: não pode ser excluído.") : QString());
            menu->setToolTipsVisible(true);
        }
        return menu;
    };
    habilitaItensCliente() = [](bool habilitado) {
        // The result is dropped: the call makes sure the menu window exists before its items are
        // switched.
        Janelas::obter<frmHeaderMenu>();
        HabilitaItensCliente(habilitado);
    };
}

}  // namespace quelvar
