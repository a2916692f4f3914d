/*
 * Runs the window that moves titles to another account: filter widgets are read into a
 * FiltrosTransferencia, the query's rows fill vg1, and the rows marked "Sim" are written to the
 * account chosen in cmbContas. A search ends by recounting the marks, and a transfer ends by
 * searching again, so the list follows the database. preenchendo_ is the shared guard: it is true
 * while the list is filled or summed, when pending events may run, and it holds back new searches,
 * marking, sorting and the unload after closing. Enter and leaving a field pass through
 * eventFilter, which tidies dates before they are used.
 */
#include "frm_transferir.h"

#include "comportamento_janelas.h"
#include "lista_marcada.h"

#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "seletores_ui.h"
#include "transferencia.h"
#include "valores_sql.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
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
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace quelvar {

namespace {

// Looked up by this text in RegistroAlvos, so it must match the name under which the report is
// registered.
const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_transferir_titulos_vencimento");
using lista_marcada::kNao;
using lista_marcada::kSim;

// The order is shared by the header labels, the fatores widths and the cells that
// CelulasTransferencia returns, so a new column has to be added to all of them. cColunas stays
// last because it doubles as the count, 9 here.
enum Coluna { cMarca = 0, cTitulo, cValor, cVenc, cEsp, cCliente, cSacado, cConta, cObs, cColunas };

// The list's design width, in twips; the load-time widths are fractions of it.
constexpr double kLarguraListaTwips = 13590;
// 13590 / 15.1 gives 900 pixels as the base for the column widths.
constexpr double kTwipsPorPixel = 15.1;

QString zeroEmDinheiro() { return MostraValor(0); }

}  // namespace

// descendente_ needs one entry per column before ordena indexes it. monta comes before
// carregaListas because the latter fills widgets that monta creates.
frm_transferir::frm_transferir() : descendente_(cColunas, false) {
    setWindowTitle(QStringLiteral("Transferir"));
    // CustomizeWindowHint drops the default title bar hints, leaving just the ones listed here.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    monta();
    carregaListas();
}

void frm_transferir::monta() {
    auto* raiz = new QVBoxLayout(this);
    // The list is as wide as the window less 375 twips (25 pixels).
    raiz->setContentsMargins(12, 6, 13, 6);

    barraMenu = new QMenuBar(this);
    mnuArquivo = barraMenu->addMenu(QStringLiteral("Arquivo"));
    mnuArquivo->setObjectName(QStringLiteral("mnuArquivo"));
    mnuprint = mnuArquivo->addAction(QStringLiteral("Imprimir"));
    mnuprint->setObjectName(QStringLiteral("mnuprint"));
    mnuprint->setShortcut(QKeySequence(Qt::Key_F11));
    mnuprint->setShortcutContext(Qt::WindowShortcut);
    // The window holds the action as well as the menu, so F11 works without opening "Arquivo".
    addAction(mnuprint);
    connect(mnuprint, &QAction::triggered, this, &frm_transferir::Imprimir);
    raiz->setMenuBar(barraMenu);

    Procurar = new QGroupBox(QStringLiteral("Procurar"), this);
    Procurar->setObjectName(QStringLiteral("Procurar"));
    auto* g = new QGridLayout(Procurar);
    // These helpers parent their widgets to Procurar, so the frame must exist before they are
    // called and it deletes them with itself.
    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(Procurar);
        e->setObjectName(QLatin1String(nome));
        e->setFixedWidth(largura);
        return e;
    };
    auto lista = [this](const char* nome) {
        auto* c = new QComboBox(Procurar);
        c->setObjectName(QLatin1String(nome));
        c->setEditable(false);
        return c;
    };
    // Captions contain accented letters, hence UTF-8; the object names above are plain ASCII and
    // can go through QLatin1String.
    auto rotulo = [this](const char* texto) { return new QLabel(QString::fromUtf8(texto), Procurar); };

    cbTipoDoc = lista("cbTipoDoc");
    txData_Incial = caixa("txData_Incial", 90);
    txData_final = caixa("txData_final", 90);
    txOperacao = caixa("txOperacao", 90);
    txValorTipo = lista("txValorTipo");
    txValor = caixa("txValor", 120);
    txdigitacao_id = caixa("txdigitacao_id", 90);
    cbCliente = lista("cbCliente");
    cbCliente->setMinimumWidth(260);
    TxOperacao_data_2_ini = caixa("TxOperacao_data_2_ini", 90);
    TxOperacao_data_2_fim = caixa("TxOperacao_data_2_fim", 90);
    txData_tr_ini = caixa("txData_tr_ini", 90);
    txData_tr_fim = caixa("txData_tr_fim", 90);
    for (QLineEdit* d : {txData_Incial, txData_final, TxOperacao_data_2_ini, TxOperacao_data_2_fim, txData_tr_ini,
                         txData_tr_fim})
        d->setMaxLength(10);
    ckfechado = new QCheckBox(QStringLiteral("Operações Fechadas"), Procurar);
    ckfechado->setObjectName(QStringLiteral("ckfechado"));
    ckfechado->setChecked(true);
    ckOrfaos = new QCheckBox(QStringLiteral("Apenas Títulos Órfãos"), Procurar);
    ckOrfaos->setObjectName(QStringLiteral("ckOrfaos"));
    // Ticked at the start, so a first search asks for orphan titles; CarregaTitulo unticks it to
    // reach a title that already has an account.
    ckOrfaos->setChecked(true);
    cmdBusca = new QPushButton(QStringLiteral("Buscar Títulos"), Procurar);
    cmdBusca->setObjectName(QStringLiteral("cmdBusca"));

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
    g->addWidget(rotulo("Op. Realizada em"), 2, 0);
    auto* opData = new QHBoxLayout;
    opData->addWidget(TxOperacao_data_2_ini);
    opData->addWidget(rotulo("Até"));
    opData->addWidget(TxOperacao_data_2_fim);
    opData->addStretch(1);
    g->addLayout(opData, 2, 1);
    g->addWidget(rotulo("Transferido em"), 2, 2);
    g->addWidget(txData_tr_ini, 2, 3);
    g->addWidget(rotulo("Até"), 2, 4);
    g->addWidget(txData_tr_fim, 2, 5);
    g->addWidget(ckfechado, 3, 0, 1, 2);
    g->addWidget(ckOrfaos, 3, 2, 1, 3);
    g->addWidget(cmdBusca, 3, 6, 1, 2);
    raiz->addWidget(Procurar);

    auto* destino = new QHBoxLayout;
    cmbContas = new QComboBox(this);
    cmbContas->setObjectName(QStringLiteral("cmbContas"));
    cmbContas->setEditable(false);
    cmbContas->setMinimumWidth(360);
    destino->addWidget(new QLabel(QStringLiteral("Transferir para:"), this));
    destino->addWidget(cmbContas);
    destino->addStretch(1);
    raiz->addLayout(destino);

    vg1 = new QTableWidget(0, cColunas, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Transf"), QStringLiteral("Titulo"), QStringLiteral("Valor"),
                                    QStringLiteral("Venc."), QStringLiteral("Esp"), QStringLiteral("Cliente"),
                                    QStringLiteral("Sacado"), QStringLiteral("Conta"), QStringLiteral("Observações")});
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without edit triggers a double-click opens no cell editor and is left to marca.
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting would move a row as soon as its cells are set, and the fill loop would then
    // write the remaining cells into the wrong row. Sorting goes through ordena instead.
    vg1->setSortingEnabled(false);
    vg1->verticalHeader()->hide();
    // Fractions of the 900 pixel base: 0.2 gives 180 pixels, 0.12 gives 108 and 0.08 gives 72.
    // They add up to 1.16, or 1044 pixels, so the list scrolls sideways at its minimum width. The
    // mark column is skipped by the loop and keeps Qt's default width. A search that finds rows
    // replaces these widths with content-based ones.
    const double fatores[cColunas] = {0, 0.2, 0.2, 0.12, 0.08, 0.2, 0.12, 0.12, 0.12};
    for (int c = cTitulo; c < cColunas; ++c)
        vg1->setColumnWidth(c, static_cast<int>(std::lround(kLarguraListaTwips / kTwipsPorPixel * fatores[c])));
    // 13590 / 15 is 906 pixels: here the divisor is 15, not the 15.1 used for the columns.
    vg1->setMinimumWidth(static_cast<int>(std::lround(kLarguraListaTwips / 15)));
    // Only the width follows the window.
    vg1->setFixedHeight(300);
    vg1->horizontalHeader()->setSectionsClickable(true);
    raiz->addWidget(vg1);

    auto* rodape = new QHBoxLayout;
    // The empty total uses the same formatter as Recalc, so the label reads alike before and after
    // the first search.
    lbTot = new QLabel(TextoTotalTransferencia(0, Moeda{}), this);
    lbTot->setObjectName(QStringLiteral("lbTot"));
    QFont negrito = lbTot->font();
    negrito.setBold(true);
    lbTot->setFont(negrito);
    cmdTranf = new QPushButton(QStringLiteral("Transferir Marcados"), this);
    cmdTranf->setObjectName(QStringLiteral("cmdTranf"));
    rodape->addWidget(lbTot, 1);
    rodape->addWidget(cmdTranf);
    raiz->addLayout(rodape);
    raiz->addStretch(1);

    // A focused button takes Enter itself; anywhere else Enter searches.
    cmdBusca->setAutoDefault(true);
    cmdTranf->setAutoDefault(true);
    // In a plain QWidget the default flag does not send Enter from other controls to this button;
    // teclaJanela does that.
    cmdBusca->setDefault(true);
    connect(cmdBusca, &QPushButton::clicked, this, &frm_transferir::cmdBusca_Click);
    connect(cmdTranf, &QPushButton::clicked, this, &frm_transferir::Transferir);
    connect(vg1, &QTableWidget::cellDoubleClicked, this, &frm_transferir::marca);
    connect(vg1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frm_transferir::ordena);

    // The window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txData_Incial, txData_final, TxOperacao_data_2_ini, TxOperacao_data_2_fim, txOperacao, txdigitacao_id})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    ValidaTeclas(txValor, TeclasAceitas::Valores);
    EscFecha(this);
}

