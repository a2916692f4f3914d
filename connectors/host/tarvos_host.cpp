#include "tarvos_host.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <string>
#include <strings.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

vx_getopt_entry tarvos_host_options[] = {
    {0, 'h', 0, "help", nullptr, 0, "Mostra esta ajuda."},
    {0, 'x', 1, "WEBHOST", "127.0.0.1", 0, "Endereco em que o servidor atende."},
    {0, 'p', 2, "WEBPORT", "8080", 0, "Porta em que o servidor atende."},
    {0, 'u', 1, "USER", "", 0, "Usuario do login."},
    {0, 'k', 1, "PASSHASH", "", 0, "Hash da senha do login (gravado por --setpass)."},
    {0, 's', 0, "setpass", nullptr, 0, "Le a senha da entrada padrao e grava no ini so USER e o hash; o servidor em execucao passa a usa-la."},
    {0, 'w', 1, "WWW", "www", 0, "Pasta dos arquivos estaticos."},
    {0, 'm', 2, "MAXCONN", "64", 0, "Conexoes atendidas ao mesmo tempo; alem delas, 503 (mais 8 reservadas a 127.0.0.1)."},
    {0, 'a', 2, "MAXCONNADDR", "8", 0, "Conexoes abertas ao mesmo tempo por um mesmo endereco; alem delas, so um login ja aceito, as demais 503 (0: sem limite alem de MAXCONN)."},
    {0, 't', 2, "HEADERTIMEOUT", "10", 0, "Segundos para a linha do pedido e os cabecalhos chegarem; depois, 408."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

namespace {
// One accepted connection, from its admission to its close.
struct Conexao {
    std::string address;
    long long order = 0;   // admission order: the oldest of an address is cut first
    bool counted = false;  // holds a slot (and a place in its address's share)
    bool inHead = true;    // still reading its request line and headers
    bool heard = false;    // its first byte has come (its thread saw it)
    bool trial = false;    // let in beyond the slots: served only with a login already found right
    bool cut = false;      // given up for another address's connection: already answered
    time_t since = 0;      // admission (runtime clock): a head waiting longer than kHeadAgeSeconds is slow
};
}  // namespace

struct tarvos_host {
    vx_getopt_entry* options;
    const tarvos_module_entry* entries;
    tarvos_server server;
    vx_thread_list* guard;  // the modules' list: only its mutex is used
    int listener;
    int port;
    int maxConnections;
    int addressBound;  // connections one address may hold; 0: MAXCONN alone bounds it
    int headerSeconds;
    int checkBound;  // password checks of other addresses running at once
    std::atomic<bool> stopping;
    std::thread* acceptor;
    std::mutex servingLock;
    std::condition_variable servingDone;
    // Under servingLock: every connection with a thread of its own, by socket; the slots taken,
    // in all and by address; refused logins held back (holding no slot); threads draining a
    // client's leftover input after the reply (holding no slot either).
    std::map<int, Conexao> live;
    std::map<std::string, int> byAddress;
    int serving;
    int trials;
    std::map<std::string, int> trialsByAddress;
    int held;
    int draining;
    long long admitted;
    // The login, re-read from `loginFile` when that file changes (a new --setpass).
    std::mutex loginLock;
    std::string loginFile;
    struct stat loginSeen;
    bool loginFromFile;
    std::string fileUser, fileHash;
    bool userGiven, hashGiven;  // on the command line: the file does not change them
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

bool derive(const char* password, size_t length, const unsigned char* salt, int iterations, unsigned char* out) {
    if (length > static_cast<size_t>(INT_MAX)) return false;
    return PKCS5_PBKDF2_HMAC(password, static_cast<int>(length), salt, kSaltBytes, iterations, EVP_sha256(),
                             kHashBytes, out) == 1;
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

// The raw value of the Authorization header; empty when there is none.
std::string authorizationValue(const vx_http* request) {
    if (!request->headers) return "";
    for (char** h = request->headers + 1; *h; ++h)
        if (strncasecmp(*h, "Authorization:", 14) == 0) return *h + 14;
    return "";
}

std::string peerAddress(int socket) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    char text[INET_ADDRSTRLEN] = "";
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&a), &n) == 0 && a.sin_family == AF_INET)
        inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    return text;
}

// Verdicts on credentials already checked, so that a client sending its login with every
// request pays the slow hash once. Kept by a keyed hash of the header (never the password),
// with a key of this process, and only for the login they were taken against.
constexpr int kVerdictSeconds = 60;
constexpr size_t kMaxVerdicts = 256;
// Failed checks an address may make before its next ones wait, 1, 2, 4 ... up to 60 seconds.
constexpr int kFreeFailures = 3;
constexpr int kMaxWaitSeconds = 60;
constexpr size_t kMaxAddresses = 4096;

