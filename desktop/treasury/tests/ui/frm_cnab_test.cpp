// "CNAB" (the fund's own remittance) against the cnab fixtures: opened from its hidden menu
// item, the file byte for byte, the period's bounds, the titles left out, the progress
// lines, the questions, outside fund mode and a missing setting. With QUELVAR_CAPTURAS
// set, a picture of the window after a run is written there.
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "frm_cnab.h"
#include "instala_tesouraria.h"
#include "janelas.h"
#include "log_teste.h"
#include "menu.h"
#include "navegacao.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Runs the fund's remittance window against a database built once for the whole suite, with the
// clock, the message boxes, the file dialog and the settings replaced. SetUpTestSuite loads the
// fixtures and keeps an error as text, which each SetUp turns into a failure. A test opens the
// window through its menu item, queues the answers in `prompter_`, calls processa and then reads
// the progress list and the written file. As the database is shared, a test must leave it as it
// found it.
class FrmCnabFundo : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        // An exception from a script is kept rather than thrown, so that each test can fail with
        // the script's own message.
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql", "db/fixtures/cnab_bancos.sql"});
        } catch (const std::exception& e) {
            erroFundo() = e.what();
        }
    }
    // The text lives in a function-local static, made on first use and shared by the static suite
    // setup and the tests.
    static QString& erroFundo() {
        static QString e;
        return e;
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(erroFundo().isEmpty()) << erroFundo().toStdString();
        // The program's own connection string is a global; it is pointed at the suite's database.
        quelvar::strConn = strConn();
        // Fund mode is a global as well; TearDown turns it off so that it does not leak into other
        // suites.
        Recebiveis = true;
        // Written before each test, because one case below removes a setting.
        SaveStrings(HKEY_CURRENT_USER, "Software\\Quelvar\\CNAB487",
                    {{"agencia", "1234"}, {"conta", "56789"}, {"digito", "0"},
                     {"codigo_empresa", "12345678901234567890"}});
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
        // The hook that lets a menu item show its window; TearDown clears it again.
        exibeJanela() = MostraJanelaMenu;
    }
    void TearDown() override {
        Recebiveis = false;
        Janelas::descarregarTodas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        exibeJanela() = {};
    }

    // Goes through the menu code, not straight to the window, so hooks, log and window loading all
    // take part.
    frm_cnab& abre() {
        ExecutaItemMenu("mnuCNABrec");
        return Janelas::obter<frm_cnab>();
    }
    // Sends the focus-out event directly, so the date box reformats its text without the window
    // having to be active. "030624" becomes 03/06/2024 and "28062024" becomes 28/06/2024.
    static void sai(QWidget* c) {
        QFocusEvent e(QEvent::FocusOut);
        QApplication::sendEvent(c, &e);
    }
    // The fund account, the period typed as the user types it, and "Processar".
    void processa(frm_cnab& w, const char* de = "030624", const char* ate = "28062024") {
        // Matched by the start of the text, since the item also carries agency and account number.
        w.cmbContas->setCurrentIndex(w.cmbContas->findText("Fundo Deutsche", Qt::MatchStartsWith));
        w.txData->setText(QString::fromLatin1(de));
        sai(w.txData);
        w.txDatafim->setText(QString::fromLatin1(ate));
        sai(w.txDatafim);
        w.cmdProcessa->click();
    }
    // The progress lines as texts, in the order shown.
    static QStringList linhas(const frm_cnab& w) {
        QStringList r;
        for (int i = 0; i < w.lsEnvio->count(); ++i) r << w.lsEnvio->item(i)->text();
        return r;
    }
    // Given without extension; the window adds ".txt".
    QString nome() const { return dir_.filePath("rem0312"); }
    // A file that cannot be opened reads as empty.
    static QByteArray le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    PastasTeste pastas_;
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 10), QTime(9, 30))};
    PrompterRoteiro prompter_;
    // A new folder for each test, removed with its files at the end.
    QTemporaryDir dir_;
};

