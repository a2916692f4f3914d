// Writes values into the per-user settings store, for the run script:
//   quelvar-config set KEY NAME VALUE
//   quelvar-config set-stdin KEY NAME      (value read from standard input; for secrets)
//   quelvar-config get KEY NAME
#include "registro.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    using namespace quelvar;
    if (a.size() == 5 && a[1] == QLatin1String("set")) {
        SaveString(HKEY_CURRENT_USER, a[2], a[3], a[4]);
        return 0;
    }
    if (a.size() == 4 && a[1] == QLatin1String("set-stdin")) {
        QTextStream in(stdin);
        SaveString(HKEY_CURRENT_USER, a[2], a[3], in.readLine());
        return 0;
    }
    if (a.size() == 4 && a[1] == QLatin1String("get")) {
        std::printf("%s\n", qUtf8Printable(GetString(HKEY_CURRENT_USER, a[2], a[3])));
        return 0;
    }
    std::fprintf(stderr, "usage: quelvar-config set KEY NAME VALUE | set-stdin KEY NAME | get KEY NAME\n");
    return 2;
}
