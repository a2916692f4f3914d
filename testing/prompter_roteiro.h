#pragma once
// A prompter that answers from a script and records every message, for tests.
#include "prompter.h"

#include <QList>
#include <QQueue>
#include <functional>
#include <optional>

namespace quelvar::teste {

struct MensagemMostrada {
    QString texto;
    QString titulo;
    Botoes botoes;
    Icone icone;
};

class PrompterRoteiro : public Prompter {
public:
    PrompterRoteiro() { instalarPrompter(this); }
    ~PrompterRoteiro() override { instalarPrompter(nullptr); }

    // Answers for the next message boxes, in order; when none is left, Ok/Yes.
    QQueue<Resposta> respostas;
    // Answers for the next input boxes (nullopt = Cancel); when none is left, Cancel.
    QQueue<std::optional<QString>> entradas;
    QQueue<QString> arquivos;
    // The folder each folder dialog was opened at, in order.
    QStringList pastasIniciais;

    QList<MensagemMostrada> mensagens;
    QStringList perguntasEntrada;

    // Run once, just before the message `quando` is shown: another workstation acting
    // between two steps of an action.
    QString quando;
    std::function<void()> antes;

    Resposta mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo,
                      int) override {
        if (antes && texto == quando) {
            auto gancho = std::move(antes);
            antes = nullptr;
            gancho();
        }
        mensagens.append({texto, titulo, botoes, icone});
        if (!respostas.isEmpty()) return respostas.dequeue();
        return botoes == Botoes::YesNo || botoes == Botoes::YesNoCancel ? Resposta::Yes : Resposta::Ok;
    }
    std::optional<QString> entrada(const QString& texto, const QString&, const QString&, bool) override {
        perguntasEntrada.append(texto);
        if (!entradas.isEmpty()) return entradas.dequeue();
        return std::nullopt;
    }
    QString abrirArquivo(const QString&, const QString&, const QString&) override { return proximoArquivo(); }
    QString salvarArquivo(const QString&, const QString&, const QString&) override { return proximoArquivo(); }
    QString escolherPasta(const QString&, const QString& pasta) override {
        pastasIniciais.append(pasta);
        return proximoArquivo();
    }

private:
    QString proximoArquivo() { return arquivos.isEmpty() ? QString() : arquivos.dequeue(); }
};

}  // namespace quelvar::teste
