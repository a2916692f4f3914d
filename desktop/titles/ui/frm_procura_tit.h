#pragma once
// "Gerenciador de Títulos": finds titles in every state by the filters of three tabs and
// one of twenty sort keys, lists them in vg1 and totals their value in lbTOT.
//
// vg1 shows the 35 columns of CabecalhosTitulos() in that order (reports read the cells
// by column number through its model); each row carries its key (digitacao_id) as
// Qt::UserRole. The rows are kept as read and their texts made when shown.
#include "campos_titulos.h"
#include "numeros.h"

#include <QList>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace quelvar {

class GradeTextos;
struct FiltrosTitulos;
class MenuAcoesTitulo;

class frm_procura_tit : public QWidget, public PainelFiltrosTitulos {
    Q_OBJECT
public:
    frm_procura_tit();

    // A new search: empties the list and the total, then ProcuraT.
    Q_INVOKABLE void cmdBusca_Click();
    // Appends the titles the filters find to the list and rewrites the total line.
    Q_INVOKABLE void ProcuraT();
    // The title window on the selected row's title (the double click).
    Q_INVOKABLE void AbreTIT();

    // The filters as the window holds them.
    FiltrosTitulos filtros() const;
    qint64 chaveLinha(int linha) const;
    GradeTextos& grade() const { return *modelo_; }
    // A search is filling the list.
    bool preenchendo() const { return preenchendo_; }
    // The window's money total (lbTOT).
    Moeda totalTitulos() const { return total_; }
    // Closed: hidden and about to be unloaded; an opener must use a fresh window.
    bool fechada() const { return fechada_; }

    QMenuBar* barraMenu;
    // The title actions, in the menu bar and over the grid.
    MenuAcoesTitulo* acoes;
    QMenu* mnuTitulo;
    QAction* mnuGerarRelat;
    QTableView* vg1;
    QLabel* lbTOT;
    QLabel* Label30;
    QLabel* lbTempo;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void Form_Load();
    void esvazia();

    GradeTextos* modelo_;
    Moeda total_;
    bool fechada_ = false;
    bool preenchendo_ = false;
    bool saindo_ = false;
    bool centrada_ = false;
    bool emBusca_ = false;
};

}  // namespace quelvar
