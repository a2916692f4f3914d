#pragma once
// Cell texts of the title lists from the values the driver gives, and the lists' columns
// over a result's fields (so a grid can keep the fields as read and make the texts when
// shown).
#include "campos_lidos.h"

#include <QDate>
#include <array>
#include <QList>
#include <QStringList>
#include <functional>
#include <QString>
#include <QVariant>
#include <optional>

namespace quelvar::celula {

// The value as text; NULL gives an empty text.
QString texto(const QVariant& v);
// A date column as a date (a DATETIME too); invalid when the value is no date.
QDate comoData(const QVariant& v);
// dd/mm/yyyy; a text that is no date (the "Órfão" of a title never transferred) as it is.
QString data(const QVariant& v);
// "Sim"/"Não" of a 0/1 column; NULL gives an empty text.
QString simNao(const QVariant& v);
// The driver gives the server's text, with a point for the decimal mark.
std::optional<double> numeroDoServidor(const QVariant& v);
// A number in the workstation's form; a text that is no number as it is.
QString numero(const QVariant& v);
// The title's value as money ("1.234,56"); empty when it is no number.
QString valor(const QVariant& v);
// The kind's name from its code.
QString especie(const QVariant& v);
// Late interest as money; empty when it is no number.
QString mora(const QVariant& v);
// A CPF or CNPJ code as the document with its mask.
QString documento(const QVariant& v);

// Where a result holds the fields the title lists show.
struct PosicoesTitulo {
    int docto, valor, vencimento, esp, cliente, sacado, operacao, dataDigitacao, nossoNumero, emissao, fechado,
        baixa, baixaVencido, representante, mora, custodia, dataTr, tipoBaixa, data2, banco, agencia, cmp, cnc7,
        devolvido, recompra, prorrogado, substituicao, protesto, estorno, digitacaoId, conta, observacao;
    // The last three: the drawee's document, phone and the client's document. A list
    // without the drawee's document has none of the three; -1 for the other two leaves
    // their columns empty.
    int sacadoDoc = -1, sacFone = -1, cliDoc = -1;
    // The risk and checking lists show the substitution's id, the title manager "Sim" or
    // "Não".
    bool substituicaoComoTexto = false;
    // The checklist's six flags, shown first as "Sim" or "Não"; -1 for a list without them.
    std::array<int, 6> checklist{-1, -1, -1, -1, -1, -1};
};
// The title lists' columns in their order: the checklist's six when the result has them,
// 32, and the three of the documents and phone when the result has the drawee's.
QList<ColunaApresentada> Colunas(const PosicoesTitulo& p);
// A row's cell texts through those columns; `campo(i)` gives field i (NULL or text).
QStringList Celulas(const QList<ColunaApresentada>& colunas, const std::function<QVariant(int)>& campo);

}  // namespace quelvar::celula
