// Reversing a cash line: the pair it writes, once only (again from the same place, from a
// second workstation after the first, from both at once), a failure inside it, and the
// ledger after every step.
#include "caixa_teste.h"
#include "estacao_teste.h"
#include "lancamentos.h"
#include "livro_caixa.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>
#include <functional>
#include <latch>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Every line here is dated on this one day, so a listing limited to it shows the whole ledger of
// the test.
const QDate kData(2026, 3, 2);

// The trailing underscore keeps the fixture's name apart from EstornoCaixa, the result type the
// tests use.
class EstornoCaixa_ : public CaixaBanco {
protected:
    // AoGravarEntrada outlives a test, so it is cleared here even when a test stops halfway;
    // otherwise an injected failure would break the tests that follow.
    void TearDown() override {
        AoGravarEntrada = nullptr;
        CaixaBanco::TearDown();
    }
    // The SD DIA of account `conta` on kData.
    static QString sdDia(qint64 conta) {
        // Lists the single day of one account and picks the day's balance out of the rows. Rows
        // with key 0 are not cash lines, and among them the category text tells the "SD DIA" row.
        // If several come, the last one stays; if none does, the result is empty. The text is
        // copied into a QString because the fields are only handed to the callback.
        FiltrosCaixa f;
        f.inicio = f.fim = kData;
        f.conta_id = conta;
        QString ultimo;
        ListaCaixa(strConn(), f, [&](const CampoLido* c, qint64 chave) {
            if (chave == 0 && c[ccCategoria].bytes() == "SD DIA") ultimo = QString::fromUtf8(c[ccValor].dados, c[ccValor].tamanho);
        });
        return ultimo;
    }
};

TEST_F(EstornoCaixa_, EscreveOParOpostoNaMesmaContaHistoricoEData) {
    // A cash account, an expense code and a remark of its own, so the checks can tell what the
    // reversal copies (account, history, date) from what it replaces (sign, remark).
    const qint64 linha150 = linha(3, "-150.0000", kData, 121, "LUZ");
    const EstornoCaixa r = EstornaLinhaCaixa(linha150);
    ASSERT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
    QSqlQuery e = db::executar(strConn(),
                               QStringLiteral("SELECT historico_id, valor, manual, vencimento, descricao, conta_id, "
                                              "data_lanc, docto, operacao_id FROM entradas WHERE entrada_id = ?"),
                               {r.entrada_id});
    // Stops the test if the posting is missing, since the values below can only be read from a
    // valid row.
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toInt(), 121);
    EXPECT_EQ(e.value(1).toDouble(), 150.0);
    // The reversal counts as typed in the cash book, like the line it reverses.
    EXPECT_EQ(e.value(2).toInt(), 1);
    // The due date is the line's own date, not the day the test runs.
    EXPECT_EQ(e.value(3).toDate(), kData);
    EXPECT_EQ(e.value(4).toString(), "ESTORNO");
    EXPECT_EQ(e.value(5).toInt(), 3);
    EXPECT_EQ(e.value(6).toDate(), kData);
    // No document number and no operation: the reversing posting must not look as if it belonged
    // to a document.
    EXPECT_TRUE(e.value(7).isNull());
    EXPECT_TRUE(e.value(8).isNull());
    QSqlQuery c = db::executar(strConn(),
                               QStringLiteral("SELECT valor, conta_id, observacoes, data_lanc, estornado, "
                                              "data_computer IS NOT NULL FROM caixa_nova WHERE entrada_id = ?"),
                               {r.entrada_id});
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toDouble(), 150.0);
    EXPECT_EQ(c.value(1).toInt(), 3);
    EXPECT_EQ(c.value(2).toString(), "ESTORNO");
    EXPECT_EQ(c.value(3).toDate(), kData);
    // The new line is itself not marked as reversed; the mark goes on the original.
    EXPECT_EQ(c.value(4).toInt(), 0);
    EXPECT_EQ(c.value(5).toInt(), 1);
    // One posting, exactly one cash line.
    EXPECT_FALSE(c.next());
    // The reversed line is marked and otherwise unchanged.
    EXPECT_EQ(escalar(QStringLiteral("SELECT CONCAT(estornado, '|', valor, '|', observacoes) FROM caixa_nova WHERE "
                                     "caixa_id = ?"),
                      {linha150})
                  .toString(),
              "1|-150.0000|LUZ");
    // -150.00 and 150.00 on the same day bring the day's balance back to zero.
    EXPECT_EQ(sdDia(3), "R$ 0,00");
    livroConsistente();
}

