/*
 * Keeps one map from target name to the function behind it, a routine or a window getter.
 * Registering, removing and clearing change the map and then call the aoMudar hook, if one is set;
 * chamar and janela look a name up and run what they find. Map and hook are function-local
 * statics, built on first use, so registration works however early it comes.
 */
#include "alvos.h"

#include <QHash>

namespace quelvar {
namespace {

// Exactly one member is set, since the functions that insert refuse an empty one.
struct Alvo {
    RegistroAlvos::Rotina rotina;
    RegistroAlvos::Janela janela;
};

QHash<QString, Alvo>& mapa() {
    static QHash<QString, Alvo> m;
    return m;
}

void avisa() {
    if (RegistroAlvos::aoMudar()) RegistroAlvos::aoMudar()();
}

}  // namespace

std::function<void()>& RegistroAlvos::aoMudar() {
    static std::function<void()> f;
    return f;
}

void RegistroAlvos::registrar(const QString& alvo, Rotina rotina) {
    if (!rotina) return;
    // Replaces an earlier target of that name, even a window.
    mapa().insert(alvo, Alvo{std::move(rotina), {}});
    avisa();
}

void RegistroAlvos::registrar(const QString& alvo, std::function<void()> rotina) {
    if (!rotina) return;
    registrar(alvo, Rotina([r = std::move(rotina)](const QVariantList&) { r(); }));
}

void RegistroAlvos::registrarJanela(const QString& alvo, Janela obter) {
    if (!obter) return;
    mapa().insert(alvo, Alvo{{}, std::move(obter)});
    avisa();
}

void RegistroAlvos::remover(const QString& alvo) {
    if (mapa().remove(alvo) > 0) avisa();
}

void RegistroAlvos::limpar() {
    mapa().clear();
    avisa();
}

bool RegistroAlvos::disponivel(const QString& alvo) { return mapa().contains(alvo); }

bool RegistroAlvos::ehJanela(const QString& alvo) {
    auto it = mapa().constFind(alvo);
    return it != mapa().constEnd() && it->janela;
}

QStringList RegistroAlvos::registrados() { return mapa().keys(); }

bool RegistroAlvos::chamar(const QString& alvo, const QVariantList& argumentos) {
    auto it = mapa().constFind(alvo);
    if (it == mapa().constEnd()) return false;
    // A copy: the routine may register or remove targets while it runs.
    const Alvo a = *it;
    if (a.rotina)
        a.rotina(argumentos);
    else
        a.janela();
    return true;
}

QObject* RegistroAlvos::janela(const QString& alvo) {
    auto it = mapa().constFind(alvo);
    if (it == mapa().constEnd() || !it->janela) return nullptr;
    // Copied, as in chamar, because the getter may change the map.
    const Janela obter = it->janela;
    return obter();
}

}  // namespace quelvar
