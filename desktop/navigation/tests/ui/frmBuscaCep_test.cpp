// The postal-code lookup window over a small set of streets: the three modes, the
// masked CEP, the count, the not-found line, the key handling and the menu item.
#include "../nav_teste.h"
#include "busca_cep.h"
#include "frmBuscaCep.h"
#include "janelas.h"
#include "navegacao.h"

#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmBuscaCepTest : public NavegacaoBanco {
protected:
    void SetUp() override {
        NavegacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        InstalaNavegacao();
        for (const char* t : {"logradouros", "bairros", "localidades"})
            db::executar(quelvar::strConn, QStringLiteral("DELETE FROM ") + QLatin1String(t));
        db::executar(quelvar::strConn, "INSERT INTO localidades (codlocalidade, localidade) VALUES (?, ?), (?, ?)",
                     {1, "SAO PAULO", 2, "SAO PAULO DO NORTE"});
        db::executar(quelvar::strConn, "INSERT INTO bairros (codbairro, bairro, codlocalidade) VALUES (?, ?, ?), (?, ?, ?)",
                     {10, "BELA VISTA", 1, 20, "CENTRO", 2});
        // One street with a leading-zero CEP, one in another town, one whose CEP is too short to list.
        db::executar(quelvar::strConn,
                     "INSERT INTO logradouros (cep, logradouro, sigla, codbairroinicial) VALUES "
                     "(?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?), (?, ?, ?, ?)",
                     {13101000, "AVENIDA PAULISTA", "SP", 10, 1310100, "RUA PAULISTA D'OESTE", "SP", 10, 69000000,
                      "TRAVESSA PAULISTA", "AM", 20, 12, "RUA CURTA PAULISTA", "SP", 10});
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        NavegacaoBanco::TearDown();
    }
    static frmBuscaCep& abre() {
        frmBuscaCep& f = Janelas::obter<frmBuscaCep>();
        f.show();
        return f;
    }
    // `n` more streets of Sao Paulo, "RUA 0" onwards.
    static void insereRuas(int n) {
        QString sql = "INSERT INTO logradouros (cep, logradouro, sigla, codbairroinicial) VALUES ";
        QVariantList valores;
        for (int i = 0; i < n; ++i) {
            sql += i ? ", (?, ?, 'SP', 10)" : "(?, ?, 'SP', 10)";
            valores << 20000000 + i << QString("RUA %1").arg(i);
        }
        db::executar(quelvar::strConn, sql, valores);
    }
    static QStringList linhas(const frmBuscaCep& f) {
        QStringList l;
        for (int i = 0; i < f.vg1->rowCount(); ++i) {
            QStringList c;
            for (int j = 0; j < 5; ++j) c << f.vg1->item(i, j)->text();
            l << c.join(u'|');
        }
        return l;
    }
};

TEST_F(FrmBuscaCepTest, SearchesByStreetCepAndTown) {
    frmBuscaCep& f = abre();
    EXPECT_EQ(f.windowTitle(), "Busca de Cep");
    EXPECT_TRUE(f.Option1->isChecked());
    EXPECT_EQ(f.vg1->columnCount(), 5);
    EXPECT_EQ(f.vg1->horizontalHeaderItem(1)->text(), "Endereço");

    // Anywhere in the name, in CEP order; the short CEP is neither listed nor counted.
    QTest::keyClicks(f.txEndereco, "paulista");
    EXPECT_EQ(f.txEndereco->text(), "PAULISTA");
    QTest::keyClick(f.txEndereco, Qt::Key_Return);
    EXPECT_EQ(linhas(f), (QStringList{"01310-100|RUA PAULISTA D'OESTE|BELA VISTA|SAO PAULO|SP",
                                      "13101-000|AVENIDA PAULISTA|BELA VISTA|SAO PAULO|SP",
                                      "69000-000|TRAVESSA PAULISTA|CENTRO|SAO PAULO DO NORTE|AM"}));
    EXPECT_EQ(f.lbEncontrados->text(), "3 Endereço(s) encontrado(s).");

    // A quotation mark is only text.
    f.txEndereco->setText("D'OESTE");
    QTest::mouseClick(f.cmdBusca, Qt::LeftButton);
    EXPECT_EQ(linhas(f).size(), 1);

    // A CEP typed with its leading zero is compared as a number; a letter is refused but
    // still turns to the CEP search and empties the street box.
    QTest::keyClicks(f.txCep, "a01310100");
    EXPECT_TRUE(f.Option2->isChecked());
    EXPECT_EQ(f.txEndereco->text(), "");
    EXPECT_EQ(f.txCep->text(), "01310100");
    QTest::keyClick(f.txCep, Qt::Key_Return);
    EXPECT_EQ(linhas(f), QStringList{"01310-100|RUA PAULISTA D'OESTE|BELA VISTA|SAO PAULO|SP"});

    // The town by its whole name only.
    f.Option3->setChecked(true);
    f.txLoc->setText("SAO PAULO");
    QTest::mouseClick(f.cmdBusca, Qt::LeftButton);
    EXPECT_EQ(linhas(f).size(), 2);
    EXPECT_EQ(f.lbEncontrados->text(), "2 Endereço(s) encontrado(s).");
    // Typing in the town box changes no mode.
    QTest::keyClicks(f.txLoc, "X");
    EXPECT_TRUE(f.Option3->isChecked());
}

