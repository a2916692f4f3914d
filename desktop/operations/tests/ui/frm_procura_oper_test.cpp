// The operations manager window: its load and lists, a search into the grid with its
// colours and totals, the ordering options, the period fields, the summary box and its
// password, the client lookup, opening the selected operation and the grid's menu.
#include "frm_procura_oper.h"

#include "../gerenciador_teste.h"
#include "alvos.h"
#include "grade_textos.h"
#include "instala_gerenciador_operacoes.h"
#include "janelas.h"
#include "resumo_operacoes.h"
#include "senha.h"
#include "seletores_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QSet>
#include <QTimer>

namespace quelvar::teste {

// Stands for the operation summary window.
class ResumoFalso : public QWidget {
    Q_OBJECT
public:
    // Operation ids in the order the window asked for them, so a test can check both which
    // operation was opened and how many times.
    QList<qint64> carregadas;
};

}  // namespace quelvar::teste

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Name under which the window is found in the target registry.
const QString kAlvo = QStringLiteral("frm_procura_oper");

// Opens the operations manager through the target registry, as other parts of the program reach it
// by name, over the data set of GerenciadorBanco. The summary window is replaced by resumo_, which
// records the ids it receives, while prompter_ supplies passwords and keeps the messages shown.
// Targets that a test does not register stay unavailable, and the commands depending on them are
// expected to be disabled.
class FrmProcuraOperTest : public GerenciadorBanco {
protected:
    void SetUp() override {
        GerenciadorBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        // Cleared before installing, so that targets left by another test cannot enable commands
        // here.
        RegistroAlvos::limpar();
        InstalaGerenciadorOperacoes();
        RegistroAlvos::registrarJanela("frm_resop", [this] { return static_cast<QObject*>(&resumo_); });
        RegistroAlvos::registrar("frm_resop.CarregaPlanilha",
                                 [this](const QVariantList& a) { resumo_.carregadas << a.value(0).toLongLong(); });
        // The supervisor password is kept as a hash; tests type "pomba" as the right one.
        SenhaSuperv = HashSenha("pomba");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        // The registered functions capture this fixture, so they must be dropped before it is
        // destroyed.
        RegistroAlvos::limpar();
        SenhaSuperv.clear();
        GerenciadorBanco::TearDown();
    }
    // Lets queued work run, delivers the deferred deletes that processEvents leaves waiting, then
    // handles whatever those deletions queued. Checks that a window is unloaded depend on it.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static frm_procura_oper& abre() {
        auto* w = qobject_cast<frm_procura_oper*>(RegistroAlvos::janela(kAlvo));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        // Keyboard focus and shortcuts need an active window, so key tests would be unreliable
        // without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    static QStringList textos(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i);
        return r;
    }
    // Operation ids from top to bottom; comparing the list checks the ordering as well as which
    // rows were found.
    static QList<qint64> chaves(const frm_procura_oper& w) {
        QList<qint64> r;
        for (int i = 0; i < w.grade().linhas(); ++i) r << w.chaveLinha(i);
        return r;
    }
    static void seleciona(frm_procura_oper& w, int linha) { w.vg1->selectRow(linha); }

    PrompterRoteiro prompter_;
    ResumoFalso resumo_;
};

