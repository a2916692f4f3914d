// Buying a title back against the test database: the pair into account 1 and into
// another account, a part with its remainder, every refusal writing nothing, two
// workstations at once and one after the other, the late-interest question after the
// commit, and a failing statement rolling everything back. After every step each entry
// has its one cash line.
#include "recompra.h"

#include "datas.h"
#include "formatos.h"
#include "lancamentos.h"
#include "planilha_modelo.h"
#include "titulo_detalhe_teste.h"

#include <QSqlQuery>
#include <functional>
#include <latch>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Checks a repurchase from the request typed in the window to the rows it leaves in digitacao,
// entradas and caixa_nova. GravaRecompra is called directly for the stored result and the refusal
// code, and Recompra for the click around it: confirmation, messages, focus and the offer of late
// interest. Most tests change one title, call one of the two, and compare a snapshot of the title
// and row counts or check the ledger. The connection is a global that the tests may switch to a
// second session, so it must be set back before the next one.
class RecompraTest : public TituloDetalheBanco {
protected:
    void SetUp() override {
        TituloDetalheBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        for (const char* t : {"caixa_nova", "entradas"}) executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Dropped before the title is altered: a trigger left by an earlier test would refuse that
        // update.
        executa("DROP TRIGGER IF EXISTS recusa_digitacao");
        // Open, in account 2 (BANCO ITAU), R$ 1.000,00, due Thursday 05/03/2026.
        altera("valor = 1000", {});
    }
    void TearDown() override {
        // Without a connection there is nothing to drop, and a failing drop is swallowed so that
        // the steps below still run.
        if (!strConn().isEmpty()) {
            try {
                executa("DROP TRIGGER IF EXISTS recusa_digitacao");
            } catch (...) {
            }
        }
        // A fatal check can leave a test while the global still points to the other workstation's
        // session, so it is put back here and not only in the test.
        quelvar::strConn = strConn();
        TituloDetalheBanco::TearDown();
    }

    // The other workstation's connection: the same server, another session.
    static QString outraEstacao() { return strConn() + QStringLiteral(";"); }

    // What the window shows for the title, with the repurchase area filled in.
    static PedidoRecompra pedido(bool total, const QString& valor, std::optional<qint64> credito = 3) {
        PedidoRecompra p;
        p.digitacao_id = kTitulo;
        p.total = total;
        p.valorRecompra = valor;
        // The posting date differs from both the workstation's 12/03 and the server's 10/03, so a
        // stored date shows which of the three was used.
        p.dataLancamento = QStringLiteral("13/03/2026");
        p.contaCredito = credito;
        p.contaVinculo = kContaItau;
        p.esp = 3;
        // Amounts, dates and rates are texts as the window shows them, so each test also covers
        // their parsing, including the decimal comma.
        p.valorTitulo = QStringLiteral("R$ 1.000,00");
        p.vencimento = QStringLiteral("05/03/2026");
        p.docto = QStringLiteral("NF-123/1");
        p.sacado = QStringLiteral("MERCADO DELTA LTDA");
        p.banco = QStringLiteral("237");
        p.agencia = QStringLiteral("1234");
        p.cmp = QStringLiteral("018");
        p.mora = QStringLiteral("4,5");
        p.desconto = QStringLiteral("12,5");
        p.custodia = QStringLiteral("3,25");
        p.emissao = QStringLiteral("20/02/2026");
        return p;
    }

