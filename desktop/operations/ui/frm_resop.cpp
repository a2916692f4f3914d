/*
 * Shows one operation, lets its rates and expenses be changed while it is open, and starts its
 * closing, reopening, deletion and documents. The figures live in the model inside resumo_: typed
 * text goes into it, and its change signals bring text, colour and enabled state back to the
 * widgets. monta builds the widgets and must run before vincula, which ties them to the model by
 * name. Pricing goes through CalculaPlanilha, at once when certain boxes are left or F5 is
 * pressed, and through a short timer when the window is shown or uncovered. Other windows are
 * reached by name through RegistroAlvos.
 */
#include "frm_resop.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "estado.h"
#include "exclusao_operacao.h"
#include "fechamento.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "numeros.h"
#include "prompter.h"
#include "relogio.h"
#include "senha.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Names looked up in RegistroAlvos. atualizaJanela tests them to enable a button and the handlers
// use them to open or call the target, so both sides must share one constant. kDigitacao and
// kAbreCliente are called as functions; the others name windows.
const QString kModificaCliente = QStringLiteral("frm_mod_op_clie");
const QString kDetalhes = QStringLiteral("frm_resop_tits");
const QString kDigitacao = QStringLiteral("frm_tit_digitacao.CarregaPlanilha");
const QString kAbreCliente = QStringLiteral("CarregaFichaCliente");
const QString kBordero = QStringLiteral("frmBorderoGerar");
const QString kAditivo = QStringLiteral("frmAditivo");
const QString kNotificacoes = QStringLiteral("frmNotifica");

// Amount boxes: digits, backspace, comma and minus.
const QStringList& camposValor() {
    using namespace campo;
    // Read in two places: eventFilter checks each key typed in these boxes, and monta adds a
    // validator to those that are not read-only. txCustodia, txadval_px and txDespesas are listed
    // but locked, so neither filter touches them.
    static const QStringList c = {txFator,     txF_float,      txaf,        txCustodia,   txadval_px,  txDespesas,
                                  txSubtot_serv, txSubtot_reemb, txdesp_doc, txdesp_check, txdesp_transp, txdesp_outras};
    return c;
}

const QStringList& camposDespesa() {
    using namespace campo;
    // Expense boxes, a subset of camposValor. They are rewritten as a plain number on entry and as
    // money on leaving, and saiCampo prices them itself, which is why camposQuePrecificam leaves
    // them out.
    static const QStringList c = {txdesp_doc, txdesp_check, txdesp_transp, txdesp_outras};
    return c;
}

// Leaving one of these prices the open operation.
const QStringList& camposQuePrecificam() {
    using namespace campo;
    // Some of these are read-only, such as txCustodia and txDespesas. They can still take the
    // focus, and leaving them prices as well.
    static const QStringList c = {txFator,  txF_float,  txaf,          txCustodia,     txData_2,
                                  txadval_px, txsubtot_impostos, txDespesas, txSubtot_serv, txSubtot_reemb};
    return c;
}

// The boxes the user types in; every other box is locked.
const QStringList& camposEditaveis() {
    using namespace campo;
    // novaCaixa takes the read-only flag from this list, so a new input box has to be named here
    // before anyone can type in it.
    static const QStringList c = {txData_2,      txF_float,   txaf,         txFator,       txSubtot_serv, txSubtot_reemb,
                                  txdesp_doc, txdesp_check, txdesp_transp, txdesp_outras, tx_rec};
    return c;
}

// The key code a system key filter sees, or -1 for a key that is no character.
int codigoTecla(const QKeyEvent* k) {
    // Backspace is given its code 8 explicitly, because control characters below 32 are turned
    // away further down.
    if (k->key() == Qt::Key_Backspace) return 8;
    const QString t = k->text();
    // Arrows and function keys carry no text, and Ctrl+letter gives a control character below 32:
    // all yield -1 and pass unfiltered. "ã" gives 227, while "€" (8364) is above 255 and yields
    // -1.
    if (t.size() != 1 || t.at(0).unicode() < 32 || t.at(0).unicode() > 255) return -1;
    return t.at(0).unicode();
}

}  // namespace

