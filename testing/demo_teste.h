#pragma once
// Names of the demo data (db/fixtures/demo.sql) that tests of several areas use.
#include <QString>

namespace quelvar::teste {

inline const QString kNomeBeta = QStringLiteral("DISTRIBUIDORA BETA S/A");  // client 2
inline constexpr qint64 kContaItau = 2;                                      // "Banco Itaú"

}  // namespace quelvar::teste
