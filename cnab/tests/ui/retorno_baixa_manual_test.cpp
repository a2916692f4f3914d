// The bank return beside the settlement by hand, each on a workstation of its own: a
// return of more paid titles than one statement takes (999) crossed by a settlement of
// two of them waits instead of deadlocking, each title settled and posted once; a lock
// held too long by another workstation is told in the user's words, with nothing written.
#include "aplica_retorno.h"
#include "baixa_titulos.h"
#include "banco.h"
#include "cnab_teste.h"
#include "estacao_teste.h"
#include "estado.h"
#include "formatos.h"
#include "lotes.h"
#include "prompter_roteiro.h"
#include "prompter_travado.h"
#include "retorno.h"

#include <QThread>
#include <atomic>
#include <chrono>
#include <mutex>

namespace quelvar::cnab::teste_cruzamento {
namespace {

using quelvar::teste::EstacaoTeste;
using quelvar::teste::PrompterRoteiro;
using quelvar::teste::PrompterTravado;

// Titles 10001 to 11100, open in the Bradesco account, R$ 1.000,00 each, due 01/08/2024;
// beside them 30.000 settled ones, so that the server reads 999 keys at once as a firm of
// that size has them read (by key, not by scanning the table).
constexpr qint64 kPrimeiroCruzado = 10001;
constexpr int kCruzados = 1100;
static_assert(kCruzados > db::kLinhasPorInstrucao);
constexpr qint64 kPrimeiroOutro = 200001;
// The two titles settled by hand, one in each statement's part of the file (999 titles a
// statement); the one a third workstation holds first lies below the lower one.
constexpr qint64 kTituloBaixo = 10050;
constexpr qint64 kTituloAlto = kPrimeiroCruzado + kCruzados - 1;
constexpr qint64 kTituloPreso = 10010;

class RetornoCruzaBaixaTest : public teste::CnabBanco {
protected:
    void SetUp() override {
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        CnabBanco::SetUp();
        quelvar::strConn = strConn();
        const QString digitos = "(SELECT 0 d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                                "UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL SELECT 7 UNION ALL SELECT 8 UNION ALL "
                                "SELECT 9)";
        const QString numeros = "(SELECT a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d AS n FROM " + digitos +
                                " a, " + digitos + " b, " + digitos + " c, " + digitos + " e, " + digitos + " f) k";
        const QString copia =
            "INSERT INTO digitacao (digitacao_id, docto, esp, emissao, valor, vencimento, mora, conta_id, cnpj_cpf, "
            "data_digitacao, operacao_id, cli_id, baixado, excluido, data_tr) SELECT ? + n, CONCAT(?, n), esp, emissao, "
            "1000, '2024-08-01', mora, 10, cnpj_cpf, data_digitacao, operacao_id, cli_id, ?, 0, data_tr FROM digitacao "
            "JOIN " + numeros + " ON k.n < ? WHERE digitacao_id = 103";
        db::executar(strConn(), copia, {kPrimeiroCruzado, "R", 0, kCruzados});
        db::executar(strConn(), copia, {kPrimeiroOutro, "S", 1, 30000});
        db::executar(strConn(), "ANALYZE TABLE digitacao");
        ASSERT_EQ(contagem("SELECT COUNT(*) FROM digitacao WHERE digitacao_id BETWEEN ? AND ?",
                           {kPrimeiroCruzado, kTituloAlto}),
                  kCruzados);
    }
    void TearDown() override {
        quelvar::strConn.clear();
        CnabBanco::TearDown();
    }

    static qint64 contagem(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores).toLongLong();
    }

    // The return's paid records, in file order from the highest key down: the highest is
    // in the first 999 and the lowest in the rest, against the settlement's order.
    static PedidoAplicacao retornoDosCruzados() {
        PedidoAplicacao p;
        p.conta = 10;
        p.bancoArquivo = 237;
        p.nomeBancoArquivo = "BRADESCO";
        for (int i = 0; i < kCruzados; ++i) {
            const qint64 id = kTituloAlto - i;
            LinhaClasse l;
            l.id = QString::number(id);
            l.docto = QStringLiteral("R%1").arg(id - kPrimeiroCruzado);
            l.valorMoeda = Moeda::deTexto("1000", 2).value();
            l.valor = MostraMoeda(l.valorMoeda);
            l.motivo = "06 - Liquidacao Normal";
            l.dataPagamento = QDate(2024, 7, 30);  // before the due date: no late-payment question
            l.linha = i + 2;
            p.pagos << l;
        }
        return p;
    }

