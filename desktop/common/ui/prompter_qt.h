/*
 * Declares the Prompter that answers through modal Qt dialogs, each call returning only once the
 * user has closed its dialog.
 */
#pragma once
// The real prompter: Qt's message boxes, input dialogs and file dialogs.
#include "prompter.h"

namespace quelvar {

class PrompterQt : public Prompter {
public:
    // botaoPadrao counts from 1 in the order of the buttons; out of range means the first.
    Resposta mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo,
                      int botaoPadrao) override;
    std::optional<QString> entrada(const QString& texto, const QString& titulo, const QString& padrao,
                                   bool mascarado) override;
    QString abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) override;
    QString salvarArquivo(const QString& titulo, const QString& pasta, const QString& filtro) override;
    QString escolherPasta(const QString& titulo, const QString& pasta) override;
};

}  // namespace quelvar
