// The title as the detail window shows it, its operation's totals, the account and kind
// lists, and the two simulators.
#include "titulo_detalhe.h"

#include "estacao_teste.h"
#include "titulo_detalhe_teste.h"

#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Each test starts from the same title because the base fixture deletes and rewrites its rows in
// SetUp. The two helpers here only read: one through the loader under test, the other straight
// from the table, so that a save is not checked by the code that made it.
class TituloDetalheTest : public TituloDetalheBanco {
protected:
    // A missing title fails the test without ending it: the caller gets an empty TituloDetalhe and
    // its comparisons still run.
    static TituloDetalhe carrega(qint64 id = kTitulo) {
        const auto t = CarregaTituloDetalhe(strConn(), id);
        if (!t) ADD_FAILURE() << "title " << id << " not found";
        return t.value_or(TituloDetalhe{});
    }
    // One value read back, "NULL" for none.
    static QString coluna(const QString& sql, qint64 id = kTitulo) {
        // The id fills the statement's one placeholder. It need not be a title: the drawee checks
        // pass a document number such as kDelta.
        const QVariant v = db::escalar(strConn(), sql, {id});
        return v.isNull() ? QStringLiteral("NULL") : v.toString();
    }
};

using Campo = std::function<QString(const TituloDetalhe&)>;

TEST_F(TituloDetalheTest, EveryFieldInItsFormat) {
    // Each entry pairs a field name, used in the failure message, with a reader of that field. A
    // field gets checked here only if it has an entry.
    const TituloDetalhe t = carrega();
    // Open title: 4,5 % a month on 1.234,56 for the 5 days from 05/03 to the server's
    // 10/03 is 1234,56 × 0,045 / 30 × 5 = 9,2592.
    const QList<std::pair<const char*, Campo>> casos = {
        {"valor", [](auto& x) { return x.valor; }},
        {"vencimento", [](auto& x) { return x.vencimento; }},
        {"docto", [](auto& x) { return x.docto; }},
        {"banco", [](auto& x) { return x.banco; }},
        {"agencia", [](auto& x) { return x.agencia; }},
        {"cmp", [](auto& x) { return x.cmp; }},
        {"mora", [](auto& x) { return x.mora; }},
        {"moraValor", [](auto& x) { return x.moraValor; }},
        {"desconto", [](auto& x) { return x.desconto; }},
        {"custodia", [](auto& x) { return x.custodia; }},
        {"cnpj_cpf", [](auto& x) { return x.cnpj_cpf; }},
        {"sacado", [](auto& x) { return x.sacado; }},
        {"emissao", [](auto& x) { return x.emissao; }},
        {"cep", [](auto& x) { return x.cep; }},
        {"endereco_cob", [](auto& x) { return x.endereco_cob; }},
        {"bairro", [](auto& x) { return x.bairro; }},
        {"praca_pagto", [](auto& x) { return x.praca_pagto; }},
        {"uf", [](auto& x) { return x.uf; }},
        {"observacao", [](auto& x) { return x.observacao; }},
        {"nosso_numero", [](auto& x) { return x.nosso_numero; }},
        {"CNAB_obs", [](auto& x) { return x.CNAB_obs; }},
        {"cnc7", [](auto& x) { return x.cnc7; }},
        {"tipoBaixa", [](auto& x) { return x.tipoBaixa; }},
        {"vencOrg", [](auto& x) { return x.vencOrg; }},
        {"dtBaixa", [](auto& x) { return x.dtBaixa; }},
        {"dtTransf", [](auto& x) { return x.dtTransf; }},
        {"nomeCliente", [](auto& x) { return x.nomeCliente; }},
    };
    // Matched to casos by position, so a new field needs its text at the same place. The document
    // loses the leading 1 of the stored 113579246000101, and 27/02/2026 is the previous date of
    // the first of the two extensions, not of the second.
    const QStringList esperados = {
        "R$ 1.234,56", "05/03/2026", "NF-123/1", "237", "1234", "018", "4,5", "R$ 9,26", "12,5", "3,25",
        "13579246000101", "MERCADO DELTA LTDA", "20/02/2026", "01305000", "RUA AUGUSTA, 1200", "CONSOLAÇÃO",
        "SÃO PAULO", "SP", "ENTREGA PARCIAL", "00012345", "PROTESTAR APÓS 5 DIAS", "Ausente", "Não Baixado",
        "27/02/2026", "", "03/03/2026", "DISTRIBUIDORA BETA S/A"};
    // This has to stop the test, because the loop below indexes both lists by the size of the
    // first.
    ASSERT_EQ(casos.size(), esperados.size());
    for (int i = 0; i < casos.size(); ++i) EXPECT_EQ(casos[i].second(t), esperados[i]) << casos[i].first;

    EXPECT_EQ(t.digitacao_id, kTitulo);
    EXPECT_EQ(t.operacao_id, kOperacao);
    EXPECT_EQ(t.conta_id, kContaItau);
    EXPECT_EQ(t.esp, 3);
    EXPECT_TRUE(t.fechado);
    const QList<std::pair<const char*, bool>> flags = {
        {"baixado", t.baixado},         {"recompra", t.recompra},       {"prorrogado", t.prorrogado},
        {"protesto", t.protesto},       {"verificado", t.verificado},   {"devolvido", t.devolvido},
        {"estorno", t.estorno},         {"substituido", t.substituido}, {"substituto", t.substituto},
        {"notificadoCli", t.notificadoCli}, {"notificadoSac", t.notificadoSac}};
    // In the order of flags, which is not the column order of the fixture's INSERT: Verificado is
    // written last there and stands fifth here. Both lists need the same length, since the loop
    // reads this one by the index of the other.
    const QList<bool> marcados = {false, false, true, true, true, false, true, false, true, true, false};
    for (int i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i].second, marcados[i]) << flags[i].first;
}

