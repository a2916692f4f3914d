// The title manager window: its menu target and one instance, the load, the search
// button with its total line, the clicks that empty the list, the double-click, the
// entry fields' keys and dates, and the resize rule.
#include "frm_procura_tit.h"

#include "../transferencia_teste.h"
#include "alvos.h"
#include "busca_titulos.h"
#include "instala_gerenciador_titulos.h"
#include "janelas.h"
#include "grade_textos.h"
#include "seletores_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The menu reaches the window by this name, so abre goes through the registry with it instead of
// building the window itself.
const QString kAlvoFrmProcuraTit = QStringLiteral("frm_procura_tit");

// Each test begins with no window loaded and an empty target registry, which
// InstalaGerenciadorTitulos then fills. The tests get the window from that registry, drive it by
// its public widgets and slots, and read the grid, labels and filters back. The database and the
// prompter that records messages come from the base class.
class FrmProcuraTitTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        // A fatal failure in the base SetUp returns only from that function; this check keeps the
        // window code from running on a database that was not prepared.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaGerenciadorTitulos();
    }
    void TearDown() override {
        // Unloading comes first and processa then carries out the pending deletions, while the
        // registry and the database are still there for the windows' destructors.
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        TransferenciaBanco::TearDown();
    }
    // processEvents alone may leave deleteLater requests waiting when no deeper event loop
    // returns, so they are sent explicitly. The last pass serves what the deletions themselves
    // posted.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // As the menu item does it.
    static frm_procura_tit& abre() {
        // While the window is loaded this gives the same object again; after an unload it gives a
        // new one.
        auto* w = qobject_cast<frm_procura_tit*>(RegistroAlvos::janela(kAlvoFrmProcuraTit));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        // Qt gives a widget the keyboard focus only in the active window, and the field tests
        // depend on focus moving in and out.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    // Items come in display order, so comparing the list checks the order as well as the texts.
    static QStringList textos(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
        return r;
    }
};

TEST_F(FrmProcuraTitTest, CarregaUmaVezEDeNovoAposFechar) {
    // The targets must exist before any window is opened, since abre finds the window through the
    // first of them.
    for (const char* alvo : {"frm_procura_tit", "frm_procura_tit.cmdBusca_Click", "frm_procura_tit.ProcuraT"})
        EXPECT_TRUE(RegistroAlvos::disponivel(alvo)) << alvo;
    frm_procura_tit& w = abre();
    EXPECT_EQ(w.windowTitle(), "Gerenciador de Títulos");
    EXPECT_EQ(w.txValor->text(), "R$ 0,00");
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 0,00");
    EXPECT_EQ(w.lbTempo->text(), "");
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Títulos");
    EXPECT_EQ(textos(w.cbTipoDoc).size(), 8);
    EXPECT_EQ(textos(w.txMoraTipo), (QStringList{"Maior a", "Menor a", "Igual a"}));
    EXPECT_EQ(textos(w.cbSacado), QStringList{"Todos"});
    EXPECT_EQ(textos(w.cbRepresentante), QStringList{"Todos"});
    // Agency and account only when both are filled.
    EXPECT_EQ(textos(w.cmbContas),
              (QStringList{"Todos", "Banco do Brasil", "Banco Itaú Ag: 0123 C/C: 45678-9", "Caixa Geral"}));
    // The client's code rides in the item data, not in the text, and is read as 64 bits so that a
    // large code is compared whole.
    EXPECT_EQ(w.cbCliente->itemText(1), "CLIENTE DE CÓDIGO GRANDE");
    EXPECT_EQ(w.cbCliente->itemData(1).toLongLong(), kCliGrande);
    for (const QComboBox* c : {w.cbTipoDoc, w.txValorTipo, w.cbCliente, w.cmbContas, w.cbTipo_baixa})
        EXPECT_EQ(c->currentIndex(), 0) << c->objectName().toStdString();
    // Stops the test on a wrong count, because the headers below are read by column number.
    ASSERT_EQ(w.vg1->model()->columnCount(), kColunasTitulos);
    EXPECT_EQ(w.vg1->model()->headerData(6, Qt::Horizontal).toString(), "Borderô Nº");
    EXPECT_EQ(w.vg1->model()->headerData(34, Qt::Horizontal).toString(), "Cliente CNPJ");
    // The starting order is by due date, descending. BuscaPreencheLinhasETotal counts on this for
    // its row order.
    EXPECT_TRUE(w.opcoesOrdem.front()->isChecked());
    EXPECT_EQ(w.opcoesOrdem.front()->objectName(), "opORDVencimento");
    EXPECT_TRUE(w.opDecrescente->isChecked());
    EXPECT_EQ(w.mnuGerarRelat->shortcut(), QKeySequence(Qt::Key_F11));

    // A typed text and a filled grid mark this window: they must survive a second abre, and be
    // gone after a close.
    w.txDocto->setText("CH");
    w.cmdBusca_Click();
    EXPECT_EQ(&abre(), &w);  // the same window, as it stands
    EXPECT_EQ(w.txDocto->text(), "CH");
    EXPECT_GT(w.vg1->model()->rowCount(), 0);

    // The close is completed by processa; from there on w refers to an unloaded window and only
    // outra may be used.
    w.close();
    processa();
    frm_procura_tit& outra = abre();
    EXPECT_EQ(outra.txDocto->text(), "");
    EXPECT_EQ(outra.vg1->model()->rowCount(), 0);
}

