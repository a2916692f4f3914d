#pragma once
// An amount written out in Portuguese words, for cheques, borderos and addenda.
#include <QString>

namespace quelvar {

// valor in words with the unit's name (plural, singular) and the cents as "Centavos" /
// "Centavo": Extenso(1234.56, "Reais", "Real") is "Um Mil, Duzentos e Trinta e Quatro
// Reais e Cinqüenta e Seis Centavos". Empty for 0. The cents are cut, not rounded.
// Throws std::out_of_range from 10^18 on (beyond 999 quatrilhões) and for non-finite values.
QString Extenso(double valor, const QString& plural, const QString& singular);

}  // namespace quelvar
