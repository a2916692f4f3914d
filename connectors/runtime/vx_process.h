// A set of child programs kept running: started with an argument vector (no shell), watched
// without blocking, stopped with SIGTERM, each with a socket on its standard input.
#pragma once

#include "json.h"
#include "vx_getopt.h"
#include "vx_util.h"

#include <ctime>
#include <sys/types.h>

struct process_context;

struct process {
    pid_t handle;       // 0 while not running
    int write_handle;   // our end of the child's standard input; -1 when none
    time_t last_seen;
    param_list select_params;
    char** args;  // null-terminated; the first is the program path
    char* program;
    param_list extra_params;
    int state;  // 0 stopped, 2 started, 1 ended
    int auto_clean;
    int reaped;  // the ended child has been waited for: its id may belong to another process now
};

typedef void (*process_callback)(process* entry, void* user);
typedef int (*process_idle_callback)(process_context* context);
typedef void (*process_log_callback)(const char* text);

struct process_context {
    vetor* entries;
    process_callback start;
    process_callback end;
    process_idle_callback idle;
    process_log_callback log;
    process_log_callback error_log;
    int flag;
    vx_getopt_entry* options;
    void* user;
};

process_context* process_context_new(process_callback start, process_callback end, process_idle_callback idle,
                                     process_log_callback log, process_log_callback error_log, int flag,
                                     vx_getopt_entry* options, void* user);
void process_context_free(process_context* context);
process* process_add(process_context* context, param_list select, char** args, const char* program,
                     param_list extra);
int process_update(process* entry, param_list select, char** args, const char* program, param_list extra);
int process_remove(process_context* context, process* entry);
const char* process_get_param(param_list list, const char* name);
pid_t process_start(process* entry);
int process_kill(process* entry);
int process_start_all(process_context* context);
int process_kill_all(process_context* context);
int process_restart_all(process_context* context);
int process_writeln(process* entry, const char* text);
int process_writeln_all(process_context* context, const char* text);
int process_select_where_params(process_context* context, void (*function)(process*, param_list, void*),
                                param_list select, void* user);
void process_set_auto_clean(process* entry);
// One pass of the watch: exit states, the 2-second grace, the idle callback, the cleaning.
// Returns the idle callback's result.
int process_run_once(process_context* context);
int process_run(process_context* context);
// Removes ended entries that carry the auto-clean flag; the number removed.
int process_clean(process_context* context);

// Starts args[0] with args; env null keeps ours. With stdin_write, the child's standard input
// is a socket whose other end is returned there; with stdout_read, its standard output and
// error go to a pipe read there. The child's id, or 0 on failure.
pid_t start_proc(char** args, char** env, const char* program, int* stdin_write, int* stdout_read);
// Every argument in double quotes followed by a blank, in a new 4096-byte text.
char* w32_make_args(char** args);
