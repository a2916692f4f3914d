/*
 * Takes late interest on a title that is already settled, from proposal to ledger.
 * CarregaTituloMora works out an amount to propose, LeMoraDigitada turns the typed box into a
 * usable one, RegistraMoraRecebida stores and posts it, and MensagemMora words a refusal. The save
 * reads the title again under a row lock and takes the account from the ledger's live lines,
 * falling back on the rules for older settlements when there is none. Its refusals all return
 * before the first write.
 */
#include "mora_recebida.h"

#include "banco.h"
#include "estado.h"
#include "lancamento_baixa.h"
#include "lancamentos_antigos.h"
#include "valores_sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace quelvar {

// The amount is worked out by the database on its own clock: value 1000 at rate 3, ten days late,
// gives 3 × 1000 ÷ 100 ÷ 30 × 10 = 10. It is not rounded here, and before the due date the day
// count, and so the proposal, is negative.
std::optional<TituloMora> CarregaTituloMora(const QString& strConn, qint64 digitacao_id) {
    QSqlQuery q = db::executar(
        strConn,
        QStringLiteral("SELECT SQL_NO_CACHE sacados.sacado, digitacao.docto, clientes.nome, digitacao.valor, "
                       "((((digitacao.mora * digitacao.valor) / 100) / 30) * DATEDIFF(NOW(), digitacao.vencimento)) "
                       "As mora_value, digitacao.digitacao_id, digitacao.conta_id FROM digitacao JOIN (sacados, "
                       "clientes) ON digitacao.cnpj_cpf = sacados.cnpj_cpf AND digitacao.cli_id = clientes.cli_id "
                       "WHERE digitacao.digitacao_id = ?"),
        {id64(digitacao_id)});
    if (!q.next()) return std::nullopt;
    TituloMora t;
    t.sacado = q.value(0).toString();
    t.docto = q.value(1).toString();
    t.nome = q.value(2).toString();
    t.valor = q.value(3).toDouble();
    // A title without a rate proposes nothing.
    t.proposta = q.value(4).isNull() ? 0.0 : q.value(4).toDouble();
    t.digitacao_id = q.value(5).toLongLong();
    return t;
}

std::optional<Moeda> LeMoraDigitada(const QString& texto) {
    std::optional<Moeda> m;
    try {
        m = Moeda::deTexto(texto.trimmed());
    } catch (const std::overflow_error&) {
        // An amount too large for Moeda is answered like any other unusable text, so the caller
        // has one case to handle and no exception.
        return std::nullopt;
    }
    if (!m || *m <= Moeda{}) return std::nullopt;
    return m;
}

ResultadoMora RegistraMoraRecebida(const PagamentoMora& p, QString* detalhe, const QString& confirmado) {
    db::Transacao tr(strConn);
    QString docto;
    RegistroBaixaAntiga registro;
    bool jaTemMora = false;
    {
        // The reversal, the returned cheque and another save of late interest take this
        // row too: decided from what it holds now, not from what the window loaded.
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT docto, excluido, baixado, mora_valor, conta_id, valor, desconto, tipo_baixa, baixa "
                           "FROM digitacao WHERE digitacao_id = ? FOR UPDATE"),
            {id64(p.digitacao_id)});
        // The row must be tested first: without one there is no value to read. A deleted title
        // gets the same answer as a missing one.
        if (!q.next() || q.value(1).toInt() != 0) return ResultadoMora::TituloInexistente;
        // A repurchase settles the title too.
        if (q.value(2).toInt() == 0) return ResultadoMora::NaoBaixado;
        docto = q.value(0).toString();
        registro.conta_id = q.value(4).toLongLong();
        registro.mora = MoedaDoBanco(q.value(3)).value_or(Moeda{});
        // An empty mora_valor and a stored zero both count as no late interest.
        jaTemMora = registro.mora != Moeda{};
        registro.valor = Moeda::deDouble(Arredondar(q.value(5).toDouble(), 2));
        registro.desconto = MoedaDoBanco(q.value(6)).value_or(Moeda{});
        registro.origem = OrigemDoTipoBaixa(q.value(7).toInt());
        registro.baixa = q.value(8).toDate();
    }
    // The mark once for the whole action.
    const qint64 marco = MarcoDasLinhas();
    // The standing settlement is the title's live settlement line: the late interest goes
    // to its account, and is refused only when that settlement has its own already.
    const QList<LinhaViva> vivas = LinhasVivasDoTitulo(p.digitacao_id, {kHistoricoBaixa, kHistoricoMora}, marco);
    // Both histories were read in one call under the same mark, so the settlement and its interest
    // are judged from the same set of lines.
    const auto baixa = std::find_if(vivas.begin(), vivas.end(),
                                    [](const LinhaViva& l) { return l.historico == kHistoricoBaixa; });
    qint64 conta = 0;
    if (baixa != vivas.end()) {
        conta = baixa->conta_id;
        // Replaces the answer taken from mora_valor: with a live settlement line the ledger
        // decides, so an amount still on the row from an earlier, reversed settlement does not
        // block this one.
        jaTemMora = std::any_of(vivas.begin(), vivas.end(),
                                [](const LinhaViva& l) { return l.historico == kHistoricoMora; });
        if (jaTemMora) return ResultadoMora::JaTemMora;
    } else {
        // With no live settlement line, the row's own mora_valor is the evidence left.
        if (jaTemMora) return ResultadoMora::JaTemMora;
        // Settled before the mark: where the older lines show the settlement, never guessed.
        const BaixaAntiga b = DecideBaixaAntigaRespondida(LeFatosBaixaAntiga(p.digitacao_id, registro, marco),
                                                          AcaoBaixaAntiga::Mora, confirmado);
        // Filled before the outcome is tested, so both refusals below carry their text.
        if (detalhe) *detalhe = b.mensagem;
        if (b.fim == FimBaixaAntiga::Recusada) return ResultadoMora::Antigo;
        if (!BaixaAntigaConfirmada(b, confirmado)) return ResultadoMora::AntigoPergunta;
        conta = b.conta_id;
    }
    const QVariant obs = textoNaoNulo(p.observacao);
    // The row and the ledger pair share one transaction, so mora_valor cannot be stored without
    // its posting.
    db::executar(strConn,
                 QStringLiteral("UPDATE digitacao SET mora_valor = ?, observacao = ? WHERE digitacao.digitacao_id = ?"),
                 {p.mora.paraDouble(), obs, id64(p.digitacao_id)});
    LancaMoraRecebida(p.digitacao_id, p.mora, docto, conta, p.observacao, p.data);
    tr.commit();
    return ResultadoMora::Gravada;
}

QString MensagemMora(ResultadoMora r, const QString& detalhe) {
    switch (r) {
    case ResultadoMora::Antigo:
    case ResultadoMora::AntigoPergunta: return detalhe;
    case ResultadoMora::NaoBaixado: return kMoraTituloNaoBaixado;
    case ResultadoMora::JaTemMora: return kMoraJaGravada;
    case ResultadoMora::TituloInexistente: return kTituloInexistente;
    // A stored payment has no message and leaves the switch for the empty text below.
    case ResultadoMora::Gravada: break;
    }
    return {};
}

}  // namespace quelvar
