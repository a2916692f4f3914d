/*
 * Builds the form for a client's general data, fills it from the database and writes it back.
 * CarregaCliente has to run before a save, because it takes the client id from the hub and the
 * read and the later write both use that id. Values come in through a DadosCadastro that is spread
 * over the boxes, and leCampos gathers the boxes into a new one for cmdSave_Click, so a field
 * added to the record has to be handled in both methods.
 */
#include "frmClientesCadastro.h"

#include "cadastro_cliente.h"
#include "campos_cliente.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmHeader.h"
#include "menu.h"
#include "valores_sql.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelvar {

frmClientesCadastro::frmClientesCadastro() : JanelaFicha(&CadastroClienteAberto) {
    auto* raiz = new QVBoxLayout(this);

    auto* topo = new QGridLayout;
    txFantasia = NovaCaixa(this, "txFantasia", 30);
    txIe_rg = NovaCaixa(this, "txIe_rg", 20);
    // Not editable, unlike the combos from NovoCombo: a representative can only be picked from the
    // list, so a selected entry has an id behind it.
    txRep_id = new QComboBox(this);
    txRep_id->setObjectName(QStringLiteral("txRep_id"));
    PoeComRotulo(topo, 0, 0, QStringLiteral("Nome Fantasia"), txFantasia);
    PoeComRotulo(topo, 0, 1, QStringLiteral("IE"), txIe_rg);
    PoeComRotulo(topo, 0, 2, QStringLiteral("Representante"), txRep_id);
    raiz->addLayout(topo);

    Frame1 = new QGroupBox(QStringLiteral("Dados da Empresa"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* g = new QGridLayout(Frame1);
    txCep = NovaCaixa(Frame1, "txCep", 8);
    txEndereco = NovaCaixa(Frame1, "txEndereco", 40);
    txBairro = NovaCaixa(Frame1, "txBairro", 20);
    txComplemento = NovaCaixa(Frame1, "txComplemento");
    txCidade = NovaCaixa(Frame1, "txCidade", 15);
    txUf = NovaCaixa(Frame1, "txUf", 2);
    txFone = NovaCaixa(Frame1, "txFone", 15);
    txCelular = NovaCaixa(Frame1, "txCelular", 15);
    txFax = NovaCaixa(Frame1, "txFax", 15);
    txContato = NovaCaixa(Frame1, "txContato", 20);
    txEmail = NovaCaixa(Frame1, "txEmail", 25);
    txcontrato_data_2 = NovaCaixa(Frame1, "txcontrato_data_2", 10);
    txcontrato_data_fundo = NovaCaixa(Frame1, "txcontrato_data_fundo", 10);
    txmora = NovaCaixa(Frame1, "txmora");
    PoeComRotulo(g, 0, 0, QStringLiteral("CEP"), txCep);
    // Spans columns 1 to 4, which is why the next field starts at column 5. A change of width here
    // has to move its neighbours.
    PoeComRotulo(g, 0, 1, QStringLiteral("Endereço"), txEndereco, 4);
    PoeComRotulo(g, 0, 5, QStringLiteral("Bairro"), txBairro);
    PoeComRotulo(g, 1, 0, QStringLiteral("Complemento"), txComplemento);
    PoeComRotulo(g, 1, 1, QStringLiteral("Cidade"), txCidade, 2);
    PoeComRotulo(g, 1, 3, QStringLiteral("Estado"), txUf);
    PoeComRotulo(g, 1, 4, QStringLiteral("Telefone 1"), txFone);
    PoeComRotulo(g, 1, 5, QStringLiteral("Telefone 2"), txCelular);
    PoeComRotulo(g, 2, 0, QStringLiteral("Fax"), txFax);
    PoeComRotulo(g, 2, 1, QStringLiteral("Contato"), txContato);
    PoeComRotulo(g, 2, 2, QStringLiteral("E-mail"), txEmail);
    PoeComRotulo(g, 2, 3, QStringLiteral("Dt do Contrato:"), txcontrato_data_2);
    PoeComRotulo(g, 2, 4, QStringLiteral("Dt Recebíveis:"), txcontrato_data_fundo);
    PoeComRotulo(g, 2, 5, QStringLiteral("Tx Mora"), txmora);
    raiz->addWidget(Frame1);

    raiz->addWidget(new QLabel(QStringLiteral("Observações"), this));
    txObservacoes = new QPlainTextEdit(this);
    txObservacoes->setObjectName(QStringLiteral("txObservacoes"));
    txObservacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    raiz->addWidget(txObservacoes);

    auto* base = new QHBoxLayout;
    ck_lista_negra = new QCheckBox(QStringLiteral("Lista Negra"), this);
    ck_lista_negra->setObjectName(QStringLiteral("ck_lista_negra"));
    cmdSave = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    // Buttons in a QDialog are auto-default, so without this Enter in a text box would press
    // Salvar and write the record.
    cmdSave->setAutoDefault(false);
    base->addWidget(ck_lista_negra);
    base->addStretch();
    base->addWidget(cmdSave);
    raiz->addLayout(base);
    // Comes after the layouts are filled, because it compares the design size with the sizeHint
    // they produce.
    TamanhoInicial(this, 8655, 4890);

    FiltraTeclas(txCep, TeclasCampo::Numeros);
    FiltraTeclas(txIe_rg, TeclasCampo::Numeros);
    FiltraTeclas(txmora, TeclasCampo::Valores);
    for (QLineEdit* d : {txcontrato_data_2, txcontrato_data_fundo}) {
        FiltraTeclas(d, TeclasCampo::Numeros);
        // The box is captured by value, since the loop variable is gone when the focus leaves. An
        // empty box is left alone, so a date can stay blank.
        AoSair(d, [d] {
            if (!d->text().isEmpty()) d->setText(NormalizaData(d->text()));
        });
    }
    connect(cmdSave, &QPushButton::clicked, this, &frmClientesCadastro::cmdSave_Click);
}

void frmClientesCadastro::CarregaCliente() {
    // Has to come first: the title and the query below use the name and id it stores.
    identificaPeloHub();
    for (const char* item : {"mnuclieFicha", "mnuCliAltera", "mnufechar"}) HabilitaItemMenu(QString::fromLatin1(item), true);
    setWindowTitle(QStringLiteral("Cadastro Geral do Cliente: ") + nomeCliente());

    const CadastroCarregado c = LeCadastroCliente(strConn, clienteId());
    const DadosCadastro& d = c.dados;
    // A second load of the same window would otherwise append the representatives to the old ones.
    txRep_id->clear();
    // The id travels as item data, and leCampos reads it back from the selected entry.
    for (const Representante& r : c.representantes) txRep_id->addItem(r.nome, id64(r.rep_id));
    // Index -1 selects nothing, the only valid choice for an empty list.
    txRep_id->setCurrentIndex(c.representantes.isEmpty() ? -1 : IndiceRepresentante(c.representantes, d.rep_id));
    // The pairs point into c, which therefore has to live until the loop below has written the
    // boxes.
    const std::pair<QLineEdit*, const QString*> caixas[] = {
        {txFantasia, &d.fantasia}, {txIe_rg, &d.ie_rg},       {txCep, &d.cep},
        {txEndereco, &d.endereco}, {txBairro, &d.bairro},     {txComplemento, &d.complemento},
        {txCidade, &d.cidade},     {txUf, &d.uf},             {txFone, &d.fone},
        {txCelular, &d.celular},   {txFax, &d.fax},           {txEmail, &d.email},
        {txContato, &d.contato},   {txcontrato_data_2, &d.contrato_data_2},
        {txcontrato_data_fundo, &d.contrato_data_fundo},
    };
    // Plain setText would cut a stored value at the typing limit, for example an e-mail of 40
    // characters at 25, and the next save would write the shortened text back.
    for (const auto& [caixa, texto] : caixas) EscreveCaixa(caixa, *texto);
    txObservacoes->setPlainText(d.observacoes);
    if (d.lista_negra) ck_lista_negra->setChecked(*d.lista_negra);
}

// Reads the boxes as they stand, without checking or converting the text.
DadosCadastro frmClientesCadastro::leCampos() const {
    DadosCadastro d;
    d.fantasia = txFantasia->text();
    d.ie_rg = txIe_rg->text();
    d.cep = txCep->text();
    d.endereco = txEndereco->text();
    d.bairro = txBairro->text();
    d.complemento = txComplemento->text();
    d.cidade = txCidade->text();
    d.uf = txUf->text();
    d.fone = txFone->text();
    d.celular = txCelular->text();
    d.fax = txFax->text();
    d.email = txEmail->text();
    d.contato = txContato->text();
    d.observacoes = txObservacoes->toPlainText();
    d.contrato_data_2 = txcontrato_data_2->text();
    d.contrato_data_fundo = txcontrato_data_fundo->text();
    // With nothing selected the index is -1 and the id becomes 0.
    d.rep_id = txRep_id->currentIndex() < 0 ? 0 : txRep_id->currentData().toLongLong();
    d.lista_negra = ck_lista_negra->isChecked();
    return d;
}

void frmClientesCadastro::cmdSave_Click() {
    // Writes under the id stored at loading, even if the hub has moved to another client since.
    // After a successful write the window stays open, and DigitacaoSalva is called so that closing
    // it does not ask about data already saved.
    if (GravaCadastroCliente(strConn, clienteId(), leCampos()))
        DigitacaoSalva(this);
    else
        hide();
}

}  // namespace quelvar