TEST_F(TituloDetalheTest, StatesAndMissingValues) {
    // atribuicoes is the SET list of an UPDATE on the fixture title and valores fills its
    // placeholders. campo may join several fields into one text, so that a case checks them
    // together.
    struct Caso {
        const char* nome;
        QString atribuicoes;
        QVariantList valores;
        Campo campo;
        QString esperado;
    };
    // Both 1 and 5 in baixado count as settled, while the wording comes from tipo_baixa: 1 reads
    // BAIXA MANUAL, and 6, which has no row, falls back to the text of an open title. The early
    // title gives 1234,56 × 0,045 / 30 × -5 = -9,2592, shown as -R$ 9,26.
    const QList<Caso> casos = {
        // Settled: the stored interest, or 0 when none above 0 is stored.
        {"settled from a return file", "baixado = 5, tipo_baixa = 5, mora_valor = ?", {7.5},
         [](auto& x) { return x.moraValor + (x.baixado ? "|baixado" : ""); }, "R$ 7,50|baixado"},
        {"settled by hand, no interest", "baixado = 1, tipo_baixa = 1, mora_valor = 0", {},
         [](auto& x) { return x.moraValor + "|" + x.tipoBaixa; }, "R$ 0,00|BAIXA MANUAL"},
        {"settlement kind without a row", "baixado = 1, tipo_baixa = 6", {},
         [](auto& x) { return x.tipoBaixa; }, "Não Baixado"},
        // Due 15/03, server on 10/03: five days before, negative interest.
        {"not yet due", "vencimento = '2026-03-15'", {}, [](auto& x) { return x.moraValor; }, "-R$ 9,26"},
        {"no rate", "mora = NULL", {}, [](auto& x) { return x.moraValor + "|" + x.mora; }, "|"},
        {"never transferred", "data_tr = NULL", {}, [](auto& x) { return x.dtTransf; }, "Órfão"},
        {"bank, agency, clearing missing", "banco = NULL, agencia = NULL, cmp = NULL", {},
         [](auto& x) { return x.banco + x.agencia + x.cmp; }, "000"},
        {"CMC 7 present", "cnc7 = 'ABC123'", {}, [](auto& x) { return x.cnc7; }, "ABC123"},
        {"no emission date", "emissao = NULL", {}, [](auto& x) { return x.emissao; }, ""},
        {"settlement date", "baixa = '2026-03-09'", {}, [](auto& x) { return x.dtBaixa; }, "09/03/2026"},
        {"open operation", "fechado = 0", {}, [](auto& x) { return QString::number(x.fechado); }, "0"},
        {"in no account", "conta_id = 0", {}, [](auto& x) { return QString::number(x.conta_id); }, "0"},
        {"a CPF", "cnpj_cpf = ?", {198765432100LL}, [](auto& x) { return x.cnpj_cpf + "|" + x.sacado; },
         "98765432100|MARIA OLIVEIRA"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Rebuilds the title for each case. Without it the changes would pile up, and the case not
        // yet due would still be settled and show the stored interest instead of the computed one.
        SetUp();
        // altera appends the title id after these values, so the placeholders of the SET list come
        // first and that of the WHERE last.
        altera(c.atribuicoes, c.valores);
        EXPECT_EQ(c.campo(carrega()), c.esperado);
    }
}

TEST_F(TituloDetalheTest, NeverExtendedHasNoOriginalDueDate) {
    // outro writes no extension row and sets no account. The original due date then stays empty
    // instead of repeating the current one, and the account reads as 0.
    const qint64 id = outro("X1", 10, QVariant());
    EXPECT_EQ(carrega(id).vencOrg, "");
    EXPECT_EQ(carrega(id).conta_id, 0);
}

TEST_F(TituloDetalheTest, NoRowWithoutTitleDraweeClientOrOperation) {
    // SetUp leaves kTitulo as the only title, so 42 has no row.
    EXPECT_FALSE(CarregaTituloDetalhe(strConn(), 42));
    const qint64 semSacado = outro("X2", 10, QVariant());
    // The title row itself exists; only its document number matches no drawee. One missing partner
    // is enough for the loader to return nothing rather than a half-filled title.
    altera("cnpj_cpf = ?", {111111111111LL}, semSacado);
    EXPECT_FALSE(CarregaTituloDetalhe(strConn(), semSacado));
    // The last argument puts the title in operation 999, while SetUp creates only 501.
    const qint64 semOperacao = outro("X3", 10, QVariant(), 999);
    EXPECT_FALSE(CarregaTituloDetalhe(strConn(), semOperacao));
}

// Only custody is taken off the sum. The fixture title also has a discount of 12,50, which would
// bring the total down to R$ 2.082,50 if it counted.
TEST_F(TituloDetalheTest, OperationCountsAndSumsEveryRow) {
    // Excluded and substituted rows count too; a missing custody is no custody.
    const qint64 excluido = outro("X4", 765.44, 1.75);
    altera("excluido = 1, substituido = 1", {}, excluido);
    outro("X5", 100, QVariant());
    const auto r = CarregaResumoOperacaoTitulo(strConn(), kOperacao);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->qtd, "3");
    // (1234,56 + 765,44 + 100) - (3,25 + 1,75)
    EXPECT_EQ(r->valor, "R$ 2.095,00");
    // Operation 777 has neither a row nor titles, and the result is empty rather than a count of
    // 0.
    EXPECT_FALSE(CarregaResumoOperacaoTitulo(strConn(), 777));
}

