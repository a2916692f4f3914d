/*
 * Checks the parsing, ini reading and saving, value ownership and help output of an option table
 * made of vx_getopt_entry rows. Tests fill a copy of modeloOpcoes through the table functions and
 * read it back by long name or row index. The mark of a row tells where it was set: the argv
 * position after a parse, the line number after an ini read. Tests that compare log text need a
 * log folder and a hand-set clock in place before the call that writes.
 */
#include "conector_teste.h"
#include "vx_getopt.h"
#include "vx_log.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using conector_teste::leArquivo;
using conector_teste::PastaDeTrabalho;
using conector_teste::RelogioManual;

// The third member is the kind of row: 0 is a flag, 1 takes a text, 2 takes a text that the parse
// checks as a number, and 9 stands for an unknown kind. Three rows share 'x' so that -x has to
// choose. The row with null names ends the table, as the functions are given no row count.
const vx_getopt_entry modeloOpcoes[] = {
    {0, 'h', 1, "host", "127.0.0.1", 0, "Endereco do equipamento"},
    {0, 'p', 2, "port", "3000", 0, "Porta do equipamento"},
    {0, 'b', 0, "bio", nullptr, 0, "Modulo biometrico"},
    {0, 'v', 0, "version", nullptr, 0, "Mostra a versao"},
    {0, 'x', 1, "WEBHOST", "localhost", 0, "Servidor web"},
    {0, 'x', 2, "WEBPORT", "80", 0, "Porta do servidor web"},
    {0, 'x', 1, "pass", "09273", 0, "Senha do equipamento"},
    {0, 'z', 9, "estranho", nullptr, 0, "Tipo desconhecido"},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

// Each case gets a table of its own, since parsing writes marks and values into the rows. Copying
// is deleted because two tables would hold the same value pointers and both would release them.
struct Opcoes {
    std::vector<vx_getopt_entry> linhas{std::begin(modeloOpcoes), std::end(modeloOpcoes)};
    Opcoes() = default;
    Opcoes(const Opcoes&) = delete;
    Opcoes& operator=(const Opcoes&) = delete;
    // Frees the value copies the rows own, such as those read from an ini file; the vector by
    // itself would free only the rows.
    ~Opcoes() { vx_getopt_release(tabela()); }
    vx_getopt_entry* tabela() { return linhas.data(); }
};

// QUELVAR_SOURCE_DIR gives the source root. Without it the path starts at the current folder, so a
// test that has moved into a working folder needs the variable.
std::string goldenOpcoes(const std::string& nome) {
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    return leArquivo(std::string(fonte ? fonte : ".") + "/connectors/runtime/tests/golden/" + nome);
}

// Gives the log file name monitor_20260305.log and the line prefix "05/03/2026 14:07:09: " that
// the tests look for.
time_t cincoDeMarco() { return conector_teste::instanteUtc(2026, 3, 5, 14, 7, 9); }

}  // namespace

