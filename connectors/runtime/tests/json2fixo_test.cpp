/*
 * Checks how JSON records become fixed width text lines under layouts that are JSON too. A record
 * picks its layout by the layout's keys, then each field is filled, aligned and cut to its length.
 * A record that cannot be written ends the run: the lines before it stay and the log names it by
 * number. execute_json2fixo does the same work as a service, giving nested arrays of texts that
 * out_iter prints. Block counts taken around the loops check that each run frees what it took.
 */
#include "conector_teste.h"
#include "json2fixo.h"
#include "vx_log.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

using conector_teste::PastaDeTrabalho;

struct LinhasFixas {
    std::string texto;
    std::string log;
};

// The lines and what the call logged, in a working folder with a log folder of its own.
LinhasFixas geraLinhas(const char* config, const char* dados) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    // Fixes the date in the log file's name, read below, and the time that starts each log line.
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 9, 0, 0));
    LinhasFixas r;
    // toma makes a string of the returned block and frees it; the block counts of the callers
    // depend on that.
    r.texto = conector_teste::toma(json2fixo(config, dados));
    // Read while pasta still exists, since the result has to outlive the working folder.
    r.log = conector_teste::leArquivo(pasta.em("log/monitor_20261215.log"));
    return r;
}

// A line of this layout has 15 + 10 = 25 characters and then CR LF, and its empty keys take any
// record. The parser accepts single quotes, which spares the escapes in C strings.
const char configCrachaNome[] =
    "[{'keys':[], 'fields':[{'name':'cracha', 'length':15, 'fill':'0', 'align':'right'},"
    "{'name':'nome', 'length':10, 'align':'left'}]}]";

}  // namespace

