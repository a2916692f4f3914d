// "Dados do Sacado" against the test database: Enter in the document box loads a drawee,
// an empty box looks up the number 1, the boxes take digits only, the two loaders agree,
// and closing unloads the window so the next opening starts empty.
#include "../risco_teste.h"
#include "alvos.h"
#include "frmPlanConf.h"
#include "instala_risco.h"
#include "janelas.h"
#include "menu.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QComboBox>
#include <map>
#include <string>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Fixture for the window frmPlanConf. Every test starts with no window loaded, a target registry
// refilled by InstalaRisco, one client and one operation. Tests open the window through the
// registry with abre, type with digita, and compare the whole set of figures from figuras against
// the zero state from zeradas; p_ holds the messages shown meanwhile.
class PlanConfTest : public RiscoTeste {
protected:
    void SetUp() override {
        RiscoTeste::SetUp();
        // A fatal assertion in the base set-up only returns from that function, so without this
        // check the lines below would run on a half-prepared database.
        if (HasFatalFailure()) return;
        // Windows and targets left by an earlier test go before InstalaRisco registers the targets
        // afresh; the other order would wipe what it installs.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRisco();
        cli_ = cliente("EMPRESA A", kDocA);
        op_ = operacao(cli_);
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Deletions queued while unloading run here, before the registry is emptied and the base
        // fixture is torn down.
        processaPlanConf();
        RegistroAlvos::limpar();
        RiscoTeste::TearDown();
    }
    static void processaPlanConf() {
        QCoreApplication::processEvents();
        // processEvents alone does not deliver deferred deletions outside an event loop, so they
        // are sent explicitly; the null receiver means all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static frmPlanConf& abre() {
        auto* w = qobject_cast<frmPlanConf*>(RegistroAlvos::janela(QStringLiteral("frmPlanConf")));
        // EXPECT and not ASSERT, because ASSERT's bare return does not compile in a function that
        // returns a reference.
        EXPECT_NE(w, nullptr);
        w->show();
        processaPlanConf();
        return *w;
    }
    // Types key by key, so that the box's own key handling takes part, then presses Enter to load.
    // With an empty text only the Enter is sent.
    static void digita(frmPlanConf& f, const QString& texto) {
        f.txcnpj_cpf->setFocus();
        f.txcnpj_cpf->clear();
        QTest::keyClicks(f.txcnpj_cpf, texto);
        QTest::keyClick(f.txcnpj_cpf, Qt::Key_Return);
        processaPlanConf();
    }
    // Every figure: value boxes, count boxes and count labels, and the two dates, by name.
    using Figuras = std::map<std::string, std::string>;
    // Keyed by object name, so one comparison covers all the figures and also catches one that
    // changed when it should not. The name and document boxes have other prefixes and stay out.
    static Figuras figuras(const frmPlanConf& f) {
        Figuras r;
        for (const QLineEdit* e : f.findChildren<QLineEdit*>())
            if (e->objectName().startsWith(u"txLIQ") || e->objectName().startsWith(u"txAVN") ||
                e->objectName().startsWith(u"txVNC") || e->objectName().startsWith(u"txTOT"))
                r[u8(e->objectName())] = u8(e->text());
        // Labels without a name are left out, since they would all share the empty key.
        for (const QLabel* l : f.findChildren<QLabel*>())
            if (!l->objectName().isEmpty()) r[u8(l->objectName())] = u8(l->text());
        return r;
    }
    // As the window is designed: money 0, counts "0", dates "00/00/0000".
    static Figuras zeradas(const frmPlanConf& f) {
        // The keys come from the window itself, so comparing with this map checks values and not
        // which boxes exist.
        Figuras r = figuras(f);
        for (auto& [n, valor] : r) {
            // The search is case sensitive: "txLIQqtot" contains "qtot" and is a count, while
            // "txLIQtot" has a capital Q and is money. "txTOTqprot" lacks "qtot" and needs the
            // prefix test.
            const bool contagem = n.starts_with("lb") || n.find("qtot") != std::string::npos ||
                                  n.starts_with("txTOTq");
            // The date test comes first because the date labels also start with "lb" and would
            // otherwise read as counts.
            valor = n.ends_with("OP") ? "00/00/0000" : contagem ? "0" : "R$ 0,00";
        }
        return r;
    }

    PrompterRoteiro p_;
};

}  // namespace

