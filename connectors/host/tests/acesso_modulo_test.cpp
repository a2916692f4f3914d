// The reader supervisor inside the host: its configuration file, the reader list from the
// fake web system, stand-in drivers, its pages behind the host's login.
#include "acesso_modulo.h"
#include "acesso_supervisor.h"
#include "conector_teste.h"
#include "drox_falso.h"
#include "host_teste.h"
#include "sistema_web_falso.h"
#include "tarvos_host.h"
#include "terminal_kelmo_falso.h"
#include "url.h"
#include "vx_log.h"
#include "vx_thread.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace teste_modulo_acesso {

using conector_teste::leArquivo;

// A clock whose sleeps move it on a hundred times faster than they wait: the supervisor's
// loop turns and its 90-second refresh comes round within a second.
class RelogioRapido {
public:
    explicit RelogioRapido(time_t inicio) : agora_(inicio * 1000) {
        relogio_ = vx_clock{&RelogioRapido::agoraDe, &RelogioRapido::dormeDe, this};
        vx_clock_set(&relogio_);
    }
    ~RelogioRapido() { vx_clock_set(nullptr); }
    RelogioRapido(const RelogioRapido&) = delete;
    RelogioRapido& operator=(const RelogioRapido&) = delete;

private:
    static time_t agoraDe(void* u) { return static_cast<RelogioRapido*>(u)->agora_.load() / 1000; }
    static void dormeDe(void* u, int ms) {
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
        static_cast<RelogioRapido*>(u)->agora_ += ms;
    }
    std::atomic<long long> agora_;
    vx_clock relogio_{};
};

template <typename F>
bool aguarda(F f) {
    for (int i = 0; i < 3000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return f();
}

std::vector<std::string> linhasDe(const std::string& texto) {
    std::vector<std::string> r;
    size_t i = 0;
    for (size_t j; (j = texto.find('\n', i)) != std::string::npos; i = j + 1) r.push_back(texto.substr(i, j - i));
    return r;
}

std::vector<std::string> comandos(const std::string& prefixo) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::directory_iterator("log"))
        if (e.path().filename().string().rfind(prefixo, 0) == 0) r.push_back(e.path().filename().string());
    return r;
}

// The files of `comandos(prefixo)` that hold `trecho`. The supervisor writes each reader's
// lists again at every refresh, and how many refreshes came round depends on how fast the
// machine runs the test: the count of files is no measure, their contents are.
std::vector<std::string> comandosCom(const std::string& prefixo, const std::string& trecho) {
    std::vector<std::string> r;
    for (const std::string& nome : comandos(prefixo))
        if (leArquivo("log/" + nome).find(trecho) != std::string::npos) r.push_back(nome);
    return r;
}

// Records its arguments one a line as prog/args_<nro>.txt, then waits to be stopped.
void driverSubstituto(const std::filesystem::path& bin, const std::string& nome) {
    const auto p = bin / nome;
    std::ofstream(p) << "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$(dirname \"$0\")/../args_$2.txt\"\nexec sleep 30\n";
    std::filesystem::permissions(p, std::filesystem::perms::owner_all);
}

// The program, its reader's twelve pairs and the eight options of conf/acesso.ini.
constexpr size_t kLinhasArgs = 41;

std::string listaDeLeitores(const std::string& nome2) {
    return "{\"leitores\":[{\"nro\":\"1\",\"codigo\":\"11\",\"nome\":\"Portaria\",\"ip\":\"10.0.0.1\",\"porta\":\"3000\","
           "\"cam\":\"\",\"pessoas\":[{\"pis\":\"012345678901\",\"nome\":\"Ana\"}]},"
           "{\"nro\":\"2\",\"codigo\":\"22\",\"nome\":\"" +
           nome2 +
           "\",\"ip\":\"10.0.0.2\",\"porta\":\"3001\",\"templates\":[{\"id\":\"9\"}]},"
           "{\"nro\":\"3\",\"codigo\":\"33\",\"nome\":\"Catraca\",\"ip\":\"10.0.0.3\",\"porta\":\"4370\"}]}";
}

