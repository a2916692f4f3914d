#include "comportamento_janelas.h"

#include "cpfcnpj.h"
#include "prompter.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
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
const char* const kDigitado = "quelvarDigitado";
const char* const kFiltroData = "quelvarCaixaData";
const char* const kEscFecha = "quelvarEscFecha";
// A question raised by a box that moved on by itself: Tab never moves it off its default.
const char* const kTabPresa = "quelvarTabPresa";
// The box's text is the program's, not typed since it was set.
const char* const kDoPrograma = "quelvarTextoDoPrograma";
// The box was entered and has been neither typed in nor clicked since.
const char* const kEntrouAgora = "quelvarEntrouAgora";

// An Esc or a close box being handled now: closing from there is the user's, while a
// close the program makes after saving is not.
bool escEmCurso = false;
// The window whose box filled up and moved on by itself: a question shown before the user
// acts again is raised by that move, and the Tab typed next was meant for the box.
QPointer<QWidget> janelaDoAvanco;
// The window that Esc was pressed in: an Esc that dismissed a message makes the program's
// close of the window behind it no user's close.
QPointer<QWidget> janelaDoEsc;
// The program's windows by the last time each was shown or activated, latest last.
QList<QPointer<QWidget>> recentes;

void ficaRecente(QWidget* w) {
    if (qobject_cast<QMessageBox*>(w) || w->inherits("QInputDialog") || w->inherits("QFileDialog")) return;
    recentes.removeIf([w](const QPointer<QWidget>& p) { return !p || p == w; });
    recentes.append(w);
}

void marcaDigitado(QWidget* controle) {
    if (QWidget* j = controle->window()) j->setProperty(kDigitado, true);
}

bool ehData(const QString& t) {
    static const QRegularExpression data(QStringLiteral("^\\d{2}/\\d{2}/(\\d{2}|\\d{4})$"));
    return data.match(t).hasMatch();
}

// A CPF or CNPJ, as digits or with its separators.
bool ehDocumento(const QString& t) {
    static const QRegularExpression documento(
        QStringLiteral("^(\\d{11}|\\d{14}|\\d{3}\\.\\d{3}\\.\\d{3}-\\d{2}|\\d{2}\\.\\d{3}\\.\\d{3}/\\d{4}-\\d{2})$"));
    if (!documento.match(t).hasMatch()) return false;
    QString d = t;
    d.remove(u'.').remove(u'/').remove(u'-');
    return d.size() == 11 ? ValidaCPF(d) : ValidaCNPJ(d);
}

// A date or a document that typing should replace whole rather than add to.
bool ehPreenchivel(const QLineEdit* caixa) {
    return !caixa->isReadOnly() && caixa->isEnabled() && (ehData(caixa->text()) || ehDocumento(caixa->text()));
}

// Selects the whole text now and once more after what the event being handled still does
// to the cursor (a click places it as the button comes up).
void selecionaPreenchida(QLineEdit* caixa) {
    if (!ehPreenchivel(caixa)) return;
    caixa->selectAll();
    QTimer::singleShot(0, caixa, [c = QPointer<QLineEdit>(caixa), texto = caixa->text()] {
        if (c && c->hasFocus() && c->text() == texto && c->selectedText() != texto) c->selectAll();
    });
}

