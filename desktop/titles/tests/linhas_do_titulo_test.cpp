// Every line of a title names it, and its undo reverses exactly its live lines, in the
// account where each stands: sequences mixing the bank return, settlements by hand,
// repurchase, late interest, returned cheques and the cash book, each step from one of two
// workstations in turn, end with every account back where it should be; a stale window
// of the other workstation then writes nothing.
#include "aplica_retorno.h"
#include "baixa_titulos.h"
#include "cheque_devolvido.h"
#include "estorno.h"
#include "livro_caixa.h"
#include "lancamento_baixa.h"
#include "mora_recebida.h"
#include "prorrogacao_estorno_teste.h"
#include "recompra.h"

#include <QSqlQuery>
#include <functional>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kA = 2;  // the account the return file is applied to
constexpr qint64 kB = 3;  // another bank account

class LinhasDoTituloTest : public DuasEstacoesBanco {
public:
    void SetUp() override {
        DuasEstacoesBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        executa("INSERT IGNORE INTO contas (conta_id, nome, desabilitada, seq) VALUES (2, 'BANCO A', 0, 1), "
                "(3, 'BANCO B', 0, 2)");
        executa("DELETE FROM digitacao WHERE docto LIKE 'L-%'");
    }

    static qint64 aberto(const QString& docto, double v) {
        Titulo t;
        t.docto = docto;
        t.valor = v;
        return tituloAberto(t);
    }
    static QString docto(qint64 id) {
        return valor("SELECT docto FROM digitacao WHERE digitacao_id = ?", {id}).toString();
    }
    static double valorDe(qint64 id) {
        return valor("SELECT valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble();
    }
    // Account balances that are not zero, as "account: sum".
    static QStringList contasComSaldo() {
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, CAST(SUM(valor) AS CHAR) FROM caixa_nova GROUP BY "
                                              "conta_id HAVING SUM(valor) <> 0 ORDER BY conta_id");
        QStringList r;
        while (q.next()) r << q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString();
        return r;
    }

    // ---- the steps, on the workstation the program's connection names ----
    bool porRetorno(qint64 id, qint64 conta, double mora = 0) {
        cnab::LinhaClasse l;
        l.id = QString::number(id);
        l.docto = docto(id);
        l.motivo = QStringLiteral("06");
        l.valorMoeda = Moeda::deDouble(valorDe(id));
        l.valor = MostraValor(valorDe(id));
        l.moraMoeda = Moeda::deDouble(mora);
        l.dataPagamento = QDate(2026, 3, 12);
        const cnab::ResultadoAplicacao r = cnab::AplicaRetorno(quelvar::strConn, {conta, {}, {l}, {}, 0, {}});
        return r.aplicado && r.baixados == 1;
    }
    bool aMao(qint64 id, qint64 conta) {
        prompter_.respostas.enqueue(Resposta::Yes);
        const LinhaBaixaTitulos l{id, "Sim", docto(id), MostraValor(valorDe(id)), kNomeDelta, "Não", "Não", "0", {}};
        return BaixaMarcados({{l}, "12/03/2026", conta, "Títulos"}, {}).fim == FimBaixaTitulos::Baixada;
    }
    static bool recompra(qint64 id, qint64 conta) {
        PedidoRecompra p;
        p.digitacao_id = id;
        p.total = true;
        p.valorRecompra = MostraValor(valorDe(id));
        p.dataLancamento = QStringLiteral("12/03/2026");
        p.contaCredito = conta;
        p.valorTitulo = MostraValor(valorDe(id));
        p.vencimento = QStringLiteral("20/03/2026");
        p.docto = docto(id);
        return GravaRecompra(p, QDate(2026, 3, 12)).recusa == RecusaRecompra::Nenhuma;
    }
    static ResultadoMora mora(qint64 id, double quantia) {
        // The window is given account 1; the posting's account is the settlement's own.
        return RegistraMoraRecebida({id, Moeda::deDouble(quantia), QDate(2026, 3, 13), "mora"});
    }
    static bool estorna(qint64 id) {
        return EstornaBaixa({id, QDate(2026, 3, 16), QStringLiteral("estornado")}) == FimEstorno::Feito;
    }
    static bool devolve(qint64 id) {
        return DevolveCheque({id, QDate(2026, 3, 16), QStringLiteral("voltou")}) == FimEstorno::Feito;
    }

