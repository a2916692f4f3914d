#pragma once
// The receivables still to come: per due date from today on that has an unsettled title,
// the trade bills and the cheques of that day and their total. Reads only.
#include <QDate>
#include <QList>
#include <QString>

namespace quelvar {

// Cells "Vencimento", "Duplicatas", "Cheques", "Total"; a day of other kinds only has
// its date alone.
struct DiaFluxoRecebiveis {
    QString vencimento, duplicatas, cheques, total;
    bool operator==(const DiaFluxoRecebiveis&) const = default;
};

// Due dates from `hoje` on, ascending. Throws db::Erro when the statement fails.
QList<DiaFluxoRecebiveis> CarregaFluxoRecebiveis(const QString& strConn, const QDate& hoje);

}  // namespace quelvar
