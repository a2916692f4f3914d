#pragma once
// Ending the program at once (no window is asked to close), behind a seam so that tests
// can see that a routine ended the program.
#include <functional>

namespace quelvar {

// Ends the program now with the given exit status. Never returns.
[[noreturn]] void EncerraPrograma(int status = 0);

// Installs what EncerraPrograma does; it must not return (tests throw ProgramaEncerrado).
// An empty function restores the real exit.
void instalarEncerrador(std::function<void(int)> f);

struct ProgramaEncerrado {
    int status;
};

}  // namespace quelvar
