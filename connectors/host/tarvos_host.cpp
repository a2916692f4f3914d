#include "tarvos_host.h"

#include "admissao.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <climits>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <poll.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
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
    {0, 'm', 2, "MAXCONN", "64", 0, "Pedidos atendidos ao mesmo tempo, no maximo o que o limite de arquivos abertos permite; alem deles, 503 (mais 8 reservados a 127.0.0.1)."},
    {0, 'a', 2, "MAXCONNADDR", "8", 0, "Pedidos de um mesmo endereco atendidos ao mesmo tempo; alem deles, 503 (0: sem limite alem de MAXCONN)."},
    {0, 't', 2, "HEADERTIMEOUT", "10", 0, "Segundos para a linha do pedido e os cabecalhos chegarem; depois, 408."},
    {0, 0, 0, nullptr, nullptr, 0, nullptr},
};

namespace {
// A connection with a thread of its own: its head read, its request served or its login checked.
struct Servida {
    int socket = -1;
    std::string address;
    bool counted = false;  // holds a place among the requests served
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
    int addressBound;  // requests of one address served at once; 0: MAXCONN alone bounds it
    int headerSeconds;
    int checkBound;    // password checks of other addresses running at once
    long descriptors;  // the open files the process may have
    int budget;        // connections the host holds at once, heads being read included
    long long headBytes;  // bytes of unfinished heads held at once
    std::atomic<bool> stopping;
    std::thread* loop;
    int wake;  // an eventfd: connections handed back, the stop
    // Connections handed back to the loop by their threads, once answered; after the loop has
    // ended a thread closes its own.
    std::mutex handLock;
    struct Handed {
        int socket;
        long long answerAt;  // an answer held back: when to send it
        std::string answer, address;
    };
    std::vector<Handed> handed;
    std::vector<std::pair<std::string, uint64_t>> rightFrom;  // addresses a login was just checked right from, and which
    bool loopGone;
    std::atomic<int> working;  // connections with a thread, or handed back and not yet taken by the loop
    // For tests: the loop held between its turns.
    std::mutex holdLock;
    std::condition_variable holdChanged;
    bool hold, parked;
    // Under servingLock: every connection with a thread, by an id of its own; the places taken
    // by requests being served, in all and by address.
    std::mutex servingLock;
    std::condition_variable servingDone;
    std::condition_variable placeFreed;
    std::map<std::string, int> placeWaiting;  // requests of an address waiting for a place
    std::map<long long, Servida> live;
    long long liveIds;
    std::map<std::string, int> byAddress;
    int serving;
    // What the loop holds, for tests.
    std::atomic<int> headsNow, closingNow;
    std::atomic<long long> headsCut;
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

std::string plainReply(const char* status, const std::string& extra, const char* body) {
    return std::string("HTTP/1.1 ") + status + "\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n" + extra +
           "Content-Type: text/plain\r\nContent-Length: " + std::to_string(std::strlen(body)) + "\r\n\r\n" + body;
}

void replyPlain(int socket, const char* status, const char* extra, const char* body) {
    sendText(socket, plainReply(status, extra, body));
}

const std::string kBusyReply = plainReply("503 Service Unavailable", "Retry-After: 1\r\n", "Servidor Ocupado.\n");
const std::string kDeniedReply =
    plainReply("401 Unauthorized", "WWW-Authenticate: Basic realm=\"tarvos\"\r\n", "Nao Autorizado.\n");
const std::string kHeadTimeoutReply =
    "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nTempo Esgotado.";

std::string throttledReply(long long wait) {
    return plainReply("429 Too Many Requests", "Retry-After: " + std::to_string(wait) + "\r\n",
                      "Muitas tentativas de login. Tente mais tarde.\n");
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


// Verdicts on credentials already checked, so that a client sending its login with every
// request pays the slow hash once. Kept by a keyed hash of the header (never the password),
// with a key of this process, and only for the login they were taken against.
constexpr int kVerdictSeconds = 60;
constexpr size_t kMaxVerdicts = 256;
// Failed checks an address may make before its next ones wait, 1, 2, 4 ... up to 60 seconds.
constexpr int kFreeFailures = 3;
constexpr int kMaxWaitSeconds = 60;
// A failure counts against its address for this long, then fades: an office's typo of the
// morning is not held against it in the afternoon. Long enough that a guesser kept at the
// longest wait still holds more failures than it takes to keep it there.
constexpr int kFailureSeconds = 600;
constexpr size_t kFailuresKept = kFreeFailures + 7;
constexpr size_t kMaxAddresses = 4096;
// Requests of one address waiting for the verdict on the same header, being checked (a
// browser's parallel requests); beyond them, 503.
constexpr int kAwaitingPerAddress = 8;
// A right login forgives at most this many failures of its name at its address, the latest: a
// typo or two, never a guesser's run of that name.
constexpr size_t kForgiven = 2;
// A waiting address gets one check at the end of each wait, whoever comes for it. Logins told to
// wait while their address waits (a colleague behind a guesser) come first for this long after the
// end of the wait they were told of; another login of the address is told to wait on meanwhile (and
// kept as told). Long enough for a client told Retry-After to come back (the refusal itself is
// answered after a second).
constexpr int kToldGraceSeconds = 3;
constexpr size_t kToldKept = 8;

struct Verdict {
    unsigned char digest[32];
    bool ok;
    time_t until;
};

// A failed check: when, and a keyed hash of the user name it tried (never the name itself).
struct Failure {
    time_t when;
    unsigned char name[32];
};

struct AddressRecord {
    // Its failed checks not yet faded, the latest last: at most kFailuresKept, so a guesser
    // trying name after name holds no more of them, nor more names, than anyone.
    std::deque<Failure> failures;
    time_t until = 0;             // no check for this address before then
    bool checking = false;
    int awaiting = 0;
    bool knownRight = false;    // a login was found right from here, while the login stands
    unsigned char checked[32];  // the header being checked
    // The logins told to wait, by a keyed hash of their header, each with the end of the wait it
    // was told of (checked in the seconds after it), how many times it was told so and when it
    // was first told. At most kToldKept, the latest.
    struct Told {
        std::array<unsigned char, 32> digest;
        time_t at;
        int times;
        long long since;
        time_t kept;  // forgotten then: the end of its window, or of the one it was told to wait on in
        time_t back = 0;  // told to wait on within its window: when it comes back, the window kept open
    };
    std::deque<Told> told;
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
    long long tolds = 0;  // logins told to wait, in turn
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

// The address's failures not yet faded.
size_t failuresOf(AddressRecord& a, time_t now) {
    while (!a.failures.empty() && now - a.failures.front().when >= kFailureSeconds) a.failures.pop_front();
    return a.failures.size();
}

// The wait after a check of an address holding this many failures: none below kFreeFailures.
int waitAfter(size_t failures) {
    const int n = static_cast<int>(failures);
    return n < kFreeFailures ? 0 : std::min(1 << std::min(n - kFreeFailures, 6), kMaxWaitSeconds);
}

// A failure of a waiting address begins its next wait from now, never longer than
// kMaxWaitSeconds: whatever its logins do, the address gets one wrong check a wait.
void noteFailure(AddressRecord& a, const unsigned char* name, time_t now) {
    Failure f{};
    f.when = now;
    std::memcpy(f.name, name, sizeof f.name);
    a.failures.push_back(f);
    while (a.failures.size() > kFailuresKept) a.failures.pop_front();
    if (const int wait = waitAfter(failuresOf(a, now))) a.until = now + wait;
}

// The login is kept as told to wait until `at` (a told one again keeps when it was first told,
// and counts the times), the latest kToldKept of the address.
void noteTold(AddressRecord& a, const unsigned char* digest, time_t at, long long since) {
    const auto old = std::find_if(a.told.begin(), a.told.end(), [digest](const AddressRecord::Told& t) {
        return CRYPTO_memcmp(t.digest.data(), digest, 32) == 0;
    });
    AddressRecord::Told t{};
    std::memcpy(t.digest.data(), digest, 32);
    t.at = at;
    t.kept = at + kToldGraceSeconds;
    t.times = 1;
    t.since = since;
    if (old != a.told.end()) {
        t.times = old->times + 1;
        t.since = old->since;
        a.told.erase(old);
    }
    a.told.push_back(t);
    if (a.told.size() > kToldKept) a.told.pop_front();
}

constexpr const char* kOwnAddress = "127.0.0.1";

// An address that failed a check this recently, and that no login was found right from, is
// taken to be guessing: while the check places are all taken it is refused at once. Only its own
// failures count, never its neighbours'; and an address known right (an office's) is never
// taken for a guesser: a colleague's typo must not shut out the rest of the office.
constexpr int kRecentFailureSeconds = 60;
// How long a request of an address not guessing waits for a check place before its 503, and
// how many may wait (per place): a short line, so that waiting requests cannot pile up.
constexpr int kPlaceWaitMilliseconds = 10000;
constexpr int kLinePerPlace = 2;

bool guessing(AddressRecord& a, time_t now) {
    if (a.knownRight) return false;
    return (failuresOf(a, now) > 0 && now - a.failures.back().when < kRecentFailureSeconds) || now < a.until;
}

// A refused guess is answered only after this pause, its connection set aside meanwhile: a
// client that keeps guessing waits instead of crowding out the others.
constexpr int kHoldMilliseconds = 1000;
constexpr int kMaxHeld = 256;

// Beyond MAXCONN, requests from the host's own address (the supervisor, the drivers it started)
// still get these places, so an outside crowd cannot cut the host off from them.
constexpr int kOwnReserve = 8;

// Password checks of other addresses that may run at once: a few, so that guesses from many
// addresses cannot keep the host's threads hashing. 127.0.0.1's check is not counted: like
// every address it runs one at a time, so it always has that one.
int checkBoundFor(int maxConnections) { return std::clamp(maxConnections / 8, 1, 4); }

// A request's login on its way to a verdict. The stages that wait (in line for a check place,
// for the verdict on the same header being checked, the check itself) are gone through on the
// request's own thread; everything else is decided at once, on the loop's.
struct LoginRequest {
    std::string from;
    std::string user, stored;  // the login in force
    bool basic = false;
    std::string givenUser, givenPassword;
    unsigned char digest[32];
    unsigned char name[32];  // of the user name given, as its failures are kept
    bool counted = false;  // takes a check place: a Basic login not of 127.0.0.1
    bool placed = false;   // came first in line to a free check place
    long long ticket = 0;
    enum Stage { kDecided, kInLine, kAwaiting, kChecking } stage = kDecided;
};

enum class Decision { kOk, kDenied, kThrottled, kBusy, kWait };

// Which login a request carries, for the loop to tell its address's logins apart.
uint64_t loginKey(const LoginRequest& p) {
    uint64_t key = 0;
    std::memcpy(&key, p.digest, sizeof key);
    return key;
}

// Under the lock: decides what can be decided now. kWait leaves the request in a stage that
// finishLogin goes through.
Decision decide(LoginMemory& m, LoginRequest& p, int bound, time_t* retryAt) {
    if (m.forUser != p.user || m.forHash != p.stored) {
        m.verdicts.clear();
        for (auto& e : m.addresses) e.second.knownRight = false;
        m.forUser = p.user;
        m.forHash = p.stored;
    }
    const time_t now = vx_now();
    const int known = findVerdict(m, p.digest, now);
    if (known >= 0) {
        ++m.remembered;
        if (!m.verdicts[known].ok) return Decision::kDenied;
        // A right login from here, though found right elsewhere.
        if (const auto it = m.addresses.find(p.from); it != m.addresses.end()) it->second.knownRight = true;
        else if (m.addresses.size() < kMaxAddresses) m.addresses[p.from].knownRight = true;
        return Decision::kOk;
    }
    // Text that is no Basic login is refused at no cost: it neither counts nor is kept.
    if (!p.basic) return Decision::kDenied;
    if (m.addresses.size() >= kMaxAddresses)
        std::erase_if(m.addresses, [now](const auto& e) {
            return !e.second.checking && e.second.awaiting == 0 && !e.second.knownRight && e.second.until <= now;
        });
    AddressRecord& a = m.addresses[p.from];
    std::erase_if(a.told, [now](const AddressRecord::Told& t) { return now >= t.kept; });
    const auto told = std::find_if(a.told.begin(), a.told.end(), [&p](const AddressRecord::Told& t) {
        return CRYPTO_memcmp(t.digest.data(), p.digest, 32) == 0;
    });
    if (told != a.told.end() && told->at > now) {
        ++m.throttled;
        if (retryAt) *retryAt = told->at;
        return Decision::kThrottled;
    }
    // While the address waits, every new login is told to come back at the wait's end, a told
    // one too when another (a guesser back first) has had the wait's one check.
    if (now < a.until) {
        noteTold(a, p.digest, a.until, ++m.tolds);
        ++m.throttled;
        if (retryAt) *retryAt = a.until;
        return Decision::kThrottled;
    }
    // The wait is over: those told of it come first for a while, the one told to wait the most
    // times first (a colleague beaten to the check before), then the one first told last (a
    // guesser's guess, told as soon as its last one failed, comes after a colleague's told since);
    // any other is told to wait on, as told.
    // The window stays open while told logins come back from being told to wait on in it, so that
    // every told login of the wait's end is checked before one ranked below it.
    time_t closes = 0;
    std::pair<int, long long> first{0, 0};
    for (const AddressRecord::Told& t : a.told)
        if (t.at <= now) {
            closes = std::max(closes, std::max(t.at, t.back) + kToldGraceSeconds);
            first = std::max(first, std::pair<int, long long>{t.times, t.since});
        }
    const bool due = told != a.told.end() && std::pair<int, long long>{told->times, told->since} == first;
    // Any other is told to wait on; a told one keeps its rank meanwhile (the wait it was told of),
    // kept as told past the window for the next wait's end.
    if (now < closes && !due) {
        const time_t back = now + kToldGraceSeconds;
        if (told == a.told.end()) {
            noteTold(a, p.digest, back, ++m.tolds);
        } else {
            told->back = back;
            told->kept = std::max(told->kept, back + kToldGraceSeconds);
        }
        ++m.throttled;
        if (retryAt) *retryAt = back;
        return Decision::kThrottled;
    }
    // One check at a time per address. The same header again (a browser's parallel requests)
    // waits for its verdict, and so does a told login come for its check; another one is a guess
    // and is held back.
    if (a.checking) {
        if (!due && CRYPTO_memcmp(a.checked, p.digest, 32) != 0) {
            ++m.throttled;
            if (retryAt) *retryAt = now + 1;
            return Decision::kThrottled;
        }
        if (a.awaiting >= kAwaitingPerAddress) {
            ++m.busy;
            if (retryAt) *retryAt = now + 1;
            return Decision::kBusy;
        }
        ++a.awaiting;
        p.stage = LoginRequest::kAwaiting;
        return Decision::kWait;
    }
    if (!p.counted || (m.running < bound && (m.waiting.empty() || p.placed))) {
        if (p.counted) ++m.running;
        if (told != a.told.end()) a.told.erase(told);
        std::memcpy(a.checked, p.digest, 32);
        a.checking = true;
        p.stage = LoginRequest::kChecking;
        return Decision::kWait;
    }
    p.placed = false;
    // No place for it now. An address guessing a moment ago is refused at once rather than
    // queued; so is anyone when the line is full, except an address a login was found right
    // from, which takes the place of the last one in line not known right (that one is refused).
    // No refusal is a failure: nothing was checked.
    const bool ahead = a.knownRight;
    const bool full = m.waiting.size() >= static_cast<size_t>(bound * kLinePerPlace);
    if (guessing(a, now) || (full && (!ahead || m.waiting.back().ahead))) {
        ++m.busy;
        if (retryAt) *retryAt = now + 1;
        return Decision::kBusy;
    }
    if (full) {
        m.waiting.pop_back();  // its request sees it is out of line
        m.turn.notify_all();
    }
    p.ticket = ++m.tickets;
    m.waiting.insert(ahead ? std::find_if(m.waiting.begin(), m.waiting.end(), [](const Waiter& w) { return !w.ahead; })
                           : m.waiting.end(),
                     Waiter{p.ticket, ahead});
    p.stage = LoginRequest::kInLine;
    return Decision::kWait;
}

// The request's login read for a decision: false when it has none to check (no login set, no
// Authorization header), which is refused at no cost.
bool prepareLogin(LoginRequest& p, const vx_http* request, const std::string& user, const std::string& stored,
                  const std::string& address) {
    if (user.empty() || stored.empty()) return false;
    const std::string value = authorizationValue(request);
    if (value.empty()) return false;
    LoginMemory& m = loginMemory();
    p.from = address;
    p.user = user;
    p.stored = stored;
    p.basic = basicCredentials(request, &p.givenUser, &p.givenPassword);
    p.counted = p.basic && address != kOwnAddress;
    std::lock_guard<std::mutex> lock(m.lock);
    if (!m.keyed) {
        if (RAND_bytes(m.key, sizeof m.key) != 1) return false;
        m.keyed = true;
    }
    unsigned int length = 0;
    HMAC(EVP_sha256(), m.key, sizeof m.key, reinterpret_cast<const unsigned char*>(value.data()), value.size(), p.digest,
         &length);
    const std::string name = "name:" + p.givenUser;
    HMAC(EVP_sha256(), m.key, sizeof m.key, reinterpret_cast<const unsigned char*>(name.data()), name.size(), p.name,
         &length);
    return true;
}

// Goes through the request's waiting stages to its verdict: in line until a check place is its
// own (at most kPlaceWaitMilliseconds, then busy), waiting for the verdict on the same header,
// the check itself.
tarvos_login_verdict finishLogin(LoginRequest& p, int bound, const std::atomic<bool>* stopping, time_t* retryAt) {
    LoginMemory& m = loginMemory();
    std::unique_lock<std::mutex> lock(m.lock);
    for (;;) {
        if (p.stage == LoginRequest::kInLine) {
            const long long ticket = p.ticket;
            auto inLine = [&m, ticket] {
                return std::any_of(m.waiting.begin(), m.waiting.end(), [ticket](const Waiter& w) { return w.ticket == ticket; });
            };
            bool placed = false;
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPlaceWaitMilliseconds);
            while (!(stopping && *stopping) && std::chrono::steady_clock::now() < until && inLine()) {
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
            p.placed = true;
        } else if (p.stage == LoginRequest::kAwaiting) {
            AddressRecord& a = m.addresses[p.from];
            while (a.checking && !(stopping && *stopping)) m.turn.wait_for(lock, std::chrono::milliseconds(100));
            --a.awaiting;
            if (stopping && *stopping) return TARVOS_LOGIN_BUSY;
        } else if (p.stage == LoginRequest::kChecking) {
            const std::string forHash = m.forHash;
            lock.unlock();
            ++m.checks;
            if (const tarvos_check_hook hook = checkHook.load()) hook(p.from.c_str());
            // Whole, with its length: a NUL inside the password must not end it there.
            const bool ok = tarvos_password_check(p.stored.c_str(), p.givenPassword.data(), p.givenPassword.size()) &&
                            p.givenUser == p.user;
            lock.lock();
            if (p.counted) --m.running;
            const time_t now = vx_now();
            AddressRecord& a = m.addresses[p.from];
            a.checking = false;
            m.turn.notify_all();  // the address's next request, and the line for the place now free
            if (m.forHash == forHash) keepVerdict(m, p.digest, ok, now);
            if (ok) {
                a.knownRight = true;
                // A user who mistyped, then typed it right: the latest failures of that name here
                // (a typo or two) are forgiven, while the address has not been made to wait. Past
                // that it is guessing, which a colleague's login must not give new tries; those
                // under other names (a guesser trying names) always stay.
                if (failuresOf(a, now) < static_cast<size_t>(kFreeFailures)) {
                    size_t forgiven = 0;
                    for (auto f = a.failures.end(); f != a.failures.begin() && forgiven < kForgiven;) {
                        --f;
                        if (CRYPTO_memcmp(f->name, p.name, 32) != 0) continue;
                        f = a.failures.erase(f);
                        ++forgiven;
                    }
                }
                return TARVOS_LOGIN_OK;
            }
            noteFailure(a, p.name, now);
            return TARVOS_LOGIN_DENIED;
        }
        p.stage = LoginRequest::kDecided;
        switch (decide(m, p, bound, retryAt)) {
        case Decision::kOk: return TARVOS_LOGIN_OK;
        case Decision::kDenied: return TARVOS_LOGIN_DENIED;
        case Decision::kThrottled: return TARVOS_LOGIN_THROTTLED;
        case Decision::kBusy: return TARVOS_LOGIN_BUSY;
        case Decision::kWait: break;
        }
    }
}

// A request whose thread could not start gives back what its stage holds.
void abandonLogin(LoginRequest& p) {
    LoginMemory& m = loginMemory();
    std::lock_guard<std::mutex> lock(m.lock);
    if (p.stage == LoginRequest::kInLine) {
        std::erase_if(m.waiting, [&p](const Waiter& w) { return w.ticket == p.ticket; });
    } else if (p.stage == LoginRequest::kAwaiting) {
        --m.addresses[p.from].awaiting;
    } else if (p.stage == LoginRequest::kChecking) {
        if (p.counted) --m.running;
        m.addresses[p.from].checking = false;
    }
    p.stage = LoginRequest::kDecided;
    m.turn.notify_all();
}

}  // namespace

void tarvos_login_forget() {
    LoginMemory& m = loginMemory();
    std::lock_guard<std::mutex> lock(m.lock);
    m.verdicts.clear();
    for (auto it = m.addresses.begin(); it != m.addresses.end();)
        it = it->second.checking || it->second.awaiting > 0 ? std::next(it) : m.addresses.erase(it);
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

namespace {

std::atomic<tarvos_thread_starter> threadStarter{nullptr};
std::atomic<int> boundConnections{0};
std::atomic<long long> boundHeadBytes{0};
std::atomic<tarvos_loop_clock> loopClock{nullptr};

}  // namespace

void tarvos_host_set_thread_starter(tarvos_thread_starter starter) { threadStarter.store(starter); }

void tarvos_host_set_loop_clock(tarvos_loop_clock clock) { loopClock.store(clock); }

void tarvos_host_set_bounds(int connections, long long headBytes) {
    boundConnections.store(connections);
    boundHeadBytes.store(headBytes);
}

namespace {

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

bool startDetached(void (*body)(void*), void* data) {
    try {
        std::thread(body, data).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

long long steadyMs() {
    if (const tarvos_loop_clock clock = loopClock.load()) return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Under servingLock: the places the pool shared by every address has taken. 127.0.0.1's first
// kOwnReserve requests are its own, outside the pool, so no outside crowd can take them.
int poolTaken(const tarvos_host* host) {
    const auto own = host->byAddress.find(kOwnAddress);
    return host->serving - std::min(own == host->byAddress.end() ? 0 : own->second, kOwnReserve);
}

enum class Place { kTaken, kAddressFull, kFull };

// Under servingLock: a place for a request of that address to be served, taken; not when the
// host serves MAXCONN already (127.0.0.1 its own 8 besides), or the address its MAXCONNADDR.
Place takePlace(tarvos_host* host, Servida& s) {
    if (s.counted) return Place::kTaken;
    const bool own = s.address == kOwnAddress;
    const auto mine = host->byAddress.find(s.address);
    const int held = mine == host->byAddress.end() ? 0 : mine->second;
    if (!(own && held < kOwnReserve) && poolTaken(host) >= host->maxConnections) return Place::kFull;
    if (host->addressBound > 0 && held >= host->addressBound + (own ? kOwnReserve : 0)) return Place::kAddressFull;
    s.counted = true;
    ++host->serving;
    ++host->byAddress[s.address];
    return Place::kTaken;
}

// A request over its address's MAXCONNADDR (a page's requests from two browsers behind one
// office's address) waits for one of its address's places to be given back, this long at most
// and twice as many as the bound (a page's requests from three browsers); the host full, it is
// refused at once.
constexpr int kPlaceWaitMs = 1000;
constexpr int kPlaceWaitersPerPlace = 2;

// Under servingLock (held by `lock`): a place taken for the request, waiting its turn if need be.
bool waitPlace(tarvos_host* host, std::unique_lock<std::mutex>& lock, long long id) {
    Place got = takePlace(host, host->live[id]);
    if (got != Place::kAddressFull) return got == Place::kTaken;
    const std::string address = host->live[id].address;
    int& waiting = host->placeWaiting[address];
    if (waiting >= kPlaceWaitersPerPlace * host->addressBound) {
        if (waiting == 0) host->placeWaiting.erase(address);
        return false;
    }
    ++waiting;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPlaceWaitMs);
    while (got == Place::kAddressFull && !host->stopping &&
           host->placeFreed.wait_until(lock, until) != std::cv_status::timeout)
        got = takePlace(host, host->live[id]);
    if (got == Place::kAddressFull) got = takePlace(host, host->live[id]);
    if (--host->placeWaiting[address] == 0) host->placeWaiting.erase(address);
    return got == Place::kTaken;
}

// Under servingLock: the request gives back its place.
void givePlace(tarvos_host* host, Servida& s) {
    if (!std::exchange(s.counted, false)) return;
    --host->serving;
    const auto it = host->byAddress.find(s.address);
    if (it != host->byAddress.end() && --it->second <= 0) host->byAddress.erase(it);
    host->placeFreed.notify_all();
}

// After its answer a connection is given back to the loop, which reads what its client still
// sends for a short while so that the close does not reset the connection before the answer is
// read, but never for long: a client that keeps sending cannot keep it (nor the host's stop)
// waiting. An answer held back (a refused guess) goes out first, after its pause.
constexpr int kDrainMilliseconds = 2000;
constexpr int kDrainBytes = 65536;

// The connection stays counted among those with a thread until the loop takes it, so that it
// is never left out of the budget.
void handBack(tarvos_host* host, int socket, std::string address, long long answerAt = 0, std::string answer = "") {
    {
        std::lock_guard<std::mutex> lock(host->handLock);
        if (!host->loopGone) {
            host->handed.push_back({socket, answerAt, std::move(answer), std::move(address)});
            const uint64_t one = 1;
            if (write(host->wake, &one, sizeof one) < 0) {
                // The counter cannot overflow in practice; the loop's next turn takes it anyway.
            }
            return;
        }
    }
    close(socket);
    --host->working;
}

// The loop learns at once of an address a login was checked right from: its next heads stand
// apart from a crowd's, as a kept login's address's do.
void tellRight(tarvos_host* host, const std::string& address, uint64_t login) {
    std::lock_guard<std::mutex> lock(host->handLock);
    if (host->loopGone) return;
    host->rightFrom.emplace_back(address, login);
    const uint64_t one = 1;
    if (write(host->wake, &one, sizeof one) < 0) {
        // The counter cannot overflow in practice; the loop's next turn takes it anyway.
    }
}

// What a serving thread is given: its request, whose head the loop has read, and what the loop
// decided of its login (a place taken for a login already found right, or a stage to go through).
struct Job {
    tarvos_host* host;
    vx_http* request;
    long long id;  // in live
    LoginRequest login;
    bool decided;  // its login found right
    bool placed;   // its place taken
};

void serveJob(void* data) {
    auto* job = static_cast<Job*>(data);
    tarvos_host* host = job->host;
    vx_http* request = job->request;
    const int socket = request->socket;
    const long long id = job->id;
    bool placed = job->placed;
    long long answerAt = 0;
    std::string later;
    if (job->decided && !placed) {
        std::unique_lock<std::mutex> lock(host->servingLock);
        placed = waitPlace(host, lock, id);
        lock.unlock();
        if (!placed) sendText(socket, kBusyReply);
    } else if (!placed) {
        time_t retryAt = 0;
        const tarvos_login_verdict verdict = finishLogin(job->login, host->checkBound, &host->stopping, &retryAt);
        if (verdict == TARVOS_LOGIN_OK) {
            tellRight(host, job->login.from, loginKey(job->login));
            std::unique_lock<std::mutex> lock(host->servingLock);
            placed = waitPlace(host, lock, id);
        }
        if (verdict == TARVOS_LOGIN_DENIED) {
            sendText(socket, kDeniedReply);
        } else if (verdict == TARVOS_LOGIN_THROTTLED) {
            // Told after a pause, by the loop, holding no thread meanwhile.
            answerAt = steadyMs() + kHoldMilliseconds;
            later = throttledReply(std::max<long long>(1, static_cast<long long>(retryAt - vx_now())));
        } else if (!placed) {
            sendText(socket, kBusyReply);
        }
    }
    delete job;
    if (placed && vx_http_read_body(request) == 0) serve(host, request);
    vx_http_free(request);
    std::string address;
    {
        // The place is free before the client can see the end of its reply; the connection is
        // the loop's from now on, never cut by the stop under another owner.
        std::lock_guard<std::mutex> lock(host->servingLock);
        givePlace(host, host->live[id]);
        host->live[id].socket = -1;
        address = host->live[id].address;
    }
    if (later.empty()) shutdown(socket, SHUT_WR);
    handBack(host, socket, std::move(address), answerAt, std::move(later));
    // Notified under the lock: the host may be freed as soon as the stopping thread sees none left.
    std::lock_guard<std::mutex> lock(host->servingLock);
    host->live.erase(id);
    host->servingDone.notify_all();
}

// The loop that takes every connection and reads its head, with no thread of its own, until the
// head is whole; then the request is judged by what it carries. Before that the only bound is
// the host's budget of descriptors: when it is reached, a connection is cut (closed, a head
// unanswered, never one lying whole in its socket) for the newcomer. Answered connections come
// back to it for their last reads, and count for their address meanwhile.
class Loop {
public:
    explicit Loop(tarvos_host* host) : host_(host), admission_(host->budget) {}

    void run() {
        epoll_ = epoll_create1(EPOLL_CLOEXEC);
        watch(host_->listener);
        watch(host_->wake);
        std::vector<epoll_event> events(512);
        while (!host_->stopping) {
            parkWhileHeld();
            const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), nextTimeout());
            if (n < 0 && errno != EINTR) break;
            // What has come on the connections first: a head lying whole in its socket is read
            // before any newcomer can make the host cut it.
            bool newcomers = false;
            for (int i = 0; i < n; ++i) {
                const int fd = events[i].data.fd;
                if (fd == host_->listener) newcomers = true;
                else if (fd == host_->wake) takeHanded();
                else readable(fd);
            }
            if (newcomers) acceptSome();
            expire();
            publish();
        }
        std::vector<int> all;
        for (const auto& entry : conns_) all.push_back(entry.first);
        for (int fd : all) drop(fd);
        {
            std::lock_guard<std::mutex> lock(host_->handLock);
            host_->loopGone = true;
            for (const auto& h : host_->handed) {
                close(h.socket);
                --host_->working;
            }
            host_->handed.clear();
        }
        close(epoll_);
        publish();
    }

private:
    struct Conn {
        bool head = true;     // its head still coming; else answered (or to be), its last reads
        std::string address;
        long long order = 0;  // among the heads, by admission: the first whose time is out
        long long deadline = 0;
        std::string bytes;    // of the head, as they came
        vx_http_head_scan scan{};
        long long answerAt = 0;  // an answer held back: sent then
        std::string answer;
        bool ended = false;      // its client ended its side while its answer was held back
        int drained = 0;
    };

    tarvos_host* host_;
    int epoll_ = -1;
    std::unordered_map<int, Conn> conns_;
    std::map<long long, int> heads_;  // by admission: the oldest first, and the first whose time is out
    // Which connection is cut for a newcomer at the budget: told of every connection of the loop.
    Admission admission_;
    std::set<std::pair<size_t, long long>> bySize_;              // (bytes, minus the order): the largest last
    std::set<std::pair<long long, int>> closing_;                // (deadline, socket)
    long long headBytes_ = 0;
    long long orders_ = 0;
    int heldBack_ = 0;
    long long listenerBackAt_ = 0;  // the listener left alone until then (no descriptor to take a newcomer)

    void watch(int fd) {
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.fd = fd;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e);
    }

    void parkWhileHeld() {
        std::unique_lock<std::mutex> lock(host_->holdLock);
        if (!host_->hold) return;
        host_->parked = true;
        host_->holdChanged.notify_all();
        host_->holdChanged.wait(lock, [this] { return !host_->hold || host_->stopping; });
        host_->parked = false;
        host_->holdChanged.notify_all();
    }

    int nextTimeout() const {
        long long next = steadyMs() + 1000;
        if (!heads_.empty()) next = std::min(next, conns_.at(heads_.begin()->second).deadline);
        if (!closing_.empty()) next = std::min(next, closing_.begin()->first);
        if (listenerBackAt_) next = std::min(next, listenerBackAt_);
        return static_cast<int>(std::clamp<long long>(next - steadyMs(), 0, 1000));
    }

    // Connections the host holds: those of the loop and those with a thread.
    int held() const { return static_cast<int>(conns_.size()) + host_->working.load(); }

    void publish() {
        host_->headsNow = static_cast<int>(heads_.size());
        host_->closingNow = static_cast<int>(conns_.size() - heads_.size());
    }

    void addHead(int fd, const std::string& address) {
        Conn& c = conns_[fd];
        c.address = address;
        c.order = ++orders_;
        admission_.come(fd, address, steadyMs());
        c.deadline = steadyMs() + 1000LL * host_->headerSeconds;
        heads_[c.order] = fd;
        bySize_.insert({0, -c.order});
        watch(fd);
    }

    // The head leaves the heads' orders (whole, answered, cut or ended).
    void unhead(Conn& c) {
        if (!c.head) return;
        c.head = false;
        heads_.erase(c.order);
        bySize_.erase({c.bytes.size(), -c.order});
        headBytes_ -= static_cast<long long>(c.bytes.size());
    }

    void drop(int fd) {
        const auto it = conns_.find(fd);
        if (it == conns_.end()) return;
        unhead(it->second);
        admission_.gone(fd);
        if (it->second.answerAt) --heldBack_;
        closing_.erase({it->second.deadline, fd});
        conns_.erase(it);
        close(fd);  // which takes it out of the loop's watch too
    }

    // Answered now (or, held back, when its pause is over), then read for a while and closed.
    void toClosing(int fd, const std::string& answer, long long answerAt = 0) {
        Conn& c = conns_[fd];
        const long long now = steadyMs();
        unhead(c);
        admission_.answered(fd, now);
        closing_.erase({c.deadline, fd});
        if (answerAt > now && heldBack_ < kMaxHeld) {
            ++heldBack_;
            c.answerAt = answerAt;
            c.answer = answer;
            c.deadline = answerAt;
        } else {
            if (!answer.empty()) send(fd, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            shutdown(fd, SHUT_WR);
            c.deadline = now + kDrainMilliseconds;
        }
        closing_.insert({c.deadline, fd});
    }

    void takeHanded() {
        uint64_t count = 0;
        if (read(host_->wake, &count, sizeof count) < 0) {
            // Nothing to take: another turn read the counter.
        }
        std::vector<tarvos_host::Handed> taken;
        std::vector<std::pair<std::string, uint64_t>> right;
        {
            std::lock_guard<std::mutex> lock(host_->handLock);
            taken.swap(host_->handed);
            right.swap(host_->rightFrom);
        }
        for (const auto& [address, login] : right) admission_.right(address, login, steadyMs());
        for (auto& [fd, answerAt, answer, address] : taken) {
            --host_->working;
            Conn& c = conns_[fd];
            c.head = false;
            c.address = address;
            admission_.handedBack(fd, address, steadyMs());
            watch(fd);
            if (answerAt) toClosing(fd, answer, answerAt);
            else {
                c.deadline = steadyMs() + kDrainMilliseconds;
                closing_.insert({c.deadline, fd});
            }
        }
    }

    void readable(int fd) {
        const auto it = conns_.find(fd);
        if (it == conns_.end()) return;
        if (it->second.head) readHead(fd);
        else drain(fd);
    }

    void drain(int fd) {
        Conn& c = conns_[fd];
        char rest[4096];
        for (;;) {
            const ssize_t n = recv(fd, rest, sizeof rest, MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // A client that sent its request and ended its side still gets the answer held
            // back for it; nothing more is read meanwhile.
            if (n == 0 && c.answerAt) {
                c.ended = true;
                epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
                return;
            }
            if (n <= 0 || (c.drained += static_cast<int>(n)) >= kDrainBytes) {
                drop(fd);
                return;
            }
        }
    }

    // Reads what has come for a head; once it is whole (or its client ended it) it is judged.
    void readHead(int fd) {
        char block[16384];
        for (;;) {
            Conn& c = conns_[fd];
            const ssize_t n = recv(fd, block, sizeof block, MSG_PEEK | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n < 0) {
                drop(fd);
                return;
            }
            if (n == 0) {
                // Its client ended its side: the head is what came. Nothing at all has no answer.
                if (c.bytes.empty()) drop(fd);
                else whole(fd);
                return;
            }
            // Only the head's bytes are taken: what follows it stays in the socket for the body.
            const size_t before = c.bytes.size();
            bySize_.erase({before, -c.order});
            c.bytes.append(block, static_cast<size_t>(n));
            c.bytes.resize(static_cast<size_t>(vx_http_head_scan_take(&c.scan, c.bytes.data(), static_cast<int>(c.bytes.size()))));
            const size_t taken = c.bytes.size() - before;
            // Counted before the read that takes them: a drop on its failure takes back what is counted.
            headBytes_ += static_cast<long long>(taken);
            bySize_.insert({c.bytes.size(), -c.order});
            if (recv(fd, block, taken, MSG_DONTWAIT) != static_cast<ssize_t>(taken)) {
                drop(fd);
                return;
            }
            if (c.scan.done) {
                whole(fd);
                return;
            }
            // Its first bytes end the moment a connection stands for before them, which may place
            // it lower; later ones only raise what it stands for, seen when it comes up to be cut.
            if (taken > 0) admission_.bytes(fd, static_cast<long long>(c.bytes.size()), steadyMs());
            // Heads that hold more bytes than the host keeps for them: the largest gives way.
            while (headBytes_ > host_->headBytes && !bySize_.empty()) {
                const int victim = heads_.at(-bySize_.rbegin()->second);
                cut(victim);
                if (victim == fd) return;
            }
            if (static_cast<size_t>(n) < sizeof block) return;
        }
    }

    void cut(int fd) {
        drop(fd);
        ++host_->headsCut;
    }

    // Room for one more connection within the budget (from `newcomer`, when taken), taken from the
    // connection the admission names (the README's first rule of admission). A head is read first:
    // one that has come whole is answered, not cut, and one whose bytes moved its place is asked
    // about again.
    bool makeRoom(const std::string& newcomer = {}) {
        // What has come since the turn began is read first (a newcomer taken in this turn may hold
        // bytes already): nothing is taken for a head with none, nor cut instead of it, for want
        // of a read.
        if (readArrived() && held() < host_->budget) return true;
        for (;;) {
            const long long id = admission_.chosen(steadyMs(), newcomer);
            if (id < 0) return false;
            const int fd = static_cast<int>(id);
            if (conns_.at(fd).head) {
                const size_t before = conns_.at(fd).bytes.size();
                readHead(fd);
                const auto it = conns_.find(fd);
                if (it == conns_.end() || !it->second.head) {
                    if (held() < host_->budget) return true;
                    continue;
                }
                if (it->second.bytes.size() != before) continue;
            }
            cut(fd);
            return true;
        }
    }

    // Reads the connections that have something to read now; whether there were any. The listener
    // and the wake are left to the loop's next turn.
    bool readArrived() {
        epoll_event ready[64];
        const int n = epoll_wait(epoll_, ready, 64, 0);
        bool any = false;
        for (int i = 0; i < n; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == host_->listener || fd == host_->wake) continue;
            readable(fd);
            any = true;
        }
        return any;
    }

    void acceptSome() {
        const long long now = steadyMs();
        if (listenerBackAt_ && now < listenerBackAt_) return;
        for (int i = 0; i < 256; ++i) {
            sockaddr_in a{};
            socklen_t length = sizeof a;
            const int fd = accept4(host_->listener, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // The process or the system out of descriptors before the budget: as at the
                    // budget, for a newcomer that is there (the descriptor is taken before the
                    // queue is looked at, so this is said with none waiting too).
                    pollfd waiting{host_->listener, POLLIN, 0};
                    if (poll(&waiting, 1, 0) <= 0) return;
                    if (makeRoom()) continue;
                    return leaveListener();
                }
                return;  // none waiting
            }
            char text[INET_ADDRSTRLEN] = "";
            if (a.sin_family == AF_INET) inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
            // The newcomer takes the room of a head cut; with nothing to cut (every connection
            // served), it is closed and the next ones wait in the listening queue a moment.
            if (held() >= host_->budget && !makeRoom(text)) {
                close(fd);
                ++host_->headsCut;
                return leaveListener();
            }
            // Read with the others at the loop's next turn, and before any cut of it.
            addHead(fd, text);
        }
    }

    // Nothing to cut: newcomers wait in the listening queue a moment.
    void leaveListener() {
        if (listenerBackAt_) return;
        listenerBackAt_ = steadyMs() + 100;
        epoll_ctl(epoll_, EPOLL_CTL_DEL, host_->listener, nullptr);
    }

    void expire() {
        const long long now = steadyMs();
        if (listenerBackAt_ && now >= listenerBackAt_) {
            listenerBackAt_ = 0;
            watch(host_->listener);
        }
        // What has come for a head is read before its 408: the loop may get to it late, its
        // last turn having taken more connections than one look gives.
        while (!heads_.empty() && conns_.at(heads_.begin()->second).deadline <= now) {
            const auto [order, fd] = *heads_.begin();
            readHead(fd);
            if (const auto it = heads_.find(order); it != heads_.end()) toClosing(fd, kHeadTimeoutReply);
        }
        while (!closing_.empty() && closing_.begin()->first <= now) {
            const int fd = closing_.begin()->second;
            Conn& c = conns_[fd];
            if (c.answerAt) {
                --heldBack_;
                c.answerAt = 0;
                if (c.ended) {
                    send(fd, c.answer.data(), c.answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                    drop(fd);
                } else {
                    toClosing(fd, c.answer);
                }
            } else {
                drop(fd);
            }
        }
    }

    // The head is whole: read into its request and judged by what it carries.
    void whole(int fd) {
        Conn& c = conns_[fd];
        const std::string address = c.address;
        unhead(c);
        const std::string bytes = std::move(c.bytes);
        c.bytes.clear();
        vx_http* request = vx_http_new(fd);
        if (vx_http_handler_head(request, bytes.data(), static_cast<int>(bytes.size())) != 0) {
            // Answered by the reader (400, 413, 431, 501).
            vx_http_free(request);
            toClosing(fd, "");
            return;
        }
        std::string user, hash;
        currentLogin(host_, &user, &hash);
        LoginRequest login;
        if (!prepareLogin(login, request, user, hash, address)) {
            vx_http_free(request);
            toClosing(fd, kDeniedReply);
            return;
        }
        time_t retryAt = 0;
        Decision d;
        {
            LoginMemory& m = loginMemory();
            std::lock_guard<std::mutex> lock(m.lock);
            d = decide(m, login, host_->checkBound, &retryAt);
        }
        if (d == Decision::kDenied || d == Decision::kBusy) {
            vx_http_free(request);
            toClosing(fd, d == Decision::kDenied ? kDeniedReply : kBusyReply);
            return;
        }
        if (d == Decision::kThrottled) {
            vx_http_free(request);
            toClosing(fd, throttledReply(std::max<long long>(1, static_cast<long long>(retryAt - vx_now()))),
                      steadyMs() + kHoldMilliseconds);
            return;
        }
        // A login found right is served at once, when a place is free; any other goes through its
        // stages on a thread of its own.
        long long id = 0;
        const bool decided = d == Decision::kOk;
        if (decided) admission_.right(address, loginKey(login), steadyMs());
        bool placed = false;
        {
            std::lock_guard<std::mutex> lock(host_->servingLock);
            id = ++host_->liveIds;
            Servida& s = host_->live[id];
            s.socket = fd;
            s.address = address;
            // Over its address's bound it waits its turn on a thread of its own.
            const Place got = decided ? takePlace(host_, s) : Place::kAddressFull;
            if (got == Place::kFull) {
                host_->live.erase(id);
                id = 0;
            }
            placed = got == Place::kTaken;
        }
        if (id == 0) {
            vx_http_free(request);
            toClosing(fd, kBusyReply);
            return;
        }
        admission_.gone(fd);
        conns_.erase(fd);
        epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
        ++host_->working;
        auto* job = new Job{host_, request, id, login, decided, placed};
        const tarvos_thread_starter starter = threadStarter.load();
        if ((starter ? starter : startDetached)(serveJob, job)) return;
        verbose(stderr, "Falha ao iniciar a thread da conexao.\n");
        abandonLogin(job->login);
        delete job;
        vx_http_free(request);
        {
            std::lock_guard<std::mutex> lock(host_->servingLock);
            givePlace(host_, host_->live[id]);
            host_->live.erase(id);
        }
        --host_->working;
        conns_[fd].head = false;
        conns_[fd].address = address;
        admission_.handedBack(fd, address, steadyMs());
        watch(fd);
        toClosing(fd, kBusyReply);
    }
};

void loopMain(tarvos_host* host) { Loop(host).run(); }

// The open files the process may have, raised to the most the system lets it: every connection
// costs one, and before its head is read nothing else bounds them.
long raiseDescriptorLimit() {
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 1024;
    if (r.rlim_cur != r.rlim_max) {
        rlimit raised = r;
        raised.rlim_cur = r.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
        else if (r.rlim_max == RLIM_INFINITY || r.rlim_max > 1048576) {
            raised.rlim_cur = 1048576;
            if (setrlimit(RLIMIT_NOFILE, &raised) == 0) r = raised;
        }
    }
    if (r.rlim_cur == RLIM_INFINITY || r.rlim_cur > static_cast<rlim_t>(INT_MAX)) return INT_MAX;
    return static_cast<long>(r.rlim_cur);
}

// Of the open files, those kept for everything but connections (the modules' files, logs, the
// programs the supervisor starts, the listener); never more than half, so that a host allowed
// few files still has room for connections.
long reserveFor(long descriptors) { return std::min(std::max(128L, descriptors / 16), descriptors / 2); }

// Requests served at once may take half of what connections may hold, 127.0.0.1's own places
// included: the other half is left to heads being read.
int maxConnectionsFor(int budget) { return std::max(1, budget / 2 - kOwnReserve); }

// Bytes of unfinished heads the host keeps at once: a head that has come whole is never held.
constexpr long long kHeadBytes = 64LL * 1024 * 1024;

// The number an option gives, its fallback when it gives none above 0; a number too large for
// an int is INT_MAX.
int optionNumber(const vx_getopt_entry* options, const char* name, int fallback) {
    const char* v = vx_getopt_getValue(options, name);
    if (!v || !*v) return fallback;
    const long long n = vx_length_text(v, INT_MAX);
    if (n < 0 && std::strspn(v, "0123456789") == std::strlen(v)) return INT_MAX;
    return n > 0 ? static_cast<int>(n) : fallback;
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
    host->descriptors = raiseDescriptorLimit();
    host->budget = static_cast<int>(std::min<long>(INT_MAX, host->descriptors - reserveFor(host->descriptors)));
    if (const int forTests = boundConnections.load(); forTests > 0) host->budget = forTests;
    host->headBytes = boundHeadBytes.load() > 0 ? boundHeadBytes.load() : kHeadBytes;
    const int asked = optionNumber(options, "MAXCONN", 64);
    host->maxConnections = std::min(asked, maxConnectionsFor(host->budget));
    if (host->maxConnections < asked) {
        verbose(stderr,
                "tarvos: MAXCONN %s acima do que os descritores permitem: atende ate %d pedidos ao mesmo tempo "
                "(limite de %ld arquivos abertos).\n",
                vx_getopt_getValue(options, "MAXCONN"), host->maxConnections, host->descriptors);
        std::fprintf(stderr,
                     "tarvos: MAXCONN %s acima do que os descritores permitem: atende ate %d pedidos ao mesmo tempo "
                     "(limite de %ld arquivos abertos).\n",
                     vx_getopt_getValue(options, "MAXCONN"), host->maxConnections, host->descriptors);
    }
    host->addressBound = std::min(optionNumber(options, "MAXCONNADDR", 0), host->maxConnections);
    host->headerSeconds = optionNumber(options, "HEADERTIMEOUT", 10);
    host->checkBound = checkBoundFor(host->maxConnections);
    host->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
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
    host->loop = new std::thread(loopMain, host);
    return host;
}

int tarvos_host_port(const tarvos_host* host) { return host ? host->port : -1; }

tarvos_server* tarvos_host_server(tarvos_host* host) { return host ? &host->server : nullptr; }

tarvos_host_counts tarvos_host_counts_get(tarvos_host* host) {
    if (!host) return {};
    int serving = 0;
    {
        std::lock_guard<std::mutex> lock(host->servingLock);
        serving = host->serving;
    }
    return {host->headsNow.load(), host->working.load(), serving, host->closingNow.load(), host->headsCut.load(),
            host->maxConnections, host->budget};
}

void tarvos_host_hold_loop(tarvos_host* host, bool hold) {
    if (!host) return;
    std::unique_lock<std::mutex> lock(host->holdLock);
    host->hold = hold;
    host->holdChanged.notify_all();
    if (hold) {
        const uint64_t one = 1;
        if (write(host->wake, &one, sizeof one) < 0) {
            // The loop parks at its next turn anyway.
        }
    }
    host->holdChanged.wait(lock, [host, hold] { return host->parked == hold || host->stopping; });
}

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
    {
        std::lock_guard<std::mutex> lock(host->holdLock);
        host->holdChanged.notify_all();
    }
    const uint64_t one = 1;
    if (write(host->wake, &one, sizeof one) < 0) {
        // The loop sees the stop within its next second anyway.
    }
    host->loop->join();
    delete host->loop;
    vx_closesocket(host->listener);
    {
        // Every client is cut: a read or send on its connection ends at once, so only the
        // module functions already running are waited for.
        std::unique_lock<std::mutex> lock(host->servingLock);
        for (const auto& entry : host->live)
            if (entry.second.socket >= 0) shutdown(entry.second.socket, SHUT_RDWR);
        host->placeFreed.notify_all();
        host->servingDone.wait(lock, [host] { return host->live.empty(); });
    }
    close(host->wake);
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
