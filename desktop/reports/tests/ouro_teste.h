#pragma once
// The report a test made and the golden page it must equal, both read as bytes.
#include "banco_teste.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace quelvar::teste {

inline QByteArray LeBytes(const QString& caminho, const QByteArray& ausente = "<ausente>") {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : ausente;
}

// A golden page of tests/ouro.
inline QByteArray Ouro(const char* nome) {
    return LeBytes(PastaModelos() + QStringLiteral("/../tests/ouro/") + QLatin1String(nome), "<sem arquivo de ouro>");
}

}  // namespace quelvar::teste
