// A database at version 3 taken through the version-4 step, with titles settled by hand,
// by a bank return and by repurchase, and closed operations, as the older program posted
// them: each is undone once, from one of two workstations in turn, and every account is
// back to zero; a title the older program had already left wrong is refused with its
// amounts named, or, when only the row could say, asked about.
#include "atualizacoes.h"
#include "baixa_titulos.h"
#include "estorno.h"
#include "cheque_devolvido.h"
#include "formatos.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "ligacao_retorno.h"
#include "lista_pagamentos.h"
#include "livro_caixa.h"
#include "pagamentos.h"
#include "livro_versao3.h"
#include "log_teste.h"
#include "estacao_teste.h"
#include "progresso_roteiro.h"
#include "mora_recebida.h"
#include "planilha_modelo.h"
#include "programa.h"
#include "prorrogacao_estorno_teste.h"
#include "recompra.h"
#include "tiradas_antigas.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <random>
#include <tuple>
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
        // Each test's bank-return applications alone, their keys from the first as in a new
        // database: an earlier test's would take part in the link of this one's, and keys
        // missing before the first row say the log was purged.
        executa("TRUNCATE TABLE cnab");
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
    static void comoVersao3() { versao3::ComoVersao3(strConn()); }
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
    // A previous release's undo from the row: each part (`lancado` as the settlement moved
    // the account) booked back from `conta` as a pair of its own, naming itself, and the
    // title reopened.
    static void desfeitoAntes(qint64 id, qint64 conta, const QList<std::pair<int, double>>& lancado) {
        for (const auto& [h, v] : lancado) {
            EstornoAntigo e;
            e.digitacao_id = id;
            e.historico = h;
            e.conta_id = conta;
            e.lancado = Moeda::deDouble(v);
            e.data = QDate(2026, 3, 16);
            e.docto = valor("SELECT docto FROM digitacao WHERE digitacao_id = ?", {id}).toString();
            e.entradaSemSinal = true;
            EstornaLinhasAntigas(e);
        }
        executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL WHERE digitacao_id = ?", {id});
    }
    static void desfeitoPeloRegistro(qint64 id, qint64 conta, double v) {
        desfeitoAntes(id, conta, {{kHistoricoEstorno, v}});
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
    // As our previous release left the older lines: its upgrade paired no reversal and
    // linked no return title to its file.
    static void comoNaVersaoAnterior() {
        executa("UPDATE caixa_nova SET estorna_caixa_id = caixa_id WHERE estorna_caixa_id IS NOT NULL AND "
                "estorna_caixa_id < ?",
                {MarcoDasLinhas()});
        executa("UPDATE caixa_nova SET estornado = 0 WHERE caixa_id < ?", {MarcoDasLinhas()});
        executa("DELETE FROM cnab_ligacoes");
    }
    static bool baixado(qint64 id) {
        return valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt() != 0;
    }
    // An undo as an earlier release made it, which asked nothing of a linked title: the
    // question its row's own account raises now is answered Yes.
    static FimEstorno desfeitoSemPergunta(qint64 id) {
        QString pergunta;
        const FimEstorno f = EstornaBaixa({id, QDate(2026, 3, 16), QString()}, &pergunta);
        if (f != FimEstorno::AntigoPergunta) return f;
        return EstornaBaixa({id, QDate(2026, 3, 16), QString()}, nullptr, pergunta);
    }
    static double saldo(qint64 conta) {
        return valor("SELECT COALESCE(SUM(valor), 0) FROM caixa_nova WHERE conta_id = ?", {conta}).toDouble();
    }
    void estacao(bool b) { quelvar::strConn = b ? outraEstacao() : strConn(); }
    // How many lines of the activity log start so.
    static qsizetype noLog(const QString& inicio) {
        const QStringList log = textosLogGeral(strConn());
        return std::count_if(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(inicio); });
    }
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
    // The older return left only the row, no row of its log: no file says where the money
    // went, or whether it posted; refused, the amounts named.
    estacao(b = !b);
    QString recusaRetorno;
    ASSERT_EQ(EstornaBaixa({retornoA, QDate(2026, 3, 16), QString()}, &recusaRetorno), FimEstorno::Antigo);
    EXPECT_TRUE(recusaRetorno.contains("não está mais no registro do programa do banco") &&
                recusaRetorno.contains("R$ 1.500,00"))
        << recusaRetorno.toStdString();
    estacao(b = !b);
    EXPECT_EQ(EstornaFechamentoAntigo(801, QDate(2026, 3, 16), QString(), MarcoDasLinhas()).fim, FimEstornoOperacaoAntiga::Feito);
    EXPECT_EQ(saldo(A), 1500);
    EXPECT_EQ(saldo(B), 0);
    EXPECT_EQ(saldo(1), 0);

    // Closed again and reopened under the new rules: its live line reversed, the older
    // lines stay booked back.
    estacao(b = !b);
    LancaNoCaixa(1, 801, Moeda::deDouble(950), QDate(2026, 3, 17), QString());
    const QList<LinhaViva> fechamento = LinhasVivasDaOperacao(801, {1}, MarcoDasLinhas());
    ASSERT_EQ(fechamento.size(), 1);
    EstornaLinha(fechamento[0].caixa_id);
    EXPECT_EQ(saldo(1), 0);

    // Once only: a second undo of each writes nothing.
    const qint64 linhas = contaLinhas("caixa_nova");
    estacao(b = !b);
    for (const qint64 id : {aMaoA, recompraB, soRegistro})
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado) << id;
    EXPECT_EQ(EstornaBaixa({retornoA, QDate(2026, 3, 16), QString()}), FimEstorno::Antigo);
    const EstornoOperacaoAntiga outra = EstornaFechamentoAntigo(801, QDate(2026, 3, 16), QString(), MarcoDasLinhas());
    EXPECT_EQ(outra.fim, FimEstornoOperacaoAntiga::Feito);
    EXPECT_EQ(outra.liquido, Moeda{});
    // The close the cash book had reversed is refused, naming what its lines hold.
    const EstornoOperacaoAntiga recusada = EstornaFechamentoAntigo(802, QDate(2026, 3, 16), QString(), MarcoDasLinhas());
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

    // Only the row names an account of the older return, with no row of its log: refused,
    // nothing written.
    QString recusada;
    estacao(true);
    ASSERT_EQ(mora(doRetorno, {}, &recusada), ResultadoMora::Antigo);
    EXPECT_EQ(recusada, QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, "
                                       "pago em 12/03/2026, e o seu registro do retorno não está mais no registro do "
                                       "programa do banco: nenhum arquivo diz em que conta a baixa entrou, nem se a sua "
                                       "aplicação lançou os totais: a mora não foi gravada. No título: valor R$ 500,00, "
                                       "mora R$ 0,00, desconto R$ 0,00."));
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    estacao(false);
}

// What the upgrade's pairing leaves on a cash-book reversal from before it, set here by
// hand: the reversal names the line, the line is marked reversed.
void pareiaNoCaixa(const QString& conn, qint64 estorno, qint64 linha) {
    db::executar(conn, "UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?", {linha, estorno});
    db::executar(conn, "UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?", {kEstornadoNoCaixa, linha});
}
void marcaAmbiguo(const QString& conn, const QList<qint64>& linhas) {
    for (const qint64 l : linhas)
        db::executar(conn, "UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?", {kEstornadoAmbiguo, l});
}

