/*
 * Checks a registry-like store kept in a single file: values saved under a key path come back
 * through GetString, while AbreChave shows whether a key exists and what it holds. Several tests
 * go behind these calls and open, replace or delete the file itself, to prove what is on disk and
 * that the copy in memory follows it. The last test covers the debug trace file, which is steered
 * by the globals ModoDebug and CarimboLog instead of by stored values.
 */
#include "estado.h"
#include "registro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

#include "pastas_teste.h"

using namespace quelvar;

namespace {

class RegistroTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so no test goes on without a
        // valid folder.
        ASSERT_TRUE(dir_.valida());
    }
    void TearDown() override {
        // ModoDebug is global and outlives the fixture object, so a test that turns tracing on
        // must not leave it on for the next.
        ModoDebug = 0;
    }
    quelvar::teste::PastasTeste dir_;
};

TEST_F(RegistroTest, RoundTripsStringsAndMissingReadsEmpty) {
    // A missing value reads as an empty string, the same as one saved empty. Telling the two apart
    // takes AbreChave.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "host"), "");
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "host", "db.local");
    // The value holds characters that could pass for file syntax: an equals sign, a line break
    // followed by a bracketed name, a percent sequence and a final backslash. Each must come back
    // as written, so %41 must not turn into A.
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "pwd", "a=b;c]\n[x]%41\\");
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "Debug", "1");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "host"), "db.local");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "pwd"), "a=b;c]\n[x]%41\\");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "Debug"), "1");
    // Names are case-insensitive, as in the registry.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "software\\quelvar\\conexao", "HOST"), "db.local");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "usuario"), "");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Nada", "host"), "");

    // Overwriting keeps one value.
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "host", "outro");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "host"), "outro");
    // The file is read directly because GetString would return one value even if an old host line
    // were still there.
    QFile f(ArquivoRegistro());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("host="), 1);
}

TEST_F(RegistroTest, FileAndFolderArePrivate) {
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Conexao", "pwd", "segredo");
    const QFileInfo arq(ArquivoRegistro());
    // The mask keeps just the group and other bits, so an empty result means that nobody but the
    // owner can read or write the file.
    EXPECT_EQ(arq.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    const QFileInfo pasta(arq.absolutePath());
    // On a folder the execute bit is the right to enter it, so it is checked along with reading.
    EXPECT_EQ(pasta.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
              QFile::Permissions());
}

TEST_F(RegistroTest, SaveStringsWritesSeveralValuesAtOnce) {
    const QString k = "Software\\Quelvar\\Planilha\\Ultima";
    SaveString(HKEY_CURRENT_USER, k, "Rows", "1");
    // "rows" replaces the earlier "Rows" instead of adding to it, which leaves three values: Rows,
    // 1a and 2a. The empty 2a counts as stored.
    SaveStrings(HKEY_CURRENT_USER, k, {{"rows", "2"}, {"1a", "x;y"}, {"2a", ""}});
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "Rows"), "2");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "1a"), "x;y");
    EXPECT_EQ(AbreChave(HKEY_CURRENT_USER, k).valores.size(), 3);

    // Values removed in the same write, whatever the case of their names.
    SaveStrings(HKEY_CURRENT_USER, k, {{"Rows", "1"}}, {"1A", "2a", "nao_existe"});
    // Removal matches 1A to 1a and passes over a name that is not there, so of the three values
    // just Rows remains.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "Rows"), "1");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "1a"), "");
    EXPECT_EQ(AbreChave(HKEY_CURRENT_USER, k).valores.size(), 1);
    // Removing the last value leaves the key in place, existing but empty. Taking the key away is
    // the work of DeleteKey.
    SaveStrings(HKEY_CURRENT_USER, k, {}, {"rows"});
    EXPECT_TRUE(AbreChave(HKEY_CURRENT_USER, k).existe);
    EXPECT_TRUE(AbreChave(HKEY_CURRENT_USER, k).valores.isEmpty());
}

// The file is parsed once and read again only when another program changed it.
TEST_F(RegistroTest, ReadsComeFromMemoryUntilTheFileChanges) {
    const QString k = "Software\\Quelvar\\Config";
    SaveString(HKEY_CURRENT_USER, k, "LogChaveHistorico", "primeira");
    QList<QPair<QString, QString>> muitos;
    // Two thousand extra values make the file large enough that parsing it on each read would be
    // costly.
    for (int i = 0; i < 2000; ++i) muitos.append({QString("a%1").arg(i), "x"});
    SaveStrings(HKEY_CURRENT_USER, "Software\\Quelvar\\Planilha\\Ultima", muitos);
    const int antes = LeiturasRegistro();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(GetString(HKEY_CURRENT_USER, k, "LogChaveHistorico"), "primeira");
    // One read is allowed because the save just before may leave the memory to be refreshed by the
    // first GetString. The other 999 must not touch the file.
    EXPECT_LE(LeiturasRegistro() - antes, 1);

    // Another program replaces the file, as the store writes it.
    auto outroPrograma = [&](const QByteArray& de, const QByteArray& para) {
        QFile f(ArquivoRegistro());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray conteudo = f.readAll();
        f.close();
        // Without this check a text that is not found would leave the content unchanged, and the
        // test would replace the file with an identical one.
        ASSERT_TRUE(conteudo.contains(de));
        conteudo.replace(de, para);
        QFile::remove(ArquivoRegistro() + ".novo");
        QFile novo(ArquivoRegistro() + ".novo");
        ASSERT_TRUE(novo.open(QIODevice::WriteOnly));
        novo.write(conteudo);
        novo.close();
        // POSIX rename puts the new file over the existing one in a single step, whereas
        // QFile::rename refuses when the target exists.
        ASSERT_TRUE(::rename(QFile::encodeName(novo.fileName()).constData(),
                             QFile::encodeName(ArquivoRegistro()).constData()) == 0);
    };
    outroPrograma("=primeira", "=segunda");  // same size
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "LogChaveHistorico"), "segunda");
    outroPrograma("=segunda", "=terceira mais longa");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "LogChaveHistorico"), "terceira mais longa");
    // A value written here after that keeps the other program's change.
    SaveString(HKEY_CURRENT_USER, k, "Debug", "1");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "LogChaveHistorico"), "terceira mais longa");
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "Debug"), "1");
    // A deleted file reads as empty.
    QFile::remove(ArquivoRegistro());
    // Debug was read as 1 just before, so the memory must be dropped once the file is gone.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, "Debug"), "");
}

