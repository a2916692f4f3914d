#include "conector_teste.h"
#include "json.h"
#include "parser.h"
#include "parser_funcs.h"
#include "vx_log.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace parser_teste {

std::string golden(const std::string& nome) {
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    return conector_teste::leArquivo(std::string(fonte ? fonte : ".") + "/connectors/runtime/tests/golden/" + nome);
}

// A template of locals over the whole line, one record per line unless told otherwise.
std::string local(const char* nome, int inicio, int tamanho, const char* chaves = "[]") {
    return "{'name':'" + std::string(nome) + "','data_tokens':[{'type':'LocalDataToken','initial_char':" +
           std::to_string(inicio) + ",'content_length':" + std::to_string(tamanho) +
           ",'positional_line_keys':" + chaves + "}]}";
}

}  // namespace parser_teste

using parser_teste::local;
using conector_teste::toma;

TEST(FixedWidthParser, ReturnFileGivesTheGoldenDocument) {
    const std::string modelo = parser_teste::golden("retorno_cnab400_modelo.json");
    const std::string retorno = parser_teste::golden("retorno_cnab400.ret");
    ASSERT_EQ(retorno.size(), 2010u);
    EXPECT_EQ(toma(fixo2json(modelo.c_str(), retorno.c_str())), parser_teste::golden("retorno_cnab400_esperado.json"));
    EXPECT_EQ(fixo2json(nullptr, retorno.c_str()), nullptr);
    EXPECT_EQ(fixo2json(modelo.c_str(), nullptr), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fixo2json("{'positional_line_keys':", retorno.c_str()), nullptr);
    testing::internal::GetCapturedStderr();
}

