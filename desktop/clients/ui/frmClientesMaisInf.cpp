/*
 * Edits a client's further data on three tab pages that are saved one by one. The constructor
 * builds the pages, sets the key and leaving rules of the fields and then watches them for typing;
 * Carregamaisinf() fills all pages from LeMaisInf(). Each "Salvar" passes the whole of leCampos()
 * to its own save function and gives the result to aposGravar(). The set paginasDigitadas_ ties
 * this together: typing adds a page, a successful save removes it, and the question before closing
 * depends on whether the set is empty.
 */
#include "frmClientesMaisInf.h"

#include "banco.h"
#include "campos_cliente.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmHeader.h"
#include "mais_informacoes.h"
#include "menu.h"
#include "prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelvar {
namespace {

// Inside a dialog push buttons are auto-default, so Enter in a field could click one. Turning that
// off leaves saving to a deliberate press of the button.
QPushButton* salvar(QWidget* pai, const char* nome) {
    auto* b = new QPushButton(QStringLiteral("Salvar"), pai);
    b->setObjectName(QLatin1String(nome));
    b->setAutoDefault(false);
    return b;
}

QCheckBox* marca(QWidget* pai, const char* nome, const QString& texto) {
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(QLatin1String(nome));
    return c;
}

// Object names count from 1 while the arrays count from 0: base "txfornec", i = 0 and suffix
// "_fone" give "txfornec1_fone". The byte array is local, so its pointer is good only for the
// duration of the NovaCaixa() call.
QLineEdit* numerado(QWidget* pai, const char* base, int i, const char* sufixo = "") {
    const QByteArray nome = QByteArray(base) + QByteArray::number(i + 1) + sufixo;
    return NovaCaixa(pai, nome.constData());
}

// Amount fields: value keys, and money form on leaving them.
void campoMoeda(QLineEdit* e, bool seleciona) {
    if (seleciona) SelecionaAoEntrar(e);
    FiltraTeclas(e, TeclasCampo::Valores);
    // Unlike the date fields below, an empty amount is handed to the rewriting function too.
    AoSair(e, [e] { e->setText(ReescreveMoeda(e->text())); });
}

// An empty date is left alone on leaving, so a date that is not known can be passed over without
// NormalizaData() seeing it.
void campoData(QLineEdit* e) {
    FiltraTeclas(e, TeclasCampo::Numeros);
    AoSair(e, [e] {
        if (!e->text().isEmpty()) e->setText(NormalizaData(e->text()));
    });
}

}  // namespace

