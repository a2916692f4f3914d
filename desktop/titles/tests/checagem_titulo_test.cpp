// A title's checklist: loading it with or without its rows, inserting and updating it.
#include "checagem_titulo.h"

#include "titulos_operacao_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

using ChecagemTituloTest = TitulosOperacaoBanco;

// Puts the four texts in the order the expected lists of the loading test use, drawee first, so
// one comparison covers them all.
QStringList textos(const ChecagemTitulo& c) { return {c.sacado, c.nome_pessoa, c.telefone_pessoa, c.historico_banco}; }
// Same order as the six check columns linhaGravada selects, so expected lists read alike in the
// loading and saving tests.
QList<qint16> marcas(const ChecagemTitulo& c) {
    return {c.nota_fiscal_original, c.nota_fiscal_xerox, c.canhoto_original,
            c.porte_documento,      c.notificacao,       c.restritivo};
}

// The stored row of a title: the three texts and the six checks, in ChecagemTitulo's order.
QVariantList linhaGravada(qint64 id) {
    // Reads through the global quelvar::strConn, while the tests hand strConn() to the functions
    // they exercise; both must reach the same database for a saved row to be found here.
    QSqlQuery q = db::executar(quelvar::strConn,
                               "SELECT nome_pessoa, telefone_pessoa, historico_banco, nota_fiscal_original, "
                               "nota_fiscal_xerox, canhoto_original, porte_documento, notificacao, restritivo "
                               "FROM checagem WHERE digitacao_id = ?",
                               {id});
    // Stays empty when the title has no row, so a comparison with nine expected values fails
    // instead of reading from an invalid record.
    QVariantList r;
    // Columns 0 to 2 are read as text and 3 to 8 as integers. A NULL therefore comes back as "" or
    // 0 and cannot be told from a stored blank.
    if (q.next())
        for (int i = 0; i < 9; ++i) r << (i < 3 ? QVariant(q.value(i).toString()) : QVariant(q.value(i).toInt()));
    return r;
}

TEST_F(ChecagemTituloTest, LoadsWhatExistsAndEmptiesWhatDoesNot) {
    // No drawee is stored here, so the name expected for this title has to come from outside the
    // checklist row.
    executa("INSERT INTO checagem (digitacao_id, nome_pessoa, telefone_pessoa, historico_banco, nota_fiscal_original, "
            "nota_fiscal_xerox, canhoto_original, porte_documento, notificacao, restritivo) "
            "VALUES (?, 'ANA', '(11) 5555-0000', 'CONFIRMOU', 1, 0, 1, 0, 1, 0)",
            {kOutros});
    // The single 1 in restritivo proves the row was read: with it at 0, the result would look the
    // same as having no row.
    executa("INSERT INTO checagem (digitacao_id, nome_pessoa, nota_fiscal_original, nota_fiscal_xerox, "
            "canhoto_original, porte_documento, notificacao, restritivo) "
            "VALUES (?, NULL, NULL, NULL, NULL, NULL, NULL, 1)",
            {kSemSacado});
    struct Caso {
        const char* nome;
        qint64 id;
        QStringList textos;
        QList<qint16> marcas;
    };
    const QList<Caso> casos = {
        {"stored row", kOutros, {"PADARIA EPSILON LTDA", "ANA", "(11) 5555-0000", "CONFIRMOU"}, {1, 0, 1, 0, 1, 0}},
        {"no checklist row", kCheque, {"MERCADO DELTA LTDA", "", "", ""}, {0, 0, 0, 0, 0, 0}},
        {"nulls, no drawee row", kSemSacado, {"", "", "", ""}, {0, 0, 0, 0, 0, 1}},
    };
    for (const Caso& c : casos) {
        const auto lido = CarregaChecagem(strConn(), c.id);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(lido.has_value()) << c.nome;
        EXPECT_EQ(textos(*lido), c.textos) << c.nome;
        EXPECT_EQ(marcas(*lido), c.marcas) << c.nome;
    }
    // An unknown id yields no value at all, unlike an existing title without a checklist, which
    // yields a blank one.
    EXPECT_FALSE(CarregaChecagem(strConn(), 12345).has_value());
}

TEST_F(ChecagemTituloTest, InsertsOnceThenRewritesEveryColumn) {
    ChecagemTitulo c;
    c.sacado = "NOT WRITTEN";
    // The accents and the apostrophe must survive the round trip; an apostrophe pasted into the
    // SQL text would end the literal.
    c.nome_pessoa = "JOÃO D'ÁVILA";
    c.telefone_pessoa = "(11) 91234-5678";
    c.historico_banco = QString(50, u'X');
    c.nota_fiscal_original = 1;
    c.porte_documento = 1;
    c.restritivo = 1;
    EXPECT_EQ(GravaChecagem(strConn(), kCheque, c), GravacaoChecagem::Inserida);
    EXPECT_EQ(linhaGravada(kCheque), (QVariantList{"JOÃO D'ÁVILA", "(11) 91234-5678", QString(50, u'X'), 1, 0, 0, 1,
                                                   0, 1}));

    // Cleared texts and flipped checks all go back.
    ChecagemTitulo d;
    // The checks go from 1,0,0,1,0,1 to the exact opposite, 0,1,1,0,1,0, so a column left out of
    // the update would keep its old value and show.
    d.nota_fiscal_xerox = 1;
    d.canhoto_original = 1;
    d.notificacao = 1;
    EXPECT_EQ(GravaChecagem(strConn(), kCheque, d), GravacaoChecagem::Atualizada);
    EXPECT_EQ(linhaGravada(kCheque), (QVariantList{"", "", "", 0, 1, 1, 0, 1, 0}));
    // Counts the whole table: the second save changed the row in place and added none.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM checagem").toLongLong(), 1);
    // The insert writes no document number.
    EXPECT_TRUE(valor("SELECT cnpj_cpf FROM checagem WHERE digitacao_id = ?", {kCheque}).isNull());
}

TEST_F(ChecagemTituloTest, AnIdWithoutTitleStillGetsARow) {
    // Inserting depends on there being no checklist row, not on the title existing.
    EXPECT_EQ(GravaChecagem(strConn(), 12345, ChecagemTitulo{}), GravacaoChecagem::Inserida);
    EXPECT_EQ(linhaGravada(12345), (QVariantList{"", "", "", 0, 0, 0, 0, 0, 0}));
}

}  // namespace
