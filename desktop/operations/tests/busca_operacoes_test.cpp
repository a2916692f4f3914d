// The operations manager's search: the statement without filters, each filter's
// condition built and run against the fixture, the sort keys, the 38 cell texts and the
// totals.
#include "busca_operacoes.h"

#include "gerenciador_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Runs the search against the fixture's database through LeitorOperacoes, as bare ids for the
// filter and order checks and as whole rows for the cell texts and totals.
class BuscaOperacoesTest : public GerenciadorBanco {
protected:
    // Keeps the order in which the reader delivers the rows, so comparing the result with a list
    // checks the ORDER BY as well as the filter.
    QList<qint64> ids(const FiltrosOperacoes& f) {
        QList<qint64> r;
        LeitorOperacoes leitor(strConn(), f);
        LinhaOperacao l;
        while (leitor.proxima(l)) r << l.operacao_id;
        return r;
    }
    QList<LinhaOperacao> linhas(const FiltrosOperacoes& f = {}) {
        QList<LinhaOperacao> r;
        LeitorOperacoes leitor(strConn(), f);
        // One row object is refilled by each call of proxima until it returns false; appending it
        // to the list stores a copy, so earlier rows keep their values.
        LinhaOperacao l;
        while (leitor.proxima(l)) r << l;
        return r;
    }
};

// The statement is compared character by character, so the spaces count, including the one at the
// end that separates this text from kJuncoes. In MySQL, STRAIGHT_JOIN makes the server join the
// tables in the order written, and SQL_CALC_FOUND_ROWS makes it count the matching rows regardless
// of any LIMIT.
const QString kSelect =
    "SELECT SQL_BIG_RESULT STRAIGHT_JOIN SQL_CALC_FOUND_ROWS SQL_NO_CACHE operacao.operacao_id, operacao.data_2, "
    "clientes.nome, clientes.cpf_cnpj, planilhas.prazo, operacao.pmc, operacao.fator, operacao.fator_real, "
    "operacao.situacao, operacao.custodiado, operacao.bruto, operacao.liquido, planilhas.pis, planilhas.cofins, "
    "planilhas.csll, planilhas.irpf, planilhas.issqn, planilhas.cpmf, planilhas.adval, IFNULL(operacao.aval_prorata, "
    "'0') As aval_prorata, planilhas.adval_px, planilhas.des, planilhas.retido, planilhas.subtot_iof, "
    "planilhas.subtot_serv, planilhas.subtot_reemb, planilhas.despesas, planilhas.desp_doc, planilhas.desp_check, "
    "planilhas.desp_transp, planilhas.desp_outras, planilhas.f_float, planilhas.af, planilhas.feriados, "
    "planilhas.dias_comp, planilhas.subtot_impostos, representante.nome As Rep_Nome, operacao.observa ";
// The LEFT JOINs keep an operation that has no worksheet, client data or representative, with NULL
// in those columns; clientes is an inner join, so an operation needs its client's row to be
// listed. The text ends in WHERE, which is valid only because "invalida = 0" is added even when no
// filter is set.
const QString kJuncoes =
    "FROM operacao JOIN clientes ON operacao.cli_id = clientes.cli_id LEFT JOIN cli_dados ON operacao.cli_id = "
    "cli_dados.cli_id LEFT JOIN representante ON cli_dados.rep_id = representante.rep_id LEFT JOIN planilhas ON "
    "operacao.planilha_id = planilhas.planilha_id WHERE ";

TEST(MontaBuscaOperacoes, SemFiltroEOpcoesIniciais) {
    const SqlComValores c = MontaBuscaOperacoes({});
    EXPECT_EQ(c.sql, kSelect + kJuncoes + "invalida = 0  ORDER BY operacao.operacao_id DESC, operacao.data_2 ASC ");
    EXPECT_TRUE(c.valores.isEmpty());
    // The same text from FROM to the last condition, without the column list and the ORDER BY.
    const SqlComValores t = ExpressaoTabelaOperacoes({});
    EXPECT_EQ(t.sql, kJuncoes + "invalida = 0 ");
}

