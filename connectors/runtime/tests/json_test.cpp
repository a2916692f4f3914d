#include "conector_teste.h"
#include "json.h"
#include "json_parse.h"
#include "vx_log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

namespace {

using conector_teste::PastaDeTrabalho;

// The tree written back, or "(null)" when the parse failed; the error lines beside it.
struct Leitura {
    std::string texto;
    std::string erros;
};

Leitura leJson(const std::string& entrada) {
    testing::internal::CaptureStderr();
    json_value* v = json_parse_mem(entrada.c_str());
    Leitura r;
    r.erros = testing::internal::GetCapturedStderr();
    if (!v) {
        r.texto = "(null)";
        return r;
    }
    char* t = json_serialize(v);
    r.texto = t;
    vx_free(t);
    json_value_free(v);
    return r;
}

std::string serializado(json_value* v) {
    char* t = json_serialize(v);
    std::string r = t;
    vx_free(t);
    return r;
}

// The text written to that file and read back from it by the stream parser.
json_value* doArquivo(const std::string& arquivo, const std::string& texto) {
    FILE* f = std::fopen(arquivo.c_str(), "wb");
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    f = std::fopen(arquivo.c_str(), "rb");
    json_value* v = json_parse_file(f);
    std::fclose(f);
    return v;
}

// Our parser reads true and false as 1 and 0.
void booleanosComoNumeros(nlohmann::json& j) {
    if (j.is_boolean())
        j = j.get<bool>() ? 1 : 0;
    else if (j.is_structured())
        for (auto& e : j) booleanosComoNumeros(e);
}

}  // namespace

