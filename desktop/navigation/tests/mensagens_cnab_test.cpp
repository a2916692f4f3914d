/*
 * Checks storing, listing and deleting the message texts in mensagem_cnab, against a real
 * database. Messages go in through InsereMensagemCnab, which tells by its result whether the text
 * was kept, and are read back through ListaMensagensCnab. The last test also fills digitacao, to
 * show that titles hold their own copy of a text.
 */
#include "mensagens_cnab.h"
#include "nav_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class MensagensCnabTest : public NavegacaoBanco {
protected:
    // The tables are emptied before the base class tears down, while the fixture's database is
    // still in place. The tests count rows, so leftovers would break the next one.
    void TearDown() override {
        db::executar(quelvar::strConn, "DELETE FROM mensagem_cnab");
        db::executar(quelvar::strConn, "DELETE FROM digitacao");
        NavegacaoBanco::TearDown();
    }
    static QStringList textos() {
        QStringList r;
        for (const MensagemCnab& m : ListaMensagensCnab(quelvar::strConn)) r << m.mensagem;
        return r;
    }
};

// Length is counted in characters, not bytes: ABCDé is five characters, though six bytes in UTF-8,
// and is refused. Blanks count and are not trimmed, so six of them are stored and five are not.
TEST_F(MensagensCnabTest, OnlyTextsOfSixOrMoreCharactersAreStoredAsTyped) {
    const struct {
        const char* texto;
        bool guarda;
    } casos[] = {
        {"", false},          {"12345", false},  {"     ", false},         {"123456", true},
        {"      ", true},     {"Não protestar", true}, {"O'Brien; -- x", true}, {"ABCDé", false},
    };
    QStringList esperadas;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(InsereMensagemCnab(quelvar::strConn, t), c.guarda);
        if (c.guarda) esperadas << t;
    }
    // Both sides are sorted because the list arrives in the database's order, not in the order of
    // insertion.
    QStringList guardadas = textos();
    guardadas.sort();
    esperadas.sort();
    EXPECT_EQ(guardadas, esperadas);
}

TEST_F(MensagensCnabTest, ListIsInTheDatabasesTextOrderAndKeepsEveryCopy) {
    for (const char* t : {"Cobrar juros", "abater valor", "Baixar apos 30 dias", "COBRAR JUROS", "abater valor"})
        ASSERT_TRUE(InsereMensagemCnab(quelvar::strConn, t));
    const QStringList lista = textos();
    ASSERT_EQ(lista.size(), 5);
    // Case does not order: utf8mb4_general_ci.
    EXPECT_EQ(lista.mid(0, 3), (QStringList{"abater valor", "abater valor", "Baixar apos 30 dias"}));
    // These two are equal under the collation, so either may come first; a set avoids relying on
    // that order.
    EXPECT_EQ(QSet<QString>(lista.begin() + 3, lista.end()), (QSet<QString>{"Cobrar juros", "COBRAR JUROS"}));
    QSet<qint64> ids;
    for (const MensagemCnab& m : ListaMensagensCnab(quelvar::strConn)) ids.insert(m.id);
    EXPECT_EQ(ids.size(), 5);
}

TEST_F(MensagensCnabTest, DeletingAMessageLeavesTheTitlesThatUsedIt) {
    ASSERT_TRUE(InsereMensagemCnab(quelvar::strConn, "Protestar em 5 dias"));
    ASSERT_TRUE(InsereMensagemCnab(quelvar::strConn, "Nao receber apos vencimento"));
    db::executar(quelvar::strConn,
                 "INSERT INTO digitacao (vencimento, operacao_id, cli_id, CNAB_obs) VALUES ('2025-03-10', 1, 1, ?)",
                 {QString("Protestar em 5 dias")});
    const QList<MensagemCnab> antes = ListaMensagensCnab(quelvar::strConn);
    ASSERT_EQ(antes.size(), 2);
    // Picked by text, so the test does not depend on the order of the list.
    const qint64 id = antes[0].mensagem == "Protestar em 5 dias" ? antes[0].id : antes[1].id;
    ApagaMensagemCnab(quelvar::strConn, id);
    EXPECT_EQ(textos(), QStringList{"Nao receber apos vencimento"});
    // The title stores the text and not the message's id, so the deletion has nothing to change
    // there.
    EXPECT_EQ(db::escalar(quelvar::strConn, "SELECT CNAB_obs FROM digitacao").toString(), "Protestar em 5 dias");
    ApagaMensagemCnab(quelvar::strConn, id);  // already gone: nothing else goes
    EXPECT_EQ(textos().size(), 1);
}

}  // namespace
