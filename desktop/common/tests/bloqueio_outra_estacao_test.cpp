// A statement kept waiting by another workstation's lock, or crossing it: told in the
// user's words, and the transaction it belonged to writes nothing, even when the caller
// catches the failure and goes on to commit.
#include "banco.h"
#include "banco_teste.h"
#include "estacao_teste.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>

#include "qt_gtest.h"

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::EstacaoTeste;

namespace {

class BloqueioOutraEstacaoTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        db::executar(strConn(), "DROP TABLE IF EXISTS bloqueio_teste");
        db::executar(strConn(), "CREATE TABLE bloqueio_teste (id INT NOT NULL PRIMARY KEY, v INT NOT NULL) ENGINE=InnoDB");
        db::executar(strConn(), "INSERT INTO bloqueio_teste VALUES (1, 0), (2, 0)");
    }
    void TearDown() override {
        db::executar(strConn(), "SET SESSION innodb_lock_wait_timeout = DEFAULT");
        db::executar(strConn(), "DROP TABLE IF EXISTS bloqueio_teste");
    }
    static qint64 linhas() { return db::escalar(strConn(), "SELECT COUNT(*) FROM bloqueio_teste").toLongLong(); }
};

TEST_F(BloqueioOutraEstacaoTest, ALockWaitTimeoutFailsTheWholeTransaction) {
    EstacaoTeste outra;
    std::optional<db::Transacao> dela;
    outra.executa([&] {
        dela.emplace(strConn());
        db::executar(strConn(), "SELECT id FROM bloqueio_teste WHERE id = 1 FOR UPDATE");
    });
    db::executar(strConn(), "SET SESSION innodb_lock_wait_timeout = 1");
    {
        db::Transacao t(strConn());
        db::executar(strConn(), "INSERT INTO bloqueio_teste VALUES (10, 1)");
        try {
            db::executar(strConn(), "UPDATE bloqueio_teste SET v = 1 WHERE id = 1");
            ADD_FAILURE() << "the update did not wait";
        } catch (const db::Erro& e) {
            EXPECT_TRUE(e.bloqueio());
            EXPECT_FALSE(e.conexaoPerdida());
            EXPECT_EQ(e.texto(), "Outra estação está gravando estes mesmos dados neste momento: nada foi gravado. "
                                 "Tente novamente.");
        }
        // The server undid the statement only; what goes on is refused, the commit too.
        try {
            db::executar(strConn(), "INSERT INTO bloqueio_teste VALUES (11, 1)");
            ADD_FAILURE() << "a statement after the conflict ran";
        } catch (const db::Erro& e) {
            EXPECT_TRUE(e.bloqueio());
        }
        try {
            t.commit();
            ADD_FAILURE() << "the transaction was committed";
        } catch (const db::Erro& e) {
            EXPECT_TRUE(e.bloqueio());
            EXPECT_EQ(e.texto(), db::kMsgBloqueioOutraEstacao);
        }
    }
    outra.executa([&] { dela.reset(); });
    EXPECT_EQ(linhas(), 2);
    // The next transaction on the connection goes through.
    db::Transacao t(strConn());
    db::executar(strConn(), "UPDATE bloqueio_teste SET v = 1 WHERE id = 1");
    t.commit();
    EXPECT_EQ(db::escalar(strConn(), "SELECT v FROM bloqueio_teste WHERE id = 1").toInt(), 1);
}

// Two workstations lock the same two rows in opposite orders: the server undoes one of
// them, which is told in the user's words; the other goes through.
TEST_F(BloqueioOutraEstacaoTest, ADeadlockIsToldInTheUsersWords) {
    EstacaoTeste a, b;
    const qint64 conexaoA = a.idConexao(strConn());
    std::optional<db::Transacao> ta, tb;
    a.executa([&] {
        ta.emplace(strConn());
        db::executar(strConn(), "UPDATE bloqueio_teste SET v = 1 WHERE id = 1");
    });
    b.executa([&] {
        tb.emplace(strConn());
        db::executar(strConn(), "UPDATE bloqueio_teste SET v = 2 WHERE id = 2");
    });
    std::optional<db::Erro> erroA, erroB;
    a.inicia([&] {
        try {
            db::executar(strConn(), "UPDATE bloqueio_teste SET v = 1 WHERE id = 2");
            ta->commit();
        } catch (const db::Erro& e) {
            erroA = e;
        }
        ta.reset();
    });
    // A waits for B's row before B asks for A's.
    for (int i = 0; i < 3000; ++i) {
        if (db::escalar(strConn(),
                        "SELECT COUNT(*) FROM information_schema.innodb_trx WHERE trx_mysql_thread_id = ? AND "
                        "trx_state = 'LOCK WAIT'",
                        {conexaoA})
                .toInt() > 0)
            break;
        QThread::msleep(10);
    }
    b.executa([&] {
        try {
            db::executar(strConn(), "UPDATE bloqueio_teste SET v = 2 WHERE id = 1");
            tb->commit();
        } catch (const db::Erro& e) {
            erroB = e;
        }
        tb.reset();
    });
    a.espera();
    ASSERT_NE(erroA.has_value(), erroB.has_value());
    const db::Erro& e = erroA ? *erroA : *erroB;
    EXPECT_TRUE(e.bloqueio());
    EXPECT_EQ(e.texto(), db::kMsgBloqueioOutraEstacao);
    // The one that went through set both rows; nothing of the other stayed.
    const int vencedor = erroA ? 2 : 1;
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM bloqueio_teste WHERE v = ?", {vencedor}).toInt(), 2);
}

}  // namespace