    // The settlement by hand of the two titles, as the settlement window's list shows them.
    static PedidoBaixaTitulos baixaDeDois() {
        PedidoBaixaTitulos p;
        for (qint64 id : {kTituloBaixo, kTituloAlto})
            p.linhas << LinhaBaixaTitulos{id,  "Sim", QStringLiteral("R%1").arg(id - kPrimeiroCruzado),
                                          "1.000,00", "SACADO", "Não", "Não", "0", "01/08/2024"};
        p.dataBaixa = "09/03/2026";
        p.conta_id = 10;
        p.textoTotal = "total da lista";
        return p;
    }

    // Whether the workstation's connection waits for a row lock. A transaction that has
    // written nothing yet is not listed in innodb_trx while it waits: a locking read still
    // running while the title it names is held is waiting for it.
    static bool esperaBloqueio(qint64 conexao) {
        return contagem("SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_mysql_thread_id = ? AND "
                        "trx_state = 'LOCK WAIT'",
                        {conexao}) > 0 ||
               contagem("SELECT COUNT(*) FROM information_schema.processlist WHERE id = ? AND info LIKE '%FOR UPDATE'",
                        {conexao}) > 0;
    }
    // Polls until `pronto` or a generous limit; false when the limit came first.
    template <typename F>
    static bool aguarda(F pronto) {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pronto()) {
            if (std::chrono::steady_clock::now() > limite) return false;
            QThread::msleep(10);
        }
        return true;
    }

    // Every title settled once: its lines net to its value, in the return's account.
    void cadaTituloUmaVez() {
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM digitacao WHERE digitacao_id BETWEEN ? AND ? AND baixado = 0",
                           {kPrimeiroCruzado, kTituloAlto}),
                  0);
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM (SELECT digitacao_id FROM caixa_nova GROUP BY digitacao_id HAVING "
                           "SUM(valor) = 1000 AND MIN(conta_id) = 10 AND MAX(conta_id) = 10) x"),
                  kCruzados);
        EXPECT_EQ(contagem("SELECT COUNT(*) FROM caixa_nova WHERE digitacao_id IS NULL OR digitacao_id = 0"), 0);
        EXPECT_EQ(db::escalar(strConn(), "SELECT CAST(SUM(valor) AS CHAR) FROM caixa_nova WHERE conta_id = 10").toString(),
                  "1100000.0000");
    }

    PrompterRoteiro prompter_;
};

// The return waits for a title a third workstation holds; the settlement by hand of two of
// its titles, one above that one and the highest, starts then; the third lets go. Taken in
// ascending id by both, one waits for the other and never the other way round: both end,
// each title settled and posted once, by one of them.
TEST_F(RetornoCruzaBaixaTest, AReturnAndASettlementByHandOfItsTitlesDoNotDeadlock) {
    PrompterTravado duas(prompter_);
    const PedidoAplicacao retorno = retornoDosCruzados();
    const PedidoBaixaTitulos baixa = baixaDeDois();
    EstacaoTeste doRetorno, daBaixa;
    const qint64 conexaoRetorno = doRetorno.idConexao(strConn());
    const qint64 conexaoBaixa = daBaixa.idConexao(strConn());

    std::optional<db::Transacao> terceira;
    terceira.emplace(strConn());
    db::executar(strConn(), "SELECT digitacao_id FROM digitacao WHERE digitacao_id = ? FOR UPDATE", {kTituloPreso});

    ResultadoAplicacao r;
    doRetorno.inicia([&] { r = AplicaRetorno(quelvar::strConn, retorno); });
    const bool retornoEsperou = aguarda([&] { return esperaBloqueio(conexaoRetorno); });
    EXPECT_TRUE(retornoEsperou) << "o retorno não chegou a esperar pelo título preso";

    std::atomic<bool> baixaTerminou{false};
    ResultadoBaixaTitulos b;
    daBaixa.inicia([&] {
        b = BaixaMarcados(baixa, {});
        baixaTerminou = true;
    });
    EXPECT_TRUE(aguarda([&] { return baixaTerminou || esperaBloqueio(conexaoBaixa); }))
        << "a baixa não chegou a esperar nem terminou";
    terceira.reset();

    doRetorno.espera();
    daBaixa.espera();
    QStringList mensagens;
    for (const auto& m : prompter_.mensagens) mensagens << m.titulo + ": " + m.texto;
    EXPECT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(b.fim, FimBaixaTitulos::Baixada) << mensagens.join(" / ").toStdString();
    for (const char* cru : {"Deadlock", "Lock wait", "try restarting"})
        EXPECT_FALSE(mensagens.join(" ").contains(cru, Qt::CaseInsensitive)) << mensagens.join(" / ").toStdString();
    // Each of the two titles settled by one of them: by hand (kind 1) or by the return (5).
    const qint64 aMao = contagem("SELECT COUNT(*) FROM digitacao WHERE digitacao_id IN (?, ?) AND baixado = 1",
                                 {kTituloBaixo, kTituloAlto});
    EXPECT_EQ(r.baixados + aMao, kCruzados);
    cadaTituloUmaVez();
}

