// The reciprocal discharge instrument and the contract's working copy against the test
// database: a client with a CNPJ that begins with 0, a woman and a man as partners and a
// contract of 5 March 2024; a CPF client without further data or guarantor; clients whose
// partner is of another sexo or who have none. The managers phrase and the firm's clause as
// tables of cases, a golden page from a small template, the installed template filled whole.
#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "contrato_mdb.h"
#include "cp1252.h"
#include "estado.h"
#include "instrumento_quitacao.h"
#include "ouro_teste.h"
#include "impressao_navegador.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace instrumento_quitacao_teste {

// SetUp runs these in order after it has emptied the client tables. CPF and CNPJ are stored as
// numbers with a 1 in front, which keeps leading zeros: 100123456000195 stands for
// 00.123.456/0001-95 and 112345678909 for 123.456.789-09. Client 8 has no cli_dados row, client 9
// has one without a contract date, and client 10 has a date but no partner. The tests lean on
// these gaps, so filling one changes what they check.
const char* const kClientesQuitacao[] = {
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa, endereco, cidade, uf, rep_legal, rep_cpf) VALUES "
    "(1, '112345678000195', 'Fomento Alfa Ltda', 'Rua das Flores, 100', 'Curitiba', 'PR', 'Carlos Representante', "
    "10012345678909)",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Ação & Cia <Ltda>', 100123456000195), (8, 'José da "
    "Silva', 112345678909), (9, 'Loja Nove', 111111111000111), (10, 'Loja Dez', 122222222000122)",
    "INSERT INTO cli_dados (cli_id, endereco, cidade, uf, contrato_data_2) VALUES (7, 'Av. Brasil, 50', 'Londrina', "
    "'PR', '2024-03-05'), (9, 'Rua Nove, 9', 'Maringá', 'PR', NULL), (10, 'Rua Dez', 'Cascavel', 'PR', '2024-01-07')",
    "INSERT INTO cli_dados_fiador (cli_id, nome, est_civil, cpf, rg, oe, cidade, estado, endereco) VALUES (7, 'Pedro "
    "Fiador', 'casado', 198765432100, '33.333', 'SSP', 'Londrina', 'PR', 'Rua do Fiador, 1')",
    // Ana before Bruno by name; her issue date is never shown.
    "INSERT INTO cli_dados_socios (cli_id, nome, cpf, rg, oe, oe_data, naturalidade, uf, sexo, est_civil, conjuge) "
    "VALUES (7, 'Bruno Lima', 198765432100, '22.222', 'SSP', NULL, 'Curitiba', 'PR', 'm', 'casado', 'Carla'), (7, "
    "'Ana Souza', 112345678909, '11.111', 'SSP', '2001-02-03', 'Londrina', 'PR', 'F', 'solteira', NULL), (8, "
    "'Maria', 112345678909, '5', 'SSP', NULL, NULL, NULL, 'f', NULL, NULL), (9, 'Xavier', NULL, '9', 'SSP', NULL, "
    "NULL, NULL, 'X', NULL, NULL)",
};

// Decodes the page from windows-1252, so accented text compares as Unicode with the literals of
// this source.
QString leTexto(const QString& caminho) { return DeCp1252(LeBytes(caminho)); }

// Neither this text nor the next holds a character that HTML escapes, so the same constants serve
// the escaped page and the unescaped working copy.
const QString kAna = QStringLiteral("Ana Souza, inscrita no CPF nº 123.456.789-09, portadora da cédula de identidade RG nº 11.111 - SSP");
// Bruno's sexo is stored as a small m and Ana's as a capital F; both cases of the letter must give
// the gendered words.
const QString kBruno = QStringLiteral("Bruno Lima, inscrito no CPF nº 987.654.321-00, portador da cédula de identidade RG nº 22.222 - SSP");

