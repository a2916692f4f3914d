/*
 * Drives the drawee search window against a database rebuilt once for the suite, both through the
 * blocking BuscaSacado call and directly on the form. For the blocking call, a test first hands
 * naJanelaModal a function that acts on the window while BuscaSacado waits, then checks the id
 * text that comes back. A failure while building the data is kept in erro() and raised again by
 * SetUp, so a test fails with that reason. The connection string and IDR_SACADO_BUSCA are globals,
 * set before each test and reset after it.
 */
#include "frmBuscaSacado.h"
#include "busca_teste.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::PrompterRoteiro;

using quelvar::teste::clicaLinha;
using quelvar::teste::naJanelaModal;

namespace {

QStringList coluna(const JanelaBusca& f, int c) {
    QStringList r;
    for (int n = 0; n < f.vg1->rowCount(); ++n) r << f.vg1->item(n, c)->text();
    return r;
}

class FrmBuscaSacadoTest : public BancoTeste {
protected:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
            // A drawee whose stored document is neither a CPF nor a CNPJ by its length.
            db::executar(strConn(), "INSERT INTO sacados (sacados_id, cnpj_cpf, sacado) VALUES (?, ?, ?)",
                         {qlonglong(4000000002), qulonglong(11357924600), "ZETA CURTO"});
        } catch (const std::exception& e) {
            erro() = e.what();
        }
    }
    static std::string& erro() {
        static std::string e;
        return e;
    }
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(erro().empty()) << erro();
        quelvar::strConn = strConn();
        IDR_SACADO_BUSCA = 0;
    }
    void TearDown() override {
        // Windows are unloaded first, while the connection string they were opened with still
        // stands.
        Janelas::descarregarTodas();
        IDR_SACADO_BUSCA = 0;
        quelvar::strConn.clear();
    }
    PrompterRoteiro p_;
};

TEST_F(FrmBuscaSacadoTest, PicksADraweeAndGivesItsIdAsText) {
    QString nome, documento;
    QStringList aposEnter;
    naJanelaModal([&](JanelaBusca& f) {
        nome = f.txNome->text();
        documento = f.txCpf_cnpj->text();
        QTest::keyClick(f.txNome, Qt::Key_Return);
        aposEnter = coluna(f, 1);
        clicaLinha(f, 0);
    });
    EXPECT_EQ(BuscaSacado("Mercado", ""), "1");
    EXPECT_EQ(nome, "MERCADO");
    EXPECT_EQ(documento, "");
    EXPECT_EQ(aposEnter, QStringList{"MERCADO DELTA LTDA"});

    naJanelaModal([](JanelaBusca& f) { clicaLinha(f, 3); });
    // Row 3 is the fourth name in order, ZETA CURTO. Its id, 4000000002, is above 2147483647, so
    // it must not pass through a signed 32-bit integer on its way to text.
    EXPECT_EQ(BuscaSacado("", ""), "4000000002");
    naJanelaModal([](JanelaBusca& f) { QTest::keyClick(f.txCpf_cnpj, Qt::Key_Escape); });
    // Escape gives "0" although the call before it returned a pick.
    EXPECT_EQ(BuscaSacado("", ""), "0");
}

TEST_F(FrmBuscaSacadoTest, DocumentSearchIsOrderedByNameAndOddDocumentsShowEmpty) {
    frmBuscaSacado& f = Janelas::obter<frmBuscaSacado>();
    f.txCpf_cnpj->setText("35");
    f.show();
    EXPECT_EQ(coluna(f, 1), (QStringList{"MERCADO DELTA LTDA", "PADARIA EPSILON LTDA", "ZETA CURTO"}));
    // The digits 35 occur inside three of the four numbers, never at the start. The last document
    // is empty because 11357924600 without its leading 1 has ten digits, and a CPF has 11 and a
    // CNPJ 14.
    EXPECT_EQ(coluna(f, 0), (QStringList{"13.579.246/0001-01", "24.681.357/0001-40", ""}));
    f.txCpf_cnpj->setText("");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
    EXPECT_EQ(coluna(f, 1),
              (QStringList{"MARIA OLIVEIRA", "MERCADO DELTA LTDA", "PADARIA EPSILON LTDA", "ZETA CURTO"}));
    EXPECT_EQ(coluna(f, 0).first(), "987.654.321-00");
}

TEST_F(FrmBuscaSacadoTest, DownWithOneRowShowsTheDraweeMessage) {
    frmBuscaSacado& f = Janelas::obter<frmBuscaSacado>();
    f.txCpf_cnpj->setText("98765");
    f.show();
    // The message is expected with exactly one row listed, so the count is settled before Down is
    // pressed.
    ASSERT_EQ(f.linhas(), 1);
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Down);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Informe os dados corretamente\nSacado Inexistente");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Exclamacao);
}

TEST_F(FrmBuscaSacadoTest, CaptionLabelsAndColumns) {
    frmBuscaSacado& f = Janelas::obter<frmBuscaSacado>();
    f.show();
    EXPECT_EQ(f.windowTitle(), "Busca de Sacado");
    EXPECT_EQ(f.Label1->text(), "Nome");
    EXPECT_EQ(f.Label2->text(), "CPF  CNPJ");
    EXPECT_EQ(f.vg1->horizontalHeaderItem(0)->text(), "CNPJ - CPF");
    EXPECT_EQ(f.vg1->horizontalHeaderItem(1)->data(Qt::UserRole).toString(), "Nome do Sacado");
}

}  // namespace
