// The worksheet printouts from the worksheet's field texts: the edge cases of each
// placeholder, the template each layout takes, and the installed templates filled whole.
#include "planilhas_impressas.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "ouro_teste.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace planilhas_impressas_teste {

// Gives each test its own copy of the worksheet texts, in the Brazilian form the boxes show. The
// expected pages rest on these figures: FATFAC is 3.000,00 less 2.700,50, so R$299,50, and PREVSER
// is 10,00 + 5,50 - 2,00 + 30,00, printed without trailing zeros as R$43,5.
CamposPlanilha camposBase() {
    CamposPlanilha c;
    c.caixas = {{"txSubtot_serv", "R$ 10,00"}, {"txDespesas", "R$ 5,50"},   {"txSubtot_reemb", "-R$ 2,00"},
                {"txAdv", "R$ 30,00"},         {"tx_liquido", "R$ 2.700,50"}, {"txBruto", "R$ 3.000,00"},
                {"txData_2", "05/03/2024"},    {"txsubtot_iof", "R$ 12,34"}, {"txCpmf", "1,5"},
                {"txPis", "R$ 6,50"},          {"txCofins", "R$ 30,00"},     {"txIss", "R$ 7,25"},
                {"txFator", "3,5"},            {"txPrazo", "45,333"},        {"txF_float", "2"},
                {"txaf", "1"},                 {"txEfet", "3,61234"},        {"txpmc", "44,5"}};
    c.vg1 = {{"1", "20/03/2024", "R$ 1.500,50", "15", "R$ 1.480,00"}};
    c.empresa = QStringLiteral("Fomento Alfa Ltda");
    // The accents must survive, while the ampersand and the angle brackets must come out as HTML
    // entities.
    c.nomeCliente = QStringLiteral("Ação & Cia <Ltda>");
    // The number carries a leading 1 before the document's own digits: 198765432000110 prints as
    // 98765432000110. Without that 1, an integer would lose the zeros a document may begin with.
    c.cnpjCliente = 198765432000110;
    return c;
}

// Splits the template and fills it in memory, so the tests compare text without writing a page or
// opening the database.
QString preenche(const QString& modelo, const CamposPlanilha& c, LayoutPlanilha l) {
    return TextoPlanilhaImpressa(DivideModelo(modelo, VarianteModelo::UmaSecaoComRodape), c, l);
}

