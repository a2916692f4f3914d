#include "tarvos.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// What the "config" function of a module works on.
struct ConfData {
    vx_getopt_entry* table;
    char* path;
    std::recursive_mutex* tableLock;  // null: the module's lock alone guards the table
};

// The table's own lock, when it has one, for the life of the object.
class TableLock {
public:
    explicit TableLock(std::recursive_mutex* m) : m_(m) {
        if (m_) m_->lock();
    }
    ~TableLock() {
        if (m_) m_->unlock();
    }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    std::recursive_mutex* m_;
};

void copyName(char* field, const char* text) {
    std::snprintf(field, 128, "%s", text ? text : "");
}

class ModuleLock {
public:
    explicit ModuleLock(tarvos_module* m) : list_(m ? m->threads : nullptr) {
        if (list_) vx_thread_mutex_lock(list_);
    }
    ~ModuleLock() {
        if (list_) vx_thread_mutex_unlock(list_);
    }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

private:
    vx_thread_list* list_;
};

int sendAll(int socket, const char* data, int length, int seconds) {
    return send_bytes(socket, data, length, seconds) == length ? 0 : -1;
}

// vx_free counts a null block too: only real blocks go back.
void release(void* block) {
    if (block) vx_free(block);
}

// Frees the list's nodes and pairs.
void freePairs(vx_slist* list) {
    for (vx_slist* n = list; n; n = n->next) {
        auto* pair = static_cast<vx_text_pair*>(n->data);
        vx_free(pair->name);
        vx_free(pair->value);
    }
    vx_slist_remove_all(list);
}

// Frees the nodes only; their data lives on.
void freeNodes(vx_slist* list) {
    while (list) {
        vx_slist* next = list->next;
        vx_free(list);
        list = next;
    }
}

void freeSession(tarvos_session* s) {
    freePairs(s->vars);
    vx_free(s);
}

void freePage(tarvos_status* page) {
    result_close(page->rs);
    vx_free(page);
}

json_value* rowsCopy(result* rs) {
    json_value* copy = rs ? json_clone(rs->rows) : nullptr;
    if (!copy && rs && json_get_type(rs->rows) == JSON_TYPE_ARRAY) copy = json_array_new(1);  // an empty table
    return copy;
}

