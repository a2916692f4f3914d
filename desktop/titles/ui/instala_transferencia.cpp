#include "instala_transferencia.h"

#include "alvos.h"
#include "frm_transferir.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frm_transferir& transferir() {
    if (auto* w = qobject_cast<frm_transferir*>(Janelas::achar(Janelas::nome<frm_transferir>())); w && w->fechada())
        Janelas::descarregar<frm_transferir>();
    return Janelas::obter<frm_transferir>();
}

}  // namespace

void InstalaTransferencia() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_transferir>(),
                                   [] { return static_cast<QObject*>(&transferir()); });
    RegistroAlvos::registrar(QStringLiteral("frm_transferir.CarregaTitulo"),
                             [](const QVariantList& a) { transferir().CarregaTitulo(a.value(0).toLongLong()); });
    RegistroAlvos::registrar(QStringLiteral("frm_transferir.cmdBusca_Click"), [] { transferir().cmdBusca_Click(); });
}

}  // namespace quelvar
