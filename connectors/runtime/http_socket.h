// A small HTTP/1.1 client written on plain sockets (GET, urlencoded POST, multipart file
// upload), a UDP broadcast sender and the setter of the computer's clock. Replies come back
// as new NUL-terminated buffers (vx_free them) and their lengths; -1 and a null reply on failure.
#pragma once

#include "json.h"

#include <ctime>

// Largest body a reply may bring; above it the read gives -1.
constexpr long long HTTP_SOCKET_MAX_BODY = 64LL * 1024 * 1024;
// A body read that brings nothing for this long gives -1.
constexpr int HTTP_SOCKET_STALL_SECONDS = 30;

int receive_http(int socket, char** reply);
int send_http_get(const char* host, const char* port, const char* path, char** reply);
int send_http_get_timeout(const char* host, const char* port, const char* path, char** reply, int timeout);
int send_http_post(const char* host, const char* port, const char* path, const char* body, char** reply);
int send_http_post_timeout(const char* host, const char* port, const char* path, const char* body, char** reply,
                           int timeout);
int send_http_post_list(const char* host, const char* port, const char* path, param_list list, char** reply);
int send_http_post_list_timeout(const char* host, const char* port, const char* path, param_list list, char** reply,
                                int timeout);
// Further arguments: name and value texts in pairs, ended by a null.
int send_http_file(const char* host, const char* port, const char* path, const char* directory, const char* file,
                   const char* field, char** reply, ...);
int send_http_post_form();
int vx_broadcast(const char* port, const char* data, int length);

// Sets the local date and time (four-digit year); 0 whether or not the system accepted it.
int vx_set_time(int day, int month, int year, int hour, int minute, int second);
// What vx_set_time hands the new time to; null restores clock_settime on the real-time clock.
typedef int (*vx_time_setter)(const struct timespec* when);
void vx_set_time_setter(vx_time_setter setter);
