/*
 * Registers the title manager and checking windows by name, with callbacks that find or load the
 * window when the target is used. Registration itself therefore opens nothing.
 */
#include "instala_gerenciador_titulos.h"

#include "alvos.h"
#include "frmChecagem.h"
#include "frm_procura_tit.h"
#include "janelas.h"

namespace quelvar {

namespace {

// A closed window is on its way out: the next opener gets a freshly loaded one.
frm_procura_tit& gerenciador() {
    // achar may find no window; the cast then gives null and obter supplies one. A closed window
    // must be unloaded first, or obter could hand it back.
    if (auto* w = qobject_cast<frm_procura_tit*>(Janelas::achar(Janelas::nome<frm_procura_tit>())); w && w->fechada())
        Janelas::descarregar<frm_procura_tit>();
    return Janelas::obter<frm_procura_tit>();
}

frmChecagem& checagem() {
    if (auto* w = qobject_cast<frmChecagem*>(Janelas::achar(Janelas::nome<frmChecagem>())); w && w->fechada())
        Janelas::descarregar<frmChecagem>();
    return Janelas::obter<frmChecagem>();
}

}  // namespace

void InstalaGerenciadorTitulos() {
    RegistroAlvos::registrarJanela(Janelas::nome<frmChecagem>(), [] { return static_cast<QObject*>(&checagem()); });
    RegistroAlvos::registrarJanela(Janelas::nome<frm_procura_tit>(),
                                   [] { return static_cast<QObject*>(&gerenciador()); });
    // The window is looked up on each call, since a kept reference would dangle after an unload.
    RegistroAlvos::registrar(QStringLiteral("frm_procura_tit.cmdBusca_Click"), [] { gerenciador().cmdBusca_Click(); });
    RegistroAlvos::registrar(QStringLiteral("frm_procura_tit.ProcuraT"), [] { gerenciador().ProcuraT(); });
}

}  // namespace quelvar
