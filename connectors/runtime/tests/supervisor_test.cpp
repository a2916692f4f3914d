/*
 * Exercises the supervisor that fetches a reader list from a web system and runs a driver process
 * per reader, along with the scan of command files and the probe of a module's port. The drivers
 * are small shell scripts, and the argument files they write show what was started. One call of
 * idle_callback is one chance to refresh: the manual clock is moved past 90 seconds to let it
 * fetch again, and WebGravada supplies the answers and records the requests. vxa_supervisor_start
 * comes first because it gives the options and program folder the other calls work from;
 * vxa_supervisor_stop ends each supervisor test.
 */
#include "acesso_supervisor.h"
#include "acesso_teste.h"
#include "conector_teste.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <thread>

namespace teste_supervisor {

using acesso_teste::LeitorTeste;
using acesso_teste::WebGravada;
using conector_teste::leArquivo;

// Does two jobs: it counts the calls of trataLista, and its address is the argument passed through
// vxa_process_files, so the callback can check that the pointer arrives unchanged.
int tratados = 0;
std::string ultimoTexto;
int trataLista(vxa_reader*, json_value* v, void* arg) {
    ++tratados;
    // The serialized text belongs to the caller, so it is copied into ultimoTexto before vx_free
    // releases it.
    char* t = json_serialize(v);
    ultimoTexto = t;
    vx_free(t);
    EXPECT_EQ(arg, &tratados);
    return 0;
}

// Polls a condition up to 500 times, 10 ms apart, so about 5 seconds, then gives it one last try.
// The sleep is a real one and not vx_sleep: the drivers are real processes, and moving the manual
// clock would give them no time to run.
template <typename F>
bool espera(F f) {
    for (int i = 0; i < 500; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

// Counts a line only when its newline is there; a tail without one is dropped, so "a\nb" gives
// just "a". A driver's half-written last argument therefore never passes for a complete one.
std::vector<std::string> linhas(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    for (size_t j; (j = texto.find('\n', i)) != std::string::npos; i = j + 1) r.push_back(texto.substr(i, j - i));
    return r;
}

// Gives bare file names, in whatever order the folder yields them, so callers check the size
// before they use the first. The path is relative: the working folder must already hold "log", or
// the iterator throws.
std::vector<std::string> arquivosLog(const std::string& prefixo) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator("log"))
        if (e.path().filename().string().rfind(prefixo, 0) == 0) r.push_back(e.path().filename().string());
    return r;
}

// A stand-in driver: writes its arguments one a line beside the program folder, then waits.
void driverFalso(const std::filesystem::path& bin, const std::string& nome) {
    const auto p = bin / nome;
    // $0 is the program's path and $2 the value after --nro, so reader 1 writes args_1.txt one
    // folder above bin. An empty argument still gives its own empty line, which keeps the
    // positions fixed. The exec puts sleep in the shell's own process, so the pid the supervisor
    // started is the one that stays alive to be stopped. The temporary stream closes at the end of
    // the statement, before anything can run the file.
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/../args_$2.txt\"\nexec sleep 30\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
}

}  // namespace teste_supervisor

using namespace teste_supervisor;

