/*
 * Builds the window that searches for open titles, lists them and keeps the total of the marked
 * ones. The constructor creates the controls and the subclass then calls carregaListas; from there
 * cmdBusca_Click turns filtros() into a query, listaTitulos adds the rows and Recalc writes the
 * sum to lbTot. Clicks on the table go through marca and ordena. preenchendo_ ties these together:
 * while a fill or a sum is serving events, searches, marks, sorts and column fitting are ignored
 * and the unload waits.
 */
#include "janela_lista_titulos.h"

#include "comportamento_janelas.h"
#include "lista_marcada.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "log_geral.h"
#include "menu.h"
#include "numeros.h"
#include "planilha_modelo.h"
#include "seletores_ui.h"
#include "substituicao.h"
#include "teclas.h"
#include "transferencia.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace quelvar {

namespace {

// These numbers also index the arrays of captions, keys and width factors in monta(), so a new
// column has to go into all of them and into colunas(). cOperacao stays last because the
// twelve-column list simply stops before it.
enum Coluna { cMarca = 0, cTitulo, cValor, cVenc, cEsp, cCliente, cSacado, cConta, cRecompra, cProtesto, cProrrog,
              cVencido, cOperacao };

// The list's design width, in twips; the load-time widths are fractions of it.
constexpr double kLarguraListaTwips = 13590;
// 13590 / 15.1 gives exactly 900 pixels, the base to which the width factors apply.
constexpr double kTwipsPorPixel = 15.1;

}  // namespace

// descendente_ is sized by colunas(), which reads opcoes_. This works because opcoes_ is declared
// first in the class and so is initialised first; swapping the two members would read options that
// do not exist yet.
JanelaListaTitulos::JanelaListaTitulos(const Opcoes& opcoes) : opcoes_(opcoes), descendente_(colunas(), false) {
    setWindowTitle(opcoes_.titulo);
    if (!opcoes_.logCarga.isEmpty()) GravaLogGeral(opcoes_.logCarga);
    monta();
}

int JanelaListaTitulos::colunas() const { return opcoes_.lista == ListaTitulos::Substituicao ? 13 : 12; }

