/*
 * Collects expense lines in memory, shows them in a grid with their total, and writes them in one
 * call when the user saves. Adicionar checks the boxes and appends to linhas_ and to the grid
 * together; Salvar hands linhas_ to GravaDespesas. By default the lines go to the account in Tag.
 * After CarregaCheque the window is tied to one payment: the total must equal that payment, the
 * payment window must still confirm it, and it is told the resulting credit before this window
 * closes.
 */
#include "frmDespesa.h"

#include "comportamento_janelas.h"
#include "frm_cheque_despesas.h"
#include "janela_cheque.h"
#include "seletores_ui.h"
#include "teclas.h"

#include "banco.h"
#include "datas.h"
#include "formatos.h"
#include "janelas.h"
#include "livro_caixa.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

namespace quelvar {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

// An amount typed with at least one digit, rounded to the cent; nullopt otherwise.
std::optional<Moeda> valorDaLinha(const QString& texto) {
    QString t = texto.trimmed();
    // The sign stands before the currency mark in a formatted negative, so the mark is cut out and
    // the sign kept: "-R$5,00" becomes "-5,00".
    if (t.startsWith(QStringLiteral("-R$"))) t = QLatin1Char('-') + t.mid(3);
    // An empty box or a lone currency mark has no digit and counts as no amount, not as zero.
    if (!std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) return std::nullopt;
    try {
        return Moeda::deTexto(t, 2);
    } catch (const std::overflow_error&) {
        // An amount too large for Moeda is treated like a missing one, so Adicionar refuses it
        // with the same message.
        return std::nullopt;
    }
}

}  // namespace

frmDespesa& frmDespesa::Aberta() {
    // A closed window can still be registered, with its old lines and cheque data. It is unloaded
    // first, so that obter does not hand that state to the next caller.
    if (auto* w = qobject_cast<frmDespesa*>(Janelas::achar(Janelas::nome<frmDespesa>())); w && w->fechada())
        Janelas::descarregar<frmDespesa>();
    return Janelas::obter<frmDespesa>();
}

