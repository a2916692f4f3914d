#include "cgi.h"
#include "conector_teste.h"
#include "vx_http.h"
#include "vx_log.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using conector_teste::ParTcp;
using conector_teste::PastaDeTrabalho;

std::vector<std::pair<std::string, std::string>> partes(const cgi_param* l) {
    std::vector<std::pair<std::string, std::string>> r;
    for (; l; l = l->next) r.emplace_back(l->name, std::string(l->value, l->length));
    return r;
}

struct PartesRecebidas {
    std::vector<std::string> dados;
    int parar_em = 0;  // 0: never stops
};

int recebeParte(char* dado, int tamanho, void* u) {
    auto* r = static_cast<PartesRecebidas*>(u);
    r->dados.emplace_back(dado, tamanho);
    return r->parar_em && static_cast<int>(r->dados.size()) >= r->parar_em ? 0 : 1;
}

const char respostaMultipart[] =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: multipart/x-mixed-replace; boundary=--quadro\r\n"
    "\r\n"
    "--quadro\r\n"
    "Content-Type: image/jpeg\r\n"
    "Content-Length: 5\r\n"
    "\r\n"
    "ab\ncd"
    "\r\n--quadro\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "sem tamanho\r\n--quadro\r\n";

}  // namespace

TEST(RequisicaoCgi, MultipartBodyParts) {
    const int antes = vx_mem_count();
    setenv("CONTENT_TYPE", "multipart/form-data; boundary=----X", 1);
    const char* fronteira = cgi_get_boundary();
    EXPECT_STREQ(fronteira, "--X");
    const std::string corpo =
        "------X\nContent-Disposition: form-data; name=\"primeiro\"\n\nvalor 1\n"
        "------X\nContent-Disposition: form-data; name=\"segundo\"; filename=\"a.txt\"\n\nlinha 1\nlinha 2\n"
        "------X\nContent-Disposition: form-data; name=\"vazio\"\n\n\n"
        "------X--\n";
    cgi_param* lista = cgi_get_params(corpo.c_str(), fronteira, static_cast<int>(corpo.size()));
    EXPECT_EQ(partes(lista), (std::vector<std::pair<std::string, std::string>>{
                                 {"vazio", ""}, {"segundo", "linha 1\nlinha 2"}, {"primeiro", "valor 1"}}));
    EXPECT_EQ(cgi_params_count(lista), 3);
    EXPECT_STREQ(cgi_get_param(lista, "segundo")->filename, "a.txt");
    // A part without a file name takes the next one found further on.
    EXPECT_STREQ(cgi_get_param(lista, "primeiro")->filename, "a.txt");
    EXPECT_STREQ(cgi_get_param(lista, "vazio")->filename, "");
    EXPECT_EQ(cgi_get_param(lista, "outro"), nullptr);
    EXPECT_EQ(cgi_get_param(lista, nullptr), nullptr);
    EXPECT_EQ(cgi_params_iter(lista, [](cgi_param* p, void*) { return p->length > 10 ? 1 : 0; }, nullptr), 1);
    cgi_params_free(lista);
    vx_free(const_cast<char*>(fronteira));
    EXPECT_EQ(vx_mem_count(), antes);
    unsetenv("CONTENT_TYPE");
    EXPECT_STREQ(cgi_get_boundary(), "");
}

TEST(RequisicaoCgi, MalformedBodies) {
    struct Caso {
        std::string corpo;
        int tamanho;  // -1: the whole body
        std::string mensagens;
        size_t partes;
    };
    const std::string bom = "------X\nContent-Disposition: form-data; name=\"a\"\n\nvalor\n------X--\n";
    const std::vector<Caso> casos = {
        {"xx------X\n", -1, "Inicio invalido.\n", 0},
        {"------Y\nname=\"a\"\n\nv\n------Y--", -1, "Boundary invalido. '--X'\n", 0},
        {"------X\nname=\"a\"\n\nsem fim", -1, "Erro ao tentar ler valor. (-1)\n", 1},
        {"------X\nname=\"a\"\nsem linha em branco", -1, "Erro ao tentar ler valor. (-2)\n", 1},
        // Cut before the value's delimiter: nothing past the length is read.
        {bom, static_cast<int>(bom.find("valor")) + 3, "Erro ao tentar ler valor. (-1)\n", 1},
        {bom, -1, "", 1},
    };
    for (const Caso& c : casos) {
        // No terminator after the given length.
        const int n = c.tamanho < 0 ? static_cast<int>(c.corpo.size()) : c.tamanho;
        std::vector<char> corpo(c.corpo.begin(), c.corpo.begin() + n);
        testing::internal::CaptureStdout();
        cgi_param* lista = cgi_get_params(corpo.data(), "--X", n);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.mensagens) << c.corpo;
        EXPECT_EQ(static_cast<size_t>(cgi_params_count(lista)), c.partes) << c.corpo;
        cgi_params_free(lista);
    }
}

