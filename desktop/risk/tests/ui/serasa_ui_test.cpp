// "Comunicação com Serasa": the credit bureau's file of a period, byte for byte against the
// hand-written files of tests/golden, written through the window with the save dialog
// answered from a script.
#include "../risco_teste.h"
#include "alvos.h"
#include "frmSerasa.h"
#include "instala_risco.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relato_serasa.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Stored form of a document: a 1 in front of its digits, so leading zeros survive in a number.
// 12345678000195 becomes 112345678000195, and 01234567890 becomes 101234567890 with its first 0
// kept.
constexpr qint64 kDocPJ = 112345678000195LL;
constexpr qint64 kDocPF = 101234567890LL;

// Each test starts from the same company, client, four operations and ten titles, so one set of
// golden files serves them all. Tests that need other data change the tables after SetUp.
class SerasaUiTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so its outcome is
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        // Windows and targets left by an earlier test go first, so that what InstalaRisco sets up
        // is all a test sees.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
        empresa("12.345.678/0001-95");
        // Must come before the operations and titles, which are inserted with cli_ as their
        // client.
        cli_ = cliente("EMPRESA A", kDocA);
        // Operation ids in this order: the person's first, the company's first, the period's,
        // an older one whose titles are settled in the period.
        const qint64 opPF = operacao(QDate(2025, 3, 3));
        // Counted to 04/03/2026, this date lies 365 days back and the person's 03/03/2025 lies
        // 366: the two sides of the limit that SerasaCampos checks in TempoRelacionamento.
        const qint64 opPJ = operacao(QDate(2025, 3, 4));
        const qint64 opPeriodo = operacao(QDate(2026, 2, 10));
        const qint64 opAntiga = operacao(QDate(2025, 12, 1));
        sacado(kDocPF, "MARIA");
        sacado(kDocPF, "MARIA (REPETIDA)");  // brings her titles twice
        sacado(kDocPJ, "COMPRADORA LTDA");
        // id, esp, docto, issue, due, settled, value, operation, drawee
        titulo(4721, 2, "X1", QDate(2025, 2, 20), QDate(2025, 4, 1), {}, 10, opPF, kDocPF);
        // Inserted after 4721 though its id is lower, so insertion order and id order differ
        // within the same drawee.
        titulo(4720, 2, "X2", QDate(2026, 2, 10), QDate(2026, 4, 10), {}, 50, opPeriodo, kDocPF);
        titulo(4700, 2, "X3", QDate(2025, 2, 20), QDate(2025, 4, 1), {}, 10, opPJ, kDocPJ);
        titulo(4711, 2, "NF1", QDate(2026, 2, 5), QDate(2026, 3, 20), {}, 1234.5, opPeriodo, kDocPJ);
        // Belongs to an operation before the period but is settled on 15/02/2026, inside it. The
        // document number carries punctuation.
        titulo(4712, 2, "123/45-6", QDate(2025, 11, 20), QDate(2026, 2, 18), QDate(2026, 2, 15), 300, opAntiga,
               kDocPJ);
        // Settled on 27/02/2026, the last day of the period most tests ask for.
        titulo(4713, 2, "A-1", QDate(2025, 12, 1), QDate(2026, 2, 27), QDate(2026, 2, 27), 10, opAntiga, kDocPJ);
        // The reverse case: the operation is in the period and the settlement, on 02/03/2026,
        // falls after its end.
        titulo(4714, 2, "77", QDate(2026, 2, 10), QDate(2026, 3, 1), QDate(2026, 3, 2), 77, opPeriodo, kDocPJ);
        titulo(4715, 2, "NF5", QDate(2026, 3, 25), QDate(2026, 3, 15), {}, 500, opPeriodo, kDocPJ);
        // A cheque settled in the period, and a bill of an older operation settled after it.
        titulo(4716, 1, "CH1", {}, QDate(2026, 2, 12), QDate(2026, 2, 10), 40, opAntiga, kDocPJ);
        titulo(4717, 2, "OUT", QDate(2025, 12, 1), QDate(2026, 3, 5), QDate(2026, 3, 3), 40, opAntiga, kDocPJ);
    }
    // Windows are unloaded and pending events run while the database is still up. The base class
    // goes last, since the DELETE needs its connection.
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::processEvents();
        RegistroAlvos::limpar();
        db::executarComando(strConn(), "DELETE FROM configs_empresa");
        RiscoTeste::TearDown();
    }

    // Replaces the settings row, so a test can call it again after SetUp and still have one
    // company. The mask is kept as typed behind the leading 1.
    void empresa(const QString& cnpjDigitado) {
        db::executarComando(strConn(), "DELETE FROM configs_empresa");
        db::executarComando(strConn(),
                            "INSERT INTO configs_empresa (configs_empresa_id, cnpj, empresa) VALUES (1, ?, 'FOMENTO')",
                            {QStringLiteral("1") + cnpjDigitado});
    }
    // Ids follow the order of the calls, and the id must be read right after the insert it belongs
    // to.
    qint64 operacao(const QDate& data) {
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, data_2) VALUES (?, 2, ?)",
                            {cli_, data});
        return db::ultimoId(strConn());
    }
    // An empty issue or settlement date is stored as null. The baixado flag follows from the
    // settlement date: {} gives 0, 15/02/2026 gives 1.
    void titulo(qint64 id, int esp, const QString& docto, const QDate& emissao, const QDate& venc,
                const QDate& baixa, double valor, qint64 op, qint64 doc) {
        db::executarComando(
            strConn(),
            "INSERT INTO digitacao (digitacao_id, esp, docto, emissao, vencimento, baixa, baixado, valor, cnpj_cpf, "
            "operacao_id, cli_id, fechado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
            {id, esp, docto, db::dataOuNulo(emissao), venc, db::dataOuNulo(baixa), baixa.isValid() ? 1 : 0, valor,
             doc, op, cli_});
    }

    // Opens the window by its target name instead of constructing it, so every test using it also
    // exercises the registration.
    frmSerasa& serasa() {
        auto* w = qobject_cast<frmSerasa*>(RegistroAlvos::janela("frmSerasa"));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // Sets the period and the boxes and presses "Gerar Arquivo", saving as `arquivo` (empty:
    // the dialog cancelled).
    void gera(frmSerasa& f, const QString& ini, const QString& fim, bool correcao, bool mensal,
              const QString& arquivo) {
        f.TxOperacao_data_2_ini->setText(ini);
        f.TxOperacao_data_2_fim->setText(fim);
        f.ckcorrecao->setChecked(correcao);
        f.ckmes->setChecked(mensal);
        // The answer has to be queued before the click, because click() runs the whole generation
        // before it returns.
        p_.arquivos.enqueue(arquivo);
        f.cmdGerar->click();
        // Checked after each generation, refused and failed ones included: the button must be
        // ready for another try.
        EXPECT_EQ(f.cmdGerar->text(), "Gerar Arquivo");
        EXPECT_TRUE(f.cmdGerar->isEnabled());
    }
    // A missing golden file yields a text that names it. It differs from the "(missing)" of le, so
    // two absent files never compare as equal.
    static QByteArray golden(const QString& nome) {
        QFile f(servidor().raiz + QStringLiteral("/desktop/risk/tests/golden/") + nome);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing " + nome.toUtf8() + ")");
    }
    static QByteArray le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QString escolhido() const { return pastas_.caminho("relato.txt"); }

    PastasTeste pastas_;
    // Answers for the save dialog go in through arquivos; messages shown to the user come out in
    // mensagens.
    PrompterRoteiro p_;
};

