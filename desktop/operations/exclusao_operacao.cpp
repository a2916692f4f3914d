/*
 * Deletes an operation together with its titles and its worksheet, provided nothing stands in the
 * way. ExcluiOperacao asks for the supervisor password and a confirmation, then does the database
 * work in a fixed order: lock the operation's row, collect impediments, book the ledger back,
 * delete. An impediment travels as plain text in one string, and an empty string means go on.
 * ExcluiOperacao shows its own messages only after the transaction's scope has ended, so no lock
 * waits on the user.
 */
#include "exclusao_operacao.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "lancamentos.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "resumo_operacao.h"
#include "senha.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <optional>

namespace quelvar {

QString ImpedimentoExclusao(qint64 operacaoId) {
    QStringList partes;
    const QList<PagamentoDaOperacao> pagamentos = PagamentosNaoEstornados(operacaoId);
    if (!pagamentos.isEmpty()) {
        QString p = kMsgExclusaoComPagamentos;
        for (const PagamentoDaOperacao& pg : pagamentos) p += QStringLiteral("\n") + DescrevePagamento(pg);
        partes << p;
    }
    // Locking reads: a settlement takes the title's row, not the operation's. What counts is
    // the title as it stands: `recompra` stays set after a repurchase is reversed, so only
    // a title still settled is named; substituted and partly repurchased titles cannot be
    // reversed and stay settled.
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT docto, baixado, recompra, substituido, substituido_parcialmente FROM digitacao WHERE "
                       "operacao_id = ? AND excluido = 0 ORDER BY digitacao_id FOR UPDATE"),
        {id64(operacaoId)});
    QString titulos;
    while (q.next()) {
        // An open title is no obstacle, but the query has locked its row as well, so another
        // workstation cannot settle it before this transaction ends.
        if (q.value(1).toInt() == 0) continue;
        QString estado;
        // Substitution is tested first, so a title with both substituido and recompra set is named
        // once, as substituted; with none of the three flags it is simply settled.
        if (q.value(3).toInt() != 0)
            estado = QStringLiteral("substituído");
        else if (q.value(2).toInt() != 0 || q.value(4).toInt() != 0)
            estado = QStringLiteral("recomprado");
        else
            estado = QStringLiteral("baixado");
        titulos += QStringLiteral("\n") + q.value(0).toString().trimmed() + QStringLiteral(" (") + estado +
                   QStringLiteral(")");
    }
    if (!titulos.isEmpty()) partes << kMsgExclusaoComTitulosBaixados + titulos;
    // With neither payments nor settled titles the join gives an empty string, which the caller
    // takes as leave to delete.
    return partes.join(QStringLiteral("\n\n"));
}

ResultadoExclusao ExcluiOperacao(const ResumoOperacao& resumo, const std::function<void(qint64)>& abreCliente) {
    using namespace campo;
    if (!SenhaSupervisor()) return ResultadoExclusao::SenhaIncorreta;
    if (Pergunta(QStringLiteral("Deseja Excluir esta operação"), Botoes::YesNo, Icone::Nenhum,
                 QStringLiteral("Excluir Operação")) != Resposta::Yes)
        return ResultadoExclusao::NaoConfirmada;

    const PlanilhaModelo& m = resumo.modelo();
    const qint64 op = resumo.operacao();
    const QDate dataJanela = lerDataDigitada(m.texto(txData_2));

    // Holds a value only when the operation's row was found. Test the optional, not the number: a
    // NULL planilha_id reads as 0 and still means found.
    std::optional<qint64> planilha;
    QString impedimento;
    try {
        db::Transacao t(strConn);
        QDate data;
        {
            // Locked first: every writer of the operation's ledger rows holds this lock.
            QSqlQuery q = db::executar(
                strConn, QStringLiteral("SELECT SQL_NO_CACHE * From operacao WHERE operacao_id = ? FOR UPDATE"),
                {id64(op)});
            if (q.next()) {
                planilha = q.value(QStringLiteral("planilha_id")).toLongLong();
                data = q.value(QStringLiteral("data_2")).toDate();
            }
        }
        if (planilha) impedimento = ImpedimentoExclusao(op);
        if (planilha && impedimento.isEmpty()) {
            // What is posted, whatever the window shows: a window loaded before another
            // workstation closed or reopened the operation reverses what is there now.
            impedimento = EstornaOperacao(op, data.isValid() ? data : dataJanela, m.texto(txobserva),
                                          QStringLiteral("(AUTO) Exclusão de OP: "));
        }
        // Tested again because EstornaOperacao may have returned a refusal of its own; the block
        // then ends without a commit.
        if (planilha && impedimento.isEmpty()) {
            // Unlike the check above, this does not filter on excluido: titles already marked
            // excluded go too, so none is left pointing to the deleted operation.
            db::executar(strConn, QStringLiteral("DELETE FROM digitacao WHERE operacao_id = ?"), {id64(op)});
            db::executar(strConn, QStringLiteral("DELETE FROM operacao WHERE operacao_id = ?"), {id64(op)});
            db::executar(strConn, QStringLiteral("DELETE FROM planilhas WHERE planilha_id = ?"), {id64(*planilha)});
            db::executar(strConn, QStringLiteral("DELETE FROM planilha_detalhada WHERE planilha_id = ?"),
                         {id64(*planilha)});
            t.commit();
        }
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return ResultadoExclusao::Erro;
    }
    if (!impedimento.isEmpty()) {
        MsgBox(impedimento, Icone::Exclamacao, QStringLiteral("Excluir Operação"));
        return ResultadoExclusao::Recusada;
    }
    if (!planilha) {
        MsgBox(QStringLiteral("Operação não encontrada ou excluída!"), Icone::Informacao,
               QStringLiteral("Ilustre Usuário"));
        return ResultadoExclusao::NaoEncontrada;
    }

    // Reached only after the commit, so the global never takes the id of a worksheet whose
    // deletion was refused or failed.
    IDR_PLANILHA = *planilha;
    if (IDR_CLIENTE > 0 && abreCliente) abreCliente(IDR_CLIENTE);
    return ResultadoExclusao::Excluida;
}

}  // namespace quelvar
