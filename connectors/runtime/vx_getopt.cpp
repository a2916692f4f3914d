/*
 * Fills a table of option rows from command-line words and NAME=value files, looks rows up by name
 * and writes the table out again. Each parsing step gets the position of the current word and
 * returns the next one; vx_getopt takes a position that does not advance as an error. Values from
 * argv are borrowed pointers, while those vx_getopt_ini stores are owned copies. The copies are
 * tracked in one mutex-guarded map under the address of the row's value field, so a table holding
 * copies must not move before vx_getopt_release.
 */
#include "vx_getopt.h"

#include "vx_log.h"
#include "vx_util.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Marks the row as given and, for types 1 and 2, takes the word at next as its value. With "--port
// 80" at i = 1 and next = 2, value becomes "80", index 2, and the result is 3. A type 2 word that
// is no number returns i, which the callers pass on as an error; checked is already set by then.
// With no word left the value stays as it was.
int vx_getopt_process(vx_getopt_entry* row, int argc, char** argv, int i, int next) {
    row->checked = i;
    if (row->type == 0) return next;
    if (next >= argc) return next + 1;
    if (row->type == 2 && !isNumber(argv[next])) return i;
    row->value = argv[next];
    row->index = next;
    return next + 1;
}

int vx_getopt_process_long(vx_getopt_entry* table, int argc, char** argv, int i) {
    const char* word = argv[i];
    // A bare "--" ends the options: returning argc stops the scan in vx_getopt.
    if (std::strlen(word) == 2) return argc;
    int next = i + 1;
    // Rows sharing the name are all processed, each value row taking one further word. A name
    // without a row just yields i + 1; vx_getopt_unknown is the way to detect it.
    for (vx_getopt_entry* row = table; row->name; ++row)
        if (std::strcmp(row->name, word + 2) == 0) next = vx_getopt_process(row, argc, argv, i, next);
    return next;
}

int vx_getopt_process_opt(vx_getopt_entry* table, int argc, char** argv, int i) {
    int next = i + 1;
    for (const char* c = argv[i] + 1; *c; ++c) {
        vx_getopt_entry* row = table;
        while (row->name && row->opt != *c) ++row;
        if (!row->name) return i;
        // The letters of a group share next, so their values follow in letter order: for "-ab x y"
        // at i = 1 with two text rows, a takes word 2, b takes word 3, and the result is 4.
        next = vx_getopt_process(row, argc, argv, i, next);
        if (next == i) return i;
    }
    return next;
}

// Returns 0 when the words are used up, -1 on an error, or the position of the first word that is
// no option. Scanning starts at 1, so 0 cannot be mistaken for a position.
int vx_getopt(vx_getopt_entry* table, int argc, char** argv) {
    int i = 1;
    while (i < argc) {
        if (argv[i][0] != '-') return i;
        const int next = argv[i][1] == '-' ? vx_getopt_process_long(table, argc, argv, i)
                                           : vx_getopt_process_opt(table, argc, argv, i);
        if (next <= i) return -1;
        i = next;
    }
    return 0;
}

int vx_getopt_unknown(const vx_getopt_entry* table, int argc, char** argv) {
    // The words as vx_getopt walks them: a value word is never taken for an option.
    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        if (word[0] != '-' || std::strcmp(word, "--") == 0) return 0;
        int next = i + 1;
        if (word[1] == '-') {
            bool known = false;
            for (const vx_getopt_entry* row = table; row->name; ++row) {
                if (std::strcmp(row->name, word + 2) != 0) continue;
                known = true;
                // Steps over the value once per matching value row, as vx_getopt_process does;
                // otherwise the two walks would disagree on which words are values. Nothing is
                // written to the table and numbers are not checked.
                if (row->type != 0 && next < argc) ++next;
            }
            if (!known) return i;
        } else {
            for (const char* c = word + 1; *c; ++c) {
                const vx_getopt_entry* row = table;
                while (row->name && row->opt != *c) ++row;
                if (!row->name) return i;
                if (row->type != 0 && next < argc) ++next;
            }
        }
        i = next;
    }
    return 0;
}

