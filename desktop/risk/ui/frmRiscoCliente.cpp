/*
 * Shows one client's risk: editable contact data, a grid of positions with bars and a summary
 * grid. A client comes in by typed document, by choice in the combo or through the search; an id
 * is first turned into its document, and each way ends in CarregaRiscoCliente, which reads the
 * figures and passes them to mostra. ClienteAtual is the client on screen, used for saving and for
 * the detail windows, while ClienteSolicitado is the id asked for and goes into the read. Two
 * flags mark filling and loading in progress, and DadosAlterados marks contact edits not yet
 * saved.
 */
#include "frmRiscoCliente.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "banco.h"
#include "contatos_risco.h"
#include "cpfcnpj.h"
#include "formatos.h"
#include "frmBuscaClientes.h"
#include "janela_risco.h"
#include "janelas.h"
#include "listas_risco.h"
#include "menu.h"
#include "navegacao.h"
#include "prompter.h"
#include "relogio.h"
#include "teclas.h"
#include "valores_sql.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// The first three windows are each paired with the call that fills them, and a handler tests both
// before showing anything. kSeletor has no such call and is only opened.
const QString kLista = QStringLiteral("frm_risco_procura_tit");
const QString kTits = QStringLiteral("frm_risco_procura_tit.tits");
const QString kAcertos = QStringLiteral("frm_acertos");
const QString kCarregaAcertos = QStringLiteral("frm_acertos.CarregaAcertos");
const QString kDuplo = QStringLiteral("frmRiscoDuplo");
const QString kCarregaDuplo = QStringLiteral("frmRiscoDuplo.CarregaRiscoDuplo");
const QString kSeletor = QStringLiteral("frm_risco_seleciona_cliente");

QTableWidget* gradeResumo(QWidget* pai) {
    auto* g = new QTableWidget(0, 3, pai);
    g->setObjectName(QStringLiteral("vg2"));
    g->setHorizontalHeaderLabels({QStringLiteral("Historico"), QStringLiteral("Valor"), QStringLiteral("Qtd")});
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

}  // namespace

