// The URL object every post to the web system is addressed by, the HTTP(S) client on
// libcurl (form posts, posts with credentials, multipart uploads) and the plain connection
// layer the socket client opens its connections through.
//
// Transfers verify the server's certificate and host name and speak TLS 1.2 or later; the
// trusted authorities are the system's, plus the PEM file named by CURL_CA_BUNDLE when that
// variable is set. A transfer gets 30 s to connect, is abandoned after 120 s without data,
// and a reply above URL_REPLY_MAX fails.
#pragma once

#include "json.h"

#include <curl/curl.h>

constexpr long URL_CONNECT_TIMEOUT = 30;
constexpr long URL_IDLE_TIMEOUT = 120;
constexpr long long URL_REPLY_MAX = 64ll * 1024 * 1024;

// Nine texts owned by the object. password is null when a user part has no ":".
struct url {
    char* text;
    char* protocol;
    char* user;
    char* password;
    char* host;
    char* port;
    char* path;
    char* file;
    char* query;
};

// Progress of a transfer (libcurl's transfer-information callback): nonzero stops it.
typedef int (*url_progress)(void* data, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

url* url_new(const char* text);
url* url_make(const char* host, const char* port, const char* path);
int url_free(url* u);

const char* url_get_protocol(const url* u);
const char* url_get_user(const url* u);
const char* url_get_pass(const url* u);
const char* url_get_host(const url* u);
const char* url_get_port(const url* u);
const char* url_get_path(const url* u);
const char* url_get_file(const url* u);
const char* url_get_query(const url* u);

// The parsing steps: each takes the position reached in the text and returns the next one.
int url_set_protocol(url* u, int position);
int url_set_user(url* u, int position);
int url_set_host(url* u, int position);
int url_set_port(url* u, int position);
int url_set_default_port(url* u, int position);
int url_set_path(url* u, int position);
int url_set_query(url* u, int position);
int url_set_file(url* u, int position);

// The full text with the password of its user part replaced by "***" (a new block).
char* url_masked_text(const url* u);

// Reply bytes received (0 with a null reply for an empty body), -1 null url, -2 no libcurl
// handle, -3 the transfer failed (logged with libcurl's code and text and the masked URL).
// The reply is a new block for the caller. An absent or empty list is sent as a GET.
int url_execute_post(url* u, param_list params, char** reply, url_progress progress, void* progress_data);
int url_execute_post_auth(url* u, param_list params, char** reply, url_progress progress, void* progress_data,
                          const char* user, const char* password);
// Multipart: the files (name, path pairs) first, then the fields (name, value pairs).
int url_execute_upload(url* u, param_list fields, param_list files, char** reply, url_progress progress,
                       void* progress_data);

// The urlencoded body name=value&...& of the list; its length (0 and null for an empty list).
int url_make_post(param_list params, char** body);
// A new copy with every byte other than an ASCII letter or digit written as %XX.
char* char2http(const char* text);

// Inside the client.
struct url_body {
    char* text;
    int length;
    int position;
};
struct url_reply {
    char* text;
    long long length;
    long long capacity;
    bool too_large;
};
size_t url_read_cb(char* buffer, size_t size, size_t count, void* source);
int url_seek_cb(void* source, curl_off_t offset, int origin);
size_t url_write_cb(char* data, size_t size, size_t count, void* reply);
int url_execute_post_in(CURL* curl, url* u, param_list params, char** reply, url_progress progress,
                        void* progress_data);
int url_execute_in(CURL* curl, url* u, char** reply, url_progress progress, void* progress_data);

// Plain connections for the socket client: direct calls into the socket layer.
int mix_openTCP(const char* host, const char* port, int timeout);
int mix_read_timeout(int sock, char* buffer, int size, int seconds);
int mix_send_bytes(int sock, const char* data, int length, int seconds);
int mix_read_bytes(int sock, char* buffer, int length, int seconds);
int mix_closesocket(int sock);
int mix_readLine(int sock, char* buffer, int size);