// The fixed entries go in before the database is read, so a failed read still leaves usable
// combos. Each item keeps its id as item data, which is what filtros and Transferir read; the text
// is for display.
void frm_transferir::carregaListas() {
    txValor->setText(zeroEmDinheiro());
    for (const ItemLista& i : ItensTipoDoc()) cbTipoDoc->addItem(i.texto, static_cast<int>(i.dado));
    for (const ItemLista& i : ItensComparacaoValor()) txValorTipo->addItem(i.texto, static_cast<int>(i.dado));
    // Id 0 stands for no particular client, the same value filtros gives when nothing is selected.
    cbCliente->addItem(QStringLiteral("Todos"), id64(0));
    cmbContas->clear();
    // A real destination with id 0, unlike an empty selection, which Transferir refuses.
    cmbContas->addItem(QStringLiteral("Orfanato"), id64(0));
    // Both reads share one try: if the accounts fail, the clients are not read either, and the
    // window still opens after the message.
    try {
        for (const ItemLista& c : CarregaContasDestino(strConn))
            cmbContas->addItem(c.texto, id64(c.dado));
        for (const ItemLista& c : CarregaClientesTransferencia(strConn))
            cbCliente->addItem(c.texto, id64(c.dado));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    cbTipoDoc->setCurrentIndex(0);
    txValorTipo->setCurrentIndex(0);
    cbCliente->setCurrentIndex(0);
    // No destination is preselected, so the user has to choose one before a transfer can go ahead.
    cmbContas->setCurrentIndex(-1);
}

// Returns 0 for a row that does not exist or has no mark cell. The key sits on the mark item
// itself, so it has to travel with that item whenever rows are reordered.
qint64 frm_transferir::chaveLinha(int linha) const {
    const QTableWidgetItem* i = vg1->item(linha, cMarca);
    return i ? i->data(Qt::UserRole).toLongLong() : 0;
}

// Dates, amount and ids are handed over as typed text; nothing is parsed or checked here.
FiltrosTransferencia frm_transferir::filtros() const {
    FiltrosTransferencia f;
    f.orfaos = ckOrfaos->isChecked();
    f.vencInicial = txData_Incial->text();
    f.vencFinal = txData_final->text();
    f.opDataInicial = TxOperacao_data_2_ini->text();
    f.opDataFinal = TxOperacao_data_2_fim->text();
    f.operacao = txOperacao->text();
    f.comparacao = txValorTipo->currentData().toInt();
    f.valor = txValor->text();
    f.digitacao_id = txdigitacao_id->text();
    f.tipoDoc = cbTipoDoc->currentData().toInt();
    f.transfInicial = txData_tr_ini->text();
    f.transfFinal = txData_tr_fim->text();
    f.cli_id = cbCliente->currentIndex() < 0 ? 0 : cbCliente->currentData().toLongLong();
    f.fechado = ckfechado->isChecked();
    return f;
}

// If a fill is under way the filters are still set, but the search at the end returns at once and
// the list is not reloaded for this title.
void frm_transferir::CarregaTitulo(qint64 digitacao_id) {
    txdigitacao_id->setText(QString::number(digitacao_id));
    ckOrfaos->setChecked(false);
    cbTipoDoc->setCurrentIndex(0);
    cbCliente->setCurrentIndex(0);
    txData_Incial->clear();
    txData_final->clear();
    txOperacao->clear();
    txValor->setText(zeroEmDinheiro());
    cmbContas->setFocus();
    cmdBusca_Click();
}

void frm_transferir::cmdBusca_Click() {
    // The fill loop below runs pending events, and one of them may call this again; a nested run
    // would clear the rows the outer one is still adding.
    if (preenchendo_) return;
    QList<TituloTransferencia> titulos;
    try {
        // The query finishes before the table is touched, so a database error leaves the previous
        // list and its marks on screen.
        titulos = BuscaTitulosTransferencia(strConn, filtros());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    preenchendo_ = true;
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(0);
    for (const TituloTransferencia& t : titulos) {
        // Paints and timers only: a click handled now would act on a half-filled list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const int i = vg1->rowCount();
        vg1->insertRow(i);
        const QStringList celulas = CelulasTransferencia(t);
        // value(c) yields an empty text when the row has fewer cells than columns, so each column
        // gets an item and the mark item used next is never null. The table owns the items and
        // deletes them when setRowCount(0) clears it.
        for (int c = 0; c < cColunas; ++c) vg1->setItem(i, c, new QTableWidgetItem(celulas.value(c)));
        vg1->item(i, cMarca)->setData(Qt::UserRole, id64(t.digitacao_id));
    }
    if (!titulos.isEmpty()) vg1->resizeColumnsToContents();
    vg1->setUpdatesEnabled(true);
    preenchendo_ = false;
    // Runs after the guard is lowered and also for an empty result, which brings the label back to
    // zero.
    Recalc();
}

void frm_transferir::Recalc() {
    // The unload waits while the walk serves events.
    const bool antes = preenchendo_;
    preenchendo_ = true;
    const lista_marcada::Marcados m = lista_marcada::Soma(vg1);
    preenchendo_ = antes;
    lbTot->setText(TextoTotalTransferencia(m.quantidade, m.total));
}

void frm_transferir::marca(int linha, int coluna) {
    // Double-clicks outside the mark column do nothing, and marks cannot change while rows are
    // being added or summed.
    if (coluna != cMarca || preenchendo_) return;
    if (lista_marcada::Alterna(vg1, linha)) Recalc();
}

void frm_transferir::ordena(int coluna) {
    if (coluna < 0 || coluna >= cColunas || preenchendo_) return;
    // The direction is kept per column, so sorting by "Valor" leaves the next direction of "Venc."
    // as it was.
    bool desc = descendente_[coluna];
    lista_marcada::Ordena(vg1, coluna, desc);
    descendente_[coluna] = desc;
}

void frm_transferir::Transferir() {
    if (cmbContas->currentIndex() < 0) {
        MsgBox(QStringLiteral("Selecione uma conta."), Icone::Informacao, QStringLiteral("Atenção!"));
        return;
    }
    cmdTranf->setCursor(Qt::WaitCursor);
    if (Pergunta(QStringLiteral("Deseja transferir todos os títulos selecionados?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Atenção!")) == Resposta::Yes) {
        // ids and documentos grow together, so the same index gives a title's key and its document
        // text for the message below.
        QList<qint64> ids;
        QStringList documentos;
        for (int i = 0; i < vg1->rowCount(); ++i)
            if (vg1->item(i, cMarca) && vg1->item(i, cMarca)->text() == kSim) {
                ids.append(chaveLinha(i));
                documentos.append(vg1->item(i, 1) ? vg1->item(i, 1)->text() : QString());
            }
        QList<qint64> naoGravados;
        try {
            TransfereTitulos(strConn, ids, cmbContas->currentData().toLongLong(), &naoGravados);
        } catch (const db::Erro& e) {
            // Rolled back whole: the list and its marks stay for another try.
            cmdTranf->unsetCursor();
            MostraErroBanco(e);
            return;
        }
        // The others stay transferred; these are named.
        if (!naoGravados.isEmpty()) {
            QStringList nomes;
            // With ids {7, 9} and documentos {"A", "B"}, a refused 9 is at index 1 and is named
            // "B". An id not in the list gives index -1, for which value returns an empty text.
            for (qint64 id : naoGravados) nomes.append(documentos.value(ids.indexOf(id)));
            MsgBox(kTitulosDeOutraEstacao + nomes.join(QStringLiteral(", ")), Icone::Exclamacao,
                   QStringLiteral("Atenção!"));
        }
    }
    cmdTranf->unsetCursor();
    // Reached after No as well as Yes, so the list and its marks are rebuilt in both cases. The
    // early returns above skip it.
    cmdBusca_Click();
}

void frm_transferir::Imprimir() {
    // With no such report registered, printing does nothing and shows no message.
    if (RegistroAlvos::disponivel(kRelatorio))
        RegistroAlvos::chamar(kRelatorio, {QStringLiteral("Transferir ") + lbTot->text()});
}

// Returns true when the key has been used up, so the caller must not pass it on.
bool frm_transferir::teclaJanela(QObject* o, QKeyEvent* k) {
    // Keys of a list's open popup belong to the popup.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != this) return false;
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QPushButton*>(o)) return false;
        // Enter leaves the focus where it is, so saiCampo has not run for this field yet; the date
        // is adjusted here for the search to use it.
        if (o == txData_Incial || o == txData_final) {
            auto* e = static_cast<QLineEdit*>(o);
            e->setText(DiaUtil(e->text()));
        }
        cmdBusca_Click();
        return true;
    default: return false;
    }
}

