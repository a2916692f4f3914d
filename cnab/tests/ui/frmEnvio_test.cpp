// The start form and the remittance wizard offscreen: the account list, the proposed
// number, typed dates, complete and incomplete runs, the summary, the rich-text copy and
// the printout.
#include "FrmAltera.h"
#include "banco.h"
#include "cnab_teste.h"
#include "frmEnvio.h"
#include "frmSplash.h"
#include "grade_textos.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QDir>
#include <QFocusEvent>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace quelvar::cnab::teste {
namespace {

// Drives the remittance wizard as a user would and compares the window, the written file and the
// stored remittance number. SetUp resets the numbers and opens a fresh window; preenche fills the
// first page, and a click on CmdProx1 runs the remittance. PrompterRoteiro records the messages
// and answers folder and file dialogs from a queue, an empty queue meaning cancel, while
// EncurtadorRoteiro answers the shorten prompts. The suite shares one database, and SetUp restores
// nothing but the numbers, so a test that changes other account data has to put it back.
class FrmEnvioTest : public CnabBanco {
protected:
    void SetUp() override {
        CnabBanco::SetUp();
        // An ASSERT that fails in the base SetUp leaves that function alone, so without this check
        // the window would be opened with no usable database.
        if (HasFatalFailure()) return;
        // Each test starts from the fixture's remittance numbers.
        db::executar(strConn(), "UPDATE contas SET seq = CASE conta_id WHEN 10 THEN 14 WHEN 12 THEN NULL WHEN 13 THEN 3 "
                                "WHEN 14 THEN 7 WHEN 15 THEN 5 WHEN 19 THEN 4 ELSE 0 END");
        // The window comes after the base SetUp has set strConnCnab and after the numbers are
        // reset, because it reads the accounts through that connection. The encurtador is in place
        // before a run can ask for a shorter text.
        w_ = std::make_unique<frmEnvio>();
        w_->encurtador = enc_.funcao();
        w_->Form_Load({});
        w_->show();
    }
    void TearDown() override {
        // The window goes first, while strConnCnab still holds the connection that the base class
        // clears.
        w_.reset();
        CnabBanco::TearDown();
    }
    // Stands for the user leaving a box, the moment at which a typed date is corrected. The event
    // is sent straight to the widget, so the test does not depend on the window having the real
    // focus.
    static void sai(QWidget* c) {
        QFocusEvent e(QEvent::FocusOut);
        QApplication::sendEvent(c, &e);
    }
    void escolhe(const QString& nome) {
        // Matched by its beginning, because the item goes on with agency and account. The name has
        // to be long enough to be unique: "BB Convenio 1" would find the first of three.
        const int i = w_->cmbContas->findText(nome, Qt::MatchStartsWith);
        // A failed ASSERT here ends this helper and not the test that called it.
        ASSERT_GE(i, 0) << nome.toStdString();
        w_->cmbContas->setCurrentIndex(i);
        sai(w_->cmbContas);
    }
    // Fills the first page with a valid run. The first date, 31/05/2024, is a Friday and stays;
    // the second, 30/06/2024, is a Sunday and moves to 01/07/2024. The typing dates, the protest
    // boxes and the extension are not touched, so a test that changes them resets them itself.
    void preenche(const QString& conta) {
        escolhe(conta);
        w_->txData->setText("310524");
        sai(w_->txData);
        w_->txDatafim->setText("30062024");
        sai(w_->txDatafim);
        // Queued before the click, because the click opens the folder dialog and takes its answer
        // from the queue.
        prompter_.arquivos.enqueue(dir_.path());
        w_->Command3->click();
        w_->txArquivo->setText("rem");
    }
    // Matches what preenche types: the name "rem" in the chosen folder, with the extension "txt"
    // the window starts with.
    QString arquivo() const { return dir_.filePath("rem.txt"); }
    qint64 seq(int conta) {
        // A NULL number reads as 0 here, so an account never numbered cannot be told from one
        // reset to 0.
        return db::escalar(strConn(), "SELECT seq FROM contas WHERE conta_id = ?", {conta}).toLongLong();
    }

