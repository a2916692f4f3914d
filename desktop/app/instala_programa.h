#pragma once

namespace quelvar {

// Installs every area's windows, pickers, reports and the real prompter and report
// opener, as the program runs. The program's main and its whole-program tests call it.
void InstalaAreas();

}  // namespace quelvar
