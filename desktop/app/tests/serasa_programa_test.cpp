// "Envio Serasa" as the program reaches it: the "Acessórios" item opens the window and
// its file goes where the save dialog says. With QUELVAR_CAPTURAS naming a folder, the
// window is saved there as a picture.
#include "frmSerasa.h"
#include "programa_teste.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class SerasaProgramaTest : public ProgramaTeste {};

}  // namespace

TEST_F(SerasaProgramaTest, MenuItemOpensTheWindowAndTheFileIsSavedAsChosen) {
    auto* f = abrePeloMenu<frmSerasa>(QStringLiteral("mnuSerasa"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), "Comunicação com Serasa");
    EXPECT_FALSE(f->isModal());
    f->TxOperacao_data_2_ini->setText(QStringLiteral("01/01/2020"));
    f->TxOperacao_data_2_fim->setText(QStringLiteral("31/12/2030"));
    const QString arquivo = pastas_.caminho(QStringLiteral("relato.txt"));
    prompter_.arquivos.enqueue(arquivo);
    clica(f->cmdGerar);
    EXPECT_EQ(f->lbProgress->text(), "Concluido!");
    captura(f, "comunicacao_com_serasa.png");
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QList<QByteArray> registros = lido.readAll().split('\n');
    ASSERT_GE(registros.size(), 3);
    // The demo firm's CNPJ in the header; every record 130 characters and CR LF.
    EXPECT_TRUE(registros.first().startsWith("00RELATO COMP NEGOCIOS36925814000184")) << registros.first().toStdString();
    EXPECT_TRUE(registros.last().isEmpty());
    for (qsizetype i = 0; i + 1 < registros.size(); ++i) EXPECT_EQ(registros[i].size(), 131) << i;
    EXPECT_TRUE(registros[registros.size() - 2].startsWith("99"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}
