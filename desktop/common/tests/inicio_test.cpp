/*
 * Covers the program's start: EstabeleceConexao gathers host, user, password and database from
 * command-line items, files, prompts or the registry and leaves them in globals, together with the
 * connection strings built from them. The stored "Registro" value decides the path: without it the
 * start is a first one and fills the store, with it the stored connection wins. PrompterRoteiro
 * supplies scripted answers and records what was asked and shown. The later tests open a real
 * database connection and run a helper process to check that the password is wiped.
 */
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "inicio.h"
#include "programa.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "senha.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pastas_teste.h"
#include "servidor_mudo.h"

using namespace quelvar;
using quelvar::teste::PrompterRoteiro;

namespace {

const QString kConexao = "Software\\Quelvar\\Conexao";
// "Registro" under this key selects the kind of start: absent means a first one, "1" or "2" a
// later one, and a text such as "x" ends the program.
const QString kChaveVersao = "Software\\Quelvar\\Versao";
const QString kConfig = "Software\\Quelvar\\Config";

// Gives each test its own folder for the program's files and turns the end of the program into an
// exception. The tests set up the registry state they need through SaveString before calling
// EstabeleceConexao.
class InicioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.valida());
        ASSERT_TRUE(QDir().mkpath(dir_.caminho("programa/arquivos")));
        // Throwing instead of exiting lets EXPECT_THROW observe the end of the program; a real
        // exit would stop the whole test run.
        instalarEncerrador([](int s) { throw ProgramaEncerrado{s}; });
    }
    void TearDown() override {
        // The handler is global, so it is taken out again before other tests run.
        instalarEncerrador({});
    }
    // Puts one file where the start looks for host, user and password. An ASSERT in here only
    // leaves this helper, not the calling test, though the failure is still recorded.
    void arquivo(const QString& nome, const QByteArray& conteudo) {
        QFile f(dir_.caminho("programa/arquivos/" + nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // A value that is not stored reads as an empty text, which the tests use as the sign that
    // nothing was saved.
    static QString le(const QString& chave, const QString& valor) { return GetString(HKEY_CURRENT_USER, chave, valor); }
    quelvar::teste::PastasTeste dir_;
};

// The items alone are complete, so nothing is asked and everything is stored. The host file is
// there to show that the /host item wins over it.
TEST_F(InicioTest, FirstStartFromTheItemsStoresTheConnection) {
    arquivo("host.qvr", "dofile\n");
    PrompterRoteiro p;
    EstabeleceConexao("/data:zizuzedav /host:db1 /user:ana /pass:s3nha");
    EXPECT_EQ(T_host, "db1");
    EXPECT_EQ(T_user, "ana");
    EXPECT_EQ(T_senha, "s3nha");
    EXPECT_EQ(T_database, "zizuzedav");
    EXPECT_TRUE(p.mensagens.isEmpty());
    EXPECT_TRUE(p.perguntasEntrada.isEmpty());
    EXPECT_EQ(le(kConexao, "host"), "db1");
    EXPECT_EQ(le(kConexao, "usuario"), "ana");
    EXPECT_EQ(le(kConexao, "pwd"), "s3nha");
    EXPECT_EQ(le(kChaveVersao, "Registro"), "1");
    EXPECT_EQ(le(kConfig, "MultipleServer"), "0");
    // The supervisor password is stored only as a hash of the default.
    const QString superv = le(kConfig, "Superv");
    EXPECT_TRUE(EhHashDeSenha(superv));
    EXPECT_TRUE(ConfereSenha("pomba", superv));
    // A hash that still carried the clear text would pass the two checks above, hence this one.
    EXPECT_FALSE(superv.contains("pomba"));
    EXPECT_EQ(strConn,
              "DRIVER={MySQL ODBC 3.51 Driver};Server=db1;port=3306;UID=ana;PWD=s3nha;database=zizuzedav;OPTION=3;CONN_TIMEOUT=15;");
}

// Only the first line of a file counts, without its line ending, and a file with no line ending
// works too. A /user item does not displace user.qvr here, while a /host item does displace
// host.qvr.
TEST_F(InicioTest, FirstStartFromTheFilesAndTheHostItem) {
    arquivo("host.qvr", "arquivohost\r\nsegunda\n");
    arquivo("user.qvr", "arquivouser\n");
    arquivo("pass.qvr", "arquivosenha");
    PrompterRoteiro p;
    EstabeleceConexao("/data:zizuzedav /user:ignorado");
    EXPECT_EQ(T_host, "arquivohost");
    EXPECT_EQ(T_user, "arquivouser");
    EXPECT_EQ(T_senha, "arquivosenha");
    EXPECT_EQ(le(kChaveVersao, "Registro"), "1");

    // The first call has stored the connection, so a second one would read the store and keep
    // "arquivohost". Deleting the version key makes it a first start again.
    DeleteKey(HKEY_CURRENT_USER, kChaveVersao);
    EstabeleceConexao("/data:zizuzedav /host:doitem");
    EXPECT_EQ(T_host, "doitem");
    EXPECT_EQ(T_user, "arquivouser");
}

// One missing part is enough to ask for all three, even though host and user are in their files;
// the typed answers replace the file values.
TEST_F(InicioTest, FirstStartPromptsWhenIncompleteAndStoresOnlyOnYes) {
    arquivo("host.qvr", "h\n");
    arquivo("user.qvr", "u\n");
    // No password file: read as empty, so the three prompts run.
    {
        PrompterRoteiro p;
        // Answers are used in the order of the questions: host, user, password. The empty password
        // is accepted.
        p.entradas << QString("servidor") << QString("maria") << QString();
        p.respostas << Resposta::No;
        EstabeleceConexao("/data:zizuzedav");
        EXPECT_EQ(p.perguntasEntrada, QStringList({"Digite o host", "Digite o Usuário", "Digite a senha"}));
        ASSERT_EQ(p.mensagens.size(), 1);
        EXPECT_EQ(p.mensagens[0].texto, "Os dados: \nHost: servidor\nUsuário: maria\nEstão Corretos? ");
        EXPECT_EQ(p.mensagens[0].titulo, "Atenção");
        EXPECT_EQ(p.mensagens[0].botoes, Botoes::YesNo);
        // Used for this run, not stored: the next start is a first start again.
        EXPECT_EQ(T_host, "servidor");
        EXPECT_EQ(le(kChaveVersao, "Registro"), "");
        EXPECT_EQ(le(kConexao, "host"), "");
    }
    {
        // Since "No" stored nothing, this call is a first start again and asks the same questions.
        // The new prompter begins with empty queues and an empty record.
        PrompterRoteiro p;
        p.entradas << QString("servidor") << QString("maria") << QString();
        p.respostas << Resposta::Yes;
        EstabeleceConexao("/data:zizuzedav");
        EXPECT_EQ(le(kChaveVersao, "Registro"), "1");
        EXPECT_EQ(le(kConexao, "host"), "servidor");
        // An empty password reads the same as a missing one, so only "Registro" and the host prove
        // that the data were stored.
        EXPECT_EQ(le(kConexao, "pwd"), "");
    }
}

// With "Registro" present the /host, /user and /pass items have no effect, but the database still
// comes from /data.
TEST_F(InicioTest, LaterStartReadsTheStoreAndIgnoresConnectionItems) {
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "1");
    SaveString(HKEY_CURRENT_USER, kConexao, "host", "guardado");
    SaveString(HKEY_CURRENT_USER, kConexao, "usuario", "u1");
    SaveString(HKEY_CURRENT_USER, kConexao, "pwd", "p1");
    // A clear password from an earlier store is accepted once and replaced by its hash.
    SaveString(HKEY_CURRENT_USER, kConfig, "Superv", "antiga");
    PrompterRoteiro p;
    EstabeleceConexao("/data:zz /host:outro /user:x /pass:y");
    EXPECT_EQ(T_host, "guardado");
    EXPECT_EQ(T_user, "u1");
    EXPECT_EQ(T_senha, "p1");
    EXPECT_EQ(T_database, "zz");  // short names are cut only on a first start
    // The upgrade has to reach both places: the global used by this run and the stored value read
    // by the next start.
    EXPECT_TRUE(ConfereSenha("antiga", SenhaSuperv));
    EXPECT_TRUE(EhHashDeSenha(le(kConfig, "Superv")));
    EXPECT_TRUE(ConfereSenha("antiga", le(kConfig, "Superv")));
}

// A start that keeps the built-in supervisor password spends nothing on its slow hash:
// the hash is made when the password is first checked, and the default still opens.
TEST_F(InicioTest, TheDefaultSupervisorPasswordIsHashedOnlyWhenChecked) {
    // No "Superv" value is stored here, so the start falls back on the built-in password.
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "2");
    PrompterRoteiro p;
    EstabeleceConexao("/data:zz");
    // Until the first check the global holds neither a hash nor the clear default.
    EXPECT_FALSE(EhHashDeSenha(SenhaSuperv));
    EXPECT_FALSE(SenhaSuperv.contains(QLatin1String(kSenhaSupervPadrao)));
    p.entradas.enqueue(QString("errada"));
    // Even a wrong answer forces the hash to be made, because there is nothing else to compare the
    // answer with.
    EXPECT_FALSE(SenhaSupervisor());
    EXPECT_TRUE(EhHashDeSenha(SenhaSuperv));
    p.entradas.enqueue(QString(kSenhaSupervPadrao));
    EXPECT_TRUE(SenhaSupervisor());
    EXPECT_TRUE(ConfereSenha(kSenhaSupervPadrao, SenhaSuperv));
    // The global outlives the test; clearing it keeps this hash from reaching the next one.
    SenhaSuperv.clear();
}

