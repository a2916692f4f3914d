// The free-numbers window as F12 reads it.
#include "frmLivres.h"

#include "resumo_janelas.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Seeds operations with gaps in their numbers, then checks which numbers the window offers and
// what EscolheNumeroLivre returns when one is accepted or the window is closed. Each modal test
// queues its typing through naJanelaModal first, because the call that follows holds control until
// the window ends.
class FrmLivresTest : public ResumoJanelas {
protected:
    void SetUp() override {
        ResumoJanelas::SetUp();
        if (HasFatalFailure()) return;
        // Used numbers 1, 2, 5, 6 and 9 leave 3, 4, 7 and 8 free; nothing above 9 is listed.
        for (const qint64 id : {1, 2, 5, 6, 9}) operacaoComPlanilha(id, 0);
    }
    // Static, so the captureless lambda can call it too; a failed ASSERT leaves only this helper,
    // not its caller.
    static void digitaEEnter(QWidget* janela, const QString& texto) {
        auto* f = qobject_cast<frmLivres*>(janela);
        ASSERT_NE(f, nullptr);
        f->cmdOper->setEditText(texto);
        QTest::keyClick(f->cmdOper->lineEdit(), Qt::Key_Return);
    }
};

TEST_F(FrmLivresTest, ListaAsLacunas) {
    frmLivres& f = Janelas::obter<frmLivres>();
    EXPECT_EQ(f.windowTitle(), "Operações Livres");
    QStringList itens;
    for (int i = 0; i < f.cmdOper->count(); ++i) itens << f.cmdOper->itemText(i);
    EXPECT_EQ(itens, (QStringList{"3", "4", "7", "8"}));
    EXPECT_EQ(f.cmdOper->currentText(), QString());
}

TEST_F(FrmLivresTest, EnterAceitaSoNumeroLivre) {
    QStringList visivelDepois;
    naJanelaModal([&](QWidget* w) {
        digitaEEnter(w, "5");  // in use
        digitaEEnter(w, "3,5");  // no whole number: nothing happens
        // Read before "7" is entered, since that entry ends the window; it shows both earlier ones
        // left it open.
        visivelDepois << (w->isVisible() ? "sim" : "não");
        digitaEEnter(w, "7");
    });
    EXPECT_EQ(EscolheNumeroLivre(), "7");
    EXPECT_EQ(visivelDepois, QStringList{"sim"});
    // The single message comes from "5"; "3,5" adds none.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Essa operação não está livre!");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    // Kept loaded with the number: shown again, Enter now refuses it once it is used.
    ASSERT_TRUE(Janelas::carregada<frmLivres>());
    EXPECT_EQ(Janelas::obter<frmLivres>().cmdOper->currentText(), "7");
}

TEST_F(FrmLivresTest, CaixaDeFecharNaoEscolhe) {
    naJanelaModal([](QWidget* w) {
        qobject_cast<frmLivres*>(w)->cmdOper->setEditText("4");
        w->close();
    });
    EXPECT_EQ(EscolheNumeroLivre(), QString());
    // Closing unloads the window, while an accepted number leaves it loaded.
    EXPECT_FALSE(Janelas::carregada<frmLivres>());
    // Esc does not end it.
    naJanelaModal([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());
        digitaEEnter(w, "8");
    });
    EXPECT_EQ(EscolheNumeroLivre(), "8");
}

}  // namespace
