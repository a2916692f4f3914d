#include "frm_procura_tit.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "busca_titulos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmBuscaClientes.h"
#include "frmBuscaSacado.h"
#include "grade_textos.h"
#include "janelas.h"
#include "menu.h"
#include "menu_acoes_titulo.h"
#include "planilha_modelo.h"
#include "seletores_ui.h"
#include "teclas.h"
#include "teclas_lista.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace quelvar {

namespace {

const QString kLegendaBusca = QStringLiteral("&Buscar Títulos");

// Places are given in twips; the screen has 15 twips to a pixel.
constexpr int px(int twips) { return twips / 15; }

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

qint64 dadoSelecionado(const QComboBox* c) { return c->currentIndex() < 0 ? 0 : c->currentData().toLongLong(); }

void todosPrimeiro(QComboBox* c) {
    c->clear();
    c->addItem(QStringLiteral("Todos"), id64(0));
}

}  // namespace

frm_procura_tit::frm_procura_tit() : modelo_(new GradeTextos(this)) {
    setWindowTitle(QStringLiteral("Gerenciador de Títulos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    monta();
    Form_Load();
}

void frm_procura_tit::monta() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);

    barraMenu = new QMenuBar(this);
    // Its items are made with the grid (MenuAcoesTitulo).
    mnuTitulo = barraMenu->addMenu(QStringLiteral("Titulo"));
    raiz->setMenuBar(barraMenu);

    auto* corpo = new QWidget(this);
    raiz->addWidget(corpo, 1);
    resize(px(10365), px(7680) + barraMenu->sizeHint().height());

    auto nomeia = [](QWidget* w, const char* nome) { w->setObjectName(QLatin1String(nome)); };
    auto caixa = [&nomeia](QWidget* pai, const char* nome, int largura) {
        auto* e = new QLineEdit(pai);
        nomeia(e, nome);
        e->setFixedWidth(largura);
        return e;
    };
    auto data = [&caixa](QWidget* pai, const char* nome) {
        QLineEdit* e = caixa(pai, nome, 80);
        e->setMaxLength(10);
        return e;
    };
    auto lista = [&nomeia](QWidget* pai, const char* nome, bool digitavel) {
        auto* c = new QComboBox(pai);
        nomeia(c, nome);
        c->setEditable(digitavel);
        // Typed text only looks for an entry; it never becomes one.
        if (digitavel) c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto marca = [&nomeia](QWidget* pai, const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), pai);
        nomeia(c, nome);
        return c;
    };
    auto rotulo = [](QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); };
    // A field with its label above it.
    auto campo = [&rotulo](QGridLayout* g, int linha, int coluna, const char* texto, QWidget* w,
                           QWidget* w2 = nullptr) {
        g->addWidget(rotulo(w->parentWidget(), texto), linha * 2, coluna);
        if (!w2) {
            g->addWidget(w, linha * 2 + 1, coluna);
            return;
        }
        auto* par = new QHBoxLayout;
        par->addWidget(w);
        par->addWidget(w2);
        g->addLayout(par, linha * 2 + 1, coluna);
    };

    SSTab1 = new QTabWidget(corpo);
    nomeia(SSTab1, "SSTab1");
    SSTab1->setGeometry(0, 0, px(10335), px(2775));

    // "Busca Genérica"
    auto* aba1 = new QWidget;
    auto* l1 = new QVBoxLayout(aba1);
    l1->setContentsMargins(2, 2, 2, 2);
    Frame1 = new QGroupBox(QStringLiteral("Procurar"), aba1);
    nomeia(Frame1, "Frame1");
    l1->addWidget(Frame1);
    auto* g1 = new QGridLayout(Frame1);
    g1->setVerticalSpacing(0);
    g1->setContentsMargins(4, 2, 4, 2);
    cbTipoDoc = lista(Frame1, "cbTipoDoc", false);
    txData_Incial = data(Frame1, "txData_Incial");
    txData_final = data(Frame1, "txData_final");
    txDocto = caixa(Frame1, "txDocto", 90);
    txValorTipo = lista(Frame1, "txValorTipo", false);
    txValor = caixa(Frame1, "txValor", 100);
    txOperacao = caixa(Frame1, "txOperacao", 70);
    cbCliente = lista(Frame1, "cbCliente", true);
    cbCliente->setMinimumWidth(220);
    cmbContas = lista(Frame1, "cmbContas", false);
    cmbContas->setMinimumWidth(160);
    txData_digitacao = data(Frame1, "txData_digitacao");
    txNosso_numero = caixa(Frame1, "txNosso_numero", 90);
    txBaixa_ini = data(Frame1, "txBaixa_ini");
    txBaixa_fim = data(Frame1, "txBaixa_fim");
    txEmissao = data(Frame1, "txEmissao");
    cbSacado = lista(Frame1, "cbSacado", true);
    cbSacado->setMinimumWidth(220);
    ckOrfaos = marca(Frame1, "ckOrfaos", "Apenas Títulos Órfãos");
    ckfechado = marca(Frame1, "ckfechado", "Operações Fechadas");
    ckabertas = marca(Frame1, "ckabertas", "Operações Abertas");
    ckBaixa_vencido = marca(Frame1, "ckBaixa_vencido", "Baixado Vencido");
    ckaberto = marca(Frame1, "ckaberto", "Titulos em aberto");
    ckvenc = marca(Frame1, "ckvenc", "Titulos Vencidos");
    ckavenc = marca(Frame1, "ckavenc", "Titulos a Vencer");
    campo(g1, 0, 0, "Tipo de DOC", cbTipoDoc);
    campo(g1, 0, 1, "Venc Inicial", txData_Incial);
    campo(g1, 0, 2, "Venc Final", txData_final);
    campo(g1, 0, 3, "Docto", txDocto);
    campo(g1, 0, 4, "Valor", txValorTipo, txValor);
    campo(g1, 0, 5, "Operação", txOperacao);
    campo(g1, 1, 0, "Cliente", cbCliente);
    campo(g1, 1, 1, "Conta:", cmbContas);
    campo(g1, 1, 3, "Digitado em:", txData_digitacao);
    campo(g1, 1, 4, "Nosso Número:", txNosso_numero);
    g1->addWidget(rotulo(Frame1, "Baixado em"), 4, 0);
    auto* baixa = new QHBoxLayout;
    baixa->addWidget(txBaixa_ini);
    baixa->addWidget(rotulo(Frame1, "Até"));
    baixa->addWidget(txBaixa_fim);
    baixa->addStretch(1);
    g1->addLayout(baixa, 5, 0);
    campo(g1, 2, 1, "Emitido em:", txEmissao);
    campo(g1, 2, 3, "Sacado:", cbSacado);
    g1->addWidget(ckOrfaos, 0, 6);
    g1->addWidget(ckfechado, 1, 6);
    g1->addWidget(ckabertas, 2, 6);
    g1->addWidget(ckBaixa_vencido, 3, 6);
    auto* estados = new QHBoxLayout;
    estados->addWidget(ckaberto);
    estados->addWidget(ckvenc);
    estados->addWidget(ckavenc);
    estados->addStretch(1);
    g1->addLayout(estados, 6, 0, 1, 7);
    SSTab1->addTab(aba1, QStringLiteral("Busca Genérica"));

    // "Opções Adicionais"
    auto* aba2 = new QWidget;
    auto* g2 = new QGridLayout(aba2);
    g2->setVerticalSpacing(0);
    cbRepresentante = lista(aba2, "cbRepresentante", false);
    cbRepresentante->setMinimumWidth(180);
    txMoraTipo = lista(aba2, "txMoraTipo", false);
    txMora = caixa(aba2, "txMora", 90);
    auto* cheque = new QGroupBox(QStringLiteral("Opções de Cheque"), aba2);
    nomeia(cheque, "Frame3");
    auto* gc = new QGridLayout(cheque);
    gc->setVerticalSpacing(0);
    txbanco = caixa(cheque, "txbanco", 50);
    txagencia = caixa(cheque, "txagencia", 50);
    txcmp = caixa(cheque, "txcmp", 50);
    txCnc7 = caixa(cheque, "txCnc7", 70);
    campo(gc, 0, 0, "Banco", txbanco);
    campo(gc, 0, 1, "Agência", txagencia);
    campo(gc, 0, 2, "CMP", txcmp);
    campo(gc, 0, 3, "CNC 7", txCnc7);
    txDigitacao_id = caixa(aba2, "txDigitacao_id", 90);
    txCustodia = caixa(aba2, "txCustodia", 90);
    txData_tr_ini = data(aba2, "txData_tr_ini");
    txData_tr_fim = data(aba2, "txData_tr_fim");
    cbTipo_baixa = lista(aba2, "cbTipo_baixa", false);
    TxOperacao_data_2_ini = data(aba2, "TxOperacao_data_2_ini");
    TxOperacao_data_2_fim = data(aba2, "TxOperacao_data_2_fim");
    txObs = caixa(aba2, "txObs", 260);
    ckRecompra = marca(aba2, "ckRecompra", "Recomprado");
    ckProrrogado = marca(aba2, "ckProrrogado", "Prorrogado");
    ckSubstituido = marca(aba2, "ckSubstituido", "Substituido");
    ckNNausente = marca(aba2, "ckNNausente", "Nosso Número Ausente");
    ckDevolvido = marca(aba2, "ckDevolvido", "Cheque Devolvido");
    ckProtesto = marca(aba2, "ckProtesto", "Em Protesto");
    ckEstornado = marca(aba2, "ckEstornado", "Estornado");
    Check1 = marca(aba2, "Check1", "Substituto");
    campo(g2, 0, 0, "Vinculado ao Representante", cbRepresentante);
    campo(g2, 0, 1, "Valor da Mora", txMoraTipo, txMora);
    g2->addWidget(cheque, 0, 2, 2, 2);
    campo(g2, 1, 0, "Identificador Interno", txDigitacao_id);
    campo(g2, 1, 1, "Custódia (R$)", txCustodia);
    g2->addWidget(rotulo(aba2, "Transferido em"), 4, 0);
    auto* tr = new QHBoxLayout;
    tr->addWidget(txData_tr_ini);
    tr->addWidget(rotulo(aba2, "Até"));
    tr->addWidget(txData_tr_fim);
    tr->addStretch(1);
    g2->addLayout(tr, 5, 0);
    campo(g2, 2, 1, "Com o Tipo de baixa:", cbTipo_baixa);
    g2->addWidget(rotulo(aba2, "Op. Realizada em"), 4, 2);
    auto* op = new QHBoxLayout;
    op->addWidget(TxOperacao_data_2_ini);
    op->addWidget(rotulo(aba2, "Até"));
    op->addWidget(TxOperacao_data_2_fim);
    op->addStretch(1);
    g2->addLayout(op, 5, 2, 1, 2);
    auto* obs = new QHBoxLayout;
    obs->addWidget(rotulo(aba2, "Observação"));
    obs->addWidget(txObs);
    obs->addStretch(1);
    g2->addLayout(obs, 6, 0, 1, 3);
    int linha = 0;
    for (QCheckBox* c : {ckRecompra, ckProrrogado, ckSubstituido, ckNNausente}) g2->addWidget(c, linha++, 4);
    linha = 0;
    for (QCheckBox* c : {ckDevolvido, ckProtesto, ckEstornado, Check1}) g2->addWidget(c, linha++, 5);
    SSTab1->addTab(aba2, QStringLiteral("Opções Adicionais"));

    // "Ordenar Por" and the main frame share one choice of sort key.
    auto* aba3 = new QWidget;
    auto* g3 = new QGridLayout(aba3);
    auto* tempo = new QGroupBox(QStringLiteral("Tempo Elevado"), aba3);
    nomeia(tempo, "Frame4");
    auto* gt = new QVBoxLayout(tempo);
    Frame5 = new QGroupBox(QStringLiteral("Opções de Busca e Relatórios"), corpo);
    nomeia(Frame5, "Frame5");
    Frame5->setGeometry(px(120), px(2880), px(9975), px(1215));
    auto* g5 = new QGridLayout(Frame5);
    int naAba = 0;
    int principais = 0;
    for (const OpcaoOrdemTitulos& o : OpcoesOrdemTitulos()) {
        auto* r = new QRadioButton(o.legenda);
        r->setObjectName(o.controle);
        // Each option clears the other nineteen itself.
        r->setAutoExclusive(false);
        switch (o.grupo) {
        case GrupoOrdem::Principal: g5->addWidget(r, principais / 2, principais % 2); ++principais; break;
        case GrupoOrdem::OrdenarPor: g3->addWidget(r, naAba % 5, naAba / 5); ++naAba; break;
        case GrupoOrdem::TempoElevado: gt->addWidget(r); break;
        }
        opcoesOrdem << r;
        connect(r, &QRadioButton::clicked, this, [this, r] { escolheOrdem(r); });
    }
    g3->addWidget(tempo, 0, 3, 3, 1);
    // Room the tabs gain goes beside the options, not into them.
    g3->setColumnStretch(4, 1);
    SSTab1->addTab(aba3, QStringLiteral("Ordenar Por"));
    SSTab1->setCurrentIndex(0);

    opCrescente = new QRadioButton(QStringLiteral("Crescente"), Frame5);
    nomeia(opCrescente, "opCrescente");
    opDecrescente = new QRadioButton(QStringLiteral("Decrescente"), Frame5);
    nomeia(opDecrescente, "opDecrescente");
    auto* direcao = new QButtonGroup(Frame5);
    direcao->addButton(opCrescente);
    direcao->addButton(opDecrescente);
    g5->addWidget(opCrescente, 0, 2);
    g5->addWidget(opDecrescente, 1, 2);
    cmdBusca = new QPushButton(kLegendaBusca, Frame5);
    nomeia(cmdBusca, "cmdBusca");
    g5->addWidget(cmdBusca, 0, 3, 2, 1);
    opcoesOrdem.front()->setChecked(true);
    opDecrescente->setChecked(true);

    vg1 = new QTableView(corpo);
    nomeia(vg1, "vg1");
    vg1->setGeometry(px(120), px(4200), px(10095), px(2775));
    modelo_->defineColunas(CabecalhosTitulos(), ColunasTitulos());
    modelo_->alinhaColuna(1, Qt::AlignCenter);
    modelo_->alinhaColuna(3, Qt::AlignRight | Qt::AlignVCenter);
    vg1->setModel(modelo_);
    CabecalhosInteiros(vg1);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSortingEnabled(false);
    vg1->verticalHeader()->hide();
    QFont courier(QStringLiteral("Courier"));
    courier.setPointSizeF(9.75);
    vg1->setFont(courier);

    lbTOT = new QLabel(TextoTotalTitulos(Moeda{}), corpo);
    nomeia(lbTOT, "lbTOT");
    lbTOT->move(px(120), px(7080));
    lbTOT->setMinimumWidth(px(6000));
    Label30 = new QLabel(QStringLiteral("F11 - Gerar Relatório"), corpo);
    nomeia(Label30, "Label30");
    Label30->setGeometry(px(120), px(7320), px(11655), px(375));
    // Centred at the foot, clear of the seconds of the last search on its left.
    Label30->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lbTempo = new QLabel(corpo);
    nomeia(lbTempo, "lbTempo");
    lbTempo->move(px(120), px(7440));
    lbTempo->setMinimumWidth(px(3000));

    // The tabs take the room their captions need, at least the design's; what lies below
    // them moves down by as much, and the window grows with them.
    const QSize abas = SSTab1->sizeHint().expandedTo(SSTab1->size());
    const QSize extra = abas - SSTab1->size();
    SSTab1->resize(abas);
    for (QWidget* w : {static_cast<QWidget*>(Frame5), static_cast<QWidget*>(vg1), static_cast<QWidget*>(lbTOT),
                       static_cast<QWidget*>(Label30), static_cast<QWidget*>(lbTempo)})
        w->move(w->x(), w->y() + extra.height());
    vg1->resize(vg1->width() + extra.width(), vg1->height());
    resize(width() + extra.width(), height() + extra.height());

    connect(cmdBusca, &QPushButton::clicked, this, &frm_procura_tit::cmdBusca_Click);
    for (QCheckBox* c : {ckaberto, ckavenc, ckvenc}) connect(c, &QCheckBox::clicked, this, &frm_procura_tit::esvazia);
    for (QRadioButton* r : {opCrescente, opDecrescente})
        connect(r, &QRadioButton::clicked, this, &frm_procura_tit::esvazia);
    acoes = new MenuAcoesTitulo(MenuAcoesTitulo::Lista::Gerenciador, mnuTitulo, vg1, this,
                                [this] { return preenchendo_; });
    mnuGerarRelat = acoes->mnuGerarRelat;

    // The window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txData_Incial, txData_final, txBaixa_ini, txBaixa_fim, txData_digitacao, txEmissao, txData_tr_ini,
                         txData_tr_fim, TxOperacao_data_2_ini, TxOperacao_data_2_fim, txOperacao, txDigitacao_id, txbanco,
                         txagencia, txcmp})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    for (QLineEdit* e : {txValor, txMora, txCustodia}) ValidaTeclas(e, TeclasAceitas::Valores);
}