// The same "zz" that a later start accepts leaves the database name empty on a first start.
TEST_F(InicioTest, FirstStartEmptiesShortDatabaseNames) {
    PrompterRoteiro p;
    EstabeleceConexao("/data:zz /host:h /user:u /pass:p");
    EXPECT_EQ(T_database, "");
}

// Fund mode needs the exact name "recebfundo", case included, or a /tipo of exactly "1"; "01" does
// not count, so the item is compared as text. An "ODBC" prefix turns the rest of the name into a
// DSN, and a "DV25" prefix selects another driver and is cut off, so DV25empresa opens empresa.
TEST_F(InicioTest, FundModeAndConnectionStringForms) {
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "1");
    SaveString(HKEY_CURRENT_USER, kConexao, "host", "srv");
    SaveString(HKEY_CURRENT_USER, kConexao, "usuario", "u");
    // The semicolon would end the PWD value early, so ODBC wants the value in braces with a
    // closing brace doubled: a;b}c becomes {a;b}}c}.
    SaveString(HKEY_CURRENT_USER, kConexao, "pwd", "a;b}c");
    const struct {
        const char* linha;
        bool fundo;
        const char* conn;
    } casos[] = {
        {"/data:recebfundo", true,
         "DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=3306;UID=u;PWD={a;b}}c};database=recebfundo;OPTION=3;CONN_TIMEOUT=15;"},
        {"/data:Recebfundo", false,
         "DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=3306;UID=u;PWD={a;b}}c};database=Recebfundo;OPTION=3;CONN_TIMEOUT=15;"},
        {"/data:zizuzedav /tipo:1", true,
         "DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=3306;UID=u;PWD={a;b}}c};database=zizuzedav;OPTION=3;CONN_TIMEOUT=15;"},
        {"/data:zizuzedav /tipo:01", false,
         "DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=3306;UID=u;PWD={a;b}}c};database=zizuzedav;OPTION=3;CONN_TIMEOUT=15;"},
        {"/data:ODBCMinhaFonte", false, "DSN=MinhaFonte"},
        {"/data:DV25empresa", false, "DRIVER={MySQL};Server=srv;port=3306;UID=u;PWD={a;b}}c};database=empresa;OPTION=3;CONN_TIMEOUT=15;"},
    };
    PrompterRoteiro p;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        EstabeleceConexao(c.linha);
        // The rows alternate between true and false because the flag is global: each start must
        // also clear what the previous one set.
        EXPECT_EQ(Recebiveis, c.fundo);
        EXPECT_EQ(strConn, QString(c.conn));
        // The second connection always points to the ccf database through the 3.51 driver, even
        // when the main one uses a DSN or the other driver.
        EXPECT_EQ(strConnCCF,
                  "DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=3306;UID=u;PWD={a;b}}c};database=ccf;OPTION=3;CONN_TIMEOUT=15;");
    }
}

