#include "instala_titulos.h"

#include "alvos.h"
#include "frm_acertos.h"
#include "frm_titulos.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed ledger is on its way out: the next caller gets a freshly loaded one.
frm_acertos& acertos() {
    if (auto* w = qobject_cast<frm_acertos*>(Janelas::achar(Janelas::nome<frm_acertos>())); w && w->fechada())
        Janelas::descarregar<frm_acertos>();
    return Janelas::obter<frm_acertos>();
}

// Likewise for the title window closed by Esc or by an empty document pick.
frm_titulos& titulos() {
    if (auto* w = qobject_cast<frm_titulos*>(Janelas::achar(Janelas::nome<frm_titulos>()));
        w && w->fechada() && !w->isVisible())
        Janelas::descarregar<frm_titulos>();
    return Janelas::obter<frm_titulos>();
}

}  // namespace

void InstalaTitulos() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_acertos>(), [] { return static_cast<QObject*>(&acertos()); });
    RegistroAlvos::registrar(QStringLiteral("frm_acertos.CarregaAcertos"),
                             [](const QVariantList& a) { acertos().CarregaAcertos(a.value(0).toLongLong()); });
    RegistroAlvos::registrar(QStringLiteral("frm_acertos.Carregadoc"),
                             [](const QVariantList& a) { acertos().Carregadoc(a.value(0).toLongLong()); });
    RegistroAlvos::registrar(QStringLiteral("frm_acertos.CarregadocProrrog"), [](const QVariantList& a) {
        acertos().CarregadocProrrog(a.value(0).toLongLong(), a.value(1).toString(), a.value(2).toString());
    });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_titulos>(), [] { return static_cast<QObject*>(&titulos()); });
    RegistroAlvos::registrar(QStringLiteral("frm_titulos.CarregaTit"),
                             [](const QVariantList& a) { titulos().CarregaTit(a.value(0).toLongLong()); });
}

}  // namespace quelvar
