// Two workstations acting on the same title, each on its own connection: at the same
// moment (two threads) or one after the other from a window loaded before the other's
// change. Each action writes once; the other is refused with its message and writes
// nothing. After every step every entry has exactly one cash line.
#include "baixa_titulos.h"
#include "cheque_devolvido.h"
#include "estorno.h"
#include "lancamento_baixa.h"
#include "planilha_modelo.h"
#include "prorrogacao.h"
#include "prorrogacao_estorno_teste.h"
#include "transferencia.h"

#include <QSqlQuery>
#include <functional>
#include <latch>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class DuasEstacoesTest : public DuasEstacoesBanco {
protected:
    // Runs both at once, each on a thread (and so a connection) of its own.
    template <class R>
    static std::pair<R, R> aoMesmoTempo(const std::function<R()>& a, const std::function<R()>& b) {
        std::latch largada(2);
        R ra{}, rb{};
        QString falhaA, falhaB;
        auto corre = [&largada](const std::function<R()>& f, R& r, QString& falha) {
            largada.arrive_and_wait();
            try {
                r = f();
            } catch (const db::Erro& e) {
                falha = e.texto();
            }
            db::fecharConexoes();
        };
        std::thread ta(corre, std::cref(a), std::ref(ra), std::ref(falhaA));
        std::thread tb(corre, std::cref(b), std::ref(rb), std::ref(falhaB));
        ta.join();
        tb.join();
        EXPECT_TRUE(falhaA.isEmpty()) << falhaA.toStdString();
        EXPECT_TRUE(falhaB.isEmpty()) << falhaB.toStdString();
        return {ra, rb};
    }

    // Every entry of the ledger has its one cash line with the same account.
    static void razaoFecha() {
        EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas e WHERE (SELECT COUNT(*) FROM caixa_nova c WHERE "
                        "c.entrada_id = e.entrada_id AND c.conta_id = e.conta_id) <> 1")
                      .toInt(),
                  0);
        EXPECT_EQ(contaLinhas("entradas"), contaLinhas("caixa_nova"));
    }
    static int pares(int historico, qint64 id) {
        return valor("SELECT COUNT(*) FROM entradas WHERE historico_id = ? AND digitacao_id = ?", {historico, id})
            .toInt();
    }
    static Devolucao devolucao(qint64 id) { return {id, QDate(2026, 3, 16), QStringLiteral("voltou")}; }
    static Estorno estorno(qint64 id) { return {id, QDate(2026, 3, 16), QStringLiteral("estornado")}; }
};

TEST_F(DuasEstacoesTest, ReversalFromBothAtOnceWritesOnce) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        Titulo t;
        t.mora_valor = 4;
        t.desconto = 3;
        const qint64 id = titulo(t);
        const auto [a, b] = aoMesmoTempo<FimEstorno>([id] { return EstornaBaixa(estorno(id)); },
                                                     [id] { return EstornaBaixa(estorno(id)); });
        EXPECT_EQ((a == FimEstorno::Feito) + (b == FimEstorno::Feito), 1);
        EXPECT_EQ(a == FimEstorno::Feito ? b : a, FimEstorno::NaoBaixado);
        for (int h : {kHistoricoEstorno, kHistoricoMora, kHistoricoDesconto}) EXPECT_EQ(pares(h, id), 1) << h;
        razaoFecha();
    }
}

TEST_F(DuasEstacoesTest, ReturnedChequeAgainstReversalOnlyOneWins) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        Titulo t;
        t.esp = 1;
        t.conta = 3;
        const qint64 id = titulo(t);
        const auto [d, e] = aoMesmoTempo<FimEstorno>([id] { return DevolveCheque(devolucao(id)); },
                                                     [id] { return EstornaBaixa(estorno(id)); });
        ASSERT_EQ((d == FimEstorno::Feito) + (e == FimEstorno::Feito), 1);
        EXPECT_EQ(pares(kHistoricoEstorno, id), 1);
        QSqlQuery q = db::executar(strConn(), "SELECT devolvido, estorno, conta_id, baixado FROM digitacao WHERE "
                                              "digitacao_id = ?",
                                   {id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), d == FimEstorno::Feito ? 1 : 0);
        EXPECT_EQ(q.value(1).toInt(), e == FimEstorno::Feito ? 1 : 0);
        // The returned cheque takes the title out of its account; the reversal leaves it.
        EXPECT_EQ(q.value(2).toLongLong(), d == FimEstorno::Feito ? 0 : 3);
        EXPECT_EQ(q.value(3).toInt(), 0);
        razaoFecha();
    }
}