frmRiscoCliente::frmRiscoCliente() {
    preparaJanelaRisco(this, QStringLiteral("Risco do Cliente"));
    // Held in a member so that another search can be put in its place. Each use tests it for being
    // empty, and 0 means that no client was picked, which CarregaCNPJCliente ignores.
    buscaCliente = [](const QString& nome, const QString& documento) { return BuscaCliente(nome, documento); };

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto rotulo = [this](const char* t) { return rotuloRisco(this, t); };
    txcnpj_cpf = new QLineEdit(this);
    txcnpj_cpf->setObjectName(QStringLiteral("txcnpj_cpf"));
    txCLIENTE = new QComboBox(this);
    txCLIENTE->setObjectName(QStringLiteral("txCLIENTE"));
    txCLIENTE->setEditable(true);
    // Without this, Enter on a typed name would add it to the list as an item with no client id.
    txCLIENTE->setInsertPolicy(QComboBox::NoInsert);
    txCLIENTE->setMinimumWidth(360);
    topo->addWidget(rotulo("CNPJ/CPF:"));
    topo->addWidget(txcnpj_cpf);
    topo->addWidget(rotulo("Cliente"));
    topo->addWidget(txCLIENTE, 1);
    topo->addWidget(rotulo("F2 - Abre tela de clientes"));
    raiz->addLayout(topo);

    const CaixasContato caixas = criaCaixasContato(this, LimitesContato{});
    txEndereco = caixas.txEndereco;
    txCep = caixas.txCep;
    txCidade = caixas.txCidade;
    txUf = caixas.txUf;
    txBairro = caixas.txBairro;
    txFone = caixas.txFone;
    txFax = caixas.txFax;
    txContato = caixas.txContato;
    txContatoFone = caixas.txContatoFone;
    txObservacoes = caixas.txObservacoes;
    raiz->addLayout(caixas.grade);

    quadro_ = std::make_unique<QuadroRisco>(this, QStringLiteral("vg1"), QStringLiteral("Frame1"));
    vg1 = quadro_->grade;
    Frame1 = quadro_->moldura;
    vpb_dup = quadro_->vpb_dup;
    vpb_che = quadro_->vpb_che;
    vpb_venc = quadro_->vpb_venc;
    vpb_liq = quadro_->vpb_liq;
    vg2 = gradeResumo(this);
    // Its four rows and the header, whole.
    vg2->verticalHeader()->setDefaultSectionSize(vg2->fontMetrics().height() + 4);
    // With a font height of 16 the rows are 20 high and the minimum is 5 * 22 + 8 = 118, which
    // leaves 2 spare for each of the five lines and 8 for the whole.
    vg2->setMinimumHeight(5 * (vg2->fontMetrics().height() + 6) + 8);
    // Both notices start hidden; mostra shows them together for a client without operations.
    auto aviso = [this](const char* nome) {
        auto* t = new QLineEdit(QStringLiteral("Cliente sem nenhuma operação!!!"), this);
        t->setObjectName(QLatin1String(nome));
        t->setReadOnly(true);
        t->hide();
        return t;
    };
    Text1 = aviso("Text1");
    Text2 = aviso("Text2");
    cmdAcerto = new QPushButton(QStringLiteral("Inserir Acerto"), this);
    cmdAcerto->setObjectName(QStringLiteral("cmdAcerto"));
    cmdSave = new QPushButton(QStringLiteral("Salvar Alterações"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));

    auto* meio = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Text1);
    esquerda->addWidget(vg1, 1);
    meio->addLayout(esquerda, 3);
    auto* direita = new QVBoxLayout;
    direita->addWidget(Frame1);
    direita->addWidget(Text2);
    direita->addWidget(vg2, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(cmdAcerto);
    botoes->addWidget(cmdSave);
    direita->addLayout(botoes);
    meio->addLayout(direita, 2);
    raiz->addLayout(meio, 1);
    raiz->addWidget(rotulo("Dê um duplo clique para detalhar sua composição "));
    resize(800, 504);

    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { duploCliqueVg1(linha + 1); });
    connect(vg2, &QTableWidget::cellDoubleClicked, this, [this](int, int) { duploCliqueVg2(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmRiscoCliente::cmdSave_Click);
    connect(cmdAcerto, &QPushButton::clicked, this, &frmRiscoCliente::cmdAcerto_Click);
    // activated comes only from a choice by the user, so the name that mostra writes into the
    // combo starts no second load.
    connect(txCLIENTE, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) CarregaCNPJCliente(txCLIENTE->itemData(i).toLongLong());
    });
    // These also fire when mostra fills the boxes, which is why mostra clears the flag as its last
    // step.
    for (QLineEdit* e : {txEndereco, txCep, txCidade, txUf, txBairro, txFone, txFax, txContato, txContatoFone})
        connect(e, &QLineEdit::textChanged, this, [this] { DadosAlterados = true; });
    // A text of 65001 characters is cut to 65000. setPlainText fires this handler again, but the
    // length is then no longer above the limit, so the second pass stops there. The cut also puts
    // the cursor back at the start.
    connect(txObservacoes, &QPlainTextEdit::textChanged, this, [this] {
        DadosAlterados = true;
        if (txObservacoes->toPlainText().size() > 65000)
            txObservacoes->setPlainText(txObservacoes->toPlainText().left(65000));
    });
    // findChildren goes down through all levels and so includes the combo's inner line edit, which
    // eventFilter compares against. A control created after this loop would not be filtered.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Esc closes through the closing steps, which ask about edited contact data.
    EscFecha(this);
    // A document typed in the box loads its client on Enter or on leaving the box.
    AoConfirmarDigitado(txcnpj_cpf, [this](const QString& documento) {
        // A typed document replaces an id asked for earlier; without the reset that id would go
        // into this read as well.
        ClienteSolicitado = 0;
        CarregaRiscoCliente(documento);
    });

    Form_Load();
}

