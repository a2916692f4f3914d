// The client's contracts against the test database: the zizuzedav and fund pages from a
// small template of every placeholder, the clients the issue lists (a CNPJ with a leading
// 0, a CPF client, partners F, M and other, no guarantor, no client data, no partners),
// the installed templates, the record of contracts issued from two workstations and the
// rich-text contract filled as plain text.
#include "contratos.h"
#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "ouro_teste.h"
#include "impressao_navegador.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relogio_fixo.h"
#include "rtf.h"

#include <QDir>
#include <QThread>
#include <chrono>
#include <future>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace contratos_teste {

// Ids are stored as numbers with a 1 in front of the digits, so a leading zero survives:
// 101234567000189 prints as 01.234.567/0001-89 and 112345678909 as 123.456.789-09. rep_cpf holds a
// CPF padded to 14 digits behind that 1. Client 10 has rows in each table, 11 lacks the guarantor,
// 12 lacks cli_dados, 13 and 14 lack partners; the tests depend on exactly these gaps. The DELETE
// at the top clears configs_empresa, which recarrega() does not empty itself.
const char* const kClientesContrato[] = {
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, endereco, cidade, uf, rep_legal, rep_cpf) VALUES "
    "(1, '112345678000195', 'Fomento Alfa Ltda', 'Rua das Flores, 100', 'Curitiba', 'PR', 'Carlos Representante', "
    "100098765432100)",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (10, 'Ação & Cia <Ltda>', 101234567000189), (11, 'José da "
    "Silva', 112345678909), (12, 'Sem Dados Ltda', 112222333000181), (13, 'Sem Socios SA', 113333444000172), (14, "
    "'Maria Cpf', 198765432100)",
    "INSERT INTO cli_dados (cli_id, endereco, cidade, uf, contrato_data_2, contrato_data_fundo) VALUES (10, 'Av. "
    "Brasil, 50', 'Londrina', 'PR', '2024-03-05', '2024-03-05'), (11, 'Rua A, 1', 'Maringá', 'PR', '2024-03-05', "
    "'2024-03-05'), (13, 'Rua C, 3', 'Curitiba', 'PR', '2024-03-05', '2024-03-05'), (14, 'Rua D, 4', 'Castro', 'PR', "
    "'2024-03-05', '2007-03-05')",
    "INSERT INTO cli_dados_fiador (cli_id, nome, est_civil, cpf, rg, oe, cidade, estado, endereco) VALUES (10, "
    "'Pedro Fiador', 'casado', 112345678909, '1234567', 'SSP', 'Londrina', 'PR', 'Rua B, 2'), (12, 'Rui Fiador', "
    "NULL, NULL, '7', 'SSP', 'Ponta Grossa', 'PR', 'Rua E, 5'), (13, 'Tito', 'solteiro', 155566677788, '8', 'SSP', "
    "'Curitiba', 'PR', 'Rua F'), (14, 'Lia', 'viúva', 155566677788, '9', 'SSP', 'Castro', 'PR', 'Rua G')",
    "INSERT INTO cli_dados_socios (cli_id, nome, cpf, rg, oe, oe_data, sexo) VALUES (10, 'Zé Outro', 155566677788, "
    "'33', 'SSP', NULL, NULL), (10, 'Bruno Lima', 198765432100, '22.222', 'SSP', NULL, 'm'), (10, 'Ana Souza', "
    "112345678909, '11.111', 'SSP', '2001-02-03', 'F'), (11, 'Carla', 112345678909, '4', 'SSP', NULL, 'F'), (12, "
    "'Davi', 198765432100, '5', 'SSP', NULL, 'M')",
};

// Decodes the report from CP1252, the encoding escreveModelo() writes the templates in, so
// accented text can be compared as ordinary QString values.
QString leTexto(const QString& caminho) { return DeCp1252(LeBytes(caminho)); }

// The signature line of 41 underscores, shared by the HTML blocks and the rich-text expectations;
// a change in its length shows up in both.
const QString kL41 = QString(41, QLatin1Char('_'));

// Every placeholder once, "<#data#>" twice and once in other capitals.
const QString kModeloPequeno = QStringLiteral(
    "C:<#cabecalho#>\r\nE:<#empresa#>|<#empresacnpj#>|<#cidade#>|<#uf#>|<#fiador#>|<#fiadorcpf#>|<#ffiador#>\r\n"
    "D:<#data#>|<#DATA#>|<#data#>\r\nS:<#socios#>\r\nLZ:<#Lzizuzedav#>\r\nLF:<#Lfiador#>\r\n");