TEST(RequisicaoCgi, EnvironmentAndHelpers) {
    unsetenv("QUERY_STRING");
    unsetenv("CONTENT_LENGTH");
    EXPECT_STREQ(cgi_get_queryString(), "");
    EXPECT_EQ(cgi_get_contentLength(), -1);
    setenv("QUERY_STRING", "a=1&b=2", 1);
    setenv("CONTENT_LENGTH", "345", 1);
    EXPECT_STREQ(cgi_get_queryString(), "a=1&b=2");
    EXPECT_EQ(cgi_get_contentLength(), 345);
    unsetenv("QUERY_STRING");
    unsetenv("CONTENT_LENGTH");

    for (const auto& [texto, esperado] : std::vector<std::pair<std::string, std::string>>{
             {"Content-Type: multipart/mixed; boundary=----X", "--X"},
             {"boundary=abc", "abc"},
             {"sem fronteira", ""}}) {
        char* b = line_get_boundary(texto.c_str());
        EXPECT_STREQ(b, esperado.c_str());
        vx_free(b);
    }
    const char texto[] = "name=\"campo\"; filename=\"f.txt\"\n\nvalor";
    char* v = cgi_getParam(texto, "filename", sizeof texto - 1);
    EXPECT_STREQ(v, "f.txt");
    vx_free(v);
    v = cgi_getParam(texto, "filename", 20);  // beyond the limit
    EXPECT_STREQ(v, "");
    vx_free(v);
    EXPECT_EQ(cgi_getStartData(texto, 0, sizeof texto - 1), 32);
    EXPECT_EQ(cgi_getStartData(texto, 0, 20), -1);
    cgi_param* p = cgi_param_new(nullptr, "x");
    EXPECT_STREQ(p->name, "");
    EXPECT_STREQ(p->filename, "x");
    EXPECT_EQ(p->value, nullptr);
    cgi_params_free(p);
}

TEST(RequisicaoCgi, ContentOfAWholeStream) {
    PastaDeTrabalho pasta;
    std::string conteudo;
    for (int i = 0; i < 3000; ++i) conteudo += "linha " + std::to_string(i) + "\n";
    conteudo += std::string(1, '\0') + "depois do zero";
    const std::string caminho = pasta.em("grande.txt");
    FILE* f = std::fopen(caminho.c_str(), "wb");
    std::fwrite(conteudo.data(), 1, conteudo.size(), f);
    std::fclose(f);
    f = std::fopen(caminho.c_str(), "rb");
    char* lido = nullptr;
    EXPECT_EQ(cgi_get_content(f, &lido), static_cast<int>(conteudo.size()));
    std::fclose(f);
    EXPECT_EQ(std::string(lido, conteudo.size()), conteudo);
    EXPECT_EQ(lido[conteudo.size()], '\0');
    vx_free(lido);
    EXPECT_EQ(cgi_get_content(nullptr, &lido), -1);
    EXPECT_EQ(cgi_get_content(stdin, nullptr), -1);
}

