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

// How an action that reopens a settled title (reversal, returned cheque) ended.
enum class FimEstorno {
    Feito,
    NaoBaixado,         // open, deleted or missing by the time of the save: nothing written
    RecompradoParcial,  // its remainder is already a new open title: nothing written
};

// The message of a refusal; empty for Feito.
QString MensagemEstorno(FimEstorno f);

// A settled title as it stands under its row lock.
struct TituloBaixado {
    qint64 conta_id = 0;
    QString docto;
    Moeda valor;  // two decimals, as the windows show it
    Moeda mora;   // mora_valor; none when empty
    Moeda desconto;
};

// Inside the caller's transaction on quelvar::strConn: reads the title FOR UPDATE and
// says whether it may be reopened (stored baixado not 0, excluido 0, not partly
// repurchased). Throws db::Erro.
FimEstorno TravaTituloBaixado(qint64 digitacao_id, TituloBaixado& t);

struct Estorno {
    qint64 digitacao_id = 0;
    QDate dataRetorno;
    QString observacao;
};

// The title update and its pairs (28, then 13 when mora_valor > 0, then 17 when
// desconto > 0) in one transaction, with the value, late interest, discount, document and
// account read under the title's lock. A refusal writes nothing. On quelvar::strConn, the
// connection the pairs are written on. Throws db::Erro (nothing written then).
FimEstorno EstornaBaixa(const Estorno& e);

}  // namespace quelvar
