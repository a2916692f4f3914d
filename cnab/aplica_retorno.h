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
    int bancoArquivo = 0;      // the file's bank (header 77-79)
    QString nomeBancoArquivo;  // and its name (header 80-94)
};

struct ResultadoAplicacao {
    bool aplicado = false;
    bool cancelado = false;  // the user chose not to go on: nothing written, nothing to show
    QString erro;  // why nothing was written: the database's words when it was rolled back
    int liberados = 0, baixados = 0, numerados = 0;
    Moeda totalValores, totalMora, totalDescontos;
    QDate dataLancamento;
};

inline const QString kTituloAvisosRetorno = QStringLiteral("Avisos do Retorno");
inline const QString kTituloConfereBanco = QStringLiteral("Conferir Banco");

// Refuses an account of another bank than the file's (asks when the account has no bank
// number); leaves out the paid records whose amounts cannot be read and those whose face
// value is more than a cent away from the stored title's (checked again under the lock),
// naming them; of a title named twice, applies the record of its face value once; asks
// the questions through the prompter, then writes in one transaction on strConn (which
// must be the program's connection, quelvar::strConn, that the ledger writes on), every
// title locked first in ascending id. A paid title whose due date, extension or protest
// changed since the questions is left out. `aoIniciar` runs right before the transaction
// begins. Rolled back on any failure, with the failure in `erro` (db::kMsgTitulosEmUso
// when another workstation's lock stood in the way). Every paid record settled nowhere is
// named in one message at the end, with those paid with a discount: each record of a title
// gone since the file was read with its line and amount, the records of a title found
// settled already on one line, the repeated records and those left out under the lock.
// `numerados` counts the titles whose number the return changed.
ResultadoAplicacao AplicaRetorno(const QString& strConn, const PedidoAplicacao& pedido,
                                 const std::function<void()>& aoIniciar = {});

}  // namespace quelvar::cnab