TEST(Base64, RfcTexts) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"a", "YQ=="}, {"abc", "YWJj"}, {"ab", "YWI="}, {"usuario:senha", "dXN1YXJpbzpzZW5oYQ=="}, {std::string("\xff\xfe\x00", 3), "//4A"}};
    for (const auto& [dado, texto] : casos) {
        char* out = nullptr;
        const int n = base64_encode(reinterpret_cast<const unsigned char*>(dado.data()), static_cast<int>(dado.size()),
                                    &out);
        EXPECT_EQ(n, static_cast<int>(texto.size()));
        EXPECT_EQ(n, base64_get_encodedLen(static_cast<int>(dado.size())));
        EXPECT_STREQ(out, texto.c_str());
        vx_free(out);
    }
    char* out = nullptr;
    EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>("a"), 0, &out), -1);
    EXPECT_EQ(base64_encode(nullptr, 1, &out), -1);
    EXPECT_EQ(base64_encode(reinterpret_cast<const unsigned char*>("a"), 1, nullptr), -1);
}

TEST(FluxoMultipart, AuthenticatedStreamDeliversEachPart) {
    std::string pedido;
    ParTcp par([&](int c) {
        pedido = ParTcp::leCabecalho(c);
        if (pedido.find("\r\nAuthorization: Basic dXN1YXJpbzpzZW5oYQ==\r\n") == std::string::npos) {
            ParTcp::envia(c, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        ParTcp::envia(c, respostaMultipart);
    });
    PartesRecebidas r;
    const int antes = vx_mem_count();
    cgi_stream_auth("127.0.0.1", par.porta().c_str(), "camera/1", recebeParte, &r, "usuario", "senha");
    EXPECT_EQ(pedido, "GET /camera/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic dXN1YXJpbzpzZW5oYQ==\r\n\r\n");
    EXPECT_EQ(r.dados, (std::vector<std::string>{"ab\ncd", "sem tamanho\r\n"}));
    EXPECT_EQ(vx_mem_count(), antes);
}

TEST(FluxoMultipart, WrongPasswordAndStopsAndClosedConnections) {
    {
        ParTcp par([](int c) {
            const std::string pedido = ParTcp::leCabecalho(c);
            if (pedido.find("Authorization: Basic dXN1YXJpbzpzZW5oYQ==") == std::string::npos)
                ParTcp::envia(c, "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n");
            else
                ParTcp::envia(c, respostaMultipart);
        });
        PartesRecebidas r;
        cgi_stream_auth("127.0.0.1", par.porta().c_str(), "camera/1", recebeParte, &r, "usuario", "errada");
        EXPECT_TRUE(r.dados.empty());
    }
    {
        // The function's 0 ends the stream at the first part.
        ParTcp par([](int c) {
            ParTcp::leCabecalho(c);
            ParTcp::envia(c, respostaMultipart);
        });
        PartesRecebidas r;
        r.parar_em = 1;
        cgi_stream("127.0.0.1", par.porta().c_str(), "", recebeParte, &r);
        EXPECT_EQ(r.dados, (std::vector<std::string>{"ab\ncd"}));
    }
    {
        // The connection closes in a part without length, then in one shorter than its length.
        for (const std::string fim : {"Content-Type: text/plain\r\n\r\nmetade", "Content-Length: 50\r\n\r\ncurto"}) {
            ParTcp par([&](int c) {
                ParTcp::leCabecalho(c);
                ParTcp::envia(c, std::string("HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                                             "--b\r\nContent-Length: 2\r\n\r\nok\r\n--b\r\n") +
                                     fim);
            });
            PartesRecebidas r;
            const int antes = vx_mem_count();
            cgi_stream("127.0.0.1", par.porta().c_str(), "x", recebeParte, &r);
            EXPECT_EQ(r.dados, (std::vector<std::string>{"ok"})) << fim;
            EXPECT_EQ(vx_mem_count(), antes) << fim;
        }
    }
}

TEST(FluxoMultipart, UnreachableHostIsLogged) {
    PastaDeTrabalho pasta;
    std::filesystem::create_directory(pasta.em("log"));
    PartesRecebidas r;
    testing::internal::CaptureStderr();
    cgi_stream("nao-existe.invalid", "8080", "x", recebeParte, &r);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(r.dados.empty());
    const auto arquivo = *std::filesystem::directory_iterator(pasta.em("log"));
    EXPECT_NE(conector_teste::leArquivo(arquivo.path().string()).find("Erro ao tentar acessar: nao-existe.invalid:8080\n"),
              std::string::npos);
}

TEST(FluxoMultipart, HeaderNamesInAnyCaseBlanksAfterTheColonAndABlankBeforeItEndsTheStream) {
    // A first part by its length, then a part whose 8 bytes hold a delimiter: only a length
    // read from its header keeps them whole.
    const std::string inicio = "HTTP/1.1 200 OK\r\n";
    const std::string tipo = "Content-Type: multipart/mixed; boundary=b\r\n";
    const std::string primeira = "\r\n--b\r\nContent-Length: 2\r\n\r\nok\r\n--b\r\n";
    const std::string dado = "x\r\n--b\r\n";
    const std::vector<std::string> inteiras = {"ok", dado};
    const std::vector<std::tuple<const char*, std::string, std::string, std::vector<std::string>>> casos = {
        {"length in small letters", tipo, "content-length: 8", inteiras},
        {"length with no blank after the colon", tipo, "Content-Length:8", inteiras},
        {"length with a tab after the colon", tipo, "CONTENT-LENGTH:\t8", inteiras},
        {"type in small letters", "content-type: multipart/mixed; boundary=b\r\n", "Content-Length: 8", inteiras},
        {"type with no blank after the colon", "Content-Type:multipart/mixed;boundary=b\r\n", "Content-Length: 8",
         inteiras},
        {"blank before the colon of the length", tipo, "Content-Length : 8", {"ok"}},
        {"tab before the colon of the length", tipo, "content-length\t:8", {"ok"}},
    };
    for (const auto& [nome, cabecalho, tamanho, esperadas] : casos) {
        SCOPED_TRACE(nome);
        ParTcp par([&](int c) {
            ParTcp::leCabecalho(c);
            ParTcp::envia(c, inicio + cabecalho + primeira + tamanho + "\r\n\r\n" + dado + "\r\n--b--\r\n");
        });
        PartesRecebidas r;
        const int antes = vx_mem_count();
        cgi_stream("127.0.0.1", par.porta().c_str(), "x", recebeParte, &r);
        EXPECT_EQ(r.dados, esperadas);
        EXPECT_EQ(vx_mem_count(), antes);
    }
    // A type with a blank before its colon names no boundary: nothing is read.
    ParTcp par([&](int c) {
        ParTcp::leCabecalho(c);
        ParTcp::envia(c, inicio + "Content-Type : multipart/mixed; boundary=b\r\n" + primeira);
    });
    PartesRecebidas r;
    cgi_stream("127.0.0.1", par.porta().c_str(), "x", recebeParte, &r);
    EXPECT_TRUE(r.dados.empty());
}

TEST(FluxoMultipart, APartLongerThanARequestBodyMayBeEndsTheStreamBeforeAnyOfItIsTaken) {
    // The part's bytes all come: only its declared length decides.
    const std::string cabeca = "HTTP/1.1 200 OK\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                               "--b\r\nContent-Length: 2\r\n\r\nok\r\n--b\r\n";
    const std::vector<std::tuple<const char*, long long, bool>> casos = {
        {"the cap itself", VX_HTTP_MAX_BODY, true},
        {"one byte beyond", VX_HTTP_MAX_BODY + 1LL, false},
        {"2e9", 2000000000LL, false},
        {"INT_MAX", 2147483647LL, false},
        {"beyond a long", 0, false},
    };
    for (const auto& [nome, tamanho, aceita] : casos) {
        SCOPED_TRACE(nome);
        const std::string declarado = tamanho ? std::to_string(tamanho) : "99999999999999999999999";
        const std::string dado(tamanho > 0 && tamanho <= VX_HTTP_MAX_BODY + 1LL ? tamanho : 16, 'z');
        ParTcp par([&](int c) {
            ParTcp::leCabecalho(c);
            ParTcp::envia(c, cabeca + "Content-Length: " + declarado + "\r\n\r\n" + dado + "\r\n--b--\r\n");
        });
        PartesRecebidas r;
        const int antes = vx_mem_count();
        cgi_stream("127.0.0.1", par.porta().c_str(), "x", recebeParte, &r);
        const std::vector<std::string> esperadas = aceita ? std::vector<std::string>{"ok", dado} : std::vector<std::string>{"ok"};
        EXPECT_EQ(r.dados, esperadas);
        EXPECT_EQ(vx_mem_count(), antes);
    }
}
