// Command files that the reader supervisor drops in "log": each file of this reader goes to its
// row's handler as an open stream and is deleted afterwards.
#include "kelmo.h"

#include "vx_fs.h"
#include "vx_log.h"

#include <dirent.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

const char* const kTag = "KELMO";
const char* const kPasta = "log";

// The first row of the table that the name belongs to; null when none.
const vxa_json_handler* linhaDe(vxa_reader* reader, const vxa_json_handler* table, const char* name) {
    for (const vxa_json_handler* l = table; l->prefix; ++l)
        if (l->handler && check_filename(reader, name, l->prefix, l->suffix)) return l;
    return nullptr;
}

}  // namespace

int check_filename(vxa_reader* reader, const char* name, const char* prefix, const char* suffix) {
    if (!reader || !name || !prefix || !suffix) return 0;
    fs_file arquivo{};
    arquivo.name = const_cast<char*>(name);
    if (!fs_file_check(&arquivo, prefix, suffix)) return 0;
    // The number right after the prefix, up to the first non-digit; none reads as 0.
    long long nro = 0;
    for (const char* p = name + std::strlen(prefix); std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        nro = nro * 10 + (*p - '0');
        if (nro > 1000000) return 0;
    }
    return nro == reader->nro ? 1 : 0;
}

int vxa_send_json_data(vxa_reader* reader, const vxa_json_handler* table) {
    if (!reader || !table) return -1;
    DIR* d = opendir(kPasta);
    if (!d) {
        std::fprintf(stderr, "Erro ao tentar ler diretorio: '%s'.\n", kPasta);
        return -1;
    }
    int tratados = 0;
    while (const dirent* e = readdir(d)) {
        const vxa_json_handler* linha = linhaDe(reader, table, e->d_name);
        if (!linha) continue;
        char path[128];
        // A cut path could name another file, which would then be deleted.
        const bool cabe = std::snprintf(path, sizeof path, "%s/%s", kPasta, e->d_name) < static_cast<int>(sizeof path);
        FILE* arq = cabe ? std::fopen(path, "rb") : nullptr;
        if (!arq) {
            verbose2(reader->verbosity, 3, stderr, kTag, "Falha ao tentar abrir arquivo de dados: '%s'\n", path);
            continue;
        }
        linha->handler(reader, arq);
        std::fclose(arq);
        // Whatever the handler made of it: a rejected file would only be rejected again.
        std::remove(path);
        ++tratados;
    }
    closedir(d);
    return tratados;
}