TEST(LinhaDeComando, EdgeCases) {
    struct Caso {
        // The program name is left out, so args[0] becomes argv[1] and marks start at 1.
        std::vector<std::string> args;
        // 0 when no free word is met, -1 for a refused option, else the argv position of the first
        // free word: "--host -valor --bio resto" gives 4.
        int resultado;
        std::vector<std::pair<std::string, int>> marcados;  // long name, checked
        std::vector<std::pair<std::string, std::string>> valores;
    };
    const std::vector<Caso> casos = {
        {{}, 0, {}, {{"host", "127.0.0.1"}}},
        {{"foo", "--host", "1"}, 1, {}, {{"host", "127.0.0.1"}}},
        {{"--host"}, 0, {{"host", 1}}, {{"host", "127.0.0.1"}}},
        {{"--port", "abc"}, -1, {{"port", 1}}, {{"port", "3000"}}},
        {{"--port", "-5"}, -1, {{"port", 1}}, {{"port", "3000"}}},
        {{"--port", "12.5"}, 0, {{"port", 1}}, {{"port", "12.5"}}},
        {{"--port", "1.2.3"}, 0, {{"port", 1}}, {{"port", "1.2.3"}}},
        {{"--port", ""}, 0, {{"port", 1}}, {{"port", ""}}},
        {{"-x", "10.0.0.1"}, 0, {{"WEBHOST", 1}, {"WEBPORT", 0}}, {{"WEBHOST", "10.0.0.1"}, {"WEBPORT", "80"}}},
        {{"--host=1.2.3.4"}, 0, {{"host", 0}}, {{"host", "127.0.0.1"}}},
        {{"--", "-h", "1"}, 0, {{"host", 0}}, {{"host", "127.0.0.1"}}},
        {{"-hb", "10.1.1.1"}, 0, {{"host", 1}, {"bio", 1}}, {{"host", "10.1.1.1"}}},
        {{"-bq"}, -1, {{"bio", 1}}, {}},
        {{"-pv", "abc"}, -1, {{"port", 1}, {"version", 0}}, {{"port", "3000"}}},
        {{"-", "--bio"}, 0, {{"bio", 2}}, {}},
        {{"--host", "-valor", "--bio", "resto"}, 4, {{"host", 1}, {"bio", 3}}, {{"host", "-valor"}}},
    };
    for (const Caso& c : casos) {
        std::string nome = "prog";
        for (const auto& a : c.args) nome += " " + a;
        Opcoes o;
        std::vector<std::string> palavras = c.args;
        palavras.insert(palavras.begin(), "prog");
        std::vector<char*> argv;
        // Pointers are taken once all words are in place: a later insert could move the strings,
        // and short ones may keep their text inside the object.
        for (auto& p : palavras) argv.push_back(p.data());
        argv.push_back(nullptr);
        // The count leaves out the closing null, as main's argc does, so a case without arguments
        // passes 1.
        EXPECT_EQ(vx_getopt(o.tabela(), static_cast<int>(palavras.size()), argv.data()), c.resultado) << nome;
        for (const auto& [linha, marcado] : c.marcados)
            EXPECT_EQ(vx_getopt_isChecked(o.tabela(), linha.c_str()), marcado) << nome << " " << linha;
        for (const auto& [linha, valor] : c.valores)
            EXPECT_STREQ(vx_getopt_getValue(o.tabela(), linha.c_str()), valor.c_str()) << nome << " " << linha;
        if (c.args.empty()) {
            // Looks at the closing row too: a bare program name must mark nothing.
            for (const auto& l : o.linhas) EXPECT_EQ(l.checked, 0);
        }
    }
}

// The word a program names when it refuses its command line: value words are never taken for
// options, the walk ends where the parse ends.
TEST(LinhaDeComando, TheFirstUnknownOptionIsFoundWhereTheParseWalks) {
    // 0 means none was found, which is free for that use because argv[0] is the program's own
    // name. In "-hb --nada --nenhuma" the h takes "--nada" as its value, so the answer is 3.
    // "--WEBPORT -1 --Host x" also gives 3: "-1" is passed over as a value, and long names match
    // by exact letter case.
    const std::vector<std::pair<std::vector<std::string>, int>> casos = {
        {{}, 0},
        {{"--host", "1", "--port", "2", "-b"}, 0},
        {{"--nada"}, 1},
        {{"--host", "1", "--host=2"}, 3},
        {{"--host", "--nada"}, 0},  // the value of host
        {{"--bio", "--nada", "1"}, 2},
        {{"-hb", "--nada", "--nenhuma"}, 3},
        {{"-bq"}, 1},
        {{"-p", "1", "-q"}, 3},
        {{"foo", "--nada"}, 0},
        {{"--", "--nada"}, 0},
        {{"--host"}, 0},
        {{"--WEBPORT", "-1", "--Host", "x"}, 3},
    };
    for (const auto& [args, posicao] : casos) {
        std::string nome = "prog";
        for (const auto& a : args) nome += " " + a;
        Opcoes o;
        std::vector<std::string> palavras = args;
        palavras.insert(palavras.begin(), "prog");
        std::vector<char*> argv;
        for (auto& p : palavras) argv.push_back(p.data());
        argv.push_back(nullptr);
        EXPECT_EQ(vx_getopt_unknown(o.tabela(), static_cast<int>(palavras.size()), argv.data()), posicao) << nome;
    }
}

TEST(LinhaDeComando, AccessorsOfTheTable) {
    Opcoes o;
    std::string a0 = "prog", a1 = "-p", a2 = "8080";
    char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    ASSERT_EQ(vx_getopt(o.tabela(), 3, argv), 0);
    // This is the position of the value word, not of the option: "-p" is argv[1] and "8080" is
    // argv[2].
    EXPECT_EQ(vx_getopt_getIndex(o.tabela(), "port"), 2);
    EXPECT_EQ(vx_getopt_getIndex(o.tabela(), "nenhuma"), -1);
    // An unknown name reads as an empty text and as unmarked, not as null, so a result can be
    // compared directly.
    EXPECT_STREQ(vx_getopt_getValue(o.tabela(), "nenhuma"), "");
    EXPECT_EQ(vx_getopt_isChecked(o.tabela(), "nenhuma"), 0);
    EXPECT_EQ(vx_getopt_setValue(o.tabela(), "host", "1.1.1.1"), 8);
    EXPECT_STREQ(vx_getopt_getValue(o.tabela(), "host"), "1.1.1.1");
}

