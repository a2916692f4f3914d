/*
 * Runs the HTTP client functions against peers made by the tests and checks the returned length,
 * the reply body and the bytes sent. receive_http reads from a socket pair that already holds the
 * reply, while the send functions talk over local TCP to a ParTcp whose handler records the
 * request. A failure shows as -1 with a null body, an empty reply as 0 with a body that is not
 * null. The last test sets the time through a replaceable setter, so the machine's clock is not
 * touched.
 */
#include "conector_teste.h"
#include "http_socket.h"
#include "vx_log.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace cliente_http_teste {

using conector_teste::ParTcp;
using conector_teste::PastaDeTrabalho;
using conector_teste::RelogioManual;

// A clock stopped at one instant whose sleeps really wait, for peers on other threads.
class RelogioParado {
public:
    // vx_clock_set is given the address of relogio_, which in turn points back to this object. It
    // must stay where it is until the destructor unhooks it, which is why copying is deleted.
    explicit RelogioParado(time_t instante) : instante_(instante) {
        relogio_ = vx_clock{&RelogioParado::agora, &RelogioParado::dorme, this};
        vx_clock_set(&relogio_);
    }
    ~RelogioParado() { vx_clock_set(nullptr); }
    RelogioParado(const RelogioParado&) = delete;
    RelogioParado& operator=(const RelogioParado&) = delete;

private:
    static time_t agora(void* u) { return static_cast<RelogioParado*>(u)->instante_; }
    // usleep counts microseconds, hence the factor of 1000.
    static void dorme(void*, int ms) { usleep(ms * 1000); }
    time_t instante_;
    vx_clock relogio_{};
};

struct Leitura {
    int tamanho;
    std::string corpo;
    // Tells a null body from an empty one, as corpo is empty for both.
    bool nulo;
};

// The reply reader on one end of a socket pair whose other end already holds the reply;
// with `fecha` the writer's end is closed first, else it stays open (a stalled peer).
Leitura leResposta(const std::string& resposta, bool fecha) {
    int par[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, par);
    // The whole reply is sent before the reader starts, on the same thread, so it must fit in the
    // socket's buffer or send would block.
    send(par[1], resposta.data(), resposta.size(), MSG_NOSIGNAL);
    // Bytes already sent stay readable after the close: the reader gets them first and then the
    // end of the stream.
    if (fecha) close(par[1]);
    char* corpo = nullptr;
    Leitura l{};
    l.tamanho = receive_http(par[0], &corpo);
    l.nulo = corpo == nullptr;
    // A length of -1 would turn into a huge size for assign, so it counts as 0 here.
    if (corpo) l.corpo.assign(corpo, l.tamanho > 0 ? l.tamanho : 0);
    if (corpo) vx_free(corpo);
    close(par[0]);
    if (!fecha) close(par[1]);
    return l;
}

// Reads a request head and the body its Content-Length announces, answers `resposta`.
std::string atendePost(int c, const std::string& resposta) {
    std::string recebido = ParTcp::leCabecalho(c);
    const size_t p = recebido.find("Content-Length: ");
    // 16 is the length of "Content-Length: ", and strtoul stops at the CR after the digits. A
    // request without that header counts as having no body.
    const size_t falta = p == std::string::npos ? 0 : std::strtoul(recebido.c_str() + p + 16, nullptr, 10);
    std::string corpo(falta, '\0');
    size_t lido = 0;
    while (lido < falta) {
        const ssize_t n = recv(c, corpo.data() + lido, falta - lido, 0);
        // 0 means the peer closed and a negative number an error; either way the body stays
        // shorter than announced.
        if (n <= 0) break;
        lido += n;
    }
    // The answer goes out after the body has been read, so the client is not answered in the
    // middle of its sending.
    ParTcp::envia(c, resposta);
    // Returns only the bytes that came, without the zero filler left in corpo.
    return recebido + corpo.substr(0, lido);
}

std::vector<std::string> uploadsDeixados() {
    std::vector<std::string> r;
    // rfind with position 0 can match only at the start of the name, so this is a prefix test.
    for (const auto& e : std::filesystem::directory_iterator(vx_data_folder()))
        if (e.path().filename().string().rfind("upload_", 0) == 0) r.push_back(e.path().string());
    return r;
}

}  // namespace cliente_http_teste

using namespace cliente_http_teste;

