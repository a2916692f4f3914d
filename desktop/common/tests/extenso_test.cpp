/*
 * Pins the exact Portuguese wording of amounts written out in words, for the three ways in: a
 * double, a Moeda and a decimal text. The smaller tables go through conferir, which reads each
 * value as a double and, where it fits, as Moeda. The large amounts start from text instead,
 * because a double can no longer hold their cents reliably. The rest fixes the range limits and
 * which exception reports what.
 */
#include "extenso.h"
#include "numeros.h"

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <stdexcept>


using namespace quelvar;

namespace {
struct Caso {
    double valor;
    const char* esperado;
};

// The double, and the same amount as Moeda where Moeda holds it: both read alike.
void conferir(const Caso* inicio, const Caso* fim) {
    for (const Caso* c = inicio; c != fim; ++c) {
        SCOPED_TRACE(testing::Message() << std::fixed << c->valor);
        EXPECT_EQ(u8(Extenso(c->valor, QStringLiteral("Reais"), QStringLiteral("Real"))), c->esperado);
        // Moeda ends a little above 922 trillion, so amounts such as 1e15 and 999e15 are checked
        // as doubles only. The sign is dropped first so that large negative amounts are held back
        // too.
        if (std::fabs(c->valor) < 9e14) {
            EXPECT_EQ(u8(Extenso(Moeda::deDouble(c->valor), QStringLiteral("Reais"), QStringLiteral("Real"))),
                      c->esperado);
        }
    }
}
}  // namespace

