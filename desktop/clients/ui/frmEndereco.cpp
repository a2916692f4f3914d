#include "frmEndereco.h"

#include "campos_ficha.h"
#include "comportamento_janelas.h"
#include "frmHeader.h"
#include "janelas.h"

#include <QGridLayout>
#include <algorithm>

namespace quelvar {

frmEndereco::frmEndereco() {
    setWindowTitle(QStringLiteral("Digite o Endereço"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* g = new QGridLayout(this);
    lbEndereco = new QLabel(this);
    lbEndereco->setObjectName(QStringLiteral("lbEndereco"));
    Label1 = new QLabel(QStringLiteral("Número: "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txNumero = NovaCaixa(this, "txNumero");
    Label5 = new QLabel(QStringLiteral("Complemento"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    txComplemento = NovaCaixa(this, "txComplemento");
    Command1 = new QPushButton(QStringLiteral("Confirmar"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    g->addWidget(lbEndereco, 0, 0, 1, 4);
    g->addWidget(Label1, 1, 0);
    g->addWidget(txNumero, 1, 1);
    g->addWidget(Label5, 1, 2);
    g->addWidget(txComplemento, 1, 3);
    g->addWidget(Command1, 2, 3, Qt::AlignRight);
    setFixedSize(std::max(Twips(6315), sizeHint().width()), std::max(Twips(1395), sizeHint().height()));
    SelecionaAoEntrar(txNumero);
    // Hidden, the window stays loaded with its texts; the modal display returns.
    connect(Command1, &QPushButton::clicked, this, &QWidget::hide);
    // Esc gives the caller no number: a number typed is asked about first.
    EscFecha(this);
    PerguntaAntesDeFechar(this);
    CentraAoMostrar(this);
}

void frmEndereco::CarregaEndereço(const QString& Endereco) {
    lbEndereco->setText(QStringLiteral("Endereço: ") + Endereco);
}

void frmEndereco::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txNumero->setFocus();
}

// Unloading would leave the caller a new window with empty boxes; emptying them gives
// the caller and the next prompt the same, without destroying a window in its own event.
void frmEndereco::reject() {
    txNumero->clear();
    txComplemento->clear();
    hide();
}

bool frmEndereco::PerguntaEndereco(const QString& rua, QString* numero, QString* complemento) {
    frmEndereco& w = Janelas::obter<frmEndereco>();
    w.CarregaEndereço(rua);
    w.exec();
    *numero = w.txNumero->text();
    *complemento = w.txComplemento->text();
    return true;
}

}  // namespace quelvar
