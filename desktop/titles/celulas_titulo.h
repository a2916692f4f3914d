#pragma once
// Cell texts of the title lists from the values the driver gives.
#include <QDate>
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

}  // namespace quelvar::celula
