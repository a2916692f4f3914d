#pragma once
// Keys typed as a typist types them, through the event loop.
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace quelvar::teste {

// The keyboard as the window system drives it: each key pressed and released in turn, one
// a pass of the event loop, whatever the program does meanwhile (a question it shows runs
// a loop of its own, where the keys typed ahead go on arriving), to the window that holds
// the keyboard focus when the key arrives, which hands it to its control with the focus.
// A window the program has just shown gets the focus from the window system first.
class TecladoDaJanela : public QObject {
public:
    explicit TecladoDaJanela(const QList<std::pair<Qt::Key, QString>>& teclas) {
        for (const auto& [tecla, texto] : teclas) {
            eventos_.append({QEvent::KeyPress, tecla, texto});
            eventos_.append({QEvent::KeyRelease, tecla, texto});
        }
    }
    void comeca() { QTimer::singleShot(0, this, [this] { passo(); }); }
    bool terminou() const { return proximo_ >= eventos_.size(); }

private:
    struct Evento {
        QEvent::Type tipo;
        Qt::Key tecla;
        QString texto;
    };
    void passo() {
        if (terminou()) return;
        QWindow* alvo = QGuiApplication::focusWindow();
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->windowHandle() != alvo && ++esperas_ < 10000) {
            QTimer::singleShot(0, this, [this] { passo(); });
            return;
        }
        esperas_ = 0;
        const Evento e = eventos_[proximo_++];
        // The next key does not wait for the program to finish with this one.
        QTimer::singleShot(0, this, [this] { passo(); });
        if (!alvo) return;
        QKeyEvent k(e.tipo, e.tecla, Qt::NoModifier, e.texto);
        QCoreApplication::sendEvent(alvo, &k);
    }
    QList<Evento> eventos_;
    qsizetype proximo_ = 0;
    int esperas_ = 0;
};

}  // namespace quelvar::teste
