/*
 * Checks the formatting functions, which are looked up by number and rewrite a text buffer in
 * place, guided by a JSON list of name and value parameters and sometimes by a record. The set of
 * installed functions is shared by the whole process: parser_init_modules must run before a
 * lookup, and after parser_finalize_modules a lookup gives null. Tests that need the set therefore
 * start and end it themselves. The last test also covers the helpers that list the modules,
 * compile function tables, read parameters and split lines.
 */
#include "json.h"
#include "parser_funcs.h"
#include "vx_log.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace funcoes_teste {

// Runs one installed function over the value with the call parameters and record given.
std::string aplica(int id, const std::string& valor, const char* params = "[]", const char* registro = "{}") {
    char buf[4200];
    // The room passed to the function below is 4199, one less than the buffer, because it counts
    // characters without the closing zero.
    std::snprintf(buf, sizeof buf, "%s", valor.c_str());
    json_value* p = json_parse_mem(params);
    // The JSON reader wants at least one member in an object.
    json_value* r = std::strcmp(registro, "{}") == 0 ? json_object_new(2) : json_parse_mem(registro);
    parser_func f = parser_getFunc(id);
    EXPECT_NE(f, nullptr) << id;
    // EXPECT_NE does not leave the function, so this check keeps an unknown number from calling
    // through null; both JSON values are still freed.
    if (f) f(buf, 4199, nullptr, r, nullptr, nullptr, nullptr, p);
    json_value_free(p);
    json_value_free(r);
    return buf;
}

}  // namespace funcoes_teste

