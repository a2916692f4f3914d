/*
 * Lets the user look up postal codes by street, code or town and lists the matches in a read-only
 * table. The checked radio button decides both which box busca reads and which mode LocalizaCep
 * passes to the query. The key filter moves that choice as the user types, so it has to run before
 * the text is read. Filling the table yields to events, so closing goes through descarrega, which
 * hands over a check on listando_.
 */
#include "frmBuscaCep.h"

#include "comportamento_janelas.h"
#include "banco.h"
#include "busca_cep.h"
#include "estado.h"
#include "formatos.h"
#include "janelas.h"
#include "menu.h"
#include "seletores_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

namespace quelvar {

namespace {

// The list's width in twips, and the share of each column at load.
constexpr int kLarguraListaTwips = 10500;
// Shares of 525 (10500 / 20), not of the 700 pixels the list is wide (10500 / 15). They add up to
// 1.28, which gives about 672 pixels, so the columns still fit inside the list.
constexpr double kPartes[] = {0.2, 0.5, 0.3, 0.2, 0.08};

}  // namespace

frmBuscaCep::frmBuscaCep() {
    setWindowTitle(QStringLiteral("Busca de Cep"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* g = new QGridLayout(this);
    g->setSizeConstraint(QLayout::SetFixedSize);

    auto opcao = [this](const char* nome, const QString& texto) {
        auto* o = new QRadioButton(texto, this);
        o->setObjectName(QLatin1String(nome));
        return o;
    };
    auto caixa = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        return e;
    };
    Option1 = opcao("Option1", QStringLiteral("Endereço"));
    Option2 = opcao("Option2", QStringLiteral("CEP"));
    Option3 = opcao("Option3", QStringLiteral("Localidade"));
    txEndereco = caixa("txEndereco");
    txCep = caixa("txCep");
    txLoc = caixa("txLoc");
    Option1->setChecked(true);
    g->addWidget(Option1, 0, 0);
    g->addWidget(txEndereco, 0, 1, 1, 3);
    g->addWidget(Option2, 1, 0);
    g->addWidget(txCep, 1, 1);
    g->addWidget(Option3, 2, 0);
    g->addWidget(txLoc, 2, 1, 1, 2);
    cmdBusca = new QPushButton(QStringLiteral("Buscar"), this);
    cmdBusca->setObjectName(QStringLiteral("cmdBusca"));
    // As the dialog's default button it is pressed by Enter from the text boxes too.
    cmdBusca->setDefault(true);
    g->addWidget(cmdBusca, 2, 3);
    connect(cmdBusca, &QPushButton::clicked, this, &frmBuscaCep::busca);

    vg1 = new QTableWidget(0, 5, this);
    vg1->setObjectName(QStringLiteral("vg1"));
    vg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    vg1->verticalHeader()->hide();
    const int largura = kLarguraListaTwips / 15;
    vg1->setFixedSize(largura, 300);
    vg1->setUpdatesEnabled(false);
    vg1->setHorizontalHeaderLabels(
        {QStringLiteral("CEP"), QStringLiteral("Endereço"), QStringLiteral("Bairro"), QStringLiteral("Cidade"),
         QStringLiteral("UF")});
    // lround settles the half pixels: the second column is 525 * 0.5 = 262.5 and becomes 263, the
    // last is 525 * 0.08 = 42.
    for (int c = 0; c < 5; ++c)
        vg1->setColumnWidth(c, static_cast<int>(std::lround(kLarguraListaTwips / 20.0 * kPartes[c])));
    vg1->setUpdatesEnabled(true);
    g->addWidget(vg1, 3, 0, 1, 4);
    lbEncontrados = new QLabel(this);
    lbEncontrados->setObjectName(QStringLiteral("lbEncontrados"));
    g->addWidget(lbEncontrados, 4, 0, 1, 4);

    // The window sees every key first.
    FiltraControles(this, this);
    // The key filters hold for pasted and dropped text too.
    ValidaTeclas(txCep, TeclasAceitas::Numeros);
    // The boxes only say what to look up: Esc closes at once.
    EscFecha(this);
    txEndereco->setFocus();
}

// Takes the text from the box that belongs to the checked option; with neither Option2 nor Option3
// checked it is the street box. LocalizaCep handles db::Erro itself, so a failed query still comes
// back here and the wait cursor is removed.
void frmBuscaCep::busca() {
    const QString texto = Option2->isChecked() ? txCep->text() : Option3->isChecked() ? txLoc->text()
                                                                                       : txEndereco->text();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LocalizaCep(texto);
    QApplication::restoreOverrideCursor();
}

// The mode comes from the radio buttons, not from the argument, so a caller must check the right
// option before passing its text.
void frmBuscaCep::LocalizaCep(const QString& texto) {
    const ModoBuscaCep modo = Option2->isChecked()   ? ModoBuscaCep::Cep
                              : Option3->isChecked() ? ModoBuscaCep::Localidade
                                                     : ModoBuscaCep::Endereco;
    // Cleared before the query, so a failed search leaves an empty list and a count of 0 instead
    // of the previous results.
    vg1->setRowCount(0);
    lbEncontrados->setText(QStringLiteral("0 Endereços encontrados."));
    QList<EnderecoCep> linhas;
    try {
        linhas = BuscaCep(strConn, modo, texto);
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return;
    }
    // The notice takes up a row of its own, with the text in the street column, while the label
    // keeps saying 0.
    if (linhas.isEmpty()) {
        vg1->setRowCount(1);
        for (int c = 0; c < 5; ++c)
            vg1->setItem(0, c, new QTableWidgetItem(c == 1 ? QStringLiteral("Endereço não encontrado") : QString()));
        return;
    }
    int contagem = 0;
    // A counter and not a flag, because processEvents below can run a click on the search button
    // and start another listing inside this one.
    ++listando_;
    for (const EnderecoCep& l : linhas) {
        QCoreApplication::processEvents();
        // Read after the events have run, since they may have changed the number of rows.
        const int i = vg1->rowCount();
        vg1->insertRow(i);
        const QString celulas[] = {l.cep, l.logradouro, l.bairro, l.cidade, l.uf};
        for (int c = 0; c < 5; ++c) vg1->setItem(i, c, new QTableWidgetItem(celulas[c]));
        lbEncontrados->setText(QString::number(++contagem) + QStringLiteral(" Endereço(s) encontrado(s)."));
    }
    --listando_;
    for (int c = 0; c < 5; ++c) {
        vg1->resizeColumnToContents(c);
        vg1->setColumnWidth(c, vg1->columnWidth(c) + 15);
    }
}

// Returning true swallows the key. A key that enviaMaiuscula reports as handled stops there, so
// the option is not switched for that event.
bool frmBuscaCep::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    if (enviaMaiuscula(o, k)) return true;
    if (o == txCep) {
        // Any key here turns to the CEP search, even one the box refuses.
        Option2->setChecked(true);
        txEndereco->clear();
        qint16 c = codigoTecla(k);
        // A code of 0 is let through, so the digit test applies just to keys that yield a
        // character code.
        if (c != 0 && SoNumeros(c) == 0) return true;
    } else if (o == txEndereco) {
        Option1->setChecked(true);
        txCep->clear();
    }
    return QDialog::eventFilter(o, e);
}

void frmBuscaCep::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centres on the work area at every show. In a 1920 x 1040 area starting at 0,0, a 720 x 420
    // window goes to 959 - 359 = 600 and 519 - 209 = 310.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

void frmBuscaCep::closeEvent(QCloseEvent* e) {
    e->accept();
    descarrega();
}

void frmBuscaCep::descarrega() {
    Janelas::esconderEDescarregar(this, [this] { return listando_ > 0; });
}

}  // namespace quelvar
