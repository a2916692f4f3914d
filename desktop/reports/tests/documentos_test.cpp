// The bordero and the contract addendum against the test database: one operation with
// three titles and a substitute, the four expenses, IOF, a negative adjustment, a
// guarantor without CPF and two partners; the charge lines as a table of cases, golden
// pages from small templates of markers and placeholders, and the installed templates
// filled whole. Then the firm's declaration and repurchase-of-loss letter.
#include "aditivo.h"
#include "bordero.h"
#include "declaracao.h"
#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "cpfcnpj.h"
#include "estado.h"
#include "ouro_teste.h"
#include "impressao_navegador.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "cartas_recompra.h"
#include "relogio_fixo.h"

#include "planilhas_impressas.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace documentos_teste {

// Operation 100 of client 7 is the full one. Its des, adval, subtot_impostos and subtot_serv add
// up to 150 + 30 + 20 + 10 = 210, the base of the first charge line, and titles 101 to 103 add up
// to the gross of 3000. Title 104 replaces 105, hence the equal values. Operation 101 has zero
// amounts and belongs to client 8, who has a clientes row and nothing else. The stored ids carry a
// 1 before their digits.
const char* const kOperacaoDocumentos[] = {
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, endereco, cidade, uf, rep_legal) VALUES (1, "
    "'112345678000195', 'Fomento Alfa Ltda', 'Rua das Flores, 100', 'Curitiba', 'PR', 'Carlos Representante')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Ação & Cia <Ltda>', 198765432000110), (8, 'José da "
    "Silva', 112345678909)",
    "INSERT INTO cli_dados (cli_id, endereco, cidade, uf, contrato_data_2, contrato_data_fundo) VALUES (7, 'Av. "
    "Brasil, 50', 'Londrina', 'PR', '2023-01-10', '2023-02-20')",
    "INSERT INTO cli_dados_fiador (cli_id, nome, rg, cpf) VALUES (7, 'Pedro Fiador', '1234567', NULL)",
    "INSERT INTO cli_dados_socios (cli_id, nome, cpf, rg, oe, sexo) VALUES (7, 'Bruno Lima', 198765432100, "
    "'22.222', 'SSP', 'm'), (7, 'Ana Souza', 112345678909, '11.111', 'SSP', 'F')",
    "INSERT INTO sacados (cnpj_cpf, sacado, praca_pagto) VALUES (111111111000111, 'Comercial Beta', 'Curitiba'), "
    "(122222222000122, 'Mercado Gama & Filhos', 'Maringá')",
    "INSERT INTO operacao (operacao_id, cli_id, data_2, bruto, liquido, des, adval, subtot_impostos, subtot_serv, "
    "subtot_iof, subtot_reemb, desp_outras, desp_transp, desp_doc, desp_check, situacao) VALUES (100, 7, "
    "'2024-03-05', 3000, 2700.5, 150, 30, 20, 10, 12.34, -25.5, 10, 0, 5, 2.5, 1), (101, 8, '2024-03-05', 0, 0, 0, "
    "0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
    "INSERT INTO digitacao (operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, substituto, substituido) VALUES "
    "(100, 7, '101', 1000, '2024-04-10', 111111111000111, 0, 0), (100, 7, '102', 1500.5, '2024-03-20', "
    "122222222000122, 0, 0), (100, 7, '103', 499.5, '2024-05-02', 111111111000111, 0, 0), (100, 7, '104', 777, "
    "'2024-03-15', 122222222000122, 1, 0), (100, 7, '105', 777, '2024-03-15', 122222222000122, 0, 1)",
};

// The report is CP1252 like the templates, so it is decoded before text comparisons; the golden
// pages are compared as bytes instead.
QString leTexto(const QString& caminho) { return DeCp1252(LeBytes(caminho)); }

