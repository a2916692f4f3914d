/*
 * Tests the drox connector against a fake clock on loopback: first the message functions one by
 * one, then drox_run with its idle work, the employee lists, and the built program started
 * directly or by the supervisor. Tests inside the process share the acesso_config rows, the
 * installed post function and the list of captured posts, which LeitorDroxTeste sets up and, for
 * the rows and the function, puts back. RelogioEscalado is created before the reader, so that time
 * is already under control when the reader starts. The program tests need DROX_PROGRAMA in the
 * environment to name the executable.
 */
#include "acesso_supervisor.h"
#include "conector_teste.h"
#include "drox.h"
#include "drox_falso.h"
#include "sistema_web_falso.h"
#include "json2fixo.h"
#include "vx_getopt.h"
#include "vx_log.h"
#include "vx_socket.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using conector_teste::leArquivo;
using conector_teste::PastaDeTrabalho;
using drox_teste::Batida;
using drox_teste::MensagemRecebida;
using drox_teste::RelogioDroxFalso;

// The runtime's clock moved by hand at every sleep, with a hundredth of each sleep really
// waited, so a clock on loopback answers while the program still waits for it.
class RelogioEscalado {
public:
    // Holds milliseconds while the runtime asks for seconds, so sleeps shorter than a second add
    // up and are not lost. The registered vx_clock points back at this object, which is why it
    // cannot be copied.
    explicit RelogioEscalado(time_t inicio) : agora_(inicio * 1000) {
        relogio_ = vx_clock{&RelogioEscalado::agoraDe, &RelogioEscalado::dormeDe, this};
        vx_clock_set(&relogio_);
    }
    // Gives the runtime its own clock back; without it later tests would call into a dead object.
    ~RelogioEscalado() { vx_clock_set(nullptr); }
    RelogioEscalado(const RelogioEscalado&) = delete;
    RelogioEscalado& operator=(const RelogioEscalado&) = delete;

private:
    static time_t agoraDe(void* u) { return static_cast<RelogioEscalado*>(u)->agora_.load() / 1000; }
    static void dormeDe(void* u, int ms) {
        // A sleep of 1000 ms moves the time on by a whole second and really waits 10 ms.
        static_cast<RelogioEscalado*>(u)->agora_ += ms;
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 10));
    }
    std::atomic<long long> agora_;
    vx_clock relogio_{};
};

// Every post to the web system, answered "OK".
struct PostagemDrox {
    std::string url;
    std::map<std::string, std::string> campos;
};
// Guards postagensDrox, which the post function fills and the tests read; every access in the
// fixture and helpers takes it.
std::mutex postagensMutex;
std::vector<PostagemDrox> postagensDrox;

// Names and values alternate in campos up to a null pointer; a name without a value ends the loop
// too. The strings are copied, so the record outlives the call.
int capturaPostagem(const char* url, param_list campos, char** resposta) {
    PostagemDrox p{url ? url : "", {}};
    for (int i = 0; campos && campos[i] && campos[i + 1]; i += 2) p.campos[campos[i]] = campos[i + 1];
    {
        std::lock_guard<std::mutex> g(postagensMutex);
        postagensDrox.push_back(p);
    }
    if (resposta) *resposta = vx_strdup("OK");
    return 0;
}

std::vector<std::string> eventosPostados() {
    std::lock_guard<std::mutex> g(postagensMutex);
    std::vector<std::string> r;
    // Each post carries one event whose text is its description.
    for (auto& p : postagensDrox) {
        // Events travel in a field called "eventos"; backlog posts use "events" and are counted by
        // postagensDeBacklog.
        if (!p.campos.count("eventos")) continue;
        json_value* v = json_parse_mem(p.campos["eventos"].c_str());
        json_value* d = json_object_find(json_array_index(v, 0), "descricao");
        // The text is copied into the vector before the parsed value that owns it is freed on the
        // next line.
        r.push_back(d ? json_get_string(d) : "(sem descricao)");
        json_value_free(v);
    }
    return r;
}

// A drox reader on the fake clock, number 7, code 15, in a working folder of its own.
class LeitorDroxTeste {
public:
    // porta is copied into a member because the options table keeps the pointer it is given.
    // timediff is not copied, so it has to outlive the reader, as the literals used here do.
    explicit LeitorDroxTeste(const std::string& porta, const char* timediff = "0") : porta_(porta) {
        std::filesystem::create_directory(pasta_.em("log"));
        std::filesystem::create_directory(pasta_.em("conf"));
        std::filesystem::create_directory(pasta_.em("afd"));
        afd_ = pasta_.em("afd");
        {
            // Posts left by an earlier test would otherwise show up in this one's expectations.
            std::lock_guard<std::mutex> g(postagensMutex);
            postagensDrox.clear();
        }
        anterior_ = vxa_set_post(capturaPostagem);
        // The rows go back as they were: the texts set here die with the reader.
        for (const vx_getopt_entry* e = acesso_config; e->name; ++e) configAnterior_.push_back(*e);
        vx_getopt_setValue(acesso_config, "host", "127.0.0.1");
        vx_getopt_setValue(acesso_config, "port", porta_.c_str());
        vx_getopt_setValue(acesso_config, "nro", "7");
        vx_getopt_setValue(acesso_config, "codigo", "15");
        vx_getopt_setValue(acesso_config, "display", "Portaria");
        vx_getopt_setValue(acesso_config, "VERBOSITY", "5");
        vx_getopt_setValue(acesso_config, "TIMEDIFF", timediff);
        vx_getopt_setValue(acesso_config, "AFDPATH", afd_.c_str());
        vx_getopt_setValue(acesso_config, "MODPORT", "0");
        leitor_ = drox_new(acesso_config);
    }
    ~LeitorDroxTeste() {
        // After drox_run the socket is already -1 and this close does nothing; it serves the tests
        // that connect by themselves.
        drox_close(leitor_);
        drox_free(leitor_);
        vxa_set_post(anterior_);
        for (size_t i = 0; i < configAnterior_.size(); ++i) acesso_config[i] = configAnterior_[i];
    }
    LeitorDroxTeste(const LeitorDroxTeste&) = delete;
    LeitorDroxTeste& operator=(const LeitorDroxTeste&) = delete;
    vxa_reader* operator->() const { return leitor_; }
    vxa_reader* get() const { return leitor_; }
    const PastaDeTrabalho& pasta() const { return pasta_; }
    // The file name carries the fake date, so a test that reads the log has to run its clock on 1
    // May 2013.
    std::string log() const { return leArquivo(pasta_.em("log/monitor_20130501.log")); }

private:
    // Declared first, so the folder is made before the other members and outlives them on
    // destruction.
    PastaDeTrabalho pasta_;
    std::string porta_;
    std::string afd_;
    std::vector<vx_getopt_entry> configAnterior_;
    vxa_post_function anterior_ = nullptr;
    vxa_reader* leitor_ = nullptr;
};