// Gives each test a database with the clients above, a temporary program folder for templates and
// a place for the report. GeraContratoCliente takes neither a connection nor a path, so the
// fixture has to set the global connection string before a test calls it; the results are then
// read from the report file, prompter_ and abridor_.
class ContratosBanco : public BancoTeste {
protected:
    // The base class comes first because the rest needs its database. An ASSERT that fails inside
    // BancoTeste::SetUp() returns from that function alone, so HasFatalFailure() is asked here to
    // stop before statements run against a database that is not there.
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        // The global and the fixture's method share a name, hence the qualified left side. The
        // contract code reads the global, while the helpers pass strConn() explicitly.
        quelvar::strConn = strConn();
        recarrega();
    }
    // Puts the data back to the starting state, also in the middle of a test after a case has
    // changed it. Changes to configs_empresa are undone as well, through the first statement of
    // kClientesContrato.
    void recarrega() {
        // The tables that carry a cli_id are emptied before clientes, so no row is left pointing
        // at a client that has gone.
        for (const char* t : {"contratos", "cli_dados_socios", "cli_dados_fiador", "cli_dados", "clientes"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // fromUtf8 keeps the accents of names such as 'Ação' and 'Zé', which the expected pages
        // compare letter by letter.
        for (const char* s : kClientesContrato) db::executar(strConn(), QString::fromUtf8(s));
    }

    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // Copies a template of the source tree under its own name. QFile::copy refuses to overwrite,
    // so a template left by an earlier step is removed first. A failed ASSERT here leaves this
    // helper, not the calling test.
    void instala(const QString& nome) {
        QFile::remove(pasta() + QLatin1Char('/') + nome);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QLatin1Char('/') + nome, pasta() + QLatin1Char('/') + nome));
    }
    // Replaces the template with a small text in CP1252, the encoding leTexto() expects of the
    // page. The QFile closes when it goes out of scope, so the text is on disk before the caller
    // generates anything.
    void escreveModelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(texto));
    }
    // Counts over the connection it is given, which lets a test check that one workstation sees
    // what the other one committed.
    qint64 contratos(const QString& conexao) {
        return db::escalar(conexao, QStringLiteral("SELECT COUNT(*) FROM contratos")).toLongLong();
    }

    // Tests that generate several pages clear abertos and mensagens between cases, because both
    // lists keep growing and the size checks mean "exactly one since the last clear".
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

// The block of one partner, as the page has it.
QString bloco(const char* nome, const char* cpf, const char* rg, const char* janela) {
    // The name passed as janela must be in its escaped form already, for instance "NOME &amp;
    // JANELA" where the contract was asked for with "NOME & JANELA". The blank line at the end
    // belongs to the block, so blocks can be joined with nothing between them.
    return QStringLiteral("<br>") + kL41 + "<br>\r\n" + QString::fromUtf8(nome) + "\r\n<br>CPF: " + cpf + "<BR>" +
           QString::fromUtf8(janela) + "<BR>\r\nRG: " + rg + "<BR>\r\n\r\n";
}

// The partners of client 10 are inserted as Zé, Bruno, Ana and must come out by name. Sex 'F'
// gives "inscrita", the lower-case 'm' still gives "inscrito", and NULL gives the "(a)" forms. Ana
// is the one with an issue date, so hers is the one entry with "emitido em".
const QString kParagrafo10 = QStringLiteral(
    "Ana Souza, inscrita no CPF nº 123.456.789-09, portadora da cédula de identidade RG nº 11.111 - SSP emitido em: "
    "03/02/2001, Bruno Lima, inscrito no CPF nº 987.654.321-00, portador da cédula de identidade RG nº 22.222 - SSP, "
    "Zé Outro, inscrito(a) no CPF nº 555.666.777-88, portador(a) da cédula de identidade RG nº 33 - SSP");