TEST_F(EstornoCaixa_, OValorGuardadoComMaisDeDuasCasasVoltaInteiro) {
    // Four decimals on purpose: a reversal rounded to cents would write 10.13 and leave 0.0025 in
    // the account, which somaConta would show as 25.
    const qint64 l = linha(2, "-10.1275", kData);
    ASSERT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::Estornado);
    EXPECT_EQ(somaConta(2), 0);
}

TEST_F(EstornoCaixa_, UmaLinhaSoEstornaUmaVezEOEstornoNaoSeEstorna) {
    const qint64 l = linha(2, "-150.0000", kData);
    const EstornoCaixa primeiro = EstornaLinhaCaixa(l);
    ASSERT_EQ(primeiro.resultado, ResultadoEstornoCaixa::Estornado);
    // Counted after the first reversal, so the second attempt is measured against a ledger that
    // already holds the pair.
    const int entradas = contagem("entradas");
    EXPECT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::JaEstornado);
    EXPECT_EQ(contagem("entradas"), entradas);
    // A second reversal would have left the account at +150.00.
    EXPECT_EQ(somaConta(2), 0);
    // The reversing line is refused, as often as it is tried.
    const qint64 reverso =
        escalar(QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE entrada_id = ?"), {primeiro.entrada_id}).toLongLong();
    // Tried twice to show that a refused attempt leaves nothing behind that changes the next
    // answer.
    for (int vez = 0; vez < 2; ++vez) {
        const EstornoCaixa r = EstornaLinhaCaixa(reverso);
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
        EXPECT_EQ(r.mensagem, QString::fromUtf8("Este lançamento é um estorno e não pode ser estornado."));
    }
    EXPECT_EQ(somaConta(2), 0);
    // The original and its reversal, and nothing from the three refused attempts.
    EXPECT_EQ(contagem("caixa_nova"), 2);
    EXPECT_EQ(escalar(QStringLiteral("SELECT estornado FROM caixa_nova WHERE caixa_id = ?"), {reverso}).toInt(), 0);
    livroConsistente();
}

