#include "instala_protesto.h"

#include "alvos.h"
#include "frm_protesto.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frm_protesto& protesto() {
    if (auto* w = qobject_cast<frm_protesto*>(Janelas::achar(Janelas::nome<frm_protesto>())); w && w->fechada())
        Janelas::descarregar<frm_protesto>();
    return Janelas::obter<frm_protesto>();
}

}  // namespace

void InstalaProtesto() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_protesto>(), [] { return static_cast<QObject*>(&protesto()); });
    RegistroAlvos::registrar(QStringLiteral("frm_protesto.CarregaDados"),
                             [](const QVariantList& a) { protesto().CarregaDados(a.value(0).toString()); });
}

}  // namespace quelvar
