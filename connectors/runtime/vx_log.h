// The connectors' daily log (files 0600), counted memory blocks and the clock every wait goes through.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>

// Log bytes written by this process beyond which nothing more is logged.
constexpr long long VX_LOG_CAP = 10485760;

int vverbose(FILE* stream, const char* tag, const char* format, va_list args);
int verbose(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int verbose2(unsigned level, unsigned threshold, FILE* stream, const char* tag, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// 1 for the name of a parameter or option that holds a secret (names containing senha, pass,
// pwd, token, secret or chave, in any case): its value never goes to a log.
int vx_log_secret_name(const char* name);
// The value as a log shows it: "***" for a secret's (an empty one stays empty). A value that
// may be JSON (a bracket, or a backslash that may spell one) is given to the JSON parser: an
// object or list it takes is shown re-written from what it read, its secret members masked at
// any depth, and so are the strings, at the top or inside, whose text is such JSON, whatever the
// spelling of its brackets; one it refuses that may carry a member (a brace and a colon, perhaps
// escaped) shows "***". Anything else stands as it is.
const char* vx_log_value(const char* name, const char* value);
// A text a log line carries (a list, a reply, a JSON argument), as vx_log_value shows a value
// whose own name is no secret's.
const char* vx_log_text(const char* text);
// The log level a VERBOSITY text gives: its number, within 1 and `highest`.
int vx_verbosity(const char* text, int highest);
// The highest level of the reader agent, its supervisor and the clock programs.
constexpr int VX_VERBOSITY_MAX = 6;

void init_critical();
void* vx_malloc(size_t size);
char* vx_strdup(const char* text);
int vx_free(void* block);
// Counts a block taken from the system allocator as one of the runtime's; returns it.
void* vx_adopt(void* block);
// Blocks taken and not yet given back.
int vx_mem_count();

// The clock and the sleep of the runtime: a test installs a fake one, null restores the real one.
struct vx_clock {
    time_t (*now)(void* user);
    void (*sleep)(void* user, int milliseconds);
    void* user;
};
void vx_clock_set(const vx_clock* clock);
time_t vx_now();
// Without a test clock the real pause of a second or more divided by vx_sleep_divisor().
void vx_sleep(int milliseconds);
// 1 in the shipped programs. The end-to-end tests run twins of the programs that link a
// definition of their own (testing/pausa_curta.cpp), since a child process cannot share a
// test's clock; nothing else may shorten a program's waits.
int vx_sleep_divisor();
// Local broken-down time of the runtime's clock.
struct tm vx_localtime();

// The fallback log, used when the working folder has no "log" folder.
const char* vx_log_fallback_path();
// The per-user folder for what the runtime writes (made 0700 when missing).
const char* vx_data_folder();
