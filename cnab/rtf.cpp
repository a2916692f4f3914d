/*
 * Turns a text into an RTF document in CP1252, one paragraph per line, escaping the characters RTF
 * would take as markup.
 */
#include "rtf.h"

#include "cp1252.h"

#include <QStringList>

namespace quelvar::cnab {

QByteArray TextoParaRtf(const QString& texto) {
    QByteArray r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}\r\n\\f0\\fs20\r\n";
    QString t = texto;
    // A CR left in would come out as \'0d at the end of its line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList linhas = t.split(u'\n');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        // The box's text ends with a line end: no empty paragraph after it.
        if (i == linhas.size() - 1 && linhas[i].isEmpty()) break;
        for (const char c : ParaCp1252(linhas[i])) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '\\' || c == '{' || c == '}') {
                r += '\\';
                r += c;
            } else if (u >= 0x80 || u < 0x20) {
                // The escape takes exactly two hex digits, hence the padding: é is e9, a tab 09.
                r += QByteArray("\\'") + QByteArray::number(u, 16).rightJustified(2, '0');
            } else {
                r += c;
            }
        }
        r += "\\par\r\n";
    }
    r += "}\r\n";
    return r;
}

}  // namespace quelvar::cnab