    // The folder used last is kept in the settings: the test's own.
    quelvar::teste::PastasTeste pastas_;
    quelvar::teste::PrompterRoteiro prompter_;
    EncurtadorRoteiro enc_;
    QTemporaryDir dir_;
    // Declared last so that it is destroyed first: its encurtador holds a pointer to enc_, which
    // has to outlive the window.
    std::unique_ptr<frmEnvio> w_;
};

TEST_F(FrmEnvioTest, ListsTheCnabAccountsWithAgencyAndAccount) {
    // Pins the order as well as the texts: the accounts are listed by name, and the other tests
    // find theirs by these beginnings.
    QStringList itens;
    for (int i = 0; i < w_->cmbContas->count(); ++i) itens << w_->cmbContas->itemText(i);
    EXPECT_EQ(itens, (QStringList{"BB Convenio 10 Ag: 4321 C/C: 98765", "BB Convenio 11 Ag: 4321 C/C: 98765",
                                  "BB Convenio 12 Ag: 12345 C/C: 123456X", "Bradesco CEP Ag: 1234 C/C: 0012345",
                                  "Bradesco Cobranca Ag: 1234 C/C: 0012345", "Bradesco Vazia Ag: 1234 C/C: 0012345",
                                  "Caixa Economica Ag: 1 C/C: 2", "Itau Cobranca Ag: 1500 C/C: 123456"}));
    // No account is preselected, so the user has to choose one before a run.
    EXPECT_EQ(w_->cmbContas->currentIndex(), -1);
    EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w_->windowTitle(), "Envio de Arquivos");
    EXPECT_EQ(w_->grade->cabecalho(4), "Venc.");
    EXPECT_EQ(w_->txDias->text(), "0");
    EXPECT_EQ(w_->txExt->text(), "txt");
    escolhe("BB Convenio 10");  // never numbered: the first remittance
    EXPECT_EQ(w_->txSeq->text(), "1");
}

TEST_F(FrmEnvioTest, ACompletedRunStoresTheNumberAndTheNextVisitProposesTheFollowingOne) {
    preenche("Bradesco Cobranca");
    // SetUp stored 14 for account 10, and the proposal is one more. The stored number itself
    // changes once the run has completed.
    EXPECT_EQ(w_->txSeq->text(), "15");
    EXPECT_EQ(w_->txData->text(), "31/05/2024");
    EXPECT_EQ(w_->txDatafim->text(), "01/07/2024");  // a Sunday
    // The dialog's answer has no final "/"; the box adds it.
    EXPECT_EQ(w_->txPasta->text(), dir_.path() + "/");
    w_->CmdProx1->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Concluido!");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Finalizado");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(seq(10), 15);
    EXPECT_EQ(w_->SSTab1->currentIndex(), 1);
    EXPECT_EQ(w_->grade->linhas(), 10);  // 31/05 takes the title transferred that day
    // This is the scripted answer to the shorten prompt, which shows that the shortened name
    // reaches the grid. The report line checked below carries it too.
    EXPECT_EQ(w_->grade->texto(2, 2), "JOSE CARLOS PEREIRA");
    EXPECT_EQ(w_->grade->texto(0, 3), "R$ 1.234,56");
    // 14 records of 402 bytes make 5628: four records more than the ten titles in the grid. The
    // size would give away a lost record or a wrong line end.
    EXPECT_EQ(QFileInfo(arquivo()).size(), 14 * 402);
    EXPECT_TRUE(w_->txEnvio->toPlainText().contains("TÍTULO NF20240001 - JOSE CARLOS PEREIRA\n"));
    EXPECT_TRUE(w_->txEnvio->toPlainText().endsWith("CRIADO ARQUIVO " + arquivo() + "\n"));

    // The next visit proposes 16; a second run adds to the grid and the report.
    w_->SSTab1->setCurrentIndex(0);
    // Choosing the account again is what refreshes the proposal. Dates, folder and file name are
    // still those of the first run.
    escolhe("Bradesco Cobranca");
    EXPECT_EQ(w_->txSeq->text(), "16");
    w_->CmdProx1->click();
    EXPECT_EQ(seq(10), 16);
    EXPECT_EQ(w_->grade->linhas(), 20);
    EXPECT_EQ(w_->txEnvio->toPlainText().count("CRIADO ARQUIVO"), 2);
}