void frm_transferir::saiCampo(QObject* o) {
    // Empty fields are left alone, so an unused date filter stays empty.
    for (QLineEdit* e : {txData_Incial, txData_final, TxOperacao_data_2_ini, TxOperacao_data_2_fim})
        if (o == e && !e->text().isEmpty()) e->setText(DiaUtil(e->text()));
}

bool frm_transferir::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter is dealt with before the character checks, so the digit filter cannot swallow it.
        if (teclaJanela(o, k)) return true;
        qint16 codigo = codigoTecla(k);
        if (codigo != 0) {
            if ((o == txData_Incial || o == txData_final || o == TxOperacao_data_2_ini || o == TxOperacao_data_2_fim ||
                 o == txOperacao || o == txdigitacao_id) &&
                SoNumeros(codigo) == 0)
                return true;
            // Returning true drops the key before the field sees it. A code of 0 skips these
            // checks altogether.
            if (o == txValor && SoValores(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && !fechada_ && !saindo_ && saidaDeVerdade(e)) {
        // DiaUtil may show a message, which takes the focus again.
        saindo_ = true;
        saiCampo(o);
        saindo_ = false;
    }
    // The focus event still goes on to the field, which needs it for its own cursor and selection
    // handling.
    return QWidget::eventFilter(o, e);
}

// Keys that reach the window itself (no control has the focus).
void frm_transferir::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(this, e)) QWidget::keyPressEvent(e);
}

void frm_transferir::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before hiding, because eventFilter tests it when the focus leaves.
    fechada_ = true;
    // Not while a fill is processing events.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
