// A transfer between accounts: its posting and four lines, the general cash's net, no
// account on one side, a failure inside it, and two workstations booking at once. Its
// reversal in the cash book: one document, whichever line Delete is on, once only, from
// either workstation; a line the upgrade marked reversed or ambiguous.
#include "caixa_teste.h"
#include "qt_gtest.h"
#include "estacao_teste.h"
#include "lancamentos.h"
#include "livro_caixa.h"

#include <latch>

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QDate kDataTransferencia(2026, 3, 2);

class TransferenciaContas_ : public CaixaBanco {
protected:
    void TearDown() override {
        AoGravarEntrada = nullptr;
        CaixaBanco::TearDown();
    }
    static QStringList linhas(qint64 entrada) {
        QSqlQuery q = db::executar(strConn(),
                                   QStringLiteral("SELECT CONCAT(valor, '@', conta_id, '|', observacoes, '|', data_lanc) "
                                                  "FROM caixa_nova WHERE entrada_id = ? ORDER BY caixa_id"),
                                   {entrada});
        QStringList r;
        while (q.next()) r << q.value(0).toString();
        return r;
    }
    static QList<qint64> chaves(qint64 entrada) {
        QSqlQuery q = db::executar(strConn(),
                                   QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE entrada_id = ? ORDER BY caixa_id"),
                                   {entrada});
        QList<qint64> r;
        while (q.next()) r << q.value(0).toLongLong();
        return r;
    }
    // Accounts 1, 2 and 3, in ten-thousandths.
    static QList<qint64> saldos() { return {somaConta(1), somaConta(2), somaConta(3)}; }
    // Each line of the posting marked and reversed by exactly one line naming it, of the
    // opposite amount in the same account, under the transfer's own code.
    static void cadaLinhaEstornadaUmaVez(qint64 entrada) {
        for (qint64 l : chaves(entrada)) {
            SCOPED_TRACE(l);
            EXPECT_EQ(escalar(QStringLiteral("SELECT estornado FROM caixa_nova WHERE caixa_id = ?"), {l}).toInt(), 1);
            EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM caixa_nova r JOIN caixa_nova o ON o.caixa_id = "
                                             "r.estorna_caixa_id JOIN entradas e ON e.entrada_id = r.entrada_id WHERE "
                                             "r.estorna_caixa_id = ? AND r.valor = -o.valor AND r.conta_id = o.conta_id "
                                             "AND e.historico_id = 24"),
                              {l})
                          .toInt(),
                      1);
        }
    }
    // What the upgrade leaves of a reversal the older cash book made: an "ESTORNO" line of
    // the opposite amount naming `linha`, which is marked `marca`.
    static void estornoAntigo(qint64 linha, int marca) {
        executa(QStringLiteral("INSERT INTO entradas (historico_id, valor, manual, descricao, conta_id, data_lanc) "
                               "SELECT 24, -valor, 1, 'ESTORNO', conta_id, data_lanc FROM caixa_nova WHERE caixa_id = ?"),
                {linha});
        executa(QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, conta_id, observacoes, data_lanc, "
                               "estorna_caixa_id) SELECT LAST_INSERT_ID(), -valor, conta_id, 'ESTORNO', data_lanc, ? "
                               "FROM caixa_nova WHERE caixa_id = ?"),
                {marca == kEstornadoNoCaixa ? QVariant(linha) : QVariant(QMetaType(QMetaType::LongLong)), linha});
        if (marca != kEstornadoNoCaixa)
            executa(QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = caixa_id WHERE estorna_caixa_id IS NULL "
                                   "AND observacoes = 'ESTORNO'"));
        executa(QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?"), {marca, linha});
    }
    static QString pergunta(const char* fim) {
        return QString::fromUtf8("Este lançamento é da transferência de R$ 100,00 da conta BANCO ALFA para a conta "
                                 "COFRE em 02/03/2026. ") +
               QString::fromUtf8(fim);
    }
};

