// The title window: its loader as a target, every box in its format, the lists, the
// reload on activation, the simulators' keys, the document picker path and Esc.
#include "frm_titulos.h"

#include "../titulo_detalhe_teste.h"
#include "alvos.h"
#include "frm_titulos_aux.h"
#include "frm_tit_baixas.h"
#include "instala_baixa.h"
#include "instala_titulos.h"
#include "janelas.h"
#include "titulo_detalhe.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Drives the title window through its registered target name against a test database, then checks
// its boxes, the messages shown and the stored row. A test loads a title with carrega, gives the
// window real focus with ativa, types or closes, and runs processa so that queued focus work and
// unloads finish before it looks. Changes made directly in the database play the part of another
// workstation. The prompter_ object records each message in order and supplies queued answers, so
// a save that is asked about and then refused leaves two entries. Windows and targets are
// process-wide state, which is why the fixture empties both around each test.
const QString kAlvoFrmTitulos = QStringLiteral("frm_titulos");

// Adds window handling to the database fixture. The helpers are static because they work on the
// process-wide window and target registries, not on members of the fixture.
class FrmTitulosTest : public TituloDetalheBanco {
protected:
    void SetUp() override {
        TituloDetalheBanco::SetUp();
        // A fatal assertion in the base set-up returns from that function alone, so without this
        // check the windows would be installed over a database that is not ready.
        if (HasFatalFailure()) return;
        // Windows and targets left by an earlier test go first. InstalaTitulos has to come after
        // the clearing, or its registrations would be wiped with the old ones.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTitulos();
    }
    void TearDown() override {
        // The windows are unloaded and their pending deletions run while the targets and the
        // database still exist; the base tear-down comes last for the same reason.
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        TituloDetalheBanco::TearDown();
    }
    // Runs what is queued, then forces the deletions requested with deleteLater, which
    // processEvents does not deliver by itself here, and finally runs whatever those deletions
    // queued. A reference to a window that was closed must be treated as dangling after this call.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Loads through the target registry by name, as another window would, and returns the loaded
    // window. The expectation covers the call and not the outcome: an id with no row, such as 42,
    // still counts as a call made. Id 0 opens the modal document picker, so the call blocks until
    // that closes.
    static frm_titulos& carrega(qint64 id = kTitulo) {
        EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmTitulos + ".CarregaTit", {QVariant::fromValue<qlonglong>(id)}));
        return Janelas::obter<frm_titulos>();
    }
    // Waits until the window is really active, because the reload, the enabling of the actions and
    // the focus rules under test depend on activation and focus events.
    static void ativa(QWidget* w) {
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Runs `f` on the modal window that the next call opens.
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        // The zero timer fires inside the nested event loop of the modal window, so this must be
        // called before the statement that opens it. That statement blocks, hence `f` has to close
        // the window itself, and the locals it captures by reference must still be alive then.
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }
    // Joins each entry's text with its stored id, as in "D=2", so that one comparison covers
    // order, wording and ids.
    static QStringList itens(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i) + "=" + c->itemData(i).toString();
        return r;
    }
};

