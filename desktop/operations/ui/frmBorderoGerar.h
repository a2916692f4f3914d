#pragma once
// "Gerar Borderô": the bordero of the typed operation, in the layout of the program's
// mode. "Omitir despesas" is read by the zizuzedav bordero during the call.
#include "pedido_operacao.h"

class QCheckBox;

namespace quelvar {

class frmBorderoGerar : public PedidoOperacao {
    Q_OBJECT
public:
    frmBorderoGerar();

    QCheckBox* Check2;

protected:
    void gera(qint64 operacao) override;
};

}  // namespace quelvar
