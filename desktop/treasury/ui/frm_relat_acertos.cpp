/*
 * Takes two dates and hands them to the adjustments report. The constructor builds the boxes and
 * gives them to a CaixasPeriodo, and eventFilter lets that object see an event before QWidget
 * does. cmd_OK_Click reads both boxes afresh, calls the report by its registered name and closes
 * the window. closeEvent then raises fechada_, which the period filter is given with each event,
 * and has Janelas hide and unload the window.
 */
#include "frm_relat_acertos.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "datas.h"
#include "janelas.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

frm_relat_acertos::frm_relat_acertos() {
    setWindowTitle(QStringLiteral("Relatório de acertos"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* raiz = new QHBoxLayout(this);
    auto* quadro = new QGroupBox(QStringLiteral("Lançados entre"), this);
    raiz->addWidget(quadro);
    auto* l = new QHBoxLayout(quadro);
    // Ten characters are just enough for a date such as 31/12/2024.
    auto caixa = [quadro](const char* nome) {
        auto* e = new QLineEdit(quadro);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(10);
        e->setFixedWidth(90);
        ValidaTeclas(e, TeclasAceitas::Numeros);
        return e;
    };
    tx_data_ini = caixa("tx_data_ini");
    tx_data_fim = caixa("tx_data_fim");
    cmd_OK = new QPushButton(QStringLiteral("OK"), quadro);
    cmd_OK->setObjectName(QStringLiteral("cmd_OK"));
    l->addWidget(tx_data_ini);
    l->addWidget(new QLabel(QStringLiteral("e"), quadro));
    l->addWidget(tx_data_fim);
    l->addWidget(cmd_OK);
    connect(cmd_OK, &QPushButton::clicked, this, &frm_relat_acertos::cmd_OK_Click);
    periodo_ = std::make_unique<CaixasPeriodo>(tx_data_ini, tx_data_fim);
    FiltraControles(this, this);
    EscFecha(this);
    // The height of 0 never beats the layout's, so only the width can grow: a hint of 300 x 80
    // with a title needing 340 gives 340 x 80.
    setFixedSize(sizeHint().expandedTo(QSize(LarguraDoTitulo(this), 0)));
}

void frm_relat_acertos::cmd_OK_Click() {
    const QDate inicio = lerDataDigitada(tx_data_ini->text());
    const QDate fim = lerDataDigitada(tx_data_fim->text());
    if (!inicio.isValid() || !fim.isValid()) return;
    RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.relatorio_impressao_acertos"),
                          {inicio.toString(QStringLiteral("yyyy-MM-dd")), fim});
    close();
}

bool frm_relat_acertos::eventFilter(QObject* o, QEvent* e) {
    if (periodo_ && periodo_->filtra(o, e, fechada_)) return true;
    return QWidget::eventFilter(o, e);
}

void frm_relat_acertos::closeEvent(QCloseEvent* e) {
    e->accept();
    // Raised before the window is hidden, because hiding can move the focus and send more events
    // through eventFilter.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
