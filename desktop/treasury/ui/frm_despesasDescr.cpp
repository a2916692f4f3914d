/*
 * Builds a window that asks CalculaDespesas for the totals of a period and one history, then shows
 * the answer in two grids with the same columns. The constructor creates the controls first, then
 * the object that watches the two date boxes, then the history list, because each later step uses
 * what the earlier one made. cmdExibir_Click replaces the contents of both grids from one result,
 * and the key stored with each row is what a double-click later passes to the report. Reports are
 * called by name through RegistroAlvos, so this code has no direct link to the report window.
 */
#include "frm_despesasDescr.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "banco.h"
#include "controle_despesas.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "historicos.h"
#include "janelas.h"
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
#include <QVBoxLayout>
#include <cmath>

namespace quelvar {

namespace {

// These strings are looked up at run time, so the compiler will not notice if the name of a report
// target changes on the other side.
const QString kRelatorioGrades = QStringLiteral("frmRelatorioHTML.Relatorio_Despesas");
const QString kRelatorioHistorico = QStringLiteral("frmRelatorioHTML.relatorio_impressao_despesas");

void mostraErro(const db::Erro& e) { MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro")); }

// Replaces the whole content of a grid, so an empty list leaves it empty. Drawing is held back
// while the rows go in and must be resumed at the end. Each row takes its key along with its
// cells, and ClicaDuploHistorico reads that key back.
void preenche(GradeTextos& g, const QList<LinhaControleDespesas>& linhas, const EstiloLinha& estilo) {
    g.limpa();
    g.suspendeDesenho();
    for (const LinhaControleDespesas& l : linhas) g.adiciona(l.celulas, l.chave, estilo);
    g.retomaDesenho();
}

}  // namespace

frm_despesasDescr::frm_despesasDescr() {
    setWindowTitle(QStringLiteral("Controle de Despesas"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    monta();
    // Needs the two boxes that monta() creates, so it cannot move above that call. Until this line
    // runs periodo_ is null, which eventFilter checks before using it.
    periodo_ = std::make_unique<CaixasPeriodo>(Txdata_lancni, Txdata_lancfim);
    const QString hoje = textoData(relogio().hoje());
    // The period starts as the single day of today. The grids stay empty until cmdExibir_Click
    // runs.
    Txdata_lancni->setText(hoje);
    Txdata_lancfim->setText(hoje);
    carregaHistoricos();
    // Measured after the history list is filled, with 706 x 488 as the smallest size: a hint of
    // 800 x 450 gives a window of 800 x 488.
    setFixedSize(sizeHint().expandedTo(QSize(706, 488)));
}

void frm_despesasDescr::monta() {
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    auto rotulo = [this](const char* nome, const char* t) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setObjectName(QLatin1String(nome));
        return l;
    };
    auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(10);
        e->setFixedWidth(90);
        ValidaTeclas(e, TeclasAceitas::Numeros);
        return e;
    };
    Label27 = rotulo("Label27", "Data Lançamento");
    Label26 = rotulo("Label26", "Até");
    Label1 = rotulo("Label1", "Vinculado ao Histórico");
    Txdata_lancni = caixa("Txdata_lancni");
    Txdata_lancfim = caixa("Txdata_lancfim");
    lstHist = new QComboBox(this);
    lstHist->setObjectName(QStringLiteral("lstHist"));
    lstHist->setMinimumWidth(320);
    cmdExibir = new QPushButton(QStringLiteral("Exibir"), this);
    cmdExibir->setObjectName(QStringLiteral("cmdExibir"));
    g->addWidget(Label27, 0, 0);
    g->addWidget(Label26, 0, 1);
    g->addWidget(Label1, 0, 2);
    g->addWidget(Txdata_lancni, 1, 0);
    g->addWidget(Txdata_lancfim, 1, 1);
    g->addWidget(lstHist, 1, 2);
    g->addWidget(cmdExibir, 1, 3);
    g->setColumnStretch(2, 1);

    // The model pointer comes in by reference, so the lambda sets grade2_ or grade1_ itself. A
    // view does not own its model in Qt, so the window is made the parent and deletes it.
    auto grade = [this](const char* nome, GradeTextos*& modelo) {
        modelo = new GradeTextos(this);
        modelo->defineColunas(CabecalhosDespesas());
        auto* v = new QTableView(this);
        v->setObjectName(QLatin1String(nome));
        v->setModel(modelo);
        v->setFont(FonteGrade());
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->horizontalHeader()->setStretchLastSection(true);
        v->verticalHeader()->setDefaultSectionSize(18);
        return v;
    };
    vg2 = grade("vg2", grade2_);
    vg1 = grade("vg1", grade1_);
    // The stretch factors 1 and 2 give the history grid two thirds of the spare height.
    raiz->addWidget(vg2, 1);
    raiz->addWidget(vg1, 2);
    Label30 = rotulo("Label30", "F11 - Gerar Relatório");
    Label30->setAlignment(Qt::AlignCenter);
    raiz->addWidget(Label30);

    connect(cmdExibir, &QPushButton::clicked, this, &frm_despesasDescr::cmdExibir_Click);
    connect(vg1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ClicaDuploHistorico(i.row()); });
    FiltraControles(this, this);
    EscFecha(this);
}

void frm_despesasDescr::larguras() {
    // The description column takes most of the grid, the two split columns a share each;
    // the total stretches to the edge.
    for (QTableView* v : {vg2, vg1}) {
        // In a viewport 700 wide the first three columns get 263 (262.5 rounded up), 105 and 105,
        // and the stretched last section takes the remaining 227. CabecalhosInteiros runs after
        // these widths are set.
        const int w = v->viewport()->width();
        v->setColumnWidth(0, static_cast<int>(std::lround(w * 0.375)));
        v->setColumnWidth(1, static_cast<int>(std::lround(w * 0.15)));
        v->setColumnWidth(2, static_cast<int>(std::lround(w * 0.15)));
        CabecalhosInteiros(v);
    }
}

// The widths depend on the viewport, whose real size is known only once the window is laid out, so
// they are worked out at each showing and not in the constructor.
void frm_despesasDescr::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    larguras();
}

