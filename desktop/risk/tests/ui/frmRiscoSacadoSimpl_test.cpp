// The simplified drawee panel against the test database and the fake registry: its two
// loaders agree, a document without a drawee only asks the registry, each load replaces the
// registry rows, the drill-down hides the panel for the list, and closing brings the
// worksheet forward.
#include "../risco_teste.h"
#include "alvos.h"
#include "consulta_ccf.h"
#include "frmRiscoSacadoSimpl.h"
#include "instala_risco.h"
#include "janelas.h"
#include "menu.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "servidor_http_falso.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// One call to the list's target. Visibility is noted at the moment of the call, because the panel
// hides and comes back during a drill-down and the order could not be told afterwards.
struct ChamadaSimplificado {
    QString alvo;
    QVariantList argumentos;
    bool painelVisivel;
    bool listaVisivel;
};

// Fixture for the simplified panel. A local HTTP server plays the registry, and a plain widget
// plays the title list, whose loader only records its calls. Tests load through carrega, read the
// grids with textos and celula, and drill down with duploClique.
class RiscoSimplificadoTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        // Without a running server each registry query would fail, so the set-up stops here and
        // shows the server's own error.
        ASSERT_TRUE(servidor_.ativo()) << servidor_.erro().toStdString();
        // Points the registry setting at the local server; it has to be written before a panel
        // makes its first query.
        SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor, servidor_.base());
        // Default replies for the tests that do not look at the registry; the others set their own
        // before loading.
        responde("AVISO INICIAL/", "info");
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
        lista_.setObjectName("frm_risco_procura_tit");
        // The registry only hands out the address of this widget, which the fixture owns and which
        // outlives each panel.
        RegistroAlvos::registrarJanela("frm_risco_procura_tit", [this] { return static_cast<QObject*>(&lista_); });
        RegistroAlvos::registrar("frm_risco_procura_tit.tits", [this](const QVariantList& a) {
            // The panel is looked up at call time, since a test may unload it and load another. If
            // there is none, it counts as not visible.
            auto* p = qobject_cast<QWidget*>(RegistroAlvos::janela("frmRiscoSacadoSimpl"));
            chamadas_.append({"tits", a, p && p->isVisible(), lista_.isVisible()});
        });
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_, 1, 1000);
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        // The registered functions capture this fixture, so they are dropped before it is
        // destroyed, but after the windows that could call them.
        RegistroAlvos::limpar();
        RiscoTeste::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        // Unloaded windows may wait on a deferred deletion, which the plain processEvents calls
        // around this line leave in the queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    void responde(const QByteArray& entradas, const QByteArray& info) {
        servidor_.responder(ccf::kCaminhoEntradas, entradas);
        servidor_.responder(ccf::kCaminhoInfo, info);
    }
    // As a caller does: a loader, then the window shown.
    frmRiscoSacadoSimpl& carrega(const char* loader, const QVariant& argumento) {
        // Joins the window name and the loader into the target, such as
        // "frmRiscoSacadoSimpl.CarregaRiscoSacado". The load comes before the window is shown, and
        // a second call loads into the panel already open.
        RegistroAlvos::chamar(QStringLiteral("frmRiscoSacadoSimpl.") + QLatin1String(loader), {argumento});
        auto* w = qobject_cast<frmRiscoSacadoSimpl*>(RegistroAlvos::janela("frmRiscoSacadoSimpl"));
        EXPECT_NE(w, nullptr);
        w->show();
        processa();
        return *w;
    }
    // One string per row, with the cells joined by " | ". A cell without an item counts as empty,
    // so a seven-column row with text in the first cell alone ends in six separators.
    static QStringList textos(const QTableWidget* g) {
        QStringList r;
        for (int i = 0; i < g->rowCount(); ++i) {
            QStringList l;
            for (int c = 0; c < g->columnCount(); ++c) l << (g->item(i, c) ? g->item(i, c)->text() : QString());
            r << l.join(" | ");
        }
        return r;
    }
    // Rows and columns count from 1 here, while the widget counts from 0: row 1, column 2 is
    // item(0, 1).
    static QString celula(const QTableWidget* g, int linha, int coluna) {
        const auto* i = g->item(linha - 1, coluna - 1);
        return i ? i->text() : QString();
    }
    // The grid's double-click on the row's first cell.
    void duploClique(frmRiscoSacadoSimpl& f, int linha) {
        // Emits the grid's signal directly, so neither mouse positions nor scrolling matter. The
        // row is 1-based, as in celula.
        emit f.vgRisco1->cellDoubleClicked(linha - 1, 0);
        processa();
    }

    PastasTeste pastas_;
    PrompterRoteiro p_;
    ServidorHttpFalso servidor_;
    QWidget lista_;
    QList<ChamadaSimplificado> chamadas_;
};

}  // namespace

