/*
 * Builds the chooser of title listings, with ten options and six field lists, and runs the listing
 * picked. The table kOpcoes drives it: the same index gives an option's caption, its button in
 * opcoes_ and its method name. Loading reads the manager's column titles and sort order, enables
 * the options that fit and preselects one; toggling an option then re-evaluates the print button.
 * A click calls the listing through RegistroAlvos with the subtitle built from the manager's
 * boxes, and unloads the window afterwards.
 */
#include "frm_procura_tit_aux.h"

#include "alvos.h"
#include "apoio_escolha.h"
#include "janelas.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace quelvar {
namespace {

const QString kGerenciador = QStringLiteral("frm_procura_tit");

// Option n (index n - 1): caption and listing.
struct Opcao {
    // UTF-8 text, hence fromUtf8 in monta; the method names are plain ASCII and go through
    // QLatin1String.
    const char* legenda;
    const char* metodo;
};
// The position is the key: monta creates opcoes_ in this order, and Form_Load and metodoEscolhido
// use one index for both. Moving a row also changes which listing the pointers Option1 to Option10
// stand for.
const Opcao kOpcoes[10] = {
    {"Por Vencimento", "Relatorio_titulos_vencimento"},
    {"Risco por Cliente Simplificado", "Relatorio_risco_cliente_simplificado"},
    {"Risco por Cliente Detalhado", "Relatorio_risco_cliente_detalhado"},
    {"Risco por Sacado Simplificado", "Relatorio_risco_sacado_simplificado"},
    {"Risco por Sacado Detalhado", "Relatorio_risco_sacado_detalhado"},
    {"Personalizado de 3 campos", "Relatorio_titulos_person_2"},
    {"Personalizado de 6 campos", "Relatorio_titulos_person_3"},
    {"Por Data de baixa", "Relatorio_titulos_baixa"},
    {"Por Vencimento e Mora", "Relatorio_titulos_vencimento_mora"},
    {"Risco por Cliente Detalhado com Mora", "Relatorio_risco_cliente_detalhado_mora"},
};

bool ordenado(const char* opcao) { return MarcadoNoGerenciador(kGerenciador, QLatin1String(opcao)); }

}  // namespace

// monta fills opcoes_ and campos_, which Form_Load indexes without checking, so it has to run
// first.
frm_procura_tit_aux::frm_procura_tit_aux() {
    monta();
    PreparaEscolha(this, QStringLiteral(" Campos Adicionais"));
    Form_Load();
}

void frm_procura_tit_aux::monta() {
    for (int i = 0; i < 10; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(kOpcoes[i].legenda), this);
        r->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        opcoes_.append(r);
    }
    // The named members point to the same widgets as the lists; the window owns them as their
    // parent.
    Option1 = opcoes_[0];
    Option2 = opcoes_[1];
    Option3 = opcoes_[2];
    Option4 = opcoes_[3];
    Option5 = opcoes_[4];
    Option6 = opcoes_[5];
    Option7 = opcoes_[6];
    Option8 = opcoes_[7];
    Option9 = opcoes_[8];
    Option10 = opcoes_[9];
    for (const char* nome : {"Cb1", "Cb2", "Cb3", "cb4", "cb5", "cb6"}) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        c->setMinimumContentsLength(20);
        campos_.append(c);
    }
    Cb1 = campos_[0];
    Cb2 = campos_[1];
    Cb3 = campos_[2];
    cb4 = campos_[3];
    cb5 = campos_[4];
    cb6 = campos_[5];
    cmdPrint = new QPushButton(QStringLiteral("Gerar Relatório"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));

    auto* g = new QGridLayout(this);
    g->setSizeConstraint(QLayout::SetFixedSize);
    QRadioButton* esquerda[] = {Option1, Option2, Option3, Option10, Option6};
    QRadioButton* direita[] = {Option8, Option4, Option5, Option9, Option7};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(esquerda[i], i, 0);
        g->addWidget(direita[i], i, 1);
    }
    for (int i = 0; i < 6; ++i) {
        // Each field takes two grid rows, label above list, with three fields per column below the
        // five option rows. Field 5 (i = 4) has its label in row 7 and its list in row 8, both in
        // column 1; the last lists end in row 10, which leaves row 11 for the button.
        const int linha = 5 + (i % 3) * 2;
        const int coluna = i / 3;
        g->addWidget(new QLabel(QStringLiteral("Campo Adicional %1").arg(i + 1), this), linha, coluna);
        g->addWidget(campos_[i], linha + 1, coluna);
    }
    g->addWidget(cmdPrint, 11, 0, 1, 2, Qt::AlignHCenter);

    // Chosen before the signals are connected; it stays the choice if no sort order matches in
    // Form_Load.
    Option8->setChecked(true);
    for (QRadioButton* r : opcoes_) connect(r, &QRadioButton::toggled, this, &frm_procura_tit_aux::atualizaImprimir);
    connect(cmdPrint, &QPushButton::clicked, this, &frm_procura_tit_aux::cmdPrint_Click);
}

