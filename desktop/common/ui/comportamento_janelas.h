#pragma once
// What every window of the program does the same way, kept in one place:
//   - a box whose text the program sets shows the start of it (the cursor at 0), as the
//     users always read figures; what the user types stays where it is typed;
//   - a window opens wholly inside the screen's available area; one larger than that
//     area opens within it, its content in scroll bars;
//   - a window is at least as wide as its title;
//   - the key filters of amount and digit boxes hold for any change (paste, drop);
//   - a window's key filter leaves its popup menus alone, so Esc closes only the popup;
//   - Esc on an open list box or cell editor closes only that;
//   - Esc or the close box ask before typed, unsaved input is discarded (where the window
//     asks for it);
//   - message boxes open centred on the window that raised them, never break an amount
//     between lines, and scroll a text taller than the screen with their buttons in view;
//     input boxes wrap a long text at a readable width, and scroll it as message boxes do;
//   - date boxes take digits alike on Enter, Tab or a click elsewhere, and a date box
//     entered by Tab or a click has its date selected, so typing replaces it;
//   - a control that can do nothing at the moment is disabled.
#include <QValidator>

#include <functional>

class QAbstractButton;
class QAction;
class QInputDialog;
class QLineEdit;
class QMessageBox;
class QTableView;
class QObject;
class QWidget;

