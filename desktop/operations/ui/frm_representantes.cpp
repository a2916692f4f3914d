/*
 * Adds representatives from a set of entry boxes and lists the stored ones in a grid. An inclusion
 * goes from cmdInclui_Click() through Adiciona() to CarregaRepresentantes(), so the new row
 * appears by reading the list again. A double-click hands the row's key to the editing window, and
 * activating this window reloads the grid, which brings in changes made meanwhile. carregando_ and
 * recarregar_ turn a reload requested during a load into one more pass instead of a nested one.
 */
#include "frm_representantes.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "campos_representante.h"
#include "estado.h"
#include "formatos.h"
#include "frm_representantes_atualiza.h"
#include "grade_textos.h"
#include "janelas.h"
#include "menu.h"
#include "prompter.h"
#include "representantes.h"
#include "teclas.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quelvar {

frm_representantes::frm_representantes() : modelo_(new GradeTextos(this)) {
    setWindowTitle(QStringLiteral("Cadastro de Representante"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(900, 560);
    auto* raiz = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    raiz->addLayout(g);
    QHash<QString, QLineEdit*> por;
    for (const CampoRepresentante& c : CamposRepresentante()) por[QLatin1String(c.caixa)] = CriaCaixaRepresentante(this, c);
    // A name absent from CamposRepresentante() would give a null pointer here, so the names must
    // match that table.
    txnome = por["txnome"];
    txtelefone = por["txtelefone"];
    txcelular = por["txcelular"];
    txcpf = por["txcpf"];
    txrg = por["txrg"];
    txcep = por["txcep"];
    txendereco = por["txendereco"];
    txbairro = por["txbairro"];
    txcidade = por["txcidade"];
    txuf = por["txuf"];
    txpx_desagio = por["txpx_desagio"];
    txobservacoes = por["txobservacoes"];
    // Entry order: name, telephone, mobile, CPF, RG, postal code, address, district,
    // city, state, discount share, remarks.
    const struct {
        QLineEdit* caixa;
        const char* rotulo;
        // Logical position and the number of columns covered; as below, logical row n has its box
        // in grid row n * 2 + 1.
        int linha, coluna, largura;
    } lugares[] = {
        {txnome, "Nome do Representante", 0, 0, 2},
        {txtelefone, "Telefone", 0, 2, 1},
        {txcelular, "Celular", 0, 3, 1},
        {txcpf, "CPF", 1, 0, 1},
        {txrg, "RG", 1, 1, 1},
        {txcep, "CEP", 1, 2, 1},
        {txendereco, "Endereço", 1, 3, 1},
        {txbairro, "Bairro", 2, 0, 1},
        {txcidade, "Cidade", 2, 1, 1},
        {txuf, "UF", 2, 2, 1},
        {txpx_desagio, "% Desagio", 2, 3, 1},
        {txobservacoes, "Observações", 3, 0, 1},
    };
    QWidget* anterior = nullptr;
    for (const auto& l : lugares) {
        PoeCampoRepresentante(g, l.linha, l.coluna, l.caixa, l.rotulo);
        // Widens the name box over columns 0 and 1 of grid row 1, which is why the telephone
        // starts in column 2.
        if (l.largura > 1) g->addWidget(l.caixa, l.linha * 2 + 1, l.coluna, 1, l.largura);
        // Chains the boxes in table order, so moving an entry in the table also moves it in the
        // Tab sequence.
        if (anterior) setTabOrder(anterior, l.caixa);
        anterior = l.caixa;
    }
    cmdInclui = new QPushButton(QStringLiteral("Incluir"), this);
    cmdInclui->setObjectName(QStringLiteral("cmdInclui"));
    // Row 7 is the box row of logical row 3, level with the remarks.
    g->addWidget(cmdInclui, 7, 3);
    setTabOrder(anterior, cmdInclui);

    vg1 = new QTableView(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setWordWrap(false);
    vg1->verticalHeader()->hide();
    vg1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    vg1->verticalHeader()->setDefaultSectionSize(vg1->fontMetrics().height() + 6);
    vg1->horizontalHeader()->setMinimumSectionSize(70);
    vg1->horizontalHeader()->setStretchLastSection(true);
    raiz->addWidget(vg1, 1);
    // Drawing suspended while the columns go in.
    modelo_->suspendeDesenho();
    modelo_->defineColunas(CabecalhosRepresentantes());
    modelo_->retomaDesenho();
    vg1->setModel(modelo_);

    connect(cmdInclui, &QPushButton::clicked, this, &frm_representantes::cmdInclui_Click);
    connect(vg1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { abreLinha(i.row()); });
    FiltraControles(this, this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    // The key filters hold for pasted and dropped text too.
    ValidaTeclas(txcpf, TeclasAceitas::Numeros);
    CarregaRepresentantes();
}

QList<QLineEdit*> frm_representantes::caixas() const {
    // This is not the entry order of the screen. LeCaixasRepresentante() receives the boxes in
    // this sequence, so a change here changes its input.
    return {txnome, txtelefone, txcpf, txrg, txendereco, txcidade, txbairro, txuf, txcep, txcelular, txpx_desagio,
            txobservacoes};
}

void frm_representantes::CarregaRepresentantes() {
    if (carregando_) {
        // A call can arrive while the pauses of a running load let events through. It leaves a
        // note and returns; several such calls during one pass still cost a single extra pass.
        recarregar_ = true;
        return;
    }
    carregando_ = true;
    do {
        // Lowered before reading, so a request made during this pass is still seen at the end of
        // it.
        recarregar_ = false;
        modelo_->limpa();
        try {
            PausasDoPreenchimento pausas;
            for (const DadosRepresentante& r : ListaRepresentantes(strConn)) {
                modelo_->adiciona(CelulasRepresentante(r), r.rep_id);
                pausas.linha();
            }
        } catch (const db::Erro& e) {
            MostraErroBanco(e);
        }
    } while (recarregar_);
    carregando_ = false;
    // Widths are set once, after the last pass.
    vg1->resizeColumnsToContents();
}

bool frm_representantes::Adiciona() {
    try {
        IncluiRepresentante(strConn, LeCaixasRepresentante(caixas()));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        // Tells cmdInclui_Click() to keep the typed text, so the user can try again.
        return false;
    }
    CarregaRepresentantes();
    return true;
}

void frm_representantes::cmdInclui_Click() {
    // Name and CPF are the two required boxes, tested for being empty and nothing more.
    if (txnome->text().isEmpty()) {
        prompter().mensagem(QStringLiteral("Digite o nome do representante"), Botoes::Ok, Icone::Nenhum,
                            QStringLiteral("AVISO"));
        return;
    }
    if (txcpf->text().isEmpty()) {
        prompter().mensagem(QStringLiteral("Digite o CPF"), Botoes::Ok, Icone::Nenhum, QStringLiteral("AVISO"));
        return;
    }
    if (!Adiciona()) return;
    for (QLineEdit* c : caixas()) c->clear();
    // Comes after the boxes are stored and emptied, so a failed inclusion does not get this far.
    DigitacaoSalva(this);
}

void frm_representantes::abreLinha(int linha) {
    // A row number outside the present grid is ignored, as it would have no key.
    if (linha < 0 || linha >= modelo_->linhas()) return;
    auto& w = Janelas::obter<frm_representantes_atualiza>();
    // The key goes in before CarregaRep(), which is called once the window is showing.
    w.defineTag(modelo_->chave(linha));
    w.show();
    w.raise();
    w.CarregaRep();
}

bool frm_representantes::event(QEvent* e) {
    // The event still goes to the base class afterwards.
    if (e->type() == QEvent::WindowActivate) CarregaRepresentantes();
    return QWidget::event(e);
}

bool frm_representantes::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (o == txcpf) {
            qint16 codigo = codigoTecla(k);
            // Swallows a character the digit filter turns into 0; keys without a code pass.
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frm_representantes::closeEvent(QCloseEvent* e) {
    e->accept();
    // Unloading waits for the load, whose loop still writes to modelo_.
    Janelas::esconderEDescarregar(this, [this] { return carregando_; });
}

}  // namespace quelvar
