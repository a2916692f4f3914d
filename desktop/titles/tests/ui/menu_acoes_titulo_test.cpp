// The title actions menu of the title manager and of the risk drill-down list: the right
// click and the context-menu key, each item's window, loader and argument, the items
// whose window is absent, the rows that hand nothing over, "Baixar" for every kind, the
// double click, the report's F11, and a picture of the manager with its menu open when
// QUELVAR_CAPTURAS names a folder.
#include "menu_acoes_titulo.h"

#include "../transferencia_teste.h"
#include "alvos.h"
#include "frm_procura_tit.h"
#include "frm_risco_procura_tit.h"
#include "frm_tit_baixas.h"
#include "grade_textos.h"
#include "instala_baixa.h"
#include "instala_gerenciador_titulos.h"
#include "instala_protesto.h"
#include "instala_prorrogacao_estorno.h"
#include "instala_recompra.h"
#include "instala_risco_titulos.h"
#include "instala_titulos.h"
#include "instala_titulos_operacao.h"
#include "instala_transferencia.h"
#include "janelas.h"
#include "navegacao.h"
#include "relogio_fixo.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Places are given in twips; the screen has 15 twips to a pixel.
constexpr int px(int twips) { return twips / 15; }

class MenuAcoesTituloTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaGerenciadorTitulos();
        InstalaRiscoTitulos();
    }
    void TearDown() override {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w)) m->hide();
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        falsas_.clear();
        TransferenciaBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // One of the two lists, shown and filled with every title.
    struct Lista {
        const char* nome;
        QWidget* janela;
        QTableView* vg1;
        MenuAcoesTitulo* acoes;
    };
    static Lista gerenciador() {
        auto* w = qobject_cast<frm_procura_tit*>(RegistroAlvos::janela("frm_procura_tit"));
        w->show();
        w->ckaberto->setChecked(false);
        w->cmdBusca_Click();
        return {"title manager", w, w->vg1, w->acoes};
    }
    static Lista risco() {
        RegistroAlvos::chamar("frm_risco_procura_tit.tits",
                              {QVariant::fromValue<qint16>(0), false, false, false, 0.0, 0.0, QDate()});
        auto* w = qobject_cast<frm_risco_procura_tit*>(RegistroAlvos::janela("frm_risco_procura_tit"));
        w->show();
        return {"risk list", w, w->vg1, w->acoes};
    }
    static int linhaDe(const Lista& l, qint64 id) {
        for (int r = 0; r < linhas(l); ++r)
            if (l.vg1->model()->index(r, 0).data(Qt::UserRole).toLongLong() == id) return r;
        ADD_FAILURE() << "no row " << id;
        return -1;
    }
    static int linhas(const Lista& l) { return l.vg1->model()->rowCount(); }
    static QString texto(const Lista& l, int linha, int coluna) {
        return l.vg1->model()->index(linha, coluna).data().toString();
    }
    // As the mouse does it: the press selects the row, the second click is the double one.
    static void duploClique(const Lista& l, int linha) {
        const QPoint p = l.vg1->visualRect(l.vg1->model()->index(linha, 1)).center();
        QTest::mouseClick(l.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(l.vg1->viewport(), Qt::LeftButton, {}, p);
        processa();
    }
    static void ativa(QWidget* w) {
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Stand-ins for the action windows: each records the call of its loader.
    struct Chamada {
        QString metodo;
        QStringList args;
        QList<int> tipos;
        bool janelaVisivel = false;
    };
    QWidget* falsa(const QString& janela) {
        auto& j = falsas_[janela];
        if (!j) {
            j = std::make_unique<QWidget>();
            j->setObjectName(janela);
        }
        RegistroAlvos::registrarJanela(janela, [p = j.get()] { return static_cast<QObject*>(p); });
        return j.get();
    }
    void registra(const QString& janela, const QString& metodo) {
        QWidget* w = falsa(janela);
        RegistroAlvos::registrar(metodo, [this, w, metodo](const QVariantList& a) {
            Chamada c{metodo, {}, {}, w->isVisible()};
            for (const QVariant& v : a) {
                c.args << v.toString();
                c.tipos << v.metaType().id();
            }
            chamadas_.append(c);
        });
    }
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }

    std::map<QString, std::unique_ptr<QWidget>> falsas_;
    QList<Chamada> chamadas_;
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 12), QTime(9, 0))};
};

