/*
 * Looks up one line of a loaded text file by its number and cuts a range of characters out of it.
 * AbreArquivo fills arquivo_ and sets carregado_, which both key handlers test before doing
 * anything. Enter in txLinha copies the line to txValor, and Enter in txt_p2 cuts from what
 * txValor shows, so a line has to be on show before a range gives any text.
 */
#include "frmLeitor.h"

#include "prompter.h"

#include <QDir>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace quelvar::cnab {

namespace {

QLineEdit* caixa(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    return e;
}

// A whole number typed in a box, nothing else.
std::optional<qint64> inteiro(const QLineEdit* e) {
    bool ok = false;
    // Empty text, stray letters and numbers too large for 64 bits all leave ok false, so the
    // handlers treat them alike and return with the boxes unchanged.
    const qint64 v = e->text().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// Qt reports the main Enter key and the keypad one under different codes.
bool ehEnter(int tecla) { return tecla == Qt::Key_Return || tecla == Qt::Key_Enter; }

}  // namespace

frmLeitor::frmLeitor() {
    setObjectName(QStringLiteral("frmLeitor"));
    setWindowTitle(QStringLiteral("Leitor"));
    cmdAbrir = new QPushButton(QStringLiteral("Abrir"), this);
    cmdAbrir->setObjectName(QStringLiteral("cmdAbrir"));
    txlinhas = caixa(this, "txlinhas");
    txlinhas->setReadOnly(true);
    txLinha = caixa(this, "txLinha");
    txValor = caixa(this, "txValor");
    txValor->setReadOnly(true);
    txValor->setFont(QFont(QStringLiteral("Monospace")));
    txt_p1 = caixa(this, "txt_p1");
    txt_p2 = caixa(this, "txt_p2");
    txt_res = caixa(this, "txt_res");
    txt_res->setReadOnly(true);
    auto* f = new QFormLayout(this);
    f->addRow(cmdAbrir);
    f->addRow(QStringLiteral("Linhas"), txlinhas);
    f->addRow(QStringLiteral("Linha"), txLinha);
    f->addRow(QStringLiteral("Valor:"), txValor);
    f->addRow(QStringLiteral("Ini"), txt_p1);
    f->addRow(QStringLiteral("Fim"), txt_p2);
    f->addRow(QStringLiteral("Retorno"), txt_res);
    resize(640, 260);
    // Just these two boxes are watched: Enter in txt_p1 does nothing, since the cut waits for the
    // end position.
    txLinha->installEventFilter(this);
    txt_p2->installEventFilter(this);
    connect(cmdAbrir, &QPushButton::clicked, this, [this] { cmdAbrir_Click(); });
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

bool frmLeitor::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyRelease) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        if (o == txLinha) txLinha_KeyUp(tecla);
        else if (o == txt_p2) txt_p2_KeyUp(tecla);
    }
    return QWidget::eventFilter(o, e);
}

void frmLeitor::AbreArquivo(const QString& caminho) {
    const ResultadoCarga c = CarregaRetorno(caminho, &arquivo_, false);
    // Any result but Lida turns both lookups off, even when an earlier file had loaded well.
    carregado_ = c.situacao == CargaRetorno::Lida;
    txlinhas->setText(QString::number(arquivo_.TotalLinhas));
    if (c.situacao == CargaRetorno::GrandeDemais) MsgBox(c.erro, Icone::Critico, QStringLiteral("Atencao"));
    else if (!carregado_)
        MsgBox(QStringLiteral("Não foi possível abrir o arquivo ") + QDir::toNativeSeparators(caminho) +
                   QStringLiteral(": ") + c.erro,
               Icone::Critico, QStringLiteral("Atencao"));
}

void frmLeitor::cmdAbrir_Click() {
    const QString nome = prompter().abrirArquivo(QStringLiteral("Abrir"), QString(), QStringLiteral("Todos os arquivos (*.*)"));
    if (nome.isEmpty()) return;
    AbreArquivo(nome);
    setWindowTitle(QStringLiteral("Leitor = ") + QDir::toNativeSeparators(nome));
}

void frmLeitor::txLinha_KeyUp(int tecla) {
    if (!ehEnter(tecla) || !carregado_) return;
    const auto total = inteiro(txlinhas), n = inteiro(txLinha);
    // The number is used as the index as it stands, with 0 and the total both accepted.
    if (!total || !n || *n < 0 || *n > *total) return;
    txValor->setText(arquivo_.Linhas.value(*n));
    // The line from its first character, not its (often blank) end.
    txValor->setCursorPosition(0);
}

void frmLeitor::txt_p2_KeyUp(int tecla) {
    if (!ehEnter(tecla) || !carregado_) return;
    const auto ini = inteiro(txt_p1), fim = inteiro(txt_p2);
    if (!ini || !fim || *ini < 1 || *fim < *ini) return;
    // Positions count from 1 and include both ends, while mid() wants a start from 0 and a length:
    // Ini 3 and Fim 5 become mid(2, 3). An end past the text gives what is left of it.
    txt_res->setText(txValor->text().mid(*ini - 1, *fim - *ini + 1));
    txt_res->setCursorPosition(0);
}

}  // namespace quelvar::cnab