// Only a line with no undo of its own is reversed here: a payment's (even one that names
// its operation) or one typed in the cash book. Any other is refused, naming the undo of
// its document where it has one, and nothing is written.
TEST_F(EstornoCaixa_, SoEstornaOQueNaoTemDesfazerProprio) {
    // One title for each answer: 71 settled normally, 72 settled by substitution, 73 partially
    // repurchased, and 74 with esp 1, a cheque. The blank after NF1001 must not reach the message,
    // which is compared in full.
    executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, valor, vencimento, baixado, "
            "substituido, tipo_baixa, substituido_parcialmente, esp) VALUES (71, 55, 1, 'NF1001 ', 1500, ?, 1, 0, 2, "
            "0, 3), (72, 55, 1, 'NF1002', 800, ?, 1, 1, 4, 0, 3), (73, 55, 1, 'NF1003', 900, ?, 1, 0, 3, 1, 3), "
            "(74, 55, 1, 'CH2001', 300, ?, 1, 0, 2, 0, 1)",
            {kData, kData, kData, kData});
    // A posting and its line naming what `documento` says (columns and values of
    // caixa_nova), with the entry's manual flag.
    const auto lancado = [](qint64 conta, const char* valor, int hist, bool manual, const QString& colunas,
                            const QVariantList& documento) {
        // The fixture's helper writes the posting and its line without a document; the update
        // below then adds the document's columns.
        const qint64 l = linha(conta, valor, kData, hist, "", 0, manual);
        QStringList sets;
        // "credito_id,operacao_id" becomes "credito_id = ?,operacao_id = ?", so the values must be
        // given in the same order as the names. The line's id is added last, for the WHERE.
        for (const QString& c : colunas.split(u',')) sets << c + QStringLiteral(" = ?");
        QVariantList v = documento;
        v << l;
        executa(QStringLiteral("UPDATE caixa_nova SET ") + sets.join(u',') + QStringLiteral(" WHERE caixa_id = ?"), v);
        return l;
    };
    // Writes a credit for the payment cases to point at and returns its id. Operation 0 stands for
    // an expense cheque, which has no operation.
    const auto credito = [](qint64 operacao) {
        executa("INSERT INTO creditos (historico_id, valor, conta_id, operacao_id) VALUES (20, 100, 2, ?)", {operacao});
        return escalar(QStringLiteral("SELECT MAX(credito_id) FROM creditos")).toLongLong();
    };
    // The returned cheque only for a cheque.
    const QString titulo =
        QString::fromUtf8("Este lançamento é do título NF1001: use Titulo › Estornar, no Gerenciador de Títulos.");
    const QString cheque = QString::fromUtf8("Este lançamento é do título CH2001: use Titulo › Estornar ou Titulo › "
                                             "Cheque Devolvido, no Gerenciador de Títulos.");
    const QString operacao = QString::fromUtf8(
        "Este lançamento é da operação 55: use Ctrl+A (Reabrir) ou Excluir, no Resumo da Operação.");
    // Each case carries a function instead of a line id, so its line is written only when its turn
    // comes and the counts taken just before the attempt include it. The functions capture the
    // helpers above by reference and must not outlive this test.
    const struct {
        const char* caso;
        std::function<qint64()> linha;
        QString recusa;  // empty: reversed
    } casos[] = {
        {"pagamento da operação", [&] { return lancado(2, "-100.0000", 20, true, "credito_id,operacao_id", {credito(55), 55}); }, {}},
        {"cheque de despesa", [&] { return lancado(1, "-35.5000", 121, true, "credito_id", {credito(0)}); }, {}},
        {"despesa digitada", [&] { return linha(3, "-42.1000", kData, 121); }, {}},
        {"transferência", [&] { return linha(3, "60.2500", kData, 24); }, {}},
        {"baixa do título", [&] { return lancado(2, "1500.0000", 25, false, "digitacao_id", {71}); }, titulo},
        {"desconto do título", [&] { return lancado(2, "-5.5000", 17, true, "digitacao_id", {71}); }, titulo},
        {"mora do título numa linha da operação", [&] { return lancado(2, "30.0000", 13, false, "digitacao_id,operacao_id", {71, 55}); }, titulo},
        {"baixa do cheque", [&] { return lancado(2, "300.0000", 25, false, "digitacao_id", {74}); }, cheque},
        {"título substituído", [&] { return lancado(2, "800.0000", 25, false, "digitacao_id", {72}); },
         QString::fromUtf8("Este lançamento é do título NF1002, baixado por substituição: não pode ser estornado.")},
        {"título recomprado parcialmente", [&] { return lancado(2, "500.0000", 25, false, "digitacao_id", {73}); },
         QString::fromUtf8("Este lançamento é do título NF1003, recomprado parcialmente: não pode ser estornado.")},
        {"fechamento da operação", [&] { return lancado(1, "-950.0000", 1, false, "operacao_id", {55}); }, operacao},
        {"acerto da operação", [&] { return lancado(1, "150.0000", 15, false, "operacao_id", {55}); }, operacao},
        {"diferença da substituição", [&] { return linha(1, "20.0000", kData, 13, "mora da substituição(AUTO)", 0, false); },
         QString::fromUtf8("Este lançamento foi gerado pelo sistema sem documento que o desfaça e não pode ser estornado.")},
        {"total antigo do retorno", [&] { return lancado(2, "1500.0000", 25, false, "digitacao_id", {0}); },
         QString::fromUtf8("Este lançamento foi gerado pelo sistema sem documento que o desfaça e não pode ser estornado.")},
    };
    // The cases share accounts and earlier lines stay in the ledger, so each check compares with
    // figures taken in the same round.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 l = c.linha();
        const qint64 conta = escalar(QStringLiteral("SELECT conta_id FROM caixa_nova WHERE caixa_id = ?"), {l}).toLongLong();
        // Taken with the new line already in the sum. For the expense cheque, the first line on
        // account 1, the balance is -355000 and so is the line, and reversing it must give -355000
        // - (-355000) = 0.
        const qint64 saldo = somaConta(conta);
        const qint64 valorLinha =
            escalar(QStringLiteral("SELECT CAST(valor * 10000 AS SIGNED) FROM caixa_nova WHERE caixa_id = ?"), {l})
                .toLongLong();
        const int entradas = contagem("entradas"), linhas = contagem("caixa_nova");
        // Decided before the question: a refusal is said instead of asking.
        const AvaliacaoEstornoCaixa antes = AvaliaEstornoCaixa(l);
        // The advance answer must agree with what the reversal then does. Its text is the question
        // to ask when the line can be reversed, and the refusal when it cannot.
        EXPECT_EQ(antes.estorna, c.recusa.isEmpty());
        EXPECT_EQ(antes.texto, c.recusa.isEmpty() ? QString::fromUtf8("Estornar este lançamento?") : c.recusa);
        const EstornoCaixa r = EstornaLinhaCaixa(l);
        if (c.recusa.isEmpty()) {
            EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
            EXPECT_EQ(somaConta(conta), saldo - valorLinha);
            EXPECT_EQ(contagem("caixa_nova"), linhas + 1);
            // The remaining checks are for refused lines, which must leave both tables as they
            // were.
            continue;
        }
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
        EXPECT_EQ(r.mensagem, c.recusa);
        EXPECT_EQ(contagem("entradas"), entradas);
        EXPECT_EQ(contagem("caixa_nova"), linhas);
        EXPECT_EQ(somaConta(conta), saldo);
        // A refused line must not be marked, or it would later be answered as already reversed.
        EXPECT_EQ(escalar(QStringLiteral("SELECT estornado FROM caixa_nova WHERE caixa_id = ?"), {l}).toInt(), 0);
    }
    livroConsistente();
}