TEST(ArquivoIni, ReadsNameEqualsValueLinesExactly) {
    PastaDeTrabalho pasta;
    const std::string ini = pasta.em("acesso.ini");
    {
        FILE* f = std::fopen(ini.c_str(), "wb");
        std::fputs("# comentario\r\n"        // 1
                   "host=1.2.3.4\r\n"        // 2
                   "port = 81\n"             // 3: blanks around "=" set nothing
                   "PORT=82\n"               // 4: another letter case
                   "WEBHOST=\n"              // 5: the empty text
                   "\n"                      // 6
                   "pass= com brancos \n"    // 7: nothing trimmed
                   "host=5.6.7.8\n"          // 8: a later line wins
                   "desconhecida=1\n",       // 9
                   f);
        std::fclose(f);
    }
    Opcoes o;
    EXPECT_EQ(vx_getopt_ini(ini.c_str(), o.tabela()), 4);
    EXPECT_STREQ(vx_getopt_getValue(o.tabela(), "host"), "5.6.7.8");
    // The mark is the number of the last line that set the row. The index checked next matches
    // where the value starts in that line, after the 5 characters of "host=".
    EXPECT_EQ(vx_getopt_isChecked(o.tabela(), "host"), 8);
    EXPECT_EQ(vx_getopt_getIndex(o.tabela(), "host"), 5);
    EXPECT_STREQ(vx_getopt_getValue(o.tabela(), "port"), "3000");
    EXPECT_EQ(vx_getopt_isChecked(o.tabela(), "port"), 0);
    EXPECT_STREQ(vx_getopt_getValue(o.tabela(), "WEBHOST"), "");
    EXPECT_EQ(vx_getopt_isChecked(o.tabela(), "WEBHOST"), 5);
    EXPECT_STREQ(vx_getopt_getValue(o.tabela(), "pass"), " com brancos ");

    // The folder and the clock come before the failing read, whose message is looked for in the
    // log of that day.
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(cincoDeMarco());
    EXPECT_EQ(vx_getopt_ini(pasta.em("nao-existe.ini").c_str(), o.tabela()), -1);
    const std::string log = leArquivo(pasta.em("log/monitor_20260305.log"));
    EXPECT_NE(log.find("Erro ao tentar ler: '" + pasta.em("nao-existe.ini") + "'\n"), std::string::npos) << log;
}

TEST(ArquivoIni, SaveWritesEveryRowPrivately) {
    PastaDeTrabalho pasta;
    RelogioManual relogio(cincoDeMarco());
    Opcoes o;
    const std::string ini = pasta.em("salvo.ini");
    {
        // An existing file open to all becomes private too.
        FILE* f = std::fopen(ini.c_str(), "w");
        std::fclose(f);
        // chmod sets the mode outright, while the mode fopen gives a new file is narrowed by the
        // umask.
        chmod(ini.c_str(), 0666);
    }
    ASSERT_EQ(vx_getopt_save(ini.c_str(), o.tabela()), 0);
    EXPECT_EQ(leArquivo(ini), goldenOpcoes("opcoes_salvas.ini"));
    struct stat st {};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // What was saved reads back.
    Opcoes lidas;
    // All 8 named rows count, so a row with a null value, such as bio, is also saved as a line
    // that sets it again.
    EXPECT_EQ(vx_getopt_ini(ini.c_str(), lidas.tabela()), 8);
    EXPECT_STREQ(vx_getopt_getValue(lidas.tabela(), "WEBPORT"), "80");

    // The folder in the path has to exist, otherwise the save gives -1.
    EXPECT_EQ(vx_getopt_save(pasta.em("sem-pasta/x.ini").c_str(), o.tabela()), -1);
}

