// A database at version 3 taken through the version-4 step, with titles settled by hand,
// by a bank return and by repurchase, and closed operations, as the older program posted
// them: each is undone once, from one of two workstations in turn, and every account is
// back to zero; a title the older program had already left wrong is refused with its
// amounts named, or, when only the row could say, asked about.
#include "atualizacoes.h"
#include "baixa_titulos.h"
#include "estorno.h"
#include "cheque_devolvido.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "mora_recebida.h"
#include "planilha_modelo.h"
#include "programa.h"
#include "prorrogacao_estorno_teste.h"
#include "recompra.h"

#include <QSqlQuery>
#include <algorithm>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class AtualizacaoLivroTest : public DuasEstacoesBanco {
protected:
    void SetUp() override {
        DuasEstacoesBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        executa("INSERT IGNORE INTO contas (conta_id, nome, desabilitada, seq) VALUES (2, 'BANCO A', 0, 1), "
                "(3, 'BANCO B', 0, 2), (4, 'BANCO C', 0, 3), (5, 'BANCO D', 0, 4), (6, 'BANCO E', 0, 5), "
                "(7, 'BANCO F', 0, 6), (8, 'BANCO G', 0, 7), (9, 'BANCO H', 0, 8)");
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
    }
    void TearDown() override {
        instalarEncerrador({});
        DuasEstacoesBanco::TearDown();
    }

    static qint64 aberto(const QString& docto, double v, qint64 conta) {
        Titulo t;
        t.docto = docto;
        t.valor = v;
        const qint64 id = tituloAberto(t);
        executa("UPDATE digitacao SET conta_id = ? WHERE digitacao_id = ?", {conta, id});
        return id;
    }
    bool aMao(qint64 id, qint64 conta) {
        prompter_.respostas.enqueue(Resposta::Yes);
        const QString docto = valor("SELECT docto FROM digitacao WHERE digitacao_id = ?", {id}).toString();
        const double v = valor("SELECT valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble();
        const LinhaBaixaTitulos l{id, "Sim", docto, MostraValor(v), kNomeDelta, "Não", "Não", "0", {}};
        return BaixaMarcados({{l}, "12/03/2026", conta, "Títulos"}, {}).fim == FimBaixaTitulos::Baixada;
    }
    // What the older return program left: the title settled (kind 5) and its account as it
    // was, one total of the account naming no title.
    static void retornoAntigo(qint64 id, qint64 conta, double v) {
        executa("UPDATE digitacao SET baixado = 5, tipo_baixa = 5, baixa = '2026-03-12' WHERE digitacao_id = ?", {id});
        linhaAntiga(25, conta, v, 0);
    }
    // One pair as the older program wrote it; `titulo` 0 names none.
    static void linhaAntiga(int historico, qint64 conta, double v, qint64 titulo, qint64 operacao = 0) {
        executa("INSERT INTO entradas (digitacao_id, operacao_id, historico_id, valor, conta_id, data_lanc) VALUES (?, "
                "?, ?, ?, ?, '2026-03-12')",
                {titulo, operacao, historico, v, conta});
        executa("INSERT INTO caixa_nova (entrada_id, digitacao_id, operacao_id, valor, conta_id, data_lanc) VALUES "
                "(LAST_INSERT_ID(), ?, ?, ?, ?, '2026-03-12')",
                {titulo, operacao, v, conta});
    }
    // The database as version 3 held it: without the column, the mark and the index.
    static void comoVersao3() {
        executa("ALTER TABLE caixa_nova DROP INDEX uk_caixa_estorna, DROP COLUMN estorna_caixa_id, DROP INDEX "
                "idx_caixa_digitacao");
        executa("ALTER TABLE configs_empresa DROP COLUMN caixa_marco_id");
        executa("UPDATE configs_empresa SET bd_versao = 3 WHERE configs_empresa_id = 1");
    }
    // The older cash book's Delete on a line: the line marked reversed and an opposite pair
    // of history 28 naming what it named (the title stayed settled).
    static void estornoDoCaixaAntigo(qint64 caixa_id) {
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, valor, COALESCE(digitacao_id, 0) FROM caixa_nova WHERE "
                                              "caixa_id = ?",
                                   {caixa_id});
        ASSERT_TRUE(q.next());
        const qint64 conta = q.value(0).toLongLong(), titulo = q.value(2).toLongLong();
        const double v = q.value(1).toDouble();
        q.finish();
        executa("UPDATE caixa_nova SET estornado = 1 WHERE caixa_id = ?", {caixa_id});
        linhaAntiga(28, conta, -v, titulo);
    }
    static qint64 linhaDe(qint64 titulo, int historico) {
        return valor("SELECT MAX(c.caixa_id) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                     "c.digitacao_id = ? AND e.historico_id = ?",
                     {titulo, historico})
            .toLongLong();
    }
    // Reopened as the older program's reversal and returned cheque left the row.
    static void reabertoAntigo(qint64 id, qint64 conta) {
        executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL, conta_id = ? WHERE digitacao_id = ?",
                {conta, id});
    }
    // Taken to version 3 and through the steps to the current version.
    void atualiza() {
        comoVersao3();
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
        ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    }
    static bool baixado(qint64 id) {
        return valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt() != 0;
    }
    static double saldo(qint64 conta) {
        return valor("SELECT COALESCE(SUM(valor), 0) FROM caixa_nova WHERE conta_id = ?", {conta}).toDouble();
    }
    void estacao(bool b) { quelvar::strConn = b ? outraEstacao() : strConn(); }
};

