/*
 * Gathers the search fields into one filter, streams the matching operations row by row into the
 * grid and adds up their totals as they arrive. The constructor builds the widgets first, then
 * loads their lists; a search runs from filtros() through the reader into modelo_ and ends either
 * with totals or with the window emptied. preenchendo_ and interromper_ link a running fill to the
 * rest of the window: code that wants the grid emptied or the window closed raises the second and
 * leaves the stopping to the loop. Opening, paying and reporting reach their windows by name
 * through RegistroAlvos, so those commands depend on what is registered.
 */
#include "frm_procura_oper.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmBuscaClientes.h"
#include "grade_textos.h"
#include "janelas.h"
#include "menu.h"
#include "resumo_operacoes.h"
#include "senha.h"
#include "seletores_ui.h"
#include "teclas.h"
#include "valores_sql.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Shared by monta() and restauraBotao(), because a running search puts another text on the button
// and the caption must come back the same.
const QString kLegendaBusca = QStringLiteral("&Buscar Operações");
// Keys looked up in RegistroAlvos: the dotted names are called as methods, the plain ones are
// fetched as windows.
const QString kResop = QStringLiteral("frm_resop");
const QString kCarregaPlanilha = QStringLiteral("frm_resop.CarregaPlanilha");
const QString kCheque = QStringLiteral("frm_cheque");
const QString kCarregapagamento = QStringLiteral("frm_cheque.Carregapagamento");
const QString kRelatorios = QStringLiteral("frm_procura_oper_aux");

// Longest pause between two turns of the event loop while the grid fills.
constexpr qint64 kPausaMs = 100;

// The key of the chosen entry; 0 when the box holds typed text that is no entry.
qint64 chaveEscolhida(const QComboBox* c) {
    const int i = c->currentIndex();
    if (i < 0) return 0;
    if (c->isEditable() && c->currentText() != c->itemText(i)) return 0;
    return c->itemData(i).toLongLong();
}

