#pragma once
// A typist for window tests: keys (and a click where the hand leaves the keyboard) sent
// one at a time through the event loop, in the order given, whatever the program does
// meanwhile: a question it shows runs a loop of its own, where the keys typed ahead go on
// arriving. Each key goes to the window that holds the keyboard focus when it arrives,
// which hands it to its control with the focus; a window the program has just shown gets
// the focus from the window system first. With PrompterAnotado around the real prompter
// the program's questions are shown as the user sees them, answered by the keys, and
// written down.
#include "prompter.h"
#include "prompter_roteiro.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

namespace quelvar::teste {

// One step of the typist: a key with the text it types, or an action of the hand (a
// click) done when its turn comes.
struct Tecla {
    Qt::Key tecla = Qt::Key_unknown;
    QString texto;
    Qt::KeyboardModifiers modificadores = Qt::NoModifier;
    std::function<void()> acao;
};

namespace teclas {

inline Tecla tecla(Qt::Key k, const QString& texto, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Tecla t;
    t.tecla = k;
    t.texto = texto;
    t.modificadores = m;
    return t;
}
inline Tecla tab() { return tecla(Qt::Key_Tab, QStringLiteral("\t")); }
inline Tecla voltaTab() { return tecla(Qt::Key_Backtab, QString(), Qt::ShiftModifier); }
inline Tecla enter() { return tecla(Qt::Key_Return, QStringLiteral("\r")); }
inline Tecla esc() { return tecla(Qt::Key_Escape, QStringLiteral("\x1b")); }
inline Tecla baixo() { return tecla(Qt::Key_Down, QString()); }
inline Tecla apaga() { return tecla(Qt::Key_Backspace, QStringLiteral("\b")); }
// Ctrl+A: the box's text selected, to be typed over.
inline Tecla selecionaTudo() { return tecla(Qt::Key_A, QString(), Qt::ControlModifier); }

// The keys that type `t`: a letter's key is its upper-case code (Latin-1 keys are their
// character's code), its text the letter as typed.
inline QList<Tecla> texto(const QString& t) {
    QList<Tecla> r;
    for (const QChar c : t) {
        const Qt::Key k = c == u' ' ? Qt::Key_Space : Qt::Key(c.toUpper().unicode());
        r.append(tecla(k, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier));
    }
    return r;
}

// A click on `w` with the left button, as the mouse gives it (the focus moves as the
// widget's policy says).
inline Tecla clique(QWidget* w) {
    QPointer<QWidget> alvo = w;
    Tecla t;
    t.acao = [alvo] {
        if (alvo) QTest::mouseClick(alvo, Qt::LeftButton);
    };
    return t;
}

}  // namespace teclas

class TecladoRoteiro : public QObject {
public:
    TecladoRoteiro() = default;
    explicit TecladoRoteiro(const QList<Tecla>& teclas) { (*this) << teclas; }
    // Plain keys, each with the text it types.
    explicit TecladoRoteiro(const QList<std::pair<Qt::Key, QString>>& simples) {
        for (const auto& [k, texto] : simples) *this << teclas::tecla(k, texto);
    }
    TecladoRoteiro& operator<<(const Tecla& t) {
        if (t.acao) {
            passos_.append(Passo{QEvent::None, t});
        } else {
            passos_.append(Passo{QEvent::KeyPress, t});
            passos_.append(Passo{QEvent::KeyRelease, t});
        }
        return *this;
    }
    TecladoRoteiro& operator<<(const QList<Tecla>& ts) {
        for (const Tecla& t : ts) *this << t;
        return *this;
    }
    void comeca() { QTimer::singleShot(0, this, [this] { passo(); }); }
    bool terminou() const { return proximo_ >= passos_.size(); }
    // Starts and waits until every step went and no question is left open; false when
    // that did not happen within `ms` (a question still open is then rejected, so that
    // the test goes on).
    bool digita(int ms = 20000) {
        comeca();
        const bool ok = QTest::qWaitFor([this] { return terminou() && !QApplication::activeModalWidget(); }, ms);
        for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->close();
        return ok;
    }

private:
    struct Passo {
        QEvent::Type tipo;
        Tecla tecla;
    };
    void passo() {
        if (terminou()) return;
        QWindow* alvo = QGuiApplication::focusWindow();
        const QWidget* modal = QApplication::activeModalWidget();
        // A key waits for a window to hold the keyboard: the question's, or the window the
        // focus comes back to after it.
        const bool tecla = passos_[proximo_].tipo != QEvent::None;
        // A question closed gives the keyboard back to the window it came from, as the
        // window system does.
        if (!alvo && !modal && janela_) janela_->requestActivate();
        if (alvo && !modal) janela_ = alvo;
        // With no window left to take it (the last one closed), a key goes nowhere.
        const bool haOnde = modal || (janela_ && janela_->isVisible());
        if (tecla && haOnde && (!alvo || (modal && modal->windowHandle() != alvo)) && ++esperas_ < 10000) {
            QTimer::singleShot(0, this, [this] { passo(); });
            return;
        }
        esperas_ = 0;
        const Passo p = passos_[proximo_++];
        // The next key does not wait for the program to finish with this one.
        QTimer::singleShot(0, this, [this] { passo(); });
        if (p.tipo == QEvent::None) {
            p.tecla.acao();
            return;
        }
        if (!alvo) return;
        QKeyEvent k(p.tipo, p.tecla.tecla, p.tecla.modificadores, p.tecla.texto);
        QCoreApplication::sendEvent(alvo, &k);
    }
    QList<Passo> passos_;
    QPointer<QWindow> janela_;
    qsizetype proximo_ = 0;
    int esperas_ = 0;
};

// The prompter that shows (the real one), with every message it was asked to show
// written down, and the answer given. Installed while it lives; `depois` is put back.
class PrompterAnotado : public Prompter {
public:
    PrompterAnotado(Prompter& mostra, Prompter& depois) : mostra_(mostra), depois_(depois) {
        instalarPrompter(this);
    }
    ~PrompterAnotado() override { instalarPrompter(&depois_); }

    QList<MensagemMostrada> mensagens;
    QList<Resposta> respostas;
    QStringList textos() const {
        QStringList r;
        for (const MensagemMostrada& m : mensagens) r << m.texto;
        return r;
    }

    Resposta mensagem(const QString& texto, Botoes botoes, Icone icone, const QString& titulo,
                      int padrao) override {
        mensagens.append({texto, titulo, botoes, icone});
        const Resposta r = mostra_.mensagem(texto, botoes, icone, titulo, padrao);
        respostas.append(r);
        return r;
    }
    std::optional<QString> entrada(const QString& t, const QString& ti, const QString& pa, bool m) override {
        return mostra_.entrada(t, ti, pa, m);
    }
    QString abrirArquivo(const QString& a, const QString& b, const QString& c) override {
        return mostra_.abrirArquivo(a, b, c);
    }
    QString salvarArquivo(const QString& a, const QString& b, const QString& c) override {
        return mostra_.salvarArquivo(a, b, c);
    }
    QString escolherPasta(const QString& a, const QString& b) override { return mostra_.escolherPasta(a, b); }

private:
    Prompter& mostra_;
    Prompter& depois_;
};

}  // namespace quelvar::teste
