/*
 * Shows one drawee's figures, contact data and monthly chart, and saves corrections to the name
 * and contact data. The ways in by id (the combo, the F2 picker, a pick after a search that found
 * no drawee) go through CarregaCNPJCliente, which turns the id into a document for
 * CarregaRiscoSacado; a typed document goes there directly. That load sets SacadoAtual and
 * documentoAtual_, on which the drill-down and salva rely later. A change in the name or contact
 * boxes raises DadosAlterados, even when code makes it, so the load lowers it as its last step.
 * Reading lets events run, and Carregando turns away a second load meanwhile.
 */
#include "frmRiscoSacado.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "banco.h"
#include "contatos_risco.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "figuras_sacado.h"
#include "formatos.h"
#include "frmBuscaSacado.h"
#include "janela_risco.h"
#include "janelas.h"
#include "listas_risco.h"
#include "menu.h"
#include "navegacao.h"
#include "numeros.h"
#include "prompter.h"
#include "relogio.h"
#include "teclas.h"
#include "valores_sql.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// Keys into RegistroAlvos, through which windows are reached without including their classes:
// kLista and kSeletor name windows, kTits a call.
const QString kLista = QStringLiteral("frm_risco_procura_tit");
const QString kTits = QStringLiteral("frm_risco_procura_tit.tits");
const QString kSeletor = QStringLiteral("frm_risco_seleciona_sacado");


}  // namespace

frmRiscoSacado::frmRiscoSacado() {
    preparaJanelaRisco(this, QStringLiteral("Risco do Sacado"));
    buscaSacado = [](const QString& nome, const QString& documento) {
        return BuscaSacado(nome, documento).toLongLong();
    };

    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto rotulo = [this](const char* t) { return rotuloRisco(this, t); };
    txcnpj_cpf = new QLineEdit(this);
    txcnpj_cpf->setObjectName(QStringLiteral("txcnpj_cpf"));
    cb_sacado = new QComboBox(this);
    cb_sacado->setObjectName(QStringLiteral("cb_sacado"));
    cb_sacado->setEditable(true);
    cb_sacado->setInsertPolicy(QComboBox::NoInsert);
    cb_sacado->setMinimumWidth(360);
    // Hidden, it keeps the name as loaded while cb_sacado can be edited; the search after a
    // document with no drawee starts from it.
    txsacado = new QLineEdit(this);
    txsacado->setObjectName(QStringLiteral("txsacado"));
    txsacado->hide();
    topo->addWidget(rotulo("CNPJ/CPF:"));
    topo->addWidget(txcnpj_cpf);
    topo->addWidget(rotulo("Sacado"));
    topo->addWidget(cb_sacado, 1);
    topo->addWidget(rotulo("F2 - Abre tela de sacados"));
    raiz->addLayout(topo);

    const CaixasContato caixas = criaCaixasContato(this, LimitesContato{2, 60, 60});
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

    auto* grafico = new QChart;
    grafico->legend()->hide();
    grafico->setMargins(QMargins(2, 2, 2, 2));
    msc1 = new QChartView(grafico, this);
    msc1->setObjectName(QStringLiteral("msc1"));
    msc1->setRenderHint(QPainter::Antialiasing);
    msc1->setMinimumHeight(200);
    cmdSave = new QPushButton(QStringLiteral("Salvar Alterações"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));

    auto* meio = new QHBoxLayout;
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(vg1, 1);
    esquerda->addWidget(rotulo("Dê um duplo clique para detalhar sua composição"));
    meio->addLayout(esquerda, 3);
    auto* direita = new QVBoxLayout;
    direita->addWidget(Frame1);
    direita->addWidget(msc1, 1);
    direita->addWidget(cmdSave);
    meio->addLayout(direita, 2);
    raiz->addLayout(meio, 1);
    resize(790, 521);
    mostraGrafico();

    // Qt counts rows from 0 and the risk rows count from 1: a double click on the top row passes
    // 1.
    connect(vg1, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) { duploCliqueVg1(linha + 1); });
    connect(cmdSave, &QPushButton::clicked, this, &frmRiscoSacado::cmdSave_Click);
    // activated comes only from a choice by the user, so setEditText during a load does not start
    // another one.
    connect(cb_sacado, &QComboBox::activated, this, [this](int i) {
        if (i >= 0) CarregaCNPJCliente(cb_sacado->itemData(i).toLongLong());
    });
    connect(cb_sacado, &QComboBox::editTextChanged, this, [this] { DadosAlterados = true; });
    for (QLineEdit* e : {txEndereco, txCep, txCidade, txBairro, txFone, txFax, txContato, txContatoFone})
        connect(e, &QLineEdit::textChanged, this, [this] { DadosAlterados = true; });
    connect(txObservacoes, &QPlainTextEdit::textChanged, this, [this] { DadosAlterados = true; });
    connect(txUf, &QLineEdit::textChanged, this, [this] {
        DadosAlterados = true;
        confereUf();
    });
    // Must follow the creation of the widgets: findChildren sees just those that exist now, among
    // them the line edit inside the combo, where typed keys arrive.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // Esc closes through the closing steps, which ask about edited contact data.
    EscFecha(this);
    // A document typed in the box loads its drawee on Enter or on leaving the box.
    AoConfirmarDigitado(txcnpj_cpf, [this](const QString& documento) { CarregaRiscoSacado(documento); });
}

