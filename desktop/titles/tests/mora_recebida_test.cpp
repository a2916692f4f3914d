// The late interest received: the server's proposal, the typed amount, and the title's
// mora_valor and observation with a history-13 pair, in one transaction.
#include "mora_recebida.h"

#include "lancamento_baixa.h"
#include "estacao_teste.h"
#include "prorrogacao_estorno_teste.h"

#include <QSqlQuery>
#include <utility>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class MoraRecebidaTest : public ProrrogacaoEstornoBanco {
protected:
    // An overdue title settled into `conta`: 3.000,00 at 1 % a month, due 45 days before
    // the server's date.
    static qint64 vencido(qint64 conta = 2) {
        Titulo t;
        t.valor = 3000;
        t.mora = 1;
        t.vencimento = servidor().addDays(-45);
        t.conta = conta;
        const qint64 id = titulo(t);
        executa("UPDATE digitacao SET observacao = 'antes' WHERE digitacao_id = ?", {id});
        return id;
    }
    // The settlement's posting naming the title (history 25) into `conta`, as the return
    // file and the repurchase write it; or the reversal's (history 28).
    // A reversal (28) names the title's last settlement line in that account, marked reversed.
    static void lancamentoDoTitulo(qint64 id, int historico, qint64 conta, double v) {
        const QVariant estorna =
            historico == kHistoricoEstorno
                ? valor("SELECT MAX(caixa_id) FROM caixa_nova WHERE digitacao_id = ? AND conta_id = ? AND valor > 0",
                        {id, conta})
                : QVariant(QMetaType(QMetaType::LongLong));
        executa("INSERT INTO entradas (digitacao_id, historico_id, valor, conta_id, data_lanc) VALUES "
                "(?, ?, ?, ?, '2026-03-02')",
                {id, historico, v, conta});
        executa("INSERT INTO caixa_nova (entrada_id, digitacao_id, valor, conta_id, data_lanc, estorna_caixa_id) VALUES "
                "(LAST_INSERT_ID(), ?, ?, ?, '2026-03-02', ?)",
                {id, historico == kHistoricoBaixa ? v : -v, conta, estorna});
        if (!estorna.isNull()) executa("UPDATE caixa_nova SET estornado = 1 WHERE caixa_id = ?", {estorna});
    }
    static double somaConta(qint64 conta) {
        return valor("SELECT COALESCE(SUM(valor), 0) FROM caixa_nova WHERE conta_id = ?", {conta}).toDouble();
    }
};

TEST_F(MoraRecebidaTest, ProposalUpToTheServersDate) {
    const qint64 id = vencido();
    const auto t = CarregaTituloMora(strConn(), id);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->digitacao_id, id);
    EXPECT_EQ(t->sacado, kNomeDelta);
    EXPECT_EQ(t->nome, kNomeBeta);
    EXPECT_EQ(t->docto, "D-1");
    EXPECT_DOUBLE_EQ(t->valor, 3000);
    // 1 × 3000 / 100 / 30 × 45
    EXPECT_NEAR(t->proposta, 45, 1e-9);
    // Not yet due: a negative proposal; without a rate, none.
    executa("UPDATE digitacao SET vencimento = ? WHERE digitacao_id = ?", {servidor().addDays(3), id});
    EXPECT_NEAR(CarregaTituloMora(strConn(), id)->proposta, -3, 1e-9);
    executa("UPDATE digitacao SET mora = NULL WHERE digitacao_id = ?", {id});
    EXPECT_DOUBLE_EQ(CarregaTituloMora(strConn(), id)->proposta, 0);
    EXPECT_FALSE(CarregaTituloMora(strConn(), 987654));
}

