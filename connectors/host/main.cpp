// tarvos: the web-module host. Reads conf/tarvos.ini and the command line, then serves until
// it is told to stop (SIGINT or SIGTERM). With --setpass it reads a password from the
// standard input, writes the user and the password's salted hash into the ini (nothing else)
// and ends; a host already running takes them at its next request.
#include "tarvos_compilacao.h"
#include "tarvos_host.h"
#include "vx_log.h"
#include "vx_util.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kHashIterations = 200000;

// Midnight of the build's day, local time.
std::time_t buildDay() {
    std::tm t{};
    std::sscanf(TARVOS_BUILD_DAY, "%4d%2d%2d", &t.tm_year, &t.tm_mon, &t.tm_mday);
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

bool hasControl(const std::string& text) {
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// "user:group" of a file's owner, by name when the system knows it.
std::string ownerName(uid_t uid, gid_t gid) {
    const passwd* p = getpwuid(uid);
    const group* g = getgrgid(gid);
    return (p ? std::string(p->pw_name) : std::to_string(uid)) + ":" + (g ? std::string(g->gr_name) : std::to_string(gid));
}

// Writes USER and PASSHASH into the ini and nothing else: every other line stays as it was (the
// rest of the command line is for this run only). The new file replaces the old one whole, so a
// running host never reads half of it, and keeps its owner and mode, so a host running as
// another user still reads it; when it cannot, nothing is written. False with the reason said.
bool saveLogin(const char* path, const std::string& user, const std::string& hash) {
    std::string text, reason;
    const int found = tarvos_read_file(path, &text, &reason);
    if (found < 0) {
        std::fprintf(stderr, "Nao foi possivel ler '%s' (%s): nada foi gravado.\n", path, reason.c_str());
        return false;
    }
    struct stat old {};
    if (found == 1 && stat(path, &old) != 0) {
        std::fprintf(stderr, "Nao foi possivel ler '%s' (%s): nada foi gravado.\n", path, std::strerror(errno));
        return false;
    }
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::string> out;
    bool userDone = false, hashDone = false;
    for (const std::string& line : lines) {
        if (line.rfind("USER=", 0) == 0) {
            if (!userDone) out.push_back("USER=" + user);
            userDone = true;
        } else if (line.rfind("PASSHASH=", 0) == 0) {
            if (!hashDone) out.push_back("PASSHASH=" + hash);
            hashDone = true;
        } else {
            out.push_back(line);
        }
    }
    if (!userDone) out.push_back("USER=" + user);
    if (!hashDone) out.push_back("PASSHASH=" + hash);
    // An existing file keeps its owner; a new one is 0600, and given to the owner of its
    // folder when root writes it for another user.
    uid_t uid = geteuid();
    gid_t gid = getegid();
    mode_t mode = 0600;
    if (found == 1) {
        uid = old.st_uid;
        gid = old.st_gid;
        // Its owner and group keep what they had; the hash is never left readable by others.
        mode = old.st_mode & 07770;
    } else if (geteuid() == 0) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        struct stat dir {};
        if (stat(folder.empty() ? "." : folder.c_str(), &dir) == 0) {
            uid = dir.st_uid;
            gid = dir.st_gid;
        }
    }
    const std::string temp = std::string(path) + ".novo";
    unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "Falha ao tentar gravar em: '%s' (%s); nada foi gravado.\n", temp.c_str(),
                     std::strerror(errno));
        return false;
    }
    if ((uid != geteuid() || gid != getegid()) && fchown(fd, uid, gid) != 0) {
        const std::string owner = ownerName(uid, gid);
        const std::string who = uid == 0 ? "root" : owner.substr(0, owner.find(':')) + " ou como root";
        std::fprintf(stderr,
                     "O arquivo '%s' e de %s e este usuario nao pode manter esse dono: rode --setpass como %s; "
                     "nada foi gravado.\n",
                     path, owner.c_str(), who.c_str());
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    std::string written;
    for (const std::string& line : out) written += line + "\n";
    const bool ok = fchmod(fd, mode) == 0 &&
                    write(fd, written.data(), written.size()) == static_cast<ssize_t>(written.size()) && fsync(fd) == 0;
    const int error = ok ? 0 : errno;
    const bool closed = close(fd) == 0;
    if (!ok || !closed || rename(temp.c_str(), path) != 0) {
        std::fprintf(stderr, "Falha ao tentar gravar em: '%s' (%s); nada foi gravado.\n", path,
                     std::strerror(error ? error : errno));
        unlink(temp.c_str());
        return false;
    }
    return true;
}