// Prepares the database, the template folder and the global state that the document generators
// read, since calls such as GeraBordero receive little more than an operation number. Tests put a
// template under the name the program looks for, generate, and then inspect the report, the
// messages and the files opened.
class DocumentosBanco : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base class ends that SetUp() but not this one, so it has to be
        // checked before the database is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        quelvar::strConn = strConn();
        // Recebiveis is a global that outlives a test. It is reset before and after each one so
        // that no test depends on which ran earlier.
        Recebiveis = false;
        recarrega();
    }
    void TearDown() override { Recebiveis = false; }

    // The operations as the fixture has them.
    void recarrega() {
        // The detail tables are emptied before operacao and clientes, whose keys they carry.
        // configs_empresa is missing from the list because the first statement of the fixture
        // clears it.
        for (const char* t : {"digitacao", "sacados", "operacao", "cli_dados_socios", "cli_dados_fiador", "cli_dados",
                              "clientes"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const char* s : kOperacaoDocumentos) db::executar(strConn(), QString::fromUtf8(s));
    }

    // The program folder receives the templates and the data folder the report. Both sit under
    // pastas_, which keeps a run away from an installed program's files.
    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // Puts a template of the source tree (templates/ or tests/dados/) in the program's folder.
    void instala(const QString& origem, const QString& nome) {
        QFile::remove(pasta() + QLatin1Char('/') + nome);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QLatin1Char('/') + origem, pasta() + QLatin1Char('/') + nome))
            << origem.toStdString();
    }
    // For tests that need just a few placeholders in view. The file is closed when the QFile
    // leaves scope, before the generator reads it.
    void escreveModelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(texto));
    }
    // The lines of the written report that start with `prefixo`, without it.
    QStringList linhas(const QString& prefixo) const {
        QStringList r;
        for (const QString& l : leTexto(relatorio()).split(QStringLiteral("\r\n")))
            if (l.startsWith(prefixo)) r.append(l.mid(prefixo.size()));
        return r;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

// ---- bordero ----

// A template that shows the titles ("T:") and the charge lines ("C:") apart.
const QString kModeloLinhas = QStringLiteral(
    "<#RECORD1#>T:<#VENC#>;<#DOCTO#>\r\n<#ENDRECORD1#>\r\n<#ENDRECORD2#>C:<#N#>;<#DESCR#>;<#VALOR#>\r\n<#ENDRECORD3#>\r\n");

// One row of the charge table: what to change in the operation, the two options given to
// GeraBordero, and the charge lines expected, numbering included.
struct CasoBordero {
    const char* nome;
    const char* ajuste;  // a change to operation 100 first, or nullptr
    bool omitir;
    bool fundo;
    QStringList encargos;
};

// The first line is the 210,00 of the fixture less the IOF: 210,00 - 12,34 = 197,66. With the
// expenses left out as separate lines it grows by 10 + 5 + 2,50 to 215,16, so the total charged is
// the same. Lines of zero are dropped and the others renumbered without gaps. A negative
// adjustment is printed, but an expense below zero is not, and 3.333 is shown as R$ 3,33.
TEST_F(DocumentosBanco, LinhasDeEncargosPorCaso) {
    const QString fator = QStringLiteral("Fator de Zizuzedav");
    const QString iof = QStringLiteral("Imposto sobre Operações de Crédito");
    const CasoBordero casos[] = {
        {"sem omitir", nullptr, false, false,
         {"1;" + fator + ";R$ 197,66", "2;" + iof + ";R$ 12,34", "3;Acertos;-R$ 25,50", "4;Outras Despesas;R$ 10,00",
          "5;Despesas com DOC / TED;R$ 5,00", "6;Despesas com Checagem;R$ 2,50"}},
        // The four expenses (17,50) go into the first line and none is printed alone.
        {"omitir despesas", nullptr, true, false,
         {"1;" + fator + ";R$ 215,16", "2;" + iof + ";R$ 12,34", "3;Acertos;-R$ 25,50"}},
        {"IOF zero", "UPDATE operacao SET subtot_iof = 0 WHERE operacao_id = 100", false, false,
         {"1;" + fator + ";R$ 210,00", "2;Acertos;-R$ 25,50", "3;Outras Despesas;R$ 10,00",
          "4;Despesas com DOC / TED;R$ 5,00", "5;Despesas com Checagem;R$ 2,50"}},
        {"despesas zero ou negativas",
         "UPDATE operacao SET desp_doc = -5, desp_check = 0, desp_transp = 3.333 WHERE operacao_id = 100", false,
         false,
         {"1;" + fator + ";R$ 197,66", "2;" + iof + ";R$ 12,34", "3;Acertos;-R$ 25,50", "4;Outras Despesas;R$ 10,00",
          "5;Despesas com Transporte;R$ 3,33"}},
        {"sem acertos", "UPDATE operacao SET subtot_reemb = NULL WHERE operacao_id = 100", false, false,
         {"1;" + fator + ";R$ 197,66", "2;" + iof + ";R$ 12,34", "3;Outras Despesas;R$ 10,00",
          "4;Despesas com DOC / TED;R$ 5,00", "5;Despesas com Checagem;R$ 2,50"}},
        // Fund: "Fator" without the IOF taken out, no IOF line, the option not read.
        {"fundo", nullptr, true, true,
         {"1;Fator;R$ 210,00", "2;Acertos;-R$ 25,50", "3;Outras Despesas;R$ 10,00", "4;Despesas com DOC / TED;R$ 5,00",
          "5;Despesas com Checagem;R$ 2,50"}},
    };
    for (const CasoBordero& c : casos) {
        SCOPED_TRACE(c.nome);
        // Each case starts from the untouched operation, because the change made by the one before
        // would otherwise add up with its own.
        recarrega();
        if (c.ajuste) db::executar(strConn(), QString::fromUtf8(c.ajuste));
        // The two layouts read different template files; the same small template goes under
        // whichever name this case will open.
        escreveModelo(c.fundo ? kModeloBorderoFundo : kModeloBordero, kModeloLinhas);
        GeraBordero({100, c.omitir, c.fundo});
        // Stops at the first case that opened nothing, since the lines would then be read from the
        // page of the previous case.
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(linhas(QStringLiteral("C:")), c.encargos);
        // The titles by due date: the substitute in, the title it replaced out.
        EXPECT_EQ(linhas(QStringLiteral("T:")),
                  QStringList({"15/03/2024;104", "20/03/2024;102", "10/04/2024;101", "02/05/2024;103"}));
        EXPECT_TRUE(prompter_.mensagens.isEmpty());
        abridor_.abertos.clear();
    }
}

TEST_F(DocumentosBanco, PaginasDeOuroDoBordero) {
    for (const bool fundo : {false, true}) {
        SCOPED_TRACE(fundo);
        // The same marker template serves both layouts, so the differences between the two golden
        // pages come from the code and not from the template.
        instala(QStringLiteral("../tests/dados/doc_bordero.htm"), fundo ? kModeloBorderoFundo : kModeloBordero);
        GeraBordero({100, false, fundo});
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        // A byte comparison, which also fixes the encoding and line ends that leTexto() would
        // hide. A deliberate change of layout requires new golden files.
        EXPECT_EQ(LeBytes(relatorio()), Ouro(fundo ? "bordero_fundo.htm" : "bordero.htm"));
        abridor_.abertos.clear();
    }
    // The guarantor has a name: no warning.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A CPF client without further data or guarantor: the firm, operation and client lines
// still come; the CPF goes through the CNPJ mask; amounts of 0 have no words.
TEST_F(DocumentosBanco, ClienteSemDadosNemFiador) {
    // Operation 101 shows the empty values side by side: the address keeps its punctuation as ",
    // - ", a guarantor without CPF gives the mask with blanks, and the words for zero are empty
    // although the figure prints as R$ 0,00.
    escreveModelo(kModeloBordero, QStringLiteral("<#FACTO#>|<#CLIENT#>|<#CLICNPJ#>|<#ENDERECO#>|<#LIQ#>|<#LIQEXT#>|"
                                                 "<#BRUTOEXT#>|<#FIADOR#>|<#FIADORCPF#>|<#CABECALHO#>\r\n"));
    // The missing guarantor is a warning and not a refusal; the page is written and opened all the
    // same.
    GeraBordero({101, false, false});
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_EQ(leTexto(relatorio()), QStringLiteral("Fomento Alfa Ltda - 12.345.678/0001-95|José da Silva|  . 12.345/6789-09|"
                                                   ",  - |R$ 0,00||||   .   .   -  |Curitiba, 5 de Março de 2024\r\n\r\n"));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Fiador em Branco");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    // The fund layout does not check the guarantor.
    prompter_.mensagens.clear();
    // In the fund layout the blank after <#CLIENT#> is replaced together with the placeholder, so
    // "<#CLIENT#> |" gives "José da Silva|". A template without that blank would keep the
    // placeholder, which is why the installed one is checked for it further down.
    escreveModelo(kModeloBorderoFundo, QStringLiteral("<#CLIENT#> |<#FACTONOME#>\r\n"));
    GeraBordero({101, false, true});
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(leTexto(relatorio()), QStringLiteral("José da Silva|Carlos Representante\r\n\r\n"));
}

TEST_F(DocumentosBanco, OperacaoInexistenteOuModeloAusenteNaoEscrevemNada) {
    for (const bool fundo : {false, true}) {
        SCOPED_TRACE(fundo);
        escreveModelo(fundo ? kModeloBorderoFundo : kModeloBordero, kModeloLinhas);
        // The template is there, so the unknown operation is what stops the bordero.
        GeraBordero({999, false, fundo});
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Operação não encontrada ou excluída!");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Ilustre Usuário");
        prompter_.mensagens.clear();
        // No addendum template exists yet in this round, and the operation is unknown as well. The
        // template is what gets reported, so for the addendum that check comes first.
        GeraAditivo({999, fundo});
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Modelo de relatório não encontrado: " +
                                                    (fundo ? kModeloAditivoFundo : kModeloAditivo));
        prompter_.mensagens.clear();
        // With the template in place the same call gets as far as the operation and reports that
        // instead.
        escreveModelo(fundo ? kModeloAditivoFundo : kModeloAditivo, QStringLiteral("#BDR#\r\n"));
        GeraAditivo({999, fundo});
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Operação não encontrada ou excluída!");
        prompter_.mensagens.clear();
    }
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    // SetUp() leaves no report behind, so its absence proves that none of the six calls wrote one.
    EXPECT_FALSE(QFile::exists(relatorio()));
}

