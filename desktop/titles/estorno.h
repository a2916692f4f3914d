#pragma once
// Reopening one settled title: the title back to open with its return date, and the
// postings that take its value, late interest and discount back out of its account.
#include "lancamento_baixa.h"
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
    Substituido,        // settled by substitution: its replacements stand for it; nothing written
};

// The message of a refusal; empty for Feito.
QString MensagemEstorno(FimEstorno f);

// What one part of the settlement left in one account, as its lines moved it.
struct ParteLancada {
    ParteEstorno parte = ParteEstorno::Valor;
    qint64 conta_id = 0;
    Moeda lancado;
};

// A settled title as it stands under its row lock.
struct TituloBaixado {
    qint64 conta_id = 0;
    QString docto;
    Moeda valor;  // two decimals, as the windows show it
    Moeda mora;   // mora_valor; none when empty
    Moeda desconto;
    // What is to be booked back, in order: value, late interest, discount, by account. Read
    // from the title's own lines (LeLancadoNoTitulo). A settlement whose postings name no
    // title (the bank return's totals, or one posted before titles were named on its
    // lines) left none there: then the row's value, mora_valor and desconto, into the
    // title's account.
    QList<ParteLancada> aEstornar;
    // True when aEstornar was read from the title's own lines, false when from the row.
    bool lidoDasLinhas = false;
};

// Inside the caller's transaction on quelvar::strConn: reads the title FOR UPDATE and
// says whether it may be reopened (stored baixado not 0, excluido 0, not partly
// repurchased, not substituted), then what its settlement left. Throws db::Erro.
FimEstorno TravaTituloBaixado(qint64 digitacao_id, TituloBaixado& t);

struct Estorno {
    qint64 digitacao_id = 0;
    QDate dataRetorno;
    QString observacao;
};

// The title update and the pairs that book back what its settlement left (28 for the
// value, 13 for late interest, 17 for the discount, each in the account that holds it),
// in one transaction, read under the title's lock. A refusal writes nothing. On
// quelvar::strConn, the connection the pairs are written on. Throws db::Erro (nothing
// written then).
FimEstorno EstornaBaixa(const Estorno& e);

}  // namespace quelvar
