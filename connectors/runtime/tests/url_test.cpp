// The URL object and the HTTP(S) client against the fake web system.
#include "conector_teste.h"
#include "sistema_web_falso.h"
#include "url.h"
#include "vx_log.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using conector_teste::leArquivo;
using conector_teste::toma;
using sistema_web_falso::Post;
using sistema_web_falso::Protocolo;
using sistema_web_falso::Resposta;
using sistema_web_falso::SistemaWebFalso;

namespace url_teste {

struct CasoUrl {
    const char* texto;
    const char* protocolo;
    const char* usuario;
    const char* senha;  // "(null)" for none
    const char* host;
    const char* porta;
    const char* caminho;
    const char* arquivo;
    const char* consulta;
    const char* mensagens;
};

std::string ou(const char* t) { return t ? t : "(null)"; }

// The log of the fixed day the tests below run on.
class LogDoDia {
public:
    LogDoDia() : relogio_(conector_teste::instanteUtc(2026, 5, 4, 10, 0, 0)) {
        std::filesystem::create_directory(pasta_.em("log"));
    }
    std::string texto() const { return leArquivo(pasta_.em("log/monitor_20260504.log")); }
    const conector_teste::PastaDeTrabalho& pasta() const { return pasta_; }

private:
    conector_teste::PastaDeTrabalho pasta_;
    conector_teste::RelogioManual relogio_;
};

// Trusts the fake's certificate while it lives.
class ConfiaNoFalso {
public:
    ConfiaNoFalso() { setenv("CURL_CA_BUNDLE", SistemaWebFalso::certificadoPem().c_str(), 1); }
    ~ConfiaNoFalso() { unsetenv("CURL_CA_BUNDLE"); }
};

}  // namespace url_teste

TEST(Url, ParsingCases) {
    const url_teste::CasoUrl casos[] = {
        {"http://www.exemplo.com.br/sis/pagina.php?a=1&b=2", "http", "", "", "www.exemplo.com.br", "80",
         "sis/pagina.php", "pagina.php", "a=1&b=2", ""},
        {"https://h.com:8443/x/y", "https", "", "", "h.com", "8443", "x/y", "y", "", ""},
        {"ftp://h.com/", "ftp", "", "", "h.com", "21", "", "", "", ""},
        {"http://joao:se:gredo@h.com/p", "http", "joao", "se:gredo", "h.com", "80", "p", "p", "", ""},
        {"http://joao@h.com/p", "http", "joao", "(null)", "h.com", "80", "p", "p", "", ""},
        // An "@" in the query ends a user part; the host after it reaches the end.
        {"http://h.com/p?x=a@b", "http", "h.com/p?x=a", "(null)", "", "", "", "", "", "|URL| host invalido.\n"},
        {"h.com/a/b", "", "", "", "h.com", "", "a/b", "b", "",
         "|URL| protocolo invalido.\n|URL| porta default indeterminada.\n"},
        {"http://h.com", "http", "", "", "", "", "", "", "", "|URL| host invalido.\n"},
        {"http://h.com:8080", "http", "", "", "h.com", "", "", "", "", "|URL| port indeterminado.\n"},
        {"http://h.com:/p", "http", "", "", "h.com", "", "p", "p", "", "|URL| port indeterminado.\n"},
        {"gopher://h.com/x", "gopher", "", "", "h.com", "", "x", "x", "", "|URL| porta default indeterminada.\n"},
        {"http:///p", "http", "", "", "", "80", "p", "p", "", "|URL| host invalido.\n"},
        {"a:/", "", "", "", "a", "", "", "", "", "|URL| protocolo invalido.\n|URL| port indeterminado.\n"},
    };
    const int blocos = vx_mem_count();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        testing::internal::CaptureStderr();
        url* u = url_new(c.texto);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.mensagens);
        ASSERT_NE(u, nullptr);
        EXPECT_STREQ(u->text, c.texto);
        EXPECT_STREQ(url_get_protocol(u), c.protocolo);
        EXPECT_STREQ(url_get_user(u), c.usuario);
        EXPECT_EQ(url_teste::ou(url_get_pass(u)), c.senha);
        EXPECT_STREQ(url_get_host(u), c.host);
        EXPECT_STREQ(url_get_port(u), c.porta);
        EXPECT_STREQ(url_get_path(u), c.caminho);
        EXPECT_STREQ(url_get_file(u), c.arquivo);
        EXPECT_STREQ(url_get_query(u), c.consulta);
        url_free(u);
    }
    EXPECT_EQ(url_new(nullptr), nullptr);
    EXPECT_EQ(url_free(nullptr), 0);
    EXPECT_EQ(vx_mem_count(), blocos);
}

