#pragma once
// Files and answers the system exchanges in the Windows single-byte code page (CP1252).
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace quelvar {

// The text in CP1252; a character that has no CP1252 form becomes "?".
QByteArray ParaCp1252(QStringView texto);

// Asks for huge pages behind the whole 2 MiB stretches of a large buffer about to be
// written: on a virtual machine a fault per 4 KiB page of a fresh report costs more than
// making the report. Nothing happens where the system does not offer it.
void AconselhaPaginasGrandes(void* inicio, qsizetype bytes);

// CP1252 bytes as text; the five bytes CP1252 leaves undefined keep their Latin-1 value.
QString DeCp1252(const QByteArray& bytes);

}  // namespace quelvar
