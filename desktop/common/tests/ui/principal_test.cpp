/*
 * Runs the start-up, Main, from its command-line argument to its outcome: either the header window
 * is up, or one message was given and the program ended. The fixture loads the database, writes an
 * ODBC data source that points to it and makes the program's exit throw ProgramaEncerrado, so that
 * a test can catch it. A PrompterRoteiro has to exist before Main runs, as the messages are read
 * from it afterwards. The argument picks the route: "/data:ODBC" and a name goes through a data
 * source, a bare database name through the connection settings saved in the registry.
 */
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "frmAguarde.h"
#include "frmHeader.h"
#include "janelas.h"
#include "log_geral.h"
#include "principal.h"
#include "programa.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "servidor_mudo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pastas_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The whole start-up against the test database, reached through an ODBC data source.
class PrincipalTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        ASSERT_TRUE(dir_.valida());
        QFile ini(dir_.caminho("odbc.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[quelvarteste]\nDriver=MySQL ODBC 3.51 Driver\nServer=127.0.0.1\nPort=%1\n"
                                 "Database=%2\nUID=%3\nPWD=%4\n")
                      .arg(servidor().porta, nomeBanco(), servidor().usuario, servidor().senha)
                      .toUtf8());
        // Closed before Main runs, so that the buffered text is on disk when the ODBC driver
        // manager reads it.
        ini.close();
        // ODBCINI tells the driver manager which file holds the user's data sources; TearDown
        // unsets it, as the environment outlives the test.
        qputenv("ODBCINI", dir_.caminho("odbc.ini").toLocal8Bit());
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Versao", "Registro", "1");
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "PrevInstance", "1");
        // The exit becomes an exception, which unwinds out of Main and leaves the test process
        // running.
        instalarEncerrador([](int s) { throw ProgramaEncerrado{s}; });
    }
    void TearDown() override {
        // Windows are unloaded first, while the connections are still open and an exit would still
        // throw. Conectado is global, so it is put back to false for the next test.
        Janelas::descarregarTodas();
        instalarEncerrador({});
        db::fecharConexoes();
        Conectado = false;
        qunsetenv("ODBCINI");
    }
    quelvar::teste::PastasTeste dir_;
};

TEST_F(PrincipalTest, CurrentDatabaseStartsSilentlyAndShowsTheHeader) {
    PrompterRoteiro p;
    try {
        Main("/data:ODBCquelvarteste");
    } catch (const ProgramaEncerrado&) {
        // An unexpected end reports each collected message before failing, so the test's output
        // tells why Main stopped.
        for (const auto& m : p.mensagens) ADD_FAILURE() << m.titulo.toStdString() << ": " << m.texto.toStdString();
        FAIL() << "ended";
    }
    EXPECT_TRUE(p.mensagens.isEmpty());
    EXPECT_EQ(quelvar::strConn, "DSN=quelvarteste");
    ASSERT_TRUE(Janelas::carregada<frmHeader>());
    frmHeader& h = Janelas::obter<frmHeader>();
    EXPECT_TRUE(h.isVisible());
    EXPECT_EQ(h.windowTitle(), "Quelvar Zizuzedav");
    EXPECT_EQ(h.lblTit->text(), "V.1");
    EXPECT_TRUE(h.BTmnuClie->isEnabled());
    // Only the first 38 characters of the company text are compared. The next check gives this one
    // its meaning, since any text starts with an empty string.
    EXPECT_TRUE(h.lbHora->text().startsWith(IDR_EMPRESA.left(38)));
    EXPECT_FALSE(IDR_EMPRESA.isEmpty());
    const ChavesLog k = ChavesLogGeral();
    // The log keeps its text encrypted and in hex, so the query undoes the hex, then decrypts with
    // the log's own key.
    EXPECT_EQ(db::escalar(strConn(), "SELECT CAST(AES_DECRYPT(UNHEX(historico), ?) AS CHAR) FROM log_geral",
                          {k.historico})
                  .toString(),
              "Quelvar Inicializado no modulo Main OK");
}

