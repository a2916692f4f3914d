#include "../nav_teste.h"
#include "frmAguarde.h"
#include "frmHeaderMenu.h"
#include "janelas.h"
#include "navegacao.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Stand-ins for windows other areas build, under the names the menu knows.
namespace teste_nav {
class frm_cadastrados : public QWidget {
    Q_OBJECT
};
class frmGeraContrato : public QWidget {
    Q_OBJECT
public:
    // Stays at -1 until the registered search target is called.
    qint64 procurado = -1;
};
}  // namespace teste_nav

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class NavegacaoTest : public NavegacaoBanco {
protected:
    void SetUp() override {
        NavegacaoBanco::SetUp();
        Janelas::descarregarTodas();
        InstalaNavegacao();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NavegacaoBanco::TearDown();
    }
};

TEST_F(NavegacaoTest, OpeningAWindowTwiceShowsTheOneAlreadyLoaded) {
    RegistraJanela<teste_nav::frm_cadastrados>();
    EXPECT_TRUE(RegistroAlvos::ehJanela("frm_cadastrados"));
    ExecutaItemMenu("mnuabrir");
    // Compared with the count after the second opening, so it does not matter what else is loaded.
    const int depoisDaPrimeira = Janelas::quantas();
    auto& w = Janelas::obter<teste_nav::frm_cadastrados>();
    EXPECT_TRUE(w.isVisible());
    // Hiding leaves the window loaded; the second opening must show this same object again.
    w.hide();
    ExecutaItemMenu("mnuabrir");
    EXPECT_EQ(Janelas::quantas(), depoisDaPrimeira);
    EXPECT_EQ(&Janelas::obter<teste_nav::frm_cadastrados>(), &w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(textosLog(), (QStringList{"Menu mnuabrir_Click", "Menu mnuabrir_Click"}));
}

TEST_F(NavegacaoTest, ContractWindowIsFoundForTheClientAndShownModallyUntilClosed) {
    RegistraJanela<teste_nav::frmGeraContrato>();
    RegistroAlvos::registrar("frmGeraContrato.ProcuraCliente", [](const QVariantList& a) {
        Janelas::obter<teste_nav::frmGeraContrato>().procurado = a.value(0).toLongLong();
    });
    // Larger than 32 bits can hold (4294967295 at most), so an id narrowed on its way to the
    // target would be noticed.
    IDR_CLIENTE = 5000000001;
    bool modalAoMostrar = false;
    bool visivelAoMostrar = false;
    // Scheduled before the menu call, which does not return until the window is hidden. The timer
    // fires inside that wait, records the state and hides the window.
    QTimer::singleShot(0, [&] {
        auto& w = Janelas::obter<teste_nav::frmGeraContrato>();
        visivelAoMostrar = w.isVisible();
        modalAoMostrar = w.windowModality() == Qt::ApplicationModal;
        w.hide();  // the user closes it
    });
    ExecutaItemMenu("mnuContZizuzedav");
    auto& w = Janelas::obter<teste_nav::frmGeraContrato>();
    EXPECT_TRUE(visivelAoMostrar);
    EXPECT_TRUE(modalAoMostrar);
    EXPECT_EQ(w.procurado, 5000000001);
    EXPECT_FALSE(w.isVisible());
    // The modal setting must not outlast the call, or a later plain opening would block the other
    // windows.
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
}

TEST_F(NavegacaoTest, WaitWindowShowsWhileTheReportRunsAndIsUnloadedAfter) {
    struct Visto {
        bool carregada = false, visivel = false;
        QString texto;
    } visto;
    bool falha = false;
    RegistroAlvos::registrar("frmRelatorioHTML.AUTO_Relatorio_baixados", [&](const QVariantList&) {
        visto.carregada = Janelas::carregada<frmAguarde>();
        if (visto.carregada) {
            visto.visivel = Janelas::obter<frmAguarde>().isVisible();
            visto.texto = Janelas::obter<frmAguarde>().Label1->text();
        }
        // Thrown after the state is recorded, so the failing pass can make the same checks as the
        // successful one.
        if (falha) throw db::Erro("Lost connection to server during query", "2013", "SELECT");
    });
    for (bool f : {false, true}) {
        SCOPED_TRACE(f);
        falha = f;
        // Cleared so that the second pass cannot succeed on values left by the first.
        visto = {};
        ExecutaItemMenu("mnutitibaixa");
        EXPECT_TRUE(visto.carregada);
        EXPECT_TRUE(visto.visivel);
        EXPECT_EQ(visto.texto, "Carregando dados");
        EXPECT_FALSE(Janelas::carregada<frmAguarde>());
    }
    ASSERT_EQ(prompter_.mensagens.size(), 1);  // the failure, shown; the program goes on
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
}

}  // namespace

#include "navegacao_test.moc"
