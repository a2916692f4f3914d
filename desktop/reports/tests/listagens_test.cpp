// The listings by due date and the adjustments listing, made from grid cell texts with
// small templates whose rows show every placeholder.
#include "listagens.h"

#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kHr = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");

// Head, one row line and a foot; the row line shows all six placeholders in order.
ModeloRelatorio modeloVencimento() {
    return DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
                                       "<#RECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
                                       "<#ENDRECORD1#>fim <#TIPO#>\r\n"),
                        VarianteModelo::UmaSecaoComRodape);
}

QString linha(const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
              const QString& valor) {
    return "[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "]\r\n";
}
QString cabecalhoGrupo(const QString& venc) { return linha("<b>" + venc + "</b>", "", "", "", "", ""); }
QString subtotal(const QString& venc, const QString& soma) {
    return linha("<b>" + venc + "</b>", "", "", "", "", "<b>" + soma + "</b>");
}
QString ultimoSubtotal(const QString& venc, const QString& soma) {
    return linha("", "<b>" + venc + "</b>", "", "", "", "<b>" + soma + "</b>");
}
QString separador() {
    return "[" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + " " + kHr + "]\r\n";
}
QString totalRow(const QString& sac, const QString& total) {
    return linha("<b>Total</b>", "<b>Total:</b>", "", "", sac, "<b>" + total + "</b>");
}
QString cabeca(const QString& tipo, const QString& ini, const QString& fim) {
    return "Firma &amp; Cia|" + tipo + "|" + ini + "-" + fim + "\r\n";
}
QString pe(const QString& tipo) { return "fim " + tipo + "\r\n"; }

// A transfer grid row: mark, title, value, due date, kind, client, drawee, account.
QStringList tr(const char* marca, const char* tit, const char* valor, const char* venc, const char* esp = "DUPLICATA",
               const char* cli = "Cli", const char* sac = "Sac") {
    return {QString::fromUtf8(marca), QString::fromUtf8(tit), QString::fromUtf8(valor), QString::fromUtf8(venc),
            QString::fromUtf8(esp),   QString::fromUtf8(cli), QString::fromUtf8(sac),   QStringLiteral("Conta")};
}

class Listagens : public ::testing::Test {
protected:
    void SetUp() override { IDR_EMPRESA = QStringLiteral("Firma & Cia"); }
    void TearDown() override { IDR_EMPRESA.clear(); }
    PrompterRoteiro prompter_;
};

