#pragma once
// The plain text of a rich-text (.rtf) file, and plain text written back as rich text:
// what the preview window's text box needs of the format, no more. Groups, control words
// and symbols; \'hh read as CP1252; \uN with its \ucN fallback count; \par and \line as
// CR LF; \tab as a tab. The font, colour and style tables, the document information,
// pictures and every \* destination are skipped. Anything the reader does not understand
// is a message, never a crash.
#include <QByteArray>
#include <QString>

namespace quelvar {

inline constexpr qsizetype kRtfTamanhoMaximo = 1024 * 1024;
inline constexpr int kRtfProfundidadeMaxima = 100;

struct LeituraRtf {
    bool ok = false;
    QString texto;  // line ends CR LF
    QString erro;   // what the user is told when !ok
};

// Reads the file's bytes; files over kRtfTamanhoMaximo, nesting deeper than
// kRtfProfundidadeMaxima, unbalanced braces and a truncated escape are refused.
LeituraRtf LeTextoRtf(const QByteArray& rtf);

// The text as a rich-text document in CP1252: "\", "{" and "}" escaped, characters
// outside ASCII as \'hh (or \uN when CP1252 lacks them), CR LF (or a lone LF) as \par.
QByteArray EscreveRtf(const QString& texto);

}  // namespace quelvar