// A version-3 ledger as the documented writers left it, whose cash-book reversals the
// upgrade paired: nothing the cash book already booked back is booked back again, a total
// naming no title that was reversed or left ambiguous refuses every title it could hold,
// naming the amounts, and the reversals and the returned cheque write nothing then.
TEST_F(AtualizacaoLivroTest, CashBookReversalsBeforeTheUpgradeAreNeverBookedBackAgain) {
    constexpr qint64 A = 2, B = 3, C = 4;
    const QDate dia(2026, 3, 12);
    // Settled by hand into A, its total then reversed in the cash book.
    const qint64 t0 = aberto("W-0", 1000, 0);
    const QList<qint64> baixaT0 = versao3::BaixaAMao(strConn(), {{t0, 1000}}, A, dia);
    const qint64 estornoT0 = versao3::EstornoNoCaixa(strConn(), baixaT0.last());
    // Settled with a line naming it (the previous release), that line reversed there.
    const qint64 t1 = aberto("W-1", 1000, A);
    executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, baixa = '2026-03-13' WHERE digitacao_id = ?", {t1});
    linhaAntiga(25, A, 1000, t1);
    const qint64 linhaT1 = linhaDe(t1, 25);
    const qint64 estornoT1 = versao3::EstornoNoCaixa(strConn(), linhaT1);
    // Two settlements by hand into B on one day, the same amount, one total reversed: the
    // upgrade cannot tell which, and both titles are refused.
    const qint64 t2 = aberto("W-2", 700, 0), t3 = aberto("W-3", 700, 0);
    const QList<qint64> baixaT2 = versao3::BaixaAMao(strConn(), {{t2, 700}}, B, dia);
    const QList<qint64> baixaT3 = versao3::BaixaAMao(strConn(), {{t3, 700}}, B, dia);
    versao3::EstornoNoCaixa(strConn(), baixaT3.last());
    // The close of an operation, reversed in the cash book.
    const qint64 fechamento = versao3::Fechamento(strConn(), 6000, 950, dia).first();
    const qint64 estornoFechamento = versao3::EstornoNoCaixa(strConn(), fechamento);
    const qint64 fechamentoAmbiguo = versao3::Fechamento(strConn(), 6002, 300, dia).first();
    // A title settled by hand into C on another day, nothing reversed: undone from its row.
    const qint64 t4 = aberto("W-4", 400, 0);
    versao3::BaixaAMao(strConn(), {{t4, 400}}, C, QDate(2026, 3, 11));
    atualiza();
    pareiaNoCaixa(strConn(), estornoT0, baixaT0.last());
    pareiaNoCaixa(strConn(), estornoT1, linhaT1);
    marcaAmbiguo(strConn(), {baixaT2.last(), baixaT3.last()});
    pareiaNoCaixa(strConn(), estornoFechamento, fechamento);
    marcaAmbiguo(strConn(), {fechamentoAmbiguo});

    const double antes[] = {saldo(1), saldo(A), saldo(B), saldo(C)};
    const qint64 linhas = contaLinhas("caixa_nova");
    const struct {
        const char* caso;
        qint64 id;
        std::vector<const char*> detalhe;
    } casos[] = {
        {"a total naming no title, reversed in the cash book", t0,
         {"Este título foi baixado antes da atualização do sistema por um lançamento que não o nomeia, e um lançamento "
          "assim da sua conta na data da baixa foi estornado no livro caixa: nada foi gravado. No título: valor R$ "
          "1.000,00, mora R$ 0,00, desconto R$ 0,00; no livro caixa: lançamento ",
          " de 12/03/2026 na conta 2 (BANCO A), R$ 1.000,00, estornado pelo lançamento ", ", -R$ 1.000,00."}},
        {"its own line, reversed in the cash book", t1,
         {"Um lançamento deste título, anterior à atualização do sistema, já foi estornado no livro caixa: nada foi "
          "gravado. Lançado por conta: conta 2 (BANCO A): valor R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00."}},
        {"a total of an ambiguous group", t2,
         {"no livro caixa: lançamento ", "na conta 3 (BANCO B), R$ 700,00, com um estorno que não se pode ligar com "
                                         "certeza a um só lançamento; lançamento "}},
        {"the other total of that group", t3, {"na conta 3 (BANCO B), R$ 700,00, com um estorno que não se pode ligar"}},
    };
    bool b = false;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QString detalhe, devolvido, mora;
        estacao(b = !b);
        EXPECT_EQ(EstornaBaixa({c.id, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
        for (const char* parte : c.detalhe)
            EXPECT_TRUE(detalhe.contains(QString::fromUtf8(parte))) << detalhe.toStdString();
        estacao(b = !b);
        EXPECT_EQ(DevolveCheque({c.id, QDate(2026, 3, 16), QString()}, &devolvido), FimEstorno::Antigo);
        EXPECT_EQ(devolvido, detalhe);
        const PagamentoMora p{c.id, Moeda::deDouble(30), QDate(2026, 3, 13), QStringLiteral("mora")};
        EXPECT_EQ(RegistraMoraRecebida(p, &mora), ResultadoMora::Antigo);
        EXPECT_TRUE(mora.contains(QStringLiteral("a mora não foi gravada"))) << mora.toStdString();
        EXPECT_TRUE(baixado(c.id));
    }
    // Reabrir and Excluir undo the close through one routine: refused, the amounts named.
    estacao(b = !b);
    EXPECT_EQ(EstornaOperacao(6000, QDate(2026, 3, 16), QString(), QStringLiteral("(AUTO) ")),
              QStringLiteral("Um lançamento do fechamento desta operação, anterior à atualização do sistema, foi "
                             "estornado no livro caixa: o estorno não foi feito. Os lançamentos do fechamento somam "
                             "R$ 950,00 no caixa geral."));
    EXPECT_EQ(EstornaOperacao(6002, QDate(2026, 3, 16), QString(), QStringLiteral("(AUTO) ")),
              QStringLiteral("Um lançamento do fechamento desta operação, anterior à atualização do sistema, tem no "
                             "livro caixa um estorno que não se pode ligar com certeza a um só lançamento: o estorno "
                             "não foi feito. Os lançamentos do fechamento somam R$ 300,00 no caixa geral."));
    estacao(false);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    const double depois[] = {saldo(1), saldo(A), saldo(B), saldo(C)};
    EXPECT_TRUE(std::equal(std::begin(antes), std::end(antes), std::begin(depois)));
    // Another account and day: nothing reversed could hold it, undone once from its row.
    EXPECT_EQ(EstornaBaixa({t4, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(C), 0);
    EXPECT_EQ(EstornaBaixa({t4, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado);
}

// An operation paid (two lines) and both lines reversed in the cash book before the
// upgrade, as version 3 wrote it; beside it a payment of another operation left standing.
// After the upgrade the first is listed as reversed and out of the total, not counted as
// paid, not named by the reopening or the deletion, and the cash book's Delete on either
// line says it is already reversed, from either workstation, writing nothing: the paying
// account and account 1 end where they were.
TEST_F(AtualizacaoLivroTest, APaymentReversedInTheCashBookBeforeTheUpgradeIsReversedEverywhere) {
    constexpr qint64 A = 2;
    const QDate dia(2026, 3, 12);
    qint64 credito = 0, outro = 0;
    const QList<qint64> pago = versao3::Pagamento(strConn(), 6001, 100, A, dia, &credito);
    ASSERT_EQ(pago.size(), 2);
    for (const qint64 l : pago) versao3::EstornoNoCaixa(strConn(), l);
    ASSERT_EQ(versao3::Pagamento(strConn(), 6003, 250, A, dia, &outro).size(), 2);
    EXPECT_EQ(saldo(A), -250);
    EXPECT_EQ(saldo(1), -250);
    atualiza();

    EXPECT_EQ(TotalPagoOperacao(6001), std::nullopt);
    EXPECT_EQ(TotalPagoOperacao(6003), std::optional<Moeda>(Moeda::deDouble(250)));
    EXPECT_TRUE(PagamentosNaoEstornados(6001).isEmpty());
    EXPECT_EQ(PagamentosNaoEstornados(6003).size(), 1);
    std::map<qint64, QString> valores;
    const ResumoPagamentos r = ListaPagamentos(strConn(), {}, [&](const CampoLido* celulas, qint64 chave) {
        if (chave != 0) valores[chave] = QString::fromUtf8(celulas[cpValor].dados, celulas[cpValor].tamanho);
    });
    EXPECT_EQ(r.quantidade, 2);
    EXPECT_EQ(r.foraDoTotal, 1);
    EXPECT_EQ(r.total, Moeda::deDouble(250));
    EXPECT_TRUE(valores[credito].endsWith(kMarcaPagamentoEstornado)) << valores[credito].toStdString();
    EXPECT_FALSE(valores[outro].endsWith(kMarcaPagamentoEstornado)) << valores[outro].toStdString();

    const qint64 linhas = contaLinhas("caixa_nova");
    bool b = false;
    for (int vez = 0; vez < 2; ++vez)
        for (const qint64 l : pago) {
            estacao(b = !b);
            const EstornoCaixa e = EstornaLinhaCaixa(l);
            EXPECT_EQ(e.resultado, ResultadoEstornoCaixa::JaEstornado) << l << ": " << e.mensagem.toStdString();
        }
    estacao(false);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(saldo(A), -250);
    EXPECT_EQ(saldo(1), -250);
    // Without the standing payment both accounts are back to nothing.
    EXPECT_EQ(valor("SELECT COALESCE(SUM(valor), 0) FROM caixa_nova WHERE conta_id IN (1, ?) AND COALESCE(credito_id, "
                    "0) <> ?",
                    {A, outro})
                  .toDouble(),
              0);
}

// The cash book's reversals of the version-3 writers' other lines (a transfer, a loan, an
// expense cheque and its expense lines, a substitution's difference, an operation's
// delete): each is paired with the one line it reversed, even beside a line of the same
// posting with the opposite amount; two transfers alike with one line reversed are left
// ambiguous; a reversal of a line that is itself a reversal pairs nothing. Afterwards the
// cash book's Delete says a paired line is already reversed and refuses the reversals,
// writing nothing; a second run pairs nothing twice.
TEST_F(AtualizacaoLivroTest, TheUpgradePairsReversalsOfTransfersLoansExpensesSubstitutionsAndDeletes) {
    constexpr qint64 A = 2, B = 3, C = 4;
    const QDate dia(2026, 3, 12);
    executa("INSERT INTO planilhas (cli_id, subtot_reemb) VALUES (1, 150)");
    const qint64 planilha = valor("SELECT MAX(planilha_id) FROM planilhas").toLongLong();
    executa("INSERT INTO operacao (operacao_id, cli_id, data_2, liquido, planilha_id, situacao) VALUES (6100, 1, ?, "
            "950, ?, 1)",
            {dia, planilha});
    versao3::Fechamento(strConn(), 6100, 950, dia);
    const QList<qint64> exclusao = versao3::ExclusaoDaOperacao(strConn(), 6100);
    ASSERT_EQ(exclusao.size(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM operacao WHERE operacao_id = 6100").toInt(), 0);
    EXPECT_EQ(valor("SELECT valor FROM acertos WHERE operacao_id = 6100 AND historico_id = 15").toDouble(), 150);

    const QList<qint64> transf = versao3::Transferencia(strConn(), 500, B, A, dia, QStringLiteral("TRANSF"));
    const QList<qint64> caixaGeral = versao3::Transferencia(strConn(), 610, B, C, dia);
    const QList<qint64> emprestimo = versao3::Emprestimo(strConn(), 117, 800, A, C, dia);
    const QList<qint64> devolucao = versao3::Emprestimo(strConn(), 118, 320, B, 0, dia);
    const QList<qint64> despesa = versao3::PagamentoDeDespesa(strConn(), 300, B, dia, {{40, 200}, {41, 100}});
    const QList<qint64> excesso = versao3::Substituicao(strConn(), 1000, 1010, C);
    const QList<qint64> falta = versao3::Substituicao(strConn(), 1000, 975, C);
    EXPECT_EQ(versao3::Substituicao(strConn(), 1000, 1000, C).size(), 0);
    const QList<qint64> igual1 = versao3::Transferencia(strConn(), 70, A, B, dia);
    const QList<qint64> igual2 = versao3::Transferencia(strConn(), 70, A, B, dia);
    ASSERT_EQ(transf.size(), 4);
    ASSERT_EQ(emprestimo.size(), 2);
    ASSERT_EQ(devolucao.size(), 1);
    ASSERT_EQ(despesa.size(), 4);
    ASSERT_EQ(excesso.size(), 2);
    ASSERT_EQ(falta.size(), 2);
    // What the writers moved: a transfer nets to nothing in account 1, a loan received
    // raises both accounts, an expense cheque lowers its account only.
    EXPECT_DOUBLE_EQ(saldo(1), 950 - 950 + 0 + 0 + 0 + 10 - 10 + 25 - 25);
    EXPECT_DOUBLE_EQ(saldo(A), 500 + 800 - 140);
    EXPECT_DOUBLE_EQ(saldo(B), -500 - 610 - 320 - 300 + 140);
    EXPECT_DOUBLE_EQ(saldo(C), 610 + 800);

    const struct {
        const char* caso;
        qint64 linha;
    } pares[] = {
        {"a transfer's line into the receiving account", transf[0]},
        {"a transfer's line into account 1, beside its opposite", caixaGeral[2]},
        {"a loan's line on its second account", emprestimo[1]},
        {"a loan repaid", devolucao[0]},
        {"an expense cheque's line in its account", despesa[0]},
        {"an expense line in account 1", despesa[2]},
        {"a substitution's excess", excesso[0]},
        {"a substitution's shortfall, the second line", falta[1]},
    };
    std::vector<qint64> estornos;
    for (const auto& p : pares) estornos.push_back(versao3::EstornoNoCaixa(strConn(), p.linha));
    const qint64 estornoAmbiguo = versao3::EstornoNoCaixa(strConn(), igual2[0]);
    const qint64 estornoDaExclusao = versao3::EstornoNoCaixa(strConn(), exclusao[0]);
    atualiza();

    for (size_t i = 0; i < std::size(pares); ++i) {
        SCOPED_TRACE(pares[i].caso);
        EXPECT_EQ(valor("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {estornos[i]}).toLongLong(),
                  pares[i].linha);
        EXPECT_EQ(valor("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {pares[i].linha}).toInt(),
                  kEstornadoNoCaixa);
    }
    // The opposite line of the same transfer stays live.
    EXPECT_EQ(valor("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {caixaGeral[3]}).toInt(), 0);
    for (const qint64 l : {igual1[0], igual2[0]}) {
        EXPECT_EQ(valor("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {l}).toInt(), kEstornadoAmbiguo);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id = ?", {l}).toInt(), 0);
    }
    // The delete's line is itself a reversal: its reversal names only itself.
    EXPECT_EQ(valor("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {estornoDaExclusao}).toLongLong(),
              estornoDaExclusao);
    EXPECT_EQ(valor("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {exclusao[0]}).toInt(), 0);

    const qint64 linhas = contaLinhas("caixa_nova");
    bool b = false;
    for (const auto& p : pares) {
        SCOPED_TRACE(p.caso);
        estacao(b = !b);
        EXPECT_EQ(EstornaLinhaCaixa(p.linha).resultado, ResultadoEstornoCaixa::JaEstornado);
    }
    for (const qint64 e : estornos) {
        estacao(b = !b);
        const EstornoCaixa r = EstornaLinhaCaixa(e);
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado) << e;
        EXPECT_FALSE(r.mensagem.isEmpty());
    }
    for (const qint64 e : {estornoAmbiguo, estornoDaExclusao, exclusao[0]}) {
        estacao(b = !b);
        EXPECT_EQ(EstornaLinhaCaixa(e).resultado, ResultadoEstornoCaixa::Recusado) << e;
    }
    estacao(false);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    const auto marcas = [] {
        return valor("SELECT GROUP_CONCAT(caixa_id, ':', COALESCE(estorna_caixa_id, 0), ':', estornado ORDER BY "
                     "caixa_id) FROM caixa_nova")
            .toString();
    };
    const QString antes = marcas();
    const PareamentoEstornos denovo = PareiaEstornosAntigos(0, 1);
    EXPECT_EQ(denovo.pareados, qint64(std::size(pares)));
    EXPECT_EQ(denovo.ambiguos, 2);
    EXPECT_EQ(marcas(), antes);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
}

// The older cash book reverses a transfer only line by line: its two lines in account 1
// (the same amount, one of each sign) and their two reversals are paired each with its own,
// so the transfer is known reversed whole. And of two transfers alike, the first reversed
// before the second was made: each reversal is paired with its own transfer's line, and the
// rest of each transfer is reversed once; every account ends at zero.
TEST_F(AtualizacaoLivroTest, ATransferReversedLineByLineAndAReversalBeforeTheNextLineAlikeArePaired) {
    constexpr qint64 A = 2, B = 3, C = 4;
    const QDate dia(2026, 3, 12);
    const QList<qint64> inteira = versao3::Transferencia(strConn(), 500, B, A, dia, QStringLiteral("TRANSF"));
    ASSERT_EQ(inteira.size(), 4);
    std::vector<qint64> estornosInteira;
    for (const qint64 l : inteira) estornosInteira.push_back(versao3::EstornoNoCaixa(strConn(), l));
    const QList<qint64> primeira = versao3::Transferencia(strConn(), 70, A, C, dia);
    const qint64 estornoPrimeira = versao3::EstornoNoCaixa(strConn(), primeira[0]);
    const QList<qint64> segunda = versao3::Transferencia(strConn(), 70, A, C, dia);
    const qint64 estornoSegunda = versao3::EstornoNoCaixa(strConn(), segunda[0]);
    ASSERT_EQ(primeira.size(), 4);
    ASSERT_EQ(segunda.size(), 4);
    atualiza();

    const auto nomeia = [](qint64 id) {
        return valor("SELECT COALESCE(estorna_caixa_id, 0) FROM caixa_nova WHERE caixa_id = ?", {id}).toLongLong();
    };
    const auto estornado = [](qint64 id) {
        return valor("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {id}).toInt();
    };
    for (qsizetype i = 0; i < inteira.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(nomeia(estornosInteira[size_t(i)]), inteira[i]);
        EXPECT_EQ(estornado(inteira[i]), kEstornadoNoCaixa);
    }
    EXPECT_EQ(nomeia(estornoPrimeira), primeira[0]);
    EXPECT_EQ(nomeia(estornoSegunda), segunda[0]);
    EXPECT_EQ(estornado(primeira[0]), kEstornadoNoCaixa);
    EXPECT_EQ(estornado(segunda[0]), kEstornadoNoCaixa);

    // Delete on any line of the whole transfer: already reversed, nothing written.
    const qint64 linhas = contaLinhas("caixa_nova");
    bool b = false;
    for (const qint64 l : inteira) {
        estacao(b = !b);
        const EstornoCaixa r = EstornaLinhaCaixa(l);
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::JaEstornado) << l << " " << r.mensagem.toStdString();
    }
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    // Delete on a line of each of the others reverses what is left of it, once.
    for (const QList<qint64>& t : {primeira, segunda}) {
        estacao(b = !b);
        const EstornoCaixa r = EstornaLinhaCaixa(t[1]);
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado) << r.mensagem.toStdString();
        EXPECT_EQ(r.linhas, 3);
        estacao(b = !b);
        EXPECT_EQ(EstornaLinhaCaixa(t[2]).resultado, ResultadoEstornoCaixa::JaEstornado);
    }
    estacao(false);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas + 6);
    for (const qint64 conta : {qint64{1}, A, B, C}) EXPECT_EQ(saldo(conta), 0) << conta;
}

// The settlement by hand with its discount accepted, as a version-3 database holds it
// (the total of the value naming no title, the discount pair naming it, late interest
// beside): undone once, in the order value, late interest, discount, by the reversal or
// the returned cheque, and late interest saved afterwards goes into the same account.
TEST_F(AtualizacaoLivroTest, AnOlderSettlementByHandWithItsDiscountIsUndoneOnce) {
    constexpr qint64 A = 2, B = 3, E = 6;
    const QDate dia(2026, 3, 12);
    const qint64 comMora = aberto("X-1", 1000, 0), devolvido = aberto("X-2", 800, 0), paraMora = aberto("X-3", 600, 0);
    versao3::BaixaAMao(strConn(), {{comMora, 1000, 50, true, 30}}, A, dia);
    versao3::BaixaAMao(strConn(), {{devolvido, 800, 40, true}}, B, dia);
    versao3::BaixaAMao(strConn(), {{paraMora, 600, 20, true}}, E, dia);
    atualiza();
    ASSERT_EQ(saldo(A), 1000 - 50 + 30);

    const qint64 entradaAntes = valor("SELECT MAX(entrada_id) FROM entradas").toLongLong();
    estacao(true);
    ASSERT_EQ(EstornaBaixa({comMora, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(A), 0);
    QStringList ordem;
    QSqlQuery q = db::executar(strConn(), "SELECT historico_id FROM entradas WHERE entrada_id > ? ORDER BY entrada_id",
                               {entradaAntes});
    while (q.next()) ordem << q.value(0).toString();
    EXPECT_EQ(ordem.join(u','), QStringLiteral("28,13,17"));
    estacao(false);
    ASSERT_EQ(DevolveCheque({devolvido, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(B), 0);
    // Late interest goes where the settlement is, whatever account the window was given.
    const PagamentoMora p{paraMora, Moeda::deDouble(25), QDate(2026, 3, 13), QStringLiteral("mora")};
    ASSERT_EQ(RegistraMoraRecebida(p), ResultadoMora::Gravada);
    EXPECT_EQ(saldo(E), 600 - 20 + 25);
    estacao(true);
    ASSERT_EQ(EstornaBaixa({paraMora, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(E), 0);
    // Once only.
    const qint64 linhas = contaLinhas("caixa_nova");
    for (const qint64 id : {comMora, devolvido, paraMora})
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado) << id;
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    estacao(false);
}

// A settlement from after the upgrade whose lines were written discount first: booked back
// as value, late interest, discount.
TEST_F(AtualizacaoLivroTest, TheReversalWritesValueLateInterestAndDiscountInThatOrder) {
    constexpr qint64 A = 2;
    const qint64 id = aberto("Y-1", 1000, A);
    executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, baixa = '2026-03-12', desconto = 50, mora_valor = 30 "
            "WHERE digitacao_id = ?",
            {id});
    const QDate dia(2026, 3, 12);
    for (const auto& [tipo, h, v] : {std::tuple{TipoLinha::Desconto, kHistoricoDesconto, -50.0},
                                     std::tuple{TipoLinha::Baixa, kHistoricoBaixa, 1000.0},
                                     std::tuple{TipoLinha::Mora, kHistoricoMora, 30.0}}) {
        NovaEntrada e;
        e.historico_id = h;
        e.valor = Moeda::deDouble(v);
        e.conta_id = A;
        e.data = dia;
        e.digitacao_id = id;
        GravaLancamento(e, {LinhaDoTitulo(tipo, id, Moeda::deDouble(v), A, dia)});
    }
    const qint64 entradaAntes = valor("SELECT MAX(entrada_id) FROM entradas").toLongLong();
    ASSERT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    QStringList ordem;
    QSqlQuery q = db::executar(strConn(), "SELECT historico_id FROM entradas WHERE entrada_id > ? ORDER BY entrada_id",
                               {entradaAntes});
    while (q.next()) ordem << q.value(0).toString();
    EXPECT_EQ(ordem.join(u','), QStringLiteral("28,13,17"));
    EXPECT_EQ(saldo(A), 0);
}

// Titles the older bank return settled, as version 3 wrote it (the totals in the account
// chosen in the return window, dated on the file's latest payment), whose `cnab` rows were
// purged before the upgrade, so that none is linked to its own file: a total that could
// hold the title (a return total from the payment to 31 days after it, in any account,
// whatever its amount: the title's may have been edited since) reversed in the cash book
// refuses the reversal, the returned cheque and late interest, naming that total, its
// account and its reversal, with the dates as they are; one paid long before is refused
// too, its row being gone: nothing says where its money went.
TEST_F(AtualizacaoLivroTest, AReversedReturnTotalThatCouldHoldTheTitleRefusesItInWhateverAccount) {
    constexpr qint64 A = 2, B = 3, C = 4, D = 5;
    const auto RetornoDoBanco = [](const QString& conn, const QList<versao3::PagoNoRetorno>& pagos, qint64 conta) {
        return versao3::RetornoDoBanco(conn, pagos, conta, QDateTime(QDate(2026, 3, 12), QTime(18, 0)));
    };
    // The row names A, the return went into B, and the cash book reversed that total.
    const qint64 outraConta = aberto("R-1", 800, A);
    const qint64 totalB = RetornoDoBanco(strConn(), {{outraConta, 800, 0, 0, QDate(2026, 3, 12)}}, B).first();
    const qint64 estornoB = versao3::EstornoNoCaixa(strConn(), totalB);
    // Paid long before in C, its file's total standing; a later file into C reversed (the
    // total in B, the first of B after its payment, is smaller than it).
    const qint64 antes = aberto("R-2", 1000, C), depois = aberto("R-3", 1200, C);
    RetornoDoBanco(strConn(), {{antes, 1000, 0, 0, QDate(2025, 1, 10)}}, C);
    const qint64 totalC = RetornoDoBanco(strConn(), {{depois, 1200, 0, 0, QDate(2026, 3, 10)}}, C).first();
    versao3::EstornoNoCaixa(strConn(), totalC);
    // Two files into D on one day: the reversed one is smaller than the title of the other.
    const qint64 maior = aberto("R-4", 900, D), menor = aberto("R-5", 300, D);
    RetornoDoBanco(strConn(), {{maior, 900, 0, 0, QDate(2026, 3, 12)}}, D);
    const qint64 totalD = RetornoDoBanco(strConn(), {{menor, 300, 0, 0, QDate(2026, 3, 12)}}, D).first();
    versao3::EstornoNoCaixa(strConn(), totalD);
    // The return's log purged, as a log table may be: no title is linked to its file.
    versao3::EsvaziaCnab(strConn());
    atualiza();
    ASSERT_EQ(valor("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {estornoB}).toLongLong(), totalB);

    const struct {
        const char* caso;
        qint64 id;
        std::vector<QString> detalhe;  // empty: asked about the row's account instead
    } casos[] = {
        {"a total in another account than the row's", outraConta,
         {QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, pago em "
                         "12/03/2026, e um total de retorno que o podia conter, lançado sem nomear título, foi "
                         "estornado no livro caixa: nada foi gravado. No título: valor R$ 800,00, mora R$ 0,00, "
                         "desconto R$ 0,00; no livro caixa: lançamento %1 de 12/03/2026 na conta 3 (BANCO B), R$ "
                         "800,00, estornado pelo lançamento %2, -R$ 800,00")
              .arg(totalB)
              .arg(estornoB)}},
        // No reversed total of its dates; its row gone, nothing says where its money went.
        {"paid long before the reversed total", antes, {QStringLiteral("não está mais no registro do programa do banco")}},
        {"the title of the reversed total", depois,
         {QStringLiteral("pago em 10/03/2026"), QStringLiteral("lançamento %1 de 10/03/2026 na conta 4 (BANCO C), R$ "
                                                              "1.200,00, estornado pelo lançamento ")
                                                   .arg(totalC)}},
        // Its amount may have been edited since its file: a smaller total of its dates could hold it.
        {"a reversed total smaller than the title", maior, {QStringLiteral("na conta 5 (BANCO D), R$ 300,00, estornado")}},
        {"the title of the smaller total", menor, {QStringLiteral("na conta 5 (BANCO D), R$ 300,00, estornado")}},
    };
    bool b = false;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 linhas = contaLinhas("caixa_nova");
        const double saldos[] = {saldo(A), saldo(B), saldo(C), saldo(D)};
        QString detalhe, devolvido, mora;
        estacao(b = !b);
        const FimEstorno f = EstornaBaixa({c.id, QDate(2026, 3, 16), QString()}, &detalhe);
        estacao(b = !b);
        EXPECT_EQ(DevolveCheque({c.id, QDate(2026, 3, 16), QString()}, &devolvido), f);
        EXPECT_EQ(devolvido, detalhe);
        const PagamentoMora p{c.id, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")};
        const ResultadoMora m = RegistraMoraRecebida(p, &mora);
        estacao(false);
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        const double depoisDe[] = {saldo(A), saldo(B), saldo(C), saldo(D)};
        EXPECT_TRUE(std::equal(std::begin(saldos), std::end(saldos), std::begin(depoisDe)));
        EXPECT_TRUE(baixado(c.id));
        if (c.detalhe.empty()) {
            EXPECT_EQ(f, FimEstorno::AntigoPergunta) << detalhe.toStdString();
            EXPECT_EQ(m, ResultadoMora::AntigoPergunta) << mora.toStdString();
            // The later file of the row's account reversed, more than 31 days after the
            // payment: not taken to hold it, but named before the user says Yes.
            const QString nomeado = QStringLiteral("Atenção: no livro caixa, um total de retorno da conta 4 (BANCO C) "
                                                   "lançado mais de 31 dias depois do pagamento, que podia conter esta "
                                                   "baixa, já foi estornado: lançamento %1 de 10/03/2026")
                                        .arg(totalC);
            EXPECT_EQ(detalhe.contains(nomeado), c.id == antes) << detalhe.toStdString();
            continue;
        }
        EXPECT_EQ(f, FimEstorno::Antigo);
        for (const QString& parte : c.detalhe) EXPECT_TRUE(detalhe.contains(parte)) << detalhe.toStdString();
        EXPECT_EQ(m, ResultadoMora::Antigo);
        EXPECT_TRUE(mora.contains(QStringLiteral("a mora não foi gravada"))) << mora.toStdString();
    }
}

// The settlement by hand of an overdue title with its late interest received and no
// discount taken, and the repurchase with late interest, as version 3 wrote them (the
// value in a total naming no title, only the late interest naming it): undone once, by the
// reversal or the returned cheque, from either workstation; refused, nothing written, where
// the cash book reversed the total.
TEST_F(AtualizacaoLivroTest, AnOlderSettlementOrRepurchaseWithOnlyItsLateInterestNamingItIsUndoneOnce) {
    constexpr qint64 A = 2, B = 3, C = 4, E = 6;
    const QDate dia(2026, 3, 12);
    const qint64 aMao = aberto("Z-1", 1000, 0), devolvido = aberto("Z-2", 800, 0), recompra = aberto("Z-3", 600, 0),
                 estornado = aberto("Z-5", 700, 0);
    versao3::BaixaAMao(strConn(), {{aMao, 1000, 0, false, 30}}, A, dia);
    versao3::BaixaAMao(strConn(), {{devolvido, 800, 40, false, 20}}, B, dia);
    versao3::Recompra(strConn(), recompra, 600, C, dia);
    versao3::MoraRecebida(strConn(), recompra, 25, C, dia);
    const qint64 total = versao3::BaixaAMao(strConn(), {{estornado, 700, 0, false, 10}}, E, dia).last();
    versao3::EstornoNoCaixa(strConn(), total);
    atualiza();

    const qint64 entradaAntes = valor("SELECT MAX(entrada_id) FROM entradas").toLongLong();
    estacao(true);
    ASSERT_EQ(EstornaBaixa({aMao, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(A), 0);
    QStringList ordem;
    QSqlQuery q = db::executar(strConn(), "SELECT historico_id FROM entradas WHERE entrada_id > ? ORDER BY entrada_id",
                               {entradaAntes});
    while (q.next()) ordem << q.value(0).toString();
    EXPECT_EQ(ordem.join(u','), QStringLiteral("28,13"));
    estacao(false);
    ASSERT_EQ(DevolveCheque({devolvido, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(B), 0);
    estacao(true);
    ASSERT_EQ(EstornaBaixa({recompra, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(saldo(C), 0);
    // The total reversed in the cash book: refused, the amounts named, nothing written.
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    estacao(false);
    EXPECT_EQ(EstornaBaixa({estornado, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    EXPECT_TRUE(detalhe.contains(QStringLiteral("No título: valor R$ 700,00, mora R$ 10,00, desconto R$ 0,00; no livro "
                                                "caixa: lançamento %1 de 12/03/2026 na conta 6 (BANCO E), R$ 700,00, "
                                                "estornado pelo lançamento ")
                                     .arg(total)))
        << detalhe.toStdString();
    EXPECT_EQ(saldo(E), 10);
    // Once only.
    for (const qint64 id : {aMao, devolvido, recompra})
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado) << id;
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
}

// A database our previous release used: it undid titles from their rows while the older
// cash-book reversals were still unpaired. Where the pairing now finds reversed a total that
// could hold such a title, the title was booked back twice: the step names it, with the
// amounts, in the activity log and in its closing message; a title whose total stands is
// not named.
TEST_F(AtualizacaoLivroTest, TheUpgradeNamesTitlesThePreviousReleaseBookedBackTwice) {
    constexpr qint64 A = 2, B = 3, C = 4;
    const QDate dia(2026, 3, 12);
    const qint64 duasVezes = aberto("K-1", 1000, 0), certo = aberto("K-2", 400, 0), retorno = aberto("K-3", 650, A);
    const qint64 totalA = versao3::BaixaAMao(strConn(), {{duasVezes, 1000, 50, true}}, A, dia).last();
    const qint64 estornoA = versao3::EstornoNoCaixa(strConn(), totalA);
    versao3::BaixaAMao(strConn(), {{certo, 400}}, B, dia);
    // The return into C while the row names A, its total reversed.
    const qint64 totalC = versao3::RetornoDoBanco(strConn(), {{retorno, 650, 0, 0, dia}}, C).first();
    versao3::EstornoNoCaixa(strConn(), totalC);
    executa("INSERT INTO cnab (data_evento, digitacao_id, retorno, retorno_data) VALUES (NOW(), ?, '06 LIQUIDACAO', "
            "'2026-03-12 00:00:00')",
            {retorno});
    atualiza();
    // As the previous release left it: the upgrade to its version did not pair the
    // reversals, and its undo took the row's word.
    comoNaVersaoAnterior();
    ASSERT_EQ(EstornaBaixa({duasVezes, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    ASSERT_EQ(EstornaBaixa({certo, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    desfeitoPeloRegistro(retorno, A, 650);
    EXPECT_EQ(saldo(A), -650 - 1000 + 0);  // the total's reversal, then the row's undo
    executa("UPDATE configs_empresa SET bd_versao = 5 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao580(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    ASSERT_EQ(valor("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {estornoA}).toLongLong(), totalA);
    const QString primeiro = QStringLiteral("título %1 (K-1): estornado da conta 2 (BANCO A): valor -R$ 1.000,00, mora "
                                            "R$ 0,00, desconto R$ 50,00; no livro caixa: lançamento %2 de 12/03/2026 "
                                            "na conta 2 (BANCO A), R$ 1.000,00, estornado pelo lançamento %3, -R$ "
                                            "1.000,00")
                                 .arg(duasVezes)
                                 .arg(totalA)
                                 .arg(estornoA);
    const QString terceiro = QStringLiteral("título %1 (K-3): estornado da conta 2 (BANCO A): valor -R$ 650,00, mora R$ "
                                            "0,00, desconto R$ 0,00; no livro caixa: lançamento %2 de 12/03/2026 na "
                                            "conta 4 (BANCO C), R$ 650,00, estornado pelo lançamento ")
                                 .arg(retorno)
                                 .arg(totalC);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.startsWith(QStringLiteral("Concluído, seu Quelvar será fechado\n\nEstes títulos foram estornados "
                                              "pelos dados do título depois da atualização anterior")))
        << fim.toStdString();
    EXPECT_TRUE(fim.contains(QStringLiteral("\n") + primeiro + u'.')) << fim.toStdString();
    EXPECT_TRUE(fim.contains(QStringLiteral("\n") + terceiro)) << fim.toStdString();
    EXPECT_FALSE(fim.contains(QStringLiteral("(K-2)"))) << fim.toStdString();
    const QStringList log = textosLogGeral(strConn());
    EXPECT_EQ(log.count(QStringLiteral("Atualização do banco de dados: baixa estornada duas vezes, ") + primeiro), 1)
        << log.join(u'\n').toStdString();
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const QString& l) { return l.contains(QStringLiteral("baixa estornada duas vezes")); }),
              2);
}

// The previous release undid titles settled by hand from their rows, and the older cash
// book had reversed some totals by hand of their account: a total could hold a title only
// on a day whose totals by hand the titles still settled there do not make up. So in
// account A a title of the 10th whose total stands is not named beside a larger total of
// the 11th reversed while its title stays settled; in account B each of fourteen titles
// whose own total was reversed, all undone, is named; and the closing message names a
// screenful of them and says where the whole list is.
TEST_F(AtualizacaoLivroTest, TheUpgradeNamesOnlyTitlesAReversedTotalByHandCouldHold) {
    constexpr qint64 A = 2, B = 3;
    // The 10th: two titles in one total, one of them later undone; its total stands.
    const qint64 desfeito = aberto("N-1", 100, 0), fica = aberto("N-2", 200, 0);
    versao3::BaixaAMao(strConn(), {{desfeito, 100}, {fica, 200}}, A, QDate(2026, 3, 10));
    // The 11th: a larger total reversed in the cash book; its title still settled.
    const qint64 grande = aberto("N-3", 5000, 0);
    const qint64 totalGrande = versao3::BaixaAMao(strConn(), {{grande, 5000}}, A, QDate(2026, 3, 11)).last();
    versao3::EstornoNoCaixa(strConn(), totalGrande);
    // From the 12th on, in B: fourteen titles, each its own total reversed, each undone later.
    QList<qint64> duasVezes;
    for (int i = 0; i < 14; ++i) {
        const qint64 t = aberto(QStringLiteral("N-%1").arg(10 + i), 300 + i, 0);
        versao3::EstornoNoCaixa(strConn(),
                                versao3::BaixaAMao(strConn(), {{t, 300.0 + i}}, B, QDate(2026, 3, 12).addDays(i)).last());
        duasVezes << t;
    }
    atualiza();
    comoNaVersaoAnterior();
    for (const qint64 t : QList<qint64>{desfeito} + duasVezes)
        ASSERT_EQ(EstornaBaixa({t, QDate(2026, 4, 16), QString()}), FimEstorno::Feito);
    executa("UPDATE configs_empresa SET bd_versao = 5 WHERE configs_empresa_id = 1");

    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao580(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    const QStringList log = textosLogGeral(strConn());
    QStringList nomeados;
    for (const QString& l : log)
        if (l.startsWith(QStringLiteral("Atualização do banco de dados: baixa estornada duas vezes, título ")))
            nomeados << l.section(u' ', 10, 11);
    nomeados.sort();
    QStringList esperados;
    for (int i = 0; i < 14; ++i) esperados << QStringLiteral("%1 (N-%2):").arg(duasVezes[i]).arg(10 + i);
    esperados.sort();
    EXPECT_EQ(nomeados, esperados) << log.join(u'\n').toStdString();
    // A screenful in the message; the rest in the activity log, and how to read it there.
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), kDuasVezesNaMensagem) << fim.toStdString();
    EXPECT_FALSE(fim.contains(QStringLiteral("lançamento %1 ").arg(totalGrande))) << fim.toStdString();
    EXPECT_TRUE(fim.endsWith(QStringLiteral("\n... e mais 2 títulos. A lista completa, com os 14, está no log de "
                                            "atividades: Acessórios › Gravar Log em arquivo, pedindo pelo menos 64 "
                                            "transações.")))
        << fim.toStdString();
}

// Files of the older bank return applied one after another, each at its own moment (its
// `cnab` rows and then its totals): a title is decided by the totals its own file posted,
// found by the upgrade through the title's `cnab` row, whatever other files reached the
// same accounts on nearby dates. Overlapping files (a payment of the 10th reported in the
// file of the 12th while the file of the 11th is already in): the later file's total
// reversed in the cash book refuses its titles, naming it, in the row's account or
// another; the earlier file's title is undone once from its file's account. Only the
// late-interest total reversed refuses that title. A file into account 1 is booked back
// with the sign it posted. A standing file beside another file's reversed total is undone
// once. A title settled again by a later file after its returned cheque is undone once
// from that file's account, whatever its earlier settlement's lines hold. Late interest
// recorded since goes into the file's account and comes back with it.
class ArquivosDoRetornoTest : public AtualizacaoLivroTest {
protected:
    int aplicados_ = 0;
    // One file, applied at its own moment.
    QList<qint64> aplica(const QList<versao3::PagoNoRetorno>& pagos, qint64 conta) {
        return versao3::RetornoDoBanco(strConn(), pagos, conta,
                                       QDateTime(QDate(2026, 3, 12), QTime(18, 0)).addSecs(60 * aplicados_++));
    }
    struct Sobrepostos {
        qint64 t1 = 0, t2 = 0, t3 = 0;
        QList<qint64> arquivo1;  // the later file's totals: value, then late interest
    };
    // Into `conta`, the rows naming `contaDaLinha`: the file of the 11th (T2 1.500,00), then
    // the file of the 12th (T1 1.000,00 paid on the 10th, T3 100,00 on the 12th); those
    // dates `semanasAntes` weeks earlier; every value `vezes` as large.
    Sobrepostos sobrepostos(const QString& prefixo, qint64 contaDaLinha, qint64 conta, double mora1 = 0,
                            double mora2 = 0, int semanasAntes = 0, double vezes = 1) {
        Sobrepostos s;
        const auto dia = [&](int d) { return QDate(2026, 3, d).addDays(-7 * semanasAntes); };
        s.t1 = aberto(prefixo + "-1", 1000 * vezes, contaDaLinha);
        s.t2 = aberto(prefixo + "-2", 1500 * vezes, contaDaLinha);
        s.t3 = aberto(prefixo + "-3", 100 * vezes, contaDaLinha);
        aplica({{s.t2, 1500 * vezes, mora2, 0, dia(11)}}, conta);
        s.arquivo1 = aplica({{s.t1, 1000 * vezes, mora1, 0, dia(10)}, {s.t3, 100 * vezes, 0, 0, dia(12)}}, conta);
        return s;
    }
    static QString recusa(const QString& pago, const QString& noTitulo, qint64 total, const QString& conta,
                          const QString& valor, qint64 estorno, const QString& dataDoTotal = QStringLiteral("12/03/2026")) {
        return QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, pago em ") +
               pago +
               QStringLiteral(", e o total que o seu arquivo lançou foi estornado no livro caixa: nada foi gravado. No "
                              "título: ") +
               noTitulo + QStringLiteral("; no livro caixa: lançamento %1 de %2 na ").arg(total).arg(dataDoTotal) + conta +
               QStringLiteral(", R$ ") + valor + QStringLiteral(", estornado pelo lançamento %1, -R$ ").arg(estorno) +
               valor + u'.';
    }
};

TEST_F(ArquivosDoRetornoTest, AnOlderReturnTitleIsDecidedByTheTotalsItsOwnFilePosted) {
    constexpr qint64 Um = 1, A = 2, B = 3, C = 4, D = 5, E = 6, F = 7, G = 8, H = 9;
    const QDate dia(2026, 3, 12);
    const Sobrepostos b = sobrepostos("SB", B, B);
    const qint64 estornoB = versao3::EstornoNoCaixa(strConn(), b.arquivo1[0]);
    const Sobrepostos c = sobrepostos("SC", A, C, 0, 0, 1);
    const qint64 estornoC = versao3::EstornoNoCaixa(strConn(), c.arquivo1[0]);
    // Values of their own: rows alike near SB's would leave SB's files in doubt.
    const Sobrepostos m = sobrepostos("SM", D, D, 50, 60, 0, 1.2);
    const qint64 estornoM = versao3::EstornoNoCaixa(strConn(), m.arquivo1[1]);
    // Its value apart from the others': T3 of the file before and it would make up 1.100,00
    // too, as the next file's T1 and T3 do.
    const qint64 um = aberto("U-1", 1000.37, Um);
    aplica({{um, 1000.37, 0, 0, dia}}, Um);
    const qint64 deE = aberto("E-1", 1010, E), deF = aberto("F-1", 2000, F);
    aplica({{deE, 1010, 0, 0, dia}}, E);
    const qint64 totalF = aplica({{deF, 2000, 0, 0, dia}}, F).first();
    const qint64 estornoF = versao3::EstornoNoCaixa(strConn(), totalF);
    const qint64 moraG = aberto("G-1", 1020, G), deH = aberto("H-1", 1000, H);
    aplica({{moraG, 1020, 0, 0, dia}}, G);
    versao3::EstornoNoCaixa(strConn(), aplica({{deH, 1000, 80, 0, dia}}, H)[1]);
    // Paid through the bank, its cheque returned, paid through the bank again.
    const qint64 reapresentado = aberto("R-1", 500, H);
    aplica({{reapresentado, 500, 0, 0, dia}}, H);
    versao3::ChequeDevolvido(strConn(), reapresentado, dia);
    aplica({{reapresentado, 500, 0, 0, dia.addDays(1)}}, H);
    // The same in the general cash, where the returned cheque's line is negative too.
    const qint64 reapresentadoUm = aberto("U-2", 400, Um);
    aplica({{reapresentadoUm, 400, 0, 0, dia}}, Um);
    versao3::ChequeDevolvido(strConn(), reapresentadoUm, dia);
    aplica({{reapresentadoUm, 400, 0, 0, dia.addDays(1)}}, Um);
    const double umAntes = saldo(Um);
    atualiza();

    const QString nada = QStringLiteral("valor R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00");
    const struct {
        const char* caso;
        qint64 id;
        QString recusa;  // empty: undone once, from `conta`
        qint64 conta;
        double volta;  // what comes back out of `conta`
        // Its row names another account than its file's: asked first, naming both.
        bool perguntado = false;
    } casos[] = {
        {"overlapping files in the row's account: the later file reversed", b.t1,
         recusa("10/03/2026", nada, b.arquivo1[0], "conta 3 (BANCO B)", "1.100,00", estornoB), 0, 0},
        {"overlapping files in the row's account: its other title", b.t3,
         recusa("12/03/2026", "valor R$ 100,00, mora R$ 0,00, desconto R$ 0,00", b.arquivo1[0], "conta 3 (BANCO B)",
                "1.100,00", estornoB), 0, 0},
        {"overlapping files in the row's account: the earlier file stands", b.t2, {}, B, 1500},
        {"overlapping files in another account: the later file reversed", c.t1,
         recusa("03/03/2026", nada, c.arquivo1[0], "conta 4 (BANCO C)", "1.100,00", estornoC, "05/03/2026"), 0, 0},
        {"overlapping files in another account: the earlier file stands", c.t2, {}, C, 1500, true},
        {"only the late-interest total reversed", m.t1,
         recusa("10/03/2026", "valor R$ 1.200,00, mora R$ 50,00, desconto R$ 0,00", m.arquivo1[1], "conta 5 (BANCO D)",
                "50,00", estornoM), 0, 0},
        // Its file's value total stands, and it had no late interest.
        {"only the late-interest total reversed: a title without late interest", m.t3, {}, D, 120},
        {"the earlier file with its late interest", m.t2, {}, D, 1860},
        {"a file into account 1", um, {}, Um, 1000.37},
        {"a standing file beside another file's reversed total", deE, {}, E, 1010},
        {"settled again by a later file after its returned cheque", reapresentado, {}, H, 500},
        {"the same in the general cash", reapresentadoUm, {}, Um, 400},
        {"the other file's title", deF,
         recusa("12/03/2026", "valor R$ 2.000,00, mora R$ 0,00, desconto R$ 0,00", totalF, "conta 7 (BANCO F)",
                "2.000,00", estornoF), 0, 0},
    };
    bool outra = false;
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        const qint64 linhas = contaLinhas("caixa_nova");
        std::vector<double> saldos;
        for (qint64 conta = Um; conta <= H; ++conta) saldos.push_back(saldo(conta));
        QString detalhe, devolvido, mora;
        if (k.recusa.isEmpty()) {
            // No question where the row names its file's account or none: the file says where
            // the money is. Undone by the reversal or the returned cheque, from either
            // workstation; the other finds it done.
            estacao(outra = !outra);
            QString pergunta;
            if (k.perguntado) {
                EXPECT_EQ(EstornaBaixa({k.id, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
                EXPECT_TRUE(pergunta.contains(QStringLiteral("Mas o título é da conta 2 (BANCO A), pela qual a remessa o "
                                                             "enviou, e esse arquivo lançou o total na conta 4 (BANCO C)")))
                    << pergunta.toStdString();
            }
            const FimEstorno f = outra ? EstornaBaixa({k.id, QDate(2026, 3, 16), QString()}, &detalhe, pergunta)
                                       : DevolveCheque({k.id, QDate(2026, 3, 16), QString()}, &detalhe, pergunta);
            estacao(!outra);
            EXPECT_EQ(EstornaBaixa({k.id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado);
            estacao(false);
            EXPECT_EQ(f, FimEstorno::Feito) << detalhe.toStdString();
            for (qint64 conta = Um; conta <= H; ++conta)
                EXPECT_DOUBLE_EQ(saldo(conta), saldos[conta - Um] - (conta == k.conta ? k.volta : 0)) << conta;
            continue;
        }
        estacao(outra = !outra);
        const FimEstorno f = EstornaBaixa({k.id, QDate(2026, 3, 16), QString()}, &detalhe);
        estacao(!outra);
        EXPECT_EQ(DevolveCheque({k.id, QDate(2026, 3, 16), QString()}, &devolvido), FimEstorno::Antigo);
        const ResultadoMora rm =
            RegistraMoraRecebida({k.id, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")}, &mora);
        estacao(false);
        EXPECT_EQ(f, FimEstorno::Antigo);
        EXPECT_EQ(detalhe, k.recusa);
        EXPECT_EQ(devolvido, k.recusa);
        // A row that holds late interest takes none again.
        if (valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {k.id}).toDouble() != 0) {
            EXPECT_EQ(rm, ResultadoMora::JaTemMora);
        } else {
            EXPECT_EQ(rm, ResultadoMora::Antigo);
            EXPECT_TRUE(mora.contains(QStringLiteral("a mora não foi gravada"))) << mora.toStdString();
        }
        EXPECT_TRUE(baixado(k.id));
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        for (qint64 conta = Um; conta <= H; ++conta) EXPECT_DOUBLE_EQ(saldo(conta), saldos[conta - Um]) << conta;
    }
    // Late interest received since goes where the file put the money, asked nothing, and
    // comes back with the title: the other file's reversed late-interest total is not its.
    QString mora;
    estacao(true);
    EXPECT_EQ(RegistraMoraRecebida({moraG, Moeda::deDouble(30), QDate(2026, 3, 13), QStringLiteral("mora")}, &mora),
              ResultadoMora::Gravada)
        << mora.toStdString();
    EXPECT_DOUBLE_EQ(saldo(G), 1050);
    estacao(false);
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({moraG, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Feito) << detalhe.toStdString();
    // Every account at its right balance: what stands of the titles still settled.
    EXPECT_DOUBLE_EQ(saldo(A), 0);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
    // The value of the title whose late interest was reversed.
    EXPECT_DOUBLE_EQ(saldo(D), 1200);
    EXPECT_DOUBLE_EQ(saldo(E), 0);
    EXPECT_DOUBLE_EQ(saldo(F), 0);
    EXPECT_DOUBLE_EQ(saldo(G), 0);
    EXPECT_DOUBLE_EQ(saldo(H), 1000);
    EXPECT_DOUBLE_EQ(saldo(Um), umAntes - 1400.37);
}

// The previous release undid a title of the later of two overlapping files from its row
// while that file's total had been reversed in the older cash book: the step from version 7
// names it, found through the title's own file, and tells the window each part.
TEST_F(ArquivosDoRetornoTest, TheUpgradeNamesATitleBookedBackTwiceThroughItsOwnFile) {
    constexpr qint64 B = 3;
    const Sobrepostos b = sobrepostos("DV", B, B);
    versao3::EstornoNoCaixa(strConn(), b.arquivo1[0]);
    atualiza();
    // As the previous release left it: no pairing, no link, the undo from the row.
    comoNaVersaoAnterior();
    desfeitoPeloRegistro(b.t1, B, 1000);
    EXPECT_DOUBLE_EQ(saldo(B), 500);
    executa("UPDATE configs_empresa SET bd_versao = 7 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    ProgressoRoteiro progresso;
    EXPECT_THROW(Atualizacao600(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (DV-1): estornado da conta 3 (BANCO B): valor -R$ 1.000,00, "
                                            "mora R$ 0,00, desconto R$ 0,00; no livro caixa: lançamento %2 de "
                                            "12/03/2026 na conta 3 (BANCO B), R$ 1.100,00, estornado pelo lançamento ")
                                 .arg(b.t1)
                                 .arg(b.arquivo1[0])))
        << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 1) << fim.toStdString();
    QStringList partes;
    for (const ProgressoMostrado& p : progresso.mostrados)
        if (partes.isEmpty() || partes.last() != p.oQue) partes << p.oQue;
    EXPECT_TRUE(partes.contains(QStringLiteral("Ligando as baixas do retorno do banco aos totais do seu arquivo")))
        << partes.join(u'|').toStdString();
    EXPECT_TRUE(partes.contains(QStringLiteral("Procurando títulos estornados duas vezes")))
        << partes.join(u'|').toStdString();
    // The link the step stored: each of the three titles' rows to its own file's totals.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes t JOIN digitacao d ON d.cnab_id = t.cnab_id WHERE t.ligacao = 0 "
                    "AND t.conta_id = ?",
                    {B})
                  .toLongLong(),
              3);
}

// A release of version 8 linked a title to the totals written after its `cnab` row's
// moment: with the applying workstation an hour ahead of the server, T1 got the totals of
// the next day's file, in C, and was booked back from C with no question while its own
// file's total in B had been reversed. The step from version 8 links again by the sums,
// and names T1 with both; a title undone through a link the sums confirm is not named.
TEST_F(ArquivosDoRetornoTest, TheStepFromVersion8NamesATitleUndoneThroughALinkTheSumsDoNotConfirm) {
    constexpr qint64 B = 3, C = 4, D = 5;
    const QDateTime primeiro(QDate(2026, 3, 10), QTime(17, 0));
    const qint64 t1 = aberto("V8-1", 1000, B), t2 = aberto("V8-2", 1500, C), t3 = aberto("V8-3", 700, D);
    const qint64 total1 =
        versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, QDate(2026, 3, 10)}}, B, primeiro, 3600).first();
    const qint64 total2 =
        versao3::RetornoDoBanco(strConn(), {{t2, 1500, 0, 0, QDate(2026, 3, 11)}}, C, primeiro.addDays(1), 3600).first();
    versao3::RetornoDoBanco(strConn(), {{t3, 700, 0, 0, QDate(2026, 3, 12)}}, D, primeiro.addDays(2), 3600);
    const qint64 estorno1 = versao3::EstornoNoCaixa(strConn(), total1);
    atualiza();
    // As version 8 left it: T1 linked to file 2's total, and undone through that link; T3
    // undone through its own file's.
    executa("UPDATE cnab_ligacoes SET conta_id = ?, caixa_valor_id = ? WHERE digitacao_id = ?", {C, total2, t1});
    ASSERT_EQ(desfeitoSemPergunta(t1), FimEstorno::Feito);
    ASSERT_EQ(desfeitoSemPergunta(t3), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(saldo(C), 500);
    EXPECT_DOUBLE_EQ(saldo(D), 0);
    executa("CREATE TABLE cnab_totais (cnab_id INT UNSIGNED NOT NULL, ligacao TINYINT NOT NULL DEFAULT 0, conta_id INT "
            "UNSIGNED NULL, caixa_valor_id INT UNSIGNED NULL, caixa_mora_id INT UNSIGNED NULL, caixa_desconto_id INT "
            "UNSIGNED NULL, PRIMARY KEY (cnab_id)) SELECT cnab_id, ligacao, conta_id, caixa_valor_id, caixa_mora_id, "
            "caixa_desconto_id FROM cnab_ligacoes");
    executa("DROP TABLE cnab_ligacoes");
    executa("ALTER TABLE caixa_nova DROP INDEX idx_caixa_estornado");
    executa("UPDATE configs_empresa SET bd_versao = 8 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao610(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
                    "'cnab_totais'")
                  .toLongLong(),
              0);
    // Linked again to its own file's total.
    EXPECT_EQ(valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ? AND ligacao = 0", {t1}).toLongLong(),
              total1);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V8-1): estornado da conta 4 (BANCO C): valor -R$ 1.000,00, "
                                            "mora R$ 0,00, desconto R$ 0,00; no livro caixa: lançamento %2 de 10/03/2026 "
                                            "na conta 3 (BANCO B), R$ 1.000,00, estornado pelo lançamento %3, -R$ "
                                            "1.000,00; ligado pela data e hora aos totais lançamento %4 de 11/03/2026 "
                                            "na conta 4 (BANCO C), R$ 1.500,00, que a ordem em que o retorno os gravou não confirma.")
                                 .arg(t1)
                                 .arg(total1)
                                 .arg(estorno1)
                                 .arg(total2)))
        << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 1) << fim.toStdString();
    // The activity log heads it with what happened to it.
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: baixa estornada duas vezes e pelos totais de um "
                                   "arquivo que a ordem do retorno não confirma, título %1 (V8-1): ")
                        .arg(t1)),
              1)
        << textosLogGeral(strConn()).join(u'\n').toStdString();
}

// The step cut short inside the link, after its rows were written and before any, is
// completed by the next start: each row once, as a clean run writes it, and the undos read
// it.
TEST_F(ArquivosDoRetornoTest, TheLinkCutShortIsMadeWholeAtTheNextStart) {
    constexpr qint64 B = 3;
    const Sobrepostos b = sobrepostos("CS", B, B);
    const qint64 estorno = versao3::EstornoNoCaixa(strConn(), b.arquivo1[0]);
    comoVersao3();
    const QString ligacao = QStringLiteral("Ligando as baixas do retorno do banco aos totais do seu arquivo");
    for (const bool escritas : {true, false}) {
        SCOPED_TRACE(escritas);
        PrompterRoteiro prompter;
        ProgressoRoteiro progresso;
        progresso.pararQuando = [&](const ProgressoMostrado& p) {
            return p.oQue == ligacao && (escritas ? p.feito > 0 && p.feito == p.total : p.feito == 0);
        };
        EXPECT_THROW(Atualizacao560(), AtualizacaoInterrompida);
        EXPECT_EQ(VersaoDoBanco(strConn()), 3);
    }
    {
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
    }
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    QStringList linhas;
    QSqlQuery q = db::executar(strConn(),
                               "SELECT d.docto, t.ligacao, t.conta_id, t.caixa_valor_id, COALESCE(t.caixa_mora_id, 0) "
                               "FROM cnab_ligacoes t JOIN digitacao d ON d.cnab_id = t.cnab_id ORDER BY d.docto");
    while (q.next())
        linhas << QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(q.value(0).toString())
                      .arg(q.value(1).toInt())
                      .arg(q.value(2).toLongLong())
                      .arg(q.value(3).toLongLong())
                      .arg(q.value(4).toLongLong());
    const qint64 total2 = b.arquivo1[0] - 1;  // the earlier file's total, written just before
    EXPECT_EQ(linhas, (QStringList{QStringLiteral("CS-1 0 3 %1 0").arg(b.arquivo1[0]),
                                   QStringLiteral("CS-2 0 3 %1 0").arg(total2),
                                   QStringLiteral("CS-3 0 3 %1 0").arg(b.arquivo1[0])}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes").toLongLong(), 3);
    EXPECT_EQ(valor("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {estorno}).toLongLong(),
              b.arquivo1[0]);
    EXPECT_EQ(EstornaBaixa({b.t2, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    EXPECT_EQ(EstornaBaixa({b.t1, QDate(2026, 3, 16), QString()}), FimEstorno::Antigo);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
}


// The two clocks of the older bank return: `cnab.data_evento` is the applying
// workstation's, the totals' data_computer the server's, hours apart at worst. T1
// (1.000,00, paid on the 10th) in file 1 into account B, T2 (1.500,00, paid on the 11th)
// in file 2 into account C, five minutes later (a day, where the clocks are an hour
// apart); the older cash book reverses file 1's total. Whatever the clocks, T1 is refused
// naming its own file's reversed total, with nothing written, and T2, its row naming A, is
// asked (naming both accounts) and undone once from C. And the shapes no clock explains: an application stopped after its rows, between the
// rows and the totals of another whose discount message held them (the row left over
// leaves both files in doubt, and any of the three titles could be the one whose money
// never posted: each refused); two applications in one second, the
// second's totals in the next; the `cnab` table emptied and its keys given again. Each
// through the real upgrade.
struct FormaDosRelogios {
    const char* nome;
    qint64 adiante;       // seconds the applying workstation runs ahead of the server
    qint64 entreArquivos;  // seconds between the two applications, by the server's clock
    enum Forma { Arquivos, Parado, MesmoSegundo, CnabEsvaziado } forma = Arquivos;
};
void PrintTo(const FormaDosRelogios& f, std::ostream* os) { *os << f.nome; }

class RelogiosDoRetornoTest : public ArquivosDoRetornoTest,
                              public ::testing::WithParamInterface<FormaDosRelogios> {};

TEST_P(RelogiosDoRetornoTest, EachTitleIsDecidedByItsOwnFileWhateverTheClocks) {
    constexpr qint64 A = 2, B = 3, C = 4;
    const FormaDosRelogios& f = GetParam();
    const QDateTime primeiro(QDate(2026, 3, 11), QTime(17, 0));
    const QDateTime segundo = primeiro.addSecs(f.entreArquivos);
    // The titles were sent to bank A; the files went into B and C, as their windows chose.
    const qint64 t1 = aberto("RL-1", 1000, A), t2 = aberto("RL-2", 1500, A);
    const versao3::PagoNoRetorno p1{t1, 1000, 0, 0, QDate(2026, 3, 10)}, p2{t2, 1500, 0, 0, QDate(2026, 3, 11)};
    QList<qint64> arquivo1;
    qint64 parado = 0;  // the stopped application's title
    switch (f.forma) {
    case FormaDosRelogios::Arquivos:
        arquivo1 = versao3::RetornoDoBanco(strConn(), {p1}, B, primeiro, f.adiante);
        versao3::RetornoDoBanco(strConn(), {p2}, C, segundo, f.adiante);
        break;
    case FormaDosRelogios::Parado: {
        // File 1's discount message holds its postings two minutes; meanwhile another
        // workstation applies a file and is stopped before its postings.
        parado = aberto("RL-P", 500, A);
        const versao3::RetornoEmCurso r1 =
            versao3::RegistrosDoRetorno(strConn(), {{t1, 1000, 0, 20, QDate(2026, 3, 10)}}, B, {primeiro, f.adiante});
        versao3::RegistrosDoRetorno(strConn(), {{parado, 500, 0, 0, QDate(2026, 3, 10)}}, B,
                                    {primeiro.addSecs(30), f.adiante});
        arquivo1 = versao3::LancaTotaisDoRetorno(strConn(), r1, primeiro.addSecs(120));
        versao3::RetornoDoBanco(strConn(), {p2}, C, segundo, f.adiante);
        break;
    }
    case FormaDosRelogios::MesmoSegundo: {
        arquivo1 = versao3::RetornoDoBanco(strConn(), {p1}, B, primeiro, f.adiante);
        const versao3::RetornoEmCurso r2 = versao3::RegistrosDoRetorno(strConn(), {p2}, C, {primeiro, f.adiante});
        versao3::LancaTotaisDoRetorno(strConn(), r2, primeiro.addSecs(1));
        break;
    }
    case FormaDosRelogios::CnabEsvaziado:
        // Keys from the first: T2's row is given T1's.
        versao3::EsvaziaCnab(strConn());
        arquivo1 = versao3::RetornoDoBanco(strConn(), {p1}, B, primeiro, f.adiante);
        versao3::EsvaziaCnab(strConn());
        versao3::RetornoDoBanco(strConn(), {p2}, C, segundo, f.adiante);
        break;
    }
    // File 1 stood whole only where its window posted it: the stopped file never posted.
    const bool comDesconto = f.forma == FormaDosRelogios::Parado;
    qint64 estorno1 = 0;
    if (!comDesconto) estorno1 = versao3::EstornoNoCaixa(strConn(), arquivo1.first());
    atualiza();
    const double b0 = saldo(B), c0 = saldo(C), a0 = saldo(A);
    EXPECT_DOUBLE_EQ(c0, 1500);
    const qint64 linhas = contaLinhas("caixa_nova");

    QString detalhe, devolvido;
    if (comDesconto) {
        // The stopped application's row lies between file 1's and file 2's: neither file is
        // certain, and file 1's title and the stopped one could each be either's, in B or
        // in C. Refused, nothing written; never booked back from the row's account A, which
        // no file went into.
        EXPECT_DOUBLE_EQ(b0, 980);
        for (const qint64 t : {t1, parado}) {
            estacao(true);
            EXPECT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo)
                << detalhe.toStdString();
            EXPECT_TRUE(detalhe.contains(QStringLiteral("podia ser de arquivos lançados em contas diferentes: o de "
                                                        "10/03/2026 na conta 3 (BANCO B), total R$ 1.000,00")))
                << detalhe.toStdString();
            EXPECT_TRUE(detalhe.contains(QStringLiteral("o de 11/03/2026 na conta 4 (BANCO C), total R$ 1.500,00")))
                << detalhe.toStdString();
            estacao(false);
            EXPECT_EQ(DevolveCheque({t, QDate(2026, 3, 16), QString()}, &devolvido), FimEstorno::Antigo);
            EXPECT_EQ(devolvido, detalhe);
            EXPECT_TRUE(baixado(t));
        }
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(saldo(B), b0);
    } else {
        EXPECT_DOUBLE_EQ(b0, 0);
        // T1's own total was reversed: refused by the reversal and the returned cheque alike,
        // from either workstation, nothing written.
        estacao(true);
        EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
        estacao(false);
        EXPECT_EQ(DevolveCheque({t1, QDate(2026, 3, 16), QString()}, &devolvido), FimEstorno::Antigo);
        EXPECT_EQ(detalhe, devolvido);
        EXPECT_TRUE(detalhe.contains(QStringLiteral("lançamento %1 de 10/03/2026 na conta 3 (BANCO B), R$ 1.000,00, "
                                                    "estornado pelo lançamento %2, -R$ 1.000,00")
                                         .arg(arquivo1.first())
                                         .arg(estorno1)))
            << detalhe.toStdString();
        if (f.forma != FormaDosRelogios::CnabEsvaziado) {
            // Its own row and its file's sums link it: named as its own file's total.
            EXPECT_EQ(detalhe, recusa("10/03/2026", "valor R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00", arquivo1.first(),
                                      "conta 3 (BANCO B)", "1.000,00", estorno1, "10/03/2026"));
        }
        EXPECT_TRUE(baixado(t1));
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(saldo(B), b0);
        EXPECT_DOUBLE_EQ(saldo(C), c0);
    }
    // T2 comes back from C, once, by the returned cheque from the other workstation.
    QString pergunta;
    if (comDesconto || f.forma == FormaDosRelogios::CnabEsvaziado) {
        // The stopped row lies beside its file too; or the emptied log lost file 1's row, and
        // T2's totals, dated within a month of it, could be a file of lost rows: T2 could be
        // the one whose money never posted. Refused, nothing written.
        EXPECT_EQ(DevolveCheque({t2, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
        EXPECT_TRUE(detalhe.contains(QStringLiteral("parou antes de lançar os totais"))) << detalhe.toStdString();
        EXPECT_DOUBLE_EQ(saldo(C), c0);
        EXPECT_DOUBLE_EQ(saldo(B), b0);
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        return;
    }
    // Its row names A, the account the remittance sent it from, while its file went into C:
    // asked, naming both; Yes books it back from C.
    estacao(true);
    ASSERT_EQ(DevolveCheque({t2, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    EXPECT_TRUE(pergunta.contains(QStringLiteral("Mas o título é da conta 2 (BANCO A), pela qual a remessa o enviou, e "
                                                 "esse arquivo lançou o total na conta 4 (BANCO C)")))
        << pergunta.toStdString();
    EXPECT_EQ(DevolveCheque({t2, QDate(2026, 3, 16), QString()}, &detalhe, pergunta), FimEstorno::Feito)
        << detalhe.toStdString();
    estacao(false);
    EXPECT_EQ(DevolveCheque({t2, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::NaoBaixado);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(A), a0);
}

INSTANTIATE_TEST_SUITE_P(
    Formas, RelogiosDoRetornoTest,
    ::testing::Values(FormaDosRelogios{"clocksEqual", 0, 300}, FormaDosRelogios{"workstation3sAhead", 3, 300},
                      FormaDosRelogios{"workstation60sAhead", 60, 300},
                      FormaDosRelogios{"workstation3minAhead", 180, 300},
                      FormaDosRelogios{"workstation1hAheadFilesADayApart", 3600, 86400},
                      FormaDosRelogios{"workstation30minBehind", -1800, 300},
                      FormaDosRelogios{"workstation1hBehind", -3600, 300},
                      FormaDosRelogios{"stoppedApplicationInterleaved", 0, 300, FormaDosRelogios::Parado},
                      FormaDosRelogios{"twoApplicationsInOneSecond", 0, 0, FormaDosRelogios::MesmoSegundo},
                      FormaDosRelogios{"cnabEmptiedAndItsKeysGivenAgain", 0, 300, FormaDosRelogios::CnabEsvaziado}),
    [](const ::testing::TestParamInfo<FormaDosRelogios>& i) { return std::string(i.param.nome); });

// Histories of the older bank return that give the same rows and sums another reading:
// two workstations writing their rows in between each other's, one application held at a
// message box while another applies a whole file, one stopped between another's rows, the
// `cnab` log purged or truncated with its keys given again, a title's value edited since,
// a title whose row names it while it names no row. Each written as the older program
// wrote it, with the workstations' clocks apart from the server's, then the real upgrade.
// A title another history puts in another file is never booked back with no question: it
// is refused where a file it could belong to was reversed, asked otherwise, naming each
// such file; every account ends at what the titles still settled brought into it.
class HistoriasDoRetornoTest : public ArquivosDoRetornoTest {
protected:
    static constexpr qint64 A = 2, B = 3, C = 4, X = 5, Y = 6;
    const QDate d{2026, 3, 10};
    const QDateTime momento{QDate(2026, 3, 10), QTime(17, 0)};
    // An application's rows written a few at a time: what its window added up.
    static versao3::RetornoEmCurso mais(versao3::RetornoEmCurso a, const versao3::RetornoEmCurso& b) {
        a.valor += b.valor;
        a.mora += b.mora;
        a.desconto += b.desconto;
        if (a.data < b.data) a.data = b.data;
        return a;
    }
    // One row of an application, by a workstation `adiante` seconds off the server.
    versao3::RetornoEmCurso linha(qint64 titulo, double v, const QDate& pago, qint64 conta, qint64 segundo,
                                  qint64 adiante) {
        return versao3::RegistrosDoRetorno(strConn(), {{titulo, v, 0, 0, pago}}, conta,
                                           {momento.addSecs(segundo), adiante});
    }
    // The value totals of 5,100 files into `conta` on `dia` whose rows the log no longer has.
    // Undos as version 15 booked them from B, each title's value on the one file given, and the
    // title reopened.
    void desfazComoAVersao15(std::initializer_list<std::tuple<qint64, double, qint64>> undos) {
        for (const auto& [t, v, total] : undos) {
            EstornoAntigo e;
            e.digitacao_id = t;
            e.historico = kHistoricoEstorno;
            e.conta_id = B;
            e.lancado = Moeda::deDouble(v);
            e.data = QDate(2026, 3, 16);
            e.entradaSemSinal = true;
            e.totalAntigo = total;
            EstornaLinhasAntigas(e);
            executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL WHERE digitacao_id = ?", {t});
        }
    }
    void totaisSemLinhas(qint64 conta, const QDate& dia) {
        const qint64 primeira = valor("SELECT COALESCE(MAX(entrada_id), 0) FROM entradas").toLongLong();
        executa("INSERT INTO entradas (digitacao_id, operacao_id, historico_id, cnab, valor, conta_id, data_lanc) WITH "
                "RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99) SELECT 0, 0, 25, 1, 100 + "
                "(a.i * 100 + b.i) * 0.37, ?, ? FROM n a JOIN n b WHERE a.i * 100 + b.i < 5100 ORDER BY a.i * 100 + b.i",
                {conta, dia});
        executa("INSERT INTO caixa_nova (entrada_id, digitacao_id, operacao_id, valor, conta_id, data_lanc) SELECT "
                "entrada_id, 0, 0, valor, conta_id, data_lanc FROM entradas WHERE entrada_id > ? ORDER BY entrada_id",
                {primeira});
    }
    enum class Fim { Feito, Recusado, Perguntado };
    struct Caso {
        const char* nome;
        qint64 id;
        Fim fim;
        qint64 conta = 0;  // Feito: where it comes back from
        double volta = 0;
        QStringList diz{};  // what the refusal or the question names
    };
    // Each title undone from one workstation, tried again from the other; a refusal and a
    // question write nothing, and late interest is refused or asked alike.
    void confere(const QList<Caso>& casos) {
        for (const Caso& k : casos) {
            SCOPED_TRACE(k.nome);
            const qint64 linhas = contaLinhas("caixa_nova");
            std::vector<double> saldos;
            for (qint64 conta = A; conta <= Y; ++conta) saldos.push_back(saldo(conta));
            QString detalhe, mora;
            estacao(true);
            const FimEstorno f = EstornaBaixa({k.id, QDate(2026, 3, 16), QString()}, &detalhe);
            estacao(false);
            switch (k.fim) {
            case Fim::Feito:
                EXPECT_EQ(f, FimEstorno::Feito) << detalhe.toStdString();
                EXPECT_EQ(EstornaBaixa({k.id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado);
                for (qint64 conta = A; conta <= Y; ++conta)
                    EXPECT_DOUBLE_EQ(saldo(conta), saldos[conta - A] - (conta == k.conta ? k.volta : 0)) << conta;
                continue;
            case Fim::Recusado:
                EXPECT_EQ(f, FimEstorno::Antigo) << detalhe.toStdString();
                EXPECT_EQ(RegistraMoraRecebida({k.id, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")},
                                               &mora),
                          ResultadoMora::Antigo)
                    << mora.toStdString();
                break;
            case Fim::Perguntado:
                EXPECT_EQ(f, FimEstorno::AntigoPergunta) << detalhe.toStdString();
                break;
            }
            for (const QString& parte : k.diz) EXPECT_TRUE(detalhe.contains(parte)) << detalhe.toStdString();
            EXPECT_TRUE(baixado(k.id));
            EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
            for (qint64 conta = A; conta <= Y; ++conta) EXPECT_DOUBLE_EQ(saldo(conta), saldos[conta - A]) << conta;
        }
    }
    // "lançamento 12 de 10/03/2026 na conta 4 (BANCO C), R$ 105,00, estornado pelo lançamento 15"
    static QString estornado(qint64 total, const QString& data, const QString& conta, const QString& valor,
                             qint64 estorno) {
        return QStringLiteral("lançamento %1 de %2 na %3, R$ %4, estornado pelo lançamento %5")
            .arg(total)
            .arg(data, conta, valor)
            .arg(estorno);
    }
    static QString arquivo(const QString& data, const QString& conta, const QString& total) {
        return QStringLiteral("o de %1 na %2, total R$ %3").arg(data, conta, total);
    }
};

// Rows in key order A1 100,00 (file 1) · B1 100,00 (file 2) · A2 30,00 (file 1) · B2 5,00
// (file 2), file 1's total into B, file 2's into C: A1 and B1 could each be either file's.
class EstacoesIntercaladasTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<bool> {};
TEST_P(EstacoesIntercaladasTest, TwoWorkstationsWritingTheirRowsInBetweenEachOthers) {
    {
        const bool estornaArquivo2 = GetParam();
        const qint64 a1 = aberto("IW-A1", 100, A), b1 = aberto("IW-B1", 100, A), a2 = aberto("IW-A2", 30, A),
                     b2 = aberto("IW-B2", 5, A);
        versao3::RetornoEmCurso r1 = linha(a1, 100, d, B, 0, 3600);
        versao3::RetornoEmCurso r2 = linha(b1, 100, d, C, 0, -1800);
        r1 = mais(r1, linha(a2, 30, d, B, 1, 3600));
        r2 = mais(r2, linha(b2, 5, d, C, 1, -1800));
        const qint64 total1 = versao3::LancaTotaisDoRetorno(strConn(), r1, momento.addSecs(2)).first();
        const qint64 total2 = versao3::LancaTotaisDoRetorno(strConn(), r2, momento.addSecs(2)).first();
        const qint64 estorno2 = estornaArquivo2 ? versao3::EstornoNoCaixa(strConn(), total2) : 0;
        atualiza();
        const QString um = arquivo("10/03/2026", "conta 3 (BANCO B)", "130,00"),
                      dois = arquivo("10/03/2026", "conta 4 (BANCO C)", "105,00");
        const QString reverso = estornado(total2, "10/03/2026", "conta 4 (BANCO C)", "105,00", estorno2);
        // The rows split into no run one after the other: each could be either file's, and
        // the files went into two accounts.
        const QString contas = QStringLiteral("podia ser de arquivos lançados em contas diferentes");
        // Its own file may stand: the refusal says what the user can do.
        const QString oQueFazer = QStringLiteral(
            ". O arquivo do título pode estar de pé, mas nada diz em qual dessas contas ele entrou: confira no extrato do "
            "banco em que conta o título foi pago e, para desfazer a baixa, lance o estorno no livro caixa dessa conta.");
        if (!estornaArquivo2) {
            confere({{"A2", a2, Fim::Recusado, 0, 0, {contas, um, dois, oQueFazer}},
                     {"B2", b2, Fim::Recusado, 0, 0, {contas, um, dois, oQueFazer}},
                     {"A1", a1, Fim::Recusado, 0, 0, {contas, um, dois, oQueFazer}},
                     {"B1", b1, Fim::Recusado, 0, 0, {contas, um, dois, oQueFazer}}});
            EXPECT_DOUBLE_EQ(saldo(B), 130);
            EXPECT_DOUBLE_EQ(saldo(C), 105);
        } else {
            confere({{"A2: it could be file 2's", a2, Fim::Recusado, 0, 0, {reverso}},
                     {"B2: its own file reversed", b2, Fim::Recusado, 0, 0, {reverso}},
                     {"A1", a1, Fim::Recusado, 0, 0, {reverso}},
                     {"B1", b1, Fim::Recusado, 0, 0, {reverso}}});
            EXPECT_DOUBLE_EQ(saldo(B), 130);
            EXPECT_DOUBLE_EQ(saldo(C), 0);
        }
        (void)total1;
    }
}
INSTANTIATE_TEST_SUITE_P(Arquivo2, EstacoesIntercaladasTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "reversed" : "standing"; });

// File 1's discount message (or late-payment question) stays open between its rows while a
// colleague applies file 2 whole: A 1.000,00 (file 1, into X) · B 200,00 (file 2) · D 300,00
// paid the next day (file 2) · C 200,00 (file 1); file 2's total into Y, then file 1's into
// X. B and C could each be either file's; in the order A B C D too.
class MensagemAbertaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<int> {};
TEST_P(MensagemAbertaTest, OneApplicationHeldAtAMessageBoxWhileAnotherAppliesAWholeFile) {
    {
        const int forma = GetParam();
        const bool estornaArquivo2 = forma == 1, cAntesDeD = forma == 2;
        const qint64 ta = aberto("MB-A", 1000, A), tb = aberto("MB-B", 200, A), tc = aberto("MB-C", 200, A),
                     td = aberto("MB-D", 300, A);
        versao3::RetornoEmCurso r1 = linha(ta, 1000, d, X, 0, 7000);
        versao3::RetornoEmCurso r2 = linha(tb, 200, d, Y, 30, -3600);
        if (cAntesDeD) r1 = mais(r1, linha(tc, 200, d, X, 40, 7000));
        r2 = mais(r2, linha(td, 300, d.addDays(1), Y, 50, -3600));
        const qint64 total2 = versao3::LancaTotaisDoRetorno(strConn(), r2, momento.addSecs(60)).first();
        if (!cAntesDeD) r1 = mais(r1, linha(tc, 200, d, X, 120, 7000));
        versao3::LancaTotaisDoRetorno(strConn(), r1, momento.addSecs(121));
        const qint64 estorno2 = estornaArquivo2 ? versao3::EstornoNoCaixa(strConn(), total2) : 0;
        atualiza();
        const QString um = arquivo("10/03/2026", "conta 5 (BANCO D)", "1.200,00"),
                      dois = arquivo("11/03/2026", "conta 6 (BANCO E)", "500,00");
        const QString reverso = estornado(total2, "11/03/2026", "conta 6 (BANCO E)", "500,00", estorno2);
        // A and B make up file 1's total, file 2's left over beside them, and C and D over
        // after them: nothing is certain, and any could be an application's that posted
        // nothing.
        const QString contas = QStringLiteral("podia ser de arquivos lançados em contas diferentes");
        if (!estornaArquivo2) {
            confere({{"A", ta, Fim::Recusado, 0, 0, {contas, um, dois}},
                     {"D: paid after file 1's date, rows left over beside it", td, Fim::Recusado, 0, 0,
                      {dois, QStringLiteral("parou antes de lançar os totais")}},
                     {"B", tb, Fim::Recusado, 0, 0, {contas, um, dois}},
                     {"C", tc, Fim::Recusado, 0, 0, {contas, um, dois}}});
            EXPECT_DOUBLE_EQ(saldo(X), 1200);
            EXPECT_DOUBLE_EQ(saldo(Y), 500);
        } else {
            confere({{"A", ta, Fim::Recusado, 0, 0, {reverso}},
                     {"D: its own file reversed", td, Fim::Recusado, 0, 0, {reverso}},
                     {"B", tb, Fim::Recusado, 0, 0, {reverso}},
                     {"C", tc, Fim::Recusado, 0, 0, {reverso}}});
            EXPECT_DOUBLE_EQ(saldo(X), 1200);
            EXPECT_DOUBLE_EQ(saldo(Y), 0);
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Formas, MensagemAbertaTest, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) {
                             return std::string(i.param == 0 ? "standing" : i.param == 1 ? "file2Reversed" : "rowsABCD");
                         });

// A1 100,00 (file F, into B) · S1 100,00 (another application, stopped before its postings)
// · A2 50,00 (F): S1 and A2 make up F's total as A1 and A2 do.
TEST_F(HistoriasDoRetornoTest, AnApplicationStoppedBetweenAnothersRows) {
    const qint64 a1 = aberto("ST-A1", 100, A), s1 = aberto("ST-S1", 100, A), a2 = aberto("ST-A2", 50, A);
    versao3::RetornoEmCurso f = linha(a1, 100, d, B, 0, -60);
    linha(s1, 100, d, B, 10, 600);
    f = mais(f, linha(a2, 50, d, B, 20, -60));
    versao3::LancaTotaisDoRetorno(strConn(), f, momento.addSecs(21));
    atualiza();
    const QString oArquivo = arquivo("10/03/2026", "conta 3 (BANCO B)", "150,00");
    // A row is left over beside F's run: none is certain, and any of them could be the one
    // whose money never posted. Each refused, naming F.
    const QString parou = QStringLiteral("parou antes de lançar os totais");
    confere({{"A2", a2, Fim::Recusado, 0, 0, {oArquivo, parou}},
             {"S1: its money never posted, or F's", s1, Fim::Recusado, 0, 0, {oArquivo, parou}},
             {"A1", a1, Fim::Recusado, 0, 0, {oArquivo, parou}}});
    EXPECT_DOUBLE_EQ(saldo(B), 150);
}

// File 0 into B (X 100,00 and Y 50,00), its `cnab` rows purged; the next morning file 1 into
// C (Z1 150,00, Z2 30,00), paid the same day as file 0's: Z1 alone makes up file 0's total
// as X and Y do. Either file's total reversed.
class LogPurgadoTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<bool> {};
TEST_P(LogPurgadoTest, TheLogPurgedBetweenTwoApplications) {
    {
        const bool estornaArquivo0 = GetParam();
        const qint64 tx = aberto("PG-X", 100, A), ty = aberto("PG-Y", 50, A), z1 = aberto("PG-Z1", 150, A),
                     z2 = aberto("PG-Z2", 30, A);
        const qint64 total0 =
            versao3::RetornoDoBanco(strConn(), {{tx, 100, 0, 0, d}, {ty, 50, 0, 0, d}}, B, momento, 3600).first();
        executa("DELETE FROM cnab WHERE digitacao_id IN (?, ?)", {tx, ty});
        const qint64 total1 =
            versao3::RetornoDoBanco(strConn(), {{z1, 150, 0, 0, d}, {z2, 30, 0, 0, d}}, C,
                                    QDateTime(d.addDays(1), QTime(9, 0)), -1800)
                .first();
        const qint64 reversoId = estornaArquivo0 ? total0 : total1;
        const qint64 estorno = versao3::EstornoNoCaixa(strConn(), reversoId);
        atualiza();
        const QString reverso = estornaArquivo0
                                    ? estornado(total0, "10/03/2026", "conta 3 (BANCO B)", "150,00", estorno)
                                    : estornado(total1, "10/03/2026", "conta 4 (BANCO C)", "180,00", estorno);
        if (!estornaArquivo0) {
            confere({{"Z1: it could be file 0's", z1, Fim::Recusado, 0, 0, {reverso}},
                     {"Z2: its own file reversed", z2, Fim::Recusado, 0, 0, {reverso}},
                     {"X: no row of its own", tx, Fim::Recusado, 0, 0, {reverso}},
                     {"Y", ty, Fim::Recusado, 0, 0, {reverso}}});
            EXPECT_DOUBLE_EQ(saldo(B), 150);
            EXPECT_DOUBLE_EQ(saldo(C), 0);
        } else {
            // Keys are missing before file 1's rows: its run is in doubt, and file 0 near it.
            confere({{"Z2: the log purged beside its file", z2, Fim::Recusado, 0, 0, {reverso}},
                     {"Z1: it could be file 0's", z1, Fim::Recusado, 0, 0, {reverso}},
                     {"X: its file reversed, no row of its own", tx, Fim::Recusado, 0, 0, {reverso}},
                     {"Y", ty, Fim::Recusado, 0, 0, {reverso}}});
            EXPECT_DOUBLE_EQ(saldo(B), 0);
            EXPECT_DOUBLE_EQ(saldo(C), 180);
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Reversed, LogPurgadoTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "file0" : "file1"; });

// The `cnab` table truncated between two applications and its keys given again, round
// values: file 0 (two titles of 1.000,00) into B, file 1 (1.000,00, 1.000,00 and 500,00) into
// C, reversed. File 0's titles' keys now name file 1's rows.
TEST_F(HistoriasDoRetornoTest, TheLogTruncatedAndItsKeysGivenAgain) {
    const qint64 p1 = aberto("TR-P1", 1000, A), p2 = aberto("TR-P2", 1000, A), c1 = aberto("TR-C1", 1000, A),
                 c2 = aberto("TR-C2", 1000, A), c3 = aberto("TR-C3", 500, A);
    versao3::RetornoDoBanco(strConn(), {{p1, 1000, 0, 0, d}, {p2, 1000, 0, 0, d}}, B, momento, 60);
    versao3::EsvaziaCnab(strConn());
    const qint64 total1 = versao3::RetornoDoBanco(strConn(), {{c1, 1000, 0, 0, d}, {c2, 1000, 0, 0, d}, {c3, 500, 0, 0, d}},
                                                  C, momento.addSecs(3600), 60)
                              .first();
    const qint64 estorno = versao3::EstornoNoCaixa(strConn(), total1);
    atualiza();
    const QString reverso = estornado(total1, "10/03/2026", "conta 4 (BANCO C)", "2.500,00", estorno);
    confere({{"C1: it could be file 0's", c1, Fim::Recusado, 0, 0, {reverso}},
             {"C2", c2, Fim::Recusado, 0, 0, {reverso}},
             {"C3: its own file reversed", c3, Fim::Recusado, 0, 0, {reverso}},
             {"P1: no row of its own", p1, Fim::Recusado, 0, 0, {reverso}},
             {"P2", p2, Fim::Recusado, 0, 0, {reverso}}});
    EXPECT_DOUBLE_EQ(saldo(B), 2000);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
}

// File 0 into B (X 100,00, Y 50,00), file 1 into C (Z1 150,00, Z2 70,00 paid the next day),
// its total reversed; X's value edited to 120,00 since. File 0's rows no longer add up, Z1
// alone does.
TEST_F(HistoriasDoRetornoTest, ATitlesValueEditedSinceItsReturn) {
    const qint64 tx = aberto("ED-X", 100, A), ty = aberto("ED-Y", 50, A), z1 = aberto("ED-Z1", 150, A),
                 z2 = aberto("ED-Z2", 70, A);
    versao3::RetornoDoBanco(strConn(), {{tx, 100, 0, 0, d}, {ty, 50, 0, 0, d}}, B, momento, -600);
    const qint64 total1 = versao3::RetornoDoBanco(strConn(), {{z1, 150, 0, 0, d}, {z2, 70, 0, 0, d.addDays(1)}}, C,
                                                  momento.addDays(1), -600)
                              .first();
    const qint64 estorno = versao3::EstornoNoCaixa(strConn(), total1);
    executa("UPDATE digitacao SET valor = 120 WHERE digitacao_id = ?", {tx});
    atualiza();
    const QString reverso = estornado(total1, "11/03/2026", "conta 4 (BANCO C)", "220,00", estorno);
    confere({{"Z1: it could be file 0's", z1, Fim::Recusado, 0, 0, {reverso}},
             {"Z2: its own file reversed", z2, Fim::Recusado, 0, 0, {reverso}},
             {"X: edited, no file adds up with it", tx, Fim::Recusado, 0, 0, {reverso}},
             {"Y", ty, Fim::Recusado, 0, 0, {reverso}}});
    EXPECT_DOUBLE_EQ(saldo(B), 150);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
}

// X's own row is linked to its file (into B, reversed), but X's key names no row: its
// undo, unlinked, still finds its file's reversed total.
TEST_F(HistoriasDoRetornoTest, ATitleWhoseKeyNamesNoRowWhileItsRowIsLinked) {
    const qint64 tx = aberto("NR-X", 1000, A);
    const qint64 total = versao3::RetornoDoBanco(strConn(), {{tx, 1000, 0, 0, d}}, B, momento, 1800).first();
    const qint64 estorno = versao3::EstornoNoCaixa(strConn(), total);
    executa("UPDATE digitacao SET cnab_id = cnab_id + 1000 WHERE digitacao_id = ?", {tx});
    atualiza();
    confere({{"X", tx, Fim::Recusado, 0, 0,
              {estornado(total, "10/03/2026", "conta 3 (BANCO B)", "1.000,00", estorno)}}});
    EXPECT_DOUBLE_EQ(saldo(B), 0);
}

// Version 9 linked B1 (of two workstations' interleaved files) to file 1's total, into B,
// where file 2's, into C and reversed, could hold it, and it was undone from B with no
// question. The step from version 9 links again, leaves B1 unlinked, names B1 with both
// totals, and does not name A2, undone through a link it confirms.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion9NamesATitleUndoneThroughALinkNoLongerCertain) {
    const qint64 a1 = aberto("V9-A1", 100, A), b1 = aberto("V9-B1", 100, A), a2 = aberto("V9-A2", 30, A),
                 b2 = aberto("V9-B2", 5, A);
    versao3::RetornoEmCurso r1 = linha(a1, 100, d, B, 0, 60);
    versao3::RetornoEmCurso r2 = linha(b1, 100, d, C, 0, -60);
    r1 = mais(r1, linha(a2, 30, d, B, 1, 60));
    r2 = mais(r2, linha(b2, 5, d, C, 1, -60));
    const qint64 total1 = versao3::LancaTotaisDoRetorno(strConn(), r1, momento.addSecs(2)).first();
    const qint64 total2 = versao3::LancaTotaisDoRetorno(strConn(), r2, momento.addSecs(2)).first();
    const qint64 estorno2 = versao3::EstornoNoCaixa(strConn(), total2);
    atualiza();
    // As version 9 left it: B1 and A2 linked to file 1's total, both undone through it.
    for (const qint64 t : {b1, a2})
        executa("UPDATE cnab_ligacoes SET ligacao = 0, conta_id = ?, caixa_valor_id = ? WHERE digitacao_id = ?",
                {B, total1, t});
    ASSERT_EQ(desfeitoSemPergunta(b1), FimEstorno::Feito);
    ASSERT_EQ(desfeitoSemPergunta(a2), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    executa("DROP TABLE cnab_arquivos");
    executa("ALTER TABLE cnab_ligacoes DROP COLUMN inteira");
    executa("ALTER TABLE caixa_nova DROP INDEX idx_caixa_estornado_conta");
    executa("UPDATE configs_empresa SET bd_versao = 9 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao620(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
                    "'cnab_ligacoes_9'")
                  .toLongLong(),
              0);
    EXPECT_EQ(valor("SELECT ligacao FROM cnab_ligacoes WHERE digitacao_id = ?", {b1}).toInt(),
              static_cast<int>(LigacaoRetorno::SemTotais));
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("aos quais uma versão anterior os ligou pelas somas dos seus registros: a "
                                            "baixa pode ter voltado duas vezes")))
        << fim.toStdString();
    // Both would be refused now: either could be file 2's, whose total was reversed.
    for (const auto& [t, docto, valor] : {std::tuple{b1, "V9-B1", "100,00"}, std::tuple{a2, "V9-A2", "30,00"}})
        EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (%2): estornado da conta 3 (BANCO B): valor -R$ %3, mora "
                                                "R$ 0,00, desconto R$ 0,00; no livro caixa: lançamento %4 de 10/03/2026 "
                                                "na conta 4 (BANCO C), R$ 105,00, estornado pelo lançamento %5, -R$ "
                                                "105,00; ligado pelas somas dos seus registros aos totais lançamento %6 "
                                                "de 10/03/2026 na conta 3 (BANCO B), R$ 130,00, que a ordem em que o "
                                                "retorno os gravou não confirma.")
                                     .arg(t)
                                     .arg(QLatin1String(docto), QLatin1String(valor))
                                     .arg(total2)
                                     .arg(estorno2)
                                     .arg(total1)))
            << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 2) << fim.toStdString();
}

// Version 10 linked a plain month as this rule does: the titles undone through those links
// since are not named by the step from version 10; one it linked to another file's totals,
// in another account, is.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion10NamesOnlyATitleTheRuleWouldNowUndoOtherwise) {
    const qint64 p1 = aberto("V10-P1", 123.45, B), p2 = aberto("V10-P2", 678.91, B), q1 = aberto("V10-Q1", 234.56, C),
                 r1 = aberto("V10-R1", 345.67, B);
    versao3::RetornoDoBanco(strConn(), {{p1, 123.45, 0, 0, d}, {p2, 678.91, 0, 0, d}}, B, momento, 60);
    const qint64 totalQ = versao3::RetornoDoBanco(strConn(), {{q1, 234.56, 0, 0, d}}, C, momento.addSecs(60), -60).first();
    const qint64 totalR =
        versao3::RetornoDoBanco(strConn(), {{r1, 345.67, 0, 0, d.addDays(1)}}, B, momento.addSecs(120), 60).first();
    atualiza();
    // As version 10 left it: P1, Q1 and R1 undone through their links, R1's linked to Q's file
    // and booked back from C.
    for (const qint64 t : {p1, q1}) ASSERT_EQ(desfeitoSemPergunta(t), FimEstorno::Feito);
    const qint64 antes = valor("SELECT MAX(caixa_id) FROM caixa_nova").toLongLong();
    ASSERT_EQ(desfeitoSemPergunta(r1), FimEstorno::Feito);
    executa("UPDATE caixa_nova SET conta_id = ? WHERE caixa_id > ?", {C, antes});
    executa("UPDATE cnab_ligacoes SET ligacao = 0, conta_id = ?, caixa_valor_id = ? WHERE digitacao_id = ?",
            {C, totalQ, r1});
    EXPECT_DOUBLE_EQ(saldo(C), -345.67);
    executa("UPDATE configs_empresa SET bd_versao = 10 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao630(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
                    "'cnab_ligacoes_10'")
                  .toLongLong(),
              0);
    EXPECT_EQ(valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ?", {r1}).toLongLong(), totalR);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V10-R1): estornado da conta 4 (BANCO C): valor -R$ 345,67")
                                 .arg(r1)))
        << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 1) << fim.toStdString();
}

// Version 11 booked back a linked title's late interest as its row said, and an asked
// title's as its row said whether or not a file it named wrote one: R (its file into B also
// held O, whose older reversal posted its late interest of 10,00 back, R's edited from 10,00
// to 20,00) was booked back with 20,00; T (its application stopped after its value, beside
// another alike) with 10,00 on a Yes; P, alone in its file, as the rule books it now. The
// step from version 11 links again and names R and T, not P.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion11NamesOnlyATitleTheRuleWouldNowBookOtherwise) {
    const qint64 r = aberto("V11-R", 1000, B), o = aberto("V11-O", 1000, A), p = aberto("V11-P", 234.56, C),
                 t1 = aberto("V11-T1", 1500, Y), t2 = aberto("V11-T2", 1500, Y);
    versao3::RetornoDoBanco(strConn(), {{r, 1000, 10, 0, d}, {o, 1000, 10, 0, d}}, B, momento, 60);
    versao3::RetornoDoBanco(strConn(), {{p, 234.56, 0, 0, d}}, C, momento.addSecs(60), 60);
    for (const auto& [t, segundo] : {std::pair{t1, 120}, std::pair{t2, 180}}) {
        const versao3::RetornoEmCurso e =
            versao3::RegistrosDoRetorno(strConn(), {{t, 1500, 10, 0, d}}, Y, {momento.addSecs(segundo), 60});
        versao3::LancaTotaisDoRetorno(strConn(), e, momento.addSecs(segundo), 1);
    }
    versao3::EstornoDoTitulo(strConn(), o, d.addDays(1));
    versao3::EditaTitulo(strConn(), r, {std::nullopt, 20, std::nullopt});
    atualiza();
    // As version 11 left them: R and T booked back with the late interest their rows say, P
    // through its link; its links without the shares.
    ASSERT_EQ(desfeitoSemPergunta(p), FimEstorno::Feito);
    desfeitoAntes(r, B, {{kHistoricoEstorno, 1000}, {kHistoricoMora, 20}});
    desfeitoAntes(t1, Y, {{kHistoricoEstorno, 1500}, {kHistoricoMora, 10}});
    executa("ALTER TABLE cnab_ligacoes DROP COLUMN partes, DROP COLUMN mora_parte, DROP COLUMN desconto_parte");
    executa("UPDATE configs_empresa SET bd_versao = 11 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao640(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
                    "'cnab_ligacoes_11'")
                  .toLongLong(),
              0);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V11-R): estornado da conta 3 (BANCO B): valor -R$ 1.000,00, "
                                            "mora -R$ 20,00, desconto R$ 0,00; estornado com mora de R$ 20,00, e a sua "
                                            "parte no total de mora do seu arquivo é R$ 10,00.")
                                 .arg(r)))
        << fim.toStdString();
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V11-T1): estornado da conta 6 (BANCO E): valor -R$ 1.500,00, "
                                            "mora -R$ 10,00, desconto R$ 0,00; estornado com mora de R$ 10,00, e nenhum "
                                            "arquivo a que o seu registro do retorno podia pertencer lançou total de mora.")
                                 .arg(t1)))
        << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 2) << fim.toStdString();
    // Each undone once, with late interest its file does not confirm: the activity log heads
    // each so, not as booked back twice.
    for (const auto& [t, docto] : {std::pair{r, "V11-R"}, std::pair{t1, "V11-T1"}})
        EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: baixa estornada com mora que o seu arquivo não "
                                       "confirma, título %1 (%2): ")
                            .arg(t)
                            .arg(QLatin1String(docto))),
                  1)
            << textosLogGeral(strConn()).join(u'\n').toStdString();
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: baixa estornada duas vezes")), 0);
}

// The step from version 12 judges the titles undone since against version 12's links, kept
// aside, as the step from 11 did against 11's: P and Q, undone through links the rule
// confirms, are not named; R, which version 12 linked to Q's file and booked back from C, is
// (its own file went into B); so is M, booked back with the late interest its row says since
// it was edited (20,00), where its share of its file's total is 10,00 (O, reopened by the
// older reversal, posted its own back).
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion12NamesOnlyATitleTheRuleWouldNowBookOtherwise) {
    // Each sent from the account its file goes into: the title's own account raises no question.
    const qint64 p = aberto("V12-P", 234.56, B), q = aberto("V12-Q", 123.45, C), r = aberto("V12-R", 345.67, B),
                 m = aberto("V12-M", 1000, X), o = aberto("V12-O", 1000, X), w = aberto("V12-W", 456.78, A);
    versao3::RetornoDoBanco(strConn(), {{p, 234.56, 0, 0, d}}, B, momento, 60);
    const qint64 totalQ = versao3::RetornoDoBanco(strConn(), {{q, 123.45, 0, 0, d}}, C, momento.addSecs(60), -60).first();
    const qint64 totalR =
        versao3::RetornoDoBanco(strConn(), {{r, 345.67, 0, 0, d.addDays(1)}}, B, momento.addSecs(120), 60).first();
    versao3::RetornoDoBanco(strConn(), {{m, 1000, 10, 0, d.addDays(1)}, {o, 1000, 10, 0, d.addDays(1)}}, X,
                            momento.addSecs(180), 60);
    versao3::EstornoDoTitulo(strConn(), o, d.addDays(2));
    versao3::EditaTitulo(strConn(), m, {std::nullopt, 20, std::nullopt});
    versao3::RetornoDoBanco(strConn(), {{w, 456.78, 0, 0, d.addDays(3)}}, Y, momento.addDays(3), 60);
    atualiza();
    // As version 12 left them: P and Q undone through their links, R through a link to Q's
    // file (booked back from C), M with the late interest its row says, W from its file's
    // account with no question while its row names A.
    for (const qint64 t : {p, q}) ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    ASSERT_EQ(desfeitoSemPergunta(w), FimEstorno::Feito);
    const qint64 antes = valor("SELECT MAX(caixa_id) FROM caixa_nova").toLongLong();
    ASSERT_EQ(EstornaBaixa({r, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    executa("UPDATE caixa_nova SET conta_id = ? WHERE caixa_id > ?", {C, antes});
    executa("UPDATE cnab_ligacoes SET conta_id = ?, caixa_valor_id = ? WHERE digitacao_id = ?", {C, totalQ, r});
    desfeitoAntes(m, X, {{kHistoricoEstorno, 1000.0}, {kHistoricoMora, 20.0}});
    EXPECT_DOUBLE_EQ(saldo(C), -345.67);
    executa("UPDATE configs_empresa SET bd_versao = 12 WHERE configs_empresa_id = 1");

    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao650(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name = "
                    "'cnab_ligacoes_12'")
                  .toLongLong(),
              0);
    EXPECT_EQ(valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ?", {r}).toLongLong(), totalR);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V12-R): estornado da conta 4 (BANCO C): valor -R$ 345,67, "
                                            "mora R$ 0,00, desconto R$ 0,00; ligado pela ordem em que o retorno os "
                                            "gravou aos totais lançamento %2 de 10/03/2026 na conta 4 (BANCO C), R$ "
                                            "123,45, que a ordem em que o retorno os gravou não confirma.")
                                 .arg(r)
                                 .arg(totalQ)))
        << fim.toStdString();
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V12-M): estornado da conta 5 (BANCO D): valor -R$ 1.000,00, "
                                            "mora -R$ 20,00, desconto R$ 0,00; estornado com mora de R$ 20,00, e a sua "
                                            "parte no total de mora do seu arquivo é R$ 10,00.")
                                 .arg(m)))
        << fim.toStdString();
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (V12-W): estornado da conta 6 (BANCO E): valor -R$ 456,78, "
                                            "mora R$ 0,00, desconto R$ 0,00; desfeito sem pergunta da conta 6 (BANCO E), "
                                            "pela ligação ao seu arquivo, e o título é da conta 2 (BANCO A), pela qual a "
                                            "remessa o enviou.")
                                 .arg(w)))
        << fim.toStdString();
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: baixa estornada sem pergunta da conta do seu arquivo, "
                                   "e o título é de outra conta, título %1 (V12-W): ")
                        .arg(w)),
              1);
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 3) << fim.toStdString();
}

