#include "conector_teste.h"
#include "host_teste.h"
#include "tarvos_host.h"
#include "vx_log.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <fstream>
#include <functional>
#include <chrono>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <openssl/evp.h>
#include <thread>
#include <tuple>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hospedeiro_teste {

using conector_teste::PastaDeTrabalho;

std::atomic<int> chamadas{0};
std::atomic<int> encerrados{0};
std::string iniDoModulo;

vx_getopt_entry opcoesDoTeste[] = {
    {0, 'x', 1, "NOME", "padrao", 0, "Nome."},
    {0, 's', 1, "pass", "09273", 0, "Senha."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

int eco(tarvos_module*, vx_http* r, void*) {
    ++chamadas;
    vx_http_printf(r, "ola %s", vx_http_get_param(r->query_params, "nome", 0));
    return 0;
}

int texto(tarvos_module*, vx_http* r, void*) {
    ++chamadas;
    tarvos_responseTXT(r, "texto simples");
    return 0;
}

int iniciaTeste(tarvos_module* m) {
    vx_http_define_func(m, "eco", 1, eco);
    vx_http_define_func(m, "texto", 0, texto);
    tarvos_define_conf(m, opcoesDoTeste, iniDoModulo.c_str());
    result* rs = result_new();
    result_column_add(rs, "nro");
    result_row_add(rs);
    result_row_set_value(rs, "nro", "1");
    tarvos_update_status(m, "Equipamentos", rs);
    return 0;
}

int encerraTeste(tarvos_module*) {
    ++encerrados;
    return 0;
}

int falhaAoIniciar(tarvos_module*) { return 1; }

const tarvos_module_entry modulosDoTeste[] = {
    {"teste", iniciaTeste, encerraTeste},
    {"quebrado", falhaAoIniciar, encerraTeste},
    {nullptr, nullptr, nullptr},
};

std::string corpoDe(const std::string& resposta) {
    const size_t p = resposta.find("\r\n\r\n");
    if (p == std::string::npos) return "";
    const size_t q = resposta.find("\r\n\r\n", p + 4);  // a function's own header block
    return q == std::string::npos ? resposta.substr(p + 4) : resposta.substr(q + 4);
}

const std::string kLogin = "Authorization: Basic YWRtaW46c2VncmVkbw==\r\n";
// The same right login in a header the host has not seen ("basic" in small letters).
const std::string kLoginNovo = "Authorization: basic YWRtaW46c2VncmVkbw==\r\n";

// A host with the test's modules, a login admin/segredo and a folder of static files.
class HospedeiroTeste : public ::testing::Test {
protected:
    void SetUp() override {
        chamadas = 0;
        encerrados = 0;
        opcoesDoTeste[0].value = "padrao";
        opcoesDoTeste[1].value = "09273";
        iniDoModulo = pasta_.em("modulo.ini");
        std::filesystem::create_directory(pasta_.em("www"));
        std::ofstream(pasta_.em("www/index.html"), std::ios::binary) << "<p>inicio</p>";
        std::ofstream(pasta_.em("segredo.txt"), std::ios::binary) << "fora da raiz";
        opcoes_ = std::make_unique<conector_teste::OpcoesHost>(pasta_.em("www"));
        host_ = tarvos_host_start(opcoes_->dados(), modulosDoTeste);
        ASSERT_NE(host_, nullptr);
        porta_ = tarvos_host_port(host_);
    }
    void TearDown() override {
        if (host_) tarvos_host_stop(host_);
    }

    PastaDeTrabalho pasta_;
    std::unique_ptr<conector_teste::OpcoesHost> opcoes_;
    tarvos_host* host_ = nullptr;
    int porta_ = 0;
};

using conector_teste::pede;

using conector_teste::conectaDe;
using conector_teste::leAteFechar;
using conector_teste::leAteOFim;
using conector_teste::pedeDe;

std::string loginBasico(const std::string& usuario, const std::string& senha) {
    const std::string texto = usuario + ":" + senha;
    std::vector<unsigned char> codigo(4 * ((texto.size() + 2) / 3) + 1);
    EVP_EncodeBlock(codigo.data(), reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    return "Authorization: Basic " + std::string(reinterpret_cast<char*>(codigo.data())) + "\r\n";
}

std::string statusDe(const std::string& resposta) { return resposta.substr(0, resposta.find("\r\n")); }

// The runtime's clock stood still at a second the test moves; pauses are real.
class RelogioParado {
public:
    RelogioParado() {
        relogio_ = vx_clock{[](void* u) { return static_cast<time_t>(static_cast<RelogioParado*>(u)->agora_.load()); },
                            [](void*, int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, this};
        vx_clock_set(&relogio_);
    }
    ~RelogioParado() { vx_clock_set(nullptr); }
    void avanca(long long segundos) { agora_ += segundos; }

private:
    std::atomic<long long> agora_{1800000000};
    vx_clock relogio_{};
};

bool falhaAoCriarThread(void (*)(void*), void*) { return false; }

}  // namespace hospedeiro_teste

using namespace hospedeiro_teste;

TEST_F(HospedeiroTeste, NoFunctionRunsWithoutTheLogin) {
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"no credentials", ""},
        {"wrong password", "Authorization: Basic YWRtaW46ZXJyYWRh\r\n"},
        {"wrong user", "Authorization: Basic b3V0cm86c2VncmVkbw==\r\n"},
        {"not base64", "Authorization: Basic !!!!\r\n"},
        {"another scheme", "Authorization: Bearer YWRtaW46c2VncmVkbw==\r\n"},
        // The right password, then a NUL and more: compared whole, it is another password.
        {"right password, NUL and more", loginBasico("admin", std::string("segredo\0junk", 12))},
        {"right user, NUL and more", loginBasico(std::string("admin\0x", 7), "segredo")},
    };
    const std::string esperado = "HTTP/1.1 401 Unauthorized\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                                 "WWW-Authenticate: Basic realm=\"tarvos\"\r\nContent-Type: text/plain\r\n"
                                 "Content-Length: 16\r\n\r\nNao Autorizado.\n";
    for (const auto& [nome, cabecalho] : casos) {
        SCOPED_TRACE(nome);
        tarvos_login_forget();  // each case's guesses apart, none made to wait by the others'
        for (const char* caminho : {"/teste/eco", "/teste/texto", "/teste/config", "/index.html"})
            EXPECT_EQ(pede(porta_, std::string("GET ") + caminho + " HTTP/1.1\r\n" + cabecalho + "\r\n"), esperado);
        const std::string corpo = "NOME=invasor";
        EXPECT_EQ(pede(porta_, "POST /teste/config HTTP/1.1\r\n" + cabecalho + "Content-Length: 12\r\n\r\n" + corpo),
                  esperado);
    }
    EXPECT_EQ(chamadas, 0);
    EXPECT_STREQ(opcoesDoTeste[0].value, "padrao");
    EXPECT_FALSE(std::filesystem::exists(iniDoModulo));
}

TEST_F(HospedeiroTeste, NoLoginConfiguredLetsNobodyIn) {
    (*opcoes_)[2].value = "";
    EXPECT_EQ(pede(porta_, "GET /teste/eco HTTP/1.1\r\n" + kLogin + "\r\n").rfind("HTTP/1.1 401 ", 0), 0u);
    (*opcoes_)[2].value = "admin";
    (*opcoes_)[3].value = "";
    EXPECT_EQ(pede(porta_, "GET /teste/eco HTTP/1.1\r\n" + kLogin + "\r\n").rfind("HTTP/1.1 401 ", 0), 0u);
    EXPECT_EQ(chamadas, 0);
}

TEST_F(HospedeiroTeste, FunctionsByPathWithTheirReplies) {
    EXPECT_EQ(pede(porta_, "GET /teste/eco?nome=ana HTTP/1.1\r\n" + kLogin + "\r\n"),
              "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\nContent-Type: text/plain\r\n"
              "Transfer-Encoding: chunked\r\n\r\n7\r\nola ana\r\n0\r\n\r\n");
    EXPECT_EQ(pede(porta_, "GET /teste/texto/mais HTTP/1.1\r\n" + kLogin + "\r\n"),
              "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\nContent-Type: text/plain\r\n"
              "Content-Length: 13\r\n\r\ntexto simples");
    EXPECT_EQ(chamadas, 2);
    const std::string naoHa = "HTTP/1.1 404 Not Found\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                              "Content-Type: text/plain\r\nContent-Length: 16\r\n\r\nNao Encontrado.\n";
    EXPECT_EQ(pede(porta_, "GET /teste/ecoar HTTP/1.1\r\n" + kLogin + "\r\n"), naoHa);
    // A module that failed to start is not there: its path is a static file's.
    const std::string semArquivo = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nNao Encontrado.\n";
    EXPECT_EQ(pede(porta_, "GET /quebrado/eco HTTP/1.1\r\n" + kLogin + "\r\n"), semArquivo);
    EXPECT_EQ(vx_tarvos_count(tarvos_host_server(host_)), 1);
    EXPECT_EQ(pede(porta_, "GET /index.html HTTP/1.1\r\n" + kLogin + "\r\n"),
              "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
              "Accept-Ranges: bytes\r\nContent-Length: 13\r\n"
              "Content-Type: text/html\r\n\r\n<p>inicio</p>");
    for (const char* caminho : {"/../segredo.txt", "/%2E%2E/segredo.txt", "/teste", "/"})
        EXPECT_EQ(pede(porta_, std::string("GET ") + caminho + " HTTP/1.1\r\n" + kLogin + "\r\n"), semArquivo)
            << caminho;
    EXPECT_EQ(chamadas, 2);
}

TEST_F(HospedeiroTeste, EveryReplySaysTheConnectionClosesAndASecondRequestIsNotAnswered) {
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"static file", "GET /index.html HTTP/1.1\r\n" + kLogin + "\r\n"},
        {"no file, no 404 page", "GET /falta.html HTTP/1.1\r\n" + kLogin + "\r\n"},
        {"module without that function", "GET /teste/ecoar HTTP/1.1\r\n" + kLogin + "\r\n"},
        {"chunked function", "GET /teste/eco?nome=ana HTTP/1.1\r\n" + kLogin + "\r\n"},
        {"function writing its own head", "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n"},
        {"configuration page", "GET /teste/config HTTP/1.1\r\n" + kLogin + "\r\n"},
        {"no login", "GET /teste/texto HTTP/1.1\r\n\r\n"},
        {"bad request line", "GE\r\n\r\n"},
        {"header line too long", "GET /teste/texto HTTP/1.1\r\nX: " + std::string(5000, 'a') + "\r\n\r\n"},
        {"bad body length", "POST /teste/eco HTTP/1.1\r\n" + kLogin + "Content-Length: -5\r\n\r\n"},
    };
    const std::string segundo = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    for (const auto& [nome, pedido] : casos) {
        SCOPED_TRACE(nome);
        const std::string r = pede(porta_, pedido + segundo);
        const std::string cabecalho = r.substr(0, r.find("\r\n\r\n") + 2);
        EXPECT_NE(cabecalho.find("\r\nConnection: close\r\n"), std::string::npos) << r;
        EXPECT_EQ(cabecalho.find("\r\nConnection: ", cabecalho.find("\r\nConnection: ") + 1), std::string::npos) << r;
        EXPECT_EQ(r.find("Keep-Alive"), std::string::npos) << r;
        // One reply, then the end of the connection: the request sent after it gets nothing.
        EXPECT_EQ(r.find("HTTP/1.1 ", 1), std::string::npos) << r;
    }
    // A missing file with a 404 page in the folder: that page, and the same close.
    std::ofstream(pasta_.em("www/404.html"), std::ios::binary) << "<p>nada</p>";
    const std::string r = pede(porta_, "GET /falta.html HTTP/1.1\r\n" + kLogin + "\r\n" + segundo);
    EXPECT_EQ(r, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 11\r\nContent-Type: text/html\r\n\r\n"
                 "<p>nada</p>");
}

TEST_F(HospedeiroTeste, ConfigurationAndStatusPagesThroughTheHost) {
    const std::string corpo = "NOME=novo&pass=";
    std::string r = pede(porta_, "POST /teste/config HTTP/1.1\r\n" + kLogin + "Content-Length: 15\r\n\r\n" + corpo);
    EXPECT_EQ(corpoDe(r), "{'success':'true'}");
    r = pede(porta_, "GET /teste/config?ext=1 HTTP/1.1\r\n" + kLogin + "\r\n");
    EXPECT_EQ(corpoDe(r), "{\"success\":\"true\",\"itens\":[{\"name\":\"NOME\",\"type\":\"string\",\"hint\":\"Nome.\","
                          "\"value\":\"novo\"},{\"name\":\"pass\",\"type\":\"string\",\"hint\":\"Senha.\",\"value\":\"\"}]}");
    struct stat st {};
    ASSERT_EQ(stat(iniDoModulo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    EXPECT_NE(conector_teste::leArquivo(iniDoModulo).find("NOME=novo\npass=09273\n"), std::string::npos);
    r = pede(porta_, "GET /teste/status_json/Equipamentos HTTP/1.1\r\n" + kLogin + "\r\n");
    EXPECT_EQ(corpoDe(r), "[{\"nro\":\"1\"}]");
    r = pede(porta_, "GET /teste/status_list HTTP/1.1\r\n" + kLogin + "\r\n");
    EXPECT_NE(corpoDe(r).find("\"path\":\"teste/status_json/Equipamentos\""), std::string::npos);
}

TEST_F(HospedeiroTeste, OversizedBodiesGetContentTooLargeAndNegativeOnesBadRequest) {
    const std::string resposta400 = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.";
    const std::string resposta413 =
        "HTTP/1.1 413 Content Too Large\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Muito Grande.";
    for (const std::string tamanho : {"1048577", "2097152", "99999999999999999999999"})
        EXPECT_EQ(pede(porta_, "POST /teste/eco HTTP/1.1\r\n" + kLogin + "Content-Length: " + tamanho + "\r\n\r\n" +
                                   std::string(1048577, 'x')),
                  resposta413)
            << tamanho;
    EXPECT_EQ(pede(porta_, "POST /teste/eco HTTP/1.1\r\n" + kLogin + "Content-Length: -5\r\n\r\nabc"), resposta400);
    EXPECT_EQ(chamadas, 0);
}

TEST_F(HospedeiroTeste, CodedBodiesAndANulInThePathAreRefusedBeforeTheLogin) {
    const std::vector<std::tuple<const char*, std::string, std::string>> casos = {
        {"chunked configuration", "POST /teste/config HTTP/1.1\r\n" + kLogin +
                                      "Transfer-Encoding: chunked\r\n\r\n8\r\nNOME=ze\n\r\n0\r\n\r\n",
         "HTTP/1.1 501 Not Implemented\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nNao Implementado."},
        {"two lengths", "POST /teste/config HTTP/1.1\r\n" + kLogin + "Content-Length: 7\r\nContent-Length: 9\r\n\r\nNOME=ze&x",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida."},
        {"NUL in the path", "GET /index.html%00.txt HTTP/1.1\r\n" + kLogin + "\r\n",
         "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida."},
    };
    for (const auto& [nome, pedido, resposta] : casos) {
        SCOPED_TRACE(nome);
        EXPECT_EQ(pede(porta_, pedido), resposta);
    }
    EXPECT_STREQ(opcoesDoTeste[0].value, "padrao");
    EXPECT_FALSE(std::filesystem::exists(iniDoModulo));
}

TEST_F(HospedeiroTeste, HeaderLinesAreFieldsOrRefusedAndOnlyTheEmptyLineEndsTheHead) {
    const std::string config = "POST /teste/config HTTP/1.1\r\n";
    const std::string corpo = "NOME=novo&pass=";
    const std::string recusa = "Requisicao Invalida.";
    const std::vector<std::tuple<const char*, std::string, std::string, std::string>> casos = {
        {"blank before the colon of the length", config + kLogin + "Content-Length : 15\r\n\r\n" + corpo,
         "HTTP/1.1 400 Bad Request", recusa},
        {"tab before the colon of the length", config + kLogin + "Content-Length\t: 15\r\n\r\n" + corpo,
         "HTTP/1.1 400 Bad Request", recusa},
        {"blank before the colon of the coding",
         config + kLogin + "Transfer-Encoding : chunked\r\n\r\nf\r\n" + corpo + "\r\n0\r\n\r\n",
         "HTTP/1.1 400 Bad Request", recusa},
        {"folded line", config + kLogin + "Content-Length: 15\r\nX-Nota: a\r\n b\r\n\r\n" + corpo,
         "HTTP/1.1 400 Bad Request", recusa},
        {"folded line after the request line", config + " " + kLogin + "Content-Length: 15\r\n\r\n" + corpo,
         "HTTP/1.1 400 Bad Request", recusa},
        {"NUL in a header", config + kLogin + "X-Nota: a" + std::string(1, '\0') + "b\r\nContent-Length: 15\r\n\r\n" + corpo,
         "HTTP/1.1 400 Bad Request", recusa},
        {"raw NUL in the path", "GET /index.html" + std::string(1, '\0') + ".txt HTTP/1.1\r\n" + kLogin + "\r\n",
         "HTTP/1.1 400 Bad Request", recusa},
        {"raw NUL alone as the path", "GET /" + std::string(1, '\0') + " HTTP/1.1\r\n" + kLogin + "\r\n",
         "HTTP/1.1 400 Bad Request", recusa},
        // A line of three bytes is a header like any other: the login after it is read.
        {"short line before the login", "GET /teste/texto HTTP/1.1\r\nX:\n" + kLogin + "\r\n", "HTTP/1.1 200 OK",
         "texto simples"},
    };
    for (const auto& [nome, pedido, status, resposta] : casos) {
        SCOPED_TRACE(nome);
        const std::string r = pede(porta_, pedido);
        EXPECT_EQ(statusDe(r), status);
        EXPECT_EQ(corpoDe(r), resposta);
    }
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(std::filesystem::exists(iniDoModulo));
    // A configuration whose lines are all fields, one of three bytes among them: saved.
    const std::string r = pede(porta_, config + "X:\n" + kLogin + "content-length:\t15\r\n\r\n" + corpo);
    EXPECT_EQ(corpoDe(r), "{'success':'true'}");
    EXPECT_NE(conector_teste::leArquivo(iniDoModulo).find("NOME=novo\n"), std::string::npos);
}

TEST(HospedeiroSenha, SaltedHashChecksOnlyTheRightPassword) {
    char* a = tarvos_password_hash("segredo", 1000);
    char* b = tarvos_password_hash("segredo", 1000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(a).rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_STRNE(a, b);  // each hash its own salt
    EXPECT_EQ(tarvos_password_check(a, "segredo"), 1);
    EXPECT_EQ(tarvos_password_check(b, "segredo"), 1);
    EXPECT_EQ(tarvos_password_check(a, "Segredo"), 0);
    EXPECT_EQ(tarvos_password_check(a, ""), 0);
    EXPECT_EQ(tarvos_password_check("segredo", "segredo"), 0);
    EXPECT_EQ(tarvos_password_check("pbkdf2-sha256$0$00$00", "segredo"), 0);
    EXPECT_EQ(tarvos_password_check(nullptr, "segredo"), 0);
    // With its length, every byte counts: a NUL does not end the password.
    EXPECT_EQ(tarvos_password_check(a, "segredo", 7), 1);
    EXPECT_EQ(tarvos_password_check(a, "segredo\0junk", 12), 0);
    EXPECT_EQ(tarvos_password_check(a, "segredo\0", 8), 0);
    vx_free(a);
    vx_free(b);
}

TEST(HospedeiroSenha, ModulesEndWithTheHost) {
    PastaDeTrabalho pasta;
    iniDoModulo = pasta.em("modulo.ini");
    encerrados = 0;
    vx_getopt_entry opcoes[] = {
        {0, 'x', 1, "WEBHOST", "127.0.0.1", 0, ""},
        {0, 'p', 2, "WEBPORT", "0", 0, ""},
        {0, 0, 0, nullptr, nullptr, 0, nullptr},
    };
    tarvos_host* host = tarvos_host_start(opcoes, modulosDoTeste);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(encerrados, 1);  // the module that failed to start
    tarvos_host_stop(host);
    EXPECT_EQ(encerrados, 2);
    // A port another socket listens on.
    int porta = 0;
    const int outro = conector_teste::soqueteLocal(&porta);
    listen(outro, 1);
    const std::string texto = std::to_string(porta);
    opcoes[1].value = texto.c_str();
    EXPECT_EQ(tarvos_host_start(opcoes, modulosDoTeste), nullptr);
    close(outro);
}

TEST_F(HospedeiroTeste, ACredentialIsCheckedOnceUntilTheLoginChanges) {
    tarvos_login_forget();
    const auto antes = tarvos_login_counts_get();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusDe(pede(porta_, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")), "HTTP/1.1 200 OK");
    auto agora = tarvos_login_counts_get();
    EXPECT_EQ(agora.checks - antes.checks, 1);
    EXPECT_EQ(agora.remembered - antes.remembered, 2);
    // The same wrong password again is refused from memory too.
    const std::string errada = loginBasico("admin", "errada");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(statusDe(pede(porta_, "GET /teste/texto HTTP/1.1\r\n" + errada + "\r\n")), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(tarvos_login_counts_get().checks - agora.checks, 1);

    // A new hash of the same password (another salt), then a new password set: checked again each time.
    char* novo = tarvos_password_hash("segredo", 1000);
    const std::string hash = novo;
    vx_free(novo);
    (*opcoes_)[3].value = hash.c_str();
    agora = tarvos_login_counts_get();
    EXPECT_EQ(statusDe(pede(porta_, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(tarvos_login_counts_get().checks - agora.checks, 1);
    tarvos_login_forget();
    EXPECT_EQ(statusDe(pede(porta_, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(tarvos_login_counts_get().checks - agora.checks, 2);
    // A login kept under the old password does not survive it.
    char* outra = tarvos_password_hash("outra", 1000);
    const std::string hashOutra = outra;
    vx_free(outra);
    (*opcoes_)[3].value = hashOutra.c_str();
    EXPECT_EQ(statusDe(pede(porta_, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(chamadas, 5);
}

TEST_F(HospedeiroTeste, WrongLoginsMakeTheirAddressWaitAndNoOtherOne) {
    RelogioParado relogio;
    tarvos_login_forget();
    const auto antes = tarvos_login_counts_get();
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute" + std::to_string(i))))),
                  "HTTP/1.1 401 Unauthorized");
    // The fourth guess from that address waits, unchecked, and is told so.
    const std::string esperar = pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute3")));
    EXPECT_EQ(statusDe(esperar), "HTTP/1.1 429 Too Many Requests");
    EXPECT_NE(esperar.find("Muitas tentativas de login. Tente mais tarde.\n"), std::string::npos);
    EXPECT_EQ(tarvos_login_counts_get().checks - antes.checks, 3);
    EXPECT_EQ(tarvos_login_counts_get().throttled - antes.throttled, 1);
    // Another address is checked at once, right or wrong.
    EXPECT_EQ(statusDe(pedeDe("127.0.0.2", porta_, pedido(loginBasico("admin", "chute4")))), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(pedeDe("127.0.0.2", porta_, pedido(kLogin))), "HTTP/1.1 200 OK");
    EXPECT_EQ(tarvos_login_counts_get().checks - antes.checks, 5);
    // A login already verified needs no check, so it is not held back either.
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(kLogin))), "HTTP/1.1 200 OK");
    // Once its wait is over the address is checked again, the guess told to wait first (another
    // waits on), and waits longer after a new failure.
    relogio.avanca(1);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute5")))),
              "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute3")))), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute6")))),
              "HTTP/1.1 429 Too Many Requests");
    relogio.avanca(1);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute6")))),
              "HTTP/1.1 429 Too Many Requests");
    relogio.avanca(1);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "chute6")))), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(tarvos_login_counts_get().checks - antes.checks, 7);
    tarvos_login_forget();
}

TEST(HospedeiroLimites, AConnectionWhoseThreadCannotStartIsAnsweredAndClosed) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("www"));
    conector_teste::OpcoesHost opcoes(pasta.em("www"));
    tarvos_host* host = tarvos_host_start(opcoes.dados(), modulosDoTeste);
    ASSERT_NE(host, nullptr);
    const int porta = tarvos_host_port(host);
    tarvos_host_set_thread_starter(falhaAoCriarThread);
    const std::string recusa = pedeDe("127.0.0.1", porta, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n");
    tarvos_host_set_thread_starter(nullptr);
    EXPECT_EQ(statusDe(recusa), "HTTP/1.1 503 Service Unavailable");
    // The refused connection holds no place: the host serves the next ones.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
                  "HTTP/1.1 200 OK");
    tarvos_host_stop(host);
}