// Gives each test freshly loaded clients, its own folders and the two fakes. The fakes are not
// passed to the code under test; the tests only read what they recorded, so messages and opened
// files add up over the calls within one test.
class QuitacaoBanco : public BancoTeste {
protected:
    // The order matters: the base fixture prepares the database, then the folders are made, then
    // the connection is published, and last the rows are loaded.
    void SetUp() override {
        BancoTeste::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the deletes below would run against a database that was not set up.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        // The generators take just a client id and no connection, so it reaches them through this
        // global. The qualified name is the global; the plain call is the fixture's own method.
        quelvar::strConn = strConn();
        // The detail tables are emptied before clientes, so that no row is left pointing at a
        // client already deleted.
        for (const char* t : {"cli_dados_socios", "cli_dados_fiador", "cli_dados", "clientes"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The statements hold accented names as UTF-8, hence fromUtf8; the table names above are
        // plain ASCII and can go through QLatin1String.
        for (const char* s : kClientesQuitacao) db::executar(strConn(), QString::fromUtf8(s));
    }

    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // The source is relative to the template folder, so a path with ../ can reach the test data.
    // The copy takes the installed template's name whatever the source is called.
    void instala(const QString& origem) {
        // QFile::copy does not overwrite an existing file, so an earlier template has to go first.
        QFile::remove(pasta() + QLatin1Char('/') + kModeloQuitacao);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QLatin1Char('/') + origem, pasta() + QLatin1Char('/') + kModeloQuitacao))
            << origem.toStdString();
    }
    // Writes a template for one test, in the same encoding as the installed one. The file is
    // closed when the function returns, so the text is on disk before a generator reads it.
    void escreveModelo(const QString& texto) {
        QFile f(pasta() + QLatin1Char('/') + kModeloQuitacao);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ParaCp1252(texto));
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

// ---- the managers phrase and the two clauses, without the database ----

SocioDocumento socioQuitacao(const char* nome, const char* sexo) {
    // Every partner gets the same CPF, RG and issue date, so the cases differ by name and sexo
    // alone. The date is filled on purpose: the test below checks that it does not reach the
    // clause.
    return {QString::fromUtf8(nome), QVariant(112345678909LL), "1", "SSP", QDate(2001, 2, 3), QString::fromUtf8(sexo)};
}

TEST(GerentesQuitacao, FemininoMasculinoPluralEOutro) {
    const QString ana = QStringLiteral("A, inscrita no CPF nº 123.456.789-09, portadora da cédula de identidade RG nº 1 - SSP");
    const QString bia = QStringLiteral("B, inscrito no CPF nº 123.456.789-09, portador da cédula de identidade RG nº 1 - SSP");
    const QString xis =
        QStringLiteral("X, inscrito(a) no CPF nº 123.456.789-09, portador(a) da cédula de identidade RG nº 1 - SSP");
    // Each case gives the phrase GerentesQuitacao returns and the end of the client clause built
    // from the same partners. With a single partner whose sexo is neither F nor M the phrase is
    // empty, and the clause goes straight to the partner after "representada por".
    const struct {
        QList<SocioDocumento> socios;
        QString gerentes;
        QString fim;  // how the client clause ends
    } casos[] = {
        {{socioQuitacao("A", "F")}, "sua sócia-gerente ", "por sua sócia-gerente " + ana},
        {{socioQuitacao("B", "m")}, "seu sócio-gerente ", "por seu sócio-gerente " + bia},
        {{socioQuitacao("A", "f"), socioQuitacao("B", "M")}, "seus sócios-gerentes ", "por seus sócios-gerentes " + ana + ", " + bia},
        // Two partners are "sócios" whatever their sexo; one of another sexo or none is
        // described in the words that fit either.
        {{socioQuitacao("A", "F"), socioQuitacao("X", "")}, "seus sócios-gerentes ", "por seus sócios-gerentes " + ana + ", " + xis},
        {{socioQuitacao("X", "X")}, "", ", neste ato representada por " + xis},
        {{}, "", ", neste ato representada por "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gerentes.toStdString());
        EXPECT_EQ(GerentesQuitacao(c.socios), c.gerentes);
        DadosQuitacao d;
        d.ficha.clnome = QStringLiteral("Cli");
        // Only the name and the number are filled in; the address stays unset, which is why the
        // clause is compared by its ending and not whole.
        d.ficha.clcpf_cnpj = 100123456000195LL;
        d.socios = c.socios;
        const QString clausula = ClausulaClienteQuitacao(d);
        EXPECT_TRUE(clausula.endsWith(c.fim)) << clausula.toStdString();
        // The partners carry an issue date, so this fails if the clause starts to print it.
        EXPECT_FALSE(clausula.contains(QStringLiteral("emitido em")));
    }
}

// Starts from a firm without a representative and changes one thing per case. The untouched field
// and the empty string must both lead to the words about the statutes.
TEST(ClausulaEmpresaQuitacao, RepresentanteEstatutosENulos) {
    FichaQuitacao base;
    base.comEmpresa = true;
    base.ceempresa = QStringLiteral("Alfa & Beta");
    base.cecnpj = QStringLiteral("112345678000195");
    base.cecidade = QStringLiteral("Curitiba");
    base.ceuf = QStringLiteral("PR");
    base.ceendereco = QStringLiteral("Rua A, 1");
    // The name is expected escaped. Cases that keep the CNPJ and the firm's row begin with this
    // text, and both closing phrases end in a space that belongs to the result.
    const QString corpo = QStringLiteral(
        "Alfa &amp; Beta, inscrita no CNPJ sob nº 12.345.678/0001-95 com sede na cidade Curitiba - PR, no endereço Rua A, 1");
    const struct {
        const char* nome;
        std::function<void(FichaQuitacao&)> muda;
        QString esperado;
    } casos[] = {
        {"sem representante", [](FichaQuitacao&) {}, corpo + ", neste ato representada conforme seus estatutos sociais "},
        {"representante vazio", [](FichaQuitacao& f) { f.cerep_legal = QString(); },
         corpo + ", neste ato representada conforme seus estatutos sociais "},
        // Only the last 11 digits of the stored CPF.
        {"representante",
         [](FichaQuitacao& f) {
             f.cerep_legal = QStringLiteral("Carlos <Rep>");
             // Fourteen digits are stored here; dropping the leading 100 leaves 12345678909, shown
             // as 123.456.789-09.
             f.cerep_cpf = 10012345678909LL;
         },
         corpo + ", neste ato representada por Carlos &lt;Rep&gt;, inscrito no CPF sob nº 123.456.789-09 "},
        // A stored number that is not there drops the piece it formats, its words too.
        {"representante sem CPF", [](FichaQuitacao& f) { f.cerep_legal = QStringLiteral("Carlos"); }, corpo},
        {"sem CNPJ", [](FichaQuitacao& f) { f.cecnpj = QVariant(); },
         QStringLiteral(" com sede na cidade Curitiba - PR, no endereço Rua A, 1, neste ato representada conforme seus "
                        "estatutos sociais ")},
        {"sem a linha da empresa", [](FichaQuitacao& f) { f.comEmpresa = false; }, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Works on a copy, so a change made by one case does not reach the next.
        FichaQuitacao f = base;
        c.muda(f);
        EXPECT_EQ(ClausulaEmpresaQuitacao(f), c.esperado);
    }
}

// ---- the instrument from the database ----

TEST_F(QuitacaoBanco, PaginaDeOuroDoInstrumento) {
    // The small template lies outside the template folder, hence the step up in the path.
    instala(QStringLiteral("../tests/dados/doc_quitacao.htm"));
    GeraInstrumentoQuitacao(7);
    // Compares raw bytes, so encoding and line ends count as well as the words.
    EXPECT_EQ(LeBytes(relatorio()), Ouro("instrumento_quitacao.htm"));
    // An ASSERT, because the next lines index the list and must not run when it is empty.
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
    EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A CPF client without further data nor guarantor keeps its clause and the firm's; a
// partner of another sexo is described in the words that fit either; none leaves the
// clause at "representada por ".
TEST_F(QuitacaoBanco, ClienteSemDadosESociosSemPalavras) {
    // The two fields with a bar between them show where one clause stops and the other starts. The
    // template ends in one line break, but the page is expected to end in two.
    escreveModelo(QStringLiteral("<#CLICABEC#>|<#EMPCABEC#>\r\n"));
    const QString empresa = QStringLiteral(
        "Fomento Alfa Ltda, inscrita no CNPJ sob nº 12.345.678/0001-95 com sede na cidade Curitiba - PR, no endereço Rua "
        "das Flores, 100, neste ato representada por Carlos Representante, inscrito no CPF sob nº 123.456.789-09 ");
    // Client 8 shows a CPF under the CNPJ mask: the eleven digits 12345678909 are set to the right
    // of fourteen places, and the three places left over stay blank. Its missing address leaves
    // only the punctuation. Client 9's partner has no CPF, so the mask appears with blanks in
    // place of digits.
    const struct {
        qint64 cli_id;
        QString cliente;
    } casos[] = {
        {8, QStringLiteral("José da Silva, inscrita no CNPJ sob nº   . 12.345/6789-09, com sede na cidade  - , no endereço "
                           ", neste ato representada por sua sócia-gerente Maria, inscrita no CPF nº 123.456.789-09, "
                           "portadora da cédula de identidade RG nº 5 - SSP")},
        {9, QStringLiteral("Loja Nove, inscrita no CNPJ sob nº 11.111.111/0001-11, com sede na cidade Maringá - PR, no "
                           "endereço Rua Nove, 9, neste ato representada por Xavier, inscrito(a) no CPF nº    .   .   -  , "
                           "portador(a) da cédula de identidade RG nº 9 - SSP")},
        {10, QStringLiteral("Loja Dez, inscrita no CNPJ sob nº 22.222.222/0001-22, com sede na cidade Cascavel - PR, no "
                            "endereço Rua Dez, neste ato representada por ")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cli_id);
        GeraInstrumentoQuitacao(c.cli_id);
        // The page is compared whole. Each client overwrites the same file, so it must be read
        // before the next call.
        EXPECT_EQ(leTexto(relatorio()), c.cliente + "|" + empresa + "\r\n\r\n");
    }
    EXPECT_EQ(abridor_.abertos.size(), 3);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(QuitacaoBanco, SemModeloOuSemClienteNaoEscreveNada) {
    // No template has been installed at this point, so the call must stop with a message although
    // client 7 exists.
    GeraInstrumentoQuitacao(7);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Modelo de relatório não encontrado: instrumento_quitacao.html");
    escreveModelo(QStringLiteral("<#CLIENTE#>\r\n"));
    // Now the template is there but the client is not. The message list still holds the first
    // entry, so the new one is at index 1.
    GeraInstrumentoQuitacao(999);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Cliente Inexistente");
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    // Covers both calls above: neither may leave a page behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(relatorio()));
}

TEST_F(QuitacaoBanco, ModeloInstaladoPreenchidoPorInteiro) {
    // Kept as bytes as well as text, because the check on line ends needs the file as stored.
    const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + kModeloQuitacao);
    const QString modelo = DeCp1252(bytes);
    EXPECT_TRUE(modelo.contains(QStringLiteral("<meta charset=\"windows-1252\">")));
    EXPECT_TRUE(modelo.contains(QStringLiteral("advogado")));
    // Equal counts mean that each line feed has a carriage return before it; a single bare one
    // makes the first count larger.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    for (const char* campo : {"<#CLICABEC#>", "<#EMPCABEC#>", "<#CLIENTE#>", "<#EMPRESA#>"})
        EXPECT_TRUE(modelo.contains(QLatin1String(campo))) << campo;
    instala(kModeloQuitacao);
    GeraInstrumentoQuitacao(7);
    const QString pagina = leTexto(relatorio());
    // A field that the generator does not know would stay in the page with its opening mark, so
    // this catches a template field without a value.
    EXPECT_FALSE(pagina.contains(QStringLiteral("<#"))) << pagina.toStdString();
    for (const QString& t : {QStringLiteral("Ação &amp; Cia &lt;Ltda&gt;, inscrita no CNPJ sob nº 00.123.456/0001-95"),
                             QStringLiteral("seus sócios-gerentes ") + kAna + ", " + kBruno, QStringLiteral("Fomento Alfa Ltda")})
        EXPECT_TRUE(pagina.contains(t)) << t.toStdString();
    // The raw ampersand must be gone: the client's name may appear only in its escaped form.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Ação & Cia")));
}

// The installed instrument as a browser prints it: headless Chromium to PDF, read back by
// pdftotext.
TEST_F(QuitacaoBanco, InstrumentoImpressoPeloNavegador) {
    // Printing needs a real browser, so a machine without one skips the test and does not fail it.
    if (!HaNavegador()) GTEST_SKIP() << "sem chromium";
    instala(kModeloQuitacao);
    GeraInstrumentoQuitacao(7);
    // The text is read after the browser has rendered the page, so the entities are plain
    // characters again and the name is expected with & and < as stored.
    const QString texto = TextoImpressoPeloNavegador(relatorio(), pastas_.caminho("instrumento_quitacao_pagina.pdf"));
    // Short pieces on purpose: the printed page may wrap a longer phrase, and a line break inside
    // it would defeat the search.
    for (const QString& s : {QStringLiteral("Ação & Cia <Ltda>"), QStringLiteral("00.123.456/0001-95"),
                             QStringLiteral("Ana Souza"), QStringLiteral("Bruno Lima"), QStringLiteral("Fomento Alfa Ltda")})
        EXPECT_TRUE(texto.contains(s)) << s.toStdString() << "\n" << texto.toStdString();
}

// ---- the contract's working copy ----

class ContratoMdb : public QuitacaoBanco {
protected:
    // The clients and folders must be in place first; the template is then built anew for each
    // test, so a test may delete it.
    void SetUp() override {
        QuitacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        criaModelo();
    }
    // The template as the build makes it, from the checked-in script.
    void criaModelo() {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(ModeloContratoMdb()).path()));
        QFile script(quelvar::teste::PastaModelos() + QStringLiteral("/../bd/contrato_zizuzedav.sql"));
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QString texto;
        // Comment lines are dropped before the text is cut at semicolons, since one inside a
        // comment would split a statement. For the same reason the script must not hold a
        // semicolon within a string.
        for (const QString& l : QString::fromUtf8(script.readAll()).split(QLatin1Char('\n')))
            if (!l.startsWith(QStringLiteral("--"))) texto += l + QLatin1Char('\n');
        {
            // A named connection leaves the default one alone. The inner block makes the
            // connection and query objects go out of scope before removeDatabase, which Qt
            // requires; otherwise it warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("modelo_contrato"));
            db.setDatabaseName(ModeloContratoMdb());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            // The SQLite driver runs one statement per exec, so the script is fed piece by piece.
            // What follows the last semicolon is only white space and is skipped.
            for (const QString& s : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!s.trimmed().isEmpty()) {
                    ASSERT_TRUE(q.exec(s)) << s.toStdString();
                }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("modelo_contrato"));
    }
    // The rows of a table of the working copy, each as "column=value" joined by "|".
    static QStringList linhas(const QString& tabela) {
        // The list stays empty both when the table has no rows and when the file or table cannot
        // be read, so an expected empty result says more beside another table that does have rows.
        QStringList r;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("leitura_contrato"));
            db.setDatabaseName(CaminhoContratoMdb());
            // Without this SQLite would create a missing file on opening, and a mere reading would
            // leave a working copy behind.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                // Follows the order in which the rows were written, which the expected lists
                // depend on.
                if (q.exec(QStringLiteral("SELECT * FROM ") + tabela + QStringLiteral(" ORDER BY rowid"))) {
                    while (q.next()) {
                        QStringList campos;
                        // A NULL turns into an empty string here, so "conjuge=" does not tell NULL
                        // from empty text.
                        for (int i = 0; i < q.record().count(); ++i)
                            campos << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
                        r << campos.join(QLatin1Char('|'));
                    }
                }
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("leitura_contrato"));
        return r;
    }
};

