// Protest of a title: what the window shows of it, the id text, and recording the
// protest (row and flag together, or nothing).
#include "protesto.h"

#include "titulos_operacao_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Checks the protest of a title: reading the id from text, loading the details shown, and storing
// the protest. GravaProtesto writes a protestos row and sets the flag on digitacao, so the tests
// read both sides back through the two helpers here. The protestos table is emptied before each
// test, which lets a test compare the full list of rows of a title.
class ProtestoTest : public TitulosOperacaoBanco {
protected:
    void SetUp() override {
        TitulosOperacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        executa("DELETE FROM protestos");
    }
    void TearDown() override {
        // A failed test can leave its trigger behind, and it would refuse every later update of
        // digitacao, so it goes before the base class cleans up.
        executa("DROP TRIGGER IF EXISTS recusa_protesto");
        TitulosOperacaoBanco::TearDown();
    }
    // The protestos rows of a title, oldest first: date, notary, note.
    static QList<QStringList> protestos(qint64 id) {
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT data_protesto, cartorio, observacao FROM protestos "
                                   "WHERE digitacao_id = ? ORDER BY protesto_id",
                                   {id});
        QList<QStringList> r;
        // Qt compares a null QString equal to an empty one, so a NULL note is turned into a
        // marker; otherwise a note stored as NULL would pass for an empty one.
        while (q.next())
            r << QStringList{q.value(0).toDate().toString(Qt::ISODate), q.value(1).toString(),
                             q.value(2).isNull() ? QStringLiteral("<NULL>") : q.value(2).toString()};
        return r;
    }
    static int flag(qint64 id) {
        return valor("SELECT protesto FROM digitacao WHERE digitacao_id = ?", {id}).toInt();
    }
};

TEST_F(ProtestoTest, ReadsTheIdText) {
    // The whole text must be a number: "12a" is not read as 12. The first id is above 2147483647,
    // the limit of a signed 32-bit integer.
    const QList<std::pair<QString, std::optional<qint64>>> casos = {
        {"3000000001", 3000000001LL}, {"7", 7}, {"", std::nullopt}, {"abc", std::nullopt},
        {"12a", std::nullopt},        {"1'; DROP TABLE x", std::nullopt}};
    for (const auto& [texto, id] : casos) EXPECT_EQ(IdProtesto(texto), id) << texto.toStdString();
}

TEST_F(ProtestoTest, LoadsDraweeDocumentAndClient) {
    struct Caso {
        const char* nome;
        qint64 id;
        std::optional<QStringList> esperado;  // sacado, docto, nome
    };
    // A title whose drawee has no row gives no details at all, the same answer as a title that
    // does not exist.
    const QList<Caso> casos = {
        {"title beyond 32 bits", kCheque, QStringList{"MERCADO DELTA LTDA", "CH-001", "DISTRIBUIDORA BETA S/A"}},
        {"other drawee", kOutros, QStringList{"PADARIA EPSILON LTDA", "NF-88", "DISTRIBUIDORA BETA S/A"}},
        {"no drawee row", kSemSacado, std::nullopt},
        {"no title", 12345, std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto d = CarregaDetalhesProtesto(strConn(), c.id);
        // A fatal check, because the comparison below dereferences the expected value whenever
        // details came back.
        ASSERT_EQ(d.has_value(), c.esperado.has_value()) << c.nome;
        if (d) {
            EXPECT_EQ((QStringList{d->sacado, d->docto, d->nome}), *c.esperado) << c.nome;
        }
    }
}

TEST_F(ProtestoTest, RecordsRowAndFlag) {
    struct Caso {
        const char* nome;
        qint64 id;
        Protesto p;
        QStringList linha;
    };
    // Apostrophes, a semicolon and a double dash must come back exactly as typed, which holds when
    // the texts are bound as parameters and not pasted into the SQL.
    const QList<Caso> casos = {
        {"apostrophes as typed", kCheque, {QDate(2026, 3, 10), "CARTÓRIO D'ÁVILA", "O'BRIEN; -- avisado"},
         {"2026-03-10", "CARTÓRIO D'ÁVILA", "O'BRIEN; -- avisado"}},
        {"empty note stays empty", kOutros, {QDate(2026, 12, 31), "2º OFÍCIO", ""}, {"2026-12-31", "2º OFÍCIO", ""}},
    };
    for (const Caso& c : casos) {
        GravaProtesto(strConn(), c.id, c.p);
        EXPECT_EQ(protestos(c.id), QList<QStringList>{c.linha}) << c.nome;
        EXPECT_EQ(flag(c.id), 1) << c.nome;
    }
    // Titles not protested keep their flag.
    EXPECT_EQ(flag(kSemEspecie), 0);
}

TEST_F(ProtestoTest, SecondProtestAddsARow) {
    GravaProtesto(strConn(), kCheque, {QDate(2026, 3, 10), "PRIMEIRO", "A"});
    // A second protest is added beside the first instead of replacing it, and the flag simply
    // stays 1.
    GravaProtesto(strConn(), kCheque, {QDate(2026, 4, 1), "SEGUNDO", "B"});
    EXPECT_EQ(protestos(kCheque),
              (QList<QStringList>{{"2026-03-10", "PRIMEIRO", "A"}, {"2026-04-01", "SEGUNDO", "B"}}));
    EXPECT_EQ(flag(kCheque), 1);
}

TEST_F(ProtestoTest, UnknownTitleStillGetsItsRow) {
    GravaProtesto(strConn(), 12345, {QDate(2026, 3, 10), "CARTORIO", ""});
    EXPECT_EQ(protestos(12345), (QList<QStringList>{{"2026-03-10", "CARTORIO", ""}}));
    // The flag update matches no title here. That is not treated as a failure, so the row stays
    // and no other title gets flagged.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE protesto = 1").toLongLong(), 0);
}

TEST_F(ProtestoTest, FailedFlagRollsBackTheRow) {
    // The trigger refuses updates of digitacao only, so inserting into protestos still works and
    // its row can vanish only by the rollback.
    executa("CREATE TRIGGER recusa_protesto BEFORE UPDATE ON digitacao FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'digitacao recusada'");
    EXPECT_THROW(GravaProtesto(strConn(), kCheque, {QDate(2026, 3, 10), "CARTORIO", "X"}), db::Erro);
    EXPECT_TRUE(protestos(kCheque).isEmpty());
    EXPECT_EQ(flag(kCheque), 0);
    // The connection is usable again afterwards.
    executa("DROP TRIGGER recusa_protesto");
    GravaProtesto(strConn(), kCheque, {QDate(2026, 3, 10), "CARTORIO", "X"});
    // One row, not two: the refused attempt left nothing that this commit could carry along.
    EXPECT_EQ(protestos(kCheque).size(), 1);
}

}  // namespace
