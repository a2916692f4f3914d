/*
 * Builds the form where replacement titles are typed, collects them as rows of a table and commits
 * them together. carregasubstituicao() has to run first: it takes the ids marked in frm_tit_subst,
 * resets the running total and fills the lists. Keys and focus changes reach the window through
 * one event filter, and leaving a box runs the check for that box. salvaTitulo() turns the boxes
 * into a row of vg1 and raises total_; cmd_salva_Click() reads the rows back, lets frm_tit_subst
 * complete the request and closes the window on success. The flags ocupado_ and fechada_ keep
 * focus moves made by the code from being taken for exits by the user.
 */
#include "frm_tit_substituicao.h"

#include "frm_tit_subst.h"

#include "banco.h"
#include "campos_ficha.h"
#include "comportamento_janelas.h"
#include "checagem_campos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmHeader.h"
#include "janelas.h"
#include "campos_titulo.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "relogio.h"
#include "seletores_ui.h"
#include "teclas.h"
#include "transferencia.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace quelvar {
namespace {

// The object name repeats the member's name as text. Lookups by name depend on it, as when
// especie() finds the next field with findChild(), so a renamed widget needs both changed.
QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto = {}) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

QComboBox* lista(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// A bordered caption of the drawee's history.
QLabel* historico(QWidget* pai, const char* nome) {
    QLabel* l = rotulo(pai, nome);
    l->setFrameShape(QFrame::Box);
    l->setMinimumWidth(110);
    return l;
}

}  // namespace

frm_tit_substituicao::frm_tit_substituicao() {
    setWindowTitle(QStringLiteral("Substituir"));
    // With CustomizeWindowHint just the hints listed here apply: a title bar and a close button,
    // without minimise or maximise. The fixed-size hint gives the frame on Windows a border that
    // cannot be dragged.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    monta();
}