    // Runs the steps from the two workstations in turn, then the last undo again from the
    // other one's stale window, which must write nothing.
    using Passo = std::function<bool(LinhasDoTituloTest&, qint64)>;
    void sequencia(qint64 id, const std::vector<std::pair<const char*, Passo>>& passos) {
        bool b = false;
        for (const auto& [nome, passo] : passos) {
            quelvar::strConn = b ? outraEstacao() : strConn();
            ASSERT_TRUE(passo(*this, id)) << nome;
            b = !b;
        }
        quelvar::strConn = b ? outraEstacao() : strConn();
        const qint64 linhas = contaLinhas("caixa_nova");
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), FimEstorno::NaoBaixado);
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        quelvar::strConn = strConn();
        // Open again, nothing of the title stands anywhere.
        EXPECT_TRUE(LinhasVivasDoTitulo(id, {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}, MarcoDasLinhas()).isEmpty());
    }
};

const auto kEstorna = [](LinhasDoTituloTest&, qint64 id) { return LinhasDoTituloTest::estorna(id); };
const auto kDevolve = [](LinhasDoTituloTest&, qint64 id) { return LinhasDoTituloTest::devolve(id); };
LinhasDoTituloTest::Passo retornoEm(qint64 conta, double mora = 0) {
    return [=](LinhasDoTituloTest& t, qint64 id) { return t.porRetorno(id, conta, mora); };
}
LinhasDoTituloTest::Passo aMaoEm(qint64 conta) {
    return [=](LinhasDoTituloTest& t, qint64 id) { return t.aMao(id, conta); };
}
LinhasDoTituloTest::Passo recompraEm(qint64 conta) {
    return [=](LinhasDoTituloTest&, qint64 id) { return LinhasDoTituloTest::recompra(id, conta); };
}

