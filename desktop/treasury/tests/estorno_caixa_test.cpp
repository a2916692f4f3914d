// Reversing a cash line: the pair it writes, once only (again from the same place, from a
// second workstation after the first, from both at once), a failure inside it, and the
// ledger after every step.
#include "caixa_teste.h"
#include "estacao_teste.h"
#include "lancamentos.h"
#include "livro_caixa.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QDate kData(2026, 3, 2);

class EstornoCaixa_ : public CaixaBanco {
protected:
    void TearDown() override {
        AoGravarEntrada = nullptr;
        CaixaBanco::TearDown();
    }
    // The SD DIA of account `conta` on kData.
    static QString sdDia(qint64 conta) {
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
    const qint64 linha150 = linha(3, "-150.0000", kData, 121, "LUZ");
    const EstornoCaixa r = EstornaLinhaCaixa(linha150);
    ASSERT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
    QSqlQuery e = db::executar(strConn(),
                               QStringLiteral("SELECT historico_id, valor, manual, vencimento, descricao, conta_id, "
                                              "data_lanc, docto, operacao_id FROM entradas WHERE entrada_id = ?"),
                               {r.entrada_id});
    ASSERT_TRUE(e.next());
    EXPECT_EQ(e.value(0).toInt(), 121);
    EXPECT_EQ(e.value(1).toDouble(), 150.0);
    EXPECT_EQ(e.value(2).toInt(), 1);
    EXPECT_EQ(e.value(3).toDate(), kData);
    EXPECT_EQ(e.value(4).toString(), "ESTORNO");
    EXPECT_EQ(e.value(5).toInt(), 3);
    EXPECT_EQ(e.value(6).toDate(), kData);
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
    EXPECT_EQ(c.value(4).toInt(), 0);
    EXPECT_EQ(c.value(5).toInt(), 1);
    EXPECT_FALSE(c.next());
    // The reversed line is marked and otherwise unchanged.
    EXPECT_EQ(escalar(QStringLiteral("SELECT CONCAT(estornado, '|', valor, '|', observacoes) FROM caixa_nova WHERE "
                                     "caixa_id = ?"),
                      {linha150})
                  .toString(),
              "1|-150.0000|LUZ");
    EXPECT_EQ(sdDia(3), "R$ 0,00");
    livroConsistente();
}

TEST_F(EstornoCaixa_, OValorGuardadoComMaisDeDuasCasasVoltaInteiro) {
    const qint64 l = linha(2, "-10.1275", kData);
    ASSERT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::Estornado);
    EXPECT_EQ(somaConta(2), 0);
}

TEST_F(EstornoCaixa_, UmaLinhaSoEstornaUmaVezEOEstornoNuncaEEstornado) {
    const qint64 l = linha(2, "-150.0000", kData);
    const EstornoCaixa primeiro = EstornaLinhaCaixa(l);
    ASSERT_EQ(primeiro.resultado, ResultadoEstornoCaixa::Estornado);
    const int entradas = contagem("entradas");
    EXPECT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::JaEstornado);
    EXPECT_EQ(contagem("entradas"), entradas);
    EXPECT_EQ(somaConta(2), 0);
    // The reversing line names the line and is itself refused, with nothing written.
    const qint64 reverso =
        escalar(QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE entrada_id = ?"), {primeiro.entrada_id}).toLongLong();
    EXPECT_EQ(escalar(QStringLiteral("SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?"), {reverso}).toLongLong(),
              l);
    EXPECT_THROW(EstornaLinhaCaixa(reverso), LinhaNaoEstornada);
    EXPECT_EQ(somaConta(2), 0);
    EXPECT_EQ(contagem("caixa_nova"), 2);
    livroConsistente();
}

TEST_F(EstornoCaixa_, OutraEstacaoDepoisDaPrimeiraNaoEscreveNada) {
    const qint64 l = linha(2, "-150.0000", kData);
    EstacaoTeste outra;
    EXPECT_NE(outra.idConexao(strConn()), db::escalar(strConn(), QStringLiteral("SELECT CONNECTION_ID()")).toLongLong());
    ASSERT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::Estornado);
    const auto r = outra.executa([&] { return EstornaLinhaCaixa(l).resultado; });
    EXPECT_EQ(r, ResultadoEstornoCaixa::JaEstornado);
    EXPECT_EQ(contagem("entradas"), 2);
    EXPECT_EQ(somaConta(2), 0);
    livroConsistente();
}

TEST_F(EstornoCaixa_, DuasEstacoesAoMesmoTempoEstornamUmaVez) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        const qint64 l = linha(2, "-150.0000", kData);
        EstacaoTeste a, b;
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
        a.espera();
        b.espera();
        EXPECT_NE(ra, rb) << rodada;
        EXPECT_EQ(somaConta(2), 0) << rodada;
    }
    livroConsistente();
}

TEST_F(EstornoCaixa_, UmaFalhaDepoisDaEntradaNaoDeixaNada) {
    const qint64 l = linha(2, "-150.0000", kData);
    const int entradas = contagem("entradas");
    AoGravarEntrada = [](qint64) { throw db::Erro(QStringLiteral("falha injetada"), {}, {}); };
    EXPECT_THROW(EstornaLinhaCaixa(l), db::Erro);
    AoGravarEntrada = nullptr;
    EXPECT_EQ(contagem("entradas"), entradas);
    EXPECT_EQ(contagem("caixa_nova"), 1);
    // Not marked either: it can still be reversed.
    EXPECT_EQ(EstornaLinhaCaixa(l).resultado, ResultadoEstornoCaixa::Estornado);
    livroConsistente();
}

}  // namespace
