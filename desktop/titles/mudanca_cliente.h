#pragma once
// Moving a whole operation to another client: its titles, the operation and its priced
// worksheet take the new client's id, in one transaction.
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quelvar {

struct ClienteDaLista {
    QString nome;
    qint64 id = 0;
};

// Every client by name. Throws db::Erro.
QList<ClienteDaLista> ClientesParaMudanca(const QString& strConn);

// False when the operation does not exist (nothing written). Throws db::Erro, with
// nothing written.
bool MudaClienteDaOperacao(const QString& strConn, qint64 operacaoId, qint64 clienteId);

}  // namespace quelvar
