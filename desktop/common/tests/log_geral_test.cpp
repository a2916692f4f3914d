/*
 * Checks the enciphered activity log against a MySQL test database: a test writes through
 * GravaLogGeral, then reads the rows back with plain SQL and deciphers them with the server's own
 * AES functions. The fixture sets the settings directory, the connection string and the
 * workstation name before a test writes, and clears them afterwards. The first tests cover the
 * keys, the length of the stored ciphers and failures. The last ones cover lines gathered in a
 * batch, which depend on grava() coming before the commit, and notices kept as rows without a
 * date.
 */
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "log_geral.h"
#include "registro.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

// Google Test builds a new fixture object for each test, so pasta_ is a fresh directory each time
// and keys saved by one test do not reach the next.
class LogGeralTest : public teste::BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(pasta_.isValid());
        qputenv("XDG_CONFIG_HOME", pasta_.filePath("config").toLocal8Bit());
        // The qualified name is the program's global string; the unqualified call is the fixture's
        // own function, which hides the global inside this class.
        quelvar::strConn = strConn();
        IDR_WORKSTATION = QStringLiteral("CAIXA-01");
    }
    // Runs even when a fatal assertion ended the test early, so the environment variable and the
    // two globals, which belong to the whole process, are not carried over.
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        IDR_WORKSTATION.clear();
        quelvar::strConn.clear();
    }

    // One row as stored, historico and user still in hexadecimal. With an empty table the id stays
    // 0, which the batch test can still use as a lower bound.
    struct Linha {
        qint64 id = 0;
        QString historico, user;
        QVariant dataTrans;
    };

    static Linha ultimaLinha() {
        // Ordered by id and not by date, because rows written within the same second carry equal
        // dates.
        QSqlQuery q = db::executar(
            strConn(), "SELECT log_geral_id, historico, `user`, data_trans FROM log_geral "
                       "ORDER BY log_geral_id DESC LIMIT 1");
        Linha l;
        if (q.next()) l = {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3)};
        return l;
    }

    // What the export reads back.
    static QVariant decifrar(const QString& hex, const QString& chave) {
        // AES_DECRYPT gives bytes, hence the cast to text. It gives NULL when the key or the data
        // does not yield valid padding, and the tests rely on that to tell that a cipher did not
        // open.
        return db::escalar(strConn(), "SELECT CAST(AES_DECRYPT(UNHEX(?), ?) AS CHAR)", {hex, chave});
    }

    QTemporaryDir pasta_;
};

TEST_F(LogGeralTest, DefaultKeysHaveFiveAndFourCharactersAndSettingsReplaceThem) {
    // Read before anything is saved, so these are the built-in keys; the fallback check at the end
    // compares with them.
    const ChavesLog padrao = ChavesLogGeral();
    EXPECT_EQ(padrao.historico.size(), 5);
    EXPECT_EQ(padrao.usuario.size(), 4);
    EXPECT_NE(padrao.historico, padrao.usuario);

    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveHistorico, "outra chave do texto");
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveUsuario, "outra do posto");
    EXPECT_EQ(ChavesLogGeral().historico, "outra chave do texto");
    EXPECT_EQ(ChavesLogGeral().usuario, "outra do posto");

    // An emptied value falls back to the built-in key rather than enciphering with "".
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveUsuario, "");
    // Each key falls back by itself: emptying this one leaves the other at its saved value.
    EXPECT_EQ(ChavesLogGeral().usuario, padrao.usuario);
    EXPECT_EQ(ChavesLogGeral().historico, "outra chave do texto");
}

