#pragma once
// Reopening one settled title: the title back to open with its return date, and the
// postings that take its value, late interest and discount back out of its account.
#include "numeros.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

struct TituloEstorno {
    qint64 digitacao_id = 0;
    QString sacado;
    QString docto;
    QString nome;   // client
    double valor = 0;
    qint64 conta_id = 0;
};

// The title with its drawee and client; nullopt when it, its drawee or its client is
// missing. Throws db::Erro.
std::optional<TituloEstorno> CarregaTituloEstorno(const QString& strConn, qint64 digitacao_id);

struct Estorno {
    qint64 digitacao_id = 0;
    qint64 conta_id = 0;
    QString docto;
    Moeda valor;        // the value as shown, two decimals
    QDate dataRetorno;
    QString observacao;
};

// The title update and its pairs (28, then 13 when mora_valor > 0, then 17 when
// desconto > 0) in one transaction. False, with nothing written, when the title does not
// exist. On quelvar::strConn, the connection the pairs are written on. Throws db::Erro
// (nothing written then).
bool EstornaBaixa(const Estorno& e);

}  // namespace quelvar