// A box shows the start of a text the program sets; the user's own typing, pasting and
// dropping leave the cursor where they put it.
void acompanhaCaixa(QLineEdit* caixa) {
    if (caixa->property(kAcompanhada).toBool()) return;
    caixa->setProperty(kAcompanhada, true);
    QObject::connect(caixa, &QLineEdit::textEdited, caixa, [caixa](const QString& t) {
        caixa->setProperty(kEditadoPeloUsuario, t);
        caixa->setProperty(kDoPrograma, false);
        caixa->setProperty(kEntrouAgora, false);
        if (!caixa->isReadOnly()) marcaDigitado(caixa);
    });
    QObject::connect(caixa, &QLineEdit::textChanged, caixa, [caixa](const QString& t) {
        const QVariant editado = caixa->property(kEditadoPeloUsuario);
        caixa->setProperty(kEditadoPeloUsuario, QVariant());
        if (editado.isValid() && editado.toString() == t) return;
        caixa->setProperty(kDoPrograma, true);
        // A box being typed in keeps the cursor where the program's reformatting left it;
        // a date or document the program writes into the box just entered is selected.
        if (!caixa->hasFocus())
            caixa->setCursorPosition(0);
        else if (caixa->property(kEntrouAgora).toBool())
            selecionaPreenchida(caixa);
    });
    // Whatever a box holds before it is first shown, the program put there.
    caixa->setProperty(kDoPrograma, !caixa->text().isEmpty());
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

// The top-level widget an event for `o` belongs to: a control's window, or the widget a
// window of the window system shows.
QWidget* janelaDoEvento(QObject* o) {
    if (o->isWidgetType()) return static_cast<QWidget*>(o)->window();
    if (auto* w = qobject_cast<QWindow*>(o))
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->windowHandle() == w) return t;
    return nullptr;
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
    // The frame takes no focus: opening the window still puts it on its first box.
    area->setFocusPolicy(Qt::NoFocus);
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

template <class Texto>
void acompanhaTexto(Texto* t) {
    if (t->property(kAcompanhada).toBool()) return;
    t->setProperty(kAcompanhada, true);
    QObject::connect(t, &Texto::textChanged, t, [t] {
        if (t->hasFocus() && !t->isReadOnly()) marcaDigitado(t);
    });
}

// Whether a view has a cell editor open (its state is not public).
struct EstadoDaVista : QAbstractItemView {
    static bool editando(const QAbstractItemView* v) {
        return (v->*(&EstadoDaVista::state))() == QAbstractItemView::EditingState;
    }
};

// The open list box, popup or cell editor an Esc sent to `o` belongs to; nullptr for none.
QWidget* controleAberto(const QObject* o) {
    if (!o || !o->isWidgetType()) return nullptr;
    auto* w = const_cast<QWidget*>(static_cast<const QWidget*>(o));
    // Popup menus close themselves one level at a time.
    if (QWidget* popup = w->window(); popup->windowType() == Qt::Popup && !qobject_cast<QMenu*>(popup)) return popup;
    for (QWidget* p = w; p; p = p->parentWidget()) {
        auto* vista = qobject_cast<QAbstractItemView*>(p);
        if (!vista || p == w) continue;
        if (!EstadoDaVista::editando(vista)) break;
        // An editor the view opened is the viewport's child that holds the widget.
        for (QWidget* c = w; c && c != vista; c = c->parentWidget())
            if (c->parentWidget() == vista->viewport()) return c;
        break;
    }
    return nullptr;
}

void fechaControle(QWidget* c) {
    for (QWidget* p = c; p; p = p->parentWidget()) {
        if (auto* combo = qobject_cast<QComboBox*>(p)) {
            combo->hidePopup();
            return;
        }
    }
    if (c->windowType() == Qt::Popup) {
        c->close();
        return;
    }
    if (auto* vista = qobject_cast<QAbstractItemView*>(c->parentWidget() ? c->parentWidget()->parentWidget() : nullptr))
        QMetaObject::invokeMethod(vista, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, c),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::RevertModelCache));
}

// The window a message or prompt belongs to, other than `exceto`: the program window shown
// or activated last (a window the program just showed raises its message before the
// window manager makes it the active one), else the active window, else the one holding
// the focus.
QWidget* donaExceto(const QWidget* exceto) {
    for (auto i = recentes.crbegin(); i != recentes.crend(); ++i)
        if (*i && *i != exceto && (*i)->isVisible() && !(*i)->isMinimized()) return *i;
    if (QWidget* a = QApplication::activeWindow(); a && a != exceto) return a;
    if (QWidget* f = QApplication::focusWidget(); f && f->window() != exceto) return f->window();
    return nullptr;
}

