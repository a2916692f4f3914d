// The expense control and the report period prompts as the menu opens them: the load
// defaults, both grids after "Exibir", the history filter, F11 and the double-click reports,
// the statement's month check, the flow search with its ticks and the adjustments range.
// The report methods are recorded, not run.
#include "../caixa_teste.h"
#include "qt_gtest.h"
#include "alvos.h"
#include "frmRUperiodo.h"
#include "frm_despesasDescr.h"
#include "frm_relat_acertos.h"
#include "frm_relat_fluxo.h"
#include "instala_tesouraria.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "relogio_fixo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// One call to a report target, kept with its full name and its arguments in the order received.
struct Chamada {
    QString alvo;
    QVariantList argumentos;
};

// Opens the expense and report period windows against a fixed clock and records the report calls
// they make. SetUp replaces five frmRelatorioHTML targets with recorders that append to
// `chamadas`, while message boxes are answered and kept by `prompter`; tests drive the windows
// with keys and clicks and then read both lists. Windows are destroyed through deferred deletes,
// so processa has to run before a test asks whether one is still loaded.
class DespesasPromptsUi : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
        // Registered after InstalaTesouraria, so these recorders are the ones in force when the
        // windows call the reports.
        for (const char* r : {"Relatorio_Despesas", "relatorio_impressao_despesas", "AUTO_RU",
                              "relatorio_impressao_acertos", "relatorio_fluxo"}) {
            const QString alvo = QStringLiteral("frmRelatorioHTML.") + QLatin1String(r);
            // The recorder holds `this`, so it may not outlive the fixture; TearDown empties the
            // registry for that reason. `alvo` is copied because the loop variable is gone by the
            // time of the call.
            RegistroAlvos::registrar(alvo, [this, alvo](const QVariantList& a) { chamadas.append({alvo, a}); });
        }
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // The deletes are run while the registry is still filled, so a window that closes late
        // still finds its targets.
        processa();
        RegistroAlvos::limpar();
        CaixaBanco::TearDown();
    }
    // Handles what is queued, then forces the deferred deletes, which a plain processEvents
    // outside a loop may leave waiting, and finally handles whatever the destruction itself
    // posted.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Takes the window from the registry by its target name, as the menu does, and shows it.
    // EXPECT_NE stands where ASSERT_NE would not compile, since the function returns a value; a
    // wrong name or type therefore reports the failure and then stops at the null pointer.
    template <class T>
    static T& abre(const char* alvo) {
        auto* w = qobject_cast<T*>(RegistroAlvos::janela(QString::fromLatin1(alvo)));
        EXPECT_NE(w, nullptr);
        w->show();
        processa();
        return *w;
    }
    // Reads one row as the user sees it, through the model's display texts.
    static QStringList linhaGrade(const QTableView* v, int r) {
        QStringList c;
        for (int i = 0; i < v->model()->columnCount(); ++i) c << v->model()->index(r, i).data().toString();
        return c;
    }
    // Events go to the viewport, as visualRect gives its coordinates and item views listen there.
    // The single click first makes the cell the pressed one: Qt signals a double-click only on the
    // cell pressed before it. The cell must be within the visible part of the grid.
    static void clicaDuplo(QTableView* v, int linha, int coluna) {
        const QRect r = v->visualRect(v->model()->index(linha, coluna));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, r.center());
        processa();
    }
    // Types key by key, so the box's own key handling takes part; setText would pass it by.
    static void digita(QLineEdit* e, const QString& t) {
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, t);
    }

    // Built before SetUp runs, so windows opened in a test take 12/05/2026 as today.
    RelogioFixo relogio{QDateTime(QDate(2026, 5, 12), QTime(9, 0))};
    PrompterRoteiro prompter;
    QList<Chamada> chamadas;
};

