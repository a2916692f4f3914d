// The fake web system as a program, for scripts/connectors-demo: serves on 127.0.0.1, answers
// the reader list page with the JSON of a file and every other page with "OK", and writes
// each request it gets on the standard output, one line each. Ends on SIGINT or SIGTERM, or
// after --tempo seconds.
//   sistema_web_falso_programa --leitores ARQUIVO [--caminho PASTA_WEB] [--tempo SEGUNDOS]
// Its first line is "porta <n>".
#include "fim_programa.h"
#include "sistema_web_falso.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace {

std::mutex travaSaida;

void escreve(const sistema_web_falso::Post& p) {
    std::lock_guard<std::mutex> t(travaSaida);
    std::printf("%s /%s", p.metodo.c_str(), p.pagina.c_str());
    for (const auto& c : p.campos) std::printf(" %s=%s", c.nome.c_str(), c.valor.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string leitores, caminho, tempo = "600";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--leitores") == 0) leitores = argv[i + 1];
        if (std::strcmp(argv[i], "--caminho") == 0) caminho = std::string(argv[i + 1]) + "/";
        if (std::strcmp(argv[i], "--tempo") == 0) tempo = argv[i + 1];
    }
    std::stringstream lista;
    lista << std::ifstream(leitores).rdbuf();
    const sigset_t fim = demo_fim::bloqueiaSinais();  // before the server's thread starts

    sistema_web_falso::SistemaWebFalso web;
    if (!web.ativo()) {
        std::fprintf(stderr, "sistema web falso: %s\n", web.erro().c_str());
        return 1;
    }
    const std::string json = lista.str();
    web.responder(caminho + "json_db.php", [json](const sistema_web_falso::Post& p) {
        escreve(p);
        return sistema_web_falso::Resposta{200, json};
    });
    for (const char* pagina : {"online.php", "offline.php"})
        web.responder(caminho + pagina, [](const sistema_web_falso::Post& p) {
            escreve(p);
            return sistema_web_falso::Resposta{200, "OK", "text/plain"};
        });
    {
        std::lock_guard<std::mutex> t(travaSaida);
        std::printf("porta %s\n", web.porta().c_str());
        std::fflush(stdout);
    }
    demo_fim::espera(fim, static_cast<unsigned>(std::stoi(tempo)));
    return 0;
}