TEST(FormattingFunctions, EveryExample) {
    using funcoes_teste::aplica;
    ASSERT_EQ(parser_init_modules(), 1);
    struct Caso {
        int id;
        std::string entrada;
        const char* params;
        const char* registro;
        std::string saida;
    };
    // Parameters for function 10: 'campo' names the record member to look at, each 'chaveN' is
    // compared with its text, and the matching 'valorN' replaces the input. With tipo 2 the result
    // is 'Saida'; tipo 7 matches no key and gives the default.
    const char* tipo = "[{'name':'campo','value':'tipo'},{'name':'chave1','value':'1'},{'name':'valor1','value':"
                       "'Entrada'},{'name':'chave2','value':'2'},{'name':'valor2','value':'Saida'},"
                       "{'name':'default','value':'Outro'}]";
    // Function 3 takes the last two digits as cents and groups the rest by thousands: 1234567
    // gives 12.345,67, and a short value is filled with zeros, so -5 gives -0,05. Function 8
    // counts from 1, so start 3 and size 2 of ABCDEF give CD; start 0 leaves the value alone, and
    // a start past the end empties it. Function 1 strips blanks and tabs but keeps a closing line
    // break. Function 7 adds nothing around an empty value.
    const Caso casos[] = {
        {1, "  abc\t ", "[]", "{}", "abc"},
        {1, "   ", "[]", "{}", ""},
        {1, " a\r\n", "[]", "{}", "a\r\n"},
        {2, "31122012", "[{'name':'de','value':'DDMMAAAA'}]", "{}", "31/12/2012"},
        {2, "010113", "[{'name':'de','value':'DDMMAA'}]", "{}", "01/01/2013"},
        {2, "311212", "[{'name':'de','value':'DDMMAA'}]", "{}", "31/12/2012"},
        {2, "20121231", "[{'name':'de','value':'AAAAMMDD'}]", "{}", "31/12/2012"},
        {2, "311220121530", "[{'name':'de','value':'DDMMAAAAHHMI'}]", "{}", "31/12/2012 15:30"},
        // An unknown format or a value shorter than its format stays as it is.
        {2, "31122012", "[{'name':'de','value':'MMDDAAAA'}]", "{}", "31122012"},
        {2, "3112", "[{'name':'de','value':'DDMMAAAA'}]", "{}", "3112"},
        {2, "311220121", "[{'name':'de','value':'DDMMAAAAHHMI'}]", "{}", "311220121"},
        {3, "0000000005", "[]", "{}", "0,05"},
        {3, "45", "[]", "{}", "0,45"},
        {3, "99", "[]", "{}", "0,99"},
        {3, "100", "[]", "{}", "1,00"},
        {3, "12345", "[]", "{}", "123,45"},
        {3, "1234567", "[]", "{}", "12.345,67"},
        {3, "123456789", "[]", "{}", "1.234.567,89"},
        {3, "-5", "[]", "{}", "-0,05"},
        {3, "-123456", "[]", "{}", "-1.234,56"},
        {4, "0000", "[]", "{}", ""},
        {4, "0012,50", "[]", "{}", "12,50"},
        {4, "000012.345", "[]", "{}", "12345"},
        {5, " Joao da Silva", "[]", "{}", "Joao"},
        {6, "S\xe3o Jos\xe9", "[]", "{}", "Sao Jose"},
        {6, "a\tb\xff\xc7", "[]", "{}", "a byC"},
        {7, "meio", "[{'name':'prefixo','value':'<'},{'name':'sufixo','value':'>'}]", "{}", "<meio>"},
        {7, "", "[{'name':'prefixo','value':'<'}]", "{}", ""},
        {8, "ABCDEF", "[{'name':'inicio','value':'3'},{'name':'tamanho','value':'2'}]", "{}", "CD"},
        {8, "ABCDEF", "[{'name':'inicio','value':'3'},{'name':'tamanho','value':'10'}]", "{}", "CDEF"},
        {8, "ABCDEF", "[{'name':'inicio','value':'0'},{'name':'tamanho','value':'2'}]", "{}", "ABCDEF"},
        {8, "ABCDEF", "[{'name':'inicio','value':'9'}]", "{}", ""},
        {9, " 1.234 5\t6 ", "[]", "{}", "123456"},
        {10, "x", tipo, "{'tipo':'2'}", "Saida"},
        {10, "x", tipo, "{'tipo':'7'}", "Outro"},
        {10, "x", "[{'name':'campo','value':'tipo'},{'name':'chave1','value':'1'},{'name':'valor1','value':'A'}]",
         "{'tipo':'7'}", ""},
        // A value or default that names a record member takes that member's text.
        {10, "x", "[{'name':'campo','value':'tipo'},{'name':'chave1','value':'1'},{'name':'valor1','value':'nome'}]",
         "{'tipo':'1','nome':'Ana'}", "Ana"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(aplica(c.id, c.entrada, c.params, c.registro), c.saida) << c.id << " on " << c.entrada;
    // The numbers jump from 10 to 100, so 11 belongs to no function.
    EXPECT_EQ(parser_getFunc(11), nullptr);
    parser_finalize_modules();
    EXPECT_EQ(parser_getFunc(1), nullptr);
}

TEST(FormattingFunctions, StartingTheModulesAgainKeepsOneSet) {
    // Clears whatever an earlier test may have left installed, so that the block count below
    // starts from no modules.
    parser_finalize_modules();
    const int blocosAntes = vx_mem_count();
    ASSERT_EQ(parser_init_modules(), 1);
    // The number of live blocks one start costs; the second start must not raise it, or the first
    // set would have leaked.
    const int blocosDeUmInicio = vx_mem_count() - blocosAntes;
    ASSERT_EQ(parser_init_modules(), 1);
    EXPECT_EQ(vx_mem_count() - blocosAntes, blocosDeUmInicio);
    EXPECT_NE(parser_getFunc(7), nullptr);
    parser_finalize_modules();
    // A single finalize is enough after two starts.
    EXPECT_EQ(vx_mem_count(), blocosAntes);
}

TEST(FormattingFunctions, ValuesStopAtTheirRoom) {
    parser_init_modules();
    json_value* p = json_parse_mem("[{'name':'prefixo','value':'abcdef'},{'name':'sufixo','value':'XYZ'}]");
    char buf[9] = "12";
    // The room is 8: 'abcdef' and '12' fill it exactly and the suffix is dropped. The closing zero
    // takes the ninth byte.
    parser_getFunc(7)(buf, 8, nullptr, nullptr, nullptr, nullptr, nullptr, p);
    EXPECT_STREQ(buf, "abcdef12");
    json_value_free(p);
    p = json_parse_mem("[{'name':'de','value':'DDMMAAAAHHMI'}]");
    char longa[13] = "311220121530";
    // The full result, '31/12/2012 15:30', has 16 characters and is cut at 12, which leaves only
    // the first digit of the hour.
    parser_getFunc(2)(longa, 12, nullptr, nullptr, nullptr, nullptr, nullptr, p);
    EXPECT_STREQ(longa, "31/12/2012 1");
    json_value_free(p);
    parser_finalize_modules();
}

TEST(FormattingFunctions, ModuleListAndHelpers) {
    parser_init_modules();
    // The text returned belongs to the caller, who releases it with vx_free; it is parsed back so
    // the checks do not depend on its layout.
    char* texto = show_json_funcs(parser_modules());
    json_value* lista = json_parse_mem(texto);
    vx_free(texto);
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(json_array_length(lista), 1);
    json_value* core = json_array_index(lista, 0);
    EXPECT_STREQ(json_get_string(json_object_find(core, "name")), "core");
    json_value* defs = json_object_find(core, "funcs");
    // Runs in step with nomes: entry i of both describes definition i, so a new function must be
    // added at the same place in each and to the count of 20.
    const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    const char* nomes[] = {"aparar",   "data",         "moeda",      "numero",   "primeira",
                           "retira_acentos", "prefixo_sufixo", "substring", "sem espaco", "case..when",
                           "bradesco", "santander",    "bco_brasil", "Linha2Barras", "caixa",
                           "itau",     "itau198",      "panamericano", "citibank", "CEF sigcb"};
    // Stops the test on a wrong count, before the loop reads entries that may not exist.
    ASSERT_EQ(json_array_length(defs), 20);
    for (int i = 0; i < 20; ++i) {
        json_value* d = json_array_index(defs, i);
        EXPECT_EQ(json_get_int(json_object_find(d, "id")), ids[i]);
        EXPECT_STREQ(json_get_string(json_object_find(d, "name")), nomes[i]);
        // The function's address written as a number.
        EXPECT_EQ(json_get_type(json_object_find(d, "func")), JSON_TYPE_INTEGER);
    }
    json_value* data = json_array_index(defs, 1);
    json_value* de = json_array_index(json_object_find(data, "params"), 0);
    EXPECT_STREQ(json_get_string(json_object_find(de, "default")), "DDMMAAAA");
    // The values found above are parts of this list and are not freed one by one, so it has to
    // outlive their last use.
    json_value_free(lista);
    parser_finalize_modules();

    // Definitions that do not parse or are not objects are left out, with their messages.
    const parser_func_row tabela[] = {{"{'id':1", parser_trim}, {"[1]", parser_trim}, {"{'id':2}", nullptr},
                                      {"{'id':3}", parser_trim}, {nullptr, nullptr}};
    testing::internal::CaptureStderr();
    // The row with two nulls ends the table. Of the four before it, the first is cut short, the
    // second is a list and the third has no function, so only number 3 is kept.
    json_value* c = parser_compile_json_funcs(tabela);
    const std::string erros = testing::internal::GetCapturedStderr();
    EXPECT_NE(erros.find("compile json func invalida: '{'id':1'.\n"), std::string::npos);
    EXPECT_NE(erros.find("json func invalida deve ser um objeto: '[1]'.\n"), std::string::npos);
    ASSERT_EQ(json_array_length(c), 1);
    EXPECT_EQ(json_get_int(json_object_find(json_array_index(c, 0), "id")), 3);
    json_value_free(c);

    json_value* p = json_parse_mem("[{'name':'a','value':'1'},{'name':'a','value':'2'}]");
    // The first of two parameters with the same name wins, and a missing one gives empty text, not
    // null.
    EXPECT_STREQ(param_get_value(p, "a"), "1");
    EXPECT_STREQ(param_get_value(p, "b"), "");
    json_value_free(p);

    char linhas[] = "a\r\nb\n\nc\n";
    char** v = nullptr;
    // A carriage return before the line feed is dropped with it, an empty line counts, and the
    // closing line feed opens one last empty line: a, b, empty, c, empty.
    ASSERT_EQ(parser_get_lines(linhas, &v), 5);
    const char* esperadas[] = {"a", "b", "", "c", ""};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(v[i], esperadas[i]);
    EXPECT_EQ(v[5], nullptr);
    // Releases the lines but not the array that holds them, which needs its own vx_free
    // afterwards.
    parser_lines_free(v);
    vx_free(v);
    EXPECT_EQ(parser_get_lines(nullptr, &v), -1);
}