// Whatever settled the title before (the return, by hand, a repurchase, a returned
// cheque), the last reversal books back exactly what the current settlement put where it
// put it.
TEST_F(LinhasDoTituloTest, EachUndoReversesTheCurrentSettlementWhereItStands) {
    const struct {
        const char* caso;
        double valor;
        std::vector<std::pair<const char*, Passo>> passos;
    } casos[] = {
        {"return, reversal, by hand into A, reversal", 1500,
         {{"retorno A", retornoEm(kA)}, {"estorno", kEstorna}, {"a mao A", aMaoEm(kA)}, {"estorno", kEstorna}}},
        {"by hand into B, reversal, return into A, reversal", 1500,
         {{"a mao B", aMaoEm(kB)}, {"estorno", kEstorna}, {"retorno A", retornoEm(kA)}, {"estorno", kEstorna}}},
        {"repurchase into B, reversal, return into A, reversal", 1500,
         {{"recompra B", recompraEm(kB)}, {"estorno", kEstorna}, {"retorno A", retornoEm(kA)}, {"estorno", kEstorna}}},
        {"cheque: return, returned, return, reversal", 300,
         {{"retorno A", retornoEm(kA)}, {"devolvido", kDevolve}, {"retorno A", retornoEm(kA)}, {"estorno", kEstorna}}},
        {"return, reversal", 1500, {{"retorno A", retornoEm(kA)}, {"estorno", kEstorna}}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = aberto("L-1", c.valor);
        sequencia(id, c.passos);
        EXPECT_EQ(contasComSaldo(), QStringList{});
        // Account 0 is no account: nothing is ever booked there.
        EXPECT_EQ(contaLinhas("caixa_nova WHERE conta_id = 0"), 0);
    }
}

// Settled by the return into A, reversed, settled by hand into B: the late interest goes
// where the current settlement stands (B), and the reversal takes both back from there.
TEST_F(LinhasDoTituloTest, LateInterestGoesToTheAccountOfTheLiveSettlement) {
    const qint64 id = aberto("L-2", 1500);
    sequencia(id, {{"retorno A", retornoEm(kA)},
                   {"estorno", kEstorna},
                   {"a mao B", aMaoEm(kB)},
                   {"mora 30",
                    [](LinhasDoTituloTest&, qint64 id) {
                        if (mora(id, 30) != ResultadoMora::Gravada) return false;
                        // Into B, beside the settlement.
                        return valor("SELECT c.conta_id FROM caixa_nova c JOIN entradas e ON c.entrada_id = "
                                     "e.entrada_id WHERE c.digitacao_id = ? AND e.historico_id = 13",
                                     {id})
                                   .toLongLong() == kB;
                    }},
                   {"estorno", kEstorna}});
    EXPECT_EQ(contasComSaldo(), QStringList{});
}

// A cheque settled by the return with late interest comes back whole.
TEST_F(LinhasDoTituloTest, ReturnedChequeBooksBackTheReturnsLateInterestToo) {
    const qint64 id = aberto("L-3", 300);
    quelvar::strConn = outraEstacao();
    ASSERT_TRUE(porRetorno(id, kA, 30));
    EXPECT_EQ(contasComSaldo(), QStringList{"2: 330.0000"});
    quelvar::strConn = strConn();
    ASSERT_TRUE(devolve(id));
    EXPECT_EQ(contasComSaldo(), QStringList{});
    EXPECT_TRUE(LinhasVivasDoTitulo(id, {kHistoricoBaixa, kHistoricoMora, kHistoricoDesconto}, MarcoDasLinhas()).isEmpty());
    EXPECT_EQ(valor("SELECT CONCAT_WS('|', conta_id, CAST(mora_valor AS CHAR)) FROM digitacao WHERE digitacao_id = ?",
                    {id})
                  .toString(),
              "0|0.0000");
}

// After a reversal the next settlement takes its own late interest, and the row no longer
// claims the interest that was booked back.
TEST_F(LinhasDoTituloTest, LateInterestOfTheNextSettlementAfterAReversal) {
    const qint64 id = aberto("L-4", 1000);
    quelvar::strConn = outraEstacao();
    ASSERT_TRUE(aMao(id, kB));
    ASSERT_EQ(mora(id, 30), ResultadoMora::Gravada);
    quelvar::strConn = strConn();
    ASSERT_TRUE(estorna(id));
    EXPECT_EQ(valor("SELECT CAST(mora_valor AS CHAR) FROM digitacao WHERE digitacao_id = ?", {id}).toString(),
              "0.0000");
    ASSERT_TRUE(aMao(id, kB));
    quelvar::strConn = outraEstacao();
    ASSERT_EQ(mora(id, 40), ResultadoMora::Gravada);
    // Once only for this settlement.
    EXPECT_EQ(mora(id, 40), ResultadoMora::JaTemMora);
    quelvar::strConn = strConn();
    EXPECT_EQ(contasComSaldo(), QStringList{"3: 1040.0000"});
    EXPECT_EQ(valor("SELECT CAST(mora_valor AS CHAR) FROM digitacao WHERE digitacao_id = ?", {id}).toString(),
              "40.0000");
}

// The reversal's line is never reversed again (the cash book reverses through the same
// routine), so the title settled again stands once in B.
TEST_F(LinhasDoTituloTest, TheReversalsLineIsNeverReversedAgain) {
    const qint64 id = aberto("L-5", 1000);
    quelvar::strConn = outraEstacao();
    ASSERT_TRUE(aMao(id, kB));
    ASSERT_TRUE(estorna(id));
    quelvar::strConn = strConn();
    const qint64 linha28 = valor("SELECT c.caixa_id FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id "
                                 "WHERE c.digitacao_id = ? AND e.historico_id = 28",
                                 {id})
                               .toLongLong();
    ASSERT_GT(linha28, 0);
    const qint64 linhas = contaLinhas("caixa_nova");
    const EstornoCaixa r = EstornaLinhaCaixa(linha28);
    EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
    EXPECT_EQ(r.mensagem, kMsgLinhaDeEstorno);
    EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
    quelvar::strConn = outraEstacao();
    ASSERT_TRUE(aMao(id, kB));
    quelvar::strConn = strConn();
    EXPECT_EQ(contasComSaldo(), QStringList{"3: 1000.0000"});
}

// A title whose own undo is refused (partly repurchased, settled by substitution) keeps its
// late interest undoable: the cash book reverses that line, from either workstation, the
// row's mora_valor following, and nothing else of the title.
TEST_F(LinhasDoTituloTest, CashBookReversesTheLateInterestOfATitleWhoseOwnUndoIsRefused) {
    const struct {
        const char* caso;
        const char* docto;
        std::function<bool(LinhasDoTituloTest&, qint64)> baixa;
        QString recusa;  // of the title's other lines
    } casos[] = {
        {"partly repurchased", "L-8",
         [](LinhasDoTituloTest&, qint64 id) {
             PedidoRecompra p;
             p.digitacao_id = id;
             p.total = false;
             p.valorRecompra = QStringLiteral("400,00");
             p.dataLancamento = QStringLiteral("12/03/2026");
             p.contaCredito = kB;
             p.contaVinculo = kA;
             p.esp = 3;
             p.valorTitulo = MostraValor(1000);
             p.vencimento = QStringLiteral("05/03/2026");
             p.docto = QStringLiteral("L-8");
             return GravaRecompra(p, QDate(2026, 3, 12)).recusa == RecusaRecompra::Nenhuma;
         },
         MensagemTituloRecompradoParcial(QStringLiteral("L-8"))},
        // The substitution leaves the row settled, kind 4, marked substituted.
        {"settled by substitution", "L-9",
         [](LinhasDoTituloTest& t, qint64 id) {
             if (!t.aMao(id, kB)) return false;
             executa("UPDATE digitacao SET substituido = 1, tipo_baixa = 4 WHERE digitacao_id = ?", {id});
             return true;
         },
         MensagemTituloSubstituido(QStringLiteral("L-9"))},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = aberto(QString::fromUtf8(c.docto), 1000);
        ASSERT_TRUE(c.baixa(*this, id));
        ASSERT_EQ(mora(id, 30), ResultadoMora::Gravada);
        const QStringList comMora = contasComSaldo();
        const auto linhaDe = [id](int historico) {
            return valor("SELECT MAX(c.caixa_id) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
                         "WHERE c.digitacao_id = ? AND e.historico_id = ?",
                         {id, historico})
                .toLongLong();
        };
        const qint64 linhaMora = linhaDe(13);
        ASSERT_GT(linhaMora, 0);
        EXPECT_EQ(EstornaBaixa({id, QDate(2026, 3, 16), QString()}), c.caso == std::string("partly repurchased")
                                                                          ? FimEstorno::RecompradoParcial
                                                                          : FimEstorno::Substituido);
        quelvar::strConn = outraEstacao();
        const EstornoCaixa r = EstornaLinhaCaixa(linhaMora);
        quelvar::strConn = strConn();
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado) << r.mensagem.toStdString();
        EXPECT_EQ(valor("SELECT CAST(mora_valor AS CHAR) FROM digitacao WHERE digitacao_id = ?", {id}).toString(),
                  "0.0000");
        EXPECT_EQ(contasComSaldo(), QStringList{"3: " + QString::number(c.caso == std::string("partly repurchased") ? 400 : 1000) +
                                                 ".0000"})
            << comMora.join(", ").toStdString();
        // Once; and the title's settlement stays where only its own undo could take it.
        const qint64 linhas = contaLinhas("caixa_nova");
        EXPECT_NE(EstornaLinhaCaixa(linhaMora).resultado, ResultadoEstornoCaixa::Estornado);
        const EstornoCaixa baixa = EstornaLinhaCaixa(linhaDe(25));
        EXPECT_EQ(baixa.resultado, ResultadoEstornoCaixa::Recusado);
        EXPECT_EQ(baixa.mensagem, c.recusa);
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        // Such a line written before the upgrade is never live: the older programs reversed
        // late interest without naming the line.
        ASSERT_EQ(mora(id, 20), ResultadoMora::Gravada);
        const qint64 antiga = linhaDe(13);
        const qint64 marco = valor("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = 1").toLongLong();
        executa("UPDATE configs_empresa SET caixa_marco_id = ? WHERE configs_empresa_id = 1", {antiga + 1});
        const qint64 comAntiga = contaLinhas("caixa_nova");
        EXPECT_NE(EstornaLinhaCaixa(antiga).resultado, ResultadoEstornoCaixa::Estornado);
        EXPECT_EQ(contaLinhas("caixa_nova"), comAntiga);
        executa("UPDATE configs_empresa SET caixa_marco_id = ? WHERE configs_empresa_id = 1", {marco});
    }
}

