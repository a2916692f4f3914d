#pragma once
#include <QString>

namespace quelvar {

// The start-up of Zizuzedav: settings, connection, company settings, schema upgrades,
// new-version check, activity log and the header bar. `linhaComando` is the program's
// arguments joined by blanks.
void Main(const QString& linhaComando);

}  // namespace quelvar