TEST_F(FrmProcuraOperTest, CarregaListasEOpcoesIniciais) {
    EXPECT_TRUE(RegistroAlvos::disponivel(kAlvo));
    frm_procura_oper& w = abre();
    EXPECT_EQ(w.windowTitle(), "Gerenciador de Operações");
    EXPECT_EQ(textos(w.cbRepresentante), (QStringList{"Todos", "ANA", "CARLOS"}));
    EXPECT_EQ(w.cbRepresentante->itemData(2).toLongLong(), repCarlos);
    EXPECT_EQ(textos(w.cbCliente), (QStringList{"Todos", "COMERCIAL ALFA LTDA", "DISTRIBUIDORA BETA S/A",
                                                "INDUSTRIA GAMA LTDA", "JOAO DA SILVA", "ZETA SEM DADOS"}));
    for (QComboBox* c : {w.txValorTipo, w.cbBruto, w.cbDes, w.cbfator_real, w.cbpmc}) {
        EXPECT_EQ(textos(c), (QStringList{"Maior a", "Menor a", "Igual a"}));
        EXPECT_EQ(c->currentIndex(), 0);
    }
    EXPECT_EQ(textos(w.cboppart), (QStringList{"a partir de", "até"}));
    EXPECT_TRUE(w.opORDoperacao_id->isChecked());
    EXPECT_TRUE(w.opDecrescente->isChecked());
    EXPECT_FALSE(w.ckResumo->isChecked());
    EXPECT_FALSE(w.SSTab2->isTabEnabled(1));
    EXPECT_EQ(w.lbTOT->text(), "Total em Operações: R$ 0,00");
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Operações");
    ASSERT_EQ(w.grade().colunas(), 38);
    EXPECT_EQ(w.grade().cabecalho(0), "Operação");
    EXPECT_EQ(w.grade().cabecalho(37), "CNPJ");
    // Column keys are text counted from 1, so the column at index 37 has the key "38".
    EXPECT_EQ(w.grade().chaveColuna(37), "38");
    EXPECT_EQ(w.Label1->text(), "F11 - Gerar Relatório" + QString(21, ' ') + "Mouse (botão direito) - Pagamento de Operação");
    // Nothing to pay with and no report chooser yet: both commands wait, silently.
    EXPECT_FALSE(w.mnupayop->isEnabled());
    EXPECT_FALSE(w.mnuRelatGera->isEnabled());
    EXPECT_EQ(w.mnuRelatGera->shortcut(), QKeySequence(Qt::Key_F11));
    // The shortcut must do nothing while its command is disabled, not even ask for the password.
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(prompter_.perguntasEntrada.isEmpty());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmProcuraOperTest, BuscaPreencheGradeCoresETotais) {
    frm_procura_oper& w = abre();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    // The starting options order by operation id, descending. Later row numbers in this test
    // follow from it: row 0 is operation 600, row 2 is operation 2 and row 3 is operation 1.
    EXPECT_EQ(chaves(w), (QList<qint64>{600, 4, 2, 1}));
    ASSERT_EQ(w.vg1->model()->rowCount(), 4);
    EXPECT_EQ(w.vg1->model()->index(3, 2).data().toString(), "COMERCIAL ALFA LTDA");
    EXPECT_EQ(w.grade().texto(2, 7), "Aberta");
    EXPECT_EQ(w.vg1->model()->index(2, 20).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(w.vg1->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    // An invalid value means that the model sets no colour, leaving the view's default, unlike the
    // red rows above.
    EXPECT_FALSE(w.vg1->model()->index(3, 0).data(Qt::ForegroundRole).isValid());
    // Sums over the four rows. Operation 1 brings 1.000,00 gross and 950,51 net, as the search
    // below shows, so the other three make up 3.100,00 and 2.060,13.
    EXPECT_EQ(w.lbTOT->text(), "Bruto das operações: R$ 4.100,00 - Liquido das Operações: R$ 3.010,64");
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Operações");
    EXPECT_TRUE(w.cmdBusca->isEnabled());
    // Every column is at least as wide as its longest text.
    const QFontMetrics fm(w.vg1->font());
    for (int c = 0; c < 38; ++c) {
        int maior = 0;
        for (int l = 0; l < 4; ++l) maior = std::max(maior, fm.horizontalAdvance(w.grade().texto(l, c)));
        EXPECT_GE(w.vg1->columnWidth(c), maior + 15) << c;
    }

    // One row only; a second search never mixes rows.
    w.txOperacao->setText("1");
    w.cmdBusca_Click();
    EXPECT_EQ(chaves(w), QList<qint64>{1});
    EXPECT_EQ(w.lbTOT->text(), "Bruto das operações: R$ 1.000,00 - Liquido das Operações: R$ 950,51");
    // The width must still fit the text after the second fill, not just after the first.
    EXPECT_GE(w.vg1->columnWidth(2), fm.horizontalAdvance("COMERCIAL ALFA LTDA") + 15);

    // A search that finds nothing empties the grid, the totals and the summary.
    w.ckfechado->setChecked(true);
    w.ckAberto->setChecked(true);
    w.cmdBusca_Click();
    EXPECT_EQ(w.grade().linhas(), 0);
    EXPECT_EQ(w.lbTOT->text(), "Total em Operações: R$ 0,00");
}

TEST_F(FrmProcuraOperTest, OpcoesDeOrdemSaoExclusivasEEsvaziam) {
    frm_procura_oper& w = abre();
    ASSERT_EQ(w.opcoesOrdem.size(), 11);
    for (QRadioButton* r : w.opcoesOrdem) {
        SCOPED_TRACE(r->objectName().toStdString());
        // Each pass searches again, since the option clicked in the previous pass left the grid
        // empty and there would be nothing to clear.
        w.cmdBusca_Click();
        ASSERT_GT(w.grade().linhas(), 0);
        r->click();
        int escolhidas = 0;
        // Counts the checked buttons over the whole list, which would reveal options that do not
        // exclude each other.
        for (QRadioButton* o : w.opcoesOrdem) escolhidas += o->isChecked();
        EXPECT_EQ(escolhidas, 1);
        EXPECT_TRUE(r->isChecked());
        EXPECT_EQ(w.grade().linhas(), 0);
        EXPECT_EQ(w.lbTOT->text(), "Total em Operações: R$ 0,00");
    }
    w.opORDoperacao_data_2->click();
    EXPECT_EQ(w.filtros().ordem, OrdemOperacoes::DataOperacao);
    w.opCrescente->click();
    w.cmdBusca_Click();
    // By operation date, oldest first, so the ids no longer run in sequence.
    EXPECT_EQ(chaves(w), (QList<qint64>{2, 600, 4, 1}));
    // Direction options do not empty the grid.
    w.opDecrescente->click();
    EXPECT_EQ(w.grade().linhas(), 4);
}

TEST_F(FrmProcuraOperTest, CamposDePeriodoEFiltrosDeTecla) {
    // 9 March 2026 is a Monday. It must be stored before the dates are typed, so that the weekend
    // adjustment meets it.
    db::executar(strConn(), "INSERT INTO feriados (descricao, data_2) VALUES ('FERIADO', '2026-03-09')");
    frm_procura_oper& w = abre();
    // A Saturday becomes the Monday, here past a holiday; the end takes the start.
    w.TxOperacao_data_2_ini->setFocus();
    // The letter and the slash are dropped as they are typed, leaving eight digits. The date is
    // formatted when the field loses focus, not during typing.
    QTest::keyClicks(w.TxOperacao_data_2_ini, "07a03/2026");
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "07032026");
    w.txOperacao->setFocus();
    // Saturday 07/03 moves to Monday 09/03, which is the holiday, and from there to Tuesday 10/03.
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "10/03/2026");
    EXPECT_EQ(w.TxOperacao_data_2_fim->text(), "10/03/2026");
    w.cmdBusca_Click();
    EXPECT_EQ(chaves(w), QList<qint64>{4});
    // Leaving the end field never touches the start.
    w.TxOperacao_data_2_fim->setFocus();
    // Six digits are accepted too: 140326 is Saturday 14/03/2026, which becomes Monday 16/03 on
    // leaving the field.
    w.TxOperacao_data_2_fim->setText("140326");
    w.txOperacao->setFocus();
    EXPECT_EQ(w.TxOperacao_data_2_fim->text(), "16/03/2026");
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "10/03/2026");
    // A normalised date can still be corrected by hand.
    w.TxOperacao_data_2_ini->setFocus();
    // Moves the cursor to the end without selecting, so Backspace removes just the last 6 and the
    // 5 typed next gives 2025.
    w.TxOperacao_data_2_ini->end(false);
    QTest::keyClick(w.TxOperacao_data_2_ini, Qt::Key_Backspace);
    QTest::keyClicks(w.TxOperacao_data_2_ini, "5");
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "10/03/2025");
    w.TxOperacao_data_2_ini->setText("10/03/2026");
    // The end, filled by the program, entered by a click: the digits typed replace its date.
    w.TxOperacao_data_2_fim->setText("10/03/2026");
    QLineEdit* ate = w.TxOperacao_data_2_fim;
    // Focus is still in the start field, so this click is what enters the end field. It lands in
    // the middle of the text, where digits would be inserted into the old date if that were not
    // selected.
    QTest::mouseClick(ate, Qt::LeftButton, {}, QPoint(ate->width() / 2, ate->height() / 2));
    processa();
    QTest::keyClicks(ate, "17032026");
    w.txOperacao->setFocus();
    // 17/03/2026 is a Tuesday, so it is formatted without being moved.
    EXPECT_EQ(ate->text(), "17/03/2026");

    // Value boxes: digits, comma and minus; pasted text that is not is refused.
    w.txValor->setFocus();
    QTest::keyClicks(w.txValor, "1.0a0,5-");
    // The point and the letter are dropped. The minus is accepted even at the end, so the filter
    // checks characters and not the shape of the number.
    EXPECT_EQ(w.txValor->text(), "100,5-");
    QApplication::clipboard()->setText("12abc");
    w.txOperacao->clear();
    w.txOperacao->setFocus();
    w.txOperacao->paste();
    // The paste is refused as a whole: the leading 12 is not kept.
    EXPECT_EQ(w.txOperacao->text(), "");
    QApplication::clipboard()->setText("123");
    w.txOperacao->paste();
    EXPECT_EQ(w.txOperacao->text(), "123");
}

