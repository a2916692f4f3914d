// The web-module host under load on loopback: requests with the login against the same loop
// on a static page served without one, and a correct login answered while 100 clients keep
// sending wrong passwords, against the same login on a quiet host.
#include "ambiente_bench.h"
#include "conector_teste.h"
#include "host_teste.h"
#include "tarvos_host.h"
#include "vx_log.h"
#include "vx_socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvos_login_bench {

using Relogio = std::chrono::steady_clock;

double segundosDesde(Relogio::time_point t) { return std::chrono::duration<double>(Relogio::now() - t).count(); }

// One request on its own connection from `origem`; the status line of the reply.
std::string pede(const char* origem, int porta, const std::string& pedido) {
    const std::string r = conector_teste::pedeDe(origem, porta, pedido);
    return r.substr(0, r.find("\r\n"));
}

// "Authorization: Basic ..." with `brancos` blanks before the code: the same login in a
// header text of its own, so the host has no verdict kept for it.
std::string login(const std::string& usuario, const std::string& senha, int brancos = 1) {
    const std::string texto = usuario + ":" + senha;
    std::vector<unsigned char> codigo(4 * ((texto.size() + 2) / 3) + 1);
    EVP_EncodeBlock(codigo.data(), reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    return "Authorization: Basic" + std::string(brancos, ' ') + reinterpret_cast<char*>(codigo.data()) + "\r\n";
}

// The host as the program runs it (the program's hash strength, the default connection cap),
// with a static page.
struct Hospedeiro {
    std::filesystem::path pasta;
    std::string www;
    std::unique_ptr<conector_teste::OpcoesHost> opcoes;
    tarvos_host* host = nullptr;

    Hospedeiro() {
        char modelo[] = "/tmp/tarvos-bench.XXXXXX";
        pasta = mkdtemp(modelo);
        www = (pasta / "www").string();
        std::filesystem::create_directory(www);
        std::ofstream(www + "/index.html", std::ios::binary) << std::string(2048, 'x');
        opcoes = std::make_unique<conector_teste::OpcoesHost>(www, "0", 200000);
        static const tarvos_module_entry nenhum[] = {{nullptr, nullptr, nullptr}};
        host = tarvos_host_start(opcoes->dados(), nenhum);
    }
    ~Hospedeiro() {
        if (host) tarvos_host_stop(host);
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
    }
    int port() const { return tarvos_host_port(host); }
};

// The reference: the host's own accepting, reading, static reply and close, a thread per
// connection, and no login.
struct PaginaSemLogin {
    int escuta = -1, porta = 0;
    std::string www;
    std::atomic<bool> parar{false};
    std::thread aceita;

    explicit PaginaSemLogin(std::string pastaWww) : www(std::move(pastaWww)) {
        escuta = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(escuta, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(escuta, SOMAXCONN);
        socklen_t n = sizeof a;
        getsockname(escuta, reinterpret_cast<sockaddr*>(&a), &n);
        porta = ntohs(a.sin_port);
        aceita = std::thread([this] {
            while (!parar) {
                const int c = accept_timeout(escuta, 1, nullptr, nullptr);
                if (c <= 0) continue;
                std::thread([this, c] {
                    vx_http* r = vx_http_new(c);
                    r->header_seconds = 10;
                    if (vx_http_handler(r) == 0) vx_http_send_static2(c, www.c_str(), r->path);
                    vx_http_free(r);
                    // The host's own close: what the client still sends is read first.
                    shutdown(c, SHUT_WR);
                    char resto[4096];
                    while (read_timeout(c, resto, sizeof resto, 1) > 0) {
                    }
                    vx_closesocket(c);
                }).detach();
            }
        });
    }
    ~PaginaSemLogin() {
        parar = true;
        aceita.join();
        close(escuta);
    }
};

double pedidosPorSegundo(int porta, const std::string& cabecalhos, int pedidos) {
    const std::string pedido = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cabecalhos + "\r\n";
    const auto t = Relogio::now();
    for (int i = 0; i < pedidos; ++i)
        if (pede("127.0.0.1", porta, pedido) != "HTTP/1.1 200 OK") return 0;
    return pedidos / segundosDesde(t);
}

void BM_TarvosPedidosComLogin(benchmark::State& state) {
    Hospedeiro h;
    if (!h.host) {
        state.SkipWithError("host did not start");
        return;
    }
    PaginaSemLogin referencia(h.www);
    tarvos_login_forget();
    const std::string comLogin = login("admin", "segredo");
    double com = 0, sem = 0;
    for (auto _ : state) {
        // Taken in turns, so that a change of the machine's load falls on both.
        for (int vez = 0; vez < 4; ++vez) {
            com = std::max(com, pedidosPorSegundo(h.port(), comLogin, 200));
            sem = std::max(sem, pedidosPorSegundo(referencia.porta, "", 200));
        }
    }
    const double razao = sem > 0 ? com / sem : 0;
    state.counters["com_login_por_s"] = com;
    state.counters["sem_login_por_s"] = sem;
    state.counters["razao"] = razao;
    std::printf("tarvos: %.0f requests/s with the login, %.0f/s on the static page without it: %.2fx (target >= 0.8x)\n",
                com, sem, razao);
    quelvar::bench::registra({QStringLiteral("tarvos requests/s with the login (ratio to the reference)"), razao, 1.0,
                              QStringLiteral("x"), QStringLiteral("static page without login = 1"),
                              QStringLiteral(">= 0.8x"), razao >= 0.8});
}
BENCHMARK(BM_TarvosPedidosComLogin)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TarvosLoginSobAtaque(benchmark::State& state) {
    Hospedeiro h;
    if (!h.host) {
        state.SkipWithError("host did not start");
        return;
    }
    const int porta = h.port();
    const std::string pagina = "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    int variante = 1;
    // A correct login, timed: `brancos` > 0 gives a header text the host has not seen yet.
    auto cronometra = [&](const char* origem, bool novo) {
        const std::string cab = login("admin", "segredo", novo ? ++variante : 1);
        const auto t = Relogio::now();
        const std::string status = pede(origem, porta, pagina + cab + "\r\n");
        if (status == "HTTP/1.1 200 OK") return segundosDesde(t);
        std::printf("tarvos: a correct login from %s was answered \"%s\"\n", origem, status.c_str());
        return -1.0;
    };
    double sobAtaque = 0, novoSobAtaque = 0, quieto = 1e9, novoQuieto = 1e9;
    long long errados = 0;
    for (auto _ : state) {
        tarvos_login_forget();
        // The quiet host: the browser's login once verified, then a login it has not seen.
        cronometra("127.0.0.1", false);
        quieto = std::min(quieto, cronometra("127.0.0.1", false));
        novoQuieto = std::min(novoQuieto, cronometra("127.0.0.2", true));
        std::atomic<bool> parar{false};
        std::atomic<long long> respostas{0};
        std::vector<std::thread> atacantes;
        for (int i = 0; i < 100; ++i)
            atacantes.emplace_back([&, i] {
                for (int n = 0; !parar && n < 100000; ++n) {
                    pede("127.0.0.1", porta, pagina + login("admin", "errada" + std::to_string(i) + "-" +
                                                                       std::to_string(n)) + "\r\n");
                    ++respostas;
                }
            });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double a = cronometra("127.0.0.1", false);
        const double b = cronometra("127.0.0.2", true);
        parar = true;
        for (auto& t : atacantes) t.join();
        errados += respostas;
        sobAtaque = std::max(sobAtaque, a < 0 ? 1e9 : a);
        novoSobAtaque = std::max(novoSobAtaque, b < 0 ? 1e9 : b);
    }
    state.counters["login_sob_ataque_s"] = sobAtaque;
    state.counters["login_novo_sob_ataque_s"] = novoSobAtaque;
    state.counters["respostas_erradas"] = static_cast<double>(errados);
    std::printf("tarvos under 100 wrong-password clients: login %.4f s (quiet %.4f s), a login not seen before from "
                "another address %.4f s (quiet %.4f s); target < 0.2 s\n",
                sobAtaque, quieto, novoSobAtaque, novoQuieto);
    quelvar::bench::registra({QStringLiteral("tarvos: correct login while 100 clients send wrong passwords"), sobAtaque,
                              quieto, QStringLiteral("s"), QStringLiteral("the same login on a quiet host"),
                              QStringLiteral("< 0.2 s"), sobAtaque < 0.2});
    quelvar::bench::registra({QStringLiteral("tarvos: first login from another address under the same attack"),
                              novoSobAtaque, novoQuieto, QStringLiteral("s"),
                              QStringLiteral("the same first login on a quiet host"), QStringLiteral("< 0.2 s"),
                              novoSobAtaque < 0.2});
}
BENCHMARK(BM_TarvosLoginSobAtaque)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace tarvos_login_bench