TEST(PlanilhaImpressa, CasosDosCampos) {
    // ADVAL stands last because the simple layout does not fill it: there the placeholder is
    // expected to stay in the text as it is.
    const QString modelo = QStringLiteral("<#CLIENT#>|<#CLICNPJ#>|<#FATFAC#>|<#PREVSER#>|<#OP#>|<#ADVAL#>\r\n");
    const struct {
        const char* nome;
        // Each case changes a fresh copy of the base texts, so no case sees the changes of
        // another.
        std::function<void(CamposPlanilha&)> muda;
        LayoutPlanilha layout;
        QString esperado;
    } casos[] = {
        {"base", [](CamposPlanilha&) {}, LayoutPlanilha::Completa,
         "Cliente - Ação &amp; Cia &lt;Ltda&gt;|CNPJ nº - 98765432000110|R$299,50|R$43,5||30,00\r\n"},
        {"sem cliente atual",
         [](CamposPlanilha& c) {
             // With neither a name nor a number the two client cells lose their labels too,
             // instead of printing a label with nothing after it.
             c.nomeCliente.clear();
             c.cnpjCliente = 0;
         },
         LayoutPlanilha::Simples, "||R$299,50|R$43,5||<#ADVAL#>\r\n"},
        {"cliente com CPF, sem máscara", [](CamposPlanilha& c) { c.cnpjCliente = 112345678909; },
         LayoutPlanilha::Simples, "Cliente - Ação &amp; Cia &lt;Ltda&gt;|CNPJ nº - 12345678909|R$299,50|R$43,5||<#ADVAL#>\r\n"},
        {"quatro caixas vazias",
         [](CamposPlanilha& c) {
             // Empty boxes count as 0, so PREVSER prints R$0 and ADVAL 0,00. FATFAC stays at
             // R$299,50 because it comes from the gross and net boxes, which this case leaves
             // alone.
             for (const char* k : {"txSubtot_serv", "txDespesas", "txSubtot_reemb", "txAdv"}) c.caixas[k] = QString();
         },
         LayoutPlanilha::Completa, "Cliente - Ação &amp; Cia &lt;Ltda&gt;|CNPJ nº - 98765432000110|R$299,50|R$0||0,00\r\n"},
        {"caixa que não é número conta 0", [](CamposPlanilha& c) { c.caixas["txAdv"] = QStringLiteral("abc"); },
         LayoutPlanilha::CompletaStd1, "Cliente - Ação &amp; Cia &lt;Ltda&gt;|CNPJ nº - 98765432000110|R$299,50|R$0||0,00\r\n"},
        {"bruto igual ao líquido", [](CamposPlanilha& c) { c.caixas["txBruto"] = c.caixas["tx_liquido"]; },
         LayoutPlanilha::Simples,
         "Cliente - Ação &amp; Cia &lt;Ltda&gt;|CNPJ nº - 98765432000110|R$0,00|R$43,5||<#ADVAL#>\r\n"},
        {"std1: só o ad valorem", [](CamposPlanilha& c) { c.Label13 = QStringLiteral("77"); },
         LayoutPlanilha::CompletaStd1,
         "Cliente - Ação &amp; Cia &lt;Ltda&gt;|CNPJ nº - 98765432000110|R$299,50|R$30|operação nº 77|30,00\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        CamposPlanilha campos = camposBase();
        c.muda(campos);
        EXPECT_EQ(preenche(modelo, campos, c.layout), c.esperado);
    }
}

TEST(PlanilhaImpressa, GradeVaziaJuntaCabecalhoERodape) {
    CamposPlanilha c = camposBase();
    // Without grid rows the text between the record markers must vanish with its markers, leaving
    // no blank line between H and F.
    c.vg1.clear();
    EXPECT_EQ(preenche(QStringLiteral("H\r\n<#RECORD1#>\r\n<#VENC#>\r\n<#ENDRECORD1#>F\r\n"), c, LayoutPlanilha::Simples),
              "H\r\nF\r\n");
}

// Only "n", exactly, takes the template without the hideable figures.
TEST(PlanilhaImpressa, ModeloPeloLabel2) {
    // A capital N and an n after a space count as any other text: the label is neither trimmed nor
    // compared without regard to case.
    for (const char* rotulo : {"s", "N", "", " n"}) {
        SCOPED_TRACE(rotulo);
        EXPECT_EQ(ModeloPlanilhaImpressa(LayoutPlanilha::Completa, rotulo), "planilha_completa.html");
        EXPECT_EQ(ModeloPlanilhaImpressa(LayoutPlanilha::CompletaStd1, rotulo), "planilha_completa_std1.htm");
    }
    EXPECT_EQ(ModeloPlanilhaImpressa(LayoutPlanilha::Completa, "n"), "planilha_completa_hide.html");
    EXPECT_EQ(ModeloPlanilhaImpressa(LayoutPlanilha::CompletaStd1, "n"), "planilha_completa_std1_hide.htm");
    // The simple layout has a single template, so the label makes no difference to it.
    EXPECT_EQ(ModeloPlanilhaImpressa(LayoutPlanilha::Simples, "n"), "planilha_simples.html");
}

TEST(PlanilhaImpressa, ModelosInstaladosPreenchidosPorInteiro) {
    // The lists build on each other: every layout needs the placeholders of the simple one, and
    // the std1 pair adds four to those of the complete pair.
    const QStringList simples = {"<#VENC#>", "<#VALOR#>", "<#EMPRESA#>", "<#CLIENT#>", "<#CLICNPJ#>", "<#DTBASE#>",
                                 "<#BRTIT#>", "<#FATFAC#>", "<#IOF#>", "<#PREVSER#>", "<#OP#>", "<#LIQPREV#>"};
    const QStringList completaHide = simples + QStringList{"<#PRAZO#>", "<#ADVAL#>", "<#CPMF#>", "<#PIS#>", "<#COFINS#>",
                                                           "<#FAT#>", "<#PR#>", "<#FLO#>", "<#AF#>"};
    // The two placeholders that separate a full template from its hide twin; the hide files must
    // not contain them at all.
    const QStringList escondidos = {"<#PZMC#>", "<#TXEFT#>"};
    const QStringList std1Hide = completaHide + QStringList{"<#LIQ#>", "<#ACERTOS#>", "<#DESPESAS#>", "<#ISS#>"};
    const struct {
        const char* arquivo;
        LayoutPlanilha layout;
        QStringList campos;
        QStringList ausentes;
    } casos[] = {
        {"planilha_simples.html", LayoutPlanilha::Simples, simples, {}},
        {"planilha_completa.html", LayoutPlanilha::Completa, completaHide + escondidos, {}},
        {"planilha_completa_hide.html", LayoutPlanilha::Completa, completaHide, escondidos},
        {"planilha_completa_std1.htm", LayoutPlanilha::CompletaStd1, std1Hide + escondidos, {}},
        {"planilha_completa_std1_hide.htm", LayoutPlanilha::CompletaStd1, std1Hide, escondidos},
    };
    CamposPlanilha c = camposBase();
    // The base texts leave this empty, which would print no operation number; 100 gives the last
    // check of the loop something to find.
    c.Label13 = QStringLiteral("100");
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.arquivo);
        // The raw bytes are kept beside the decoded text because the line ends are counted on the
        // bytes.
        const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + QLatin1String(caso.arquivo));
        const QString modelo = DeCp1252(bytes);
        EXPECT_TRUE(modelo.contains(QStringLiteral("<meta charset=\"windows-1252\">")));
        EXPECT_TRUE(modelo.contains(QStringLiteral("advogado")));
        // Equal counts mean that each line feed follows a carriage return; one bare line feed
        // makes the first count larger.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        EXPECT_TRUE(modelo.contains(QStringLiteral("<#RECORD1#>")) && modelo.contains(QStringLiteral("<#ENDRECORD1#>")));
        for (const QString& p : caso.campos) EXPECT_TRUE(modelo.contains(p)) << p.toStdString();
        for (const QString& p : caso.ausentes) EXPECT_FALSE(modelo.contains(p)) << p.toStdString();
        const QString pagina = preenche(modelo, c, caso.layout);
        // Catches a placeholder that the template holds but the filling does not know, even one
        // absent from the lists above.
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("Ação &amp; Cia &lt;Ltda&gt;")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("operação nº 100")));
    }
}

}  // namespace planilhas_impressas_teste
