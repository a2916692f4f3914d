#include "cp1252.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <sys/mman.h>

namespace quelvar {
namespace {

// One character (or surrogate pair) through iconv, as every conversion did before the table:
// what iconv gives for it, or "?" when it has no CP1252 form.
void converteUm(iconv_t cd, QStringView trecho, QByteArray& r) {
    QByteArray utf8 = trecho.toUtf8();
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

// iconv's answer for U+0000 to U+00FF, asked once. Only these 256 reach the table; the rest
// goes through iconv one at a time.
struct TabelaLatin1 {
    std::array<QByteArray, 256> bytes;
    // Every character below U+0080 and from U+00A0 keeps its code as its byte, so a
    // Latin-1 conversion is right for them.
    bool latin1Igual = true;
    bool valida = false;

    TabelaLatin1() {
        iconv_t cd = iconv_open("CP1252", "UTF-8");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (char16_t c = 0; c < 256; ++c) {
            converteUm(cd, QStringView(&c, 1), bytes[c]);
            const bool igual = bytes[c].size() == 1 && static_cast<unsigned char>(bytes[c][0]) == c;
            if ((c < 0x80 || c >= 0xA0) && !igual) latin1Igual = false;
        }
        iconv_close(cd);
        valida = true;
    }
};

const TabelaLatin1& tabela() {
    static const TabelaLatin1 t;
    return t;
}

// A stretch of text that is all ASCII or U+00A0 to U+00FF written as its Latin-1 bytes;
// false (some bytes written) when it is not. Without early exit, so that the compiler
// converts and checks many characters at a time.
bool copiaLatin1Direto(const char16_t* p, qsizetype n, char* destino) {
    unsigned fora = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned c = p[i];
        fora |= static_cast<unsigned>(c - 0x80u < 0x20u) | static_cast<unsigned>(c > 0xFFu);
        destino[i] = static_cast<char>(c);
    }
    return fora == 0;
}

constexpr std::uintptr_t kPaginaGrande = 2u << 20;

}  // namespace

void AconselhaPaginasGrandes(void* inicio, qsizetype bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < qsizetype(2 * kPaginaGrande)) return;
    const auto a = reinterpret_cast<std::uintptr_t>(inicio);
    const std::uintptr_t de = (a + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
    const std::uintptr_t ate = (a + std::uintptr_t(bytes)) & ~(kPaginaGrande - 1);
    if (ate > de) madvise(reinterpret_cast<void*>(de), ate - de, MADV_HUGEPAGE);
#else
    (void)inicio;
    (void)bytes;
#endif
}

QByteArray ParaCp1252(QStringView texto) {
    const TabelaLatin1& t = tabela();
    if (!t.valida) return texto.toLatin1();
    const auto* p = reinterpret_cast<const char16_t*>(texto.utf16());
    const qsizetype n = texto.size();

    // One byte per character but for surrogate pairs, so n bytes hold the text.
    QByteArray r(n, Qt::Uninitialized);
    AconselhaPaginasGrandes(r.data(), n);
    // The common case: a block that Latin-1 converts right is taken whole; the first block
    // that is not ends the fast part.
    constexpr qsizetype kBloco = 4096;
    qsizetype feito = 0;
    while (feito < n && t.latin1Igual) {
        const qsizetype tam = std::min(kBloco, n - feito);
        if (!copiaLatin1Direto(p + feito, tam, r.data() + feito)) break;
        feito += tam;
    }
    r.resize(feito);
    if (feito == n) return r;

    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    for (qsizetype i = feito; i < n;) {
        const char16_t c = p[i];
        if (c < 0x80) {
            r.append(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c < 0x100) {
            r.append(t.bytes[c]);
            ++i;
            continue;
        }
        // A high surrogate takes the next unit with it, whatever that is.
        const qsizetype k = QChar::isHighSurrogate(c) && i + 1 < n ? 2 : 1;
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            cd = iconv_open("CP1252", "UTF-8");
            if (cd == reinterpret_cast<iconv_t>(-1)) return texto.toLatin1();
        }
        converteUm(cd, texto.sliced(i, k), r);
        i += k;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return r;
}

QString DeCp1252(const QByteArray& bytes) {
    // 0x80-0x9F are the only bytes that differ from Latin-1.
    static const char16_t kAltos[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString r(bytes.size(), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(r.data());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = (b >= 0x80 && b < 0xA0) ? kAltos[b - 0x80] : char16_t(b);
    }
    return r;
}

}  // namespace quelvar
