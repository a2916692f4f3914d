/*
 * Runs the database layer against a test server, and checks the statement and connection texts it
 * builds without one. The server tests share a fixture that recreates teste_banco each time, so
 * they can count rows without filtering out those of another test. Values go in through "?"
 * placeholders in db::executar and come back through a query or db::escalar, so both directions
 * are tested together. Failures are expected as db::Erro, and a db::Transacao is judged by the
 * rows left after its scope ends.
 */
#include "banco.h"
#include "banco_teste.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

class BancoTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // This class has no TearDown of its own, so the table of the previous test may still
        // exist. Dropping it also discards the longo column that one test adds.
        db::executar(strConn(), "DROP TABLE IF EXISTS teste_banco");
        db::executar(strConn(),
                     "CREATE TABLE teste_banco (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
                     "nome VARCHAR(50), quando DATE NULL, valor DECIMAL(15,4) NULL, n INT NULL)");
    }
};

TEST_F(BancoTest, BoundValuesRoundTripTextsDatesAndNulls) {
    // An apostrophe, a backslash, double quotes, a comment marker and a semicolon: pasted in
    // unescaped, they would break the statement or cut it short.
    const QString nome = QString::fromUtf8("D'ÁVILA \\ \"São\" -- ;");
    db::executar(strConn(), "INSERT INTO teste_banco (nome, quando, valor, n) VALUES (?, ?, ?, ?)",
                 {nome, QDate(2026, 12, 31), 1234.5, db::inteiroOuNulo("")});
    // AUTO_INCREMENT numbers start at 1, so zero would mean that no id was obtained.
    const qint64 id = db::ultimoId(strConn());
    EXPECT_GT(id, 0);
    QSqlQuery q = db::executar(strConn(), "SELECT nome, quando, valor, n FROM teste_banco WHERE id = ?", {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), nome);
    EXPECT_EQ(q.value(1).toDate(), QDate(2026, 12, 31));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1234.5);
    EXPECT_TRUE(q.value(3).isNull());

    // An invalid QDate bound directly becomes the text '', which a strict server refuses for a
    // DATE column; dataOuNulo turns it into NULL. The row held a date until now, so reading NULL
    // proves the update.
    db::executar(strConn(), "UPDATE teste_banco SET quando = ? WHERE id = ?", {db::dataOuNulo(QDate()), id});
    EXPECT_TRUE(db::escalar(strConn(), "SELECT quando FROM teste_banco WHERE id = ?", {id}).isNull());
}

TEST_F(BancoTest, SessionIsStrictAndErrorsCarryTheServerText) {
    const QString modo = db::escalar(strConn(), "SELECT @@SESSION.sql_mode").toString();
    EXPECT_TRUE(modo.contains("STRICT_TRANS_TABLES")) << modo.toStdString();
    // With ONLY_FULL_GROUP_BY on, the server would refuse queries that select columns neither
    // grouped nor aggregated.
    EXPECT_FALSE(modo.contains("ONLY_FULL_GROUP_BY"));
    try {
        // Outside strict mode the server would store 0 here and only warn.
        db::executar(strConn(), "INSERT INTO teste_banco (n) VALUES ('')");
        // FAIL() returns from the test instead of throwing, so the catch below does not swallow
        // it.
        FAIL() << "strict mode should refuse an empty integer";
    } catch (const db::Erro& e) {
        EXPECT_EQ(e.numero(), db::kErroProvedor);
        EXPECT_TRUE(e.texto().contains("Incorrect integer value")) << e.texto().toStdString();
    }
    try {
        db::executar(strConn(), "SELECT * FROM tabela_que_nao_existe");
        FAIL();
    } catch (const db::Erro& e) {
        EXPECT_TRUE(e.texto().contains("tabela_que_nao_existe")) << e.texto().toStdString();
    }
}

TEST_F(BancoTest, TransactionRollsBackUnlessCommitted) {
    {
        db::Transacao t(strConn());
        db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {"a"});
        db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {"b"});
    }
    // Read on the same connection, which would see its own uncommitted rows; zero therefore means
    // a real rollback, not mere isolation.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_banco").toInt(), 0);
    {
        db::Transacao t(strConn());
        db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {"a"});
        {
            // MySQL has no nested transactions: a second START TRANSACTION would silently commit
            // the outer one, so the inner object must not send its own.
            db::Transacao interna(strConn());  // joins the outer one
            db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {"b"});
            interna.commit();
        }
        t.commit();
    }
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_banco").toInt(), 2);
}