TEST_F(AtualizacaoLivroTest, EachOlderSettlementAndCloseIsUndoneOnceAndDamagedTitlesAreRefused) {
    constexpr qint64 A = 2, B = 3;
    // Settled by the older program into A and B.
    const qint64 aMaoA = aberto("U-1", 1000, A);
    ASSERT_TRUE(aMao(aMaoA, A));
    const qint64 recompraB = aberto("U-2", 800, B);
    {
        PedidoRecompra p;
        p.digitacao_id = recompraB;
        p.total = true;
        p.valorRecompra = QStringLiteral("800,00");
        p.dataLancamento = QStringLiteral("12/03/2026");
        p.contaCredito = B;
        p.valorTitulo = MostraValor(800);
        p.vencimento = QStringLiteral("20/03/2026");
        p.docto = QStringLiteral("U-2");
        ASSERT_EQ(GravaRecompra(p, QDate(2026, 3, 12)).recusa, RecusaRecompra::Nenhuma);
    }
    const qint64 retornoA = aberto("U-3", 1500, A);
    retornoAntigo(retornoA, A, 1500);
    // Settled by hand when the settlement's total named no title, the title's discount
    // declined (the older settlement posted a discount only as a pair naming the title):
    // only the row says, and its value is undone from the row.
    const qint64 soRegistro = aberto("U-4", 600, A);
    executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, baixa = '2026-03-12', desconto = 50 WHERE "
            "digitacao_id = ?",
            {soRegistro});
    linhaAntiga(25, A, 600, 0);
    // Operations closed: one as it stands, one whose close line the cash book reversed.
    linhaAntiga(1, 1, 950, 0, 801);
    linhaAntiga(1, 1, 400, 0, 802);
    executa("UPDATE caixa_nova SET estornado = 1 WHERE operacao_id = 802");
    linhaAntiga(1, 1, -400, 0, 0);
    // The return into C, its reversal from the row, by hand into D, the late interest 30
    // into C: amounts in two accounts.
    const qint64 linha2 = aberto("U-5", 1500, 4);
    linhaAntiga(28, 4, -1500, linha2);
    linhaAntiga(25, 5, 1500, linha2);
    linhaAntiga(13, 4, 30, linha2);
    executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, conta_id = 5 WHERE digitacao_id = ?", {linha2});
    // By hand into D and reversed, then the older return into C: the row still names D.
    const qint64 linha3 = aberto("U-6", 700, 5);
    linhaAntiga(25, 5, 700, linha3);
    linhaAntiga(28, 5, -700, linha3);
    retornoAntigo(linha3, 4, 700);

    comoVersao3();
    {
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
    }
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);

    bool b = false;
    for (const qint64 id : {aMaoA, recompraB, soRegistro}) {
        estacao(b = !b);
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::Feito) << id;
    }
    // The older return left only the row: asked, with the account and the amounts named.
    estacao(b = !b);
    QString pergunta;
    ASSERT_EQ(EstornaBaixa({retornoA, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    EXPECT_TRUE(pergunta.contains("conta 2 (BANCO A)") && pergunta.contains("R$ 1.500,00")) << pergunta.toStdString();
    estacao(b = !b);
    EXPECT_EQ(EstornaBaixa({retornoA, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    estacao(b = !b);
    EXPECT_EQ(EstornaFechamentoAntigo(801, QDate(2026, 3, 16), QString()).fim, FimEstornoOperacaoAntiga::Feito);
    EXPECT_EQ(saldo(A), 0);
    EXPECT_EQ(saldo(B), 0);
    EXPECT_EQ(saldo(1), 0);

    // Closed again and reopened under the new rules: its live line reversed, the older
    // lines stay booked back.
    estacao(b = !b);
    LancaNoCaixa(1, 801, Moeda::deDouble(950), QDate(2026, 3, 17), QString());
    const QList<LinhaViva> fechamento = LinhasVivasDaOperacao(801);
    ASSERT_EQ(fechamento.size(), 1);
    EstornaLinha(fechamento[0].caixa_id);
    EXPECT_EQ(saldo(1), 0);

    // Once only: a second undo of each writes nothing.
    const qint64 linhas = contaLinhas("caixa_nova");
    estacao(b = !b);
    for (const qint64 id : {aMaoA, recompraB, soRegistro, retornoA})
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado) << id;
    const EstornoOperacaoAntiga outra = EstornaFechamentoAntigo(801, QDate(2026, 3, 16), QString());
    EXPECT_EQ(outra.fim, FimEstornoOperacaoAntiga::Feito);
    EXPECT_EQ(outra.liquido, Moeda{});
    // The close the cash book had reversed is refused, naming what its lines hold.
    const EstornoOperacaoAntiga recusada = EstornaFechamentoAntigo(802, QDate(2026, 3, 16), QString());
    EXPECT_EQ(recusada.fim, FimEstornoOperacaoAntiga::Recusado);
    EXPECT_TRUE(recusada.mensagem.contains("R$ 400,00")) << recusada.mensagem.toStdString();
    // Amounts in two accounts: refused, each account's amounts named.
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({linha2, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    for (const char* parte : {"conta 4 (BANCO C): valor -R$ 1.500,00, mora R$ 30,00", "conta 5 (BANCO D): valor R$ 1.500,00"})
        EXPECT_TRUE(detalhe.contains(QString::fromUtf8(parte))) << detalhe.toStdString();
    // The row names D, where the older lines show a settlement and its reversal: nothing
    // says where the return put the money, and nothing is asked about D.
    EXPECT_EQ(EstornaBaixa({linha3, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    EXPECT_TRUE(detalhe.contains("conta 5 (BANCO D): valor R$ 0,00")) << detalhe.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    estacao(false);
}

// Older lines that do not show one settlement plainly: the reversal and the returned
// cheque are refused, naming the amounts per account, and nothing moves.
TEST_F(AtualizacaoLivroTest, OlderLinesOfAnyOtherShapeAreRefusedWithTheAmountsPerAccount) {
    constexpr qint64 A = 2, B = 3, C = 4, D = 5;
    // Settled by hand into A; the older cash book reversed that settlement line and the
    // title stayed settled: its lines net to zero.
    const qint64 caixaReverteu = aberto("V-1", 1000, A);
    ASSERT_TRUE(aMao(caixaReverteu, A));
    estornoDoCaixaAntigo(linhaDe(caixaReverteu, 25));
    // The older return into A while the row named B, its reversal booked back from the row
    // (B), the return into A again: B is left at -1.000.
    const qint64 sobraNegativa = aberto("V-2", 1000, B);
    retornoAntigo(sobraNegativa, A, 1000);
    linhaAntiga(28, B, -1000, sobraNegativa);
    reabertoAntigo(sobraNegativa, B);
    retornoAntigo(sobraNegativa, A, 1000);
    // A cheque settled by the older return, returned from the row's account 0, settled by
    // the return again: account 0 is left at -300.
    const qint64 sobraNaContaZero = aberto("V-3", 300, 0);
    retornoAntigo(sobraNaContaZero, A, 300);
    linhaAntiga(28, 0, -300, sobraNaContaZero);
    reabertoAntigo(sobraNaContaZero, 0);
    executa("UPDATE digitacao SET devolvido = 1 WHERE digitacao_id = ?", {sobraNaContaZero});
    retornoAntigo(sobraNaContaZero, A, 300);
    // The older return into A, its reversal from the row, by hand into A: the lines naming
    // the title net to zero and do not say which settlement stands.
    const qint64 somaZero = aberto("V-6", 600, A);
    retornoAntigo(somaZero, A, 600);
    linhaAntiga(28, A, -600, somaZero);
    reabertoAntigo(somaZero, A);
    ASSERT_TRUE(aMao(somaZero, A));
    // Settled by hand into A for 1.000, its value changed to 1.200 since.
    const qint64 outroValor = aberto("V-4", 1000, A);
    ASSERT_TRUE(aMao(outroValor, A));
    executa("UPDATE digitacao SET valor = 1200 WHERE digitacao_id = ?", {outroValor});
    atualiza();

    const struct {
        const char* caso;
        qint64 id;
        std::vector<const char*> detalhe;
    } casos[] = {
        {"a line the older cash book reversed", caixaReverteu,
         {"Um lançamento deste título, anterior à atualização do sistema, já foi estornado no livro caixa: nada foi "
          "gravado. Lançado por conta: conta 2 (BANCO A): valor R$ 0,00, mora R$ 0,00, desconto R$ 0,00."}},
        {"a remainder of the wrong sign", sobraNegativa,
         {"os seus lançamentos não dizem o que estornar: nada foi gravado.",
          "conta 3 (BANCO B): valor -R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00."}},
        {"a remainder in account 0", sobraNaContaZero, {"não dizem o que estornar", "conta 0", "valor -R$ 300,00"}},
        {"lines that net to zero", somaZero,
         {"não dizem o que estornar", "conta 2 (BANCO A): valor R$ 0,00, mora R$ 0,00, desconto R$ 0,00."}},
        {"a remainder that is not what the settlement posts", outroValor,
         {"não dizem o que estornar", "conta 2 (BANCO A): valor R$ 1.000,00"}},
    };
    bool b = false;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 linhas = contaLinhas("caixa_nova");
        const double saldos[] = {saldo(0), saldo(A), saldo(B), saldo(C), saldo(D)};
        estacao(b = !b);
        QString detalhe;
        EXPECT_EQ(EstornaBaixa({c.id, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
        for (const char* parte : c.detalhe)
            EXPECT_TRUE(detalhe.contains(QString::fromUtf8(parte))) << detalhe.toStdString();
        // The returned cheque reads the same lines and refuses the same way.
        QString devolvido;
        estacao(b = !b);
        EXPECT_EQ(DevolveCheque({c.id, QDate(2026, 3, 16), QString()}, &devolvido), FimEstorno::Antigo);
        EXPECT_EQ(devolvido, detalhe);
        estacao(false);
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        const double depois[] = {saldo(0), saldo(A), saldo(B), saldo(C), saldo(D)};
        EXPECT_TRUE(std::equal(std::begin(saldos), std::end(saldos), std::begin(depois)));
        EXPECT_TRUE(baixado(c.id));
    }
}

// Late interest received after the upgrade for a title settled before it: posted into the
// account that holds the settlement, never account 0 nor that of a leftover reversal,
// whatever account the window was given; booked back once by the reversal and the
// returned cheque.
TEST_F(AtualizacaoLivroTest, LateInterestAfterTheUpgradeGoesWhereTheOlderSettlementIsAndComesBackOnce) {
    constexpr qint64 E = 6, F = 7, G = 8, H = 9;
    // Settled by hand when the settlement's total named no title: the row says E (F). Once
    // for the reversal, once for the cheque.
    const auto soPeloRegistro = [](const char* docto, qint64 conta) {
        const qint64 id = aberto(docto, 600, conta);
        executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, baixa = '2026-03-12' WHERE digitacao_id = ?", {id});
        linhaAntiga(25, conta, 600, 0);
        return id;
    };
    const qint64 paraEstornar = soPeloRegistro("M-1", E);
    const qint64 paraDevolver = soPeloRegistro("M-2", F);
    // Settled by hand when no line named the title, the row naming no account.
    const qint64 semConta = aberto("M-3", 400, 0);
    executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, baixa = '2026-03-12' WHERE digitacao_id = ?", {semConta});
    // The leftover -1.000 of a reversal from the row in G, the money in H.
    const qint64 sobra = aberto("M-4", 1000, G);
    retornoAntigo(sobra, H, 1000);
    linhaAntiga(28, G, -1000, sobra);
    reabertoAntigo(sobra, G);
    retornoAntigo(sobra, H, 1000);
    // By the older return, the row naming H: asked about.
    const qint64 doRetorno = aberto("M-5", 500, H);
    retornoAntigo(doRetorno, H, 500);
    atualiza();

    const auto mora = [](qint64 id, const QString& confirmado = {}, QString* detalhe = nullptr) {
        // The window is given account 1, whatever the settlement's.
        const PagamentoMora p{id, Moeda::deDouble(30), QDate(2026, 3, 13), QStringLiteral("mora")};
        return RegistraMoraRecebida(p, detalhe, confirmado);
    };
    const auto contaDaMora = [this](qint64 id) { return linhaDe(id, 13) ? valor("SELECT conta_id FROM caixa_nova WHERE caixa_id = ?", {linhaDe(id, 13)}).toLongLong() : -1; };

    estacao(true);
    ASSERT_EQ(mora(paraEstornar), ResultadoMora::Gravada);
    ASSERT_EQ(mora(paraDevolver), ResultadoMora::Gravada);
    estacao(false);
    EXPECT_EQ(contaDaMora(paraEstornar), E);
    EXPECT_EQ(contaDaMora(paraDevolver), F);
    EXPECT_EQ(EstornaBaixa({paraEstornar, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    estacao(true);
    EXPECT_EQ(DevolveCheque({paraDevolver, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    estacao(false);
    // The late interest came back once: out of the live line, not again from the row.
    EXPECT_EQ(saldo(E), 0);
    EXPECT_EQ(saldo(F), 0);

    // Nothing shows where the settlement is: refused, nothing written.
    const qint64 linhas = contaLinhas("caixa_nova");
    for (const qint64 id : {semConta, sobra}) {
        SCOPED_TRACE(id);
        QString detalhe;
        EXPECT_EQ(mora(id, {}, &detalhe), ResultadoMora::Antigo);
        EXPECT_TRUE(detalhe.endsWith(QStringLiteral("."))) << detalhe.toStdString();
        EXPECT_TRUE(detalhe.contains(QStringLiteral("a mora não foi gravada"))) << detalhe.toStdString();
        EXPECT_EQ(valor("SELECT CAST(mora_valor AS CHAR) FROM digitacao WHERE digitacao_id = ?", {id}).toString(),
                  "0.0000");
    }
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(saldo(0), 0);
    EXPECT_EQ(saldo(G), -1000);

    // Only the row names the account of the older return: asked, naming it, then written there.
    QString pergunta;
    estacao(true);
    ASSERT_EQ(mora(doRetorno, {}, &pergunta), ResultadoMora::AntigoPergunta);
    EXPECT_EQ(pergunta, QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, e "
                                       "os lançamentos dessa baixa não dizem em que conta ela entrou. Lançar a mora na "
                                       "conta 9 (BANCO H), a conta do título?"));
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    estacao(false);
    ASSERT_EQ(mora(doRetorno, pergunta), ResultadoMora::Gravada);
    EXPECT_EQ(contaDaMora(doRetorno), H);
}

}  // namespace