// show() alone would leave an already open window behind the others, hence the raise and the
// activation.
void mostra(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

// modelo_ has to exist before monta(), which defines its columns and hands it to the view.
// Form_Load() comes second because it fills the combo boxes that monta() creates.
frm_procura_oper::frm_procura_oper() : modelo_(new GradeTextos(this)) {
    setWindowTitle(QStringLiteral("Gerenciador de Operações"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    monta();
    Form_Load();
}

void frm_procura_oper::monta() {
    resize(1180, 760);
    auto nomeia = [](QWidget* w, const char* nome) { w->setObjectName(QLatin1String(nome)); };
    auto caixa = [&nomeia](QWidget* pai, const char* nome, int largura) {
        auto* e = new QLineEdit(pai);
        nomeia(e, nome);
        e->setFixedWidth(largura);
        return e;
    };
    auto lista = [&nomeia](QWidget* pai, const char* nome, bool digitavel, int largura) {
        auto* c = new QComboBox(pai);
        nomeia(c, nome);
        c->setEditable(digitavel);
        // Typed text only looks for an entry; it never becomes one.
        if (digitavel) c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(largura);
        return c;
    };
    auto marca = [&nomeia](QWidget* pai, const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), pai);
        nomeia(c, nome);
        return c;
    };
    // A field with its label above it.
    auto campo = [](QGridLayout* g, int linha, int coluna, const char* texto, QWidget* w, QWidget* w2 = nullptr) {
        // Each logical row takes two grid rows, the label above and the controls below. Row 1
        // becomes grid rows 2 and 3, so widgets placed by hand must count in doubled rows.
        g->addWidget(new QLabel(QString::fromUtf8(texto), w->parentWidget()), linha * 2, coluna);
        auto* par = new QHBoxLayout;
        par->addWidget(w);
        if (w2) par->addWidget(w2);
        par->addStretch(1);
        g->addLayout(par, linha * 2 + 1, coluna);
    };

    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(6, 6, 6, 6);
    auto* topo = new QHBoxLayout;
    raiz->addLayout(topo);

    SSTab1 = new QTabWidget(this);
    nomeia(SSTab1, "SSTab1");
    topo->addWidget(SSTab1, 1);

    auto* aba1 = new QWidget;
    auto* g1 = new QGridLayout(aba1);
    g1->setVerticalSpacing(1);
    cbCliente = lista(aba1, "cbCliente", true, 260);
    txValorTipo = lista(aba1, "txValorTipo", false, 90);
    txValor = caixa(aba1, "txValor", 100);
    txOperacao = caixa(aba1, "txOperacao", 80);
    cbRepresentante = lista(aba1, "cbRepresentante", false, 200);
    TxOperacao_data_2_ini = caixa(aba1, "TxOperacao_data_2_ini", 90);
    TxOperacao_data_2_fim = caixa(aba1, "TxOperacao_data_2_fim", 90);
    cbBruto = lista(aba1, "cbBruto", false, 90);
    txBruto = caixa(aba1, "txBruto", 100);
    cbDes = lista(aba1, "cbDes", false, 90);
    txDes = caixa(aba1, "txDes", 100);
    cbfator_real = lista(aba1, "cbfator_real", false, 90);
    txfator_real = caixa(aba1, "txfator_real", 100);
    cbpmc = lista(aba1, "cbpmc", false, 90);
    txpmc = caixa(aba1, "txpmc", 100);
    cboppart = lista(aba1, "cboppart", true, 110);
    txoppart = caixa(aba1, "txoppart", 80);
    ckfechado = marca(aba1, "ckfechado", "Operações Fechadas");
    ckAberto = marca(aba1, "ckAberto", "Operações Abertas");
    ckResumo = marca(aba1, "ckResumo", "Resumo");
    campo(g1, 0, 0, "Cliente", cbCliente);
    campo(g1, 0, 1, "Liquido da Operação", txValorTipo, txValor);
    campo(g1, 0, 2, "Operação", txOperacao);
    campo(g1, 0, 3, "Vinculado ao Representante", cbRepresentante);
    // The period does not fit campo(), having a word between its two boxes, so it is laid out by
    // hand in grid rows 2 and 3, which are logical row 1.
    g1->addWidget(new QLabel(QStringLiteral("Op. Realizada em"), aba1), 2, 0);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(TxOperacao_data_2_ini);
    periodo->addWidget(new QLabel(QStringLiteral("Até"), aba1));
    periodo->addWidget(TxOperacao_data_2_fim);
    periodo->addStretch(1);
    g1->addLayout(periodo, 3, 0);
    campo(g1, 1, 1, "Bruto da Operação", cbBruto, txBruto);
    campo(g1, 1, 2, "Deságio", cbDes, txDes);
    campo(g1, 1, 3, "Fator Real", cbfator_real, txfator_real);
    campo(g1, 2, 0, "Prazo Real", cbpmc, txpmc);
    campo(g1, 2, 1, "limitar operações", cboppart, txoppart);
    auto* marcas = new QHBoxLayout;
    marcas->addWidget(ckfechado);
    marcas->addWidget(ckAberto);
    marcas->addWidget(ckResumo);
    marcas->addStretch(1);
    // Grid row 5 is the control row of logical row 2; the check boxes span columns 2 and 3 beside
    // the two fields there.
    g1->addLayout(marcas, 5, 2, 1, 2);
    g1->setRowStretch(6, 1);
    SSTab1->addTab(aba1, QStringLiteral("Opções de Busca"));

    auto* aba2 = new QWidget;
    auto* g2 = new QGridLayout(aba2);
    SSTab1->addTab(aba2, QStringLiteral("Organizar Por"));

    Frame1 = new QGroupBox(QStringLiteral("Opções de Busca e Relatórios"), this);
    nomeia(Frame1, "Frame1");
    topo->addWidget(Frame1);
    auto* gf = new QGridLayout(Frame1);
    cmdBusca = new QPushButton(kLegendaBusca, Frame1);
    nomeia(cmdBusca, "cmdBusca");
    cmdBusca->setMinimumHeight(40);
    gf->addWidget(cmdBusca, 0, 0, 1, 2);
    int noQuadro = 0;
    int naAba = 0;
    // opcoesOrdem is filled in the table's own order, and filtros() relies on this: button i
    // stands for entry i of OpcoesOrdemOperacoes().
    for (const OpcaoOrdemOperacoes& o : OpcoesOrdemOperacoes()) {
        // Created without a parent; adding it to one of the two layouts below hands it to the tab
        // or to the frame.
        auto* r = new QRadioButton(o.legenda);
        r->setObjectName(o.controle);
        // Each option clears the other ten itself, across the frame and the tab.
        r->setAutoExclusive(false);
        if (o.naAba) {
            // Fills the tab column by column, four to a column: the fifth option, with naAba at 4,
            // lands in row 0 of column 1.
            g2->addWidget(r, naAba % 4, naAba / 4);
            ++naAba;
        } else {
            gf->addWidget(r, 1 + noQuadro, 0);
            ++noQuadro;
        }
        opcoesOrdem << r;
        // clicked is used rather than toggled because setChecked() in code does not emit it, so
        // escolheOrdem() can set the buttons without calling itself.
        connect(r, &QRadioButton::clicked, this, [this, r] { escolheOrdem(r); });
    }
    g2->setRowStretch(4, 1);
    g2->setColumnStretch(3, 1);
    // The named members are bound by position. Reordering the first four table entries would
    // silently make these pointers mean other sort keys.
    opORDoperacao_id = opcoesOrdem[0];
    opORDcliente_nome = opcoesOrdem[1];
    opORDrepresentante = opcoesOrdem[2];
    opORDoperacao_data_2 = opcoesOrdem[3];
    auto* ordem = new QGroupBox(QStringLiteral("Ordem:"), Frame1);
    nomeia(ordem, "Frame2");
    auto* lo = new QVBoxLayout(ordem);
    opCrescente = new QRadioButton(QStringLiteral("Crescente"), ordem);
    nomeia(opCrescente, "opCrescente");
    opDecrescente = new QRadioButton(QStringLiteral("Decrescente"), ordem);
    nomeia(opDecrescente, "opDecrescente");
    // The direction pair is exclusive within its own group and stays independent of the sort keys,
    // which escolheOrdem() handles by hand.
    auto* direcao = new QButtonGroup(ordem);
    direcao->addButton(opCrescente);
    direcao->addButton(opDecrescente);
    lo->addWidget(opCrescente);
    lo->addWidget(opDecrescente);
    gf->addWidget(ordem, 1, 1, 4, 1);
    opORDoperacao_id->setChecked(true);
    opDecrescente->setChecked(true);

    SSTab2 = new QTabWidget(this);
    nomeia(SSTab2, "SSTab2");
    raiz->addWidget(SSTab2, 1);
    auto* abaOp = new QWidget;
    auto* lop = new QVBoxLayout(abaOp);
    lop->setContentsMargins(2, 2, 2, 2);
    vg1 = new QTableView(abaOp);
    nomeia(vg1, "vg1");
    modelo_->defineColunas(CabecalhosOperacoes(), ColunasOperacoes());
    vg1->setModel(modelo_);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With one selectable row, opening and paying can work from a single row number.
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setWordWrap(false);
    vg1->setFont(FonteGrade());
    vg1->verticalHeader()->hide();
    // A fixed height taken from the font spares the view from measuring rows as they are added,
    // and keeps the lines close together.
    vg1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vg1->verticalHeader()->setDefaultSectionSize(QFontMetrics(vg1->font()).height() + 4);
    CabecalhosInteiros(vg1);
    // Makes the view emit customContextMenuRequested, which menuDaGrade() answers.
    vg1->setContextMenuPolicy(Qt::CustomContextMenu);
    lop->addWidget(vg1, 1);
    lbTOT = new QLabel(TextoTotaisIniciais(), abaOp);
    nomeia(lbTOT, "lbTOT");
    lop->addWidget(lbTOT);
    SSTab2->addTab(abaOp, QStringLiteral("&Operações"));
    auto* abaResumo = new QWidget;
    auto* lres = new QVBoxLayout(abaResumo);
    lres->setContentsMargins(2, 2, 2, 2);
    txResumo = new QPlainTextEdit(abaResumo);
    nomeia(txResumo, "txResumo");
    txResumo->setFont(FonteGrade());
    txResumo->setLineWrapMode(QPlainTextEdit::NoWrap);
    lres->addWidget(txResumo);
    SSTab2->addTab(abaResumo, QStringLiteral("&Resumo"));

    Label1 = new QLabel(QStringLiteral("F11 - Gerar Relatório") + QString(21, u' ') +
                            QStringLiteral("Mouse (botão direito) - Pagamento de Operação"),
                        this);
    nomeia(Label1, "Label1");
    raiz->addWidget(Label1);

    mnuOper = new QMenu(QStringLiteral("Oper"), this);
    nomeia(mnuOper, "mnuOper");
    mnuAbrir = mnuOper->addAction(QStringLiteral("Abrir"));
    mnuAbrir->setObjectName(QStringLiteral("mnuAbrir"));
    mnupayop = mnuOper->addAction(QStringLiteral("Pagar operação"));
    mnupayop->setObjectName(QStringLiteral("mnupayop"));
    mnuOper->addSeparator();
    mnuRelatGera = mnuOper->addAction(QStringLiteral("Gerar Relatório"));
    mnuRelatGera->setObjectName(QStringLiteral("mnuRelatGera"));
    mnuRelatGera->setShortcut(QKeySequence(Qt::Key_F11));
    mnuRelatGera->setShortcutContext(Qt::WindowShortcut);
    // The action also belongs to the window itself, so F11 works while the context menu is closed.
    // Disabling the action in atualizaComandos() therefore turns off the key as well as the menu
    // entry.
    addAction(mnuRelatGera);

    // Digits only, or digits, comma and minus: typed keys are filtered as they come,
    // pasted text is refused whole.
    auto* soDigitos = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    // The patterns end in *, so an emptied box is still acceptable input.
    auto* soValores = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), this);
    // The period fields also hold the dd/mm/yyyy they are turned into when left.
    auto* datas = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/]*")), this);
    for (QLineEdit* e : {txOperacao, txoppart}) e->setValidator(soDigitos);
    for (QLineEdit* e : {TxOperacao_data_2_ini, TxOperacao_data_2_fim}) e->setValidator(datas);
    for (QLineEdit* e : {txValor, txBruto, txDes, txfator_real, txpmc}) e->setValidator(soValores);

    connect(cmdBusca, &QPushButton::clicked, this, &frm_procura_oper::cmdBusca_Click);
    connect(ckResumo, &QCheckBox::clicked, this, &frm_procura_oper::ckResumo_Click);
    // The clicked index is dropped because AbreOperacao() works from the selected row, as it does
    // for the menu and for Enter.
    connect(vg1, &QTableView::doubleClicked, this, [this](const QModelIndex&) { AbreOperacao(); });
    connect(vg1, &QTableView::customContextMenuRequested, this, &frm_procura_oper::menuDaGrade);
    connect(mnuAbrir, &QAction::triggered, this, &frm_procura_oper::AbreOperacao);
    connect(mnupayop, &QAction::triggered, this, &frm_procura_oper::pagaOperacao);
    connect(mnuRelatGera, &QAction::triggered, this, &frm_procura_oper::geraRelatorio);

    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txOperacao, txoppart, TxOperacao_data_2_ini, TxOperacao_data_2_fim})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    for (QLineEdit* e : {txValor, txBruto, txDes, txfator_real, txpmc}) ValidaTeclas(e, TeclasAceitas::Valores);
}

