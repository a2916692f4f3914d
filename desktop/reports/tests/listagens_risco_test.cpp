// The title manager's listings with chosen columns and by client or drawee, and the
// checking listings, made from grid cell texts with small templates whose rows show
// every placeholder, so a row that leaves one alone shows it.
#include "listagens.h"
#include "banco_teste.h"

#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace risco_teste {

// Checks the text of whole listings by composing the expected output from small row builders and
// comparing it with what TextoListagemAgrupada and TextoListagemPersonalizada return. A test turns
// records into grid cells, picks a tiny template whose rows print their fields between bars, and
// puts the builders' lines between the header line and the "fim" foot. Builders write fields in
// template order, so their arguments must change along with the template. The fixture's prompter
// gathers messages, and that list must stay empty where a listing succeeds. This rule is what
// separator rows show in their fields.
const QString kRegra = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");
QString b(const QString& t) { return "<b>" + t + "</b>"; }

// A title of the manager's grid: its first 15 columns, "Mora" last.
struct Titulo {
    QString tit;
    QString valor;  // as the grid shows it
    QString venc;
    QString cli;
    QString sac;
    // The defaults let a case leave out the last two fields: zero late interest adds nothing to
    // the sums, and DUPLICATA prints as "D".
    QString mora = "R$ 0,00";
    QString esp = "DUPLICATA";
};
// The listings find their data by position in this row: value at index 1, due date at 2, client at
// 4, drawee at 5, late interest at 14. Moving a cell would break both the grouping and the chosen
// columns.
QStringList gradeDe(const Titulo& t) {
    return {t.tit, t.valor, t.venc, t.esp, t.cli, t.sac, "B-7", "01/02/2024", "NN", "02/02/2024",
            "Sim", "", "Não", "Rep", t.mora};
}
CelulasGrade gradeRisco(std::initializer_list<Titulo> ts) {
    CelulasGrade g;
    for (const Titulo& t : ts) g.append(gradeDe(t));
    return g;
}

// Header, row sections and foot, each row one line; "H" marks the first section, "D" the second.
ModeloRelatorio modeloDuas() {
    // The currency sign is plain text here, so a row must put a bare figure after it: "R$ 100,00"
    // in the grid becomes "100,00" in the field. Both sections carry the same seven fields, which
    // shows what a header row leaves alone and what the other rows do with the same field.
    return DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
                                       "<#RECORD1#>H[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
                                       "<#ENDRECORD1#><#RECORD2#>D[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ "
                                       "<#VALOR#>|<#MORA#>]\r\n"
                                       "<#ENDRECORD2#>fim\r\n"),
                        VarianteModelo::DuasSecoesComRodape);
}
ModeloRelatorio modeloUma() {
    return DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
                                       "<#RECORD1#>S[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
                                       "<#ENDRECORD1#>fim\r\n"),
                        VarianteModelo::UmaSecaoComRodape);
}

// A row line: its section's letter and the seven (or six) fields in template order.
QString h(const QString& cli, const QString& venc = "<#VENC#>", const QString& tit = "<#TIT#>",
          const QString& e = "<#E#>", const QString& sac = "<#SAC#>", const QString& valor = "<#VALOR#>",
          const QString& mora = "<#MORA#>") {
    // Fields default to their own placeholders because a header row fills just the group name, and
    // the rest must come out untouched.
    return "H[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "|" + mora + "]\r\n";
}
QString d(const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
          const QString& valor, const QString& mora = "<#MORA#>") {
    return "D[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "|" + mora + "]\r\n";
}
// The rule replaces the plain currency sign as well as the value, which gives two rules with a
// blank between them. Listings without late interest leave the MORA placeholder standing, even in
// separators.
QString sepD(bool mora) {
    return "D[" + QStringList(5, kRegra).join('|') + "|" + kRegra + " " + kRegra + "|" +
           (mora ? kRegra : QStringLiteral("<#MORA#>")) + "]\r\n";
}
QString s(const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
          const QString& valor) {
    return "S[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "]\r\n";
}
QString sepS() { return "S[" + QStringList(5, kRegra).join('|') + "|" + kRegra + " " + kRegra + "]\r\n"; }
QString cabecaRisco(const QString& tipo, const QString& ini, const QString& fim) {
    return "Firma &amp; Cia|" + tipo + "|" + ini + "-" + fim + "\r\n";
}

class ListagensRisco : public ::testing::Test {
protected:
    void SetUp() override { IDR_EMPRESA = QStringLiteral("Firma & Cia"); }
    void TearDown() override { IDR_EMPRESA.clear(); }
    PrompterRoteiro prompter_;
};

