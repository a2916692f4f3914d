#pragma once
// The navigation menu (frmHeaderMenu) as a table: every item with its caption, where it
// sits, whether it writes "Menu <name>_Click" to the activity log, what it opens or runs
// and its enabling rules. The window builds its menus from this table; clicks come back
// to ExecutaItemMenu.
#include "banco.h"
#include "lancador.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace quelvar {

enum class TipoItem {
    Menu,          // a top-level menu or a submenu
    Separador,     // caption "-"
    Janela,        // shows the window `alvo` (after `antes`, before `depois`)
    Relatorio,     // calls the report method `alvo`, under the wait window or not
    Comando,       // a command with logic of its own, `alvo` (comandos_menu.h)
    Programa,      // starts the program `alvo` of the program folder with "/data:<db>"
    Site,          // hands `endereco` to the browser
    FechaCliente,  // disables "Ficha Cadastral", then closes the current client
    Nenhuma,       // no action
};

// What an item hands to its routines.
enum class Argumento {
    Nenhum,
    IdCliente,  // IDR_CLIENTE (0 when none)
    Texto,      // `texto`
    Zero,       // the number 0
};

// What an item does when no client is open.
enum class SemCliente {
    Segue,     // runs anyway
    Mensagem,  // shows `mensagemSemCliente` ("Informação", information icon) and stops
    Nada,      // stops without a word
};

struct ItemMenu {
    QString nome;     // object name; empty for the design-time hidden items that have none
    QString legenda;  // caption
    QString pai;      // chave() of the menu it sits in; empty for a top-level menu
    TipoItem tipo = TipoItem::Nenhuma;
    bool log = false;  // writes "Menu <nome>_Click" before anything else
    QString alvo;      // window, report method, command, or program file under the program folder
    QString antes;     // routine run before the window is shown
    QString depois;    // routine run after it is shown
    Argumento argumento = Argumento::Nenhum;
    QString texto;     // the report's text argument
    bool modal = false;
    bool sobEspera = false;  // report under frmAguarde
    bool senhaSupervisor = false;
    SemCliente semCliente = SemCliente::Segue;
    QString mensagemSemCliente;
    EstiloJanela estilo = EstiloJanela::Normal;  // programs
    QString endereco;                            // sites
    int indice = -1;                             // mnusiteaddr index
    QString aguarda;  // a program of this system that is not built yet ("programa:cnab")
    bool habilitado = true;                      // design-time state
    bool visivel = true;

    // The item's key: its name, or its parent's key and its caption when it has none;
    // for mnusiteaddr, the name and the index ("mnusiteaddr(3)").
    QString chave() const;
    // The targets it waits for: the ones it needs registered before it can be enabled.
    QStringList alvos() const;
};

// The whole menu, in menu order (a parent before its children).
const QList<ItemMenu>& ItensMenu();
const ItemMenu* ItemPorChave(const QString& chave);
// The top-level menu a header button pops ("BTmnuClie" -> "mnuClientes"); empty if none.
QString MenuDaSecao(const QString& secao);

// Enabled now: its own flag (design state, switched by name as clients open and close)
// and every target it waits for registered.
bool ItemHabilitado(const QString& chave);
bool ItemVisivel(const QString& chave);
// Other areas switch items by name ("mnuclieFicha", ...).
void HabilitaItemMenu(const QString& chave, bool habilitado);
// The four client record items.
void HabilitaItensCliente(bool habilitado);
// Back to the design-time state; the next touch loads the menu again (tests).
void DescarregaItensMenu();
// Called after any change of an enabled or visible flag.
std::function<void()>& aoMudarItens();

// Runs the item's click (site items take their index). A disabled or unknown item does
// nothing. A database failure is shown and the program goes on.
void ExecutaItemMenu(const QString& chave);

// A database failure of a menu command or window: its number and description; another
// workstation's lock (db::Erro::bloqueio) in the user's words alone.
void MostraErroBanco(const db::Erro& e);

// Seams the windows install.
// Shows a window target, modally when asked.
std::function<void(QObject* janela, bool modal)>& exibeJanela();
// Shows (true) or removes (false) the wait window around a long report.
std::function<void(bool)>& janelaEspera();

}  // namespace quelvar