TEST_F(Listagens, TransferirAgrupaPorVencimentoComSubtotaisETotal) {
    const QString d1 = "10/03/2024", d2 = "12/03/2024", d3 = "05/03/2024";
    struct Caso {
        const char* nome;
        CelulasGrade grade;
        QString corpo;  // rows between head and foot
        QString inicio;
        QString fim;
    };
    const Caso casos[] = {
        {"grupos, linhas nao marcadas ignoradas",
         {tr("Sim", "T1", "R$ 1.000,50", "10/03/2024"), tr("Não", "X", "R$ 99,00", "11/03/2024"),
          tr("Sim", "T2", "R$ 2,00", "10/03/2024"), tr("Sim", "T3", "R$ 3,25", "12/03/2024")},
         cabecalhoGrupo(d1) + linha("Cli", d1, "T1", "D", "Sac", "1.000,50") +
             linha("Cli", d1, "T2", "D", "Sac", "2,00") + subtotal(d1, "1.002,50") + separador() + cabecalhoGrupo(d2) +
             linha("Cli", d2, "T3", "D", "Sac", "3,25") + ultimoSubtotal(d2, "3,25") + separador() +
             totalRow("", "1.005,75"),
         d1,
         d2},
        {"mesma data nao adjacente forma grupos separados",
         {tr("Sim", "A", "1", "10/03/2024"), tr("Sim", "B", "2", "12/03/2024"), tr("Sim", "C", "4", "10/03/2024")},
         cabecalhoGrupo(d1) + linha("Cli", d1, "A", "D", "Sac", "1,00") + subtotal(d1, "1,00") + separador() +
             cabecalhoGrupo(d2) + linha("Cli", d2, "B", "D", "Sac", "2,00") + subtotal(d2, "2,00") + separador() +
             cabecalhoGrupo(d1) + linha("Cli", d1, "C", "D", "Sac", "4,00") + ultimoSubtotal(d1, "4,00") + separador() +
             totalRow("", "7,00"),
         d1,
         d1},
        {"soma zero repete o cabecalho e nao fecha o grupo",
         {tr("Sim", "A", "0", "10/03/2024"), tr("Sim", "B", "5", "12/03/2024")},
         cabecalhoGrupo(d1) + linha("Cli", d1, "A", "D", "Sac", "0,00") + cabecalhoGrupo(d2) +
             linha("Cli", d2, "B", "D", "Sac", "5,00") + ultimoSubtotal(d2, "5,00") + separador() +
             totalRow("", "5,00"),
         d1,
         d2},
        {"ordem decrescente: o periodo comeca na data menor; primeira marcada fora da linha 1",
         {tr("Não", "X", "1", "01/01/2020"), tr("Sim", "A", "1", "12/03/2024"), tr("Sim", "B", "2", "05/03/2024")},
         cabecalhoGrupo(d2) + linha("Cli", d2, "A", "D", "Sac", "1,00") + subtotal(d2, "1,00") + separador() +
             cabecalhoGrupo(d3) + linha("Cli", d3, "B", "D", "Sac", "2,00") + ultimoSubtotal(d3, "2,00") + separador() +
             totalRow("", "3,00"),
         d3,
         d2},
        {"nada marcado: linhas finais vazias e sem periodo",
         {tr("Não", "A", "1", "10/03/2024")},
         ultimoSubtotal("", "0,00") + separador() + totalRow("", "0,00"),
         "",
         ""},
        {"textos cortados e escapados",
         {tr("Sim", "<i>1</i>", "-R$ 2,50", "10/03/2024", "CHEQUE", "Cliente & Filhos Comercio Ltda ME",
             "Sacado \"Um\" <Dois> Industria e Comercio")},
         cabecalhoGrupo(d1) +
             linha("Cliente &amp; Filhos Comercio Lt", d1, "&lt;i&gt;1&lt;/i&gt;", "C",
                   "Sacado &quot;Um&quot; &lt;Dois&gt; Industria e", "-2,50") +
             ultimoSubtotal(d1, "-2,50") + separador() + totalRow("", "-2,50"),
         d1,
         d1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString tipo = "Transferir 2 Títulos";
        const auto texto = TextoListagemVencimento(modeloVencimento(), c.grade, ListagemTransferir(), tipo);
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(*texto, cabeca(tipo, c.inicio, c.fim) + c.corpo + pe(tipo));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(Listagens, CadaListagemLeSuasColunasELinhas) {
    const QString d9 = "09/03/2024", d10 = "10/03/2024", d11 = "11/03/2024", d12 = "12/03/2024";
    // Title manager and risk layout: title, value, due date, kind, client, drawee. The
    // risk list's TOTAL rows have an empty kind.
    const CelulasGrade gerente = {{"T1", "10", "10/03/2024", "CHEQUE", "C", "S"},
                                  {"TOTAL", "R$ 10,00", "10/03/2024", "", "", ""},
                                  {"T2", "5", "11/03/2024", "DUPLICATA", "C2", "S2"}};
    // Settlement layout: mark, title, value, due date, kind, client, drawee, account.
    const CelulasGrade baixas = {tr("Não", "X", "7", "09/03/2024"), tr("Sim", "A", "1", "10/03/2024"),
                                 tr("Sim", "B", "2", "12/03/2024")};
    const QString baixasMarcadas = cabecalhoGrupo(d10) + linha("Cli", d10, "A", "D", "Sac", "1,00") +
                                   subtotal(d10, "1,00") + separador() + cabecalhoGrupo(d12) +
                                   linha("Cli", d12, "B", "D", "Sac", "2,00") + ultimoSubtotal(d12, "2,00") +
                                   separador();
    struct Caso {
        const char* nome;
        ListagemVencimento listagem;
        const CelulasGrade& grade;
        QString corpo;
        QString inicio;
        QString fim;
    };
    const Caso casos[] = {
        {"gerente: todas as linhas, conta a grade",
         ListagemTitulos(),
         gerente,
         cabecalhoGrupo(d10) + linha("C", d10, "T1", "C", "S", "10,00") + linha("", d10, "TOTAL", "", "", "10,00") +
             subtotal(d10, "20,00") + separador() + cabecalhoGrupo(d11) + linha("C2", d11, "T2", "D", "S2", "5,00") +
             ultimoSubtotal(d11, "5,00") + separador() + totalRow("<b>3 títulos</b>", "25,00"),
         d10,
         d11},
        {"risco: sem as linhas TOTAL, sem contagem",
         ListagemRisco(),
         gerente,
         cabecalhoGrupo(d10) + linha("C", d10, "T1", "C", "S", "10,00") + subtotal(d10, "10,00") + separador() +
             cabecalhoGrupo(d11) + linha("C2", d11, "T2", "D", "S2", "5,00") + ultimoSubtotal(d11, "5,00") +
             separador() + totalRow("", "15,00"),
         d10,
         d11},
        {"baixar: so as marcadas", ListagemBaixar(), baixas, baixasMarcadas + totalRow("", "3,00"), d10, d12},
        {"transferir marcadas", ListagemTransferir(), baixas, baixasMarcadas + totalRow("", "3,00"), d10, d12},
        {"baixas a transferir: todas as linhas",
         ListagemBaixasTransferir(),
         baixas,
         cabecalhoGrupo(d9) + linha("Cli", d9, "X", "D", "Sac", "7,00") + subtotal(d9, "7,00") + separador() +
             baixasMarcadas + totalRow("", "10,00"),
         d9,
         d12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto texto = TextoListagemVencimento(modeloVencimento(), c.grade, c.listagem, "t");
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(*texto, cabeca("t", c.inicio, c.fim) + c.corpo + pe("t"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(Listagens, ValorOuDataInvalidosNaoDaoRelatorio) {
    const struct {
        const char* nome;
        CelulasGrade grade;
        const char* mensagem;
    } casos[] = {
        {"valor",
         {tr("Sim", "A", "1", "10/03/2024"), tr("Sim", "B", "abc", "10/03/2024")},
         "Valor inválido na lista: abc"},
        {"primeira data",
         {tr("Sim", "A", "1", "sem data"), tr("Sim", "B", "1", "10/03/2024")},
         "Data de vencimento inválida na lista: sem data"},
        {"ultima data",
         {tr("Sim", "A", "1", "10/03/2024"), tr("Sim", "B", "1", "31/02/2024")},
         "Data de vencimento inválida na lista: 31/02/2024"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        EXPECT_FALSE(TextoListagemVencimento(modeloVencimento(), c.grade, ListagemTransferir(), "").has_value());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Relatório"));
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    }
}

TEST_F(Listagens, AcertosRepeteASecaoESomaOsValores) {
    const ModeloRelatorio m = DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#CLIENT#>\r\n"
                                                          "<#RECORD1#>(<#DATA#>|<#VALOR#>|<#HIST#>|<#OBS#>|<#X#>)\r\n"
                                                          "<#ENDRECORD1#>fim\r\n"),
                                           VarianteModelo::UmaSecaoComRodape);
    const CelulasGrade grade = {{"R$ 1.200,00", "01/02/2024", "Mora", "a < b"},
                                {"-R$ 0,50", "02/02/2024", "Tarifa & taxa", ""}};
    const auto texto = TextoRelatorioAcertos(m, grade, "Loja <Um>");
    ASSERT_TRUE(texto.has_value());
    EXPECT_EQ(*texto, QStringLiteral("Firma &amp; Cia|Loja &lt;Um&gt;|Loja &lt;Um&gt;\r\n"
                                     "(01/02/2024|R$ 1.200,00|Mora|a &lt; b|<#X#>)\r\n"
                                     "(02/02/2024|-R$ 0,50|Tarifa &amp; taxa||<#X#>)\r\n"
                                     "(|<b>R$ 1.199,50</b>|||<#X#>)\r\n"
                                     "fim\r\n"));
    EXPECT_EQ(TextoRelatorioAcertos(m, {}, "c"),
              QStringLiteral("Firma &amp; Cia|c|c\r\n(|<b>R$ 0,00</b>|||<#X#>)\r\nfim\r\n"));
    EXPECT_FALSE(TextoRelatorioAcertos(m, {{"x", "", "", ""}}, "c").has_value());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, QStringLiteral("Valor inválido na lista: x"));
}

}  // namespace
