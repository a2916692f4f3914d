// Folder listings, file look-ups and the process table, as the reader agent scans them.
#pragma once

#include <ctime>
#include <dirent.h>

struct fs_file {
    char* name;
    char* folder;
    char* path;    // 4096-byte block: folder, "/", name
    time_t ctime;  // birth time where the file system keeps it, else modification time
    int size;
    int is_dir;
};

struct fs_dir {
    char path[4096];
    DIR* dir;
};

fs_dir* fs_dir_new(const char* path);
int fs_dir_free(fs_dir* dir);
// Calls function for each entry but "." and ".." until it returns nonzero; the file of that
// call is left to the function (it is not freed). Returns the entries passed over.
int fs_dir_iter(fs_dir* dir, int (*function)(fs_dir* dir, fs_file* file, void* user), void* user);

fs_file* fs_file_new(const char* folder, const char* name);
int fs_file_free(fs_file* file);
int fs_file_get_content(const fs_file* file, char** out);
int fs_file_check(const fs_file* file, const char* prefix, const char* suffix);

typedef int (*fs_proc_function)(const char* name, int pid, int ppid, int threads, void* user);
// Every running process of /proc until function returns nonzero; the number visited.
int fs_proc_iter(fs_proc_function function, void* user);
int fs_proc_iter_dir_iter(fs_proc_function function, void* user);
