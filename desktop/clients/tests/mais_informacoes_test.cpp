/*
 * Saves and reloads the additional data of one client, page by page, and compares three forms of
 * each value: the text typed, the column stored and the text shown again. The three save functions
 * take the same DadosMaisInf but write different columns, so a test can change everything at once
 * and see which page carried what. A refused save returns the name of the offending control, shows
 * one message and writes nothing. The tests work on client 9, whose row starts almost empty.
 */
#include "mais_informacoes.h"

#include "ficha_banco.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class MaisInfTest : public FichaBanco {
protected:
    // The base step has to come first because it recreates the database, and rows inserted earlier
    // would be lost. Only the id and the registration date are given, so the other cli_dados
    // columns keep their schema defaults.
    void SetUp() override {
        FichaBanco::SetUp();
        // A client as quick creation leaves it.
        executa("INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)", {9, "NOVO", 112345678909LL});
        executa("INSERT INTO cli_dados (cli_id, data_cadastro) VALUES (?, NOW())", {9});
    }
    // Starts from what the table holds and adds the five declaration fields that
    // SalvaParticipacoes demands. Tests then spoil or change single fields, knowing that nothing
    // else causes a refusal.
    static DadosMaisInf declaracao() {
        DadosMaisInf d = LeMaisInf(strConn(), 9).dados;
        d.declarado = "PEDRO";
        d.declarado_rg = "11";
        d.conferido = "PAULA";
        d.conferido_rg = "22";
        d.declarado_data = "10/02/2026";
        return d;
    }
    // The column name is put into the SQL text because a placeholder can stand for a value but not
    // for an identifier. Pass only literal column names.
    static QVariant coluna(const char* c) {
        return valor(QStringLiteral("SELECT %1 FROM cli_dados WHERE cli_id = 9").arg(c));
    }
    // Clears the message after checking it, so that a loop of saves can expect exactly one message
    // each time. The ASSERT leaves only this helper when it fails; the calling test goes on.
    void esperaGravado() {
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, "Dados Processados!");
        EXPECT_EQ(p_.mensagens[0].titulo, "Dados Processados");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Nenhum);
        p_.mensagens.clear();
    }
};

TEST_F(MaisInfTest, ANewClientLoadsEmptyWithZeroAmounts) {
    const MaisInfCarregada c = LeMaisInf(strConn(), 9);
    const DadosMaisInf& d = c.dados;
    for (const QString* t : {&d.fundac_dt, &d.fundac_reg, &d.ult_alt_dt, &d.ult_alt_reg, &d.constituicao,
                             &d.declarado, &d.declarado_data, &d.restricoes, &d.participacoes[0].nome,
                             &d.fornecedores[2].contato})
        EXPECT_EQ(*t, "");
    // Amounts never filled in are shown as a formatted zero, while the sales percentages and the
    // term below are a bare 0 without the currency sign.
    for (const QString* m : {&d.cs_ini, &d.cs_atual, &d.vendas, &d.imoveis, &d.veiculos, &d.estoque, &d.alugueis,
                             &d.seguros, &d.salarios, &d.outros, &d.limite_legal, &d.limite_operac, &d.limite_titulo})
        EXPECT_EQ(*m, "R$ 0,00");
    EXPECT_EQ(d.vendas_a_vista, "0");
    EXPECT_EQ(d.vendas_a_prazo, "0");
    EXPECT_EQ(d.vendas_prazo, "0");
    EXPECT_FALSE(c.marcaMeEpp);
    EXPECT_FALSE(d.docs_cont_social || d.docs_alterac || d.docs_cnpj);
    // The write flags of the holdings start off for all three rows, as neither a CNPJ nor a share
    // is stored yet.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(c.escreveCnpj[i] || c.escrevePart[i]) << i;
}

