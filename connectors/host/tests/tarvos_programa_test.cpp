// The built tarvos as its users run it: help, options and what it says on standard error.
#include "conector_teste.h"
#include "tarvos_compilacao.h"
#include "tarvos_host.h"
#include "vx_log.h"

#include <chrono>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvos_programa_teste {

struct Saida {
    int codigo = -1;
    std::string erros;
};

// Starts tarvos in the working folder with `args` and `entrada` as its standard input;
// `enquanto` runs while it lives (with its pid and its standard-error file) and may stop it.
template <typename Enquanto>
Saida rodaTarvos(std::vector<std::string> args, const std::string& entrada, Enquanto enquanto) {
    args.insert(args.begin(), TARVOS_PROGRAMA);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::ofstream("tarvos.in", std::ios::binary) << entrada;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("tarvos.in", "r", stdin) || !freopen("tarvos.err", "w", stderr)) _exit(127);
        execv(TARVOS_PROGRAMA, argv.data());
        _exit(127);
    }
    enquanto(pid);
    Saida s;
    int status = 0;
    waitpid(pid, &status, 0);
    s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    s.erros = conector_teste::leArquivo("tarvos.err");
    return s;
}

Saida rodaTarvos(std::vector<std::string> args, const std::string& entrada = "") {
    return rodaTarvos(std::move(args), entrada, [](pid_t) {});
}

