/*
 * Walks directories and the process table through callbacks and builds owned file records holding
 * path, time and size. A listing is opened, iterated and then freed; the iteration makes one
 * record per entry and hands it to the callback, whose nonzero answer stops the walk. The
 * directory stream keeps its position, so a second iteration over the same listing goes on where
 * the first one stopped. Process data comes from the stat text of each numeric entry in /proc.
 */
#include "vx_fs.h"

#include "cgi.h"
#include "vx_log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Birth time when the file system reports one, else the last modification.
bool statFile(const char* path, time_t* when, long long* size, bool* isDir) {
    struct statx sx {};
    // With no flags a symbolic link is followed: time, size and kind are those of its target, and
    // a dangling link fails. On failure the three outputs stay untouched.
    if (statx(AT_FDCWD, path, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
    *when = (sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec ? sx.stx_btime.tv_sec : sx.stx_mtime.tv_sec;
    *size = static_cast<long long>(sx.stx_size);
    *isDir = S_ISDIR(sx.stx_mode);
    return true;
}

}  // namespace

fs_dir* fs_dir_new(const char* path) {
    if (!path) return nullptr;
    DIR* d = opendir(path);
    if (!d) {
        std::fprintf(stderr, "|%s| Falha ao tentar abrir diretorio: '%s'.\n", "FILESYSTEM", path);
        return nullptr;
    }
    auto* dir = static_cast<fs_dir*>(vx_malloc(sizeof(fs_dir)));
    std::snprintf(dir->path, sizeof dir->path, "%s", path);
    dir->dir = d;
    return dir;
}

int fs_dir_free(fs_dir* dir) {
    if (!dir) return -1;
    closedir(dir->dir);
    vx_free(dir);
    return 0;
}

// A file that cannot be examined still gets a record, with time and size left at 0 by the memset.
// is_dir stays 0 here even for a directory; fs_dir_iter fills it in.
fs_file* fs_file_new(const char* folder, const char* name) {
    if (!folder || !name) return nullptr;
    auto* f = static_cast<fs_file*>(vx_malloc(sizeof(fs_file)));
    std::memset(f, 0, sizeof *f);
    f->name = vx_strdup(name);
    f->folder = vx_strdup(folder);
    f->path = static_cast<char*>(vx_malloc(4096));
    std::snprintf(f->path, 4096, "%s%c%s", folder, '/', name);
    time_t when = 0;
    long long size = 0;
    bool isDir = false;
    if (statFile(f->path, &when, &size, &isDir)) {
        f->ctime = when;
        f->size = static_cast<int>(size);
    }
    return f;
}

int fs_file_free(fs_file* file) {
    if (!file) return -1;
    vx_free(file->name);
    vx_free(file->folder);
    vx_free(file->path);
    vx_free(file);
    return 0;
}

int fs_dir_iter(fs_dir* dir, int (*function)(fs_dir*, fs_file*, void*), void* user) {
    if (!dir || !function) return -1;
    int n = 0;
    while (dirent* e = readdir(dir->dir)) {
        // Counted before the dot entries are skipped: a folder with two files whose stream also
        // reports "." and ".." gives 4.
        ++n;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        fs_file* f = fs_file_new(dir->path, e->d_name);
        time_t when;
        long long size;
        bool isDir = false;
        if (statFile(f->path, &when, &size, &isDir)) f->is_dir = isDir ? 1 : 0;
        if (function(dir, f, user)) return n;
        // The record lives only for the call when function returns 0, so function must copy what
        // it wants to keep.
        fs_file_free(f);
    }
    return n;
}

int fs_file_get_content(const fs_file* file, char** out) {
    if (!file || !out) return -1;
    FILE* f = std::fopen(file->path, "rb");
    if (!f) return -1;
    const int n = cgi_get_content(f, out);
    std::fclose(f);
    return n;
}

int fs_file_check(const fs_file* file, const char* prefix, const char* suffix) {
    if (!file || !prefix || !suffix) return 0;
    const size_t n = std::strlen(file->name), p = std::strlen(prefix), s = std::strlen(suffix);
    // Keeps prefix and suffix from sharing characters: "abcd" with "abc" and "cd" is refused
    // because 4 < 5. It also keeps n - s from wrapping below zero.
    if (n < p + s) return 0;
    return std::strncmp(file->name, prefix, p) == 0 && std::strcmp(file->name + n - s, suffix) == 0 ? 1 : 0;
}

int fs_proc_iter_dir_iter(fs_proc_function function, void* user) {
    if (!function) return 0;
    DIR* d = opendir("/proc");
    if (!d) return 0;
    int n = 0;
    while (dirent* e = readdir(d)) {
        if (!std::isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        FILE* f = std::fopen(path, "rb");
        if (!f) continue;  // the process ended meanwhile
        char buf[4097];
        const size_t len = std::fread(buf, 1, 4096, f);
        std::fclose(f);
        buf[len] = '\0';
        // The name sits in parentheses and may hold blanks or parentheses itself: it ends at the last ')'.
        char* open = std::strchr(buf, '(');
        char* close = std::strrchr(buf, ')');
        if (!open || !close || close < open) continue;
        *close = '\0';
        const char* name = open + 1;
        // Fields after the name, from the third (state) on.
        char* fields[128] = {};
        int count = 0;
        for (char* tok = std::strtok(close + 1, " \n"); tok && count < 128; tok = std::strtok(nullptr, " \n"))
            fields[count++] = tok;
        // Index 0 is field 3 of the stat line, so index 1 is the parent (field 4) and index 17 the
        // thread count (field 20); 18 pieces are the fewest that reach it.
        if (count < 18) continue;
        ++n;
        // buf still begins with the pid, and atoi stops at the blank before the name.
        if (function(name, std::atoi(buf), std::atoi(fields[1]), std::atoi(fields[17]), user)) break;
    }
    closedir(d);
    return n;
}

int fs_proc_iter(fs_proc_function function, void* user) { return fs_proc_iter_dir_iter(function, user); }