void frm_procura_oper::Form_Load() {
    cbRepresentante->clear();
    cbRepresentante->addItem(QStringLiteral("Todos"), id64(0));
    cbRepresentante->setCurrentIndex(0);
    // The five amount boxes share one list of comparisons; the key of the chosen one becomes the
    // matching ...Tipo value in filtros().
    for (QComboBox* c : {txValorTipo, cbBruto, cbDes, cbfator_real, cbpmc})
        for (const ItemComparacao& i : ItensComparacaoOperacoes()) c->addItem(i.texto, i.chave);
    for (const ItemComparacao& i : ItensLimiteOperacoes()) cboppart->addItem(i.texto, i.chave);
    SSTab2->setTabEnabled(1, ckResumo->isChecked());
    cbCliente->addItem(QStringLiteral("Todos"), id64(0));
    try {
        for (const EntradaCombo& e : RepresentantesDaBusca(strConn)) cbRepresentante->addItem(e.texto, id64(e.chave));
        QElapsedTimer pausa;
        pausa.start();
        for (const EntradaCombo& e : ClientesDaBusca(strConn)) {
            if (pausa.elapsed() >= kPausaMs) {
                // Keeps the window painting during a long client list. User input is held back
                // until later, so no click or key acts on a half-filled list.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                pausa.restart();
            }
            cbCliente->addItem(e.texto, id64(e.chave));
        }
    } catch (const db::Erro& e) {
        // The lists keep what they had; the window still opens.
        MostraErroBanco(e);
    }
    for (QComboBox* c : {txValorTipo, cbBruto, cbDes, cbfator_real, cbpmc, cboppart, cbCliente, cbRepresentante})
        c->setCurrentIndex(0);
    atualizaComandos();
}