// The suite's setup adds the three accounts beside the existing account 1. ANTIGA has a number but
// a NULL agency and BRADESCO a number but an empty one, so both show the bare name; NULL and empty
// text are treated alike.
TEST_F(TituloDetalheTest, AccountsByNameWithAgencyAndNumberOnlyWhenBothExist) {
    QStringList textos;
    QList<qint64> ids;
    for (const ContaTitulo& c : CarregaContasTitulo(strConn())) {
        textos << c.texto;
        ids << c.conta_id;
    }
    EXPECT_EQ(textos, QStringList({"ANTIGA", "BANCO ITAU Ag: 0123 C/C: 45678-9", "BRADESCO", "Caixa Geral"}));
    // The ids follow the names, not their own order, so a position in the list says nothing about
    // the account id.
    EXPECT_EQ(ids, QList<qint64>({3, kContaItau, 4, 1}));
}

// The codes do not follow the display order: D comes first with code 2 and C second with code 1.
// The stored kind must therefore come from codigo and not from the position in the list.
TEST(TituloDetalheEspecies, FourKindsInOrder) {
    QStringList textos;
    QList<int> codigos;
    for (const EspecieTitulo& e : EspeciesTitulo()) {
        textos << e.texto;
        codigos << e.codigo;
    }
    EXPECT_EQ(textos, QStringList({"D", "C", "N", "O"}));
    EXPECT_EQ(codigos, QList<int>({2, 1, 3, 4}));
}

