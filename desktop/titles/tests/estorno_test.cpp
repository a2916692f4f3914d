// Reversal of a settlement whose postings name no title (the bank return's totals, or a
// settlement posted before its lines named its titles): the title reopened with its return
// date and, from its row, the pairs 28, 13 and 17 with unsigned entries and signed lines,
// all in one transaction. What a reversal books back when the settlement's lines name the
// title is in desfaz_lancado_test.cpp.
#include "estorno.h"

#include "lancamento_baixa.h"
#include "prorrogacao_estorno_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

struct Par {
    int historico;
    double entrada;
    double linha;
};

class EstornoTest : public ProrrogacaoEstornoBanco {
protected:
    // Reads the postings of the whole table rather than those of `id`, so a caller must start from
    // empty tables or the title checks fail. The join leaves out an entry with no cash line and
    // repeats one with two; either way the caller sees a wrong number of pairs. Ordering by
    // entrada_id returns the pairs as they were written.
    static QList<Par> pares(qint64 id, const Titulo& t, const Estorno& e) {
        QList<Par> r;
        QSqlQuery q = db::executar(
            strConn(),
            "SELECT e.historico_id, e.valor, c.valor, e.digitacao_id, c.digitacao_id, e.manual, e.docto, e.conta_id, "
            "c.conta_id, e.data_lanc, c.data_lanc, c.observacoes, c.data_computer FROM entradas e JOIN caixa_nova c "
            "ON c.entrada_id = e.entrada_id ORDER BY e.entrada_id");
        while (q.next()) {
            r.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble()});
            EXPECT_EQ(q.value(3).toLongLong(), id);
            EXPECT_EQ(q.value(4).toLongLong(), id);
            EXPECT_EQ(q.value(5).toInt(), 0);
            EXPECT_EQ(q.value(6).toString(), t.docto);
            EXPECT_EQ(q.value(7).toLongLong(), t.conta);
            EXPECT_EQ(q.value(8).toLongLong(), t.conta);
            EXPECT_EQ(q.value(9).toDate(), e.dataRetorno);
            EXPECT_EQ(q.value(10).toDate(), e.dataRetorno);
            EXPECT_EQ(q.value(11).toString(), e.observacao);
            // The postings carry the return date, while data_computer carries the server's day at
            // 10:00, the moment of the save.
            EXPECT_EQ(q.value(12).toDateTime(), QDateTime(servidor(), QTime(10, 0)));
        }
        return r;
    }
    static Estorno estornoDe(qint64 id) {
        Estorno e;
        e.digitacao_id = id;
        e.dataRetorno = QDate(2026, 3, 16);
        // The apostrophe has to come back unchanged from caixa_nova.observacoes, which a statement
        // with the text pasted between quotes would not manage.
        e.observacao = QStringLiteral("devolvido d'agora");
        return e;
    }
};