TEST_F(RegistroTest, SaveCreatesEveryKeyOnThePath) {
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Planilha\\Ultima", "Rows", "3");
    // The parents hold no values of their own, yet they must exist as keys after a save further
    // down.
    EXPECT_TRUE(AbreChave(HKEY_CURRENT_USER, "Software\\Quelvar").existe);
    EXPECT_TRUE(AbreChave(HKEY_CURRENT_USER, "Software\\Quelvar\\Planilha").existe);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, "Software\\Quelvar\\Planilha\\Ultima", "Rows"), "3");
}

TEST_F(RegistroTest, DeleteKeyRemovesValuesButRefusesKeysWithSubkeys) {
    // The path ends in a backslash, and saving, reading, opening and deleting must all take it as
    // the Caixas key.
    const QString fig = "Software\\Quelvar\\VisaoGeral\\Caixas\\";
    SaveString(HKEY_CURRENT_USER, fig, "Modo", "1");
    SaveString(HKEY_CURRENT_USER, fig, "12", "1");

    // VisaoGeral still has Caixas under it, so the call changes nothing and the values below
    // survive.
    DeleteKey(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral");  // has a subkey: refused
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, fig, "Modo"), "1");

    DeleteKey(HKEY_CURRENT_USER, fig);
    EXPECT_FALSE(AbreChave(HKEY_CURRENT_USER, fig).existe);
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, fig, "Modo"), "");
    EXPECT_TRUE(AbreChave(HKEY_CURRENT_USER, "Software\\Quelvar\\VisaoGeral").existe);
    // A fresh key under the same name starts empty.
    SaveString(HKEY_CURRENT_USER, fig, "Modo", "2");
    // Value 12 was saved before the deletion. It would reappear here if deleting had merely hidden
    // the key.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, fig, "12"), "");
}

TEST_F(RegistroTest, TypedValuesFollowTheReadingRules) {
    const QString k = "Software\\Quelvar\\Config";
    struct Caso {
        const char* nome;
        TipoRegistro tipo;
        // The lengths are given explicitly because the data contains zero bytes, which would
        // otherwise end the text early. Binary bytes 01 00 read as 1, and ff ff 07 00 as -1, which
        // is what the low two bytes give as a signed number. Five bytes read as empty, as does a
        // Dword, and a string stops at its first zero byte.
        QByteArray dados;
        const char* esperado;
    } casos[] = {
        {"Debug", TipoRegistro::Dword, QByteArray("\x01\x00\x00\x00", 4), ""},
        {"Bin1", TipoRegistro::Binary, QByteArray("\x01\x00", 2), "1"},
        {"BinNeg", TipoRegistro::Binary, QByteArray("\xff\xff\x07\x00", 4), "-1"},
        {"BinLongo", TipoRegistro::Binary, QByteArray("\x01\x00\x00\x00\x00", 5), ""},
        {"Outro", TipoRegistro::Outro, QByteArray("abc"), ""},
        {"ComNul", TipoRegistro::String, QByteArray("ab\0cd", 5), "ab"},
    };
    // All values are stored before the first is read, so each must keep its own type beside the
    // others under one key.
    for (const Caso& c : casos) SaveValorTipado(HKEY_CURRENT_USER, k, c.nome, c.tipo, c.dados);
    for (const Caso& c : casos) EXPECT_EQ(GetString(HKEY_CURRENT_USER, k, c.nome), QString(c.esperado)) << c.nome;
}

TEST_F(RegistroTest, TraceFileHoldsNewestLineFirst) {
    // The stamp becomes part of the trace file's name, so it is set before the first line is
    // written.
    CarimboLog = "20071511 143005";
    ModoDebug = 0;
    // With tracing off the call still reports success, but it creates no file.
    EXPECT_TRUE(GravaDebug("ignorada"));
    EXPECT_FALSE(QFile::exists(ArquivoDebug()));

    ModoDebug = 1;
    ASSERT_TRUE(GravaDebug("A"));
    ASSERT_TRUE(GravaDebug("B"));
    ASSERT_TRUE(GravaDebug("C"));
    EXPECT_TRUE(ArquivoDebug().endsWith("/log20071511 143005.txt"));
    QFile f(ArquivoDebug());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each entry ends in a blank line and goes in ahead of the older ones, so writing A, B and C
    // leaves C at the top.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), "C\n\nB\n\nA\n\n");
}

}  // namespace
