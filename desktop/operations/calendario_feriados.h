#pragma once
// The holiday table as the holiday window shows and changes it: every row, earliest date
// first; adding one date; removing one row. Each call uses the connection of strConn.
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quelvar {

struct FeriadoCadastrado {
    qint64 id = 0;
    QDate data;  // invalid when the stored date cannot be read
    QString descricao;
    bool operator==(const FeriadoCadastrado&) const = default;
};

// Throws db::Erro when a statement fails.
QList<FeriadoCadastrado> ListaFeriados(const QString& strConn);
// No checks: an empty description, a past date or a date already there is added too.
qint64 AdicionaFeriado(const QString& strConn, const QString& descricao, const QDate& data);
void RemoveFeriado(const QString& strConn, qint64 id);

}  // namespace quelvar