TEST(ExtensoExemplos, ComReaisEReal) {
    // A last group that reads as a single word is joined with "e" (1001, 1100), while one with an
    // "e" of its own follows a comma (1101, 1234). A thousands group after the millions takes a
    // comma even when it is just one, as in 1001000. The singular unit is for a whole part of
    // exactly 1: 21 and 1001 both take "Reais".
    const Caso casos[] = {
        {1, "Um Real"},
        {2.5, "Dois Reais e Cinqüenta Centavos"},
        {0.01, "Um Centavo"},
        {21, "Vinte e Um Reais"},
        {110, "Cento e Dez Reais"},
        {100, "Cem Reais"},
        {1001, "Um Mil e Um Reais"},
        {1100, "Um Mil e Cem Reais"},
        {1101, "Um Mil, Cento e Um Reais"},
        {1234.56, "Um Mil, Duzentos e Trinta e Quatro Reais e Cinqüenta e Seis Centavos"},
        {1001000, "Um Milhão, Um Mil Reais"},
        {2000000, "Dois Milhões Reais"},
        {100000000, "Cem Milhões Reais"},
        {-5, "Menos Cinco Reais"},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(ExtensoGrupos, PalavrasESeparadores) {
    // Empty groups are skipped without a word, so 1000001 goes straight from the million to "Um".
    // The scale name follows its own group, as in "Dois Bilhões, Um Milhão", and the sign does not
    // affect the singular: -1 is still "Real".
    const Caso casos[] = {
        {14, "Quatorze Reais"},
        {19, "Dezenove Reais"},
        {20, "Vinte Reais"},
        {50, "Cinqüenta Reais"},
        {99, "Noventa e Nove Reais"},
        {101, "Cento e Um Reais"},
        {200, "Duzentos Reais"},
        {999, "Novecentos e Noventa e Nove Reais"},
        {1000, "Um Mil Reais"},
        {2000, "Dois Mil Reais"},
        {100000, "Cem Mil Reais"},
        {1000000, "Um Milhão Reais"},
        {1000001, "Um Milhão e Um Reais"},
        {1000100, "Um Milhão e Cem Reais"},
        {1000200, "Um Milhão e Duzentos Reais"},
        {1000101, "Um Milhão, Cento e Um Reais"},
        {1002000, "Um Milhão, Dois Mil Reais"},
        {2001000000, "Dois Bilhões, Um Milhão Reais"},
        {123456789012, "Cento e Vinte e Três Bilhões, Quatrocentos e Cinqüenta e Seis Milhões, "
                       "Setecentos e Oitenta e Nove Mil e Doze Reais"},
        {1e12, "Um Trilhão Reais"},
        {1e15, "Um Quatrilhão Reais"},
        {999e15, "Novecentos e Noventa e Nove Quatrilhões Reais"},
        {-1, "Menos Um Real"},
        {1000000.5, "Um Milhão Reais e Cinqüenta Centavos"},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(ExtensoCentavos, CortadosEnaoArredondados) {
    // Cutting must not lose a cent to binary fractions: 0.29 times 100 comes out just below 29 as
    // a double, and a bare cut would say 28. By contrast 1.995 does stay at 99 cents.
    const Caso casos[] = {
        {0, ""},
        {-0.0, ""},
        {-0.5, "Cinqüenta Centavos"},  // below 1: no unit and no "Menos"
        {1.995, "Um Real e Noventa e Nove Centavos"},
        {0.29, "Vinte e Nove Centavos"},
        {0.99, "Noventa e Nove Centavos"},
        {1.01, "Um Real e Um Centavo"},
        {0.001, ""},
        {0.9995, "Um Real"},  // a fraction that rounds up reads as the next whole amount
        {1.9999, "Dois Reais"},
    };
    conferir(std::begin(casos), std::end(casos));
}

TEST(ExtensoNomes, UsaOsNomesDados) {
    // The unit names go in exactly as given, small letters included, while the cents keep their
    // own fixed word. Below one whole unit neither name appears.
    EXPECT_EQ(u8(Extenso(2, QStringLiteral("reais"), QStringLiteral("real"))), "Dois reais");
    EXPECT_EQ(u8(Extenso(1.1, QStringLiteral("reais"), QStringLiteral("real"))), "Um real e Dez Centavos");
    EXPECT_EQ(u8(Extenso(0.01, QStringLiteral("reais"), QStringLiteral("real"))), "Um Centavo");
}

TEST(ExtensoLimites, ForaDaFaixaLanca) {
    // The bound itself is already refused, on both sides of zero, while 999e15 above is still
    // written out. NaN compares false with everything, so a range check has to be phrased to catch
    // it.
    for (double v : {1e18, -1e18, 1e30, std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(Extenso(v, QStringLiteral("Reais"), QStringLiteral("Real")), std::out_of_range);
    }
}

// From 10^13 on fifteen significant digits no longer reach the cents: the words come from
// the amount's decimal text or Moeda, never rounded into the whole part.
TEST(ExtensoGrandesValores, InteiroECentavosDoTextoExato) {
    const struct {
        const char* texto;
        // False where the double reading is left out. Near 922 trillion neighbouring doubles lie
        // 0.125 apart, so 477,58 would turn into 477.625 and read as 62 cents.
        bool comoDouble;  // the nearest double still gives these cents back
        const char* esperado;
    } casos[] = {
        {"36.219.240.671.532,96", true,
         "Trinta e Seis Trilhões, Duzentos e Dezenove Bilhões, Duzentos e Quarenta Milhões, Seiscentos e Setenta e "
         "Um Mil, Quinhentos e Trinta e Dois Reais e Noventa e Seis Centavos"},
        {"-36.219.240.671.532,96", true,
         "Menos Trinta e Seis Trilhões, Duzentos e Dezenove Bilhões, Duzentos e Quarenta Milhões, Seiscentos e "
         "Setenta e Um Mil, Quinhentos e Trinta e Dois Reais e Noventa e Seis Centavos"},
        {"10.000.000.000.000,01", true, "Dez Trilhões Reais e Um Centavo"},
        {"10.000.000.000.001", true, "Dez Trilhões e Um Reais"},
        {"12.345.678.901.234,5", true,
         "Doze Trilhões, Trezentos e Quarenta e Cinco Bilhões, Seiscentos e Setenta e Oito Milhões, Novecentos e Um "
         "Mil, Duzentos e Trinta e Quatro Reais e Cinqüenta Centavos"},
        {"99.999.999.999.999,9995", false, "Cem Trilhões Reais"},  // rounds into the next whole amount
        {"922.337.203.685.477,58", false,
         "Novecentos e Vinte e Dois Trilhões, Trezentos e Trinta e Sete Bilhões, Duzentos e Três Milhões, "
         "Seiscentos e Oitenta e Cinco Mil, Quatrocentos e Setenta e Sete Reais e Cinqüenta e Oito Centavos"},
        {"1.234,56", true, "Um Mil, Duzentos e Trinta e Quatro Reais e Cinqüenta e Seis Centavos"},
        {"R$ 0,999", false, ""},  // as the double reading: the cents would be a hundred
    };
    const QString plural = QStringLiteral("Reais"), singular = QStringLiteral("Real");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(u8(ExtensoDoTexto(texto, plural, singular)), c.esperado);
        // The result is dereferenced without a check, so each text in this table must fit Moeda.
        // Those that do not belong in the next test.
        EXPECT_EQ(u8(Extenso(*Moeda::deTexto(texto), plural, singular)), c.esperado);
        if (c.comoDouble) {
            // The double nearest to 10.000.000.000.000,01 lies about 0.0098 above the whole
            // amount. Cutting it directly would lose the cent that is expected here.
            EXPECT_EQ(u8(Extenso(ConverteNumero(texto), plural, singular)), c.esperado);
        }
    }
}

TEST(ExtensoGrandesValores, AlemDaMoedaERecusado) {
    const QString plural = QStringLiteral("Reais"), singular = QStringLiteral("Real");
    // The first text is one ten-thousandth more than a 64-bit count of ten-thousandths can hold.
    // The second, 10^15, is accepted as a double, so the text reading has the narrower range.
    for (const char* t : {"922.337.203.685.477,5808", "1.000.000.000.000.000", "-999.999.999.999.999,99", "1E18"}) {
        SCOPED_TRACE(t);
        EXPECT_THROW(ExtensoDoTexto(QString::fromUtf8(t), plural, singular), std::out_of_range);
    }
    // Text that is no number, the empty one included, gets a different exception from an amount
    // that is too large, so a caller can tell the two apart.
    EXPECT_THROW(ExtensoDoTexto(QStringLiteral("doze"), plural, singular), std::invalid_argument);
    EXPECT_THROW(ExtensoDoTexto(QString(), plural, singular), std::invalid_argument);
}