TEST(Url, MakeChoosesTheSchemeByPort) {
    url* u = url_make("web", "443", "a/b.php");
    EXPECT_STREQ(u->text, "https://web:443/a/b.php");
    EXPECT_STREQ(url_get_port(u), "443");
    url_free(u);
    u = url_make("web", "8080", "c");
    EXPECT_STREQ(u->text, "http://web:8080/c");
    url_free(u);
    // Cut at 127 characters.
    u = url_make("web", "80", std::string(200, 'p').c_str());
    EXPECT_EQ(std::string(u->text).size(), 127u);
    url_free(u);
}

TEST(Url, MaskedTextHidesOnlyThePassword) {
    url* u = url_new("https://joao:segredo@web:443/p?q=1");
    EXPECT_EQ(toma(url_masked_text(u)), "https://joao:***@web:443/p?q=1");
    url_free(u);
    u = url_new("https://joao@web:443/p");
    EXPECT_EQ(toma(url_masked_text(u)), "https://joao@web:443/p");
    url_free(u);
}

TEST(Url, PercentEncodingAndFormBody) {
    EXPECT_EQ(toma(char2http("a b.\xE9Z9+")), "a%20b%2E%E9Z9%2B");
    EXPECT_EQ(toma(char2http("")), "");
    char* lista[] = {const_cast<char*>("a"), const_cast<char*>("b"), const_cast<char*>("c"), const_cast<char*>("d"),
                     nullptr};
    char* corpo = nullptr;
    EXPECT_EQ(url_make_post(lista, &corpo), 8);
    EXPECT_EQ(toma(corpo), "a=b&c=d&");
    char* vazia[] = {nullptr};
    EXPECT_EQ(url_make_post(vazia, &corpo), 0);
    EXPECT_EQ(corpo, nullptr);
}

TEST(Url, PostsTheFormAndReturnsTheReply) {
    SistemaWebFalso web;
    ASSERT_TRUE(web.ativo()) << web.erro();
    web.responder("p/dados.php", R"([{"a":"1"}])");
    url* u = url_new((web.base() + "/p/dados.php?x=1").c_str());
    char* lista[] = {const_cast<char*>("nome"), const_cast<char*>("Jos\xE9 & cia"), const_cast<char*>("n"),
                     const_cast<char*>("1+1"), nullptr};
    const int blocos = vx_mem_count();
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_post(u, lista, &resposta, nullptr, nullptr), 11);
    EXPECT_EQ(toma(resposta), R"([{"a":"1"}])");
    EXPECT_EQ(vx_mem_count(), blocos);
    const auto posts = web.postsDe("p/dados.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].metodo, "POST");
    EXPECT_EQ(posts[0].consulta, "x=1");
    EXPECT_EQ(posts[0].corpo, "nome=Jos%E9%20%26%20cia&n=1%2B1&");
    EXPECT_EQ(posts[0].nomes(), (std::vector<std::string>{"nome", "n"}));
    EXPECT_EQ(posts[0].valor("nome"), "Jos\xE9 & cia");
    EXPECT_EQ(posts[0].valor("n"), "1+1");
    EXPECT_EQ(posts[0].cabecalhoDe("Content-Type"), "application/x-www-form-urlencoded");
    url_free(u);
}