// W's file went into Y while its row names A: linked, its undo asks (the witness since version
// 13), and it was answered Yes, booking W back from Y. Version 12 asked nothing there, so its
// step names W as undone with no question; the step from 13 names nothing, W having been asked.
class PerguntadoPelaContaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<int> {};
TEST_P(PerguntadoPelaContaTest, TheStepNamesOnlyATitleItsVersionUndidWithNoQuestion) {
    const int versao = GetParam();
    const qint64 w = aberto("PC-W", 456.78, A);
    versao3::RetornoDoBanco(strConn(), {{w, 456.78, 0, 0, d}}, Y, momento, 60);
    atualiza();
    QString pergunta;
    ASSERT_EQ(EstornaBaixa({w, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    ASSERT_EQ(EstornaBaixa({w, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    ASSERT_DOUBLE_EQ(saldo(Y), 0);
    executa("UPDATE configs_empresa SET bd_versao = ? WHERE configs_empresa_id = 1", {versao});
    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(versao == 12 ? Atualizacao650() : Atualizacao660(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    const QString semPergunta =
        QStringLiteral("\ntítulo %1 (PC-W): estornado da conta 6 (BANCO E): valor -R$ 456,78, mora R$ 0,00, desconto "
                       "R$ 0,00; desfeito sem pergunta da conta 6 (BANCO E), pela ligação ao seu arquivo, e o título é "
                       "da conta 2 (BANCO A), pela qual a remessa o enviou.")
            .arg(w);
    const qsizetype nomeado = versao == 12 ? 1 : 0;
    EXPECT_EQ(fim.count(semPergunta), nomeado) << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), nomeado) << fim.toStdString();
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: baixa estornada sem pergunta da conta do seu arquivo, "
                                   "e o título é de outra conta, título %1 (PC-W): ")
                        .arg(w)),
              nomeado);
}
INSTANTIATE_TEST_SUITE_P(Versoes, PerguntadoPelaContaTest, ::testing::Values(12, 13),
                         [](const ::testing::TestParamInfo<int>& i) { return "from" + std::to_string(i.param); });

// Amounts edited since the return, in round values: file 0 into X (E1 1.500,00, E2 1.000,00,
// E3 500,00), file 1 into Y (E4 500,00), all paid on one day; then E4's value edited to
// 1.500,00, or its late interest edited beside a stopped application's row. No edited row
// links a title to another file: each is refused (or asked about the account its files went
// into), never booked back from the other file's account. File 0 reversed or standing.
class EdicoesTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<int> {};
TEST_P(EdicoesTest, AnAmountEditedSinceNeverDecidesALink) {
    const int forma = GetParam();
    const bool estornaArquivo0 = forma == 1, moraEditada = forma == 2;
    const qint64 e1 = aberto("ED-1", 1500, A), e2 = aberto("ED-2", 1000, A), e3 = aberto("ED-3", 500, A),
                 e4 = aberto("ED-4", 500, A), s1 = aberto("ED-S", 500, A);
    const qint64 total0 = versao3::RetornoDoBanco(strConn(), {{e1, 1500, 0, 0, d}, {e2, 1000, 0, 0, d}, {e3, 500, 0, 0, d}},
                                                  X, momento, 3600)
                              .first();
    if (moraEditada) linha(s1, 500, d, Y, 60, -600);  // an application stopped after its row
    versao3::RetornoDoBanco(strConn(), {{e4, 500, moraEditada ? 10.0 : 0.0, 0, d}}, Y, momento.addSecs(120), -600);
    const qint64 estorno0 = estornaArquivo0 ? versao3::EstornoNoCaixa(strConn(), total0) : 0;
    if (moraEditada)
        executa("UPDATE digitacao SET mora_valor = 0 WHERE digitacao_id = ?", {e4});
    else
        executa("UPDATE digitacao SET valor = 1500 WHERE digitacao_id = ?", {e4});
    atualiza();
    for (const qint64 t : {e1, e2, e3, e4}) {
        SCOPED_TRACE(t);
        const qint64 linhas = contaLinhas("caixa_nova");
        const double x0 = saldo(X), y0 = saldo(Y);
        QString detalhe;
        estacao(true);
        const FimEstorno f = EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &detalhe);
        estacao(false);
        const bool deX = t != e4;  // where its money went
        if (f == FimEstorno::Feito) {
            // With no question only from its own file, standing, as that file posted it.
            EXPECT_TRUE(deX && !estornaArquivo0) << detalhe.toStdString();
            EXPECT_DOUBLE_EQ(saldo(Y), y0);
            EXPECT_LT(saldo(X), x0);
            continue;
        }
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_TRUE(baixado(t));
        if (f == FimEstorno::AntigoPergunta) {
            // Asked only about the account its money entered.
            EXPECT_TRUE(detalhe.contains(deX ? QStringLiteral("Estornar da conta 5 (BANCO D)")
                                             : QStringLiteral("Estornar da conta 6 (BANCO E)")))
                << detalhe.toStdString();
            EXPECT_FALSE(deX && estornaArquivo0) << detalhe.toStdString();
            continue;
        }
        EXPECT_EQ(f, FimEstorno::Antigo) << detalhe.toStdString();
        if (estornaArquivo0 && deX) {
            EXPECT_TRUE(detalhe.contains(estornado(total0, "10/03/2026", "conta 5 (BANCO D)", "3.000,00", estorno0)))
                << detalhe.toStdString();
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Formas, EdicoesTest, ::testing::Values(0, 1, 2), [](const ::testing::TestParamInfo<int>& i) {
    return std::string(i.param == 0 ? "valueEdited" : i.param == 1 ? "valueEditedFile0Reversed" : "lateInterestEdited");
});

// A title alone in its file, the file's total reversed, its value edited up since past that
// total; and a title paid more than 31 days before its file's date, into another account
// than its row's, that file reversed: each refused, naming the reversed total, whatever its
// amount says now.
TEST_F(HistoriasDoRetornoTest, AReversedTotalHoldsItsTitleWhateverItsAmountOrDateSay) {
    const qint64 so = aberto("RV-1", 500, A), antigo = aberto("RV-2", 700, A), outro = aberto("RV-3", 300, A);
    const qint64 totalSo = versao3::RetornoDoBanco(strConn(), {{so, 500, 0, 0, d}}, X, momento).first();
    const qint64 estornoSo = versao3::EstornoNoCaixa(strConn(), totalSo);
    executa("UPDATE digitacao SET valor = 1500 WHERE digitacao_id = ?", {so});
    const QDate depois = d.addDays(40);
    const qint64 totalAntigo = versao3::RetornoDoBanco(strConn(), {{antigo, 700, 0, 0, d}, {outro, 300, 0, 0, depois}}, Y,
                                                       QDateTime(depois, QTime(17, 0)))
                                   .first();
    const qint64 estornoAntigo = versao3::EstornoNoCaixa(strConn(), totalAntigo);
    atualiza();
    confere({{"edited up past its one-title file's reversed total", so, Fim::Recusado, 0, 0,
              {estornado(totalSo, "10/03/2026", "conta 5 (BANCO D)", "500,00", estornoSo)}},
             {"paid 40 days before its file, into another account", antigo, Fim::Recusado, 0, 0,
              {estornado(totalAntigo, "19/04/2026", "conta 6 (BANCO E)", "1.000,00", estornoAntigo)}}});
    EXPECT_DOUBLE_EQ(saldo(X), 0);
    EXPECT_DOUBLE_EQ(saldo(Y), 0);
}

// One file into B: R 1.000,00 and O 1.000,00, each with late interest 10,00 (or a discount
// 10,00). The older program undid O (its reversal, or its returned cheque), then R's late
// interest (or discount) was edited to 20,00 or to 0. R's share of the file's total is what
// the total holds beside what O's older reversal posted back: R's returned cheque books
// that, whatever R's row says now. O's returned cheque posted nothing of it: R's share is
// not proven, and R's undo is refused, naming the total and O, with nothing written.
struct ParteReaberta {
    const char* nome;
    bool desconto;  // the discount, else the late interest
    bool chequeDevolvido;  // O undone by the older returned cheque, else by its reversal
    double editada;  // R's part now
    double volta;  // the reversal's net out of B; 0: refused
    const char* noTitulo;  // what the refusal says the title holds
    // O without late interest or discount in the file, settled again by hand into the
    // general cash with late interest on its reversal's day: its reversal posted nothing of
    // them, and the settlement's lines are no part of it.
    bool outroBaixadoAMao = false;
    // O without late interest or discount in the file, paid again by a later file into C and
    // reversed again by the older reversal, which dates the row on that second reversal: the
    // row, reversed and never returned, says its first reversal's value line posted all of O.
    bool outroEstornadoDuasVezes = false;
};
void PrintTo(const ParteReaberta& p, std::ostream* os) { *os << p.nome; }
class ParteReabertaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<ParteReaberta> {};
TEST_P(ParteReabertaTest, ALinkedTitlesShareOfATotalHoldingAReopenedTitlesIsBookedOnlyAsFarAsItIsProven) {
    const ParteReaberta& c = GetParam();
    const qint64 r = aberto("PR-R", 1000, B), o = aberto("PR-O", 1000, A);
    const double mora = c.desconto ? 0 : 10, desconto = c.desconto ? 10 : 0;
    const double doOutro = c.outroBaixadoAMao || c.outroEstornadoDuasVezes ? 0 : 1;
    const QList<qint64> totais = versao3::RetornoDoBanco(
        strConn(), {{r, 1000, mora, desconto, d}, {o, 1000, mora * doOutro, desconto * doOutro, d}}, B, momento, 60);
    ASSERT_EQ(totais.size(), 2);
    if (c.chequeDevolvido)
        versao3::ChequeDevolvido(strConn(), o, d.addDays(1));
    else
        versao3::EstornoDoTitulo(strConn(), o, d.addDays(1));
    if (c.outroBaixadoAMao) versao3::BaixaAMao(strConn(), {{o, 1000, 0, false, 8.25}}, 1, d.addDays(1));
    if (c.outroEstornadoDuasVezes) {
        versao3::RetornoDoBanco(strConn(), {{o, 1000, 0, 0, d.addDays(2)}}, C, momento.addDays(2), 60);
        versao3::EstornoDoTitulo(strConn(), o, d.addDays(3));
    }
    versao3::EdicaoDoTitulo e;
    (c.desconto ? e.desconto : e.mora) = c.editada;
    versao3::EditaTitulo(strConn(), r, e);
    atualiza();
    const double b = saldo(B);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString pergunta;
    estacao(true);
    const FimEstorno f = DevolveCheque({r, QDate(2026, 3, 16), QString()}, &pergunta);
    estacao(false);
    if (c.volta != 0) {
        EXPECT_EQ(f, FimEstorno::Feito) << pergunta.toStdString();
        EXPECT_DOUBLE_EQ(saldo(B), b - c.volta);
        return;
    }
    ASSERT_EQ(f, FimEstorno::Antigo) << pergunta.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), b);
    const QString total = QStringLiteral("no total de %1 que o seu arquivo lançou (lançamento %2 de 10/03/2026 na conta "
                                         "3 (BANCO B), R$ 20,00) não se pode provar: esse total também tem a parte do "
                                         "título %3 (PR-O)")
                              .arg(c.desconto ? QStringLiteral("desconto") : QStringLiteral("mora"))
                              .arg(totais[1])
                              .arg(o);
    EXPECT_TRUE(pergunta.contains(total)) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("No título: ") + QLatin1String(c.noTitulo) +
                                  QStringLiteral(". Confira no extrato da conta 3 (BANCO B)")))
        << pergunta.toStdString();
}
INSTANTIATE_TEST_SUITE_P(
    Casos, ParteReabertaTest,
    ::testing::Values(
        ParteReaberta{"lateInterestUpReadFromTheReversal", false, false, 20, 1010, ""},
        ParteReaberta{"lateInterestToZeroReadFromTheReversal", false, false, 0, 1010, ""},
        ParteReaberta{"discountUpReadFromTheReversal", true, false, 20, 990, ""},
        ParteReaberta{"discountToZeroReadFromTheReversal", true, false, 0, 990, ""},
        ParteReaberta{"lateInterestUpAfterAReturnedCheque", false, true, 20, 0,
                      "valor R$ 1.000,00, mora R$ 20,00, desconto R$ 0,00"},
        ParteReaberta{"lateInterestToZeroAfterAReturnedCheque", false, true, 0, 0,
                      "valor R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00"},
        ParteReaberta{"discountUpAfterAReturnedCheque", true, true, 20, 0,
                      "valor R$ 1.000,00, mora R$ 0,00, desconto R$ 20,00"},
        ParteReaberta{"lateInterestToZeroBesideATitleSettledAgainByHand", false, false, 0, 1010, "", true},
        ParteReaberta{"lateInterestToZeroBesideATitlePaidAgainAndReversedTwice", false, false, 0, 1010, "", false, true},
        ParteReaberta{"discountToZeroBesideATitlePaidAgainAndReversedTwice", true, false, 0, 990, "", false, true}),
    [](const ::testing::TestParamInfo<ParteReaberta>& i) { return std::string(i.param.nome); });

