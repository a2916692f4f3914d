// The end of the demonstration's fake programs: SIGINT, SIGTERM or their time running out.
#pragma once

#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace demo_fim {

// Blocks the ending signals; call before any thread starts, so that every thread inherits it.
inline sigset_t bloqueiaSinais() {
    sigset_t fim;
    sigemptyset(&fim);
    sigaddset(&fim, SIGINT);
    sigaddset(&fim, SIGTERM);
    sigaddset(&fim, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &fim, nullptr);
    return fim;
}

// Waits for an ending signal, or at most the given seconds.
inline void espera(const sigset_t& fim, unsigned segundos) {
    alarm(segundos);
    int sinal = 0;
    sigwait(&fim, &sinal);
}

}  // namespace demo_fim
