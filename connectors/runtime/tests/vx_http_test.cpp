/*
 * Tests the HTTP helpers without a listening server. Socket pairs stand in for the client
 * connection: one end goes to the function under test, and the other supplies the request or
 * collects the reply. Files are served from a temporary folder whose root has a sibling file
 * outside it, so the tests can tell what stays under the root from what leaves it. Replies are
 * compared byte by byte, headers included.
 */
#include "conector_teste.h"
#include "tarvos.h"
#include "vx_http.h"
#include "vx_log.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace servidor_http_teste {

using conector_teste::PastaDeTrabalho;

// Everything the function under test sent on its end of a socket pair.
template <typename Envia>
std::string enviado(Envia envia) {
    int par[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, par);
    // Nothing reads until envia returns, so the whole reply has to fit in the socket's buffer; a
    // larger one would block here.
    envia(par[0]);
    // Closing the sending end lets the recv loop see end of file. Left open, the loop would wait
    // forever after the last byte.
    close(par[0]);
    std::string r;
    char b[4096];
    ssize_t n;
    while ((n = recv(par[1], b, sizeof b, 0)) > 0) r.append(b, n);
    close(par[1]);
    return r;
}

void escreve(const std::string& caminho, const std::string& texto) {
    // Binary mode keeps the size on disk equal to the text's size, which the expected
    // Content-Length values depend on. The stream closes on return, so the file is complete before
    // it is served.
    std::ofstream f(caminho, std::ios::binary);
    f << texto;
}

}  // namespace servidor_http_teste

using namespace servidor_http_teste;

TEST(ServidorHttpAjudas, MimeTypesByEnding) {
    // The match is on the end of the whole text and needs no dot: plain "doc" counts as a Word
    // file. Endings not recognised fall back to application/octet-stream.
    const std::vector<std::pair<const char*, const char*>> casos = {
        {"index.html", "text/html"},      {"page.htm", "text/html"},         {"carta.rtf", "application/rtf"},
        {"fonte.c", "text/plain"},        {"sem_extensao", "application/octet-stream"},
        {"foto.JPG", "application/octet-stream"},  // case-sensitive
        {"doc", "application/msword"},    {"musica.mp3", "audio/mpeg"},      {"estilo.css", "text/css"},
        {"filme.qt", "video/quicktime"},  {"pacote.arj", "application/x-arj"}, {"codigo.cpp", "text/plain"},
    };
    for (const auto& [caminho, tipo] : casos) EXPECT_STREQ(vx_http_get_mime(caminho), tipo) << caminho;
}

TEST(ServidorHttpAjudas, ParametersByNameAndOccurrence) {
    char repetido[] = "k=1&j=2&k=3";
    param_list l = tokenizer_params(repetido);
    // The last argument counts occurrences of the same name from 0, so k number 1 is the third
    // pair. A missing name, a missing occurrence or a null list gives an empty text rather than
    // null.
    EXPECT_STREQ(vx_http_get_param(l, "k", 0), "1");
    EXPECT_STREQ(vx_http_get_param(l, "k", 1), "3");
    EXPECT_STREQ(vx_http_get_param(l, "k", 2), "");
    EXPECT_STREQ(vx_http_get_param(l, "falta", 0), "");
    EXPECT_STREQ(vx_http_get_param(nullptr, "k", 0), "");
    vx_free(l);
}

TEST(ServidorHttpAjudas, HeaderLinesLoseOnlyTheirLineEnds) {
    int par[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, par);
    const std::string cab = "Host: x\r\nSo-LF: y\nCookie: a=1\r\n\r\nresto";
    // The second line ends in a bare LF on purpose. The peer stays open during the call, so
    // reading cannot count on end of file, and "resto" after the blank line is not part of the
    // headers.
    send(par[1], cab.data(), cab.size(), 0);
    char linha[4096];
    char** lista = nullptr;
    char** r = vx_http_get_headers(par[0], &lista, linha);
    EXPECT_EQ(r, lista);
    // Slot 0 stays null and the headers start at 1, up to the next null. A loop that began at 0
    // would stop at once and free nothing.
    EXPECT_EQ(r[0], nullptr);
    EXPECT_STREQ(r[1], "Host: x");
    EXPECT_STREQ(r[2], "So-LF: y");
    EXPECT_STREQ(r[3], "Cookie: a=1");
    EXPECT_EQ(r[4], nullptr);
    for (int i = 1; r[i]; ++i) vx_free(r[i]);
    vx_free(r);
    close(par[0]);
    close(par[1]);
}

