/*
 * Shows one partner's personal data for editing and saves it. Carregasocio fills the boxes and
 * keeps the partner's id in the save button's Tag property, and the save hands that tag to
 * SalvaSocio together with what le collects. escreve and le are mirror images over DadosSocio, so
 * a new field has to be added to both. Saving leaves the window open; Esc and the close box end in
 * descarrega.
 */
#include "frm_cadastro_socios.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "datas.h"
#include "edita_socio.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "prompter.h"
#include "seletores_ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvar {

namespace {

QLineEdit* caixa(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// An editable combo accepts values outside its list, and NoInsert keeps typed text from being
// added as a new entry.
QComboBox* combo(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

}  // namespace

frm_cadastro_socios::frm_cadastro_socios() {
    setWindowTitle(QStringLiteral(" Sócio"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* quadro = new QGroupBox(QStringLiteral("Informações dos Sócios"), this);
    quadro->setObjectName(QStringLiteral("Frame1"));
    txcli_dados_nome = caixa(quadro, "txcli_dados_nome");
    txcli_dados_cpf = caixa(quadro, "txcli_dados_cpf");
    // The mask takes digits only, shows the dots and the dash by itself and marks each open
    // position with "_".
    txcli_dados_cpf->setInputMask(QStringLiteral("999.999.999-99;_"));
    txcli_dados_rg = caixa(quadro, "txcli_dados_rg");
    txcli_dados_oe = caixa(quadro, "txcli_dados_oe");
    txcli_dados_oe_data = caixa(quadro, "txcli_dados_oe_data");
    txcli_dados_oe_data->setMaxLength(64);
    // Removes the right-click menu, and with it the paste command found there.
    txcli_dados_oe_data->setContextMenuPolicy(Qt::NoContextMenu);
    txcli_dados_naturalidade = caixa(quadro, "txcli_dados_naturalidade");
    txcli_dados_sexo = combo(quadro, "txcli_dados_sexo");
    txcli_dados_est_civil = combo(quadro, "txcli_dados_est_civil");
    txcli_dados_conjugue = caixa(quadro, "txcli_dados_conjugue");
    txcli_dados_filiacao1 = caixa(quadro, "txcli_dados_filiacao1");
    txcli_dados_filiacao2 = caixa(quadro, "txcli_dados_filiacao2");
    cm_ctr_socio = new QPushButton(QStringLiteral("Atualizar Sócio"), this);
    cm_ctr_socio->setObjectName(QStringLiteral("cm_ctr_socio"));
    cm_ctr_socio->setAutoDefault(false);
    // Stays empty until a load finds a partner.
    cm_ctr_socio->setProperty("Tag", QString());

    auto* g = new QGridLayout(quadro);
    const char* linha1[] = {"Nome", "CPF", "RG", "Org.Exp", "Data"};
    QWidget* caixas1[] = {txcli_dados_nome, txcli_dados_cpf, txcli_dados_rg, txcli_dados_oe, txcli_dados_oe_data};
    for (int i = 0; i < 5; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(linha1[i]), quadro), 0, i);
        g->addWidget(caixas1[i], 1, i);
    }
    const char* linha2[] = {"Nacionalidade", "Sexo", "Est.Civil", "Conjuge"};
    QWidget* caixas2[] = {txcli_dados_naturalidade, txcli_dados_sexo, txcli_dados_est_civil, txcli_dados_conjugue};
    for (int i = 0; i < 4; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(linha2[i]), quadro), 2, i);
        // The fourth box spans two columns, so this row of four is as wide as the row of five
        // above it.
        g->addWidget(caixas2[i], 3, i, 1, i == 3 ? 2 : 1);
    }
    auto* pais = new QHBoxLayout;
    pais->addWidget(new QLabel(QStringLiteral("Filiação"), quadro));
    pais->addWidget(txcli_dados_filiacao1);
    pais->addWidget(new QLabel(QStringLiteral("e"), quadro));
    pais->addWidget(txcli_dados_filiacao2);
    g->addLayout(pais, 4, 0, 1, 5);
    txcli_dados_nome->setMinimumWidth(220);

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(quadro);
    tudo->addWidget(cm_ctr_socio, 0, Qt::AlignRight);
    tudo->setSizeConstraint(QLayout::SetFixedSize);

    connect(cm_ctr_socio, &QPushButton::clicked, this, &frm_cadastro_socios::cm_ctr_socio_Click);
    // An editable combo has a line edit of its own inside, which findChildren returns as well; the
    // combos themselves are added on the next line.
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->installEventFilter(this);
    for (QComboBox* c : {txcli_dados_sexo, txcli_dados_est_civil}) c->installEventFilter(this);
    cm_ctr_socio->installEventFilter(this);
    // The key filters hold for pasted and dropped text too.
    ValidaTeclas(txcli_dados_oe_data, TeclasAceitas::Numeros);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
}

