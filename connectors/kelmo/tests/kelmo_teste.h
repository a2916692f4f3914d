// The terminal tests' fixture: a reader of number 5 against the fake terminal, a clock whose
// sleeps are short, a working folder with its log.
#pragma once

#include "conector_teste.h"
#include "kelmo.h"
#include "terminal_kelmo_falso.h"
#include "vx_socket.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kelmo_teste {

using terminal_kelmo::Evento;
using terminal_kelmo::Falha;
using terminal_kelmo::Quadro;
using terminal_kelmo::TerminalKelmoFalso;
using Bytes = std::vector<uint8_t>;

// The runtime's clock, its sleeps taking a twentieth of their time for real: the terminal's
// silences run out quickly while the fake still gets real time to answer.
class RelogioAcelerado {
public:
    explicit RelogioAcelerado(time_t inicio) : agora_(inicio * 1000) {
        relogio_ = vx_clock{&RelogioAcelerado::agoraDe, &RelogioAcelerado::dormeDe, this};
        vx_clock_set(&relogio_);
    }
    ~RelogioAcelerado() { vx_clock_set(nullptr); }
    RelogioAcelerado(const RelogioAcelerado&) = delete;
    RelogioAcelerado& operator=(const RelogioAcelerado&) = delete;
    void avanca(int segundos) { agora_ += segundos * 1000LL; }

private:
    static time_t agoraDe(void* u) { return static_cast<RelogioAcelerado*>(u)->agora_.load() / 1000; }
    static void dormeDe(void* u, int ms) {
        std::this_thread::sleep_for(std::chrono::microseconds(ms * 50));
        static_cast<RelogioAcelerado*>(u)->agora_ += ms;
    }
    std::atomic<long long> agora_;
    vx_clock relogio_{};
};

inline Bytes cabecalhoDe(const Quadro& q) { return Bytes(q.cabecalho.begin() + 1, q.cabecalho.begin() + 7); }

class KelmoQuadros : public ::testing::Test {
protected:
    KelmoQuadros() : relogio(conector_teste::instanteUtc(2024, 12, 15, 12, 0, 0)) {
        std::filesystem::create_directory(pasta.em("log"));
        leitor = kelmo_new();
        leitor->nro = 5;
        leitor->verbosity = 5;
        std::strcpy(leitor->host, "127.0.0.1");
        std::strcpy(leitor->port, terminal.porta().c_str());
    }
    ~KelmoQuadros() override { kelmo_free(leitor); }
    std::string log() { return conector_teste::leArquivo(pasta.em("log/monitor_20241215.log")); }

    conector_teste::PastaDeTrabalho pasta;
    RelogioAcelerado relogio;
    TerminalKelmoFalso terminal;
    kelmo* leitor = nullptr;
};

}  // namespace kelmo_teste
