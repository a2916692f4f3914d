// quelvar_dados: writes a generated data set, or loads it into a database of the server
// that the QUELVAR_DB_* environment names (scripts/bench --data).
//
//   quelvar_dados PERFIL --banco NOME     create NOME and load the profile into it
//   quelvar_dados PERFIL --pasta DIR      only write the tables' files into DIR
#include "gerador_dados.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 4 || (a[2] != u"--banco" && a[2] != u"--pasta")) {
        std::fprintf(stderr, "usage: quelvar_dados medio|pequeno|minimo --banco NAME | --pasta DIR\n");
        return 2;
    }
    using namespace quelvar::teste;
    try {
        const PerfilDados p = PerfilPorNome(a[1]);
        QElapsedTimer t;
        t.start();
        if (a[2] == u"--pasta") {
            for (const TabelaGerada& g : GeraArquivos(p, a[3]))
                std::printf("%-20s %10lld rows\n", qPrintable(g.tabela), static_cast<long long>(g.linhas));
        } else {
            ServidorTeste s;
            QString motivo;
            if (!ServidorTeste::ler(&s, &motivo)) {
                std::fprintf(stderr, "%s\n", qPrintable(motivo));
                return 1;
            }
            CarregaPerfil(s, a[3], p);
        }
        std::printf("profile %s: %.1f s\n", qPrintable(p.nome), t.elapsed() / 1000.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quelvar_dados: %s\n", e.what());
        return 1;
    }
    return 0;
}
