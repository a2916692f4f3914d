/*
 * Sends static files over a connected socket, reads the header lines of a message and edits
 * request objects. A requested path is first resolved under the root, then opened and sent in
 * blocks, with the root's 404.html and finally a fixed text as fallbacks. Header reading goes
 * through a line source that is either a socket or a text already in memory, so both get the same
 * parsing. On a socket the bytes after the header block are left unread for whoever takes the
 * body. Deadlines are absolute times on the clock of vx_http_clock_ms.
 */
#include "vx_http.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace {

// The extension is kept without its dot and compared with the end of the path; a null extension
// ends the table.
struct MimeRow {
    const char* extension;
    const char* type;
};

// Searched in this order; the first row is also the default.
const MimeRow _MIMES[] = {
    {"bin", "application/octet-stream"},
    {"txt", "text/plain"},
    {"html", "text/html"},
    {"doc", "application/msword"},
    {"docx", "application/msword"},
    {"dll", "application/octet-stream"},
    {"exe", "application/octet-stream"},
    {"pdf", "application/pdf"},
    {"p7c", "application/pkcs7-mime"},
    {"ai", "application/postscript"},
    {"eps", "application/postscript"},
    {"ps", "application/postscript"},
    {"rtf", "application/rtf"},
    {"fdf", "application/vnd.fdf"},
    {"arj", "application/x-arj"},
    {"gz", "application/x-gzip"},
    {"class", "application/x-java-class"},
    {"js", "application/x-javascript"},
    {"lzh", "application/x-lzh"},
    {"lnk", "application/x-ms-shortcut"},
    {"tar", "application/x-tar"},
    {"hlp", "application/x-winhelp"},
    {"cert", "application/x-x509-ca-cert"},
    {"zip", "application/zip"},
    {"cab", "application/x-compressed"},
    {"arj", "application/x-compressed"},
    {"aif", "audio/aiff"},
    {"aifc", "audio/aiff"},
    {"aiff", "audio/aiff"},
    {"au", "audio/basic"},
    {"snd", "audio/basic"},
    {"mid", "audio/midi"},
    {"rmi", "audio/midi"},
    {"mp3", "audio/mpeg"},
    {"vox", "audio/voxware"},
    {"wav", "audio/wav"},
    {"ra", "audio/x-pn-realaudio"},
    {"ram", "audio/x-pn-realaudio"},
    {"bmp", "image/bmp"},
    {"png", "image/png"},
    {"gif", "image/gif"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"xbm", "image/xbm"},
    {"wrl", "model/vrml"},
    {"htm", "text/html"},
    {"c", "text/plain"},
    {"cpp", "text/plain"},
    {"def", "text/plain"},
    {"h", "text/plain"},
    {"rtx", "text/richtext"},
    {"rtf", "text/richtext"},
    {"java", "text/x-java-source"},
    {"css", "text/css"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"mpe", "video/mpeg"},
    {"avi", "video/msvideo"},
    {"mov", "video/quicktime"},
    {"qt", "video/quicktime"},
    {nullptr, nullptr},
};

// A partial send counts as failure, so 0 means the whole text was handed over.
int sendText(int socket, const char* text, int seconds) {
    const int n = static_cast<int>(std::strlen(text));
    return send_bytes(socket, text, n, seconds) == n ? 0 : -1;
}

// The file the path names under the root, or "" when it leads anywhere else: a ".."
// component, an absolute path, a drive form, or a link that resolves outside.
std::string fileUnderRoot(const char* root, const char* path) {
    if (!root || !path || path[0] == '/' || (path[0] && path[1] == ':')) return "";
    for (const char* p = path; *p;) {
        const char* end = std::strchr(p, '/');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        // Only a whole component of two dots is refused: "img/../x" stops at its second component,
        // while "a..b" passes.
        if (n == 2 && p[0] == '.' && p[1] == '.') return "";
        if (!end) break;
        p = end + 1;
    }
    char resolvedRoot[PATH_MAX];
    // The root is resolved as well, since it may itself be reached through a link and the
    // comparison below needs both paths in resolved form. realpath also fails for a file that does
    // not exist, which gives "".
    if (!realpath(root, resolvedRoot)) return "";
    const std::string wanted = std::string(root) + "/" + path;
    if (wanted.size() > 4095) return "";
    char resolved[PATH_MAX];
    if (!realpath(wanted.c_str(), resolved)) return "";
    // The closing slash makes the match end at a component: with root /srv/www, the file
    // /srv/www2/x is not accepted.
    const std::string prefix = std::string(resolvedRoot) + "/";
    if (std::strncmp(resolved, prefix.c_str(), prefix.size()) != 0) return "";
    struct stat st {};
    // Directories, pipes and devices give "" as well, so only regular files get opened.
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) return "";
    return resolved;
}

