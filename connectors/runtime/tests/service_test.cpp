/*
 * Checks the service layer from several sides: calls made through argument lists, JSON text and
 * CGI requests, then parameter lists, the two kinds of listing and the form parser. A static table
 * of services feeds the calls, and its echoing handler returns the name and parameters it got, so
 * an expected JSON string shows both which service was picked and what reached it. Call results
 * pass through serializa, which frees them, so tests can compare vx_mem_count before and after.
 * CGI calls go through chamaCgi, which changes standard input and the environment of the whole
 * process for one call and then puts the input back.
 */
#include "conector_teste.h"
#include "query_params.h"
#include "service.h"
#include "vx_log.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using conector_teste::PastaDeTrabalho;

// Echoes the service's name and every parameter it was given, in list order.
json_value* ecoaServico(service_context*, const service* self, service_parameter_list* parametros) {
    json_value* r = json_object_new(4);
    json_object_add(r, "servico", json_string_new(self->name));
    // The list ends at the row whose name is null, so a service without parameters yields an
    // object with "servico" alone.
    for (service_parameter_list* p = parametros; p->name; ++p) json_object_add(r, p->name, json_string_new(p->value));
    return r;
}

// Used by "grupo" to show a call without an answer: the command line test then gets (null), while
// a JSON request still gets its entry, with an empty response.
json_value* semResposta(service_context*, const service*, service_parameter_list*) { return nullptr; }

// The values are, in order, name, label, description, type number, default, options and style.
const service_parameter parCpf{"cpf_cnpj_consumidor", "CPF/CNPJ", "Documento do consumidor.", 0, "", nullptr, nullptr};
const service_parameter parNome{"nome_consumidor", "Nome", "Nome do consumidor.", 0, "Consumidor", nullptr, nullptr};
// A pair of nulls ends the options. The ids T1 and FF are the values passed on; the second text is
// for display.
const service_option opcoesAliquota[] = {{"T1", "Tributado 18%"}, {"FF", "Substituicao"}, {nullptr, nullptr}};
// The style is JSON text in single quotes; the JSON definition gives it out as the object
// {"largura":4}.
const service_parameter parAliquota{"aliquota", "Aliquota", "Aliquota do item.", 4, "T1", opcoesAliquota,
                                    "{'largura':4}"};
const service_parameter parQuantidade{"quantidade", "Qtd", "Quantidade vendida.", 2, "1", nullptr, nullptr};
// Ends the parameter arrays below. They hold pointers, and their end is a pointer to this empty
// parameter, not a null pointer.
const service_parameter parFim{};

// The order here is the order in which the handler receives the parameters, whatever order the
// request names them in.
const service_parameter* const parametrosCupom[] = {&parCpf, &parNome, &parFim};
const service_parameter* const parametrosItem[] = {&parAliquota, &parQuantidade, &parFim};
const service_parameter* const parametrosAcao[] = {&parQuantidade, &parFim};

// Reached through the dotted name "grupo.acao". Like the outer table, it ends with an empty row.
const service servicosDoGrupo[] = {
    {"acao", "Acao", "Acao do grupo.", nullptr, ecoaServico, parametrosAcao, nullptr},
    {},
};

// The values are, in order, name, label, description, inner services, handler, parameters and
// style. leituraX has a null parameter array, which must work like an empty one. The tests count
// these rows and expect their texts byte for byte, so a new row changes both listings.
const service servicosTeste[] = {
    {"abreCupom", "Abre cupom", "Abre o cupom fiscal.", nullptr, ecoaServico, parametrosCupom, nullptr},
    {"vendeItem", "Vende item", "Registra um item.", nullptr, ecoaServico, parametrosItem, "formulario"},
    {"leituraX", "Leitura X", "Emite a leitura X.", nullptr, ecoaServico, nullptr, nullptr},
    {"grupo", "Grupo", "Servicos agrupados.", servicosDoGrupo, semResposta, nullptr, nullptr},
    {},
};