void centraAgora(QWidget* caixa, const QWidget* dona) {
    if (dona && dona != caixa && dona->isVisible()) {
        const QRect quadro = dona->frameGeometry();
        QRect r(QPoint(0, 0), caixa->size());
        r.moveCenter(quadro.center());
        if (QScreen* tela = dona->screen()) {
            const QRect area = tela->availableGeometry();
            r.moveLeft(std::clamp(r.left(), area.left(), std::max(area.left(), area.right() + 1 - r.width())));
            r.moveTop(std::clamp(r.top(), area.top(), std::max(area.top(), area.bottom() + 1 - r.height())));
        }
        caixa->move(r.topLeft());
    } else if (QScreen* tela = caixa->screen()) {
        caixa->move(tela->availableGeometry().center() - caixa->rect().center());
    }
}

// Keeps a box centred on its window while it opens: a message box takes its final size
// only as it is shown (its text wrapped to the screen), after the caller placed it.
class MantemCentrada : public QObject {
public:
    explicit MantemCentrada(QWidget* caixa) : QObject(caixa), caixa_(caixa) {
        setObjectName(QStringLiteral("quelvarMantemCentrada"));
    }
    void centra(const QWidget* dona) {
        dona_ = const_cast<QWidget*>(dona);
        firme_ = false;
        centraAgora(caixa_, dona_);
        if (caixa_->isVisible()) firmaDepois();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != caixa_) return false;
        if (e->type() == QEvent::Resize && !firme_)
            centraAgora(caixa_, dona_);
        else if (e->type() == QEvent::Show)
            firmaDepois();
        return false;
    }

private:
    // Settled once the box stands: a later resize by the user moves nothing.
    void firmaDepois() {
        QTimer::singleShot(0, this, [this] { firme_ = true; });
    }

    QWidget* caixa_;
    QPointer<QWidget> dona_;
    bool firme_ = false;
};

MantemCentrada* mantemCentrada(QWidget* caixa) {
    auto* m = caixa->findChild<MantemCentrada*>(QStringLiteral("quelvarMantemCentrada"), Qt::FindDirectChildrenOnly);
    if (!m) {
        m = new MantemCentrada(caixa);
        caixa->installEventFilter(m);
    }
    return m;
}

// A prompt window of the program's own, centred on the window that raised it each time it
// is shown.
class CentraAoMostrarFiltro : public QObject {
public:
    explicit CentraAoMostrarFiltro(QWidget* janela) : QObject(janela), janela_(janela) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == janela_ && e->type() == QEvent::Show && !e->spontaneous()) {
            const QWidget* pai = janela_->parentWidget() ? janela_->parentWidget()->window() : nullptr;
            mantemCentrada(janela_)->centra(pai ? pai : donaExceto(janela_));
        }
        return false;
    }

private:
    QWidget* janela_;
};