// Compares the whole page, so the wording, blanks and line ends of each piece are fixed. Two
// placeholders are expected to survive: <#ffiador#>, which this contract type does not fill, and
// <#DATA#>, because the match is case-sensitive. Both copies of <#data#> are replaced.
TEST_F(ContratosBanco, PaginaDoContratoDeZizuzedav) {
    escreveModelo(kModeloContratoZizuzedav, kModeloPequeno);
    // The last argument is the name printed inside the partners' blocks; the paragraph at the top
    // takes the client's name from the database instead. Both hold an "&", so escaping is checked
    // on each route.
    ASSERT_TRUE(GeraContratoCliente(10, TipoContrato::Zizuzedav, QStringLiteral("NOME & JANELA")));
    const QString esperado =
        QStringLiteral("C:Pelo presente Contrato de Cessão de Direitos Ação &amp; Cia &lt;Ltda&gt;, inscrita no CNPJ "
                       "sob nº 01.234.567/0001-89, sediada na Av. Brasil, 50, Londrina, PR, doravante simplesmente "
                       "designada Contratante, neste ato representada por ") +
        kParagrafo10 +
        QStringLiteral("; e Fomento Alfa Ltda inscrita no CNPJ nº 12.345.678/0001-95, sediada na Rua das Flores, 100, "
                       "Curitiba, PR, neste ato representada por Carlos Representante, inscrito no CPF sob nº "
                       "987.654.321-00 doravante simplesmente designada Contratada e Pedro Fiador, casado inscrito(a) "
                       "no CPF sob nº 123.456.789-09, portador(a) da cédula de identidade RG nº 1234567 SSP, residente "
                       "e domiciliado(a) na cidade de Londrina, à Rua B, 2, doravante designada simplesmente "
                       "Responsável Solidário;\r\n") +
        QStringLiteral("E:Ação &amp; Cia &lt;Ltda&gt;|01.234.567/0001-89|Curitiba|PR|Pedro Fiador|123.456.789-09|<#ffiador#>\r\n"
                       "D:Curitiba, 5 de Março de 2024|<#DATA#>|Curitiba, 5 de Março de 2024\r\nS:") +
        bloco("Ana Souza", "123.456.789-09", "11.111", "NOME &amp; JANELA") +
        bloco("Bruno Lima", "987.654.321-00", "22.222", "NOME &amp; JANELA") +
        bloco("Zé Outro", "555.666.777-88", "33", "NOME &amp; JANELA") + QStringLiteral("\r\nLZ:") + kL41 +
        QStringLiteral(" <br>Fomento Alfa Ltda\r\n<br>CNPJ: 12.345.678/0001-95<br> \r\n\r\nLF:") + kL41 +
        QStringLiteral(" <br>Responsável Solidário<br>\r\nPedro Fiador\r\n<br>CPF: 123.456.789-09\r\n<BR>RG: 1234567 "
                       "<BR> \r\n\r\n");
    // The page ends with one CR LF more than the template does, which the writer adds. Leaving it
    // out of the expected text would fail the test with everything else right.
    EXPECT_EQ(u8(leTexto(relatorio())), u8(esperado + QStringLiteral("\r\n")));
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// The fund contract words its opening paragraph differently and does fill <#ffiador#>, here with
// the bare guarantor's name. The comparison stops after the first partner's block, so the
// remaining blocks and the signature lines are not covered here. The double blanks before "Av.
// Brasil" and "Ana Souza" are part of the expected wording.
TEST_F(ContratosBanco, PaginaDoContratoDoFundo) {
    escreveModelo(kModeloContratoRecebiveis, kModeloPequeno);
    ASSERT_TRUE(GeraContratoCliente(10, TipoContrato::Recebiveis, QStringLiteral("NOME FUNDO")));
    const QString pagina = leTexto(relatorio());
    // No issue date in the fund contract's paragraph.
    EXPECT_TRUE(pagina.startsWith(
        QStringLiteral("C:Como CEDENTE e assim doravante denominada Ação &amp; Cia &lt;Ltda&gt; (CNPJ.MF. "
                       "01.234.567/0001-89) com sede no endereço  Av. Brasil, 50, Londrina, PR, neste ato representado "
                       "por  Ana Souza, inscrita no CPF nº 123.456.789-09, portadora da cédula de identidade RG nº "
                       "11.111 - SSP, Bruno Lima, inscrito no CPF nº 987.654.321-00, portador da cédula de identidade "
                       "RG nº 22.222 - SSP, Zé Outro, inscrito(a) no CPF nº 555.666.777-88, portador(a) da cédula de identidade RG nº 33 - SSP;\r\n"
                       "E:Ação &amp; Cia &lt;Ltda&gt;|01.234.567/0001-89|Curitiba|PR|Pedro Fiador|123.456.789-09|"
                       "Pedro Fiador\r\nD:Curitiba, 5 de Março de 2024|<#DATA#>|Curitiba, 5 de Março de 2024\r\nS:") +
        bloco("Ana Souza", "123.456.789-09", "11.111", "NOME FUNDO")))
        << u8(pagina);
    EXPECT_EQ(abridor_.abertos.size(), 1);
}

// The clients of the edge cases, by the pieces that tell them apart.
TEST_F(ContratosBanco, CasosDosClientes) {
    // Both templates are written once before the loop; recarrega() touches the database and leaves
    // them in place.
    escreveModelo(kModeloContratoZizuzedav, kModeloPequeno);
    escreveModelo(kModeloContratoRecebiveis, kModeloPequeno);
    // Each case names the client, the contract type, an optional SQL change, and the pieces the
    // page must have and must not have. Together they separate two situations: with no guarantor
    // row his placeholders are filled with nothing, while a row with a NULL CPF (client 12) leaves
    // <#Lfiador#> and <#fiadorcpf#> standing. Likewise a NULL company CNPJ leaves <#Lzizuzedav#>,
    // and no cli_dados row leaves <#data#>.
    const struct {
        const char* nome;
        qint64 cli;
        TipoContrato tipo;
        const char* ajuste;  // a change to the fixture first, or nullptr
        QStringList tem;
        QStringList naoTem;
    } casos[] = {
        {"CPF no contrato de zizuzedav", 11, TipoContrato::Zizuzedav, nullptr,
         {"C:Pelo presente Contrato de Cessão de Direitos José da Silva, inscrita no CPF sob nº 123.456.789-09, "
          "sediada na Rua A, 1, Maringá, PR,",
          // No guarantor row: the guarantor's pieces are empty, the firm's are there.
          "designada Contratada e ,  portador(a) da cédula de identidade RG nº  , residente e domiciliado(a) na "
          "cidade de , à , doravante",
          "E:José da Silva|123.456.789-09|Curitiba|PR|||<#ffiador#>", "LF:\r\n", "D:Curitiba, 5 de Março de 2024|"},
         {"<#Lfiador#>", "<#fiador#>"}},
        {"sem dados do cliente", 12, TipoContrato::Zizuzedav, nullptr,
         {"C:Pelo presente Contrato de Cessão de Direitos Sem Dados Ltda, inscrita no CNPJ sob nº 12.222.333/0001-81, "
          "sediada na , , , doravante",
          "Rui Fiador,  portador(a) da cédula de identidade RG nº 7 SSP,", "D:<#data#>|<#DATA#>|<#data#>",
          "LF:<#Lfiador#>", "|Rui Fiador|<#fiadorcpf#>|"},
         {}},
        {"representante vazio", 10, TipoContrato::Zizuzedav, "UPDATE configs_empresa SET rep_legal = ''",
         {"Curitiba, PR, neste ato representada conforme seus estatutos sociais doravante simplesmente designada "
          "Contratada e "},
         {"Carlos Representante"}},
        {"CNPJ do fundo é nulo", 10, TipoContrato::Zizuzedav, "UPDATE configs_empresa SET cnpj = NULL, cidade = NULL",
         {"Fomento Alfa Ltda inscrita no CNPJ nº , PR, neste ato", "LZ:<#Lzizuzedav#>", "D:, 5 de Março de 2024"},
         {"sediada na Rua das Flores"}},
        {"CPF pela máscara de CNPJ e sem sócios no fundo", 14, TipoContrato::Recebiveis, nullptr,
         {"C:Como CEDENTE e assim doravante denominada Maria Cpf (CNPJ.MF.   . 98.765/4321-00) com sede no endereço  "
          "Rua D, 4, Castro, PR, neste ato representado por  ;\r\n",
          "E:Maria Cpf|  . 98.765/4321-00|", "D:Curitiba, 5 de Março de 2007|", "S:\r\n"},
         {}},
    };
    // The fund case for client 14 shows the CNPJ mask over an 11-digit CPF: 98765432100 is aligned
    // to the right of 14 places, so three stay blank and the result is "  . 98.765/4321-00". It
    // also shows that the fund contract accepts a client without partners, which the other type
    // refuses.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.ajuste) db::executar(strConn(), QString::fromUtf8(c.ajuste));
        // Without this the size check below would count the pages of earlier cases too.
        abridor_.abertos.clear();
        EXPECT_TRUE(GeraContratoCliente(c.cli, c.tipo, QStringLiteral("X")));
        EXPECT_EQ(abridor_.abertos.size(), 1);
        // Each run overwrites the same report, so the page has to be read before the next case
        // starts.
        const QString pagina = leTexto(relatorio());
        for (const QString& t : c.tem) EXPECT_TRUE(pagina.contains(t)) << u8(t) << "\n" << u8(pagina);
        for (const QString& t : c.naoTem) EXPECT_FALSE(pagina.contains(t)) << u8(t);
        // A change to configs_empresa would otherwise reach the cases that follow, since the
        // company row is shared by all clients.
        if (c.ajuste) recarrega();
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// The refusals write nothing and leave the previous page as it was.
TEST_F(ContratosBanco, RecusasNaoEscrevemNada) {
    escreveModelo(kModeloContratoZizuzedav, kModeloPequeno);
    escreveModelo(kModeloContratoRecebiveis, kModeloPequeno);
    // A page with known content is planted first. Checking its bytes at the end proves that the
    // refusals neither rewrote nor emptied it, which a check for a missing file could not show.
    QFile anterior(relatorio());
    // Nothing has been generated yet, so the data folder may not exist and open() would fail.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(relatorio()).path()));
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write("anterior");
    // Closing flushes the word to disk before other code can touch the file.
    anterior.close();
    // The two types need different things. The zizuzedav contract wants partners: client 13 has
    // data and a guarantor and is still refused. The fund contract wants a guarantor and a
    // contract date: client 11 has the date without the guarantor, client 12 the guarantor without
    // the date row, and both get the same message. A client that does not exist is reported as one
    // without partners.
    const struct {
        const char* nome;
        qint64 cli;
        TipoContrato tipo;
        const char* mensagem;
        Icone icone;
    } casos[] = {
        {"sem sócios", 13, TipoContrato::Zizuzedav, "Não existem sócios cadastrados!", Icone::Critico},
        {"fundo sem fiador", 11, TipoContrato::Recebiveis, "Sem data de contrato!", Icone::Informacao},
        {"fundo sem dados", 12, TipoContrato::Recebiveis, "Sem data de contrato!", Icone::Informacao},
        {"cliente inexistente", 999, TipoContrato::Zizuzedav, "Não existem sócios cadastrados!", Icone::Critico},
    };
    // No contract row either, for want of partners too.
    const auto contratos = [&] { return db::escalar(strConn(), "SELECT COUNT(*) FROM contratos").toLongLong(); };
    // Taken before the loop so each refusal can be compared with the starting count, whatever that
    // is.
    const qint64 contratosAntes = contratos();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        EXPECT_FALSE(GeraContratoCliente(c.cli, c.tipo, QString()));
        EXPECT_EQ(contratos(), contratosAntes);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(u8(prompter_.mensagens[0].texto), c.mensagem);
        EXPECT_EQ(prompter_.mensagens[0].icone, c.icone);
        EXPECT_EQ(u8(prompter_.mensagens[0].titulo), "Atenção");
    }
    // Client 10 has partners, a guarantor and a cli_dados row, so the NULL date alone is what
    // causes this refusal.
    db::executar(strConn(), "UPDATE cli_dados SET contrato_data_fundo = NULL WHERE cli_id = 10");
    prompter_.mensagens.clear();
    EXPECT_FALSE(GeraContratoCliente(10, TipoContrato::Recebiveis, QString()));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Sem data de contrato!");
    // The data of client 10 is complete for this type, which leaves the removed template as the
    // reason. The message names the file that was looked for.
    QFile::remove(pasta() + QLatin1Char('/') + kModeloContratoZizuzedav);
    prompter_.mensagens.clear();
    EXPECT_FALSE(GeraContratoCliente(10, TipoContrato::Zizuzedav, QString()));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(u8(prompter_.mensagens[0].texto), "Modelo de relatório não encontrado: contrato_fomento_mercantil.htm");
    // By now six refusals have run, four in the loop and two after it, and the planted page must
    // still be intact.
    EXPECT_EQ(LeBytes(relatorio()), "anterior");
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

// The installed templates: Portuguese, CP1252, CR LF, for the lawyer's review, holding
// every placeholder, none left after filling, the client's name escaped.
TEST_F(ContratosBanco, ModelosInstaladosPreenchidosPorInteiro) {
    // The fields both types share. The fund template needs <#ffiador#> on top of these, which the
    // zizuzedav contract leaves unfilled and its template must therefore not contain.
    const QStringList comuns = {"<#Lzizuzedav#>", "<#Lfiador#>",   "<#fiador#>", "<#fiadorcpf#>", "<#empresa#>",
                                "<#empresacnpj#>", "<#cabecalho#>", "<#cidade#>", "<#uf#>",        "<#socios#>",
                                "<#data#>"};
    const struct {
        QString arquivo;
        QStringList campos;
        TipoContrato tipo;
    } casos[] = {{kModeloContratoZizuzedav, comuns, TipoContrato::Zizuzedav},
                 {kModeloContratoRecebiveis, comuns + QStringList{"<#ffiador#>"}, TipoContrato::Recebiveis}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.toStdString());
        // Read from the source folder as raw bytes, because the line-end check needs them
        // undecoded.
        const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + c.arquivo);
        const QString modelo = DeCp1252(bytes);
        EXPECT_TRUE(modelo.contains(QStringLiteral("<meta charset=\"windows-1252\">")));
        EXPECT_TRUE(modelo.contains(QStringLiteral("advogado")));
        // Each CR LF contains one LF, so equal counts mean that no LF stands alone.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        for (const QString& campo : c.campos) EXPECT_TRUE(modelo.contains(campo)) << campo.toStdString();
        instala(c.arquivo);
        // Client 10 is the one with values for all the fields, so "<#" anywhere in the page means
        // a placeholder the code does not know. The name is passed with markup characters too, so
        // neither the database's copy nor this one may reach the page unescaped.
        ASSERT_TRUE(GeraContratoCliente(10, c.tipo, QStringLiteral("Ação & Cia <Ltda>")));
        const QString pagina = leTexto(relatorio());
        EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << u8(pagina);
        EXPECT_TRUE(pagina.contains(QStringLiteral("Ação &amp; Cia &lt;Ltda&gt;")));
        EXPECT_FALSE(pagina.contains(QStringLiteral("<Ltda>")));
    }
}