TEST_F(FrmEnvioTest, IncompleteInputSaysWhatIsMissingAndWritesNothing) {
    // Each case spoils one entry of an otherwise valid form. The limits show in the values: a
    // remittance number of eight digits is refused, and so are protest days of three digits.
    const struct {
        const char* caso;
        std::function<void(frmEnvio&)> muda;
        QString mensagem;
    } casos[] = {
        {"no first date", [](frmEnvio& w) { w.txData->clear(); }, kMsgFaltaDataTransferencia},
        {"no date", [](frmEnvio& w) { w.txDatafim->setText("31/02/2024"); }, kMsgFaltaDataTransferencia},
        {"typing date not a date", [](frmEnvio& w) { w.TXop->setText("32/01/2024"); }, kMsgDataDigitacaoInvalida },
        {"number 0", [](frmEnvio& w) { w.txSeq->setText("0"); }, kMsgFaltaSequencial},
        {"number not whole", [](frmEnvio& w) { w.txSeq->setText("15x"); }, kMsgFaltaSequencial},
        {"number too long", [](frmEnvio& w) { w.txSeq->setText("10000000"); }, kMsgFaltaSequencial},
        {"no folder", [](frmEnvio& w) { w.txPasta->clear(); }, kMsgFaltaPasta},
        {"blank folder", [](frmEnvio& w) { w.txPasta->setText("  "); }, kMsgFaltaPasta},
        {"missing folder", [this](frmEnvio& w) { w.txPasta->setText(dir_.filePath("nao-existe")); },
         kMsgPastaInexistente.arg(dir_.filePath("nao-existe"))},
        {"relative folder", [](frmEnvio& w) { w.txPasta->setText("envios"); }, kMsgPastaInexistente.arg("envios")},
        {"a file, not a folder", [this](frmEnvio& w) {
             // The path exists but is no folder, so a check for mere existence would let it
             // through. The file is named "arquivo", not "rem.txt", and so does not disturb the
             // later check that no remittance was written.
             QFile f(dir_.filePath("arquivo"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             w.txPasta->setText(f.fileName());
         }, kMsgPastaInexistente.arg(dir_.filePath("arquivo"))},
        {"no file name", [](frmEnvio& w) { w.txArquivo->clear(); }, kMsgFaltaNomeArquivo},
        {"no extension", [](frmEnvio& w) { w.txExt->clear(); }, kMsgFaltaExtensao},
        {"protest days", [](frmEnvio& w) {
             w.ckProtesto->setChecked(true);
             w.txDias->setText("100");
         }, kMsgFaltaDiasProtesto},
        {"no account", [](frmEnvio& w) { w.cmbContas->setCurrentIndex(-1); }, kMsgSelecioneConta},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        prompter_.mensagens.clear();
        // The form is made valid again before each case, so one case cannot hide behind the fault
        // of the one before. The four boxes that preenche leaves alone are reset by hand below.
        preenche("Bradesco Cobranca");
        w_->TXop->clear();
        w_->ckProtesto->setChecked(false);
        w_->txDias->setText("0");
        w_->txExt->setText("txt");
        c.muda(*w_);
        w_->CmdProx1->click();
        // One message per attempt: the run stops at the first entry that is missing and does not
        // list others.
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem);
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
        EXPECT_FALSE(QFile::exists(arquivo()));
        // The number SetUp stored; a refused run must not use one up.
        EXPECT_EQ(seq(10), 14);
        EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
    }
}

// The texts of a missing folder.
TEST(FrmEnvioTextos, AMissingFolderIsNamedAndTheBoxOrTheButtonOffered) {
    // The other tests compare messages with these constants, so a changed wording would pass
    // there. Here the texts are written out.
    EXPECT_EQ(kMsgFaltaPasta,
              "Informe a pasta onde o arquivo de envio será salvo: digite-a ou escolha-a no botão \"...\".");
    EXPECT_EQ(kMsgPastaInexistente.arg("/tmp/x"),
              "A pasta \"/tmp/x\" não existe: digite o caminho completo de uma pasta existente ou escolha-a no "
              "botão \"...\".");
}

// A folder typed in the box, without its final "/", is where the file goes; one that is
// not there is named, the box keeps the focus, and nothing is written.
TEST_F(FrmEnvioTest, AFolderTypedInTheBoxIsUsedAndAMissingOneIsNamed) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("envios"));
    preenche("Bradesco Cobranca");
    w_->txPasta->clear();
    // Typed key by key and without leaving the box, so the folder has to be checked at the click
    // and not just on focus-out.
    QTest::keyClicks(w_->txPasta, dir_.filePath("faltando"));
    w_->CmdProx1->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kMsgPastaInexistente.arg(dir_.filePath("faltando")));
    // Asks the window for its own focus child, which also works when the window is not the active
    // one.
    EXPECT_EQ(w_->focusWidget(), w_->txPasta);
    EXPECT_EQ(seq(10), 14);
    // The listing is limited to files, so the folder "envios" made above does not count.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList());

    prompter_.mensagens.clear();
    // With the old path selected, the keys replace it instead of adding to it.
    w_->txPasta->selectAll();
    QTest::keyClicks(w_->txPasta, dir_.filePath("envios"));
    w_->CmdProx1->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Concluido!");
    // The path was typed without its final "/", so this also proves that folder and name are
    // joined with one.
    EXPECT_EQ(QFileInfo(dir_.filePath("envios/rem.txt")).size(), 14 * 402);
    EXPECT_EQ(seq(10), 15);
    EXPECT_TRUE(w_->txEnvio->toPlainText().endsWith("CRIADO ARQUIVO " + dir_.filePath("envios/rem.txt") + "\n"));
}