TEST_F(MoraRecebidaTest, TypedAmountMustBeAboveZero) {
    const struct {
        const char* texto;
        std::optional<double> valor;
    } casos[] = {
        {"R$ 45,00", 45}, {"45", 45}, {" 1.234,5 ", 1234.5}, {"0", std::nullopt},
        {"R$ 0,00", std::nullopt}, {"-3", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : casos) {
        const auto m = LeMoraDigitada(QString::fromUtf8(c.texto));
        ASSERT_EQ(m.has_value(), c.valor.has_value()) << c.texto;
        if (m) {
            EXPECT_DOUBLE_EQ(m->paraDouble(), *c.valor) << c.texto;
        }
    }
}

TEST_F(MoraRecebidaTest, StoresTheAmountAndPostsItWithTheSignOfTheAccount) {
    const struct {
        const char* caso;
        qint64 conta;
        double sinal;
    } casos[] = {{"account 3", 3, 1}, {"account 1", 1, -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = vencido(c.conta);
        ASSERT_EQ(RegistraMoraRecebida({id, Moeda::deDouble(45), QDate(2026, 3, 11), "pago no caixa"}),
                  ResultadoMora::Gravada);
        EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(), 45);
        EXPECT_EQ(valor("SELECT observacao FROM digitacao WHERE digitacao_id = ?", {id}).toString(), "pago no caixa");
        QSqlQuery p = db::executar(strConn(),
                                   "SELECT e.historico_id, e.valor, c.valor, e.conta_id, c.conta_id, e.docto, "
                                   "e.data_lanc, c.data_lanc, c.observacoes, e.digitacao_id, c.digitacao_id, e.manual "
                                   "FROM entradas e JOIN caixa_nova c ON c.entrada_id = e.entrada_id");
        ASSERT_TRUE(p.next());
        EXPECT_EQ(p.value(0).toInt(), kHistoricoMora);
        EXPECT_DOUBLE_EQ(p.value(1).toDouble(), c.sinal * 45);
        EXPECT_DOUBLE_EQ(p.value(2).toDouble(), c.sinal * 45);
        EXPECT_EQ(p.value(3).toLongLong(), c.conta);
        EXPECT_EQ(p.value(4).toLongLong(), c.conta);
        EXPECT_EQ(p.value(5).toString(), "D-1");
        EXPECT_EQ(p.value(6).toDate(), QDate(2026, 3, 11));
        EXPECT_EQ(p.value(7).toDate(), QDate(2026, 3, 11));
        EXPECT_EQ(p.value(8).toString(), "pago no caixa");
        EXPECT_EQ(p.value(9).toLongLong(), id);
        EXPECT_EQ(p.value(10).toLongLong(), id);
        EXPECT_EQ(p.value(11).toInt(), 0);
        EXPECT_FALSE(p.next());
    }
}

TEST_F(MoraRecebidaTest, MissingOrDeletedTitleWritesNothing) {
    const qint64 id = vencido();
    executa("UPDATE digitacao SET excluido = 1 WHERE digitacao_id = ?", {id});
    for (qint64 alvo : {id, qint64(987654)}) {
        EXPECT_EQ(RegistraMoraRecebida({alvo, Moeda::deDouble(45), QDate(2026, 3, 11), "x"}),
                  ResultadoMora::TituloInexistente)
            << alvo;
        EXPECT_EQ(contaLinhas("entradas"), 0);
    }
    EXPECT_EQ(valor("SELECT observacao FROM digitacao WHERE digitacao_id = ?", {id}).toString(), "antes");
}

TEST_F(MoraRecebidaTest, AFailedLineLeavesNoAmountOnTheTitle) {
    const qint64 id = vencido();
    recusaLinhaPositiva();
    EXPECT_THROW(RegistraMoraRecebida({id, Moeda::deDouble(45), QDate(2026, 3, 11), "x"}), db::Erro);
    EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(), 0);
    EXPECT_EQ(contaLinhas("entradas"), 0);
}

