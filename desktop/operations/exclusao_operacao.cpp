#include "exclusao_operacao.h"

#include "banco.h"
#include "datas.h"
#include "estado.h"
#include "fechamento.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter.h"
#include "resumo_operacao.h"
#include "senha.h"

#include <QSqlQuery>
#include <optional>

namespace quelvar {

namespace {

QVariant id64(qint64 v) { return QVariant::fromValue<qlonglong>(v); }

}  // namespace

ResultadoExclusao ExcluiOperacao(const ResumoOperacao& resumo, const std::function<void(qint64)>& abreCliente) {
    using namespace campo;
    if (!SenhaSupervisor()) return ResultadoExclusao::SenhaIncorreta;
    if (Pergunta(QStringLiteral("Deseja Excluir esta operação"), Botoes::YesNo, Icone::Nenhum,
                 QStringLiteral("Excluir Operação")) != Resposta::Yes)
        return ResultadoExclusao::NaoConfirmada;

    const PlanilhaModelo& m = resumo.modelo();
    const qint64 op = resumo.operacao();
    // What the window shows: the red label for the net value, "Fechar" for the adjustments.
    const bool fechadaVisivel = op != 0 && !resumo.aberta();
    const bool fecharDesabilitado = !resumo.aberta();
    const QDate data = lerDataDigitada(m.texto(txData_2));

    std::optional<qint64> planilha;
    try {
        const Moeda liquido = QuantiaDoCampo(m.texto(tx_liquido));
        const Moeda acertos = QuantiaDoCampo(m.texto(txSubtot_reemb));
        db::Transacao t(strConn);
        if (fechadaVisivel)
            LancaNoCaixa(28, op, -liquido, data, m.texto(txobserva));
        {
            QSqlQuery q = db::executar(
                strConn, QStringLiteral("SELECT SQL_NO_CACHE * From operacao WHERE operacao_id = ? FOR UPDATE"),
                {id64(op)});
            if (q.next()) planilha = q.value(QStringLiteral("planilha_id")).toLongLong();
        }
        if (planilha) {
            if (acertos != Moeda{} && fecharDesabilitado)
                db::executar(strConn,
                             QStringLiteral("INSERT INTO acertos (valor, data_comp, data_lanc, cli_id, operacao_id, "
                                            "observacoes, historico_id) VALUES (?, NOW(), ?, ?, ?, ?, ?)"),
                             {acertos.paraDouble(), db::dataOuNulo(data), id64(resumo.cliente()), id64(op),
                              QStringLiteral("(AUTO) Exclusão de OP: ") + QString::number(op), 15});
            db::executar(strConn, QStringLiteral("DELETE FROM digitacao WHERE operacao_id = ?"), {id64(op)});
            db::executar(strConn, QStringLiteral("DELETE FROM operacao WHERE operacao_id = ?"), {id64(op)});
            db::executar(strConn, QStringLiteral("DELETE FROM planilhas WHERE planilha_id = ?"), {id64(*planilha)});
            db::executar(strConn, QStringLiteral("DELETE FROM planilha_detalhada WHERE planilha_id = ?"),
                         {id64(*planilha)});
            t.commit();
        }
        // Without the row the guard rolls the reversal back.
    } catch (const db::Erro& e) {
        MostraErroBanco(e);
        return ResultadoExclusao::Erro;
    } catch (const ErroTipoIncompativel& e) {
        MsgBox(QString::fromStdString(e.what()), Icone::Critico, QStringLiteral("Excluir Operação"));
        return ResultadoExclusao::Erro;
    }
    if (!planilha) {
        MsgBox(QStringLiteral("Operação não encontrada ou excluída!"), Icone::Informacao,
               QStringLiteral("Ilustre Usuário"));
        return ResultadoExclusao::NaoEncontrada;
    }

    IDR_PLANILHA = *planilha;
    if (IDR_CLIENTE > 0 && abreCliente) abreCliente(IDR_CLIENTE);
    return ResultadoExclusao::Excluida;
}

}  // namespace quelvar