TEST_F(MenuAcoesTituloTest, ItemsInTheirOrderWithTheListsCaptions) {
    const QStringList comuns = {"Alterar",          "Baixar",   "Transferir",       "Prorrogar",
                                "Entrada em Cartório", "Checagem", "Substituir",       "Recomprar",
                                "Cheque Devolvido", "Estornar", "Acertos para o Cliente", "Risco deste Cliente",
                                "Risco deste Sacado"};
    for (const Lista& l : {gerenciador(), risco()}) {
        SCOPED_TRACE(l.nome);
        QStringList vistos;
        for (QAction* a : l.acoes->mnuTitulo->actions()) vistos << (a->isSeparator() ? "-" : a->text());
        QStringList esperados = comuns;
        if (l.janela->inherits("quelvar::frm_procura_tit")) {
            esperados << "-" << "Gerar Relatório";
            EXPECT_EQ(l.acoes->mnuGerarRelat->shortcut(), QKeySequence(Qt::Key_F11));
            // The single menu of the manager's menu bar.
            auto* barra = l.janela->findChild<QMenuBar*>();
            ASSERT_NE(barra, nullptr);
            ASSERT_EQ(barra->actions().size(), 1);
            EXPECT_EQ(barra->actions()[0]->menu(), l.acoes->mnuTitulo);
        } else {
            esperados[4] = "Protestar";
            EXPECT_EQ(l.janela->findChild<QMenuBar*>(), nullptr);
        }
        EXPECT_EQ(vistos, esperados);
        EXPECT_EQ(l.acoes->mnuTitulo->title(), "Titulo");
    }
}