TEST_F(MaisInfTest, HistoryFallbacksOfDatesAndRegistrations) {
    struct Caso {
        const char *fundac_dt, *ult_alt_dt, *fundac_reg, *ult_alt_reg;
        QDate dtGravada, altGravada;
        const char *regGravado, *altRegGravado;
    };
    // 1900-01-01 is what the table receives for a date left blank.
    const QDate semData(1900, 1, 1), fundacao(2001, 3, 10), alteracao(2020, 8, 4);
    // Without a foundation date both registrations may end as "0", even when A and B were typed.
    // With one, a blank alteration date takes the foundation date: 10/03/2001 is stored twice in
    // the third row. A blank or one-letter alteration registration takes the foundation's, so X
    // becomes JUCESP 1, but a foundation registration as short as AB is not copied and the blank
    // stays blank. An alteration date and registration given without a foundation are kept.
    const Caso casos[] = {
        {"", "", "", "", semData, semData, "0", "0"},
        {"", "", "A", "B", semData, semData, "0", "0"},
        {"10/03/2001", "", "JUCESP 1", "", fundacao, fundacao, "JUCESP 1", "JUCESP 1"},
        {"10/03/2001", "04/08/2020", "JUCESP 1", "X", fundacao, alteracao, "JUCESP 1", "JUCESP 1"},
        {"10/03/2001", "04/08/2020", "AB", "", fundacao, alteracao, "AB", ""},
        {"", "04/08/2020", "", "JUCESP 9", semData, alteracao, "0", "JUCESP 9"},
        {"10/03/2001", "04/08/2020", "JUCESP 1", "JUCESP 9", fundacao, alteracao, "JUCESP 1", "JUCESP 9"},
    };
    for (const Caso& c : casos) {
        // The data is read again for each case, and all four history fields are then overwritten,
        // so the results of the previous case cannot leak into this one.
        DadosMaisInf d = LeMaisInf(strConn(), 9).dados;
        d.fundac_dt = c.fundac_dt;
        d.ult_alt_dt = c.ult_alt_dt;
        d.fundac_reg = c.fundac_reg;
        d.ult_alt_reg = c.ult_alt_reg;
        ASSERT_TRUE(SalvaHistorico(strConn(), 9, d).gravado);
        esperaGravado();
        const QString caso = QStringLiteral("%1|%2|%3|%4").arg(c.fundac_dt, c.ult_alt_dt, c.fundac_reg, c.ult_alt_reg);
        EXPECT_EQ(coluna("fundac_dt").toDate(), c.dtGravada) << caso.toStdString();
        EXPECT_EQ(coluna("ult_alt_dt").toDate(), c.altGravada) << caso.toStdString();
        EXPECT_EQ(coluna("fundac_reg").toString(), c.regGravado) << caso.toStdString();
        EXPECT_EQ(coluna("ult_alt_reg").toString(), c.altRegGravado) << caso.toStdString();
    }
}

TEST_F(MaisInfTest, AFoundationOf1900HidesTheFourHistoryFields) {
    // The alteration date and both registrations hold real values here, yet they load blank
    // because the foundation date alone decides whether history is shown.
    executa("UPDATE cli_dados SET fundac_dt = '1900-01-01', ult_alt_dt = '2020-08-04', fundac_reg = 'R1', "
            "ult_alt_reg = 'R2' WHERE cli_id = 9");
    DadosMaisInf d = LeMaisInf(strConn(), 9).dados;
    EXPECT_EQ(QStringList({d.fundac_dt, d.ult_alt_dt, d.fundac_reg, d.ult_alt_reg}), QStringList({"", "", "", ""}));
    // Only the date changes, and the other three values reappear: the loading had hidden them, not
    // erased them.
    executa("UPDATE cli_dados SET fundac_dt = '2001-03-10' WHERE cli_id = 9");
    d = LeMaisInf(strConn(), 9).dados;
    EXPECT_EQ(QStringList({d.fundac_dt, d.ult_alt_dt, d.fundac_reg, d.ult_alt_reg}),
              QStringList({"10/03/2001", "04/08/2020", "R1", "R2"}));
}

