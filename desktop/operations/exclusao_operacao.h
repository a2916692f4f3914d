#pragma once
// "Excluir" of the operation summary: under the supervisor password, the operation, its
// titles and its worksheet deleted; whatever the operation's own ledger rows still hold
// booked back first, whatever the window shows. One transaction. Refused while the
// operation has payments or titles whose postings would outlive it.
#include <QString>
#include <QtGlobal>
#include <functional>

namespace quelvar {

class ResumoOperacao;

enum class ResultadoExclusao {
    SenhaIncorreta,  // the password routine has said so
    NaoConfirmada,   // "Deseja Excluir esta operação" answered other than Yes
    NaoEncontrada,   // deleted meanwhile elsewhere: said so, nothing written
    Recusada,        // payments not reversed, titles settled, or a close that cannot be booked back:
                     // said so, nothing written
    Erro,            // a field or the database failed: shown, nothing written
    Excluida,        // the summary unloads itself
};

// What keeps an operation from being deleted, read with its row locked: its payments not
// reversed in the cash book, and its titles settled, repurchased or substituted, whose
// postings would be left pointing to titles that no longer exist. Empty when nothing.
// Call inside the transaction, after locking the operation's row; locks its titles.
QString ImpedimentoExclusao(qint64 operacaoId);

inline const QString kMsgExclusaoComPagamentos = QStringLiteral(
    "Esta operação tem pagamentos que não foram estornados. Estorne o pagamento no livro caixa antes de excluir "
    "a operação:");
inline const QString kMsgExclusaoComTitulosBaixados = QStringLiteral(
    "Esta operação tem títulos baixados, recomprados ou substituídos. Estorne-os antes de excluir a operação:");

// The deletion of the operation loaded in `resumo`, on quelvar::strConn. After it,
// `abreCliente` (CarregaFichaCliente) gets the current client when there is one. Asks
// and tells through the prompter; never throws. Sets IDR_PLANILHA to the deleted
// worksheet's id.
ResultadoExclusao ExcluiOperacao(const ResumoOperacao& resumo,
                                 const std::function<void(qint64 cliId)>& abreCliente = {});

}  // namespace quelvar