TEST_F(MenuAcoesTituloTest, RightClickAndContextMenuKey) {
    for (const Lista& l : {gerenciador(), risco()}) {
        SCOPED_TRACE(l.nome);
        ativa(l.janela);
        QMenu* m = l.acoes->mnuTitulo;
        ASSERT_GT(linhas(l), 1);
        l.vg1->clearSelection();
        const QRect celula = l.vg1->visualRect(l.vg1->model()->index(1, 0));
        QTest::mouseClick(l.vg1->viewport(), Qt::RightButton, {}, celula.center());
        EXPECT_TRUE(m->isVisible());
        EXPECT_EQ(m->defaultAction(), l.acoes->mnuAltera);
        EXPECT_EQ(LinhaSelecionada(l.vg1), 1);
        // At the mouse (the screen may push it up, never sideways here).
        EXPECT_EQ(m->pos().x(), l.vg1->viewport()->mapToGlobal(celula.center()).x());
        EXPECT_LE(m->pos().y(), l.vg1->viewport()->mapToGlobal(celula.center()).y());
        m->hide();
        EXPECT_EQ(m->defaultAction(), nullptr);

        // Any other button pops nothing up.
        QTest::mouseClick(l.vg1->viewport(), Qt::LeftButton, {}, celula.center());
        EXPECT_FALSE(m->isVisible());

        // The key: 500 and 100 twips into the grid, no default item, with or without a row.
        l.vg1->setFocus();
        QTest::keyClick(l.vg1, Qt::Key_Menu);
        EXPECT_TRUE(m->isVisible());
        EXPECT_EQ(m->defaultAction(), nullptr);
        EXPECT_EQ(l.acoes->pontoTecla(), l.vg1->mapToGlobal(QPoint(px(500), px(100))));
        EXPECT_EQ(m->pos().x(), l.acoes->pontoTecla().x());
        EXPECT_LE(m->pos().y(), l.acoes->pontoTecla().y());
        m->hide();
        l.vg1->clearSelection();
        QTest::keyClick(l.vg1, Qt::Key_Menu);
        EXPECT_TRUE(m->isVisible());
        m->hide();
    }
    // An empty grid: the right click shows nothing.
    auto* w = qobject_cast<frm_procura_tit*>(RegistroAlvos::janela("frm_procura_tit"));
    // A click on a state box empties the list.
    w->ckaberto->click();
    ASSERT_EQ(w->vg1->model()->rowCount(), 0);
    QTest::mouseClick(w->vg1->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_FALSE(w->acoes->mnuTitulo->isVisible());
}

// Each enabled item: its window shown (the extension's modally, after the call), its
// loader called with the selected row's title.
TEST_F(MenuAcoesTituloTest, EachItemOpensItsWindowLoadedWithTheTitle) {
    const QString id = QString::number(kCh2);  // cheque of client 2, drawee PADARIA EPSILON
    const QString sacado =
        db::escalar(strConn(), "SELECT sacados_id FROM sacados WHERE cnpj_cpf = ?", {kSacado2}).toString();
    struct Caso {
        QAction* MenuAcoesTitulo::*item;
        const char* janela;
        const char* metodo;
        QStringList args;
        bool modal;
    };
    const QList<Caso> casos = {
        {&MenuAcoesTitulo::mnuAltera, "frm_titulos", "frm_titulos.CarregaTit", {id}, false},
        // A cheque is the second entry of the settlement window's kind list.
        {&MenuAcoesTitulo::mnuBaixar, "frm_tit_baixas", "frm_tit_baixas.CarregaTitulo", {id, "1"}, false},
        {&MenuAcoesTitulo::mnutranf, "frm_transferir", "frm_transferir.CarregaTitulo", {id}, false},
        {&MenuAcoesTitulo::mnuprorroga, "frmProrroga", "frmProrroga.Prorroga", {id, "2026-03-12"}, true},
        {&MenuAcoesTitulo::mnuportestar, "frm_protesto", "frm_protesto.CarregaDados", {id}, false},
        {&MenuAcoesTitulo::mnuchecar, "frm_checagem", "frm_checagem.Carregachecagem", {id}, false},
        {&MenuAcoesTitulo::mnurecompra, "frmRecompra", "frmRecompra.CarregaTit", {id}, false},
        {&MenuAcoesTitulo::mnuchdevolv, "frm_devolvido", "frm_devolvido.CarregaCheque", {id}, false},
        {&MenuAcoesTitulo::mnuestornar, "frm_estorno", "frm_estorno.Carregadoc", {id}, false},
        {&MenuAcoesTitulo::mnuAcertos, "frm_acertos", "frm_acertos.CarregaAcertos", {"2"}, false},
        {&MenuAcoesTitulo::mnuriscoclie, "frmRiscoCliente", "frmRiscoCliente.CarregaCNPJCliente", {"2"}, false},
        {&MenuAcoesTitulo::mnuriscosacado, "frmRiscoSacado", "frmRiscoSacado.CarregaCNPJCliente", {sacado}, false},
    };
    for (const bool eGerenciador : {true, false}) {
        const Lista l = eGerenciador ? gerenciador() : risco();
        SCOPED_TRACE(l.nome);
        // Without their windows every item but the report is disabled.
        l.acoes->atualiza();
        for (const Caso& c : casos) EXPECT_FALSE((l.acoes->*c.item)->isEnabled()) << c.metodo;
        EXPECT_FALSE(l.acoes->mnuSubstituir->isEnabled());
        for (const Caso& c : casos) registra(c.janela, c.metodo);
        l.acoes->atualiza();
        l.vg1->selectRow(linhaDe(l, kCh2));
        ativa(l.janela);
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.metodo);
            QAction* item = l.acoes->*c.item;
            ASSERT_TRUE(item->isEnabled());
            for (auto& [nome, j] : falsas_) j->hide();
            chamadas_.clear();
            bool modal = false;
            if (c.modal) naJanelaModal([&](QWidget* m) {
                modal = m == falsa(c.janela);
                m->hide();
            });
            item->trigger();
            processa();
            ASSERT_EQ(chamadas_.size(), 1);
            EXPECT_EQ(chamadas_[0].metodo, c.metodo);
            EXPECT_EQ(chamadas_[0].args, c.args);
            EXPECT_EQ(chamadas_[0].janelaVisivel, !c.modal);
            EXPECT_EQ(modal, c.modal);
            if (!c.modal) {
                EXPECT_TRUE(falsa(c.janela)->isVisible());
            }
            // Ids go over as 64-bit numbers; the protest takes its id as text.
            if (c.item == &MenuAcoesTitulo::mnuportestar) {
                EXPECT_EQ(chamadas_[0].tipos, QList<int>{QMetaType::QString});
            } else if (c.item != &MenuAcoesTitulo::mnuprorroga && c.item != &MenuAcoesTitulo::mnuBaixar) {
                EXPECT_EQ(chamadas_[0].tipos, QList<int>{QMetaType::LongLong});
            }
        }
        // No selected row: nothing at all.
        l.vg1->clearSelection();
        chamadas_.clear();
        for (const Caso& c : casos) (l.acoes->*c.item)->trigger();
        processa();
        EXPECT_TRUE(chamadas_.isEmpty());
        for (auto& [nome, j] : falsas_) j->hide();
        RegistroAlvos::limpar();
        InstalaGerenciadorTitulos();
        InstalaRiscoTitulos();
    }
}