TEST_F(DespesasPromptsUi, ControleAbreComHojeETodos) {
    auto& w = abre<frm_despesasDescr>("frm_despesasDescr");
    EXPECT_EQ(w.windowTitle(), "Controle de Despesas");
    EXPECT_EQ(w.Txdata_lancni->text(), "12/05/2026");
    EXPECT_EQ(w.Txdata_lancfim->text(), "12/05/2026");
    EXPECT_EQ(w.lstHist->currentText(), "Todos");
    // Code 0 stands for no history filter.
    EXPECT_EQ(w.lstHist->currentData().toLongLong(), 0);
    // Category 1 codes never offered; codes of "NN..." texts get the composed form.
    EXPECT_EQ(w.lstHist->findData(QVariant::fromValue<qlonglong>(2)), -1);
    EXPECT_GE(w.lstHist->findData(QVariant::fromValue<qlonglong>(31)), 0);
    // Not even a total row exists until the first listing.
    EXPECT_EQ(w.categorias().linhas(), 0);
    EXPECT_EQ(w.historicos().linhas(), 0);
    EXPECT_EQ(w.Label30->text(), "F11 - Gerar Relatório");
    // F11 before any "Exibir" prints the empty grids.
    QTest::keyClick(w.Txdata_lancni, Qt::Key_F11);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].alvo, "frmRelatorioHTML.Relatorio_Despesas");
    // A single argument, an empty text, not an empty list.
    EXPECT_EQ(chamadas[0].argumentos, QVariantList{QString()});
}

TEST_F(DespesasPromptsUi, ExibirPreencheAsDuasGradesEDuploCliqueImprimeOHistorico) {
    // The first two lines lie on the two ends of the period, 02/03 and 31/03, and both must be
    // listed; the third, a day later, must not.
    linha(1, "-100", QDate(2026, 3, 2), 31);
    linha(2, "-30", QDate(2026, 3, 31), 49);
    linha(1, "-5", QDate(2026, 4, 1), 31);
    auto& w = abre<frm_despesasDescr>("frm_despesasDescr");
    w.activateWindow();
    // Qt delivers focus changes only within the active window, and the date box below reacts to
    // losing the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    digita(w.Txdata_lancni, "02032026");
    digita(w.Txdata_lancfim, "31/03/2026");  // the slashes are refused
    EXPECT_EQ(w.Txdata_lancfim->text(), "31032026");
    // Moves the focus away from the end date, which is what makes it rewrite 31032026 with
    // slashes.
    w.Txdata_lancni->setFocus();
    processa();
    // Leaving the box writes the business day.
    EXPECT_EQ(w.Txdata_lancfim->text(), "31/03/2026");
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    processa();
    ASSERT_EQ(w.vg2->model()->rowCount(), 3);
    EXPECT_EQ(linhaGrade(w.vg2, 0), (QStringList{"DESPESAS COM PESSOAL", "-R$ 100,00", "", "-R$ 100,00"}));
    // The -100 stays negative while the 30 of history 49 is shown without its minus, so the total
    // is -100 + 30 = -70.
    EXPECT_EQ(linhaGrade(w.vg2, 2), (QStringList{"", "", "", "-R$ 70,00"}));
    EXPECT_EQ(w.vg2->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    ASSERT_EQ(w.vg1->model()->rowCount(), 3);
    EXPECT_EQ(linhaGrade(w.vg1, 1),
              (QStringList{"DESPESAS TRIBUTÁRIAS - DESPESA 2.2.1", "", "R$ 30,00", "R$ 30,00"}));
    // The row's hidden key is the history code; it is what the report receives after the
    // double-click.
    EXPECT_EQ(w.historicos().chave(1), 49);

    clicaDuplo(w.vg1, 1, 0);
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, "Gerar relatório do item?");
    EXPECT_EQ(prompter.mensagens[0].titulo, "Relatório");
    EXPECT_EQ(prompter.mensagens[0].icone, Icone::Informacao);
    // The box has only an Ok button, so the question cannot stop the report.
    EXPECT_EQ(prompter.mensagens[0].botoes, Botoes::Ok);
    clicaDuplo(w.vg1, 2, 3);  // the total row: history 0
    ASSERT_EQ(chamadas.size(), 2);
    EXPECT_EQ(chamadas[0].alvo, "frmRelatorioHTML.relatorio_impressao_despesas");
    EXPECT_EQ(chamadas[0].argumentos.value(0).toInt(), 49);
    // The total row has no history of its own and sends 0.
    EXPECT_EQ(chamadas[1].argumentos.value(0).toInt(), 0);
    // The category grid has no double-click action.
    clicaDuplo(w.vg2, 0, 0);
    EXPECT_EQ(chamadas.size(), 2);

    // One history restricts both grids.
    w.lstHist->setCurrentIndex(w.lstHist->findData(QVariant::fromValue<qlonglong>(31)));
    w.cmdExibir_Click();
    EXPECT_EQ(w.vg2->model()->rowCount(), 2);
    EXPECT_EQ(linhaGrade(w.vg1, 1), (QStringList{"", "", "", "-R$ 100,00"}));

    QTest::keyClick(w.vg1, Qt::Key_Escape);
    // The window is deleted later, not on the key press, so the check needs the events handled
    // first.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_despesasDescr>());
}