TEST_F(DocumentosBanco, ModelosInstaladosPreenchidosPorInteiro) {
    const QStringList bordero = {"<#VENC#>",  "<#SACADO#>", "<#DOCTO#>",     "<#PRACA#>",  "<#VALOR#>",  "<#N#>",
                                 "<#DESCR#>", "<#FACTO#>",  "<#BDR#>",       "<#DATACONTR#>", "<#CLIENT#>", "<#CLICNPJ#>",
                                 "<#ENDERECO#>", "<#LIQ#>", "<#LIQEXT#>",   "<#BRUTO#>",  "<#BRUTOEXT#>", "<#FIADOR#>",
                                 "<#CABECALHO#>", "<#FIADORRG#>", "<#FIADORCPF#>", "<#FACTONOME#>"};
    const QStringList marcadores = {"<#RECORD1#>", "<#ENDRECORD1#>", "<#ENDRECORD2#>", "<#ENDRECORD3#>"};
    // The addendum templates mark their fields with "#NAME#" and no angle brackets, unlike the
    // bordero. The general search for "<#" cannot see these, so the loop below also looks for each
    // field by name.
    const QStringList aditivo = {"#EMPRESA#", "#EMPRESACNPJ#", "#BDR#",      "#DTRECEB#",  "#CLIENT#",  "#CLICNPJ#",
                                 "#ENDERECOEMP#", "#ENDE#",    "#ENDERECOCLI#", "#LIQ#",   "#LIQEXT#",  "#IOF#",
                                 "#IOFEXT#",  "#ADVAL#",       "#ADVALEXT#", "#DESAGIO#",  "#DESAGIOEXT#", "#SOCIOS#",
                                 "#FIADOR#",  "#CABECALHO#",   "#FIADORRG#", "#FIADORCPF#"};
    const QStringList aditivoFundo = {"#REPRESENTANTE#", "#BDR#", "#DTRECEB#", "#CLIENT#", "#CLICNPJ#", "#ENDERECO#",
                                      "#LIQ#", "#LIQEXT#", "#FIADOR#", "#CABECALHO#", "#FIADORRG#", "#FIADORCPF#"};
    // The generator is held as a function so that the bordero and the addendum, which take
    // different arguments, can share one loop.
    const struct {
        QString arquivo;
        QStringList campos;
        std::function<void()> gera;
    } casos[] = {
        {kModeloBordero, bordero + marcadores, [] { GeraBordero({100, false, false}); }},
        {kModeloBorderoFundo, bordero + marcadores, [] { GeraBordero({100, false, true}); }},
        {kModeloAditivo, aditivo, [] { GeraAditivo({100, false}); }},
        {kModeloAditivoFundo, aditivoFundo, [] { GeraAditivo({100, true}); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        // Taken from the source folder in raw form, before anything is filled, so the checks on
        // charset, line ends and fields concern the file that ships.
        const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + c.arquivo);
        const QString modelo = DeCp1252(bytes);
        EXPECT_TRUE(modelo.contains(QStringLiteral("<meta charset=\"windows-1252\">")));
        EXPECT_TRUE(modelo.contains(QStringLiteral("advogado")));
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        for (const QString& campo : c.campos) EXPECT_TRUE(modelo.contains(campo)) << campo.toStdString();
        instala(c.arquivo, c.arquivo);
        // Operation 100 and client 7 supply the data. The guarantor's CPF is NULL, and its
        // placeholder must still disappear from the page.
        c.gera();
        const QString pagina = leTexto(relatorio());
        // Being present in the template and absent from the page together mean the field was
        // replaced; either check alone would pass for a field that was never there.
        for (const QString& campo : c.campos) EXPECT_FALSE(pagina.contains(campo)) << campo.toStdString();
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("Ação &amp; Cia &lt;Ltda&gt;")));
        EXPECT_FALSE(pagina.contains(QStringLiteral("<Ltda>")));
    }
    // In the fund bordero every client is followed by the blank that goes with it.
    EXPECT_FALSE(leTexto(quelvar::teste::PastaModelos() + "/" + kModeloBorderoFundo)
                     .contains(QRegularExpression(QStringLiteral("<#CLIENT#>(?! )"))));
}

