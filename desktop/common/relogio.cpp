/*
 * Gives callers the current date and time from the installed clock, or the system's local time
 * when none is installed.
 */
#include "relogio.h"

namespace quelvar {
namespace {
class RelogioSistema final : public Relogio {
public:
    QDateTime agora() const override { return QDateTime::currentDateTime(); }
};
RelogioSistema g_sistema;
Relogio* g_atual = nullptr;
}  // namespace

Relogio& relogio() { return g_atual ? *g_atual : g_sistema; }
void instalarRelogio(Relogio* r) { g_atual = r; }

}  // namespace quelvar