int setPassword() {
    const std::string user = vx_getopt_getValue(tarvos_host_options, "USER");
    if (user.empty()) {
        std::fprintf(stderr, "Informe o usuario (--USER).\n");
        return 1;
    }
    if (hasControl(user)) {
        std::fprintf(stderr, "Usuario com caractere de controle.\n");
        return 1;
    }
    // The first line, without its end of line whatever the file's (LF, CR LF or CR): a carriage
    // return kept would make a password nobody can type.
    std::string password;
    for (int c; (c = std::getchar()) != EOF && c != '\n' && c != '\r';) password += static_cast<char>(c);
    // A file saved as "UTF-8 with BOM" begins with one: it is no part of what anyone types.
    if (password.rfind("\xEF\xBB\xBF", 0) == 0) password.erase(0, 3);
    if (password.empty()) {
        std::fprintf(stderr, "Senha vazia.\n");
        return 1;
    }
    // Logins are compared whole: a password with a NUL would be hashed cut there, and matched
    // by neither what was typed nor its first part.
    if (password.find('\0') != std::string::npos) {
        std::fprintf(stderr, "Senha com caractere nulo.\n");
        return 1;
    }
    char* hash = tarvos_password_hash(password.c_str(), kHashIterations);
    if (!hash) return 1;
    const std::string stored = hash;
    vx_free(hash);
    mkdir("conf", 0700);
    return saveLogin(TARVOS_HOST_INI, user, stored) ? 0 : 1;
}

// The first option word of the command line whose value is missing (the last words name
// options that take values no word is left for) or, for an option of a number, is no number,
// walking the words as vx_getopt does: the word, the value's word (0 when missing) and the
// option's row. No word when there is none.
struct WrongValue {
    int word = 0;
    int value = 0;
    const vx_getopt_entry* row = nullptr;
};

WrongValue wrongValue(const vx_getopt_entry* table, int argc, char** argv) {
    int i = 1;
    while (i < argc) {
        const char* word = argv[i];
        if (word[0] != '-' || std::strcmp(word, "--") == 0) return {};
        // The rows the word names, in the order their values are taken.
        std::vector<const vx_getopt_entry*> rows;
        if (word[1] == '-') {
            for (const vx_getopt_entry* row = table; row->name; ++row)
                if (std::strcmp(row->name, word + 2) == 0) rows.push_back(row);
        } else {
            for (const char* c = word + 1; *c; ++c) {
                const vx_getopt_entry* row = table;
                while (row->name && row->opt != *c) ++row;
                if (row->name) rows.push_back(row);
            }
        }
        int next = i + 1;
        for (const vx_getopt_entry* row : rows) {
            if (row->type == 0) continue;
            if (next >= argc) return {i, 0, row};
            if (row->type == 2 && !isNumber(argv[next])) return {i, next, row};
            ++next;
        }
        i = next;
    }
    return {};
}

// The usage, and the word the command line got wrong named after it.
int refuseOptions(int argc, char** argv) {
    vx_help_header2("tarvos", "Servidor de modulos web.", 1, 0, 0, 0, buildDay());
    vx_getopt_help(tarvos_host_options);
    if (const int unknown = vx_getopt_unknown(tarvos_host_options, argc, argv)) {
        const std::string word = argv[unknown];
        const size_t equals = word.find('=');
        // A value given after "=" goes in the next word: said with the option meant.
        bool meant = false;
        for (const vx_getopt_entry* row = tarvos_host_options; row->name && equals != std::string::npos; ++row)
            meant = meant || word.compare(0, equals, std::string("--") + row->name) == 0;
        if (word.rfind("--", 0) == 0 && meant)
            std::fprintf(stderr, "tarvos: opcao desconhecida: '%s' (o valor vem na palavra seguinte: %s %s).\n",
                         word.c_str(), word.substr(0, equals).c_str(), word.substr(equals + 1).c_str());
        else
            std::fprintf(stderr, "tarvos: opcao desconhecida: '%s'.\n", word.c_str());
    } else if (const WrongValue wrong = wrongValue(tarvos_host_options, argc, argv); wrong.word && !wrong.value) {
        std::fprintf(stderr, "tarvos: opcao sem valor: '%s'.\n", argv[wrong.word]);
    } else if (wrong.word && std::strcmp(wrong.row->name, "WEBPORT") == 0) {
        // As for a port out of range.
        std::fprintf(stderr, "tarvos: porta invalida: '%s' (de 1 a 65535).\n", argv[wrong.value]);
    } else if (wrong.word) {
        std::fprintf(stderr, "tarvos: numero invalido: '%s %s'.\n", argv[wrong.word], argv[wrong.value]);
    }
    return 1;
}

}  // namespace