namespace quelvar {

// Installs the program-wide part (boxes' start, windows on screen, title width) once;
// every window made through Janelas calls it, and so does the program at start.
void InstalaComportamentoJanelas();

// Loads Qt's own texts in Brazilian Portuguese (file dialogs, standard buttons); false
// when the translation is not installed.
bool InstalaTraducaoQt();

// Fits one top-level window inside its screen's available area (what showing it does).
void AjustaNaTela(QWidget* janela);
// The width a window needs so that its title reads whole in the title bar.
int LarguraDoTitulo(const QWidget* janela);
// The scroll area that holds a window larger than the screen; nullptr when it fits.
QWidget* RolagemDaJanela(const QWidget* janela);

// Widens the grid's columns that are narrower than their header caption.
void CabecalhosInteiros(QTableView* grade);

// Installs `filtro` on every control of `janela` except its popup menus.
void FiltraControles(QWidget* janela, QObject* filtro);

// The key filters as rules for a whole text.
enum class TeclasAceitas { Numeros, Valores };

// Accepts a text made only of what the key filter lets through and of the characters the
// program itself writes in such boxes: amounts as "R$ 1.234,56", digits with the
// separators of dates and documents ("01/02/2026", "12.345-678"). A change that brings
// anything else (a pasted sentence, a dropped word) is refused whole.
class ValidadorTeclas : public QValidator {
public:
    ValidadorTeclas(TeclasAceitas teclas, QObject* dono);
    State validate(QString& texto, int& posicao) const override;
    static bool aceita(TeclasAceitas teclas, const QString& texto);

private:
    TeclasAceitas teclas_;
};

// Puts the rule on the box; a box with an input mask is left to its mask.
void ValidaTeclas(QLineEdit* caixa, TeclasAceitas teclas);

// ---- Typed work and closing ----

// The question asked where the window has none of its own.
extern const QString kPerguntaDescartar;

// True when the user typed into one of the window's boxes since it opened or since
// DigitacaoSalva.
bool TemDigitacao(const QWidget* janela);
// What was typed is saved (or deliberately dropped): closing asks no more.
void DigitacaoSalva(QWidget* janela);

// Esc (as the window handles it) and the close box ask `pergunta` (Yes closes, No keeps
// the window and its input) while `naoSalvo` says there is typed, unsaved input; by
// default, while TemDigitacao. A close the program makes itself (after saving) asks
// nothing.
void PerguntaAntesDeFechar(QWidget* janela, const QString& pergunta = kPerguntaDescartar,
                           std::function<bool()> naoSalvo = {});

// Esc anywhere in the window closes it through its close (so PerguntaAntesDeFechar asks
// first), except an Esc that closes an open list box, popup or cell editor. The window's
// own key handling never sees that Esc.
void EscFecha(QWidget* janela);

// True when an Esc sent to `alvo` belongs to an open list box, popup or cell editor,
// which it closes, and not to the window.
bool EscDeControleAberto(const QObject* alvo);

// ---- Message boxes ----

// A message's text as its box shows it: an amount ("R$ 1.234,56", "-R$ 5,00") is never
// broken across lines where the box wraps the text. The text the program gives (and logs,
// and tests read) is left as it is; only what is drawn changes.
QString TextoDaCaixa(const QString& texto);
// A box whose text would make it taller than the screen's available area shows that text in
// a scroll area of the height the screen leaves, its buttons (and its input) in view; any
// other box is left as it is, except that an input box, which does not wrap its text, wraps
// one wider than a readable width. Called once its text, input and buttons are set.
void TextoLongoRola(QMessageBox* caixa);
void TextoLongoRola(QInputDialog* caixa);

// The window a message raised now belongs to: the program window shown or activated last
// (one just shown raises its message before it becomes the active one), else the active
// window, else the one holding the focus; nullptr when none is shown.
QWidget* JanelaDona();
// Moves `caixa` to the centre of `dona`, kept on the screen (on the screen's centre when
// `dona` is not shown), and keeps it there while it opens and takes its final size.
void CentraNaJanela(QWidget* caixa, const QWidget* dona);
// Centres a window on its parent, else on the window that raised it (JanelaDona), else on
// its screen.
void CentraNaDona(QWidget* janela);
// A prompt window of the program's own (a number, an address) opens centred on the
// window that raised it each time it is shown.
void CentraAoMostrar(QWidget* janela);

// ---- Date boxes ----

// The box takes a date typed as digits (ddmmyy, ddmmyyyy) through `converte` whenever it
// is left (Tab, a click elsewhere, Enter as the window moves on) and whenever
// ConfirmaDatas runs; other texts are left to the window.
void CaixaDeData(QLineEdit* caixa, std::function<QString(const QString&)> converte);
// Converts the date boxes of `janela` that still hold digits: an action calls it before it
// reads them, so a click on a button that takes no focus reads the date too.
void ConfirmaDatas(QWidget* janela);

// ---- Boxes confirmed by Enter or by leaving them ----

// Runs `confirma` with the box's text when the user typed in it and then presses Enter or
// leaves it (Tab, a click elsewhere); a text the program set runs nothing.
void AoConfirmarDigitado(QLineEdit* caixa, std::function<void(const QString&)> confirma);

// ---- Boxes that move on by themselves ----

// `caixa` filled up and has just moved the focus on by itself: a question the move raised
// never lets Tab or Shift+Tab move it off its default answer while it stands, whichever
// object a real key reaches first (a Tab typed ahead out of habit; Enter then answers as a
// click on the default does). Arrows and the mouse still choose. In the box's own window
// the Tab goes on as usual.
void AvancouSozinha(QWidget* caixa);

// ---- Fitting the screen ----

// A box as wide as `caracteres` digits and its frame, no wider: short fields (codes, rates,
// dates) leave the room of a screen to the others.
void LarguraDeCaracteres(QLineEdit* caixa, int caracteres);

// What keeps `janela` from fitting `tela` (a screen's available size): wider content, a
// horizontal scroll bar, boxes narrower than their size hint. Empty when it fits.
QStringList ProblemasDeTamanho(QWidget* janela, const QSize& tela);

// ---- Controls without an action ----

// Shows the control disabled while `semAcao` holds; `motivo` is its tooltip meanwhile.
void SemAcao(QWidget* controle, bool semAcao, const QString& motivo = {});
void SemAcao(QAction* item, bool semAcao, const QString& motivo = {});

}  // namespace quelvar