TEST_F(ContratoMdb, SociosECorpoDoCliente) {
    // Twice: the template is copied over the working copy each time.
    for (int vez = 0; vez < 2; ++vez) EXPECT_TRUE(GeraContratoMdb(7));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Still two rows after two runs, as the second starts from a fresh copy. Ana comes first
    // although Bruno was inserted first. The cpf column keeps the stored number with its leading
    // 1, while the corpo row below holds formatted numbers.
    EXPECT_EQ(linhas("socios"),
              QStringList({"nome=Ana Souza|cpf=112345678909|rg=11.111|oe=SSP|naturalidade=Londrina|uf=PR|sexo=F|"
                           "est_civil=solteira|conjuge=",
                           "nome=Bruno Lima|cpf=198765432100|rg=22.222|oe=SSP|naturalidade=Curitiba|uf=PR|sexo=m|"
                           "est_civil=casado|conjuge=Carla"}));
    // Values as they are, not escaped: this is no page.
    EXPECT_EQ(linhas("corpo"),
              QStringList({QStringLiteral(
                               "Clientes_nome=Ação & Cia <Ltda>|Clientes_cpf_cnpj=00.123.456/0001-95|"
                               "cli_dados_endereco=Av. Brasil, 50|cli_dados_cidade=Londrina|cli_dados_uf=PR|"
                               "configs_empresa_empresa=Fomento Alfa Ltda|configs_empresa_cnpj=12.345.678/0001-95|"
                               "configs_empresa_endereco=Rua das Flores, 100|configs_empresa_cidade=Curitiba|"
                               "configs_empresa_uf=PR|configs_empresa_rep_legal=Carlos Representante|"
                               "configs_empresa_rep_cpf=00123.456.789-09|cli_dados_fiador_cpf=987.654.321-00|"
                               "cli_dados_fiador_rg=33.333|cli_dados_fiador_oe=SSP|cli_dados_fiador_Cidade=Londrina|"
                               "cli_dados_fiador_estado=PR|cli_dados_fiador_nome=Pedro Fiador|"
                               "cli_dados_fiador_est_civil=casado|cli_dados_fiador_endereco=Rua do Fiador, 1|"
                               "cabecalho=Londrina, 5 de Março de 2024|socios=") +
                           kAna + ", " + kBruno}));
    // In Qt's hexadecimal permission flags the last two digits are group and others, so 0x0077
    // covers their read, write and execute bits. The result must be 0: only the owner may have
    // access to the personal data in this file, and likewise to its folder.
    EXPECT_EQ(QFileInfo(CaminhoContratoMdb()).permissions() & 0x0077, 0);
    EXPECT_EQ(QFileInfo(QFileInfo(CaminhoContratoMdb()).path()).permissions() & 0x0077, 0);
}

