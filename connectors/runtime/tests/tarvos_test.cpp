/*
 * Feeds raw HTTP text to the request reader and to the pages of a web module, and checks both the
 * request that results and the exact bytes sent back. A socket pair takes the place of a network
 * connection: one end plays the client, the other goes to vx_http_new. atende carries most tests:
 * it writes the request, has vx_http_handler read it, runs a callback if that gave 0, then frees
 * the request and collects the reply. Because the request is gone once atende returns, callbacks
 * copy out whatever is checked later. The page, status and session tests share a module that
 * tarvos_free must release.
 */
#include "conector_teste.h"
#include "tarvos.h"
#include "vx_log.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace modulo_web_teste {

using conector_teste::PastaDeTrabalho;
using conector_teste::RelogioManual;

// The request freed, the host's side of the pair ended: what went back to the client; both
// ends closed.
std::string enviadoAoCliente(vx_http* r, int par[2]) {
    vx_http_free(r);
    // par[0] is still open here, so without this shutdown the loop below would wait for ever; with
    // it, recv gives 0 once the reply has been read. The request has been freed by now, so the
    // caller must not touch r again.
    shutdown(par[0], SHUT_WR);
    std::string enviado;
    char b[4096];
    ssize_t n;
    while ((n = recv(par[1], b, sizeof b, 0)) > 0) enviado.append(b, n);
    close(par[0]);
    close(par[1]);
    return enviado;
}

// A request read from `pedido` by the request reader, then `atende` run on it; gives what
// went back to the client. A small request is all written before the reader starts (so a
// clock whose sleeps pass at once cannot make it give up early); a large one from a thread.
struct Atendimento {
    // What the reading returned: 0 for a request that can be served, -1 for one already answered
    // with an error.
    int lido;
    std::string enviado;
};

// With fechaDepois the client ends its sending side after the request, so a reader wanting more
// sees the end; without it the client stays open and silent, which shows whether the reader waits
// for bytes it should not need.
template <typename Atende>
Atendimento atende(const std::string& pedido, bool fechaDepois, Atende atende) {
    int par[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, par);
    auto escreve = [&] {
        size_t feito = 0;
        // send may take just a part of the text, so it goes on from where the last call stopped.
        // MSG_NOSIGNAL turns a closed peer into an error result, where the signal would end the
        // test program.
        while (feito < pedido.size()) {
            const ssize_t n = send(par[1], pedido.data() + feito, pedido.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) break;
            feito += n;
        }
        if (fechaDepois) shutdown(par[1], SHUT_WR);
    };
    std::thread escritor;
    // Nobody reads yet at this point: a text larger than the socket's buffer would block here for
    // good, so above 65536 bytes a thread does the writing.
    if (pedido.size() <= 65536)
        escreve();
    else
        escritor = std::thread(escreve);
    vx_http* r = vx_http_new(par[0]);
    Atendimento a{};
    a.lido = vx_http_handler(r);
    // Joined before the callback and before the sockets are closed, since the thread still uses
    // par and pedido.
    if (escritor.joinable()) escritor.join();
    if (a.lido == 0) atende(r);
    a.enviado = enviadoAoCliente(r, par);
    return a;
}

// For tests that need nothing but the result of the reading.
Atendimento le(const std::string& pedido) {
    return atende(pedido, true, [](vx_http*) {});
}

// Turns a list ended by a null pointer into a vector; a null list gives an empty one. Parameters
// come as alternating names and values, headers as one line per element.
std::vector<std::string> lista(param_list l) {
    std::vector<std::string> r;
    for (int i = 0; l && l[i]; ++i) r.push_back(l[i]);
    return r;
}

// Does nothing on purpose: the tests of paths need a handler to register, not to run.
int nada(tarvos_module*, vx_http*, void*) { return 0; }

// The body of a reply written by tarvos_responseTXT.
std::string corpoTexto(const std::string& enviado) {
    // Without a blank line there is no body to speak of, and the empty text makes a later JSON
    // parse fail visibly.
    const size_t p = enviado.find("\r\n\r\n");
    return p == std::string::npos ? "" : enviado.substr(p + 4);
}