TEST_F(BancoTest, LostConnectionIsReopened) {
    const qlonglong antes = db::escalar(strConn(), "SELECT CONNECTION_ID()").toLongLong();
    // Kill our own connection from a second one.
    const QString outra = strConn() + "port=" + servidor().porta + ";";
    // The added port makes a different connection string and so a second connection; the one under
    // test is then cut from outside, as a server restart would do.
    db::executar(outra, "KILL ?", {antes});
    // A read outside a transaction can be sent again without harm, so the caller gets an answer
    // and no exception. The new id shows that another session gave it.
    const qlonglong depois = db::escalar(strConn(), "SELECT CONNECTION_ID()").toLongLong();
    EXPECT_NE(antes, depois);
}

TEST_F(BancoTest, BoundTextsCompareAsTextsAndCannotChangeTheStatement) {
    db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?), (?)", {"Empresa Alfa", "x' OR '1'='1"});
    // Case-insensitive collation, as the searches expect.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_banco WHERE nome LIKE ?", {"EMPR%"}).toInt(), 1);
    // If the apostrophe ended the text, the condition would become true for both rows and the
    // count would be 2.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_banco WHERE nome = ?", {"x' OR '1'='1"}).toInt(), 1);
    // LENGTH counts bytes: 3 for "abc" in UTF-8, but 6 if it arrived as UTF-16.
    EXPECT_EQ(db::escalar(strConn(), "SELECT LENGTH(?)", {"abc"}).toInt(), 3);
    // A "?" inside a quoted text is not a placeholder.
    EXPECT_EQ(db::escalar(strConn(), "SELECT CONCAT('a?', ?)", {"b"}).toString(), "a?b");
}

// Too few and too many values are both refused, so a miscounted list never reaches the server.
// Only an empty QVariant becomes NULL; null texts, dates and byte arrays become ''.
TEST(BancoTexto, PlaceholdersNeedExactlyTheirValues) {
    EXPECT_THROW(db::comValores("SELECT ?, ?", {1}), db::Erro);
    EXPECT_THROW(db::comValores("SELECT ?", {1, 2}), db::Erro);
    EXPECT_EQ(db::comValores("SELECT ?, ?, ?, ?", {QVariant(), qlonglong(-5), QDate(2026, 1, 2), true}),
              "SELECT NULL, -5, '2026-01-02', 1");
    // Each kind of value as the statement gets it; quoted texts and names keep their "?".
    const struct {
        QVariant valor;
        // Texts travel as hexadecimal UTF-8, so nothing in them needs escaping: a'é is 61, 27 and
        // c3a9. Years are padded to four digits, as in 0987.
        const char* literal;
    } casos[] = {
        {QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)), "'2026-03-04 05:06:07'"},
        {QTime(23, 59, 1), "'23:59:01'"},
        {QDate(987, 6, 5), "'0987-06-05'"},
        {QDate(), "''"},
        {QDateTime(), "''"},
        {QByteArray("\x01\xff"), "X'01ff'"},
        {QByteArray(), "''"},
        {QStringLiteral("a'é"), "_utf8mb4 X'6127c3a9'"},
        {QString(), "''"},
        {2.5, "2.5"},
        {quint64(18446744073709551615ULL), "18446744073709551615"},
    };
    // Only the third item is a placeholder. The escaped apostrophe in the first must not end the
    // quoted text, or the "?" after it would count as a second placeholder and the call would
    // throw.
    for (const auto& c : casos)
        EXPECT_EQ(db::comValores("SELECT '?\\'?', `a?`, ?, \"?\"", {c.valor}),
                  QStringLiteral("SELECT '?\\'?', `a?`, ") + QLatin1String(c.literal) + QStringLiteral(", \"?\""))
            << c.literal;
}

TEST(BancoTexto, LikeEscapingAndConnectionString) {
    // Backslash is the LIKE escape character, so it is doubled itself, while % and _ get one in
    // front.
    EXPECT_EQ(db::escaparLike("50%_a\\b"), "50\\%\\_a\\\\b");
    EXPECT_EQ(db::normalizarConexao("DRIVER={MySQL};Server=x;OPTION=3;"), "DRIVER={MySQL};Server=x;OPTION=3");
    EXPECT_EQ(db::normalizarConexao("DSN=abc"), "abc");
}

}  // namespace