TEST(ClienteHttpSoquete, ReplyBodiesByLengthChunksAndClose) {
    struct Caso {
        const char* nome;
        std::string resposta;
        bool fecha;
        int tamanho;
        std::string corpo;
    };
    const std::string cab = "HTTP/1.1 200 OK\r\n";
    const std::vector<Caso> casos = {
        {"chunks of 1 and 0", cab + "Transfer-Encoding: chunked\r\n\r\n1\r\nx\r\n0\r\n\r\n", true, 1, "x"},
        {"lower-case hex", cab + "Transfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n1b\r\n" + std::string(27, 'q') +
                               "\r\n0\r\n\r\n",
         true, 37, "0123456789" + std::string(27, 'q')},
        {"no length, peer closes", cab + "Content-Type: text/plain\r\n\r\nate o fim\r\nsem tamanho", true, 22,
         "ate o fim\r\nsem tamanho"},
        {"declared length", cab + "Content-Length: 5\r\n\r\nabcdeXYZ", true, 5, "abcde"},
        {"declared length 0 is an empty body", cab + "Content-Length: 0\r\n\r\n", false, 0, ""},
        {"status not looked at", "HTTP/1.1 500 Erro\r\nContent-Length: 4\r\n\r\nfalhou", true, 4, "falh"},
    };
    // Chunk sizes are hexadecimal: "a" is 10 and "1b" is 27, together 37. Without a length the
    // body runs to the close, its own CR LF included: 9 + 2 + 11 = 22. A declared length cuts what
    // follows, so "XYZ" is left out and "falhou" becomes "falh". The case of length 0 keeps the
    // peer open: the reader must return without waiting for a close.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Leitura l = leResposta(c.resposta, c.fecha);
        EXPECT_EQ(l.tamanho, c.tamanho);
        ASSERT_FALSE(l.nulo);
        EXPECT_EQ(l.corpo, c.corpo);
    }
}

TEST(ClienteHttpSoquete, ShortStalledAndOversizedBodiesFail) {
    const std::string cab = "HTTP/1.1 200 OK\r\n";
    // Ends before its declared length.
    Leitura l = leResposta(cab + "Content-Length: 10\r\n\r\nabc", true);
    // The three bytes that did arrive are not handed out: a short body gives the caller nothing to
    // free.
    EXPECT_EQ(l.tamanho, -1);
    EXPECT_TRUE(l.nulo);
    {
        // Open but silent: 30 s without a byte, on a clock whose sleeps pass at once.
        RelogioManual relogio(1000);
        l = leResposta(cab + "Content-Length: 10\r\n\r\nabc", false);
        EXPECT_EQ(l.tamanho, -1);
        EXPECT_TRUE(l.nulo);
        EXPECT_GE(relogio.milissegundos() - 1000 * 1000, 30000);
        // The chunk announces 5 bytes and brings 2, so a stall inside a chunk has to end like one
        // inside a body of declared length.
        l = leResposta(cab + "Transfer-Encoding: chunked\r\n\r\n5\r\nab", false);
        EXPECT_EQ(l.tamanho, -1);
        EXPECT_TRUE(l.nulo);
    }
    // 67108865 is 64 MiB plus one byte, -1 is negative and 12x has a letter after its digits.
    for (const std::string& cabecalho : {std::string("Content-Length: 67108865\r\n"), std::string("Content-Length: -1\r\n"),
                                         std::string("Content-Length: 12x\r\n")}) {
        SCOPED_TRACE(cabecalho);
        l = leResposta(cab + cabecalho + "\r\nabc", true);
        EXPECT_EQ(l.tamanho, -1);
        EXPECT_TRUE(l.nulo);
    }
    // The chunk size is hexadecimal: 4000001 is the same 67108865 as above.
    l = leResposta(cab + "Transfer-Encoding: chunked\r\n\r\n4000001\r\nabc", true);
    EXPECT_EQ(l.tamanho, -1);
    EXPECT_TRUE(l.nulo);
}

