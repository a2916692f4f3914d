#pragma once
// "Relatório de acertos": the launch-date range of the adjustments report of all clients;
// OK runs it and closes the window.
#include "caixas_periodo.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QPushButton;

namespace quelvar {

class frm_relat_acertos : public QWidget {
    Q_OBJECT
public:
    frm_relat_acertos();

    // With both dates read, runs the report and closes; otherwise does nothing.
    void cmd_OK_Click();
    bool fechada() const { return fechada_; }

    QLineEdit* tx_data_ini;
    QLineEdit* tx_data_fim;
    QPushButton* cmd_OK;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    std::unique_ptr<CaixasPeriodo> periodo_;
    bool fechada_ = false;
};

}  // namespace quelvar