TEST(FixedWidthParser, Cases) {
    struct Caso {
        const char* nome;
        std::string modelo;
        std::string dados;
        std::string saida;
        std::string erros;
    };
    const std::string g10 = "{'name':'g','data_tokens':[{'type':'GlobalDataToken','initial_char':10,'content_length':5,"
                            "'positional_line_keys':[]}]}";
    const Caso casos[] = {
        {"extraction exceptions", "{'positional_line_keys':[],'data_sources':[" + g10 + "]}", "abc\nabcdefghijkl\n",
         "{\"globals\":{\"_\":0,\"g\":\"jkl \"},\"exceptions\":[{\"g\":\"Parametros inconsistentes: inicio (10) eh "
         "maior que o tamanho linha (4).\",\"line\":1},{\"g\":\"Campo truncado: inicio (10) + tamanho (5) eh maior "
         "que a linha (13).\",\"line\":2}],\"records\":[{},{}],\"details\":{\"length\":17,\"lines_qty\":2,"
         "\"records_qty\":2}}",
         ""},
        {"bad start or width",
         "{'positional_line_keys':[],'data_sources':[{'name':'p','data_tokens':[{'type':'GlobalDataToken',"
         "'initial_char':1,'content_length':0,'positional_line_keys':[]}]}," +
             local("q", 0, 2) + "]}",
         "ab\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[{\"p\":\"parametros incorretos: inicio, tamanho.\",\"line\":1}],"
         "\"records\":[{}],\"details\":{\"length\":3,\"lines_qty\":1,\"records_qty\":1}}",
         "parametros incorretos: inicio, tamanho.\n"},
        {"field up to the line end",
         "{'positional_line_keys':[],'data_sources':[" + local("a", 1, 10) + "," + local("b", 1, 11) + "," +
             local("c", 1, 12) + "]}",
         "0123456789\r\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"a\":\"0123456789\",\"b\":\"0123456789 \",\"c\":"
         "\"0123456789  \"}],\"details\":{\"length\":12,\"lines_qty\":1,\"records_qty\":1}}",
         ""},
        {"lines before the first record",
         "{'positional_line_keys':[{'initial_char':1,'match':'1'}],'data_sources':[" + local("v", 2, 2) + "]}",
         "0xx\n1ab\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"v\":\"ab\"}],\"details\":{\"length\":8,"
         "\"lines_qty\":2,\"records_qty\":1}}",
         "registro nao inicializado\n"},
        {"template without line keys", "{'data_sources':[" + local("v", 1, 1) + "]}", "1a\n2b\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[],\"details\":{\"length\":6,\"lines_qty\":2,"
         "\"records_qty\":0}}",
         "registro nao inicializado\nregistro nao inicializado\n"},
        {"alternatives need the whole match text",
         "{'positional_line_keys':[{'initial_char':1,'match':'1|2'}],'data_sources':[" +
             local("v", 1, 1, "[{'initial_char':1,'match':'1|2'}]") + "]}",
         "1\n2x\n3xx\n1\r\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"v\":\"2\"},{\"v\":\"1\"}],\"details\":{\"length\":"
         "12,\"lines_qty\":4,\"records_qty\":2}}",
         ""},
        {"a field three times",
         "{'positional_line_keys':[{'initial_char':1,'match':'H'}],'data_sources':[" +
             local("valor", 2, 2, "[{'initial_char':1,'match':'V'}]") + "]}",
         "H\nV01\nV02\nV03\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"valor\":\"01\",\"valor001\":\"01\",\"valor002\":"
         "\"02\",\"valor003\":\"03\"}],\"details\":{\"length\":14,\"lines_qty\":4,\"records_qty\":1}}",
         ""},
        {"a global set twice stands last",
         "{'positional_line_keys':[{'initial_char':1,'match':'X'}],'data_sources':["
         "{'name':'a','data_tokens':[{'type':'GlobalDataToken','initial_char':2,'content_length':1,"
         "'positional_line_keys':[{'initial_char':1,'match':'A'}]}]},"
         "{'name':'b','data_tokens':[{'type':'GlobalDataToken','initial_char':2,'content_length':1,"
         "'positional_line_keys':[{'initial_char':1,'match':'B'}]}]},"
         "{'name':'f','data_tokens':[{'type':'FixedDataToken','value':'fixo'}]}]}",
         "A1\nB2\nA3\n",
         "{\"globals\":{\"_\":0,\"b\":\"2\",\"a\":\"3\",\"f\":\"fixo\"},\"exceptions\":[],\"records\":[],"
         "\"details\":{\"length\":9,\"lines_qty\":3,\"records_qty\":0}}",
         ""},
        {"control and high bytes blanked", "{'positional_line_keys':[],'data_sources':[" + local("v", 2, 4) + "]}",
         "1\tx\xe9y\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"v\":\" x y\"}],\"details\":{\"length\":6,"
         "\"lines_qty\":1,\"records_qty\":1}}",
         ""},
        {"a last line without a line feed",
         "{'positional_line_keys':[{'initial_char':1,'match':'1'}],'data_sources':[" + local("v", 2, 2) + "]}",
         "1ab\n1cd",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"v\":\"ab\"},{\"v\":\"cd\"}],\"details\":{\"length\""
         ":7,\"lines_qty\":1,\"records_qty\":2}}",
         ""},
        {"members of other shapes are passed over",
         "{'positional_line_keys':[],'data_sources':[{'data_tokens':[{'type':'FixedDataToken','value':'x'}]},"
         "{'name':'sem'},{'name':'f','data_tokens':[{'type':'FixedDataToken'}]},{'name':'t','data_tokens':[1]},"
         "{'name':'n','data_tokens':{'type':'FixedDataToken','value':'x'}},7,"
         "{'name':'k','data_tokens':[{'type':'LocalDataToken','initial_char':1,'content_length':1,"
         "'positional_line_keys':'1','formatting_function_calls':[{'function_definition_id':11},"
         "{'function_definition_id':'x'}]}]},"
         "{'name':'u','data_tokens':[{'type':'LocalDataToken','initial_char':1,'content_length':1,"
         "'positional_line_keys':[{'initial_char':1}],'formatting_function_calls':[{'function_definition_id':11}]}]},"
         "{'name':'w','data_tokens':[{'type':'LocalDataToken','initial_char':1,'content_length':2,"
         "'positional_line_keys':[],'formatting_function_calls':[{'function_definition_id':11},7,"
         "{'function_definition_id':4}]}]}]}",
         "05\n",
         "{\"globals\":{\"_\":0},\"exceptions\":[],\"records\":[{\"w\":\"5\"}],\"details\":{\"length\":3,"
         "\"lines_qty\":1,\"records_qty\":1}}",
         ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        testing::internal::CaptureStderr();
        EXPECT_EQ(toma(fixo2json(c.modelo.c_str(), c.dados.c_str())), c.saida);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.erros);
    }
}

TEST(FixedWidthParser, ReadsStreamsWithoutTheUtf8Mark) {
    conector_teste::PastaDeTrabalho pasta;
    const std::string longo(10000, 'x');
    for (const std::string& inicio : {std::string("\xef\xbb\xbf"), std::string()}) {
        FILE* f = std::fopen("entrada.txt", "wb");
        std::fputs((inicio + "abc" + longo).c_str(), f);
        std::fclose(f);
        f = std::fopen("entrada.txt", "rb");
        char* texto = nullptr;
        EXPECT_EQ(vx_get_content(f, &texto), 10003);
        std::fclose(f);
        EXPECT_EQ(toma(texto), "abc" + longo);
    }
    EXPECT_EQ(vx_get_content(nullptr, nullptr), -1);
}