// Surrounding blanks are trimmed, and a port that is missing, not a number or above 65535, such as
// 70000, falls back to 3306. Both connection strings must carry the same port.
TEST_F(InicioTest, ThePortComesFromTheConnectionSettings) {
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "1");
    SaveString(HKEY_CURRENT_USER, kConexao, "host", "srv");
    SaveString(HKEY_CURRENT_USER, kConexao, "usuario", "u");
    SaveString(HKEY_CURRENT_USER, kConexao, "pwd", "p");
    const struct {
        const char* porta;
        const char* esperada;
    } casos[] = {{"3310", "3310"}, {"", "3306"}, {"abc", "3306"}, {"70000", "3306"}, {" 41234 ", "41234"}};
    PrompterRoteiro p;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.porta);
        SaveString(HKEY_CURRENT_USER, kConexao, "porta", c.porta);
        // The settings are read again on each call, so one test can walk through all the rows.
        EstabeleceConexao("/data:zizuzedav");
        EXPECT_EQ(strConn, QString("DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=%1;UID=u;PWD=p;database=zizuzedav;"
                                   "OPTION=3;CONN_TIMEOUT=15;").arg(c.esperada));
        EXPECT_EQ(strConnCCF,
                  QString("DRIVER={MySQL ODBC 3.51 Driver};Server=srv;port=%1;UID=u;PWD=p;database=ccf;OPTION=3;CONN_TIMEOUT=15;")
                      .arg(c.esperada));
    }
}

