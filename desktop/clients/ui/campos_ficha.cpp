/*
 * Builds the fields of the client record windows and gives them their behaviour. Event filters
 * refuse keys, select the text on entry and run an action on leaving; each is a child of its field
 * and is destroyed with it. NovaCaixa and EscreveCaixa work as a pair through the property
 * "limite". JanelaFicha is the base of the windows: identificaPeloHub raises the open flag and
 * copies the client from the hub, so it has to run before clienteId or nomeCliente is used, and
 * the destructor lowers the flag.
 */
#include "campos_ficha.h"

#include "comportamento_janelas.h"
#include "formatos.h"
#include "frmClientesGerenciador.h"
#include "frmHeader.h"
#include "janelas.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace quelvar {
namespace {

class FiltroTeclas : public QObject {
public:
    FiltroTeclas(QObject* dono, TeclasCampo t) : QObject(dono), teclas_(t) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            // Arrow keys carry no text, and Backspace or Enter give a code below 32, so they reach
            // the field unfiltered.
            if (t.size() == 1 && t[0].unicode() >= 32) {
                // A code above 32767 does not fit in qint16 and goes in as 0, the value that also
                // marks a refused key.
                qint16 k = t[0].unicode() > 32767 ? 0 : static_cast<qint16>(t[0].unicode());
                if (teclas_ == TeclasCampo::Numeros)
                    SoNumeros(k);
                else
                    SoValores(k);
                if (k == 0) return true;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    TeclasCampo teclas_;
};

class Seleciona : public QObject {
public:
    explicit Seleciona(QLineEdit* e) : QObject(e), campo_(e) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) {
            campo_->selectAll();
            // A mouse click would undo it right after.
            QTimer::singleShot(0, campo_, [c = QPointer<QLineEdit>(campo_)] {
                // The focus may have moved on, or the field may be gone, by the time the timer
                // fires.
                if (c && c->hasFocus()) c->selectAll();
            });
        }
        return QObject::eventFilter(o, e);
    }

private:
    QLineEdit* campo_;
};

class Saida : public QObject {
public:
    Saida(QObject* dono, std::function<void()> acao) : QObject(dono), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // An action that opens a message box or moves the focus can cause another FocusOut;
        // rodando_ keeps it from starting again inside itself.
        if (e->type() == QEvent::FocusOut && !rodando_) {
            const auto motivo = static_cast<QFocusEvent*>(e)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
                rodando_ = true;
                acao_();
                rodando_ = false;
            }
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> acao_;
    bool rodando_ = false;
};

}  // namespace

QLineEdit* NovaCaixa(QWidget* pai, const char* nome, int limite) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    if (limite > 0) {
        e->setMaxLength(limite);
        // Kept beside maxLength because EscreveCaixa may raise maxLength and needs the original
        // limit at the next load.
        e->setProperty("limite", limite);
    }
    return e;
}

void EscreveCaixa(QLineEdit* caixa, const QString& texto) {
    const QVariant limite = caixa->property("limite");
    // Must come before setText, which cuts at maxLength. With a limit of 15, a text of 20 raises
    // it to 20, and a later text of 8 brings it back to 15.
    if (limite.isValid()) caixa->setMaxLength(std::max(limite.toInt(), static_cast<int>(texto.size())));
    caixa->setText(texto);
    caixa->setCursorPosition(0);  // a long text shows its start
}

void TamanhoInicial(QWidget* janela, int larguraTwips, int alturaTwips) {
    const QSize dica = janela->sizeHint();
    janela->resize(std::max(Twips(larguraTwips), dica.width()), std::max(Twips(alturaTwips), dica.height()));
}

QComboBox* NovoCombo(QWidget* pai, const char* nome) {
    auto* c = new QComboBox(pai);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void PoeComRotulo(QGridLayout* g, int linha, int coluna, const QString& rotulo, QWidget* w, int largura) {
    g->addWidget(new QLabel(rotulo), linha * 2, coluna, 1, largura);
    g->addWidget(w, linha * 2 + 1, coluna, 1, largura);
}

void FiltraTeclas(QWidget* campo, TeclasCampo teclas) {
    campo->installEventFilter(new FiltroTeclas(campo, teclas));
    // The filter holds for pasted and dropped text too.
    if (auto* caixa = qobject_cast<QLineEdit*>(campo))
        ValidaTeclas(caixa, teclas == TeclasCampo::Numeros ? TeclasAceitas::Numeros : TeclasAceitas::Valores);
}

void SelecionaAoEntrar(QLineEdit* campo) { campo->installEventFilter(new Seleciona(campo)); }

void AoSair(QWidget* campo, std::function<void()> acao) {
    campo->installEventFilter(new Saida(campo, std::move(acao)));
}

int AlturaCabecalho() {
    // The check comes first because obter would create the header just to measure it.
    return Janelas::carregada<frmHeader>() ? Janelas::obter<frmHeader>().frameGeometry().height() : 0;
}

int LarguraFicha() {
    return Janelas::carregada<frmClientesGerenciador>() ? Janelas::obter<frmClientesGerenciador>().frameGeometry().width()
                                                        : 0;
}

// Keeps only the pointer, so the flag must outlive the window.
JanelaFicha::JanelaFicha(bool* aberta) : aberta_(aberta) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    EscFecha(this);
    PerguntaAntesDeFechar(this);
}

JanelaFicha::~JanelaFicha() { *aberta_ = false; }

void JanelaFicha::identificaPeloHub() {
    *aberta_ = true;
    if (!Janelas::carregada<frmClientesGerenciador>()) return;
    const frmClientesGerenciador& hub = Janelas::obter<frmClientesGerenciador>();
    cliente_ = hub.clienteId();
    nome_ = hub.txCLIENTE->text();
}

void JanelaFicha::Posiciona() {
    if (!isMinimized()) move(LarguraFicha(), AlturaCabecalho());
}

bool JanelaFicha::event(QEvent* e) {
    // Runs at each activation, so a window the user has dragged away returns to its place.
    if (e->type() == QEvent::WindowActivate) Posiciona();
    return QDialog::event(e);
}

// QDialog::reject is not called, so the finished and rejected signals are not sent.
void JanelaFicha::reject() {
    hide();
    // Not at once: this runs inside the window's own key or close event.
    deleteLater();
}

}  // namespace quelvar