TEST(TituloDetalheSimulador, LateInterest) {
    struct Caso {
        QString mora, dias, valor, esperado;
    };
    // The rate is divided by 100 and then by 30, rounded to 8 places, and only then multiplied by
    // the days and the value. For 1 % over 30 days on a million the unrounded way would give R$
    // 10.000,00; the rounded daily rate gives R$ 9.999,90. Empty or unreadable input gives R$ 0,00
    // and no error.
    const QList<Caso> casos = {
        // a = 0,03, b = 0,001, c = 0,01.
        {"3", "10", "R$ 1.000,00", "R$ 10,00"},
        // b = 0,00066667 (8 places), c = 0,00066667.
        {"2", "1", "R$ 1.000,00", "R$ 0,67"},
        // b = 0,00033333, c = 0,0099999: the rounding of b shows in the cents.
        {"1", "30", "R$ 1.000.000,00", "R$ 9.999,90"},
        // A loaded rate with a decimal comma; 7 days: c = 0,0105.
        {"4,5", "7", "R$ 1.234,56", "R$ 12,96"},
        // Before the due date: c = -0,0075.
        {"4,5", "-5", "R$ 1.234,56", "-R$ 9,26"},
        {"", "10", "R$ 1.000,00", "R$ 0,00"},
        {"3", "", "R$ 1.000,00", "R$ 0,00"},
        {"3", "10", "abc", "R$ 0,00"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(SimulaJuros(c.mora, c.dias, c.valor), c.esperado)
            << c.mora.toStdString() << " " << c.dias.toStdString();
}

TEST(TituloDetalheSimulador, ExtensionCost) {
    struct Caso {
        QString novaData, mora, valor, esperado;
        // Empty when nothing could be simulated, which keeps that apart from a real difference of
        // 0 days.
        std::optional<qint64> dias;
    };
    // The days run from the fixed old due date, 05/03/2026, to the new one, with the arithmetic of
    // the late interest. A new date before the old one is accepted and gives a negative cost: 3
    // days back at 0,001 a day on 1.000 is -R$ 3,00. A missing rate leaves the days empty too,
    // even with a valid date.
    const QList<Caso> casos = {
        // 05/03 to 16/03: 11 days, c = 0,011.
        {"16/03/2026", "3", "R$ 1.000,00", "R$ 11,00", 11},
        // Across a month end: 05/03 to 04/04 is 30 days; a = 0,015, b = 0,0005, c = 0,015.
        {"04/04/2026", "1,5", "R$ 2.000,00", "R$ 30,00", 30},
        {"02/03/2026", "3", "R$ 1.000,00", "-R$ 3,00", -3},
        // Incomplete date, no rate, a date that is none.
        {"16032026", "3", "R$ 1.000,00", "R$ 0,00", std::nullopt},
        {"16/03/2026", "", "R$ 1.000,00", "R$ 0,00", std::nullopt},
        {"99/99/9999", "3", "R$ 1.000,00", "R$ 0,00", std::nullopt},
    };
    for (const Caso& c : casos) {
        const SimulacaoProrrogacao s = SimulaProrrogacao("05/03/2026", c.novaData, c.mora, c.valor);
        EXPECT_EQ(s.valor, c.esperado) << c.novaData.toStdString();
        EXPECT_EQ(s.dias, c.dias) << c.novaData.toStdString();
    }
}

TEST(TituloDetalheSimulador, DueDatePlusDaysAndDaysSinceDueDate) {
    EXPECT_EQ(VencimentoMaisDias("05/03/2026", "5"), "10/03/2026");
    // February 2026 has 28 days, so five days after the 25th is 2 March.
    EXPECT_EQ(VencimentoMaisDias("25/02/2026", "5"), "02/03/2026");
    EXPECT_EQ(VencimentoMaisDias("", "5"), "");
    // Today is passed in, so the result does not depend on a clock. It is positive after the due
    // date and negative before it, the sign SimulaJuros takes for its days.
    EXPECT_EQ(DiasDesdeVencimento("05/03/2026", QDate(2026, 3, 12)), 7);
    EXPECT_EQ(DiasDesdeVencimento("17/03/2026", QDate(2026, 3, 12)), -5);
    EXPECT_FALSE(DiasDesdeVencimento("x", QDate(2026, 3, 12)));
}

}  // namespace

namespace {

// The fixture title as its window shows it, ready to save.
TituloEditado editado() {
    // These are the texts of the window, not column values: amounts carry their currency sign and
    // decimal comma, and the document lacks the leading 1 of the stored number. Tests change
    // single fields, so the rest must stay equal to the fixture's row and pass the limits of the
    // save.
    TituloEditado t;
    t.digitacao_id = kTitulo;
    t.esp = 3;
    t.docto = "NF-123/1";
    t.valor = "R$ 1.234,56";
    t.banco = "237";
    t.agencia = "1234";
    t.cmp = "018";
    t.mora = "4,5";
    t.desconto = "12,5";
    t.custodia = "3,25";
    t.cnpj_cpf = "13579246000101";
    t.emissao = "20/02/2026";
    t.observacao = "ENTREGA PARCIAL";
    t.nosso_numero = "00012345";
    t.CNAB_obs = "PROTESTAR APÓS 5 DIAS";
    t.cnc7 = "Ausente";
    t.sacado = "MERCADO DELTA LTDA";
    t.endereco_cob = "RUA AUGUSTA, 1200";
    t.praca_pagto = "SÃO PAULO";
    t.cep = "01305000";
    t.uf = "SP";
    t.bairro = "CONSOLAÇÃO";
    return t;
}

}  // namespace

TEST_F(TituloDetalheTest, SaveWritesEachBoxIntoItsColumn) {
    struct Caso {
        const char* nome;
        std::function<void(TituloEditado&)> edita;
        const char* expressao;  // read back from digitacao
        QString esperado;
        const char* noLog;      // as the statement text shows it
    };
    // In typed figures the dot groups thousands and the comma marks decimals, so 1.000,1 becomes
    // 1000.1000. The document gains its leading 1. The statement text puts plain quotes around the
    // values: an apostrophe shows unescaped, and an empty emission date shows as '' although the
    // column receives NULL. It is text to read, not to run again.
    const QList<Caso> casos = {
        {"valor", [](auto& t) { t.valor = "R$ 9.876,54"; }, "CAST(valor AS CHAR)", "9876.5400", "valor = '9876.5400'"},
        {"mora comma", [](auto& t) { t.mora = "2,5"; }, "mora", "2.5", "mora = '2.5'"},
        {"desconto", [](auto& t) { t.desconto = "1.000,1"; }, "CAST(desconto AS CHAR)", "1000.1000", "desconto = '1000.1000'"},
        {"emissao empty", [](auto& t) { t.emissao = ""; }, "emissao", "NULL", "emissao = ''"},
        {"emissao", [](auto& t) { t.emissao = "15/01/2026"; }, "CAST(emissao AS CHAR)", "2026-01-15",
         "emissao = '2026-01-15'"},
        {"kind", [](auto& t) { t.esp = 1; }, "esp", "1", "esp = '1'"},
        {"apostrophe", [](auto& t) { t.docto = "D'AGUA"; }, "docto", "D'AGUA", "docto = 'D'AGUA'"},
        {"document", [](auto& t) { t.cnpj_cpf = "11144477735"; }, "cnpj_cpf", "111144477735",
         "cnpj_cpf = '111144477735'"},
        {"cnab", [](auto& t) { t.CNAB_obs = "O'BRIEN"; }, "CNAB_obs", "O'BRIEN", "CNAB_obs = 'O'BRIEN'"},
        {"bank", [](auto& t) { t.banco = "001"; }, "banco", "001", "banco = '001'"},
    };
    // Its operation open: the value is written too.
    altera("fechado = 0", {});
    // No SetUp is needed between cases: each starts from a fresh editado(), so its save also
    // writes the fixture's figures back over the previous case's change. The discount of 1000,10
    // passes because it stays below the value of 1234,56.
    for (const Caso& c : casos) {
        TituloEditado t = editado();
        c.edita(t);
        const TituloDetalheSalvo r = SalvaTituloDetalhe(strConn(), t);
        EXPECT_TRUE(r.valorGravado) << c.nome;
        EXPECT_EQ(coluna(QStringLiteral("SELECT %1 FROM digitacao WHERE digitacao_id = ?").arg(c.expressao)),
                  c.esperado)
            << c.nome;
        EXPECT_TRUE(r.sqlTitulo.contains(c.noLog)) << c.nome << ": " << r.sqlTitulo.toStdString();
        // The id has more than 32 bits, so a narrowing on the way to the statement would show
        // here.
        EXPECT_TRUE(r.sqlTitulo.endsWith("' WHERE digitacao_id = '3000000001'")) << c.nome;
    }
    // The due date is never written by the save.
    EXPECT_EQ(coluna("SELECT CAST(vencimento AS CHAR) FROM digitacao WHERE digitacao_id = ?"), "2026-03-05");
}

TEST_F(TituloDetalheTest, SaveUpdatesTheDraweeOrInsertsANewOne) {
    // The number of log rows depends on earlier saves, so only the difference is compared.
    const int logAntes = db::escalar(strConn(), "SELECT COUNT(*) FROM log_geral").toInt();
    TituloEditado t = editado();
    t.sacado = "MERCADO D'ELTA";
    t.bairro = "CENTRO";
    t.cep = "01001000";
    ASSERT_FALSE(SalvaTituloDetalhe(strConn(), t).sacadoNovo);
    // The postal code comes back without its leading zero: 01001000 was typed and 1001000 is read.
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', sacado, bairro, cep, uf) FROM sacados WHERE cnpj_cpf = ?", kDelta),
              "MERCADO D'ELTA|CENTRO|1001000|SP");
    // One save adds two log rows, as it writes two tables, the title and its drawee.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM log_geral").toInt(), logAntes + 2);

    // The stored form of 52998224725, with the leading 1 in front.
    const qint64 novo = 152998224725;
    // Makes sure the save takes the insert path, whatever rows the table already holds.
    executa("DELETE FROM sacados WHERE cnpj_cpf = ?", {novo});
    t.cnpj_cpf = "52998224725";
    t.sacado = "JOSE D'AVILA";
    const TituloDetalheSalvo r = SalvaTituloDetalhe(strConn(), t);
    EXPECT_TRUE(r.sacadoNovo);
    // CONCAT_WS skips NULL, so the six bars before CENTRO below also prove that the five contact
    // columns hold empty text: a NULL among them would leave one bar fewer.
    EXPECT_TRUE(r.sqlSacado.startsWith("INSERT INTO sacados")) << r.sqlSacado.toStdString();
    // Both dates are the server's (pinned), the contact columns empty.
    EXPECT_EQ(coluna("SELECT CONCAT_WS('|', sacado, primeira_op, ultima_op, telefone, fax, contato, "
                     "telefone_contato, observacoes, bairro) FROM sacados WHERE cnpj_cpf = ?",
                     novo),
              "JOSE D'AVILA|2026-03-10|2026-03-10||||||CENTRO");
    EXPECT_EQ(coluna("SELECT COUNT(*) FROM sacados WHERE cnpj_cpf = ?", novo), "1");
}

