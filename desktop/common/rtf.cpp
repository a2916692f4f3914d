/*
 * Extracts plain text from an RTF document and writes plain text as a small RTF document. The
 * reader makes one pass over the bytes with a stack of group states, and returns an error instead
 * of partial text when the structure is broken. Characters given as hex bytes wait in a buffer
 * that is decoded before other text is added, which keeps the order. The writer prefers code page
 * 1252 bytes and falls back to Unicode escapes.
 */
#include "rtf.h"

#include "cp1252.h"

#include <QList>

namespace quelvar {
namespace {

bool ehLetra(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ehDigito(char c) { return c >= '0' && c <= '9'; }

int valorHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is not part of the document.
bool destinoIgnorado(const QByteArray& palavra) {
    return palavra == "fonttbl" || palavra == "colortbl" || palavra == "stylesheet" || palavra == "info" ||
           palavra == "pict";
}

// Settings that end with their group: saved at "{" and restored at "}". An inner group starts with
// its parent's values, so everything nested in an ignored destination is ignored too.
struct EstadoGrupo {
    bool ignorado = false;
    int uc = 1;  // characters that stand for a \uN in readers without Unicode
};

LeituraRtf falha(const QString& motivo) {
    LeituraRtf r;
    r.erro = motivo;
    return r;
}

}  // namespace

LeituraRtf LeTextoRtf(const QByteArray& rtf) {
    if (rtf.size() > kRtfTamanhoMaximo)
        return falha(QStringLiteral("O arquivo RTF tem mais de 1 MB e não foi aberto."));
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n && (rtf[i] == ' ' || rtf[i] == '\r' || rtf[i] == '\n' || rtf[i] == '\t')) ++i;
    if (!rtf.mid(i, 6).startsWith("{\\rtf")) return falha(QStringLiteral("O arquivo não é um documento RTF."));

    QList<EstadoGrupo> pilha;
    EstadoGrupo atual;
    QString texto;
    QByteArray bytes;       // \'hh bytes waiting to be read together as CP1252
    int pularFallback = 0;  // characters still to skip after a \uN
    bool fechado = false;   // the outermost group ended
    bool primeiroDoGrupo = false;

    // Must run before other text is appended, or the waiting characters would land after it.
    const auto despeja = [&] {
        if (!bytes.isEmpty()) {
            texto += DeCp1252(bytes);
            bytes.clear();
        }
    };
    const auto acrescenta = [&](const QString& s) {
        if (atual.ignorado) return;
        despeja();
        texto += s;
    };
    // A character of the text (or a \'hh) that a \uN's fallback may still swallow.
    const auto consomeFallback = [&] {
        if (pularFallback > 0) {
            --pularFallback;
            return true;
        }
        return false;
    };