frmClientesMaisInf::frmClientesMaisInf() : JanelaFicha(&MaisInfClienteAberto) {
    setWindowTitle(QStringLiteral("Outras Informações:"));
    auto* raiz = new QVBoxLayout(this);
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    raiz->addWidget(SSTab1);

    // ---- "Histórico"
    auto* p1 = new QWidget;
    auto* v1 = new QVBoxLayout(p1);
    auto* historico = new QGroupBox(QStringLiteral("Histórico da Empresa"), p1);
    v1->addWidget(historico);
    auto* g1 = new QGridLayout(historico);
    txfundac_dt = NovaCaixa(historico, "txfundac_dt");
    txFundac_reg = NovaCaixa(historico, "txFundac_reg");
    txUlt_alt_dt = NovaCaixa(historico, "txUlt_alt_dt");
    txult_alt_reg = NovaCaixa(historico, "txult_alt_reg");
    txcs_ini = NovaCaixa(historico, "txcs_ini");
    txcs_atual = NovaCaixa(historico, "txcs_atual");
    ckme_epp = marca(historico, "ckme_epp", QStringLiteral("ME / EPP"));
    txConstituicao = NovaCaixa(historico, "txConstituicao");
    txramo_atividade = NovaCaixa(historico, "txramo_atividade");
    PoeComRotulo(g1, 0, 0, QStringLiteral("Fundada em:"), txfundac_dt);
    PoeComRotulo(g1, 0, 1, QStringLiteral("Sob Reg. nº"), txFundac_reg);
    PoeComRotulo(g1, 0, 2, QStringLiteral("Ult. Alterac."), txUlt_alt_dt);
    PoeComRotulo(g1, 0, 3, QStringLiteral("Sob registro nº"), txult_alt_reg);
    PoeComRotulo(g1, 1, 0, QStringLiteral("Capital social Inicial"), txcs_ini);
    PoeComRotulo(g1, 1, 1, QStringLiteral("Capital social atual"), txcs_atual);
    g1->addWidget(ckme_epp, 3, 2);
    PoeComRotulo(g1, 2, 0, QStringLiteral("Forma de Constituição"), txConstituicao, 2);
    PoeComRotulo(g1, 2, 2, QStringLiteral("Ramo de Atividade"), txramo_atividade, 2);
    g1->addWidget(new QLabel(QStringLiteral("Fornecedores")), 6, 0, 1, 2);
    g1->addWidget(new QLabel(QStringLiteral("Telefone")), 6, 2);
    g1->addWidget(new QLabel(QStringLiteral("Contato")), 6, 3);
    // Supplier i sits on row 7 + i, so the three take rows 7 to 9 under the headings on row 6. The
    // name spans two columns, as its heading does, which keeps phone and contact under theirs.
    for (int i = 0; i < 3; ++i) {
        txfornec[i] = numerado(historico, "txfornec", i);
        txfornec_fone[i] = numerado(historico, "txfornec", i, "_fone");
        txfornec_contato[i] = numerado(historico, "txfornec", i, "_contato");
        g1->addWidget(txfornec[i], 7 + i, 0, 1, 2);
        g1->addWidget(txfornec_fone[i], 7 + i, 2);
        g1->addWidget(txfornec_contato[i], 7 + i, 3);
    }
    txVendas = NovaCaixa(historico, "txVendas");
    txvendas_a_vista = NovaCaixa(historico, "txvendas_a_vista");
    txvendas_a_prazo = NovaCaixa(historico, "txvendas_a_prazo");
    txvendas_prazo = NovaCaixa(historico, "txvendas_prazo");
    PoeComRotulo(g1, 5, 0, QStringLiteral("Vendas (6 Últimos Meses)"), txVendas);
    PoeComRotulo(g1, 5, 1, QStringLiteral("Sendo % a vista"), txvendas_a_vista);
    PoeComRotulo(g1, 5, 2, QStringLiteral("% a prazo"), txvendas_a_prazo);
    PoeComRotulo(g1, 5, 3, QStringLiteral("pelo prazo de:"), txvendas_prazo);
    g1->addWidget(new QLabel(QStringLiteral("Dias")), 11, 4);
    cmdSave = salvar(p1, "cmdSave");
    v1->addWidget(cmdSave, 0, Qt::AlignRight);
    // p1 was created without a parent; addTab() gives it to the tab widget, which then owns it and
    // its fields. The order of the addTab() calls also fixes the indexes 0, 1 and 2 that the save
    // handlers pass to SSTab1->widget(), so moving a tab means changing those too.
    SSTab1->addTab(p1, QStringLiteral("Histórico"));

    // ---- "Participações e Patrimônio"
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    auto* participacoes = new QGroupBox(QStringLiteral("Participações"), p2);
    v2->addWidget(participacoes);
    auto* g2 = new QGridLayout(participacoes);
    g2->addWidget(new QLabel(QStringLiteral("Empresas onde participam Sócios / Cônjugues")), 0, 0, 1, 2);
    g2->addWidget(new QLabel(QStringLiteral("CNPJ")), 0, 2);
    g2->addWidget(new QLabel(QStringLiteral("Part %")), 0, 3);
    // Holding i takes row 1 + i, below the headings on row 0. Its three boxes are named like
    // "txpart1", "txpart1_cnpj" and "txpart1_part".
    for (int i = 0; i < 3; ++i) {
        txpart[i] = numerado(participacoes, "txpart", i);
        txpart_cnpj[i] = numerado(participacoes, "txpart", i, "_cnpj");
        txpart_part[i] = numerado(participacoes, "txpart", i, "_part");
        g2->addWidget(txpart[i], 1 + i, 0, 1, 2);
        g2->addWidget(txpart_cnpj[i], 1 + i, 2);
        g2->addWidget(txpart_part[i], 1 + i, 3);
    }
    txdeclarado = NovaCaixa(participacoes, "txdeclarado");
    txdeclarado_rg = NovaCaixa(participacoes, "txdeclarado_rg");
    txconferido = NovaCaixa(participacoes, "txconferido");
    txconferido_rg = NovaCaixa(participacoes, "txconferido_rg");
    txdeclarado_data = NovaCaixa(participacoes, "txdeclarado_data");
    // These five fields do not fit the four columns of g2, so they get a grid of their own. It
    // spans all four columns on row 4, just under the last holding on row 3, and its column widths
    // do not disturb the table above.
    auto* g2b = new QGridLayout;
    g2->addLayout(g2b, 4, 0, 1, 4);
    PoeComRotulo(g2b, 0, 0, QStringLiteral("Declarado por:"), txdeclarado);
    PoeComRotulo(g2b, 0, 1, QStringLiteral("RG:"), txdeclarado_rg);
    PoeComRotulo(g2b, 0, 2, QStringLiteral("Conferido por:"), txconferido);
    PoeComRotulo(g2b, 0, 3, QStringLiteral("RG"), txconferido_rg);
    PoeComRotulo(g2b, 0, 4, QStringLiteral("Data"), txdeclarado_data);
    auto* patrimonio = new QGroupBox(QStringLiteral("Patrimônio"), p2);
    v2->addWidget(patrimonio);
    auto* g3 = new QGridLayout(patrimonio);
    tximoveis = NovaCaixa(patrimonio, "tximoveis");
    txveiculos = NovaCaixa(patrimonio, "txveiculos");
    txestoque = NovaCaixa(patrimonio, "txestoque");
    txalugueis = NovaCaixa(patrimonio, "txalugueis");
    txseguros = NovaCaixa(patrimonio, "txseguros");
    txsalarios = NovaCaixa(patrimonio, "txsalarios");
    txoutros = NovaCaixa(patrimonio, "txoutros");
    PoeComRotulo(g3, 0, 0, QStringLiteral("Imóveis"), tximoveis);
    PoeComRotulo(g3, 0, 1, QStringLiteral("Veículos"), txveiculos);
    PoeComRotulo(g3, 0, 2, QStringLiteral("Estoque"), txestoque);
    PoeComRotulo(g3, 0, 3, QStringLiteral("Aluguéis"), txalugueis);
    PoeComRotulo(g3, 1, 0, QStringLiteral("Seguros"), txseguros);
    PoeComRotulo(g3, 1, 1, QStringLiteral("Salários"), txsalarios);
    PoeComRotulo(g3, 1, 2, QStringLiteral("Outros"), txoutros);
    Command1 = salvar(p2, "Command1");
    v2->addWidget(Command1, 0, Qt::AlignRight);
    SSTab1->addTab(p2, QStringLiteral("Participações e Patrimônio"));

    // ---- "Patr. e Inf. Bancárias"
    auto* p3 = new QWidget;
    auto* g4 = new QGridLayout(p3);
    txlimite_legal = NovaCaixa(p3, "txlimite_legal");
    txlimite_operac = NovaCaixa(p3, "txlimite_operac");
    txlimite_titulo = NovaCaixa(p3, "txlimite_titulo");
    PoeComRotulo(g4, 0, 0, QStringLiteral("Limite Legal: "), txlimite_legal);
    PoeComRotulo(g4, 0, 1, QStringLiteral("Limite Operacional:"), txlimite_operac);
    PoeComRotulo(g4, 0, 2, QStringLiteral("Titulo:"), txlimite_titulo);
    txrestricoes = new QPlainTextEdit(p3);
    txrestricoes->setObjectName(QStringLiteral("txrestricoes"));
    PoeComRotulo(g4, 1, 0, QStringLiteral("Restrições"), txrestricoes, 2);
    auto* docs = new QVBoxLayout;
    docs->addWidget(new QLabel(QStringLiteral("Documentos Apresentados")));
    ckdocs_cont_social = marca(p3, "ckdocs_cont_social", QStringLiteral("Contrato Social"));
    ckdocs_alterac = marca(p3, "ckdocs_alterac", QStringLiteral("Alterações"));
    ckdocs_cnpj = marca(p3, "ckdocs_cnpj", QStringLiteral("Cartão CNPJ"));
    for (QCheckBox* c : {ckdocs_cont_social, ckdocs_alterac, ckdocs_cnpj}) docs->addWidget(c);
    // The stretch takes the spare height, so the check boxes stay together at the top of their
    // column instead of spreading over it.
    docs->addStretch();
    g4->addLayout(docs, 2, 2, 2, 1);
    Command2 = salvar(p3, "Command2");
    g4->addWidget(Command2, 4, 2, Qt::AlignRight);
    SSTab1->addTab(p3, QStringLiteral("Patr. e Inf. Bancárias"));

    // The sales fields start at 0. They are also among the fields set up below to select their
    // content on entry, so the first key typed replaces the 0 instead of being added to it.
    for (QLineEdit* e : {txVendas, txvendas_a_vista, txvendas_a_prazo, txvendas_prazo}) e->setText(QStringLiteral("0"));

    for (QLineEdit* e : {txcs_ini, txcs_atual, txVendas, tximoveis, txveiculos, txestoque, txalugueis, txseguros,
                         txsalarios, txoutros})
        campoMoeda(e, true);
    // The limits get the same keys and money form as the amounts above, but entering them does not
    // select their content.
    for (QLineEdit* e : {txlimite_legal, txlimite_operac, txlimite_titulo}) campoMoeda(e, false);
    for (QLineEdit* e : {txvendas_a_vista, txvendas_a_prazo, txvendas_prazo}) {
        SelecionaAoEntrar(e);
        FiltraTeclas(e, TeclasCampo::Numeros);
    }
    for (QLineEdit* e : {txfundac_dt, txUlt_alt_dt, txdeclarado_data}) campoData(e);
    // The shares are percentages, so they take the value keys without being rewritten in money
    // form on leaving.
    for (QLineEdit* e : txpart_part) FiltraTeclas(e, TeclasCampo::Valores);
    for (QLineEdit* e : txpart_cnpj) {
        AoSair(e, [e] {
            // An accepted CNPJ ends the matter here. A refused one is wiped and the cursor is put
            // back in the same box, so the number has to be typed again.
            if (ConfereCnpjParticipacao(e->text())) return;
            e->clear();
            e->setFocus();
        });
    }

    // Has to run after all fields exist: findChildren() searches the page as it is now, including
    // the group boxes inside it, and a field created later would not be watched.
    for (QWidget* pagina : {p1, p2, p3}) {
        // The page is captured by value, so each page gets its own handler. Being a set, it holds
        // a page once however many keys are pressed.
        const auto digitou = [this, pagina] { paginasDigitadas_.insert(pagina); };
        // textEdited, unlike textChanged, is not sent by setText(), and clicked is not sent by
        // setChecked(). Filling the fields from a record therefore does not count as typing, which
        // it would with textChanged or toggled.
        for (QLineEdit* e : pagina->findChildren<QLineEdit*>()) connect(e, &QLineEdit::textEdited, this, digitou);
        for (QCheckBox* c : pagina->findChildren<QCheckBox*>()) connect(c, &QCheckBox::clicked, this, digitou);
    }
    // A plain text edit has no textEdited signal, and textChanged also comes from setPlainText().
    // The focus test is what separates typing from loading here.
    connect(txrestricoes, &QPlainTextEdit::textChanged, this, [this, p3] {
        if (txrestricoes->hasFocus()) paginasDigitadas_.insert(p3);
    });
    // The condition is a function and not a value, so it looks at the set as it stands when it is
    // called, after any typing and saving.
    PerguntaAntesDeFechar(this, kPerguntaDescartar, [this] { return !paginasDigitadas_.isEmpty(); });

    connect(cmdSave, &QPushButton::clicked, this, &frmClientesMaisInf::cmdSave_Click);
    connect(Command1, &QPushButton::clicked, this, &frmClientesMaisInf::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &frmClientesMaisInf::Command2_Click);
}