namespace hospedeiro_teste {

// A host of the test's modules with MAXCONN, HEADERTIMEOUT and MAXCONNADDR given.
class HostLimitado {
public:
    HostLimitado(const char* maxconn, const char* tempoCabecalho, const char* porEndereco = "0")
        : opcoes_(pasta_.em("www")) {
        std::filesystem::create_directory(pasta_.em("www"));
        opcoes_[5].value = maxconn;
        opcoes_[6].value = tempoCabecalho;
        opcoes_[7].value = porEndereco;
        host_ = tarvos_host_start(opcoes_.dados(), modulosDoTeste);
    }
    ~HostLimitado() {
        if (host_) tarvos_host_stop(host_);
    }
    tarvos_host* solta() { return std::exchange(host_, nullptr); }
    tarvos_host* host() const { return host_; }
    int porta() const { return tarvos_host_port(host_); }

private:
    PastaDeTrabalho pasta_;
    conector_teste::OpcoesHost opcoes_;
    tarvos_host* host_ = nullptr;
};

// Sends one byte every 50 ms, at most `vezes` times; the number sent before the host closed
// the connection, or -1 when it never did.
int mandaAosPoucos(int s, int vezes) {
    for (int i = 0; i < vezes; ++i) {
        if (send(s, "x", 1, MSG_NOSIGNAL) != 1) return i;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

}  // namespace hospedeiro_teste

TEST(HospedeiroLimites, AfterItsReplyAConnectionEndsSoonWhateverTheClientKeepsSending) {
    HostLimitado h("64", "10");
    ASSERT_NE(h.host(), nullptr);
    for (const std::string& login : {kLogin, std::string()}) {
        const int s = conectaDe("127.0.0.2", h.porta());
        ASSERT_GE(s, 0);
        const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n";
        send(s, pedido.data(), pedido.size(), MSG_NOSIGNAL);
        EXPECT_EQ(statusDe(leAteOFim(s)), login.empty() ? "HTTP/1.1 401 Unauthorized" : "HTTP/1.1 200 OK");
        // A byte every 50 ms for up to 20 s: the host must have cut it off well before.
        EXPECT_GE(mandaAosPoucos(s, 400), 0) << (login.empty() ? "without login" : "with login");
        close(s);
    }
}

TEST(HospedeiroLimites, TheStopWaitsOnNoClient) {
    // A head may take an hour: only the stop can end these connections now.
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    const int mudo = conectaDe("127.0.0.2", h.porta());
    const int lento = conectaDe("127.0.0.2", h.porta());
    ASSERT_GE(mudo, 0);
    ASSERT_GE(lento, 0);
    send(lento, "GET /teste/te", 13, MSG_NOSIGNAL);
    // Both admitted before the stop: a request served after them went through the same queue.
    EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
              "HTTP/1.1 200 OK");
    std::atomic<bool> parou{false};
    std::thread parada([&h, &parou] {
        tarvos_host_stop(h.solta());
        parou = true;
    });
    for (int i = 0; i < 200 && !parou; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(parou.load()) << "the stop waited on its clients";
    close(mudo);  // lets an old host finish
    close(lento);
    parada.join();
}

TEST(HospedeiroLimites, ASlotIsFreeOnceItsReplyIsSent) {
    HostLimitado h("1", "10");
    ASSERT_NE(h.host(), nullptr);
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The only slot's client has its whole reply and keeps talking.
        const int primeiro = conectaDe("127.0.0.2", h.porta());
        ASSERT_GE(primeiro, 0);
        send(primeiro, pedido.data(), pedido.size(), MSG_NOSIGNAL);
        EXPECT_EQ(statusDe(leAteOFim(primeiro)), "HTTP/1.1 200 OK");
        send(primeiro, "x", 1, MSG_NOSIGNAL);
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido)), "HTTP/1.1 200 OK");
        close(primeiro);
    }
}

namespace hospedeiro_teste {

const std::string kOcupado = "HTTP/1.1 503 Service Unavailable\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                             "Retry-After: 1\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n\r\n"
                             "Servidor Ocupado.\n";

// What the client of a connection has been sent until the host ended it, "(reset)" appended
// when the end was a reset; "(aberta)" while the connection is open with nothing sent.
std::string comoTerminou(int s) {
    char c;
    if (recv(s, &c, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN) return "(aberta)";
    timeval limite{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    std::string r;
    char b[4096];
    for (;;) {
        const ssize_t n = recv(s, b, sizeof b, 0);
        if (n > 0) {
            r.append(b, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == ECONNRESET) r += "(reset)";
        return r;
    }
}

}  // namespace hospedeiro_teste

TEST_F(HospedeiroTeste, ARightLoginIsNeverHeldBehindAnotherClientsGuesses) {
    RelogioParado relogio;
    tarvos_login_forget();
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(kLogin))), "HTTP/1.1 200 OK");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "velha" + std::to_string(i))))),
                  "HTTP/1.1 401 Unauthorized");
    // Long after the right login was verified, the old password keeps failing at the same address.
    relogio.avanca(61);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "velha9")))),
              "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(kLogin))), "HTTP/1.1 200 OK");
    // The guesser is told the wait it really has: two seconds after its fourth failure.
    const std::string espera = pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "velha3")));
    EXPECT_EQ(statusDe(espera), "HTTP/1.1 429 Too Many Requests");
    EXPECT_NE(espera.find("\r\nRetry-After: 2\r\n"), std::string::npos) << espera;
    relogio.avanca(1);
    EXPECT_NE(pedeDe("127.0.0.1", porta_, pedido(loginBasico("admin", "velha3"))).find("\r\nRetry-After: 1\r\n"),
              std::string::npos);
    // A new password ends what the old one let in.
    char* outra = tarvos_password_hash("outra", 1000);
    const std::string hashOutra = outra;
    vx_free(outra);
    (*opcoes_)[3].value = hashOutra.c_str();
    relogio.avanca(60);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", porta_, pedido(kLogin))), "HTTP/1.1 401 Unauthorized");
    tarvos_login_forget();
}

TEST_F(HospedeiroTeste, ALoginSavedInTheWatchedIniTakesOverAtOnce) {
    const std::string ini = pasta_.em("tarvos.ini");
    auto grava = [&ini](const std::string& usuario, const char* senha) {
        char* h = tarvos_password_hash(senha, 1000);
        const std::string texto = "WEBPORT=1\nUSER=" + usuario + "\nPASSHASH=" + h + "\n";
        vx_free(h);
        std::ofstream(ini + ".novo", std::ios::binary) << texto;
        std::filesystem::rename(ini + ".novo", ini);
    };
    grava("admin", "segredo");
    tarvos_host_watch_login(host_, ini.c_str());
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n";
    EXPECT_EQ(statusDe(pede(porta_, pedido + kLogin + "\r\n")), "HTTP/1.1 200 OK");
    grava("maria", "nova");
    EXPECT_EQ(statusDe(pede(porta_, pedido + kLogin + "\r\n")), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(pede(porta_, pedido + loginBasico("maria", "nova") + "\r\n")), "HTTP/1.1 200 OK");
    tarvos_login_forget();
}

TEST_F(HospedeiroTeste, AConfigurationValueWithAControlCharacterIsRefusedNamingItsField) {
    for (const char* corpo : {"NOME=a%0AMAXCONN%3D1&pass=nova", "pass=x%0Dy&NOME=novo", "NOME=tab%09"}) {
        SCOPED_TRACE(corpo);
        const std::string r = pede(porta_, "POST /teste/config HTTP/1.1\r\n" + kLogin + "Content-Length: " +
                                               std::to_string(std::strlen(corpo)) + "\r\n\r\n" + corpo);
        const std::string campo = std::string(corpo).rfind("pass", 0) == 0 ? "pass" : "NOME";
        EXPECT_EQ(corpoDe(r), "{'success':'false','msg':'Caractere de controle no campo " + campo +
                                  "; nada foi gravado.'}");
    }
    EXPECT_STREQ(opcoesDoTeste[0].value, "padrao");
    EXPECT_STREQ(opcoesDoTeste[1].value, "09273");
    EXPECT_FALSE(std::filesystem::exists(iniDoModulo));
}

namespace hospedeiro_teste {

// Password checks held running: each one waits in the check hook until the test lets them go.
struct ChecagensPresas {
    std::mutex trava;
    std::condition_variable mudou;
    int emCurso = 0;
    bool soltas = false;
    std::vector<std::string> enderecos;
};
ChecagensPresas presas;

void prendeChecagem(const char* endereco) {
    std::unique_lock<std::mutex> trava(presas.trava);
    ++presas.emCurso;
    presas.enderecos.push_back(endereco);
    presas.mudou.notify_all();
    presas.mudou.wait(trava, [] { return presas.soltas; });
}

// Waits (at most 30 s, so a fault fails rather than hangs) for `n` checks to be held.
bool esperaChecagens(int n) {
    std::unique_lock<std::mutex> trava(presas.trava);
    return presas.mudou.wait_for(trava, std::chrono::seconds(30), [n] { return presas.emCurso >= n; });
}

// No check held, none let go yet, none seen.
void zeraChecagens() {
    std::lock_guard<std::mutex> trava(presas.trava);
    presas.emCurso = 0;
    presas.soltas = false;
    presas.enderecos.clear();
}

void soltaChecagens() {
    std::lock_guard<std::mutex> trava(presas.trava);
    presas.soltas = true;
    presas.mudou.notify_all();
}
}  // namespace hospedeiro_teste

