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
    // Settled before the ledger named what each line undoes, and its old lines do not say
    // what to book back: refused, the amounts per account in the detail.
    Antigo,
    // Settled so by a bank return or a repurchase of the older program: the row's amounts
    // and account are the only guess. Nothing written; the detail is the question, and the
    // action goes on once given back as confirmed.
    AntigoPergunta,
};

// The message of a refusal; empty for Feito. `detalhe` is the action's own (Antigo,
// AntigoPergunta).
QString MensagemEstorno(FimEstorno f, const QString& detalhe = {});

// What one part of the settlement left in one account, as its lines moved it.
struct ParteLancada {
    ParteEstorno parte = ParteEstorno::Valor;
    qint64 conta_id = 0;
    Moeda lancado;
    qint64 caixa_id = 0;  // the live line reversed; 0 for an amount of lines from before the mark
    qint64 totalAntigo = 0;  // such an amount: the older return total it draws from (0: none)
    QList<qint64> totaisPossiveis;  // or the totals such a draw the program chose could be on
    QList<qint64> totaisTravados;   // the totals the decision locked, over which the draws are attributed again
};

// A settled title as it stands under its row lock.
struct TituloBaixado {
    qint64 conta_id = 0;
    QString docto;
    Moeda valor;  // two decimals, as the windows show it
    Moeda mora;   // mora_valor; none when empty
    Moeda desconto;
    // What is to be booked back: the title's live lines (settlement or repurchase 25, late
    // interest 13, discount 17), each in its own account. A title settled before the mark
    // (MarcoDasLinhas) has none: then what its old lines left, where one account holds
    // it, or else the row's value, mora_valor and desconto into its account.
    QList<ParteLancada> aEstornar;
    QString detalhe;  // Antigo, AntigoPergunta: the amounts named
};

// Inside the caller's transaction on quelvar::strConn: reads the title FOR UPDATE and
// says whether it may be reopened (stored baixado not 0, excluido 0, not partly
// repurchased, not substituted), then what its settlement left. `confirmado` is the
// question of AntigoPergunta the user agreed to. Throws db::Erro.
FimEstorno TravaTituloBaixado(qint64 digitacao_id, TituloBaixado& t, const QString& confirmado = {});

// Books back t.aEstornar: each live line through EstornaLinha, each older amount as a
// pair that names itself a reversal, every line of kind `tipo` when given. Inside the
// caller's transaction.
void EstornaPartes(qint64 digitacao_id, const TituloBaixado& t, const QDate& data, const QString& observacao,
                   std::optional<TipoLinha> tipo = std::nullopt);

struct Estorno {
    qint64 digitacao_id = 0;
    QDate dataRetorno;
    QString observacao;
};

// The title update (mora_valor cleared: the late interest is booked back) and the pairs
// that book back what its settlement left (28 for the value, 13 for late interest, 17 for
// the discount, each in the account that holds it), in one transaction, read under the
// title's lock. A refusal writes nothing; `detalhe` gets the amounts of Antigo and the
// question of AntigoPergunta; `confirmado` is that question as the user answered Yes to it.
// On quelvar::strConn, the connection the pairs are written on. Throws db::Erro (nothing
// written then).
FimEstorno EstornaBaixa(const Estorno& e, QString* detalhe = nullptr, const QString& confirmado = {});

}  // namespace quelvar
