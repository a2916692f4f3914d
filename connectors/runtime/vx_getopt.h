// Option tables: one row per setting, filled from the command line and NAME=value files.
#pragma once

#include <ctime>

struct vx_getopt_entry {
    int checked;       // argument position (command line) or file line that set it; 0 when not given
    char opt;          // letter after a single "-"; 'x' for rows without one
    int type;          // 0 switch, 1 text, 2 number
    const char* name;  // long name, also NAME in files; null ends the table
    const char* value;
    int index;  // position of the value word, or offset of the value in its line
    const char* help;
};

int vx_getopt(vx_getopt_entry* table, int argc, char** argv);
int vx_getopt_process_long(vx_getopt_entry* table, int argc, char** argv, int i);
int vx_getopt_process_opt(vx_getopt_entry* table, int argc, char** argv, int i);
int vx_getopt_process(vx_getopt_entry* row, int argc, char** argv, int i, int next);
int vx_getopt_isChecked(const vx_getopt_entry* table, const char* name);
const char* vx_getopt_getValue(const vx_getopt_entry* table, const char* name);
int vx_getopt_setValue(vx_getopt_entry* table, const char* name, const char* value);
// Own copies of values: setting one frees the copy it replaces; release frees a table's copies
// and puts back what the rows held before the first (the defaults), so a table can be read again.
// Whoever may read the table meanwhile must hold its lock, and keep a copy of what it reads.
void vx_getopt_set_copy(vx_getopt_entry* row, const char* value);
int vx_getopt_setValue_copy(vx_getopt_entry* table, const char* name, const char* value);
void vx_getopt_release(vx_getopt_entry* table);
int vx_getopt_getIndex(const vx_getopt_entry* table, const char* name);
void vx_getopt_verbose(const vx_getopt_entry* table);
void vx_getopt_help(const vx_getopt_entry* table);
// The position in argv of the first option word that names no row (a long name, or a group of
// short letters holding one that no row has), walking the words as vx_getopt does; 0 when
// there is none before the first word that is no option or "--".
int vx_getopt_unknown(const vx_getopt_entry* table, int argc, char** argv);
void vx_help_header2(const char* program, const char* description, int major, int minor, int patch, int revision,
                     time_t build_time);
int vx_getopt_ini(const char* path, vx_getopt_entry* table);
int vx_getopt_save(const char* path, const vx_getopt_entry* table);
// The same into a file private to the user (0600), for tables that hold secrets.
int vx_getopt_save_private(const char* path, const vx_getopt_entry* table);
// Each name found in the file gets a copy of its value (the caller frees it); a name not
// found keeps its value, an empty text where it had none.
int get_config_ini(const char* path, const char** names, const char** values);