struct Verdict {
    unsigned char digest[32];
    bool ok;
    time_t until;
};

struct AddressRecord {
    int failures = 0;
    time_t until = 0;  // no check for this address before then
    time_t lastFailure = 0;
    bool checking = false;
    bool knownRight = false;    // a login was found right from here, while the login stands
    unsigned char checked[32];  // the header being checked
};

// A request waiting for a check place; those of addresses known right go first.
struct Waiter {
    long long ticket;
    bool ahead;
};

struct LoginMemory {
    std::mutex lock;
    std::condition_variable turn;
    unsigned char key[32];
    bool keyed = false;
    std::string forUser, forHash;
    std::vector<Verdict> verdicts;
    std::map<std::string, AddressRecord> addresses;
    int running = 0;  // checks of addresses other than 127.0.0.1 under way
    // Requests of addresses not guessing that wait for a check place: those of addresses known
    // right first, then the others, each in their order of arrival.
    std::deque<Waiter> waiting;
    long long tickets = 0;
    std::atomic<long long> checks{0}, remembered{0}, throttled{0}, busy{0};
};

std::atomic<tarvos_check_hook> checkHook{nullptr};

LoginMemory& loginMemory() {
    static auto* m = new LoginMemory;  // outlives every serving thread
    return *m;
}

// A header found right stays right while the login it was checked against stands, so its
// verdict does not run out: a user is never sent back to the check, where the failures of
// someone else at the same address would make it wait. Wrong ones are forgotten in time.
bool standing(const Verdict& v, time_t now) { return v.ok || v.until > now; }

// Under the lock. Index of the verdict with this digest, -1 when none; every entry is compared
// whole, whatever matched before.
int findVerdict(const LoginMemory& m, const unsigned char* digest, time_t now) {
    int found = -1;
    for (size_t i = 0; i < m.verdicts.size(); ++i) {
        const bool same = CRYPTO_memcmp(m.verdicts[i].digest, digest, 32) == 0;
        if (same && standing(m.verdicts[i], now)) found = static_cast<int>(i);
    }
    return found;
}

void keepVerdict(LoginMemory& m, const unsigned char* digest, bool ok, time_t now) {
    std::erase_if(m.verdicts, [now](const Verdict& v) { return !standing(v, now); });
    if (m.verdicts.size() >= kMaxVerdicts) {
        // A crowd of wrong guesses must not push out the logins of the users.
        const auto wrong = std::find_if(m.verdicts.begin(), m.verdicts.end(), [](const Verdict& v) { return !v.ok; });
        m.verdicts.erase(wrong != m.verdicts.end() ? wrong : m.verdicts.begin());
    }
    Verdict v{};
    std::memcpy(v.digest, digest, 32);
    v.ok = ok;
    v.until = now + kVerdictSeconds;
    m.verdicts.push_back(v);
}

void noteFailure(AddressRecord& a, time_t now) {
    ++a.failures;
    a.lastFailure = now;
    if (a.failures >= kFreeFailures)
        a.until = now + std::min(1 << std::min(a.failures - kFreeFailures, 6), kMaxWaitSeconds);
}

constexpr const char* kOwnAddress = "127.0.0.1";

// An address that failed a check this recently is taken to be guessing: while the check places
// are all taken it is refused at once. Only its own failures count, never its neighbours': a
// colleague's typo must not shut out the rest of an office.
constexpr int kRecentFailureSeconds = 60;
// How long a request of an address not guessing waits for a check place before its 503, and
// how many may wait (per place): a short line, so that waiting requests cannot pile up.
constexpr int kPlaceWaitMilliseconds = 10000;
constexpr int kLinePerPlace = 2;

bool guessing(const AddressRecord& a, time_t now) {
    return (a.lastFailure != 0 && now - a.lastFailure < kRecentFailureSeconds) || now < a.until;
}

// A refused guess is answered only after this pause, its connection set aside from the cap
// meanwhile: a client that keeps guessing waits instead of crowding out the others.
constexpr int kHoldMilliseconds = 1000;
constexpr int kMaxHeld = 256;

// Beyond the cap, connections from the host's own address (the supervisor, the drivers it
// started) still get these slots, so an outside crowd cannot cut the host off from them.
constexpr int kOwnReserve = 8;

int optionNumber(const vx_getopt_entry* options, const char* name, int fallback) {
    const char* v = vx_getopt_getValue(options, name);
    const int n = v && *v ? std::atoi(v) : 0;
    return n > 0 ? n : fallback;
}

