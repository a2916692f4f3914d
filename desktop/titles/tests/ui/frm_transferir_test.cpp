// The transfer window: its load-time state and menu target, the search by its boxes,
// marking and the total, the transfer (to an account, back to none, refused, failing),
// header-click sorting, the boxes' keys and the print call.
#include "frm_transferir.h"

#include "../transferencia_teste.h"
#include "alvos.h"
#include "instala_transferencia.h"
#include "janelas.h"
#include "menu.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Drives the transfer window as a user would, with simulated clicks and keys, and checks both the
// widgets and the rows left in the test database. Each test starts from an unloaded window and a
// fresh target registry, opens the window through its registered target and usually fills the list
// with a search. The order of the list then matters, because rows are clicked by position.
// Questions and messages go through prompter_, so an answer has to be queued before the click that
// raises the question.
const QString kAlvoFrmTransferir = QStringLiteral("frm_transferir");
// The name the print command calls. Nothing is registered under it by the fixture, so a test that
// wants a report has to register its own.
const QString kRelatorioFrmTransferir = QStringLiteral("frmRelatorioHTML.Relatorio_transferir_titulos_vencimento");

// The database, the prompter and the title constants come from the base fixture; this class adds
// the window's life cycle and the mouse and keyboard helpers. The helpers are static and work on
// the window passed to them, so they keep no state between calls.
class FrmTransferirTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before going on without a database.
        if (HasFatalFailure()) return;
        // Windows and targets are global to the process. Anything an earlier test left is dropped
        // before the targets are installed again.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTransferencia();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Unloading may leave deletions queued. They are run here, while the registry and the base
        // fixture still exist.
        processa();
        RegistroAlvos::limpar();
        TransferenciaBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        // processEvents alone does not reliably deliver deferred deletes outside a running event
        // loop, so they are sent by type. The passes around it handle what was queued before and
        // what the deletions themselves queue.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // As the menu item does it: the window loaded through its target, then shown.
    static frm_transferir& abre() {
        auto* w = qobject_cast<frm_transferir*>(RegistroAlvos::janela(kAlvoFrmTransferir));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        // Focus changes, key handling and shortcuts depend on the window being active, so every
        // test waits for that before it types or clicks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    static void foco(QWidget* para) {
        // The focus really moves, so the box that loses it runs its own leave handling, as it does
        // with the Tab key.
        para->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    static QList<qint64> chaves(const frm_transferir& w) {
        QList<qint64> r;
        // Keys are read in display order through chaveLinha, so one comparison checks both which
        // titles were found and how they are ordered.
        for (int i = 0; i < w.vg1->rowCount(); ++i) r << w.chaveLinha(i);
        return r;
    }
    static QStringList coluna(const frm_transferir& w, int c) {
        QStringList r;
        for (int i = 0; i < w.vg1->rowCount(); ++i) r << w.vg1->item(i, c)->text();
        return r;
    }
    static void duploClique(frm_transferir& w, int linha, int col) {
        // Cell coordinates are relative to the viewport, not to the table with its headers, so the
        // clicks below go to the viewport.
        const QPoint p = w.vg1->visualRect(w.vg1->model()->index(linha, col)).center();
        // What the mouse sends: a click, then the second press as a double-click.
        QTest::mouseClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(w.vg1->viewport(), Qt::LeftButton, {}, p);
    }
    static void cliqueCabecalho(frm_transferir& w, int col) {
        QHeaderView* h = w.vg1->horizontalHeader();
        // The middle of the section is used because a press near its edge would grab the resize
        // handle instead of sorting. sectionViewportPosition already allows for horizontal
        // scrolling.
        const int x = h->sectionViewportPosition(col) + h->sectionSize(col) / 2;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
    }
    static void escolheConta(frm_transferir& w, qint64 conta) {
        // The account is found by the id kept as item data, not by position. An id that is not in
        // the list gives -1, which leaves no account selected.
        w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(conta)));
    }
    static QStringList textos(const QComboBox* c) {
        QStringList r;
        // Text and data are joined, as in "Cheques=3", so a caption paired with the wrong code
        // fails the comparison.
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i) + "=" + c->itemData(i).toString();
        return r;
    }
};

