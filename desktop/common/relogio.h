#pragma once
// The workstation's clock, behind a seam so tests can pin "today".
#include <QDate>
#include <QDateTime>

namespace quelvar {

class Relogio {
public:
    virtual ~Relogio() = default;
    virtual QDateTime agora() const = 0;
    QDate hoje() const { return agora().date(); }
};

Relogio& relogio();
// Installs r (not owned); nullptr restores the system clock.
void instalarRelogio(Relogio* r);

}  // namespace quelvar