frmDespesa::frmDespesa() {
    setWindowTitle(QStringLiteral("Descrição da Despesa"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* g = new QGridLayout(this);
    auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    cbDesp = new QComboBox(this);
    cbDesp->setObjectName(QStringLiteral("cbDesp"));
    cbDesp->setMinimumWidth(320);
    txValor = caixa("txValor");
    ValidaTeclas(txValor, TeclasAceitas::Valores);
    txData = caixa("txData");
    txData->setMaxLength(10);
    ValidaTeclas(txData, TeclasAceitas::Numeros);
    txDocto = caixa("txDocto");
    txLanc = caixa("txLanc");
    txLanc->setMaxLength(10);
    ValidaTeclas(txLanc, TeclasAceitas::Numeros);
    txDescr = caixa("txDescr");
    cmdAdd = new QPushButton(QStringLiteral("Adicionar"), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    lbCh = rotulo("Total do Cheque:");
    lbCh->setObjectName(QStringLiteral("lbCh"));
    lbCheque = rotulo("");
    lbCheque->setObjectName(QStringLiteral("lbCheque"));
    lbDesp = rotulo("");
    lbDesp->setObjectName(QStringLiteral("lbDesp"));
    cmdSave = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));

    g->addWidget(rotulo("Despesa:"), 0, 0);
    g->addWidget(cbDesp, 0, 1, 1, 3);
    g->addWidget(rotulo("Valor:"), 1, 0);
    g->addWidget(txValor, 1, 1);
    g->addWidget(rotulo("Vencimento: "), 1, 2);
    g->addWidget(txData, 1, 3);
    g->addWidget(rotulo("Documento:"), 2, 0);
    g->addWidget(txDocto, 2, 1);
    g->addWidget(rotulo("Data Lançamen.: "), 2, 2);
    g->addWidget(txLanc, 2, 3);
    g->addWidget(rotulo("Descrição"), 3, 0);
    g->addWidget(txDescr, 3, 1, 1, 2);
    g->addWidget(cmdAdd, 3, 3);
    g->addWidget(lbCh, 4, 0);
    g->addWidget(lbCheque, 4, 1);
    g->addWidget(rotulo("Total das Despesas:"), 4, 2);
    g->addWidget(lbDesp, 4, 3);

    grade_ = new GradeTextos(this);
    grade_->defineColunas({QStringLiteral("Despesa"), QStringLiteral("Valor"), QStringLiteral("Subtotal"),
                           QStringLiteral("Vencimento"), QStringLiteral("Data Lanc"), QStringLiteral("Documento"),
                           QStringLiteral("Descrição")});
    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setModel(grade_);
    vg1->setFont(FonteGrade());
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->verticalHeader()->setDefaultSectionSize(18);
    vg1->setMinimumSize(620, 200);
    g->addWidget(vg1, 5, 0, 1, 4);
    g->addWidget(cmdSave, 6, 3);

    lbCh->hide();
    lbCheque->hide();
    // The Tag property mirrors the mode: "0" for plain lines, "1" once CarregaCheque has run.
    // Salvar itself decides by cheque_.
    cmdSave->setProperty("Tag", QStringLiteral("0"));
    lbCheque->setText(MostraMoeda(Moeda{}));
    mostraTotal();
    carregaDespesas(true);
    txLanc->setText(textoData(relogio().hoje()));

    connect(cmdAdd, &QPushButton::clicked, this, &frmDespesa::Adicionar);
    connect(cmdSave, &QPushButton::clicked, this, &frmDespesa::Salvar);
    FiltraControles(this, this);
    EscFecha(this);
    // The lines added are typed work too, though their boxes were emptied.
    PerguntaAntesDeFechar(this, kPerguntaDescartar, [this] { return TemDigitacao(this) || !linhas_.isEmpty(); });
}

// Fills the choice with the texts of the expenses and keeps each historico_id as item data, which
// Adicionar reads back. On a database error the message is shown and the window stays usable.
void frmDespesa::carregaDespesas(bool categoria1) {
    cbDesp->clear();
    try {
        for (const EntradaDespesa& e : CarregaDespesasEscolha(categoria1)) cbDesp->addItem(e.texto, id64(e.historico_id));
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
    }
    // A combo box selects its first item by itself when it is filled. Resetting to -1 forces a
    // deliberate choice, which Adicionar checks for.
    cbDesp->setCurrentIndex(-1);
}

Moeda frmDespesa::totalLinhas() const {
    Moeda t;
    // Each valor was rounded to the cent before it was added, so the sum matches the amounts
    // shown: 60,00 and 40,00 give 100,00. Without lines the result is zero.
    for (const LinhaDespesa& l : linhas_) t += l.valor;
    return t;
}

void frmDespesa::mostraTotal() { lbDesp->setText(MostraMoeda(totalLinhas())); }

// List and grid are emptied together because they must describe the same lines. The cheque data
// and the typed boxes are left alone.
void frmDespesa::LimpaLinhas() {
    linhas_.clear();
    grade_->limpa();
    mostraTotal();
}

// Switches the window to cheque mode by storing the amount, account and date that Salvar later
// compares and passes on. Lines already added stay; LimpaLinhas is the call that removes them.
void frmDespesa::CarregaCheque(Moeda Valor, qint64 Conta, const QDate& Data_ch) {
    lbCheque->setText(MostraMoeda(Valor));
    lbCheque->show();
    lbCh->show();
    cmdSave->setText(QStringLiteral("Emitir Pagamento e Salvar"));
    cmdSave->setProperty("Tag", QStringLiteral("1"));
    cheque_ = true;
    valorCheque_ = Valor;
    contaCheque_ = Conta;
    dataCheque_ = Data_ch;
    txLanc->setText(textoData(Data_ch));
    // The box is locked on the payment's date, so every line added from here on is posted on that
    // day.
    txLanc->setEnabled(false);
    Tag = QString::number(Conta);
    // Reloads the choice with the other set of expenses, which also drops the current selection.
    carregaDespesas(false);
}

// Checks posting date, amount and expense in that order and stops at the first failure, leaving
// the boxes as typed. The expense text is fetched before anything is appended, so a database error
// changes neither linhas_ nor the grid.
void frmDespesa::Adicionar() {
    if (txLanc->text().size() < 2 || !lerDataDigitada(txLanc->text()).isValid()) {
        MsgBox(QStringLiteral("coloque uma data de lançamento válida"), Icone::Exclamacao, kAtencao);
        return;
    }
    const std::optional<Moeda> valor = valorDaLinha(txValor->text());
    // Zero is refused, and so is an amount that rounds to zero; a negative amount passes.
    if (!valor || *valor == Moeda{}) {
        MsgBox(QStringLiteral("Coloque o valor do Lançamento"), Icone::Exclamacao, kAtencao);
        return;
    }
    if (cbDesp->currentIndex() < 0) {
        MsgBox(QStringLiteral("Escolha a despesa."), Icone::Exclamacao, kAtencao);
        return;
    }
    const qint64 historico = cbDesp->currentData().toLongLong();
    std::optional<QString> texto;
    try {
        texto = TextoDespesa(historico);
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    // The expense was in the list but yields no text now, so it is handled as if none had been
    // chosen.
    if (!texto) {
        MsgBox(QStringLiteral("Escolha a despesa."), Icone::Exclamacao, kAtencao);
        return;
    }
    LinhaDespesa l;
    l.historico_id = historico;
    l.valor = *valor;
    l.vencimento = lerDataDigitada(txData->text());
    l.data_lanc = lerDataDigitada(txLanc->text());
    l.docto = txDocto->text();
    l.descricao = txDescr->text();
    linhas_.append(l);
    grade_->suspendeDesenho();
    // The values must stand in the order given to defineColunas; the row's key is the
    // historico_id.
    grade_->adiciona({*texto, MostraMoeda(l.valor), QString(), txData->text(), txLanc->text(), l.docto, l.descricao},
                     historico);
    grade_->retomaDesenho();
    AjustaColunas(vg1, *grade_, 15);
    mostraTotal();
    // Back to zero, so pressing the button again without a new amount is refused. Expense and
    // dates stay for the next line.
    txValor->setText(MostraMoeda(Moeda{}));
    txDocto->clear();
    txDescr->clear();
}

void frmDespesa::Salvar() {
    if (!cheque_) {
        try {
            GravaDespesas(linhas_, Tag.toLongLong(), nullptr);
        } catch (const db::Erro& e) {
            MostraErroPagamento(e.texto());
            return;
        }
        close();
        return;
    }
    // Both sides are compared in whole cents. For a cheque of 100,00, lines of 60,00 and 40,00
    // pass, while 60,00 and 39,99 are refused.
    if (ArredondaCentavos(valorCheque_) != ArredondaCentavos(totalLinhas())) {
        MsgBox(QStringLiteral("O total das despesas não confere com o total do cheque."), Icone::Exclamacao, kAtencao);
        return;
    }
    auto* pagamento = qobject_cast<frm_cheque_despesas*>(Janelas::achar(Janelas::nome<frm_cheque_despesas>()));
    // The payment window is asked again at this moment, since it may have been closed or edited
    // while the lines were typed. No window and no matching payment both end in the same message.
    // Past that check, pagamento cannot be null.
    const std::optional<Pagamento> p =
        pagamento ? pagamento->PagamentoAEmitir(valorCheque_, contaCheque_, dataCheque_) : std::nullopt;
    if (!p) {
        MsgBox(QStringLiteral("O pagamento foi alterado. Pressione Emitir novamente."), Icone::Exclamacao, kAtencao);
        return;
    }
    // Disabled during the write so that a second click cannot book the payment twice; a failure
    // enables it again for another try.
    cmdSave->setEnabled(false);
    qint64 credito = 0;
    try {
        credito = GravaDespesas(linhas_, contaCheque_, &*p);
    } catch (const db::Erro& e) {
        cmdSave->setEnabled(true);
        MostraErroPagamento(e.texto());
        return;
    }
    cmdSave->setEnabled(true);
    // Runs only after GravaDespesas has succeeded, because it needs the credit that the write
    // returned.
    pagamento->EmitirPag(credito);
    close();
}

bool frmDespesa::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        if (codigo != 0 && (o == txData || o == txLanc) && SoNumeros(codigo) == 0) return true;
        if (codigo != 0 && o == txValor && SoValores(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && (o == txData || o == txLanc) && !fechada_ && !saindo_ &&
               saidaDeVerdade(e)) {
        saindo_ = true;
        auto* c = static_cast<QLineEdit*>(o);
        // An empty box stays empty, which lets the due date be left out. saindo_ ignores a further
        // FocusOut raised while DiaUtil is at work.
        if (!c->text().isEmpty()) c->setText(DiaUtil(c->text()));
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void frmDespesa::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the window is hidden: hiding takes the focus from a date box, and eventFilter
    // must not rewrite it then.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
    emit encerrada();
}

}  // namespace quelvar
