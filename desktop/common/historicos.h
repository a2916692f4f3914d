#pragma once
// History codes as the pick lists show them, one text rule for every window that offers
// a code (cash book, expense lines, payments).
#include <QList>
#include <QString>

namespace quelvar {

// When the first two characters of `historico` read as a number and `categoria` has at
// least three characters: the category's first three characters, ".", the history's first
// two, the category from its fourth character on, " - ", the history from its third on.
// Otherwise (a missing or shorter category included): `categoria`, " - ", `historico`.
QString TextoEntradaHistorico(const QString& historico, const QString& categoria);

struct EntradaHistorico {
    QString texto;
    qint64 historico_id = 0;
};

// The codes whose text is longer than two characters, each with TextoEntradaHistorico, in the
// order of the query (by `historico`); with `semCategoria1`, only codes of a category above 1
// (the expense views). Throws db::Erro.
QList<EntradaHistorico> CarregaHistoricosEscolha(const QString& strConn, bool semCategoria1 = false);

// The entries in the order of their texts, letters alike whatever their case or accent
// (stable).
void OrdenaPorTexto(QList<EntradaHistorico>& entradas);

struct EntradaCategoria {
    QString texto;
    qint64 historico_cat_id = 0;
};
// Every category by name. Throws db::Erro.
QList<EntradaCategoria> CarregaCategorias(const QString& strConn);

}  // namespace quelvar