TEST(HospedeiroLimites, PasswordChecksBeyondTheBoundAreAnsweredBusyAtOnceAnd127001StillGetsOne) {
    struct Caso {
        const char* maxconn;
        int limite;  // checks of other addresses at once
    };
    for (const Caso caso : {Caso{"7", 1}, Caso{"8", 1}, Caso{"16", 2}, Caso{"24", 3}, Caso{"64", 4}, Caso{"200", 4}}) {
        SCOPED_TRACE(std::string("MAXCONN ") + caso.maxconn);
        tarvos_login_forget();
        zeraChecagens();
        HostLimitado h(caso.maxconn, "3600");
        ASSERT_NE(h.host(), nullptr);
        auto palpite = [&caso](int n) {
            return "GET /teste/texto HTTP/1.1\r\n" +
                   loginBasico("admin", std::string("palpite") + caso.maxconn + "-" + std::to_string(n)) + "\r\n";
        };
        // 127.0.0.20 has guessed wrong before.
        tarvos_host_set_check_hook(nullptr);
        EXPECT_EQ(statusDe(pedeDe("127.0.0.20", h.porta(), palpite(98))), "HTTP/1.1 401 Unauthorized");
        tarvos_host_set_check_hook(prendeChecagem);
        const auto antes = tarvos_login_counts_get();
        std::vector<std::string> respostas(caso.limite + 1);
        std::vector<std::thread> clientes;
        for (int i = 0; i < caso.limite; ++i)
            clientes.emplace_back([&, i] {
                respostas[i] = pedeDe(("127.0.0." + std::to_string(2 + i)).c_str(), h.porta(), palpite(i));
            });
        EXPECT_TRUE(esperaChecagens(caso.limite));
        // The next guess of an address that has guessed before needs a check too: 503 while those run.
        EXPECT_EQ(pedeDe("127.0.0.20", h.porta(), palpite(99)), kOcupado);
        // 127.0.0.1 still has its check.
        clientes.emplace_back([&] { respostas[caso.limite] = pedeDe("127.0.0.1", h.porta(), palpite(100)); });
        EXPECT_TRUE(esperaChecagens(caso.limite + 1));
        {
            std::lock_guard<std::mutex> trava(presas.trava);
            EXPECT_EQ(presas.emCurso, caso.limite + 1);
            EXPECT_EQ(presas.enderecos.back(), "127.0.0.1");
        }
        const auto durante = tarvos_login_counts_get();
        EXPECT_EQ(durante.busy - antes.busy, 1);
        EXPECT_EQ(durante.checks - antes.checks, caso.limite + 1);
        soltaChecagens();
        for (auto& c : clientes) c.join();
        for (const std::string& r : respostas) EXPECT_EQ(statusDe(r), "HTTP/1.1 401 Unauthorized");
        tarvos_host_set_check_hook(nullptr);
        EXPECT_EQ(statusDe(pedeDe("127.0.0.21", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
                  "HTTP/1.1 200 OK");
        if (::testing::Test::HasFailure()) break;  // each of its waits is long
    }
    tarvos_host_set_check_hook(nullptr);
    tarvos_login_forget();
}

// Waits (at most 30 s) for `n` requests to wait in line for a check place.
bool esperaNaFila(int n) {
    for (int i = 0; i < 3000; ++i) {
        if (tarvos_login_counts_get().waiting >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(HospedeiroLimites, AFreeCheckPlaceGoesFirstToAnAddressNotGuessingAndARefusalIsNoFailure) {
    RelogioParado relogio;
    tarvos_login_forget();
    zeraChecagens();
    HostLimitado h("8", "3600");  // one check place
    ASSERT_NE(h.host(), nullptr);
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    auto palpite = [&](int n) { return pedido(loginBasico("admin", "palpite" + std::to_string(n))); };
    // 127.0.1.20 guessed wrong a moment ago; no other address did.
    EXPECT_EQ(statusDe(pedeDe("127.0.1.20", h.porta(), palpite(0))), "HTTP/1.1 401 Unauthorized");
    tarvos_host_set_check_hook(prendeChecagem);
    std::string primeiro, novo, outro;
    std::thread a([&] { primeiro = pedeDe("127.0.0.2", h.porta(), palpite(1)); });
    EXPECT_TRUE(esperaChecagens(1));
    // A right login the host has not seen, from an address that has not failed: it waits for
    // the place, and so does a later request of another such address, behind it.
    std::thread b([&] { novo = pedeDe("127.0.0.21", h.porta(), pedido(kLogin)); });
    EXPECT_TRUE(esperaNaFila(1));
    std::thread c([&] { outro = pedeDe("127.0.0.22", h.porta(), palpite(2)); });
    EXPECT_TRUE(esperaNaFila(2));
    // The guesser is refused at once, as often as it asks: nothing was checked, so nothing counts.
    const auto antes = tarvos_login_counts_get();
    for (int i = 3; i < 8; ++i) EXPECT_EQ(pedeDe("127.0.1.20", h.porta(), palpite(i)), kOcupado) << i;
    // The line (two per place) is full: anyone else is refused at once too, not charged either.
    EXPECT_EQ(pedeDe("127.0.1.21", h.porta(), pedido(kLogin)), kOcupado);
    const auto depois = tarvos_login_counts_get();
    EXPECT_EQ(depois.busy - antes.busy, 6);
    EXPECT_EQ(depois.throttled - antes.throttled, 0);
    // The drivers' "is the host alive" request from 127.0.0.1 is answered meanwhile.
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", h.porta(), "GET / HTTP1.1\r\n\r\n")), "HTTP/1.1 401 Unauthorized");
    soltaChecagens();
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(statusDe(primeiro), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(novo), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusDe(outro), "HTTP/1.1 401 Unauthorized");
    {
        std::lock_guard<std::mutex> trava(presas.trava);
        EXPECT_EQ(presas.enderecos, (std::vector<std::string>{"127.0.0.2", "127.0.0.21", "127.0.0.22"}));
    }
    EXPECT_EQ(tarvos_login_counts_get().waiting, 0);
    tarvos_host_set_check_hook(nullptr);
    // A place free with nobody in line: a guesser's guess is checked (and fails), its one failure
    // before being its first, and the neighbour refused above is checked as anyone.
    EXPECT_EQ(statusDe(pedeDe("127.0.1.20", h.porta(), palpite(8))), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(pedeDe("127.0.1.20", h.porta(), palpite(9))), "HTTP/1.1 401 Unauthorized");
    EXPECT_EQ(statusDe(pedeDe("127.0.1.21", h.porta(), pedido(loginBasico("admin", "segredo")))), "HTTP/1.1 200 OK");
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// Waits (at most `segundos`) until `pronto` holds.
template <typename Condicao>
bool esperaQue(Condicao pronto, int segundos = 30) {
    for (int i = 0; i < segundos * 100; ++i) {
        if (pronto()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pronto();
}

}  // namespace hospedeiro_teste

TEST(HospedeiroLimites, AColleaguesTypoWhileTheHostIsFullShutsOutNoOtherAddressNorChargesIt) {
    RelogioParado relogio;
    tarvos_login_forget();
    HostLimitado h("2", "3600");
    ASSERT_NE(h.host(), nullptr);
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    // 127.0.0.10's login is kept from before; a colleague at 127.0.0.30 mistypes once.
    EXPECT_EQ(statusDe(pedeDe("127.0.0.10", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusDe(pedeDe("127.0.0.30", h.porta(), pedido(loginBasico("admin", "segrdo")))),
              "HTTP/1.1 401 Unauthorized");
    const auto antes = tarvos_login_counts_get();
    // An address of another network keeps the host full with idle connections, reopening them.
    std::vector<int> ociosas;
    auto enche = [&] {
        for (int i = 0; i < 2; ++i) ociosas.push_back(conectaDe("127.0.7.5", h.porta()));
    };
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        enche();
        EXPECT_EQ(statusDe(pedeDe("127.0.0.10", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
        enche();
        // 127.0.0.9's login is right, its header new the first time.
        EXPECT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido(kLoginNovo))), "HTTP/1.1 200 OK");
    }
    for (int s : ociosas) close(s);
    // Nothing was held against them: each is checked at once with a header new to the host.
    EXPECT_EQ(tarvos_login_counts_get().throttled, antes.throttled);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.10", h.porta(), pedido("Authorization: Basic  YWRtaW46c2VncmVkbw==\r\n"))),
              "HTTP/1.1 200 OK");
    tarvos_login_forget();
}

TEST(HospedeiroLimites, ChecksWaitingInLineHoldNoSlotAndBeyondAShortLineAreRefusedAtOnce) {
    tarvos_login_forget();
    zeraChecagens();
    HostLimitado h("8", "3600");  // 8 slots, one check place
    ASSERT_NE(h.host(), nullptr);
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    EXPECT_EQ(statusDe(pedeDe("127.0.50.2", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
    tarvos_host_set_check_hook(prendeChecagem);
    // Guesses from as many networks, none of which ever failed: one is checked, the others wait.
    std::vector<std::string> respostas(8);
    std::atomic<int> respondidas{0};
    std::vector<std::thread> clientes;
    for (int i = 0; i < 8; ++i) {
        clientes.emplace_back([&, i] {
            respostas[i] = pedeDe(("127.0." + std::to_string(1 + i) + ".2").c_str(), h.porta(),
                                  pedido(loginBasico("admin", "palpite" + std::to_string(i))));
            ++respondidas;
        });
        if (i == 0) {
            EXPECT_TRUE(esperaChecagens(1));
        }
    }
    // Every one of them is in line or answered.
    EXPECT_TRUE(esperaQue([&] { return tarvos_login_counts_get().waiting + respondidas == 7; }));
    EXPECT_EQ(tarvos_login_counts_get().waiting, 2);
    EXPECT_EQ(respondidas, 5);
    // A login already found right, from any network, is served meanwhile.
    EXPECT_EQ(statusDe(pedeDe("127.0.60.2", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusDe(pedeDe("127.0.1.3", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
    soltaChecagens();
    for (auto& c : clientes) c.join();
    int ocupados = 0;
    for (const std::string& r : respostas) {
        ocupados += r == kOcupado;
        EXPECT_TRUE(r == kOcupado || statusDe(r) == "HTTP/1.1 401 Unauthorized") << r;
    }
    EXPECT_EQ(ocupados, 5);
    tarvos_host_set_check_hook(nullptr);
    tarvos_login_forget();
}

TEST(HospedeiroLimites, AConnectionWhoseHeadIsReadIsNotCutWhileItsBodyComes) {
    RelogioParado relogio;
    tarvos_login_forget();
    chamadas = 0;
    HostLimitado h("1", "3600");
    ASSERT_NE(h.host(), nullptr);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
              "HTTP/1.1 200 OK");
    const int usuario = conectaDe("127.0.0.9", h.porta());
    ASSERT_GE(usuario, 0);
    const std::string cabeca = "POST /teste/eco?nome=ze HTTP/1.1\r\n" + kLogin + "Content-Length: 10\r\n\r\nNOME=";
    send(usuario, cabeca.data(), cabeca.size(), MSG_NOSIGNAL);
    // Its head read and its login known (from memory), the host waits on its body.
    const long long lembradas = tarvos_login_counts_get().remembered;
    esperaQue([&] { return tarvos_login_counts_get().remembered > lembradas; }, 2);
    EXPECT_EQ(pedeDe("127.0.0.3", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLoginNovo + "\r\n"), kOcupado);
    send(usuario, "12345", 5, MSG_NOSIGNAL);
    const std::string resposta = leAteFechar(usuario);
    EXPECT_EQ(statusDe(resposta), "HTTP/1.1 200 OK");
    EXPECT_NE(resposta.find("\r\n\r\n6\r\nola ze\r\n0\r\n\r\n"), std::string::npos) << resposta;
    close(usuario);
    tarvos_login_forget();
}

TEST(HospedeiroLimites, AConnectionOnADescriptorBeyondWhatSelectWatchesIsServed) {
    const conector_teste::LimiteDeArquivos limite(1400);
    if (!limite.pode()) GTEST_SKIP() << "file limit below 1400 here";
    HostLimitado h("64", "10");
    ASSERT_NE(h.host(), nullptr);
    // The descriptors below 1100 taken, the host's next ones are above 1023.
    std::vector<int> tomados;
    for (int d = open("/dev/null", O_RDONLY | O_CLOEXEC); d >= 0 && d < 1100; d = open("/dev/null", O_RDONLY | O_CLOEXEC))
        tomados.push_back(d);
    for (const char* endereco : {"127.0.0.1", "127.0.0.2"}) {
        EXPECT_EQ(statusDe(pedeDe(endereco, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
                  "HTTP/1.1 200 OK")
            << endereco;
    }
    for (int d : tomados) close(d);
    tarvos_host_stop(h.solta());
}

TEST_F(HospedeiroTeste, AChunkedFunctionAnswersAnHttp10ClientWithoutChunks) {
    for (const char* versao : {"HTTP/1.0", "HTTP/1.0 ", "HTTP/1.1"}) {
        SCOPED_TRACE(versao);
        const std::string r = pede(porta_, std::string("GET /teste/eco?nome=ze ") + versao + "\r\n" + kLogin + "\r\n");
        const bool emPedacos = std::string(versao) == "HTTP/1.1";
        EXPECT_EQ(r, std::string("HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                                 "Content-Type: text/plain\r\n") +
                         (emPedacos ? "Transfer-Encoding: chunked\r\n\r\n6\r\nola ze\r\n0\r\n\r\n" : "\r\nola ze"));
    }
}

// An address a login was found right from goes ahead of the others in the line, taking the last
// place of one never known right, whether the login was first found right at another address
// (its user in a new browser) or a colleague there has just mistyped (an office).
TEST(HospedeiroLimites, AnAddressALoginWasFoundRightFromGoesAheadInTheLineTakingTheLastPlaceOfAnother) {
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    auto palpite = [&](int n) { return pedido(loginBasico("admin", "palpite" + std::to_string(n))); };
    struct Caso {
        const char* nome;
        std::vector<std::pair<const char*, std::string>> antes;  // from where, what, before the line
        const char* status;  // of the last of them
    };
    const std::vector<Caso> casos = {
        {"a login found right at another address", {{"127.0.0.8", pedido(kLogin)}, {"127.0.0.9", pedido(kLogin)}}, "HTTP/1.1 200 OK"},
        {"a colleague's typo a moment ago",
         {{"127.0.0.9", pedido(kLogin)}, {"127.0.0.9", pedido(loginBasico("admin", "segrdo"))}},
         "HTTP/1.1 401 Unauthorized"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        tarvos_login_forget();
        zeraChecagens();
        HostLimitado h("8", "3600");  // one check place, two in line
        ASSERT_NE(h.host(), nullptr);
        std::string status;
        for (const auto& [endereco, texto] : caso.antes) status = statusDe(pedeDe(endereco, h.porta(), texto));
        EXPECT_EQ(status, caso.status);
        tarvos_host_set_check_hook(prendeChecagem);
        std::string primeiro, segundo, terceiro, usuario;
        std::thread a([&] { primeiro = pedeDe("127.0.1.2", h.porta(), palpite(1)); });
        EXPECT_TRUE(esperaChecagens(1));
        std::thread b([&] { segundo = pedeDe("127.0.2.2", h.porta(), palpite(2)); });
        EXPECT_TRUE(esperaQue([] { return tarvos_login_counts_get().waiting == 1; }));
        std::thread c([&] { terceiro = pedeDe("127.0.3.2", h.porta(), palpite(3)); });
        EXPECT_TRUE(esperaQue([] { return tarvos_login_counts_get().waiting == 2; }));
        // The user types the password: a header the host has not seen.
        std::thread d([&] { usuario = pedeDe("127.0.0.9", h.porta(), pedido(kLoginNovo)); });
        // The last in line gives way at once; the user waits first in line.
        c.join();
        EXPECT_EQ(terceiro, kOcupado);
        EXPECT_EQ(tarvos_login_counts_get().waiting, 2);
        // Another address never known right is refused while the line is full.
        EXPECT_EQ(pedeDe("127.0.4.2", h.porta(), pedido(kLoginNovo)), kOcupado);
        soltaChecagens();
        a.join();
        b.join();
        d.join();
        EXPECT_EQ(statusDe(usuario), "HTTP/1.1 200 OK");
        EXPECT_EQ(statusDe(segundo), "HTTP/1.1 401 Unauthorized");
        {
            std::lock_guard<std::mutex> trava(presas.trava);
            EXPECT_EQ(presas.enderecos, (std::vector<std::string>{"127.0.1.2", "127.0.0.9", "127.0.2.2"}));
        }
        tarvos_host_set_check_hook(nullptr);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// Connections that begin a head and send nothing more: one from each address made by `endereco`
// (0 to n - 1), each sending `comeco`. Answered after them, a request of 127.0.0.1 shows that
// every one of them has been taken in. Closed with the object.
class CabecasComecadas {
public:
    template <typename Endereco>
    CabecasComecadas(int porta, int n, Endereco endereco, const std::string& comeco) {
        for (int i = 0; i < n; ++i) {
            const int s = conectaDe(endereco(i).c_str(), porta);
            if (s < 0) continue;
            if (!comeco.empty()) send(s, comeco.data(), comeco.size(), MSG_NOSIGNAL);
            soquetes_.push_back(s);
        }
        tomadas_ = statusDe(pedeDe("127.0.0.1", porta, "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n"));
    }
    ~CabecasComecadas() {
        for (int s : soquetes_) close(s);
    }
    CabecasComecadas(const CabecasComecadas&) = delete;
    CabecasComecadas& operator=(const CabecasComecadas&) = delete;
    size_t quantas() const { return soquetes_.size(); }
    // 127.0.0.1's request answered after them.
    const std::string& tomadas() const { return tomadas_; }
    // How many are still open with nothing sent to them.
    int abertas() const {
        int n = 0;
        for (int s : soquetes_) n += comoTerminou(s) == "(aberta)";
        return n;
    }

private:
    std::vector<int> soquetes_;
    std::string tomadas_;
};

}  // namespace hospedeiro_teste

// Heads begun from many addresses hold descriptors, never a place a user's request needs: a
// login kept from before, a login typed anew at an address known right and 127.0.0.1's drivers'
// check are answered, and a wrong login is told so, however many heads there are.
TEST(HospedeiroCabecas, AFloodOfBegunHeadsFromManyAddressesShutsOutNoUser) {
    struct Caso {
        const char* nome;
        const char* maxconn;
        int cabecas;
    };
    for (const Caso caso : {Caso{"more heads than MAXCONN and as many again", "64", 150},
                            Caso{"more heads than MAXCONN", "8", 20}}) {
        SCOPED_TRACE(caso.nome);
        RelogioParado relogio;
        tarvos_login_forget();
        HostLimitado h(caso.maxconn, "3600", "8");
        ASSERT_NE(h.host(), nullptr);
        auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
        const CabecasComecadas cabecas(
            h.porta(), caso.cabecas, [](int i) { return "127.0." + std::to_string(10 + i / 200) + "." + std::to_string(1 + i % 200); },
            "G");
        ASSERT_EQ(cabecas.quantas(), static_cast<size_t>(caso.cabecas));
        EXPECT_EQ(cabecas.tomadas(), "HTTP/1.1 200 OK");
        // The kept login, at its address and at one the host has never seen.
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
        EXPECT_EQ(statusDe(pedeDe("127.0.0.77", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
        // The same login typed anew at the address known right: checked, then served.
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido(kLoginNovo))), "HTTP/1.1 200 OK");
        // A wrong one is checked too, and told so: no 503.
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido(loginBasico("admin", "segrdo")))),
                  "HTTP/1.1 401 Unauthorized");
        // The drivers' check: 17 bytes of reply at least.
        EXPECT_GE(pedeDe("127.0.0.1", h.porta(), "GET / HTTP1.1\r\n\r\n").size(), 17u);
        // No head was cut for them.
        EXPECT_EQ(cabecas.abertas(), caso.cabecas);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// One machine behind an office's address holds many connections, a byte of a head each or
// nothing: its colleagues behind that address are still served.
TEST(HospedeiroCabecas, AnOfficeAddressHoldingBegunHeadsShutsOutNoColleague) {
    for (const std::string comeco : {"G", ""}) {
        SCOPED_TRACE(comeco.empty() ? "nothing sent" : "a byte each");
        RelogioParado relogio;
        tarvos_login_forget();
        HostLimitado h(vx_getopt_getValue(tarvos_host_options, "MAXCONN"), "3600",
                       vx_getopt_getValue(tarvos_host_options, "MAXCONNADDR"));
        ASSERT_NE(h.host(), nullptr);
        auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
        EXPECT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK");
        const CabecasComecadas cabecas(h.porta(), 40, [](int) { return std::string("127.0.0.9"); }, comeco);
        ASSERT_EQ(cabecas.quantas(), 40u);
        EXPECT_EQ(cabecas.tomadas(), "HTTP/1.1 200 OK");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido(kLogin))), "HTTP/1.1 200 OK") << i;
        EXPECT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido(kLoginNovo))), "HTTP/1.1 200 OK");
        EXPECT_EQ(cabecas.abertas(), 40);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// An address's failed checks are its own and fade with time. A login checked and found right
// forgives the failures of its own user name at its address (a user who mistyped, then typed it
// right), never those of other names (a guesser's); a kept login is served while the address waits.
TEST(HospedeiroCabecas, ARightLoginForgivesTheFailuresOfItsNameAtItsAddressOnlyAndFailuresFade) {
    RelogioParado relogio;
    tarvos_login_forget();
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    const std::string ok = "HTTP/1.1 200 OK", negado = "HTTP/1.1 401 Unauthorized", espere = "HTTP/1.1 429 Too Many Requests";
    // Every request from one office's address; each right login below in a header the host has
    // not seen (one more blank each time), so that it is checked.
    auto doEscritorio = [&h](const std::string& login) {
        return statusDe(pedeDe("127.0.0.40", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"));
    };
    int brancos = 0;
    auto certoNovo = [&brancos] { return "Authorization: Basic " + std::string(++brancos, ' ') + "YWRtaW46c2VncmVkbw==\r\n"; };
    // A user mistypes twice, then types it right: forgiven. Mistyped once more, the address holds
    // one failure, so a colleague's typo there is checked, not told to wait, and so is the next.
    EXPECT_EQ(doEscritorio(loginBasico("admin", "segrdo")), negado);
    EXPECT_EQ(doEscritorio(loginBasico("admin", "segreod")), negado);
    const std::string guardado = certoNovo();
    EXPECT_EQ(doEscritorio(guardado), ok);
    EXPECT_EQ(doEscritorio(loginBasico("admin", "sgredo")), negado);
    EXPECT_EQ(doEscritorio(loginBasico("admin", "segredo1")), negado);
    EXPECT_EQ(doEscritorio(certoNovo()), ok);
    // A guesser there tries other names: three failures, then it waits. A login kept from before
    // is served meanwhile.
    for (const char* nome : {"root", "guest", "oracle"}) EXPECT_EQ(doEscritorio(loginBasico(nome, "x")), negado) << nome;
    EXPECT_EQ(doEscritorio(loginBasico("test", "x")), espere);
    EXPECT_EQ(doEscritorio(guardado), ok);
    // Its wait over (and the seconds kept for the guess told to wait, which does not come back),
    // a colleague logs in right: the guesser's failures stay, so its next failure makes it wait
    // again at once.
    relogio.avanca(4);
    EXPECT_EQ(doEscritorio(certoNovo()), ok);
    EXPECT_EQ(doEscritorio(loginBasico("test", "y")), negado);
    EXPECT_EQ(doEscritorio(loginBasico("test", "z")), espere);
    // Long after, the failures have faded: three more are free again, the fourth waits.
    relogio.avanca(3600);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(doEscritorio(loginBasico("root", "p" + std::to_string(i))), negado) << i;
    EXPECT_EQ(doEscritorio(loginBasico("root", "p3")), espere);
    tarvos_login_forget();
}

// A body that does not come whole within its 30 seconds is timed out: 408, as a head that
// does not; one cut short by its client is unreadable: 400.
TEST(HospedeiroCabecas, ABodyThatDoesNotComeInTimeGetsTimeout) {
    tarvos_login_forget();
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
              "HTTP/1.1 200 OK");
    const std::string metade = "POST /teste/eco HTTP/1.1\r\n" + kLogin + "Content-Length: 10\r\n\r\nNOME=";
    {
        // Its waits pass at once: the 30 seconds are over as soon as nothing more comes.
        conector_teste::RelogioManual relogio(1800000000);
        const int s = conectaDe("127.0.0.2", h.porta());
        ASSERT_GE(s, 0);
        send(s, metade.data(), metade.size(), MSG_NOSIGNAL);
        EXPECT_EQ(leAteFechar(s), "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\n"
                                  "Tempo Esgotado.");
    }
    const int s = conectaDe("127.0.0.2", h.porta());
    ASSERT_GE(s, 0);
    send(s, metade.data(), metade.size(), MSG_NOSIGNAL);
    shutdown(s, SHUT_WR);
    EXPECT_EQ(statusDe(leAteFechar(s)), "HTTP/1.1 400 Bad Request");
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// Requests with the kept login whose bodies have not come: each holds a place among the
// requests served while it lives; `termina` sends their bodies and gives their status lines.
// `antes`: such requests pending already.
class CorposPendentes {
public:
    CorposPendentes(tarvos_host* host, const char* endereco, int n, int antes = 0) : host_(host) {
        const std::string cabeca = "POST /teste/eco?nome=ze HTTP/1.1\r\n" + kLogin + "Content-Length: 5\r\n\r\n";
        for (int i = 0; i < n; ++i) {
            const int s = conectaDe(endereco, tarvos_host_port(host));
            if (s < 0) continue;
            send(s, cabeca.data(), cabeca.size(), MSG_NOSIGNAL);
            soquetes_.push_back(s);
        }
        prontos_ = esperaQue([&] { return tarvos_host_counts_get(host_).serving == antes + n; });
    }
    ~CorposPendentes() {
        for (int s : soquetes_) close(s);
    }
    CorposPendentes(const CorposPendentes&) = delete;
    CorposPendentes& operator=(const CorposPendentes&) = delete;
    bool prontos() const { return prontos_ && soquetes_.size() > 0; }
    std::vector<std::string> termina() {
        std::vector<std::string> r;
        for (int s : soquetes_) {
            send(s, "NOME=", 5, MSG_NOSIGNAL);
            r.push_back(statusDe(leAteFechar(s)));
        }
        soquetes_.clear();
        return r;
    }

private:
    tarvos_host* host_;
    std::vector<int> soquetes_;
    bool prontos_ = false;
};

// Whether the host ends the connection with nothing sent to it (cut), waiting for the end at
// most 10 seconds.
bool cortada(int s) {
    timeval limite{10, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    char c;
    const ssize_t n = recv(s, &c, 1, 0);
    return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Waits until the host holds no connection with a thread and none answered.
bool ociosoAlemDasCabecas(tarvos_host* host) {
    return esperaQue([host] {
        const tarvos_host_counts c = tarvos_host_counts_get(host);
        return c.working == 0 && c.closing == 0;
    });
}

// A host holding at most `conexoes` connections, serving `maxconn` requests at once, 127.0.0.9's
// login kept and nothing held but what the test opens next; null when it did not start.
std::unique_ptr<HostLimitado> hostNoOrcamento(int conexoes, const char* maxconn = "4") {
    tarvos_login_forget();
    tarvos_host_set_bounds(conexoes, 0);
    auto h = std::make_unique<HostLimitado>(maxconn, "3600");
    tarvos_host_set_bounds(0, 0);
    if (!h->host() || tarvos_host_counts_get(h->host()).budget != conexoes ||
        statusDe(pedeDe("127.0.0.9", h->porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")) != "HTTP/1.1 200 OK" ||
        !ociosoAlemDasCabecas(h->host()))
        return nullptr;
    return h;
}

}  // namespace hospedeiro_teste

// MAXCONN bounds the requests being served, nothing else: heads still coming hold no place,
// a request beyond them gets 503 once its head is read, 127.0.0.1 keeps its own places, and a
// head that misses its time gets 408.
TEST(HospedeiroLimites, RequestsBeyondMaxconnGet503OnceReadAndSlowHeadsHoldNoPlace) {
    tarvos_login_forget();
    HostLimitado h("2", "1");
    ASSERT_NE(h.host(), nullptr);
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido)), "HTTP/1.1 200 OK");
    // Clients from elsewhere that never send their heads, or only part of them.
    std::vector<int> lentos;
    for (const char* comeco : {"", "", "G", "GET /teste/texto HTTP/1.1\r\n"}) {
        lentos.push_back(conectaDe("127.0.0.2", h.porta()));
        ASSERT_GE(lentos.back(), 0);
        send(lentos.back(), comeco, std::strlen(comeco), MSG_NOSIGNAL);
    }
    EXPECT_EQ(statusDe(pedeDe("127.0.0.3", h.porta(), pedido)), "HTTP/1.1 200 OK");
    {
        // Two requests served, their bodies not come yet, hold both places.
        CorposPendentes pendentes(h.host(), "127.0.0.2", 2);
        ASSERT_TRUE(pendentes.prontos());
        EXPECT_EQ(pedeDe("127.0.0.3", h.porta(), pedido), kOcupado);
        EXPECT_EQ(statusDe(pedeDe("127.0.0.1", h.porta(), pedido)), "HTTP/1.1 200 OK");
        EXPECT_EQ(pendentes.termina(), (std::vector<std::string>{"HTTP/1.1 200 OK", "HTTP/1.1 200 OK"}));
    }
    // The slow ones are ended when their time for the head is out.
    for (int lento : lentos)
        EXPECT_EQ(leAteFechar(lento),
                  "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nTempo Esgotado.");
    tarvos_login_forget();
}

// MAXCONNADDR bounds one address's requests being served, not its connections: its heads
// hold nothing, and past its share only its requests get 503, once their heads are read.
TEST(HospedeiroLimites, MaxconnaddrBoundsTheRequestsOfOneAddressBeingServedNotItsHeads) {
    struct Caso {
        const char* nome;
        const char* maxconn;
        const char* porEndereco;
    };
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    for (const Caso caso : {Caso{"MAXCONNADDR 2", "6", "2"},
                            Caso{"the defaults", vx_getopt_getValue(tarvos_host_options, "MAXCONN"),
                                 vx_getopt_getValue(tarvos_host_options, "MAXCONNADDR")}}) {
        SCOPED_TRACE(caso.nome);
        tarvos_login_forget();
        HostLimitado h(caso.maxconn, "3600", caso.porEndereco);
        ASSERT_NE(h.host(), nullptr);
        const int porEndereco = std::atoi(caso.porEndereco);
        ASSERT_LT(porEndereco, std::atoi(caso.maxconn));
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido)), "HTTP/1.1 200 OK");
        const CabecasComecadas cabecas(h.porta(), 20, [](int) { return std::string("127.0.0.2"); }, "G");
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido)), "HTTP/1.1 200 OK");
        CorposPendentes pendentes(h.host(), "127.0.0.2", porEndereco);
        ASSERT_TRUE(pendentes.prontos());
        EXPECT_EQ(pedeDe("127.0.0.2", h.porta(), pedido), kOcupado);
        EXPECT_EQ(statusDe(pedeDe("127.0.0.3", h.porta(), pedido)), "HTTP/1.1 200 OK");
        EXPECT_EQ(pendentes.termina(), std::vector<std::string>(porEndereco, "HTTP/1.1 200 OK"));
        EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido)), "HTTP/1.1 200 OK");
        EXPECT_EQ(cabecas.abertas(), 20);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// 127.0.0.1 has 8 places of its own beyond MAXCONN: outsiders taking every other place do not
// take them, and it gets no more than them once MAXCONN is taken.
TEST(HospedeiroLimites, Local127001KeepsItsOwnPlacesBeyondMaxconn) {
    tarvos_login_forget();
    HostLimitado h("1", "3600");
    ASSERT_NE(h.host(), nullptr);
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    EXPECT_EQ(statusDe(pedeDe("127.0.0.1", h.porta(), pedido)), "HTTP/1.1 200 OK");
    CorposPendentes fora(h.host(), "127.0.0.2", 1);
    ASSERT_TRUE(fora.prontos());
    EXPECT_EQ(pedeDe("127.0.0.3", h.porta(), pedido), kOcupado);
    {
        CorposPendentes locais(h.host(), "127.0.0.1", 7, 1);
        ASSERT_TRUE(locais.prontos());
        EXPECT_EQ(statusDe(pedeDe("127.0.0.1", h.porta(), pedido)), "HTTP/1.1 200 OK");
        CorposPendentes oitavo(h.host(), "127.0.0.1", 1, 8);
        ASSERT_TRUE(oitavo.prontos());
        EXPECT_EQ(pedeDe("127.0.0.1", h.porta(), pedido), kOcupado);
        // The drivers' check needs no place.
        EXPECT_GE(pedeDe("127.0.0.1", h.porta(), "GET / HTTP1.1\r\n\r\n").size(), 17u);
        EXPECT_EQ(oitavo.termina(), (std::vector<std::string>{"HTTP/1.1 200 OK"}));
        EXPECT_EQ(locais.termina(), std::vector<std::string>(7, "HTTP/1.1 200 OK"));
    }
    EXPECT_EQ(fora.termina(), (std::vector<std::string>{"HTTP/1.1 200 OK"}));
    tarvos_login_forget();
}

// A client that connects before it has its request keeps its place for a moment though a burst
// of newcomers with nothing sent yet follows it at the budget: while every connection is within
// what it paid for, the latest come gives way, and the client's request, sent then, is served.
TEST(HospedeiroLimites, AClientConnectedBeforeItHasItsRequestKeepsItsPlaceThroughABurstOfNewcomers) {
    const auto host = hostNoOrcamento(10);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    const auto inicio = std::chrono::steady_clock::now();
    const int cliente = conectaDe("127.0.0.2", h.porta());
    ASSERT_GE(cliente, 0);
    std::vector<int> outros;
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        outros.push_back(conectaDe(("127.0.2." + std::to_string(1 + k)).c_str(), h.porta()));
        ASSERT_GE(outros.back(), 0);
        if (k >= 9) ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == k - 8; }));
        else ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == k + 2; }));
    }
    const bool aTempo = std::chrono::steady_clock::now() - inicio < std::chrono::milliseconds(800);
    const std::string comoFicou = comoTerminou(cliente);
    // Its moment is a second: a machine too slow to make the burst within it cannot tell.
    if (comoFicou != "(aberta)" && !aTempo) GTEST_SKIP() << "the burst took longer than the moment it keeps";
    EXPECT_EQ(comoFicou, "(aberta)");
    // Past the budget each newcomer took the place of the one before it.
    for (int k = 8; k < 19; ++k) EXPECT_TRUE(cortada(outros[k])) << k;
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    send(cliente, pedido.data(), pedido.size(), MSG_NOSIGNAL);
    EXPECT_EQ(statusDe(leAteFechar(cliente)), "HTTP/1.1 200 OK");
    for (int k = 0; k < 8; ++k) EXPECT_EQ(comoTerminou(outros[k]), "(aberta)") << k;
    EXPECT_EQ(comoTerminou(outros[19]), "(aberta)");
    for (int s : outros) close(s);
    tarvos_login_forget();
}

// A head that has come whole is never cut: when a newcomer comes at the budget, it is read and
// served, and the next oldest head gives way.
TEST(HospedeiroLimites, AHeadLyingWholeInItsSocketIsServedNotCut) {
    const auto host = hostNoOrcamento(4);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    // 127.0.0.3's oldest head lacks its last blank line; 127.0.0.3 holds the most.
    std::vector<int> a, b;
    for (int i = 0; i < 2; ++i) a.push_back(conectaDe("127.0.0.2", h.porta()));
    for (int i = 0; i < 2; ++i) b.push_back(conectaDe("127.0.0.3", h.porta()));
    const std::string quase = "GET /teste/texto HTTP/1.1\r\n" + kLogin;
    send(b[0], quase.data(), quase.size(), MSG_NOSIGNAL);
    for (int s : {a[0], a[1], b[1]}) send(s, "G", 1, MSG_NOSIGNAL);
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 4; }));
    // Its blank line and a newcomer come while the host's loop is between turns.
    tarvos_host_hold_loop(h.host(), true);
    send(b[0], "\r\n", 2, MSG_NOSIGNAL);
    const int novo = conectaDe("127.0.0.4", h.porta());
    send(novo, "G", 1, MSG_NOSIGNAL);
    tarvos_host_hold_loop(h.host(), false);
    EXPECT_EQ(statusDe(leAteFechar(b[0])), "HTTP/1.1 200 OK");
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == 1; }));
    EXPECT_TRUE(cortada(a[0]));
    for (int s : {a[1], b[1], novo}) EXPECT_EQ(comoTerminou(s), "(aberta)");
    for (int s : {a[0], a[1], b[1], novo}) close(s);
    tarvos_login_forget();
}

