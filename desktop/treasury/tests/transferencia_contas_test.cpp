// A transfer between accounts: its posting and four lines, the general cash's net, no
// account on one side, a failure inside it, and two workstations booking at once.
#include "caixa_teste.h"
#include "qt_gtest.h"
#include "estacao_teste.h"
#include "lancamentos.h"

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

}  // namespace