// The third field decides the type the page shows: 1 string, 2 number, 0 boolean. The table is
// shared and changes: saving on the page replaces values in it, and tarvos_free puts the defaults
// back. The row without a name ends it.
vx_getopt_entry opcoesModulo[] = {
    {0, 'x', 1, "WEBHOST", "exemplo.com.br", 0, "Host do sistema."},
    {0, 'x', 2, "WEBPORT", "443", 0, "Porta."},
    {0, 'b', 0, "bio", nullptr, 0, "Biometria."},
    {0, 's', 1, "pass", "09273", 0, "Senha."},
    {0, 'a', 1, "SENHA_ADM", "4321", 0, "Senha do administrador."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

}  // namespace modulo_web_teste

using namespace modulo_web_teste;

// Looks up a module by the first part of the path and a function by the second, with names chosen
// so that one is the beginning of another.
TEST(ModuloWeb, ModuleAndFunctionByPath) {
    tarvos_module* kelmo = tarvos_new();
    std::snprintf(kelmo->name, sizeof kelmo->name, "kelmo");
    tarvos_module* drox = tarvos_new();
    std::snprintf(drox->name, sizeof drox->name, "kelmo2");
    kelmo->next = drox;
    tarvos_server servidor{kelmo};
    vx_http_define_func(kelmo, "status", 0, nada);
    vx_http_define_func(kelmo, "status_list", 0, nada);
    tarvos_func* config = tarvos_define_func(kelmo, "config", 0, nada, nullptr);
    tarvos_func* lista2 = vx_http_define_func(drox, "lista", 1, nada);

    struct Caso {
        const char* caminho;
        tarvos_module* modulo;
        const char* funcao;
    };
    // A module needs its slash: "kelmo" alone finds none, "kelmo/" finds the module without a
    // function. Names must match whole, up to a slash, a question mark or the end: "status_lis" is
    // neither "status" nor "status_list", and "kelmo2" is not taken for "kelmo". Whatever follows
    // the function's name is ignored.
    const std::vector<Caso> casos = {
        {"kelmo", nullptr, nullptr},
        {"kelmo/", kelmo, nullptr},
        {"kelmo/config", kelmo, "config"},
        {"kelmo/config/mais", kelmo, "config"},
        {"kelmo/config?x=1", kelmo, "config"},
        {"kelmo/configx", kelmo, nullptr},
        {"kelmo/status", kelmo, "status"},
        {"kelmo/status_list", kelmo, "status_list"},
        {"kelmo/status_lis", kelmo, nullptr},
        {"kelmo/status_list/x", kelmo, "status_list"},
        {"kelmo2/lista", drox, "lista"},
        {"kelmo3/lista", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    // No socket is needed, as the path is set by hand and nothing is read or sent.
    vx_http* r = vx_http_new(-1);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caminho);
        vx_http_redefine_path(r, c.caminho);
        tarvos_module* m = tarvos_get_module(&servidor, r);
        EXPECT_EQ(m, c.modulo);
        tarvos_func* f = m ? tarvos_get_method(r, m) : nullptr;
        EXPECT_STREQ(f ? f->name : nullptr, c.funcao);
    }
    vx_http_redefine_path(r, "kelmo/config");
    EXPECT_EQ(tarvos_get_method(r, kelmo), config);
    EXPECT_EQ(tarvos_get_method(nullptr, kelmo), nullptr);
    vx_http_redefine_path(r, "kelmo2/lista");
    EXPECT_EQ(tarvos_get_method(r, drox), lista2);
    vx_http_free(r);

    EXPECT_EQ(vx_tarvos_count(&servidor), 2);
    EXPECT_EQ(vx_tarvos_index(&servidor, 1), drox);
    EXPECT_EQ(vx_tarvos_index(&servidor, 2), nullptr);
    // Position 5 is the "2" of "kelmo2" and the ending NUL of "kelmo", so the callback gives 1 for
    // one module out of two.
    EXPECT_EQ(vx_tarvos_iter(&servidor, [](tarvos_module* m, void*) { return m->name[5] == '2' ? 1 : 0; }, nullptr), 1);
    EXPECT_STREQ(kelmo->description, "---");
    // A null argument leaves the field as it was, here the "---" a new module starts with.
    tarvos_define_info(kelmo, "Kelmo", nullptr, "kelmo.png");
    EXPECT_STREQ(kelmo->title, "Kelmo");
    EXPECT_STREQ(kelmo->description, "---");
    EXPECT_STREQ(kelmo->icon, "kelmo.png");
    const int antes = vx_mem_count();
    tarvos_free(kelmo);
    tarvos_free(drox);
    EXPECT_EQ(vx_mem_count(), antes - 8);  // two modules, their versions and four functions
}

TEST(ModuloWeb, RequestLineHeadersCookiesAndBody) {
    vx_http lido{};
    std::vector<std::string> consulta, cookies, corpo, cabecalhos;
    // Copying the struct copies just its pointers, and atende frees the request before the checks.
    // So the lists are turned into vectors and the path, query and body duplicated; the remaining
    // pointers in lido must not be followed.
    auto copia = [&](vx_http* r) {
        lido = *r;
        consulta = lista(r->query_params);
        cookies = lista(r->cookie_params);
        corpo = lista(r->body_params);
        cabecalhos = lista(r->headers);
        lido.path = vx_strdup(r->path);
        lido.query = r->query ? vx_strdup(r->query) : nullptr;
        lido.body = r->body ? vx_strdup(r->body) : nullptr;
    };
    // The client stays open here: the reader has to stop after the 7 bytes announced and not wait
    // for the end of the connection.
    Atendimento a = atende("POST /kelmo/config/a%20b?ext=1&n=%41 HTTP/1.1\r\nHost: h\r\nCookie: s=abc; t=2\r\n"
                           "Content-Length: 7\r\n\r\nv=1&w=2",
                           false, copia);
    EXPECT_EQ(a.lido, 0);
    EXPECT_EQ(a.enviado, "");
    EXPECT_EQ(lido.post, 1);
    // The path loses its leading slash and has %20 decoded. The query text stays as sent, with
    // %41, while the parameters taken from it are decoded to "A".
    EXPECT_EQ(conector_teste::toma(lido.path), "kelmo/config/a b");
    EXPECT_EQ(conector_teste::toma(lido.query), "ext=1&n=%41");
    EXPECT_EQ(consulta, (std::vector<std::string>{"ext", "1", "n", "A"}));
    EXPECT_EQ(cookies, (std::vector<std::string>{"s", "abc", "t", "2"}));
    EXPECT_EQ(lido.body_length, 7);
    EXPECT_EQ(conector_teste::toma(lido.body), "v=1&w=2");
    EXPECT_EQ(corpo, (std::vector<std::string>{"v", "1", "w", "2"}));
    // The request line counts as the first of the headers, followed by the three named ones.
    ASSERT_EQ(cabecalhos.size(), 4u);
    EXPECT_EQ(cabecalhos[0].rfind("POST /kelmo/config/a%20b?ext=1&n=%41 HTTP/1.1", 0), 0u);
    EXPECT_EQ(cabecalhos[3], "Content-Length: 7");

    a = atende("GET / HTTP/1.1\r\n\r\n", true, copia);
    EXPECT_EQ(a.lido, 0);
    EXPECT_EQ(lido.post, 0);
    // The root path is an empty text, not null, whereas a missing query or body is null.
    EXPECT_EQ(conector_teste::toma(lido.path), "");
    EXPECT_EQ(lido.query, nullptr);
    EXPECT_TRUE(consulta.empty());
    EXPECT_EQ(lido.body, nullptr);

    // The largest body taken.
    const std::string grande(VX_HTTP_MAX_BODY, 'x');
    // The length written out here equals VX_HTTP_MAX_BODY, so this is the last size accepted. It
    // is also beyond 65536 bytes, so atende writes it from its thread.
    a = atende("POST /m/f HTTP/1.1\r\nContent-Length: 1048576\r\n\r\n" + grande, true, copia);
    EXPECT_EQ(a.lido, 0);
    EXPECT_EQ(lido.body_length, VX_HTTP_MAX_BODY);
    EXPECT_EQ(conector_teste::toma(lido.path), "m/f");
    EXPECT_EQ(conector_teste::toma(lido.body).size(), grande.size());
}

TEST(ModuloWeb, UnreadableRequestsGetTheBadRequestReplyAndBodiesBeyondTheCapContentTooLarge) {
    const std::string resposta400 = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.";
    const std::string resposta413 =
        "HTTP/1.1 413 Content Too Large\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Muito Grande.";
    std::string muitos = "GET /m/f HTTP/1.1\r\n";
    // With "<=" this makes one line more than the limit, 101, which is refused; cemLinhas below
    // has exactly 100 and is accepted at the end of the test.
    for (int i = 0; i <= VX_HTTP_MAX_HEADERS; ++i) muitos += "X-" + std::to_string(i) + ": 1\r\n";
    std::string cemLinhas = "GET /m/f HTTP/1.1\r\n";
    for (int i = 0; i < VX_HTTP_MAX_HEADERS; ++i) cemLinhas += "X-" + std::to_string(i) + ": 1\r\n";
    // All of these must give the same 400 reply, byte for byte. The client closes its side after
    // each, so a short body is seen as cut off and not as late.
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"nothing", ""},
        {"short line", "GET\r\n"},
        {"no slash", "GET index\r\n\r\n"},
        {"negative length", "POST /m/f HTTP/1.1\r\nContent-Length: -1\r\n\r\n"},
        {"length no number", "POST /m/f HTTP/1.1\r\nContent-Length: doze\r\n\r\n"},
        {"body shorter than its length", "POST /m/f HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc"},
        {"101 header lines", muitos + "\r\n"},
        {"request line too long", "GET /" + std::string(VX_HTTP_MAX_LINE, 'a') + " HTTP/1.1\r\n\r\n"},
        // Two lengths that differ, whichever comes last: the body holds enough for either.
        {"lengths 10 then 3", "POST /m/f HTTP/1.1\r\nContent-Length: 10\r\nContent-Length: 3\r\n\r\nabcdefghij"},
        {"lengths 3 then 10", "POST /m/f HTTP/1.1\r\nContent-Length: 3\r\ncontent-length: 10\r\n\r\nabcdefghij"},
        // A NUL would cut the path: this is no name of index.html.
        {"NUL in the path", "GET /index.html%00.txt HTTP/1.1\r\n\r\n"},
        {"NUL in a folder of the path", "GET /m%00/f HTTP/1.1\r\n\r\n"},
    };
    for (const auto& [nome, pedido] : casos) {
        SCOPED_TRACE(nome);
        bool chamado = false;
        const Atendimento a = atende(pedido, true, [&](vx_http*) { chamado = true; });
        EXPECT_EQ(a.lido, -1);
        EXPECT_FALSE(chamado);
        EXPECT_EQ(a.enviado, resposta400);
    }
    // The first two are above the limit, the second by a single byte. The third has a blank after
    // the number, and the last does not fit any 64-bit integer: both must still count as too
    // large, not as unreadable.
    for (const char* comprimento : {"2097152", "1048577", "1048577 ", "99999999999999999999999999"}) {
        SCOPED_TRACE(comprimento);
        bool chamado = false;
        const Atendimento a = atende(std::string("POST /m/f HTTP/1.1\r\nContent-Length: ") + comprimento + "\r\n\r\nabc",
                                     true, [&](vx_http*) { chamado = true; });
        EXPECT_EQ(a.lido, -1);
        EXPECT_FALSE(chamado);
        EXPECT_EQ(a.enviado, resposta413);
    }
    // The other side of the limit on headers: 100 lines are read without complaint.
    EXPECT_EQ(le(cemLinhas + "\r\n").lido, 0);
}