// Boxes are made first and wired last: the tab order, key filters, connections and event filter at
// the end take the member pointers as they are, so a new widget must be created above them.
void frm_tit_substituicao::monta() {
    auto* raiz = new QVBoxLayout(this);

    // Operation and client, then the two totals.
    auto* topo = new QHBoxLayout;
    auto* gOp = new QGridLayout;
    lboperacao_id = rotulo(this, "lboperacao_id");
    // The font is copied from a label and made bold, then used again for the two totals, so the
    // three match in face and size.
    QFont negrito = lboperacao_id->font();
    negrito.setBold(true);
    lboperacao_id->setFont(negrito);
    lb_cliente = rotulo(this, "lb_cliente");
    // Captions made without a parent get one when their layout is attached to the window's layout
    // further down, and are then owned by the window.
    gOp->addWidget(new QLabel(QStringLiteral("Operação")), 0, 0);
    gOp->addWidget(lboperacao_id, 0, 1);
    gOp->addWidget(new QLabel(QStringLiteral("Cliente")), 1, 0);
    gOp->addWidget(lb_cliente, 1, 1);
    gOp->setColumnStretch(2, 1);
    topo->addLayout(gOp, 1);
    frTituloAnterior = new QGroupBox(QStringLiteral("Título Anterior"), this);
    frTituloAnterior->setObjectName(QStringLiteral("frTituloAnterior"));
    auto* ga = new QHBoxLayout(frTituloAnterior);
    lbl_tit_val = rotulo(frTituloAnterior, "lbl_tit_val");
    lbl_tit_id = rotulo(frTituloAnterior, "lbl_tit_id");
    ga->addWidget(lbl_tit_val);
    ga->addWidget(lbl_tit_id);
    frValorSubstituido = new QGroupBox(QStringLiteral("Valor Substituído"), this);
    frValorSubstituido->setObjectName(QStringLiteral("frValorSubstituido"));
    auto* gv = new QHBoxLayout(frValorSubstituido);
    lblvalor_substituido = rotulo(frValorSubstituido, "lblvalor_substituido", QStringLiteral("R$ 0,00"));
    gv->addWidget(lblvalor_substituido);
    for (QLabel* l : {lbl_tit_val, lblvalor_substituido}) {
        l->setFont(negrito);
        l->setMinimumWidth(140);
    }
    topo->addWidget(frTituloAnterior);
    topo->addWidget(frValorSubstituido);
    raiz->addLayout(topo);

    txvalor = NovaCaixa(this, "txvalor");
    txordem = NovaCaixa(this, "txordem");
    txvencimento = NovaCaixa(this, "txvencimento");
    txDocto = NovaCaixa(this, "txDocto");
    txesp = lista(this, "txesp");
    txbanco = NovaCaixa(this, "txbanco", 3);
    txagencia = NovaCaixa(this, "txagencia", 4);
    txcmp = NovaCaixa(this, "txcmp", 3);
    txmora = NovaCaixa(this, "txmora");
    txdesc_2 = NovaCaixa(this, "txdesc_2");
    txcustodia = NovaCaixa(this, "txcustodia");
    Text1 = NovaCaixa(this, "Text1");
    auto* g1 = new QGridLayout;
    const std::pair<const char*, QWidget*> linha1[] = {
        {"Valor", txvalor},   {"Ordem", txordem},     {"Vencimento", txvencimento}, {"Número Doc", txDocto},
        {"Esp", txesp},       {"Banco", txbanco},     {"Agência", txagencia},       {"CMP", txcmp},
        {"Mora %", txmora},   {"Desc ($)", txdesc_2}, {"Custodia ($)", txcustodia}, {"Multa %", Text1},
    };
    int c = 0;
    // The captions are UTF-8 literals, hence fromUtf8(). After the twelve pairs c is 12: that
    // empty column takes the spare width, and c - 1 = 11 is the column of "Multa %" used below.
    for (const auto& [legenda, w] : linha1) PoeComRotulo(g1, 0, c++, QString::fromUtf8(legenda), w);
    g1->setColumnStretch(c, 1);
    // The order number is kept by the code: 1 on loading, then one more for each title listed. The
    // user never types it.
    txordem->setEnabled(false);
    // "Multa %" is drawn disabled with its caption.
    Text1->setEnabled(false);
    if (auto* l = qobject_cast<QLabel*>(g1->itemAtPosition(0, c - 1)->widget())) l->setEnabled(false);
    raiz->addLayout(g1);

    txcnpj_cpf = NovaCaixa(this, "txcnpj_cpf", 14);
    txsacado = NovaCaixa(this, "txsacado", 30);
    txTelefone = NovaCaixa(this, "txTelefone", 15);
    txnome_pessoa = NovaCaixa(this, "txnome_pessoa", 50);
    txemissao = NovaCaixa(this, "txemissao");
    txCep = NovaCaixa(this, "txCep", 8);
    txendereco_cob = NovaCaixa(this, "txendereco_cob", 40);
    txBairro = NovaCaixa(this, "txBairro");
    cbconta_id = lista(this, "cbconta_id");
    txpraca_pagto = NovaCaixa(this, "txpraca_pagto");
    txUf = NovaCaixa(this, "txUf", 2);
    txCNAB_obs = NovoCombo(this, "txCNAB_obs");
    auto* g2 = new QGridLayout;
    // The last argument is the number of grid columns taken. "Sacado" starts at column 1 and takes
    // 2, so "Telefone" comes at 3; the row ends with columns 4 and 5, which leaves column 6 for
    // the stretch.
    PoeComRotulo(g2, 0, 0, QStringLiteral("CNPJ/CPF:"), txcnpj_cpf);
    PoeComRotulo(g2, 0, 1, QStringLiteral("Sacado"), txsacado, 2);
    PoeComRotulo(g2, 0, 3, QStringLiteral("Telefone"), txTelefone);
    PoeComRotulo(g2, 0, 4, QStringLiteral("Pessoa Checagem: "), txnome_pessoa, 2);
    PoeComRotulo(g2, 1, 0, QStringLiteral("Emissão"), txemissao);
    PoeComRotulo(g2, 1, 1, QStringLiteral("CEP"), txCep);
    PoeComRotulo(g2, 1, 2, QStringLiteral("Endereço de Cobrança"), txendereco_cob, 2);
    PoeComRotulo(g2, 1, 4, QStringLiteral("Bairro"), txBairro, 2);
    PoeComRotulo(g2, 2, 0, QStringLiteral("Conta Corrente"), cbconta_id, 2);
    PoeComRotulo(g2, 2, 2, QStringLiteral("Praça de Pagto"), txpraca_pagto);
    PoeComRotulo(g2, 2, 3, QStringLiteral("UF"), txUf);
    PoeComRotulo(g2, 2, 4, QStringLiteral("Obs Titulo (CNAB)"), txCNAB_obs, 2);
    g2->setColumnStretch(6, 1);
    raiz->addLayout(g2);

    cbnota_fiscal_original = lista(this, "cbnota_fiscal_original");
    cbmercadoria_entregue = lista(this, "cbmercadoria_entregue");
    cbcanhoto_original = lista(this, "cbcanhoto_original");
    cbporte_documento = lista(this, "cbporte_documento");
    cbnotificacao = lista(this, "cbnotificacao");
    cbrestritivo = lista(this, "cbrestritivo");
    txobservacao = NovaCaixa(this, "txobservacao");
    lbCMC7 = rotulo(this, "lbCMC7");
    cmd_salva = new QPushButton(QStringLiteral("Salvar"), this);
    cmd_salva->setObjectName(QStringLiteral("cmd_salva"));
    auto* g3 = new QGridLayout;
    PoeComRotulo(g3, 0, 0, QStringLiteral("Nota Fiscal Original"), cbnota_fiscal_original);
    PoeComRotulo(g3, 0, 1, QStringLiteral("Mercadoria Entregue"), cbmercadoria_entregue);
    PoeComRotulo(g3, 0, 2, QStringLiteral("Canhoto Original"), cbcanhoto_original);
    PoeComRotulo(g3, 1, 0, QStringLiteral("Porte deste Documento"), cbporte_documento);
    PoeComRotulo(g3, 1, 1, QStringLiteral("Notificado"), cbnotificacao);
    PoeComRotulo(g3, 1, 2, QStringLiteral("Restritivo OK"), cbrestritivo);
    PoeComRotulo(g3, 0, 3, QStringLiteral("Observação"), txobservacao, 2);
    auto* cmc7 = new QHBoxLayout;
    cmc7->addWidget(new QLabel(QStringLiteral("CMC7:")));
    cmc7->addWidget(lbCMC7, 1);
    g3->addLayout(cmc7, 3, 3);
    g3->addWidget(cmd_salva, 3, 4);
    g3->setColumnStretch(5, 1);
    raiz->addLayout(g3);

    frSacado = new QGroupBox(QStringLiteral("Informações de sacado"), this);
    frSacado->setObjectName(QStringLiteral("frSacado"));
    auto* gs = new QGridLayout(frSacado);
    lbvencidos = historico(frSacado, "lbvencidos");
    lbavencer = historico(frSacado, "lbavencer");
    lbpagosatraso = historico(frSacado, "lbpagosatraso");
    lbliquidados = historico(frSacado, "lbliquidados");
    lbprimeiraoper = historico(frSacado, "lbprimeiraoper");
    lbultimaoper = historico(frSacado, "lbultimaoper");
    const std::pair<const char*, QLabel*> historicos[] = {
        {"Vencidos", lbvencidos},           {"A vencer", lbavencer},
        {"Pagos em atraso", lbpagosatraso}, {"Liquidados", lbliquidados},
        {"Primeira operação", lbprimeiraoper}, {"Última operação", lbultimaoper},
    };
    // The counter starts again for this grid. Caption and value share a column, so it moves on
    // after the value is placed.
    c = 0;
    for (const auto& [legenda, l] : historicos) {
        gs->addWidget(new QLabel(QString::fromUtf8(legenda)), 0, c);
        gs->addWidget(l, 1, c++);
    }
    raiz->addWidget(frSacado);

    raiz->addWidget(new QLabel(QStringLiteral("Titulos Substitutos")));
    vg1 = new QTableWidget(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    // The cells are the store of the listed titles, since substitutos() reads their text for the
    // commit. Editing in place would change what is committed without passing through the checks
    // of salvaTitulo().
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab inside the list leaves it instead of walking through its cells, and with click focus the
    // list is not a stop when tabbing from the boxes.
    vg1->setTabKeyNavigation(false);
    vg1->setFocusPolicy(Qt::ClickFocus);
    vg1->verticalHeader()->hide();
    vg1->setMinimumHeight(Twips(2400));
    raiz->addWidget(vg1);

    QWidget* ordemTab[] = {txvalor,       txordem,         txvencimento,          txDocto,
                           txesp,         txbanco,         txagencia,             txcmp,
                           txmora,        txdesc_2,        txcustodia,            Text1,
                           txcnpj_cpf,    txsacado,        txTelefone,            txnome_pessoa,
                           txemissao,     txCep,           txendereco_cob,        txBairro,
                           cbconta_id,    txpraca_pagto,   txUf,                  txCNAB_obs,
                           cbnota_fiscal_original, cbmercadoria_entregue, cbcanhoto_original, cbporte_documento,
                           cbnotificacao, cbrestritivo,    txobservacao,          cmd_salva};
    // Each call links a widget to the one before it, so the chain has to be built from first to
    // last. segue() follows the same chain, which makes this array decide where a full box leads
    // as well. Disabled boxes such as txordem are passed over.
    for (size_t i = 1; i < std::size(ordemTab); ++i) setTabOrder(ordemTab[i - 1], ordemTab[i]);

    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txordem, txvencimento, txbanco, txagencia, txcmp, txcnpj_cpf, txemissao, txCep})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    for (QLineEdit* e : {txvalor, txmora, txdesc_2, txcustodia, Text1}) ValidaTeclas(e, TeclasAceitas::Valores);

    // Each box as wide as what it holds, so that the window fits a screen.
    const std::pair<QWidget*, int> larguras[] = {
        {txvalor, 110},       {txordem, 45},        {txvencimento, 85},   {txDocto, 110},    {txesp, 50},
        {txbanco, 45},        {txagencia, 50},      {txcmp, 45},          {txmora, 60},      {txdesc_2, 85},
        {txcustodia, 85},     {Text1, 60},          {txcnpj_cpf, 130},    {txsacado, 240},   {txTelefone, 120},
        {txnome_pessoa, 220}, {txemissao, 130},     {txCep, 85},          {txendereco_cob, 240},
        {txBairro, 220},      {cbconta_id, 260},    {txpraca_pagto, 120}, {txUf, 40},        {txCNAB_obs, 260},
        {txobservacao, 300},  {cbnota_fiscal_original, 130}, {cbmercadoria_entregue, 130},
        {cbcanhoto_original, 130}, {cbporte_documento, 130}, {cbnotificacao, 130}, {cbrestritivo, 130}};
    for (const auto& [w, largura] : larguras) w->setFixedWidth(largura);

    // Agency and clearing code belong to the bank, so a new bank empties them. The signal also
    // fires when code writes the box: whoever fills the three has to write the bank first, or the
    // other two are lost.
    connect(txbanco, &QLineEdit::textChanged, this, [this] {
        txagencia->clear();
        txcmp->clear();
    });
    // The same dependence holds here: the postal code has to be written before the address,
    // because any change of it empties the address.
    connect(txCep, &QLineEdit::textChanged, this, [this] { txendereco_cob->clear(); });
    // Text that reads as a number is refused at the first character. The clear() below fires this
    // signal again with empty text, and the first test ends that second call.
    connect(txUf, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() || !LerNumero(t)) return;
        MsgBox(QStringLiteral("UF inválido"), Icone::Critico, QStringLiteral("Erro"));
        txUf->clear();
        vaiPara(txUf);
    });
    connect(cmd_salva, &QPushButton::clicked, this, &frm_tit_substituicao::cmd_salva_Click);
    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    TamanhoInicial(this, 15000, 8500);
}

