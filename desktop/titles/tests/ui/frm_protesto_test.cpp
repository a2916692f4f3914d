// The protest window: its targets as the title window calls them, what it shows, the
// date box, the checks and the question before recording, and database failures.
#include "frm_protesto.h"

#include "../titulos_operacao_teste.h"
#include "alvos.h"
#include "instala_protesto.h"
#include "janelas.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Each test starts with an empty protestos table, a known week of holidays and only the protest
// targets registered. The tests open the window and load a title through those targets, fill the
// boxes and press the button, then compare the recorded messages with what the database holds: the
// protestos rows and the title's protesto flag.
class FrmProtestoTest : public TitulosOperacaoBanco {
protected:
    void SetUp() override {
        TitulosOperacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        // protestos() reads the whole table, so rows left from before would be taken for the
        // test's own.
        executa("DELETE FROM protestos");
        // Sunday 08/03/2026, Monday 09/03 a holiday, nothing else that week.
        executa("DELETE FROM feriados WHERE data_2 BETWEEN '2026-03-07' AND '2026-03-17'");
        executa("INSERT INTO feriados (data_2, descricao) VALUES ('2026-03-09', 'FERIADO DE TESTE')");
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaProtesto();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        // Dropped here and not in the test that creates it, so that a failed assertion cannot
        // leave it refusing updates in later tests. The other tests have no trigger, hence IF
        // EXISTS.
        executa("DROP TRIGGER IF EXISTS recusa_protesto");
        TitulosOperacaoBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // As the title window does: show, then load with the id as text.
    static frm_protesto& abre(const QString& id) {
        // A window that is still loaded is returned again, so calling abre repeatedly loads new
        // titles into the same one.
        auto* w = qobject_cast<frm_protesto*>(RegistroAlvos::janela("frm_protesto"));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        // The id travels as text, which lets the tests pass an unknown number or something that is
        // no number at all.
        EXPECT_TRUE(RegistroAlvos::chamar("frm_protesto.CarregaDados", {id}));
        return *w;
    }
    static QStringList rotulos(const frm_protesto& w) {
        return {w.lbSacado->text(), w.lbdocto->text(), w.lbcliente->text()};
    }
    // setText skips typing and focus changes, so the date goes in exactly as given and the rule
    // that runs on leaving the box has not touched it yet.
    static void preenche(frm_protesto& w, const QString& data, const QString& motivo, const QString& cartorio,
                         const QString& obs) {
        w.txdata_protesto->setText(data);
        w.txmotivo->setText(motivo);
        w.txcartorio->setText(cartorio);
        w.txobservacao->setText(obs);
    }
    // Every protestos row: id, date, notary, note.
    static QList<QStringList> protestos() {
        // Ordered by the table's key, so the rows compare in the order they were recorded; dates
        // are turned into ISO form to be independent of how the window shows them.
        QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id, data_protesto, cartorio, observacao FROM protestos "
                                              "ORDER BY protesto_id");
        QList<QStringList> r;
        while (q.next())
            r << QStringList{q.value(0).toString(), q.value(1).toDate().toString(Qt::ISODate), q.value(2).toString(),
                             q.value(3).toString()};
        return r;
    }
    static int flag(qint64 id) {
        return valor("SELECT protesto FROM digitacao WHERE digitacao_id = ?", {id}).toInt();
    }
    // The ASSERT guards the index, but in a helper it ends only the helper. Callers that need the
    // exact number of messages check it themselves.
    void esperaMensagem(int i, const QString& texto, const QString& titulo, Icone icone) {
        ASSERT_GT(prompter_.mensagens.size(), i);
        EXPECT_EQ(prompter_.mensagens[i].texto, texto);
        EXPECT_EQ(prompter_.mensagens[i].titulo, titulo);
        EXPECT_EQ(prompter_.mensagens[i].icone, icone);
    }
};

TEST_F(FrmProtestoTest, TargetsAndCaptions) {
    for (const char* alvo : {"frm_protesto", "frm_protesto.CarregaDados"})
        EXPECT_TRUE(RegistroAlvos::disponivel(alvo)) << alvo;
    EXPECT_TRUE(RegistroAlvos::ehJanela("frm_protesto"));
    frm_protesto& w = abre(QString::number(kCheque));
    EXPECT_EQ(w.windowTitle(), "Protestar Título");
    EXPECT_EQ(w.cmdProtesta->text(), "Protestar");
    // The group box is reached as the parent of a label inside it, and its type is checked before
    // the static_cast below.
    auto* quadro = w.lbSacado->parentWidget();
    ASSERT_NE(qobject_cast<QGroupBox*>(quadro), nullptr);
    EXPECT_EQ(static_cast<QGroupBox*>(quadro)->title(), "Detalhes do Título");
    QStringList textos;
    // The captions are searched among all labels of the window, so their order and object names do
    // not matter.
    for (QLabel* l : w.findChildren<QLabel*>()) textos << l->text();
    for (const char* t : {"Data do Protesto: ", "Motivo do Protesto:", "Cartório:", "Observações"})
        EXPECT_TRUE(textos.contains(QString::fromUtf8(t))) << t;
}

