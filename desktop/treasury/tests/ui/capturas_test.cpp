// Pictures of the cash book with a listing, the accounts register, the transfer window, the
// expense control with both grids and the flow window after a search, as they are drawn: each grab has the window's size and, with QUELVAR_CAPTURAS set, is
// written there as a PNG.
#include "../caixa_teste.h"
#include "alvos.h"
#include "frm_CaixaNovo.h"
#include "frm_contas.h"
#include "frm_despesasDescr.h"
#include "frm_relat_fluxo.h"
#include "frm_transferencias.h"
#include "instala_tesouraria.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Photographs the cash, account, transfer, expense and flow windows, each filled from rows the
// test itself inserts. SetUp starts with no window loaded and an empty target registry, then
// installs the treasury windows, so each RegistroAlvos::janela call finds its target. A test
// writes its rows first, sets the filters, runs the listing, checks the row counts and only then
// calls captura, so that a picture is tied to a known content. TearDown unloads the windows before
// the base class cleans up.
class Capturas : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        // The base SetUp's fatal failure does not stop this one by itself; without the return the
        // windows would be installed over a failed start.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Runs the pending deleteLater calls now, as no event loop will do it between two tests.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        CaixaBanco::TearDown();
    }
    // Waits until the window is really on the screen, plus 50 ms for late repaints, before
    // grabbing it. Without QUELVAR_CAPTURAS only the size is checked and nothing is written.
    static void captura(QWidget& w, const char* nome) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        const QPixmap p = w.grab();
        EXPECT_EQ(p.size(), w.size()) << nome;
        const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
        if (!pasta.isEmpty()) {
            // mkpath also makes the parent folders and succeeds when the folder is already there.
            QDir().mkpath(pasta);
            EXPECT_TRUE(p.save(pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
        }
    }
    PrompterRoteiro prompter;
};

TEST_F(Capturas, CaixaContasETransferir) {
    const QDate d1(2026, 3, 2), d2(2026, 3, 3);
    // Dated before the listed period, which starts on 01/03; the three lines below fall inside it.
    linha(2, "12500.0000", QDate(2026, 2, 20));
    linha(2, "-1250.4000", d1, 121, "CONTA DE LUZ FEVEREIRO", 0);
    linha(2, "8300.0000", d1, 25, "BAIXA DE TITULO", 41);
    linha(2, "-450.0000", d2, 24, "TRANSFERENCIA PARA O COFRE", 0);
    auto& caixa = *qobject_cast<frm_CaixaNovo*>(RegistroAlvos::janela(QStringLiteral("frm_CaixaNovo")));
    caixa.Txdata_lancni->setText(QStringLiteral("01/03/2026"));
    caixa.Txdata_lancfim->setText(QStringLiteral("31/03/2026"));
    // The box is searched by the account code kept as its data, with the same 64-bit type, not by
    // the shown text.
    caixa.cmbContas->setCurrentIndex(caixa.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    caixa.CarregaCaixa();
    EXPECT_EQ(caixa.grade().linhas(), 6);
    captura(caixa, "caixa");

    auto& contas = *qobject_cast<frm_contas*>(RegistroAlvos::janela(QStringLiteral("frm_contas")));
    contas.cmbContas->setCurrentIndex(contas.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    contas.Carrega_dados();
    captura(contas, "contas_correntes");

    auto& transferir = *qobject_cast<frm_transferencias*>(RegistroAlvos::janela(QStringLiteral("frm_transferencias")));
    // The transfer is only filled in and never confirmed, so the picture leaves no new rows.
    transferir.tx_valor->setText(QStringLiteral("R$ 450,00"));
    transferir.Text1->setText(QStringLiteral("03/03/2026"));
    transferir.cmbContas->setCurrentIndex(transferir.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    transferir.cmbContas2->setCurrentIndex(transferir.cmbContas2->findData(QVariant::fromValue<qlonglong>(3)));
    transferir.txobserva->setText(QStringLiteral("PARA O COFRE"));
    captura(transferir, "transferir");
}

TEST_F(Capturas, ControleDeDespesasEFluxo) {
    const QDate d1(2026, 3, 2), d2(2026, 3, 20);
    // Four lines with four different histories, all within March, spread over three accounts.
    linha(1, "-1250.4000", d1, 31);
    linha(2, "-300.0000", d1, 32);
    linha(1, "-85.9000", d2, 49);
    linha(3, "-40.0000", d2, 59);
    auto& despesas = *qobject_cast<frm_despesasDescr*>(RegistroAlvos::janela(QStringLiteral("frm_despesasDescr")));
    despesas.Txdata_lancni->setText(QStringLiteral("01/03/2026"));
    despesas.Txdata_lancfim->setText(QStringLiteral("31/03/2026"));
    despesas.cmdExibir_Click();
    // Three categories and the total row: two of the four histories share a category.
    EXPECT_EQ(despesas.vg2->model()->rowCount(), 4);
    // One row for each of the four histories, and the total row.
    EXPECT_EQ(despesas.vg1->model()->rowCount(), 5);
    captura(despesas, "controle_despesas");

    // Clients come before the operations that name them by cli_id.
    executa("INSERT INTO clientes (cli_id, nome) VALUES (1, 'DISTRIBUIDORA ALFA LTDA'), (2, 'COMERCIAL BETA S/A')");
    executa("INSERT INTO operacao (operacao_id, cli_id, bruto, liquido, data_2) VALUES (101, 1, 15000, 14210.35, "
            "'2026-03-02'), (102, 2, 8200.5, 7855.1, '2026-03-05'), (103, 1, 3000, 2890, '2026-03-09')");
    auto& fluxo = *qobject_cast<frm_relat_fluxo*>(RegistroAlvos::janela(QStringLiteral("frm_relat_fluxo")));
    fluxo.tx_data_ini->setText(QStringLiteral("01/03/2026"));
    fluxo.tx_data_fim->setText(QStringLiteral("31/03/2026"));
    fluxo.cmd_busca_Click();
    // Unticks the second operation so that the picture shows both states; the row stays in the
    // list, hence still three.
    fluxo.ClicaDuplo(1, 0);
    EXPECT_EQ(fluxo.vg1->rowCount(), 3);
    captura(fluxo, "fluxo");
}

}  // namespace