TEST_F(FrmCnabFundo, TheHiddenMenuItemOpensTheWindowWithTheCnabAccounts) {
    // The item can be run although the menu does not show it.
    ASSERT_FALSE(ItemVisivel("mnuCNABrec"));
    frm_cnab& w = abre();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "CNAB");
    EXPECT_EQ(w.Label1->text(), "Cobrança Escritural CNAB 400");
    EXPECT_EQ(w.size(), QSize(567, 244));
    EXPECT_EQ(w.cmdProcessa->geometry(), QRect(480, 48, 73, 25));
    // No account is chosen on opening; the user has to pick one.
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    EXPECT_GE(w.cmbContas->findText("Fundo Deutsche Ag: 0002 C/C: 54321"), 0);
    // Accounts without an agency, or not meant for CNAB, are not offered.
    EXPECT_LT(w.cmbContas->findText("Sem Agencia", Qt::MatchStartsWith), 0);
    EXPECT_LT(w.cmbContas->findText("Fora do CNAB", Qt::MatchStartsWith), 0);
    EXPECT_TRUE(textosLogGeral(strConn()).contains("Menu mnuCNABrec_Click"));
    // The release of an Esc pressed in another window (which closed on the press and left
    // this one in front) is not this window's.
    w.txData->setText("01/06/2024");
    QTest::keyRelease(w.txData, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    // Its own Esc hides it; it stays loaded with what it showed.
    QTest::keyClick(w.txData, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(Janelas::carregada<frm_cnab>());
    // Opening again shows the same loaded window, with the typed date still in it.
    EXPECT_EQ(abre().txData->text(), "01/06/2024");
}

TEST_F(FrmCnabFundo, InFundModeWritesTheFundsFileAndShowsItsProgress) {
    frm_cnab& w = abre();
    prompter_.entradas.enqueue(QString("15"));
    // An empty path is a cancelled dialog. It brings the second message checked below and then the
    // dialog again, which takes the next path in the queue.
    prompter_.arquivos.enqueue(QString());  // cancelled first: the dialog comes again
    prompter_.arquivos.enqueue(nome());
    processa(w);
    EXPECT_EQ(w.txData->text(), "03/06/2024");
    EXPECT_EQ(w.txDatafim->text(), "28/06/2024");
    const QString caminho = nome() + ".txt";
    QFile esperado(servidor().raiz + "/cnab/tests/golden/fundo_deutsche.rem");
    ASSERT_TRUE(esperado.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so encoding and line ends count too.
    EXPECT_EQ(le(caminho), esperado.readAll());
    const QString tracos(34, '-');
    EXPECT_EQ(linhas(w), (QStringList{tracos, "Criando arquivo para Deutsche Bank", tracos, "HEADER COMPLETO",
                                      "TÍTULO 123456 - SACADO CNPJ AÇÚCAR LTDA",
                                      "TÍTULO 7788 - MARIA APARECIDA DOS SANTOS OLIVEIRA LIMA",
                                      "TÍTULO 106 - SACADO CNPJ AÇÚCAR LTDA", "CRIANDO ARQUIVO DE REMESSA ",
                                      "CRIADO ARQUIVO " + caminho}));
    // The notice at the start, and the complaint about the cancelled dialog.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Criando arquivo para Deutsche Bank");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Recebíveis");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Selecione um local para salvar o arquivo!");
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Deutsche Bank");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_EQ(prompter_.perguntasEntrada, QStringList{"Digite o sequencial para a conta"});
    // Every record is 400 characters followed by CR LF; the window stored nothing.
    const QStringList regs = DeCp1252(le(caminho)).split("\r\n");
    // Five records, each ended by CR LF, split into six pieces, the last one empty.
    EXPECT_EQ(regs.size(), 6);
    // CP1252 uses one byte per character, so 400 characters are also 400 bytes.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(regs[i].size(), 400);
    // The typed 15 goes into the file's run only; the account's own counter stays at 0.
    EXPECT_EQ(db::escalar(strConn(), "SELECT seq FROM contas WHERE conta_id = 26").toLongLong(), 0);
    if (const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS"); !pasta.isEmpty()) {
        QDir().mkpath(pasta);
        EXPECT_TRUE(w.grab().save(pasta + "/frm_cnab.png"));
    }
}

TEST_F(FrmCnabFundo, ThePeriodExcludesItsFirstDayAndIncludesItsLast) {
    frm_cnab& w = abre();
    // From 31/05 the title transferred on 03/06 goes too; up to 27/06 the one of 28/06 does not.
    const struct {
        const char* de;
        const char* ate;
        QStringList documentos;
    } casos[] = {
        {"310524", "28062024", {"123456", "NF20240001", "7788", "106"}},
        {"030624", "27062024", {"7788", "106"}},
    };
    // The same window serves both cases. The second expects only its own titles, so each run must
    // start with an empty progress list.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.de);
        // Answers are used up by a run, so each case queues its own number and path.
        prompter_.entradas.enqueue(QString("1"));
        prompter_.arquivos.enqueue(nome());
        processa(w, c.de, c.ate);
        QStringList documentos;
        // Cuts the document out of the progress line: "TÍTULO " has 7 characters, so "TÍTULO 7788
        // - MARIA" leaves "7788 - MARIA" and then "7788".
        for (const QString& l : linhas(w))
            if (l.startsWith("TÍTULO ")) documentos << l.mid(7).section(" - ", 0, 0);
        // Both lists are sorted as text, as the order of the titles is not what is tested here.
        documentos.sort();
        QStringList esperados = c.documentos;
        esperados.sort();
        EXPECT_EQ(documentos, esperados);
    }
}

TEST_F(FrmCnabFundo, RunsThatWriteNoFile) {
    frm_cnab& w = abre();
    // `linhasEnvio` tells how far a run got: 0 when it stopped before the heading, 3 when the two
    // dashed lines and the title between them were already written.
    const struct {
        const char* caso;
        std::function<void()> prepara;
        int linhasEnvio;
    } casos[] = {
        {"outside fund mode", [] { Recebiveis = false; }, 0},
        {"question cancelled", [this] { prompter_.entradas.enqueue(std::nullopt); }, 3},
        {"not a whole number", [this] { prompter_.entradas.enqueue(QString("1a")); }, 3},
        {"zero", [this] { prompter_.entradas.enqueue(QString("0")); }, 3},
        {"too long", [this] { prompter_.entradas.enqueue(QString("10000000")); }, 3},
        {"missing setting",
         [] { SaveStrings(HKEY_CURRENT_USER, "Software\\Quelvar\\CNAB487", {}, {"codigo_empresa"}); }, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // A leftover line from before: the counts below hold only if the run clears the list, even
        // when it then stops.
        w.lsEnvio->addItem("anterior");
        prompter_.mensagens.clear();
        // Runs just before the attempt, so that only this one condition is wrong.
        c.prepara();
        processa(w);
        // Puts back what the case may have changed: the mode here, and below the queues and the
        // setting, so that no case disturbs the next.
        Recebiveis = true;
        EXPECT_EQ(w.lsEnvio->count(), c.linhasEnvio);
        EXPECT_TRUE(QDir(dir_.path()).entryList(QDir::Files).isEmpty());
        prompter_.arquivos.clear();
        prompter_.entradas.clear();
        SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\CNAB487", "codigo_empresa", "12345678901234567890");
    }
    // The missing setting was named.
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    // Messages are emptied at the start of each case, so the last one belongs to the missing
    // setting, the last case.
    EXPECT_EQ(prompter_.mensagens.last().texto,
              "Arquivo não gerado.\r\nConfiguração Software\\Quelvar\\CNAB487\\codigo_empresa: ausente ou inválida: "
              "deve ter 20 dígitos");
    // No account or an empty date: nothing at all, the last lines stay.
    w.lsEnvio->addItem("anterior");
    // First no date with an account chosen, then a date with no account. Either way the click
    // returns before clearing the list.
    w.txData->clear();
    w.cmdProcessa->click();
    w.cmbContas->setCurrentIndex(-1);
    w.txData->setText("03/06/2024");
    w.cmdProcessa->click();
    EXPECT_EQ(linhas(w), QStringList{"anterior"});
}

}  // namespace
