#pragma once
// The day's texts of the fund: the collection account's next remittance number and the
// unassigned titles given to it (one transaction), the Bradesco collection text of that
// account's open trade bills of the day, and the fund text of the open titles of the
// operations of the processing date, with the fund file.
#include "remessa.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quelvar::transfer {

// What the day's run spent and read before any text exists.
struct PreparoDia {
    cnab::ContaRemessa conta;  // the collection account, as bank 237
    qint64 sequencial = 0;     // the account's new remittance number
    QString repLegal;          // the company settings' name
};

// In one transaction: the company row 1, the first CNAB account (lowest conta_id, locked)
// and its settings checked, its seq + 1 stored, and every title without an account due
// `hoje` or later given to it with `hoje` as transfer date. Throws cnab::reg::Recusa
// (nothing written) when something is missing or unfit, db::Erro on a database failure.
PreparoDia PreparaDia(const QString& strConn, const QDate& hoje);

// The collection text's records: the account's open trade bills with transfer date today,
// a message record after each title whose note is longer than two characters.
QStringList TextoCobranca(const QString& strConn, const PreparoDia& p, const cnab::Encurtador& encurta,
                          const QDateTime& agora);

// The fund text's records: the open, unsubstituted titles of the operations dated
// `processamento` (of every operation when it is invalid); `totalCentavos` receives their sum.
QStringList TextoFundo(const QString& strConn, const QString& empresa, const QDate& processamento, const QDate& hoje,
                       qint64* totalCentavos);

// The records as one text: CR LF between them, none after the last.
QString Junta(const QStringList& registros);

// The day's fund file: the user's data folder, the date as yyyymmdd.
QString ArquivoFundo(const QDate& hoje);

}  // namespace quelvar::transfer
