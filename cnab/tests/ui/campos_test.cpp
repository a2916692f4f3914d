// Field texts, typed dates, the connection string and the shorten prompt.
#include "FrmAltera.h"
#include "campos.h"
#include "conexao_cnab.h"
#include "inicio.h"
#include "pastas_teste.h"
#include "registro.h"
#include "registros.h"
#include "relogio_fixo.h"

#include <QTest>

namespace quelvar::cnab::teste {
namespace {

// Exercises the helpers beneath the CNAB windows without a database: padding and stripping of
// field text, the bank number, the refusal for an empty setting, typed dates, the connection
// string and the shorten dialog. Most cases pair an input with the exact text expected, so a
// changed space or accent fails. Date cases run under a pinned clock, and connection cases first
// write the settings they read. strConnCnab is global state, so the test that fills it also
// empties it.
TEST(CamposCnab, Completa) {
    EXPECT_EQ(Completa("ABC", 5, " "), "ABC  ");
    EXPECT_EQ(Completa("", 3, " "), "   ");
    // The width is a minimum: seven characters asked to fill five come back uncut, so a caller
    // needing a fixed width has to cut the text itself.
    EXPECT_EQ(Completa("ABCDEFG", 5, " "), "ABCDEFG");
    // A longer filler counts by its first character: two places are missing, and both become "*".
    EXPECT_EQ(Completa("AB", 4, "*#"), "AB**");
}

TEST(CamposCnab, ValorSemMascaraETiraPrimeiro) {
    // Point and comma are dropped and the digits joined, so an amount with two decimals comes out
    // in cents.
    EXPECT_EQ(ValorSemMascara("1.234,56"), 123456);
    EXPECT_EQ(ValorSemMascara("12/05-2"), 12052);
    // An underscore is not among the dropped separators, and text that is still no number gives 0,
    // the same result as a real zero.
    EXPECT_EQ(ValorSemMascara("12_4"), 0);
    // The first character goes whatever it is: 12 digits leave 11 and 15 leave 14, while a
    // two-character text comes back empty instead of as "2".
    EXPECT_EQ(TiraPrimeiro("152998224725"), "52998224725");
    EXPECT_EQ(TiraPrimeiro("133000167000101"), "33000167000101");
    EXPECT_EQ(TiraPrimeiro("12"), "");
}

// The remittance and the return read an account's bank number alike.
TEST(CamposCnab, NumeroDoBancoReadsTheLeadingDigits) {
    EXPECT_EQ(NumeroDoBanco("237"), 237);
    EXPECT_EQ(NumeroDoBanco(" 0341 "), 341);
    EXPECT_EQ(NumeroDoBanco("001"), 1);
    // Reading stops at the first character that is not a digit, so a check digit after the hyphen
    // does not become part of the number.
    EXPECT_EQ(NumeroDoBanco("237-2"), 237);
    // No leading digits gives nullopt and not 0, which keeps "no number" apart from a number.
    EXPECT_EQ(NumeroDoBanco("BRA"), std::nullopt);
    EXPECT_EQ(NumeroDoBanco(""), std::nullopt);
    EXPECT_EQ(NumeroDoBanco("\u0663\u0664\u0661"), std::nullopt);  // digits of another script
}

// An account setting left empty names its box by the caption the accounts window shows,
// and which of the two "Banco" boxes it is.
TEST(CamposCnab, SettingLeftEmptyNamesItsBoxAsTheAccountsWindowCaptionsIt) {
    const struct {
        const char* campo;
        const char* mensagem;
    } casos[] = {
        {"número do banco",
         "Conta: número do banco em branco. Preencha o campo \"Banco\" ao lado de \"Nome Amigável da Conta\" (o número "
         "do banco) em Caixa › Minhas Contas Correntes, aba Conta Corrente."},
        {"agência", "Conta: agência em branco. Preencha o campo \"Agência\" em Caixa › Minhas Contas Correntes, aba "
                    "Conta Corrente."},
        {"convênio", "Conta: convênio em branco. Preencha o campo \"Convênio\" em Caixa › Minhas Contas Correntes, aba "
                     "CNAB."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        QString mensagem;
        try {
            // Two blanks count as empty. If nothing were thrown, mensagem would stay empty and the
            // comparison below would fail.
            reg::numero(QStringLiteral("  "), 3, reg::kOndeConta, QString::fromUtf8(c.campo));
        } catch (const reg::Recusa& r) {
            mensagem = r.mensagem;
        }
        EXPECT_EQ(mensagem.toStdString(), c.mensagem);
    }
}

TEST(CamposCnab, AjustaData) {
    // A two-digit year is resolved against the current date. From 2026, 30 lies 4 years ahead and
    // stays 2030, while 99 would lie 73 years ahead and becomes 1999.
    quelvar::teste::RelogioFixo relogio(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const struct {
        const char* digitado;
        const char* esperado;
    } casos[] = {
        {"030124", "03/01/2024"},    // a Wednesday
        {"06012024", "08/01/2024"},  // Saturday -> Monday
        {"07/01/2024", "08/01/2024"},  // Sunday -> Monday
        {"150624", "17/06/2024"},
        {"150330", "15/03/2030"},    // within 50 years of the clock: this century
        {"311299", "31/12/1999"},
        {"abc", "abc"},
        {"310224", "310224"},        // no such day
    };
    // Text that is no date comes back as typed, without an error, so the caller still has to check
    // the result.
    for (const auto& c : casos) EXPECT_EQ(AjustaData(c.digitado), c.esperado) << c.digitado;
}

TEST(ConexaoCnab, StringsAsTheCommandLineAndTheSettingsGiveThem) {
    quelvar::teste::PastasTeste pastas;
    const QString chave = "Software\\Quelvar\\Conexao";
    SaveString(HKEY_CURRENT_USER, chave, "host", "srv1");
    SaveString(HKEY_CURRENT_USER, chave, "usuario", "ana");
    // The password holds the two characters that matter in an ODBC string: ";" ends an attribute
    // and "}" ends a braced value. Hence the braces around it and the doubled "}" in the expected
    // texts.
    SaveString(HKEY_CURRENT_USER, chave, "pwd", "s;e}nha");
    const struct {
        const char* linha;
        const char* esperado;
    } casos[] = {
        {"/data:empresa",
         "Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=srv1; port=3306; UID=ana; PWD={s;e}}nha}; "
         "database=empresa; CONN_TIMEOUT=15; "},
        {"/data:ODBCcontabil", "DSN=contabil"},
        {"/data:DV25empresa1",
         "DRIVER={MySQL}; Server=srv1; port=3306; UID=ana; PWD={s;e}}nha}; database=empresa; CONN_TIMEOUT=15; "},
        {"/data:empresa /host:outro",
         "Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=outro; port=3306; UID=ana; PWD={s;e}}nha}; "
         "database=empresa; CONN_TIMEOUT=15; "},
        {"/data:um/data:dois/Data:tres",  // the last one wins; tags are case-sensitive
         "Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=srv1; port=3306; UID=ana; PWD={s;e}}nha}; "
         "database=dois; CONN_TIMEOUT=15; "},
        {"/tipo:x",
         "Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=srv1; port=3306; UID=ana; PWD={s;e}}nha}; "
         "database=; CONN_TIMEOUT=15; "},
    };
    // The tags are split, merged with the stored settings and then formatted. A /host: tag beats
    // the stored host, the ODBC prefix yields a bare DSN, and the port is 3306 while none is
    // stored.
    for (const auto& c : casos)
        EXPECT_EQ(StringConexao(LeDadosConexao(SeparaTags(c.linha))), c.esperado) << c.linha;
    // The port the settings name, when they name one.
    SaveString(HKEY_CURRENT_USER, chave, "porta", "3317");
    EXPECT_EQ(StringConexao(LeDadosConexao(SeparaTags("/data:empresa"))),
              "Provider=MSDASQL; DRIVER={MySQL ODBC 3.51 Driver}; Server=srv1; port=3317; UID=ana; PWD={s;e}}nha}; "
              "database=empresa; CONN_TIMEOUT=15; ");
}

TEST(ConexaoCnab, AnOpenConnectionIsNotOpenedAgain) {
    // A filled strConnCnab is what marks the connection as open. The tag names a different source,
    // so going on would show in the string or in the callback count.
    strConnCnab = "DSN=qualquer";
    int chamadas = 0;
    Conecta(SeparaTags("/data:ODBCnenhum"), [&](bool) { ++chamadas; });
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(strConnCnab, "DSN=qualquer");
    // Left filled, it would make a later Conecta in this process take the connection as open.
    strConnCnab.clear();
}

TEST(FrmAlteraTest, CountsAndClosesOnlyWhenTheTextFits) {
    const QString texto(45, 'A');
    FrmAltera f(40, "Alterar nome do Sacado", texto);
    f.show();
    EXPECT_EQ(f.lbErro->text(), "Alterar nome do Sacado");
    EXPECT_EQ(f.lbAviso->text(), "Este campo não pode possuir mais de 40 caracteres");
    EXPECT_EQ(f.lbCont->text(), "45 caracteres de 40");
    EXPECT_TRUE(f.lbCont->font().bold());
    EXPECT_TRUE(f.windowFlags() & Qt::FramelessWindowHint);
    // With 45 characters neither Return nor Escape closes the window, so the user cannot leave
    // with a text over the limit.
    QTest::keyClick(f.txAltera, Qt::Key_Return);
    QTest::keyClick(f.txAltera, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    f.txAltera->setFocus();
    f.txAltera->end(false);
    // Four deletions from 45 leave 41, still one too many, so the keypad's Enter is refused as
    // well.
    for (int i = 0; i < 4; ++i) QTest::keyClick(f.txAltera, Qt::Key_Backspace);
    EXPECT_EQ(f.lbCont->text(), "41 caracteres de 40");
    QTest::keyClick(f.txAltera, Qt::Key_Enter);
    EXPECT_TRUE(f.isVisible());
    // The fifth deletion reaches 40. The limit itself is allowed, so the bold warning goes and
    // Return accepts.
    QTest::keyClick(f.txAltera, Qt::Key_Backspace);
    EXPECT_EQ(f.lbCont->text(), "40 caracteres de 40");
    EXPECT_FALSE(f.lbCont->font().bold());
    QTest::keyClick(f.txAltera, Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.txAltera->text(), QString(40, 'A'));
}

}  // namespace
}  // namespace quelvar::cnab::teste