// Creates the controls and connections but loads no data: the combo boxes stay empty until
// carregaListas.
void JanelaListaTitulos::monta() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 6, 13, 6);

    Procurar = new QGroupBox(QStringLiteral("Procurar"), this);
    Procurar->setObjectName(QStringLiteral("Procurar"));
    auto* g = new QGridLayout(Procurar);
    grade_ = g;
    auto caixa = [this](const QString& nome, int largura) {
        auto* e = new QLineEdit(Procurar);
        e->setObjectName(nome);
        e->setFixedWidth(largura);
        return e;
    };
    auto lista = [this](const char* nome) {
        auto* c = new QComboBox(Procurar);
        c->setObjectName(QLatin1String(nome));
        c->setEditable(false);
        return c;
    };
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), Procurar); };

    cbTipoDoc = lista("cbTipoDoc");
    txData_Incial = caixa(QStringLiteral("txData_Incial"), 90);
    txData_final = caixa(QStringLiteral("txData_final"), 90);
    txOperacao = caixa(QStringLiteral("txOperacao"), 90);
    txValorTipo = lista("txValorTipo");
    txValor = caixa(opcoes_.nomeValor, 120);
    txdigitacao_id = caixa(QStringLiteral("txdigitacao_id"), 90);
    cbCliente = lista("cbCliente");
    cbCliente->setMinimumWidth(260);
    txDocto = caixa(QStringLiteral("txDocto"), 120);
    cmbContas = lista("cmbContas");
    cmbContas->setMinimumWidth(360);
    txbaixa = caixa(QStringLiteral("txbaixa"), 90);
    cmdBusca = new QPushButton(QStringLiteral("(&P) Buscar Títulos"), Procurar);
    cmdBusca->setObjectName(QStringLiteral("cmdBusca"));
    cmdTranf = new QPushButton(opcoes_.botaoAcao, Procurar);
    cmdTranf->setObjectName(QStringLiteral("cmdTranf"));

    g->addWidget(rotulo("Tipo de DOC"), 0, 0);
    g->addWidget(cbTipoDoc, 0, 1);
    g->addWidget(rotulo("Venc Inicial"), 0, 2);
    g->addWidget(txData_Incial, 0, 3);
    g->addWidget(rotulo("Venc Final"), 0, 4);
    g->addWidget(txData_final, 0, 5);
    g->addWidget(rotulo("Operação"), 0, 6);
    g->addWidget(txOperacao, 0, 7);
    g->addWidget(rotulo("Valor"), 1, 0);
    auto* valor = new QHBoxLayout;
    valor->addWidget(txValorTipo);
    valor->addWidget(txValor);
    g->addLayout(valor, 1, 1);
    g->addWidget(rotulo("Id Interno"), 1, 2);
    g->addWidget(txdigitacao_id, 1, 3);
    g->addWidget(rotulo("Cliente"), 1, 4);
    g->addWidget(cbCliente, 1, 5, 1, 3);
    g->addWidget(rotulo("Documento"), 2, 0);
    g->addWidget(txDocto, 2, 1);
    g->addWidget(cmdBusca, 2, 6, 1, 2);
    g->addWidget(rotulo("Transferir para:"), 3, 0);
    g->addWidget(cmbContas, 3, 1, 1, 2);
    g->addWidget(rotulo("Data Baixa"), 3, 3);
    g->addWidget(txbaixa, 3, 4);
    g->addWidget(cmdTranf, 3, 6, 1, 2);
    raiz->addWidget(Procurar);

    const int n = colunas();
    vg1 = new QTableWidget(0, n, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    const char* cabecalhos[] = {"Baixar",     "Titulo",     "Valor",      "Venc.",   "Esp",
                                "Cliente",    "Sacado",     "Conta",      "Recomprado",
                                "Protestado", "Prorrogado", "Vencido",    "operacao"};
    const char* chaves[] = {"baixar", "tit", "vlr", "vnc", "esp", "cli", "Sac", "Conta", "9", "10", "11", "12", "13"};
    // Only the first n entries of the arrays are used, so the settlement list leaves out
    // "operacao". The key stored in Qt::UserRole does not depend on the caption shown.
    for (int c = 0; c < n; ++c) {
        auto* h = new QTableWidgetItem(QString::fromUtf8(cabecalhos[c]));
        h->setData(Qt::UserRole, QString::fromLatin1(chaves[c]));
        vg1->setHorizontalHeaderItem(c, h);
    }
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting must stay off: with it on, setItem could move a row while listaTitulos is
    // still filling it by index. Sorting is done in ordena instead.
    vg1->setSortingEnabled(false);
    vg1->verticalHeader()->hide();
    // With the base of 900 pixels, 0.2 gives 180, 0.12 gives 108 and 0.08 gives 72. For twelve
    // columns the factors add up to 1.52, about 1368 pixels, so the list scrolls sideways at its
    // minimum width of 906. The mark has no width set here.
    const double fatores[] = {0, 0.2, 0.2, 0.12, 0.08, 0.2, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12, 0.12};
    for (int c = cTitulo; c < n; ++c)
        vg1->setColumnWidth(c, static_cast<int>(std::lround(kLarguraListaTwips / kTwipsPorPixel * fatores[c])));
    vg1->setMinimumWidth(static_cast<int>(std::lround(kLarguraListaTwips / 15)));
    vg1->setFixedHeight(300);
    vg1->horizontalHeader()->setSectionsClickable(true);
    raiz->addWidget(vg1);

    lbTot = new QLabel(this);
    lbTot->setObjectName(QStringLiteral("lbTot"));
    lbTot->setAlignment(Qt::AlignCenter);
    QFont negrito = lbTot->font();
    negrito.setBold(true);
    lbTot->setFont(negrito);
    raiz->addWidget(lbTot);
    raiz->addStretch(1);

    // A focused button takes Enter itself; anywhere else Enter searches.
    cmdBusca->setAutoDefault(true);
    cmdTranf->setAutoDefault(true);
    cmdBusca->setDefault(true);
    connect(cmdBusca, &QPushButton::clicked, this, &JanelaListaTitulos::cmdBusca_Click);
    connect(cmdTranf, &QPushButton::clicked, this, [this] { cmdTranf_Click(); });
    connect(vg1, &QTableWidget::cellDoubleClicked, this, &JanelaListaTitulos::marca);
    connect(vg1->horizontalHeader(), &QHeaderView::sectionClicked, this, &JanelaListaTitulos::ordena);

    // A subclass can append its own boxes to this list and to caixasValores_, but has to do so
    // before the first carregaListas: eventFilter reads the lists at every key, whereas the
    // validators are installed just once.
    caixasNumeros_ = {txData_Incial, txData_final};
    // The window sees every key first.
    FiltraControles(this, this);
    EscFecha(this);
}