void frm_procura_tit::Form_Load() {
    txValor->setText(MostraValor(0));
    todosPrimeiro(cbRepresentante);
    for (const ItemLista& i : ItensTipoDoc()) cbTipoDoc->addItem(i.texto, static_cast<int>(i.dado));
    for (const ItemLista& i : ItensComparacaoValor()) {
        txValorTipo->addItem(i.texto, static_cast<int>(i.dado));
        txMoraTipo->addItem(i.texto, static_cast<int>(i.dado));
    }
    todosPrimeiro(cbSacado);
    todosPrimeiro(cbTipo_baixa);
    todosPrimeiro(cmbContas);
    todosPrimeiro(cbCliente);
    try {
        for (const ItemLista& i : CarregaRepresentantesGerenciador(strConn))
            cbRepresentante->addItem(i.texto, id64(i.dado));
        for (const ItemLista& i : CarregaTiposBaixaGerenciador(strConn)) cbTipo_baixa->addItem(i.texto, id64(i.dado));
        for (const ItemLista& i : CarregaContasDestino(strConn)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cmbContas->addItem(i.texto, id64(i.dado));
        }
        for (const ItemLista& i : CarregaClientesGerenciador(strConn)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cbCliente->addItem(i.texto, id64(i.dado));
        }
    } catch (const db::Erro& e) {
        // The lists keep what they had; the window still opens.
        MostraErroBanco(e);
    }
    for (QComboBox* c :
         {cbTipoDoc, txValorTipo, txMoraTipo, cbCliente, cmbContas, cbRepresentante, cbTipo_baixa, cbSacado})
        c->setCurrentIndex(0);
    modelo_->limpa();
}

