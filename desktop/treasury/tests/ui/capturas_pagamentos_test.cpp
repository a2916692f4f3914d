// Pictures of the operation payment filled from an operation, the expense lines in cheque
// mode with two lines, and the issued payments list: each grab has the window's size and,
// with QUELVAR_CAPTURAS set, is written there as a PNG.
#include "../caixa_teste.h"
#include "alvos.h"
#include "frmDespesa.h"
#include "frmPagamentos.h"
#include "frm_cheque.h"
#include "frm_cheque_despesas.h"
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

// Photographs the payment windows after filling them as a user would, against a database holding
// one client and one operation of 12345.67. SetUp empties the tables, adds those rows and installs
// the windows in the target registry; the test then takes each window from that registry, fills it
// and hands it to captura. The steps share the database, so the order counts: the last picture
// lists the payments that the earlier clicks wrote.
class CapturasPagamentos : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // tested here before the tables are touched.
        if (HasFatalFailure()) return;
        // Rows that point to others go first: creditos carries operacao_id and operacao carries
        // cli_id.
        for (const char* t : {"creditos", "operacao", "clientes", "configs_empresa"})
            executa(QStringLiteral("DELETE FROM ") + t);
        executa("INSERT INTO configs_empresa (configs_empresa_id, empresa, cidade) VALUES (1, 'FIRMA', 'Curitiba')");
        executa("INSERT INTO clientes (cli_id, nome) VALUES (5, 'COMERCIO DE PAPEIS BOA VISTA LTDA')");
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, liquido, situacao) VALUES "
                "(7, 5, '2026-02-27', 12345.6700, 1)");
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // deleteLater waits for an event loop that no longer runs here; sending the deferred
        // deletes destroys the windows before the registry is emptied.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegistroAlvos::limpar();
        CaixaBanco::TearDown();
    }
    // Returns void because ASSERT_TRUE needs it. A window never exposed ends only this call, and
    // the test goes on.
    static void captura(QWidget& w, const char* nome) {
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(50);
        const QPixmap p = w.grab();
        // The pixmap counts device pixels and the widget logical ones, so the two agree at a pixel
        // ratio of 1.
        EXPECT_EQ(p.size(), w.size()) << nome;
        const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
        if (!pasta.isEmpty()) {
            QDir().mkpath(pasta);
            EXPECT_TRUE(p.save(pasta + QLatin1Char('/') + QLatin1String(nome) + QStringLiteral(".png"))) << nome;
        }
    }
    PrompterRoteiro prompter;
};

TEST_F(CapturasPagamentos, ChequeDespesasEPagamentos) {
    auto* cheque = qobject_cast<frm_cheque*>(RegistroAlvos::janela(QStringLiteral("frm_cheque")));
    ASSERT_NE(cheque, nullptr);
    cheque->show();
    cheque->Carregapagamento(QStringLiteral("7"));
    cheque->txnumero_doc->setText(QStringLiteral("000451"));
    cheque->txverso->setText(QStringLiteral("NOMINAL AO FAVORECIDO"));
    cheque->txobservacao->setText(QStringLiteral("PAGAMENTO DA OPERAÇÃO 7"));
    captura(*cheque, "pagamentos_de_operacoes");
    QTest::mouseClick(cheque->cmdEmitir, Qt::LeftButton);

    auto* despesas = qobject_cast<frm_cheque_despesas*>(RegistroAlvos::janela(QStringLiteral("frm_cheque_despesas")));
    ASSERT_NE(despesas, nullptr);
    despesas->show();
    // findData gives -1 for an unknown code, which would leave the box with no account chosen.
    despesas->cmbContas->setCurrentIndex(despesas->cmbContas->findData(QVariant::fromValue<qlonglong>(2)));
    despesas->txnumero_doc->setText(QStringLiteral("000452"));
    despesas->txvalor->setText(QStringLiteral("350"));
    despesas->AtualizaExtenso();
    despesas->txfavorecido->setText(QStringLiteral("COMPANHIA DE ENERGIA"));
    QTest::mouseClick(despesas->cmdEmitir, Qt::LeftButton);
    frmDespesa& d = Janelas::obter<frmDespesa>();
    // 300 + 50 makes the 350 of the cheque; the save refuses lines whose total differs.
    for (const char* v : {"300", "50"}) {
        d.cbDesp->setCurrentIndex(d.cbDesp->findData(QVariant::fromValue<qlonglong>(121)));
        d.txDocto->setText(QStringLiteral("NF 88"));
        d.txDescr->setText(QStringLiteral("CONTA DE LUZ"));
        d.txValor->setText(QString::fromLatin1(v));
        QTest::mouseClick(d.cmdAdd, Qt::LeftButton);
    }
    captura(d, "descricao_da_despesa_cheque");
    // This click writes the expense payment; "Emitir" only opened the lines.
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);

    auto* lista = qobject_cast<frmPagamentos*>(RegistroAlvos::janela(QStringLiteral("frmPagamentos")));
    ASSERT_NE(lista, nullptr);
    lista->show();
    QTest::mouseClick(lista->cmdExibir, Qt::LeftButton);
    // Two payments and the total row.
    EXPECT_EQ(lista->grade().linhas(), 3);
    captura(*lista, "pagamentos");
}

}  // namespace
