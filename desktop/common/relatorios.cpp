/*
 * Turns a report path or address into a command line, starts it through the process launcher, and
 * tells the user when that fails. The free functions go through the installed opener, or through
 * the browser opener when none is installed, and pass its result to one place that picks the
 * message.
 */
#include "relatorios.h"

#include "lancador.h"
#include "prompter.h"

#include <QProcess>

namespace quelvar {
namespace {

AbridorNavegador g_padrao;
AbridorRelatorios* g_atual = nullptr;

// The first usable entry of $BROWSER, with the address put in place of "%s" or after
// the command.
QStringList comandoBrowser(const QString& caminho) {
    const QStringList entradas = qEnvironmentVariable("BROWSER").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& entrada : entradas) {
        QStringList partes = QProcess::splitCommand(entrada);
        if (partes.isEmpty()) continue;
        // An entry whose program is not found is passed over and the next is tried. With BROWSER
        // set to "abc:ver -n %s" and abc missing, the command is ver, -n and the address.
        const QString programa = ProgramaNoPath(partes.first());
        if (programa.isEmpty()) continue;
        partes[0] = programa;
        bool colocado = false;
        for (qsizetype i = 1; i < partes.size(); ++i) {
            if (partes[i].contains(QLatin1String("%s"))) {
                // Replaced after the entry was split, so an address with blanks remains a single
                // argument.
                partes[i].replace(QLatin1String("%s"), caminho);
                colocado = true;
            }
        }
        if (!colocado) partes.append(caminho);
        return partes;
    }
    return {};
}

// Program and arguments that show `caminho`; empty when there is no program.
QStringList comandoAbrir(const QString& caminho, bool usaNavegador) {
    // Without a usable browser entry this falls through to xdg-open, which also serves files not
    // meant for the browser.
    if (usaNavegador) {
        const QStringList c = comandoBrowser(caminho);
        if (!c.isEmpty()) return c;
    }
    const QString xdg = ProgramaNoPath(QStringLiteral("xdg-open"));
    if (xdg.isEmpty()) return {};
    return {xdg, caminho};
}

}  // namespace

void AvisaResultadoRelatorio(ResultadoAbridor r) {
    switch (r) {
        case ResultadoAbridor::Ok: break;
        case ResultadoAbridor::SemPrograma:
            MsgBox(QStringLiteral("Não foi possivel encontrar um navegador de Internet!"), Icone::Exclamacao,
                   QStringLiteral("Erro."));
            break;
        case ResultadoAbridor::Falhou:
            MsgBox(QStringLiteral("A exibição do Relatório falhou"), Icone::Exclamacao, QStringLiteral("Falha"));
            break;
    }
}

ResultadoAbridor AbridorNavegador::abrir(const QString& caminho, bool usaNavegador) {
    QStringList comando = comandoAbrir(caminho, usaNavegador);
    // An empty command means no program was found, a different message from a program that was
    // found but did not start.
    if (comando.isEmpty()) return ResultadoAbridor::SemPrograma;
    const QString programa = comando.takeFirst();
    // The program name was taken off the front, so comando now holds only the arguments. A
    // positive result from the launcher counts as started.
    return lancador().iniciar(programa, comando, EstiloJanela::Normal) > 0 ? ResultadoAbridor::Ok
                                                                           : ResultadoAbridor::Falhou;
}

ResultadoAbridor AbridorNavegador::imprimir(const QString&) { return ResultadoAbridor::Falhou; }
ResultadoAbridor AbridorNavegador::imprimirJanela(QWidget*, const QString&) { return ResultadoAbridor::Falhou; }

AbridorRelatorios& abridorRelatorios() { return g_atual ? *g_atual : g_padrao; }
void instalarAbridorRelatorios(AbridorRelatorios* a) { g_atual = a; }

void AbreRelatorio(const QString& caminho, bool usaPrograma) {
    AvisaResultadoRelatorio(abridorRelatorios().abrir(caminho, usaPrograma));
}

void ImprimeRelatorio(const QString& arquivo) { AvisaResultadoRelatorio(abridorRelatorios().imprimir(arquivo)); }

void ImprimeJanela(QWidget* janela, const QString& nome) {
    AvisaResultadoRelatorio(abridorRelatorios().imprimirJanela(janela, nome));
}

}  // namespace quelvar
