/*
 * Offers three listings as radio buttons in a small fixed-size window and lets only the one that
 * matches the checking window's order be picked. The order is read once, in the constructor; the
 * state boxes are read later, when the button is pressed, so a box changed in between counts. The
 * press passes their text to the chosen listing's target through RegistroAlvos and then closes the
 * window.
 */
#include "frmChecagemAux.h"

#include "alvos.h"
#include "comportamento_janelas.h"
#include "frmChecagem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace quelvar {

namespace {

// Sizes and positions are in twips, 15 to the pixel, with integer division: 6240 becomes 416 and
// 1410 becomes 94.
constexpr int px(int twips) { return twips / 15; }

// Finds the sort option by object name; a name that matches no radio button counts as not ticked.
bool marcada(const frmChecagem& c, const char* ordem) {
    const auto* r = c.findChild<QRadioButton*>(QLatin1String(ordem));
    return r && r->isChecked();
}

}  // namespace

frmChecagemAux::frmChecagemAux(frmChecagem& checagem) : QWidget(&checagem), checagem_(checagem) {
    setWindowTitle(QStringLiteral("Campos Adicionais"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);
    setAutoFillBackground(true);
    setFixedSize(px(6240), px(1410));

    auto opcao = [this](const char* nome, const char* texto, int x, int y) {
        auto* r = new QRadioButton(QString::fromUtf8(texto), this);
        r->setObjectName(QLatin1String(nome));
        r->move(px(x), px(y));
        r->adjustSize();
        return r;
    };
    Option1 = opcao("Option1", "Por Vencimento", 120, 120);
    Option3 = opcao("Option3", "Risco por Cliente Detalhado", 120, 480);
    Option5 = opcao("Option5", "Risco por Sacado Detalhado", 3360, 480);
    auto* grupo = new QButtonGroup(this);
    for (QRadioButton* r : {Option1, Option3, Option5}) grupo->addButton(r);
    cmdPrint = new QPushButton(QStringLiteral("Gerar Relatório"), this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setGeometry(px(1920), px(840), px(2175), px(375));
    connect(cmdPrint, &QPushButton::clicked, this, &frmChecagemAux::cmdPrint_Click);
    EscFecha(this);

    // The one option that fits the list's order, selected; the others disabled.
    const struct {
        QRadioButton* opcao;
        const char* ordem;
    } regra[] = {{Option5, "opORDsacado"}, {Option3, "opORDcliente_nome"}, {Option1, "opORDVencimento"}};
    for (const auto& r : regra) {
        // When the order is none of the three, the options all stay disabled and unchecked, and
        // cmdPrint_Click calls no listing.
        const bool serve = marcada(checagem_, r.ordem);
        r.opcao->setEnabled(serve);
        if (serve) r.opcao->setChecked(true);
    }
    // One missing target disables the button, even if the listing for the current order is there.
    cmdPrint->setEnabled(RegistroAlvos::disponivel(kRelatChecagemVencimento) &&
                         RegistroAlvos::disponivel(kRelatChecagemCliente) &&
                         RegistroAlvos::disponivel(kRelatChecagemSacado));
}

// Each piece brings its own leading space, so they join without a separator; with no box ticked
// the text is empty.
QString frmChecagemAux::textoEstados() const {
    QString t;
    if (checagem_.ckaberto->isChecked()) t += QStringLiteral(" Títulos em aberto");
    if (checagem_.ckvenc->isChecked()) t += QStringLiteral(" Títulos vencidos");
    if (checagem_.ckavenc->isChecked()) t += QStringLiteral(" Títulos a Vencer");
    return t;
}

void frmChecagemAux::cmdPrint_Click() {
    const QString estados = textoEstados();
    if (Option1->isChecked()) RegistroAlvos::chamar(QLatin1String(kRelatChecagemVencimento), {estados});
    else if (Option3->isChecked()) RegistroAlvos::chamar(QLatin1String(kRelatChecagemCliente), {estados});
    else if (Option5->isChecked()) RegistroAlvos::chamar(QLatin1String(kRelatChecagemSacado), {estados});
    // Closed also when no listing fits the order.
    close();
}

}  // namespace quelvar