// A head whose last bytes came before its time ran out is read, not timed out, though the loop
// gets to it late: its turn took more connections than one look at them gives.
TEST(HospedeiroLimites, AHeadThatCameWholeInTimeIsServedThoughTheLoopIsLate) {
    tarvos_login_forget();
    HostLimitado h("4", "2");
    ASSERT_NE(h.host(), nullptr);
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    ASSERT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido)), "HTTP/1.1 200 OK");
    // More heads begun than the loop looks at in one turn, then the user's, a line short.
    std::vector<int> outros;
    for (int i = 0; i < 600; ++i) {
        outros.push_back(conectaDe(("127.0.5." + std::to_string(1 + i % 250)).c_str(), h.porta()));
        ASSERT_GE(outros.back(), 0);
    }
    const auto antes = std::chrono::steady_clock::now();
    const int usuario = conectaDe("127.0.0.9", h.porta());
    ASSERT_GE(usuario, 0);
    const std::string quase = "GET /teste/texto HTTP/1.1\r\n" + kLogin;
    send(usuario, quase.data(), quase.size(), MSG_NOSIGNAL);
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 601; }));
    // A request answered after it: the loop has looked at every connection again since it read
    // what the user sent, and waits.
    ASSERT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido)), "HTTP/1.1 200 OK");
    tarvos_host_hold_loop(h.host(), true);
    if (std::chrono::steady_clock::now() - antes > std::chrono::milliseconds(1500)) {
        tarvos_host_hold_loop(h.host(), false);
        for (int s : outros) close(s);
        close(usuario);
        GTEST_SKIP() << "too slow here to hold the loop before the head's time runs out";
    }
    // Every other head's byte comes first, then the user's last line, all before its time is out;
    // the loop looks again only after it.
    for (int s : outros) send(s, "G", 1, MSG_NOSIGNAL);
    send(usuario, "\r\n", 2, MSG_NOSIGNAL);
    if (std::chrono::steady_clock::now() - antes > std::chrono::milliseconds(1900)) {
        tarvos_host_hold_loop(h.host(), false);
        for (int s : outros) close(s);
        close(usuario);
        GTEST_SKIP() << "too slow here to send the last line before the head's time runs out";
    }
    std::this_thread::sleep_until(antes + std::chrono::milliseconds(2500));
    tarvos_host_hold_loop(h.host(), false);
    EXPECT_EQ(statusDe(leAteFechar(usuario)), "HTTP/1.1 200 OK");
    for (int s : outros) close(s);
    tarvos_login_forget();
}

// Unfinished heads hold at most so many bytes between them: beyond, the largest gives way.
TEST(HospedeiroLimites, UnfinishedHeadsBeyondTheirBytesLoseTheLargest) {
    tarvos_host_set_bounds(0, 100000);
    HostLimitado h("4", "3600");
    tarvos_host_set_bounds(0, 0);
    ASSERT_NE(h.host(), nullptr);
    std::vector<int> s;
    for (const auto& [endereco, bytes] : std::vector<std::pair<const char*, size_t>>{
             {"127.0.0.2", 60000}, {"127.0.0.2", 30000}, {"127.0.0.3", 20000}}) {
        s.push_back(conectaDe(endereco, h.porta()));
        const std::string linha = "GET /" + std::string(bytes - 5, 'a');
        send(s.back(), linha.data(), linha.size(), MSG_NOSIGNAL);
    }
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == 1; }));
    EXPECT_TRUE(cortada(s[0]));
    EXPECT_EQ(comoTerminou(s[1]), "(aberta)");
    EXPECT_EQ(comoTerminou(s[2]), "(aberta)");
    // The counts are published at the end of the loop's turn, after the cut is counted.
    EXPECT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 2; }))
        << tarvos_host_counts_get(h.host()).heads;
    for (int x : s) close(x);
}

// The limit of open files is raised to the hard one at the start; the connections may take all
// but a reserve, and MAXCONN half of that at most.
TEST(HospedeiroLimites, TheOpenFileLimitIsRaisedToTheHardOneAtTheStart) {
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &antes), 0);
    if (antes.rlim_max == RLIM_INFINITY || antes.rlim_max > 1048576 || antes.rlim_max < 1024)
        GTEST_SKIP() << "hard limit of open files out of the usual range here";
    rlimit baixo = antes;
    baixo.rlim_cur = 512;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &baixo), 0);
    {
        HostLimitado h("100000", "3600");
        ASSERT_NE(h.host(), nullptr);
        rlimit agora{};
        ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &agora), 0);
        EXPECT_EQ(agora.rlim_cur, antes.rlim_max);
        const long limite = static_cast<long>(antes.rlim_max);
        const tarvos_host_counts c = tarvos_host_counts_get(h.host());
        EXPECT_EQ(c.budget, limite - std::max(128L, limite / 16));
        EXPECT_EQ(c.maxConnections, c.budget / 2 - 8);
    }
    setrlimit(RLIMIT_NOFILE, &antes);
}

// The process out of descriptors before the budget (a module holding many files, say): the
// newcomer takes a head's place as at the budget, rather than waiting for one.
TEST(HospedeiroLimites, OutOfDescriptorsBeforeTheBudgetAHeadIsCutAsAtTheBudget) {
    const auto host = hostNoOrcamento(100000);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    std::vector<int> a;
    for (int i = 0; i < 5; ++i) {
        a.push_back(conectaDe("127.0.0.2", h.porta()));
        send(a.back(), "G", 1, MSG_NOSIGNAL);
    }
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 5; }));
    // The newcomer's socket made first; then no descriptor is left below the limit: a new one
    // takes the lowest number free, and none is free below it.
    const int novo = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(novo, 0);
    sockaddr_in de{};
    de.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.9", &de.sin_addr);
    ASSERT_EQ(bind(novo, reinterpret_cast<sockaddr*>(&de), sizeof de), 0);
    const int livre = fcntl(novo, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(livre, 0);
    close(livre);
    rlimit antes{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &antes), 0);
    rlimit justo = antes;
    justo.rlim_cur = static_cast<rlim_t>(livre);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &justo), 0);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(static_cast<uint16_t>(h.porta()));
    para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string resposta;
    if (connect(novo, reinterpret_cast<sockaddr*>(&para), sizeof para) == 0) {
        send(novo, pedido.data(), pedido.size(), MSG_NOSIGNAL);
        resposta = leAteOFim(novo);
    }
    close(novo);
    setrlimit(RLIMIT_NOFILE, &antes);
    EXPECT_EQ(statusDe(resposta), "HTTP/1.1 200 OK");
    EXPECT_EQ(tarvos_host_counts_get(h.host()).cut, 1);
    EXPECT_TRUE(cortada(a[0]));
    for (int s : a) close(s);
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// A flood of connections, each from `endereco(i)` sending `texto` and then left open for `seguraMs`
// (3 s: longer than the host keeps an answered one): `deUmaVez` at once, then `porSegundo` a second
// until stopped, at most `maximo` in all and for 60 s at most.
class Inundacao {
public:
    Inundacao(int porta, std::function<std::string(int)> endereco, std::string texto, int deUmaVez, int porSegundo,
              int maximo, int seguraMs = 3000)
        : fio_([=, this] { corre(porta, endereco, texto, deUmaVez, porSegundo, maximo, seguraMs); }) {}
    ~Inundacao() { para(); }
    Inundacao(const Inundacao&) = delete;
    Inundacao& operator=(const Inundacao&) = delete;
    void para() {
        parar_ = true;
        if (fio_.joinable()) fio_.join();
    }

private:
    void corre(int porta, const std::function<std::string(int)>& endereco, const std::string& texto, int deUmaVez,
               int porSegundo, int maximo, int seguraMs) {
        using Relogio = std::chrono::steady_clock;
        std::deque<std::pair<int, Relogio::time_point>> abertos;
        int i = 0;
        auto abre = [&] {
            const int s = conectaDe(endereco(i++).c_str(), porta);
            if (s < 0) return;
            if (!texto.empty()) send(s, texto.data(), texto.size(), MSG_NOSIGNAL);
            abertos.emplace_back(s, Relogio::now());
        };
        while (i < deUmaVez && !parar_) abre();
        const auto fim = Relogio::now() + std::chrono::seconds(60);
        auto proxima = Relogio::now();
        while (!parar_ && i < maximo && Relogio::now() < fim) {
            proxima += std::chrono::microseconds(1000000 / porSegundo);
            std::this_thread::sleep_until(proxima);
            abre();
            while (!abertos.empty() && Relogio::now() - abertos.front().second > std::chrono::milliseconds(seguraMs)) {
                close(abertos.front().first);
                abertos.pop_front();
            }
        }
        for (const auto& a : abertos) close(a.first);
    }

