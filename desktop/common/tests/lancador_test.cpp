// A program started by the launcher and left to end on its own leaves no defunct process
// behind, and waiting for it still gives its exit status, before or after it ended.
#include "lancador.h"

#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quelvar {
namespace {

// The state letter of /proc/<pid>/stat ("Z" defunct); empty once the process is gone.
QByteArray estadoDoProcesso(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray s = f.readAll();
    const qsizetype fim = s.lastIndexOf(')');
    return fim < 0 ? QByteArray() : s.mid(fim + 2, 1);
}

// Blocks until the process has ended (reaped or not), through a pidfd.
void esperaTerminar(qint64 pid) {
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
    if (fd < 0) return;  // already reaped
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0) {
    }
    close(fd);
}

// Whether the ended process is reaped; a defunct one is given a long while (the watcher
// reaps it right away), so that a process nobody reaps fails the test instead of hanging.
bool reapido(qint64 pid) {
    for (int i = 0; i < 3000; ++i) {
        if (estadoDoProcesso(pid) != "Z") return true;
        QThread::msleep(10);
    }
    return false;
}

qint64 iniciaSh(const QString& script) {
    return lancador().iniciar(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, EstiloJanela::Normal);
}

TEST(LancadorFilhos, AProgramThatEndsOnItsOwnLeavesNoDefunctProcess) {
    const qint64 pid = iniciaSh(QStringLiteral("exit 0"));
    ASSERT_GT(pid, 0);
    esperaTerminar(pid);
    EXPECT_TRUE(reapido(pid));
    EXPECT_TRUE(estadoDoProcesso(pid).isEmpty());
}

TEST(LancadorFilhos, WaitingGivesTheExitStatusBeforeAndAfterTheChildEnded) {
    const qint64 depois = iniciaSh(QStringLiteral("exit 3"));
    ASSERT_GT(depois, 0);
    esperaTerminar(depois);
    ASSERT_TRUE(reapido(depois));
    EXPECT_EQ(lancador().esperar(depois), 3);

    const qint64 antes = iniciaSh(QStringLiteral("exec sleep 60"));
    ASSERT_GT(antes, 0);
    // Still running until told to end: the wait is for this child.
    EXPECT_NE(estadoDoProcesso(antes), "Z");
    ::kill(static_cast<pid_t>(antes), SIGTERM);
    EXPECT_EQ(lancador().esperar(antes), -1);  // ended by a signal
    EXPECT_TRUE(estadoDoProcesso(antes).isEmpty());
}

}  // namespace
}  // namespace quelvar