TEST(ComandosLeitor, OnlyThisReadersParsedFilesAreHandledAndDeleted) {
    conector_teste::PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0));
    std::filesystem::create_directory("log");
    // The first file is the one to be handled; the others each miss by one thing: number 17 merely
    // ends in 7, number 8 is another reader, the fourth is cut off in mid-JSON, and the last two
    // have another prefix or another extension.
    std::ofstream("log/list_7_20261215_103000_1.json") << "[{\"pis\":\"1\"}]";
    std::ofstream("log/list_17_20261215_103000_2.json") << "[]";
    std::ofstream("log/list_8_20261215_103000_3.json") << "[]";
    std::ofstream("log/list_7_20261215_103000_4.json") << "[{\"pis\":";
    std::ofstream("log/bio_7_20261215_103000_5.json") << "[]";
    std::ofstream("log/list_7_20261215_103000_6.txt") << "[]";
    LeitorTeste l;
    l.r.nro = 7;
    // The row of null pointers ends the table.
    const vxa_file_handler tabela[] = {{"list_", ".json", trataLista}, {nullptr, nullptr, nullptr}};
    // The counter is shared by the whole program, so it is set back before it is checked.
    tratados = 0;
    // The result counts handled files, not matching ones: two names match reader 7 and the table,
    // but the broken one is left out, giving 1.
    EXPECT_EQ(vxa_process_files(&l.r, "log", tabela, &tratados), 1);
    EXPECT_EQ(tratados, 1);
    EXPECT_EQ(ultimoTexto, "[{\"pis\":\"1\"}]");
    EXPECT_FALSE(std::filesystem::exists("log/list_7_20261215_103000_1.json"));
    for (const char* fica : {"log/list_17_20261215_103000_2.json", "log/list_8_20261215_103000_3.json",
                             "log/list_7_20261215_103000_4.json", "log/bio_7_20261215_103000_5.json",
                             "log/list_7_20261215_103000_6.txt"})
        EXPECT_TRUE(std::filesystem::exists(fica)) << fica;
    // The broken file is tried again on every pass.
    EXPECT_EQ(vxa_process_files(&l.r, "log", tabela, &tratados), 0);
    // The log's name carries the day of the manual clock, 15 December 2026, which is why the test
    // can name the file in advance.
    EXPECT_NE(leArquivo("log/monitor_20261215.log").find("|ACESSO| (7) Arquivo JSON invalido: 'log/list_7_20261215_103000_4.json'\n"),
              std::string::npos);
    // A folder that does not exist gives -1, distinct from the 0 of a pass that handled nothing.
    EXPECT_EQ(vxa_process_files(&l.r, "nao_existe", tabela, &tratados), -1);
}