FILE* openRegular(const std::string& path) {
    if (path.empty()) return nullptr;
    return std::fopen(path.c_str(), "rb");
}

}  // namespace

vx_http* vx_http_new(int socket) {
    auto* r = static_cast<vx_http*>(vx_malloc(sizeof(vx_http)));
    if (!r) return nullptr;
    std::memset(r, 0, sizeof *r);
    r->socket = socket;
    return r;
}

// The first row that fits wins, so for an extension listed twice, such as "rtf", the earlier type
// is used. The comparison is case-sensitive, and a path that fits no row gets the default type.
const char* vx_http_get_mime(const char* path) {
    if (!path) return _MIMES[0].type;
    const size_t n = std::strlen(path);
    for (const MimeRow* row = _MIMES; row->extension; ++row) {
        const size_t e = std::strlen(row->extension);
        if (e <= n && std::strcmp(path + n - e, row->extension) == 0) return row->type;
    }
    return _MIMES[0].type;
}

const char* vx_http_get_param(param_list list, const char* name, int n) {
    if (!list || !name) return "";
    for (int i = 0; list[i] && list[i + 1]; i += 2) {
        // n is lowered only on a name match, so it picks among repeated names from 0. For
        // a,1,b,2,a,3 with name "a" and n = 1, the first "a" lowers n to 0 and the second returns
        // "3". The result points into the list, and an absent name looks like an empty value.
        if (std::strcmp(list[i], name) == 0 && n-- == 0) return list[i + 1];
    }
    return "";
}

int vx_http_send_static(int socket, const char* root, const char* path) {
    return vx_http_send_static2(socket, root, path);
}

// Returns 0 whatever happens on the socket, so callers cannot learn from it whether the file was
// found or fully sent.
int vx_http_send_static2(int socket, const char* root, const char* path) {
    FILE* f = openRegular(fileUnderRoot(root, path));
    const bool found = f != nullptr;
    std::string name;
    if (found) {
        name = path;
    } else {
        name = fileUnderRoot(root, "404.html");
        f = openRegular(name);
    }
    // Neither the file nor 404.html could be opened. This reply carries no length; the closing of
    // the connection marks its end.
    if (!f) {
        sendText(socket, "HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nNao Encontrado.\n",
                 10);
        return 0;
    }
    // The host closes the connection after every reply, and says so.
    const int status = found ? sendText(socket,
                                        "HTTP/1.1 200 OK\r\nServer: Vexilo Tarvos Server\r\nConnection: close\r\n"
                                        "Accept-Ranges: bytes\r\n",
                                        10)
                             : sendText(socket, "HTTP/1.1 404 Not Found\r\nConnection: close\r\n", 2);
    struct stat st {};
    fstat(fileno(f), &st);
    char line[256];
    std::snprintf(line, sizeof line, "Content-Length: %d\r\n", static_cast<int>(st.st_size));
    // Once the status line or the length fails to go out, the rest is skipped, but the file is
    // still closed below.
    if (status == 0 && sendText(socket, line, 10) == 0) {
        std::snprintf(line, sizeof line, "Content-Type: %s\r\n", vx_http_get_mime(name.c_str()));
        sendText(socket, line, 10);
        sendText(socket, "\r\n", 10);
        char block[4096];
        size_t n;
        while ((n = std::fread(block, 1, sizeof block, f)) > 0) {
            const int sent = send_bytes(socket, block, static_cast<int>(n), 30);
            // After a short send the stream can no longer match the announced length, so the
            // transfer stops instead of going on with a gap.
            if (sent != static_cast<int>(n)) {
                verbose(stderr, "send_static diff: %d/%d\n", sent, static_cast<int>(n));
                break;
            }
        }
    }
    std::fclose(f);
    return 0;
}

