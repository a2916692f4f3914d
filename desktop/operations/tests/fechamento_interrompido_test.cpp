// A close cut short inside its transaction, at fixed points, by a statement that fails
// or by its connection killed from another workstation: afterwards the operation is
// either wholly closed with its postings or wholly open with none. And a close held just
// before its commit while another workstation reopens, closes or deletes the operation:
// that action waits for the commit and then acts on what was committed.
#include "estacao_teste.h"
#include "prompter_travado.h"
#include "teste_livro.h"

#include <QThread>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kOpInterrompida = 900;

class FechamentoInterrompidoTest : public LivroOperacoes {
protected:
    // Wholly open: not closed, no figures stored, no title closed, nothing posted.
    static void inteiramenteAberta() {
        EXPECT_EQ(situacao(kOpInterrompida), 0);
        EXPECT_TRUE(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {kOpInterrompida}).isNull());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND fechado <> 0", {kOpInterrompida}).toInt(), 0);
        EXPECT_EQ(linhasDoLivro(), 0);
        EXPECT_TRUE(confere(kOpInterrompida));
    }
    // Wholly closed: figures, titles and the three pairs and the adjustments row.
    static void inteiramenteFechada() {
        EXPECT_EQ(situacao(kOpInterrompida), 1);
        EXPECT_DOUBLE_EQ(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {kOpInterrompida}).toDouble(), 950);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND fechado = 0", {kOpInterrompida}).toInt(), 0);
        EXPECT_EQ(conta("entradas"), 3);
        EXPECT_EQ(conta("caixa_nova"), 3);
        EXPECT_EQ(conta("acertos"), 1);
        EXPECT_TRUE(confere(kOpInterrompida));
    }
};

TEST_F(FechamentoInterrompidoTest, TudoOuNada) {
    enum class Modo { Nenhum, InstrucaoFalha, ConexaoMorta };
    const struct {
        const char* nome;
        PontoFechamento ponto;
        Modo modo;
    } casos[] = {
        {"sem interrupção", PontoFechamento::AntesDoCommit, Modo::Nenhum},
        {"instrução falha depois do UPDATE de operacao", PontoFechamento::OperacaoAtualizada, Modo::InstrucaoFalha},
        {"instrução falha depois do par do líquido", PontoFechamento::LiquidoLancado, Modo::InstrucaoFalha},
        {"instrução falha antes do commit", PontoFechamento::AntesDoCommit, Modo::InstrucaoFalha},
        {"conexão morta depois do UPDATE de operacao", PontoFechamento::OperacaoAtualizada, Modo::ConexaoMorta},
        {"conexão morta depois do par do líquido", PontoFechamento::LiquidoLancado, Modo::ConexaoMorta},
        {"conexão morta antes do commit", PontoFechamento::AntesDoCommit, Modo::ConexaoMorta},
    };
    EstacaoTeste outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"operacao", "planilhas", "digitacao", "entradas", "caixa_nova", "acertos", "log_geral"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        cria(kOpInterrompida, kClienteBeta, 950, 150);
        auto w = janela(kOpInterrompida);
        const qint64 minhaConexao = db::escalar(strConn(), "SELECT CONNECTION_ID()").toLongLong();
        int passagens = 0;
        AoPassarFechamento = [&](PontoFechamento p) {
            if (p != c.ponto) return;
            ++passagens;
            if (c.modo == Modo::InstrucaoFalha)
                db::executar(strConn(), "SELECT coluna_que_nao_existe FROM operacao");
            else if (c.modo == Modo::ConexaoMorta)
                outra.executa([&] { db::executar(strConn(), QStringLiteral("KILL %1").arg(minhaConexao)); });
        };
        const ResultadoFechamento r = fecha(*w);
        AoPassarFechamento = nullptr;
        EXPECT_EQ(passagens, 1);
        // The killed connection is not this thread's any more.
        if (c.modo == Modo::ConexaoMorta) db::fecharConexoes();

        if (c.modo == Modo::Nenhum) {
            EXPECT_EQ(r, ResultadoFechamento::Fechada);
            inteiramenteFechada();
        } else {
            if (c.modo == Modo::InstrucaoFalha) {
                EXPECT_EQ(r, ResultadoFechamento::Erro);
            }
            inteiramenteAberta();
            // The same window closes it afterwards, once.
            prompter_.mensagens.clear();
            EXPECT_EQ(fecha(*w), ResultadoFechamento::Fechada);
            inteiramenteFechada();
        }
    }
}