// Cookies separated by "; " read as pairs like those joined by "&".
void joinCookies(char* text) {
    char* out = text;
    for (const char* in = text; *in;) {
        if (*in == ';') {
            *out++ = '&';
            ++in;
            while (*in == ' ') ++in;
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

// The value of a header line of that name, blanks after the colon skipped; null for a line of
// another name. Names are matched in any case, as clients may write them so.
const char* headerValue(const char* line, const char* name) {
    const size_t n = std::strlen(name);
    if (strncasecmp(line, name, n) != 0 || line[n] != ':') return nullptr;
    const char* value = line + n + 1;
    while (*value == ' ' || *value == '\t') ++value;
    return value;
}

// A body in a transfer coding is not read here: refused at once, before any of it is taken for
// the next request or for an empty body.
void notImplemented(int socket) {
    static const char kReply[] =
        "HTTP/1.1 501 Not Implemented\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nNao Implementado.";
    send_bytes(socket, kReply, sizeof kReply - 1, 1);
}

// A length header's value that is a number (digits, then only blanks or line ends), whatever
// its size, above VX_HTTP_MAX_BODY.
bool lengthBeyondCap(const char* value) {
    const size_t digits = std::strspn(value, "0123456789");
    if (digits == 0 || value[digits + std::strspn(value + digits, " \t\r\n")] != '\0') return false;
    return vx_length_text(value, VX_HTTP_MAX_BODY) < 0;
}

}  // namespace

// ---- modules and lookup ----

tarvos_module* tarvos_new() {
    auto* m = static_cast<tarvos_module*>(vx_malloc(sizeof(tarvos_module)));
    std::memset(m, 0, sizeof *m);
    m->title = "";
    m->description = "---";
    m->icon = "";
    m->version = vx_strdup(qeln_version());
    return m;
}

void tarvos_free(tarvos_module* module) {
    if (!module) return;
    for (tarvos_func* f = module->funcs; f;) {
        tarvos_func* next = f->next;
        if (f->handler == tarvos_config) {
            auto* conf = static_cast<ConfData*>(f->user);
            {
                // The module made the table's copies; they go with it.
                TableLock guard(conf->tableLock);
                vx_getopt_release(conf->table);
            }
            vx_free(conf->path);
            vx_free(conf);
        }
        vx_free(f);
        f = next;
    }
    for (tarvos_status* p = module->status; p;) {
        tarvos_status* next = p->next;
        freePage(p);
        p = next;
    }
    for (vx_slist* n = module->sessions; n; n = n->next) freeSession(static_cast<tarvos_session*>(n->data));
    freeNodes(module->sessions);
    vx_free(module->version);
    vx_free(module);
}

int vx_tarvos_count(const tarvos_server* server) {
    int n = 0;
    for (const tarvos_module* m = server ? server->modules : nullptr; m; m = m->next) ++n;
    return n;
}

tarvos_module* vx_tarvos_index(const tarvos_server* server, int n) {
    if (n < 0) return nullptr;
    for (tarvos_module* m = server ? server->modules : nullptr; m; m = m->next)
        if (n-- == 0) return m;
    return nullptr;
}

int vx_tarvos_iter(tarvos_server* server, int (*function)(tarvos_module* module, void* data), void* data) {
    int n = 0;
    for (tarvos_module* m = server ? server->modules : nullptr; m; m = m->next, ++n)
        if (function(m, data)) break;
    return n;
}

int tarvos_get_module_iter(const tarvos_module* module, const vx_http* request) {
    if (!module || !request || !request->path) return 0;
    const size_t n = std::strlen(module->name);
    return std::strncmp(request->path, module->name, n) == 0 && request->path[n] == '/';
}

tarvos_module* tarvos_get_module(const tarvos_server* server, const vx_http* request) {
    for (tarvos_module* m = server ? server->modules : nullptr; m; m = m->next)
        if (tarvos_get_module_iter(m, request)) return m;
    return nullptr;
}

tarvos_func* tarvos_get_method(const vx_http* request, const tarvos_module* module) {
    if (!request || !module || !tarvos_get_module_iter(module, request)) return nullptr;
    const char* rest = request->path + std::strlen(module->name) + 1;
    for (tarvos_func* f = module->funcs; f; f = f->next) {
        const size_t n = std::strlen(f->name);
        if (std::strncmp(rest, f->name, n) == 0 && (rest[n] == '/' || rest[n] == '?' || rest[n] == '\0')) return f;
    }
    return nullptr;
}

tarvos_func* tarvos_define_func(tarvos_module* module, const char* name, int flag, tarvos_handler handler,
                                void* user) {
    if (!module || !name) return nullptr;
    auto* f = static_cast<tarvos_func*>(vx_malloc(sizeof(tarvos_func)));
    std::memset(f, 0, sizeof *f);
    f->flag = flag;
    copyName(f->name, name);
    f->handler = handler;
    f->user = user;
    f->next = module->funcs;
    module->funcs = f;
    return f;
}

tarvos_func* vx_http_define_func(tarvos_module* module, const char* name, int flag, tarvos_handler handler) {
    return tarvos_define_func(module, name, flag, handler, nullptr);
}

void tarvos_define_info(tarvos_module* module, const char* title, const char* description, const char* icon) {
    if (!module) return;
    if (title) module->title = title;
    if (description) module->description = description;
    if (icon) module->icon = icon;
}

// ---- replies ----

int tarvos_responseTXT(vx_http* request, const char* text) {
    if (!request || !text) return 0;
    const int n = static_cast<int>(std::strlen(text));
    char head[128];
    const int h = std::snprintf(head, sizeof head, "Content-Type: text/plain\r\nContent-Length: %d\r\n\r\n", n);
    send_bytes(request->socket, head, h, 1);
    send_bytes(request->socket, text, n, 100);
    return n;
}

int tarvos_responseRS(vx_http* request, result* rs) {
    if (!request || !rs) return 0;
    json_value* value = rowsCopy(rs);
    if (*vx_http_get_param(request->query_params, "ext", 0)) {
        json_value* wrapper = json_parse_mem("{'success':'true'}");
        json_object_add(wrapper, "itens", value);
        value = wrapper;
    }
    char* text = json_serialize(value);
    const int n = tarvos_responseTXT(request, text);
    vx_free(text);
    json_value_free(value);
    return n;
}

int vx_http_printf(vx_http* request, const char* format, ...) {
    if (!request || !format || !*format) return 0;
    constexpr int kCap = 4096000;
    va_list args;
    va_start(args, format);
    va_list measure;
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) n = 0;
    if (n > kCap - 1) n = kCap - 1;
    auto* text = static_cast<char*>(vx_malloc(n + 1));
    std::vsnprintf(text, n + 1, format, args);
    va_end(args);
    // An empty chunk would end the reply: nothing goes out for an empty text.
    int r = n;
    if (n > 0 && request->plain_body) {
        if (sendAll(request->socket, text, n, 3) != 0) r = -1;
    } else if (n > 0) {
        char size[16];
        const int s = std::snprintf(size, sizeof size, "%X\r\n", n);
        if (sendAll(request->socket, size, s, 1) != 0 || sendAll(request->socket, text, n, 3) != 0 ||
            sendAll(request->socket, "\r\n", 2, 1) != 0)
            r = -1;
    }
    vx_free(text);
    return r;
}

// ---- configuration page ----

int tarvos_define_conf_init(vx_getopt_entry* table) {
    int n = 0;
    for (; table && table[n].name; ++n) vx_getopt_set_copy(&table[n], table[n].value);
    return n;
}

tarvos_func* tarvos_define_conf_locked(tarvos_module* module, vx_getopt_entry* table, const char* path,
                                       std::recursive_mutex* lock) {
    if (!module) return nullptr;
    {
        TableLock guard(lock);
        tarvos_define_conf_init(table);
    }
    auto* conf = static_cast<ConfData*>(vx_malloc(sizeof(ConfData)));
    conf->table = table;
    conf->path = vx_strdup(path ? path : "");
    conf->tableLock = lock;
    return tarvos_define_func(module, "config", 0, tarvos_config, conf);
}

tarvos_func* tarvos_define_conf(tarvos_module* module, vx_getopt_entry* table, const char* path) {
    return tarvos_define_conf_locked(module, table, path, nullptr);
}

const char* tarvos_config_get_type(int type) {
    switch (type) {
    case 0: return "boolean";
    case 2: return "number";
    default: return "string";
    }
}

const char* tarvos_config_refused(vx_http* request, const vx_getopt_entry* table) {
    if (!request || !table) return nullptr;
    for (const vx_getopt_entry* row = table; row->name; ++row)
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(
                 vx_http_get_param(request->body_params, row->name, 0));
             *c; ++c)
            if (*c < 0x20 || *c == 0x7f) return row->name;
    return nullptr;
}

