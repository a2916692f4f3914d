#include "tarvos_host.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

vx_getopt_entry tarvos_host_options[] = {
    {0, 'h', 0, "help", nullptr, 0, "Mostra esta ajuda."},
    {0, 'x', 1, "WEBHOST", "127.0.0.1", 0, "Endereco em que o servidor atende."},
    {0, 'p', 2, "WEBPORT", "8080", 0, "Porta em que o servidor atende."},
    {0, 'u', 1, "USER", "", 0, "Usuario do login."},
    {0, 'x', 1, "PASSHASH", "", 0, "Hash da senha do login (gravado por --setpass)."},
    {0, 's', 0, "setpass", nullptr, 0, "Le a senha da entrada padrao e grava seu hash no ini."},
    {0, 'w', 1, "WWW", "www", 0, "Pasta dos arquivos estaticos."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

struct tarvos_host {
    vx_getopt_entry* options;
    const tarvos_module_entry* entries;
    tarvos_server server;
    vx_thread_list* workers;  // one per connection being served
    vx_thread_list* guard;    // the modules' list: only its mutex is used, never held while a worker is joined
    int listener;
    int port;
    std::atomic<bool> stopping;
    std::atomic<int> nextId;
    std::thread* acceptor;
};

namespace {

constexpr const char* kHashKind = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string toHex(const unsigned char* data, int n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

bool fromHex(const std::string& text, unsigned char* out, int n) {
    if (static_cast<int>(text.size()) != n * 2) return false;
    for (int i = 0; i < n; ++i) {
        unsigned v = 0;
        if (std::sscanf(text.c_str() + i * 2, "%2x", &v) != 1) return false;
        out[i] = static_cast<unsigned char>(v);
    }
    return true;
}

bool derive(const char* password, const unsigned char* salt, int iterations, unsigned char* out) {
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt, kSaltBytes, iterations,
                             EVP_sha256(), kHashBytes, out) == 1;
}

void sendText(int socket, const std::string& text) {
    send_bytes(socket, text.data(), static_cast<int>(text.size()), 10);
}

void replyPlain(int socket, const char* status, const char* extra, const char* body) {
    sendText(socket, std::string("HTTP/1.1 ") + status + "\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n" +
                         extra + "Content-Type: text/plain\r\nContent-Length: " + std::to_string(std::strlen(body)) +
                         "\r\n\r\n" + body);
}

// The user and password of an "Authorization: Basic" header; false when there is none.
bool basicCredentials(const vx_http* request, std::string* user, std::string* password) {
    if (!request->headers) return false;
    for (char** h = request->headers + 1; *h; ++h) {
        if (strncasecmp(*h, "Authorization:", 14) != 0) continue;
        const char* p = *h + 14;
        while (*p == ' ') ++p;
        if (strncasecmp(p, "Basic ", 6) != 0) return false;
        p += 6;
        while (*p == ' ') ++p;
        std::string coded(p);
        while (!coded.empty() && coded.back() == ' ') coded.pop_back();
        if (coded.empty() || coded.size() % 4 != 0 || coded.size() > 1024) return false;
        unsigned char decoded[1024];
        int n = EVP_DecodeBlock(decoded, reinterpret_cast<const unsigned char*>(coded.data()),
                                static_cast<int>(coded.size()));
        if (n < 0) return false;
        if (coded.size() >= 1 && coded[coded.size() - 1] == '=') --n;
        if (coded.size() >= 2 && coded[coded.size() - 2] == '=') --n;
        const std::string text(reinterpret_cast<const char*>(decoded), n);
        const size_t colon = text.find(':');
        if (colon == std::string::npos) return false;
        *user = text.substr(0, colon);
        *password = text.substr(colon + 1);
        return true;
    }
    return false;
}

int serveWorker(std::atomic<int>*, int, void* data) {
    auto* job = static_cast<std::pair<tarvos_host*, int>*>(data);
    tarvos_host_serve(job->first, job->second);
    delete job;
    return 0;
}

void acceptLoop(tarvos_host* host) {
    while (!host->stopping) {
        const int client = accept_timeout(host->listener, 1, nullptr, nullptr);
        if (client <= 0) continue;
        auto* job = new std::pair<tarvos_host*, int>(host, client);
        int id = ++host->nextId;
        if (id <= 0) id = host->nextId = 1;
        if (!vx_thread_add(host->workers, serveWorker, id, job)) {
            vx_closesocket(client);
            delete job;
        }
    }
}

int openListener(const char* address, const char* port, int* chosen) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(std::atoi(port)));
    if (inet_pton(AF_INET, address, &a.sin_addr) != 1 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(s, SOMAXCONN) != 0) {
        verbose(stderr, "Falha ao tentar atender em %s:%s\n", address, port);
        close(s);
        return -1;
    }
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    *chosen = ntohs(a.sin_port);
    return s;
}

}  // namespace

char* tarvos_password_hash(const char* password, int iterations) {
    if (!password || iterations <= 0) return nullptr;
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (RAND_bytes(salt, kSaltBytes) != 1 || !derive(password, salt, iterations, hash)) return nullptr;
    const std::string text = std::string(kHashKind) + "$" + std::to_string(iterations) + "$" +
                             toHex(salt, kSaltBytes) + "$" + toHex(hash, kHashBytes);
    return vx_strdup(text.c_str());
}

