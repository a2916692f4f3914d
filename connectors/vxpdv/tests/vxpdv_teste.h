#pragma once
// Runs the built vxpdv with a stand-in printer library in a working folder of its own: its
// standard output and error, its exit code, the stand-in's journal and the day's log. The
// stand-ins' script and journal live in that folder (their variables are set in this process
// too, so a stand-in loaded here by the host writes to the same journal).
#include "conector_teste.h"
#include "simulador.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vxpdv_teste {

// The built program (VXPDV_PROGRAMA).
inline std::string programa() {
    const char* p = std::getenv("VXPDV_PROGRAMA");
    return p ? p : "";
}

// The stand-in library of that name (built by vxpdv_maker_library).
inline std::string biblioteca(const std::string& nome) {
    const char* d = std::getenv("VXPDV_STANDINS");
    return std::string(d ? d : ".") + "/libvxpdv_" + nome + ".so";
}

// One call of the journal: the function and its arguments as the library received them.
struct Chamada {
    std::string funcao;
    std::vector<std::string> args;
    // "funcao(arg1|arg2|...)", for readable comparisons.
    std::string texto() const {
        std::string r = funcao + "(";
        for (size_t i = 0; i < args.size(); ++i) r += (i ? "|" : "") + args[i];
        return r + ")";
    }
};

struct Execucao {
    int codigo = -1;
    std::string saida;
    std::string erros;
};

class Vxpdv {
public:
    Vxpdv() {
        std::filesystem::create_directory(pasta_.em("log"));
        setenv("VXPDV_SIM_ROTEIRO", pasta_.em("roteiro.txt").c_str(), 1);
        setenv("VXPDV_SIM_DIARIO", pasta_.em("diario.txt").c_str(), 1);
    }
    ~Vxpdv() {
        unsetenv("VXPDV_SIM_ROTEIRO");
        unsetenv("VXPDV_SIM_DIARIO");
    }
    Vxpdv(const Vxpdv&) = delete;
    Vxpdv& operator=(const Vxpdv&) = delete;

    const conector_teste::PastaDeTrabalho& pasta() const { return pasta_; }
    std::string em(const std::string& relativo) const { return pasta_.em(relativo); }

    // Runs the program with these arguments (the program's path is put first) to its end.
    Execucao roda(std::vector<std::string> args) const {
        Execucao r;
        const std::string prog = programa();
        if (prog.empty()) return r;
        args.insert(args.begin(), prog);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string saida = pasta_.em("vxpdv.out"), erros = pasta_.em("vxpdv.err");
        const pid_t pid = fork();
        if (pid == 0) {
            if (!freopen(saida.c_str(), "w", stdout) || !freopen(erros.c_str(), "w", stderr)) _exit(127);
            execv(prog.c_str(), argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        r.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.saida = conector_teste::leArquivo(saida);
        r.erros = conector_teste::leArquivo(erros);
        return r;
    }

    // Appends lines to the stand-in's script (format in simulador.h).
    void roteiro(const std::string& linhas) const {
        std::ofstream(pasta_.em("roteiro.txt"), std::ios::app | std::ios::binary) << linhas;
    }

    std::vector<Chamada> diario() const {
        std::vector<Chamada> r;
        std::ifstream in(pasta_.em("diario.txt"), std::ios::binary);
        for (std::string linha; std::getline(in, linha);) {
            Chamada c;
            size_t i = 0, j;
            bool primeiro = true;
            do {
                j = linha.find('\t', i);
                const std::string campo = linha.substr(i, j == std::string::npos ? std::string::npos : j - i);
                if (primeiro) c.funcao = campo;
                else c.args.push_back(vxpdv_simulador::desescapa(campo));
                primeiro = false;
                i = j + 1;
            } while (j != std::string::npos);
            r.push_back(c);
        }
        return r;
    }

    // The journal's calls as texts (Chamada::texto).
    std::vector<std::string> chamadas() const {
        std::vector<std::string> r;
        for (const auto& c : diario()) r.push_back(c.texto());
        return r;
    }

    void limpaDiario() const { std::filesystem::remove(pasta_.em("diario.txt")); }

    // Every day's log of the working folder, in name order.
    std::string log() const {
        std::vector<std::string> nomes;
        for (const auto& f : std::filesystem::directory_iterator(pasta_.em("log")))
            if (f.path().filename().string().rfind("monitor_", 0) == 0) nomes.push_back(f.path().string());
        std::sort(nomes.begin(), nomes.end());
        std::string r;
        for (const auto& n : nomes) r += conector_teste::leArquivo(n);
        return r;
    }

private:
    conector_teste::PastaDeTrabalho pasta_;
};

}  // namespace vxpdv_teste