TEST(ModuloWeb, TwoDifferingLengthsAreRefusedWithoutWaitingForTheBody) {
    // The client keeps its side open: the reply comes before any wait on a body.
    const std::string resposta400 = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.";
    for (const char* comprimentos : {"Content-Length: 3\r\nContent-Length: 10\r\n", "Content-Length: 10\r\nContent-Length: 3\r\n"}) {
        SCOPED_TRACE(comprimentos);
        bool chamado = false;
        // Just three body bytes are sent. If the reader trusted the length of 10, it would wait
        // and end with a timeout, not with this 400.
        const Atendimento a = atende(std::string("POST /m/f HTTP/1.1\r\n") + comprimentos + "\r\nabc", false,
                                     [&](vx_http*) { chamado = true; });
        EXPECT_EQ(a.lido, -1);
        EXPECT_FALSE(chamado);
        EXPECT_EQ(a.enviado, resposta400);
    }
    // The same length twice is one length.
    vx_http lido{};
    // Equal lengths do not contradict each other, so the request is read and its three bytes
    // become the body.
    const Atendimento a = atende("POST /m/f HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nv=1", true,
                                 [&](vx_http* r) {
                                     lido.body_length = r->body_length;
                                     lido.body = vx_strdup(r->body ? r->body : "(null)");
                                 });
    EXPECT_EQ(a.lido, 0);
    EXPECT_EQ(lido.body_length, 3);
    EXPECT_EQ(conector_teste::toma(lido.body), "v=1");
}