// O was settled by hand with late interest 5,00 and that settlement undone by the older
// reversal, both before its file; then one file into B holds R and O, 1.000,00 with late
// interest 10,00 each. The return wrote O's row afresh, so every part of the file is known:
// R's Estornar books back 1.010,00 from B with no question.
TEST_F(HistoriasDoRetornoTest, LateInterestOfASettlementUndoneBeforeTheFileLeavesTheSharesProven) {
    const qint64 r = aberto("PM-R", 1000, B), o = aberto("PM-O", 1000, A);
    versao3::BaixaAMao(strConn(), {{o, 1000, 0, false, 5}}, A, d.addDays(-5));
    versao3::EstornoDoTitulo(strConn(), o, d.addDays(-4));
    versao3::RetornoDoBanco(strConn(), {{r, 1000, 10, 0, d}, {o, 1000, 10, 0, d}}, B, momento, 60);
    atualiza();
    confere({{"the other's late interest came before its file", r, Fim::Feito, B, 1010}});
}

// Four files over four days into B and C, some titles with late interest; O (none of its
// own) in the first, reversed by the older reversal, paid again by the third and reversed
// again, which dates its row on that second reversal. Every other title is undone with no
// question from its file's account, its value and late interest as its file posted them.
TEST_F(HistoriasDoRetornoTest, ATitleReversedTwiceLocksNoOtherTitleOfItsFilesOut) {
    // Each row names its file's account (the remittance sent it from there); O's names A.
    const qint64 p1 = aberto("RD-1", 1234.56, B), o = aberto("RD-O", 987.65, A), p2 = aberto("RD-2", 456.78, B),
                 p3 = aberto("RD-3", 2345.67, C), p4 = aberto("RD-4", 321.09, C), p5 = aberto("RD-5", 654.32, B),
                 p6 = aberto("RD-6", 111.11, C);
    versao3::RetornoDoBanco(strConn(), {{p1, 1234.56, 12.34, 0, d}, {o, 987.65, 0, 0, d}, {p2, 456.78, 4.56, 0, d}}, B,
                            momento, 60);
    versao3::EstornoDoTitulo(strConn(), o, d.addDays(1));
    versao3::RetornoDoBanco(strConn(), {{p3, 2345.67, 0, 0, d.addDays(1)}, {p4, 321.09, 3.21, 0, d.addDays(1)}}, C,
                            momento.addDays(1), 60);
    versao3::RetornoDoBanco(strConn(), {{o, 987.65, 0, 0, d.addDays(2)}, {p5, 654.32, 6.54, 0, d.addDays(2)}}, B,
                            momento.addDays(2), 60);
    versao3::EstornoDoTitulo(strConn(), o, d.addDays(3));
    versao3::RetornoDoBanco(strConn(), {{p6, 111.11, 1.11, 0, d.addDays(3)}}, C, momento.addDays(3), 60);
    atualiza();
    confere({{"first file, beside O's first reversal", p1, Fim::Feito, B, 1246.90},
             {"first file, the other", p2, Fim::Feito, B, 461.34},
             {"second file", p3, Fim::Feito, C, 2345.67},
             {"second file, with late interest", p4, Fim::Feito, C, 324.30},
             {"third file, beside O's second reversal", p5, Fim::Feito, B, 660.86},
             {"fourth file", p6, Fim::Feito, C, 112.22}});
    // O's two payments stay in B: the older reversal took them out of its row's account.
    EXPECT_NEAR(saldo(B), 2 * 987.65, 0.00001);
    EXPECT_NEAR(saldo(C), 0, 0.00001);
}

// T and X in one file into B (X with late interest, on the file's date); the older reversal
// undid T, a second file into B paid it again beside Y, and the reversal undid it again. X
// and T's second row add up to the first file's totals too, and T's two rows have one value,
// as a held application's starts would: but T's second row was written after its first
// reversal, which the first file's totals come before. Neither file is in doubt.
TEST_F(HistoriasDoRetornoTest, ATitlePaidAgainAfterItsReversalJoinsNoEarlierFile) {
    const qint64 t = aberto("RP-T", 6561.35, B), x = aberto("RP-X", 810.27, B), y = aberto("RP-Y", 729.14, B);
    versao3::RetornoDoBanco(strConn(), {{t, 6561.35, 0, 0, d}, {x, 810.27, 6.93, 0, d.addDays(3)}}, B, momento, 60);
    versao3::EstornoDoTitulo(strConn(), t, d.addDays(4));
    versao3::RetornoDoBanco(strConn(), {{t, 6561.35, 0, 0, d.addDays(2)}, {y, 729.14, 9.36, 0, d.addDays(1)}}, B,
                            momento.addDays(1), 60);
    versao3::EstornoDoTitulo(strConn(), t, d.addDays(5));
    atualiza();
    confere({{"first file, beside T's first row", x, Fim::Feito, B, 817.20},
             {"second file, beside T's second row", y, Fim::Feito, B, 738.50}});
    EXPECT_NEAR(saldo(B), 0, 0.00001);
}

// R, S and O in one file into B, 1.000,00 with late interest 10,00 each; the older reversal
// undid O, posting its 10,00 back; then R's late interest was edited to 20,00. O's part is
// known, and R's and S's rows do not add up to the rest of the total: R's undo is refused
// for that, naming no title whose part is not known.
TEST_F(HistoriasDoRetornoTest, ARefusalNamesNoReopenedTitleWhosePartItsReversalPosted) {
    const qint64 r = aberto("PK-R", 1000, A), s = aberto("PK-S", 1000, A), o = aberto("PK-O", 1000, A);
    versao3::RetornoDoBanco(strConn(), {{r, 1000, 10, 0, d}, {s, 1000, 10, 0, d}, {o, 1000, 10, 0, d}}, B, momento, 60);
    versao3::EstornoDoTitulo(strConn(), o, d.addDays(1));
    versao3::EditaTitulo(strConn(), r, {std::nullopt, 20, std::nullopt});
    atualiza();
    const double b = saldo(B);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    ASSERT_EQ(EstornaBaixa({r, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), b);
    EXPECT_TRUE(detalhe.contains(QStringLiteral("as partes que os títulos desse arquivo dizem hoje não o somam")))
        << detalhe.toStdString();
    EXPECT_FALSE(detalhe.contains(QStringLiteral("PK-O"))) << detalhe.toStdString();
}

// Two files alike side by side into Y (1.000,00 each, paid on one day) while the titles' rows
// name A: either title could be either file's, both files went into Y. Asked about Y, the one
// account a file it could belong to went into, naming both files by their ledger lines; Yes
// books it back from Y once.
TEST_F(HistoriasDoRetornoTest, TheQuestionProposesOnlyTheAccountItsFilesWentInto) {
    const qint64 t1 = aberto("PQ-1", 1000, A), t2 = aberto("PQ-2", 1000, A);
    const qint64 total1 = versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, Y, momento).first();
    const qint64 total2 = versao3::RetornoDoBanco(strConn(), {{t2, 1000, 0, 0, d}}, Y, momento.addSecs(60)).first();
    atualiza();
    const QString dois = QStringLiteral("o de 10/03/2026 na conta 6 (BANCO E), total R$ 1.000,00 (lançamento %1); o de "
                                        "10/03/2026 na conta 6 (BANCO E), total R$ 1.000,00 (lançamento %2)")
                             .arg(total1)
                             .arg(total2);
    const QString proposta = QStringLiteral("Estornar da conta 6 (BANCO E), a conta em que esses arquivos lançaram o total");
    confere({{"T1", t1, Fim::Perguntado, 0, 0, {dois, proposta}}, {"T2", t2, Fim::Perguntado, 0, 0, {dois, proposta}}});
    QString pergunta;
    ASSERT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    estacao(true);
    EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    estacao(false);
    EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::NaoBaixado);
    EXPECT_DOUBLE_EQ(saldo(Y), 1000);
    EXPECT_DOUBLE_EQ(saldo(A), 0);
}

// The title's own account is a second witness: the remittance sent each title from the
// account its row names, and its file went, in ordinary use, into that account. Three files
// applied plainly, each title linked: one whose row names its file's account and one whose
// row names none are undone with no question; one whose row names A while its file went into
// C is asked, naming its file and both accounts, and a Yes books it back from C.
TEST_F(HistoriasDoRetornoTest, ALinkedTitleWhoseRowNamesAnotherAccountIsAsked) {
    const qint64 mesma = aberto("TC-1", 1000, B), outra = aberto("TC-2", 1500.25, A), nenhuma = aberto("TC-3", 700, 0);
    versao3::RetornoDoBanco(strConn(), {{mesma, 1000, 0, 0, d}}, B, momento);
    const qint64 total = versao3::RetornoDoBanco(strConn(), {{outra, 1500.25, 20, 0, d}}, C, momento.addSecs(600)).first();
    versao3::RetornoDoBanco(strConn(), {{nenhuma, 700, 0, 0, d.addDays(1)}}, X, momento.addSecs(1200));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 3);
    const QString pergunta =
        QStringLiteral("Este título foi baixado pelo retorno do banco antes da atualização do sistema, e o seu registro "
                       "do retorno está ligado ao seu arquivo: o de 10/03/2026 na conta 4 (BANCO C), total R$ 1.500,25 "
                       "(lançamento %1). Mas o título é da conta 2 (BANCO A), pela qual a remessa o enviou, e esse "
                       "arquivo lançou o total na conta 4 (BANCO C): só a ligação diz em que conta a baixa entrou. "
                       "Estornar da conta 4 (BANCO C), a conta em que esse arquivo lançou o total: valor R$ 1.500,25, "
                       "mora R$ 20,00, desconto R$ 0,00?")
            .arg(total);
    confere({{"its row names its file's account", mesma, Fim::Feito, B, 1000},
             {"its row names no account", nenhuma, Fim::Feito, X, 700},
             {"its row names another account", outra, Fim::Perguntado, 0, 0, {pergunta}}});
    // The returned cheque asks the same; answered, from the other workstation, it books the
    // title back from its file's account, once.
    QString detalhe;
    ASSERT_EQ(DevolveCheque({outra, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::AntigoPergunta);
    EXPECT_EQ(detalhe, pergunta);
    estacao(true);
    EXPECT_EQ(EstornaBaixa({outra, QDate(2026, 3, 16), QString()}, nullptr, detalhe), FimEstorno::Feito);
    estacao(false);
    EXPECT_EQ(EstornaBaixa({outra, QDate(2026, 3, 16), QString()}, nullptr, detalhe), FimEstorno::NaoBaixado);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
    EXPECT_DOUBLE_EQ(saldo(A), 0);
}

// The title's account set after its payment (`data_tr` later than its settlement, as the
// older transfer of titles to an account leaves it) witnesses nothing, as a row naming no
// account. Three files, one title each, into B, C and X; each row names A: set before the
// payment or never moved (no `data_tr`), the title is asked; set after it, its undo goes from
// its file's account with no question.
TEST_F(HistoriasDoRetornoTest, ATitlesAccountSetAfterItsPaymentWitnessesNothing) {
    const qint64 nunca = aberto("CD-1", 1000, A), antes = aberto("CD-2", 1500.25, A), depois = aberto("CD-3", 700, A);
    versao3::RetornoDoBanco(strConn(), {{nunca, 1000, 0, 0, d}}, B, momento);
    versao3::RetornoDoBanco(strConn(), {{antes, 1500.25, 0, 0, d}}, C, momento.addSecs(600));
    versao3::RetornoDoBanco(strConn(), {{depois, 700, 10, 0, d.addDays(1)}}, X, momento.addSecs(1200));
    executa("UPDATE digitacao SET data_tr = ? WHERE digitacao_id = ?", {d.addDays(-3), antes});
    executa("UPDATE digitacao SET data_tr = ? WHERE digitacao_id = ?", {d.addDays(2), depois});
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 3);
    const QString outra = QStringLiteral("Mas o título é da conta 2 (BANCO A), pela qual a remessa o enviou");
    confere({{"its account never moved", nunca, Fim::Perguntado, 0, 0, {outra}},
             {"its account set before its payment", antes, Fim::Perguntado, 0, 0, {outra}},
             {"its account set after its payment", depois, Fim::Feito, X, 710}});
}

