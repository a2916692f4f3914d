/*
 * Checks boleto bar codes from their parts up to the record formatter. Ten bank layouts go from
 * fields to the 44-digit code, on to the typed line and back to the code, so that the two
 * conversions prove each other. Other tests take the due-date factor, the amount and the modulo
 * digits by themselves, then the refusals of barras_make. The last one reaches the same code
 * through parser functions 102 and 103, which read fields from JSON records and store results
 * there. The builders return allocated text, which goes to toma or is freed with vx_free.
 */
#include "boleto.h"
#include "conector_teste.h"
#include "json.h"
#include "parser_funcs.h"
#include "vx_log.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace boleto_teste {

// A piece of the free field: its first bar-code position (counted from 1) and its digits.
struct Trecho {
    int posicao;
    std::string texto;
};

// One row per bank. The order of the rows matters, since the position in the table is the index
// given to direta and barras_banco_nome.
struct Layout {
    const char* nome;
    std::vector<const char*> campos;  // after banco, in table order
    // Positions 1-3 hold the bank, 4 the currency, 5 the check digit, 6-9 the due-date factor,
    // 10-19 the amount in cents and 20-44 the bank's free field.
    std::string codigo;
    std::vector<Trecho> livre;
    std::string linha;
};

// Fields are handed over by position with no check of their number: index 2 reads four, indexes 3,
// 6, 7 and 8 read six, the rest five. A row that is too short would be read past its end.
char* direta(int indice, const std::vector<const char*>& v) {
    switch (indice) {
    case 1: return barras_bb_sem_registro(v[0], v[1], v[2], v[3], v[4]);
    case 2: return barras_bb(v[0], v[1], v[2], v[3]);
    case 3: return barras_bradesco(v[0], v[1], v[2], v[3], v[4], v[5]);
    case 4: return barras_santander(v[0], v[1], v[2], v[3], v[4]);
    case 5: return barras_cef(v[0], v[1], v[2], v[3], v[4]);
    case 6: return barras_itau(v[0], v[1], v[2], v[3], v[4], v[5]);
    case 7: return barras_itau_198(v[0], v[1], v[2], v[3], v[4], v[5]);
    case 8: return barras_panamericano(v[0], v[1], v[2], v[3], v[4], v[5]);
    case 9: return barras_citi(v[0], v[1], v[2], v[3], v[4]);
    default: return barras_cef_sigcb(v[0], v[1], v[2], v[3], v[4]);
    }
}

}  // namespace boleto_teste

using conector_teste::toma;

TEST(Boleto, WorkedExampleBancoDoBrasil) {
    // Four digits and the terminator.
    char fator[5];
    calc_fator("31/12/2012", fator);
    EXPECT_STREQ(fator, "5564");
    const std::string codigo = toma(barras_bb("12345670000000001", "18", "31/12/2012", "123,45"));
    EXPECT_EQ(codigo, "00196556400000123450000001234567000000000118");
    // The line regroups the code. Bank and currency 0019 with free digits 00000 and check digit 9
    // give 00190.00009; the next ten free digits, 0123456700, get a 4 and the last ten,
    // 0000000118, a 0. Then come the code's own check digit 6, the factor 5564 and the amount.
    const std::string linha = toma(barras2linha(codigo.c_str()));
    EXPECT_EQ(linha, "00190.00009 01234.567004 00000.001180 6 55640000012345");
    EXPECT_EQ(toma(linha2barras(linha.c_str())), codigo);
    // Without points and blanks the line is too short to be read.
    EXPECT_EQ(toma(linha2barras("00190000090123456700400000001180655640000012345")), "");
    EXPECT_EQ(toma(linha2barras(nullptr)), "");
}

