/*
 * Checks the change of a client's name and document against a test database: which document texts
 * pass, what is loaded, and what is written back. The fixture leaves one known row in clientes
 * before each test, and linha() reads that row directly, without the routines under test. The
 * document has two forms here: bare digits when loaded, and a stored number with a 1 in front of
 * those digits.
 */
#include "altera_cliente.h"

#include "banco.h"
#include "banco_teste.h"
#include "qt_gtest.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace quelvar;
using quelvar::teste::BancoTeste;

namespace {

TEST(AlteraClienteDocumento, OnlyTheDigitsReachTheValidators) {
    struct Caso {
        QString texto;
        bool valido;
    };
    const Caso casos[] = {
        {"11222333000181", true},       // CNPJ
        {"11.222.333/0001-81", true},   // the same, with its punctuation
        {"12345678909", true},          // CPF
        {"123.456.789-09", true},
        {"11222338", true},             // CNPJ root with its modulus-10 digit
        {"11222333", false},
        {"11222333000182", false},      // wrong check digit
        {"12345678900", false},
        {"1122233300018A", false},      // a letter is never dropped
        {"123 456 789 09", false},      // nor a blank inside
        {"", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(DocumentoCliAlteraValido(c.texto), c.valido);
    }
}

class AlteraClienteBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        db::executar(strConn(), "DELETE FROM clientes");
        // The id is above 2147483647, so a signed 32-bit id anywhere on the way would miss the
        // row. The document is 1 followed by the 14 CNPJ digits.
        db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                     {qlonglong(4000000007), "ANTIGA LTDA", qulonglong(111222333000181)});
    }
    // A missing row gives an empty list, which fails the comparison with the expected pair.
    QVariantList linha() {
        QSqlQuery q = db::executar(strConn(), "SELECT nome, cpf_cnpj FROM clientes WHERE cli_id = 4000000007");
        if (!q.next()) return {};
        return {q.value(0).toString(), q.value(1).toString()};
    }
};

TEST_F(AlteraClienteBanco, LoadsTheNameAndTheBareDigits) {
    const DadosCliAltera d = CarregaCliAltera(strConn(), 4000000007);
    EXPECT_TRUE(d.achado);
    EXPECT_EQ(d.nome, "ANTIGA LTDA");
    EXPECT_EQ(d.documento, "11222333000181");
    EXPECT_TRUE(DocumentoCliAlteraValido(d.documento));
    EXPECT_FALSE(CarregaCliAltera(strConn(), 5).achado);
}

TEST_F(AlteraClienteBanco, SavesTheNameAsTypedAndTheDocumentAsItsStoredNumber) {
    struct Caso {
        QString nome, documento;
        QString gravado;
    };
    // The apostrophe, accent and ampersand must come back unchanged, and an empty name is
    // accepted. Each case overwrites the same row, so the result read back belongs to the save
    // just made.
    const Caso casos[] = {
        {"D'ÁVILA & CIA", "11222333000181", "111222333000181"},
        {"NOVA", "123.456.789-09", "112345678909"},
        {"RAIZ", "11222338", "111222338"},
        {"", "11222333000181", "111222333000181"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        SalvaCliAltera(strConn(), 4000000007, c.nome, c.documento);
        EXPECT_EQ(linha(), (QVariantList{c.nome, c.gravado}));
    }
}

TEST_F(AlteraClienteBanco, AnInvalidDocumentIsNeverWritten) {
    EXPECT_THROW(SalvaCliAltera(strConn(), 4000000007, "OUTRA", "11222333000182"), std::invalid_argument);
    // The new name must not be saved alone when its document is refused.
    EXPECT_EQ(linha(), (QVariantList{"ANTIGA LTDA", "111222333000181"}));
}

}  // namespace
