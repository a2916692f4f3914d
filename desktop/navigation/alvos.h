#pragma once
// What the menu items open or run. The area that builds a window, a report or a routine
// registers it here from its own installation function; a menu item stays disabled
// until every target it names is registered, so no item ever does something else.
//
// Target names:
//   a window            its class name                  "frm_cadastrados"
//   a window's method   class name, ".", method name    "frmGeraContrato.ProcuraCliente"
//   a report            "frmRelatorioHTML.", method     "frmRelatorioHTML.AUTO_Relatorio_vencidos"
//   a module routine    its name                        "CarregaFichaCliente", "FechaCliente"
//   a menu command      the item's name                 "mnuCache"
// The arguments each one receives are listed beside its item in menu.cpp.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace quelvar {

class RegistroAlvos {
public:
    // A routine, report or window method, called with the item's arguments.
    using Rotina = std::function<void(const QVariantList& argumentos)>;
    // A window: gives back its one instance, created on first use (&Janelas::obter<T>()).
    // The menu shows it, modally where the item says so.
    using Janela = std::function<QObject*()>;

    static void registrar(const QString& alvo, Rotina rotina);
    static void registrar(const QString& alvo, std::function<void()> rotina);
    static void registrarJanela(const QString& alvo, Janela obter);
    static void remover(const QString& alvo);
    // Forgets every target (tests).
    static void limpar();

    static bool disponivel(const QString& alvo);
    static bool ehJanela(const QString& alvo);
    static QStringList registrados();

    // Runs a routine target, or loads a window target; false when it is not registered.
    static bool chamar(const QString& alvo, const QVariantList& argumentos = {});
    // The window behind a window target; nullptr when there is none.
    static QObject* janela(const QString& alvo);

    // Called after every change, so that the menu re-reads its enabled flags.
    static std::function<void()>& aoMudar();
};

}  // namespace quelvar