TEST(ArquivoIni, GetConfigIniFillsTheCallersArrays) {
    PastaDeTrabalho pasta;
    const std::string ini = pasta.em("acesso.ini");
    {
        FILE* f = std::fopen(ini.c_str(), "wb");
        std::fputs("login=operador\r\npass=\nlogin=segundo\nloginx=nao\n", f);
        std::fclose(f);
    }
    // The null ends the names. valores needs one slot for each name, as no size is passed.
    const char* nomes[] = {"login", "pass", "outro", nullptr};
    const char* valores[3] = {nullptr, nullptr, nullptr};
    const int blocosAntes = vx_mem_count();
    EXPECT_EQ(get_config_ini(ini.c_str(), nomes, valores), 0);
    // The later line wins, and "loginx" does not count as "login".
    EXPECT_STREQ(valores[0], "segundo");
    EXPECT_STREQ(valores[1], "");
    // A name the file lacks gets an empty text that is not a block of its own, so only the first
    // two values are counted and freed below.
    EXPECT_STREQ(valores[2], "");
    EXPECT_EQ(get_config_ini(pasta.em("falta.ini").c_str(), nomes, valores), 1);
    // One copy for each name found, the last line's: none for the line it replaced.
    EXPECT_EQ(vx_mem_count(), blocosAntes + 2);
    vx_free(const_cast<char*>(valores[0]));
    vx_free(const_cast<char*>(valores[1]));
}

TEST(ArquivoIni, ValuesReadAreTheTablesOwnUntilReleased) {
    PastaDeTrabalho pasta;
    const std::string ini = pasta.em("opcoes.ini");
    std::ofstream(ini) << "host=1.2.3.4\nport=81\n";
    const int blocosAntes = vx_mem_count();
    // A plain vector in place of Opcoes, because the test calls release itself and looks at the
    // rows afterwards.
    std::vector<vx_getopt_entry> linhas{std::begin(modeloOpcoes), std::end(modeloOpcoes)};
    vx_getopt_entry* t = linhas.data();
    // Addresses are kept, not texts: release must put back the very pointer the row started with.
    const char* padraoHost = t[0].value;
    const char* padraoPass = t[6].value;
    // Read twice, then replaced by copies and by hand: each replaced copy is freed at once.
    ASSERT_EQ(vx_getopt_ini(ini.c_str(), t), 2);
    ASSERT_EQ(vx_getopt_ini(ini.c_str(), t), 2);
    // The new value is the row's own current copy, so it has to be duplicated before the old one
    // is freed.
    EXPECT_EQ(vx_getopt_setValue_copy(t, "host", vx_getopt_getValue(t, "host")), 8);
    vx_getopt_set_copy(&t[6], "segredo");
    EXPECT_STREQ(vx_getopt_getValue(t, "host"), "1.2.3.4");
    EXPECT_STREQ(vx_getopt_getValue(t, "pass"), "segredo");
    // host, port and pass hold one copy each, which makes 3 however often a value was replaced.
    EXPECT_EQ(vx_mem_count(), blocosAntes + 3);
    const char manual[] = "9999";
    // setValue stores the caller's pointer itself, so manual must live as long as the row uses it.
    // The copy port had from the file is dropped.
    vx_getopt_setValue(t, "port", manual);

    vx_getopt_release(t);
    EXPECT_EQ(vx_mem_count(), blocosAntes);
    EXPECT_EQ(t[0].value, padraoHost);
    EXPECT_EQ(t[6].value, padraoPass);
    // Release undoes only the table's own copies: port still points to manual and does not go back
    // to "3000".
    EXPECT_EQ(t[1].value, manual);
    // A second release finds no copies left and must not free anything again.
    vx_getopt_release(t);
    EXPECT_EQ(vx_mem_count(), blocosAntes);
}

TEST(AjudaDoPrograma, BannerAndOptionLines) {
    Opcoes o;
    // Capture starts before both calls, so one golden text holds the banner and the option lines
    // in order.
    testing::internal::CaptureStderr();
    vx_help_header2("kelmo", "Modulo de teste.", 3, 9, 1, 790, 1356633599);
    vx_getopt_help(o.tabela());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), goldenOpcoes("ajuda.txt"));
}

TEST(AjudaDoPrograma, VerboseWritesTheTableWithThePasswordHidden) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    RelogioManual relogio(cincoDeMarco());
    Opcoes o;
    vx_getopt_verbose(o.tabela());
    const std::string log = leArquivo(pasta.em("log/monitor_20260305.log"));
    const std::string p = "05/03/2026 14:07:09: ";
    // The whole log is compared, so each named row gives one line, in table order. A flag prints
    // its mark without quotes, the null value of the unknown kind prints as '', and pass shows
    // three asterisks in place of its value.
    EXPECT_EQ(log, p + "--host: '127.0.0.1'\n" + p + "--port: '3000'\n" + p + "--bio: 0\n" + p + "--version: 0\n" + p +
                       "--WEBHOST: 'localhost'\n" + p + "--WEBPORT: '80'\n" + p + "--pass: '***'\n" + p +
                       "--estranho: ''\n");
}