// The period in the header comes from the dates of the first and last rows, put in ascending
// order, and not from the earliest and latest dates in the grid. Rows dated 10/03, 12/03 and 05/03
// give 05/03 to 10/03, with 12/03 outside it.
const QString dia1 = "10/03/2024", dia2 = "12/03/2024", dia3 = "05/03/2024";

TEST_F(ListagensRisco, DetalhadasPorClienteEPorSacado) {
    // Keys A, A, B; the second A not yet due (negative late interest).
    const Titulo a1{"T1", "R$ 100,00", dia1, "Alfa", "Sac Um", "R$ 1,50"};
    const Titulo a2{"T2", "R$ 200,00", dia2, "Alfa", "Sac Dois", "-R$ 0,50", "CHEQUE"};
    const Titulo b1{"T3", "R$ 1.000,00", dia3, "Beta", "Sac Um", "R$ 2,00"};
    // The sign survives when the currency is dropped: "-R$ 0,50" prints as "-0,50" and brings
    // Alfa's late interest from 1,50 down to 1,00. The fourth field keeps the first letter of the
    // kind, so CHEQUE gives "C".
    const QString tA1 = d("Alfa", dia1, "T1", "D", "Sac Um", "100,00", "1,50");
    const QString tA2 = d("Alfa", dia2, "T2", "C", "Sac Dois", "200,00", "-0,50");
    const QString tB1 = d("Beta", dia3, "T3", "D", "Sac Um", "1.000,00", "2,00");
    struct Caso {
        const char* nome;
        ListagemAgrupada listagem;
        CelulasGrade grade;
        QString corpo;
        QString inicio, fim;
    };
    // A group is header, details, subtotal and separator, and the grand total follows the last
    // one. A row that finds the running value sum at zero opens a header: Z at 0,00 leaves it at
    // zero, so T1 of the same client gets a second Alfa header with no subtotal between, yet the
    // total counts both titles. Detail rows cut the client to 28 characters and the drawee to 30
    // before escaping, so an escaped ampersand counts as one. An empty grid still gives subtotal,
    // separator and total at zero, but no header.
    const Caso casos[] = {
        {"mora: A, A, B; mora negativa nas somas",
         ListagemRiscoClienteDetalhadoMora(),
         gradeRisco({a1, a2, b1}),
         h(b("Alfa")) + tA1 + tA2 + d("", b("Total"), "", "", "", b("300,00"), b("1,00")) + sepD(true) +
             h(b("Beta")) + tB1 + d("", b("Total"), "", "", "", b("1.000,00"), b("2,00")) + sepD(true) +
             d(b("Total"), "", "", "", b("3 títulos"), b("1.300,00"), b("3,00")),
         dia3, dia1},
        {"cliente: A, A, B sem mora",
         ListagemRiscoClienteDetalhado(),
         gradeRisco({a1, a2, b1}),
         h(b("Alfa")) + d("Alfa", dia1, "T1", "D", "Sac Um", "100,00") + d("Alfa", dia2, "T2", "C", "Sac Dois", "200,00") +
             d("", b("Total"), "", "", "", b("300,00")) + sepD(false) + h(b("Beta")) +
             d("Beta", dia3, "T3", "D", "Sac Um", "1.000,00") + d("", b("Total"), "", "", "", b("1.000,00")) +
             sepD(false) + d(b("Total"), "", "", "", b("3 títulos"), b("1.300,00")),
         dia3, dia1},
        {"sacado: chave na coluna 6, cabecalho em SAC, contagem em CLIENT",
         ListagemRiscoSacadoDetalhado(),
         gradeRisco({a1, b1, a2}),
         h("<#CLIENT#>", "<#VENC#>", "<#TIT#>", "<#E#>", b("Sac Um")) + d("Alfa", dia1, "T1", "D", "Sac Um", "100,00") +
             d("Beta", dia3, "T3", "D", "Sac Um", "1.000,00") + d("", b("Total"), "", "", "", b("1.100,00")) +
             sepD(false) + h("<#CLIENT#>", "<#VENC#>", "<#TIT#>", "<#E#>", b("Sac Dois")) +
             d("Alfa", dia2, "T2", "C", "Sac Dois", "200,00") + d("", b("Total"), "", "", "", b("200,00")) + sepD(false) +
             d(b("3 títulos"), b("Total:"), "", "", "", b("1.300,00")),
         dia1, dia2},
        {"valor zero abre o grupo: novo cabecalho, sem subtotal",
         ListagemRiscoClienteDetalhadoMora(),
         gradeRisco({{"Z", "R$ 0,00", dia1, "Alfa", "S", "R$ 0,00"}, a1}),
         h(b("Alfa")) + d("Alfa", dia1, "Z", "D", "S", "0,00", "0,00") + h(b("Alfa")) + tA1 +
             d("", b("Total"), "", "", "", b("100,00"), b("1,50")) + sepD(true) +
             d(b("Total"), "", "", "", b("2 títulos"), b("100,00"), b("1,50")),
         dia1, dia1},
        {"nomes cortados nas linhas e inteiros no cabecalho; escapados",
         ListagemRiscoClienteDetalhado(),
         gradeRisco({{"T<1>", "R$ 5,00", dia1, "Padaria & Confeitaria Sao Jose Ltda", "Sacado Industria e Comercio de Pecas SA"}}),
         h(b("Padaria &amp; Confeitaria Sao Jose Ltda")) +
             d("Padaria &amp; Confeitaria Sao Jo", dia1, "T&lt;1&gt;", "D", "Sacado Industria e Comercio de", "5,00") +
             d("", b("Total"), "", "", "", b("5,00")) + sepD(false) +
             d(b("Total"), "", "", "", b("1 títulos"), b("5,00")),
         dia1, dia1},
        {"caixa e branco no fim fazem outra chave",
         ListagemRiscoClienteDetalhado(),
         gradeRisco({{"T1", "R$ 1,00", dia1, "Alfa", "S"}, {"T2", "R$ 2,00", dia1, "ALFA", "S"}, {"T3", "R$ 3,00", dia1, "ALFA ", "S"}}),
         h(b("Alfa")) + d("Alfa", dia1, "T1", "D", "S", "1,00") + d("", b("Total"), "", "", "", b("1,00")) +
             sepD(false) + h(b("ALFA")) + d("ALFA", dia1, "T2", "D", "S", "2,00") +
             d("", b("Total"), "", "", "", b("2,00")) + sepD(false) + h(b("ALFA ")) +
             d("ALFA ", dia1, "T3", "D", "S", "3,00") + d("", b("Total"), "", "", "", b("3,00")) + sepD(false) +
             d(b("Total"), "", "", "", b("3 títulos"), b("6,00")),
         dia1, dia1},
        {"grade esvaziada: linhas finais e periodo vazio",
         ListagemRiscoClienteDetalhadoMora(),
         {},
         d("", b("Total"), "", "", "", b("0,00"), b("0,00")) + sepD(true) +
             d(b("Total"), "", "", "", b("0 títulos"), b("0,00"), b("0,00")),
         "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto texto = TextoListagemAgrupada(modeloDuas(), c.grade, c.listagem, " Títulos em aberto");
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(u8(*texto), u8(cabecaRisco(" Títulos em aberto", c.inicio, c.fim) + c.corpo + "fim\r\n"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A section shared by several kinds of row: what another kind fills there, and this one
// leaves alone, comes out empty; what only the other section's kinds fill, what no kind
// fills and what the final substitutions fill stay for them.
TEST_F(ListagensRisco, OQueOutroTipoDaSecaoPreencheFicaVazio) {
    // Describes one field of a row: its placeholder, where the value comes from, and the grid
    // column or fixed text that source needs, with -1 when no column is involved.
    const auto cp = [](const char* m, ValorCampo v, int coluna = -1, const QString& t = {}) {
        return CampoListagem{QString::fromLatin1(m), v, coluna, -1, t};
    };
    ListagemAgrupada l;
    l.variante = VarianteModelo::DuasSecoesComRodape;
    // Columns count from 0 here: in the grid below the client is cell 3, the value cell 1 and the
    // due date cell 2.
    l.chave = 3;
    l.valor = 1;
    l.data = 2;
    // The number in each row description picks the template section it is written with. Detail,
    // subtotal, separator and total all use section 2, so each of them must blank what the others
    // fill in the D line.
    l.cabecalho = {true, 1, {cp("<#CLIENT#>", ValorCampo::Chave)}};
    l.detalhe = {true, 2, {cp("<#TIT#>", ValorCampo::Celula, 0), cp("<#R$#>", ValorCampo::Texto, -1, "R$"),
                           cp("<#VALOR#>", ValorCampo::Quantia, 1)}};
    // The final pair closes the last group. Here it equals the pair used between groups, though a
    // listing may set them apart, as the due-date one does.
    l.subtotal = l.subtotalFinal = {true, 2, {cp("<#VALOR#>", ValorCampo::Soma), cp("<#SAC#>", ValorCampo::Texto, -1, "sub")}};
    l.separador = l.separadorFinal = {true, 2, {cp("<#VENC#>", ValorCampo::Regra)}};
    l.total = {true, 2, {cp("<#CLIENT#>", ValorCampo::Texto, -1, b("Total")), cp("<#VALOR#>", ValorCampo::Total)}};
    // Applies to the R$ marks still standing in the finished rows. The detail row fills its own
    // with a plain sign, and the other D rows leave theirs for this bold one instead of blanking
    // it.
    l.finaisExtras = {{"<#R$#>", b("R$")}};
    // There is no RECORD2 mark, so the second section starts right where the first ends. No row
    // kind fills OUTRO, and TIT in the H line is filled by section 2 alone, so both must still be
    // in the output.
    const ModeloRelatorio modelo = DivideModelo(QStringLiteral("<#EMPRESA#>\r\n"
                                                               "<#RECORD1#>H[<#CLIENT#>|<#TIT#>]\r\n"
                                                               "<#ENDRECORD1#>D[<#CLIENT#>|<#TIT#>|<#VENC#>|<#SAC#>|"
                                                               "<#R$#> <#VALOR#>|<#OUTRO#>]\r\n"
                                                               "<#ENDRECORD2#>fim\r\n"),
                                                VarianteModelo::DuasSecoesComRodape);
    const CelulasGrade grade = {{"T1", "R$ 10,00", dia1, "A & B"}, {"T2", "R$ 5,00", dia2, "C"}};
    const auto texto = TextoListagemAgrupada(modelo, grade, l, "");
    ASSERT_TRUE(texto.has_value());
    // A separator fills VENC and nothing else. Client, title, drawee and value are filled by its
    // sibling kinds and so come out empty, which leaves a blank after the bold sign.
    const QString sep = "D[||" + kRegra + "||<b>R$</b> |<#OUTRO#>]\r\n";
    EXPECT_EQ(u8(*texto), u8("Firma &amp; Cia\r\n"
                             "H[<b>A &amp; B</b>|<#TIT#>]\r\n"
                             "D[|T1|||R$ 10,00|<#OUTRO#>]\r\n"
                             "D[|||sub|<b>R$</b> <b>10,00</b>|<#OUTRO#>]\r\n" +
                             sep +
                             "H[<b>C</b>|<#TIT#>]\r\n"
                             "D[|T2|||R$ 5,00|<#OUTRO#>]\r\n"
                             "D[|||sub|<b>R$</b> <b>5,00</b>|<#OUTRO#>]\r\n" +
                             sep + "D[<b>Total</b>||||<b>R$</b> <b>15,00</b>|<#OUTRO#>]\r\nfim\r\n"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(ListagensRisco, SimplificadasPorClienteEPorSacado) {
    // The padding between the word Total and the count is part of the text: 96 non-breaking spaces
    // in the client listing and 87 in the drawee listing.
    const QString nbsp96 = QString("&nbsp;").repeated(96);
    const QString nbsp87 = QString("&nbsp;").repeated(87);
    const Titulo a1{"T1", "R$ 100,00", dia1, "Alfa", "Sac Um"};
    const Titulo a2{"T2", "R$ 200,00", dia2, "Alfa", "Sac Um"};
    const Titulo b1{"T3", "R$ 5,00", dia3, "Beta", "Sac Dois"};
    struct Caso {
        const char* nome;
        ListagemAgrupada listagem;
        CelulasGrade grade;
        QString corpo;
        QString inicio, fim;
    };
    // There are no detail rows: a group is one bold line with its sum, so T1 and T2 fold into
    // 300,00. A group that sums to zero gives neither line nor separator, but its title still
    // counts ("2 títulos") and its date still enters the period. An empty grid gives a line with
    // an empty bold name and 0,00 before the total.
    const Caso casos[] = {
        {"cliente: A, A, B",
         ListagemRiscoClienteSimplificado(),
         gradeRisco({a1, a2, b1}),
         s(b("Alfa"), "", "", "", "", b("300,00")) + sepS() +
             s(b("Beta"), "", "", "", "", b("5,00")) + sepS() +
             s("<b>Total: " + nbsp96 + "3 títulos</b>", "", "", "", "", b("305,00")),
         dia3, dia1},
        {"sacado: A, A, B",
         ListagemRiscoSacadoSimplificado(),
         gradeRisco({a1, a2, b1}),
         s("", "", "", "", b("Sac Um"), b("300,00")) + sepS() +
             s("", "", "", "", b("Sac Dois"), b("5,00")) + sepS() +
             s("", "", "", "", "<b>Total: " + nbsp87 + "3 títulos</b>", b("305,00")),
         dia3, dia1},
        {"grupo de soma zero nao aparece",
         ListagemRiscoClienteSimplificado(),
         gradeRisco({{"Z", "R$ 0,00", dia1, "Zero", "S"}, b1}),
         s(b("Beta"), "", "", "", "", b("5,00")) + sepS() +
             s("<b>Total: " + nbsp96 + "2 títulos</b>", "", "", "", "", b("5,00")),
         dia3, dia1},
        {"grade esvaziada",
         ListagemRiscoClienteSimplificado(),
         {},
         s(b(""), "", "", "", "", b("0,00")) + sepS() +
             s("<b>Total: " + nbsp96 + "0 títulos</b>", "", "", "", "", b("0,00")),
         "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto texto = TextoListagemAgrupada(modeloUma(), c.grade, c.listagem, "");
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(u8(*texto), u8(cabecaRisco("", c.inicio, c.fim) + c.corpo + "fim\r\n"));
    }
}

// ---- Chosen columns ----

QStringList titulosGerente() {
    // These texts follow the same fifteen positions that gradeDe() fills. Some end in a colon and
    // the listing adds its own, which is why an expected field reads "Digitado em:: 01/02/2024".
    return {"Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", "Borderô Nº", "Digitado em:", "Nosso Número",
            "Emitido em:", "Fechado", "Baixado em:", "Baixa Vencido", "Representante", "Mora"};
}
ModeloRelatorio modeloPerson(int n) {
    // The row holds the shading colour, the six usual fields and then CMP1 to CMPn for the chosen
    // columns. The listing swaps that colour on alternate rows, so it has to appear in the
    // section.
    QString linha = "<#RECORD1#><tr bgcolor=\"#E0E0E0\">[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|<#VALOR#>";
    for (int i = 1; i <= n; ++i) linha += QStringLiteral("|<#CMP%1#>").arg(i);
    return DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n") + linha + "]\r\n" +
                            "<#ENDRECORD1#>fim\r\n",
                        VarianteModelo::UmaSecaoComRodape);
}
QString p(const QString& cor, const QString& cli, const QString& venc, const QString& tit, const QString& sac,
          const QString& valor, const QStringList& campos) {
    QString r = "<tr bgcolor=\"" + cor + "\">[" + cli + "|" + venc + "|" + tit + "|D|" + sac + "|" + valor;
    for (const QString& c : campos) r += "|" + c;
    return r + "]\r\n";
}
// The total row keeps the template's shading whatever came before it: after a single shaded title
// it is shaded again. Its chosen fields come out empty, one bar for each.
QString totalP(int n, const QString& valor, int campos) {
    return "<tr bgcolor=\"#E0E0E0\">[" + b("Total") + "||||" + b(QString::number(n) + " títulos") +
           "|" + b(valor) + QString("|").repeated(campos) + "]\r\n";
}

TEST_F(ListagensRisco, PersonalizadaComCamposEscolhidos) {
    const QString c = "#E0E0E0", w = "#FFFFFF";
    // Chosen columns count from 1: 3 is grid index 2, "Venc.", and 7 is index 6, "Borderô Nº".
    const QList<int> preset = {3, 7, 8, 9, 10, 11};
    const auto presetCampos = [](const QString& venc) {
        return QStringList{"Venc.: " + venc, "Borderô Nº: B-7", "Digitado em:: 01/02/2024", "Nosso Número: NN",
                           "Emitido em:: 02/02/2024", "Fechado: Sim"};
    };
    const Titulo t1{"T1", "R$ 1.000,50", dia1, "Cli & Um", "Sac 1"};
    const Titulo t2{"T2", "R$ 2,00", dia2, "Cli 2", "Sac 2"};
    struct Caso {
        const char* nome;
        int n;
        QList<int> colunas;
        CelulasGrade grade;
        QString corpo;
        QString inicio, fim;
    };
    CelulasGrade vazioEscolhido = gradeRisco({t1});
    // Index 9 is chosen column 10, "Emitido em:". With the cell empty, the field must still show
    // the header text with nothing after it.
    vazioEscolhido[0][9] = "";
    // The usual value field drops the currency sign, while a chosen Valor column shows the cell as
    // it stands: "1.000,50" beside "Valor: R$ 1.000,50". Four titles sum to 2,00 + 1.000,50 + 2,00
    // + 1.000,50 = 2.005,00. Their first row is dated 12/03 and the last 10/03, so the period is
    // turned round to 10/03 to 12/03.
    const Caso casos[] = {
        {"um titulo, campos pre-escolhidos",
         6, preset, gradeRisco({t1}),
         p(c, "Cli &amp; Um", dia1, "T1", "Sac 1", "1.000,50", presetCampos(dia1)) + totalP(1, "1.000,50", 6), dia1, dia1},
        {"quatro titulos: sombreado alternado; ordem decrescente da o periodo",
         6, preset, gradeRisco({t2, t1, t2, t1}),
         p(c, "Cli 2", dia2, "T2", "Sac 2", "2,00", presetCampos(dia2)) +
             p(w, "Cli &amp; Um", dia1, "T1", "Sac 1", "1.000,50", presetCampos(dia1)) +
             p(c, "Cli 2", dia2, "T2", "Sac 2", "2,00", presetCampos(dia2)) +
             p(w, "Cli &amp; Um", dia1, "T1", "Sac 1", "1.000,50", presetCampos(dia1)) + totalP(4, "2.005,00", 6),
         dia1, dia2},
        {"Valor escolhido mostra o texto da grade; coluna repetida; celula vazia",
         3, {2, 2, 10}, vazioEscolhido,
         p(c, "Cli &amp; Um", dia1, "T1", "Sac 1", "1.000,50", {"Valor: R$ 1.000,50", "Valor: R$ 1.000,50", "Emitido em:: "}) +
             totalP(1, "1.000,50", 3),
         dia1, dia1},
        {"grade esvaziada", 3, {3, 7, 8}, {}, totalP(0, "0,00", 3), "", ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        const auto texto = TextoListagemPersonalizada(modeloPerson(k.n), k.grade, titulosGerente(), k.colunas, "t");
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(u8(*texto), u8(cabecaRisco("t", k.inicio, k.fim) + k.corpo + "fim\r\n"));
    }
    // The three-column template filled from three lists: a fourth placeholder stays.
    const auto tres = TextoListagemPersonalizada(modeloPerson(4), gradeRisco({t2}), titulosGerente(), {1, 4, 6}, "");
    ASSERT_TRUE(tres.has_value());
    // Columns 1, 4 and 6 fill CMP1 to CMP3. CMP4 has no column, so it remains in the title row and
    // in the total row alike.
    EXPECT_EQ(u8(*tres), u8(cabecaRisco("", dia2, dia2) +
                            p(c, "Cli 2", dia2, "T2", "Sac 2", "2,00", {"Titulo: T2", "Esp: DUPLICATA", "Sacado: Sac 2", "<#CMP4#>"}) +
                            "<tr bgcolor=\"#E0E0E0\">[" + b("Total") + "||||" + b("1 títulos") + "|" +
                            b("2,00") + "||||<#CMP4#>]\r\n" + "fim\r\n"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A cell that can't be read stops the whole listing: the function returns no value and puts up one
// message quoting the text. In the first case T1 is readable and T2's "dez" is not, so a bad later
// row also discards the rows before it.
TEST_F(ListagensRisco, CelulaQueNaoEhNumeroOuDataParaALista) {
    const struct {
        const char* nome;
        CelulasGrade grade;
        const char* mensagem;
    } casos[] = {
        {"valor", gradeRisco({{"T1", "R$ 1,00", dia1, "A", "S"}, {"T2", "dez", dia1, "A", "S"}}), "Valor inválido na lista: dez"},
        {"mora", gradeRisco({{"T1", "R$ 1,00", dia1, "A", "S", "x"}}), "Valor inválido na lista: x"},
        {"ultima data", gradeRisco({{"T1", "R$ 1,00", dia1, "A", "S"}, {"T2", "R$ 1,00", "", "A", "S"}}),
         "Data de vencimento inválida na lista: "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The prompter lives through all the cases, so its list is emptied first; otherwise the
        // count of one message would fail from the second case on.
        prompter_.mensagens.clear();
        EXPECT_FALSE(TextoListagemAgrupada(modeloDuas(), c.grade, ListagemRiscoClienteDetalhadoMora(), "").has_value());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(u8(prompter_.mensagens[0].texto), c.mensagem);
    }
    prompter_.mensagens.clear();
    EXPECT_FALSE(TextoListagemPersonalizada(modeloPerson(3), gradeRisco({{"T1", "um", dia1, "A", "S"}}), titulosGerente(),
                                            {1, 2, 3}, "")
                     .has_value());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Valor inválido na lista: um");
}

// ---- Checking listings ----

// The checking grid: the six answers, then the manager's columns.
struct Checado {
    QString tit;
    QString valor;
    QString venc;
    QString cli;
    QString sac;
    // Must stay equal to kRespostas, which detalheChec() expects in the last six fields of a
    // detail row.
    QStringList respostas = {"Sim", "Não", "Sim", "Não", "Sim", "Não"};
};
CelulasGrade gradeChecagem(std::initializer_list<Checado> cs) {
    CelulasGrade g;
    // The answers come first, so the title sits at index 6, the value at 7, the due date at 8, the
    // client at 10 and the drawee at 11. Values carry no currency sign here, unlike those of the
    // manager's grid.
    for (const Checado& c : cs) g.append(c.respostas + QStringList{c.tit, c.valor, c.venc, "CHEQUE", c.cli, c.sac});
    return g;
}
ModeloRelatorio modeloChecagem(bool duas, const QString& rs) {
    // rs is either the plain sign or its placeholder. With the placeholder the listing sets the
    // sign itself, plain in detail rows and bold in subtotals and totals.
    const QString linha = "[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|" + rs +
                          " <#VALOR#>|<#NF#>|<#ENTR#>|<#CAN#>|<#PORTE#>|<#REST#>|<#NOT#>]\r\n";
    if (!duas)
        return DivideModelo("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>S" + linha + "<#ENDRECORD1#>fim\r\n",
                            VarianteModelo::UmaSecaoComRodape);
    return DivideModelo("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>H" + linha + "<#ENDRECORD1#>D" + linha +
                            "<#ENDRECORD2#>fim\r\n",
                        VarianteModelo::DuasSecoesComRodape);
}
QString ch(const QString& letra, const QStringList& f) { return letra + "[" + f.join('|') + "]\r\n"; }
// Placeholders in template order, the valor field holding its currency sign.
const QStringList kVazia = {"<#CLIENT#>", "<#VENC#>", "<#TIT#>", "<#E#>", "<#SAC#>", "<#R$#> <#VALOR#>",
                            "<#NF#>", "<#ENTR#>", "<#CAN#>", "<#PORTE#>", "<#REST#>", "<#NOT#>"};
QStringList com(QStringList base, std::initializer_list<std::pair<int, QString>> trocas) {
    for (const auto& [i, v] : trocas) base[i] = v;
    return base;
}
const QStringList kRespostas = {"Sim", "Não", "Sim", "Não", "Sim", "Não"};
QStringList detalheChec(const QString& rs, const Checado& c, const QString& valor) {
    // Names are cut before they are escaped. The other order would count the characters of an
    // entity and could split it at the cut.
    return QStringList{c.cli.left(28).toHtmlEscaped(), c.venc, c.tit, "C", c.sac.left(30).toHtmlEscaped(), rs + " " + valor} +
           kRespostas;
}

TEST_F(ListagensRisco, ChecagemPorClienteSacadoEVencimento) {
    const Checado a1{"C1", "100,00", dia1, "Alfa", "Sac Um"};
    const Checado a2{"C2", "50,00", dia2, "Alfa", "Sac Dois"};
    const Checado b1{"C3", "1.000,00", dia3, "Beta", "Sac Um"};
    const Checado g1{"C4", "7,00", dia1, "Gama", "Sac Tres"};
    const QString r = kRegra;
    // Client listing rows.
    const QStringList sub = com(kVazia, {{0, ""}, {1, b("Total")}, {2, ""}, {3, ""}, {4, ""}, {6, ""}, {7, ""}, {8, ""}, {9, ""}, {10, ""}, {11, ""}});
    const auto subC = [&](const QString& v) { return ch("D", com(sub, {{5, "<b>R$</b> " + b(v)}})); };
    // The rule lands on the sign's placeholder and the value is blanked, which leaves the blank
    // after the sixth rule.
    const QString sepC = ch("D", {r, r, r, r, r, r + " ", r, r, r, r, r, r});
    // The H line keeps its sign and value placeholders, because in this listing they are filled in
    // the second section alone.
    const auto cabC = [&](const QString& k) { return ch("H", com(kVazia, {{0, b(k)}})); };
    const auto totC = [&](const QString& v) {
        return ch("D", {b("Total"), "", "", "", "", "<b>R$</b> " + b(v), "", "", "", "", "", ""});
    };
    const auto det = [&](const Checado& c) { return ch("D", detalheChec("R$", c, c.valor)); };
    struct Caso {
        const char* nome;
        ListagemAgrupada listagem;
        ModeloRelatorio modelo;
        CelulasGrade grade;
        QString corpo;
        QString inicio, fim;
    };
    const ModeloRelatorio mC = modeloChecagem(true, "<#R$#>");
    const ModeloRelatorio mS = modeloChecagem(true, "R$");
    const ModeloRelatorio mV = modeloChecagem(false, "<#R$#>");
    // Drawee listing: plain "R$" in the template, ruled in separators.
    const QStringList vaziaS = com(kVazia, {{5, "R$ <#VALOR#>"}});
    const auto cabS = [&](const QString& k) { return ch("H", com(vaziaS, {{4, b(k)}})); };
    const auto subS = [&](const QString& v) {
        return ch("D", {"", b("Total"), "", "", "", "R$ " + b(v), "", "", "", "", "", ""});
    };
    // With the sign as plain text in the template, the separator rules over sign and value
    // together, hence two rules in the sixth field.
    const QString sepS = ch("D", {r, r, r, r, r, r + " " + r, r, r, r, r, r, r});
    // Due-date listing: one section.
    const auto cabV = [&](const QString& k) {
        // With a single section, a header row also has to blank what details and subtotals fill,
        // so no placeholder is left. The bold sign stays, with an empty value after it.
        return ch("S", {b(k), "", "", "", "", "<b>R$</b> ", "", "", "", "", "", ""});
    };
    const auto subV = [&](const QString& k, const QString& v) {
        return ch("S", {b(k), "", "", "", "", "<b>R$</b> " + b(v), "", "", "", "", "", ""});
    };
    const QString sepV = ch("S", {r, r, r, r, r, r + " ", r, r, r, r, r, r});
    // The last group closes differently in this listing: its separator also rules the value field,
    // and its subtotal shows the due date in the second field as well as the first.
    const QString sepVFim = ch("S", {r, r, r, r, r, r + " " + r, r, r, r, r, r, r});
    const auto detV = [&](const Checado& c) { return ch("S", detalheChec("R$", c, c.valor)); };
    // A change of key closes a group when its sum is above zero. Alfa's 10,00 and -10,00 give 0,
    // so Beta gets a header but no subtotal comes before it. Beta's -5,00 is below zero, so Gama's
    // 8,00 joins that group without a header and the subtotal is 3,00. The two Comercial names
    // look alike in detail rows, cut to 28 characters, but the key is the full name, so each has
    // its own group.
    const Caso casos[] = {
        {"cliente: tres grupos", ListagemChecagemCliente(), mC, gradeChecagem({a1, a2, b1, g1}),
         cabC("Alfa") + det(a1) + det(a2) + subC("150,00") + sepC + cabC("Beta") + det(b1) + subC("1.000,00") + sepC +
             cabC("Gama") + det(g1) + subC("7,00") + sepC + totC("1.157,00"),
         dia1, dia1},
        {"cliente: um grupo", ListagemChecagemCliente(), mC, gradeChecagem({a1, a2}),
         cabC("Alfa") + det(a1) + det(a2) + subC("150,00") + sepC + totC("150,00"), dia1, dia2},
        {"cliente: soma exatamente 0 abre novo cabecalho; soma negativa segue no grupo",
         ListagemChecagemCliente(), mC,
         gradeChecagem({{"Z1", "10,00", dia1, "Alfa", "S"}, {"Z2", "-10,00", dia1, "Alfa", "S"}, {"N1", "-5,00", dia1, "Beta", "S"},
                        {"N2", "8,00", dia1, "Gama", "S"}}),
         cabC("Alfa") + det({"Z1", "10,00", dia1, "Alfa", "S"}) + det({"Z2", "-10,00", dia1, "Alfa", "S"}) + cabC("Beta") +
             det({"N1", "-5,00", dia1, "Beta", "S"}) + det({"N2", "8,00", dia1, "Gama", "S"}) + subC("3,00") + sepC +
             totC("3,00"),
         dia1, dia1},
        {"cliente: nomes iguais nos 28 primeiros caracteres sao dois grupos", ListagemChecagemCliente(), mC,
         gradeChecagem({{"L1", "1,00", dia1, "Comercial de Alimentos Ltda - Matriz", "S"},
                        {"L2", "2,00", dia1, "Comercial de Alimentos Ltda - Filial", "S"}}),
         cabC("Comercial de Alimentos Ltda - Matriz") + det({"L1", "1,00", dia1, "Comercial de Alimentos Ltda - Matriz", "S"}) +
             subC("1,00") + sepC + cabC("Comercial de Alimentos Ltda - Filial") +
             det({"L2", "2,00", dia1, "Comercial de Alimentos Ltda - Filial", "S"}) + subC("2,00") + sepC + totC("3,00"),
         dia1, dia1},
        {"cliente: grade vazia", ListagemChecagemCliente(), mC, {}, subC("0,00") + sepC + totC("0,00"), "", ""},
        {"sacado: dois grupos", ListagemChecagemSacado(), mS, gradeChecagem({a1, b1, a2}),
         cabS("Sac Um") + ch("D", detalheChec("R$", a1, a1.valor)) + ch("D", detalheChec("R$", b1, b1.valor)) +
             subS("1.100,00") + sepS + cabS("Sac Dois") + ch("D", detalheChec("R$", a2, a2.valor)) +
             subS("50,00") + sepS + ch("D", {b("Total"), "", "", "", "", "R$ " + b("1.150,00"), "", "", "", "", "", ""}),
         dia1, dia2},
        {"vencimento: <#R$#> em negrito e checklist vazio nas linhas de grupo", ListagemChecagemVencimento(), mV,
         gradeChecagem({a1, g1, a2}),
         cabV(dia1) + detV(a1) + detV(g1) + subV(dia1, "107,00") + sepV + cabV(dia2) + detV(a2) +
             ch("S", {b(dia2), b(dia2), "", "", "", "<b>R$</b> " + b("50,00"), "", "", "", "", "", ""}) + sepVFim +
             ch("S", {b("Total"), "", "", "", "", "<b>R$</b> " + b("157,00"), "", "", "", "", "", ""}),
         dia1, dia2},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto texto = TextoListagemAgrupada(c.modelo, c.grade, c.listagem, " Títulos vencidos");
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(u8(*texto), u8(cabecaRisco(" Títulos vencidos", c.inicio, c.fim) + c.corpo + "fim\r\n"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace risco_teste
