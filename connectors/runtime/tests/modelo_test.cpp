/*
 * Fills templates holding $name markers from JSON values and compares the results byte for byte.
 * The first test works on texts in memory, the second sends whole documents through process_result
 * and reads the files it wrote, and the last checks the skeleton printed for a template. The file
 * numbers come from a counter kept for the whole process, so the second test expects that nothing
 * before it has written a record file.
 */
#include "conector_teste.h"
#include "json.h"
#include "modelo.h"
#include "vx_log.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace modelo_teste {

// The path is taken relative to QUELVAR_SOURCE_DIR, or to the current folder when the variable is
// unset; in that case the tests must be started from the top of the source tree.
std::string mala() {
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    return conector_teste::leArquivo(std::string(fonte ? fonte : ".") + "/connectors/runtime/tests/golden/mala_direta.html");
}

// Runs process_result over a document text written to a file.
int processa(const std::string& modelo, const std::string& documento, const std::string& pasta) {
    FILE* f = std::tmpfile();
    std::fputs(documento.c_str(), f);
    // Writing leaves the position at the end of the file; without going back, process_result would
    // start reading there and find no document.
    std::rewind(f);
    const int n = process_result(modelo.c_str(), f, pasta.c_str());
    std::fclose(f);
    return n;
}

}  // namespace modelo_teste

using conector_teste::toma;

TEST(RecordTemplates, FillingModels) {
    struct Caso {
        const char* primeiro;
        const char* segundo;
        const char* modelo;
        const char* saida;
    };
    const char* caro = "Caro $nome, seu titulo $titulo vence em $vencimento.";
    // A name found in neither object becomes empty text, and so does one whose value is a list or
    // an object. A member called 'dados/nome' answers to $nome. The 'R$10,00' row must come back
    // unchanged: a digit after the sign, a lone sign and a doubled sign make no marker. Nothing is
    // HTML-escaped at this level, so '<b>' passes through.
    const Caso casos[] = {
        {"{'vencimento':'10/01/2013'}", "{'nome':'Ana','titulo':123}", caro,
         "Caro Ana, seu titulo 123 vence em 10/01/2013."},
        {"{'x':1}", "{'nome':'Ana','titulo':123}", caro, "Caro Ana, seu titulo 123 vence em ."},
        // The second object is searched first.
        {"{'nome':'Bia'}", "{'nome':'Ana'}", "$nome", "Ana"},
        {"{'nome':'Bia'}", "nao e json", "$nome!", "Bia!"},
        {"{'a':1}", "{'b':2}", "R$10,00 e $ solto e $$nome e $", "R$10,00 e $ solto e $$nome e $"},
        {"{'dados/nome':'Ana'}", "{'a':1}", "Oi $nome, $nome.", "Oi Ana, Ana."},
        {"{'nome':'<b>'}", "{'a':1}", "$nome", "<b>"},
        {"{'a':[1],'b':{'c':1}}", "{'x':1}", "[$a][$b]", "[][]"},
    };
    for (const Caso& c : casos) EXPECT_EQ(toma(processa_dados_modelo(c.primeiro, c.segundo, c.modelo)), c.saida);
    // A run of name characters past 139 is no marker and stays as it is.
    const std::string longo = "$" + std::string(140, 'a') + " $nome";
    // The second object may be null. The overlong run does not stop the scan either: the $nome
    // after it is still filled.
    EXPECT_EQ(toma(processa_dados_modelo("{'nome':'Ana'}", nullptr, longo.c_str())),
              "$" + std::string(140, 'a') + " Ana");
    // 139 characters still make a marker, and since no member has that name it is replaced by
    // nothing.
    const std::string cabe = "$" + std::string(139, 'a');
    EXPECT_EQ(toma(processa_dados_modelo("{'nome':'Ana'}", nullptr, cabe.c_str())), "");

    // A null position starts the scan at the beginning of the text, and each call moves it past
    // the marker returned. '$1a' and the lone '$' are skipped, so the calls give nome, x_2 and
    // then null.
    const char* pos = nullptr;
    const char* m = "$1a $nome $ $x_2";
    EXPECT_EQ(toma(next_field(m, &pos)), "nome");
    EXPECT_EQ(toma(next_field(m, &pos)), "x_2");
    EXPECT_EQ(next_field(m, &pos), nullptr);
}

