#pragma once
// "Estornar Titulo": reopens one settled title and takes its value, late interest and
// discount back out of the account it was settled into.
#include "janela_acao_titulo.h"

namespace quelvar {

class frm_estorno : public JanelaAcaoTitulo {
    Q_OBJECT
public:
    frm_estorno();

    // Shows the title's drawee, document, client and value and keeps its id (the
    // window's Tag) and its account (the Tag of cmdSalva).
    void Carregadoc(qint64 digitacao_id);
    void cmdSalva_Click() override;
};

}  // namespace quelvar