// The first value heads the JSON definition as its name; the second is the table that the calls
// search.
service_context contextoTeste{"impressora de teste", servicosTeste, nullptr};

// Takes over v and frees it once its text is made, so callers must not use the value afterwards. A
// null pointer becomes "(null)", which is not valid JSON and so can't be mistaken for a real
// answer.
std::string serializa(json_value* v) {
    if (!v) return "(null)";
    std::string r = conector_teste::toma(json_serialize(v));
    json_value_free(v);
    return r;
}

std::string chamaLinha(std::vector<std::string> args) {
    // The program name must go in before the pointers are gathered, because inserting moves the
    // strings and would leave earlier pointers stale. The vector is this function's own copy, so
    // the pointers stay good until the call returns.
    args.insert(args.begin(), "vxpdv");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The count leaves out the closing null, as in main: two arguments give a count of 3 and four
    // pointers.
    return serializa(service_cli_call(static_cast<int>(args.size()), argv.data(), &contextoTeste));
}

// The standard input read from a file for the life of the object.
class EntradaDeArquivo {
public:
    EntradaDeArquivo(const std::string& caminho, const std::string& conteudo) {
        FILE* f = std::fopen(caminho.c_str(), "wb");
        std::fwrite(conteudo.data(), 1, conteudo.size(), f);
        std::fclose(f);
        // A second descriptor keeps the old input open while descriptor 0 points at the file; the
        // destructor needs it to put the input back.
        salva_ = dup(0);
        const int fd = open(caminho.c_str(), O_RDONLY);
        dup2(fd, 0);
        close(fd);
        // The stream remembers an end of file met by an earlier read, and that mark would outlast
        // the change of descriptor.
        clearerr(stdin);
    }
    ~EntradaDeArquivo() {
        dup2(salva_, 0);
        close(salva_);
        // Reading the body to its end may have set the mark again, now on behalf of a file that is
        // gone.
        clearerr(stdin);
    }

private:
    int salva_ = -1;
};

// What one CGI call wrote to standard output, kept apart from the value it returned, here already
// as text.
struct ChamadaCgi {
    std::string saida;
    std::string resposta;
};

// Runs one CGI call. A null tipo or consulta removes the variable, which differs from setting it
// to an empty text.
ChamadaCgi chamaCgi(const char* tipo, const std::string& corpo, const char* consulta) {
    PastaDeTrabalho pasta;
    if (tipo) setenv("CONTENT_TYPE", tipo, 1); else unsetenv("CONTENT_TYPE");
    if (consulta) setenv("QUERY_STRING", consulta, 1); else unsetenv("QUERY_STRING");
    ChamadaCgi r;
    {
        // Declared after the folder and inside its own block, so standard input is back in place
        // before the folder object goes away.
        EntradaDeArquivo entrada(pasta.em("corpo"), corpo);
        testing::internal::CaptureStdout();
        json_value* v = service_cgi_call(&contextoTeste);
        // The capture ends before the value is turned into text, so saida holds what the call
        // itself printed.
        r.saida = testing::internal::GetCapturedStdout();
        r.resposta = serializa(v);
    }
    // Cleared so that later tests don't inherit the variables of this request.
    unsetenv("CONTENT_TYPE");
    unsetenv("QUERY_STRING");
    return r;
}

}  // namespace