int tarvos_config_update(vx_http* request, vx_getopt_entry* table, const char* path) {
    if (!request || !table) return 0;
    if (tarvos_config_refused(request, table)) return -1;
    int changed = 0;
    for (vx_getopt_entry* row = table; row->name; ++row) {
        const char* value = vx_http_get_param(request->body_params, row->name, 0);
        if (!*value) continue;
        vx_getopt_set_copy(row, value);
        ++changed;
    }
    if (path && *path) vx_getopt_save_private(path, table);
    return changed;
}

int tarvos_config(tarvos_module* module, vx_http* request, void* user) {
    auto* conf = static_cast<ConfData*>(user);
    if (!request || !conf) return 0;
    // Requests run on several threads: one reads or changes the table at a time.
    ModuleLock lock(module);
    TableLock tableLock(conf->tableLock);
    if (request->post) {
        if (const char* field = tarvos_config_refused(request, conf->table)) {
            const std::string reply = std::string("{'success':'false','msg':'Caractere de controle no campo ") + field +
                                      "; nada foi gravado.'}";
            tarvos_responseTXT(request, reply.c_str());
            return 0;
        }
        tarvos_config_update(request, conf->table, conf->path);
        tarvos_responseTXT(request, "{'success':'true'}");
        return 0;
    }
    result* rs = result_new();
    for (const char* column : {"name", "type", "hint", "value"}) result_column_add(rs, column);
    for (const vx_getopt_entry* row = conf->table; row && row->name; ++row) {
        result_row_add(rs);
        result_row_set_value(rs, "name", row->name);
        result_row_set_value(rs, "type", tarvos_config_get_type(row->type));
        result_row_set_value(rs, "hint", row->help ? row->help : "");
        // A secret's value is never sent back; an empty one on saving keeps it.
        const bool secret = vx_log_secret_name(row->name) != 0;
        result_row_set_value(rs, "value", secret || !row->value ? "" : row->value);
    }
    tarvos_responseRS(request, rs);
    result_close(rs);
    return 0;
}

