#pragma once
// The upgrade steps' progress as a test sees it: every report recorded, and the step
// stopped at a chosen report, as a workstation switched off halfway would stop it.
#include "atualizacoes.h"

#include <QList>
#include <QString>

namespace quelvar::teste {

struct ProgressoMostrado {
    QString oQue;
    int parte = 0;
    int partes = 0;
    qint64 feito = 0;
    qint64 total = 0;
};

// Thrown by ProgressoRoteiro at the report `pararEm`.
struct AtualizacaoInterrompida {};

class ProgressoRoteiro : public ProgressoAtualizacao {
public:
    ProgressoRoteiro() { instalarProgressoAtualizacao(this); }
    ~ProgressoRoteiro() override { instalarProgressoAtualizacao(nullptr); }
    ProgressoRoteiro(const ProgressoRoteiro&) = delete;
    ProgressoRoteiro& operator=(const ProgressoRoteiro&) = delete;

    QList<ProgressoMostrado> mostrados;
    int fechamentos = 0;
    // The report (from 1) at which the step is stopped; 0: never.
    int pararEm = 0;

    void mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) override {
        mostrados.append({oQue, parte, partes, feito, total});
        if (pararEm > 0 && mostrados.size() == pararEm) throw AtualizacaoInterrompida{};
    }
    void fecha() override { ++fechamentos; }
};

}  // namespace quelvar::teste