time_t primeiroDeMaio(int hora, int minuto, int segundo) {
    return conector_teste::instanteUtc(2013, 5, 1, hora, minuto, segundo);
}

// Receives and handles what the clock sent; the received length.
int recebeETrata(vxa_reader* r) {
    char buffer[DROX_BUFFER];
    const int n = drox_recv(r, buffer);
    if (n > 0) drox_process(r, buffer, n);
    return n;
}

// Built byte by byte because a string made from a literal would stop at the first zero, and the
// NSR bytes often contain zeros.
std::string binario(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// 384 bytes counting up from semente, two digits each, so 768 digits: the shortest text
// drox_send_bio_iter accepts. Different seeds make the templates distinguishable in the messages.
std::string templateHex(int semente) {
    std::string s;
    char hex[3];
    for (int i = 0; i < 384; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", (i + semente) % 256);
        s += hex;
    }
    return s;
}

// The same bytes in raw form, as they should appear in the message. They include zeros: with seed
// 1 the byte at i = 255 is 0.
std::string templateBytes(int semente) {
    std::string s;
    for (int i = 0; i < 384; ++i) s += static_cast<char>((i + semente) % 256);
    return s;
}

}  // namespace

// The fake time is 06:00:05 and the offset 2 hours, so the message carries 080005. The result 27
// is 25 bytes of message plus two checksum digits.
TEST(DroxQuadros, SetClockMessageAndChecksum) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(6, 0, 5));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    EXPECT_EQ(drox_setTime(leitor.get(), 2), 27);
    // A finished send says nothing about when the other side reads it, so the test waits until the
    // clock has recorded the message.
    ASSERT_TRUE(relogio.espera([](auto& m) { return m.size() >= 1; }));
    const MensagemRecebida m = relogio.mensagens()[0];
    EXPECT_EQ(m.bruta, "!02,S,014,01052013080005,D4");
    EXPECT_TRUE(m.somaConfere);
    EXPECT_NE(leitor.log().find("|DROX| (7) Ajusta: 01/05/2013 08:00:05 (2)\n"), std::string::npos);

    // Sixteen bytes hold the 13 characters, the two digits and the zero that drox_checksum writes
    // behind them.
    char texto[16] = "!06,I,002,06,";
    EXPECT_EQ(drox_checksum(texto, 13), 0x78);
    EXPECT_STREQ(texto, "!06,I,002,06,78");
    EXPECT_EQ(drox_send(nullptr, texto, 13), -1);
    // Two bytes are under the minimum of three, so the call is refused before a checksum is
    // written.
    EXPECT_EQ(drox_send(leitor.get(), texto, 2), -1);
}

// 258 is 1 x 256 + 2, hence the bytes 2, 1, 0, 0. The two checksums, 20 and 1D, differ by 3, the
// sum of those bytes. Each request returns 17: 15 bytes and the checksum.
TEST(DroxQuadros, CollectRequestCarriesTheNsrLeastSignificantFirst) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(6, 0, 5));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    EXPECT_EQ(drox_coleta(leitor.get(), 258), 17);
    EXPECT_EQ(drox_coleta(leitor.get(), 0), 17);
    ASSERT_TRUE(relogio.espera([](auto& m) { return m.size() >= 2; }));
    const auto m = relogio.mensagens();
    EXPECT_EQ(m[0].bruta, "!06,R,004," + binario({2, 1, 0, 0}) + ",20");
    EXPECT_EQ(m[1].bruta, "!06,R,004," + binario({0, 0, 0, 0}) + ",1D");
    EXPECT_TRUE(m[0].somaConfere && m[1].somaConfere);
}

// Follows one collection reply through each place it leaves a trace: the serial and last NSR in
// the reader, the resume number in conf, the backlog file, the AFD file and the receipt. The
// request names 100 and the clock holds 101 and 102, so 102 is the number to resume from.
TEST(DroxQuadros, CollectionReplyGoesToTheAfdFileBacklogAndResumeNsr) {
    RelogioDroxFalso relogio;
    relogio.defineSerial("4004650006789");
    relogio.guardaBatida({101, 1, 5, 13, 7, 59, 30, "012345678901"});
    relogio.guardaBatida({102, 1, 5, 13, 8, 1, 2, "000111222333"});
    RelogioEscalado tempo(primeiroDeMaio(8, 5, 0));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    drox_coleta(leitor.get(), 100);
    // 13 bytes around 9 + 2 x 22 + 13 of data.
    EXPECT_EQ(recebeETrata(leitor.get()), 79);
    EXPECT_EQ(leitor->serial, 4004650006789ull);
    EXPECT_EQ(leitor->last_nsr, 102);
    EXPECT_EQ(leArquivo(leitor.pasta().em("conf/7.nsr")), "102\n");
    // The seconds are gone: 07:59:30 is stored as 07:59, since the record keeps ddmmyyyy and hhmm
    // alone.
    EXPECT_EQ(leArquivo(leitor.pasta().em("offbkp7.csv")),
              "P15;012345678901;101;2013-05-01 07:59;I;\n"
              "P15;000111222333;102;2013-05-01 08:01;I;\n");
    // The first punch is delivered at once; the second waits in the working folder while
    // the delivered file has not been taken.
    const std::string entregue = leArquivo(leitor.pasta().em("afd/00004004650006789.txt"));
    EXPECT_NE(entregue.find("\r\n0000001013010520130759012345678901\r\n"
                            "999999999000000000000000001000000000000000000" "9\r\n"),
              std::string::npos)
        << entregue;
    const std::string espera = leArquivo(leitor.pasta().em("00004004650006789.tmp"));
    EXPECT_NE(espera.find("\r\n0000001023010520130801000111222333\r\n"), std::string::npos) << espera;
    ASSERT_TRUE(relogio.espera([](auto& m) { return m.size() >= 2; }));
    // Message 0 is the collection request, so the receipt is message 1. It is sent after the
    // punches have been handed on.
    EXPECT_EQ(relogio.mensagens()[1].bruta, "!06,I,002,06,78");
}