// A result of 1 means alive. The probe's request "GET / HTTP1.1" with its two line ends is 13 + 4
// = 17 bytes, and 17 is also the least that must come back.
TEST(ComandosLeitor, ProbeAliveOnlyWhenSeventeenBytesComeBack) {
    // With no port, or port "0", there is nothing to ask and the answer is alive.
    EXPECT_EQ(vxa_check_module_alive(nullptr), 1);
    EXPECT_EQ(vxa_check_module_alive("0"), 1);
    std::string recebido;
    {
        conector_teste::ParTcp vivo([&](int c) {
            char b[17];
            // MSG_WAITALL holds the read until all 17 bytes are in, so the text compared below
            // does not depend on how they were split on the way.
            recebido.assign(b, recv(c, b, 17, MSG_WAITALL));
            // This reply is 15 + 4 = 19 bytes, enough for the 17 wanted.
            conector_teste::ParTcp::envia(c, "HTTP/1.1 200 OK\r\n\r\n");
        });
        EXPECT_EQ(vxa_check_module_alive(vivo.porta().c_str()), 1);
    }
    EXPECT_EQ(recebido, "GET / HTTP1.1\r\n\r\n");
    {
        conector_teste::ParTcp curto([](int c) {
            char b[17];
            recv(c, b, 17, MSG_WAITALL);
            // Just 12 + 2 = 14 bytes: a valid start of a reply, yet three short of what the probe
            // needs.
            conector_teste::ParTcp::envia(c, "HTTP/1.1 200\r\n");
            // Keeps this handler from returning for 1.5 seconds after its short reply, so the
            // probe first meets silence and not the handler's end.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        });
        EXPECT_EQ(vxa_check_module_alive(curto.porta().c_str()), 0);
    }
    EXPECT_EQ(vxa_check_module_alive(conector_teste::portaLivre().c_str()), 0);
}

// Follows one list through start, suspension, change and resumption. The steps build on each
// other: the same context, entries and clock are used to the end, so moving a block changes the
// elapsed times the later ones rely on.
TEST(Supervisor, ReaderListStartsOneDriverPerReaderAndRestartsChangedOnes) {
    conector_teste::PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0));
    std::filesystem::create_directory("log");
    std::filesystem::create_directories("prog/bin");
    driverFalso("prog/bin", "kelmo");
    driverFalso("prog/bin", "kelmo8x");
    LeitorTeste opcoes;
    opcoes.opcao("WEBHOST", "web.exemplo");
    opcoes.opcao("WEBPORT", "8080");
    opcoes.opcao("READERS", "1,2,3");
    // Hours per reader number: reader 1 gets -2, while reader 2 is not named and gets 0, both seen
    // below in the --TIMEDIFF argument.
    opcoes.opcao("TIMEDIFF", "1:-2,3:1");
    opcoes.opcao("VERBOSITY", "5");
    opcoes.opcao("MODPORT", "8181");
    vxa_supervisor_start(opcoes.r.options, pasta.em("prog").c_str());
    // Six items, each taking its own path: 1 and 2 get their programs from ports 3000 and 3001, 3
    // has a port with no known model, the next has no number, 4 names a model whose program is not
    // in prog/bin, and the last is no object at all.
    const std::string lista =
        "{\"leitores\":[{\"nro\":\"1\",\"nome\":\"Portaria\",\"descricao\":\"d\",\"ip\":\"10.0.0.1\",\"porta\":\"3000\","
        "\"cam\":\"\",\"pessoas\":[{\"pis\":\"012345678901\",\"nome\":\"Ana\"}],\"templates\":[]},"
        "{\"nro\":\"2\",\"nome\":\"Fabrica\",\"ip\":\"10.0.0.2\",\"porta\":\"3001\",\"templates\":[{\"id\":\"9\"}]},"
        "{\"nro\":\"3\",\"nome\":\"Catraca\",\"ip\":\"10.0.0.3\",\"porta\":\"4370\"},"
        "{\"nome\":\"Sem numero\",\"ip\":\"10.0.0.9\",\"porta\":\"3000\"},"
        "{\"nro\":\"4\",\"nome\":\"Relogio\",\"ip\":\"10.0.0.4\",\"porta\":\"3000\",\"modelo\":\"Drox\"},5]}";
    WebGravada web({lista});
    // The first call fetches at once, without the clock being moved. Its result of 2 agrees with
    // the two drivers that start.
    EXPECT_EQ(idle_callback(vxa_supervisor_get()->context), 2);
    ASSERT_EQ(web.chamadas.size(), 1u);
    // The READERS option goes into the address as a list, its brackets percent-encoded and its
    // commas left as they are.
    EXPECT_EQ(web.chamadas[0].url, "http://web.exemplo:8080/json_db.php?leitores=1&nros=%5B1,2,3%5D");
    EXPECT_EQ(web.chamadas[0].campo("version"), "3.8.6 r786 (26/12/2012 15:03)");
    EXPECT_EQ(web.chamadas[0].campo("status"), "{\"itens\":[]}");

    // The files fill while the drivers run on their own, so the test waits for full ones: the
    // program plus 20 name and value pairs make 41 lines.
    ASSERT_TRUE(espera([] {
        return linhas(leArquivo("prog/args_1.txt")).size() == 41u && linhas(leArquivo("prog/args_2.txt")).size() == 41u;
    }));
    const std::string prog = pasta.em("prog");
    EXPECT_EQ(linhas(leArquivo("prog/args_1.txt")),
              (std::vector<std::string>{prog + "/bin/kelmo", "--nro", "1", "--host", "10.0.0.1", "--codigo", "",
                                        "--WEBHOST", "web.exemplo", "--WEBPORT", "8080", "--WEBPATH", "", "--port",
                                        "3000", "--display", "Portaria", "--cam", "", "--TIMEDIFF", "-2",
                                        "--VERBOSITY", "5", "--MODPORT", "8181", "--ONLINE", "online.php", "--OFFLINE",
                                        "offline.php", "--READER_TIMEOUT", "4", "--AFDPATH", "", "--NRO", "1",
                                        "--RECHOST", "", "--RECPORT", "9000", "--RECPATH", "modipcam/rec?posrec=5"}));
    const auto dois = linhas(leArquivo("prog/args_2.txt"));
    ASSERT_EQ(dois.size(), 41u);
    // Same layout as for reader 1, but port 3001 chose the other program. Position 20 is the value
    // after --TIMEDIFF.
    EXPECT_EQ(dois[0], prog + "/bin/kelmo8x");
    EXPECT_EQ(dois[20], "0");
    EXPECT_FALSE(std::filesystem::exists("prog/args_3.txt"));
    EXPECT_NE(leArquivo("log/monitor_20261215.log").find("|ACESSO| Modelo nao identificado.\n"), std::string::npos);
    EXPECT_NE(leArquivo("log/monitor_20261215.log").find("Leitor sem 'nro' na lista: nao iniciado."), std::string::npos);
    // Reader 1, 2 and the drox that does not exist here: three entries, two running.
    process_context* ctx = vxa_supervisor_get()->context;
    ASSERT_EQ(vetor_length(ctx->entries), 3);
    // get_reader takes name and value pairs ended by a null pointer, as mutable text, hence the
    // local arrays.
    char n4[] = "nro", v4[] = "4";
    char* sel4[] = {n4, v4, nullptr};
    // The entry is kept although no driver could be started; state 0 means not running, against
    // the 2 seen at the end for a running one.
    EXPECT_EQ(get_reader(sel4)->state, 0);

    // Command files named by the pattern, the arrays as written.
    const auto listas = arquivosLog("list_");
    // Just reader 1 has people and just reader 2 has a non-empty template list, so there is one
    // file of each kind; the empty "templates" of reader 1 writes none. The names say 10:30:10, as
    // ten seconds of the manual clock went by during the refresh.
    ASSERT_EQ(listas.size(), 1u);
    EXPECT_EQ(listas[0].rfind("list_1_20261215_103010_", 0), 0u);
    EXPECT_EQ(leArquivo("log/" + listas[0]), "[{\"pis\":\"012345678901\",\"nome\":\"Ana\"}]");
    const auto bios = arquivosLog("bio_");
    ASSERT_EQ(bios.size(), 1u);
    EXPECT_EQ(bios[0].rfind("bio_2_20261215_103010_", 0), 0u);
    EXPECT_EQ(leArquivo("log/" + bios[0]), "[{\"id\":\"9\"}]");
    EXPECT_TRUE(arquivosLog("cmd_").empty());

    // Within 90 seconds nothing is fetched.
    vx_sleep(60 * 1000);
    idle_callback(ctx);
    EXPECT_EQ(web.chamadas.size(), 1u);

    // Suspended: stopped and not started again; the status list says so.
    char n1[] = "nro", v1[] = "1";
    char* sel1[] = {n1, v1, nullptr};
    process* um = get_reader(sel1);
    LeitorTeste status;
    status.r.nro = 1;
    // A reader enters the status list once a status was saved for it; before this the list sent
    // was empty.
    vxa_save_status(&status.r);
    EXPECT_EQ(vxa_suspend_reader("", "1"), um);
    EXPECT_EQ(um->state, VXA_SUSPENSO);
    EXPECT_EQ(um->handle, 0);
    json_value* l3 = make_list_readers(ctx);
    char* t3 = json_serialize(l3);
    json_value_free(l3);
    const auto j3 = nlohmann::json::parse(conector_teste::toma(t3));
    ASSERT_EQ(j3["itens"].size(), 1u);
    EXPECT_EQ(j3["itens"][0]["msg"], "EM MANUTENCAO");

    // A changed reader 2 is restarted at the next refresh; the suspended one stays down.
    std::filesystem::remove("prog/args_2.txt");
    // The pair list lives until the end of this statement; what stays usable is the entry
    // returned. p2 is read again after the refresh, so a restart has to keep the same entry and
    // change its handle.
    process* p2 = get_reader(std::vector<char*>{n1, const_cast<char*>("2"), nullptr}.data());
    const pid_t antes = p2->handle;
    std::string mudada = lista;
    mudada.replace(mudada.find("Fabrica"), 7, "Galpao");
    web.responde(mudada);
    // 60 + 31 = 91 seconds since the fetch, just past the limit of 90.
    vx_sleep(31 * 1000);
    idle_callback(ctx);
    EXPECT_EQ(web.chamadas.size(), 2u);
    EXPECT_NE(web.chamadas[1].campo("status").find("EM MANUTENCAO"), std::string::npos);
    // The driver may still be writing the file when it appears.
    ASSERT_TRUE(espera([] { return linhas(leArquivo("prog/args_2.txt")).size() == 41u; }));
    EXPECT_NE(p2->handle, antes);
    EXPECT_EQ(linhas(leArquivo("prog/args_2.txt"))[16], "Galpao");
    EXPECT_EQ(um->state, VXA_SUSPENSO);
    EXPECT_EQ(um->handle, 0);

    // Resumed: started at the refresh after.
    EXPECT_EQ(vxa_resume_reader("", "1"), um);
    EXPECT_EQ(um->state, 0);
    web.responde(lista);
    vx_sleep(91 * 1000);
    idle_callback(ctx);
    EXPECT_EQ(um->state, 2);
    EXPECT_EQ(vxa_suspend_reader("", "99"), nullptr);
    vxa_supervisor_stop();
}