TEST_F(DocumentosBanco, PaginasImpressasPeloNavegador) {
    instala(kModeloBordero, kModeloBordero);
    GeraBordero({100, false, false});
    // Checked before printing, so that a bordero that was not produced is reported as such and not
    // as missing words in a PDF.
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QString bordero = TextoImpressoPeloNavegador(relatorio(), pastas_.caminho("bordero_renderizado.pdf"));
    // Amounts are looked for in figures and in words: 2700.5 becomes "Dois Mil e Setecentos Reais
    // e Cinqüenta Centavos", in the spelling with the trema. The client's name appears unescaped
    // because this is the text a reader sees.
    for (const char* t : {"Ação & Cia <Ltda>", "R$ 1.500,50", "R$ 1.000,00", "R$ 499,50", "R$ 2.700,50",
                          "Dois Mil e Setecentos Reais e Cinqüenta Centavos", "R$ 3.000,00", "Três Mil Reais",
                          "Curitiba, 5 de Março de 2024", "Fator de Zizuzedav"})
        EXPECT_TRUE(bordero.contains(QString::fromUtf8(t))) << t << "\n" << bordero.toStdString();

    instala(QStringLiteral("planilha_completa.html"), QStringLiteral("planilha_completa.html"));
    // The sheet is printed from values handed over by the caller, mostly text formatted already,
    // not from the operation in the database. The figures therefore have to be set here, and the
    // client's CNPJ is a number with the leading 1.
    CamposPlanilha c;
    c.caixas = {{"tx_liquido", "R$ 2.700,50"}, {"txBruto", "R$ 3.000,00"}, {"txData_2", "05/03/2024"}};
    c.vg1 = {{"1", "20/03/2024", "R$ 1.500,50", "15", ""}, {"2", "10/04/2024", "R$ 1.499,50", "36", ""}};
    c.empresa = QStringLiteral("Fomento Alfa Ltda");
    c.nomeCliente = QStringLiteral("Ação & Cia <Ltda>");
    c.cnpjCliente = 198765432000110;
    c.Label13 = QStringLiteral("100");
    ImprimePlanilha(c, LayoutPlanilha::Completa);
    // The sheet has overwritten the bordero in the same report file; the second PDF gets a name of
    // its own.
    const QString planilha = TextoImpressoPeloNavegador(relatorio(), pastas_.caminho("planilha_renderizada.pdf"));
    for (const char* t : {"Cliente - Ação & Cia <Ltda>", "R$ 1.500,50", "R$ 1.499,50", "R$ 2.700,50", "R$ 3.000,00",
                          "operação nº 100"})
        EXPECT_TRUE(planilha.contains(QString::fromUtf8(t))) << t << "\n" << planilha.toStdString();
}

