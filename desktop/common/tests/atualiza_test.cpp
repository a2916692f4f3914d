/*
 * Exercises the version check and the start of the updater through the registry values they leave
 * behind. The fixture fixes the running version at 1001002003; a test writes the announced code
 * under kVersao, calls the logic and reads the values back. Ending the program is turned into a
 * ProgramaEncerrado exception and launches go to LancadorFalso, so a test can see both without
 * losing its own process.
 */
#include "atualiza.h"
#include "estado.h"
#include "lancador_falso.h"
#include "programa.h"
#include "qt_gtest.h"
#include "registro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pastas_teste.h"
#include <optional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kVersao = QStringLiteral("Software\\Quelvar\\Versao");

// IDR_VERSAO, ModoDebug and the installed terminator are global, so TearDown puts them back;
// otherwise a later test in the same process would run with this one's version or a throwing exit.
class AtualizaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.valida());
        ASSERT_TRUE(QDir().mkpath(dir_.caminho("programa")));
        versaoAntiga_ = IDR_VERSAO;
        IDR_VERSAO = 1001002003;
        // Throwing gives control back to the test with the exit status, where a real exit would
        // end the whole test run.
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
    }
    void TearDown() override {
        instalarEncerrador({});
        IDR_VERSAO = versaoAntiga_;
        ModoDebug = 0;
    }
    static QString le(const QString& valor) { return GetString(HKEY_CURRENT_USER, kVersao, valor); }
    // nullopt leaves the value absent, a different case from an empty text being stored.
    static void servidor(const std::optional<QString>& v) {
        if (v) SaveString(HKEY_CURRENT_USER, kVersao, "QuelvarServidor", *v);
    }
    // Puts a small script with the owner's execute bit in the program folder under the given name,
    // to be found as the updater.
    void criaAtualizando(const QString& nome) {
        QFile f(dir_.caminho("programa/" + nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    quelvar::teste::PastasTeste dir_;
    double versaoAntiga_ = 0;
};

// Registry values after a check; empty: never written.
struct Esperado {
    QString servidor;
    QString nova;
    QString local;
};

// Against the local 1001002003, a missing, empty or non-numeric code sets no flag. An equal or
// older one is stored back trimmed with flag "0", as "  1001002003 " becomes "1001002003". Only a
// newer one prompts; it keeps its leading space and records the local version.
TEST_F(AtualizaTest, StartupCheckComparesAndNormalises) {
    struct Caso {
        std::optional<QString> servidor;
        bool prompt;
        Esperado depois;
    };
    const Caso casos[] = {
        {std::nullopt, false, {"", "", ""}},
        {QString(""), false, {"", "", ""}},
        {QString("versao nova"), false, {"versao nova", "", ""}},
        {QString("  1001002003 "), false, {"1001002003", "0", ""}},
        {QString("1001002002"), false, {"1001002002", "0", ""}},
        {QString(" 1001002004"), true, {" 1001002004", "1", "1001002003"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor.value_or("<ausente>").toStdString());
        // Each case starts from no key, so a value left by the case before cannot pass for this
        // one's result.
        DeleteKey(HKEY_CURRENT_USER, kVersao);
        servidor(c.servidor);
        const AcaoAtualiza a = AtualizaAutomaticLogica();
        EXPECT_EQ(a.mostrarPrompt, c.prompt);
        EXPECT_FALSE(a.mostrarBotao);
        EXPECT_EQ(le("QuelvarServidor"), c.depois.servidor);
        EXPECT_EQ(le("NovaAtualizacao"), c.depois.nova);
        EXPECT_EQ(le("QuelvarLocal"), c.depois.local);
    }
}

// With fewer than three windows a newer code shows the button at any time, but the prompt only in
// a minute divisible by ten: 10:20:59 prompts, since seconds do not count, while 10:17 and 10:45
// show the button alone.
TEST_F(AtualizaTest, PeriodicCheckShowsButtonAlwaysAndPromptOnTheTens) {
    struct Caso {
        std::optional<QString> servidor;
        int janelas;
        QTime agora;
        bool prompt, botao;
        QString nova, local;
    };
    const Caso casos[] = {
        {std::nullopt, 1, QTime(10, 20), false, false, "", ""},
        {QString("abc"), 1, QTime(10, 20), false, false, "", ""},
        {QString(" 1001002003 "), 2, QTime(10, 20), false, false, "0", ""},
        {QString("999"), 1, QTime(10, 20), false, false, "0", ""},
        {QString("1001002004"), 2, QTime(10, 17), false, true, "1", "1001002003"},
        {QString("1001002004"), 2, QTime(10, 45), false, true, "1", "1001002003"},
        {QString("1001002004"), 2, QTime(10, 20, 59), true, true, "1", "1001002003"},
        {QString("1001002004"), 1, QTime(0, 0), true, true, "1", "1001002003"},
        {QString("1001002004"), 0, QTime(23, 50), true, true, "1", "1001002003"},
        // A third window stops everything, registry included.
        {QString("1001002004"), 3, QTime(10, 20), false, false, "", ""},
        {QString("999"), 3, QTime(10, 20), false, false, "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor.value_or("<ausente>").toStdString() + " janelas " + std::to_string(c.janelas) + " " +
                     c.agora.toString().toStdString());
        DeleteKey(HKEY_CURRENT_USER, kVersao);
        servidor(c.servidor);
        const AcaoAtualiza a = AtualizaLogica(c.janelas, c.agora);
        EXPECT_EQ(a.mostrarPrompt, c.prompt);
        EXPECT_EQ(a.mostrarBotao, c.botao);
        EXPECT_EQ(le("NovaAtualizacao"), c.nova);
        EXPECT_EQ(le("QuelvarLocal"), c.local);
        // The periodic check never rewrites the announced code.
        EXPECT_EQ(le("QuelvarServidor"), c.servidor.value_or(""));
    }
}

// Once the running version reaches the announced 1001002004 the two are equal, so the flag drops
// to "0". QuelvarLocal keeps 1001002003, as it is written only when a newer code is found.
TEST_F(AtualizaTest, NewerVersionFlagGoesBackToZeroWhenNoLongerNewer) {
    servidor(QString("1001002004"));
    AtualizaLogica(1, QTime(9, 1));
    EXPECT_EQ(le("NovaAtualizacao"), "1");
    IDR_VERSAO = 1001002004;
    AtualizaLogica(1, QTime(9, 2));
    EXPECT_EQ(le("NovaAtualizacao"), "0");
    EXPECT_EQ(le("QuelvarLocal"), "1001002003");
}

// Either file name is accepted, and the launch uses its absolute path. The flag is set to "1"
// beforehand so that reading "0" afterwards proves accepting cleared it.
TEST_F(AtualizaTest, AcceptingStartsTheUpdaterWithoutArgumentsAndEnds) {
    for (const QString nome : {"Atualizando", "Atualizando.exe"}) {
        SCOPED_TRACE(nome.toStdString());
        // Emptied on each pass, or the "Atualizando" of the first would still be there when
        // "Atualizando.exe" is tried.
        QDir(dir_.caminho("programa")).removeRecursively();
        QDir().mkpath(dir_.caminho("programa"));
        criaAtualizando(nome);
        SaveString(HKEY_CURRENT_USER, kVersao, "NovaAtualizacao", "1");
        LancadorFalso l;
        try {
            AceitaAtualizacao();
            // Reached only if accepting returns normally; the expected way out is the exception
            // with status 0.
            ADD_FAILURE() << "the program did not end";
        } catch (const ProgramaEncerrado& e) {
            EXPECT_EQ(e.status, 0);
        }
        ASSERT_EQ(l.iniciados.size(), 1);
        EXPECT_EQ(l.iniciados[0].programa, QDir(dir_.caminho("programa")).absoluteFilePath(nome));
        EXPECT_TRUE(l.iniciados[0].argumentos.isEmpty());
        EXPECT_EQ(l.iniciados[0].estilo, EstiloJanela::Normal);
        EXPECT_EQ(le("NovaAtualizacao"), "0");
    }
}

// Covers two failures in turn: no updater file, where nothing is launched, and a launch that
// yields no process. In both the program goes on, and the flag is already "0" after the first.
TEST_F(AtualizaTest, UpdaterMissingOrNotStartingKeepsTheProgramRunning) {
    ModoDebug = 1;
    LancadorFalso l;
    EXPECT_NO_THROW(AceitaAtualizacao());
    EXPECT_TRUE(l.iniciados.isEmpty());
    EXPECT_EQ(le("NovaAtualizacao"), "0");

    criaAtualizando("Atualizando");
    // The fake launcher now reports process id 0, a start that failed; the attempt itself is still
    // recorded, hence one entry.
    l.pid = 0;
    EXPECT_NO_THROW(AceitaAtualizacao());
    EXPECT_EQ(l.iniciados.size(), 1);

    QFile trace(ArquivoDebug());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    // One mention for each of the two failures; ModoDebug was switched on at the top for this
    // trace.
    EXPECT_EQ(QString::fromUtf8(trace.readAll()).count("Atualizando"), 2);
}

}  // namespace