// ---- status pages ----

int tarvos_status_init(tarvos_module* module) {
    tarvos_define_func(module, "status_list", 0, tarvos_status_list, nullptr);
    tarvos_define_func(module, "status_json", 0, tarvos_status_json, nullptr);
    return 2;
}

int tarvos_status_clean(tarvos_module* module) {
    if (!module || !module->status) return 0;
    const time_t now = vx_now();
    int removed = 0;
    tarvos_status* previous = module->status;
    for (tarvos_status* p = previous->next; p;) {
        tarvos_status* next = p->next;
        if (now - p->last_update > TARVOS_STATUS_MAX_AGE) {
            previous->next = next;
            freePage(p);
            ++removed;
        } else {
            previous = p;
        }
        p = next;
    }
    return removed;
}

int tarvos_update_status(tarvos_module* module, const char* title, result* rs) {
    if (!module || !title || !rs) return -1;
    ModuleLock lock(module);
    if (!module->status) tarvos_status_init(module);
    tarvos_status* page = module->status;
    while (page && std::strncmp(page->title, title, 127) != 0) page = page->next;
    if (page) {
        if (page->rs != rs) result_close(page->rs);
    } else {
        page = static_cast<tarvos_status*>(vx_malloc(sizeof(tarvos_status)));
        std::memset(page, 0, sizeof *page);
        copyName(page->title, title);
        page->next = module->status;
        module->status = page;
    }
    page->rs = rs;
    page->last_update = vx_now();
    tarvos_status_clean(module);
    return 0;
}

