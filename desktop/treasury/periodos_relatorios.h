#pragma once
// What the report period prompts compute before they call a report: the operations of a
// date range for the flow window, its count line, and the check of the statement's month.
#include <QDate>
#include <QList>
#include <QString>

namespace quelvar {

// One row of the flow window's list.
struct OperacaoFluxo {
    qint64 operacao_id = 0;
    QString nome;
    QString bruto;    // as stored, plain number text ("1500,5")
    QString liquido;
    QString data;     // dd/mm/yyyy
};

// The operations dated in the range, whatever their state, by date and number. An invalid
// date drops that bound. Throws db::Erro.
QList<OperacaoFluxo> BuscaOperacoesFluxo(const QString& strConn, const QDate& inicio, const QDate& fim);

// "<n> operações listadas."
QString TextoOperacoesListadas(int n);

// The month (1 to 12, one or two digits) and a four-digit year of the monthly statement.
bool PeriodoRUValido(const QString& mes, const QString& ano);
inline const QString kMsgPeriodoRU = QStringLiteral("Informe o mês (1 a 12) e o ano com quatro dígitos.");

}  // namespace quelvar