class SupervisorNoHospedeiro : public ::testing::Test {
protected:
    void SetUp() override {
        for (const vx_getopt_entry* e = acesso_config; e->name; ++e) configOriginal_.push_back(*e);
        std::filesystem::create_directory("log");
        std::filesystem::create_directory("conf");
        std::filesystem::create_directories("prog/bin");
        driverSubstituto("prog/bin", "kelmo");
        driverSubstituto("prog/bin", "kelmo8x");
        ASSERT_TRUE(web_.ativo()) << web_.erro();
        web_.responder("json_db.php", [this](const sistema_web_falso::Post&) {
            std::lock_guard<std::mutex> t(travaLista_);
            return sistema_web_falso::Resposta{200, lista_};
        });
        std::ofstream("conf/acesso.ini") << "WEBHOST=127.0.0.1\nWEBPORT=" << web_.porta()
                                         << "\nTIMEDIFF=1:-2,3:1\nVERBOSITY=5\n";
        portaHost_ = conector_teste::portaLivre();
        opcoes_ = std::make_unique<conector_teste::OpcoesHost>(pasta_.em("www"), portaHost_);
        vx_tarvos_set_program_folder(pasta_.em("prog").c_str());
    }
    void TearDown() override {
        if (host_) tarvos_host_stop(host_);
        vx_tarvos_set_program_folder(nullptr);
        for (size_t i = 0; i < configOriginal_.size(); ++i) acesso_config[i] = configOriginal_[i];
    }
    void inicia() {
        host_ = tarvos_host_start(opcoes_->dados(), tarvos_modules);
        ASSERT_NE(host_, nullptr);
    }
    void publica(const std::string& lista) {
        std::lock_guard<std::mutex> t(travaLista_);
        lista_ = lista;
    }
    // A page of the module through the URL client, with the login or without.
    std::string pagina(const std::string& caminho, bool login, std::vector<std::string> campos = {}) {
        return conector_teste::paginaComLogin("http://127.0.0.1:" + portaHost_ + "/acesso/" + caminho, login,
                                              std::move(campos));
    }

    conector_teste::PastaDeTrabalho pasta_;
    RelogioRapido relogio_{conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0)};
    sistema_web_falso::SistemaWebFalso web_;
    std::mutex travaLista_;
    std::string lista_ = listaDeLeitores("Fabrica");
    std::vector<vx_getopt_entry> configOriginal_;
    std::string portaHost_;
    std::unique_ptr<conector_teste::OpcoesHost> opcoes_;
    tarvos_host* host_ = nullptr;
};

// Thread starts the next test refuses, as a system out of threads would.
std::atomic<int> partidasRecusadasModulo{0};

}  // namespace teste_modulo_acesso

