#pragma once
// "Taxas para esta operação": the worksheet's rates window (Alt+P). Closing it makes its
// rates TaxasPadrao for the rest of the run; Esc only hides it and reprices the worksheet.
#include "configuracoes.h"

#include <QDialog>

namespace quelvar {

class frm_impostos_config : public QDialog {
    Q_OBJECT
public:
    // Loads the stored rates (configs_taxas row 1). Throws db::Erro.
    explicit frm_impostos_config(QWidget* parent = nullptr);

    CamposTaxasOperacao campos() const;
    // True while its closing takes the rates over; the window then goes by itself.
    bool fechando() const { return fechando_; }

protected:
    void closeEvent(QCloseEvent* ev) override;
    void showEvent(QShowEvent* ev) override;
    void reject() override;

private:
    bool fechando_ = false;
    bool posicionada_ = false;
};

}  // namespace quelvar
