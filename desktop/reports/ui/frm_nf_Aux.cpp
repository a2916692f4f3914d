/*
 * Collects an invoice number, an issue date, a rate and a period, and hands them to one of two
 * invoice printing calls according to the check box. Key presses go through the window's event
 * filter first, which drops those a box does not accept and treats Enter as a press of the issuing
 * button. A date box is normalised when it loses focus, and once more before issuing if it still
 * does not read as a date.
 */
#include "frm_nf_Aux.h"

#include "apoio_escolha.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "formatos.h"
#include "janelas.h"
#include "nota_fiscal.h"
#include "numeros.h"
#include "prompter.h"
#include "relogio.h"
#include "teclas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quelvar {
namespace {

QLineEdit* caixa(QWidget* dono, const char* nome, TeclasAceitas teclas) {
    auto* c = new QLineEdit(dono);
    c->setObjectName(QLatin1String(nome));
    ValidaTeclas(c, teclas);
    return c;
}

// The controls arrive as children of the window and move under the frame here. findChild searches
// nested children, so a lookup by object name from the window still reaches them.
QGroupBox* quadro(QWidget* dono, const QString& titulo, std::initializer_list<QWidget*> controles) {
    auto* q = new QGroupBox(titulo, dono);
    auto* h = new QHBoxLayout(q);
    for (QWidget* w : controles) {
        w->setParent(q);
        h->addWidget(w);
    }
    return q;
}

// Only the full form counts: "05/03/2024" gives a valid date, while "05032024" gives an invalid
// QDate, which Command1_Click takes as the sign that the box must be normalised or refused.
QDate dataDaCaixa(const QLineEdit* c) { return QDate::fromString(c->text(), QStringLiteral("dd/MM/yyyy")); }

}  // namespace

frm_nf_Aux::frm_nf_Aux() {
    setWindowTitle(QStringLiteral("Nota Fiscal"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    Text1 = caixa(this, "Text1", TeclasAceitas::Numeros);
    // Six characters at most, so the number stays far below the point where a double stops holding
    // whole numbers exactly.
    Text1->setMaxLength(6);
    Text2 = caixa(this, "Text2", TeclasAceitas::Numeros);
    Text2->setText(textoData(relogio().hoje()));
    Text3 = caixa(this, "Text3", TeclasAceitas::Valores);
    Text4 = caixa(this, "Text4", TeclasAceitas::Numeros);
    Text5 = caixa(this, "Text5", TeclasAceitas::Numeros);
    auto* ate = new QLabel(QStringLiteral("até"), this);
    ate->setObjectName(QStringLiteral("Label1"));
    ckNotaRdz = new QCheckBox(QStringLiteral("Nota Fiscal Reduzida"), this);
    ckNotaRdz->setObjectName(QStringLiteral("ckNotaRdz"));
    Command1 = new QPushButton(QStringLiteral("Emitir"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);

    auto* grade = new QGridLayout(this);
    grade->addWidget(quadro(this, QStringLiteral("Numero NF"), {Text1}), 0, 0);
    grade->addWidget(quadro(this, QStringLiteral("Data emissão NF"), {Text2}), 0, 1);
    grade->addWidget(quadro(this, QStringLiteral("Aliquota ISS"), {Text3}), 0, 2);
    grade->addWidget(quadro(this, QStringLiteral("NF Relativa ao período de"), {Text4, ate, Text5}), 1, 0, 1, 3);
    grade->addWidget(ckNotaRdz, 2, 0, 1, 2);
    grade->addWidget(Command1, 2, 2);
    // Ties the window to the layout's size hint, so it cannot be resized even where the platform
    // ignores the fixed-size flag above.
    grade->setSizeConstraint(QLayout::SetFixedSize);
    connect(Command1, &QPushButton::clicked, this, &frm_nf_Aux::Command1_Click);
    // The window sees the keys before its controls.
    FiltraControles(this, this);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
}

void frm_nf_Aux::Command1_Click() {
    const auto falta = [] {
        MsgBox(QStringLiteral("Preencha todos os campos"), Icone::Critico, QStringLiteral("Atenção caríssimo usuário"));
    };
    // An empty box ends the run here, before any date box is rewritten.
    for (const QLineEdit* c : {Text1, Text2, Text3, Text4, Text5})
        if (c->text().isEmpty()) return falta();
    // Enter presses "Emitir" without leaving the box: a date still in bare digits is
    // normalised here as leaving the box would have done.
    for (QLineEdit* c : {Text2, Text4, Text5})
        if (!dataDaCaixa(c).isValid()) c->setText(DiaUtil(c->text()));
    bool numero = false;
    const double nota = static_cast<double>(Text1->text().toLongLong(&numero));
    const std::optional<double> iss = LerNumero(Text3->text());
    const QDate emissao = dataDaCaixa(Text2);
    const QDate fim = dataDaCaixa(Text5);
    // Catches text that is present but unreadable, with the same message as an empty box. The
    // first date of the period is checked as a date although it goes to the printer as text; only
    // the last one goes as a QDate.
    if (!numero || !iss || !emissao.isValid() || !dataDaCaixa(Text4).isValid() || !fim.isValid()) return falta();
    const bool impressa = ckNotaRdz->isChecked()
                              ? frm_notafiscal::carreganfRdz(nota, emissao, *iss, Text4->text(), fim)
                              : frm_notafiscal::carreganf(nota, emissao, *iss, Text4->text(), fim);
    // Once the invoices are out, closing drops nothing; a run that did not print keeps asking.
    if (impressa) DigitacaoSalva(this);
}

bool frm_nf_Aux::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Enter issues from whichever control has the focus. Returning true consumes the key, so a
        // focused button does not act on the same press a second time.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            Command1_Click();
            return true;
        }
        qint16 codigo = codigoTecla(k);
        // A result of 0 from SoValores or SoNumeros means the key is refused, and returning true
        // keeps it from the box. Keys without a code skip both tests and reach the control.
        if (codigo != 0) {
            if (o == Text3 && SoValores(codigo) == 0) return true;
            if ((o == Text1 || ehData(o)) && SoNumeros(codigo) == 0) return true;
        }
    } else if (e->type() == QEvent::FocusOut && ehData(o)) {
        // Leaving the box, not the window: another program or a message box taking the
        // focus leaves the typing alone.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(e)->reason();
        if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason) return QWidget::eventFilter(o, e);
        auto* c = static_cast<QLineEdit*>(o);
        c->setText(DiaUtil(c->text()));
    }
    // For a date box that has just been normalised this still lets the focus event through, so the
    // box finishes its own focus handling.
    return QWidget::eventFilter(o, e);
}

void frm_nf_Aux::closeEvent(QCloseEvent* e) {
    e->accept();
    Janelas::esconderEDescarregar(this);
}

void frm_nf_Aux::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Show events come again when the window is hidden and shown or restored, so the flag keeps it
    // where the user has moved it.
    if (centrada_) return;
    centrada_ = true;
    CentraNaTela(this);
}

}  // namespace quelvar