    // The table name is joined into the statement because a table name cannot be bound as a
    // parameter; callers pass literals.
    static qint64 linhas(const char* tabela) {
        return db::escalar(strConn(), QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabela)).toLongLong();
    }
    // Every entry has exactly one cash line in its account, and the lines sum to the
    // entries turned round in account 1.
    static void razaoFecha() {
        // Counts the entries that have no line, several lines, or a line in another account; 0
        // means that each entry is matched once.
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas e WHERE (SELECT COUNT(*) FROM caixa_nova c "
                                         "WHERE c.entrada_id = e.entrada_id AND c.conta_id = e.conta_id) <> 1")
                      .toInt(),
                  0);
        // With one line for each entry already checked, equal totals mean that no cash line is
        // left without an entry.
        EXPECT_EQ(linhas("entradas"), linhas("caixa_nova"));
        // In account 1 the line carries the opposite sign of its entry: an entry of 400 has a line
        // of -400 there and of 400 in another account.
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas e JOIN caixa_nova c ON c.entrada_id = "
                                         "e.entrada_id WHERE c.valor <> IF(e.conta_id = 1, -e.valor, e.valor)")
                      .toInt(),
                  0);
    }
    // The title's state columns and the row counts, to compare before and after.
    static QString estado() {
        // NULL columns become empty texts, so a settlement date that appears changes the snapshot.
        // A title that does not exist contributes no columns, leaving the counts alone.
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT baixado, tipo_baixa, recompra, conta_id, baixa, data_tr, fechado, "
                                   "substituido_parcialmente FROM digitacao WHERE digitacao_id = ?",
                                   {kTitulo});
        QStringList r;
        if (q.next())
            for (int i = 0; i < 8; ++i) r << q.value(i).toString();
        // The counts reveal what the title's own columns cannot: a remainder title added, or an
        // entry or cash line left behind.
        r << QString::number(linhas("digitacao")) << QString::number(linhas("entradas"))
          << QString::number(linhas("caixa_nova"));
        return r.join(u'|');
    }
};

TEST_F(RecompraTest, TotalIntoAccountOneAndAnotherAccount) {
    // The same 1000 leaves account 1 as -1000 and goes into account 3 as 1000.
    const struct {
        qint64 conta;
        double linha;
    } casos[] = {{1, -1000}, {3, 1000}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        // The loop reuses one title, so the postings of the previous pass go first; otherwise the
        // ledger check would mix the two passes.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        // Undoes the previous repurchase, including the account, which it had moved from the
        // linked one to the credit account.
        altera("baixado = 0, baixa = NULL, tipo_baixa = 0, recompra = 0, conta_id = ?, data_tr = '2026-03-03'",
               {kContaItau});
        const RecompraGravada g = GravaRecompra(pedido(true, "R$ 1.000,00", c.conta), estacao());
        ASSERT_EQ(g.recusa, RecusaRecompra::Nenhuma);
        // Buying the whole title leaves no remainder, which is reported as id 0.
        EXPECT_EQ(g.restante_id, 0);
        QSqlQuery e = db::executar(strConn(),
                                   "SELECT historico_id, valor, manual, vencimento, docto, conta_id, data_lanc, "
                                   "digitacao_id FROM entradas WHERE entrada_id = ?",
                                   {g.entrada_id});
        ASSERT_TRUE(e.next());
        EXPECT_EQ(e.value(0).toInt(), 25);
        EXPECT_DOUBLE_EQ(e.value(1).toDouble(), 1000);  // unsigned in either account
        EXPECT_EQ(e.value(2).toInt(), 0);
        // The entry keeps the title's due date of 05/03, while its posting date below is the 13/03
        // typed in the window.
        EXPECT_EQ(e.value(3).toDate(), QDate(2026, 3, 5));
        EXPECT_EQ(e.value(4).toString(), "NF-123/1");
        EXPECT_EQ(e.value(5).toLongLong(), c.conta);
        EXPECT_EQ(e.value(6).toDate(), QDate(2026, 3, 13));
        // Entry and line name the title: its reversal books back what was paid.
        EXPECT_EQ(e.value(7).toLongLong(), kTitulo);
        QSqlQuery l = db::executar(strConn(), "SELECT valor, conta_id, data_lanc, digitacao_id, observacoes FROM "
                                              "caixa_nova WHERE entrada_id = ?",
                                   {g.entrada_id});
        ASSERT_TRUE(l.next());
        EXPECT_DOUBLE_EQ(l.value(0).toDouble(), c.linha);
        EXPECT_EQ(l.value(1).toLongLong(), c.conta);
        EXPECT_EQ(l.value(2).toDate(), QDate(2026, 3, 13));
        EXPECT_EQ(l.value(3).toLongLong(), kTitulo);
        EXPECT_TRUE(l.value(4).isNull());
        QSqlQuery t = db::executar(strConn(),
                                   "SELECT tipo_baixa, recompra, baixado, conta_id, baixa, data_tr, fechado, "
                                   "substituido_parcialmente FROM digitacao WHERE digitacao_id = ?",
                                   {kTitulo});
        ASSERT_TRUE(t.next());
        EXPECT_EQ(t.value(0).toInt(), 3);
        EXPECT_EQ(t.value(1).toInt(), 1);
        EXPECT_EQ(t.value(2).toInt(), 1);
        // The title follows the money: it leaves the account it was linked to and takes the credit
        // account.
        EXPECT_EQ(t.value(3).toLongLong(), c.conta);
        // The settlement date is the posting date typed, not the workstation's date passed to
        // GravaRecompra.
        EXPECT_EQ(t.value(4).toDate(), QDate(2026, 3, 13));
        EXPECT_EQ(t.value(5).toDate(), QDate(2026, 3, 13));
        EXPECT_EQ(t.value(7).toInt(), 0);
        // Still a single title: a total repurchase must not insert another.
        EXPECT_EQ(linhas("digitacao"), 1);
        razaoFecha();
    }
}

