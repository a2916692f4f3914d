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

#include <string>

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

// Starts serving on the options' WEBHOST and WEBPORT (a WEBPORT of 0 takes a free port; one
// above 65535 is refused); null when the port cannot be opened. Modules whose entry function
// fails are left out (and said so on standard error).
//
// One loop takes every connection and reads its request line and headers (the head) into a
// buffer of its own, with no thread, until the head is whole; then the request is judged by
// what it carries. Before that the only bound is descriptors: the limit of open files is raised
// to the most the system allows at the start, a reserve is kept for everything else, and when
// the connections reach the rest one is cut (closed, a head unanswered) for the newcomer, in the
// orders the README's first rule of how the host admits a request gives. A head is read before
// it is cut: one lying whole in its socket is served. Unfinished heads keep at most 64 MiB
// between them, the largest giving way beyond.
// A head that misses HEADERTIMEOUT seconds (default 10) from its connection gets 408.
//
// Once its head is whole a request goes to a thread of its own: at once with a login already
// found right (a place free), through the check line with a new one (the login's rules
// below). MAXCONN (default 64, at most what the descriptors allow: beyond it the host
// says so and serves that many) bounds the requests served at once, 8 more for 127.0.0.1, and
// one address is served at most MAXCONNADDR at once (default 8; 0: MAXCONN alone bounds it; 8
// more for 127.0.0.1); beyond them the request gets 503 with Retry-After: 1, a right login over
// its address's bound after waiting up to a second for one of its places (twice as many as the
// bound wait so, the others get the 503 at once). A refused guess's 429, held back a second, is sent
// though its client has ended its side meanwhile. A request's body,
// read once its login is found right, has its own 30 seconds (then 408). A place is given back
// once its reply is sent; what the client sends after it is read for at most 2 seconds or
// 64 KiB, then the connection is closed.
tarvos_host* tarvos_host_start(vx_getopt_entry* options, const tarvos_module_entry* modules);
int tarvos_host_port(const tarvos_host* host);
tarvos_server* tarvos_host_server(tarvos_host* host);
// From now on the login (USER and PASSHASH) is read again from this ini file whenever the
// file changes, so a password set while the host runs takes effect at once; a file it cannot
// read then is said in the log and on standard error, and the login stays as it was. What the command
// line gave (`userGiven`, `hashGiven`) stays in force: the file changes only the others, each
// to what a start would take from it now (empty when the file no longer sets it).
void tarvos_host_watch_login(tarvos_host* host, const char* path, bool userGiven = false, bool hashGiven = false);
// Stops accepting, cuts every client connection, waits for the module functions still
// running, runs the modules' exit functions. No client can hold it up.
void tarvos_host_stop(tarvos_host* host);

// Reads the whole file at `path` into `text`: 1 when read, 0 when there is no such file, -1 when
// it is there but cannot be read (not a regular file, no permission...), `reason` then saying why.
int tarvos_read_file(const char* path, std::string* text, std::string* reason);

// The salted hash kept in the ini: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
char* tarvos_password_hash(const char* password, int iterations);
int tarvos_password_check(const char* stored, const char* password);
// The password of `length` bytes, compared whole: one holding a NUL is wrong (none can be set).
int tarvos_password_check(const char* stored, const char* password, size_t length);

// The login of a request, as the host decides it: a credential is checked against PASSHASH
// once and its verdict kept (by a keyed hash of the header, forgotten when USER or PASSHASH
// change): a right one for as long as the login stands, a wrong one for a minute. A kept verdict
// is given at once, whatever the address, its failures or the load. After 3 failed checks
// not yet faded (a failure fades 10 minutes after it) an address waits 1, 2, 4 ... up to 60
// seconds from its last failure, never longer; other addresses do not. A waiting address
// gets one check at the end of each wait. Logins told to wait (at most 8 kept, the latest) come
// first for 3 seconds after the end of the wait they were told of, and 3 seconds past each time
// one of them is told to come back, the one told so the most times first, then the one first
// told last (colleagues' told after a guesser's last failure go before the guesser's next guess);
// another login of the address is told to wait on, and kept as told, a told one keeping its rank. A told login beaten to the check is told the next wait's end. A login checked and found right forgives the last two failures (at
// most) its user name made at its address while the address has not been made to wait (a user
// who mistyped, then typed it right), never those of a guesser made to wait, nor of other
// names; each failure is kept with (a keyed hash of) the name it tried, at most 10 per address.
// Checks of addresses other than 127.0.0.1 run at most MAXCONN/8 at once (1 to 4). When none of
// these places is free, a request from an address that failed a check in the last minute and
// that no login was found right from is refused as busy (503 with Retry-After: 1 at once); so
// is any request when 2 per place already wait in line, except one from an address a login was
// found right from (while the login stands), which takes the place of the last one in line not
// from such an address. No refusal counts as a failure. The others wait in line, those of
// addresses known right first, at most 10 seconds (then refused as busy).
enum tarvos_login_verdict { TARVOS_LOGIN_OK, TARVOS_LOGIN_DENIED, TARVOS_LOGIN_THROTTLED, TARVOS_LOGIN_BUSY };
// Forgets every kept verdict and every address's failures (a new password was set).
void tarvos_login_forget();
// Since the process started: slow checks made, verdicts taken from memory, checks refused to
// an address that must wait, checks refused because the bound was reached; and the requests
// waiting in line for a check place now.
struct tarvos_login_counts {
    long long checks;
    long long remembered;
    long long throttled;
    long long busy;
    long long waiting;
};
tarvos_login_counts tarvos_login_counts_get();

// Called by every slow check, with the client's address, just before the password is hashed
// (its check counted as running). Null: none. For tests, which hold checks running with it.
typedef void (*tarvos_check_hook)(const char* address);
void tarvos_host_set_check_hook(tarvos_check_hook hook);

// Starts the thread that serves one request whose head is read (its login checked first when
// new); false when it cannot (the host then answers 503 and closes the connection). Null
// restores the host's own; tests put a failing one.
typedef bool (*tarvos_thread_starter)(void (*body)(void*), void* data);
void tarvos_host_set_thread_starter(tarvos_thread_starter starter);

// For tests, the bounds of hosts started from now on: connections held at once (heads being
// read included) and bytes of unfinished heads; 0 restores the host's own.
void tarvos_host_set_bounds(int connections, long long headBytes);
// What a host holds now: unfinished heads, connections with a thread, requests holding a
// place among those served, connections answered (being read a last time, or their answer held
// back); connections cut since it started (for a newcomer, or a head for its bytes); and its
// bounds (MAXCONN in force, connections held at once).
struct tarvos_host_counts {
    int heads;
    int working;
    int serving;
    int closing;
    long long cut;
    int maxConnections;
    int budget;
};
tarvos_host_counts tarvos_host_counts_get(tarvos_host* host);
// For tests: the clock, in milliseconds, the loop weighs connections by (their moments, the
// burst's grace, the last minute's logins, what it reads a last time); null restores the steady
// clock. Set before the host starts.
typedef long long (*tarvos_loop_clock)();
void tarvos_host_set_loop_clock(tarvos_loop_clock clock);
// For tests: holds the loop between two of its turns (true; returns once it is held) or lets it
// go on. While held, newcomers wait in the listening queue and what clients send in their sockets.
void tarvos_host_hold_loop(tarvos_host* host, bool hold);