// The month prompt warns on loading, refuses bad periods and keeps itself open until a valid one
// is sent.
TEST_F(DespesasPromptsUi, RUAvisaNaCargaEConfereOMes) {
    auto& w = abre<frmRUperiodo>("frmRUperiodo");
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].texto, "Versão da RU ainda em testes");
    EXPECT_EQ(prompter.mensagens[0].titulo, "RU");
    EXPECT_EQ(prompter.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(w.windowTitle(), "Selecione o período");
    EXPECT_EQ(w.txMes->text(), "5");
    EXPECT_EQ(w.txAno->text(), "2026");
    // Above the range, below it and empty: all three get the same message.
    for (const char* mes : {"13", "0", ""}) {
        w.txMes->setText(QString::fromLatin1(mes));
        QTest::mouseClick(w.cmdOK, Qt::LeftButton);
        EXPECT_EQ(prompter.mensagens.last().texto, "Informe o mês (1 a 12) e o ano com quatro dígitos.") << mes;
    }
    w.txMes->setText("05");
    // The month is now valid, so the two-digit year alone is what stops the report.
    w.txAno->setText("26");
    QTest::mouseClick(w.cmdOK, Qt::LeftButton);
    EXPECT_TRUE(chamadas.isEmpty());
    EXPECT_TRUE(w.isVisible());
    w.txAno->setText("2026");
    // Return in the year box does the same as the OK button.
    QTest::keyClick(w.txAno, Qt::Key_Return);
    processa();
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].alvo, "frmRelatorioHTML.AUTO_RU");
    // The month goes on as typed, "05", although the box itself opens with "5".
    EXPECT_EQ(chamadas[0].argumentos, (QVariantList{QString(), QStringLiteral("05"), QStringLiteral("2026")}));
    EXPECT_FALSE(Janelas::carregada<frmRUperiodo>());
}

