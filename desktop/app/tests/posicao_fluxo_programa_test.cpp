// The position and the receivables to come as the program reaches them: the header's
// "Risco" items behind the supervisor password, the position's F11 through the real
// report. With QUELVAR_CAPTURAS naming a folder, both windows are saved there as pictures.
#include "frmFluxo.h"
#include "frmPosicao.h"
#include "programa_teste.h"
#include "senha.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Fixture with a known supervisor password and a portfolio of one operation with four open titles,
// so each total the windows show can be worked out by hand. Due dates are offsets from the pinned
// hoje().
class PosicaoFluxoProgramaTest : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        // Set after the base SetUp so that nothing loaded there can replace it. The global holds
        // the hash, while the tests type the plain word at the prompt.
        SenhaSuperv = HashSenha(QStringLiteral("chefe"));
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(), "DELETE FROM operacao");
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, bruto, data_2) VALUES (1, 1, 2700, ?)",
                            {hoje().addDays(-10)});
        // Read straight after the operation's insert, because the title inserts below produce ids
        // of their own.
        const qint64 op = db::ultimoId(strConn());
        // Around 2 March 2026 the offsets give 14/03, 14/03, 27/02 and 01/04. To fall due: 1200 +
        // 250 + 950 = 2400. Overdue: 300. Together they make the operation's bruto of 2700.
        const struct {
            int esp;
            double valor;
            int dias;
        } titulos[] = {{2, 1200, 12}, {1, 250, 12}, {1, 300, -3}, {2, 950, 30}};
        for (const auto& t : titulos)
            db::executarComando(strConn(),
                                "INSERT INTO digitacao (esp, valor, vencimento, fechado, cnpj_cpf, operacao_id, cli_id) "
                                "VALUES (?, ?, ?, 1, 113579246000101, ?, 1)",
                                {t.esp, t.valor, hoje().addDays(t.dias), op});
    }
    void TearDown() override {
        SenhaSuperv.clear();
        ProgramaTeste::TearDown();
    }
    // Gives an empty array when the page cannot be opened, so the contains checks fail plainly.
    QByteArray relatorio() const {
        QFile f(pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_F(PosicaoFluxoProgramaTest, PosicaoOpensAfterThePasswordAndPrintsItsRows) {
    // The answer is queued before the menu item runs because the prompt comes up while it runs. A
    // wrong password must leave no visible window.
    prompter_.entradas.enqueue(QStringLiteral("errada"));
    EXPECT_EQ(abrePeloMenu<frmPosicao>(QStringLiteral("mnupos")), nullptr);
    // Drops whatever the refusal reported, so the closing check on messages covers only the
    // accepted password and the printing.
    prompter_.mensagens.clear();

    prompter_.entradas.enqueue(QStringLiteral("chefe"));
    auto* f = abrePeloMenu<frmPosicao>(QStringLiteral("mnupos"));
    ASSERT_NE(f, nullptr);
    clica(f->cmdCarga);
    ASSERT_EQ(f->vg1->rowCount(), 18);
    // 2400 is the three titles still to fall due; the 300 four rows below is the one that fell due
    // three days ago.
    EXPECT_EQ(f->celula(7, 2), "R$ 2.400,00");
    EXPECT_EQ(f->celula(11, 2), "R$ 300,00");
    captura(f, "posicao_carteira.png");

    ASSERT_TRUE(f->mnuPrint->isEnabled());
    f->mnuPrint->trigger();
    processa();
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QByteArray pagina = relatorio();
    // The page carries the pinned date, not the real day of the run.
    EXPECT_TRUE(pagina.contains("02/03/2026"));
    EXPECT_TRUE(pagina.contains("Total A vencer"));
    EXPECT_TRUE(pagina.contains("R$ 2.400,00"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(PosicaoFluxoProgramaTest, FluxoOpensAfterThePassword) {
    EXPECT_EQ(abrePeloMenu<frmFluxo>(QStringLiteral("mnuFlux")), nullptr);  // the prompt cancelled
    prompter_.entradas.enqueue(QStringLiteral("chefe"));
    auto* f = abrePeloMenu<frmFluxo>(QStringLiteral("mnuFlux"));
    ASSERT_NE(f, nullptr);
    clica(f->Command1);
    // Four titles make two rows: the overdue 300 is left out, and the two due on 14/03 share a
    // row.
    ASSERT_EQ(f->vg1->rowCount(), 2);
    EXPECT_EQ(f->vg1->item(0, 0)->text(), "14/03/2026");
    // Column 1 takes the esp 2 title and column 2 the esp 1 title of that day; column 3 adds them,
    // 1200 + 250 = 1450.
    EXPECT_EQ(f->vg1->item(0, 1)->text(), "1 Títulos - R$ 1.200,00");
    EXPECT_EQ(f->vg1->item(0, 2)->text(), "1 Títulos - R$ 250,00");
    EXPECT_EQ(f->vg1->item(0, 3)->text(), "R$ 1.450,00");
    EXPECT_FALSE(f->Command1->isEnabled());
    captura(f, "fluxo.png");
}