TEST_F(MaisInfTest, AmountsAreWrittenAsNumbersAndShownInMoneyForm) {
    DadosMaisInf d = declaracao();
    // Amounts are accepted with or without the currency sign and thousands dots, with a comma for
    // decimals: "R$ 1.500,50" is stored as 1500.5 and "2000" as 2000.
    d.cs_ini = "R$ 1.500,50";
    d.cs_atual = "2000";
    d.vendas = "R$ 1.234.567,89";
    d.vendas_a_vista = "30";
    d.vendas_a_prazo = "70";
    d.vendas_prazo = "45";
    d.me_epp = true;
    ASSERT_TRUE(SalvaHistorico(strConn(), 9, d).gravado);
    d.imoveis = "R$ 250.000,00";
    d.outros = "-1,5";
    d.participacoes[0].part = "12,5";
    ASSERT_TRUE(SalvaParticipacoes(strConn(), 9, d).gravado);
    d.limite_legal = "R$ 500.000,00";
    // An empty limit and one that is no number are both stored as 0, without refusing the save.
    d.limite_operac = "";
    d.limite_titulo = "abc";
    ASSERT_TRUE(SalvaBancarias(strConn(), 9, d).gravado);

    EXPECT_DOUBLE_EQ(coluna("cs_ini").toDouble(), 1500.5);
    EXPECT_DOUBLE_EQ(coluna("vendas").toDouble(), 1234567.89);
    EXPECT_EQ(coluna("vendas_prazo").toInt(), 45);
    EXPECT_DOUBLE_EQ(coluna("outros").toDouble(), -1.5);
    EXPECT_DOUBLE_EQ(coluna("part1_part").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(coluna("limite_operac").toDouble(), 0);
    EXPECT_DOUBLE_EQ(coluna("limite_titulo").toDouble(), 0);

    const MaisInfCarregada c = LeMaisInf(strConn(), 9);
    // Reading back normalises the text, so the plain 2000 returns as "R$ 2.000,00". A negative
    // amount has its sign before the currency, and percentages and shares come back without any
    // currency.
    EXPECT_EQ(c.dados.cs_ini, "R$ 1.500,50");
    EXPECT_EQ(c.dados.cs_atual, "R$ 2.000,00");
    EXPECT_EQ(c.dados.vendas, "R$ 1.234.567,89");
    EXPECT_EQ(c.dados.vendas_a_vista, "30");
    EXPECT_EQ(c.dados.imoveis, "R$ 250.000,00");
    EXPECT_EQ(c.dados.outros, "-R$ 1,50");
    EXPECT_EQ(c.dados.limite_legal, "R$ 500.000,00");
    EXPECT_EQ(c.dados.participacoes[0].part, "12,5");
    // A stored share of 12,5 switches on the write flag of that row.
    EXPECT_TRUE(c.escrevePart[0]);
    EXPECT_TRUE(c.marcaMeEpp);

    // A limit saved back untouched keeps its amount.
    ASSERT_TRUE(SalvaBancarias(strConn(), 9, c.dados).gravado);
    // The loaded text "R$ 500.000,00" must be readable by the save. If formatting and parsing
    // disagreed, each save of an unchanged page would alter the limit.
    EXPECT_DOUBLE_EQ(coluna("limite_legal").toDouble(), 500000);
}

TEST_F(MaisInfTest, TheDeclarationIsRequiredFieldByField) {
    using Campo = QString DadosMaisInf::*;
    // The member pointer lets one loop blank a different field in each case, paired with the
    // control the caller should focus and the message expected.
    struct Caso {
        Campo campo;
        const char* controle;
        const char* mensagem;
    };
    const Caso casos[] = {
        {&DadosMaisInf::declarado, "txdeclarado", "Declarado não pode ficar em branco!"},
        {&DadosMaisInf::declarado_rg, "txdeclarado_rg", "RG de quem declarou não pode ficar em branco!"},
        {&DadosMaisInf::conferido, "txconferido", "Conferido não pode ficar em branco!"},
        {&DadosMaisInf::conferido_rg, "txconferido_rg", "RG de quem conferiu não pode ficar em branco!"},
        {&DadosMaisInf::declarado_data, "txdeclarado_data", "Data da declaração não pode ficar em branco!"},
    };
    for (const Caso& c : casos) {
        p_.mensagens.clear();
        DadosMaisInf d = declaracao();
        // A change that would be written if the refusal came too late; the check after the loop
        // finds part2 still null.
        d.participacoes[1].nome = "OUTRA";
        d.*(c.campo) = QString();
        const ResultadoMaisInf r = SalvaParticipacoes(strConn(), 9, d);
        EXPECT_FALSE(r.gravado);
        EXPECT_EQ(r.campo, c.controle);
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    }
    EXPECT_TRUE(coluna("part2").isNull());
    // Blanks are no empty text.
    DadosMaisInf d = declaracao();
    d.conferido = " ";
    EXPECT_TRUE(SalvaParticipacoes(strConn(), 9, d).gravado);
    // The declaration date is read day first: 10/02/2026 is 10 February.
    EXPECT_EQ(coluna("declarado_data").toDate(), QDate(2026, 2, 10));
}

TEST_F(MaisInfTest, HoldingCnpjIsStoredWithItsLeadingOne) {
    struct Caso {
        const char* digitado;
        bool aceito;
        qulonglong gravado;
        const char* mostrado;
    };
    // A 1 is put before the typed digits, so an empty field is stored as a bare 1 and loads back
    // as empty. The two eight-digit rows differ only in their last digit, so length alone does not
    // decide. The full number is accepted as plain digits but refused with its punctuation.
    const Caso casos[] = {
        {"", true, 1, ""},
        {"11222333000181", true, 111222333000181ULL, "11222333000181"},
        {"11222338", true, 111222338ULL, "11222338"},
        {"11222333", false, 0, ""},
        {"11.222.333/0001-81", false, 0, ""},
    };
    for (const Caso& c : casos) {
        // Resetting to NULL separates the cases: otherwise the value stored by an accepted one
        // would still be there when a refused one checks that nothing was written.
        executa("UPDATE cli_dados SET part3_cnpj = NULL WHERE cli_id = 9");
        p_.mensagens.clear();
        DadosMaisInf d = declaracao();
        d.participacoes[2].cnpj = c.digitado;
        const ResultadoMaisInf r = SalvaParticipacoes(strConn(), 9, d);
        EXPECT_EQ(r.gravado, c.aceito) << c.digitado;
        if (!c.aceito) {
            EXPECT_EQ(r.campo, "txpart3_cnpj");
            ASSERT_EQ(p_.mensagens.size(), 1);
            EXPECT_EQ(p_.mensagens[0].texto, "CNPJ inválido!");
            EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
            EXPECT_TRUE(coluna("part3_cnpj").isNull());
            continue;
        }
        EXPECT_EQ(coluna("part3_cnpj").toULongLong(), c.gravado) << c.digitado;
        const MaisInfCarregada l = LeMaisInf(strConn(), 9);
        EXPECT_EQ(l.dados.participacoes[2].cnpj, c.mostrado) << c.digitado;
        // A CNPJ alone does not bring a share with it: the field stays empty and its write flag
        // off.
        EXPECT_EQ(l.dados.participacoes[2].part, "");
        EXPECT_FALSE(l.escrevePart[2]);
    }
}

TEST_F(MaisInfTest, EachPageWritesOnlyItsOwnColumns) {
    // Old values are planted in columns of different pages, and the data below changes all of
    // them. After each save, a column still holding its old value shows that its page has not been
    // written yet.
    executa("UPDATE cli_dados SET constituicao = 'LTDA', declarado = 'ANTIGO', limite_legal = 10, "
            "restricoes = 'NENHUMA', docs_cnpj = 1 WHERE cli_id = 9");
    DadosMaisInf d = declaracao();
    d.constituicao = "S/A";
    d.declarado = "NOVO";
    d.limite_legal = "20";
    d.restricoes = "PROTESTOS";
    d.docs_cnpj = false;
    d.docs_cont_social = true;

    // The pages are saved in reverse, so constituicao stays LTDA through two saves and changes
    // only with the history page.
    ASSERT_TRUE(SalvaBancarias(strConn(), 9, d).gravado);
    EXPECT_EQ(coluna("constituicao").toString(), "LTDA");
    EXPECT_EQ(coluna("declarado").toString(), "ANTIGO");
    EXPECT_EQ(coluna("restricoes").toString(), "PROTESTOS");
    // Clearing a document mark has to reach the table as well, so the stored 1 must become 0.
    EXPECT_EQ(coluna("docs_cnpj").toInt(), 0);
    EXPECT_EQ(coluna("docs_cont_social").toInt(), 1);
    EXPECT_DOUBLE_EQ(coluna("limite_legal").toDouble(), 20);

    ASSERT_TRUE(SalvaParticipacoes(strConn(), 9, d).gravado);
    EXPECT_EQ(coluna("constituicao").toString(), "LTDA");
    EXPECT_EQ(coluna("declarado").toString(), "NOVO");

    ASSERT_TRUE(SalvaHistorico(strConn(), 9, d).gravado);
    EXPECT_EQ(coluna("constituicao").toString(), "S/A");
    // Another client's row is never touched.
    EXPECT_TRUE(valor("SELECT constituicao FROM cli_dados WHERE cli_id = 1").isNull());
}

TEST_F(MaisInfTest, CnpjFieldCheckLetsAnEmptyFieldGo) {
    struct Caso {
        const char* texto;
        bool passa;
    };
    // The check used on leaving the field passes an empty text silently, so the user is not held
    // in a field that may stay blank. Changing the last digit of a valid number from 1 to 2 is
    // enough for a refusal, and each refusal shows exactly one message.
    for (const Caso c : {Caso{"", true}, Caso{"11222333000181", true}, Caso{"11222338", true}, Caso{"11222333", false},
                         Caso{"11222333000182", false}, Caso{"abc", false}}) {
        p_.mensagens.clear();
        EXPECT_EQ(ConfereCnpjParticipacao(c.texto), c.passa) << c.texto;
        EXPECT_EQ(p_.mensagens.size(), c.passa ? 0 : 1) << c.texto;
    }
}

}  // namespace