// A title held by another workstation longer than the server waits: the return and the
// settlement by hand each say so in the user's words and write nothing.
TEST_F(RetornoCruzaBaixaTest, ALockHeldTooLongIsToldInTheUsersWordsWithNothingWritten) {
    const QString titulos = "SELECT CONCAT_WS('|', digitacao_id, baixado, tipo_baixa, baixa, conta_id, cnab_id, "
                            "baixa_vencido) FROM digitacao WHERE digitacao_id BETWEEN ? AND ? ORDER BY digitacao_id";
    const auto estadoTitulos = [&] {
        QStringList r;
        QSqlQuery q = db::executar(strConn(), titulos, {kPrimeiroCruzado, kTituloAlto});
        while (q.next()) r << q.value(0).toString();
        return r;
    };
    const QStringList antes = estadoTitulos();
    EstacaoTeste outra;
    std::optional<db::Transacao> dela;
    outra.executa([&] {
        dela.emplace(strConn());
        db::executar(strConn(), "SELECT digitacao_id FROM digitacao WHERE digitacao_id = ? FOR UPDATE", {kTituloAlto});
    });
    db::executar(strConn(), "SET SESSION innodb_lock_wait_timeout = 1");

    {
        SCOPED_TRACE("retorno");
        const ResultadoAplicacao r = AplicaRetorno(quelvar::strConn, retornoDosCruzados());
        EXPECT_FALSE(r.aplicado);
        EXPECT_EQ(r.erro, "Outra estação está gravando estes títulos neste momento: nada foi gravado. Tente novamente.");
    }
    {
        SCOPED_TRACE("baixa manual");
        prompter_.mensagens.clear();
        const ResultadoBaixaTitulos b = BaixaMarcados(baixaDeDois(), {});
        EXPECT_EQ(b.fim, FimBaixaTitulos::Erro);
        ASSERT_EQ(prompter_.mensagens.size(), 2);
        EXPECT_EQ(prompter_.mensagens[1].texto,
                  "Outra estação está gravando estes títulos neste momento: nada foi gravado. Tente novamente.");
        EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Exclamacao);
    }
    db::executar(strConn(), "SET SESSION innodb_lock_wait_timeout = DEFAULT");
    outra.executa([&] { dela.reset(); });
    EXPECT_EQ(estadoTitulos(), antes);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM cnab"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM entradas"), 0);
    EXPECT_EQ(contagem("SELECT COUNT(*) FROM caixa_nova"), 0);

    // Once the other workstation let go, the same return goes through.
    const ResultadoAplicacao r = AplicaRetorno(quelvar::strConn, retornoDosCruzados());
    ASSERT_TRUE(r.aplicado) << r.erro.toStdString();
    EXPECT_EQ(r.baixados, kCruzados);
    cadaTituloUmaVez();
}

}  // namespace
}  // namespace quelvar::cnab::teste_cruzamento
