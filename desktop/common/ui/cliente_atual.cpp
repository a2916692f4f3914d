/*
 * Zeroes the shared current-client globals first, then brings the header, the menu hook and the
 * client windows into line, each only if loaded, installed or flagged open.
 */
#include "cliente_atual.h"

#include "estado.h"
#include "frmHeader.h"
#include "janelas.h"

namespace quelvar {
namespace {
void descarregaJanela(const char* classe) { Janelas::descarregar(QLatin1String(classe)); }
}  // namespace

std::function<void(bool)>& habilitaItensCliente() {
    // Assigning through the returned reference installs the hook for every later call.
    static std::function<void(bool)> f;
    return f;
}

void FechaCliente() {
    IDR_CLIENTE = 0;
    IDR_NOME_CLIENTE.clear();
    IDR_CNPJ_CLIENTE = 0;
    if (Janelas::carregada<frmHeader>())
        Janelas::obter<frmHeader>().lbcliente->setText(QStringLiteral("Nenhum Cliente Selecionado"));
    // Calling an empty std::function throws, hence the test.
    if (habilitaItensCliente()) habilitaItensCliente()(false);
    // The hub keeps at most one of these open; the further-information window stays.
    if (CadastroClienteAberto) {
        descarregaJanela("frmClientesCadastro");
        CadastroClienteAberto = false;
    } else if (SociosClienteAberto) {
        descarregaJanela("frmClientesSocios");
        SociosClienteAberto = false;
    } else if (FiadorClienteAberto) {
        descarregaJanela("frmClientesFiador");
        FiadorClienteAberto = false;
    }
    // Tested apart from the chain above: with SociosClienteAberto and FichaClienteAberta both
    // true, frmClientesSocios is unloaded, then frmClientesGerenciador.
    if (FichaClienteAberta) {
        descarregaJanela("frmClientesGerenciador");
        FichaClienteAberta = false;
    }
}

}  // namespace quelvar
