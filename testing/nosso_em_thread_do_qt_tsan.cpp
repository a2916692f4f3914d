// Under ThreadSanitizer: a function of ours run on a thread Qt starts races with the main
// thread (its write and the main thread's are ordered only by a relaxed flag). The test
// executables leave such a thread's accesses out, so the race itself would never be
// reported: their setup must stop the program instead, at the first function of ours
// entered on that thread (the headers' wrapper around it, which is compiled here).
// nosso_em_thread_do_qt_tsan.sh checks it does, and that a thread running only Qt's code
// goes through.
//   create  the function on a thread of QThread::create
//   pool    the function as a task of Qt's global thread pool
//   so_qt   a QThread running its own event loop, none of our code on it
//   string_do_qt  a QThread on which Qt's code builds a std::string (QByteArray::toStdString,
//           from codigo_do_qt_tsan.cpp, uninstrumented as Qt is): the string's members it
//           calls must be libstdc++'s, not this executable's instrumented copies
#include <QByteArray>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

QThread* threadSoDoQt(const QByteArray& origem, void* destino);

namespace {

int contador = 0;
std::atomic<bool> escrito{false};

void escreveNaThreadDoQt() {
    contador += 1;
    escrito.store(true, std::memory_order_relaxed);
}

void escreveDepois() {
    while (!escrito.load(std::memory_order_relaxed)) QThread::yieldCurrentThread();
    contador += 1;
}

}  // namespace

int main(int argc, char** argv) {
    const char* modo = argc > 1 ? argv[1] : "";
    if (std::strcmp(modo, "create") == 0) {
        QThread* t = QThread::create(escreveNaThreadDoQt);
        t->start();
        escreveDepois();
        t->wait();
        delete t;
    } else if (std::strcmp(modo, "pool") == 0) {
        QThreadPool::globalInstance()->start(escreveNaThreadDoQt);
        escreveDepois();
        QThreadPool::globalInstance()->waitForDone();
    } else if (std::strcmp(modo, "so_qt") == 0) {
        QThread t;
        t.start();
        t.quit();
        t.wait();
    } else if (std::strcmp(modo, "string_do_qt") == 0) {
        // Longer than the string's own buffer: Qt's code then allocates through _M_create.
        const std::string esperado(40, 'q');
        const QByteArray origem(esperado.data(), qsizetype(esperado.size()));
        alignas(std::string) unsigned char destino[sizeof(std::string)];
        QThread* t = threadSoDoQt(origem, destino);
        t->start();
        t->wait();
        delete t;
        std::string* feita = std::launder(reinterpret_cast<std::string*>(destino));
        const bool igual = *feita == esperado;
        std::destroy_at(feita);
        if (!igual) {
            std::fprintf(stderr, "the string Qt built on its thread differs\n");
            return 1;
        }
    } else {
        std::fprintf(stderr, "usage: %s create|pool|so_qt|string_do_qt\n", argv[0]);
        return 2;
    }
    std::printf("%d\n", contador);
    return 0;
}