void frm_procura_tit_aux::CarregaCombos() {
    const QStringList titulos = TitulosDaGrade(kGerenciador);
    // Starting index of each list; the column shown is one higher, so 2 means column 3. With 9
    // titles the first four lists show columns 3, 7, 8 and 9, while cb5 and cb6, wanting indexes 9
    // and 10, stay without a selection.
    const int posicoes[] = {2, 6, 7, 8, 9, 10};
    for (int i = 0; i < 6; ++i) {
        QComboBox* c = campos_[i];
        c->clear();
        for (int coluna = 1; coluna <= titulos.size(); ++coluna) c->addItem(titulos[coluna - 1], coluna);
        c->setCurrentIndex(c->count() > posicoes[i] ? posicoes[i] : -1);
    }
}

void frm_procura_tit_aux::Form_Load() {
    CarregaCombos();
    // Each group of listings goes with one sort order; a disabled option keeps its selection.
    const std::pair<const char*, QList<QRadioButton*>> porOrdem[] = {
        {"opORDsacado", {Option4, Option5}},
        {"opORDcliente_nome", {Option2, Option3, Option10}},
        {"opORDVencimento", {Option1, Option9}},
        {"opORDBaixa", {Option8}},
    };
    // Option6 and Option7 are in no group, so the sort order does not disable them. The first
    // button of a matching group becomes the choice, which is why Option4 stands before Option5;
    // with two orders marked the later group would win.
    for (const auto& [ordem, grupo] : porOrdem) {
        const bool sim = ordenado(ordem);
        for (QRadioButton* r : grupo) r->setEnabled(sim);
        if (sim) grupo.front()->setChecked(true);
    }
    // Listings not yet installed are not offered.
    for (int i = 0; i < 10; ++i)
        if (!MetodoInstalado(QLatin1String(kOpcoes[i].metodo))) opcoes_[i]->setEnabled(false);
    // Needed even if no toggle happened: the chosen option may have just been disabled for lack of
    // its method, and it stays checked.
    atualizaImprimir();
}

QString frm_procura_tit_aux::metodoEscolhido() const {
    for (int i = 0; i < 10; ++i)
        if (opcoes_[i]->isChecked()) return QLatin1String(kOpcoes[i].metodo);
    return {};
}

// Each part brings its own leading space: with ckaberto and ckvenc ticked the result is " Títulos
// em aberto Títulos vencidos". With no box ticked it is empty.
QString frm_procura_tit_aux::subtitulo() const {
    QString s;
    if (MarcadoNoGerenciador(kGerenciador, QStringLiteral("ckaberto"))) s += QStringLiteral(" Títulos em aberto");
    if (MarcadoNoGerenciador(kGerenciador, QStringLiteral("ckvenc"))) s += QStringLiteral(" Títulos vencidos");
    if (MarcadoNoGerenciador(kGerenciador, QStringLiteral("ckavenc"))) s += QStringLiteral(" Títulos a Vencer");
    return s;
}

void frm_procura_tit_aux::atualizaImprimir() {
    const QString m = metodoEscolhido();
    cmdPrint->setEnabled(!m.isEmpty() && MetodoInstalado(m));
}

void frm_procura_tit_aux::cmdPrint_Click() {
    const QString m = metodoEscolhido();
    // The customised listings read the field lists: the chooser stays loaded meanwhile.
    if (!m.isEmpty()) RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + m, {subtitulo()});
    Janelas::esconderEDescarregar(this);
}

// centrada_ keeps a later show from moving the window back to the centre.
void frm_procura_tit_aux::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (centrada_) return;
    centrada_ = true;
    CentraNaTela(this);
}

}  // namespace quelvar