// The tests' own seam: only this binary can make a thread start fail.
int vx_thread_start_refused() {
    int n = teste_modulo_acesso::partidasRecusadasModulo.load();
    while (n > 0 && !teste_modulo_acesso::partidasRecusadasModulo.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0;
}

using namespace teste_modulo_acesso;

TEST_F(SupervisorNoHospedeiro, WithoutItsConfigurationTheModuleStaysOut) {
    std::filesystem::remove("conf/acesso.ini");
    inicia();
    EXPECT_EQ(vx_tarvos_count(tarvos_host_server(host_)), 0);
    EXPECT_EQ(pagina("list_readers3", true), "Nao Encontrado.\n");
    EXPECT_NE(leArquivo("log/monitor_20261215.log").find("Falha ao tentar ler: conf/acesso.ini\n"), std::string::npos);
}

TEST_F(SupervisorNoHospedeiro, WithoutItsLoopThreadTheModuleStaysOut) {
    partidasRecusadasModulo = 1;
    inicia();
    EXPECT_EQ(partidasRecusadasModulo.load(), 0);
    EXPECT_EQ(vx_tarvos_count(tarvos_host_server(host_)), 0);
    EXPECT_EQ(pagina("list_readers3", true), "Nao Encontrado.\n");
    const std::string log = leArquivo("log/monitor_20261215.log");
    EXPECT_NE(log.find("Falha ao iniciar a thread do supervisor.\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Falha ao iniciar o modulo 'acesso'.\n"), std::string::npos) << log;
}

TEST_F(SupervisorNoHospedeiro, DriversFromTheReaderListAndPagesBehindTheLogin) {
    inicia();
    // Complete files: a driver may still be writing its file when it appears.
    ASSERT_TRUE(aguarda([] {
        return linhasDe(leArquivo("prog/args_1.txt")).size() == kLinhasArgs &&
               linhasDe(leArquivo("prog/args_2.txt")).size() == kLinhasArgs;
    }));
    const std::string prog = pasta_.em("prog");
    EXPECT_EQ(linhasDe(leArquivo("prog/args_1.txt")),
              (std::vector<std::string>{prog + "/bin/kelmo", "--nro", "1", "--host", "10.0.0.1", "--codigo", "11",
                                        "--WEBHOST", "127.0.0.1", "--WEBPORT", web_.porta(), "--WEBPATH", "",
                                        "--port", "3000", "--display", "Portaria", "--cam", "", "--TIMEDIFF", "-2",
                                        "--VERBOSITY", "5", "--MODPORT", portaHost_, "--ONLINE", "online.php",
                                        "--OFFLINE", "offline.php", "--READER_TIMEOUT", "4", "--AFDPATH", "", "--NRO",
                                        "1", "--RECHOST", "", "--RECPORT", "9000", "--RECPATH",
                                        "modipcam/rec?posrec=5"}));
    const auto dois = linhasDe(leArquivo("prog/args_2.txt"));
    ASSERT_EQ(dois.size(), kLinhasArgs);
    EXPECT_EQ(dois[0], prog + "/bin/kelmo8x");
    EXPECT_EQ(dois[20], "0");
    EXPECT_EQ(dois[24], portaHost_);
    EXPECT_FALSE(std::filesystem::exists("prog/args_3.txt"));
    const std::string log = leArquivo("log/monitor_20261215.log");
    EXPECT_NE(log.find("|ACESSO| Modelo nao identificado.\n"), std::string::npos);
    EXPECT_NE(log.find("|ACESSO| VERBOSITY = 5\n"), std::string::npos);
    const auto pedidos = web_.postsDe("json_db.php");
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos[0].consulta, "leitores=1");
    EXPECT_EQ(pedidos[0].nomes(), (std::vector<std::string>{"version", "status"}));
    // Each reader's own list, and no other's: Portaria's people, Fabrica's templates.
    ASSERT_FALSE(comandos("list_1_").empty());
    EXPECT_EQ(comandosCom("list_1_", "012345678901").size(), comandos("list_1_").size());
    ASSERT_FALSE(comandos("bio_2_").empty());
    EXPECT_EQ(comandosCom("bio_2_", "\"9\"").size(), comandos("bio_2_").size());
    EXPECT_TRUE(comandos("list_2_").empty());
    EXPECT_EQ(vxa_check_module_alive(portaHost_.c_str()), 1);

    // Status files of the two running readers (without their time: the fast clock would age them).
    std::ofstream("log/status_1.json") << "{\"codigo\":11,\"nro\":1,\"nome\":\"Portaria\",\"host\":\"10.0.0.1\","
                                          "\"port\":\"3000\",\"qty_online\":3,\"qty_offline\":1,\"msg\":\"ONLINE\"}";
    std::ofstream("log/status_2.json") << "{\"codigo\":22,\"nro\":2,\"nome\":\"Fabrica\",\"host\":\"10.0.0.2\","
                                          "\"port\":\"3001\",\"qty_online\":0,\"qty_offline\":0,\"msg\":\"ONLINE\"}";

    // Without the login nothing runs.
    const std::string recusa = "Nao Autorizado.\n";
    EXPECT_EQ(pagina("suspend?l=11", false), recusa);
    EXPECT_EQ(pagina("resume?l=11", false), recusa);
    EXPECT_EQ(pagina("list_readers2", false), recusa);
    EXPECT_EQ(pagina("list_readers3", false), recusa);
    EXPECT_EQ(pagina("send_template", false, {"id", "5", "template", "QUJD", "cod", "11"}), recusa);
    EXPECT_EQ(comandos("bio_1_").size(), 0u);

    EXPECT_EQ(pagina("list_readers3", true).find("EM MANUTENCAO"), std::string::npos);
    EXPECT_EQ(pagina("suspend?l=11&l=404&l=22", true),
              "Suspende leitores.\n\t(1) 10.0.0.1 |Portaria| suspenso. (cod: 11)\n");
    EXPECT_EQ(pagina("list_readers2", true),
              "[[\"11\",\"1\",\"Portaria\",\"10.0.0.1\",\"3000\",\"3\",\"1\",\"EM MANUTENCAO\",\"\",0,\"\",0],"
              "[\"22\",\"2\",\"Fabrica\",\"10.0.0.2\",\"3001\",\"0\",\"0\",\"ONLINE\",\"\",0,\"\",0]]");
    const std::string l3 = pagina("list_readers3", true);
    EXPECT_EQ(l3.rfind("{\"itens\":[{\"codigo\":11,\"nro\":1,", 0), 0u) << l3;
    EXPECT_NE(l3.find("\"msg\":\"EM MANUTENCAO\""), std::string::npos) << l3;

    EXPECT_EQ(pagina("send_template", true, {"id", "5", "template", "QUJD", "cod", "11", "cod", "99", "cod", "22"}),
              "BIO: [{\"nro\":\"5\",\"template\":\"QUJD\"}]\nLeitores destino: 11, 22, ");
    ASSERT_EQ(comandos("bio_1_").size(), 1u);
    EXPECT_EQ(leArquivo("log/" + comandos("bio_1_")[0]), "[{\"nro\":\"5\",\"template\":\"QUJD\"}]");
    const auto enviadoAo2 = comandosCom("bio_2_", "QUJD");
    ASSERT_EQ(enviadoAo2.size(), 1u);
    EXPECT_EQ(leArquivo("log/" + enviadoAo2[0]), "[{\"nro\":\"5\",\"template\":\"QUJD\"}]");
    EXPECT_NE(leArquivo("log/monitor_20261215.log").find("Leitor codigo 99 nao encontrado.\n"), std::string::npos);
    EXPECT_EQ(pagina("send_template?id=5", true), "Faltam parametros: 'template' e/ou 'id'.\n");

    EXPECT_EQ(pagina("resume?nro=1", true), "Reabilita leitores.\n\t(1) 10.0.0.1 |Portaria| reabilitado. (cod: 11)\n");
    EXPECT_EQ(pagina("list_readers3", true).find("EM MANUTENCAO"), std::string::npos);

    // A changed reader is started again with its new parameters at the next refresh.
    std::filesystem::remove("prog/args_2.txt");
    publica(listaDeLeitores("Galpao"));
    ASSERT_TRUE(aguarda([] { return linhasDe(leArquivo("prog/args_2.txt")).size() == kLinhasArgs; }));
    EXPECT_EQ(linhasDe(leArquivo("prog/args_2.txt"))[16], "Galpao");

    tarvos_host_stop(host_);
    host_ = nullptr;
    EXPECT_EQ(vxa_supervisor_get()->context, nullptr);
    EXPECT_EQ(vxa_check_module_alive(portaHost_.c_str()), 0);
}

