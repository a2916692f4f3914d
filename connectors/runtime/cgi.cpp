/*
 * Takes in data for CGI programs in two ways. The first group works on memory: a stream is read
 * whole, and cgi_get_params cuts a multipart body into a linked list that the other cgi_param
 * functions search, count, walk and free. The second group works on a socket: cgi_stream and
 * cgi_stream_auth send a GET, and cgi_stream_recv reads the reply's header for the boundary, then
 * hands one part after another to a callback until that returns 0 or the stream ends. Both groups
 * expect the boundary in the form line_get_boundary gives it.
 */
#include "cgi.h"

#include "vx_http.h"
#include "vx_log.h"
#include "vx_socket.h"

#include <cstdlib>
#include <cstring>
#include <openssl/evp.h>
#include <string>
#include <strings.h>

extern char** environ;

namespace {

constexpr int kLine = 4096;
// Room for a part that declares no length, its closing delimiter included.
constexpr int kPartBuffer = 750000;

// The prefix has to carry the equals sign, so that a longer variable name beginning alike does not
// match. The result points into the environment itself and is not for freeing.
const char* environmentEntry(const char* prefix) {
    const size_t n = std::strlen(prefix);
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, prefix, n) == 0) return *e + n;
    return nullptr;
}

// First occurrence of the needle in text[from, limit), or -1.
int find(const char* text, int from, int limit, const char* needle, size_t n) {
    // An empty or reversed range must stop here: limit - from would turn into a huge size for
    // memmem.
    if (from < 0 || from >= limit) return -1;
    const void* p = memmem(text + from, limit - from, needle, n);
    return p ? static_cast<int>(static_cast<const char*>(p) - text) : -1;
}

// The room is checked before the bytes, so a prefix that would run past the limit is a mismatch
// and nothing beyond it is read.
bool startsWith(const char* text, int pos, int limit, const char* prefix, size_t n) {
    return limit - pos >= static_cast<int>(n) && std::memcmp(text + pos, prefix, n) == 0;
}

// The value of a header line of that name, matched in any case, blanks after the colon
// skipped; null for a line of another name. A blank between the name and its colon leaves the
// line neither taken nor ignored: `refused` is set and null returned.
const char* headerValue(const char* line, const char* name, bool* refused) {
    const size_t n = std::strlen(name);
    if (strncasecmp(line, name, n) != 0) return nullptr;
    const char* p = line + n;
    const bool blank = *p == ' ' || *p == '\t';
    while (*p == ' ' || *p == '\t') ++p;
    // This also turns away longer names that merely begin with the wanted one.
    if (*p != ':') return nullptr;
    if (blank) {
        *refused = true;
        return nullptr;
    }
    ++p;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

}  // namespace

// Returns the byte count and hands the buffer to the caller. The added zero byte is not counted,
// so binary content has to be taken by the count.
int cgi_get_content(FILE* stream, char** out) {
    if (!stream || !out) return -1;
    size_t size = 4096;
    size_t used = 0;
    auto* buf = static_cast<char*>(vx_malloc(size));
    for (;;) {
        // Growing past the half keeps room for the next read: 4095 bytes in the first 4096 lead to
        // a buffer of 8193, which leaves 4097 for fread and one for the closing zero.
        if (used > size / 2) {
            size = size * 2 + 1;
            buf = static_cast<char*>(std::realloc(buf, size));
        }
        const size_t n = std::fread(buf + used, 1, size - used - 1, stream);
        if (n == 0) break;
        used += n;
    }
    buf[used] = '\0';
    *out = buf;
    return static_cast<int>(used);
}

const char* cgi_get_queryString() {
    const char* q = environmentEntry("QUERY_STRING=");
    return q ? q : "";
}

// -1 means the variable is absent; text that does not begin with a number gives 0.
int cgi_get_contentLength() {
    const char* n = environmentEntry("CONTENT_LENGTH=");
    return n ? std::atoi(n) : -1;
}

