// The late interest received: the server's proposal, the typed amount, and the title's
// mora_valor and observation with a history-13 pair, in one transaction.
#include "mora_recebida.h"

#include "lancamento_baixa.h"
#include "prorrogacao_estorno_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class MoraRecebidaTest : public ProrrogacaoEstornoBanco {
protected:
    // An overdue open title: 3.000,00 at 1 % a month, due 45 days before the server's date.
    static qint64 vencido() {
        Titulo t;
        t.valor = 3000;
        t.mora = 1;
        t.vencimento = servidor().addDays(-45);
        const qint64 id = titulo(t);
        executa("UPDATE digitacao SET baixado = 0, observacao = 'antes' WHERE digitacao_id = ?", {id});
        return id;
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
        const qint64 id = vencido();
        ASSERT_TRUE(GravaPagamentoMora({id, c.conta, Moeda::deDouble(45), QDate(2026, 3, 11), "pago no caixa"}));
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
        EXPECT_FALSE(GravaPagamentoMora({alvo, 3, Moeda::deDouble(45), QDate(2026, 3, 11), "x"})) << alvo;
        EXPECT_EQ(contaLinhas("entradas"), 0);
    }
    EXPECT_EQ(valor("SELECT observacao FROM digitacao WHERE digitacao_id = ?", {id}).toString(), "antes");
}

TEST_F(MoraRecebidaTest, AFailedLineLeavesNoAmountOnTheTitle) {
    const qint64 id = vencido();
    recusaLinhaPositiva();
    EXPECT_THROW(GravaPagamentoMora({id, 3, Moeda::deDouble(45), QDate(2026, 3, 11), "x"}), db::Erro);
    EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(), 0);
    EXPECT_EQ(contaLinhas("entradas"), 0);
}

}  // namespace
