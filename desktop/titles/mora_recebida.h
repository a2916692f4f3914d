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
    qint64 conta_id = 0;   // the settlement's account
    Moeda mora;            // above 0
    QDate data;            // posting date
    QString observacao;    // replaces the title's observation, also when empty
};

// In one transaction on quelvar::strConn: the title read FOR UPDATE (false, nothing
// written, when it is missing or deleted), its mora_valor and observacao, and the pair of
// history 13 into the account, +mora (− in account 1) in entry and line alike. Throws
// db::Erro (nothing written then).
bool GravaPagamentoMora(const PagamentoMora& p);

// What the window says when the title is gone.
inline const QString kTituloInexistente = QStringLiteral("Título não encontrado ou excluído!");

}  // namespace quelvar
