#pragma once
// Plain fakes for the connector runtime's tests (no Qt): a clock set by hand whose sleeps
// only move it on, a private working folder, a loopback TCP peer and a file reader.
#include "url.h"
#include "vx_log.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace conector_teste {

// Installed for the life of the object; each vx_sleep advances it without waiting.
class RelogioManual {
public:
    explicit RelogioManual(time_t inicio) : agora_(inicio * 1000) {
        relogio_ = vx_clock{&RelogioManual::agoraDe, &RelogioManual::dormeDe, this};
        vx_clock_set(&relogio_);
    }
    ~RelogioManual() { vx_clock_set(nullptr); }
    RelogioManual(const RelogioManual&) = delete;
    RelogioManual& operator=(const RelogioManual&) = delete;
    long long milissegundos() const { return agora_.load(); }
    int sonos() const { return sonos_.load(); }

private:
    static time_t agoraDe(void* u) { return static_cast<RelogioManual*>(u)->agora_.load() / 1000; }
    static void dormeDe(void* u, int ms) {
        auto* r = static_cast<RelogioManual*>(u);
        r->agora_ += ms;
        ++r->sonos_;
    }
    std::atomic<long long> agora_;
    std::atomic<int> sonos_{0};
    vx_clock relogio_{};
};

// A temporary folder made the working folder (and the fallback log's home) while it lives.
class PastaDeTrabalho {
public:
    PastaDeTrabalho() {
        char modelo[] = "/tmp/conector-teste.XXXXXX";
        pasta_ = mkdtemp(modelo);
        anterior_ = std::filesystem::current_path();
        std::filesystem::current_path(pasta_);
        const char* dados = std::getenv("XDG_DATA_HOME");
        dadosAnterior_ = dados ? dados : "";
        setenv("XDG_DATA_HOME", (pasta_ / "dados").c_str(), 1);
    }
    ~PastaDeTrabalho() {
        std::filesystem::current_path(anterior_);
        if (dadosAnterior_.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", dadosAnterior_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    PastaDeTrabalho(const PastaDeTrabalho&) = delete;
    PastaDeTrabalho& operator=(const PastaDeTrabalho&) = delete;
    const std::filesystem::path& caminho() const { return pasta_; }
    std::string em(const std::string& relativo) const { return (pasta_ / relativo).string(); }

private:
    std::filesystem::path pasta_;
    std::filesystem::path anterior_;
    std::string dadosAnterior_;
};

// A moment given in UTC (the tests run with TZ=UTC).
inline time_t instanteUtc(int ano, int mes, int dia, int hora, int minuto, int segundo) {
    struct tm t {};
    t.tm_year = ano - 1900;
    t.tm_mon = mes - 1;
    t.tm_mday = dia;
    t.tm_hour = hora;
    t.tm_min = minuto;
    t.tm_sec = segundo;
    return timegm(&t);
}

// A TCP socket bound to 127.0.0.1 on a port the system chose; the port through `porta`.
inline int soqueteLocal(int* porta) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    *porta = ntohs(a.sin_port);
    return s;
}

// The process's limit of open files raised to at least `n`, as a host with many connections
// raises it, for as long as it lives; `pode()` is false when the hard limit is below `n`.
class LimiteDeArquivos {
public:
    explicit LimiteDeArquivos(rlim_t n) {
        getrlimit(RLIMIT_NOFILE, &antes_);
        rlimit novo = antes_;
        if (novo.rlim_max != RLIM_INFINITY && novo.rlim_max < n) return;
        if (novo.rlim_cur < n) novo.rlim_cur = n;
        pode_ = setrlimit(RLIMIT_NOFILE, &novo) == 0;
    }
    ~LimiteDeArquivos() { setrlimit(RLIMIT_NOFILE, &antes_); }
    LimiteDeArquivos(const LimiteDeArquivos&) = delete;
    LimiteDeArquivos& operator=(const LimiteDeArquivos&) = delete;
    bool pode() const { return pode_; }

private:
    rlimit antes_{};
    bool pode_ = false;
};

// A free port: taken from the system and let go at once (a program of the test binds it).
inline std::string portaLivre() {
    int porta = 0;
    close(soqueteLocal(&porta));
    return std::to_string(porta);
}

// A port nothing listens on while the object lives: bound and never listening, so no other
// process takes it meanwhile, and a connection to it is refused.
class PortaFechada {
public:
    PortaFechada() : s_(soqueteLocal(&porta_)) {}
    ~PortaFechada() { close(s_); }
    PortaFechada(const PortaFechada&) = delete;
    PortaFechada& operator=(const PortaFechada&) = delete;
    std::string porta() const { return std::to_string(porta_); }

private:
    int porta_ = 0;
    int s_;
};

// `abre` (openServerTCP, openServerUDP...) on a free port, and that port. Another process
// may take a port between the look and the bind: then another one is tried.
template <typename Abre>
std::pair<int, std::string> abreEmPortaLivre(Abre abre) {
    for (int tentativa = 0;; ++tentativa) {
        const std::string porta = portaLivre();
        const int s = abre(porta.c_str());
        if (s > 0 || tentativa == 20) return {s, porta};
    }
}

// A text of the runtime as a string, its block given back; "(null)" for none.
inline std::string toma(char* t) {
    std::string r = t ? t : "(null)";
    vx_free(t);
    return r;
}

inline std::string leArquivo(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Listens on 127.0.0.1 on a free port; each accepted connection runs the handler on the
// peer's own thread, which then closes it. One connection unless told otherwise.
class ParTcp {
public:
    explicit ParTcp(std::function<void(int)> atende, int conexoes = 1) {
        escuta_ = soqueteLocal(&porta_);
        listen(escuta_, 4);
        thread_ = std::thread([this, atende, conexoes] {
            for (int i = 0; i < conexoes; ++i) {
                const int c = accept(escuta_, nullptr, nullptr);
                if (c < 0) return;
                atende(c);
                close(c);
            }
        });
    }
    ~ParTcp() {
        shutdown(escuta_, SHUT_RDWR);
        thread_.join();
        close(escuta_);
    }
    ParTcp(const ParTcp&) = delete;
    ParTcp& operator=(const ParTcp&) = delete;
    std::string porta() const { return std::to_string(porta_); }

    // Reads from the connection up to and including the blank line that ends a request head.
    static std::string leCabecalho(int c) {
        std::string r;
        char ch;
        while (r.size() < 65536 && recv(c, &ch, 1, 0) == 1) {
            r += ch;
            if (r.size() >= 4 && r.compare(r.size() - 4, 4, "\r\n\r\n") == 0) break;
        }
        return r;
    }
    static void envia(int c, const std::string& s) { send(c, s.data(), s.size(), MSG_NOSIGNAL); }

private:
    int escuta_ = -1;
    int porta_ = 0;
    std::thread thread_;
};

// A connection to a loopback port from the loopback address `origem` (127.0.0.2 stands for
// a client elsewhere); -1 when it cannot be made.
inline int conectaDe(const char* origem, int porta) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in de{};
    de.sin_family = AF_INET;
    inet_pton(AF_INET, origem, &de.sin_addr);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(static_cast<uint16_t>(porta));
    para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// Everything the peer sends until it ends its side (30 seconds without a byte end it); `s`
// stays open.
inline std::string leAteOFim(int s) {
    timeval limite{30, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    std::string r;
    char b[4096];
    ssize_t n;
    while ((n = recv(s, b, sizeof b, 0)) > 0) r.append(b, static_cast<size_t>(n));
    return r;
}

// The same, then closes `s`.
inline std::string leAteFechar(int s) {
    std::string r = leAteOFim(s);
    close(s);
    return r;
}

// Sends the request text to a loopback port from `origem` and reads the reply until the peer closes.
inline std::string pedeDe(const char* origem, int porta, const std::string& pedido) {
    const int s = conectaDe(origem, porta);
    if (s < 0) return "(sem conexao)";
    send(s, pedido.data(), pedido.size(), MSG_NOSIGNAL);
    return leAteFechar(s);
}

inline std::string pede(int porta, const std::string& pedido) { return pedeDe("127.0.0.1", porta, pedido); }

// A page at `endereco` posted through the URL client with the form `campos` (none: no body),
// with the login admin / segredo of the tests' web-module hosts or without it.
inline std::string paginaComLogin(const std::string& endereco, bool login, std::vector<std::string> campos = {}) {
    url* u = url_new(endereco.c_str());
    std::vector<char*> lista;
    for (std::string& c : campos) lista.push_back(c.data());
    lista.push_back(nullptr);
    char* resposta = nullptr;
    if (login)
        url_execute_post_auth(u, campos.empty() ? nullptr : lista.data(), &resposta, nullptr, nullptr, "admin",
                              "segredo");
    else
        url_execute_post(u, campos.empty() ? nullptr : lista.data(), &resposta, nullptr, nullptr);
    url_free(u);
    return toma(resposta);
}

}  // namespace conector_teste