char* line_get_boundary(const char* text) {
    const char* b = std::strstr(text, "boundary=");
    if (!b) return vx_strdup("");
    b += 9;
    // The two dashes dropped here are put back by the readers. A header with boundary=----abc
    // yields --abc, and cgi_get_params looks for four dashes plus that, which are the six dashes a
    // body carries before abc.
    if (std::strncmp(b, "--", 2) == 0) b += 2;
    return vx_strdup(b);
}

const char* cgi_get_boundary() {
    const char* type = environmentEntry("CONTENT_TYPE=");
    return type ? line_get_boundary(type) : "";
}

// The strings are copied, null becoming empty. Zeroing the rest leaves value and next null, which
// cgi_params_free and the list building count on.
cgi_param* cgi_param_new(const char* name, const char* filename) {
    auto* p = static_cast<cgi_param*>(vx_malloc(sizeof(cgi_param)));
    std::memset(p, 0, sizeof *p);
    p->name = vx_strdup(name ? name : "");
    p->filename = vx_strdup(filename ? filename : "");
    return p;
}

char* cgi_getParam(const char* text, const char* key, int limit) {
    const std::string pattern = std::string(key) + "=\"";
    const int at = find(text, 0, limit, pattern.data(), pattern.size());
    if (at < 0) return vx_strdup("");
    const int start = at + static_cast<int>(pattern.size());
    const int close = find(text, start, limit, "\"", 1);
    // Without a closing quote the value runs up to the limit.
    const int end = close < 0 ? limit : close;
    auto* copy = static_cast<char*>(vx_malloc(end - start + 1));
    std::memcpy(copy, text + start, end - start);
    copy[end - start] = '\0';
    return copy;
}

// The blank line is looked for as two line feeds in a row; the result is the offset of the first
// byte after them.
int cgi_getStartData(const char* text, int from, int limit) {
    const int at = find(text, from, limit, "\n\n", 2);
    return at < 0 ? -1 : at + 2;
}

// Gives the offset of the line feed before the delimiter, which keeps that line feed out of the
// value.
int cgi_getEndData(const char* text, int from, int limit, const char* boundary) {
    const std::string delimiter = std::string("\n----") + boundary;
    return find(text, from, limit, delimiter.data(), delimiter.size());
}

int cgi_getParamValue(const char* text, int from, int limit, const char* boundary, int* start, int* end) {
    *start = cgi_getStartData(text, from, limit);
    *end = cgi_getEndData(text, from, limit, boundary);
    // A missing start is reported before a missing end. A start that was found is at least 2, so 0
    // needs no case of its own.
    if (*start <= 0) return -2;
    if (*end <= 0) return -1;
    return 0;
}

// Never reads past `length`: the body need not end with a zero byte.
cgi_param* cgi_get_params(const char* body, const char* boundary, int length) {
    // With boundary abc and the body ----abc, name="a", an empty line, 12 and ----abc--, each on
    // its own line, pos goes to 8, start is 18 and end is 20. The value is 12 with length 2, pos
    // moves to 21, and the two dashes at 28 end the loop.
    cgi_param* list = nullptr;
    const size_t blen = std::strlen(boundary);
    int pos = 0;
    while (pos < length) {
        if (!startsWith(body, pos, length, "----", 4)) {
            std::printf("Inicio invalido.\n");
            break;
        }
        if (!startsWith(body, pos + 4, length, boundary, blen)) {
            std::printf("Boundary invalido. '%s'\n", boundary);
            break;
        }
        pos += 4 + static_cast<int>(blen);
        // Two dashes right after the boundary mark the end of the whole body.
        if (startsWith(body, pos, length, "--", 2)) break;
        ++pos;
        if (pos >= length) break;
        char* filename = cgi_getParam(body + pos, "filename", length - pos);
        char* name = cgi_getParam(body + pos, "name", length - pos);
        cgi_param* part = cgi_param_new(name, filename);
        vx_free(filename);
        vx_free(name);
        // Parts go in at the head, so the list runs from the last part of the body to the first.
        part->next = list;
        list = part;
        int start = 0;
        int end = 0;
        const int code = cgi_getParamValue(body, pos, length, boundary, &start, &end);
        // An end before the start means the next delimiter came before any blank line. The part
        // stays in the list with an empty value and length 0, and reading stops.
        if (code != 0 || end < start) {
            std::printf("Erro ao tentar ler valor. (%d)\n", code != 0 ? code : -1);
            part->value = vx_strdup("");
            break;
        }
        part->length = end - start;
        part->value = static_cast<char*>(vx_malloc(part->length + 1));
        std::memcpy(part->value, body + start, part->length);
        part->value[part->length] = '\0';
        // Steps over the line feed, so the next round begins on the dashes of the delimiter.
        pos = end + 1;
    }
    return list;
}

