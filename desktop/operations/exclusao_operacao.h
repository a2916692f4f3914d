#pragma once
// "Excluir" of the operation summary: under the supervisor password, the operation, its
// titles and its worksheet deleted; whatever the operation's own ledger rows still hold
// booked back first, whatever the window shows. One transaction.
#include <QtGlobal>
#include <functional>

namespace quelvar {

class ResumoOperacao;

enum class ResultadoExclusao {
    SenhaIncorreta,  // the password routine has said so
    NaoConfirmada,   // "Deseja Excluir esta operação" answered other than Yes
    NaoEncontrada,   // deleted meanwhile elsewhere: said so, nothing written
    Erro,            // a field or the database failed: shown, nothing written
    Excluida,        // the summary unloads itself
};

// The deletion of the operation loaded in `resumo`, on quelvar::strConn. After it,
// `abreCliente` (CarregaFichaCliente) gets the current client when there is one. Asks
// and tells through the prompter; never throws. Sets IDR_PLANILHA to the deleted
// worksheet's id.
ResultadoExclusao ExcluiOperacao(const ResumoOperacao& resumo,
                                 const std::function<void(qint64 cliId)>& abreCliente = {});

}  // namespace quelvar
