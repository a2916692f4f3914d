#pragma once
// The twelve boxes of a representative, shared by the register and its edit window:
// object name, label, longest text, and the column each one shows.
#include "representantes.h"

#include <QList>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace quelvar {

struct CampoRepresentante {
    const char* caixa;
    const char* rotulo;
    int limite;
    QString DadosRepresentante::*coluna;
};
// In the order of the table's columns (the order of the save statement).
const QList<CampoRepresentante>& CamposRepresentante();

// The box of one field; the CPF box takes digits only, typed or pasted.
QLineEdit* CriaCaixaRepresentante(QWidget* pai, const CampoRepresentante& c);
// The boxes' texts, and the boxes filled from d; both in CamposRepresentante() order.
DadosRepresentante LeCaixasRepresentante(const QList<QLineEdit*>& caixas);
void EscreveCaixasRepresentante(const QList<QLineEdit*>& caixas, const DadosRepresentante& d);
// A box with its label above it, at (linha, coluna) of the layout's grid of fields.
void PoeCampoRepresentante(QGridLayout* g, int linha, int coluna, QLineEdit* caixa, const char* rotulo);

}  // namespace quelvar
