// Web modules: the library side of a web-module host. A host accepts connections, reads
// each request with vx_http_handler, finds the module named by the path's first component
// (tarvos_get_module) and its function named by the second (tarvos_get_method), writes the
// status line and its own header lines, calls the function, ends a chunked reply for
// flag 1, and frees the request. A module defines its functions, its configuration page
// and its status pages with the calls below; sessions live in the module too.
#pragma once

#include "qeln_runtime.h"
#include "vx_getopt.h"
#include "vx_http.h"
#include "vx_thread.h"

#include <ctime>
#include <mutex>

struct tarvos_module;

typedef int (*tarvos_handler)(tarvos_module* module, vx_http* request, void* user);

struct tarvos_func {
    int flag;  // 1: the body goes out as chunks (vx_http_printf); 0: the function writes its own headers and body
    char name[128];
    tarvos_handler handler;
    tarvos_func* next;
    void* user;
};

struct tarvos_status {
    char title[128];
    result* rs;  // owned by the page
    time_t last_update;
    tarvos_status* next;
};

struct tarvos_session {
    char id[128];
    time_t last_access;
    vx_slist* vars;  // of vx_text_pair
};

struct tarvos_module {
    void* host;  // the host's own
    char name[128];
    tarvos_func* funcs;  // the most recently defined first
    vx_slist* sessions;  // of tarvos_session
    vx_thread_list* threads;  // set by the host; its mutex guards sessions and status pages
    tarvos_module* next;
    void* host_data;  // the host's own
    vx_getopt_entry* options;  // the host's option table
    tarvos_status* status;  // the most recently created first
    const char* title;
    const char* description;
    const char* icon;
    char* version;
};

struct tarvos_server {
    tarvos_module* modules;
};

// Status pages not updated for longer than this are dropped (all but the newest).
constexpr int TARVOS_STATUS_MAX_AGE = 3600;

tarvos_module* tarvos_new();
void tarvos_free(tarvos_module* module);
int vx_tarvos_count(const tarvos_server* server);
tarvos_module* vx_tarvos_index(const tarvos_server* server, int n);
int vx_tarvos_iter(tarvos_server* server, int (*function)(tarvos_module* module, void* data), void* data);
int tarvos_get_module_iter(const tarvos_module* module, const vx_http* request);
tarvos_module* tarvos_get_module(const tarvos_server* server, const vx_http* request);
tarvos_func* tarvos_get_method(const vx_http* request, const tarvos_module* module);
tarvos_func* tarvos_define_func(tarvos_module* module, const char* name, int flag, tarvos_handler handler, void* user);
tarvos_func* vx_http_define_func(tarvos_module* module, const char* name, int flag, tarvos_handler handler);
void tarvos_define_info(tarvos_module* module, const char* title, const char* description, const char* icon);

int tarvos_responseTXT(vx_http* request, const char* text);
int tarvos_responseRS(vx_http* request, result* rs);
int vx_http_printf(vx_http* request, const char* format, ...) __attribute__((format(printf, 2, 3)));

tarvos_func* tarvos_define_conf(tarvos_module* module, vx_getopt_entry* table, const char* path);
// The same for a table that other threads of the module read under a lock of their own: the
// page reads and changes the table only while it holds that lock too.
tarvos_func* tarvos_define_conf_locked(tarvos_module* module, vx_getopt_entry* table, const char* path,
                                       std::recursive_mutex* lock);
int tarvos_define_conf_init(vx_getopt_entry* table);
int tarvos_config(tarvos_module* module, vx_http* request, void* user);
// Saves nothing and returns -1 when a posted value holds a control character (a line feed
// would split the ini's line and make a key of its own); see tarvos_config_refused.
int tarvos_config_update(vx_http* request, vx_getopt_entry* table, const char* path);
// The long name of the first option whose posted value holds a control character; null when none.
const char* tarvos_config_refused(vx_http* request, const vx_getopt_entry* table);
const char* tarvos_config_get_type(int type);

int tarvos_update_status(tarvos_module* module, const char* title, result* rs);
int tarvos_status_init(tarvos_module* module);
int tarvos_status_clean(tarvos_module* module);
int tarvos_status_list(tarvos_module* module, vx_http* request, void* user);
int tarvos_status_json(tarvos_module* module, vx_http* request, void* user);
const char* tarvos_status_last_update(const tarvos_status* page, char* buffer, int size);

tarvos_session* vx_tarvos_session_get(tarvos_module* module, const char* id, int max_idle);
const char* vx_tarvos_session_get_var(tarvos_module* module, const char* id, const char* name);
int vx_tarvos_session_add(tarvos_module* module, const char* id, const char* name, const char* value);

// Reading a request. Beyond the bounds of vx_http.h, with a Content-Length that is no number
// or two that differ, with "%00" or a NUL byte in its request line, or with a header line that
// is no "name:value" field (vx_http_field_line: a blank before the colon, a folded line, a NUL),
// the client gets the 400 reply and
// vx_http_handler gives -1; a header line longer than 4095 bytes gets 431, a head that misses
// the host's header_seconds gets 408, a Content-Length above VX_HTTP_MAX_BODY gets 413, and a
// Transfer-Encoding (no coded body is read) gets 501.
// Header names are matched in any case.
int vx_http_handler(vx_http* request);
char* vx_http_firstline(vx_http* request);
int vx_http_handler2(vx_http* request, char* first_line);
int vx_http_free(vx_http* request);
// vx_http_handler on a head a host has read itself (`length` bytes, taken as
// vx_http_head_scan_take took them), with the same checks and replies; the body is left in
// the socket for vx_http_read_body.
int vx_http_handler_head(vx_http* request, const char* head, int length);
// A head arriving in pieces to a host that reads it itself. `head` holds its first `n` bytes:
// those taken before, then the connection's next ones; returns how many belong to the head now.
// `done` is set at its empty line, or as soon as what has come decides the reader's answer
// without the rest (a request line it refuses, a line beyond its bound, more header lines than
// VX_HTTP_MAX_HEADERS); nothing after that belongs to the head.
struct vx_http_head_scan {
    int length;      // bytes of the head
    int line_start;  // where the line being read begins
    int lines;       // lines ended, the request line included
    int done;
};
int vx_http_head_scan_take(vx_http_head_scan* scan, const char* head, int n);
// The body of a POST read with body_later set: 0 when read (or none); -1 after the 408 reply to
// a body that did not come whole within its 30 seconds, or the 400 reply to one its client cut short.
int vx_http_read_body(vx_http* request);
// The 400 reply to a request that cannot be read.
void vx_http_bad_request(int socket, int seconds);
// The reply to a head that did not arrive in time (408), has a header line too long (431),
// or cannot be read otherwise (400).
void vx_http_head_refused(int socket, vx_http_head_status status);