TEST_F(FrmTitulosTest, LoadsEveryBoxInItsFormat) {
    frm_titulos& w = carrega();
    EXPECT_EQ(w.windowTitle(), "Titulo");
    // Expected texts are in the Brazilian format, with a comma for decimals and day first. Some
    // stored empties have words of their own, such as "Ausente", while the settlement date of an
    // unsettled title is blank.
    const QList<std::pair<QLineEdit*, QString>> caixas = {
        {w.txdigitacao_id, "3000000001"},
        {w.txvalor, "R$ 1.234,56"},
        {w.txvencimento, "05/03/2026"},
        {w.txdocto, "NF-123/1"},
        {w.txbanco, "237"},
        {w.txagencia, "1234"},
        {w.txcmp, "018"},
        {w.txmora, "4,5"},
        // 1234,56 × 4,5 % / 30 × 5 days to the server's date.
        {w.txMoraValor, "R$ 9,26"},
        {w.txdesc_2, "12,5"},
        {w.txcustodia, "3,25"},
        {w.txcnpj_cpf, "13579246000101"},
        {w.txsacado, "MERCADO DELTA LTDA"},
        {w.txemissao, "20/02/2026"},
        {w.txcep, "01305000"},
        {w.txendereco_cob, "RUA AUGUSTA, 1200"},
        {w.txbairro, "CONSOLAÇÃO"},
        {w.txpraca_pagto, "SÃO PAULO"},
        {w.txuf, "SP"},
        {w.txobservacao, "ENTREGA PARCIAL"},
        {w.txnosso_numero, "00012345"},
        {w.txCNAB_obs, "PROTESTAR APÓS 5 DIAS"},
        {w.txcnc7, "Ausente"},
        {w.txTipoBaixa, "Não Baixado"},
        {w.txvencOrg, "27/02/2026"},
        {w.txdtbaixa, ""},
        {w.txdtTransf, "03/03/2026"},
        // Simulators: 7 days from 05/03 to the workstation's 12/03; c = 7 × 0,0015.
        {w.txcalcJurosDias, "7"},
        {w.txcalcJurosMora, "4,5"},
        {w.txcalcJurosValor, "R$ 12,96"},
        {w.txcalcProData, "12/03/2026"},
        {w.txcalcProDias, "7"},
        {w.txcalcProMora, "4,5"},
        {w.txcalcProValor, "R$ 12,96"},
    };
    // The object name goes into the failure message, since the loop would otherwise not tell which
    // box differs.
    for (const auto& [caixa, texto] : caixas) EXPECT_EQ(caixa->text(), texto) << caixa->objectName().toStdString();
    EXPECT_EQ(w.lboperacao_id->text(), "501");
    EXPECT_EQ(w.lb_cliente->text(), "DISTRIBUIDORA BETA S/A");
    EXPECT_EQ(w.lbqtd->text(), "1");
    EXPECT_EQ(w.lbvalor->text(), "R$ 1.231,31");  // 1234,56 - 3,25

    // The ids do not follow the display order: "N" stands third and carries id 3, but "D" stands
    // first and carries 2. Selecting by position instead of by stored id would therefore show the
    // wrong kind.
    EXPECT_EQ(itens(w.txesp), QStringList({"D=2", "C=1", "N=3", "O=4"}));
    EXPECT_EQ(w.txesp->currentText(), "N");
    // The accounts come sorted by their text and not by id, which runs 3, 2, 4, 1 here.
    EXPECT_EQ(itens(w.cbconta_id), QStringList({"ANTIGA=3", "BANCO ITAU Ag: 0123 C/C: 45678-9=2", "BRADESCO=4",
                                                "Caixa Geral=1"}));
    EXPECT_EQ(w.cbconta_id->currentText(), "BANCO ITAU Ag: 0123 C/C: 45678-9");
    EXPECT_FALSE(w.cbconta_id->isEditable());

    // Boxes that are easily confused hold opposite values, such as ckSubstituido and ckSubstituto
    // or ckNotificado_cli and ckNotificado_sac, so a swap of their columns would be caught.
    const QList<std::pair<QCheckBox*, bool>> marcas = {
        {w.ckBaixado, false},  {w.ckRecompra, false},      {w.ckProrrogado, true},      {w.ckProtesto, true},
        {w.ckVerificado, true}, {w.ckDevolvido, false},    {w.ckEstorno, true},         {w.ckSubstituido, false},
        {w.ckSubstituto, true}, {w.ckNotificado_cli, true}, {w.ckNotificado_sac, false}, {w.ckDocumentacao, false}};
    for (const auto& [k, v] : marcas) EXPECT_EQ(k->isChecked(), v) << k->objectName().toStdString();

    // A closed operation: the value is read only, as are the id and the custody.
    EXPECT_TRUE(w.txvalor->isReadOnly());
    EXPECT_TRUE(w.txdigitacao_id->isReadOnly());
    EXPECT_TRUE(w.txcustodia->isReadOnly());
    EXPECT_EQ(w.DigitacaoCarregada, kTitulo);
    // The due date as loaded is kept apart from the box, giving the save something to compare the
    // typed date with when it decides whether an extension is needed.
    EXPECT_EQ(w.VencimentoCarregado, QDate(2026, 3, 5));
    // Filling the boxes changes their text, which is also what marks a title as edited, so the
    // loader has to end with the flag down. Otherwise closing an untouched title would ask to save
    // it.
    EXPECT_FALSE(w.Alterado);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmTitulosTest, SettledTitleInNoAccountOfAnOpenOperation) {
    // Uses values outside the lists: account 0 and kind 9 match no entry, and 5 in baixado shows
    // that a value other than 1 still ticks the box. The NULLs check what the transfer date and
    // bank boxes show when nothing is stored.
    altera("fechado = 0, conta_id = 0, esp = 9, baixado = 5, tipo_baixa = 5, mora_valor = 7.5, baixa = '2026-03-09', "
           "data_tr = NULL, banco = NULL",
           {});
    // The original due date comes from the extension records, so with none left txvencOrg must be
    // empty.
    executa("DELETE FROM prorrogacoes");
    frm_titulos& w = carrega();
    // Settled: the value stays as its settlement posted it, though the operation is open.
    EXPECT_TRUE(w.txvalor->isReadOnly());
    // An account that matches nothing leaves the list unselected but still filled with its four
    // entries, so one can be picked.
    EXPECT_EQ(w.cbconta_id->currentIndex(), -1);
    EXPECT_EQ(w.cbconta_id->count(), 4);
    EXPECT_EQ(w.txesp->currentIndex(), -1);
    EXPECT_EQ(w.txesp->currentText(), "");
    EXPECT_TRUE(w.ckBaixado->isChecked());
    // The late interest of a settled title is the stored 7.5, not a figure worked out from days
    // and rate as for an unsettled one. A NULL bank reads "0" and a NULL transfer date reads
    // "Órfão".
    const QList<std::pair<QLineEdit*, QString>> caixas = {
        {w.txMoraValor, "R$ 7,50"}, {w.txTipoBaixa, "RETORNO CNAB"}, {w.txdtbaixa, "09/03/2026"},
        {w.txdtTransf, "Órfão"},    {w.txbanco, "0"},                {w.txvencOrg, ""}};
    for (const auto& [caixa, texto] : caixas) EXPECT_EQ(caixa->text(), texto) << caixa->objectName().toStdString();
}

// The same window object serves both loads, so what the second title lacks must be cleared rather
// than left over from the first: here the original due date and the account.
TEST_F(FrmTitulosTest, ASecondTitleReplacesEverythingAndClearsTheChangedFlag) {
    frm_titulos& w = carrega();
    const qint64 outroId = outro("SEGUNDO", 250, QVariant());
    w.txdocto->setText("EDITADO");
    // Loading by id over pending edits replaces them, and the flag must fall with them, or closing
    // would offer to save an edit that is no longer in the boxes.
    w.Alterado = true;
    carrega(outroId);
    EXPECT_EQ(w.DigitacaoCarregada, outroId);
    EXPECT_EQ(w.txdocto->text(), "SEGUNDO");
    EXPECT_EQ(w.txvalor->text(), "R$ 250,00");
    EXPECT_EQ(w.txvencOrg->text(), "");
    EXPECT_EQ(w.cbconta_id->currentIndex(), -1);
    // The count covers the operation's titles, so the row inserted after the first load makes it
    // 2.
    EXPECT_EQ(w.lbqtd->text(), "2");
    EXPECT_FALSE(w.Alterado);
}

// The loader must find the row before it touches the window: the loaded id and even the unsaved
// text stay, so a later save still goes to the title on screen.
TEST_F(FrmTitulosTest, MissingTitleSaysSoAndKeepsTheWindow) {
    frm_titulos& w = carrega();
    w.txdocto->setText("EDITADO");
    carrega(42);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Título não encontrado ou excluído!");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Ilustre Usuário");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(w.DigitacaoCarregada, kTitulo);
    EXPECT_EQ(w.txdocto->text(), "EDITADO");
}

// The loader has to finish its reads before it fills anything. If it wrote boxes as it went, a
// failure halfway would leave one title's data under another title's id.
TEST_F(FrmTitulosTest, DatabaseFailureIsShownAndChangesNoBox) {
    frm_titulos& w = carrega();
    const qint64 outroId = outro("SEGUNDO", 250, QVariant());
    // The title reads, the account list fails afterwards.
    executa("RENAME TABLE contas TO contas_fora");
    carrega(outroId);
    // The table gets its name back before the assertions, because a failing ASSERT leaves the test
    // at once and the second load below needs the table.
    executa("RENAME TABLE contas_fora TO contas");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith("-2147467259 - "));
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(w.DigitacaoCarregada, kTitulo);
    EXPECT_EQ(w.txdocto->text(), "NF-123/1");
    // Four entries show that the account list was not emptied ahead of the query that failed.
    EXPECT_EQ(w.cbconta_id->count(), 4);
    // Still usable.
    carrega(outroId);
    EXPECT_EQ(w.txdocto->text(), "SEGUNDO");
}