// The page as a browser prints it: headless Chromium to PDF, read back by pdftotext.
TEST_F(ContratosBanco, ContratoImpressoPeloNavegador) {
    // A machine without the browser skips this test instead of failing it; the checks on the HTML
    // itself do not depend on one.
    if (!HaNavegador()) GTEST_SKIP() << "sem chromium";
    instala(kModeloContratoZizuzedav);
    ASSERT_TRUE(GeraContratoCliente(10, TipoContrato::Zizuzedav, QStringLiteral("Ação & Cia <Ltda>")));
    const QString texto = TextoImpressoPeloNavegador(relatorio(), pastas_.caminho("contrato_zizuzedav.pdf"));
    // The expected name is the plain "Ação & Cia <Ltda>", since the browser turns the entities
    // back into characters. Accents that come out right also show that the declared charset
    // matches the bytes written.
    for (const char* s : {"Ação & Cia <Ltda>", "01.234.567/0001-89", "Ana Souza", "Bruno Lima", "Zé Outro",
                          "Curitiba, 5 de Março de 2024"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << u8(texto);
}

// ---- the record of contracts issued ----

// Two workstations issue contracts of one client: every issue is one row dated by the
// workstation; a client deleted by the other workstation gets none.
TEST_F(ContratosBanco, RegistroDeContratosDeDuasEstacoes) {
    const QString a = strConn();
    // The extra ";" names the same database with a different string and stands for the second
    // workstation.
    const QString b = strConn() + QStringLiteral(";");
    EXPECT_TRUE(GravaContratoEmitido(a, 10, QDate(2024, 3, 5)));
    // The same client and date again: an issue is not merged with an earlier one, so this makes a
    // second row.
    EXPECT_TRUE(GravaContratoEmitido(a, 10, QDate(2024, 3, 5)));
    EXPECT_TRUE(GravaContratoEmitido(b, 10, QDate(2024, 3, 6)));
    EXPECT_EQ(contratos(a), 3);
    // The same count through the other string shows the rows were committed and not just visible
    // to the workstation that wrote them.
    EXPECT_EQ(contratos(b), 3);
    QSqlQuery q = db::executar(a, "SELECT data_emissao, cli_id FROM contratos ORDER BY contrato_id");
    QStringList linhas;
    while (q.next()) linhas << DataColuna(q.value(0)).toString("yyyy-MM-dd") + "/" + q.value(1).toString();
    // In contrato_id order, which is the order of the calls; the date is the argument given to
    // each call, not the day the test runs.
    EXPECT_EQ(linhas, QStringList({"2024-03-05/10", "2024-03-05/10", "2024-03-06/10"}));
    // Workstation B deletes the client; A's window still shows it.
    {
        // The delete is committed before A tries again, so A finds no client. The other test
        // covers the case where A arrives while the delete is still open.
        db::Transacao t(b);
        db::executar(b, "SELECT cli_id FROM clientes WHERE cli_id = 10 FOR UPDATE");
        db::executar(b, "DELETE FROM clientes WHERE cli_id = 10");
        t.commit();
    }
    EXPECT_FALSE(GravaContratoEmitido(a, 10, QDate(2024, 3, 5)));
    // Still 3: the refused issue added nothing, and the rows of the deleted client stay on record.
    EXPECT_EQ(contratos(b), 3);
    // A failed insert leaves no row and no open transaction behind.
    db::executar(a, "ALTER TABLE contratos ADD CONSTRAINT sem_data CHECK (data_emissao IS NOT NULL)");
    // The null QDate reaches the insert as NULL, which the temporary CHECK rejects. The error
    // comes out as db::Erro, unlike the missing client, which is reported by returning false.
    EXPECT_THROW(GravaContratoEmitido(a, 11, QDate()), db::Erro);
    db::executar(a, "ALTER TABLE contratos DROP CONSTRAINT sem_data");
    EXPECT_TRUE(GravaContratoEmitido(a, 11, QDate(2024, 3, 5)));
    // The three earlier rows plus the one just accepted; the failed insert would have made it
    // five.
    EXPECT_EQ(contratos(b), 4);
}

// Workstation A records a contract while B, holding the client's row, deletes it: A waits
// for B and then writes nothing.
TEST_F(ContratosBanco, RegistroEsperaPelaOutraEstacao) {
    const QString b = strConn() + QStringLiteral(";");
    // B's transaction stays open through the wait below. The row lock taken by FOR UPDATE is what
    // A has to run into.
    db::Transacao t(b);
    db::executar(b, "SELECT cli_id FROM clientes WHERE cli_id = 10 FOR UPDATE");
    // The polling query quotes the very text it searches for, so it would find itself in the
    // process list. Excluding B's own connection number leaves the other sessions.
    const qint64 conexaoB = db::escalar(b, "SELECT CONNECTION_ID()").toLongLong();
    // The connection string is copied into the lambda on the test's thread, so the worker does not
    // touch the fixture. launch::async forces a real thread; a deferred call would run inside
    // get() and never overlap with B.
    std::future<bool> a = std::async(std::launch::async, [c = strConn()] {
        // The result is kept aside so that the worker can close its connections before it ends. Qt
        // ties a database connection to the thread that opened it, so another thread cannot do
        // that afterwards.
        const bool r = GravaContratoEmitido(c, 10, QDate(2024, 3, 5));
        db::fecharConexoes();
        return r;
    });
    bool esperou = false;
    // Up to 1000 tries 10 ms apart, about ten seconds. The delete has to come after A is seen
    // waiting; if it came sooner, the test would pass without the two having met at the lock.
    for (int i = 0; i < 1000 && !esperou; ++i) {
        esperou = db::escalar(b, "SELECT COUNT(*) FROM information_schema.processlist WHERE id <> ? AND info LIKE "
                                 "'%FROM clientes WHERE cli_id%FOR UPDATE%'",
                              {conexaoB})
                      .toInt() > 0;
        if (!esperou) QThread::msleep(10);
    }
    // An EXPECT on purpose to keep: an ASSERT would return here, and the destructor of the future,
    // which runs before that of t, would wait for A while B still held the row.
    EXPECT_TRUE(esperou) << "a estação A não chegou a esperar";
    db::executar(b, "DELETE FROM clientes WHERE cli_id = 10");
    // The commit ends both the delete and the lock. A then continues, finds no client row and
    // returns false.
    t.commit();
    ASSERT_EQ(a.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(a.get());
    // Nobody issued a contract earlier in this test, so zero means that A wrote nothing.
    EXPECT_EQ(contratos(b), 0);
}

// ---- the rich-text contract ----

const QString kModeloRtfPequeno = QStringLiteral(
    "LZ:<#Lzizuzedav#>\r\nLE:<#Lempresa#>\r\nLF:<#Lfiador#>\r\nF:<#fiador#>|<#fiadorcpf#>\r\nFF:<#ffiador#>\r\n"
    "E:<#empresa#>|<#empresacnpj#>|<#cidade#>|<#uf#>\r\nC:<#cabecalho#>\r\nS:<#socios#>\r\nD:<#data#>|<#data#>|<#Data#>\r\n");

// Fills the rich-text contract as plain text, so names keep "&" and "<" unescaped, unlike in the
// HTML pages. The result goes back into the structure that was passed in: its text is filled, both
// boxes lose the stale "antigo", and semData stays false because client 10 has a date and a
// guarantor.
TEST_F(ContratosBanco, ContratoRtfPreenchido) {
    ContratoRtf c{kModeloRtfPequeno, QStringLiteral("antigo"), QStringLiteral("antigo"), false};
    PreencheContratoRtf(c, LeDadosContrato(strConn(), 10, TipoContrato::Recebiveis));
    EXPECT_FALSE(c.semData);
    EXPECT_EQ(u8(c.txNome), "Ação & Cia <Ltda>");
    EXPECT_EQ(u8(c.txCpf_cnpj), "01.234.567/0001-89");
    const QString n = QStringLiteral("\r\n");
    // The client's name stands above each partner's name, and the partners come in name order as
    // in the HTML contract.
    const QString socios = kL41 + n + "Ação & Cia <Ltda>" + n + "Ana Souza" + n + "CPF: 112345678909" + n +
                           "RG: 11.111" + kL41 + n + "Ação & Cia <Ltda>" + n + "Bruno Lima" + n +
                           "CPF: 198765432100" + n + "RG: 22.222" + kL41 + n + "Ação & Cia <Ltda>" + n + "Zé Outro" +
                           n + "CPF: 155566677788" + n + "RG: 33";
    // <#ffiador#> gets a full description of the guarantor here, including the state after the
    // city, where the HTML fund page prints his name alone. <#Data#> stays because of its capital
    // letter, while both copies of <#data#> are filled.
    const QString esperado =
        "LZ:" + kL41 + n + "Fomento Alfa Ltda" + n + "CNPJ: 12.345.678/0001-95" + n + "LE:" + kL41 + n +
        "Ação & Cia <Ltda>" + n + "CNPJ: 01.234.567/0001-89" + n + "LF:" + kL41 + n + "FIADOR" + n + "Pedro Fiador" +
        n + "CPF: 123.456.789-09" + n + "RG: 1234567" + n + "F:Pedro Fiador|123.456.789-09" + n +
        "FF:Pedro Fiador, casado inscrito(a) no CPF sob nº 123.456.789-09, portador(a) da cédula de identidade RG nº "
        "1234567 SSP, residente e domiciliado(a) na cidade de Londrina, PR, à Rua B, 2" +
        n + "E:Ação & Cia <Ltda>|01.234.567/0001-89|Curitiba|PR" + n +
        "C:Como CEDENTE e assim doravante denominada Ação & Cia <Ltda> (CNPJ.MF. 01.234.567/0001-89) com sede no "
        "endereço  Av. Brasil, 50, Londrina, PR, neste ato representado por  Ana Souza, inscrita no CPF nº "
        "123.456.789-09, portadora da cédula de identidade RG nº 11.111 - SSP, Bruno Lima, inscrito no CPF nº "
        "987.654.321-00, portador da cédula de identidade RG nº 22.222 - SSP, Zé Outro, inscrito(a) no CPF nº 555.666.777-88, portador(a) da cédula de identidade RG nº 33 - SSP;" +
        n + "S:" + socios + n + "D:Curitiba, 5 de Março de 2024|Curitiba, 5 de Março de 2024|<#Data#>" + n;
    EXPECT_EQ(u8(c.texto), u8(esperado));
}

TEST_F(ContratosBanco, ContratoRtfCasos) {
    // No partners, a CPF through the CNPJ mask, 5 March 2007.
    ContratoRtf c{kModeloRtfPequeno, QString(), QString(), false};
    // Client 14 has a guarantor and a date and no partners, so the contract is filled and the
    // partners' places come out empty, not refused.
    PreencheContratoRtf(c, LeDadosContrato(strConn(), 14, TipoContrato::Recebiveis));
    EXPECT_EQ(u8(c.txCpf_cnpj), "  . 98.765/4321-00");
    EXPECT_TRUE(c.texto.contains("E:Maria Cpf|  . 98.765/4321-00|")) << u8(c.texto);
    EXPECT_TRUE(c.texto.contains("neste ato representado por  ;\r\nS:\r\n"));
    EXPECT_TRUE(c.texto.contains("D:Curitiba, 5 de Março de 2007|Curitiba, 5 de Março de 2007|<#Data#>"));
    // No guarantor: the refusal, the boxes refreshed, the text as loaded.
    ContratoRtf s{kModeloRtfPequeno, QStringLiteral("editado"), QString(), false};
    // The refusal is told through semData, not by an exception. The name and CPF boxes are still
    // set for the new client, so a caller must look at semData before using the text.
    PreencheContratoRtf(s, LeDadosContrato(strConn(), 11, TipoContrato::Recebiveis));
    EXPECT_TRUE(s.semData);
    EXPECT_EQ(s.texto, kModeloRtfPequeno);
    EXPECT_EQ(u8(s.txNome), "José da Silva");
    EXPECT_EQ(u8(s.txCpf_cnpj), "  . 12.345/6789-09");
    // A guarantor without CPF: his CPF pieces stay out and their placeholders stay.
    db::executar(strConn(), "UPDATE cli_dados_fiador SET cpf = NULL WHERE cli_id = 14");
    // A new structure is needed because filling consumes the placeholders of the text; the
    // template goes in again for this run.
    ContratoRtf f{kModeloRtfPequeno, QString(), QString(), false};
    PreencheContratoRtf(f, LeDadosContrato(strConn(), 14, TipoContrato::Recebiveis));
    EXPECT_TRUE(f.texto.contains("LF:<#Lfiador#>\r\nF:Lia|<#fiadorcpf#>\r\nFF:Lia, viúva portador(a) da cédula"))
        << u8(f.texto);
}

// The installed rich-text templates read whole and hold the 13 placeholders.
TEST(ModelosRtf, LidosComTodosOsCampos) {
    // Needs no database, hence a plain TEST. These files are kept in a sibling folder of the HTML
    // templates.
    for (const QString& nome : {kModeloContratoRtfFundo, kModeloContratoRtfZizuzedav}) {
        SCOPED_TRACE(nome.toStdString());
        const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QStringLiteral("/../arquivos/") + nome);
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
        EXPECT_TRUE(bytes.contains("advogado"));
        // The raw file is turned into text first and the placeholders are searched there. One that
        // formatting codes cut in two in the RTF source is still found if the reader joins it, and
        // that text is what gets filled.
        const LeituraRtf r = LeTextoRtf(bytes);
        ASSERT_TRUE(r.ok) << u8(r.erro);
        for (const char* campo : {"<#Lzizuzedav#>", "<#Lempresa#>", "<#Lfiador#>", "<#fiador#>", "<#ffiador#>",
                                  "<#fiadorcpf#>", "<#empresa#>", "<#empresacnpj#>", "<#cabecalho#>", "<#cidade#>",
                                  "<#uf#>", "<#socios#>", "<#data#>"})
            EXPECT_TRUE(r.texto.contains(QLatin1String(campo))) << campo;
        // The word is in the file's bytes but not in the text read, so the note for the lawyer
        // stays out of the contract. "Cláusula" with its accent shows that non-ASCII characters
        // are decoded.
        EXPECT_FALSE(r.texto.contains(QStringLiteral("advogado")));
        EXPECT_TRUE(r.texto.contains(QStringLiteral("Cláusula")));
    }
}

}  // namespace contratos_teste