TEST(Url, EmptyListIsAGetAndEmptyReplyIsNull) {
    SistemaWebFalso web;
    web.responder("vazia.php", "");
    url* u = url_new((web.base() + "/vazia.php").c_str());
    char* vazia[] = {nullptr};
    char* resposta = reinterpret_cast<char*>(1);
    EXPECT_EQ(url_execute_post(u, vazia, &resposta, nullptr, nullptr), 0);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), 0);
    const auto posts = web.postsDe("vazia.php");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].metodo, "GET");
    EXPECT_EQ(posts[1].metodo, "GET");
    EXPECT_EQ(url_execute_post(nullptr, vazia, &resposta, nullptr, nullptr), -1);
    url_free(u);
}

TEST(Url, ErrorPageCountsAsReply) {
    SistemaWebFalso web;
    char* resposta = nullptr;
    url* u = url_new((web.base() + "/ausente.php").c_str());
    web.responder("erro.php", "falhou", 500);
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), 0);
    url_free(u);
    u = url_new((web.base() + "/erro.php").c_str());
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), 6);
    EXPECT_EQ(toma(resposta), "falhou");
    url_free(u);
}

TEST(Url, HttpsTrustsTheBundleAndRefusesAnUnknownCertificate) {
    url_teste::LogDoDia log;
    SistemaWebFalso web(Protocolo::https);
    ASSERT_TRUE(web.ativo()) << web.erro();
    web.responder("s.php", R"({"ok":"1"})");
    const std::string alvo = "https://joao:segredo@127.0.0.1:" + web.porta() + "/s.php";
    url* u = url_new(alvo.c_str());
    char* lista[] = {const_cast<char*>("k"), const_cast<char*>("v"), nullptr};
    char* resposta = nullptr;
    {
        url_teste::ConfiaNoFalso confia;
        EXPECT_EQ(url_execute_post(u, lista, &resposta, nullptr, nullptr), 10);
        EXPECT_EQ(toma(resposta), R"({"ok":"1"})");
        ASSERT_EQ(web.postsDe("s.php").size(), 1u);
        EXPECT_EQ(web.postsDe("s.php")[0].valor("k"), "v");
    }
    // Without the bundle nobody vouches for the certificate.
    EXPECT_EQ(url_execute_post(u, lista, &resposta, nullptr, nullptr), -3);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_EQ(web.postsDe("s.php").size(), 1u);
    const std::string texto = log.texto();
    EXPECT_NE(texto.find("04/05/2026 10:00:00: (60) "), std::string::npos) << texto;
    EXPECT_NE(texto.find(" - 'https://joao:***@127.0.0.1:" + web.porta() + "/s.php'\n"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("segredo"), std::string::npos) << texto;
    url_free(u);
}

TEST(Url, HttpsHostNameIsVerified) {
    SistemaWebFalso web(Protocolo::https);
    web.responder("s.php", "x");
    url_teste::ConfiaNoFalso confia;
    // The certificate names 127.0.0.1, not localhost.
    url* u = url_new(("https://localhost:" + web.porta() + "/s.php").c_str());
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), -3);
    EXPECT_TRUE(web.postsDe("s.php").empty());
    url_free(u);
}

TEST(Url, NothingListeningIsATransferFailure) {
    url_teste::LogDoDia log;
    url* u = url_new(("http://127.0.0.1:" + SistemaWebFalso::portaFechada() + "/x").c_str());
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), -3);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_NE(log.texto().find(": (7) "), std::string::npos) << log.texto();
    url_free(u);
}

TEST(Url, OtherSchemesAreRefused) {
    url_teste::LogDoDia log;
    const std::string arquivo = log.pasta().em("segredo.txt");
    std::ofstream(arquivo) << "segredo";
    url* u = url_new(("file://" + arquivo).c_str());
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), -3);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_NE(log.texto().find(": (1) "), std::string::npos) << log.texto();
    url_free(u);
}