TEST_F(SerasaUiTest, OpensFromItsTargetWithTodayAndUntickedBoxes) {
    ASSERT_TRUE(RegistroAlvos::disponivel("frmSerasa"));  // what enables "Envio Serasa"
    frmSerasa& f = serasa();
    EXPECT_EQ(f.windowTitle(), "Comunicação com Serasa");
    // The expected dates are literals, so the test relies on a clock fixed at 04/03/2026 and not
    // on the machine's.
    EXPECT_EQ(f.TxOperacao_data_2_ini->text(), "04/03/2026");
    EXPECT_EQ(f.TxOperacao_data_2_fim->text(), "04/03/2026");
    EXPECT_FALSE(f.ckcorrecao->isChecked());
    EXPECT_FALSE(f.ckmes->isChecked());
    EXPECT_EQ(f.lbProgress->text(), "0");
    EXPECT_EQ(f.cmdGerar->text(), "Gerar Arquivo");
}

TEST_F(SerasaUiTest, EachKindOfFileMatchesItsLayoutByteForByte) {
    struct Caso {
        const char* ini;
        const char* fim;
        bool correcao, mensal;
        const char* esperado;
    };
    // The first three cases share a period and differ only in the boxes. The last period holds
    // none of the operations or settlements of SetUp.
    const Caso casos[] = {
        {"01/02/2026", "27/02/2026", false, false, "diario.txt"},
        {"01/02/2026", "27/02/2026", false, true, "mensal.txt"},
        {"01/02/2026", "27/02/2026", true, true, "correcao.txt"},
        {"05/01/2026", "06/01/2026", false, false, "vazio.txt"},
    };
    // One window serves all the cases, so anything a generation leaves behind in it would show in
    // the next file.
    frmSerasa& f = serasa();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        // Without this, a generation that wrote nothing would be compared using the previous
        // case's file.
        QFile::remove(escolhido());
        gera(f, c.ini, c.fim, c.correcao, c.mensal, escolhido());
        EXPECT_EQ(le(escolhido()), golden(c.esperado));
        EXPECT_EQ(f.lbProgress->text(), "Concluido!");
        EXPECT_FALSE(QFile::exists(frmSerasa::arquivoTrabalho()));  // copied, then deleted
    }
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