TEST(JsonParser, LanguageAndErrorLines) {
    struct Caso {
        std::string entrada;
        std::string texto;
        std::string erros;
    };
    const Caso casos[] = {
        {"{}", "{}", ""},
        {"{,}", "(null)", "1 - syntax error, unexpected ',', expecting JSON_STRING or '}'\n"},
        {"[]", "[]", ""},
        {"[1,]", "(null)", "1 - syntax error, unexpected ']'\n"},
        {"[1 2]", "(null)", "1 - syntax error, unexpected JSON_INTEGER, expecting ',' or ']'\n"},
        {"", "(null)", "1 - syntax error, unexpected $end\n"},
        {"1 2", "(null)", "1 - syntax error, unexpected JSON_INTEGER, expecting $end\n"},
        {"{\"a\" 1}", "(null)", "1 - syntax error, unexpected JSON_INTEGER, expecting ':'\n"},
        {"[,1]", "[1]", ""},
        {"[,]", "(null)", "1 - syntax error, unexpected ']'\n"},
        {"[1,,2]", "(null)", "1 - syntax error, unexpected ','\n"},
        {"{\"a\":1,\"a\":2}", "{\"a\":2}", ""},
        {"{\"a\":1,\"b\":[1,{\"c\":null}],\"a\":{\"d\":2}}", "{\"a\":{\"d\":2},\"b\":[1,{\"c\":null}]}", ""},
        {"[0012,-.5,.5,1.50,-7,-00,00.25]", "[12,-0.5,0.5,1.50,-7,-0,0.25]", ""},
        {"1e5", "1e5", ""},
        {"1e", "(null)", "1 - syntax error, unexpected $undefined, expecting $end\n"},
        {"[true,TRUE,false,FALSE,null,NULL]", "[1,1,0,0,null,null]", ""},
        {"[True]", "(null)", "1 - syntax error, unexpected $undefined, expecting ',' or ']'\n"},
        {"42", "42", ""},
        {"'texto'", "\"texto\"", ""},
        {"null", "null", ""},
        {"|[1|,|2]|", "[1,2]", ""},
        {"[1,\n// comentario\n2]", "[1,2]", ""},
        {"[1,\n\n}", "(null)", "3 - syntax error, unexpected '}'\n"},
        {"[\"a\nb\",\n]", "(null)", "3 - syntax error, unexpected ']'\n"},
        {"//x", "(null)", "1 - syntax error, unexpected $undefined\n"},
        {"[1]//fim\n", "[1]", ""},
        {"['a\"b']", "[\"a\\\"b\"]", ""},
        {"[\"b\\\"c\"]", "[\"b\\\"c\"]", ""},
        {"[\"\\\"\\\"x\\\"\"]", "[\"\\\"\\\"x\\\"\"]", ""},
        {"[\"\\u00e9x\\ud83d\\ude00\\ud83d\"]", "[\"\xc3\xa9x\xf0\x9f\x98\x80\xef\xbf\xbd\"]", ""},
        {"[\"a\\nb\",\"c\\\\d\",'e\\'','\\/\\q']", "[\"a\\nb\",\"c\\\\d\",\"e'\",\"/q\"]", ""},
        {"['e\\']", "(null)", "1 - syntax error, unexpected $undefined, expecting ',' or ']'\n"},
        {"[\"\\u12\"]", "[\" \"]", ""},
        {"[\"S\xe3o\"]", "[\"S\xc3\xa3o\"]", ""},
        {"[\xff]", "(null)", "1 - syntax error, unexpected $undefined, expecting ',' or ']'\n"},
        {"[\"aberta]", "(null)", "1 - syntax error, unexpected $undefined, expecting ',' or ']'\n"},
    };
    const int antes = vx_mem_count();
    for (const Caso& c : casos) {
        const int antesDoCaso = vx_mem_count();
        const Leitura r = leJson(c.entrada);
        EXPECT_EQ(vx_mem_count(), antesDoCaso) << c.entrada;
        EXPECT_EQ(r.texto, c.texto) << c.entrada;
        EXPECT_EQ(r.erros, c.erros) << c.entrada;
    }
    // Failed parses leave nothing behind.
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(JsonParser, TypesAndTextsOfTheValues) {
    json_value* v = json_parse_mem("{'a':'x\"y', \"n\":1.5, \"i\":0012, \"b\":TRUE, \"z\":NULL, \"l\":[]}");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(json_get_string(json_object_find(v, "a")), "x\"y");
    EXPECT_EQ(json_get_type(json_object_find(v, "n")), JSON_TYPE_NUMBER);
    EXPECT_DOUBLE_EQ(json_get_double(json_object_find(v, "n")), 1.5);
    EXPECT_EQ(json_get_type(json_object_find(v, "i")), JSON_TYPE_INTEGER);
    EXPECT_STREQ(json_get_string(json_object_find(v, "i")), "0012");
    EXPECT_EQ(json_get_type(json_object_find(v, "b")), JSON_TYPE_BOOLEAN);
    EXPECT_EQ(json_get_boolean(json_object_find(v, "b")), 1);
    EXPECT_EQ(json_get_type(json_object_find(v, "z")), JSON_TYPE_NULL);
    EXPECT_EQ(json_get_type(json_object_find(v, "l")), JSON_TYPE_ARRAY);
    EXPECT_EQ(json_array_length(json_object_find(v, "l")), 0);
    EXPECT_EQ(json_object_length(v), 6);
    json_value_free(v);
}

TEST(JsonParser, DeepNestingGrowsUntilTheGrammarsLimit) {
    const int antes = vx_mem_count();
    const std::string fundo = std::string(3000, '[') + "1" + std::string(3000, ']');
    json_value* v = json_parse_mem(fundo.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(serializado(v), fundo);
    json_value_free(v);

    const std::string demais = std::string(10000, '[') + std::string(10000, ']');
    testing::internal::CaptureStderr();
    EXPECT_EQ(json_parse_mem(demais.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "1 - memory exhausted\n");
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(JsonParser, FromAStreamLikeFromMemory) {
    PastaDeTrabalho pasta;
    const std::string casos[] = {
        "{\"a\":[1,2,{'b':\"c\\\"d\"}]}\n",
        "'ab\\'",      // the quote escaped: unterminated
        "'ab\\",       // unterminated either way
        "[\"x\\\"\"]",  // an escaped quote at the end
    };
    for (const std::string& texto : casos) {
        const std::string arquivo = pasta.em("entrada.json");
        FILE* f = std::fopen(arquivo.c_str(), "wb");
        std::fwrite(texto.data(), 1, texto.size(), f);
        std::fclose(f);
        f = std::fopen(arquivo.c_str(), "rb");
        testing::internal::CaptureStderr();
        json_value* doArquivo = json_parse_file(f);
        const std::string errosArquivo = testing::internal::GetCapturedStderr();
        std::fclose(f);
        const Leitura daMemoria = leJson(texto);
        EXPECT_EQ(doArquivo ? serializado(doArquivo) : "(null)", daMemoria.texto) << texto;
        EXPECT_EQ(errosArquivo, daMemoria.erros) << texto;
        json_value_free(doArquivo);
    }
    EXPECT_EQ(leJson("'ab\\''").texto, "\"ab'\"");
}

// A stream is read in blocks of 64 KiB: a backslash at the end of one, its quote at the
// start of the next.
TEST(JsonParser, BackslashesAcrossTheStreamsBlocks) {
    PastaDeTrabalho pasta;
    for (const std::string& depois : {std::string("\"b"), std::string("xb")}) {
        std::string texto = "[\"";
        texto += std::string(65536 - 1 - texto.size(), 'a');
        texto += "\\" + depois + "\"]";
        ASSERT_EQ(texto[65535], '\\');
        json_value* lidoDoArquivo = doArquivo(pasta.em("blocos.json"), texto);
        json_value* daMemoria = json_parse_mem(texto.c_str());
        ASSERT_NE(lidoDoArquivo, nullptr);
        ASSERT_NE(daMemoria, nullptr);
        EXPECT_EQ(serializado(lidoDoArquivo), serializado(daMemoria));
        // The escape is read across the blocks' border.
        EXPECT_EQ(std::string(json_get_string(json_array_index(daMemoria, 0))).substr(65532),
                  depois[0] == '"' ? "a\"b" : "axb");
        json_value_free(lidoDoArquivo);
        json_value_free(daMemoria);
    }
}

TEST(JsonParser, AgreesWithAnIndependentReader) {
    // Standard JSON without escapes, which both languages read alike.
    std::mt19937 gerador(37);
    std::function<std::string(int)> valor = [&](int fundo) -> std::string {
        const int tipo = static_cast<int>(gerador() % (fundo > 3 ? 5 : 7));
        switch (tipo) {
        case 0: return std::to_string(static_cast<int>(gerador() % 200000) - 100000);
        case 1: return std::to_string(gerador() % 1000) + "." + std::to_string(gerador() % 100 + 1);
        case 2: return gerador() % 2 ? "true" : "false";
        case 3: return "null";
        case 4: return "\"texto " + std::to_string(gerador() % 50) + "\"";
        case 5: {
            std::string s = "[";
            const int n = static_cast<int>(gerador() % 5);
            for (int i = 0; i < n; ++i) {
                s += i ? "," : "";
                s += valor(fundo + 1);
            }
            return s + "]";
        }
        default: {
            std::string s = "{";
            const int n = static_cast<int>(gerador() % 5) + 1;
            for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "\"k" + std::to_string(i) + "\":" + valor(fundo + 1);
            return s + "}";
        }
        }
    };
    for (int i = 0; i < 200; ++i) {
        std::string texto = "[";
        texto += valor(0);
        texto += ",";
        texto += valor(0);
        texto += "]";
        json_value* v = json_parse_mem(texto.c_str());
        ASSERT_NE(v, nullptr) << texto;
        nlohmann::json esperado = nlohmann::json::parse(texto);
        booleanosComoNumeros(esperado);
        EXPECT_EQ(nlohmann::json::parse(serializado(v)), esperado) << texto;
        json_value_free(v);
    }
}

// Texts with every character a JSON writer must escape, written by our serializer and by an
// independent one, read back by both readers: each gets the text it was given.
TEST(JsonValores, EscapedTextsReadBackByBothReaders) {
    std::string controles;
    for (char c = 1; c < 0x20; ++c) controles += c;
    const std::string textos[] = {
        "O\"Brien",         "c:\\pasta\\",        "a\tb",        "linha\r\nseguinte", "fim\n",
        controles + "\x7f", "S\xc3\xa3o Jo\xc3\xa3o", "\xf0\x9f\x98\x80 e \xe2\x82\xac", "/\\u0041\\\"", "",
    };
    PastaDeTrabalho pasta;
    auto textoDe = [](json_value* v) { return std::string(v ? json_get_string(v) : "(ausente)"); };
    for (const std::string& t : textos) {
        json_value* o = json_object_new(2);
        json_object_add(o, t.c_str(), json_string_new(t.c_str()));
        json_object_add(o, "lista", json_parse_mem("[]"));
        json_array_add(json_object_find(o, "lista"), json_string_new(t.c_str()));
        const std::string nosso = serializado(o);
        EXPECT_EQ(textoDe(json_object_find(o, t.c_str())), t);  // stored value unchanged
        json_value_free(o);

        const nlohmann::json esperado = {{t, t}, {"lista", {t}}};
        ASSERT_NO_THROW(EXPECT_EQ(nlohmann::json::parse(nosso), esperado) << nosso) << nosso;
        // Read back by our parser, from memory and from a file, from our text and from the
        // independent writer's (UTF-8 as it is, and everything beyond ASCII as \u escapes).
        for (const std::string& texto : {nosso, esperado.dump(), esperado.dump(-1, ' ', true)}) {
            json_value* lido = json_parse_mem(texto.c_str());
            ASSERT_NE(lido, nullptr) << texto;
            EXPECT_EQ(textoDe(json_object_find(lido, t.c_str())), t) << texto;
            EXPECT_EQ(textoDe(json_array_index(json_object_find(lido, "lista"), 0)), t) << texto;
            json_value_free(lido);
            lido = doArquivo(pasta.em("texto.json"), texto);
            ASSERT_NE(lido, nullptr) << texto;
            EXPECT_EQ(textoDe(json_object_find(lido, t.c_str())), t) << texto;
            json_value_free(lido);
        }
    }
}

TEST(JsonValores, SerializerGoldenTexts) {
    json_value* o = json_object_new(0);
    EXPECT_EQ(o->capacity, 1);
    char aspas[] = "a\"b";
    json_value* s = json_string_new(aspas);
    json_object_add(o, "texto", s);
    json_object_add(o, "cha\"ve", json_integer_new(-7));
    json_object_add(o, "numero", json_number_new(1.5));
    json_object_add(o, "verdade", json_value_new(JSON_TYPE_BOOLEAN, "1"));
    json_object_add(o, "nada", json_value_new(JSON_TYPE_NULL, "null"));
    json_value* lista = json_array_new(1);
    json_array_add(lista, json_string_new("c:\\pasta\nlinha"));
    json_array_add(lista, json_array_new(0));
    json_array_add(lista, json_object_new(0));
    json_object_add(o, "lista", lista);
    EXPECT_EQ(serializado(o), "{\"texto\":\"a\\\"b\",\"cha\\\"ve\":-7,\"numero\":1.500000,\"verdade\":1,"
                              "\"nada\":null,\"lista\":[\"c:\\\\pasta\\nlinha\",[],{}]}");
    // The stored texts are left as they were.
    EXPECT_STREQ(json_get_string(s), "a\"b");
    EXPECT_NE(json_object_find(o, "cha\"ve"), nullptr);

    int alvo = 0;
    json_value* p = json_value_new(JSON_TYPE_POINTER, &alvo);
    EXPECT_EQ(serializado(p), std::to_string(reinterpret_cast<intptr_t>(&alvo)));
    json_value_free(p);
    EXPECT_EQ(json_value_new(9, "x"), nullptr);
    EXPECT_EQ(json_value_new(JSON_TYPE_OBJECT, o), o);
    char* nulo = json_serialize(nullptr);
    EXPECT_STREQ(nulo, "null");
    vx_free(nulo);

    PastaDeTrabalho pasta;
    EXPECT_EQ(json_serialize_file(o, pasta.em("saida.json").c_str()), static_cast<int>(serializado(o).size()));
    EXPECT_EQ(conector_teste::leArquivo(pasta.em("saida.json")), serializado(o));
    EXPECT_EQ(json_serialize_file(o, pasta.em("falta/saida.json").c_str()), -1);
    json_value_free(o);
}

TEST(JsonValores, ObjectsKeepPlacesAndCounts) {
    const int antes = vx_mem_count();
    json_value* o = json_object_new(2);
    EXPECT_EQ(json_object_add(o, "a", json_integer_new(1)), 1);
    EXPECT_EQ(json_object_add(o, "b", json_integer_new(2)), 2);
    EXPECT_EQ(json_object_add(o, "c", json_integer_new(3)), 3);
    EXPECT_EQ(json_object_add(o, "b", json_string_new("novo")), 3);
    EXPECT_EQ(serializado(o), "{\"a\":1,\"b\":\"novo\",\"c\":3}");
    EXPECT_EQ(json_object_remove(o, "x"), 0);
    EXPECT_EQ(json_object_remove(o, "a"), 1);
    EXPECT_EQ(serializado(o), "{\"b\":\"novo\",\"c\":3}");
    EXPECT_EQ(json_object_remove(nullptr, "a"), -1);
    json_value* lista = json_array_new(2);
    EXPECT_EQ(json_object_remove(lista, "a"), -2);
    EXPECT_EQ(json_object_add(lista, "a", nullptr), -1);
    EXPECT_EQ(json_array_add(o, nullptr), -1);
    EXPECT_EQ(json_array_add(lista, json_integer_new(5)), 1);
    EXPECT_EQ(json_array_index(lista, 1), nullptr);  // index equal to the length
    EXPECT_EQ(json_array_index(lista, -1), nullptr);
    EXPECT_EQ(json_array_index(o, 0), nullptr);
    EXPECT_EQ(json_object_find(lista, "a"), nullptr);
    EXPECT_EQ(json_object_find(o, nullptr), nullptr);

    auto paraNoC = [](const char* nome, json_value*, void*) { return std::strcmp(nome, "c") == 0 ? 1 : 0; };
    EXPECT_EQ(json_object_iter(o, paraNoC, nullptr), 1);
    EXPECT_EQ(json_object_iter(o, [](const char*, json_value*, void*) { return 0; }, nullptr), 2);
    EXPECT_EQ(json_object_iter(nullptr, paraNoC, nullptr), -1);
    EXPECT_EQ(json_object_iter(lista, paraNoC, nullptr), -2);
    EXPECT_EQ(json_array_iter(lista, [](json_value*, void*) { return 0; }, nullptr), 1);
    EXPECT_EQ(json_array_iter(o, [](json_value*, void*) { return 0; }, nullptr), -2);

    json_value* i = json_value_new(JSON_TYPE_STRING, "12ab");
    EXPECT_EQ(json_get_int(i), 12);
    json_value* n = json_value_new(JSON_TYPE_NUMBER, "1.5");
    EXPECT_EQ(json_get_int(n), 1);
    json_value* b = json_value_new(JSON_TYPE_BOOLEAN, "1");
    EXPECT_EQ(json_get_int(b), 0);
    EXPECT_DOUBLE_EQ(json_get_double(i), 0);
    EXPECT_EQ(json_get_boolean(n), 0);
    EXPECT_STREQ(json_get_string(lista), "");
    EXPECT_EQ(json_get_type(nullptr), JSON_TYPE_NULL);
    for (json_value* v : {i, n, b, lista, o}) json_value_free(v);
    EXPECT_EQ(json_value_free(nullptr), 0);
    EXPECT_EQ(vx_mem_count(), antes);
}

// An allocator without block headers (ThreadSanitizer's) hands out blocks of one size side
// by side, from the last given back. Two neighbours given back last, in either order, may
// put a value's text right after its record, where the parser's scalars keep theirs.
TEST(JsonValores, TextRightAfterItsRecordIsFreedWithIt) {
    const int antes = vx_mem_count();
    for (int n = 1; n < 48; ++n) {
        const std::string texto(n, 'x');  // before the blocks: it takes one of their size
        for (const bool depoisPrimeiro : {false, true}) {
            std::vector<char*> blocos;
            blocos.reserve(64);
            for (int i = 0; i < 64; ++i) blocos.push_back(static_cast<char*>(std::malloc(sizeof(json_value))));
            std::sort(blocos.begin(), blocos.end());
            auto vizinho = std::adjacent_find(blocos.begin(), blocos.end(),
                                              [](char* a, char* b) { return a + sizeof(json_value) == b; });
            char* antesDoPar = vizinho == blocos.end() ? nullptr : *vizinho;
            char* depoisDoPar = antesDoPar ? antesDoPar + sizeof(json_value) : nullptr;
            for (char* b : blocos)
                if (b != antesDoPar && b != depoisDoPar) std::free(b);
            std::free(depoisPrimeiro ? depoisDoPar : antesDoPar);
            std::free(depoisPrimeiro ? antesDoPar : depoisDoPar);
            json_value* v = json_string_new(texto.c_str());
            EXPECT_STREQ(json_get_string(v), texto.c_str());
            json_value_free(v);
            EXPECT_EQ(vx_mem_count(), antes) << n << (depoisPrimeiro ? " (second first)" : " (first first)");
        }
    }
}

TEST(JsonValores, LargeObjectsFindByTheStoredNames) {
    json_value* o = json_object_new(2);
    for (int i = 0; i < 1000; ++i) json_object_add(o, std::string("m").append(std::to_string(i)).c_str(), json_integer_new(i));
    json_object_add(o, "a\"b", json_integer_new(-1));
    json_object_add(o, "a b", json_integer_new(-2));
    EXPECT_EQ(json_object_add(o, "m500", json_integer_new(5000)), 1002);
    EXPECT_EQ(json_get_int(json_object_find(o, "m500")), 5000);
    EXPECT_EQ(json_get_int(json_object_find(o, "a\"b")), -1);
    EXPECT_EQ(json_object_find(o, "m1000"), nullptr);

    char* t = json_serialize(o);  // the names stay as they were stored
    vx_free(t);
    EXPECT_EQ(json_get_int(json_object_find(o, "a\"b")), -1);
    EXPECT_EQ(json_object_remove(o, "a\"b"), 1);
    EXPECT_EQ(json_object_find(o, "a\"b"), nullptr);
    EXPECT_EQ(json_get_int(json_object_find(o, "a b")), -2);
    EXPECT_EQ(json_object_remove(o, "m0"), 1);
    EXPECT_EQ(json_get_int(json_object_find(o, "m999")), 999);
    EXPECT_EQ(json_object_length(o), 1000);
    json_value_free(o);
}

TEST(JsonValores, CloneListsAndOutline) {
    // An empty object reads back like any other.
    json_value* vazio = json_object_new(2);
    testing::internal::CaptureStderr();
    json_value* copiaVazia = json_clone(vazio);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(copiaVazia, nullptr);
    EXPECT_EQ(json_get_type(copiaVazia), JSON_TYPE_OBJECT);
    EXPECT_EQ(json_object_length(copiaVazia), 0);
    json_value_free(copiaVazia);
    json_value_free(vazio);
    EXPECT_EQ(json_clone(nullptr), nullptr);

    json_value* v = json_parse_mem("{'b':TRUE,'s':'x\\\\y'}");
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(json_get_string(json_object_find(v, "s")), "x\\y");
    json_value* copia = json_clone(v);
    ASSERT_NE(copia, nullptr);
    EXPECT_EQ(json_get_type(json_object_find(copia, "b")), JSON_TYPE_INTEGER);
    EXPECT_STREQ(json_get_string(json_object_find(copia, "s")), "x\\y");
    json_value_free(copia);

    char nA[] = "a", nZ[] = "z", manter[] = "fica", nQ[] = "q";
    char* lista[] = {nA, nullptr, nZ, manter, nQ, nullptr, nullptr};
    json_value* o = json_parse_mem("{'a':'1','q':2}");
    EXPECT_EQ(json_make_list_param(o, lista), 3);
    EXPECT_EQ(lista[1], json_get_string(json_object_find(o, "a")));  // points into the tree
    EXPECT_STREQ(lista[3], "fica");
    EXPECT_STREQ(lista[5], "2");
    char* semNome[] = {nullptr, nullptr};
    EXPECT_EQ(json_make_list_param(o, semNome), 0);
    EXPECT_EQ(json_make_list_param(nullptr, lista), -1);
    json_value* arr = json_array_new(1);
    EXPECT_EQ(json_make_list_param(arr, lista), -2);
    json_value_free(arr);

    char k1[] = "k", v1[] = "primeiro", k2[] = "k", v2[] = "segundo";
    char* dupla[] = {k1, v1, k2, v2, nullptr};
    EXPECT_STREQ(json_get_list_param(dupla, "k"), "primeiro");
    EXPECT_STREQ(json_get_list_param(dupla, "x"), "");
    EXPECT_EQ(json_get_list_param(nullptr, "k"), nullptr);
    EXPECT_EQ(json_get_list_param(dupla, nullptr), nullptr);

    char c1[] = "nome", c2[] = "Ana", c3[] = "vazio";
    char* pares[] = {c1, c2, c3, nullptr, nullptr};
    json_value* feito = json_object_new_list(pares);
    EXPECT_EQ(serializado(feito), "{\"nome\":\"Ana\"}");
    EXPECT_EQ(json_object_new_list(nullptr), nullptr);

    testing::internal::CaptureStdout();
    json_value* arvore = json_parse_mem("{'l':[1,'t'],'n':null}");
    json_show_value(arvore);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "OBJECT: \n\tKEY: l\n\t\tARRAY: \n\t\t\tINTEGER: 1\n\t\t\tSTRING: t\n\tKEY: n\n\t\tNULL: NULL\n");
    EXPECT_STREQ(json_type2txt(3), "STRING");
    EXPECT_STREQ(json_type2txt(8), "### tipo invalido ###");
    for (json_value* x : {v, o, feito, arvore}) json_value_free(x);
}

// Every text RFC 8259 allows reads, empty objects and exponents included, and is written back
// as the same JSON (booleans as 1 and 0), from memory and from a file alike.
TEST(JsonParser, ReadsEveryStandardText) {
    const std::string textos[] = {
        "{}",
        "[{}]",
        "{\"a\":{}}",
        "{\"a\":{},\"b\":[],\"c\":[{},[],{\"d\":{}}]}",
        "1e5",
        "-0.5E-3",
        "[1E+2,0e0,-0,0.0,1.5e-10,2E-0,12e012]",
        "[1.7976931348623157e308,5e-324,-1e-7]",
        " \t\r\n{ \"a\" : [ 1 , 2 ] ,\"b\":{ } }\n ",
        "\"\\u00e9\\\"\\\\\\/\\b\\f\\n\\r\\t\"",
        "{\"\":0}",
        "[true,false,null]",
        "\"S\xc3\xa3o \xe2\x82\xac\"",
        "{\"leitores\":[{\"nro\":\"1\",\"extra\":{},\"peso\":1.5e3}]}",
    };
    PastaDeTrabalho pasta;
    for (const std::string& texto : textos) {
        const Leitura r = leJson(texto);
        EXPECT_EQ(r.erros, "") << texto;
        ASSERT_NE(r.texto, "(null)") << texto;
        nlohmann::json esperado = nlohmann::json::parse(texto);
        booleanosComoNumeros(esperado);
        ASSERT_NO_THROW(EXPECT_EQ(nlohmann::json::parse(r.texto), esperado) << texto << " -> " << r.texto) << r.texto;

        json_value* lidoDoArquivo = doArquivo(pasta.em("padrao.json"), texto);
        ASSERT_NE(lidoDoArquivo, nullptr) << texto;
        EXPECT_EQ(serializado(lidoDoArquivo), r.texto) << texto;
        json_value_free(lidoDoArquivo);
    }
    // An empty object is a container like any other: members can be added, and it clones.
    json_value* v = json_parse_mem("{\"a\":{}}");
    ASSERT_NE(v, nullptr);
    json_value* vazio = json_object_find(v, "a");
    EXPECT_EQ(json_get_type(vazio), JSON_TYPE_OBJECT);
    EXPECT_EQ(json_object_length(vazio), 0);
    json_value* copia = json_clone(vazio);
    ASSERT_NE(copia, nullptr);
    EXPECT_EQ(serializado(copia), "{}");
    json_value_free(copia);
    EXPECT_EQ(json_object_add(vazio, "b", json_integer_new(1)), 1);
    EXPECT_EQ(serializado(v), "{\"a\":{\"b\":1}}");
    json_value* expoente = json_parse_mem("-0.5E-3");
    EXPECT_DOUBLE_EQ(json_get_double(expoente), -0.0005);
    json_value_free(expoente);
    json_value_free(v);
}

// The writer's text is always valid UTF-8 and valid JSON: a byte outside well-formed UTF-8 is
// read as CP1252 (U+FFFD where CP1252 has no character), numbers a computation made read back,
// and a peer's numbers are written as standard ones.
TEST(JsonValores, WrittenTextIsValidUtf8AndNumbersReadBack) {
    struct Texto {
        std::string guardado;
        std::string escrito;  // between the quotes
    };
    const Texto textos[] = {
        {"JOS\xc9", "JOS\xc3\x89"},                          // Latin-1 / CP1252 E-acute
        {"S\xc3\xa3o", "S\xc3\xa3o"},                         // UTF-8 stays as it is
        {"\x80 \x93x\x94 \x99", "\xe2\x82\xac \xe2\x80\x9cx\xe2\x80\x9d \xe2\x84\xa2"},
        {"a\x81z", "a\xef\xbf\xbdz"},                         // undefined in CP1252
        {"fim\xc3", "fim\xc3\x83"},                           // a sequence cut at the end
        {"\xc3(", "\xc3\x83("},                               // a lead byte without its continuation
        {"\xc0\xaf", "\xc3\x80\xc2\xaf"},                     // an overlong form
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},     // an encoded surrogate
        {"\xf4\x90\x80\x80", "\xc3\xb4\xef\xbf\xbd\xe2\x82\xac\xe2\x82\xac"},  // above U+10FFFF; 0x90 undefined
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const Texto& t : textos) {
        json_value* o = json_object_new(2);
        json_object_add(o, t.guardado.c_str(), json_string_new(t.guardado.c_str()));
        const std::string escrito = serializado(o);
        json_value_free(o);
        EXPECT_EQ(escrito, "{\"" + t.escrito + "\":\"" + t.escrito + "\"}");
        nlohmann::json lido;
        ASSERT_NO_THROW(lido = nlohmann::json::parse(escrito)) << escrito;
        EXPECT_EQ(lido[t.escrito], t.escrito);
    }

    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Numero {
        json_value* valor;
        std::string escrito;
    };
    const Numero numeros[] = {
        {json_number_new(1.5), "1.500000"},
        {json_number_new(-2.25), "-2.250000"},
        {json_number_new(0), "0.000000"},
        {json_number_new(123456.789), "123456.789000"},
        {json_number_new(0.0001), "0.000100"},
        {json_number_new(1e-300), "1e-300"},
        {json_number_new(-2.5e-7), "-2.5e-07"},
        {json_number_new(1e300), "1e+300"},
        {json_number_new(0.1 + 0.2 + 1e15), "1000000000000000.2"},
        {json_number_new(nan), "null"},
        {json_number_new(inf), "null"},
        {json_number_new(-inf), "null"},
        {json_value_new(JSON_TYPE_NUMBER, ".5"), "0.5"},
        {json_value_new(JSON_TYPE_NUMBER, "-.5"), "-0.5"},
        {json_value_new(JSON_TYPE_INTEGER, "01"), "1"},
        {json_value_new(JSON_TYPE_INTEGER, "-007"), "-7"},
        {json_value_new(JSON_TYPE_NUMBER, "1."), "1"},
        {json_value_new(JSON_TYPE_NUMBER, "1.5e3"), "1.5e3"},
        {json_value_new(JSON_TYPE_INTEGER, "12ab"), "null"},
        {json_value_new(JSON_TYPE_INTEGER, ""), "null"},
        {json_value_new(JSON_TYPE_BOOLEAN, "1"), "1"},
        {json_value_new(JSON_TYPE_BOOLEAN, "true"), "true"},
        {json_value_new(JSON_TYPE_BOOLEAN, "sim"), "null"},
    };
    for (const Numero& n : numeros) {
        json_value* a = json_array_new(1);
        json_array_add(a, n.valor);
        const std::string escrito = serializado(a);
        EXPECT_EQ(escrito, "[" + n.escrito + "]");
        nlohmann::json lido;
        ASSERT_NO_THROW(lido = nlohmann::json::parse(escrito)) << escrito;
        // What a computation made reads back as that value.
        const double d = json_get_double(n.valor);
        if (json_get_type(n.valor) == JSON_TYPE_NUMBER && std::isfinite(d) && n.escrito.find('e') != std::string::npos) {
            EXPECT_EQ(lido[0].get<double>(), d) << escrito;
        }
        json_value_free(a);
    }
}

// What a device takes: the serializer's UTF-8 back as CP1252 bytes, a byte that was never
// UTF-8 left as it is.
TEST(JsonValores, TextForADeviceIsCp1252) {
    struct Caso {
        std::string entrada;
        std::string saida;
    };
    const Caso casos[] = {
        {"JOS\xc3\x89 DA CONCEI\xc3\x87\xc3\x83O", "JOS\xc9 DA CONCEI\xc7\xc3O"},
        {"\xe2\x82\xac \xe2\x80\x93 \xc5\x93", "\x80 \x96 \x9c"},
        {"\xf0\x9f\x98\x80 \xe4\xb8\xad \xc2\x81", "? ? ?"},
        {"JOS\xc9", "JOS\xc9"},
        {"", ""},
    };
    for (const Caso& c : casos) {
        std::string t = c.entrada;
        EXPECT_EQ(json_text_to_cp1252(t.data()), static_cast<int>(c.saida.size())) << c.entrada;
        EXPECT_EQ(std::string(t.c_str()), c.saida) << c.entrada;
    }
    // A Latin-1 name written by the serializer and read back for a device is the name it was.
    json_value* v = json_string_new("JOS\xc9");
    std::string escrito = serializado(v);
    json_value_free(v);
    json_text_to_cp1252(escrito.data());
    EXPECT_EQ(std::string(escrito.c_str()), "\"JOS\xc9\"");
}

namespace {

// A text value of `n` bytes that uses every escape the serializer writes, UTF-8 and plain
// ASCII, as the serializer writes it (so that reading and writing it again gives the same bytes).
std::string textoEscrito(size_t n) {
    static const char* const pedacos[] = {"abcdefghij", "\\\"", "\\\\", "\\n", "\\t", "\\u0001",
                                          "S\xc3\xa3o ", "\xe2\x82\xac", "{[:,]}", "/ 0123456789"};
    std::string s;
    s.reserve(n + 16);
    for (size_t i = 0; s.size() < n; ++i) s += pedacos[(i * 7) % 10];
    return s;
}

}  // namespace

// The scanner reads a token that has reached the end of its buffer again from the token's
// start after every read, so a text value must come in a number of reads that grows with the
// logarithm of its length, each read filling all the room the buffer has (reads of a fixed size
// made a value of 10 MB cost over a thousand passes over it).
TEST(JsonParser, ALongTextValueComesInLogarithmicallyFewReads) {
    PastaDeTrabalho pasta;
    const size_t tamanho = 16u << 20;
    const std::string texto = "{\"x\":\"" + std::string(tamanho, 'A') + "\",\"senha\":\"s\"}";
    const std::string arquivo = pasta.em("longo.json");
    FILE* f = std::fopen(arquivo.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(texto.data(), 1, texto.size(), f);
    std::fclose(f);
    for (const bool daMemoria : {true, false}) {
        const int antes = vx_mem_count();
        json_parse_context contexto{};
        if (daMemoria) {
            contexto.input.next_char = json_mem_next_char;
            contexto.input.text = texto.c_str();
        } else {
            contexto.input.next_char = json_fd_next_char;
            contexto.input.stream = std::fopen(arquivo.c_str(), "rb");
            ASSERT_NE(contexto.input.stream, nullptr);
        }
        json_value* v = json_parse_context_run(&contexto);
        if (!daMemoria) std::fclose(contexto.input.stream);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(std::strlen(json_get_string(json_object_find(v, "x"))), tamanho);
        EXPECT_STREQ(json_get_string(json_object_find(v, "senha")), "s");
        json_value_free(v);
        EXPECT_EQ(vx_mem_count(), antes);
        // 16 MiB from a first buffer of 16 KiB: ten doublings, a read each, and the end.
        EXPECT_GE(contexto.reads, 10) << daMemoria;
        EXPECT_LE(contexto.reads, 24) << daMemoria;
    }
}

// Large inputs read from memory and from a stream and written back give the bytes they came
// in: one value of 10 MB, and an object of 200,000 members in their order.
TEST(JsonParser, LargeValuesAndManyMembersReadBackByteForByte) {
    PastaDeTrabalho pasta;
    std::string longo = "{\"x\":\"" + textoEscrito(10u << 20) + "\",\"senha\":\"s\"}";
    std::string membros = "{";
    for (int i = 0; i < 200000; ++i) {
        membros += i ? "," : "";
        // Names in no order of their own, so that the order kept is the text's.
        membros += "\"m" + std::to_string((i * 7919) % 200000) + "\":";
        membros += i % 3 == 0 ? "\"v" + std::to_string(i) + "\"" : i % 3 == 1 ? std::to_string(-i) : "[null,1.5]";
    }
    membros += "}";
    for (const std::string* texto : {&longo, &membros}) {
        const int antes = vx_mem_count();
        json_value* daMemoria = json_parse_mem(texto->c_str());
        json_value* lidoDoArquivo = doArquivo(pasta.em("grande.json"), *texto);
        ASSERT_NE(daMemoria, nullptr);
        ASSERT_NE(lidoDoArquivo, nullptr);
        EXPECT_TRUE(serializado(daMemoria) == *texto) << texto->substr(0, 40);
        EXPECT_TRUE(serializado(lidoDoArquivo) == *texto) << texto->substr(0, 40);
        json_value_free(daMemoria);
        json_value_free(lidoDoArquivo);
        EXPECT_EQ(vx_mem_count(), antes);
    }
    json_value* v = json_parse_mem(membros.c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(json_object_length(v), 200000);
    EXPECT_STREQ(json_get_string(json_object_find(v, "m7919")), "-1");
    json_value_free(v);
}

// A name given more than once keeps the place of its first member and takes its last value, in
// small objects and in large ones alike (the parser merges them once the object is complete).
TEST(JsonParser, RepeatedNamesKeepTheirFirstPlaceAndTakeTheLastValue) {
    std::mt19937 gerador(11);
    for (const int membros : {3, 15, 16, 17, 40, 5000}) {
        // The expected members in order, kept as a plain list.
        std::vector<std::pair<std::string, std::string>> esperado;
        std::string texto = "{";
        for (int i = 0; i < membros; ++i) {
            const std::string nome = "n" + std::to_string(gerador() % static_cast<unsigned>(membros / 2 + 1));
            const std::string valor = i % 2 ? std::to_string(i) : "[\"v" + std::to_string(i) + "\"]";
            texto += (i ? "," : "") + ("\"" + nome + "\":") + valor;
            auto at = std::find_if(esperado.begin(), esperado.end(), [&](const auto& p) { return p.first == nome; });
            if (at == esperado.end())
                esperado.emplace_back(nome, valor);
            else
                at->second = valor;
        }
        texto += "}";
        std::string escrito = "{";
        for (size_t i = 0; i < esperado.size(); ++i)
            escrito += (i ? "," : "") + ("\"" + esperado[i].first + "\":") + esperado[i].second;
        escrito += "}";
        const int antes = vx_mem_count();
        json_value* v = json_parse_mem(texto.c_str());
        ASSERT_NE(v, nullptr) << membros;
        EXPECT_TRUE(serializado(v) == escrito) << membros;
        EXPECT_EQ(json_object_length(v), static_cast<int>(esperado.size())) << membros;
        for (const auto& [nome, valor] : esperado) {
            json_value* m = json_object_find(v, nome.c_str());
            ASSERT_NE(m, nullptr) << membros << " " << nome;
            EXPECT_EQ(serializado(m), valor) << membros << " " << nome;
        }
        // The object goes on taking and removing members as any other.
        EXPECT_EQ(json_object_add(v, esperado[0].first.c_str(), json_integer_new(-1)), static_cast<int>(esperado.size()));
        EXPECT_EQ(json_get_int(json_object_find(v, esperado[0].first.c_str())), -1);
        EXPECT_EQ(json_object_remove(v, esperado.back().first.c_str()), 1);
        EXPECT_EQ(json_object_find(v, esperado.back().first.c_str()), nullptr);
        json_value_free(v);
        EXPECT_EQ(vx_mem_count(), antes) << membros;
    }
}

// A name is one member however its bytes come: a byte outside UTF-8 is written as its CP1252
// character, so a Latin-1 name and the same name in UTF-8 are written alike and are one member,
// which keeps the first one's place and takes the later value (as a name given twice does).
TEST(JsonValores, ANameInLatin1AndInUtf8IsOneMember) {
    struct Caso {
        const char* primeiro;
        const char* depois;
        const char* escrito;  // the name as written; empty when the two are names apart
    };
    const Caso casos[] = {
        {"situa\xe7\xe3o", "situa\xc3\xa7\xc3\xa3o", "situa\xc3\xa7\xc3\xa3o"},
        {"situa\xc3\xa7\xc3\xa3o", "situa\xe7\xe3o", "situa\xc3\xa7\xc3\xa3o"},
        {"pre\xe7o \x80", "pre\xc3\xa7o \xe2\x82\xac", "pre\xc3\xa7o \xe2\x82\xac"},  // CP1252's euro
        {"a\x81", "a\xef\xbf\xbd", "a\xef\xbf\xbd"},  // a byte CP1252 leaves undefined
        {"\xe7" "a", "\xe7" "b", ""},
        {"situa\xe7\xe3o", "situacao", ""},
    };
    auto comoTexto = [](const char* nome) {
        json_value* v = json_string_new(nome);
        const std::string t = serializado(v);
        json_value_free(v);
        return t;
    };
    for (const int antes : {0, 20}) {  // members before them: a small object and an indexed one
        for (const Caso& c : casos) {
            const std::string rotulo = std::string(c.primeiro) + " / " + c.depois + " after " + std::to_string(antes);
            std::string texto = "{", escrito = "{";
            for (int i = 0; i < antes; ++i) {
                texto += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
                escrito += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
            }
            texto += "\"" + std::string(c.primeiro) + "\":\"ativo\",\"" + c.depois + "\":\"bloqueado\"}";
            const bool um = *c.escrito != '\0';
            if (um)
                escrito += "\"" + std::string(c.escrito) + "\":\"bloqueado\"}";
            else
                escrito += comoTexto(c.primeiro) + ":\"ativo\"," + comoTexto(c.depois) + ":\"bloqueado\"}";
            const int memoria = vx_mem_count();
            json_value* lido = json_parse_mem(texto.c_str());
            ASSERT_NE(lido, nullptr) << rotulo;
            json_value* feito = json_object_new(2);
            for (int i = 0; i < antes; ++i) json_object_add(feito, ("m" + std::to_string(i)).c_str(), json_integer_new(i));
            json_object_add(feito, c.primeiro, json_string_new("ativo"));
            json_object_add(feito, c.depois, json_string_new("bloqueado"));
            for (json_value* o : {lido, feito}) {
                EXPECT_EQ(serializado(o), escrito) << rotulo;
                EXPECT_EQ(json_object_length(o), antes + (um ? 1 : 2)) << rotulo;
                EXPECT_STREQ(json_get_string(json_object_find(o, c.primeiro)), um ? "bloqueado" : "ativo") << rotulo;
                EXPECT_STREQ(json_get_string(json_object_find(o, c.depois)), "bloqueado") << rotulo;
                EXPECT_EQ(json_object_remove(o, c.depois), 1) << rotulo;
                EXPECT_EQ(json_object_find(o, c.primeiro) == nullptr, um) << rotulo;
                json_value_free(o);
            }
            EXPECT_EQ(vx_mem_count(), memoria) << rotulo;
        }
    }
}
