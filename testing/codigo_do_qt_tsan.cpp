// Compiled without the sanitizer's instrumentation, as Qt is: the body of a thread that runs
// Qt's code alone (nosso_em_thread_do_qt_tsan.cpp, mode string_do_qt). QByteArray::toStdString
// is Qt's own: it builds the std::string through the string's members, which Qt calls through
// its PLT, so a copy of them the executable exports would take those calls.
#include <QByteArray>
#include <QThread>
#include <new>
#include <string>

namespace {

class SoDoQt final : public QThread {
public:
    SoDoQt(const QByteArray& origem, void* destino) : origem_(origem), destino_(destino) {}

protected:
    void run() override;

private:
    const QByteArray& origem_;
    void* destino_;
};

// Built in place, so that no member of std::string is called from here; the caller destroys it.
void SoDoQt::run() { ::new (destino_) std::string(origem_.toStdString()); }

}  // namespace

QThread* threadSoDoQt(const QByteArray& origem, void* destino) { return new SoDoQt(origem, destino); }
