#pragma once
// The upgrade steps' progress as a test sees it: every report recorded, and the step
// stopped at a chosen report, as a workstation switched off halfway would stop it.
#include "atualizacoes.h"

#include <QList>
#include <QString>
#include <functional>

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
    // Or the first report for which this says true.
    std::function<bool(const ProgressoMostrado&)> pararQuando;
    // Each elapsed time told while a statement ran, with the part shown then; and what the
    // test does on each (the test's own other workstation, say).
    struct Decorrido {
        QString oQue;
        qint64 segundos = 0;
    };
    QList<Decorrido> decorridos;
    std::function<void()> aoDecorrer;

    void mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) override {
        mostrados.append({oQue, parte, partes, feito, total});
        if (pararEm > 0 && mostrados.size() == pararEm) throw AtualizacaoInterrompida{};
        if (pararQuando && pararQuando(mostrados.last())) throw AtualizacaoInterrompida{};
    }
    void decorrido(qint64 segundos) override {
        decorridos.append({mostrados.isEmpty() ? QString() : mostrados.last().oQue, segundos});
        if (aoDecorrer) aoDecorrer();
    }
    // Each time a statement was said to wait for another workstation: the part shown then
    // and the try.
    struct Espera {
        QString oQue;
        int tentativa = 0, tentativas = 0;
    };
    QList<Espera> esperas;
    void aguardando(int tentativa, int tentativas) override {
        esperas.append({mostrados.isEmpty() ? QString() : mostrados.last().oQue, tentativa, tentativas});
    }
    void fecha() override { ++fechamentos; }
};

}  // namespace quelvar::teste