TEST_F(TituloDetalheTest, AFailedSaveWritesNothing) {
    // erroBanco tells the two ways of failing apart: db::Erro when the database rejects a
    // statement, std::invalid_argument when the save itself cannot read a figure.
    struct Caso {
        const char* nome;
        std::function<void(TituloEditado&)> edita;
        bool erroBanco;
    };
    // The whole text must be a number: 12A, 1234 5 and 4,5x are refused instead of being read up
    // to the odd character. An unreadable value is refused even here, where the operation is
    // closed and the value would not be written.
    const QList<Caso> casos = {
        // The drawee statement fails after the title update: both are rolled back.
        {"state too long", [](auto& t) { t.uf = "SPX"; }, true},
        {"document no number", [](auto& t) { t.cnpj_cpf = "12A"; }, false},
        {"document with a blank", [](auto& t) { t.cnpj_cpf = "1234 5"; }, false},
        {"value no number", [](auto& t) { t.valor = "R$ abc"; }, false},
        {"rate no number", [](auto& t) { t.mora = "4,5x"; }, false},
        {"discount no number", [](auto& t) { t.desconto = "--1"; }, false},
    };
    for (const Caso& c : casos) {
        TituloEditado t = editado();
        // A valid change in every case, so that a title update that survived the failure would
        // show in docto.
        t.docto = "NOVO";
        c.edita(t);
        if (c.erroBanco)
            EXPECT_THROW(SalvaTituloDetalhe(strConn(), t), db::Erro) << c.nome;
        else
            EXPECT_THROW(SalvaTituloDetalhe(strConn(), t), std::invalid_argument) << c.nome;
        EXPECT_EQ(coluna("SELECT docto FROM digitacao WHERE digitacao_id = ?"), "NF-123/1") << c.nome;
    }
}