// "Substituir": the manager hands the client over through Label11, sets the window up,
// loads the title and shows it; the risk list's item has no action.
TEST_F(MenuAcoesTituloTest, SubstituteWaitsForItsWindowAndHandsTheClientOver) {
    QWidget* subst = falsa("frm_tit_subst");
    auto* label11 = new QLabel(subst);
    label11->setObjectName("Label11");
    QStringList ordem;
    RegistroAlvos::registrar("frm_tit_subst.loadform", [&] { ordem << "loadform:" + label11->text(); });
    RegistroAlvos::registrar("frm_tit_subst.carregasubstituicao", [&](const QVariantList& a) {
        ordem << "carrega:" + a.value(0).toString() + ":" + QString::number(a.value(0).metaType().id());
        ordem << QString("visivel:%1").arg(subst->isVisible());
    });
    const Lista g = gerenciador();
    g.acoes->atualiza();
    ASSERT_TRUE(g.acoes->mnuSubstituir->isEnabled());
    g.vg1->selectRow(linhaDe(g, kGrande9));
    g.acoes->mnuSubstituir->trigger();
    EXPECT_EQ(ordem, (QStringList{"loadform:" + QString::number(kCliGrande),
                                  "carrega:" + QString::number(kGrande9) + ":" + QString::number(QMetaType::LongLong),
                                  "visivel:0"}));
    EXPECT_TRUE(subst->isVisible());

    const Lista r = risco();
    r.acoes->atualiza();
    EXPECT_FALSE(r.acoes->mnuSubstituir->isEnabled());
}

// A TOTAL row of the risk list: "Alterar" and the double click hand 0 to the title
// window (its document picker); every other item does nothing. A title deleted after
// the search: "Acertos para o Cliente" finds no client and opens nothing.
TEST_F(MenuAcoesTituloTest, RowsThatHandNothingOver) {
    const QStringList metodos = {"frm_titulos.CarregaTit", "frm_estorno.Carregadoc", "frm_acertos.CarregaAcertos",
                                 "frmRecompra.CarregaTit"};
    for (const QString& m : metodos) registra(m.section('.', 0, 0), m);
    const Lista r = risco();
    ativa(r.janela);
    r.acoes->atualiza();
    int total = -1;
    for (int i = 0; i < linhas(r) && total < 0; ++i)
        if (texto(r, i, 0) == "TOTAL") total = i;
    ASSERT_GE(total, 0);
    r.vg1->selectRow(total);
    for (QAction* a : {r.acoes->mnuestornar, r.acoes->mnuAcertos, r.acoes->mnurecompra}) a->trigger();
    EXPECT_TRUE(chamadas_.isEmpty());
    r.acoes->mnuAltera->trigger();
    ASSERT_EQ(chamadas_.size(), 1);
    EXPECT_EQ(chamadas_[0].args, QStringList{"0"});
    chamadas_.clear();
    duploClique(r, total);
    ASSERT_EQ(chamadas_.size(), 1);
    EXPECT_EQ(chamadas_[0].metodo, "frm_titulos.CarregaTit");
    EXPECT_EQ(chamadas_[0].args, QStringList{"0"});

    const Lista g = gerenciador();
    ativa(g.janela);
    g.acoes->atualiza();
    g.vg1->selectRow(linhaDe(g, kDup1));
    executa("DELETE FROM digitacao WHERE digitacao_id = ?", {kDup1});
    chamadas_.clear();
    falsa("frm_acertos")->hide();
    g.acoes->mnuAcertos->trigger();
    EXPECT_TRUE(chamadas_.isEmpty());
    EXPECT_FALSE(falsa("frm_acertos")->isVisible());
    // The double click opens the selected title.
    g.vg1->selectRow(linhaDe(g, kCh10));
    duploClique(g, linhaDe(g, kCh10));
    ASSERT_EQ(chamadas_.size(), 1);
    EXPECT_EQ(chamadas_[0].args, QStringList{QString::number(kCh10)});
    EXPECT_TRUE(falsa("frm_titulos")->isVisible());
}