// The built kelmo in the drivers' folder: the supervisor starts it for a reader of model
// "Kelmo 7x", it sets up the fake terminal of the list, probes the host's port and writes the
// status the supervisor lists.
TEST_F(SupervisorNoHospedeiro, StartsTheBuiltKelmoAndListsItsStatus) {
    terminal_kelmo::TerminalKelmoFalso terminal;
    std::filesystem::remove("prog/bin/kelmo");
    std::filesystem::create_symlink(KELMO_PROGRAMA, "prog/bin/kelmo");
    publica("{\"leitores\":[{\"nro\":\"1\",\"codigo\":\"11\",\"nome\":\"Portaria\",\"ip\":\"127.0.0.1\",\"porta\":\"" +
            terminal.porta() + "\",\"modelo\":\"Kelmo 7x\"}]}");
    // The driver's fixed pauses shortened; its socket waits stay real.
    setenv("VX_SLEEP_DIVISOR", "100", 1);
    inicia();
    const bool configurado = aguarda([&] { return !terminal.recebidos(0x84).empty(); });
    std::string lista;
    const bool listado = aguarda([&] {
        lista = pagina("list_readers3", true);
        return lista.find("\"msg\":\"ONLINE\"") != std::string::npos;
    });
    unsetenv("VX_SLEEP_DIVISOR");
    EXPECT_TRUE(configurado);
    ASSERT_TRUE(listado) << lista;
    EXPECT_EQ(lista.rfind("{\"itens\":[{\"codigo\":11,\"nro\":1,\"nome\":\"Portaria\",\"host\":\"127.0.0.1\",\"port\":\"" +
                              terminal.porta() + "\",",
                          0),
              0u)
        << lista;
    // Its standard message carries the reader's name from the list.
    const auto m = terminal.recebidos(0x84).front().payload;
    EXPECT_EQ(std::string(m.begin() + 1, m.begin() + 32), std::string(23, ' ') + "Portaria");
    tarvos_host_stop(host_);
    host_ = nullptr;
}