// Each layout's free field, position by position as the banks lay it out; the check digits
// inside it were worked out by hand from the modulo rules.
TEST(Boleto, TenLayoutsFreeFieldAndLineBack) {
    using boleto_teste::Layout;
    const char* v = "31/12/2012";
    const char* a = "1.234,56";
    // In the first row positions 6 to 19 are expected as zeros although a date and an amount are
    // passed. In the last row the number 240000000012345 is split into 240, 000 and 000012345,
    // with single digits set between the pieces.
    const Layout casos[] = {
        {"BB sem registro", {"1234", "56789", "12345678901", v, a},
         "00191000000000000001234567890112340005678917",
         {{20, "12345678901"}, {31, "1234"}, {35, "000"}, {38, "56789"}, {43, "17"}},
         "00191.23454 67890.112344 00056.789175 1 00000000000000"},
        {"Banco do Brasil", {"12345670000000001", "18", v, "123,45"},
         "00196556400000123450000001234567000000000118",
         {{20, "000000"}, {26, "12345670000000001"}, {43, "18"}},
         "00190.00009 01234.567004 00000.001180 6 55640000012345"},
        {"Bradesco", {"1234", "0012345", "00000000123", "09", v, a},
         "23791556400001234561234090000000012300123450",
         {{20, "1234"}, {24, "09"}, {26, "00000000123"}, {37, "0012345"}, {44, "0"}},
         "23791.23405 90000.000019 23001.234501 1 55640000123456"},
        {"Santander", {"1234567", "0000000001234", "101", v, a},
         "03392556400001234569123456700000000012340101",
         {{20, "9"}, {21, "1234567"}, {28, "0000000001234"}, {41, "0"}, {42, "101"}},
         "03399.12347 56700.000005 00123.401010 2 55640000123456"},
        {"Caixa Economica Federal", {"1234", "87000000123", "8000000001", v, a},
         "10498556400001234568000000001123487000000123",
         {{20, "8000000001"}, {30, "1234"}, {34, "87000000123"}},
         "10498.00004 00001.123488 70000.001233 8 55640000123456"},
        // DAC10 over 0057 12345 109 12345678 is 0.
        {"Itau", {"0057", "123456", "12345678", "109", v, a},
         "34195556400001234561091234567800057123456000",
         {{20, "109"}, {23, "12345678"}, {31, "0"}, {32, "0057"}, {36, "123456"}, {42, "000"}},
         "34191.09123 34567.800056 71234.560002 5 55640000123456"},
        // DAC10 over 198 12345678 1234567 12345 is 8.
        {"Itau carteira 198", {"198", "12345678", "1234567", "12345", v, a},
         "34194556400001234561981234567812345671234580",
         {{20, "198"}, {23, "12345678"}, {31, "1234567"}, {38, "12345"}, {43, "8"}, {44, "0"}},
         "34191.98126 34567.812341 56712.345802 4 55640000123456"},
        // DAC10 over 0001 123 0000012345 is 4.
        {"Panamericano", {"0001", "123", "1234567", "0000012345", v, a},
         "62391556400001234560001123123456700000123454",
         {{20, "0001"}, {24, "123"}, {27, "1234567"}, {34, "0000012345"}, {44, "4"}},
         "62390.00117 23123.456701 00001.234541 1 55640000123456"},
        // Bar-code modulo 11 of 00000012345 alone is 5.
        {"Citibank", {"100", "123456789", "00000012345", v, a},
         "74596556400001234563100123456789000000123455",
         {{20, "3"}, {21, "100"}, {24, "123456789"}, {33, "00000012345"}, {44, "5"}},
         "74593.10012 23456.789009 00001.234558 6 55640000123456"},
        // CEF modulo 11 of 123456 is 0; over the 24 digits before the last, 3.
        {"CEF sigcb", {"123456", "240000000012345", "1", v, a},
         "10499556400001234561234560240100040000123453",
         {{20, "123456"}, {26, "0"}, {27, "240"}, {30, "1"}, {31, "000"}, {34, "4"}, {35, "000012345"}, {44, "3"}},
         "10491.23456 60240.100044 00001.234533 9 55640000123456"},
    };
    int indice = 0;
    for (const Layout& c : casos) {
        // Raised before use because bank indexes start at 1.
        ++indice;
        SCOPED_TRACE(c.nome);
        EXPECT_STREQ(barras_banco_nome(indice), c.nome);
        const std::string codigo = toma(boleto_teste::direta(indice, c.campos));
        EXPECT_EQ(codigo, c.codigo);
        // Stops the test here, since substr below throws when its start lies past the end of a
        // short code.
        ASSERT_EQ(codigo.size(), 44u);
        // The next position still to be covered. For Bradesco it goes 20, 24, 26, 37, 44 and ends
        // at 45, one past the last digit.
        int fim = 20;
        for (const auto& t : c.livre) {
            EXPECT_EQ(t.posicao, fim) << "pieces must cover the field without gaps";
            // Positions count from 1 and substr from 0.
            EXPECT_EQ(codigo.substr(t.posicao - 1, t.texto.size()), t.texto) << "at " << t.posicao;
            fim = t.posicao + static_cast<int>(t.texto.size());
        }
        EXPECT_EQ(fim, 45);
        const std::string linha = toma(barras2linha(codigo.c_str()));
        EXPECT_EQ(linha, c.linha);
        EXPECT_EQ(toma(linha2barras(linha.c_str())), codigo);
    }
}

