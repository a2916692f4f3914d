/*
 * Shows one title with its state, lets it be edited and leads to the windows that act on it.
 * CarregaTit() reads everything from the database, fills the boxes and then clears Alterado, which
 * later changes of the boxes set again. Closing asks whether to save, and salvaAoFechar() decides
 * whether the window may go. Actions are rows of a table that names a target window and method,
 * reached through RegistroAlvos and enabled while both are available. Coming back from another
 * window of the program reloads the title, unless a save is using the extension window. Two
 * simulators compute from boxes of their own and save nothing.
 */
#include "frm_titulos.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "caixas_sacado.h"
#include "campos_ficha.h"
#include "checagem_campos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frm_titulos_aux.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "prompter.h"
#include "relogio.h"
#include "selecao_baixa.h"
#include "seletores_ui.h"
#include "teclas.h"
#include "titulo_detalhe.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Windows and methods are named as text and resolved at run time, so this code does not need their
// classes. A name here has to match the registered one letter for letter.
const QString kTitulosOp = QStringLiteral("frm_resop_tits");
const QString kCarregaTitulosOp = QStringLiteral("frm_resop_tits.Carrega_tits");

// The prompter's own windows: coming back from one of them is no activation.
bool ehCaixaDoPrompter(QWidget* w) {
    return qobject_cast<QMessageBox*>(w) || qobject_cast<QInputDialog*>(w) || qobject_cast<QFileDialog*>(w);
}

// Gives eight digits, so 5 March 2024 becomes "05032024". That is the length saiNovaData()
// accepts.
QString dataSemBarras(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

// The same window and method as the "Prorrogar" row of the table below, used directly when a save
// finds a changed due date.
const QString kProrroga = QStringLiteral("frmProrroga");
const QString kProrrogaMetodo = QStringLiteral("frmProrroga.Prorroga");

// An action of the "Titulo" menu: the window it shows and the method it calls.
struct AcaoTitulo {
    // A pointer to member rather than to an action, so one static table serves every instance. The
    // action itself is reached with this->*item.
    QAction* frm_titulos::*item;
    const char* janela;
    const char* metodo;
};

const QList<AcaoTitulo>& acoesTitulo() {
    // Built at the first call and kept. The two transfer items open the same window and differ in
    // the method called. A new action needs a row here, and also a branch in acao() if its method
    // takes something other than the title's id.
    static const QList<AcaoTitulo> a = {
        {&frm_titulos::mnuBaixar, "frm_tit_baixas", "frm_tit_baixas.CarregaTitulo"},
        {&frm_titulos::mnutranf, "frm_transferir", "frm_transferir.CarregaTitulo"},
        {&frm_titulos::mnutranfop, "frm_transferir", "frm_transferir.cmdBusca_Click"},
        {&frm_titulos::mnuprorroga, "frmProrroga", "frmProrroga.Prorroga"},
        {&frm_titulos::mnuportestar, "frm_protesto", "frm_protesto.CarregaDados"},
        {&frm_titulos::mnurecompra, "frmRecompra", "frmRecompra.CarregaTit"},
        {&frm_titulos::mnuchdevolv, "frm_devolvido", "frm_devolvido.CarregaCheque"},
        {&frm_titulos::mnuestornar, "frm_estorno", "frm_estorno.Carregadoc"},
        {&frm_titulos::mnuriscoclie, "frmRiscoCliente", "frmRiscoCliente.CarregaCNPJCliente"},
        {&frm_titulos::mnuriscosacado, "frmRiscoSacado", "frmRiscoSacado.CarregaCNPJCliente"},
    };
    return a;
}

// Both halves are needed: a window without its method could be opened but not filled.
bool alvoPronto(const AcaoTitulo& a) {
    return RegistroAlvos::ehJanela(QLatin1String(a.janela)) && RegistroAlvos::disponivel(QLatin1String(a.metodo));
}

}  // namespace