// ---- repurchase letters ----

// Ten titles of two clients; R-7's drawee has no sacados row.
const char* const kTitulosRecompra =
    "INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, valor, vencimento, cnpj_cpf, substituto, "
    "substituido) VALUES (40001, 101, 7, 'R-1', 100, '2024-04-01', 111111111000111, 0, 0), (40002, 101, 7, 'R-2', "
    "1234.5, '2024-04-02', 111111111000111, 0, 0), (40003, 101, 8, 'R-3', 300, '2024-04-03', 122222222000122, 0, 0), "
    "(40004, 101, 7, 'R-4', 400, '2024-04-04', 111111111000111, 0, 0), (40005, 101, 7, 'R-5', 2000, '2024-04-05', "
    "122222222000122, 0, 0), (40006, 101, 8, 'R-6', 600, '2024-04-06', 111111111000111, 0, 0), (40007, 101, 8, "
    "'R-7', 70, '2024-04-07', 199999999000199, 0, 0), (40008, 101, 7, 'R-8', 800, '2024-04-08', 111111111000111, 0, "
    "0), (40009, 101, 8, 'R<9>', 999.99, '2024-04-09', 111111111000111, 0, 0), (40010, 101, 7, 'R-10', 1000, "
    "'2024-04-10', 122222222000122, 0, 0)";

