#pragma once
// The small text routines of the bank program: fixed-width fields, typed dates, stored
// document numbers.
#include <QString>
#include <optional>

namespace quelvar::cnab {

// The text followed by the first character of `preenchimento` up to `largura`
// characters; a text of that width or longer comes back unchanged (never cut).
QString Completa(const QString& texto, qint16 largura, const QString& preenchimento);

// 0 when the text holds "_"; otherwise the text without "," "." "/" "-" read as a number.
double ValorSemMascara(const QString& texto);

// The stored document number without its leading "1"; empty for fewer than 3 characters.
QString TiraPrimeiro(const QString& texto);

// A typed date (ddmmyy, ddmmyyyy or dd/mm/yyyy) as dd/mm/yyyy, a Saturday or Sunday moved
// to the Monday after; a text that is no date comes back unchanged.
QString AjustaData(const QString& texto);

// An account's bank number as stored ("0341", "237-2"): the value of its leading digits;
// none when it starts with no digit.
std::optional<int> NumeroDoBanco(const QString& texto);

}  // namespace quelvar::cnab
