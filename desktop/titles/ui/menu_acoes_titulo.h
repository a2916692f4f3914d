#pragma once
// The menu of title actions ("Titulo") of the two title lists, the title manager and the
// risk drill-down list. Each item opens the window of one action loaded with the title of
// the selected row, through the targets that window registered; an item whose window is
// not there is disabled. It also answers the grid's right click (the menu at the mouse,
// "Alterar" in bold), the context-menu key (the menu near the grid's top left corner)
// and the double click (the title window).
//
// The grid is read only through its model, by row and column number and the row key
// (Qt::UserRole), so any table view of the lists serves. The lists are not refreshed
// after an action.
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMenu;
class QTableView;
class QWidget;

namespace quelvar {

class MenuAcoesTitulo : public QObject {
    Q_OBJECT
public:
    enum class Lista { Gerenciador, Risco };

    // Fills `menu` with the items of the list; `ocupada` says when the list is being
    // filled (no report then).
    MenuAcoesTitulo(Lista lista, QMenu* menu, QTableView* vg1, QWidget* janela,
                    std::function<bool()> ocupada = {});

    // The title window on the selected row's title; nothing without a selected row.
    void AbreTIT();
    // Enables each item whose window is there (and the report as the list allows).
    void atualiza();
    // The report alone: disabled during a fill, and while the list has rows until its
    // chooser exists.
    void atualizaRelatorio();
    // The popups of the mouse (at `global`, "Alterar" as the default item) and of the
    // context-menu key.
    void popupMouse(const QPoint& global);
    void popupTecla();
    // Where the context-menu key puts the menu, in global coordinates.
    QPoint pontoTecla() const;

    QMenu* mnuTitulo;
    QAction* mnuAltera;
    QAction* mnuBaixar;
    QAction* mnutranf;
    QAction* mnuprorroga;
    QAction* mnuportestar;
    QAction* mnuchecar;
    QAction* mnuSubstituir;
    QAction* mnurecompra;
    QAction* mnuchdevolv;
    QAction* mnuestornar;
    QAction* mnuAcertos;
    QAction* mnuriscoclie;
    QAction* mnuriscosacado;
    QAction* mnuGerarRelat = nullptr;  // title manager only, with F11

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Selecao {
        int linha = -1;
        qint64 id = 0;  // 0 on a TOTAL row
    };
    std::optional<Selecao> selecionado() const;
    int linhas() const;
    QString celula(int linha, int coluna) const;
    void acao(QAction* item);
    void gerarRelatorio();
    void abre(const QString& janela, bool modal = false) const;

    Lista lista_;
    QTableView* vg1_;
    // Kept apart: the filter still sees the viewport's events while the view is being
    // destroyed, when the view's own members may no longer be called.
    QWidget* vista_;
    QWidget* janela_;
    std::function<bool()> ocupada_;
};

}  // namespace quelvar
