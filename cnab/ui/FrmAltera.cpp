/*
 * Makes the user cut a text until it fits a limit, and hands back the result. LimitaTamanho runs
 * the dialog modally; each edit goes through txAltera_Change, which recounts the characters, while
 * eventFilter watches the same box for Enter and accepts only a text within limite_.
 */
#include "FrmAltera.h"

#include "numeros.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace quelvar::cnab {

FrmAltera::FrmAltera(double limite, const QString& legenda, const QString& texto)
    : QDialog(nullptr, Qt::FramelessWindowHint | Qt::Tool), limite_(limite) {
    setObjectName(QStringLiteral("FrmAltera"));
    setWindowTitle(QStringLiteral("Alteração"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    lbErro = new QLabel(legenda, this);
    lbErro->setObjectName(QStringLiteral("lbErro"));
    lbErro->setAlignment(Qt::AlignCenter);
    lbErro->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    const QString lim = TextoNumero(limite);
    lbAviso = new QLabel(QStringLiteral("Este campo não pode possuir mais de ") + lim + QStringLiteral(" caracteres"), this);
    lbAviso->setObjectName(QStringLiteral("lbAviso"));
    lbAviso->setAlignment(Qt::AlignCenter);
    lbAviso->setProperty("tag", lim);
    txAltera = new QLineEdit(this);
    txAltera->setObjectName(QStringLiteral("txAltera"));
    txAltera->setMinimumWidth(420);
    lbCont = new QLabel(this);
    lbCont->setObjectName(QStringLiteral("lbCont"));
    lbCont->setAlignment(Qt::AlignCenter);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lbErro);
    l->addWidget(lbAviso);
    l->addWidget(txAltera);
    l->addWidget(lbCont);
    connect(txAltera, &QLineEdit::textChanged, this, [this] { txAltera_Change(); });
    txAltera->installEventFilter(this);
    txAltera->setText(texto);
    // setText emits no textChanged when the text equals what the box holds, so for an empty text
    // the counter would stay blank without this call.
    txAltera_Change();
    // Must come before the move, which centres the dialog by its final size.
    adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

void FrmAltera::txAltera_Change() {
    const qsizetype n = txAltera->text().size();
    lbCont->setText(QString::number(n) + QStringLiteral(" caracteres de ") + TextoNumero(limite_));
    QFont f = lbCont->font();
    f.setBold(n > limite_);
    lbCont->setFont(f);
}

bool FrmAltera::eventFilter(QObject* o, QEvent* e) {
    if (o == txAltera && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (txAltera->text().size() <= limite_) accept();
            // Enter is consumed in both cases, so nothing else acts on it: with a limit of 40, a
            // text of 41 characters simply stays open.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

QString LimitaTamanho(double limite, const QString& legenda, const QString& texto) {
    FrmAltera f(limite, legenda, texto);
    f.exec();
    // Closing only hides the dialog, so the box can still be read here.
    return f.txAltera->text();
}

}  // namespace quelvar::cnab