frm_resop::frm_resop() {
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // vincula walks the maps that monta fills, so swapping the two would connect nothing.
    monta();
    vincula();
    // Each start of a single-shot timer begins the 50 ms again, so a show followed at once by an
    // activation ends in one pricing, not two.
    debounce_.setSingleShot(true);
    debounce_.setInterval(50);
    connect(&debounce_, &QTimer::timeout, this, [this] {
        // The window may have been hidden during those 50 ms, for instance by DigitacaoTitulos; no
        // pass runs then, and the next show schedules another.
        if (isVisible()) CalculaPlanilha();
    });
    // Only paints and timers run during a pass: a key or click handled there could unload
    // the window under the running pass.
    resumo_.cederEventos = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    // No operation is loaded yet, so this first call disables the close, delete and notification
    // buttons and hides the closed label.
    atualizaJanela();
}

void frm_resop::monta() {
    auto* raiz = new QVBoxLayout(this);
    // The window follows the size its layout asks for and cannot be resized by the user.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    barraMenu = new QMenuBar(this);
    mnudocto = barraMenu->addMenu(QStringLiteral("Documentação"));
    mnudocto->setObjectName(QStringLiteral("mnudocto"));
    mnubdr = mnudocto->addAction(QStringLiteral("Gerar Borderô"));
    mnubdr->setObjectName(QStringLiteral("mnubdr"));
    mnuAditivo = mnudocto->addAction(QStringLiteral("Gerar Aditivo"));
    mnuAditivo->setObjectName(QStringLiteral("mnuAditivo"));
    connect(mnubdr, &QAction::triggered, this, &frm_resop::GeraBordero);
    connect(mnuAditivo, &QAction::triggered, this, &frm_resop::GeraAditivo);
    raiz->setMenuBar(barraMenu);

    auto novaCaixa = [this](const QString& nome, QWidget* pai) {
        auto* e = new QLineEdit(pai);
        // The object name is also the key in caixas_, in the model and in the field lists above.
        // eventFilter, entraCampo and saiCampo find the box's rules by it, so it must match the
        // campo constant.
        e->setObjectName(nome);
        e->setReadOnly(!camposEditaveis().contains(nome));
        e->setFixedWidth(110);
        caixas_.insert(nome, e);
        return e;
    };
    auto novaMarca = [this](const QString& nome, const QString& texto, QWidget* pai) {
        auto* c = new QCheckBox(texto, pai);
        c->setObjectName(nome);
        // Kept by name like the text boxes, so that vincula can connect the check boxes in one
        // loop.
        caixasMarcar_.insert(nome, c);
        return c;
    };
    // A block of captioned boxes, two per row.
    auto bloco = [&](const QString& titulo, const QList<std::pair<QString, QString>>& campos) {
        auto* g = new QGroupBox(titulo, this);
        auto* grade = new QGridLayout(g);
        int i = 0;
        for (const auto& [nome, legenda] : campos) {
            // Each pair takes two grid columns, caption then box. With i = 5 the row is 2, the
            // caption is in column 2 and the box in column 3.
            grade->addWidget(new QLabel(legenda, g), i / 2, (i % 2) * 2);
            grade->addWidget(novaCaixa(nome, g), i / 2, (i % 2) * 2 + 1);
            ++i;
        }
        return std::pair{g, grade};
    };

    using namespace campo;
    // Top strip
    auto* topo = new QHBoxLayout;
    lbNome = new QLabel(this);
    lbNome->setObjectName(QStringLiteral("lbNome"));
    lbFechada = new QLabel(QStringLiteral("Esta operação está fechada!"), this);
    lbFechada->setObjectName(QStringLiteral("lbFechada"));
    lbFechada->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    lboperacao_id = new QLabel(this);
    lboperacao_id->setObjectName(campo::lboperacao_id);
    topo->addWidget(lbNome, 1);
    topo->addWidget(lbFechada);
    topo->addWidget(new QLabel(QStringLiteral("Operação"), this));
    topo->addWidget(lboperacao_id);
    raiz->addLayout(topo);

    auto* meio = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    auto [parametros, gradeParametros] = bloco(QString(), {{txData_2, QStringLiteral("Data Base")},
                                                           {txF_float, QStringLiteral("Float")},
                                                           {txaf, QStringLiteral("A.F.")},
                                                           {txferiados, QStringLiteral(" Feriados")},
                                                           {txPrazo, QStringLiteral("Prazo")},
                                                           {txFator, QStringLiteral("Fator (%)")},
                                                           {txCustodia, QStringLiteral("Custódia $")}});
    // The mask takes digits only and keeps the slashes in place, with "_" marking a digit still to
    // be typed.
    caixas_.value(txData_2)->setInputMask(QStringLiteral("99/99/9999;_"));
    // The seven boxes above fill rows 0 to 3, so the check boxes start at row 4. Two more boxes in
    // the block would run into them.
    gradeParametros->addWidget(novaMarca(campo::cktemp_adic, QStringLiteral("Tempo adicional"), parametros), 4, 0, 1, 2);
    gradeParametros->addWidget(novaMarca(campo::ckfloat_prorata, QStringLiteral("Float Pró Rata"), parametros), 4, 2, 1, 2);
    gradeParametros->addWidget(novaMarca(campo::ck_fds, QStringLiteral("Float final de semana"), parametros), 5, 0, 1, 2);
    gradeParametros->addWidget(novaMarca(campo::ckdias_comp, QStringLiteral("Não contar feriados"), parametros), 5, 2, 1, 2);
    esquerda->addWidget(parametros);

    auto [resultados, gradeResultados] = bloco(QString(), {{txDes, QStringLiteral("Deságio")},
                                                           {tx_liquido, QStringLiteral("Valor Liq Liberado")},
                                                           {txpmc, QStringLiteral("Prazo Real")},
                                                           {txfm, QStringLiteral("Fator Real")},
                                                           {txEfet, QStringLiteral("Tx Efetiva")},
                                                           {txobserva, QStringLiteral("Observações")}});
    esquerda->addWidget(resultados);
    auto planilhados = bloco(QStringLiteral("Dados Planilhados"),
                                                 {{txplanbruto, QStringLiteral("Bruto")},
                                                  {txplanliquido, QStringLiteral("Liq")},
                                                  {txplanqtd, QStringLiteral("Qtd")},
                                                  {txplanpmc, QStringLiteral("Prazo Real")},
                                                  {txplanfm, QStringLiteral("Fator Real")}})
                           .first;
    esquerda->addWidget(planilhados);
    meio->addLayout(esquerda);

    auto* direita = new QVBoxLayout;
    auto* impostos = bloco(QStringLiteral("Cálculo de Impostos"),
                                           {{txPis, QStringLiteral("Pis")},
                                            {txCofins, QStringLiteral("Cofins")},
                                            {txIss, QStringLiteral("ISS")},
                                            {txCsll, QStringLiteral("CSLL")},
                                            {txIrpf, QStringLiteral("IRPF")},
                                            {txsubtot_iof, QStringLiteral("IOF")},
                                            {txCpmf, QStringLiteral("CPMF")},
                                            {txsubtot_impostos, QStringLiteral("Total em impostos")}})
                         .first;
    direita->addWidget(impostos);
    auto* despesas = bloco(QStringLiteral("Cálculo de Despesas"),
                                           {{txSubtot_serv, QStringLiteral("Serviços")},
                                            {txDespesas, QStringLiteral("Despesas")},
                                            {txSubtot_reemb, QStringLiteral("Acertos")},
                                            {txdesp_doc, QStringLiteral("DOC / TED")},
                                            {txdesp_check, QStringLiteral("Checagem")},
                                            {txdesp_transp, QStringLiteral("Transportes")},
                                            {txdesp_outras, QStringLiteral("Outros")},
                                            {tx_rec, QStringLiteral("Recompra")}})
                         .first;
    for (const QString& c : camposDespesa()) caixas_.value(c)->setMaxLength(40);
    direita->addWidget(despesas);
    meio->addLayout(direita);

    auto* terceira = new QVBoxLayout;
    auto [adValorem, gradeAdValorem] = bloco(QStringLiteral("Ad Valorem"), {{txadval_px, QStringLiteral("AdV (%)")},
                                                                           {txAdv, QStringLiteral("Total Adv ($)")}});
    // Row 1 is free because the two boxes of this block share row 0.
    gradeAdValorem->addWidget(novaMarca(campo::ckadval_prorata, QStringLiteral("Pró Rata"), adValorem), 1, 0, 1, 2);
    terceira->addWidget(adValorem);
    auto* titulos = bloco(QStringLiteral("Títulos"), {{txbruto, QStringLiteral("Bruto:")},
                                                                     {txtotal_faturado, QStringLiteral("Vl.Titulos:")},
                                                                     {tx_retido, QStringLiteral("IRRF:")}})
                        .first;
    terceira->addWidget(titulos);
    terceira->addStretch(1);
    meio->addLayout(terceira);
    raiz->addLayout(meio);

    // Direct pointers to check boxes already held in caixasMarcar_; the lookup works only after
    // each novaMarca call above.
    cktemp_adic = caixasMarcar_.value(campo::cktemp_adic);
    ckfloat_prorata = caixasMarcar_.value(campo::ckfloat_prorata);
    ck_fds = caixasMarcar_.value(campo::ck_fds);
    ckdias_comp = caixasMarcar_.value(campo::ckdias_comp);
    ckadval_prorata = caixasMarcar_.value(campo::ckadval_prorata);
    // Disabled boxes still follow the model through mostraCaixaMarcar. Of the five, only ck_fds is
    // left for the user to change.
    cktemp_adic->setEnabled(false);
    ckfloat_prorata->setEnabled(false);
    ckadval_prorata->setEnabled(false);
    ckdias_comp->setEnabled(false);
    ckdias_comp->hide();
    // Shown by the pricing only: hidden with its caption.
    QLineEdit* efet = caixas_.value(txEfet);
    efet->hide();
    // txEfet is the fifth entry of its block (i = 4), which puts its caption at row 2, column 0.
    // Reordering that block would hide another field's caption.
    if (QWidget* rotulo = gradeResultados->itemAtPosition(2, 0) ? gradeResultados->itemAtPosition(2, 0)->widget() : nullptr)
        rotulo->hide();

    auto* botoes = new QHBoxLayout;
    auto botao = [this, botoes](const char* nome, const QString& texto) {
        // The lambda returns the button so that the member pointer can be kept; the object name
        // repeats the member's name.
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        botoes->addWidget(b);
        return b;
    };
    cmdDocto = botao("cmdDocto", QStringLiteral("Documentação"));
    bt_tit = botao("bt_tit", QStringLiteral("Digitação de Titulos"));
    bt_modificar = botao("bt_modificar", QStringLiteral("Modificar dados OP"));
    bt_exclui = botao("bt_exclui", QStringLiteral("Excluir"));
    Command1 = botao("Command1", QStringLiteral("Exibir Detalhes"));
    cmdnot = botao("cmdnot", QStringLiteral("Notificações"));
    bt_fechar = botao("bt_fechar", QStringLiteral("Fechar"));
    raiz->addLayout(botoes);

    connect(cmdDocto, &QPushButton::clicked, this, &frm_resop::Documentacao);
    connect(bt_tit, &QPushButton::clicked, this, &frm_resop::DigitacaoTitulos);
    connect(bt_modificar, &QPushButton::clicked, this, &frm_resop::ModificaDadosOp);
    connect(Command1, &QPushButton::clicked, this, &frm_resop::ExibeDetalhes);
    connect(bt_fechar, &QPushButton::clicked, this, &frm_resop::Fecha);
    connect(bt_exclui, &QPushButton::clicked, this, &frm_resop::Exclui);
    connect(cmdnot, &QPushButton::clicked, this, &frm_resop::Notificacoes);
    // The one user click of "Pró Rata" (disabled, so in practice never) reprices.
    connect(ckadval_prorata, &QCheckBox::clicked, this, [this] { CalculaPlanilha(); });

    // The amount boxes' key filter holds for pasted and dropped text too.
    for (const QString& c : camposValor())
        if (QLineEdit* e = caixas_.value(c); e && !e->isReadOnly()) ValidaTeclas(e, TeclasAceitas::Valores);
    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
    // Expenses and rates typed in an open operation live only here until "Fechar" or a
    // document stores them.
    PerguntaAntesDeFechar(this);
}