// The folder dialog opens at the box's folder when it holds one, else at the folder used
// last (chosen there or typed for a remittance, on this visit or an earlier one), else at
// the user's home.
TEST_F(FrmEnvioTest, TheFolderDialogOpensAtTheBoxsFolderElseAtTheFolderUsedLast) {
    // Three folders, so that each source is recognisable in the result: "a" is chosen in the
    // dialog, "b" is merely typed, and "c" is typed and then used for a remittance.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("a"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("b"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("c"));
    w_->Command3->click();  // nothing used yet; cancelled
    prompter_.arquivos.enqueue(dir_.filePath("a"));
    w_->Command3->click();
    EXPECT_EQ(w_->txPasta->text(), dir_.filePath("a") + "/");
    w_->txPasta->setText(dir_.filePath("b"));
    w_->Command3->click();  // the box's folder; cancelled
    w_->txPasta->clear();
    w_->Command3->click();  // the folder chosen last
    w_->txPasta->setText(dir_.filePath("nao-existe"));
    w_->Command3->click();  // a box's folder that is not there: the folder chosen last
    // One entry per click, in order. After "b" was typed and the dialog cancelled, the fourth
    // opening goes back to "a": a folder that is typed but not used does not become the one used
    // last.
    EXPECT_EQ(prompter_.pastasIniciais,
              (QStringList{QDir::homePath(), QDir::homePath(), dir_.filePath("b"), dir_.filePath("a"), dir_.filePath("a")}));

    // A remittance written to a typed folder: the next visit's dialog opens there.
    escolhe("Bradesco Cobranca");
    w_->txData->setText("310524");
    sai(w_->txData);
    w_->txDatafim->setText("30062024");
    sai(w_->txDatafim);
    w_->txPasta->setText(dir_.filePath("c"));
    w_->txArquivo->setText("rem");
    w_->CmdProx1->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Concluido!");
    // A new window stands for the next visit, so the folder has to come from the stored settings
    // and not from the old object. It gets no encurtador, since no remittance is run on it.
    w_ = std::make_unique<frmEnvio>();
    w_->Form_Load({});
    w_->show();
    // Drops the five openings recorded above, so that the list compared next holds just the new
    // window's.
    prompter_.pastasIniciais.clear();
    w_->Command3->click();
    EXPECT_EQ(prompter_.pastasIniciais, QStringList{dir_.filePath("c")});
}

