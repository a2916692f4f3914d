// The position and receivables windows: the rows and bars on screen, the date box, the
// drill-down's arguments for each row, F11 through the report target, and the single fill
// of "Fluxo".
#include "../risco_teste.h"
#include "alvos.h"
#include "frmFluxo.h"
#include "frmPosicao.h"
#include "instala_risco.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Drives the position and receivables windows through real widgets against one seeded client and
// three titles, looking both windows up by name in the target registry. SetUp empties the
// registry, installs the module and adds a bare widget and a recording target for the titles list,
// so a drill-down can be judged by the arguments it sends. Mouse and key events are followed by a
// turn of the event queue before tests check that a window has gone. TearDown unloads the windows
// before it deletes that widget and clears the registry.
class PosicaoFluxoUiTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // tested here before the database is used.
        if (HasFatalFailure()) return;
        // Windows and targets left by an earlier test go first; clearing the registry after
        // InstalaRisco would also wipe what the tests look up.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
        lista_ = new QWidget;
        lista_->setObjectName("frm_risco_procura_tit");
        RegistroAlvos::registrarJanela("frm_risco_procura_tit", [this] { return static_cast<QObject*>(lista_); });
        RegistroAlvos::registrar("frm_risco_procura_tit.tits",
                                 [this](const QVariantList& a) { tits_.append(a); });
        cli_ = cliente("EMPRESA A", kDocA);
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, data_2) VALUES (?, 1, ?)",
                            {cli_, hoje_.addDays(-20)});
        op_ = db::ultimoId(strConn());
        // Due on 09/03, 19/03 and 01/03 against a today of 04/03: 1.000 still to fall due and 250
        // overdue, the base of the figures below.
        titulos({{.esp = 1, .valor = 400, .venceEm = 5}, {.esp = 2, .valor = 600, .venceEm = 15},
                 {.esp = 2, .valor = 250, .venceEm = -3}});
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        delete lista_;
        RegistroAlvos::limpar();
        RiscoTeste::TearDown();
    }
    // processEvents alone may leave deleteLater objects alive, so deferred deletions are sent
    // explicitly; the last pass serves whatever those deletions posted.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    frmPosicao& posicao() {
        auto* w = qobject_cast<frmPosicao*>(RegistroAlvos::janela("frmPosicao"));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // linha counts from 1, while the table's items count from 0. The click may close and delete
    // the window before this returns, so a caller must not touch f afterwards unless the window is
    // expected to stay.
    void duploClique(frmPosicao& f, int linha) {
        const QPoint p = f.vg1->visualItemRect(f.vg1->item(linha - 1, 0)).center();
        // A double-click follows a press on the same cell.
        QTest::mouseClick(f.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(f.vg1->viewport(), Qt::LeftButton, {}, p);
        processa();
    }

    PrompterRoteiro p_;
    QWidget* lista_ = nullptr;
    // One entry per call of the list target, so the size also shows that a double-click opened it
    // just once.
    QList<QVariantList> tits_;
};