// A line typed in the cash book keeps its own history in its reversal, whatever code the
// user filed it under (here those the program posts settlements and closes under too), so
// the listing filtered by that code nets to zero.
TEST_F(EstornoCaixa_, UmaLinhaDigitadaGuardaOProprioHistoricoNoEstorno) {
    // The settlement code and code 1 are also used for lines of titles and operations; 121 is an
    // ordinary expense. The manual flag, not the code, has to decide the treatment.
    for (int historico : {kHistoricoBaixa, 1, 121}) {
        SCOPED_TRACE(historico);
        // Emptied in each round, so the listing below holds only the pair of this round.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 l = linha(3, "-100.0000", kData, historico, "DIGITADA");
        const EstornoCaixa r = EstornaLinhaCaixa(l);
        ASSERT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
        EXPECT_EQ(escalar(QStringLiteral("SELECT historico_id FROM entradas WHERE entrada_id = ?"), {r.entrada_id}).toInt(),
                  historico);
        // No account is set, only the day and the history code: a reversal filed under another
        // code would be missing from this listing.
        FiltrosCaixa f;
        f.inicio = f.fim = kData;
        f.historico_id = historico;
        QStringList valores;
        const ResumoCaixa resumo = ListaCaixa(strConn(), f, [&](const CampoLido* c, qint64 chave) {
            // Rows with key 0 are not cash lines and would add their own amounts to the list.
            if (chave != 0) valores << QString::fromUtf8(c[ccValor].dados, c[ccValor].tamanho);
        });
        EXPECT_EQ(valores, (QStringList{"-R$ 100,00", "R$ 100,00"}));
        // -100.00 + 100.00 under the same code gives a total of zero.
        EXPECT_EQ(resumo.total, Moeda{});
        EXPECT_EQ(somaConta(3), 0);
    }
    livroConsistente();
}