// The rows of two workstations writing at once (as below), each row naming its own file's
// account, X2's set there only after its payment: each is asked which file, and only where its
// account was set before its payment is that account named as the one the remittance sent it from.
TEST_F(HistoriasDoRetornoTest, AnAccountSetAfterThePaymentIsNotNamedAsTheRemittances) {
    const qint64 x1 = aberto("TD-X1", 300, B), y1 = aberto("TD-Y1", 200, C), x2 = aberto("TD-X2", 200, B),
                 y2 = aberto("TD-Y2", 50, C);
    versao3::RetornoEmCurso r1 = linha(x1, 300, d, B, 0, 3600);
    versao3::RetornoEmCurso r2 = linha(y1, 200, d, C, 0, -1800);
    r1 = mais(r1, linha(x2, 200, d, B, 1, 3600));
    r2 = mais(r2, linha(y2, 50, d, C, 1, -1800));
    versao3::LancaTotaisDoRetorno(strConn(), r1, momento.addSecs(2));
    versao3::LancaTotaisDoRetorno(strConn(), r2, momento.addSecs(3));
    executa("UPDATE digitacao SET data_tr = ? WHERE digitacao_id = ?", {d.addDays(1), x2});
    atualiza();
    const QString varias = QStringLiteral("podia ser de qualquer destes arquivos, lançados em contas diferentes");
    const QString remessa = QStringLiteral("a conta pela qual a remessa o enviou");
    confere({{"X1", x1, Fim::Perguntado, 0, 0, {varias, remessa}},
             {"X2", x2, Fim::Perguntado, 0, 0, {varias}},
             {"Y2", y2, Fim::Perguntado, 0, 0, {varias, remessa}}});
    QString detalhe;
    ASSERT_EQ(EstornaBaixa({x2, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::AntigoPergunta);
    EXPECT_FALSE(detalhe.contains(remessa)) << detalhe.toStdString();
}

// Two workstations write at once near a boundary: rows in key order X1 300,00 (file 1) ·
// Y1 200,00 (file 2) · X2 200,00 (file 1) · Y2 50,00 (file 2), file 1's total (500,00) into B,
// file 2's (250,00) into C, each title's row naming its own file's account. The rows split
// with nothing left over, but Y1 and X2 could have changed places: each row could be either
// file's, in two accounts. Each is asked which file it was paid in, both listed with what
// each still holds, its row's account named as the one the remittance sent it from; its own
// file picked books it back from there. With file 2's total reversed in the cash book, each
// is still refused, naming the reversal.
class ContasDosArquivosTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<bool> {};
TEST_P(ContasDosArquivosTest, ATitleWhoseFilesWentIntoSeveralAccountsIsAskedWhichFile) {
    {
        const bool estornaArquivo2 = GetParam();
        const qint64 x1 = aberto("TS-X1", 300, B), y1 = aberto("TS-Y1", 200, C), x2 = aberto("TS-X2", 200, B),
                     y2 = aberto("TS-Y2", 50, C);
        versao3::RetornoEmCurso r1 = linha(x1, 300, d, B, 0, 3600);
        versao3::RetornoEmCurso r2 = linha(y1, 200, d, C, 0, -1800);
        r1 = mais(r1, linha(x2, 200, d, B, 1, 3600));
        r2 = mais(r2, linha(y2, 50, d, C, 1, -1800));
        const qint64 total1 = versao3::LancaTotaisDoRetorno(strConn(), r1, momento.addSecs(2)).first();
        const qint64 total2 = versao3::LancaTotaisDoRetorno(strConn(), r2, momento.addSecs(3)).first();
        const qint64 estorno2 = estornaArquivo2 ? versao3::EstornoNoCaixa(strConn(), total2) : 0;
        atualiza();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = ?", {static_cast<int>(LigacaoRetorno::Ambigua)})
                      .toLongLong(),
                  4);
        const QString um = arquivo("10/03/2026", "conta 3 (BANCO B)", "500,00") +
                           QStringLiteral(" (lançamento %1)").arg(total1),
                      dois = arquivo("10/03/2026", "conta 4 (BANCO C)", "250,00") +
                             QStringLiteral(" (lançamento %1)").arg(total2);
        if (estornaArquivo2) {
            const QString reverso = estornado(total2, "10/03/2026", "conta 4 (BANCO C)", "250,00", estorno2);
            confere({{"X1", x1, Fim::Recusado, 0, 0, {reverso}}, {"Y1", y1, Fim::Recusado, 0, 0, {reverso}},
                     {"X2", x2, Fim::Recusado, 0, 0, {reverso}}, {"Y2", y2, Fim::Recusado, 0, 0, {reverso}}});
            return;
        }
        // A file with nothing left says what it gave back: all it posted.
        const auto resto = [](const QString& ainda, const QString& total) {
            return ainda == QStringLiteral("0,00")
                       ? QStringLiteral(", sem nada mais para devolver: já devolveu R$ ") + total
                       : QStringLiteral(", ainda com R$ ") + ainda + QStringLiteral(" para devolver");
        };
        const auto lista = [&](const QString& ainda1, const QString& ainda2) {
            return QStringLiteral("1. ") + um + resto(ainda1, QStringLiteral("500,00")) + QStringLiteral("\n2. ") + dois +
                   resto(ainda2, QStringLiteral("250,00")) + u'\n';
        };
        const auto remessa = [](const QString& conta) {
            return QStringLiteral("O título é da ") + conta +
                   QStringLiteral(", a conta pela qual a remessa o enviou: ela não diz em que conta o dinheiro entrou.");
        };
        confere({{"X1", x1, Fim::Perguntado, 0, 0, {lista("500,00", "250,00"), remessa("conta 3 (BANCO B)")}},
                 {"Y1", y1, Fim::Perguntado, 0, 0, {lista("500,00", "250,00"), remessa("conta 4 (BANCO C)")}}});
        // Each picks its own file, from the other workstation; what a file still holds goes down.
        const struct {
            qint64 titulo;
            const char* numero;
            const char* ainda1;
            const char* ainda2;
        } escolhas[] = {{x1, "1", "500,00", "250,00"}, {y1, "2", "200,00", "250,00"}, {x2, " 1 ", "200,00", "50,00"},
                        {y2, "2", "0,00", "50,00"}};
        for (const auto& e : escolhas) {
            QString detalhe;
            ASSERT_EQ(EstornaBaixa({e.titulo, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::AntigoPergunta);
            EXPECT_TRUE(detalhe.contains(lista(e.ainda1, e.ainda2))) << detalhe.toStdString();
            EXPECT_TRUE(PerguntaDeArquivo(detalhe));
            // A Yes is no file.
            EXPECT_EQ(EstornaBaixa({e.titulo, QDate(2026, 3, 16), QString()}, nullptr, detalhe), FimEstorno::AntigoPergunta);
            estacao(true);
            EXPECT_EQ(EstornaBaixa({e.titulo, QDate(2026, 3, 16), QString()}, nullptr,
                                   EscolhaDeArquivo(detalhe, QString::fromUtf8(e.numero))),
                      FimEstorno::Feito);
            estacao(false);
        }
        EXPECT_DOUBLE_EQ(saldo(B), 0);
        EXPECT_DOUBLE_EQ(saldo(C), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Arquivo2, ContasDosArquivosTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "reversed" : "standing"; });

// Whatever a link says, no file gives back more than it posted. Two plain files of one
// title each, 1.000,00 with late interest 10,00, into B and C, both linked; T2's link then
// pointed at T1's file, as a wrong link would. T1 is undone from one workstation; T2's undo
// from the other is refused, naming T1's file, what it posted, what was given back and by
// whom; nothing is written, and the late-interest window alone still books beside it.
TEST_F(HistoriasDoRetornoTest, NoFileGivesBackMoreThanItPostedWhateverItsLinkSays) {
    const qint64 t1 = aberto("DV-1", 1000, 0), t2 = aberto("DV-2", 1000, 0);
    const QList<qint64> arquivo1 = versao3::RetornoDoBanco(strConn(), {{t1, 1000, 10, 0, d}}, B, momento);
    versao3::RetornoDoBanco(strConn(), {{t2, 1000, 10, 0, d.addDays(1)}}, C, momento.addSecs(600));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 2);
    executa("UPDATE cnab_ligacoes l JOIN cnab_ligacoes o ON o.digitacao_id = ? SET l.conta_id = o.conta_id, "
            "l.caixa_valor_id = o.caixa_valor_id, l.caixa_mora_id = o.caixa_mora_id WHERE l.digitacao_id = ?",
            {t1, t2});
    estacao(true);
    EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    estacao(false);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_devolvidos WHERE digitacao_id = ? AND caixa_total_id IN (?, ?)",
                    {t1, arquivo1[0], arquivo1[1]})
                  .toLongLong(),
              2);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    for (const QString& parte :
         {QStringLiteral("nenhum arquivo devolve mais do que lançou: o arquivo de 10/03/2026 na conta 3 (BANCO B) lançou "
                         "R$ 1.000,00 de valor (lançamento %1) e já devolveu R$ 1.000,00, pelo título %2 (DV-1), e este "
                         "título devolveria mais R$ 1.000,00")
              .arg(arquivo1[0])
              .arg(t1),
          QStringLiteral("lançou R$ 10,00 de mora (lançamento %1) e já devolveu R$ 10,00, pelo título %2 (DV-1)")
              .arg(arquivo1[1])
              .arg(t1),
          QStringLiteral("nada foi gravado")})
        EXPECT_TRUE(detalhe.contains(parte)) << detalhe.toStdString();
    EXPECT_EQ(DevolveCheque({t2, QDate(2026, 3, 16), QString()}), FimEstorno::Antigo);
    EXPECT_TRUE(baixado(t2));
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(C), 1010);
}

// Two workstations undo titles of two files at once: each locks its own file's totals and
// what was drawn on them, by their keys, so the second does not wait for the first to end;
// both are booked back, each from its file's account.
TEST_F(HistoriasDoRetornoTest, TwoUndosOfDifferentFilesAtOnceDoNotWaitOnEachOther) {
    const qint64 t1 = aberto("DJ-1", 1000, 0), t2 = aberto("DJ-2", 700, 0);
    versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, B, momento);
    versao3::RetornoDoBanco(strConn(), {{t2, 700, 0, 0, d.addDays(1)}}, C, momento.addSecs(600));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 2);
    EstacaoTeste outra;
    // Waiting a few seconds at most: a lock it waited for would fail it.
    outra.executa([] { db::executar(quelvar::strConn, QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3")); });
    {
        // The first workstation's undo, under its locks, not yet written.
        db::Transacao tr(strConn());
        TituloBaixado t;
        ASSERT_EQ(TravaTituloBaixado(t1, t), FimEstorno::Feito);
        const FimEstorno f2 = outra.executa([&] { return EstornaBaixa({t2, QDate(2026, 3, 16), QString()}); });
        EXPECT_EQ(f2, FimEstorno::Feito);
        EstornaPartes(t1, t, QDate(2026, 3, 16), QString());
        tr.commit();
    }
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
}

// More totals reachable through the draws the program chose than one set is read to. File F
// into B: T 1.000,00 with late interest 50,00, linked. Draws the program chose, 1,00 each,
// each standing on a total of 1,00 in X and able to be on F's value total, tie that total
// to 600 others. The undo locks F's two totals and what the draws reach from them, up to the
// cap; its value part alone reaches one total further (the late-interest total takes a slot
// of the cap). A second workstation holds the sums of the totals past the decision's set:
// the undo books T back without waiting for them, and leaves the draws on them as they
// stood.
TEST_F(HistoriasDoRetornoTest, TheBookingLocksNoTotalTheDecisionDidNotPastTheCapOfASet) {
    const qint64 t = aberto("CP-1", 1000, 0);
    versao3::RetornoDoBanco(strConn(), {{t, 1000, 50, 0, d}}, B, momento);
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE digitacao_id = ? AND ligacao = 0 AND caixa_mora_id IS "
                    "NOT NULL",
                    {t})
                  .toLongLong(),
              1);
    const qint64 v = valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ?", {t}).toLongLong();
    const qint64 entrada = valor("SELECT entrada_id FROM caixa_nova WHERE caixa_id = ?", {v}).toLongLong();
    const qsizetype n = kTotaisDasTiradas + 88;
    {
        QStringList linhas;
        for (qsizetype i = 0; i < n; ++i) linhas << QStringLiteral("(%1, %2, 1, '2026-03-10')").arg(entrada).arg(X);
        executa("INSERT INTO caixa_nova (entrada_id, conta_id, valor, data_lanc) VALUES " + linhas.join(u','));
    }
    QList<qint64> outros;
    {
        QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE conta_id = ? AND "
                                                             "entrada_id = ? ORDER BY caixa_id"),
                                   {X, entrada});
        while (q.next()) outros << q.value(0).toLongLong();
    }
    ASSERT_EQ(outros.size(), n);
    ASSERT_LT(v, outros.first());
    // Each draw stands on its own total and could be on F's; its line's key past every line.
    const qint64 base = outros.last() + 1000;
    QStringList tiradas, possiveis, somas;
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 linha = base + i;
        tiradas << QStringLiteral("(%1, %2, %3, 1)").arg(linha).arg(outros[i]).arg(t);
        possiveis << QStringLiteral("(%1, %2), (%1, %3)").arg(linha).arg(outros[i]).arg(v);
        somas << QStringLiteral("(%1, 1)").arg(outros[i]);
    }
    executa("INSERT INTO cnab_devolvidos (caixa_estorno_id, caixa_total_id, digitacao_id, valor) VALUES " +
            tiradas.join(u','));
    executa("INSERT INTO cnab_devolvidos_possiveis (caixa_estorno_id, caixa_total_id) VALUES " + possiveis.join(u','));
    executa("INSERT INTO cnab_totais_devolvidos (caixa_total_id, valor) VALUES " + somas.join(u',') +
            " ON DUPLICATE KEY UPDATE valor = VALUES(valor)");
    // The sums of a firm's other totals, as many as a ledger of some years has: the locks are
    // taken through the key, as they are there, not by reading the whole table.
    {
        QStringList mais;
        for (qsizetype i = 1; i <= 20 * n; ++i) mais << QStringLiteral("(%1)").arg(base + n + i);
        executa("INSERT INTO cnab_totais_devolvidos (caixa_total_id) VALUES " + mais.join(u','));
    }
    // The decision's set: F's two totals and the first others by key; past them, the rest.
    const qsizetype alem = kTotaisDasTiradas - 2;
    const auto tiradasAlem = [&] {
        return valor("SELECT GROUP_CONCAT(CONCAT(caixa_estorno_id, ':', caixa_total_id, ':', valor) ORDER BY "
                     "caixa_estorno_id, caixa_total_id) FROM cnab_devolvidos WHERE caixa_total_id >= ?",
                     {outros[alem]})
            .toString();
    };
    const QString antes = tiradasAlem();
    EstacaoTeste outra;
    // Waiting a few seconds at most: a lock it waited for fails it.
    outra.executa([] { db::executar(quelvar::strConn, QStringLiteral("SET SESSION innodb_lock_wait_timeout = 3")); });
    FimEstorno f = FimEstorno::NaoBaixado;
    QString detalhe;
    {
        db::Transacao tr(strConn());
        QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT caixa_total_id FROM cnab_totais_devolvidos WHERE "
                                                             "caixa_total_id BETWEEN ? AND ? FOR UPDATE"),
                                   {outros[alem], outros.last()});
        qsizetype travados = 0;
        while (q.next()) ++travados;
        ASSERT_EQ(travados, n - alem);
        EXPECT_NO_THROW(f = outra.executa([&] { return EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &detalhe); }));
        tr.commit();
    }
    EXPECT_EQ(f, FimEstorno::Feito) << detalhe.toStdString();
    EXPECT_FALSE(baixado(t));
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos WHERE caixa_total_id = ?", {v}).toDouble(), 1000);
    EXPECT_EQ(tiradasAlem(), antes);
}

// Two undos drawing on one total at once. Two plain files of one title each, 1.000,00 into B
// and C; T2's link then pointed at T1's file, as a wrong link would. The first workstation's
// undo of T1 holds its locks, its draw written and not yet committed, while the second's
// undo of T2 starts and waits for them; once the first commits, the second reads what was
// drawn as it now stands and is refused: B gives back 1.000,00 once.
TEST_F(HistoriasDoRetornoTest, AnUndoWaitingForAnotherOnTheSameTotalIsRefusedOnceItCommits) {
    const qint64 t1 = aberto("DE-1", 1000, 0), t2 = aberto("DE-2", 1000, 0);
    versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, B, momento);
    versao3::RetornoDoBanco(strConn(), {{t2, 1000, 0, 0, d.addDays(1)}}, C, momento.addSecs(600));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 2);
    executa("UPDATE cnab_ligacoes l JOIN cnab_ligacoes o ON o.digitacao_id = ? SET l.conta_id = o.conta_id, "
            "l.caixa_valor_id = o.caixa_valor_id WHERE l.digitacao_id = ?",
            {t1, t2});
    EstacaoTeste outra;
    const qint64 conexao = outra.idConexao(quelvar::strConn);
    FimEstorno f2 = FimEstorno::Feito;
    QString detalhe;
    {
        // The first workstation's undo, written under its locks, not yet committed.
        db::Transacao tr(strConn());
        TituloBaixado t;
        ASSERT_EQ(TravaTituloBaixado(t1, t), FimEstorno::Feito);
        EstornaPartes(t1, t, QDate(2026, 3, 16), QString());
        outra.inicia([&] { f2 = EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, &detalhe); });
        // The second is waiting for a lock the first holds. The server refreshes what it
        // tells of its transactions only when they were not read for 0,1 s.
        bool espera = false;
        for (int i = 0; i < 300 && !espera; ++i) {
            QThread::msleep(150);
            espera = valor("SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_mysql_thread_id = ? AND "
                           "trx_state = 'LOCK WAIT'",
                           {conexao})
                         .toInt() > 0;
        }
        EXPECT_TRUE(espera) << "the second undo did not wait for the first";
        tr.commit();
    }
    outra.espera();
    EXPECT_EQ(f2, FimEstorno::Antigo) << detalhe.toStdString();
    EXPECT_TRUE(detalhe.contains(QStringLiteral("nada foi gravado"))) << detalhe.toStdString();
    EXPECT_TRUE(baixado(t2));
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(C), 1000);
}

// File F into B: T1 1.000,00 and T2 500,00; file G into B: T3 800,00; all linked. T1 is
// undone from F. T2's row then left able to be F's or G's, both into B: the undo asks
// whether B holds it, naming what F already gave back and, last, what it would book back
// from B; the late-interest window asks where to post instead. Answered Yes, T2 comes back
// from B. T3, its row naming no account and its link then pointed at F, is refused,
// advising a hand entry in F's account.
TEST_F(HistoriasDoRetornoTest, TheOneAccountQuestionNamesWhatEachFileGaveBackAndEndsAsItsActionDoes) {
    const qint64 t1 = aberto("QT-1", 1000, 0), t2 = aberto("QT-2", 500, 0), t3 = aberto("QT-3", 800, 0);
    const qint64 f = versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}, {t2, 500, 0, 0, d}}, B, momento).first();
    const qint64 g = versao3::RetornoDoBanco(strConn(), {{t3, 800, 0, 0, d.addDays(1)}}, B, momento.addSecs(600)).first();
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 3);
    EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    const qint64 chave = valor("SELECT cnab_id FROM digitacao WHERE digitacao_id = ?", {t2}).toLongLong();
    executa("UPDATE cnab_ligacoes SET ligacao = 1 WHERE digitacao_id = ?", {t2});
    executa("DELETE FROM cnab_arquivos WHERE cnab_id = ?", {chave});
    executa("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id) VALUES (?, ?, ?), (?, ?, ?)",
            {chave, f, B, chave, g, B});
    QString pergunta, mora;
    ASSERT_EQ(EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    EXPECT_FALSE(PerguntaDeArquivo(pergunta)) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("o de 10/03/2026 na conta 3 (BANCO B), total R$ 1.500,00 (lançamento "
                                                 "%1, do qual já foram devolvidos R$ 1.000,00); o de 11/03/2026 na "
                                                 "conta 3 (BANCO B), total R$ 800,00 (lançamento %2)")
                                      .arg(f)
                                      .arg(g)))
        << pergunta.toStdString();
    EXPECT_TRUE(pergunta.endsWith(QStringLiteral("Estornar da conta 3 (BANCO B), a conta em que esses arquivos "
                                                 "lançaram o total: valor R$ 500,00, mora R$ 0,00, desconto R$ 0,00?")))
        << pergunta.toStdString();
    ASSERT_EQ(RegistraMoraRecebida({t2, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")}, &mora),
              ResultadoMora::AntigoPergunta);
    EXPECT_TRUE(mora.endsWith(QStringLiteral("Lançar a mora na conta 3 (BANCO B), a conta em que esses arquivos "
                                             "lançaram o total?")))
        << mora.toStdString();
    EXPECT_EQ(EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(saldo(B), 800);
    executa("UPDATE cnab_ligacoes l JOIN cnab_ligacoes o ON o.digitacao_id = ? SET l.conta_id = o.conta_id, "
            "l.caixa_valor_id = o.caixa_valor_id WHERE l.digitacao_id = ?",
            {t1, t3});
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({t3, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    EXPECT_TRUE(detalhe.contains(QStringLiteral("Confira no extrato da conta 3 (BANCO B) quanto o arquivo recebeu "
                                                "deste título")))
        << detalhe.toStdString();
    EXPECT_DOUBLE_EQ(saldo(B), 800);
}

// The bound allows one cent for the return's rounding, no more. A file into B of T1 600,00
// and T2 400,00, both linked; its total then made short of them, by one cent as a rounding
// could leave it, or by ten. T1 comes back; T2 comes back only where the file stays within
// a cent of what it posted, else it is refused and nothing is written.
struct FaltaNoTotal {
    const char* nome;
    double falta;
    bool volta;
};
void PrintTo(const FaltaNoTotal& k, std::ostream* os) { *os << k.nome; }
class FaltaNoTotalTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<FaltaNoTotal> {};
TEST_P(FaltaNoTotalTest, AFileGivesBackOneCentOverWhatItPostedAndNoMore) {
    const FaltaNoTotal& k = GetParam();
    const qint64 t1 = aberto("FC-1", 600, 0), t2 = aberto("FC-2", 400, 0);
    const qint64 total = versao3::RetornoDoBanco(strConn(), {{t1, 600, 0, 0, d}, {t2, 400, 0, 0, d}}, B, momento).first();
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 2);
    executa("UPDATE caixa_nova SET valor = valor - ? WHERE caixa_id = ?", {k.falta, total});
    executa("UPDATE entradas e JOIN caixa_nova c ON c.entrada_id = e.entrada_id SET e.valor = c.valor WHERE "
            "c.caixa_id = ?",
            {total});
    EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    const FimEstorno f = EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, &detalhe);
    if (k.volta) {
        EXPECT_EQ(f, FimEstorno::Feito) << detalhe.toStdString();
        EXPECT_NEAR(saldo(B), -k.falta, 1e-9);
    } else {
        EXPECT_EQ(f, FimEstorno::Antigo) << detalhe.toStdString();
        EXPECT_TRUE(baixado(t2));
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_NEAR(saldo(B), 400 - k.falta, 1e-9);
    }
}
INSTANTIATE_TEST_SUITE_P(Folga, FaltaNoTotalTest,
                         ::testing::Values(FaltaNoTotal{"umCentavo", 0.01, true}, FaltaNoTotal{"dezCentavos", 0.10, false}),
                         [](const ::testing::TestParamInfo<FaltaNoTotal>& i) { return std::string(i.param.nome); });

// Two titles asked about, each of whose rows could be only one file's (1.000,00 into Y):
// both questions shown at once on two workstations. One answered Yes books the file back;
// the other's Yes, its window stale, is refused, naming the file and the title that gave it
// back, and writes nothing: one total is never given back twice over.
TEST_F(HistoriasDoRetornoTest, TwoAskedTitlesAnsweredYesNeverTakeOneTotalTwice) {
    const qint64 t1 = aberto("PD-1", 1000, A), t2 = aberto("PD-2", 1000, A);
    const qint64 total1 = versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, Y, momento).first();
    const qint64 total2 = versao3::RetornoDoBanco(strConn(), {{t2, 1000, 0, 0, d}}, Y, momento.addSecs(60)).first();
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_arquivos WHERE caixa_valor_id = ?", {total2}).toLongLong(), 2);
    // Each row's other file taken from it, as a link that found only one would leave it.
    executa("DELETE FROM cnab_arquivos WHERE caixa_valor_id = ?", {total2});
    QString pergunta1, pergunta2;
    ASSERT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}, &pergunta1), FimEstorno::AntigoPergunta);
    estacao(true);
    ASSERT_EQ(EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, &pergunta2), FimEstorno::AntigoPergunta);
    EXPECT_EQ(EstornaBaixa({t2, QDate(2026, 3, 16), QString()}, nullptr, pergunta2), FimEstorno::Feito);
    estacao(false);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({t1, QDate(2026, 3, 16), QString()}, &detalhe, pergunta1), FimEstorno::Antigo);
    EXPECT_TRUE(detalhe.contains(QStringLiteral("o arquivo de 10/03/2026 na conta 6 (BANCO E) lançou R$ 1.000,00 de "
                                                "valor (lançamento %1) e já devolveu R$ 1.000,00, pelo título %2 (PD-2)")
                                     .arg(total1)
                                     .arg(t2)))
        << detalhe.toStdString();
    // By hand in the account the file went into, not the one the rows name.
    EXPECT_TRUE(detalhe.contains(QStringLiteral("Confira no extrato da conta 6 (BANCO E) quanto o arquivo recebeu")))
        << detalhe.toStdString();
    EXPECT_TRUE(baixado(t1));
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(Y), 1000);
}

// File A into B: X 1.000,00 (its row naming C, the account the remittance sent it from) and
// Y 530,00; file C into C: W 770,00 and Z 1.000,00. X and Z alike leave the four rows
// unlinked, each could be either file's. Version 14 asked about X, W and Z from C, and a Yes
// booked each back from there: C gave back 2.770,00 for a file that posted 1.770,00. The step
// from 14 records those draws on C's total and names it with the three titles, the older log
// purged since; run again, it records nothing twice and names the same.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion14RecordsWhatEachTotalGaveBackAndNamesOneGivenBackTwice) {
    const qint64 x = aberto("GA-X", 1000, C), y = aberto("GA-Y", 530, B), w = aberto("GA-W", 770, C),
                 z = aberto("GA-Z", 1000, C);
    versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento);
    const qint64 arquivoC =
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, C, momento.addSecs(60)).first();
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 4);
    // As version 14 left them: the undos recorded nothing, and its database had no such table.
    for (const auto& [t, v] : {std::pair{x, 1000.0}, std::pair{w, 770.0}, std::pair{z, 1000.0}})
        desfeitoAntes(t, C, {{kHistoricoEstorno, v}});
    const auto passo = [&] {
        executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
        EXPECT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
        return prompter.mensagens.isEmpty() ? QString() : prompter.mensagens.last().texto;
    };
    executa("DROP TABLE cnab_devolvidos");
    // The older log purged since the upgrade: the links and the titles' keys still say it.
    executa("DELETE FROM cnab");
    const QString aviso = passo();
    const QString c = QStringLiteral("o arquivo de 10/03/2026 na conta 4 (BANCO C) lançou R$ 1.770,00 de valor "
                                     "(lançamento %1) e já devolveu R$ 2.770,00, pelos títulos %2 (GA-X), %3 (GA-W), "
                                     "%4 (GA-Z)")
                          .arg(arquivoC)
                          .arg(x)
                          .arg(w)
                          .arg(z);
    EXPECT_TRUE(aviso.contains(QStringLiteral("devolveram destes totais do retorno do banco anterior a ela mais do que "
                                              "eles lançaram")))
        << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(c)) << aviso.toStdString();
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: arquivo do retorno que devolveu mais do que lançou, ") +
                    c),
              1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_devolvidos WHERE caixa_total_id = ?", {arquivoC}).toLongLong(), 3);
    // Every total the rows could be has its sum, C's the three draws, A's none.
    const auto somas = [] {
        return valor("SELECT GROUP_CONCAT(CONCAT(caixa_total_id, '=', valor) ORDER BY caixa_total_id) FROM "
                     "cnab_totais_devolvidos")
            .toString();
    };
    const QString esperadas = QStringLiteral("%1=0.0000,%2=2770.0000").arg(arquivoC - 1).arg(arquivoC);
    EXPECT_EQ(somas(), esperadas);
    EXPECT_EQ(passo(), aviso);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_devolvidos").toLongLong(), 3);
    EXPECT_EQ(somas(), esperadas);
}

// File A into B: X 1.000,00 (its row naming C) and Y 530,00; file C into C: W 770,00 and Z
// 1.000,00; all four unlinked, each could be either file. Version 14 asked about X, files of
// two accounts, and a Yes booked it back from C, whose file still holds it: no total is given
// back more than it posted, and yet the money may never have entered C. The step from 14
// names X, where it was booked back from and the files it could be, for the firm to check;
// Q, a plain linked title version 14 undid from its file's account, is not named.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion14NamesEveryTitleItUndidAfterAskingAboutFilesOfSeveralAccounts) {
    const qint64 x = aberto("PV-X", 1000, C), y = aberto("PV-Y", 530, B), w = aberto("PV-W", 770, C),
                 z = aberto("PV-Z", 1000, C), q = aberto("PV-Q", 300, B);
    const qint64 arquivoA =
        versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento).first();
    const qint64 arquivoC =
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, C, momento.addSecs(60)).first();
    versao3::RetornoDoBanco(strConn(), {{q, 300, 0, 0, d.addDays(3)}}, B, momento.addSecs(3 * 24 * 3600));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 4);
    ASSERT_EQ(valor("SELECT ligacao FROM cnab_ligacoes WHERE digitacao_id = ?", {q}).toInt(), 0);
    desfeitoAntes(x, C, {{kHistoricoEstorno, 1000}});
    desfeitoAntes(q, B, {{kHistoricoEstorno, 300}});
    executa("DROP TABLE cnab_devolvidos");
    executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString aviso = prompter.mensagens.last().texto;
    EXPECT_FALSE(aviso.contains(QStringLiteral("mais do que eles lançaram"))) << aviso.toStdString();
    const QString nomeado =
        QStringLiteral("título %1 (PV-X): estornado da conta 4 (BANCO C): valor R$ 1.000,00, mora R$ 0,00, desconto R$ "
                       "0,00; podia ser de qualquer "
                       "destes arquivos: o de 10/03/2026 na conta 3 (BANCO B), total R$ 1.530,00 (lançamento %2); o de "
                       "10/03/2026 na conta 4 (BANCO C), total R$ 1.770,00 (lançamento %3)")
            .arg(x)
            .arg(arquivoA)
            .arg(arquivoC);
    for (const QString& parte :
         {QStringLiteral("Estes títulos foram estornados depois da pergunta sobre a conta, e o seu registro do retorno "
                         "podia ser de arquivos de várias contas: a baixa pode ter voltado de uma conta em que o "
                         "dinheiro do título não entrou. Confira no extrato de cada conta em que arquivo o título foi "
                         "pago e, se não foi na conta de que foi estornado, corrija com um lançamento no livro caixa:\n"),
          nomeado + u'.'})
        EXPECT_TRUE(aviso.contains(parte)) << aviso.toStdString();
    EXPECT_FALSE(aviso.contains(QStringLiteral("(PV-Q)"))) << aviso.toStdString();
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: estornado depois da pergunta sobre a conta, com "
                                   "arquivos de várias contas, ") +
                    nomeado),
              1);
}

// Thirteen plain files of one title each into C, each title booked back twice by version 14:
// its closing message names twelve of the totals given back more than they posted, each
// with what it gave back, and counts the one more; the activity log names all thirteen.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion14NamesTwelveTotalsGivenBackMoreAndCountsTheRest) {
    constexpr int kArquivos = 13;
    QList<qint64> titulos, totais;
    for (int i = 0; i < kArquivos; ++i) {
        const double v = 1000 + i;
        titulos << aberto(QStringLiteral("GD-%1").arg(i), v, 0);
        totais << versao3::RetornoDoBanco(strConn(), {{titulos.last(), v, 0, 0, d.addDays(i)}}, C,
                                          momento.addSecs(3600 * 24 * i))
                      .first();
    }
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), kArquivos);
    for (int i = 0; i < kArquivos; ++i) {
        desfeitoAntes(titulos[i], C, {{kHistoricoEstorno, 1000.0 + i}});
        desfeitoAntes(titulos[i], C, {{kHistoricoEstorno, 1000.0 + i}});
    }
    executa("DROP TABLE cnab_devolvidos");
    executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString aviso = prompter.mensagens.last().texto;
    const auto descricao = [&](int i) {
        return QStringLiteral("lançou %1 de valor (lançamento %2) e já devolveu %3, pelo título %4 (GD-%5)")
            .arg(MostraMoeda(Moeda::deDouble(1000 + i)))
            .arg(totais[i])
            .arg(MostraMoeda(Moeda::deDouble(2 * (1000 + i))))
            .arg(titulos[i])
            .arg(i);
    };
    int nomeados = 0;
    for (int i = 0; i < kArquivos; ++i) {
        nomeados += aviso.contains(descricao(i));
        EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: arquivo do retorno que devolveu mais do que "
                                       "lançou, o arquivo de %1 na conta 4 (BANCO C) ")
                            .arg(d.addDays(i).toString(QStringLiteral("dd/MM/yyyy"))) +
                        descricao(i)),
                  1)
            << i;
    }
    EXPECT_EQ(nomeados, kDuasVezesNaMensagem) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("\n... e mais 1. A lista completa está no log de atividades")))
        << aviso.toStdString();
}

// The closing message of the step from 14 names a total given back more than it posted
// (as above). Seen, no later start shows it again. Where the start ends while it waits
// (the version already written), the next start shows it, once.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion14sClosingMessageIsShownAtTheNextStartUntilSeen) {
    const qint64 x = aberto("GV-X", 1000, C), y = aberto("GV-Y", 530, B), w = aberto("GV-W", 770, C),
                 z = aberto("GV-Z", 1000, C);
    versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento);
    const qint64 arquivoC =
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, C, momento.addSecs(60)).first();
    atualiza();
    for (const auto& [t, v] : {std::pair{x, 1000.0}, std::pair{w, 770.0}, std::pair{z, 1000.0}})
        desfeitoAntes(t, C, {{kHistoricoEstorno, v}});
    executa("DROP TABLE cnab_devolvidos");
    const QString c = QStringLiteral("o arquivo de 10/03/2026 na conta 4 (BANCO C) lançou R$ 1.770,00 de valor "
                                     "(lançamento %1) e já devolveu R$ 2.770,00")
                          .arg(arquivoC);
    // The program ended while its message waits, as a kill would end it.
    struct Encerrado {};
    struct EncerradoNaConclusao : PrompterRoteiro {
        Resposta mensagem(const QString& texto, Botoes b, Icone i, const QString& titulo, int padrao) override {
            if (i == Icone::Informacao) throw Encerrado{};
            return PrompterRoteiro::mensagem(texto, b, i, titulo, padrao);
        }
    };
    const auto proximoInicio = [] {
        PrompterRoteiro prompter;
        ExecutaAtualizacoes();
        QStringList r;
        for (const MensagemMostrada& m : prompter.mensagens) r << m.texto;
        return r;
    };
    for (const bool visto : {true, false}) {
        SCOPED_TRACE(visto ? "seen" : "ended while it waits");
        executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
        if (visto) {
            PrompterRoteiro prompter;
            EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
            ASSERT_FALSE(prompter.mensagens.isEmpty());
            EXPECT_TRUE(prompter.mensagens.last().texto.contains(c)) << prompter.mensagens.last().texto.toStdString();
        } else {
            EncerradoNaConclusao prompter;
            EXPECT_THROW(Atualizacao670(), Encerrado);
            const QStringList mostradas = proximoInicio();
            ASSERT_EQ(mostradas.size(), 1);
            EXPECT_TRUE(mostradas[0].startsWith(QStringLiteral(
                "A última atualização do banco de dados terminou com este aviso, que não chegou a ser visto:\n\n")))
                << mostradas[0].toStdString();
            EXPECT_TRUE(mostradas[0].contains(c)) << mostradas[0].toStdString();
        }
        EXPECT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
        EXPECT_EQ(proximoInicio(), QStringList());
    }
    // The activity log keeps when it was shown.
    EXPECT_EQ(noLog(QStringLiteral("Aviso mostrado: ")), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM log_geral WHERE data_trans IS NULL").toLongLong(), 0);
}

// Version 14 linked by a rule since mended: the step from 14 links again. Two plain files of
// one title each into B and C; T2's link pointed at T1's file, as an older rule could leave
// it. After the step T2 is linked to its own file and undone from C.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion14LinksAgain) {
    const qint64 t1 = aberto("LA-1", 1000, 0), t2 = aberto("LA-2", 400, 0);
    const qint64 total1 = versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, B, momento).first();
    const qint64 total2 =
        versao3::RetornoDoBanco(strConn(), {{t2, 400, 0, 0, d.addDays(1)}}, C, momento.addSecs(600)).first();
    atualiza();
    executa("UPDATE cnab_ligacoes SET conta_id = ?, caixa_valor_id = ? WHERE digitacao_id = ?", {B, total1, t2});
    executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
    {
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
    }
    EXPECT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ?", {t2}).toLongLong(), total2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND "
                    "table_name = 'cnab_ligacoes_14'")
                  .toLongLong(),
              0);
    confere({{"T2", t2, Fim::Feito, C, 400}});
}

