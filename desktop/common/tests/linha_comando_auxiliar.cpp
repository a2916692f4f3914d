// Started by the tests with a command line: reads it as the program does, then prints the
// line it read and what /proc/self/cmdline holds afterwards (NULs shown as "|").
#include "inicio.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString linha = quelvar::TomaLinhaComando(argc, argv);
    QFile f(QStringLiteral("/proc/self/cmdline"));
    if (!f.open(QIODevice::ReadOnly)) return 2;
    QByteArray cmdline = f.readAll();
    cmdline.replace('\0', '|');
    std::printf("%s\n%s\n", linha.toLocal8Bit().constData(), cmdline.constData());
    return 0;
}
