#pragma once
// An amount written out in Portuguese words, for cheques, borderos and addenda.
#include "numeros.h"

#include <QString>

namespace quelvar {

// valor in words with the unit's name (plural, singular) and the cents as "Centavos" /
// "Centavo": Extenso(1234.56, "Reais", "Real") is "Um Mil, Duzentos e Trinta e Quatro
// Reais e Cinqüenta e Seis Centavos". Empty for 0. The cents are cut, not rounded.
// Below 10^13 the amount is read at 15 significant digits, as it is shown; from there on
// (where 15 digits no longer reach the cents) as the shortest decimal that gives the
// double back. Callers that hold the amount as Moeda or as its text use those forms.
// Throws std::out_of_range from 10^18 on (beyond 999 quatrilhões) and for non-finite values.
QString Extenso(double valor, const QString& plural, const QString& singular);
// The same words, with the whole part and the cents taken from the exact amount.
QString Extenso(Moeda valor, const QString& plural, const QString& singular);
// The amount of a number text ("36.219.240.671.532,96", "R$ 10,50") read exactly.
// Throws std::out_of_range beyond the range of Moeda (such an amount is refused, not
// misread) and std::invalid_argument for a text that is no number.
QString ExtensoDoTexto(const QString& valor, const QString& plural, const QString& singular);

}  // namespace quelvar
