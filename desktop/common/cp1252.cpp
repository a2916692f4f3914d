#include "cp1252.h"

#include <cerrno>
#include <iconv.h>

namespace quelvar {

QByteArray ParaCp1252(const QString& texto) {
    QByteArray r;
    iconv_t cd = iconv_open("CP1252", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return texto.toLatin1();
    r.reserve(texto.size());
    // One character at a time, so that one without a CP1252 form costs only itself.
    for (qsizetype i = 0; i < texto.size();) {
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        QByteArray utf8 = texto.mid(i, n).toUtf8();
        i += n;
        char saida[8];
        char* in = utf8.data();
        size_t inLeft = static_cast<size_t>(utf8.size());
        char* out = saida;
        size_t outLeft = sizeof saida;
        if (iconv(cd, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            r.append('?');
        } else {
            r.append(saida, static_cast<qsizetype>(sizeof saida - outLeft));
        }
    }
    iconv_close(cd);
    return r;
}

QString DeCp1252(const QByteArray& bytes) {
    // 0x80-0x9F are the only bytes that differ from Latin-1.
    static const char16_t kAltos[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString r;
    r.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        r += (b >= 0x80 && b < 0xA0) ? QChar(kAltos[b - 0x80]) : QChar(b);
    }
    return r;
}

}  // namespace quelvar
