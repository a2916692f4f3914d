// The booking of an older settlement's undo: the pair that books back what older lines hold
// in one account, its draw on the older return total recorded and the draws of the totals the
// decision locked attributed again; and the undo of an operation closed before the mark.
#include "lancamentos_antigos_interno.h"
#include "lancamentos_gravacao.h"
#include "tiradas_antigas.h"

#include "banco.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace quelvar {

using namespace antigos_interno;

qint64 EstornaLinhasAntigas(const EstornoAntigo& e) {
    db::Transacao t(strConn);
    const Moeda linha = -e.lancado;
    const auto nomeOuNada = [](qint64 id) { return id != 0 ? std::optional<qint64>(id) : std::nullopt; };
    NovaEntrada n;
    n.historico_id = e.historico;
    n.digitacao_id = nomeOuNada(e.digitacao_id);
    n.operacao_id = nomeOuNada(e.operacao_id);
    n.valor = e.entradaSemSinal ? absoluto(linha) : linha;
    n.docto = textoNaoNulo(e.docto);
    n.descricao = QStringLiteral("");
    n.conta_id = e.conta_id;
    n.data = e.data;
    NovaLinha l;
    l.tipo = e.tipo.value_or(TipoDaLinhaLida(n.digitacao_id, n.operacao_id, std::nullopt, e.historico));
    l.conta_id = e.conta_id;
    l.valor = linha;
    l.data = e.data;
    l.digitacao_id = n.digitacao_id;
    l.operacao_id = n.operacao_id;
    l.credito_id = 0;
    l.observacoes = textoNaoNulo(e.observacoes);
    const Gravado g = GravaNoLivro(n, {{l, 0}}, {}, true);
    // It reverses no single line: it names itself, so it is never reversed nor live.
    db::executar(strConn, QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = caixa_id WHERE caixa_id = ?"),
                 {id64(g.primeiraLinha)});
    // The older total it draws on (or the totals it could be on), locked by the caller with
    // the totals the draws the program chose reach from them: those draws attributed again
    // with it among the totals locked, nothing locked after the decision, and the sums
    // written.
    if (e.totalAntigo != 0 || !e.totaisPossiveis.isEmpty()) {
        const qint64 onde = e.totalAntigo != 0 ? e.totalAntigo : e.totaisPossiveis.first();
        db::executar(strConn,
                     QStringLiteral("INSERT INTO cnab_devolvidos (caixa_estorno_id, caixa_total_id, digitacao_id, valor) "
                                    "VALUES (?, ?, ?, ?)"),
                     {id64(g.primeiraLinha), id64(onde), id64(e.digitacao_id), quantia(absoluto(linha))});
        // Its sum with it, as the draws now read: they are read again only where the two differ.
        db::executar(strConn,
                     QStringLiteral("INSERT INTO cnab_totais_devolvidos (caixa_total_id, valor) VALUES (?, ?) ON "
                                    "DUPLICATE KEY UPDATE valor = valor + VALUES(valor)"),
                     {id64(onde), quantia(absoluto(linha))});
        if (e.totalAntigo == 0) {
            // Every total it could be on, once, in one statement.
            QVariantList v;
            QStringList marcas;
            QSet<qint64> vistos;
            for (const qint64 t : e.totaisPossiveis)
                if (!vistos.contains(t)) {
                    vistos.insert(t);
                    v << id64(g.primeiraLinha) << id64(t);
                    marcas << QStringLiteral("(?, ?)");
                }
            db::executar(strConn,
                         QStringLiteral("INSERT INTO cnab_devolvidos_possiveis (caixa_estorno_id, caixa_total_id) VALUES ") +
                             marcas.join(QStringLiteral(", ")),
                         v);
        }
        // Where the cap cut the set the decision locked, over that set as it read it: the totals
        // this draw reaches alone could be others there. Else (whole components) over the
        // totals this draw reaches, all of them in that set.
        AtribuiTiradasDeNovo(e.totaisTravados.size() >= kTotaisDasTiradas
                                 ? e.totaisTravados
                                 : TotaisDasTiradas(e.totalAntigo != 0 ? QList<qint64>{e.totalAntigo} : e.totaisPossiveis));
    }
    t.commit();
    return g.entrada_id;
}

EstornoOperacaoAntiga EstornaFechamentoAntigo(qint64 operacaoId, const QDate& data, const QString& observacoes,
                                              qint64 marco) {
    EstornoOperacaoAntiga r;
    db::Transacao t(strConn);
    // Once booked back, the older lines and their undo net to zero and nothing is booked again.
    const LinhasAntigas antigas =
        linhasAntigas(QStringLiteral("operacao_id"), operacaoId, {1, kHistoricoEstorno}, marco, kContaFechamento);
    for (const LinhasAntigas::Conta& c : antigas.contas) r.liquido += c.soma();
    if (antigas.ambigua) {
        r.fim = FimEstornoOperacaoAntiga::Recusado;
        r.mensagem = QStringLiteral("Um lançamento do fechamento desta operação, anterior à atualização do "
                                    "sistema, tem no livro caixa um estorno que não se pode ligar com certeza a um só "
                                    "lançamento: o estorno não foi feito. Os lançamentos do fechamento somam %1 no "
                                    "caixa geral.")
                         .arg(MostraMoeda(r.liquido));
        return r;
    }
    if (antigas.estornadaNoCaixa) {
        r.fim = FimEstornoOperacaoAntiga::Recusado;
        r.mensagem = QStringLiteral("Um lançamento do fechamento desta operação, anterior à atualização do "
                                    "sistema, foi estornado no livro caixa: o estorno não foi feito. Os "
                                    "lançamentos do fechamento somam %1 no caixa geral.")
                         .arg(MostraMoeda(r.liquido));
        return r;
    }
    if (r.liquido == Moeda{}) return r;
    EstornoAntigo e;
    e.operacao_id = operacaoId;
    e.conta_id = kContaFechamento;
    e.lancado = r.liquido;
    e.data = data;
    e.docto = QStringLiteral("0");
    e.observacoes = observacoes;
    EstornaLinhasAntigas(e);
    t.commit();
    return r;
}

}  // namespace quelvar