TEST(CsvParser, RowsRecordsAndMerge) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    parser_init_modules();

    json_value* rows = parser_csv2json_in("\n\nNome;CPF\r\nAna;1\r\nBia\r\nCia;3;extra\r\n", ';');
    char* t = json_serialize(rows);
    EXPECT_EQ(toma(t), "[{\"Nome\":\"Ana\",\"CPF\":\"1\"},{\"Nome\":\"Cia\",\"CPF\":\"3\"}]");
    json_value_free(rows);
    EXPECT_EQ(parser_csv2json_in("Nome;CPF\r\n", ';'), nullptr);
    EXPECT_EQ(parser_csv2json_in("\n\n", ';'), nullptr);
    EXPECT_EQ(parser_csv2json_in(nullptr, ';'), nullptr);
    EXPECT_EQ(toma(csv2json("Nome;CPF\r\n", ';', "{'keys':['CPF']}")), "null");
    EXPECT_EQ(toma(csv2json(nullptr, ';', "{'keys':['CPF']}")), "");

    const char* modelo = "{'globals':{'origem':'teste'},'keys':['CPF'],'fields':["
                         "{'csv_name':'Nome','name':'nome','formatting_function_calls':[{'function_definition_id':1}]},"
                         "{'csv_name':'Falta','name':'falta'}]}";
    EXPECT_EQ(toma(csv2json("Nome;CPF\n  Ana ;1\nBia;2\n", ';', modelo)),
              "{\"globals\":{\"origem\":\"teste\"},\"records\":[{\"nome\":\"Ana\",\"falta\":\"\"},{\"nome\":\"Bia\","
              "\"falta\":\"\"}]}");
    EXPECT_EQ(toma(csv2json("Nome;CPF\nAna;1\n", ';', "{'fields':[{'csv_name':'CPF','name':'cpf'}]}")),
              "{\"globals\":{\"source\":\"parser_csv2json\"},\"records\":[{\"cpf\":\"1\"}]}");
    EXPECT_EQ(toma(csv2json("Nome;CPF\nAna;1\n", ';', "{'keys':['RG'],'fields':[]}")), "null");
    const std::string log = conector_teste::leArquivo(
        std::filesystem::directory_iterator(pasta.em("log"))->path().string());
    EXPECT_NE(log.find("Chave nao confirmada.\n"), std::string::npos) << log;

    const char* documento = "{'globals':{'_':0},'records':[{'cpf':'1','nome':'Ana'},{'cpf':'2'},{'x':'y'}]}";
    EXPECT_EQ(toma(result_add_fields(documento, "cpf;email;nome\n1;a@x;Ana Maria\n1;b@x;Outra\n", ';', "cpf")),
              "{\"globals\":{\"_\":0},\"records\":[{\"cpf\":\"1\",\"nome\":\"Ana Maria\",\"email\":\"a@x\"},"
              "{\"cpf\":\"2\"},{\"x\":\"y\"}]}");
    EXPECT_EQ(toma(result_add_fields(documento, "cpf;email\n", ';', "cpf")), "");
    json_value* doc = json_parse_mem(documento);
    rows = parser_csv2json_in("cpf;email\n2;c@x\n", ';');
    EXPECT_EQ(json_result_add_fields(doc, rows, "cpf"), 1);
    EXPECT_EQ(json_result_add_fields(doc, nullptr, "cpf"), -1);
    json_value* semRegistros = json_parse_mem("{'globals':{'_':0}}");
    EXPECT_EQ(json_result_add_fields(semRegistros, rows, "cpf"), -2);
    json_value_free(semRegistros);
    json_value_free(rows);
    json_value_free(doc);
    parser_finalize_modules();
}

TEST(CsvParser, GeneratedTemplate) {
    json_value* rows = parser_csv2json_in("Nome Cliente;CPF;\nAna;1;x\n", ';');
    EXPECT_EQ(toma(csv2json_generate_template(rows)),
              "{\n\t'globals':{'source':'parser_csv2json'},\n\t'keys':['Nome Cliente','CPF'],\n\t'fields':[\n"
              "\t\t\t{\n\t\t\t\t'csv_name':'Nome Cliente',\n\t\t\t\t'name':'nome_cliente',\n"
              "\t\t\t\t'formatting_function_calls':[{'function_definition_id':1}]\n\t\t\t},\n"
              "\t\t\t{\n\t\t\t\t'csv_name':'CPF',\n\t\t\t\t'name':'cpf',\n"
              "\t\t\t\t'formatting_function_calls':[{'function_definition_id':1}]\n\t\t\t}\n\t\t]\n}\n");
    json_value_free(rows);
    // A name past 139 characters is cut; letters from 0x80 up leave the field name.
    const std::string longo(150, 'A');
    rows = parser_csv2json_in(("Pre\xe7o;" + longo + "\n1;2\n").c_str(), ';');
    const std::string t = toma(csv2json_generate_template(rows));
    EXPECT_NE(t.find("'csv_name':'Pre\xe7o',\n\t\t\t\t'name':'preo'"), std::string::npos);
    EXPECT_NE(t.find("'" + longo.substr(0, 139) + "'"), std::string::npos);
    EXPECT_EQ(t.find(longo.substr(0, 140)), std::string::npos);
    json_value_free(rows);
}
