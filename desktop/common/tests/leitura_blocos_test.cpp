// Large results read in blocks: every row once across block boundaries, texts with the
// characters the driver miscounts, NULLs, numbers and dates as the server writes them,
// bound values, and failures.
#include "leitura_blocos.h"

#include "banco.h"
#include "banco_teste.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

class LeituraBlocosTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        db::executar(strConn(), "DELETE FROM clientes");
        const char* nomes[] = {"ARAÚJO & FILHOS", "JOÃO D'ÁVILA", "ØRSTED Ù", "MARIA", "ZÉ"};
        for (int i = 0; i < 5; ++i)
            db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                         {i + 1, QString::fromUtf8(nomes[i]), 100000000000000LL + i});
    }
};

TEST_F(LeituraBlocosTest, TodasAsLinhasEmBlocosPequenos) {
    for (int porBloco : {1, 2, 5, 1000}) {
        SCOPED_TRACE(porBloco);
        db::LeitorBlocos l(strConn(), "SELECT cli_id, nome, cpf_cnpj, NULL, CAST('2026-03-02' AS DATE), 1234.5670 FROM "
                                      "clientes ORDER BY cli_id",
                           {}, porBloco);
        ASSERT_EQ(l.colunas(), 6);
        QStringList nomes;
        int n = 0;
        while (l.proxima()) {
            ++n;
            EXPECT_EQ(l.texto(0), QString::number(n));
            nomes << l.texto(1);
            EXPECT_EQ(l.texto(2), QString::number(100000000000000LL + n - 1));
            EXPECT_TRUE(l.nulo(3));
            EXPECT_TRUE(l.texto(3).isNull());
            EXPECT_FALSE(l.nulo(4));
            EXPECT_EQ(l.texto(4), "2026-03-02");
            EXPECT_EQ(l.texto(5), "1234.5670");
        }
        EXPECT_EQ(nomes, (QStringList{"ARAÚJO & FILHOS", "JOÃO D'ÁVILA", "ØRSTED Ù", "MARIA", "ZÉ"}));
        EXPECT_FALSE(l.proxima());
    }
}

TEST_F(LeituraBlocosTest, ValoresLigadosESemLinhas) {
    db::LeitorBlocos l(strConn(), "SELECT nome FROM clientes WHERE nome LIKE ? ORDER BY nome", {QString("%'%")});
    ASSERT_TRUE(l.proxima());
    EXPECT_EQ(l.texto(0), "JOÃO D'ÁVILA");
    EXPECT_FALSE(l.proxima());
    db::LeitorBlocos vazio(strConn(), "SELECT nome FROM clientes WHERE cli_id > ?", {99});
    EXPECT_FALSE(vazio.proxima());
    // Closed: no more rows, and the connection goes on.
    db::LeitorBlocos fechado(strConn(), "SELECT nome FROM clientes");
    fechado.fechar();
    EXPECT_FALSE(fechado.proxima());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM clientes").toInt(), 5);
}

TEST_F(LeituraBlocosTest, FalhaEhErro) {
    EXPECT_THROW(db::LeitorBlocos(strConn(), "SELECT coluna_que_nao_existe FROM clientes"), db::Erro);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM clientes").toInt(), 5);
}

}  // namespace
