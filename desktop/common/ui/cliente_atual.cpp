#include "cliente_atual.h"

#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"

namespace quelvar {

std::function<void(bool)>& habilitaItensCliente() {
    static std::function<void(bool)> f;
    return f;
}

void FechaCliente() {
    IDR_CLIENTE = 0;
    IDR_NOME_CLIENTE.clear();
    IDR_CNPJ_CLIENTE = 0;
    if (Janelas::carregada<frmHeader>())
        Janelas::obter<frmHeader>().lbcliente->setText(QStringLiteral("Nenhum Cliente Selecionado"));
    if (habilitaItensCliente()) habilitaItensCliente()(false);
    // The hub keeps at most one of these open; the further-information window stays.
    if (CadastroClienteAberto) {
        Janelas::descarregar(QStringLiteral("frmClientesCadastro"));
        CadastroClienteAberto = false;
    } else if (SociosClienteAberto) {
        Janelas::descarregar(QStringLiteral("frmClientesSocios"));
        SociosClienteAberto = false;
    } else if (FiadorClienteAberto) {
        Janelas::descarregar(QStringLiteral("frmClientesFiador"));
        FiadorClienteAberto = false;
    }
    if (FichaClienteAberta) {
        Janelas::descarregar(QStringLiteral("frmClientesGerenciador"));
        FichaClienteAberta = false;
    }
}

}  // namespace quelvar
