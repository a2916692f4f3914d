#pragma once
// frmHeaderMenu: a window that is never shown; it owns the six menus the header bar
// pops up, built from the menu table (menu.h).
#include <QHash>
#include <QWidget>

class QAction;
class QMenu;

namespace quelvar {

class frmHeaderMenu : public QWidget {
    Q_OBJECT
public:
    frmHeaderMenu();
    ~frmHeaderMenu() override;

    // A menu or submenu by name ("mnuClientes", "mnutit").
    QMenu* menu(const QString& nome) const;
    // An item by its key (menu.h: the name, or "mnusiteaddr(3)").
    QAction* item(const QString& chave) const;
    // The menu a header button pops ("BTmnuClie").
    QMenu* menuDaSecao(const QString& secao) const;

    // Enabled and visible flags from the table's state.
    void atualiza();

private:
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> itens_;
};

}  // namespace quelvar
