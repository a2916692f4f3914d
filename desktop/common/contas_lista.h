#pragma once
// Every account list of the program (cash book, accounts register, transfers, title
// windows) is filled from here: the same query, the same entry text and the account id as
// the entry's item data, with an optional first entry ("Todas", "Nova Conta", "Orfanato",
// "Nenhuma") that carries 0.
#include <QList>
#include <QString>

namespace quelvar {

struct EntradaConta {
    QString texto;
    qint64 conta_id = 0;
    bool agenciaEConta = false;  // both the agency and the account number are filled
};

// `nome`, " Ag: ", `ag`, " C/C: ", `cc` when both are non-empty, else `nome` alone.
QString TextoConta(const QString& nome, const QString& ag, const QString& cc);

enum class FiltroContas { Todas, ContaCorrente /* banco_cc = 1 */ };

// The accounts by name, after `primeira` (item data 0) when it is not empty.
// Throws db::Erro.
QList<EntradaConta> CarregaListaContas(const QString& strConn, const QString& primeira = {},
                                       FiltroContas filtro = FiltroContas::Todas);

// How many accounts besides the general cash (account 1) are not marked as current
// accounts (banco_cc = 0). Throws db::Erro.
qint64 ContasSemMarcaCC(const QString& strConn);

}  // namespace quelvar
