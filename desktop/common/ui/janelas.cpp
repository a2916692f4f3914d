/*
 * Holds the windows in one map from name to guarded pointer, so a widget deleted elsewhere reads
 * as null. Lookups and counts drop such entries as they meet them, and every unload goes through
 * descarregar(nome), which takes the entry out before deleting the widget. A window that closes
 * from its own event is hidden at once and deleted later from a zero timer.
 */
#include "janelas.h"

#include "comportamento_janelas.h"

#include <QTimer>

namespace quelvar {

QHash<QString, QPointer<QWidget>>& Janelas::mapa() {
    static QHash<QString, QPointer<QWidget>> m;
    return m;
}

void Janelas::preparar() { InstalaComportamentoJanelas(); }

void Janelas::registrar(const QString& nome, QWidget* w) { mapa().insert(nome, w); }

QWidget* Janelas::achar(const QString& nome) {
    auto it = mapa().find(nome);
    if (it == mapa().end()) return nullptr;
    if (it->isNull()) {
        mapa().erase(it);
        return nullptr;
    }
    return it->data();
}

void Janelas::descarregar(const QString& nome) {
    QPointer<QWidget> w = mapa().take(nome);
    if (w) {
        w->hide();
        delete w.data();
    }
}

void Janelas::descarregarTodas() {
    // A copy of the keys, since each unload changes the map.
    const QStringList nomes = mapa().keys();
    for (const QString& n : nomes) descarregar(n);
}

int Janelas::quantas() {
    int n = 0;
    for (auto it = mapa().begin(); it != mapa().end();) {
        if (it->isNull()) {
            it = mapa().erase(it);
        } else {
            ++n;
            ++it;
        }
    }
    return n;
}

void Janelas::esconderEDescarregar(QWidget* janela, std::function<bool()> ocupada) {
    janela->hide();
    const QString nome = janela->objectName();
    // With janela as context, Qt drops the pending call if the widget is destroyed first.
    QTimer::singleShot(0, janela, [janela, nome, ocupada] {
        if (ocupada && ocupada()) {
            esconderEDescarregar(janela, ocupada);
            return;
        }
        if (!janela->isVisible() && achar(nome) == janela) descarregar(nome);
    });
}

}  // namespace quelvar