// The port a tarvos started in the working folder says it serves on; 0 when it says nothing
// within ten seconds.
int portaAtendida() {
    for (int i = 0; i < 200; ++i) {
        const std::string erros = conector_teste::leArquivo("tarvos.err");
        const size_t p = erros.find("tarvos atendendo em 127.0.0.1:");
        if (p != std::string::npos) return std::atoi(erros.c_str() + p + 30);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

// The status line of a request for a missing page with that login (404 when it gets in).
std::string statusComLogin(int porta, const std::string& usuario, const std::string& senha) {
    const std::string texto = usuario + ":" + senha;
    std::vector<unsigned char> codigo(4 * ((texto.size() + 2) / 3) + 1);
    EVP_EncodeBlock(codigo.data(), reinterpret_cast<const unsigned char*>(texto.data()), static_cast<int>(texto.size()));
    const std::string r = conector_teste::pede(
        porta, "GET /nada.html HTTP/1.1\r\nAuthorization: Basic " + std::string(reinterpret_cast<char*>(codigo.data())) +
                   "\r\n\r\n");
    return r.substr(0, r.find("\r\n"));
}

// A hash of the password, light enough for a test.
std::string hashDe(const char* senha) {
    char* h = tarvos_password_hash(senha, 1000);
    std::string r = h;
    vx_free(h);
    return r;
}

}  // namespace tarvos_programa_teste

using namespace tarvos_programa_teste;

TEST(ProgramaTarvos, HelpEndsWellWithTheBuildDayAndOneLetterPerOption) {
    conector_teste::PastaDeTrabalho pasta;
    const Saida ajuda = rodaTarvos({"-h"});
    EXPECT_EQ(ajuda.codigo, 0);
    const std::string dia = TARVOS_BUILD_DAY;
    const std::string data = dia.substr(6, 2) + "/" + dia.substr(4, 2) + "/" + dia.substr(0, 4) + " 00:00:00";
    EXPECT_EQ(ajuda.erros.rfind("tarvos - Servidor de modulos web.\nVersao 1.0.0 (rev. 0) de " + data + "\n", 0), 0u)
        << ajuda.erros;
    // Each option its own letter: WEBHOST keeps -x, PASSHASH has -k.
    std::set<std::string> letras;
    std::istringstream linhas(ajuda.erros);
    for (std::string linha; std::getline(linhas, linha);) {
        const size_t p = linha.find(") -");
        if (p == std::string::npos) continue;
        EXPECT_TRUE(letras.insert(linha.substr(p + 2, 2)).second) << linha;
    }
    EXPECT_NE(ajuda.erros.find("-x, --WEBHOST"), std::string::npos);
    EXPECT_NE(ajuda.erros.find("-k, --PASSHASH"), std::string::npos);
    EXPECT_EQ(rodaTarvos({"solto"}).codigo, 1);  // an argument that is no option
}

TEST(ProgramaTarvos, SetpassKeepsTheUserAndTheHashAndLeavesTheRestOfTheIni) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("conf");
    std::ofstream("conf/tarvos.ini", std::ios::binary) << "# nota\nWEBPORT=8081\nUSER=velho\n";
    // The other options of the command line are for that run only; short letters reach theirs.
    const Saida s = rodaTarvos({"-u", "admin", "-p", "9999", "-m", "2", "-x", "10.1.2.3", "-k", "velho", "-s"},
                               "segredo\n");
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::string ini = conector_teste::leArquivo("conf/tarvos.ini");
    const std::string inicio = "# nota\nWEBPORT=8081\nUSER=admin\nPASSHASH=pbkdf2-sha256$200000$";
    EXPECT_EQ(ini.rfind(inicio, 0), 0u) << ini;
    EXPECT_EQ(std::count(ini.begin(), ini.end(), '\n'), 4) << ini;
    EXPECT_EQ(ini.back(), '\n');
    struct stat st {};
    ASSERT_EQ(stat("conf/tarvos.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600);
    // A user that would split the ini's line is refused.
    EXPECT_EQ(rodaTarvos({"-u", "ana\nMAXCONN=1", "-s"}, "segredo\n").codigo, 1);
    EXPECT_EQ(conector_teste::leArquivo("conf/tarvos.ini"), ini);
}

TEST(ProgramaTarvos, ARunningHostTakesANewPasswordAtOnce) {
    conector_teste::PastaDeTrabalho pasta;
    ASSERT_EQ(rodaTarvos({"-u", "admin", "--setpass"}, "segredo\n").codigo, 0);
    std::vector<std::string> status;
    const Saida s = rodaTarvos({"-p", "0"}, "", [&](pid_t pid) {
        if (const int porta = portaAtendida()) {
            status.push_back(statusComLogin(porta, "admin", "segredo"));
            // Another process sets a new password while the host runs.
            status.push_back(std::to_string(rodaTarvos({"-u", "admin", "--setpass"}, "nova\n").codigo));
            status.push_back(statusComLogin(porta, "admin", "segredo"));
            status.push_back(statusComLogin(porta, "admin", "nova"));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::vector<std::string> esperado = {"HTTP/1.1 404 Not Found", "0", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found"};
    EXPECT_EQ(status, esperado) << s.erros;
}

TEST(ProgramaTarvos, AModuleThatCannotStartIsSaidOnTheConsole) {
    conector_teste::PastaDeTrabalho pasta;  // no conf/acesso.ini, no conf/vxpdv.ini
    bool atendendo = false;
    const Saida s = rodaTarvos({"-p", "0"}, "", [&](pid_t pid) {
        for (int i = 0; i < 200 && !atendendo; ++i) {
            atendendo = conector_teste::leArquivo("tarvos.err").find("tarvos atendendo em") != std::string::npos;
            if (!atendendo) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_TRUE(atendendo) << s.erros;
    EXPECT_EQ(s.codigo, 0);
    EXPECT_NE(s.erros.find("Falha ao iniciar o modulo 'acesso'.\n"), std::string::npos) << s.erros;
    EXPECT_NE(s.erros.find("Falha ao iniciar o modulo 'vxpdv'.\n"), std::string::npos) << s.erros;
}

TEST(ProgramaTarvos, WhatTheCommandLineGivesStaysWhenTheIniChanges) {
    conector_teste::PastaDeTrabalho pasta;
    std::filesystem::create_directory("conf");
    std::ofstream("conf/tarvos.ini", std::ios::binary) << "USER=admin\nPASSHASH=" + hashDe("velha") + "\n";
    std::vector<std::string> status;
    const Saida s = rodaTarvos({"-p", "0", "-k", hashDe("dada")}, "", [&](pid_t pid) {
        if (const int porta = portaAtendida()) {
            status.push_back(statusComLogin(porta, "admin", "dada"));
            status.push_back(statusComLogin(porta, "admin", "velha"));
            // A comment appended: the hash given stays, the ini's does not come back.
            std::ofstream("conf/tarvos.ini", std::ios::binary | std::ios::app) << "# nota\n";
            status.push_back(statusComLogin(porta, "admin", "dada"));
            status.push_back(statusComLogin(porta, "admin", "velha"));
            // The user, which the command line did not give, follows the ini.
            std::ofstream("conf/tarvos.ini.novo", std::ios::binary) << "USER=maria\nPASSHASH=" + hashDe("velha") + "\n";
            std::filesystem::rename("conf/tarvos.ini.novo", "conf/tarvos.ini");
            status.push_back(statusComLogin(porta, "maria", "dada"));
            status.push_back(statusComLogin(porta, "admin", "dada"));
        }
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(s.codigo, 0) << s.erros;
    const std::vector<std::string> esperado = {"HTTP/1.1 404 Not Found", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found", "HTTP/1.1 401 Unauthorized",
                                               "HTTP/1.1 404 Not Found", "HTTP/1.1 401 Unauthorized"};
    EXPECT_EQ(status, esperado) << s.erros;
}