// Four replies that must leave the saved number 300 as it was: one with a serial and no punch, one
// too short for its count, and two saying there is nothing new.
TEST(DroxQuadros, RepliesThatCollectNothing) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 5, 0));
    LeitorDroxTeste leitor(relogio.porta());
    {
        // The inner block closes the file, so its content is on disk before the reader looks for
        // it.
        std::ofstream nsr(leitor.pasta().em("conf/7.nsr"));
        nsr << "300\n";
    }
    ASSERT_GT(drox_connect(leitor.get()), 0);

    // No punch, a serial: the serial only.
    relogio.respondeProximaColeta(drox_teste::mensagemDrox("06", 'R', drox_teste::dadosColeta({}, "987654321")));
    drox_coleta(leitor.get(), 300);
    // 13 bytes of frame and 18 of data: nine in front and the nine digits of the serial. With a
    // count of 0 the decoder needs 17, so 18 is enough and the serial is read.
    EXPECT_EQ(recebeETrata(leitor.get()), 31);
    EXPECT_EQ(leitor->serial, 987654321ull);
    EXPECT_EQ(leArquivo(leitor.pasta().em("conf/7.nsr")), "300\n");

    // Too short for its two punches: acknowledged, nothing collected.
    const std::string curta = binario({2, 0, 0, 0, 0, 0, 0, 0, 0}) + drox_teste::dadosColeta(
                                                                        {{301, 1, 5, 13, 8, 0, 0, "012345678901"}}, "")
                                                                        .substr(9);
    relogio.respondeProximaColeta(drox_teste::mensagemDrox("06", 'R', curta));
    drox_coleta(leitor.get(), 300);
    EXPECT_EQ(recebeETrata(leitor.get()), 44);
    EXPECT_EQ(leArquivo(leitor.pasta().em("conf/7.nsr")), "300\n");
    EXPECT_FALSE(std::filesystem::exists(leitor.pasta().em("offbkp7.csv")));

    // Nothing new: no receipt.
    drox_coleta(leitor.get(), 300);
    EXPECT_EQ(recebeETrata(leitor.get()), 15);
    drox_coleta(leitor.get(), 300);
    EXPECT_EQ(recebeETrata(leitor.get()), 15);
    ASSERT_TRUE(relogio.espera([](auto& m) { return m.size() >= 6; }));
    std::vector<std::string> sequencia;
    for (auto& m : relogio.mensagens()) sequencia.push_back(m.comando + m.tipo);
    // The first two replies are acknowledged, even the short one, so 06I follows 06R. The last two
    // take the early return for no new punches and leave two bare requests.
    EXPECT_EQ(sequencia, (std::vector<std::string>{"06R", "06I", "06R", "06I", "06R", "06R"}));
    EXPECT_NE(leitor.log().find("(7) Nenhuma batida nova.\n"), std::string::npos);
}

// 999 data bytes are the most three digits can announce. With the 13 around them the message has
// 1012 bytes, and the zero that drox_recv adds fills the last place of DROX_BUFFER.
TEST(DroxQuadros, LargestMessageFitsTheReceiveBuffer) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 5, 0));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    // The clock sends here without being asked, so its side of the connection has to exist first.
    ASSERT_TRUE(relogio.esperaConexao());
    const std::string longa = drox_teste::mensagemDrox("07", 'I', std::string(999, 'x'));
    ASSERT_TRUE(relogio.enviaPorContaPropria(longa));
    char buffer[DROX_BUFFER];
    ASSERT_EQ(drox_recv(leitor.get(), buffer), 1012);
    EXPECT_EQ(std::string(buffer), longa);
    EXPECT_EQ(drox_process(leitor.get(), buffer, 1012), 1012);
    EXPECT_NE(leitor.log().find("(7) Evento executado.\n"), std::string::npos);

    // A closed connection is a receive error.
    relogio.fechaConexao();
    EXPECT_EQ(drox_recv(leitor.get(), buffer), -1);
    EXPECT_EQ(drox_recv(nullptr, buffer), -1);
    // Anything under three bytes is dismissed with 0, before the text is compared with a message
    // type.
    EXPECT_EQ(drox_process(leitor.get(), buffer, 2), 0);
}

