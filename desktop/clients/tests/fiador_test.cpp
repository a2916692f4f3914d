/*
 * Tests the guarantor page of a client: LeFiador reads the row of cli_dados_fiador and GravaFiador
 * updates it, showing a message and returning whether the statement was accepted. Tests save a
 * full set of fields or part of it, load it again and compare all fields at once through campos.
 * Single columns are also read directly, where the loaded text would hide how the value is stored.
 */
#include "fiador.h"

#include "ficha_banco.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FiadorClienteTest : public FichaBanco {
protected:
    // Every field has a text, so a column that a save leaves out shows up in the comparison. The
    // CPF starts with 0 and the name has an apostrophe, the two values most easily damaged on the
    // way to the database.
    static DadosFiador completo() {
        DadosFiador d;
        d.nome = "JOSE D'ARC";
        d.cpf = "023.456.789-09";
        d.rg = "998877";
        d.oe = "SSP";
        d.oe_data = "15/03/2026";  // a Sunday: stored as typed
        d.naturalidade = "BRASILEIRO";
        d.sexo = "Masculino";
        d.est_civil = "Casado";
        d.conjugue = "ANA";
        d.filiacao1 = "PAI";
        d.filiacao2 = "MAE";
        d.endereco = "RUA AUGUSTA, 10";
        d.cep = "01305000";
        d.bairro = "CONSOLAÇÃO";
        d.complemento = "AP 1";
        d.cidade = "SÃO PAULO";
        d.estado = "SP";
        return d;
    }
    // Puts the fields in a list so that one EXPECT_EQ covers them. A field added to DadosFiador
    // goes unchecked until it is listed here.
    static QStringList campos(const DadosFiador& d) {
        return {d.nome,      d.cpf,       d.rg,        d.oe,       d.oe_data, d.naturalidade,
                d.sexo,      d.est_civil, d.conjugue,  d.filiacao1, d.filiacao2, d.endereco,
                d.cep,       d.bairro,    d.complemento, d.cidade, d.estado};
    }
};

TEST_F(FiadorClienteTest, TheGuarantorRoundTrips) {
    ASSERT_TRUE(GravaFiador(strConn(), 2, completo()));
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Processados.");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(campos(LeFiador(strConn(), 2)), campos(completo()));
    // The column holds the number with a 1 in front, which is what preserves the first zero of
    // 023.456.789-09.
    EXPECT_EQ(valor("SELECT cpf FROM cli_dados_fiador WHERE cli_id = 2").toULongLong(), 102345678909ULL);
    // The whole word is stored here, whereas a partner's sexo is cut to its first letter.
    EXPECT_EQ(valor("SELECT sexo FROM cli_dados_fiador WHERE cli_id = 2").toString(), "Masculino");
    // Nobody else's row moved.
    EXPECT_EQ(valor("SELECT nome FROM cli_dados_fiador WHERE cli_id = 1").toString(), "ANA PAULA RODRIGUES");
}

// 127182818205 has 12 characters and loses its leading 1 to show 271.828.182-05. Zero, NULL and
// the 11 characters of 11234567890 give the blank mask. The seven-digit CEP is filled to eight
// with a zero in every case.
TEST_F(FiadorClienteTest, LoadShowsTheCpfMaskOnlyForATwelveCharacterNumber) {
    struct Caso {
        QVariant cpf;
        const char* mostrado;
    };
    const Caso casos[] = {
        {QVariant::fromValue<qulonglong>(127182818205ULL), "271.828.182-05"},
        {QVariant::fromValue<qulonglong>(0), "___.___.___-__"},
        {QVariant(QMetaType(QMetaType::ULongLong)), "___.___.___-__"},
        {QVariant::fromValue<qulonglong>(11234567890ULL), "___.___.___-__"},
    };
    for (const Caso& c : casos) {
        executa("UPDATE cli_dados_fiador SET cpf = ?, cep = '1234567' WHERE cli_id = 1", {c.cpf});
        const DadosFiador d = LeFiador(strConn(), 1);
        EXPECT_EQ(d.cpf, c.mostrado) << c.mostrado;
        EXPECT_EQ(d.cep, "01234567");
    }
    const DadosFiador vazio = LeFiador(strConn(), 2);
    EXPECT_EQ(vazio.nome, "");
    EXPECT_EQ(vazio.cpf, "___.___.___-__");
}

// The first save fills the row; the second has just a name and a blank CPF mask. The other fields
// must come back from the first save, while the blank mask overwrites the stored CPF with 0.
TEST_F(FiadorClienteTest, EmptyBoxesKeepTheirColumnsButTheNameAndCpfAreAlwaysWritten) {
    ASSERT_TRUE(GravaFiador(strConn(), 3, completo()));
    DadosFiador so;
    so.nome = "JOSE";
    so.cpf = "___.___.___-__";
    ASSERT_TRUE(GravaFiador(strConn(), 3, so));
    DadosFiador esperado = completo();
    esperado.nome = "JOSE";
    esperado.cpf = "___.___.___-__";
    EXPECT_EQ(campos(LeFiador(strConn(), 3)), campos(esperado));
    EXPECT_EQ(valor("SELECT cpf FROM cli_dados_fiador WHERE cli_id = 3").toInt(), 0);

    // An empty name is written too, replacing "JOSE", where other empty fields would leave their
    // columns alone.
    so.nome.clear();
    ASSERT_TRUE(GravaFiador(strConn(), 3, so));
    EXPECT_EQ(valor("SELECT nome FROM cli_dados_fiador WHERE cli_id = 3").toString(), "");
}

TEST_F(FiadorClienteTest, NoRowIsNoErrorAndARefusalShowsTheError) {
    // Client 99 has no row: the update matches nothing, still counts as success and inserts
    // nothing, so the four rows remain.
    EXPECT_TRUE(GravaFiador(strConn(), 99, completo()));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cli_dados_fiador").toInt(), 4);

    // Drops the message of the save above, so the count below is that of the refused save alone.
    p_.mensagens.clear();
    DadosFiador d = completo();
    // A day that does not exist, which makes the whole save fail; the name of client 2 therefore
    // stays NULL.
    d.oe_data = "31/02/2026";
    EXPECT_FALSE(GravaFiador(strConn(), 2, d));
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_TRUE(p_.mensagens[0].texto.startsWith("Não foi Possível Realizar sua Requisição"));
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    EXPECT_TRUE(valor("SELECT nome FROM cli_dados_fiador WHERE cli_id = 2").isNull());
}

}  // namespace
