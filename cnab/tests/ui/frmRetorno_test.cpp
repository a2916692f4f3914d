// The return wizard and the file viewer offscreen, reached from the start form: pages and
// buttons, the walk through a Bradesco return, messages without an account or with an
// unknown bank, the report, its proposed file name, "Concluir" once (and again after a
// failure), and the viewer's line and cut. With QUELVAR_CAPTURAS naming a folder, the
// wizard on "Pagos" and "Relatorio" and the viewer are saved there as pictures.
#include "banco.h"
#include "cnab_teste.h"
#include "estacao_teste.h"
#include "estado.h"
#include "frmLeitor.h"
#include "frmRetorno.h"
#include "frmSplash.h"
#include "grade_textos.h"
#include "prompter_roteiro.h"

#include <QKeyEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace quelvar::cnab::teste_janela_retorno {
namespace {

// Records the file name each save dialog proposes.
class PrompterPropostas : public quelvar::teste::PrompterRoteiro {
public:
    // One entry for each save dialog, cancelled ones included, because the proposal is noted
    // before the scripted answer is taken.
    QStringList propostas;
    // The proposed name arrives in the second argument, so that is the one recorded. The answer
    // still comes from the base class, which keeps the queue of file names in charge of whether
    // the dialog is accepted.
    QString salvarArquivo(const QString& t, const QString& pasta, const QString& f) override {
        propostas << pasta;
        return PrompterRoteiro::salvarArquivo(t, pasta, f);
    }
};

// Does nothing when the variable is unset, so ordinary runs do not pay for the wait. Raising the
// window, processing events and waiting 200 ms let pending painting finish before the grab. A
// picture that cannot be saved fails the test but does not stop it.
void capturaJanela(QWidget* w, const char* nome) {
    const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
    if (pasta.isEmpty()) return;
    w->raise();
    QCoreApplication::processEvents();
    QTest::qWait(200);
    EXPECT_TRUE(w->grab().save(pasta + QLatin1Char('/') + QLatin1String(nome))) << nome;
}

QString retorno(const QString& raiz, const char* nome) { return raiz + "/cnab/tests/retornos/" + QLatin1String(nome); }

// Each test gets a fresh database and a loaded, visible wizard. Dialog answers are queued in
// prompter_ before the click that needs them, and the messages shown are read back from it
// afterwards.
class FrmRetornoTest : public teste::CnabBanco {
protected:
    // The database is rebuilt from the three scripts before the base class sets itself up, and the
    // wizard is loaded last because its account list is filled by Form_Load.
    void SetUp() override {
        recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/cnab.sql"});
        CnabBanco::SetUp();
        // The qualified name is the program's global connection string; the bare strConn() is the
        // fixture's own method, which hides it here. It is set before the window is created and
        // loaded.
        quelvar::strConn = strConn();
        w_ = std::make_unique<frmRetorno>();
        w_->Form_Load({});
        w_->show();
    }
    // The window goes first, so it is gone before the connection string is cleared and the base
    // class tears down.
    void TearDown() override {
        w_.reset();
        quelvar::strConn.clear();
        CnabBanco::TearDown();
    }
    // The file name has to be queued before the click, because the dialog is answered from the
    // queue while the click is being handled. It takes names from the sample folder; tests with
    // files of their own queue the path themselves.
    void abre(const char* nome) {
        prompter_.arquivos.enqueue(retorno(servidor().raiz, nome));
        w_->cmdAbrir->click();
    }
    // Matches the start of the item, since the list shows agency and account number after the
    // name. The ASSERT leaves just this helper, so after a miss the test itself goes on with the
    // selection unchanged.
    void escolhe(const QString& conta) {
        const int i = w_->cmbContas->findText(conta, Qt::MatchStartsWith);
        ASSERT_GE(i, 0);
        w_->cmbContas->setCurrentIndex(i);
    }
    // Reads the column from the top row down, so one comparison checks the number of rows, their
    // order and their text.
    static QStringList coluna(const GradeTextos* g, int c) {
        QStringList r;
        for (int i = 0; i < g->linhas(); ++i) r << g->texto(i, c);
        return r;
    }
    // Its messages pile up over a test. That is why the tests either clear them before the step
    // they count or look at the last one.
    PrompterPropostas prompter_;
    // Held by pointer so that a test can swap in a new window after changing the accounts. On such
    // an assignment the new window is constructed before the old one is destroyed.
    std::unique_ptr<frmRetorno> w_;
};

TEST_F(FrmRetornoTest, PagesButtonsAndHeaders) {
    EXPECT_EQ(w_->windowTitle(), "Retorno do CNAB");
    EXPECT_FALSE(w_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w_->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(w_->minimumSize(), w_->maximumSize());
    QStringList abas;
    for (int i = 0; i < w_->SSTab1->count(); ++i) abas << w_->SSTab1->tabText(i);
    EXPECT_EQ(abas, (QStringList{"Abrir Arquivo", "Titulos", "Vinculacao", "Orfanato", "Pagos", "Enviados",
                                 "Ignorados", "Relatorio"}));
    for (QPushButton* b : {w_->CmdProx1, w_->CmdProx2, w_->CmdProx3, w_->cmdprox4, w_->cmdprox5, w_->cmdprox6,
                           w_->cmdprox7})
        EXPECT_EQ(b->text(), "Proximo");
    EXPECT_EQ(w_->cmdAbrir->text(), "Abrir");
    EXPECT_EQ(w_->cmdPrint->text(), "Imprimir");
    EXPECT_EQ(w_->Command2->text(), "Salvar como...");
    EXPECT_EQ(w_->cmdConcluir->text(), "Concluir");
    EXPECT_TRUE(w_->txArquiv->isReadOnly());
    // Columns count from 0, so with 14 of them "Cobranca" at 13 is the last one, as "Data
    // Pagamento" at 8 is the last of 9 in gradePay.
    EXPECT_EQ(w_->grade1->colunas(), 14);
    EXPECT_EQ(w_->grade1->cabecalho(13), "Cobranca");
    EXPECT_EQ(w_->grade2->cabecalho(5), "Status");
    EXPECT_EQ(w_->gradePay->colunas(), 9);
    EXPECT_EQ(w_->gradePay->cabecalho(8), "Data Pagamento");
    EXPECT_EQ(w_->gradeIgn->cabecalho(5), "Motivo");
    // The captions do not move the pages.
    QTabBar* barra = w_->SSTab1->tabBar();
    QTest::mouseClick(barra, Qt::LeftButton, {}, barra->tabRect(4).center());
    EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
}

TEST_F(FrmRetornoTest, WalksABradescoReturnAndConcludesOnce) {
    // The clock is fixed because the proposed report name carries the day: 12 March 2007 gives
    // "Retorno 12-03-2007".
    relogio_.definir(QDateTime(QDate(2007, 3, 12), QTime(10, 0)));
    abre("bradesco.ret");
    EXPECT_TRUE(w_->txArquiv->text().endsWith("bradesco.ret"));
    // Stops the test here if the header list is short, since the next line reads item 3 of it.
    ASSERT_EQ(w_->lsHeader->count(), 7);
    EXPECT_EQ(w_->lsHeader->item(3)->text(), "CMP: 237");
    escolhe("Bradesco Cobranca");
    w_->CmdProx1->click();
    EXPECT_EQ(w_->SSTab1->currentIndex(), 1);
    // The file has 11 lines; without the header and the closing line, 9 title records remain.
    EXPECT_EQ(w_->grade1->linhas(), 9);
    EXPECT_EQ(w_->grade1->texto(0, 0), "0000000000000000000000101");
    EXPECT_EQ(w_->grade1->texto(7, 13), "24 - CEP Irregular");
    w_->CmdProx2->click();
    EXPECT_EQ(w_->SSTab1->currentIndex(), 2);
    // Nine rows, one for each record. The single "Ignorado" agrees with the one number on the
    // ignored page further down.
    EXPECT_EQ(coluna(w_->grade2, 5),
              (QStringList{"OK", "OK", "OK", "OK", "OK", "OK", "OK", "OK", "Ignorado"}));
    EXPECT_EQ(w_->grade2->texto(2, 1), "NF-2024/000123");  // the stored document
    w_->CmdProx3->click();
    // Two titles are orphans although just one row of the previous page was not "OK": being an
    // orphan does not show in the status column.
    EXPECT_EQ(coluna(w_->gradeOrf, 0), (QStringList{"0000000000000000000000102", "0000000000000000000000108"}));
    w_->cmdprox4->click();
    EXPECT_EQ(w_->SSTab1->currentIndex(), 4);
    EXPECT_EQ(coluna(w_->gradePay, 8), (QStringList{"05/03/2007", "07/03/2007"}));
    capturaJanela(w_.get(), "frmRetorno_pagos.png");
    w_->cmdprox5->click();
    EXPECT_EQ(coluna(w_->gradeEnv, 2), (QStringList{"12345678901"}));
    w_->cmdprox6->click();
    EXPECT_EQ(coluna(w_->gradeIgn, 0), (QStringList{"0000000000000000000999999"}));
    w_->cmdprox7->click();
    EXPECT_EQ(w_->SSTab1->currentIndex(), 7);
    // The report is checked by line position. value() gives an empty string past the end, so a
    // report that is too short fails the comparison instead of reading out of range.
    const QStringList relatorio = w_->TxRelat->toPlainText().split(u'\n');
    EXPECT_EQ(relatorio.value(4), " Valor Dos Titulos Pagos: R$ 1.300,00");
    EXPECT_EQ(relatorio.value(6), " Valor Dos Titulos Ignorados: R$ 7,77");
    EXPECT_TRUE(relatorio.contains(
        "0000000000000000000000104 - 55 - R$ 300,00 - 20/07/2024 - 06 - Liquidacao Normal"));
    capturaJanela(w_.get(), "frmRetorno_relatorio.png");

    // Saving proposes the day's name; a cancelled dialog does nothing.
    QTemporaryDir dir;
    // One answer for two clicks: the first saves the report, the second finds the queue empty and
    // counts as cancelled. Both still leave a proposal, and neither shows a message.
    prompter_.arquivos.enqueue(dir.filePath("rel.rtf"));
    w_->Command2->click();
    w_->Command2->click();
    EXPECT_EQ(prompter_.propostas, (QStringList{"Retorno 12-03-2007", "Retorno 12-03-2007"}));
    EXPECT_TRUE(QFile::exists(dir.filePath("rel.rtf")));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    // After a successful conclusion the button is disabled, which keeps the same file from being
    // applied a second time from this window.
    w_->cmdConcluir->click();
    EXPECT_FALSE(w_->cmdConcluir->isEnabled());
    // The two settled titles are the two rows seen on the paid page.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM digitacao WHERE baixado = 5 AND tipo_baixa = 5").toInt(), 2);
    // Three entries stand against two settled titles, so this count cannot be derived from the one
    // above.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas WHERE cnab = 1 AND conta_id = 10").toInt(), 3);
}

TEST_F(FrmRetornoTest, WithoutAnAccountOrWithAnUnknownBank) {
    abre("bradesco.ret");
    w_->CmdProx1->click();
    // Opening the file has not selected an account, and exactly one message results. ASSERT is
    // needed because the next lines read element 0.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Selecione uma Conta Corrente!");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Selecionar Conta");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
    EXPECT_EQ(w_->grade1->linhas(), 0);

    // No file: bank 0.
    w_ = std::make_unique<frmRetorno>();
    // The replaced window loads its list again, but the messages of the first part stay in
    // prompter_, hence last() from here on.
    w_->Form_Load({});
    // With an account selected the check gets past the account and reaches the bank, which is what
    // this part is about.
    escolhe("Bradesco Cobranca");
    w_->CmdProx1->click();
    EXPECT_EQ(prompter_.mensagens.last().texto, "Banco nao Suportado pelo sistema.");
    EXPECT_EQ(prompter_.mensagens.last().titulo, "Atencao");

    // No CNAB account with agency and account number: the list is empty.
    db::executar(strConn(), "UPDATE contas SET cc = '' WHERE cnab = 1");
    // The list is filled when the form loads, so the change to the accounts needs a new window to
    // show.
    w_ = std::make_unique<frmRetorno>();
    w_->Form_Load({});
    EXPECT_EQ(w_->cmbContas->count(), 0);
    abre("itau.ret");
    w_->CmdProx1->click();
    EXPECT_EQ(prompter_.mensagens.last().texto, "Selecione uma Conta Corrente!");
    // Concluding asks for the account by itself, even when the pages were never walked.
    w_->cmdConcluir->click();
    EXPECT_EQ(prompter_.mensagens.last().texto, "Selecione uma Conta Corrente!");
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM cnab").toInt(), 0);
}

// An empty file, a header alone and random bytes are named for what they are, not as a
// bank the program does not know; the wizard stays on its first page with no record read.
TEST_F(FrmRetornoTest, AFileWithoutRecordsIsNamedAndNothingIsRead) {
    QFile bradesco(retorno(servidor().raiz, "bradesco.ret"));
    ASSERT_TRUE(bradesco.open(QIODevice::ReadOnly));
    const QByteArray cabecalho = bradesco.readLine();
    QByteArray aleatorio(64 * 1024, Qt::Uninitialized);
    // The bytes are the same on every run: 13, then (7919 + 13) % 251 = 151, and so on, repeating
    // after 251 bytes. Values run from 0 to 250, so line feeds and NUL bytes occur among them.
    for (qsizetype i = 0; i < aleatorio.size(); ++i) aleatorio[i] = static_cast<char>((i * 7919 + 13) % 251);
    const struct {
        const char* nome;
        QByteArray bytes;
        QString mensagem;
    } casos[] = {
        {"vazio.ret", {}, kMsgRetornoSemRegistros},
        {"cabecalho.ret", cabecalho, kMsgRetornoSemRegistros},
        {"aleatorio.ret", aleatorio, kMsgNaoERetorno},
    };
    QTemporaryDir dir;
    // Selected once for the three cases. The selection has to survive opening another file,
    // otherwise the message would ask for an account instead of describing the file.
    escolhe("Bradesco Cobranca");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile f(dir.filePath(QLatin1String(c.nome)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before the wizard opens it, so that the buffered bytes are on disk.
        f.close();
        prompter_.mensagens.clear();
        prompter_.arquivos.enqueue(f.fileName());
        w_->cmdAbrir->click();
        w_->CmdProx1->click();
        // One message for the two clicks together, opening and advancing.
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem);
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atencao");
        EXPECT_EQ(w_->SSTab1->currentIndex(), 0);
        EXPECT_EQ(w_->grade1->linhas(), 0);
    }
}

// A Bradesco file concluded with the Itaú account: refused with both banks named, nothing
// written, the button kept; an account without a bank number is asked for, and "No" says
// nothing more.
TEST_F(FrmRetornoTest, AReturnOfAnotherBankIsRefusedAndAnAccountWithoutNumberAsked) {
    abre("bradesco.ret");
    escolhe("Itau Cobranca");
    // The walk through the pages is possible with an account of the wrong bank; the refusal comes
    // at "Concluir".
    for (QPushButton* b : {w_->CmdProx1, w_->CmdProx2, w_->CmdProx3, w_->cmdprox4, w_->cmdprox5, w_->cmdprox6,
                           w_->cmdprox7})
        b->click();
    // Drops whatever the walk may have shown, so that the count below covers the conclusion alone.
    prompter_.mensagens.clear();
    w_->cmdConcluir->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "O arquivo de retorno é do banco 237 (BRADESCO) e a conta escolhida é do "
                                            "banco 341 (Itau): o retorno não foi aplicado.");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_TRUE(w_->cmdConcluir->isEnabled());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM cnab").toInt(), 0);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 0);

    // Account 13 is the one selected in the wizard. The window is not reloaded, so the question
    // that follows shows that the bank number is looked up when concluding.
    db::executar(strConn(), "UPDATE contas SET banco_numero = NULL WHERE conta_id = 13");
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::No);
    w_->cmdConcluir->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Conferir Banco");
    EXPECT_TRUE(w_->cmdConcluir->isEnabled());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM cnab").toInt(), 0);
}

