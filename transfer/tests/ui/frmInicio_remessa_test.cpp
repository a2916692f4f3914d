// "Confirmar" end to end: the day's texts, the fund file, the two rows on the central
// server over verified TLS, the updater; and the ways a run does not get that far.
#include "central.h"
#include "frmInicio.h"
#include "lancador_falso.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "registro.h"
#include "transfer_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlRecord>
#include <QFile>
#include <QTimer>

namespace quelvar::transfer::teste {
namespace {

// Trimmed so that a line break at the end of the file does not become part of the password. An
// unreadable file gives an empty string.
QString lidoDe(const char* variavel) {
    QFile f(qEnvironmentVariable(variavel));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

class FrmInicioRemessaTest : public TransferBanco {
protected:
    void SetUp() override {
        TransferBanco::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; without this check
        // the set-up would go on with a base that is not ready.
        if (HasFatalFailure()) return;
        ASSERT_FALSE(qEnvironmentVariable("QUELVAR_DB_TLS_CA").isEmpty());
        // Several tests count the central rows, so those of an earlier test must go.
        db::executarComando(central(), "DELETE FROM quelvarreceb");
        db::executarComando(central(), "DELETE FROM cnab");
        const QString chave = QString::fromLatin1(kChaveCentral);
        // `usuario` and `banco` are not saved here, which leaves them to the defaults of
        // LeConfigCentral.
        SaveString(HKEY_CURRENT_USER, chave, "host", "127.0.0.1");
        SaveString(HKEY_CURRENT_USER, chave, "porta", servidor().porta);
        SaveString(HKEY_CURRENT_USER, chave, "pwd", lidoDe("QUELVAR_CENTRAL_PASSWORD_FILE"));
        SaveString(HKEY_CURRENT_USER, chave, "ca", qEnvironmentVariable("QUELVAR_DB_TLS_CA"));
        // The program folder ends in the name PastaAtualizador removes, so the updater is looked
        // for one level up, in "app".
        QDir().mkpath(pastas_.caminho("app/recebiveis_transf"));
        qputenv("QUELVAR_PROGRAM_DIR", pastas_.caminho("app/recebiveis_transf").toLocal8Bit());
        QFile atualizador(pastas_.caminho("app/QuelvarUpdater"));
        ASSERT_TRUE(atualizador.open(QIODevice::WriteOnly));
        atualizador.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Conecta fills this only when it opens the connection itself and returns at once if
        // strConnTransfer is set. The name is therefore put in by hand, to appear as
        // "/data:fdados" on the updater's command line.
        dadosTransfer.banco = "fdados";
        // No text of these tests should need shortening: a call is a failure, but returns the text
        // unchanged so the run can go on.
        f_.encurta = [](int, const QString& legenda, const QString& t) {
            ADD_FAILURE() << "unexpected prompt " << legenda.toStdString();
            return t;
        };
        f_.Form_Load({});
    }
    void TearDown() override {
        // Done for every test, because an ASSERT that fails while the account is locked would
        // otherwise leave it locked for the tests that follow.
        db::executarComando(strConn(), "ALTER USER 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost' ACCOUNT UNLOCK");
        dadosTransfer = {};
        TransferBanco::TearDown();
    }
    // The central database as the tests' own account sees it.
    static QString central() { return servidor().stringConexao("quelvarreceb"); }
    // One string per row, its columns joined by "|"; a query without rows gives an empty list.
    static QStringList linhas(const char* sql) {
        QStringList r;
        QSqlQuery q = db::executar(central(), sql);
        while (q.next()) {
            QStringList c;
            for (int i = 0; i < q.record().count(); ++i) c << q.value(i).toString();
            r << c.join('|');
        }
        return r;
    }
    static QByteArray esperadoRemessa(const QString& nome) {
        // A missing golden file gives a text of its own instead of empty bytes, so it cannot match
        // an empty result.
        QFile f(servidor().raiz + QStringLiteral("/transfer/tests/golden/") + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    static qint64 seqConta() {
        return db::escalar(strConn(), "SELECT seq FROM contas WHERE conta_id = 20").toLongLong();
    }
    // The central rows are kept in latin1: read them as their bytes.
    static QByteArray dados(const char* tabela) {
        // HEX travels as plain ASCII digits, so no character set conversion on the connection can
        // alter the bytes compared.
        return QByteArray::fromHex(db::escalar(central(), QString("SELECT HEX(dados) FROM ") + tabela).toString().toLatin1());
    }

    // The window is declared last, so it is destroyed first, while the folders, prompter and
    // launcher still exist.
    quelvar::teste::PastasTeste pastas_;
    quelvar::teste::PrompterRoteiro prompter_;
    quelvar::teste::LancadorFalso lancador_;
    frmInicio f_;
};

TEST_F(FrmInicioRemessaTest, ConfirmarSendsTheDayAndStartsTheUpdater) {
    f_.txEmpresa->setText("FUNDO EDITADO S/A");
    // cmdOK_Click gives no value when no run took place; -1 keeps that apart from 0, a run ended
    // normally.
    EXPECT_EQ(f_.cmdOK_Click().value_or(-1), 0);
    EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    EXPECT_EQ(f_.estados, QStringList({QString("A iniciar transferência de dados"), "A conectar ao servidor Quelvar",
                                       QString("A enviar dados do Fundo de Recebíveis"), "A enviar dados do CNAB",
                                       "Processamento concluido e arquivo enviado"}));
    // The account starts at 41, and one run spends one number.
    EXPECT_EQ(seqConta(), 42);
    QFile arquivo(pastas_.caminho("data/Quelvar/20260310"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QByteArray fundo = esperadoRemessa("20260310");
    EXPECT_EQ(arquivo.readAll(), fundo);
    EXPECT_EQ(linhas("SELECT empresa, valor_bruto FROM quelvarreceb"), QStringList({"FUNDO EDITADO S/A|R$ 1.335,00"}));
    // The file ends with CR LF after its trailer and the row does not: Junta puts CR LF only
    // between records.
    EXPECT_EQ(dados("quelvarreceb"), fundo.chopped(2));
    // The collection header keeps the company settings' name; quotes are stored as typed.
    EXPECT_EQ(linhas("SELECT empresa FROM cnab"), QStringList({"FUNDO EDITADO S/A"}));
    EXPECT_EQ(dados("cnab"), esperadoRemessa("cobranca_20260310.txt"));
    ASSERT_EQ(lancador_.iniciados.size(), 1);
    EXPECT_EQ(lancador_.iniciados[0].programa, pastas_.caminho("app/QuelvarUpdater"));
    EXPECT_EQ(lancador_.iniciados[0].argumentos, QStringList({"/data:fdados"}));
    EXPECT_EQ(lancador_.iniciados[0].estilo, EstiloJanela::MinimizadaSemFoco);
    // The window after the run, for the documentation (under a display).
    if (const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS"); !pasta.isEmpty()) {
        f_.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(f_.grab().save(pasta + "/frmInicio.png"));
    }
}

// The next run of the day spends the next number and replaces the day's file with its own.
TEST_F(FrmInicioRemessaTest, ASecondRunTheSameDayReplacesTheFile) {
    EXPECT_EQ(f_.cmdOK_Click().value_or(-1), 0);
    const QString caminho = pastas_.caminho("data/Quelvar/20260310");
    // Proves the longer file of the first run is there, so the size check below can tell a
    // replaced file from one written over only in part.
    ASSERT_EQ(QFile(caminho).size(), esperadoRemessa("20260310").size());
    // Leaves a single title, which makes the second text shorter than the first.
    db::executarComando(strConn(), "DELETE FROM digitacao WHERE digitacao_id <> 201");
    // Set before each new window, so that Conecta finds the company connection already open and
    // returns.
    strConnTransfer = strConn();
    frmInicio segunda;
    segunda.encurta = f_.encurta;
    segunda.Form_Load({});
    EXPECT_EQ(segunda.cmdOK_Click().value_or(-1), 0);
    EXPECT_EQ(seqConta(), 43);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // Each record takes 402 bytes with its CR LF, so three make 1206.
    const QByteArray lido = arquivo.readAll();
    // Header, title 201 and trailer: nothing of the first run is left.
    EXPECT_EQ(lido.size(), 3 * 402);
    // The first run's row is still in the table; the highest id is the second run's. Adding CR LF
    // makes the row comparable with the file.
    EXPECT_EQ(lido,
              QByteArray::fromHex(db::escalar(central(), "SELECT HEX(dados) FROM quelvarreceb ORDER BY quelvarreceb_id "
                                                         "DESC LIMIT 1")
                                      .toString()
                                      .toLatin1()) +
                  "\r\n");
    EXPECT_EQ(QDir(pastas_.caminho("data/Quelvar")).entryList(QDir::Files), QStringList({"20260310"}));
}

// A click that arrives while a run repaints its status starts no second run.
TEST_F(FrmInicioRemessaTest, AClickDuringARunStartsNothing) {
    int cliques = 0;
    bool habilitado = true;
    // The timer fires as soon as the run handles events, thus in the middle of cmdOK_Click below.
    // It tries both ways in: click(), which a disabled button ignores, and a direct call, which
    // the button's state does not stop and which must return no value.
    QTimer::singleShot(0, &f_, [&] {
        habilitado = f_.cmdOK->isEnabled();
        ++cliques;
        f_.cmdOK->click();
        EXPECT_FALSE(f_.cmdOK_Click().has_value());
    });
    EXPECT_EQ(f_.cmdOK_Click().value_or(-1), 0);
    // Without this the test would prove nothing if the run never handled events and the timer
    // stayed waiting.
    EXPECT_EQ(cliques, 1);
    EXPECT_FALSE(habilitado);
    EXPECT_EQ(seqConta(), 42);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM quelvarreceb"), QStringList({"1"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM cnab"), QStringList({"1"}));
    EXPECT_EQ(lancador_.iniciados.size(), 1);
}

TEST_F(FrmInicioRemessaTest, QuotesAndTheirCodePageReachTheRowsAsTyped) {
    f_.txEmpresa->setText("D'ÁVILA Ł");
    // With no titles the run still goes through: the total is "R$ 0,00" and the collection row is
    // written all the same.
    db::executarComando(strConn(), "DELETE FROM digitacao");
    EXPECT_EQ(f_.cmdOK_Click().value_or(-1), 0);
    // Á is the single byte C1 in CP1252 and Ł has no place there. MySQL's HEX gives capitals,
    // hence toUpper.
    EXPECT_EQ(db::escalar(central(), "SELECT HEX(empresa) FROM quelvarreceb").toString(),
              QString(QByteArray("D'\xC1VILA ?").toHex().toUpper()));
    EXPECT_EQ(linhas("SELECT valor_bruto FROM quelvarreceb"), QStringList({"R$ 0,00"}));
    EXPECT_EQ(db::escalar(central(), "SELECT COUNT(*) FROM cnab").toInt(), 1);
}

TEST_F(FrmInicioRemessaTest, AnotherCaOrALockedAccountAsksToRetry) {
    // `prepara` breaks the connection and `desfaz` repairs it. A case without `desfaz` ends after
    // the Cancel half.
    struct Caso {
        const char* nome;
        std::function<void()> prepara, desfaz;
    } casos[] = {
        {"another CA",
         [] { SaveString(HKEY_CURRENT_USER, QString::fromLatin1(kChaveCentral), "ca", "/etc/ssl/certs/ca-certificates.crt"); },
         nullptr},
        {"locked account",
         [] { db::executarComando(strConn(), "ALTER USER 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost' ACCOUNT LOCK"); },
         [] { db::executarComando(strConn(), "ALTER USER 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost' ACCOUNT UNLOCK"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The first case has no `desfaz`, so its other CA would remain for the second, which must
        // fail through the lock alone.
        SaveString(HKEY_CURRENT_USER, QString::fromLatin1(kChaveCentral), "ca", qEnvironmentVariable("QUELVAR_DB_TLS_CA"));
        prompter_.mensagens.clear();
        c.prepara();
        // The previous case spent numbers; from 41 again, each Cancel half can expect 42.
        db::executarComando(strConn(), "UPDATE contas SET seq = 41 WHERE conta_id = 20");
        // Cancel: nothing uploaded, no updater, the file and the company's changes stay.
        {
            strConnTransfer = strConn();
            frmInicio f;
            f.Form_Load({});
            prompter_.respostas.clear();
            prompter_.respostas.enqueue(Resposta::Cancel);
            // Cancel counts as a normal end, so 0 does not mean that something was uploaded.
            EXPECT_EQ(f.cmdOK_Click().value_or(-1), 0);
            ASSERT_EQ(prompter_.mensagens.size(), 1);
            EXPECT_EQ(prompter_.mensagens[0].texto, "Não foi possivel conectar-se ao servidor");
            EXPECT_EQ(prompter_.mensagens[0].titulo, "Repetir?");
            EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::RetryCancel);
            EXPECT_EQ(linhas("SELECT empresa FROM quelvarreceb"), QStringList());
            EXPECT_TRUE(lancador_.iniciados.isEmpty());
            // The fund file and the number come before the central connection is tried, so giving
            // up there does not undo them.
            EXPECT_TRUE(QFile::exists(pastas_.caminho("data/Quelvar/20260310")));
            EXPECT_EQ(seqConta(), 42);
        }
        if (!c.desfaz) continue;
        // Retry after the server was put right: the run uploads (the same string is tried again).
        prompter_.mensagens.clear();
        prompter_.respostas.clear();
        prompter_.respostas.enqueue(Resposta::Retry);
        // The repair is tied to this message, so that the account is unlocked only after the first
        // try has failed. Unlocked before the click, the run would connect at once and no box
        // would appear.
        prompter_.quando = "Não foi possivel conectar-se ao servidor";
        prompter_.antes = c.desfaz;
        strConnTransfer = strConn();
        frmInicio f;
        f.Form_Load({});
        EXPECT_EQ(f.cmdOK_Click().value_or(-1), 0);
        // One box only: the second try connected.
        EXPECT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM quelvarreceb"), QStringList({"1"}));
        EXPECT_EQ(linhas("SELECT COUNT(*) FROM cnab"), QStringList({"1"}));
        EXPECT_EQ(lancador_.iniciados.size(), 1);
        // The cases share the database and the launcher, so the rows and starts of this one are
        // cleared.
        db::executarComando(central(), "DELETE FROM quelvarreceb");
        db::executarComando(central(), "DELETE FROM cnab");
        lancador_.iniciados.clear();
        prompter_.mensagens.clear();
    }
}

TEST_F(FrmInicioRemessaTest, NoCentralServerOrABadDateChangesNothing) {
    struct Caso {
        QString data, host, mensagem;
    } casos[] = {
        {"10/03/2026", "", "O servidor central não está configurado."},
        {"31/02/2026", "127.0.0.1", "A Entrada: '31/02/2026' não foi reconhecida como uma data válida"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        // LeConfigCentral has no default for the host, so the empty value stays empty. The second
        // case puts the host back, leaving the date as its only fault.
        SaveString(HKEY_CURRENT_USER, QString::fromLatin1(kChaveCentral), "host", c.host);
        f_.txData->setText(c.data);
        prompter_.mensagens.clear();
        // Unlike Cancel, a run refused at the start gives no value; seq still at 41 shows that
        // PreparaDia committed nothing.
        EXPECT_FALSE(f_.cmdOK_Click().has_value());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem);
        EXPECT_EQ(prompter_.mensagens[0].titulo, QString("Atenção"));
        EXPECT_EQ(seqConta(), 41);
        EXPECT_TRUE(f_.cmdOK->isEnabled());
    }
}

TEST_F(FrmInicioRemessaTest, ARefusedSecondInsertLeavesNeitherRow) {
    // The right to insert is narrowed from the whole database to the fund table, so the first
    // insert passes and the second is refused. The wide grant has to go first, as it would cover
    // `cnab` too.
    db::executarComando(strConn(), "REVOKE INSERT ON quelvarreceb.* FROM 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost'");
    db::executarComando(strConn(), "GRANT INSERT ON quelvarreceb.quelvarreceb TO 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost'");
    // The result is kept and the grants are restored before anything is asserted: a failed ASSERT
    // leaves the test at once, and TearDown restores only the account lock.
    const std::optional<int> fim = f_.cmdOK_Click();
    db::executarComando(strConn(), "REVOKE INSERT ON quelvarreceb.quelvarreceb FROM 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost'");
    db::executarComando(strConn(), "GRANT INSERT ON quelvarreceb.* TO 'quelvarreceb'@'127.0.0.1', 'quelvarreceb'@'localhost'");
    ASSERT_TRUE(fim.has_value());
    // A value other than 0 marks a run that began and failed, as opposed to no value for one that
    // never began.
    EXPECT_NE(*fim, 0);
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM quelvarreceb"), QStringList({"0"}));
    EXPECT_EQ(linhas("SELECT COUNT(*) FROM cnab"), QStringList({"0"}));
    EXPECT_TRUE(lancador_.iniciados.isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    // The box may explain the failure but must not show the central password.
    EXPECT_FALSE(prompter_.mensagens[0].texto.contains(lidoDe("QUELVAR_CENTRAL_PASSWORD_FILE")));
}

TEST(TransferAtualizador, TheSubFolderIsRemovedInItsExactCase) {
    EXPECT_EQ(PastaAtualizador("/d/app/recebiveis_transf"), "/d/app");
    EXPECT_EQ(PastaAtualizador("/d/app/RECEBIVEIS_TRANSF"), "/d/app");
    // A mixed-case folder matches neither removal and stays in the path.
    EXPECT_EQ(PastaAtualizador("/d/app/Recebiveis_Transf"), "/d/app/Recebiveis_Transf");
    EXPECT_EQ(PastaAtualizador("/d/app"), "/d/app");
}

TEST(TransferCentral, TheStringVerifiesTheServerAndQuotesTheSettings) {
    // The password holds both characters that matter: an unquoted ";" would end the value, and "}"
    // is doubled inside the braces, so "p;w}" becomes "{p;w}}}". The CA path shows that a blank
    // alone brings no braces.
    const QString s = StringCentral({"central.example", "3308", "quelvarreceb", "p;w}", "quelvarreceb", "/ca dir/ca.pem"});
    EXPECT_EQ(s, "Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=central.example; port=3308; "
                 "UID=quelvarreceb; PWD={p;w}}}; database=quelvarreceb; OPTION=3; FORCETLS=1; SSLVERIFY=1; "
                 "SSLCA=/ca dir/ca.pem; CONN_TIMEOUT=15;");
}

}  // namespace
}  // namespace quelvar::transfer::teste