    std::atomic<bool> parar_{false};
    std::thread fio_;
};

// A request with the kept login sent in parts, each after its pause in ms from the connect or the
// part before (a slow link, or a client that connects before it has its request); its status line.
std::string pedidoEmPartes(const char* endereco, int porta, const std::vector<std::pair<int, std::string>>& partes) {
    const int s = conectaDe(endereco, porta);
    if (s < 0) return "(sem conexao)";
    for (const auto& [pausa, parte] : partes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pausa));
        send(s, parte.data(), parte.size(), MSG_NOSIGNAL);
    }
    return statusDe(leAteFechar(s));
}

// Its head in three packets `pausa` ms apart (a slow link).
std::vector<std::pair<int, std::string>> emTresPacotes(int pausa) {
    return {{0, "GET /teste/texto HTTP/1.1\r\n"}, {pausa, kLogin}, {pausa, "\r\n"}};
}

// A head's first 419 bytes, far from its end.
std::string cabecaAdiantada() {
    std::string texto = "GET /teste/texto HTTP/1.1\r\n";
    while (texto.size() < 419) texto += "X-Espera: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    texto.resize(419);
    return texto;
}

std::string cabecaEmTresPacotes(const char* endereco, int porta) {
    return pedidoEmPartes(endereco, porta, emTresPacotes(50));
}

// The drivers' "is the host alive" check, `vezes` times 0.1 s apart: how many bytes came back each time.
void checaComoOsDrivers(int porta, int vezes, std::vector<size_t>& checagens) {
    for (int i = 0; i < vezes; ++i) {
        checagens.push_back(pedeDe("127.0.0.1", porta, "GET / HTTP1.1\r\n\r\n").size());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace hospedeiro_teste


// At the descriptor budget the room a newcomer needs is taken from the crowd that made it: an
// address whose answered connections are still open (its clients sending whole requests with no
// login and leaving them open), or a crowd of one-byte heads from many addresses held longer
// than a user's. Users whose heads come slowly, several of them behind one office's address
// among them, and the drivers' check are answered every time.
TEST(HospedeiroCabecas, AtTheBudgetTheCutFallsOnTheCrowdNeverOnAUsersSlowHead) {
    constexpr int kOrcamento = 64;
    struct Caso {
        const char* nome;
        std::function<std::string(int)> inundador;
        std::string texto;
        std::vector<const char*> usuarios;
    };
    const std::vector<Caso> casos = {
        {"one address's answers left open", [](int) { return std::string("127.0.3.1"); },
         "GET /teste/texto HTTP/1.1\r\n\r\n", {"127.0.0.11", "127.0.0.12", "127.0.0.13"}},
        {"heads from many addresses, colleagues behind one",
         [](int i) { return "127.0." + std::to_string(100 + i / 250) + "." + std::to_string(1 + i % 250); }, "G",
         {"127.0.0.40", "127.0.0.40", "127.0.0.40", "127.0.0.40"}},
    };
    constexpr int kVezes = 8;  // each user's requests, one after another: never more than MAXCONN at once
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto host = hostNoOrcamento(kOrcamento);
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        // The budget filled at once, then half of it a second: more than the host holds.
        Inundacao inundacao(h.porta(), caso.inundador, caso.texto, kOrcamento, kOrcamento / 2, 2000);
        ASSERT_TRUE(esperaQue([&] {
            const tarvos_host_counts c = tarvos_host_counts_get(h.host());
            return c.heads + c.closing + c.working >= kOrcamento;
        }));
        const long long cortadas = tarvos_host_counts_get(h.host()).cut;
        std::vector<std::vector<std::string>> respostas(caso.usuarios.size());
        std::vector<size_t> checagens;
        std::vector<std::thread> clientes;
        for (size_t u = 0; u < caso.usuarios.size(); ++u)
            clientes.emplace_back([&, u] {
                for (int i = 0; i < kVezes; ++i) respostas[u].push_back(cabecaEmTresPacotes(caso.usuarios[u], h.porta()));
            });
        clientes.emplace_back([&] { checaComoOsDrivers(h.porta(), kVezes, checagens); });
        for (auto& c : clientes) c.join();
        // The users came at the budget: room was made for them.
        EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas);
        inundacao.para();
        for (size_t u = 0; u < respostas.size(); ++u)
            EXPECT_EQ(respostas[u], std::vector<std::string>(kVezes, "HTTP/1.1 200 OK")) << caso.usuarios[u];
        for (size_t n : checagens) EXPECT_GE(n, 17u);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// A crowd of begun heads from `enderecos` addresses, `porEndereco` each, each opened with `abertura`,
// that trickles a byte into every head each `cadaMs` (with `goteja`; else it only looks each `cadaMs`
// whether the host closed it) and opens again a head the host closed, at most `porSegundo` a
// second; for 60 s at most. Closed with the object.
class Goteira {
public:
    Goteira(int porta, int enderecos, int porEndereco, int cadaMs, int porSegundo, std::string abertura = "G",
            bool goteja = true)
        : fio_([=, this] { corre(porta, enderecos, porEndereco, cadaMs, porSegundo, abertura, goteja); }) {}
    ~Goteira() { para(); }
    Goteira(const Goteira&) = delete;
    Goteira& operator=(const Goteira&) = delete;
    void para() {
        parar_ = true;
        if (fio_.joinable()) fio_.join();
    }
    int abertas() const { return abertas_; }

private:
    void corre(int porta, int enderecos, int porEndereco, int cadaMs, int porSegundo, const std::string& abertura,
               bool goteja) {
        using Relogio = std::chrono::steady_clock;
        const int n = enderecos * porEndereco;
        std::vector<int> soquetes(static_cast<size_t>(n), -1);
        auto endereco = [porEndereco](int i) { return "127.0.5." + std::to_string(1 + i / porEndereco); };
        auto abre = [&](int i) {
            soquetes[i] = conectaDe(endereco(i).c_str(), porta);
            if (soquetes[i] >= 0 &&
                send(soquetes[i], abertura.data(), abertura.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(abertura.size()))
                ++abertas_;
        };
        const auto inicio = Relogio::now();
        const auto fim = inicio + std::chrono::seconds(60);
        for (int i = 0; i < n; ++i) abre(i);
        long long reabertas = 0;
        auto proximo = Relogio::now();
        while (!parar_ && Relogio::now() < fim) {
            proximo += std::chrono::milliseconds(cadaMs);
            std::this_thread::sleep_until(proximo);
            const double segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
            for (int i = 0; i < n; ++i) {
                int& s = soquetes[i];
                char c;
                // Ended by the host (closed, or reset): opened again within the rate.
                if (s >= 0 && (recv(s, &c, 1, MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))) {
                    close(s);
                    s = -1;
                }
                if (s < 0) {
                    if (reabertas < static_cast<long long>(segundos * porSegundo)) {
                        ++reabertas;
                        abre(i);
                    }
                    continue;
                }
                if (goteja) send(s, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
        for (int s : soquetes)
            if (s >= 0) close(s);
    }

    std::atomic<bool> parar_{false};
    std::atomic<int> abertas_{0};
    std::thread fio_;
};

}  // namespace hospedeiro_teste

// A crowd within its share pays at the budget for the heads it holds however it spends its bytes:
// trickled into each head (what a head has cost its sender since it came counts, not its last
// bytes), or hundreds of them up front, then nothing or a trickle (they buy a head no more than a
// moment beyond its admission, what a user's whole head takes). Users whose heads come in packets
// 200 or 300 ms apart (colleagues behind one office's address, a lone user), a client that sends its
// request 0.2 s after its connect and the drivers' check are answered every time.
TEST(HospedeiroCabecas, AtTheBudgetACrowdPaysForItsHeadsHoweverItSpendsItsBytes) {
    constexpr int kOrcamento = 64;
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    const std::string adiantado = cabecaAdiantada();
    struct Multidao {
        const char* nome;
        std::string abertura;
        bool goteja;
        int reabertasPorSegundo;  // up front, fewer than the budget over the slowest user's head (0.6 s)
    };
    const std::vector<Multidao> multidoes = {
        {"a byte into each head every 100 ms", "G", true, 200},
        {"419 bytes up front, then nothing", adiantado, false, 50},
        {"419 bytes up front, then a byte every 100 ms", adiantado, true, 50},
    };
    struct Usuario {
        const char* nome;
        const char* endereco;
        std::vector<std::pair<int, std::string>> partes;
    };
    const std::vector<Usuario> usuarios = {
        {"a colleague, head in 3 packets 200 ms apart", "127.0.0.40", emTresPacotes(200)},
        {"a colleague, head in 3 packets 200 ms apart", "127.0.0.40", emTresPacotes(200)},
        {"a colleague, head in 3 packets 300 ms apart", "127.0.0.40", emTresPacotes(300)},
        {"a lone user, request in 2 packets 300 ms apart", "127.0.0.41",
         {{0, pedido.substr(0, pedido.size() / 2)}, {300, pedido.substr(pedido.size() / 2)}}},
        {"a client that sends its request 0.2 s after its connect", "127.0.0.42", {{200, pedido}}},
    };
    constexpr int kVezes = 5;
    for (const Multidao& multidao : multidoes) {
        SCOPED_TRACE(multidao.nome);
        const auto host = hostNoOrcamento(kOrcamento);
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        // 16 addresses of 4 heads each fill the budget, within their share.
        Goteira goteira(h.porta(), 16, kOrcamento / 16, 100, multidao.reabertasPorSegundo, multidao.abertura,
                        multidao.goteja);
        ASSERT_TRUE(esperaQue([&] {
            const tarvos_host_counts c = tarvos_host_counts_get(h.host());
            return c.heads + c.closing + c.working >= kOrcamento;
        }));
        const long long cortadas = tarvos_host_counts_get(h.host()).cut;
        std::vector<std::vector<std::string>> respostas(usuarios.size());
        std::vector<size_t> checagens;
        std::vector<std::thread> clientes;
        for (size_t u = 0; u < usuarios.size(); ++u)
            clientes.emplace_back([&, u] {
                for (int i = 0; i < kVezes; ++i)
                    respostas[u].push_back(pedidoEmPartes(usuarios[u].endereco, h.porta(), usuarios[u].partes));
            });
        clientes.emplace_back([&] { checaComoOsDrivers(h.porta(), kVezes, checagens); });
        for (auto& c : clientes) c.join();
        // The users came at the budget: room was made for them, and the crowd came back for its heads.
        EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas);
        goteira.para();
        EXPECT_GT(goteira.abertas(), kOrcamento);
        for (size_t u = 0; u < usuarios.size(); ++u)
            EXPECT_EQ(respostas[u], std::vector<std::string>(kVezes, "HTTP/1.1 200 OK")) << usuarios[u].nome;
        for (size_t n : checagens) EXPECT_GE(n, 17u);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// Connections with nothing sent, each from an address of its own and closed by its client before
// its moment ends, come at the budget faster than it holds them: the cut falls on them, never first
// on an address within its share for holding several. A browser's three preconnected sockets,
// each sending its request 0.2 s after its connect, are answered every time.
TEST(HospedeiroCabecas, ABurstOfEmptyConnectionsCutsNoPreconnectedSocketOfAnAddressHoldingSeveral) {
    constexpr int kOrcamento = 64;
    const auto host = hostNoOrcamento(kOrcamento);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    // The budget filled at once, then 90 a second, each held 0.9 s: some 80 held at a time.
    Inundacao inundacao(
        h.porta(), [](int i) { return "127.0." + std::to_string(100 + i / 250) + "." + std::to_string(1 + i % 250); },
        "", kOrcamento, 90, 5000, 900);
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads >= kOrcamento; }));
    // Past its first burst, the crowd's connections of every age up to its 0.9 s.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long cortadas = tarvos_host_counts_get(h.host()).cut;
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    constexpr int kVezes = 6;
    std::vector<std::string> respostas;
    for (int i = 0; i < kVezes; ++i) {
        std::vector<int> soquetes;
        for (int k = 0; k < 3; ++k) soquetes.push_back(conectaDe("127.0.0.60", h.porta()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (int s : soquetes) send(s, pedido.data(), pedido.size(), MSG_NOSIGNAL);
        for (int s : soquetes) respostas.push_back(statusDe(leAteFechar(s)));
    }
    // The crowd came at the budget: room was made for it all along.
    EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas + kVezes);
    inundacao.para();
    EXPECT_EQ(respostas, std::vector<std::string>(3 * kVezes, "HTTP/1.1 200 OK"));
    tarvos_login_forget();
}

// Past the bound (more heads paid up front than the budget, opened again faster than the budget
// over a user's head), the cut falls on the crowd's addresses, holding several heads each and
// never logging in, before those holding several that a known login came from: an office's
// colleagues, heads in 3 packets 200 ms apart, and a browser's three preconnected sockets, each
// sending its request 0.25 s after its connect, are answered every time.
TEST(HospedeiroCabecas, PastTheBoundTheCrowdGoesBeforeAddressesHoldingSeveralThatLogIn) {
    constexpr int kOrcamento = 64;
    const auto host = hostNoOrcamento(kOrcamento);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    for (const char* endereco : {"127.0.0.43", "127.0.0.44"})
        ASSERT_EQ(statusDe(pedeDe(endereco, h.porta(), pedido)), "HTTP/1.1 200 OK");
    // 20 addresses of 4 heads each, a quarter more than the budget, those the host ends opened
    // again at up to 400 a second: a head of theirs lives some 0.16 s, less than the colleagues' take.
    Goteira goteira(h.porta(), 20, 4, 10, 400, cabecaAdiantada(), false);
    ASSERT_TRUE(esperaQue([&] {
        const tarvos_host_counts c = tarvos_host_counts_get(h.host());
        return c.heads + c.closing + c.working >= kOrcamento;
    }));
    const long long cortadas = tarvos_host_counts_get(h.host()).cut;
    constexpr int kVezes = 5;
    std::vector<std::vector<std::string>> colegas(3);
    std::vector<std::string> antecipadas;
    std::vector<std::thread> clientes;
    for (auto& respostas : colegas)
        clientes.emplace_back([&] {
            for (int i = 0; i < kVezes; ++i) respostas.push_back(pedidoEmPartes("127.0.0.43", h.porta(), emTresPacotes(200)));
        });
    clientes.emplace_back([&] {
        for (int i = 0; i < kVezes; ++i) {
            std::vector<int> soquetes;
            for (int k = 0; k < 3; ++k) soquetes.push_back(conectaDe("127.0.0.44", h.porta()));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            for (int s : soquetes) send(s, pedido.data(), pedido.size(), MSG_NOSIGNAL);
            for (int s : soquetes) antecipadas.push_back(statusDe(leAteFechar(s)));
        }
    });
    for (auto& c : clientes) c.join();
    // The crowd came at the budget all along.
    EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas + kOrcamento);
    goteira.para();
    for (const auto& respostas : colegas) EXPECT_EQ(respostas, std::vector<std::string>(kVezes, "HTTP/1.1 200 OK"));
    EXPECT_EQ(antecipadas, std::vector<std::string>(3 * kVezes, "HTTP/1.1 200 OK"));
    tarvos_login_forget();
}

// A crowd sharing a user's own address (a carrier's or an office's) renews connections there
// within their moment, each closed by its client after 0.1 s and opened again, some 8 held at a time,
// beside connections from many addresses filling the budget, fewer a second than the budget over a
// user's head. The address, which a login came from, holds more than its share; the cut takes
// what the crowd renews, never first the users' heads nearest their end: three colleagues there,
// heads in 3 packets 200 ms apart, are answered every time, beside a crowd sending nothing and one
// sending 28 bytes in each connection (more than a colleague's first packet).
TEST(HospedeiroCabecas, ACrowdRenewingConnectionsAtAUsersOwnAddressShutsOutNoUserThere) {
    constexpr int kOrcamento = 64;
    constexpr const char* kEndereco = "127.0.0.45";
    struct Multidao {
        const char* nome;
        std::string texto;
    };
    const std::vector<Multidao> multidoes = {
        {"nothing sent", ""},
        {"28 bytes each", "GET /teste/texto HTTP/1.1\r\nX"},
    };
    constexpr int kVezes = 5;
    for (const Multidao& multidao : multidoes) {
        SCOPED_TRACE(multidao.nome);
        const auto host = hostNoOrcamento(kOrcamento);
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        ASSERT_EQ(statusDe(pedeDe(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
                  "HTTP/1.1 200 OK");
        // The budget filled at once from many addresses, then 40 a second: a connection of theirs
        // lives past a user's head.
        Inundacao enchente(
            h.porta(), [](int i) { return "127.0." + std::to_string(100 + i / 250) + "." + std::to_string(1 + i % 250); },
            "", kOrcamento, 40, 5000);
        ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads >= kOrcamento; }));
        // 80 a second at the users' address, each held 0.1 s.
        Inundacao vizinhos(h.porta(), [kEndereco](int) { return std::string(kEndereco); }, multidao.texto, 8, 80, 5000,
                           100);
        const long long cortadas = tarvos_host_counts_get(h.host()).cut;
        std::vector<std::vector<std::string>> respostas(3);
        std::vector<std::thread> colegas;
        for (auto& r : respostas)
            colegas.emplace_back([&] {
                for (int i = 0; i < kVezes; ++i) r.push_back(pedidoEmPartes(kEndereco, h.porta(), emTresPacotes(200)));
            });
        for (auto& c : colegas) c.join();
        // The crowd came at the budget all along.
        EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas + 3 * kVezes);
        vizinhos.para();
        enchente.para();
        for (const auto& r : respostas) EXPECT_EQ(r, std::vector<std::string>(kVezes, "HTTP/1.1 200 OK"));
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// An office that logged in holds more than the share (12 colleagues behind one address, heads in
// 3 packets 200 ms apart, each asking again after its answer) beside an ordinary crowd: connections
// with nothing sent from many addresses, one each, filling the budget and then opened 30 a second.
// The office is not cut for holding several: every colleague is answered every time.
TEST(HospedeiroCabecas, AnOfficeHoldingMoreThanTheShareBesideAnOrdinaryCrowdIsNotCut) {
    constexpr int kOrcamento = 64;
    constexpr const char* kEscritorio = "127.0.0.46";
    constexpr int kColegas = 12;
    const auto host = hostNoOrcamento(kOrcamento, "24");
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    ASSERT_EQ(statusDe(pedeDe(kEscritorio, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
              "HTTP/1.1 200 OK");
    Inundacao multidao(
        h.porta(), [](int i) { return "127.0." + std::to_string(100 + i / 250) + "." + std::to_string(1 + i % 250); }, "",
        kOrcamento, 30, 5000);
    ASSERT_TRUE(esperaQue([&] {
        const tarvos_host_counts c = tarvos_host_counts_get(h.host());
        return c.heads + c.closing + c.working >= kOrcamento;
    }));
    const long long cortadas = tarvos_host_counts_get(h.host()).cut;
    constexpr int kVezes = 4;
    std::vector<std::vector<std::string>> respostas(kColegas);
    std::vector<std::thread> colegas;
    for (int c = 0; c < kColegas; ++c)
        colegas.emplace_back([&, c] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30 * c));
            for (int i = 0; i < kVezes; ++i) respostas[c].push_back(pedidoEmPartes(kEscritorio, h.porta(), emTresPacotes(200)));
        });
    for (auto& c : colegas) c.join();
    // Room was made for the office and the crowd all along.
    EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas + kColegas);
    multidao.para();
    for (int c = 0; c < kColegas; ++c) EXPECT_EQ(respostas[c], std::vector<std::string>(kVezes, "HTTP/1.1 200 OK")) << c;
    tarvos_login_forget();
}

// A crowd at an address a login was found right from lately holds more than that address's room
// (the share, and one more for the login) with connections it renews within their moment, fewer a
// second than the budget over a user's head: at an office's address after a colleague's login
// (sending nothing, or 28 bytes: more than a colleague's first packet), or at an address of its
// own after it logged in itself. The address pays with its own connections: the office behind
// it and another office that logged in, heads in 3 packets 200 ms apart, are answered every time.
TEST(HospedeiroCabecas, ACrowdAtAnAddressThatLoggedInPaysWithItsOwnConnectionsWhoeverLoggedInThere) {
    constexpr int kOrcamento = 64;
    constexpr const char* kEscritorio = "127.0.0.70";
    constexpr const char* kOutroEscritorio = "127.0.0.71";
    constexpr const char* kPropria = "127.0.0.72";
    struct Multidao {
        const char* nome;
        const char* endereco;
        std::string texto;
    };
    const std::vector<Multidao> multidoes = {
        {"at the office's address, nothing sent", kEscritorio, ""},
        {"at the office's address, 28 bytes each", kEscritorio, "GET /teste/texto HTTP/1.1\r\nX"},
        {"at an address of its own that logged in", kPropria, ""},
    };
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    constexpr int kVezes = 5;
    for (const Multidao& multidao : multidoes) {
        SCOPED_TRACE(multidao.nome);
        const auto host = hostNoOrcamento(kOrcamento, "24");
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        for (const char* endereco : {kEscritorio, kOutroEscritorio, kPropria})
            ASSERT_EQ(statusDe(pedeDe(endereco, h.porta(), pedido)), "HTTP/1.1 200 OK") << endereco;
        // The budget filled at once, then 80 a second, each held 1.5 s: twice what the host holds.
        const std::string endereco = multidao.endereco;
        Inundacao inundacao(h.porta(), [endereco](int) { return endereco; }, multidao.texto, kOrcamento, 80, 5000, 1500);
        ASSERT_TRUE(esperaQue([&] {
            const tarvos_host_counts c = tarvos_host_counts_get(h.host());
            return c.heads + c.closing + c.working >= kOrcamento;
        }));
        // Past its first fill, the crowd's connections of every age up to its 1.5 s.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const long long cortadas = tarvos_host_counts_get(h.host()).cut;
        const std::vector<const char*> colegas = {kEscritorio, kEscritorio, kEscritorio, kOutroEscritorio, kOutroEscritorio,
                                                  kOutroEscritorio};
        std::vector<std::vector<std::string>> respostas(colegas.size());
        std::vector<std::thread> clientes;
        for (size_t c = 0; c < colegas.size(); ++c)
            clientes.emplace_back([&, c] {
                for (int i = 0; i < kVezes; ++i) respostas[c].push_back(pedidoEmPartes(colegas[c], h.porta(), emTresPacotes(200)));
            });
        for (auto& c : clientes) c.join();
        // The crowd came at the budget all along.
        EXPECT_GT(tarvos_host_counts_get(h.host()).cut, cortadas + kOrcamento);
        inundacao.para();
        for (size_t c = 0; c < colegas.size(); ++c)
            EXPECT_EQ(respostas[c], std::vector<std::string>(kVezes, "HTTP/1.1 200 OK")) << colegas[c];
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// A burst of empty connections at the budget, each coming while the others are within their grace:
// the latest come with no bytes gives way. Users' heads that have just sent their first bytes, and
// come before the burst's next connections, are read before any cut: none is taken for one with no
// bytes, and each is answered once its last packet comes.
TEST(HospedeiroCabecas, ABurstOfEmptyConnectionsCutsNoHeadThatHasJustSentItsFirstBytes) {
    constexpr int kOrcamento = 64;
    const auto host = hostNoOrcamento(kOrcamento);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    const auto inicio = std::chrono::steady_clock::now();
    std::vector<int> vazias;
    for (int i = 0; i < kOrcamento; ++i) {
        vazias.push_back(conectaDe(("127.0.6." + std::to_string(1 + i)).c_str(), h.porta()));
        ASSERT_GE(vazias.back(), 0);
    }
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == kOrcamento; }));
    // Held, the loop takes them in the order they came: each user, its first bytes already in its
    // socket, and after it one more empty connection.
    tarvos_host_hold_loop(h.host(), true);
    const std::vector<const char*> enderecos = {"127.0.0.47", "127.0.0.48", "127.0.0.49"};
    std::vector<int> usuarios;
    for (size_t u = 0; u < enderecos.size(); ++u) {
        usuarios.push_back(conectaDe(enderecos[u], h.porta()));
        ASSERT_GE(usuarios.back(), 0);
        const std::string comeco = "GET /teste/texto HTTP/1.1\r\n";
        send(usuarios.back(), comeco.data(), comeco.size(), MSG_NOSIGNAL);
        vazias.push_back(conectaDe(("127.0.7." + std::to_string(1 + u)).c_str(), h.porta()));
        ASSERT_GE(vazias.back(), 0);
    }
    const bool aTempo = std::chrono::steady_clock::now() - inicio < std::chrono::milliseconds(400);
    tarvos_host_hold_loop(h.host(), false);
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == 2 * static_cast<long long>(enderecos.size()); }));
    std::vector<std::string> comoFicaram;
    for (int s : usuarios) comoFicaram.push_back(comoTerminou(s));
    // The burst's grace is half a second: a machine too slow to make it within it cannot tell.
    if (comoFicaram != std::vector<std::string>(usuarios.size(), "(aberta)") && !aTempo)
        GTEST_SKIP() << "the burst took longer than its grace";
    EXPECT_EQ(comoFicaram, std::vector<std::string>(usuarios.size(), "(aberta)"));
    for (int s : usuarios) {
        const std::string resto = kLogin + "\r\n";
        send(s, resto.data(), resto.size(), MSG_NOSIGNAL);
        EXPECT_EQ(statusDe(leAteFechar(s)), "HTTP/1.1 200 OK");
    }
    for (int s : vazias) close(s);
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// The loop's clock stood still (every connection within its moment and its grace) at a moment the
// test moves; set before the host starts.
class RelogioDoLaco {
public:
    RelogioDoLaco() { tarvos_host_set_loop_clock([] { return agora_.load(); }); }
    ~RelogioDoLaco() { tarvos_host_set_loop_clock(nullptr); }
    void avanca(long long ms) { agora_ += ms; }
    RelogioDoLaco(const RelogioDoLaco&) = delete;
    RelogioDoLaco& operator=(const RelogioDoLaco&) = delete;

private:
    static inline std::atomic<long long> agora_{5000000};
};