TEST(ClienteHttpSoquete, GetAndPostSendTheirRequestTexts) {
    std::string pedido;
    {
        ParTcp par([&](int c) {
            pedido = ParTcp::leCabecalho(c);
            ParTcp::envia(c, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n");
        });
        char* resposta = nullptr;
        // The path is passed without its leading slash and the request line adds it. The result is
        // the length of the decoded body, 2, without the chunk framing.
        EXPECT_EQ(send_http_get("127.0.0.1", par.porta().c_str(), "pasta/pagina?x=1", &resposta), 2);
        EXPECT_EQ(conector_teste::toma(resposta), "ok");
    }
    // The peer's handler fills pedido, so it is read only after the block has ended and par is
    // gone.
    EXPECT_EQ(pedido, "GET /pasta/pagina?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    {
        ParTcp par([&](int c) { pedido = atendePost(c, "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nsim"); });
        char* resposta = nullptr;
        // The form text goes out as given and its 7 bytes are what Content-Length announces.
        EXPECT_EQ(send_http_post("127.0.0.1", par.porta().c_str(), "recebe", "a=1&b=2", &resposta), 3);
        EXPECT_EQ(conector_teste::toma(resposta), "sim");
    }
    EXPECT_EQ(pedido, "POST /recebe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 7\r\n\r\na=1&b=2");
    {
        ParTcp par([&](int c) { pedido = atendePost(c, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"); });
        // Names and values alternate until a null. Each pair is written as name=value& and the
        // last & stays, so two pairs make the 8 bytes of "a=b&c=d&".
        const char* lista[] = {"a", "b", "c", "d", nullptr, nullptr};
        char* resposta = nullptr;
        EXPECT_EQ(send_http_post_list("127.0.0.1", par.porta().c_str(), "lista", const_cast<char**>(lista), &resposta),
                  0);
        EXPECT_EQ(conector_teste::toma(resposta), "");
    }
    // If the header were not there, find would give npos and substr would throw, which also fails
    // the test.
    EXPECT_EQ(pedido.substr(pedido.find("Content-Length")), "Content-Length: 8\r\n\r\na=b&c=d&");
    // Starting from a pointer that is not null shows that the failing call itself writes the null.
    // The value is only compared.
    char* resposta = reinterpret_cast<char*>(1);
    EXPECT_EQ(send_http_post_list("127.0.0.1", "1", "x", nullptr, &resposta), -1);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_EQ(send_http_post_form(), -1);
}

TEST(ClienteHttpSoquete, NothingListeningGivesMinusOneAndALogLine) {
    PastaDeTrabalho pasta;
    // The relative path relies on PastaDeTrabalho having made its folder the current one.
    std::filesystem::create_directory("log");
    const conector_teste::PortaFechada fechada;
    const std::string porta = fechada.porta();
    char* resposta = reinterpret_cast<char*>(1);
    EXPECT_EQ(send_http_get("127.0.0.1", porta.c_str(), "x", &resposta), -1);
    EXPECT_EQ(resposta, nullptr);
    std::string log;
    // No clock is set here, so the log's name depends on the real date; the test joins whatever
    // files the folder holds.
    for (const auto& e : std::filesystem::directory_iterator("log")) log += conector_teste::leArquivo(e.path());
    EXPECT_NE(log.find("Erro ao tentar acessar: 127.0.0.1:" + porta + "\n"), std::string::npos);
}

TEST(ClienteHttpSoquete, UploadGoesOutByteForByteAndLeavesNoTemporaryFile) {
    PastaDeTrabalho pasta;
    {
        std::ofstream f(pasta.em("dados.txt"), std::ios::binary);
        // Both kinds of line ending are in the file, and binary mode keeps them, so a rewritten
        // one would show in the request.
        f << "linha 1\r\nlinha 2\n";
    }
    // The time is fixed because the request is compared byte for byte with a stored one. Sleeps
    // stay real because the peer needs time to answer.
    RelogioParado relogio(1700000000);
    std::string pedido;
    {
        ParTcp par([&](int c) { pedido = atendePost(c, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nrecebi"); });
        char* resposta = nullptr;
        // After the reply pointer come form fields as name and value pairs, ended by a null. With
        // no fields the null stands alone, as in the call further down.
        EXPECT_EQ(send_http_file("127.0.0.1", par.porta().c_str(), "recebe/arquivo", pasta.caminho().c_str(),
                                 "dados.txt", "arquivo", &resposta, "nro", "3", "tipo", "AFD", nullptr),
                  6);
        EXPECT_EQ(conector_teste::toma(resposta), "recebi");
    }
    const char* fonte = std::getenv("QUELVAR_SOURCE_DIR");
    // Stops the test here when the variable is not set, since a std::string cannot be built from a
    // null pointer.
    ASSERT_NE(fonte, nullptr);
    EXPECT_EQ(pedido, conector_teste::leArquivo(std::string(fonte) + "/connectors/runtime/tests/golden/envio_arquivo.txt"));
    EXPECT_TRUE(uploadsDeixados().empty());

    // A missing file: -1, no connection, no temporary file.
    std::atomic<bool> conectou{false};
    {
        ParTcp par([&](int) { conectou = true; });
        char* resposta = reinterpret_cast<char*>(1);
        EXPECT_EQ(send_http_file("127.0.0.1", par.porta().c_str(), "recebe", pasta.caminho().c_str(), "falta.txt",
                                 "arquivo", &resposta, nullptr),
                  -1);
        EXPECT_EQ(resposta, nullptr);
    }
    EXPECT_FALSE(conectou);
    EXPECT_TRUE(uploadsDeixados().empty());
}

namespace cliente_http_teste {
// The setter is a plain function without a user argument, so what it receives goes into a global
// that the test empties first.
std::vector<time_t> horasPostas;
int anotaHora(const struct timespec* quando) {
    horasPostas.push_back(quando->tv_sec);
    return -1;  // refused, as an unprivileged process is
}
}  // namespace cliente_http_teste

TEST(ClienteHttpSoquete, SetTimeTakesAFourDigitYearAndLeavesAnEqualClockAlone) {
    horasPostas.clear();
    vx_set_time_setter(anotaHora);
    RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 20, 30));
    // Takes day, month, year, while instanteUtc takes the year first. The clock already shows this
    // time, so the setter is not called.
    EXPECT_EQ(vx_set_time(15, 12, 2026, 10, 20, 30), 0);
    EXPECT_TRUE(horasPostas.empty());
    // Still 0 although anotaHora answers -1: the setter's refusal is not passed on to the caller.
    EXPECT_EQ(vx_set_time(1, 2, 2027, 3, 4, 5), 0);
    ASSERT_EQ(horasPostas.size(), 1u);
    EXPECT_EQ(horasPostas[0], conector_teste::instanteUtc(2027, 2, 1, 3, 4, 5));
    // Takes anotaHora out again, because the setting would outlast this test.
    vx_set_time_setter(nullptr);
}