TEST(Boleto, FactorAmountsAndDigits) {
    struct Fator {
        const char* data;
        const char* fator;
    };
    // The factor grows by one a day up to 9999 on 21/02/2025. As 10000 would not fit its four
    // digits, the following day starts again at 1000.
    const Fator fatores[] = {{"31/12/2012", "5564"}, {"21/02/2025", "9999"},
                             {"22/02/2025", "1000"}, {"23/02/2025", "1001"}};
    for (const auto& f : fatores) {
        char out[5];
        calc_fator(f.data, out);
        EXPECT_STREQ(out, f.fator) << f.data;
    }
    // gtest allows one stderr capture at a time, so it is read back before the next one starts.
    testing::internal::CaptureStderr();
    char out[5];
    // A date not written as dd/mm/yyyy gives a message and the factor 0000.
    calc_fator("1/1/25", out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Erro ao tentar calcular fator...\n");
    EXPECT_STREQ(out, "0000");

    struct Valor {
        const char* texto;
        long long centavos;
    };
    // Results are in cents: "0,5" is 50, and the points between thousands are dropped. The field
    // holds ten digits, so 5000000000 fits while 12345678901, with eleven, gives -1. A null text
    // counts as 0.
    const Valor valores[] = {{"10", 1000},          {"0,5", 50},       {"123,45", 12345},
                             {"123,4", 12340},      {"1.234,56", 123456}, {"1,234", 1234},
                             {"50.000.000,00", 5000000000LL}, {"123.456.789,01", -1}, {nullptr, 0}};
    for (const auto& v : valores) EXPECT_EQ(calc_valor(v.texto), v.centavos) << (v.texto ? v.texto : "null");

    // Past the 32-bit range the amount still stands whole in the bar code.
    EXPECT_EQ(toma(barras_bb("12345670000000001", "18", "21/02/2025", "50.000.000,00")).substr(5, 14),
              "99995000000000");
    // These 14 digits are the factor 1000 followed by 0000001000, ten reais in cents.
    EXPECT_EQ(toma(barras_bb("12345670000000001", "18", "22/02/2025", "10")).substr(5, 14), "10000000001000");
    testing::internal::CaptureStderr();
    // The amount that calc_valor refuses leaves no bar code at all, not one with a cut-off value.
    EXPECT_EQ(toma(barras_bb("12345670000000001", "18", "31/12/2012", "123.456.789,01")), "");
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");

    // Weights 2 and 1 alternate from the right: 9 x 1 + 1 x 2 = 11, and 9 is missing to 20.
    EXPECT_EQ(toma(barras_DAC10("001900000")), "9");
    // Weights rise from 2 at the right: 10 + 12 + 12 + 10 + 6 = 50, remainder 6, and 11 - 6 = 5.
    EXPECT_EQ(toma(barras_DAC11("00000012345")), "5");
    // A remainder of 0, 1 or 10 gives 1 by the bar-code rule; 0 by the CEF rule when 11 - r is 10 or 11.
    EXPECT_EQ(toma(barras_DAC11("0")), "1");
    EXPECT_EQ(calc_DAC11_cef("0", 0, 1), '0');
    // A range longer than the text gives a blank in place of a digit.
    EXPECT_EQ(calc_DAC11("12", 0, 5), ' ');
    // Citibank's last digit never comes out 0: nosso_nro 00000000000 has remainder 0.
    EXPECT_EQ(toma(barras_citi("100", "123456789", "00000000000", "", "")).back(), '1');
}

// The arguments are laid out as on a command line: slot 0 is skipped, slot 1 is the bank index and
// the fields follow. Bradesco needs six fields, so two of them give -3, and an agencia of three
// digits gives -4.
TEST(Boleto, MakeRefusals) {
    struct Caso {
        std::vector<const char*> args;
        int resultado;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{"", "0"}, -1, "(1) Indice banco invalido: 0\n"},
        {{"", "11"}, -2, "(2) Indice banco invalido: 10\n"},
        {{"", "3", "1234", "0012345"}, -3, "Faltam campos.\n"},
        {{"", "3", "123", "0012345", "00000000123", "09", "31/12/2012", "1,00"},
         -4,
         "Campo 'agencia': tamanho invalido, deveria ter 4.\n"},
        {{"", "3", "1234", "0012345", "00000000123", "09", "31/12/2012", "1,00"}, 0, ""},
    };
    for (const Caso& c : casos) {
        // Empty at the start, so a length of 0 afterwards shows that a refusal wrote nothing.
        char out[60] = "";
        testing::internal::CaptureStderr();
        EXPECT_EQ(barras_make(out, static_cast<int>(c.args.size()), c.args.data()), c.resultado);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.mensagem);
        EXPECT_EQ(std::strlen(out), c.resultado == 0 ? 44u : 0u);
    }
}

