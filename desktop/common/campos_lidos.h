#pragma once
// A column of a result as read (the server's text, or NULL) and how a grid column makes
// its cell text from one of them. The long lists keep what they read as it came and make
// a cell's text only when it is shown or read.
#include <QByteArrayView>
#include <QString>
#include <QVariant>

namespace quelvar {

// Bytes of the server's text (UTF-8) or NULL; valid while the buffer they point into is.
struct CampoLido {
    const char* dados = nullptr;
    qsizetype tamanho = 0;
    bool nulo = true;

    static CampoLido de(QByteArrayView b) { return {b.data(), b.size(), false}; }
    QByteArrayView bytes() const { return {dados, tamanho}; }
    // NULL as a null variant, else the text.
    QVariant valor() const { return nulo ? QVariant() : QVariant(QString::fromUtf8(dados, tamanho)); }
};

// A cell text from the value of a field (null or the server's text).
using FormatoCelula = QString (*)(const QVariant& valor);

// A grid column: the field of the row it shows and how; no format shows the text as read.
struct ColunaApresentada {
    int campo = 0;
    FormatoCelula formato = nullptr;
};

}  // namespace quelvar