// A refusal from the accepting thread: the reply, then whatever of the request has already
// arrived is read, so that the close does not reset the connection before the reply is read.
void refuse(int socket) {
    replyPlain(socket, "503 Service Unavailable", "Retry-After: 1\r\n", "Servidor Ocupado.\n");
    shutdown(socket, SHUT_WR);
    char rest[4096];
    for (int i = 0; i < 16 && recv(socket, rest, sizeof rest, MSG_DONTWAIT) > 0; ++i) {
    }
    vx_closesocket(socket);
}

bool startDetached(void (*body)(void*), void* data) {
    try {
        std::thread(body, data).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

std::atomic<tarvos_thread_starter> threadStarter{nullptr};

struct Job {
    tarvos_host* host;
    int socket;
};

// Under servingLock: the connection gives back its slot and its place in its address's share.
void uncount(tarvos_host* host, Conexao& c) {
    if (!c.counted) return;
    c.counted = false;
    --host->serving;
    const auto it = host->byAddress.find(c.address);
    if (it != host->byAddress.end() && --it->second <= 0) host->byAddress.erase(it);
    host->servingDone.notify_all();
}

void count(tarvos_host* host, Conexao& c) {
    if (c.counted) return;
    c.counted = true;
    ++host->serving;
    ++host->byAddress[c.address];
}

// A connection given up for another one is told so before it is shut, so its client gets an
// answer rather than a reset. Under servingLock: never waits (the reply fits the empty send
// buffer of a connection that has sent nothing yet).
void cutConnection(tarvos_host* host, int socket, Conexao& c) {
    static const char kBusy[] = "HTTP/1.1 503 Service Unavailable\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                                "Retry-After: 1\r\nContent-Type: text/plain\r\nContent-Length: 18\r\n\r\n"
                                "Servidor Ocupado.\n";
    c.cut = true;
    uncount(host, c);
    send(socket, kBusy, sizeof kBusy - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
    // Its thread sees the connection end, sends nothing more, reads what is left and closes.
    shutdown(socket, SHUT_RDWR);
}

// A head that has begun to arrive is given this long before it may be cut for another
// connection, whether it lies whole in its socket, unread by a busy host, or is still coming
// from a slow client. A connection that has sent nothing has no such grace.
constexpr int kHeadAgeSeconds = 2;

// Whether bytes lie unread in a socket.
bool unreadBytes(int socket) {
    char seen;
    return recv(socket, &seen, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

// Under servingLock: the slots the pool shared by every address has taken. 127.0.0.1's first
// kOwnReserve connections are its own, outside the pool, so no outside crowd can take them.
int poolTaken(const tarvos_host* host) {
    const auto own = host->byAddress.find(kOwnAddress);
    return host->serving - std::min(own == host->byAddress.end() ? 0 : own->second, kOwnReserve);
}

// Under servingLock, with the pool full: room for a connection from `address` when another
// address holds more connections than it does, whatever their number. Of the addresses holding
// the most, a connection still in its head is cut: one that has sent nothing before one whose
// head has begun (that one only after kHeadAgeSeconds), then the oldest. 127.0.0.1's
// connections are never cut for another address's. False when no address holding more has one.
bool makeRoomFor(tarvos_host* host, const std::string& address) {
    const auto mine = host->byAddress.find(address);
    const int held = mine == host->byAddress.end() ? 0 : mine->second;
    const bool own = address == kOwnAddress;
    const time_t now = vx_now();
    std::pair<const int, Conexao>* victim = nullptr;
    std::tuple<int, bool, long long> victimRank;  // the smallest is cut
    for (auto& entry : host->live) {
        const Conexao& c = entry.second;
        if (!c.counted || !c.inHead || c.cut || (!own && c.address == kOwnAddress)) continue;
        const auto it = host->byAddress.find(c.address);
        const int holds = it == host->byAddress.end() ? 0 : it->second;
        if (holds <= held) continue;
        const bool heard = c.heard || unreadBytes(entry.first);
        if (heard && now - c.since < kHeadAgeSeconds) continue;
        const std::tuple<int, bool, long long> rank{-holds, heard, c.order};
        if (victim && rank >= victimRank) continue;
        victim = &entry;
        victimRank = rank;
    }
    if (!victim) return false;
    cutConnection(host, victim->first, victim->second);
    return true;
}

// Beyond the slots, when none can be freed, as many connections more as MAXCONN (at least 64) are
// let in on trial: each has kHeadAgeSeconds for its head and is served only when its login is one
// the host has already found right, or comes from an address one was found right from (else
// 503), so the host's users get through a host kept full by heads not yet read.
constexpr int kMinTrialSlots = 64;

// A connection's trial place given back; under servingLock.
void endTrial(tarvos_host* host, Conexao& c) {
    if (!std::exchange(c.trial, false)) return;
    --host->trials;
    const auto it = host->trialsByAddress.find(c.address);
    if (it != host->trialsByAddress.end() && --it->second <= 0) host->trialsByAddress.erase(it);
}

// Admits a connection (true) or tells it to be refused; under servingLock.
bool admit(tarvos_host* host, int socket, const std::string& address) {
    const bool own = address == kOwnAddress;
    const auto mine = host->byAddress.find(address);
    const int held = mine == host->byAddress.end() ? 0 : mine->second;
    // Past its share an address comes in only on trial, as many more as its share: a login
    // already found right is still served there (a user behind an address the office shares),
    // anything else gets 503 once its head is read.
    const bool overShare = host->addressBound > 0 && held >= host->addressBound + (own ? kOwnReserve : 0);
    const bool reserved = !overShare && own && held < kOwnReserve;
    // Nobody is judged here: whose login is right is not known before the head is read. With no
    // room to make, the connection may still come in on trial, as 127.0.0.1's reserve does.
    bool trial = false;
    if (overShare ||
        (!reserved && poolTaken(host) >= host->maxConnections && !makeRoomFor(host, address))) {
        if (host->trials >= std::max(kMinTrialSlots, host->maxConnections)) return false;
        const auto tried = host->trialsByAddress.find(address);
        if (overShare && tried != host->trialsByAddress.end() && tried->second >= host->addressBound) return false;
        trial = true;
        ++host->trials;
        ++host->trialsByAddress[address];
    }
    Conexao& c = host->live[socket];
    c.address = address;
    c.order = ++host->admitted;
    c.since = vx_now();
    c.trial = trial;
    if (!trial) count(host, c);
    return true;
}

// After the reply: the client's leftover input is read for a short while so that the close does
// not reset the connection before the reply is read, but never for long: a client that keeps
// sending cannot keep the connection (nor the host's stop) waiting.
constexpr int kDrainMilliseconds = 2000;
constexpr int kDrainBytes = 65536;

void drain(int socket) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDrainMilliseconds);
    char rest[4096];
    for (int drained = 0; drained < kDrainBytes;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        pollfd p{socket, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) break;
        const ssize_t n = recv(socket, rest, sizeof rest, 0);
        if (n <= 0) break;
        drained += static_cast<int>(n);
    }
}

void answer(tarvos_host* host, int socket);

void serveJob(void* data) {
    auto* job = static_cast<Job*>(data);
    tarvos_host* host = job->host;
    const int socket = job->socket;
    delete job;
    answer(host, socket);
    bool drains = false;
    {
        // The slot is free before the client can see the end of its reply.
        std::lock_guard<std::mutex> lock(host->servingLock);
        Conexao& c = host->live[socket];
        uncount(host, c);
        endTrial(host, c);
        // Draining threads are bounded too: beyond them the connection is closed at once.
        drains = !host->stopping && host->draining < host->maxConnections + kOwnReserve;
        if (drains) ++host->draining;
    }
    shutdown(socket, SHUT_WR);
    if (drains) drain(socket);
    // Notified under the lock: the host may be freed as soon as the stopping thread sees none left.
    std::lock_guard<std::mutex> lock(host->servingLock);
    if (drains) --host->draining;
    host->live.erase(socket);
    vx_closesocket(socket);
    host->servingDone.notify_all();
}

void acceptLoop(tarvos_host* host) {
    while (!host->stopping) {
        const int client = accept_timeout(host->listener, 1, nullptr, nullptr);
        if (client <= 0) continue;
        // The answer to a refused client is written outside the lock: a client that does not
        // read must not hold up the others.
        const std::string address = peerAddress(client);
        bool admitted = false;
        {
            std::lock_guard<std::mutex> lock(host->servingLock);
            admitted = admit(host, client, address);
        }
        if (!admitted) {
            refuse(client);
            continue;
        }
        auto* job = new Job{host, client};
        const tarvos_thread_starter starter = threadStarter.load();
        if (!(starter ? starter : startDetached)(serveJob, job)) {
            verbose(stderr, "Falha ao iniciar a thread da conexao.\n");
            delete job;
            {
                std::lock_guard<std::mutex> lock(host->servingLock);
                endTrial(host, host->live[client]);
                uncount(host, host->live[client]);
                host->live.erase(client);
            }
            refuse(client);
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
    const long long number = vx_length_text(port, 65535);
    a.sin_port = htons(static_cast<uint16_t>(number));
    if (number < 0 || inet_pton(AF_INET, address, &a.sin_addr) != 1 || bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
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
    if (RAND_bytes(salt, kSaltBytes) != 1 || !derive(password, std::strlen(password), salt, iterations, hash))
        return nullptr;
    const std::string text = std::string(kHashKind) + "$" + std::to_string(iterations) + "$" +
                             toHex(salt, kSaltBytes) + "$" + toHex(hash, kHashBytes);
    return vx_strdup(text.c_str());
}

int tarvos_password_check(const char* stored, const char* password) {
    return password ? tarvos_password_check(stored, password, std::strlen(password)) : 0;
}

int tarvos_password_check(const char* stored, const char* password, size_t length) {
    if (!stored || !password) return 0;
    // No password set holds a NUL (--setpass refuses one), and HMAC pads its key with zeros, so
    // "secret\0" would hash as "secret": one with a NUL is wrong, whatever follows it.
    if (std::memchr(password, '\0', length)) return 0;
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
        !fromHex(s.substr(c + 1), expected, kHashBytes) || !derive(password, length, salt, iterations, hash))
        return 0;
    return CRYPTO_memcmp(hash, expected, kHashBytes) == 0;
}

namespace {

// Password checks of other addresses that may run at once: a few, so that guesses from many
// addresses cannot keep the host's threads hashing. 127.0.0.1's check is not counted: like
// every address it runs one at a time, so it always has that one.
int checkBoundFor(int maxConnections) { return std::clamp(maxConnections / 8, 1, 4); }

tarvos_login_verdict authorize(const vx_http* request, const char* user, const char* stored, const char* address,
                               time_t* retryAt, int bound, const std::atomic<bool>* stopping = nullptr,
                               const std::function<void()>& inLine = nullptr, bool keptOnly = false) {
    if (!request || !user || !*user || !stored || !*stored) return TARVOS_LOGIN_DENIED;
    const std::string value = authorizationValue(request);
    if (value.empty()) return TARVOS_LOGIN_DENIED;
    LoginMemory& m = loginMemory();
    unsigned char digest[32];
    unsigned int length = 0;
    const std::string from = address ? address : "";
    const bool own = from == kOwnAddress;
    std::string givenUser, givenPassword;
    const bool basic = basicCredentials(request, &givenUser, &givenPassword);
    std::unique_lock<std::mutex> lock(m.lock);
    if (!m.keyed) {
        if (RAND_bytes(m.key, sizeof m.key) != 1) return TARVOS_LOGIN_DENIED;
        m.keyed = true;
    }
    HMAC(EVP_sha256(), m.key, sizeof m.key, reinterpret_cast<const unsigned char*>(value.data()), value.size(), digest,
         &length);
    const bool counted = basic && !own;
    bool placed = false;  // first in line for a check place that is free
    for (;;) {
        if (m.forUser != user || m.forHash != stored) {
            m.verdicts.clear();
            for (auto& e : m.addresses) e.second.knownRight = false;
            m.forUser = user;
            m.forHash = stored;
        }
        const time_t now = vx_now();
        const int known = findVerdict(m, digest, now);
        if (known >= 0) {
            ++m.remembered;
            if (!m.verdicts[known].ok) return TARVOS_LOGIN_DENIED;
            // A right login from here, though found right elsewhere.
            if (const auto it = m.addresses.find(from); it != m.addresses.end()) it->second.knownRight = true;
            else if (m.addresses.size() < kMaxAddresses) m.addresses[from].knownRight = true;
            return TARVOS_LOGIN_OK;
        }
        if (m.addresses.size() >= kMaxAddresses)
            std::erase_if(m.addresses, [now](const auto& e) {
                return !e.second.checking && !e.second.knownRight && e.second.until <= now;
            });
        AddressRecord& a = m.addresses[from];
        // On trial only a login already found right is served, or one typed anew at an address a
        // login was found right from (a user of the host, in a new browser).
        if (keptOnly && !a.knownRight) {
            ++m.busy;
            if (retryAt) *retryAt = now + 1;
            return TARVOS_LOGIN_BUSY;
        }
        if (now < a.until) {
            ++m.throttled;
            if (retryAt) *retryAt = a.until;
            return TARVOS_LOGIN_THROTTLED;
        }
        // One check at a time per address. The same header again (a browser's parallel
        // requests) waits for its verdict; another one is a guess and is held back.
        if (a.checking) {
            if (CRYPTO_memcmp(a.checked, digest, 32) != 0) {
                ++m.throttled;
                if (retryAt) *retryAt = now + 1;
                return TARVOS_LOGIN_THROTTLED;
            }
            m.turn.wait(lock);
            continue;
        }
        if (!counted || (m.running < bound && (m.waiting.empty() || placed))) break;
        placed = false;
        // No place for it now. An address that failed a check a moment ago is refused at once
        // rather than queued; so is anyone when the line is full, except an address a login was
        // found right from, which takes the place of the last one in line not known right (that
        // one is refused). No refusal is a failure: nothing was checked. Waiting, a connection
        // holds no slot (`inLine`, called once), so waiting requests never keep out a login
        // already found right; the host takes one again for a login it then serves.
        const bool ahead = a.knownRight;
        const bool full = m.waiting.size() >= static_cast<size_t>(bound * kLinePerPlace);
        if (guessing(a, now) || (full && (!ahead || m.waiting.back().ahead))) {
            ++m.busy;
            if (retryAt) *retryAt = now + 1;
            return TARVOS_LOGIN_BUSY;
        }
        if (full) {
            m.waiting.pop_back();  // its request sees it is out of line
            m.turn.notify_all();
        }
        const long long ticket = ++m.tickets;
        m.waiting.insert(ahead ? std::find_if(m.waiting.begin(), m.waiting.end(), [](const Waiter& w) { return !w.ahead; })
                               : m.waiting.end(),
                         Waiter{ticket, ahead});
        auto inLineNow = [&m, ticket] {
            return std::any_of(m.waiting.begin(), m.waiting.end(), [ticket](const Waiter& w) { return w.ticket == ticket; });
        };
        if (inLine) {
            lock.unlock();
            inLine();
            lock.lock();
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPlaceWaitMilliseconds);
        while (!(stopping && *stopping) && std::chrono::steady_clock::now() < until && inLineNow()) {
            if (m.running < bound && m.waiting.front().ticket == ticket) {
                placed = true;
                break;
            }
            m.turn.wait_for(lock, std::chrono::milliseconds(100));
        }
        std::erase_if(m.waiting, [ticket](const Waiter& w) { return w.ticket == ticket; });
        m.turn.notify_all();  // the next one in line may be first now
        // A wait in line in vain is no guess: not counted against the address.
        if (!placed) {
            ++m.busy;
            if (retryAt) *retryAt = vx_now() + 1;
            return TARVOS_LOGIN_BUSY;
        }
        // Its address may have been judged meanwhile: looked at again, its place kept.
    }
    if (counted) ++m.running;
    std::memcpy(m.addresses[from].checked, digest, 32);
    m.addresses[from].checking = true;
    const std::string forHash = m.forHash;
    lock.unlock();
    bool ok = false;
    if (basic) {
        ++m.checks;
        if (const tarvos_check_hook hook = checkHook.load()) hook(from.c_str());
        // Whole, with its length: a NUL inside the password must not end it there.
        ok = tarvos_password_check(stored, givenPassword.data(), givenPassword.size()) && givenUser == user;
    }
    lock.lock();
    if (counted) --m.running;
    const time_t now = vx_now();
    AddressRecord& a = m.addresses[from];
    a.checking = false;
    m.turn.notify_all();  // the address's next request, and the line for the place now free
    // Text that is no Basic login is refused at no cost: it neither counts nor is kept.
    if (!basic) return TARVOS_LOGIN_DENIED;
    if (m.forHash == forHash) keepVerdict(m, digest, ok, now);
    if (ok) {
        a = AddressRecord{};
        a.knownRight = true;
        return TARVOS_LOGIN_OK;
    }
    noteFailure(a, now);
    return TARVOS_LOGIN_DENIED;
}

}  // namespace

tarvos_login_verdict tarvos_host_authorize(const vx_http* request, const vx_getopt_entry* options,
                                           const char* address, time_t* retryAt) {
    const char* maxconn = vx_getopt_getValue(options, "MAXCONN");
    const int n = maxconn && *maxconn ? std::atoi(maxconn) : 0;
    return authorize(request, vx_getopt_getValue(options, "USER"), vx_getopt_getValue(options, "PASSHASH"), address,
                     retryAt, checkBoundFor(n > 0 ? n : 64));
}

void tarvos_login_forget() {
    LoginMemory& m = loginMemory();
    std::lock_guard<std::mutex> lock(m.lock);
    m.verdicts.clear();
    for (auto it = m.addresses.begin(); it != m.addresses.end();)
        it = it->second.checking ? std::next(it) : m.addresses.erase(it);
}

int tarvos_read_file(const char* path, std::string* text, std::string* reason) {
    text->clear();
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return 0;
        *reason = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = std::strerror(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        close(fd);
        return -1;
    }
    char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            close(fd);
            return -1;
        }
        if (n == 0) break;
        text->append(block, static_cast<size_t>(n));
    }
    close(fd);
    return 1;
}

tarvos_login_counts tarvos_login_counts_get() {
    LoginMemory& m = loginMemory();
    long long waiting = 0;
    {
        std::lock_guard<std::mutex> lock(m.lock);
        waiting = static_cast<long long>(m.waiting.size());
    }
    return {m.checks.load(), m.remembered.load(), m.throttled.load(), m.busy.load(), waiting};
}

void tarvos_host_set_check_hook(tarvos_check_hook hook) { checkHook.store(hook); }

void tarvos_host_set_thread_starter(tarvos_thread_starter starter) { threadStarter.store(starter); }

namespace {

// The held connection gives back its slot: only the reply is left to send.
void holdBack(tarvos_host* host, int socket) {
    {
        std::lock_guard<std::mutex> lock(host->servingLock);
        if (host->held >= kMaxHeld) return;
        ++host->held;
        uncount(host, host->live[socket]);
    }
    for (int waited = 0; waited < kHoldMilliseconds && !host->stopping; waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard<std::mutex> lock(host->servingLock);
    --host->held;
}

// The change time counts too: a file made readable again (chmod, chown) is read again.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The login in force: the options' until the watched ini changes, then the ini's for what the
// command line did not give.
void currentLogin(tarvos_host* host, std::string* user, std::string* hash) {
    std::lock_guard<std::mutex> lock(host->loginLock);
    struct stat now {};
    if (!host->loginFile.empty() && stat(host->loginFile.c_str(), &now) != 0) now = {};
    if (!host->loginFile.empty() && !sameFile(now, host->loginSeen)) {
        host->loginSeen = now;  // said once per change
        std::string text, reason;
        if (tarvos_read_file(host->loginFile.c_str(), &text, &reason) == 1) {
            host->loginFromFile = true;
            host->fileUser.clear();
            host->fileHash.clear();
            // As the ini is read at the start: the last line of a name wins.
            for (size_t at = 0; at < text.size();) {
                size_t end = text.find('\n', at);
                if (end == std::string::npos) end = text.size();
                std::string line = text.substr(at, end - at);
                at = end + 1;
                line = line.substr(0, line.find_first_of("\r\n"));
                if (line.rfind("USER=", 0) == 0) host->fileUser = line.substr(5);
                if (line.rfind("PASSHASH=", 0) == 0) host->fileHash = line.substr(9);
            }
        } else {
            if (reason.empty()) reason = std::strerror(ENOENT);
            verbose(stderr, "Nao foi possivel ler '%s' (%s): o login segue o anterior.\n", host->loginFile.c_str(),
                    reason.c_str());
            std::fprintf(stderr, "Nao foi possivel ler '%s' (%s): o login segue o anterior.\n",
                         host->loginFile.c_str(), reason.c_str());
        }
    }
    *user = host->loginFromFile && !host->userGiven ? host->fileUser : vx_getopt_getValue(host->options, "USER");
    *hash = host->loginFromFile && !host->hashGiven ? host->fileHash : vx_getopt_getValue(host->options, "PASSHASH");
}

// Waits for the first byte of a request, at most `seconds`: true when it came (or the
// connection ended), the connection then marked heard; false when the time is out. Seconds of
// the head's time left go to `secondsLeft`.
bool firstByte(tarvos_host* host, int socket, int seconds, int* secondsLeft) {
    const auto start = std::chrono::steady_clock::now();
    const long long limit = 1000LL * seconds;
    long long spent = 0;
    for (;;) {
        if (spent >= limit) return false;
        pollfd p{socket, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(std::min<long long>(limit - spent, INT_MAX)));
        if (r > 0 || (r < 0 && errno != EINTR)) break;  // an error: the read that follows tells it
        spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    }
    *secondsLeft = static_cast<int>(std::max<long long>(1, (limit - spent + 999) / 1000));
    std::lock_guard<std::mutex> lock(host->servingLock);
    host->live[socket].heard = true;
    return true;
}

bool http10(const vx_http* request);

void serve(tarvos_host* host, vx_http* request) {
    const int socket = request->socket;
    tarvos_module* module = tarvos_get_module(&host->server, request);
    tarvos_func* func = module ? tarvos_get_method(request, module) : nullptr;
    if (func) {
        // To HTTP/1.0 the reply of a chunked function goes as it is, ended by the close.
        const bool chunked = func->flag == 1 && !http10(request);
        request->plain_body = func->flag == 1 && !chunked;
        std::string head = "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n";
        if (func->flag == 1) head += chunked ? "Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n"
                                             : "Content-Type: text/plain\r\n\r\n";
        sendText(socket, head);
        func->handler(module, request, func->user);
        if (chunked) sendText(socket, "0\r\n\r\n");
    } else if (module) {
        replyPlain(socket, "404 Not Found", "", "Nao Encontrado.\n");
    } else {
        vx_http_send_static2(socket, vx_getopt_getValue(host->options, "WWW"), request->path);
    }
}

// Whether the request line names HTTP/1.0, whose clients know no chunked coding.
bool http10(const vx_http* request) {
    const char* line = request->headers ? request->headers[0] : nullptr;
    const char* version = line ? std::strstr(line, " HTTP/1.0") : nullptr;
    return version && std::strspn(version + 9, " \r\n") == std::strlen(version + 9);
}

void answer(tarvos_host* host, int socket) {
    vx_http* request = vx_http_new(socket);
    // The body is read once the login is known: a client without it holds no slot that long.
    request->body_later = 1;
    bool trial = false;
    {
        std::lock_guard<std::mutex> lock(host->servingLock);
        trial = host->live[socket].trial;
    }
    const int headSeconds = trial ? std::min(host->headerSeconds, kHeadAgeSeconds) : host->headerSeconds;
    bool read = firstByte(host, socket, headSeconds, &request->header_seconds);
    if (!read) vx_http_head_refused(socket, VX_HTTP_HEAD_TIMEOUT);
    read = read && vx_http_handler(request) == 0;
    {
        // Its head read, the connection is no slow client any more: its body has its own limit.
        std::lock_guard<std::mutex> lock(host->servingLock);
        Conexao& c = host->live[socket];
        c.inHead = false;
        // A cut connection has had its answer: what it sent before the cut is not served.
        if (c.cut) read = false;
    }
    if (read) {
        std::string user, hash;
        currentLogin(host, &user, &hash);
        time_t retryAt = 0;
        const tarvos_login_verdict verdict =
            authorize(request, user.c_str(), hash.c_str(), peerAddress(socket).c_str(), &retryAt, host->checkBound,
                      &host->stopping,
                      [host, socket] {
                          std::lock_guard<std::mutex> lock(host->servingLock);
                          uncount(host, host->live[socket]);
                      },
                      trial);
        if (trial && verdict != TARVOS_LOGIN_OK) {
            replyPlain(socket, "503 Service Unavailable", "Retry-After: 1\r\n", "Servidor Ocupado.\n");
            vx_http_free(request);
            return;
        }
        if (verdict == TARVOS_LOGIN_BUSY) {
            replyPlain(socket, "503 Service Unavailable", "Retry-After: 1\r\n", "Servidor Ocupado.\n");
        } else if (verdict == TARVOS_LOGIN_THROTTLED) {
            holdBack(host, socket);
            const long long wait = std::max<long long>(1, static_cast<long long>(retryAt - vx_now()));
            replyPlain(socket, "429 Too Many Requests", ("Retry-After: " + std::to_string(wait) + "\r\n").c_str(),
                       "Muitas tentativas de login. Tente mais tarde.\n");
        } else if (verdict != TARVOS_LOGIN_OK) {
            replyPlain(socket, "401 Unauthorized", "WWW-Authenticate: Basic realm=\"tarvos\"\r\n", "Nao Autorizado.\n");
        } else {
            {
                // A login that waited in line for its check gave back its slot meanwhile.
                std::lock_guard<std::mutex> lock(host->servingLock);
                count(host, host->live[socket]);
            }
            if (vx_http_read_body(request) == 0) serve(host, request);
        }
    }
    vx_http_free(request);
}

}  // namespace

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
    host->maxConnections = optionNumber(options, "MAXCONN", 64);
    host->addressBound = std::min(optionNumber(options, "MAXCONNADDR", 0), host->maxConnections);
    host->headerSeconds = optionNumber(options, "HEADERTIMEOUT", 10);
    host->checkBound = checkBoundFor(host->maxConnections);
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
            std::fprintf(stderr, "Falha ao iniciar o modulo '%s'.\n", e->name);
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

void tarvos_host_watch_login(tarvos_host* host, const char* path, bool userGiven, bool hashGiven) {
    if (!host || !path) return;
    std::lock_guard<std::mutex> lock(host->loginLock);
    host->loginFile = path;
    host->userGiven = userGiven;
    host->hashGiven = hashGiven;
    if (stat(path, &host->loginSeen) != 0) host->loginSeen = {};
}

void tarvos_host_stop(tarvos_host* host) {
    if (!host) return;
    host->stopping = true;
    host->acceptor->join();
    delete host->acceptor;
    vx_closesocket(host->listener);
    {
        // Every client is cut: a read or send on its connection ends at once, so only the
        // module functions already running are waited for.
        std::unique_lock<std::mutex> lock(host->servingLock);
        for (const auto& entry : host->live) shutdown(entry.first, SHUT_RDWR);
        host->servingDone.wait(lock, [host] { return host->live.empty(); });
    }
    for (tarvos_module* m = host->server.modules; m;) {
        tarvos_module* next = m->next;
        const auto* e = static_cast<const tarvos_module_entry*>(m->host);
        if (e->finalize) e->finalize(m);
        tarvos_free(m);
        m = next;
    }
    vx_thread_list_finalize(host->guard);
    vx_thread_list_wait(host->guard);
    vx_thread_list_free(host->guard);
    delete host;
}
