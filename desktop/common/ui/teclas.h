#pragma once
// Typed keys as the system's key filters see them.
#include <QtGlobal>

class QKeyEvent;
class QObject;

namespace quelvar {

// The key code the key filters (SoNumeros, SoValores) see for a key event, 0 when it
// has none.
qint16 codigoTecla(const QKeyEvent* k);

// Turns a typed character into upper case before `alvo` receives it; true when the
// event was replaced (and must be swallowed).
bool enviaMaiuscula(QObject* alvo, QKeyEvent* k);

}  // namespace quelvar