namespace teste_modulo_acesso {

// The configuration file without its first line, the time it was written.
std::string iniSemData() {
    const std::string t = leArquivo("conf/acesso.ini");
    return t.substr(std::min(t.size(), t.find('\n') + 1));
}

// The value after "--<nome>" in a driver's argument lines; "(ausente)" when not there.
std::string argumento(const std::vector<std::string>& linhas, const std::string& nome) {
    for (size_t i = 1; i + 1 < linhas.size(); ++i)
        if (linhas[i] == "--" + nome) return linhas[i + 1];
    return "(ausente)";
}

}  // namespace teste_modulo_acesso

// Each driver option the file sets reaches the drivers, the pages as configured (the driver
// puts WEBPATH before them itself).
TEST_F(SupervisorNoHospedeiro, TheFilesDriverOptionsReachEveryStartedDriver) {
    web_.responder("tempix/json_db.php", [this](const sistema_web_falso::Post&) {
        std::lock_guard<std::mutex> t(travaLista_);
        return sistema_web_falso::Resposta{200, lista_};
    });
    const std::vector<std::pair<std::string, std::string>> opcoes = {
        {"ONLINE", "evento.php"}, {"OFFLINE", "pendentes.php"}, {"READER_TIMEOUT", "9"},   {"AFDPATH", "/srv/afd"},
        {"NRO", "7"},             {"RECHOST", "10.9.9.9"},      {"RECPORT", "9100"},       {"RECPATH", "cam/rec?x=1"}};
    std::ofstream ini("conf/acesso.ini");
    ini << "WEBHOST=127.0.0.1\nWEBPORT=" << web_.porta() << "\nWEBPATH=tempix\n";
    for (const auto& [nome, valor] : opcoes) ini << nome << "=" << valor << "\n";
    ini.close();
    inicia();
    ASSERT_TRUE(aguarda([] { return linhasDe(leArquivo("prog/args_1.txt")).size() == kLinhasArgs; }));
    const auto linhas = linhasDe(leArquivo("prog/args_1.txt"));
    EXPECT_EQ(argumento(linhas, "WEBPATH"), "tempix");
    ASSERT_EQ(std::size(VXA_DRIVER_OPTIONS), opcoes.size());
    for (const auto& [nome, valor] : opcoes) EXPECT_EQ(argumento(linhas, nome), valor) << nome;
}

// Save, restart, save, restart: the file keeps the configured pages and the reader list is
// fetched from the same page every time.
TEST_F(SupervisorNoHospedeiro, SavingTheConfigurationKeepsThePagesAsConfigured) {
    web_.responder("tempix/json_db.php", [this](const sistema_web_falso::Post&) {
        std::lock_guard<std::mutex> t(travaLista_);
        return sistema_web_falso::Resposta{200, lista_};
    });
    std::ofstream("conf/acesso.ini") << "WEBHOST=127.0.0.1\nWEBPORT=" << web_.porta() << "\nWEBPATH=tempix\n";
    std::string salvo;
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        inicia();
        const size_t antes = web_.postsDe("tempix/json_db.php").size();
        ASSERT_TRUE(aguarda([&] { return web_.postsDe("tempix/json_db.php").size() > antes; }));
        EXPECT_EQ(pagina("config", true, {"READER_TIMEOUT", "6"}), "{'success':'true'}");
        const std::string ini = iniSemData();
        EXPECT_NE(ini.find("\nDB=json_db.php?leitores=1\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("\nONLINE=online.php\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("\nOFFLINE=offline.php\n"), std::string::npos) << ini;
        EXPECT_NE(ini.find("\nWEBPATH=tempix\n"), std::string::npos) << ini;
        if (vez == 1) {
            EXPECT_EQ(ini, salvo);
        }
        salvo = ini;
        tarvos_host_stop(host_);
        host_ = nullptr;
    }
    // Every fetch went to the one configured page.
    for (const auto& p : web_.posts()) EXPECT_EQ(p.pagina, "tempix/json_db.php") << p.pagina;
}