TEST_F(RecompraTest, PartLeavesARemainderTitle) {
    // The value box shows R$ 1.000,00; the operation is still open, so it could be typed.
    const RecompraGravada g = GravaRecompra(pedido(false, "R$ 400,00", 1), estacao());
    ASSERT_EQ(g.recusa, RecusaRecompra::Nenhuma);
    ASSERT_GT(g.restante_id, 0);
    // Only the part bought is posted: 400 of the 1000, negative because the credit goes to account
    // 1.
    EXPECT_DOUBLE_EQ(db::escalar(strConn(), "SELECT valor FROM caixa_nova").toDouble(), -400);
    EXPECT_DOUBLE_EQ(db::escalar(strConn(), "SELECT valor FROM entradas").toDouble(), 400);

    // The value is cast to text so that the stored decimal is compared digit by digit, without
    // rounding through a double.
    QSqlQuery r = db::executar(
        strConn(),
        "SELECT CAST(valor AS CHAR), docto, vencimento, esp, operacao_id, substituto, fechado, baixado, conta_id, "
        "observacao, cli_id, cnpj_cpf, data_digitacao, banco, agencia, cmp, mora, desconto, custodia, emissao, "
        "excluido, sequecial, baixa, data_tr, nosso_numero, tipo_baixa FROM digitacao WHERE digitacao_id = ?",
        {g.restante_id});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toString(), "600.0000");
    EXPECT_EQ(r.value(1).toString(), "NF-123/1");
    EXPECT_EQ(r.value(2).toDate(), QDate(2026, 3, 5));
    EXPECT_EQ(r.value(3).toInt(), 3);
    EXPECT_EQ(r.value(4).toLongLong(), kOperacao);
    // The remainder is marked as a substitute here, and the original as partly substituted further
    // down; the two marks together tell the titles of a split apart.
    EXPECT_EQ(r.value(5).toInt(), 1);
    EXPECT_EQ(r.value(6).toInt(), 1);
    EXPECT_EQ(r.value(7).toInt(), 0);
    EXPECT_EQ(r.value(8).toLongLong(), kContaItau);  // the linked account
    // The note quotes the title's value first and the amount bought second, both formatted as
    // currency.
    EXPECT_EQ(r.value(9).toString(), "RESTANTE DA RECOMPRA PARCIAL (R$ 1.000,00) - (R$ 400,00).");
    EXPECT_EQ(r.value(10).toLongLong(), 2);
    EXPECT_EQ(r.value(11).toLongLong(), kDelta);
    // The typing date is the workstation's 12/03, unlike the settlement of the original, which
    // takes the posting date.
    EXPECT_EQ(r.value(12).toDate(), estacao());
    EXPECT_EQ(r.value(13).toString(), "237");
    EXPECT_EQ(r.value(14).toString(), "1234");
    EXPECT_EQ(r.value(15).toString(), "018");
    // The window's "4,5" has to arrive as 4.5; the two rates that follow go through the same
    // conversion.
    EXPECT_DOUBLE_EQ(r.value(16).toDouble(), 4.5);
    EXPECT_DOUBLE_EQ(r.value(17).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(r.value(18).toDouble(), 3.25);
    EXPECT_EQ(r.value(19).toDate(), QDate(2026, 2, 20));
    EXPECT_EQ(r.value(20).toInt(), 0);
    EXPECT_EQ(r.value(21).toInt(), 0);
    // The remainder starts as an open title, so it must not inherit the settlement or transaction
    // date that the original receives.
    EXPECT_TRUE(r.value(22).isNull());
    EXPECT_TRUE(r.value(23).isNull());
    EXPECT_TRUE(r.value(24).isNull());
    EXPECT_EQ(r.value(25).toInt(), 0);

    QSqlQuery t = db::executar(strConn(),
                               "SELECT fechado, substituido_parcialmente, tipo_baixa, recompra, baixado, conta_id, "
                               "CAST(valor AS CHAR) FROM digitacao WHERE digitacao_id = ?",
                               {kTitulo});
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toInt(), 1);
    EXPECT_EQ(t.value(1).toInt(), 1);
    EXPECT_EQ(t.value(2).toInt(), 3);
    EXPECT_EQ(t.value(3).toInt(), 1);
    EXPECT_EQ(t.value(4).toInt(), 1);
    EXPECT_EQ(t.value(5).toLongLong(), 1);  // the credit account
    // The original keeps its full value of 1000 although 400 was bought; it is settled, and the
    // open 600 lives in the remainder title.
    EXPECT_EQ(t.value(6).toString(), "1000.0000");
    razaoFecha();
}

