/*
 * Checks how a report is opened or printed and what the user is told when that fails. The fixture
 * tests run the program's own opener against a fake launcher, which records the program and
 * arguments it was asked to start. The final test puts a fake opener in its place and looks just
 * at the step from outcome to message. The fakes are not passed to the calls under test, so they
 * must exist before AbreRelatorio or ImprimeRelatorio is called.
 */
#include "abridor_falso.h"
#include "lancador_falso.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "relatorios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kSemNavegador = QStringLiteral("Não foi possivel encontrar um navegador de Internet!");
const QString kFalhou = QStringLiteral("A exibição do Relatório falhou");

// The opener, through a launcher that starts nothing, with PATH and BROWSER pointing
// only at programs made by the test.
class RelatoriosNavegadorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bin_.isValid());
        pathAntigo_ = qgetenv("PATH");
        browserAntigo_ = qgetenv("BROWSER");
        // PATH now holds nothing but the temporary folder, so an xdg-open installed on the machine
        // cannot be found and each test decides which programs exist.
        qputenv("PATH", bin_.path().toLocal8Bit());
        qunsetenv("BROWSER");
        // Clears any installed opener, so that calls reach the launcher instead of a replacement.
        instalarAbridorRelatorios(nullptr);
    }
    void TearDown() override {
        qputenv("PATH", pathAntigo_);
        // A null array means the variable was not set at all, which differs from set but empty, so
        // it is removed again instead of being restored as an empty value.
        if (browserAntigo_.isNull()) qunsetenv("BROWSER");
        else qputenv("BROWSER", browserAntigo_);
    }
    // Makes a small script that can be found on PATH and returns its full path, the form the
    // launcher is expected to receive. The script needs the execute bit to count as a program,
    // though the fake launcher does not run it. The open is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QString criaPrograma(const QString& nome) {
        const QString caminho = bin_.filePath(nome);
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nexit 0\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return caminho;
    }
    QTemporaryDir bin_;
    QByteArray pathAntigo_, browserAntigo_;
    LancadorFalso lancador_;
    PrompterRoteiro prompter_;
};

