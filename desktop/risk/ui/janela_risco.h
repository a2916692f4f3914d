#pragma once
// What the two risk panels share as windows: the fixed white window, the ten contact boxes
// with their labels, and a flag held while a step runs.
#include "listas_risco.h"

#include <functional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QString;
class QWidget;

namespace quelvar {

// A fixed-size white window without minimise and maximise buttons.
void preparaJanelaRisco(QWidget* janela, const QString& legenda);
QLabel* rotuloRisco(QWidget* pai, const char* texto);

// The contact boxes, named after them, in a grid of three columns with the observation below.
struct CaixasContato {
    QLineEdit *txEndereco, *txCep, *txCidade, *txUf, *txBairro, *txFone, *txFax, *txContato, *txContatoFone;
    QPlainTextEdit* txObservacoes;
    QGridLayout* grade;
};
// The maximum length of UF, neighbourhood and contact (0: none); the phones take 20.
struct LimitesContato {
    int uf = 0, bairro = 0, contato = 0;
};
CaixasContato criaCaixasContato(QWidget* pai, const LimitesContato& limites);

// Refills the combo's list in one pass with "Todos" (item data 0) and the rows `ler` hands
// over (item data the id), letting events run every few hundred rows; the typed text stays.
// A failed read is shown and the list keeps what was read.
using LeNomesRisco = void (*)(const LinhaNome&, const std::function<void()>&);
void preencheComboRisco(QComboBox* cb, LeNomesRisco ler);

// Sets the flag for the life of the object.
class MarcaRisco {
public:
    explicit MarcaRisco(bool& f) : f_(f) { f_ = true; }
    ~MarcaRisco() { f_ = false; }
    MarcaRisco(const MarcaRisco&) = delete;
    MarcaRisco& operator=(const MarcaRisco&) = delete;

private:
    bool& f_;
};

}  // namespace quelvar