// A host holding 16 connections on the loop's clock stood still; a connection from `endereco`
// sending `texto`; a request with the kept login from 127.0.0.9 answered, which tells that the
// loop has read what was sent before it.
constexpr int kOrcamentoPequeno = 16;

int abreCom(const char* endereco, int porta, const std::string& texto = "") {
    const int s = conectaDe(endereco, porta);
    if (s >= 0 && !texto.empty()) send(s, texto.data(), texto.size(), MSG_NOSIGNAL);
    return s;
}

bool lidoAteAqui(HostLimitado& h) {
    return statusDe(pedeDe("127.0.0.9", h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")) ==
               "HTTP/1.1 200 OK" &&
           ociosoAlemDasCabecas(h.host());
}

// Empty connections alone at their addresses (127.0.9.*) up to the budget; false when the host does
// not hold them all.
bool encheAte(HostLimitado& h, std::vector<int>& enchimento, int primeiro = 1) {
    const int faltam = kOrcamentoPequeno - tarvos_host_counts_get(h.host()).heads;
    for (int i = 0; i < faltam; ++i) enchimento.push_back(abreCom(("127.0.9." + std::to_string(primeiro + i)).c_str(), h.porta()));
    return esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == kOrcamentoPequeno; });
}

// A newcomer at the budget from an address of its own: true once the host has cut one for it.
bool chegaUmNovo(HostLimitado& h, std::vector<int>& novos) {
    const long long antes = tarvos_host_counts_get(h.host()).cut;
    novos.push_back(abreCom(("127.0.8." + std::to_string(novos.size() + 1)).c_str(), h.porta()));
    return esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == antes + 1; });
}

// Which of the connections the host has ended: "cortada" or "aberta" each.
std::vector<std::string> quaisCortadas(const std::vector<int>& soquetes) {
    std::vector<std::string> r;
    for (int s : soquetes) r.push_back(comoTerminou(s) == "(aberta)" ? "aberta" : "cortada");
    return r;
}

void fechaTodas(const std::vector<std::vector<int>*>& grupos) {
    for (auto* g : grupos)
        for (int s : *g) close(s);
}

// The addresses have held a connection for a moment on the loop's clock, so they have had their time
// to prove what they hold: from now on each is over its room as soon as it holds more.
bool envelhece(HostLimitado& h, RelogioDoLaco& relogio, const std::vector<const char*>& enderecos) {
    std::vector<int> velhas;
    for (const char* e : enderecos) velhas.push_back(abreCom(e, h.porta()));
    if (!lidoAteAqui(h)) return false;
    relogio.avanca(1000);
    if (!lidoAteAqui(h)) return false;
    for (int s : velhas) close(s);
    if (!esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 0; }) || !lidoAteAqui(h)) return false;
    relogio.avanca(1000);
    return true;
}

}  // namespace hospedeiro_teste

// At the budget of descriptors a newcomer takes the place of the cheapest unfinished head of the
// address holding the most beyond its share (of those holding as many, the cheapest head), closed
// unanswered; with none beyond its share, of the cheapest head of all. A head of a few bytes is
// cheap, the oldest first; one whose sender has paid for it with a whole request but its last
// line outlasts them. Nothing a cut head sent is ever served.
TEST(HospedeiroLimites, AtTheDescriptorBudgetTheCheapestUnfinishedHeadOfTheAddressHoldingMostIsCut) {
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(10);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    // Both addresses have had their moment to prove what they hold.
    ASSERT_TRUE(envelhece(h, relogio, {"127.0.0.2", "127.0.0.3"}));
    chamadas = 0;
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    // 127.0.0.2 holds seven heads, its third all of a request (with a header of 4 kB) but its
    // last blank line; 127.0.0.3 holds three.
    std::vector<int> a, b, novos;
    for (int i = 0; i < 7; ++i) {
        a.push_back(conectaDe("127.0.0.2", h.porta()));
        const std::string comeco =
            i == 2 ? "GET /teste/texto HTTP/1.1\r\n" + kLogin + "X-Outro: " + std::string(4000, 'x') + "\r\n" : "G";
        send(a.back(), comeco.data(), comeco.size(), MSG_NOSIGNAL);
    }
    for (int i = 0; i < 3; ++i) {
        b.push_back(conectaDe("127.0.0.3", h.porta()));
        send(b.back(), "G", 1, MSG_NOSIGNAL);
    }
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 10; }));
    // Newcomers from addresses of their own, one head each, one at a time; the last one finds
    // every address holding one head, and the oldest newcomer goes.
    const std::vector<std::pair<std::vector<int>*, int>> cortes = {{&a, 0}, {&a, 1}, {&a, 3}, {&a, 4}, {&a, 5},
                                                                   {&b, 0}, {&a, 6}, {&b, 1}, {&b, 2}, {&novos, 0}};
    for (size_t k = 0; k < cortes.size(); ++k) {
        SCOPED_TRACE(k);
        novos.push_back(conectaDe(("127.0.1." + std::to_string(1 + k)).c_str(), h.porta()));
        send(novos.back(), "G", 1, MSG_NOSIGNAL);
        ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == static_cast<long long>(k + 1); }));
        EXPECT_TRUE(cortada((*cortes[k].first)[cortes[k].second]));
    }
    // The cheapest goes for a user's newcomer too.
    EXPECT_EQ(statusDe(pedeDe("127.0.0.9", h.porta(), pedido)), "HTTP/1.1 200 OK");
    EXPECT_EQ(tarvos_host_counts_get(h.host()).cut, 11);
    EXPECT_TRUE(cortada(novos[1]));
    for (size_t k = 2; k < novos.size(); ++k) EXPECT_EQ(comoTerminou(novos[k]), "(aberta)") << k;
    EXPECT_EQ(comoTerminou(a[2]), "(aberta)");
    // Stopped first: a client ending its side would have its head served as it came.
    tarvos_host_stop(h.solta());
    for (int s : a) close(s);
    for (int s : b) close(s);
    for (int s : novos) close(s);
    EXPECT_EQ(chamadas, 1);  // 127.0.0.9's: no cut head's request ran
    tarvos_login_forget();
}

// An address holding more than its room (the share; a handful more after a login found right from
// it) gives first, of its own, its latest empty connection (what a crowd sharing it renews), never
// first a user's head that came before, nor a user's connection that came empty before the crowd's,
// whether or not a login came from there; the addresses within their share keep theirs.
TEST(HospedeiroCabecas, AnAddressOverItsRoomGivesItsLatestEmptyConnectionFirstWhoeverLoggedInThere) {
    constexpr const char* kEndereco = "127.0.0.84";
    for (const bool entrou : {false, true}) {
        SCOPED_TRACE(entrou ? "a login found right from the address" : "no login from the address");
        RelogioDoLaco relogio;
        const auto host = hostNoOrcamento(kOrcamentoPequeno);
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        ASSERT_TRUE(envelhece(h, relogio, {kEndereco}));
        if (entrou)
            ASSERT_EQ(statusDe(pedeDe(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
                      "HTTP/1.1 200 OK");
        // A user's head that has bought its whole moment, a user's connection with nothing sent yet,
        // then the crowd's five.
        std::vector<int> endereco = {abreCom(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\nX-Abc"),
                                     abreCom(kEndereco, h.porta())};
        for (int i = 0; i < 5; ++i) endereco.push_back(abreCom(kEndereco, h.porta()));
        ASSERT_TRUE(lidoAteAqui(h));
        std::vector<int> enchimento, novos;
        ASSERT_TRUE(encheAte(h, enchimento));
        ASSERT_TRUE(chegaUmNovo(h, novos));
        ASSERT_TRUE(chegaUmNovo(h, novos));
        EXPECT_EQ(quaisCortadas(endereco),
                  (std::vector<std::string>{"aberta", "aberta", "aberta", "aberta", "aberta", "cortada", "cortada"}));
        EXPECT_EQ(quaisCortadas(enchimento), std::vector<std::string>(enchimento.size(), "aberta"));
        fechaTodas({&endereco, &enchimento, &novos});
    }
    tarvos_login_forget();
}

// Newcomers taken in one turn are read before a head is cut for the next: what the first has sent
// already counts, so the head that bought least (its one byte) goes, not an older head that bought
// more, for want of a read.
TEST(HospedeiroCabecas, WhatANewcomerTakenInTheSameTurnHasSentIsReadBeforeAHeadIsCutForTheNext) {
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(4);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    // Three heads of 26 bytes, each alone at its address: each stands for nearly its whole moment.
    std::vector<int> antigas;
    for (const char* e : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
        antigas.push_back(abreCom(e, h.porta(), "GET /teste/texto HTTP/1.1\r"));
    ASSERT_TRUE(lidoAteAqui(h));
    // While the loop is between turns, a newcomer sends a byte, and one more comes at the budget.
    tarvos_host_hold_loop(h.host(), true);
    std::vector<int> novas = {abreCom("127.0.0.5", h.porta(), "G"), abreCom("127.0.0.6", h.porta(), "G")};
    tarvos_host_hold_loop(h.host(), false);
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).cut == 1; }));
    EXPECT_EQ(quaisCortadas(novas), (std::vector<std::string>{"cortada", "aberta"}));
    EXPECT_EQ(quaisCortadas(antigas), std::vector<std::string>(antigas.size(), "aberta"));
    fechaTodas({&antigas, &novas});
    tarvos_login_forget();
}

// Heads that have bought their whole moment (27 bytes) at an address over its room that has proven
// something go by age, not by their bytes, and never first the one just come: of those past half a
// second, the oldest of a few drawn at random (what a crowd holding its heads longer than a user's
// takes); with none past it, the latest come (what a crowd renewing faster than that has just
// renewed). At one that has proven nothing yet, the latest come whatever their age: its oldest come
// whole and prove what it holds (an office larger than its share).
TEST(HospedeiroCabecas, AtAnAddressOverItsRoomHeadsThatBoughtTheirMomentGoByAgeNeverFirstTheOneJustCome) {
    constexpr const char* kEndereco = "127.0.0.89";
    struct Caso {
        long long passa;  // ms between the address's first five heads and its last
        bool provou;      // a right request answered from it
        bool cortaAUltima;
    };
    for (const Caso caso : {Caso{600, true, false}, Caso{0, true, true}, Caso{600, false, true}}) {
        SCOPED_TRACE(caso.passa);
        SCOPED_TRACE(caso.provou);
        RelogioDoLaco relogio;
        const auto host = hostNoOrcamento(kOrcamentoPequeno);
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        ASSERT_TRUE(envelhece(h, relogio, {kEndereco}));
        if (caso.provou)
            ASSERT_EQ(statusDe(pedeDe(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
                      "HTTP/1.1 200 OK");
        const std::string primeiroPacote = "GET /teste/texto HTTP/1.1\r\n";
        std::vector<int> endereco = {abreCom(kEndereco, h.porta(), primeiroPacote)};
        for (int i = 0; i < 4; ++i) endereco.push_back(abreCom(kEndereco, h.porta(), primeiroPacote + "X"));
        ASSERT_TRUE(lidoAteAqui(h));
        relogio.avanca(caso.passa);
        endereco.push_back(abreCom(kEndereco, h.porta(), primeiroPacote + "Xyz"));
        ASSERT_TRUE(lidoAteAqui(h));
        std::vector<int> enchimento, novos;
        ASSERT_TRUE(encheAte(h, enchimento));
        ASSERT_TRUE(chegaUmNovo(h, novos));
        const std::vector<std::string> como = quaisCortadas(endereco);
        EXPECT_EQ(std::count(como.begin(), como.end(), "cortada"), 1);
        EXPECT_EQ(como.back(), caso.cortaAUltima ? "cortada" : "aberta");
        EXPECT_EQ(quaisCortadas(enchimento), std::vector<std::string>(enchimento.size(), "aberta"));
        fechaTodas({&endereco, &enchimento, &novos});
    }
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// Empty connections alone at their addresses (127.0.9.*) up to `orcamento`.
bool encheAteOrcamento(HostLimitado& h, std::vector<int>& enchimento, int orcamento) {
    const int faltam = orcamento - tarvos_host_counts_get(h.host()).heads;
    for (int i = 0; i < faltam; ++i) enchimento.push_back(abreCom(("127.0.9." + std::to_string(1 + i)).c_str(), h.porta()));
    return esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == orcamento; });
}

// `vezes` right requests answered from the address, one after another, the login in `grafias` spellings in turn.
bool provaDe(const char* endereco, int porta, int vezes, const std::vector<std::string>& grafias = {kLogin}) {
    for (int i = 0; i < vezes; ++i)
        if (statusDe(pedeDe(endereco, porta, "GET /teste/texto HTTP/1.1\r\n" + grafias[i % grafias.size()] + "\r\n")) !=
            "HTTP/1.1 200 OK")
            return false;
    return true;
}

// `n` newcomers at the budget, each from an address of its own, each after the host cut one for the one before.
bool chegamNovos(HostLimitado& h, std::vector<int>& novos, int n) {
    for (int i = 0; i < n; ++i)
        if (!chegaUmNovo(h, novos)) return false;
    return true;
}

}  // namespace hospedeiro_teste

