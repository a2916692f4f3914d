#include "conector_teste.h"
#include "vx_getopt.h"
#include "vx_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using conector_teste::leArquivo;
using conector_teste::PastaDeTrabalho;
using conector_teste::RelogioManual;

time_t umDeAbril() { return conector_teste::instanteUtc(2026, 4, 1, 8, 5, 3); }

}  // namespace

TEST(LogDiario, EntryLayoutWithAndWithoutTag) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(umDeAbril());
    const std::string l1 = "01/04/2026 08:05:03: |KELMO| Conectado 10.0.0.5:3000\n";
    const std::string l2 = "01/04/2026 08:05:03: sem etiqueta\n";
    const std::string l3 = "01/04/2026 08:05:03: || vazia\n";
    const std::string l4 = "01/04/2026 08:05:03: |KELMO| detalhe\n";
    EXPECT_EQ(verbose2(4, 4, stderr, "KELMO", "Conectado %s:%d\n", "10.0.0.5", 3000), static_cast<int>(l1.size()));
    EXPECT_EQ(verbose(stderr, "sem etiqueta\n"), static_cast<int>(l2.size()));
    EXPECT_EQ(verbose2(5, 1, stderr, "", "vazia\n"), static_cast<int>(l3.size()));
    EXPECT_EQ(verbose2(4, 5, stderr, "KELMO", "detalhe\n"), 0);  // 4 < 5: nothing
    EXPECT_EQ(verbose2(5, 5, stderr, "KELMO", "detalhe\n"), static_cast<int>(l4.size()));
    EXPECT_EQ(verbose2(5, 6, stderr, "KELMO", "nivel 6\n"), 0);
    EXPECT_EQ(leArquivo(pasta.em("log/monitor_20260401.log")), l1 + l2 + l3 + l4);
    EXPECT_FALSE(std::filesystem::exists(vx_log_fallback_path()));
}

TEST(LogDiario, TheDaysFileChangesAtMidnight) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(umDeAbril() + (23 - 8) * 3600 + (59 - 5) * 60 + (59 - 3));  // 23:59:59
    verbose(stderr, "antes\n");
    vx_sleep(1000);
    verbose(stderr, "depois\n");
    EXPECT_EQ(leArquivo(pasta.em("log/monitor_20260401.log")), "01/04/2026 23:59:59: antes\n");
    EXPECT_EQ(leArquivo(pasta.em("log/monitor_20260402.log")), "02/04/2026 00:00:00: depois\n");
}

