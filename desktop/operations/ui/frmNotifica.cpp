/*
 * Produces the purchase or endorsement notices of an operation by calling report targets by name
 * through RegistroAlvos. A button click has sacados load the drawees of the summary's operation,
 * then walks that list, running one target per drawee and asking between two of them whether to go
 * on; the sequential letters skip that question. cabecalhoDigitado_ links typing to closing: a
 * typed heading sets it, a notice made from the buttons or a heading looked up clears it, and
 * closing asks first while it is set. GerarNot is a separate path that takes its operation as an
 * argument.
 */
#include "frmNotifica.h"

#include "alvos.h"
#include "banco.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "notificacoes_operacao.h"
#include "pastas.h"
#include "prompter.h"
#include "teclas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>

namespace quelvar {
namespace {

// Joined with a method's name to form the target, both when testing that it is installed and when
// calling it.
const QString kRelatorio = QStringLiteral("frmRelatorioHTML.");
// The plain-text purchase letter, printed straight.
const QString kCartaSequencial = QStringLiteral("frm_notificacao_compra.carrega_notificacao_compra");
const QString kProximo = QStringLiteral("deseja ir para o próximo sacado?");

}  // namespace

// The text is only shown in the confirmation before the sequential letters; it does not select a
// printer. The <CPF/CNPJ> part is shown literally, standing for the document that differs from
// letter to letter.
QString ImpressoraNotificacao() {
    const QPrinterInfo padrao = QPrinterInfo::defaultPrinter();
    if (!padrao.isNull()) return padrao.printerName();
    // Without a printer each drawee's letter becomes its own PDF.
    return PastaUsuario() + QStringLiteral("/NotificacaoCompra_<CPF/CNPJ>.pdf");
}

frmNotifica::frmNotifica() {
    setWindowTitle(QStringLiteral("Notificações"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout(this);
    g->setSizeConstraint(QLayout::SetFixedSize);
    const auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    const auto marca = [this](const char* nome, const QString& texto) {
        auto* c = new QCheckBox(texto, this);
        c->setObjectName(QLatin1String(nome));
        return c;
    };
    const auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    Label1 = new QLabel(QStringLiteral("Cabeçalho:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txCabecalho = caixa("txCabecalho");
    txCabecalho->setMinimumWidth(360);
    Label2 = new QLabel(QStringLiteral("Operação Nº:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txOpe = caixa("txOpe");
    ValidaTeclas(txOpe, TeclasAceitas::Numeros);
    Check1 = marca("Check1", QStringLiteral("Anuência do Cliente"));
    checklote = marca("checklote", QStringLiteral("Impressão em Lote"));
    Check2 = marca("Check2", QStringLiteral("Impressão Seqüencial Automatica"));
    cmdCompra = botao("cmdCompra", QStringLiteral("Compra"));
    CmdEndosso = botao("CmdEndosso", QStringLiteral("Endosso"));
    g->addWidget(Label1, 0, 0);
    g->addWidget(txCabecalho, 0, 1, 1, 2);
    g->addWidget(Label2, 1, 0);
    g->addWidget(txOpe, 1, 1);
    g->addWidget(Check1, 2, 1, 1, 2);
    g->addWidget(checklote, 3, 1, 1, 2);
    g->addWidget(Check2, 4, 1, 1, 2);
    g->addWidget(cmdCompra, 5, 1);
    g->addWidget(CmdEndosso, 5, 2);

    // A way of output whose notices are not installed cannot be chosen.
    Check2->setEnabled(RegistroAlvos::disponivel(kCartaSequencial));
    cmdCompra->setEnabled(RegistroAlvos::disponivel(kRelatorio + QStringLiteral("notificacao_compra")));
    CmdEndosso->setEnabled(RegistroAlvos::disponivel(kRelatorio + QStringLiteral("notificacao_endosso")));

    // The two signals differ on purpose. textChanged also fires when code fills txOpe, so the
    // heading follows either way; textEdited fires for the user's typing alone, so the setText in
    // atualizaCabecalho does not mark the heading as typed.
    connect(txOpe, &QLineEdit::textChanged, this, &frmNotifica::atualizaCabecalho);
    connect(txCabecalho, &QLineEdit::textEdited, this, [this] { cabecalhoDigitado_ = true; });
    connect(cmdCompra, &QPushButton::clicked, this, &frmNotifica::cmdCompra_Click);
    connect(CmdEndosso, &QPushButton::clicked, this, &frmNotifica::CmdEndosso_Click);
    FiltraControles(this, this);
    EscFecha(this);
    // A heading the user wrote is the letters' text; the operation box only drives it.
    PerguntaAntesDeFechar(this, kPerguntaDescartar, [this] { return cabecalhoDigitado_; });
}

// Runs at every change of the box: typing 12 looks up "1" and then "12". An empty box or an
// operation without a heading leaves the present text and its flag alone, while a heading found
// replaces even one the user typed.
void frmNotifica::atualizaCabecalho() {
    if (txOpe->text().isEmpty()) return;
    try {
        if (const auto c = CabecalhoNotificacao(strConn, txOpe->text())) {
            txCabecalho->setText(*c);
            cabecalhoDigitado_ = false;
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

// True means that nothing failed, not that there are drawees. Without the summary window, or when
// its label holds no number, the list stays empty and the caller's loop simply does not run. A
// label of " 1520 " gives 1520; an empty one fails the conversion.
bool frmNotifica::sacados(QStringList& lista) {
    lista.clear();
    // Always the summary's operation, whatever txOpe holds.
    QWidget* resumo = Janelas::achar(QStringLiteral("frm_resop"));
    const auto* rotulo = resumo ? resumo->findChild<QLabel*>(QStringLiteral("lboperacao_id")) : nullptr;
    bool ok = false;
    const qint64 operacao = rotulo ? rotulo->text().trimmed().toLongLong(&ok) : 0;
    if (!ok) return true;
    try {
        lista = SacadosNotificacao(strConn, operacao);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return false;
    }
    return true;
}

// An interruption thrown by the report and a false from chamar come out alike, so the click
// handlers have a single condition for ending their loop.
bool frmNotifica::notifica(const QString& metodo, const QString& sacado) {
    try {
        return RegistroAlvos::chamar(kRelatorio + metodo, {sacado});
    } catch (const NotificacaoInterrompida&) {
        return false;
    }
}

void frmNotifica::cmdCompra_Click() {
    QStringList lista;
    // The sequential tick is looked at first and wins over the other two: checklote and Check1
    // have no effect on this branch.
    if (Check2->isChecked()) {
        // Disabling a checkbox does not untick it, so Check2 can be ticked while its target is
        // unavailable. Testing here ends the click before any question is asked.
        if (!RegistroAlvos::disponivel(kCartaSequencial)) return;
        if (Pergunta(QStringLiteral("A impressora que será utilizada é a : \r\n") + ImpressoraNotificacao() +
                         QStringLiteral("\r\n\r\nConfirma?"),
                     Botoes::YesNo, Icone::Pergunta, QStringLiteral("Continuar?")) != Resposta::Yes)
            return;
        // The drawees are read after the confirmation, so a refused printer costs no query.
        if (!sacados(lista)) return;
        sequencial(lista);
        return;
    }
    if (!sacados(lista)) return;
    // Two ticks choose among four targets: batch and consent both ticked give
    // notificacao_compra_anuencia_lote, consent alone gives notificacao_compra_anuencia, and
    // neither gives notificacao_compra.
    const QString metodo = checklote->isChecked()
                               ? (Check1->isChecked() ? QStringLiteral("notificacao_compra_anuencia_lote")
                                                      : QStringLiteral("notificacao_compra_lote"))
                               : (Check1->isChecked() ? QStringLiteral("notificacao_compra_anuencia")
                                                      : QStringLiteral("notificacao_compra"));
    for (qsizetype i = 0; i < lista.size(); ++i) {
        if (!notifica(metodo, lista[i])) return;
        // Cleared as soon as one notice has been made with the heading, so that closing no longer
        // asks about it even if the user stops before the next drawee.
        cabecalhoDigitado_ = false;
        // Asked only while another drawee follows: with three drawees the question comes after the
        // first and the second, not after the third.
        if (i + 1 < lista.size() &&
            Pergunta(kProximo, Botoes::YesNo, Icone::Nenhum, QStringLiteral("Compra")) != Resposta::Yes)
            return;
    }
}

// Prints the letters one after another without a question; an interruption ends the run. When the
// very first letter is interrupted, the window has not been hidden yet and the user is still in
// front of it.
void frmNotifica::sequencial(const QStringList& lista) {
    for (qsizetype i = 0; i < lista.size(); ++i) {
        try {
            RegistroAlvos::chamar(kCartaSequencial, {lista[i]});
        } catch (const NotificacaoInterrompida&) {
            return;
        }
        cabecalhoDigitado_ = false;
        // The window steps aside while the letters print; it stays loaded with its ticks.
        if (i == 0) hide();
    }
}

// Works like the purchase notices, but checklote is the only tick consulted: consent and
// sequential printing have no endorsement variant here.
void frmNotifica::CmdEndosso_Click() {
    QStringList lista;
    if (!sacados(lista)) return;
    const QString metodo =
        checklote->isChecked() ? QStringLiteral("notificacao_endosso_lote") : QStringLiteral("notificacao_endosso");
    for (qsizetype i = 0; i < lista.size(); ++i) {
        if (!notifica(metodo, lista[i])) return;
        cabecalhoDigitado_ = false;
        if (i + 1 < lista.size() &&
            Pergunta(kProximo, Botoes::YesNo, Icone::Nenhum, QStringLiteral("Endosso")) != Resposta::Yes)
            return;
    }
}

void frmNotifica::GerarNot(double operacao, const QString&) {
    QList<SacadoNotificacaoMdb> lista;
    try {
        // All drawees are read before the first one is written, so a database failure ends the
        // call with nothing written. A fractional part of operacao is dropped by the conversion:
        // 1520.0 becomes 1520.
        lista = LeNotificacoesMdb(strConn, static_cast<qint64>(operacao));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    for (const SacadoNotificacaoMdb& s : lista) {
        // The heading is taken from the box at each turn. A drawee that could not be written ends
        // the run without the question.
        if (!GravaNotificacaoMdb(s, txCabecalho->text())) return;
        if (Pergunta(QStringLiteral("Deseja ir para outro sacado"), Botoes::YesNo, Icone::Pergunta,
                     QStringLiteral("Atenção")) != Resposta::Yes)
            return;
    }
}

bool frmNotifica::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        // Swallows a key in the operation box when SoNumeros turns its code into 0. Keys whose
        // code is already 0 are let through, as are those meant for the other controls.
        if (o == txOpe && codigo != 0 && SoNumeros(codigo) == 0) return true;
    }
    return QWidget::eventFilter(o, e);
}

void frmNotifica::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The sequential letters may have been installed after the window was made.
    Check2->setEnabled(RegistroAlvos::disponivel(kCartaSequencial));
}

void frmNotifica::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