// The configuration page changes the options while the supervisor's loop reads them for its
// refreshes (meaningful under ThreadSanitizer, which sees any unguarded access).
TEST_F(SupervisorNoHospedeiro, TheConfigurationPageAndTheLoopShareTheOptions) {
    inicia();
    ASSERT_TRUE(aguarda([] { return linhasDe(leArquivo("prog/args_1.txt")).size() == kLinhasArgs; }));
    for (int i = 0; i < 40; ++i) {
        const std::string horas = "1:" + std::to_string(-(i % 5));
        EXPECT_EQ(pagina("config", true, {"TIMEDIFF", horas, "READERS", i % 2 ? "1,2" : "1,2,3"}), "{'success':'true'}");
    }
    // The loop goes on, with the last values.
    const size_t antes = web_.postsDe("json_db.php").size();
    ASSERT_TRUE(aguarda([&] { return web_.postsDe("json_db.php").size() > antes + 1; }));
    EXPECT_EQ(web_.postsDe("json_db.php").back().consulta.rfind("leitores=1&nros=%5B1", 0), 0u);
    publica(listaDeLeitores("Outro"));
    // Read once: the file may be rewritten between two reads.
    ASSERT_TRUE(aguarda([] {
        const auto linhas = linhasDe(leArquivo("prog/args_2.txt"));
        return linhas.size() == kLinhasArgs && linhas[16] == "Outro";
    }));
}

// The supervisor starts the built drox for a reader of model Drox against a fake registering
// clock holding two punches: both reach the AFD file of the folder conf/acesso.ini names, the
// first delivered there, the second gathered in the working folder until the delivered file
// is taken.
TEST_F(SupervisorNoHospedeiro, ASupervisedDroxWritesItsPunchesToTheAfdFile) {
    drox_teste::RelogioDroxFalso relogio;
    relogio.defineSerial("00004000000000123");
    relogio.guardaBatida({11, 30, 4, 13, 18, 0, 0, "012345678901"});
    relogio.guardaBatida({12, 30, 4, 13, 18, 5, 0, "012345678902"});
    std::filesystem::create_directory("afd");
    std::filesystem::create_symlink(DROX_PROGRAMA, "prog/bin/drox");
    std::ofstream("conf/acesso.ini") << "WEBHOST=127.0.0.1\nWEBPORT=" << web_.porta() << "\nAFDPATH=" << pasta_.em("afd")
                                     << "\nVERBOSITY=5\n";
    publica("{\"leitores\":[{\"nro\":\"5\",\"codigo\":\"55\",\"nome\":\"Relogio\",\"ip\":\"127.0.0.1\",\"porta\":\"" +
            relogio.porta() + "\",\"modelo\":\"Drox\"}]}");
    inicia();
    std::string entregue, esperando;
    const bool escrito = aguarda([&] {
        entregue = leArquivo("afd/00004000000000123.txt");
        esperando = leArquivo("00004000000000123.tmp");
        return entregue.find("\r\n0000000113300420131800012345678901\r\n") != std::string::npos &&
               esperando.find("\r\n0000000123300420131805012345678902\r\n") != std::string::npos;
    });
    tarvos_host_stop(host_);
    host_ = nullptr;
    EXPECT_TRUE(escrito) << entregue << "\n--\n" << esperando << "\n--\n" << leArquivo("log/monitor_20261215.log");
}
