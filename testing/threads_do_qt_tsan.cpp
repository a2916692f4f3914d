// Under ThreadSanitizer only. Qt and GLib are not built with the sanitizer: their loads,
// stores, atomics and futex locks are unseen, so whatever a thread they start (Qt's thread
// pool converting an image in pieces, say) takes from or hands to another thread shows as a
// race, and none of those threads' frames name a function a suppression could match. Here a
// thread that Qt or GLib starts has its memory accesses left out while it runs; their sync
// (the pthread calls) is still seen. Every thread this project starts (std::thread) is seen
// whole, its calls into Qt's containers included. Nothing of ours runs on a thread Qt starts
// (no QThread, QThreadPool or QtConcurrent task of ours): one that did would go unchecked.
#include "sob_tsan.h"

#if defined(__SANITIZE_THREAD__)
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();

namespace {

struct Inicio {
    void* (*funcao)(void*);
    void* arg;
};

// The file of the code that called: Qt's libraries and GLib's.
bool deQtOuGlib(const void* chamador) {
    Dl_info info{};
    if (dladdr(chamador, &info) == 0 || info.dli_fname == nullptr) return false;
    const char* nome = std::strrchr(info.dli_fname, '/');
    nome = nome ? nome + 1 : info.dli_fname;
    return std::strncmp(nome, "libQt6", 6) == 0 || std::strncmp(nome, "libglib-2.0.so", 14) == 0;
}

void* semAcessosVistos(void* p) {
    const Inicio inicio = *static_cast<Inicio*>(p);
    delete static_cast<Inicio*>(p);
    __tsan_ignore_thread_begin();
    // Ended before the thread does (also when it leaves by pthread_exit, which unwinds): the
    // sanitizer stops a program whose thread finishes with accesses still left out.
    struct Fim {
        ~Fim() { __tsan_ignore_thread_end(); }
    } fim;
    return inicio.funcao(inicio.arg);
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* atributos, void* (*funcao)(void*),
                              void* arg) {
    using Cria = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    // The sanitizer's own pthread_create, loaded before every other library.
    static const auto original = reinterpret_cast<Cria>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!deQtOuGlib(__builtin_return_address(0))) return original(thread, atributos, funcao, arg);
    auto* inicio = new Inicio{funcao, arg};
    const int r = original(thread, atributos, &semAcessosVistos, inicio);
    if (r != 0) delete inicio;
    return r;
}
#endif