TEST(Boleto, FormattingPathFillsLineAndRefusesMissingField) {
    parser_init_modules();
    // Each name is a field of the builder and each value the key under which the record or the
    // globals hold it. For linha the direction turns: it names the key where the typed line is
    // stored.
    json_value* params = json_parse_mem(
        "[{'name':'nosso_nro','value':'nn'},{'name':'carteira','value':'cart'},{'name':'vencimento','value':'venc'},"
        "{'name':'valor','value':'valor'},{'name':'linha','value':'linha_digitavel'}]");
    json_value* doc = json_parse_mem("{'globals':{'_':0,'cart':'18'},'records':[]}");
    // nosso_nro one digit short: zero-filled on the left; the wallet comes from the globals.
    json_value* rec = json_parse_mem("{'nn':'2345670000000001','venc':'31/12/2012','valor':'123,45'}");
    char valor[4200] = "x";
    testing::internal::CaptureStderr();
    // Function 102 leaves the bar code in the value buffer and the typed line in the record. The
    // length passed is one less than the buffer, leaving room for a terminator.
    parser_getFunc(102)(valor, 4199, doc, rec, nullptr, nullptr, nullptr, params);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Built directly from the number already filled to 17 digits, to show that the 16 digits in
    // the record were padded.
    char* codigo = barras_bb("02345670000000001", "18", "31/12/2012", "123,45");
    EXPECT_STREQ(valor, codigo);
    char* linha = barras2linha(codigo);
    EXPECT_STREQ(json_get_string(json_object_find(rec, "linha_digitavel")), linha);
    vx_free(codigo);
    vx_free(linha);

    // The line back to a bar code, stored beside it; the value stays the line.
    json_value* p103 = json_parse_mem("[{'name':'codigo_barras','value':'cb'}]");
    char l[4200] = "00190.00009 01234.567004 00000.001180 6 55640000012345";
    parser_getFunc(103)(l, 4199, doc, rec, nullptr, nullptr, nullptr, p103);
    EXPECT_STREQ(l, "00190.00009 01234.567004 00000.001180 6 55640000012345");
    EXPECT_STREQ(json_get_string(json_object_find(rec, "cb")), "00196556400000123450000001234567000000000118");

    // A second record without the due date gets no bar code: nothing is kept from the first.
    json_value* rec2 = json_parse_mem("{'nn':'12345670000000001','valor':'1,00'}");
    // This marker must survive both refused calls below, which share the buffer.
    char v2[4200] = "antes";
    testing::internal::CaptureStderr();
    parser_getFunc(102)(v2, 4199, doc, rec2, nullptr, nullptr, nullptr, params);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Faltam campos.\n");
    EXPECT_STREQ(v2, "antes");
    EXPECT_EQ(json_object_find(rec2, "linha_digitavel"), nullptr);

    // A value longer than its field: the length message and no bar code.
    json_value* rec3 = json_parse_mem("{'nn':'123456700000000012','venc':'31/12/2012','valor':'1,00'}");
    testing::internal::CaptureStderr();
    parser_getFunc(102)(v2, 4199, doc, rec3, nullptr, nullptr, nullptr, params);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Campo 'nosso_nro': tamanho invalido, deveria ter 17.\n");
    EXPECT_STREQ(v2, "antes");

    // Freed last because params and doc serve the three calls of function 102, and the stored
    // texts are read from the records.
    for (json_value* j : {params, doc, rec, p103, rec2, rec3}) json_value_free(j);
    parser_finalize_modules();
}