// A web system that does not answer is said once on the console; a reply that is no JSON
// leaves the parser's line on standard error and one line in the log; a list in standard JSON
// with an empty object and an exponent starts its reader.
TEST(Supervisor, StandardJsonListStartsItsReaderAndFailuresAreSaidOnce) {
    conector_teste::PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0));
    std::filesystem::create_directory("log");
    std::filesystem::create_directories("prog/bin");
    driverFalso("prog/bin", "kelmo");
    LeitorTeste opcoes;
    opcoes.opcao("WEBHOST", "web.exemplo");
    opcoes.opcao("WEBPORT", "8080");
    opcoes.opcao("MODPORT", "8181");
    vxa_supervisor_start(opcoes.r.options, pasta.em("prog").c_str());
    process_context* ctx = vxa_supervisor_get()->context;
    // One answer per refresh, in order: none, none, a list with a stray comma, and a list that can
    // be read.
    WebGravada web({std::nullopt, std::nullopt, std::string("{\"leitores\":[1,]}"),
                    std::string("{\"leitores\":[{\"nro\":\"1\",\"nome\":\"Portaria\",\"ip\":\"10.0.0.1\","
                                "\"porta\":\"3000\",\"extra\":{},\"peso\":1e5,\"pessoas\":[{}]}]}")});
    // Runs one refresh and returns what it wrote on standard error. The 91 seconds are needed each
    // time, or idle_callback would not fetch.
    auto refresca = [&] {
        testing::internal::CaptureStderr();
        vx_sleep(91 * 1000);
        idle_callback(ctx);
        return testing::internal::GetCapturedStderr();
    };
    const std::string aviso =
        "acesso: o sistema web nao responde em http://web.exemplo:8080/json_db.php?leitores=1; os leitores seguem "
        "com a ultima lista.\n";
    EXPECT_EQ(refresca(), aviso);
    // The second failure in a row is silent on the console, though the log below still gets its
    // line.
    EXPECT_EQ(refresca(), "");
    EXPECT_EQ(refresca(), "1 - syntax error, unexpected ']'\n");
    EXPECT_EQ(refresca(), "");
    ASSERT_EQ(web.chamadas.size(), 4u);
    EXPECT_EQ(web.chamadas[0].url, "http://web.exemplo:8080/json_db.php?leitores=1");
    const std::string log = leArquivo("log/monitor_20261215.log");
    auto conta = [&log](const std::string& texto) {
        int n = 0;
        for (size_t i = 0; (i = log.find(texto, i)) != std::string::npos; i += texto.size()) ++n;
        return n;
    };
    // Two fetches had no answer, and those two plus the unreadable list make the three
    // configuration errors.
    EXPECT_EQ(conta("Erro ao tentar acessar servidor.\n"), 2);
    EXPECT_EQ(conta("Erro ao tentar ler configuracao.\n"), 3);
    ASSERT_TRUE(espera([] { return linhas(leArquivo("prog/args_1.txt")).size() == 41u; }));
    EXPECT_EQ(linhas(leArquivo("prog/args_1.txt"))[16], "Portaria");
    const auto listas = arquivosLog("list_");
    ASSERT_EQ(listas.size(), 1u);
    // An empty person object is passed on as it came, not dropped.
    EXPECT_EQ(leArquivo("log/" + listas[0]), "[{}]");
    // Unreachable again after an answer: said again.
    web.responde(std::nullopt);
    EXPECT_EQ(refresca(), aviso);
    vxa_supervisor_stop();
}

