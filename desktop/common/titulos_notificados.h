#pragma once
// Which titles a notice to a drawee lists. Every notice path (the letters shown or printed,
// the plain-text letter, the working file) reads its titles under this one condition.
#include <QString>

namespace quelvar {

// SQL condition on `digitacao` (no leading AND): a title the drawee still owes the firm.
// Left out are deleted titles, replaced titles and titles repurchased by the client, the
// last judged by the title's current settlement (settled with the repurchase kind), never by
// the `recompra` flag, which stays set after a reversal and is also set by a settlement into
// the general cash. A partial repurchase settles the title and leaves its open remainder,
// which is listed.
QString CondicaoTituloNotificado();

}  // namespace quelvar