// Ties widgets and model both ways by field name, and copies the model's present state into each
// widget once, since signals report only later changes.
void frm_resop::vincula() {
    PlanilhaModelo& m = resumo_.modelo();
    // The normal colours, taken before any box is painted red; mostraCampo starts from this copy
    // each time.
    paleta_ = caixas_.value(campo::txFator)->palette();
    for (auto it = caixas_.cbegin(); it != caixas_.cend(); ++it) {
        const QString nome = it.key();
        // textEdited fires for the user's typing but not for setText, so text written by
        // mostraCampo does not travel back into the model.
        connect(it.value(), &QLineEdit::textEdited, this, [this, nome](const QString& t) {
            resumo_.modelo().definirTexto(nome, t);
        });
        mostraCampo(nome);
    }
    for (auto it = caixasMarcar_.cbegin(); it != caixasMarcar_.cend(); ++it) {
        const QString nome = it.key();
        // toggled also fires when the program sets the mark. The comparison in mostraCaixaMarcar
        // keeps the echo from going round.
        connect(it.value(), &QCheckBox::toggled, this, [this, nome](bool v) { resumo_.modelo().marcar(nome, v); });
        mostraCaixaMarcar(nome);
    }
    connect(&m, &PlanilhaModelo::campoAlterado, this, [this](const QString& nome) {
        mostraCampo(nome);
        // bt_fechar is a button and has no entry in caixas_, so mostraCampo returns early for it.
        // Its change in the model refreshes the whole window state instead.
        if (nome == campo::bt_fechar) atualizaJanela();
    });
    connect(&m, &PlanilhaModelo::caixaAlterada, this, &frm_resop::mostraCaixaMarcar);
}

