#pragma once
// Value forms shared by the client record windows: typed dates, money form, stored
// documents laid into "@" masks, and the one error message of the record saves.
#include "cpfcnpj.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace quelvar {

namespace db {
class Erro;
}

// A typed date as the record windows keep it: empty stays empty; ddmmyy, ddmmyyyy or
// dd/mm/yyyy become "dd/mm/yyyy" as typed (these are no due dates: no business-day
// move). Anything else shows the date warning of DiaUtil and gives an empty text.
QString NormalizaData(const QString& texto);

// A date column as the windows show it: "dd/mm/yyyy", empty for NULL.
QString DataDoBanco(const QVariant& valor);
// What a date box binds: the date of its "dd/mm/yyyy" text, or the text itself when it
// is no date (the server then refuses the statement and the save reports it).
QVariant DataParaBanco(const QString& texto);

// A column as box text: empty for NULL.
QString TextoDoBanco(const QVariant& valor);
// A numeric column as a number: 0 for NULL (decimals come as texts with a point).
double NumeroDoBanco(const QVariant& valor);

// The stored CPF of a masked CPF box: 0 while it shows "_", else "1" + the 11 digits.
// A text with other characters is handed on as text (the server refuses it).
QVariant CpfArmazenado(const QString& mascarado);
// A stored CPF (its text) as a masked box shows it: "123.456.789-09", or the empty
// mask "___.___.___-__" when the text has not 12 characters or is no number.
QString CpfDaMascara(const QString& armazenado);

// Money form, "R$ 1.500,00" ("-R$ 1,50"), rounded to the cent.
QString FormaMoeda(double valor);
// The number a money or number field holds ("R$" and grouping ignored); 0 when it is
// empty or does not read as a number.
double ValorDoCampo(const QString& texto);
// A money field rewritten on leaving it: any text becomes its amount in money form.
QString ReescreveMoeda(const QString& texto);

// The error message of the record saves (critical icon, "Atenção").
void MostraErroGravacao(qint64 numero, const QString& descricao, const QString& origem);
void MostraErroGravacao(const db::Erro& e);

}  // namespace quelvar