TEST(Url, CredentialsAnswerTheChallenge) {
    SistemaWebFalso web;
    web.responder("auth.php", [](const Post& p) {
        if (p.cabecalhoDe("Authorization").empty())
            return Resposta{401, "", "text/plain", "WWW-Authenticate: Basic realm=\"web\"\r\n"};
        return Resposta{200, p.cabecalhoDe("Authorization") + "|" + p.valor("a")};
    });
    url* u = url_new((web.base() + "/auth.php").c_str());
    char* lista[] = {const_cast<char*>("a"), const_cast<char*>("b"), nullptr};
    char* resposta = nullptr;
    EXPECT_GT(url_execute_post_auth(u, lista, &resposta, nullptr, nullptr, "joao", "segredo"), 0);
    // base64 of joao:segredo
    EXPECT_EQ(toma(resposta), "Basic am9hbzpzZWdyZWRv|b");
    url_free(u);
}

TEST(Url, UploadSendsFilesThenFields) {
    conector_teste::PastaDeTrabalho pasta;
    {
        std::ofstream(pasta.em("a.txt"), std::ios::binary) << "linha 1\r\nlinha 2";
        std::ofstream(pasta.em("b.bin"), std::ios::binary) << std::string("\0\1\2", 3);
    }
    SistemaWebFalso web;
    web.responder("up.php", "OK");
    url* u = url_new((web.base() + "/up.php").c_str());
    const std::string a = pasta.em("a.txt"), b = pasta.em("b.bin");
    char* arquivos[] = {const_cast<char*>("arq1"), const_cast<char*>(a.c_str()), const_cast<char*>("arq2"),
                        const_cast<char*>(b.c_str()), nullptr};
    char* campos[] = {const_cast<char*>("nro"), const_cast<char*>("7"), const_cast<char*>("obs"),
                      const_cast<char*>("x y"), nullptr};
    int chamadas = 0;
    auto progresso = [](void* d, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        ++*static_cast<int*>(d);
        return 0;
    };
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_upload(u, campos, arquivos, &resposta, progresso, &chamadas), 2);
    EXPECT_EQ(toma(resposta), "OK");
    EXPECT_GT(chamadas, 0);
    const auto posts = web.postsDe("up.php");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].cabecalhoDe("Expect"), "");
    EXPECT_EQ(posts[0].nomes(), (std::vector<std::string>{"arq1", "arq2", "nro", "obs"}));
    EXPECT_EQ(posts[0].campos[0].arquivo, "a.txt");
    EXPECT_EQ(posts[0].campos[0].valor, "linha 1\r\nlinha 2");
    EXPECT_EQ(posts[0].campos[1].arquivo, "b.bin");
    EXPECT_EQ(posts[0].campos[1].valor, std::string("\0\1\2", 3));
    EXPECT_EQ(posts[0].valor("obs"), "x y");
    EXPECT_EQ(posts[0].campos[2].arquivo, "");
    EXPECT_EQ(url_execute_upload(u, campos, nullptr, &resposta, nullptr, nullptr), -1);
    url_free(u);
}

TEST(Url, ProgressCanStopTheTransfer) {
    url_teste::LogDoDia log;
    SistemaWebFalso web;
    web.responder("p.php", "resposta");
    url* u = url_new((web.base() + "/p.php").c_str());
    auto para = [](void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return 1; };
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, para, nullptr), -3);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_NE(log.texto().find(": (42) "), std::string::npos) << log.texto();
    url_free(u);
}

TEST(Url, ReplyAboveTheBoundFails) {
    url_teste::LogDoDia log;
    SistemaWebFalso web;
    web.responder("grande.php", std::string(static_cast<size_t>(URL_REPLY_MAX) + 1, 'x'));
    const int blocos = vx_mem_count();
    url* u = url_new((web.base() + "/grande.php").c_str());
    char* resposta = nullptr;
    EXPECT_EQ(url_execute_post(u, nullptr, &resposta, nullptr, nullptr), -3);
    EXPECT_EQ(resposta, nullptr);
    EXPECT_NE(log.texto().find("/grande.php'\n"), std::string::npos);
    url_free(u);
    EXPECT_EQ(vx_mem_count(), blocos);
}
