#pragma once
// "Cheque Devolvido ": a settled title that came back unpaid is put back to open, in no
// account, and its value taken back out of the account it was settled into.
#include "janela_acao_titulo.h"

namespace quelvar {

class frm_devolvido : public JanelaAcaoTitulo {
    Q_OBJECT
public:
    frm_devolvido();

    // Shows the title's drawee, document, client and value and keeps its id (the
    // window's Tag) and its account (the Tag of cmdSalva). Without the title the window
    // keeps what it held.
    void CarregaCheque(qint64 digitacao_id);
    void cmdSalva_Click() override;
};

}  // namespace quelvar