class Comportamento : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Polish:
            if (auto* caixa = qobject_cast<QLineEdit*>(o)) acompanhaCaixa(caixa);
            else if (auto* t = qobject_cast<QPlainTextEdit*>(o)) acompanhaTexto(t);
            else if (auto* t = qobject_cast<QTextEdit*>(o)) acompanhaTexto(t);
            break;
        case QEvent::MouseButtonPress:
            escEmCurso = false;
            janelaDoAvanco = nullptr;
            break;
        case QEvent::MouseButtonRelease:
            // The first click into a date or document box just entered keeps it selected,
            // as entering by Tab or by the click itself does; later clicks place the cursor.
            if (auto* caixa = qobject_cast<QLineEdit*>(o); caixa && caixa->property(kEntrouAgora).toBool()) {
                caixa->setProperty(kEntrouAgora, false);
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && caixa->hasFocus())
                    selecionaPreenchida(caixa);
            }
            break;
        case QEvent::FocusIn: {
            // A date or document box has its text selected however it gets the focus, so that
            // typing replaces it: by Tab or a click always; as its window opens or comes back
            // when the text is still the program's. The click's own cursor would undo it, so
            // again right after.
            auto* caixa = qobject_cast<QLineEdit*>(o);
            if (!caixa) break;
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            if (motivo == Qt::PopupFocusReason) break;
            caixa->setProperty(kEntrouAgora, true);
            const bool porUsuario =
                motivo == Qt::TabFocusReason || motivo == Qt::BacktabFocusReason || motivo == Qt::MouseFocusReason;
            if (porUsuario || caixa->property(kDoPrograma).toBool()) selecionaPreenchida(caixa);
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (e->type() == QEvent::KeyPress) {
                // A key reaches the window system's window first, then the control with the
                // focus: both are looked at by the window they belong to.
                const bool tab = (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
                                 !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
                QWidget* janela = tab || janelaDoAvanco ? janelaDoEvento(o) : nullptr;
                // A question the move raised: a Tab was meant for the box behind it, and
                // never moves the question off the answer Enter gives.
                if (tab && janela && janela->property(kTabPresa).toBool()) return true;
                // Typing on in the box's own window ends the move.
                if (janela && janela == janelaDoAvanco) janelaDoAvanco = nullptr;
                if (auto* caixa = qobject_cast<QLineEdit*>(o)) caixa->setProperty(kEntrouAgora, false);
            }
            if (k->key() != Qt::Key_Escape) {
                if (e->type() == QEvent::KeyPress) escEmCurso = false;
                break;
            }
            if (e->type() == QEvent::KeyPress) {
                if (QWidget* c = controleAberto(o)) {
                    // The window never sees this Esc, nor its release.
                    fechaControle(c);
                    engoleSoltura_ = true;
                    return true;
                }
            } else if (engoleSoltura_) {
                engoleSoltura_ = false;
                return true;
            }
            if (!escEmCurso) {
                escEmCurso = true;
                QTimer::singleShot(0, qApp, [] { escEmCurso = false; });
            }
            if (o->isWidgetType()) {
                QWidget* janela = static_cast<QWidget*>(o)->window();
                janelaDoEsc = janela;
                if (e->type() == QEvent::KeyPress && janela->property(kEscFecha).toBool()) {
                    janela->close();
                    return true;
                }
            }
            break;
        }
        case QEvent::Hide:
            // A question or prompt answered ends the moment a Tab could be a typed-ahead one.
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
                auto* w = static_cast<QWidget*>(o);
                if (w->property(kTabPresa).toBool() || w == janelaDoAvanco) janelaDoAvanco = nullptr;
                w->setProperty(kTabPresa, QVariant());
            }
            break;
        case QEvent::WindowActivate:
            if (o->isWidgetType() && ehJanelaDoPrograma(static_cast<QWidget*>(o))) ficaRecente(static_cast<QWidget*>(o));
            break;
        case QEvent::Show:
            if (o->isWidgetType()) {
                auto* w = static_cast<QWidget*>(o);
                // Only a question (modal) the move raised; any other window takes Tab.
                if (ehJanelaDoPrograma(w) && w->isModal() && janelaDoAvanco && w != janelaDoAvanco)
                    w->setProperty(kTabPresa, true);
                if (ehJanelaDoPrograma(w)) {
                    ficaRecente(w);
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

private:
    bool engoleSoltura_ = false;
};

class GuardaFechamento : public QObject {
public:
    GuardaFechamento(QWidget* janela, QString pergunta, std::function<bool()> naoSalvo)
        : QObject(janela), janela_(janela), pergunta_(std::move(pergunta)), naoSalvo_(std::move(naoSalvo)) {
        setObjectName(QStringLiteral("quelvarGuardaFechamento"));
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != janela_) return false;
        // Hidden by the program (after a save or its own close) ends the typed work; a
        // minimise by the window system is spontaneous and keeps it.
        if (e->type() == QEvent::Hide && !e->spontaneous()) {
            DigitacaoSalva(janela_);
        } else if (e->type() == QEvent::Close && (e->spontaneous() || (escEmCurso && janelaDoEsc == janela_))) {
            if (!podeFechar()) {
                e->ignore();
                return true;
            }
        } else if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
                   janela_->inherits("QDialog")) {
            // A dialog's Esc rejects it without a close event.
            if (!podeFechar()) return true;
        }
        return false;
    }