TEST_F(FrmProtestoTest, LoadShowsTheTitleOrBarePrefixes) {
    struct Caso {
        const char* nome;
        QString id;
        QStringList rotulos;
    };
    // Shown whenever the title and its drawee are not both found: a title that exists but has no
    // drawee row shows not even its document number.
    const QStringList vazios = {"Sacado: ", "Título: ", "Cliente: "};
    const QList<Caso> casos = {
        {"title", QString::number(kCheque),
         {"Sacado: MERCADO DELTA LTDA", "Título: CH-001", "Cliente: DISTRIBUIDORA BETA S/A"}},
        {"no drawee row", QString::number(kSemSacado), vazios},
        {"no title", "12345", vazios},
        {"not a number", "1 OR 1=1", vazios},
    };
    // One window loaded again and again: each load starts from the bare prefixes.
    for (const Caso& c : casos) {
        frm_protesto& w = abre(c.id);
        EXPECT_EQ(rotulos(w), c.rotulos) << c.nome;
        // The id is kept as given even when nothing was found; YesRecordsAndCloses records a
        // protest for such an id.
        EXPECT_EQ(w.tag(), c.id) << c.nome;
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmProtestoTest, DateBoxTakesDigitsAndMovesToABusinessDay) {
    struct Caso {
        const char* digitado;
        QString caixa;  // after leaving the box
        int mensagens;  // DiaUtil's own message for a text that is no date
    };
    // Keys that are not digits are dropped: 08/03-2026 becomes 08032026, a Sunday, and with the
    // Monday a holiday the date moves to Tuesday the 10th. 12ab34 leaves only 1234, so the box is
    // emptied and one message appears.
    const QList<Caso> casos = {
        {"08/03-2026", "10/03/2026", 0},  // Sunday, then the Monday holiday
        {"14032026", "16/03/2026", 0},    // Saturday
        {"110326", "11/03/2026", 0},      // a Wednesday stays
        {"12ab34", "", 1},                // 4 digits are no date
    };
    frm_protesto& w = abre(QString::number(kCheque));
    for (const Caso& c : casos) {
        // The window serves all cases, so the messages are cleared to count those of one case
        // only.
        prompter_.mensagens.clear();
        w.txdata_protesto->clear();
        w.txdata_protesto->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClicks(w.txdata_protesto, QString::fromUtf8(c.digitado));
        // Leaving the box is what runs the date rule; until then it holds the bare digits.
        w.txmotivo->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.txdata_protesto->text(), c.caixa) << c.digitado;
        EXPECT_EQ(prompter_.mensagens.size(), c.mensagens) << c.digitado;
    }
}

TEST_F(FrmProtestoTest, MissingFieldsAreRefused) {
    struct Caso {
        const char* nome;
        QString data, motivo, cartorio;
    };
    // Each case leaves out one field and fills the others, so the refusal can come only from that
    // field. The note is not among them: it may be empty, as a later test records.
    const QList<Caso> casos = {
        {"no date", "", "SEM PAGAMENTO", "1º OFÍCIO"},
        {"no reason", "11/03/2026", "", "1º OFÍCIO"},
        {"no notary", "11/03/2026", "SEM PAGAMENTO", ""},
    };
    frm_protesto& w = abre(QString::number(kCheque));
    for (const Caso& c : casos) {
        prompter_.mensagens.clear();
        preenche(w, c.data, c.motivo, c.cartorio, "OBS");
        w.cmdProtesta->click();
        // Exactly one message means the refusal comes before the confirmation question, which is
        // why no answer is queued.
        ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
        esperaMensagem(0, "Preencha corretamente os campos", "Erro!", Icone::Critico);
        EXPECT_TRUE(w.isVisible()) << c.nome;
        EXPECT_EQ(w.txobservacao->text(), "OBS") << c.nome;
    }
    // Checked once after all cases, since a row written by any of them would still be here.
    EXPECT_TRUE(protestos().isEmpty());
    EXPECT_EQ(flag(kCheque), 0);
}

TEST_F(FrmProtestoTest, AnswerNoKeepsTheWindowAndWritesNothing) {
    frm_protesto& w = abre(QString::number(kCheque));
    preenche(w, "11/03/2026", "SEM PAGAMENTO", "1º OFÍCIO", "");
    // The answer must be waiting before the click, because the question is asked and answered
    // inside it.
    prompter_.respostas.enqueue(Resposta::No);
    w.cmdProtesta->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    esperaMensagem(0, "Deseja realmente protestar este documento?", "Protestar", Icone::Pergunta);
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txcartorio->text(), "1º OFÍCIO");
    EXPECT_TRUE(protestos().isEmpty());
    EXPECT_EQ(flag(kCheque), 0);
}

