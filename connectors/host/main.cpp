// tarvos: the web-module host. Reads conf/tarvos.ini and the command line, then serves until
// it is told to stop (SIGINT or SIGTERM). With --setpass it reads a password from the
// standard input, keeps only its salted hash in the ini and ends.
#include "tarvos_compilacao.h"
#include "tarvos_host.h"
#include "vx_log.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>
#include <sys/stat.h>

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

int setPassword() {
    if (!*vx_getopt_getValue(tarvos_host_options, "USER")) {
        std::fprintf(stderr, "Informe o usuario (--USER).\n");
        return 1;
    }
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::fprintf(stderr, "Senha vazia.\n");
        return 1;
    }
    char* hash = tarvos_password_hash(password.c_str(), kHashIterations);
    if (!hash) return 1;
    vx_getopt_setValue(tarvos_host_options, "PASSHASH", hash);
    tarvos_login_forget();
    mkdir("conf", 0700);
    return vx_getopt_save_private(TARVOS_HOST_INI, tarvos_host_options) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    vx_getopt_ini(TARVOS_HOST_INI, tarvos_host_options);
    // The saved file lists the switches too; they count only on the command line.
    for (vx_getopt_entry* row = tarvos_host_options; row->name; ++row)
        if (row->type == 0) row->checked = 0;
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
    std::fprintf(stderr, "tarvos atendendo em %s:%d\n", vx_getopt_getValue(tarvos_host_options, "WEBHOST"),
                 tarvos_host_port(host));
    int signal = 0;
    sigwait(&stop, &signal);
    tarvos_host_stop(host);
    return 0;
}