// The remainder is the stored value less the amount, whatever the value box was made to say.
TEST_F(RecompraTest, RemainderComesFromTheStoredValue) {
    // An amount typed without the currency sign or decimals is accepted as well.
    PedidoRecompra p = pedido(false, "400");
    p.valorTitulo = QStringLiteral("R$ 5.000,00");
    const RecompraGravada g = GravaRecompra(p, estacao());
    ASSERT_EQ(g.recusa, RecusaRecompra::Nenhuma);
    QSqlQuery r = db::executar(strConn(), "SELECT CAST(valor AS CHAR), observacao FROM digitacao WHERE digitacao_id = ?",
                               {g.restante_id});
    ASSERT_TRUE(r.next());
    // 1000 stored less 400 is 600; taking the 5000 of the box would have given 4600.
    EXPECT_EQ(r.value(0).toString(), "600.0000");
    // The note, in contrast, quotes the box as shown, so its figures need not add up to the
    // remainder.
    EXPECT_EQ(r.value(1).toString(), "RESTANTE DA RECOMPRA PARCIAL (R$ 5.000,00) - (R$ 400,00).");
}

TEST_F(RecompraTest, EveryRefusalWritesNothing) {
    // Each case spoils one thing, either in the request or in the stored title. The limits are
    // tight: an amount below 1 is refused without any message, and a part must be smaller than the
    // title, so 1000 is refused as well as 1000,01. A missing or deleted title gets the same
    // answer as a settled one.
    const struct {
        const char* caso;
        std::function<void(PedidoRecompra&)> prepara;
        RecusaRecompra recusa;
        QString mensagem;  // empty: none shown
        QString titulo;
        FocoRecompra foco;
    } casos[] = {
        {"empty amount", [](PedidoRecompra& p) { p.valorRecompra.clear(); }, RecusaRecompra::SemValor,
         "Entre com o valor da recompra", "Erro!", FocoRecompra::Valor},
        {"amount that is no number", [](PedidoRecompra& p) { p.valorRecompra = ",,"; }, RecusaRecompra::SemValor,
         "Entre com o valor da recompra", "Erro!", FocoRecompra::Valor},
        {"R$ 0,50", [](PedidoRecompra& p) { p.valorRecompra = "0,50"; }, RecusaRecompra::ValorMenorQueUm, "", "",
         FocoRecompra::Nenhum},
        {"negative amount", [](PedidoRecompra& p) { p.valorRecompra = "-400"; }, RecusaRecompra::ValorMenorQueUm, "",
         "", FocoRecompra::Nenhum},
        {"posting date that is no date", [](PedidoRecompra& p) { p.dataLancamento = "31/02/2026"; },
         RecusaRecompra::DataInvalida, "Data do lançamento inválida.", "Erro!", FocoRecompra::Nenhum},
        {"already settled",
         [](PedidoRecompra&) { altera("baixado = 1, baixa = '2026-03-09', tipo_baixa = 1", {}); },
         RecusaRecompra::Negada, "Impossível realizar sua requisição!\r\nO título está com informações de baixa",
         "Operação Negada", FocoRecompra::Nenhum},
        {"settled by a return file", [](PedidoRecompra&) { altera("baixado = 5", {}); }, RecusaRecompra::Negada,
         "Impossível realizar sua requisição!\r\nO título está com informações de baixa", "Operação Negada",
         FocoRecompra::Nenhum},
        {"deleted", [](PedidoRecompra&) { altera("excluido = 1", {}); }, RecusaRecompra::Negada,
         "Impossível realizar sua requisição!\r\nO título está com informações de baixa", "Operação Negada",
         FocoRecompra::Nenhum},
        {"total without a credit account", [](PedidoRecompra& p) { p.total = true, p.contaCredito.reset(); },
         RecusaRecompra::SemContaCredito, "Selecione uma conta.", "Atenção!", FocoRecompra::ContaCredito},
        {"part without a credit account", [](PedidoRecompra& p) { p.contaCredito.reset(); },
         RecusaRecompra::SemContaCredito, "Selecione uma conta.", "Atenção!", FocoRecompra::ContaCredito},
        {"part without a linked account", [](PedidoRecompra& p) { p.contaVinculo.reset(); },
         RecusaRecompra::SemContaVinculo, "Selecione uma conta de vínculo no Título", "Atenção!",
         FocoRecompra::Nenhum},
        {"part without a kind", [](PedidoRecompra& p) { p.esp.reset(); }, RecusaRecompra::SemEspecie,
         "Selecione a espécie do título.", "Atenção!", FocoRecompra::Nenhum},
        {"part of the whole value", [](PedidoRecompra& p) { p.valorRecompra = "R$ 1.000,00"; },
         RecusaRecompra::ValorSuperior, "O valor da recompra é superior ao valor do título!", "Atenção!",
         FocoRecompra::Valor},
        {"part above the value", [](PedidoRecompra& p) { p.valorRecompra = "1000,01"; },
         RecusaRecompra::ValorSuperior, "O valor da recompra é superior ao valor do título!", "Atenção!",
         FocoRecompra::Valor},
        {"title that does not exist", [](PedidoRecompra& p) { p.digitacao_id = 42; }, RecusaRecompra::Negada,
         "Impossível realizar sua requisição!\r\nO título está com informações de baixa", "Operação Negada",
         FocoRecompra::Nenhum},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Reopens the title, since an earlier case may have settled or deleted it. This has to run
        // before the case makes its own change.
        altera("baixado = 0, baixa = NULL, tipo_baixa = 0, excluido = 0", {});
        PedidoRecompra p = pedido(false, "R$ 400,00");
        c.prepara(p);
        // Taken after the case's own change, so a difference found later can come only from the
        // repurchase.
        const QString antes = estado();
        EXPECT_EQ(GravaRecompra(p, estacao()).recusa, c.recusa);
        EXPECT_EQ(estado(), antes);

        // The click: the message, the focus, and no confirmation asked when the box is wrong.
        prompter_.mensagens.clear();
        // The callback that would open the late interest fails the test if it runs, since a
        // refused repurchase must not offer interest.
        const FimRecompra f = Recompra(p, estacao(), [](qint64, qint64, const QDate&) { FAIL(); });
        EXPECT_FALSE(f.feita);
        EXPECT_EQ(f.foco, c.foco);
        EXPECT_EQ(estado(), antes);
        QStringList vistas;
        for (const MensagemMostrada& m : prompter_.mensagens) vistas << m.texto;
        // These two refusals come after the user has confirmed; the others are found beforehand,
        // so the question is not asked.
        const bool noBanco = c.recusa == RecusaRecompra::Negada || c.recusa == RecusaRecompra::ValorSuperior;
        QStringList esperadas;
        if (noBanco) esperadas << "Deseja Realmente Efetivar a Recompra?";
        if (!c.mensagem.isEmpty()) esperadas << c.mensagem;
        // The full list is compared, so an extra message fails too. For an amount below 1 the list
        // must be empty.
        EXPECT_EQ(vistas, esperadas);
        if (!c.mensagem.isEmpty()) {
            // last() on an empty list is undefined, so the test stops here if no message was
            // recorded.
            ASSERT_FALSE(prompter_.mensagens.isEmpty());
            EXPECT_EQ(prompter_.mensagens.last().titulo, c.titulo);
        }
    }
    razaoFecha();
}

