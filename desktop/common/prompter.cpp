/*
 * Hands out the prompter in use: the installed one, or a console fallback that never waits for the
 * user. The fallback prints each message to stderr, answers with the button asked for as default,
 * and treats input boxes and file dialogs as cancelled.
 */
#include "prompter.h"

#include <cstdio>

namespace quelvar {
namespace {

class PrompterConsole final : public Prompter {
public:
    Resposta mensagem(const QString& texto, Botoes botoes, Icone, const QString& titulo,
                      int botaoPadrao) override {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(titulo), qUtf8Printable(texto));
        // The three tables are indexed by the numeric value of Botoes, so their entries must keep
        // that enum's order. For YesNoCancel (3), default button 2 gives No and 3 gives Cancel;
        // sets with fewer buttons repeat an answer.
        static const Resposta primeiro[] = {Resposta::Ok, Resposta::Ok, Resposta::Abort,
                                            Resposta::Yes, Resposta::Yes, Resposta::Retry};
        static const Resposta segundo[] = {Resposta::Ok, Resposta::Cancel, Resposta::Retry,
                                           Resposta::No, Resposta::No, Resposta::Cancel};
        static const Resposta terceiro[] = {Resposta::Ok, Resposta::Cancel, Resposta::Ignore,
                                            Resposta::Cancel, Resposta::No, Resposta::Cancel};
        const int i = static_cast<int>(botoes);
        if (botaoPadrao == 2) return segundo[i];
        if (botaoPadrao == 3) return terceiro[i];
        return primeiro[i];
    }
    std::optional<QString> entrada(const QString&, const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    QString abrirArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString salvarArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
};

PrompterConsole g_console;
Prompter* g_atual = nullptr;

}  // namespace

Prompter& prompter() { return g_atual ? *g_atual : g_console; }
void instalarPrompter(Prompter* p) { g_atual = p; }

}  // namespace quelvar