TEST_F(RelatoriosNavegadorTest, HandsThePathUnchangedToTheDesktopOpener) {
    const QString xdg = criaPrograma("xdg-open");
    // Spaces, an ampersand and quotes would be split or altered by a shell. Each path must arrive
    // as one argument, with no quoting added.
    const QStringList caminhos{"/tmp/relatorios/HTML/Relatorio Mensal.htm", "https://www.example.com/a b?x=1&y=\"2\""};
    for (const QString& c : caminhos) AbreRelatorio(c);
    ASSERT_EQ(lancador_.iniciados.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(lancador_.iniciados[i].programa, xdg);
        EXPECT_EQ(lancador_.iniciados[i].argumentos, QStringList{caminhos[i]});
        EXPECT_EQ(lancador_.iniciados[i].estilo, EstiloJanela::Normal);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(RelatoriosNavegadorTest, BrowserVariableChoosesTheFirstProgramFound) {
    const QString xdg = criaPrograma("xdg-open");
    const QString navegador = criaPrograma("navegador");
    const QString arq = "/tmp/r/Relatorio.htm";
    struct Caso {
        // BROWSER is a list separated by colons, and the first entry whose program exists is used
        // with its own options. The path replaces %s where present, so "navegador --url=%s --x"
        // gives "--url=/tmp/r/Relatorio.htm" and "--x". Otherwise it is added at the end. If no
        // entry is found, xdg-open takes over.
        const char* browser;
        bool usaPrograma;
        QString programa;
        QStringList argumentos;
    };
    const Caso casos[] = {
        {"navegador", true, navegador, {arq}},
        {"inexistente:navegador --new-window", true, navegador, {"--new-window", arq}},
        {"navegador --url=%s --x", true, navegador, {"--url=" + arq, "--x"}},
        {"inexistente", true, xdg, {arq}},
        // Without the flag the file's own type decides: the desktop opener.
        {"navegador", false, xdg, {arq}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.browser);
        qputenv("BROWSER", c.browser);
        // The launcher keeps its list between cases, so it is emptied for the count of one below
        // to hold.
        lancador_.iniciados.clear();
        AbreRelatorio(arq, c.usaPrograma);
        ASSERT_EQ(lancador_.iniciados.size(), 1);
        EXPECT_EQ(lancador_.iniciados[0].programa, c.programa);
        EXPECT_EQ(lancador_.iniciados[0].argumentos, c.argumentos);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(RelatoriosNavegadorTest, NoOpenerOnPathSaysNoBrowserAndStartsNothing) {
    // The temporary folder is empty here, so both the BROWSER entry and the fallback to xdg-open
    // fail to be found.
    qputenv("BROWSER", "inexistente");
    AbreRelatorio("/tmp/r/Relatorio.htm");
    EXPECT_TRUE(lancador_.iniciados.isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kSemNavegador);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro.");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
}

TEST_F(RelatoriosNavegadorTest, OpenerThatWillNotStartSaysTheReportFailed) {
    criaPrograma("xdg-open");
    // A pid of 0 is how the launcher reports a failed start. The program itself is found, so the
    // message must speak of the report and not of a missing browser.
    lancador_.pid = 0;
    AbreRelatorio("/tmp/r/Relatorio.htm");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kFalhou);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Falha");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
}

TEST_F(RelatoriosNavegadorTest, WithoutQtPrinterPrintingFails) {
    criaPrograma("xdg-open");
    // An opener is available, yet printing must not fall back to it: nothing is started and the
    // user gets the failure message.
    ImprimeRelatorio("/tmp/r/Aviso.htm");
    EXPECT_TRUE(lancador_.iniciados.isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kFalhou);
}

TEST(RelatoriosMensagens, EachOutcomeOfOpenAndPrintGivesItsMessage) {
    struct Caso {
        ResultadoAbridor resultado;
        QString texto;  // empty: no message
        QString titulo;
    };
    const Caso casos[] = {
        {ResultadoAbridor::Ok, {}, {}},
        {ResultadoAbridor::SemPrograma, kSemNavegador, "Erro."},
        {ResultadoAbridor::Falhou, kFalhou, "Falha"},
    };
    for (const Caso& c : casos) {
        for (bool imprimir : {false, true}) {
            SCOPED_TRACE(c.texto.toStdString() + (imprimir ? " imprimir" : " abrir"));
            // Both fakes are created anew for each combination, so their lists start empty and a
            // message can come just from the call made in this round.
            AbridorFalso abridor;
            PrompterRoteiro p;
            // Both operations are given the same outcome, so the table applies unchanged to
            // opening and to printing.
            abridor.resultadoAbrir = abridor.resultadoImprimir = c.resultado;
            if (imprimir) {
                ImprimeRelatorio("/tmp/r/Aviso Sacado.htm");
                EXPECT_EQ(abridor.impressos, QStringList{"/tmp/r/Aviso Sacado.htm"});
                // The other list must stay empty, which shows that a print request was not also
                // passed on as an opening.
                EXPECT_TRUE(abridor.abertos.isEmpty());
            } else {
                AbreRelatorio("/tmp/r/Aviso Sacado.htm");
                ASSERT_EQ(abridor.abertos.size(), 1);
                EXPECT_EQ(abridor.abertos[0].caminho, "/tmp/r/Aviso Sacado.htm");
                // The call leaves out the second argument, so this pins its default: the browser
                // is preferred.
                EXPECT_TRUE(abridor.abertos[0].usaNavegador);
                EXPECT_TRUE(abridor.impressos.isEmpty());
            }
            if (c.texto.isEmpty()) {
                EXPECT_TRUE(p.mensagens.isEmpty());
            } else {
                // The message must exist before its fields are read, and a failure must be
                // reported once, not repeated.
                ASSERT_EQ(p.mensagens.size(), 1);
                EXPECT_EQ(p.mensagens[0].texto, c.texto);
                EXPECT_EQ(p.mensagens[0].titulo, c.titulo);
                EXPECT_EQ(p.mensagens[0].icone, Icone::Exclamacao);
                EXPECT_EQ(p.mensagens[0].botoes, Botoes::Ok);
            }
        }
    }
}

}  // namespace