// What the title is at the save decides: its operation closed meanwhile keeps the stored
// value; a title gone is not written at all.
TEST_F(TituloDetalheTest, SaveReadsTheTitleFirst) {
    // The fixture title is already closed; it is set again because the test rests on it. The
    // edited title carries no such state, so the save has to read it from the row.
    altera("fechado = 1", {});
    TituloEditado t = editado();
    t.valor = "R$ 9.876,54";
    t.docto = "NOVO";
    TituloDetalheSalvo r = SalvaTituloDetalhe(strConn(), t);
    EXPECT_TRUE(r.encontrado);
    EXPECT_FALSE(r.valorGravado);
    EXPECT_FALSE(r.sqlTitulo.contains("valor = ")) << r.sqlTitulo.toStdString();
    // The kind follows the document directly; the value is left out of the statement and not
    // written back unchanged.
    EXPECT_TRUE(r.sqlTitulo.startsWith("UPDATE digitacao SET docto = 'NOVO',esp = '3',")) << r.sqlTitulo.toStdString();
    EXPECT_EQ(coluna("SELECT CONCAT(docto, '|', valor) FROM digitacao WHERE digitacao_id = ?"), "NOVO|1234.5600");

    const int logAntes = db::escalar(strConn(), "SELECT COUNT(*) FROM log_geral").toInt();
    t.digitacao_id = 987654;
    // A new name for an existing drawee. If the drawee were saved without its title, the name read
    // below would differ.
    t.sacado = "NÃO GRAVADO";
    r = SalvaTituloDetalhe(strConn(), t);
    EXPECT_FALSE(r.encontrado);
    EXPECT_EQ(coluna("SELECT sacado FROM sacados WHERE cnpj_cpf = ?", kDelta), "MERCADO DELTA LTDA");
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM log_geral").toInt(), logAntes);
}

