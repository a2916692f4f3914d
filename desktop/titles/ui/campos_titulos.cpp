/*
 * Builds the filter panel, fills its pick lists, reads it into a FiltrosTitulos and answers its
 * keys and focus changes. The object names given during the build tie these steps together: the
 * readers, the loader and the key rules find the fields by them. The panel is built first and its
 * lists loaded after. From then on the window's event filter passes events to EventoPainelTitulos,
 * which sends key presses to the key filter, key releases to the list keys and lookups, and focus
 * losses to the leave rules. A db::Erro from a list or lookup query is shown here and goes no
 * further.
 */
#include "campos_titulos.h"

#include "banco.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "estado.h"
#include "formatos.h"
#include "frmBuscaClientes.h"
#include "frmBuscaSacado.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "seletores_ui.h"
#include "teclas_lista.h"
#include "teclas.h"
#include "valores_sql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

namespace quelvar {

namespace {

// Searches the whole tree below `j`, so tabs and frames between the window and the field don't
// matter. Both the name and the type must match: a combo box asked for as a QLineEdit gives null,
// just as a missing field does. The three readers below turn that null into an empty value.
template <typename T>
T* filho(const QWidget* j, const char* nome) {
    return j->findChild<T*>(QLatin1String(nome));
}

QString texto(const QWidget* j, const char* nome) {
    const QLineEdit* e = filho<QLineEdit>(j, nome);
    return e ? e->text() : QString();
}

bool marcado(const QWidget* j, const char* nome) {
    const QCheckBox* c = filho<QCheckBox>(j, nome);
    return c && c->isChecked();
}

qint64 dado(const QWidget* j, const char* nome) {
    const QComboBox* c = filho<QComboBox>(j, nome);
    return !c || c->currentIndex() < 0 ? 0 : c->currentData().toLongLong();
}

void todosPrimeiro(QComboBox* c) {
    c->clear();
    c->addItem(QStringLiteral("Todos"), id64(0));
}

// These three tables decide which rule a field gets. The names must equal, letter case included,
// the ones MontaPainelFiltros gives. A field in kDatas gets both the digit filter and the date
// rule on leaving; one in none of the tables takes any key. The ValidaTeclas calls at the end of
// the build list the same fields again, so a change here belongs there too.
const char* const kDatas[] = {"txData_Incial", "txData_final",  "txBaixa_ini",          "txBaixa_fim",
                              "txData_digitacao", "txEmissao",  "txData_tr_ini",        "txData_tr_fim",
                              "TxOperacao_data_2_ini",          "TxOperacao_data_2_fim"};
const char* const kDigitos[] = {"txOperacao", "txDigitacao_id", "txbanco", "txagencia", "txcmp"};
const char* const kValores[] = {"txValor", "txMora", "txCustodia"};

bool eh(const QObject* o, const char* nome) { return o && o->objectName() == QLatin1String(nome); }

}  // namespace

// Takes the fields as they stand, with the texts unconverted and unchecked. A field the window
// doesn't have reads as empty, false or 0, which is how "Check1" comes out false in the checking
// window.
FiltrosTitulos LeFiltrosTitulos(const QWidget* j) {
    FiltrosTitulos f;
    f.orfaos = marcado(j, "ckOrfaos");
    f.vencInicial = texto(j, "txData_Incial");
    f.vencFinal = texto(j, "txData_final");
    f.operacao = texto(j, "txOperacao");
    f.comparacaoValor = static_cast<int>(dado(j, "txValorTipo"));
    f.valor = texto(j, "txValor");
    f.tipoDoc = static_cast<int>(dado(j, "cbTipoDoc"));
    f.docto = texto(j, "txDocto");
    f.dataDigitacao = texto(j, "txData_digitacao");
    f.nossoNumero = texto(j, "txNosso_numero");
    f.baixaInicial = texto(j, "txBaixa_ini");
    f.baixaFinal = texto(j, "txBaixa_fim");
    f.observacao = texto(j, "txObs");
    f.comparacaoMora = static_cast<int>(dado(j, "txMoraTipo"));
    f.mora = texto(j, "txMora");
    f.digitacao_id = texto(j, "txDigitacao_id");
    f.custodia = texto(j, "txCustodia");
    f.transfInicial = texto(j, "txData_tr_ini");
    f.transfFinal = texto(j, "txData_tr_fim");
    f.opDataInicial = texto(j, "TxOperacao_data_2_ini");
    f.opDataFinal = texto(j, "TxOperacao_data_2_fim");
    f.banco = texto(j, "txbanco");
    f.agencia = texto(j, "txagencia");
    f.cmp = texto(j, "txcmp");
    f.cnc7 = texto(j, "txCnc7");
    f.fechado = marcado(j, "ckfechado");
    f.abertas = marcado(j, "ckabertas");
    f.baixaVencido = marcado(j, "ckBaixa_vencido");
    f.recompra = marcado(j, "ckRecompra");
    f.prorrogado = marcado(j, "ckProrrogado");
    f.substituido = marcado(j, "ckSubstituido");
    f.devolvido = marcado(j, "ckDevolvido");
    f.protesto = marcado(j, "ckProtesto");
    f.estornado = marcado(j, "ckEstornado");
    f.vencidos = marcado(j, "ckvenc");
    f.aVencer = marcado(j, "ckavenc");
    f.emAberto = marcado(j, "ckaberto");
    f.nossoNumeroAusente = marcado(j, "ckNNausente");
    f.substituto = marcado(j, "Check1");
    f.tipo_baixa = dado(j, "cbTipo_baixa");
    f.sacados_id = dado(j, "cbSacado");
    f.rep_id = dado(j, "cbRepresentante");
    f.conta_id = dado(j, "cmbContas");
    f.cli_id = dado(j, "cbCliente");
    // With no option checked, `f.ordem` keeps the default of FiltrosTitulos. The click handler
    // made in MontaPainelFiltros keeps a single option checked, so the order of this loop doesn't
    // matter.
    for (const OpcaoOrdemTitulos& o : OpcoesOrdemTitulos())
        if (const QRadioButton* r = j->findChild<QRadioButton*>(o.controle); r && r->isChecked()) f.ordem = o.ordem;
    // Only opCrescente is read: anything else, the button being absent included, means descending.
    const QRadioButton* crescente = filho<QRadioButton>(j, "opCrescente");
    f.crescente = crescente && crescente->isChecked();
    return f;
}

void CarregaListasTitulos(QWidget* j) {
    auto* cbTipoDoc = filho<QComboBox>(j, "cbTipoDoc");
    auto* txValorTipo = filho<QComboBox>(j, "txValorTipo");
    auto* txMoraTipo = filho<QComboBox>(j, "txMoraTipo");
    auto* cbSacado = filho<QComboBox>(j, "cbSacado");
    auto* cbRepresentante = filho<QComboBox>(j, "cbRepresentante");
    auto* cbTipo_baixa = filho<QComboBox>(j, "cbTipo_baixa");
    auto* cmbContas = filho<QComboBox>(j, "cmbContas");
    auto* cbCliente = filho<QComboBox>(j, "cbCliente");
    filho<QLineEdit>(j, "txValor")->setText(MostraValor(0));
    todosPrimeiro(cbRepresentante);
    for (const ItemLista& i : ItensTipoDoc()) cbTipoDoc->addItem(i.texto, static_cast<int>(i.dado));
    for (const ItemLista& i : ItensComparacaoValor()) {
        txValorTipo->addItem(i.texto, static_cast<int>(i.dado));
        txMoraTipo->addItem(i.texto, static_cast<int>(i.dado));
    }
    todosPrimeiro(cbSacado);
    todosPrimeiro(cbTipo_baixa);
    todosPrimeiro(cmbContas);
    todosPrimeiro(cbCliente);
    try {
        for (const ItemLista& i : CarregaRepresentantesGerenciador(strConn))
            cbRepresentante->addItem(i.texto, id64(i.dado));
        for (const ItemLista& i : CarregaTiposBaixaGerenciador(strConn)) cbTipo_baixa->addItem(i.texto, id64(i.dado));
        for (const ItemLista& i : CarregaContasDestino(strConn)) {
            // Lets the windows repaint during a long fill. User input stays queued, so no click or
            // key can reach the half-filled lists.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cmbContas->addItem(i.texto, id64(i.dado));
        }
        for (const ItemLista& i : CarregaClientesGerenciador(strConn)) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            cbCliente->addItem(i.texto, id64(i.dado));
        }
    } catch (const db::Erro& e) {
        // The lists keep what they had; the window still opens.
        MostraErroBanco(e);
    }
    // Runs after a failed query too, so each list still ends on its first entry.
    for (QComboBox* c :
         {cbTipoDoc, txValorTipo, txMoraTipo, cbCliente, cmbContas, cbRepresentante, cbTipo_baixa, cbSacado})
        c->setCurrentIndex(0);
}