TEST(DroxQuadros, EmployeeDeleteAndTemplateMessages) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 5, 0));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    // 39 digits, a name of 15 letters and 37 spaces: 91 characters, the length written in the head
    // of the message.
    const std::string linha = "000000000004321012345678901110101770000Jose dos Santos" + std::string(37, ' ');
    ASSERT_EQ(linha.size(), 91u);
    // The result leaves the checksum out: 10 of head, 91 of line and a comma make 102. The
    // deletion below has 13 data bytes, so 10 + 13 + 1 = 24.
    EXPECT_EQ(drox_send_funcionario(leitor.get(), linha.c_str()), 102);
    EXPECT_EQ(drox_exclui_funcionario(leitor.get(), "12345678901"), 24);
    // Thirteen characters do not fit the twelve-digit field; the call is refused and nothing goes
    // to the clock.
    EXPECT_EQ(drox_exclui_funcionario(leitor.get(), "1234567890123"), -2);
    EXPECT_EQ(drox_exclui_funcionario(leitor.get(), nullptr), -1);

    // Five elements for three places. "abc" is skipped without using up a number, the next two
    // full templates become 2 and 3, and the last one finds the places taken.
    json_value* modelos = json_parse_mem(("[{'template':'" + templateHex(1) + "'},{'template':'abc'},{'template':'" +
                                          templateHex(2) + "'},{'template':'" + templateHex(3) + "'},{'template':'" +
                                          templateHex(4) + "'}]")
                                             .c_str());
    // The walk stopped at the fifth element, index 4.
    EXPECT_EQ(drox_send_bio(leitor.get(), "12345678901", modelos), 4);
    json_value_free(modelos);
    modelos = json_parse_mem(("[{'template':'" + templateHex(5) + "'},{'id':1},{'template':'" + templateHex(6) + "'}]").c_str());
    // The element without a template member stops the walk at index 1, so the template after it is
    // not sent.
    EXPECT_EQ(drox_send_bio(leitor.get(), "55", modelos), 1);
    json_value_free(modelos);
    // This PIS is too long as well, but the null list is checked first, hence -1 and not -2.
    EXPECT_EQ(drox_send_bio(leitor.get(), "1234567890123", nullptr), -1);

    ASSERT_TRUE(relogio.espera([](auto& m) { return m.size() >= 6; }));
    const auto m = relogio.mensagens();
    // One registration, one deletion, three templates and one more from the second list. The
    // refused calls and the skipped template add nothing.
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].bruta.substr(0, 10), "!03,S,091,");
    EXPECT_EQ(m[0].dados, linha);
    EXPECT_EQ(m[1].bruta, "!04,S,013,0123456789011,BB");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m[2 + i].bruta.substr(0, 10), "!05,S,397,");
        // Data of a template message: twelve digits of PIS, one for the template's number and the
        // 384 raw bytes.
        EXPECT_EQ(m[2 + i].dados, "012345678901" + std::to_string(i + 1) + templateBytes(i + 1));
    }
    EXPECT_EQ(m[5].dados, "0000000000551" + templateBytes(5));
    for (auto& x : m) EXPECT_TRUE(x.somaConfere) << x.comando;
    EXPECT_EQ(eventosPostados(),
              (std::vector<std::string>{"Pis: 012345678901 (2) cadastrado.", "Pis: 012345678901 (3) cadastrado.",
                                        "Pis: 012345678901 (4) cadastrado.", "Pis: 000000000055 (2) cadastrado."}));
    EXPECT_NE(leitor.log().find("template com menos de 768 digitos ignorado"), std::string::npos);

    // A clock that does not answer: the request went, the reply did not come.
    relogio.respondeCadastros(false);
    // The request was sent, yet no reply came within the wait, so the result is 0 and not an error
    // code.
    EXPECT_EQ(drox_send_funcionario(leitor.get(), linha.c_str()), 0);
}

// The first entry shows padding: card and PIS get zeros on the left, the password 77 becomes
// 770000, and verifica_bio keeps its 0. The second shows cutting and defaults: a card of 19 digits
// keeps its first 15, the name stops at 52 characters, and the absent flags give 111101.
TEST(DroxQuadros, EmployeeConfigurationGivesNinetyOneCharacters) {
    const char dados[] =
        "[{'cracha':'4321', 'pis':'12345678901', 'verifica_bio':0, 'senha':'77', 'nome':'Jose dos Santos'},"
        "{'cracha':'1234567890123456789', 'pis':'99', 'nome':'Maria Aparecida de Souza Oliveira Pereira da Silva Costa'}]";
    const std::string esperado = "000000000004321" "012345678901" "1" "1" "0" "1" "0" "1" "770000" "Jose dos Santos" +
                                 std::string(37, ' ') + "\r\n" + "123456789012345" "000000000099" "111101" "000000" +
                                 "Maria Aparecida de Souza Oliveira Pereira da Silva C" + "\r\n";
    const std::string linhas = conector_teste::toma(json2fixo(drox_config_funcionario, dados));
    EXPECT_EQ(linhas, esperado);
    // The line break sits at 91, so the line has exactly the length the registration message
    // announces.
    EXPECT_EQ(linhas.find("\r\n"), 91u);
}

namespace {

// Counts posts with an "events" field, the form in which the backlog is sent.
int postagensDeBacklog() {
    std::lock_guard<std::mutex> g(postagensMutex);
    int n = 0;
    for (auto& p : postagensDrox) n += p.campos.count("events") ? 1 : 0;
    return n;
}

// Passed to drox_run as the callback's argument. The vectors get one entry per idle turn, so
// position 0 is the first turn.
struct TurnosOciosos {
    RelogioDroxFalso* relogio = nullptr;
    std::string pasta;
    int turnos = 0;
    int ultimo = 5;  // the turn on which the loop is asked to end
    std::vector<int> coletasVistas;
    std::vector<int> backlogsVistos;
    std::vector<bool> statusVisto;
};

// Notes what each idle turn saw, puts a backlog line down for the next status turn.
int contaTurno(vxa_reader*, void* argumento) {
    auto* t = static_cast<TurnosOciosos*>(argumento);
    ++t->turnos;
    // The callback runs before the same turn's collection request, so a request shows up one turn
    // later in this vector.
    t->coletasVistas.push_back(static_cast<int>(t->relogio->mensagensDoComando("06").size()));
    t->backlogsVistos.push_back(postagensDeBacklog());
    // The status is saved before the callback is asked, so it is already there on the first turn.
    t->statusVisto.push_back(std::filesystem::exists(t->pasta + "/log/status_7.json"));
    std::ofstream(t->pasta + "/offbkp7.csv") << "P15;012345678901;5;2013-05-01 07:00;I;\n";
    // 2 keeps the loop running; any other value ends it before that turn's sleep, list files and
    // collection.
    return t->turnos < t->ultimo ? 2 : 0;
}

}  // namespace

// Checks the rhythm of the loop over five idle turns. Collections belong to turns 1 and 4, status
// and backlog to turn 1 and the first turn more than 30 seconds after it. The fifth turn is there
// to see the request made in the fourth.
TEST(DroxLaco, CollectsOnTheFirstAndFourthIdleTurnsAndReportsEveryThirtySeconds) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 0, 0));
    LeitorDroxTeste leitor(relogio.porta(), "2");
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before drox_run reads it.
    std::ofstream(leitor.pasta().em("conf/7.nsr")) << "258\n";
    std::ofstream(leitor.pasta().em("offbkp7.csv")) << "P15;012345678901;4;2013-05-01 07:00;I;\n";
    TurnosOciosos turnos;
    turnos.relogio = &relogio;
    turnos.pasta = leitor.pasta().caminho().string();
    EXPECT_EQ(drox_run(leitor.get(), contaTurno, &turnos), 0);
    EXPECT_EQ(turnos.turnos, 5);
    // Requests go out at the end of the 1st and the 4th turn.
    EXPECT_EQ(turnos.coletasVistas, (std::vector<int>{0, 1, 1, 1, 2}));
    // Status and backlog at the first idle turn, then at the first one 30 seconds later.
    EXPECT_EQ(turnos.statusVisto, (std::vector<bool>{true, true, true, true, true}));
    // The backlog line was put down before the start, so turn 1 already posts once. The lines
    // written by the callback wait until turn 4, when the 30 seconds are over.
    EXPECT_EQ(turnos.backlogsVistos, (std::vector<int>{1, 1, 1, 2, 2}));
    const auto m = relogio.mensagens();
    ASSERT_GE(m.size(), 3u);
    EXPECT_EQ(m[0].bruta, "!02,S,014,01052013100000,C8");
    // No punch arrives, so the saved 258 does not change and both requests carry the same bytes.
    for (auto& c : relogio.mensagensDoComando("06")) EXPECT_EQ(c.dados, binario({2, 1, 0, 0}));
    EXPECT_EQ(relogio.conexoes(), 1);
    ASSERT_TRUE(relogio.esperaFim());
    const std::string log = leitor.log();
    EXPECT_NE(log.find("|DROX| (7) 'Portaria' iniciado.\n"), std::string::npos);
    // First and last occurrence are the same, so the start is logged once although five turns were
    // idle.
    EXPECT_EQ(log.find("iniciado"), log.rfind("iniciado"));
}

