#pragma once
// Back-office reports that read the database themselves: one history's postings day by
// day, the adjustments of all clients in a date range, the cash flow of chosen operations,
// the four audits of due-date extensions and the monthly management statement "RU".
// Each loads its template, writes Relatorio.htm and opens it in the browser; values from
// the database are HTML-escaped, the reports' own bold and rules are not. A NULL column
// prints as the empty text.
#include "motor_relatorio.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace quelvar {

inline const QString kModeloDespesasHistorico = QStringLiteral("Rel_despesas.htm");
inline const QString kModeloAcertosPeriodo = QStringLiteral("Rel_acertos.htm");
inline const QString kModeloFluxo = QStringLiteral("Rel_flux.htm");
inline const QString kModeloAuditoria = QStringLiteral("rel_audi_prorr.html");
inline const QString kModeloRU = QStringLiteral("ru.htm");

// The postings of history `id` launched in the period (an invalid date drops that bound),
// one row per cash line, grouped by launch date. An empty result gives the head, a total
// row of zero and the footer. Throws db::Erro.
void ImprimeDespesasHistorico(const QString& strConn, qint16 id, const QDate& inicio, const QDate& fim);

// The adjustments launched from `dtini` to `dtfim`, in date order. Throws db::Erro.
void ImprimeAcertosPeriodo(const QString& strConn, const QDate& dtini, const QDate& dtfim);

// The statement of the flow report over the operations (at least one), and its values.
struct ConsultaFluxo {
    QString sql;
    QVariantList valores;
};
ConsultaFluxo MontaConsultaFluxo(const QList<qint64>& operacoes);
// The titles of the operations by month of due date, year then month. Nothing (no
// statement) for an empty list. Throws db::Erro.
void ImprimeFluxo(const QString& strConn, const QList<qint64>& operacoes);

enum class AuditoriaProrrogacao {
    MesAtual,          // recorded in the month of `hoje`, longest first
    MesAnterior,       // recorded in the month before (December of the year before in January)
    TresMeses,         // recorded on or after the server's date three months back
    TresMesesCliente,  // the same by client name, with client subtotals and a grand total
};
// With no extension in the period: the member's message only, Relatorio.htm untouched.
// Throws db::Erro.
void ImprimeAuditoriaProrrogacoes(const QString& strConn, AuditoriaProrrogacao tipo, const QDate& hoje);

// The history codes of the statement's lines in filling order, with their placeholder
// numbers ("2.1.1"), and the sections ("2.1") with their line counts.
struct LinhaRU {
    const char* numero;
    qint64 historico_id;
};
const QList<LinhaRU>& LinhasRU();

// The statement of month `mes` (1 to 12) of `ano`: "##2##" the expense control's grand
// total of the month with no history filter, each line the month's amount of its code on
// account 1 less that on the other accounts, each section the sum of its lines. Throws
// db::Erro.
void ImprimeRU(const QString& strConn, int mes, int ano);

}  // namespace quelvar