TEST(ModuloWeb, ACodedBodyIsRefusedAsNotImplemented) {
    const std::string resposta501 =
        "HTTP/1.1 501 Not Implemented\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nNao Implementado.";
    // A length beside the coding does not help, nor does the method matter: the header alone leads
    // to the 501. The name is matched in any case and without a blank after the colon.
    const std::vector<std::pair<const char*, std::string>> casos = {
        {"chunked POST", "POST /m/config HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n7\r\nNOME=ze\r\n0\r\n\r\n"},
        {"chunked with a length", "POST /m/f HTTP/1.1\r\nContent-Length: 7\r\nTransfer-Encoding: chunked\r\n\r\nNOME=ze"},
        {"another coding, any case", "POST /m/f HTTP/1.1\r\ntransfer-encoding:gzip\r\n\r\n"},
        {"on a GET", "GET /m/f HTTP/1.1\r\nTRANSFER-ENCODING: chunked\r\n\r\n0\r\n\r\n"},
    };
    for (const auto& [nome, pedido] : casos) {
        SCOPED_TRACE(nome);
        bool chamado = false;
        // Left open by the client, so the refusal has to come from the headers and not from the
        // end of the connection.
        const Atendimento a = atende(pedido, false, [&](vx_http*) { chamado = true; });
        EXPECT_EQ(a.lido, -1);
        EXPECT_FALSE(chamado);
        EXPECT_EQ(a.enviado, resposta501);
    }
}

TEST(ModuloWeb, HeaderNamesAreReadInAnyCase) {
    std::vector<std::string> cookies, corpo;
    // "content-length:7" also lacks the blank after its colon. If it were missed, the body
    // parameters would be empty; if COOKIE were missed, the cookies would be.
    const Atendimento a = atende("POST /m/f HTTP/1.1\r\ncontent-length:7\r\nCOOKIE: s=abc; t=2\r\n\r\nv=1&w=2", true,
                                 [&](vx_http* r) {
                                     cookies = lista(r->cookie_params);
                                     corpo = lista(r->body_params);
                                 });
    EXPECT_EQ(a.lido, 0);
    EXPECT_EQ(corpo, (std::vector<std::string>{"v", "1", "w", "2"}));
    EXPECT_EQ(cookies, (std::vector<std::string>{"s", "abc", "t", "2"}));
}

TEST(ModuloWeb, AnOverlongHeaderLineIsRefusedNotTakenForTheEnd) {
    const std::string resposta431 =
        "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.";
    // The long line comes once as the last thing sent and once followed by another header and a
    // proper end. If it were taken for the end of the head, the request would be accepted in
    // either form.
    for (const char* depois : {"\r\n", "\r\nHost: h\r\n\r\n"}) {
        bool chamado = false;
        const Atendimento a = atende("GET /m/f HTTP/1.1\r\nX-Longo: " + std::string(5000, 'a') + depois, true,
                                     [&](vx_http*) { chamado = true; });
        EXPECT_EQ(a.lido, -1);
        EXPECT_FALSE(chamado);
        EXPECT_EQ(a.enviado, resposta431);
    }
    // The longest line taken: 4095 bytes with its line end.
    EXPECT_EQ(le("GET /m/f HTTP/1.1\r\nX: " + std::string(4090, 'a') + "\r\n\r\n").lido, 0);
}

