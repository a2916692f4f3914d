#pragma once
// "Controle de Despesas": the cash-book lines of a period totalled by category (vg2, in
// red) and by history code (vg1), split between the general cash and the other accounts.
// Other windows write the period boxes and call cmdExibir_Click; F11 prints both grids, a
// double-click on a vg1 row prints that history's postings over the period.
//
// Grid columns, read by the reports in this order: "Despesa", "Lançados Caixa",
// "Lançados Manual", "Total"; a row's key is its category (vg2) or history id (vg1); the
// total row carries 0 and only its fourth cell.
#include "caixas_periodo.h"
#include "grade_textos.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvar {

class frm_despesasDescr : public QWidget {
    Q_OBJECT
public:
    frm_despesasDescr();

    // Recomputes both grids from the period boxes and the history chosen in lstHist.
    Q_INVOKABLE void cmdExibir_Click();
    // A double-click on vg1 row `linha` (from 0).
    void ClicaDuploHistorico(int linha);

    const GradeTextos& categorias() const { return *grade2_; }
    const GradeTextos& historicos() const { return *grade1_; }
    bool fechada() const { return fechada_; }

    QLabel* Label27;
    QLineEdit* Txdata_lancni;
    QLabel* Label26;
    QLineEdit* Txdata_lancfim;
    QLabel* Label1;
    QComboBox* lstHist;
    QPushButton* cmdExibir;
    QTableView* vg2;
    QTableView* vg1;
    QLabel* Label30;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void monta();
    void carregaHistoricos();
    void larguras();
    bool teclaJanela(QKeyEvent* k);

    GradeTextos* grade2_;
    GradeTextos* grade1_;
    std::unique_ptr<CaixasPeriodo> periodo_;
    bool fechada_ = false;
};

}  // namespace quelvar
