#pragma once
// "Caixa": the cash book lines of a period with a running total and the balance rows,
// filtered by account, category, history code and two restrictions. Space marks a line
// in red, Delete reverses it, Insert books expense lines, a header click sorts, F11
// prints the listing.
//
// vg1 columns, read by the listing in this order: "Lançamento", "Valor", "Estorno",
// "Categoria", "Histórico", "Soma Parcial", "Operação", "Título", "Conta", "Observações";
// each line row's key is its caixa_id, balance rows carry 0.
#include "caixas_periodo.h"
#include "grade_textos.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace quelvar {

class frm_CaixaNovo : public QWidget {
    Q_OBJECT
public:
    frm_CaixaNovo();

    // Refills the account list ("Todas" first) and selects the account; none when absent.
    Q_INVOKABLE void CarregaContas(qint64 conta_id);
    // Rebuilds the grid from the filters on the window.
    Q_INVOKABLE void CarregaCaixa();
    // Delete on the grid: reverses the selected line after the question.
    void EstornaSelecionado();
    // Space on the grid: marks the selected row red, or back to black.
    void MarcaSelecionado();
    // Insert: the expense lines window, modal, booking on the account shown; the listing
    // is rebuilt when it closes.
    void LancaDespesas();
    // A header click on column `coluna` (from 0).
    void OrdenaColuna(int coluna);

    const GradeTextos& grade() const { return *grade_; }
    bool fechada() const { return fechada_; }

    QLineEdit* Txdata_lancni;
    QLineEdit* Txdata_lancfim;
    QComboBox* cmbContas;
    QComboBox* cmbGrupo;
    QComboBox* lstHist;
    QCheckBox* ckDesp;
    QCheckBox* ckCaixa;
    QPushButton* cmdExibir;
    QTableView* vg1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void monta();
    void carregaListas();
    bool teclaJanela(QKeyEvent* k);
    void exibir();

    GradeTextos* grade_;
    DirecoesColunas direcoes_;
    bool preenchendo_ = false;
    std::unique_ptr<CaixasPeriodo> periodo_;
    bool fechada_ = false;
};

}  // namespace quelvar