TEST_F(PosicaoFluxoUiTest, LoadFillsTheRowsAndBarsOfTheDateInTheBox) {
    frmPosicao& f = posicao();
    EXPECT_EQ(f.windowTitle(), "Posição da Carteira");
    EXPECT_EQ(f.txData->text(), "04/03/2026");  // today, as it is
    EXPECT_EQ(f.vg1->rowCount(), 0);             // nothing until "Carregar"
    QTest::mouseClick(f.cmdCarga, Qt::LeftButton);
    ASSERT_EQ(f.vg1->rowCount(), 18);
    EXPECT_TRUE(f.cmdCarga->isEnabled());
    EXPECT_EQ(f.celula(7, 1), "Total A vencer");
    EXPECT_EQ(f.celula(7, 2), "R$ 1.000,00");
    EXPECT_EQ(f.celula(7, 3), "2");
    EXPECT_EQ(f.celula(7, 4), "11");  // (5 x 400 + 15 x 600) / 1000
    EXPECT_EQ(f.celula(11, 4), "-3");
    EXPECT_EQ(f.vg1->item(6, 3)->foreground().color(), QColor(0, 192, 0));
    EXPECT_EQ(f.vg1->item(0, 2)->background().color(), QColor(224, 224, 224));
    // Shares are of the 1.000 not yet due: 600 / 1.000. With the overdue 250 included it would be
    // 850 / 1.250, or 68%.
    EXPECT_EQ(f.vpb_dup->format(), "60,00%");
    EXPECT_EQ(f.vpb_che->format(), "40,00%");
    EXPECT_EQ(f.vpb_venc->format(), "20,00%");  // 250 of 1.250
    EXPECT_EQ(f.vpb_venc->value(), 20);
    EXPECT_EQ(f.vpb_clis->format(), "0,00%");   // the client has no registration date
    EXPECT_EQ(f.vpb_clis->objectName(), "vpb_clis");

    // The form the yearly statement uses: another date, the rows rebuilt.
    ASSERT_TRUE(f.GerarPosEm(QDate(2026, 3, 20)));
    EXPECT_EQ(f.txData->text(), "20/03/2026");
    // By 20/03 the titles due on 09/03 and 19/03 are late too, so 400 + 600 + 250 all move to the
    // overdue total.
    EXPECT_EQ(f.celula(7, 2), "R$ 0,00");
    EXPECT_EQ(f.celula(11, 2), "R$ 1.250,00");
    // Run through the registry, the load replaces the rows; appending would give 36.
    EXPECT_TRUE(RegistroAlvos::chamar("frmPosicao.GerarPos"));
    EXPECT_EQ(f.vg1->rowCount(), 18);
}

TEST_F(PosicaoFluxoUiTest, TheDateBoxTakesDigitsAndMovesToABusinessDay) {
    frmPosicao& f = posicao();
    f.activateWindow();
    // Focus changes reach the box only in an active window, and it is leaving the box that turns
    // 070326 into a date.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.txData->clear();
    f.txData->setFocus();
    QTest::keyClicks(f.txData, "07/03a/26");  // a Saturday
    EXPECT_EQ(f.txData->text(), "070326");
    f.cmdCarga->setFocus();
    processa();
    EXPECT_EQ(f.txData->text(), "09/03/2026");
}

// Esc closes at once whatever the date box holds: the date is not read on the way out.
TEST_F(PosicaoFluxoUiTest, EscClosesWithoutReadingTheDateBox) {
    frmPosicao& f = posicao();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.txData->setFocus();
    QTest::keyClicks(f.txData, "7");
    QTest::keyClick(f.txData, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmPosicao>());
    for (const MensagemMostrada& m : p_.mensagens) ADD_FAILURE() << m.texto.toStdString();
}

