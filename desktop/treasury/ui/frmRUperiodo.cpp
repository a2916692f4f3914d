/*
 * Asks for a month and a year, starting from today's, and passes them as text to a report called
 * by name. The OK button, Enter in a box and Enter on the window itself all meet in cmdOK_Click,
 * which validates, runs the report and closes.
 */
#include "frmRUperiodo.h"

#include "comportamento_janelas.h"
#include "teclas.h"

#include "alvos.h"
#include "formatos.h"
#include "janelas.h"
#include "periodos_relatorios.h"
#include "prompter.h"
#include "relogio.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quelvar {

frmRUperiodo::frmRUperiodo() {
    setWindowTitle(QStringLiteral("Selecione o período"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto* l = new QHBoxLayout(this);
    auto caixa = [this](const char* nome, int tamanho) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(tamanho);
        // The length doubles as the kind of box: 2 characters make the narrow month box, 4 the
        // wider year box.
        e->setFixedWidth(tamanho == 2 ? 40 : 60);
        ValidaTeclas(e, TeclasAceitas::Numeros);
        return e;
    };
    txMes = caixa("txMes", 2);
    txAno = caixa("txAno", 4);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    l->addWidget(new QLabel(QStringLiteral("Mês"), this));
    l->addWidget(txMes);
    l->addWidget(new QLabel(QStringLiteral("Ano"), this));
    l->addWidget(txAno);
    l->addWidget(cmdOK);
    connect(cmdOK, &QPushButton::clicked, this, &frmRUperiodo::cmdOK_Click);
    FiltraControles(this, this);
    // The layout alone could come out narrower than the title needs, so the title's width is the
    // lower limit.
    setFixedSize(sizeHint().expandedTo(QSize(LarguraDoTitulo(this), 0)));

    MsgBox(QStringLiteral("Versão da RU ainda em testes"), Icone::Informacao, QStringLiteral("RU"));
    const QDate hoje = relogio().hoje();
    // The month has no leading zero: in March the box shows "3".
    txMes->setText(QString::number(hoje.month()));
    txAno->setText(QString::number(hoje.year()));
}

// A refused period leaves the window open with the typed text, ready to be corrected. A valid one
// is passed exactly as typed, without padding or conversion to numbers.
void frmRUperiodo::cmdOK_Click() {
    const QString mes = txMes->text();
    const QString ano = txAno->text();
    if (!PeriodoRUValido(mes, ano)) {
        MsgBox(kMsgPeriodoRU, Icone::Exclamacao, QStringLiteral("RU"));
        return;
    }
    RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.AUTO_RU"), {QString(), mes, ano});
    close();
}

bool frmRUperiodo::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (o == txMes || o == txAno)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            cmdOK_Click();
            // Enter ends here. If it went on to the window, keyPressEvent would run the statement
            // a second time.
            return true;
        }
        qint16 codigo = codigoTecla(k);
        if (codigo != 0 && SoNumeros(codigo) == 0) return true;
    }
    return QWidget::eventFilter(o, e);
}

// Covers Enter when the key reaches the window without passing through one of the two boxes.
void frmRUperiodo::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        cmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmRUperiodo::closeEvent(QCloseEvent* e) {
    e->accept();
    // Marks the window as closed for callers of fechada(), whether OK or the user closed it.
    fechada_ = true;
    Janelas::esconderEDescarregar(this);
}

}  // namespace quelvar
