/*
 * Runs a title-entry dialog for one operation: it builds the boxes, checks each typed title field
 * by field, saves it and keeps a grid and totals of what has been entered. An event filter on the
 * boxes hands key presses to the shared title helpers and turns real focus losses into checks,
 * which fill other boxes or move the focus. CarregaPlanilha must supply the operation before the
 * window is shown; from then on each successful save reloads the list and may end the entry. Two
 * flags hold this together: ocupado_ keeps a check or save from starting another, and fechada_
 * stops further work once the window is finished. Both completion and cancelling return to the
 * summary through the target registry before the window is deleted.
 */
#include "frm_tit_digitacao.h"

#include "comportamento_janelas.h"
#include "alvos.h"
#include "banco.h"
#include "campos_ficha.h"
#include "checagem_campos.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmHeader.h"
#include "janelas.h"
#include "campos_titulo.h"
#include "menu.h"
#include "navegacao.h"
#include "prompter.h"
#include "relogio.h"
#include "seletores_ui.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace quelvar {
namespace {

// These are registry keys. Methods are reached by appending a dot and the method name, as in
// "frm_resop.CarregaPlanilha", so the keys must match the registered names exactly.
const QString kResumo = QStringLiteral("frm_resop");
const QString kListaPlanilhados = QStringLiteral("frm_tit_digitacao_tits");

QLabel* rotulo(QWidget* pai, const char* nome, const QString& texto) {
    auto* l = new QLabel(texto, pai);
    l->setObjectName(QLatin1String(nome));
    return l;
}

QComboBox* lista(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// A caption and its value side by side.
void poeAoLado(QGridLayout* g, int linha, const QString& legenda, QLabel* valor) {
    g->addWidget(new QLabel(legenda), linha, 0);
    g->addWidget(valor, linha, 1);
}

void selecionaTudo(QLineEdit* e) {
    e->selectAll();
    // A mouse click would undo it right after.
    QTimer::singleShot(0, e, [c = QPointer<QLineEdit>(e)] {
        // The focus may have moved on before the timer fires, and a box that lost it must not be
        // left with a selection.
        if (c && c->hasFocus()) c->selectAll();
    });
}

// A selection made while the field loses the focus: the field's own focus-out would
// clear it, so it is made once that event is over.
void selecionaDepois(QLineEdit* e, int inicio, int tamanho) {
    // The box is also the timer's context object, so the call is dropped if the box is destroyed
    // before it runs.
    QTimer::singleShot(0, e, [e, inicio, tamanho] { e->setSelection(inicio, tamanho); });
}

// Picks the item by its stored number, not by its caption. When no item carries that number, the
// current choice stays.
void escolheDado(QComboBox* c, int dado) {
    const int i = c->findData(dado);
    if (i >= 0) c->setCurrentIndex(i);
}

}  // namespace

// The order matters: montaTela creates the widgets that ligaCampos connects and carregaListas
// fills. No operation is known yet; CarregaPlanilha brings it afterwards.
frm_tit_digitacao::frm_tit_digitacao() {
    setWindowTitle(QStringLiteral("Digitação de Títulos"));
    // CustomizeWindowHint drops the default title bar hints, so the title and the close button
    // have to be asked for explicitly.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    montaTela();
    ligaCampos();
    carregaListas();
}

void frm_tit_digitacao::montaTela() {
    auto* raiz = new QVBoxLayout(this);

    // Totals at the top left, operation and client at the top right.
    auto* topo = new QHBoxLayout;
    frDigitado = new QGroupBox(QStringLiteral("Movimento Digitado"), this);
    frDigitado->setObjectName(QStringLiteral("frDigitado"));
    auto* gd = new QGridLayout(frDigitado);
    lbqtd = rotulo(frDigitado, "lbqtd", QStringLiteral("0"));
    lbvalor = rotulo(frDigitado, "lbvalor", QStringLiteral(" R$ 0,00"));
    poeAoLado(gd, 0, QStringLiteral("Qtd:"), lbqtd);
    poeAoLado(gd, 1, QStringLiteral("Valor Bruto:"), lbvalor);
    frPlanilhado = new QGroupBox(QStringLiteral("Movimento Planilhado"), this);
    frPlanilhado->setObjectName(QStringLiteral("frPlanilhado"));
    auto* gp = new QGridLayout(frPlanilhado);
    lbqtdtit = rotulo(frPlanilhado, "lbqtdtit", QStringLiteral("0"));
    lbtotal_faturado = rotulo(frPlanilhado, "lbtotal_faturado", QStringLiteral("R$ 0"));
    lbpmc = rotulo(frPlanilhado, "lbpmc", QStringLiteral("0"));
    poeAoLado(gp, 0, QStringLiteral("Qtd:"), lbqtdtit);
    poeAoLado(gp, 1, QStringLiteral("Valor: "), lbtotal_faturado);
    poeAoLado(gp, 2, QStringLiteral("Prazo: "), lbpmc);
    auto* gOp = new QGridLayout;
    lboperacao_id = rotulo(this, "lboperacao_id", QString());
    lb_cliente = rotulo(this, "lb_cliente", QString());
    poeAoLado(gOp, 0, QStringLiteral("Operação"), lboperacao_id);
    poeAoLado(gOp, 1, QStringLiteral("Cliente"), lb_cliente);
    topo->addWidget(frDigitado);
    topo->addWidget(frPlanilhado);
    topo->addStretch();
    topo->addLayout(gOp);
    raiz->addLayout(topo);

    txordem = NovaCaixa(this, "txordem");
    txvalor = NovaCaixa(this, "txvalor");
    txvencimento = NovaCaixa(this, "txvencimento");
    txdocto = NovaCaixa(this, "txdocto");
    txesp = lista(this, "txesp");
    txbanco = NovaCaixa(this, "txbanco", 3);
    txagencia = NovaCaixa(this, "txagencia", 4);
    txcmp = NovaCaixa(this, "txcmp", 3);
    txmora = NovaCaixa(this, "txmora");
    txdesc_2 = NovaCaixa(this, "txdesc_2");
    txcustodia = NovaCaixa(this, "txcustodia");
    Text1 = NovaCaixa(this, "Text1");
    auto* g1 = new QGridLayout;
    // The captions are UTF-8 bytes holding accents, hence the fromUtf8 in the loop below. The
    // position in this array is the column in the grid.
    const std::pair<const char*, QWidget*> linha1[] = {
        {"Ordem", txordem},   {"Valor", txvalor},      {"Vencimento", txvencimento}, {"Número Doc", txdocto},
        {"Esp", txesp},       {"Banco", txbanco},      {"Agência", txagencia},       {"CMP", txcmp},
        {"Mora %", txmora},   {"Desc ($)", txdesc_2},  {"Custodia ($)", txcustodia}, {"Multa %", Text1},
    };
    // Twelve boxes in a row fit a 1366-pixel screen when the short ones are as wide as
    // what they hold.
    const std::pair<QLineEdit*, int> larguras[] = {{txordem, 6},  {txvalor, 14}, {txvencimento, 10},
                                                   {txbanco, 3},  {txagencia, 4}, {txcmp, 3},
                                                   {txmora, 6},   {txdesc_2, 12}, {txcustodia, 12},
                                                   {Text1, 6}};
    for (const auto& [caixa, caracteres] : larguras) LarguraDeCaracteres(caixa, caracteres);
    int c = 0;
    for (const auto& [legenda, w] : linha1) PoeComRotulo(g1, 0, c++, QString::fromUtf8(legenda), w);
    // "Multa %" is drawn disabled with its caption.
    Text1->setEnabled(false);
    // After the loop c is 12, so column 11 holds "Multa %", the last pair of linha1. A box
    // appended after it would make this line disable the wrong caption.
    if (auto* l = qobject_cast<QLabel*>(g1->itemAtPosition(0, c - 1)->widget())) l->setEnabled(false);
    raiz->addLayout(g1);

    txcnpj_cpf = NovaCaixa(this, "txcnpj_cpf", 14);
    txsacado = NovaCaixa(this, "txsacado", 30);
    txTelefone = NovaCaixa(this, "txTelefone", 15);
    txnome_pessoa = NovaCaixa(this, "txnome_pessoa", 50);
    auto* g2 = new QGridLayout;
    PoeComRotulo(g2, 0, 0, QStringLiteral("CNPJ/CPF:"), txcnpj_cpf);
    PoeComRotulo(g2, 0, 1, QStringLiteral("Sacado"), txsacado, 2);
    PoeComRotulo(g2, 0, 3, QStringLiteral("Telefone"), txTelefone);
    PoeComRotulo(g2, 0, 4, QStringLiteral("Pessoa Checagem: "), txnome_pessoa, 2);
    txemissao = NovaCaixa(this, "txemissao");
    txcep = NovaCaixa(this, "txcep", 8);
    txendereco_cob = NovaCaixa(this, "txendereco_cob", 40);
    txbairro = NovaCaixa(this, "txbairro");
    PoeComRotulo(g2, 1, 0, QStringLiteral("Emissão"), txemissao);
    PoeComRotulo(g2, 1, 1, QStringLiteral("CEP"), txcep);
    PoeComRotulo(g2, 1, 2, QStringLiteral("Endereço de Cobrança"), txendereco_cob, 2);
    PoeComRotulo(g2, 1, 4, QStringLiteral("Bairro"), txbairro, 2);
    txpraca_pagto = NovaCaixa(this, "txpraca_pagto");
    txuf = NovaCaixa(this, "txuf", 2);
    txCNAB_obs = NovoCombo(this, "txCNAB_obs");
    PoeComRotulo(g2, 2, 0, QStringLiteral("Praça de Pagto"), txpraca_pagto, 2);
    PoeComRotulo(g2, 2, 2, QStringLiteral("UF"), txuf);
    PoeComRotulo(g2, 2, 3, QStringLiteral("Obs Titulo (CNAB)"), txCNAB_obs, 3);
    raiz->addLayout(g2);

    cbnota_fiscal_original = lista(this, "cbnota_fiscal_original");
    cbnota_fiscal_xerox = lista(this, "cbnota_fiscal_xerox");
    cbcanhoto_original = lista(this, "cbcanhoto_original");
    cbporte_documento = lista(this, "cbporte_documento");
    cbnotificacao = lista(this, "cbnotificacao");
    cbrestritivo = lista(this, "cbrestritivo");
    txobservacao = NovaCaixa(this, "txobservacao");
    lbCMC7 = rotulo(this, "lbCMC7", QString());
    auto* g3 = new QGridLayout;
    PoeComRotulo(g3, 0, 0, QStringLiteral("Nota Fiscal Original"), cbnota_fiscal_original);
    PoeComRotulo(g3, 1, 0, QStringLiteral("Mercadoria Entregue"), cbnota_fiscal_xerox);
    PoeComRotulo(g3, 0, 1, QStringLiteral("Canhoto Original"), cbcanhoto_original);
    PoeComRotulo(g3, 1, 1, QStringLiteral("Porte deste Documento"), cbporte_documento);
    PoeComRotulo(g3, 0, 2, QStringLiteral("Notificado"), cbnotificacao);
    PoeComRotulo(g3, 1, 2, QStringLiteral("Restritivo OK"), cbrestritivo);
    PoeComRotulo(g3, 0, 3, QStringLiteral("Observação"), txobservacao, 3);
    cmdSalvar = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSalvar->setObjectName(QStringLiteral("cmdSalvar"));
    // Enter in the other boxes does nothing: never the dialog's default button. Clicking
    // it leaves the focus where it was, so that leaving "Observação" saves nothing twice.
    cmdSalvar->setAutoDefault(false);
    cmdSalvar->setFocusPolicy(Qt::NoFocus);
    g3->addWidget(cmdSalvar, 2, 5);
    g3->addWidget(new QLabel(QStringLiteral("CMC7:")), 3, 3);
    g3->addWidget(lbCMC7, 3, 4, 1, 2);
    raiz->addLayout(g3);

    raiz->addWidget(new QLabel(QStringLiteral("Titulos Digitados")));
    vg1 = new QTableWidget(this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With cell navigation off, Tab leaves the grid for the next control instead of walking
    // through its cells.
    vg1->setTabKeyNavigation(false);
    vg1->verticalHeader()->hide();
    vg1->setMinimumHeight(Twips(2400));
    raiz->addWidget(vg1);

    frSacado = new QGroupBox(QStringLiteral("Informações de sacado"), this);
    frSacado->setObjectName(QStringLiteral("frSacado"));
    auto* gs = new QGridLayout(frSacado);
    lbvencidos = rotulo(frSacado, "lbvencidos", QString());
    lbavencer = rotulo(frSacado, "lbavencer", QString());
    lbpagosatraso = rotulo(frSacado, "lbpagosatraso", QString());
    lbliquidados = rotulo(frSacado, "lbliquidados", QString());
    lbprimeiraoper = rotulo(frSacado, "lbprimeiraoper", QString());
    lbultimaoper = rotulo(frSacado, "lbultimaoper", QString());
    const std::pair<const char*, QLabel*> historico[] = {
        {"Vencidos", lbvencidos},           {"A vencer", lbavencer},
        {"Pagos em atraso", lbpagosatraso}, {"Liquidados", lbliquidados},
        {"Primeira operação", lbprimeiraoper}, {"Última operação", lbultimaoper},
    };
    c = 0;
    for (const auto& [legenda, l] : historico) {
        gs->addWidget(new QLabel(QString::fromUtf8(legenda)), 0, c);
        gs->addWidget(l, 1, c++);
    }
    raiz->addWidget(frSacado);

    // This order also drives segue(), so changing it changes where the automatic moves land.
    // "Vencimento" comes last although it is drawn third: Tab goes from "Valor" straight to
    // "Número Doc". cmdSalvar is absent because it takes no focus.
    QWidget* ordemTab[] = {txordem,        txvalor,       txdocto,    txesp,          txbanco,
                           txagencia,      txcmp,         txmora,     txdesc_2,       txcustodia,
                           Text1,          txcnpj_cpf,    txsacado,   txTelefone,     txnome_pessoa,
                           txemissao,      txcep,         txendereco_cob, txbairro,   txpraca_pagto,
                           txuf,           txCNAB_obs,    cbnota_fiscal_original,     cbnota_fiscal_xerox,
                           cbcanhoto_original, cbporte_documento, cbnotificacao, cbrestritivo, txobservacao,
                           vg1,            txvencimento};
    // Each call places one widget after another, so the pairs must be chained from first to last:
    // (0,1), (1,2) and so on.
    for (size_t i = 1; i < std::size(ordemTab); ++i) setTabOrder(ordemTab[i - 1], ordemTab[i]);
    TamanhoInicial(this, 15000, 8500);
}

void frm_tit_digitacao::carregaListas() {
    PreencheChecagem(caixas().checagem());
    PreencheEspecies(txesp);
    PreencheMensagensCnab(txCNAB_obs);

    vg1->clear();
    // Repainting is held back while the columns are rebuilt, and must be switched on again at the
    // end or the grid would stay frozen.
    vg1->setUpdatesEnabled(false);
    vg1->setColumnCount(6);
    vg1->setHorizontalHeaderLabels(
        {QStringLiteral("Nº"), QStringLiteral("Docto"), QStringLiteral("Esp"), QStringLiteral("Valor"),
         QStringLiteral("Venc."), QStringLiteral("Sacado")});
    vg1->horizontalHeader()->setStretchLastSection(true);  // "Sacado" takes the rest
    larguraColunas();
    vg1->setUpdatesEnabled(true);
}

// Shares the grid's width among the first five columns, 67% in all, and leaves the stretched last
// column the rest. A grid 1000 pixels wide gives 50, 180, 80, 180 and 180, so "Sacado" gets about
// 330. It runs again in showEvent, because the width before layout is not the final one.
void frm_tit_digitacao::larguraColunas() {
    const int largura = vg1->width();
    const double partes[] = {0.05, 0.18, 0.08, 0.18, 0.18};
    for (int i = 0; i < 5; ++i) vg1->setColumnWidth(i, static_cast<int>(std::lround(largura * partes[i])));
}

// Boxes missing from the filter list get no key handling, no automatic move and no check on
// leaving, so a new box that needs any of these has to be added here.
void frm_tit_digitacao::ligaCampos() {
    const QList<QWidget*> comFiltro = {txordem,   txvalor,    txdocto,   txesp,      txbanco,       txagencia,
                                       txcmp,     txmora,     txdesc_2,  txcustodia, Text1,         txcnpj_cpf,
                                       txsacado,  txTelefone, txnome_pessoa, txemissao, txcep,      txendereco_cob,
                                       txbairro,  txpraca_pagto, txuf,   txobservacao, txvencimento,
                                       txCNAB_obs->lineEdit()};
    for (QWidget* w : comFiltro) w->installEventFilter(this);
    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {txordem, txvencimento, txbanco, txagencia, txcmp, txcep, txcnpj_cpf, txemissao})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    for (QLineEdit* e : {txvalor, txmora, txdesc_2, txcustodia, Text1}) ValidaTeclas(e, TeclasAceitas::Valores);
    connect(cmdSalvar, &QPushButton::clicked, this, &frm_tit_digitacao::salvaPedido);
    PerguntaAntesDeFechar(this);
    // textChanged also fires for text set by the program, not just for typing. Code that fills
    // these three boxes must therefore write the bank first, or the branch and clearing code it
    // has just written are emptied again.
    connect(txbanco, &QLineEdit::textChanged, this, [this] {
        txagencia->clear();
        txcmp->clear();
    });
    // The same rule holds here: an address written before its postal code is lost when the code
    // changes.
    connect(txcep, &QLineEdit::textChanged, txendereco_cob, &QLineEdit::clear);
}

// ---- Loading, totals and completion ----

void frm_tit_digitacao::CarregaPlanilha(qint64 operacao_id) {
    // Set before anything is read: showEvent will not keep a window whose operation is zero, and
    // the return to the summary passes this number on.
    operacao_ = operacao_id;
    lboperacao_id->setText(QString::number(operacao_id));
    try {
        const OperacaoDigitacao o = LeOperacao(strConn, operacao_id);
        planilha_ = o.planilha_id;
        cliente_ = o.cli_id;
        lbpmc->setText(o.lbpmc);
        lbtotal_faturado->setText(o.lbtotal_faturado);
        lbqtdtit->setText(o.lbqtdtit);
        lb_cliente->setText(o.lb_cliente);
    } catch (const db::Erro& e) {
        // Without the worksheet and client numbers there is nothing to check or save against, so
        // the titles are not loaded either.
        MostraErroBanco(e);
        return;
    }
    txmora->setText(MoraDaEmpresa());
    // Each operation gets a new loader. Later calls of CarregaDigitacao reuse it, and its result
    // tells whether it brings the whole list or just the titles added since.
    carga_ = CargaDigitacao(operacao_id);
    CarregaDigitacao();
}

// Refreshes the grid and totals, then offers to finish the entry. It runs on loading and after
// each successful save, and may close the window, so a caller that goes on afterwards has to look
// at fechada_.
void frm_tit_digitacao::CarregaDigitacao() {
    // Zeroed first, so that a failed load does not leave the previous totals on screen as if they
    // were current.
    lbvalor->setText(QStringLiteral("0"));
    lbqtd->setText(QStringLiteral("0"));
    try {
        mostraTitulos(carga_.carrega(strConn));
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // The comparison works on the label texts themselves, so mostraTitulos must have written the
    // new totals before this, and a change in how the labels are formatted reaches this question
    // too.
    if (PerguntaConclusao(lbqtdtit->text(), lbqtd->text(), lbtotal_faturado->text(), lbvalor->text()) !=
        Conclusao::Sim)
        return;
    // Asked after the user's answer, since the operation may have been closed while the question
    // stood open. A failed query ends here with the window still open for entry.
    bool aberta = false;
    try {
        aberta = OperacaoRecebeTitulos(strConn, operacao_);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    if (!aberta) {
        // Closed elsewhere meanwhile: back to the summary, which shows it as it is.
        avisaOperacaoFechada();
        reject();
        return;
    }
    conclui();
}

void frm_tit_digitacao::avisaOperacaoFechada() {
    MsgBox(QStringLiteral("Não se pode digitar uma operação já fechada"), Icone::Critico, QStringLiteral("Atenção"));
}

void frm_tit_digitacao::mostraTitulos(const CargaDigitacao::Resultado& r) {
    lbqtd->setText(r.totais.lbqtd);
    lbvalor->setText(r.totais.lbvalor);
    // Newest first: a whole list in its order, the titles saved since on top.
    if (r.completa) vg1->setRowCount(0);
    // Relies on r.novos being newest first. In a whole list each title is appended, giving rows 0,
    // 1, 2; otherwise row i is used, so two new titles take rows 0 and 1 and push the older ones
    // down.
    for (qsizetype i = 0; i < r.novos.size(); ++i) {
        // Pending paints and timers run; typing waits for the list.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const TituloListado& t = r.novos[i];
        const int linha = r.completa ? vg1->rowCount() : static_cast<int>(i);
        vg1->insertRow(linha);
        const QString celulas[] = {t.numero, t.docto, t.esp, t.valor, t.venc, t.sacado};
        for (int c = 0; c < 6; ++c) vg1->setItem(linha, c, new QTableWidgetItem(celulas[c]));
        // The title's id travels hidden in the first cell. The items must be set before this,
        // because item() returns null for an empty cell.
        vg1->item(linha, 0)->setData(Qt::UserRole, t.digitacao_id);
    }
}

// Ends the entry after a confirmed completion. fechada_ goes up before hide(), because hiding
// takes the focus from the current box and that focus-out must not start another check or save.
void frm_tit_digitacao::conclui() {
    fechada_ = true;
    hide();
    devolveAoResumo(true);
    descarrega();
}

// Through the registry, so that title entry does not depend on the summary's code.
void frm_tit_digitacao::devolveAoResumo(bool calcula) {
    // The registry takes its arguments as variants; the number is wrapped in its own type and
    // handed to CarregaPlanilha alone.
    const QVariantList op{QVariant::fromValue(operacao_)};
    try {
        if (calcula) {
            if (auto* resumo = qobject_cast<QWidget*>(RegistroAlvos::janela(kResumo))) MostraJanelaMenu(resumo, false);
            // CalculaPlanilha gets no operation number and works on what the summary already
            // holds. The first pass ends by loading this operation, so the second pass prices it
            // and then loads it once more to show the result.
            for (int vez = 0; vez < 2; ++vez) {
                RegistroAlvos::chamar(kResumo + QStringLiteral(".CalculaPlanilha"));
                RegistroAlvos::chamar(kResumo + QStringLiteral(".CarregaPlanilha"), op);
            }
        } else {
            // With no operation there is nothing to reload, but the summary is still brought back.
            // Here it is loaded before it is shown, unlike in the branch above.
            if (operacao_ != 0) RegistroAlvos::chamar(kResumo + QStringLiteral(".CarregaPlanilha"), op);
            if (auto* resumo = qobject_cast<QWidget*>(RegistroAlvos::janela(kResumo))) MostraJanelaMenu(resumo, false);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
}

void frm_tit_digitacao::descarrega() {
    hide();
    // Not at once: this may run inside one of the window's own events.
    deleteLater();
}

// Qt sends both Esc and the dialog's close button here. The fechada_ test makes a second call
// harmless, so the summary is not reloaded twice. QDialog::reject is not called, so no rejected()
// or finished() signal comes from this method.
void frm_tit_digitacao::reject() {
    if (fechada_) return;
    fechada_ = true;
    hide();
    devolveAoResumo(false);
    descarrega();
}

void frm_tit_digitacao::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // The hiding is put off with a zero timer because the window is still in the middle of being
    // shown.
    if (fechada_ || operacao_ == 0) {
        // Closed by its completion, or shown without an operation: never an empty entry.
        QTimer::singleShot(0, this, [this] {
            // Not closed yet means it was shown without an operation: it is unloaded here and the
            // summary is not called. Otherwise conclui or reject has already arranged the
            // deletion, and hiding is enough.
            if (!fechada_) {
                fechada_ = true;
                descarrega();
            } else {
                hide();
            }
        });
        return;
    }
    const QScreen* tela = screen();
    // Twelve fields in a row are wider than a small screen; the boxes can narrow.
    if (tela) {
        const QRect area = tela->availableGeometry();
        if (width() > area.width() || height() > area.height())
            resize(qMin(width(), area.width()), qMin(height(), area.height()));
    }
    larguraColunas();  // the grid has its laid-out width only now
    // Done after any resize, because the centring uses the current size. On a 1366 by 728 area
    // starting at 0,0, a 1000 by 600 window goes to 682 - 499 = 183 and 363 - 299 = 64.
    if (tela) move(tela->availableGeometry().center() - rect().center());
    raise();
}

// ---- Keys and focus ----

bool frm_tit_digitacao::eventFilter(QObject* obj, QEvent* ev) {
    // The filter sees each event before the box does.
    switch (ev->type()) {
    case QEvent::KeyPress:
        // True swallows the key; false lets the box receive it as usual.
        return teclaApertada(obj, static_cast<QKeyEvent*>(ev));
    // Tested on release because on press the character has not reached the box yet, so a box being
    // filled would still look one short.
    case QEvent::KeyRelease:
        // A full bank, branch, clearing-house or postal-code box moves on.
        if (CaixaCheia(caixas(), obj)) segue();
        break;
    case QEvent::FocusIn: {
        const auto motivo = static_cast<QFocusEvent*>(ev)->reason();
        // Focus back from a message box or a popup is no entering.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) entrou(obj);
        break;
    }
    case QEvent::FocusOut:
        // Checks open message boxes and move the focus themselves, which causes more focus losses.
        // While ocupado_ is set these are ignored: when ordem() goes to txdocto and then on to
        // txvalor, documento() does not run for the box merely passed through.
        if (saidaDeVerdade(ev) && !ocupado_ && !fechada_) {
            ocupado_ = true;
            saiu(obj);
            ocupado_ = false;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(obj, ev);
}

bool frm_tit_digitacao::teclaApertada(QObject* obj, QKeyEvent* k) {
    return TeclaDoTitulo(caixas(), obj, k, [this] { segue(); }, [this] { salvaPedido(); });
}

// Bundles the widgets for the shared title helpers, built afresh on each call. The values are
// matched by position, so two boxes of the same type swapped here would still compile and send
// their contents to the wrong field.
CaixasTitulo frm_tit_digitacao::caixas() const {
    return {txordem,        txvalor,        txdocto,  txvencimento,  txesp,         txbanco,
            txagencia,      txcmp,          txmora,   txdesc_2,      txcustodia,    Text1,
            txcnpj_cpf,     txsacado,       txTelefone, txnome_pessoa, txemissao,   txcep,
            txendereco_cob, txbairro,       txpraca_pagto, txuf,     txCNAB_obs,    txobservacao,
            lbCMC7,         cbnota_fiscal_original, cbnota_fiscal_xerox, cbcanhoto_original, cbporte_documento,
            cbrestritivo,   cbnotificacao,  lbvencidos, lbavencer,   lbpagosatraso, lbliquidados,
            lbprimeiraoper, lbultimaoper,   true};
}

// Selects what a box holds so that typing replaces it.
void frm_tit_digitacao::entrou(QObject* obj) {
    for (QLineEdit* e : {txbanco, txagencia, txcmp, txcnpj_cpf, txTelefone, txnome_pessoa})
        if (obj == e && !e->text().isEmpty()) selecionaTudo(e);
    if (obj == txcep || obj == txbairro) selecionaTudo(static_cast<QLineEdit*>(obj));
    // The kind list follows the document number in Tab order, so entering it is the moment the
    // number has just been typed.
    if (obj == txesp) AvisaDocumentoCurto(txdocto->text());
}

// Picks the check for the box being left; boxes without a branch need none. It runs with ocupado_
// already set by the event filter, which is why "Observação" calls salva() directly: salvaPedido()
// would see the flag and return at once.
void frm_tit_digitacao::saiu(QObject* obj) {
    if (obj == txordem)
        ordem();
    else if (obj == txvencimento)
        txvencimento->setText(DiaUtil(txvencimento->text()));
    else if (obj == txdocto)
        documento();
    else if (obj == txesp)
        especie();
    else if (obj == txnome_pessoa)
        pessoa();
    else if (obj == txemissao)
        emissao();
    else if (obj == txcnpj_cpf)
        sacado();
    else if (obj == txcep)
        cep();
    else if (obj == txobservacao)
        salva();
}

// Accepts null, so callers can pass on a failed lookup, and does nothing once the window is
// finished. The reason given makes the event filter treat the move as a real entry, unlike a
// return from a message box.
void frm_tit_digitacao::vaiPara(QWidget* w) {
    if (w && !fechada_) w->setFocus(Qt::OtherFocusReason);
}

// Back to the field being left, its text selected. The field's own focus-out still runs
// after this and hides its cursor: once it is over, the field is entered again.
void frm_tit_digitacao::voltaPara(QLineEdit* e) {
    vaiPara(e);
    QTimer::singleShot(0, e, [this, e] {
        // If something else took the focus in the meantime, the box is left alone. Otherwise the
        // made-up focus-in below passes through the event filter too, so entrou() runs for it
        // again.
        if (!e->hasFocus()) return;
        QFocusEvent entrada(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(e, &entrada);
        e->selectAll();
    });
}

// A Tab keystroke: the next control in Tab order.
void frm_tit_digitacao::segue() { focusNextChild(); }

// Gives 0 when no kind is selected, since an empty variant converts to 0.
int frm_tit_digitacao::especieAtual() const { return txesp->currentData().toInt(); }

// ---- Leaving a field ----

void frm_tit_digitacao::ordem() {
    // Minimising the window also takes the focus away, and that should not bring up a question.
    if (isMinimized()) return;
    const ConfereOrdemResultado r = ConfereOrdem(strConn, txordem->text(), operacao_, planilha_);
    using Tipo = ConfereOrdemResultado::Tipo;
    switch (r.tipo) {
    case Tipo::Nada:
        break;
    case Tipo::Vazia:
        // A blank order number is not an error: it offers the list of priced titles to choose
        // from.
        if (PerguntaVerPlanilhados()) abreListaPlanilhados();
        break;
    case Tipo::JaDigitada:
        AvisaOrdemJaDigitada();
        voltaPara(txordem);
        break;
    case Tipo::Planilhado:
        if (!r.titulo.cpfcnpj.isEmpty()) {
            EscreveCaixa(txcnpj_cpf, r.titulo.cpfcnpj);
            // The drawee's boxes follow the document the worksheet gives.
            if (SacadoPorCarregar(caixas())) BuscaSacadoDoTitulo(caixas(), relogio().hoje(), true);
        }
        // The document is the default destination, and each value the user turns down moves the
        // focus again, so the last refusal wins. Refusing the amount ends in txvalor; refusing
        // both ends in txvencimento.
        vaiPara(txdocto);
        if (ConfirmaValorPlanilhado(r.titulo.valor))
            txvalor->setText(r.titulo.valor);
        else
            vaiPara(txvalor);
        if (ConfirmaVencimentoPlanilhado(r.titulo.vencimento))
            txvencimento->setText(r.titulo.vencimento);
        else
            vaiPara(txvencimento);
        break;
    }
}

// The priced-titles list belongs to the summary's side: used when it is installed.
void frm_tit_digitacao::abreListaPlanilhados() {
    auto* lista = qobject_cast<QWidget*>(RegistroAlvos::janela(kListaPlanilhados));
    // When no such window is registered, the request is dropped without a message.
    if (!lista) return;
    try {
        RegistroAlvos::chamar(kListaPlanilhados + QStringLiteral(".CarregaPlanilhaSequencial"),
                              {QVariant::fromValue(operacao_)});
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // The list is placed by screen coordinates, so the point under the order box has to be
    // converted from the box's own.
    const QPoint abaixo = txordem->mapToGlobal(QPoint(0, txordem->height()));
    lista->move(abaixo.x(), abaixo.y() + Twips(800));
    MostraModal(lista);
    vaiPara(txordem);
}

void frm_tit_digitacao::documento() {
    try {
        if (DocumentoRepetido(strConn, operacao_, txdocto->text())) {
            AvisaDocumentoRepetido();
            // Starts at the second character and covers the rest: for "12345" it selects "2345".
            // The warning does not stop the user from keeping the number.
            selecionaDepois(txdocto, 1, static_cast<int>(txdocto->text().size()) - 1);
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    // The document box also accepts a cheque's whole CMC7 line. If the text does not split as one,
    // it stays as an ordinary document number.
    const auto cmc7 = DivideCMC7(txdocto->text());
    if (!cmc7) return;
    escolheDado(txesp, 1);
    txbanco->setText(cmc7->banco);  // empties branch and clearing code first
    txagencia->setText(cmc7->agencia);
    txcmp->setText(cmc7->cmp);
    // The box keeps just the document part, while the line goes to lbCMC7. As kind, bank, branch
    // and clearing code are now filled, the focus can skip them and go to txmora.
    txdocto->setText(cmc7->docto);
    lbCMC7->setText(cmc7->linha);
    vaiPara(txmora);
}

void frm_tit_digitacao::especie() {
    const int esp = especieAtual();
    if (ApagaCamposCheque(esp))
        for (QLineEdit* e : {txbanco, txagencia, txcmp, txemissao}) e->clear();
    // The next field arrives as an object name, so renaming a box in montaTela breaks the jump
    // without a compile error: the lookup gives null and the focus simply stays on its normal
    // course.
    vaiPara(findChild<QWidget*>(CampoAposEspecie(esp)));
}

void frm_tit_digitacao::pessoa() {
    const QString campo = CampoAposPessoa(especieAtual());
    // An empty name means this kind has no special next field, and Tab order applies.
    if (!campo.isEmpty()) vaiPara(findChild<QWidget*>(campo));
}

void frm_tit_digitacao::emissao() {
    const EmissaoConferida r = ConfereEmissao(txemissao->text(), txvencimento->text(), especieAtual(), relogio().hoje());
    // The checked text replaces what was typed before the focus is decided, so a selection made
    // below covers the text as corrected.
    txemissao->setText(r.texto);
    if (r.foco == EmissaoConferida::Foco::Cep) vaiPara(txcep);
    if (r.foco == EmissaoConferida::Foco::Volta)
        voltaPara(txemissao);
    else if (r.seleciona)
        selecionaDepois(txemissao, 0, static_cast<int>(r.texto.size()));
}

void frm_tit_digitacao::sacado() {
    // Also called from salva(). A known drawee skips the name box and goes to the telephone, a new
    // one goes to the name box to be filled in, and after an error the focus is left where it is.
    switch (BuscaSacadoDoTitulo(caixas(), relogio().hoje())) {
    case SacadoDoTitulo::Invalido:
        voltaPara(txcnpj_cpf);
        AvisaDocumentoInvalido();
        break;
    case SacadoDoTitulo::Conhecido: vaiPara(txTelefone); break;
    case SacadoDoTitulo::Novo: vaiPara(txsacado); break;
    case SacadoDoTitulo::Erro: break;
    }
}

void frm_tit_digitacao::cep() {
    // The helper answers with the box to go to, or null to leave the focus alone.
    if (QWidget* f = CepDoTitulo(caixas())) vaiPara(f);
}

// ---- Saving ----

TituloDigitado frm_tit_digitacao::campos() const { return LeCaixasTitulo(caixas()); }

void frm_tit_digitacao::escreveCampos(const TituloDigitado& t) {
    // The bank first: changing it empties branch and clearing code.
    const std::pair<QLineEdit*, const QString*> caixas[] = {
        {txbanco, &t.txbanco},       {txagencia, &t.txagencia},       {txcmp, &t.txcmp},
        {txdocto, &t.txdocto},       {txvalor, &t.txvalor},           {txdesc_2, &t.txdesc_2},
        {txcustodia, &t.txcustodia}, {txsacado, &t.txsacado},         {txendereco_cob, &t.txendereco_cob},
        {txpraca_pagto, &t.txpraca_pagto}, {txuf, &t.txuf},           {txordem, &t.txordem},
    };
    // Each box is compared at its turn, not beforehand. If the bank changes and the branch should
    // stay "1234", the bank's change has just emptied the branch, so the comparison finds a
    // difference and writes it back.
    for (const auto& [caixa, texto] : caixas)
        if (caixa->text() != *texto) EscreveCaixa(caixa, *texto);
    lbCMC7->setText(t.lbCMC7);
}

// The way in for the button and the save key. It refuses to start during a check or another save,
// and sets ocupado_ itself so that focus changes caused by the save's messages run no checks.
void frm_tit_digitacao::salvaPedido() {
    if (ocupado_ || fechada_) return;
    ocupado_ = true;
    salva();
    ocupado_ = false;
}

void frm_tit_digitacao::salva() {
    // The button takes no focus, so a drawee document still being typed may not have had its check
    // on leaving. The helper is given sacado() for that purpose, and a false answer stops the
    // save.
    if (!SacadoConferidoAntesDeSalvar(caixas(), [this] { sacado(); })) return;
    // Read after the drawee check, because that check can itself fill boxes.
    TituloDigitado t = campos();
    try {
        // Of the four outcomes, three return with the boxes untouched so the user can correct or
        // retry; the code from PreparaProximoTitulo on runs just for a title that was written.
        const TituloSalvo salvo = SalvaTitulo(strConn, t, operacao_, cliente_, relogio().hoje());
        if (!salvo.recusa.isEmpty()) {
            // Nothing written: the title stays as typed to be corrected.
            MsgBox(salvo.recusa, Icone::Exclamacao, QStringLiteral("Atenção"));
            return;
        }
        if (salvo.operacaoFechada) {
            // Nothing written; the title stays typed.
            avisaOperacaoFechada();
            return;
        }
        if (!salvo.gravou) {
            // Incomplete: the boxes a title needs.
            MsgBox(MensagemTituloIncompleto(t), Icone::Exclamacao, QStringLiteral("Atenção"));
            return;
        }
        // Turns the saved values into the starting values of the next title, which are then
        // written to the boxes. It must come after SalvaTitulo, which needs the values as typed.
        PreparaProximoTitulo(t);
        escreveCampos(t);
        SacadoEsquecido(caixas());
        DigitacaoSalva(this);
        vaiPara(txordem);
    } catch (const db::Erro& e) {
        // Rolled back: the title stays typed for another try.
        MostraErroBanco(e);
        return;
    }
    CarregaDigitacao();
    // The reload may have completed the entry or found the operation closed. The window is then
    // hidden and its deletion merely queued, so the flag can still be read, but there is no next
    // title to prepare.
    if (fechada_) return;
    ProximoTituloCaixas(caixas());
}

}  // namespace quelvar
