#pragma once
// What every window of the program does the same way, kept in one place:
//   - a box whose text the program sets shows the start of it (the cursor at 0), as the
//     users always read figures; what the user types stays where it is typed;
//   - a window opens wholly inside the screen's available area; one larger than that
//     area opens within it, its content in scroll bars;
//   - a window is at least as wide as its title;
//   - the key filters of amount and digit boxes hold for any change (paste, drop);
//   - a window's key filter leaves its popup menus alone, so Esc closes only the popup.
#include <QValidator>

class QLineEdit;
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

}  // namespace quelvar
