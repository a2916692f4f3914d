#pragma once
// Each window exists once: created (and loaded) on first use, kept until unloaded, and
// found by its class name by the windows that read its controls or call its methods.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace quelvar {

class Janelas {
public:
    // The window's name: its class name without the namespace ("frmHeader").
    template <class T>
    static QString nome() {
        const QString c = QString::fromLatin1(T::staticMetaObject.className());
        return c.mid(c.lastIndexOf(QLatin1Char(':')) + 1);
    }

    // The window of class T, created on first use.
    template <class T>
    static T& obter() {
        const QString n = nome<T>();
        if (QWidget* w = achar(n)) return *static_cast<T*>(w);
        preparar();
        T* novo = new T();
        novo->setObjectName(n);
        registrar(n, novo);
        return *novo;
    }
    template <class T>
    static bool carregada() {
        return achar(nome<T>()) != nullptr;
    }
    template <class T>
    static void descarregar() {
        descarregar(nome<T>());
    }

    static QWidget* achar(const QString& nome);
    static void descarregar(const QString& nome);
    static void descarregarTodas();
    // Hides the window now and unloads it once the current event is over (the call
    // usually comes from one of the window's own events), unless it was shown again.
    // While `ocupada` says so (a fill that processes events), the unload waits.
    static void esconderEDescarregar(QWidget* janela, std::function<bool()> ocupada = {});
    // How many windows are loaded, shown or hidden.
    static int quantas();

private:
    // The program-wide window behaviour, in place before the first window is made.
    static void preparar();
    static void registrar(const QString& nome, QWidget* w);
    static QHash<QString, QPointer<QWidget>>& mapa();
};

}  // namespace quelvar