// The account comes from the title's own settlement posting under the lock, never from
// the window; a settlement posting undone by a later reversal does not count.
TEST_F(MoraRecebidaTest, AccountOfTheTitlesOwnSettlementPosting) {
    const struct {
        const char* caso;
        std::vector<std::pair<int, qint64>> lancamentos;  // history, account, in order
        qint64 esperada;
    } casos[] = {
        {"settled by the return file into 3", {{kHistoricoBaixa, 3}}, 3},
        {"settled into 3, reversed, settled again into 4",
         {{kHistoricoBaixa, 3}, {kHistoricoEstorno, 3}, {kHistoricoBaixa, 4}},
         4},
        {"settled into 3 and reversed; settled again by hand (row says 2)",
         {{kHistoricoBaixa, 3}, {kHistoricoEstorno, 3}},
         2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = vencido(2);
        for (const auto& [h, conta] : c.lancamentos) lancamentoDoTitulo(id, h, conta, 3000);
        ASSERT_EQ(RegistraMoraRecebida({id, Moeda::deDouble(10), QDate(2026, 3, 11), "m"}), ResultadoMora::Gravada);
        EXPECT_EQ(valor("SELECT conta_id FROM entradas WHERE historico_id = 13").toLongLong(), c.esperada);
        EXPECT_EQ(valor("SELECT conta_id FROM caixa_nova WHERE entrada_id = (SELECT entrada_id FROM entradas WHERE "
                        "historico_id = 13)")
                      .toLongLong(),
                  c.esperada);
    }
}

// A settlement by hand names the title on its cash line only (one line per title under
// the run's summary entry): the late interest goes where that line put the value, even
// when the row names another account by now.
TEST_F(MoraRecebidaTest, AccountOfTheSettlementLineNamingTheTitle) {
    const qint64 id = vencido(2);
    executa("INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (?, 3000, 4, '2026-03-02')",
            {kHistoricoBaixa});
    executa("INSERT INTO caixa_nova (entrada_id, digitacao_id, valor, conta_id, data_lanc) VALUES "
            "(LAST_INSERT_ID(), ?, 3000, 4, '2026-03-02')",
            {id});
    ASSERT_EQ(RegistraMoraRecebida({id, Moeda::deDouble(10), QDate(2026, 3, 11), "m"}), ResultadoMora::Gravada);
    EXPECT_EQ(valor("SELECT conta_id FROM entradas WHERE historico_id = 13").toLongLong(), 4);
    EXPECT_DOUBLE_EQ(somaConta(4), 3010);
    EXPECT_DOUBLE_EQ(somaConta(2), 0);
}

// The window loaded a settled title; another workstation then reversed its settlement or
// took the returned cheque (the title is open again), or saved its late interest first:
// nothing is written, from the stale window twice and from the other workstation.
TEST_F(MoraRecebidaTest, StaleWindowAgainstAChangedTitleWritesNothing) {
    const struct {
        const char* caso;
        const char* mudanca;  // on the other workstation
        ResultadoMora resultado;
        double somaConta3;    // what account 3 holds afterwards
    } casos[] = {
        {"settlement reversed", "UPDATE digitacao SET baixado = 0, baixa = NULL, estorno = 1",
         ResultadoMora::NaoBaixado, 0},
        {"cheque returned", "UPDATE digitacao SET baixado = 0, baixa = NULL, devolvido = 1",
         ResultadoMora::NaoBaixado, 0},
        {"late interest saved there", nullptr, ResultadoMora::JaTemMora, 10},
        {"title deleted", "UPDATE digitacao SET excluido = 1", ResultadoMora::TituloInexistente, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        executa("DELETE FROM digitacao");
        const qint64 id = vencido(3);
        lancamentoDoTitulo(id, kHistoricoBaixa, 3, 3000);
        const PagamentoMora p{id, Moeda::deDouble(10), QDate(2026, 3, 11), "m"};
        EstacaoTeste outra;
        outra.executa([&] {
            if (c.mudanca) {
                // What the other workstation's reversal posted is no part of this test.
                db::executar(strConn(), QString::fromLatin1(c.mudanca));
                db::executar(strConn(), "DELETE FROM caixa_nova");
                db::executar(strConn(), "DELETE FROM entradas");
            } else {
                db::executar(strConn(), "DELETE FROM caixa_nova");
                db::executar(strConn(), "DELETE FROM entradas");
                ASSERT_EQ(RegistraMoraRecebida(p), ResultadoMora::Gravada);
            }
        });
        const qint64 linhas = contaLinhas("caixa_nova");
        for (int vez = 0; vez < 2; ++vez) EXPECT_EQ(RegistraMoraRecebida(p), c.resultado);
        outra.executa([&] { EXPECT_EQ(RegistraMoraRecebida(p), c.resultado); });
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(somaConta(3), c.somaConta3);
        EXPECT_DOUBLE_EQ(valor("SELECT COALESCE(mora_valor, 0) FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(),
                         c.somaConta3);
        EXPECT_FALSE(MensagemMora(c.resultado).isEmpty());
    }
    EXPECT_EQ(kMoraTituloNaoBaixado,
              QString::fromUtf8("Este título não está mais baixado (a baixa foi estornada ou o cheque devolvido em "
                                "outra estação): a mora não foi gravada."));
    EXPECT_EQ(kMoraJaGravada,
              QString::fromUtf8("Este título já tem pagamento de mora gravado: a mora não foi gravada de novo."));
}

}  // namespace
