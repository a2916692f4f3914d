/*
 * Runs the menu commands against a test database, with a scripted prompter, a fixed clock and a
 * fake launcher in place of the user, the time and real programs. The tests queue answers or typed
 * entries, call the command, then compare the messages, files, rows and started programs that were
 * recorded. Much of the state is global (IDR_CLIENTE, T_database, Recebiveis), so a test sets what
 * its command reads before calling it. The deletion tests add a fixture with two clients, the
 * second being there to show that only the chosen one is touched.
 */
#include "comandos_menu.h"
#include "inicio.h"
#include "pastas.h"
#include "nav_teste.h"
#include "registro.h"
#include "relogio_fixo.h"
#include "cp1252.h"
#include "estacao_teste.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <sys/stat.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kCrLf = "\r\n";

class ComandosTest : public NavegacaoBanco {
protected:
    // A log row as the writer leaves it, at a given server time.
    static void gravaLog(const QString& texto, const QString& posto, const QDateTime& quando) {
        // Fixes the time the server reports to this session, so the log row gets the wanted date
        // without the writer taking one as a parameter. It works only while the writer uses this
        // same session.
        db::executar(quelvar::strConn, "SET timestamp = UNIX_TIMESTAMP(?)", {quando});
        const QString antes = IDR_WORKSTATION;
        // The workstation name is a global the log writer reads, so it is swapped for one row and
        // put back.
        IDR_WORKSTATION = posto;
        GravaLogGeral(texto);
        IDR_WORKSTATION = antes;
        // Gives the session its real clock back; otherwise later rows would keep the fixed time.
        db::executar(quelvar::strConn, "SET timestamp = DEFAULT");
    }
    // Arguments go day, month, year, as the dates are displayed: dt(5, 2, 2025, ...) is 5
    // February.
    static QDateTime dt(int d, int m, int y, int h, int mi, int s) { return QDateTime(QDate(y, m, d), QTime(h, mi, s)); }

    static QString pastaUsuario() { return PastaUsuario(); }
    QStringList arquivosLog() const {
        return QDir(pastaUsuario()).entryList({"Log em *.txt"}, QDir::Files, QDir::Name);
    }
    static qint64 contaLinhas(const QString& tabela, qint64 cliId) {
        // A table name cannot be a bound value, so it is joined into the text; callers pass
        // literals.
        return db::escalar(quelvar::strConn, "SELECT COUNT(*) FROM " + tabela + " WHERE cli_id = ?", {cliId})
            .toLongLong();
    }
};

// ---- activity-log export ----

TEST_F(ComandosTest, ExportWritesHeaderAndTwoLinesPerRowNewestFirst) {
    // The settings' keys, used by the writer and the reader alike.
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveHistorico, "chave-do-texto");
    SaveString(HKEY_CURRENT_USER, kChaveConfigLog, kValorChaveUsuario, "chave-posto");
    // The rows go in out of date order (30, 31, then 29 December), so the expected file shows
    // sorting by time and not by insertion. They also carry the special cases: accents, single
    // quotes and a midnight time.
    gravaLog("Menu mnuabrir_Click", "CAIXA-01", dt(30, 12, 2024, 9, 5, 1));
    gravaLog(QString::fromUtf8("Operação 12 fechada; 'aspas'"), "GERENCIA", dt(31, 12, 2024, 15, 30, 44));
    gravaLog("Processo Finalizado", "CAIXA-01", dt(29, 12, 2024, 0, 0, 0));
    RelogioFixo relogio(dt(31, 12, 2024, 15, 30, 45));
    prompter_.entradas.enqueue(QString("500"));

    const QString arquivo = mnuRecLog_Click();

    ASSERT_EQ(prompter_.perguntasEntrada, QStringList{QString::fromUtf8("Número de transações")});
    // The name puts the day before the month, 2024_31_12, and uses underscores in the time. Both
    // come from the fixed clock, not from the newest row, which is one second older.
    const QString esperado = QDir(pastaUsuario()).filePath("Log em 2024_31_12 15_30_45.txt");
    EXPECT_EQ(arquivo, esperado);
    QFile f(esperado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray conteudo = f.readAll();
    // Each row gives a line with ">", time and workstation, then a line with its text. The quotes
    // around aspas become asterisks, and the midnight row shows its date without a time.
    const QString texto = "Log 31/12/2024 15:30:45" + kCrLf + kCrLf +
                          ">31/12/2024 15:30:44 - GERENCIA" + kCrLf + QString::fromUtf8("Operação 12 fechada; *aspas*") +
                          kCrLf + ">30/12/2024 09:05:01 - CAIXA-01" + kCrLf + "Menu mnuabrir_Click" + kCrLf +
                          ">29/12/2024 - CAIXA-01" + kCrLf + "Processo Finalizado" + kCrLf;
    // Compared as bytes: the accented letters must be written in code page 1252, where each takes
    // one byte, and not in UTF-8.
    EXPECT_EQ(conteudo, ParaCp1252(texto));
    EXPECT_EQ(conteudo.count("\r\n"), 8);  // header, empty line, 6 lines
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(esperado).constData(), &st), 0);
    // Only the owner may read or write the exported log.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Log Gravado com sucesso em: " + kCrLf + esperado);
    EXPECT_EQ(prompter_.mensagens[0].titulo, QString::fromUtf8("Parabéns"));
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
}

