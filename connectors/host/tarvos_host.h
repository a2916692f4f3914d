// The web-module host: listens on one address and port, asks every request for an HTTP
// Basic login before anything else runs, and hands the request to the module function its
// path names ("module/function/..."); paths that name no module are served as static files
// from the WWW folder.
//
// Modules are linked into the program, not loaded: each one gives a row of a module table
// (tarvos_module_entry) with its path prefix and its entry and exit functions. The program's
// table is tarvos_modules in modulos.cpp; a module of another area (the reader supervisor,
// the fiscal printer's handlers) adds its row there and links its library into `tarvos`.
// The entry function receives the module record with the host's option table and thread
// list already set and defines the functions, configuration page and status pages with the
// calls of tarvos.h before the host serves any request; the exit function runs after the
// host has stopped serving.
#pragma once

#include "tarvos.h"

struct tarvos_module_entry {
    const char* name;  // the module's path prefix; null ends a table
    int (*init)(tarvos_module* module);  // 0 when the module is ready
    int (*finalize)(tarvos_module* module);
};

// The modules linked into the program.
extern const tarvos_module_entry tarvos_modules[];

// The host's options (conf/tarvos.ini and the command line).
extern vx_getopt_entry tarvos_host_options[];
constexpr const char* TARVOS_HOST_INI = "conf/tarvos.ini";

struct tarvos_host;

// Starts serving on the options' WEBHOST and WEBPORT (a WEBPORT of 0 takes a free port);
// null when the port cannot be opened. Modules whose entry function fails are left out.
tarvos_host* tarvos_host_start(vx_getopt_entry* options, const tarvos_module_entry* modules);
int tarvos_host_port(const tarvos_host* host);
tarvos_server* tarvos_host_server(tarvos_host* host);
// Stops accepting, waits for the requests being served, runs the modules' exit functions.
void tarvos_host_stop(tarvos_host* host);

// Serves one accepted connection and closes it.
void tarvos_host_serve(tarvos_host* host, int socket);

// The salted hash kept in the ini: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
char* tarvos_password_hash(const char* password, int iterations);
int tarvos_password_check(const char* stored, const char* password);
// 1 when the request carries the options' USER and a password matching PASSHASH.
int tarvos_host_login(const vx_http* request, const vx_getopt_entry* options);