// File A into B: X 1.000,00 with late interest 10,00 (its row naming C, the account the
// remittance sent it from) and Y 530,00; file C into C: W 770,00 with late interest 10,00 and
// Z 1.000,00; each file a late-interest total of 10,00. X and Z alike leave the four rows
// unlinked, each could be either file's. X is asked which file, both listed in both accounts
// with what each holds; none picked writes nothing. W picks C through the returned cheque.
// X's window, stale, picks C: asked again; picked again, C's late interest is already given
// back and it is refused; X picks A and books B back. Z's late interest goes where its pick
// says; Z and Y pick theirs: every account back to nothing, and C never gives back more than
// 1.770,00 and 10,00.
TEST_F(HistoriasDoRetornoTest, AQuestionAboutFilesOfSeveralAccountsListsEveryOneAndBooksOnlyThePickedFile) {
    const qint64 x = aberto("SA-X", 1000, C), y = aberto("SA-Y", 530, B), w = aberto("SA-W", 770, C),
                 z = aberto("SA-Z", 1000, C);
    const QList<qint64> a = versao3::RetornoDoBanco(strConn(), {{x, 1000, 10, 0, d}, {y, 530, 0, 0, d}}, B, momento);
    const QList<qint64> c =
        versao3::RetornoDoBanco(strConn(), {{w, 770, 10, 0, d}, {z, 1000, 0, 0, d}}, C, momento.addSecs(60));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 4);
    // A total with nothing left says what it gave back.
    const auto item = [](int n, const QString& conta, const QString& total, qint64 valor, const QString& aindaValor,
                         qint64 mora, const QString& aindaMora) {
        const QString resto = aindaMora == QStringLiteral("0,00")
                                  ? QStringLiteral("sem nada mais para devolver: já devolveu R$ 10,00")
                                  : QStringLiteral("ainda com R$ ") + aindaMora + QStringLiteral(" para devolver");
        return QStringLiteral("%1. o de 10/03/2026 na %2, total R$ %3 (lançamento %4), ainda com R$ %5 para devolver; "
                              "mora R$ 10,00 (lançamento %6), %7\n")
            .arg(n)
            .arg(conta, total)
            .arg(valor)
            .arg(aindaValor)
            .arg(mora)
            .arg(resto);
    };
    QString antes;
    ASSERT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &antes), FimEstorno::AntigoPergunta);
    for (const QString& parte :
         {item(1, "conta 3 (BANCO B)", "1.530,00", a[0], "1.530,00", a[1], "10,00"),
          item(2, "conta 4 (BANCO C)", "1.770,00", c[0], "1.770,00", c[1], "10,00"),
          QStringLiteral("O título é da conta 4 (BANCO C), a conta pela qual a remessa o enviou: ela não diz em que "
                         "conta o dinheiro entrou.")})
        EXPECT_TRUE(antes.contains(parte)) << antes.toStdString();
    // None, empty or Cancel, through the window's prompter: nothing to give back.
    PrompterRoteiro janela;
    janela.entradas.enqueue(QStringLiteral(" "));
    EXPECT_EQ(RespondePerguntaAntiga(antes), std::nullopt);
    janela.entradas.enqueue(std::nullopt);
    EXPECT_EQ(RespondePerguntaAntiga(antes), std::nullopt);
    janela.entradas.enqueue(QStringLiteral("2"));
    const std::optional<QString> c2 = RespondePerguntaAntiga(antes);
    EXPECT_EQ(c2, EscolhaDeArquivo(antes, QStringLiteral("2")));
    EXPECT_EQ(janela.perguntasEntrada.size(), 3);
    QString pergunta;
    ASSERT_EQ(DevolveCheque({w, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    estacao(true);
    EXPECT_EQ(DevolveCheque({w, QDate(2026, 3, 16), QString()}, nullptr, EscolhaDeArquivo(pergunta, "2")),
              FimEstorno::Feito);
    estacao(false);
    EXPECT_DOUBLE_EQ(saldo(C), 1000);
    const qint64 linhas = contaLinhas("caixa_nova");
    // The stale window's pick answers a question no longer asked.
    EXPECT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &pergunta, c2.value_or(QString())),
              FimEstorno::AntigoPergunta);
    EXPECT_TRUE(pergunta.contains(item(2, "conta 4 (BANCO C)", "1.770,00", c[0], "1.000,00", c[1], "0,00")))
        << pergunta.toStdString();
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &detalhe, EscolhaDeArquivo(pergunta, "2")),
              FimEstorno::Antigo);
    EXPECT_TRUE(detalhe.contains(QStringLiteral("lançou R$ 10,00 de mora (lançamento %1) e já devolveu R$ 10,00, pelo "
                                                "título %2 (SA-W)")
                                     .arg(c[1])
                                     .arg(w)))
        << detalhe.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_TRUE(baixado(x));
    estacao(true);
    EXPECT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, nullptr, EscolhaDeArquivo(pergunta, "1")),
              FimEstorno::Feito);
    estacao(false);
    EXPECT_DOUBLE_EQ(saldo(B), 530);
    EXPECT_DOUBLE_EQ(saldo(C), 1000);
    // The late-interest window asks the same, and posts into the picked file's account.
    ASSERT_EQ(RegistraMoraRecebida({z, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")}, &pergunta),
              ResultadoMora::AntigoPergunta);
    EXPECT_TRUE(PerguntaDeArquivo(pergunta)) << pergunta.toStdString();
    EXPECT_EQ(RegistraMoraRecebida({z, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")}, nullptr,
                                   EscolhaDeArquivo(pergunta, "2")),
              ResultadoMora::Gravada);
    EXPECT_DOUBLE_EQ(saldo(C), 1005);
    for (const auto& [t, n] : {std::pair{z, "2"}, std::pair{y, "1"}}) {
        ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
        EXPECT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, nullptr, EscolhaDeArquivo(pergunta, n)),
                  FimEstorno::Feito);
    }
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
    EXPECT_DOUBLE_EQ(saldo(A), 0);
}

// File A into B: X 1.000,00 and Y; file C into C: W 770,00 and Z 1.000,00. X and Z alike
// leave the four rows unlinked. Before the upgrade the older Estornar reopened X, giving its
// value and late interest back from B, the one account of its files it could come from:
// both are drawn on A. Z's pick of A, from the other workstation, is refused, naming X:
// with Y 530,00 A holds too little value; with Y 1.000,00 and X and Z each 10,00 of late
// interest, A's late-interest total is already given back. Y, W and Z then pick their own
// files and every account is back to nothing.
struct ReversaoAntiga {
    const char* nome;
    double y, mora;
    const char* ainda;  // A's value still to give back
    const char* diz;    // "lançou R$ ... de <kind> (lançamento %1) e já devolveu R$ ..."
    int total;          // which of A's totals it names
};
class ReversaoAntigaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<ReversaoAntiga> {};
TEST_P(ReversaoAntigaTest, TheOlderProgramsReversalOfAnUnlinkedTitleIsDrawnOnItsFileInThatAccount) {
    {
        const ReversaoAntiga& k = GetParam();
        const qint64 x = aberto("OR-X", 1000, B), y = aberto("OR-Y", k.y, B), w = aberto("OR-W", 770, C),
                     z = aberto("OR-Z", 1000, C);
        const QList<qint64> a =
            versao3::RetornoDoBanco(strConn(), {{x, 1000, k.mora, 0, d}, {y, k.y, 0, 0, d}}, B, momento);
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, k.mora, 0, d}}, C, momento.addSecs(60));
        versao3::EstornoDoTitulo(strConn(), x, d.addDays(1));
        atualiza();
        ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 4);
        QString pergunta;
        ASSERT_EQ(EstornaBaixa({z, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
        EXPECT_TRUE(pergunta.contains(QStringLiteral("1. o de 10/03/2026 na conta 3 (BANCO B), total R$ %1 "
                                                     "(lançamento %2), ainda com R$ %3 para devolver")
                                          .arg(MostraMoeda(Moeda::deDouble(1000 + k.y)).mid(3))
                                          .arg(a[0])
                                          .arg(QLatin1String(k.ainda))))
            << pergunta.toStdString();
        const qint64 linhas = contaLinhas("caixa_nova");
        const double saldoB = saldo(B);
        QString detalhe;
        estacao(true);
        EXPECT_EQ(EstornaBaixa({z, QDate(2026, 3, 16), QString()}, &detalhe, EscolhaDeArquivo(pergunta, "1")),
                  FimEstorno::Antigo);
        estacao(false);
        EXPECT_TRUE(detalhe.contains(QStringLiteral("o arquivo de 10/03/2026 na conta 3 (BANCO B) ") +
                                     QString::fromUtf8(k.diz).arg(a[k.total]) +
                                     QStringLiteral(", pelo título %1 (OR-X)").arg(x)))
            << detalhe.toStdString();
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(saldo(B), saldoB);
        for (const auto& [t, n] : {std::pair{y, "1"}, std::pair{w, "2"}, std::pair{z, "2"}}) {
            ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
            estacao(true);
            EXPECT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, nullptr, EscolhaDeArquivo(pergunta, n)),
                      FimEstorno::Feito);
            estacao(false);
        }
        EXPECT_DOUBLE_EQ(saldo(B), 0);
        EXPECT_DOUBLE_EQ(saldo(C), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Partes, ReversaoAntigaTest,
    ::testing::Values(
        ReversaoAntiga{"valor", 530, 0, "530,00", "lançou R$ 1.530,00 de valor (lançamento %1) e já devolveu R$ 1.000,00", 0},
        ReversaoAntiga{"mora", 1000, 10, "1.000,00", "lançou R$ 10,00 de mora (lançamento %1) e já devolveu R$ 10,00", 1}),
    [](const ::testing::TestParamInfo<ReversaoAntiga>& i) { return std::string(i.param.nome); });

// File A into B: X 1.000,00 and Y 530,00; file C into B too: W 770,00 and Z 1.000,00. X and Z
// alike leave the four rows unlinked, each asked about B. Each question answered Yes, in every
// order, on the other workstation: every one is booked back, whichever file the Yeses
// before stand on (a Yes is not put on one file: W's 770,00 first on A left Z no file), and
// neither file gives back more than it posted.
class UmaContaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<std::string> {};
// Every order of the four.
std::vector<std::string> OrdensDasQuatro() {
    std::string o = "WXYZ";
    std::vector<std::string> todas;
    do todas.push_back(o);
    while (std::next_permutation(o.begin(), o.end()));
    return todas;
}
TEST_P(UmaContaTest, EveryRightYesIsBookedBackWhileItsFilesTogetherHoldIt) {
    const qint64 x = aberto("UC-X", 1000, B), y = aberto("UC-Y", 530, B), w = aberto("UC-W", 770, B),
                 z = aberto("UC-Z", 1000, B);
    versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento);
    versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, B, momento.addSecs(60));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 4);
    ASSERT_DOUBLE_EQ(saldo(B), 3300);
    const QMap<char, qint64> titulo{{'X', x}, {'Y', y}, {'W', w}, {'Z', z}};
    for (const char* p = GetParam().c_str(); *p; ++p) {
        SCOPED_TRACE(std::string(1, *p));
        QString pergunta, detalhe;
        ASSERT_EQ(EstornaBaixa({titulo[*p], QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta)
            << pergunta.toStdString();
        EXPECT_TRUE(pergunta.contains(QStringLiteral("Estornar da conta 3 (BANCO B), a conta em que esses arquivos "
                                                     "lançaram o total")))
            << pergunta.toStdString();
        estacao(true);
        EXPECT_EQ(EstornaBaixa({titulo[*p], QDate(2026, 3, 16), QString()}, &detalhe, pergunta), FimEstorno::Feito)
            << detalhe.toStdString();
        estacao(false);
    }
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_totais_devolvidos s JOIN caixa_nova c ON c.caixa_id = s.caixa_total_id "
                    "WHERE s.valor > ABS(c.valor) + 0.01 OR s.valor <> (SELECT COALESCE(SUM(v.valor), 0) FROM "
                    "cnab_devolvidos v WHERE v.caixa_total_id = s.caixa_total_id)")
                  .toLongLong(),
              0);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos").toDouble(), 3300);
}
INSTANTIATE_TEST_SUITE_P(Ordens, UmaContaTest, ::testing::ValuesIn(OrdensDasQuatro()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// As UmaContaTest's files (A: X 1.000,00 and Y 530,00; C: W 770,00 and Z 1.000,00, X and Z
// alike), C into `contaDeC`; then six plain files of one title each, and far past the link's
// reach two files alike again (G: P 1.000,00 and Q 430,00; H: R 660,00 and S 1.000,00), all
// paid on one day. One total reversed in the cash book. X's row, left among A and C only, is
// refused where one of those two files was reversed; G's reversal holds nothing of it, and X
// is asked (a Yes books it back) as with nothing reversed, and the step that links again does
// not name it as booked back twice. A row the link could not hold for certain (an application
// stopped before its totals beside A), or one whose `cnab` row is gone, is still refused.
struct EstornoLonge {
    const char* nome;
    qint64 contaDeC;
    char estornado;       // the file whose value total the cash book reversed: 'C' or 'G'
    bool parada = false;  // an application stopped after its row T 1.000,00, between A and C
    bool purgado = false; // the log purged up to C's rows: A's and C's rows gone
    bool perguntado = false;
    const char* diz = "";  // said by the question or the refusal
    bool nomeia = false;   // the refusal names the reversal
};
class EstornoLongeTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<EstornoLonge> {};
TEST_P(EstornoLongeTest, AReversedTotalOfNoFileTheRowCouldBeRefusesNoTitle) {
    const EstornoLonge& k = GetParam();
    const qint64 x = aberto("EL-X", 1000, B), y = aberto("EL-Y", 530, B), w = aberto("EL-W", 770, k.contaDeC),
                 z = aberto("EL-Z", 1000, k.contaDeC), t = aberto("EL-T", 1000, B);
    const qint64 totalA =
        versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento).first();
    if (k.parada) versao3::RegistrosDoRetorno(strConn(), {{t, 1000, 0, 0, d}}, B, {momento.addSecs(30), 0});
    const qint64 totalC = versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, k.contaDeC,
                                                  momento.addSecs(60))
                              .first();
    const qint64 ultimo = valor("SELECT MAX(cnab_id) FROM cnab").toLongLong();
    for (int i = 0; i < 6; ++i) {
        const double v = 1111.11 * (i + 1);
        versao3::RetornoDoBanco(strConn(), {{aberto(QStringLiteral("EL-%1").arg(i), v, B), v, 0, 0, d}}, B,
                                momento.addSecs(120 + 60 * i));
    }
    const qint64 p = aberto("EL-P", 1000, B), q = aberto("EL-Q", 430, B), r = aberto("EL-R", 660, B),
                 s = aberto("EL-S", 1000, B);
    const qint64 totalG =
        versao3::RetornoDoBanco(strConn(), {{p, 1000, 0, 0, d}, {q, 430, 0, 0, d}}, B, momento.addSecs(600)).first();
    versao3::RetornoDoBanco(strConn(), {{r, 660, 0, 0, d}, {s, 1000, 0, 0, d}}, B, momento.addSecs(660));
    const qint64 reverso = k.estornado == 'C' ? totalC : totalG;
    const qint64 estorno = versao3::EstornoNoCaixa(strConn(), reverso);
    if (k.purgado) versao3::ApagaCnab(strConn(), ultimo);
    atualiza();
    const auto ligacao = [](qint64 titulo) {
        return valor("SELECT COALESCE(MAX(l.ligacao), -1) FROM digitacao d JOIN cnab_ligacoes l ON l.cnab_id = "
                     "d.cnab_id AND l.digitacao_id = d.digitacao_id WHERE d.digitacao_id = ?",
                     {titulo})
            .toInt();
    };
    // What the case is about: X left among files only, A and C among its files and G not;
    // beside a stopped application, no files for certain; purged, no row.
    const int esperada = k.purgado  ? -1
                         : k.parada ? static_cast<int>(LigacaoRetorno::SemTotais)
                                    : static_cast<int>(LigacaoRetorno::Ambigua);
    ASSERT_EQ(ligacao(x), esperada);
    if (!k.parada && !k.purgado) {
        QList<qint64> seus;
        QSqlQuery a = db::executar(strConn(),
                                   "SELECT a.caixa_valor_id FROM digitacao d JOIN cnab_arquivos a ON a.cnab_id = "
                                   "d.cnab_id WHERE d.digitacao_id = ? ORDER BY 1",
                                   {x});
        while (a.next()) seus << a.value(0).toLongLong();
        ASSERT_TRUE(seus.contains(totalA) && seus.contains(totalC) && !seus.contains(totalG)) << seus.size();
        ASSERT_EQ(ligacao(p), static_cast<int>(LigacaoRetorno::Ambigua));
    }
    const QString conta = k.estornado == 'C' && k.contaDeC == C ? QStringLiteral("conta 4 (BANCO C)")
                                                                 : QStringLiteral("conta 3 (BANCO B)");
    const QString valorEstornado = k.estornado == 'C' ? QStringLiteral("1.770,00") : QStringLiteral("1.430,00");
    const QString nomeado = estornado(reverso, "10/03/2026", conta, valorEstornado, estorno);
    QStringList diz{QString::fromUtf8(k.diz)};
    if (k.nomeia) diz << nomeado;
    confere({{"X", x, k.perguntado ? Fim::Perguntado : Fim::Recusado, 0, 0, diz}});
    if (!k.perguntado) return;
    // The question names no reversal, and its answer books X back from the file it names.
    QString pergunta, detalhe;
    ASSERT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    EXPECT_FALSE(pergunta.contains(QStringLiteral("estornado"))) << pergunta.toStdString();
    const QString resposta = PerguntaDeArquivo(pergunta) ? EscolhaDeArquivo(pergunta, "1") : pergunta;
    const double saldoB = saldo(B);
    estacao(true);
    EXPECT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &detalhe, resposta), FimEstorno::Feito)
        << detalhe.toStdString();
    estacao(false);
    EXPECT_DOUBLE_EQ(saldo(B), saldoB - 1000);
    // G's own rows still are refused, naming its reversal.
    confere({{"P", p, Fim::Recusado, 0, 0,
              {QStringLiteral("o total de um arquivo a que o seu registro do retorno podia pertencer"), nomeado}}});
    // A later step that links again does not name X as booked back twice beside G's reversal:
    // G held none of it.
    executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
    {
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
        for (const MensagemMostrada& m : prompter.mensagens)
            EXPECT_FALSE(m.texto.contains(nomeado)) << m.texto.toStdString();
    }
    EXPECT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
}
INSTANTIATE_TEST_SUITE_P(
    Casos, EstornoLongeTest,
    ::testing::Values(
        EstornoLonge{"FarFileOneAccount", 3, 'G', false, false, true,
                     "Estornar da conta 3 (BANCO B), a conta em que esses arquivos lançaram o total"},
        EstornoLonge{"FarFileTwoAccounts", 4, 'G', false, false, true,
                     "podia ser de qualquer destes arquivos, lançados em contas diferentes"},
        EstornoLonge{"OneOfItsFiles", 3, 'C', false, false, false,
                     "o total de um arquivo a que o seu registro do retorno podia pertencer", true},
        EstornoLonge{"OneOfItsFilesTwoAccounts", 4, 'C', false, false, false,
                     "o total de um arquivo a que o seu registro do retorno podia pertencer", true},
        // Refused before any total is weighed: its application may have posted nothing.
        EstornoLonge{"BesideAStoppedApplication", 3, 'G', true, false, false,
                     "podia ser de uma aplicação do retorno que parou antes de lançar os totais"},
        // No link says what its files are: any return total of its dates could hold it.
        EstornoLonge{"ItsRowPurged", 3, 'G', false, true, false,
                     "um total de retorno que o podia conter, lançado sem nomear título, foi estornado", true}),
    [](const ::testing::TestParamInfo<EstornoLonge>& i) { return std::string(i.param.nome); });

// Found by the ledger property test's seed 93000089 (QUELVAR_LIVRO_SEQUENCIAS=1
// QUELVAR_LIVRO_SEMENTE=93000089), here with less around it. F0 into B: X 100,37; the older
// Estornar gave X back from B and the log was emptied, its keys given again. A day later an
// application stopped before its totals wrote Y 100,37, paid on F0's day, into B; X was paid
// again in a file into C, reversed again by the older Estornar, and paid a third time in F4
// into B (W 1.000,00, X, V 1.300,00, U 300,00). Y's application posted nothing: its returned
// cheque must book nothing. F0 was given back whole by X's older reversal, and F4's value
// total is made whole by its own rows, X's among them (X's row names it back); yet the undo
// asks to book Y back from B, and a Yes draws it on F4.
TEST_F(HistoriasDoRetornoTest, AStoppedCopyOfAFileGivenBackWholeDrawsOnNoFileItsOwnRowsMakeWhole) {
    const qint64 x = aberto("SC-X", 100.37, B), y = aberto("SC-Y", 100.37, B), w = aberto("SC-W", 1000, B),
                 v = aberto("SC-V", 1300, B), u = aberto("SC-U", 300, B);
    const QDate pago(2026, 2, 25);
    versao3::RetornoDoBanco(strConn(), {{x, 100.37, 0, 0, pago}}, B, QDateTime(QDate(2026, 2, 25), QTime(8, 0)), -26);
    versao3::EstornoDoTitulo(strConn(), x, pago.addDays(1));
    executa("TRUNCATE TABLE cnab");
    versao3::RegistrosDoRetorno(strConn(), {{y, 100.37, 0, 0, pago}}, B, {QDateTime(QDate(2026, 2, 26), QTime(8, 22, 11)), -44});
    versao3::RetornoDoBanco(strConn(), {{x, 100.37, 0, 0, pago.addDays(-1)}}, C,
                            QDateTime(QDate(2026, 2, 26), QTime(8, 33, 6)), -26);
    versao3::EstornoDoTitulo(strConn(), x, pago.addDays(1));
    versao3::RetornoDoBanco(strConn(),
                            {{w, 1000, 0, 0, pago.addDays(-1)}, {x, 100.37, 0, 0, pago.addDays(-1)},
                             {v, 1300, 0, 0, pago.addDays(-1)}, {u, 300, 0, 0, pago}},
                            B, QDateTime(QDate(2026, 2, 26), QTime(9, 29, 41)), -44);
    atualiza();
    const double saldoB = saldo(B);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString pergunta;
    const FimEstorno f = DevolveCheque({y, QDate(2026, 3, 16), QString()}, &pergunta);
    if (f == FimEstorno::AntigoPergunta)
        EXPECT_NE(DevolveCheque({y, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito)
            << pergunta.toStdString();
    else
        EXPECT_NE(f, FimEstorno::Feito) << pergunta.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), saldoB);
}

// The same history, undoing one title from B. A title F4 paid is booked back there: W (asked
// which file, its files in two accounts, F4 picked), its own value not kept from it; X, paid
// there after its last older reversal, F4 the only file it can be. Where Y was paid in F4 too,
// given back by the older Estornar, and only then written again by the stopped application,
// every file near its row was posted before Y was last reopened: the link keeps none for it,
// and its returned cheque is refused as one whose lines say nothing to reverse (they come to
// the reversal alone), nothing written.
struct CopiaParada {
    const char* nome;
    bool yEmF4;            // Y paid in F4 and reversed by the older Estornar, its copy stopped after
    char desfeito;         // the title undone: Y by its returned cheque, W or X by Estornar
    const char* mensagem;  // said by the question or the refusal
};
class CopiaParadaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<CopiaParada> {};
TEST_P(CopiaParadaTest, ATitleIsDrawnOnlyOnAFileWithAPlaceForIt) {
    const CopiaParada& k = GetParam();
    const qint64 x = aberto("SC-X", 100.37, B), y = aberto("SC-Y", 100.37, B), w = aberto("SC-W", 1000, B),
                 v = aberto("SC-V", 1300, B), u = aberto("SC-U", 300, B);
    const QDate pago(2026, 2, 25);
    versao3::RetornoDoBanco(strConn(), {{x, 100.37, 0, 0, pago}}, B, QDateTime(QDate(2026, 2, 25), QTime(8, 0)), -26);
    versao3::EstornoDoTitulo(strConn(), x, pago.addDays(1));
    executa("TRUNCATE TABLE cnab");
    const versao3::PagoNoRetorno copia{y, 100.37, 0, 0, pago};
    if (!k.yEmF4)
        versao3::RegistrosDoRetorno(strConn(), {copia}, B, {QDateTime(QDate(2026, 2, 26), QTime(8, 22, 11)), -44});
    versao3::RetornoDoBanco(strConn(), {{x, 100.37, 0, 0, pago.addDays(-1)}}, C,
                            QDateTime(QDate(2026, 2, 26), QTime(8, 33, 6)), -26);
    versao3::EstornoDoTitulo(strConn(), x, pago.addDays(1));
    QList<versao3::PagoNoRetorno> pagos{{w, 1000, 0, 0, pago.addDays(-1)}, {x, 100.37, 0, 0, pago.addDays(-1)},
                                        {v, 1300, 0, 0, pago.addDays(-1)}, {u, 300, 0, 0, pago}};
    if (k.yEmF4) pagos.append(copia);
    const qint64 f4 =
        versao3::RetornoDoBanco(strConn(), pagos, B, QDateTime(QDate(2026, 2, 26), QTime(9, 29, 41)), -44).first();
    if (k.yEmF4) {
        versao3::EstornoDoTitulo(strConn(), y, pago.addDays(1));
        versao3::RegistrosDoRetorno(strConn(), {copia}, B, {QDateTime(QDate(2026, 2, 26), QTime(10, 2, 7)), -44});
    }
    atualiza();
    const qint64 titulo = k.desfeito == 'Y' ? y : k.desfeito == 'W' ? w : x;
    const double valorDele = k.desfeito == 'W' ? 1000 : 100.37;
    const double saldoB = saldo(B);
    const qint64 linhas = contaLinhas("caixa_nova");
    const auto desfaz = [&](QString* detalhe, const QString& confirmado) {
        return k.desfeito == 'Y' ? DevolveCheque({titulo, QDate(2026, 3, 16), QString()}, detalhe, confirmado)
                                 : EstornaBaixa({titulo, QDate(2026, 3, 16), QString()}, detalhe, confirmado);
    };
    QString pergunta, detalhe;
    FimEstorno f = desfaz(&pergunta, QString());
    EXPECT_TRUE(pergunta.contains(QString::fromUtf8(k.mensagem))) << pergunta.toStdString();
    if (k.desfeito == 'Y') {
        EXPECT_EQ(f, FimEstorno::Antigo) << pergunta.toStdString();
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(saldo(B), saldoB);
        return;
    }
    ASSERT_EQ(f, FimEstorno::AntigoPergunta) << pergunta.toStdString();
    // Asked which file: F4, as the bank shows it.
    QString resposta = pergunta;
    if (PerguntaDeArquivo(pergunta)) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("\\n(\\d+)\\. o de [^\\n]*\\(lançamento %1\\)").arg(f4)).match(pergunta);
        ASSERT_TRUE(m.hasMatch()) << pergunta.toStdString();
        resposta = EscolhaDeArquivo(pergunta, m.captured(1));
    }
    ASSERT_EQ(desfaz(&detalhe, resposta), FimEstorno::Feito) << detalhe.toStdString();
    EXPECT_NEAR(saldo(B), saldoB - valorDele, 0.001);
    EXPECT_NEAR(valor("SELECT COALESCE(SUM(valor), 0) FROM cnab_devolvidos WHERE caixa_total_id = ? AND digitacao_id = ?",
                      {f4, titulo})
                    .toDouble(),
                valorDele, 0.001);
}
INSTANTIATE_TEST_SUITE_P(
    Casos, CopiaParadaTest,
    ::testing::Values(CopiaParada{"W", false, 'W', "total R$ 2.700,37 (lançamento"},
                      CopiaParada{"XPagoDepoisDoEstorno", false, 'X',
                                  "Estornar da conta 3 (BANCO B), a conta em que esse arquivo lançou o total: valor R$ 100,37"},
                      CopiaParada{"YPagoEmF4AntesDoEstorno", true, 'Y',
                                  "não dizem o que estornar: nada foi gravado. Lançado por conta: conta 3 (BANCO B): "
                                  "valor -R$ 100,37"}),
    [](const ::testing::TestParamInfo<CopiaParada>& i) { return std::string(i.param.nome); });

// File F into B: P 1.300,00; Q settled by hand into C and reopened by the older Estornar; an
// application stopped before its totals wrote Y 200,00; file G into B: Q 1.200,00. The three
// rows left among F and G, as a link that doubts both runs leaves them. P can be F's alone (G
// is smaller), Q G's alone (F was posted before Q was reopened): each file's total is its own
// rows', with no place for Y's 200,00 beside them, and no other file is near. Y's undo is
// refused naming both files and why neither can hold it: nothing written, Y still settled.
TEST_F(HistoriasDoRetornoTest, ARowWhoseFilesAreAllMadeUpByTheirOwnRowsIsRefusedNamingThem) {
    const qint64 p = aberto("SL-P", 1300, B), q = aberto("SL-Q", 1200, B), y = aberto("SL-Y", 200, B);
    const qint64 f = versao3::RetornoDoBanco(strConn(), {{p, 1300, 0, 0, d}}, B, momento).first();
    versao3::BaixaAMao(strConn(), {{q, 1200}}, C, d);
    versao3::EstornoDoTitulo(strConn(), q, d);
    versao3::RegistrosDoRetorno(strConn(), {{y, 200, 0, 0, d}}, B, {momento.addSecs(300), 0});
    const qint64 g = versao3::RetornoDoBanco(strConn(), {{q, 1200, 0, 0, d}}, B, momento.addSecs(600)).first();
    atualiza();
    for (const qint64 t : {p, q, y}) {
        const qint64 chave = valor("SELECT cnab_id FROM digitacao WHERE digitacao_id = ?", {t}).toLongLong();
        executa("UPDATE cnab_ligacoes SET ligacao = 1, conta_id = NULL, caixa_valor_id = NULL WHERE cnab_id = ?",
                {chave});
        executa("DELETE FROM cnab_arquivos WHERE cnab_id = ?", {chave});
        executa("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id) VALUES (?, ?, ?), (?, ?, ?)",
                {chave, f, B, chave, g, B});
    }
    const double saldoB = saldo(B);
    const qint64 linhas = contaLinhas("caixa_nova"), tiradas = contaLinhas("cnab_devolvidos");
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({y, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo) << detalhe.toStdString();
    for (const QString& diz :
         {QStringLiteral("ficou perto destes arquivos: o de 10/03/2026 na conta 3 (BANCO B), total R$ 1.300,00 "
                         "(lançamento %1); o de 10/03/2026 na conta 3 (BANCO B), total R$ 1.200,00 (lançamento %2)")
              .arg(f)
              .arg(g),
          QStringLiteral("o seu total já se soma com os títulos que são dele, sem lugar para este"),
          QStringLiteral("nada foi gravado")})
        EXPECT_TRUE(detalhe.contains(diz)) << detalhe.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), saldoB);
    EXPECT_EQ(contaLinhas("cnab_devolvidos"), tiradas);
    EXPECT_TRUE(baixado(y));
}