TEST_F(FrmBuscaCepTest, TypedWildcardsInTheStreetMatchThemselves) {
    db::executar(quelvar::strConn,
                 "INSERT INTO logradouros (cep, logradouro, sigla, codbairroinicial) VALUES (?, ?, ?, ?), (?, ?, ?, ?)",
                 {14000000, "RUA 100% VERDE", "SP", 10, 14000001, "RUA A_B", "SP", 10});
    struct Caso {
        const char* texto;
        QStringList ruas;
    };
    const Caso casos[] = {
        {"100%", {"RUA 100% VERDE"}},
        {"A_B", {"RUA A_B"}},
        // As wildcards these would list every street.
        {"%", {"RUA 100% VERDE"}},
        {"_", {"RUA A_B"}},
        {"P%A", {}},
        {"\\", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QStringList ruas;
        for (const EnderecoCep& e : BuscaCep(quelvar::strConn, ModoBuscaCep::Endereco, c.texto)) ruas << e.logradouro;
        EXPECT_EQ(ruas, c.ruas);
    }
}

TEST_F(FrmBuscaCepTest, NothingFoundShowsOneLineAndAZeroCount) {
    frmBuscaCep& f = abre();
    const struct {
        QRadioButton* modo;
        QLineEdit* caixa;
        const char* texto;
    } casos[] = {{f.Option1, f.txEndereco, "INEXISTENTE"}, {f.Option2, f.txCep, "99999999"},
                 {f.Option2, f.txCep, ""}, {f.Option3, f.txLoc, "SAO"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        c.modo->setChecked(true);
        c.caixa->setText(c.texto);
        f.LocalizaCep(c.texto);
        EXPECT_EQ(linhas(f), QStringList{"|Endereço não encontrado|||"});
        EXPECT_EQ(f.lbEncontrados->text(), "0 Endereços encontrados.");
    }
}

TEST_F(FrmBuscaCepTest, ATownSearchStopsAtFiveHundredStreets) {
    insereRuas(510);
    frmBuscaCep& f = abre();
    f.Option3->setChecked(true);
    f.LocalizaCep("SAO PAULO");
    // The limit is on the rows read: the street with the short CEP is one of the 500.
    EXPECT_EQ(f.vg1->rowCount(), 499);
}

// Esc while the found streets are being listed hides the window at once; it is unloaded
// once the listing is over, not under it.
TEST_F(FrmBuscaCepTest, EscDuringTheListingUnloadsAfterIt) {
    insereRuas(20);
    frmBuscaCep& f = abre();
    f.Option3->setChecked(true);
    const QPointer<frmBuscaCep> vista(&f);
    QTimer::singleShot(0, f.txEndereco, [&f] { QTest::keyClick(f.txEndereco, Qt::Key_Escape); });
    f.LocalizaCep("SAO PAULO");
    ASSERT_TRUE(vista);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.vg1->rowCount(), 22);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Janelas::carregada<frmBuscaCep>());
}

TEST_F(FrmBuscaCepTest, TheMenuItemOpensItAndEscUnloadsIt) {
    ExecutaItemMenu("mnuCep");
    ASSERT_TRUE(Janelas::carregada<frmBuscaCep>());
    frmBuscaCep& f = Janelas::obter<frmBuscaCep>();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(f.isModal());
    QTest::keyClick(f.txEndereco, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Janelas::carregada<frmBuscaCep>());
}

}  // namespace