// Activation is the trigger for the reload, so the window that had it in between decides: a plain
// window leads to a fresh read, a message box does not. Without the exception, a message shown by
// the window itself would wipe what the user had typed.
TEST_F(FrmTitulosTest, ReloadsWhenActiveAgainAfterAnotherWindowNotAfterAMessage) {
    frm_titulos& w = carrega();
    ativa(&w);
    QWidget outra;
    QMessageBox caixa;

    // The row is changed behind the window's back, so the box can show "MUDOU-1" only if the title
    // was read again. The edited rate and the flag must be dropped in the same reload.
    altera("docto = 'MUDOU-1'", {});
    w.txmora->setText("9");
    w.Alterado = true;
    ativa(&outra);
    ativa(&w);
    EXPECT_EQ(w.txdocto->text(), "MUDOU-1");
    EXPECT_EQ(w.txmora->text(), "4,5");
    EXPECT_FALSE(w.Alterado);

    // Back from a message box: no reload.
    altera("docto = 'MUDOU-2'", {});
    // The box is shown without being modal, so the window can become active again while it is
    // still open.
    ativa(&caixa);
    ativa(&w);
    EXPECT_EQ(w.txdocto->text(), "MUDOU-1");
    caixa.hide();
}

TEST_F(FrmTitulosTest, LateInterestBoxesTakeDigitsAndRecomputeOnEveryKey) {
    frm_titulos& w = carrega();
    ativa(&w);
    w.txcalcJurosDias->setFocus();
    // Selecting the text makes the first accepted key replace the loaded 7 instead of adding to
    // it.
    w.txcalcJurosDias->selectAll();
    QTest::keyClicks(w.txcalcJurosDias, "1-0,a");  // only the digits pass
    EXPECT_EQ(w.txcalcJurosDias->text(), "10");
    // 4,5 % kept from the load: c = 10 × 0,0015 = 0,015 on 1.234,56.
    EXPECT_EQ(w.txcalcJurosValor->text(), "R$ 18,52");
    w.txcalcJurosMora->setFocus();
    w.txcalcJurosMora->selectAll();
    QTest::keyClick(w.txcalcJurosMora, Qt::Key_3);  // c = 10 × 0,001
    EXPECT_EQ(w.txcalcJurosValor->text(), "R$ 12,35");
    // An empty rate counts as zero rather than as an error, so the amount drops to R$ 0,00 and no
    // message interrupts the typing.
    QTest::keyClick(w.txcalcJurosMora, Qt::Key_Backspace);
    EXPECT_EQ(w.txcalcJurosValor->text(), "R$ 0,00");
    // The simulators are calculators and not part of the title, so using them must not lead to a
    // save question on closing.
    EXPECT_FALSE(w.Alterado);
}

// Typing a number of days counts from the due date, moves the result to a business day and then
// writes the real distance back into the same day box. The 5 typed for 09/03 becomes 7, and the
// interest is taken on 7 days: 1.234,56 × 0,007 = 8,64.
TEST_F(FrmTitulosTest, ExtensionDaysGiveABusinessDay) {
    struct Caso {
        const char* vencimento;
        const char* dias;
        QString data, diasFinal, valor;
    };
    // 3 % a month on 1.234,56: c = dias × 0,001.
    const QList<Caso> casos = {
        {"2026-03-05", "5", "10/03/2026", "5", "R$ 6,17"},
        // Monday 09/03 + 5 is Saturday 14/03: moved to Monday 16/03, 7 days.
        {"2026-03-09", "5", "16/03/2026", "7", "R$ 8,64"},
        // 02/04 + 1 is Good Friday 03/04, a holiday: Monday 06/04, 4 days.
        {"2026-04-02", "1", "06/04/2026", "4", "R$ 4,94"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.vencimento);
        // The due date and rate are set in the row before the load because the simulator starts
        // from the loaded title.
        altera("vencimento = ?, mora = 3", {QString::fromLatin1(c.vencimento)});
        frm_titulos& w = carrega();
        ativa(&w);
        w.txcalcProDias->setFocus();
        // Emptied first, since the load has already put a day count here and the key would be
        // added to it.
        w.txcalcProDias->clear();
        QTest::keyClicks(w.txcalcProDias, QString::fromLatin1(c.dias));
        EXPECT_EQ(w.txcalcProData->text(), c.data);
        EXPECT_EQ(w.txcalcProDias->text(), c.diasFinal);
        EXPECT_EQ(w.txcalcProValor->text(), c.valor);
    }
}

// The date box has two forms: eight bare digits while it has the focus, and dd/mm/yyyy after it is
// left. The conversions hang on focus events, so each move is followed by processa before the text
// is read.
TEST_F(FrmTitulosTest, NewDateBoxDropsSlashesOnEntryAndChecksItsLengthOnLeaving) {
    altera("mora = 3", {});
    frm_titulos& w = carrega();
    ativa(&w);
    w.txcalcProData->setFocus(Qt::TabFocusReason);
    processa();
    EXPECT_EQ(w.txcalcProData->text(), "12032026");
    EXPECT_EQ(w.txcalcProData->selectedText(), "12032026");
    // While typing, the incomplete date costs nothing.
    QTest::keyClicks(w.txcalcProData, "1403/2026");  // the slash does not pass
    EXPECT_EQ(w.txcalcProData->text(), "14032026");
    EXPECT_EQ(w.txcalcProValor->text(), "R$ 0,00");
    // Saturday 14/03 becomes Monday 16/03: 11 days, c = 0,011.
    w.txcalcProMora->setFocus(Qt::TabFocusReason);
    processa();
    EXPECT_EQ(w.txcalcProData->text(), "16/03/2026");
    EXPECT_EQ(w.txcalcProDias->text(), "11");
    EXPECT_EQ(w.txcalcProValor->text(), "R$ 13,58");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    w.txcalcProData->setFocus(Qt::TabFocusReason);
    processa();
    // Four digits are too few for a date. The box then goes back to the workstation's 12/03 and
    // not to the 16/03 accepted before, with the focus returned and the text selected, so that
    // typing replaces it.
    w.txcalcProData->setText("1603");
    w.txcalcProMora->setFocus(Qt::TabFocusReason);
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Data invalida, digite data com 8 dígitos");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Data");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
    EXPECT_EQ(w.txcalcProData->text(), "12032026");
    EXPECT_EQ(QApplication::focusWidget(), w.txcalcProData);
    EXPECT_EQ(w.txcalcProData->selectedText(), "12032026");
    EXPECT_EQ(w.txcalcProValor->text(), "R$ 0,00");
}

TEST_F(FrmTitulosTest, EscapeHidesAndUnloads) {
    frm_titulos& w = carrega();
    ativa(&w);
    // The key is sent to a box and not to the window, so this also covers Esc reaching the window
    // from a child that has no use for it.
    QTest::keyClick(w.txcalcJurosMora, Qt::Key_Escape);
    // Visibility is read before processa, since the window may be deleted while the queued events
    // run.
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_titulos>());
}