FiltrosTitulos frm_procura_tit::filtros() const {
    FiltrosTitulos f;
    f.orfaos = ckOrfaos->isChecked();
    f.vencInicial = txData_Incial->text();
    f.vencFinal = txData_final->text();
    f.operacao = txOperacao->text();
    f.comparacaoValor = txValorTipo->currentData().toInt();
    f.valor = txValor->text();
    f.tipoDoc = cbTipoDoc->currentData().toInt();
    f.docto = txDocto->text();
    f.dataDigitacao = txData_digitacao->text();
    f.nossoNumero = txNosso_numero->text();
    f.baixaInicial = txBaixa_ini->text();
    f.baixaFinal = txBaixa_fim->text();
    f.observacao = txObs->text();
    f.comparacaoMora = txMoraTipo->currentData().toInt();
    f.mora = txMora->text();
    f.digitacao_id = txDigitacao_id->text();
    f.custodia = txCustodia->text();
    f.transfInicial = txData_tr_ini->text();
    f.transfFinal = txData_tr_fim->text();
    f.opDataInicial = TxOperacao_data_2_ini->text();
    f.opDataFinal = TxOperacao_data_2_fim->text();
    f.banco = txbanco->text();
    f.agencia = txagencia->text();
    f.cmp = txcmp->text();
    f.cnc7 = txCnc7->text();
    f.fechado = ckfechado->isChecked();
    f.abertas = ckabertas->isChecked();
    f.baixaVencido = ckBaixa_vencido->isChecked();
    f.recompra = ckRecompra->isChecked();
    f.prorrogado = ckProrrogado->isChecked();
    f.substituido = ckSubstituido->isChecked();
    f.devolvido = ckDevolvido->isChecked();
    f.protesto = ckProtesto->isChecked();
    f.estornado = ckEstornado->isChecked();
    f.vencidos = ckvenc->isChecked();
    f.aVencer = ckavenc->isChecked();
    f.emAberto = ckaberto->isChecked();
    f.nossoNumeroAusente = ckNNausente->isChecked();
    f.substituto = Check1->isChecked();
    f.tipo_baixa = dadoSelecionado(cbTipo_baixa);
    f.sacados_id = dadoSelecionado(cbSacado);
    f.rep_id = dadoSelecionado(cbRepresentante);
    f.conta_id = dadoSelecionado(cmbContas);
    f.cli_id = dadoSelecionado(cbCliente);
    for (int i = 0; i < opcoesOrdem.size(); ++i)
        if (opcoesOrdem[i]->isChecked()) f.ordem = OpcoesOrdemTitulos()[i].ordem;
    f.crescente = opCrescente->isChecked();
    return f;
}

