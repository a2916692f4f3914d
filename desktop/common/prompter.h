#pragma once
// Every question and message the programs put to the user goes through here, so that
// tests can answer from a script and read what was shown.
#include <QString>
#include <QStringList>
#include <optional>

namespace quelvar {

enum class Botoes { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class Icone { Nenhum, Critico, Pergunta, Exclamacao, Informacao };
enum class Resposta { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

class Prompter {
public:
    virtual ~Prompter() = default;
    // A message box; defaultButton is 1-based as in the system's message boxes.
    virtual Resposta mensagem(const QString& texto, Botoes botoes, Icone icone,
                              const QString& titulo, int botaoPadrao = 1) = 0;
    // An input box; nothing on Cancel. `mascarado` hides what is typed (passwords).
    virtual std::optional<QString> entrada(const QString& texto, const QString& titulo,
                                           const QString& padrao = {}, bool mascarado = false) = 0;
    // File and folder dialogs; an empty text when cancelled.
    virtual QString abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) = 0;
    virtual QString salvarArquivo(const QString& titulo, const QString& pasta, const QString& filtro) = 0;
    virtual QString escolherPasta(const QString& titulo, const QString& pasta) = 0;
};

// The prompter in use. Until one is installed, a prompter that answers every question
// with its default and writes messages to stderr.
Prompter& prompter();
// Installs p (not owned); nullptr restores the default.
void instalarPrompter(Prompter* p);

// Short forms for the common cases.
inline void MsgBox(const QString& texto, Icone icone = Icone::Nenhum, const QString& titulo = {}) {
    prompter().mensagem(texto, Botoes::Ok, icone, titulo);
}
inline Resposta Pergunta(const QString& texto, Botoes botoes, Icone icone, const QString& titulo,
                         int botaoPadrao = 1) {
    return prompter().mensagem(texto, botoes, icone, titulo, botaoPadrao);
}

}  // namespace quelvar
