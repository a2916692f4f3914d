// Reversing one ledger line: the opposite line in the same account naming the line it
// reverses and the line's documents, once only (also from two workstations at once), a
// reversal never reversed, and which lines still stand for their document.
#include "banco.h"
#include "banco_teste.h"
#include "estacao_teste.h"
#include "estado.h"
#include "lancamentos.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>

#include "qt_gtest.h"

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::EstacaoTeste;

namespace {

// The date of the lines that linha() writes. The first test reverses with 9 March instead, so a
// date handed in can be told from one taken over from the line.
const QDate kData(2026, 3, 2);

// Every test starts from a database rebuilt from schema and seed, with account 2 added, so the
// balances and line counts it checks come from its own postings.
class EstornoLinhaTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        recriarCom({"db/schema.sql", "db/seed.sql"});
        // EstornaLinha and the queries for live lines take no connection argument, so the global
        // one has to point at the test database before any of them is called.
        quelvar::strConn = strConn();
        rodar("INSERT INTO contas (conta_id, nome, desabilitada, seq) VALUES (2, 'BANCO A', 0, 1)");
    }
    void TearDown() override {
        // Neither the hook nor the connection string may carry over into the next test of the same
        // process.
        AoGravarEntrada = nullptr;
        quelvar::strConn.clear();
    }
    static void rodar(const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); }
    static QVariant valor(const QString& sql, const QVariantList& v = {}) { return db::escalar(strConn(), sql, v); }
    // A NULL reads as 0 here, so a test that must tell the two apart asks with IS NULL in the SQL.
    static qint64 numero(const QString& sql, const QVariantList& v = {}) { return valor(sql, v).toLongLong(); }

    // One posting and its line; documents 0 left NULL.
    static qint64 linha(int historico, const char* quantia, qint64 conta, qint64 titulo = 0, qint64 operacao = 0,
                        qint64 credito = 0) {
        // A null QVariant with a type binds as SQL NULL, while a plain 0 would be stored as a
        // document numbered 0 and no longer count as absent.
        const auto id = [](qint64 v) { return v ? QVariant(v) : QVariant(QMetaType(QMetaType::LongLong)); };
        rodar("INSERT INTO entradas (historico_id, digitacao_id, operacao_id, valor, conta_id, data_lanc) "
              "VALUES (?, ?, ?, ?, ?, ?)",
              {historico, id(titulo), id(operacao), QString::fromLatin1(quantia), conta, kData});
        // Read before the second insert, which produces an id of its own. The cash line needs this
        // one to point at its entry.
        const qint64 entrada = db::ultimoId(strConn());
        rodar("INSERT INTO caixa_nova (entrada_id, digitacao_id, operacao_id, credito_id, valor, conta_id, "
              "observacoes, data_lanc) VALUES (?, ?, ?, ?, ?, ?, 'X', ?)",
              {entrada, id(titulo), id(operacao), id(credito), QString::fromLatin1(quantia), conta, kData});
        // The id returned is the cash line's caixa_id, which is what EstornaLinha takes, not the
        // entry's id.
        return db::ultimoId(strConn());
    }
    static qint64 linhas() { return numero("SELECT COUNT(*) FROM caixa_nova"); }
    // The sum is compared as text with its four decimals, so no rounding through a double can hide
    // a small difference.
    static QString saldo(qint64 conta) {
        return valor("SELECT CAST(COALESCE(SUM(valor), 0) AS CHAR) FROM caixa_nova WHERE conta_id = ?", {conta})
            .toString();
    }
};