TEST_F(RecompraTest, AnswerNoToTheConfirmationWritesNothing) {
    const QString antes = estado();
    prompter_.respostas.enqueue(Resposta::No);
    // The callback may be empty because a No ends the click long before interest could be offered.
    const FimRecompra f = Recompra(pedido(true, "R$ 1.000,00"), estacao(), {});
    EXPECT_FALSE(f.feita);
    EXPECT_EQ(estado(), antes);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Recompra Titulo Vencido");
    // The No must come from a question that offers it, with the Yes and No buttons.
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
}

TEST_F(RecompraTest, TwoWorkstationsAtOnceRepurchaseOnce) {
    // The order in which the two threads reach the title varies from run to run, so several rounds
    // give both the part and the total a chance to win.
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        // Removes the remainder that a round won by the part left behind; the count of titles
        // below depends on it.
        executa("DELETE FROM digitacao WHERE digitacao_id <> ?", {kTitulo});
        altera("baixado = 0, baixa = NULL, tipo_baixa = 0, fechado = 1, substituido_parcialmente = 0", {});
        // Holds both threads until the second one arrives, so that neither finishes before the
        // other has started.
        std::latch largada(2);
        RecusaRecompra a{}, b{};
        QString falhaA, falhaB;
        // Each thread has a connection of its own.
        auto corre = [&](bool total, RecusaRecompra& r, QString& falha) {
            largada.arrive_and_wait();
            // An exception leaving a thread function would end the whole process, so its text is
            // kept and checked after the join.
            try {
                r = GravaRecompra(pedido(total, total ? "R$ 1.000,00" : "R$ 400,00"), estacao()).recusa;
            } catch (const db::Erro& e) {
                falha = e.texto();
            }
            // A Qt SQL connection may be used only in the thread that created it, so each thread
            // closes its own before it ends.
            db::fecharConexoes();
        };
        // One buys a part, the other the whole title.
        std::thread ta(corre, false, std::ref(a), std::ref(falhaA));
        std::thread tb(corre, true, std::ref(b), std::ref(falhaB));
        // Both joins must come before the results are read, and before the variables that the
        // lambda refers to go out of scope.
        ta.join();
        tb.join();
        // The loser must get an ordinary refusal; a database error such as a deadlock would show
        // up here.
        ASSERT_TRUE(falhaA.isEmpty()) << falhaA.toStdString();
        ASSERT_TRUE(falhaB.isEmpty()) << falhaB.toStdString();
        // Each comparison counts as 0 or 1, so the sum is the number of repurchases that went
        // through.
        EXPECT_EQ((a == RecusaRecompra::Nenhuma) + (b == RecusaRecompra::Nenhuma), 1);
        // Picks the result of the thread that lost and expects the refusal given to a settled
        // title.
        EXPECT_EQ(a == RecusaRecompra::Nenhuma ? b : a, RecusaRecompra::Negada);
        EXPECT_EQ(linhas("entradas"), 1);
        // If the part won there are two titles, the original and the remainder; if the total won
        // there is one.
        EXPECT_EQ(linhas("digitacao"), a == RecusaRecompra::Nenhuma ? 2 : 1);
        razaoFecha();
    }
}

