#pragma once
// A process launcher that starts nothing and records what it was asked to start, and one
// that starts programs for real and records what it started.
#include "lancador.h"

#include <QList>

namespace quelvar::teste {

struct ProgramaIniciado {
    QString programa;
    QStringList argumentos;
    EstiloJanela estilo;
    QStringList ambienteExtra;
};

class LancadorFalso : public Lancador {
public:
    LancadorFalso() { instalarLancador(this); }
    ~LancadorFalso() override { instalarLancador(nullptr); }

    // Process id handed back by iniciar; 0 makes every start fail.
    qint64 pid = 4242;
    // Exit status handed back by esperar.
    int status = 0;

    QList<ProgramaIniciado> iniciados;
    QList<qint64> esperados;

    qint64 iniciar(const QString& programa, const QStringList& argumentos, EstiloJanela estilo,
                   const QStringList& ambienteExtra = {}) override {
        iniciados.append({programa, argumentos, estilo, ambienteExtra});
        return pid;
    }
    int esperar(qint64 p) override {
        esperados.append(p);
        return status;
    }
};

// Starts programs for real, whatever launcher was installed before, and records them.
class LancadorRepassa : public Lancador {
public:
    LancadorRepassa() : anterior_(&lancador()) {
        instalarLancador(nullptr);
        real_ = &lancador();
        instalarLancador(this);
    }
    ~LancadorRepassa() override { instalarLancador(anterior_ == real_ ? nullptr : anterior_); }
    qint64 iniciar(const QString& programa, const QStringList& argumentos, EstiloJanela estilo,
                   const QStringList& ambienteExtra = {}) override {
        programas << programa;
        argumentosDados << argumentos;
        const qint64 pid = real_->iniciar(programa, argumentos, estilo, ambienteExtra);
        pids << pid;
        return pid;
    }
    int esperar(qint64 pid) override { return real_->esperar(pid); }

    QStringList programas;
    QList<QStringList> argumentosDados;
    QList<qint64> pids;

private:
    Lancador* anterior_;
    Lancador* real_ = nullptr;
};

}  // namespace quelvar::teste
