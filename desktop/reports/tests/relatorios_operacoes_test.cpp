// The operations, position and expense reports, run whole (template file, Relatorio.htm,
// report opener) on small templates and grids, and compared byte for byte with golden
// pages written by hand.
#include "relatorios_operacoes.h"

#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "formatos.h"
#include "ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Row lines on their marker's line, so that each row is one line of the page.
const QString kModeloLista = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>\r\n"
    "<#RECORD1#>[#EBEBEB|<#CLIENT#>|<#DATA#>|<#O#>|<#P#>|<#T#>|<#LIQ#>|<#BRUTO#>|<#ADV#>|<#DEP#>|<#DES#>|<#IOF#>]\r\n"
    "<#ENDRECORD1#>(<#RESUMO#>)\r\n");
// The text between the two markers is the part repeated for a row; what stands before and after it
// appears once. There is no #EBEBEB here, because this layout does not shade its rows.
const QString kModeloDetalhado = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#DATA_I#>-<#DATA_F#>\r\n"
    "<#RECORD1#>[<#O#>|<#CLIENT#>|<#DATA#>|<#BRUTO#>|<#LIQ#>|<#ADV#>|<#IOF#>|<#DES#>|<#RECFIN#>]\r\n"
    "<#ENDRECORD1#>(<#RESUMO#>)\r\n");
// The line in braces has placeholder names of its own (<#BRUT#> beside <#BRUTO#>, <#LIQU#> beside
// <#LIQ#>), so filling a row cannot touch the totals. The last line takes the figures read from
// the database for the period.
const QString kModeloInterior = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#DATA_I#>-<#DATA_F#>\r\n"
    "<#RECORD1#>[<#O#>|<#CLIENT#>|<#DATA#>|<#CN#><#CNPJ#>|<#BRUTO#>|<#LIQ#>|<#ADV#>|<#IOF#>|<#DES#>|<#RECFIN#>]\r\n"
    "<#ENDRECORD1#>{<#OP#>|<#CLIENTE#>|<#DATA2#>|<#BRUT#>|<#LIQU#>|<#ADVA#>|<#IOFF#>|<#DESA#>|<#RECFINN#>}\r\n"
    "M=<#TOTMORA#> D=<#TOTDESC#> A=<#TOTAC#> (<#RESUMO#>)\r\n");
// #DATA# stands both before and after the rows, so both places have to be filled. The last line
// also holds placeholders from the operations layouts, and the golden pages pin what this report
// does with them.
const QString kTesteModeloPosicao = QStringLiteral(
    "Posicao #DATA#\r\n"
    "<#RECORD1#>[#POSICAO#|#VALOR#|#QTD#|#PZ#]\r\n"
    "<#ENDRECORD1#>fim #DATA# <#EMPRESA#> <#TIPO#> #EBEBEB\r\n");
// #DATA# is not contained in #DATA2#, because the closing # differs in position, so replacing the
// first leaves the second whole.
const QString kTesteModeloDespesa = QStringLiteral(
    "#DATA# a #DATA2#\r\n"
    "<#RECORD1#>[#POSICAO#|#VALOR#]\r\n"
    "<#ENDRECORD1#>fim\r\n");

// One row of the operations manager's grid (38 columns); amounts as the grid shows them.
struct Op {
    // The tests fill this struct by position, so the order of the fields is part of its use: a new
    // field in the middle would shift the amounts silently. To give cnpj, a row must also give
    // outras, if only as {}.
    const char* numero;
    const char* data;
    const char* cliente;
    double bruto = 0, liquido = 0, adVal = 0, desagio = 0, iof = 0;
    std::map<int, double> outras = {};  // further amount columns, by number
    const char* cnpj = "";
};

// Turns an Op into the 38 texts of a grid row. Amount cells that nobody sets hold a formatted
// zero, since the reports refuse an amount cell that is empty.
QStringList linhaOperacao(const Op& o) {
    QStringList c;
    for (int i = 0; i < 38; ++i) c.append(FormataReal(QVariant(0)));
    // Takes column numbers counted from 1, as the tests and their comments do, and maps them to
    // the list's index: column 10, the gross, is c[9].
    const auto poe = [&](int coluna, const QString& texto) { c[coluna - 1] = texto; };
    poe(1, QString::fromUtf8(o.numero));
    poe(2, QString::fromUtf8(o.data));
    poe(3, QString::fromUtf8(o.cliente));
    poe(4, "30");
    poe(5, "12,35");
    poe(6, "1,5");
    poe(7, "2,5");
    poe(8, "Fechada");
    poe(9, "R$ 0,00");
    poe(10, FormataReal(o.bruto));
    poe(11, FormataReal(o.liquido));
    poe(18, FormataReal(o.adVal));
    poe(21, FormataReal(o.desagio));
    poe(23, FormataReal(o.iof));
    poe(19, "Não");
    poe(36, "REP");
    poe(37, "obs");
    poe(38, QString::fromUtf8(o.cnpj));
    // Runs last, so an entry in outras replaces the default written above: {35, 10} overwrites
    // c[34], and {9, 500} replaces the "R$ 0,00" of column 9, which is formatted by a different
    // function from the other amounts.
    for (const auto& [coluna, valor] : o.outras) poe(coluna, coluna == 9 ? *MoedaDoTexto(QString::number(valor)) : FormataReal(valor));
    return c;
}

