/*
 * Shows, fills and saves the guarantor of the client that the hub names. The constructor builds
 * the fields and their input rules; CarregaFiador() then takes the client from the hub, reads the
 * record with LeFiador() and copies it into the fields. "Salvar" goes the other way: leCampos()
 * gathers the fields into a DadosFiador and cmdSave_Click() hands it to GravaFiador(). Loading has
 * to come before saving, as both work on the window's clienteId().
 */
#include "frmClientesFiador.h"

#include "banco.h"
#include "campos_cliente.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frmHeader.h"
#include "fiador.h"
#include "menu.h"
#include "prompter.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quelvar {

frmClientesFiador::frmClientesFiador() : JanelaFicha(&FiadorClienteAberto) {
    auto* raiz = new QVBoxLayout(this);
    Frame1 = new QGroupBox(QStringLiteral("Fiador"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    raiz->addWidget(Frame1);
    auto* g = new QGridLayout(Frame1);

    txFiadornome = NovaCaixa(Frame1, "txFiadornome");
    txFiadorcpf = NovaCaixa(Frame1, "txFiadorcpf");
    // Each 9 takes one digit and _ marks an unfilled place, so an untouched field displays
    // ___.___.___-__. CarregaFiador() and leCampos() both depend on that blank character.
    txFiadorcpf->setInputMask(QStringLiteral("999.999.999-99;_"));
    txFiadorrg = NovaCaixa(Frame1, "txFiadorrg");
    txFiadoroe = NovaCaixa(Frame1, "txFiadoroe", 6);
    txFiadoroe_data = NovaCaixa(Frame1, "txFiadoroe_data", 64);
    txFiadornaturalidade = NovaCaixa(Frame1, "txFiadornaturalidade");
    cbFiadorsexo = NovoCombo(Frame1, "cbFiadorsexo");
    cbFiadorest_civil = NovoCombo(Frame1, "cbFiadorest_civil");
    txFiadorconjugue = NovaCaixa(Frame1, "txFiadorconjugue", 40);
    txFiadorfiliacao1 = NovaCaixa(Frame1, "txFiadorfiliacao1", 40);
    txFiadorfiliacao2 = NovaCaixa(Frame1, "txFiadorfiliacao2", 40);
    txFiadorcep = NovaCaixa(Frame1, "txFiadorcep", 8);
    txFiadorendereco = NovaCaixa(Frame1, "txFiadorendereco", 40);
    txFiadorbairro = NovaCaixa(Frame1, "txFiadorbairro", 20);
    txFiadorcomplemento = NovaCaixa(Frame1, "txFiadorcomplemento", 20);
    txFiadorcidade = NovaCaixa(Frame1, "txFiadorcidade", 30);
    txFiadorestado = NovaCaixa(Frame1, "txFiadorestado", 2);
    // Every row fills the same six columns: row 3 has CEP in column 0, the address over 1 to 3 and
    // the district over 4 and 5. A changed span must keep that sum, or fields overlap.
    PoeComRotulo(g, 0, 0, QStringLiteral("Nome"), txFiadornome, 2);
    PoeComRotulo(g, 0, 2, QStringLiteral("CPF"), txFiadorcpf);
    PoeComRotulo(g, 0, 3, QStringLiteral("RG"), txFiadorrg);
    PoeComRotulo(g, 0, 4, QStringLiteral("Org.Exp"), txFiadoroe);
    PoeComRotulo(g, 0, 5, QStringLiteral("Data"), txFiadoroe_data);
    PoeComRotulo(g, 1, 0, QStringLiteral("Nacionalidade"), txFiadornaturalidade, 2);
    PoeComRotulo(g, 1, 2, QStringLiteral("Sexo"), cbFiadorsexo);
    PoeComRotulo(g, 1, 3, QStringLiteral("Est.Civil"), cbFiadorest_civil);
    PoeComRotulo(g, 1, 4, QStringLiteral("Conjuge"), txFiadorconjugue, 2);
    PoeComRotulo(g, 2, 0, QStringLiteral("Filiação"), txFiadorfiliacao1, 3);
    PoeComRotulo(g, 2, 3, QStringLiteral("e"), txFiadorfiliacao2, 3);
    PoeComRotulo(g, 3, 0, QStringLiteral("CEP"), txFiadorcep);
    PoeComRotulo(g, 3, 1, QStringLiteral("Endereço"), txFiadorendereco, 3);
    PoeComRotulo(g, 3, 4, QStringLiteral("Bairro"), txFiadorbairro, 2);
    PoeComRotulo(g, 4, 0, QStringLiteral("Complemento"), txFiadorcomplemento, 2);
    PoeComRotulo(g, 4, 2, QStringLiteral("Cidade"), txFiadorcidade, 3);
    PoeComRotulo(g, 4, 5, QStringLiteral("Estado"), txFiadorestado);

    cmdSave = new QPushButton(QStringLiteral("Salvar"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdSave->setAutoDefault(false);
    raiz->addWidget(cmdSave, 0, Qt::AlignRight);
    TamanhoInicial(this, 8415, 3720);

    cbFiadorsexo->addItems({QStringLiteral("M"), QStringLiteral("F")});
    cbFiadorest_civil->addItems(
        {QStringLiteral("Solteiro"), QStringLiteral("Casado"), QStringLiteral("Viuvo"), QStringLiteral("Divorciado")});
    // Adding items to an empty combo selects the first one. Index -1 undoes that, so a new window
    // does not propose "M" or "Solteiro" as if they had been chosen.
    cbFiadorsexo->setCurrentIndex(-1);
    cbFiadorest_civil->setCurrentIndex(-1);

    FiltraTeclas(txFiadoroe_data, TeclasCampo::Numeros);
    AoSair(txFiadoroe_data, [e = txFiadoroe_data] {
        // An emptied date stays empty and is not passed to NormalizaData().
        if (!e->text().isEmpty()) e->setText(NormalizaData(e->text()));
    });
    connect(cmdSave, &QPushButton::clicked, this, &frmClientesFiador::cmdSave_Click);
}

void frmClientesFiador::CarregaFiador() {
    // Comes first because the title and LeFiador() below use the name and id of the client.
    identificaPeloHub();
    for (const char* item : {"mnuclieFicha", "mnuCliAltera", "mnufechar"}) HabilitaItemMenu(QString::fromLatin1(item), true);
    setWindowTitle(QStringLiteral("Cadastro de Fiador do Cliente: ") + nomeCliente());
    DadosFiador d;
    try {
        d = LeFiador(strConn, clienteId());
    } catch (const db::Erro& e) {
        prompter().mensagem(e.texto(), Botoes::Ok, Icone::Critico, QString());
        return;
    }
    EscreveCaixa(txFiadornome, d.nome);
    // A CPF with an unfilled place, such as 123.___.___-__, is shown as an empty field and not as
    // a partial number.
    txFiadorcpf->setText(d.cpf.contains(u'_') ? QString() : d.cpf);
    // The pairs point into d and copy nothing, so the table is usable only while d lives. The CPF
    // and the two combos are written apart because they need other calls.
    const std::pair<QLineEdit*, const QString*> caixas[] = {
        {txFiadorrg, &d.rg},
        {txFiadornaturalidade, &d.naturalidade},
        {txFiadoroe, &d.oe},
        {txFiadoroe_data, &d.oe_data},
        {txFiadorconjugue, &d.conjugue},
        {txFiadorfiliacao1, &d.filiacao1},
        {txFiadorfiliacao2, &d.filiacao2},
        {txFiadorcep, &d.cep},
        {txFiadorendereco, &d.endereco},
        {txFiadorbairro, &d.bairro},
        {txFiadorcomplemento, &d.complemento},
        {txFiadorcidade, &d.cidade},
        {txFiadorestado, &d.estado},
    };
    for (const auto& [caixa, texto] : caixas) EscreveCaixa(caixa, *texto);
    // setEditText() acts only on an editable combo, and there it also takes text that is not among
    // the items.
    cbFiadorsexo->setEditText(d.sexo);
    cbFiadorest_civil->setEditText(d.est_civil);
}

DadosFiador frmClientesFiador::leCampos() const {
    DadosFiador d;
    d.nome = txFiadornome->text();
    // With a mask, text() drops the blanks while displayText() keeps them. Typing only 123
    // therefore gives 123.___.___-__ here, the form that the underscore test in CarregaFiador()
    // recognises.
    d.cpf = txFiadorcpf->displayText();
    d.rg = txFiadorrg->text();
    d.oe = txFiadoroe->text();
    d.oe_data = txFiadoroe_data->text();
    d.naturalidade = txFiadornaturalidade->text();
    d.sexo = cbFiadorsexo->currentText();
    d.est_civil = cbFiadorest_civil->currentText();
    d.conjugue = txFiadorconjugue->text();
    d.filiacao1 = txFiadorfiliacao1->text();
    d.filiacao2 = txFiadorfiliacao2->text();
    d.endereco = txFiadorendereco->text();
    d.cep = txFiadorcep->text();
    d.bairro = txFiadorbairro->text();
    d.complemento = txFiadorcomplemento->text();
    d.cidade = txFiadorcidade->text();
    d.estado = txFiadorestado->text();
    return d;
}

void frmClientesFiador::cmdSave_Click() {
    // The fields are read at the click, and the id is the one this window was loaded with.
    if (GravaFiador(strConn, clienteId(), leCampos()))
        DigitacaoSalva(this);
    else
        hide();
}

}  // namespace quelvar
