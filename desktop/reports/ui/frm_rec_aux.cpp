/*
 * Provides the common window for choosing the kind of repurchase letter and two variants that
 * differ in where the titles come from. The base class builds the options and handles the click;
 * it calls the virtual titulos, which each variant answers from its opener window, and hands the
 * ids with the chosen kind to GeraCartaRecompra. The opener is looked up at each click, so no
 * pointer to it is kept and a closed opener simply yields no titles.
 */
#include "frm_rec_aux.h"

#include "apoio_escolha.h"
#include "frmRecompra.h"
#include "frm_tit_baixas.h"
#include "janelas.h"
#include "prompter.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

// titulos is pure virtual here and must not be called while constructing; it is read on the click.
// The buttons share quadro as parent, which makes them exclude one another.
EscolhaCartaRecompra::EscolhaCartaRecompra() {
    auto* quadro = new QGroupBox(QStringLiteral("Tipo de carta"), this);
    quadro->setObjectName(QStringLiteral("Frame1"));
    Option1 = new QRadioButton(QStringLiteral("Devolução Mercadoria"), quadro);
    Option2 = new QRadioButton(QStringLiteral("Renegociação c/ Dev."), quadro);
    Option3 = new QRadioButton(QStringLiteral("Rec. Diretamente Dev."), quadro);
    auto* v = new QVBoxLayout(quadro);
    int n = 0;
    for (QRadioButton* r : {Option1, Option2, Option3}) {
        r->setObjectName(QStringLiteral("Option%1").arg(++n));
        v->addWidget(r);
    }
    Option1->setChecked(true);
    cmd_gera_cr = new QPushButton(QStringLiteral("Gerar Carta"), this);
    cmd_gera_cr->setObjectName(QStringLiteral("cmd_gera_cr"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setSizeConstraint(QLayout::SetFixedSize);
    raiz->addWidget(quadro);
    raiz->addWidget(cmd_gera_cr, 0, Qt::AlignHCenter);
    connect(cmd_gera_cr, &QPushButton::clicked, this, &EscolhaCartaRecompra::cmd_gera_cr_Click);
    PreparaEscolha(this, QStringLiteral("Carta de Recompra"));
}

// Devolucao is the fallback as well as Option1's answer, so a value is returned even if nothing
// were checked.
CartaRecompra EscolhaCartaRecompra::escolhida() const {
    if (Option2->isChecked()) return CartaRecompra::Renegociacao;
    if (Option3->isChecked()) return CartaRecompra::Direta;
    return CartaRecompra::Devolucao;
}

void EscolhaCartaRecompra::cmd_gera_cr_Click() {
    const QList<qint64> ids = titulos();
    // No title to write about: the chooser stays for another try.
    if (ids.isEmpty()) {
        MsgBox(QStringLiteral("Nenhum título selecionado"), Icone::Exclamacao, QStringLiteral("Carta de Recompra"));
        return;
    }
    // The ids were copied out of the opener beforehand, and the chooser unloads once the letter
    // call has returned.
    GeraCartaRecompra(escolhida(), ids);
    Janelas::esconderEDescarregar(this);
}

void EscolhaCartaRecompra::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (centrada_) return;
    centrada_ = true;
    CentraNaTela(this);
}

frm_rec_aux::frm_rec_aux() { setObjectName(QStringLiteral("frm_rec_aux")); }

// Collects the keys of the rows whose column 0 reads exactly "Sim", in grid order. A window that
// is not found, or is already closed, gives an empty list.
QList<qint64> frm_rec_aux::titulos() const {
    QList<qint64> ids;
    auto* baixas = qobject_cast<frm_tit_baixas*>(Janelas::achar(Janelas::nome<frm_tit_baixas>()));
    if (!baixas || baixas->fechada()) return ids;
    for (int i = 0; i < baixas->vg1->rowCount(); ++i)
        if (baixas->textoCelula(i, 0) == QStringLiteral("Sim")) ids.append(baixas->chaveLinha(i));
    return ids;
}

frm_rec_aux_2::frm_rec_aux_2() { setObjectName(QStringLiteral("frm_rec_aux_2")); }

QList<qint64> frm_rec_aux_2::titulos() const {
    auto* recompra = qobject_cast<frmRecompra*>(Janelas::achar(Janelas::nome<frmRecompra>()));
    if (!recompra || recompra->fechada()) return {};
    bool ok = false;
    // Accepts just a positive whole number: " 123 " gives {123}, while an empty field, "12a", "0"
    // or "-5" give an empty list and so the click's message.
    const qint64 id = recompra->txdigitacao_id->text().trimmed().toLongLong(&ok);
    if (!ok || id <= 0) return {};
    return {id};
}

}  // namespace quelvar