TEST(MontaBuscaOperacoes, CondicoesNaOrdemFixaComValoresLigados) {
    FiltrosOperacoes f;
    // The type fields choose the operator: 1 gives >=, 2 gives <= and 3 gives =. All three occur
    // among the filters set here.
    f.limiteTipo = 2;
    f.limite = "500";
    f.liquidoTipo = 3;
    f.liquido = "1500,5";
    f.brutoTipo = 2;
    f.bruto = "10";
    f.desagioTipo = 1;
    f.desagio = "1";
    f.fatorRealTipo = 1;
    f.fatorReal = "2";
    f.prazoTipo = 2;
    f.prazo = "30";
    f.operacao = "57";
    // The two marks are not alternatives: each adds its own situacao condition, joined by AND, so
    // with both set no operation can match. The case "as duas marcas" below runs this and expects
    // an empty list.
    f.fechadas = f.abertas = true;
    f.dataInicial = "02/03/2026";
    f.dataFinal = "06/03/2026";
    f.rep_id = 7;
    f.cli_id = 9;
    // This order sorts by planilhas.data_2, while the period filter above compares
    // operacao.data_2.
    f.ordem = OrdemOperacoes::DataOperacao;
    f.crescente = true;
    const SqlComValores c = MontaBuscaOperacoes(f);
    EXPECT_EQ(c.sql, kSelect + kJuncoes +
                         "operacao.operacao_id <= ? AND operacao.liquido = ? AND operacao.bruto <= ? AND operacao.des >= ? "
                         "AND operacao.fator_real >= ? AND operacao.pmc <= ? AND operacao.operacao_id = ? AND "
                         "operacao.situacao = '1' AND operacao.data_2 >= ? AND operacao.situacao = '0' AND "
                         "operacao.data_2 <= ? AND cli_dados.rep_id = ? AND operacao.cli_id = ? AND invalida = 0  ORDER BY "
                         "planilhas.data_2 ASC, operacao.data_2 ASC ");
    // The values must follow the order of the placeholders. There are 14 conditions but only 11
    // values, because the two situacao tests and invalida are written as literals. "1500,5" is
    // read with a decimal comma and bound as 1500.5.
    const QVariantList esperados = {500LL, 1500.5, 10.0, 1.0, 2.0, 30.0, 57.0, QDate(2026, 3, 2), QDate(2026, 3, 6), 7LL, 9LL};
    ASSERT_EQ(c.valores.size(), esperados.size());
    for (int i = 0; i < esperados.size(); ++i) {
        EXPECT_EQ(c.valores[i].toString(), esperados[i].toString()) << i;
    }
    // The loop compares texts, where 500 as an integer and 500 as a double look the same, so the
    // types of some values are checked separately.
    EXPECT_EQ(c.valores[0].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(c.valores[10].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(c.valores[1].metaType().id(), QMetaType::Double);
}

TEST(MontaBuscaOperacoes, ChavesSemEntradaNaoAcrescentamCondicao) {
    FiltrosOperacoes f;
    f.limiteTipo = 0;  // typed text in cboppart
    f.limite = "5";
    f.liquidoTipo = 0;
    f.liquido = "5";
    // A text that is no date drops its condition altogether, unlike the "," further down, which
    // keeps the condition and binds 0.
    f.dataInicial = "ABC";
    const SqlComValores c = MontaBuscaOperacoes(f);
    EXPECT_EQ(c.sql, kSelect + kJuncoes + "invalida = 0  ORDER BY operacao.operacao_id DESC, operacao.data_2 ASC ");
    // A value that is no number compares against zero.
    f.liquidoTipo = 1;
    f.liquido = ",";
    const SqlComValores z = MontaBuscaOperacoes(f);
    // The limit still has type 0 and the date is still "ABC", so the net value is the only one
    // bound.
    ASSERT_EQ(z.valores.size(), 1);
    EXPECT_EQ(z.valores[0].toDouble(), 0.0);
}

TEST(MontaBuscaOperacoes, ColunaEDirecaoDeCadaOrdem) {
    for (const OpcaoOrdemOperacoes& o : OpcoesOrdemOperacoes()) {
        FiltrosOperacoes f;
        f.ordem = o.ordem;
        // The second key stays ascending whichever direction is chosen for the first.
        EXPECT_TRUE(MontaBuscaOperacoes(f).sql.endsWith(" ORDER BY " + o.coluna + " DESC, operacao.data_2 ASC "))
            << o.controle.toStdString();
        f.crescente = true;
        EXPECT_TRUE(MontaBuscaOperacoes(f).sql.endsWith(" ORDER BY " + o.coluna + " ASC, operacao.data_2 ASC "));
    }
    // Also keeps the loop above from passing on an empty list.
    EXPECT_EQ(OpcoesOrdemOperacoes().size(), 11);
    EXPECT_EQ(OpcoesOrdemOperacoes()[3].coluna, "planilhas.data_2");
    EXPECT_EQ(OpcoesOrdemOperacoes()[4].coluna, "operacao.adval");
}

TEST_F(BuscaOperacoesTest, CadaFiltroEncontraAsSuasOperacoes) {
    using L = QList<qint64>;
    struct Caso {
        const char* nome;
        // The fixture is passed in because a representative's id is read from it when the case
        // runs, as in the case that uses repCarlos.
        std::function<void(FiltrosOperacoes&, const BuscaOperacoesTest&)> monta;
        L esperadas;
    };
    // Cases that set no type rely on the default, which is "at least": a net value of 1000 finds
    // operation 600, whose net is exactly 1.000,00. Unless a case sets an order, ids come back
    // from highest to lowest.
    const QList<Caso> casos = {
        {"sem filtro", [](auto&, auto&) {}, L{600, 4, 2, 1}},
        {"fechadas", [](auto& f, auto&) { f.fechadas = true; }, L{4, 1}},
        {"abertas", [](auto& f, auto&) { f.abertas = true; }, L{600, 2}},
        {"as duas marcas", [](auto& f, auto&) { f.fechadas = f.abertas = true; }, L{}},
        {"Maior a 1000 lista 1.000,00", [](auto& f, auto&) { f.liquido = "1000"; }, L{600}},
        {"Menor a 580", [](auto& f, auto&) { f.liquidoTipo = 2; f.liquido = "580"; }, L{4, 2}},
        {"Igual a 580", [](auto& f, auto&) { f.liquidoTipo = 3; f.liquido = "580"; }, L{2}},
        {"bruto Maior a 1000", [](auto& f, auto&) { f.bruto = "1000"; }, L{600, 1}},
        {"deságio Igual a 40", [](auto& f, auto&) { f.desagioTipo = 3; f.desagio = "40"; }, L{1}},
        {"fator real Maior a 3", [](auto& f, auto&) { f.fatorReal = "3"; }, L{600, 2}},
        {"prazo Menor a 31,25", [](auto& f, auto&) { f.prazoTipo = 2; f.prazo = "31,25"; }, L{1}},
        {"número exato", [](auto& f, auto&) { f.operacao = "600"; }, L{600}},
        {"até 500 com 600", [](auto& f, auto&) { f.limiteTipo = 2; f.limite = "500"; f.operacao = "600"; }, L{}},
        {"a partir de 500 com 600", [](auto& f, auto&) { f.limite = "500"; f.operacao = "600"; }, L{600}},
        {"a partir de 4", [](auto& f, auto&) { f.limite = "4"; }, L{600, 4}},
        {"limite sem entrada", [](auto& f, auto&) { f.limiteTipo = 0; f.limite = "4"; }, L{600, 4, 2, 1}},
        {"período", [](auto& f, auto&) { f.dataInicial = "04/03/2026"; f.dataFinal = "09/03/2026"; }, L{2}},
        {"só o fim", [](auto& f, auto&) { f.dataFinal = "03/03/2026"; }, L{1}},
        {"representante", [](auto& f, auto& t) { f.rep_id = t.repCarlos; }, L{1}},
        {"cliente", [](auto& f, auto&) { f.cli_id = kCliJoao; }, L{2}},
        {"data da operação crescente", [](auto& f, auto&) { f.ordem = OrdemOperacoes::DataOperacao; f.crescente = true; },
         L{2, 600, 4, 1}},
        {"data da operação decrescente", [](auto& f, auto&) { f.ordem = OrdemOperacoes::DataOperacao; }, L{1, 4, 2, 600}},
        {"nome do cliente", [](auto& f, auto&) { f.ordem = OrdemOperacoes::NomeCliente; f.crescente = true; },
         L{1, 600, 2, 4}},
        {"nome do representante", [](auto& f, auto&) { f.ordem = OrdemOperacoes::NomeRepresentante; }, L{1, 600, 2, 4}},
        {"líquido crescente", [](auto& f, auto&) { f.ordem = OrdemOperacoes::Liquido; f.crescente = true; },
         L{4, 2, 1, 600}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        FiltrosOperacoes f;
        c.monta(f, *this);
        // The order matters too. Operation 2 has no worksheet, so its planilhas.data_2 is NULL,
        // which MySQL sorts first ascending and last descending. Operation 600 ties with it, so
        // operacao.data_2 ascending decides between them and 2 comes before 600 in both
        // directions: 2, 600, 4, 1 and 1, 4, 2, 600.
        EXPECT_EQ(ids(f), c.esperadas);
    }
}

TEST_F(BuscaOperacoesTest, TextosDas38Colunas) {
    const QList<LinhaOperacao> l = linhas();
    ASSERT_EQ(l.size(), 4);
    for (const LinhaOperacao& x : l) EXPECT_EQ(x.celulas.size(), kColunasOperacoes);
    // The indexes follow the default order, highest id first: 600, 4, 2, 1. An operation added to
    // the fixture would shift them.
    const LinhaOperacao& fechada = l[3];
    const LinhaOperacao& semPlanilha = l[2];
    const LinhaOperacao& semDados = l[1];
    const LinhaOperacao& aberta600 = l[0];
    // After "R$" the figure is right-aligned in 14 characters: ten spaces before 0,00 and six
    // before 1.000,00. Column 9 is the exception, with a single space, as in "R$ 1.200,00".
    const QString zero = "R$          0,00";

    EXPECT_EQ(fechada.operacao_id, kOpFechada);
    EXPECT_FALSE(fechada.aberta);
    const QStringList esperadas = {
        "1", "02/03/2026", "COMERCIAL ALFA LTDA", "30", "31,25", "0,025", "2,5", "Fechada", "R$ 1.200,00",
        "R$      1.000,00", "R$        950,51", "R$          1,50", "R$          7,00", "R$          3,00",
        "R$          4,50", "R$         10,00", "R$          0,38", "R$         12,35", "Sim", "1,50%",
        "R$         40,00", zero, "R$          8,25", "R$          5,00", "R$          2,00", "R$         15,00",
        "R$          3,00", "R$          4,00", "R$          5,00", "R$          3,00", "1", "2", "0", "1",
        "R$         36,38", "CARLOS", "PRIMEIRA", "11222333000181"};
    ASSERT_EQ(esperadas.size(), kColunasOperacoes);
    for (int c = 0; c < kColunasOperacoes; ++c) EXPECT_EQ(fechada.celulas[c], esperadas[c]) << "coluna " << c + 1;

    // Without a worksheet: columns 4 and 31-34 empty, money at zero, "0,00%".
    EXPECT_EQ(semPlanilha.operacao_id, kOpSemPlanilha);
    EXPECT_TRUE(semPlanilha.aberta);
    // The loops number the columns from 1 and subtract 1 for the index, while the single checks
    // use the index directly: celulas[19] is column 20.
    for (int c : {4, 31, 32, 33, 34}) EXPECT_EQ(semPlanilha.celulas[c - 1], "") << c;
    for (int c : {12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 35})
        EXPECT_EQ(semPlanilha.celulas[c - 1], zero) << c;
    EXPECT_EQ(semPlanilha.celulas[19], "0,00%");
    EXPECT_EQ(semPlanilha.celulas[18], "Não");
    EXPECT_EQ(semPlanilha.celulas[7], "Aberta");
    EXPECT_EQ(semPlanilha.celulas[4], "");  // pmc NULL
    EXPECT_EQ(semPlanilha.celulas[35], "");  // no representative
    EXPECT_EQ(semPlanilha.celulas[37], "12345678909");
    EXPECT_EQ(semPlanilha.celulas[36], "");

    // A client without cli_dados; the net value rounds half away from zero.
    EXPECT_EQ(semDados.celulas[2], "ZETA SEM DADOS");
    EXPECT_EQ(semDados.celulas[35], "");
    EXPECT_EQ(semDados.celulas[3], "45,5");
    EXPECT_EQ(semDados.celulas[10], "R$        480,13");
    // The amount in the row is rounded as well as its text, so totals built from it agree with the
    // cells.
    EXPECT_EQ(semDados.liquido, *Moeda::deTexto("480,13"));
    EXPECT_EQ(semDados.celulas[37], "00011122000133");

    EXPECT_EQ(aberta600.celulas[35], "ANA");
    EXPECT_EQ(aberta600.celulas[10], "R$      1.000,00");
    EXPECT_TRUE(aberta600.aberta);

    // The readers turn the amounts back into numbers.
    for (int c : {5, 7, 9, 10, 11, 16, 18, 21, 23, 24, 35})
        EXPECT_TRUE(LerNumero(fechada.celulas[c - 1]).has_value()) << c;
    // Reading back has to cope with the currency sign and the thousands dot: "R$ 1.200,00" gives
    // 1200.0.
    EXPECT_EQ(LerNumero(fechada.celulas[8]), 1200.0);
}

TEST_F(BuscaOperacoesTest, TotaisEmCentavosExatos) {
    TotaisOperacoes t;
    // Each row is already at whole cents when it is added. Two net values rise by half a cent
    // each, so the total is one cent above the sum of the stored amounts.
    for (const LinhaOperacao& l : linhas()) t.soma(l);
    // 950,51 + 580,00 + 480,13 + 1.000,00 against the stored 3.010,63
    EXPECT_EQ(t.liquido, *Moeda::deTexto("3010,64"));
    EXPECT_EQ(t.bruto, *Moeda::deTexto("4100"));
    EXPECT_EQ(TextoTotaisOperacoes(t), "Bruto das operações: R$ 4.100,00 - Liquido das Operações: R$ 3.010,64");
    EXPECT_EQ(TextoTotaisIniciais(), "Total em Operações: R$ 0,00");
}

TEST_F(BuscaOperacoesTest, NulosDeValorContamZero) {
    // The columns are emptied in the database itself, so the NULLs pass through the reader like
    // those of a real row.
    db::executar(strConn(), "UPDATE operacao SET bruto = NULL, liquido = NULL, custodiado = NULL WHERE operacao_id = 600");
    FiltrosOperacoes f;
    f.operacao = "600";
    const QList<LinhaOperacao> l = linhas(f);
    ASSERT_EQ(l.size(), 1);
    // Each column keeps its own form at zero: the plain one in column 9, the padded one in column
    // 10.
    EXPECT_EQ(l[0].celulas[8], "R$ 0,00");
    EXPECT_EQ(l[0].celulas[9], "R$          0,00");
    EXPECT_EQ(l[0].bruto, Moeda{});
}

TEST_F(BuscaOperacoesTest, ListasDaJanela) {
    const QList<EntradaCombo> reps = RepresentantesDaBusca(strConn());
    ASSERT_EQ(reps.size(), 2);
    EXPECT_EQ(reps[0].texto, "ANA");
    EXPECT_EQ(reps[0].chave, repAna);
    const QList<EntradaCombo> clis = ClientesDaBusca(strConn());
    ASSERT_EQ(clis.size(), 5);
    EXPECT_EQ(clis[0].texto, "COMERCIAL ALFA LTDA");
    EXPECT_EQ(clis[4].chave, kCliZeta);
    // The result is dereferenced directly, which is valid only for a client that exists; the ids 0
    // and 999 below give an empty result.
    EXPECT_EQ(ClienteDaBusca(strConn(), kCliJoao)->texto, "JOAO DA SILVA");
    EXPECT_FALSE(ClienteDaBusca(strConn(), 0));
    EXPECT_FALSE(ClienteDaBusca(strConn(), 999));
}

TEST(FormasMoeda, RegionalECentavos) {
    EXPECT_EQ(MoedaRegional(*Moeda::deTexto("1234,565")), "R$ 1.234,57");
    // Rounding to the cent gives zero, and the minus sign must go with it: never "-R$ 0,00".
    EXPECT_EQ(MoedaRegional(*Moeda::deTexto("-0,004")), "R$ 0,00");
    EXPECT_EQ(MoedaRegional(*Moeda::deTexto("-2,5")), "-R$ 2,50");
    // Halves move away from zero on the negative side too, so -1,005 becomes -1,01 and not -1,00.
    EXPECT_EQ(CentavosDe(*Moeda::deTexto("-1,005")), *Moeda::deTexto("-1,01"));
    // The server's text has a decimal point, and the conversion does not round: 950.5050 stays
    // 950,505. Cutting to cents is left to CentavosDe and MoedaRegional.
    EXPECT_EQ(MoedaDoServidor(QVariant("950.5050")), Moeda::deTexto("950,505"));
    EXPECT_EQ(MoedaDoServidor(QVariant(12.5)), Moeda::deTexto("12,5"));
    // NULL and a text that is no number both give an empty result, not zero; the search rows turn
    // a NULL amount into zero afterwards.
    EXPECT_FALSE(MoedaDoServidor(QVariant()));
    EXPECT_FALSE(MoedaDoServidor(QVariant("x")));
}

}  // namespace