// How long a connection waits for the server to answer, from the settings; anything
// unreadable or out of range keeps 15 seconds.
TEST_F(InicioTest, TheWaitForTheServerComesFromTheConnectionSettings) {
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "1");
    SaveString(HKEY_CURRENT_USER, kConexao, "host", "srv");
    const struct {
        const char* tempo;
        const char* esperado;
    } casos[] = {{"", "15"}, {"4", "4"}, {" 60 ", "60"}, {"0", "15"}, {"3601", "15"}, {"abc", "15"}};
    PrompterRoteiro p;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tempo);
        // Values out of range are not pulled to the nearest limit: 3601 gives 15, just as 0 does.
        SaveString(HKEY_CURRENT_USER, kConexao, "tempo_conexao", c.tempo);
        EstabeleceConexao("/data:zizuzedav");
        // Only the tail is compared, since the other tests already cover the rest of the string.
        const QString fim = QString(";OPTION=3;CONN_TIMEOUT=%1;").arg(c.esperado);
        EXPECT_TRUE(strConn.endsWith(fim)) << strConn.toStdString();
        EXPECT_TRUE(strConnCCF.endsWith(fim)) << strConnCCF.toStdString();
    }
}

// An empty line, a /data item without a value and a "Registro" that is no number each show one
// message and then end the program.
TEST_F(InicioTest, UnreadableCommandLinesEndWithAMessage) {
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "1");
    for (const char* linha : {"", "/data"}) {
        // A fresh prompter per line starts the message count at zero.
        PrompterRoteiro p;
        EXPECT_THROW(EstabeleceConexao(linha), ProgramaEncerrado) << linha;
        EXPECT_EQ(p.mensagens.size(), 1) << linha;
    }
    SaveString(HKEY_CURRENT_USER, kChaveVersao, "Registro", "x");
    PrompterRoteiro p;
    EXPECT_THROW(EstabeleceConexao("/data:zizuzedav"), ProgramaEncerrado);
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_TRUE(p.mensagens[0].texto.contains("Registro"));
}

TEST(InicioTexto, VersionStampAndTags) {
    // The parts fill three digits each behind a leading 1: 1, 2 and 345 give 1000000000 + 1000000
    // + 2000 + 345 = 1001002345. A part above 999 would run into its neighbour.
    EXPECT_EQ(CodigoVersao(0, 0, 567), 1000000567.0);
    EXPECT_EQ(CodigoVersao(1, 2, 345), 1001002345.0);
    // The day comes before the month: 15 November 2007 gives 20071511, so these stamps do not sort
    // by date.
    EXPECT_EQ(Carimbo(QDateTime(QDate(2007, 11, 15), QTime(14, 30, 5))), "20071511 143005");
    // An item may follow other text directly, blanks around its value are trimmed, and of two
    // items with the same name the last one wins.
    const QStringList tags = SeparaTags("antes/data:um /data: dois /host:h");
    EXPECT_EQ(ValorTag(tags, "data"), "dois");
    // Starts as true so that the false below can only come from ValorTag.
    bool achou = true;
    EXPECT_EQ(ValorTag(tags, "user", &achou), "");
    EXPECT_FALSE(achou);
    EXPECT_EQ(ValorTag(SeparaTags("data:x"), "data"), "");  // text before the first "/" is no item
    EXPECT_LE(NomeComputador().size(), 15);
}

class InicioBancoTest : public quelvar::teste::BancoTeste {};