void frmClientesMaisInf::Carregamaisinf() {
    // Comes before the read because LeMaisInf() needs the client id that the window takes from the
    // hub.
    identificaPeloHub();
    for (const char* item : {"mnuclieFicha", "mnuCliAltera", "mnufechar"}) HabilitaItemMenu(QString::fromLatin1(item), true);
    MaisInfCarregada c;
    try {
        c = LeMaisInf(strConn, clienteId());
    } catch (const db::Erro& e) {
        prompter().mensagem(e.texto(), Botoes::Ok, Icone::Critico, QString());
        // Leaves before any field is written, so a failed read does not half-fill the window.
        return;
    }
    const DadosMaisInf& d = c.dados;
    // The pairs point into d, itself a reference into c, so nothing is copied and c must outlive
    // the loop. A new plain text field needs a line here and one in leCampos(), or it is shown
    // without being saved or the reverse.
    const std::pair<QLineEdit*, const QString*> caixas[] = {
        {txfundac_dt, &d.fundac_dt},
        {txUlt_alt_dt, &d.ult_alt_dt},
        {txFundac_reg, &d.fundac_reg},
        {txult_alt_reg, &d.ult_alt_reg},
        {txcs_ini, &d.cs_ini},
        {txcs_atual, &d.cs_atual},
        {txConstituicao, &d.constituicao},
        {txramo_atividade, &d.ramo_atividade},
        {txVendas, &d.vendas},
        {txvendas_a_vista, &d.vendas_a_vista},
        {txvendas_a_prazo, &d.vendas_a_prazo},
        {txvendas_prazo, &d.vendas_prazo},
        {txdeclarado, &d.declarado},
        {txdeclarado_rg, &d.declarado_rg},
        {txconferido, &d.conferido},
        {txconferido_rg, &d.conferido_rg},
        {txdeclarado_data, &d.declarado_data},
        {tximoveis, &d.imoveis},
        {txestoque, &d.estoque},
        {txveiculos, &d.veiculos},
        {txalugueis, &d.alugueis},
        {txseguros, &d.seguros},
        {txsalarios, &d.salarios},
        {txoutros, &d.outros},
        {txlimite_legal, &d.limite_legal},
        {txlimite_operac, &d.limite_operac},
        {txlimite_titulo, &d.limite_titulo},
    };
    for (const auto& [caixa, texto] : caixas) EscreveCaixa(caixa, *texto);
    if (c.marcaMeEpp) ckme_epp->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        EscreveCaixa(txfornec[i], d.fornecedores[i].nome);
        EscreveCaixa(txfornec_fone[i], d.fornecedores[i].fone);
        EscreveCaixa(txfornec_contato[i], d.fornecedores[i].contato);
        EscreveCaixa(txpart[i], d.participacoes[i].nome);
        // With its flag off, the box keeps the text it already had. The ME / EPP box above works
        // alike: it is ticked when marcaMeEpp is set and otherwise left untouched.
        if (c.escreveCnpj[i]) EscreveCaixa(txpart_cnpj[i], d.participacoes[i].cnpj);
        if (c.escrevePart[i]) EscreveCaixa(txpart_part[i], d.participacoes[i].part);
    }
    ckdocs_cont_social->setChecked(d.docs_cont_social);
    ckdocs_alterac->setChecked(d.docs_alterac);
    ckdocs_cnpj->setChecked(d.docs_cnpj);
    // setPlainText() also resets the undo history, so Ctrl+Z cannot bring back text from before
    // the load.
    txrestricoes->setPlainText(d.restricoes);
}