// The clock hangs up after one collection; drox_recv then fails and the run ends with 0, since it
// had connected. The second half finds no clock on the port and gets -1.
TEST(DroxLaco, ClosedConnectionEndsTheRunAndNoClockNoRun) {
    RelogioDroxFalso relogio;
    relogio.fechaAposColetas(1);
    RelogioEscalado tempo(primeiroDeMaio(8, 0, 0));
    LeitorDroxTeste leitor(relogio.porta(), "-3");
    EXPECT_EQ(drox_run(leitor.get(), nullptr, nullptr), 0);
    const auto m = relogio.mensagens();
    ASSERT_EQ(m.size(), 2u);
    // The offset of -3 hours turns 08:00 into 05:00. With no saved number the collection asks from
    // 0, as the next message shows.
    EXPECT_EQ(m[0].dados, "01052013050000");
    EXPECT_EQ(m[1].bruta, "!06,R,004," + binario({0, 0, 0, 0}) + ",1D");
    EXPECT_NE(leitor.log().find("|DROX| (7) 'Portaria' falhou.\n"), std::string::npos);
    // Shows that the loop's exit passes through drox_close, which marks the socket as closed.
    EXPECT_EQ(leitor->socket, -1);

    // The options table keeps the pointer: the text must outlive the reader's start.
    const std::string portaSemRelogio = conector_teste::portaLivre();
    vx_getopt_setValue(acesso_config, "port", portaSemRelogio.c_str());
    vxa_reader* semRelogio = drox_new(acesso_config);
    EXPECT_EQ(drox_run(semRelogio, nullptr, nullptr), -1);
    drox_free(semRelogio);
}

// Three entries take the three routes through a list: a registration with more templates than the
// clock takes, a deletion, and an entry without an operation, which counts as a registration.
TEST(DroxListas, EmployeesAddedDeletedAndTheirTemplates) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 0, 0));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    const std::string lista =
        "[{'codigo':1, 'cracha':'4321', 'pis':'12345678901', 'verifica_bio':0, 'senha':'77', 'nome':'Jose dos Santos',"
        "  'tipo_operacao':1, 'templates':[{'template':'" + templateHex(1) + "'},{'template':'" + templateHex(2) +
        "'},{'template':'" + templateHex(3) + "'},{'template':'" + templateHex(4) + "'}]},"
        " {'codigo':2, 'cracha':'55', 'pis':'99', 'nome':'Ana', 'tipo_operacao':2, 'templates':[{'template':'" +
        templateHex(5) + "'}]},"
        " {'codigo':3, 'cracha':'66', 'pis':'88', 'nome':'Bia'}]";
    json_value* v = json_parse_mem(lista.c_str());
    EXPECT_EQ(drox_load_list(leitor.get(), v, nullptr), 0);
    json_value_free(v);

    std::vector<std::string> sequencia;
    // No waiting is needed here: every message in a list is followed by a read of its reply before
    // the next one goes out.
    for (auto& m : relogio.mensagens()) sequencia.push_back(m.comando + m.tipo);
    // One registration with three templates (the fourth is dropped), then the deletion, then a
    // registration alone. The deleted employee's template is not sent.
    EXPECT_EQ(sequencia, (std::vector<std::string>{"03S", "05S", "05S", "05S", "04S", "03S"}));
    const auto m = relogio.mensagens();
    EXPECT_EQ(m[0].dados, "000000000004321012345678901110101770000Jose dos Santos" + std::string(37, ' '));
    EXPECT_EQ(m[1].dados.substr(0, 13), "0123456789011");
    EXPECT_EQ(m[3].dados.substr(0, 13), "0123456789013");
    // The PIS 99 filled up to twelve digits, followed by the 1 that drox_exclui_funcionario
    // appends.
    EXPECT_EQ(m[4].bruta, "!04,S,013,0000000000991,9F");
    EXPECT_EQ(m[5].dados, "000000000000066000000000088111101000000Bia" + std::string(49, ' '));
    // Template notices come before the notice of the card they belong to, because
    // processaFuncionario reports the card at its end.
    EXPECT_EQ(eventosPostados(),
              (std::vector<std::string>{"Pis: 012345678901 (2) cadastrado.", "Pis: 012345678901 (3) cadastrado.",
                                        "Pis: 012345678901 (4) cadastrado.", "Cartao cadastrado: 4321 - (Jose dos Santos)",
                                        "Cartao excluido: 55 - (Ana)", "Cartao cadastrado: 66 - (Bia)"}));
    EXPECT_NE(leitor.log().find("|DROX| (7) Cartao excluido: 55 - (Ana)\n"), std::string::npos);
}