// Marked titles of two clients: the rows the database gives, the client of the last one,
// the company's row and the place-and-date line; a placeholder no one fills stays.
TEST_F(DocumentosBanco, CartaDeRecompraDeOuro) {
    // The letter is dated by the clock and not by the operation, so the clock is held still to
    // keep the golden page valid on other days. The object must live as long as letters are being
    // generated.
    RelogioFixo hoje(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    db::executar(strConn(), QString::fromUtf8(kTitulosRecompra));
    instala(QStringLiteral("../tests/dados/doc_recompra.htm"), ModeloCartaRecompra(CartaRecompra::Devolucao));
    // One title of each client. 40007 has no sacados row and drops out, which leaves R-5 to fill
    // the letter.
    GeraCartaRecompra(CartaRecompra::Devolucao, {40005, 40007});
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    EXPECT_EQ(LeBytes(relatorio()), Ouro("recompra.htm"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Several clients: all marked titles with a drawee, in the database's order, and the
    // client of the last row listed.
    escreveModelo(ModeloCartaRecompra(CartaRecompra::Devolucao),
                  QStringLiteral("<#RECORD1#>T:<#TIT#>\r\n<#ENDRECORD1#>C:<#CLI#>\r\n"));
    // Four titles are marked and three come back, as 40007 has no drawee.
    GeraCartaRecompra(CartaRecompra::Devolucao, {40002, 40005, 40007, 40009});
    // The order of the rows is the database's own and is not fixed by the test. What matters is
    // that the client shown agrees with whichever title came last.
    QStringList titulos = linhas(QStringLiteral("T:"));
    ASSERT_EQ(titulos.size(), 3);
    // Has to be taken before the sort, which would lose the order of the page.
    const QString ultimo = titulos.back();
    std::sort(titulos.begin(), titulos.end());
    EXPECT_EQ(titulos, QStringList({"R&lt;9&gt;", "R-2", "R-5"}));
    // R<9> belongs to client 8 and both R-2 and R-5 to client 7, so the last title decides which
    // of the two names is expected.
    EXPECT_EQ(linhas(QStringLiteral("C:")),
              QStringList(ultimo == QStringLiteral("R&lt;9&gt;") ? QStringLiteral("José da Silva")
                                                                 : QStringLiteral("Ação &amp; Cia &lt;Ltda&gt;")));
}

// A title that is not there, or has no drawee row: no rows, and the company's lines and
// the city are empty. NULL texts print empty.
TEST_F(DocumentosBanco, CartaDeRecompraSemTitulos) {
    RelogioFixo hoje(QDateTime(QDate(2024, 12, 25), QTime(9, 0)));
    db::executar(strConn(), QString::fromUtf8(kTitulosRecompra));
    // The "F" after the closing marker shows that the text behind the repeated block survives when
    // the block has no rows.
    const QString modelo = QStringLiteral("<#CABEC#>|<#CLI#>|<#EMPRESA#>|<#ESTADO#>\r\n<#RECORD1#>T:<#TIT#>;<#DEV#>\r\n"
                                          "<#ENDRECORD1#>F\r\n");
    // An unknown title and one without a drawee row end in the same page: no rows, no client, no
    // company and no city, but still the date. The letter is opened in both cases and nothing is
    // refused.
    for (const qint64 id : {qint64(999999), qint64(40007)}) {
        SCOPED_TRACE(id);
        escreveModelo(ModeloCartaRecompra(CartaRecompra::Direta), modelo);
        GeraCartaRecompra(CartaRecompra::Direta, {id});
        EXPECT_EQ(leTexto(relatorio()), QStringLiteral(", 25 de Dezembro de 2024.|||\r\nF\r\n\r\n"));
    }
    db::executar(strConn(), QStringLiteral("UPDATE digitacao SET docto = NULL WHERE digitacao_id = 40001"));
    db::executar(strConn(), QStringLiteral("UPDATE configs_empresa SET uf = NULL"));
    // Title 40001 does have a drawee, so the city and company come back. The NULL docto and uf
    // leave their places empty between the separators.
    GeraCartaRecompra(CartaRecompra::Direta, {40001});
    EXPECT_EQ(leTexto(relatorio()),
              QStringLiteral("Curitiba, 25 de Dezembro de 2024.|Ação &amp; Cia &lt;Ltda&gt;|Fomento Alfa Ltda|\r\n"
                             "T:;Comercial Beta\r\nF\r\n\r\n"));
    // Two letters without rows and one with a row; an empty letter counts as opened.
    EXPECT_EQ(abridor_.abertos.size(), 3);
    // A missing template is told and writes nothing.
    abridor_.abertos.clear();
    // The letters above left a report behind, so it is removed to make the final check mean
    // something.
    QFile::remove(relatorio());
    // The template of this kind was not installed in this test, whereas the one for Direta was.
    GeraCartaRecompra(CartaRecompra::Renegociacao, {40001});
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Modelo de relatório não encontrado: recompra1.html");
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    EXPECT_FALSE(QFile::exists(relatorio()));
}

// The three installed letters hold every placeholder, come out filled and escaped, and
// print through a browser.
TEST_F(DocumentosBanco, CartasDeRecompraInstaladas) {
    RelogioFixo hoje(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    db::executar(strConn(), QString::fromUtf8(kTitulosRecompra));
    const QStringList campos = {"<#RECORD1#>", "<#ENDRECORD1#>", "<#TIT#>",    "<#VALOR#>", "<#VENC#>",
                                "<#DEV#>",     "<#CLI#>",        "<#EMPRESA#>", "<#CIDADE#>", "<#ESTADO#>",
                                "<#CABEC#>"};
    // The three kinds differ in their template and are filled from the same fields, so one list of
    // placeholders serves for all of them.
    for (const CartaRecompra tipo : {CartaRecompra::Devolucao, CartaRecompra::Renegociacao, CartaRecompra::Direta}) {
        const QString arquivo = ModeloCartaRecompra(tipo);
        SCOPED_TRACE(arquivo.toStdString());
        instala(arquivo, arquivo);
        const QString modelo = leTexto(pasta() + QLatin1Char('/') + arquivo);
        for (const QString& c : campos) EXPECT_TRUE(modelo.contains(c)) << c.toStdString();
        // Looks for an LF preceded by something other than a CR, which would be a line end in the
        // wrong style.
        EXPECT_FALSE(modelo.contains(QRegularExpression(QStringLiteral("[^\r]\n")))) << "CR LF";
        // Two clients and a document number with markup characters, so the repeated rows are
        // tested for escaping along with the single fields.
        GeraCartaRecompra(tipo, {40001, 40009});
        const QString pagina = leTexto(relatorio());
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("R&lt;9&gt;")));
        EXPECT_TRUE(pagina.contains(QStringLiteral("José da Silva")));
    }
    // Each letter overwrites the one before, so the page printed here is that of the last kind in
    // the loop, Direta.
    const QString carta = TextoImpressoPeloNavegador(relatorio(), pastas_.caminho("recompra_renderizada.pdf"));
    for (const char* t : {"Curitiba, 5 de Março de 2024.", "R-1", "R<9>", "01/04/2024", "999,99", "100,00",
                          "Comercial Beta", "José da Silva", "Fomento Alfa Ltda", "Curitiba - PR"})
        EXPECT_TRUE(carta.contains(QString::fromUtf8(t))) << t << "\n" << carta.toStdString();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// ---- addendum ----

TEST_F(DocumentosBanco, PaginasDeOuroDoAditivo) {
    // The two layouts have different placeholders and so get a marker template each. The names
    // differ, so both can be installed at once.
    instala(QStringLiteral("../tests/dados/doc_aditivo.htm"), kModeloAditivo);
    instala(QStringLiteral("../tests/dados/doc_aditivo_fundo.htm"), kModeloAditivoFundo);
    GeraAditivo({100, false});
    // Compared before the next call, which writes to the same report file.
    EXPECT_EQ(LeBytes(relatorio()), Ouro("aditivo.htm"));
    GeraAditivo({100, true});
    EXPECT_EQ(LeBytes(relatorio()), Ouro("aditivo_fundo.htm"));
    EXPECT_EQ(abridor_.abertos.size(), 2);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(DocumentosBanco, DesagioNegativoPorExtensoEFiadorEmBranco) {
    // Net, ad valorem and IOF above the gross: the discount is negative.
    db::executar(strConn(), "UPDATE operacao SET bruto = 2500, liquido = 2600, adval = 0, subtot_iof = 0 WHERE "
                            "operacao_id = 100");
    db::executar(strConn(), "UPDATE cli_dados_fiador SET nome = 'P' WHERE cli_id = 7");
    // The discount is the gross less net, ad valorem and IOF: 2500 - 2600 - 0 - 0 = -100. The
    // minus sign goes before "R$" in figures and becomes "Menos" in words, while the ad valorem of
    // zero has a figure and no words.
    escreveModelo(kModeloAditivo, QStringLiteral("#DESAGIO#|#DESAGIOEXT#|#FIADOR#|#ADVAL#|#ADVALEXT#\r\n"));
    GeraAditivo({100, false});
    EXPECT_EQ(leTexto(relatorio()), QStringLiteral("-R$ 100,00|Menos Cem Reais|P|R$ 0,00|\r\n\r\n"));
    // The name 'P' is printed as it stands, yet the warning is given, so a single letter counts as
    // blank for this check. The page is produced anyway.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Fiador em Branco");
    // The fund addendum has no such check.
    prompter_.mensagens.clear();
    escreveModelo(kModeloAditivoFundo, QStringLiteral("#FIADOR#\r\n"));
    GeraAditivo({100, true});
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// The partners' paragraph: by name, "inscrita"/"inscrito" ("inscrito(a)" without either
// sexo), and ", " only after 20 characters.
TEST(ParagrafoSocios, OrdemEConcordanciaESeparador) {
    const SocioDocumento ana{"Ana", QVariant(112345678909LL), "1", "SSP", {}, "f"};
    const SocioDocumento bia{"Bia", QVariant(), "2", "", QDate(2001, 2, 3), "F"};
    const SocioDocumento caio{"Caio", QVariant(198765432100LL), "3", "DETRAN", {}, "M"};
    const SocioDocumento outro{"Xis", QVariant(), "9", "X", {}, ""};
    const QString a = QStringLiteral("Ana, inscrita no CPF nº 123.456.789-09, portadora da cédula de identidade RG nº 1 - SSP");
    const QString b = QStringLiteral("Bia, inscrita no CPF nº    .   .   -  , portadora da cédula de identidade RG nº 2 - ");
    const QString c = QStringLiteral("Caio, inscrito no CPF nº 987.654.321-00, portador da cédula de identidade RG nº 3 - DETRAN");
    const QString x = QStringLiteral("Xis, inscrito(a) no CPF nº    .   .   -  , portador(a) da cédula de identidade RG nº 9 - X");
    // The first option is the length the text so far must exceed before ", " is put in front of
    // the next partner, 20 by default; with 200 the first partner is still too short, so the two
    // run together. The second one adds the issue date: Bia has a date, but it appears just in the
    // case where the flag is true.
    const struct {
        QList<SocioDocumento> socios;
        OpcoesSocios opcoes;
        QString esperado;
    } casos[] = {
        {{}, {}, QString()},
        {{outro}, {}, x},
        {{ana, caio}, {}, a + ", " + c},
        {{outro, caio}, {}, x + ", " + c},
        {{ana, outro, caio}, {}, a + ", " + x + ", " + c},
        {{bia}, {20, true}, b + " emitido em: 03/02/2001"},
        {{ana, bia}, {200, false}, a + b},
        {{SocioDocumento{"A & B <C>", QVariant(), "", "", {}, "M"}}, {}, QStringLiteral("A &amp; B &lt;C&gt;, inscrito no CPF nº    .   .   -  , portador da cédula de identidade RG nº  - ")},
    };
    // The loop sets no trace, so a failure is told apart by the two texts it prints.
    for (const auto& caso : casos) EXPECT_EQ(ParagrafoSocios(caso.socios, caso.opcoes), caso.esperado);
}

TEST(DataEscrita, DiaSemZeroEMesPorExtenso) {
    // The comma stays even when one half is missing: an empty city gives ", 31 de Dezembro de
    // 2024" and a null date gives "Curitiba, ". The empty-city form is the one seen in letters
    // without rows.
    EXPECT_EQ(DataEscrita("Curitiba", QDate(2024, 3, 5)), "Curitiba, 5 de Março de 2024");
    EXPECT_EQ(DataEscrita("", QDate(2024, 12, 31)), ", 31 de Dezembro de 2024");
    EXPECT_EQ(DataEscrita("Curitiba", QDate()), "Curitiba, ");
}

// ---- company declaration and repurchase-of-loss letter ----

TEST_F(DocumentosBanco, PaginasDeOuroDaDeclaracaoEDaCarta) {
    // These marker templates go under the names of the declaration and of the loss letter.
    // kModeloCartaRecompra is a constant of its own, apart from the ModeloCartaRecompra() function
    // used for the three repurchase letters.
    instala(QStringLiteral("../tests/dados/doc_declaracao.htm"), kModeloDeclaracao);
    instala(QStringLiteral("../tests/dados/doc_crp.htm"), kModeloCartaRecompra);
    // The 7th of January: the day without a leading zero, the workstation's date.
    RelogioFixo fixo(QDateTime(QDate(2025, 1, 7), QTime(23, 59)));
    GeraDeclaracaoSimples();
    // Read at once, because the letter that follows replaces the declaration in the same file.
    EXPECT_EQ(LeBytes(relatorio()), Ouro("declaracao_simples.htm"));
    // The letter carries the firm's address, not the client's (Londrina).
    GeraCartaRecompraPrejuizo(7);
    EXPECT_EQ(LeBytes(relatorio()), Ouro("crp.htm"));
    // Both documents were opened, in the order of the calls, so index 1 is the letter.
    ASSERT_EQ(abridor_.abertos.size(), 2);
    EXPECT_EQ(abridor_.abertos[1].caminho, relatorio());
    EXPECT_TRUE(abridor_.abertos[1].usaNavegador);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(DocumentosBanco, DeclaracaoComColunasNulasECartaDeClienteSemDados) {
    // Sets three columns to NULL and puts markup characters in the company's name, so empty values
    // and escaping are seen in one page.
    db::executar(strConn(), "UPDATE configs_empresa SET empresa = 'Alfa & Beta <Fomento>', cnpj = NULL, rep_legal = "
                            "NULL, endereco = NULL");
    RelogioFixo fixo(QDateTime(QDate(2024, 12, 31), QTime(8, 0)));
    escreveModelo(kModeloDeclaracao, QStringLiteral("<#EMPRESA#>|<#CNPJ#>|<#REPLEGAL#>|<#DIA#>|<#MES#>|<#ANO#>\r\n"));
    // A NULL CNPJ still prints the dots, bar and dash of its mask, while a NULL representative
    // leaves nothing at all. Day, month and year are separate fields, and the month is written
    // out.
    GeraDeclaracaoSimples();
    EXPECT_EQ(leTexto(relatorio()),
              QStringLiteral("Alfa &amp; Beta &lt;Fomento&gt;|  .   .   /    -  ||31|Dezembro|2024\r\n\r\n"));
    // Client 8 has no further data: the letter needs none.
    escreveModelo(kModeloCartaRecompra, QStringLiteral("<#EMPRESA#>|<#ENDERECO#>|<#CIDADE#>|<#CLIENTE#>\r\n"));
    // The city comes from the company's row, which is why it is filled for a client without an
    // address.
    GeraCartaRecompraPrejuizo(8);
    EXPECT_EQ(leTexto(relatorio()), QStringLiteral("Alfa &amp; Beta &lt;Fomento&gt;||Curitiba|José da Silva\r\n\r\n"));
    EXPECT_EQ(abridor_.abertos.size(), 2);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(DocumentosBanco, CartaDeClienteInexistenteOuSemModeloNaoEscreveNada) {
    // SetUp() creates the folder and no templates, so an existing client still ends in the message
    // about the file.
    GeraCartaRecompraPrejuizo(7);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Modelo de relatório não encontrado: crp.html");
    GeraDeclaracaoSimples();
    // The messages are not cleared in this test; they pile up, and each check looks at the next
    // index.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Modelo de relatório não encontrado: declaracao_simples.html");
    escreveModelo(kModeloCartaRecompra, QStringLiteral("<#CLIENTE#>\r\n"));
    // With the template now present, the unknown client is what remains to stop the letter.
    GeraCartaRecompraPrejuizo(999);
    ASSERT_EQ(prompter_.mensagens.size(), 3);
    EXPECT_EQ(prompter_.mensagens[2].texto, "Cliente Inexistente");
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    // Three attempts and no report, neither an empty nor a half-filled one.
    EXPECT_FALSE(QFile::exists(relatorio()));
}

TEST_F(DocumentosBanco, ModelosDaDeclaracaoEDaCartaPreenchidosPorInteiro) {
    // The company's name appears in both documents, so markup characters in it test the escaping
    // in one as in the other. The letter tests the client's name too, which has its own.
    db::executar(strConn(), "UPDATE configs_empresa SET empresa = 'Alfa & Beta <Fomento>'");
    // mostra holds what the reader should find once the template's fixed text and the fields are
    // joined; "Curitiba, 7 de Janeiro de 2025" spans four fields, the city and the three parts of
    // the date.
    const struct {
        QString arquivo;
        QStringList campos;
        std::function<void()> gera;
        QStringList mostra;
    } casos[] = {
        {kModeloDeclaracao,
         {"<#EMPRESA#>", "<#CNPJ#>", "<#CIDADE#>", "<#REPLEGAL#>", "<#DIA#>", "<#MES#>", "<#ANO#>"},
         [] { GeraDeclaracaoSimples(); },
         {"12.345.678/0001-95", "Carlos Representante", "Curitiba, 7 de Janeiro de 2025"}},
        {kModeloCartaRecompra,
         {"<#EMPRESA#>", "<#ENDERECO#>", "<#CIDADE#>", "<#UF#>", "<#CLIENTE#>"},
         [] { GeraCartaRecompraPrejuizo(7); },
         {"Ação &amp; Cia &lt;Ltda&gt;", "Rua das Flores, 100", "Curitiba - PR"}},
    };
    // Must be in place before the loop runs the generators, since the declaration takes its date
    // from the clock when it is generated, not when the case is defined.
    RelogioFixo fixo(QDateTime(QDate(2025, 1, 7), QTime(9, 0)));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + c.arquivo);
        const QString modelo = DeCp1252(bytes);
        EXPECT_TRUE(modelo.contains(QStringLiteral("<meta charset=\"windows-1252\">")));
        EXPECT_TRUE(modelo.contains(QStringLiteral("advogado")));
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        for (const QString& campo : c.campos) EXPECT_TRUE(modelo.contains(campo)) << campo.toStdString();
        instala(c.arquivo, c.arquivo);
        // The template just installed is the one this generator opens, and its page replaces that
        // of the previous case before it is read.
        c.gera();
        const QString pagina = leTexto(relatorio());
        // A placeholder that the code does not know would remain visible here even if it were
        // missing from the list of fields above.
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(QStringLiteral("Alfa &amp; Beta &lt;Fomento&gt;")));
        for (const QString& t : c.mostra) EXPECT_TRUE(pagina.contains(t)) << t.toStdString();
    }
    // Checked once for both documents, so a warning in either one fails the test.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace documentos_teste
