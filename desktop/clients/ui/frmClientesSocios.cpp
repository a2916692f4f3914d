/*
 * Builds the window where a client's partners are entered and listed, and ties its controls to the
 * database routines. CarregaSociosFG takes the client from the hub and fills the grid; the button
 * sends the boxes to AdicionaSocio, and its result decides what is emptied and where the focus
 * goes. Column 0 of each grid row carries the partner's id as user data, and both deleting and
 * editing start from that id, not from the CPF shown.
 */
#include "frmClientesSocios.h"

#include "alvos.h"
#include "banco.h"
#include "campos_cliente.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmHeader.h"
#include "navegacao.h"
#include "prompter.h"
#include "socios.h"
#include "valores_sql.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace quelvar {
namespace {

void mostraErro(const db::Erro& e) { prompter().mensagem(e.texto(), Botoes::Ok, Icone::Critico, QString()); }

}  // namespace

frmClientesSocios::frmClientesSocios() : JanelaFicha(&SociosClienteAberto) {
    auto* raiz = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("Informações dos Sócios"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    raiz->addWidget(Frame1);
    auto* v = new QVBoxLayout(Frame1);
    auto* g = new QGridLayout;
    v->addLayout(g);

    txcli_dados_nome = NovaCaixa(Frame1, "txcli_dados_nome", 30);
    txcli_dados_cpf = NovaCaixa(Frame1, "txcli_dados_cpf");
    // The mask supplies the dots and the dash and shows "_" for each digit not yet typed. It also
    // changes what the box gives back, which matters in leCampos.
    txcli_dados_cpf->setInputMask(QStringLiteral("999.999.999-99;_"));
    txcli_dados_rg = NovaCaixa(Frame1, "txcli_dados_rg");
    txcli_dados_oe = NovaCaixa(Frame1, "txcli_dados_oe", 6);
    txcli_dados_oe_data = NovaCaixa(Frame1, "txcli_dados_oe_data", 10);
    txcli_dados_naturalidade = NovaCaixa(Frame1, "txcli_dados_naturalidade", 30);
    txcli_dados_sexo = NovoCombo(Frame1, "txcli_dados_sexo");
    txcli_dados_est_civil = NovoCombo(Frame1, "txcli_dados_est_civil");
    txcli_dados_conjugue = NovaCaixa(Frame1, "txcli_dados_conjugue", 40);
    txcli_dados_filiacao1 = NovaCaixa(Frame1, "txcli_dados_filiacao1", 40);
    txcli_dados_filiacao2 = NovaCaixa(Frame1, "txcli_dados_filiacao2", 40);
    PoeComRotulo(g, 0, 0, QStringLiteral("Nome"), txcli_dados_nome, 2);
    PoeComRotulo(g, 0, 2, QStringLiteral("CPF"), txcli_dados_cpf);
    PoeComRotulo(g, 0, 3, QStringLiteral("RG"), txcli_dados_rg);
    PoeComRotulo(g, 0, 4, QStringLiteral("Org.Exp"), txcli_dados_oe);
    PoeComRotulo(g, 0, 5, QStringLiteral("Data"), txcli_dados_oe_data);
    PoeComRotulo(g, 1, 0, QStringLiteral("Nacionalidade / Naturalidade"), txcli_dados_naturalidade, 2);
    PoeComRotulo(g, 1, 2, QStringLiteral("Sexo"), txcli_dados_sexo);
    PoeComRotulo(g, 1, 3, QStringLiteral("Est.Civil"), txcli_dados_est_civil);
    PoeComRotulo(g, 1, 4, QStringLiteral("Conjuge"), txcli_dados_conjugue, 2);
    PoeComRotulo(g, 2, 0, QStringLiteral("Filiação"), txcli_dados_filiacao1, 3);
    PoeComRotulo(g, 2, 3, QStringLiteral("e"), txcli_dados_filiacao2, 3);

    cm_ctr_socio = new QPushButton(QStringLiteral("Adicionar Sócio"), Frame1);
    cm_ctr_socio->setObjectName(QStringLiteral("cm_ctr_socio"));
    // In a dialog, Enter typed in a text box presses an auto-default button; without this line a
    // partner could be sent half typed.
    cm_ctr_socio->setAutoDefault(false);
    v->addWidget(cm_ctr_socio, 0, Qt::AlignRight);

    vg_cli_dados_socios = new QTableWidget(0, 2, Frame1);
    vg_cli_dados_socios->setObjectName(QStringLiteral("vg_cli_dados_socios"));
    vg_cli_dados_socios->setHorizontalHeaderLabels({QStringLiteral("CPF"), QStringLiteral("Nome")});
    vg_cli_dados_socios->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg_cli_dados_socios->setSelectionMode(QAbstractItemView::SingleSelection);
    vg_cli_dados_socios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg_cli_dados_socios->setShowGrid(true);
    vg_cli_dados_socios->verticalHeader()->hide();
    vg_cli_dados_socios->horizontalHeader()->setStretchLastSection(true);
    // Two filters are needed: key presses arrive at the table itself, while resizes of the visible
    // area arrive at its viewport. eventFilter tells them apart by the object.
    vg_cli_dados_socios->installEventFilter(this);
    vg_cli_dados_socios->viewport()->installEventFilter(this);
    v->addWidget(vg_cli_dados_socios);
    TamanhoInicial(this, 8655, 3960);

    txcli_dados_sexo->addItems({QStringLiteral("M"), QStringLiteral("F")});
    txcli_dados_est_civil->addItems(
        {QStringLiteral("Solteiro"), QStringLiteral("Casado"), QStringLiteral("Viuvo"), QStringLiteral("Divorciado")});
    // Adding items to an empty combo box selects the first one. Index -1 takes that back, so that
    // "M" and "Solteiro" are not sent for a partner whose boxes nobody touched.
    txcli_dados_sexo->setCurrentIndex(-1);
    txcli_dados_est_civil->setCurrentIndex(-1);

    FiltraTeclas(txcli_dados_oe_data, TeclasCampo::Numeros);
    // The date is rewritten only on leaving the box, and an empty box stays empty. The lambda
    // captures the box pointer by value, so it does not need the window pointer.
    AoSair(txcli_dados_oe_data, [e = txcli_dados_oe_data] {
        if (!e->text().isEmpty()) e->setText(NormalizaData(e->text()));
    });
    connect(cm_ctr_socio, &QPushButton::clicked, this, &frmClientesSocios::cm_ctr_socio_Click);
    connect(vg_cli_dados_socios, &QTableWidget::cellDoubleClicked, this,
            [this](int linha, int) { EditaSocio(linha); });
}

void frmClientesSocios::CarregaSociosFG() {
    // Comes first because the title and the grid below are both for the client that the hub names.
    identificaPeloHub();
    setWindowTitle(QStringLiteral("Cadastro de Sócio do Cliente: ") + nomeCliente());
    carregaGrade();
}

void frmClientesSocios::carregaGrade() {
    QTableWidget* g = vg_cli_dados_socios;
    g->setUpdatesEnabled(false);
    // The old rows go before the query runs: if ListaSocios throws, the user sees the error over
    // an empty grid, not over partners from an earlier load.
    g->setRowCount(0);
    try {
        const QList<LinhaSocio> linhas = ListaSocios(strConn, clienteId());
        g->setRowCount(static_cast<int>(linhas.size()));
        for (int i = 0; i < linhas.size(); ++i) {
            auto* cpf = new QTableWidgetItem(linhas[i].cpf);
            // The id travels hidden in the CPF cell. RemoveSelecionado and EditaSocio read it back
            // from column 0, so moving the CPF to another column means changing them too.
            cpf->setData(Qt::UserRole, id64(linhas[i].id));
            g->setItem(i, 0, cpf);
            g->setItem(i, 1, new QTableWidgetItem(linhas[i].nome));
        }
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
    // Reached after a database error as well, since the catch above does not return; otherwise the
    // grid would stay frozen.
    g->setUpdatesEnabled(true);
}

DadosSocio frmClientesSocios::leCampos() const {
    DadosSocio d;
    d.nome = txcli_dados_nome->text();
    // displayText gives the masked text as seen, so an empty box yields "___.___.___-__" and not
    // an empty string. Whatever receives d.cpf has to expect the blanks.
    d.cpf = txcli_dados_cpf->displayText();
    d.rg = txcli_dados_rg->text();
    d.oe = txcli_dados_oe->text();
    d.oeData = txcli_dados_oe_data->text();
    d.naturalidade = txcli_dados_naturalidade->text();
    d.sexo = txcli_dados_sexo->currentText();
    d.estCivil = txcli_dados_est_civil->currentText();
    d.conjuge = txcli_dados_conjugue->text();
    d.filiacao1 = txcli_dados_filiacao1->text();
    d.filiacao2 = txcli_dados_filiacao2->text();
    return d;
}

// Empties the boxes for the next entry and puts the cursor on the name. With cpfTambem false the
// CPF stays, which is how refused data is handled.
void frmClientesSocios::limpaCampos(bool cpfTambem) {
    for (QLineEdit* e : {txcli_dados_nome, txcli_dados_rg, txcli_dados_oe, txcli_dados_oe_data,
                         txcli_dados_naturalidade, txcli_dados_conjugue, txcli_dados_filiacao1, txcli_dados_filiacao2})
        e->clear();
    txcli_dados_sexo->setEditText(QString());
    txcli_dados_est_civil->setEditText(QString());
    if (cpfTambem) txcli_dados_cpf->setText(QString());
    txcli_dados_nome->setFocus();
}

void frmClientesSocios::cm_ctr_socio_Click() {
    DadosSocio d = leCampos();
    const ResultadoSocio r = AdicionaSocio(strConn, clienteId(), d);
    // The date is read back from d after the call and before the result is looked at, so the box
    // shows what d holds by then. After Gravado, limpaCampos empties it again.
    txcli_dados_oe_data->setText(d.oeData);
    switch (r) {
        case ResultadoSocio::Gravado:
            limpaCampos(true);
            DigitacaoSalva(this);
            carregaGrade();
            break;
        case ResultadoSocio::DadosIncorretos: limpaCampos(false); break;
        case ResultadoSocio::SemData: txcli_dados_oe_data->setFocus(); break;
        // These two outcomes leave the boxes filled, so that the user can correct the entry and
        // press the button again.
        case ResultadoSocio::NomeCurto:
        case ResultadoSocio::Erro: break;
    }
}

void frmClientesSocios::RemoveSelecionado() {
    const int linha = vg_cli_dados_socios->currentRow();
    QTableWidgetItem* item = linha >= 0 ? vg_cli_dados_socios->item(linha, 0) : nullptr;
    // A row can be current without being selected, for instance after Ctrl+click takes the
    // selection off. Delete then does nothing, so only a highlighted row can be removed.
    if (!item || !vg_cli_dados_socios->selectionModel()->isRowSelected(linha, {})) return;
    try {
        if (RemoveSocio(strConn, item->data(Qt::UserRole).toLongLong())) carregaGrade();
    } catch (const db::Erro& e) {
        mostraErro(e);
    }
}

void frmClientesSocios::EditaSocio(int linha) {
    QTableWidgetItem* item = linha >= 0 ? vg_cli_dados_socios->item(linha, 0) : nullptr;
    if (!item) return;
    const QVariant id = id64(item->data(Qt::UserRole).toLongLong());
    // The edit window is reached by name and filled before it is shown. If the call reports
    // failure, nothing opens.
    if (!RegistroAlvos::chamar(QStringLiteral("frm_cadastro_socios.Carregasocio"), {id})) return;
    if (auto* w = qobject_cast<QWidget*>(RegistroAlvos::janela(QStringLiteral("frm_cadastro_socios")))) MostraModal(w);
}

// The resize is acted on and still passed to the base class, while Delete is consumed. The width
// is multiplied before it is divided to stay in whole numbers: a viewport of 505 pixels gives 505
// * 30 / 100 = 151 for the CPF.
bool frmClientesSocios::eventFilter(QObject* o, QEvent* e) {
    // "CPF" takes 30 per cent of the grid; "Nome" the rest.
    if (o == vg_cli_dados_socios->viewport() && e->type() == QEvent::Resize)
        vg_cli_dados_socios->setColumnWidth(0, vg_cli_dados_socios->viewport()->width() * 30 / 100);
    if (o == vg_cli_dados_socios && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        RemoveSelecionado();
        return true;
    }
    return JanelaFicha::eventFilter(o, e);
}

}  // namespace quelvar