TEST_F(FrmProcuraTitTest, BuscaPreencheLinhasETotal) {
    frm_procura_tit& w = abre();
    w.ckfechado->setChecked(true);
    w.cbTipoDoc->setCurrentIndex(2);  // "Cheques"
    // A real click, where other tests call cmdBusca_Click directly, so the button's connection is
    // covered too.
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    // Closed cheques, latest due date first: CH-10 (900,00) and CH-2 (300,00).
    ASSERT_EQ(w.vg1->model()->rowCount(), 2);
    EXPECT_EQ(w.chaveLinha(0), kCh10);
    EXPECT_EQ(w.chaveLinha(1), kCh2);
    EXPECT_EQ(w.vg1->model()->index(0, 0).data().toString(), "CH-10");
    EXPECT_EQ(w.vg1->model()->index(1, 3).data().toString(), "CHEQUE");
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 1.200,00");
    // The total is also kept as a number, 900 + 300 = 1200, and must agree with the label.
    EXPECT_EQ(w.totalTitulos(), Moeda::deTexto("1200"));
    // The elapsed time differs from run to run, so only the unit at the end is compared.
    EXPECT_TRUE(w.lbTempo->text().endsWith(" segs."));
    // Caption and enabled state are changed while the grid fills, so both must be back once the
    // search returns.
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Títulos");
    EXPECT_TRUE(w.cmdBusca->isEnabled());
    // With rows the report waits for its chooser.
    EXPECT_FALSE(w.mnuGerarRelat->isEnabled());
    // The grid keeps the fields as read and makes each cell as the search's lines have it.
    const QList<LinhaTitulo> lidas = BuscaTitulos(strConn(), w.filtros());
    ASSERT_EQ(lidas.size(), 2);
    for (int l = 0; l < 2; ++l)
        for (int c = 0; c < kColunasTitulos; ++c)
            EXPECT_EQ(w.vg1->model()->index(l, c).data().toString(), lidas[l].celulas[c]) << l << "," << c;

    // ProcuraT appends without emptying; the search button starts afresh.
    w.ProcuraT();
    EXPECT_EQ(w.vg1->model()->rowCount(), 4);
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 2.400,00");
    // The button's handler empties the grid and resets the total first, so both fall back to the
    // figures of one search.
    w.cmdBusca_Click();
    EXPECT_EQ(w.vg1->model()->rowCount(), 2);
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 1.200,00");
}

