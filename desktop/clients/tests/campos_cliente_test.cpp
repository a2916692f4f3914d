/*
 * Tests the helpers that turn the text of a client field into its shown or stored form: masks,
 * dates, money and CPF. They need no database. Each test walks a table of inputs and expected
 * results, and the date test also checks the warning shown for a refused entry.
 */
#include "campos_cliente.h"

#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::PrompterRoteiro;

namespace {

// Short texts leave blanks at the left while the mask's signs stay: "123" gives "   .   .  1-23".
// Characters beyond the mask are kept in front, so "12345" through "@@-@" gives "1234-5".
TEST(CamposCliente, FormataArrobaFillsFromTheRight) {
    struct Caso {
        const char* texto;
        const char* mascara;
        const char* esperado;
    };
    const Caso casos[] = {
        {"11222333000181", "@@.@@@.@@@/@@@@-@@", "11.222.333/0001-81"},
        {"12345678909", "@@@.@@@.@@@-@@", "123.456.789-09"},
        {"123", "@@@.@@@.@@@-@@", "   .   .  1-23"},
        {"", "@@@.@@@.@@@-@@", "   .   .   -  "},
        {"12345", "@@-@", "1234-5"},
    };
    for (const Caso& c : casos) EXPECT_EQ(FormataArroba(c.texto, c.mascara), c.esperado) << c.texto;
}

// A two-digit year is completed, 310126 becoming 31/01/2026. An empty or one-character entry is
// cleared silently; a longer one that is no date is cleared with a warning.
TEST(CamposCliente, TypedDatesAreNormalisedWithoutMovingThem) {
    struct Caso {
        const char* digitado;
        const char* esperado;
        bool avisa;
    };
    const Caso casos[] = {
        {"310126", "31/01/2026", false},      // a Saturday stays
        {"01012026", "01/01/2026", false},    // a holiday stays
        {"02/05/1980", "02/05/1980", false},
        {"", "", false},
        {"7", "", false},
        {"3101", "", true},
        {"31022026", "", true},               // no such day
    };
    for (const Caso& c : casos) {
        // A new one for each case, so the message count starts at zero.
        PrompterRoteiro p;
        EXPECT_EQ(NormalizaData(c.digitado), c.esperado) << c.digitado;
        ASSERT_EQ(p.mensagens.size(), c.avisa ? 1 : 0) << c.digitado;
        if (c.avisa) {
            EXPECT_EQ(p.mensagens[0].texto,
                      QStringLiteral("A Entrada: '%1' não foi reconhecida como uma data válida").arg(c.digitado));
            EXPECT_EQ(p.mensagens[0].titulo, "Atenção");
            EXPECT_EQ(p.mensagens[0].icone, Icone::Exclamacao);
        }
    }
}

TEST(CamposCliente, MoneyFormReadsBackToTheCent) {
    struct Caso {
        const char* campo;
        double valor;
        const char* moeda;
    };
    // "1-2" is no number and counts as 0. In the last case the value is rounded to four decimals,
    // 1.7550, which would give 1,76 if the money form were made from it.
    const Caso casos[] = {
        {"1500", 1500, "R$ 1.500,00"},
        {"R$ 1.500,50", 1500.5, "R$ 1.500,50"},
        {"1234567,891", 1234567.891, "R$ 1.234.567,89"},
        {"-1,5", -1.5, "-R$ 1,50"},
        {"", 0, "R$ 0,00"},
        {"1-2", 0, "R$ 0,00"},
        {"1,75495", 1.755, "R$ 1,75"},  // the cent from the text typed, not from 1,7550
    };
    for (const Caso& c : casos) {
        EXPECT_DOUBLE_EQ(ValorDoCampo(c.campo), c.valor) << c.campo;
        EXPECT_EQ(ReescreveMoeda(c.campo), c.moeda) << c.campo;
    }
}

TEST(CamposCliente, StoredCpfAndItsMask) {
    // The leading 1 keeps a CPF's first zero in a numeric column: 023.456.789-09 is stored as
    // 102345678909. An incomplete mask is stored as 0.
    EXPECT_EQ(CpfArmazenado("123.456.789-09"), QVariant::fromValue<qulonglong>(112345678909ULL));
    EXPECT_EQ(CpfArmazenado("023.456.789-09"), QVariant::fromValue<qulonglong>(102345678909ULL));
    EXPECT_EQ(CpfArmazenado("123.456.___-__"), QVariant::fromValue<qulonglong>(0));
    EXPECT_EQ(CpfDaMascara("102345678909"), "023.456.789-09");
    // A stored CPF has 12 digits. The third text has 11, the fourth has 12 characters but one is a
    // letter, so both show the blank mask.
    for (const char* semCpf : {"0", "", "12345678909", "1123456789x9"})
        EXPECT_EQ(CpfDaMascara(semCpf), "___.___.___-__") << semCpf;
}

}  // namespace