TEST(ModuloWeb, AHeadThatDoesNotArriveInTimeGetsTimeout) {
    // A request line and one header, then nothing: the client never ends its head.
    for (const std::string parte : {"", "GET /m/f HTTP/1.1\r\n", "GET /m/f HTTP/1.1\r\nHost: h\r\n"}) {
        SCOPED_TRACE(parte);
        int par[2];
        // The pair is made by hand because atende offers no place to set header_seconds between
        // creating the request and reading it.
        socketpair(AF_UNIX, SOCK_STREAM, 0, par);
        send(par[1], parte.data(), parte.size(), MSG_NOSIGNAL);
        vx_http* r = vx_http_new(par[0]);
        // There is no manual clock in this test, so the limit is cut to one second to keep the
        // three real waits short.
        r->header_seconds = 1;
        EXPECT_EQ(vx_http_handler(r), -1);
        EXPECT_EQ(enviadoAoCliente(r, par),
                  "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nTempo Esgotado.");
    }
}

namespace modulo_web_teste {

// What a reading left in the request, as one text to compare.
std::string retrato(vx_http* r) {
    std::string t = std::to_string(r->post) + "|" + (r->path ? r->path : "(null)") + "|" + (r->query ? r->query : "(null)");
    for (const std::string& h : lista(r->headers)) t += "|" + h;
    for (const std::string& c : lista(r->cookie_params)) t += "|c:" + c;
    t += "|" + std::to_string(r->body_length) + "|" + (r->body ? r->body : "(null)");
    return t;
}

// The request read as a host reading heads itself reads it: its bytes given to the scan `passo`
// at a time until the head is done (or all are given, as when the client closes), the head read
// from memory and the rest, the body, from the socket.
Atendimento atendeDaMemoria(const std::string& pedido, size_t passo, std::string* lido) {
    vx_http_head_scan scan{};
    int cabeca = 0;
    // The scan is given the text from its start each time, with a growing length, not just the new
    // piece: steps of 7 hand it 7, 14, 21 bytes and so on, the last one cut to the size of the
    // request. The last result is where the head ends and the text is split. An empty request
    // never enters the loop and leaves it at 0.
    for (size_t dado = 0; !scan.done && dado < pedido.size();) {
        dado = std::min(pedido.size(), dado + passo);
        cabeca = vx_http_head_scan_take(&scan, pedido.data(), static_cast<int>(dado));
    }
    int par[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, par);
    std::thread escritor([&] {
        // Only what lies beyond the head goes through the socket. A scan that took a byte too many
        // would leave the body short, and the comparison would show it.
        const std::string resto = pedido.substr(cabeca);
        for (size_t feito = 0; feito < resto.size();) {
            const ssize_t n = send(par[1], resto.data() + feito, resto.size() - feito, MSG_NOSIGNAL);
            if (n <= 0) break;
            feito += n;
        }
        shutdown(par[1], SHUT_WR);
    });
    vx_http* r = vx_http_new(par[0]);
    Atendimento a{};
    a.lido = vx_http_handler_head(r, pedido.data(), cabeca);
    // The head and the body are separate calls here, so the body is read only after the head was
    // accepted; a refused head has already been answered.
    if (a.lido == 0) a.lido = vx_http_read_body(r);
    escritor.join();
    if (a.lido == 0) *lido = retrato(r);
    a.enviado = enviadoAoCliente(r, par);
    return a;
}

}  // namespace modulo_web_teste

