#pragma once
// A clock the test sets by hand.
#include "relogio.h"

namespace quelvar::teste {

class RelogioFixo : public Relogio {
public:
    explicit RelogioFixo(QDateTime t) : t_(std::move(t)) { instalarRelogio(this); }
    ~RelogioFixo() override { instalarRelogio(nullptr); }
    QDateTime agora() const override { return t_; }
    void definir(const QDateTime& t) { t_ = t; }
    void avancarSegundos(qint64 s) { t_ = t_.addSecs(s); }

private:
    QDateTime t_;
};

}  // namespace quelvar::teste
