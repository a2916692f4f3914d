/*
 * Converts text to CP1252 bytes through iconv, putting '?' for a character that has no CP1252
 * form.
 */
#include "texto_cp1252.h"

#include <cerrno>
#include <iconv.h>

namespace quelvar {

QByteArray ParaCp1252(const QString& texto) {
    QByteArray r;
    iconv_t cd = iconv_open("CP1252", "UTF-8");
    // Without a CP1252 converter the text is encoded as Latin-1 instead.
    if (cd == reinterpret_cast<iconv_t>(-1)) return texto.toLatin1();
    r.reserve(texto.size());
    // One character at a time, so that one without a CP1252 form costs only itself.
    for (qsizetype i = 0; i < texto.size();) {
        // A surrogate pair is taken as one unit, so an emoji yields one '?' and not two.
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        QByteArray utf8 = texto.mid(i, n).toUtf8();
        i += n;
        char saida[8];
        char* in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char* out = saida;
        size_t outLeft = sizeof saida;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            // Returns the converter to its initial state before the next character.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            r.append('?');
        } else {
            r.append(saida, static_cast<qsizetype>(sizeof saida - outLeft));
        }
    }
    iconv_close(cd);
    return r;
}

}  // namespace quelvar