namespace {
const vx_getopt_entry* findRow(const vx_getopt_entry* table, const char* name) {
    for (; table->name; ++table)
        if (std::strcmp(table->name, name) == 0) return table;
    return nullptr;
}
}  // namespace

int vx_getopt_isChecked(const vx_getopt_entry* table, const char* name) {
    const vx_getopt_entry* row = findRow(table, name);
    return row ? row->checked : 0;
}

// An unknown name gives an empty text, but a null value in a row that exists is returned as null.
const char* vx_getopt_getValue(const vx_getopt_entry* table, const char* name) {
    const vx_getopt_entry* row = findRow(table, name);
    return row ? row->value : "";
}

// Stores the pointer itself, so value must outlive its use in the table. The result is the number
// of rows in the table, not of those changed.
int vx_getopt_setValue(vx_getopt_entry* table, const char* name, const char* value) {
    int n = 0;
    for (; table[n].name; ++n)
        if (std::strcmp(table[n].name, name) == 0) table[n].value = value;
    return n;
}

namespace {
// The copies the tables own, by the value field holding them, with what the field held before.
struct CopiaPropria {
    char* copia;
    const char* anterior;
};
std::mutex travaCopias;
std::map<const char* const*, CopiaPropria> copiasProprias;
}  // namespace

void vx_getopt_set_copy(vx_getopt_entry* row, const char* value) {
    if (!row) return;
    // Copied first: the new value may be the copy being replaced.
    char* nova = vx_strdup(value ? value : "");
    std::lock_guard<std::mutex> trava(travaCopias);
    // Inserts only on the first copy for this row, so anterior keeps the value from before any
    // copy. With a default "80" set to "81" and then "82", "81" is freed and anterior is still
    // "80", which release puts back.
    auto [it, primeira] = copiasProprias.try_emplace(&row->value, CopiaPropria{nullptr, row->value});
    if (!primeira) vx_free(it->second.copia);
    it->second.copia = nova;
    row->value = nova;
}

int vx_getopt_setValue_copy(vx_getopt_entry* table, const char* name, const char* value) {
    int n = 0;
    for (; table[n].name; ++n)
        if (std::strcmp(table[n].name, name) == 0) vx_getopt_set_copy(&table[n], value);
    return n;
}

void vx_getopt_release(vx_getopt_entry* table) {
    std::lock_guard<std::mutex> trava(travaCopias);
    for (; table && table->name; ++table) {
        auto it = copiasProprias.find(&table->value);
        if (it == copiasProprias.end()) continue;
        // A value set since by hand (not a copy) stays.
        if (table->value == it->second.copia) table->value = it->second.anterior;
        vx_free(it->second.copia);
        copiasProprias.erase(it);
    }
}

int vx_getopt_getIndex(const vx_getopt_entry* table, const char* name) {
    const vx_getopt_entry* row = findRow(table, name);
    return row ? row->index : -1;
}

void vx_getopt_verbose(const vx_getopt_entry* table) {
    for (; table->name; ++table) {
        if (table->type == 0)
            verbose(stderr, "--%s: %d\n", table->name, table->checked);
        else  // the whole table goes to the log, its secrets masked
            verbose(stderr, "--%s: '%s'\n", table->name, vx_log_value(table->name, table->value));
    }
}

void vx_getopt_help(const vx_getopt_entry* table) {
    static const char letters[] = {'B', 'S', 'N'};
    char letter = ' ';
    for (; table->name; ++table) {
        // B marks a switch, S a text and N a number.
        if (table->type >= 0 && table->type <= 2) letter = letters[table->type];
        char buf[128];
        std::snprintf(buf, sizeof buf, "\t(%c) -%c, --%s", letter, table->opt, table->name);
        std::fprintf(stderr, "%-30s- %s\n", buf, table->help ? table->help : "");
    }
}

