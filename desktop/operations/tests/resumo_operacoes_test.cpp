// The written summary of the listed operations: one operation of one client, the
// fixture's clients, five and twenty-one clients, equal gross sums, and sums without value.
#include "resumo_operacoes.h"

#include "gerenciador_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class ResumoOperacoesTest : public GerenciadorBanco {
protected:
    QStringList resumo(const FiltrosOperacoes& f) {
        const QString t = TextoResumoOperacoes(strConn(), ExpressaoTabelaOperacoes(f));
        EXPECT_TRUE(t.endsWith("\r\n"));
        QStringList l = t.split("\r\n");
        l.removeLast();
        return l;
    }
    // n clients "CLIENTE nn" with one closed operation each, numbered from 1000 on, the
    // gross value given by `bruto` (client index from 1).
    void clientes(int n, const std::function<QString(int)>& bruto) {
        for (int i = 1; i <= n; ++i) {
            const qint64 cli = 100 + i;
            db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, 112345678909)",
                         {QVariant::fromValue<qlonglong>(cli), QStringLiteral("CLIENTE %1").arg(i, 2, 10, QLatin1Char('0'))});
            insereOp(1000 + i, cli, QDate(2026, 4, 1), QVariant(), 1, 0, bruto(i), "10", "0", QVariant(), "0.02", "2",
                     "1", 0, QVariant());
        }
    }
    static FiltrosOperacoes aPartirDe1000() {
        FiltrosOperacoes f;
        f.limite = "1000";
        return f;
    }
};

TEST_F(ResumoOperacoesTest, UmaOperacaoDeUmCliente) {
    FiltrosOperacoes f;
    f.operacao = "1";
    const QStringList esperado = {
        "",
        "Resumo das Operações Listadas",
        "-----------------------------",
        "",
        "Foram encontradas 1 operações.",
        "Com um Total Bruto de: R$ 1.000,00",
        " Total Líquido de: R$ 950,51",
        " Total Custodiado de: R$ 1.200,00",
        " Total Lucro Bruto de: -R$ 1.150,51",
        " ----------------------------",
        " Total de recompras realizadas em operação de: R$ 0,00",
        " Total de Deságio: R$ 40,00",
        " Total de Ad Valorem : R$ 5,00",
        " Total de Impostos : R$ 3,00",
        " Total de Despesas (Transportes) : R$ 1,00",
        " Total de Despesas (Documentação) : R$ 1,00",
        " Total de Despesas (Checagem) : R$ 1,00",
        " Total de Despesas (Outros) : R$ 1,00",
        " Total de Despesas (Serviços) : R$ 1,00",
        " Total de Acertos : R$ 1,00",
        " ----------------------------",
        " Total de IOF : R$ 2,00",
        " Total de CPMF : R$ 0,50",
        "Dentre essas operações existem: ",
        " - 1 operação Fechada",
        "Foi listado apenas 1 cliente ",
        "COMERCIAL ALFA LTDA operou um valor de: R$ 1.000,00 em 1 operações.",
    };
    EXPECT_EQ(resumo(f), esperado);
}

TEST_F(ResumoOperacoesTest, OperacoesDoFixture) {
    const QStringList l = resumo({});
    ASSERT_GE(l.size(), 31);
    EXPECT_EQ(l[4], "Foram encontradas 4 operações.");
    EXPECT_EQ(l[5], "Com um Total Bruto de: R$ 4.100,00");
    // The sum of the stored values, then rounded: 3.010,63 (the grid's total adds cents).
    EXPECT_EQ(l[6], " Total Líquido de: R$ 3.010,63");
    EXPECT_EQ(l[7], " Total Custodiado de: R$ 4.300,00");
    EXPECT_EQ(l[8], " Total Lucro Bruto de: -R$ 3.210,63");
    EXPECT_EQ(l[23], "Dentre essas operações existem: ");
    QStringList estados = {l[24], l[25]};
    estados.sort();
    EXPECT_EQ(estados, (QStringList{" - 2 operações Abertas", " - 2 operações Fechadas"}));
    EXPECT_EQ(l[26], "Foram listados 4 clientes onde: ");
    EXPECT_EQ(l[27], "O Cliente que mais operou foi: DISTRIBUIDORA BETA S/A um valor de: R$ 2.000,00 em 1 operações.");
    EXPECT_EQ(l[28], "O seu Top 4 de clientes: ");
    EXPECT_EQ(l[29], " - DISTRIBUIDORA BETA S/A, 1 operação(ões), com um valor total de: R$ 2.000,00");
    EXPECT_EQ(l[30], " - COMERCIAL ALFA LTDA, 1 operação(ões), com um valor total de: R$ 1.000,00");
    EXPECT_EQ(l.size(), 33);
    EXPECT_EQ(l[32], " - ZETA SEM DADOS, 1 operação(ões), com um valor total de: R$ 500,00");
}

