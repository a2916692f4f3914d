#include "comportamento_janelas.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTableView>
#include <QStyle>
#include <QTimer>
#include <QTranslator>

namespace quelvar {
namespace {

const char* const kEditadoPeloUsuario = "quelvarEditadoPeloUsuario";
const char* const kAcompanhada = "quelvarInicioDoTexto";
const char* const kRolagem = "quelvarRolagem";
const char* const kEspacoTitulo = "quelvarEspacoTitulo";

// A box shows the start of a text the program sets; the user's own typing, pasting and
// dropping leave the cursor where they put it.
void acompanhaCaixa(QLineEdit* caixa) {
    if (caixa->property(kAcompanhada).toBool()) return;
    caixa->setProperty(kAcompanhada, true);
    QObject::connect(caixa, &QLineEdit::textEdited, caixa,
                     [caixa](const QString& t) { caixa->setProperty(kEditadoPeloUsuario, t); });
    QObject::connect(caixa, &QLineEdit::textChanged, caixa, [caixa](const QString& t) {
        const QVariant editado = caixa->property(kEditadoPeloUsuario);
        caixa->setProperty(kEditadoPeloUsuario, QVariant());
        if (editado.isValid() && editado.toString() == t) return;
        // A box being typed in keeps the cursor where the program's reformatting left it.
        if (!caixa->hasFocus()) caixa->setCursorPosition(0);
    });
    if (!caixa->hasFocus()) caixa->setCursorPosition(0);
}

bool ehJanelaDoPrograma(const QWidget* w) {
    if (!w->isWindow() || qobject_cast<const QMenu*>(w)) return false;
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool: return true;
    default: return false;
    }
}

// The window frame: known once the window manager decorated the window; before that,
// what a title bar and borders usually take.
QMargins moldura(const QWidget* w) {
    if (w->windowFlags() & Qt::FramelessWindowHint) return {};
    const QRect f = w->frameGeometry();
    const QRect g = w->geometry();
    if (f != g) return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (w->testAttribute(Qt::WA_WState_Created) && w->property("quelvarMostrada").toBool()) return {};
    return QMargins(4, 30, 4, 4);
}

QSize espacoUtil(const QWidget* w, const QRect& area) {
    const QMargins m = moldura(w);
    return QSize(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
}

void alarga(QWidget* w, int largura) {
    QLayout* l = w->layout();
    if (l && l->sizeConstraint() == QLayout::SetFixedSize) {
        // The layout gives the window its size: a strut as wide as the title widens it.
        const int interna = largura - l->contentsMargins().left() - l->contentsMargins().right();
        QSpacerItem* espaco = nullptr;
        if (const QVariant v = w->property(kEspacoTitulo); v.isValid())
            espaco = static_cast<QSpacerItem*>(v.value<void*>());
        if (espaco) {
            espaco->changeSize(interna, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
        } else {
            espaco = new QSpacerItem(interna, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
            if (auto* g = qobject_cast<QGridLayout*>(l))
                g->addItem(espaco, g->rowCount(), 0, 1, std::max(1, g->columnCount()));
            else
                l->addItem(espaco);
            w->setProperty(kEspacoTitulo, QVariant::fromValue<void*>(espaco));
        }
        l->invalidate();
        l->activate();
        return;
    }
    if (w->maximumWidth() < largura) w->setMaximumWidth(largura);
    w->setMinimumWidth(largura);
    if (w->width() < largura) w->resize(largura, w->height());
}

// Moves the window's content into a scroll area, keeping its menu bar above it.
void embrulha(QWidget* w, const QSize& cabe) {
    if (w->property(kRolagem).toBool()) return;
    w->setProperty(kRolagem, true);
    QLayout* antigo = w->layout();
    if (antigo) antigo->activate();
    const QSize tamanho = w->size();
    QPointer<QWidget> foco = w->focusWidget();
    QWidget* barra = antigo ? antigo->menuBar() : nullptr;
    if (barra) antigo->setMenuBar(nullptr);

    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("conteudoRolagem"));
    const int alturaBarra = barra ? barra->sizeHint().height() : 0;
    if (antigo) conteudo->setLayout(antigo);  // takes the layout off the window
    const QObjectList filhos = w->children();
    for (QObject* o : filhos) {
        auto* filho = qobject_cast<QWidget*>(o);
        if (!filho || filho == conteudo || filho == barra || filho->isWindow()) continue;
        const QRect g = filho->geometry();
        const bool oculto = filho->isHidden();
        filho->setParent(conteudo);
        filho->setGeometry(g);
        if (!oculto) filho->show();
    }
    // Never smaller than the window was made.
    conteudo->setMinimumSize(tamanho.width(), tamanho.height() - alturaBarra);

    auto* area = new QScrollArea(w);
    area->setObjectName(QStringLiteral("rolagem"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(conteudo);
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* raiz = new QVBoxLayout(w);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    if (barra) raiz->setMenuBar(barra);
    raiz->addWidget(area);

    const int barraRolagem = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    const bool larga = tamanho.width() > cabe.width();
    const bool alta = tamanho.height() > cabe.height();
    const int largura = std::min(cabe.width(), tamanho.width() + (alta ? barraRolagem : 0));
    const int altura = std::min(cabe.height(), tamanho.height() + (larga ? barraRolagem : 0));
    w->resize(largura, altura);
    if (foco) foco->setFocus();
}

void posiciona(QWidget* w) {
    QScreen* tela = w->screen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    const QMargins m = moldura(w);
    const QRect quadro = w->geometry().marginsAdded(m);
    int x = std::min(quadro.left(), area.right() + 1 - quadro.width());
    int y = std::min(quadro.top(), area.bottom() + 1 - quadro.height());
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    if (x != quadro.left() || y != quadro.top()) w->move(w->pos() + QPoint(x - quadro.left(), y - quadro.top()));
}

class Comportamento : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Polish:
            if (auto* caixa = qobject_cast<QLineEdit*>(o)) acompanhaCaixa(caixa);
            break;
        case QEvent::Show:
            if (o->isWidgetType()) {
                auto* w = static_cast<QWidget*>(o);
                if (ehJanelaDoPrograma(w)) {
                    AjustaNaTela(w);
                    // Again once the window placed itself and the frame is known.
                    QPointer<QWidget> p(w);
                    QTimer::singleShot(0, w, [p] {
                        if (p && p->isVisible()) {
                            p->setProperty("quelvarMostrada", true);
                            posiciona(p);
                        }
                    });
                }
            }
            break;
        case QEvent::WindowTitleChange:
            if (o->isWidgetType()) {
                auto* w = static_cast<QWidget*>(o);
                if (ehJanelaDoPrograma(w) && w->isVisible() && w->width() < LarguraDoTitulo(w)) AjustaNaTela(w);
            }
            break;
        default: break;
        }
        return false;
    }
};

}  // namespace

void InstalaComportamentoJanelas() {
    static QPointer<Comportamento> instalado;
    if (instalado || !qApp) return;
    instalado = new Comportamento;
    instalado->setParent(qApp);
    qApp->installEventFilter(instalado);
}

bool InstalaTraducaoQt() {
    static QPointer<QTranslator> instalada;
    if (instalada) return true;
    if (!qApp) return false;
    auto* t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    instalada = t;
    return true;
}

int LarguraDoTitulo(const QWidget* janela) {
    const QString titulo = janela->windowTitle();
    if (titulo.isEmpty()) return 0;
    QFont f = QApplication::font();
    f.setBold(true);
    // The icon, the buttons and the borders of the title bar beside the text.
    return QFontMetrics(f).horizontalAdvance(titulo) + 120;
}

QWidget* RolagemDaJanela(const QWidget* janela) {
    if (!janela->property(kRolagem).toBool()) return nullptr;
    return janela->findChild<QScrollArea*>(QStringLiteral("rolagem"), Qt::FindDirectChildrenOnly);
}

void AjustaNaTela(QWidget* janela) {
    QScreen* tela = janela->screen();
    if (!tela) return;
    const QRect area = tela->availableGeometry();
    if (QLayout* l = janela->layout()) l->activate();
    const QSize cabe = espacoUtil(janela, area);
    const int titulo = std::min(LarguraDoTitulo(janela), cabe.width());
    if (janela->width() < titulo) alarga(janela, titulo);
    if (janela->width() > cabe.width() || janela->height() > cabe.height()) embrulha(janela, cabe);
    posiciona(janela);
}

void CabecalhosInteiros(QTableView* grade) {
    QHeaderView* h = grade->horizontalHeader();
    if (!h->model()) return;
    const int margem = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const QFontMetrics fm(h->font());
    for (int i = 0; i < h->count(); ++i) {
        const QString texto = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        int precisa = 0;
        for (const QString& linha : texto.split(QLatin1Char('\n'))) precisa = std::max(precisa, fm.horizontalAdvance(linha));
        if (!texto.isEmpty() && h->sectionSize(i) < precisa + margem) h->resizeSection(i, precisa + margem);
    }
}

void FiltraControles(QWidget* janela, QObject* filtro) {
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        // A popup menu handles its own keys: Esc there closes the popup, not the window.
        if (qobject_cast<QMenu*>(w)) continue;
        w->installEventFilter(filtro);
    }
}

ValidadorTeclas::ValidadorTeclas(TeclasAceitas teclas, QObject* dono) : QValidator(dono), teclas_(teclas) {}

bool ValidadorTeclas::aceita(TeclasAceitas teclas, const QString& texto) {
    for (const QChar c : texto) {
        if (c >= u'0' && c <= u'9') continue;
        switch (teclas) {
        case TeclasAceitas::Numeros:
            if (c == u'/' || c == u'.' || c == u'-' || c == u' ') continue;
            return false;
        case TeclasAceitas::Valores:
            if (c == u',' || c == u'-' || c == u'.' || c == u' ' || c == u'R' || c == u'$') continue;
            return false;
        }
    }
    return true;
}

QValidator::State ValidadorTeclas::validate(QString& texto, int&) const {
    return aceita(teclas_, texto) ? Acceptable : Invalid;
}

void ValidaTeclas(QLineEdit* caixa, TeclasAceitas teclas) {
    if (!caixa->inputMask().isEmpty()) return;
    caixa->setValidator(new ValidadorTeclas(teclas, caixa));
}

}  // namespace quelvar
