#pragma once
// Each window exists once: created (and loaded) on first use, kept until unloaded, and
// found by its class name by the windows that read its controls or call its methods.
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace quelvar {

class Janelas {
public:
    // The window of class T, created on first use.
    template <class T>
    static T& obter() {
        const QString nome = QString::fromLatin1(T::staticMetaObject.className());
        if (QWidget* w = achar(nome)) return *static_cast<T*>(w);
        T* novo = new T();
        novo->setObjectName(nome);
        registrar(nome, novo);
        return *novo;
    }
    template <class T>
    static bool carregada() {
        return achar(QString::fromLatin1(T::staticMetaObject.className())) != nullptr;
    }
    template <class T>
    static void descarregar() {
        descarregar(QString::fromLatin1(T::staticMetaObject.className()));
    }

    static QWidget* achar(const QString& nome);
    static void descarregar(const QString& nome);
    static void descarregarTodas();
    // How many windows are loaded, shown or hidden.
    static int quantas();

private:
    static void registrar(const QString& nome, QWidget* w);
    static QHash<QString, QPointer<QWidget>>& mapa();
};

}  // namespace quelvar