TEST_F(PlanConfTest, EnterLoadsTheDraweeOfTheTypedDocument) {
    sacado(kCpfSacado, "MARIA");
    // One title per group: due in 5 days goes to the AVN boxes, 3 days overdue to VNC, settled to
    // LIQ. Kinds 1, 2 and 3 fill the boxes marked c, d and o.
    titulos({{.esp = 1, .valor = 1234.5, .venceEm = 5},
             {.esp = 2, .valor = 100, .venceEm = -3},
             {.esp = 3, .valor = 10, .venceEm = -20, .baixado = 1, .baixaEm = -20, .protesto = 1}});
    frmPlanConf& f = abre();
    EXPECT_EQ(f.windowTitle(), "Dados do Sacado");
    const Figuras vazio = figuras(f);
    EXPECT_EQ(vazio, zeradas(f));
    // 47 names. The comparison above cannot notice a missing box, as both sides would lack it;
    // this count does.
    EXPECT_EQ(vazio.size(), 4 * 8 + 13 + 2);

    digita(f, QStringLiteral("1234567890"));  // a CPF without its leading zero is another number
    EXPECT_EQ(f.txsacado->text(), "");
    EXPECT_EQ(figuras(f), vazio);

    digita(f, QStringLiteral("01234567890"));
    EXPECT_EQ(f.txsacado->text(), "MARIA");
    EXPECT_EQ(f.txcnpj_cpf->text(), "01234567890");
    // Starting from the empty state means that any figure not set below must still be zero.
    Figuras esperado = vazio;
    esperado["txLIQtot"] = "R$ 10,00";
    esperado["txLIQqtot"] = "1";
    esperado["txLIQotot"] = "R$ 10,00";
    esperado["lbLIQo"] = "1";
    esperado["txAVNtot"] = "R$ 1.234,50";
    esperado["txAVNqtot"] = "1";
    esperado["txAVNctot"] = "R$ 1.234,50";
    esperado["lbAVNc"] = "1";
    esperado["txVNCtot"] = "R$ 100,00";
    esperado["txVNCqtot"] = "1";
    esperado["txVNCdtot"] = "R$ 100,00";
    esperado["lbVNCd"] = "1";
    // Only the open titles add up here: 1.234,50 + 100,00 = 1.334,50 in 2 titles. The settled one
    // of 10,00 stays out, yet it still counts as protested below.
    esperado["txTOTtot"] = "R$ 1.334,50";
    esperado["txTOTqtot"] = "2";
    esperado["txTOTctot"] = "R$ 1.234,50";
    esperado["lbTOTc"] = "1";
    esperado["txTOTdtot"] = "R$ 100,00";
    esperado["lbTOTd"] = "1";
    esperado["txTOTprot"] = "R$ 10,00";
    esperado["txTOTqprot"] = "1";
    esperado["lbPrimeiraOP"] = "15/01/2020";
    esperado["lbUltimaOP"] = "00/00/0000";  // NULL in the drawee's row
    EXPECT_EQ(figuras(f), esperado);
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(PlanConfTest, AnEmptyBoxLooksUpTheNumberOne) {
    sacado(kCpfSacado, "MARIA");
    titulos({{.esp = 2, .valor = 100, .venceEm = 5}});
    frmPlanConf& f = abre();
    digita(f, QStringLiteral("01234567890"));
    // The figures must be non-zero first, or the reset checked next would prove nothing.
    ASSERT_EQ(f.txAVNtot->text(), "R$ 100,00");

    // No drawee has it: every figure back to zero, the name and the box as they were.
    digita(f, QString());
    EXPECT_EQ(figuras(f), zeradas(f));
    EXPECT_EQ(f.txsacado->text(), "MARIA");
    EXPECT_EQ(f.txcnpj_cpf->text(), "");

    // With a drawee stored under 1 the same empty Enter finds a row, which tells a lookup of 1
    // from an Enter that is ignored.
    sacado(1, "SEM DOCUMENTO");
    digita(f, QString());
    EXPECT_EQ(f.txsacado->text(), "SEM DOCUMENTO");
    EXPECT_EQ(f.lbPrimeiraOP->text(), "15/01/2020");
    EXPECT_TRUE(p_.mensagens.isEmpty());
}

TEST_F(PlanConfTest, TheDocumentAndIssueBoxesTakeDigitsOnly) {
    frmPlanConf& f = abre();
    for (QLineEdit* e : {f.txcnpj_cpf, f.Text1}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->setFocus();
        QTest::keyClicks(e, "12a.3-/x4");
        EXPECT_EQ(e->text(), "1234");
    }
    // Nothing fills or reads the other entry fields.
    EXPECT_EQ(f.txesp->count(), 0);
    EXPECT_EQ(f.Text2->text(), "");
}

TEST_F(PlanConfTest, BothLoadersGiveTheSameFigures) {
    const qint64 id = sacado(kDocB, "COMERCIO B LTDA");
    titulos({{.esp = 2, .valor = 250, .venceEm = 9, .doc = kDocB},
             {.esp = 1, .valor = 80, .venceEm = -1, .baixado = 1, .baixaEm = -1, .doc = kDocB}});
    for (const auto& [alvo, argumento] : {std::pair{"frmPlanConf.CarregaRiscoSacado", QVariant("98765432000110")},
                                          std::pair{"frmPlanConf.CarregaCNPJCliente", QVariant::fromValue(id)}}) {
        SCOPED_TRACE(alvo);
        // The loader runs before the window is shown; abre must then get that same loaded window.
        RegistroAlvos::chamar(QLatin1String(alvo), {argumento});
        frmPlanConf& f = abre();
        EXPECT_EQ(f.txsacado->text(), "COMERCIO B LTDA");
        EXPECT_EQ(f.txcnpj_cpf->text(), "98765432000110");
        EXPECT_EQ(f.txAVNdtot->text(), "R$ 250,00");
        EXPECT_EQ(f.txLIQctot->text(), "R$ 80,00");
        EXPECT_EQ(f.txTOTcomp->text(), "R$ 80,00");  // a Wednesday: settled yesterday, in clearing
        EXPECT_EQ(f.txTOTqcomp->text(), "1");
        // Closed between rounds, so the second loader cannot pass on figures left by the first.
        f.close();
        processaPlanConf();
    }
    // An id that no drawee has, and 0, keep what the window shows.
    RegistroAlvos::chamar(QStringLiteral("frmPlanConf.CarregaRiscoSacado"), {QVariant("98765432000110")});
    for (qint64 nenhum : {id + 100, qint64(0)}) {
        RegistroAlvos::chamar(QStringLiteral("frmPlanConf.CarregaCNPJCliente"), {QVariant::fromValue(nenhum)});
        // The window is still loaded from the call above the loop, so abre shows it again without
        // a new load.
        EXPECT_EQ(abre().txAVNdtot->text(), "R$ 250,00");
    }
}

TEST_F(PlanConfTest, ClosingUnloadsAndTheNextOpeningStartsEmpty) {
    sacado(kCpfSacado, "MARIA");
    titulos({{.esp = 2, .valor = 100, .venceEm = 5}});
    frmPlanConf& f = abre();
    digita(f, QStringLiteral("01234567890"));
    ASSERT_EQ(f.txsacado->text(), "MARIA");
    // The reference f must not be used after this: the window is unloaded and pending deletions
    // are run.
    QTest::keyClick(f.txcnpj_cpf, Qt::Key_Escape);
    processaPlanConf();
    EXPECT_FALSE(Janelas::carregada<frmPlanConf>());

    frmPlanConf& g = abre();
    EXPECT_EQ(g.txsacado->text(), "");
    EXPECT_EQ(g.txcnpj_cpf->text(), "");
    EXPECT_EQ(figuras(g), zeradas(g));
}

TEST_F(PlanConfTest, AFailedStatementIsShownAndWhatWasReadStays) {
    sacado(kCpfSacado, "MARIA");
    titulos({{.esp = 2, .valor = 100, .venceEm = 5}});
    // The last statement reads the dates: without their column it fails.
    db::executarComando(strConn(), "ALTER TABLE sacados RENAME COLUMN ultima_op TO ultima_op_fora");
    // The destructor puts the column back even when the ASSERT below leaves the test early, so the
    // schema is whole again for whatever runs next.
    struct Volta {
        QString c;
        ~Volta() { db::executarComando(c, "ALTER TABLE sacados RENAME COLUMN ultima_op_fora TO ultima_op"); }
    } volta{strConn()};
    frmPlanConf& f = abre();
    digita(f, QStringLiteral("01234567890"));
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(f.txsacado->text(), "MARIA");
    EXPECT_EQ(f.txAVNtot->text(), "R$ 100,00");
    EXPECT_EQ(f.lbPrimeiraOP->text(), "00/00/0000");
    // The flag has to be down after a load that failed part way, too.
    EXPECT_FALSE(f.Carregando);
}