bool TeclaCampoTitulos(QWidget* j, QObject* o, QKeyEvent* k) {
    // A widget in another top-level window, such as an open popup, keeps its keys even though the
    // filter sees them.
    if (auto* w = qobject_cast<QWidget*>(o); w && w->window() != j) return false;
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        auto* inicial = filho<QLineEdit>(j, "txData_Incial");
        auto* final_ = filho<QLineEdit>(j, "txData_final");
        // Leaving the initial date by Tab or mouse adjusts that field alone, in SaiCampoTitulos;
        // only Enter copies it. The final date receives the text already adjusted, so it needs no
        // second pass.
        if (o == inicial) {
            inicial->setText(DiaUtil(inicial->text()));
            final_->setText(inicial->text());
        } else if (o == final_) {
            final_->setText(DiaUtil(final_->text()));
        }
        // Enter is never swallowed, so whatever else the window does with it still happens.
        return false;
    }
    // A key with code 0 passes through, and so does any key aimed at something other than a line
    // edit. For the rest, a filter result of 0 means the character isn't accepted, and true makes
    // Qt drop it before the field sees it.
    qint16 codigo = codigoTecla(k);
    if (codigo == 0 || !qobject_cast<QLineEdit*>(o)) return false;
    for (const char* n : kDatas)
        if (eh(o, n)) return SoNumeros(codigo) == 0;
    for (const char* n : kDigitos)
        if (eh(o, n)) return SoNumeros(codigo) == 0;
    for (const char* n : kValores)
        if (eh(o, n)) return SoValores(codigo) == 0;
    return false;
}

