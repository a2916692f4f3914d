#pragma once
// Small conversions that windows of every area use to show and store values, and the
// key filters of the numeric entry boxes. No state, no database, no windows.
// Numbers are read and written in the Brazilian format of numeros.h.
#include "numeros.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <optional>

namespace quelvar {

// Lets Backspace (8) and the digits through; any other key code becomes 0 (swallowed).
// Returns the code after the filter.
qint16 SoNumeros(qint16& KeyAscii);
// As SoNumeros, plus the comma (44) and the minus sign (45); the point is swallowed.
qint16 SoValores(qint16& KeyAscii);

// Money text of width 16: "R$", blanks, and the amount with two decimals and grouping
// in the last 14 places ("R$      1.234,50"). Null or empty counts as 0; a text that is
// not a number gives "R$" and 14 blanks; an amount longer than 14 places is written
// right after "R$" without blanks.
QString FormataReal(const QVariant& valor);

// A typed amount in money form, "R$ 1.234,57" or "-R$ 0,50", rounded once to the cent
// from the exact text (1,75495 gives R$ 1,75). nullopt when the text is no amount in the
// Brazilian forms (QuantiaDigitada: "1e3" is none) or lies beyond the range of Moeda.
std::optional<QString> MoedaDoTexto(const QString& texto);
// An amount in the same money form, rounded to the cent ("R$ 1.234,57", "-R$ 0,50").
QString MostraMoeda(Moeda valor);

// "Aberta" for null or integer part 0, "Fechada" for integer part 1, otherwise "".
QString SituacaoOperacao(const QVariant& situacao);
// 0 "Débito", 1 "Crédito", otherwise "".
QString DebitoCredito(qint16 c_d);
// 1 "CHEQUE", 2 "DUPLICATA", 3 "NOTA FISCAL", 4 "OUTROS", otherwise "".
QString NomeEspecie(qint16 esp);

// The first character of `preenchimento` repeated in front of `texto` up to `largura`.
// Throws std::invalid_argument when texto is longer than largura (it is never cut) or
// preenchimento is empty.
QString CompletaEsquerda(const QString& texto, qint16 largura, const QString& preenchimento);

// A number text gives "Não" (exactly "0") or "Sim"; any other text gives "1" (exactly
// "Sim") or "0". Shows a stored 0/1 flag and turns the shown word back.
QString SimNao(const QString& texto);

// 0 while the mask still shows "_"; otherwise the text without "," "." "/" "-" read as a
// number. Throws ErroTipoIncompativel (numeros.h) when what is left is not a number.
double ValorSemMascara(const QString& texto);

// Four decimals, no grouping, a 0 put in front of a leading comma ("0,5000", but
// "-,5000"); "0" when the text is not a number.
QString Formata4Casas(const QString& texto);
// Formata4Casas with "." for the decimal comma: the number as written into SQL text.
QString NumeroSQL(const QString& texto);
// Four decimals as the screens show them: no grouping, no 0 in front (",5000").
QString NumeroTela(const QString& texto);
// The number rounded to two decimals; 0 when the text is empty or not a number.
double Arredonda2Casas(const QString& texto);

// Kept for its callers; does nothing and returns an empty value.
QVariant AtualizaProgresso(double atual, double maximo, bool flag);

}  // namespace quelvar