// The working file is complete before the dialog is answered, so cancelling loses only the copy to
// the chosen place.
TEST_F(SerasaUiTest, CancelledDialogLeavesTheWorkingFileInTheUserFolder) {
    frmSerasa& f = serasa();
    gera(f, "01/02/2026", "27/02/2026", false, false, QString());
    EXPECT_EQ(frmSerasa::arquivoTrabalho(), pastas_.caminho("data/Quelvar/serasa_temp.txt"));
    EXPECT_EQ(le(frmSerasa::arquivoTrabalho()), golden("diario.txt"));
    // The next generation replaces it whole.
    gera(f, "05/01/2026", "06/01/2026", false, false, QString());
    // Bytes left over from the longer period, by appending or by not truncating, would break this
    // comparison.
    EXPECT_EQ(le(frmSerasa::arquivoTrabalho()), golden("vazio.txt"));
}

TEST_F(SerasaUiTest, CompanyCnpjWithoutFourteenDigitsWritesNothing) {
    // Thirteen digits, which become fourteen with the stored leading 1. The check must therefore
    // count without that 1, or this number would pass.
    empresa("12.345.678/0001-9");
    frmSerasa& f = serasa();
    gera(f, "01/02/2026", "27/02/2026", false, false, escolhido());
    // Fatal, because the next line reads the first message.
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "CNPJ da empresa inválido nas configurações.");
    EXPECT_FALSE(QFile::exists(escolhido()));
    EXPECT_FALSE(QFile::exists(frmSerasa::arquivoTrabalho()));
    EXPECT_NE(f.lbProgress->text(), "Concluido!");
}

