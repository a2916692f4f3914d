#pragma once
// The liquidity of the operations of a period ("Rel_op_liquidez.htm", two sections, foot
// kept): every operation dated in the period that still has open titles, with those
// titles, its open value and the share of its gross value no longer open, and a total.
#include "motor_relatorio.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

inline const QString kModeloLiquidez = QStringLiteral("Rel_op_liquidez.htm");

// The whole report text over the open titles of the operations dated from `inicio` to
// `fim`, both included. Throws db::Erro.
QString TextoLiquidez(const QString& strConn, const ModeloRelatorio& modelo, const QDate& inicio, const QDate& fim);

// The period as the operations manager's boxes give it: the start as typed ("dd/mm/yyyy"),
// the end as a date. An end that is no date, or a start that does not read as one, is
// told to the user and makes no report; so is a database failure.
void ImprimeLiquidez(const QString& strConn, const QString& data_ini, const QDate& data_fim);

}  // namespace quelvar