TEST_F(PosicaoFluxoUiTest, AnEmptyOrUnreadableDateLoadsNothingAndDrillsNowhere) {
    frmPosicao& f = posicao();
    ASSERT_TRUE(f.GerarPos());
    for (const char* texto : {"", "99/99/2026"}) {
        // Set without focus, so the text reaches GerarPos exactly as written.
        f.txData->setText(texto);
        EXPECT_FALSE(f.GerarPos()) << texto;
        EXPECT_EQ(f.vg1->rowCount(), 18) << texto;  // the last figures stay
        // With a readable date, row 4 would open the list and close the window; here neither may
        // happen.
        duploClique(f, 4);
        EXPECT_TRUE(tits_.isEmpty()) << texto;
        EXPECT_TRUE(f.isVisible()) << texto;
    }
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(PosicaoFluxoUiTest, ADoubleClickListsTheRowsTitlesAndClosesTheWindow) {
    // The first argument is the kind, 0 on the total rows; the one true flag marks the block: rows
    // 1-2, 4-7 or 8-11.
    const struct {
        int linha;
        QVariantList argumentos;  // empty: nothing opens
    } casos[] = {
        {1, {1, true, false, false}},  {2, {2, true, false, false}},  {3, {}},
        {4, {1, false, true, false}},  {5, {2, false, true, false}},  {6, {3, false, true, false}},
        {7, {0, false, true, false}},  {8, {1, false, false, true}},  {9, {2, false, false, true}},
        {10, {3, false, false, true}}, {11, {0, false, false, true}}, {12, {}},
        {13, {}}, {14, {}}, {15, {}}, {16, {}}, {17, {}}, {18, {}},
    };
    for (const auto& c : casos) {
        tits_.clear();
        // Hidden again for each row, so visibility afterwards can only come from this
        // double-click.
        lista_->hide();
        frmPosicao& f = posicao();
        // Not today's date, so the last argument proves that the box's date is passed on.
        f.txData->setText("02/03/2026");
        ASSERT_TRUE(f.GerarPos());
        duploClique(f, c.linha);
        // Checked before the empty case is skipped: rows that list nothing close the window as
        // well.
        EXPECT_FALSE(Janelas::carregada<frmPosicao>()) << c.linha;
        if (c.argumentos.isEmpty()) {
            EXPECT_TRUE(tits_.isEmpty()) << c.linha;
            EXPECT_FALSE(lista_->isVisible()) << c.linha;
            continue;
        }
        ASSERT_EQ(tits_.size(), 1) << c.linha;
        const QVariantList& a = tits_.first();
        ASSERT_EQ(a.size(), 7);
        EXPECT_EQ(a[0].toInt(), c.argumentos[0].toInt()) << c.linha;
        EXPECT_EQ(a[1].toBool(), c.argumentos[1].toBool()) << c.linha;
        EXPECT_EQ(a[2].toBool(), c.argumentos[2].toBool()) << c.linha;
        EXPECT_EQ(a[3].toBool(), c.argumentos[3].toBool()) << c.linha;
        EXPECT_EQ(a[4].toLongLong(), 0);
        EXPECT_EQ(a[5].toLongLong(), 0);
        EXPECT_EQ(a[6].toDate(), QDate(2026, 3, 2));
        EXPECT_TRUE(lista_->isVisible()) << c.linha;
    }
}

TEST_F(PosicaoFluxoUiTest, F11PrintsThroughTheReportOnlyWhenItIsThere) {
    frmPosicao& f = posicao();
    EXPECT_FALSE(f.mnuPrint->isEnabled());
    // The target is registered while the window is hidden, and the menu is checked again only
    // after a new show.
    f.hide();
    QStringList pedidos;
    RegistroAlvos::registrar("frmRelatorioHTML.Relatorio_Posicao_Carteira",
                             [&pedidos](const QVariantList& a) { pedidos << a.value(0).toString(); });
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(f.mnuPrint->isEnabled());
    // A day other than today, to tell the box's text from the current date in the request.
    f.txData->setText("03/03/2026");
    f.activateWindow();
    QTest::keyClick(&f, Qt::Key_F11);
    processa();
    EXPECT_EQ(pedidos, QStringList{"03/03/2026"});
}

TEST_F(PosicaoFluxoUiTest, FluxoFillsOnceAndEscCloses) {
    auto* f = qobject_cast<frmFluxo*>(RegistroAlvos::janela("frmFluxo"));
    ASSERT_NE(f, nullptr);
    f->show();
    EXPECT_EQ(f->windowTitle(), "Fluxo");
    EXPECT_TRUE(f->Command1->isEnabled());
    EXPECT_EQ(f->txDup->text(), "0");
    EXPECT_TRUE(f->txChq->isReadOnly());
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    ASSERT_EQ(f->vg1->rowCount(), 2);  // the overdue bill is not listed
    EXPECT_EQ(f->vg1->item(0, 0)->text(), "09/03/2026");
    EXPECT_EQ(f->vg1->item(0, 2)->text(), "1 Títulos - R$ 400,00");
    // Kinds go to separate columns: the 400 of kind 1 stands in column 2, the 600 of kind 2 in
    // column 1.
    EXPECT_EQ(f->vg1->item(1, 1)->text(), "1 Títulos - R$ 600,00");
    EXPECT_EQ(f->vg1->item(1, 3)->text(), "R$ 600,00");
    // The button stays off after the first fill, so a second click cannot fill the grid again.
    EXPECT_FALSE(f->Command1->isEnabled());
    QTest::keyClick(f->vg1, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmFluxo>());
}

}  // namespace