// The bank return stores on the title the account it settled into, and writes one line
// per title under each total, naming the title.
TEST_F(LinhasDoTituloTest, BankReturnNamesEachTitleUnderItsTotals) {
    const qint64 a = aberto("L-6", 1000);
    const qint64 b = aberto("L-7", 500);
    executa("UPDATE digitacao SET conta_id = ? WHERE digitacao_id IN (?, ?)", {kB, a, b});
    cnab::LinhaClasse la, lb;
    for (auto [l, id, mora] : {std::tuple{&la, a, 12.5}, std::tuple{&lb, b, 0.0}}) {
        l->id = QString::number(id);
        l->docto = docto(id);
        l->motivo = QStringLiteral("06");
        l->valorMoeda = Moeda::deDouble(valorDe(id));
        l->moraMoeda = Moeda::deDouble(mora);
        l->dataPagamento = QDate(2026, 3, 12);
    }
    lb.descontoMoeda = Moeda::deDouble(5);
    ASSERT_TRUE(cnab::AplicaRetorno(strConn(), {kA, {}, {la, lb}, {}, 0, {}}).aplicado);
    QSqlQuery q = db::executar(strConn(),
                               "SELECT e.historico_id, CAST(e.valor AS CHAR), COUNT(*), CAST(SUM(c.valor) AS CHAR), "
                               "GROUP_CONCAT(CONCAT(c.digitacao_id, '=', CAST(c.valor AS CHAR), '@', c.conta_id) ORDER "
                               "BY c.digitacao_id) FROM entradas e JOIN caixa_nova c ON c.entrada_id = e.entrada_id "
                               "GROUP BY e.entrada_id ORDER BY e.entrada_id");
    QStringList r;
    while (q.next())
        r << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                         q.value(4).toString()}
                 .join(' ');
    const QString pa = QString::number(a), pb = QString::number(b);
    EXPECT_EQ(r, (QStringList{"25 1500.0000 2 1500.0000 " + pa + "=1000.0000@2," + pb + "=500.0000@2",
                              "13 12.5000 1 12.5000 " + pa + "=12.5000@2",
                              "17 -5.0000 1 -5.0000 " + pb + "=-5.0000@2"}));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE digitacao_id IN (?, ?) AND conta_id = ?", {a, b, kA}).toInt(),
              2);
}

}  // namespace
