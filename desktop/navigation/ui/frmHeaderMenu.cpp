/*
 * Builds the header's menus from the table that ItensMenu returns and keeps their state in step
 * with it. Every action is stored under its item's key, and atualiza walks that map to set
 * visibility and enabling. The constructor hooks atualiza into two global callbacks, which the
 * destructor empties again.
 */
#include "frmHeaderMenu.h"

#include "alvos.h"
#include "menu.h"

#include <QAction>
#include <QMenu>

namespace quelvar {

frmHeaderMenu::frmHeaderMenu() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Form1"));
    for (const ItemMenu& i : ItensMenu()) {
        const QString chave = i.chave();
        // A parent is found only if it was built earlier in the loop, so the table must list menus
        // before their contents. A menu without a known parent becomes a top-level one; other such
        // items are skipped.
        QMenu* pai = menus_.value(i.pai);
        QAction* a = nullptr;
        if (i.tipo == TipoItem::Menu) {
            QMenu* m = pai ? pai->addMenu(i.legenda) : new QMenu(i.legenda, this);
            m->setObjectName(i.nome);
            menus_.insert(chave, m);
            a = m->menuAction();
        } else if (!pai) {
            continue;
        } else if (i.tipo == TipoItem::Separador) {
            a = pai->addSeparator();
        } else {
            a = pai->addAction(i.legenda);
            connect(a, &QAction::triggered, this, [chave] { ExecutaItemMenu(chave); });
        }
        a->setObjectName(i.nome);
        // The sites of interest are one indexed array, as the click handler sees them.
        if (i.indice >= 0) a->setProperty("Index", i.indice);
        itens_.insert(chave, a);
    }
    atualiza();
    // Each callback holds a single function, so a second instance would take over the updates from
    // the first.
    aoMudarItens() = [this] { atualiza(); };
    RegistroAlvos::aoMudar() = [this] { atualiza(); };
}

frmHeaderMenu::~frmHeaderMenu() {
    // The callbacks capture this and would otherwise call into a destroyed window.
    aoMudarItens() = {};
    RegistroAlvos::aoMudar() = {};
}

// Gives null for a name that is not in the map.
QMenu* frmHeaderMenu::menu(const QString& nome) const { return menus_.value(nome); }

QAction* frmHeaderMenu::item(const QString& chave) const { return itens_.value(chave); }

QMenu* frmHeaderMenu::menuDaSecao(const QString& secao) const { return menus_.value(MenuDaSecao(secao)); }

void frmHeaderMenu::atualiza() {
    for (auto it = itens_.constBegin(); it != itens_.constEnd(); ++it) {
        it.value()->setVisible(ItemVisivel(it.key()));
        it.value()->setEnabled(ItemHabilitado(it.key()));
    }
}

}  // namespace quelvar
