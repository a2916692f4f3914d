#pragma once
// The titles held in one account, newest first, with a running total of their values.
#include "numeros.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quelvar {

struct TituloConta {
    qint64 digitacao_id = 0;
    // "Venc", "Esp", "Valor", "Operação", "Baixado", "Transferência"
    QStringList celulas;
    Moeda valor;  // as shown: rounded to the cent
};

// Throws db::Erro.
QList<TituloConta> CarregaTitulosConta(const QString& strConn, qint64 conta_id);

}  // namespace quelvar