// An address's room is its share, and once it has proven anything lately a handful and the most right
// requests answered from it within one moment in the last minute, at most a quarter of the budget;
// never the spellings of a login. At 64 connections (a share and a handful of 8, a cap of 16), an office
// on one account holds its heads (28 bytes each, on the loop's clock stood still) beside empty
// connections from many addresses filling the budget, and eight newcomers come: the office loses what
// it holds beyond its room, and nothing when it holds no more.
TEST(HospedeiroCabecas, AnAddressRoomGrowsWithTheRightRequestsAnsweredFromItNotWithSpellingsUpToACap) {
    constexpr int kOrcamento = 64;
    constexpr const char* kEscritorio = "127.0.0.92";
    const std::string outraGrafia = "Authorization: Basic  YWRtaW46c2VncmVkbw==\r\n";
    struct Caso {
        const char* nome;
        int provas;
        std::vector<std::string> grafias;
        int cabecas;
        int perde;
    };
    const std::vector<Caso> casos = {
        {"24 colleagues on one account that proved 24", 24, {kLogin}, 24, 0},
        {"three spellings answered once each: room for three", 3, {kLogin, kLoginNovo, outraGrafia}, 24, 5},
        {"proved 40: room up to the cap", 40, {kLogin}, 36, 4},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RelogioDoLaco relogio;
        const auto host = hostNoOrcamento(kOrcamento, "24");
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        ASSERT_TRUE(provaDe(kEscritorio, h.porta(), caso.provas, caso.grafias));
        std::vector<int> escritorio;
        for (int i = 0; i < caso.cabecas; ++i) escritorio.push_back(abreCom(kEscritorio, h.porta(), "GET /teste/texto HTTP/1.1\r\nX"));
        ASSERT_TRUE(lidoAteAqui(h));
        std::vector<int> enchimento, novos;
        ASSERT_TRUE(encheAteOrcamento(h, enchimento, kOrcamento));
        ASSERT_TRUE(chegamNovos(h, novos, 8));
        const std::vector<std::string> como = quaisCortadas(escritorio);
        EXPECT_EQ(std::count(como.begin(), como.end(), "cortada"), caso.perde);
        fechaTodas({&escritorio, &enchimento, &novos});
        tarvos_login_forget();
        if (::testing::Test::HasFailure()) break;
    }
}

// A crowd sharing a user's address (a NAT) holds heads of 28 bytes there, come after the users' heads
// had been coming for 0.6 s (a slow link): beside the budget filled from many addresses, eight
// newcomers cut none of the users' heads, the room of their address being what they proved, and each
// is answered once its last packet comes; a lone user that proved 8 beside 16 of the crowd's, an
// office of five that proved 10 beside 12.
TEST(HospedeiroCabecas, AUsersSlowHeadAtAnAddressSharedWithACrowdWithinWhatItProvedIsNotCut) {
    constexpr int kOrcamento = 64;
    constexpr const char* kEndereco = "127.0.0.93";
    struct Caso {
        const char* nome;
        int provas, usuarios, multidao;
    };
    const std::vector<Caso> casos = {{"a lone user", 8, 1, 16}, {"an office of five", 10, 5, 12}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RelogioDoLaco relogio;
        const auto host = hostNoOrcamento(kOrcamento, "24");
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        ASSERT_TRUE(provaDe(kEndereco, h.porta(), caso.provas));
        std::vector<int> usuarios;
        for (int i = 0; i < caso.usuarios; ++i) usuarios.push_back(abreCom(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\n"));
        ASSERT_TRUE(lidoAteAqui(h));
        relogio.avanca(600);
        std::vector<int> multidao;
        for (int i = 0; i < caso.multidao; ++i) multidao.push_back(abreCom(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\nX"));
        ASSERT_TRUE(lidoAteAqui(h));
        std::vector<int> enchimento, novos;
        ASSERT_TRUE(encheAteOrcamento(h, enchimento, kOrcamento));
        ASSERT_TRUE(chegamNovos(h, novos, 8));
        EXPECT_EQ(quaisCortadas(usuarios), std::vector<std::string>(usuarios.size(), "aberta"));
        const std::string resto = kLogin + "\r\n";
        for (int s : usuarios) send(s, resto.data(), resto.size(), MSG_NOSIGNAL);
        for (int& s : usuarios) {
            EXPECT_EQ(statusDe(leAteFechar(s)), "HTTP/1.1 200 OK");
            s = -1;
        }
        fechaTodas({&multidao, &enchimento, &novos});
        tarvos_login_forget();
        if (::testing::Test::HasFailure()) break;
    }
}

// A crowd sharing a user's address (a NAT) renews heads of 28 bytes there faster than the user's head
// comes (its first packet 0.6 s ago, a slow link), the address over its room, the rest of the budget
// held from other addresses (on the loop's clock stood still). A newcomer takes the place of what is
// held elsewhere past its moment (what its bytes bought), or of an empty connection alone elsewhere
// past its grace, not the
// user's head, which is answered once its last packet comes; when the rest bought their moment too,
// the address pays with one of its own.
TEST(HospedeiroCabecas, AnAddressOverItsRoomPaysAfterWhatIsPastItsMomentOrIdleElsewhere) {
    constexpr const char* kEndereco = "127.0.0.95";
    struct Caso {
        const char* nome;
        long long idade;  // ms the rest had been held when the user's head came
        std::string texto;
        bool cortaOResto;
    };
    const std::vector<Caso> casos = {
        {"empty connections elsewhere past their moment", 1500, "", true},
        {"heads elsewhere of a byte, past what it bought", 600, "G", true},
        {"empty connections elsewhere within their moment, past their grace", 600, "", true},
        {"heads elsewhere that bought their moment", 600, "GET /teste/texto HTTP/1.1\r\nX", false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        RelogioDoLaco relogio;
        const auto host = hostNoOrcamento(kOrcamentoPequeno);
        ASSERT_NE(host, nullptr);
        HostLimitado& h = *host;
        ASSERT_TRUE(envelhece(h, relogio, {kEndereco}));
        std::vector<int> resto;
        for (int i = 0; i < 10; ++i) resto.push_back(abreCom(("127.0.9." + std::to_string(101 + i)).c_str(), h.porta(), caso.texto));
        ASSERT_TRUE(lidoAteAqui(h));
        relogio.avanca(caso.idade);
        const std::string primeiroPacote = "GET /teste/texto HTTP/1.1\r\n";
        std::vector<int> usuario = {abreCom(kEndereco, h.porta(), primeiroPacote)};
        ASSERT_TRUE(lidoAteAqui(h));
        relogio.avanca(600);
        std::vector<int> multidao;
        for (int i = 0; i < 4; ++i) multidao.push_back(abreCom(kEndereco, h.porta(), primeiroPacote + "X"));
        ASSERT_TRUE(lidoAteAqui(h));
        ASSERT_TRUE(encheAte(h, resto));
        std::vector<int> novos;
        ASSERT_TRUE(chegaUmNovo(h, novos));
        const std::vector<std::string> doResto = quaisCortadas(resto), daMultidao = quaisCortadas(multidao);
        const auto cortadas = [](const std::vector<std::string>& como) { return std::count(como.begin(), como.end(), "cortada"); };
        if (caso.cortaOResto) {
            EXPECT_EQ(cortadas(doResto), 1);
            EXPECT_EQ(quaisCortadas(usuario), std::vector<std::string>{"aberta"});
            EXPECT_EQ(cortadas(daMultidao), 0);
            const std::string resto = kLogin + "\r\n";
            send(usuario[0], resto.data(), resto.size(), MSG_NOSIGNAL);
            EXPECT_EQ(statusDe(leAteFechar(usuario[0])), "HTTP/1.1 200 OK");
            usuario[0] = -1;
        } else {
            EXPECT_EQ(cortadas(doResto), 0);
            EXPECT_EQ(cortadas(quaisCortadas(usuario)) + cortadas(daMultidao), 1);
        }
        fechaTodas({&usuario, &multidao, &resto, &novos});
        tarvos_login_forget();
        if (::testing::Test::HasFailure()) break;
    }
}

// A crowd that knows the login, logged in once from each of six addresses and holding nine empty
// connections at each (within each address's room), beside an office that proved its five heads and
// holds them, and the budget filled: addresses holding several hold most of it, and the one holding the
// most beyond what it has proven pays, a crowd's, never the office for the bytes of its heads.
TEST(HospedeiroCabecas, HoldingSeveralTheAddressHoldingMostBeyondItsProofPaysNotTheCheapestConnection) {
    constexpr int kOrcamento = 64;
    constexpr const char* kEscritorio = "127.0.0.94";
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(kOrcamento, "24");
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    ASSERT_TRUE(provaDe(kEscritorio, h.porta(), 5));
    std::vector<int> escritorio;
    for (int i = 0; i < 5; ++i) escritorio.push_back(abreCom(kEscritorio, h.porta(), "GET /teste/texto HTTP/1.1\r\nX"));
    std::vector<int> multidao;
    for (int a = 1; a <= 6; ++a) {
        const std::string endereco = "127.0.7." + std::to_string(a);
        ASSERT_TRUE(provaDe(endereco.c_str(), h.porta(), 1));
        for (int i = 0; i < 9; ++i) multidao.push_back(abreCom(endereco.c_str(), h.porta()));
    }
    ASSERT_TRUE(lidoAteAqui(h));
    std::vector<int> enchimento, novos;
    ASSERT_TRUE(encheAteOrcamento(h, enchimento, kOrcamento));
    ASSERT_TRUE(chegamNovos(h, novos, 10));
    EXPECT_EQ(quaisCortadas(escritorio), std::vector<std::string>(escritorio.size(), "aberta"));
    const std::vector<std::string> como = quaisCortadas(multidao);
    EXPECT_EQ(std::count(como.begin(), como.end(), "cortada"), 10);
    fechaTodas({&escritorio, &multidao, &enchimento, &novos});
    tarvos_login_forget();
}

// While every address is within its room and addresses holding several hold most of the budget,
// the one that bought least of theirs names the address that pays, and the address gives what it
// gives first of its own: an office that logged in, its user's head a byte in, loses the latest of
// the empty connections a crowd sharing it renews, not that head.
TEST(HospedeiroCabecas, AnAddressHoldingSeveralThatPaysGivesWhatItGivesFirstOfItsOwn) {
    constexpr const char* kEscritorio = "127.0.0.90";
    constexpr const char* kOutro = "127.0.0.91";
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(kOrcamentoPequeno);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    for (const char* e : {kEscritorio, kOutro})
        ASSERT_EQ(statusDe(pedeDe(e, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")), "HTTP/1.1 200 OK");
    ASSERT_TRUE(ociosoAlemDasCabecas(h.host()));
    // Two addresses share the budget: each within its share (8) and a handful (2).
    std::vector<int> escritorio = {abreCom(kEscritorio, h.porta(), "G")};
    for (int i = 0; i < 9; ++i) escritorio.push_back(abreCom(kEscritorio, h.porta()));
    std::vector<int> outro;
    for (int i = 0; i < 5; ++i) outro.push_back(abreCom(kOutro, h.porta()));
    ASSERT_TRUE(lidoAteAqui(h));
    outro.push_back(abreCom(kOutro, h.porta()));
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == kOrcamentoPequeno; }));
    std::vector<int> novos;
    ASSERT_TRUE(chegaUmNovo(h, novos));
    std::vector<std::string> esperado(escritorio.size(), "aberta");
    esperado.back() = "cortada";
    EXPECT_EQ(quaisCortadas(escritorio), esperado);
    EXPECT_EQ(quaisCortadas(outro), std::vector<std::string>(outro.size(), "aberta"));
    fechaTodas({&escritorio, &outro, &novos});
    tarvos_login_forget();
}

// A login checked right on a serving thread gives its address its room at once: its next
// connections, more than the share and fewer than the room, are not cut for holding several (an
// empty one alone at its address goes).
TEST(HospedeiroCabecas, ALoginCheckedRightGivesItsAddressItsRoomAtOnce) {
    constexpr const char* kEndereco = "127.0.0.85";
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(kOrcamentoPequeno);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    const long long checagens = tarvos_login_counts_get().checks;
    ASSERT_EQ(statusDe(pedeDe(kEndereco, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLoginNovo + "\r\n")),
              "HTTP/1.1 200 OK");
    ASSERT_EQ(tarvos_login_counts_get().checks, checagens + 1);
    ASSERT_TRUE(ociosoAlemDasCabecas(h.host()));
    std::vector<int> endereco;
    for (int i = 0; i < 3; ++i) endereco.push_back(abreCom(kEndereco, h.porta()));
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == 3; }));
    std::vector<int> enchimento, novos;
    ASSERT_TRUE(encheAte(h, enchimento));
    ASSERT_TRUE(chegaUmNovo(h, novos));
    EXPECT_EQ(quaisCortadas(endereco), std::vector<std::string>(3, "aberta"));
    std::vector<std::string> esperado(enchimento.size(), "aberta");
    esperado.back() = "cortada";
    EXPECT_EQ(quaisCortadas(enchimento), esperado);
    fechaTodas({&endereco, &enchimento, &novos});
    tarvos_login_forget();
}

// A burst of empty newcomers at the budget takes first the latest empty connection alone at its
// address, not the later ones of an address holding several within its room (a browser's
// preconnected sockets at an address that logged in).
TEST(HospedeiroCabecas, ABurstTakesAnEmptyConnectionAloneAtItsAddressBeforeThoseOfAnAddressHoldingSeveral) {
    constexpr const char* kNavegador = "127.0.0.86";
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(kOrcamentoPequeno);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    ASSERT_EQ(statusDe(pedeDe(kNavegador, h.porta(), "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n")),
              "HTTP/1.1 200 OK");
    ASSERT_TRUE(ociosoAlemDasCabecas(h.host()));
    std::vector<int> enchimento, navegador, novos;
    for (int i = 0; i < kOrcamentoPequeno - 3; ++i)
        enchimento.push_back(abreCom(("127.0.9." + std::to_string(1 + i)).c_str(), h.porta()));
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == kOrcamentoPequeno - 3; }));
    for (int i = 0; i < 3; ++i) navegador.push_back(abreCom(kNavegador, h.porta()));
    ASSERT_TRUE(esperaQue([&] { return tarvos_host_counts_get(h.host()).heads == kOrcamentoPequeno; }));
    ASSERT_TRUE(chegaUmNovo(h, novos));
    EXPECT_EQ(quaisCortadas(navegador), std::vector<std::string>(3, "aberta"));
    std::vector<std::string> esperado(enchimento.size(), "aberta");
    esperado.back() = "cortada";
    EXPECT_EQ(quaisCortadas(enchimento), esperado);
    fechaTodas({&enchimento, &navegador, &novos});
    tarvos_login_forget();
}

// A head placed cheapest by its first byte has bought its whole moment since: placed again before
// anything is cut in its stead, the head now cheapest (two bytes) goes, not an empty connection
// alone at its address, nor the head whose bytes moved it.
TEST(HospedeiroCabecas, AHeadWhoseBytesMovedItIsPlacedAgainBeforeAnEmptyOneIsCutInItsStead) {
    RelogioDoLaco relogio;
    const auto host = hostNoOrcamento(kOrcamentoPequeno);
    ASSERT_NE(host, nullptr);
    HostLimitado& h = *host;
    std::vector<int> cabecas = {abreCom("127.0.0.87", h.porta(), "G"), abreCom("127.0.0.88", h.porta(), "GE")};
    ASSERT_TRUE(lidoAteAqui(h));
    const std::string resto = "T /teste/texto HTTP/1.1\r\nX-Abcde";
    send(cabecas[0], resto.data(), resto.size(), MSG_NOSIGNAL);
    ASSERT_TRUE(lidoAteAqui(h));
    std::vector<int> enchimento, novos;
    ASSERT_TRUE(encheAte(h, enchimento));
    ASSERT_TRUE(chegaUmNovo(h, novos));
    EXPECT_EQ(quaisCortadas(cabecas), (std::vector<std::string>{"aberta", "cortada"}));
    EXPECT_EQ(quaisCortadas(enchimento), std::vector<std::string>(enchimento.size(), "aberta"));
    fechaTodas({&cabecas, &enchimento, &novos});
    tarvos_login_forget();
}

namespace hospedeiro_teste {

// A request sent on a thread of its own, given back once the host has decided it: answered, or
// told to wait (a 429 is sent a second later).
class PedidoDecidido {
public:
    PedidoDecidido(const char* endereco, int porta, const std::string& texto) {
        const long long antes = tarvos_login_counts_get().throttled;
        fio_ = std::thread([this, endereco, porta, texto] {
            resposta_ = pedeDe(endereco, porta, texto);
            pronto_ = true;
        });
        esperaQue([&] { return pronto_ || tarvos_login_counts_get().throttled > antes; });
    }
    ~PedidoDecidido() {
        if (fio_.joinable()) fio_.join();
    }
    PedidoDecidido(const PedidoDecidido&) = delete;
    PedidoDecidido& operator=(const PedidoDecidido&) = delete;
    bool respondido() const { return pronto_; }
    const std::string& resposta() {
        if (fio_.joinable()) fio_.join();
        return resposta_;
    }

private:
    std::atomic<bool> pronto_{false};
    std::string resposta_;
    std::thread fio_;
};

// The seconds a 429 says to wait; -1 when it says none.
int esperaPedida(const std::string& resposta) {
    const size_t p = resposta.find("\r\nRetry-After: ");
    return p == std::string::npos ? -1 : std::atoi(resposta.c_str() + p + 15);
}

}  // namespace hospedeiro_teste