void frmRiscoSacado::carrega_combo_sac() {
    MarcaRisco m(preenchendo_);
    // The list again from the start: the name shown is no edit.
    const bool alterados = DadosAlterados;
    preencheComboRisco(cb_sacado, &LeNomesSacadosRisco);
    DadosAlterados = alterados;
}

void frmRiscoSacado::CarregaCNPJCliente(qint64 sac_id) {
    if (sac_id <= 0 || Carregando) return;
    QVariant cnpj;
    try {
        cnpj = db::escalar(strConn, QStringLiteral("SELECT SQL_NO_CACHE cnpj_cpf FROM sacados WHERE sacados_id = ?"),
                           {sac_id});
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!cnpj.isValid()) return;
    CarregaRiscoSacado(CPFCNPJDoCodigo(cnpj.toString()));
}

void frmRiscoSacado::CarregaRiscoSacado(const QString& cpfcnpj) {
    if (Carregando) return;
    qint64 escolhido = 0;
    {
        // The inner block exists for m: Carregando must be down again before the picked drawee is
        // loaded at the end, or CarregaCNPJCliente would return at once.
        MarcaRisco m(Carregando);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FigurasSacado f;
        bool falhou = false;
        bool graficoLido = false;
        try {
            // The callback runs pending events during the reading, so the window keeps painting,
            // but clicks and a close can arrive too; that is why both load methods test
            // Carregando.
            LeFigurasSacado(cpfcnpj, relogio().hoje(), OpcoesPainelSacado(), [] { QApplication::processEvents(); },
                            f);
            if (f.encontrado) {
                grafico_ = GraficoMensalSacado(f.documento);
                graficoLido = true;
            }
        } catch (const db::Erro& e) {
            falhou = true;
            // Override cursors stack. The wait cursor is taken off for the message and put back,
            // so the restore after the catch still has one to remove.
            QApplication::restoreOverrideCursor();
            MostraErroBanco(e);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        QApplication::restoreOverrideCursor();
        if (f.encontrado) {
            // Filling the boxes marks the data changed; the end of the load clears it.
            SacadoAtual = f.sacadoId;
            documentoAtual_ = f.documento;
            const DetalheSacado& d = f.detalhe;
            txsacado->setText(d.txsacado);
            cb_sacado->setEditText(d.txsacado);
            txcnpj_cpf->setText(f.txcnpj_cpf);
            txEndereco->setText(d.txEndereco);
            txCep->setText(d.txCep);
            txCidade->setText(d.txCidade);
            txBairro->setText(d.txBairro);
            txUf->setText(d.txUf);
            txFone->setText(d.txFone);
            txFax->setText(d.txFax);
            txContato->setText(d.txContato);
            txContatoFone->setText(d.txContatoFone);
            txObservacoes->setPlainText(d.txObservacoes);
            quadro_->mostraLinhas(f.linhas);
            quadro_->mostraBarras(f.vpb_dup, f.vpb_che, f.vpb_venc, f.vpb_liq);
            // A failure after the drawee was found leaves the previous drawee's twelve values in
            // grafico_; zeros replace them.
            if (!graficoLido) grafico_ = {};
            mostraGrafico();
            DadosAlterados = false;
        } else {
            quadro_->mostraLinhas(f.linhas);
            // The drawee picked there is loaded once this load has ended.
            if (!falhou && buscaSacado) escolhido = buscaSacado(txsacado->text(), txcnpj_cpf->text());
        }
    }
    if (escolhido > 0) CarregaCNPJCliente(escolhido);
}

void frmRiscoSacado::mostraGrafico() {
    QChart* c = msc1->chart();
    c->removeAllSeries();
    // removeAllSeries deletes the series, but removeAxis hands the axis back to the caller, so
    // each one is deleted here; otherwise every redraw would leave two behind.
    for (QAbstractAxis* a : c->axes()) {
        c->removeAxis(a);
        delete a;
    }
    auto* conjunto = new QBarSet(QString());
    conjunto->setColor(QColor(0, 0, 255));
    QStringList meses;
    double maximo = 0;
    for (int m = 1; m <= 12; ++m) {
        const double v = grafico_[static_cast<size_t>(m - 1)];
        *conjunto << v;
        meses << RotuloMes(m);
        maximo = std::max(maximo, v);
    }
    auto* serie = new QBarSeries;
    serie->append(conjunto);
    // The series has to be in the chart before attachAxis, and so has the axis; otherwise Qt
    // refuses the link.
    c->addSeries(serie);
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(meses);
    QFont pequena = eixoX->labelsFont();
    pequena.setPointSize(7);
    eixoX->setLabelsFont(pequena);
    c->addAxis(eixoX, Qt::AlignBottom);
    serie->attachAxis(eixoX);
    auto* eixoY = new QValueAxis;
    // The top is a tenth above the tallest bar: a maximum of 200 gives 0 to 220. With no positive
    // month the range is 0 to 1, since 0 to 0 would have no height.
    eixoY->setRange(0, maximo > 0 ? maximo * 1.1 : 1);
    eixoY->setLabelFormat(QStringLiteral("%.0f"));
    eixoY->setLabelsFont(pequena);
    c->addAxis(eixoY, Qt::AlignLeft);
    serie->attachAxis(eixoY);
}

DetalheSacado frmRiscoSacado::detalhe() const {
    DetalheSacado d;
    // The name comes from the editable combo and not from txsacado, so a corrected name is saved.
    d.txsacado = cb_sacado->currentText();
    d.txEndereco = txEndereco->text();
    d.txCep = txCep->text();
    d.txCidade = txCidade->text();
    d.txBairro = txBairro->text();
    d.txUf = txUf->text();
    d.txFone = txFone->text();
    d.txFax = txFax->text();
    d.txContato = txContato->text();
    d.txContatoFone = txContatoFone->text();
    d.txObservacoes = txObservacoes->toPlainText();
    return d;
}

// A UF that reads as a number is refused: the box is emptied and keeps the focus.
bool frmRiscoSacado::confereUf() {
    // Runs on each change of the box, on leaving it and before a save. An empty box passes, and
    // typing 3 is refused at that first digit. While the message is open the flag makes nested
    // calls return true: the message takes the focus from txUf, and that FocusOut would ask again.
    if (conferindoUf_ || txUf->text().trimmed().isEmpty() || !EhNumero(txUf->text())) return true;
    conferindoUf_ = true;
    Pergunta(QStringLiteral("UF Inválido!"), Botoes::Ok, Icone::Critico, QStringLiteral("Erro"));
    txUf->clear();
    txUf->setFocus();
    conferindoUf_ = false;
    return false;
}

// The drawee shown, by its document as loaded, whatever the document box holds now.
void frmRiscoSacado::salva() {
    if (SacadoAtual <= 0 || documentoAtual_ <= 0) return;
    const DetalheSacado d = detalhe();
    try {
        SalvaContatoSacado(documentoAtual_, d.txsacado, d);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frmRiscoSacado::cmdSave_Click() {
    // The return value is not needed: a refused UF has already been emptied, which raised
    // DadosAlterados, and salva reads the boxes afterwards.
    confereUf();
    if (!DadosAlterados) return;
    if (Pergunta(QStringLiteral("Deseja Salvar as Alterações?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Salvar")) != Resposta::Yes)
        return;
    salva();
}

void frmRiscoSacado::duploCliqueVg1(int linha) {
    const std::optional<DetalheLinhaRisco> d = detalheDaLinhaRisco(linha);
    // A row without a detail, or a list that is not registered, makes the double click do nothing.
    if (!d || !RegistroAlvos::ehJanela(kLista) || !RegistroAlvos::disponivel(kTits)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    MostraJanelaMenu(RegistroAlvos::janela(kLista), false);
    // The arguments go by position. fromValue keeps esp a 16-bit value, where the plain QVariant
    // constructor would widen it to int.
    RegistroAlvos::chamar(kTits, {QVariant::fromValue<qint16>(d->esp), QVariant(d->liquidado), QVariant(d->avencer),
                                  QVariant(d->vencido), id64(0),
                                  id64(SacadoAtual), QVariant(relogio().hoje())});
    QApplication::restoreOverrideCursor();
}

qint64 frmRiscoSacado::escolhePicker() {
    // The name typed in the combo.
    return buscaSacado ? buscaSacado(cb_sacado->currentText(), txcnpj_cpf->text()) : 0;
}

void frmRiscoSacado::abrePicker() {
    if (!RegistroAlvos::ehJanela(kSeletor)) return;
    MostraJanelaMenu(RegistroAlvos::janela(kSeletor), false);
}

bool frmRiscoSacado::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool naCaixa = o == txcnpj_cpf;
        // A key press can reach the combo or its inner line edit, so both count as the name.
        const bool noNome = o == cb_sacado || o == cb_sacado->lineEdit();
        if (k->key() == Qt::Key_F3 && (naCaixa || noNome)) {
            abrePicker();
            return true;
        }
        if (k->key() == Qt::Key_F2 && (naCaixa || noNome)) {
            CarregaCNPJCliente(escolhePicker());
            return true;
        }
        if (naCaixa) {
            // Code 0 lets the key through; a key with a code is swallowed when SoNumeros returns 0
            // for it.
            qint16 codigo = codigoTecla(k);
            if (codigo != 0 && SoNumeros(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && o == txUf && !fechada_) {
        confereUf();
    }
    return QWidget::eventFilter(o, e);
}

void frmRiscoSacado::closeEvent(QCloseEvent* e) {
    // No question appears without a drawee. Answering No skips just the save; the panel closes in
    // both cases.
    if (DadosAlterados && SacadoAtual > 0 &&
        Pergunta(QStringLiteral("Deseja Salvar as Alterações?"), Botoes::YesNo, Icone::Pergunta,
                 QStringLiteral("Salvar")) == Resposta::Yes)
        salva();
    e->accept();
    // Raised before the form is hidden: hiding takes the focus from txUf, and its FocusOut would
    // otherwise run confereUf on a closed panel.
    fechada_ = true;
    // A reopened panel starts with no drawee: nothing of this one is saved or listed there.
    SacadoAtual = 0;
    DadosAlterados = false;
    // A close can arrive through processEvents with a load still on the stack, using these
    // widgets; the lambda reports that to the unloading.
    Janelas::esconderEDescarregar(this, [this] { return preenchendo_ || Carregando; });
}

}  // namespace quelvar