// "Até" entered by Tab and then clicked into: the click keeps its date selected, so the
// digits typed replace it; a later click places the cursor.
TEST_F(FrmProcuraOperTest, AteEntradoPorTabEDepoisClicadoTemADataSubstituida) {
    frm_procura_oper& w = abre();
    QLineEdit* ate = w.TxOperacao_data_2_fim;
    const auto clica = [&] {
        QTest::mouseClick(ate, Qt::LeftButton, {}, QPoint(ate->width() / 2, ate->height() / 2));
        processa();
    };
    w.TxOperacao_data_2_ini->setFocus();
    QTest::keyClicks(w.TxOperacao_data_2_ini, "01122026");
    // Leaving the start field copies its date into the end field, and Tab then enters the end
    // field with that date selected.
    QTest::keyClick(w.TxOperacao_data_2_ini, Qt::Key_Tab);
    processa();
    ASSERT_TRUE(ate->hasFocus());
    ASSERT_EQ(ate->text(), "01/12/2026");
    EXPECT_EQ(ate->selectedText(), "01/12/2026");
    clica();
    // A click normally drops the selection and places the cursor; the first one after entering by
    // Tab must not.
    EXPECT_EQ(ate->selectedText(), "01/12/2026");
    QTest::keyClicks(ate, "31122026");
    // Still plain digits, since the field has not been left yet.
    EXPECT_EQ(ate->text(), "31122026");
    clica();
    // The field was already entered and clicked, so this click behaves as usual.
    EXPECT_FALSE(ate->hasSelectedText());
}