QString frm_cadastro_socios::tag() const { return cm_ctr_socio->property("Tag").toString(); }

void frm_cadastro_socios::escreve(const DadosSocio& d) {
    txcli_dados_nome->setText(d.nome);
    txcli_dados_cpf->setText(d.cpf);
    txcli_dados_rg->setText(d.rg);
    txcli_dados_oe->setText(d.oe);
    txcli_dados_oe_data->setText(d.oeData);
    txcli_dados_naturalidade->setText(d.naturalidade);
    txcli_dados_sexo->setEditText(d.sexo);
    txcli_dados_est_civil->setEditText(d.estCivil);
    txcli_dados_conjugue->setText(d.conjuge);
    txcli_dados_filiacao1->setText(d.filiacao1);
    txcli_dados_filiacao2->setText(d.filiacao2);
}

DadosSocio frm_cadastro_socios::le() const {
    DadosSocio d;
    d.nome = txcli_dados_nome->text();
    // displayText keeps the mask's blanks, which text() would drop: with only 123 typed the value
    // is "123.___.___-__", and an untouched box gives "___.___.___-__".
    d.cpf = txcli_dados_cpf->displayText();
    d.rg = txcli_dados_rg->text();
    d.oe = txcli_dados_oe->text();
    d.oeData = txcli_dados_oe_data->text();
    d.naturalidade = txcli_dados_naturalidade->text();
    // For an editable combo this is the text in its edit box, whether or not it is in the list.
    d.sexo = txcli_dados_sexo->currentText();
    d.estCivil = txcli_dados_est_civil->currentText();
    d.conjuge = txcli_dados_conjugue->text();
    d.filiacao1 = txcli_dados_filiacao1->text();
    d.filiacao2 = txcli_dados_filiacao2->text();
    return d;
}

// With no partner found, or on a database error, the tag and the boxes keep their earlier values,
// so a save afterwards still goes to the partner loaded before.
void frm_cadastro_socios::Carregasocio(qint64 socio_id) {
    // The list is filled once per load; a second call does not repeat its entries.
    const QString estado = txcli_dados_est_civil->currentText();
    txcli_dados_est_civil->clear();
    txcli_dados_est_civil->addItems(EstadosCivis());
    // Clearing empties the edit box and refilling selects the first entry, so the text saved above
    // is put back; otherwise a load that finds nothing would change the marital status.
    txcli_dados_est_civil->setEditText(estado);
    try {
        const std::optional<DadosSocio> d = CarregaSocio(strConn, socio_id);
        if (!d) return;
        // Set together with the boxes, so the tag and the data shown belong to the same partner.
        cm_ctr_socio->setProperty("Tag", QString::number(socio_id));
        escreve(*d);
    } catch (const db::Erro&) {
        // Loading reports nothing: the boxes stay as they were.
    }
}

void frm_cadastro_socios::cm_ctr_socio_Click() {
    try {
        SalvaSocio(strConn, tag(), le());
    } catch (const db::Erro& e) {
        prompter().mensagem(QString::number(e.numero()) + QStringLiteral(" - ") + e.texto(), Botoes::Ok,
                            Icone::Critico, QStringLiteral("Erro"));
        // Skips DigitacaoSalva and the success message; the typed data stays in the boxes for
        // another try.
        return;
    }
    DigitacaoSalva(this);
    MsgBox(QStringLiteral("Dados Atualizados!"), Icone::Informacao, QStringLiteral("Parabéns"));
}

void frm_cadastro_socios::descarrega() {
    Janelas::esconderEDescarregar(this);
}

bool frm_cadastro_socios::eventFilter(QObject* obj, QEvent* ev) {
    if (ev->type() == QEvent::KeyPress) {
        if (obj == txcli_dados_oe_data) {
            qint16 c = codigoTecla(static_cast<QKeyEvent*>(ev));
            // Keys without a character code give 0 and pass; other keys are dropped when SoNumeros
            // returns 0 for them.
            if (c != 0 && SoNumeros(c) == 0) return true;
        }
    } else if (ev->type() == QEvent::FocusOut && obj == txcli_dados_oe_data && saidaDeVerdade(ev)) {
        // An issue date is not a due date: it is written out, not moved to a business day.
        txcli_dados_oe_data->setText(FormataData(txcli_dados_oe_data->text()));
    }
    return QDialog::eventFilter(obj, ev);
}

void frm_cadastro_socios::showEvent(QShowEvent* ev) {
    QDialog::showEvent(ev);
    // Runs at every show, so a window shown again returns to the centre of the primary screen's
    // work area.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

// QDialog's own reject would only hide the window; this one also unloads it.
void frm_cadastro_socios::reject() { descarrega(); }

}  // namespace quelvar
