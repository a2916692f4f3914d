// The fake drox registering clock as a program, for scripts/connectors-demo: listens on
// 127.0.0.1 holding the given number of punches of today, answers the clock's messages and
// writes each message it gets on the standard output. Ends on SIGINT or SIGTERM, or after
// --tempo seconds.
//   relogio_drox_falso_programa [--batidas N] [--tempo SEGUNDOS]
// Its first line is "porta <n>".
#include "drox_falso.h"
#include "fim_programa.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
    int batidas = 1;
    unsigned tempo = 600;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--batidas") == 0) batidas = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--tempo") == 0) tempo = static_cast<unsigned>(std::atoi(argv[i + 1]));
    }
    const sigset_t fim = demo_fim::bloqueiaSinais();  // before the clock's thread starts

    drox_teste::RelogioDroxFalso relogio;
    relogio.defineSerial("00004000000000123");
    const time_t agora = std::time(nullptr);
    struct tm t {};
    localtime_r(&agora, &t);
    for (int i = 0; i < batidas; ++i) {
        char pis[13];
        std::snprintf(pis, sizeof pis, "%012d", 12345678 + i);
        relogio.guardaBatida({static_cast<uint32_t>(i + 1), t.tm_mday, t.tm_mon + 1, t.tm_year % 100, 8, i % 60, 0, pis});
    }
    std::printf("porta %s\n", relogio.porta().c_str());
    std::fflush(stdout);
    demo_fim::espera(fim, tempo);
    for (const auto& m : relogio.mensagens()) std::printf("mensagem %s%c\n", m.comando.c_str(), m.tipo);
    return 0;
}
