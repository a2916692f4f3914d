// What the connectors write for other programs to read, with a reader name in Latin-1 as an
// older web system or a clock's CP1252 text brings it: the status file, list_readers2,
// list_readers3 and a configuration page, each standard JSON that an independent reader takes.
#include "acesso_modulo.h"
#include "acesso_supervisor.h"
#include "acesso_teste.h"
#include "conector_teste.h"
#include "tarvos.h"
#include "vx_http.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

namespace json_paginas_teste {

using conector_teste::leArquivo;

// What a page function sends on its connection.
std::string enviadoPor(const std::function<void(vx_http*)>& pagina) {
    int par[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, par) != 0) return {};
    vx_http* r = vx_http_new(par[0]);
    pagina(r);
    vx_http_free(r);
    shutdown(par[0], SHUT_WR);
    std::string enviado;
    char b[4096];
    for (ssize_t n; (n = recv(par[1], b, sizeof b, 0)) > 0;) enviado.append(b, static_cast<size_t>(n));
    close(par[0]);
    close(par[1]);
    return enviado;
}

std::string depoisDoCabecalho(const std::string& enviado) {
    const size_t p = enviado.find("\r\n\r\n");
    return p == std::string::npos ? "" : enviado.substr(p + 4);
}

// One chunk of a chunked reply: its size line, the text, CR LF.
std::string pedaco(const std::string& enviado) {
    const size_t inicio = enviado.find("\r\n");
    if (inicio == std::string::npos || enviado.size() < inicio + 4) return "";
    return enviado.substr(inicio + 2, enviado.size() - inicio - 4);
}

vx_getopt_entry opcoesPagina[] = {
    {0, 'x', 1, "WEBHOST", "exemplo.com.br", 0, "Host do sistema."},
    {0, 'x', 1, "DISPLAY", "", 0, "Texto do visor."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

}  // namespace json_paginas_teste

using namespace json_paginas_teste;

TEST(JsonPaginas, ALatin1NameLeavesEveryPageStandardJson) {
    conector_teste::PastaDeTrabalho pasta;
    conector_teste::RelogioManual relogio(conector_teste::instanteUtc(2026, 12, 15, 10, 30, 0));
    std::filesystem::create_directory("log");
    std::filesystem::create_directories("prog/bin");
    std::ofstream("prog/bin/kelmo") << "#!/bin/sh\nexec sleep 30\n";
    std::filesystem::permissions("prog/bin/kelmo", std::filesystem::perms::owner_all);
    acesso_teste::LeitorTeste opcoes;
    opcoes.opcao("WEBHOST", "web.exemplo");
    vxa_supervisor_start(opcoes.r.options, pasta.em("prog").c_str());
    process_context* ctx = vxa_supervisor_get()->context;
    acesso_teste::WebGravada web({std::string(
        "{\"leitores\":[{\"nro\":\"1\",\"nome\":\"JOS\xc9\",\"ip\":\"10.0.0.1\",\"porta\":\"3000\"}]}")});
    idle_callback(ctx);
    ASSERT_EQ(vetor_length(ctx->entries), 1);

    // The driver's status file, with the name it was given.
    acesso_teste::LeitorTeste leitor;
    leitor.r.nro = 1;
    std::snprintf(leitor.r.display, sizeof leitor.r.display, "JOS\xc9 DA CONCEI\xc7\xc3O \x96 %s", "\x80");
    vxa_save_status(&leitor.r);
    const std::string nome = "JOS\xc3\x89 DA CONCEI\xc3\x87\xc3\x83O \xe2\x80\x93 \xe2\x82\xac";
    nlohmann::json status;
    ASSERT_NO_THROW(status = nlohmann::json::parse(leArquivo("log/status_1.json")));
    EXPECT_EQ(status["nome"], nome);

    const std::string l3 = pedaco(enviadoPor([&](vx_http* r) { web_list_readers3(nullptr, r, ctx); }));
    nlohmann::json lista3;
    ASSERT_NO_THROW(lista3 = nlohmann::json::parse(l3)) << l3;
    EXPECT_EQ(lista3["itens"][0]["nome"], nome);

    const std::string l2 = depoisDoCabecalho(enviadoPor([&](vx_http* r) { web_list_readers2(nullptr, r, ctx); }));
    nlohmann::json lista2;
    ASSERT_NO_THROW(lista2 = nlohmann::json::parse(l2)) << l2;
    EXPECT_EQ(lista2[0][2], nome);
    vxa_supervisor_stop();

    // A configuration page whose value was saved from a form posted with %C9.
    tarvos_module* m = tarvos_new();
    tarvos_func* f = tarvos_define_conf(m, opcoesPagina, pasta.em("pagina.ini").c_str());
    ASSERT_NE(f, nullptr);
    vx_getopt_set_copy(&opcoesPagina[1], "JOS\xc9");
    const std::string config = depoisDoCabecalho(enviadoPor([&](vx_http* r) { f->handler(m, r, f->user); }));
    nlohmann::json pagina;
    ASSERT_NO_THROW(pagina = nlohmann::json::parse(config)) << config;
    EXPECT_EQ(pagina[1]["value"], "JOS\xc3\x89");
    tarvos_free(m);
}
