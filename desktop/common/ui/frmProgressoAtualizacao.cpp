/*
 * Keeps the user informed while a long database step holds the main thread. Reports arrive through
 * ProgressoAtualizacaoQt, which forwards each one to the single window held by Janelas, and the
 * window updates its labels and bar. Since the thread may not return to the event loop for a long
 * time, every report ends by processing events so that the window is painted. A new part clears
 * the time and waiting lines, which later reports fill again.
 */
#include "frmProgressoAtualizacao.h"

#include "janelas.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace quelvar {

namespace {
const QString kTituloJanela = QStringLiteral("Atualização do banco de dados");
const QString kAviso = QStringLiteral(
    "O Quelvar está atualizando o banco de dados. Em um banco grande isto pode levar alguns minutos: não feche o "
    "Quelvar nem desligue o computador.");
const QString kParte = QStringLiteral("Etapa %1 de %2: %3");
const QString kTempo = QStringLiteral("Tempo decorrido: %1:%2");
const QString kEspera =
    QStringLiteral("Outra estação está usando esta tabela: aguardando que ela a libere (tentativa %1 de %2).");
// The bar counts in thousandths of the whole step, whatever units the caller counts its work in.
constexpr int kEscala = 1000;
}  // namespace

// CustomizeWindowHint with a title hint alone gives a title bar without a close button.
frmProgressoAtualizacao::frmProgressoAtualizacao()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setWindowTitle(kTituloJanela);
    setWindowModality(Qt::ApplicationModal);
    lblAviso = new QLabel(kAviso, this);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setWordWrap(true);
    lblParte = new QLabel(this);
    lblParte->setObjectName(QStringLiteral("lblParte"));
    lblParte->setWordWrap(true);
    QFont f = lblParte->font();
    f.setBold(true);
    lblParte->setFont(f);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setRange(0, kEscala);
    lblTempo = new QLabel(this);
    lblTempo->setObjectName(QStringLiteral("lblTempo"));
    lblEspera = new QLabel(this);
    lblEspera->setObjectName(QStringLiteral("lblEspera"));
    lblEspera->setWordWrap(true);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lblAviso);
    l->addWidget(lblParte);
    l->addWidget(pbProgresso);
    l->addWidget(lblTempo);
    l->addWidget(lblEspera);
    resize(460, 190);
}

void frmProgressoAtualizacao::mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) {
    // The description goes in last, so a "%1" inside it is not taken for a place still to be
    // filled.
    lblParte->setText(kParte.arg(parte).arg(partes).arg(oQue));
    lblTempo->clear();
    lblEspera->clear();
    // The whole step on one bar: the parts before this one, and of this one what is done.
    const double dentro = total > 0 ? std::clamp(double(feito) / double(total), 0.0, 1.0) : 0.0;
    // Part 2 of 4 with 50 of 200 done: (1 + 0.25) / 4 = 0.3125, so the bar stands at 312. A total
    // of zero counts as nothing done, and zero parts leave the bar at 0.
    const double todo = partes > 0 ? (std::max(parte - 1, 0) + dentro) / partes : 0.0;
    pbProgresso->setValue(static_cast<int>(todo * kEscala));
    // Centred when it goes from hidden to shown, so later reports leave it where the user moved
    // it.
    if (!isVisible()) {
        if (QScreen* s = QGuiApplication::primaryScreen())
            move(s->availableGeometry().center() - rect().center());
        show();
    }
    // Painted now: the next statement may hold the thread for minutes. Typed keys and
    // clicks are left for later, so nothing else runs in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmProgressoAtualizacao::mostraTempo(qint64 segundos) {
    // The seconds are padded to two digits: 125 seconds show as "2:05".
    lblTempo->setText(kTempo.arg(segundos / 60).arg(segundos % 60, 2, 10, QLatin1Char('0')));
    if (!isVisible()) show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void frmProgressoAtualizacao::mostraEspera(int tentativa, int tentativas) {
    // The waiting line stays until the next call of mostra clears it; a time report does not touch
    // it.
    lblEspera->setText(kEspera.arg(tentativa).arg(tentativas));
    if (!isVisible()) show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A close request can still come from the keyboard or the system, so it is refused here; fecha()
// takes the window away.
void frmProgressoAtualizacao::closeEvent(QCloseEvent* e) { e->ignore(); }

void ProgressoAtualizacaoQt::mostra(const QString& oQue, int parte, int partes, qint64 feito, qint64 total) {
    Janelas::obter<frmProgressoAtualizacao>().mostra(oQue, parte, partes, feito, total);
}

void ProgressoAtualizacaoQt::decorrido(qint64 segundos) {
    Janelas::obter<frmProgressoAtualizacao>().mostraTempo(segundos);
}

void ProgressoAtualizacaoQt::aguardando(int tentativa, int tentativas) {
    Janelas::obter<frmProgressoAtualizacao>().mostraEspera(tentativa, tentativas);
}

void ProgressoAtualizacaoQt::fecha() {
    // obter would create the window, so a step that ended without a report is tested for first.
    if (Janelas::carregada<frmProgressoAtualizacao>()) Janelas::descarregar<frmProgressoAtualizacao>();
}

}  // namespace quelvar
