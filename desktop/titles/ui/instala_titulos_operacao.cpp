/*
 * Registers two windows and one loader for each as named targets, the lambdas going through the
 * template janela() when invoked, so the choice between the open window and a fresh one is made
 * per call and not at installation.
 */
#include "instala_titulos_operacao.h"

#include "alvos.h"
#include "frm_checagem.h"
#include "frm_resop_tits.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next caller gets a freshly loaded one.
template <class T>
T& janela() {
    // T needs Q_OBJECT for this cast and a fechada() method; a null result skips the unload.
    if (auto* w = qobject_cast<T*>(Janelas::achar(Janelas::nome<T>())); w && w->fechada())
        Janelas::descarregar<T>();
    return Janelas::obter<T>();
}

}  // namespace

void InstalaTitulosOperacao() {
    RegistroAlvos::registrarJanela(Janelas::nome<frm_resop_tits>(),
                                   [] { return static_cast<QObject*>(&janela<frm_resop_tits>()); });
    RegistroAlvos::registrar(QStringLiteral("frm_resop_tits.Carrega_tits"), [](const QVariantList& a) {
        janela<frm_resop_tits>().Carrega_tits(a.value(0).toLongLong());
    });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_checagem>(),
                                   [] { return static_cast<QObject*>(&janela<frm_checagem>()); });
    RegistroAlvos::registrar(QStringLiteral("frm_checagem.Carregachecagem"), [](const QVariantList& a) {
        janela<frm_checagem>().Carregachecagem(a.value(0).toLongLong());
    });
}

}  // namespace quelvar