// Copies the boxes as they stand, with amounts and dates still as text, and resolves the combo
// boxes to their keys. Nothing is checked or converted here.
FiltrosOperacoes frm_procura_oper::filtros() const {
    FiltrosOperacoes f;
    f.limiteTipo = static_cast<int>(chaveEscolhida(cboppart));
    f.limite = txoppart->text();
    f.liquidoTipo = static_cast<int>(chaveEscolhida(txValorTipo));
    f.liquido = txValor->text();
    f.brutoTipo = static_cast<int>(chaveEscolhida(cbBruto));
    f.bruto = txBruto->text();
    f.desagioTipo = static_cast<int>(chaveEscolhida(cbDes));
    f.desagio = txDes->text();
    f.fatorRealTipo = static_cast<int>(chaveEscolhida(cbfator_real));
    f.fatorReal = txfator_real->text();
    f.prazoTipo = static_cast<int>(chaveEscolhida(cbpmc));
    f.prazo = txpmc->text();
    f.operacao = txOperacao->text();
    f.fechadas = ckfechado->isChecked();
    f.abertas = ckAberto->isChecked();
    f.dataInicial = TxOperacao_data_2_ini->text();
    f.dataFinal = TxOperacao_data_2_fim->text();
    f.rep_id = chaveEscolhida(cbRepresentante);
    f.cli_id = chaveEscolhida(cbCliente);
    // Position i means the same option in both lists. escolheOrdem() keeps one button checked, so
    // one entry sets the order.
    for (int i = 0; i < opcoesOrdem.size(); ++i)
        if (opcoesOrdem[i]->isChecked()) f.ordem = OpcoesOrdemOperacoes()[i].ordem;
    f.crescente = opCrescente->isChecked();
    return f;
}