TEST_F(EstornoLinhaTest, OppositeLineInTheSameAccountNamesTheLineAndItsDocuments) {
    // Account, title, operation and credit all get different numbers, so a value copied into the
    // wrong column shows up in the comparison.
    const qint64 baixa = linha(kHistoricoBaixa, "1500.0000", 2, 7, 5, 9);
    EstornoDeLinha e;
    e.data = QDate(2026, 3, 9);
    e.observacoes = QStringLiteral("ESTORNO DO TITULO");
    e.docto = QStringLiteral("NF1001");
    // With this set the entry keeps the amount unsigned: the line of 1500 is reversed by a cash
    // line of -1500.0000 whose entry says 1500.0000.
    e.entradaSemSinal = true;
    const LinhaEstornada r = EstornaLinha(baixa, e);
    // CONCAT_WS leaves out NULL columns, so a document that was not carried over shortens the
    // string and breaks the match.
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', entrada_id, valor, conta_id, digitacao_id, operacao_id, credito_id, "
                    "estorna_caixa_id, estornado, observacoes, data_lanc) FROM caixa_nova WHERE caixa_id = ?",
                    {r.caixa_id})
                  .toString(),
              QStringLiteral("%1|-1500.0000|2|7|5|9|%2|0|ESTORNO DO TITULO|2026-03-09").arg(r.entrada_id).arg(baixa));
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', historico_id, valor, conta_id, digitacao_id, operacao_id, docto, "
                    "data_lanc) FROM entradas WHERE entrada_id = ?",
                    {r.entrada_id})
                  .toString(),
              "28|1500.0000|2|7|5|NF1001|2026-03-09");
    // The link is kept on both sides: the reversed line gets the estornado flag, and the new line
    // names it in estorna_caixa_id. The new line's own flag stays 0.
    EXPECT_EQ(numero("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {baixa}), 1);
    EXPECT_EQ(saldo(2), "0.0000");
    EXPECT_EQ(numero("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {r.caixa_id}), baixa);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova WHERE caixa_id = ? AND estorna_caixa_id IS NULL", {baixa}), 1);
    // Neither the reversed line nor its reversal stands for the title any more.
    EXPECT_TRUE(LinhasVivasDoTitulo(7, {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}, MarcoDasLinhas()).isEmpty());
}

TEST_F(EstornoLinhaTest, HistoryOfTheReversalByTheLinesHistory) {
    const struct {
        // Settlement lines and history 1 are both reversed under 28, late interest under 13 and
        // discount under 17. Histories 121 and 15 keep their own number, so a reversal's history
        // alone does not tell that it is one.
        int linha, estorno;
    } casos[] = {{kHistoricoBaixa, 28}, {1, 28}, {kHistoricoMora, 13}, {kHistoricoDesconto, 17}, {121, 121}, {15, 15}};
    for (const auto& c : casos) {
        const qint64 id = linha(c.linha, "-30.0000", 1, 3);
        const LinhaEstornada r = EstornaLinha(id);
        EXPECT_EQ(numero("SELECT historico_id FROM entradas WHERE entrada_id = ?", {r.entrada_id}), c.estorno)
            << c.linha;
        // Without a date of its own the pair takes the line's; the entry the line's signed amount.
        EXPECT_EQ(valor("SELECT CONCAT_WS('|', valor, data_lanc) FROM entradas WHERE entrada_id = ?", {r.entrada_id})
                      .toString(),
                  "30.0000|2026-03-02")
            << c.linha;
    }
    // Six lines of -30 and six reversals of 30 cancel out in account 1.
    EXPECT_EQ(saldo(1), "0.0000");
}

TEST_F(EstornoLinhaTest, ALineIsReversedOnceAndAReversalNever) {
    const qint64 id = linha(121, "-150.0000", 2);
    const LinhaEstornada r = EstornaLinha(id);
    const qint64 antes = linhas();
    // Each refusal has its own reason and its own text, and both are checked. The table holds just
    // two lines at this point, so an id 100 further on names none.
    const struct {
        qint64 caixa_id;
        MotivoLinhaNaoEstornada motivo;
        QString texto;
    } casos[] = {
        {id, MotivoLinhaNaoEstornada::JaEstornada, kMsgJaEstornado},
        {r.caixa_id, MotivoLinhaNaoEstornada::Estorno, kMsgLinhaDeEstorno},
        {r.caixa_id + 100, MotivoLinhaNaoEstornada::Inexistente, kMsgLinhaInexistente},
    };
    for (const auto& c : casos) {
        try {
            EstornaLinha(c.caixa_id);
            // Reached only when the call did not throw, which would mean that the line was
            // reversed after all.
            ADD_FAILURE() << c.caixa_id;
        } catch (const LinhaNaoEstornada& e) {
            EXPECT_EQ(e.motivo(), c.motivo);
            EXPECT_EQ(e.texto(), c.texto);
        }
    }
    EXPECT_EQ(linhas(), antes);
    // Refusing to reverse the reversal must not leave it flagged as reversed either.
    EXPECT_EQ(numero("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {r.caixa_id}), 0);
    // The database itself refuses a second line naming the same line.
    EXPECT_THROW(rodar("INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc, estorna_caixa_id) VALUES "
                       "(?, 150, 2, ?, ?)",
                       {r.entrada_id, kData, id}),
                 db::Erro);
}

TEST_F(EstornoLinhaTest, ARefusalRollsBackTheWholeAction) {
    const qint64 a = linha(kHistoricoBaixa, "100.0000", 2, 4);
    const qint64 b = linha(kHistoricoMora, "10.0000", 2, 4);
    EstornaLinha(b);
    // Counted after b was reversed, so three lines are expected to remain: a, b and b's reversal.
    const qint64 antes = linhas();
    {
        // The block ends without a commit, so the reversal of a, which had succeeded, is undone
        // with the rest. That works only while EstornaLinha joins the transaction already open
        // instead of committing by itself.
        db::Transacao t(quelvar::strConn);
        EstornaLinha(a);
        EXPECT_THROW(EstornaLinha(b), LinhaNaoEstornada);
    }
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(numero("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {a}), 0);
    // 100 + 10 - 10: b's reversal was made before the transaction and stays, a's is gone.
    EXPECT_EQ(saldo(2), "100.0000");
}

// A returned cheque books back a title's lines only: a line naming no title is refused
// before anything is written, the line still live.
TEST_F(EstornoLinhaTest, AGivenKindNeedsItsDocument) {
    const qint64 doTitulo = linha(kHistoricoBaixa, "100.0000", 2, 4);
    const qint64 avulsa = linha(121, "-40.0000", 2);
    EstornoDeLinha e;
    e.tipo = TipoLinha::ChequeDevolvido;
    const qint64 antes = linhas();
    try {
        EstornaLinha(avulsa, e);
        ADD_FAILURE() << "reversed a line naming no title as a returned cheque";
    } catch (const LinhaSemDocumento& erro) {
        // The exception carries the kind that was asked for, so the caller can say which document
        // is missing.
        EXPECT_EQ(erro.tipo(), TipoLinha::ChequeDevolvido);
    }
    EXPECT_EQ(linhas(), antes);
    EXPECT_EQ(numero("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {avulsa}), 0);
    // The same request goes through for the line that names title 4, so the refusal above came
    // from the missing title and not from the kind.
    EstornaLinha(doTitulo, e);
    // 100 - 100 - 40: the title's line is cancelled and the refused one still counts.
    EXPECT_EQ(saldo(2), "-40.0000");
}

TEST_F(EstornoLinhaTest, TwoWorkstationsAtOnceReverseTheLineOnce) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        // A new line for each round, since one already reversed would be refused to both sides.
        const qint64 id = linha(kHistoricoBaixa, "1500.0000", 2, 7);
        EstacaoTeste a, b;
        // Holds each side back until the other has arrived, so both calls start as close together
        // as possible. The two must run on separate threads, or the first would wait here forever.
        std::latch largada(2);
        int feitos = 0, recusados = 0;
        std::mutex m;
        const auto estorna = [&] {
            largada.arrive_and_wait();
            bool feito = false;
            try {
                EstornaLinha(id);
                // Set only once EstornaLinha has returned, so a call that throws is counted as
                // refused.
                feito = true;
            } catch (const LinhaNaoEstornada& e) {
                EXPECT_EQ(e.motivo(), MotivoLinhaNaoEstornada::JaEstornada);
            }
            std::lock_guard<std::mutex> l(m);
            ++(feito ? feitos : recusados);
        };
        a.inicia(estorna);
        b.inicia(estorna);
        // Both sides must have finished before the counters are read and before the round ends,
        // because the lambda uses the round's local variables by reference.
        a.espera();
        b.espera();
        EXPECT_EQ(feitos, 1) << rodada;
        EXPECT_EQ(recusados, 1) << rodada;
        EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id = ?", {id}), 1) << rodada;
        // Each round's 1500 and its single reversal cancel out, so the balance is back at zero
        // before the next round.
        EXPECT_EQ(saldo(2), "0.0000") << rodada;
    }
}

TEST_F(EstornoLinhaTest, LiveLinesAreFromTheMarkOnNeitherReversedNorReversals) {
    const qint64 antiga = linha(kHistoricoBaixa, "500.0000", 2, 7);
    // The mark is the id that the next line, baixa, receives. Since baixa is found below, a line
    // whose id equals the mark counts as live, and the older one falls outside.
    rodar("INSERT INTO configs_empresa (configs_empresa_id, caixa_marco_id) VALUES (1, ?)", {antiga + 1});
    EXPECT_EQ(MarcoDasLinhas(), antiga + 1);
    const qint64 baixa = linha(kHistoricoBaixa, "1500.0000", 2, 7);
    const qint64 mora = linha(kHistoricoMora, "30.0000", 3, 7);
    const qint64 desconto = linha(kHistoricoDesconto, "-20.0000", 2, 7);
    linha(121, "5.0000", 2, 7);  // another history
    linha(kHistoricoBaixa, "900.0000", 2, 8);  // another title
    const qint64 fechamento = linha(1, "-950.0000", 1, 0, 55);
    EstornaLinha(desconto);
    const qint64 marco = MarcoDasLinhas();
    const QList<LinhaViva> vivas = LinhasVivasDoTitulo(7, {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}, marco);
    // Of title 7 only the settlement and the interest remain: the older line lies before the mark,
    // the discount has been reversed, and history 121 was not asked for. They come back in the
    // order they were written.
    ASSERT_EQ(vivas.size(), 2);
    EXPECT_EQ(vivas[0].caixa_id, baixa);
    EXPECT_EQ(vivas[0].conta_id, 2);
    EXPECT_EQ(vivas[0].historico, kHistoricoBaixa);
    EXPECT_EQ(vivas[0].valor, Moeda::deTexto(QStringLiteral("1500,00")));
    EXPECT_EQ(vivas[1].caixa_id, mora);
    EXPECT_EQ(vivas[1].conta_id, 3);
    EXPECT_EQ(LinhasVivasDoTitulo(7, {kHistoricoMora}, marco).size(), 1);
    // The mark is the one handed in: without it the older line counts too.
    EXPECT_EQ(LinhasVivasDoTitulo(7, {kHistoricoBaixa}, 0).size(), 2);
    // The closing line names operation 55 and no title, so it is found through the operation.
    const QList<LinhaViva> op = LinhasVivasDaOperacao(55, {1}, marco);
    ASSERT_EQ(op.size(), 1);
    EXPECT_EQ(op[0].caixa_id, fechamento);
    EstornaLinha(fechamento);
    EXPECT_TRUE(LinhasVivasDaOperacao(55, {1}, marco).isEmpty());
}

TEST_F(EstornoLinhaTest, APaymentsReversalDoesNotCountAsAPaymentStillStanding) {
    rodar("INSERT INTO creditos (credito_id, historico_id, conta_id, operacao_id, valor, data_de, numero_doc, "
          "favorecido) VALUES (9, 3, 2, 55, 100, ?, '12 ', 'FULANO')",
          {kData});
    // The line names both operation 55 and credit 9, which ties the cash movement to the payment
    // inserted above.
    const qint64 pagamento = linha(3, "-100.0000", 2, 0, 55, 9);
    ASSERT_EQ(PagamentosNaoEstornados(55).size(), 1);
    // The test leaves the creditos row alone: reversing the cash line is enough for the payment to
    // stop counting.
    EstornaLinha(pagamento);
    EXPECT_TRUE(PagamentosNaoEstornados(55).isEmpty());
}

}  // namespace