int tarvos_password_check(const char* stored, const char* password) {
    if (!stored || !password) return 0;
    const std::string s(stored);
    const size_t a = s.find('$');
    const size_t b = a == std::string::npos ? a : s.find('$', a + 1);
    const size_t c = b == std::string::npos ? b : s.find('$', b + 1);
    if (c == std::string::npos || s.substr(0, a) != kHashKind) return 0;
    const int iterations = std::atoi(s.substr(a + 1, b - a - 1).c_str());
    unsigned char salt[kSaltBytes];
    unsigned char expected[kHashBytes];
    unsigned char hash[kHashBytes];
    if (iterations <= 0 || !fromHex(s.substr(b + 1, c - b - 1), salt, kSaltBytes) ||
        !fromHex(s.substr(c + 1), expected, kHashBytes) || !derive(password, salt, iterations, hash))
        return 0;
    return CRYPTO_memcmp(hash, expected, kHashBytes) == 0;
}

int tarvos_host_login(const vx_http* request, const vx_getopt_entry* options) {
    const char* user = vx_getopt_getValue(options, "USER");
    const char* stored = vx_getopt_getValue(options, "PASSHASH");
    // No login configured lets nobody in.
    if (!request || !user || !*user || !stored || !*stored) return 0;
    std::string givenUser, givenPassword;
    if (!basicCredentials(request, &givenUser, &givenPassword)) return 0;
    const int passwordOk = tarvos_password_check(stored, givenPassword.c_str());
    return givenUser == user && passwordOk;
}

void tarvos_host_serve(tarvos_host* host, int socket) {
    vx_http* request = vx_http_new(socket);
    if (vx_http_handler(request) == 0) {
        if (!tarvos_host_login(request, host->options)) {
            replyPlain(socket, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"tarvos\"\r\n", "Nao Autorizado.\n");
        } else {
            tarvos_module* module = tarvos_get_module(&host->server, request);
            tarvos_func* func = module ? tarvos_get_method(request, module) : nullptr;
            if (func) {
                std::string head = "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n";
                if (func->flag == 1) head += "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n";
                sendText(socket, head);
                func->handler(module, request, func->user);
                if (func->flag == 1) sendText(socket, "0\r\n\r\n");
            } else if (module) {
                replyPlain(socket, "404 Not Found", "", "Nao Encontrado.\n");
            } else {
                vx_http_send_static2(socket, vx_getopt_getValue(host->options, "WWW"), request->path);
            }
        }
    }
    vx_http_free(request);
    // Whatever the client still sends is read and dropped before the close: closing with
    // unread input resets the connection, and the client could lose the reply.
    shutdown(socket, SHUT_WR);
    char rest[4096];
    for (long long drained = 0; drained < 4LL * VX_HTTP_MAX_BODY;) {
        const int n = read_timeout(socket, rest, sizeof rest, 1);
        if (n <= 0) break;
        drained += n;
    }
    vx_closesocket(socket);
}

tarvos_host* tarvos_host_start(vx_getopt_entry* options, const tarvos_module_entry* modules) {
    int port = 0;
    const int listener =
        openListener(vx_getopt_getValue(options, "WEBHOST"), vx_getopt_getValue(options, "WEBPORT"), &port);
    if (listener < 0) return nullptr;
    auto* host = new tarvos_host{};
    host->options = options;
    host->entries = modules;
    host->listener = listener;
    host->port = port;
    host->workers = vx_thread_list_new(nullptr);
    host->guard = vx_thread_list_new(nullptr);
    tarvos_module** last = &host->server.modules;
    for (const tarvos_module_entry* e = modules; e && e->name; ++e) {
        tarvos_module* m = tarvos_new();
        std::snprintf(m->name, sizeof m->name, "%s", e->name);
        m->threads = host->guard;
        m->options = options;
        m->host = const_cast<tarvos_module_entry*>(e);
        if (e->init && e->init(m) != 0) {
            verbose(stderr, "Falha ao iniciar o modulo '%s'.\n", e->name);
            if (e->finalize) e->finalize(m);
            tarvos_free(m);
            continue;
        }
        *last = m;
        last = &m->next;
    }
    host->acceptor = new std::thread(acceptLoop, host);
    return host;
}

int tarvos_host_port(const tarvos_host* host) { return host ? host->port : -1; }

tarvos_server* tarvos_host_server(tarvos_host* host) { return host ? &host->server : nullptr; }

void tarvos_host_stop(tarvos_host* host) {
    if (!host) return;
    host->stopping = true;
    host->acceptor->join();
    delete host->acceptor;
    vx_closesocket(host->listener);
    vx_thread_list_finalize(host->workers);
    vx_thread_list_wait(host->workers);
    for (tarvos_module* m = host->server.modules; m;) {
        tarvos_module* next = m->next;
        const auto* e = static_cast<const tarvos_module_entry*>(m->host);
        if (e->finalize) e->finalize(m);
        tarvos_free(m);
        m = next;
    }
    vx_thread_list_free(host->workers);
    vx_thread_list_finalize(host->guard);
    vx_thread_list_wait(host->guard);
    vx_thread_list_free(host->guard);
    delete host;
}
