// The database layer under a lost connection (server restart, network cut, idle time-out),
// imitated by killing the test connection from a second one.
#include "banco.h"
#include "banco_teste.h"

#include <gtest/gtest.h>

#include <limits>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

class ConexaoPerdidaTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        db::executar(strConn(), "DROP TABLE IF EXISTS teste_perda");
        db::executar(strConn(),
                     "CREATE TABLE teste_perda (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                     "nome VARCHAR(20) NOT NULL, valor DECIMAL(15,2) NULL)");
        db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('base')");
    }

    // A second workstation: its own cached connection on the same server and database.
    static QString outra() { return strConn() + "port=" + servidor().porta + ";"; }

    static void matarConexao() {
        const qlonglong id = db::escalar(strConn(), "SELECT CONNECTION_ID()").toLongLong();
        ASSERT_GT(id, 0);
        db::executar(outra(), "KILL ?", {id});
    }

    // Read from the second connection: what really is in the table.
    static int linhas(const QString& nome) {
        return db::escalar(outra(), "SELECT COUNT(*) FROM teste_perda WHERE nome = ?", {nome}).toInt();
    }

    // The next action works: a write is applied and a read sees it.
    static void proximaAcaoFunciona(const QString& nome) {
        EXPECT_EQ(db::executarComando(strConn(), "INSERT INTO teste_perda (nome) VALUES (?)", {nome}), 1);
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_perda WHERE nome = ?", {nome}).toInt(), 1);
        EXPECT_EQ(linhas(nome), 1);
    }
};

TEST_F(ConexaoPerdidaTest, AReadOutsideATransactionIsAnsweredByAFreshConnection) {
    matarConexao();
    // Either the right answer or an error; never "no row".
    QVariant v;
    try {
        v = db::escalar(strConn(), "SELECT COUNT(*) FROM teste_perda WHERE nome = 'base'");
    } catch (const db::Erro&) {
    }
    if (v.isValid()) {
        EXPECT_EQ(v.toInt(), 1);
    }
    proximaAcaoFunciona("depois");
}

TEST_F(ConexaoPerdidaTest, AWriteOutsideATransactionIsNeverReportedDoneUnlessWritten) {
    matarConexao();
    bool relatado = false;
    try {
        relatado = db::executarComando(strConn(), "INSERT INTO teste_perda (nome) VALUES ('escrita')") == 1;
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.conexaoPerdida()) << e.texto().toStdString();
    }
    EXPECT_EQ(linhas("escrita"), relatado ? 1 : 0);
    proximaAcaoFunciona("depois");
}

// A write the server applied before the connection died is reported as failed and never
// sent again (it would be written twice).
TEST_F(ConexaoPerdidaTest, AWriteAppliedBeforeTheLossIsNotRepeated) {
    db::executar(strConn(), "DROP PROCEDURE IF EXISTS grava_e_cai");
    db::executar(strConn(),
                 "CREATE PROCEDURE grava_e_cai() BEGIN INSERT INTO teste_perda (nome) VALUES ('aplicada'); "
                 "KILL CONNECTION_ID(); END");
    try {
        db::executar(strConn(), "CALL grava_e_cai()");
        ADD_FAILURE() << "the loss of the connection was not reported";
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.conexaoPerdida()) << e.texto().toStdString();
    }
    EXPECT_EQ(linhas("aplicada"), 1);
    proximaAcaoFunciona("depois");
}

// Where in the transaction the connection dies, and what the action does next.
struct CasoTransacao {
    const char* nome;
    bool matarAntesDoCommit;  // after every statement ran, just before the commit
};

class PerdaNaTransacao : public ConexaoPerdidaTest, public ::testing::WithParamInterface<CasoTransacao> {};

TEST_P(PerdaNaTransacao, RollsBackReportsAndTheNextActionReconnects) {
    const CasoTransacao c = GetParam();
    bool gravou = false;
    bool erro = false;
    try {
        db::Transacao t(strConn());
        db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t1')");
        if (!c.matarAntesDoCommit) {
            matarConexao();
            // The statements that follow fail, on the dead connection or a fresh one.
            try {
                db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t2')");
                FAIL() << "a write after the connection was lost inside a transaction";
            } catch (const db::Erro& e) {
                EXPECT_TRUE(e.conexaoPerdida()) << e.texto().toStdString();
            }
            // A caller that went on regardless writes nothing either, and reads fail too.
            EXPECT_THROW(db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t3')"), db::Erro);
            EXPECT_THROW(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_perda"), db::Erro);
            {
                db::Transacao interna(strConn());  // joins the broken one
                EXPECT_THROW(db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t4')"), db::Erro);
            }
        } else {
            db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t2')");
            matarConexao();
        }
        t.commit();
        gravou = true;
    } catch (const db::Erro&) {
        erro = true;
    }
    EXPECT_TRUE(erro);
    EXPECT_FALSE(gravou);
    for (const char* n : {"t1", "t2", "t3", "t4"}) EXPECT_EQ(linhas(n), 0) << n;
    proximaAcaoFunciona("depois");

    // And a whole transaction works again.
    {
        db::Transacao t(strConn());
        db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t5')");
        db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('t6')");
        t.commit();
    }
    EXPECT_EQ(linhas("t5"), 1);
    EXPECT_EQ(linhas("t6"), 1);
}

INSTANTIATE_TEST_SUITE_P(Pontos, PerdaNaTransacao,
                         ::testing::Values(CasoTransacao{"meio", false}, CasoTransacao{"commit", true}),
                         [](const auto& i) { return std::string(i.param.nome); });

// A transaction begun on a connection that died while idle starts on a fresh one.
TEST_F(ConexaoPerdidaTest, ATransactionBegunOnADeadConnectionStartsOnAFreshOne) {
    matarConexao();
    bool gravou = false;
    try {
        db::Transacao t(strConn());
        db::executar(strConn(), "INSERT INTO teste_perda (nome) VALUES ('inicio')");
        t.commit();
        gravou = true;
    } catch (const db::Erro&) {
    }
    EXPECT_EQ(linhas("inicio"), gravou ? 1 : 0);
    proximaAcaoFunciona("depois");
}

TEST_F(ConexaoPerdidaTest, NonFiniteNumbersAreRefusedNotStoredAsNull) {
    const double casos[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    for (double d : casos) {
        EXPECT_THROW(db::executar(strConn(), "INSERT INTO teste_perda (nome, valor) VALUES ('nf', ?)", {d}), db::Erro)
            << d;
        EXPECT_THROW(db::literalSql(QVariant(static_cast<float>(d))), db::Erro) << d;
    }
    EXPECT_EQ(linhas("nf"), 0);
}

}  // namespace
