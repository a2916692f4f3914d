#pragma once
// "Aditivo": the contract addendum of the typed operation, in the layout of the
// program's mode.
#include "pedido_operacao.h"

namespace quelvar {

class frmAditivo : public PedidoOperacao {
    Q_OBJECT
public:
    frmAditivo();

protected:
    void gera(qint64 operacao) override;
};

}  // namespace quelvar