// Reads all three pages whichever button was pressed, and the save function called with the result
// takes what belongs to its page. Text typed on another page is thus passed along, but that page
// stays marked as unsaved.
DadosMaisInf frmClientesMaisInf::leCampos() const {
    DadosMaisInf d;
    d.fundac_dt = txfundac_dt->text();
    d.fundac_reg = txFundac_reg->text();
    d.ult_alt_dt = txUlt_alt_dt->text();
    d.ult_alt_reg = txult_alt_reg->text();
    d.cs_ini = txcs_ini->text();
    d.cs_atual = txcs_atual->text();
    d.me_epp = ckme_epp->isChecked();
    d.constituicao = txConstituicao->text();
    d.ramo_atividade = txramo_atividade->text();
    for (int i = 0; i < 3; ++i) {
        // The values are matched to the members by position: name, phone, contact, then name,
        // CNPJ, share. All are strings, so a swapped pair would compile and store data under the
        // wrong member.
        d.fornecedores[i] = {txfornec[i]->text(), txfornec_fone[i]->text(), txfornec_contato[i]->text()};
        d.participacoes[i] = {txpart[i]->text(), txpart_cnpj[i]->text(), txpart_part[i]->text()};
    }
    d.vendas = txVendas->text();
    d.vendas_a_vista = txvendas_a_vista->text();
    d.vendas_a_prazo = txvendas_a_prazo->text();
    d.vendas_prazo = txvendas_prazo->text();
    d.declarado = txdeclarado->text();
    d.declarado_rg = txdeclarado_rg->text();
    d.conferido = txconferido->text();
    d.conferido_rg = txconferido_rg->text();
    d.declarado_data = txdeclarado_data->text();
    d.imoveis = tximoveis->text();
    d.veiculos = txveiculos->text();
    d.estoque = txestoque->text();
    d.alugueis = txalugueis->text();
    d.seguros = txseguros->text();
    d.salarios = txsalarios->text();
    d.outros = txoutros->text();
    d.limite_legal = txlimite_legal->text();
    d.limite_operac = txlimite_operac->text();
    d.limite_titulo = txlimite_titulo->text();
    d.restricoes = txrestricoes->toPlainText();
    d.docs_cont_social = ckdocs_cont_social->isChecked();
    d.docs_alterac = ckdocs_alterac->isChecked();
    d.docs_cnpj = ckdocs_cnpj->isChecked();
    return d;
}

