#pragma once
// Brazilian number texts ("1.234,56"), read and written by our own rules so that the
// result never depends on the workstation's locale.
//
// Reading accepts blanks around the number, one sign, an "R$" prefix, points anywhere
// in the integer part after its first digit (thousands separators, ignored), a decimal
// comma and an exponent ("1,5E-05"). Formatting and rounding first reduce a double to
// 15 significant digits, then round half away from zero.
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <compare>
#include <optional>
#include <stdexcept>

namespace quelvar {

// A text that had to be a number and is not (the "type mismatch" of a conversion).
class ErroTipoIncompativel : public std::runtime_error {
public:
    explicit ErroTipoIncompativel(const QString& texto);
};

// The text as a number, or nullopt when it does not read as one (or lies beyond the
// range of a double, as "1E400" and "1E-400" do).
std::optional<double> LerNumero(const QString& texto);
bool EhNumero(const QString& texto);
// As LerNumero, but throws ErroTipoIncompativel.
double ConverteNumero(const QString& texto);
// Numeric variants (bool as 1/0) give their value; null gives nullopt; anything else is
// read from its text.
std::optional<double> NumeroDoValor(const QVariant& valor);

// How a number is shown as plain text: 15 significant digits, decimal comma, no
// grouping, no trailing zeros; exponent form ("1E+15", "1,5E-05") from 1E+15 up and
// below 0,0001. Non-finite values give "NaN", "Inf" or "-Inf".
QString TextoNumero(double valor);

// valor with exactly `casas` decimals (0 or more), rounded half away from zero at 15
// significant digits; points between thousands when `agrupar`; without the 0 before the
// decimal comma when `zeroAEsquerda` is false (",5000"). A value that rounds to zero has
// no sign. Throws std::domain_error for a non-finite value, std::invalid_argument for
// negative `casas`.
QString FormatarNumero(double valor, int casas, bool agrupar, bool zeroAEsquerda = true);

// The reading and formatting above without their shortcut for the usual texts and amounts,
// kept so that tests can hold the two to the same results.
namespace detalhe {
std::optional<double> LerNumeroGeral(const QString& texto);
QString FormatarNumeroGeral(double valor, int casas, bool agrupar, bool zeroAEsquerda = true);
}  // namespace detalhe

// valor rounded to `casas` decimals (negative: to tens, hundreds...), half away from
// zero at 15 significant digits: Arredondar(1.005, 2) is 1.01. Non-finite values pass.
double Arredondar(double valor, int casas);

// Whole-number conversion with banker's rounding (half to even, on the exact binary
// value). Throws std::overflow_error outside the 64-bit range or for a non-finite value.
qint64 ArredondarPar(double valor);

// A four-decimal currency amount, kept as a whole number of ten-thousandths.
// Every operation that leaves the 64-bit range throws std::overflow_error.
struct Moeda {
    static constexpr qint64 kEscala = 10000;

    qint64 dezmilesimos = 0;

    // Rounded to four decimals, half away from zero at 15 significant digits.
    static Moeda deDouble(double valor);
    // Read as LerNumero does, but exactly (no double in between), and rounded once, half
    // away from zero, to `casas` decimals (0 to 4): deTexto("1,75495", 2) is 1,75, where
    // rounding to four decimals first would give 1,7550 and then 1,76. nullopt when the
    // text does not read as a number; std::overflow_error beyond the range.
    static std::optional<Moeda> deTexto(const QString& texto, int casas = 4);

    double paraDouble() const;
    // Plain text: "1234,56", "-0,5", "0" (no grouping, no trailing zeros).
    QString paraTexto() const;
    // casas from 0 to 4, rounded half away from zero; the same options as FormatarNumero.
    QString formatar(int casas, bool agrupar, bool zeroAEsquerda = true) const;

    Moeda operator-() const;
    Moeda& operator+=(Moeda outra);
    Moeda& operator-=(Moeda outra);
    friend Moeda operator+(Moeda a, Moeda b) { return a += b; }
    friend Moeda operator-(Moeda a, Moeda b) { return a -= b; }
    friend constexpr bool operator==(Moeda, Moeda) = default;
    friend constexpr std::strong_ordering operator<=>(Moeda, Moeda) = default;
};

// An amount typed in a box or shown in a list cell, in the Brazilian forms only: blanks
// around, a sign, "R$", digits with points between thousands and a decimal comma
// ("-R$ 1.234,56", "1234,5", ",50"); no exponent ("1e3" is no amount). Rounded once to
// `casas` decimals as Moeda::deTexto does; nullopt when it is no such amount or lies
// beyond the range of Moeda.
std::optional<Moeda> QuantiaDigitada(const QString& texto, int casas = 4);

}  // namespace quelvar