TEST_F(TransferenciaContas_, QuatroLinhasComSinaisEContas) {
    const qint64 e = LancaTransferencia({Moeda{1234500}, kDataTransferencia, 1, 2, QStringLiteral("PARA O BANCO")});
    EXPECT_EQ(linhas(e), (QStringList{"123.4500@2|PARA O BANCO|2026-03-02", "-123.4500@1|PARA O BANCO|2026-03-02",
                                      "123.4500@1|PARA O BANCO|2026-03-02", "-123.4500@1|PARA O BANCO|2026-03-02"}));
    EXPECT_EQ(escalar(QStringLiteral("SELECT CONCAT(historico_id, '|', valor, '|', manual, '|', vencimento, '|', "
                                     "docto, '|', descricao, '|', conta_id, '|', data_lanc) FROM entradas WHERE "
                                     "entrada_id = ?"),
                      {e})
                  .toString(),
              "24|123.4500|1|2026-03-02| |PARA O BANCO|2|2026-03-02");
    // Giving account 1 nets -V there; between two others it nets nothing.
    EXPECT_EQ(somaConta(1), -1234500);
    EXPECT_EQ(somaConta(2), 1234500);
    LancaTransferencia({Moeda{500000}, kDataTransferencia, 2, 3, QString()});
    EXPECT_EQ(somaConta(1), -1234500);
    EXPECT_EQ(somaConta(2), 734500);
    EXPECT_EQ(somaConta(3), 500000);
    livroConsistente();
}

TEST_F(TransferenciaContas_, SemContaNumLadoELinhasDeContaZero) {
    const qint64 e = LancaTransferencia({Moeda{10000}, kDataTransferencia, 0, 3, QString()});
    EXPECT_EQ(linhas(e).size(), 4);
    EXPECT_EQ(somaConta(0), -10000);
    EXPECT_EQ(somaConta(1), 0);
}

TEST_F(TransferenciaContas_, UmaFalhaDesfazTudo) {
    AoGravarEntrada = [](qint64) { throw db::Erro(QStringLiteral("falha injetada"), {}, {}); };
    EXPECT_THROW(LancaTransferencia({Moeda{10000}, kDataTransferencia, 2, 3, QString()}), db::Erro);
    EXPECT_EQ(contagem("entradas"), 0);
    EXPECT_EQ(contagem("caixa_nova"), 0);
}

TEST_F(TransferenciaContas_, DuasEstacoesLancamCadaUmaASua) {
    EstacaoTeste a, b;
    a.inicia([] { LancaTransferencia({Moeda{10000}, kDataTransferencia, 2, 3, QString()}); });
    b.inicia([] { LancaTransferencia({Moeda{20000}, kDataTransferencia, 3, 2, QString()}); });
    a.espera();
    b.espera();
    EXPECT_EQ(contagem("entradas"), 2);
    EXPECT_EQ(contagem("caixa_nova"), 8);
    EXPECT_EQ(somaConta(2), 10000);
    EXPECT_EQ(somaConta(1), 0);
    // Each posting's lines are its own four.
    EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(DISTINCT entrada_id) FROM caixa_nova GROUP BY entrada_id HAVING "
                                     "COUNT(*) <> 4"))
                  .isValid(),
              false);
    livroConsistente();
}

// Delete on each of the four lines in turn: the question names the transfer and its four
// lines; all four are reversed together, every account back; Delete on any of them
// afterwards, from a second workstation, is "already reversed" before any question, and
// writes nothing.
TEST_F(TransferenciaContas_, DeleteNumaLinhaEstornaATransferenciaInteira) {
    for (int apontada = 0; apontada < 4; ++apontada) {
        SCOPED_TRACE(apontada);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 e = LancaTransferencia({Moeda{1000000}, kDataTransferencia, 2, 3, QStringLiteral("TED")});
        const QList<qint64> ls = chaves(e);
        ASSERT_EQ(ls.size(), 4);
        const AvaliacaoEstornoCaixa a = AvaliaEstornoCaixa(ls[apontada]);
        EXPECT_TRUE(a.estorna);
        EXPECT_EQ(a.texto, pergunta("Estornar a transferência inteira (4 lançamentos)?"));
        const EstornoCaixa r = EstornaLinhaCaixa(ls[apontada]);
        ASSERT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
        EXPECT_EQ(r.linhas, 4);
        EXPECT_EQ(escalar(QStringLiteral("SELECT estorna_caixa_id FROM caixa_nova WHERE entrada_id = ?"), {r.entrada_id})
                      .toLongLong(),
                  ls[apontada]);
        EXPECT_EQ(saldos(), (QList<qint64>{0, 0, 0}));
        cadaLinhaEstornadaUmaVez(e);
        const int linhasAntes = contagem("caixa_nova");
        EstacaoTeste outra;
        for (qint64 l : ls) {
            EXPECT_EQ(outra.executa([&] { return EstornaLinhaCaixa(l).resultado; }), ResultadoEstornoCaixa::JaEstornado);
            const AvaliacaoEstornoCaixa depois = outra.executa([&] { return AvaliaEstornoCaixa(l); });
            EXPECT_FALSE(depois.estorna);
            EXPECT_EQ(depois.texto, QString::fromUtf8("Este lançamento já foi estornado."));
        }
        EXPECT_EQ(contagem("caixa_nova"), linhasAntes);
        EXPECT_EQ(saldos(), (QList<qint64>{0, 0, 0}));
        livroConsistente();
    }
}

