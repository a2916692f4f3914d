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

// Reads query results through db::LeitorBlocos and compares each cell's text and null flag with
// what the server should have written. SetUp refills clientes with five known rows, so the tests
// can count on ids 1 to 5 and on a total of 5. The reader is built with a query, bound values and
// a block size, then moved by proxima() before the cells are read by column index. The tests share
// strConn(), so a final COUNT(*) shows that the connection still answers.
class LeituraBlocosTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would still run.
        if (HasFatalFailure()) return;
        db::executar(strConn(), "DELETE FROM clientes");
        const char* nomes[] = {"ARAÚJO & FILHOS", "JOÃO D'ÁVILA", "ØRSTED Ù", "MARIA", "ZÉ"};
        for (int i = 0; i < 5; ++i)
            db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                         {i + 1, QString::fromUtf8(nomes[i]), 100000000000000LL + i});
    }
};

TEST_F(LeituraBlocosTest, TodasAsLinhasEmBlocosPequenos) {
    // Five rows in blocks of 2 end on a partial block (2, 2, 1), 5 fills one block exactly, and
    // 1000 is never filled.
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
            // ORDER BY makes the id equal the running count, so a row lost or repeated at a block
            // boundary shows here.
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

// Whole numbers and dates are fetched as such and written as the server writes them.
TEST_F(LeituraBlocosTest, NumerosEDatasComoOServidorEscreve) {
    db::executar(strConn(), "CREATE TEMPORARY TABLE tipos (i INT, t TINYINT, b TINYINT(1), s SMALLINT UNSIGNED, "
                            "g BIGINT UNSIGNED, d DATE, h DATETIME, f DATETIME(3), z DATE)");
    // Holds the lowest INT and TINYINT and the highest unsigned values; 18446744073709551615 does
    // not fit a signed 64-bit integer. The zero date needs an SQL mode that accepts it.
    db::executar(strConn(), "INSERT INTO tipos VALUES (-2147483648, -128, 1, 65535, 18446744073709551615, "
                            "'0001-01-01', '2026-03-02 07:08:09', '2026-12-31 23:59:58.045', '0000-00-00'), "
                            "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                            "(7, 0, 0, 0, 0, '9999-12-31', '1999-01-01 00:00:00', '2000-01-01 00:00:00.000', '2026-01-01')");
    const QString sql = "SELECT i, t, b, s, g, d, h, f, z FROM tipos";
    QList<QStringList> linhas;
    db::LeitorBlocos l(strConn(), sql, {}, 2);
    while (l.proxima()) {
        QStringList r;
        for (int c = 0; c < l.colunas(); ++c) r << (l.nulo(c) ? QStringLiteral("NULL") : l.texto(c));
        linhas << r;
    }
    // Dropped before the ASSERT, which would leave the test early and keep the table in the
    // session.
    db::executar(strConn(), "DROP TEMPORARY TABLE tipos");
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_EQ(linhas[0], (QStringList{"-2147483648", "-128", "1", "65535", "18446744073709551615", "0001-01-01",
                                      "2026-03-02 07:08:09", "2026-12-31 23:59:58.045", "0000-00-00"}));
    EXPECT_EQ(linhas[1], QStringList(9, "NULL"));
    EXPECT_EQ(linhas[2], (QStringList{"7", "0", "0", "0", "0", "9999-12-31", "1999-01-01 00:00:00",
                                      "2000-01-01 00:00:00.000", "2026-01-01"}));
}

TEST_F(LeituraBlocosTest, ValoresLigadosESemLinhas) {
    // The pattern holds a quote, which would end the literal if it were pasted into the SQL; only
    // one name contains it.
    db::LeitorBlocos l(strConn(), "SELECT nome FROM clientes WHERE nome LIKE ? ORDER BY nome", {QString("%'%")});
    ASSERT_TRUE(l.proxima());
    EXPECT_EQ(l.texto(0), "JOÃO D'ÁVILA");
    EXPECT_FALSE(l.proxima());
    db::LeitorBlocos vazio(strConn(), "SELECT nome FROM clientes WHERE cli_id > ?", {99});
    EXPECT_FALSE(vazio.proxima());
    // Closed: no more rows, and the connection goes on.
    db::LeitorBlocos fechado(strConn(), "SELECT nome FROM clientes");
    // Closed with all five rows still unread.
    fechado.fechar();
    EXPECT_FALSE(fechado.proxima());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM clientes").toInt(), 5);
}

TEST_F(LeituraBlocosTest, FalhaEhErro) {
    // The constructor itself throws, before any call to proxima().
    EXPECT_THROW(db::LeitorBlocos(strConn(), "SELECT coluna_que_nao_existe FROM clientes"), db::Erro);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM clientes").toInt(), 5);
}

}  // namespace
