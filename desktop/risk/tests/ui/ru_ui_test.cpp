// "RU" and "Entrada Manual na RU" as windows: the year list and the year box, the statement
// in the grid (the December column, the empty "Total", colours, a second run), the
// double-click's status text, the position window left at 31 December, Insert and Esc, the
// keys held back during a run, a failed query, and the manual lines.
#include "../ru_teste.h"
#include "alvos.h"
#include "frmPosicao.h"
#include "frmRU_manual.h"
#include "frmRu.h"
#include "instala_risco.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class RuUiTest : public RuTeste {
protected:
    void SetUp() override {
        RuTeste::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        RuTeste::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    frmRu& ru() {
        auto* w = qobject_cast<frmRu*>(RegistroAlvos::janela("frmRu"));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    static void gera(frmRu& f, const QString& ano) {
        f.cbAno->setEditText(ano);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        processa();
    }
    static QStringList linha(const frmRu& f, int r) {
        QStringList t;
        for (int c = 0; c < f.grade().colunas(); ++c) t << f.grade().texto(r - 1, c);
        return t;
    }
    static QStringList todas(const frmRu& f) {
        QStringList t;
        for (int r = 1; r <= f.grade().linhas(); ++r) t << linha(f, r);
        return t;
    }
    static void soltaTecla(QWidget* w, Qt::Key k) {
        QTest::keyPress(w, k);
        QTest::keyRelease(w, k);
        processa();
    }

    PrompterRoteiro p_;
};

TEST_F(RuUiTest, LoadShowsTheColumnsAndTheYearsInAscendingOrder) {
    frmRu& f = ru();
    EXPECT_EQ(f.windowTitle(), "RU");
    ASSERT_EQ(f.grade().colunas(), 14);
    EXPECT_EQ(f.grade().cabecalho(0), "Historico");
    EXPECT_EQ(f.grade().cabecalho(1), "Janeiro");
    EXPECT_EQ(f.grade().cabecalho(12), "Dezembro");
    EXPECT_EQ(f.grade().cabecalho(13), "Total");
    EXPECT_EQ(f.grade().chaveColuna(13), "14");
    EXPECT_EQ(f.grade().linhas(), 0);
    ASSERT_EQ(f.cbAno->count(), 2);
    EXPECT_EQ(f.cbAno->itemText(0), "2023");
    EXPECT_EQ(f.cbAno->itemText(1), "2024");
    // The first year is not the current one (2026).
    EXPECT_EQ(f.cbAno->currentText(), "2005");

    // An empty cash book: the current year alone, shown.
    f.close();
    processa();
    db::executarComando(strConn(), "DELETE FROM caixa_nova");
    frmRu& g = ru();
    ASSERT_EQ(g.cbAno->count(), 1);
    EXPECT_EQ(g.cbAno->currentText(), "2026");
}

TEST_F(RuUiTest, TheStatementOfTheYearInTheGrid) {
    frmRu& f = ru();
    gera(f, "2024");
    ASSERT_EQ(f.grade().linhas(), 13 + 55);
    EXPECT_TRUE(f.Command1->isEnabled());
    EXPECT_TRUE(f.cbAno->isEnabled());
    // December is computed like any month; "Total" stays empty in every row.
    EXPECT_EQ(f.grade().texto(0, 12), "R$ 60,00");
    EXPECT_EQ(f.grade().texto(3, 12), "R$ 20,00");
    EXPECT_EQ(f.grade().texto(12, 12), "R$ 60,00");
    for (int r = 0; r < f.grade().linhas(); ++r) EXPECT_EQ(f.grade().texto(r, 13), "") << r;
    EXPECT_EQ(f.grade().texto(7, 0), "2.1.05 - SALARIOS");
    EXPECT_EQ(f.grade().chave(7), 201);
    // Colours of the label and the values.
    EXPECT_EQ(f.grade().corTexto(0, 5), QColor(0, 0, 255));
    EXPECT_EQ(f.grade().corTexto(5, 0), QColor(255, 0, 0));
    EXPECT_EQ(f.grade().corTexto(13, 3), QColor(128, 128, 0));
    EXPECT_EQ(f.grade().corTexto(20, 1), QColor(0, 128, 0));
    EXPECT_FALSE(f.grade().corTexto(7, 1).has_value());
    // R+36 is the text of R+8.
    EXPECT_EQ(linha(f, 13 + 36).mid(1), linha(f, 13 + 8).mid(1));

    // The position window stays loaded and hidden at 31 December of the year.
    auto* posicao = qobject_cast<frmPosicao*>(Janelas::achar("frmPosicao"));
    ASSERT_NE(posicao, nullptr);
    EXPECT_FALSE(posicao->isVisible());
    EXPECT_EQ(posicao->txData->text(), "31/12/2024");
    EXPECT_EQ(posicao->celula(4, 2), "R$ 300,00");

    // A second run gives the same grid.
    const QStringList primeira = todas(f);
    gera(f, "2024");
    EXPECT_EQ(todas(f), primeira);
    EXPECT_TRUE(RegistroAlvos::chamar("frmRu.GerarRU"));
    EXPECT_EQ(todas(f), primeira);
    EXPECT_TRUE(p_.mensagens.isEmpty());

    // A double-click names the cell in the status bar's first panel.
    const QPoint p = f.vg1->visualRect(f.grade().index(2, 0)).center();
    QTest::mouseClick(f.vg1->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(f.vg1->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(f.painelStatus->text(), "Linha: 3 - Coluna: 1");
}

TEST_F(RuUiTest, WithoutQualifyingHistoriesSixRowsAndNoPosition) {
    db::executarComando(strConn(), "UPDATE historico SET historico = 'AB' WHERE historico_cat_id <> 1");
    frmRu& f = ru();
    gera(f, "2024");
    ASSERT_EQ(f.grade().linhas(), 6);
    EXPECT_EQ(linha(f, 6), QStringList({"2. DESPESAS", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(Janelas::achar("frmPosicao"), nullptr);
}

TEST_F(RuUiTest, TheYearTakesFourDigitsOrNothingHappens) {
    frmRu& f = ru();
    f.cbAno->setFocus();
    f.cbAno->lineEdit()->clear();
    QTest::keyClicks(f.cbAno->lineEdit(), "2a0-24");
    EXPECT_EQ(f.cbAno->currentText(), "2024");
    for (const char* ano : {"", "202", "abcd"}) {
        gera(f, ano);
        EXPECT_EQ(f.grade().linhas(), 0) << ano;
    }
    gera(f, "2024");
    EXPECT_EQ(f.grade().linhas(), 68);
}

TEST_F(RuUiTest, AFailedQueryIsShownAndTheButtonComesBack) {
    frmRu& f = ru();
    db::executarComando(strConn(), "RENAME TABLE historico_cat TO historico_cat_fora");
    gera(f, "2024");
    db::executarComando(strConn(), "RENAME TABLE historico_cat_fora TO historico_cat");
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].titulo, "Erro");
    EXPECT_EQ(f.grade().linhas(), 0);
    EXPECT_TRUE(f.Command1->isEnabled());
    EXPECT_TRUE(f.cbAno->isEnabled());
    EXPECT_FALSE(f.gerando());
}

TEST_F(RuUiTest, InsertAndEscWaitWhileTheStatementIsMade) {
    frmRu& f = ru();
    f.cbAno->setEditText("2024");
    // Served by the run's own event turns, while it is being made.
    for (Qt::Key k : {Qt::Key_Insert, Qt::Key_Escape}) {
        QCoreApplication::postEvent(f.vg1, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
        QCoreApplication::postEvent(f.vg1, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
    }
    f.GerarRU();
    processa();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(Janelas::carregada<frmRU_manual>());
    EXPECT_EQ(f.grade().linhas(), 68);
}

TEST_F(RuUiTest, InsertOpensTheManualLinesAndClosingThemGeneratesAgain) {
    frmRu& f = ru();
    f.cbAno->setEditText("2024");
    f.vg1->setFocus();
    soltaTecla(f.vg1, Qt::Key_Insert);
    ASSERT_TRUE(Janelas::carregada<frmRU_manual>());
    frmRU_manual& m = Janelas::obter<frmRU_manual>();
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(m.isModal());
    EXPECT_EQ(m.windowTitle(), "Entrada Manual na RU");
    EXPECT_EQ(f.grade().linhas(), 0);
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    // Esc closes the lines; its release comes to the statement, which stays.
    QTest::keyPress(m.cbHist, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmRU_manual>());
    QTest::keyRelease(f.vg1, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.grade().linhas(), 68);

    // Esc pressed and released in the statement closes it.
    f.activateWindow();
    const QPointer<frmRu> extrato = &f;
    soltaTecla(f.vg1, Qt::Key_Escape);
    EXPECT_TRUE(extrato.isNull());
    EXPECT_FALSE(Janelas::carregada<frmRu>());
}

TEST_F(RuUiTest, ManualLinesAreAListOnly) {
    frmRU_manual& m = frmRU_manual::Aberta();
    m.show();
    ASSERT_EQ(m.cbHist->count(), 3);
    EXPECT_EQ(m.cbHist->itemText(0), "APLICACOES");
    EXPECT_EQ(m.cbHist->itemData(0).toLongLong(), 2);
    EXPECT_EQ(m.cbHist->currentIndex(), -1);
    EXPECT_EQ(m.txData->text(), "04/03/2026");
    EXPECT_EQ(m.grade().colunas(), 3);
    EXPECT_EQ(m.grade().cabecalho(0), "Histórico");
    EXPECT_EQ(m.grade().cabecalho(1), "Data Lanc");
    EXPECT_EQ(m.grade().cabecalho(2), "Valor");

    // No line chosen, or no value: nothing.
    m.txValor->setText("10");
    QTest::mouseClick(m.cmdAdd, Qt::LeftButton);
    m.cbHist->setCurrentIndex(2);
    m.txValor->clear();
    QTest::mouseClick(m.cmdAdd, Qt::LeftButton);
    EXPECT_EQ(m.grade().linhas(), 0);

    // The same line twice gives two rows; the value box goes back to "0", the date stays.
    m.txData->setText("05/03/2026");
    m.txValor->setText("1234,5");
    QTest::mouseClick(m.cmdAdd, Qt::LeftButton);
    EXPECT_EQ(m.txValor->text(), "0");
    m.txValor->setText("-7");
    QTest::mouseClick(m.cmdAdd, Qt::LeftButton);
    ASSERT_EQ(m.grade().linhas(), 2);
    EXPECT_EQ(m.grade().texto(0, 0), "RECEITA FINANCEIRA");
    EXPECT_EQ(m.grade().texto(0, 1), "05/03/2026");
    EXPECT_EQ(m.grade().texto(0, 2), "R$ 1.234,50");
    EXPECT_EQ(m.grade().chave(0), 1);
    EXPECT_EQ(m.grade().texto(1, 2), "-R$ 7,00");
    EXPECT_EQ(m.txData->text(), "05/03/2026");
    EXPECT_EQ(m.cbHist->currentIndex(), 2);

    // A line gone from the table leaves a blank row.
    db::executarComando(strConn(), "DELETE FROM ru_hist WHERE ru_hist_id = 1");
    m.txValor->setText("3");
    QTest::mouseClick(m.cmdAdd, Qt::LeftButton);
    ASSERT_EQ(m.grade().linhas(), 3);
    EXPECT_EQ(m.grade().texto(2, 0), "");
    EXPECT_EQ(m.grade().texto(2, 2), "");

    // "Salvar" keeps nothing, and shows it: disabled.
    EXPECT_FALSE(m.Command2->isEnabled());
    EXPECT_FALSE(m.Command2->toolTip().isEmpty());
    QTest::mouseClick(m.Command2, Qt::LeftButton);
    EXPECT_EQ(m.grade().linhas(), 3);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM ru_hist").toLongLong(), 2);
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(RuUiTest, ManualLinesDateBoxAndAnEmptyTable) {
    db::executarComando(strConn(), "DELETE FROM ru_hist");
    frmRU_manual& m = frmRU_manual::Aberta();
    m.show();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    EXPECT_EQ(m.cbHist->count(), 0);
    m.txData->setFocus();
    m.txData->clear();
    QTest::keyClicks(m.txData, "07/03a/26");  // a Saturday
    EXPECT_EQ(m.txData->text(), "070326");
    m.txValor->setFocus();
    processa();
    EXPECT_EQ(m.txData->text(), "09/03/2026");
    QTest::keyClicks(m.txValor, "1a2,5x");
    EXPECT_EQ(m.txValor->text(), "12,5");
}

}  // namespace