TEST_F(FrmRetornoTest, AFailedConclusionKeepsTheButtonAndAReportWithoutPaidTitles) {
    // A file of orphans and sent titles only.
    QTemporaryDir dir;
    QFile origem(retorno(servidor().raiz, "itau.ret"));
    ASSERT_TRUE(origem.open(QIODevice::ReadOnly));
    QList<QByteArray> linhas = origem.readAll().split('\n');
    QByteArray semPagos;
    // Offset 108 is column 109, where the two-digit occurrence stands; 06 is the settlement.
    // Dropping those lines leaves the header, the closing line and the other titles. The empty
    // piece after the last line feed is dropped too, so no blank line is written.
    for (const QByteArray& l : linhas)
        if (l.mid(108, 2) != "06" && !l.isEmpty()) semPagos += l + '\n';
    QFile f(dir.filePath("sem_pagos.ret"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(semPagos);
    f.close();
    prompter_.arquivos.enqueue(f.fileName());
    w_->cmdAbrir->click();
    escolhe("Itau Cobranca");
    for (QPushButton* b : {w_->CmdProx1, w_->CmdProx2, w_->CmdProx3, w_->cmdprox4, w_->cmdprox5, w_->cmdprox6,
                           w_->cmdprox7})
        b->click();
    // One row does not mean one paid title here: an empty page holds a placeholder row with the
    // sentence in column 5.
    EXPECT_EQ(w_->gradePay->linhas(), 1);
    EXPECT_EQ(w_->gradePay->texto(0, 5), "Nenhum Titulo foi Pago");
    const QStringList relatorio = w_->TxRelat->toPlainText().split(u'\n');
    EXPECT_EQ(relatorio.value(4), " Valor Dos Titulos Pagos: R$ 0,00");
    const qsizetype i = relatorio.indexOf(QStringLiteral("Títulos Pagos"));
    ASSERT_GT(i, 0);
    // The placeholder row reaches the report as well: its four empty fields leave four bare
    // separators before the sentence.
    EXPECT_EQ(relatorio.value(i + 2), " -  -  -  - Nenhum Titulo foi Pago");

    quelvar::teste::EstacaoTeste outra;
    // With the table renamed away the conclusion fails in the database while the wizard stays
    // open.
    outra.executa([&] { db::executar(strConn(), "RENAME TABLE cnab TO cnab_fora"); });
    w_->cmdConcluir->click();
    // Put back before the checks, because an ASSERT that fails would otherwise end the test with
    // the table still missing.
    outra.executa([&] { db::executar(strConn(), "RENAME TABLE cnab_fora TO cnab"); });
    ASSERT_FALSE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(prompter_.mensagens.last().icone, Icone::Critico);
    EXPECT_TRUE(w_->cmdConcluir->isEnabled());
    // Title 402 still has its account after the failure, so the failed attempt left it as it was.
    // The retry below sets it to 0.
    EXPECT_EQ(db::escalar(strConn(), "SELECT conta_id FROM digitacao WHERE digitacao_id = 402").toInt(), 13);
    w_->cmdConcluir->click();
    EXPECT_FALSE(w_->cmdConcluir->isEnabled());
    EXPECT_EQ(db::escalar(strConn(), "SELECT conta_id FROM digitacao WHERE digitacao_id = 402").toInt(), 0);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 0);
}

class FrmLeitorTest : public teste::CnabBanco {
protected:
    // The viewer acts on the Return key; setText alone changes the field without reading or
    // cutting a line.
    static void enter(QLineEdit* e) { QTest::keyClick(e, Qt::Key_Return); }
    // Declared before the window, so it exists when the window is constructed and outlives it.
    quelvar::teste::PrompterRoteiro prompter_;
    frmLeitor w_;
};

TEST_F(FrmLeitorTest, ShowsALineAndCutsIt) {
    // Enter before any file does nothing.
    w_.txLinha->setText("1");
    enter(w_.txLinha);
    EXPECT_EQ(w_.txValor->text(), "");
    prompter_.arquivos.enqueue(retorno(servidor().raiz, "bradesco.ret"));
    w_.show();
    w_.cmdAbrir->click();
    EXPECT_TRUE(w_.windowTitle().startsWith("Leitor = "));
    EXPECT_EQ(w_.txlinhas->text(), "11");
    w_.txLinha->setText("2");
    enter(w_.txLinha);
    // The line is shown without its line ending: 400 characters.
    EXPECT_EQ(w_.txValor->text().size(), 400);
    // Positions count from 1 and include both ends: 38 to 62 is 62 - 38 + 1 = 25 characters, the
    // full title number.
    w_.txt_p1->setText("38");
    w_.txt_p2->setText("62");
    enter(w_.txt_p2);
    EXPECT_EQ(w_.txt_res->text(), "0000000000000000000000101");
    capturaJanela(&w_, "frmLeitor.png");
    // The order of the rows matters. A rejected range leaves the previous result in place, so the
    // "02" expected after the 109 to 110 cut is that cut's result still standing. In the first
    // row, 390 to 420 on a line of 400 gives 400 - 390 + 1 = 11 blanks.
    const struct {
        const char* p1;
        const char* p2;
        const char* res;
    } cortes[] = {
        {"390", "420", "           "},  // stops at the end of the line
        {"1", "1", "1"}, {"109", "110", "02"},
        {"0", "3", "02"},  // Ini below 1: unchanged
        {"5", "4", "02"},  // Fim below Ini
        {"a", "4", "02"}, {"1", "2,5", "02"},
    };
    for (const auto& c : cortes) {
        w_.txt_p1->setText(c.p1);
        w_.txt_p2->setText(c.p2);
        enter(w_.txt_p2);
        EXPECT_EQ(w_.txt_res->text(), c.res) << c.p1 << " " << c.p2;
    }
    // The line count shows the last line; one more, a negative or a non-number changes nothing.
    w_.txLinha->setText("11");
    enter(w_.txLinha);
    EXPECT_TRUE(w_.txValor->text().startsWith("9"));
    for (const char* n : {"12", "-1", "x", "1.5"}) {
        w_.txLinha->setText(n);
        enter(w_.txLinha);
        EXPECT_TRUE(w_.txValor->text().startsWith("9")) << n;
    }
    // Other keys do nothing; line 0 is empty.
    w_.txLinha->setText("0");
    QTest::keyClick(w_.txLinha, Qt::Key_Tab);
    EXPECT_TRUE(w_.txValor->text().startsWith("9"));
    enter(w_.txLinha);
    EXPECT_EQ(w_.txValor->text(), "");
    // A cancelled dialog keeps the file.
    w_.cmdAbrir->click();
    // Nothing is queued for this dialog, so it counts as cancelled and the count of the open file
    // remains.
    EXPECT_EQ(w_.txlinhas->text(), "11");
}

// Adds nothing to the database fixture; it gives these tests a suite name of their own.
class SplashRetornoTest : public teste::CnabBanco {};

TEST_F(SplashRetornoTest, ReceberAndTestarOpenTheirWindows) {
    quelvar::teste::PrompterRoteiro prompter;
    frmSplash s({});
    EXPECT_TRUE(s.optReceber->isEnabled());
    EXPECT_TRUE(s.optTestar->isEnabled());
    s.optReceber->setChecked(true);
    ASSERT_TRUE(s.Ir_Click());
    ASSERT_NE(s.retorno(), nullptr);
    EXPECT_TRUE(s.retorno()->isVisible());
    // Form_Load is not called in this test, so a filled list shows that the start form hands over
    // a window already loaded.
    EXPECT_EQ(s.retorno()->cmbContas->count(), 8);
    s.optTestar->setChecked(true);
    ASSERT_TRUE(s.Ir_Click());
    ASSERT_NE(s.leitor(), nullptr);
    EXPECT_TRUE(s.leitor()->isVisible());
    EXPECT_EQ(s.leitor()->windowTitle(), "Leitor");
    // Closing them would end the program.
    for (QObject* w : {static_cast<QObject*>(s.retorno()), static_cast<QObject*>(s.leitor())}) {
        // The connection to the application is cut before the delete, since destroying the window
        // would otherwise still reach it. Both pointers were read into the list before the first
        // delete.
        QObject::disconnect(w, nullptr, qApp, nullptr);
        delete w;
    }
    // Delivers what the deleted windows left queued while the start form and the prompter still
    // exist.
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace quelvar::cnab::teste_janela_retorno
