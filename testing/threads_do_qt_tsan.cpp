// Under ThreadSanitizer only. Qt and GLib are not built with the sanitizer: their loads,
// stores, atomics and futex locks are unseen, so whatever a thread they start (Qt's thread
// pool converting an image in pieces, say) takes from or hands to another thread shows as a
// race, and none of those threads' frames name a function a suppression could match. Here a
// thread that Qt or GLib starts has its memory accesses left out while it runs; their sync
// (the pthread calls) is still seen. Every thread this project starts (std::thread) is seen
// whole, its calls into Qt's containers included.
// Code of ours on such a thread (a QThread, QThreadPool or QtConcurrent task, a callback Qt
// calls there) would go unchecked, and the unseen futex locks of those classes would make
// checking it report races that are not there. So the first function of ours entered on one
// stops the program (exit 66) with its stack: such work goes on a std::thread.
// This file is compiled without the sanitizer's instrumentation: its functions run on those
// threads and inside every function entry of ours.
#if defined(QUELVAR_APOIO_TSAN)
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
extern "C" void __sanitizer_print_stack_trace();

namespace {

struct Inicio {
    void* (*funcao)(void*);
    void* arg;
};

// This thread was started by Qt's or GLib's code.
thread_local bool t_doQtOuGlib = false;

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
    t_doQtOuGlib = true;
    __tsan_ignore_thread_begin();
    // Ended before the thread does (also when it leaves by pthread_exit, which unwinds): the
    // sanitizer stops a program whose thread finishes with accesses still left out.
    struct Fim {
        ~Fim() { __tsan_ignore_thread_end(); }
    } fim;
    return inicio.funcao(inicio.arg);
}

[[noreturn]] void nossoNaThreadDoQt() {
    t_doQtOuGlib = false;
    static std::atomic<bool> ja{false};
    if (!ja.exchange(true)) {
        std::fprintf(stderr,
                     "ThreadSanitizer setup: a function of this project runs on a thread Qt or GLib started, where "
                     "no memory access is checked; run that work on a std::thread. Its stack:\n");
        __sanitizer_print_stack_trace();
        std::fflush(stderr);
        // Else the sanitizer reports, on the way out, a thread ended with its accesses left out.
        __tsan_ignore_thread_end();
        _exit(66);
    }
    // Another such thread while the first reports: it waits for the exit.
    for (;;) pause();
}

using Entrada = void (*)(void*);
std::atomic<Entrada> g_entrada{nullptr};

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

// Every function the sanitizer instruments (ours, and the templates of the headers we
// compile) calls this on entry; Qt's and GLib's libraries never do, nor do they call those
// templates' copies of ours (the executable keeps them local: std_local_tsan.map).
extern "C" void __tsan_func_entry(void* pc) {
    if (t_doQtOuGlib) nossoNaThreadDoQt();
    Entrada e = g_entrada.load(std::memory_order_relaxed);
    if (e == nullptr) {
        // The sanitizer's own, found on the first call (before any static constructor of ours).
        e = reinterpret_cast<Entrada>(dlsym(RTLD_NEXT, "__tsan_func_entry"));
        g_entrada.store(e, std::memory_order_relaxed);
    }
    e(pc);
}
#endif