qint64 frm_procura_oper::chaveLinha(int linha) const { return modelo_->chave(linha); }

int frm_procura_oper::linhaSelecionada() const { return LinhaSelecionada(vg1); }

QString frm_procura_oper::textoResumo() const {
    // The box keeps lines, not their ends.
    return txResumo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void frm_procura_oper::cmdBusca_Click() {
    // The pauses of a fill let other events run, and this method can also be invoked from outside
    // the button, so disabling the button would not be enough to stop a second fill from starting
    // inside the first.
    if (preenchendo_) return;
    cmdBusca->setText(QStringLiteral("Carregando..."));
    cmdBusca->setEnabled(false);
    modelo_->limpa();
    // Taken once before the fill, so fields changed while rows are arriving have no effect on the
    // running search.
    const FiltrosOperacoes f = filtros();
    // Typed text in the client box counted as "Todos".
    if (f.cli_id == 0 && cbCliente->currentText() != cbCliente->itemText(0)) {
        cbCliente->setCurrentIndex(0);
        cbCliente->setEditText(cbCliente->itemText(0));
    }
    preenchendo_ = true;
    // Clears a stop request left over from earlier; otherwise the loop below would end before its
    // first row.
    interromper_ = false;
    atualizaComandos();
    TotaisOperacoes totais;
    // Becomes true only when the loop ran to its end and at least one row came in. A stopped
    // search and an empty one then share the same ending.
    bool listou = false;
    try {
        LeitorOperacoes leitor(strConn, f);
        // Drawing stays off for the whole fill, so the ways out below each have to turn it on
        // again.
        modelo_->suspendeDesenho();
        PausasDoPreenchimento pausas;
        EstiloLinha aberta;
        // Rows of open operations are written in red; the others get a default style.
        aberta.texto = QColor(255, 0, 0);
        LinhaOperacao l;
        // The stop flag is tested first, so no further row is read once a stop was asked for.
        while (!interromper_ && leitor.proximaLida(l)) {
            // operacao_id is stored as the row's key, which chaveLinha() later gives to opening
            // and paying.
            modelo_->adicionaCampos(leitor.campos(), kColunasOperacoes, l.operacao_id, l.aberta ? aberta : EstiloLinha{});
            totais.soma(l);
            // The early fit, once the first two rows are in.
            if (modelo_->linhas() == 2) AjustaColunas(vg1, *modelo_, 15);
            // Comes last in the turn, when the row is both listed and counted. A handler that runs
            // here may raise interromper_, which the loop condition then sees.
            pausas.linha();
        }
        leitor.fechar();
        listou = !interromper_ && modelo_->linhas() > 0;
        // Built from the reader's own expression, so the summary follows the search that was just
        // listed and not the present state of the fields. A database error here also ends in the
        // catch below, which discards the rows already listed.
        if (listou && ckResumo->isChecked()) txResumo->setPlainText(TextoResumoOperacoes(strConn, leitor.expressao()));
    } catch (const db::Erro& e) {
        listou = false;
        modelo_->limpa();
        modelo_->retomaDesenho();
        // Must be lowered before esvazia(), which would otherwise take the fill as still running,
        // set interromper_ and return without clearing anything.
        preenchendo_ = false;
        esvazia();
        restauraBotao();
        // Shown last, when the button and the grid are usable again behind the message.
        MostraErroBanco(e);
        return;
    }
    preenchendo_ = false;
    if (listou) {
        // Repeats the early fit now that the complete set of rows can decide the widths.
        AjustaColunas(vg1, *modelo_, 15);
        lbTOT->setText(TextoTotaisOperacoes(totais));
        modelo_->retomaDesenho();
    } else {
        modelo_->retomaDesenho();
        // Rows read before a stop are discarded here, so a partial list is not left standing
        // without its totals.
        esvazia();
    }
    restauraBotao();
}

// Call it after preenchendo_ is lowered, because atualizaComandos() reads that flag and would keep
// the report command disabled.
void frm_procura_oper::restauraBotao() {
    cmdBusca->setText(kLegendaBusca);
    cmdBusca->setEnabled(true);
    atualizaComandos();
}

void frm_procura_oper::esvazia() {
    if (preenchendo_) {
        // The running fill stops at its next pause and empties the grid itself.
        interromper_ = true;
        return;
    }
    // Also ends a search without rows, so the totals and summary of an earlier one do not stay
    // beside an empty grid.
    modelo_->limpa();
    lbTOT->setText(TextoTotaisIniciais());
    txResumo->clear();
}

void frm_procura_oper::escolheOrdem(QRadioButton* escolhida) {
    // A click on the option already chosen would uncheck it, since the buttons are not exclusive
    // by themselves. Comparing with the clicked button checks it again and clears the others.
    for (QRadioButton* r : opcoesOrdem) r->setChecked(r == escolhida);
    // The listed rows follow the previous order, so they are dropped; a running fill is asked to
    // stop instead.
    esvazia();
}

void frm_procura_oper::ckResumo_Click() {
    // The click has already changed the box when this runs. A refused password after ticking takes
    // the tick back, and the lines below then clear the text and disable the tab.
    if (!SenhaSupervisor()) ckResumo->setChecked(false);
    if (!ckResumo->isChecked()) txResumo->clear();
    SSTab2->setTabEnabled(1, ckResumo->isChecked());
}

void frm_procura_oper::buscaCliente() {
    const qint64 id = BuscaCliente(cbCliente->currentText(), QString());
    try {
        // No client for the returned id leaves the box and its typed text as they were.
        if (const std::optional<EntradaCombo> e = ClienteDaBusca(strConn, id)) {
            cbCliente->addItem(e->texto, id64(e->chave));
            // addItem() appends, so the client just found is the last entry; selecting it makes
            // its key the one filtros() reads.
            cbCliente->setCurrentIndex(cbCliente->count() - 1);
            cmdBusca->setFocus();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_procura_oper::AbreOperacao() {
    const int linha = linhaSelecionada();
    if (linha < 0) return;
    const qint64 id = chaveLinha(linha);
    // The operation is loaded before its window is brought forward, so it appears with its
    // contents. If no such window is found, nothing is shown.
    RegistroAlvos::chamar(kCarregaPlanilha, {id64(id)});
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kResop))) mostra(w);
}

void frm_procura_oper::pagaOperacao() {
    const int linha = linhaSelecionada();
    // The loader is checked first, so the payment window does not open when nothing could fill it.
    if (linha < 0 || !RegistroAlvos::disponivel(kCarregapagamento)) return;
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kCheque))) mostra(w);
    // Here the window is shown before loading, and the key travels as text: 125 is passed as
    // "125".
    RegistroAlvos::chamar(kCarregapagamento, {QString::number(chaveLinha(linha))});
}

