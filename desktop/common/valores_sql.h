#pragma once
// Values as statements bind them: one rule each for every writer.
#include "numeros.h"

#include <QString>
#include <QVariant>

namespace quelvar {

// A key as the server's BIGINT: an int would be bound as 32 bits.
inline QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

// An amount goes to the server as a number; DECIMAL(15,4) keeps its four decimals exactly.
inline QVariant quantia(Moeda m) { return m.paraDouble(); }

// A null QString is bound as NULL; the text columns the program fills get an empty text.
inline QString textoNaoNulo(const QString& s) { return s.isNull() ? QString(QLatin1String("")) : s; }

}  // namespace quelvar
