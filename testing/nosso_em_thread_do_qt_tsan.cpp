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
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <cstdio>
#include <cstring>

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
    } else {
        std::fprintf(stderr, "usage: %s create|pool|so_qt\n", argv[0]);
        return 2;
    }
    std::printf("%d\n", contador);
    return 0;
}