private:
    bool podeFechar() {
        if (perguntando_) return false;
        const bool pendente = naoSalvo_ ? naoSalvo_() : TemDigitacao(janela_);
        if (!pendente) return true;
        perguntando_ = true;
        const Resposta r = Pergunta(pergunta_, Botoes::YesNo, Icone::Pergunta, janela_->windowTitle(), 2);
        perguntando_ = false;
        if (r != Resposta::Yes) return false;
        DigitacaoSalva(janela_);
        return true;
    }

    QWidget* janela_;
    QString pergunta_;
    std::function<bool()> naoSalvo_;
    bool perguntando_ = false;
};

bool soDigitos(const QString& t) {
    if (t.size() != 6 && t.size() != 8) return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

class FiltroData : public QObject {
public:
    FiltroData(QLineEdit* caixa, std::function<QString(const QString&)> converte)
        : QObject(caixa), caixa_(caixa), converte_(std::move(converte)) {
        setObjectName(QLatin1String(kFiltroData));
    }
    void confirma() {
        if (convertendo_ || !soDigitos(caixa_->text())) return;
        // The conversion may show a message, which takes the focus for a moment.
        convertendo_ = true;
        caixa_->setText(converte_(caixa_->text()));
        convertendo_ = false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == caixa_ && e->type() == QEvent::FocusOut) {
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) confirma();
        }
        return false;
    }

private:
    QLineEdit* caixa_;
    std::function<QString(const QString&)> converte_;
    bool convertendo_ = false;
};

class FiltroConfirma : public QObject {
public:
    FiltroConfirma(QLineEdit* caixa, std::function<void(const QString&)> confirma)
        : QObject(caixa), caixa_(caixa), confirma_(std::move(confirma)) {
        connect(caixa, &QLineEdit::textEdited, this, [this] { digitado_ = true; });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != caixa_) return false;
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                digitado_ = true;  // Enter loads again what stands in the box
                confirma();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) confirma();
        }
        return false;
    }

private:
    void confirma() {
        if (!digitado_ || ocupado_ || caixa_->text().trimmed().isEmpty()) return;
        digitado_ = false;
        // What it runs may show a message, which takes the focus for a moment.
        ocupado_ = true;
        confirma_(caixa_->text().trimmed());
        ocupado_ = false;
    }
    QLineEdit* caixa_;
    std::function<void(const QString&)> confirma_;
    bool digitado_ = false;
    bool ocupado_ = false;
};

}  // namespace

void AvancouSozinha(QWidget* caixa) {
    InstalaComportamentoJanelas();
    janelaDoAvanco = caixa->window();
}

void AoConfirmarDigitado(QLineEdit* caixa, std::function<void(const QString&)> confirma) {
    caixa->installEventFilter(new FiltroConfirma(caixa, std::move(confirma)));
}

