/*
 * Starts child programs, keeps an entry for each with its arguments and parameters, and sends them
 * text through their standard input. process_add puts an entry in a context, process_start gives
 * it a child, and repeated passes of process_run_once notice the child's end through waitpid.
 * These functions share three fields of the entry: handle is the child's pid, reaped says that pid
 * was already waited for, and state goes from 2 (started) to 1 (ended, in its grace) to 0 (may be
 * started). The fields are changed without a lock, so calls on one entry must not overlap.
 */
#include "vx_process.h"

#include "vx_log.h"
#include "vx_socket.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

int listLength(char** list) {
    int n = 0;
    while (list && list[n]) ++n;
    return n;
}

// The copy owns its texts and keeps the closing null: a list of 2 texts takes 3 pointers. Blocks
// come from vx_malloc and vx_strdup, so freeList must give them back through vx_free to keep the
// block count right.
char** copyList(char** list) {
    if (!list) return nullptr;
    const int n = listLength(list);
    auto** copy = static_cast<char**>(vx_malloc((n + 1) * sizeof(char*)));
    for (int i = 0; i < n; ++i) copy[i] = vx_strdup(list[i]);
    copy[n] = nullptr;
    return copy;
}

void freeList(char** list) {
    if (!list) return;
    for (int i = 0; list[i]; ++i) vx_free(list[i]);
    vx_free(list);
}

void closeWrite(process* p) {
    if (p->write_handle >= 0) close(p->write_handle);
    p->write_handle = -1;
}

void logTo(process_log_callback log, const char* text) {
    if (log) log(text);
}

}  // namespace