// A host that reads heads in its own loop hands them over whole: read from memory, each gives
// what it gives read from its socket, the same reply or the same request, however its bytes
// came in; the scan never takes a byte of the body.
TEST(ModuloWeb, AHeadReadByTheHostItselfIsReadAsFromItsSocket) {
    std::string muitos = "GET /m/f HTTP/1.1\r\n";
    for (int i = 0; i <= VX_HTTP_MAX_HEADERS; ++i) muitos += "X-" + std::to_string(i) + ": 1\r\n";
    std::string cem = "GET /m/f HTTP/1.1\r\n";
    for (int i = 0; i < VX_HTTP_MAX_HEADERS; ++i) cem += "X-" + std::to_string(i) + ": 1\r\n";
    // Chosen for the places where the two ways of reading could part: bare line feeds, a second
    // request right after the first, blanks and carriage returns in odd spots, a NUL in the path,
    // and heads cut off before their end. Sizes sit on the limits: 4090 and 4091 letters make
    // header lines of 4095 and 4096 bytes, and VX_HTTP_MAX_LINE - 16 letters plus the 16 other
    // bytes make a request line of exactly VX_HTTP_MAX_LINE.
    const std::vector<std::string> pedidos = {
        "POST /kelmo/config/a%20b?ext=1&n=%41 HTTP/1.1\r\nHost: h\r\nCookie: s=abc; t=2\r\nContent-Length: 7\r\n\r\nv=1&w=2",
        "GET / HTTP/1.1\r\n\r\n",
        "GET /m/f HTTP1.1\n\nGET /outro HTTP/1.1\r\n\r\n",
        "GET /m/f HTTP/1.1\r\nX:\nHost: h\r\n \r\n",
        "GET /m/f HTTP/1.0\r\nHost: h\r\n",  // closed before its end
        "GET /m/f HTT",
        "",
        "GET\r\n",
        "GE\r\n\r\n",
        "GET index\r\n\r\n",
        "GET /index.html%00.txt HTTP/1.1\r\n\r\n",
        // A carriage return inside the request line reads as a blank: what follows is no path.
        "GET /a\r%00 HTTP/1.1\r\nX: 1\r\n\r\n",
        "GET /a" + std::string(1, '\0') + " HTTP/1.1\r\n\r\n",
        "POST /m/f HTTP/1.1\r\nContent-Length: -1\r\n\r\n",
        "POST /m/f HTTP/1.1\r\nContent-Length: 10\r\nContent-Length: 3\r\n\r\nabcdefghij",
        "POST /m/f HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc",
        "POST /m/f HTTP/1.1\r\nContent-Length: 2097152\r\n\r\nabc",
        "POST /m/f HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "GET /m/f HTTP/1.1\r\nX-Nota : a\r\n\r\n",
        "GET /m/f HTTP/1.1\r\nX-Nota: a\r\n b\r\n\r\n",
        "GET /m/f HTTP/1.1\r\n\r\r\n\r\n",
        "GET /m/f HTTP/1.1\r\nX-Longo: " + std::string(5000, 'a') + "\r\n\r\n",
        "GET /m/f HTTP/1.1\r\nX: " + std::string(4090, 'a') + "\r\n\r\n",
        "GET /m/f HTTP/1.1\r\nX: " + std::string(4091, 'a') + "\r\n\r\n",
        "GET /" + std::string(VX_HTTP_MAX_LINE, 'a') + " HTTP/1.1\r\n\r\n",
        "GET /" + std::string(VX_HTTP_MAX_LINE - 16, 'a') + " HTTP/1.1\r\n\r\n",
        muitos + "\r\n",
        cem + "\r\n",
    };
    for (const std::string& pedido : pedidos) {
        SCOPED_TRACE(pedido.substr(0, 60));
        std::string doSoquete, daMemoria;
        // Sets the expected result. For a refused request the callback does not run and doSoquete
        // stays empty.
        const Atendimento a = atende(pedido, true, [&](vx_http* r) { doSoquete = retrato(r); });
        // Byte by byte, in sevens, and all at once; the + 1 keeps the last step above zero even
        // for the empty request.
        for (const size_t passo : {size_t{1}, size_t{7}, pedido.size() + 1}) {
            // Above 100000 bytes one call per byte is left out; the other two steps still cover
            // such a request.
            if (passo == 1 && pedido.size() > 100000) continue;
            SCOPED_TRACE(passo);
            // atendeDaMemoria does not touch the text when it refuses, so a result of the step
            // before would otherwise remain and be compared.
            daMemoria.clear();
            const Atendimento b = atendeDaMemoria(pedido, passo, &daMemoria);
            EXPECT_EQ(b.lido, a.lido);
            EXPECT_EQ(b.enviado, a.enviado);
            EXPECT_EQ(daMemoria, doSoquete);
        }
    }
}

// The body has its 30 seconds: short of its length then, it is timed out (408); cut short by
// the client, unreadable (400).
TEST(ModuloWeb, ABodyNotWholeWithinItsTimeGetsTimeout) {
    // Sleeps on this clock pass at once, so the 30 seconds are counted without being waited for.
    conector_teste::RelogioManual relogio(1800000000);
    const std::string pedido = "POST /m/f HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc";
    const Atendimento a = atende(pedido, false, [](vx_http*) {});
    EXPECT_EQ(a.lido, -1);
    EXPECT_EQ(a.enviado, "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nTempo Esgotado.");
    // Checks that the time was really given: the clock must have moved at least 30000 ms from its
    // start of 1800000000 seconds.
    EXPECT_GE(relogio.milissegundos() - 1800000000LL * 1000, 30000);
    EXPECT_EQ(atende(pedido, true, [](vx_http*) {}).enviado,
              "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.");
}

TEST(ModuloWeb, PrintfSendsOneChunkPerCall) {
    const Atendimento a = atende("GET /m/f HTTP/1.1\r\n\r\n", true, [](vx_http* r) {
        // The result is the length of the text, 5, without the size line and line ends sent around
        // it.
        EXPECT_EQ(vx_http_printf(r, "%s-%d", "ab", 12), 5);
        // An empty text must send nothing: in chunked coding a chunk of size zero means the end of
        // the body. The same holds for an empty format below.
        EXPECT_EQ(vx_http_printf(r, "%s", ""), 0);
        const char* vazio = "";
        EXPECT_EQ(vx_http_printf(r, vazio), 0);
        EXPECT_EQ(vx_http_printf(r, "%s", std::string(26, 'z').c_str()), 26);
    });
    // Sizes are written in hexadecimal, so 26 letters are announced as 1A. The two empty calls
    // left no trace, and no closing chunk is sent by these calls.
    EXPECT_EQ(a.enviado, "5\r\nab-12\r\n1A\r\n" + std::string(26, 'z') + "\r\n");
}

