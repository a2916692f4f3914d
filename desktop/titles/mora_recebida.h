#pragma once
// The late interest the firm receives with an overdue title it settles: the proposal up
// to the server's date, and its storing on the title with a history-13 posting pair.
#include "numeros.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

struct TituloMora {
    qint64 digitacao_id = 0;
    QString sacado;
    QString docto;
    QString nome;       // client
    double valor = 0;
    double proposta = 0;  // rate × value ÷ 100 ÷ 30 × days from the due date to the server's date
};

// The title with its drawee and client and the server's proposal; nullopt when it, its
// drawee or its client is missing. Throws db::Erro.
std::optional<TituloMora> CarregaTituloMora(const QString& strConn, qint64 digitacao_id);

// The amount box as typed: an amount above 0, else nullopt.
std::optional<Moeda> LeMoraDigitada(const QString& texto);

struct PagamentoMora {
    qint64 digitacao_id = 0;
    Moeda mora;            // above 0; the posting's account is read under the lock
    QDate data;            // posting date
    QString observacao;    // replaces the title's observation, also when empty
};

enum class ResultadoMora {
    Gravada,
    TituloInexistente,  // missing or deleted
    NaoBaixado,         // open again: its settlement reversed or its cheque returned
    JaTemMora,          // late interest already stored on it
    // Settled before the ledger named what each line undoes: its older lines do not show
    // one account holding the settlement. Nothing written; the detail says why.
    Antigo,
    // Settled so by the older bank return or repurchase: only the row names the account.
    // Nothing written; the detail is the question, and the save goes on once it is given
    // back as confirmed.
    AntigoPergunta,
};

// In one transaction on quelvar::strConn: the title read FOR UPDATE, which must still be
// settled (or repurchased), hold no late interest yet, and not be deleted; else nothing is
// written. "No late interest yet": its live settlement line has no live late-interest
// line beside it (for a title settled before the mark, mora_valor is empty). Then its
// mora_valor and observacao, and the pair of history 13, +mora (− in account 1) in entry
// and line alike, into the account of the live settlement line; for a title settled
// before the mark, the account that holds the settlement by the older lines' rules
// (DecideBaixaAntiga), never account 0. `detalhe` gets the text of Antigo and AntigoPergunta;
// `confirmado` is that question as the user answered Yes to it. Throws db::Erro (nothing
// written then).
ResultadoMora RegistraMoraRecebida(const PagamentoMora& p, QString* detalhe = nullptr, const QString& confirmado = {});

// What the window says when the title is gone.
inline const QString kTituloInexistente = QStringLiteral("Título não encontrado ou excluído!");
inline const QString kMoraTituloNaoBaixado = QStringLiteral(
    "Este título não está mais baixado (a baixa foi estornada ou o cheque devolvido em outra estação): a mora não "
    "foi gravada.");
inline const QString kMoraJaGravada =
    QStringLiteral("Este título já tem pagamento de mora gravado: a mora não foi gravada de novo.");
// The message for a result other than Gravada; `detalhe` is the save's own (Antigo,
// AntigoPergunta).
QString MensagemMora(ResultadoMora r, const QString& detalhe = {});

}  // namespace quelvar
