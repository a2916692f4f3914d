#include "vx_log.h"

#include "json.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<long long> bytesLogged{0};
std::atomic<int> liveBlocks{0};
std::atomic<const vx_clock*> clockInUse{nullptr};
std::atomic<bool> warnedStderr{false};

// The whole working folder: a long one must not send every entry to the fallback.
std::string workingFolder() {
    std::string buf(256, '\0');
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

std::string fallbackFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (data && *data) {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/Quelvar";
}

}  // namespace

const char* vx_log_fallback_path() {
    static thread_local std::string path;
    path = fallbackFolder() + "/vexilo.log";
    return path.c_str();
}

const char* vx_data_folder() {
    static thread_local std::string folder;
    folder = fallbackFolder();
    // Every missing level is made (a fresh account has no ~/.local/share), private to the user.
    for (size_t i = folder.find('/', 1); i != std::string::npos; i = folder.find('/', i + 1))
        mkdir(folder.substr(0, i).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    return folder.c_str();
}

int vx_log_secret_name(const char* name) {
    if (!name) return 0;
    for (const char* word : {"senha", "pass", "pwd", "token", "secret", "chave"})
        if (strcasestr(name, word)) return 1;
    return 0;
}

namespace {

// A text that may be JSON holding a member, or hold such a text inside a string: only an object
// holds a member, and a string spells its brackets either as they are or through a backslash
// (\u007b, \{). A text with no bracket and no backslash stands as it is.
bool podeTerJson(const char* text) { return std::strpbrk(text, "{[\\") != nullptr; }

// A text the parser refused that may still carry a member: a brace and a colon, as they are or
// spelt through escapes (\u007b, \\u007b, \u005cu007b, ...: read again while a backslash is
// left). Anything else it holds is plain text ("Sala {A}", "c:\dados").
bool podeTerMembro(const char* text) {
    std::string t = text;
    for (int leituras = 0; leituras < 8; ++leituras) {
        if (t.find('{') != std::string::npos && t.find(':') != std::string::npos) return true;
        if (t.find('\\') == std::string::npos) return false;
        // The escapes read as a string's are: the text between two quotes.
        t = "\"" + t + "\"";
        const int n = clean_string(t.data());
        t = t.substr(1, static_cast<size_t>(n));
    }
    return true;  // escapes within escapes past any reason
}

json_value* masked(json_value* value);

// A text as the log shows it, or null when it stands as it is. The parser decides what is JSON,
// whatever the spelling of its brackets: an object or a list it takes is shown as re-written
// from its value, every secret member masked at any depth (so neither a comment, nor a member
// given twice, nor its spacing shows what the value does not), and so is a string it takes whose
// text is such JSON in turn; any other value it takes stands as it is. A text it refuses that may
// carry a member (a byte-order mark or other junk before an object, an object cut short) is
// "***", since what it carries is unknown.
std::string* maskedText(const char* text, std::string* out) {
    if (!podeTerJson(text)) return nullptr;
    json_value* parsed = json_parse_mem_quiet(text);
    if (!parsed) {
        if (!podeTerMembro(text)) return nullptr;
        *out = "***";
        return out;
    }
    const int type = json_get_type(parsed);
    if (type == JSON_TYPE_STRING) {
        // A string stands as it is unless its own text is shown otherwise.
        std::string inner;
        json_value* shown = maskedText(json_get_string(parsed), &inner) ? json_string_new(inner.c_str()) : nullptr;
        json_value_free(parsed);
        parsed = shown;
    } else if (type == JSON_TYPE_OBJECT || type == JSON_TYPE_ARRAY) {
        parsed = masked(parsed);
    } else {
        json_value_free(parsed);
        parsed = nullptr;
    }
    if (!parsed) return nullptr;
    char* serialized = json_serialize(parsed);
    *out = serialized ? serialized : "***";
    vx_free(serialized);
    json_value_free(parsed);
    return out;
}

// The value with every member of a secret's name masked, at any depth, and every string shown
// as maskedText shows it: changed in place, or given back as another value (the first freed).
json_value* masked(json_value* value) {
    const int type = json_get_type(value);
    if (type == JSON_TYPE_OBJECT) {
        auto* m = static_cast<json_member*>(value->data);
        for (int i = 0; i < value->length; ++i) {
            json_value* member = m[i].value;
            const bool empty = json_get_type(member) == JSON_TYPE_STRING && !*json_get_string(member);
            if (vx_log_secret_name(m[i].name) && !empty) {
                json_value_free(member);
                m[i].value = json_string_new("***");
            } else {
                m[i].value = masked(member);
            }
        }
    } else if (type == JSON_TYPE_ARRAY) {
        auto** items = static_cast<json_value**>(value->data);
        for (int i = 0; i < value->length; ++i) items[i] = masked(items[i]);
    } else if (type == JSON_TYPE_STRING) {
        std::string shown;
        if (maskedText(json_get_string(value), &shown)) {
            json_value_free(value);
            return json_string_new(shown.c_str());
        }
    }
    return value;
}

}  // namespace

const char* vx_log_value(const char* name, const char* value) {
    if (!value) return "";
    if (*value && vx_log_secret_name(name)) return "***";
    // A JSON argument (an object or a list) shows its members by the same rule.
    std::string shownNow;
    if (!maskedText(value, &shownNow)) return value;
    // A few texts per thread, so that one log line may show several values.
    static thread_local std::string shown[4];
    static thread_local int next = 0;
    std::string& text = shown[next++ % 4];
    text = std::move(shownNow);
    return text.c_str();
}

const char* vx_log_text(const char* text) { return vx_log_value(nullptr, text); }

namespace {

// A log entry is one line: control characters inside a message (a line feed in a reader's name
// would forge an entry of its own) are written as escapes; the line feed that ends it stays.
std::string escapeControls(const std::string& message) {
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if ((c >= 0x20 && c != 0x7f) || c == '\t' || (c == '\n' && i + 1 == message.size())) {
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

}  // namespace

namespace {
// Log files are the user's alone: what a module logs may still say more than others should read.
FILE* openPrivate(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    fchmod(fd, 0600);  // a file left by an older version
    FILE* f = fdopen(fd, "a");
    if (!f) close(fd);
    return f;
}
}  // namespace

int vverbose(FILE*, const char* tag, const char* format, va_list args) {
    const struct tm t = vx_localtime();
    if (bytesLogged.load() > VX_LOG_CAP) return 0;
    char name[64];
    std::snprintf(name, sizeof name, "/log/monitor_%04d%02d%02d.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    const std::string day = workingFolder() + name;
    FILE* f = openPrivate(day);
    if (!f) {
        vx_data_folder();
        f = openPrivate(vx_log_fallback_path());
    }
    // Neither file: the entries go to the standard error stream, announced once.
    FILE* out = f ? f : stderr;
    if (!f && !warnedStderr.exchange(true))
        std::fprintf(stderr, "Aviso: log indisponivel ('%s' e '%s'); mensagens seguem na saida de erro.\n", day.c_str(),
                     vx_log_fallback_path());
    int n = std::fprintf(out, "%02d/%02d/%d %02d:%02d:%02d:", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                         t.tm_min, t.tm_sec);
    n += std::fprintf(out, " ");
    if (tag) n += std::fprintf(out, "|%s| ", tag);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        std::string message(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(message.data(), message.size(), format, args);
        message.resize(static_cast<size_t>(length));
        n += std::fprintf(out, "%s", escapeControls(message).c_str());
    }
    if (f) std::fclose(f);
    bytesLogged += n;
    return n;
}

int verbose(FILE* stream, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vverbose(stream, nullptr, format, args);
    va_end(args);
    return n;
}

int verbose2(unsigned level, unsigned threshold, FILE* stream, const char* tag, const char* format, ...) {
    if (level < threshold) return 0;
    va_list args;
    va_start(args, format);
    const int n = vverbose(stream, tag, format, args);
    va_end(args);
    return n;
}

// The counter is atomic; nothing is left to create.
void init_critical() {}

void* vx_malloc(size_t size) {
    void* p = std::malloc(size);
    const int count = ++liveBlocks;
    if (!p) verbose(stderr, "mem_count: %d   -   %X = malloc(%d);\n", count, 0u, static_cast<int>(size));
    return p;
}

char* vx_strdup(const char* text) {
    char* p = strdup(text);
    const int count = ++liveBlocks;
    if (!p) verbose(stderr, "mem_count: %d   -   %X = strdup(%s);\n", count, 0u, text);
    return p;
}

int vx_free(void* block) {
    --liveBlocks;
    std::free(block);
    return 0;
}

void* vx_adopt(void* block) {
    ++liveBlocks;
    return block;
}

int vx_mem_count() { return liveBlocks.load(); }

void vx_clock_set(const vx_clock* clock) { clockInUse.store(clock); }

time_t vx_now() {
    const vx_clock* c = clockInUse.load();
    return c ? c->now(c->user) : std::time(nullptr);
}

__attribute__((weak)) int vx_sleep_divisor() { return 1; }

void vx_sleep(int milliseconds) {
    const vx_clock* c = clockInUse.load();
    if (c) {
        c->sleep(c->user, milliseconds);
        return;
    }
    const int d = vx_sleep_divisor();
    std::this_thread::sleep_for(std::chrono::milliseconds(d > 1 && milliseconds >= 1000 ? milliseconds / d : milliseconds));
}

struct tm vx_localtime() {
    const time_t now = vx_now();
    struct tm t {};
    localtime_r(&now, &t);
    return t;
}

int vx_verbosity(const char* text, int highest) {
    const int n = text ? std::atoi(text) : 0;
    return n < 1 ? 1 : n > highest ? highest : n;
}