// Id 0 asks the user for a document through a modal picker. Cancelling it unloads the title
// window, even one that already showed a title; choosing a result loads that title into the
// existing window.
TEST_F(FrmTitulosTest, DocumentPickerLoadsTheChosenTitleOrUnloadsTheWindow) {
    carrega();
    // Scheduled before carrega(0), which does not return until the picker is closed.
    naJanelaModal([](QWidget* m) {
        auto* p = qobject_cast<frm_titulos_aux*>(m);
        ASSERT_NE(p, nullptr);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    carrega(0);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_titulos>());
    // The next opener gets an empty window.
    auto* nova = qobject_cast<frm_titulos*>(RegistroAlvos::janela(kAlvoFrmTitulos));
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(nova->DigitacaoCarregada, 0);
    EXPECT_EQ(nova->txdocto->text(), "");

    naJanelaModal([](QWidget* m) {
        auto* p = qobject_cast<frm_titulos_aux*>(m);
        ASSERT_NE(p, nullptr);
        p->txDocto->setText("NF-123/1");
        p->cmdProcura->click();
        QTest::keyClick(p->lsResultados, Qt::Key_Return);
    });
    carrega(0);
    EXPECT_TRUE(Janelas::carregada<frm_titulos>());
    // Read through the pointer taken before the pick, so it also proves that the choice filled
    // this window and not a second one.
    EXPECT_EQ(nova->DigitacaoCarregada, kTitulo);
    EXPECT_EQ(nova->txdocto->text(), "NF-123/1");
}

// An action is available only while the window it needs is registered. The title window works this
// out when it is shown or activated, so a target registered later has no effect until then.
TEST_F(FrmTitulosTest, OperationTitlesListAndActionMenuWaitForTheirWindows) {
    frm_titulos& w = carrega();
    ativa(&w);
    EXPECT_FALSE(w.CmdShowtit->isEnabled());
    EXPECT_FALSE(w.cmdinst->isEnabled());
    EXPECT_EQ(w.mnuTitulo->title(), "Titulo");
    EXPECT_EQ(w.mnuTitulo->defaultAction(), w.mnuAltera);
    EXPECT_FALSE(w.mnuAltera->isEnabled());

    QVariantList chamadas;
    QWidget lista;
    // Appending one list to another adds its elements, so a size of 1 below means a single
    // argument was received over the whole test, the operation id.
    RegistroAlvos::registrar("frm_resop_tits.Carrega_tits", [&](const QVariantList& a) { chamadas << a; });
    RegistroAlvos::registrarJanela("frm_resop_tits", [&] { return static_cast<QObject*>(&lista); });
    // Hidden and shown again to make the window look up the targets registered since it was
    // loaded.
    w.hide();
    ativa(&w);
    ASSERT_TRUE(w.CmdShowtit->isEnabled());
    bool modal = false;
    naJanelaModal([&](QWidget* m) {
        modal = m == &lista;
        // What a pick there does: load another title into this window, then hide.
        w.CarregaTit(outro("ESCOLHIDO", 10, QVariant()));
        m->hide();
    });
    w.CmdShowtit->click();
    EXPECT_TRUE(modal);
    ASSERT_EQ(chamadas.size(), 1);
    EXPECT_EQ(chamadas[0].toLongLong(), kOperacao);
    // The title window becomes active again when the list closes. The pick must survive that, and
    // not be replaced by the title shown before the list was opened.
    EXPECT_EQ(w.txdocto->text(), "ESCOLHIDO");
}

// The entries marked false are figures the window shows or simulates; editing them must not count
// as a change to the title.
TEST_F(FrmTitulosTest, EditingATitleFieldMarksItChangedOtherBoxesDoNot) {
    frm_titulos& w = carrega();
    ativa(&w);
    const QList<std::pair<QLineEdit*, bool>> caixas = {
        {w.txdocto, true},        {w.txvalor, true},          {w.txvencimento, true},  {w.txbanco, true},
        {w.txagencia, true},      {w.txcmp, true},            {w.txmora, true},        {w.txMoraValor, true},
        {w.txdesc_2, true},       {w.txcustodia, true},       {w.txcnpj_cpf, true},    {w.txsacado, true},
        {w.txemissao, true},      {w.txcep, true},            {w.txendereco_cob, true}, {w.txbairro, true},
        {w.txpraca_pagto, true},  {w.txuf, true},             {w.txobservacao, true},  {w.txnosso_numero, true},
        {w.txCNAB_obs, true},     {w.txcnc7, true},           {w.txTipoBaixa, false},  {w.txvencOrg, false},
        {w.txdtbaixa, false},     {w.txdtTransf, false},      {w.txcalcJurosDias, false}, {w.txcalcJurosMora, false},
        {w.txcalcProData, false}, {w.txcalcProDias, false},   {w.txcalcProMora, false}};
    for (const auto& [caixa, marca] : caixas) {
        // Reloaded for each box to bring the flag down again, otherwise the first marked box would
        // make the later expectations meaningless.
        w.CarregaTit(kTitulo);
        ASSERT_FALSE(w.Alterado);
        // The added digit guarantees a different text, since Qt signals no change when the same
        // text is set. setText emits textChanged but not textEdited, so the flag has to follow the
        // former. It also gets past read-only boxes and key filters.
        caixa->setText(caixa->text() + "1");
        EXPECT_EQ(w.Alterado, marca) << caixa->objectName().toStdString();
    }
    w.CarregaTit(kTitulo);
    // The loaded kind is the third entry, so index 1 is a real change of selection.
    w.txesp->setCurrentIndex(1);
    EXPECT_TRUE(w.Alterado) << "txesp";
    w.CarregaTit(kTitulo);
    w.ckBaixado->click();
    EXPECT_FALSE(w.Alterado) << "ckBaixado";
}

// Closing by Esc and by the window's own close must follow the same path: no question when nothing
// changed, "no" drops the edits, "cancel" keeps the window, and "yes" saves. The apostrophe in
// D'AGUA checks that the text is stored intact.
TEST_F(FrmTitulosTest, ClosingAsksOnlyWhenChangedAndFollowsTheAnswer) {
    struct Caso {
        const char* nome;
        bool edita;
        bool esc;
        Resposta resposta;
        bool pergunta, fica;
        QString gravado;
    };
    const QList<Caso> casos = {
        {"unchanged", false, false, Resposta::Yes, false, false, "NF-123/1"},
        {"no", true, false, Resposta::No, true, false, "NF-123/1"},
        {"cancel", true, false, Resposta::Cancel, true, true, "NF-123/1"},
        {"cancel after esc", true, true, Resposta::Cancel, true, true, "NF-123/1"},
        {"yes", true, false, Resposta::Yes, true, false, "D'AGUA"},
        {"yes after esc", true, true, Resposta::Yes, true, false, "D'AGUA"},
    };
    for (const Caso& c : casos) {
        // An earlier case may have saved its text, so the row is put back before the load.
        altera("docto = 'NF-123/1'", {});
        prompter_.mensagens.clear();
        prompter_.respostas.clear();
        // Queued for the unchanged case too, where nobody asks; the leftover answer is cleared at
        // the start of the next round.
        prompter_.respostas.enqueue(c.resposta);
        frm_titulos& w = carrega();
        ativa(&w);
        if (c.edita) w.txdocto->setText("D'AGUA");
        if (c.esc)
            QTest::keyClick(w.txsacado, Qt::Key_Escape);
        else
            w.close();
        processa();
        if (c.pergunta) {
            ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
            EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja Atualizar o título?");
            EXPECT_EQ(prompter_.mensagens[0].titulo, "Salvar");
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Pergunta);
            EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNoCancel);
        } else {
            EXPECT_TRUE(prompter_.mensagens.isEmpty()) << c.nome;
        }
        EXPECT_EQ(Janelas::carregada<frm_titulos>(), c.fica) << c.nome;
        if (c.fica) {
            EXPECT_TRUE(w.isVisible()) << c.nome;
            // A cancelled close leaves the edits pending, so the next attempt has to ask again.
            EXPECT_TRUE(w.Alterado) << c.nome;
            EXPECT_EQ(w.txdocto->text(), "D'AGUA") << c.nome;
            // Closing the question can activate the window again. A second round of events gives a
            // wrong reload the chance to show itself.
            processa();
            EXPECT_EQ(w.txdocto->text(), "D'AGUA") << c.nome << ": reloaded";
            // Unloads the window that "cancel" left open. The row is read after this, so the check
            // also shows that a forced unload writes nothing.
            Janelas::descarregarTodas();
        }
        EXPECT_EQ(db::escalar(strConn(), "SELECT docto FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toString(),
                  c.gravado)
            << c.nome;
    }
}