// With no reply the registration returns 0, which counts as a failure in the notice.
// drox_load_list still returns 0: it reports entry by entry and not through its result.
TEST(DroxListas, NoReplyFailsTheEntryAndBadListsSendNothing) {
    RelogioDroxFalso relogio;
    relogio.respondeCadastros(false);
    RelogioEscalado tempo(primeiroDeMaio(8, 0, 0));
    LeitorDroxTeste leitor(relogio.porta());
    ASSERT_GT(drox_connect(leitor.get()), 0);
    json_value* v = json_parse_mem("[{'cracha':'9', 'pis':'1', 'nome':'Caio'}]");
    EXPECT_EQ(drox_load_list(leitor.get(), v, nullptr), 0);
    json_value_free(v);
    EXPECT_EQ(eventosPostados(), (std::vector<std::string>{"Falha no cadastro: 9 - (Caio)"}));

    // An object instead of a list, or an element that is no object: no line, nothing sent.
    for (const char* texto : {"{'cracha':'9', 'pis':'1'}", "[3, {'cracha':'9'}]"}) {
        json_value* w = json_parse_mem(texto);
        EXPECT_EQ(drox_load_list(leitor.get(), w, nullptr), 0);
        json_value_free(w);
    }
    // The one message is Caio's registration; neither of the malformed lists added another.
    EXPECT_EQ(relogio.mensagens().size(), 1u);
    EXPECT_EQ(drox_load_list(nullptr, nullptr, nullptr), -1);
}

namespace {

// codigo stays -1 when no program was named, and also when the program did not exit by itself, for
// instance after a signal.
struct SaidaDrox {
    int codigo = -1;
    std::string saida;
    std::string erros;
};

// The built program, run to its end in the working folder; its standard error kept.
SaidaDrox rodaDrox(const PastaDeTrabalho& pasta, std::vector<std::string> args) {
    const char* programa = std::getenv("DROX_PROGRAMA");
    SaidaDrox r;
    if (!programa) return r;
    args.insert(args.begin(), programa);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until execv.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string saida = pasta.em("drox.out"), erros = pasta.em("drox.err");
    const pid_t pid = fork();
    if (pid == 0) {
        // The child is a copy of the test process, so it leaves by _exit, which skips the exit
        // handlers and buffered output it inherited. 127 marks a program that could not be
        // started.
        if (!freopen(saida.c_str(), "w", stdout) || !freopen(erros.c_str(), "w", stderr)) _exit(127);
        execv(programa, argv.data());
        _exit(127);
    }
    int status = 0;
    // Waiting for the end comes before reading the two files, so their content is complete.
    waitpid(pid, &status, 0);
    r.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.saida = leArquivo(saida);
    r.erros = leArquivo(erros);
    return r;
}

}  // namespace

// Without a host nothing is run: the help goes to the standard error and the parse result becomes
// the exit code, 0 for an empty command line.
TEST(DroxPrograma, WithoutHostItPrintsTheHelpAndReturnsTheParseResult) {
    ASSERT_NE(std::getenv("DROX_PROGRAMA"), nullptr);
    PastaDeTrabalho pasta;
    const std::string programa = std::getenv("DROX_PROGRAMA");
    SaidaDrox s = rodaDrox(pasta, {});
    EXPECT_EQ(s.codigo, 0);
    // rfind with position 0 matches at the start or not at all, so this checks how the text
    // begins.
    EXPECT_EQ(s.erros.rfind(programa + " - Modulo 'standalone' para configuracao/operacao de equipamentos Drox REP.\n"
                                       "Versao 3.9.1 (rev. 790) de ",
                            0),
              0u)
        << s.erros;
    EXPECT_NE(s.erros.find("\nAjuda:\n"), std::string::npos);
    const std::string fim = "\nUso:\n\tshell$ " + programa + " -h <IP> -p <PORT> --nro <NRO do Equipamento>\n"
                            "\nExemplo:\n\tshell$ " + programa + " -h 192.168.0.201 -p 80 --nro 23\n\n";
    ASSERT_GE(s.erros.size(), fim.size());
    EXPECT_EQ(s.erros.substr(s.erros.size() - fim.size()), fim);

    // A word that is no option stops the parse at its position.
    s = rodaDrox(pasta, {"--nro", "3", "sobra"});
    // With the program itself at position 0, "sobra" is at 3, and that is the code returned.
    EXPECT_EQ(s.codigo, 3);
    EXPECT_NE(s.erros.find("\nUso:\n"), std::string::npos);
}

// An option it does not know (a mistyped one) is named after the usage, and nothing is contacted.
TEST(DroxPrograma, AnUnknownOptionPrintsTheUsageNamesItAndEndsWithAnError) {
    RelogioDroxFalso relogio;
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    struct Caso {
        std::vector<std::string> args;
        std::string opcao;
        int codigo;  // the parse's own when it stops at a word that is no option, else 255
    };
    // "--hots" alone parses through, so -1 is returned and seen as 255. An unknown option takes no
    // value, so an address after it is a stray word: the parse stops there and its position, 2 or
    // 4, becomes the code. In the fourth case a known option follows instead, which gives 255
    // again.
    const Caso casos[] = {
        {{"--hots"}, "--hots", 255},
        {{"--hots", "127.0.0.1"}, "--hots", 2},
        {{"-h", "127.0.0.1", "--prot", relogio.porta()}, "--prot", 4},
        {{"-h", "127.0.0.1", "--prot", "--nro", "3"}, "--prot", 255},
        {{"-h", "127.0.0.1", "-p", relogio.porta(), "-q"}, "-q", 255},
    };
    for (const auto& [args, opcao, codigo] : casos) {
        SCOPED_TRACE(opcao);
        const SaidaDrox s = rodaDrox(pasta, args);
        EXPECT_EQ(s.codigo, codigo);
        EXPECT_EQ(s.saida, "");
        // The name of the option has to be the last thing printed, after the example that ends the
        // help.
        const std::string fim = " -p 80 --nro 23\n\ndrox: opcao desconhecida: '" + opcao + "'.\n";
        ASSERT_GE(s.erros.size(), fim.size()) << s.erros;
        EXPECT_EQ(s.erros.substr(s.erros.size() - fim.size()), fim);
    }
    // Some cases give a valid host, and one a valid port as well; even so the clock must not have
    // received anything.
    EXPECT_TRUE(relogio.mensagens().empty());
}