// Copies one field's text, red mark and enabled state from the model. Names without a text box are
// ignored.
void frm_resop::mostraCampo(const QString& nome) {
    QLineEdit* e = caixas_.value(nome);
    if (!e) return;
    const PlanilhaModelo& m = resumo_.modelo();
    const QString t = m.texto(nome);
    // setText moves the cursor to the end and drops the selection, so it is skipped when the box
    // already shows this text, as it does for the text just typed.
    if (e->text() != t) e->setText(t);
    QPalette p = paleta_;
    // Only the copy is coloured, so a field whose red mark was cleared gets its normal background
    // back.
    if (m.vermelho(nome)) p.setColor(QPalette::Base, Qt::red);
    e->setPalette(p);
    e->setEnabled(m.habilitado(nome));
}

void frm_resop::mostraCaixaMarcar(const QString& nome) {
    QCheckBox* c = caixasMarcar_.value(nome);
    if (c && c->isChecked() != resumo_.modelo().marcado(nome)) c->setChecked(resumo_.modelo().marcado(nome));
}

// Caption, labels, open or closed state and the commands that exist so far.
void frm_resop::atualizaJanela() {
    const bool aberta = resumo_.aberta();
    // Operation 0 stands for nothing loaded; the title and labels then keep what they had.
    if (resumo_.operacao() != 0) {
        setWindowTitle(resumo_.legenda());
        lboperacao_id->setText(QString::number(resumo_.operacao()));
        lbNome->setText(QStringLiteral("Cliente: ") + resumo_.nomeCliente());
        setProperty("tag", QString::number(resumo_.cliente()));
    }
    const bool carregada = resumo_.operacao() != 0;
    // Documentacao and gravaAntesDoDocumento read this label's hidden flag to tell whether the
    // operation is closed, so it must be refreshed after every change of state.
    lbFechada->setVisible(carregada && !aberta);
    bt_fechar->setEnabled(carregada && aberta);
    bt_exclui->setEnabled(carregada);
    // A document item waits for its window; the button pops up their menu. Title entry
    // refuses a closed operation itself.
    mnubdr->setEnabled(RegistroAlvos::ehJanela(kBordero));
    mnuAditivo->setEnabled(RegistroAlvos::ehJanela(kAditivo));
    // One available document is enough to enable the button, since each menu item carries its own
    // state.
    cmdDocto->setEnabled(mnubdr->isEnabled() || mnuAditivo->isEnabled());
    cmdnot->setEnabled(carregada && RegistroAlvos::ehJanela(kNotificacoes));
    bt_tit->setEnabled(RegistroAlvos::disponivel(kDigitacao));
    bt_modificar->setEnabled(RegistroAlvos::ehJanela(kModificaCliente));
    // Needs both the window and its Carrega_tits entry, because ExibeDetalhes uses the two in
    // turn.
    Command1->setEnabled(RegistroAlvos::ehJanela(kDetalhes) &&
                         RegistroAlvos::disponivel(kDetalhes + QStringLiteral(".Carrega_tits")));
}