TEST_F(FrmProcuraOperTest, TextoDigitadoSemEntrada) {
    frm_procura_oper& w = abre();
    // setEditText changes the text without choosing an item, so there is no client id behind it.
    w.cbCliente->setEditText("JOAO");
    w.cboppart->setEditText("qualquer");
    w.txoppart->setText("4");
    const FiltrosOperacoes f = w.filtros();
    EXPECT_EQ(f.cli_id, 0);
    EXPECT_EQ(f.limiteTipo, 0);
    w.cmdBusca_Click();
    EXPECT_EQ(chaves(w), (QList<qint64>{600, 4, 2, 1}));
    EXPECT_EQ(w.cbCliente->currentText(), "Todos");
    // A chosen representative filters.
    w.cbRepresentante->setCurrentIndex(2);
    w.cmdBusca_Click();
    EXPECT_EQ(chaves(w), QList<qint64>{1});
}

TEST_F(FrmProcuraOperTest, ResumoComSenha) {
    frm_procura_oper& w = abre();
    // A wrong password: unticked, tab unavailable.
    prompter_.entradas.enqueue(QString("errada"));
    QTest::mouseClick(w.ckResumo, Qt::LeftButton);
    EXPECT_FALSE(w.ckResumo->isChecked());
    EXPECT_FALSE(w.SSTab2->isTabEnabled(1));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Senha incorreta, tente novamente");

    prompter_.entradas.enqueue(QString("pomba"));
    QTest::mouseClick(w.ckResumo, Qt::LeftButton);
    EXPECT_TRUE(w.ckResumo->isChecked());
    EXPECT_TRUE(w.SSTab2->isTabEnabled(1));
    // The summary is written by a search, so one has to run after the box is ticked.
    w.cmdBusca_Click();
    const QString texto = w.txResumo->toPlainText();
    EXPECT_TRUE(texto.startsWith("\nResumo das Operações Listadas\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("Foram encontradas 4 operações."));
    // The search ran with no filters, so its text must equal the one built directly from default
    // filters.
    EXPECT_EQ(w.textoResumo(), TextoResumoOperacoes(strConn(), ExpressaoTabelaOperacoes({})));

    // An ordering option empties the summary with the grid.
    w.opcoesOrdem[9]->click();
    EXPECT_EQ(w.txResumo->toPlainText(), "");
    w.cmdBusca_Click();
    EXPECT_FALSE(w.txResumo->toPlainText().isEmpty());
    // An empty search empties it too.
    w.txOperacao->setText("3");
    w.cmdBusca_Click();
    EXPECT_EQ(w.txResumo->toPlainText(), "");
    w.txOperacao->clear();
    w.cmdBusca_Click();
    EXPECT_FALSE(w.txResumo->toPlainText().isEmpty());

    // Unticking asks too and always ends unticked, the text gone.
    prompter_.entradas.enqueue(std::nullopt);
    QTest::mouseClick(w.ckResumo, Qt::LeftButton);
    EXPECT_FALSE(w.ckResumo->isChecked());
    EXPECT_EQ(w.txResumo->toPlainText(), "");
    EXPECT_FALSE(w.SSTab2->isTabEnabled(1));
    // One question for each click on the box: wrong, right and cancelled. The searches and the
    // ordering option in between ask nothing.
    EXPECT_EQ(prompter_.perguntasEntrada.size(), 3);
}

// Picks the first row the open picker lists for `nome`, or closes it without a pick.
void escolheNoSeletor(const QString& nome, bool escolhe) {
    // Must be called before the key that opens the picker: the picker is modal, so the test's next
    // line runs only after it closes, and this timer fires inside its event loop. The name is
    // captured by copy because the function runs after the caller has returned.
    QTimer::singleShot(0, [=] {
        auto* s = qobject_cast<JanelaBusca*>(QApplication::activeModalWidget());
        // The picker is not the active modal window yet, so try again on the next turn of the
        // event loop.
        if (!s) return escolheNoSeletor(nome, escolhe);
        EXPECT_EQ(s->txNome->text(), nome);
        // Called through QDialog, where reject is public.
        if (!escolhe) return static_cast<QDialog*>(s)->reject();
        s->CarregaClientes(nome);
        s->selecionaPrimeira();
        s->AbreCliente();
    });
}

TEST_F(FrmProcuraOperTest, EnterNoClienteAbreOSeletor) {
    frm_procura_oper& w = abre();
    const int antes = w.cbCliente->count();
    w.cbCliente->setFocus();
    w.cbCliente->setEditText("ZETA");
    escolheNoSeletor("ZETA", true);
    QTest::keyRelease(w.cbCliente->lineEdit(), Qt::Key_Return);
    // The picked client is appended as a new item even though the list already holds that name, so
    // the count grows by one and the new last index, equal to the old count, is selected.
    ASSERT_EQ(w.cbCliente->count(), antes + 1);
    EXPECT_EQ(w.cbCliente->currentIndex(), antes);
    EXPECT_EQ(w.cbCliente->currentText(), "ZETA SEM DADOS");
    // The id comes from the picked item, unlike text that is merely typed, which gives 0.
    EXPECT_EQ(w.filtros().cli_id, kCliZeta);
    w.cmdBusca_Click();
    EXPECT_EQ(chaves(w), QList<qint64>{4});

    // Closed without a pick: nothing added, the typed text stays.
    w.cbCliente->setFocus();
    w.cbCliente->setEditText("JOAO");
    escolheNoSeletor("JOAO", false);
    QTest::keyRelease(w.cbCliente->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(w.cbCliente->count(), antes + 1);
    EXPECT_EQ(w.cbCliente->currentText(), "JOAO");
}

TEST_F(FrmProcuraOperTest, AbreAOperacaoSelecionada) {
    frm_procura_oper& w = abre();
    w.cmdBusca_Click();
    // Without a selection nothing opens and the right button shows no menu.
    w.AbreOperacao();
    EXPECT_TRUE(resumo_.carregadas.isEmpty());
    w.vg1->clearSelection();
    // Emits the signal directly, so no right click is simulated that could select a row by itself.
    QMetaObject::invokeMethod(w.vg1, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
    EXPECT_FALSE(w.mnuOper->isVisible());

    // With the default descending order, row 2 holds operation 2.
    seleciona(w, 2);
    QTest::keyClick(w.vg1, Qt::Key_Return);
    EXPECT_EQ(resumo_.carregadas, QList<qint64>{2});
    EXPECT_TRUE(resumo_.isVisible());
    const QRect r = w.vg1->visualRect(w.vg1->model()->index(0, 1));
    QTest::mouseClick(w.vg1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.vg1->viewport(), Qt::LeftButton, {}, r.center());
    // The double click on row 0 opened operation 600 once; the single click before it opened
    // nothing.
    EXPECT_EQ(resumo_.carregadas, (QList<qint64>{2, 600}));
    seleciona(w, 3);
    w.mnuAbrir->trigger();
    EXPECT_EQ(resumo_.carregadas, (QList<qint64>{2, 600, 1}));
    QMetaObject::invokeMethod(w.vg1, "customContextMenuRequested", Q_ARG(QPoint, QPoint(5, 5)));
    // The same signal as before now shows the menu, because a row is selected.
    EXPECT_TRUE(w.mnuOper->isVisible());
    w.mnuOper->hide();
    // The menu is available, but payment stays disabled because this test registers no payment
    // window.
    EXPECT_FALSE(w.mnupayop->isEnabled());

    // Esc hides the window and unloads it.
    QTest::keyClick(w.vg1, Qt::Key_Escape);
    // Checked before events are processed: hiding is immediate, while unloading waits for
    // processa.
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_procura_oper>());
}

TEST_F(FrmProcuraOperTest, ComandosComAlvoInstalado) {
    QStringList chamadas;
    QWidget cheque, relatorios;
    // Registering plain widgets under the expected names is enough to enable the two commands,
    // without the real payment and report windows.
    RegistroAlvos::registrarJanela("frm_cheque", [&] { return static_cast<QObject*>(&cheque); });
    RegistroAlvos::registrar("frm_cheque.Carregapagamento",
                             [&](const QVariantList& a) { chamadas << "pagar " + a.value(0).toString(); });
    RegistroAlvos::registrarJanela("frm_procura_oper_aux", [&] { return static_cast<QObject*>(&relatorios); });
    frm_procura_oper& w = abre();
    w.cmdBusca_Click();
    EXPECT_TRUE(w.mnupayop->isEnabled());
    EXPECT_TRUE(w.mnuRelatGera->isEnabled());
    seleciona(w, 1);
    w.mnupayop->trigger();
    // Row 1 is operation 4, and its id is passed as the first argument.
    EXPECT_EQ(chamadas, QStringList{"pagar 4"});
    EXPECT_EQ(QVariant(chamadas.value(0).mid(6)).metaType().id(), QMetaType::QString);
    EXPECT_TRUE(cheque.isVisible());
    // The report command asks for the supervisor password. A wrong one leaves the report window
    // hidden, and the right one opens it.
    prompter_.entradas.enqueue(QString("errada"));
    w.mnuRelatGera->trigger();
    EXPECT_FALSE(relatorios.isVisible());
    prompter_.entradas.enqueue(QString("pomba"));
    w.mnuRelatGera->trigger();
    EXPECT_TRUE(relatorios.isVisible());
    cheque.hide();
    relatorios.hide();
}

// A long fill (events served every few hundred rows) and what the user does meanwhile:
// an ordering option ends it with the grid emptied; the search button or its routine
// called again is ignored; Esc hides the window at once and unloads it once the fill has
// stopped.
TEST_F(FrmProcuraOperTest, DuranteUmPreenchimentoLongo) {
    // Uses MariaDB's sequence tables to add 3000 operations, numbered 1001 to 4000, in one
    // statement.
    db::executar(strConn(), "INSERT INTO operacao (operacao_id, cli_id, data_2, planilha_id, situacao, invalida, bruto, "
                            "liquido) SELECT 1000 + seq, 1, '2026-03-02', 0, 1, 0, 10, 9 FROM seq_1_to_3000");
    // The 3000 rows added plus the four of the data set.
    const int total = 3004;
    // The interval is shared static state, so it is saved here and put back at the end for the
    // tests that follow.
    const int intervalo = PausasDoPreenchimento::intervaloMs;
    // With no minimum time between pauses, the fill serves events even on a fast machine, which
    // the timer below needs in order to run in the middle of it.
    PausasDoPreenchimento::intervaloMs = 0;
    enum class Acao { Ordem, BuscaDeNovo, Esc };
    const struct {
        const char* nome;
        Acao acao;
        int linhasAoFim;
    } casos[] = {
        {"opção de ordem", Acao::Ordem, 0},
        {"buscar de novo", Acao::BuscaDeNovo, total},
        {"Esc", Acao::Esc, -1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        frm_procura_oper& w = abre();
        bool durante = false;
        // The starting values, here and for the button, would fail the checks below if the timer
        // did not run during the search.
        int linhasNaHora = -1;
        QString legendaNaHora;
        bool botaoNaHora = true;
        // Queued before the search starts, so it runs at one of the fill's pauses, on the same
        // thread and inside cmdBusca_Click. It records the state first and acts afterwards, since
        // the action may change what is recorded.
        QTimer::singleShot(0, &w, [&] {
            durante = w.preenchendo();
            linhasNaHora = w.grade().linhas();
            legendaNaHora = w.cmdBusca->text();
            botaoNaHora = w.cmdBusca->isEnabled();
            switch (c.acao) {
            case Acao::Ordem: w.opORDcliente_nome->click(); break;
            case Acao::BuscaDeNovo:
                // Tries both ways in: the button, which is disabled during the fill, and the
                // routine itself, which has to ignore the second call on its own.
                QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
                w.cmdBusca_Click();
                break;
            case Acao::Esc:
                QTest::keyClick(w.vg1, Qt::Key_Escape);
                EXPECT_FALSE(w.isVisible());
                // Gives the unloading a chance to happen too early, while the fill is still using
                // the window.
                QCoreApplication::processEvents();
                // Still loaded while the fill runs.
                EXPECT_TRUE(Janelas::carregada<frm_procura_oper>());
                break;
            }
        });
        w.cmdBusca_Click();
        EXPECT_TRUE(durante);
        EXPECT_GT(linhasNaHora, 0);
        // More than zero and fewer than 3004 rows shows that the action really took place halfway
        // through the fill.
        EXPECT_LT(linhasNaHora, total);
        EXPECT_EQ(legendaNaHora, "Carregando...");
        EXPECT_FALSE(botaoNaHora);
        // The window is still a live object here, even after Esc, because its unloading waits for
        // events to be processed.
        EXPECT_FALSE(w.preenchendo());
        if (c.acao == Acao::Esc) {
            processa();
            EXPECT_FALSE(Janelas::carregada<frm_procura_oper>());
            // The window no longer exists after processa, so the remaining checks must not touch
            // w.
            continue;
        }
        EXPECT_EQ(w.cmdBusca->text(), "&Buscar Operações");
        EXPECT_TRUE(w.cmdBusca->isEnabled());
        EXPECT_EQ(w.grade().linhas(), c.linhasAoFim);
        // The view's model must agree with the grid's own count, also when the fill was cut short.
        EXPECT_EQ(w.vg1->model()->rowCount(), c.linhasAoFim);
        if (c.linhasAoFim == 0) {
            EXPECT_EQ(w.lbTOT->text(), "Total em Operações: R$ 0,00");
            EXPECT_TRUE(w.opORDcliente_nome->isChecked());
        } else {
            // Each operation once.
            const QList<qint64> k = chaves(w);
            // Duplicates would shrink the set. With 3004 rows and 3004 different ids, the second
            // search added nothing.
            EXPECT_EQ(QSet<qint64>(k.begin(), k.end()).size(), total);
        }
        // Each case starts with a new window, so the ordering option chosen in one does not carry
        // over to the next.
        Janelas::descarregarTodas();
        processa();
    }
    PausasDoPreenchimento::intervaloMs = intervalo;
}

// A search whose statement fails: the server's error shown, the grid and totals empty,
// the button back, the window still open; the next search works again.
TEST_F(FrmProcuraOperTest, BuscaQueFalhaMostraOErroEMantemAJanela) {
    frm_procura_oper& w = abre();
    // Fills the grid first, so that the failed search has rows and totals to clear.
    w.cmdBusca_Click();
    ASSERT_EQ(w.grade().linhas(), 4);
    // Renaming a table that the search reads makes its statement fail on the server, while the
    // connection stays usable.
    db::executar(strConn(), "RENAME TABLE representante TO representante_fora");
    prompter_.mensagens.clear();
    w.cmdBusca_Click();
    // Renamed back before any check, because a failing ASSERT would leave the test with the table
    // still renamed.
    db::executar(strConn(), "RENAME TABLE representante_fora TO representante");
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    // The table's name in the text shows that the server's own error reached the user.
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains("representante")) << prompter_.mensagens[0].texto.toStdString();
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(w.grade().linhas(), 0);
    EXPECT_EQ(w.lbTOT->text(), "Total em Operações: R$ 0,00");
    EXPECT_EQ(w.cmdBusca->text(), "&Buscar Operações");
    EXPECT_TRUE(w.cmdBusca->isEnabled());
    EXPECT_FALSE(w.preenchendo());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Janelas::carregada<frm_procura_oper>());
    // The failure must not leave the window in its filling state, where a new search would be
    // ignored.
    w.cmdBusca_Click();
    EXPECT_EQ(w.grade().linhas(), 4);
}

}  // namespace

#include "frm_procura_oper_test.moc"