TEST_F(PrincipalTest, UnknownDataSourceGivesTheConnectionMessageAndEnds) {
    PrompterRoteiro p;
    EXPECT_THROW(Main("/data:ODBCfonteinexistente"), ProgramaEncerrado);
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_EQ(p.mensagens[0].titulo, "Erro ID: -2147467259");
    EXPECT_FALSE(Janelas::carregada<frmHeader>());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM log_geral").toInt(), 0);
}

// What the wait window said and when, as the application delivers its showing and hiding.
class VistaAguarde : public QObject {
public:
    // A filter on the application sees the events of every object in the main thread, so the
    // window need not exist yet when the watching starts.
    VistaAguarde() { qApp->installEventFilter(this); }
    ~VistaAguarde() override { qApp->removeEventFilter(this); }
    QStringList vistos;  // "mostrada: <text>" and "escondida", in order

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Spontaneous events come from the window system; leaving them out keeps the list to what
        // the program itself showed or hid.
        if (auto* a = qobject_cast<frmAguarde*>(o); a && !e->spontaneous()) {
            if (e->type() == QEvent::Show) vistos << "mostrada: " + a->Label1->text();
            if (e->type() == QEvent::Hide) vistos << "escondida";
        }
        // Returning false lets the event go on to its window; this class only watches.
        return false;
    }
};

// A port that takes the connection and never answers, and a port where nothing listens:
// the start-up says it is connecting while it waits, then names the server and its port,
// the driver's words after, and ends instead of waiting for ever.
TEST_F(PrincipalTest, AServerThatNeverAnswersOrAPortWhereNoneListensIsNamedAndEndsTheStart) {
    ServidorMudo mudo;
    ASSERT_TRUE(mudo.valido());
    const QString livre = PortaLivre();
    ASSERT_FALSE(livre.isEmpty());
    const struct {
        const char* caso;
        QString porta;
        QString sentenca;
    } casos[] = {
        {"never answers", mudo.porta(),
         "O servidor de banco de dados em 127.0.0.1, porta " + mudo.porta() + ", não respondeu em 1 segundo.\n"},
        {"nothing listens", livre,
         "Nenhum servidor de banco de dados atende em 127.0.0.1, porta " + livre +
             ": a conexão foi recusada. Verifique se o servidor está em execução e se o endereço e a porta estão "
             "certos nas configurações da conexão.\n"},
    };
    const QString conexao = "Software\\Quelvar\\Conexao";
    SaveString(HKEY_CURRENT_USER, conexao, "host", "127.0.0.1");
    SaveString(HKEY_CURRENT_USER, conexao, "usuario", servidor().usuario);
    SaveString(HKEY_CURRENT_USER, conexao, "pwd", servidor().senha);
    // This is the 1 second named in the first case's sentence; the two must change together.
    SaveString(HKEY_CURRENT_USER, conexao, "tempo_conexao", "1");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The port alone changes between the cases; the other settings stay as saved above.
        SaveString(HKEY_CURRENT_USER, conexao, "porta", c.porta);
        PrompterRoteiro p;
        // Made anew for each case, so its list holds nothing from the case before.
        VistaAguarde aguarde;
        EXPECT_THROW(Main("/data:" + nomeBanco()), ProgramaEncerrado);
        // An ASSERT, as the lines below read mensagens[0] and need it to be there.
        ASSERT_EQ(p.mensagens.size(), 1);
        EXPECT_EQ(p.mensagens[0].titulo, "Erro ao conectar");
        EXPECT_TRUE(p.mensagens[0].texto.startsWith(c.sentenca)) << p.mensagens[0].texto.toStdString();
        // The sentence alone, the driver's words after it.
        EXPECT_FALSE(p.mensagens[0].texto.contains("possivelmente")) << p.mensagens[0].texto.toStdString();
        // Longer than the sentence it starts with, so the driver's words do follow.
        EXPECT_GT(p.mensagens[0].texto.size(), c.sentenca.size());
        // The label is read at the moment of showing, so its text must be set before the window is
        // shown. The window must also be hidden again before the program ends, and shown just
        // once.
        EXPECT_EQ(aguarde.vistos, (QStringList{"mostrada: " + kTextoConectando, "escondida"}));
        EXPECT_FALSE(Janelas::carregada<frmHeader>());
    }
}

}  // namespace