TEST_F(FrmTransferirTest, CarregaSemBuscarPeloMenu) {
    // The menu item is enabled through the registered target; the end of this test clears the
    // registry and expects it disabled.
    EXPECT_TRUE(ItemHabilitado("mnuTransf"));
    frm_transferir& w = abre();
    EXPECT_EQ(w.windowTitle(), "Transferir");
    EXPECT_EQ(textos(w.cbTipoDoc),
              (QStringList{"Todos=1", "Duplicatas=2", "Cheques=3", "Notas=4", "Outras=5", "Duplicatas e Cheques=6",
                           "Duplicatas e Notas=7", "Cheques e Notas=8"}));
    EXPECT_EQ(textos(w.txValorTipo), (QStringList{"Maior a=1", "Menor a=2", "Igual a=3"}));
    EXPECT_EQ(textos(w.cbCliente),
              (QStringList{"Todos=0", "CLIENTE DE CÓDIGO GRANDE=3000000000", "COMERCIAL ALFA LTDA=1",
                           "DISTRIBUIDORA BETA S/A=2", "INDUSTRIA GAMA LTDA=4", "JOAO DA SILVA=3"}));
    EXPECT_EQ(textos(w.cmbContas), (QStringList{"Orfanato=0", "Banco do Brasil=3", "Banco Itaú Ag: 0123 C/C: 45678-9=2",
                                                "Caixa Geral=1"}));
    for (QComboBox* c : {w.cbTipoDoc, w.txValorTipo, w.cbCliente}) EXPECT_EQ(c->currentIndex(), 0);
    // No account is preselected. Index -1 differs from "Orfanato", which is a real choice with the
    // value 0.
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    EXPECT_EQ(w.txValor->text(), "R$ 0,00");
    EXPECT_TRUE(w.ckfechado->isChecked());
    EXPECT_TRUE(w.ckOrfaos->isChecked());
    for (QLineEdit* e : {w.txData_Incial, w.txData_final, w.txOperacao, w.txdigitacao_id, w.TxOperacao_data_2_ini,
                         w.TxOperacao_data_2_fim, w.txData_tr_ini, w.txData_tr_fim})
        EXPECT_EQ(e->text(), QString()) << e->objectName().toStdString();
    QStringList cabecalhos;
    for (int i = 0; i < w.vg1->columnCount(); ++i) cabecalhos << w.vg1->horizontalHeaderItem(i)->text();
    EXPECT_EQ(cabecalhos, (QStringList{"Transf", "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", "Conta",
                                       "Observações"}));
    EXPECT_EQ(w.cmdBusca->text(), "Buscar Títulos");
    EXPECT_EQ(w.cmdTranf->text(), "Transferir Marcados");
    EXPECT_EQ(w.mnuprint->text(), "Imprimir");
    EXPECT_EQ(w.mnuprint->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_EQ(w.vg1->rowCount(), 0);  // no search until asked
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    RegistroAlvos::limpar();
    EXPECT_FALSE(ItemHabilitado("mnuTransf"));
}

TEST_F(FrmTransferirTest, BuscaPelasCaixasETotalDosMarcados) {
    frm_transferir& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    // The order is by due date: NF-3 on 20/03, CH-2 and DUP-1 both on 10/04, CH-10 on 01/07. Row
    // numbers in the later clicks rely on it.
    EXPECT_EQ(chaves(w), (QList<qint64>{kNf3, kCh2, kDup1, kCh10}));
    EXPECT_EQ(coluna(w, 0), (QStringList{"Sim", "Sim", "Sim", "Sim"}));
    QStringList primeira;
    for (int c = 0; c < w.vg1->columnCount(); ++c) primeira << w.vg1->item(0, c)->text();
    EXPECT_EQ(primeira, (QStringList{"Sim", "NF-3", "R$ 1.500,00", "20/03/2026", "N", "COMERCIAL ALFA LTDA",
                                     "MARIA OLIVEIRA", "Órfão", ""}));
    // The four amounts are 1.500,00 + 300,00 + 1.500,00 + 900,00 = 4.200,00.
    EXPECT_EQ(w.lbTot->text(), "4 Títulos, Valor Total de: R$ 4.200,00");

    // Double-clicks on the mark toggle it; elsewhere they do nothing.
    const struct {
        // The steps build on each other: each expected state starts from the marks the step before
        // left. The first takes CH-2 off, 4.200 - 300 = 3.900, and the fourth puts it back, 2.400
        // + 300 = 2.700. With nothing marked the count is blank rather than 0, so the text begins
        // with a space.
        int linha, coluna;
        QStringList marcas;
        const char* total;
    } cliques[] = {
        {1, 0, {"Sim", "Não", "Sim", "Sim"}, "3 Títulos, Valor Total de: R$ 3.900,00"},
        {2, 2, {"Sim", "Não", "Sim", "Sim"}, "3 Títulos, Valor Total de: R$ 3.900,00"},
        {0, 0, {"Não", "Não", "Sim", "Sim"}, "2 Títulos, Valor Total de: R$ 2.400,00"},
        {1, 0, {"Não", "Sim", "Sim", "Sim"}, "3 Títulos, Valor Total de: R$ 2.700,00"},
        {2, 0, {"Não", "Sim", "Não", "Sim"}, "2 Títulos, Valor Total de: R$ 1.200,00"},
        {1, 0, {"Não", "Não", "Não", "Sim"}, "1 Títulos, Valor Total de: R$ 900,00"},
        {3, 0, {"Não", "Não", "Não", "Não"}, " Títulos, Valor Total de: R$ 0,00"},
    };
    for (const auto& c : cliques) {
        SCOPED_TRACE(QString("%1,%2").arg(c.linha).arg(c.coluna).toStdString());
        duploClique(w, c.linha, c.coluna);
        EXPECT_EQ(coluna(w, 0), c.marcas);
        EXPECT_EQ(w.lbTot->text(), QString::fromUtf8(c.total));
    }

    // Every search marks all lines again; boxes filled as the user does it.
    w.cbTipoDoc->setCurrentIndex(w.cbTipoDoc->findText("Duplicatas e Cheques"));
    w.txData_final->setText("30/04/2026");
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    // NF-3 drops out by its kind and CH-10 by its due date of 01/07. The empty start date sets no
    // lower limit.
    EXPECT_EQ(chaves(w), (QList<qint64>{kCh2, kDup1}));
    EXPECT_EQ(coluna(w, 0), (QStringList{"Sim", "Sim"}));
    EXPECT_EQ(w.lbTot->text(), "2 Títulos, Valor Total de: R$ 1.800,00");

    w.cbTipoDoc->setCurrentIndex(0);
    w.txData_final->clear();
    // While this box is checked only titles without an account are listed. The title expected next
    // belongs to "Banco do Brasil", so it could not appear otherwise.
    w.ckOrfaos->setChecked(false);
    w.cbCliente->setCurrentIndex(w.cbCliente->findText("CLIENTE DE CÓDIGO GRANDE"));
    w.txValorTipo->setCurrentIndex(w.txValorTipo->findText("Igual a"));
    // A bare "80" is enough for the search; the value does not need the "R$" form the box starts
    // with.
    w.txValor->setText("80");
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    EXPECT_EQ(chaves(w), (QList<qint64>{kGrande9}));
    EXPECT_EQ(w.vg1->item(0, 7)->text(), "Banco do Brasil");

    // An empty result.
    w.txValor->setText("81");
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbTot->text(), " Títulos, Valor Total de: R$ 0,00");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmTransferirTest, CarregaTituloEOperacaoInteira) {
    frm_transferir& w = abre();
    // Every box filled here would keep the title out or narrow the search, so finding it later
    // proves that CarregaTitulo resets them. The comparison box is the one it leaves alone.
    w.txData_Incial->setText("01/01/2027");
    w.txOperacao->setText("99");
    w.txValor->setText("5000");
    w.cbTipoDoc->setCurrentIndex(3);
    w.cbCliente->setCurrentIndex(2);
    w.txValorTipo->setCurrentIndex(1);
    // "Menor a" stays, now against R$ 0,00: the title's 50,00 is too much.
    ASSERT_TRUE(RegistroAlvos::chamar(kAlvoFrmTransferir + ".CarregaTitulo", {QVariant::fromValue<qlonglong>(kOut4)}));
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.txValorTipo->currentText(), "Menor a");
    // Back to "Maior a", which against R$ 0,00 lets the 50,00 through. The operation is filled in
    // again to show that it is cleared on each call.
    w.txValorTipo->setCurrentIndex(0);
    w.txOperacao->setText("99");
    ASSERT_TRUE(RegistroAlvos::chamar(kAlvoFrmTransferir + ".CarregaTitulo", {QVariant::fromValue<qlonglong>(kOut4)}));
    EXPECT_EQ(chaves(w), (QList<qint64>{kOut4}));
    EXPECT_EQ(w.vg1->item(0, 7)->text(), "Banco Itaú");
    EXPECT_EQ(w.txdigitacao_id->text(), "104");
    EXPECT_FALSE(w.ckOrfaos->isChecked());
    EXPECT_EQ(w.txData_Incial->text(), QString());
    EXPECT_EQ(w.txOperacao->text(), QString());
    EXPECT_EQ(w.txValor->text(), "R$ 0,00");
    EXPECT_EQ(w.cbTipoDoc->currentText(), "Todos");
    EXPECT_EQ(w.cbCliente->currentText(), "Todos");
    // The focus lands on the account box, since choosing the account is the next step once the
    // title is loaded.
    EXPECT_EQ(QApplication::focusWidget(), w.cmbContas);

    // A title of an open operation is not found while "Operações Fechadas" is checked.
    w.CarregaTitulo(kCh5);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    // CarregaTitulo does not touch this box: it stays unchecked through the next calls, which is
    // why the same title is now found.
    w.ckfechado->setChecked(false);
    w.CarregaTitulo(kCh5);
    EXPECT_EQ(chaves(w), (QList<qint64>{kCh5}));
    // This title stays out even with both check boxes off, so no setting of them brings it into
    // the list.
    w.CarregaTitulo(kBaixado6);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    w.CarregaTitulo(kGrande9);
    EXPECT_EQ(chaves(w), (QList<qint64>{kGrande9}));

    // The title window's "Transferir toda Operação": the operation, then the search.
    w.txdigitacao_id->clear();
    w.ckfechado->setChecked(true);
    w.txOperacao->setText("10");
    ASSERT_TRUE(RegistroAlvos::chamar(kAlvoFrmTransferir + ".cmdBusca_Click"));
    EXPECT_EQ(chaves(w), (QList<qint64>{kCh2, kDup1, kCh10}));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmTransferirTest, TransfereOsMarcados) {
    frm_transferir& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(chaves(w), (QList<qint64>{kNf3, kCh2, kDup1, kCh10}));
    // A snapshot of account and date for the titles, so the comparisons below also catch a change
    // to a title that was not in the list.
    const QMap<qint64, Estado> antes = estados();

    // No account chosen: refused before any question.
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Selecione uma conta.");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção!");
    EXPECT_EQ(estados(), antes);

    // No: nothing written, the list searched again with every line marked.
    escolheConta(w, kContaItau);
    // Takes the mark off CH-2, so that the new search after "No" can be seen by the mark coming
    // back.
    duploClique(w, 1, 0);
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::No);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja transferir todos os títulos selecionados?");
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Pergunta);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção!");
    EXPECT_EQ(estados(), antes);
    EXPECT_EQ(coluna(w, 0), (QStringList{"Sim", "Sim", "Sim", "Sim"}));

    // Yes: the marked titles go to the account with the server's date; the unmarked
    // one stays and is all the search finds now.
    duploClique(w, 1, 0);
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    QMap<qint64, Estado> esperado = antes;
    for (qint64 id : {kNf3, kDup1, kCh10}) esperado[id] = {kContaItau, servidor()};
    EXPECT_EQ(estados(), esperado);
    // The box for titles without an account is still checked, so the three just given one no
    // longer match.
    EXPECT_EQ(chaves(w), (QList<qint64>{kCh2}));
    EXPECT_EQ(w.lbTot->text(), "1 Títulos, Valor Total de: R$ 300,00");

    // Back to "Orfanato": account 0, dated with the server's date of now.
    executa("SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(QDate(2026, 3, 12), QTime(9, 0))});
    // DUP-1 now has an account. CarregaTitulo unchecks the box that would hide it, and that also
    // keeps it listed after it goes back to none.
    w.CarregaTitulo(kDup1);
    ASSERT_EQ(chaves(w), (QList<qint64>{kDup1}));
    EXPECT_EQ(w.vg1->item(0, 7)->text(), "Banco Itaú");
    escolheConta(w, 0);
    EXPECT_EQ(w.cmbContas->currentText(), "Orfanato");
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    esperado[kDup1] = {0, QDate(2026, 3, 12)};
    EXPECT_EQ(estados(), esperado);
    ASSERT_EQ(chaves(w), (QList<qint64>{kDup1}));
    EXPECT_EQ(w.vg1->item(0, 7)->text(), "Órfão");
    // One question for the refusal and one for each of the two transfers: a transfer that succeeds
    // shows no message of its own.
    EXPECT_EQ(prompter_.mensagens.size(), 3);
}

