#pragma once
// "Carta de recompra de Prejuízo (CRP)": the current client's repurchase-of-loss letter.
// Esc closes it.
#include "janela_carta_quitacao.h"

namespace quelvar {

class frm_carta_recompra : public JanelaCartaQuitacao {
    Q_OBJECT
public:
    frm_carta_recompra();

protected:
    void gera(qint64 cli_id) override;
};

}  // namespace quelvar