TEST_F(ResumoOperacoesTest, CincoClientes) {
    clientes(5, [](int i) { return QString::number(i * 100); });
    const QStringList l = resumo(aPartirDe1000());
    ASSERT_EQ(l.size(), 25 + 3 + 5);
    EXPECT_EQ(l[24], " - 5 operações Fechadas");
    EXPECT_EQ(l[25], "Foram listados 5 clientes onde: ");
    EXPECT_EQ(l[26], "O Cliente que mais operou foi: CLIENTE 05 um valor de: R$ 500,00 em 1 operações.");
    EXPECT_EQ(l[27], "O seu Top 5 de clientes: ");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l[28 + i], QStringLiteral(" - CLIENTE %1, 1 operação(ões), com um valor total de: R$ %2,00")
                                 .arg(5 - i, 2, 10, QLatin1Char('0'))
                                 .arg((5 - i) * 100));
}

TEST_F(ResumoOperacoesTest, VinteEUmClientesDaoTop20) {
    clientes(21, [](int i) { return QString::number(i * 10); });
    const QStringList l = resumo(aPartirDe1000());
    ASSERT_EQ(l.size(), 25 + 3 + 20);
    EXPECT_EQ(l[25], "Foram listados 21 clientes onde: ");
    EXPECT_EQ(l[27], "O seu Top 20 de clientes: ");
    EXPECT_EQ(l[28], " - CLIENTE 21, 1 operação(ões), com um valor total de: R$ 210,00");
    EXPECT_EQ(l.last(), " - CLIENTE 02, 1 operação(ões), com um valor total de: R$ 20,00");
}

TEST_F(ResumoOperacoesTest, SomasIguaisFicamAmbas) {
    clientes(3, [](int i) { return i == 3 ? QStringLiteral("100") : QStringLiteral("300"); });
    const QStringList l = resumo(aPartirDe1000());
    ASSERT_EQ(l.size(), 31);
    QStringList primeiros = {l[28], l[29]};
    primeiros.sort();
    EXPECT_EQ(primeiros, (QStringList{" - CLIENTE 01, 1 operação(ões), com um valor total de: R$ 300,00",
                                      " - CLIENTE 02, 1 operação(ões), com um valor total de: R$ 300,00"}));
    EXPECT_EQ(l[30], " - CLIENTE 03, 1 operação(ões), com um valor total de: R$ 100,00");
}

TEST_F(ResumoOperacoesTest, SomasSemValorContamZero) {
    db::executar(strConn(), "UPDATE operacao SET custodiado = NULL, bruto = NULL, liquido = NULL, tot_rec = NULL");
    FiltrosOperacoes f;
    f.operacao = "2";
    const QStringList l = resumo(f);
    EXPECT_EQ(l[5], "Com um Total Bruto de: R$ 0,00");
    EXPECT_EQ(l[7], " Total Custodiado de: R$ 0,00");
    EXPECT_EQ(l[8], " Total Lucro Bruto de: R$ 0,00");
    EXPECT_EQ(l[24], " - 1 operação Aberta");
    EXPECT_EQ(l.last(), "JOAO DA SILVA operou um valor de: R$ 0,00 em 1 operações.");
}

}  // namespace
