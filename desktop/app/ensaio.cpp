/*
 * Drives the program from start-up to a written report without a person and turns the outcome into
 * an exit code. RodaEnsaio puts its own prompter and report opener in place, runs the start-up,
 * then PercursoEnsaio clicks and presses keys in the settlement window. The report's path comes
 * back through the opener's field aberto, which RodaEnsaio checks on disk after the windows are
 * unloaded. No event loop runs meanwhile, so the scripted steps are followed by processa, which
 * delivers what they posted.
 */
#include "ensaio.h"

#include "frm_tit_baixas.h"
#include "instala_programa.h"
#include "janelas.h"
#include "menu.h"
#include "principal.h"
#include "prompter.h"
#include "relatorios.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>

namespace quelvar {
namespace {

void escreve(std::FILE* f, const QString& texto) {
    std::fputs(texto.toLocal8Bit().constData(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

// Outside a running event loop processEvents leaves deleteLater objects pending, so they are
// flushed explicitly; the second pass handles whatever their destructors post.
void processa() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Answers as a person pressing Enter would (the default button) and writes every
// message to stderr.
class PrompterEnsaio : public Prompter {
public:
    Resposta mensagem(const QString& texto, Botoes botoes, Icone, const QString& titulo,
                      int botaoPadrao) override {
        escreve(stderr, QStringLiteral("mensagem: [") + titulo + QStringLiteral("] ") + texto);
        return padrao(botoes, botaoPadrao);
    }
    std::optional<QString> entrada(const QString& texto, const QString& titulo, const QString& padrao,
                                   bool) override {
        escreve(stderr, QStringLiteral("entrada: [") + titulo + QStringLiteral("] ") + texto);
        return padrao;
    }
    QString abrirArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString salvarArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }

private:
    static Resposta padrao(Botoes botoes, int n) {
        // n counts the buttons from 1, and out of range it falls back to the first: for YesNo, 2
        // gives No, while 0 or 3 gives Yes.
        const auto escolhe = [n](std::initializer_list<Resposta> r) {
            return n >= 1 && n <= static_cast<int>(r.size()) ? *(r.begin() + (n - 1)) : *r.begin();
        };
        switch (botoes) {
        case Botoes::Ok: return Resposta::Ok;
        case Botoes::OkCancel: return escolhe({Resposta::Ok, Resposta::Cancel});
        case Botoes::AbortRetryIgnore: return escolhe({Resposta::Abort, Resposta::Retry, Resposta::Ignore});
        case Botoes::YesNoCancel: return escolhe({Resposta::Yes, Resposta::No, Resposta::Cancel});
        case Botoes::YesNo: return escolhe({Resposta::Yes, Resposta::No});
        case Botoes::RetryCancel: return escolhe({Resposta::Retry, Resposta::Cancel});
        }
        return Resposta::Ok;
    }
};

// Keeps what it was asked to open instead of starting a browser.
class AbridorEnsaio : public AbridorRelatorios {
public:
    // Holds only the last path opened. A report that is printed does not set it, so a run that
    // only prints ends with 1.
    QString aberto;
    ResultadoAbridor abrir(const QString& caminho, bool) override {
        aberto = caminho;
        return ResultadoAbridor::Ok;
    }
    ResultadoAbridor imprimir(const QString&) override { return ResultadoAbridor::Ok; }
    ResultadoAbridor imprimirJanela(QWidget*, const QString&) override { return ResultadoAbridor::Ok; }
};

void tecla(QWidget* w, int k) {
    // sendEvent is synchronous and does not take ownership, so events on the stack are enough.
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
    processa();
}

}  // namespace

void PercursoEnsaio() {
    ExecutaItemMenu(QStringLiteral("mnubaixa"));
    processa();
    // Leaving here records no report, and RodaEnsaio returns 1 when aberto is empty.
    if (!Janelas::carregada<frm_tit_baixas>()) return;
    frm_tit_baixas& baixas = Janelas::obter<frm_tit_baixas>();
    baixas.cmdBusca->click();
    processa();
    tecla(baixas.vg1, Qt::Key_F11);
    tecla(baixas.vg1, Qt::Key_Escape);
}

int RodaEnsaio(const QString& linhaComando) {
    PrompterEnsaio prompter;
    // Installed before Main, so that messages raised during the start-up are already answered
    // automatically.
    instalarPrompter(&prompter);
    AbridorEnsaio abridor;
    instalarAbridorRelatorios(&abridor);
    InstalaAreas();
    Main(linhaComando);
    processa();
    PercursoEnsaio();
    Janelas::descarregarTodas();
    processa();
    // Both objects are locals of this function, so their pointers are withdrawn before they go out
    // of scope, and only after the windows are unloaded.
    instalarAbridorRelatorios(nullptr);
    instalarPrompter(nullptr);

    const QFileInfo pagina(abridor.aberto);
    if (abridor.aberto.isEmpty() || !pagina.isFile() || pagina.size() == 0) {
        escreve(stderr, abridor.aberto.isEmpty() ? QStringLiteral("ensaio: nenhum relatório foi aberto")
                                                 : QStringLiteral("ensaio: relatório vazio ou ausente: ") +
                                                       abridor.aberto);
        return 1;
    }
    escreve(stdout, pagina.absoluteFilePath());
    return 0;
}

}  // namespace quelvar
