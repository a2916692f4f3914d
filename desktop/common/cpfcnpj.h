#pragma once
// CPF (11 digits) and CNPJ (14 digits, or the 8-digit root) numbers: check digits, and
// the stored form "1" + digits that the document columns hold as a number (the leading
// 1 keeps the document's leading zeros).
#include <QString>

namespace quelvar {

// Bare digits only: a text with dots, dashes, letters or blanks is refused.
bool ValidaCPF(const QString& texto);
// 14 digits with both check digits, or 8 digits with the modulus-10 digit; never all zeros.
bool ValidaCNPJ(const QString& texto);

// The stored number of a typed document, with or without its mask: 0 while the mask
// still shows "_"; otherwise "1" + the text without "," "." "/" "-". Throws
// std::invalid_argument when what is left is not a number.
double CodigoCPFCNPJ(const QString& texto);

// The document's digits from the stored number's text (its first character dropped);
// an empty text for fewer than 3 characters.
QString CPFCNPJDoCodigo(const QString& texto);

// The stored number's text shown as the windows list it: 15 characters through the
// CNPJ mask 00.000.000/0000-00, any other length through the CPF mask 000.000.000-00.
QString MascaraCPFCNPJ(const QString& codigo);
// The text's characters laid into the mask's "@" places from the right ("@@@.@@@.@@@-@@");
// places left over stay blank, characters left over go in front; other mask characters stay.
QString FormataArroba(const QString& texto, const QString& mascara);
inline const QString kMascaraCnpjArroba = QStringLiteral("@@.@@@.@@@/@@@@-@@");
inline const QString kMascaraCpfArroba = QStringLiteral("@@@.@@@.@@@-@@");

// The characters of `s` into the mask's "0" positions, filled from the right; missing ones
// become blanks and extra ones stay in front.
QString MascaraDigitos(const QString& s, const QString& mascara);

}  // namespace quelvar
