// The portfolio overview as the program reaches it: "Visão Geral da Carteira" in the Risco
// menu, "Exibir", and F11 through the real printout, before the first run and after one,
// each page equal to its golden page.
#include "../../reports/tests/ouro_teste.h"
#include "frmReceitas.h"
#include "programa_teste.h"

#include <QLineEdit>
#include <QPushButton>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class VisaoGeralProgramaTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        for (const char* t : {"digitacao", "operacao", "caixa_nova", "entradas"})
            db::executarComando(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        db::executarComando(strConn(), "INSERT INTO contas (conta_id, nome) VALUES (50, 'BANCO TESTE')");
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, data_2, bruto, liquido, custodiado) "
                                       "VALUES (1, 1, '2026-03-02', 1000, 950, 0)");
        const qint64 op = db::ultimoId(strConn());
        db::executarComando(strConn(), "INSERT INTO digitacao (esp, valor, vencimento, fechado, operacao_id, cli_id) "
                                       "VALUES (2, 1000, '2026-04-16', 1, ?, 1)",
                            {op});
        // Late interest 5, discount 2, fees 3, and 20 of light paid from the bank.
        for (const auto& [hist, valor] : {std::pair{13, 5}, {17, 2}, {5, 3}, {121, -20}}) {
            db::executarComando(strConn(), "INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES "
                                           "(?, ?, 50, '2026-03-05')",
                                {hist, valor});
            db::executarComando(strConn(), "INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) VALUES "
                                           "(LAST_INSERT_ID(), ?, 50, '2026-03-05')",
                                {valor});
        }
    }
    void TearDown() override {
        db::executarComando(strConn(), "DELETE FROM contas WHERE conta_id = 50");
        ProgramaTeste::TearDown();
    }
    QByteArray relatorio() const {
        return LeBytes(pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm")));
    }
};

}  // namespace

TEST_F(VisaoGeralProgramaTest, TheMenuOpensTheOverviewAndF11PrintsIt) {
    auto* f = abrePeloMenu<frmReceitas>(QStringLiteral("mnuvisao"));
    ASSERT_NE(f, nullptr);
    QTest::keyClick(f, Qt::Key_F11);
    processa();
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    EXPECT_EQ(relatorio(), Ouro("visao_antes.htm"));

    // The period set as it stands: the box that has the focus at opening is left first, so
    // that leaving it does not move the Sunday on to the business day.
    f->cmdExibir->setFocus();
    processa();
    f->TxOperacao_data_2_ini->setText(QStringLiteral("01/03/2026"));
    f->TxOperacao_data_2_fim->setText(QStringLiteral("31/03/2026"));
    clica(f->cmdExibir);
    QTest::keyClick(f, Qt::Key_F11);
    processa();
    ASSERT_EQ(abridor_.abertos.size(), 2);
    EXPECT_EQ(relatorio(), Ouro("visao_depois.htm"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}