TEST(JsonPosicaoFixa, LinesByLayout) {
    struct Caso {
        const char* config;
        const char* dados;
        std::string esperado;
    };
    // 123 aligned right in 15 gets twelve zeros before it. Cutting does not depend on align:
    // '12345' in 3 gives "123". Key values compare as text, so the number 2 meets '2'. The record
    // with tipo 1 finds no layout, because a key that is not an object spoils the second one and a
    // layout without keys takes nothing. The last record would match, but the work has already
    // ended and it gets no line.
    const Caso casos[] = {
        {configCrachaNome, "[{'cracha':123, 'nome':'Maria da Silva Souza'}]", "000000000000123Maria da S\r\n"},
        // No fill: blanks; a default when the record lacks the member; a numeric text as length.
        {"[{'keys':[], 'fields':[{'name':'nome', 'length':'6'},{'name':'ativo', 'length':3, 'default':'1'}]}]",
         "[{'nome':'Ana'}]", "Ana   1  \r\n"},
        // Empty fill and align: blanks, left; a right-aligned text cut to its first characters.
        {"[{'keys':[], 'fields':[{'name':'a', 'length':4, 'fill':'', 'align':''},"
         "{'name':'b', 'length':3, 'fill':'*', 'align':'r'}]}]",
         "[{'a':'x', 'b':'12345'}, {'a':true, 'b':'7'}]", "x   123\r\n1   **7\r\n"},
        // Layouts without a name, without a length or below 1 are passed over; arrays give empty texts.
        {"[{'keys':[], 'fields':[{'length':2}, {'name':'a'}, {'name':'a', 'length':0}, {'name':'a', 'length':2, 'fill':'-'},"
         "{'name':'b', 'length':2, 'fill':'-'}]}]",
         "[{'a':'z', 'b':[1,2]}]", "z---\r\n"},
        // Keys pick the layout of each record; a record no layout takes ends the work.
        {"[{'keys':[{'field':'tipo', 'value':'2'}], 'fields':[{'name':'n', 'length':3, 'fill':'0', 'align':'right'}]},"
         "{'keys':[{'field':'tipo', 'value':1}, 'solto'], 'fields':[{'name':'n', 'length':3}]},"
         "{'fields':[{'name':'n', 'length':1}]}, 'texto']",
         "[{'tipo':2, 'n':7}, {'tipo':'2', 'n':8}, {'tipo':1, 'n':9}, {'tipo':2, 'n':10}]", "007\r\n008\r\n"},
        {configCrachaNome, "[]", ""},
        {configCrachaNome, "{'cracha':1}", ""},
        {configCrachaNome, "[{'cracha':1", ""},
        {"{'keys':[]}", "[{'cracha':1}]", ""},
        {configCrachaNome, "[{'cracha':1}, 5, {'cracha':2}]", "000000000000001          \r\n"},
        {"[{'keys':[]}]", "[{'cracha':1}]", ""},
        {"[{'keys':[], 'fields':{'name':'cracha'}}]", "[{'cracha':1}]", ""},
    };
    // Failing cases run under the same count, so the early exits have to free their blocks too.
    const int antes = vx_mem_count();
    for (const Caso& c : casos) EXPECT_EQ(geraLinhas(c.config, c.dados).texto, c.esperado) << c.config << " / " << c.dados;
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(JsonPosicaoFixa, RecordsThatEndTheWorkAreLogged) {
    struct Caso {
        const char* config;
        const char* dados;
        const char* mensagem;
    };
    // Records are numbered from 1. In the first case the record with tipo 2 is taken, with an
    // empty field list, and logs nothing, so the message names record 2.
    const Caso casos[] = {
        {"[{'keys':[{'field':'tipo', 'value':'2'}], 'fields':[]}]", "[{'tipo':2}, {'tipo':1}]",
         "Regitro (2) - nenhuma chave encontrada.\n"},
        {configCrachaNome, "[{'cracha':1}, 5]", "Regitro (2) - deveria ser um objeto.\n"},
        {"[{'keys':[]}]", "[{'cracha':1}]", "Regitro (1) - configuracao de campos nao encontrada.\n"},
        {"[{'keys':[], 'fields':'x'}]", "[{'cracha':1}]", "Regitro (1) - configuracao de campos invalida.\n"},
    };
    // The whole log must equal one stamped line, so records that are taken add nothing to it.
    for (const Caso& c : casos)
        EXPECT_EQ(geraLinhas(c.config, c.dados).log, std::string("15/12/2026 09:00:00: ") + c.mensagem) << c.dados;
}

TEST(JsonPosicaoFixa, ServiceRepliesWithFieldTextsOrTheErrorText) {
    struct Caso {
        const char* config;
        const char* dados;
        const char* resposta;
    };
    // A result holds one array of field texts for each record, without CR LF, and an error is a
    // plain JSON string. The data is checked before the layouts: when both texts are bad, the
    // message is the one about the data.
    const Caso casos[] = {
        {configCrachaNome, "[{'cracha':123, 'nome':'Maria'}]", R"([["000000000000123","Maria     "]])"},
        {configCrachaNome, "{'cracha':1}", "json de dados invalido."},
        {"{'keys':[]}", "[]", "json de configuracao invalido."},
        {"nada", "nada", "json de dados invalido."},
    };
    const int antes = vx_mem_count();
    for (const Caso& c : casos) {
        service_context contexto{"json2fixo", nullptr, nullptr};
        // The values belong to the test, which frees them after each case, so the service must
        // leave them alone. The entry with a null name ends the list.
        service_parameter_list lista[] = {{0, "json_data", vx_strdup(c.dados)},
                                          {0, "json_config", vx_strdup(c.config)},
                                          {0, nullptr, nullptr}};
        json_value* v = execute_json2fixo(&contexto, nullptr, lista);
        char* texto = json_serialize(v);
        // Serializing a string would put quotes around it, so an error text is taken raw and other
        // results in their serialized form.
        const std::string obtido = json_get_type(v) == JSON_TYPE_STRING ? json_get_string(v) : texto;
        EXPECT_EQ(obtido, c.resposta) << c.dados;
        vx_free(texto);
        json_value_free(v);
        vx_free(lista[0].value);
        vx_free(lista[1].value);
    }
    EXPECT_EQ(vx_mem_count(), antes);

    // Written out: lines with CR LF, a text element ends the output.
    char cracha[] = "000123", nome[] = "Ana";
    json_value* resposta = json_array_new(2);
    json_value* linha = json_array_new(2);
    json_array_add(linha, json_string_new(cracha));
    json_array_add(linha, json_string_new(nome));
    // Adding linha hands it to resposta, so the one json_value_free at the end covers both.
    json_array_add(resposta, linha);
    json_array_add(resposta, json_string_new("fim."));
    json_array_add(resposta, json_array_new(1));
    testing::internal::CaptureStdout();
    // The texts of an inner array are joined and ended with CR LF. A string is written with LF
    // alone and stops the iteration, so the empty array after "fim." prints nothing.
    json_array_iter(resposta, out_iter, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "000123Ana\r\nfim.\n");
    json_value_free(resposta);
}

// Records built as the drox program builds them and passed through the serializer: a double
// quote in a name still comes out as a blank, accented letters as they are.
TEST(JsonPosicaoFixa, QuotesBecomeBlanksInTheLines) {
    json_value* lista = json_array_new(3);
    for (const auto& [cracha, nome] : {std::pair<const char*, const char*>{"12", "O\"Brien"},
                                       {"7", "S\xc3\xa3o Jo\xc3\xa3o"},
                                       {"345", "Ana \"Bia\" Lu"}}) {
        json_value* r = json_object_new(2);
        json_object_add(r, "cracha", json_string_new(cracha));
        json_object_add(r, "nome", json_string_new(nome));
        json_array_add(lista, r);
    }
    // In this text the quote of O"Brien is escaped and so survives parsing; the blank comes in
    // only when json2fixo writes the line.
    char* dados = json_serialize(lista);
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    // Numbers are filled to 6 and names to 12, so "12" gives "000012". The golden text is compared
    // byte for byte, accented letters included.
    EXPECT_EQ(geraLinhas("[{'keys':[], 'fields':[{'name':'cracha', 'length':6, 'fill':'0', 'align':'right'},"
                         "{'name':'nome', 'length':12}]}]",
                         dados)
                  .texto,
              conector_teste::leArquivo(std::string(fonte ? fonte : ".") +
                                        "/connectors/runtime/tests/golden/posicao_fixa_aspas.txt"));
    // The records keep their quotes.
    EXPECT_STREQ(json_get_string(json_object_find(json_array_index(lista, 0), "nome")), "O\"Brien");
    // dados is a block separate from the tree. The records need no call of their own, as each was
    // added to lista.
    vx_free(dados);
    json_value_free(lista);
}