frm_titulos::frm_titulos() {
    setWindowTitle(QStringLiteral("Titulo"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    monta();
    // Fills the list of kinds before any title is loaded; mostra() fills it again with the kind of
    // the title.
    preencheEspecies(0);
}

void frm_titulos::monta() {
    auto* raiz = new QVBoxLayout(this);
    // The window takes exactly the size its contents ask for and follows them when they change, so
    // the user cannot resize it.
    raiz->setSizeConstraint(QLayout::SetFixedSize);

    // The title's action menu; its items act from the title actions, greyed until then.
    barraMenu = new QMenuBar(this);
    mnuTitulo = barraMenu->addMenu(QStringLiteral("Titulo"));
    mnuTitulo->setObjectName(QStringLiteral("mnuTitulo"));
    // Items start disabled; atualizaComandos() enables those whose target is available.
    auto item = [](QMenu* m, const char* nome, const QString& texto) {
        QAction* a = m->addAction(texto);
        a->setObjectName(QLatin1String(nome));
        a->setEnabled(false);
        return a;
    };
    mnuAltera = item(mnuTitulo, "mnuAltera", QStringLiteral("Alterar"));
    mnuTitulo->setDefaultAction(mnuAltera);
    mnuTitulo->addSeparator()->setObjectName(QStringLiteral("mnuline"));
    mnuBaixar = item(mnuTitulo, "mnuBaixar", QStringLiteral("Baixar"));
    mnutransferir = mnuTitulo->addMenu(QStringLiteral("Transferir"));
    mnutransferir->setObjectName(QStringLiteral("mnutransferir"));
    mnutranf = item(mnutransferir, "mnutranf", QStringLiteral("Transferir apenas Título"));
    mnutranfop = item(mnutransferir, "mnutranfop", QStringLiteral("Transferir toda Operação"));
    mnuprorroga = item(mnuTitulo, "mnuprorroga", QStringLiteral("Prorrogar"));
    mnuportestar = item(mnuTitulo, "mnuportestar", QStringLiteral("Protestar"));
    mnurecompra = item(mnuTitulo, "mnurecompra", QStringLiteral("Recomprar"));
    mnuchdevolv = item(mnuTitulo, "mnuchdevolv", QStringLiteral("Cheque Devolvido"));
    mnuestornar = item(mnuTitulo, "mnuestornar", QStringLiteral("Estornar"));
    mnuriscoclie = item(mnuTitulo, "mnuriscoclie", QStringLiteral("Risco deste Cliente"));
    mnuriscosacado = item(mnuTitulo, "mnuriscosacado", QStringLiteral("Risco deste Sacado"));
    // A plain QWidget has no place of its own for a menu bar. Given to the layout, it gets its
    // height reserved above the first row.
    raiz->setMenuBar(barraMenu);

    auto rotulo = [this](const char* nome, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    QFont negrito = font();
    negrito.setBold(true);

    // Operation box, buttons, operation and client.
    auto* topo = new QHBoxLayout;
    frOperacao = new QGroupBox(QStringLiteral("Detalhes da Operação"), this);
    frOperacao->setObjectName(QStringLiteral("frOperacao"));
    auto* gOp = new QGridLayout(frOperacao);
    lbqtd = rotulo("lbqtd", QStringLiteral("0"));
    lbvalor = rotulo("lbvalor", QStringLiteral(" R$ 0,00"));
    gOp->addWidget(new QLabel(QStringLiteral("Qtd:"), frOperacao), 0, 0);
    gOp->addWidget(lbqtd, 0, 1);
    gOp->addWidget(new QLabel(QStringLiteral("Valor Bruto:"), frOperacao), 1, 0);
    gOp->addWidget(lbvalor, 1, 1);
    topo->addWidget(frOperacao);
    cmdinst = new QPushButton(QStringLiteral("Instruções"), this);
    cmdinst->setObjectName(QStringLiteral("cmdinst"));
    CmdShowtit = new QPushButton(QStringLiteral("Mostrar Títulos da Operação"), this);
    CmdShowtit->setObjectName(QStringLiteral("CmdShowtit"));
    for (QPushButton* b : {cmdinst, CmdShowtit}) {
        b->setAutoDefault(false);
        topo->addWidget(b);
    }
    topo->addStretch(1);
    auto* gCli = new QGridLayout;
    lboperacao_id = rotulo("lboperacao_id", QString());
    lboperacao_id->setFont(negrito);
    lb_cliente = rotulo("lb_cliente", QString());
    gCli->addWidget(new QLabel(QStringLiteral("Operação"), this), 0, 0);
    gCli->addWidget(lboperacao_id, 0, 1);
    gCli->addWidget(new QLabel(QStringLiteral("Cliente"), this), 1, 0);
    gCli->addWidget(lb_cliente, 1, 1);
    topo->addLayout(gCli);
    raiz->addLayout(topo);

    // Six rows of boxes, each under its label.
    auto linha = [&](const QList<std::pair<QString, QWidget*>>& caixas, const QList<int>& larguras = {}) {
        auto* g = new QGridLayout;
        int c = 0;
        for (int i = 0; i < caixas.size(); ++i) {
            // A missing width counts as 1, so a row without a list gives each box one column. With
            // {1, 3, 2} the boxes start at columns 0, 1 and 4.
            const int largura = larguras.value(i, 1);
            PoeComRotulo(g, 0, c, caixas[i].first, caixas[i].second, largura);
            c += largura;
        }
        raiz->addLayout(g);
    };
    txdigitacao_id = NovaCaixa(this, "txdigitacao_id");
    txvalor = NovaCaixa(this, "txvalor");
    txvencimento = NovaCaixa(this, "txvencimento");
    txdocto = NovaCaixa(this, "txdocto", 10);
    txesp = NovoCombo(this, "txesp");
    txbanco = NovaCaixa(this, "txbanco");
    txagencia = NovaCaixa(this, "txagencia");
    txcmp = NovaCaixa(this, "txcmp");
    txmora = NovaCaixa(this, "txmora");
    txMoraValor = NovaCaixa(this, "txMoraValor");
    txdesc_2 = NovaCaixa(this, "txdesc_2");
    txcustodia = NovaCaixa(this, "txcustodia");
    // Twelve boxes in a row fit a 1366-pixel screen when the short ones are as wide as
    // what they hold.
    const std::pair<QLineEdit*, int> larguras[] = {{txdigitacao_id, 10}, {txvalor, 14}, {txvencimento, 10},
                                                   {txbanco, 4},          {txagencia, 5}, {txcmp, 3},
                                                   {txmora, 6},           {txMoraValor, 14}, {txdesc_2, 12},
                                                   {txcustodia, 12}};
    for (const auto& [caixa, caracteres] : larguras) LarguraDeCaracteres(caixa, caracteres);
    linha({{QStringLiteral("ID interno"), txdigitacao_id},
           {QStringLiteral("Valor"), txvalor},
           {QStringLiteral("Vencimento"), txvencimento},
           {QStringLiteral("Número Doc"), txdocto},
           {QStringLiteral("Esp"), txesp},
           {QStringLiteral("Banco"), txbanco},
           {QStringLiteral("Agência"), txagencia},
           {QStringLiteral("CMP"), txcmp},
           {QStringLiteral("Mora %"), txmora},
           {QStringLiteral("Mora $"), txMoraValor},
           {QStringLiteral("Desc ($)"), txdesc_2},
           {QStringLiteral("Custodia ($)"), txcustodia}});
    txcnpj_cpf = NovaCaixa(this, "txcnpj_cpf");
    txsacado = NovaCaixa(this, "txsacado");
    cbconta_id = new QComboBox(this);
    cbconta_id->setObjectName(QStringLiteral("cbconta_id"));
    linha({{QStringLiteral("CNPJ/CPF:"), txcnpj_cpf},
           {QStringLiteral("Sacado"), txsacado},
           {QStringLiteral("Conta Corrente"), cbconta_id}},
          {1, 3, 2});
    txemissao = NovaCaixa(this, "txemissao");
    txcep = NovaCaixa(this, "txcep");
    txendereco_cob = NovaCaixa(this, "txendereco_cob");
    txbairro = NovaCaixa(this, "txbairro");
    linha({{QStringLiteral("Emissão"), txemissao},
           {QStringLiteral("CEP"), txcep},
           {QStringLiteral("Endereço de Cobrança"), txendereco_cob},
           {QStringLiteral("Bairro"), txbairro}},
          {1, 1, 3, 2});
    txpraca_pagto = NovaCaixa(this, "txpraca_pagto");
    txuf = NovaCaixa(this, "txuf");
    txobservacao = NovaCaixa(this, "txobservacao");
    linha({{QStringLiteral("Praça de Pagto"), txpraca_pagto},
           {QStringLiteral("UF"), txuf},
           {QStringLiteral("Observação"), txobservacao}},
          {2, 1, 4});
    txnosso_numero = NovaCaixa(this, "txnosso_numero");
    txCNAB_obs = NovaCaixa(this, "txCNAB_obs", 255);
    txcnc7 = NovaCaixa(this, "txcnc7");
    linha({{QStringLiteral("Nosso Número"), txnosso_numero},
           {QStringLiteral("Obs Titulo (CNAB)"), txCNAB_obs},
           {QStringLiteral("CMC 7"), txcnc7}},
          {2, 3, 2});
    txTipoBaixa = NovaCaixa(this, "txTipoBaixa");
    txvencOrg = NovaCaixa(this, "txvencOrg");
    txdtbaixa = NovaCaixa(this, "txdtbaixa");
    txdtTransf = NovaCaixa(this, "txdtTransf");
    linha({{QStringLiteral("Tipo de Baixa"), txTipoBaixa},
           {QStringLiteral("Venc Original"), txvencOrg},
           {QStringLiteral("Data Baixa"), txdtbaixa},
           {QStringLiteral("Data Transf"), txdtTransf}},
          {2, 1, 1, 1});
    // The id in this box is what the actions and the save work on, so it has to remain the one
    // that was loaded.
    txdigitacao_id->setReadOnly(true);
    txcustodia->setReadOnly(true);

    // State check boxes, two rows.
    auto* gCk = new QGridLayout;
    auto marca = [&](const char* nome, const QString& texto, int l, int c) {
        auto* k = new QCheckBox(texto, this);
        k->setObjectName(QLatin1String(nome));
        gCk->addWidget(k, l, c);
        return k;
    };
    // The boxes show the state read from the database. A save copies nothing from them: the states
    // change through the title actions.
    ckBaixado = marca("ckBaixado", QStringLiteral("Baixado"), 0, 0);
    ckDocumentacao = marca("ckDocumentacao", QStringLiteral("Documentação"), 0, 1);
    ckNotificado_sac = marca("ckNotificado_sac", QStringLiteral("Sacado Notificado"), 0, 2);
    ckProtesto = marca("ckProtesto", QStringLiteral("Protestado"), 0, 3);
    ckDevolvido = marca("ckDevolvido", QStringLiteral("Devolvido"), 0, 4);
    ckSubstituto = marca("ckSubstituto", QStringLiteral("Substituto"), 0, 5);
    ckProrrogado = marca("ckProrrogado", QStringLiteral("Prorrogado"), 1, 0);
    ckVerificado = marca("ckVerificado", QStringLiteral("Verificado"), 1, 1);
    ckNotificado_cli = marca("ckNotificado_cli", QStringLiteral("Cliente Notificado"), 1, 2);
    ckSubstituido = marca("ckSubstituido", QStringLiteral("Substituído"), 1, 3);
    ckEstorno = marca("ckEstorno", QStringLiteral("Estornado"), 1, 4);
    ckRecompra = marca("ckRecompra", QStringLiteral("Recomprado"), 1, 5);
    raiz->addLayout(gCk);

    raiz->addWidget(new QLabel(QStringLiteral("Simulador (dados não são salvos)"), this));
    raiz->addWidget(new QLabel(
        QStringLiteral("Para detalhar as informações basta pressionar [Enter] em qualquer campo abaixo"), this));

    // The simulators, on a light grey background.
    auto quadro = [this](const char* nome, const QString& titulo) {
        auto* g = new QGroupBox(titulo, this);
        g->setObjectName(QLatin1String(nome));
        // A child widget does not paint its own background by default. Without this the grey set
        // in the palette below might not show.
        g->setAutoFillBackground(true);
        QPalette p = g->palette();
        p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
        g->setPalette(p);
        return g;
    };
    // Boxes for computed results: read-only, so that a figure in bold is the simulator's and not
    // something typed.
    auto resultado = [&](QWidget* pai, const char* nome) {
        QLineEdit* e = NovaCaixa(pai, nome);
        e->setReadOnly(true);
        e->setFont(negrito);
        return e;
    };
    auto* simuladores = new QHBoxLayout;
    QGroupBox* frJuros = quadro("frJuros", QStringLiteral("Juros"));
    auto* gJ = new QGridLayout(frJuros);
    txcalcJurosDias = NovaCaixa(frJuros, "txcalcJurosDias");
    txcalcJurosMora = NovaCaixa(frJuros, "txcalcJurosMora");
    txcalcJurosValor = resultado(frJuros, "txcalcJurosValor");
    LarguraDeCaracteres(txcalcJurosDias, 5);
    LarguraDeCaracteres(txcalcJurosMora, 6);
    PoeComRotulo(gJ, 0, 0, QStringLiteral("Dias Vencido"), txcalcJurosDias);
    PoeComRotulo(gJ, 0, 1, QStringLiteral("Mora a.m. (%)"), txcalcJurosMora);
    PoeComRotulo(gJ, 0, 2, QStringLiteral("Valor"), txcalcJurosValor);
    QGroupBox* frPro = quadro("frProrrogacoes", QStringLiteral("Prorrogações"));
    auto* gP = new QGridLayout(frPro);
    txcalcProData = NovaCaixa(frPro, "txcalcProData");
    txcalcProDias = NovaCaixa(frPro, "txcalcProDias");
    txcalcProMora = NovaCaixa(frPro, "txcalcProMora");
    txcalcProValor = resultado(frPro, "txcalcProValor");
    LarguraDeCaracteres(txcalcProData, 10);
    LarguraDeCaracteres(txcalcProDias, 5);
    LarguraDeCaracteres(txcalcProMora, 6);
    PoeComRotulo(gP, 0, 0, QStringLiteral("Nova Data"), txcalcProData);
    PoeComRotulo(gP, 0, 1, QStringLiteral("Dias"), txcalcProDias);
    PoeComRotulo(gP, 0, 2, QStringLiteral("Mora a.m. (%)"), txcalcProMora);
    PoeComRotulo(gP, 0, 3, QStringLiteral("Valor"), txcalcProValor);
    simuladores->addWidget(frJuros);
    simuladores->addWidget(frPro);
    raiz->addLayout(simuladores);
    TamanhoInicial(this, 10710, 6855);

    connect(cmdinst, &QPushButton::clicked, this, &frm_titulos::Instrucoes);
    connect(CmdShowtit, &QPushButton::clicked, this, &frm_titulos::MostraTitulosOp);

    // The window sees every key first.
    FiltraControles(this, this);
    // The save question on closing is the window's own (closeEvent).
    EscFecha(this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txcalcJurosDias, txcalcJurosMora, txcalcProData, txcalcProMora, txcalcProDias})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    // Both calls come last because they connect boxes and menu items made above.
    ligaEdicao();
    ligaAcoes();
}

void frm_titulos::ligaEdicao() {
    // Any change of a title field, typed or written by a lookup or a normalisation.
    const auto altera = [this] { Alterado = true; };
    for (QLineEdit* e : {txdocto, txvalor, txbanco, txagencia, txcmp, txmora, txdesc_2, txcustodia, txMoraValor,
                         txcnpj_cpf, txsacado, txendereco_cob, txpraca_pagto, txuf, txbairro, txobservacao,
                         txnosso_numero, txcnc7, txCNAB_obs, txcep, txvencimento, txemissao})
        connect(e, &QLineEdit::textChanged, this, altera);
    // Choosing another kind changes what the save writes, so it counts as well.
    connect(txesp, &QComboBox::editTextChanged, this, altera);
    // The kind can be typed or picked from the list, and each of the two signals covers one of
    // these ways.
    connect(txesp, &QComboBox::currentIndexChanged, this, altera);

    for (QLineEdit* e : {txbanco, txcep, txvencimento, txemissao, txvencOrg, txdtbaixa, txdtTransf})
        FiltraTeclas(e, TeclasCampo::Numeros);
    for (QLineEdit* e : {txagencia, txcmp, txmora, txdesc_2, txcustodia, txMoraValor})
        FiltraTeclas(e, TeclasCampo::Valores);

    AoSair(txesp, [this] { saiEspecie(); });
    AoSair(txcnpj_cpf, [this] { saiDocumento(); });
    AoSair(txcep, [this] { saiCep(); });
    // An empty due date is left empty here, while the dates in the loop below go through DiaUtil()
    // even when empty.
    AoSair(txvencimento, [this] { saiData(txvencimento, true); });
    for (QLineEdit* e : {txemissao, txvencOrg, txdtbaixa, txdtTransf})
        AoSair(e, [this, e] { saiData(e, false); });
}

void frm_titulos::ligaAcoes() {
    // The connection keeps the action, not the table row; acao() finds the row again when the item
    // is chosen.
    for (const AcaoTitulo& a : acoesTitulo()) {
        QAction* item = this->*a.item;
        connect(item, &QAction::triggered, this, [this, item] { acao(item); });
    }
    // Availability is checked again each time the menu opens, as targets may have changed since
    // the last check.
    connect(mnuTitulo, &QMenu::aboutToShow, this, &frm_titulos::atualizaComandos);
}

// Moves the focus once the focus change in progress is over.
void frm_titulos::vaiPara(QWidget* w) {
    // The target widget is the timer's context, so the call is dropped if that widget is destroyed
    // first. Visibility is tested when the timer fires, not when it is set, because the window may
    // close in between.
    QTimer::singleShot(0, w, [this, w] {
        if (!fechada_ && isVisible()) w->setFocus(Qt::OtherFocusReason);
    });
}

void frm_titulos::saiEspecie() {
    // Hiding or closing the window also takes the focus from a box. This guard, repeated in the
    // other exit handlers, keeps them from running then.
    if (fechada_ || !isVisible()) return;
    // The text has to match an entry exactly. For anything else the focus goes wherever the user
    // was heading.
    const int i = txesp->findText(txesp->currentText(), Qt::MatchExactly);
    if (i < 0) return;
    // Code 1 continues at the bank. The other kinds skip bank, agency and CMP and continue at the
    // monthly rate.
    vaiPara(txesp->itemData(i).toInt() == 1 ? static_cast<QWidget*>(txbanco) : txmora);
}

void frm_titulos::saiDocumento() {
    if (fechada_ || !isVisible()) return;
    // The shared drawee routine moves the focus through vaiPara(), so its move waits until the
    // exit in progress is over.
    SaiDocumentoSacado(caixasSacado(), cbconta_id, [this](QWidget* w) { vaiPara(w); });
}

void frm_titulos::saiCep() {
    if (fechada_ || !isVisible()) return;
    SaiCepSacado(caixasSacado(), txobservacao, [this](QWidget* w) { vaiPara(w); });
}

CaixasSacado frm_titulos::caixasSacado() const {
    // Filled by position: the order has to follow CaixasSacado, and swapped boxes would still
    // compile because the pointers have one type.
    return {txcnpj_cpf, txsacado, txcep, txendereco_cob, txbairro, txpraca_pagto, txuf};
}

// Puts a typed date into the form DiaUtil() gives. With soPreenchida an empty box is left alone.
void frm_titulos::saiData(QLineEdit* caixa, bool soPreenchida) {
    if (fechada_ || !isVisible()) return;
    if (soPreenchida && caixa->text().isEmpty()) return;
    const QString util = DiaUtil(caixa->text());
    // Written only when the text differs. A rewrite of the due or issue date counts as an edit,
    // because both boxes feed Alterado.
    if (util != caixa->text()) EscreveCaixa(caixa, util);
}

// Fills the kinds again and selects the one with this code.
void frm_titulos::preencheEspecies(int esp) {
    txesp->clear();
    for (const EspecieTitulo& e : EspeciesTitulo()) {
        txesp->addItem(e.texto, e.codigo);
        if (e.codigo == esp) txesp->setCurrentIndex(txesp->count() - 1);
    }
    // The first entry added to an empty combo box becomes the current one by itself. For a code
    // that is not in the list the selection is removed, or the title would show a kind it does not
    // have.
    if (txesp->findData(esp) < 0) {
        txesp->setCurrentIndex(-1);
        txesp->setEditText(QString());
    }
}

void frm_titulos::CarregaTit(qint64 digitacao_id) {
    // Without an id the user picks the title. The chosen id is above zero, so the second call goes
    // straight to loading; picking none closes the window.
    if (digitacao_id <= 0) {
        const qint64 escolhido = EscolheDocumento();
        if (escolhido > 0)
            CarregaTit(escolhido);
        else
            close();
        return;
    }
    // Everything is read before any box changes: a failure leaves the window as it was.
    std::optional<TituloDetalhe> t;
    std::optional<ResumoOperacaoTitulo> resumo;
    QList<ContaTitulo> contas;
    try {
        // An empty result means that no such title was found, which is told apart from a database
        // error. The summary needs the operation number found here, so it comes second.
        t = CarregaTituloDetalhe(strConn, digitacao_id);
        if (t) {
            resumo = CarregaResumoOperacaoTitulo(strConn, t->operacao_id);
            contas = CarregaContasTitulo(strConn);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // Nothing has been changed up to here, so a title loaded earlier stays on screen and remains
    // the one that is reloaded.
    if (!t) {
        MsgBox(QStringLiteral("Título não encontrado ou excluído!"), Icone::Informacao,
               QStringLiteral("Ilustre Usuário"));
        return;
    }
    // Remembered only after the reads have succeeded. event() uses this id when the window becomes
    // active again.
    DigitacaoCarregada = digitacao_id;
    mostra(*t);

    // Zeros stand in for an operation without a summary, so the figures of the title shown before
    // do not remain.
    lbqtd->setText(QStringLiteral("0"));
    lbvalor->setText(QStringLiteral("0"));
    if (resumo) {
        lbqtd->setText(resumo->qtd);
        lbvalor->setText(resumo->valor);
    }
    cbconta_id->clear();
    for (const ContaTitulo& c : contas) cbconta_id->addItem(c.texto, id64(c.conta_id));
    // An account missing from the list gives -1, which leaves the box without a selection instead
    // of showing a wrong account.
    cbconta_id->setCurrentIndex(cbconta_id->findData(id64(t->conta_id)));

    // The simulators read the boxes that mostra() has just filled, so they come after it. The flag
    // is cleared last, since the writes above may have set it.
    CalculaJuros();
    CalculaProrrogacoes();
    atualizaComandos();
    Alterado = false;
}

// Copies the loaded title into the boxes and sets which of them may be edited. It opens no
// connection to the database, and the calculations are left to the caller.
void frm_titulos::mostra(const TituloDetalhe& t) {
    lboperacao_id->setText(QString::number(t.operacao_id));
    EscreveCaixa(txdigitacao_id, QString::number(t.digitacao_id));
    EscreveCaixa(txvalor, t.valor);
    // What a settlement posted stays as posted: the value and the discount of a settled
    // title are fixed, whether its operation is closed or not.
    txvalor->setReadOnly(t.fechado || t.baixado);
    // The discount depends on settlement alone: in a closed operation whose title is still
    // unsettled the value is fixed but the discount can be edited.
    txdesc_2->setReadOnly(t.baixado);
    preencheEspecies(t.esp);
    // Kept for the actions and the save, which fall back to it when the text in the kind box
    // matches no entry.
    espCarregada_ = t.esp;
    EscreveCaixa(txvencOrg, t.vencOrg);
    EscreveCaixa(txdtbaixa, t.dtBaixa);
    EscreveCaixa(txdtTransf, t.dtTransf);
    EscreveCaixa(txTipoBaixa, t.tipoBaixa);
    EscreveCaixa(txvencimento, t.vencimento);
    // Parsed from the box rather than from the loaded record. salvaAoFechar() parses the same box
    // again, so an untouched date compares as equal.
    VencimentoCarregado = lerDataDigitada(txvencimento->text());
    EscreveCaixa(txdocto, t.docto);
    EscreveCaixa(txbanco, t.banco);
    EscreveCaixa(txagencia, t.agencia);
    EscreveCaixa(txcmp, t.cmp);
    EscreveCaixa(txmora, t.mora);
    // Both simulators start with the title's own rate. It can be changed there without touching
    // txmora.
    EscreveCaixa(txcalcJurosMora, txmora->text());
    EscreveCaixa(txcalcProMora, txmora->text());
    const QDate hoje = relogio().hoje();
    // When no number of days comes back the box is left blank instead of showing 0, which would
    // read as due today.
    const auto dias = DiasDesdeVencimento(txvencimento->text(), hoje);
    EscreveCaixa(txcalcJurosDias, dias ? QString::number(*dias) : QString());
    EscreveCaixa(txcalcProData, textoData(hoje));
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
    EscreveCaixa(txCNAB_obs, t.CNAB_obs);
    ckBaixado->setChecked(t.baixado);
    ckRecompra->setChecked(t.recompra);
    ckProrrogado->setChecked(t.prorrogado);
    ckProtesto->setChecked(t.protesto);
    ckVerificado->setChecked(t.verificado);
    ckDevolvido->setChecked(t.devolvido);
    ckEstorno->setChecked(t.estorno);
    ckSubstituido->setChecked(t.substituido);
    ckSubstituto->setChecked(t.substituto);
    ckNotificado_cli->setChecked(t.notificadoCli);
    ckNotificado_sac->setChecked(t.notificadoSac);
    lb_cliente->setText(t.nomeCliente);
}

// The rate and the days come from the simulator, the amount from the title's value box.
void frm_titulos::CalculaJuros() {
    EscreveCaixa(txcalcJurosValor, SimulaJuros(txcalcJurosMora->text(), txcalcJurosDias->text(), txvalor->text()));
}

// Works from the date: the days are derived from it and written back when there are any. Otherwise
// the days box keeps its text.
void frm_titulos::CalculaProrrogacoes() {
    const SimulacaoProrrogacao s =
        SimulaProrrogacao(txvencimento->text(), txcalcProData->text(), txcalcProMora->text(), txvalor->text());
    EscreveCaixa(txcalcProValor, s.valor);
    if (s.dias) EscreveCaixa(txcalcProDias, QString::number(*s.dias));
}

// An action, or the operation's titles list, acts only once the window it opens exists.
void frm_titulos::atualizaComandos() {
    // Becomes true with the first available action, which is enough to enable the "Instruções"
    // button. The items themselves are enabled one by one.
    bool algumaAcao = false;
    for (const AcaoTitulo& a : acoesTitulo()) {
        const bool pronto = alvoPronto(a);
        (this->*a.item)->setEnabled(pronto);
        algumaAcao = algumaAcao || pronto;
    }
    cmdinst->setEnabled(algumaAcao);
    CmdShowtit->setEnabled(RegistroAlvos::ehJanela(kTitulosOp) && RegistroAlvos::disponivel(kCarregaTitulosOp));
}

void frm_titulos::Instrucoes() {
    if (!cmdinst->isEnabled()) return;
    // Opens the menu with the "Alterar" item at the mouse pointer. popup() does not wait for a
    // choice: the item chosen reaches acao() through its signal.
    mnuTitulo->popup(QCursor::pos(), mnuAltera);
}

void frm_titulos::MostraTitulosOp() {
    if (!CmdShowtit->isEnabled()) return;
    // The list is loaded for the operation number in the label before its window is shown.
    RegistroAlvos::chamar(kCarregaTitulosOp, {id64(lboperacao_id->text().toLongLong())});
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kTitulosOp))) MostraModal(w);
}

// Runs the action chosen in the menu. Most targets are shown first and then given the title; the
// branches cover those that take something else or need another order.
void frm_titulos::acao(QAction* item) {
    const AcaoTitulo* a = nullptr;
    for (const AcaoTitulo& x : acoesTitulo())
        if (this->*x.item == item) a = &x;
    // Checked again at the click, as the target may have gone since the menu was drawn. In that
    // case nothing happens.
    if (!a || !alvoPronto(*a)) return;
    const QString metodo = QLatin1String(a->metodo);
    const QVariant id = id64(txdigitacao_id->text().toLongLong());
    // The extension is loaded before its window is shown, with today as the proposed date; the
    // other actions show the window first.
    if (item == mnuprorroga) {
        RegistroAlvos::chamar(metodo, {id, relogio().hoje()});
        MostraJanelaMenu(RegistroAlvos::janela(QLatin1String(a->janela)), true);
        return;
    }
    QObject* janela = RegistroAlvos::janela(QLatin1String(a->janela));
    MostraJanelaMenu(janela, false);
    if (item == mnuBaixar) {
        // A kind typed that matches no entry has no code: the title's kind as loaded. The
        // settlement window takes the kind's position in its own list, not the code.
        const int i = txesp->findText(txesp->currentText(), Qt::MatchExactly);
        // A typed text without an entry gives -1, and then the kind kept by mostra() is used.
        const int esp = i >= 0 ? txesp->itemData(i).toInt() : espCarregada_;
        RegistroAlvos::chamar(metodo, {id, QVariant::fromValue<qint16>(static_cast<qint16>(PosicaoEspecieBaixa(esp)))});
    } else if (item == mnutranfop) {
        // The method of this action takes no arguments and gets the operation from the window's
        // own box, so the number has to be written there before the call.
        if (auto* op = janela ? janela->findChild<QLineEdit*>(QStringLiteral("txOperacao")) : nullptr)
            op->setText(lboperacao_id->text());
        RegistroAlvos::chamar(metodo);
    } else if (item == mnuportestar) {
        // This method is given the id as text, unlike the branches that pass it as a number.
        RegistroAlvos::chamar(metodo, {txdigitacao_id->text()});
    } else if (item == mnuriscoclie || item == mnuriscosacado) {
        try {
            // The risk windows work on a client or a drawee, so the title's id is first turned
            // into theirs. If none is found the window stays open without data.
            const auto alvo = item == mnuriscoclie ? ClienteDoTitulo(strConn, txdigitacao_id->text())
                                                   : SacadoDoTitulo(strConn, txdigitacao_id->text());
            if (alvo) RegistroAlvos::chamar(metodo, {id64(*alvo)});
        } catch (const db::Erro& e) {
            MostraErroBanco(e);
        }
    } else {
        RegistroAlvos::chamar(metodo, {id});
    }
}

// Tells closeEvent() whether the window may close. True means nothing changed, the user said No,
// or the save ran; false means Cancel, a refused field or a database error, and the edits stay in
// the boxes.
bool frm_titulos::salvaAoFechar() {
    if (!Alterado) return true;
    const Resposta r = Pergunta(QStringLiteral("Deseja Atualizar o título?"), Botoes::YesNoCancel, Icone::Pergunta,
                                QStringLiteral("Salvar"));
    if (r == Resposta::No) return true;
    if (r != Resposta::Yes) return false;

    // The boxes as typed, read before the extension window can bring a reload.
    TituloEditado t;
    t.digitacao_id = txdigitacao_id->text().toLongLong();
    const int i = txesp->findText(txesp->currentText(), Qt::MatchExactly);
    // The same fallback as in acao(): a kind that matches no entry is saved as the kind loaded.
    t.esp = i >= 0 ? txesp->itemData(i).toInt() : espCarregada_;
    t.docto = txdocto->text();
    t.valor = txvalor->text();
    t.banco = txbanco->text();
    t.agencia = txagencia->text();
    t.cmp = txcmp->text();
    t.mora = txmora->text();
    t.desconto = txdesc_2->text();
    t.custodia = txcustodia->text();
    t.cnpj_cpf = txcnpj_cpf->text();
    t.emissao = txemissao->text();
    t.observacao = txobservacao->text();
    t.nosso_numero = txnosso_numero->text();
    t.CNAB_obs = txCNAB_obs->text();
    t.cnc7 = txcnc7->text();
    t.sacado = txsacado->text();
    t.endereco_cob = txendereco_cob->text();
    t.praca_pagto = txpraca_pagto->text();
    t.cep = txcep->text();
    t.uf = txuf->text();
    t.bairro = txbairro->text();
    // A document that makes no number cannot be stored: refused before anything opens.
    if (!DocumentoArmazenadoTitulo(t.cnpj_cpf)) {
        AvisaDocumentoInvalido();
        return false;
    }
    // Gets back the name of a field that should hold a number and does not, or an empty string
    // when there is none. It comes before the check of the limits.
    if (const QString campo = CampoNaoNumericoTitulo(t); !campo.isEmpty()) {
        MsgBox(QStringLiteral("O campo \"") + campo + QStringLiteral("\" não contém um número."), Icone::Exclamacao,
               QStringLiteral("Salvar"));
        return false;
    }
    // Here the returned text is the message itself, and again an empty one means that the title
    // passes.
    if (const QString fora = LimitesTituloEditado(t); !fora.isEmpty()) {
        MsgBox(fora, Icone::Exclamacao, QStringLiteral("Salvar"));
        return false;
    }

    // The due date is not among the fields copied into t. A changed one goes to the extension
    // window instead, with the new date proposed.
    const QDate vencimento = lerDataDigitada(txvencimento->text());
    if (vencimento.isValid() && vencimento != VencimentoCarregado && RegistroAlvos::ehJanela(kProrroga) &&
        RegistroAlvos::disponivel(kProrrogaMetodo)) {
        // Closing the extension window activates this one again, and a reload at that point would
        // write over the boxes. The pause holds it back, and the pending mark is dropped
        // afterwards so that a later activation does not do it either.
        pausaRecarga_ = true;
        RegistroAlvos::chamar(kProrrogaMetodo, {id64(t.digitacao_id), vencimento});
        MostraJanelaMenu(RegistroAlvos::janela(kProrroga), true);
        pausaRecarga_ = false;
        recarregaAoAtivar_ = false;
    }
    TituloDetalheSalvo salvo;
    try {
        // Saved after the extension window is done, from the copy in t, so whatever happened to
        // the boxes meanwhile does not change what is written.
        salvo = SalvaTituloDetalhe(strConn, t);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return false;
    }
    if (!salvo.encontrado)
        MsgBox(QStringLiteral("Título não encontrado ou excluído!"), Icone::Informacao, QStringLiteral("Salvar"));
    else {
        // A value that was not written counts as refused only if its box could be edited. For a
        // read-only box that is the expected outcome and needs no message.
        const bool valorRecusado = !salvo.valorGravado && !txvalor->isReadOnly();
        const bool descontoRecusado = !salvo.descontoGravado && !txdesc_2->isReadOnly();
        // Loaded open, so the boxes could be typed; settled or closed elsewhere since.
        if (valorRecusado && descontoRecusado)
            MsgBox(kValorDescontoTituloBaixado, Icone::Exclamacao, QStringLiteral("Salvar"));
        else if (valorRecusado)
            MsgBox(QStringLiteral("A operação deste título foi fechada em outra estação: o valor não foi alterado."),
                   Icone::Exclamacao, QStringLiteral("Salvar"));
        else if (descontoRecusado)
            MsgBox(kDescontoTituloBaixado, Icone::Exclamacao, QStringLiteral("Salvar"));
    }
    // A title no longer found, or an amount refused, has been reported by now. Neither keeps the
    // window open.
    return true;
}

void frm_titulos::teclaSolta(QObject* o) {
    // Rate and days feed the interest; the new date and its rate feed the extension. Runs on key
    // release, when the character typed is already in the box.
    if (o == txcalcJurosDias || o == txcalcJurosMora) {
        CalculaJuros();
    } else if (o == txcalcProData || o == txcalcProMora) {
        CalculaProrrogacoes();
    } else if (o == txcalcProDias && !txcalcProDias->text().isEmpty()) {
        // Days typed set the new date, counted from the due date. If DiaUtil() shifts that date,
        // the calculation below writes the matching number of days over the one typed. An empty
        // days box leaves the date as it is.
        EscreveCaixa(txcalcProData, DiaUtil(VencimentoMaisDias(txvencimento->text(), txcalcProDias->text())));
        CalculaProrrogacoes();
    }
}

void frm_titulos::entraNovaData() {
    if (txcalcProData->text().isEmpty()) return;
    // Slashes are taken out for typing: "05/03/2024" becomes "05032024". Leaving the box relies on
    // it, since the ten characters with slashes would be refused there.
    EscreveCaixa(txcalcProData, txcalcProData->text().remove(u'/'));
    SelecionaTudo(txcalcProData);
}

void frm_titulos::saiNovaData() {
    // Only the length is checked here; the eight digits then go through DiaUtil(). Any other
    // length, an empty box included, is replaced by today's date, also as eight digits, and the
    // focus is brought back.
    if (txcalcProData->text().size() == 8) {
        EscreveCaixa(txcalcProData, DiaUtil(txcalcProData->text()));
    } else {
        MsgBox(QStringLiteral("Data invalida, digite data com 8 dígitos"), Icone::Exclamacao, QStringLiteral("Data"));
        EscreveCaixa(txcalcProData, dataSemBarras(relogio().hoje()));
        // The focus is on its way to another box: it is brought back once it got there.
        QTimer::singleShot(0, txcalcProData, [this] {
            txcalcProData->setFocus(Qt::OtherFocusReason);
            SelecionaTudo(txcalcProData);
        });
    }
    // Runs for both outcomes, so the result shown belongs to the date now in the box.
    CalculaProrrogacoes();
}

// Handles what the boxes cannot do by themselves: the simulators' keys, the locked account list,
// and the new date when it is entered and left. Returning true stops an event; the rest goes on to
// the control.
bool frm_titulos::eventFilter(QObject* o, QEvent* e) {
    const bool simulador = o == txcalcJurosDias || o == txcalcJurosMora || o == txcalcProData ||
                           o == txcalcProMora || o == txcalcProDias;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        qint16 codigo = codigoTecla(k);
        // Keys that give no character have code 0 and pass, so that arrows and the like keep
        // working. A character that SoNumeros() turns into 0 is swallowed.
        if (simulador && codigo != 0 && SoNumeros(codigo) == 0) return true;
        // The account is only shown here: transfers are title actions.
        if (o == cbconta_id && k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) return true;
        break;
    }
    case QEvent::KeyRelease:
        if (simulador) teclaSolta(o);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // Mouse and wheel are blocked like the keys, since a turn of the wheel could change the
        // selection without opening the list.
        if (o == cbconta_id) return true;
        break;
    case QEvent::FocusIn:
        if (o == txcalcProData && saidaDeVerdade(e)) entraNovaData();
        break;
    case QEvent::FocusOut:
        // The message of a refused date takes the focus for a moment.
        if (o == txcalcProData && !saindo_ && isVisible() && saidaDeVerdade(e)) {
            // The flag stops a second round: the message and the returning focus cause focus-outs
            // of this same box while the first is still being handled.
            saindo_ = true;
            saiNovaData();
            saindo_ = false;
        }
        break;
    default: break;
    }
    return QWidget::eventFilter(o, e);
}

