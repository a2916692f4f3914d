/*
 * Searches the operations of a date range, lets the user tick them and starts the flow report.
 * cmd_busca_Click fills vg1 with every row ticked, ClicaDuplo flips one row, and both pass the new
 * count to defineMarcadas, which writes it to the hidden Label2 and the visible lbl_info. The tick
 * itself is the text of a row's first cell, and cmd_flux_Click looks there, not at the count,
 * before it calls the report. Events reach CaixasPeriodo first through eventFilter, and fechada_
 * tells it when the window is closing.
 */
#include "frm_relat_fluxo.h"

#include "comportamento_janelas.h"

#include "alvos.h"
#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "janelas.h"
#include "periodos_relatorios.h"
#include "prompter.h"
#include "valores_sql.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quelvar {

namespace {

// The tick is stored as one of these texts and compared as text, so a change of spelling must
// reach every reader of the first column.
const QString kSim = QStringLiteral("Sim");
const QString kNao = QStringLiteral("Não");

}  // namespace

frm_relat_fluxo::frm_relat_fluxo() {
    setWindowTitle(QStringLiteral("Fluxo"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    raiz->addLayout(topo);
    auto* quadro = new QGroupBox(QStringLiteral("Operações realizadas de"), this);
    auto* l = new QHBoxLayout(quadro);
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
    l->addWidget(tx_data_ini);
    l->addWidget(new QLabel(QStringLiteral("até"), quadro));
    l->addWidget(tx_data_fim);
    topo->addWidget(quadro);
    cmd_busca = new QPushButton(QStringLiteral("Buscar"), this);
    cmd_busca->setObjectName(QStringLiteral("cmd_busca"));
    cmd_flux = new QPushButton(QStringLiteral("Ver fluxo"), this);
    cmd_flux->setObjectName(QStringLiteral("cmd_flux"));
    topo->addWidget(cmd_busca);
    topo->addWidget(cmd_flux);
    topo->addStretch(1);

    vg1 = new QTableWidget(0, 6, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setHorizontalHeaderLabels({QStringLiteral("Listar"), QStringLiteral("Cliente"), QStringLiteral("Bruto"),
                                    QStringLiteral("Liquido"), QStringLiteral("Data"), QStringLiteral("Operação nº")});
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With editing off, a double-click opens no cell editor and is free to flip the tick.
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->verticalHeader()->setDefaultSectionSize(18);
    raiz->addWidget(vg1, 1);
    lbl_info = new QLabel(this);
    lbl_info->setObjectName(QStringLiteral("lbl_info"));
    lbl_info->setAlignment(Qt::AlignCenter);
    raiz->addWidget(lbl_info);
    // Starts as a number so that marcadas() has a 0 to read before the first search.
    Label2 = new QLabel(QStringLiteral("0"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->hide();

    connect(cmd_busca, &QPushButton::clicked, this, &frm_relat_fluxo::cmd_busca_Click);
    connect(cmd_flux, &QPushButton::clicked, this, &frm_relat_fluxo::cmd_flux_Click);
    connect(vg1, &QTableWidget::cellDoubleClicked, this, &frm_relat_fluxo::ClicaDuplo);
    periodo_ = std::make_unique<CaixasPeriodo>(tx_data_ini, tx_data_fim);
    FiltraControles(this, this);
    EscFecha(this);
    resize(sizeHint().expandedTo(QSize(640, 420)));
}

// Reads the count back from the label's text, its only store.
int frm_relat_fluxo::marcadas() const { return Label2->text().toInt(); }

// The one place that writes the count, so that the hidden number and the visible sentence stay in
// step.
void frm_relat_fluxo::defineMarcadas(int n) {
    Label2->setText(QString::number(n));
    lbl_info->setText(TextoOperacoesListadas(n));
}

void frm_relat_fluxo::cmd_busca_Click() {
    // The old rows go before the query runs, so a failed search never leaves operations of another
    // range on show.
    vg1->setRowCount(0);
    QList<OperacaoFluxo> ops;
    try {
        ops = BuscaOperacoesFluxo(strConn, lerDataDigitada(tx_data_ini->text()), lerDataDigitada(tx_data_fim->text()));
    } catch (const db::Erro& e) {
        MsgBox(e.texto(), Icone::Critico, QStringLiteral("Erro"));
        return;
    }
    // Painting is held back while the rows go in and the columns are sized, so the table is
    // redrawn once at the end.
    vg1->setUpdatesEnabled(false);
    vg1->setRowCount(static_cast<int>(ops.size()));
    for (int i = 0; i < ops.size(); ++i) {
        const OperacaoFluxo& o = ops[i];
        // The order must match the header labels set in the constructor, since each position
        // becomes the column number.
        const QStringList celulas = {kSim, o.nome, o.bruto, o.liquido, o.data, QString::number(o.operacao_id)};
        for (int c = 0; c < celulas.size(); ++c) vg1->setItem(i, c, new QTableWidgetItem(celulas[c]));
        vg1->item(i, 0)->setData(Qt::UserRole, id64(o.operacao_id));
    }
    // The first five columns are fitted to their contents before the 15 pixels of air are added:
    // one fitted at 80 ends at 95.
    for (int c = 0; c < 5; ++c) vg1->resizeColumnToContents(c);
    for (int c = 0; c < 6; ++c) vg1->setColumnWidth(c, vg1->columnWidth(c) + 15);
    vg1->setUpdatesEnabled(true);
    defineMarcadas(static_cast<int>(ops.size()));
}

void frm_relat_fluxo::ClicaDuplo(int linha, int coluna) {
    // Only the first column acts as a tick box; a double-click elsewhere changes nothing.
    if (coluna != 0 || linha < 0 || linha >= vg1->rowCount() || !vg1->item(linha, 0)) return;
    QTableWidgetItem* marca = vg1->item(linha, 0);
    if (marca->text() == kSim) {
        marca->setText(kNao);
        defineMarcadas(marcadas() - 1);
    } else {
        marca->setText(kSim);
        defineMarcadas(marcadas() + 1);
    }
}

void frm_relat_fluxo::cmd_flux_Click() {
    bool alguma = false;
    // Stops at the first ticked row, since one is enough; an empty table has none and ends in the
    // message.
    for (int i = 0; i < vg1->rowCount() && !alguma; ++i) alguma = vg1->item(i, 0) && vg1->item(i, 0)->text() == kSim;
    if (!alguma) {
        MsgBox(QStringLiteral("Marque ao menos uma operação."), Icone::Exclamacao, QStringLiteral("Fluxo"));
        return;
    }
    // The call carries neither the dates nor the ticked ids, and the window stays open with its
    // rows after it.
    RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.relatorio_fluxo"), {QString()});
}

bool frm_relat_fluxo::eventFilter(QObject* o, QEvent* e) {
    if (periodo_ && periodo_->filtra(o, e, fechada_)) return true;
    return QWidget::eventFilter(o, e);
}

void frm_relat_fluxo::closeEvent(QCloseEvent* e) {
    e->accept();
    // Must come before the hiding, so that focus events caused by it already find the window
    // marked as closed.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
