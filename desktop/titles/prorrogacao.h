#pragma once
// Moving a title's due date to a later day: the proposal of the new date, the late
// interest the extra days would cost, and the writes of one extension.
#include "datas.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quelvar {

struct TituloProrrogacao {
    qint64 digitacao_id = 0;
    QString docto;
    qint16 esp = 0;
    QDate vencimento;
};

// docto, esp and vencimento of the title; nullopt when it does not exist. Throws db::Erro.
std::optional<TituloProrrogacao> CarregaTituloProrrogacao(const QString& strConn, qint64 digitacao_id);

// " Prorrogar " + kind name + " " + document.
QString LegendaProrrogacao(qint16 esp, const QString& docto);

// The new date to propose: never today or earlier (then the first business day after
// today), never on or before the due date (then the first business day after it); a
// later date stays as given, even on a weekend.
QDate PropoeDataProrrogacao(const QDate& nova, const QDate& hoje, const QDate& vencimento, const Feriados& feriados);

// What the database computes for the extra days: calendar days, the monthly rate and
// rate × value ÷ 100 ÷ 30 × days, unrounded.
struct MoraProrrogacao {
    QString docto;
    double dias = 0;
    double mora = 0;
    double valor = 0;
    bool temMora = false;   // false when the title has no rate
};

// nullopt when the title does not exist. Throws db::Erro.
std::optional<MoraProrrogacao> CalculaMoraProrrogacao(const QString& strConn, qint64 digitacao_id,
                                                      const QDate& anterior, const QDate& nova);

// The question shown before the extension; a missing title leaves the three values empty.
QString TextoMoraProrrogacao(const QString& legenda, const std::optional<MoraProrrogacao>& m);

// The client of the title; nullopt when it does not exist. Throws db::Erro.
std::optional<qint64> ClienteProrrogacao(const QString& strConn, qint64 digitacao_id);

struct Prorrogacao {
    qint64 digitacao_id = 0;
    QDate anterior;
    QDate atual;
    QString motivo;
};

enum class ResultadoProrrogacao {
    Gravada,
    VencimentoAlterado,  // extended elsewhere meanwhile
    Baixado,             // settled (or repurchased, substituted): its due date no longer counts
    Excluido,            // deleted or gone
};

// The title's new due date and the prorrogacoes row, in one transaction, decided from the
// title's row read FOR UPDATE: only while it is neither settled nor deleted and its due
// date is still `anterior` (the one its window read); otherwise nothing is written.
// Throws db::Erro (nothing written then).
ResultadoProrrogacao ProrrogaTitulo(const QString& strConn, const Prorrogacao& p);
// The same; true when written.
bool GravaProrrogacao(const QString& strConn, const Prorrogacao& p);

inline const QString kProrrogacaoTituloBaixado =
    QStringLiteral("Este título está baixado: a prorrogação não foi gravada.");
inline const QString kProrrogacaoTituloExcluido =
    QStringLiteral("Este título foi excluído: a prorrogação não foi gravada.");

}  // namespace quelvar
