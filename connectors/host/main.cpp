// tarvos: the web-module host. Reads conf/tarvos.ini and the command line, then serves until
// it is told to stop (SIGINT or SIGTERM). With --setpass it reads a password from the
// standard input, writes the user and the password's salted hash into the ini (nothing else)
// and ends; a host already running takes them at its next request.
#include "tarvos_compilacao.h"
#include "tarvos_host.h"
#include "vx_log.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <fcntl.h>
#include <fstream>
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

// Writes USER and PASSHASH into the ini and nothing else: every other line stays as it was (the
// rest of the command line is for this run only). The new file replaces the old one whole, so a
// running host never reads half of it.
bool saveLogin(const char* path, const std::string& user, const std::string& hash) {
    std::vector<std::string> lines;
    {
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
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
    const std::string temp = std::string(path) + ".novo";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    fchmod(fd, 0600);
    std::string text;
    for (const std::string& line : out) text += line + "\n";
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temp.c_str(), path) != 0) {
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
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::fprintf(stderr, "Senha vazia.\n");
        return 1;
    }
    char* hash = tarvos_password_hash(password.c_str(), kHashIterations);
    if (!hash) return 1;
    const std::string stored = hash;
    vx_free(hash);
    mkdir("conf", 0700);
    if (!saveLogin(TARVOS_HOST_INI, user, stored)) {
        std::fprintf(stderr, "Falha ao tentar gravar em: '%s'\n", TARVOS_HOST_INI);
        return 1;
    }
    return 0;
}

}  // namespace

// The ini's values are copies that live as long as the program; kept here too, they stay
// reachable when the command line points their rows elsewhere.
const char* iniValues[64];

int main(int argc, char** argv) {
    vx_getopt_ini(TARVOS_HOST_INI, tarvos_host_options);
    for (int i = 0; tarvos_host_options[i].name && i < 64; ++i)
        if (tarvos_host_options[i].checked) iniValues[i] = tarvos_host_options[i].value;
    // From here on `checked` tells what the command line gave (the saved file lists the switches
    // too; they count only there).
    for (vx_getopt_entry* row = tarvos_host_options; row->name; ++row) row->checked = 0;
    const bool optionsOk = vx_getopt(tarvos_host_options, argc, argv) == 0;
    if (!optionsOk || vx_getopt_isChecked(tarvos_host_options, "help")) {
        vx_help_header2("tarvos", "Servidor de modulos web.", 1, 0, 0, 0, buildDay());
        vx_getopt_help(tarvos_host_options);
        return optionsOk ? 0 : 1;  // help asked for is no failure
    }
    if (vx_getopt_isChecked(tarvos_host_options, "setpass")) return setPassword();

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
