// The server side of HTTP: the request record a web-module host fills for each request,
// parameter look-up, the header reader and static file replies. Form and query texts are
// decoded by query_params.h.
#pragma once

#include "json.h"
#include "query_params.h"
#include "vx_util.h"

// A (name, value) pair of texts, both owned, kept in a vx_slist.
struct vx_text_pair {
    char* name;
    char* value;
};

// One HTTP request. The host makes it with vx_http_new (or sets post and socket itself),
// vx_http_handler fills it, vx_http_free frees it with everything it holds.
struct vx_http {
    int post;
    int socket;
    void* host_data;  // the host's own; the runtime never touches it
    char** headers;   // null-terminated; entry 0 is the request line
    char* path;       // after the first "/", up to "?" or a blank, percent-decoded
    char* query;
    param_list query_params;
    param_list cookie_params;
    param_list body_params;
    vx_slist* response_params;  // of vx_text_pair
    char* body;
    int body_length;
    char* query_buffer;
    char* body_buffer;
    char* cookie;
    // Set by the host before reading: seconds the request line and all header lines may take
    // together (0: 30 seconds for the request line and 5 for each header line).
    int header_seconds;
    long long header_deadline;  // steady-clock milliseconds, set while the request is read
    // Set by the host before reading: the body is left in the socket for vx_http_read_body, so
    // the host can answer the head (the login) before it waits on a body.
    int body_later;
    // Set by the host: vx_http_printf sends its text as it is, not as a chunk (a client of
    // HTTP/1.0 knows no chunked coding; its reply ends with the connection).
    int plain_body;
};

// Bounds of what a request may bring before it is answered 400.
constexpr int VX_HTTP_MAX_LINE = 512000;
constexpr int VX_HTTP_MAX_HEADER_LINE = 4095;  // its line end included
constexpr int VX_HTTP_MAX_HEADERS = 100;
constexpr int VX_HTTP_MAX_BODY = 1048576;

vx_http* vx_http_new(int socket);

const char* vx_http_get_mime(const char* path);
const char* vx_http_get_param(param_list list, const char* name, int n);
int vx_http_send_static(int socket, const char* root, const char* path);
// Only files under the root are served; anything else gets the 404 page.
int vx_http_send_static2(int socket, const char* root, const char* path);
// Header lines up to the empty one; at most VX_HTTP_MAX_HEADERS + 1 are read, so a caller
// tells an overlong block by its count.
char** vx_http_get_headers(int socket, char*** list, char* line);

// What reading a request's head can end with besides its lines.
enum vx_http_head_status {
    VX_HTTP_HEAD_OK = 0,
    VX_HTTP_HEAD_BAD = 400,  // a line that is no "name:value" header (a blank before the colon, folded, a NUL)
    VX_HTTP_HEAD_TIMEOUT = 408,
    VX_HTTP_HEAD_TOO_LONG = 431,
};
// Whether the `length` bytes of a header line (without its line end) are a field: a name of
// token characters (RFC 9110) followed at once by ":", no NUL anywhere.
bool vx_http_field_line(const char* line, int length);
// The steady clock in milliseconds, for read deadlines.
long long vx_http_clock_ms();
// One line of at most `size` bytes (line feed included, a carriage return read as a blank),
// NUL-terminated: its length; 0 when the peer closed or failed; -1 when the deadline passed;
// -2 when no line feed came within `size` bytes.
int vx_http_read_line(int socket, char* line, int size, long long deadline_ms);
// vx_http_get_headers with one deadline for the whole block (0: 5 seconds per line) and the
// reason it stopped early in `status`; given a status, a line that is no field stops it too
// (VX_HTTP_HEAD_BAD).
char** vx_http_get_headers_until(int socket, char*** list, char* line, long long deadline_ms,
                                 vx_http_head_status* status);

// Where a head's lines come from: its socket, or (`text` set) the bytes of a head a host has
// already read itself, whose end then reads as the peer's close. The same reading either way.
struct vx_http_lines {
    int socket;
    const char* text;
    int length;
    int at;
};
int vx_http_read_line_from(vx_http_lines* from, char* line, int size, long long deadline_ms);
char** vx_http_get_headers_from(vx_http_lines* from, char*** list, char* line, long long deadline_ms,
                                vx_http_head_status* status);

int vx_http_send(vx_http* request, const char* data, int length);
int vx_http_add_response_param(vx_http* request, const char* name, const char* value);
int vx_http_redefine_path(vx_http* request, const char* path);