void cgi_params_free(cgi_param* list) {
    while (list) {
        cgi_param* next = list->next;
        vx_free(list->name);
        if (list->value) vx_free(list->value);
        vx_free(list->filename);
        vx_free(list);
        list = next;
    }
}

// Names must match in case. Of parts with the same name, the one latest in the body is found, as
// the list is in reverse order.
cgi_param* cgi_get_param(cgi_param* list, const char* name) {
    if (!name) return nullptr;
    for (; list; list = list->next)
        if (std::strcmp(list->name, name) == 0) return list;
    return nullptr;
}

int cgi_params_count(const cgi_param* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

// A nonzero result from the callback stops the walk, and that element is not counted: stopping at
// the second of three returns 1. The link is read after the call, so the callback must not free
// its element.
int cgi_params_iter(cgi_param* list, int (*function)(cgi_param*, void*), void* data) {
    int n = 0;
    for (; list; list = list->next) {
        if (function(list, data)) break;
        ++n;
    }
    return n;
}

// Returns the declared length, -1 when the part's header ends without one, or -2 when the stream
// cannot go on.
int subheader_content_length(int sock, char* line) {
    int length = -1;
    for (;;) {
        const int n = readln_timeout(sock, line, kLine - 1, 30);
        if (n < 0) return -2;  // the connection ended
        if (n <= 3) return length;
        bool refused = false;
        // A length that is no number, or above what a request's body may be, leaves the part's
        // end unknown (and its buffer too big to take): the stream ends here.
        if (const char* value = headerValue(line, "Content-Length", &refused)) {
            const long long n = vx_length_text(value, VX_HTTP_MAX_BODY);
            if (n < 0) return -2;
            length = static_cast<int>(n);
        }
        if (refused) return -2;  // where this part ends is not known: the stream ends here
    }
}

// Reads byte by byte because whatever follows the delimiter belongs to the next part's header and
// could not be put back. For boundary abc the delimiter takes 3 + 4 = 7 bytes, so boundary_length
// must be the exact length of the boundary. The line break before the delimiter stays in the data.
int get_content_part(int sock, const char* boundary, int boundary_length, char** data) {
    *data = nullptr;
    auto* buf = static_cast<char*>(vx_malloc(kPartBuffer));
    if (!buf) return -1;
    const std::string end = std::string("--") + boundary + "\r\n";
    const int endLen = boundary_length + 4;
    int n = 0;
    while (n < kPartBuffer - 1) {
        const int r = read_timeout(sock, buf + n, 1, 10);
        if (r <= 0) {
            vx_free(buf);
            return r < 0 ? -2 : 0;  // a closed connection ends the stream; a silent one gives an empty part
        }
        ++n;
        if (n >= endLen && std::memcmp(buf + n - endLen, end.data(), endLen) == 0) {
            if (n == endLen) break;  // an empty part keeps no buffer
            buf[n - endLen] = '\0';
            *data = buf;
            return n - endLen;
        }
    }
    // A buffer filled without meeting the delimiter is dropped and counts as an empty part; the
    // caller reads on from there.
    vx_free(buf);
    return 0;
}

// The caller lends a line buffer of at least kLine bytes and keeps the socket, which is not closed
// here.
void cgi_stream_recv(char* line, int sock, cgi_stream_function function, void* data) {
    char* boundary = nullptr;
    for (;;) {
        const int n = readln_timeout(sock, line, kLine - 1, 10);
        if (n < 0) {
            if (boundary) vx_free(boundary);
            return;
        }
        if (n <= 3) break;
        bool refused = false;
        const char* type = headerValue(line, "Content-Type", &refused);
        if (refused) {
            if (boundary) vx_free(boundary);
            return;
        }
        if (type && strncasecmp(type, "multipart", 9) == 0) {
            // The boundary is taken up to the end of the line, so the line end has to be cut off
            // first.
            line[n - 2] = '\0';
            if (boundary) vx_free(boundary);
            boundary = line_get_boundary(line);
        }
    }
    if (!boundary) return;
    const int blen = static_cast<int>(std::strlen(boundary));
    for (;;) {
        const int length = subheader_content_length(sock, line);
        // Only -2 stops here; -1 goes on to the search for the delimiter.
        if (length < -1) break;
        char* part = nullptr;
        int got = 0;
        if (length > 0) {
            part = static_cast<char*>(vx_malloc(length + 1));
            got = read_bytes(sock, part, length, 15);
            if (got < length) {
                vx_free(part);
                break;
            }
            part[length] = '\0';
        } else {
            got = get_content_part(sock, boundary, blen, &part);
            if (got < 0) break;
            // This is also the normal step after a part of declared length: the line break behind
            // its data reads as an empty header, and the delimiter that follows is then taken as
            // an empty part.
            if (got == 0) continue;  // nothing came; its buffer is already given back
        }
        // The part is freed right after the call, so a callback that needs it longer must copy it.
        const int more = function(part, got, data);
        vx_free(part);
        if (more == 0) break;
    }
    vx_free(boundary);
}

namespace {
void streamRequest(const char* host, const char* port, const std::string& request, cgi_stream_function function,
                   void* data) {
    const int sock = openTCP(host, port);
    if (sock < 0) {
        verbose(stderr, "Erro ao tentar acessar: %s:%s\n", host, port);
        return;
    }
    send_bytes(sock, request.data(), static_cast<int>(request.size()), 10);
    char line[kLine + 1];
    cgi_stream_recv(line, sock, function, data);
    vx_closesocket(sock);
}
}  // namespace

void cgi_stream(const char* host, const char* port, const char* path, cgi_stream_function function, void* data) {
    streamRequest(host, port, std::string("GET /") + path + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n", function,
                  data);
}

void cgi_stream_auth(const char* host, const char* port, const char* path, cgi_stream_function function, void* data,
                     const char* user, const char* password) {
    char credentials[128];
    const int n = std::snprintf(credentials, sizeof credentials, "%s:%s", user, password);
    char* encoded = nullptr;
    // snprintf returns the length it wanted, which may exceed the buffer; the encoder is given at
    // most the 127 characters that were stored.
    base64_encode(reinterpret_cast<const unsigned char*>(credentials),
                  n < static_cast<int>(sizeof credentials) ? n : static_cast<int>(sizeof credentials) - 1, &encoded);
    const std::string request = std::string("GET /") + path + " HTTP/1.1\r\nHost: " + host +
                                "\r\nAuthorization: Basic " + (encoded ? encoded : "") + "\r\n\r\n";
    if (encoded) vx_free(encoded);
    streamRequest(host, port, request, function, data);
}

// Four characters for each begun group of three bytes, so 4 bytes need 8. The closing zero is not
// included.
int base64_get_encodedLen(int n) { return 4 * ((n + 2) / 3); }

int base64_encode(const unsigned char* data, int length, char** out) {
    // For empty input out is left untouched, so the caller should set it to null beforehand.
    if (!data || !out || length <= 0) return -1;
    auto* text = static_cast<char*>(vx_malloc(base64_get_encodedLen(length) + 1));
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text), data, length);
    *out = text;
    return n;
}