// Runs args[0] as a path, without a PATH search, and returns its pid, or 0 on failure with both
// outputs untouched. A null stdin_write or stdout_read leaves the child with this program's own
// stream.
pid_t start_proc(char** args, char** env, const char*, int* stdin_write, int* stdout_read) {
    if (!args || !args[0]) return 0;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps both ends out of other children; the dup2 action below gives this child
    // a descriptor 0 without that flag.
    if (stdin_write && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) {
        verbose(stderr, "Falha ao criar pipe\n");
        return 0;
    }
    if (stdout_read && pipe2(out, O_CLOEXEC) != 0) {
        verbose(stderr, "Falha ao criar pipe\n");
        if (in[0] >= 0) close(in[0]), close(in[1]);
        return 0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in[1] >= 0) posix_spawn_file_actions_adddup2(&actions, in[1], 0);
    if (out[1] >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    }
    pid_t pid = 0;
    const int r = posix_spawn(&pid, args[0], &actions, nullptr, args, env ? env : environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends belong to the child now.
    if (in[1] >= 0) close(in[1]);
    // While this copy of the write end stayed open, a reader of out[0] would never see the end of
    // the output.
    if (out[1] >= 0) close(out[1]);
    if (r != 0) {
        std::fprintf(stderr, "Falha ao tentar iniciar: '%s'.\n", args[0]);
        if (in[0] >= 0) close(in[0]);
        if (out[0] >= 0) close(out[0]);
        return 0;
    }
    if (stdin_write) *stdin_write = in[0];
    if (stdout_read) *stdout_read = out[0];
    return pid;
}

// Quotes each argument and adds a blank: a and b c become "a" "b c" with a blank at the end, 10
// characters. The caller frees the text with vx_free.
char* w32_make_args(char** args) {
    auto* text = static_cast<char*>(vx_malloc(4096));
    text[0] = '\0';
    size_t used = 0;
    for (int i = 0; args && args[i] && used < 4095; ++i) {
        const int n = std::snprintf(text + used, 4096 - used, "\"%s\" ", args[i]);
        if (n < 0) break;
        // snprintf returns the length it wanted, not what fitted, so a cut argument takes used to
        // 4095 or beyond and ends the loop.
        used += static_cast<size_t>(n);
    }
    return text;
}

process_context* process_context_new(process_callback start, process_callback end, process_idle_callback idle,
                                     process_log_callback log, process_log_callback error_log, int flag,
                                     vx_getopt_entry* options, void* user) {
    auto* c = static_cast<process_context*>(vx_malloc(sizeof(process_context)));
    *c = process_context{vetor_new(), start, end, idle, log, error_log, flag, options, user};
    return c;
}

void process_context_free(process_context* context) {
    if (!context) return;
    // The children are ended while the entries that hold their pids can still be reached.
    process_kill_all(context);
    vx_sleep(2000);
    vetor_free(context->entries);
    vx_free(context);
}

process* process_add(process_context* context, param_list select, char** args, const char* program,
                     param_list extra) {
    auto* p = static_cast<process*>(vx_malloc(sizeof(process)));
    std::memset(p, 0, sizeof *p);
    // Zero is a valid descriptor: left at 0, the first closeWrite would close this program's own
    // standard input.
    p->write_handle = -1;
    p->select_params = copyList(select);
    p->args = copyList(args);
    p->program = vx_strdup(program ? program : "");
    p->extra_params = copyList(extra);
    if (context) vetor_push(context->entries, p);
    return p;
}

// A null argument keeps the old value. The old list is freed before the new one is copied, so the
// entry's own lists must not be passed in. A running child is not touched; new arguments count
// from the next start.
int process_update(process* entry, param_list select, char** args, const char* program, param_list extra) {
    if (!entry) return -1;
    if (select) freeList(entry->select_params), entry->select_params = copyList(select);
    if (args) freeList(entry->args), entry->args = copyList(args);
    if (program) vx_free(entry->program), entry->program = vx_strdup(program);
    if (extra) freeList(entry->extra_params), entry->extra_params = copyList(extra);
    return 0;
}

// The child is neither signalled nor waited for here, so a running one needs process_kill first.
// The entry pointer is invalid afterwards.
int process_remove(process_context* context, process* entry) {
    if (!context || !entry) return -1;
    closeWrite(entry);
    freeList(entry->select_params);
    freeList(entry->args);
    vx_free(entry->program);
    freeList(entry->extra_params);
    vetor_remove(context->entries, entry);
    vx_free(entry);
    return 0;
}

// Names and values alternate, and a last name without a value is ignored. The result points into
// the list, or is an empty text when the name is missing.
const char* process_get_param(param_list list, const char* name) {
    for (int i = 0; list && name && list[i] && list[i + 1]; i += 2)
        if (std::strcmp(list[i], name) == 0) return list[i + 1];
    return "";
}

pid_t process_start(process* entry) {
    if (!entry) return 0;
    // No second child is started while one runs or is in its grace; the pid already held is
    // returned.
    if (entry->state != 0) return entry->handle;
    closeWrite(entry);
    int in = -1;
    const pid_t pid = start_proc(entry->args, nullptr, entry->program, &in, nullptr);
    if (!pid) {
        std::fprintf(stderr, "|%s| Erro ao tentar iniciar processo.\n", "PROCESS");
        return 0;
    }
    entry->handle = pid;
    entry->write_handle = in;
    // The grace of an ended child counts from its start when it was never seen running.
    entry->last_seen = vx_now();
    entry->reaped = 0;
    entry->state = 2;
    return pid;
}

int process_kill(process* entry) {
    if (!entry) return -1;
    if (!entry->handle) return -2;
    // Once reaped, the pid may belong to another process, so it must not be signalled.
    if (!entry->reaped) {
        kill(entry->handle, SIGTERM);
        // A child that ignores the request gets SIGKILL after 5 seconds; either way it is reaped.
        int waited = 0;
        while (waitpid(entry->handle, nullptr, WNOHANG) == 0) {
            // The count grows by 10 for each 10 ms pause, so it equals 5000 just once, after 500
            // turns.
            if (waited == 5000) kill(entry->handle, SIGKILL);
            usleep(10000);
            waited += 10;
        }
    }
    closeWrite(entry);
    entry->handle = 0;
    entry->reaped = 0;
    entry->state = 0;
    return 0;
}

int process_start_all(process_context* context) {
    if (!context) return -1;
    return vetor_iter(
        context->entries,
        [](vetor*, int, void* item, void* user) {
            auto* c = static_cast<process_context*>(user);
            auto* p = static_cast<process*>(item);
            // An ended child keeps its handle, so its entry is passed over here until process_kill
            // clears it; process_start itself looks at state instead.
            if (!p->handle && process_start(p) && c->start) c->start(p, c->user);
            return 0;
        },
        context);
}

int process_kill_all(process_context* context) {
    if (!context) return -1;
    return vetor_iter(
        context->entries,
        [](vetor*, int, void* item, void*) {
            process_kill(static_cast<process*>(item));
            return 0;
        },
        nullptr);
}

int process_restart_all(process_context* context) {
    if (!context) return -1;
    // Killing sets each handle to 0, without which process_start_all would pass the entry over.
    // The waits for stubborn children add up, since they are ended one after another.
    process_kill_all(context);
    process_start_all(context);
    return 0;
}

// The text goes out as it is, with no line end added, so the caller must include one if the child
// reads lines.
int process_writeln(process* entry, const char* text) {
    if (!entry || !text) return -1;
    return send_bytes(entry->write_handle, text, static_cast<int>(std::strlen(text)), 30);
}

int process_writeln_all(process_context* context, const char* text) {
    if (!context || !text) return -1;
    for (int i = 0; i < vetor_length(context->entries); ++i)
        process_writeln(static_cast<process*>(vetor_get_index(context->entries, i)), text);
    return 0;
}

int process_select_where_params(process_context* context, void (*function)(process*, param_list, void*),
                                param_list select, void* user) {
    if (!context) return -1;
    for (int i = 0; i < vetor_length(context->entries); ++i) {
        auto* p = static_cast<process*>(vetor_get_index(context->entries, i));
        bool match = true;
        // A missing parameter reads as empty, so selecting an empty value also matches entries
        // without that name. A null or empty selection matches every entry.
        for (int k = 0; select && select[k] && select[k + 1]; k += 2)
            if (std::strcmp(process_get_param(p->select_params, select[k]), select[k + 1]) != 0) match = false;
        if (!match) continue;
        if (!function) break;
        function(p, select, user);
    }
    return 0;
}

void process_set_auto_clean(process* entry) {
    if (entry) entry->auto_clean = 1;
}

int process_clean(process_context* context) {
    if (!context) return -1;
    int removed = 0;
    // Walking from the end keeps the indexes still to be visited valid after a removal.
    for (int i = vetor_length(context->entries) - 1; i >= 0; --i) {
        auto* p = static_cast<process*>(vetor_get_index(context->entries, i));
        if (p->auto_clean && p->reaped) {
            process_remove(context, p);
            ++removed;
        }
    }
    return removed;
}

int process_run_once(process_context* context) {
    if (!context) return -1;
    const int n = vetor_length(context->entries);
    for (int i = 0; i < n; ++i) {
        auto* p = static_cast<process*>(vetor_get_index(context->entries, i));
        if (!p->handle) continue;
        if (p->reaped) {
            p->state = 1;
            continue;
        }
        // WNOHANG keeps one running child from holding up the others. An error counts as an end
        // too, so the pid is not asked about again.
        const pid_t r = waitpid(p->handle, nullptr, WNOHANG);
        if (r == 0) {
            p->last_seen = vx_now();
        } else {
            if (r < 0) logTo(context->error_log, "Falha ao tentar recuperar 'ExitCode'\n");
            p->reaped = 1;
            p->state = 1;
        }
    }
    vx_sleep(50);
    for (int i = 0; i < n; ++i) {
        auto* p = static_cast<process*>(vetor_get_index(context->entries, i));
        // The grace is counted in whole seconds: last seen at 100, the entry still has state 1 at
        // 102 and gets 0 at 103. The first loop sets 1 again on each pass, so this test must
        // follow it.
        if (p->state == 1 && vx_now() - p->last_seen > 2) p->state = 0;
    }
    const int r = context->idle ? context->idle(context) : 0;
    // Cleaning comes after idle, which can thus still see an entry whose child ended in this pass.
    process_clean(context);
    return r;
}

int process_run(process_context* context) {
    if (!context) return -1;
    // Only a 2 from the idle callback keeps the loop going; without a callback a single pass is
    // made.
    while (process_run_once(context) == 2) {
    }
    return 0;
}