// The five shares add up to 0.67 of the width. For a viewport of 1000 pixels the base is 993.4, so
// the columns get 50, 179, 79, 179 and 179. It runs on loading and again on each show, when the
// viewport may have another width.
void frm_tit_substituicao::larguraColunas() {
    // Columns 1 to 5 take their share of the list's width; the others keep the default.
    const double parte[] = {0.05, 0.18, 0.08, 0.18, 0.18};
    const double largura = vg1->viewport()->width() * 15.0 / 15.1;
    for (int i = 0; i < 5; ++i) vg1->setColumnWidth(i, static_cast<int>(std::lround(largura * parte[i])));
    CabecalhosInteiros(vg1);
}

// Resets everything a substitution accumulates, so a second call starts from zero. It relies on
// frm_tit_subst still being open, because the marked ids are read from its list.
void frm_tit_substituicao::carregasubstituicao(qint64 clid) {
    txmora->setText(MoraDaEmpresa());
    // Emptied before the lookup: if the other window is not found, the list stays empty rather
    // than keeping the ids of an earlier load.
    entregues_.clear();
    if (auto* subst = qobject_cast<frm_tit_subst*>(Janelas::achar(Janelas::nome<frm_tit_subst>())))
        entregues_ = subst->marcados();
    try {
        // The stored value and the labels come from one read. When it fails the error is shown and
        // loading goes on, with substituido_ as it was before.
        const Substituidos s = LeSubstituidos(strConn, entregues_, true);
        substituido_ = s.valor;
        lboperacao_id->setText(QString::number(s.operacao_id));
        lb_cliente->setText(s.cliente);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    lbl_tit_val->setText(MostraValor(substituido_.paraDouble()));
    lbl_tit_id->clear();
    txordem->setText(QStringLiteral("1"));
    total_ = Moeda{};
    sacadoNovo_ = false;
    clid_ = clid;
    PreencheChecagem(caixas().checagem());
    PreencheEspecies(txesp);
    PreencheMensagensCnab(txCNAB_obs);
    // clear() drops the header items together with the cells but leaves the row count, so the rows
    // are removed separately and the headers are built again below.
    vg1->clear();
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    const char* cabecalhos[] = {"Nº",          "Docto",          "Esp",        "Valor",        "Venc.",
                                "Banco",       "Agência",        "CMP",        "Mora",         "Des.",
                                "Cust.",       "Multa",          "Sacado",     "CPF/CNPJ",     "Tel.",
                                "Pessoa Checagem", "Emissão",    "CEP",        "End Cobrança", "Bairro",
                                "Pca Pagto",   "UF",             "Obs CNAB",   "NF original",  "Merc Entregue",
                                "Canhoto",     "Porte docto",    "notificação", "Restritivo",  "Obs",
                                "CMC7",        "Conta Corrente"};
    // The number 32 is shared with the header array, the loop in substitutos() and the cell lists
    // converted from and to a title. Columns are matched by position: documento() expects the
    // document number in column 1, for example.
    vg1->setColumnCount(32);
    for (int i = 0; i < 32; ++i) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(cabecalhos[i]));
        // The header keeps its column number as text, counted from 1: the first column holds "1"
        // and the last "32".
        h->setData(Qt::UserRole, QString::number(i + 1));
        vg1->setHorizontalHeaderItem(i, h);
    }
    vg1->setUpdatesEnabled(true);
    larguraColunas();
    cbconta_id->clear();
    // The entry with id 0 goes in before the database is read, so the list has a valid choice even
    // when that read fails. It is selected afterwards, which makes no account the starting choice.
    cbconta_id->addItem(QStringLiteral("Nenhuma"), id64(0));
    try {
        for (const ItemLista& i : CarregaContasDestino(strConn))
            cbconta_id->addItem(i.texto, id64(i.dado));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    cbconta_id->setCurrentIndex(0);
    lblvalor_substituido->setText(QStringLiteral("R$ 0,00"));
    txvalor->setFocus();
}