TEST_F(ComandosTest, ExportTakesTheTypedNumberOfRowsAndReplacesAFileOfTheSameSecond) {
    // The second of each row equals its number, so "evento 3" is the newest and the one a limit of
    // 1 must keep.
    for (int n = 1; n <= 3; ++n) gravaLog(QString("evento %1").arg(n), "CAIXA-01", dt(2, 1, 2025, 10, 0, n));
    RelogioFixo relogio(dt(2, 1, 2025, 11, 0, 0));
    {
        // An earlier file of that name, readable by everyone.
        QFile antigo(QDir(pastaUsuario()).filePath("Log em 2025_02_01 11_00_00.txt"));
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo antigo antigo antigo antigo antigo antigo antigo antigo antigo antigo\r\n");
        antigo.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    // Blanks around the number and a plus sign are accepted. The first export writes two rows and
    // the second one row to the same name, because the clock stands still.
    prompter_.entradas.enqueue(QString(" 2 "));
    const QString primeiro = mnuRecLog_Click();
    prompter_.entradas.enqueue(QString("+1"));
    const QString segundo = mnuRecLog_Click();
    EXPECT_EQ(primeiro, segundo);
    EXPECT_EQ(arquivosLog(), QStringList{"Log em 2025_02_01 11_00_00.txt"});
    QFile f(segundo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    // The last export is 70 bytes long and the one before it 113, so a file overwritten without
    // being cut would still end in old text.
    EXPECT_EQ(texto, "Log 02/01/2025 11:00:00" + kCrLf + kCrLf + ">02/01/2025 10:00:03 - CAIXA-01" + kCrLf +
                         "evento 3" + kCrLf);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(segundo).constData(), &st), 0);
    // The earlier file was readable by group and others; replacing it must not carry those
    // permissions over.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ComandosTest, ExportRefusesAnythingButAWholeNumberAndWritesNoFile) {
    gravaLog("evento", "CAIXA-01", dt(2, 1, 2025, 10, 0, 0));
    // Covers a cancelled box, empty text, letters, a decimal comma, an exponent, a minus sign, a
    // blank between digits, SQL after a valid number, and a 20-digit number that does not fit in
    // 64 bits.
    const std::optional<QString> entradas[] = {std::nullopt, QString(""), QString("abc"), QString("10,5"),
                                               QString("1E3"), QString("-3"), QString("5 0"), QString("1; DROP TABLE log_geral"),
                                               QString("99999999999999999999")};
    for (const auto& e : entradas) {
        SCOPED_TRACE(e.value_or("<cancel>").toStdString());
        prompter_.mensagens.clear();
        prompter_.entradas.enqueue(e);
        EXPECT_TRUE(mnuRecLog_Click().isEmpty());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        // A cancelled box counts as empty text, so it gets the same message as an empty entry.
        EXPECT_EQ(prompter_.mensagens[0].texto,
                  "A entrada " + e.value_or(QString()) + QString::fromUtf8(" não é válida"));
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro!");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    }
    EXPECT_TRUE(arquivosLog().isEmpty());
    // The one row is still there and none was added: a refused entry neither reaches the table nor
    // writes to the log.
    EXPECT_EQ(textosLog(), QStringList{"evento"});
}

TEST_F(ComandosTest, ExportCancelledShowsTheMessageWithTwoBlanks) {
    prompter_.entradas.enqueue(std::nullopt);
    EXPECT_TRUE(mnuRecLog_Click().isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8("A entrada  não é válida"));
}

TEST_F(ComandosTest, ExportOfAnEmptyLogOrOfZeroRowsSaysEofAndWritesNoFile) {
    // The order of the two passes matters. "500" meets an empty log; a row is then added at the
    // end of that pass, so "0" meets a log that has something to export and still finds no rows.
    for (const char* n : {"500", "0"}) {
        SCOPED_TRACE(n);
        prompter_.mensagens.clear();
        prompter_.entradas.enqueue(QString(n));
        EXPECT_TRUE(mnuRecLog_Click().isEmpty());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Erro ao gravar o log (EOF = True)");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        if (QString(n) == "500") gravaLog("evento", "CAIXA-01", dt(2, 1, 2025, 10, 0, 0));
    }
    EXPECT_TRUE(arquivosLog().isEmpty());
}

TEST_F(ComandosTest, ExportNamesAndDatesFollowTheSystemsFormats) {
    EXPECT_EQ(NomeArquivoLog(dt(31, 12, 2024, 15, 30, 45)), "Log em 2024_31_12 15_30_45.txt");
    EXPECT_EQ(NomeArquivoLog(dt(5, 2, 2025, 7, 8, 9)), "Log em 2025_05_02 07_08_09.txt");
    EXPECT_EQ(TextoDataHoraPadrao(dt(5, 2, 2025, 7, 8, 9)), "05/02/2025 07:08:09");
    // A time of exactly midnight is left out, and an invalid date gives empty text.
    EXPECT_EQ(TextoDataHoraPadrao(dt(5, 2, 2025, 0, 0, 0)), "05/02/2025");
    EXPECT_EQ(TextoDataHoraPadrao(QDateTime()), "");
    // "1.000" is refused and not read as one thousand: no separators are accepted, and neither is
    // the hexadecimal form.
    const struct {
        const char* texto;
        qint64 valor;  // -1: refused
    } casos[] = {{"500", 500}, {" 7 ", 7}, {"+12", 12}, {"0", 0}, {"", -1}, {"1.000", -1}, {"2,0", -1}, {"0x10", -1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::optional<qint64> n = NumeroDeTransacoes(c.texto);
        EXPECT_EQ(n.value_or(-1), c.valor);
    }
}

// ---- client deletion ----

class ExclusaoTest : public ComandosTest {
protected:
    void SetUp() override {
        ComandosTest::SetUp();
        for (qint64 id : {kCliente, kOutro}) {
            // Adding the id gives each client its own document: for 41, 112345678000195 + 41 =
            // 112345678000236, the value placed in IDR_CNPJ_CLIENTE below.
            db::executar(quelvar::strConn, "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                         {id, QString("Cliente %1").arg(id), qint64(112345678000195) + id});
            db::executar(quelvar::strConn, "INSERT INTO cli_dados (cli_id) VALUES (?)", {id});
            db::executar(quelvar::strConn, "INSERT INTO cli_dados_socios (cli_id, nome) VALUES (?, 'A'), (?, 'B')",
                         {id, id});
            db::executar(quelvar::strConn, "INSERT INTO cli_dados_fiador (cli_id, nome) VALUES (?, 'F')", {id});
        }
        // The command takes no client argument; these globals say which client is open.
        IDR_CLIENTE = kCliente;
        IDR_NOME_CLIENTE = "Cliente 41";
        IDR_CNPJ_CLIENTE = 112345678000236;
    }
    void TearDown() override {
        // Titles are removed here too, since a leftover open one would block the deletion in a
        // later test. The rows go before the base class tears down its own part.
        for (const char* t : {"clientes", "cli_dados", "cli_dados_socios", "cli_dados_fiador", "digitacao"})
            db::executar(quelvar::strConn, QString("DELETE FROM ") + t);
        ComandosTest::TearDown();
    }
    // A baixado of 0 is an open title; the tests use 1 and 5 as settled ones.
    static void titulo(qint64 cliId, int baixado) {
        db::executar(quelvar::strConn,
                     "INSERT INTO digitacao (vencimento, operacao_id, cli_id, baixado) VALUES ('2025-01-10', 1, ?, ?)",
                     {cliId, baixado});
    }
    // Row counts in the order clientes, cli_dados, cli_dados_socios, cli_dados_fiador. A complete
    // client gives {1, 1, 2, 1}, as in inteiro, because two partners are inserted for each.
    static QList<qint64> linhasDe(qint64 id) {
        QList<qint64> r;
        for (const char* t : {"clientes", "cli_dados", "cli_dados_socios", "cli_dados_fiador"})
            r << contaLinhas(t, id);
        return r;
    }
    static constexpr qint64 kCliente = 41;
    static constexpr qint64 kOutro = 42;
    const QList<qint64> inteiro{1, 1, 2, 1};
};

TEST_F(ExclusaoTest, AskedTwiceAndAnsweredYesDeletesTheClientFromTheFourTables) {
    titulo(kCliente, 1);  // settled titles do not hold the client back, and stay
    titulo(kCliente, 5);
    QList<qint64> naHoraDeFechar;
    int fechamentos = 0;
    // No answers are queued, so the prompter's default must count as Yes to both questions for
    // this to return true.
    const bool excluiu = mnuexcluiCli_Click([&] {
        ++fechamentos;
        naHoraDeFechar = linhasDe(kCliente);
        // Closing clears the open client, so the command has to take the id before it calls this
        // function; reading IDR_CLIENTE afterwards would delete for client 0 and leave the rows of
        // 41.
        IDR_CLIENTE = 0;
    });
    EXPECT_TRUE(excluiu);
    EXPECT_EQ(fechamentos, 1);
    EXPECT_EQ(naHoraDeFechar, inteiro);  // closed before the rows go
    EXPECT_EQ(linhasDe(kCliente), (QList<qint64>{0, 0, 0, 0}));
    EXPECT_EQ(linhasDe(kOutro), inteiro);
    // The titles are kept although their client is gone.
    EXPECT_EQ(contaLinhas("digitacao", kCliente), 2);

    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja EXLUIR DEFINITIVAMENTE o cliente selecionado?");
    EXPECT_EQ(prompter_.mensagens[1].texto, "Deseja REALMENTE EXLUIR DEFINITIVAMENTE o cliente selecionado?");
    for (const auto& m : prompter_.mensagens) {
        EXPECT_EQ(m.titulo, QString::fromUtf8("ATENÇÃO"));
        EXPECT_EQ(m.icone, Icone::Critico);
        EXPECT_EQ(m.botoes, Botoes::YesNo);
    }
}

TEST_F(ExclusaoTest, OpenTitlesOrANoAnswerDeleteNothingAndKeepTheClient) {
    const struct {
        const char* caso;
        int tituloAberto;  // -1: none
        QList<Resposta> respostas;
        int perguntas;
    } casos[] = {
        {"open title", 0, {}, 0},
        {"No at the first question", -1, {Resposta::No}, 1},
        {"No at the second question", -1, {Resposta::Yes, Resposta::No}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Clears the titles of the previous case. The clients need no such reset, since no case
        // here deletes one.
        db::executar(quelvar::strConn, "DELETE FROM digitacao");
        if (c.tituloAberto >= 0) {
            titulo(kCliente, 1);
            titulo(kCliente, c.tituloAberto);
        }
        titulo(kOutro, 0);  // another client's open title is no reason
        prompter_.mensagens.clear();
        for (Resposta r : c.respostas) prompter_.respostas.enqueue(r);
        int fechamentos = 0;
        EXPECT_FALSE(mnuexcluiCli_Click([&] { ++fechamentos; }));
        // The client must not even be closed, because the command calls the closing function only
        // once both answers are Yes.
        EXPECT_EQ(fechamentos, 0);
        EXPECT_EQ(prompter_.mensagens.size(), c.perguntas);
        EXPECT_EQ(linhasDe(kCliente), inteiro);
        EXPECT_EQ(IDR_CLIENTE, kCliente);
        EXPECT_EQ(IDR_NOME_CLIENTE, "Cliente 41");
        EXPECT_EQ(IDR_CNPJ_CLIENTE, 112345678000236);
    }
}

// Another workstation saves an open title for the client while the questions are on
// screen: counted again inside the transaction, the client stays, and the user is told.
TEST_F(ExclusaoTest, AnOpenTitleSavedElsewhereMeanwhileKeepsTheClient) {
    titulo(kCliente, 1);
    EstacaoTeste outra;
    prompter_.quando = "Deseja REALMENTE EXLUIR DEFINITIVAMENTE o cliente selecionado?";
    // Runs when the message equal to `quando` appears, after the first count of open titles has
    // passed. The insert is made as the other workstation, so only a second count can find it.
    prompter_.antes = [&] { outra.executa([] { titulo(kCliente, 0); }); };
    int fechamentos = 0;
    EXPECT_FALSE(mnuexcluiCli_Click([&] { ++fechamentos; }));
    EXPECT_EQ(linhasDe(kCliente), inteiro);
    EXPECT_EQ(contaLinhas("digitacao", kCliente), 2);
    // Both questions and then the refusal: the late title is found only after the user has
    // answered Yes twice.
    ASSERT_EQ(prompter_.mensagens.size(), 3);
    EXPECT_EQ(prompter_.mensagens[2].texto, QString::fromUtf8("O cliente tem títulos em aberto e não foi excluído."));
    EXPECT_EQ(prompter_.mensagens[2].titulo, QString::fromUtf8("ATENÇÃO"));
    EXPECT_EQ(prompter_.mensagens[2].icone, Icone::Critico);
}

TEST_F(ExclusaoTest, AFailingDeleteUndoesTheOthers) {
    // With one of the four tables missing, its delete fails and db::Erro must leave the command.
    // The name is put back before counting, because linhasDe reads that table too.
    db::executar(quelvar::strConn, "RENAME TABLE cli_dados_fiador TO cli_dados_fiador_fora");
    EXPECT_THROW(mnuexcluiCli_Click([] {}), db::Erro);
    db::executar(quelvar::strConn, "RENAME TABLE cli_dados_fiador_fora TO cli_dados_fiador");
    // Full counts in the other tables show that the deletes shared one transaction and were rolled
    // back together.
    EXPECT_EQ(linhasDe(kCliente), inteiro);
}

TEST_F(ExclusaoTest, MenuItemLogsThenClosesThroughFechaCliente) {
    RegistraComandosNavegacao();
    int fechamentos = 0;
    // Stands in for the real closing routine and counts the calls. Unlike the direct calls above,
    // the menu item finds the routine through the registry by this name.
    RegistroAlvos::registrar("FechaCliente", [&] { ++fechamentos; });
    // A disabled item does nothing when run, so the client items are switched on first, as opening
    // a client would.
    HabilitaItensCliente(true);
    ExecutaItemMenu("mnuexcluiCli");
    EXPECT_EQ(textosLog(), QStringList{"Menu mnuexcluiCli_Click"});
    EXPECT_EQ(fechamentos, 1);
    EXPECT_EQ(linhasDe(kCliente), (QList<qint64>{0, 0, 0, 0}));
}

// ---- cache status, programs, version ----

TEST_F(ComandosTest, CacheBoxListsTheServersQueryCacheStatus) {
    mnuCache_Click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    const MensagemMostrada& m = prompter_.mensagens[0];
    EXPECT_EQ(m.titulo, "Cache");
    EXPECT_EQ(m.icone, Icone::Informacao);
    EXPECT_EQ(m.botoes, Botoes::Ok);
    QStringList nomes;
    // Only the names are compared, in one case and sorted. The values are left out because the
    // counters may move between the two reads.
    QSqlQuery q = db::executar(quelvar::strConn,
                               "SELECT VARIABLE_NAME FROM information_schema.SESSION_STATUS "
                               "WHERE VARIABLE_NAME LIKE 'QCACHE%' ORDER BY VARIABLE_NAME");
    while (q.next()) nomes << q.value(0).toString().toUpper();
    QStringList linhas = m.texto.split(kCrLf);
    // Splitting text that ends with CR LF leaves an empty last element; taking it off here both
    // checks the ending and leaves only real lines.
    ASSERT_EQ(linhas.takeLast(), "");  // every line ends with CR LF
    QStringList vistos;
    for (const QString& l : linhas) {
        const QStringList partes = l.split(" = ");
        ASSERT_EQ(partes.size(), 2) << l.toStdString();
        vistos << partes[0].toUpper();
    }
    vistos.sort();
    EXPECT_EQ(vistos, nomes);
}

TEST_F(ComandosTest, ProgramsGetTheDatabaseAsOneArgumentAndAMissingOneIsReported) {
    T_database = "DV25zizu zedav";  // prefix and blank travel unchanged, in one argument
    // The fake is created without an extension while the command is given "cnab/cnab.exe", so the
    // ".exe" must be dropped to find it.
    const QString cnab = programaFalso("cnab/cnab");
    EXPECT_TRUE(IniciaProgramaMenu("cnab/cnab.exe", EstiloJanela::Normal));
    ASSERT_EQ(lancador_.iniciados.size(), 1);
    EXPECT_EQ(lancador_.iniciados[0].programa, cnab);
    EXPECT_EQ(lancador_.iniciados[0].argumentos, QStringList{"/data:DV25zizu zedav"});
    EXPECT_EQ(lancador_.iniciados[0].estilo, EstiloJanela::Normal);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    EXPECT_FALSE(IniciaProgramaMenu("backup/backup.exe", EstiloJanela::Normal));
    // Still 1: a missing program is reported without any attempt to start it.
    EXPECT_EQ(lancador_.iniciados.size(), 1);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith(QString::fromUtf8("O programa backup não foi encontrado em ")));
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains(pastas_.caminho("programa/backup")));

    // A process id of 0 is how the launcher reports a failed start, which gets its own message,
    // different from that of a missing file.
    lancador_.pid = 0;  // present but cannot start
    EXPECT_FALSE(IniciaProgramaMenu("cnab/cnab.exe", EstiloJanela::Normal));
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, QString::fromUtf8("O programa cnab não pôde ser iniciado."));
}

// Records, at each message, how many programs had been started.
class PrompterComLancador : public PrompterRoteiro {
public:
    explicit PrompterComLancador(const LancadorFalso& l) : l_(l) {}
    QList<int> iniciadosNaMensagem;
    Resposta mensagem(const QString& t, Botoes b, Icone i, const QString& ti, int p) override {
        // The count is taken before the base class handles the message, so it shows what had been
        // started when the message appeared.
        iniciadosNaMensagem << static_cast<int>(l_.iniciados.size());
        return PrompterRoteiro::mensagem(t, b, i, ti, p);
    }

private:
    const LancadorFalso& l_;
};

TEST_F(ComandosTest, ReceivablesCommunicationStartsTheUpdaterInBothModes) {
    const QString updater = programaFalso("QuelvarUpdater");
    const QString transfer = programaFalso("recebiveis_transf/Transfer");
    const QString arg = "/data:" + T_database;
    for (bool fundo : {false, true}) {
        SCOPED_TRACE(fundo);
        // Creating p is enough to make it the prompter in use, so the messages are read from it
        // and not from prompter_. A new one each pass starts with empty lists.
        PrompterComLancador p(lancador_);
        lancador_.iniciados.clear();
        Recebiveis = fundo;
        mnuComunicReceb_Click();
        ASSERT_EQ(p.mensagens.size(), 1);
        // Exactly one in both modes, so in fund mode the transfer program must start only after
        // the message.
        EXPECT_EQ(p.iniciadosNaMensagem, QList<int>{1});  // the updater before the message
        EXPECT_EQ(p.mensagens[0].icone, Icone::Informacao);
        // Without the fund, the updater still starts, but the user gets the explanation and no
        // transfer program follows.
        ASSERT_EQ(lancador_.iniciados.size(), fundo ? 2 : 1);
        EXPECT_EQ(lancador_.iniciados[0].programa, updater);
        EXPECT_EQ(lancador_.iniciados[0].argumentos, QStringList{arg});
        EXPECT_EQ(lancador_.iniciados[0].estilo, EstiloJanela::MinimizadaSemFoco);
        if (fundo) {
            EXPECT_EQ(p.mensagens[0].texto, QString::fromUtf8("A enviar arquivo do Fundo de Recebíveis"));
            EXPECT_EQ(p.mensagens[0].titulo, "Arquivo");
            EXPECT_EQ(lancador_.iniciados[1].programa, transfer);
            EXPECT_EQ(lancador_.iniciados[1].argumentos, QStringList{arg});
            EXPECT_EQ(lancador_.iniciados[1].estilo, EstiloJanela::Normal);
        } else {
            EXPECT_EQ(p.mensagens[0].texto,
                      QString::fromUtf8("Olá, esta função é apenas para transmissão de arquivos para o Fundo de "
                                        "Recebíveis.\r\nVocê está a utilizar o sistema de Zizuzedav"));
            EXPECT_EQ(p.mensagens[0].titulo, "Pequeno engano");
        }
    }
}

TEST_F(ComandosTest, TestStartsTheDaemonThenTheUpdaterSilently) {
    const QString daemon = programaFalso("QuelvarDaemonZizuzedav");
    const QString updater = programaFalso("QuelvarUpdater");
    mnuTeste_Click();
    // The order is part of the check: the daemon first, then the updater, each with its own window
    // style and neither taking the focus.
    ASSERT_EQ(lancador_.iniciados.size(), 2);
    EXPECT_EQ(lancador_.iniciados[0].programa, daemon);
    EXPECT_EQ(lancador_.iniciados[0].estilo, EstiloJanela::NormalSemFoco);
    EXPECT_EQ(lancador_.iniciados[1].programa, updater);
    EXPECT_EQ(lancador_.iniciados[1].estilo, EstiloJanela::MinimizadaSemFoco);
    for (const auto& p : lancador_.iniciados) EXPECT_EQ(p.argumentos, QStringList{"/data:" + T_database});
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // The routine is called directly here; the "Menu ..._Click" line is written by the menu item
    // that runs it, not by the routine.
    EXPECT_TRUE(textosLog().isEmpty());
}

TEST_F(ComandosTest, VersionBoxPadsEachNumberToThreeDigitsAndCutsNothing) {
    // Three digits is a minimum width: 2 becomes 002, while 1234 keeps its four digits.
    const struct {
        int maior, menor, revisao;
        const char* texto;
    } casos[] = {{1, 2, 345, "Versão: 001.002.345"}, {0, 0, 0, "Versão: 000.000.000"}, {1, 0, 1234, "Versão: 001.000.1234"},
                 {12, 34, 5, "Versão: 012.034.005"}};
    for (const auto& c : casos) EXPECT_EQ(TextoVersao(c.maior, c.menor, c.revisao), QString::fromUtf8(c.texto));

    mnuVersao_Click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    // Compared with the version constants and not a fixed text, so a new version number needs no
    // change here.
    EXPECT_EQ(prompter_.mensagens[0].texto, TextoVersao(kVersaoMaior, kVersaoMenor, kVersaoRevisao));
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Nenhum);
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::Ok);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "");  // the program's own title
}

}  // namespace
