/*
 * Turns the filter boxes into a FiltrosPagamentos, streams the matching payments row by row into a
 * grid, and acts on that grid: sorting, printing one cheque, printing the listing. The button
 * leads through exibir to CarregaCaixa, which reads the filters afresh each time. preenchendo_ is
 * the state shared by these paths: while a fill runs, another fill, a sort and both kinds of print
 * turn back, and the unloading of the window is told of it. Prints are requested by name through
 * RegistroAlvos.
 */
#include "frmPagamentos.h"

#include "comportamento_janelas.h"
#include "seletores_ui.h"
#include "teclas.h"

#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "lista_pagamentos.h"
#include "prompter.h"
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
#include <QTableView>
#include <QVBoxLayout>

namespace quelvar {

namespace {

const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_pgto");
const QString kCheque = QStringLiteral("frmRelatorioHTML.Relatorio_impressao_cheques");

}  // namespace

frmPagamentos::frmPagamentos() {
    setWindowTitle(QStringLiteral("Pagamentos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinMaxButtonsHint);
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    auto caixa = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setFixedWidth(largura);
        return e;
    };
    Txdata_lancni = caixa("Txdata_lancni", 90);
    Txdata_lancfim = caixa("Txdata_lancfim", 90);
    for (QLineEdit* e : {Txdata_lancni, Txdata_lancfim}) {
        e->setMaxLength(10);
        ValidaTeclas(e, TeclasAceitas::Numeros);
    }
    txDocto = caixa("txDocto", 110);
    txValorTipo = new QComboBox(this);
    txValorTipo->setObjectName(QStringLiteral("txValorTipo"));
    txValor = caixa("txValor", 100);
    ValidaTeclas(txValor, TeclasAceitas::Valores);
    txFavorecido = caixa("txFavorecido", 220);
    txFavorecido->setMinimumWidth(160);
    // Undoes the fixed width that caixa set, so that the payee box can grow with the stretched
    // column 5.
    txFavorecido->setMaximumWidth(QWIDGETSIZE_MAX);
    cmbtipo = new QComboBox(this);
    cmbtipo->setObjectName(QStringLiteral("cmbtipo"));
    cmbtipo->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list as an entry of its own,
    // and CarregaCaixa would then find it there.
    cmbtipo->setInsertPolicy(QComboBox::NoInsert);
    cmbtipo->setMinimumWidth(170);
    cmdExibir = new QPushButton(QStringLiteral("Exibir"), this);
    cmdExibir->setObjectName(QStringLiteral("cmdExibir"));

    g->addWidget(rotulo("Data Lançamento"), 0, 0);
    g->addWidget(rotulo("Até"), 0, 1);
    g->addWidget(rotulo("Nº Docto"), 0, 2);
    g->addWidget(rotulo("Valor"), 0, 3);
    g->addWidget(rotulo("Favorecido"), 0, 5);
    g->addWidget(Txdata_lancni, 1, 0);
    g->addWidget(Txdata_lancfim, 1, 1);
    g->addWidget(txDocto, 1, 2);
    g->addWidget(txValorTipo, 1, 3);
    g->addWidget(txValor, 1, 4);
    g->addWidget(txFavorecido, 1, 5);
    auto* mostrar = new QGroupBox(QStringLiteral("Mostrar"), this);
    auto* hm = new QHBoxLayout(mostrar);
    hm->addWidget(cmbtipo);
    g->addWidget(mostrar, 0, 6, 2, 1, Qt::AlignBottom);
    g->addWidget(cmdExibir, 1, 7, Qt::AlignBottom);
    g->setColumnStretch(5, 1);

    grade_ = new GradeTextos(this);
    grade_->defineColunas(CabecalhosPagamentos());
    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setModel(grade_);
    vg1->setFont(FonteGrade());
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header emits sectionClicked, which drives OrdenaColuna, only for clickable sections.
    vg1->horizontalHeader()->setSectionsClickable(true);
    vg1->verticalHeader()->setDefaultSectionSize(18);
    raiz->addWidget(vg1, 1);
    lbltot = new QLabel(this);
    lbltot->setObjectName(QStringLiteral("lbltot"));
    raiz->addWidget(lbltot);

    // The first entry has to be the one that does not narrow by kind, because CarregaCaixa reads
    // position 0 as no kind.
    for (const EntradaMostrar& e : EntradasMostrar()) cmbtipo->addItem(e.texto, e.historico_id);
    cmbtipo->setCurrentIndex(0);
    txValorTipo->addItem(QStringLiteral("Maior a"), static_cast<int>(ComparacaoPagamento::Maior));
    txValorTipo->addItem(QStringLiteral("Menor a"), static_cast<int>(ComparacaoPagamento::Menor));
    txValorTipo->addItem(QStringLiteral("Igual a"), static_cast<int>(ComparacaoPagamento::Igual));
    // No comparison is selected at the start, which CarregaCaixa passes on as Nenhuma.
    txValorTipo->setCurrentIndex(-1);

    connect(cmdExibir, &QPushButton::clicked, this, &frmPagamentos::exibir);
    connect(vg1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmPagamentos::OrdenaColuna);
    connect(vg1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ImprimeLinha(i.row()); });
    FiltraControles(this, this);
    EscFecha(this);
    setMinimumSize(1000, 520);
}

// The button is enabled again on failure too, since CarregaCaixa reports a database error itself
// instead of throwing it on.
void frmPagamentos::exibir() {
    cmdExibir->setEnabled(false);
    CarregaCaixa();
    cmdExibir->setEnabled(true);
}

void frmPagamentos::CarregaCaixa() {
    // A call that arrives while rows are still being added would clear the grid under the running
    // fill, so it is dropped.
    if (preenchendo_) return;
    FiltrosPagamentos f;
    f.inicio = lerDataDigitada(Txdata_lancni->text());
    f.fim = lerDataDigitada(Txdata_lancfim->text());
    // A typed text that is no entry chooses no kind.
    const int posicao = cmbtipo->findText(cmbtipo->currentText(), Qt::MatchExactly);
    // Position 0 and -1 both give 0. With the third entry chosen, the position is 2 and that
    // entry's own historico_id is used; with a text that matches no entry, findText returns -1 and
    // no kind is set.
    f.historico_id = posicao > 0 ? cmbtipo->itemData(posicao).toInt() : 0;
    f.comparacao = txValorTipo->currentIndex() >= 0 ? static_cast<ComparacaoPagamento>(txValorTipo->currentData().toInt())
                                                    : ComparacaoPagamento::Nenhuma;
    f.valor = txValor->text();
    f.docto = txDocto->text();
    f.favorecido = txFavorecido->text();

    // Raised before the grid is cleared, so that nothing acts on a half-filled grid.
    preenchendo_ = true;
    grade_->limpa();
    grade_->suspendeDesenho();
    PausasDoPreenchimento pausas;
    ResumoPagamentos r;
    try {
        // Rows go straight into the grid as they are read, each with its key, which ImprimeLinha
        // later uses as the credit to print. Drawing stays suspended meanwhile.
        r = ListaPagamentos(strConn, f, [&](const CampoLido* celulas, qint64 chave) {
            grade_->adicionaCampos(celulas, kColunasPagamentos, chave);
            pausas.linha();
        });
    } catch (const db::Erro& e) {
        // Drawing and the flag are restored before the message, because the message box handles
        // events while it is open and the window must be back in its normal state by then.
        grade_->retomaDesenho();
        preenchendo_ = false;
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    grade_->retomaDesenho();
    preenchendo_ = false;
    // A new listing comes in its own order, so the directions remembered from earlier header
    // clicks no longer apply.
    direcoes_.esquece();
    if (r.quantidade > 0) AjustaColunas(vg1, *grade_, 15);
    lbltot->setText(TextoContagemPagamentos(r.quantidade));
}

void frmPagamentos::ImprimeLinha(int linha) {
    // The row comes from a click or from a caller, so it is checked against the present size of
    // the grid before its key is read.
    if (preenchendo_ || linha < 0 || linha >= grade_->linhas()) return;
    const qint64 credito = grade_->chave(linha);
    // The total row carries no payment.
    if (credito <= 0) return;
    RegistroAlvos::chamar(kCheque, {id64(credito)});
}

// Picks how the clicked column is compared, as date, text or number, and lets direcoes_ supply the
// direction. Only one of the two branches runs, so the direction is asked for once per click.
void frmPagamentos::OrdenaColuna(int coluna) {
    if (preenchendo_) return;
    using T = GradeTextos::TipoOrdem;
    const T tipo = coluna == cpLancamento ? T::Data : coluna == cpOperacao ? T::Texto : T::Numero;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A payment that does not stand sorts by its amount, its mark still shown.
    if (coluna == cpValor) grade_->ordena(coluna, tipo, direcoes_.proxima(coluna), ValorSemMarca);
    else grade_->ordena(coluna, tipo, direcoes_.proxima(coluna));
    // Override cursors are stacked, so each one set needs its own restore, or the wait cursor
    // would remain.
    QApplication::restoreOverrideCursor();
}

// Handles the window-wide key and tells whether it was used. F11 counts as used even when there is
// nothing to print, so it goes no further. Both eventFilter, for a focused control, and
// keyPressEvent, for the window itself, ask here.
bool frmPagamentos::teclaJanela(QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_F11:
        // Before the first listing there is nothing to print.
        if (!preenchendo_ && grade_->linhas() > 0) RegistroAlvos::chamar(kRelatorio, {QString()});
        return true;
    default: return false;
    }
}

// The window key is tried before the rules for single boxes, so F11 works wherever the focus is.
// Then the date boxes accept what SoNumeros allows and the amount box what SoValores allows; other
// keys continue to the control.
bool frmPagamentos::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaJanela(k)) return true;
        qint16 codigo = codigoTecla(k);
        if (codigo != 0 && (o == Txdata_lancni || o == Txdata_lancfim) && SoNumeros(codigo) == 0) return true;
        if (codigo != 0 && o == txValor && SoValores(codigo) == 0) return true;
    } else if (e->type() == QEvent::FocusOut && (o == Txdata_lancni || o == Txdata_lancfim) && !fechada_ &&
               !saindo_ && saidaDeVerdade(e)) {
        saindo_ = true;
        auto* caixa = static_cast<QLineEdit*>(o);
        // Unlike the key rules, this changes the text itself. saindo_ keeps a second loss of
        // focus, raised inside DiaUtil, from starting it again.
        caixa->setText(DiaUtil(caixa->text()));
        saindo_ = false;
    }
    return QWidget::eventFilter(o, e);
}

void frmPagamentos::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(e)) QWidget::keyPressEvent(e);
}

void frmPagamentos::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // The test is true while CarregaCaixa is still running. Deleting the window at that point
    // would leave the fill writing into a grid that no longer exists.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
