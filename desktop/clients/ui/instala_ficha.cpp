/*
 * Publishes the client record's windows and loading methods under text names, so that other
 * modules can open and fill them through RegistroAlvos without including their headers. It also
 * holds the routine that switches the current client by id.
 */
#include "instala_ficha.h"

#include "configuracoes.h"
#include "estado.h"
#include "ficha_cliente.h"
#include "frmClientesCadastro.h"
#include "frmClientesFiador.h"
#include "frmClientesGerenciador.h"
#include "frmClientesMaisInf.h"
#include "frmClientesSocios.h"
#include "frmEndereco.h"
#include "frmHeader.h"
#include "janelas.h"
#include "navegacao.h"

namespace quelvar {

void CarregaFichaCliente(qint64 id) {
    Janelas::descarregar(QStringLiteral("frm_cadastrados"));
    const QString rotulo = CarregaFichaClienteDados(strConn, id);
    // The header and the hub are touched only if already loaded, so changing the client does not
    // create either of them. The data is loaded first, since the header line comes from it and the
    // hub follows afterwards.
    if (!rotulo.isEmpty() && Janelas::carregada<frmHeader>()) Janelas::obter<frmHeader>().lbcliente->setText(rotulo);
    if (Janelas::carregada<frmClientesGerenciador>()) Janelas::obter<frmClientesGerenciador>().Acompanha();
}

void InstalaFichaCliente() {
    RegistraJanela<frmClientesGerenciador>();
    // A call without arguments does not fail here: value(0) of an empty list is an invalid
    // QVariant, which converts to id 0.
    RegistroAlvos::registrar(QStringLiteral("frmClientesGerenciador.CarregaCliente"), [](const QVariantList& a) {
        Janelas::obter<frmClientesGerenciador>().CarregaCliente(a.value(0).toLongLong());
    });
    RegistroAlvos::registrar(QStringLiteral("CarregaFichaCliente"),
                             [](const QVariantList& a) { CarregaFichaCliente(a.value(0).toLongLong()); });

    RegistraJanela<frmClientesCadastro>();
    RegistroAlvos::registrar(QStringLiteral("frmClientesCadastro.CarregaCliente"),
                             [] { Janelas::obter<frmClientesCadastro>().CarregaCliente(); });
    // Each lambda obtains its window when the target is called, not while registering. The method
    // names are plain text, so renaming a method does not change its target.
    RegistraJanela<frmClientesSocios>();
    RegistroAlvos::registrar(QStringLiteral("frmClientesSocios.CarregaSociosFG"),
                             [] { Janelas::obter<frmClientesSocios>().CarregaSociosFG(); });
    RegistraJanela<frmClientesFiador>();
    RegistroAlvos::registrar(QStringLiteral("frmClientesFiador.CarregaFiador"),
                             [] { Janelas::obter<frmClientesFiador>().CarregaFiador(); });
    RegistraJanela<frmClientesMaisInf>();
    RegistroAlvos::registrar(QStringLiteral("frmClientesMaisInf.Carregamaisinf"),
                             [] { Janelas::obter<frmClientesMaisInf>().Carregamaisinf(); });
    RegistraJanela<frmEndereco>();
    RegistroAlvos::registrar(QStringLiteral("frmEndereco.CarregaEndereço"), [](const QVariantList& a) {
        Janelas::obter<frmEndereco>().CarregaEndereço(a.value(0).toString());
    });

    // Assigns through the reference that promptEndereco returns, so code that asks for a house
    // number needs only that function pointer and not the window class.
    promptEndereco() = &frmEndereco::PerguntaEndereco;
}

}  // namespace quelvar