void frm_procura_oper::geraRelatorio() {
    // The reports read the grid, so none starts while it is half filled. These checks precede the
    // password, which is not asked for when no report could open.
    if (preenchendo_ || !RegistroAlvos::disponivel(kRelatorios)) return;
    if (!SenhaSupervisor()) return;
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(kRelatorios))) mostra(w);
}

void frm_procura_oper::menuDaGrade(const QPoint& p) {
    if (linhaSelecionada() < 0) return;
    // Targets may have been registered since the last update, so the entries are refreshed just
    // before the menu appears.
    atualizaComandos();
    // The point is given in viewport coordinates; mapping it from vg1 itself would shift the menu
    // by the height of the header.
    mnuOper->popup(vg1->viewport()->mapToGlobal(p));
}

void frm_procura_oper::atualizaComandos() {
    // Paying takes both the window and its loader, so either one missing disables the entry.
    mnupayop->setEnabled(RegistroAlvos::disponivel(kCheque) && RegistroAlvos::disponivel(kCarregapagamento));
    mnuRelatGera->setEnabled(!preenchendo_ && RegistroAlvos::disponivel(kRelatorios));
}

// Returns true when the key must be swallowed. Code 0 passes untouched, and so do keys for fields
// outside the two groups; in those groups a key is swallowed when its filter gives 0.
bool frm_procura_oper::teclaDigitada(QObject* o, QKeyEvent* k) {
    qint16 codigo = codigoTecla(k);
    if (codigo == 0) return false;
    if (o == txOperacao || o == txoppart || o == TxOperacao_data_2_ini || o == TxOperacao_data_2_fim)
        return SoNumeros(codigo) == 0;
    if (o == txValor || o == txBruto || o == txDes || o == txfator_real || o == txpmc) return SoValores(codigo) == 0;
    return false;
}