TEST(ServidorHttpAjudas, StaticFilesOnlyFromUnderTheRoot) {
    PastaDeTrabalho pasta;
    const std::string raiz = pasta.em("www");
    std::filesystem::create_directories(raiz + "/sub");
    escreve(raiz + "/sub/pagina.html", "<p>ola</p>");
    escreve(pasta.em("segredo.txt"), "nao deve sair");
    // One link leads out of the root and the other to a file inside it. Only the second may be
    // served, so the target decides and not the link's own location.
    std::filesystem::create_symlink(pasta.em("segredo.txt"), raiz + "/atalho.txt");
    std::filesystem::create_symlink(raiz + "/sub/pagina.html", raiz + "/dentro.html");

    const std::string ok = "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                           "Accept-Ranges: bytes\r\n"
                           "Content-Length: 10\r\nContent-Type: text/html\r\n\r\n<p>ola</p>";
    EXPECT_EQ(enviado([&](int s) { vx_http_send_static2(s, raiz.c_str(), "sub/pagina.html"); }), ok);
    EXPECT_EQ(enviado([&](int s) { vx_http_send_static(s, raiz.c_str(), "dentro.html"); }), ok);

    const std::string semPagina = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nNao Encontrado.\n";
    // A missing file, parent steps, absolute and drive-style paths, the link leading out, a
    // folder, the root itself, and a path that leaves the root and re-enters it before leaving
    // again. They must be answered identically.
    const std::vector<std::string> fora = {
        "falta.html", "../segredo.txt", "sub/../../segredo.txt", "..", pasta.em("segredo.txt"),
        "C:/segredo.txt", "atalho.txt", "sub", "", "sub/./../../www/../segredo.txt",
    };
    for (const std::string& caminho : fora)
        EXPECT_EQ(enviado([&](int s) { EXPECT_EQ(vx_http_send_static2(s, raiz.c_str(), caminho.c_str()), 0); }),
                  semPagina)
            << caminho;

    // Written only after the first round, because its presence switches the 404 reply from the
    // fixed text to this page.
    escreve(raiz + "/404.html", "<h1>404</h1>");
    const std::string pagina404 = "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 12\r\nContent-Type: text/html\r\n\r\n"
                                  "<h1>404</h1>";
    for (const std::string& caminho : fora)
        EXPECT_EQ(enviado([&](int s) { vx_http_send_static2(s, raiz.c_str(), caminho.c_str()); }), pagina404)
            << caminho;
}

TEST(ServidorHttpAjudas, ResponseParamsAndPath) {
    vx_http* r = vx_http_new(-1);
    // A null value is refused with 1 and adds nothing, so the list holds two entries after three
    // calls.
    EXPECT_EQ(vx_http_add_response_param(r, "a", nullptr), 1);
    EXPECT_EQ(vx_http_add_response_param(r, "a", "1"), 0);
    EXPECT_EQ(vx_http_add_response_param(r, "b", "2"), 0);
    ASSERT_EQ(vx_slist_length(r->response_params), 2);
    auto* segundo = static_cast<vx_text_pair*>(r->response_params->next->data);
    EXPECT_STREQ(segundo->name, "b");
    EXPECT_STREQ(segundo->value, "2");
    EXPECT_EQ(vx_http_redefine_path(r, nullptr), 1);
    EXPECT_EQ(vx_http_redefine_path(r, "outro/caminho"), 0);
    EXPECT_STREQ(r->path, "outro/caminho");
    // Taken while everything is still allocated, so the difference is exactly what vx_http_free
    // gives back.
    const int antes = vx_mem_count();
    EXPECT_EQ(vx_http_free(r), 0);
    EXPECT_EQ(vx_mem_count(), antes - 10);  // record, path, two nodes, two pairs and their four texts
    EXPECT_EQ(vx_http_free(nullptr), -1);
}
