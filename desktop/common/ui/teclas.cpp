/*
 * Reads the typed character of a key event and, when it has a different upper-case form, sends a
 * rebuilt event in its place.
 */
#include "teclas.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace quelvar {

qint16 codigoTecla(const QKeyEvent* k) {
    const QString t = k->text();
    if (t.size() != 1) return 0;
    const char16_t c = t[0].unicode();
    // Tab and Delete move the focus or edit; they are not typed characters.
    if (c == 0 || c == 9 || c == 127 || c > 0x7fff) return 0;
    return static_cast<qint16>(c);
}

bool enviaMaiuscula(QObject* alvo, QKeyEvent* k) {
    const qint16 c = codigoTecla(k);
    if (c < 1 || c > 300) return false;
    const QString t = k->text();
    const QString maiuscula = t.toUpper();
    // 'a' goes on as 'A'. 'A' itself stops here, so a filter that sees the resent event does not
    // send it again, and 'ß' stops because it becomes two letters.
    if (maiuscula == t || maiuscula.size() != 1) return false;
    QKeyEvent outra(QEvent::KeyPress, k->key(), k->modifiers(), maiuscula, k->isAutoRepeat(),
                    static_cast<quint16>(k->count()));
    QCoreApplication::sendEvent(alvo, &outra);
    return true;
}

}  // namespace quelvar