// Can be called again: the combo boxes are cleared and refilled, while the validators are set only
// the first time. If the database fails, the message is shown and the selections below are still
// made on whatever was loaded.
void JanelaListaTitulos::carregaListas(qint64 cliente) {
    if (!validadores_) {
        // The key filters hold for pasted and dropped text too.
        for (QLineEdit* e : caixasNumeros_) ValidaTeclas(e, TeclasAceitas::Numeros);
        for (QLineEdit* e : caixasValores_) ValidaTeclas(e, TeclasAceitas::Valores);
        validadores_ = true;
    }
    txValor->setText(MostraValor(0));
    cbTipoDoc->clear();
    txValorTipo->clear();
    cbCliente->clear();
    for (const ItemLista& i : ItensTipoDocBaixa()) cbTipoDoc->addItem(i.texto, static_cast<int>(i.dado));
    for (const ItemLista& i : ItensComparacaoValor()) txValorTipo->addItem(i.texto, static_cast<int>(i.dado));
    if (opcoes_.clienteTodos) cbCliente->addItem(QStringLiteral("Todos"), id64(0));
    cmbContas->clear();
    try {
        for (const ItemLista& c : CarregaClientesTransferencia(strConn))
            cbCliente->addItem(c.texto, id64(c.dado));
        for (const ItemLista& c : CarregaContasDestino(strConn))
            cmbContas->addItem(c.texto, id64(c.dado));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    cbTipoDoc->setCurrentIndex(0);
    txValorTipo->setCurrentIndex(0);
    // A client not in the list: the first one.
    const int escolhido = cliente > 0 ? cbCliente->findData(id64(cliente)) : -1;
    // On an empty list index 0 selects nothing and the current index stays at -1, which filtros()
    // handles.
    cbCliente->setCurrentIndex(escolhido >= 0 ? escolhido : 0);
    // No destination account is preselected, so one is current only after the user picks it.
    cmbContas->setCurrentIndex(-1);
}

void JanelaListaTitulos::voltaListas() {
    cbTipoDoc->setCurrentIndex(0);
    txValorTipo->setCurrentIndex(0);
    if (opcoes_.clienteTodos) cbCliente->setCurrentIndex(0);
}

// Gives 0 for a row that does not exist or has no mark item, so callers need no check of their own
// before reading.
qint64 JanelaListaTitulos::chaveLinha(int linha) const {
    const QTableWidgetItem* i = vg1->item(linha, cMarca);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

QString JanelaListaTitulos::textoCelula(int linha, int coluna) const {
    const QTableWidgetItem* i = vg1->item(linha, coluna);
    return i ? i->text() : QString();
}

// The typed texts are passed on as they stand, unparsed. tipoDoc is the position in the combo box,
// while comparacao is the entry's data, so changing the order of the document kinds changes what
// is sent.
FiltrosBaixa JanelaListaTitulos::filtros() const {
    FiltrosBaixa f;
    f.tipoDoc = cbTipoDoc->currentIndex();
    f.vencInicial = txData_Incial->text();
    f.vencFinal = txData_final->text();
    f.operacao = txOperacao->text();
    f.comparacao = txValorTipo->currentData().toInt();
    f.valor = txValor->text();
    f.digitacao_id = txdigitacao_id->text();
    f.cli_id = cbCliente->currentIndex() < 0 ? 0 : cbCliente->currentData().toLongLong();
    f.docto = txDocto->text();
    return f;
}

void JanelaListaTitulos::cmdBusca_Click() {
    // The fill below processes timers, and a search started from one would clear the rows being
    // added.
    if (preenchendo_) return;
    QList<TituloBaixa> titulos;
    try {
        // The query finishes before the table is touched, so a failed search leaves the previous
        // list and its marks in place.
        titulos = BuscaTitulosBaixa(strConn, filtros());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    preenchendo_ = true;
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    bool completa = true;
    try {
        for (const TituloBaixa& t : titulos) {
            // Paints and timers only: a click handled now would act on a half-filled list.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // The decision gets the number of rows listed so far, before the next one is added; a
            // false answer leaves the remaining titles out of the list.
            if (!ContinuaBuscaBaixa(vg1->rowCount(), opcoes_.lista)) {
                completa = false;
                break;
            }
            // One title per call, so that the row count above is current and events are served
            // between rows.
            listaTitulos({t});
        }
    } catch (const db::Erro& e) {
        // The rows already listed stay, as after a No.
        MostraErroBanco(e);
    }
    // The substitution keeps the widths after a No.
    if (vg1->rowCount() > 0 && (completa || opcoes_.lista == ListaTitulos::Baixa))
        for (int c : {cMarca, cTitulo, cValor, cVenc, cEsp, cCliente, cConta, cSacado}) vg1->resizeColumnToContents(c);
    // Reached after a database error too, because the catch above does not return; otherwise the
    // table would stay frozen and preenchendo_ would block the window.
    vg1->setUpdatesEnabled(true);
    preenchendo_ = false;
    Recalc();
}

void JanelaListaTitulos::listaTitulos(const QList<TituloBaixa>& titulos) {
    for (const TituloBaixa& t : titulos) {
        // The account name and the cell texts are obtained before insertRow, so an exception from
        // this lookup leaves no half-filled row behind.
        const QString conta = NomeContaBaixa(strConn, t.conta_id);
        const QStringList celulas = opcoes_.lista == ListaTitulos::Substituicao
                                        ? CelulasSubstituicao(t, conta, IDR_DATA_SERVIDOR)
                                        : CelulasBaixa(t, conta, IDR_DATA_SERVIDOR);
        const int i = vg1->rowCount();
        vg1->insertRow(i);
        for (int c = 0; c < colunas(); ++c) {
            // value() returns an empty text when the cell list is shorter than the column count,
            // so every column still gets an item.
            auto* item = new QTableWidgetItem(celulas.value(c));
            if (c == cMarca || c == cEsp) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vg1->setItem(i, c, item);
        }
        vg1->item(i, cMarca)->setData(Qt::UserRole, id64(t.digitacao_id));
    }
}

void JanelaListaTitulos::Recalc() {
    // The unload waits while the walk serves events.
    const bool antes = preenchendo_;
    // The earlier state is restored afterwards instead of plain false: a call made during a fill
    // must not lift that fill's guard.
    preenchendo_ = true;
    const lista_marcada::Marcados m = lista_marcada::Soma(vg1);
    preenchendo_ = antes;
    lbTot->setText(opcoes_.lista == ListaTitulos::Substituicao ? TextoTotalTransferencia(m.quantidade, m.total)
                                                               : TextoTotalBaixa(m.quantidade, m.total));
}

void JanelaListaTitulos::marca(int linha, int coluna) {
    // Double-clicks outside the mark column do nothing, and neither do those made while a fill or
    // a sum is running.
    if (coluna != cMarca || preenchendo_) return;
    if (lista_marcada::Alterna(vg1, linha)) Recalc();
}

void JanelaListaTitulos::ordena(int coluna) {
    if (coluna < 0 || coluna >= colunas() || preenchendo_) return;
    // Each column remembers its own direction. Ordena works with this local copy, and the value it
    // holds afterwards is stored for the next click on the same header.
    bool desc = descendente_[coluna];
    lista_marcada::Ordena(vg1, coluna, desc);
    descendente_[coluna] = desc;
}

// Serves both eventFilter, for keys sent to a control, and keyPressEvent, for keys sent to the
// window. False lets the key go on to its normal handling.
bool JanelaListaTitulos::teclaJanela(QObject* o, QKeyEvent* k) {
    // Keys of a list's open popup belong to the popup.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != this) return false;
    switch (k->key()) {
    case Qt::Key_F11: Imprimir(); return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Left to the button, so that Enter on cmdTranf triggers its action and not a search.
        if (qobject_cast<QPushButton*>(o)) return false;
        // The fields as they stand: a date not yet left is not normalised.
        cmdBusca_Click();
        return true;
    default: return false;
    }
}

// An empty due-date box stays empty, while txbaixa goes through DiaUtil even when it is empty.
void JanelaListaTitulos::saiCampo(QObject* o) {
    for (QLineEdit* e : {txData_Incial, txData_final})
        if (o == e && !e->text().isEmpty()) e->setText(DiaUtil(e->text()));
    if (o == txbaixa) txbaixa->setText(DiaUtil(txbaixa->text()));
}

bool JanelaListaTitulos::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The window's keys come before the character filters; otherwise a digits-only box could
        // swallow Enter before it starts the search.
        if (teclaJanela(o, k)) return true;
        qint16 codigo = codigoTecla(k);
        for (QLineEdit* c : caixasNumeros_)
            if (o == c && codigo != 0 && SoNumeros(codigo) == 0) return true;
        for (QLineEdit* c : caixasValores_)
            if (o == c && codigo != 0 && SoValores(codigo) == 0) return true;
        // A key refused above never gets here. setText moves the cursor to the end, so the key now
        // on its way is inserted after the formatted amount.
        if (o == txValor) {
            // Each key first puts what is there into money form, when it reads as a number.
            if (const std::optional<double> n = LerNumero(txValor->text())) txValor->setText(MostraValor(*n));
        }
    } else if (e->type() == QEvent::FocusIn && o == txbaixa) {
        // Delayed until the focus event is over, since the mouse press that brought the focus
        // would undo a selection made at once. With txbaixa as context the call is dropped if the
        // box is destroyed first.
        QTimer::singleShot(0, txbaixa, [this] { txbaixa->selectAll(); });
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        saiCampo(o);
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

// Keys that reach the window itself (no control has the focus).
void JanelaListaTitulos::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(this, e)) QWidget::keyPressEvent(e);
}

bool JanelaListaTitulos::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) voltaListas();
    return QWidget::event(e);
}

void JanelaListaTitulos::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Fitting measures the contents, so it is skipped while rows are still being added.
    if (preenchendo_) return;
    // "vnc", "Conta" and "operacao" keep their width.
    for (int c : {cMarca, cTitulo, cEsp, cCliente, cValor, cSacado, cRecompra, cProtesto, cProrrog, cVencido}) {
        // Fits the content and then adds room: a column needing 60 pixels becomes 70, the mark
        // column 75. The first resize comes when the window is shown, so for these columns the
        // widths set in monta() last only until then.
        vg1->resizeColumnToContents(c);
        vg1->setColumnWidth(c, vg1->columnWidth(c) + (c == cMarca ? 15 : 10));
    }
}

void JanelaListaTitulos::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before hiding, so that the loss of focus this causes no longer reaches saiCampo and its
    // possible message.
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
