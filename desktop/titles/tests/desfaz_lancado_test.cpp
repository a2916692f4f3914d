// Undoing exactly what was posted: a reversal books back what the title's settlement or
// repurchase left in each account, read from the title's own lines, whatever the title row
// says since; the settlement posts the locked row's values and leaves out a title whose
// value changed since the list was loaded or whose cell holds no amount; a title settled by
// substitution is not reopened. Two workstations, each on its own connection; after every
// step every account's lines sum to zero once all is undone.
#include "baixa_titulos.h"
#include "cheque_devolvido.h"
#include "estorno.h"
#include "livro_caixa.h"
#include "lancamento_baixa.h"
#include "mora_recebida.h"
#include "planilha_modelo.h"
#include "prorrogacao_estorno_teste.h"
#include "recompra.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class DesfazLancadoTest : public DuasEstacoesBanco {
protected:
    static void naEstacaoB() { quelvar::strConn = outraEstacao(); }
    static void naEstacaoA() { quelvar::strConn = strConn(); }

    // An open title of MERCADO DELTA worth `v`, with a discount `desconto`.
    static qint64 aberto(const QString& docto, double v, double desconto = 0) {
        Titulo t;
        t.docto = docto;
        t.valor = v;
        t.desconto = desconto;
        const qint64 id = titulo(t);
        executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL, conta_id = 0 WHERE digitacao_id = ?",
                {id});
        return id;
    }
    static LinhaBaixaTitulos linha(qint64 id, const QString& docto, const QString& valor) {
        return {id, "Sim", docto, valor, kNomeDelta, "Não", "Não", "0", QString()};
    }
    static Estorno estorno(qint64 id) { return {id, QDate(2026, 3, 16), QStringLiteral("estornado")}; }

    // Accounts whose lines do not sum to zero, as "account: sum".
    static QStringList contasComSaldo() {
        QSqlQuery q = db::executar(strConn(), "SELECT conta_id, CAST(SUM(valor) AS CHAR) FROM caixa_nova GROUP BY "
                                              "conta_id HAVING SUM(valor) <> 0 ORDER BY conta_id");
        QStringList r;
        while (q.next()) r << q.value(0).toString() + QStringLiteral(": ") + q.value(1).toString();
        return r;
    }
    static int entradasDe(int historico) {
        return valor("SELECT COUNT(*) FROM entradas WHERE historico_id = ?", {historico}).toInt();
    }
    static double somaEntradas(int historico) {
        return valor("SELECT COALESCE(SUM(valor), 0) FROM entradas WHERE historico_id = ?", {historico}).toDouble();
    }
    static int baixado(qint64 id) {
        return valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt();
    }
    // The settlement of one listed title, answering Yes to the run and `desconto` to the
    // discount question when there is one.
    FimBaixaTitulos baixa(const QList<LinhaBaixaTitulos>& linhas, qint64 conta,
                          std::optional<Resposta> desconto = std::nullopt) {
        prompter_.respostas.enqueue(Resposta::Yes);
        if (desconto) prompter_.respostas.enqueue(*desconto);
        return BaixaMarcados({linhas, "12/03/2026", conta, "Títulos"}, {}).fim;
    }
};

