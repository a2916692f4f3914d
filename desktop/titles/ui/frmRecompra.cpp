/*
 * Shows one title's details and buys it back in part or in full. CarregaTit reads the title and
 * passes it to mostra, which fills the boxes and sets carregado_, the id the repurchase acts on;
 * "Recomprar" is enabled only while that id is above 0. Handlers run as boxes are left and tidy
 * the amount and the dates. cmdRecompra_Click gathers the boxes through pedido, hands them to
 * Recompra and then closes the window or moves the focus to the box that needs attention. fechada_
 * is set as the window closes and stops handlers that fire late.
 */
#include "frmRecompra.h"

#include "alvos.h"
#include "banco.h"
#include "caixas_sacado.h"
#include "campos_ficha.h"
#include "checagem_campos.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frm_titulos_aux.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "numeros.h"
#include "prompter.h"
#include "recompra.h"
#include "relogio.h"
#include "teclas.h"
#include "titulo_detalhe.h"
#include "valores_sql.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>
#include <tuple>

namespace quelvar {

namespace {

const QString kCarta = QStringLiteral("frm_rec_aux_2");
const QString kMora = QStringLiteral("frm_mora");
const QString kMoraCarrega = QStringLiteral("frm_mora.Carregadoc");

// An index of -1 means no choice and becomes nullopt; without the test the empty item data would
// read as account 0.
std::optional<qint64> contaEscolhida(const QComboBox* c) {
    if (c->currentIndex() < 0) return std::nullopt;
    return c->currentData().toLongLong();
}

// The id travels as item data and the text is only for show, so contaEscolhida and the findData
// call in CarregaTit work on ids.
void preencheContas(QComboBox* c, const QList<ContaTitulo>& contas) {
    c->clear();
    for (const ContaTitulo& conta : contas) c->addItem(conta.texto, id64(conta.conta_id));
}

// After a repurchase into an overdue title: the late-interest window on it, modally.
void abreMora(qint64 digitacao_id, qint64 conta_id, const QDate& data) {
    // Where the late-interest window or its loader is not registered, nothing opens and no message
    // is given.
    if (!RegistroAlvos::ehJanela(kMora) || !RegistroAlvos::disponivel(kMoraCarrega)) return;
    RegistroAlvos::chamar(kMoraCarrega, {id64(digitacao_id), id64(conta_id), data});
    MostraJanelaMenu(RegistroAlvos::janela(kMora), true);
}

}  // namespace

frmRecompra::frmRecompra() {
    setWindowTitle(QStringLiteral("Recompra"));
    // A fixed tool window: no minimise or maximise, not in the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    monta();
    Form_Load();
}

void frmRecompra::monta() {
    auto* raiz = new QVBoxLayout(this);
    // SetFixedSize holds the window at the size its contents ask for, so the box widths below
    // decide how wide it gets.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    // The title's rows of boxes, each box under its label and as wide as what it shows
    // (characters); a negative width is a least width, and the box takes what the row
    // leaves.
    const int caractere = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    auto linha = [&](const QList<std::tuple<QString, QWidget*, int>>& caixas) {
        auto* g = new QGridLayout;
        for (int i = 0; i < caixas.size(); ++i) {
            const auto& [rotulo, caixa, largura] = caixas[i];
            // With a digit 8 pixels wide, 10 gives a box of exactly 96 pixels, while -40 gives one
            // of at least 336 in a column that stretches.
            const int pixels = std::abs(largura) * caractere + 16;
            caixa->setMinimumWidth(pixels);
            if (largura > 0) caixa->setMaximumWidth(pixels);
            PoeComRotulo(g, 0, i, rotulo, caixa);
            g->setColumnStretch(i, largura > 0 ? 0 : 1);
        }
        raiz->addLayout(g);
    };
    txdigitacao_id = NovaCaixa(this, "txdigitacao_id");
    txvalor = NovaCaixa(this, "txvalor");
    txvencimento = NovaCaixa(this, "txvencimento");
    txdocto = NovaCaixa(this, "txdocto");
    txesp = new QComboBox(this);
    txesp->setObjectName(QStringLiteral("txesp"));
    txbanco = NovaCaixa(this, "txbanco");
    txagencia = NovaCaixa(this, "txagencia");
    txcmp = NovaCaixa(this, "txcmp");
    txmora = NovaCaixa(this, "txmora");
    txMoraValor = NovaCaixa(this, "txMoraValor");
    txdesc_2 = NovaCaixa(this, "txdesc_2");
    txcustodia = NovaCaixa(this, "txcustodia");
    linha({{QStringLiteral("ID interno"), txdigitacao_id, 10},
           {QStringLiteral("Valor"), txvalor, 11},
           {QStringLiteral("Vencimento"), txvencimento, 10},
           {QStringLiteral("Número Doc"), txdocto, -10},
           {QStringLiteral("Esp"), txesp, 4},
           {QStringLiteral("Banco"), txbanco, 5},
           {QStringLiteral("Agência"), txagencia, 5},
           {QStringLiteral("CMP"), txcmp, 4},
           {QStringLiteral("Mora %"), txmora, 5},
           {QStringLiteral("Mora $"), txMoraValor, 10},
           {QStringLiteral("Desc ($)"), txdesc_2, 7},
           {QStringLiteral("Custodia ($)"), txcustodia, 8}});
    txcnpj_cpf = NovaCaixa(this, "txcnpj_cpf");
    txsacado = NovaCaixa(this, "txsacado");
    cbconta_id = new QComboBox(this);
    cbconta_id->setObjectName(QStringLiteral("cbconta_id"));
    linha({{QStringLiteral("CNPJ/CPF:"), txcnpj_cpf, 16},
           {QStringLiteral("Sacado"), txsacado, -40},
           {QStringLiteral("Conta Corrente"), cbconta_id, 34}});
    txemissao = NovaCaixa(this, "txemissao");
    txcep = NovaCaixa(this, "txcep");
    txendereco_cob = NovaCaixa(this, "txendereco_cob");
    txbairro = NovaCaixa(this, "txbairro");
    linha({{QStringLiteral("Emissão"), txemissao, 10},
           {QStringLiteral("CEP"), txcep, 9},
           {QStringLiteral("Endereço de Cobrança"), txendereco_cob, -40},
           {QStringLiteral("Bairro"), txbairro, 24}});
    txpraca_pagto = NovaCaixa(this, "txpraca_pagto");
    txuf = NovaCaixa(this, "txuf");
    txobservacao = NovaCaixa(this, "txobservacao");
    linha({{QStringLiteral("Praça de Pagto"), txpraca_pagto, 26},
           {QStringLiteral("UF"), txuf, 3},
           {QStringLiteral("Observação"), txobservacao, -40}});
    txnosso_numero = NovaCaixa(this, "txnosso_numero");
    txcnc7 = NovaCaixa(this, "txcnc7");
    txvencOrg = NovaCaixa(this, "txvencOrg");
    txdtbaixa = NovaCaixa(this, "txdtbaixa");
    txdtTransf = NovaCaixa(this, "txdtTransf");
    txTipoBaixa = NovaCaixa(this, "txTipoBaixa");
    linha({{QStringLiteral("Nosso Número"), txnosso_numero, 14},
           {QStringLiteral("CMC 7"), txcnc7, -30},
           {QStringLiteral("Venc Original"), txvencOrg, 10},
           {QStringLiteral("Data Baixa"), txdtbaixa, 10},
           {QStringLiteral("Data Transf"), txdtTransf, 10},
           {QStringLiteral("Tipo de Baixa"), txTipoBaixa, 20}});
    // Shown as loaded: only the repurchase area below is filled in.
    for (QLineEdit* e : {txdigitacao_id, txvalor, txvencimento, txdocto, txbanco, txagencia, txcmp, txmora,
                         txMoraValor, txdesc_2, txcustodia, txcnpj_cpf, txsacado, txemissao, txcep, txendereco_cob,
                         txbairro, txpraca_pagto, txuf, txobservacao, txnosso_numero, txcnc7, txvencOrg, txdtbaixa,
                         txdtTransf, txTipoBaixa})
        e->setReadOnly(true);

    auto* quadro = new QGroupBox(QStringLiteral("Recompra"), this);
    quadro->setObjectName(QStringLiteral("frRecompra"));
    auto* g = new QGridLayout(quadro);
    opRecPar = new QRadioButton(QStringLiteral("Recompra Parcial"), quadro);
    opRecPar->setObjectName(QStringLiteral("opRecPar"));
    opRecTot = new QRadioButton(QStringLiteral("Recompra Total"), quadro);
    opRecTot->setObjectName(QStringLiteral("opRecTot"));
    opRecOp = new QRadioButton(QStringLiteral("Recomprado pela operação"), quadro);
    opRecOp->setObjectName(QStringLiteral("opRecOp"));
    // Shown but not selectable, like txop. pedido tells only total from not total, so this choice
    // would go out as a partial repurchase.
    opRecOp->setEnabled(false);
    auto* grupo = new QButtonGroup(quadro);
    for (QRadioButton* r : {opRecPar, opRecTot, opRecOp}) grupo->addButton(r);
    txvalorRec = NovaCaixa(quadro, "txvalorRec");
    txdata_dev = NovaCaixa(quadro, "txdata_dev", 10);
    txop = NovaCaixa(quadro, "txop");
    txop->setEnabled(false);
    cmbContas = new QComboBox(quadro);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    // The options on the left; the amount, the date and the account beside them.
    g->addWidget(opRecPar, 0, 0);
    g->addWidget(opRecTot, 1, 0);
    auto* pelaOperacao = new QHBoxLayout;
    pelaOperacao->addWidget(opRecOp);
    pelaOperacao->addWidget(txop);
    g->addLayout(pelaOperacao, 2, 0);
    PoeComRotulo(g, 0, 1, QStringLiteral("Valor"), txvalorRec);
    PoeComRotulo(g, 0, 2, QStringLiteral("Data do Lançamento"), txdata_dev);
    PoeComRotulo(g, 0, 3, QStringLiteral("Conta do Crédito:"), cmbContas);
    g->setColumnStretch(3, 1);
    const int caractereArea = fontMetrics().horizontalAdvance(QLatin1Char('0'));
    txvalorRec->setFixedWidth(14 * caractereArea + 16);
    txdata_dev->setFixedWidth(10 * caractereArea + 16);
    txop->setFixedWidth(8 * caractereArea + 16);
    cmbContas->setMinimumWidth(34 * caractereArea);
    raiz->addWidget(quadro);

    auto* botoes = new QHBoxLayout;
    cmd_rec = new QPushButton(QStringLiteral("Gerar carta de recompra"), this);
    cmd_rec->setObjectName(QStringLiteral("cmd_rec"));
    cmdRecompra = new QPushButton(QStringLiteral("Recomprar"), this);
    cmdRecompra->setObjectName(QStringLiteral("cmdRecompra"));
    botoes->addStretch(1);
    for (QPushButton* b : {cmd_rec, cmdRecompra}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);

    // clicked comes from the user's action and not from setChecked, so saiValorRec, which ticks
    // this option in code, has to call escolheTotal itself.
    connect(opRecTot, &QRadioButton::clicked, this, [this] {
        if (opRecTot->isChecked()) escolheTotal();
    });
    // Going back to partial only unlocks the amount. The value copied by escolheTotal stays until
    // it is edited, and leaving the box with it unchanged makes saiValorRec tick the total again.
    connect(opRecPar, &QRadioButton::clicked, this, [this] {
        if (opRecPar->isChecked()) txvalorRec->setReadOnly(false);
    });
    connect(cmdRecompra, &QPushButton::clicked, this, &frmRecompra::cmdRecompra_Click);
    connect(cmd_rec, &QPushButton::clicked, this, &frmRecompra::cartaRecompra);

    for (QLineEdit* e : {txagencia, txbanco, txcep, txcmp, txdata_dev, txdigitacao_id, txdtbaixa, txdtTransf,
                         txemissao, txop, txvencimento, txvencOrg})
        FiltraTeclas(e, TeclasCampo::Numeros);
    for (QLineEdit* e : {txcustodia, txdesc_2, txmora, txMoraValor, txvalor, txvalorRec})
        FiltraTeclas(e, TeclasCampo::Valores);
    AoSair(txvalorRec, [this] { saiValorRec(); });
    AoSair(txcnpj_cpf, [this] { saiDocumento(); });
    AoSair(txcep, [this] { saiCep(); });
    AoSair(txesp, [this] { saiEspecie(); });
    // The launch date may be left empty, hence true; the four title dates below go through DiaUtil
    // even when empty.
    AoSair(txdata_dev, [this] { saiData(txdata_dev, true); });
    for (QLineEdit* e : {txdtbaixa, txdtTransf, txvencimento, txvencOrg})
        AoSair(e, [this, e] { saiData(e, false); });

    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    atualizaComandos();
}

void frmRecompra::Form_Load() {
    preencheEspecies(0);
    opRecPar->setChecked(true);
    txdata_dev->setText(textoData(relogio().hoje()));
    try {
        preencheContas(cmbContas, CarregaContasTitulo(strConn));
    } catch (const db::Erro& e) {
        // The list stays empty; the window still opens.
        MostraErroBanco(e);
    }
    // Adding items to an empty combo box selects the first one. Clearing the index makes the user
    // pick the credit account, and until then pedido sends nullopt for it.
    cmbContas->setCurrentIndex(-1);
}

// A code that is not in the list makes findData return -1, which leaves the box without a choice;
// pedido then does not set esp.
void frmRecompra::preencheEspecies(int esp) {
    txesp->clear();
    for (const EspecieTitulo& e : EspeciesTitulo()) txesp->addItem(e.texto, e.codigo);
    txesp->setCurrentIndex(txesp->findData(esp));
}

void frmRecompra::CarregaTit(qint64 digitacao_id) {
    // Zero or less asks the user to pick a title. The repeated call gets an id above 0, so it goes
    // one level deep at most; picking none closes the window.
    if (digitacao_id <= 0) {
        const qint64 escolhido = EscolheDocumento();
        if (escolhido > 0)
            CarregaTit(escolhido);
        else
            fecha();
        return;
    }
    // Everything is read before any box changes: a failure leaves the window as it was.
    std::optional<TituloDetalhe> t;
    QList<ContaTitulo> contas;
    try {
        t = CarregaTituloDetalhe(strConn, digitacao_id);
        if (t) contas = CarregaContasTitulo(strConn);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!t) {
        MsgBox(QStringLiteral("Título não encontrado ou excluído!"), Icone::Informacao,
               QStringLiteral("Ilustre Usuário"));
        // Nothing on screen that a click could repurchase.
        mostra(TituloDetalhe{});
        // mostra has just set this lock from the empty record and written that record's ids, so
        // these lines must come after it. With carregado_ at 0, cmdRecompra_Click returns at once.
        txvalor->setReadOnly(true);
        txdigitacao_id->clear();
        carregado_ = 0;
        tag_.clear();
        operacao_.clear();
        cbconta_id->clear();
        atualizaComandos();
        return;
    }
    mostra(*t);
    preencheContas(cbconta_id, contas);
    // An account missing from the list gives index -1: the box shows none, and pedido sends
    // nullopt for it.
    cbconta_id->setCurrentIndex(cbconta_id->findData(id64(t->conta_id)));
    // Has to follow mostra, which sets the carregado_ tested here.
    atualizaComandos();
}

// Sets the id to act on together with the boxes, so that what is on screen and what pedido sends
// belong to the same title. The account list is left to CarregaTit, and the repurchase area is not
// touched.
void frmRecompra::mostra(const TituloDetalhe& t) {
    tag_ = QString::number(t.cli_id);
    operacao_ = QString::number(t.operacao_id);
    carregado_ = t.digitacao_id;
    EscreveCaixa(txdigitacao_id, QString::number(t.digitacao_id));
    EscreveCaixa(txvalor, t.valor);
    // The one title box whose lock depends on the title: it opens when fechado is false, undoing
    // the lock set in monta. Its text is what pedido sends as the title's value and what the
    // repurchase amount is compared with.
    txvalor->setReadOnly(t.fechado);
    preencheEspecies(t.esp);
    EscreveCaixa(txvencOrg, t.vencOrg);
    EscreveCaixa(txdtbaixa, t.dtBaixa);
    EscreveCaixa(txdtTransf, t.dtTransf);
    EscreveCaixa(txTipoBaixa, t.tipoBaixa);
    EscreveCaixa(txvencimento, t.vencimento);
    EscreveCaixa(txdocto, t.docto);
    EscreveCaixa(txbanco, t.banco);
    EscreveCaixa(txagencia, t.agencia);
    EscreveCaixa(txcmp, t.cmp);
    EscreveCaixa(txmora, t.mora);
    EscreveCaixa(txMoraValor, t.moraValor);
    EscreveCaixa(txdesc_2, t.desconto);
    EscreveCaixa(txcustodia, t.custodia);
    EscreveCaixa(txcnpj_cpf, t.cnpj_cpf);
    EscreveCaixa(txsacado, t.sacado);
    EscreveCaixa(txemissao, t.emissao);
    EscreveCaixa(txcep, t.cep);
    EscreveCaixa(txendereco_cob, t.endereco_cob);
    EscreveCaixa(txbairro, t.bairro);
    EscreveCaixa(txpraca_pagto, t.praca_pagto);
    EscreveCaixa(txuf, t.uf);
    EscreveCaixa(txobservacao, t.observacao);
    EscreveCaixa(txnosso_numero, t.nosso_numero);
    EscreveCaixa(txcnc7, t.cnc7);
}

// Takes a snapshot of the window. Amounts and dates go as the text on screen, with no conversion
// here, while the id comes from carregado_ and not from its box, which is only for display.
PedidoRecompra frmRecompra::pedido() const {
    PedidoRecompra p;
    p.digitacao_id = carregado_;
    p.total = opRecTot->isChecked();
    p.valorRecompra = txvalorRec->text();
    p.dataLancamento = txdata_dev->text();
    p.contaCredito = contaEscolhida(cmbContas);
    // The account shown with the title: CarregaTit preselects it, but the user can still change it
    // in its box.
    p.contaVinculo = contaEscolhida(cbconta_id);
    if (txesp->currentIndex() >= 0) p.esp = txesp->currentData().toInt();
    p.valorTitulo = txvalor->text();
    p.vencimento = txvencimento->text();
    p.docto = txdocto->text();
    p.sacado = txsacado->text();
    p.banco = txbanco->text();
    p.agencia = txagencia->text();
    p.cmp = txcmp->text();
    p.mora = txmora->text();
    p.desconto = txdesc_2->text();
    p.custodia = txcustodia->text();
    p.emissao = txemissao->text();
    return p;
}

void frmRecompra::cmdRecompra_Click() {
    // Nothing loaded: there is no title to buy back.
    if (carregado_ <= 0 || fechada_) return;
    // abreMora goes along as a callback, so Recompra decides whether the late-interest window
    // opens and for which title, account and date.
    const FimRecompra f = Recompra(pedido(), relogio().hoje(), abreMora);
    if (f.feita) {
        fecha();
        return;
    }
    // A repurchase that was not done leaves the window open. The focus moves only when the result
    // names the amount or the credit account.
    if (f.foco == FocoRecompra::Valor) vaiPara(txvalorRec);
    if (f.foco == FocoRecompra::ContaCredito) vaiPara(cmbContas);
}

// The user does not choose the amount of a total repurchase: it is copied from txvalor as that box
// stands now, and locked until the partial option is clicked.
void frmRecompra::escolheTotal() {
    txvalorRec->setReadOnly(true);
    EscreveCaixa(txvalorRec, txvalor->text());
}

void frmRecompra::saiValorRec() {
    // A box also loses the focus while the window is being hidden or closed; a message or a focus
    // move at that point would come from a window that is going away.
    if (fechada_ || !isVisible()) return;
    // A text that is no amount stays as typed.
    const std::optional<QString> moeda = MoedaDoTexto(txvalorRec->text());
    if (!moeda) return;
    // The tidied text goes back into the box and is also the text compared below, so the check is
    // on what the user sees.
    EscreveCaixa(txvalorRec, *moeda);
    const std::optional<Moeda> quantia = Moeda::deTexto(*moeda, 2);
    const std::optional<Moeda> titulo = Moeda::deTexto(txvalor->text(), 2);
    // If either amount cannot be read there is nothing to compare, and the box keeps its text.
    if (!quantia || !titulo) return;
    // For a title of 1.000,00 with the partial option ticked, 1.200,00 brings the message and
    // returns the focus to the box, 1.000,00 switches to the total and locks the box, and 400,00
    // passes.
    if (opRecPar->isChecked() && *titulo < *quantia) {
        MsgBox(QStringLiteral("O valor da recompra é superior ao valor do título!"), Icone::Critico,
               QStringLiteral("Atenção!"));
        vaiPara(txvalorRec);
        return;
    }
    if (*quantia == *titulo && !opRecTot->isChecked()) {
        opRecTot->setChecked(true);
        escolheTotal();
    }
}

void frmRecompra::saiDocumento() {
    if (fechada_ || !isVisible()) return;
    // The lambda gives the helper vaiPara, so a focus move it asks for waits until the current one
    // is over. saiCep does the same.
    SaiDocumentoSacado(caixasSacado(), cbconta_id, [this](QWidget* w) { vaiPara(w); });
}

void frmRecompra::saiCep() {
    if (fechada_ || !isVisible()) return;
    SaiCepSacado(caixasSacado(), txobservacao, [this](QWidget* w) { vaiPara(w); });
}

// The boxes are matched to the fields of CaixasSacado by position. These are all QLineEdit
// pointers, so two swapped by mistake would not be caught by their type.
CaixasSacado frmRecompra::caixasSacado() const {
    return {txcnpj_cpf, txsacado, txcep, txendereco_cob, txbairro, txpraca_pagto, txuf};
}

void frmRecompra::saiEspecie() {
    if (fechada_ || !isVisible() || txesp->currentIndex() < 0) return;
    // Kind code 1 goes on to the bank box; any other skips the bank, agency and CMP boxes and
    // lands on the interest rate.
    vaiPara(txesp->currentData().toInt() == 1 ? static_cast<QWidget*>(txbanco) : txmora);
}

// With soPreenchida an empty box is left alone; otherwise even an empty text goes through DiaUtil.
// The box is rewritten only when the result differs from what it holds.
void frmRecompra::saiData(QLineEdit* caixa, bool soPreenchida) {
    if (fechada_ || !isVisible()) return;
    if (soPreenchida && caixa->text().isEmpty()) return;
    const QString util = DiaUtil(caixa->text());
    if (util != caixa->text()) EscreveCaixa(caixa, util);
}

// Moves the focus once the focus change in progress is over.
void frmRecompra::vaiPara(QWidget* w) {
    // With w as the context object, the call is dropped if the box is destroyed first, and the box
    // does not outlive this window. The state is tested again when the timer fires, because the
    // window may have closed since the request.
    QTimer::singleShot(0, w, [this, w] {
        if (!fechada_ && isVisible()) w->setFocus(Qt::OtherFocusReason);
    });
}

void frmRecompra::cartaRecompra() {
    // A click changes nothing on the title: the letters window is opened by name, not modally, and
    // gets no data from here.
    if (!RegistroAlvos::ehJanela(kCarta)) return;
    MostraJanelaMenu(RegistroAlvos::janela(kCarta), false);
}

// The letters button acts once its chooser exists; "Recomprar" once a title is loaded.
void frmRecompra::atualizaComandos() {
    cmd_rec->setEnabled(RegistroAlvos::ehJanela(kCarta));
    cmdRecompra->setEnabled(carregado_ > 0);
}

void frmRecompra::fecha() {
    // For the endings the window decides itself: a repurchase that was done, or no title picked in
    // CarregaTit. The flag comes first so that handlers set off by the hiding return at once.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

bool frmRecompra::eventFilter(QObject* o, QEvent* e) {
    // A QComboBox has no read-only state, so the events that could change the kind are stopped
    // here. Returning true keeps them from the box; everything else goes on to the base class.
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // The kind is shown, not chosen: only the focus moves through it.
        if (o == txesp && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return true;
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        if (o == txesp) {
            // The swallowed press opens no list, but a click still puts the focus on the box.
            if (e->type() == QEvent::MouseButtonPress) txesp->setFocus(Qt::MouseFocusReason);
            return true;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

void frmRecompra::showEvent(QShowEvent* e) {
    // Centred on the first show only, so a place the user moves it to survives hiding and showing.
    // On a free area of 1920 by 1040 starting at 0, 0, a window of 900 by 500 goes to 510, 270.
    if (!centrada_) {
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        centrada_ = true;
    }
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore. Only a show made by the
    // program checks the buttons again, as the letters window may have been registered since.
    if (!e->spontaneous()) atualizaComandos();
}

// Hidden now, unloaded once the current event is over. Closing writes nothing.
void frmRecompra::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before hiding, since the box that loses the focus may run its handler, which must find
    // the window already closed.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