// Run alone, it posts to the web system that conf/acesso.ini names and says which at start;
// the host's port in the file is not its own (the run still collects).
TEST(DroxPrograma, RunAloneItPostsToTheWebSystemOfTheIniAndSaysWhich) {
    // The probe comes before the collection in drox_run. Had the closed port written as MODPORT
    // been used, the run would have ended without the 06R expected at the end.
    sistema_web_falso::SistemaWebFalso web;
    web.responder("empresa/offline.php", "OK");
    RelogioDroxFalso relogio;
    relogio.fechaAposColetas(1);
    PastaDeTrabalho pasta;
    for (const char* d : {"log", "conf", "afd"}) std::filesystem::create_directory(pasta.em(d));
    std::ofstream(pasta.em("conf/acesso.ini")) << "WEBHOST=127.0.0.1\nWEBPORT=" << web.porta()
                                                << "\nWEBPATH=empresa\nAFDPATH=afd\nVERBOSITY=5\nMODPORT="
                                                << sistema_web_falso::SistemaWebFalso::portaFechada() << "\n";
    // Laid down before the start, so that the first idle turn finds it and posts it to
    // offline.php.
    std::ofstream(pasta.em("offbkp9.csv")) << "P4;012345678901;10;2013-04-30 17:00;I;\n";
    const SaidaDrox s = rodaDrox(pasta, {"-h", "127.0.0.1", "-p", relogio.porta(), "--nro", "9", "--codigo", "4"});
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::string base = "http://127.0.0.1:" + web.porta() + "/empresa/";
    EXPECT_EQ(s.saida,
              "drox: envia ao sistema web " + base + "online.php (eventos) e " + base + "offline.php (pendentes).\n");
    const auto posts = web.postsDe("empresa/offline.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].valor("events").find("\"pis\":\"012345678901\""), std::string::npos) << posts[0].valor("events");
    std::vector<std::string> sequencia;
    for (auto& m : relogio.mensagens()) sequencia.push_back(m.comando + m.tipo);
    EXPECT_EQ(sequencia, (std::vector<std::string>{"02S", "06R"}));
}

// Without its clock the program ends with an error, said in the log and on the console. With
// no log folder its log goes to the per-user folder, made with its parents on a fresh
// account; where even that cannot be made, to the standard error after one warning.
TEST(DroxPrograma, AnUnreachableClockEndsWithAnErrorInTheLogAndOnTheConsole) {
    ASSERT_NE(std::getenv("DROX_PROGRAMA"), nullptr);
    PastaDeTrabalho pasta;
    const std::string porta = conector_teste::portaLivre();
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The child inherits this environment. With XDG_DATA_HOME unset, the per-user folder follows
    // from HOME, which points into the test's own folder.
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", pasta.em("casa").c_str(), 1);
    std::filesystem::create_directory(pasta.em("casa"));
    const std::vector<std::string> args = {"-h", "127.0.0.1", "-p", porta, "--nro", "9", "--WEBHOST", "127.0.0.1",
                                           "--WEBPORT", conector_teste::portaLivre()};
    const SaidaDrox s = rodaDrox(pasta, args);
    const std::string aviso = "(9) Falha ao tentar conectar ao relogio 127.0.0.1:" + porta + ".\n";
    EXPECT_EQ(s.codigo, 1);
    EXPECT_NE(s.erros.find("drox: falha ao tentar conectar ao relogio 127.0.0.1:" + porta + ".\n"), std::string::npos)
        << s.erros;
    const std::string log = leArquivo(pasta.em("casa/.local/share/Quelvar/vexilo.log"));
    EXPECT_NE(log.find("|DROX| " + aviso), std::string::npos) << log;

    // A home that is a plain file: nothing can be made.
    std::filesystem::remove_all(pasta.em("casa"));
    // HOME now names a file, so no folder can be made beneath it and the log has to fall back to
    // the standard error.
    std::ofstream(pasta.em("casa")).close();
    const SaidaDrox semLog = rodaDrox(pasta, args);
    // Put back before the checks, so a failed expectation cannot leave the changed HOME to later
    // tests.
    setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(semLog.codigo, 1);
    EXPECT_EQ(semLog.erros.rfind("Aviso: log indisponivel ('", 0), 0u) << semLog.erros;
    // The search begins at position 1, past the first warning, and so finds a second one if there
    // is any.
    EXPECT_EQ(semLog.erros.find("Aviso:", 1), std::string::npos) << semLog.erros;
    EXPECT_NE(semLog.erros.find("|DROX| " + aviso), std::string::npos) << semLog.erros;
}

// A full run of the built program with one punch waiting. The clock closes the connection after
// the first collection, which ends the run with code 0.
TEST(DroxPrograma, ServesTheClockUntilTheConnectionCloses) {
    ASSERT_NE(std::getenv("DROX_PROGRAMA"), nullptr);
    RelogioDroxFalso relogio;
    relogio.guardaBatida({11, 30, 4, 13, 18, 0, 0, "012345678901"});
    relogio.fechaAposColetas(1);
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    std::filesystem::create_directory(pasta.em("conf"));
    std::filesystem::create_directory(pasta.em("afd"));
    const SaidaDrox s = rodaDrox(pasta, {"-h", "127.0.0.1", "-p", relogio.porta(), "--nro", "9", "--codigo", "4",
                                         "--display", "Doca", "--AFDPATH", pasta.em("afd"), "--WEBHOST", "127.0.0.1",
                                         "--WEBPORT", conector_teste::portaLivre(), "--VERBOSITY", "5"});
    EXPECT_EQ(s.codigo, 0) << s.erros;
    std::vector<std::string> sequencia;
    for (auto& m : relogio.mensagens()) sequencia.push_back(m.comando + m.tipo);
    // No receipt is listed, as the clock had already hung up; the punch and its number are stored
    // all the same, as the next two checks show.
    EXPECT_EQ(sequencia, (std::vector<std::string>{"02S", "06R"}));
    EXPECT_EQ(leArquivo(pasta.em("offbkp9.csv")), "P4;012345678901;11;2013-04-30 18:00;I;\n");
    EXPECT_EQ(leArquivo(pasta.em("conf/9.nsr")), "11\n");
    std::string log;
    // The program runs on the real date, so the log is found by the start of its name and not by a
    // fixed one.
    for (auto& f : std::filesystem::directory_iterator(pasta.em("log")))
        if (f.path().filename().string().rfind("monitor_", 0) == 0) log += leArquivo(f.path().string());
    EXPECT_NE(log.find("|DROX| (9) Configura 'Doca'\n"), std::string::npos);
    EXPECT_NE(log.find("|DROX| (9) 'Doca' iniciado.\n"), std::string::npos);
    EXPECT_NE(log.find("|DROX| (9) 'Doca' falhou.\n"), std::string::npos);
}

