#pragma once
// The drawee's boxes of the windows that show one title (title detail, repurchase), and
// what leaving the document and postal-code boxes does there: the drawee looked up by
// its document, the address by its postal code.
#include <functional>

class QLineEdit;
class QWidget;

namespace quelvar {

struct CaixasSacado {
    QLineEdit* txcnpj_cpf;
    QLineEdit* txsacado;
    QLineEdit* txcep;
    QLineEdit* txendereco_cob;
    QLineEdit* txbairro;
    QLineEdit* txpraca_pagto;
    QLineEdit* txuf;
};

// Moves the focus once the focus change in progress is over (the window's own rule).
using VaiPara = std::function<void(QWidget*)>;

// Leaving the document box: an invalid document is reported and the box takes the
// focus back with its text selected; a drawee on file fills the boxes and the focus goes
// to `seguinte`; an unknown one sends it to the name box.
void SaiDocumentoSacado(const CaixasSacado& c, QWidget* seguinte, const VaiPara& vaiPara);
// Leaving the postal-code box: a code found and confirmed fills the address and the
// focus goes to `seguinte`; an address still to type sends it there.
void SaiCepSacado(const CaixasSacado& c, QWidget* seguinte, const VaiPara& vaiPara);

// Selects the whole text, again after the click that gave the focus placed the cursor.
void SelecionaTudo(QLineEdit* e);

}  // namespace quelvar
