// The built kelmo (its tests' twin, and the shipped program where it ends without a long
// pause) run as a child process in a working folder of its own (log/, conf/, afd/), against
// the fake terminal and the fake web system, with a loopback listener in the place of the
// supervisor's module port. The child cannot share a test's clock: the twin's fixed pauses
// are shortened through VX_SLEEP_DIVISOR, its socket waits keep their real length.
#pragma once

#include "conector_teste.h"
#include "sistema_web_falso.h"
#include "terminal_kelmo_falso.h"

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelmo_programa_teste {

using conector_teste::leArquivo;
using conector_teste::PastaDeTrabalho;
using terminal_kelmo::Falha;
using terminal_kelmo::Quadro;
using terminal_kelmo::TerminalKelmoFalso;
using Bytes = std::vector<uint8_t>;

// Polls the condition every 50 ms for at most `segundos`; its last value.
inline bool aguarda(const std::function<bool()>& condicao, int segundos = 60) {
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (std::chrono::steady_clock::now() < fim) {
        if (condicao()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condicao();
}

// The supervisor as kelmo's probe sees it: every connection gets its 17 bytes back until
// `fecha`, after which the port refuses.
class SondaSupervisor {
public:
    SondaSupervisor()
        : par_(std::make_unique<conector_teste::ParTcp>(
              [](int c) {
                  conector_teste::ParTcp::leCabecalho(c);
                  conector_teste::ParTcp::envia(c, "HTTP/1.1 200 OK\r\n");
              },
              1000000)) {
        porta_ = par_->porta();
    }
    const std::string& porta() const { return porta_; }
    void fecha() { par_.reset(); }

private:
    std::unique_ptr<conector_teste::ParTcp> par_;
    std::string porta_;
};

struct Saida {
    int codigo = -1;
    std::string saida;  // standard output
    std::string erros;  // standard error
};

// One run of the built program in the current working folder: the twin, or the program
// given (the shipped kelmo, whose pauses keep their length).
class ExecucaoKelmo {
public:
    ExecucaoKelmo(std::vector<std::string> args, const std::string& entrada = "", const char* programa = KELMO_PROGRAMA) {
        args.insert(args.begin(), programa);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string arquivoEntrada = (std::filesystem::current_path() / "kelmo.in").string();
        {
            std::ofstream(arquivoEntrada) << entrada;
        }
        pid_ = fork();
        if (pid_ == 0) {
            if (!freopen(arquivoEntrada.c_str(), "r", stdin)) _exit(127);
            if (!freopen("kelmo.out", "w", stdout)) _exit(127);
            if (!freopen("kelmo.err", "w", stderr)) _exit(127);
            setenv("VX_SLEEP_DIVISOR", "100", 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
    }
    ~ExecucaoKelmo() {
        if (pid_ > 0 && !terminou_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ExecucaoKelmo(const ExecucaoKelmo&) = delete;
    ExecucaoKelmo& operator=(const ExecucaoKelmo&) = delete;

    // Waits for the end (bounded: a program still running after `segundos` is killed).
    Saida espera(int segundos = 90) {
        Saida s;
        int status = 0;
        const bool fim = aguarda(
            [&] {
                if (terminou_) return true;
                if (waitpid(pid_, &status, WNOHANG) == pid_) terminou_ = true;
                return terminou_;
            },
            segundos);
        if (!fim) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            terminou_ = true;
            s.codigo = -2;
        } else {
            s.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        s.saida = leArquivo("kelmo.out");
        s.erros = leArquivo("kelmo.err");
        return s;
    }

private:
    pid_t pid_ = -1;
    bool terminou_ = false;
};

inline std::string texto(const Bytes& b, size_t de, size_t n) {
    return std::string(b.begin() + static_cast<long>(de), b.begin() + static_cast<long>(de + n));
}

// A working folder with the fake terminal, the fake web system and the supervisor's port.
class KelmoPrograma : public ::testing::Test {
protected:
    KelmoPrograma() {
        std::filesystem::create_directory(pasta.em("log"));
        std::filesystem::create_directory(pasta.em("conf"));
        std::filesystem::create_directory(pasta.em("afd"));
    }

    // The options the supervisor would give, for reader `nro` of code 4.
    std::vector<std::string> argumentos(int nro, std::vector<std::string> mais = {}) {
        std::vector<std::string> a = {"-h",        "127.0.0.1",        "-p",          terminal.porta(), "--nro",
                                      std::to_string(nro), "--codigo", "4",         "--display",     "Portaria",
                                      "--WEBHOST", "127.0.0.1",        "--WEBPORT",   web.porta(),     "--AFDPATH",
                                      pasta.em("afd"),     "--MODPORT", sonda.porta(), "--VERBOSITY",   "5"};
        a.insert(a.end(), mais.begin(), mais.end());
        return a;
    }

    std::string log() {
        std::string r;
        for (const auto& f : std::filesystem::directory_iterator(pasta.em("log")))
            if (f.path().filename().string().rfind("monitor_", 0) == 0) r += leArquivo(f.path().string());
        return r;
    }

    void limpaLog() {
        for (const auto& f : std::filesystem::directory_iterator(pasta.em("log")))
            if (f.path().filename().string().rfind("monitor_", 0) == 0) std::filesystem::remove(f.path());
    }

    // The terminal's frames of one command.
    std::vector<Quadro> quadros(uint8_t comando) { return terminal.recebidos(comando); }

    PastaDeTrabalho pasta;
    TerminalKelmoFalso terminal;
    sistema_web_falso::SistemaWebFalso web;
    SondaSupervisor sonda;
};

// A registering clock: model code 0x83, serial 12345, an employer whose name is blanks.
inline void registrador(TerminalKelmoFalso& t) {
    t.configuracao(1, 0x83);
    t.serial({0, 0, 0, 0, 0, 0, 0x30, 0x39});
    std::string e = "1" "12345678000199" "123456789012" + std::string(150, ' ');
    t.empregador(Bytes(e.begin(), e.end()));
}

// A reader number whose collection turns ((now + 3 x nro) mod 17 of 1 to 3) begin about
// `segundos` from now, so a run reaches its first collection soon.
inline int nroComColetaEm(int segundos) {
    const long alvo = static_cast<long>(std::time(nullptr)) + segundos;
    // 3 x 6 = 18 = 1 (mod 17): nro = 6 x (1 - alvo) mod 17.
    long n = (6 * (1 - alvo % 17)) % 17;
    if (n < 0) n += 17;
    return n == 0 ? 17 : static_cast<int>(n);
}

// Waits, when the minute is about to turn, for the next one: a set-up compares minutes.
inline void longeDaViradaDoMinuto() {
    for (;;) {
        const time_t agora = std::time(nullptr);
        struct tm t {};
        gmtime_r(&agora, &t);
        if (t.tm_sec < 50) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

}  // namespace kelmo_programa_teste