const char* tarvos_status_last_update(const tarvos_status* page, char* buffer, int size) {
    struct tm t {};
    const time_t when = page->last_update;
    localtime_r(&when, &t);
    std::snprintf(buffer, size, "%02d/%02d/%d %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                  t.tm_min, t.tm_sec);
    return buffer;
}

int tarvos_status_list(tarvos_module* module, vx_http* request, void*) {
    if (!module || !request) return 0;
    result* rs = result_new();
    for (const char* column : {"title", "last_update", "rows", "path"}) result_column_add(rs, column);
    {
        ModuleLock lock(module);
        for (const tarvos_status* p = module->status; p; p = p->next) {
            char text[512];
            result_row_add(rs);
            result_row_set_value(rs, "title", p->title);
            result_row_set_value(rs, "last_update", tarvos_status_last_update(p, text, sizeof text));
            std::snprintf(text, sizeof text, "%d", result_count(p->rs));
            result_row_set_value(rs, "rows", text);
            std::snprintf(text, sizeof text, "%s/%s/%s", module->name, "status_json", p->title);
            result_row_set_value(rs, "path", text);
        }
    }
    tarvos_responseRS(request, rs);
    result_close(rs);
    return 0;
}

int tarvos_status_json(tarvos_module* module, vx_http* request, void*) {
    if (!module || !request || !request->path) return 0;
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s", request->path);
    char* parts[5] = {};
    int count = 0;
    for (char* p = copy; p && count < 5;) {
        parts[count++] = p;
        p = std::strchr(p, '/');
        if (p) *p++ = '\0';
    }
    const char* title = count >= 3 ? parts[2] : "";
    ModuleLock lock(module);
    for (tarvos_status* p = module->status; p; p = p->next) {
        if (std::strcmp(p->title, title) == 0) {
            tarvos_responseRS(request, p->rs);
            break;
        }
    }
    return 0;
}

// ---- sessions ----

tarvos_session* vx_tarvos_session_get(tarvos_module* module, const char* id, int max_idle) {
    if (!module || !id) return nullptr;
    ModuleLock lock(module);
    const time_t now = vx_now();
    tarvos_session* found = nullptr;
    vx_slist* kept = nullptr;
    for (vx_slist* n = module->sessions; n; n = n->next) {
        auto* s = static_cast<tarvos_session*>(n->data);
        if (!found && std::strncmp(s->id, id, 127) == 0 && std::strlen(id) <= 127) {
            s->last_access = now;
            found = s;
        } else if (max_idle > 0 && now - s->last_access > max_idle) {
            freeSession(s);
            continue;
        }
        kept = vx_slist_append(kept, s);
    }
    freeNodes(module->sessions);
    module->sessions = kept;
    if (!found) {
        found = static_cast<tarvos_session*>(vx_malloc(sizeof(tarvos_session)));
        std::memset(found, 0, sizeof *found);
        copyName(found->id, id);
        found->last_access = now;
        module->sessions = vx_slist_append(module->sessions, found);
    }
    return found;
}

const char* vx_tarvos_session_get_var(tarvos_module* module, const char* id, const char* name) {
    if (!module || !id || !name) return "";
    tarvos_session* s = vx_tarvos_session_get(module, id, 0);
    ModuleLock lock(module);
    for (vx_slist* n = s->vars; n; n = n->next) {
        auto* pair = static_cast<vx_text_pair*>(n->data);
        if (std::strcmp(pair->name, name) == 0) return pair->value;
    }
    return "";
}

int vx_tarvos_session_add(tarvos_module* module, const char* id, const char* name, const char* value) {
    if (!module || !id || !name || !value) return 0;
    tarvos_session* s = vx_tarvos_session_get(module, id, 0);
    ModuleLock lock(module);
    for (vx_slist* n = s->vars; n; n = n->next) {
        auto* pair = static_cast<vx_text_pair*>(n->data);
        if (std::strcmp(pair->name, name) == 0) {
            vx_free(pair->value);
            pair->value = vx_strdup(value);
            return 0;
        }
    }
    auto* pair = static_cast<vx_text_pair*>(vx_malloc(sizeof(vx_text_pair)));
    pair->name = vx_strdup(name);
    pair->value = vx_strdup(value);
    s->vars = vx_slist_append(s->vars, pair);
    return 0;
}

// ---- reading a request ----

void vx_http_bad_request(int socket, int seconds) {
    static const char kReply[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.";
    send_bytes(socket, kReply, sizeof kReply - 1, seconds);
}

void vx_http_head_refused(int socket, vx_http_head_status status) {
    static const char kTimeout[] = "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nTempo Esgotado.";
    static const char kTooLong[] =
        "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nRequisicao Invalida.";
    if (status == VX_HTTP_HEAD_TIMEOUT) send_bytes(socket, kTimeout, sizeof kTimeout - 1, 1);
    else if (status == VX_HTTP_HEAD_TOO_LONG) send_bytes(socket, kTooLong, sizeof kTooLong - 1, 1);
    else vx_http_bad_request(socket, 1);
}

namespace {

// Why a request line is refused (400) before any header is read; null when it is not.
const char* refusedRequestLine(const char* line, int n) {
    if (n <= 4) return "short";
    const char* slash = static_cast<const char*>(std::memchr(line, '/', n));
    // A NUL read off the wire would end the path there, as "%00" would once decoded.
    if (!slash || std::memchr(line, '\0', n)) return "no path";
    // A carriage return ends the path as the blank it is read as: the scan of a host that reads
    // heads itself looks at the line before that.
    const size_t pathEnd = std::strcspn(slash + 1, "? \r\n");
    // A NUL would end the decoded path early: "index.html%00.txt" is no name of index.html.
    if (std::string(slash + 1, pathEnd).find("%00") != std::string::npos) return "NUL in the path";
    return nullptr;
}

char* firstLineFrom(vx_http* request, vx_http_lines* from) {
    if (!request) return nullptr;
    const int socket = request->socket;
    void* host = request->host_data;
    const int seconds = request->header_seconds;
    const int later = request->body_later;
    const int plain = request->plain_body;
    std::memset(request, 0, sizeof *request);
    request->socket = socket;
    request->host_data = host;
    request->header_seconds = seconds;
    request->body_later = later;
    request->plain_body = plain;
    // The host's bound covers the request line and every header line together, so a client
    // that trickles its head cannot hold the connection for longer.
    const long long now = vx_http_clock_ms();
    request->header_deadline = seconds > 0 ? now + 1000LL * seconds : 0;
    // A head already read needs no more room than it has.
    const int room = from->text ? std::min(VX_HTTP_MAX_LINE, from->length - from->at) : VX_HTTP_MAX_LINE;
    auto* line = static_cast<char*>(vx_malloc(room + 1));
    const int n = vx_http_read_line_from(from, line, VX_HTTP_MAX_LINE, seconds > 0 ? request->header_deadline : now + 30000);
    if (n <= 4) {
        vx_free(line);
        vx_http_head_refused(socket, n == -1 && seconds > 0 ? VX_HTTP_HEAD_TIMEOUT : VX_HTTP_HEAD_OK);
        return nullptr;
    }
    if (refusedRequestLine(line, n)) {
        vx_free(line);
        vx_http_bad_request(socket, 2);
        return nullptr;
    }
    request->post = std::strncmp(line, "POST", 4) == 0;
    const char* slash = std::strchr(line, '/');
    const size_t pathEnd = std::strcspn(slash + 1, "? \n");
    request->path = query_decode(vx_strdup(std::string(slash + 1, pathEnd).c_str()));
    if (slash[1 + pathEnd] == '?') {
        const char* query = slash + 2 + pathEnd;
        const std::string text(query, std::strcspn(query, " \n"));
        request->query = vx_strdup(text.c_str());
        request->query_buffer = vx_strdup(text.c_str());
        request->query_params = tokenizer_params(request->query_buffer);
    }
    char* copy = vx_strdup(line);
    vx_free(line);
    return copy;
}

int handler2From(vx_http* request, char* first_line, vx_http_lines* from) {
    if (!request) return -1;
    char line[VX_HTTP_MAX_HEADER_LINE + 1];
    vx_http_head_status status = VX_HTTP_HEAD_OK;
    vx_http_get_headers_from(from, &request->headers, line, request->header_deadline, &status);
    request->headers[0] = first_line;
    if (status != VX_HTTP_HEAD_OK) {
        vx_http_head_refused(request->socket, status);
        return -1;
    }
    int count = 0;
    bool bad = false;
    bool tooLarge = false;
    bool coded = false;
    long long declared = -1;
    for (char** h = request->headers + 1; *h; ++h) {
        ++count;
        if (const char* value = headerValue(*h, "Content-Length")) {
            const long long length = vx_length_text(value, VX_HTTP_MAX_BODY);
            // A length beyond the cap is told apart from one that is no number.
            if (length < 0 && lengthBeyondCap(value)) {
                tooLarge = true;
                continue;
            }
            // Two lengths that differ leave the body's end unknown: refused before any wait on it.
            if (length < 0 || (declared >= 0 && length != declared)) {
                bad = true;
                continue;
            }
            if (declared >= 0) continue;  // the same length again
            declared = length;
            request->body_length = static_cast<int>(length);
            request->body_buffer = static_cast<char*>(vx_malloc(length + 1));
            request->body_buffer[0] = '\0';
            request->body_buffer[length] = '\0';
        } else if (headerValue(*h, "Transfer-Encoding")) {
            coded = true;
        } else if (const char* cookie = headerValue(*h, "Cookie"); cookie && !request->cookie) {
            request->cookie = vx_strdup(cookie);
            joinCookies(request->cookie);
            request->cookie_params = tokenizer_params(request->cookie);
        }
    }
    if (bad || count > VX_HTTP_MAX_HEADERS) {
        vx_http_bad_request(request->socket, 1);
        return -1;
    }
    if (tooLarge) {
        static const char kReply[] = "HTTP/1.1 413 Content Too Large\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\n"
                                     "Requisicao Muito Grande.";
        send_bytes(request->socket, kReply, sizeof kReply - 1, 1);
        return -1;
    }
    if (coded) {
        notImplemented(request->socket);
        return -1;
    }
    return request->body_later ? 0 : vx_http_read_body(request);
}

}  // namespace

char* vx_http_firstline(vx_http* request) {
    if (!request) return nullptr;
    vx_http_lines from{request->socket, nullptr, 0, 0};
    return firstLineFrom(request, &from);
}

int vx_http_handler2(vx_http* request, char* first_line) {
    if (!request) return -1;
    vx_http_lines from{request->socket, nullptr, 0, 0};
    return handler2From(request, first_line, &from);
}

int vx_http_handler_head(vx_http* request, const char* head, int length) {
    if (!request || !head || length < 0) return -1;
    vx_http_lines from{request->socket, head, length, 0};
    request->header_seconds = 0;
    request->body_later = 1;
    char* first = firstLineFrom(request, &from);
    if (!first) return -1;
    return handler2From(request, first, &from) == 0 ? 0 : -1;
}

int vx_http_head_scan_take(vx_http_head_scan* scan, const char* head, int n) {
    while (scan->length < n && !scan->done) {
        const char c = head[scan->length++];
        const int bytes = scan->length - scan->line_start;
        const bool requestLine = scan->lines == 0;
        // A line beyond its bound is refused whatever follows.
        if (bytes > (requestLine ? VX_HTTP_MAX_LINE : VX_HTTP_MAX_HEADER_LINE)) {
            scan->done = 1;
            break;
        }
        if (c != '\n') continue;
        const char* line = head + scan->line_start;
        ++scan->lines;
        scan->line_start = scan->length;
        if (requestLine) {
            scan->done = refusedRequestLine(line, bytes) != nullptr;
            continue;
        }
        // Only the empty line ends the head: a line feed alone, or after a carriage return (read
        // as a blank) or a blank. A line that is no field is refused at once, as the reader does.
        int end = bytes - 1;
        if (end > 0 && (line[end - 1] == '\r' || line[end - 1] == ' ')) --end;
        if (end == 0 || !vx_http_field_line(line, end) || scan->lines - 1 > VX_HTTP_MAX_HEADERS) scan->done = 1;
    }
    return scan->length;
}

int vx_http_read_body(vx_http* request) {
    if (!request) return -1;
    if (!request->post || request->body_length <= 0 || request->body) return 0;
    const int n = read_bytes(request->socket, request->body_buffer, request->body_length, 30);
    if (n != request->body_length) {
        // Short of its length when its time is out: a time-out, as for a head; cut short by its
        // client: unreadable.
        if (n >= 0) vx_http_head_refused(request->socket, VX_HTTP_HEAD_TIMEOUT);
        else vx_http_bad_request(request->socket, 1);
        return -1;
    }
    request->body_buffer[n] = '\0';
    request->body = vx_strdup(request->body_buffer);
    request->body_params = tokenizer_params(request->body_buffer);
    return 0;
}

int vx_http_handler(vx_http* request) {
    char* first = vx_http_firstline(request);
    if (!first) return -1;
    return vx_http_handler2(request, first) == 0 ? 0 : -1;
}

int vx_http_free(vx_http* request) {
    if (!request) return -1;
    for (void* block : {static_cast<void*>(request->path), static_cast<void*>(request->query),
                        static_cast<void*>(request->query_params), static_cast<void*>(request->cookie_params),
                        static_cast<void*>(request->body_params), static_cast<void*>(request->query_buffer),
                        static_cast<void*>(request->body_buffer), static_cast<void*>(request->body),
                        static_cast<void*>(request->cookie)})
        release(block);
    freePairs(request->response_params);
    if (request->headers) {
        for (char** h = request->headers; *h; ++h) vx_free(*h);
        // Entry 0 stays empty until the request line is put there.
        if (!request->headers[0])
            for (char** h = request->headers + 1; *h; ++h) vx_free(*h);
    }
    release(request->headers);
    vx_free(request);
    return 0;
}