TEST(LogDiario, WithoutALogFolderEntriesGoToThePrivateFallback) {
    PastaDeTrabalho pasta;
    RelogioManual relogio(umDeAbril());
    EXPECT_EQ(verbose(stderr, "sem pasta\n"), 31);  // 21 + 10
    const std::string reserva = pasta.em("dados/Quelvar/vexilo.log");
    EXPECT_EQ(vx_log_fallback_path(), reserva);
    EXPECT_EQ(leArquivo(reserva), "01/04/2026 08:05:03: sem pasta\n");
    struct stat st {};
    ASSERT_EQ(stat(pasta.em("dados/Quelvar").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A fresh account: neither the data folder nor its parents exist yet.
TEST(LogDiario, TheFallbacksMissingFoldersAreMade) {
    PastaDeTrabalho pasta;
    RelogioManual relogio(umDeAbril());
    setenv("XDG_DATA_HOME", pasta.em("casa/.local/share").c_str(), 1);
    EXPECT_EQ(verbose(stderr, "sem pasta\n"), 31);
    EXPECT_EQ(leArquivo(pasta.em("casa/.local/share/Quelvar/vexilo.log")), "01/04/2026 08:05:03: sem pasta\n");
}

// Neither file can be opened: the entries go to the standard error stream, after one warning
// (in a child process, which starts without having warned).
TEST(LogDiario, NeitherFileSendsTheEntriesToStandardErrorWithOneWarning) {
    PastaDeTrabalho pasta;
    // A plain file where the fallback's folder would be.
    FILE* f = std::fopen(pasta.em("dados").c_str(), "w");
    std::fclose(f);
    const std::string erros = pasta.em("erros.txt");
    const pid_t filho = fork();
    if (filho == 0) {
        if (!freopen(erros.c_str(), "w", stderr)) _exit(2);
        RelogioManual relogio(umDeAbril());
        const int a = verbose(stderr, "primeira\n");
        const int b = verbose2(5, 1, stderr, "DROX", "segunda\n");
        std::fflush(stderr);
        _exit(a == 30 && b == 36 ? 0 : 1);
    }
    int estado = 0;
    waitpid(filho, &estado, 0);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
    EXPECT_EQ(leArquivo(erros), "Aviso: log indisponivel ('" + pasta.em("log/monitor_20260401.log") + "' e '" +
                                    pasta.em("dados/Quelvar/vexilo.log") +
                                    "'); mensagens seguem na saida de erro.\n"
                                    "01/04/2026 08:05:03: primeira\n01/04/2026 08:05:03: |DROX| segunda\n");
}

TEST(LogDiario, ALongWorkingFolderStillLogsInItsLogFolder) {
    PastaDeTrabalho pasta;
    const std::string funda = pasta.em(std::string(100, 'a') + "/" + std::string(100, 'b'));
    std::filesystem::create_directories(funda + "/log");
    const auto anterior = std::filesystem::current_path();
    std::filesystem::current_path(funda);
    RelogioManual relogio(umDeAbril());
    verbose(stderr, "caminho longo\n");
    std::filesystem::current_path(anterior);
    EXPECT_EQ(leArquivo(funda + "/log/monitor_20260401.log"), "01/04/2026 08:05:03: caminho longo\n");
    EXPECT_FALSE(std::filesystem::exists(vx_log_fallback_path()));
}

// The cap holds for the rest of the process, so it is reached in a child process.
TEST(LogDiario, CapWritesTheCrossingEntryWholeThenNothing) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(umDeAbril());
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        const std::string mensagem = std::string(1000000 - 1, 'x') + "\n";
        long long total = 0;
        int escritas = 0;
        int n = 0;
        while ((n = verbose(stderr, "%s", mensagem.c_str())) > 0) {
            total += n;
            ++escritas;
            if (escritas > 20) _exit(2);
        }
        const auto tamanho = std::filesystem::file_size(pasta.em("log/monitor_20260401.log"));
        const bool certo = n == 0 && escritas == 11 && total > VX_LOG_CAP && total - 1000021 <= VX_LOG_CAP &&
                           static_cast<long long>(tamanho) == total && verbose(stderr, "x\n") == 0;
        _exit(certo ? 0 : 1);
    }
    int status = 0;
    waitpid(filho, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(MemoriaContada, LiveBlocksFollowEveryTakeAndGive) {
    const int antes = vx_mem_count();
    void* a = vx_malloc(16);
    char* b = vx_strdup("texto");
    EXPECT_STREQ(b, "texto");
    EXPECT_EQ(vx_mem_count(), antes + 2);
    EXPECT_EQ(vx_free(a), 0);
    EXPECT_EQ(vx_free(b), 0);
    EXPECT_EQ(vx_mem_count(), antes);
    EXPECT_EQ(vx_free(nullptr), 0);  // still counted down
    EXPECT_EQ(vx_mem_count(), antes - 1);
    init_critical();
    init_critical();
    void* c = vx_malloc(1);
    EXPECT_EQ(vx_mem_count(), antes);
    vx_free(c);
}

TEST(MemoriaContada, AFailedAllocationIsLogged) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(umDeAbril());
    const int antes = vx_mem_count();
    EXPECT_EQ(vx_malloc(static_cast<size_t>(-1) / 2), nullptr);
    EXPECT_EQ(vx_mem_count(), antes + 1);  // a failed allocation is counted too, as its callers free it all the same
    vx_free(nullptr);
    EXPECT_EQ(leArquivo(pasta.em("log/monitor_20260401.log")),
              "01/04/2026 08:05:03: mem_count: " + std::to_string(antes + 1) + "   -   0 = malloc(-1);\n");
}

TEST(LogDiario, OptionDumpsMaskEverySecretAndFilesArePrivate) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(umDeAbril());
    // A file an older version left readable by others is made private too.
    {
        std::ofstream antigo(pasta.em("log/monitor_20260401.log"));
    }
    chmod(pasta.em("log/monitor_20260401.log").c_str(), 0644);
    vx_getopt_entry tabela[] = {
        {0, 'n', 1, "NOME", "portaria", 0, ""},  {0, 'p', 1, "pass", "p1", 0, ""},
        {0, 's', 1, "senha", "s2", 0, ""},        {0, 'w', 1, "password", "w3", 0, ""},
        {0, 'k', 1, "PASSHASH", "pbkdf2", 0, ""}, {0, 'v', 1, "SENHA_ADM", "a4", 0, ""},
        {0, 'e', 1, "pass", "", 0, ""},          {0, 0, 0, nullptr, nullptr, 0, nullptr},
    };
    vx_getopt_verbose(tabela);
    const std::string texto = leArquivo(pasta.em("log/monitor_20260401.log"));
    EXPECT_EQ(texto, "01/04/2026 08:05:03: --NOME: 'portaria'\n01/04/2026 08:05:03: --pass: '***'\n"
                     "01/04/2026 08:05:03: --senha: '***'\n01/04/2026 08:05:03: --password: '***'\n"
                     "01/04/2026 08:05:03: --PASSHASH: '***'\n01/04/2026 08:05:03: --SENHA_ADM: '***'\n"
                     "01/04/2026 08:05:03: --pass: ''\n");
    struct stat st {};
    ASSERT_EQ(stat(pasta.em("log/monitor_20260401.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::filesystem::remove(pasta.em("log/monitor_20260401.log"));
    verbose(stderr, "novo\n");
    ASSERT_EQ(stat(pasta.em("log/monitor_20260401.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LogDiario, ControlCharactersInsideAnEntryAreEscapedSoItStaysOneLine) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(umDeAbril());
    // A reader's name as a peer may send it, trying to forge an entry of its own.
    const char* nome = "Portaria\n01/04/2026 08:05:03: |ACESSO| forjada\r\x01\x7f\tfim";
    const std::string esperado =
        "01/04/2026 08:05:03: |ACESSO| Leitor 'Portaria\\n01/04/2026 08:05:03: |ACESSO| forjada\\r\\x01\\x7f\tfim' "
        "iniciado\n";
    EXPECT_EQ(verbose2(4, 4, stderr, "ACESSO", "Leitor '%s' iniciado\n", nome), static_cast<int>(esperado.size()));
    EXPECT_EQ(leArquivo(pasta.em("log/monitor_20260401.log")), esperado);
}

TEST(LogDiario, SecretNamesAndSecretMembersOfJsonArgumentsAreMasked) {
    struct Caso {
        const char* nome;
        const char* valor;
        const char* mostrado;
    };
    const Caso casos[] = {
        {"pwd", "x", "***"},
        {"TOKEN", "x", "***"},
        {"client_Secret", "x", "***"},
        {"Chave", "x", "***"},
        {"senha", "", ""},
        {"nome", "Ana", "Ana"},
        {"dados", "{\"senha\":\"1\",\"a\":[{\"PWD\":2}],\"nome\":\"Ana\"}",
         "{\"senha\":\"***\",\"a\":[{\"PWD\":\"***\"}],\"nome\":\"Ana\"}"},
        {"dados", " [{\"chave\":{\"x\":1}}]", "[{\"chave\":\"***\"}]"},
        {"dados", "{\"nome\":\"Ana\"}", "{\"nome\":\"Ana\"}"},
        {"dados", "{\"senha\":\"\"}", "{\"senha\":\"\"}"},
        {"dados", "{\"senha\":\"1\"", "***"},  // unreadable: nothing of it is shown
        // A text member holding JSON text of its own, at any depth: read and masked the same way.
        {"dados", R"({"cfg":"{\"senha\":\"1\",\"n\":2}"})", R"({"cfg":"{\"senha\":\"***\",\"n\":2}"})"},
        {"dados", R"([" [{\"Token\":\"t\"}]","x"])", R"(["[{\"Token\":\"***\"}]","x"])"},
        {"dados", R"({"a":"{\"b\":\"{\\\"pwd\\\":1}\"}"})", R"({"a":"{\"b\":\"{\\\"pwd\\\":\\\"***\\\"}\"}"})"},
        {"dados", R"({"cfg":"{\"nome\":\"Ana\"}"})", R"({"cfg":"{\"nome\":\"Ana\"}"})"},
        // One that looks like JSON and does not parse may hold anything.
        {"dados", R"({"cfg":"{senha:1","n":"Ana"})", R"({"cfg":"***","n":"Ana"})"},
        // The parser decides, not the first byte: anything it refuses that holds a bracket is
        // hidden whole, a page saved with a byte-order mark and any other junk before it alike.
        {"dados", "\xEF\xBB\xBF[{\"senha\":\"1\",\"token\":\"t\"}]", "***"},
        {"dados", "\f{\"senha\":\"1\"}", "***"},
        {"dados", "resposta: {\"pwd\":\"1\"}", "***"},
        {"dados", "{\"cfg\":\"\xEF\xBB\xBF{\\\"senha\\\":\\\"1\\\"}\"}", R"({"cfg":"***"})"},
        // ... and what it takes is shown as it read it: a blank or a comment before the value, a
        // member given twice, a comment among the members show nothing the value does not hold.
        {"dados", "|{\"pwd\":\"1\"}", R"({"pwd":"***"})"},
        {"dados", "// lista\n[{\"chave\":\"k\"}]", R"([{"chave":"***"}])"},
        {"dados", R"({"senha":"1","senha":""})", R"({"senha":""})"},
        {"dados", "{\"n\":1, // senha 1234\n\"m\":2}", R"({"n":1,"m":2})"},
        // A string holding JSON, at the top as inside.
        {"dados", R"("{\"senha\":\"1\",\"n\":2}")", R"("{\"senha\":\"***\",\"n\":2}")"},
        // A text with no bracket holds no member: it stands as it is.
        {"dados", "portaria 1: 'ok'", "portaria 1: 'ok'"},
    };
    for (const Caso& c : casos) EXPECT_STREQ(vx_log_value(c.nome, c.valor), c.mostrado) << c.nome << " " << c.valor;
}

// What the parser makes of a text decides, not how its brackets are spelt: a string holding JSON
// is masked whether its brackets are written as they are or as escapes, at any depth; plain text
// holding a bracket, and a value that is no object nor list, stand as they are.
TEST(LogDiario, AStringHoldingJsonIsMaskedWhateverTheSpellingOfItsBrackets) {
    struct Caso {
        const char* valor;
        const char* mostrado;
    };
    const Caso casos[] = {
        // A reader list sent as one string, its brackets escaped.
        {R"("\u005b\u007b\"nro\":1,\"senha\":\"s1\",\"token\":\"t1\"\u007d\u005d")",
         R"("[{\"nro\":1,\"senha\":\"***\",\"token\":\"***\"}]")"},
        {R"("\u007B\"PWD\":\"x\"\u007D")", R"("{\"PWD\":\"***\"}")"},
        {R"('\{"chave":"k"\}')", R"("{\"chave\":\"***\"}")"},
        // A member whose string holds a string holding JSON, the brackets escaped at each level.
        {R"({"lista":"\"\\u007b\\\"pwd\\\":\\\"1\\\"\\u007d\"","n":2})",
         R"({"lista":"\"{\\\"pwd\\\":\\\"***\\\"}\"","n":2})"},
        {R"([{"a":"\u007b\"b\":\"\\u007b\\\"token\\\":\\\"t\\\"\\u007d\"\u007d"}])",
         R"([{"a":"{\"b\":\"{\\\"token\\\":\\\"***\\\"}\"}"}])"},
        // Refused, and may carry a member once its escapes are read: nothing of it is shown.
        {R"(resposta: "\u007b\"senha\":\"1\"\u007d")", "***"},
        {R"({"cfg":"x \\u007b\\\"senha\\\"\\u003a1"})", R"({"cfg":"***"})"},
        // Plain text that merely holds a bracket, at the top or inside, stands as it is.
        {"Sala {A}", "Sala {A}"},
        {"Sala [A]", "Sala [A]"},
        {R"({"nome":"Sala {A}","n":1})", R"({"nome":"Sala {A}","n":1})"},
        {R"("Sala \u007bA\u007d")", R"("Sala \u007bA\u007d")"},
        {R"(c:\dados\lista.json)", R"(c:\dados\lista.json)"},
        // A value that is no object nor list stands as it was written.
        {R"("\u0031")", R"("\u0031")"},
        {"0012", "0012"},
    };
    for (const Caso& c : casos) EXPECT_STREQ(vx_log_text(c.valor), c.mostrado) << c.valor;
}

// A VERBOSITY text gives a level within the range its help names.
TEST(LogDiario, TheLevelOfAVerbosityTextStaysWithinItsRange) {
    const std::pair<const char*, int> casos[] = {{"4", 4}, {"6", 6}, {"9", 6}, {"1", 1}, {"0", 1}, {"", 1}, {"x", 1}};
    for (const auto& [texto, nivel] : casos) EXPECT_EQ(vx_verbosity(texto, VX_VERBOSITY_MAX), nivel) << texto;
    EXPECT_EQ(vx_verbosity("6", 5), 5);
    EXPECT_EQ(vx_verbosity(nullptr, 5), 1);
}

// A large reply is shown whole, only its secrets masked: one value of 10 MB, and 200,000 members.
TEST(LogDiario, ALargeReplyIsShownWholeWithItsSecretsMasked) {
    const std::string longo(10u << 20, 'A');
    std::string membros, membrosMostrados;
    for (int i = 0; i < 200000; ++i) {
        const std::string nome = i % 1000 == 7 ? "senha" + std::to_string(i) : "m" + std::to_string(i);
        const std::string valor = "\"v" + std::to_string(i) + "\"";
        membros += (i ? "," : "") + ("\"" + nome + "\":") + valor;
        membrosMostrados += (i ? "," : "") + ("\"" + nome + "\":") + (i % 1000 == 7 ? "\"***\"" : valor);
    }
    const std::pair<std::string, std::string> casos[] = {
        {"{\"x\":\"" + longo + "\",\"senha\":\"s\"}", "{\"x\":\"" + longo + "\",\"senha\":\"***\"}"},
        {"{" + membros + "}", "{" + membrosMostrados + "}"},
    };
    for (const auto& [texto, mostrado] : casos) EXPECT_TRUE(vx_log_text(texto.c_str()) == mostrado);
}
