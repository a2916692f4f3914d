#pragma once
// A process launcher that starts nothing and records what it was asked to start.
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

}  // namespace quelvar::teste