// Handles the two parts of a result separately: gravado clears the mark of this page alone, and
// campo, when not empty, names the field that gets the cursor.
void frmClientesMaisInf::aposGravar(const ResultadoMaisInf& r, QWidget* pagina) {
    if (r.gravado) paginasDigitadas_.remove(pagina);
    if (r.campo.isEmpty()) return;
    // The lookup goes by object name, so the names given in the constructor must match those that
    // the save functions report. A campo of "txpart2_cnpj" would focus the CNPJ of the second
    // holding; a name that is not found is ignored.
    if (auto* w = findChild<QWidget*>(r.campo)) w->setFocus();
}

// The save runs first, and its result decides whether page 0, the first tab added, loses its mark.
// If the save does not report success, the page stays marked and closing can still ask about it.
void frmClientesMaisInf::cmdSave_Click() {
    aposGravar(SalvaHistorico(strConn, clienteId(), leCampos()), SSTab1->widget(0));
}
void frmClientesMaisInf::Command1_Click() {
    aposGravar(SalvaParticipacoes(strConn, clienteId(), leCampos()), SSTab1->widget(1));
}
// Index 2 is the limits and documents page. Saving it leaves the marks of the other two pages in
// place, so their typing still counts as unsaved.
void frmClientesMaisInf::Command2_Click() {
    aposGravar(SalvaBancarias(strConn, clienteId(), leCampos()), SSTab1->widget(2));
}

}  // namespace quelvar
