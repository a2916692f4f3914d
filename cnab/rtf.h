#pragma once
// The report box saved as rich text: a plain RTF in the Windows code page, one paragraph
// per line, that every word processor opens.
#include <QByteArray>
#include <QString>

namespace quelvar::cnab {

QByteArray TextoParaRtf(const QString& texto);

}  // namespace quelvar::cnab
