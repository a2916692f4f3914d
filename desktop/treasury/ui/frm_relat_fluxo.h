#pragma once
// "Fluxo": the operations made in a date range, each ticked "Sim" or "Não" by a double-click
// on its first cell; "Ver fluxo" prints when the titles of the ticked ones fall due.
//
// vg1 columns, read by the flow report: "Listar" ("Sim"/"Não"), "Cliente", "Bruto",
// "Liquido", "Data", "Operação nº"; each row's first cell carries the operation id as its
// item data (Qt::UserRole).
#include "caixas_periodo.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quelvar {

class frm_relat_fluxo : public QWidget {
    Q_OBJECT
public:
    frm_relat_fluxo();

    // Lists the operations of the range, every one ticked.
    void cmd_busca_Click();
    // Runs the flow report over the ticked rows; with none ticked, a message only.
    void cmd_flux_Click();
    // A double-click on row `linha`, column `coluna` (both from 0).
    void ClicaDuplo(int linha, int coluna);
    int marcadas() const;
    bool fechada() const { return fechada_; }

    QLineEdit* tx_data_ini;
    QLineEdit* tx_data_fim;
    QPushButton* cmd_busca;
    QPushButton* cmd_flux;
    QTableWidget* vg1;
    QLabel* lbl_info;
    QLabel* Label2;  // the ticked-row count, hidden

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void defineMarcadas(int n);

    std::unique_ptr<CaixasPeriodo> periodo_;
    bool fechada_ = false;
};

}  // namespace quelvar