// The edit text is cleared after the filling, since a filled combo may show its first name while
// no client is loaded.
void frmRiscoCliente::Form_Load() {
    ClienteSolicitado = 0;
    MarcaRisco m(preenchendo_);
    preencheComboRisco(txCLIENTE, &LeNomesClientesRisco);
    txCLIENTE->setEditText(QString());
}

// Ignored while a load runs. The new id is stored only after both reads succeed, so a database
// error leaves the earlier request in place. A client whose document is 0 is not loaded.
void frmRiscoCliente::CarregaCNPJCliente(qint64 cli_id) {
    if (cli_id <= 0 || carregando_) return;
    qint64 documento = 0;
    try {
        // Only a warning: the load goes on once it is answered.
        if (ClienteNaListaNegra(cli_id))
            Pergunta(QStringLiteral("Cliente na Lista Negra!!!"), Botoes::Ok, Icone::Critico,
                     QStringLiteral("Atenção!!!"));
        documento = DocumentoDoCliente(cli_id);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // Stored before the load because CarregaRiscoCliente takes just the document and picks the id
    // up from here.
    ClienteSolicitado = cli_id;
    if (documento == 0) return;
    CarregaRiscoCliente(CPFCNPJDoCodigo(QString::number(documento)));
}

void frmRiscoCliente::CarregaRiscoCliente(const QString& cpfcnpj) {
    if (carregando_) return;
    qint64 escolhido = 0;
    {
        // Set until the end of this block, so load calls that come in while a message or the
        // search is open return at once. The picked client has to wait until after the block, or
        // its own load would be refused in the same way.
        MarcaRisco m(carregando_);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FigurasCliente f;
        bool falhou = false;
        try {
            LeFigurasCliente(cpfcnpj, ClienteSolicitado, relogio().hoje(), f);
        } catch (const db::Erro& e) {
            falhou = true;
            // The wait cursor is lifted while the message is up and then set again, because
            // override cursors stack and the restore below needs its match.
            QApplication::restoreOverrideCursor();
            MostraErroBanco(e);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        QApplication::restoreOverrideCursor();
        // With no client found, the name and document as typed go to the search. After a database
        // error the search is not opened, as the read then says nothing about whether the client
        // exists.
        if (!f.encontrado) {
            quadro_->mostraLinhas(f.vg1);
            vg2->setRowCount(0);
            Text1->hide();
            Text2->hide();
            // The client picked there is loaded once this load has ended.
            if (!falhou) escolhido = buscaCliente ? buscaCliente(txCLIENTE->currentText(), txcnpj_cpf->text()) : 0;
        } else {
            mostra(f);
        }
    }
    // This comes back into CarregaRiscoCliente, so a picked client that is not found either offers
    // the search once more.
    if (escolhido > 0) CarregaCNPJCliente(escolhido);
}

// Puts everything read for the client on screen. Without operations both notices appear, the
// summary is emptied and the bars get default values; otherwise the summary gets one row for each
// entry of f.vg2.
void frmRiscoCliente::mostra(const FigurasCliente& f) {
    ClienteAtual = f.cli_id;
    documentoAtual_ = f.documento;
    txcnpj_cpf->setText(f.txcnpj_cpf);
    txCLIENTE->setEditText(f.nome);
    const ContatoCliente& c = f.contato;
    txEndereco->setText(c.txEndereco);
    txCep->setText(c.txCep);
    txCidade->setText(c.txCidade);
    txBairro->setText(c.txBairro);
    txUf->setText(c.txUf);
    txFone->setText(c.txFone);
    txFax->setText(c.txFax);
    txContato->setText(c.txContato);
    txContatoFone->setText(c.txContatoFone);
    txObservacoes->setPlainText(c.txObservacoes);
    quadro_->mostraLinhas(f.vg1);
    Text1->setVisible(f.semOperacoes);
    Text2->setVisible(f.semOperacoes);
    if (f.semOperacoes) {
        vg2->setRowCount(0);
        quadro_->mostraBarras({}, {}, {}, {});
    } else {
        quadro_->mostraBarras(f.vpb_dup, f.vpb_che, f.vpb_venc, f.vpb_liq);
        vg2->setRowCount(static_cast<int>(f.vg2.size()));
        for (int i = 0; i < f.vg2.size(); ++i) {
            const QString textos[] = {f.vg2[i].posicao, f.vg2[i].valor, f.vg2[i].qtd};
            for (int col = 0; col < 3; ++col) {
                auto* item = new QTableWidgetItem(textos[col]);
                if (col > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The table takes ownership of the item and deletes the one it replaces, so
                // repeated loads pile nothing up.
                vg2->setItem(i, col, item);
            }
        }
        for (int col = 0; col < 3; ++col) {
            vg2->resizeColumnToContents(col);
            // The first two columns get 30 pixels beyond their contents; the last one stretches to
            // the edge and needs none.
            if (col < 2) vg2->setColumnWidth(col, vg2->columnWidth(col) + 30);
        }
    }
    // Has to stay last: filling the boxes above set the flag through their change handlers, and
    // closing would otherwise ask about edits that nobody made.
    DadosAlterados = false;
}

// The values are matched to the fields of ContatoCliente by position, with Bairro before Uf,
// unlike the order used in the constructor. Two texts swapped here would still compile and be
// saved under each other's field.
ContatoCliente frmRiscoCliente::contato() const {
    return {txEndereco->text(), txCep->text(),   txCidade->text(),  txBairro->text(),      txUf->text(),
            txFone->text(),     txFax->text(),   txContato->text(), txContatoFone->text(), txObservacoes->toPlainText()};
}

// Names only some of the fields and reads them as they are now, whichever box was edited. CEP,
// bairro, the contact's phone and the notes are saved too without being listed.
QString frmRiscoCliente::textoConfirmacao() const {
    const QString fim = QStringLiteral("\r\n");
    return QStringLiteral("Alguns dados alterados que serão salvos são: ") + fim + QStringLiteral("Endereço: ") +
           txEndereco->text() + fim + QStringLiteral("Cidade: ") + txCidade->text() + QStringLiteral(" UF: ") +
           txUf->text() + fim + QStringLiteral("Fone: ") + txFone->text() + QStringLiteral(" Fax: ") + txFax->text() +
           fim + QStringLiteral("Contato: ") + txContato->text() + fim + fim +
           QStringLiteral("Confirmar Alterações? ");
}

// With no client shown nothing is saved; a refused value is shown and the data stay changed.
bool frmRiscoCliente::salva() {
    if (ClienteAtual <= 0) return false;
    try {
        // The whole contact record is written, not just the boxes that changed.
        SalvaContatoCliente(ClienteAtual, contato());
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return false;
    }
    DadosAlterados = false;
    return true;
}

// Without edits nothing is asked, and an answer other than Yes keeps the edits marked, so closing
// asks again.
void frmRiscoCliente::cmdSave_Click() {
    if (!DadosAlterados) return;
    if (Pergunta(textoConfirmacao(), Botoes::YesNo, Icone::Informacao, QStringLiteral("Salvar")) != Resposta::Yes)
        return;
    salva();
}

void frmRiscoCliente::cmdAcerto_Click() {
    if (!RegistroAlvos::ehJanela(kAcertos) || !RegistroAlvos::disponivel(kCarregaAcertos)) return;
    MostraJanelaMenu(RegistroAlvos::janela(kAcertos), false);
    RegistroAlvos::chamar(kCarregaAcertos, {id64(ClienteAtual)});
}

void frmRiscoCliente::duploCliqueVg1(int linha) {
    // `linha` counts from 1. This row opens the same window as the button; the others list titles,
    // and a row without a detail returns before the cursor or another window is touched.
    if (linha == linha_risco::acertos) {
        cmdAcerto_Click();
        return;
    }
    const std::optional<DetalheLinhaRisco> d = detalheDaLinhaRiscoCliente(linha);
    if (!d || !RegistroAlvos::ehJanela(kLista) || !RegistroAlvos::disponivel(kTits)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MostraJanelaMenu(RegistroAlvos::janela(kLista), false);
    // The same call as in the portfolio window, but with this client's id and today's date instead
    // of a date typed in a box.
    RegistroAlvos::chamar(kTits, {QVariant::fromValue<qint16>(d->esp), QVariant(d->liquidado), QVariant(d->avencer),
                                  QVariant(d->vencido), id64(ClienteAtual),
                                  id64(0), QVariant(relogio().hoje())});
    QApplication::restoreOverrideCursor();
}

void frmRiscoCliente::duploCliqueVg2() {
    // currentRow counts from 0, hence the 1 added before comparing. The double-click has already
    // made its row the current one, and the other summary rows do nothing.
    if (vg2->currentRow() + 1 != linha_resumo::riscoComoSacado) return;
    if (documentoAtual_ <= 0 || !RegistroAlvos::ehJanela(kDuplo) || !RegistroAlvos::disponivel(kCarregaDuplo))
        return;
    // The client's stored document, the client now seen as a drawee.
    RegistroAlvos::chamar(kCarregaDuplo, {id64(documentoAtual_)});
    // Shown after its data are loaded, the other way round from the title list and the acertos
    // window.
    MostraJanelaMenu(RegistroAlvos::janela(kDuplo), false);
}

void frmRiscoCliente::abrePicker() {
    if (!RegistroAlvos::ehJanela(kSeletor)) return;
    MostraJanelaMenu(RegistroAlvos::janela(kSeletor), false);
}

// F3 opens the selector from either box. F2 opens the search on key press in the document box and
// on key release in the name combo. In the document box, characters that SoNumeros turns into 0
// are swallowed.
bool frmRiscoCliente::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool naCaixa = o == txcnpj_cpf;
        // The combo is editable, so its keys can arrive through the inner line edit as well as the
        // combo itself.
        const bool noNome = o == txCLIENTE || o == txCLIENTE->lineEdit();
        if (k->key() == Qt::Key_F3 && (naCaixa || noNome)) {
            abrePicker();
            return true;
        }
        if (k->key() == Qt::Key_F2 && naCaixa) {
            CarregaCNPJCliente(buscaCliente ? buscaCliente(txCLIENTE->currentText(), txcnpj_cpf->text()) : 0);
            return true;
        }
        if (naCaixa) {
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A held key sends repeated releases; skipping those opens the search once, when the key
        // is let go.
        if (k->key() == Qt::Key_F2 && (o == txCLIENTE || o == txCLIENTE->lineEdit()) && !k->isAutoRepeat()) {
            CarregaCNPJCliente(buscaCliente ? buscaCliente(txCLIENTE->currentText(), txcnpj_cpf->text()) : 0);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmRiscoCliente::closeEvent(QCloseEvent* e) {
    // Nothing is asked without edits or without a client. Saving takes Yes to both questions, and
    // a No to the first skips the second. The window closes whatever the answers are.
    if (DadosAlterados && ClienteAtual > 0 &&
        Pergunta(textoConfirmacao(), Botoes::YesNo, Icone::Informacao, QStringLiteral("Salvar")) == Resposta::Yes &&
        Pergunta(QStringLiteral("Deseja Salvar as Alterações?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Salvar")) == Resposta::Yes)
        salva();
    e->accept();
    fechada_ = true;
    // A reopened panel starts with no client: nothing of this one is saved or opened there.
    ClienteAtual = 0;
    DadosAlterados = false;
    // The test covers both flags because a message or the search can be open inside a load when
    // the window is closed, with that load still to return into this object.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_ || carregando_; });
}

}  // namespace quelvar