TEST_F(FrmProcuraTitTest, CliquesQueEsvaziamALista) {
    frm_procura_tit& w = abre();
    // The order of the names matters. Descending is the starting direction, so opCrescente goes
    // before opDecrescente to make both clicks a change, and opORDsacado is last so that the
    // filters at the end show the drawee's name, descending.
    const QString nomes[] = {"ckaberto", "ckavenc", "ckvenc", "opCrescente", "opDecrescente", "opORDValor",
                             "opORDdocto", "opORDsacado"};
    for (const QString& nome : nomes) {
        SCOPED_TRACE(nome.toStdString());
        // Every round needs a filled grid, otherwise finding it empty after the click would prove
        // nothing.
        w.cmdBusca_Click();
        ASSERT_GT(w.vg1->model()->rowCount(), 0);
        auto* b = w.findChild<QAbstractButton*>(nome);
        ASSERT_NE(b, nullptr);
        w.SSTab1->setCurrentIndex(2);  // the tab of the further sort keys
        // A widget on a tab that is not shown is not visible and cannot be clicked; what is not
        // reachable with tab 2 open is looked for on tab 0.
        if (!b->isVisible()) w.SSTab1->setCurrentIndex(0);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(w.vg1->model()->rowCount(), 0);
        // Untick a state box again, so that the next search finds titles.
        if (auto* c = qobject_cast<QCheckBox*>(b)) c->setChecked(false);
        // Emptying removes the rows only; the columns stay for the next search.
        EXPECT_EQ(w.vg1->model()->columnCount(), kColunasTitulos);
        if (auto* r = qobject_cast<QRadioButton*>(b); r && w.opcoesOrdem.contains(r)) {
            // Qt makes radio buttons exclusive within one parent unless a group joins them.
            // Counting over the whole list shows that a choice on one tab also clears the key
            // chosen on another.
            int escolhidas = 0;
            for (QRadioButton* o : w.opcoesOrdem) escolhidas += o->isChecked();
            EXPECT_EQ(escolhidas, 1);
            EXPECT_TRUE(r->isChecked());
        }
    }
    // The last choices reach the search.
    EXPECT_EQ(w.filtros().ordem, OrdemTitulos::NomeSacado);
    EXPECT_FALSE(w.filtros().crescente);
}