namespace {

// The ODBC driver miscounts the length of texts with Ø Ù Ú Û (and other characters whose
// UTF-16 low byte looks like a surrogate); the layer reads them whole, names as well as
// long observations.
TEST_F(BancoTest, TextsWithCharactersTheDriverMiscountsComeBackWhole) {
    db::executar(strConn(), "ALTER TABLE teste_banco ADD COLUMN longo MEDIUMTEXT NULL");
    // Ø Ù Ú Û are U+00D8 to U+00DB and ǘ is U+01D8: their low bytes equal the high bytes of
    // leading surrogates.
    const QString curto = QString::fromUtf8("ARAÚJO ØÙÚÛ ǘ fim");
    // Each round adds 15 characters, so the loop stops at 10005 and the closing word makes 10008.
    // That word at the very end reveals a lost tail.
    QString longo;
    while (longo.size() < 10000) longo += QString::fromUtf8("ÚÚ JOSÉ ARAÚJO ");
    longo += QStringLiteral("fim");
    db::executar(strConn(), "INSERT INTO teste_banco (nome, longo) VALUES (?, ?)", {curto, longo});
    const qint64 id = db::ultimoId(strConn());
    // The third column is an expression with no table column behind it, so the reading must not
    // depend on the table's definition.
    QSqlQuery q = db::executar(strConn(), "SELECT nome, longo, CONCAT(nome, '!') FROM teste_banco WHERE id = ?", {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), curto);
    EXPECT_EQ(q.value(2).toString(), curto + u'!');
    const QString lido = q.value(1).toString();
    EXPECT_EQ(lido.size(), longo.size());
    // EXPECT_TRUE keeps a mismatch from printing both long texts.
    EXPECT_TRUE(lido == longo);
}

}  // namespace

namespace {

// Typed text goes in without NUL characters or unpaired surrogates and comes back whole;
// a text cut to its column keeps whole characters.
TEST_F(BancoTest, TextsAreStoredWithoutNulOrLoneSurrogatesAndCutByWholeCharacters) {
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
    // In the fourth case the surrogates stand in reversed order, so both go, and the one next to
    // the emoji must not take half of it along.
    struct Caso {
        QString digitado, guardado;
    } casos[] = {
        {QString("ab") + QChar(0) + "cd", "abcd"},
        {QString("x") + QChar(0xD800) + "y", "xy"},
        {QString("x") + QChar(0xDC00), "x"},
        {QString(QChar(0xDC00)) + QChar(0xD800) + emoji + "!", emoji + "!"},
        {QString::fromUtf8("São ") + emoji + emoji, QString::fromUtf8("São ") + emoji + emoji},
    };
    for (const Caso& c : casos) {
        db::executar(strConn(), "DELETE FROM teste_banco");
        db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {c.digitado});
        EXPECT_EQ(db::escalar(strConn(), "SELECT nome FROM teste_banco").toString(), c.guardado);
        // Both sides count characters, not UTF-16 units: "São " with two emojis is 6 characters
        // but 8 units.
        EXPECT_EQ(db::escalar(strConn(), "SELECT CHAR_LENGTH(nome) FROM teste_banco").toInt(),
                  c.guardado.toUcs4().size());
        // The search value is cleaned just like the stored one, so the text as typed still finds
        // its row.
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM teste_banco WHERE nome = ?", {c.digitado}).toInt(), 1);
    }

    // 50 characters fit the column: 49 letters and an emoji, not 49 letters and half a pair.
    const QString longo = QString(49, QChar('a')) + emoji + emoji;
    // The limit counts characters: longo has 51 in 53 units, and the cut text has 50 in 51 units.
    const QString cortado = db::cortarTexto(longo, 50);
    EXPECT_EQ(cortado, QString(49, QChar('a')) + emoji);
    EXPECT_EQ(db::cortarTexto(QString(60, QChar('b')), 50), QString(50, QChar('b')));
    EXPECT_EQ(db::cortarTexto(emoji + emoji, 1), emoji);
    EXPECT_EQ(db::cortarTexto("abc", 0), "");
    db::executar(strConn(), "DELETE FROM teste_banco");
    db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {cortado});
    EXPECT_EQ(db::escalar(strConn(), "SELECT nome FROM teste_banco").toString(), cortado);
    // Uncut, the strict server refuses it.
    EXPECT_THROW(db::executar(strConn(), "INSERT INTO teste_banco (nome) VALUES (?)", {longo}), db::Erro);
}

}  // namespace