// A firm whose files all go into one account, generated: files of one to four titles, each
// applied whole into B (its titles sent from B), paid over the days before; now and then the
// older Estornar reopened a title of a file applied, which a later file paid again. One ledger
// of whole hundreds, one of cents where a few instalment values repeat. Through the upgrade,
// every title is undone, in a drawn order, from one workstation or the other, by a right
// user: Yes to the question that would book it back from B, its own file where asked to pick.
// What each file still holds comes from the history alone: what it posted, less the older
// reversals of its titles and the right undos of its titles so far. Every draw on its own
// title's file is an attribution that fits, so no title is refused while its own file still
// holds it; and no total is given back more than it posted: in the draws recorded, and in B,
// which ends holding exactly what the files still hold.
struct LivroDeUmaConta {
    const char* nome;
    int arquivos;
    bool centavos;
    unsigned semente;
};
class LivroDeUmaContaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<LivroDeUmaConta> {};
TEST_P(LivroDeUmaContaTest, NoRightTitleIsRefusedWhileItsFilesHoldIt) {
    const LivroDeUmaConta& k = GetParam();
    std::mt19937 g(k.semente);
    const auto sorteia = [&](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(g); };
    // With cents, a title in four takes an instalment value some title before it had.
    std::vector<double> parcelas;
    const auto umValor = [&] {
        if (!k.centavos) return 100.0 * sorteia(1, 20);
        if (!parcelas.empty() && sorteia(0, 3) == 0) return parcelas[sorteia(0, static_cast<int>(parcelas.size()) - 1)];
        parcelas.push_back(sorteia(5000, 500000) / 100.0);
        return parcelas.back();
    };
    struct Arquivo {
        qint64 total = 0;    // its value total's line
        qint64 resta = 0;    // cents it still holds, as the history says
    };
    std::vector<Arquivo> arquivos;
    std::map<qint64, size_t> arquivoDe;  // title -> the file that paid it last
    std::map<qint64, qint64> centavos;   // title -> its value
    std::vector<qint64> reabertos;
    int n = 0, estornosAntigos = 0;
    QDateTime m(d.addDays(-40), QTime(9, 0));
    for (int i = 0; i < k.arquivos || !reabertos.empty(); ++i) {
        QList<versao3::PagoNoRetorno> pagos;
        qint64 soma = 0;
        for (int j = sorteia(1, 4); j > 0; --j) {
            qint64 id = 0;
            if (!reabertos.empty() && sorteia(0, 1)) {
                id = reabertos.back();
                reabertos.pop_back();
            } else {
                const double v = umValor();
                id = aberto(QStringLiteral("U1-%1").arg(++n), v, B);
                centavos[id] = std::llround(v * 100);
            }
            pagos.append({id, centavos[id] / 100.0, 0, 0, m.date().addDays(-sorteia(0, 2))});
            soma += centavos[id];
        }
        const QList<qint64> l = versao3::RetornoDoBanco(strConn(), pagos, B, m);
        arquivos.push_back({l.first(), soma});
        for (const auto& p : pagos) arquivoDe[p.digitacao_id] = arquivos.size() - 1;
        // Now and then the older Estornar reopens one of its titles, from B.
        if (sorteia(0, 9) == 0) {
            const qint64 x = pagos[sorteia(0, static_cast<int>(pagos.size()) - 1)].digitacao_id;
            versao3::EstornoDoTitulo(strConn(), x, m.date().addDays(1));
            arquivos.back().resta -= centavos[x];
            reabertos.push_back(x);
            ++estornosAntigos;
        }
        m = m.addSecs(sorteia(0, 3) ? sorteia(60, 3600) : 18 * 3600);
    }
    atualiza();
    const auto resta = [&] {
        qint64 r = 0;
        for (const Arquivo& a : arquivos) r += a.resta;
        return r;
    };
    ASSERT_EQ(std::llround(saldo(B) * 100), resta());
    const auto ligados = [](int ligacao) {
        return valor("SELECT COUNT(*) FROM digitacao d JOIN cnab_ligacoes l ON l.cnab_id = d.cnab_id AND l.digitacao_id = "
                     "d.digitacao_id WHERE l.ligacao = ?",
                     {ligacao})
            .toLongLong();
    };
    const qint64 ligadas = ligados(0), ambiguas = ligados(1), semTotais = ligados(2);
    std::vector<qint64> titulos;
    for (const auto& [id, a] : arquivoDe) titulos.push_back(id);
    std::shuffle(titulos.begin(), titulos.end(), g);
    // Refused for what its files have given back (after a right answer or with none) while
    // its own file still held it; refused for anything else (the link's doubt: rows an
    // application stopped before its totals could have written, the older lines of a title the
    // older program reopened), apart.
    QStringList recusados, duvidas;
    int perguntas = 0, escolhas = 0;
    for (const qint64 id : titulos) {
        SCOPED_TRACE(id);
        const bool cheque = sorteia(0, 1);
        const auto desfaz = [&](QString* detalhe, const QString& resposta) {
            return cheque ? DevolveCheque({id, QDate(2026, 3, 16), QString()}, detalhe, resposta)
                          : EstornaBaixa({id, QDate(2026, 3, 16), QString()}, detalhe, resposta);
        };
        Arquivo& a = arquivos[arquivoDe.at(id)];
        estacao(sorteia(0, 1));
        QString pergunta, detalhe;
        FimEstorno f = desfaz(&pergunta, QString());
        if (f == FimEstorno::AntigoPergunta) {
            ++perguntas;
            QString resposta;
            if (PerguntaDeArquivo(pergunta)) {
                ++escolhas;
                const qsizetype i = pergunta.indexOf(QStringLiteral("(lançamento %1)").arg(a.total));
                const qsizetype linha = pergunta.lastIndexOf(u'\n', i);
                if (i >= 0) resposta = EscolhaDeArquivo(pergunta, pergunta.mid(linha + 1, pergunta.indexOf(u'.', linha) - linha - 1));
            } else if (pergunta.contains(QStringLiteral("Estornar da conta 3 (BANCO B)"))) {
                resposta = pergunta;
            }
            if (!resposta.isEmpty()) f = desfaz(&detalhe, resposta);
        }
        estacao(false);
        const QString& porque = detalhe.isEmpty() ? pergunta : detalhe;
        if (f == FimEstorno::Feito)
            a.resta -= centavos.at(id);
        else if (!porque.contains(QStringLiteral("já devolveu")) && !porque.contains(QStringLiteral("têm ainda")))
            duvidas << QStringLiteral("%1 (%2): %3").arg(id).arg(centavos.at(id) / 100.0).arg(porque);
        else if (a.resta >= centavos.at(id))
            recusados << QStringLiteral("%1 (%2): %3").arg(id).arg(centavos.at(id) / 100.0).arg(porque);
    }
    const qint64 excedidos =
        valor("SELECT COUNT(*) FROM cnab_totais_devolvidos s JOIN caixa_nova c ON c.caixa_id = s.caixa_total_id "
              "WHERE s.valor > ABS(c.valor) + 0.01 OR s.valor <> (SELECT COALESCE(SUM(v.valor), 0) FROM "
              "cnab_devolvidos v WHERE v.caixa_total_id = s.caixa_total_id)")
            .toLongLong();
    std::printf("%s: %zu arquivo(s), %zu título(s) (%lld ligado(s), %lld ambíguo(s), %lld sem totais), %d estorno(s) "
                "do programa anterior, %d pergunta(s) (%d de arquivo); %lld título(s) certo(s) recusado(s) pelo que os arquivos devolveram, %d pela dúvida da "
                "ligação; %lld total(is) acima do que lançou\n",
                k.nome, arquivos.size(), titulos.size(), static_cast<long long>(ligadas), static_cast<long long>(ambiguas),
                static_cast<long long>(semTotais), estornosAntigos, perguntas, escolhas,
                static_cast<long long>(recusados.size()), static_cast<int>(duvidas.size()),
                static_cast<long long>(excedidos));
    EXPECT_TRUE(recusados.isEmpty()) << recusados.join(QStringLiteral("\n")).toStdString();
    // No application stopped and no row is missing: no row could be one that posted nothing,
    // and the link's doubt refuses no title (a title paid again was written after its older
    // reversal: the files before that are not its).
    EXPECT_EQ(semTotais, 0);
    EXPECT_TRUE(duvidas.isEmpty()) << duvidas.join(QStringLiteral("\n")).toStdString();
    EXPECT_EQ(excedidos, 0);
    EXPECT_EQ(std::llround(saldo(B) * 100), resta());
}
INSTANTIATE_TEST_SUITE_P(Livros, LivroDeUmaContaTest,
                         ::testing::Values(LivroDeUmaConta{"centenas", 150, false, 20261226},
                                           LivroDeUmaConta{"centavos", 150, true, 20261227}),
                         [](const ::testing::TestParamInfo<LivroDeUmaConta>& i) { return std::string(i.param.nome); });

// As UmaContaTest's files: version 15 put each Yes on the first file with room, Y's and W's
// on A, X's on C, and then had no file for Z. The step from 15 keeps those draws on both
// files, once however often it runs; Z's Yes is then booked back, and neither file gives back
// more than it posted.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion15KeepsTheDrawsItChoseOnEveryFileTheyCouldBe) {
    const qint64 x = aberto("UD-X", 1000, B), y = aberto("UD-Y", 530, B), w = aberto("UD-W", 770, B),
                 z = aberto("UD-Z", 1000, B);
    const qint64 a = versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento).first();
    const qint64 c =
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, B, momento.addSecs(60)).first();
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 4);
    // Version 15's undos, each on one file, and its tables.
    desfazComoAVersao15({{y, 530.0, a}, {w, 770.0, a}, {x, 1000.0, c}});
    executa("DROP TABLE cnab_devolvidos_possiveis");
    executa("ALTER TABLE cnab_devolvidos DROP PRIMARY KEY, ADD PRIMARY KEY (caixa_estorno_id)");
    const auto passo = [&] {
        executa("UPDATE configs_empresa SET bd_versao = 15 WHERE configs_empresa_id = 1");
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao680(), ProgramaEncerrado);
        EXPECT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    };
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        passo();
        EXPECT_EQ(valor("SELECT GROUP_CONCAT(DISTINCT caixa_total_id ORDER BY caixa_total_id) FROM "
                        "cnab_devolvidos_possiveis")
                      .toString(),
                  QStringLiteral("%1,%2").arg(a).arg(c));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_devolvidos_possiveis").toLongLong(), 6);
        EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos").toDouble(), 2300);
    }
    QString pergunta, detalhe;
    ASSERT_EQ(EstornaBaixa({z, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    // What both files still hold together.
    EXPECT_TRUE(pergunta.contains(QStringLiteral("Juntos, esses arquivos têm ainda para devolver: valor R$ 1.000,00.")))
        << pergunta.toStdString();
    EXPECT_EQ(EstornaBaixa({z, QDate(2026, 3, 16), QString()}, &detalhe, pergunta), FimEstorno::Feito)
        << detalhe.toStdString();
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cnab_totais_devolvidos s JOIN caixa_nova t ON t.caixa_id = s.caixa_total_id "
                    "WHERE s.valor > ABS(t.valor)")
                  .toLongLong(),
              0);
}

// Every table of the database put aside as it stands, and put back as often as asked (the
// tables made since dropped): one database for each stop of a step.
class TabelasGuardadas {
public:
    explicit TabelasGuardadas(const QString& conn) : conn_(conn) {
        QSqlQuery q = db::executar(conn_, "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                              "DATABASE() AND table_type = 'BASE TABLE' ORDER BY table_name");
        while (q.next()) tabelas_ << q.value(0).toString();
        q.finish();
        for (const QString& t : tabelas_) {
            db::executar(conn_, QStringLiteral("CREATE TABLE %1%2 LIKE %2").arg(kPrefixo, t));
            db::executar(conn_, QStringLiteral("INSERT INTO %1%2 SELECT * FROM %2").arg(kPrefixo, t));
        }
    }
    ~TabelasGuardadas() {
        try {
            for (const QString& t : tabelas_) db::executar(conn_, QStringLiteral("DROP TABLE IF EXISTS %1%2").arg(kPrefixo, t));
        } catch (...) {
        }
    }
    TabelasGuardadas(const TabelasGuardadas&) = delete;
    TabelasGuardadas& operator=(const TabelasGuardadas&) = delete;
    void devolve() const {
        db::fecharConexoes();
        QStringList agora;
        QSqlQuery q = db::executar(conn_, "SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                              "DATABASE() AND table_type = 'BASE TABLE' AND table_name NOT LIKE 'g16\\_%'");
        while (q.next()) agora << q.value(0).toString();
        q.finish();
        for (const QString& t : agora) db::executar(conn_, QStringLiteral("DROP TABLE %1").arg(t));
        for (const QString& t : tabelas_) {
            db::executar(conn_, QStringLiteral("CREATE TABLE %2 LIKE %1%2").arg(kPrefixo, t));
            db::executar(conn_, QStringLiteral("INSERT INTO %2 SELECT * FROM %1%2").arg(kPrefixo, t));
        }
    }

private:
    static inline const QString kPrefixo = QStringLiteral("g16_");
    QString conn_;
    QStringList tabelas_;
};

// UmaContaTest's files (A and C into B) with version 15's undos of Y, W and X each on one
// file; two one-title files into C, P and Q alike, Q reversed by the older Estornar before
// the upgrade; R alone in a file into A, linked, undone since; the draws of Q's reversal and
// of R's undo not yet recorded. The step from 15 stopped at each of its reports, as a
// workstation switched off there, leaves version 15 (or the current one, past the last), and
// the next start ends with the tables a run never stopped writes, and the same closing
// message.
TEST_F(HistoriasDoRetornoTest, TheStepFromVersion15StoppedAtAnyReportEndsAsARunNeverStopped) {
    const qint64 x = aberto("UK-X", 1000, B), y = aberto("UK-Y", 530, B), w = aberto("UK-W", 770, B),
                 z = aberto("UK-Z", 1000, B), p = aberto("UK-P", 400, C), q = aberto("UK-Q", 400, C),
                 r = aberto("UK-R", 300, A);
    const qint64 a = versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, momento).first();
    const qint64 c =
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {z, 1000, 0, 0, d}}, B, momento.addSecs(60)).first();
    const QDate d2 = d.addDays(-5);
    const QDateTime m2 = momento.addDays(-5);
    const qint64 e1 = versao3::RetornoDoBanco(strConn(), {{p, 400, 0, 0, d2}}, C, m2).first();
    const qint64 e2 = versao3::RetornoDoBanco(strConn(), {{q, 400, 0, 0, d2}}, C, m2.addSecs(60)).first();
    const qint64 f = versao3::RetornoDoBanco(strConn(), {{r, 300, 0, 0, d2}}, A, m2.addSecs(600)).first();
    versao3::EstornoDoTitulo(strConn(), q, d2.addDays(1));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 6);
    ASSERT_EQ(valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ? AND ligacao = 0", {r}).toLongLong(),
              f);
    desfazComoAVersao15({{y, 530.0, a}, {w, 770.0, a}, {x, 1000.0, c}});
    ASSERT_EQ(EstornaBaixa({r, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    executa("DELETE FROM cnab_devolvidos WHERE digitacao_id IN (?, ?)", {q, r});
    executa("DROP TABLE cnab_devolvidos_possiveis");
    executa("ALTER TABLE cnab_devolvidos DROP PRIMARY KEY, ADD PRIMARY KEY (caixa_estorno_id)");
    executa("UPDATE configs_empresa SET bd_versao = 15 WHERE configs_empresa_id = 1");
    // What the step leaves: the draws, the totals they could be on, their sums, the links,
    // the version.
    const auto estado = [] {
        QStringList r;
        for (const char* sql :
             {"SELECT caixa_estorno_id, caixa_total_id, digitacao_id, valor FROM cnab_devolvidos ORDER BY 1, 2",
              "SELECT caixa_estorno_id, caixa_total_id FROM cnab_devolvidos_possiveis ORDER BY 1, 2",
              "SELECT caixa_total_id, valor FROM cnab_totais_devolvidos ORDER BY 1",
              "SELECT cnab_id, digitacao_id, ligacao, COALESCE(conta_id, 0), COALESCE(caixa_valor_id, 0), partes FROM "
              "cnab_ligacoes ORDER BY 1",
              "SELECT cnab_id, caixa_valor_id, conta_id FROM cnab_arquivos ORDER BY 1, 2",
              "SELECT bd_versao FROM configs_empresa"}) {
            r << QString::fromLatin1(sql).section(u' ', 0, 3);
            QSqlQuery q = db::executar(strConn(), QString::fromLatin1(sql));
            while (q.next()) {
                QStringList l;
                for (int i = 0; i < q.record().count(); ++i) l << q.value(i).toString();
                r << l.join(u' ');
            }
        }
        return r;
    };
    const auto textos = [](const PrompterRoteiro& p) {
        QStringList r;
        for (const MensagemMostrada& m : p.mensagens) r << m.texto;
        return r;
    };
    const TabelasGuardadas guardadas(strConn());
    QStringList limpo, mensagens;
    int relatos = 0;
    {
        PrompterRoteiro prompter;
        ProgressoRoteiro progresso;
        EXPECT_THROW(Atualizacao680(), ProgramaEncerrado);
        ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
        limpo = estado();
        mensagens = textos(prompter);
        relatos = static_cast<int>(progresso.mostrados.size());
    }
    // The run never stopped recorded every kind of draw: version 15's, now on both files;
    // Q's reversal on either file of C; R's on its own file.
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(DISTINCT caixa_total_id ORDER BY caixa_total_id) FROM "
                    "cnab_devolvidos_possiveis")
                  .toString(),
              QStringLiteral("%1,%2,%3,%4").arg(a).arg(c).arg(e1).arg(e2));
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos").toDouble(), 2300 + 400 + 300);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos WHERE digitacao_id = ? AND caixa_total_id = ?", {r, f})
                         .toDouble(),
                     300);
    ASSERT_GT(relatos, 10);
    // Some reports come only when enough time has passed: a start may make fewer than the first
    // did, and then it ends as the run never stopped.
    int paradas = 0;
    for (int k = 1; k <= relatos; ++k) {
        SCOPED_TRACE(k);
        guardadas.devolve();
        QString parte;
        bool parou = false;
        {
            PrompterRoteiro prompter;
            ProgressoRoteiro progresso;
            progresso.pararEm = k;
            try {
                Atualizacao680();
            } catch (const AtualizacaoInterrompida&) {
                parou = true;
            } catch (const ProgramaEncerrado&) {
            }
            parte = progresso.mostrados.isEmpty() ? QString() : progresso.mostrados.last().oQue;
        }
        SCOPED_TRACE(parte.toStdString());
        if (parou) {
            ++paradas;
            EXPECT_EQ(VersaoDoBanco(strConn()), 15);
            PrompterRoteiro prompter;
            EXPECT_THROW(Atualizacao680(), ProgramaEncerrado);
            EXPECT_EQ(textos(prompter), mensagens);
        }
        EXPECT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
        EXPECT_EQ(estado(), limpo);
    }
    // Every part reports as it starts and ends, however fast.
    EXPECT_GE(paradas, 10);
}

// Version 15 drew T's undo on F1 (into B). The older log holds two occurrences of T, each
// unlinked: one could be F1 or F2 (both into B), the other F1, F2 or G (into C). T's row names
// the one its undo read. Read from files of one account, the draw was a Yes the program put on
// F1: the step from 15 keeps it on F1 and F2; read from files of several accounts, it was the
// user's pick of F1 and stays there alone, whichever occurrence the older log wrote first.
struct OcorrenciaLida {
    const char* nome;
    int lida;                  // the occurrence T's row names: 1, the earlier, or 2
    bool variasContas[2];      // each occurrence's files: F1, F2 and G, or F1 and F2
    bool movel;
};
class OcorrenciaLidaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<OcorrenciaLida> {};
TEST_P(OcorrenciaLidaTest, AVersion15DrawIsJudgedByTheOccurrenceItsUndoRead) {
    const OcorrenciaLida& k = GetParam();
    const qint64 s1 = aberto("OL-1", 1000, B), s2 = aberto("OL-2", 1000, B), s3 = aberto("OL-3", 1000, C),
                 t = aberto("OL-T", 500, B);
    const qint64 f1 = versao3::RetornoDoBanco(strConn(), {{s1, 1000, 0, 0, d}}, B, momento).first();
    const qint64 f2 = versao3::RetornoDoBanco(strConn(), {{s2, 1000, 0, 0, d}}, B, momento.addSecs(60)).first();
    const qint64 g = versao3::RetornoDoBanco(strConn(), {{s3, 1000, 0, 0, d}}, C, momento.addSecs(120)).first();
    atualiza();
    // T's occurrences as version 15's link left them.
    const qint64 cnab = valor("SELECT COALESCE(MAX(cnab_id), 0) FROM cnab").toLongLong() + 100;
    for (int o = 0; o < 2; ++o) {
        executa("INSERT INTO cnab_ligacoes (cnab_id, digitacao_id, ligacao, conta_id, caixa_valor_id) VALUES (?, ?, ?, "
                "?, NULL)",
                {cnab + o, t, static_cast<int>(LigacaoRetorno::Ambigua), B});
        for (const auto& [total, conta] : {std::pair{f1, B}, std::pair{f2, B}, std::pair{g, C}})
            if (conta == B || k.variasContas[o])
                executa("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id) VALUES (?, ?, ?)",
                        {cnab + o, total, conta});
    }
    executa("UPDATE digitacao SET cnab_id = ? WHERE digitacao_id = ?", {cnab + k.lida - 1, t});
    EstornoAntigo e;
    e.digitacao_id = t;
    e.historico = kHistoricoEstorno;
    e.conta_id = B;
    e.lancado = Moeda::deDouble(500);
    e.data = QDate(2026, 3, 16);
    e.entradaSemSinal = true;
    e.totalAntigo = f1;
    const qint64 linha = EstornaLinhasAntigas(e);
    executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL WHERE digitacao_id = ?", {t});
    executa("DROP TABLE cnab_devolvidos_possiveis");
    executa("ALTER TABLE cnab_devolvidos DROP PRIMARY KEY, ADD PRIMARY KEY (caixa_estorno_id)");
    executa("UPDATE configs_empresa SET bd_versao = 15 WHERE configs_empresa_id = 1");
    {
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao680(), ProgramaEncerrado);
    }
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(valor("SELECT COALESCE(GROUP_CONCAT(p.caixa_total_id ORDER BY p.caixa_total_id), '') FROM "
                    "cnab_devolvidos_possiveis p JOIN cnab_devolvidos v ON v.caixa_estorno_id = p.caixa_estorno_id "
                    "WHERE v.digitacao_id = ?",
                    {t})
                  .toString(),
              k.movel ? QStringLiteral("%1,%2").arg(f1).arg(f2) : QString());
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos WHERE digitacao_id = ?", {t}).toDouble(), 500);
    if (!k.movel) {
        EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM cnab_devolvidos WHERE digitacao_id = ? AND caixa_total_id = ?",
                               {t, f1})
                             .toDouble(),
                         500);
    }
    EXPECT_GT(linha, 0);
}
INSTANTIATE_TEST_SUITE_P(
    Ocorrencias, OcorrenciaLidaTest,
    ::testing::Values(OcorrenciaLida{"LaterReadOneAccount", 2, {true, false}, true},
                      OcorrenciaLida{"LaterReadSeveralAccounts", 2, {false, true}, false},
                      OcorrenciaLida{"EarlierReadOneAccount", 1, {false, true}, true},
                      OcorrenciaLida{"EarlierReadSeveralAccounts", 1, {true, false}, false}),
    [](const ::testing::TestParamInfo<OcorrenciaLida>& i) { return std::string(i.param.nome); });

// F0 into B: X 1.000,00. The older Estornar gave X back from B, and the older log was
// truncated, its keys given again. An application stopped before its totals then wrote Y
// 1.000,00, paid the same day, and X was paid again in a file into C. The link puts Y on F0,
// X on its new file: nothing of the log ties X's older reversal to F0, but it gave F0's money
// back all the same, so Y's returned cheque finds F0 given back whole, by X, the older
// program's reversal, and books nothing.
TEST_F(HistoriasDoRetornoTest, AnOlderReversalWhoseRowTheLogLostCountsOnItsAccountsTotals) {
    const qint64 x = aberto("LP-X", 1000, B), y = aberto("LP-Y", 1000, B);
    const qint64 f0 = versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}}, B, momento).first();
    versao3::EstornoDoTitulo(strConn(), x, d.addDays(1));
    executa("TRUNCATE TABLE cnab");
    versao3::RegistrosDoRetorno(strConn(), {{y, 1000, 0, 0, d}}, B, {momento.addDays(2), 60});
    versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d.addDays(2)}}, C, momento.addDays(2).addSecs(600));
    atualiza();
    ASSERT_EQ(valor("SELECT caixa_valor_id FROM cnab_ligacoes WHERE digitacao_id = ? AND ligacao = 0", {y}).toLongLong(),
              f0);
    ASSERT_DOUBLE_EQ(saldo(B), 0);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    EXPECT_EQ(DevolveCheque({y, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo) << detalhe.toStdString();
    EXPECT_TRUE(detalhe.contains(QStringLiteral("lançou R$ 1.000,00 de valor (lançamento %1) e já devolveu R$ 1.000,00, "
                                                "pelo título %2 (LP-X) (foi o estorno do programa anterior, antes da "
                                                "atualização, e não um título estornado desde então)")
                                     .arg(f0)
                                     .arg(x)))
        << detalhe.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    // X itself, linked to its new file, comes back from C.
    confere({{"X", x, Fim::Feito, C, 1000}});
}

// Three one-title files of 1.000,00, A1 and A2 into B, C into C: P, X and Q alike, each row
// could be any of them. The older Estornar gave X back from B, where A1 and A2 went: its
// draw may be either's. P's pick of A1 is booked (X's reversal stands on A2); Q's wrong pick
// of A2 is refused, saying the picked file already gave back what it posted, by X's older
// reversal, and to pick again; its pick of C is booked.
TEST_F(HistoriasDoRetornoTest, AnOlderReversalOfAnUnlinkedRowRefusesNoRightPick) {
    const qint64 p = aberto("OP-P", 1000, B), x = aberto("OP-X", 1000, B), q = aberto("OP-Q", 1000, C);
    const qint64 a1 = versao3::RetornoDoBanco(strConn(), {{p, 1000, 0, 0, d}}, B, momento).first();
    const qint64 a2 = versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 0, d}}, B, momento.addSecs(60)).first();
    const qint64 c = versao3::RetornoDoBanco(strConn(), {{q, 1000, 0, 0, d}}, C, momento.addSecs(120)).first();
    versao3::EstornoDoTitulo(strConn(), x, d.addDays(1));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong(), 3);
    ASSERT_DOUBLE_EQ(saldo(B), 1000);
    const auto numero = [](const QString& pergunta, qint64 total) {
        const qsizetype i = pergunta.indexOf(QStringLiteral("(lançamento %1)").arg(total));
        const qsizetype n = pergunta.lastIndexOf(u'\n', i);
        return pergunta.mid(n + 1, pergunta.indexOf(u'.', n) - n - 1);
    };
    QString pergunta;
    ASSERT_EQ(EstornaBaixa({p, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    ASSERT_TRUE(PerguntaDeArquivo(pergunta)) << pergunta.toStdString();
    estacao(true);
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({p, QDate(2026, 3, 16), QString()}, &detalhe, EscolhaDeArquivo(pergunta, numero(pergunta, a1))),
              FimEstorno::Feito)
        << detalhe.toStdString();
    estacao(false);
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    ASSERT_EQ(EstornaBaixa({q, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
    EXPECT_EQ(EstornaBaixa({q, QDate(2026, 3, 16), QString()}, &detalhe, EscolhaDeArquivo(pergunta, numero(pergunta, a2))),
              FimEstorno::Antigo);
    for (const QString& parte :
         {QStringLiteral("e o arquivo escolhido já devolveu o que lançou"),
          QStringLiteral("lançou R$ 1.000,00 de valor (lançamento %1) e já devolveu R$ 1.000,00, pelo título %2 (OP-X) "
                         "(foi o estorno do programa anterior, antes da atualização, e não um título estornado desde "
                         "então)")
              .arg(a2)
              .arg(x),
          QStringLiteral("escolha esse arquivo de novo")})
        EXPECT_TRUE(detalhe.contains(parte)) << detalhe.toStdString();
    EXPECT_FALSE(detalhe.contains(QStringLiteral("lance o estorno à mão"))) << detalhe.toStdString();
    EXPECT_EQ(EstornaBaixa({q, QDate(2026, 3, 16), QString()}, &detalhe, EscolhaDeArquivo(pergunta, numero(pergunta, c))),
              FimEstorno::Feito)
        << detalhe.toStdString();
    EXPECT_DOUBLE_EQ(saldo(B), 0);
    EXPECT_DOUBLE_EQ(saldo(C), 0);
}

// File F into B: T1 1.000,00; then an application into B stopped before its totals: T2
// 1.000,00, alike. Both rows could be F's, and the older Estornar reopened both from B. F
// is drawn on only for what it posted, and the upgrade names no total given back more:
// that is the older program's, not an undo's since.
TEST_F(HistoriasDoRetornoTest, TheOlderProgramsReversalsDrawNoMoreThanAFileHolds) {
    const qint64 t1 = aberto("OC-1", 1000, B), t2 = aberto("OC-2", 1000, B);
    const qint64 f = versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, B, momento).first();
    versao3::RegistrosDoRetorno(strConn(), {{t2, 1000, 0, 0, d}}, B, {momento.addSecs(60), 60});
    for (const qint64 t : {t1, t2}) versao3::EstornoDoTitulo(strConn(), t, d.addDays(1));
    comoVersao3();
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    ASSERT_EQ(valor("SELECT COUNT(DISTINCT l.cnab_id) FROM cnab_ligacoes l LEFT JOIN cnab_arquivos a ON a.cnab_id = "
                    "l.cnab_id WHERE COALESCE(l.caixa_valor_id, a.caixa_valor_id) = ?",
                    {f})
                  .toLongLong(),
              2);
    EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(caixa_total_id, '=', valor)) FROM cnab_totais_devolvidos WHERE "
                    "caixa_total_id = ?",
                    {f})
                  .toString(),
              QStringLiteral("%1=1000.0000").arg(f));
    for (const auto& m : prompter.mensagens)
        EXPECT_FALSE(m.texto.contains(QStringLiteral("mais do que eles lançaram"))) << m.texto.toStdString();
}

// One file into X: T and U, 1.000,00 each, both linked; T's cheque came back before the
// upgrade (the older program gave its 1.000,00 back from X). V's file into Y, V's link then
// pointed at T's file after the step, as a wrong link would. The step from 14 records T's
// reversal as a draw on that file, once however often it runs; U is booked back, V refused
// naming T.
TEST_F(HistoriasDoRetornoTest, TheOlderProgramsReversalOfALinkedTitleIsDrawnOnItsFile) {
    const qint64 t = aberto("OL-T", 1000, X), u = aberto("OL-U", 1000, X), v = aberto("OL-V", 1000, Y);
    const qint64 total = versao3::RetornoDoBanco(strConn(), {{t, 1000, 0, 0, d}, {u, 1000, 0, 0, d}}, X, momento).first();
    versao3::RetornoDoBanco(strConn(), {{v, 1000, 0, 0, d.addDays(1)}}, Y, momento.addSecs(600));
    versao3::ChequeDevolvido(strConn(), t, d.addDays(2));
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 3);
    for (int vez = 0; vez < 2; ++vez) {
        executa("UPDATE configs_empresa SET bd_versao = 14 WHERE configs_empresa_id = 1");
        if (vez == 0) executa("DROP TABLE cnab_devolvidos");
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao670(), ProgramaEncerrado);
        EXPECT_EQ(valor("SELECT GROUP_CONCAT(CONCAT(caixa_total_id, '=', digitacao_id, '=', valor)) FROM "
                        "cnab_devolvidos")
                      .toString(),
                  QStringLiteral("%1=%2=1000.0000").arg(total).arg(t));
    }
    // After the step, which links again.
    executa("UPDATE cnab_ligacoes l JOIN cnab_ligacoes o ON o.digitacao_id = ? SET l.conta_id = o.conta_id, "
            "l.caixa_valor_id = o.caixa_valor_id WHERE l.digitacao_id = ?",
            {u, v});
    estacao(true);
    EXPECT_EQ(EstornaBaixa({u, QDate(2026, 3, 16), QString()}), FimEstorno::Feito);
    estacao(false);
    const qint64 linhas = contaLinhas("caixa_nova");
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({v, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    EXPECT_TRUE(detalhe.contains(QStringLiteral("lançou R$ 2.000,00 de valor (lançamento %1) e já devolveu R$ 2.000,00, "
                                                "pelos títulos %2 (OL-T), %3 (OL-U)")
                                     .arg(total)
                                     .arg(t)
                                     .arg(u)))
        << detalhe.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(X), 0);
    EXPECT_DOUBLE_EQ(saldo(Y), 1000);
}

// Applications stopped between their totals, each after its value: it posted the value and
// no late interest or discount. A title of such a file, linked, is booked back from the
// file's account with only the value; two such files alike side by side into Y (T1 and T2,
// 1.000,00 with late interest 10,00 each) leave their titles asked about, and Yes books
// only the value, the question saying so.
TEST_F(HistoriasDoRetornoTest, AnApplicationStoppedBetweenItsTotalsIsBookedBackOnlyAsItsFileWroteThem) {
    const qint64 comMora = aberto("PT-M", 1234.56, B), comDesconto = aberto("PT-D", 2345.67, B);
    const qint64 t1 = aberto("PT-1", 1000, A), t2 = aberto("PT-2", 1000, A);
    QDateTime quando = momento;
    const auto paraNoValor = [&](const versao3::PagoNoRetorno& p, qint64 conta) {
        const versao3::RetornoEmCurso r = versao3::RegistrosDoRetorno(strConn(), {p}, conta, {quando, 60});
        const qint64 total = versao3::LancaTotaisDoRetorno(strConn(), r, quando, 1).first();
        quando = quando.addSecs(60);
        return total;
    };
    paraNoValor({comMora, 1234.56, 10, 0, d}, B);
    paraNoValor({comDesconto, 2345.67, 0, 10, d}, B);
    const qint64 total1 = paraNoValor({t1, 1000, 10, 0, d}, Y);
    const qint64 total2 = paraNoValor({t2, 1000, 10, 0, d}, Y);
    atualiza();
    ASSERT_DOUBLE_EQ(saldo(B), 3580.23);
    confere({{"linked, its late interest never posted", comMora, Fim::Feito, B, 1234.56},
             {"linked, its discount never posted", comDesconto, Fim::Feito, B, 2345.67}});
    const QString pergunta = QStringLiteral(
        "o de 10/03/2026 na conta 6 (BANCO E), total R$ 1.000,00 (lançamento %1); o de 10/03/2026 na conta 6 (BANCO "
        "E), total R$ 1.000,00 (lançamento %2). Nenhum desses arquivos lançou total de mora: a mora de R$ 10,00 do "
        "título não é estornada. Estornar da conta 6 (BANCO E), a conta em que esses arquivos lançaram o total: valor "
        "R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00?")
                                 .arg(total1)
                                 .arg(total2);
    confere({{"T1", t1, Fim::Perguntado, 0, 0, {pergunta}}, {"T2", t2, Fim::Perguntado, 0, 0, {pergunta}}});
    QString texto;
    ASSERT_EQ(DevolveCheque({t1, QDate(2026, 3, 16), QString()}, &texto), FimEstorno::AntigoPergunta);
    EXPECT_EQ(DevolveCheque({t1, QDate(2026, 3, 16), QString()}, nullptr, texto), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(saldo(Y), 1000);
}

// Two files into B: A (X 1.000,00 with late interest 10,00, Y 530,00) stopped after its
// value total; C (W 770,00 with late interest 5,00, its late-interest total 5,00, and Z
// 1.000,00), X's value beside Z's. X is asked about B: C's late-interest total cannot hold
// X's 10,00 (nor 60,00, its row edited since) beside what its other rows may hold, and A
// wrote none: a Yes books the value alone, the question saying so. W asked books its 5,00,
// which C's total holds. Each Yes books exactly what its question shows.
class MoraPerguntadaTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<double> {
protected:
    const double moraDeX = GetParam();
    qint64 x = 0, w = 0;
    void arquivos() {
        x = aberto("MQ-X", 1000, A);
        w = aberto("MQ-W", 770, A);
        const qint64 y = aberto("MQ-Y", 530, A), z = aberto("MQ-Z", 1000, A);
        const versao3::RetornoEmCurso a =
            versao3::RegistrosDoRetorno(strConn(), {{x, 1000, 10, 0, d}, {y, 530, 0, 0, d}}, B, {momento, 60});
        versao3::LancaTotaisDoRetorno(strConn(), a, momento, 1);
        versao3::RetornoDoBanco(strConn(), {{w, 770, 5, 0, d}, {z, 1000, 0, 0, d}}, B, momento.addSecs(60), 60);
        if (moraDeX != 10) versao3::EditaTitulo(strConn(), x, {std::nullopt, moraDeX, std::nullopt});
        atualiza();
    }
};
TEST_P(MoraPerguntadaTest, AnAskedTitleBooksOnlyTheLateInterestItsFilesTotalsCanHold) {
    arquivos();
    const auto sim = [&](qint64 t, const QString& deveDizer, double volta) {
        QString pergunta;
        ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta)
            << pergunta.toStdString();
        EXPECT_TRUE(pergunta.contains(deveDizer)) << pergunta.toStdString();
        const double b = saldo(B);
        std::vector<double> outras;
        for (const qint64 k : {A, C, X, Y}) outras.push_back(saldo(k));
        ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
        EXPECT_DOUBLE_EQ(saldo(B), b - volta);
        std::vector<double> depois;
        for (const qint64 k : {A, C, X, Y}) depois.push_back(saldo(k));
        EXPECT_EQ(depois, outras);
    };
    sim(x,
        QStringLiteral("Nenhum total de mora desses arquivos pode conter a mora de %1 do título além das partes que "
                       "os outros títulos do arquivo provam: ela não é estornada. Estornar da conta 3 (BANCO B), a conta "
                       "em que esses arquivos lançaram o total: valor R$ 1.000,00, mora R$ 0,00, desconto R$ 0,00?")
            .arg(MostraMoeda(Moeda::deDouble(moraDeX))),
        1000);
    sim(w, QStringLiteral(": valor R$ 770,00, mora R$ 5,00, desconto R$ 0,00?"), 775);
    // What stands in B is A's and C's files less exactly what the two Yes booked.
    EXPECT_DOUBLE_EQ(saldo(B), 1530 + 1775 - 1000 - 775);
}
// Version 12 (as 11) booked X's late interest on a Yes as its row said, C having written a
// late-interest total, and W's 5,00. The step from version 11 links again and names X, with
// its heading in the activity log, and not W.
TEST_P(MoraPerguntadaTest, TheStepFromVersion11NamesAnAskedTitleBookedWithLateInterestNoTotalCanHold) {
    arquivos();
    for (const auto& [t, valor, mora] : {std::tuple{x, 1000.0, moraDeX}, std::tuple{w, 770.0, 5.0}})
        desfeitoAntes(t, B, {{kHistoricoEstorno, valor}, {kHistoricoMora, mora}});
    executa("ALTER TABLE cnab_ligacoes DROP COLUMN partes, DROP COLUMN mora_parte, DROP COLUMN desconto_parte");
    executa("UPDATE configs_empresa SET bd_versao = 11 WHERE configs_empresa_id = 1");
    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao640(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    const QString x1 = QStringLiteral("título %1 (MQ-X): estornado da conta 3 (BANCO B): valor -R$ 1.000,00, mora -%2, "
                                      "desconto R$ 0,00; estornado com mora de %2, e nenhum total de mora dos arquivos a "
                                      "que o seu registro do retorno podia pertencer pode conter essa mora além das "
                                      "partes que os outros títulos do arquivo provam")
                           .arg(x)
                           .arg(MostraMoeda(Moeda::deDouble(moraDeX)));
    EXPECT_TRUE(fim.contains(u'\n' + x1 + u'.')) << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 1) << fim.toStdString();
    EXPECT_EQ(noLog(QStringLiteral("Atualização do banco de dados: baixa estornada com mora que o seu arquivo não "
                                   "confirma, ") +
                    x1),
              1)
        << textosLogGeral(strConn()).join(u'\n').toStdString();
}
INSTANTIATE_TEST_SUITE_P(Moras, MoraPerguntadaTest, ::testing::Values(10.0, 60.0),
                         [](const ::testing::TestParamInfo<double>& i) {
                             return std::string(i.param == 10 ? "asItsFileWroteIt" : "editedTo60");
                         });

