// A returned cheque: the settled title open again, in no account, flagged returned, with
// every part of its settlement booked back (entry positive, line signed as the account
// takes it); refused, with nothing written, for a title that is no longer settled.
#include "cheque_devolvido.h"

#include "lancamento_baixa.h"
#include "prorrogacao_estorno_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class ChequeDevolvidoTest : public ProrrogacaoEstornoBanco {
protected:
    // The fixed date is the typed one: the tests expect it on entries and account lines, while the
    // title's data_tr takes the server's day.
    static Devolucao devolucao(qint64 id, const QString& obs = QStringLiteral("sem fundos")) {
        return {id, QDate(2026, 3, 16), obs};
    }
};

TEST_F(ChequeDevolvidoTest, TitleReopenedOutOfItsAccountWithEveryPartBookedBack) {
    const struct {
        const char* caso;
        qint64 conta;
        // Signed amount expected on the account line for the title's value; the entry holds
        // 1234.57 in both cases.
        double linha;
    } casos[] = {
        {"ordinary account", 3, -1234.57},
        {"account 1", 1, 1234.57},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Both tables are emptied for each case because the join further down reads them without
        // filtering by title.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        Titulo t;
        t.esp = 1;
        t.docto = QStringLiteral("CH-77");
        // The third decimal checks rounding: 1234.567 must be posted as 1234.57.
        t.valor = 1234.567;
        t.conta = c.conta;
        t.mora_valor = 9;  // interest and discount go back with the value
        t.desconto = 4;
        const qint64 id = titulo(t);
        // Gives the title an earlier observation, so the later check proves it was replaced and
        // not merely filled in.
        executa("UPDATE digitacao SET observacao = 'antes' WHERE digitacao_id = ?", {id});
        ASSERT_EQ(DevolveCheque(devolucao(id)), FimEstorno::Feito);

        QSqlQuery q = db::executar(strConn(),
                                   "SELECT baixado, tipo_baixa, baixa, baixa_id, devolvido, conta_id, observacao, "
                                   "data_tr, estorno FROM digitacao WHERE digitacao_id = ?",
                                   {id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        EXPECT_EQ(q.value(1).toInt(), 0);
        EXPECT_TRUE(q.value(2).isNull());
        // toInt() returns 0 for NULL as well, so this accepts a cleared baixa_id in either form;
        // conta_id below is read the same way.
        EXPECT_EQ(q.value(3).toInt(), 0);
        EXPECT_EQ(q.value(4).toInt(), 1);
        EXPECT_EQ(q.value(5).toLongLong(), 0);
        EXPECT_EQ(q.value(6).toString(), "sem fundos");
        EXPECT_EQ(q.value(7).toDate(), servidor());  // the server's day, not the typed one
        EXPECT_EQ(q.value(8).toInt(), 0);

        // The interest is cleared on the title as well as booked back, so reopening does not leave
        // it there.
        EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(), 0);

        // Pairs each account line with its entry through entrada_id. Sorting by entry makes
        // posting order part of the test: value, then interest, then discount.
        QSqlQuery p = db::executar(strConn(),
                                   "SELECT e.historico_id, e.valor, c.valor, e.conta_id, c.conta_id, e.docto, "
                                   "e.data_lanc, c.data_lanc, c.observacoes, e.digitacao_id, c.digitacao_id, e.manual "
                                   "FROM entradas e JOIN caixa_nova c ON c.entrada_id = e.entrada_id ORDER BY "
                                   "e.entrada_id");
        // Account 1 takes every sign reversed. In account 3 the lines are -1234.57, -9 and +4,
        // together -1239.57; in account 1 they are +1234.57, +9 and -4, together +1239.57. The
        // discount runs against the other two because it had reduced what was received.
        const double s = c.conta == 1 ? -1 : 1;
        const struct {
            int historico;
            double entrada, linha;
        } pares[] = {{kHistoricoEstorno, 1234.57, c.linha}, {kHistoricoMora, 9, -9 * s}, {kHistoricoDesconto, 4, 4 * s}};
        for (const auto& par : pares) {
            SCOPED_TRACE(par.historico);
            // Each pass consumes one joined row, so a missing pair stops the test here instead of
            // comparing empty values.
            ASSERT_TRUE(p.next());
            EXPECT_EQ(p.value(0).toInt(), par.historico);
            EXPECT_DOUBLE_EQ(p.value(1).toDouble(), par.entrada);
            EXPECT_DOUBLE_EQ(p.value(2).toDouble(), par.linha);
            EXPECT_EQ(p.value(3).toLongLong(), c.conta);
            EXPECT_EQ(p.value(4).toLongLong(), c.conta);
            EXPECT_EQ(p.value(5).toString(), "CH-77");
            EXPECT_EQ(p.value(6).toDate(), QDate(2026, 3, 16));
            EXPECT_EQ(p.value(7).toDate(), QDate(2026, 3, 16));
            EXPECT_EQ(p.value(8).toString(), "sem fundos");
            EXPECT_EQ(p.value(9).toLongLong(), id);
            EXPECT_EQ(p.value(10).toLongLong(), id);
            EXPECT_EQ(p.value(11).toInt(), 0);
        }
        // No fourth pair may exist. An entry without a line would not show here, since the inner
        // join drops it.
        EXPECT_FALSE(p.next());
    }
}

TEST_F(ChequeDevolvidoTest, EmptyObservationEmptiesTheTitlesOne) {
    const qint64 id = titulo({});
    executa("UPDATE digitacao SET observacao = 'antes' WHERE digitacao_id = ?", {id});
    // A null QString is passed on purpose: the old text must be overwritten, not kept because
    // nothing was typed.
    ASSERT_EQ(DevolveCheque(devolucao(id, QString())), FimEstorno::Feito);
    EXPECT_EQ(valor("SELECT observacao FROM digitacao WHERE digitacao_id = ?", {id}).toString(), "");
    // Can be read without a filter because this title, with no interest or discount, posts a
    // single line.
    EXPECT_EQ(valor("SELECT observacoes FROM caixa_nova").toString(), "");
}

// A second save, or a reversal after it, finds the title open and posts nothing.
TEST_F(ChequeDevolvidoTest, OnlyASettledTitleComesBack) {
    const qint64 id = titulo({});
    ASSERT_EQ(DevolveCheque(devolucao(id)), FimEstorno::Feito);
    EXPECT_EQ(DevolveCheque(devolucao(id)), FimEstorno::NaoBaixado);
    EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 17), QString()}), FimEstorno::NaoBaixado);
    // The one entry and one line are those of the first return; neither refused call added to
    // them.
    EXPECT_EQ(contaLinhas("entradas"), 1);
    EXPECT_EQ(contaLinhas("caixa_nova"), 1);

    const struct {
        const char* caso;
        // SQL assignment spliced into the UPDATE below. It can be joined as text because it comes
        // from this table of constants; the id is still bound.
        const char* muda;
        FimEstorno fim;
    } casos[] = {
        {"deleted", "excluido = 1", FimEstorno::NaoBaixado},
        {"partly repurchased", "substituido_parcialmente = 1", FimEstorno::RecompradoParcial},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case starts from a fresh settled title, so the changed column alone causes the
        // refusal.
        const qint64 outro = titulo({});
        executa(QStringLiteral("UPDATE digitacao SET ") + c.muda + " WHERE digitacao_id = ?", {outro});
        EXPECT_EQ(DevolveCheque(devolucao(outro)), c.fim);
        EXPECT_EQ(valor("SELECT devolvido FROM digitacao WHERE digitacao_id = ?", {outro}).toInt(), 0);
        // Still the single entry from the return at the top of the test, so the refusal posted
        // nothing.
        EXPECT_EQ(contaLinhas("entradas"), 1);
    }
    // An id with no title gets the same answer as an open one, not an exception.
    EXPECT_EQ(DevolveCheque(devolucao(987654)), FimEstorno::NaoBaixado);
}

TEST_F(ChequeDevolvidoTest, AFailedLineUndoesTheTitleUpdate) {
    const qint64 id = titulo({});
    // Makes the database refuse every insert into caixa_nova, so the return fails partway through
    // its writes.
    executa("CREATE TRIGGER recusa_caixa BEFORE INSERT ON caixa_nova FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
    EXPECT_THROW(DevolveCheque(devolucao(id)), db::Erro);
    // Nothing may remain of the entry, and the title below must still be settled in account 2:
    // entry, line and title update succeed or fail together.
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 1);
    EXPECT_EQ(valor("SELECT conta_id FROM digitacao WHERE digitacao_id = ?", {id}).toLongLong(), 2);
}

}  // namespace