// The account deleted on another workstation after the list was filled: said, nothing written.
TEST_F(FrmEnvioTest, AnAccountDeletedMeanwhileIsNamedAndNothingIsWritten) {
    preenche("Bradesco Cobranca");
    // Moved away rather than deleted: the suite's other tests keep the account.
    db::executar(strConn(), "UPDATE contas SET conta_id = 9010 WHERE conta_id = 10");
    // The list was filled before the account moved, so the window still offers it and the run has
    // to notice. The account is put back straight after the click, before an ASSERT could leave
    // the test and take it from the rest of the suite.
    w_->CmdProx1->click();
    db::executar(strConn(), "UPDATE contas SET conta_id = 10 WHERE conta_id = 9010");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "A conta escolhida não foi encontrada: o arquivo de remessa não foi gerado.");
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
}

// An account with no title in the dates: no file (not even header and trailer), no
// "Concluido!", and the account's number stays for the next remittance.
TEST_F(FrmEnvioTest, ARunThatMatchesNoTitleWritesNoFileAndKeepsTheNumber) {
    // SetUp gives account 18 the number 0 through its ELSE branch, so a number used up by mistake
    // would show as 1.
    const qint64 antes = seq(18);
    preenche("Bradesco Vazia");
    w_->CmdProx1->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto,
              "Nenhum título da conta atende às datas informadas: o arquivo de remessa não foi gerado.");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    EXPECT_FALSE(QFile::exists(arquivo()));
    EXPECT_EQ(seq(18), antes);
    // Grid and report stay empty and the first page stays in front, so the user can correct the
    // dates and try again.
    EXPECT_EQ(w_->grade->linhas(), 0);
    EXPECT_TRUE(w_->txEnvio->toPlainText().isEmpty());
    EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
}

TEST_F(FrmEnvioTest, AnUnservedBankOrARefusedTitleLeavesNumberAndFile) {
    // Two kinds of stop share this table: a bank the program does not serve, and a title whose
    // data does not fit the layout, here a CEP of nine digits where eight are allowed. The BB
    // accounts are not treated alike: 11 is refused here, while the picture test gets eight titles
    // from 12.
    const struct {
        const char* conta;
        int id;
        const char* mensagem;
        const char* titulo;
    } casos[] = {
        {"Caixa Economica", 14, "Banco nao Suportado pelo sistema.", "Atencao"},
        {"BB Convenio 11", 15, "Banco nao Suportado pelo sistema.", "Atencao"},
        {"Bradesco CEP", 19,
         "Arquivo não gerado.\r\nTítulo 901: CEP do sacado não cabe em 8 dígitos: 123456789", "Atenção"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.conta);
        // The cases share one window and one prompter, so the messages are cleared before each; a
        // grid row left by one case would show in the next.
        prompter_.mensagens.clear();
        const qint64 antes = seq(c.id);
        preenche(c.conta);
        w_->CmdProx1->click();
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[0].titulo, QString::fromUtf8(c.titulo));
        // A refusal carries the critical icon, while an incomplete form gets the exclamation mark.
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(seq(c.id), antes);
        EXPECT_FALSE(QFile::exists(arquivo()));
        // One refused title stops the whole file, so no row is shown as if it had been sent.
        EXPECT_EQ(w_->grade->linhas(), 0);
        EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
    }
}

// An account whose CNAB settings were never filled: the message names the setting and
// where it is typed, and nothing is written.
TEST_F(FrmEnvioTest, EmptyCnabSettingsAreNamedWithWhereToFillThem) {
    // Four settings are emptied but a single one is named in the message, the agreement, so the
    // user is led through them one at a time.
    db::executar(strConn(), "UPDATE contas SET convenio = '', cnab_empresa = '', cnab_cnpj = '', cnab_banco = '' "
                            "WHERE conta_id = 19");
    const qint64 antes = seq(19);
    preenche("Bradesco CEP");
    w_->CmdProx1->click();
    // The settings are restored before the first ASSERT, because SetUp does not reset them. The
    // refused-title test uses the same account and would otherwise stop at the empty agreement
    // instead of the CEP.
    db::executar(strConn(), "UPDATE contas SET convenio = '4567890', cnab_empresa = 'QUELVAR FOMENTO MERCANTIL LTDA', "
                            "cnab_cnpj = '12345678000195', cnab_banco = 'BRADESCO' WHERE conta_id = 19");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto,
              "Arquivo não gerado.\r\nConta: convênio em branco. Preencha o campo \"Convênio\" em Caixa › Minhas "
              "Contas Correntes, aba CNAB.");
    EXPECT_EQ(seq(19), antes);
    EXPECT_FALSE(QFile::exists(arquivo()));
}