void frm_procura_oper::saiCampo(QObject* o) {
    if (o == TxOperacao_data_2_ini) {
        TxOperacao_data_2_ini->setText(DiaUtil(TxOperacao_data_2_ini->text()));
        // An empty end takes over the start as already converted, so a one-day search needs one
        // entry. An end that is filled in stays as it is.
        if (TxOperacao_data_2_fim->text().isEmpty()) TxOperacao_data_2_fim->setText(TxOperacao_data_2_ini->text());
    } else if (o == TxOperacao_data_2_fim) {
        TxOperacao_data_2_fim->setText(DiaUtil(TxOperacao_data_2_fim->text()));
    }
}

bool frm_procura_oper::eventFilter(QObject* o, QEvent* e) {
    auto* w = qobject_cast<QWidget*>(o);
    // Events of widgets in other windows pass through untouched.
    if (w && w->window() != this) return QWidget::eventFilter(o, e);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == vg1 && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            AbreOperacao();
            // Consumed, so the grid does not act on the same Enter as well.
            return true;
        }
        if (teclaDigitada(o, k)) return true;
    } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Handled on release, after the box has dealt with the press. Both the combo box and its
        // inner line edit are checked, since either may receive the key.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (o == cbCliente || o == cbCliente->lineEdit())) {
            buscaCliente();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        // Not reached once the window is closed, so losing the focus on the way out cannot bring
        // up a message. The event still goes on to the field, which needs it to finish its own
        // focus handling.
        saiCampo(o);
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void frm_procura_oper::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    atualizaComandos();
    if (centrada_) return;
    // Centred on the first showing only; later ones keep the place the user gave the window.
    centrada_ = true;
    if (const QScreen* tela = screen()) {
        // The frame includes the title bar, and move() positions the frame too, so the whole
        // window is centred in the area the desktop leaves free.
        QRect r = frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        move(r.topLeft());
    }
}

void frm_procura_oper::closeEvent(QCloseEvent* e) {
    e->accept();
    // Keeps eventFilter() from converting dates while the window goes away.
    fechada_ = true;
    // Asks a running fill to end. Destroying the window earlier would leave the loop in
    // cmdBusca_Click() working on members that no longer exist, which is why unloading waits for
    // preenchendo_.
    interromper_ = true;
    // Unloaded once a running fill has stopped.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
