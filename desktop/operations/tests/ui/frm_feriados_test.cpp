// The holiday window: the list by date, adding, removing after the question, the reload
// after every key in the list, and the business-day rule seeing the change at once.
#include "frm_feriados.h"

#include "banco.h"
#include "banco_teste.h"
#include "comportamento_janelas.h"
#include "datas.h"
#include "estado.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "relogio_fixo.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Drives the holiday window through simulated keys and clicks against a test database, then checks
// the grid, the feriados table and the questions asked. The fixture empties that table before the
// test body, and the helpers either go through the window (adiciona) or straight to the table
// (insere, guardados), so a test can make the two differ and see when the window catches up.
// Questions are answered from a scripted queue, and the clock is held at this date. Closing is
// deferred, so tests process events before checking that the window is unloaded.
const QDate kHoje(2026, 3, 4);

class FrmFeriadosTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        quelvar::strConn = strConn();
        db::executarComando(strConn(), "DELETE FROM feriados");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        QCoreApplication::processEvents();
        // processEvents does not by itself deliver deferred deletes, so they are sent explicitly.
        // The connection string is cleared after that, once the windows are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quelvar::strConn.clear();
    }

    static void insere(const QString& descricao, const QDate& data) {
        db::executarComando(strConn(), "INSERT INTO feriados (descricao, data_2) VALUES (?, ?)", {descricao, data});
    }
    static int guardados() {
        return db::escalar(strConn(), "SELECT COUNT(*) FROM feriados").toInt();
    }
    // The list as "dd/mm/yyyy descricao" lines.
    static QStringList linhas(const frm_feriados& f) {
        QStringList l;
        for (int i = 0; i < f.vg1->rowCount(); ++i)
            l << f.vg1->item(i, 0)->text() + u' ' + f.vg1->item(i, 1)->text();
        return l;
    }
    static frm_feriados& abre() {
        frm_feriados& f = Janelas::obter<frm_feriados>();
        f.show();
        return f;
    }
    static void adiciona(frm_feriados& f, const QDate& data, const QString& descricao) {
        f.dtvenc->setDate(data);
        f.txdesc->setText(descricao);
        QTest::mouseClick(f.Command1, Qt::LeftButton);
    }

    // Built with the fixture, so the time is already fixed when a window opens and takes its
    // starting date.
    RelogioFixo relogio_{QDateTime(kHoje, QTime(9, 0))};
    PrompterRoteiro p_;
};

TEST_F(FrmFeriadosTest, ListsByDateAndAddsWhatIsTyped) {
    frm_feriados& f = abre();
    EXPECT_EQ(f.windowTitle(), "Feriados");
    EXPECT_EQ(f.vg1->rowCount(), 0);
    EXPECT_EQ(f.dtvenc->date(), kHoje);

    adiciona(f, QDate(2026, 4, 21), "Tiradentes");
    EXPECT_EQ(linhas(f), QStringList{"21/04/2026 Tiradentes"});
    EXPECT_EQ(f.txdesc->text(), "");
    // Adding clears the description but keeps the date.
    EXPECT_EQ(f.dtvenc->date(), QDate(2026, 4, 21));

    // No checks: the same date again, an apostrophe, an empty description, all years together.
    adiciona(f, QDate(2026, 4, 21), "D'Ajuda");
    adiciona(f, QDate(2025, 12, 25), "");
    EXPECT_EQ(guardados(), 3);
    const QStringList l = linhas(f);
    ASSERT_EQ(l.size(), 3);
    // Dates of different years sort as dates, so 2025 comes first. The two rows of 21/04/2026 are
    // checked by content because their relative order is not fixed.
    EXPECT_EQ(l[0], "25/12/2025 ");
    EXPECT_TRUE(l.contains("21/04/2026 D'Ajuda"));
    EXPECT_TRUE(l.contains("21/04/2026 Tiradentes"));
}