// A line already reversed (by its document's own undo, by the older cash book, or here) is
// answered as such, not with the undo of its document, which would now undo what stands;
// nothing is written. The document's live line still gets its document's undo.
TEST_F(EstornoCaixa_, UmaLinhaJaEstornadaDizQueJaFoiEstornada) {
    // Both titles are still settled, so without the mark on their lines the answer would be the
    // title's undo instead.
    executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, valor, vencimento, baixado, tipo_baixa, "
            "esp) VALUES (71, 55, 1, 'NF1001', 1500, ?, 1, 2, 3), (74, 55, 1, 'CH2001', 300, ?, 1, 2, 1)",
            {kData, kData});
    const auto doDocumento = [](qint64 conta, const char* valor, int hist, const char* coluna, qint64 documento) {
        // Not manual, as a line posted for a document is; a manual line could be taken for one
        // typed by the user.
        const qint64 l = linha(conta, valor, kData, hist, "", 0, false);
        // A column name cannot be bound as a parameter, so it is placed in the text, while the
        // values stay bound.
        executa(QStringLiteral("UPDATE caixa_nova SET %1 = ? WHERE caixa_id = ?").arg(QLatin1String(coluna)),
                {documento, l});
        return l;
    };
    // Reversed by the document's own undo, through the ledger's routine.
    const auto desfeita = [&](qint64 conta, const char* valor, int hist, const char* coluna, qint64 documento) {
        const qint64 l = doDocumento(conta, valor, hist, coluna, documento);
        // EstornaLinha is called directly, without the cash book's check of the document, which
        // would refuse these lines while they are live.
        EstornaLinha(l);
        return l;
    };
    const struct {
        const char* caso;
        std::function<qint64()> linha;
    } casos[] = {
        {"primeira baixa do título, estornada", [&] { return desfeita(2, "1500.0000", 25, "digitacao_id", 71); }},
        {"baixa do cheque, devolvido", [&] { return desfeita(2, "300.0000", 25, "digitacao_id", 74); }},
        {"fechamento da operação reaberta", [&] { return desfeita(1, "-950.0000", 1, "operacao_id", 55); }},
        {"linha do título estornada pelo caixa antigo",
         [&] {
             const qint64 l = doDocumento(2, "1500.0000", 25, "digitacao_id", 71);
             // Only the mark is set and no opposite line is written, so this case shows that the
             // mark alone is enough for the answer.
             executa("UPDATE caixa_nova SET estornado = 1 WHERE caixa_id = ?", {l});
             return l;
         }},
        {"despesa digitada estornada", [&] {
             const qint64 l = linha(3, "-42.1000", kData, 121);
             EstornaLinha(l);
             return l;
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 l = c.linha();
        // Taken after the case has written and reversed its line, so the lines of that first
        // reversal are already counted.
        const int entradas = contagem("entradas"), linhas = contagem("caixa_nova");
        // Said before any question.
        const AvaliacaoEstornoCaixa a = AvaliaEstornoCaixa(l);
        EXPECT_FALSE(a.estorna);
        EXPECT_EQ(a.texto, QString::fromUtf8("Este lançamento já foi estornado."));
        // Both attempts must give the same answer and write nothing.
        for (int vez = 0; vez < 2; ++vez) {
            const EstornoCaixa r = EstornaLinhaCaixa(l);
            EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::JaEstornado);
            EXPECT_EQ(contagem("entradas"), entradas);
            EXPECT_EQ(contagem("caixa_nova"), linhas);
        }
    }
    // The shared constant carries the same wording that the loop compared with the advance answer.
    EXPECT_EQ(kMsgJaEstornado, QString::fromUtf8("Este lançamento já foi estornado."));
    // Settled again: the live line is the title's, and gets the title's undo.
    const qint64 viva = doDocumento(2, "1500.0000", 25, "digitacao_id", 71);
    const EstornoCaixa r = EstornaLinhaCaixa(viva);
    EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
    EXPECT_EQ(r.mensagem,
              QString::fromUtf8("Este lançamento é do título NF1001: use Titulo › Estornar, no Gerenciador de Títulos."));
    livroConsistente();
}

