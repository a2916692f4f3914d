#pragma once
// The issued payments' printouts: the listing of the payments window's grid
// ("Rel_pagto.html", grouped by payment date with the date's sum and the list's total)
// and one payment as a cheque page ("Rel_impressao_cheques.html", one page, no section).
// Values are escaped; the listing's own bold and rules are not.
#include "listagens.h"

#include <QDate>
#include <optional>

namespace quelvar {

inline const QString kModeloPagamentos = QStringLiteral("Rel_pagto.html");
inline const QString kModeloImpressaoCheque = QStringLiteral("Rel_impressao_cheques.html");

// The whole listing; rows are the grid's eight cells each, the last one the total row.
QString TextoRelatorioPagamentos(const ModeloRelatorio& modelo, const CelulasGrade& grade, const QString& tipo_relat,
                                 const QDate& hoje);
// Loads the template, makes the page, writes Relatorio.htm and opens it; nothing when the
// grid has no row.
void ImprimeListaPagamentos(const CelulasGrade& grade, const QString& tipo_relat);

// What the cheque page shows of one payment; NULL columns read as empty.
struct DadosCheque {
    QString numero_doc;
    Moeda valor;
    QString favorecido;
    QDate emitido_em;
    QString observacao;
    QString verso;
    QString cidade;
    QString conta;
};
// The payment's row with the company city and the paying account's name; nullopt when
// there is none. Throws db::Erro.
std::optional<DadosCheque> LeDadosCheque(qint64 credito_id);
QString TextoImpressaoCheque(const QString& modelo, const DadosCheque& d);
// The page of the payment, written and opened; "Pagamento não encontrado." and no page
// for an id without a row.
void ImprimeCheque(qint64 credito_id);

}  // namespace quelvar