void frm_despesasDescr::carregaHistoricos() {
    QList<EntradaHistorico> historicos;
    try {
        // If the read fails the list stays empty, and the entry for all histories is still added
        // below, so the window opens with a valid choice.
        historicos = CarregaHistoricosEscolha(strConn, true);
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    // Added before the sort, so it takes its place among the other texts and not a fixed position.
    // That is why the initial choice is found by its id 0 and not by index.
    historicos.append({QStringLiteral("Todos"), 0});
    OrdenaPorTexto(historicos);
    lstHist->clear();
    for (const EntradaHistorico& h : historicos) lstHist->addItem(h.texto, id64(h.historico_id));
    lstHist->setCurrentIndex(lstHist->findData(id64(0)));
}

void frm_despesasDescr::cmdExibir_Click() {
    const qint64 historico = lstHist->currentIndex() >= 0 ? lstHist->currentData().toLongLong() : 0;
    ResultadoControleDespesas r;
    try {
        // Both grids are filled only after this call succeeds. On a database error the method
        // returns first, and the earlier totals stay on screen even though the boxes may show
        // another period.
        r = CalculaDespesas(strConn, lerDataDigitada(Txdata_lancni->text()), lerDataDigitada(Txdata_lancfim->text()),
                            historico);
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    EstiloLinha vermelho;
    vermelho.texto = QColor(255, 0, 0);
    preenche(*grade2_, r.categorias, vermelho);
    preenche(*grade1_, r.historicos, {});
}

void frm_despesasDescr::ClicaDuploHistorico(int linha) {
    // An invalid model index has row -1, and chave() below must get a row that exists.
    if (linha < 0 || linha >= grade1_->linhas()) return;
    MsgBox(QStringLiteral("Gerar relatório do item?"), Icone::Informacao, QStringLiteral("Relatório"));
    RegistroAlvos::chamar(kRelatorioHistorico, {QVariant::fromValue<qint16>(static_cast<qint16>(grade1_->chave(linha)))});
}

// Shared by eventFilter and keyPressEvent. True means the key was used and must go no further.
bool frm_despesasDescr::teclaJanela(QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_F11: RegistroAlvos::chamar(kRelatorioGrades, {QString()}); return true;
    default: return false;
    }
}

// F11 is tested first, so it works while a filtered control has the focus; the period boxes get
// the event next, and the base class last.
bool frm_despesasDescr::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaJanela(k)) return true;
    }
    if (periodo_ && periodo_->filtra(o, e, fechada_)) return true;
    return QWidget::eventFilter(o, e);
}

void frm_despesasDescr::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(e)) QWidget::keyPressEvent(e);
}

void frm_despesasDescr::closeEvent(QCloseEvent* e) {
    e->accept();
    // Set before the window is hidden, so events raised while it goes away reach periodo_ with the
    // closed state already known.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