// A long fill (events served every few hundred rows) and what the user does meanwhile: a
// state box empties the rows read so far and the later ones still come in; the search
// called again is ignored; Esc hides the window, ends the fill and unloads it after.
TEST_F(FrmProcuraTitTest, DuranteUmPreenchimentoLongo) {
    // Copies one cheque 2000 times as M-1 to M-2000, each worth 10, so that the fill is long
    // enough to be interrupted. seq_1_to_2000 is a virtual table of MariaDB's Sequence engine, one
    // row per number.
    db::executar(strConn(), "INSERT INTO digitacao (operacao_id, cli_id, sequecial, esp, docto, vencimento, valor, "
                            "cnpj_cpf, data_digitacao, mora) SELECT operacao_id, cli_id, sequecial, esp, "
                            "CONCAT('M-', seq), vencimento, 10, cnpj_cpf, data_digitacao, mora FROM digitacao, "
                            "seq_1_to_2000 WHERE digitacao_id = ?",
                 {kCh2});
    // The interval is static and so shared by all windows. At 0 the fill need not wait for time to
    // pass before serving events, which lets the timer below fire in the middle of it even on a
    // fast machine; the old value is put back at the end.
    const int intervalo = PausasDoPreenchimento::intervaloMs;
    PausasDoPreenchimento::intervaloMs = 0;
    int total = 0;
    {
        // An undisturbed search gives the full row count for the cases to compare with. It exceeds
        // 2000 because the copies join the titles already there.
        frm_procura_tit& w = abre();
        w.cmdBusca_Click();
        total = w.grade().linhas();
        ASSERT_GT(total, 2000);
    }
    enum class Acao { CaixaDeEstado, BuscaDeNovo, Esc };
    const struct {
        const char* nome;
        Acao acao;
    } casos[] = {{"caixa de estado", Acao::CaixaDeEstado}, {"buscar de novo", Acao::BuscaDeNovo}, {"Esc", Acao::Esc}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        frm_procura_tit& w = abre();
        bool durante = false;
        // Stays at -1 if the timer never ran, which the range check below then reports.
        int linhasNaHora = -1;
        // The timer is set before the search, but can fire only when events are served. Since
        // cmdBusca_Click returns only after the fill, the action runs inside it, at a pause. The
        // captured locals are still alive then for the same reason.
        QTimer::singleShot(0, &w, [&] {
            durante = w.preenchendo();
            linhasNaHora = w.grade().linhas();
            EXPECT_FALSE(w.cmdBusca->isEnabled());
            EXPECT_EQ(w.cmdBusca->text(), "Carregando...");
            switch (c.acao) {
            case Acao::CaixaDeEstado: QTest::mouseClick(w.ckvenc, Qt::LeftButton); break;
            case Acao::BuscaDeNovo: w.cmdBusca_Click(); break;
            case Acao::Esc:
                QTest::keyClick(w.vg1, Qt::Key_Escape);
                EXPECT_FALSE(w.isVisible());
                // Events are served here on purpose: the fill further up the call stack still uses
                // the window, so it may be hidden but must not be unloaded yet.
                QCoreApplication::processEvents();
                EXPECT_TRUE(Janelas::carregada<frm_procura_tit>());
                break;
            }
        });
        w.cmdBusca_Click();
        // Together these show that the action really fell within the fill: it was running, some
        // rows were in, and some were still to come.
        EXPECT_TRUE(durante);
        EXPECT_GT(linhasNaHora, 0);
        EXPECT_LT(linhasNaHora, total);
        EXPECT_FALSE(w.preenchendo());
        EXPECT_EQ(w.cmdBusca->text(), "&Buscar Títulos");
        EXPECT_TRUE(w.cmdBusca->isEnabled());
        switch (c.acao) {
        // The rows read before the click are dropped and the rest arrive. If 500 of 2010 were in
        // at that moment, 1510 remain.
        case Acao::CaixaDeEstado: EXPECT_EQ(w.grade().linhas(), total - linhasNaHora); break;
        case Acao::BuscaDeNovo: {
            EXPECT_EQ(w.grade().linhas(), total);
            // The right count could still hide a title read twice and another lost; as many
            // different keys as rows rules that out.
            QSet<qint64> chaves;
            for (int l = 0; l < w.grade().linhas(); ++l) chaves << w.chaveLinha(l);
            EXPECT_EQ(chaves.size(), total);
            break;
        }
        case Acao::Esc:
            // The fill stopped at the close.
            EXPECT_LT(w.grade().linhas(), total);
            // The window can be read up to here because only processa deletes it. Afterwards w is
            // gone, hence the continue past the shared checks below.
            processa();
            EXPECT_FALSE(Janelas::carregada<frm_procura_tit>());
            continue;
        }
        EXPECT_EQ(w.vg1->model()->rowCount(), w.grade().linhas());
        // The next case must start on a fresh window with an empty grid.
        Janelas::descarregarTodas();
        processa();
    }
    PausasDoPreenchimento::intervaloMs = intervalo;
}

// A search whose statement fails: the server's error shown, the button back and the
// window open; the next search works again.
TEST_F(FrmProcuraTitTest, BuscaQueFalhaMostraOErroEMantemAJanela) {
    frm_procura_tit& w = abre();
    // With the table renamed, the search statement fails on the server, while the window itself is
    // already loaded.
    db::executar(strConn(), "RENAME TABLE tipo_baixa TO tipo_baixa_fora");
    prompter_.mensagens.clear();
    w.cmdBusca_Click();
    // The name is restored before anything is asserted, so a failing check cannot leave the
    // database without the table.
    db::executar(strConn(), "RENAME TABLE tipo_baixa_fora TO tipo_baixa");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains("tipo_baixa")) << prompter_.mensagens[0].texto.toStdString();
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(w.grade().linhas(), 0);
    EXPECT_EQ(w.lbTOT->text(), "Total em títulos: R$ 0,00");
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Títulos");
    EXPECT_TRUE(w.cmdBusca->isEnabled());
    // With no rows the report item stays enabled, unlike after a search that found titles.
    EXPECT_TRUE(w.mnuGerarRelat->isEnabled());
    EXPECT_TRUE(w.isVisible());
    w.cmdBusca_Click();
    EXPECT_GT(w.grade().linhas(), 0);
}