// Follows the ticks of the flow window: they count in the label, decide whether the report may
// run, and are set again by a new search.
TEST_F(DespesasPromptsUi, FluxoBuscaMarcaEDesmarca) {
    executa("INSERT INTO clientes (cli_id, nome) VALUES (1, 'ALFA'), (2, 'BETA')");
    // Inserted out of order on purpose: the rows must come out as 10, 11, 12. Operation 13 is of
    // April and stays outside the period.
    executa("INSERT INTO operacao (operacao_id, cli_id, bruto, liquido, data_2) VALUES "
            "(12, 2, 1000, 950.5, '2026-03-03'), (11, 1, 500, 480, '2026-03-03'), (10, 1, 200, 190, '2026-03-02'), "
            "(13, 1, 9, 9, '2026-04-01')");
    auto& w = abre<frm_relat_fluxo>("frm_relat_fluxo");
    EXPECT_EQ(w.windowTitle(), "Fluxo");
    w.tx_data_ini->setText("02/03/2026");
    w.tx_data_fim->setText("31/03/2026");
    QTest::mouseClick(w.cmd_busca, Qt::LeftButton);
    ASSERT_EQ(w.vg1->rowCount(), 3);
    EXPECT_EQ(w.lbl_info->text(), "3 operações listadas.");
    // Reads the six columns as text: tick, client, gross, net, date and operation number.
    const auto celulas = [&](int r) {
        QStringList c;
        for (int i = 0; i < 6; ++i) c << w.vg1->item(r, i)->text();
        return c;
    };
    EXPECT_EQ(celulas(0), (QStringList{"Sim", "ALFA", "200", "190", "02/03/2026", "10"}));
    // Amounts are shown without currency or padding, so 950.5 becomes "950,5".
    EXPECT_EQ(celulas(2), (QStringList{"Sim", "BETA", "1000", "950,5", "03/03/2026", "12"}));
    // The operation number is also kept as data on the first cell.
    EXPECT_EQ(w.vg1->item(1, 0)->data(Qt::UserRole).toLongLong(), 11);

    clicaDuplo(w.vg1, 1, 0);
    EXPECT_EQ(w.vg1->item(1, 0)->text(), "Não");
    EXPECT_EQ(w.lbl_info->text(), "2 operações listadas.");
    clicaDuplo(w.vg1, 1, 0);
    EXPECT_EQ(w.lbl_info->text(), "3 operações listadas.");
    clicaDuplo(w.vg1, 1, 2);  // not the first cell: nothing
    EXPECT_EQ(w.vg1->item(1, 0)->text(), "Sim");

    // All three rows were ticked, so one double-click on each leaves none.
    for (int r = 0; r < 3; ++r) clicaDuplo(w.vg1, r, 0);
    EXPECT_EQ(w.lbl_info->text(), "0 operações listadas.");
    QTest::mouseClick(w.cmd_flux, Qt::LeftButton);
    EXPECT_TRUE(chamadas.isEmpty());
    EXPECT_EQ(prompter.mensagens.last().texto, "Marque ao menos uma operação.");
    // One ticked row is enough for the report.
    clicaDuplo(w.vg1, 2, 0);
    QTest::mouseClick(w.cmd_flux, Qt::LeftButton);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].alvo, "frmRelatorioHTML.relatorio_fluxo");
    // Unlike the month prompt, this window stays open after its report.
    EXPECT_TRUE(w.isVisible());

    // A new search ticks every row again; an empty range lists nothing.
    QTest::mouseClick(w.cmd_busca, Qt::LeftButton);
    EXPECT_EQ(w.lbl_info->text(), "3 operações listadas.");
    w.tx_data_ini->setText("01/05/2026");
    QTest::mouseClick(w.cmd_busca, Qt::LeftButton);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbl_info->text(), "0 operações listadas.");
}

// With one date missing the OK click does nothing and the window waits; with both it calls the
// report and closes.
TEST_F(DespesasPromptsUi, AcertosSoComAsDuasDatas) {
    auto& w = abre<frm_relat_acertos>("frm_relat_acertos");
    EXPECT_EQ(w.windowTitle(), "Relatório de acertos");
    w.tx_data_ini->setText("02/03/2026");
    QTest::mouseClick(w.cmd_OK, Qt::LeftButton);
    processa();
    EXPECT_TRUE(chamadas.isEmpty());
    EXPECT_TRUE(w.isVisible());
    w.tx_data_fim->setText("31/03/2026");
    QTest::mouseClick(w.cmd_OK, Qt::LeftButton);
    processa();
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].alvo, "frmRelatorioHTML.relatorio_impressao_acertos");
    // The two dates travel in different forms: the first as ISO text, the last as a QDate.
    EXPECT_EQ(chamadas[0].argumentos, (QVariantList{QStringLiteral("2026-03-02"), QDate(2026, 3, 31)}));
    EXPECT_FALSE(Janelas::carregada<frm_relat_acertos>());
}

}  // namespace