// A guesser at an office's address guesses the user's name, again the moment each of its waits
// ends, always before anyone else. A colleague there logging in anew every 20 s (the same login
// each time, in a header the host has not seen) forgives it nothing: the guesser gets no more
// checks than with nobody else. And the colleague's login, told to wait behind the guesser's
// wait, is checked when it comes back at that wait's end, though the guesser, back first, has
// failed and begun the next wait.
TEST(HospedeiroCabecas, AColleaguesLoginsGiveAGuesserAtItsAddressNoMoreChecksAndAreCheckedWhenTheirWaitEnds) {
    struct Caso {
        const char* nome;
        int cadaColega;  // seconds between the colleague's logins; 0: none
    };
    constexpr int kSegundos = 80;
    int semColega = -1;
    for (const Caso caso : {Caso{"no colleague", 0}, Caso{"a colleague's login every 20 s", 20}}) {
        SCOPED_TRACE(caso.nome);
        RelogioParado relogio;
        tarvos_login_forget();
        HostLimitado h("64", "3600");
        ASSERT_NE(h.host(), nullptr);
        const char* escritorio = "127.0.0.40";
        auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
        int agora = 0, palpites = 0, chutes = 0, logins = 0, brancos = 0;
        int proximoPalpite = 0, proximoColega = caso.cadaColega ? caso.cadaColega / 2 : INT_MAX;
        std::string loginDoColega;
        int tentativas = 0;
        std::vector<int> tentativasPorLogin;
        while (std::min(proximoPalpite, proximoColega) < kSegundos) {
            const int t = std::min(proximoPalpite, proximoColega);
            relogio.avanca(t - agora);
            agora = t;
            std::unique_ptr<PedidoDecidido> palpite, colega;
            // The guesser comes back with its guess until it is told it is wrong.
            auto vezDoPalpite = [&] {
                if (proximoPalpite != t) return;
                for (;;) {
                    palpite = std::make_unique<PedidoDecidido>(
                        escritorio, h.porta(), pedido(loginBasico("admin", "chute" + std::to_string(chutes))));
                    if (!palpite->respondido()) return;
                    ASSERT_EQ(statusDe(palpite->resposta()), "HTTP/1.1 401 Unauthorized");
                    ++palpites;
                    ++chutes;
                }
            };
            auto vezDoColega = [&] {
                if (proximoColega != t) return;
                if (tentativas == 0) {
                    ++logins;
                    loginDoColega = "Authorization: Basic " + std::string(++brancos, ' ') + "YWRtaW46c2VncmVkbw==\r\n";
                }
                ++tentativas;
                colega = std::make_unique<PedidoDecidido>(escritorio, h.porta(), pedido(loginDoColega));
            };
            // When both come at the same second, the guesser comes first.
            vezDoPalpite();
            vezDoColega();
            if (palpite) {
                const int espera = esperaPedida(palpite->resposta());
                ASSERT_EQ(statusDe(palpite->resposta()), "HTTP/1.1 429 Too Many Requests");
                ASSERT_GE(espera, 1);
                proximoPalpite = t + espera;
            }
            if (colega) {
                const std::string& r = colega->resposta();
                if (statusDe(r) == "HTTP/1.1 200 OK") {
                    tentativasPorLogin.push_back(tentativas);
                    tentativas = 0;
                    proximoColega = (t / caso.cadaColega + 1) * caso.cadaColega;
                } else {
                    ASSERT_EQ(statusDe(r), "HTTP/1.1 429 Too Many Requests");
                    ASSERT_GE(esperaPedida(r), 1);
                    proximoColega = t + esperaPedida(r);
                }
            }
        }
        if (caso.cadaColega == 0) {
            semColega = palpites;
            EXPECT_GT(palpites, 3);  // it was checked past its free tries: made to wait, then checked again
        } else {
            EXPECT_LE(palpites, semColega);
            // Every login but the last has been served, each when it came back at the end of the
            // wait it was told of: after one 429 at most; the last one, if any, has not come back yet.
            EXPECT_GE(static_cast<int>(tentativasPorLogin.size()), logins - 1);
            for (int n : tentativasPorLogin) EXPECT_LE(n, 2);
            EXPECT_LE(tentativas, 1);
        }
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// A guesser at an office's address that sends a fresh guess at each poll (every 10 s) and, at each
// wait's end, again every guess it was told to wait with, beside one guessing on time with one
// guess at a time; a colleague there logs in anew meanwhile (a header the host has not seen). No
// wait told is ever beyond 60 s, the fresh guesses get no more checks than the one guess, and the
// colleague is in at the end of the wait it was told of beside the one guess, within one wait of
// the guesser's stop (and the 3 s the logins told of it have) beside the fresh ones.
TEST(HospedeiroCabecas, AGuesserSendingFreshGuessesGetsNoMoreChecksNorLongerWaitsAndTheColleagueIsInWithinAWaitOfItsStop) {
    // The colleague comes while the guesser waits 60 s, the guesser stops before that wait ends.
    constexpr int kColega = 100, kPara = 150, kFim = 240, kPoll = 10;
    int checagensDeUmPalpite = -1;
    for (const bool aCadaVez : {false, true}) {
        SCOPED_TRACE(aCadaVez ? "a fresh guess each poll, the told ones again at each wait's end" : "one guess on time");
        RelogioParado relogio;
        tarvos_login_forget();
        HostLimitado h("64", "3600");
        ASSERT_NE(h.host(), nullptr);
        const char* escritorio = "127.0.0.40";
        auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
        auto palpite = [&](int n) { return pedido(loginBasico("admin", "chute" + std::to_string(n))); };
        int chutes = 0, checagens = 0, maiorEspera = 0, entrou = -1;
        int proximoColega = kColega;
        const std::string colega = pedido("Authorization: Basic   YWRtaW46c2VncmVkbw==\r\n");
        std::multimap<int, int> volta;  // second -> a guess to send again then
        volta.emplace(0, chutes++);
        for (int t = 0; t <= kFim;) {
            // Sent in turn, the guesser's first; each answer read once every one is decided.
            std::vector<std::pair<int, std::unique_ptr<PedidoDecidido>>> pedidos;  // guess (-1 the colleague)
            if (t < kPara) {
                std::vector<int> agora;
                for (auto it = volta.begin(); it != volta.end() && it->first <= t;) {
                    agora.push_back(it->second);
                    it = volta.erase(it);
                }
                if (aCadaVez && t % kPoll == 0) agora.push_back(chutes++);
                for (int n : agora) pedidos.emplace_back(n, std::make_unique<PedidoDecidido>(escritorio, h.porta(), palpite(n)));
            }
            if (entrou < 0 && proximoColega == t)
                pedidos.emplace_back(-1, std::make_unique<PedidoDecidido>(escritorio, h.porta(), colega));
            for (auto& [n, p] : pedidos) {
                const std::string& r = p->resposta();
                const std::string status = statusDe(r);
                if (status == "HTTP/1.1 429 Too Many Requests") {
                    const int espera = esperaPedida(r);
                    ASSERT_GE(espera, 1);
                    maiorEspera = std::max(maiorEspera, espera);
                    if (n >= 0) volta.emplace(t + espera, n);
                    else proximoColega = t + espera;
                } else if (n >= 0) {
                    ASSERT_EQ(status, "HTTP/1.1 401 Unauthorized");
                    ++checagens;
                    // On time, the next guess at once.
                    if (!aCadaVez) volta.emplace(t, chutes++);
                } else {
                    ASSERT_EQ(status, "HTTP/1.1 200 OK");
                    entrou = t;
                }
            }
            // The next second anyone comes.
            int proximo = kFim + 1;
            if (!volta.empty() && t < kPara) proximo = std::max(t, volta.begin()->first);
            if (aCadaVez && t < kPara) proximo = std::min(proximo, (t / kPoll + 1) * kPoll);
            if (entrou < 0 && proximoColega > t) proximo = std::min(proximo, proximoColega);
            if (proximo == t) continue;  // a guess on time, sent again at once
            relogio.avanca(proximo - t);
            t = proximo;
        }
        EXPECT_LE(maiorEspera, 60);
        if (aCadaVez) EXPECT_LE(checagens, checagensDeUmPalpite);
        else checagensDeUmPalpite = checagens;
        EXPECT_GT(checagens, 3);  // made to wait past its free tries, then checked again
        // Beside one guess on time, the colleague told last goes first at the wait's end: in at the
        // end of the wait it was told of; beside fresh guesses, at most one wait after they stop.
        EXPECT_GE(entrou, kColega);
        EXPECT_LE(entrou, aCadaVez ? kPara + 60 + 3 : kColega + 60);
        if (::testing::Test::HasFailure()) break;
    }
    tarvos_login_forget();
}

// A colleague's new login that comes at the end of a guesser's wait, before the guesser's guess
// told of that wait, is told to wait on for the 3 s the told ones have, and kept as told: the
// guesser's guess has the wait's one check; at the end of the next wait, though the guesser is
// back first with its next guess, the colleague, told to wait more times, comes first and the
// guess waits its turn.
TEST(HospedeiroCabecas, ALoginToldToWaitOnAtAWaitsEndIsKeptAsToldAndComesFirstAtTheNextOne) {
    RelogioParado relogio;
    tarvos_login_forget();
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    const char* escritorio = "127.0.0.40";
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    auto palpite = [&](int n) { return pedido(loginBasico("admin", "chute" + std::to_string(n))); };
    // Five failures on time: the next waits are 4 s, then 8 s.
    int n = 0;
    for (const int segundos : {0, 0, 0, 1, 2}) {
        relogio.avanca(segundos);
        ASSERT_EQ(statusDe(pedeDe(escritorio, h.porta(), palpite(n++))), "HTTP/1.1 401 Unauthorized");
    }
    EXPECT_EQ(esperaPedida(pedeDe(escritorio, h.porta(), palpite(n))), 4);
    // Both at the wait's end, the colleague first, each answered once both are decided.
    auto ambos = [&](const std::string& primeiro, const std::string& segundo) {
        PedidoDecidido a(escritorio, h.porta(), primeiro);
        PedidoDecidido b(escritorio, h.porta(), segundo);
        return std::pair<std::string, std::string>{a.resposta(), b.resposta()};
    };
    relogio.avanca(4);
    const std::string colega = pedido("Authorization: Basic    YWRtaW46c2VncmVkbw==\r\n");
    const auto [colega1, chute1] = ambos(colega, palpite(n));
    EXPECT_EQ(esperaPedida(colega1), 3) << colega1;
    EXPECT_EQ(statusDe(chute1), "HTTP/1.1 401 Unauthorized");
    relogio.avanca(3);
    const auto [colega2, chute2] = ambos(colega, palpite(++n));
    EXPECT_EQ(esperaPedida(colega2), 5) << colega2;
    EXPECT_EQ(esperaPedida(chute2), 5) << chute2;
    relogio.avanca(5);
    const auto [chute3, colega3] = ambos(palpite(n), colega);
    EXPECT_EQ(esperaPedida(chute3), 3) << chute3;
    EXPECT_EQ(statusDe(colega3), "HTTP/1.1 200 OK");
    relogio.avanca(3);
    EXPECT_EQ(statusDe(pedeDe(escritorio, h.porta(), palpite(n))), "HTTP/1.1 401 Unauthorized");
    tarvos_login_forget();
}

// Several told logins meet at a wait's end. A colleague's told login comes back first while
// another colleague's, told last, goes first: it is told to wait on, keeping its rank, so
// the guesser's told guess, coming after the other colleague is let in, waits on behind it and the
// colleague is checked next.
TEST(HospedeiroCabecas, AToldLoginToldToWaitOnWithinAWaitsEndKeepsItsRankBeforeTheGuessersToldGuess) {
    RelogioParado relogio;
    tarvos_login_forget();
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    const char* escritorio = "127.0.0.40";
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    auto palpite = [&](int n) { return pedido(loginBasico("admin", "chute" + std::to_string(n))); };
    // Five failures on time: the next wait is 4 s.
    int n = 0;
    for (const int segundos : {0, 0, 0, 1, 2}) {
        relogio.avanca(segundos);
        ASSERT_EQ(statusDe(pedeDe(escritorio, h.porta(), palpite(n++))), "HTTP/1.1 401 Unauthorized");
    }
    // Told in turn: the guess, then one colleague, then another (the right login in headers the
    // host has not seen).
    const std::string colega = pedido("Authorization: Basic   YWRtaW46c2VncmVkbw==\r\n");
    const std::string outro = pedido("Authorization: Basic    YWRtaW46c2VncmVkbw==\r\n");
    const std::string chute = palpite(n);
    for (const std::string& r : {chute, colega, outro}) EXPECT_EQ(esperaPedida(pedeDe(escritorio, h.porta(), r)), 4);
    relogio.avanca(4);
    const std::string colega1 = pedeDe(escritorio, h.porta(), colega);
    EXPECT_EQ(statusDe(colega1), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ(esperaPedida(colega1), 3);
    EXPECT_EQ(statusDe(pedeDe(escritorio, h.porta(), outro)), "HTTP/1.1 200 OK");
    EXPECT_EQ(statusDe(pedeDe(escritorio, h.porta(), chute)), "HTTP/1.1 429 Too Many Requests");
    EXPECT_EQ(statusDe(pedeDe(escritorio, h.porta(), colega)), "HTTP/1.1 200 OK");
    // Then the guess, its turn come.
    EXPECT_EQ(statusDe(pedeDe(escritorio, h.porta(), chute)), "HTTP/1.1 401 Unauthorized");
    tarvos_login_forget();
}

// Three colleagues at a guesser's address, each logging in anew (a header the host has not seen),
// are told to wait during the longest of its waits, after the guesser's told guess. At the wait's
// end, and each time it is told to come back, the guesser is back first with its told guess; the
// colleagues each come back after their Retry-After. Every colleague is checked, and let in,
// before the guess; the first at the wait's end, 60 s after the guesser's last failure.
TEST(HospedeiroCabecas, EveryLoginToldToWaitInOneWaitIsCheckedBeforeTheGuessersToldGuess) {
    RelogioParado relogio;
    tarvos_login_forget();
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    const char* escritorio = "127.0.0.40";
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    auto palpite = [&](int n) { return pedido(loginBasico("admin", "chute" + std::to_string(n))); };
    // Nine failures on time: the next wait is the longest.
    int n = 0;
    for (const int segundos : {0, 0, 0, 1, 2, 4, 8, 16, 32}) {
        relogio.avanca(segundos);
        ASSERT_EQ(statusDe(pedeDe(escritorio, h.porta(), palpite(n++))), "HTTP/1.1 401 Unauthorized");
    }
    const std::string chute = palpite(n);
    EXPECT_EQ(esperaPedida(pedeDe(escritorio, h.porta(), chute)), 60);
    relogio.avanca(20);
    std::vector<std::string> colegas;
    for (int c = 0; c < 3; ++c) {
        colegas.push_back(pedido("Authorization: Basic " + std::string(3 + c, ' ') + "YWRtaW46c2VncmVkbw==\r\n"));
        EXPECT_EQ(esperaPedida(pedeDe(escritorio, h.porta(), colegas.back())), 40);
    }
    relogio.avanca(40);
    const long long checagens = tarvos_login_counts_get().checks;
    // Who got in (or was refused), and in which round: each round the guess first, then every
    // colleague not yet in, then the seconds they were told to wait.
    std::vector<std::pair<std::string, int>> ordem;
    std::vector<bool> dentro(colegas.size(), false);
    bool chutou = false;
    for (int rodada = 0; rodada < 6 && !chutou; ++rodada) {
        int espera = 0;
        const std::string r = pedeDe(escritorio, h.porta(), chute);
        if (statusDe(r) == "HTTP/1.1 401 Unauthorized") {
            ordem.emplace_back("chute", rodada);
            chutou = true;
        } else {
            ASSERT_EQ(statusDe(r), "HTTP/1.1 429 Too Many Requests") << rodada;
            espera = std::max(espera, esperaPedida(r));
        }
        for (size_t c = 0; c < colegas.size(); ++c) {
            if (dentro[c]) continue;
            const std::string rc = pedeDe(escritorio, h.porta(), colegas[c]);
            if (statusDe(rc) == "HTTP/1.1 200 OK") {
                dentro[c] = true;
                ordem.emplace_back("colega", rodada);
            } else {
                ASSERT_EQ(statusDe(rc), "HTTP/1.1 429 Too Many Requests") << rodada << " " << c;
                EXPECT_LE(esperaPedida(rc), 3) << rodada << " " << c;
                espera = std::max(espera, esperaPedida(rc));
            }
        }
        relogio.avanca(espera);
    }
    ASSERT_EQ(ordem.size(), colegas.size() + 1);
    EXPECT_EQ(ordem.front(), (std::pair<std::string, int>{"colega", 0}));
    for (size_t i = 0; i < colegas.size(); ++i) EXPECT_EQ(ordem[i].first, "colega") << i;
    EXPECT_EQ(ordem.back().first, "chute");
    // One check each: the colleagues' and the guess's.
    EXPECT_EQ(tarvos_login_counts_get().checks, checagens + static_cast<long long>(colegas.size()) + 1);
    tarvos_login_forget();
}

// A right login the host has not seen, at an address made to wait, is told so with the seconds
// to wait, whether its client keeps its side open or ends it once the request is sent.
TEST(HospedeiroCabecas, ANewLoginAtAnAddressMadeToWaitIsToldSoThoughItsClientEndsItsSide) {
    RelogioParado relogio;
    tarvos_login_forget();
    HostLimitado h("64", "3600");
    ASSERT_NE(h.host(), nullptr);
    auto pedido = [](const std::string& login) { return "GET /teste/texto HTTP/1.1\r\n" + login + "\r\n"; };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(statusDe(pedeDe("127.0.0.50", h.porta(), pedido(loginBasico("admin", "chute" + std::to_string(i))))),
                  "HTTP/1.1 401 Unauthorized");
    for (const bool meioFechada : {false, true}) {
        SCOPED_TRACE(meioFechada ? "its side ended" : "its side open");
        const int s = conectaDe("127.0.0.50", h.porta());
        ASSERT_GE(s, 0);
        const std::string texto = pedido(kLoginNovo);
        send(s, texto.data(), texto.size(), MSG_NOSIGNAL);
        if (meioFechada) shutdown(s, SHUT_WR);
        const std::string r = leAteFechar(s);
        EXPECT_EQ(statusDe(r), "HTTP/1.1 429 Too Many Requests");
        EXPECT_GE(esperaPedida(r), 1) << r;
    }
    tarvos_login_forget();
}

// A kept login over its address's MAXCONNADDR waits its turn: a place of its address given back
// meanwhile is its own.
TEST(HospedeiroLimites, AKeptLoginOverItsAddressBoundWaitsItsTurn) {
    tarvos_login_forget();
    HostLimitado h("6", "3600", "2");
    ASSERT_NE(h.host(), nullptr);
    const std::string pedido = "GET /teste/texto HTTP/1.1\r\n" + kLogin + "\r\n";
    EXPECT_EQ(statusDe(pedeDe("127.0.0.2", h.porta(), pedido)), "HTTP/1.1 200 OK");
    CorposPendentes pendentes(h.host(), "127.0.0.2", 2);
    ASSERT_TRUE(pendentes.prontos());
    std::string resposta;
    std::thread terceiro([&] { resposta = pedeDe("127.0.0.2", h.porta(), pedido); });
    // Its head read, it waits on a thread of its own; then one of its address's places is free.
    const bool esperando = esperaQue([&] { return tarvos_host_counts_get(h.host()).working == 3; });
    const auto visto = std::chrono::steady_clock::now();
    EXPECT_EQ(pendentes.termina(), std::vector<std::string>(2, "HTTP/1.1 200 OK"));
    const auto livre = std::chrono::steady_clock::now();
    terceiro.join();
    ASSERT_TRUE(esperando) << resposta;
    if (resposta == kOcupado && livre - visto > std::chrono::milliseconds(700))
        GTEST_SKIP() << "too slow here to give the place back within the second it waits";
    EXPECT_EQ(statusDe(resposta), "HTTP/1.1 200 OK");
    tarvos_login_forget();
}
