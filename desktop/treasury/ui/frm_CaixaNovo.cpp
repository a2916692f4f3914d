/*
 * Lists cash book lines for the filters on the window and lets the user mark, reverse, sort and
 * print them. CarregaCaixa gathers the filters and ListaCaixa hands back the rows one at a time
 * for grade_, the model behind vg1. Each row keeps a key, which EstornaSelecionado later uses to
 * find the line to reverse. While rows arrive preenchendo_ is set, and the commands that reload,
 * reverse, sort, print or book expenses do nothing until it clears. Keys arrive through
 * eventFilter or keyPressEvent, which share teclaJanela.
 */
#include "frm_CaixaNovo.h"

#include "comportamento_janelas.h"
#include "frmDespesa.h"
#include "seletores_ui.h"
#include "teclas.h"

#include "alvos.h"
#include "banco.h"
#include "contas_lista.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "historicos.h"
#include "janelas.h"
#include "lancamentos.h"
#include "livro_caixa.h"
#include "prompter.h"
#include "relogio.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCheckBox>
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
#include <algorithm>

namespace quelvar {

namespace {

// The name under which F11 calls the report through RegistroAlvos.
const QString kRelatorio = QStringLiteral("frmRelatorioHTML.Relatorio_caixa");
const QColor kVermelho(255, 0, 0);
const QColor kPreto(0, 0, 0);

void mostraErro(const db::Erro& e) { MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro")); }

}  // namespace

// monta() has to come first: it creates the two date boxes that periodo_ is given and the combos
// filled next. The window opens on account 1 and today's date at both ends, with an empty grid
// until a listing is asked for.
frm_CaixaNovo::frm_CaixaNovo() {
    setWindowTitle(QStringLiteral("Caixa"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    monta();
    periodo_ = std::make_unique<CaixasPeriodo>(Txdata_lancni, Txdata_lancfim);
    CarregaContas(1);
    carregaListas();
    const QString hoje = textoData(relogio().hoje());
    Txdata_lancni->setText(hoje);
    Txdata_lancfim->setText(hoje);
    // At least 1000 by 560, or more where the layout needs it; the size is then fixed.
    setFixedSize(sizeHint().expandedTo(QSize(1000, 560)));
}

void frm_CaixaNovo::monta() {
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(10);
        e->setFixedWidth(90);
        ValidaTeclas(e, TeclasAceitas::Numeros);
        return e;
    };
    auto lista = [this](const char* nome, int largura) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        c->setMinimumWidth(largura);
        return c;
    };
    Txdata_lancni = caixa("Txdata_lancni");
    Txdata_lancfim = caixa("Txdata_lancfim");
    cmbContas = lista("cmbContas", 260);
    cmbGrupo = lista("cmbGrupo", 200);
    lstHist = lista("lstHist", 320);
    ckDesp = new QCheckBox(QStringLiteral("Apenas Despesas"), this);
    ckDesp->setObjectName(QStringLiteral("ckDesp"));
    ckCaixa = new QCheckBox(QStringLiteral("Ignorar Caixa Geral"), this);
    ckCaixa->setObjectName(QStringLiteral("ckCaixa"));
    cmdExibir = new QPushButton(QStringLiteral("Exibir"), this);
    cmdExibir->setObjectName(QStringLiteral("cmdExibir"));

    g->addWidget(rotulo("Data Lançamento"), 0, 0);
    g->addWidget(rotulo("Até"), 0, 1);
    g->addWidget(rotulo("Caixa:"), 0, 2);
    g->addWidget(rotulo("Vinculado ao Grupo"), 0, 3);
    g->addWidget(rotulo("Vinculado ao Histórico"), 0, 4);
    g->addWidget(Txdata_lancni, 1, 0);
    g->addWidget(Txdata_lancfim, 1, 1);
    g->addWidget(cmbContas, 1, 2);
    g->addWidget(cmbGrupo, 1, 3);
    g->addWidget(lstHist, 1, 4);
    g->addWidget(ckDesp, 2, 2);
    g->addWidget(ckCaixa, 2, 3);
    g->addWidget(cmdExibir, 1, 5);
    g->setColumnStretch(4, 1);

    grade_ = new GradeTextos(this);
    // The headings have to stay in the order of the kColunasCaixa cells that CarregaCaixa adds per
    // row, since cells are matched to columns by position.
    grade_->defineColunas(CabecalhosCaixa());
    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setModel(grade_);
    vg1->setFont(FonteGrade());
    // Whole rows, one at a time: marking and reversing both act on a single selected row.
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->horizontalHeader()->setSectionsClickable(true);
    vg1->verticalHeader()->setDefaultSectionSize(18);
    raiz->addWidget(vg1, 1);

    connect(cmdExibir, &QPushButton::clicked, this, &frm_CaixaNovo::exibir);
    connect(vg1->horizontalHeader(), &QHeaderView::sectionClicked, this, &frm_CaixaNovo::OrdenaColuna);
    // Sends the controls' events to eventFilter, where Space and Delete on the grid and the period
    // boxes are handled. It runs while periodo_ is still null, hence the test there.
    FiltraControles(this, this);
    EscFecha(this);
}

// After a database error the combo is left empty once the message is closed.
void frm_CaixaNovo::CarregaContas(qint64 conta_id) {
    cmbContas->clear();
    QList<EntradaConta> contas;
    try {
        contas = CarregaListaContas(strConn, QStringLiteral("Todas"));
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    for (const EntradaConta& c : contas) cmbContas->addItem(c.texto, id64(c.conta_id));
    // findData gives -1 for an id not in the list, which clears the selection; CarregaCaixa then
    // takes the account as 0.
    cmbContas->setCurrentIndex(cmbContas->findData(id64(conta_id)));
}

void frm_CaixaNovo::carregaListas() {
    QList<EntradaHistorico> historicos;
    QList<EntradaCategoria> categorias;
    try {
        historicos = CarregaHistoricosEscolha(strConn);
        categorias = CarregaCategorias(strConn);
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    // "Todos" takes its alphabetical place among the codes.
    historicos.append({QStringLiteral("Todos"), 0});
    OrdenaPorTexto(historicos);
    lstHist->clear();
    for (const EntradaHistorico& h : historicos) lstHist->addItem(h.texto, id64(h.historico_id));
    lstHist->setCurrentIndex(lstHist->findData(id64(0)));
    cmbGrupo->clear();
    cmbGrupo->addItem(QStringLiteral("Todos"), id64(0));
    for (const EntradaCategoria& c : categorias) cmbGrupo->addItem(c.texto, id64(c.historico_cat_id));
    cmbGrupo->setCurrentIndex(0);
}

// The button is off while the listing runs. CarregaCaixa handles database errors itself, so the
// button comes back after a failed listing too.
void frm_CaixaNovo::exibir() {
    cmdExibir->setEnabled(false);
    CarregaCaixa();
    cmdExibir->setEnabled(true);
}

// Reads the filters once at the start, so changes made on the window during the fill count only
// for the next listing.
void frm_CaixaNovo::CarregaCaixa() {
    // A call that arrives during a fill is dropped, not queued; a second one would clear the grid
    // while the first is still adding rows.
    if (preenchendo_) return;
    FiltrosCaixa f;
    f.inicio = lerDataDigitada(Txdata_lancni->text());
    f.fim = lerDataDigitada(Txdata_lancfim->text());
    // No entry chosen lists as "Todas".
    f.conta_id = cmbContas->currentIndex() >= 0 ? cmbContas->currentData().toLongLong() : 0;
    f.historico_id = lstHist->currentIndex() >= 0 ? lstHist->currentData().toLongLong() : 0;
    f.categoria_id = cmbGrupo->currentIndex() >= 0 ? cmbGrupo->currentData().toLongLong() : 0;
    f.ignorarCaixaGeral = ckCaixa->isChecked();
    f.apenasDespesas = ckDesp->isChecked();

    preenchendo_ = true;
    grade_->limpa();
    // Drawing stays suspended while rows are added. Each way out of the fill has to resume it and
    // clear preenchendo_, or the grid would stay frozen and the commands dead.
    grade_->suspendeDesenho();
    PausasDoPreenchimento pausas;
    ResumoCaixa r;
    try {
        r = ListaCaixa(strConn, f, [&](const CampoLido* celulas, qint64 chave) {
            // The key stored with the row is what grade_->chave() returns when the row is to be
            // reversed.
            grade_->adicionaCampos(celulas, kColunasCaixa, chave);
            pausas.linha();
        });
    } catch (const db::Erro& e) {
        // The state is restored before the message, because the message box keeps the window
        // waiting until it is answered. Rows added before the error stay in the grid.
        grade_->retomaDesenho();
        preenchendo_ = false;
        mostraErro(e);
        return;
    }
    grade_->retomaDesenho();
    preenchendo_ = false;
    // The new rows come in the listing's own order, so the sort directions remembered for the old
    // ones no longer apply.
    direcoes_.esquece();
    // A result without entries keeps the column widths as they were.
    if (r.lancamentos > 0) AjustaColunas(vg1, *grade_, 15);
}

// Flips the colour of the whole row, judged by its first cell: no colour or black becomes red, red
// becomes black. The mark lives in the grid alone and goes with the next listing.
void frm_CaixaNovo::MarcaSelecionado() {
    const int linha = LinhaSelecionada(vg1);
    if (linha < 0) return;
    const std::optional<QColor> cor = grade_->corTexto(linha, 0);
    grade_->defineCorTexto(linha, cor && cor->rgb() == kVermelho.rgb() ? kPreto : kVermelho);
}

// Works in two steps: AvaliaEstornoCaixa says whether the line can be reversed and supplies the
// text for the refusal or the question, then EstornaLinhaCaixa does it after a Yes.
void frm_CaixaNovo::EstornaSelecionado() {
    const int linha = LinhaSelecionada(vg1);
    // The last row is always a balance; the other balance rows carry no line.
    if (preenchendo_ || linha < 0 || linha >= grade_->linhas() - 1) return;
    const qint64 caixa_id = grade_->chave(linha);
    if (caixa_id <= 0) return;
    // Decided before asking: a refusal comes without the question.
    AvaliacaoEstornoCaixa avaliacao;
    try {
        avaliacao = AvaliaEstornoCaixa(caixa_id);
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    if (!avaliacao.estorna) {
        MsgBox(avaliacao.texto, Icone::Exclamacao, QStringLiteral("Atenção!"));
        return;
    }
    if (Pergunta(avaliacao.texto, Botoes::YesNo, Icone::Pergunta, QStringLiteral("Atenção!")) != Resposta::Yes) return;
    EstornoCaixa r;
    try {
        r = EstornaLinhaCaixa(caixa_id);
    } catch (const db::Erro& e) {
        mostraErro(e);
        return;
    }
    // The line may have changed while the question was open, so the outcome is checked again. One
    // reversed in the meantime gets its own message, and other failures show the text that came
    // back.
    if (r.resultado != ResultadoEstornoCaixa::Estornado) {
        MsgBox(r.resultado == ResultadoEstornoCaixa::JaEstornado ? kMsgJaEstornado : r.mensagem, Icone::Exclamacao,
               QStringLiteral("Atenção!"));
        return;
    }
    // The grid is rebuilt first, so the reversal is already listed behind the success message.
    CarregaCaixa();
    MsgBox(QStringLiteral("Estorno realizado com sucesso!"), Icone::Informacao, QStringLiteral("Parabéns"));
}

// show() returns at once, so the listing can't be refreshed here; it waits for the window's
// encerrada signal. Tag and the empty lines are set before the window appears.
void frm_CaixaNovo::LancaDespesas() {
    frmDespesa& d = frmDespesa::Aberta();
    // The lines go to the account shown ("0" for "Todas").
    d.Tag = QString::number(cmbContas->currentIndex() >= 0 ? cmbContas->currentData().toLongLong() : 0);
    d.LimpaLinhas();
    d.setWindowModality(Qt::ApplicationModal);
    // Aberta() may hand back a window already connected by an earlier Insert. The unique
    // connection keeps one close from reloading the listing twice.
    connect(&d, &frmDespesa::encerrada, this, &frm_CaixaNovo::CarregaCaixa, Qt::UniqueConnection);
    d.show();
    d.raise();
}

void frm_CaixaNovo::OrdenaColuna(int coluna) {
    // Sorting during a fill would reorder rows while more are still being added.
    if (preenchendo_) return;
    using T = GradeTextos::TipoOrdem;
    const T tipo = coluna == ccLancamento ? T::Data : coluna == ccOperacao ? T::Texto : T::Numero;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // direcoes_ supplies the direction for this click on the column, and a completed listing
    // resets it.
    grade_->ordena(coluna, tipo, direcoes_.proxima(coluna));
    QApplication::restoreOverrideCursor();
}

// Returns true for F11 and Insert even when they do nothing, so neither key reaches the focused
// control during a fill or on an empty grid.
bool frm_CaixaNovo::teclaJanela(QKeyEvent* k) {
    switch (k->key()) {
    case Qt::Key_F11:
        // Before the first listing there is nothing to print.
        if (!preenchendo_ && grade_->linhas() > 0) RegistroAlvos::chamar(kRelatorio, {QString()});
        return true;
    case Qt::Key_Insert: if (!preenchendo_) LancaDespesas(); return true;
    default: return false;
    }
}

// The window's keys are tried first, then those of the grid, then the period boxes. Space and
// Delete are taken only on vg1, so they still edit text in the date boxes.
bool frm_CaixaNovo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (teclaJanela(k)) return true;
        if (o == vg1 && k->key() == Qt::Key_Space) {
            MarcaSelecionado();
            return true;
        }
        if (o == vg1 && k->key() == Qt::Key_Delete) {
            EstornaSelecionado();
            return true;
        }
    }
    if (periodo_ && periodo_->filtra(o, e, fechada_)) return true;
    return QWidget::eventFilter(o, e);
}

// Covers keys that reach the window itself; those it doesn't know go on to the base class.
void frm_CaixaNovo::keyPressEvent(QKeyEvent* e) {
    if (!teclaJanela(e)) QWidget::keyPressEvent(e);
}

void frm_CaixaNovo::closeEvent(QCloseEvent* e) {
    e->accept();
    fechada_ = true;
    // The callback reports whether a fill is still running, since CarregaCaixa would then still be
    // using this window's grid and members.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_; });
}

}  // namespace quelvar
