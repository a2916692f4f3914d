/*
 * Catches what escapes an event handler at notify, the one place Qt delivers events through, and
 * shows it as a message. The event loop then goes on with the next event.
 */
#include "aplicacao.h"

#include "banco.h"
#include "programa.h"
#include "prompter.h"

#include <QDebug>

namespace quelvar {

AplicacaoQuelvar::AplicacaoQuelvar(int& argc, char** argv) : QApplication(argc, argv) {}

bool AplicacaoQuelvar::notify(QObject* receptor, QEvent* evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const ProgramaEncerrado&) {
        throw;  // the end of the program, as the tests stand it in
    } catch (...) {
        MostraFalhaNaoTratada(std::current_exception());
        // The event counts as not handled; what the handler did before it failed is not undone
        // here.
        return false;
    }
}

void MostraFalhaNaoTratada(std::exception_ptr falha) {
    QString texto;
    QString titulo = QStringLiteral("Erro");
    try {
        // Thrown again so that the catch clauses can sort it by type; `falha` must not be null.
        std::rethrow_exception(falha);
    } catch (const db::Erro& e) {
        texto = QString::number(e.numero()) + QStringLiteral(" - ") + e.texto();
    } catch (const std::exception& e) {
        texto = QStringLiteral("Erro inesperado: ") + QString::fromUtf8(e.what()) +
                QStringLiteral("\nA ação não foi concluída.");
    } catch (...) {
        texto = QStringLiteral("Erro inesperado.\nA ação não foi concluída.");
    }
    // Logged before the message is shown, so a trace remains even if showing it fails.
    qWarning().noquote() << "falha não tratada:" << texto;
    try {
        prompter().mensagem(texto, Botoes::Ok, Icone::Critico, titulo);
    } catch (...) {
        // Nothing more can be said; the program goes on.
    }
}

}  // namespace quelvar
