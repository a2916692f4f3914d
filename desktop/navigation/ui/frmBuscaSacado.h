#pragma once
// "Busca de Sacado": finds a drawee by name or CPF/CNPJ and leaves its id in
// IDR_SACADO_BUSCA. Shown modally by BuscaSacado.
#include "seletores_ui.h"

namespace quelvar {

class frmBuscaSacado : public JanelaBusca {
    Q_OBJECT
public:
    frmBuscaSacado();

protected:
    void showEvent(QShowEvent* ev) override;
};

// As BuscaCliente, for drawees; the id as decimal text ("0" without a pick).
QString BuscaSacado(const QString& nome, const QString& documento);

}  // namespace quelvar
