#pragma once
// The window an upgrade step shows while it works: what it is doing, that it may take
// minutes, and how far it is. It has no button: the step cannot be cancelled halfway by
// the user, and closing the window would not stop it.
#include "atualizacoes.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class QCloseEvent;

namespace quelvar {

class frmProgressoAtualizacao : public QWidget {
    Q_OBJECT
public:
    frmProgressoAtualizacao();
    QLabel* lblAviso;
    QLabel* lblParte;
    QProgressBar* pbProgresso;
    QLabel* lblTempo;  // how long the part's statement has run, while it runs
    QLabel* lblEspera;  // that it waits for a table another workstation holds, while it does

    // Shows the window (centred) with part `parte` of `partes` and lets it paint.
    void mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total);
    // "Tempo decorrido: m:ss" of the statement running now, and lets the window paint.
    void mostraTempo(qint64 segundos);
    // That the part's statement waits for another workstation: try `tentativa` of `tentativas`.
    void mostraEspera(int tentativa, int tentativas);

protected:
    void closeEvent(QCloseEvent* e) override;
};

// The seam's implementation: the window above, created on the first report and unloaded
// when the step ends.
class ProgressoAtualizacaoQt : public ProgressoAtualizacao {
public:
    void mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) override;
    void decorrido(qint64 segundos) override;
    void aguardando(int tentativa, int tentativas) override;
    void fecha() override;
};

}  // namespace quelvar