// Both windows loaded the title open; the other workstation bought it back first.
TEST_F(RecompraTest, StaleWindowAfterTheOthersRepurchase) {
    const struct {
        const char* caso;
        bool primeiraTotal, segundaTotal;
    } casos[] = {{"total twice", true, true}, {"part twice", false, false}, {"part, then total", false, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        executa("DELETE FROM digitacao WHERE digitacao_id <> ?", {kTitulo});
        altera("baixado = 0, baixa = NULL, tipo_baixa = 0, substituido_parcialmente = 0", {});
        // GravaRecompra takes no connection argument, so switching the global is what makes the
        // first repurchase come from the other session.
        quelvar::strConn = outraEstacao();
        ASSERT_EQ(GravaRecompra(pedido(c.primeiraTotal, c.primeiraTotal ? "R$ 1.000,00" : "400"), estacao()).recusa,
                  RecusaRecompra::Nenhuma);
        quelvar::strConn = strConn();
        // The snapshot already includes the first repurchase, so it shows whether the second one
        // adds or changes anything.
        const QString antes = estado();
        EXPECT_EQ(GravaRecompra(pedido(c.segundaTotal, c.segundaTotal ? "R$ 1.000,00" : "400"), estacao()).recusa,
                  RecusaRecompra::Negada);
        EXPECT_EQ(estado(), antes);
        EXPECT_EQ(linhas("entradas"), 1);
        // The number of titles depends on the first repurchase alone: a part leaves its remainder,
        // and the refused second attempt adds none.
        EXPECT_EQ(linhas("digitacao"), c.primeiraTotal ? 1 : 2);
        razaoFecha();
    }
}

TEST_F(RecompraTest, LateInterestIsOfferedAfterTheCommit) {
    // Overdue is measured against the workstation's date, 12/03, and not the posting date: a title
    // due on 12/03 brings no question although it is posted on 13/03.
    const struct {
        const char* caso;
        QString vencimento;
        std::optional<Resposta> resposta;  // none: no question
    } casos[] = {
        {"overdue, Yes", "05/03/2026", Resposta::Yes},
        {"overdue, No", "05/03/2026", Resposta::No},
        {"due today", "12/03/2026", std::nullopt},
        {"due tomorrow", "13/03/2026", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The stored due date and the text of the window are set alike, so the case does not
        // depend on which one is consulted.
        altera("baixado = 0, baixa = NULL, tipo_baixa = 0, vencimento = ?",
               {QVariant(lerDataDigitada(c.vencimento))});
        PedidoRecompra p = pedido(true, "R$ 1.000,00");
        p.vencimento = c.vencimento;
        prompter_.mensagens.clear();
        prompter_.respostas.clear();
        // Answers are used in the order queued: the first confirms the repurchase, the second, if
        // there is one, replies to the interest question.
        prompter_.respostas.enqueue(Resposta::Yes);
        if (c.resposta) prompter_.respostas.enqueue(*c.resposta);
        QList<QVariantList> aberturas;
        // Starts at -1, a value the query does not give, so a callback that did not run is told
        // apart from a title seen as open.
        int baixadoVistoDeFora = -1;
        const FimRecompra f = Recompra(p, estacao(), [&](qint64 id, qint64 conta, const QDate& data) {
            aberturas.append({id, conta, data});
            // Committed: another workstation already sees the title settled.
            const QString outra = outraEstacao();
            // Another session does not see uncommitted changes at MySQL's default isolation level,
            // so reading 1 here shows that the commit came before the callback.
            baixadoVistoDeFora =
                db::escalar(outra, "SELECT baixado FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toInt();
        });
        EXPECT_TRUE(f.feita);
        QStringList vistas;
        for (const MensagemMostrada& m : prompter_.mensagens) vistas << m.texto;
        QStringList esperadas{"Deseja Realmente Efetivar a Recompra?"};
        if (c.resposta)
            esperadas << "O título NF-123/1 do sacado: MERCADO DELTA LTDA está vencido, deseja incidir mora sobre o "
                         "título?";
        // The success message comes last, after the interest question, and appears whatever the
        // answer was.
        esperadas << "Recompra Realizada com Sucesso!";
        EXPECT_EQ(vistas, esperadas);
        if (c.resposta == Resposta::Yes) {
            ASSERT_EQ(aberturas.size(), 1);
            // The callback gets the title, the credit account and the posting date, in that order.
            EXPECT_EQ(aberturas[0], (QVariantList{kTitulo, 3, QDate(2026, 3, 13)}));
            EXPECT_EQ(baixadoVistoDeFora, 1);
        } else {
            EXPECT_TRUE(aberturas.isEmpty());
        }
        // Declining the interest does not undo the repurchase: the title is settled in all four
        // cases.
        EXPECT_EQ(db::escalar(strConn(), "SELECT baixado FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toInt(), 1);
    }
    // The entries are not cleared between cases, so four repurchases leave four.
    EXPECT_EQ(linhas("entradas"), 4);
    razaoFecha();
}

// A statement refused half-way: the pair already inserted goes back with it.
TEST_F(RecompraTest, AFailureRollsTheWholeRepurchaseBack) {
    // The trigger stops updates only, so inserts into entradas and caixa_nova go through first and
    // have to be undone.
    executa("CREATE TRIGGER recusa_digitacao BEFORE UPDATE ON digitacao FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'");
    const QString antes = estado();
    EXPECT_THROW(GravaRecompra(pedido(false, "400"), estacao()), db::Erro);
    // The row counts in the snapshot are what show that the inserted pair is gone.
    EXPECT_EQ(estado(), antes);
    prompter_.mensagens.clear();
    // GravaRecompra lets the database error through, while Recompra turns it into a message and
    // reports that nothing was done.
    EXPECT_FALSE(Recompra(pedido(true, "R$ 1.000,00"), estacao(), {}).feita);
    EXPECT_EQ(estado(), antes);
    // The confirmation and then the error; a success message or an interest question would make
    // the count larger.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Erro");
    EXPECT_TRUE(prompter_.mensagens[1].texto.contains("recusado"));
}

}  // namespace
