/*
 * Adds, lists and removes the partners of a client, checking the stored row, the result code and
 * the messages shown. AdicionaSocio settles a missing issue date by a question before it judges
 * the length of the name, and it writes the chosen date back into the caller's data. CPFs are
 * stored with a leading 1, or as 0 when incomplete, and the list turns them back into masked text.
 * The demo data already holds one partner, which the row counts include.
 */
#include "socios.h"

#include "ficha_banco.h"
#include "relogio_fixo.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class SociosClienteTest : public FichaBanco {
protected:
    // A partner that passes every check, for tests to alter one field at a time. The CPF is the
    // untouched input mask, which counts as not filled in, and uf is left unset.
    static DadosSocio joao() {
        DadosSocio d;
        d.nome = "JOAO";
        d.cpf = "___.___.___-__";
        d.rg = "123";
        d.oe = "SSP";
        d.oeData = "02/05/1980";
        d.naturalidade = "BRASILEIRA";
        d.sexo = "M";
        d.estCivil = "Casado";
        d.conjuge = "MARIA";
        d.filiacao1 = "PAI";
        d.filiacao2 = "MAE";
        return d;
    }
    // Counts the whole table and not one client's rows, so a partner saved under the wrong client
    // is counted too.
    static int socios() { return valor("SELECT COUNT(*) FROM cli_dados_socios").toInt(); }
};

TEST_F(SociosClienteTest, AddedPartnerIsStoredAsTheWindowTypedIt) {
    DadosSocio d = joao();
    ASSERT_EQ(AdicionaSocio(strConn(), 2, d), ResultadoSocio::Gravado);
    EXPECT_TRUE(p_.mensagens.isEmpty());
    QSqlQuery q = db::executar(strConn(),
                               "SELECT cli_id, nome, cpf, rg, oe, oe_data, naturalidade, uf, sexo, est_civil, conjuge, "
                               "filiacao1, filiacao2 FROM cli_dados_socios WHERE cli_id = 2");
    ASSERT_TRUE(q.next());
    // The blank CPF mask is expected as 0 and the unset uf as empty text. The date 02/05/1980 is
    // read day first, as 2 May.
    const QVariantList esperado{2, "JOAO", 0, "123", "SSP", QDate(1980, 5, 2), "BRASILEIRA", "", "M", "Casado",
                                "MARIA", "PAI", "MAE"};
    // Both sides are compared as text, so the numeric type the driver returns for a column does
    // not matter.
    for (int i = 0; i < esperado.size(); ++i) EXPECT_EQ(q.value(i).toString(), esperado[i].toString()) << i;
    EXPECT_FALSE(q.next());
}

TEST_F(SociosClienteTest, SexIsStoredAsItsFirstLetterAndTheCpfInItsStoredForm) {
    struct Caso {
        const char* sexo;
        const char* cpf;
        const char* sexoGravado;
        qulonglong cpfGravado;
    };
    // The leading 1 keeps a CPF that starts with zero intact: 023.456.789-09 becomes 102345678909,
    // where the bare number would lose its first digit. With two digits missing, the third CPF is
    // stored as 0 and not as a partial number.
    const Caso casos[] = {
        {"Masculino", "123.456.789-09", "M", 112345678909ULL},
        {"F", "023.456.789-09", "F", 102345678909ULL},
        {"", "123.456.789-__", "", 0},
    };
    for (const Caso& c : casos) {
        // The table is emptied, demo partner included, because the queries below have no client
        // filter and must find just the row added here.
        executa("DELETE FROM cli_dados_socios");
        DadosSocio d = joao();
        d.sexo = c.sexo;
        d.cpf = c.cpf;
        ASSERT_EQ(AdicionaSocio(strConn(), 3, d), ResultadoSocio::Gravado) << c.sexo;
        EXPECT_EQ(valor("SELECT sexo FROM cli_dados_socios").toString(), c.sexoGravado);
        EXPECT_EQ(valor("SELECT cpf FROM cli_dados_socios").toULongLong(), c.cpfGravado);
    }
}

TEST_F(SociosClienteTest, ANumberInANameFieldIsRefused) {
    using Campo = QString DadosSocio::*;
    // One field at a time is made numeric while the rest stay valid, so each of the five has to
    // cause the refusal by itself.
    for (Campo campo : {&DadosSocio::nome, &DadosSocio::naturalidade, &DadosSocio::filiacao1, &DadosSocio::sexo,
                        &DadosSocio::estCivil}) {
        p_.mensagens.clear();
        DadosSocio d = joao();
        d.*campo = "12345";
        EXPECT_EQ(AdicionaSocio(strConn(), 2, d), ResultadoSocio::DadosIncorretos);
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, "Entre corretamente com os dados");
        EXPECT_EQ(p_.mensagens[0].titulo, "Erro!");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    }
    EXPECT_EQ(socios(), 1);  // the demo partner only
}