// Figures no title can have are refused by name before anything is written; the edge
// values go through.
TEST_F(TituloDetalheTest, ImpossibleFiguresAreRefusedByName) {
    struct Caso {
        const char* nome;  // the field named; empty: accepted
        std::function<void(TituloEditado&)> edita;
    };
    // The value must be above 0, the discount between 0 and the value, the rate not negative and
    // the emission date not before 01/01/1900. A discount of 1.234,57 is one cent over the value
    // and refused; 1.234,56 equals it and passes. The accepted case stays last, because it stores
    // NOVO and a refused case after it would no longer find NF-123/1.
    const QList<Caso> casos = {
        {"Valor", [](auto& t) { t.valor = "R$ -1,00"; }},
        {"Valor", [](auto& t) { t.valor = "0"; }},
        {"Desc ($)", [](auto& t) { t.desconto = "-5"; }},
        {"Desc ($)", [](auto& t) { t.desconto = "1.234,57"; }},
        {"Mora %", [](auto& t) { t.mora = "-1,5"; }},
        {"Emissão", [](auto& t) { t.emissao = "31/12/1899"; }},
        {"", [](auto& t) { t.desconto = "1.234,56"; t.mora = "0"; t.emissao = "01/01/1900"; }},
    };
    altera("fechado = 0", {});
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TituloEditado t = editado();
        t.docto = "NOVO";
        c.edita(t);
        // Returns the message for the user, empty when all figures are within limits. The save
        // applies the same limits itself, so a caller that skips this call gets an exception.
        const QString m = LimitesTituloEditado(t);
        if (*c.nome) {
            EXPECT_TRUE(m.contains(QString::fromUtf8(c.nome))) << m.toStdString();
            EXPECT_THROW(SalvaTituloDetalhe(strConn(), t), std::invalid_argument);
            EXPECT_EQ(coluna("SELECT docto FROM digitacao WHERE digitacao_id = ?"), "NF-123/1");
        } else {
            EXPECT_TRUE(m.isEmpty()) << m.toStdString();
            EXPECT_TRUE(SalvaTituloDetalhe(strConn(), t).encontrado);
            EXPECT_EQ(coluna("SELECT CONCAT(docto, '|', desconto) FROM digitacao WHERE digitacao_id = ?"),
                      "NOVO|1234.5600");
        }
    }
}

