/*
 * Checks how an update is offered: when the prompt window appears and what its Yes and No buttons
 * do. Apart from the design check, the tests store a server version in the registry, fix the clock
 * where the minute matters, and call the start-up or the periodic check. Results are read from two
 * counting hooks, the window registry, a fake launcher and the NovaAtualizacao value. The hooks,
 * the program version and the loaded windows are global, so the fixture sets them before a test
 * and resets them after it.
 */
#include "atualiza_ui.h"
#include "estado.h"
#include "frmAtualiza.h"
#include "janelas.h"
#include "lancador_falso.h"
#include "programa.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pastas_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kVersao = QStringLiteral("Software\\Quelvar\\Versao");

class AtualizaUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.valida());
        ASSERT_TRUE(QDir().mkpath(dir_.caminho("programa")));
        Janelas::descarregarTodas();
        versaoAntiga_ = IDR_VERSAO;
        // The server versions used below sit around this number: 1001002003 is equal to it and
        // 1001002004 is newer by one.
        IDR_VERSAO = 1001002003;
        // Ending the program becomes an exception, so a test can expect it and the test process
        // lives on.
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
        aoMostrarBotaoAtualiza() = [this] { ++botao_; };
        aoLigarTimerRelogio() = [this] { ++timer_; };
    }
    void TearDown() override {
        // Both hooks captured this fixture's address, so they must be replaced before the fixture
        // is destroyed.
        aoMostrarBotaoAtualiza() = [] {};
        aoLigarTimerRelogio() = [] {};
        Janelas::descarregarTodas();
        instalarEncerrador({});
        IDR_VERSAO = versaoAntiga_;
    }
    static void servidor(const QString& v) { SaveString(HKEY_CURRENT_USER, kVersao, "QuelvarServidor", v); }
    static QString le(const QString& v) { return GetString(HKEY_CURRENT_USER, kVersao, v); }
    static bool promptVisivel() {
        return Janelas::carregada<frmAtualiza>() && Janelas::obter<frmAtualiza>().isVisible();
    }
    // A window closed with deferred deletion goes away only when that event is delivered. No event
    // loop runs here, so it is delivered by hand before the registry is asked again.
    static void apagaFechadas() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    quelvar::teste::PastasTeste dir_;
    double versaoAntiga_ = 0;
    int botao_ = 0;
    int timer_ = 0;
};

TEST_F(AtualizaUiTest, PromptWindowDesign) {
    frmAtualiza& f = Janelas::obter<frmAtualiza>();
    EXPECT_EQ(f.windowTitle(), "Atualização");
    EXPECT_EQ(f.Label1->text(), "Seu Quelvar precisa ser atualizado, posso fazer este procedimento agora?");
    EXPECT_EQ(f.Command2->text(), "&Não");
    EXPECT_EQ(f.cmdUpdate->text(), "&Sim (recomendado)");
    EXPECT_TRUE(f.cmdUpdate->isDefault());
    EXPECT_FALSE(f.Command2->isDefault());
    EXPECT_LT(f.Command2->x(), f.cmdUpdate->x());
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.Label1->font().bold());
    EXPECT_EQ(f.Label1->font().pointSizeF(), 12);
    EXPECT_EQ(f.cmdUpdate->font().pointSizeF(), 9.75);
}

TEST_F(AtualizaUiTest, StartupShowsPromptOnlyForANewerVersionAndAlwaysStartsTheTimer) {
    struct Caso {
        QString servidor;
        bool prompt;
    };
    // An empty text, a text that is no number and an equal version bring no prompt; one version
    // higher does.
    const Caso casos[] = {{"", false}, {"xyz", false}, {"1001002003", false}, {"1001002004", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.servidor.toStdString());
        Janelas::descarregarTodas();
        // The counters belong to the fixture and would otherwise add up over the cases.
        timer_ = botao_ = 0;
        servidor(c.servidor);
        // The start-up check ignores the other windows and the minute.
        Janelas::obter<QLabel>();
        Janelas::obter<QWidget>();
        RelogioFixo relogio(QDateTime(QDate(2024, 5, 6), QTime(10, 17)));
        AtualizaAutomatic();
        EXPECT_EQ(promptVisivel(), c.prompt);
        EXPECT_EQ(botao_, 0);
        EXPECT_EQ(timer_, 1);
    }
}