TEST_F(FrmTitulosTest, ANewDueDateOpensTheExtensionBeforeTheSaveWithTheEditsKept) {
    QWidget prorroga;
    QVariantList args;
    QString doctoNaChamada;
    RegistroAlvos::registrarJanela("frmProrroga", [&] { return static_cast<QObject*>(&prorroga); });
    RegistroAlvos::registrar("frmProrroga.Prorroga", [&](const QVariantList& a) {
        args = a;
        // Reading the row at the moment of the call fixes the order: the old document here means
        // the extension is prepared before the save.
        doctoNaChamada =
            db::escalar(strConn(), "SELECT docto FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toString();
    });
    frm_titulos& w = carrega();
    ativa(&w);
    w.txdocto->setText("EDITADO");
    w.txvencimento->setText("20/03/2026");
    bool modal = false;
    bool editsKept = false;
    naJanelaModal([&](QWidget* m) {
        modal = m == &prorroga;
        // Someone else changes the title meanwhile; the window becomes active again
        // while the extension is still being closed: its boxes keep the edits.
        altera("docto = 'OUTRO'", {});
        // The extension is hidden before the title window is activated, because a modal window
        // blocks input to the others. The reload on activation must be held back during the save,
        // or it would bring in "OUTRO" and lose the edits about to be written.
        m->hide();
        ativa(&w);
        editsKept = w.txdocto->text() == "EDITADO" && w.txvencimento->text() == "20/03/2026";
    });
    // No answer is queued in this test, so the expectations rest on the prompter's answer to an
    // empty queue letting the save go on.
    w.close();
    processa();
    EXPECT_TRUE(modal);
    EXPECT_TRUE(editsKept);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0].toLongLong(), kTitulo);
    EXPECT_EQ(args[1].toDate(), QDate(2026, 3, 20));
    EXPECT_EQ(doctoNaChamada, "NF-123/1");
    // "EDITADO" has overwritten the "OUTRO" written meanwhile, so the save takes the boxes as they
    // stand and does not stop for a change made elsewhere to the same field.
    EXPECT_EQ(db::escalar(strConn(), "SELECT CONCAT(docto, '|', vencimento) FROM digitacao WHERE digitacao_id = ?",
                          {kTitulo})
                  .toString(),
              "EDITADO|2026-03-05");
    EXPECT_FALSE(Janelas::carregada<frm_titulos>());

    // The same due date: no extension.
    args.clear();
    // The first window was unloaded, so this is a new one with its own loaded due date, still
    // 05/03; leaving that box alone must not call the extension.
    frm_titulos& w2 = carrega();
    ativa(&w2);
    w2.txdocto->setText("DE NOVO");
    w2.close();
    processa();
    EXPECT_TRUE(args.isEmpty());
}