// Settled and deleted elsewhere after the search: named after the commit, left as they
// are, while the others are transferred.
TEST_F(FrmTransferirTest, TitulosDeOutraEstacaoNaoSaoTransferidos) {
    frm_transferir& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(chaves(w), (QList<qint64>{kNf3, kCh2, kDup1, kCh10}));
    // Both updates come after the search, so the window still lists and marks the two titles as
    // they were.
    executa("UPDATE digitacao SET baixado = 1, conta_id = ? WHERE digitacao_id = ?", {kContaBB, kCh2});
    executa("UPDATE digitacao SET excluido = 1 WHERE digitacao_id = ?", {kCh10});
    escolheConta(w, kContaItau);
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    // The first message is the question, the second names the titles left out, in list order.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto,
              "Títulos já baixados ou excluídos em outra estação: CH-2, CH-10");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Exclamacao);
    const QMap<qint64, Estado> agora = estados();
    EXPECT_EQ(agora[kNf3].conta_id, kContaItau);
    EXPECT_EQ(agora[kDup1].conta_id, kContaItau);
    // The account written from outside has to survive. Had the transfer overwritten the settled
    // title, it would show kContaItau.
    EXPECT_EQ(agora[kCh2].conta_id, kContaBB);
    EXPECT_EQ(agora[kCh10].conta_id, 0);
}