namespace {

// Lets one full idle turn happen and ends the loop on the second.
int doisTurnos(vxa_reader*, void* argumento) {
    int* turnos = static_cast<int*>(argumento);
    return ++*turnos < 2 ? 2 : 0;
}

}  // namespace

// Reader 7 takes the file that carries its number and leaves the one for reader 8 in place. The
// registration precedes the collection because files are processed first within a turn.
TEST(DroxLaco, ListFilesOfThisReaderAreLoadedOnTheFirstTurn) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 0, 0));
    LeitorDroxTeste leitor(relogio.porta());
    std::ofstream(leitor.pasta().em("log/list_7_20130501.json")) << "[{'cracha':'12', 'pis':'345', 'nome':'Rui'}]";
    std::ofstream(leitor.pasta().em("log/list_8_20130501.json")) << "[{'cracha':'13', 'pis':'346', 'nome':'Lia'}]";
    int turnos = 0;
    EXPECT_EQ(drox_run(leitor.get(), doisTurnos, &turnos), 0);
    EXPECT_EQ(turnos, 2);
    std::vector<std::string> sequencia;
    for (auto& m : relogio.mensagens()) sequencia.push_back(m.comando + m.tipo);
    EXPECT_EQ(sequencia, (std::vector<std::string>{"02S", "03S", "06R"}));
    // Card 12 filled up to fifteen digits, followed by PIS 345 filled up to twelve.
    EXPECT_EQ(relogio.mensagens()[1].dados.substr(0, 27), "000000000000012000000000345");
    EXPECT_FALSE(std::filesystem::exists(leitor.pasta().em("log/list_7_20130501.json")));
    EXPECT_TRUE(std::filesystem::exists(leitor.pasta().em("log/list_8_20130501.json")));
    EXPECT_EQ(eventosPostados(), (std::vector<std::string>{"Cartao cadastrado: 12 - (Rui)"}));
    EXPECT_NE(leitor.log().find("|DROX| (7) arquivos processados: 1\n"), std::string::npos);
}

// The first probe, on turn 1, is answered and a collection follows. The next, on turn 4, is not,
// and the loop ends before a second request, which leaves exactly one.
TEST(DroxLaco, EndsWhenTheSupervisorStopsAnswering) {
    RelogioDroxFalso relogio;
    RelogioEscalado tempo(primeiroDeMaio(8, 0, 0));
    LeitorDroxTeste leitor(relogio.porta());
    // Answers the first probe only.
    conector_teste::ParTcp supervisor([](int c) {
        char pedido[17];
        read_bytes(c, pedido, 17, 5);
        conector_teste::ParTcp::envia(c, "HTTP/1.1 200 OK\r\n");
    });
    const std::string porta = supervisor.porta();
    vx_getopt_setValue(acesso_config, "MODPORT", porta.c_str());
    EXPECT_EQ(drox_run(leitor.get(), nullptr, nullptr), 0);
    // Replaced while porta still exists, so the table does not keep a pointer to a destroyed
    // string.
    vx_getopt_setValue(acesso_config, "MODPORT", "0");
    EXPECT_EQ(relogio.mensagensDoComando("06").size(), 1u);
    EXPECT_NE(leitor.log().find("|DROX| Leitor: 7 - Encerra processo.\n"), std::string::npos);
}

namespace {

// A global, because the post function is a plain pointer and has no argument through which to
// receive the list.
std::string listaSupervisor;
int respondeLista(const char*, param_list, char** resposta) {
    if (resposta) *resposta = vx_strdup(listaSupervisor.c_str());
    return 0;
}

}  // namespace

// The supervisor chooses drox by the reader's model and starts the built program from its
// folder's bin, which then serves the clock named in the reader list.
TEST(DroxPrograma, TheSupervisorStartsItForAReaderOfModelDrox) {
    const char* construido = std::getenv("DROX_PROGRAMA");
    ASSERT_NE(construido, nullptr);
    RelogioDroxFalso relogio;
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    std::filesystem::create_directory(pasta.em("conf"));
    std::filesystem::create_directories(pasta.em("prog/bin"));
    // Puts the built program under the name drox in the bin folder from which the supervisor
    // starts its drivers.
    std::filesystem::create_symlink(construido, pasta.em("prog/bin/drox"));
    listaSupervisor = "{\"leitores\":[{\"nro\":\"5\",\"nome\":\"Relogio\",\"ip\":\"127.0.0.1\",\"porta\":\"" +
                      relogio.porta() + "\",\"modelo\":\"Drox\"}]}";
    const vxa_post_function anterior = vxa_set_post(respondeLista);
    vx_getopt_setValue(acesso_config, "WEBHOST", "127.0.0.1");
    // The table keeps the pointers it is given.
    static std::string portaWeb;
    // Static, so the text lives on after this test; WEBPORT is not reset at the end.
    portaWeb = conector_teste::portaLivre();
    vx_getopt_setValue(acesso_config, "WEBPORT", portaWeb.c_str());
    vx_getopt_setValue(acesso_config, "READERS", "5");
    vx_getopt_setValue(acesso_config, "VERBOSITY", "5");
    // "0": no supervisor port to probe, so the driver keeps serving.
    vx_getopt_setValue(acesso_config, "MODPORT", "0");
    ASSERT_EQ(vxa_supervisor_start(acesso_config, pasta.em("prog").c_str()), 0);
    // Runs the supervisor's idle work once by hand, since the test has no loop that would call it.
    idle_callback(vxa_supervisor_get()->context);
    // The clock is set by the started program, on the host and port of the list.
    EXPECT_TRUE(relogio.espera([](const std::vector<MensagemRecebida>& ms) {
        for (auto& m : ms)
            if (m.comando == "02" && m.tipo == 'S') return true;
        return false;
    }));
    // The selector is a list of name and value closed by a null, here the reader whose nro is 5.
    char n[] = "nro", v[] = "5";
    char* sel[] = {n, v, nullptr};
    process* p = get_reader(sel);
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->handle, 0);
    // Stopped while the fake clock is still there, so that the end of the driver's connection can
    // be observed.
    vxa_supervisor_stop();
    // Stopped with the supervisor: the clock sees its connection end.
    EXPECT_TRUE(relogio.esperaFim());
    vxa_set_post(anterior);
    // Emptied so that a later test in this process does not start out with reader 5 selected.
    vx_getopt_setValue(acesso_config, "READERS", "");
}