void frm_resop::CarregaPlanilha(qint64 operacao_id) {
    try {
        if (!resumo_.CarregaPlanilha(operacao_id))
            MsgBox(QStringLiteral("Operação não encontrada ou excluída!"), Icone::Informacao,
                   QStringLiteral("Ilustre Usuário"));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // Runs after a missing operation or an error too, so labels and buttons agree with whatever
    // resumo_ holds then.
    atualizaJanela();
}

void frm_resop::CarregaDigitacao(qint64 operacao_id) { resumo_.CarregaDigitacao(operacao_id); }

// Titles were handled elsewhere or changed: this entry point only prices the operation again, and
// does nothing when it is closed.
void frm_resop::CarregaDigitacao2() { CalculaPlanilha(); }

void frm_resop::CalculaPlanilha() {
    // A direct call makes a waiting timed pass redundant, so that one is dropped first.
    debounce_.stop();
    if (!resumo_.aberta()) return;
    // Counts the passes actually started; calls on a closed operation have already returned.
    ++precificacoes_;
    resumo_.CalculaPlanilha();
}

void frm_resop::agendaPrecificacao() {
    // A closed operation is never scheduled. Repeated calls push the pass back instead of adding
    // more.
    if (resumo_.aberta()) debounce_.start();
}

void frm_resop::DigitacaoTitulos() {
    if (!resumo_.aberta()) {
        MsgBox(QStringLiteral("Não se pode digitar uma operação já fechada"), Icone::Critico, QStringLiteral("Atenção"));
        return;
    }
    // The window is only hidden, not unloaded, so resumo_ stays loaded; showing it again schedules
    // a fresh pricing through showEvent.
    hide();
    RegistroAlvos::chamar(kDigitacao, {id64(resumo_.operacao())});
}

void frm_resop::ModificaDadosOp() {
    // SenhaSupervisor has already said so when the password is wrong.
    if (!SenhaSupervisor()) return;
    QObject* janela = RegistroAlvos::janela(kModificaCliente);
    if (!janela) return;
    MostraJanelaMenu(janela, false);
    // The target window's tag carries the operation number, while this window's own tag carries
    // the client number.
    janela->setProperty("tag", QString::number(resumo_.operacao()));
}

void frm_resop::ExibeDetalhes() {
    // The titles are requested before the window is shown modally, so it does not open on another
    // operation's list.
    RegistroAlvos::chamar(kDetalhes + QStringLiteral(".Carrega_tits"), {id64(resumo_.operacao())});
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kDetalhes))) MostraModal(w);
}

