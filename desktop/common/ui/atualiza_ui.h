#pragma once
// The new-version checks with their windows: the prompt frmAtualiza here, the header
// bar's button and clock timer through hooks that the header bar installs.
#include <functional>

namespace quelvar {

// Makes the header bar's cmdAtualiza visible. Does nothing until installed.
std::function<void()>& aoMostrarBotaoAtualiza();
// Enables the header bar's clock timer tmrDataHora. Does nothing until installed.
std::function<void()>& aoLigarTimerRelogio();

// The start-up check: may show the prompt; never stops the start-up.
void AtualizaAutomatic();
// The periodic check, at the end of each clock tick.
void Atualiza();

}  // namespace quelvar
