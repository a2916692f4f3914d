#pragma once
// The expense control: the cash-book lines of a period totalled by category and by history
// code, each total split into what was posted on the general cash account (account 1, as
// stored) and on every other account (sign reversed). Category 1 never takes part. The
// expense window and the monthly statement both compute through here.
#include "numeros.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quelvar {

// One grid row: "Despesa", "Lançados Caixa", "Lançados Manual", "Total" as money texts
// (an empty cell where the group has no line of that kind) and the row's key (category
// or history id; 0 on the total row, whose first three cells are empty).
struct LinhaControleDespesas {
    QStringList celulas;
    qint64 chave = 0;
};

struct ResultadoControleDespesas {
    QList<LinhaControleDespesas> categorias;  // vg2, ending with the total row
    QList<LinhaControleDespesas> historicos;  // vg1, ending with the total row
};

// The column captions, the same in both grids.
const QStringList& CabecalhosDespesas();

// Both grids for the period (an invalid date drops that bound; both bounds inclusive) and
// one history code (0: every code). Throws db::Erro.
ResultadoControleDespesas CalculaDespesas(const QString& strConn, const QDate& inicio, const QDate& fim, qint64 historico_id);

}  // namespace quelvar