TEST_F(FrmTransferirTest, FalhaNaTransferenciaDesfazEMantemALista) {
    frm_transferir& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    duploClique(w, 0, 0);
    const QMap<qint64, Estado> antes = estados();
    // With the refusal on the last line, the titles before it may already be updated when the
    // error comes, so the unchanged states below show that the whole transfer is undone.
    recusaAtualizacao(kCh10);  // the last marked line
    escolheConta(w, kContaBB);
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    EXPECT_EQ(estados(), antes);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_TRUE(prompter_.mensagens[1].texto.startsWith("-2147467259 - "));
    EXPECT_TRUE(prompter_.mensagens[1].texto.contains("titulo bloqueado"));
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Erro");
    // The list and its marks as they were, for another try.
    EXPECT_EQ(chaves(w), (QList<qint64>{kNf3, kCh2, kDup1, kCh10}));
    // Unlike the answer "No", a failure does not search again: a new search would have marked NF-3
    // once more.
    EXPECT_EQ(coluna(w, 0), (QStringList{"Não", "Sim", "Sim", "Sim"}));
    EXPECT_EQ(w.lbTot->text(), "3 Títulos, Valor Total de: R$ 2.700,00");
    // The button must show the normal pointer again after the error path too, not only after a
    // transfer that works.
    EXPECT_EQ(w.cmdTranf->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FrmTransferirTest, CliqueNoCabecalhoOrdenaComoTexto) {
    // 10/02 sorts before 11/01 as text.
    executa("UPDATE digitacao SET vencimento = '2026-01-11' WHERE digitacao_id = ?", {kCh10});
    executa("UPDATE digitacao SET vencimento = '2026-02-10' WHERE digitacao_id = ?", {kNf3});
    frm_transferir& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    // The search itself orders by real dates, 11/01 before 10/02. The first header click turns
    // these two around.
    ASSERT_EQ(chaves(w), (QList<qint64>{kCh10, kNf3, kCh2, kDup1}));
    const auto docto = [&] { return coluna(w, 1); };
    // Each column remembers its own direction: the third step is descending on the date although
    // the value column was clicked in between. The sort is stable both ways, so DUP-1 stays ahead
    // of CH-2, the order the value sort gave them.
    const struct {
        int coluna;
        QStringList doctos;
    } cliques[] = {
        {3, {"NF-3", "CH-2", "DUP-1", "CH-10"}},  // "10/02", "10/04" twice, "11/01"
        {2, {"NF-3", "DUP-1", "CH-2", "CH-10"}},  // "R$ 1.500,00" twice, "R$ 300,00", "R$ 900,00"
        {3, {"CH-10", "DUP-1", "CH-2", "NF-3"}},  // the date column's second click: descending
        {1, {"CH-10", "CH-2", "DUP-1", "NF-3"}},  // "CH-10" before "CH-2"
        {1, {"NF-3", "DUP-1", "CH-2", "CH-10"}},
        {3, {"NF-3", "DUP-1", "CH-2", "CH-10"}},  // ascending again; ties keep their order
    };
    for (const auto& c : cliques) {
        SCOPED_TRACE(c.coluna);
        cliqueCabecalho(w, c.coluna);
        EXPECT_EQ(docto(), c.doctos);
    }
    // Each line keeps its own key and mark.
    const QMap<QString, qint64> ids{{"CH-10", kCh10}, {"NF-3", kNf3}, {"CH-2", kCh2}, {"DUP-1", kDup1}};
    // The key is checked against the document on the same row, because a sort that moved only the
    // texts would make later actions hit the wrong title.
    for (int i = 0; i < w.vg1->rowCount(); ++i) EXPECT_EQ(w.chaveLinha(i), ids.value(w.vg1->item(i, 1)->text()));
    duploClique(w, 0, 0);
    cliqueCabecalho(w, 0);  // "Não" before "Sim"
    EXPECT_EQ(coluna(w, 0), (QStringList{"Não", "Sim", "Sim", "Sim"}));
    EXPECT_EQ(w.chaveLinha(0), kNf3);
    EXPECT_EQ(w.lbTot->text(), "3 Títulos, Valor Total de: R$ 2.700,00");
}

TEST_F(FrmTransferirTest, TeclasDasCaixas) {
    frm_transferir& w = abre();
    // Each case gives what is typed, what the box keeps while typing and what it holds after
    // losing the focus. Due and operation dates keep digits only and become a full date on a
    // working day; 10/03/2026 already is one, so it is only formatted. The value box drops the dot
    // and letters but keeps comma and minus, and the "tr" dates are neither filtered nor
    // rewritten.
    const struct {
        const char* campo;
        const char* digitado;
        const char* aoDigitar;
        const char* aoSair;
    } casos[] = {
        {"txData_Incial", "12a0/426", "120426", "13/04/2026"},        // Sunday -> Monday
        {"txData_final", "03042026", "03042026", "06/04/2026"},       // Good Friday -> Monday
        {"TxOperacao_data_2_ini", "05092026", "05092026", "08/09/2026"},  // Saturday, then a holiday
        {"TxOperacao_data_2_fim", "10032026", "10032026", "10/03/2026"},
        {"txOperacao", "1x2'", "12", "12"},
        {"txdigitacao_id", "0a7", "07", "07"},
        {"txValor", "1.5,a-", "15,-", "15,-"},
        {"txData_tr_ini", "ab/1", "ab/1", "ab/1"},
        {"txData_tr_fim", "", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo);
        // Found by object name, so renaming a box breaks its case here.
        auto* e = w.findChild<QLineEdit*>(QLatin1String(c.campo));
        ASSERT_NE(e, nullptr);
        foco(e);
        e->clear();
        QTest::keyClicks(e, QString::fromUtf8(c.digitado));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.aoDigitar));
        // Moving to the list makes the box lose the focus, which is what triggers the rewriting.
        foco(w.vg1);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.aoSair));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Whatever the cases left behind would narrow the searches below, so all boxes are emptied and
    // the value goes back to its starting text.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) e->clear();
    w.txValor->setText("R$ 0,00");

    // Enter searches from any box; in a due-date box it first moves the date.
    foco(w.txData_Incial);
    QTest::keyClicks(w.txData_Incial, "110426");  // Saturday
    QTest::keyClick(w.txData_Incial, Qt::Key_Return);
    EXPECT_EQ(w.txData_Incial->text(), "13/04/2026");
    // With 13/04/2026 as the first due date, the titles of 20/03 and 10/04 fall out and only CH-10
    // remains.
    EXPECT_EQ(chaves(w), (QList<qint64>{kCh10}));
    w.txData_Incial->clear();
    foco(w.TxOperacao_data_2_ini);
    QTest::keyClicks(w.TxOperacao_data_2_ini, "0103");
    QTest::keyClick(w.TxOperacao_data_2_ini, Qt::Key_Enter);
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "0103");  // Enter does not rewrite it
    // The unfinished date leaves all four titles in the list.
    EXPECT_EQ(chaves(w), (QList<qint64>{kNf3, kCh2, kDup1, kCh10}));
}