TEST_F(RiscoSimplificadoTest, OnlyItsLoadersOpenIt) {
    for (const char* alvo :
         {"frmRiscoSacadoSimpl", "frmRiscoSacadoSimpl.CarregaRiscoSacado", "frmRiscoSacadoSimpl.CarregaCNPJCliente"})
        EXPECT_TRUE(RegistroAlvos::disponivel(QLatin1String(alvo))) << alvo;
    // No menu item may lead to this panel; the prefix test covers the bare window name and both
    // loaders.
    for (const ItemMenu& i : ItensMenu())
        for (const QString& a : i.alvos()) EXPECT_FALSE(a.startsWith("frmRiscoSacadoSimpl")) << i.chave().toStdString();
}

TEST_F(RiscoSimplificadoTest, LoadByDocumentAndByIdGiveTheSameFiguresAndLists) {
    const qint64 s = sacado(kCpfSacado, "MARIA");
    // Open and not yet due: 300 + 100 + 10 + 20,50 = 430,50 in row 7. The overdue 50 brings row 12
    // to 480,50 in 5 titles, and the settled 1.000 appears in row 1 alone of these rows.
    titulos({{.esp = 1, .valor = 300, .venceEm = 5},
             {.esp = 2, .valor = 100, .venceEm = 9},
             {.esp = 3, .valor = 10, .venceEm = 3},
             {.esp = 4, .valor = 20.5, .venceEm = 4},
             {.esp = 2, .valor = 50, .venceEm = -2},
             {.esp = 1, .valor = 1000, .venceEm = -20, .baixado = 1, .baixaEm = -20}});
    // Entries end in "/" and their fields are split by "#". The row shown reorders them, drops the
    // x and y fields, turns 002 into 2 and 20250110 into 10/01/2025. The second reply is shown
    // without its surrounding blanks and line end.
    responde("E#341#0123#x#MARIA#y#002#20250110#12#INC/", " registro \r\n");

    // The document is passed with its mask; the box must show the bare digits with the leading
    // zero kept.
    frmRiscoSacadoSimpl& f = carrega("CarregaRiscoSacado", QStringLiteral("012.345.678-90"));
    EXPECT_EQ(f.windowTitle(), "Risco");
    EXPECT_EQ(f.SacadoAtual, s);
    EXPECT_EQ(f.txcnpj_cpf->text(), "01234567890");
    EXPECT_EQ(f.txsacado->text(), "MARIA");
    EXPECT_EQ(f.txCidade->text(), "CAMPINAS");
    EXPECT_EQ(f.txCep->text(), "1310100");
    EXPECT_EQ(f.txFax->text(), "");  // NULL
    ASSERT_EQ(f.vgRisco1->rowCount(), 20);
    EXPECT_EQ(celula(f.vgRisco1, 1, 2), "R$ 1.000,00");
    // The other kinds summed in "Outros".
    EXPECT_EQ(celula(f.vgRisco1, 6, 1), "Outros A vencer");
    EXPECT_EQ(celula(f.vgRisco1, 6, 2), "R$ 30,50");
    EXPECT_EQ(celula(f.vgRisco1, 6, 3), "2");
    EXPECT_EQ(celula(f.vgRisco1, 7, 2), "R$ 430,50");
    EXPECT_EQ(celula(f.vgRisco1, 11, 2), "R$ 50,00");
    EXPECT_EQ(celula(f.vgRisco1, 12, 2), "R$ 480,50");
    EXPECT_EQ(celula(f.vgRisco1, 12, 3), "5");
    EXPECT_EQ(celula(f.vgRisco1, 19, 2), "15/01/2020");
    EXPECT_EQ(celula(f.vgRisco1, 20, 2), "");
    EXPECT_EQ(f.vpb_liq->text(), "95,00%");  // 100 - 50 / 1.000
    EXPECT_EQ(f.vpb_che->text(), "69,69%");  // 300 / 430,50
    // The registry's answer below the figures, asked as this panel.
    EXPECT_EQ(textos(f.vgCCF1), QStringList{"MARIA | 341 | 0123 | 12 | INC | 2 | 10/01/2025"});
    EXPECT_EQ(f.tx_result->toPlainText(), "registro");
    // The replies are the same whatever is asked, so only the requests prove that the registry was
    // queried for the right document.
    for (const auto& p : servidor_.pedidos()) {
        EXPECT_EQ(p.agente, "API-Guide test program");
        EXPECT_EQ(p.valor("cnpj_proc"), "01234567890");
    }
    const QStringList porDocumento = textos(f.vgRisco1);
    QList<QVariantList> listasPorDocumento;
    // Double-clicks all 20 rows and stores an empty list where no call was made, so that index n
    // always belongs to row n + 1.
    for (int linha = 1; linha <= 20; ++linha) {
        chamadas_.clear();
        duploClique(f, linha);
        listasPorDocumento << (chamadas_.isEmpty() ? QVariantList() : chamadas_[0].argumentos);
    }

    // The second loader must fill a fresh panel, or it could pass on rows left by the first. The
    // reference f is dead from here on.
    Janelas::descarregarTodas();
    processa();
    // Multiplying by 1.0 passes the id as a double, so the loader has to accept that type as well.
    frmRiscoSacadoSimpl& g = carrega("CarregaCNPJCliente", 1.0 * s);
    EXPECT_EQ(g.SacadoAtual, s);
    EXPECT_EQ(textos(g.vgRisco1), porDocumento);
    for (int linha = 1; linha <= 20; ++linha) {
        SCOPED_TRACE(linha);
        chamadas_.clear();
        duploClique(g, linha);
        EXPECT_EQ(chamadas_.isEmpty() ? QVariantList() : chamadas_[0].argumentos, listasPorDocumento[linha - 1]);
    }
    // Rows 1, 2 and 4 to 11 list titles of the drawee, none of the others.
    int listadas = 0;
    for (const QVariantList& a : listasPorDocumento) listadas += a.isEmpty() ? 0 : 1;
    EXPECT_EQ(listadas, 10);
    // Index 4 is row 5: kind 2, not settled, still to fall due, not overdue, client 0 for none,
    // then the drawee and the reference date.
    EXPECT_EQ(listasPorDocumento[4], (QVariantList{QVariant::fromValue<qint16>(2), false, true, false,
                                                   QVariant::fromValue<qlonglong>(0), QVariant::fromValue<qlonglong>(s),
                                                   QVariant(hoje_)}));
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(RiscoSimplificadoTest, DrillDownHidesThePanelAndShowsItBehindTheList) {
    sacado(kCpfSacado, "MARIA");
    titulos({{.esp = 2, .valor = 100, .venceEm = 9}});
    frmRiscoSacadoSimpl& f = carrega("CarregaRiscoSacado", QStringLiteral("01234567890"));

    // A per-kind row shows the list before it loads; a total row after.
    duploClique(f, 5);
    ASSERT_EQ(chamadas_.size(), 1);
    EXPECT_FALSE(chamadas_[0].painelVisivel);
    EXPECT_TRUE(chamadas_[0].listaVisivel);
    // Hidden during the call but visible now: the panel comes back once the list is up.
    EXPECT_TRUE(f.isVisible());
    // Hidden again so that the checks after the next double-click see what that click did to the
    // list.
    lista_.hide();
    duploClique(f, 7);
    ASSERT_EQ(chamadas_.size(), 2);
    EXPECT_FALSE(chamadas_[1].listaVisivel);
    EXPECT_TRUE(lista_.isVisible());
    // "Outros Liquidados" and "Total Risco" list nothing; the panel comes back.
    lista_.hide();
    for (int linha : {3, 12, 19}) {
        duploClique(f, linha);
        EXPECT_EQ(chamadas_.size(), 2) << linha;
        EXPECT_TRUE(f.isVisible()) << linha;
        EXPECT_FALSE(lista_.isVisible()) << linha;
    }
}

TEST_F(RiscoSimplificadoTest, DocumentWithoutDraweeOnlyAsksTheRegistry) {
    sacado(kCpfSacado, "MARIA");
    titulos({{.esp = 1, .valor = 100, .venceEm = 2}});
    frmRiscoSacadoSimpl& f = carrega("CarregaRiscoSacado", QStringLiteral("01234567890"));
    ASSERT_EQ(f.vgRisco1->rowCount(), 20);
    // Kept to show later that a document without a drawee does not touch the bars.
    const QString barra = f.vpb_che->text();

    // Forgets the requests of the first load, so that the two counted below belong to the second.
    servidor_.limparPedidos();
    responde("NADA CONSTA/", "sem registro");
    carrega("CarregaRiscoSacado", QStringLiteral("12345678909"));
    // The figures of the previous drawee are removed and not left beside the new document.
    EXPECT_EQ(f.vgRisco1->rowCount(), 0);
    EXPECT_EQ(f.txcnpj_cpf->text(), "12345678909");
    // The rest keeps what it showed.
    EXPECT_EQ(f.txsacado->text(), "MARIA");
    EXPECT_EQ(f.vpb_che->text(), barra);
    // A reply without "#" fields lands whole in the first cell and leaves the other six empty.
    EXPECT_EQ(textos(f.vgCCF1), QStringList{"NADA CONSTA |  |  |  |  |  | "});
    EXPECT_EQ(f.tx_result->toPlainText(), "sem registro");
    const auto pedidos = servidor_.pedidos();
    // Two requests for one load, matching the two registry paths that responde serves: the entries
    // and the info text.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].valor("cnpj_proc"), "12345678909");

    // An id no drawee has, or 0, leaves the panel as it was and asks nobody.
    servidor_.limparPedidos();
    f.CarregaCNPJCliente(0);
    f.CarregaCNPJCliente(987654);
    EXPECT_TRUE(servidor_.pedidos().isEmpty());
    EXPECT_EQ(f.txcnpj_cpf->text(), "12345678909");
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(RiscoSimplificadoTest, EachLoadReplacesTheRegistryRows) {
    sacado(kCpfSacado, "MARIA");
    sacado(kDocB, "JOSE LTDA");
    // Two entries now and one in the next reply: rows that were appended would come to 3.
    responde("E#1#1#x#MARIA#y#1#20200101#M#T/E#2#2#x#MARIA#y#1#20200101#M#T/", "um");
    frmRiscoSacadoSimpl& f = carrega("CarregaRiscoSacado", QStringLiteral("01234567890"));
    EXPECT_EQ(f.vgCCF1->rowCount(), 2);
    responde("E#3#3#x#JOSE LTDA#y#4#20210101#M#T/", "dois");
    carrega("CarregaRiscoSacado", QStringLiteral("98765432000110"));
    EXPECT_EQ(f.txsacado->text(), "JOSE LTDA");
    EXPECT_EQ(textos(f.vgCCF1), QStringList{"JOSE LTDA | 3 | 3 | M | T | 4 | 01/01/2021"});
    EXPECT_EQ(f.tx_result->toPlainText(), "dois");
}

TEST_F(RiscoSimplificadoTest, NoTitlesReadZeroAndFullLiquidity) {
    sacado(kCpfSacado, "MARIA");
    frmRiscoSacadoSimpl& f = carrega("CarregaRiscoSacado", QStringLiteral("01234567890"));
    ASSERT_EQ(f.vgRisco1->rowCount(), 20);
    // Rows 19 and 20 hold dates and are left out. Without titles the count column stays blank,
    // except for the 0 in row 12.
    for (int linha = 1; linha <= 18; ++linha) {
        SCOPED_TRACE(linha);
        EXPECT_EQ(celula(f.vgRisco1, linha, 2), "R$ 0,00");
        EXPECT_EQ(celula(f.vgRisco1, linha, 3), linha == 12 ? "0" : "");
    }
    for (QProgressBar* b : {f.vpb_dup, f.vpb_che, f.vpb_venc}) EXPECT_EQ(b->text(), "0,00%");
    // The bar is 100 less the overdue share of the settled amount. With nothing settled there is
    // no divisor, and it must read 100, not 0.
    EXPECT_EQ(f.vpb_liq->text(), "100,00%");
}

TEST_F(RiscoSimplificadoTest, ClosingBringsTheWorksheetForward) {
    QWidget planilha;
    planilha.setObjectName("frm_tit_planilhamento");
    auto* outro = new QLineEdit(&planilha);
    auto* txtEdit = new QLineEdit(&planilha);
    txtEdit->setObjectName("txtEdit");
    // Focus starts in the other box, so finding it in txtEdit later shows that closing the panel
    // moved it.
    outro->setFocus();
    RegistroAlvos::registrarJanela("frm_tit_planilhamento", [&planilha] { return static_cast<QObject*>(&planilha); });
    sacado(kCpfSacado, "MARIA");
    frmRiscoSacadoSimpl& f = carrega("CarregaRiscoSacado", QStringLiteral("01234567890"));
    ASSERT_FALSE(planilha.isVisible());

    QTest::keyClick(f.txsacado, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frmRiscoSacadoSimpl>());
    EXPECT_TRUE(planilha.isVisible());
    // focusWidget gives the box that holds the focus inside this window even when the window is
    // not the active one.
    EXPECT_EQ(planilha.focusWidget(), txtEdit);

    // Closed any other way, the same.
    planilha.hide();
    frmRiscoSacadoSimpl& g = carrega("CarregaRiscoSacado", QStringLiteral("01234567890"));
    // Closes through close() instead of the Esc key, so the worksheet must come forward whichever
    // way the panel goes.
    g.close();
    processa();
    EXPECT_TRUE(planilha.isVisible());
    // The registered function refers to a local widget that ends with this test, so it is removed
    // first.
    RegistroAlvos::remover("frm_tit_planilhamento");
}