// A line the upgrade could not pair for certain with an older "ESTORNO": neither live nor
// reversed. Delete refuses it, naming it, before any question, whatever its document, and
// writes nothing.
TEST_F(EstornoCaixa_, UmaLinhaAmbiguaERecusadaNomeandoA) {
    // One line that could otherwise be reversed and one that would be sent to its operation's
    // undo. Once marked as ambiguous, both must get the same kind of refusal.
    const qint64 digitada = linha(3, "-42.1000", kData, 121);
    const qint64 fechamento = linha(1, "-950.0000", kData, 1, "", 55, false);
    for (qint64 l : {digitada, fechamento})
        executa(QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?"), {kEstornadoAmbiguo, l});
    const struct {
        qint64 linha;
        // The line is named by amount, account name and date, enough for the user to find it in
        // the cash book.
        const char* nomeada;
    } casos[] = {{digitada, "-R$ 42,10 em COFRE, 02/03/2026"}, {fechamento, "-R$ 950,00 em Caixa Geral, 02/03/2026"}};
    const int linhas = contagem("caixa_nova");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nomeada);
        const QString recusa = QString::fromUtf8("Não se sabe se este lançamento de antes da atualização (%1) já foi "
                                                 "estornado no caixa: nada foi estornado.")
                                   .arg(QString::fromUtf8(c.nomeada));
        // The refusal has to come before the question, and the reversal below must repeat it word
        // for word.
        const AvaliacaoEstornoCaixa a = AvaliaEstornoCaixa(c.linha);
        EXPECT_FALSE(a.estorna);
        EXPECT_EQ(a.texto, recusa);
        const EstornoCaixa r = EstornaLinhaCaixa(c.linha);
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
        EXPECT_EQ(r.mensagem, recusa);
    }
    // Counted once around both cases: neither the advance check nor the attempt may add a line.
    EXPECT_EQ(contagem("caixa_nova"), linhas);
    livroConsistente();
}

TEST_F(EstornoCaixa_, OutraEstacaoDepoisDaPrimeiraNaoEscreveNada) {
    const qint64 l = linha(2, "-150.0000", kData);
    EstacaoTeste outra;
    // Different connection ids prove that the second workstation has a session of its own; on a
    // shared one the test would only repeat the attempt from the same place.
    EXPECT_NE(outra.idConexao(strConn()), db::escalar(strConn(), QStringLiteral("SELECT CONNECTION_ID()")).toLongLong());
    ASSERT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::Estornado);
    // Runs the call as the second workstation and brings its result back, after the first reversal
    // has finished.
    const auto r = outra.executa([&] { return EstornaLinhaCaixa(l).resultado; });
    EXPECT_EQ(r, ResultadoEstornoCaixa::JaEstornado);
    // The posting of the original line and that of its single reversal.
    EXPECT_EQ(contagem("entradas"), 2);
    EXPECT_EQ(somaConta(2), 0);
    livroConsistente();
}

TEST_F(EstornoCaixa_, DuasEstacoesAoMesmoTempoEstornamUmaVez) {
    // Several rounds, because the two calls may interleave differently each time. The lines of
    // earlier rounds stay, already netted to zero.
    for (int rodada = 0; rodada < 5; ++rodada) {
        const qint64 l = linha(2, "-150.0000", kData);
        EstacaoTeste a, b;
        // Both stations count down and wait here, so neither starts its reversal before the other
        // is ready.
        std::latch largada(2);
        ResultadoEstornoCaixa ra{}, rb{};
        a.inicia([&] {
            largada.arrive_and_wait();
            ra = EstornaLinhaCaixa(l).resultado;
        });
        b.inicia([&] {
            largada.arrive_and_wait();
            rb = EstornaLinhaCaixa(l).resultado;
        });
        // The results are written by the stations through references, so they may be read only
        // after both have finished.
        a.espera();
        b.espera();
        // One station must win and the other must be told that the line is already reversed; equal
        // results would mean two reversals or none.
        EXPECT_NE(ra, rb) << rodada;
        // Two reversals would leave +150.00 and none would leave -150.00.
        EXPECT_EQ(somaConta(2), 0) << rodada;
    }
    livroConsistente();
}

TEST_F(EstornoCaixa_, UmaFalhaDepoisDaEntradaNaoDeixaNada) {
    const qint64 l = linha(2, "-150.0000", kData);
    const int entradas = contagem("entradas");
    // The hook throws from inside the reversal, once it has begun to write, so the checks below
    // show whether the work is undone as a whole.
    AoGravarEntrada = [](qint64) { throw db::Erro(QStringLiteral("falha injetada"), {}, {}); };
    EXPECT_THROW(EstornaLinhaCaixa(l), db::Erro);
    // Removed before the line is tried again, or the second attempt would fail in the same way.
    AoGravarEntrada = nullptr;
    EXPECT_EQ(contagem("entradas"), entradas);
    // Only the original line is there: no half of a pair remains.
    EXPECT_EQ(contagem("caixa_nova"), 1);
    // Not marked either: it can still be reversed.
    EXPECT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::Estornado);
    livroConsistente();
}

}  // namespace