// The same two files with discounts of one size: A (X 1.000,00 with 5,00 of discount, Y
// 530,00) stopped after its value total; C (W 770,00 with 5,00 of discount, Z 1.000,00) wrote
// its discount total, 5,00. X and W could each be A's or C's, and C's total is either one's
// discount: booked back or left out, a Yes could leave B wrong by 5,00.
class DescontoIncertoTest : public HistoriasDoRetornoTest {
protected:
    qint64 x = 0, w = 0;
    void arquivos() {
        x = aberto("DQ-X", 1000, A);
        w = aberto("DQ-W", 770, A);
        const qint64 y = aberto("DQ-Y", 530, A), z = aberto("DQ-Z", 1000, A);
        const versao3::RetornoEmCurso a =
            versao3::RegistrosDoRetorno(strConn(), {{x, 1000, 0, 5, d}, {y, 530, 0, 0, d}}, B, {momento, 60});
        versao3::LancaTotaisDoRetorno(strConn(), a, momento, 1);
        versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 5, d}, {z, 1000, 0, 0, d}}, B, momento.addSecs(60), 60);
        atualiza();
    }
};
// Each is refused, nothing written, saying so; the late-interest window, which books none
// of it, still asks.
TEST_F(DescontoIncertoTest, ADiscountOnlySomeOfItsFilesCouldHoldAndNoneNeedsIsRefused) {
    arquivos();
    // Left unlinked, each row keeps its parts as the link read them: what the undo weighs.
    QSqlQuery q = db::executar(strConn(), "SELECT d.docto, l.ligacao, l.desconto_parte FROM cnab_ligacoes l JOIN cnab c ON "
                                          "c.cnab_id = l.cnab_id JOIN digitacao d ON d.digitacao_id = c.digitacao_id "
                                          "ORDER BY d.docto");
    QStringList partes;
    while (q.next())
        partes << q.value(0).toString() + u' ' + q.value(1).toString() + u' ' + QString::number(q.value(2).toDouble());
    EXPECT_EQ(partes.join(QStringLiteral("; ")), QStringLiteral("DQ-W 1 5; DQ-X 1 5; DQ-Y 1 0; DQ-Z 1 0"));
    for (const qint64 t : {x, w}) {
        SCOPED_TRACE(t);
        const qint64 linhas = contaLinhas("caixa_nova");
        const double b = saldo(B);
        QString detalhe;
        estacao(true);
        EXPECT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo) << detalhe.toStdString();
        estacao(false);
        EXPECT_TRUE(detalhe.contains(QStringLiteral(
            ". Só alguns deles lançaram um total que pode conter o desconto de R$ 5,00 do título, e nada diz se a baixa "
            "lançou essa parte: nada foi gravado.")))
            << detalhe.toStdString();
        EXPECT_TRUE(detalhe.contains(QStringLiteral("Confira no extrato da conta 3 (BANCO B)"))) << detalhe.toStdString();
        QString mora;
        EXPECT_EQ(RegistraMoraRecebida({t, Moeda::deDouble(5), QDate(2026, 3, 13), QStringLiteral("mora")}, &mora),
                  ResultadoMora::AntigoPergunta)
            << mora.toStdString();
        EXPECT_TRUE(baixado(t));
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(saldo(B), b);
    }
}
// Version 13 booked X back on a Yes with its 5,00 of discount, C having written a discount
// total that could hold it. The step from 13 links again, keeps the unlinked rows' parts
// (X's as its undo posted it), indexes the files' rows by file, and names X, not W.
TEST_F(DescontoIncertoTest, TheStepFromVersion13NamesATitleBookedWithADiscountOnlySomeOfItsFilesCouldHold) {
    arquivos();
    desfeitoAntes(x, B, {{kHistoricoEstorno, 1000.0}, {kHistoricoDesconto, -5.0}});
    executa("ALTER TABLE cnab_arquivos DROP INDEX idx_cnab_arquivos_valor");
    executa("UPDATE cnab_ligacoes SET mora_parte = 0, desconto_parte = 0 WHERE ligacao <> 0");
    executa("UPDATE configs_empresa SET bd_versao = 13 WHERE configs_empresa_id = 1");
    const qint64 linhas = contaLinhas("caixa_nova");
    PrompterRoteiro prompter;
    EXPECT_THROW(Atualizacao660(), ProgramaEncerrado);
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() AND table_name = "
                    "'cnab_arquivos' AND index_name = 'idx_cnab_arquivos_valor'")
                  .toLongLong(),
              1);
    EXPECT_DOUBLE_EQ(valor("SELECT l.desconto_parte FROM cnab_ligacoes l JOIN cnab c ON c.cnab_id = l.cnab_id WHERE "
                           "c.digitacao_id = ?",
                           {x})
                         .toDouble(),
                     5);
    ASSERT_FALSE(prompter.mensagens.isEmpty());
    const QString fim = prompter.mensagens.last().texto;
    EXPECT_TRUE(fim.contains(QStringLiteral("\ntítulo %1 (DQ-X): estornado da conta 3 (BANCO B): valor -R$ 1.000,00, "
                                            "mora R$ 0,00, desconto R$ 5,00; estornado com desconto de R$ 5,00, e só "
                                            "alguns dos arquivos a que o seu registro do retorno podia pertencer "
                                            "lançaram um total de desconto que pode conter esse desconto: nada diz se o "
                                            "seu arquivo o lançou.")
                                 .arg(x)))
        << fim.toStdString();
    EXPECT_EQ(fim.count(QStringLiteral("\ntítulo ")), 1) << fim.toStdString();
}

// One file into B: X 1.000,00 with 5,00 of discount, Z 300,00 with 3,00, its discount total
// 8,00. Z's cheque came back (the older program reopened it): its part is not known, nor X's
// share. X's row says 50,00 of discount since the upgrade, more than the file's whole total:
// X is asked and its Yes books none of it, whatever the other rows' shares.
TEST_F(HistoriasDoRetornoTest, APartLargerThanItsFilesWholeTotalIsNeverBooked) {
    const qint64 x = aberto("PG-X", 1000, B), z = aberto("PG-Z", 300, B);
    versao3::RetornoDoBanco(strConn(), {{x, 1000, 0, 5, d}, {z, 300, 0, 3, d}}, B, momento, 60);
    versao3::ChequeDevolvido(strConn(), z, d.addDays(1));
    atualiza();
    executa("UPDATE digitacao SET desconto = 50 WHERE digitacao_id = ?", {x});
    QString pergunta;
    ASSERT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta)
        << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("o desconto de R$ 50,00 do título além das partes que os outros "
                                                 "títulos do arquivo provam: ele não é estornado.")))
        << pergunta.toStdString();
    EXPECT_TRUE(pergunta.endsWith(QStringLiteral("desconto R$ 0,00?"))) << pergunta.toStdString();
    const double b = saldo(B);
    ASSERT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(saldo(B), b - 1000);
}

// An asked title's part no total settles: its Estornar and returned cheque are refused from
// either workstation, saying which part, with nothing written.
class ParteDoPerguntadoTest : public HistoriasDoRetornoTest {
protected:
    void recusado(qint64 id, const QString& diz) {
        const qint64 linhas = contaLinhas("caixa_nova");
        const double b = saldo(B);
        for (const bool outra : {true, false}) {
            QString detalhe, cheque;
            estacao(outra);
            EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo)
                << detalhe.toStdString();
            EXPECT_EQ(DevolveCheque({id, QDate(2026, 3, 16), QString()}, &cheque), FimEstorno::Antigo)
                << cheque.toStdString();
            estacao(false);
            EXPECT_TRUE(detalhe.contains(diz)) << detalhe.toStdString();
        }
        EXPECT_TRUE(baixado(id));
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_DOUBLE_EQ(saldo(B), b);
    }
};

// One file into B: X 1.000,00 with late interest 10,00 and 5,00 of discount, Z 300,00 with
// 3,00 of discount; its totals 10,00 and 8,00. Z's cheque came back: its share is not known.
// X's row says 60,00 of late interest since the upgrade, more than the file's whole total,
// so X is weighed as an asked title. Its discount fits the discount total, but that total's
// other share is not known: it may hold X's 5,00 or not, so the undo is refused, saying X is
// linked to its file.
TEST_F(ParteDoPerguntadoTest, ATotalWhoseOtherSharesAreNotKnownSettlesNoAskedPart) {
    const qint64 x = aberto("PD-X", 1000, B), z = aberto("PD-Z", 300, B);
    const qint64 total =
        versao3::RetornoDoBanco(strConn(), {{x, 1000, 10, 5, d}, {z, 300, 0, 3, d}}, B, momento, 60).first();
    versao3::ChequeDevolvido(strConn(), z, d.addDays(1));
    atualiza();
    executa("UPDATE digitacao SET mora_valor = 60 WHERE digitacao_id = ?", {x});
    recusado(x, QStringLiteral("e o seu registro do retorno está ligado ao seu arquivo: o de 10/03/2026 na conta 3 "
                               "(BANCO B), total R$ 1.300,00 (lançamento %1). O total desse arquivo pode conter o "
                               "desconto de R$ 5,00 do título, mas as partes dos outros títulos nele não se sabem, e "
                               "nada diz se a baixa lançou essa parte: nada foi gravado.")
                    .arg(total));
}

// A (P 1.000,00, Y 530,00) stopped after its value total; C (W 770,00, X 1.000,00 with 5,00
// of discount) wrote its discount total, 5,00; in some cases D (V 640,00 with 5,00 of
// discount, U 1.000,00) too. P, X and U are alike, so the rows stay unlinked, each keeping
// its part as the link read it. X's discount is booked on a Yes only where exactly one file
// has a total the other rows that could be its cannot make up without X's part and can with
// it; otherwise X is refused, nothing written.
struct ParteExigida {
    const char* nome;
    bool comD;
    double descontoDeX;  // as X's row says at the undo
    // V's kept part set to none: no history found leaves two files needing one part (an
    // edit the split does not see could), so the kept part is written here.
    bool vSemParte;
    bool lancada;
};
void PrintTo(const ParteExigida& p, std::ostream* os) { *os << p.nome; }
class ParteExigidaTest : public ParteDoPerguntadoTest, public ::testing::WithParamInterface<ParteExigida> {};
TEST_P(ParteExigidaTest, AnAskedTitlesPartIsBookedOnlyWhereExactlyOneFileNeedsIt) {
    const ParteExigida& c = GetParam();
    const qint64 p = aberto("PE-P", 1000, A), y = aberto("PE-Y", 530, A), w = aberto("PE-W", 770, A),
                 x = aberto("PE-X", 1000, A);
    const versao3::RetornoEmCurso a =
        versao3::RegistrosDoRetorno(strConn(), {{p, 1000, 0, 0, d}, {y, 530, 0, 0, d}}, B, {momento, 60});
    versao3::LancaTotaisDoRetorno(strConn(), a, momento, 1);
    versao3::RetornoDoBanco(strConn(), {{w, 770, 0, 0, d}, {x, 1000, 0, 5, d}}, B, momento.addSecs(60), 60);
    qint64 v = 0;
    if (c.comD) {
        v = aberto("PE-V", 640, A);
        const qint64 u = aberto("PE-U", 1000, A);
        versao3::RetornoDoBanco(strConn(), {{v, 640, 0, 5, d}, {u, 1000, 0, 0, d}}, B, momento.addSecs(120), 60);
    }
    atualiza();
    ASSERT_EQ(valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong(), 0);
    if (c.vSemParte)
        executa("UPDATE cnab_ligacoes l JOIN cnab n ON n.cnab_id = l.cnab_id SET l.desconto_parte = 0 WHERE "
                "n.digitacao_id = ?",
                {v});
    if (c.descontoDeX != 5) versao3::EditaTitulo(strConn(), x, {std::nullopt, std::nullopt, c.descontoDeX});
    const QString desconto = MostraMoeda(Moeda::deDouble(c.descontoDeX));
    if (!c.lancada) {
        recusado(x, QStringLiteral(". Só alguns deles lançaram um total que pode conter o desconto de ") + desconto +
                        QStringLiteral(" do título, e nada diz se a baixa lançou essa parte: nada foi gravado."));
        return;
    }
    QString pergunta;
    ASSERT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta)
        << pergunta.toStdString();
    EXPECT_TRUE(pergunta.endsWith(QStringLiteral("valor R$ 1.000,00, mora R$ 0,00, desconto ") + desconto + u'?'))
        << pergunta.toStdString();
    const double b = saldo(B);
    ASSERT_EQ(EstornaBaixa({x, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    EXPECT_DOUBLE_EQ(saldo(B), b - 1000 + c.descontoDeX);
}
INSTANTIATE_TEST_SUITE_P(
    Casos, ParteExigidaTest,
    ::testing::Values(
        // Without X the other rows that could be C's hold none of its 5,00; with it they do.
        ParteExigida{"oneFileNeedsIt", false, 5, false, true},
        // X's row says 2,00 since: C's 5,00 is made up neither with it nor without it.
        ParteExigida{"noTotalIsMadeUpEitherWay", false, 2, false, false},
        // C and D each need X's 5,00: it can be in only one of them.
        ParteExigida{"twoFilesNeedIt", true, 5, true, false}),
    [](const ::testing::TestParamInfo<ParteExigida>& i) { return std::string(i.param.nome); });

// Whether an undo of a title of the older return went right where the history leaves its
// file in doubt: done only from the account its file went into, exactly as that file posted
// it (`volta`); refused or asked with nothing written. Gives how it ended.
FimEstorno desfeitoSoDoSeuArquivo(qint64 id, qint64 conta, double volta, const QList<qint64>& contas) {
    const auto saldoDe = [](qint64 k) {
        return db::escalar(quelvar::strConn, "SELECT COALESCE(SUM(valor), 0) FROM caixa_nova WHERE conta_id = ?", {QVariant::fromValue<qlonglong>(k)})
            .toDouble();
    };
    std::vector<double> antes;
    for (const qint64 k : contas) antes.push_back(saldoDe(k));
    QString detalhe;
    const FimEstorno f = EstornaBaixa({id, QDate(2026, 3, 16), QString()}, &detalhe);
    for (qsizetype i = 0; i < contas.size(); ++i) {
        const double agora = saldoDe(contas[i]);
        const double esperado =
            antes[static_cast<size_t>(i)] - (f == FimEstorno::Feito && contas[i] == conta ? volta : 0);
        EXPECT_NEAR(agora, esperado, 0.00001) << "título " << id << ", conta " << contas[i] << ": "
                                              << detalhe.toStdString();
    }
    return f;
}

// The log truncated with its keys given again after file 0 (X 1.234,56 into B; or three
// files, the last of them X's), then an application stopped after one row of X's value paid
// on X's day, then file 1 (two titles of 500,00 into C). The stopped row could be X's own row
// (its file's rows are gone): it is never booked back from B with no question. Where X was
// reopened since by the older undo, its kept key (now another title's row) shows the loss.
struct InicioTruncado {
    const char* nome;
    double valor;
    int arquivosAntes;
    bool reabertoDepois = false;
};
void PrintTo(const InicioTruncado& i, std::ostream* os) { *os << i.nome; }
class InicioTruncadoTest : public HistoriasDoRetornoTest, public ::testing::WithParamInterface<InicioTruncado> {};
TEST_P(InicioTruncadoTest, AStoppedRowAtATruncatedLogsStartIsNoFilesForCertain) {
    const InicioTruncado& c = GetParam();
    qint64 x = 0;
    for (int k = 0; k < c.arquivosAntes; ++k) {
        const double v = k + 1 == c.arquivosAntes ? c.valor : 700 + 11.11 * k;
        x = aberto(QStringLiteral("TI-X%1").arg(k), v, A);
        versao3::RetornoDoBanco(strConn(), {{x, v, 0, 0, d}}, B, momento.addSecs(60 * k), 60);
    }
    versao3::EsvaziaCnab(strConn());
    const qint64 parado = aberto("TI-S", c.valor, A);
    versao3::RegistrosDoRetorno(strConn(), {{parado, c.valor, 0, 0, d}}, B, {momento.addSecs(600), 60});
    if (c.reabertoDepois) versao3::EstornoDoTitulo(strConn(), x, d);
    // The file after: its first row's value is not the stopped row's, and it paid a day before.
    const double v1 = c.reabertoDepois ? 700 : 500, v2 = c.reabertoDepois ? 1000 : 500;
    const QDate pagoDepois = c.reabertoDepois ? d.addDays(-1) : d;
    const qint64 c1 = aberto("TI-C1", v1, A), c2 = aberto("TI-C2", v2, A);
    versao3::RetornoDoBanco(strConn(), {{c1, v1, 0, 0, pagoDepois}, {c2, v2, 0, 0, pagoDepois}}, C,
                            momento.addSecs(900), 60);
    atualiza();
    EXPECT_NE(desfeitoSoDoSeuArquivo(parado, 0, 0, {B, C}), FimEstorno::Feito);
    EXPECT_TRUE(baixado(parado));
}
INSTANTIATE_TEST_SUITE_P(Formas, InicioTruncadoTest,
                         ::testing::Values(InicioTruncado{"oneFileBefore", 1234.56, 1},
                                           InicioTruncado{"threeFilesBefore", 1234.56, 3},
                                           InicioTruncado{"fileBeforeReopenedSince", 500, 1, true}),
                         [](const ::testing::TestParamInfo<InicioTruncado>& i) { return std::string(i.param.nome); });

// A log from key 1, two workstations on its first day: A writes a1 500,00, B writes b1
// 1.000,00, A writes a2 1.500,00; B's totals (1.000,00 into X) are written first, then A's
// (2.000,00 into Y); a2 edited to 500,00 since. No title is booked back from the other
// file's account.
TEST_F(HistoriasDoRetornoTest, TwoWorkstationsOnTheLogsFirstDayBookNoTitleFromTheOtherFile) {
    const qint64 a1 = aberto("LP-A1", 500, A), b1 = aberto("LP-B1", 1000, A), a2 = aberto("LP-A2", 1500, A);
    versao3::RetornoEmCurso ra = linha(a1, 500, d, Y, 0, 60);
    const versao3::RetornoEmCurso rb = linha(b1, 1000, d, X, 1, -60);
    ra = mais(ra, linha(a2, 1500, d, Y, 2, 60));
    versao3::LancaTotaisDoRetorno(strConn(), rb, momento.addSecs(3));
    versao3::LancaTotaisDoRetorno(strConn(), ra, momento.addSecs(4));
    versao3::EditaTitulo(strConn(), a2, {500, std::nullopt, std::nullopt});
    atualiza();
    desfeitoSoDoSeuArquivo(b1, X, 1000, {X, Y});
    desfeitoSoDoSeuArquivo(a1, Y, 500, {X, Y});
    desfeitoSoDoSeuArquivo(a2, Y, 1500, {X, Y});
}

// Two applications finishing together write their totals in between each other's: A's
// value (1.000,00 into X), B's value (500,00 into Y), A's late interest (30,00), B's late
// interest (20,00). A1's late interest is never left in X while its value is booked back.
TEST_F(HistoriasDoRetornoTest, TotalsWrittenInBetweenEachOthersKeepTheirLateInterest) {
    const qint64 a1 = aberto("TE-A1", 1000, A), b1 = aberto("TE-B1", 500, A);
    const versao3::RetornoEmCurso ra = versao3::RegistrosDoRetorno(strConn(), {{a1, 1000, 30, 0, d}}, X, {momento, 60});
    const versao3::RetornoEmCurso rb =
        versao3::RegistrosDoRetorno(strConn(), {{b1, 500, 20, 0, d}}, Y, {momento.addSecs(1), -60});
    versao3::LancaTotaisDoRetorno(strConn(), ra, momento.addSecs(2), 1);
    versao3::LancaTotaisDoRetorno(strConn(), rb, momento.addSecs(2), 1);
    versao3::LancaTotaisDoRetorno(strConn(), ra, momento.addSecs(2), 1, 1);
    versao3::LancaTotaisDoRetorno(strConn(), rb, momento.addSecs(2), 1, 1);
    atualiza();
    ASSERT_DOUBLE_EQ(saldo(X), 1030);
    desfeitoSoDoSeuArquivo(a1, X, 1030, {X, Y});
    desfeitoSoDoSeuArquivo(b1, Y, 520, {X, Y});
}

// The log emptied after more than 5,000 files: 5,100 totals whose rows are gone, a month
// before, then ten plain files into X with cents. Each of the ten is linked to its own file
// and booked back from X with no question.
TEST_F(HistoriasDoRetornoTest, ALogEmptiedAfterMoreThan5000FilesStillLinksTheFilesAfter) {
    totaisSemLinhas(Y, d.addDays(-40));
    QList<qint64> titulos;
    QList<double> valores;
    for (int k = 0; k < 10; ++k) {
        const double v = 1000 + 123.45 * k + 0.01 * k * k;
        const qint64 t = aberto(QStringLiteral("LE-%1").arg(k), v, X);
        versao3::RetornoDoBanco(strConn(), {{t, v, 0, 0, d}}, X, momento.addSecs(60 * k), 60);
        titulos << t;
        valores << v;
    }
    atualiza();
    for (qsizetype k = 0; k < titulos.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(valor("SELECT ligacao FROM cnab_ligacoes WHERE digitacao_id = ?", {titulos[k]}).toInt(),
                  static_cast<int>(LigacaoRetorno::Ligada));
        EXPECT_EQ(desfeitoSoDoSeuArquivo(titulos[k], X, valores[k], {X, Y}), FimEstorno::Feito);
    }
}

// A purge in the middle of the log: five files into X three weeks before, the rows of 5,100
// files gone after them (their keys never given again, their totals into Y ten days later),
// then twenty plain files into X with cents. The split goes on after the keys missing at
// the totals that could hold the later rows: each file past the doubt beside the keys
// missing is linked to its own totals and booked back from X with no question, and a row
// left unlinked keeps only the few files near its place, not the purge's thousands.
TEST_F(HistoriasDoRetornoTest, APurgeInTheMiddleOfTheLogIsFoundByDate) {
    for (int k = 0; k < 5; ++k) {
        const double v = 700 + 11.11 * k + 0.03 * k;
        const qint64 t = aberto(QStringLiteral("PM-A%1").arg(k), v, X);
        versao3::RetornoDoBanco(strConn(), {{t, v, 0, 0, d.addDays(-30)}}, X, momento.addDays(-30).addSecs(60 * k), 60);
    }
    const qint64 ultima = valor("SELECT MAX(cnab_id) FROM cnab").toLongLong();
    executa(QStringLiteral("ALTER TABLE cnab AUTO_INCREMENT = %1").arg(ultima + 40000));
    totaisSemLinhas(Y, d.addDays(-20));
    QList<qint64> titulos;
    QList<double> valores;
    for (int k = 0; k < 20; ++k) {
        const double v = 1000 + 123.45 * k + 0.01 * k * k;
        const qint64 t = aberto(QStringLiteral("PM-%1").arg(k), v, X);
        versao3::RetornoDoBanco(strConn(), {{t, v, 0, 0, d}}, X, momento.addSecs(60 * k), 60);
        titulos << t;
        valores << v;
    }
    atualiza();
    // The doubt beside the keys missing reaches the first files after them.
    for (qsizetype k = kAlcanceDosArquivos + 1; k < titulos.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(valor("SELECT ligacao FROM cnab_ligacoes WHERE digitacao_id = ?", {titulos[k]}).toInt(),
                  static_cast<int>(LigacaoRetorno::Ligada));
        EXPECT_EQ(desfeitoSoDoSeuArquivo(titulos[k], X, valores[k], {X, Y}), FimEstorno::Feito);
    }
    const qint64 soltas = valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao <> 0").toLongLong();
    EXPECT_GT(soltas, 0);
    EXPECT_LE(valor("SELECT COALESCE(MAX(n), 0) FROM (SELECT COUNT(*) AS n FROM cnab_arquivos GROUP BY cnab_id) x")
                  .toLongLong(),
              16);
}

// The closing list of titles undone since reads each title's files through the keys of
// their totals: a ledger of 5,000 more lines is not read once per title.
TEST_F(HistoriasDoRetornoTest, TheClosingListReadsEachTitlesFilesByTheirKeys) {
    const qint64 t1 = aberto("CL-1", 1000, A), t2 = aberto("CL-2", 1000, A);
    versao3::RetornoDoBanco(strConn(), {{t1, 1000, 0, 0, d}}, Y, momento);
    versao3::RetornoDoBanco(strConn(), {{t2, 1000, 0, 0, d}}, Y, momento.addSecs(60));
    atualiza();
    for (const qint64 t : {t1, t2}) {
        QString pergunta;
        ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &pergunta), FimEstorno::AntigoPergunta);
        ASSERT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, nullptr, pergunta), FimEstorno::Feito);
    }
    executa("INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) WITH RECURSIVE n(i) AS (SELECT 0 UNION "
            "ALL SELECT i + 1 FROM n WHERE i < 99) SELECT 0, 1, 9, '2026-03-20' FROM n a JOIN n b WHERE a.i < 50");
    const QList<ResumoAntigoEstornado> estornados = TotaisAntigosEstornados();
    // Rows the server read by scanning or stepping along an index, on this connection.
    const auto lidas = [] {
        QSqlQuery q = db::executar(strConn(), "SHOW SESSION STATUS WHERE Variable_name IN ('Handler_read_rnd_next', "
                                              "'Handler_read_next')");
        qint64 n = 0;
        while (q.next()) n += q.value(1).toLongLong();
        return n;
    };
    // As an earlier release linked them, each to its own file.
    QMap<qint64, TotaisDoRetorno> anteriores;
    for (const qint64 t : {t1, t2}) {
        TotaisDoRetorno l;
        l.ligacao = LigacaoRetorno::Ligada;
        l.conta_id = Y;
        anteriores.insert(valor("SELECT cnab_id FROM digitacao WHERE digitacao_id = ?", {t}).toLongLong(), l);
    }
    const qint64 antes = lidas();
    TitulosEstornadosDuasVezes(estornados, anteriores);
    EXPECT_LT(lidas() - antes, 2500);
}

// A month of the older return as a firm writes it: 150 files of one to twelve titles with any
// cents, a fifth with late interest, a tenth with a discount, into accounts X and Y, one
// application at a time, one file in twenty reversed. The upgrade links at least 95% of its
// rows, each to its own file; every title of a standing file is undone from its file's
// account with no question, every title of a reversed one refused.
TEST_F(HistoriasDoRetornoTest, APlainMonthIsLinkedAndUndoneFromEachFilesAccount) {
    std::mt19937 g(94);
    struct Arquivo {
        QList<qint64> titulos;
        qint64 conta = 0;
        bool estornado = false;
    };
    QList<Arquivo> arquivos;
    QDateTime momento(QDate(2026, 3, 2), QTime(9, 0));
    for (int a = 0; a < 150; ++a) {
        Arquivo f;
        f.conta = g() % 2 ? X : Y;
        QList<versao3::PagoNoRetorno> pagos;
        const int n = 1 + static_cast<int>(g() % 12);
        for (int i = 0; i < n; ++i) {
            const double v = (5000 + static_cast<double>(g() % 495000)) / 100;
            // Each title sent from the account its file then went into, as the remittance does.
            const qint64 t = aberto(QStringLiteral("MS-%1-%2").arg(a).arg(i), v, f.conta);
            const double mora = g() % 5 == 0 ? (1 + static_cast<double>(g() % 9999)) / 100 : 0;
            const double desconto = g() % 10 == 0 ? (1 + static_cast<double>(g() % 5000)) / 100 : 0;
            pagos.append({t, v, mora, desconto, momento.date().addDays(-static_cast<int>(g() % 4))});
            f.titulos << t;
        }
        const qint64 total = versao3::RetornoDoBanco(strConn(), pagos, f.conta, momento, 1800).first();
        if (g() % 20 == 0) {
            versao3::EstornoNoCaixa(strConn(), total);
            f.estornado = true;
        }
        arquivos << f;
        momento = momento.addSecs(3 * 3600 + static_cast<qint64>(g() % 7200));
    }
    atualiza();
    const qint64 linhas = valor("SELECT COUNT(*) FROM cnab_ligacoes").toLongLong();
    const qint64 ligadas = valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE ligacao = 0").toLongLong();
    EXPECT_GE(ligadas * 100, linhas * 95) << ligadas << " of " << linhas;
    qint64 feitos = 0, recusados = 0;
    for (const Arquivo& f : arquivos)
        for (const qint64 t : f.titulos) {
            const bool ligado =
                valor("SELECT COUNT(*) FROM cnab_ligacoes WHERE digitacao_id = ? AND ligacao = 0", {t}).toLongLong() > 0;
            if (!ligado) continue;
            const double antes = saldo(f.conta);
            QString detalhe;
            const FimEstorno fim = EstornaBaixa({t, QDate(2026, 4, 16), QString()}, &detalhe);
            if (f.estornado) {
                EXPECT_EQ(fim, FimEstorno::Antigo) << detalhe.toStdString();
                ++recusados;
            } else {
                EXPECT_EQ(fim, FimEstorno::Feito) << detalhe.toStdString();
                EXPECT_LT(saldo(f.conta), antes);
                ++feitos;
            }
        }
    EXPECT_GT(feitos, 0);
    std::printf("a plain month: %lld of %lld rows linked; %lld undone, %lld refused\n", static_cast<long long>(ligadas),
                static_cast<long long>(linhas), static_cast<long long>(feitos), static_cast<long long>(recusados));
}

// The older returned cheque books its line negative in the account the row names, the
// general cash's too, where a negative line has a settlement's sign. Titles whose rows name
// the general cash are settled, their cheques returned by the older program (each leaves
// its line naming the title in the general cash), and settled again: P through the bank, its
// application stopped before its totals; M by hand into B; L through the bank, its file's
// totals posted into B. M's money is in B's total naming no title: the line the cheque left
// in the general cash is no settlement of it. P's application posted nothing, beside L's
// file: P is refused, as its row could be one that never posted; L's 1.500,00 is more than the
// rows no total holds come to (P's 1.000,00), so its row is a file's, and it is asked about
// its file in B. M and P are refused by the reversal and the returned cheque alike, and
// nothing is written.
TEST_F(ArquivosDoRetornoTest, AReturnedChequesLineInTheGeneralCashIsNoSettlement) {
    constexpr qint64 Um = 1, B = 3;
    const qint64 p = aberto("CG-P", 1000, Um), m = aberto("CG-M", 2000, Um), l = aberto("CG-L", 1500, Um);
    aplica({{p, 1000, 0, 0, QDate(2026, 3, 10)}}, B);
    aplica({{l, 1500, 0, 0, QDate(2026, 3, 10)}}, B);
    versao3::BaixaAMao(strConn(), {{m, 2000, 0, false, 0}}, Um, QDate(2026, 3, 10));
    for (const qint64 t : {p, m, l}) versao3::ChequeDevolvido(strConn(), t, QDate(2026, 3, 11));
    versao3::RegistrosDoRetorno(strConn(), {{p, 1000, 0, 0, QDate(2026, 3, 12)}}, B);
    versao3::BaixaAMao(strConn(), {{m, 2000, 0, false, 0}}, B, QDate(2026, 3, 12));
    aplica({{l, 1500, 0, 0, QDate(2026, 3, 12)}}, B);
    atualiza();
    const double um = saldo(Um);
    ASSERT_DOUBLE_EQ(saldo(B), 6000);
    const qint64 linhas = contaLinhas("caixa_nova");

    // M: the cheque's line is no settlement. P and L: their rows lie beside each other, P's
    // application posted nothing: P's row could be that one, L's, worth more, could not.
    const QString arquivo = QStringLiteral("o de 12/03/2026 na conta 3 (BANCO B), total R$ 1.500,00");
    const QString parou = QStringLiteral("podia ser de uma aplicação do retorno que parou antes de lançar os totais, ou "
                                         "de qualquer destes arquivos: ") +
                          arquivo;
    for (const qint64 t : {p, m, l}) {
        SCOPED_TRACE(t == p ? "P" : t == m ? "M" : "L");
        const FimEstorno fim = t == l ? FimEstorno::AntigoPergunta : FimEstorno::Antigo;
        QString detalhe, devolvido;
        EXPECT_EQ(EstornaBaixa({t, QDate(2026, 3, 16), QString()}, &detalhe), fim) << detalhe.toStdString();
        EXPECT_EQ(DevolveCheque({t, QDate(2026, 3, 16), QString()}, &devolvido), fim) << devolvido.toStdString();
        for (const QString& mensagem : {detalhe, devolvido})
            EXPECT_TRUE(t == m   ? mensagem.startsWith(QStringLiteral("Este título foi baixado antes da atualização do "
                                                                      "sistema e os seus lançamentos não dizem o que "
                                                                      "estornar: nada foi gravado."))
                        : t == p ? mensagem.contains(parou)
                                 : mensagem.contains(arquivo) && !mensagem.contains(QStringLiteral("parou")) &&
                                       mensagem.contains(QStringLiteral("Estornar da conta 3 (BANCO B)")))
                << mensagem.toStdString();
        EXPECT_TRUE(baixado(t));
    }
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    EXPECT_DOUBLE_EQ(saldo(B), 6000);
    EXPECT_DOUBLE_EQ(saldo(Um), um);
}

}  // namespace