qint64 frm_procura_tit::chaveLinha(int linha) const { return modelo_->chave(linha); }

void frm_procura_tit::cmdBusca_Click() {
    if (preenchendo_) return;
    modelo_->limpa();
    total_ = Moeda{};
    lbTempo->setText(QStringLiteral("0"));
    QElapsedTimer relogio;
    relogio.start();
    emBusca_ = true;
    ProcuraT();
    emBusca_ = false;
    lbTempo->setText(QString::number(relogio.elapsed() / 1000) + QStringLiteral(" segs."));
    modelo_->retomaDesenho();
    // The last three columns keep their widths; the view sizes the others on a sample of
    // the rows, as it does on long lists.
    for (int c = 0; c < 32; ++c) {
        vg1->resizeColumnToContents(c);
        vg1->setColumnWidth(c, vg1->columnWidth(c) + 15);
    }
}

void frm_procura_tit::ProcuraT() {
    if (preenchendo_) return;
    cmdBusca->setText(QStringLiteral("Carregando..."));
    cmdBusca->setEnabled(false);
    mnuGerarRelat->setEnabled(false);
    preenchendo_ = true;
    modelo_->suspendeDesenho();
    try {
        LeitorTitulos leitor(strConn, filtros());
        PausasDoPreenchimento pausas;
        // A click on a state box or a sort option may empty the list meanwhile; the rows
        // read after it still come in.
        while (!fechada_ && leitor.proxima()) {
            modelo_->adicionaCampos(leitor.campos(), leitor.numeroCampos(), leitor.digitacao_id());
            if (const std::optional<Moeda> v = leitor.valor()) total_ += *v;
            pausas.linha();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    preenchendo_ = false;
    // Called on its own, nobody else turns the drawing back on.
    if (!emBusca_) modelo_->retomaDesenho();
    lbTOT->setText(TextoTotalTitulos(total_));
    cmdBusca->setText(kLegendaBusca);
    cmdBusca->setEnabled(true);
    acoes->atualizaRelatorio();
}

void frm_procura_tit::esvazia() { modelo_->limpa(); }

void frm_procura_tit::escolheOrdem(QRadioButton* escolhida) {
    for (QRadioButton* r : opcoesOrdem) r->setChecked(r == escolhida);
    esvazia();
}

void frm_procura_tit::buscaCliente() {
    const qint64 id = BuscaCliente(cbCliente->currentText(), QString());
    try {
        if (const std::optional<ItemLista> i = ClienteEscolhido(strConn, id)) {
            cbCliente->addItem(i->texto, id64(i->dado));
            cbCliente->setCurrentIndex(cbCliente->count() - 1);
            cmdBusca->setFocus();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_procura_tit::buscaSacado() {
    const qint64 id = BuscaSacado(cbSacado->currentText(), QString()).toLongLong();
    try {
        if (const std::optional<ItemLista> i = SacadoEscolhido(strConn, id)) {
            cbSacado->addItem(i->texto, id64(i->dado));
            cbSacado->setCurrentIndex(cbSacado->count() - 1);
            cmdBusca->setFocus();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_procura_tit::AbreTIT() { acoes->AbreTIT(); }

bool frm_procura_tit::teclaSolta(QObject* o, QKeyEvent* k) {
    auto em = [o](QComboBox* c) { return o == c || o == c->lineEdit(); };
    if (k->key() == Qt::Key_F2 && em(cbCliente)) {
        buscaCliente();
        return true;
    }
    if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && em(cbSacado)) {
        buscaSacado();
        return true;
    }
    return false;
}

bool frm_procura_tit::teclaDaLista(QKeyEvent* k) {
    switch (TeclaDaLista(k)) {
    case TeclaLista::Fechar: close(); return true;
    case TeclaLista::SomaColuna:
        // The sum replaces the window's total but not the total line.
        if (const std::optional<QList<double>> parcelas = ParcelasDaColuna(vg1)) {
            total_ = Moeda{};
            for (double p : *parcelas) total_ += Moeda::deDouble(p);
        }
        MostraTotalColuna(total_.paraDouble());
        return true;
    case TeclaLista::Imprime: ImprimeLista(vg1); return true;
    // F11 is the shortcut of "Gerar Relatório".
    case TeclaLista::Relatorio:
    case TeclaLista::Nenhuma: return false;
    }
    return false;
}

bool frm_procura_tit::teclaDigitada(QObject* o, QKeyEvent* k) {
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != this) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (o == txData_Incial) {
            txData_Incial->setText(DiaUtil(txData_Incial->text()));
            txData_final->setText(txData_Incial->text());
        } else if (o == txData_final) {
            txData_final->setText(DiaUtil(txData_final->text()));
        }
        return false;
    }
    qint16 codigo = codigoTecla(k);
    if (codigo == 0) return false;
    const QList<QObject*> digitos = {txData_Incial,        txData_final,          txBaixa_ini,    txBaixa_fim,
                                     txData_digitacao,     txEmissao,             txData_tr_ini,  txData_tr_fim,
                                     TxOperacao_data_2_ini, TxOperacao_data_2_fim, txOperacao,     txDigitacao_id,
                                     txbanco,              txagencia,             txcmp};
    if (digitos.contains(o)) return SoNumeros(codigo) == 0;
    if (o == txValor || o == txMora || o == txCustodia) return SoValores(codigo) == 0;
    return false;
}

void frm_procura_tit::saiCampo(QObject* o) {
    for (QLineEdit* e : {txData_Incial, txData_final})
        if (o == e && !e->text().isEmpty()) e->setText(DiaUtil(e->text()));
    for (QLineEdit* e : {txBaixa_ini, txBaixa_fim, txData_digitacao, txEmissao, txData_tr_ini, txData_tr_fim,
                         TxOperacao_data_2_ini, TxOperacao_data_2_fim})
        if (o == e) e->setText(DiaUtil(e->text()));
    // The search always reads a chosen entry.
    for (QComboBox* c : {cbCliente, cbSacado})
        if ((o == c || o == c->lineEdit()) &&
            (c->currentIndex() < 0 || c->currentText() != c->itemText(c->currentIndex()))) {
            c->setCurrentIndex(0);
            c->setEditText(c->itemText(0));
        }
}

bool frm_procura_tit::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        if (teclaDigitada(o, static_cast<QKeyEvent*>(e))) return true;
    } else if (e->type() == QEvent::KeyRelease) {
        if (teclaDaLista(static_cast<QKeyEvent*>(e))) return true;
        if (teclaSolta(o, static_cast<QKeyEvent*>(e))) return true;
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        saiCampo(o);
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void frm_procura_tit::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Outer sizes, as the window manager gives them; in twips 9000 is 600 pixels.
    const QSize fora = frameGeometry().size();
    if (isMinimized() || fora.width() <= px(9000)) return;
    vg1->resize(fora.width() - px(375), std::max(0, fora.height() - px(5715)));
    lbTOT->move(lbTOT->x(), vg1->y() + vg1->height() + px(105));
}

void frm_procura_tit::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (centrada_) return;
    centrada_ = true;
    if (const QScreen* tela = screen()) {
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

void frm_procura_tit::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