// Watches the window's activation to decide when the title has to be read again. The events are
// not used up: they go on to QWidget.
bool frm_titulos::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        // Coming back from another window of the program reloads the title; coming back
        // from a message box or from another program does not.
        QWidget* nova = QApplication::activeWindow();
        // With another program in front there is no active window here and the pointer is null, so
        // the mark stays off.
        recarregaAoAtivar_ = nova && nova != this && !ehCaixaDoPrompter(nova);
    } else if (e->type() == QEvent::WindowActivate && recarregaAoAtivar_ && !pausaRecarga_) {
        // Cleared before loading, so one return gives one reload even if the load itself opens a
        // message.
        recarregaAoAtivar_ = false;
        // The id is 0 or less until a title has been loaded, and CarregaTit() would then ask the
        // user to pick one.
        if (DigitacaoCarregada > 0) CarregaTit(DigitacaoCarregada);
    }
    return QWidget::event(e);
}

void frm_titulos::showEvent(QShowEvent* e) {
    // Centred the first time only, so the window comes back where the user left it. The available
    // area leaves out the taskbar.
    if (!centrada_) {
        if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
        centrada_ = true;
    }
    QWidget::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimised window is restored. It
    // is no new opening, so the flags below keep their values.
    if (e->spontaneous()) return;
    fechada_ = false;
    // Being shown is becoming active too.
    recarregaAoAtivar_ = true;
    atualizaComandos();
}

// Hidden now, unloaded once the current event is over.
void frm_titulos::closeEvent(QCloseEvent* e) {
    if (!salvaAoFechar()) {
        e->ignore();
        // Cancelled while hidden: the edits come back into view, not reloaded.
        if (!isVisible()) {
            show();
            recarregaAoAtivar_ = false;
        }
        return;
    }
    e->accept();
    // Set before hiding, because hiding makes the focused box lose the focus and the exit handlers
    // check this flag.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
