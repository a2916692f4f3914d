// "Acessórios › CNAB recebiveis", hidden in the menu, opens the fund's remittance window in
// the running program; outside fund mode "Processar" writes nothing.
#include "frm_cnab.h"
#include "programa_teste.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace quelvar::teste {
namespace {

class CnabRecebiveisPrograma : public ProgramaTeste {};

TEST_F(CnabRecebiveisPrograma, TheHiddenItemOpensTheWindow) {
    EXPECT_TRUE(ItemHabilitado("mnuCNABrec"));
    EXPECT_FALSE(ItemVisivel("mnuCNABrec"));
    frm_cnab* w = abrePeloMenu<frm_cnab>("mnuCNABrec");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "CNAB");
    db::executar(strConn(), "UPDATE contas SET cnab = 1, ag = '0001', cc = '1' WHERE conta_id = 1");
    w->CarregaContas();
    ASSERT_GT(w->cmbContas->count(), 0);
    w->cmbContas->setCurrentIndex(0);
    w->txData->setText("02/03/2026");
    w->txDatafim->setText("02/03/2026");
    w->lsEnvio->addItem("anterior");
    clica(w->cmdProcessa);
    EXPECT_EQ(w->lsEnvio->count(), 0);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_TRUE(prompter_.perguntasEntrada.isEmpty());
}

}  // namespace
}  // namespace quelvar::teste