// Nothing here may hang: both sessions give up a lock wait after a few seconds (the
// action then fails with an error, which the checks see), and the test waits for the
// other workstation with a deadline.
constexpr int kEsperaBloqueioSegundos = 5;
constexpr auto kPrazo = std::chrono::seconds(30);

TEST_F(FechamentoInterrompidoTest, OutraEstacaoEsperaOCommitDoFechamentoEAgeSobreOQueFoiGravado) {
    enum class Acao { Reabrir, Fechar, Excluir };
    const struct {
        const char* nome;
        Acao acao;
        int situacaoFinal;  // -1: deleted
    } casos[] = {
        {"reabrir", Acao::Reabrir, 0},
        {"fechar de novo com a janela carregada aberta", Acao::Fechar, 1},
        {"excluir com a janela carregada aberta", Acao::Excluir, -1},
    };
    PrompterTravado travado(prompter_);
    EstacaoTeste outra;
    const qint64 conexaoOutra = outra.idConexao(strConn());
    outra.executa([] {
        db::executar(strConn(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(kEsperaBloqueioSegundos));
    });
    db::executar(strConn(), QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(kEsperaBloqueioSegundos));
    const std::thread::id esta = std::this_thread::get_id();

    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        for (const char* t : {"operacao", "planilhas", "digitacao", "entradas", "caixa_nova", "acertos", "log_geral"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        cria(kOpInterrompida, kClienteBeta, 950, 0);
        auto minha = janela(kOpInterrompida);
        // The other workstation's window, loaded while the operation is open.
        std::unique_ptr<ResumoOperacao> dela = outra.executa([] { return janela(kOpInterrompida); });
        if (c.acao == Acao::Excluir) prompter_.entradas.enqueue(QStringLiteral("segredo"));

        std::promise<bool> feito;
        std::future<bool> resultado = feito.get_future();
        bool esperou = false;
        AoPassarFechamento = [&](PontoFechamento p) {
            // Only this workstation's close is held; the other one's passes.
            if (p != PontoFechamento::AntesDoCommit || std::this_thread::get_id() != esta) return;
            outra.inicia([&] {
                try {
                    bool r = false;
                    if (c.acao == Acao::Reabrir) r = ReabreOperacao(strConn(), kOpInterrompida, QDate(2026, 3, 9));
                    if (c.acao == Acao::Fechar) r = fecha(*dela) == ResultadoFechamento::Fechada;
                    if (c.acao == Acao::Excluir) r = ExcluiOperacao(*dela) == ResultadoExclusao::Excluida;
                    feito.set_value(r);
                } catch (...) {
                    feito.set_exception(std::current_exception());
                }
            });
            // Held until the other workstation waits for this close's lock on the operation.
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(kEsperaBloqueioSegundos - 1);
            while (!esperou && std::chrono::steady_clock::now() < limite) {
                // Its statement that locks the operation is running: only this close's
                // lock can hold it.
                esperou = db::escalar(strConn(), "SELECT COUNT(*) FROM information_schema.processlist WHERE id = ? "
                                                 "AND command IN ('Query', 'Execute') AND info LIKE "
                                                 "'%FROM operacao WHERE operacao_id%FOR UPDATE%'",
                                      {conexaoOutra})
                              .toInt() > 0;
                if (!esperou) QThread::msleep(10);
            }
        };
        const ResultadoFechamento r = fecha(*minha);
        AoPassarFechamento = nullptr;
        EXPECT_EQ(r, ResultadoFechamento::Fechada);
        EXPECT_TRUE(esperou) << "a outra estação não chegou a esperar pelo fechamento";

        ASSERT_EQ(resultado.wait_for(kPrazo), std::future_status::ready) << "a outra estação não terminou";
        bool agiu = false;
        EXPECT_NO_THROW(agiu = resultado.get());
        outra.espera();
        // A second close of what is closed writes nothing; the reopening and the deletion
        // act on the close that committed.
        EXPECT_EQ(agiu, c.acao != Acao::Fechar);
        EXPECT_EQ(situacao(kOpInterrompida), c.situacaoFinal);
        EXPECT_TRUE(confere(kOpInterrompida));
        if (c.acao == Acao::Fechar) {
            EXPECT_EQ(conta("entradas"), 1);
        } else {
            // The close's pair and its reversal.
            EXPECT_EQ(conta("entradas"), 2);
            EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND fechado <> 0", {kOpInterrompida}).toInt(), 0);
        }
        outra.executa([&dela] { dela.reset(); });
    }
    outra.executa([] { db::executar(strConn(), "SET SESSION innodb_lock_wait_timeout = DEFAULT"); });
    db::executar(strConn(), "SET SESSION innodb_lock_wait_timeout = DEFAULT");
}

}  // namespace