TEST_F(FrmEnvioTest, TypedDatesMoveOffTheWeekend) {
    // 15/06/2024 is a Saturday, so it moves two days to Monday the 17th.
    w_->txData->setText("150624");
    sai(w_->txData);
    EXPECT_EQ(w_->txData->text(), "17/06/2024");
    // Text that is no date stays as typed, for the user to correct, and is not cleared.
    w_->TXopFim->setText("abc");
    sai(w_->TXopFim);
    EXPECT_EQ(w_->TXopFim->text(), "abc");
    prompter_.arquivos.enqueue("/");  // the root keeps its one "/"
    w_->Command3->click();
    EXPECT_EQ(w_->txPasta->text(), "/");
    w_->Command3->click();  // cancelled: unchanged
    EXPECT_EQ(w_->txPasta->text(), "/");
}

// The report box after a summary of three rows.
void resumoDeTres(frmEnvio& w) {
    // The amounts are written in three ways, whole, with a decimal comma and with a thousands
    // point, so that the total has to understand them all.
    w.grade->adiciona({"1", "A1", "X", "100", "01/07/2024"}, 1);
    w.grade->adiciona({"2", "B2", "Y", "250,50", "02/07/2024"}, 2);
    w.grade->adiciona({"3", "C3", "Z", "1.000", "03/07/2024"}, 3);
    w.Command1->click();
}

TEST_F(FrmEnvioTest, TheSummaryCountsAndTotalsTheGrid) {
    resumoDeTres(*w_);
    const QString tracos(42, '-');
    // The rows leave out column 2, the name. The total is 100 + 250,50 + 1000 = 1350,50; reading
    // the point in "1.000" as a decimal mark would give 351,50.
    EXPECT_EQ(w_->txEnvio->toPlainText(),
              tracos + "\nTítulos Enviados\n" + tracos +
                  "\n1 - A1 - 100 - 01/07/2024 - \n2 - B2 - 250,50 - 02/07/2024 - \n3 - C3 - 1.000 - 03/07/2024 - \n\n" +
                  tracos + "\nTOTAL DE 3 TÍTULOS ENVIADOS NO VALOR DE R$ 1.350,50\n" + tracos + "\n");
    EXPECT_EQ(w_->SSTab1->currentIndex(), 2);
}

TEST_F(FrmEnvioTest, SavesTheReportAsRichText) {
    resumoDeTres(*w_);
    prompter_.arquivos.enqueue(dir_.filePath("envio.rtf"));
    w_->Command2->click();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Compared byte by byte. A file that cannot be read gives an empty array from le but a
    // "(missing ...)" text from golden, so two absent files do not pass as equal.
    EXPECT_EQ(le(dir_.filePath("envio.rtf")), golden("envio.rtf"));
    w_->Command2->click();  // cancelled
    // The first, successful save gave no message, so the one counted here comes from the cancelled
    // dialog.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Selecione um local para salvar o arquivo");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
}

