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
// order of the query (by `historico`). Throws db::Erro.
QList<EntradaHistorico> CarregaHistoricosEscolha(const QString& strConn);

struct EntradaCategoria {
    QString texto;
    qint64 historico_cat_id = 0;
};
// Every category by name. Throws db::Erro.
QList<EntradaCategoria> CarregaCategorias(const QString& strConn);

}  // namespace quelvar
