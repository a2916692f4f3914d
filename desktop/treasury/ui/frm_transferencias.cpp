/*
 * Collects an amount, a date, two accounts and a note, and books them as one transfer. eventFilter
 * drops unwanted keys and tidies the amount and the date when their boxes lose the focus; Salvar
 * does not rely on that and reads and checks everything again. A booking that succeeds ends in a
 * message and close(), while a database error gives the button back for another try. fechada_ and
 * saindo_ keep the focus handling from running during closing or inside itself.
 */
#include "frm_transferencias.h"

#include "comportamento_janelas.h"
#include "seletores_ui.h"
#include "teclas.h"

#include "banco.h"
#include "contas_lista.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "lancamentos.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

namespace {

const QString kPreencha = QStringLiteral("Preencha corretamente os valores");
const QString kPositivo = QStringLiteral("Coloque valor positivo!");

// The amount as typed or as shown ("R$ 1.234,56"); nullopt when it is no number.
std::optional<Moeda> valorDigitado(const QString& texto) {
    // Brings the minus next to the number by cutting out the currency sign: "-R$ 5,00" becomes "-
    // 5,00". A text starting with "R$" goes to Moeda::deTexto as it is, and an overflow_error from
    // there ends as nullopt.
    QString t = texto.trimmed();
    if (t.startsWith(QStringLiteral("-R$"))) t = QLatin1Char('-') + t.mid(3);
    try {
        return Moeda::deTexto(t);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

}  // namespace

frm_transferencias::frm_transferencias() {
    setWindowTitle(QStringLiteral("Transferir"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout(this);
    auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    tx_valor = caixa("tx_valor");
    ValidaTeclas(tx_valor, TeclasAceitas::Valores);
    Text1 = caixa("Text1");
    Text1->setMaxLength(10);
    ValidaTeclas(Text1, TeclasAceitas::Valores);
    cmbContas = new QComboBox(this);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    cmbContas2 = new QComboBox(this);
    cmbContas2->setObjectName(QStringLiteral("cmbContas2"));
    txobserva = caixa("txobserva");
    txobserva->setMaxLength(50);
    Command1 = new QPushButton(QStringLiteral("&Salvar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    g->addWidget(new QLabel(QStringLiteral("Valor"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Data de lançamento"), this), 0, 1);
    g->addWidget(tx_valor, 1, 0);
    g->addWidget(Text1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("da conta"), this), 2, 0, 1, 2);
    g->addWidget(cmbContas, 3, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("para a conta"), this), 4, 0, 1, 2);
    g->addWidget(cmbContas2, 5, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("observações"), this), 6, 0, 1, 2);
    g->addWidget(txobserva, 7, 0, 1, 2);
    g->addWidget(Command1, 8, 1);
    connect(Command1, &QPushButton::clicked, this, &frm_transferencias::Salvar);

    // Declared outside the try so that the window is still built after a failed read; both lists
    // then stay empty and Salvar refuses to go on.
    QList<EntradaConta> contas;
    try {
        contas = CarregaListaContas(strConn, QStringLiteral("Orfanato"));
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
    for (QComboBox* c : {cmbContas, cmbContas2}) {
        c->setMinimumWidth(340);
        for (const EntradaConta& e : contas) c->addItem(e.texto, id64(e.conta_id));
        // Filling a combo box selects its first entry, so the selection is taken off again and the
        // user has to choose both accounts.
        c->setCurrentIndex(-1);
    }
    FiltraControles(this, this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    setFixedSize(sizeHint());
}

// Runs when the amount box is left. An empty or unreadable text stays as typed, a negative amount
// brings the message and the focus back, and a good one is rewritten as money: "1234,56" becomes
// "R$ 1.234,56".
void frm_transferencias::saiValor() {
    if (tx_valor->text().isEmpty()) return;
    const std::optional<Moeda> v = valorDigitado(tx_valor->text());
    if (v && *v < Moeda{}) {
        MsgBox(kPositivo, Icone::Exclamacao, QStringLiteral("Atenção!"));
        tx_valor->setFocus();
        return;
    }
    if (v) tx_valor->setText(MostraMoeda(*v));
}

// Checks go from cheap to specific: empty fields, equal accounts, unreadable amount or date,
// negative amount. Each failure leaves the window open with its contents, and nothing is booked
// before all have passed.
void frm_transferencias::Salvar() {
    if (tx_valor->text().isEmpty() || Text1->text().isEmpty() || cmbContas->currentText().isEmpty() ||
        cmbContas2->currentText().isEmpty() || cmbContas->currentIndex() < 0 || cmbContas2->currentIndex() < 0) {
        MsgBox(kPreencha, Icone::Critico, QStringLiteral("Erro!"));
        return;
    }
    // The accounts are compared by the id stored with each entry, not by the text shown.
    const qint64 de = cmbContas->currentData().toLongLong();
    const qint64 para = cmbContas2->currentData().toLongLong();
    if (de == para) {
        MsgBox(QStringLiteral("Para fazer a transferência você deve selecionar duas contas distintas!"), Icone::Critico,
               QStringLiteral("Atenção!"));
        return;
    }
    // The amount and the date as they stand now, whatever the boxes showed on leaving.
    const std::optional<Moeda> valor = valorDigitado(tx_valor->text());
    const QDate data = lerDataDigitada(Text1->text());
    if (!valor || !data.isValid()) {
        MsgBox(kPreencha, Icone::Critico, QStringLiteral("Erro!"));
        return;
    }
    // Repeated from saiValor because that check only warns: the user can leave the negative amount
    // in the box and still press the button.
    if (*valor < Moeda{}) {
        MsgBox(kPositivo, Icone::Exclamacao, QStringLiteral("Atenção!"));
        return;
    }
    // Off before the booking starts, so that a second click cannot book the same transfer again.
    // Only the error path turns it on; after a success it stays off while the message is up and
    // until the window closes.
    Command1->setEnabled(false);
    try {
        LancaTransferencia({*valor, data, de, para, txobserva->text()});
    } catch (const db::Erro& e) {
        Command1->setEnabled(true);
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    prompter().mensagem(QStringLiteral("Transferência realizada com sucesso!"), Botoes::Ok, Icone::Nenhum,
                        QStringLiteral("Parabéns!"));
    close();
}

bool frm_transferencias::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        // Returning true swallows the key before the box sees it. A code of 0 is let through
        // without asking SoValores.
        if (codigo != 0 && (o == tx_valor || o == Text1) && SoValores(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // saiValor may show a message and set the focus, which causes further focus changes; the
        // flag keeps these from starting the same handling again.
        saindo_ = true;
        if (o == tx_valor) saiValor();
        else if (o == Text1) Text1->setText(DiaUtil(Text1->text()));
        saindo_ = false;
    }
    // A focus loss is handled above but not swallowed, so the box still does its own work on it.
    return QWidget::eventFilter(o, e);
}

void frm_transferencias::closeEvent(QCloseEvent* e) {
    e->accept();
    // Raised first, because hiding takes the focus from a box and could otherwise bring up the
    // message of saiValor on a window being closed.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