TEST_F(SociosClienteTest, AnEmptyIssueDateAsksForToday) {
    RelogioFixo relogio(QDateTime(QDate(2026, 5, 16), QTime(10, 0)));  // a Saturday: stored as it is
    struct Caso {
        Resposta resposta;
        const char* nome;
        ResultadoSocio resultado;
        int mensagens;
        const char* data;
    };
    // Answering No brings a second message and leaves the date empty. Answering Yes fills in
    // 16/05/2026 first, so the too short name JO is refused with the date already set and without
    // a message of its own. Only the last case reaches the table.
    const Caso casos[] = {
        {Resposta::No, "JOAO", ResultadoSocio::SemData, 2, ""},
        {Resposta::Yes, "JO", ResultadoSocio::NomeCurto, 1, "16/05/2026"},
        {Resposta::Yes, "JOAO", ResultadoSocio::Gravado, 1, "16/05/2026"},
    };
    for (const Caso& c : casos) {
        p_.mensagens.clear();
        p_.respostas.enqueue(c.resposta);
        DadosSocio d = joao();
        d.nome = c.nome;
        d.oeData = "";
        EXPECT_EQ(AdicionaSocio(strConn(), 2, d), c.resultado) << c.nome;
        // The date adopted is visible to the caller even when the save is refused, so the window
        // can show it.
        EXPECT_EQ(d.oeData, c.data);
        ASSERT_EQ(p_.mensagens.size(), c.mensagens);
        EXPECT_EQ(p_.mensagens[0].texto, "A data de expedição do RG está nula. Será adotada a data de hoje, OK?");
        EXPECT_EQ(p_.mensagens[0].titulo, "Data");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Exclamacao);
        EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
        if (c.mensagens == 2) {
            EXPECT_EQ(p_.mensagens[1].texto, "Digite uma data válida");
            EXPECT_EQ(p_.mensagens[1].titulo, "ATENÇÃO");
            EXPECT_EQ(p_.mensagens[1].icone, Icone::Critico);
        }
    }
    EXPECT_EQ(valor("SELECT oe_data FROM cli_dados_socios WHERE cli_id = 2").toDate(), QDate(2026, 5, 16));
    // The demo partner and the one saved by the last case.
    EXPECT_EQ(socios(), 2);
}

TEST_F(SociosClienteTest, AShortNameSavesNothingAndSaysNothing) {
    for (const char* nome : {"", "J", "JO"}) {
        // The issue date is already filled in, so no question comes up and the silence checked
        // below belongs to the name rule alone. Two letters are still too short; the four of JOAO
        // pass elsewhere.
        DadosSocio d = joao();
        d.nome = nome;
        EXPECT_EQ(AdicionaSocio(strConn(), 2, d), ResultadoSocio::NomeCurto) << nome;
    }
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(socios(), 1);
}

TEST_F(SociosClienteTest, ListIsByNameWithTheMaskedCpf) {
    // Inserted out of alphabetical order so that the sorting shows, and with an apostrophe that
    // must survive being stored. Only BRUNO has a complete CPF; the other two are stored as 0 and
    // listed with an empty mask.
    for (const char* nome : {"ZULMIRA", "BRUNO", "MARCIA D'ORO"}) {
        DadosSocio d = joao();
        d.nome = nome;
        if (QString(nome) == "BRUNO") d.cpf = "123.456.789-09";
        ASSERT_EQ(AdicionaSocio(strConn(), 1, d), ResultadoSocio::Gravado);
    }
    const QList<LinhaSocio> l = ListaSocios(strConn(), 1);
    QStringList nomes, cpfs;
    for (const LinhaSocio& s : l) {
        nomes << s.nome;
        cpfs << s.cpf;
    }
    EXPECT_EQ(nomes, QStringList({"BRUNO", "MARCIA D'ORO", "MARCOS ANTONIO LIMA", "ZULMIRA"}));
    EXPECT_EQ(cpfs, QStringList({"123.456.789-09", "   .   .   -  ", "161.803.398-05", "   .   .   -  "}));
    // The third line is the demo partner with id 1, which sorts between MARCIA and ZULMIRA.
    EXPECT_EQ(l[2].id, 1);
    EXPECT_TRUE(ListaSocios(strConn(), 2).isEmpty());
}

TEST_F(SociosClienteTest, RemovalAsksFirst) {
    // No has to come first: it must leave the row in place for the Yes that follows to remove.
    for (const Resposta r : {Resposta::No, Resposta::Yes}) {
        p_.mensagens.clear();
        p_.respostas.enqueue(r);
        EXPECT_EQ(RemoveSocio(strConn(), 1), r == Resposta::Yes);
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, "Deseja remover este sócio?");
        EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
        EXPECT_EQ(socios(), r == Resposta::Yes ? 0 : 1);
    }
}

}  // namespace
