/*
 * Checks CPF and CNPJ validation and the numeric code that carries a document number as a double.
 * CodigoCPFCNPJ drops the punctuation and puts a 1 before the digits, so leading zeros survive;
 * CPFCNPJDoCodigo takes that 1 off again, and MascaraCPFCNPJ lays the remaining digits out with
 * their punctuation. The validators take bare digits, while CodigoCPFCNPJ also takes masked text.
 * The tests run tables of inputs, and the last one sends documents through the code and back.
 */
#include "cpfcnpj.h"

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quelvar;

namespace {

struct CasoValidacao {
    const char* texto;
    bool esperado;
    // Printed when a case fails, so it should name the rule that the text breaks or meets.
    const char* porque;
};

}  // namespace

// Both digits come from weighted sums modulo 11. For 012345678 the weights 10 to 2 give 156,
// remainder 2, digit 11 - 2 = 9; with that 9 added, the weights 11 to 2 give 210, remainder 1, and
// the resulting 10 is written as 0.
TEST(CpfValida, DigitosVerificadores) {
    const CasoValidacao casos[] = {
        {"01234567890", true, "bare digits of 012.345.678-90"},
        {"12345678909", true, "first check digit 11 - r = 10 becomes 0"},
        {"00000000000", true, "both check digits are 0"},
        {"77777777777", true, "repeated digits are not forbidden"},
        {"01234567880", false, "first check digit wrong"},
        {"01234567891", false, "second check digit wrong"},
        {"012.345.678-90", false, "mask characters make the length wrong"},
        {"0123456789", false, "10 characters"},
        {"012345678900", false, "12 characters"},
        {"", false, "empty"},
        {"abcdefghijk", false, "letters are not digits"},
        {"0123456789O", false, "letter O in place of a zero"},
        {" 1234567890", false, "blank"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCPF(QString::fromUtf8(c.texto)), c.esperado) << c.texto << ": " << c.porque;
}

// The length picks the rule: 14 characters use two modulo 11 digits, 8 characters one modulus-10
// digit. For 1234567, doubling every other digit from the right and adding the digits of each
// product gives 26, so the check digit is 4.
TEST(CpfValidaCNPJ, DigitosVerificadoresEModulo10) {
    const CasoValidacao casos[] = {
        {"12345678000195", true, "bare digits of 12.345.678/0001-95"},
        {"11111111111180", true, "second check digit from a remainder below 2"},
        {"12345678000185", false, "first check digit wrong"},
        {"12345678000196", false, "second check digit wrong"},
        {"12.345.678/0001-95", false, "masked text has 18 characters"},
        {"00000000000000", false, "not a number greater than 0"},
        {"12345674", true, "8 digits: modulus-10 digit 4"},
        {"91000000", true, "8 digits: 9 doubled is 18, counted 1 + 8; sum 10 gives 0"},
        {"12345678", false, "8 digits: wrong modulus-10 digit"},
        {"00000000", false, "8 zeros are not greater than 0"},
        {"01234567890", false, "a valid CPF is no CNPJ"},
        {"1234567800019", false, "13 characters"},
        {"", false, "empty"},
        {"1234567800019a", false, "letter"},
        {"1234567a", false, "letter in an 8-character text"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ValidaCNPJ(QString::fromUtf8(c.texto)), c.esperado) << c.texto << ": " << c.porque;
}

// An unfilled mask position ("_") gives 0, which cannot be confused with empty text, whose code is
// the lone leading 1.
TEST(CpfCodigo, NumeroArmazenado) {
    const struct {
        const char* texto;
        double esperado;
    } casos[] = {
        {"", 1.0},
        {"12.345.678/0001-95", 112345678000195.0},
        {"12345678000195", 112345678000195.0},
        {"012.345.678-90", 101234567890.0},  // the leading zero survives behind the 1
        {"00000000000", 100000000000.0},
        {"123,456", 1123456.0},
        {"012.345.678-90  ", 101234567890.0},  // padded field
        {"___.___.___-__", 0.0},
        {"012.345.67_-__", 0.0},
        {"abc_", 0.0},  // "_" is looked at before anything else
    };
    // Exact comparison of doubles holds here: the longest code has 15 digits, below the 2^53 up to
    // which a double represents whole numbers exactly.
    for (const auto& c : casos) EXPECT_EQ(CodigoCPFCNPJ(QString::fromUtf8(c.texto)), c.esperado) << c.texto;
}

// Blanks are tolerated at the end, as the padded field above shows, but a leading or inner blank
// throws just as a letter does.
TEST(CpfCodigo, TextoQueNaoENumeroLancaErro) {
    for (const char* t : {"12a45", "012 345 678 90", " 123", "12.345.678/0001-9X"})
        EXPECT_THROW(CodigoCPFCNPJ(QString::fromUtf8(t)), std::invalid_argument) << t;
}

TEST(CpfCodigo, DigitosDoCodigoEMascara) {
    const struct {
        const char* codigo;
        const char* digitos;
        const char* mascara;
    } casos[] = {
        {"101234567890", "01234567890", "012.345.678-90"},
        {"112345678000195", "12345678000195", "12.345.678/0001-95"},
        {"1", "", "   .   .   -  "},
        {"10", "", "   .   .   -  "},
        {"1123", "123", "   .   .  1-23"},  // the mask fills from the right
    };
    for (const auto& c : casos) {
        EXPECT_EQ(CPFCNPJDoCodigo(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.digitos)) << c.codigo;
        EXPECT_EQ(MascaraCPFCNPJ(QString::fromUtf8(c.codigo)), QString::fromUtf8(c.mascara)) << c.codigo;
    }
}

TEST(CpfCodigo, IdaEVoltaPreservaZerosAEsquerda) {
    for (const char* doc : {"01234567890", "00000000191", "00360305000104"}) {
        const double codigo = CodigoCPFCNPJ(QString::fromUtf8(doc));
        // Format 'f' with 0 decimals is needed because QString::number defaults to six significant
        // digits and would turn 101234567890 into exponent notation, losing the document.
        EXPECT_EQ(CPFCNPJDoCodigo(QString::number(codigo, 'f', 0)), QString::fromUtf8(doc));
    }
}