void vx_help_header2(const char* program, const char* description, int major, int minor, int patch, int revision,
                     time_t build_time) {
    struct tm t {};
    localtime_r(&build_time, &t);
    std::fprintf(stderr, "%s - %s\nVersao %d.%d.%d (rev. %d) de %02d/%02d/%d %02d:%02d:%02d\n\n", program,
                 description, major, minor, patch, revision, t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                 t.tm_min, t.tm_sec);
}

namespace {
// Cuts the piece at its first carriage return or line feed.
void cutLine(char* line) { line[std::strcspn(line, "\r\n")] = '\0'; }
}  // namespace

int vx_getopt_ini(const char* path, vx_getopt_entry* table) {
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        verbose(stderr, "Erro ao tentar ler: '%s'\n", path);
        return -1;
    }
    char line[4096];
    int n = 0;
    int set = 0;
    while (std::fgets(line, sizeof line, f)) {
        ++n;
        cutLine(line);
        const size_t len = std::strlen(line);
        // A zero opt ends this loop too, so a row without a short letter needs a nonzero filler
        // there to be reached along with the rows after it.
        for (vx_getopt_entry* row = table; row->opt; ++row) {
            if (!row->name) break;
            const size_t nameLen = std::strlen(row->name);
            // The "=" must follow the name directly, so "portal=1" does not set "port", nor does
            // "port = 80". For "port=80" the name length is 4 and both the value and index start
            // at 5. "port=" sets an empty text, and a later line for the same name replaces an
            // earlier one.
            if (len > nameLen && line[nameLen] == '=' && std::strncmp(line, row->name, nameLen) == 0) {
                vx_getopt_set_copy(row, line + nameLen + 1);
                row->checked = n;
                row->index = static_cast<int>(nameLen) + 1;
                ++set;
            }
        }
    }
    std::fclose(f);
    return set;
}

int vx_getopt_save(const char* path, const vx_getopt_entry* table) {
    // Private: the table may hold a password.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FILE* f = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!f) {
        // Reached with an open descriptor only if fdopen failed; after a success the stream owns
        // it and fclose closes both.
        if (fd >= 0) close(fd);
        verbose(stderr, "Falha ao tentar gravar em: '%s'\n", path);
        return -1;
    }
    // The mode given to open applies only to a file it creates; this covers one that already
    // existed.
    fchmod(fd, 0600);
    const struct tm t = vx_localtime();
    std::fprintf(f, "# Gerado em %02d/%02d/%d %02d:%02d:%02d\n\n", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                 t.tm_hour, t.tm_min, t.tm_sec);
    for (; table->name; ++table) std::fprintf(f, "%s=%s\n", table->name, table->value ? table->value : "");
    std::fclose(f);
    return 0;
}

int get_config_ini(const char* path, const char** names, const char** values) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return 1;
    // The last line of a name wins; only that one is copied.
    std::map<int, std::string> lidos;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        cutLine(line);
        for (int i = 0; names[i]; ++i) {
            const size_t nameLen = std::strlen(names[i]);
            // The name is compared first: a match proves the line has at least nameLen characters,
            // so reading line[nameLen] stays within the text.
            if (std::strncmp(line, names[i], nameLen) == 0 && line[nameLen] == '=') lidos[i] = line + nameLen + 1;
        }
    }
    std::fclose(f);
    // Slots end up with mixed ownership: a found name holds a heap copy, the others keep their
    // earlier pointer or get a literal "", which must not be freed.
    for (int i = 0; names[i]; ++i) {
        auto it = lidos.find(i);
        if (it != lidos.end())
            values[i] = vx_strdup(it->second.c_str());
        else if (!values[i])
            values[i] = "";
    }
    return 0;
}

int vx_getopt_save_private(const char* path, const vx_getopt_entry* table) {
    // Made private before anything is written into it.
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        fchmod(fd, 0600);
        close(fd);
    }
    // The open above leaves old content in place; the truncation happens here. Only the result of
    // this save is returned.
    return vx_getopt_save(path, table);
}