namespace {

// Shows the text of `rotulo`, in `caixa`'s layout, in a label of its own wrapped at a readable
// width, and in a scroll area of the height the screen leaves where it would make the box
// taller than the screen's available area. A text that fits stays in `rotulo` where no line
// of it is wider than that, or where the box wraps it itself (`quebraSozinha`).
void textoLegivel(QWidget* caixa, QLabel* rotulo, bool quebraSozinha) {
    QLayout* layout = caixa->layout();
    QScreen* tela = caixa->screen();
    if (!layout || !rotulo || !tela || layout->indexOf(rotulo) < 0) return;
    const QRect area = tela->availableGeometry();
    const int largura = std::min(area.width() / 2, 600);
    const bool larga = !quebraSozinha && rotulo->sizeHint().width() > largura;
    auto* texto = new QLabel(rotulo->text());
    texto->setObjectName(QStringLiteral("textoDaCaixa"));
    texto->setTextFormat(rotulo->textFormat());
    texto->setTextInteractionFlags(rotulo->textInteractionFlags());
    texto->setWordWrap(true);
    // What the box needs beside its text: the buttons, the icon, the input, the margins, the
    // frame.
    rotulo->hide();
    layout->activate();
    const QMargins m = moldura(caixa);
    const int cabe = area.height() - m.top() - m.bottom() - layout->totalMinimumSize().height() - 8;
    const int altura = texto->heightForWidth(largura);
    if (altura <= cabe && !larga) {
        delete texto;
        rotulo->show();
        return;
    }
    QWidget* mostra = texto;
    if (altura <= cabe) {
        texto->setFixedSize(largura, altura);
    } else {
        auto* rolagem = new QScrollArea(caixa);
        rolagem->setObjectName(QStringLiteral("rolagemDoTexto"));
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        rolagem->setWidgetResizable(true);
        rolagem->setWidget(texto);
        rolagem->setFixedSize(largura + rolagem->verticalScrollBar()->sizeHint().width(), cabe);
        mostra = rolagem;
    }
    delete layout->replaceWidget(rotulo, mostra);
}

}  // namespace

void TextoLongoRola(QMessageBox* caixa) {
    textoLegivel(caixa, caixa->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")), true);
}

void TextoLongoRola(QInputDialog* caixa) {
    // Its layout is made as it is first sized.
    if (!caixa->layout()) caixa->minimumSizeHint();
    textoLegivel(caixa, caixa->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly), false);
}

QString TextoDaCaixa(const QString& texto) {
    // The blank after "R$" is where a wrap would fall: a no-break space holds the symbol to
    // its figure (a figure never breaks within), and a word joiner holds a leading minus to
    // the symbol.
    static const QRegularExpression valor(QStringLiteral("(-?)R\\$ (?=-?\\d)"));
    QString r;
    qsizetype de = 0;
    for (const QRegularExpressionMatch& m : valor.globalMatch(texto)) {
        r += QStringView(texto).mid(de, m.capturedStart() - de);
        if (m.capturedLength(1) > 0) r += QStringLiteral("-\u2060");
        r += QStringLiteral("R$\u00A0");
        de = m.capturedEnd();
    }
    r += QStringView(texto).mid(de);
    return r;
}

const QString kPerguntaDescartar =
    QStringLiteral("Os dados digitados nesta janela ainda não foram salvos e serão perdidos. Deseja fechar assim mesmo?");

bool TemDigitacao(const QWidget* janela) { return janela && janela->property(kDigitado).toBool(); }

void DigitacaoSalva(QWidget* janela) {
    if (janela) janela->setProperty(kDigitado, false);
}

void PerguntaAntesDeFechar(QWidget* janela, const QString& pergunta, std::function<bool()> naoSalvo) {
    InstalaComportamentoJanelas();
    if (auto* antiga = janela->findChild<QObject*>(QStringLiteral("quelvarGuardaFechamento"),
                                                   Qt::FindDirectChildrenOnly))
        delete antiga;
    janela->installEventFilter(new GuardaFechamento(janela, pergunta, std::move(naoSalvo)));
}

void EscFecha(QWidget* janela) {
    InstalaComportamentoJanelas();
    janela->setProperty(kEscFecha, true);
}

bool EscDeControleAberto(const QObject* alvo) { return controleAberto(alvo) != nullptr; }