TEST_F(FrmFeriadosTest, DeleteAsksAndRemovesOnlyTheSelectedRow) {
    insere("Tiradentes", QDate(2026, 4, 21));
    insere("Outro", QDate(2026, 4, 21));
    insere("Natal", QDate(2026, 12, 25));
    frm_feriados& f = abre();
    ASSERT_EQ(f.vg1->rowCount(), 3);

    // Christmas has the latest date, so it is the last of the three rows.
    const int linhaNatal = 2;
    f.vg1->setFocus();
    f.vg1->selectRow(linhaNatal);
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(f.vg1, Qt::Key_Delete);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Deseja remover este feriado?");
    EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
    EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_EQ(guardados(), 3);

    // One of two holidays on a date goes; the date stays a holiday.
    f.vg1->selectRow(0);
    // Rows 0 and 1 share a date, so the description is read before the removal to know which of
    // them went.
    const QString removida = f.vg1->item(0, 1)->text();
    // No answer is queued this time; the test relies on the prompter's default letting the removal
    // through.
    QTest::keyClick(f.vg1, Qt::Key_Delete);
    EXPECT_EQ(guardados(), 2);
    EXPECT_EQ(f.vg1->rowCount(), 2);
    EXPECT_FALSE(linhas(f).contains("21/04/2026 " + removida));
    // 21/04/2026 is a Tuesday and still has one holiday, so the rule moves it to Wednesday 22. The
    // holidays are read from the database again for this call.
    EXPECT_EQ(DiaUtil("21/04/2026", Feriados::carregarTodos(strConn())), "22/04/2026");
    // The same day of another year is an ordinary business day.
    EXPECT_EQ(DiaUtil("21/04/2027", Feriados::carregarTodos(strConn())), "21/04/2027");
}

TEST_F(FrmFeriadosTest, AnyKeyInTheListReloadsItAndEscUnloads) {
    frm_feriados& f = abre();
    // Inserted behind the open window's back, so the grid stays empty until a key makes it reload.
    insere("Carnaval", QDate(2026, 2, 17));
    EXPECT_EQ(f.vg1->rowCount(), 0);
    f.vg1->setFocus();
    QTest::keyClick(f.vg1, Qt::Key_Down);
    EXPECT_EQ(linhas(f), QStringList{"17/02/2026 Carnaval"});

    QTest::keyClick(f.txdesc, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Janelas::carregada<frm_feriados>());
}

// Esc while the list reloads hides the window at once; it is unloaded once the reload is
// over, not under it.
TEST_F(FrmFeriadosTest, EscDuringAReloadUnloadsAfterIt) {
    for (int dia = 1; dia <= 10; ++dia) insere(QStringLiteral("Feriado %1").arg(dia), QDate(2026, 5, dia));
    frm_feriados& f = abre();
    // Becomes null if the window is destroyed, which lets the test check for that before touching
    // f again.
    const QPointer<frm_feriados> vista(&f);
    f.vg1->setFocus();
    // The timer can fire only when events are processed, so Esc arrives from inside the reload
    // started by the key release below.
    QTimer::singleShot(0, f.txdesc, [&f] { QTest::keyClick(f.txdesc, Qt::Key_Escape); });
    QTest::keyRelease(f.vg1, Qt::Key_Down);
    ASSERT_TRUE(vista);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.vg1->rowCount(), 10);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Janelas::carregada<frm_feriados>());
}

TEST_F(FrmFeriadosTest, EscAsksWhileATypedDescriptionIsNotAdded) {
    frm_feriados& f = abre();
    f.txdesc->setFocus();
    QTest::keyClicks(f.txdesc, "Carnaval");
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(f.txdesc, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.txdesc->text(), "Carnaval");

    // Added, nothing typed is left to lose.
    QTest::mouseClick(f.Command1, Qt::LeftButton);
    EXPECT_EQ(guardados(), 1);
    QTest::keyClick(f.txdesc, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Still the one message from before: with the description empty, Esc closes without asking.
    EXPECT_EQ(p_.mensagens.size(), 1);
    EXPECT_FALSE(Janelas::carregada<frm_feriados>());
}

}  // namespace