// A missing settings row is not treated like an invalid CNPJ: the file is still written, only
// without its first line.
TEST_F(SerasaUiTest, WithoutCompanySettingsTheFileHasNoHeader) {
    db::executarComando(strConn(), "DELETE FROM configs_empresa");
    frmSerasa& f = serasa();
    gera(f, "01/02/2026", "27/02/2026", false, false, escolhido());
    const QByteArray diario = golden("diario.txt");
    // Skips the golden file's first line with its CR and LF, hence the + 2. All that follows must
    // be the same as with a header.
    EXPECT_EQ(le(escolhido()), diario.mid(diario.indexOf("\r\n") + 2));
}

TEST_F(SerasaUiTest, EmptyPeriodBoxIsRefusedBeforeTheDialog) {
    frmSerasa& f = serasa();
    gera(f, "", "27/02/2026", false, false, escolhido());
    ASSERT_EQ(p_.mensagens.size(), 1);
    // The queued answer is still there, which proves that the save dialog did not open.
    EXPECT_EQ(p_.arquivos.size(), 1);  // never asked
    EXPECT_FALSE(QFile::exists(frmSerasa::arquivoTrabalho()));
    EXPECT_EQ(f.lbProgress->text(), "0");
}

TEST_F(SerasaUiTest, ChosenFileThatCannotBeWrittenIsShownWithItsCause) {
    frmSerasa& f = serasa();
    // The folder nao_existe is never created, so opening the chosen file for writing fails.
    const QString semPasta = pastas_.caminho("nao_existe/relato.txt");
    gera(f, "01/02/2026", "27/02/2026", false, false, semPasta);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_TRUE(p_.mensagens[0].texto.startsWith("Não foi possível gravar o arquivo")) << p_.mensagens[0].texto.toStdString();
    EXPECT_TRUE(p_.mensagens[0].texto.contains("relato.txt"));
    EXPECT_FALSE(QFile::exists(semPasta));
    EXPECT_NE(f.lbProgress->text(), "Concluido!");
    EXPECT_EQ(le(frmSerasa::arquivoTrabalho()), golden("diario.txt"));  // the working file is whole
}

TEST_F(SerasaUiTest, DatabaseFailureIsShownAndWritesNothing) {
    // Takes the drawees' table away so that the query fails with a real database error.
    db::executarComando(strConn(), "RENAME TABLE sacados TO sacados_fora");
    frmSerasa& f = serasa();
    gera(f, "01/02/2026", "27/02/2026", false, false, escolhido());
    // Put back before the checks, as later tests need the table. The checks inside gera are not
    // fatal, so this line is reached even when one of them fails.
    db::executarComando(strConn(), "RENAME TABLE sacados_fora TO sacados");
    EXPECT_EQ(p_.mensagens.size(), 1);
    EXPECT_FALSE(QFile::exists(escolhido()));
    EXPECT_FALSE(QFile::exists(frmSerasa::arquivoTrabalho()));
    EXPECT_NE(f.lbProgress->text(), "Concluido!");
}

TEST(SerasaCampos, FillOnTheRightNeverCuts) {
    EXPECT_EQ(FormataEsquerdaDireita("4711", 10, " "), "4711      ");
    // Three places are missing and three zeros are added: only the first character of the filler
    // "0x" is used.
    EXPECT_EQ(FormataEsquerdaDireita("01234567890", 14, "0x"), "01234567890000");
    // Eleven characters in a field of ten come back whole, so the caller must cut a value that may
    // be too long.
    EXPECT_EQ(FormataEsquerdaDireita("12345678901", 10, " "), "12345678901");
    const QDate hoje(2026, 3, 4);
    // Up to 365 days, the same day included, gives 2; from 366 days on the result is 1.
    EXPECT_EQ(TempoRelacionamento(hoje.addDays(-365), hoje), 2);
    EXPECT_EQ(TempoRelacionamento(hoje.addDays(-366), hoje), 1);
    EXPECT_EQ(TempoRelacionamento(hoje, hoje), 2);
}

}  // namespace
