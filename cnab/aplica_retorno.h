#pragma once
// Applying a bank return: orphans released from their account, paid titles settled
// (kind 5) and posted in aggregate pairs to the chosen account, confirmed titles given the
// bank's number. The questions come first; then everything in one transaction, with each
// title locked and its state re-read there, so a file applied twice or a title settled
// meanwhile at another workstation is settled and posted once.
#include "retorno.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace quelvar::cnab {

struct PedidoAplicacao {
    qint64 conta = 0;
    QList<LinhaClasse> orfaos, pagos, enviados;
};

struct ResultadoAplicacao {
    bool aplicado = false;
    QString erro;  // the database's words when it was rolled back
    int liberados = 0, baixados = 0, numerados = 0;
    Moeda totalValores, totalMora, totalDescontos;
    QDate dataLancamento;
};

inline const QString kTituloJaBaixado = QStringLiteral("Titulo não Processado");

// Asks the questions through the prompter, then writes in one transaction on strConn
// (which must be the program's connection, quelvar::strConn, that the ledger writes on).
// `aoIniciar` runs right before the transaction begins. Rolled back on any failure, with
// the failure in `erro`.
ResultadoAplicacao AplicaRetorno(const QString& strConn, const PedidoAplicacao& pedido,
                                 const std::function<void()>& aoIniciar = {});

}  // namespace quelvar::cnab
