#include "lancador.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace quelvar {
namespace {

// Every started child is reaped by a watcher of its own as soon as it ends, so none stays
// defunct while the program runs; a caller that waits for it reads the status the watcher
// kept. Only that child's pid is waited for (never any child, nor SIGCHLD ignored): other
// parts of the program wait for their own children.
struct Filho {
    bool terminou = false;
    int status = -1;
};

struct Filhos {
    std::mutex m;
    std::condition_variable cv;
    std::unordered_map<pid_t, std::shared_ptr<Filho>> porPid;
};

// Never destroyed: a watcher may still be running when the program's statics go.
Filhos& filhos() {
    static Filhos* f = new Filhos;
    return *f;
}

int statusDeSaida(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

void vigia(pid_t pid) {
    auto filho = std::make_shared<Filho>();
    Filhos& fs = filhos();
    {
        const std::lock_guard<std::mutex> g(fs.m);
        fs.porPid[pid] = filho;  // a reused pid's old entry was never asked for
    }
    std::thread([pid, filho] {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        Filhos& fs = filhos();
        const std::lock_guard<std::mutex> g(fs.m);
        filho->status = r < 0 ? -1 : statusDeSaida(status);
        filho->terminou = true;
        fs.cv.notify_all();
    }).detach();
}

class LancadorPosix final : public Lancador {
public:
    qint64 iniciar(const QString& programa, const QStringList& argumentos, EstiloJanela,
                   const QStringList& ambienteExtra) override {
        std::vector<QByteArray> guarda;
        guarda.push_back(QFile::encodeName(programa));
        for (const QString& a : argumentos) guarda.push_back(a.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : guarda) argv.push_back(b.data());
        argv.push_back(nullptr);

        std::vector<QByteArray> ambGuarda;
        for (char** e = environ; *e; ++e) ambGuarda.emplace_back(*e);
        for (const QString& e : ambienteExtra) ambGuarda.push_back(e.toLocal8Bit());
        std::vector<char*> envp;
        for (QByteArray& b : ambGuarda) envp.push_back(b.data());
        envp.push_back(nullptr);

        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return 0;
        vigia(pid);
        return pid;
    }
    int esperar(qint64 pid) override {
        Filhos& fs = filhos();
        {
            std::unique_lock<std::mutex> g(fs.m);
            const auto i = fs.porPid.find(static_cast<pid_t>(pid));
            if (i != fs.porPid.end()) {
                const std::shared_ptr<Filho> filho = i->second;
                fs.cv.wait(g, [&] { return filho->terminou; });
                const auto j = fs.porPid.find(static_cast<pid_t>(pid));
                if (j != fs.porPid.end() && j->second == filho) fs.porPid.erase(j);
                return filho->status;
            }
        }
        // A child this launcher did not start.
        int status = 0;
        pid_t r;
        do {
            r = waitpid(static_cast<pid_t>(pid), &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0) return -1;
        return statusDeSaida(status);
    }
};

LancadorPosix g_posix;
Lancador* g_atual = nullptr;

}  // namespace

Lancador& lancador() { return g_atual ? *g_atual : g_posix; }
void instalarLancador(Lancador* l) { g_atual = l; }

QString ProgramaNaPasta(const QString& pasta, const QString& nome) {
    const QDir d(pasta);
    QStringList candidatos{nome};
    if (nome.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        candidatos << nome.left(nome.size() - 4);
    else
        candidatos << nome + QStringLiteral(".exe");
    for (const QString& c : candidatos) {
        const QFileInfo fi(d.filePath(c));
        if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    }
    return {};
}

QString ProgramaNoPath(const QString& nome) { return QStandardPaths::findExecutable(nome); }

}  // namespace quelvar