// Rebuilds the titles from the table, in row order. A missing cell becomes an empty string instead
// of being skipped, because SubstitutoDasCelulas() gets the values by position.
QList<TituloSubstituto> frm_tit_substituicao::substitutos() const {
    QList<TituloSubstituto> r;
    for (int i = 0; i < vg1->rowCount(); ++i) {
        QStringList celulas;
        for (int c = 0; c < 32; ++c) {
            const QTableWidgetItem* item = vg1->item(i, c);
            celulas << (item ? item->text() : QString());
        }
        r.append(SubstitutoDasCelulas(celulas));
    }
    return r;
}

// ---- Keys and focus ----

bool frm_tit_substituicao::eventFilter(QObject* o, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
        // Returning true ends the key here, and the box never sees it.
        if (teclaApertada(o, static_cast<QKeyEvent*>(e))) return true;
        break;
    // Judged on release because by then the character is in the box; on the key press its length
    // would still be one short.
    case QEvent::KeyRelease:
        // A full bank, agency, clearing-code or postal-code box moves on.
        if (qobject_cast<QWidget*>(o) == focusWidget() && CaixaCheia(caixas(), o)) segue();
        break;
    case QEvent::FocusIn: {
        const auto motivo = static_cast<QFocusEvent*>(e)->reason();
        // Focus back from a message box or a popup is no entering.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) entrou(o);
        break;
    }
    case QEvent::FocusOut:
        // Left by a click on "Salvar": the save looks the drawee up itself, and stops when
        // that changes the boxes, so that nothing is saved that the user has not seen.
        if (o == txcnpj_cpf && static_cast<QFocusEvent*>(e)->reason() == Qt::MouseFocusReason &&
            QApplication::focusWidget() == cmd_salva)
            break;
        if (saidaDeVerdade(e) && !ocupado_ && !fechada_) {
            // Exit handlers open messages and move the focus, and both cause more focus-outs.
            // While the flag is set these do not start a second handler; leaving a box after
            // closing starts none either.
            ocupado_ = true;
            saiu(o);
            ocupado_ = false;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(o, e);
}

void frm_tit_substituicao::keyPressEvent(QKeyEvent* e) {
    if (!teclaApertada(this, e)) QWidget::keyPressEvent(e);
}

// Returns true when the key was used up. It serves the filter and keyPressEvent(), which gets the
// keys that the focused control left unhandled.
bool frm_tit_substituicao::teclaApertada(QObject* o, QKeyEvent* k) {
    // Keys sent to a widget of another top-level window, such as a message box, are not this
    // form's business.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != this) return false;
    // The shared key rules get two callbacks, one that moves on and one that lists the title.
    // Listing from the keyboard sets the same flag as leaving a box, so the focus it moves does
    // not list the title twice.
    return TeclaDoTitulo(caixas(), o, k, [this] { segue(); }, [this] {
        if (ocupado_) return;
        ocupado_ = true;
        salvaTitulo();
        ocupado_ = false;
    });
}

// Filled by position, so this order has to follow the declaration of CaixasTitulo. Two boxes of
// the same type that change places still compile, and the shared routines would then read and
// write the wrong ones.
CaixasTitulo frm_tit_substituicao::caixas() const {
    return {txordem,        txvalor,        txDocto,  txvencimento,  txesp,         txbanco,
            txagencia,      txcmp,          txmora,   txdesc_2,      txcustodia,    Text1,
            txcnpj_cpf,     txsacado,       txTelefone, txnome_pessoa, txemissao,   txCep,
            txendereco_cob, txBairro,       txpraca_pagto, txUf,     txCNAB_obs,    txobservacao,
            lbCMC7,         cbnota_fiscal_original, cbmercadoria_entregue, cbcanhoto_original, cbporte_documento,
            cbrestritivo,   cbnotificacao,  lbvencidos, lbavencer,   lbpagosatraso, lbliquidados,
            lbprimeiraoper, lbultimaoper,   true};
}

void frm_tit_substituicao::entrou(QObject* o) {
    for (QLineEdit* e : {txbanco, txagencia, txcmp, txcnpj_cpf, txTelefone, txnome_pessoa, txBairro, txCep})
        if (o == e) {
            e->selectAll();
            // A mouse click would undo it right after.
            QTimer::singleShot(0, e, [e] {
                if (e->hasFocus()) e->selectAll();
            });
        }
    // The document number comes before the kind in the tab order, so entering the kind is the
    // moment when the number has been typed.
    if (o == txesp) AvisaDocumentoCurto(txDocto->text());
}

// Chooses the check for the box just left. Leaving "Observação" is what lists a title, so tabbing
// to the end of the form works as saving it.
void frm_tit_substituicao::saiu(QObject* o) {
    if (o == txvalor) {
        // The amount is rewritten in display form when it reads as a number. Empty text is tested
        // separately, so a blank box stays blank, and unreadable text is left for the save to
        // refuse.
        if (const std::optional<double> v = LerNumero(txvalor->text()); v && !txvalor->text().isEmpty())
            txvalor->setText(MostraValor(*v));
    } else if (o == txvencimento) {
        vencimento();
    } else if (o == txDocto) {
        documento();
    } else if (o == txesp) {
        especie();
    } else if (o == txemissao) {
        emissao();
    } else if (o == txcnpj_cpf) {
        sacado();
    } else if (o == txCep) {
        cep();
    } else if (o == cbconta_id) {
        // For the kind with code 1 the focus jumps from the account to the observation, over the
        // fields that lie between them in the tab order.
        if (txesp->currentIndex() >= 0 && especieAtual() == 1) vaiPara(txobservacao);
    } else if (o == txobservacao) {
        salvaTitulo();
    }
}

void frm_tit_substituicao::vaiPara(QWidget* w) {
    // With this reason entrou() treats the move as a real entry and selects the text. After
    // closing, no focus is moved, since the window is about to be unloaded.
    if (w && !fechada_) w->setFocus(Qt::OtherFocusReason);
}

// Back to the field being left, its text selected, once its own focus-out is over.
void frm_tit_substituicao::voltaPara(QLineEdit* e) {
    vaiPara(e);
    QTimer::singleShot(0, e, [e] {
        if (e->hasFocus()) e->selectAll();
    });
}

// A Tab keystroke: the next control in Tab order.
void frm_tit_substituicao::segue() { focusNextChild(); }

int frm_tit_substituicao::especieAtual() const { return txesp->currentData().toInt(); }

// ---- Leaving a field ----

void frm_tit_substituicao::vencimento() {
    // The box is tested after DiaUtil() has rewritten it, so the message appears for anything that
    // conversion leaves empty, not just for a box left blank.
    txvencimento->setText(DiaUtil(txvencimento->text()));
    if (!txvencimento->text().isEmpty()) return;
    MsgBox(QStringLiteral("Vencimento não pode ficar em branco"), Icone::Critico, QString());
    voltaPara(txvencimento);
}

// Compares text with the listed rows alone, exactly as written: "0123" and "123" count as two
// documents. Titles already in the database are not looked at here.
void frm_tit_substituicao::documento() {
    for (int i = 0; i < vg1->rowCount(); ++i) {
        const QTableWidgetItem* docto = vg1->item(i, 1);
        if (docto && docto->text() == txDocto->text()) {
            MsgBox(QStringLiteral("Esse título já foi digitado nessa substituição!"), Icone::Critico,
                   QStringLiteral("Atenção!"));
            voltaPara(txDocto);
            return;
        }
    }
}

void frm_tit_substituicao::especie() {
    // With no kind chosen the item data is invalid and this is 0.
    const int esp = especieAtual();
    if (ApagaCamposCheque(esp))
        for (QLineEdit* e : {txbanco, txagencia, txcmp, txemissao}) e->clear();
    // Without a kind the focus comes back to the list. Otherwise the next field is found by its
    // object name, and vaiPara() ignores a name that matches no widget.
    if (txesp->currentIndex() < 0)
        vaiPara(txesp);
    else
        vaiPara(findChild<QWidget*>(CampoAposEspecie(esp)));
}

void frm_tit_substituicao::emissao() {
    // The rule compares with the due date: there has to be one.
    if (!lerDataDigitada(txvencimento->text()).isValid()) {
        MsgBox(QStringLiteral("Vencimento não pode ficar em branco"), Icone::Critico, QString());
        voltaPara(txvencimento);
        return;
    }
    // The result carries the text for the box and where the focus goes: on to the postal code,
    // back to this box, or nowhere. The text is written first, since a new text would undo a
    // selection made before it.
    const EmissaoConferida r = ConfereEmissao(txemissao->text(), txvencimento->text(), especieAtual(), relogio().hoje());
    txemissao->setText(r.texto);
    if (r.foco == EmissaoConferida::Foco::Cep) vaiPara(txCep);
    if (r.foco == EmissaoConferida::Foco::Volta)
        voltaPara(txemissao);
    else if (r.seleciona)
        QTimer::singleShot(0, txemissao, [this] { txemissao->selectAll(); });
}

// Runs when the document box is left and again from salvaTitulo(). A known drawee continues at the
// telephone; a new one continues at the name, which still has to be typed. After an error both the
// focus and sacadoNovo_ stay as they are.
void frm_tit_substituicao::sacado() {
    switch (BuscaSacadoDoTitulo(caixas(), relogio().hoje())) {
    case SacadoDoTitulo::Invalido:
        voltaPara(txcnpj_cpf);
        AvisaDocumentoInvalido();
        break;
    case SacadoDoTitulo::Conhecido:
        sacadoNovo_ = false;
        vaiPara(txTelefone);
        break;
    case SacadoDoTitulo::Novo:
        sacadoNovo_ = true;
        vaiPara(txsacado);
        break;
    case SacadoDoTitulo::Erro: break;
    }
}

void frm_tit_substituicao::cep() {
    if (QWidget* f = CepDoTitulo(caixas())) vaiPara(f);
}

// ---- The title save ----

TituloSubstituto frm_tit_substituicao::campos() const {
    TituloSubstituto s;
    s.titulo = LeCaixasTitulo(caixas());
    // No selection gives account 0, the same id that the entry "Nenhuma" carries.
    s.conta_id = cbconta_id->currentIndex() >= 0 ? cbconta_id->currentData().toLongLong() : 0;
    return s;
}

// Tells cmd_salva_Click() whether something is still waiting to be listed. Listing a title empties
// these three boxes, so the answer is false right after it. Spaces alone do not count as typed
// text.
bool frm_tit_substituicao::tituloNasCaixas() const {
    for (const QLineEdit* e : {txvalor, txDocto, txvencimento})
        if (!e->text().trimmed().isEmpty()) return true;
    return false;
}

// Returns true once the title is a row of vg1. On every other path total_, the table and the
// boxes' order number stay unchanged, so the user can correct the title and try again.
bool frm_tit_substituicao::salvaTitulo(bool perguntaOutro) {
    if (!SacadoConferidoAntesDeSalvar(caixas(), [this] { sacado(); })) return false;
    // Read after the drawee check, because that check may run sacado() and change the boxes.
    const TituloSubstituto t = campos();
    SubstitutoSalvo r;
    try {
        r = SalvaSubstituto(strConn, t, total_, substituido_);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return false;
    }
    switch (r.fim) {
    case FimSalvaSubstituto::SemValor:
    case FimSalvaSubstituto::ValorInvalido: vaiPara(txvalor); return false;
    case FimSalvaSubstituto::DocumentoInvalido: vaiPara(txcnpj_cpf); return false;
    case FimSalvaSubstituto::SemSacado: vaiPara(txsacado); return false;
    case FimSalvaSubstituto::Desistiu: return false;
    case FimSalvaSubstituto::Listado: break;
    }
    // Taken over just for a listed title, so the total shown matches the rows of the table.
    total_ = r.total;
    sacadoNovo_ = false;
    lblvalor_substituido->setText(MostraValor(total_.paraDouble()));
    const QStringList celulas = CelulasSubstituto(t);
    // The row count before the insertion is the index of the new row: with two titles listed the
    // new one goes to row 2.
    const int linha = vg1->rowCount();
    vg1->insertRow(linha);
    for (int c = 0; c < celulas.size(); ++c) vg1->setItem(linha, c, new QTableWidgetItem(celulas[c]));
    // The order number is stored as a number on the first cell, and has to be read here, before
    // txordem moves on to the next title.
    vg1->item(linha, 0)->setData(Qt::UserRole, txordem->text().toLongLong());
    ProximoTituloCaixas(caixas());
    txordem->setText(QString::number(txordem->text().toLongLong() + 1));
    for (QLineEdit* e : {txDocto, txvalor, txvencimento, txbanco, txagencia, txcmp, txdesc_2, txcustodia, Text1,
                         txsacado, txTelefone, txnome_pessoa, txemissao, txCep, txendereco_cob, txBairro,
                         txpraca_pagto, txUf})
        e->clear();
    txCNAB_obs->setCurrentIndex(-1);
    txCNAB_obs->setEditText(QString());
    lbCMC7->clear();
    // On the way to the commit the caller passes false: no question interrupts it and the focus
    // stays where it is.
    if (!perguntaOutro) return true;
    if (Pergunta(QStringLiteral("Deseja cadastrar outro título?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Substituir")) == Resposta::Yes)
        vaiPara(txvalor);
    else
        vaiPara(cmd_salva);
    return true;
}

// ---- The commit ----

void frm_tit_substituicao::cmd_salva_Click() {
    // A title still in the boxes is listed first, as leaving "Observação" lists it.
    if (tituloNasCaixas()) {
        if (ocupado_) return;
        ocupado_ = true;
        // If the pending title is refused the commit does not start, so a title still in the boxes
        // is not left out unnoticed.
        const bool listado = salvaTitulo(false);
        ocupado_ = false;
        if (!listado) return;
    }
    // The request is put together from what the window shows: the rows, the replaced value and the
    // operation number in the label. substituidoMostrado carries the value as read on loading.
    PedidoSubstituicao p;
    p.substitutos = substitutos();
    p.substituidoMostrado = substituido_;
    p.entregues = entregues_;
    p.operacao_id = lboperacao_id->text().toLongLong();
    // This is the account selected at the moment of the commit. It is separate from the account
    // stored with each row when that title was listed.
    p.contaLancamentos = cbconta_id->currentIndex() >= 0 ? cbconta_id->currentData().toLongLong() : 0;
    // Looked up again rather than kept since loading, as the other window may have been closed
    // meanwhile. When it is there, it completes the request before the commit and hears the
    // outcome, good or bad, before this window closes.
    auto* subst = qobject_cast<frm_tit_subst*>(Janelas::achar(Janelas::nome<frm_tit_subst>()));
    if (subst) subst->preenchePedido(p);
    const ResultadoSubstituicao r = SubstituiTitulos(p);
    if (subst) subst->aposSubstituicao(r);
    // Any other outcome keeps the window open with its rows, ready for another attempt.
    if (r.fim == FimSubstituicao::Substituida) close();
}

void frm_tit_substituicao::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before hiding, because hiding takes the focus from the current box and its exit handler
    // must no longer run.
    fechada_ = true;
    // Nothing of it survives: the next hand-over loads a fresh window.
    Janelas::esconderEDescarregar(this);
}

void frm_tit_substituicao::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Each show asks for one raise, done at the first paint that follows. The widths are computed
    // again for the list's size at that time.
    trazido_ = false;
    larguraColunas();
}

void frm_tit_substituicao::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // In front of the others when it shows.
    if (!trazido_) {
        // Marked before raise(), so later repaints leave the window order alone.
        trazido_ = true;
        raise();
    }
}

}  // namespace quelvar
