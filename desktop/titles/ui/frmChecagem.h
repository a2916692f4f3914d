#pragma once
// "Checagem (Beta)": the title search of the manager, each title with its checklist
// (invoice, delivery, receipt stub, document, restriction, notice) in the first six of
// the 41 columns of vg1, and the listed values' total in lbTOT. Reports and the chooser
// read the cells by number and the sort options and state boxes by name.
#include "campos_titulos.h"
#include "numeros.h"

#include <QPointer>

#include <QList>
#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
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

class frmChecagem : public QWidget, public PainelFiltrosTitulos {
    Q_OBJECT
public:
    frmChecagem();

    // A new search: empties the list and the total, then ProcuraT.
    Q_INVOKABLE void cmdBusca_Click();
    // Appends the titles the filters find and rewrites the total line; the statement
    // goes to the clipboard.
    Q_INVOKABLE void ProcuraT();
    // Opens the selected row's title in the title window.
    Q_INVOKABLE void AbreTIT();
    // Shows the report chooser (menu "Relatório", F11).
    void mnuRelat_Click();

    FiltrosTitulos filtros() const;
    const GradeTextos& grade() const { return *grade_; }
    Moeda totalTitulos() const { return total_; }
    bool fechada() const { return fechada_; }

    QMenuBar* barraMenu;
    QMenu* mnuArquivo;
    QAction* mnuRelat;
    QPushButton* cmdMais;
    QTableView* vg1;
    QLabel* lbTOT;
    QLabel* Label30;
    QLabel* lbTempo;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void Form_Load();
    void esvazia();
    void menuDaGrade(const QPoint& onde);

    GradeTextos* grade_;
    QPointer<QWidget> escolha_;  // the report chooser while it is open
    Moeda total_;
    QSize extra_;  // what the filter tabs gained over their design size
    bool fechada_ = false;
    bool preenchendo_ = false;
    bool saindo_ = false;
};

}  // namespace quelvar