TEST_F(FrmProtestoTest, YesRecordsAndCloses) {
    struct Caso {
        const char* nome;
        QString id;
        QString data, cartorio, obs;
        QStringList linha;
        qint64 marcado;  // title whose flag must be 1 afterwards, 0 for none
    };
    // The first date is set as bare digits for a Sunday and recorded as 2026-03-10, so recording
    // applies the business-day rule by itself, without the box having been left. Apostrophes must
    // reach the table unchanged.
    const QList<Caso> casos = {
        {"typed date, apostrophes", QString::number(kCheque), "08032026", "CARTÓRIO D'ÁVILA", "O'BRIEN",
         {QString::number(kCheque), "2026-03-10", "CARTÓRIO D'ÁVILA", "O'BRIEN"}, kCheque},
        {"note empty, protested again", QString::number(kCheque), "11/03/2026", "2º OFÍCIO", "",
         {QString::number(kCheque), "2026-03-11", "2º OFÍCIO", ""}, kCheque},
        {"no such title", "12345", "11/03/2026", "3º OFÍCIO", "X", {"12345", "2026-03-11", "3º OFÍCIO", "X"}, 0},
    };
    QList<QStringList> esperadas;
    for (const Caso& c : casos) {
        prompter_.mensagens.clear();
        frm_protesto& w = abre(c.id);
        preenche(w, c.data, "SEM PAGAMENTO", c.cartorio, c.obs);
        w.cmdProtesta->click();
        // The question comes first and the success message second. No answer is queued here, and
        // the prompter's reply without one lets the recording go on.
        ASSERT_EQ(prompter_.mensagens.size(), 2) << c.nome;
        esperaMensagem(1, "Titulo protestado com sucesso", "Protesto", Icone::Informacao);
        EXPECT_FALSE(w.isVisible()) << c.nome;
        // The window is only hidden at the click and unloaded here; w must not be used afterwards.
        processa();
        EXPECT_FALSE(Janelas::carregada<frm_protesto>()) << c.nome;
        // The expected list grows by one row per case, so protesting the same title again adds a
        // second row and leaves the first as it was.
        esperadas << c.linha;
        EXPECT_EQ(protestos(), esperadas) << c.nome;
        if (c.marcado) {
            EXPECT_EQ(flag(c.marcado), 1) << c.nome;
        }
    }
    // Three protests leave one title flagged: the second repeats the first title, and the third
    // has no title to mark.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE protesto = 1").toLongLong(), 1);
}

TEST_F(FrmProtestoTest, DatabaseFailureRollsBackAndKeepsTheWindow) {
    // Refuses each update of digitacao, and with it the setting of the flag, while protestos can
    // still be written. An empty protestos afterwards therefore shows that both writes stand or
    // fall together. SQLSTATE 45000 is the general code for errors raised by SQL code itself.
    executa("CREATE TRIGGER recusa_protesto BEFORE UPDATE ON digitacao FOR EACH ROW "
            "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'digitacao recusada'");
    frm_protesto& w = abre(QString::number(kCheque));
    preenche(w, "11/03/2026", "SEM PAGAMENTO", "1º OFÍCIO", "OBS");
    w.cmdProtesta->click();
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    // Message 0 is the confirmation question, so the failure is the second one, and it carries the
    // server's own text.
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Erro");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_TRUE(prompter_.mensagens[1].texto.contains("digitacao recusada"));
    EXPECT_TRUE(w.isVisible());
    // The entries survive the failure, so the user can try again without typing them anew.
    EXPECT_EQ(w.txcartorio->text(), "1º OFÍCIO");
    EXPECT_TRUE(protestos().isEmpty());
    EXPECT_EQ(flag(kCheque), 0);
}

TEST_F(FrmProtestoTest, EscClosesFromAnyBox) {
    for (const QString nome : {"txdata_protesto", "txcartorio", "txobservacao"}) {
        frm_protesto& w = abre(QString::number(kCheque));
        // The key goes straight to the box, not to the window, so the test fails if a box keeps
        // Esc to itself.
        QWidget* alvo = w.findChild<QWidget*>(nome);
        ASSERT_NE(alvo, nullptr);
        QTest::keyClick(alvo, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible()) << nome.toStdString();
        processa();
        EXPECT_FALSE(Janelas::carregada<frm_protesto>()) << nome.toStdString();
    }
    EXPECT_TRUE(protestos().isEmpty());
}

}  // namespace
