/*
 * Shows nine rate boxes, built, filled and read back through the one table kCampos, and settles
 * what becomes of the typed rates when the window goes. Construction loads the stored rates.
 * Closing sets fechando_, calls CarregaImpostos and schedules deletion, while Esc hides the window
 * and has the worksheet recalculated if it is found.
 */
#include "frm_impostos_config.h"

#include "comportamento_janelas.h"

#include "estado.h"
#include "frm_config_empresa.h"
#include "janelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace quelvar {
namespace {

struct CampoOperacao {
    const char* nome;
    const char* rotulo;
    QString CamposTaxasOperacao::*membro;
    int linha, coluna;
};

// nome becomes the box's object name, by which the constructor and campos() find it again, so
// names must stay unique.
const CampoOperacao kCampos[] = {
    {"txPis", "Pis", &CamposTaxasOperacao::pis, 0, 0},
    {"txIss", "ISS", &CamposTaxasOperacao::iss, 0, 1},
    {"txCsll", "CSLL", &CamposTaxasOperacao::csll, 0, 2},
    {"txCpmf", "CPMF", &CamposTaxasOperacao::cpmf, 0, 3},
    {"txCofins", "Cofins", &CamposTaxasOperacao::cofins, 1, 0},
    {"txIrpf", "IRRF", &CamposTaxasOperacao::irpf, 1, 1},
    {"txiof_pj", "IOF J", &CamposTaxasOperacao::iof_pj, 1, 2},
    {"txAdv", "AdV", &CamposTaxasOperacao::adv, 1, 3},
    {"txiof_pf", "IOF F", &CamposTaxasOperacao::iof_pf, 2, 0},
};

}  // namespace

frm_impostos_config::frm_impostos_config(QWidget* parent) : QDialog(parent) {
    instalarJanelasConfiguracoes();
    setWindowTitle(QStringLiteral("Taxas para esta operação"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* grade = new QGridLayout(this);
    grade->setSizeConstraint(QLayout::SetFixedSize);
    for (const CampoOperacao& c : kCampos) {
        auto* rotulo = new QLabel(QString::fromUtf8(c.rotulo), this);
        const bool adv = QLatin1String(c.nome) == QLatin1String("txAdv");
        rotulo->setStyleSheet(adv ? QStringLiteral("color: blue") : QStringLiteral("color: red"));
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(c.nome));
        const QLatin1String nome(c.nome);
        if (nome == QLatin1String("txiof_pj") || nome == QLatin1String("txiof_pf")) e->setReadOnly(true);
        // Each table column takes two grid columns, label then box: coluna 3 lands in 6 and 7.
        grade->addWidget(rotulo, c.linha, c.coluna * 2);
        grade->addWidget(e, c.linha, c.coluna * 2 + 1);
    }

    // The boxes already belong to the window, so if this throws, Qt's parent ownership frees them
    // as the constructor unwinds.
    const CamposTaxasOperacao t = LeTaxasOperacao(strConn);
    for (const CampoOperacao& c : kCampos) findChild<QLineEdit*>(QLatin1String(c.nome))->setText(t.*(c.membro));
}

CamposTaxasOperacao frm_impostos_config::campos() const {
    CamposTaxasOperacao t;
    for (const CampoOperacao& c : kCampos) t.*(c.membro) = findChild<QLineEdit*>(QLatin1String(c.nome))->text();
    return t;
}

// Esc: hidden, not unloaded, so the typed rates wait for the next Alt+P; the worksheet
// is repriced with the rates already loaded.
void frm_impostos_config::reject() {
    hide();
    // The worksheet lives in another area: found by the name the registry gives it.
    if (QWidget* planilha = Janelas::achar(QStringLiteral("frm_tit_planilhamento"))) {
        // Called by name, unchecked by the compiler: CalculaPlanilha must stay a slot or invokable
        // under this name.
        QMetaObject::invokeMethod(planilha, "CalculaPlanilha");
        planilha->activateWindow();
        planilha->setFocus();
    }
}

// Closing takes the rates over for the rest of the run and unloads the window.
void frm_impostos_config::closeEvent(QCloseEvent* ev) {
    // Set before the call, so code run by CarregaImpostos already sees fechando() as true.
    fechando_ = true;
    CarregaImpostos();
    ev->accept();
    // Deletion waits for the event loop, so this handler ends on a live object.
    deleteLater();
}

void frm_impostos_config::showEvent(QShowEvent* ev) {
    // Centred on the first show only; a window hidden by Esc is not centred again.
    if (!posicionada_) {
        CentraNaDona(this);
        posicionada_ = true;
    }
    QDialog::showEvent(ev);
}

}  // namespace quelvar