// A discount declined, or changed on the title after it was taken, is not what the
// settlement posted: the reversal books back the settlement's own discount line, or none.
TEST_F(DesfazLancadoTest, ReversalBooksBackTheDiscountTheSettlementPosted) {
    const struct {
        const char* caso;
        Resposta resposta;
        std::optional<double> descontoDepois;  // written on the title after the settlement
        qint64 conta;
        int paresDesconto;  // history-17 entries once reversed
    } casos[] = {
        {"declined", Resposta::No, std::nullopt, 2, 0},
        {"declined, into account 1", Resposta::No, std::nullopt, 1, 0},
        {"declined, then raised", Resposta::No, 80, 3, 0},
        {"taken, then raised", Resposta::Yes, 80, 2, 2},
        {"taken into account 1, then cleared", Resposta::Yes, 0, 1, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = aberto("D-1", 1500, 50);
        naEstacaoB();
        ASSERT_EQ(baixa({linha(id, "D-1", MostraValor(1500))}, c.conta, c.resposta), FimBaixaTitulos::Baixada);
        if (c.descontoDepois) executa("UPDATE digitacao SET desconto = ? WHERE digitacao_id = ?", {*c.descontoDepois, id});
        naEstacaoA();
        ASSERT_EQ(EstornaBaixa(estorno(id)), FimEstorno::Feito);
        EXPECT_EQ(contasComSaldo(), QStringList{});
        EXPECT_EQ(entradasDe(kHistoricoDesconto), c.paresDesconto);
        EXPECT_DOUBLE_EQ(somaEntradas(kHistoricoEstorno), 1500);
        EXPECT_EQ(baixado(id), 0);
        // Settled again with the discount the title now holds, and reversed from the
        // other workstation: still nothing left anywhere.
        const double agora = valor("SELECT desconto FROM digitacao WHERE digitacao_id = ?", {id}).toDouble();
        ASSERT_EQ(baixa({linha(id, "D-1", MostraValor(1500))}, c.conta,
                        agora > 0 ? std::optional<Resposta>(Resposta::Yes) : std::nullopt),
                  FimBaixaTitulos::Baixada);
        naEstacaoB();
        ASSERT_EQ(EstornaBaixa(estorno(id)), FimEstorno::Feito);
        naEstacaoA();
        EXPECT_EQ(contasComSaldo(), QStringList{});
        EXPECT_EQ(EstornaBaixa(estorno(id)), FimEstorno::NaoBaixado);
    }
}

// A returned cheque undoes the settlement as a reversal does: the discount taken and the
// late interest received come back with the value, so the title, open again, leaves
// nothing in its account. Settled on B; A's window, loaded before, returns it; B's stale
// window is refused and writes nothing.
TEST_F(DesfazLancadoTest, ReturnedChequeBooksBackTheDiscountAndInterestTheSettlementPosted) {
    const struct {
        const char* caso;
        Resposta resposta;
        qint64 conta;
        double mora;  // received after the settlement; 0 none
        int paresDesconto;
    } casos[] = {
        {"discount taken", Resposta::Yes, 3, 0, 2},
        {"discount taken, into account 1", Resposta::Yes, 1, 0, 2},
        {"discount taken, late interest received", Resposta::Yes, 2, 12.5, 2},
        {"discount declined", Resposta::No, 3, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = aberto("CH-1", 271, 5.5);
        naEstacaoB();
        ASSERT_EQ(baixa({linha(id, "CH-1", MostraValor(271))}, c.conta, c.resposta), FimBaixaTitulos::Baixada);
        if (c.mora > 0) {
            ASSERT_EQ(RegistraMoraRecebida({id, Moeda::deDouble(c.mora), QDate(2026, 3, 13), "mora"}),
                      ResultadoMora::Gravada);
        }
        naEstacaoA();
        ASSERT_EQ(DevolveCheque({id, QDate(2026, 3, 16), QStringLiteral("voltou")}), FimEstorno::Feito);
        EXPECT_EQ(contasComSaldo(), QStringList{});
        EXPECT_EQ(entradasDe(kHistoricoDesconto), c.paresDesconto);
        EXPECT_DOUBLE_EQ(somaEntradas(kHistoricoEstorno), 271);
        EXPECT_EQ(baixado(id), 0);
        EXPECT_EQ(valor("SELECT devolvido FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 1);
        const qint64 linhas = contaLinhas("caixa_nova");
        naEstacaoB();
        EXPECT_EQ(DevolveCheque({id, QDate(2026, 3, 16), QStringLiteral("voltou")}), FimEstorno::NaoBaixado);
        naEstacaoA();
        EXPECT_EQ(contaLinhas("caixa_nova"), linhas);
        EXPECT_EQ(contasComSaldo(), QStringList{});
    }
}

// A total repurchase for less than the title's value: the reversal takes back what was paid.
TEST_F(DesfazLancadoTest, ReversalOfARepurchaseForLessBooksBackWhatWasPaid) {
    for (const qint64 conta : {2, 1}) {
        SCOPED_TRACE(conta);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = aberto("D-1", 1500);
        PedidoRecompra p;
        p.digitacao_id = id;
        p.total = true;
        p.valorRecompra = QStringLiteral("900,00");
        p.dataLancamento = QStringLiteral("12/03/2026");
        p.contaCredito = conta;
        p.valorTitulo = MostraValor(1500);
        p.vencimento = QStringLiteral("20/03/2026");
        p.docto = QStringLiteral("D-1");
        naEstacaoB();
        ASSERT_EQ(GravaRecompra(p, QDate(2026, 3, 12)).recusa, RecusaRecompra::Nenhuma);
        naEstacaoA();
        ASSERT_EQ(EstornaBaixa(estorno(id)), FimEstorno::Feito);
        EXPECT_EQ(contasComSaldo(), QStringList{});
        EXPECT_DOUBLE_EQ(somaEntradas(kHistoricoEstorno), 900);
        // A stale window from the other workstation finds it open again.
        naEstacaoB();
        EXPECT_EQ(EstornaBaixa(estorno(id)), FimEstorno::NaoBaixado);
        naEstacaoA();
        EXPECT_EQ(contasComSaldo(), QStringList{});
    }
}

// The list showed 1.500,00; the other workstation changed the value to 1.000,00 since.
TEST_F(DesfazLancadoTest, SettlementLeavesOutATitleWhoseValueChanged) {
    const qint64 id = aberto("D-1", 1500);
    const QList<LinhaBaixaTitulos> carregada{linha(id, "D-1", MostraValor(1500))};
    naEstacaoB();
    executa("UPDATE digitacao SET valor = 1000 WHERE digitacao_id = ?", {id});
    naEstacaoA();
    prompter_.mensagens.clear();
    EXPECT_EQ(baixa(carregada, 2), FimBaixaTitulos::Baixada);
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(prompter_.mensagens.last().texto, kTitulosAlterados + "D-1");
    EXPECT_EQ(baixado(id), 0);
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_EQ(contaLinhas("caixa_nova"), 0);
    // The list loaded again settles it for what it is worth now; its reversal matches.
    ASSERT_EQ(baixa({linha(id, "D-1", MostraValor(1000))}, 2), FimBaixaTitulos::Baixada);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 2").toDouble(), 1000);
    naEstacaoB();
    ASSERT_EQ(EstornaBaixa(estorno(id)), FimEstorno::Feito);
    naEstacaoA();
    EXPECT_EQ(contasComSaldo(), QStringList{});
}

// A value cell that holds no amount does not settle its title for 0; the others of the run
// are settled, each with its own line of the summary.
TEST_F(DesfazLancadoTest, SettlementLeavesOutACellWithNoAmount) {
    for (const char* celula : {"", "abc", "1e3"}) {
        SCOPED_TRACE(celula);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        executa("DELETE FROM digitacao WHERE docto IN ('D-1', 'D-2')");
        const qint64 ilegivel = aberto("D-1", 1000);
        const qint64 legivel = aberto("D-2", 700);
        prompter_.mensagens.clear();
        EXPECT_EQ(baixa({linha(ilegivel, "D-1", QString::fromUtf8(celula)), linha(legivel, "D-2", MostraValor(700))}, 3),
                  FimBaixaTitulos::Baixada);
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens.last().texto, kTitulosSemValor + "D-1");
        EXPECT_EQ(baixado(ilegivel), 0);
        EXPECT_EQ(baixado(legivel), 1);
        EXPECT_DOUBLE_EQ(somaEntradas(kHistoricoBaixa), 700);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE digitacao_id = ?", {legivel}).toInt(), 1);
        naEstacaoB();
        ASSERT_EQ(EstornaBaixa(estorno(legivel)), FimEstorno::Feito);
        naEstacaoA();
        EXPECT_EQ(contasComSaldo(), QStringList{});
    }
}

// The cash book does not reverse a title's settlement line, before the title's reversal
// or after it (from a window loaded before): before, it names the title's own undo; after,
// it says the line is already reversed; it writes nothing. The title's reversal books the
// settlement back once.
TEST_F(DesfazLancadoTest, CashBookRefusesTheSettlementLineTheTitlesReversalBooksItBack) {
    const qint64 id = aberto("D-1", 1500);
    naEstacaoB();
    ASSERT_EQ(baixa({linha(id, "D-1", MostraValor(1500))}, 2), FimBaixaTitulos::Baixada);
    const qint64 caixa = valor("SELECT caixa_id FROM caixa_nova WHERE digitacao_id = ?", {id}).toLongLong();
    const QString recusa =
        QString::fromUtf8("Este lançamento é do título D-1: use Titulo › Estornar, no Gerenciador de Títulos.");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez == 0 ? "settled" : "reversed");
        naEstacaoA();
        const int linhas = valor("SELECT COUNT(*) FROM caixa_nova").toInt();
        const int estornadas = valor("SELECT COUNT(*) FROM caixa_nova WHERE estornado <> 0").toInt();
        naEstacaoB();
        const EstornoCaixa r = EstornaLinhaCaixa(caixa);
        EXPECT_EQ(r.resultado, vez == 0 ? ResultadoEstornoCaixa::Recusado : ResultadoEstornoCaixa::JaEstornado);
        EXPECT_EQ(r.mensagem, vez == 0 ? recusa : QString());
        naEstacaoA();
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova").toInt(), linhas);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE estornado <> 0").toInt(), estornadas);
        if (vez == 0) {
            EXPECT_EQ(contasComSaldo(), QStringList{"2: 1500.0000"});
            ASSERT_EQ(EstornaBaixa(estorno(id)), FimEstorno::Feito);
        }
        EXPECT_EQ(contasComSaldo(), QStringList{});
    }
    EXPECT_EQ(entradasDe(kHistoricoEstorno), 1);
    // The one reversal is the title's, naming the line.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id = ?", {caixa}).toInt(), 1);
    EXPECT_EQ(baixado(id), 0);
}

// Settled by substitution: its replacements are in the operation, so neither the reversal
// nor a returned cheque reopens it; nothing is written.
TEST_F(DesfazLancadoTest, TitleSettledBySubstitutionIsNotReopened) {
    const qint64 id = titulo({});
    executa("UPDATE digitacao SET substituido = 1, tipo_baixa = 4 WHERE digitacao_id = ?", {id});
    naEstacaoB();
    EXPECT_EQ(EstornaBaixa(estorno(id)), FimEstorno::Substituido);
    naEstacaoA();
    EXPECT_EQ(DevolveCheque({id, QDate(2026, 3, 16), QStringLiteral("voltou")}), FimEstorno::Substituido);
    EXPECT_EQ(baixado(id), 1);
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_EQ(MensagemEstorno(FimEstorno::Substituido),
              QStringLiteral("Título baixado por substituição não pode ser estornado: os títulos que o "
                             "substituíram estão na operação."));
}

}  // namespace
