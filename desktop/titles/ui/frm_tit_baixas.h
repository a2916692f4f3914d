#pragma once
// "Titulos - Baixas": searches open titles of one kind by the filters of the "Procurar"
// frame (only those in no account while "Apenas Títulos Órfãos" is checked), lists them
// each marked "Sim", shows the count and value of the marked rows in lbTot and settles the
// marked rows into the chosen account on the typed date. F11 prints the marked rows.
// The list's columns are those of JanelaListaTitulos.
#include "janela_lista_titulos.h"

class QCheckBox;

namespace quelvar {

class frm_tit_baixas : public JanelaListaTitulos {
    Q_OBJECT
public:
    frm_tit_baixas();

    // Lists one title of the kind at position tipo_doc, in an account or not; the caller
    // shows the window first, as the focus goes to cmbContas.
    Q_INVOKABLE void CarregaTitulo(double digitacao_id, qint16 tipo_doc);

    // "&Baixar Marcados": settles the marked rows, then searches again.
    void cmdTranf_Click() override;

    void Imprimir() override;  // F11
    void cmd_crec_Click();

    FiltrosBaixa filtros() const override;

    QCheckBox* ckOrfaos;
    QPushButton* cmd_crec;

protected:
    void saiCampo(QObject* o) override;
};

}  // namespace quelvar