TEST(Supervisor, HoursModelsArgumentsAndTemplateText) {
    LeitorTeste opcoes;
    // "12:5" must not be taken for reader 2, and the "4" without a colon gives no hours, so both 2
    // and 4 come out as 0.
    opcoes.opcao("TIMEDIFF", "1:-2,3:1,12:5,4");
    vxa_supervisor_start(opcoes.r.options, "/opt/p");
    for (auto [nro, horas] : {std::pair{1, -2}, {3, 1}, {2, 0}, {12, 5}, {4, 0}}) EXPECT_EQ(get_timediff(nro), horas) << nro;
    EXPECT_STREQ(get_model_by_name("Sontra"), "kelmo8x");
    EXPECT_STREQ(get_model_by_name("Drox"), "drox");
    // Model names are compared with their case: "Drox" is known, "drox" is not.
    EXPECT_EQ(get_model_by_name("drox"), nullptr);
    EXPECT_STREQ(get_model_by_port("2051"), "bastrel");
    EXPECT_STREQ(get_model_by_port("7000"), "domari");
    EXPECT_EQ(get_model_by_port("4370"), nullptr);
    char a0[] = "nro", a1[] = "1", a2[] = "nome", a3[] = "A", b3[] = "B";
    char* la[] = {a0, a1, a2, a3, nullptr};
    char* lb[] = {a0, a1, a2, b3, nullptr};
    char* lc[] = {a0, a1, nullptr};
    // A difference needs a name present on both sides with different values. "nome" missing from
    // one side, or no second list, gives 0 and would cause no restart.
    EXPECT_EQ(diff_reader(la, lb), 1);
    EXPECT_EQ(diff_reader(la, la), 0);
    EXPECT_EQ(diff_reader(la, lc), 0);
    EXPECT_EQ(diff_reader(la, nullptr), 0);
    // With neither a port nor a model there is no program to choose, so no arguments are made.
    char** args = make_args(lc);
    EXPECT_EQ(args, nullptr);
    EXPECT_EQ(free_args(nullptr), -1);
    char** ok = make_args(std::vector<char*>{a0, a1, const_cast<char*>("porta"), const_cast<char*>("3000"), nullptr}.data());
    ASSERT_NE(ok, nullptr);
    EXPECT_STREQ(ok[0], "/opt/p/bin/kelmo");
    // The result is the number of arguments released: the program and its 40 others.
    EXPECT_EQ(free_args(ok), 41);
    EXPECT_EQ(conector_teste::toma(make_json_template("AB\"C", "7")), "[{\"nro\":\"7\",\"template\":\"AB\\\"C\"}]");
    vxa_supervisor_stop();
}

