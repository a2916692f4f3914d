/*
 * Connects target names to the risk windows, so that other parts can open a window or call its
 * loader by text. Registering builds no window: each entry keeps a function that fetches the
 * window when the target is called. The fetching goes through two helpers, which differ in when
 * they throw away an existing window before obtaining one. Loader arguments arrive as a list of
 * variants, and each entry converts the first to the type its method takes.
 */
#include "instala_risco.h"

#include "alvos.h"
#include "frmCCF.h"
#include "frmFluxo.h"
#include "frmPlanConf.h"
#include "frmPosicao.h"
#include "frmRiscoCliente.h"
#include "frmRiscoDuplo.h"
#include "frmRiscoSacado.h"
#include "frmRiscoSacadoSimpl.h"
#include "frmRu.h"
#include "frmSerasa.h"
#include "janelas.h"
#include "navegacao.h"
#include "seletor_risco.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
template <class T>
T& janela() {
    // Both conditions count: a window hidden without having been closed is kept with its content,
    // and so is one marked closed but still on screen. With no window loaded the cast gives null
    // and obter supplies one.
    if (auto* w = qobject_cast<T*>(Janelas::achar(Janelas::nome<T>())); w && w->fechada() && !w->isVisible())
        Janelas::descarregar<T>();
    return Janelas::obter<T>();
}

// The pickers are unloaded whenever they close.
template <class T>
T& seletor() {
    // Stricter than janela: being hidden is enough, without asking whether the picker was closed,
    // so a visible picker is the one case of reuse and a new search starts with empty boxes.
    if (auto* w = qobject_cast<T*>(Janelas::achar(Janelas::nome<T>())); w && !w->isVisible())
        Janelas::descarregar<T>();
    return Janelas::obter<T>();
}

// Takes the fetching function and not a window, because a stored pointer would dangle once the
// window is unloaded.
template <class T>
void registraJanela(T& (*obter)()) {
    RegistroAlvos::registrarJanela(Janelas::nome<T>(), [obter] { return static_cast<QObject*>(&obter()); });
}

}  // namespace

void InstalaRisco() {
    registraJanela<frmRiscoCliente>(&janela<frmRiscoCliente>);
    // value(0) on an empty list gives an invalid variant, which converts to 0, so a call without
    // arguments reaches the loader with id 0 and does not read past the list.
    RegistroAlvos::registrar(QStringLiteral("frmRiscoCliente.CarregaCNPJCliente"), [](const QVariantList& a) {
        janela<frmRiscoCliente>().CarregaCNPJCliente(a.value(0).toLongLong());
    });
    registraJanela<frmRiscoSacado>(&janela<frmRiscoSacado>);
    RegistroAlvos::registrar(QStringLiteral("frmRiscoSacado.CarregaCNPJCliente"), [](const QVariantList& a) {
        janela<frmRiscoSacado>().CarregaCNPJCliente(a.value(0).toLongLong());
    });
    RegistroAlvos::registrar(QStringLiteral("frmRiscoSacado.carrega_combo_sac"),
                             [](const QVariantList&) { janela<frmRiscoSacado>().carrega_combo_sac(); });
    registraJanela<frmRiscoDuplo>(&janela<frmRiscoDuplo>);
    RegistroAlvos::registrar(QStringLiteral("frmRiscoDuplo.CarregaRiscoDuplo"), [](const QVariantList& a) {
        janela<frmRiscoDuplo>().CarregaRiscoDuplo(a.value(0).toLongLong());
    });
    registraJanela<frmPosicao>(&janela<frmPosicao>);
    RegistroAlvos::registrar(QStringLiteral("frmPosicao.GerarPos"), [] { janela<frmPosicao>().GerarPos(); });
    registraJanela<frmFluxo>(&janela<frmFluxo>);
    // No menu opens the yearly statement: it is only a target.
    registraJanela<frmRu>(&janela<frmRu>);
    RegistroAlvos::registrar(QStringLiteral("frmRu.GerarRU"), [] { janela<frmRu>().GerarRU(); });
    registraJanela<frmRiscoSacadoSimpl>(&janela<frmRiscoSacadoSimpl>);
    RegistroAlvos::registrar(QStringLiteral("frmRiscoSacadoSimpl.CarregaRiscoSacado"), [](const QVariantList& a) {
        janela<frmRiscoSacadoSimpl>().CarregaRiscoSacado(a.value(0).toString());
    });
    // Converted to double because this loader takes one, unlike the loaders of the same name in
    // the other windows; a missing argument becomes 0, for which it loads nothing.
    RegistroAlvos::registrar(QStringLiteral("frmRiscoSacadoSimpl.CarregaCNPJCliente"), [](const QVariantList& a) {
        janela<frmRiscoSacadoSimpl>().CarregaCNPJCliente(a.value(0).toDouble());
    });
    RegistraJanela<frmCCF>();
    registraJanela<frmSerasa>(&janela<frmSerasa>);
    registraJanela<frmPlanConf>(&janela<frmPlanConf>);
    RegistroAlvos::registrar(QStringLiteral("frmPlanConf.CarregaRiscoSacado"), [](const QVariantList& a) {
        janela<frmPlanConf>().CarregaRiscoSacado(a.value(0).toString());
    });
    RegistroAlvos::registrar(QStringLiteral("frmPlanConf.CarregaCNPJCliente"), [](const QVariantList& a) {
        janela<frmPlanConf>().CarregaCNPJCliente(a.value(0).toLongLong());
    });
    registraJanela<frm_risco_seleciona_cliente>(&seletor<frm_risco_seleciona_cliente>);
    registraJanela<frm_risco_seleciona_sacado>(&seletor<frm_risco_seleciona_sacado>);
}

}  // namespace quelvar