// The replacement happens before enciphering, so it shows only in the deciphered text. A wrong AES
// key mostly gives NULL but can by chance leave valid padding, so the last check accepts either
// NULL or a different text.
TEST_F(LogGeralTest, RowDeciphersWithTheKeysAndApostrophesBecomeAsterisks) {
    struct Caso {
        const char* texto;
        const char* guardado;
    };
    // The last case mixes accents, a backslash, LIKE wildcards and a double quote: all of them
    // must come back unchanged, since only the apostrophe is replaced.
    const Caso casos[] = {
        {"Quelvar Inicializado no modulo Main OK", "Quelvar Inicializado no modulo Main OK"},
        {"Menu mnuclieFicha_Click", "Menu mnuclieFicha_Click"},
        {"UPDATE digitacao SET obs = 'x' WHERE id = 1", "UPDATE digitacao SET obs = *x* WHERE id = 1"},
        {"'", "*"},
        {"AUTO COMUNICAÇÃO A RECEBÍVEIS; \\ % _ \"", "AUTO COMUNICAÇÃO A RECEBÍVEIS; \\ % _ \""},
    };
    const ChavesLog chaves = ChavesLogGeral();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        GravaLogGeral(QString::fromUtf8(c.texto));
        const Linha l = ultimaLinha();
        EXPECT_EQ(decifrar(l.historico, chaves.historico).toString(), QString::fromUtf8(c.guardado));
        EXPECT_EQ(decifrar(l.user, chaves.usuario).toString(), "CAIXA-01");
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]+$").match(l.historico).hasMatch()) << l.historico.toStdString();
        EXPECT_TRUE(l.dataTrans.toDateTime().isValid());
        // The other key does not open it: each column has its own.
        EXPECT_TRUE(decifrar(l.historico, chaves.usuario).isNull() ||
                    decifrar(l.historico, chaves.usuario).toString() != QString::fromUtf8(c.guardado));
    }
}

// The apostrophe in this key must reach the cipher as it is. Starring it as in the texts would
// give a key that no longer opens the row.
TEST_F(LogGeralTest, KeysFromTheSettingsAreTheOnesUsed) {
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveHistorico, "k'1");
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveUsuario, "u2");
    GravaLogGeral("Processo Finalizado");
    const Linha l = ultimaLinha();
    EXPECT_EQ(decifrar(l.historico, "k'1").toString(), "Processo Finalizado");
    EXPECT_EQ(decifrar(l.user, "u2").toString(), "CAIXA-01");
}

// One action's lines all use the keys read when it began, even when the settings change
// meanwhile; the next action reads them again.
TEST_F(LogGeralTest, AnActionReadsTheKeysOnce) {
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveHistorico, "acao-1");
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveUsuario, "posto-1");
    {
        const ChavesLogDaAcao acao;
        // Saved while acao is alive. Without the keys it holds, the next line would be enciphered
        // with acao-2 and would not open with acao-1.
        SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveHistorico, "acao-2");
        GravaLogGeral("primeira linha");
        EXPECT_EQ(decifrar(ultimaLinha().historico, "acao-1").toString(), "primeira linha");
        {
            const ChavesLogDaAcao interna;  // joins the action
            GravaLogGeral("segunda linha");
            EXPECT_EQ(decifrar(ultimaLinha().historico, "acao-1").toString(), "segunda linha");
        }
        // Written after interna is destroyed: the end of a nested object must not release the keys
        // that the outer one still holds.
        GravaLogGeral("terceira linha");
        EXPECT_EQ(decifrar(ultimaLinha().historico, "acao-1").toString(), "terceira linha");
        EXPECT_EQ(decifrar(ultimaLinha().user, "posto-1").toString(), "CAIXA-01");
    }
    // With no action open the settings are read again, so the value saved halfway through the
    // block above takes effect here.
    GravaLogGeral("outra acao");
    EXPECT_EQ(decifrar(ultimaLinha().historico, "acao-2").toString(), "outra acao");
}

// The padding adds at least one byte, so a text that fills its blocks takes one more: 15 bytes fit
// one block and give 32 digits, 16 bytes need two and give 64. An empty text still writes a row
// with one block.
TEST_F(LogGeralTest, CipherLengthFollowsTheTextLength) {
    // n bytes encipher to 16 * (n div 16 + 1) bytes, two hex digits each.
    const struct {
        int tamanho;
        int digitos;
    } casos[] = {{0, 32}, {1, 32}, {15, 32}, {16, 64}, {31, 64}, {32, 96}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tamanho);
        GravaLogGeral(QString(c.tamanho, QLatin1Char('x')));
        EXPECT_EQ(ultimaLinha().historico.size(), c.digitos);
    }
}

