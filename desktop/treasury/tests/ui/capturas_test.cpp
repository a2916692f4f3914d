// Pictures of the cash book with a listing, the accounts register and the transfer window,
// as they are drawn: each grab has the window's size and, with QUELVAR_CAPTURAS set, is
// written there as a PNG.
#include "../caixa_teste.h"
#include "alvos.h"
#include "frm_CaixaNovo.h"
#include "frm_contas.h"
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
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class Capturas : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        CaixaBanco::TearDown();
    }
    static void captura(QWidget& w, const char* nome) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        const QPixmap p = w.grab();
        EXPECT_EQ(p.size(), w.size()) << nome;
        const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            EXPECT_TRUE(p.save(pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
        }
    }
    PrompterRoteiro prompter;
};

TEST_F(Capturas, CaixaContasETransferir) {
    const QDate d1(2026, 3, 2), d2(2026, 3, 3);
    linha(2, "12500.0000", QDate(2026, 2, 20));
    linha(2, "-1250.4000", d1, 121, "CONTA DE LUZ FEVEREIRO", 0);
    linha(2, "8300.0000", d1, 25, "BAIXA DE TITULO", 41);
    linha(2, "-450.0000", d2, 24, "TRANSFERENCIA PARA O COFRE", 0);
    auto& caixa = *qobject_cast<frm_CaixaNovo*>(RegistroAlvos::janela(QStringLiteral("frm_CaixaNovo")));
    caixa.Txdata_lancni->setText(QStringLiteral("01/03/2026"));
    caixa.Txdata_lancfim->setText(QStringLiteral("31/03/2026"));
    caixa.cmbContas->setCurrentIndex(caixa.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    caixa.CarregaCaixa();
    EXPECT_EQ(caixa.grade().linhas(), 6);
    captura(caixa, "caixa");

    auto& contas = *qobject_cast<frm_contas*>(RegistroAlvos::janela(QStringLiteral("frm_contas")));
    contas.cmbContas->setCurrentIndex(contas.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    contas.Carrega_dados();
    captura(contas, "contas_correntes");

    auto& transferir = *qobject_cast<frm_transferencias*>(RegistroAlvos::janela(QStringLiteral("frm_transferencias")));
    transferir.tx_valor->setText(QStringLiteral("R$ 450,00"));
    transferir.Text1->setText(QStringLiteral("03/03/2026"));
    transferir.cmbContas->setCurrentIndex(transferir.cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    transferir.cmbContas2->setCurrentIndex(transferir.cmbContas2->findData(QVariant::fromValue<qlonglong>(3)));
    transferir.txobserva->setText(QStringLiteral("PARA O COFRE"));
    captura(transferir, "transferir");
}

}  // namespace