// Delete on two different lines of one transfer from two workstations at the same moment:
// reversed once, whole, by one of them; the other is told it is already reversed.
TEST_F(TransferenciaContas_, DuasEstacoesEmLinhasDiferentesEstornamUmaVez) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 e = LancaTransferencia({Moeda{1000000}, kDataTransferencia, 2, 3, QString()});
        const QList<qint64> ls = chaves(e);
        EstacaoTeste a, b;
        std::latch largada(2);
        EstornoCaixa ra, rb;
        a.inicia([&] {
            largada.arrive_and_wait();
            ra = EstornaLinhaCaixa(ls[rodada % 2]);
        });
        b.inicia([&] {
            largada.arrive_and_wait();
            rb = EstornaLinhaCaixa(ls[3 - rodada % 2]);
        });
        a.espera();
        b.espera();
        const bool aEstornou = ra.resultado == ResultadoEstornoCaixa::Estornado;
        EXPECT_EQ(aEstornou ? rb.resultado : ra.resultado, ResultadoEstornoCaixa::JaEstornado);
        EXPECT_EQ((aEstornou ? ra : rb).linhas, 4);
        cadaLinhaEstornadaUmaVez(e);
        EXPECT_EQ(contagem("caixa_nova"), 8);
        EXPECT_EQ(saldos(), (QList<qint64>{0, 0, 0}));
    }
    livroConsistente();
}

// A transfer from before the upgrade, one line of it reversed line by line by the older
// cash book: that line is "already reversed"; Delete on another reverses what is left.
// With a line left ambiguous, every line of the transfer is refused, naming it.
TEST_F(TransferenciaContas_, LinhaMarcadaPelaAtualizacao) {
    {
        const qint64 e = LancaTransferencia({Moeda{1000000}, kDataTransferencia, 2, 3, QString()});
        const QList<qint64> ls = chaves(e);
        estornoAntigo(ls[0], kEstornadoNoCaixa);
        const AvaliacaoEstornoCaixa marcada = AvaliaEstornoCaixa(ls[0]);
        EXPECT_FALSE(marcada.estorna);
        EXPECT_EQ(marcada.texto, QString::fromUtf8("Este lançamento já foi estornado."));
        EXPECT_EQ(EstornaLinhaCaixa(ls[0]).resultado, ResultadoEstornoCaixa::JaEstornado);
        EXPECT_EQ(AvaliaEstornoCaixa(ls[1]).texto, pergunta("Estornar o que resta dela (3 lançamentos)?"));
        const EstornoCaixa r = EstornaLinhaCaixa(ls[1]);
        ASSERT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
        EXPECT_EQ(r.linhas, 3);
        EXPECT_EQ(saldos(), (QList<qint64>{0, 0, 0}));
        livroConsistente();
    }
    executa("DELETE FROM caixa_nova");
    executa("DELETE FROM entradas");
    const qint64 e = LancaTransferencia({Moeda{1000000}, kDataTransferencia, 2, 3, QString()});
    const QList<qint64> ls = chaves(e);
    estornoAntigo(ls[1], kEstornadoAmbiguo);
    const QList<qint64> antes = saldos();
    const int linhas = contagem("caixa_nova");
    const QString recusa = QString::fromUtf8(
        "A transferência de R$ 100,00 da conta BANCO ALFA para a conta COFRE em 02/03/2026 tem lançamentos de antes da "
        "atualização dos quais não se sabe se já foram estornados no caixa:\n-R$ 100,00 em BANCO ALFA, "
        "02/03/2026\nNada foi estornado.");
    for (qint64 l : ls) {
        SCOPED_TRACE(l);
        const AvaliacaoEstornoCaixa a = AvaliaEstornoCaixa(l);
        EXPECT_FALSE(a.estorna);
        EXPECT_EQ(a.texto, recusa);
        const EstornoCaixa r = EstornaLinhaCaixa(l);
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
        EXPECT_EQ(r.mensagem, recusa);
    }
    EXPECT_EQ(contagem("caixa_nova"), linhas);
    EXPECT_EQ(saldos(), antes);
    livroConsistente();
}

}  // namespace
