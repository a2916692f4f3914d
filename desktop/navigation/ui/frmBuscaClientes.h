#pragma once
// "Busca de Clientes": finds a client by name or CPF/CNPJ and leaves its id in
// IDR_CLIENTE_BUSCA. Shown modally by BuscaCliente.
#include "seletores_ui.h"

namespace quelvar {

class frmBuscaClientes : public JanelaBusca {
    Q_OBJECT
public:
    frmBuscaClientes();
};

// Loads the picker with the caller's name and document texts, shows it modally and
// gives back the picked client's id; 0 when it was closed without a pick.
qint64 BuscaCliente(const QString& nome, const QString& documento);

}  // namespace quelvar