// A value, rate or discount that is no number is refused; the window stays with its edits.
// A box that is no number, or a figure no title can have, refuses the save by name; the
// window keeps what was typed.
TEST_F(FrmTitulosTest, ANumberBoxThatIsNoNumberRefusesTheSave) {
    // The operation is opened so that the value is an editable field and goes through the check.
    altera("fechado = 0", {});
    const QString naoNumero = QStringLiteral("O campo \"%1\" não contém um número.");
    // Boxes are given as pointers to members because the window is unloaded after each case, which
    // would leave widget pointers dangling. An empty value is refused like "abc" and not read as
    // zero; the discount of 2.000,00 is a proper number but exceeds the value of 1.234,56.
    const struct {
        QLineEdit* frm_titulos::*caixa;
        const char* texto;
        QString mensagem;
    } casos[] = {
        {&frm_titulos::txvalor, "abc", naoNumero.arg("Valor")},
        {&frm_titulos::txvalor, "", naoNumero.arg("Valor")},
        {&frm_titulos::txmora, "2,5,1", naoNumero.arg("Mora %")},
        {&frm_titulos::txdesc_2, "-", naoNumero.arg("Desc ($)")},
        {&frm_titulos::txvalor, "R$ -5,00", "O valor de Valor deve ser maior que zero: \"R$ -5,00\"."},
        {&frm_titulos::txdesc_2, "2.000,00", "O valor de Desc ($) não pode ser maior que o Valor: \"2.000,00\"."},
        {&frm_titulos::txmora, "-1", "O valor de Mora % não pode ser negativo: \"-1\"."},
        {&frm_titulos::txemissao, "01/01/1800", "A data de Emissão não pode ser anterior a 1900: \"01/01/1800\"."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        frm_titulos& w = carrega();
        ativa(&w);
        w.txdocto->setText("EDITADO");
        (w.*c.caixa)->setText(QString::fromUtf8(c.texto));
        w.close();
        processa();
        // The save question comes first and the refusal second, hence index 1 below.
        ASSERT_EQ(prompter_.mensagens.size(), 2);
        EXPECT_EQ(prompter_.mensagens[1].texto, c.mensagem);
        EXPECT_TRUE(Janelas::carregada<frm_titulos>());
        EXPECT_EQ(w.txdocto->text(), "EDITADO");
        // One bad box stops the whole save: the valid edit to the document is not written either.
        EXPECT_EQ(db::escalar(strConn(), "SELECT docto FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toString(),
                  "NF-123/1");
        Janelas::descarregarTodas();
        processa();
    }
}

// The window was loaded while the operation was open; another workstation closed it.
TEST_F(FrmTitulosTest, AValueTypedAfterTheOperationClosedElsewhereIsNotWritten) {
    altera("fechado = 0", {});
    frm_titulos& w = carrega();
    ativa(&w);
    // Confirms that the window loaded the operation as open; otherwise the value would be withheld
    // for a different reason.
    ASSERT_FALSE(w.txvalor->isReadOnly());
    w.txvalor->setText("R$ 9.999,00");
    w.txdocto->setText("EDITADO");
    altera("fechado = 1", {});
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    w.close();
    processa();
    // The save looks at the operation's state again when it writes. It leaves out the value alone
    // and still stores the document, so the other edits are not lost.
    EXPECT_EQ(db::escalar(strConn(), "SELECT CONCAT(docto, '|', valor) FROM digitacao WHERE digitacao_id = ?",
                          {kTitulo})
                  .toString(),
              "EDITADO|1234.5600");
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto,
              "A operação deste título foi fechada em outra estação: o valor não foi alterado.");
    // Still open: the value is written.
    altera("fechado = 0", {});
    frm_titulos& w2 = carrega();
    ativa(&w2);
    w2.txvalor->setText("R$ 9.999,00");
    prompter_.respostas.enqueue(Resposta::Yes);
    w2.close();
    processa();
    // Compared as a number, since the column returns its own count of decimals, as in 1234.5600
    // above.
    EXPECT_DOUBLE_EQ(db::escalar(strConn(), "SELECT valor FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toDouble(),
                     9999);
}

// A settled title's discount and value are fixed in the window, with its operation closed
// or open; loaded open and settled elsewhere since, the typed figures are not written and
// one message says so.
TEST_F(FrmTitulosTest, TheDiscountAndValueOfASettledTitleAreNotChanged) {
    // The wording depends on what could be edited: with the operation closed the value was
    // read-only from the start, so the message speaks of the discount alone.
    const struct {
        int fechado;
        const char* mensagem;
    } casos[] = {
        {1, "Este título foi baixado em outra estação: o desconto não foi alterado."},
        {0, "Este título foi baixado em outra estação: o valor e o desconto não foram alterados."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.fechado);
        // Puts back the figures and the document as well, because the previous case saved
        // "EDITADO".
        altera("fechado = ?, baixado = 1, valor = 1234.56, desconto = 12.5, docto = 'NF-123/1'", {c.fechado});
        {
            frm_titulos& w = carrega();
            EXPECT_TRUE(w.txdesc_2->isReadOnly());
            EXPECT_TRUE(w.txvalor->isReadOnly());
        }
        // The read-only state was worked out at load time for a settled title, so the window is
        // dropped and the next part starts from a fresh one.
        Janelas::descarregarTodas();
        processa();

        altera("baixado = 0", {});
        frm_titulos& w = carrega();
        ativa(&w);
        ASSERT_FALSE(w.txdesc_2->isReadOnly());
        EXPECT_EQ(w.txvalor->isReadOnly(), c.fechado == 1);
        // 500 stays below both the stored value of 1.234,56 and the typed 1.000,00, so the check
        // of discount against value cannot be what refuses it.
        w.txdesc_2->setText("500");
        if (!c.fechado) w.txvalor->setText("R$ 1.000,00");
        w.txdocto->setText("EDITADO");
        // Settled after the load and without activating the window, so the boxes stay editable and
        // the save itself has to notice.
        altera("baixado = 1", {});
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        w.close();
        processa();
        EXPECT_EQ(db::escalar(strConn(),
                              "SELECT CONCAT(docto, '|', valor, '|', desconto) FROM digitacao WHERE digitacao_id = ?",
                              {kTitulo})
                      .toString(),
                  "EDITADO|1234.5600|12.5000");
        ASSERT_EQ(prompter_.mensagens.size(), 2);
        EXPECT_EQ(prompter_.mensagens[1].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Exclamacao);
        Janelas::descarregarTodas();
        processa();
    }
}

TEST_F(FrmTitulosTest, AFailedSaveShowsTheErrorAndKeepsTheEdits) {
    frm_titulos& w = carrega();
    ativa(&w);
    w.txdocto->setText("EDITADO");
    w.txuf->setText("SPX");  // too long for its column
    // The close is given up when the save fails. The flag stays up with the edits, so that closing
    // again asks again instead of dropping them.
    w.close();
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Erro");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_TRUE(Janelas::carregada<frm_titulos>());
    EXPECT_EQ(w.txdocto->text(), "EDITADO");
    EXPECT_TRUE(w.Alterado);
    // The document was a valid edit, yet it is not stored: the failure leaves the row as it was.
    EXPECT_EQ(db::escalar(strConn(), "SELECT docto FROM digitacao WHERE digitacao_id = ?", {kTitulo}).toString(),
              "NF-123/1");
}

TEST_F(FrmTitulosTest, ActionItemsCallTheirTargetsWithTheTitle) {
    // The drawee's id is read from the database rather than written into the table, since the risk
    // window is given the id and not the document number.
    const QString delta = db::escalar(strConn(), "SELECT sacados_id FROM sacados WHERE cnpj_cpf = ?", {kDelta}).toString();
    // Describes what one menu item should do: the window it opens, the method it calls, the
    // arguments as text, and whether the window is shown modally.
    struct Caso {
        QAction* frm_titulos::*item;
        const char* janela;
        const char* metodo;
        QStringList args;
        bool modal;
    };
    const QString id = QString::number(kTitulo);
    // The operation transfer passes no arguments: it writes the operation number into a box of the
    // target window and then calls its search. The extension gets the workstation's date, 12/03,
    // as the proposed date.
    const QList<Caso> casos = {
        // An invoice is the third entry of the settlement window's kind list.
        {&frm_titulos::mnuBaixar, "frm_tit_baixas", "frm_tit_baixas.CarregaTitulo", {id, "2"}, false},
        {&frm_titulos::mnutranf, "frm_transferir", "frm_transferir.CarregaTitulo", {id}, false},
        {&frm_titulos::mnutranfop, "frm_transferir", "frm_transferir.cmdBusca_Click", {}, false},
        {&frm_titulos::mnuprorroga, "frmProrroga", "frmProrroga.Prorroga", {id, "2026-03-12"}, true},
        {&frm_titulos::mnuportestar, "frm_protesto", "frm_protesto.CarregaDados", {id}, false},
        {&frm_titulos::mnurecompra, "frmRecompra", "frmRecompra.CarregaTit", {id}, false},
        {&frm_titulos::mnuchdevolv, "frm_devolvido", "frm_devolvido.CarregaCheque", {id}, false},
        {&frm_titulos::mnuestornar, "frm_estorno", "frm_estorno.Carregadoc", {id}, false},
        {&frm_titulos::mnuriscoclie, "frmRiscoCliente", "frmRiscoCliente.CarregaCNPJCliente", {"2"}, false},
        {&frm_titulos::mnuriscosacado, "frmRiscoSacado", "frmRiscoSacado.CarregaCNPJCliente", {delta}, false},
    };
    frm_titulos& w = carrega();
    ativa(&w);
    // None of the target windows is registered yet, so these items must be off.
    for (const Caso& c : casos) EXPECT_FALSE((w.*c.item)->isEnabled()) << c.metodo;

    std::map<QString, std::unique_ptr<QWidget>> janelas;
    QString chamado;
    QStringList recebidos;
    QList<int> tipos;
    bool visivelNaChamada = false;
    QLineEdit* txOperacao = nullptr;
    for (const Caso& c : casos) {
        // Two items share frm_transferir, so the window is created and registered on its first
        // appearance and reused on the second.
        auto& j = janelas[c.janela];
        if (!j) {
            j = std::make_unique<QWidget>();
            RegistroAlvos::registrarJanela(c.janela, [p = j.get()] { return static_cast<QObject*>(p); });
        }
        QWidget* janela = j.get();
        // The window pointer and the method name are copied because they change with each turn of
        // the loop; the recording variables are taken by reference because the test reads them
        // afterwards.
        RegistroAlvos::registrar(c.metodo, [&, janela, m = QString(c.metodo)](const QVariantList& a) {
            chamado = m;
            recebidos.clear();
            tipos.clear();
            for (const QVariant& v : a) {
                recebidos << v.toString();
                // The type is kept beside the text, since a number and a string holding the same
                // digits would look alike in recebidos.
                tipos << v.metaType().id();
            }
            visivelNaChamada = janela->isVisible();
        });
    }
    // The item finds this box by its object name inside the target window, so the name has to
    // match exactly. The parent widget owns it.
    txOperacao = new QLineEdit(janelas["frm_transferir"].get());
    txOperacao->setObjectName("txOperacao");
    // A new activation is needed for the items to notice the targets just registered.
    w.hide();
    ativa(&w);
    EXPECT_TRUE(w.cmdinst->isEnabled());
    // Stays off even with the other targets present, although it is the menu's default action.
    EXPECT_FALSE(w.mnuAltera->isEnabled());

    for (const Caso& c : casos) {
        QAction* item = w.*c.item;
        ASSERT_TRUE(item->isEnabled()) << c.metodo;
        chamado.clear();
        // Everything is hidden first, so a window found visible afterwards was shown by this item
        // and not by an earlier one.
        for (auto& [nome, j] : janelas) j->hide();
        bool modal = false;
        // The hook is set only for the modal item. For the others its timer would fire with no
        // modal window open and fail.
        if (c.modal) naJanelaModal([&](QWidget* m) {
            modal = m == janelas[c.janela].get();
            m->hide();
        });
        item->trigger();
        processa();
        EXPECT_EQ(chamado, c.metodo);
        EXPECT_EQ(recebidos, c.args) << c.metodo;
        // Shown before the call, except the extension window, prepared and then shown modally.
        EXPECT_EQ(visivelNaChamada, !c.modal) << c.metodo;
        EXPECT_EQ(modal, c.modal) << c.metodo;
        if (!c.modal) {
            EXPECT_TRUE(janelas[c.janela]->isVisible()) << c.metodo;
        }
    }
    // Read after the loop: the operation transfer left the operation's number here before it
    // called the search.
    EXPECT_EQ(txOperacao->text(), "501");
    // The protest window takes the id as text.
    w.mnuportestar->trigger();
    EXPECT_EQ(tipos, QList<int>({QMetaType::QString}));

    // A title whose document has no drawee: the panel opens, nothing is loaded.
    altera("cnpj_cpf = ?", {111111111111LL});
    chamado.clear();
    janelas["frmRiscoSacado"]->hide();
    w.mnuriscosacado->trigger();
    EXPECT_TRUE(janelas["frmRiscoSacado"]->isVisible());
    EXPECT_EQ(chamado, "");
    Janelas::descarregarTodas();
}

TEST_F(FrmTitulosTest, BoxKeyFilters) {
    frm_titulos& w = carrega();
    ativa(&w);
    // Holds the box, the keys typed and what must remain. The agency lets hyphen and comma through
    // but not the full stop; rate and discount take digits and a comma, so "1.0,5" ends as "10,5"
    // and the thousands point is lost. Name and document take whatever is typed here.
    const QList<std::tuple<QLineEdit*, QString, QString>> casos = {
        {w.txbanco, "1a,2-", "12"},          {w.txcep, "01.3x", "013"},         {w.txvencimento, "1/2a", "12"},
        {w.txagencia, "1a,2-.", "1,2-"},     {w.txmora, "2,5.x", "2,5"},        {w.txdesc_2, "1.0,5", "10,5"},
        {w.txsacado, "Ab 1,.-", "Ab 1,.-"},  {w.txdocto, "A'1/.", "A'1/."},
    };
    for (const auto& [caixa, digitado, esperado] : casos) {
        caixa->clear();
        caixa->setFocus();
        // The filter works on key presses, so the text has to be typed; setText would go round it.
        QTest::keyClicks(caixa, digitado);
        EXPECT_EQ(caixa->text(), esperado) << caixa->objectName().toStdString();
    }
}

TEST_F(FrmTitulosTest, LeavingKindDocumentAndDateBoxes) {
    frm_titulos& w = carrega();
    ativa(&w);
    // Kind: a cheque goes to the bank, any other kind to the rate.
    const QList<std::pair<QString, QWidget*>> especies = {{"C", w.txbanco}, {"D", w.txmora}, {"O", w.txmora}};
    for (const auto& [texto, destino] : especies) {
        w.txesp->setFocus();
        w.txesp->setCurrentIndex(w.txesp->findText(texto));
        // The focus is sent to the remarks box on purpose: leaving the kind must then redirect it,
        // so a wrong result would be the box asked for here.
        w.txobservacao->setFocus();
        processa();
        EXPECT_EQ(QApplication::focusWidget(), destino) << texto.toStdString();
    }

    // Document: invalid ones are refused with the focus back; a known drawee fills its boxes.
    for (const QString& doc : {QString(), QString("123"), QString("13579246000100")}) {
        prompter_.mensagens.clear();
        w.txcnpj_cpf->setFocus();
        w.txcnpj_cpf->setText(doc);
        w.txobservacao->setFocus();
        processa();
        ASSERT_EQ(prompter_.mensagens.size(), 1) << doc.toStdString();
        EXPECT_EQ(prompter_.mensagens[0].texto, "CPF ou CNPJ inválido");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção!");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(QApplication::focusWidget(), w.txcnpj_cpf);
    }
    prompter_.mensagens.clear();
    // Overwritten first, so the old texts can come back only from the drawee lookup.
    w.txsacado->setText("OUTRO");
    w.txuf->setText("RJ");
    w.txcnpj_cpf->setText("13579246000101");
    w.txobservacao->setFocus();
    processa();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(w.txsacado->text(), "MERCADO DELTA LTDA");
    EXPECT_EQ(w.txuf->text(), "SP");
    EXPECT_EQ(w.txcep->text(), "01305000");
    // After a valid document the focus moves on to the account and not to the box that asked for
    // it.
    EXPECT_EQ(QApplication::focusWidget(), w.cbconta_id);

    // Dates: moved to a business day on leaving (14/03/2026 is a Saturday).
    const QList<std::pair<QLineEdit*, QString>> datas = {{w.txvencimento, "16/03/2026"}, {w.txemissao, "16/03/2026"}};
    for (const auto& [caixa, esperado] : datas) {
        caixa->setFocus();
        // Eight digits without slashes is the form a user can type, since the key filter stops the
        // slash. Leaving the box parses them, moves the Saturday on by two days and puts the
        // slashes in.
        caixa->setText("14032026");
        w.txobservacao->setFocus();
        processa();
        EXPECT_EQ(caixa->text(), esperado) << caixa->objectName().toStdString();
    }
    w.txvencimento->setFocus();
    // An empty date is left empty on leaving, rather than being filled with some default.
    w.txvencimento->clear();
    w.txobservacao->setFocus();
    EXPECT_EQ(w.txvencimento->text(), "");
    Janelas::descarregarTodas();
}

TEST_F(FrmTitulosTest, PostalCodeLookupOnLeavingTheBox) {
    frm_titulos& w = carrega();
    ativa(&w);
    struct Caso {
        const char* nome;
        QString endereco, cep;
        Resposta resposta;
        bool pergunta;
        QWidget* foco;       // nullptr: wherever the user went
        QString enderecoDepois, ufDepois;
    };
    // The lookup asks only when the address is empty and the code is complete and known. The table
    // runs from the reasons not to ask, through a refusal that changes nothing, to the confirmed
    // case, whose address keeps the comma and two trailing spaces that follow the street.
    const QList<Caso> casos = {
        {"address already typed", "RUA X", "01310100", Resposta::Yes, false, w.txendereco_cob, "RUA X", "RJ"},
        {"unknown code", "", "99999999", Resposta::Yes, false, w.txendereco_cob, "", "RJ"},
        {"short code", "", "0131010", Resposta::Yes, false, nullptr, "", "RJ"},
        {"not confirmed", "", "13010111", Resposta::No, true, nullptr, "", "RJ"},
        {"confirmed", "", "13010111", Resposta::Yes, true, w.txobservacao, "Rua Barão de Jaguara,  ", "SP"},
    };
    for (const Caso& c : casos) {
        prompter_.mensagens.clear();
        prompter_.respostas.clear();
        prompter_.respostas.enqueue(c.resposta);
        // A state that differs from the found "SP" shows whether the lookup filled the boxes. The
        // address is set before the code box is left because its being empty decides whether the
        // question comes.
        w.txuf->setText("RJ");
        w.txendereco_cob->setText(c.endereco);
        w.txcep->setFocus();
        w.txcep->setText(c.cep);
        w.txnosso_numero->setFocus();
        processa();
        EXPECT_EQ(prompter_.mensagens.size(), c.pergunta ? 1 : 0) << c.nome;
        if (c.pergunta) {
            EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith("Confirma Endereço?")) << c.nome;
        }
        // A null focus in the table means no redirection: the cursor stays in the box the test
        // moved to.
        EXPECT_EQ(QApplication::focusWidget(), c.foco ? c.foco : static_cast<QWidget*>(w.txnosso_numero)) << c.nome;
        EXPECT_EQ(w.txendereco_cob->text(), c.enderecoDepois) << c.nome;
        EXPECT_EQ(w.txcep->text(), c.cep) << c.nome;
        EXPECT_EQ(w.txuf->text(), c.ufDepois) << c.nome;
    }
    // Relies on the confirmed case being the last in the table, as no later round overwrites the
    // city.
    EXPECT_EQ(w.txpraca_pagto->text(), "Campinas");
    Janelas::descarregarTodas();
}

// "Baixar" opens the settlement window on the title, whatever its kind.
TEST_F(FrmTitulosTest, BaixarListsTheTitleOfEveryKind) {
    InstalaBaixa();
    const struct {
        int esp;
        const char* lista;  // the settlement window's kind list entry it selects
    } casos[] = {{2, "Duplicatas"}, {1, "Cheques"}, {3, "Notas"}, {4, "Outras"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lista);
        altera("esp = ?", {c.esp});
        frm_titulos& w = carrega();
        ativa(&w);
        ASSERT_TRUE(w.mnuBaixar->isEnabled());
        w.mnuBaixar->trigger();
        auto& b = Janelas::obter<frm_tit_baixas>();
        processa();
        // Exactly one row means that the settlement window was set to the title's own kind and
        // then found it. With the wrong kind its list would miss this title.
        ASSERT_EQ(b.vg1->rowCount(), 1);
        EXPECT_EQ(b.vg1->item(0, 1)->text(), "NF-123/1");
        // The id is kept as user data in the first cell, which ties the row to the title itself
        // and not merely to a document number that looks the same.
        EXPECT_EQ(b.vg1->item(0, 0)->data(Qt::UserRole).toLongLong(), kTitulo);
        // The settlement window is dropped so that the next kind starts with a new one and cannot
        // pass on the row listed before.
        Janelas::descarregar<frm_tit_baixas>();
        processa();
    }
}

}  // namespace
