/*
 * Acts on what the update logic decides: shows the update window or its button, and then sets the
 * clock timer going. The button and the timer are reached through replaceable functions that do
 * nothing until they are set.
 */
#include "atualiza_ui.h"

#include "atualiza.h"
#include "frmAtualiza.h"
#include "janelas.h"
#include "registro.h"
#include "relogio.h"

#include <exception>

namespace quelvar {
namespace {
void chama(const std::function<void()>& f) {
    if (f) f();
}
}  // namespace

// Gives a reference to the stored function, so assigning to the result replaces it for later
// calls.
std::function<void()>& aoMostrarBotaoAtualiza() {
    static std::function<void()> f = [] {};
    return f;
}

std::function<void()>& aoLigarTimerRelogio() {
    static std::function<void()> f = [] {};
    return f;
}

void AtualizaAutomatic() {
    // A broken settings value must never stop the start-up.
    try {
        if (AtualizaAutomaticLogica().mostrarPrompt) Janelas::obter<frmAtualiza>().Mostra();
    } catch (const std::exception& e) {
        GravaDebug(QStringLiteral("AtualizaAutomatic ") + QString::fromLocal8Bit(e.what()));
    }
    // Outside the try, so the timer is started even when the update check failed.
    chama(aoLigarTimerRelogio());
}

void Atualiza() {
    const AcaoAtualiza acao = AtualizaLogica(Janelas::quantas(), relogio().agora().time());
    if (acao.mostrarPrompt) Janelas::obter<frmAtualiza>().Mostra();
    if (acao.mostrarBotao) chama(aoMostrarBotaoAtualiza());
    chama(aoLigarTimerRelogio());
}

}  // namespace quelvar
