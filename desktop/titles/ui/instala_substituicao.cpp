/*
 * Registers one navigation name for the substitution window and three for its methods, each lambda
 * fetching the window through substituicao() only when its target is invoked, so no pointer is
 * held across an unload.
 */
#include "instala_substituicao.h"

#include "alvos.h"
#include "frm_tit_subst.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frm_tit_subst& substituicao() {
    if (auto* w = qobject_cast<frm_tit_subst*>(Janelas::achar(Janelas::nome<frm_tit_subst>())); w && w->fechada())
        Janelas::descarregar<frm_tit_subst>();
    return Janelas::obter<frm_tit_subst>();
}

}  // namespace

void InstalaSubstituicao() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_tit_subst>(),
                                   [] { return static_cast<QObject*>(&substituicao()); });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_subst.loadform"), [] { substituicao().loadform(); });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_subst.carregasubstituicao"), [](const QVariantList& a) {
        // Without an argument value(0) is an invalid QVariant, which toLongLong turns into 0, so
        // the loader receives id 0.
        substituicao().carregasubstituicao(a.value(0).toLongLong());
    });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_subst.Recalc"), [] { substituicao().Recalc(); });
}

}  // namespace quelvar
