#pragma once
// The activity log as tests read it back.
#include "banco.h"
#include "log_geral.h"

#include <QSqlQuery>
#include <QStringList>

namespace quelvar::teste {

// The activity log's texts, oldest first.
inline QStringList textosLogGeral(const QString& strConn) {
    QSqlQuery q = db::executar(strConn,
                               QStringLiteral("SELECT CAST(AES_DECRYPT(UNHEX(historico), ?) AS CHAR) FROM log_geral "
                                              "ORDER BY log_geral_id"),
                               {ChavesLogGeral().historico});
    QStringList r;
    while (q.next()) r << q.value(0).toString();
    return r;
}

}  // namespace quelvar::teste