// The ini's values are copies that live as long as the program; kept here too, they stay
// reachable when the command line points their rows elsewhere.
const char* iniValues[64];

int main(int argc, char** argv) {
    // An ini that is there but cannot be read is never taken for an empty one (a host on the
    // defaults, with no login): the start ends below, saying why. None at all leaves the defaults.
    std::string iniText, iniReason;
    const bool iniUnreadable = tarvos_read_file(TARVOS_HOST_INI, &iniText, &iniReason) < 0;
    vx_getopt_ini(TARVOS_HOST_INI, tarvos_host_options);
    for (int i = 0; tarvos_host_options[i].name && i < 64; ++i)
        if (tarvos_host_options[i].checked) iniValues[i] = tarvos_host_options[i].value;
    // From here on `checked` tells what the command line gave (the saved file lists the switches
    // too; they count only there).
    for (vx_getopt_entry* row = tarvos_host_options; row->name; ++row) row->checked = 0;
    // An option it does not know (a "--NAME=value" among them: the value goes in the next word),
    // one left without its value or a number option given no number is a mistyped one: the
    // usage, and no run on what was meant.
    const bool optionsOk = vx_getopt(tarvos_host_options, argc, argv) == 0 &&
                           !vx_getopt_unknown(tarvos_host_options, argc, argv) &&
                           !wrongValue(tarvos_host_options, argc, argv).word;
    if (!optionsOk) return refuseOptions(argc, argv);
    if (vx_getopt_isChecked(tarvos_host_options, "help")) {
        vx_help_header2("tarvos", "Servidor de modulos web.", 1, 0, 0, 0, buildDay());
        vx_getopt_help(tarvos_host_options);
        return 0;  // help asked for is no failure
    }
    if (vx_getopt_isChecked(tarvos_host_options, "setpass")) return setPassword();
    // A port the system would take otherwise (99999 as 34463, 0 as any free one) is said, not served.
    const char* port = vx_getopt_getValue(tarvos_host_options, "WEBPORT");
    if (vx_length_text(port, 65535) < 1) {
        std::fprintf(stderr, "tarvos: porta invalida: '%s' (de 1 a 65535).\n", port ? port : "");
        return 1;
    }
    if (iniUnreadable) {
        verbose(stderr, "Nao foi possivel ler '%s' (%s): o servidor nao foi iniciado.\n", TARVOS_HOST_INI,
                iniReason.c_str());
        std::fprintf(stderr, "Nao foi possivel ler '%s' (%s): o servidor nao foi iniciado.\n", TARVOS_HOST_INI,
                     iniReason.c_str());
        return 3;
    }

    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);  // before any thread starts, so all inherit it

    tarvos_host* host = tarvos_host_start(tarvos_host_options, tarvos_modules);
    if (!host) {
        std::fprintf(stderr, "Falha ao tentar atender em %s:%s\n", vx_getopt_getValue(tarvos_host_options, "WEBHOST"),
                     vx_getopt_getValue(tarvos_host_options, "WEBPORT"));
        return 2;
    }
    // A password set with --setpass while the host runs takes effect at once; a user or hash
    // given on the command line stays.
    tarvos_host_watch_login(host, TARVOS_HOST_INI, vx_getopt_isChecked(tarvos_host_options, "USER") != 0,
                            vx_getopt_isChecked(tarvos_host_options, "PASSHASH") != 0);
    std::fprintf(stderr, "tarvos atendendo em %s:%d\n", vx_getopt_getValue(tarvos_host_options, "WEBHOST"),
                 tarvos_host_port(host));
    int signal = 0;
    sigwait(&stop, &signal);
    tarvos_host_stop(host);
    return 0;
}
