#include "lancador.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace quelvar {
namespace {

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
        return pid;
    }
    int esperar(qint64 pid) override {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(static_cast<pid_t>(pid), &status, 0);
        } while (r < 0 && errno == EINTR);
        if (r < 0) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
