#pragma once
// Typed dates and business days. Every function takes the text as typed (ddmmyy,
// ddmmyyyy or dd/mm/yyyy) and gives back "dd/mm/yyyy" or an empty text.
#include <QDate>
#include <QList>
#include <QString>
#include <vector>

namespace quelvar {

// A set of holiday dates (rows of `feriados`). Load it once and pass it to the
// DiaUtil/ValidaVencimento overloads when many dates are moved in a row.
class Feriados {
public:
    Feriados() = default;
    explicit Feriados(const QList<QDate>& datas);

    // Rows with data_2 between de and ate (both included). Throws db::Erro.
    static Feriados carregar(const QString& strConn, const QDate& de, const QDate& ate);
    // Every row of the table. Throws db::Erro.
    static Feriados carregarTodos(const QString& strConn);

    void adicionar(const QDate& d);
    bool contem(const QDate& d) const;
    qsizetype tamanho() const { return static_cast<qsizetype>(dias_.size()); }

private:
    std::vector<qint64> dias_;  // Julian day numbers, sorted, no repeats
};

// How far a date may be moved: a table that marks a whole year as holidays must not
// keep us looping.
inline constexpr int kMaxMovimentosDiaUtil = 366;

// d itself when it is neither a Saturday, a Sunday nor in `feriados`, else the first
// following day that is none of them (at most kMaxMovimentosDiaUtil days later).
QDate proximoDiaUtil(const QDate& d, const Feriados& feriados);

// How far ahead of the clock's year a two-digit year may lie.
inline constexpr int kJanelaAnoFuturo = 50;

// The year of a typed two-digit year (0-99): 2000 + aa, or 1900 + aa when 2000 + aa lies
// more than kJanelaAnoFuturo years after the clock's year. Every typed or read two-digit
// year goes through here, so terms of years ahead keep their century.
int anoCompleto(int aa);
// The same against a clock year read once by a caller that reads many.
int anoCompleto(int aa, int anoDoRelogio);

// The typed text read as a date: 6 characters as ddmmyy, 8 as ddmmyyyy, 10 as a
// date text in day, month, year order. Invalid QDate otherwise.
QDate lerDataDigitada(const QString& texto);

// "dd/mm/yyyy" of a valid date, an empty text otherwise.
QString textoData(const QDate& d);

// The business day on or after the typed date. The first form reads the holidays of
// the company database (strConn) in one query; a query that fails counts as no
// holiday. An unreadable text gives an empty text, with a message when its length is
// not 6, 8 or 10 (and it has at least 2 characters).
QString DiaUtil(const QString& texto);
QString DiaUtil(const QString& texto, const Feriados& feriados);

// As DiaUtil, but also an empty text (without a message) when the moved date lies
// before the workstation's date.
QString ValidaVencimento(const QString& texto);
QString ValidaVencimento(const QString& texto, const Feriados& feriados);

// The date text of a 6- to 10-character text, without the business-day rule. A text
// that does not read as a date comes back as rearranged, unchecked.
QString FormataData(const QString& texto);

// "yyyymmdd" (as in files) to "dd/mm/yyyy", without any check.
QString DataDoAAAAMMDD(const QString& texto);

// Weekday 1 (Sunday) to 7 (Saturday); month 1 to 12. An empty text otherwise.
QString NomeDiaSemana(qint16 dia);
QString NomeMes(qint16 mes);

// The system's weekday number of a date: 1 Sunday ... 7 Saturday (QDate counts from
// Monday).
qint16 diaDaSemana(const QDate& d);

}  // namespace quelvar
