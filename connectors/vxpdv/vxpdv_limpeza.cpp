/*
 * Deletes files by age and by the start or end of their names, and finds the newest and oldest
 * times among matching files. Both tasks walk a folder through fs_dir_iter, which hands each entry
 * to a function of this code together with a user pointer. When deleting, that pointer is the
 * delete_context, shared by the subfolders too, so its count adds up over the whole tree.
 */
#include "vxpdv.h"

#include "vx_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* kTag = "DELETE";

bool confere(const char* name, const char* prefix, const char* suffix) {
    const size_t n = std::strlen(name), np = std::strlen(prefix), ns = std::strlen(suffix);
    if (std::strncmp(name, prefix, np) != 0) return false;
    // The length test keeps name + n - ns from pointing before the name. Prefix and suffix may
    // overlap, and an empty one matches any name.
    return ns <= n && std::strcmp(name + n - ns, suffix) == 0;
}

struct NovoVelho {
    const char* prefix;
    const char* suffix;
    time_t* newest;
    time_t* oldest;
};

int novoVelho(fs_dir*, fs_file* entry, void* user) {
    auto* nv = static_cast<NovoVelho*>(user);
    if (entry->is_dir || !confere(entry->name, nv->prefix, nv->suffix)) return 0;
    if (entry->ctime > *nv->newest) *nv->newest = entry->ctime;
    if (entry->ctime < *nv->oldest) *nv->oldest = entry->ctime;
    return 0;
}

}  // namespace

int execute_delete(const char* folder, const char* prefix, const char* suffix, int min_age_days, int recursive,
                   delete_callback callback, void* user_data) {
    delete_context context{prefix ? prefix : "", suffix ? suffix : "", min_age_days, recursive, 0, callback, user_data};
    return execute_delete_in(folder, &context);
}

int execute_delete_in(const char* folder, delete_context* context) {
    // With both empty every name would match, so the call is refused before the folder is opened.
    if (!*context->prefix && !*context->suffix) {
        std::fprintf(stderr, "|%s| E necessario definir o prefixo e/ou sufixo.\n", kTag);
        return -1;
    }
    fs_dir* dir = fs_dir_new(folder);
    if (!dir) {
        std::fprintf(stderr, "|%s| Diretorio nao encontrado: '%s'.\n", kTag, folder ? folder : "");
        return -2;
    }
    fs_dir_iter(dir, delete_fs, context);
    fs_dir_free(dir);
    return context->count;
}

int delete_fs(fs_dir*, fs_file* entry, void* user) {
    auto* context = static_cast<delete_context*>(user);
    if (!std::strcmp(entry->name, ".") || !std::strcmp(entry->name, "..")) return 0;
    // Only real folders are walked: a link could lead back up the tree or out of it.
    struct stat st {};
    if (entry->is_dir && context->recursive && lstat(entry->path, &st) == 0 && S_ISDIR(st.st_mode))
        execute_delete_in(entry->path, context);
    // Whole days, rounded down: with a minimum of 2, an entry 47 hours old counts as 1 and stays,
    // while one of 48 hours can go.
    if ((vx_now() - entry->ctime) / 86400 < context->min_age_days) return 0;
    if (!confere(entry->name, context->prefix, context->suffix)) return 0;
    if (unlink(entry->path) != 0) {
        verbose2(1, 1, stderr, kTag, "Falha ao tentar remover '%s'\n", entry->path);
        return 0;
    }
    ++context->count;
    if (context->callback) context->callback(entry->folder, entry->name, context->user_data);
    return 0;
}

// When nothing matches, newest stays 0 and oldest stays the current time, also when the folder
// cannot be opened and 1 is returned.
int delete_get_new_old(const char* folder, const char* prefix, const char* suffix, time_t* newest, time_t* oldest) {
    *newest = 0;
    *oldest = vx_now();
    fs_dir* dir = fs_dir_new(folder);
    if (!dir) {
        std::fprintf(stderr, "|%s| Diretorio nao encontrado: '%s'.\n", kTag, folder ? folder : "");
        return 1;
    }
    NovoVelho nv{prefix ? prefix : "", suffix ? suffix : "", newest, oldest};
    fs_dir_iter(dir, novoVelho, &nv);
    fs_dir_free(dir);
    return 0;
}
