#pragma once
// Text files the system defines are written in CP1252.
#include <QByteArray>
#include <QString>

namespace quelvar {

// The text in CP1252; a character that has no CP1252 form becomes "?".
QByteArray ParaCp1252(const QString& texto);

}  // namespace quelvar