TEST_F(LogGeralTest, WorkstationCipherIsCutTo45Digits) {
    const ChavesLog chaves = ChavesLogGeral();
    const struct {
        const char* nome;
        int digitos;
        bool decifra;
    } casos[] = {
        {"POSTO-123456789", 32, true},    // 15 characters, the longest computer name
        {"POSTO-1234567890", 45, false},  // 16 give 64 digits, cut to 45
        {"O'NEIL", 32, true},             // an apostrophe in the name is stored as it is
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Changed between writes without any other call, so the writer has to take the name afresh
        // for each line.
        IDR_WORKSTATION = QString::fromUtf8(c.nome);
        GravaLogGeral("Menu mnuCache_Click");
        const Linha l = ultimaLinha();
        EXPECT_EQ(l.user.size(), c.digitos);
        // The full cipher, worked out by the server. The same text and key give the same bytes
        // here, so the stored value must be a prefix of it, whether cut or whole.
        const QString inteiro =
            db::escalar(strConn(), "SELECT HEX(AES_ENCRYPT(?, ?))", {IDR_WORKSTATION, chaves.usuario}).toString();
        EXPECT_TRUE(inteiro.startsWith(l.user));
        if (c.decifra) {
            EXPECT_EQ(decifrar(l.user, chaves.usuario).toString(), IDR_WORKSTATION);
        } else {
            // 45 digits cannot make whole 16-byte blocks, so a cut name cannot be deciphered, not
            // even in part.
            EXPECT_TRUE(decifrar(l.user, chaves.usuario).isNull());
        }
    }
}

TEST_F(LogGeralTest, RowsOfTheSameSecondDifferOnlyByTheirId) {
    // NOW() pinned on the connection the log writes through.
    db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QStringLiteral("2024-05-17 10:20:30")});
    GravaLogGeral("Finalizando Quelvar");
    const Linha primeira = ultimaLinha();
    GravaLogGeral("Finalizando Quelvar");
    const Linha segunda = ultimaLinha();
    // The pinned time belongs to the session, so it is released before the checks; otherwise later
    // statements on this connection would keep the same NOW().
    db::executar(strConn(), "SET timestamp = DEFAULT");
    EXPECT_GT(segunda.id, primeira.id);
    EXPECT_EQ(primeira.dataTrans.toDateTime(), QDateTime(QDate(2024, 5, 17), QTime(10, 20, 30)));
    EXPECT_EQ(segunda.dataTrans, primeira.dataTrans);
    EXPECT_EQ(segunda.historico, primeira.historico);
    EXPECT_EQ(segunda.user, primeira.user);
}

// Both keys share the word SEGREDO, so one search finds either of them in the message, the SQL or
// what().
TEST_F(LogGeralTest, FailureReachesTheCallerWithoutTheKeys) {
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveHistorico, "SEGREDO-TEXTO");
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveUsuario, "SEGREDO-POSTO");
    // Moving the table away makes the insert fail on the server. It is moved back after the catch,
    // and the checks in between are EXPECT, which do not leave the test before that.
    db::executar(strConn(), "RENAME TABLE log_geral TO log_geral_fora");
    bool lancou = false;
    try {
        GravaLogGeral("Quelvar Inicializado no modulo Main OK");
    } catch (const db::Erro& e) {
        lancou = true;
        EXPECT_EQ(e.numero(), db::kErroProvedor);
        EXPECT_TRUE(e.texto().contains("log_geral")) << e.texto().toStdString();
        for (const QString& s : {e.texto(), e.sql(), QString::fromUtf8(e.what())})
            EXPECT_FALSE(s.contains("SEGREDO")) << s.toStdString();
    }
    db::executar(strConn(), "RENAME TABLE log_geral_fora TO log_geral");
    EXPECT_TRUE(lancou);
}

}  // namespace

