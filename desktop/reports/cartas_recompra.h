#pragma once
// The repurchase letters: the titles being repurchased, each with its drawee, under the
// client's and the company's names and a place-and-date line. The three kinds differ
// only in their template (and with it the wording); each has one record section.
#include "documentos.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace quelvar {

enum class CartaRecompra { Devolucao, Renegociacao, Direta };

// "recompra3.html", "recompra1.html", "recompra2.html".
QString ModeloCartaRecompra(CartaRecompra tipo);

struct TituloCartaRecompra {
    QVariant docto;
    Moeda valor;
    QDate vencimento;
    QVariant sacado;
};
// The titles in the database's order; the client, company, city and state of the last
// row read (NULL with no rows).
struct DadosCartaRecompra {
    QList<TituloCartaRecompra> titulos;
    QVariant cliente, empresa, cidade, uf;
};

// Titles without a drawee or client row are left out. Throws db::Erro.
DadosCartaRecompra LeDadosCartaRecompra(const QString& strConn, const QList<qint64>& ids);
QString TextoCartaRecompra(const ModeloRelatorio& modelo, const DadosCartaRecompra& dados, const QDate& hoje);
// Loads the kind's template, reads the titles, writes Relatorio.htm and opens it. ids
// must not be empty.
void GeraCartaRecompra(CartaRecompra tipo, const QList<qint64>& ids);

}  // namespace quelvar
