/*
 * Runs the table optimisation from its menu item against the test database and checks the two
 * messages it gives: a warning before the pass and a result after it. The window is already
 * unloaded when the menu call returns, so PrompterOtimiza reads its status label at the moment of
 * each message. The result is either success or a list of the tables that reported problems.
 */
#include "../nav_teste.h"
#include "frmOtimiza.h"
#include "janelas.h"
#include "navegacao.h"

#include <QApplication>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Notes what the window showed at each message.
class PrompterOtimiza : public PrompterRoteiro {
public:
    // Holds one entry per message, at the same index as in mensagens.
    QStringList rotulos;
    Resposta mensagem(const QString& t, Botoes b, Icone i, const QString& ti, int p) override {
        // carregada is asked first because obter would load a window and hide the fact that none
        // was there.
        rotulos << (Janelas::carregada<frmOtimiza>() ? Janelas::obter<frmOtimiza>().lbstatus->text() : "<sem janela>");
        return PrompterRoteiro::mensagem(t, b, i, ti, p);
    }
};

class FrmOtimizaTest : public NavegacaoBanco {
protected:
    void SetUp() override {
        NavegacaoBanco::SetUp();
        Janelas::descarregarTodas();
        InstalaNavegacao();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        NavegacaoBanco::TearDown();
    }
    // Follows the order of SHOW TABLES and keeps the last name, which should be the one left on
    // the label; empty if the database has no tables.
    static QString ultimaTabela() {
        QSqlQuery q = db::executar(quelvar::strConn, "SHOW TABLES");
        QString t;
        while (q.next()) t = q.value(0).toString();
        return t;
    }
};

TEST_F(FrmOtimizaTest, MenuItemWarnsRunsThePassAndClosesTheWindowWithSuccess) {
    PrompterOtimiza p;
    ExecutaItemMenu("mnuotimiza");
    ASSERT_EQ(p.mensagens.size(), 2);
    EXPECT_EQ(p.mensagens[0].texto, QString::fromUtf8("Para realizar este procedimento feche o Quelvar em todas as máquinas"));
    EXPECT_EQ(p.mensagens[0].titulo, QString::fromUtf8("Atenção"));
    EXPECT_EQ(p.mensagens[0].icone, Icone::Exclamacao);
    EXPECT_EQ(p.mensagens[0].botoes, Botoes::Ok);
    EXPECT_EQ(p.mensagens[1].texto, "Procedimento executado com sucesso!");
    EXPECT_EQ(p.mensagens[1].titulo, QString::fromUtf8("Parabéns!"));
    EXPECT_EQ(p.mensagens[1].icone, Icone::Exclamacao);
    // Empty before the first table; the last table's name at the end.
    EXPECT_EQ(p.rotulos, (QStringList{"", "Otimizando " + ultimaTabela()}));
    EXPECT_FALSE(Janelas::carregada<frmOtimiza>());
    EXPECT_TRUE(textosLog().isEmpty());
}

TEST_F(FrmOtimizaTest, TablesThatReportProblemsAreListedInsteadOfSuccess) {
    // The view can only be created while its table exists. Dropping the table afterwards leaves a
    // view that SHOW TABLES still lists but that can no longer be resolved, which gives the pass a
    // problem to report.
    db::executar(quelvar::strConn, "CREATE TABLE zz_base (a INT)");
    db::executar(quelvar::strConn, "CREATE VIEW zz_visao AS SELECT a FROM zz_base");
    db::executar(quelvar::strConn, "DROP TABLE zz_base");
    PrompterOtimiza p;
    ExecutaItemMenu("mnuotimiza");
    // Dropped before the assertions, since a failing ASSERT leaves the test at once and the view
    // would stay in the database.
    db::executar(quelvar::strConn, "DROP VIEW zz_visao");
    ASSERT_EQ(p.mensagens.size(), 2);
    EXPECT_NE(p.mensagens[1].texto, "Procedimento executado com sucesso!");
    EXPECT_TRUE(p.mensagens[1].texto.contains("zz_visao"));
    EXPECT_FALSE(p.mensagens[1].texto.contains("clientes"));
    EXPECT_EQ(p.mensagens[1].titulo, QString::fromUtf8("Atenção"));
    EXPECT_FALSE(Janelas::carregada<frmOtimiza>());
}

TEST_F(FrmOtimizaTest, WindowHasItsCaptionAndAnEmptyWhiteStatusLabel) {
    // Loaded directly instead of through the menu, so no pass runs and the label still has its
    // initial state.
    frmOtimiza& w = Janelas::obter<frmOtimiza>();
    EXPECT_EQ(w.windowTitle(), "Otimizando Banco de Dados");
    EXPECT_EQ(w.lbstatus->objectName(), "lbstatus");
    EXPECT_TRUE(w.lbstatus->text().isEmpty());
    EXPECT_EQ(w.lbstatus->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
}

}  // namespace