// "Baixar" opens the settlement window listing the title, whatever its kind.
TEST_F(MenuAcoesTituloTest, BaixarListsTheTitleOfEveryKind) {
    InstalaBaixa();
    for (const bool eGerenciador : {true, false}) {
        const Lista l = eGerenciador ? gerenciador() : risco();
        SCOPED_TRACE(l.nome);
        l.acoes->atualiza();
        for (const qint64 id : {kDup1, kCh2, kNf3, kOut4}) {
            SCOPED_TRACE(id);
            l.vg1->selectRow(linhaDe(l, id));
            ASSERT_TRUE(l.acoes->mnuBaixar->isEnabled());
            l.acoes->mnuBaixar->trigger();
            processa();
            auto& b = Janelas::obter<frm_tit_baixas>();
            ASSERT_EQ(b.vg1->model()->rowCount(), 1);
            EXPECT_EQ(b.chaveLinha(0), id);
            EXPECT_TRUE(b.isVisible());
            Janelas::descarregar<frm_tit_baixas>();
            processa();
        }
    }
}

TEST_F(MenuAcoesTituloTest, ReportKeyOnTheTitleManager) {
    auto* w = qobject_cast<frm_procura_tit*>(RegistroAlvos::janela("frm_procura_tit"));
    w->show();
    ativa(w);
    ASSERT_EQ(w->vg1->model()->rowCount(), 0);
    EXPECT_TRUE(w->mnuGerarRelat->isEnabled());
    QTest::keyClick(w, Qt::Key_F11);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto,
              "Deve exitir resultados antes de solicitar um relatório.\r\n"
              "Tente uma das opções: \r\n"
              " - Clique em títulos em aberto, ou Vencidos para caracterizar uma busca\r\n"
              " - Caso buscou e não apareceu nada, tente ser menos específico na busca Ex:\r\n"
              "    - Não procurando pelo valor exato, ou por um determinado sacado ou cliente");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção caro usuário");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::Ok);

    // With rows the chooser opens, once it exists; until then the item is disabled.
    w->ckaberto->setChecked(false);
    w->cmdBusca_Click();
    ASSERT_GT(w->vg1->model()->rowCount(), 0);
    EXPECT_FALSE(w->mnuGerarRelat->isEnabled());
    QWidget* escolha = falsa("frm_procura_tit_aux");
    w->acoes->atualiza();
    EXPECT_TRUE(w->mnuGerarRelat->isEnabled());
    QTest::keyClick(w, Qt::Key_F11);
    EXPECT_TRUE(escolha->isVisible());
    EXPECT_EQ(prompter_.mensagens.size(), 1);
}

// The title manager with its menu open over a row, for the eye.
TEST_F(MenuAcoesTituloTest, PictureOfTheManagerWithItsMenu) {
    const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
    if (pasta.isEmpty()) GTEST_SKIP() << "QUELVAR_CAPTURAS not set";
    // The action windows as the program installs them.
    for (auto instala : {InstalaTitulos, InstalaBaixa, InstalaProrrogacaoEstorno, InstalaProtesto, InstalaRecompra,
                         InstalaTitulosOperacao, InstalaTransferencia})
        instala();
    const Lista g = gerenciador();
    ativa(g.janela);
    const QRect celula = g.vg1->visualRect(g.vg1->model()->index(1, 0));
    QTest::mouseClick(g.vg1->viewport(), Qt::RightButton, {}, celula.center());
    QMenu* m = g.acoes->mnuTitulo;
    ASSERT_TRUE(m->isVisible());
    QTest::qWait(200);
    QPixmap tela = g.janela->screen()->grabWindow(0);
    if (tela.isNull() || tela.size().width() < 100) {
        // No window system to read back from: the window and the menu drawn where they stand.
        tela = g.janela->grab();
        QPainter p(&tela);
        p.drawPixmap(g.janela->mapFromGlobal(m->pos()), m->grab());
    } else {
        const QRect janela = g.janela->frameGeometry().united(m->geometry());
        tela = tela.copy(janela);
    }
    QDir().mkpath(pasta);
    EXPECT_TRUE(tela.save(pasta + "/frm_procura_tit_menu.png"));
}

}  // namespace