// Called when a field loses the focus. An empty due date stays empty and so sets no limit to the
// search, while the other dates go through DiaUtil even when empty.
void SaiCampoTitulos(QWidget* j, QObject* o) {
    if (auto* e = qobject_cast<QLineEdit*>(o); e && e->window() == j) {
        // The due-date pair keeps an empty field as it is.
        const bool vencimento = eh(o, "txData_Incial") || eh(o, "txData_final");
        for (const char* n : kDatas)
            if (eh(o, n) && !(vencimento && e->text().isEmpty())) e->setText(DiaUtil(e->text()));
    }
    // The search always reads a chosen entry.
    for (const char* n : {"cbCliente", "cbSacado"}) {
        // An editable box reports the loss of focus through its inner line edit, so `o` is
        // compared with both.
        auto* c = filho<QComboBox>(j, n);
        if (c && (o == c || o == c->lineEdit()) &&
            (c->currentIndex() < 0 || c->currentText() != c->itemText(c->currentIndex()))) {
            c->setCurrentIndex(0);
            c->setEditText(c->itemText(0));
        }
    }
}

// Fills `p` with the widgets and returns how much the tabs grew past `abas`. `p` must outlive the
// buttons, because the click handlers of the sort keys keep a reference to it. The layout calls
// mix two row counts: `campo` takes field rows, `periodo` and the plain addWidget calls take grid
// rows.
QSize MontaPainelFiltros(QWidget* corpo, PainelFiltrosTitulos& p, FormaBusca forma, const QRect& abas,
                         const QRect& frame5, const std::function<void()>& esvazia) {
    const bool gerenciador = forma == FormaBusca::Gerenciador;
    // The name is more than a label: the readers and key rules find the widget by it, so renaming
    // it here alone would silently turn its filter into an empty one.
    auto nomeia = [](QWidget* w, const char* nome) { w->setObjectName(QLatin1String(nome)); };
    auto caixa = [&nomeia](QWidget* pai, const char* nome, int largura) {
        auto* e = new QLineEdit(pai);
        nomeia(e, nome);
        e->setFixedWidth(largura);
        return e;
    };
    auto data = [&caixa](QWidget* pai, const char* nome) {
        QLineEdit* e = caixa(pai, nome, 80);
        e->setMaxLength(10);
        return e;
    };
    auto lista = [&nomeia](QWidget* pai, const char* nome, bool digitavel) {
        auto* c = new QComboBox(pai);
        nomeia(c, nome);
        c->setEditable(digitavel);
        // Typed text only looks for an entry; it never becomes one.
        if (digitavel) c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    auto marca = [&nomeia](QWidget* pai, const char* nome, const char* texto) {
        auto* c = new QCheckBox(QString::fromUtf8(texto), pai);
        nomeia(c, nome);
        return c;
    };
    auto rotulo = [](QWidget* pai, const char* texto) { return new QLabel(QString::fromUtf8(texto), pai); };
    // A field with its label above it.
    auto campo = [&rotulo](QGridLayout* g, int linha, int coluna, const char* texto, QWidget* w,
                           QWidget* w2 = nullptr) {
        // Each field row takes two grid rows, the label above the field: `linha` 1 puts the label
        // in grid row 2 and the field in row 3.
        g->addWidget(rotulo(w->parentWidget(), texto), linha * 2, coluna);
        if (!w2) {
            g->addWidget(w, linha * 2 + 1, coluna);
            return;
        }
        auto* par = new QHBoxLayout;
        par->addWidget(w);
        par->addWidget(w2);
        g->addLayout(par, linha * 2 + 1, coluna);
    };
    // "From ... Até ..." with its label above.
    auto periodo = [&rotulo](QGridLayout* g, int linha, int coluna, int colunas, const char* texto, QLineEdit* de,
                             QLineEdit* ate) {
        // `linha` is the grid row itself here, not doubled as in `campo`. A period given row 4
        // therefore lines up with the fields that `campo` places in row 2.
        g->addWidget(rotulo(de->parentWidget(), texto), linha, coluna);
        auto* l = new QHBoxLayout;
        l->addWidget(de);
        l->addWidget(rotulo(de->parentWidget(), "Até"));
        l->addWidget(ate);
        l->addStretch(1);
        g->addLayout(l, linha + 1, coluna, 1, colunas);
    };

    p.SSTab1 = new QTabWidget(corpo);
    nomeia(p.SSTab1, "SSTab1");
    p.SSTab1->setGeometry(abas);

    // "Busca Genérica"
    auto* aba1 = new QWidget;
    auto* l1 = new QVBoxLayout(aba1);
    l1->setContentsMargins(2, 2, 2, 2);
    p.Frame1 = new QGroupBox(QStringLiteral("Procurar"), aba1);
    nomeia(p.Frame1, "Frame1");
    l1->addWidget(p.Frame1);
    QGroupBox* f1 = p.Frame1;
    auto* g1 = new QGridLayout(f1);
    g1->setVerticalSpacing(0);
    g1->setContentsMargins(4, 2, 4, 2);
    p.cbTipoDoc = lista(f1, "cbTipoDoc", false);
    p.txData_Incial = data(f1, "txData_Incial");
    p.txData_final = data(f1, "txData_final");
    p.txDocto = caixa(f1, "txDocto", 90);
    p.txValorTipo = lista(f1, "txValorTipo", false);
    p.txValor = caixa(f1, "txValor", 100);
    p.txOperacao = caixa(f1, "txOperacao", 70);
    p.cbCliente = lista(f1, "cbCliente", true);
    p.cbCliente->setMinimumWidth(220);
    p.cmbContas = lista(f1, "cmbContas", false);
    p.cmbContas->setMinimumWidth(160);
    p.txData_digitacao = data(f1, "txData_digitacao");
    p.txNosso_numero = caixa(f1, "txNosso_numero", 90);
    p.txBaixa_ini = data(f1, "txBaixa_ini");
    p.txBaixa_fim = data(f1, "txBaixa_fim");
    p.txEmissao = data(f1, "txEmissao");
    p.cbSacado = lista(f1, "cbSacado", true);
    p.cbSacado->setMinimumWidth(220);
    p.ckOrfaos = marca(f1, "ckOrfaos", "Apenas Títulos Órfãos");
    p.ckfechado = marca(f1, "ckfechado", "Operações Fechadas");
    p.ckabertas = marca(f1, "ckabertas", "Operações Abertas");
    p.ckBaixa_vencido = marca(f1, "ckBaixa_vencido", "Baixado Vencido");
    p.ckaberto = marca(f1, "ckaberto", "Titulos em aberto");
    p.ckvenc = marca(f1, "ckvenc", "Titulos Vencidos");
    p.ckavenc = marca(f1, "ckavenc", "Titulos a Vencer");
    campo(g1, 0, 0, "Tipo de DOC", p.cbTipoDoc);
    campo(g1, 0, 1, "Venc Inicial", p.txData_Incial);
    campo(g1, 0, 2, "Venc Final", p.txData_final);
    campo(g1, 0, 3, "Docto", p.txDocto);
    campo(g1, 0, 4, "Valor", p.txValorTipo, p.txValor);
    campo(g1, 0, 5, "Operação", p.txOperacao);
    campo(g1, 1, 0, "Cliente", p.cbCliente);
    campo(g1, 1, 1, "Conta:", p.cmbContas);
    campo(g1, 1, 3, "Digitado em:", p.txData_digitacao);
    campo(g1, 1, 4, "Nosso Número:", p.txNosso_numero);
    periodo(g1, 4, 0, 1, "Baixado em", p.txBaixa_ini, p.txBaixa_fim);
    campo(g1, 2, 1, "Emitido em:", p.txEmissao);
    campo(g1, 2, 3, "Sacado:", p.cbSacado);
    int linha = 0;
    // Grid rows 0 to 3 of the last column, beside the two upper field rows.
    for (QCheckBox* c : {p.ckOrfaos, p.ckfechado, p.ckabertas, p.ckBaixa_vencido}) g1->addWidget(c, linha++, 6);
    auto* estados = new QHBoxLayout;
    for (QCheckBox* c : {p.ckaberto, p.ckvenc, p.ckavenc}) estados->addWidget(c);
    estados->addStretch(1);
    // Grid rows 0 to 5 are taken by three field rows, so the state boxes get row 6, across all
    // seven columns.
    g1->addLayout(estados, 6, 0, 1, 7);
    // A taller tab beside it leaves the fields where they are.
    l1->addStretch(1);
    p.SSTab1->addTab(aba1, QStringLiteral("Busca Genérica"));

    // "Opções Adicionais"
    auto* aba2 = new QWidget;
    auto* g2 = new QGridLayout(aba2);
    g2->setVerticalSpacing(0);
    p.cbRepresentante = lista(aba2, "cbRepresentante", false);
    p.cbRepresentante->setMinimumWidth(180);
    p.txMoraTipo = lista(aba2, "txMoraTipo", false);
    p.txMora = caixa(aba2, "txMora", 90);
    auto* cheque = new QGroupBox(QStringLiteral("Opções de Cheque"), aba2);
    nomeia(cheque, "Frame3");
    auto* gc = new QGridLayout(cheque);
    gc->setVerticalSpacing(0);
    p.txbanco = caixa(cheque, "txbanco", 50);
    p.txagencia = caixa(cheque, "txagencia", 50);
    p.txcmp = caixa(cheque, "txcmp", 50);
    p.txCnc7 = caixa(cheque, "txCnc7", 70);
    campo(gc, 0, 0, "Banco", p.txbanco);
    campo(gc, 0, 1, "Agência", p.txagencia);
    campo(gc, 0, 2, "CMP", p.txcmp);
    campo(gc, 0, 3, "CNC 7", p.txCnc7);
    p.txDigitacao_id = caixa(aba2, "txDigitacao_id", 90);
    p.txCustodia = caixa(aba2, "txCustodia", 90);
    p.txData_tr_ini = data(aba2, "txData_tr_ini");
    p.txData_tr_fim = data(aba2, "txData_tr_fim");
    p.cbTipo_baixa = lista(aba2, "cbTipo_baixa", false);
    p.TxOperacao_data_2_ini = data(aba2, "TxOperacao_data_2_ini");
    p.TxOperacao_data_2_fim = data(aba2, "TxOperacao_data_2_fim");
    p.txObs = caixa(aba2, "txObs", 260);
    p.ckRecompra = marca(aba2, "ckRecompra", "Recomprado");
    p.ckProrrogado = marca(aba2, "ckProrrogado", "Prorrogado");
    p.ckSubstituido = marca(aba2, "ckSubstituido", "Substituido");
    p.ckNNausente = marca(aba2, "ckNNausente", "Nosso Número Ausente");
    p.ckDevolvido = marca(aba2, "ckDevolvido", "Cheque Devolvido");
    p.ckProtesto = marca(aba2, "ckProtesto", "Em Protesto");
    p.ckEstornado = marca(aba2, "ckEstornado", "Estornado");
    // In the checking window `p.Check1` stays null, and the loop that places the boxes skips it.
    if (gerenciador) p.Check1 = marca(aba2, "Check1", "Substituto");
    campo(g2, 0, 0, "Vinculado ao Representante", p.cbRepresentante);
    campo(g2, 0, 1, "Valor da Mora", p.txMoraTipo, p.txMora);
    // Two grid rows high, the same as one field row, so the group stands level with the fields to
    // its left.
    g2->addWidget(cheque, 0, 2, 2, 2);
    campo(g2, 1, 0, "Identificador Interno", p.txDigitacao_id);
    campo(g2, 1, 1, "Custódia (R$)", p.txCustodia);
    periodo(g2, 4, 0, 1, "Transferido em", p.txData_tr_ini, p.txData_tr_fim);
    campo(g2, 2, 1, "Com o Tipo de baixa:", p.cbTipo_baixa);
    periodo(g2, 4, 2, 2, "Op. Realizada em", p.TxOperacao_data_2_ini, p.TxOperacao_data_2_fim);
    auto* obs = new QHBoxLayout;
    obs->addWidget(rotulo(aba2, "Observação"));
    obs->addWidget(p.txObs);
    obs->addStretch(1);
    // Row 6 follows the three field rows. Row 7 is left for the sort frame of the checking window,
    // and row 8 takes the spare height.
    g2->addLayout(obs, 6, 0, 1, 3);
    linha = 0;
    for (QCheckBox* c : {p.ckRecompra, p.ckProrrogado, p.ckSubstituido, p.ckNNausente}) g2->addWidget(c, linha++, 4);
    linha = 0;
    for (QCheckBox* c : {p.ckDevolvido, p.ckProtesto, p.ckEstornado, p.Check1})
        if (c) g2->addWidget(c, linha++, 5);
    g2->setRowStretch(8, 1);
    p.SSTab1->addTab(aba2, QStringLiteral("Opções Adicionais"));

    // The further sort keys: a tab of their own in the manager, a frame below the other
    // options in the checking window; the slow ones in "Tempo Elevado".
    QWidget* ordens = nullptr;
    // The manager's page has no parent until addTab takes it further down; in the checking window
    // the group box belongs to the second tab from the start.
    if (gerenciador) {
        ordens = new QWidget;
    } else {
        ordens = new QGroupBox(QStringLiteral("Ordenar Por"), aba2);
        nomeia(ordens, "FrameOrdem");
        g2->addWidget(ordens, 7, 0, 1, 6);
    }
    auto* g3 = new QGridLayout(ordens);
    g3->setVerticalSpacing(0);
    auto* tempo = new QGroupBox(QStringLiteral("Tempo Elevado"), ordens);
    nomeia(tempo, "Frame4");
    auto* gt = new QVBoxLayout(tempo);
    p.Frame5 = new QGroupBox(QStringLiteral("Opções de Busca e Relatórios"), corpo);
    nomeia(p.Frame5, "Frame5");
    p.Frame5->setGeometry(frame5);
    auto* g5 = new QGridLayout(p.Frame5);
    constexpr int porColuna = 5;
    int naAba = 0;
    int principais = 0;
    for (const OpcaoOrdemTitulos& o : OpcoesOrdemTitulos()) {
        auto* r = new QRadioButton(o.legenda);
        // LeFiltrosTitulos looks the option up by this same `controle`, so both sides follow
        // OpcoesOrdemTitulos().
        r->setObjectName(o.controle);
        // In three containers: each option clears the other nineteen itself.
        r->setAutoExclusive(false);
        // The main keys run two to a row: the fourth has index 3 and lands in row 1, column 1. The
        // others run down columns of five: index 7 lands in row 2, column 1.
        switch (o.grupo) {
        case GrupoOrdem::Principal: g5->addWidget(r, principais / 2, principais % 2); ++principais; break;
        case GrupoOrdem::OrdenarPor: g3->addWidget(r, naAba % porColuna, naAba / porColuna); ++naAba; break;
        case GrupoOrdem::TempoElevado: gt->addWidget(r); break;
        }
        // The checking window never offers the settlement date.
        if (!gerenciador && o.ordem == OrdemTitulos::Baixa) r->hide();
        // A hidden option is listed as well, which keeps this list in step with
        // OpcoesOrdemTitulos().
        p.opcoesOrdem << r;
        // Without auto-exclusion a click on the checked option would uncheck it, so the loop
        // checks `r` again as well as clearing the rest. setChecked doesn't emit `clicked`, so the
        // handler doesn't call itself.
        QObject::connect(r, &QRadioButton::clicked, corpo, [&p, r, esvazia] {
            for (QRadioButton* outra : p.opcoesOrdem) outra->setChecked(outra == r);
            esvazia();
        });
    }
    // Rounds up to whole columns: 7 options give (7 + 4) / 5 = 2, and the "Tempo Elevado" group
    // goes into the next column, index 2.
    const int colunasOrdem = (naAba + porColuna - 1) / porColuna;
    g3->addWidget(tempo, 0, colunasOrdem, std::min(porColuna, 3), 1);
    // Room the panel gains goes beside the options, not into them.
    g3->setColumnStretch(colunasOrdem + 1, 1);
    if (gerenciador) p.SSTab1->addTab(ordens, QStringLiteral("Ordenar Por"));
    p.SSTab1->setCurrentIndex(0);

    p.opCrescente = new QRadioButton(QStringLiteral("Crescente"), p.Frame5);
    nomeia(p.opCrescente, "opCrescente");
    p.opDecrescente = new QRadioButton(QStringLiteral("Decrescente"), p.Frame5);
    nomeia(p.opDecrescente, "opDecrescente");
    // The group makes the two directions exclude each other and keeps them apart from the main
    // sort keys, which sit in the same Frame5.
    auto* direcao = new QButtonGroup(p.Frame5);
    direcao->addButton(p.opCrescente);
    direcao->addButton(p.opDecrescente);
    g5->addWidget(p.opCrescente, 0, 2);
    g5->addWidget(p.opDecrescente, 1, 2);
    p.cmdBusca = new QPushButton(QStringLiteral("&Buscar Títulos"), p.Frame5);
    nomeia(p.cmdBusca, "cmdBusca");
    g5->addWidget(p.cmdBusca, 0, 3, 2, 1);
    // Setting the defaults from code doesn't emit `clicked`, so `esvazia` isn't called while the
    // window is still being built.
    p.opcoesOrdem.front()->setChecked(true);
    p.opDecrescente->setChecked(true);

    // `clicked` answers to the user alone; a box set from code leaves the list as it is.
    for (QCheckBox* c : {p.ckaberto, p.ckavenc, p.ckvenc}) QObject::connect(c, &QCheckBox::clicked, corpo, esvazia);
    for (QRadioButton* r : {p.opCrescente, p.opDecrescente}) QObject::connect(r, &QRadioButton::clicked, corpo, esvazia);

    // The key filters hold for pasted and dropped text too.
    for (QLineEdit* e : {p.txData_Incial, p.txData_final, p.txBaixa_ini, p.txBaixa_fim, p.txData_digitacao,
                         p.txEmissao, p.txData_tr_ini, p.txData_tr_fim, p.TxOperacao_data_2_ini,
                         p.TxOperacao_data_2_fim, p.txOperacao, p.txDigitacao_id, p.txbanco, p.txagencia, p.txcmp})
        ValidaTeclas(e, TeclasAceitas::Numeros);
    for (QLineEdit* e : {p.txValor, p.txMora, p.txCustodia}) ValidaTeclas(e, TeclasAceitas::Valores);

    // The tabs take the room their captions need, at least the design's; Frame5 moves
    // down by as much.
    const QSize tamanho = p.SSTab1->sizeHint().expandedTo(p.SSTab1->size());
    // Never negative, as `tamanho` is at least the design size. If the tabs were set to 706 x 201
    // and need 720 x 230, the gain is 14 x 29 and Frame5 moves down 29 pixels. This has to come
    // after all pages are added, because the size hint depends on them.
    const QSize ganho = tamanho - p.SSTab1->size();
    p.SSTab1->resize(tamanho);
    p.Frame5->move(p.Frame5->x(), p.Frame5->y() + ganho.height());
    p.Frame5->resize(p.Frame5->size().expandedTo(p.Frame5->sizeHint()));
    return ganho;
}

// Works on key release, while the key filter works on key press. Once the key is a lookup key of
// the box the result is true, even when nothing was picked or the query failed.
bool TeclaBuscaTitulos(PainelFiltrosTitulos& p, FormaBusca forma, QObject* o, QKeyEvent* k) {
    auto em = [o](QComboBox* c) { return o == c || o == c->lineEdit(); };
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    const bool teclaCliente = forma == FormaBusca::Gerenciador ? k->key() == Qt::Key_F2 : enter;
    const bool cliente = teclaCliente && em(p.cbCliente);
    if (!cliente && !(enter && em(p.cbSacado))) return false;
    QComboBox* caixa = cliente ? p.cbCliente : p.cbSacado;
    try {
        // The text typed so far goes to the picker as its starting search. An empty result means
        // that there is no entry to select, and the box is left alone.
        const std::optional<ItemLista> i =
            cliente ? ClienteEscolhido(strConn, BuscaCliente(caixa->currentText(), QString()))
                    : SacadoEscolhido(strConn, BuscaSacado(caixa->currentText(), QString()).toLongLong());
        if (i) {
            caixa->addItem(i->texto, id64(i->dado));
            caixa->setCurrentIndex(caixa->count() - 1);
            p.cmdBusca->setFocus();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
    }
    return true;
}

bool EventoPainelTitulos(QWidget* janela, PainelFiltrosTitulos& p, FormaBusca forma, const QTableView* vg1,
                         Moeda& total, bool fechada, bool& saindo, QObject* o, QEvent* e) {
    // A key press ends here whatever the answer, so the lookups and list keys act once, on
    // release.
    if (e->type() == QEvent::KeyPress) return TeclaCampoTitulos(janela, o, static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The list keys come first; a key they take isn't offered to the lookups.
        return TeclaListaComTotal(vg1, total, k) || TeclaBuscaTitulos(p, forma, o, k);
    }
    if (e->type() == QEvent::FocusOut && !fechada && !saindo && saidaDeVerdade(e)) {
        // The date rule may show a message, which takes the focus again.
        saindo = true;
        SaiCampoTitulos(janela, o);
        saindo = false;
    }
    return false;
}

}  // namespace quelvar
