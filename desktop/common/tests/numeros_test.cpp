/*
 * Fixes the rules for reading, rounding and writing numbers in Brazilian form, with a comma for
 * decimals and points for grouping, mostly as tables of inputs and expected results run through a
 * loop. Doubles are first taken to 15 significant digits where they are rounded or shown, while
 * Moeda counts ten-thousandths in a 64-bit integer and throws when a result does not fit. Two
 * tests with random cases hold the fast paths of reading and formatting to the general versions in
 * detalhe. Others read a written text back and expect the starting value.
 */
#include "numeros.h"

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDate>

#include <cmath>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>


using namespace quelvar;

namespace {
// As ten-thousandths these are the ends of what Moeda holds: 922.337.203.685.477,5807 and one step
// further below zero.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace

// Points before the comma are dropped wherever they stand, so "1.5" is 15 and "1.2.3" is 123. One
// sign is taken, before or after R$, and spaces may follow it.
TEST(NumerosLeitura, TextosAceitos) {
    const struct {
        const char* texto;
        double esperado;
    } casos[] = {
        {"1,5", 1.5},
        {"1.5", 15},  // the point separates thousands
        {"1.234,56", 1234.56},
        {"-1.234,5", -1234.5},
        {"1.2.3", 123},  // grouping is not checked
        {"1.,5", 1.5},
        {"+7", 7},
        {"- 3", -3},
        {"  42  ", 42},
        {"\t8\n", 8},
        {"007", 7},
        {",5", 0.5},
        {"-,5", -0.5},
        {"5,", 5},
        {"-0", 0},
        {"R$ 1.234,50", 1234.5},
        {"R$1,5", 1.5},
        {"-R$ 2", -2},
        {"R$ -2", -2},
        {"1,5E-05", 1.5e-5},
        {"1E+15", 1e15},
        {"2e3", 2000},
        {"0,1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto lido = LerNumero(QString::fromUtf8(c.texto));
        // Fatal, since the next lines dereference the result; a failure here also ends the cases
        // that follow.
        ASSERT_TRUE(lido.has_value());
        // Exact equality: the reader must give the same double as the literal, with no tolerance.
        EXPECT_EQ(*lido, c.esperado);
        // -0.0 compares equal to 0, so the check above would let "-0" return a negative zero; only
        // the sign bit shows it.
        EXPECT_FALSE(std::signbit(*lido) && *lido == 0) << "zero without sign";
        EXPECT_TRUE(EhNumero(QString::fromUtf8(c.texto)));
    }
}

// A point needs a digit before it, so ".5" is refused though ",5" is read. Exponents beyond a
// double's range, 1E400 and 1E-400, are refused instead of becoming infinity or zero, and digits
// outside ASCII do not count.
TEST(NumerosLeitura, TextosRecusados) {
    const char* const casos[] = {
        "",     " ",     "abc",  "1,5,3", ".5",   "1 000", "--1",    "+-1",   "1-",
        "R$",   "R$ ",   "$5",   "R$R$1", "r$ 1", "1E",    "1E+",    "12a",   "1,2.3",
        "(5)",  "0x10",  "&H10", "1E400", "1E-400", "١",    "１",    "1,5 R$", "- R$ -1",
    };
    for (const char* texto : casos) {
        SCOPED_TRACE(texto);
        EXPECT_FALSE(LerNumero(QString::fromUtf8(texto)).has_value());
        EXPECT_FALSE(EhNumero(QString::fromUtf8(texto)));
    }
}

// The throwing form of LerNumero: where that gives no value, this raises the error, for an empty
// text too.
TEST(NumerosLeitura, ConverteNumeroLancaTipoIncompativel) {
    EXPECT_EQ(ConverteNumero(QStringLiteral("2,5")), 2.5);
    EXPECT_THROW(ConverteNumero(QStringLiteral("abc")), ErroTipoIncompativel);
    EXPECT_THROW(ConverteNumero(QString()), ErroTipoIncompativel);
}

// A NULL column must stay apart from zero, so it gives no value. Texts follow the Brazilian rules
// even when they come from a QVariant: a decimal handed over as the text "1234.5" reads as 12345,
// ten times as much, while the double 2.5 keeps its value.
TEST(NumerosLeitura, NumeroDoValor) {
    const struct {
        QVariant valor;
        std::optional<double> esperado;
        const char* porque;
    } casos[] = {
        {QVariant(), std::nullopt, "invalid"},
        {QVariant(QMetaType::fromType<double>()), std::nullopt, "typed null, as a NULL column"},
        {QVariant(3), 3.0, "int"},
        {QVariant(qlonglong(1234567890123)), 1234567890123.0, "64-bit"},
        {QVariant(2.5), 2.5, "double"},
        {QVariant(true), 1.0, "bool counts as 1"},
        {QVariant(false), 0.0, "bool counts as 0"},
        {QVariant(QStringLiteral("1.234,5")), 1234.5, "Brazilian text"},
        {QVariant(QStringLiteral("1234.5")), 12345.0, "a point in a text is grouping"},
        {QVariant(QStringLiteral("x")), std::nullopt, "text that is no number"},
        {QVariant(QString()), std::nullopt, "empty text"},
        {QVariant(QByteArray("2,5")), 2.5, "bytes are read as text"},
        {QVariant(QDate(2024, 1, 2)), std::nullopt, "a date is no number"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porque);
        EXPECT_EQ(NumeroDoValor(c.valor), c.esperado);
    }
}

// Two steps: the value is taken to 15 significant digits, then halves go away from zero. 1.005 is
// held slightly below the half; at 15 digits it is 1.00500000000000 again and gives 1.01, where
// rounding the stored value would give 1.00.
TEST(NumerosArredondar, MeioParaLongeDoZeroEmQuinzeDigitos) {
    const struct {
        double valor;
        // Negative places round to the left of the comma: 1250 with -2 is 12.5 hundreds, which
        // become 13, so 1300.
        int casas;
        double esperado;
    } casos[] = {
        {1.005, 2, 1.01},  // stored as 1.00499999..., rounds as shown
        {2.675, 2, 2.68},
        {-1.005, 2, -1.01},
        {0.125, 2, 0.13},  // exact tie
        {-0.125, 2, -0.13},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {0.5, 0, 1},
        {1.0049, 2, 1.0},
        {9.995, 2, 10.0},
        {0.00005, 4, 0.0001},
        {0.000049, 4, 0},
        {0.1 + 0.2, 16, 0.3},  // 0.30000000000000004 is 0,3 at 15 digits
        {1234.5678, -2, 1200},
        {1250, -2, 1300},
        {1e20, 2, 1e20},
        {0, 2, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.valor << " to " << c.casas);
        EXPECT_EQ(Arredondar(c.valor, c.casas), c.esperado);
    }
    // NaN differs from itself, so it needs isnan. Values that are not finite pass through here,
    // while FormatarNumero throws on them.
    EXPECT_TRUE(std::isnan(Arredondar(kNaN, 2)));
    EXPECT_EQ(Arredondar(-kInf, 2), -kInf);
}

TEST(NumerosFormatar, CasasAgrupamentoEZeroAEsquerda) {
    const struct {
        double valor;
        int casas;
        bool agrupar;
        // Whether a 0 stands before the comma when the whole part is zero. With no decimals it is
        // written in either case, or the text would be empty.
        bool zero;
        const char* esperado;
    } casos[] = {
        {1234.5, 2, true, true, "1.234,50"},
        {-1234.5, 2, true, true, "-1.234,50"},
        {999999999.99, 2, true, true, "999.999.999,99"},
        {1e9, 2, true, true, "1.000.000.000,00"},
        {123, 0, true, true, "123"},
        {1234567, 0, true, true, "1.234.567"},
        {1234567, 0, false, true, "1234567"},
        {0.5, 4, false, false, ",5000"},
        {-0.5, 4, false, false, "-,5000"},
        {0.5, 4, false, true, "0,5000"},
        {0, 4, false, false, ",0000"},
        {0, 0, false, false, "0"},  // without decimals the 0 stays
        {2.5, 0, false, true, "3"},
        {1.005, 2, false, true, "1,01"},
        {999.995, 2, true, true, "1.000,00"},
        {-0.001, 2, true, true, "0,00"},  // rounds to zero: no sign
        {1e20, 2, false, true, "100000000000000000000,00"},
        {123456789012345678.0, 0, true, true, "123.456.789.012.346.000"},
        {0.1, 20, false, true, "0,10000000000000000000"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(u8(FormatarNumero(c.valor, c.casas, c.agrupar, c.zero)), c.esperado);
    }
    EXPECT_THROW(FormatarNumero(kNaN, 2, true), std::domain_error);
    EXPECT_THROW(FormatarNumero(kInf, 2, true), std::domain_error);
    EXPECT_THROW(FormatarNumero(1, -1, true), std::invalid_argument);
}

// The shortcuts for the usual grid texts and amounts give what the general reading and
// formatting give, bit for bit and character for character, over many seeded cases around
// their limits (15 digits, signs, points, zeros, values no short decimal makes).
TEST(NumerosAtalhos, LeituraIgualAGeral) {
    // A fixed seed, so a failing case comes up again on the next run.
    std::mt19937_64 g(20261214);
    // Gives 0 to n, both included; ate(9) therefore indexes the arrays of ten below.
    const auto ate = [&](int n) { return int(g() % unsigned(n + 1)); };
    // Repeated entries act as weights: three in ten texts have no prefix, two in ten a plain
    // minus.
    const char* prefixos[] = {"", "", "", "-", "-", "+", " -", "R$ ", " ", "-R$ "};
    const char* sufixos[] = {"", "", "", "", " ", "E2", "e-3", "x", ",", "."};
    for (int caso = 0; caso < 200000; ++caso) {
        std::string t = prefixos[ate(9)];
        // Up to 18 digits, past the 15 where the shortcut could differ from the general reading.
        // None at all is possible too, as in ",5" or an empty text.
        const int inteiros = ate(18);
        for (int i = 0; i < inteiros; ++i) {
            // The first digit is forced to 0 about once in four, to give leading zeros often
            // enough.
            t += char('0' + (i == 0 && ate(3) == 0 ? 0 : ate(9)));
            // A point may follow any digit, so groups of odd sizes and a point right before the
            // comma both turn up.
            if (ate(4) == 0) t += '.';
        }
        if (ate(2) > 0) {
            t += ',';
            // Zero decimals leave a bare comma at the end, which LerNumero accepts after a digit.
            const int casas = ate(9);
            for (int i = 0; i < casas; ++i) t += char('0' + ate(9));
        }
        if (ate(5) == 0) t += sufixos[ate(9)];
        const QString texto = QString::fromStdString(t);
        const auto rapido = LerNumero(texto);
        const auto geral = detalhe::LerNumeroGeral(texto);
        // Compared before the values, so both must also refuse the same texts.
        ASSERT_EQ(rapido.has_value(), geral.has_value()) << t;
        if (rapido) {
            // The bits are compared because == would take -0.0 for 0.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*rapido), std::bit_cast<std::uint64_t>(*geral)) << t;
        }
    }
}

TEST(NumerosAtalhos, FormatacaoIgualAGeral) {
    std::mt19937_64 g(14122026);
    // Takes 64 bits here, because the mantissas drawn below do not fit an int.
    const auto ate = [&](std::uint64_t n) { return g() % (n + 1); };
    const double potencias[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e8, 1e15};
    // Picks one of six kinds of value, each aimed at a place where a short path might round
    // differently.
    const auto valor = [&]() -> double {
        switch (ate(5)) {
        case 0: {  // a short decimal, as the grids hold
            // Fifteen digits fit a double exactly and so do the powers of ten, so the single
            // division gives the double nearest to the decimal, as reading its text would.
            const auto m = double(ate(999'999'999'999'999ULL)) * (ate(1) ? 1 : -1);
            return m / potencias[ate(8)];
        }
        case 1: {  // sums of cents, which leave binary noise
            double s = 0;
            // Adds 1 to 41 amounts. Each one is already rounded in binary, so the total may sit a
            // few bits away from the decimal it stands for.
            for (int k = int(ate(40)); k >= 0; --k) s += double(ate(10'000'000)) / 100;
            return ate(1) ? s : -s;
        }
        case 2: {  // halves of the last kept digit
            // For example 12.34 + 0.005 is 12.345, a tie at two places that the double may hold
            // just above or just below.
            const double base = double(ate(99'999'999)) / 100 + 0.005;
            return ate(1) ? base : -base;
        }
        case 3: {  // any finite double of a sensible size
            // A whole number of up to 53 bits scaled by a power of two, which loses nothing; most
            // such values have no short decimal.
            const double f = std::ldexp(double(ate((1ULL << 53) - 1)), -int(ate(80)));
            return ate(1) ? f : -f;
        }
        case 4: {  // near the 15-digit edge
            const double e = 999'999'999'999'999.0 - double(ate(1000));
            return e / potencias[ate(8)];
        }
        default: {
            // Both zeros, the smallest negative double, the values around 1e15 and some ties.
            // There are ten, to match ate(9).
            const double especiais[] = {0.0, -0.0, 1e-300, -5e-324, 1e15, 1e16, 9.995, 0.125, 2.5, 1e300};
            return especiais[ate(9)];
        }
        }
    };
    // Two places are drawn more often, as for amounts; 16 goes beyond the 15 digits kept.
    const int casas[] = {0, 1, 2, 2, 2, 3, 4, 6, 10, 15, 16};
    for (int caso = 0; caso < 200000; ++caso) {
        const double v = valor();
        const int c = casas[ate(10)];
        const bool agrupar = ate(1);
        const bool zero = ate(3) > 0;
        // On failure the value is printed in hexadecimal, which gives its exact bits, so the case
        // can be repeated by itself.
        ASSERT_EQ(u8(FormatarNumero(v, c, agrupar, zero)), u8(detalhe::FormatarNumeroGeral(v, c, agrupar, zero)))
            << std::hexfloat << v << " casas " << c << " agrupar " << agrupar << " zero " << zero;
    }
}

// No grouping, and an exponent from 1e15 up and below 0,0001: 123456789012345 has 15 digits and
// stays plain, 1e15 has 16 and becomes 1E+15. Infinities and NaN give words here instead of the
// exception FormatarNumero throws.
TEST(NumerosTexto, QuinzeDigitosSignificativos) {
    const struct {
        double valor;
        const char* esperado;
    } casos[] = {
        {1.5, "1,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {-1234.5, "-1234,5"},
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {123456789012345, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e20, "1,5E+20"},
        {0.0001, "0,0001"},
        {0.00001, "1E-05"},
        {-1.25e-7, "-1,25E-07"},
        {1e100, "1E+100"},
        {1e-100, "1E-100"},
        {kInf, "Inf"},
        {-kInf, "-Inf"},
        {kNaN, "NaN"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(u8(TextoNumero(c.valor)), c.esperado);
    }
}

// Holds because these values need at most 15 digits. One third would not come back, as its text
// stops after fifteen threes.
TEST(NumerosTexto, TextoLidoDeVolta) {
    const double valores[] = {1.5, -1234.5, 0.0001, 1e-5, 1e15, 1.5e20, 123456789012345, -9.87654321e-9};
    for (double v : valores) {
        SCOPED_TRACE(v);
        const auto lido = LerNumero(TextoNumero(v));
        ASSERT_TRUE(lido.has_value());
        EXPECT_EQ(*lido, v);
    }
}

// Halves go to the even neighbour, unlike Arredondar: 2.5 gives 2 here and 3 there.
TEST(NumerosArredondarPar, MeioParaPar) {
    const struct {
        double valor;
        qint64 esperado;
    } casos[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},     {3.5, 4},       {-0.5, 0},
        {-1.5, -2}, {-2.5, -2}, {2.4999, 2},  {2.5001, 3},    {-2.6, -3},
        {7, 7},     {0, 0},     {1000000000000000.5, 1000000000000000},
        {-9223372036854775808.0, kMin},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(ArredondarPar(c.valor), c.esperado);
    }
    // The range is uneven: -2^63 is a valid result and 2^63 is not. kMax turned into a double
    // becomes 2^63, so a limit compared with it must exclude that value.
    for (double v : {9223372036854775808.0, 1e19, -1e19, kNaN, kInf})
        EXPECT_THROW(ArredondarPar(v), std::overflow_error) << v;
}

// Works on the digits typed, not on a double: 1,000049999999999999 is 10000,49... ten-thousandths
// and gives 10000, while at 15 digits it would first become 1,00005 and then 10001.
TEST(NumerosMoeda, DeTextoExato) {
    const struct {
        const char* texto;
        qint64 esperado;
    } casos[] = {
        {"1.234,5678", 12345678},
        {"1,23455", 12346},  // fifth decimal: half away from zero
        {"-1,23455", -12346},
        {"1,000049999999999999", 10000},  // exact: no 15-digit reduction
        {"0,00004", 0},
        {"-0,00005", -1},
        {"R$ 10", 100000},
        {"2E-4", 2},
        {"922.337.203.685.477,5807", kMax},
        {"-922337203685477,5808", kMin},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto m = Moeda::deTexto(QString::fromUtf8(c.texto));
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->dezmilesimos, c.esperado);
    }
    EXPECT_FALSE(Moeda::deTexto(QStringLiteral("abc")).has_value());
    EXPECT_FALSE(Moeda::deTexto(QString()).has_value());
    // One ten-thousandth above the largest amount. A text that is no number gives no value, but a
    // number that does not fit throws, so callers have two cases to handle.
    EXPECT_THROW(Moeda::deTexto(QStringLiteral("922337203685477,5808")), std::overflow_error);
    EXPECT_THROW(Moeda::deTexto(QStringLiteral("1E30")), std::overflow_error);
}

// A text brought to fewer decimals is rounded once, from the exact value typed.
TEST(NumerosMoeda, DeTextoEmMenosCasasArredondaUmaVez) {
    const struct {
        const char* texto;
        int casas;
        // Still in ten-thousandths whatever the places: "1,755" to two is 1,76, that is 17600.
        qint64 esperado;
    } casos[] = {
        {"1,75495", 2, 17500},    // through four decimals it would be 1,7550 and then 1,76
        {"-1,75495", 2, -17500},
        {"1,755", 2, 17600},      // half away from zero
        {"-1,755", 2, -17600},
        {"1,754999999", 2, 17500},
        {"0,0049", 2, 0},
        {"0,005", 2, 100},
        {"2,4999", 0, 20000},     // 2,5 first would give 3
        {"2,5", 0, 30000},
        {"1,04449", 3, 10440},
        {"R$ 1.234,565", 2, 12345700},
        {"1,23456", 4, 12346},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.texto << " " << c.casas);
        const auto m = Moeda::deTexto(QString::fromUtf8(c.texto), c.casas);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->dezmilesimos, c.esperado);
    }
    EXPECT_FALSE(Moeda::deTexto(QStringLiteral("x"), 2).has_value());
    // Moeda holds four decimals, so only 0 to 4 places are accepted.
    EXPECT_THROW(Moeda::deTexto(QStringLiteral("1"), 5), std::invalid_argument);
    EXPECT_THROW(Moeda::deTexto(QStringLiteral("1"), -1), std::invalid_argument);
}

TEST(NumerosMoeda, DeDouble) {
    const struct {
        double valor;
        qint64 esperado;
    } casos[] = {
        {0.1 + 0.2, 3000},
        {1.00005, 10001},  // 1,00005 at 15 digits, then half away from zero
        {-1.00005, -10001},
        {2.675, 26750},
        {-0.00004, 0},
        {922337203685477.0, 9223372036854770000},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(Moeda::deDouble(c.valor).dezmilesimos, c.esperado);
    }
    // 1e15 times 10000 is 1e19, beyond the 64-bit limit of about 9.22e18. NaN and infinity raise
    // the same error.
    for (double v : {1e15, -1e15, kNaN, kInf}) EXPECT_THROW(Moeda::deDouble(v), std::overflow_error) << v;
}

// paraTexto drops zeros at the end and loses nothing; formatar rounds to fixed places. -50 is
// -0,005 and goes away from zero to -0,01, while -49 rounds to zero and loses its sign. kMin is
// here because its positive counterpart does not fit 64 bits.
TEST(NumerosMoeda, TextoEDouble) {
    const struct {
        qint64 dezmilesimos;
        const char* texto;
        const char* duasCasasAgrupado;
        double comoDouble;
    } casos[] = {
        {12345678, "1234,5678", "1.234,57", 1234.5678},
        {-5000, "-0,5", "-0,50", -0.5},
        {-50, "-0,005", "-0,01", -0.005},
        {-49, "-0,0049", "0,00", -0.0049},
        {0, "0", "0,00", 0},
        {10000, "1", "1,00", 1},
        {1, "0,0001", "0,00", 0.0001},
        {kMin, "-922337203685477,5808", "-922.337.203.685.477,58", -922337203685477.5808},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const Moeda m{c.dezmilesimos};
        EXPECT_EQ(u8(m.paraTexto()), c.texto);
        EXPECT_EQ(u8(m.formatar(2, true)), c.duasCasasAgrupado);
        EXPECT_EQ(m.paraDouble(), c.comoDouble);
        // Writing and reading back must give the same count, even at kMin, where a pass through a
        // double would lose digits.
        EXPECT_EQ(Moeda::deTexto(m.paraTexto()), m);
    }
    EXPECT_EQ(u8(Moeda{-5000}.formatar(4, false, false)), "-,5000");
    EXPECT_EQ(u8(Moeda{12345678}.formatar(0, true)), "1.235");
    EXPECT_THROW(Moeda{1}.formatar(5, false), std::invalid_argument);
    EXPECT_THROW(Moeda{1}.formatar(-1, false), std::invalid_argument);
}

TEST(NumerosMoeda, SomaSubtracaoEComparacao) {
    const Moeda dezCentavos = *Moeda::deTexto(QStringLiteral("0,1"));
    const Moeda vinteCentavos = *Moeda::deTexto(QStringLiteral("0,2"));
    const Moeda trintaCentavos = *Moeda::deTexto(QStringLiteral("0,3"));
    EXPECT_EQ(dezCentavos + vinteCentavos, trintaCentavos);  // unlike 0.1 + 0.2 in doubles
    EXPECT_EQ(trintaCentavos - vinteCentavos, dezCentavos);
    EXPECT_EQ(dezCentavos - vinteCentavos, -dezCentavos);
    EXPECT_LT(dezCentavos, vinteCentavos);
    EXPECT_GT(trintaCentavos, vinteCentavos);
    EXPECT_LE(-trintaCentavos, Moeda{});
    EXPECT_NE(dezCentavos, vinteCentavos);

    Moeda m{kMax};
    EXPECT_THROW(m += Moeda{1}, std::overflow_error);
    // The check comes before the assignment: a failed += leaves the amount unchanged, so a caller
    // that catches the error still holds the old total.
    EXPECT_EQ(m.dezmilesimos, kMax) << "left as it was";
    m = Moeda{kMin};
    EXPECT_THROW(m -= Moeda{1}, std::overflow_error);
    EXPECT_EQ(m.dezmilesimos, kMin);
    EXPECT_THROW((void)(Moeda{kMin + 1} - Moeda{2}), std::overflow_error);
    // The negative side reaches one step further, so the negation of kMin has no value to go to.
    EXPECT_THROW((void)-Moeda{kMin}, std::overflow_error);
    // Landing exactly on the limit is still allowed; only going past it throws.
    EXPECT_EQ((Moeda{kMin + 1} - Moeda{1}).dezmilesimos, kMin);
}

// Stricter than LerNumero: exponents are refused, so a stray e in a typed amount does not multiply
// it. 1E30 gives no value here, where Moeda::deTexto throws.
TEST(NumerosQuantiaDigitada, SoAsFormasBrasileiras) {
    const struct {
        const char* texto;
        std::optional<qint64> centavos;  // nullopt: no amount
    } casos[] = {
        {"1.234,56", 123456},  {"R$ 1.234,56", 123456}, {"-R$ 0,50", -50},      {" 1234,5 ", 123450},
        {",50", 50},           {"1000", 100000},         {"1,755", 176},         {"+10,00", 1000},
        {"1e3", std::nullopt}, {"1E3", std::nullopt},    {"1,5E-05", std::nullopt}, {"", std::nullopt},
        {"R$", std::nullopt},  {"abc", std::nullopt},    {"1,2,3", std::nullopt}, {"--1", std::nullopt},
        {"&H10", std::nullopt}, {"1E30", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::optional<Moeda> m = QuantiaDigitada(QString::fromUtf8(c.texto), 2);
        ASSERT_EQ(m.has_value(), c.centavos.has_value());
        if (m) {
            // The table is in cents and Moeda in ten-thousandths, hence the 100: "1,755" rounds to
            // 1,76, 176 cents, 17600.
            EXPECT_EQ(m->dezmilesimos, *c.centavos * 100);
        }
    }
    // What LerNumero still reads for the other callers.
    EXPECT_EQ(LerNumero(QStringLiteral("1e3")), 1000.0);
}