TEST(ServicosChamada, CommandLineArgumentsPairedInOrder) {
    struct Caso {
        std::vector<std::string> args;
        const char* esperado;
    };
    // The cases fix several rules: the first of two equal names wins (Ana, not Bia), names must
    // match whole (leituraXY finds nothing), the short -c is not taken for --call, and --call wins
    // over --json-call even when it comes second. The pair "-l 1" ahead of --call does not get in
    // its way.
    const Caso casos[] = {
        {{"--call", "abreCupom", "--cpf_cnpj_consumidor", "123"},
         R"({"servico":"abreCupom","cpf_cnpj_consumidor":"123","nome_consumidor":"Consumidor"})"},
        {{"--call", "abreCupom", "--cpf_cnpj_consumidor"},
         R"({"servico":"abreCupom","cpf_cnpj_consumidor":"","nome_consumidor":"Consumidor"})"},
        {{"--call", "abreCupom", "--nome_consumidor", "Ana", "--nome_consumidor", "Bia"},
         R"({"servico":"abreCupom","cpf_cnpj_consumidor":"","nome_consumidor":"Ana"})"},
        {{"-c", "leituraX"}, "(null)"},
        {{"--call", "leituraX"}, R"({"servico":"leituraX"})"},
        {{"-l", "1", "--call", "grupo.acao", "--quantidade", "3"}, R"({"servico":"acao","quantidade":"3"})"},
        {{"--call", "leituraXY"}, "(null)"},
        {{"--call", "grupo.nada"}, "(null)"},
        {{"--call", "leituraX.acao"}, "(null)"},
        {{"--call", "grupo"}, "(null)"},
        {{}, "(null)"},
        {{"--json-call", "{'name':'leituraX'}"}, R"({"name":"leituraX","response":{"servico":"leituraX"}})"},
        {{"--json-call", "{'name':'leituraX'}", "--call", "vendeItem"},
         R"({"servico":"vendeItem","aliquota":"T1","quantidade":"1"})"},
    };
    const int antes = vx_mem_count();
    for (const Caso& c : casos) {
        std::string linha;
        for (const auto& a : c.args) linha += a + " ";
        EXPECT_EQ(chamaLinha(c.args), c.esperado) << linha;
    }
    // The count must be back at its start after the failed calls too, so a call that finds no
    // service may not keep memory.
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(ServicosChamada, JsonRequestsSingleAndArray) {
    struct Caso {
        const char* pedido;
        const char* esperado;
    };
    // Unknown names are dropped from an array, so three requests give two answers, and an array
    // with none left gives [] where a single unknown request gives null. Parameters count by name:
    // the list ['FF','3'] is passed over and the defaults T1 and 1 remain. Numbers become text,
    // true becomes "1", and an object becomes "", not the default. The undeclared 'outro' never
    // reaches the service.
    const Caso casos[] = {
        {"{'name':'leituraX'}", R"({"name":"leituraX","response":{"servico":"leituraX"}})"},
        {"[{'name':'leituraX'},{'name':'relatorioZ'},{'name':'grupo.acao','parameters':{'quantidade':5}}]",
         R"([{"name":"leituraX","response":{"servico":"leituraX"}},)"
         R"({"name":"grupo.acao","response":{"servico":"acao","quantidade":"5"}}])"},
        {"{'name':'vendeItem','parameters':['FF','3']}",
         R"({"name":"vendeItem","response":{"servico":"vendeItem","aliquota":"T1","quantidade":"1"}})"},
        {"{'name':'abreCupom','parameters':{'cpf_cnpj_consumidor':123,'nome_consumidor':{'a':1},'outro':'x'}}",
         R"({"name":"abreCupom","response":{"servico":"abreCupom","cpf_cnpj_consumidor":"123","nome_consumidor":""}})"},
        {"{'name':'vendeItem','parameters':{'quantidade':2.5,'aliquota':true}}",
         R"({"name":"vendeItem","response":{"servico":"vendeItem","aliquota":"1","quantidade":"2.5"}})"},
        {"{'name':'grupo'}", R"({"name":"grupo","response":""})"},
        {"[{'name':'nada'},3]", "[]"},
        {"{'nome':'leituraX'}", "(null)"},
        {"{'name':'relatorioZ'}", "(null)"},
        {"'leituraX'", "(null)"},
        {"{'name':", "(null)"},
    };
    const int antes = vx_mem_count();
    for (const Caso& c : casos) EXPECT_EQ(serializa(service_json_call(c.pedido, &contextoTeste)), c.esperado) << c.pedido;
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(ServicosChamada, CgiMultipartFormAndQueryString) {
    const int antes = vx_mem_count();
    // Expected on standard output even when no service is called, since the header goes before the
    // answer.
    const std::string cabecalho = "Content-Type: text/plain\r\n\r\n";

    // A multipart body; the query string is not read.
    const std::string multipart =
        "------X\nContent-Disposition: form-data; name=\"call\"\n\nabreCupom\n"
        "------X\nContent-Disposition: form-data; name=\"cpf_cnpj_consumidor\"\n\n999\n"
        "------X\nContent-Disposition: form-data; name=\"cpf_cnpj_consumidor\"\n\n111\n"
        "------X--\n";
    // The boundary is ----X, and the lines in the body put two more dashes before it, hence
    // ------X.
    ChamadaCgi r = chamaCgi("multipart/form-data; boundary=----X", multipart, "call=leituraX");
    EXPECT_EQ(r.saida, cabecalho);
    // Of the two values sent for the same field, 999 and 111, the first is kept, as on the command
    // line.
    EXPECT_EQ(r.resposta, R"({"servico":"abreCupom","cpf_cnpj_consumidor":"999","nome_consumidor":"Consumidor"})");

    // A form body, decoded; the query string is not read.
    r = chamaCgi("application/x-www-form-urlencoded", "call=abreCupom&nome_consumidor=Jo%C3%A3o+da+Silva%2B",
                 "call=leituraX");
    EXPECT_EQ(r.saida, cabecalho);
    // %C3%A3 turns into the two bytes of one UTF-8 letter, + into a space and %2B into a plus
    // sign. The text is not a raw string because it needs the \x escapes.
    EXPECT_EQ(r.resposta,
              "{\"servico\":\"abreCupom\",\"cpf_cnpj_consumidor\":\"\",\"nome_consumidor\":\"Jo\xC3\xA3o da Silva+\"}");

    // No body: the pairs come from the query string.
    r = chamaCgi(nullptr, "", "call=vendeItem&quantidade=2");
    EXPECT_EQ(r.saida, cabecalho);
    EXPECT_EQ(r.resposta, R"({"servico":"vendeItem","aliquota":"T1","quantidade":"2"})");

    // No body and no query string: no call, the header all the same.
    r = chamaCgi(nullptr, "", nullptr);
    EXPECT_EQ(r.saida, cabecalho);
    EXPECT_EQ(r.resposta, "(null)");
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(ServicosChamada, CgiBodyUpToOneMebibyte) {
    const int antes = vx_mem_count();
    std::string corpo = "call=leituraX&x=";
    // The 16 bytes already there count towards the size, so 1048560 letters are added and the body
    // is exactly 1048576 bytes long.
    corpo.resize(1024 * 1024, 'a');
    ChamadaCgi r = chamaCgi(nullptr, corpo, "call=vendeItem");
    // The body wins over the query string even without a content type, and x is left out because
    // leituraX declares no parameters.
    EXPECT_EQ(r.resposta, R"({"servico":"leituraX"})");

    // One byte over the limit refuses the whole request: the body is not cut short, and the query
    // string does not step in for it.
    corpo += 'a';
    r = chamaCgi(nullptr, corpo, "call=vendeItem");
    EXPECT_EQ(r.saida, "Content-Type: text/plain\r\n\r\n");
    EXPECT_EQ(r.resposta, "(null)");
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(ServicosParametros, ValuesDefaultsAndTypeLetters) {
    const service* cupom = service_find_func(servicosTeste, "abreCupom");
    // Comparing addresses shows that the search returns the row of the table itself, not a copy.
    ASSERT_EQ(cupom, &servicosTeste[0]);
    // The new list holds the defaults, as no request has filled it yet; it is given back with
    // service_parameters_free.
    service_parameter_list* lista = service_get_parameter_list(cupom);
    EXPECT_STREQ(service_get_parameter_value(lista, "nome_consumidor"), "Consumidor");
    EXPECT_STREQ(service_get_parameter_value(lista, "cpf_cnpj_consumidor"), "");
    // An unknown name yields an empty text, not null, so callers can use the result without a
    // check.
    const char* desconhecido = service_get_parameter_value(lista, "aliquota");
    ASSERT_NE(desconhecido, nullptr);
    EXPECT_STREQ(desconhecido, "");
    EXPECT_STREQ(service_get_parameter_value(nullptr, "nome_consumidor"), "");
    EXPECT_EQ(service_parameters_free(lista), 0);
    EXPECT_EQ(service_parameters_free(nullptr), 0);

    // A service without parameters gets the ending row only.
    service_parameter_list* vazia = service_get_parameter_list(service_find_func(servicosTeste, "leituraX"));
    EXPECT_EQ(vazia[0].name, nullptr);
    service_parameters_free(vazia);

    // Numbers outside 0 to 4, here 5 and -1, fall back to the letter S.
    const std::pair<int, char> letras[] = {{0, 'S'}, {1, 'I'}, {2, 'N'}, {3, 'B'}, {4, 'O'}, {5, 'S'}, {-1, 'S'}};
    for (auto [tipo, letra] : letras) EXPECT_EQ(service_type(tipo), letra) << tipo;

    // Arrays rather than literals, because the list holds pointers to writable text.
    char call[] = "call", valor[] = "x", outro[] = "outro";
    char* pares[] = {call, valor, outro, nullptr};
    EXPECT_STREQ(get_value_from_list(pares, "call"), "x");
    // The name is there but null follows it in place of a value, so the lookup gives null, unlike
    // service_get_parameter_value.
    EXPECT_EQ(get_value_from_list(pares, "outro"), nullptr);
}

TEST(ServicosDefinicao, ListingForPeopleByteForByte) {
    // Names are padded to 10 characters and labels to 15, but a longer name such as
    // cpf_cnpj_consumidor is kept whole. The services inside "grupo" are not listed.
    const char esperado[] =
        "\n\tFuncao: \"Abre cupom\" (abreCupom)\n"
        "\tDescricao: Abre o cupom fiscal.\n"
        "\tParametros:\n"
        "\t\t(S) cpf_cnpj_consumidor - CPF/CNPJ        - Documento do consumidor.\n"
        "\t\t(S) nome_consumidor - Nome            - Nome do consumidor.\n"
        "\n\tFuncao: \"Vende item\" (vendeItem)\n"
        "\tDescricao: Registra um item.\n"
        "\tParametros:\n"
        "\t\t(O) aliquota   - Aliquota        - Aliquota do item.\n"
        "\t\t\t(T1) - Tributado 18%\n"
        "\t\t\t(FF) - Substituicao\n"
        "\t\t(N) quantidade - Qtd             - Quantidade vendida.\n"
        "\n\tFuncao: \"Leitura X\" (leituraX)\n"
        "\tDescricao: Emite a leitura X.\n"
        "\tParametros:\n"
        "\n\tFuncao: \"Grupo\" (grupo)\n"
        "\tDescricao: Servicos agrupados.\n"
        "\tParametros:\n";
    testing::internal::CaptureStdout();
    const int n = service_show_definitions(&contextoTeste);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), esperado);
    // The rows of the outer table: grupo.acao is not counted.
    EXPECT_EQ(n, 4);
    service_context semTabela{"vazio", nullptr, nullptr};
    EXPECT_EQ(service_show_definitions(&semTabela), -1);
    EXPECT_EQ(service_show_definitions(nullptr), -1);
}

TEST(ServicosDefinicao, JsonDefinitionByteForByte) {
    const int antes = vx_mem_count();
    // Unlike the listing for people, this one goes into "grupo". Missing parts leave out their
    // key, as with the parameters of leituraX, and defaults are not given. A style that is not
    // JSON, "formulario", stays a text.
    const char esperado[] =
        R"({"name":"impressora de teste","services":[)"
        R"({"name":"abreCupom","label":"Abre cupom","description":"Abre o cupom fiscal.","parameters":[)"
        R"({"name":"cpf_cnpj_consumidor","label":"CPF/CNPJ","description":"Documento do consumidor.","type":0},)"
        R"({"name":"nome_consumidor","label":"Nome","description":"Nome do consumidor.","type":0}]},)"
        R"({"name":"vendeItem","label":"Vende item","description":"Registra um item.","style":"formulario",)"
        R"("parameters":[{"name":"aliquota","label":"Aliquota","description":"Aliquota do item.","type":4,)"
        R"("style":{"largura":4},"options":[{"id":"T1","value":"Tributado 18%"},{"id":"FF","value":"Substituicao"}]},)"
        R"({"name":"quantidade","label":"Qtd","description":"Quantidade vendida.","type":2}]},)"
        R"({"name":"leituraX","label":"Leitura X","description":"Emite a leitura X."},)"
        R"({"name":"grupo","label":"Grupo","description":"Servicos agrupados.","services":[)"
        R"({"name":"acao","label":"Acao","description":"Acao do grupo.","parameters":[)"
        R"({"name":"quantidade","label":"Qtd","description":"Quantidade vendida.","type":2}]}]}]})";
    EXPECT_EQ(conector_teste::toma(service_json_definition(&contextoTeste)), esperado);
    service_context semTabela{"vazio", nullptr, nullptr};
    EXPECT_EQ(conector_teste::toma(service_json_definition(&semTabela)), "[]");
    EXPECT_EQ(conector_teste::toma(service_json_definition(nullptr)), "[]");
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(ServicosFormulario, PairsCutAtSeparatorsAndDecoded) {
    struct Caso {
        const char* texto;
        std::vector<std::string> esperado;
    };
    // A broken escape stays as it is (50%), a line end stops the parsing so b=2 is lost, and an
    // empty text gives one empty entry rather than none.
    const Caso casos[] = {
        {"a=1&b=2", {"a", "1", "b", "2"}},
        {"a=1&b=", {"a", "1", "b", ""}},
        {"n=%41%4a+x%2B&m=50%", {"n", "AJ x+", "m", "50%"}},
        {"a=1\r\nb=2", {"a", "1"}},
        {"", {""}},
    };
    for (const Caso& c : casos) {
        // The parser takes writable text, so the literal is copied; the copy stays alive until the
        // entries have been read.
        std::string copia = c.texto;
        param_list l = tokenizer_params(copia.data());
        std::vector<std::string> obtido;
        int i = 0;
        for (; l[i]; ++i) obtido.emplace_back(l[i]);
        // Two nulls end the list. A reader stepping by name and value then still meets a null name
        // after an odd number of entries.
        EXPECT_EQ(l[i + 1], nullptr);
        EXPECT_EQ(obtido, c.esperado) << c.texto;
        vx_free(l);
    }
    std::string longo;
    for (int i = 0; i < 15; ++i) longo += "c" + std::to_string(i) + "=" + std::to_string(i) + "&";
    param_list l = tokenizer_params(longo.data());
    int n = 0;
    while (l[n]) ++n;
    // 15 pairs give 30 entries, and the & at the end opens one more, empty, at index 30. The last
    // name, c14, is at 2 * 14 = 28.
    EXPECT_EQ(n, 31);
    EXPECT_STREQ(l[28], "c14");
    EXPECT_STREQ(l[30], "");
    vx_free(l);
    // Null text still gives a list that can be walked and must be freed.
    param_list nada = tokenizer_params(nullptr);
    EXPECT_EQ(nada[0], nullptr);
    EXPECT_EQ(nada[1], nullptr);
    vx_free(nada);
}
