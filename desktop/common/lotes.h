#pragma once
// Many rows in few statements: ids and values go 999 to a statement, each part
// with its own list of placeholders.
#include <QElapsedTimer>
#include <QString>
#include <algorithm>

namespace quelvar::db {

// Rows per statement: the few round trips a run over thousands of titles can afford. One
// under the server's in_predicate_conversion_threshold (1000): a longer IN list is read as
// a join, whose locking read locks the rows in the join's order (and every row it scans);
// this one stays a range read of the key, locked in ascending key order, only those named.
inline constexpr qsizetype kLinhasPorInstrucao = 999;

// "?,?,?" for n values.
inline QString Marcadores(qsizetype n) {
    QString s = QStringLiteral("?,").repeated(n);
    s.chop(1);
    return s;
}

// Runs `faz` over `itens` (any Qt list) a part at a time.
template <typename Lista, typename F>
void EmLotes(const Lista& itens, F faz) {
    for (qsizetype i = 0; i < itens.size(); i += kLinhasPorInstrucao) faz(itens.mid(i, kLinhasPorInstrucao));
}

// Ranges of ids [de, ate) taken a statement at a time, each sized by how long the one
// before took: about kAlvoMs each, on a quiet server or a busy one, so that a window told
// after every range is never left silent for long and a write at another workstation
// waits for one short range at most. The first range is `inicial` ids.
class FaixasPorTempo {
public:
    static constexpr qint64 kAlvoMs = 200;

    // A first range smaller than kMinimo (a few groups, say) is also the smallest one.
    FaixasPorTempo(qint64 de, qint64 ate, qint64 inicial = 5000)
        : proximo_(de), fim_(ate), tamanho_(std::clamp<qint64>(inicial, 1, kMaximo)),
          minimo_(std::min(kMinimo, tamanho_)) {}

    // The next range; false when none is left. The time since the previous call is taken
    // as that range's.
    bool proxima(qint64& de, qint64& ate) {
        if (relogio_.isValid()) {
            const qint64 ms = std::max<qint64>(relogio_.elapsed(), 1);
            // At most four times larger or smaller at each step: one slow statement is not
            // taken for a slow server.
            const qint64 menor = std::max(tamanho_ / 4, minimo_);
            tamanho_ = std::clamp(tamanho_ * kAlvoMs / ms, menor, std::max(menor, std::min(tamanho_ * 4, kMaximo)));
        }
        if (proximo_ >= fim_) return false;
        de = proximo_;
        ate = proximo_ = std::min(fim_, proximo_ + tamanho_);
        relogio_.start();
        return true;
    }
    // The range just given was taken only up to `ate` (whole groups, say): the next begins there.
    void ateAqui(qint64 ate) {
        proximo_ = ate;
        relogio_.start();
    }

private:
    static constexpr qint64 kMinimo = 64, kMaximo = 2000000;
    qint64 proximo_, fim_, tamanho_, minimo_;
    QElapsedTimer relogio_;
};

}  // namespace quelvar::db