// A steady clock does not jump when the system time is changed, so deadlines built on it hold. Its
// values mean something only against each other, not as a date.
long long vx_http_clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int vx_http_read_line(int socket, char* line, int size, long long deadline_ms) {
    // A null text makes the socket the source.
    vx_http_lines from{socket, nullptr, 0, 0};
    return vx_http_read_line_from(&from, line, size, deadline_ms);
}

// Returns the line's length with its line feed, 0 when the source ends or fails, -1 once the
// deadline has passed and -2 when the line exceeds size. A line of exactly size bytes is accepted
// and the terminator follows it, so the buffer needs size + 1 bytes. The deadline matters only for
// a socket.
int vx_http_read_line_from(vx_http_lines* from, char* line, int size, long long deadline_ms) {
    int stored = 0;
    line[0] = '\0';
    if (from->text) {
        // Read as the socket would give it with every byte already there.
        const char* rest = from->text + from->at;
        const int left = from->length - from->at;
        const char* feed = static_cast<const char*>(std::memchr(rest, '\n', left));
        const int take = feed ? static_cast<int>(feed - rest) + 1 : left;
        if (take > size) return -2;
        std::memcpy(line, rest, take);
        for (int i = 0; i < take; ++i)
            if (line[i] == '\r') line[i] = ' ';
        line[take] = '\0';
        from->at += take;
        // A last piece without a line feed is stored and consumed but reported as 0, as when a
        // connection closes in the middle of a line.
        return feed ? take : 0;
    }
    const int socket = from->socket;
    for (;;) {
        const long long left = deadline_ms - vx_http_clock_ms();
        if (left <= 0) return -1;
        pollfd p{socket, POLLIN, 0};
        // Waits at most one second at a time, after which the deadline is checked again; the cap
        // also keeps the value within an int.
        const int ready = poll(&p, 1, static_cast<int>(std::min(left, 1000LL)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return 0;
        if (ready == 0) continue;
        // Looked at first, then taken up to the line feed: what follows the head stays for the body.
        char seen[4096];
        // Asks for one byte beyond what still fits, so that an overlong line shows: with size 10
        // and 8 stored, room is 3, and three bytes without a line feed make 11, giving -2. With
        // the buffer exactly full, room is 1 rather than 0, and a zero-byte recv would look like a
        // closed connection.
        const int room = std::min<int>(sizeof seen, size - stored + 1);
        const ssize_t n = recv(socket, seen, room, MSG_PEEK);
        if (n <= 0) return 0;
        const char* feed = static_cast<const char*>(std::memchr(seen, '\n', n));
        const int take = feed ? static_cast<int>(feed - seen) + 1 : static_cast<int>(n);
        if (stored + take > size) return -2;
        // Removes exactly the bytes just peeked at. This relies on nobody else reading from the
        // socket meanwhile.
        if (recv(socket, line + stored, take, 0) != take) return 0;
        // Carriage returns are replaced rather than dropped, so the returned length still equals
        // the bytes taken from the source.
        for (int i = stored; i < stored + take; ++i)
            if (line[i] == '\r') line[i] = ' ';
        stored += take;
        line[stored] = '\0';
        if (feed) return stored;
    }
}

bool vx_http_field_line(const char* line, int length) {
    // A name of token characters, then the colon at once: a blank before it would leave the
    // name unread by one reader and read by another, and a line that begins with a blank
    // continues the one before (obsolete folding).
    static const char kTokenMarks[] = "!#$%&'*+-.^_`|~";
    // A zero byte has to be ruled out first: strchr below would find it as the terminator of
    // kTokenMarks and accept it, and the later vx_strdup would cut the line there.
    if (std::memchr(line, '\0', length)) return false;
    int i = 0;
    for (; i < length && line[i] != ':'; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (!std::isalnum(c) && !std::strchr(kTokenMarks, c)) return false;
    }
    // "Host: x" stops at the colon with i = 4 and passes; ": x" fails with i = 0, and a line
    // without a colon fails with i equal to length.
    return i > 0 && i < length;
}

char** vx_http_get_headers_until(int socket, char*** list, char* line, long long deadline_ms,
                                 vx_http_head_status* status) {
    vx_http_lines from{socket, nullptr, 0, 0};
    return vx_http_get_headers_from(&from, list, line, deadline_ms, status);
}

// Returns a null-terminated array whose slot 0 is null and whose headers start at 1, so a reader
// must begin at index 1. The array and its texts are new blocks, also handed out through list, and
// hold the headers read so far even when status reports a problem. line is working space of
// VX_HTTP_MAX_HEADER_LINE + 1 bytes. With a null status the form of the lines is not checked.
char** vx_http_get_headers_from(vx_http_lines* from, char*** list, char* line, long long deadline_ms,
                                vx_http_head_status* status) {
    if (status) *status = VX_HTTP_HEAD_OK;
    int capacity = 4;
    auto* lines = static_cast<char**>(vx_malloc(capacity * sizeof(char*)));
    lines[0] = nullptr;
    int count = 1;
    // count starts at 1, so up to VX_HTTP_MAX_HEADERS + 1 headers are stored: a limit of 2 would
    // let count run through 1, 2 and 3. Going over the limit is not reported in status; the extra
    // entry shows it.
    while (count <= VX_HTTP_MAX_HEADERS + 1) {
        // A given deadline covers the whole block, while without one each line gets its own 5
        // seconds.
        const long long deadline = deadline_ms > 0 ? deadline_ms : vx_http_clock_ms() + 5000;
        const int n = vx_http_read_line_from(from, line, VX_HTTP_MAX_HEADER_LINE, deadline);
        if (n == -2) {
            if (status) *status = VX_HTTP_HEAD_TOO_LONG;
            break;
        }
        // Without a deadline of its own the block just ends where a line does not come.
        if (n == -1 && deadline_ms > 0) {
            if (status) *status = VX_HTTP_HEAD_TIMEOUT;
            break;
        }
        if (n <= 0) break;
        // For "a:" with its line end, n is 4 and the line reads "a:", blank, line feed; end goes
        // 4, 3, 2 and leaves "a:". A bare line end goes from 2 to 0.
        int end = n;
        if (line[end - 1] == '\n') --end;
        if (end > 0 && line[end - 1] == ' ') --end;  // the carriage return, read as a blank
        // Only the empty line ends the block: a short one ("a:") is a header like any other.
        if (end == 0) break;
        if (status && !vx_http_field_line(line, end)) {
            *status = VX_HTTP_HEAD_BAD;
            break;
        }
        line[end] = '\0';
        // Keeps room for the new entry and the closing null: at capacity 4 and count 3 the array
        // grows to 8 before slot 3 is filled.
        if (count + 1 >= capacity) {
            capacity *= 2;
            lines = static_cast<char**>(std::realloc(lines, capacity * sizeof(char*)));
        }
        lines[count++] = vx_strdup(line);
    }
    lines[count] = nullptr;
    if (list) *list = lines;
    return lines;
}

char** vx_http_get_headers(int socket, char*** list, char* line) {
    return vx_http_get_headers_until(socket, list, line, 0, nullptr);
}

int vx_http_send(vx_http* request, const char* data, int length) {
    if (!request || !data) return -1;
    return send_bytes(request->socket, data, length, 30);
}

// The pair holds copies, so the caller keeps its own texts. A name added twice appears twice;
// nothing is replaced.
int vx_http_add_response_param(vx_http* request, const char* name, const char* value) {
    if (!request || !name || !value) return 1;
    auto* pair = static_cast<vx_text_pair*>(vx_malloc(sizeof(vx_text_pair)));
    pair->name = vx_strdup(name);
    pair->value = vx_strdup(value);
    request->response_params = vx_slist_append(request->response_params, pair);
    return 0;
}

int vx_http_redefine_path(vx_http* request, const char* path) {
    if (!request || !path) return 1;
    // The old path is released before the new one is copied, so path must not point into
    // request->path.
    if (request->path) vx_free(request->path);
    request->path = vx_strdup(path);
    return 0;
}
