#include "atualizacoes.h"
#include "frmProgressoAtualizacao.h"
#include "janelas.h"
#include "qt_gtest.h"

#include <QTest>
#include <utility>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

class ProgressoAtualizacaoJanelaTest : public ::testing::Test {
protected:
    void SetUp() override {
        Janelas::descarregarTodas();
        instalarProgressoAtualizacao(&progresso_);
    }
    void TearDown() override {
        instalarProgressoAtualizacao(nullptr);
        Janelas::descarregarTodas();
    }
    ProgressoAtualizacaoQt progresso_;
};

// The window says what is done, that it may take minutes and how far the whole step is;
// closing it does not take it away while the step goes on; the step's end does.
TEST_F(ProgressoAtualizacaoJanelaTest, SaysWhatIsDoneAndHowFarAndStaysUntilTheStepEnds) {
    EXPECT_FALSE(Janelas::carregada<frmProgressoAtualizacao>());
    const struct {
        const char* oQue;
        int parte, partes;
        qint64 feito, total;
        const char* texto;
        int valor;  // of 1000
    } casos[] = {
        {"Acrescentando colunas ao livro caixa", 1, 4, 0, 0, "Etapa 1 de 4: Acrescentando colunas ao livro caixa", 0},
        {"Marcando os estornos lançados antes da atualização", 2, 4, 50000, 100000,
         "Etapa 2 de 4: Marcando os estornos lançados antes da atualização", 375},
        {"Criando os índices da tabela caixa_nova", 3, 4, 0, 0, "Etapa 3 de 4: Criando os índices da tabela caixa_nova",
         500},
        {"Gravando a versão do banco de dados", 4, 4, 0, 0, "Etapa 4 de 4: Gravando a versão do banco de dados", 750},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        progressoAtualizacao().mostra(QString::fromUtf8(c.oQue), c.parte, c.partes, c.feito, c.total);
        ASSERT_TRUE(Janelas::carregada<frmProgressoAtualizacao>());
        frmProgressoAtualizacao& f = Janelas::obter<frmProgressoAtualizacao>();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.windowTitle(), "Atualização do banco de dados");
        EXPECT_EQ(f.lblAviso->text(),
                  "O Quelvar está atualizando o banco de dados. Em um banco grande isto pode levar alguns minutos: "
                  "não feche o Quelvar nem desligue o computador.");
        EXPECT_EQ(f.lblParte->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(f.pbProgresso->value(), c.valor);
        EXPECT_EQ(f.pbProgresso->maximum(), 1000);
    }
    frmProgressoAtualizacao& f = Janelas::obter<frmProgressoAtualizacao>();
    // While one statement runs the window says for how long, and a new part starts without it.
    EXPECT_EQ(f.lblTempo->text(), "");
    for (const auto& [segundos, texto] : {std::pair<qint64, const char*>{0, "Tempo decorrido: 0:00"},
                                          {7, "Tempo decorrido: 0:07"},
                                          {67, "Tempo decorrido: 1:07"},
                                          {600, "Tempo decorrido: 10:00"}}) {
        progressoAtualizacao().decorrido(segundos);
        EXPECT_EQ(f.lblTempo->text(), texto);
        EXPECT_TRUE(f.isVisible());
    }
    // A table another workstation holds: the window says the statement waits for it, and
    // which try it is, beside the time; the next part starts without it.
    EXPECT_EQ(f.lblEspera->text(), "");
    progressoAtualizacao().aguardando(2, 25);
    EXPECT_EQ(f.lblEspera->text(),
              "Outra estação está usando esta tabela: aguardando que ela a libere (tentativa 2 de 25).");
    progressoAtualizacao().decorrido(601);
    EXPECT_EQ(f.lblTempo->text(), "Tempo decorrido: 10:01");
    EXPECT_FALSE(f.lblEspera->text().isEmpty());
    progressoAtualizacao().mostra("Gravando a versão do banco de dados", 4, 4, 0, 0);
    EXPECT_EQ(f.lblTempo->text(), "");
    EXPECT_EQ(f.lblEspera->text(), "");
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    progressoAtualizacao().fecha();
    EXPECT_FALSE(Janelas::carregada<frmProgressoAtualizacao>());
}

}  // namespace