TEST(RecordTemplates, OneFilePerRecordHtmlEscaped) {
    conector_teste::PastaDeTrabalho pasta;
    const std::string saida = pasta.em("saida");
    std::filesystem::create_directory(saida);
    const std::string modelo = modelo_teste::mala();
    // The globals fill in what a record lacks, and a record's own member wins: the first record
    // gets the title 'Aviso', the second keeps its 'Outro'. The result is the number of files
    // written.
    EXPECT_EQ(modelo_teste::processa(modelo,
                                     "{\"globals\":{\"remetente\":\"Quelvar & Cia\",\"assunto\":\"Aviso\"},"
                                     "\"records\":[{\"nome\":\"Ana <Maria>\",\"titulo\":\"123\",\"valor\":\"10,00\","
                                     "\"vencimento\":\"10/01/2013\"},{\"nome\":\"Bia\",\"assunto\":\"Outro\"}]}",
                                     saida),
              2);
    EXPECT_EQ(modelo_teste::processa(modelo,
                                     "{\"globals\":{\"x\":1},\"records\":[{\"nome\":\"C\"},{\"nome\":\"D\"},"
                                     "{\"nome\":\"E\"}]}",
                                     saida),
              3);
    // The number is padded to six digits, so 1 gives PROC_000001.html.
    const auto arquivo = [&](int n) {
        char nome[32];
        std::snprintf(nome, sizeof nome, "/PROC_%06d.html", n);
        return saida + nome;
    };
    // The only writer of the process: the numbers start at 1 and go on over the two calls.
    const int primeiro = 1;
    // Two records and then three make files 1 to 5; number 6 must not exist.
    for (int n = primeiro; n < primeiro + 5; ++n) EXPECT_TRUE(std::filesystem::exists(arquivo(n))) << n;
    EXPECT_FALSE(std::filesystem::exists(arquivo(primeiro + 5)));
    // Values are escaped here, but the template's own bytes are copied as they are. The literal is
    // split after \xe7 because the following 'a' would otherwise be read as another hex digit.
    EXPECT_EQ(conector_teste::leArquivo(arquivo(primeiro)),
              "<html>\r\n<head><title>Aviso</title></head>\r\n<body>\r\n<p>Prezado(a) Ana &lt;Maria&gt;,</p>\r\n"
              "<p>Seu t\xedtulo 123 de R$ 10,00 vence em 10/01/2013.</p>\r\n<p>Cobran\xe7" "a Quelvar &amp; Cia</p>\r\n"
              "</body>\r\n</html>\r\n");
    // Members missing from both the record and the globals leave their surrounding blanks behind,
    // hence the two spaces after 'tulo' and after 'R$'.
    EXPECT_EQ(conector_teste::leArquivo(arquivo(primeiro + 1)),
              "<html>\r\n<head><title>Outro</title></head>\r\n<body>\r\n<p>Prezado(a) Bia,</p>\r\n"
              "<p>Seu t\xedtulo  de R$  vence em .</p>\r\n<p>Cobran\xe7" "a Quelvar &amp; Cia</p>\r\n"
              "</body>\r\n</html>\r\n");

    // Documents that do not parse or lack a member write nothing.
    for (const char* ruim : {"{\"records\":[]}", "{\"globals\":{\"a\":1}}", "nao"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(modelo_teste::processa(modelo, ruim, saida), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("JSON invalido.\n"), std::string::npos);
    }
    // A folder that cannot hold the file: the record is passed over, and logged.
    std::filesystem::create_directory(pasta.em("log"));
    EXPECT_EQ(modelo_teste::processa(modelo, "{\"globals\":{\"a\":1},\"records\":[{\"nome\":\"F\"}]}",
                                     pasta.em("nao_existe")),
              0);
    // The log's name carries the current day, as no manual clock is set here, so the test takes
    // the first entry of the folder instead of spelling the name.
    EXPECT_NE(conector_teste::leArquivo(
                  std::filesystem::directory_iterator(pasta.em("log"))->path().string())
                  .find("nao_existe/PROC_"),
              std::string::npos);
}

TEST(RecordTemplates, TemplateSkeleton) {
    testing::internal::CaptureStdout();
    // Five fixed sources come first, even those the template never mentions. The template's
    // markers follow in order of appearance, without repeats: $assunto is already among the five,
    // the second $nome adds nothing, and R$5 is no marker.
    generate_template("$nome $assunto $titulo $nome R$5");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "{\"positional_line_keys\":[{\"initial_char\":\"1\",\"match\":\"1\"}],\"data_sources\":["
              "{\"name\":\"remetente\",\"data_tokens\":[{\"value\":\"\",\"type\":\"FixedDataToken\"}]},"
              "{\"name\":\"email_remetente\",\"data_tokens\":[{\"value\":\"\",\"type\":\"FixedDataToken\"}]},"
              "{\"name\":\"reply\",\"data_tokens\":[{\"value\":\"\",\"type\":\"FixedDataToken\"}]},"
              "{\"name\":\"assunto\",\"data_tokens\":[{\"value\":\"\",\"type\":\"FixedDataToken\"}]},"
              "{\"name\":\"modelo\",\"data_tokens\":[{\"value\":\"\",\"type\":\"FixedDataToken\"}]},"
              "{\"name\":\"nome\",\"data_tokens\":[{\"type\":\"LocalDataToken\",\"initial_char\":\"\","
              "\"content_length\":\"\"}]},"
              "{\"name\":\"titulo\",\"data_tokens\":[{\"type\":\"LocalDataToken\",\"initial_char\":\"\","
              "\"content_length\":\"\"}]}]}");
}