// A port where nothing listens is named with its server and port, before the driver's
// words; a failure the program cannot tell more of keeps the general sentence.
TEST_F(InicioBancoTest, AFailedStartConnectionSaysWhyAndEnds) {
    T_database = nomeBanco();
    T_host = "127.0.0.1";
    T_user = servidor().usuario;
    T_senha = servidor().senha;
    // The qualifier is needed because the fixture has a strConn() member of its own, which would
    // hide the global here.
    quelvar::strConn = servidor().stringConexao(nomeBanco());
    // A good connection first sets Conectado to true, so the false expected below shows that a
    // failed attempt resets it.
    AbreConexaoInicial();
    EXPECT_TRUE(Conectado);

    const QString livre = quelvar::teste::PortaLivre();
    ASSERT_FALSE(livre.isEmpty());
    const struct {
        const char* caso;
        QString strConn;
        QString titulo;
        QString inicio;
    } casos[] = {
        {"nothing listens", QString(servidor().stringConexao(nomeBanco())).replace("port=" + servidor().porta, "port=" + livre),
         "Erro ao conectar",
         "Nenhum servidor de banco de dados atende em " + servidor().host + ", porta " + livre +
             ": a conexão foi recusada. Verifique se o servidor está em execução e se o endereço e a porta estão "
             "certos nas configurações da conexão.\n"},
        {"wrong password", QString(servidor().stringConexao(nomeBanco())).replace("PWD=" + servidor().senha, "PWD=errada"),
         "Erro ID: -2147467259",
         "Erro na comunicação com o Banco de Dados, possivelmente o servidor não foi inicializado corretamente.\n"},
    };
    // This fixture does not derive from InicioTest, so the test has to install the throwing
    // handler itself.
    instalarEncerrador([](int s) { throw ProgramaEncerrado{s}; });
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Drops the connections opened so far, so that the attempt below has to connect with the
        // changed string.
        db::fecharConexoes();
        quelvar::strConn = c.strConn;
        PrompterRoteiro p;
        try {
            AbreConexaoInicial();
            ADD_FAILURE() << "the connection should fail";
        } catch (const db::Erro& e) {
            EXPECT_FALSE(Conectado);
            // Shows its message first and ends the program afterwards, which is why the prompter
            // already holds the message when the exception arrives.
            EXPECT_THROW(FalhaConexaoInicio(e, quelvar::strConn), ProgramaEncerrado);
            ASSERT_EQ(p.mensagens.size(), 1);
            EXPECT_EQ(p.mensagens[0].titulo, c.titulo);
            EXPECT_EQ(p.mensagens[0].icone, Icone::Critico);
            EXPECT_TRUE(p.mensagens[0].texto.startsWith(c.inicio)) << p.mensagens[0].texto.toStdString();
            // The driver's own words follow.
            EXPECT_EQ(p.mensagens[0].texto, c.inicio + e.texto());
            EXPECT_FALSE(e.texto().isEmpty());
        }
    }
    // Takes the global handler out again, as TearDown does for the other fixture.
    instalarEncerrador({});
}

}  // namespace

namespace {

// The password given on the command line is read and then wiped from the process's
// argument memory: the process list shows the other items, never the secret.
TEST(LinhaComando, ThePasswordIsReadAndWipedFromTheProcessArguments) {
    // The secrets are listed word by word, because a password with blanks arrives as several
    // arguments and each piece has to disappear.
    const struct {
        QStringList argumentos;
        QStringList segredos;
    } casos[] = {
        {{"/data:zizuzedav", "/host:db1", "/user:ana", "/pass:s3nha-secreta"}, {"s3nha-secreta"}},
        // A value with blanks spans arguments; items may share one argument.
        {{"/data:zz/pass:um", "dois", "tres/user:x"}, {"um", "dois", "tres"}},
        {{"/pass:primeira", "/data:zz", "/pass:segunda"}, {"primeira", "segunda"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.argumentos.join(' ').toStdString());
        // A separate process is needed, since the wipe changes the argument memory of the process
        // that runs it. The helper prints the command line as it read it, then its argument memory
        // after the wipe.
        QProcess p;
        p.start(QStringLiteral(LINHA_COMANDO_AUXILIAR), c.argumentos);
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0);
        const QStringList saida = QString::fromLocal8Bit(p.readAllStandardOutput()).split('\n');
        ASSERT_GE(saida.size(), 2);
        EXPECT_EQ(saida[0], c.argumentos.join(' '));  // read as given
        const QString cmdline = saida[1];
        // Only the value is wiped; the item's name stays visible.
        EXPECT_TRUE(cmdline.contains("/pass")) << cmdline.toStdString();
        for (const QString& s : c.segredos) EXPECT_FALSE(cmdline.contains(s)) << cmdline.toStdString();
        for (const QString& a : c.argumentos) {
            // Checks that the other items survive. An argument that holds the password item or
            // begins with a piece of the secret is left out, as it is wiped at least in part:
            // "tres/user:x" gives "tres" before the slash and is skipped, while "/data:zz" gives
            // an empty text and is checked.
            if (!a.contains("pass") && !c.segredos.contains(a.section('/', 0, 0))) {
                EXPECT_TRUE(cmdline.contains(a)) << a.toStdString();
            }
        }
    }
}

}  // namespace
