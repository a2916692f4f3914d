// A close cut short inside its transaction, at fixed points, by a statement that fails
// or by its connection killed from another workstation: afterwards the operation is
// either wholly closed with its postings or wholly open with none.
#include "estacao_teste.h"
#include "teste_livro.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kOp = 900;

class FechamentoInterrompidoTest : public LivroOperacoes {
protected:
    // Wholly open: not closed, no figures stored, no title closed, nothing posted.
    static void inteiramenteAberta() {
        EXPECT_EQ(situacao(kOp), 0);
        EXPECT_TRUE(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {kOp}).isNull());
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND fechado <> 0", {kOp}).toInt(), 0);
        EXPECT_EQ(linhasDoLivro(), 0);
        EXPECT_TRUE(confere(kOp));
    }
    // Wholly closed: figures, titles and the three pairs and the adjustments row.
    static void inteiramenteFechada() {
        EXPECT_EQ(situacao(kOp), 1);
        EXPECT_DOUBLE_EQ(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {kOp}).toDouble(), 950);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND fechado = 0", {kOp}).toInt(), 0);
        EXPECT_EQ(conta("entradas"), 3);
        EXPECT_EQ(conta("caixa_nova"), 3);
        EXPECT_EQ(conta("acertos"), 1);
        EXPECT_TRUE(confere(kOp));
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
        cria(kOp, kClienteBeta, 950, 150);
        auto w = janela(kOp);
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

}  // namespace
