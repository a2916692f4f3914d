// A database at version 3 taken through the version-4 step, with titles settled by hand,
// by a bank return and by repurchase, and closed operations, as the older program posted
// them: each is undone once, from one of two workstations in turn, and every account is
// back to zero; a title the older program had already left wrong is refused with its
// amounts named, or, when only the row could say, asked about.
#include "atualizacoes.h"
#include "baixa_titulos.h"
#include "estorno.h"
#include "lancamentos.h"
#include "planilha_modelo.h"
#include "programa.h"
#include "prorrogacao_estorno_teste.h"
#include "recompra.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class AtualizacaoLivroTest : public DuasEstacoesBanco {
protected:
    void SetUp() override {
        DuasEstacoesBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        executa("INSERT IGNORE INTO contas (conta_id, nome, desabilitada, seq) VALUES (2, 'BANCO A', 0, 1), "
                "(3, 'BANCO B', 0, 2), (4, 'BANCO C', 0, 3), (5, 'BANCO D', 0, 4)");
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
    // Row 1 before its last step: return into A, the older reversal from the row, by hand
    // into A: right as it stands, undone from the row.
    const qint64 linha1 = aberto("U-4", 600, A);
    retornoAntigo(linha1, A, 600);
    linhaAntiga(28, A, -600, linha1);
    executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0 WHERE digitacao_id = ?", {linha1});
    ASSERT_TRUE(aMao(linha1, A));
    // Operations closed: one as it stands, one whose close line the cash book reversed.
    linhaAntiga(1, 1, 950, 0, 801);
    linhaAntiga(1, 1, 400, 0, 802);
    executa("UPDATE caixa_nova SET estornado = 1 WHERE operacao_id = 802");
    linhaAntiga(1, 1, -400, 0, 0);
    // Row 2 before its last step, in C and D: return into C, reversal from the row, by hand
    // into D, the late interest 30 into C.
    const qint64 linha2 = aberto("U-5", 1500, 4);
    linhaAntiga(28, 4, -1500, linha2);
    linhaAntiga(25, 5, 1500, linha2);
    linhaAntiga(13, 4, 30, linha2);
    executa("UPDATE digitacao SET baixado = 1, tipo_baixa = 1, conta_id = 5 WHERE digitacao_id = ?", {linha2});
    // Row 3 before its last step: by hand into D and reversed, then the return into C.
    const qint64 linha3 = aberto("U-6", 700, 5);
    linhaAntiga(25, 5, 700, linha3);
    linhaAntiga(28, 5, -700, linha3);
    retornoAntigo(linha3, 4, 700);

    comoVersao3();
    {
        PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
        EXPECT_THROW(Atualizacao570(), ProgramaEncerrado);
    }
    ASSERT_EQ(VersaoDoBanco(strConn()), kVersaoBanco);

    bool b = false;
    for (const qint64 id : {aMaoA, recompraB, linha1}) {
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
    for (const qint64 id : {aMaoA, recompraB, linha1, retornoA})
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado) << id;
    const EstornoOperacaoAntiga outra = EstornaFechamentoAntigo(801, QDate(2026, 3, 16), QString());
    EXPECT_EQ(outra.fim, FimEstornoOperacaoAntiga::Feito);
    EXPECT_EQ(outra.liquido, Moeda{});
    // The close the cash book had reversed is refused, naming what its lines hold.
    const EstornoOperacaoAntiga recusada = EstornaFechamentoAntigo(802, QDate(2026, 3, 16), QString());
    EXPECT_EQ(recusada.fim, FimEstornoOperacaoAntiga::Recusado);
    EXPECT_TRUE(recusada.mensagem.contains("R$ 400,00")) << recusada.mensagem.toStdString();
    // Row 2: refused, each account's amounts named.
    QString detalhe;
    EXPECT_EQ(EstornaBaixa({linha2, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::Antigo);
    for (const char* parte : {"conta 4 (BANCO C): valor -R$ 1.500,00, mora R$ 30,00", "conta 5 (BANCO D): valor R$ 1.500,00"})
        EXPECT_TRUE(detalhe.contains(QString::fromUtf8(parte))) << detalhe.toStdString();
    // Row 3: the row names D, where the return did not go: asked, and declined.
    EXPECT_EQ(EstornaBaixa({linha3, QDate(2026, 3, 16), QString()}, &detalhe), FimEstorno::AntigoPergunta);
    EXPECT_TRUE(detalhe.contains("conta 5 (BANCO D)") && detalhe.contains("R$ 700,00")) << detalhe.toStdString();
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    estacao(false);
}

}  // namespace
