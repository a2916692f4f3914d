#pragma once
// "Instrumento de Quitação Recíproca": the current client's reciprocal discharge
// instrument. A tool window without an Esc key; its close button closes it.
#include "janela_carta_quitacao.h"

namespace quelvar {

class frmQuitacao : public JanelaCartaQuitacao {
    Q_OBJECT
public:
    frmQuitacao();

protected:
    void gera(qint64 cli_id) override;
};

}  // namespace quelvar