// Loaded open; another workstation then settled the title: the save from the stale
// window, and from the other one, leaves the discount its settlement went by, and writes
// the rest.
TEST_F(TituloDetalheTest, SettledTitleKeepsItsDiscount) {
    EstacaoTeste outra;
    // The title is settled before the edited copy is saved, and that copy knows nothing of it.
    // Only a save that reads the row again can keep the discount out.
    outra.executa(
        [] { executa("UPDATE digitacao SET baixado = 1, baixa = '2026-03-09' WHERE digitacao_id = ?", {kTitulo}); });
    TituloEditado t = editado();
    // Below the value of 1.234,56 and so within the limits: the discount is left out because the
    // title is settled, not refused as a figure.
    t.desconto = "500";
    // The second round shows that a repeated save behaves the same; the number in docto proves
    // that each round really wrote.
    for (int vez = 0; vez < 2; ++vez) {
        t.docto = QStringLiteral("NOVO%1").arg(vez);
        const TituloDetalheSalvo r = SalvaTituloDetalhe(strConn(), t);
        EXPECT_TRUE(r.encontrado);
        EXPECT_FALSE(r.descontoGravado);
        EXPECT_FALSE(r.sqlTitulo.contains("desconto = ")) << r.sqlTitulo.toStdString();
        // With the discount dropped, custodia follows mora directly, which also shows that the
        // separating comma is right.
        EXPECT_TRUE(r.sqlTitulo.contains("mora = '4.5',custodia = ")) << r.sqlTitulo.toStdString();
        EXPECT_EQ(coluna("SELECT CONCAT(docto, '|', desconto, '|', custodia) FROM digitacao WHERE digitacao_id = ?"),
                  QStringLiteral("NOVO%1|12.5000|3.2500").arg(vez));
    }
    // The workstation that made the settlement gets no exception either: the state of the title
    // decides, not who saves.
    const TituloDetalheSalvo r = outra.executa([&] { return SalvaTituloDetalhe(strConn(), t); });
    EXPECT_FALSE(r.descontoGravado);
    EXPECT_EQ(coluna("SELECT CAST(desconto AS CHAR) FROM digitacao WHERE digitacao_id = ?"), "12.5000");
    // The exact wording is fixed here, so a change to the constant has to be made in this text
    // too.
    EXPECT_EQ(kDescontoTituloBaixado,
              QString::fromUtf8("Este título foi baixado em outra estação: o desconto não foi alterado."));
}

// A settled title keeps the value its settlement posted, with its operation open or
// closed; reversed (open again), its value can change while the operation is open.
TEST_F(TituloDetalheTest, SettledTitleKeepsItsValueWhateverTheOperation) {
    // Only an unsettled title in an open operation takes the new value; either condition alone
    // blocks it. Settled means any of the codes tried, 1 as well as 5.
    const struct {
        int fechado, baixado;
        bool gravado;
    } casos[] = {{0, 1, false}, {0, 5, false}, {1, 1, false}, {1, 0, false}, {0, 0, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(QString("fechado %1 baixado %2").arg(c.fechado).arg(c.baixado).toStdString());
        // Restores the value along with the state, so no round depends on what the one before it
        // wrote.
        altera("valor = 1234.56, fechado = ?, baixado = ?", {c.fechado, c.baixado});
        TituloEditado t = editado();
        // Still above the fixture's discount of 12,50, so the limits never decide the outcome
        // here.
        t.valor = "R$ 1.000,00";
        EstacaoTeste outra;
        const TituloDetalheSalvo r = outra.executa([&] { return SalvaTituloDetalhe(strConn(), t); });
        EXPECT_TRUE(r.encontrado);
        EXPECT_EQ(r.valorGravado, c.gravado);
        EXPECT_EQ(r.sqlTitulo.contains("valor = "), c.gravado) << r.sqlTitulo.toStdString();
        // Read from the table as well, since the flag and the statement text only report what the
        // save says it did.
        EXPECT_EQ(coluna("SELECT CAST(valor AS CHAR) FROM digitacao WHERE digitacao_id = ?"),
                  c.gravado ? "1000.0000" : "1234.5600");
    }
}

TEST_F(TituloDetalheTest, ClientAndDraweeOfATitle) {
    const qint64 semSacado = outro("X9", 10, QVariant());
    altera("cnpj_cpf = ?", {111111111111LL}, semSacado);
    // The drawee is returned by its row id and not by its document number, so the expected id is
    // looked up instead of written out.
    const qint64 delta = db::escalar(strConn(), "SELECT sacados_id FROM sacados WHERE cnpj_cpf = ?", {kDelta}).toLongLong();
    struct Caso {
        QString id;
        std::optional<qint64> cliente, sacado;
    };
    // The two lookups are independent: a title without a drawee still gives its client. The id
    // arrives as text, and an empty one gives no result, just like an unknown title.
    const QList<Caso> casos = {
        {QString::number(kTitulo), 2, delta},
        {QString::number(semSacado), 2, std::nullopt},
        {"42", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(ClienteDoTitulo(strConn(), c.id), c.cliente) << c.id.toStdString();
        EXPECT_EQ(SacadoDoTitulo(strConn(), c.id), c.sacado) << c.id.toStdString();
    }
}