TEST_F(FrmTransferirTest, ImprimeComOTotalNoTitulo) {
    frm_transferir& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    // Takes DUP-1 out, so the total in the title becomes 4.200 - 1.500 = 2.700 and the report has
    // an unmarked row to skip.
    duploClique(w, 2, 0);

    // Until the report exists, F11 does nothing.
    QTest::keyClick(w.vg1, Qt::Key_F11);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    QList<QVariantList> chamadas;
    QList<QStringList> lidas;
    // Stands in for the report and copies what it reads at the moment of the call. It writes to
    // locals of this test, so it must not be called after the test ends.
    RegistroAlvos::registrar(kRelatorioFrmTransferir, [&](const QVariantList& a) {
        chamadas << a;
        // The report finds the list by name and reads the marked lines by position.
        auto* vg1 = Janelas::achar(kAlvoFrmTransferir)->findChild<QTableWidget*>("vg1");
        for (int i = 0; i < vg1->rowCount(); ++i) {
            if (vg1->item(i, 0)->text() != "Sim") continue;
            QStringList l;
            // Columns 1 to 6 run from "Titulo" to "Sacado"; the mark, the account and the notes
            // are not read.
            for (int c = 1; c <= 6; ++c) l << vg1->item(i, c)->text();
            lidas << l;
        }
    });
    // The shortcut pressed inside a text box and the action triggered directly must both make the
    // same call, hence the doubled expectations below.
    QTest::keyClick(w.txValor, Qt::Key_F11);
    w.mnuprint->trigger();
    // The argument is "Transferir " followed by the text of the total label, so changing the
    // label's wording also changes the report's title.
    const QVariantList argumento{QStringLiteral("Transferir 3 Títulos, Valor Total de: R$ 2.700,00")};
    EXPECT_EQ(chamadas, (QList<QVariantList>{argumento, argumento}));
    const QList<QStringList> marcadas{
        {"NF-3", "R$ 1.500,00", "20/03/2026", "N", "COMERCIAL ALFA LTDA", "MARIA OLIVEIRA"},
        {"CH-2", "R$ 300,00", "10/04/2026", "C", "DISTRIBUIDORA BETA S/A", "PADARIA EPSILON LTDA"},
        {"CH-10", "R$ 900,00", "01/07/2026", "C", "DISTRIBUIDORA BETA S/A", "MARIA OLIVEIRA"}};
    EXPECT_EQ(lidas, marcadas + marcadas);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FrmTransferirTest, EscDescarregaEOProximoAbreComoNovo) {
    frm_transferir& w = abre();
    // Changes the boxes and the list first, so a window that was merely hidden and shown again
    // could not pass for a new one.
    w.CarregaTitulo(kOut4);
    ASSERT_FALSE(w.ckOrfaos->isChecked());
    QTest::keyClick(w.txValor, Qt::Key_Escape);
    // Esc hides the window at once, but it counts as unloaded only after the pending events have
    // run.
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_transferir>());

    frm_transferir& nova = abre();
    EXPECT_TRUE(nova.ckOrfaos->isChecked());
    EXPECT_EQ(nova.txdigitacao_id->text(), QString());
    EXPECT_EQ(nova.vg1->rowCount(), 0);

    // Hidden by its close box and opened again before the unload: a fresh window too.
    nova.close();
    frm_transferir& outra = abre();
    EXPECT_TRUE(outra.isVisible());
    EXPECT_FALSE(outra.fechada());
    // Runs the unload still pending from the close. It must not take down the window that was
    // opened meanwhile.
    processa();
    EXPECT_TRUE(Janelas::carregada<frm_transferir>());
}

}  // namespace
