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
};

// Bounds of what a request may bring before it is answered 400.
constexpr int VX_HTTP_MAX_LINE = 512000;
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
int vx_http_send(vx_http* request, const char* data, int length);
int vx_http_add_response_param(vx_http* request, const char* name, const char* value);
int vx_http_redefine_path(vx_http* request, const char* path);
