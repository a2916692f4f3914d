/*
 * Tests the client picker: what Enter does in the document box, the check of the document, the
 * search statement and the quick creation of a client. The first three need no database and
 * compare plain return values. The creation tests run on CadastradosBanco, which empties the
 * client tables and fixes the session's clock before each test, so row counts and the registration
 * time can be compared exactly.
 */
#include "cadastrados.h"

#include "banco.h"
#include "banco_teste.h"
#include "qt_gtest.h"

#include <QDateTime>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

// The length of the document decides first. Up to 10 characters the rows reload; 11 and 14
// validate even with an empty name; 12, 13, 15 and 19 do nothing. At 18 the name decides as well:
// "ALFAS" with five letters validates, "ALFA" with four does not.
TEST(Cadastrados, WhatEnterInTheDocumentBoxDoes) {
    struct Caso {
        QString documento, nome;
        EnterDocumento acao;
    };
    const Caso casos[] = {
        {"", "ALFA", EnterDocumento::Recarrega},
        {"1234567890", "ALFA", EnterDocumento::Recarrega},
        {"12345678909", "", EnterDocumento::Valida},
        {"11444777000161", "", EnterDocumento::Valida},
        {"123456789012345678", "ALFAS", EnterDocumento::Valida},
        {"123456789012345678", "ALFA", EnterDocumento::Nada},
        {"123456789012", "ALFA", EnterDocumento::Nada},
        {"1234567890123", "ALFA", EnterDocumento::Nada},
        {"123456789012345", "ALFA", EnterDocumento::Nada},
        {"1234567890123456789", "ALFAS", EnterDocumento::Nada},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.documento + "/" + c.nome).toStdString());
        EXPECT_EQ(AcaoEnterDocumento(c.documento, c.nome), c.acao);
    }
}

// Punctuation is not stripped, so the CNPJ that passes as bare digits fails in its masked form.
// The last CPF differs from the first by its final check digit alone: 529982247 gives 25, not 24.
TEST(Cadastrados, TheValidationTakesTheDocumentUnchanged) {
    EXPECT_TRUE(DocumentoCadastroValido("52998224725"));
    EXPECT_TRUE(DocumentoCadastroValido("11444777000161"));
    EXPECT_FALSE(DocumentoCadastroValido("11.444.777/0001-61"));
    EXPECT_FALSE(DocumentoCadastroValido("52998224724"));
}

// One letter searches names that start with it ("A%"), two search anywhere in the name ("%AL%"). A
// document of two digits takes precedence over the name and is searched with the stored leading 1,
// so "52" becomes "%152%". A single digit leaves no WHERE at all, and the name typed is ignored
// too.
TEST(Cadastrados, SearchStatementsCarryThePickersHints) {
    const QString p = "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS  * From clientes ";
    struct Caso {
        QString documento, texto, sql;
        QVariantList valores;
    };
    const Caso casos[] = {
        {"", "AL", p + "WHERE nome LIKE ? ORDER BY nome limit 1000", {"%AL%"}},
        {"", "A", p + "WHERE nome LIKE ? ORDER BY nome limit 1000", {"A%"}},
        {"9", "AL", p + "ORDER BY nome limit 1000", {}},
        {"52", "AL", p + "WHERE cpf_cnpj LIKE ? ORDER BY cpf_cnpj limit 1000", {"%152%"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.documento + "/" + c.texto).toStdString());
        const auto q = MontaConsultaBusca(TabelaCadastrados(), c.documento, c.texto);
        ASSERT_TRUE(q.has_value());
        EXPECT_EQ(q->sql, c.sql);
        EXPECT_EQ(q->valores, c.valores);
    }
    // The apostrophe has to appear in the question as typed, not doubled as in an SQL literal.
    EXPECT_EQ(PerguntaCadastroRapido("D'ÁVILA"), "Deseja Cadastrar o Cliente D'ÁVILA?");
}

class CadastradosBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // The tables that refer to a client by cli_id are emptied before clientes itself.
        for (const char* t : {"cli_dados_fiador", "cli_dados", "clientes"})
            db::executar(strConn(), QString("DELETE FROM %1").arg(t));
        // In MySQL this fixes NOW() for the current session, which lets the test expect
        // data_cadastro to the second.
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30))});
    }
    // Lets the session's clock run again, so the fixed time does not reach later statements on the
    // same connection.
    void TearDown() override { db::executar(strConn(), "SET timestamp = DEFAULT"); }
    qint64 conta(const char* tabela) {
        // A table name cannot be a bound value, hence the arg() into the text.
        return db::escalar(strConn(), QString("SELECT COUNT(*) FROM %1").arg(tabela)).toLongLong();
    }
};

TEST_F(CadastradosBanco, QuickCreationWritesTheThreeRowsOfTheNewClient) {
    struct Caso {
        QString nome, documento;
        QString gravado;
    };
    // The stored document is a 1 followed by the digits, so an empty document is stored as "1" and
    // not as an empty value.
    const Caso casos[] = {
        {"NOVA D'ÁVILA LTDA", "11444777000161", "111444777000161"},
        {"SEM DOCUMENTO", "", "1"},
        {"PESSOA", "52998224725", "152998224725"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        const qint64 id = CadastraClienteRapido(strConn(), c.nome, c.documento);
        ASSERT_GT(id, 0);
        // Inner joins on the three tables: a row comes back only if clientes, cli_dados and
        // cli_dados_fiador all received the new id. The second next() below rules out duplicates.
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT c.nome, c.cpf_cnpj, d.data_cadastro, f.cli_id FROM clientes c JOIN cli_dados d "
                                   "ON d.cli_id = c.cli_id JOIN cli_dados_fiador f ON f.cli_id = c.cli_id WHERE c.cli_id = ?",
                                   {id});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), c.nome);
        EXPECT_EQ(q.value(1).toString(), c.gravado);
        EXPECT_EQ(q.value(2).toDateTime(), QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)));
        EXPECT_FALSE(q.next());
    }
    EXPECT_EQ(conta("clientes"), 3);
    EXPECT_EQ(conta("cli_dados"), 3);
    EXPECT_EQ(conta("cli_dados_fiador"), 3);
    // The lookup takes the document without its leading 1, although the column holds
    // 111444777000161.
    EXPECT_TRUE(ClienteComDocumento(strConn(), "11444777000161"));
    EXPECT_FALSE(ClienteComDocumento(strConn(), "11222333000181"));
}

// The three inserts stand or fall together: an error in the last one must also undo the rows
// already written to clientes and cli_dados.
TEST_F(CadastradosBanco, AFailingInsertLeavesNoRowAtAll) {
    // The guarantor row of the next client already exists, so the last insert fails.
    db::executar(strConn(), "ALTER TABLE clientes AUTO_INCREMENT = 4000000100");
    // Takes the id that the counter will hand out next. It is beyond a 32-bit int, so it is bound
    // as qlonglong. This row is the one still counted at the end.
    db::executar(strConn(), "INSERT INTO cli_dados_fiador (cli_id) VALUES (?)", {qlonglong(4000000100)});
    EXPECT_THROW(CadastraClienteRapido(strConn(), "FALHA", "11444777000161"), db::Erro);
    EXPECT_EQ(conta("clientes"), 0);
    EXPECT_EQ(conta("cli_dados"), 0);
    EXPECT_EQ(conta("cli_dados_fiador"), 1);
    // A document that does not fit the column fails at the first insert.
    EXPECT_THROW(CadastraClienteRapido(strConn(), "LONGO", "1234567890123456789012"), db::Erro);
    EXPECT_EQ(conta("clientes"), 0);
}

}  // namespace