QWidget* JanelaDona() { return donaExceto(nullptr); }

void CentraNaDona(QWidget* janela) {
    QWidget* dona = janela->parentWidget() ? janela->parentWidget()->window() : donaExceto(janela);
    mantemCentrada(janela)->centra(dona);
}

void CentraNaJanela(QWidget* caixa, const QWidget* dona) { mantemCentrada(caixa)->centra(dona); }

void CentraAoMostrar(QWidget* janela) {
    InstalaComportamentoJanelas();
    janela->installEventFilter(new CentraAoMostrarFiltro(janela));
}

void CaixaDeData(QLineEdit* caixa, std::function<QString(const QString&)> converte) {
    if (auto* antigo = caixa->findChild<QObject*>(QLatin1String(kFiltroData), Qt::FindDirectChildrenOnly)) delete antigo;
    caixa->installEventFilter(new FiltroData(caixa, std::move(converte)));
}

void ConfirmaDatas(QWidget* janela) {
    for (QObject* o : janela->findChildren<QObject*>(QLatin1String(kFiltroData)))
        static_cast<FiltroData*>(o)->confirma();
}

void LarguraDeCaracteres(QLineEdit* caixa, int caracteres) {
    const int moldura = 2 * caixa->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, caixa);
    const QMargins m = caixa->textMargins();
    // The text's own side margins inside the box, as QLineEdit lays them out.
    const int largura = caixa->fontMetrics().horizontalAdvance(QString(caracteres, u'0')) + moldura + m.left() +
                        m.right() + 2 * 2 + 4;
    caixa->setMinimumWidth(largura);
    caixa->setMaximumWidth(largura);
}

QStringList ProblemasDeTamanho(QWidget* janela, const QSize& tela) {
    QStringList problemas;
    if (QLayout* l = janela->layout()) l->activate();
    const QMargins m = moldura(janela);
    const int cabe = tela.width() - m.left() - m.right();
    // What the content asks for: its layout's minimum, or the size the window was given.
    int largura = janela->minimumSizeHint().width();
    if (!janela->layout() || janela->layout()->sizeConstraint() == QLayout::SetFixedSize)
        largura = std::max(largura, janela->width());
    if (QWidget* r = RolagemDaJanela(janela)) {
        auto* area = static_cast<QScrollArea*>(r);
        if (area->widget()) largura = std::max(largura, area->widget()->minimumSizeHint().width());
        if (area->horizontalScrollBar()->isVisible() || area->horizontalScrollBar()->maximum() > 0)
            problemas << QStringLiteral("horizontal scroll bar");
    }
    if (largura > cabe) problemas << QStringLiteral("content %1 px wide, the screen has %2").arg(largura).arg(cabe);
    // Boxes a layout squeezed below what they ask for.
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela)) continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w)) continue;
        if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())) continue;
        QWidget* pai = w->parentWidget();
        if (!pai || !pai->layout() || pai->layout()->indexOf(w) < 0) {
            bool noLayout = false;
            if (pai && pai->layout())
                for (QLayout* sub : pai->layout()->findChildren<QLayout*>())
                    if (sub->indexOf(w) >= 0) noLayout = true;
            if (!noLayout) continue;
        }
        if (w->maximumWidth() < QWIDGETSIZE_MAX || w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
        const int quer = w->sizeHint().width();
        if (w->width() < quer)
            problemas << QStringLiteral("%1 %2 px wide, asks %3")
                             .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                            : w->objectName())
                             .arg(w->width())
                             .arg(quer);
    }
    return problemas;
}

void SemAcao(QWidget* controle, bool semAcao, const QString& motivo) {
    controle->setEnabled(!semAcao);
    controle->setToolTip(semAcao ? motivo : QString());
}

void SemAcao(QAction* item, bool semAcao, const QString& motivo) {
    item->setEnabled(!semAcao);
    item->setToolTip(semAcao ? motivo : QString());
}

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