// Reads the text of one page through the external pdftotext: -f and -l name the same page, and "-"
// sends the result to standard output. If the program cannot be started, the text is empty.
QString textoPdf(const QString& pdf, int pagina) {
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(pagina), "-l", QString::number(pagina), pdf, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(FrmEnvioTest, PrintsPageByPageWithNumbersOnAllButTheLast) {
    QStringList linhas;
    // Enough lines for three pages, and numbered, so that the first and the last can be looked for
    // on their own pages.
    for (int i = 1; i <= 150; ++i) linhas << QStringLiteral("Linha %1 do relatorio").arg(i);
    w_->txEnvio->setPlainText(linhas.join('\n'));
    const QString pdf = dir_.filePath("caixa.pdf");
    QPrinter impressora(QPrinter::HighResolution);
    // Printing to a PDF lets the pages be read back. The size is fixed to A4 because the count of
    // three depends on it.
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(w_->Imprime(impressora));
    QProcess info;
    info.start("pdfinfo", {pdf});
    info.waitForFinished();
    // The newline after the digit keeps the pattern from matching a count such as 30.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+3\\n")));
    const QString p1 = textoPdf(pdf, 1), p2 = textoPdf(pdf, 2), p3 = textoPdf(pdf, 3);
    // The number has to be the first text on the page, above the lines of the report.
    EXPECT_TRUE(p1.trimmed().startsWith("- 1 -")) << p1.left(200).toStdString();
    EXPECT_TRUE(p1.contains("Linha 1 do relatorio"));
    EXPECT_TRUE(p2.trimmed().startsWith("- 2 -")) << p2.left(200).toStdString();
    EXPECT_TRUE(p3.contains("Linha 150 do relatorio"));
    EXPECT_FALSE(p3.contains("- 3 -"));
    // An empty box: one page, no number.
    w_->txEnvio->clear();
    QPrinter vazia(QPrinter::HighResolution);
    vazia.setOutputFormat(QPrinter::PdfFormat);
    vazia.setOutputFileName(dir_.filePath("vazia.pdf"));
    ASSERT_TRUE(w_->Imprime(vazia));
    info.start("pdfinfo", {dir_.filePath("vazia.pdf")});
    info.waitForFinished();
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));
    // A single page is also the last one, so the rule that the last page has no number covers it.
    EXPECT_FALSE(textoPdf(dir_.filePath("vazia.pdf"), 1).contains("- 1 -"));
}

TEST_F(FrmEnvioTest, TheStartFormOpensTheWizard) {
    frmSplash s({});
    s.show();
    EXPECT_EQ(s.windowTitle(), " CNAB");
    EXPECT_TRUE(s.optEnviar->isChecked());
    EXPECT_TRUE(s.optReceber->isEnabled());
    EXPECT_TRUE(s.optTestar->isEnabled());
    EXPECT_EQ(s.Ir->text(), "Ir");
    // Pictures are extra: the checks before and after this block run whether or not the variable
    // is set.
    if (const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS"); !pasta.isEmpty()) {
        QDir().mkpath(pasta);
        EXPECT_TRUE(s.grab().save(pasta + "/frmSplash.png"));
    }
    // Opening the wizard hides the start form, and envio() then gives access to the new window.
    ASSERT_TRUE(s.Ir_Click());
    EXPECT_FALSE(s.isVisible());
    ASSERT_NE(s.envio(), nullptr);
    EXPECT_TRUE(s.envio()->isVisible());
    // The same eight accounts as in the list test, although Form_Load is not called here: the
    // start form has already loaded the wizard.
    EXPECT_EQ(s.envio()->cmbContas->count(), 8);
    // Deleted here, while the connection string that TearDown clears is still set.
    delete s.envio();
}

// Pictures of the windows when QUELVAR_CAPTURAS names a folder.
TEST_F(FrmEnvioTest, Capturas) {
    const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
    // The run and its checks take place even without the variable, so this test also covers an
    // account whose stored number is NULL.
    preenche("BB Convenio 12");
    w_->CmdProx1->click();
    ASSERT_EQ(w_->grade->linhas(), 8);
    w_->Command1->click();
    EXPECT_EQ(w_->SSTab1->currentIndex(), 2);
    if (pasta.isEmpty()) return;
    QDir().mkpath(pasta);
    // grab() paints the window as it stands, so each page has to be brought to the front before
    // its picture.
    w_->SSTab1->setCurrentIndex(0);
    EXPECT_TRUE(w_->grab().save(pasta + "/frmEnvio_dados.png"));
    w_->SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(w_->grab().save(pasta + "/frmEnvio_titulos.png"));
    w_->SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(w_->grab().save(pasta + "/frmEnvio_relatorio.png"));
    // The name has 41 characters, one over the limit of 40, so the picture shows the dialog in its
    // warning state.
    FrmAltera f(40, "Alterar nome do Sacado", "JOSE CARLOS PEREIRA DA SILVA E FILHOS MEI");
    f.show();
    EXPECT_TRUE(f.grab().save(pasta + "/FrmAltera.png"));
}

}  // namespace
}  // namespace quelvar::cnab::teste