// A batch keeps the lines of one action until grava(): written in their order within the
// action's transaction, gone with it when the action fails before grava().
TEST_F(LogGeralTest, BatchWritesItsLinesInOrderWithTheTransaction) {
    const ChavesLog chaves = ChavesLogGeral();
    // Rows up to this id are left out, so the test does not depend on the table being empty.
    const qint64 antes = ultimaLinha().id;
    auto linhasDepois = [&](qint64 id) {
        QStringList r;
        QSqlQuery q = db::executar(strConn(), "SELECT historico FROM log_geral WHERE log_geral_id > ? ORDER BY log_geral_id",
                                   {id});
        while (q.next()) r << decifrar(q.value(0).toString(), chaves.historico).toString();
        return r;
    };
    {
        db::Transacao tr(strConn());
        // Declared after the transaction, so it is destroyed first. From here on GravaLogGeral
        // only gathers lines, until this object's grava().
        LinhasLogEmLote lote;
        GravaLogGeral("Baixa 'A'");
        {
            LinhasLogEmLote interno;  // joins the outer batch
            GravaLogGeral("Baixa B");
            interno.grava();          // only the owner writes
        }
        // Rows inserted in an open transaction are visible on its own connection, so an unchanged
        // id shows that the inner grava() wrote nothing.
        EXPECT_EQ(ultimaLinha().id, antes);
        // More than one statement's worth, so the split keeps the order too.
        for (int i = 0; i < 501; ++i) GravaLogGeral(QStringLiteral("linha %1").arg(i));
        lote.grava();
        tr.commit();
    }
    const QStringList escritas = linhasDepois(antes);
    // Two lines from the two batches plus 501 from the loop. Fatal, because the indexes below need
    // that many entries.
    ASSERT_EQ(escritas.size(), 503);
    EXPECT_EQ(escritas[0], "Baixa *A*");
    EXPECT_EQ(escritas[1], "Baixa B");
    EXPECT_EQ(escritas[2], "linha 0");
    EXPECT_EQ(escritas[502], "linha 500");

    const qint64 meio = ultimaLinha().id;
    {
        db::Transacao tr(strConn());
        LinhasLogEmLote lote;
        GravaLogGeral("acao que falha");
        lote.grava();
        // No commit: the lines go with the transaction.
    }
    {
        // Destroyed without grava(), so its line is dropped, here with no transaction involved.
        LinhasLogEmLote lote;
        GravaLogGeral("nunca gravada");
    }
    EXPECT_TRUE(linhasDepois(meio).isEmpty());
    // Outside a batch each line is written at once again.
    GravaLogGeral("avulsa");
    EXPECT_EQ(linhasDepois(meio), QStringList{"avulsa"});
}

// A notice not yet seen is a line with no date, listed once however often it was kept (a
// step cut short keeps it again); seen, it is dated and reads as shown, and another notice
// stays unseen. A line with no date that is no such notice is left as it is.
TEST_F(LogGeralTest, ANoticeNotYetSeenIsKeptUndatedUntilSeen) {
    const ChavesLog chaves = ChavesLogGeral();
    // MAX over an empty table is NULL; COALESCE turns it into 0, so the later "greater than" still
    // selects the new rows.
    const qint64 antes = db::escalar(strConn(), "SELECT COALESCE(MAX(log_geral_id), 0) FROM log_geral").toLongLong();
    // Inserted directly and with the right key, so it deciphers well and lacks a date as notices
    // do. Only its text, without the notice prefix, sets it apart.
    db::executar(strConn(), "INSERT INTO log_geral (historico, `user`, data_trans) VALUES (HEX(AES_ENCRYPT(?, ?)), '', "
                            "NULL)",
                 {QStringLiteral("linha antiga sem data"), chaves.historico});
    EXPECT_EQ(AvisosNaoVistos(), QStringList());
    GravaAvisoNaoVisto(QStringLiteral("primeiro"));
    GravaAvisoNaoVisto(QStringLiteral("o de d'agora"));
    GravaAvisoNaoVisto(QStringLiteral("o de d'agora"));
    // Listed in the order first kept, and as stored, with the asterisk in place of the apostrophe.
    EXPECT_EQ(AvisosNaoVistos(), QStringList({QStringLiteral("primeiro"), QStringLiteral("o de d*agora")}));
    // Called with the apostrophe, as the caller knows the text; it must still match the rows kept
    // with an asterisk.
    AvisoVisto(QStringLiteral("o de d'agora"));
    EXPECT_EQ(AvisosNaoVistos(), QStringList({QStringLiteral("primeiro")}));
    QSqlQuery q = db::executar(strConn(), "SELECT CAST(AES_DECRYPT(UNHEX(historico), ?) AS CHAR), data_trans IS NULL FROM "
                                          "log_geral WHERE log_geral_id > ? ORDER BY log_geral_id",
                               {chaves.historico, antes});
    QStringList linhas;
    while (q.next()) linhas << q.value(0).toString() + (q.value(1).toInt() ? QStringLiteral(" | sem data") : QString());
    // Both copies of the repeated notice become shown with one call. If one stayed undated, the
    // notice would be listed again.
    EXPECT_EQ(linhas, QStringList({QStringLiteral("linha antiga sem data | sem data"),
                                   QStringLiteral("Aviso ainda não visto: primeiro | sem data"),
                                   QStringLiteral("Aviso mostrado: o de d*agora"), QStringLiteral("Aviso mostrado: o de d*agora")}));
}
