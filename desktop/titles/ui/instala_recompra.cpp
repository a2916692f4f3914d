#include "instala_recompra.h"

#include "alvos.h"
#include "frmRecompra.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frmRecompra& recompra() {
    if (auto* w = qobject_cast<frmRecompra*>(Janelas::achar(Janelas::nome<frmRecompra>())); w && w->fechada())
        Janelas::descarregar<frmRecompra>();
    return Janelas::obter<frmRecompra>();
}

}  // namespace

void InstalaRecompra() {
    RegistroAlvos::registrarJanela(Janelas::nome<frmRecompra>(), [] { return static_cast<QObject*>(&recompra()); });
    RegistroAlvos::registrar(QStringLiteral("frmRecompra.CarregaTit"),
                             [](const QVariantList& a) { recompra().CarregaTit(a.value(0).toLongLong()); });
}

}  // namespace quelvar
