// The yearly statement as the program has it: no menu item opens it, the target does; its
// Insert key opens the manual lines over the demo's standard lines. With QUELVAR_CAPTURAS
// naming a folder, both windows are saved there as pictures.
#include "frmRU_manual.h"
#include "frmRu.h"
#include "programa_teste.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Fixture that adds a way to post entries for the statement to the demo database. The operation is
// inserted by the test itself.
class RuProgramaTest : public ProgramaTeste {
protected:
    // Posts one amount as a pair of rows. The entradas row goes first because the caixa_nova row
    // refers to it through the id that ultimoId returns.
    void lancaRu(qint64 historico, double valor, const QDate& dia) {
        db::executarComando(strConn(), "INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (?, ?, 1, ?)",
                            {historico, valor, dia});
        db::executarComando(strConn(), "INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) VALUES (?, ?, 1, ?)",
                            {db::ultimoId(strConn()), valor, dia});
    }
};

}  // namespace

TEST_F(RuProgramaTest, TheTargetOpensTheStatementAndInsertItsManualLines) {
    // Searches every installed item's targets, so attaching the statement to a menu later would
    // fail here.
    for (const ItemMenu& i : ItensMenu()) EXPECT_FALSE(i.alvos().contains(QStringLiteral("frmRu"))) << i.chave().toStdString();
    // Gross less net is 12000 - 11400 = 600. Taking off des 350 and subtot_reemb 50 leaves 200,
    // the figure expected in the next row.
    db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, data_2, bruto, liquido, des, subtot_reemb) "
                                   "VALUES (1, 1, '2026-02-10', 12000, 11400, 350, 50)");
    lancaRu(13, 85.4, QDate(2026, 2, 12));
    lancaRu(31, -2500, QDate(2026, 2, 5));
    lancaRu(121, -180.35, QDate(2026, 1, 20));

    // Confirms that the name is registered as a window before the registry is asked for it.
    ASSERT_TRUE(RegistroAlvos::ehJanela(QStringLiteral("frmRu")));
    auto* f = qobject_cast<frmRu*>(RegistroAlvos::janela(QStringLiteral("frmRu")));
    ASSERT_NE(f, nullptr);
    f->show();
    ativa(f);
    EXPECT_EQ(f->cbAno->currentText(), "2026");
    clica(f->Command1);
    ASSERT_GT(f->grade().linhas(), 60);
    EXPECT_EQ(f->grade().texto(1, 2), "R$ 600,00");   // February: gross less net
    EXPECT_EQ(f->grade().texto(2, 2), "R$ 200,00");
    EXPECT_EQ(f->grade().texto(3, 2), "R$ 85,40");
    captura(f, "ru.png");

    // The key goes straight to the grid, which is where Insert opens the manual lines.
    f->vg1->setFocus();
    QTest::keyPress(f->vg1, Qt::Key_Insert);
    QTest::keyRelease(f->vg1, Qt::Key_Insert);
    processa();
    ASSERT_TRUE(Janelas::carregada<frmRU_manual>());
    frmRU_manual& m = Janelas::obter<frmRU_manual>();
    ASSERT_TRUE(m.isVisible());
    ASSERT_EQ(m.cbHist->count(), 5);
    EXPECT_EQ(m.cbHist->itemText(0), "APLICAÇÕES FINANCEIRAS");
    // The first and last of the five lines are used, one with a positive and one with a negative
    // amount.
    m.cbHist->setCurrentIndex(0);
    m.txValor->setText(QStringLiteral("15000"));
    clica(m.cmdAdd);
    m.cbHist->setCurrentIndex(4);
    // Typed with a decimal comma; the grid shows it back as -R$ 2.300,75 in the second row.
    m.txValor->setText(QStringLiteral("-2300,75"));
    clica(m.cmdAdd);
    ASSERT_EQ(m.grade().linhas(), 2);
    EXPECT_EQ(m.grade().texto(1, 0), "RECEITA FINANCEIRA");
    EXPECT_EQ(m.grade().texto(1, 2), "-R$ 2.300,75");
    captura(&m, "ru_manual.png");

    // Closing must unload the manual window yet leave the statement visible with its lines still
    // filled.
    m.close();
    processa();
    EXPECT_FALSE(Janelas::carregada<frmRU_manual>());
    EXPECT_TRUE(f->isVisible());
    EXPECT_GT(f->grade().linhas(), 60);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}
