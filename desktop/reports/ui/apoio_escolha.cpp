/*
 * Reads controls of a manager window by name and gives a chooser window its look and closing
 * behaviour. The readers go from window to control to value and fall back to false, an empty text
 * or an empty list when a link is missing, so callers need no checks of their own. PreparaEscolha
 * belongs before the window is shown, and CentraNaTela after it, when the frame has its real size.
 */
#include "apoio_escolha.h"

#include "alvos.h"
#include "comportamento_janelas.h"
#include "janelas.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QWidget>

namespace quelvar {
namespace {

// Closing the chooser (Esc, its title bar) hides and unloads it, so the next opening loads
// it afresh.
class FechaDescarrega : public QObject {
public:
    // The window is also the parent, so the filter lives exactly as long as the window it watches.
    explicit FechaDescarrega(QWidget* janela) : QObject(janela), janela_(janela) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == janela_ && e->type() == QEvent::Close) {
            e->accept();
            Janelas::esconderEDescarregar(janela_);
            // Returning true stops the event here, so the window's own close handling does not run
            // after it has been hidden and unloaded.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* janela_;
};

}  // namespace

bool MarcadoNoGerenciador(const QString& janela, const QString& nome) {
    QWidget* w = Janelas::achar(janela);
    const auto* b = w ? w->findChild<QAbstractButton*>(nome) : nullptr;
    return b && b->isChecked();
}

QString TextoNoGerenciador(const QString& janela, const QString& nome) {
    QWidget* w = Janelas::achar(janela);
    const auto* e = w ? w->findChild<QLineEdit*>(nome) : nullptr;
    return e ? e->text() : QString();
}

QStringList TitulosDaGrade(const QString& janela) {
    QWidget* w = Janelas::achar(janela);
    const auto* v = w ? w->findChild<QAbstractItemView*>(QStringLiteral("vg1")) : nullptr;
    const QAbstractItemModel* m = v ? v->model() : nullptr;
    QStringList r;
    if (!m) return r;
    for (int c = 0; c < m->columnCount(); ++c) r.append(m->headerData(c, Qt::Horizontal).toString());
    return r;
}

void PreparaEscolha(QWidget* janela, const QString& titulo) {
    janela->setWindowTitle(titulo);
    // Changing the flags of a visible widget hides it in Qt, which is why this is done before
    // showing.
    janela->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    QPalette p = janela->palette();
    p.setColor(QPalette::Window, Qt::white);
    janela->setPalette(p);
    janela->setAutoFillBackground(true);
    janela->installEventFilter(new FechaDescarrega(janela));
    EscFecha(janela);
}

void CentraNaTela(QWidget* janela) {
    if (const QScreen* tela = janela->screen()) {
        // The frame rectangle includes the title bar and borders, so the whole window is centred
        // in the area left free by the task bar.
        QRect r = janela->frameGeometry();
        r.moveCenter(tela->availableGeometry().center());
        janela->move(r.topLeft());
    }
}

bool MetodoInstalado(const QString& metodo) {
    return RegistroAlvos::disponivel(QStringLiteral("frmRelatorioHTML.") + metodo);
}

}  // namespace quelvar