TEST_F(ContratoMdb, SemDataDeContratoGravaSoOsSocios) {
    // Client 8 has no further data, so no contract date.
    EXPECT_FALSE(GeraContratoMdb(8));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Cliente José da Silva está sem data de contrato");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    // The partners are written before the missing date stops the work, so Maria's row stays while
    // corpo has none.
    EXPECT_EQ(linhas("socios").size(), 1);
    EXPECT_TRUE(linhas("corpo").isEmpty());
    // Client 9 has data but no date, and a partner of another sexo: its row, no words.
    EXPECT_FALSE(GeraContratoMdb(9));
    EXPECT_EQ(prompter_.mensagens.size(), 2);
    // Maria's row from client 8 is gone, because the template was copied again for this call. The
    // partner's missing CPF gives an empty value.
    EXPECT_EQ(linhas("socios"), QStringList({"nome=Xavier|cpf=|rg=9|oe=SSP|naturalidade=|uf=|sexo=X|est_civil=|conjuge="}));
}

TEST_F(ContratoMdb, SemModeloUsaACopiaOuAvisa) {
    // SetUp has already built the template, so it has to be removed to reach this case.
    QFile::remove(ModeloContratoMdb());
    // Neither template nor working copy.
    EXPECT_FALSE(GeraContratoMdb(7));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    // Only the beginning is compared, as the rest of the message depends on where the test folders
    // are.
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith(QStringLiteral("Arquivo de contrato não encontrado: ")));
    EXPECT_FALSE(QFile::exists(CaminhoContratoMdb()));
    // A working copy left from before is used as it is: its rows stay.
    criaModelo();
    // Client 10 has a contract date but no partner, so this leaves one row in corpo and none in
    // socios.
    EXPECT_TRUE(GeraContratoMdb(10));
    QFile::remove(ModeloContratoMdb());
    EXPECT_TRUE(GeraContratoMdb(7));
    // One row from client 10 plus one from client 7 in corpo; both rows in socios belong to client
    // 7. Had the working copy been replaced, corpo would hold just one.
    EXPECT_EQ(linhas("corpo").size(), 2);
    EXPECT_EQ(linhas("socios").size(), 2);
    // An unknown client writes nothing.
    EXPECT_FALSE(GeraContratoMdb(999));
    EXPECT_EQ(prompter_.mensagens.last().texto, "Cliente Inexistente");
    // The template is still absent here, so the earlier rows would show any row added for the
    // unknown client as a third.
    EXPECT_EQ(linhas("corpo").size(), 2);
}

}  // namespace instrumento_quitacao_teste