void frm_resop::Notificacoes() {
    // The cast yields null both for an unregistered window and for an object that is no widget;
    // nothing is shown then.
    auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kNotificacoes));
    if (!w) return;
    // The heading follows only a different number; a hidden window keeps its own.
    if (auto* ope = w->findChild<QLineEdit*>(QStringLiteral("txOpe")); ope && ope->text() != lboperacao_id->text())
        ope->setText(lboperacao_id->text());
    MostraModal(w);
}

// FechaOperacao does the closing on resumo_ and calls back for the pricing; FechaJanela decides
// from its result whether this window unloads.
void frm_resop::Fecha() {
    // The pricing of the close is the window's own, so that its fields follow.
    if (FechaJanela(FechaOperacao(resumo_, [this] { CalculaPlanilha(); }))) descarrega();
}

// The lambda lets the deletion open the client's record without knowing this window. Any result
// but Excluida leaves the window open.
void frm_resop::Exclui() {
    const ResultadoExclusao r = ExcluiOperacao(resumo_, [](qint64 id) {
        RegistroAlvos::chamar(kAbreCliente, {id64(id)});
    });
    if (r == ResultadoExclusao::Excluida) descarrega();
}

// Reopens a closed operation after one confirmation. ReabreOperacao reports through its return
// value, the payments list and the refusal text, and the refusal is looked at first.
void frm_resop::Reabre() {
    if (Pergunta(QStringLiteral("Reabir Operação?"), Botoes::YesNo, Icone::Pergunta, QStringLiteral("Reabrir")) !=
        Resposta::Yes)
        return;
    const qint64 id = resumo_.operacao();
    bool reaberta = false;
    QList<PagamentoDaOperacao> pagamentos;
    QString recusa;
    try {
        // Decided from the row under its lock: a window loaded before another workstation
        // reopened or deleted it writes nothing, and then shows what is there now.
        reaberta = ReabreOperacao(strConn, id, relogio().hoje(), &pagamentos, &recusa);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // A refusal explains itself, and the window stays as it was without a reload.
    if (!recusa.isEmpty()) {
        MsgBox(recusa, Icone::Exclamacao, QStringLiteral("Reabrir"));
        return;
    }
    // Nothing was refused, but the row was not closed: the reload replaces the outdated state on
    // screen.
    if (!reaberta) {
        MsgBox(QStringLiteral("Esta operação não está fechada!"), Icone::Informacao, QStringLiteral("Atenção"));
        CarregaPlanilha(id);
        return;
    }
    // The operation is already reopened at this point; the payments are listed as a warning, one
    // per line, and do not stop it.
    if (!pagamentos.isEmpty()) {
        QString texto = kMsgReabertaComPagamentos;
        for (const PagamentoDaOperacao& p : pagamentos) texto += QStringLiteral("\n") + DescrevePagamento(p);
        MsgBox(texto, Icone::Exclamacao, QStringLiteral("Reabrir"));
    }
    // The first load is needed because CalculaPlanilha returns at once while resumo_ still says
    // closed. The second reads the operation again after the pricing.
    CarregaPlanilha(id);
    CalculaPlanilha();
    CarregaPlanilha(id);
}

void frm_resop::Documentacao() {
    // isHidden reports the label's own flag and not whether it is on screen. The menu bar reaches
    // the same items without this check, which is how gravaAntesDoDocumento can meet an open
    // operation.
    if (lbFechada->isHidden()) {
        MsgBox(QStringLiteral("A Operação deve estar fechada para realizar esta operação"), Icone::Informacao,
               QStringLiteral("Atenção"));
        return;
    }
    // At the button's left edge, just below it.
    mnudocto->popup(cmdDocto->mapToGlobal(QPoint(0, cmdDocto->height() + 1)));
}

bool frm_resop::gravaAntesDoDocumento(qint64* operacao) {
    *operacao = lboperacao_id->text().toLongLong();
    // A closed operation has nothing to store, so the document can open straight away.
    if (!lbFechada->isHidden()) return true;
    // Makes the close store the figures and leave the operation open, so the document can read
    // them.
    resumo_.GravarSemFechar = true;
    const ResultadoFechamento r = FechaOperacao(resumo_, [this] { CalculaPlanilha(); });
    // A close that stopped before its figures-only step must not leave the next "Fechar"
    // storing figures only.
    resumo_.GravarSemFechar = false;
    // Only an error stops the document. Any other result lets it open, even when FechaJanela says
    // that this window must go.
    if (r == ResultadoFechamento::Erro) return false;
    if (FechaJanela(r)) descarrega();
    return true;
}

void frm_resop::abreDocumento(const QString& janela) {
    qint64 operacao = 0;
    // The number is copied into a local because this window may be unloaded during the call. From
    // here on no member of the window is used.
    if (!gravaAntesDoDocumento(&operacao)) return;
    QObject* w = RegistroAlvos::janela(janela);
    if (!w) return;
    // The number goes in before the window is shown; a target without a txOpe box is simply shown.
    if (auto* caixa = w->findChild<QLineEdit*>(QStringLiteral("txOpe"))) caixa->setText(QString::number(operacao));
    MostraJanelaMenu(w, false);
}

void frm_resop::GeraBordero() { abreDocumento(kBordero); }

void frm_resop::GeraAditivo() { abreDocumento(kAditivo); }

// Keys that act on the whole window; true means the key was used up and no control may see it.
bool frm_resop::teclaJanela(QKeyEvent* k) {
    // Drops other bits, such as the keypad flag, so that Ctrl+A compares equal while Ctrl+Shift+A
    // does not.
    const auto mods = k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    switch (k->key()) {
    case Qt::Key_F5: CalculaPlanilha(); return true;
    case Qt::Key_A:
        // eventFilter asks here first, so Ctrl+A reopens the operation even inside a text box,
        // where it would otherwise select all.
        if (mods != Qt::ControlModifier) return false;
        Reabre();
        return true;
    default: return false;
    }
}

// On entering an expense box, replaces its formatted amount by a plain number for editing; text
// that gives no number becomes 0. Other boxes are left alone.
void frm_resop::entraCampo(QLineEdit* e) {
    if (!camposDespesa().contains(e->objectName())) return;
    const QString nome = e->objectName();
    const double v = LerNumero(Formata4Casas(e->text())).value_or(0);
    resumo_.modelo().definirTexto(nome, TextoNumero(v));
    // Comes last, because the new text arriving through mostraCampo would drop a selection made
    // earlier.
    e->selectAll();
}

void frm_resop::saiCampo(QLineEdit* e) {
    const QString nome = e->objectName();
    if (camposDespesa().contains(nome)) {
        // An empty box is neither formatted nor priced.
        if (e->text().isEmpty()) return;
        // The model gets the formatted amount before the pricing below, so that the pass works
        // with the value just typed.
        resumo_.modelo().definirTexto(nome, FormaMoeda(e->text()));
        CalculaPlanilha();
        return;
    }
    if (camposQuePrecificam().contains(nome)) CalculaPlanilha();
}

bool frm_resop::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Window keys come before the character filters, so F5 works from a read-only box as well.
        if (teclaJanela(k)) return true;
        auto* caixa = qobject_cast<QLineEdit*>(o);
        const int codigo = codigoTecla(k);
        // Read-only boxes skip the filters because they take no typing anyway; a code of -1 goes
        // on to the box, so arrows and Tab keep working.
        if (caixa && codigo >= 0 && !caixa->isReadOnly()) {
            qint16 c = static_cast<qint16>(codigo);
            if (camposValor().contains(caixa->objectName()) && SoValores(c) == 0) return true;
            if (caixa->objectName() == campo::txData_2 && SoNumeros(c) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        // The check below accepts only a box that caixas_ holds under its own name, so other line
        // edits do not trigger the field rules.
        auto* caixa = qobject_cast<QLineEdit*>(o);
        const auto razao = static_cast<QFocusEvent*>(e)->reason();
        // Switching windows or opening a popup is not leaving the field.
        if (caixa && caixas_.value(caixa->objectName()) == caixa && razao != Qt::ActiveWindowFocusReason &&
            razao != Qt::PopupFocusReason) {
            // Entry waits for the event loop, because a click places the cursor after FocusIn and
            // would undo the selection. With the box as context, the call is dropped if the box is
            // destroyed. Leaving is handled at once.
            if (e->type() == QEvent::FocusIn)
                QTimer::singleShot(0, caixa, [this, caixa] { entraCampo(caixa); });
            else
                saiCampo(caixa);
        }
    }
    return QWidget::eventFilter(o, e);
}

// Keys that reach the window itself (no control has the focus).
void frm_resop::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(e)) QWidget::keyPressEvent(e);
}

void frm_resop::showEvent(QShowEvent* e) {
    if (!centrada_) {
        // Centres by subtracting the window's middle from the screen's. On a 1920 x 1040 area at
        // 0,0, a window of 800 x 600 goes to 959 - 399 = 560 and 519 - 299 = 220. Later shows keep
        // the position the user chose.
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        centrada_ = true;
    }
    QWidget::showEvent(e);
    // Repeated on each show, since targets in RegistroAlvos may have become available meanwhile.
    atualizaJanela();
    agendaPrecificacao();
}

void frm_resop::changeEvent(QEvent* e) {
    // The base class runs first; the tests below then ask for the state after the change, so
    // losing activation or being minimised schedules nothing.
    QWidget::changeEvent(e);
    // Uncovered: brought to the front again, or restored.
    if ((e->type() == QEvent::ActivationChange && isActiveWindow()) ||
        (e->type() == QEvent::WindowStateChange && !isMinimized() && isVisible()))
        agendaPrecificacao();
}

void frm_resop::closeEvent(QCloseEvent* e) {
    e->accept();
    descarrega();
}

void frm_resop::descarrega() {
    // Stopped before the unloading, so that no waiting pass starts on a window that is going away.
    debounce_.stop();
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