TEST_F(EstornoTest, PairsInOrderWithTheSignOfTheAccount) {
    const struct {
        const char* caso;
        double valor;
        QVariant mora_valor, desconto;
        qint64 conta;
    } casos[] = {
        {"value, interest and discount", 1000, 12.5, 30, 2},
        {"the same into account 1", 1000, 12.5, 30, 1},
        {"value only", 500, 0, 0, 3},
        {"empty interest and discount", 500, QVariant(), QVariant(), 3},
        {"value and discount", 750.25, 0, 20.1, 2},
        {"value and interest into account 1", 80, 4.75, 0, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each round starts with no postings because `pares` reads the tables whole.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        Titulo t;
        t.valor = c.valor;
        t.mora_valor = c.mora_valor;
        t.desconto = c.desconto;
        t.conta = c.conta;
        // These two marks are set only so that the checks after the reversal can show it leaves
        // them at 1.
        t.baixa_vencido = 1;
        t.recompra = 1;
        const qint64 id = titulo(t);
        const Estorno e = estornoDe(id);
        ASSERT_EQ(EstornaBaixa(e), FimEstorno::Feito);

        // Value and interest leave the account, the discount comes back; turned in account 1.
        const double sinal = c.conta == kContaFechamento ? -1 : 1;
        // For 1000 with interest 12.5 and discount 30, account 2 gets lines of -1000, -12.5 and
        // +30, which is -982.5 in all; account 1 gets the same three amounts with the signs
        // turned, +982.5. The entries are 1000, 12.5 and 30 in both.
        QList<Par> esperados{{kHistoricoEstorno, c.valor, -sinal * c.valor}};
        if (c.mora_valor.toDouble() > 0)
            esperados.append({kHistoricoMora, c.mora_valor.toDouble(), -sinal * c.mora_valor.toDouble()});
        if (c.desconto.toDouble() > 0)
            esperados.append({kHistoricoDesconto, c.desconto.toDouble(), sinal * c.desconto.toDouble()});
        const QList<Par> feitos = pares(id, t, e);
        // Stops here on a different count, since the loop below indexes both lists with the same
        // position.
        ASSERT_EQ(feitos.size(), esperados.size());
        for (qsizetype i = 0; i < feitos.size(); ++i) {
            EXPECT_EQ(feitos[i].historico, esperados[i].historico) << i;
            EXPECT_DOUBLE_EQ(feitos[i].entrada, esperados[i].entrada) << i;
            EXPECT_DOUBLE_EQ(feitos[i].linha, esperados[i].linha) << i;
        }

        // The title's row after the reversal: the settlement's mark, kind, date and baixa_id are
        // cleared, but conta_id stays. estorno_data takes the return date given by the user and
        // data_tr the server's day, so the two must not be swapped.
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT baixado, tipo_baixa, baixa, estorno, estorno_data, data_tr, baixa_id, "
                                   "conta_id, baixa_vencido, recompra FROM digitacao WHERE digitacao_id = ?",
                                   {id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);
        EXPECT_EQ(q.value(1).toInt(), 0);
        EXPECT_TRUE(q.value(2).isNull());
        EXPECT_EQ(q.value(3).toInt(), 1);
        EXPECT_EQ(q.value(4).toDate(), e.dataRetorno);
        EXPECT_EQ(q.value(5).toDate(), servidor());
        EXPECT_EQ(q.value(6).toInt(), 0);
        EXPECT_EQ(q.value(7).toLongLong(), c.conta);
        EXPECT_EQ(q.value(8).toInt(), 1);
        EXPECT_EQ(q.value(9).toInt(), 1);
    }
}

// What the title is at the save decides, not what the window loaded.
TEST_F(EstornoTest, OnlyASettledTitleIsReopened) {
    // A null `muda` creates no title, and the round runs on the number 999999. The other cases
    // settle a title first and then change one column, so only that column can explain the result.
    // Settled means 5 as well as 1.
    const struct {
        const char* caso;
        const char* muda;  // columns changed after the load, "" for none
        FimEstorno fim;
    } casos[] = {
        {"missing", nullptr, FimEstorno::NaoBaixado},
        {"open", "baixado = 0", FimEstorno::NaoBaixado},
        {"deleted", "excluido = 1", FimEstorno::NaoBaixado},
        {"partly repurchased", "substituido_parcialmente = 1", FimEstorno::RecompradoParcial},
        {"settled from a bank file", "baixado = 5", FimEstorno::Feito},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        qint64 id = 999999;
        if (c.muda) {
            id = titulo({});
            executa(QStringLiteral("UPDATE digitacao SET ") + QLatin1String(c.muda) +
                        QStringLiteral(" WHERE digitacao_id = ?"),
                    {id});
        }
        EXPECT_EQ(EstornaBaixa(estornoDe(id)), c.fim);
        // The title used here has no interest or discount, so a reversal that goes through leaves
        // just the value pair: one entry and one cash line. A refusal must leave both tables
        // empty.
        EXPECT_EQ(contaLinhas("entradas"), c.fim == FimEstorno::Feito ? 1 : 0);
        EXPECT_EQ(contaLinhas("caixa_nova"), c.fim == FimEstorno::Feito ? 1 : 0);
        // A refused title must not be marked as reversed either; the missing one has no row to
        // look at.
        if (c.muda && c.fim != FimEstorno::Feito) {
            EXPECT_EQ(valor("SELECT estorno FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
        }
    }
    EXPECT_EQ(MensagemEstorno(FimEstorno::NaoBaixado), QStringLiteral("Este título não está baixado."));
    EXPECT_EQ(MensagemEstorno(FimEstorno::RecompradoParcial),
              QStringLiteral("Título recomprado parcialmente não pode ser estornado."));
}

// Value, interest, discount, document and account as stored at the save.
TEST_F(EstornoTest, AmountsAndAccountAreReadAtTheSave) {
    Titulo t;
    const qint64 id = titulo(t);
    // The request carries just the number, the date and the note, so these new amounts can reach
    // the postings only from the row. The value is rounded to cents, 1500.456 to 1500.46, and the
    // zero discount gives no pair. In account 1 the lines are positive.
    executa("UPDATE digitacao SET valor = 1500.456, mora_valor = 7, desconto = 0, conta_id = 1, docto = 'D-9' "
            "WHERE digitacao_id = ?",
            {id});
    ASSERT_EQ(EstornaBaixa(estornoDe(id)), FimEstorno::Feito);
    // `pares` compares document and account with the title it is given, so it needs the changed
    // ones.
    Titulo agora = t;
    agora.docto = QStringLiteral("D-9");
    agora.conta = 1;
    const QList<Par> feitos = pares(id, agora, estornoDe(id));
    ASSERT_EQ(feitos.size(), 2);
    EXPECT_DOUBLE_EQ(feitos[0].entrada, 1500.46);
    EXPECT_DOUBLE_EQ(feitos[0].linha, 1500.46);
    EXPECT_EQ(feitos[1].historico, kHistoricoMora);
    EXPECT_DOUBLE_EQ(feitos[1].linha, 7);
}

// A second save (another workstation, or the same stale window) finds it open.
TEST_F(EstornoTest, ReversingTwiceWritesOnce) {
    Titulo t;
    t.mora_valor = 5;
    t.desconto = 10;
    const qint64 id = titulo(t);
    EXPECT_EQ(EstornaBaixa(estornoDe(id)), FimEstorno::Feito);
    // The first call left the title open, so the second is refused. The three rows in each table
    // are the value, interest and discount pairs of the first.
    EXPECT_EQ(EstornaBaixa(estornoDe(id)), FimEstorno::NaoBaixado);
    EXPECT_EQ(contaLinhas("entradas"), 3);
    EXPECT_EQ(contaLinhas("caixa_nova"), 3);
}

TEST_F(EstornoTest, AFailedLaterPairUndoesTheWholeReversal) {
    Titulo t;
    t.mora_valor = 5;
    t.desconto = 10;
    const qint64 id = titulo(t);
    // The discount line is the only positive one in an ordinary account.
    recusaLinhaPositiva();
    // The discount pair comes last, after the value and interest pairs, so the refusal arrives
    // when these are already written. Empty tables and a title still settled show that one
    // transaction covers the pairs and the title's update.
    EXPECT_THROW(EstornaBaixa(estornoDe(id)), db::Erro);
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_EQ(contaLinhas("caixa_nova"), 0);
    EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 1);
    EXPECT_EQ(valor("SELECT estorno FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
}

TEST_F(EstornoTest, LoadsDraweeClientValueAndAccount) {
    Titulo t;
    t.docto = QStringLiteral("NF-55");
    t.valor = 1234.5;
    t.conta = 3;
    t.cli = kGrande;
    const qint64 id = titulo(t);
    // The result is empty when the title can't be loaded, hence the check before it is
    // dereferenced. `sacado` is the drawee's name and `nome` the client's.
    const auto c = CarregaTituloEstorno(strConn(), id);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->digitacao_id, id);
    EXPECT_EQ(c->sacado, kNomeDelta);
    EXPECT_EQ(c->docto, t.docto);
    EXPECT_EQ(c->nome, kNomeGrande);
    EXPECT_DOUBLE_EQ(c->valor, t.valor);
    EXPECT_EQ(c->conta_id, t.conta);
    // Without its drawee the title is not found.
    executa("UPDATE digitacao SET cnpj_cpf = 1 WHERE digitacao_id = ?", {id});
    EXPECT_FALSE(CarregaTituloEstorno(strConn(), id));
}

}  // namespace
