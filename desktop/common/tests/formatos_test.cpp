/*
 * Pins down the helpers that turn keys, amounts, codes and masked texts into display or SQL form,
 * mostly by running a local table of inputs through a helper and comparing exact results. The
 * number texts use the comma for decimals and the point for grouping. Accented results pass
 * through u8 so they can be compared with the literals here. The tests share no state and can run
 * in any order; SCOPED_TRACE names the failing row in those loops that use it.
 */
#include "formatos.h"
#include "numeros.h"

#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <stdexcept>


using namespace quelvar;

// Both filters take the key by reference: they overwrite it with the accepted code, or with 0 to
// drop the key, and return the same value. Each row therefore checks the result twice, once as
// returned and once in the variable.
TEST(FormatosFiltroTeclas, SoNumerosESoValores) {
    const struct {
        qint16 codigo;
        qint16 soNumeros;
        qint16 soValores;
    } casos[] = {
        {8, 8, 8},      // Backspace
        {48, 48, 48},   // 0
        {53, 53, 53},
        {57, 57, 57},   // 9
        {44, 0, 44},    // comma: amounts only
        {45, 0, 45},    // minus: amounts only
        {46, 0, 0},     // point: never
        {47, 0, 0},
        {58, 0, 0},
        {13, 0, 0},
        {32, 0, 0},
        {65, 0, 0},
        {0, 0, 0},
        {-1, 0, 0},
        {300, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        qint16 tecla = c.codigo;
        EXPECT_EQ(SoNumeros(tecla), c.soNumeros);
        EXPECT_EQ(tecla, c.soNumeros) << "changed in place";
        // The first filter has already overwritten the variable. Without this reset the comma (44)
        // would reach SoValores as 0, and its own answer would never be tested.
        tecla = c.codigo;
        EXPECT_EQ(SoValores(tecla), c.soValores);
        EXPECT_EQ(tecla, c.soValores) << "changed in place";
    }
}

// The result is "R$" plus a 14-place field with the number at its right end, so brancos and the
// length of numero add up to 14 in each row: 1234.5 gives "1.234,50", 8 characters, hence 6
// blanks. NULL and empty text count as zero, while unreadable text and infinity leave the field
// blank.
TEST(FormatosFormataReal, LarguraDezesseis) {
    const struct {
        QVariant valor;
        int brancos;
        const char* numero;
    } casos[] = {
        {1234.5, 6, "1.234,50"},
        {-1234.5, 5, "-1.234,50"},  // the sign stays inside the 14 places
        {QVariant(), 10, "0,00"},
        {QVariant(QMetaType::fromType<double>()), 10, "0,00"},  // NULL column
        {QString(), 10, "0,00"},
        {QStringLiteral(""), 10, "0,00"},
        {999999999.99, 0, "999.999.999,99"},
        {7, 10, "7,00"},
        {0.005, 10, "0,01"},
        {0.5, 10, "0,50"},  // the 0 before the comma is always there
        {QStringLiteral("1.234,5"), 6, "1.234,50"},
        {QStringLiteral("1,005"), 10, "1,01"},
        {QStringLiteral("R$ 10"), 9, "10,00"},
        {QStringLiteral("abc"), 14, ""},
        {std::numeric_limits<double>::infinity(), 14, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        const std::string esperado = "R$" + std::string(c.brancos, ' ') + c.numero;
        EXPECT_EQ(u8(FormataReal(c.valor)), esperado);
        // The length is counted in characters on the QString itself, which guards the fixed width
        // apart from the text comparison.
        EXPECT_EQ(FormataReal(c.valor).size(), 16);
    }
}

TEST(FormatosFormataReal, NumeroLargoDemaisSaiSemBrancos) {
    const struct {
        double valor;
        const char* esperado;
    } casos[] = {
        {1e9, "R$1.000.000.000,00"},
        {-999999999.99, "R$-999.999.999,99"},
        {999999999.995, "R$1.000.000.000,00"},
    };
    for (const auto& c : casos) EXPECT_EQ(u8(FormataReal(c.valor)), c.esperado);
}

// The value is cut to its integer part before it is matched, so 0.9 and -0.5 both count as 0. NULL
// also counts as 0, but an empty text gives no name, unlike in FormataReal, where both become
// zero.
TEST(FormatosNomes, SituacaoOperacao) {
    const struct {
        QVariant valor;
        const char* esperado;
    } casos[] = {
        {QVariant(), "Aberta"},
        {QVariant(QMetaType::fromType<int>()), "Aberta"},
        {0, "Aberta"},
        {0.9, "Aberta"},  // integer part 0
        {-0.5, "Aberta"},  // integer part taken toward zero
        {1, "Fechada"},
        {1.5, "Fechada"},
        {true, "Fechada"},
        {2, ""},
        {-1, ""},
        {QStringLiteral("1"), "Fechada"},
        {QStringLiteral("0,9"), "Aberta"},
        {QStringLiteral("x"), ""},
        {QStringLiteral(""), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toString().toStdString());
        EXPECT_EQ(u8(SituacaoOperacao(c.valor)), c.esperado);
    }
}

// The two code tables are independent and meet only at 1, which is a name in both. Codes outside a
// table give an empty text, not an error.
TEST(FormatosNomes, DebitoCreditoENomeEspecie) {
    const struct {
        qint16 codigo;
        const char* debitoCredito;
        const char* especie;
    } casos[] = {
        {-1, "", ""},
        {0, "Débito", ""},
        {1, "Crédito", "CHEQUE"},
        {2, "", "DUPLICATA"},
        {3, "", "NOTA FISCAL"},
        {4, "", "OUTROS"},
        {5, "", ""},
        {32767, "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(u8(DebitoCredito(c.codigo)), c.debitoCredito);
        EXPECT_EQ(u8(NomeEspecie(c.codigo)), c.especie);
    }
}

// Only the first character of the fill is used: "abc" in width 5 lacks 2 places and "xyz" gives
// "xxabc". Width counts characters, not bytes: "ção" is 5 bytes in UTF-8, so counting bytes would
// add no blanks at all.
TEST(FormatosCompletaEsquerda, PreencheComOPrimeiroCaractere) {
    const struct {
        const char* texto;
        qint16 largura;
        const char* preenchimento;
        const char* esperado;
    } casos[] = {
        {"123", 15, "0", "000000000000123"},
        {"abc", 5, "xyz", "xxabc"},
        {"abc", 3, " ", "abc"},
        {"", 4, "*", "****"},
        {"", 0, "0", ""},
        {"ção", 5, " ", "  ção"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esperado);
        EXPECT_EQ(u8(CompletaEsquerda(QString::fromUtf8(c.texto), c.largura, QString::fromUtf8(c.preenchimento))), c.esperado);
    }
}

// The preconditions are that the text fits the width and the fill is not empty. The last row shows
// that an empty fill is refused even when nothing has to be padded.
TEST(FormatosCompletaEsquerda, TextoLongoOuPreenchimentoVazioLancam) {
    const struct {
        const char* texto;
        qint16 largura;
        const char* preenchimento;
    } casos[] = {
        {"abcd", 3, "0"},  // never cut
        {"a", -1, "0"},
        {"a", 5, ""},
        {"", 0, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_THROW(CompletaEsquerda(QString::fromUtf8(c.texto), c.largura, QString::fromUtf8(c.preenchimento)),
                     std::invalid_argument);
    }
}

// The function works in two directions. A text that reads as a number becomes a word, "Não" only
// for exactly "0"; any other text becomes "1" only for exactly "Sim" and "0" otherwise.
TEST(FormatosSimNao, NumeroOuPalavra) {
    const struct {
        const char* texto;
        const char* esperado;
    } casos[] = {
        {"0", "Não"},
        {"00", "Sim"},  // a number, but not exactly "0"
        {"0,0", "Sim"},
        {"1", "Sim"},
        {"-3,5", "Sim"},
        {"Sim", "1"},
        {"sim", "0"},  // case counts
        {"SIM", "0"},
        {"Não", "0"},
        {"", "0"},
        {" Sim", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(u8(SimNao(QString::fromUtf8(c.texto))), c.esperado);
    }
}

// Points, commas, slashes and hyphens are removed and the remaining digits are read as one number,
// so a minus sign is lost as well: "-5" gives 5. An underscore marks a mask that is not filled in
// and gives 0. The largest value here has 14 digits, which a double holds exactly, so comparing
// with EXPECT_EQ is sound.
TEST(FormatosValorSemMascara, TiraAMascaraELe) {
    const struct {
        const char* texto;
        double esperado;
    } casos[] = {
        {"12.345.678/0001-95", 12345678000195},
        {"123.456.789-09", 12345678909},
        {"1.234,56", 123456},  // the comma goes too
        {"-5", 5},
        {"__.___.___/____-__", 0},
        {"12.345.678/0001-9_", 0},
        {"abc_", 0},  // "_" is checked before anything else
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(ValorSemMascara(QString::fromUtf8(c.texto)), c.esperado);
    }
}

// Letters, parentheses and inner blanks are not mask characters, so they stay and make the rest
// unreadable. "./-" strips down to nothing and fails just like the empty text.
TEST(FormatosValorSemMascara, RestoQueNaoENumeroLanca) {
    for (const char* texto : {"", "12a", "(11) 1234-5678", "1 2", "./-"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(ValorSemMascara(QString::fromUtf8(texto)), ErroTipoIncompativel);
    }
}

// The three forms share one reading and one rounding to four places and differ only in how they
// are written. NumeroSQL uses a decimal point; NumeroTela drops a lone zero before the comma;
// Formata4Casas drops it only for negatives. A point in the input is grouping, so "1.5" reads as
// 15. Unreadable text gives a bare "0" without decimals.
TEST(FormatosQuatroCasas, Formata4CasasNumeroSQLNumeroTela) {
    const struct {
        const char* texto;
        const char* quatroCasas;
        const char* sql;
        const char* tela;
    } casos[] = {
        {"0,5", "0,5000", "0.5000", ",5000"},
        {"-0,5", "-,5000", "-.5000", "-,5000"},
        {"2", "2,0000", "2.0000", "2,0000"},
        {"0", "0,0000", "0.0000", ",0000"},
        {"1234,5", "1234,5000", "1234.5000", "1234,5000"},
        {"1.234,5", "1234,5000", "1234.5000", "1234,5000"},  // no grouping in the result
        {"1.5", "15,0000", "15.0000", "15,0000"},
        {"1,00005", "1,0001", "1.0001", "1,0001"},
        {"-1,00005", "-1,0001", "-1.0001", "-1,0001"},
        {"0,00004", "0,0000", "0.0000", ",0000"},
        {"-0,00004", "0,0000", "0.0000", ",0000"},
        {"R$ 2,5", "2,5000", "2.5000", "2,5000"},
        {"1E3", "1000,0000", "1000.0000", "1000,0000"},
        {"", "0", "0", "0"},
        {"abc", "0", "0", "0"},
        {"1,2,3", "0", "0", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(u8(Formata4Casas(texto)), c.quatroCasas);
        EXPECT_EQ(u8(NumeroSQL(texto)), c.sql);
        EXPECT_EQ(u8(NumeroTela(texto)), c.tela);
    }
}

// Halves round away from zero on the decimal digits as written. The double nearest to 1.005 lies
// slightly below it, so rounding the binary value directly would give 1.00 instead of 1.01.
// Unreadable text gives 0.
TEST(FormatosArredonda2Casas, ArredondaOuZero) {
    const struct {
        const char* texto;
        double esperado;
    } casos[] = {
        {"", 0},
        {"abc", 0},
        {"1,005", 1.01},
        {"2,675", 2.68},
        {"-0,125", -0.13},
        {"1.234,567", 1234.57},
        {"0,5", 0.5},
        {"-,5", -0.5},
        {"0,004", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(Arredonda2Casas(QString::fromUtf8(c.texto)), c.esperado);
    }
}

TEST(FormatosMoedaDoTexto, ArredondaUmaVezAoCentavo) {
    const struct {
        const char* texto;
        const char* esperado;  // nullptr: no money form
    } casos[] = {
        {"1,75495", "R$ 1,75"},  // not 1,7550 and then 1,76
        {"-1,75495", "-R$ 1,75"},
        {"1,755", "R$ 1,76"},
        {"R$ 1.234,565", "R$ 1.234,57"},
        {"-0,004", "R$ 0,00"},   // no sign on a zero
        {"1234567,891", "R$ 1.234.567,89"},
        {"922.337.203.685.477,58", "R$ 922.337.203.685.477,58"},
        {"1E30", nullptr},       // beyond Moeda
        {"abc", nullptr},
        {"", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const auto m = MoedaDoTexto(QString::fromUtf8(c.texto));
        // Rows without an expected text end here, since reading through an empty optional is
        // undefined.
        if (!c.esperado) {
            EXPECT_FALSE(m.has_value());
            continue;
        }
        // ASSERT leaves the whole test on failure, which keeps the next line from dereferencing an
        // empty optional.
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->toStdString(), c.esperado);
    }
}

// The returned QVariant is invalid both at the end of the count and midway, so a caller gets no
// value to read from it.
TEST(FormatosAtualizaProgresso, DevolveValorVazio) {
    EXPECT_FALSE(AtualizaProgresso(100, 100, false).isValid());
    EXPECT_FALSE(AtualizaProgresso(1, 2, true).isValid());
}