TEST(ModuloWeb, ConfigurationPageShowsAndSavesTheOptions) {
    PastaDeTrabalho pasta;
    // Taken before the module exists, to be compared after tarvos_free: the values saved in
    // between are copies the module has to release.
    const int blocosAntes = vx_mem_count();
    tarvos_module* m = tarvos_new();
    std::snprintf(m->name, sizeof m->name, "kelmo");
    const std::string ini = pasta.em("acesso.ini");
    tarvos_func* f = tarvos_define_conf(m, opcoesModulo, ini.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, "config");
    EXPECT_EQ(f->flag, 0);
    // Calls the page directly, so the paths in the requests below do not choose it; their query
    // and body are what counts.
    auto chama = [&](vx_http* r) { f->handler(m, r, f->user); };

    // The last two options have values in the table, yet the page must show them empty. An option
    // with a null value, like "bio", is shown as an empty text too.
    const nlohmann::json linhas = nlohmann::json::array({
        {{"name", "WEBHOST"}, {"type", "string"}, {"hint", "Host do sistema."}, {"value", "exemplo.com.br"}},
        {{"name", "WEBPORT"}, {"type", "number"}, {"hint", "Porta."}, {"value", "443"}},
        {{"name", "bio"}, {"type", "boolean"}, {"hint", "Biometria."}, {"value", ""}},
        {{"name", "pass"}, {"type", "string"}, {"hint", "Senha."}, {"value", ""}},
        {{"name", "SENHA_ADM"}, {"type", "string"}, {"hint", "Senha do administrador."}, {"value", ""}},
    });
    Atendimento a = atende("GET /kelmo/config HTTP/1.1\r\n\r\n", true, chama);
    EXPECT_EQ(a.enviado.rfind("Content-Type: text/plain\r\nContent-Length: ", 0), 0u);
    EXPECT_EQ(nlohmann::json::parse(corpoTexto(a.enviado)), linhas);
    a = atende("GET /kelmo/config?ext=1 HTTP/1.1\r\n\r\n", true, chama);
    // A non-empty "ext" wraps the rows in an object with a success mark; an empty one, as in the
    // next request, gives the plain array.
    EXPECT_EQ(nlohmann::json::parse(corpoTexto(a.enviado)), (nlohmann::json{{"success", "true"}, {"itens", linhas}}));
    a = atende("GET /kelmo/config?ext= HTTP/1.1\r\n\r\n", true, chama);
    EXPECT_EQ(nlohmann::json::parse(corpoTexto(a.enviado)), linhas);

    // An empty field means unchanged: WEBPORT and pass keep their values, which matters for pass
    // because the page never shows it and a form would send it back empty. The unknown name is
    // skipped.
    const std::string corpo = "WEBHOST=outro.com.br&WEBPORT=&pass=&desconhecido=1";
    a = atende("POST /kelmo/config HTTP/1.1\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo,
               true, chama);
    // Compared as text, since its single quotes are not valid JSON; the 18 is its length in bytes.
    EXPECT_EQ(a.enviado, "Content-Type: text/plain\r\nContent-Length: 18\r\n\r\n{'success':'true'}");
    EXPECT_STREQ(opcoesModulo[0].value, "outro.com.br");
    EXPECT_STREQ(opcoesModulo[1].value, "443");
    EXPECT_STREQ(opcoesModulo[3].value, "09273");
    const std::string gravado = conector_teste::leArquivo(ini);
    // The file gets the whole table in its order, not just what changed, with "bio" as an empty
    // value. The password is written out in full, hence the check that only the owner may read or
    // write the file.
    EXPECT_NE(gravado.find("\nWEBHOST=outro.com.br\nWEBPORT=443\nbio=\npass=09273\n"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat(ini.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);

    // A non-empty value does replace the password, and the page read afterwards still shows it
    // empty.
    a = atende("POST /kelmo/config HTTP/1.1\r\nContent-Length: 9\r\n\r\npass=1234", true, chama);
    EXPECT_STREQ(opcoesModulo[3].value, "1234");
    a = atende("GET /kelmo/config HTTP/1.1\r\n\r\n", true, chama);
    EXPECT_EQ(nlohmann::json::parse(corpoTexto(a.enviado))[3]["value"], "");
    // A type number outside the known ones falls back to string.
    EXPECT_EQ(tarvos_config_get_type(7), std::string("string"));
    tarvos_free(m);
    // The module's copies of the values went with it; the table is back to its defaults.
    EXPECT_EQ(vx_mem_count(), blocosAntes);
    EXPECT_STREQ(opcoesModulo[0].value, "exemplo.com.br");
    EXPECT_STREQ(opcoesModulo[3].value, "09273");
}

namespace modulo_web_teste {
// One column "n" holding the row numbers from 0, so tabela(2) gives "0" and "1" and tabela(0) has
// a column but no rows. The tests pass the result to tarvos_update_status and do not free it
// afterwards.
result* tabela(int linhas) {
    result* rs = result_new();
    result_column_add(rs, "n");
    for (int i = 0; i < linhas; ++i) {
        result_row_add(rs);
        result_row_set_value(rs, "n", std::to_string(i).c_str());
    }
    return rs;
}
}  // namespace modulo_web_teste

// Follows three pages over time: A is made at 08:00:00, B 100 seconds later and C at 09:00:50. Old
// pages are dropped when some page is updated, so the clock is moved before each update.
TEST(ModuloWeb, StatusPagesAgeOutButTheNewest) {
    const time_t inicio = conector_teste::instanteUtc(2026, 12, 15, 8, 0, 0);
    RelogioManual relogio(inicio);
    tarvos_module* m = tarvos_new();
    std::snprintf(m->name, sizeof m->name, "kelmo");
    // Without a result there is nothing to show: the call gives -1.
    EXPECT_EQ(tarvos_update_status(m, "A", nullptr), -1);
    EXPECT_EQ(tarvos_update_status(m, "A", tabela(1)), 0);
    vx_sleep(100 * 1000);
    EXPECT_EQ(tarvos_update_status(m, "B", tabela(2)), 0);
    vx_sleep(3550 * 1000);
    // A is 3650 s old, B 3550 s: only A goes.
    EXPECT_EQ(tarvos_update_status(m, "C", tabela(0)), 0);
    tarvos_func* lista = nullptr;
    tarvos_func* json = nullptr;
    // The test never defined these two functions; they are on the module because a status was
    // updated, and they are looked up by name in its list.
    for (tarvos_func* f = m->funcs; f; f = f->next) {
        if (std::strcmp(f->name, "status_list") == 0) lista = f;
        if (std::strcmp(f->name, "status_json") == 0) json = f;
    }
    ASSERT_NE(lista, nullptr);
    ASSERT_NE(json, nullptr);
    Atendimento a = atende("GET /kelmo/status_list HTTP/1.1\r\n\r\n", true,
                           [&](vx_http* r) { lista->handler(m, r, lista->user); });
    // The newest page comes first, and each row holds the path at which its table can be read. A
    // page without rows is still listed, with "0".
    EXPECT_EQ(nlohmann::json::parse(corpoTexto(a.enviado)),
              nlohmann::json::parse(R"([{"title":"C","last_update":"15/12/2026 09:00:50","rows":"0",
                                         "path":"kelmo/status_json/C"},
                                        {"title":"B","last_update":"15/12/2026 08:01:40","rows":"2",
                                         "path":"kelmo/status_json/B"}])"));
    a = atende("GET /kelmo/status_json/B HTTP/1.1\r\n\r\n", true, [&](vx_http* r) { json->handler(m, r, json->user); });
    EXPECT_EQ(nlohmann::json::parse(corpoTexto(a.enviado)), nlohmann::json::parse(R"([{"n":"0"},{"n":"1"}])"));
    // A page that has aged out sends nothing at all, not even an empty list.
    a = atende("GET /kelmo/status_json/A HTTP/1.1\r\n\r\n", true, [&](vx_http* r) { json->handler(m, r, json->user); });
    EXPECT_EQ(a.enviado, "");

    // Updating a page keeps it; the newest page stays however old.
    vx_sleep(100 * 1000);
    // At this point B becomes the newest. After 4000 more seconds C is updated and takes that
    // place, so B, now too old, goes and one page is left.
    EXPECT_EQ(tarvos_update_status(m, "B", tabela(3)), 0);
    vx_sleep(4000 * 1000);
    EXPECT_EQ(tarvos_update_status(m, "C", tabela(1)), 0);
    int paginas = 0;
    for (tarvos_status* p = m->status; p; p = p->next) ++paginas;
    EXPECT_EQ(paginas, 1);
    EXPECT_STREQ(m->status->title, "C");
    // Nothing is removed, as the one page left is the newest.
    EXPECT_EQ(tarvos_status_clean(m), 0);
    tarvos_free(m);
}

TEST(ModuloWeb, SessionsKeepVariablesAndEndWhenIdle) {
    RelogioManual relogio(1000000);
    tarvos_module* m = tarvos_new();
    // Without an id no session is made. With an id not seen before, the same call creates one, as
    // the next line shows.
    EXPECT_EQ(vx_tarvos_session_get(m, nullptr, 0), nullptr);
    tarvos_session* s1 = vx_tarvos_session_get(m, "s1", 0);
    EXPECT_STREQ(s1->id, "s1");
    EXPECT_EQ(vx_tarvos_session_add(m, "s1", "usuario", "ana"), 0);
    // A second value under the same name replaces the first; a name never set reads as an empty
    // text, not as null.
    EXPECT_EQ(vx_tarvos_session_add(m, "s1", "usuario", "bia"), 0);
    EXPECT_STREQ(vx_tarvos_session_get_var(m, "s1", "usuario"), "bia");
    EXPECT_STREQ(vx_tarvos_session_get_var(m, "s1", "falta"), "");
    EXPECT_EQ(vx_tarvos_session_get(m, "s1", 0), s1);
    // Times since the start: s1 was last used at 0, s2 is made at 50 and s3 asked for at 70.
    vx_sleep(50 * 1000);
    vx_tarvos_session_get(m, "s2", 0);
    vx_sleep(20 * 1000);
    // s1 idle 70 s, s2 20 s: a limit of 60 s ends s1 only.
    vx_tarvos_session_get(m, "s3", 60);
    // s2 and s3 remain, with s2 in front: new sessions go to the end of the list.
    EXPECT_EQ(vx_slist_length(m->sessions), 2);
    EXPECT_STREQ(static_cast<tarvos_session*>(m->sessions->data)->id, "s2");
    // A variable of a session that has ended reads as empty, just like one that was never set.
    EXPECT_STREQ(vx_tarvos_session_get_var(m, "s1", "usuario"), "");
    tarvos_free(m);
}