TEST_F(FrmProcuraTitTest, DuploCliqueAbreOTitulo) {
    QList<qint64> carregados;
    RegistroAlvos::registrar(QStringLiteral("frm_titulos.CarregaTit"),
                             [&](const QVariantList& a) { carregados << a.value(0).toLongLong(); });
    QWidget titulos;
    RegistroAlvos::registrarJanela(QStringLiteral("frm_titulos"), [&] { return static_cast<QObject*>(&titulos); });
    frm_procura_tit& w = abre();
    // Searching by the title's id leaves a single row, so row 0 is known to be that title.
    w.txDigitacao_id->setText(QString::number(kGrande9));
    w.cmdBusca_Click();
    ASSERT_EQ(w.vg1->model()->rowCount(), 1);
    // The press selects the row; the second click is the double one.
    const QPoint p = w.vg1->visualRect(w.vg1->model()->index(0, 4)).center();
    QTest::mouseClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
    EXPECT_EQ(carregados, QList<qint64>{kGrande9});
    EXPECT_TRUE(titulos.isVisible());
}

TEST_F(FrmProcuraTitTest, TeclasEDatasDosCampos) {
    frm_procura_tit& w = abre();
    // Each row gives a field, the keys typed and what remains. The number fields keep digits only,
    // so 1a2./3 becomes 123; txMora also takes a leading minus and a comma, but drops the dot and
    // the x; txDocto takes everything. The date field drops the slash.
    const struct {
        QLineEdit* campo;
        const char* digitado;
        const char* fica;
    } casos[] = {
        {w.txOperacao, "1a2./3", "123"},
        {w.txDigitacao_id, "4-5,6", "456"},
        {w.txMora, "-1,5.x", "-1,5"},
        {w.txDocto, "A/1", "A/1"},
        {w.txData_final, "01/0", "010"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        // The field is emptied first, so that its text afterwards consists of the typed keys
        // alone.
        c.campo->clear();
        c.campo->setFocus();
        QTest::keyClicks(c.campo, c.digitado);
        EXPECT_EQ(c.campo->text(), c.fica);
    }
    // The loop left 010 here, which is no date. It is cleared before the focus moves on, because
    // leaving the field runs the date rule and the test ends by expecting no message.
    w.txData_final->clear();
    w.txValor->clear();
    w.txValor->setFocus();
    QTest::keyClicks(w.txValor, "-2,5");
    EXPECT_EQ(w.txValor->text(), "-2,5");

    // 03/02/2024 is a Saturday: the business day is Monday 05/02/2024.
    w.txData_Incial->setFocus();
    QTest::keyClicks(w.txData_Incial, "030224");
    // Return applies the rule: 030224 is read as 03/02/2024 and moved to Monday. The final date,
    // empty until now, takes the same day.
    QTest::keyClick(w.txData_Incial, Qt::Key_Return);
    EXPECT_EQ(w.txData_Incial->text(), "05/02/2024");
    EXPECT_EQ(w.txData_final->text(), "05/02/2024");

    // Leaving a date field runs the rule; an empty one stays empty without a message.
    w.txData_tr_ini->setText("15032026");
    // A field on a hidden tab cannot take the focus, so its tab is opened first; passing the focus
    // to txMora is then what leaves it.
    w.SSTab1->setCurrentIndex(1);
    w.txData_tr_ini->setFocus();
    w.txMora->setFocus();
    EXPECT_EQ(w.txData_tr_ini->text(), "16/03/2026");  // 15/03/2026 is a Sunday
    w.txBaixa_ini->clear();
    w.SSTab1->setCurrentIndex(0);
    w.txBaixa_ini->setFocus();
    w.txDocto->setFocus();
    EXPECT_EQ(w.txBaixa_ini->text(), "");
    // Covers the whole test: none of the dates or field changes above may have raised a message.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    // Typing in the client box leaves no entry: leaving it goes back to "Todos".
    w.cbCliente->setCurrentIndex(2);
    w.cbCliente->setFocus();
    w.cbCliente->lineEdit()->selectAll();
    QTest::keyClicks(w.cbCliente->lineEdit(), "ZZZ");
    w.txDocto->setFocus();
    EXPECT_EQ(w.cbCliente->currentIndex(), 0);
    EXPECT_EQ(w.filtros().cli_id, 0);
}

// Picks the first row the open picker lists for `nome`, or closes it without a pick.
void escolheNoSeletorProcura(const QString& nome, bool escolhe) {
    // The picker is modal and holds up the caller, so the action is queued beforehand and runs in
    // the picker's own event loop. The values are captured by copy because this function has
    // returned by then.
    QTimer::singleShot(0, [=] {
        auto* s = qobject_cast<JanelaBusca*>(QApplication::activeModalWidget());
        // The picker is not up yet: queue the same step again until it is.
        if (!s) return escolheNoSeletorProcura(nome, escolhe);
        if (!escolhe) return static_cast<QDialog*>(s)->reject();  // as the close box does
        // The list must be loaded before a row can be selected, and a row selected before it can
        // be opened.
        s->CarregaClientes(nome);
        s->selecionaPrimeira();
        s->AbreCliente();
    });
}

TEST_F(FrmProcuraTitTest, LookupsDeClienteESacado) {
    frm_procura_tit& w = abre();
    const struct {
        QComboBox* caixa;
        Qt::Key tecla;
        const char* nome;
        bool escolhe;
        QString acrescentado;  // empty: nothing added
        qint64 dado;
    } casos[] = {
        {w.cbCliente, Qt::Key_F2, "JOAO", true, "JOAO DA SILVA", 3},
        {w.cbSacado, Qt::Key_Return, "MARIA", true, "MARIA OLIVEIRA", 3},
        {w.cbSacado, Qt::Key_Return, "MARIA", false, "", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = c.caixa->count();
        c.caixa->setFocus();
        c.caixa->setEditText(c.nome);
        // Must come before the key, since the call that sends the key returns only once the picker
        // has closed.
        escolheNoSeletorProcura(c.nome, c.escolhe);
        QTest::keyRelease(c.caixa->lineEdit(), c.tecla);
        if (c.acrescentado.isEmpty()) {
            EXPECT_EQ(c.caixa->count(), antes);
            continue;
        }
        ASSERT_EQ(c.caixa->count(), antes + 1);
        EXPECT_EQ(c.caixa->currentIndex(), antes);
        EXPECT_EQ(c.caixa->currentText(), c.acrescentado);
        EXPECT_EQ(c.caixa->currentData().toLongLong(), c.dado);
    }
    // The chosen drawee filters the search.
    EXPECT_EQ(w.filtros().sacados_id, 3);
    EXPECT_EQ(w.filtros().cli_id, 3);
}

TEST_F(FrmProcuraTitTest, RedimensionamentoDaLista) {
    frm_procura_tit& w = abre();
    w.resize(800, 600);
    processa();
    // The rule works from the outer size, window frame included, so the expected values are taken
    // from frameGeometry and not from the 800 by 600 asked for.
    const QSize fora = w.frameGeometry().size();
    // With an outer size of 800 by 600, for instance, the grid would be 775 wide and 219 high.
    EXPECT_EQ(w.vg1->width(), fora.width() - 25);
    EXPECT_EQ(w.vg1->height(), fora.height() - 381);
    EXPECT_EQ(w.lbTOT->y(), w.vg1->y() + w.vg1->height() + 7);
    EXPECT_EQ(w.vg1->x(), 8);
    const QSize antes = w.vg1->size();
    w.resize(590, 500);  // 8850 twips: not wider than 9000
    processa();
    // At 15 twips to the pixel, 590 pixels is under the limit that 600 pixels would reach. The
    // grid then keeps both measures, although the height changed too.
    EXPECT_EQ(w.vg1->size(), antes);
}

}  // namespace