// One window loaded the title, the other workstation reopened it first: the stale save
// finds it open, whichever of the two actions each one runs.
TEST_F(DuasEstacoesTest, StaleWindowAfterTheOthersReopening) {
    using Acao = std::function<FimEstorno(qint64)>;
    const Acao devolve = [](qint64 id) { return DevolveCheque(devolucao(id)); };
    const Acao estorna = [](qint64 id) { return EstornaBaixa(estorno(id)); };
    const struct {
        const char* caso;
        Acao primeira, segunda;
    } casos[] = {
        {"reversal twice", estorna, estorna},
        {"returned cheque twice", devolve, devolve},
        {"returned cheque, then reversal", devolve, estorna},
        {"reversal, then returned cheque", estorna, devolve},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 id = titulo({});
        quelvar::strConn = outraEstacao();
        EXPECT_EQ(c.primeira(id), FimEstorno::Feito);
        quelvar::strConn = strConn();
        EXPECT_EQ(c.segunda(id), FimEstorno::NaoBaixado);
        EXPECT_EQ(pares(kHistoricoEstorno, id), 1);
        razaoFecha();
    }
}

TEST_F(DuasEstacoesTest, SettlementFromTwoWorkstationsSettlesOnce) {
    const qint64 id = titulo({});
    executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL, conta_id = 0 WHERE digitacao_id = ?",
            {id});
    const QList<LinhaBaixaTitulos> linhas{{id, "Sim", "D-1", MostraValor(1000), kNomeDelta, "Não", "Não", "0", QString()}};
    const PedidoBaixaTitulos pedido{linhas, "12/03/2026", 2, "1 Títulos"};
    // Both lists were filled with the title open; workstation B settles first.
    quelvar::strConn = outraEstacao();
    EXPECT_EQ(BaixaMarcados(pedido, {}).fim, FimBaixaTitulos::Baixada);
    quelvar::strConn = strConn();
    prompter_.mensagens.clear();
    EXPECT_EQ(BaixaMarcados(pedido, {}).fim, FimBaixaTitulos::Baixada);
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(prompter_.mensagens.last().texto, kTitulosDeOutraEstacao + "D-1");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id = ?", {kHistoricoBaixa}).toInt(), 1);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova").toDouble(), 1000);
    razaoFecha();
}

TEST_F(DuasEstacoesTest, TransferOfATitleSettledMeanwhileIsNotWritten) {
    const qint64 aberto = titulo({});
    const qint64 liquidado = titulo({});
    executa("UPDATE digitacao SET baixado = 0, conta_id = 0 WHERE digitacao_id = ?", {aberto});
    // The transfer list showed both open; the other workstation settled one into account 3.
    executa("UPDATE digitacao SET baixado = 0, conta_id = 0 WHERE digitacao_id = ?", {liquidado});
    const QList<LinhaBaixaTitulos> linhas{{liquidado, "Sim", "D-1", MostraValor(1000), kNomeDelta, "Não", "Não", "0", QString()}};
    quelvar::strConn = outraEstacao();
    ASSERT_EQ(BaixaMarcados({linhas, "12/03/2026", 3, "1 Títulos"}, {}).fim, FimBaixaTitulos::Baixada);
    quelvar::strConn = strConn();
    QList<qint64> naoGravados;
    EXPECT_EQ(TransfereTitulos(strConn(), {aberto, liquidado}, 4, &naoGravados), 1);
    EXPECT_EQ(naoGravados, QList<qint64>{liquidado});
    EXPECT_EQ(valor("SELECT conta_id FROM digitacao WHERE digitacao_id = ?", {aberto}).toLongLong(), 4);
    // It keeps the account its settlement posted to, where a reversal takes the value back.
    EXPECT_EQ(valor("SELECT conta_id FROM digitacao WHERE digitacao_id = ?", {liquidado}).toLongLong(), 3);
    ASSERT_EQ(EstornaBaixa(estorno(liquidado)), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 3").toDouble(), 0);
    razaoFecha();
}

TEST_F(DuasEstacoesTest, TwoExtensionsFromTheSameDueDateWriteOnce) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        executa("DELETE FROM prorrogacoes");
        const qint64 id = tituloAberto();
        const QDate venc(2026, 3, 20);
        const auto [a, b] = aoMesmoTempo<bool>(
            [id, venc] { return GravaProrrogacao(quelvar::strConn, {id, venc, QDate(2026, 3, 27), "a"}); },
            [id, venc] { return GravaProrrogacao(quelvar::strConn, {id, venc, QDate(2026, 4, 3), "b"}); });
        ASSERT_EQ(a + b, 1);
        EXPECT_EQ(contaLinhas("prorrogacoes"), 1);
        const QDate ganhou = a ? QDate(2026, 3, 27) : QDate(2026, 4, 3);
        EXPECT_EQ(valor("SELECT vencimento FROM digitacao WHERE digitacao_id = ?", {id}).toDate(), ganhou);
        EXPECT_EQ(valor("SELECT data_atual FROM prorrogacoes").toDate(), ganhou);
        // A stale window with the old due date is refused as well.
        EXPECT_FALSE(GravaProrrogacao(strConn(), {id, venc, QDate(2026, 5, 4), "c"}));
        EXPECT_EQ(contaLinhas("prorrogacoes"), 1);
    }
}

}  // namespace
