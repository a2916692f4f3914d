/*
 * Builds the report chooser, fits its options to the manager window's current state and starts the
 * report picked. The constructor makes the widgets, fills the lists and then enables the options;
 * from there on the signals of the options and of cbRelat keep the print button in step with
 * metodoEscolhido. A click turns the choice into a method name, calls it through RegistroAlvos and
 * unloads the window. The manager is read by name through helper functions, so no pointer to it is
 * kept. Relatorio is a separate path that gathers the field lists and the manager's grid for the
 * working copy.
 */
#include "frm_procura_oper_aux.h"

#include "alvos.h"
#include "apoio_escolha.h"
#include "datas.h"
#include "frmRelatorioHTML.h"
#include "janelas.h"
#include "relatorios_mdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <span>

namespace quelvar {
namespace {

const QString kGerenciador = QStringLiteral("frm_procura_oper");
const QString kPrefixo = QStringLiteral("frmRelatorioHTML.");

// One special report: texto is the UTF-8 caption shown in cbRelat, item the number stored as that
// entry's data, metodo the target name without its prefix. The lookup goes by the number, so it
// does not depend on the position in the list.
struct Especial {
    const char* texto;
    // A number may repeat only when it leads to the same method, as the two entries with 1 do,
    // because metodoDoItem stops at the first match. The value 2 is also tested in
    // cbRelat_LostFocus and Relatorio.
    int item;
    const char* metodo;
};

// The special reports, in the list's order; the last four go with the manager's order.
const Especial kSempre[] = {
    {"OP Contabilidade RS", 1, "Relatorio_operacoesRS"},
    {"OP Contabilidade de São Paulo - Capital", 1, "Relatorio_operacoesRS"},
    {"Relatório ISS, Ad Val, Desagio", 2, "Relatorio_operacoes_cliente_iss_des_adv"},
    {"Relatório ISS, Ad Val, Desagio (Sem Agrupamento e Soma)", 5, "Relatorio_operacoes_cliente_iss_des_adv_sa"},
    {"OP Contabilidade RS (Ord. Cliente)", 3, "Relatorio_operacoes_RS_cliente"},
    {"OP Contabilidade RS (Ord. Data)", 4, "Relatorio_operacoes_RS_venc"},
    {"Relatório Fator, Despesas (agrup Ad Val), IOF", 6, "Relatorio_operacoesFATORDESPESA"},
    {"OP Contabilidade RS com REEMB", 7, "Relatorio_operacoesRScomreembolsos"},
};
const Especial kPorData[] = {
    {"OP Contabilidade SP Brenvoldi", 11, "Relatorio_operacoes_brenvoldi"},
    {"OP Contabilidade SP-interior", 12, "Relatorio_operacoes_brenvoldi_interior"},
};
// Same captions as kPorData, but numbered 33 and 34 instead of 11 and 12, so the chosen entry
// still tells which method it stands for.
const Especial kPorNome[] = {
    {"OP Contabilidade SP Brenvoldi", 33, "Relatorio_operacoes_brenvoldi_nome"},
    {"OP Contabilidade SP-interior", 34, "Relatorio_operacoes_brenvoldi_nome_interior"},
};

// Searches the three tables whatever the manager's order, since the numbers already tell the
// entries apart. An unknown number gives an empty name; so does 0, which currentData().toInt()
// yields when cbRelat has nothing selected.
QString metodoDoItem(int item) {
    for (std::span<const Especial> lista : {std::span<const Especial>(kSempre), std::span<const Especial>(kPorData),
                                            std::span<const Especial>(kPorNome)})
        for (const Especial& e : lista)
            if (e.item == item) return QLatin1String(e.metodo);
    return {};
}

bool ordenado(const char* opcao) { return MarcadoNoGerenciador(kGerenciador, QLatin1String(opcao)); }

}  // namespace

// monta has to come first: Form_Load dereferences the widgets it creates.
frm_procura_oper_aux::frm_procura_oper_aux() {
    monta();
    PreparaEscolha(this, QStringLiteral(" Relatórios"));
    Form_Load();
}

// The widgets get this window as parent, which deletes them and makes the radio buttons exclude
// one another.
void frm_procura_oper_aux::monta() {
    auto opcao = [this](const char* nome, const char* texto) {
        auto* r = new QRadioButton(QString::fromUtf8(texto), this);
        r->setObjectName(QLatin1String(nome));
        return r;
    };
    auto lista = [this](const char* nome) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        c->setMinimumContentsLength(24);
        return c;
    };
    Option1 = opcao("Option1", "Por Operação");
    Option2 = opcao("Option2", "Cliente");
    Option4 = opcao("Option4", "Data de Operação");
    Option5 = opcao("Option5", "Indice de liquidez");
    Option6 = opcao("Option6", "Personalizado de 3 campos");
    Option7 = opcao("Option7", "Relatórios Especiais");
    Check2 = new QCheckBox(QStringLiteral("Imprimir com CNPJ"), this);
    Check2->setObjectName(QStringLiteral("Check2"));
    cbRelat = lista("cbRelat");
    cbRelat->setMinimumContentsLength(40);
    Cb1 = lista("Cb1");
    Cb2 = lista("Cb2");
    Cb3 = lista("Cb3");
    cmdPrint = new QPushButton(QStringLiteral("Gerar Relatório"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    Text1 = new QLineEdit(QStringLiteral("Relação de Operações"), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Not placed in the layout: it just holds the title that Relatorio passes on.
    Text1->hide();

    auto* g = new QGridLayout(this);
    g->setSizeConstraint(QLayout::SetFixedSize);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(Option1);
    esquerda->addWidget(Option2);
    const char* rotulos[] = {"Campo Adicional 1", "Campo Adicional 2", "Campo Adicional 3"};
    QComboBox* campos[] = {Cb1, Cb2, Cb3};
    for (int i = 0; i < 3; ++i) {
        esquerda->addWidget(new QLabel(QLatin1String(rotulos[i]), this));
        esquerda->addWidget(campos[i]);
    }
    esquerda->addStretch();
    auto* direita = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Option5, Option4, Option6, Check2, Option7, cbRelat})
        direita->addWidget(w);
    direita->addStretch();
    g->addLayout(esquerda, 0, 0);
    g->addLayout(direita, 0, 1);
    g->addWidget(cmdPrint, 1, 0, 1, 2, Qt::AlignHCenter);

    // Set before the connections below, so atualizaImprimir is not called yet. It remains the
    // choice when Form_Load finds none of its three orders marked.
    Option1->setChecked(true);
    Option5->setEnabled(false);
    for (QRadioButton* r : {Option1, Option2, Option4, Option5, Option6, Option7})
        connect(r, &QRadioButton::toggled, this, &frm_procura_oper_aux::atualizaImprimir);
    connect(Check2, &QCheckBox::toggled, this, &frm_procura_oper_aux::atualizaImprimir);
    connect(cbRelat, &QComboBox::currentIndexChanged, this, &frm_procura_oper_aux::atualizaImprimir);
    connect(cmdPrint, &QPushButton::clicked, this, &frm_procura_oper_aux::cmdPrint_Click);
    // QComboBox has no signal for losing the focus, so eventFilter watches for it.
    cbRelat->installEventFilter(this);
}

// Each field entry carries its 1-based grid column as data, while titulos counts from 0. With 12
// titles the entries are columns 7 to 11, taken from titulos[6] to titulos[10]; with fewer than 8
// titles the field lists stay empty.
void frm_procura_oper_aux::CarregaCombos() {
    for (QComboBox* c : {Cb1, Cb2, Cb3, cbRelat}) c->clear();
    const QStringList titulos = TitulosDaGrade(kGerenciador);
    for (QComboBox* c : {Cb1, Cb2, Cb3})
        for (int coluna = 7; coluna <= titulos.size() - 1; ++coluna) c->addItem(titulos[coluna - 1], coluna);
    const auto poe = [this](const Especial& e) { cbRelat->addItem(QString::fromUtf8(e.texto), e.item); };
    for (const Especial& e : kSempre) poe(e);
    if (ordenado("opORDoperacao_data_2"))
        for (const Especial& e : kPorData) poe(e);
    if (ordenado("opORDcliente_nome"))
        for (const Especial& e : kPorNome) poe(e);
    cbRelat->setCurrentIndex(0);
    // Starting entries of Cb1, Cb2 and Cb3; a list too short for its position is left with none
    // selected. With 12 titles each list has 5 entries: Cb1 wants index 5 and gets -1, Cb2 shows
    // index 4 (column 11) and Cb3 index 3 (column 10).
    const int posicoes[] = {5, 4, 3};
    QComboBox* campos[] = {Cb1, Cb2, Cb3};
    for (int i = 0; i < 3; ++i) campos[i]->setCurrentIndex(campos[i]->count() > posicoes[i] ? posicoes[i] : -1);
}

void frm_procura_oper_aux::Form_Load() {
    CarregaCombos();
    // Each option goes with one order; a disabled option keeps its selection.
    const std::pair<QRadioButton*, const char*> porOrdem[] = {
        {Option2, "opORDcliente_nome"}, {Option1, "opORDoperacao_id"}, {Option4, "opORDoperacao_data_2"}};
    // If more than one order were marked, the last match in porOrdem would hold the choice.
    for (const auto& [opcao, ordem] : porOrdem) {
        const bool sim = ordenado(ordem);
        opcao->setEnabled(sim);
        if (sim) opcao->setChecked(true);
    }
    // Both ends of the period are required, because the report of Option5 is called with both.
    const bool periodo = !TextoNoGerenciador(kGerenciador, QStringLiteral("TxOperacao_data_2_ini")).isEmpty() &&
                         !TextoNoGerenciador(kGerenciador, QStringLiteral("TxOperacao_data_2_fim")).isEmpty();
    // Reports not yet installed are not offered.
    Option5->setEnabled(periodo && MetodoInstalado(QStringLiteral("Relatorio_liquidez_op")));
    // Check2 starts unticked, so while its method is not installed Option1 stays with
    // Relatorio_operacoes.
    Check2->setEnabled(MetodoInstalado(QStringLiteral("Relatorio_operacoes_cnpj")));
    // Called directly, because setChecked on an option that is already checked emits no toggled
    // signal.
    atualizaImprimir();
}

// Check2 counts only together with Option1; ticking it under another option changes nothing.
QString frm_procura_oper_aux::metodoEscolhido() const {
    if (Option1->isChecked())
        return Check2->isChecked() ? QStringLiteral("Relatorio_operacoes_cnpj") : QStringLiteral("Relatorio_operacoes");
    if (Option2->isChecked()) return QStringLiteral("Relatorio_operacoes_cliente");
    if (Option4->isChecked()) return QStringLiteral("Relatorio_operacoes_venc");
    if (Option5->isChecked()) return QStringLiteral("Relatorio_liquidez_op");
    if (Option7->isChecked()) return metodoDoItem(cbRelat->currentData().toInt());
    return {};
}

void frm_procura_oper_aux::atualizaImprimir() {
    const QString m = metodoEscolhido();
    // Option6 has no method name, so it is let through by itself; the click then just unloads the
    // window.
    cmdPrint->setEnabled(Option6->isChecked() || (!m.isEmpty() && MetodoInstalado(m)));
}

void frm_procura_oper_aux::cmdPrint_Click() {
    const QString m = metodoEscolhido();
    if (!m.isEmpty()) {
        // This report takes two arguments, the start of the period as typed text and the end as a
        // parsed date, in the order its registered target reads them. The others get one empty
        // string.
        if (m == QLatin1String("Relatorio_liquidez_op"))
            RegistroAlvos::chamar(kPrefixo + m,
                                  {TextoNoGerenciador(kGerenciador, QStringLiteral("TxOperacao_data_2_ini")),
                                   lerDataDigitada(TextoNoGerenciador(kGerenciador, QStringLiteral("TxOperacao_data_2_fim")))});
        else
            RegistroAlvos::chamar(kPrefixo + m, {QString()});
    }
    // Comes after the report call, and no member is used after it.
    Janelas::esconderEDescarregar(this);
}

// Item 2 locks the three field lists. This runs when the focus leaves cbRelat, so a new choice
// there does not touch the lists until then.
void frm_procura_oper_aux::cbRelat_LostFocus() {
    const bool impostos = cbRelat->currentData().toInt() == 2;
    for (QComboBox* c : {Cb1, Cb2, Cb3}) c->setEnabled(!impostos);
}

// Just observes: the event is passed on, so cbRelat still handles its own loss of focus.
bool frm_procura_oper_aux::eventFilter(QObject* o, QEvent* e) {
    if (o == cbRelat && e->type() == QEvent::FocusOut) cbRelat_LostFocus();
    return QWidget::eventFilter(o, e);
}

// A show event comes each time the window is shown; centrada_ limits the centring to the first, so
// a position the user chose later is kept.
void frm_procura_oper_aux::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (centrada_) return;
    centrada_ = true;
    CentraNaTela(this);
}

void frm_procura_oper_aux::GerarDB() { GeraRelatoriosMdb(); }

// A field list without a selection goes in as column 0 with an empty title. The window is hidden
// at the end, not unloaded.
void frm_procura_oper_aux::Relatorio() {
    CopiaParaMdb copia;
    copia.titulo = Text1->text();
    copia.impostos = cbRelat->currentData().toInt() == 2;
    QComboBox* campos[] = {Cb1, Cb2, Cb3};
    for (int i = 0; i < 3; ++i) {
        copia.colunas[std::size_t(i)] = campos[i]->currentData().toInt();
        copia.titulos[std::size_t(i)] = campos[i]->currentText();
    }
    // When no grid can be read, the copy receives an empty one.
    copia.grade = CelulasDaJanela(kGerenciador, QStringLiteral("vg1")).value_or(CelulasGrade());
    CopiaGradeParaMdb(copia);
    hide();
}

}  // namespace quelvar