// Keeps the rows in the order given, which matters to the grouped reports. An empty list yields a
// grid without rows, the input for the empty pages.
GradeOperacoes grade(std::initializer_list<Op> ops, const QString& resumo = {}) {
    GradeOperacoes g;
    for (const Op& o : ops) g.celulas.append(linhaOperacao(o));
    g.resumo = resumo;
    return g;
}

// Gives a test its own folders, a scripted prompter and a fake opener. A test writes the
// templates, calls a print function and then confere(), which checks the page, the opener's call
// and the absence of messages. Print and check must alternate, because each report goes to the
// same Relatorio.htm and replaces the one before.
class RelatoriosOperacoes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/relatorios/HTML")));
        // The ampersand makes the golden pages show how the company name is written into HTML.
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
    }
    // IDR_EMPRESA is a global that outlives the fixture, so without this the name would carry over
    // into later tests in the same process.
    void TearDown() override { IDR_EMPRESA.clear(); }

    // Encodes the text as CP1252, since the pages are compared as bytes. The file is closed when f
    // is destroyed on return, so the template is complete before a report reads it. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void modelo(const QString& nome, const QString& texto) {
        QFile f(pastas_.caminho("programa/relatorios/HTML/") + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(texto));
    }
    void modelosOperacoes() {
        // These four layouts get the same text, so a difference between their golden pages comes
        // from the code that fills them and not from the template.
        for (const QString& m : {kModeloOperacoes, kModeloOperacoesRS, kModeloOperacoesDespesas, kModeloOperacoesIss})
            modelo(m, kModeloLista);
        modelo(kModeloOperacoesDetalhado, kModeloDetalhado);
        modelo(kModeloOperacoesInterior, kModeloInterior);
        modelo(kModeloPosicao, kTesteModeloPosicao);
        modelo(kModeloDespesa, kTesteModeloDespesa);
    }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    QByteArray lido() const { return LeBytes(relatorio()); }
    // The page written and opened once, in the browser.
    void confere(const char* nomeOuro) {
        EXPECT_EQ(lido(), Ouro(nomeOuro)) << nomeOuro;
        // Must be an ASSERT: the next lines index abertos[0], which would be out of range if the
        // report had not been opened.
        ASSERT_EQ(abridor_.abertos.size(), 1) << nomeOuro;
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
        // Resets the count for the next report in the same test; otherwise a second confere()
        // would find two openings and fail.
        abridor_.abertos.clear();
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(RelatoriosOperacoes, ListasDeOperacoes) {
    modelosOperacoes();
    // Names cut to 20 characters, then escaped; terms cut to 4; rows white in turn.
    ImprimeListaOperacoes(grade({{"10", "02/03/2026", "CLIENTE COM NOME MUITO LONGO LTDA", 1000, 900, 30, 40, 5},
                                 {"11", "03/03/2026", "A & B COMERCIO", 1234.56, 1000, 12.34, 200, 0.5},
                                 {"12", "04/03/2026", "ZETA", 100, 95, 1, 3, 0.25}},
                                "Linha 1\r\nA & B\r\nLinha 3\r\n"),
                          ListaOperacoes::Operacoes, "Lista & cia");
    confere("lista_operacoes.htm");
    // A grid without rows is not an error: confere() expects a page written and opened here too.
    ImprimeListaOperacoes(grade({}), ListaOperacoes::Operacoes, "");
    confere("lista_operacoes_vazia.htm");
    // The bookkeeping layouts compute the discount and print their own title.
    ImprimeListaOperacoes(grade({{"10", "02/03/2026", "CLI UM", 1000, 900, 30, 40, 5},
                                 {"11", "03/03/2026", "CLI DOIS", 500, 450, 10, 99, 2}}),
                          ListaOperacoes::RS, "ignorado");
    // Row 11 carries 99 in its discount cell while gross less net is only 500 - 450 = 50, which
    // sets a copied discount apart from a computed one.
    confere("lista_rs.htm");
    ImprimeListaOperacoes(grade({{"10", "02/03/2026", "CLI UM", 1000, 900, 30, 40, 5, {{24, 7}, {26, 15}}}}),
                          ListaOperacoes::RScomreembolsos, "");
    confere("lista_rs_reembolsos.htm");
    // The same row as for RScomreembolsos, with columns 24 and 26 filled, so the two golden pages
    // differ only through the layout chosen.
    ImprimeListaOperacoes(grade({{"10", "02/03/2026", "CLI UM", 1000, 900, 30, 40, 5, {{24, 7}, {26, 15}}}}),
                          ListaOperacoes::FatorDespesa, "");
    confere("lista_fator_despesa.htm");
}

// The list with the client's document: names cut to 20, terms to 4 characters, rows and
// the total line shaded in turn, the summary's lines joined by "<BR>".
TEST_F(RelatoriosOperacoes, ListaComDocumentoDoCliente) {
    // modelosOperacoes() does not write this template, so the test supplies it. It has the
    // <#CNPJ#> column that the shared list text lacks.
    modelo(kModeloOperacoesCnpj, QStringLiteral("<#EMPRESA#>|<#TIPO#>\r\n"
                                                "<#RECORD1#>[#EBEBEB|<#CLIENT#>|<#CNPJ#>|<#DATA#>|<#O#>|<#P#>|<#T#>|"
                                                "<#LIQ#>|<#BRUTO#>|<#ADV#>|<#DES#>|<#IOF#>]\r\n"
                                                "<#ENDRECORD1#>(<#RESUMO#>)\r\n"));
    // The three rows carry a document of 14 digits, one of 11 and none. The first name has 21
    // characters, just one over the limit, so it loses only its final "Y".
    GradeOperacoes tres = grade({{"10", "02/03/2026", "CLIENTE VINTE E UM XY", 1000, 900, 30, 40, 5, {}, "12345678000195"},
                                 {"11", "03/03/2026", "A & B", 1234.56, 1000, 12.34, 200, 0.5, {}, "12345678909"},
                                 {"12", "04/03/2026", "ZETA", 100, 95, 1, 3, 0.25}},
                                "Linha 1\r\nA & B\r\nLinha 3");
    // Index 4 is column 5, the term. Cut to four characters it reads "32,4", whereas rounding to
    // one decimal would give "32,5", so the page tells the two apart.
    tres.celulas[0][4] = "32,456";
    ImprimeListaOperacoes(tres, ListaOperacoes::OperacoesCnpj, "Doc & cia");
    confere("cnpj_tres.htm");
    // With two rows instead of three the total line falls on the other shade, and the cleared
    // summary covers the case with no lines to join.
    tres.celulas.removeLast();
    tres.resumo.clear();
    ImprimeListaOperacoes(tres, ListaOperacoes::OperacoesCnpj, "");
    confere("cnpj_duas.htm");
    ImprimeListaOperacoes(grade({}), ListaOperacoes::OperacoesCnpj, "");
    confere("cnpj_vazio.htm");
    EXPECT_EQ(ModeloDe(ListaOperacoes::OperacoesCnpj), "Rel_operacoes_cnpj.htm");
}

// Groups are runs of neighbouring rows with the same key, so the result depends on the grid's
// order. In the first grid ALFA's three rows add up to 600 gross and 540 net, and BETA's two to
// 200 and 180.
TEST_F(RelatoriosOperacoes, OperacoesAgrupadas) {
    modelosOperacoes();
    ImprimeOperacoesAgrupadas(grade({{"1", "02/03/2026", "ALFA", 100, 90, 1, 2, 0.5},
                                     {"2", "03/03/2026", "ALFA", 200, 180, 2, 4, 1},
                                     {"3", "04/03/2026", "ALFA", 300, 270, 3, 6, 1.5},
                                     {"4", "02/03/2026", "BETA", 50, 45, 0.5, 1, 0.25},
                                     {"5", "05/03/2026", "BETA", 150, 135, 1.5, 3, 0.75}}),
                              OperacoesAgrupadas::Cliente, "");
    confere("agrupada_cliente.htm");
    ImprimeOperacoesAgrupadas(grade({}), OperacoesAgrupadas::Cliente, "");
    confere("agrupada_cliente_vazia.htm");
    // A date that comes back after another opens a group of its own.
    ImprimeOperacoesAgrupadas(grade({{"1", "02/03/2026", "ALFA", 100, 90, 1, 2, 0.5},
                                     {"2", "03/03/2026", "BETA", 200, 180, 2, 4, 1},
                                     {"3", "02/03/2026", "GAMA", 300, 270, 3, 6, 1.5}}),
                              OperacoesAgrupadas::Venc, "");
    confere("agrupada_venc.htm");
    // A group whose gross is 0 gets no subtotal; its sums go on into the next.
    ImprimeOperacoesAgrupadas(grade({{"1", "02/03/2026", "ZERO", 0, 0, 2, 9, 1},
                                     {"2", "03/03/2026", "UM", 1000, 900, 30, 40, 5}}),
                              OperacoesAgrupadas::RSCliente, "");
    confere("agrupada_rs_cliente.htm");
    ImprimeOperacoesAgrupadas(grade({{"7", "09/03/2026", "CLI", 1000, 900, 30, 40, 5}}), OperacoesAgrupadas::RSVenc,
                              "");
    confere("agrupada_rs_venc.htm");
    // The ISS comes from column 16, here 0.4 and 0.8, which add up to 1.2. The IOF of 9.99 is a
    // decoy: if the layout took that cell instead, the figures would be plainly different.
    const auto iss = grade({{"1", "02/03/2026", "ALFA", 100, 90, 1, 2, 9.99, {{16, 0.4}}},
                            {"2", "03/03/2026", "ALFA", 200, 180, 2, 4, 9.99, {{16, 0.8}}}});
    ImprimeOperacoesAgrupadas(iss, OperacoesAgrupadas::ClienteIssDesAdv, "");
    confere("agrupada_iss.htm");
    // Reuses the grid of the grouped page, so the two golden files differ only in what the layout
    // without grouping leaves out or changes.
    ImprimeOperacoesAgrupadas(iss, OperacoesAgrupadas::ClienteIssDesAdvSemAgrupamento, "");
    confere("agrupada_iss_sa.htm");
    ImprimeOperacoesAgrupadas(grade({}), OperacoesAgrupadas::ClienteIssDesAdvSemAgrupamento, "");
    confere("agrupada_iss_sa_vazia.htm");
}

// Several layouts share a template, so changing one of these files affects more than one report:
// RS and FatorDespesa use the same page, as do the four groupings without ISS.
TEST_F(RelatoriosOperacoes, ModelosDasOperacoes) {
    EXPECT_EQ(ModeloDe(ListaOperacoes::Operacoes), "Rel_operacoes.htm");
    EXPECT_EQ(ModeloDe(ListaOperacoes::RS), "Rel_operacoes_contabilidadeRS.htm");
    EXPECT_EQ(ModeloDe(ListaOperacoes::FatorDespesa), "Rel_operacoes_contabilidadeRS.htm");
    // The literal has to match the template's file name letter for letter, "depesas" included.
    EXPECT_EQ(ModeloDe(ListaOperacoes::RScomreembolsos), "Rel_operacoes_contabilidade_depesas.htm");
    for (auto t : {OperacoesAgrupadas::Cliente, OperacoesAgrupadas::Venc, OperacoesAgrupadas::RSCliente,
                   OperacoesAgrupadas::RSVenc})
        EXPECT_EQ(ModeloDe(t), "Rel_operacoes.htm");
    EXPECT_EQ(ModeloDe(OperacoesAgrupadas::ClienteIssDesAdv), "Rel_operacoes_iss_des_adv.htm");
    EXPECT_EQ(ModeloDe(OperacoesAgrupadas::ClienteIssDesAdvSemAgrupamento), "Rel_operacoes_iss_des_adv.htm");
}

// A non-zero column 9 marks a custody row. In the first grid rows 1, 3 and 4 remain: 02/03 adds up
// to 1000 + 100 = 1100 gross without the 999 of row 2, and 03/03 to 200. Row 5 is the only one on
// 04/03, so that date must not open a group.
TEST_F(RelatoriosOperacoes, DetalhadoPorDataEPorNome) {
    modelosOperacoes();
    // Custody rows are left out, also one with a new date; DES 45 and RECFIN 20 on the
    // worked row.
    ImprimeOperacoesDetalhado(grade({{"1", "02/03/2026", "ALFA", 1000, 900, 30, 40, 5, {{35, 10}}},
                                     {"2", "02/03/2026", "CUSTODIADO", 999, 1, 1, 1, 1, {{9, 500}}},
                                     {"3", "02/03/2026", "BETA", 100, 90, 1, 2, 0.5, {{35, 1}}},
                                     {"4", "03/03/2026", "GAMA", 200, 180, 2, 4, 1, {{35, 2}}},
                                     {"5", "04/03/2026", "CUSTODIA NOVA", 10, 9, 0, 0, 0, {{9, 1}}}},
                                    "uma <linha>\r\n"),
                              GrupoDetalhado::Data, "");
    confere("detalhado_data.htm");
    // Two clients alike in their first 20 characters form one group.
    ImprimeOperacoesDetalhado(grade({{"1", "02/03/2026", "FOMENTO PAULISTA DE CREDITO", 1000, 900, 30, 40, 5, {{35, 10}}},
                                     {"2", "05/03/2026", "FOMENTO PAULISTA DE RECEBIVEIS", 100, 90, 1, 2, 0.5, {{35, 1}}}}),
                              GrupoDetalhado::Nome, "");
    // The shared part is "FOMENTO PAULISTA DE ", exactly 20 characters with its final space. The
    // dates differ, so only the shortened name can join the rows, into 1100 gross.
    confere("detalhado_nome.htm");
    ImprimeOperacoesDetalhado(grade({}), GrupoDetalhado::Data, "");
    confere("detalhado_vazio.htm");
    ImprimeOperacoesDetalhado(grade({{"9", "02/03/2026", "SO CUSTODIA", 10, 9, 0, 0, 0, {{9, 10}}}}),
                              GrupoDetalhado::Data, "");
    // Differs from the empty grid: there are rows to walk through, but none is left after the
    // custody filter, so no group is ever opened.
    confere("detalhado_so_custodia.htm");
}

TEST_F(RelatoriosOperacoes, PosicaoDaCarteira) {
    modelosOperacoes();
    // The cells follow the order of the template's row: position, value, quantity, term. Values
    // arrive as the grid's own text, with padding after "R$", and the golden page pins what
    // becomes of those spaces.
    const CelulasGrade g = {{"Cheques Liquidados", "R$      1.234,56", "3", "12,5"},
                            {"Total A vencer", "R$        100,00", "1", "30"},
                            {"Clientes & Cia", "R$          0,00", "0", "0"}};
    ImprimePosicaoCarteira(g, "02/03/2026");
    confere("posicao_3.htm");
    // No rows and an empty date still produce a page.
    ImprimePosicaoCarteira({}, "");
    confere("posicao_0.htm");
}

TEST_F(RelatoriosOperacoes, Despesas) {
    modelosOperacoes();
    GradesDespesas d;
    // The last row of both grids has an empty label and carries the total. Here 1.300,50 + 200,00
    // gives the 1.500,50; the 9,00 of "Y", a label of one character, is not part of that sum.
    d.vg2 = {{"OPERACIONAL", "R$ 1.100,50", "R$ 200,00", "R$ 1.300,50"},
             {"Y", "", "", "R$ 9,00"},
             {"PESSOAL & CIA", "", "R$ 200,00", "R$ 200,00"},
             {"", "", "", "R$ 1.500,50"}};
    // The cash book only, both sources, a label of one character, neither source.
    d.vg1 = {{"OPERACIONAL - TARIFAS", "R$ 1.000,50", "", "R$ 1.000,50"},
             {"X", "R$ 5,00", "", "R$ 5,00"},
             {"OPERACIONAL - MOTOBOY", "R$ 100,00", "R$ 200,00", "R$ 300,00"},
             {"PESSOAL & CIA - VALE", "", "", "R$ 0,00"},
             {"", "", "", "R$ 1.500,50"}};
    d.inicio = "01/03/2026";
    d.fim = "31/03/2026";
    ImprimeDespesas(d);
    confere("despesas.htm");
    // Before the window's first "Exibir": no rows, a zero total.
    ImprimeDespesas({});
    confere("despesas_sem_linhas.htm");
}

// A cell that should be an amount and is no number: the listings' message, nothing
// written, the opener not called, the previous report kept.
TEST_F(RelatoriosOperacoes, CelulaQueNaoEhNumeroRecusada) {
    modelosOperacoes();
    // Prints a valid report first, so that there is a file and one opening to compare with.
    // abertos is not cleared afterwards, which is why its size must stay at 1 through the cases
    // below.
    ImprimePosicaoCarteira({}, "antes");
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QByteArray anterior = lido();
    // coluna counts from 1 and names an amount that the layout run by roda has to read; a column
    // the layout ignores would raise no message and fail the case.
    struct Caso {
        const char* nome;
        int coluna;
        std::function<void(const GradeOperacoes&)> roda;
    };
    const QList<Caso> casos = {
        {"lista, líquido", 11, [](const GradeOperacoes& g) { ImprimeListaOperacoes(g, ListaOperacoes::Operacoes, ""); }},
        {"RS, IOF", 23, [](const GradeOperacoes& g) { ImprimeListaOperacoes(g, ListaOperacoes::RS, ""); }},
        {"agrupada, ISS", 16,
         [](const GradeOperacoes& g) { ImprimeOperacoesAgrupadas(g, OperacoesAgrupadas::ClienteIssDesAdv, ""); }},
        {"detalhado, custódia", 9,
         [](const GradeOperacoes& g) { ImprimeOperacoesDetalhado(g, GrupoDetalhado::Data, ""); }},
        {"detalhado, impostos", 35,
         [](const GradeOperacoes& g) { ImprimeOperacoesDetalhado(g, GrupoDetalhado::Nome, ""); }},
    };
    for (const Caso& c : casos) {
        // The null string checks that an empty amount cell is refused like a word and not taken as
        // zero.
        for (const QString& ruim : {QStringLiteral("abc"), QString()}) {
            GradeOperacoes g = grade({{"1", "02/03/2026", "ALFA", 100, 90, 1, 2, 0.5}});
            // The bad cell goes into the second row, behind a valid one, so the refusal also has
            // to discard what the first row had already produced.
            g.celulas.append(g.celulas[0]);
            g.celulas[1][c.coluna - 1] = ruim;
            prompter_.mensagens.clear();
            c.roda(g);
            ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
            // The message quotes the cell as it stands; for the empty cell it simply ends after
            // the colon and the space.
            EXPECT_EQ(prompter_.mensagens[0].texto, "Valor inválido na lista: " + ruim) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
            EXPECT_EQ(abridor_.abertos.size(), 1) << c.nome;
            EXPECT_EQ(lido(), anterior) << c.nome;
        }
    }
    GradesDespesas d;
    // Expense amounts carry the "R$" prefix, so this cell fails on the "x" after it, and the
    // message repeats the cell with its prefix.
    d.vg1 = {{"OPERACIONAL - TARIFAS", "R$ x", "", "R$ 1,00"}, {"", "", "", "R$ 1,00"}};
    prompter_.mensagens.clear();
    ImprimeDespesas(d);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Valor inválido na lista: R$ x");
    EXPECT_EQ(abridor_.abertos.size(), 1);
    EXPECT_EQ(lido(), anterior);
}

// Every installed template loads, carries its markers and every placeholder its reports fill.
TEST(ModelosInstalados, MarcadoresEPlaceholders) {
    // The order matters: the cases below take the first ten with mid(0, 10) as the placeholders of
    // a row, and the last three belong to the page around the rows. A new row placeholder must go
    // before <#TIPO#> and raise that count.
    const QStringList lista = {"<#CLIENT#>", "<#DATA#>", "<#O#>",   "<#P#>",   "<#T#>",    "<#LIQ#>",
                               "<#BRUTO#>",  "<#ADV#>",  "<#DES#>", "<#IOF#>", "<#TIPO#>", "<#EMPRESA#>",
                               "<#RESUMO#>"};
    // The same convention with nine row placeholders, up to <#RECFIN#>; the cases use mid(0, 9).
    const QStringList detalhado = {"<#O#>",   "<#CLIENT#>", "<#DATA#>", "<#BRUTO#>",  "<#LIQ#>",     "<#ADV#>",
                                   "<#IOF#>", "<#DES#>",    "<#RECFIN#>", "<#TIPO#>", "<#DATA_I#>", "<#DATA_F#>",
                                   "<#EMPRESA#>", "<#RESUMO#>"};
    QStringList interior = detalhado;
    interior << "<#CNPJ#>" << "<#CN#>" << "<#OP#>" << "<#TOTMORA#>" << "<#TOTDESC#>" << "<#CLIENTE#>" << "<#TOTAC#>"
             << "<#DATA2#>" << "<#BRUT#>" << "<#LIQU#>" << "<#ADVA#>" << "<#IOFF#>" << "<#DESA#>" << "<#RECFINN#>";
    struct Caso {
        QString arquivo;
        QStringList secao;  // in the row section
        QStringList todo;   // anywhere
        // Whether the row section must contain #EBEBEB. It is compared for equality, so false
        // demands that the colour is absent.
        bool cores;
    };
    const QList<Caso> casos = {
        {kModeloOperacoes, lista.mid(0, 10), lista, true},
        {kModeloOperacoesCnpj, lista.mid(0, 10) << "<#CNPJ#>", lista, true},
        {kModeloOperacoesRS, lista.mid(0, 10), lista, true},
        {kModeloOperacoesDespesas, lista.mid(0, 10) << "<#DEP#>", lista, true},
        {kModeloOperacoesIss, lista.mid(0, 10), lista, true},
        {kModeloOperacoesDetalhado, detalhado.mid(0, 9), detalhado, false},
        {kModeloOperacoesInterior, detalhado.mid(0, 9) << "<#CNPJ#>" << "<#CN#>", interior, false},
        {quelvar::kModeloPosicao, {"#POSICAO#", "#VALOR#", "#QTD#", "#PZ#"}, {"#DATA#"}, false},
        {quelvar::kModeloDespesa, {"#POSICAO#", "#VALOR#"}, {"#DATA#", "#DATA2#"}, false},
    };
    for (const Caso& c : casos) {
        // Opens the real templates and not the small ones the fixtures write, so an edit to an
        // installed page that loses a placeholder fails here.
        QFile f(quelvar::teste::PastaModelos() + QStringLiteral("/") + c.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.arquivo.toStdString();
        const QByteArray bytes = f.readAll();
        // Equal counts mean that no LF stands without its CR. A file with no line break at all
        // gets past this check but fails the next two, which need the markers between line breaks.
        EXPECT_FALSE(bytes.contains('\n') && bytes.count('\n') != bytes.count("\r\n")) << "CR LF: " << c.arquivo.toStdString();
        const QString texto = DeCp1252(bytes);
        EXPECT_TRUE(texto.contains("\r\n<#RECORD1#>\r\n")) << c.arquivo.toStdString();
        EXPECT_TRUE(texto.contains("\r\n<#ENDRECORD1#>\r\n")) << c.arquivo.toStdString();
        // secao1 is the text repeated for a row. Looking for the row placeholders only there
        // catches one that has slipped outside the markers, which a search of the whole text would
        // miss.
        const ModeloRelatorio m = DivideModelo(texto, VarianteModelo::UmaSecaoComRodape);
        for (const QString& p : c.secao) EXPECT_TRUE(m.secao1.contains(p)) << c.arquivo.toStdString() << " " << p.toStdString();
        for (const QString& p : c.todo) EXPECT_TRUE(texto.contains(p)) << c.arquivo.toStdString() << " " << p.toStdString();
        EXPECT_EQ(m.secao1.contains("#EBEBEB"), c.cores) << c.arquivo.toStdString();
    }
}

// The interior layout on the database: the period's figures, both ends included.
class RelatorioInterior : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the statements below would run on a database that is not ready.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/relatorios/HTML")));
        QFile f(pastas_.caminho("programa/relatorios/HTML/") + kModeloOperacoesInterior);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(kModeloInterior));
        f.close();
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
        // Rows that refer to others go first: caixa_nova points to entradas through entrada_id,
        // and both point to contas. Account 1 is kept, and account 3 is added for the entries in
        // dados().
        db::executar(strConn(), "DELETE FROM caixa_nova");
        db::executar(strConn(), "DELETE FROM entradas");
        db::executar(strConn(), "DELETE FROM operacao");
        db::executar(strConn(), "DELETE FROM contas WHERE conta_id > 1");
        db::executar(strConn(), "INSERT INTO contas (conta_id, nome) VALUES (3, 'Banco')");
    }
    void TearDown() override { IDR_EMPRESA.clear(); }

    // Records an amount in both tables, the second row tied to the first by its id. ultimoId has
    // to be read straight after the first insert, before another one changes it. Amounts travel as
    // text, so no binary rounding gets in.
    void lanca(int historico, int conta, const char* valor, const QDate& data) {
        db::executar(strConn(),
                     "INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                     {historico, QString::fromLatin1(valor), conta, data});
        db::executar(strConn(), "INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                     {db::ultimoId(strConn()), QString::fromLatin1(valor), conta, data});
    }
    void operacao(qint64 id, const QDate& data, const char* reembolso, int invalida) {
        db::executar(strConn(),
                     "INSERT INTO operacao (operacao_id, cli_id, data_2, subtot_reemb, invalida) VALUES (?, 1, ?, ?, ?)",
                     {id, data, QString::fromLatin1(reembolso), invalida});
    }
    // Late interest: 100,00 on account 1 on the first day, 30,00 on account 3 on the last,
    // and lines outside the period; no discount; reimbursements of a valid and an invalid
    // operation of the period.
    void dados() {
        lanca(13, 1, "100", QDate(2026, 3, 1));
        lanca(13, 3, "30", QDate(2026, 3, 31));
        lanca(13, 1, "999", QDate(2026, 2, 28));
        lanca(13, 3, "999", QDate(2026, 4, 1));
        // Lies inside the period but has history 1 instead of 13, so it must count neither as late
        // interest nor as discount.
        lanca(1, 3, "555", QDate(2026, 3, 10));
        operacao(1, QDate(2026, 3, 2), "12.5", 0);
        // Marked invalid and dated on the last day, yet its 7.5 counts; operation 3, one day
        // later, does not.
        operacao(2, QDate(2026, 3, 31), "7.5", 1);
        operacao(3, QDate(2026, 4, 1), "100", 0);
    }
    QByteArray lido() const { return LeBytes(pastas_.caminho("data/Quelvar/Relatorio.htm")); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(RelatorioInterior, FigurasDoPeriodo) {
    dados();
    const FigurasPeriodo f = LeFigurasPeriodo(strConn(), QDate(2026, 3, 1), QDate(2026, 3, 31));
    // Moeda counts ten-thousandths. Account 1 enters with a minus sign and account 3 with a plus:
    // 30 - 100 = -70, hence -700000. The two 999 entries fall one day outside either end.
    EXPECT_EQ(f.mora, Moeda{-700000});
    EXPECT_EQ(f.desconto, Moeda{});
    // 12.5 + 7.5 = 20, hence 200000.
    EXPECT_EQ(f.reembolso, Moeda{200000});
    // Nothing in the period: zero, not an error.
    const FigurasPeriodo nada = LeFigurasPeriodo(strConn(), QDate(2025, 1, 1), QDate(2025, 1, 31));
    EXPECT_EQ(nada.mora, Moeda{});
    EXPECT_EQ(nada.reembolso, Moeda{});
}

// The three pages share the period, so their database figures are the same even where the grid is
// empty; only the rows and their totals change.
TEST_F(RelatorioInterior, PaginasPorDataEPorNome) {
    dados();
    ImprimeOperacoesInterior(strConn(),
                             grade({{"1", "02/03/2026", "ALFA", 1000, 900, 30, 40, 5, {{35, 10}, {29, 8}}, "12345678000199"},
                                    {"2", "02/03/2026", "BETA", 100, 90, 1, 2, 0.5, {{35, 1}, {9, 500}}},
                                    {"3", "03/03/2026", "GAMA", 200, 180, 2, 4, 1, {{35, 2}, {29, 1}}}}),
                             GrupoDetalhado::Data, "01/03/2026", "31/03/2026", "");
    EXPECT_EQ(lido(), Ouro("interior_data.htm"));
    ImprimeOperacoesInterior(
        strConn(),
        grade({{"1", "02/03/2026", "FOMENTO PAULISTA DE CREDITO", 1000, 900, 30, 40, 5, {{35, 10}, {29, 8}}},
               {"2", "05/03/2026", "FOMENTO PAULISTA DE RECEBIVEIS", 100, 90, 1, 2, 0.5, {{35, 1}}}}),
        GrupoDetalhado::Nome, "01/03/2026", "31/03/2026", "");
    EXPECT_EQ(lido(), Ouro("interior_nome.htm"));
    ImprimeOperacoesInterior(strConn(), grade({}), GrupoDetalhado::Data, "01/03/2026", "31/03/2026", "");
    EXPECT_EQ(lido(), Ouro("interior_vazio.htm"));
    // This test compares the pages directly and does not clear abertos, so the openings of the
    // three reports add up.
    EXPECT_EQ(abridor_.abertos.size(), 3);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Without both period dates the figures would mislead: a message and no report.
TEST_F(RelatorioInterior, PeriodoIncompletoRecusado) {
    // The last pair has both fields filled, but "xx" is not a date and must be refused like an
    // empty one.
    for (const auto& [ini, fim] : {std::pair{"01/03/2026", ""}, std::pair{"", "31/03/2026"}, std::pair{"", ""},
                                   std::pair{"01/03/2026", "xx"}}) {
        // Cleared on each round, so that the size of 1 below counts only this call's message.
        prompter_.mensagens.clear();
        ImprimeOperacoesInterior(strConn(), grade({}), GrupoDetalhado::Data, ini, fim, "");
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Preencha o período da busca (Op. Realizada em / Até).");
    }
    // Checked once after the loop: nothing clears abertos in between, and a page left by any of
    // the four rounds would still be on disk.
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(pastas_.caminho("data/Quelvar/Relatorio.htm")));
}

}  // namespace