// The reader list carries people's keypad passwords and the web system's own secrets, also
// inside texts that hold JSON: at every level, whatever line carries the list, none of them
// reaches the log. Level 6 is the highest the option's help names, and the list's own level.
TEST(Supervisor, NoSecretOfTheReaderListReachesTheLogAtAnyLevel) {
    // The secrets sit at three depths: in the reader, in a person (once under a capitalized name)
    // and inside a string that is itself JSON.
    const std::string lista =
        R"({"leitores":[{"nro":"1","nome":"Portaria","ip":"10.0.0.1","porta":"3000","token":"t0k3n-w3b",)"
        R"("pessoas":[{"pis":"012345678901","nome":"Ana","cracha":"12","senha":"4321","Password":"p4ss-ana"}],)"
        R"("configuracoes":[{"tipo":"rede","dados":"{\"usuario\":\"adm\",\"chave\":\"ch4v3-r3d3\"}"}]}]})";
    const std::vector<std::string> segredos = {"t0k3n-w3b", "4321", "p4ss-ana", "ch4v3-r3d3"};
    for (const vx_getopt_entry* e = acesso_config; e->name; ++e) {
        if (std::string(e->name) == "VERBOSITY") {
            EXPECT_STREQ(e->help, "Nivel do LOG de 1 a 6 (default 4)");
        }
    }
    // Level, and whether the lines of the list show.
    for (const auto& [nivel, mostra] : {std::pair{"1", false}, {"4", false}, {"5", false}, {"6", true}, {"9", true}}) {
        SCOPED_TRACE(nivel);
        conector_teste::PastaDeTrabalho pasta;
        conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0));
        std::filesystem::create_directory("log");
        std::filesystem::create_directories("prog/bin");
        driverFalso("prog/bin", "kelmo");
        LeitorTeste opcoes;
        opcoes.opcao("WEBHOST", "web.exemplo");
        opcoes.opcao("WEBPORT", "8080");
        opcoes.opcao("VERBOSITY", nivel);
        vxa_supervisor_start(opcoes.r.options, pasta.em("prog").c_str());
        WebGravada web({lista});
        idle_callback(vxa_supervisor_get()->context);
        // Stopped before the log is read, so lines written while stopping are searched too.
        vxa_supervisor_stop();
        const std::string log = leArquivo("log/monitor_20261215.log");
        for (const std::string& s : segredos) EXPECT_EQ(log.find(s), std::string::npos) << s << "\n" << log;
        // The drivers' command files hold the passwords they need: for the user alone.
        ASSERT_EQ(arquivosLog("list_").size(), 1u);
        ASSERT_EQ(arquivosLog("cmd_").size(), 1u);
        for (const auto& e : std::filesystem::directory_iterator("log"))
            EXPECT_EQ(e.status().permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << e.path();
        if (!mostra) {
            EXPECT_EQ(log.find("vxa_get_jsondb"), std::string::npos) << log;
            continue;
        }
        // What it shows of the list: every member but the secrets, texts holding JSON included.
        EXPECT_NE(log.find(R"(|ACESSO_WEB| vxa_get_jsondb - Resp: -->{"leitores":[{"nro":"1","nome":"Portaria",)"
                           R"("ip":"10.0.0.1","porta":"3000","token":"***","pessoas":[{"pis":"012345678901",)"
                           R"("nome":"Ana","cracha":"12","senha":"***","Password":"***"}],"configuracoes":)"
                           R"([{"tipo":"rede","dados":"{\"usuario\":\"adm\",\"chave\":\"***\"}"}]}]}<--)"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(R"(POST-->status={"itens":[]}<--)"), std::string::npos) << log;
    }
}