TEST_F(AtualizaUiTest, PeriodicCheckButtonEveryMinutePromptOnTheTens) {
    servidor("1001002004");
    // Minute 17 is not a multiple of ten, so the check shows the button and does not even load the
    // prompt; minute 20 below does both.
    RelogioFixo relogio(QDateTime(QDate(2024, 5, 6), QTime(10, 17, 30)));
    Atualiza();
    EXPECT_EQ(botao_, 1);
    EXPECT_FALSE(Janelas::carregada<frmAtualiza>());
    EXPECT_EQ(timer_, 1);

    relogio.definir(QDateTime(QDate(2024, 5, 6), QTime(10, 20, 29)));
    Atualiza();
    EXPECT_EQ(botao_, 2);
    EXPECT_TRUE(promptVisivel());
    EXPECT_EQ(timer_, 2);

    // Same minute again: the open prompt is shown again, still one window.
    Janelas::obter<frmAtualiza>().hide();
    Atualiza();
    EXPECT_TRUE(promptVisivel());
    EXPECT_EQ(Janelas::quantas(), 1);
}

TEST_F(AtualizaUiTest, PeriodicCheckWithAThirdWindowLoadedDoesNothingButTheTimer) {
    servidor("1001002004");
    // The newer version and minute 20 would bring the prompt, so only the window count can hold it
    // back here.
    RelogioFixo relogio(QDateTime(QDate(2024, 5, 6), QTime(10, 20)));
    // The open prompt counts as one of the three.
    Janelas::obter<frmAtualiza>();
    Janelas::obter<QLabel>();
    Janelas::obter<QWidget>();
    Atualiza();
    EXPECT_EQ(botao_, 0);
    EXPECT_FALSE(Janelas::obter<frmAtualiza>().isVisible());
    EXPECT_EQ(le("NovaAtualizacao"), "");
    EXPECT_EQ(timer_, 1);
}

TEST_F(AtualizaUiTest, NoHidesAndUnloadsWritingNothing) {
    servidor("1001002004");
    AtualizaAutomatic();
    ASSERT_TRUE(promptVisivel());
    LancadorFalso l;
    Janelas::obter<frmAtualiza>().Command2->click();
    apagaFechadas();
    EXPECT_FALSE(Janelas::carregada<frmAtualiza>());
    EXPECT_TRUE(l.iniciados.isEmpty());
    // After No the value reads 1; the Yes test below ends with 0.
    EXPECT_EQ(le("NovaAtualizacao"), "1");
}

TEST_F(AtualizaUiTest, YesStartsTheUpdaterAndEndsTheProgram) {
    QFile f(dir_.caminho("programa/Atualizando.exe"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file is empty because the launcher is fake; it only has to exist and look runnable.
    f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    servidor("1001002004");
    AtualizaAutomatic();
    LancadorFalso l;
    // The exception comes from the terminator installed in SetUp and travels out through the
    // click.
    EXPECT_THROW(Janelas::obter<frmAtualiza>().cmdUpdate->click(), ProgramaEncerrado);
    ASSERT_EQ(l.iniciados.size(), 1);
    EXPECT_EQ(QFileInfo(l.iniciados[0].programa).fileName(), "Atualizando.exe");
    EXPECT_TRUE(l.iniciados[0].argumentos.isEmpty());
    EXPECT_EQ(le("NovaAtualizacao"), "0");
}

TEST_F(AtualizaUiTest, YesWithoutTheUpdaterKeepsTheProgramAndThePrompt) {
    servidor("1001002004");
    AtualizaAutomatic();
    LancadorFalso l;
    // No Atualizando.exe was created here, so nothing is started, the terminator is not called and
    // the prompt stays open.
    EXPECT_NO_THROW(Janelas::obter<frmAtualiza>().cmdUpdate->click());
    EXPECT_TRUE(l.iniciados.isEmpty());
    EXPECT_TRUE(promptVisivel());
}

}  // namespace
