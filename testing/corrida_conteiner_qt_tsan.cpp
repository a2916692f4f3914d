// Under ThreadSanitizer: two threads of ours write one QByteArray through replace, one after
// the other, ordered only by a relaxed flag, which is no synchronisation. The copy is done in
// Qt's code, so this race is seen only through Qt's call into the C library: the sanitizer
// must report it with the project's suppressions, as it must any race of ours made through a
// Qt container. corrida_conteiner_qt_tsan.sh checks that it does.
#include <QByteArray>
#include <atomic>
#include <cstdio>
#include <thread>

namespace {

QByteArray compartilhado("abcdefgh");
std::atomic<bool> primeiraFeita{false};

}  // namespace

int main() {
    std::thread a([] {
        compartilhado.replace(0, 3, "xyz");
        primeiraFeita.store(true, std::memory_order_relaxed);
    });
    std::thread b([] {
        while (!primeiraFeita.load(std::memory_order_relaxed)) std::this_thread::yield();
        compartilhado.replace(0, 3, "uvw");
    });
    a.join();
    b.join();
    std::printf("%s\n", compartilhado.constData());
    return 0;
}
