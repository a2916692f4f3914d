#include "instala_baixa.h"

#include "alvos.h"
#include "frm_tit_baixas.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frm_tit_baixas& baixas() {
    if (auto* w = qobject_cast<frm_tit_baixas*>(Janelas::achar(Janelas::nome<frm_tit_baixas>())); w && w->fechada())
        Janelas::descarregar<frm_tit_baixas>();
    return Janelas::obter<frm_tit_baixas>();
}

}  // namespace

void InstalaBaixa() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_tit_baixas>(), [] { return static_cast<QObject*>(&baixas()); });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_baixas.CarregaTitulo"), [](const QVariantList& a) {
        baixas().CarregaTitulo(a.value(0).toDouble(), static_cast<qint16>(a.value(1).toInt()));
    });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_baixas.cmdBusca_Click"), [] { baixas().cmdBusca_Click(); });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_baixas.Recalc"), [] { baixas().Recalc(); });
}

}  // namespace quelvar