    while (i < n) {
        const char c = rtf[i];
        if (fechado) {
            // Only blanks and NULs may follow the document.
            if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\0')
                return falha(QStringLiteral("O arquivo RTF tem chaves desbalanceadas."));
            ++i;
            continue;
        }
        if (c == '{') {
            // Checked before the push, so the stack never grows past the limit whatever the input.
            if (pilha.size() >= kRtfProfundidadeMaxima)
                return falha(QStringLiteral("O arquivo RTF tem grupos aninhados em mais de 100 níveis."));
            pilha.append(atual);
            // The edge of a group ends a pending fallback; characters beyond it are not swallowed.
            pularFallback = 0;
            primeiroDoGrupo = true;
            ++i;
            continue;
        }
        if (c == '}') {
            if (pilha.isEmpty()) return falha(QStringLiteral("O arquivo RTF tem chaves desbalanceadas."));
            despeja();
            atual = pilha.takeLast();
            pularFallback = 0;
            primeiroDoGrupo = false;
            // The outermost group is closed; from here the loop accepts only trailing blanks and
            // NULs.
            if (pilha.isEmpty()) fechado = true;
            ++i;
            continue;
        }
        // Line breaks in the source are only layout. Breaks in the text come from \par, \line or a
        // backslash before a line break.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            primeiroDoGrupo = false;
            if (!consomeFallback()) acrescenta(QString(QChar::fromLatin1(c)));
            ++i;
            continue;
        }
        // A control word or symbol.
        if (i + 1 >= n) return falha(QStringLiteral("O arquivo RTF termina no meio de um comando."));
        const char s = rtf[i + 1];
        // Remembered before the flag is cleared, because \* and the ignored destinations count
        // only as the first item of their group.
        const bool eraPrimeiro = primeiroDoGrupo;
        primeiroDoGrupo = false;
        if (s == '\'') {
            const int a = i + 2 < n ? valorHex(rtf[i + 2]) : -1;
            const int b = i + 3 < n ? valorHex(rtf[i + 3]) : -1;
            if (a < 0 || b < 0) return falha(QStringLiteral("O arquivo RTF tem um caractere \\' incompleto."));
            i += 4;
            // Fallback is counted first, even in ignored groups; a byte that is dropped must not
            // enter the buffer.
            if (consomeFallback() || atual.ignorado) continue;
            // \'e9 gives 14 * 16 + 9 = 233, the byte for "é" in code page 1252.
            bytes.append(static_cast<char>(a * 16 + b));
            continue;
        }
        if (!ehLetra(s)) {
            i += 2;
            if (s == '*') {
                if (eraPrimeiro) atual.ignorado = true;
                continue;
            }
            // With CR LF after the backslash only the CR is consumed here; the LF is then skipped
            // as layout, so one break results.
            if (s == '\r' || s == '\n') {
                acrescenta(QStringLiteral("\r\n"));
                continue;
            }
            if (consomeFallback()) continue;
            if (s == '\\' || s == '{' || s == '}')
                acrescenta(QString(QChar::fromLatin1(s)));
            else if (s == '~')
                acrescenta(QString(QChar(0x00A0)));
            else if (s == '_')
                acrescenta(QStringLiteral("-"));
            // \- (optional hyphen) and unknown symbols add nothing.
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && ehLetra(rtf[j]) && j - i <= 32) ++j;
        const QByteArray palavra = rtf.mid(i + 1, j - i - 1);
        bool temParametro = false;
        qint64 parametro = 0;
        bool negativo = false;
        // A minus sign belongs to the word only when a digit follows; otherwise it is left to be
        // read as text.
        if (j < n && rtf[j] == '-' && j + 1 < n && ehDigito(rtf[j + 1])) {
            negativo = true;
            ++j;
        }
        const qsizetype inicioNumero = j;
        // Ten digits at most, so the number cannot overflow 64 bits; further digits are read as
        // text.
        while (j < n && ehDigito(rtf[j]) && j - inicioNumero < 10) {
            parametro = parametro * 10 + (rtf[j] - '0');
            temParametro = true;
            ++j;
        }
        if (negativo) parametro = -parametro;
        if (j < n && rtf[j] == ' ') ++j;  // the delimiting blank belongs to the word
        i = j;

        if (destinoIgnorado(palavra) && eraPrimeiro) {
            atual.ignorado = true;
            continue;
        }
        if (palavra == "uc") {
            // Kept between 0 and 10; a missing or negative parameter gives the default of 1.
            atual.uc = temParametro && parametro >= 0 ? static_cast<int>(qMin<qint64>(parametro, 10)) : 1;
            continue;
        }
        if (palavra == "u" && temParametro) {
            pularFallback = 0;
            // Values above 32767 are written negative.
            const char16_t u = static_cast<char16_t>(parametro < 0 ? parametro + 65536 : parametro);
            acrescenta(QString(QChar(u)));
            pularFallback = atual.uc;
            continue;
        }
        // Any other control word counts as one fallback character, so it has no effect when it is
        // swallowed here.
        if (consomeFallback()) continue;
        if (palavra == "par" || palavra == "line")
            acrescenta(QStringLiteral("\r\n"));
        else if (palavra == "tab")
            acrescenta(QStringLiteral("\t"));
        // Every other word only formats.
    }
    if (!fechado) return falha(QStringLiteral("O arquivo RTF tem chaves desbalanceadas."));
    despeja();
    LeituraRtf r;
    r.ok = true;
    r.texto = texto;
    return r;
}

QByteArray EscreveRtf(const QString& texto) {
    QByteArray r("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\r\n\\f0\\fs24 ");
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        const char16_t u = c.unicode();
        if (u == '\r') {
            // CR LF is taken as one break; a lone CR or LF also gives one \par.
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n')) ++i;
            r += "\\par\r\n";
        } else if (u == '\n') {
            r += "\\par\r\n";
        } else if (u == '\t') {
            // The blank ends the control word, so that letters or digits that follow do not become
            // part of it.
            r += "\\tab ";
        } else if (u == '\\' || u == '{' || u == '}') {
            r += '\\';
            r += static_cast<char>(u);
        } else if (u >= 0x20 && u < 0x80) {
            r += static_cast<char>(u);
        } else {
            const QByteArray b = ParaCp1252(QStringView(&c, 1));
            // A real "?" was written above as plain ASCII, so here it means that the code page
            // lacks the character. Converting back also rejects a byte that would stand for a
            // different character.
            if (b != "?" && DeCp1252(b) == QString(c)) {
                r += "\\'" + b.toHex();
            } else {
                r += "\\u" + QByteArray::number(u > 32767 ? static_cast<int>(u) - 65536 : static_cast<int>(u)) + "?";
            }
        }
    }
    r += "}\r\n";
    return r;
}

}  // namespace quelvar
