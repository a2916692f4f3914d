#pragma once
// The new-version check: compares the newest version code that the settings announce
// (Versao\QuelvarServidor, written from outside) with IDR_VERSAO and records the result.
// The window side (ui/atualiza_ui.h) shows what these functions ask for.
#include <QTime>

namespace quelvar {

struct AcaoAtualiza {
    bool mostrarPrompt = false;  // show frmAtualiza and bring it to the front
    bool mostrarBotao = false;   // make the header bar's cmdAtualiza visible
};

// The start-up check. A newer version asks for the prompt (never the button); a current
// one writes the announced code back normalised. A missing, empty or non-numeric value
// writes nothing.
AcaoAtualiza AtualizaAutomaticLogica();

// The periodic check, given how many windows are loaded and the workstation's time.
// Does nothing at all while more than two windows are loaded. A newer version asks for
// the button, and for the prompt in minutes that end in 0.
AcaoAtualiza AtualizaLogica(int janelasCarregadas, QTime agora);

// Starts the updating program of the program folder ("Atualizando", with or without
// ".exe") without arguments. False, with a trace line, when it is missing or would not
// start.
bool IniciaAtualizando();

// The prompt's Yes: NovaAtualizacao back to "0", the updating program started and the
// program ended at once. Returns (without ending) only when the updater could not start.
void AceitaAtualizacao();

}  // namespace quelvar
