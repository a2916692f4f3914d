/*
 * Asks for a period and two options, builds the report's records from the database and writes them
 * as a text file. The button handler locks itself and calls GeraSerasa, which checks the dates,
 * asks for the target name, reads, and then writes a working file before the chosen one. The steps
 * before the writing can each end the run with a message, and the files are untouched until the
 * report is complete. The event filter keeps the two date boxes to accepted keys and passes their
 * text through DiaUtil on leaving.
 */
#include "frmSerasa.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janela_risco.h"
#include "janelas.h"
#include "menu.h"
#include "pastas.h"
#include "prompter.h"
#include "relato_serasa.h"
#include "relogio.h"
#include "seletores_ui.h"
#include "teclas.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

namespace quelvar {

namespace {

// Written beside the target and renamed over it: a failure leaves no half-written file.
QString grava(const QString& caminho, const QByteArray& bytes) {
    QSaveFile f(caminho);
    // Opening, writing the full length and committing must all succeed; an empty result means
    // success. Without the commit the temporary file is discarded and an existing target keeps its
    // content.
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return {};
    return QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(caminho) +
           QStringLiteral(": ") + f.errorString();
}

}  // namespace

frmSerasa::frmSerasa() {
    preparaJanelaRisco(this, QStringLiteral("Comunicação com Serasa"));
    auto* g = new QGridLayout(this);
    // Computed once, so both boxes start with the same day and the default period is a single
    // date.
    const QString hoje = DiaUtil(textoData(relogio().hoje()));
    const auto data = [&](const char* nome) {
        auto* e = new QLineEdit(hoje, this);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(10);
        e->setFixedWidth(90);
        e->installEventFilter(this);
        return e;
    };
    TxOperacao_data_2_ini = data("TxOperacao_data_2_ini");
    TxOperacao_data_2_fim = data("TxOperacao_data_2_fim");
    ckcorrecao = new QCheckBox(QStringLiteral("Arquivo de Correção"), this);
    ckcorrecao->setObjectName(QStringLiteral("ckcorrecao"));
    ckmes = new QCheckBox(QStringLiteral("Arquivo Mensal"), this);
    ckmes->setObjectName(QStringLiteral("ckmes"));
    cmdGerar = new QPushButton(QStringLiteral("Gerar Arquivo"), this);
    cmdGerar->setObjectName(QStringLiteral("cmdGerar"));
    lbProgress = new QLabel(QStringLiteral("0"), this);
    lbProgress->setObjectName(QStringLiteral("lbProgress"));
    lbProgress->setMinimumWidth(90);
    g->addWidget(new QLabel(QStringLiteral("Op. Realizada em"), this), 0, 0);
    g->addWidget(TxOperacao_data_2_ini, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Até"), this), 0, 2);
    g->addWidget(TxOperacao_data_2_fim, 0, 3);
    g->addWidget(ckcorrecao, 1, 0, 1, 2);
    g->addWidget(ckmes, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Linhas processadas: "), this), 2, 0);
    g->addWidget(lbProgress, 2, 1);
    g->addWidget(cmdGerar, 2, 2, 1, 2);
    connect(cmdGerar, &QPushButton::clicked, this, &frmSerasa::cmdGerar_Click);
}

QString frmSerasa::arquivoTrabalho() { return PastaUsuario() + QStringLiteral("/serasa_temp.txt"); }

void frmSerasa::cmdGerar_Click() {
    // The disabled button doubles as the running flag, which also stops a direct call to this
    // method while a generation serves events.
    if (!cmdGerar->isEnabled()) return;
    cmdGerar->setText(QStringLiteral("Aguarde..."));
    cmdGerar->setEnabled(false);
    GeraSerasa();
    cmdGerar->setEnabled(true);
    cmdGerar->setText(QStringLiteral("Gerar Arquivo"));
}

bool frmSerasa::GeraSerasa() {
    PedidoRelato p;
    p.inicio = lerDataDigitada(TxOperacao_data_2_ini->text());
    p.fim = lerDataDigitada(TxOperacao_data_2_fim->text());
    // An unreadable or empty date ends the run here, before the user is asked for a file name.
    if (!p.inicio.isValid() || !p.fim.isValid()) {
        MsgBox(QStringLiteral("Informe o período."), Icone::Exclamacao);
        return false;
    }
    p.correcao = ckcorrecao->isChecked();
    p.mensal = ckmes->isChecked();
    p.hoje = relogio().hoje();
    // Asked before the long read. An empty name does not stop the run: the text is then left in
    // the working file.
    const QString escolhido = prompter().salvarArquivo(QString(), QString(), QStringLiteral("Arquivo de Texto (*.txt)"));

    lbProgress->setText(QStringLiteral("Aguarde..."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the label and cursor appear before the read begins. User input is held back, so no
    // click or key can change the boxes or close the window in the middle.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Relato r;
    try {
        r = MontaRelato(strConn, p, [this](qint64 n) {
            lbProgress->setText(QString::number(n));
            // Serving events for each line would slow the run, so the label is redrawn at
            // multiples of 64: after 64, 128, 192 and so on, while the lines between merely set
            // its text.
            if (n % 64 == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const db::Erro& e) {
        // The cursor is restored on this path too, before the message, since the method returns
        // from here.
        QApplication::restoreOverrideCursor();
        db::fecharConexoes();
        MostraErroBanco(e);
        return false;
    }
    QApplication::restoreOverrideCursor();
    // A refusal is a normal answer of the report and not a database error: its text is shown and
    // neither file is written.
    if (!r.recusa.isEmpty()) {
        MsgBox(r.recusa, Icone::Exclamacao);
        return false;
    }
    const QByteArray bytes = TextoRelato(r.registros);
    // The working file comes first and needs its folder; if either fails, the chosen target is not
    // touched. The working file is removed once the chosen one is committed, so when that second
    // write fails the text can still be found there.
    QString erro = CriaPastaPrivada(PastaUsuario()) ? grava(arquivoTrabalho(), bytes)
                                                     : QStringLiteral("Não foi possível criar a pasta ") +
                                                           QDir::toNativeSeparators(PastaUsuario());
    if (erro.isEmpty() && !escolhido.isEmpty()) {
        erro = grava(escolhido, bytes);
        if (erro.isEmpty()) QFile::remove(arquivoTrabalho());
    }
    if (!erro.isEmpty()) {
        MsgBox(erro, Icone::Critico);
        return false;
    }
    lbProgress->setText(QStringLiteral("Concluido!"));
    return true;
}

bool frmSerasa::eventFilter(QObject* o, QEvent* e) {
    const bool data = o == TxOperacao_data_2_ini || o == TxOperacao_data_2_fim;
    if (data && e->type() == QEvent::KeyPress) {
        qint16 codigo = codigoTecla(static_cast<QKeyEvent*>(e));
        // A key without a code passes, and one that SoNumeros turns into 0 is swallowed before the
        // box sees it.
        if (codigo != 0 && SoNumeros(codigo) == 0) return true;
    } else if (data && e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        auto* caixa = static_cast<QLineEdit*>(o);
        // The flag set above makes a focus loss caused by that message skip this branch, which
        // would otherwise run again inside itself. The event still goes on to the box afterwards.
        caixa->setText(DiaUtil(caixa->text()));
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void frmSerasa::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before hiding, because hiding takes the focus from a date box and eventFilter would
    // otherwise adjust the date, perhaps with a message, in a window that is closing.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
