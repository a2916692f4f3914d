// The adjustments ledger window: its loaders as targets, the list and total, the
// period, adding lines, storing them, the prepared interest and its keys.
#include "frm_acertos.h"

#include "../acertos_teste.h"
#include "alvos.h"
#include "comportamento_janelas.h"
#include "instala_titulos.h"
#include "janelas.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Prefix of the loader targets called below, and also the name under which RegistroAlvos::janela
// and Janelas::achar find the window.
const QString kAlvoFrmAcertos = QStringLiteral("frm_acertos");
const QString kRelatorioFrmAcertos = QStringLiteral("frmRelatorioHTML.Relatorio_acertos");

// Windows and targets are looked up through static registries, so they outlive a single test. Each
// test therefore starts with no window loaded and the targets installed afresh, then drives the
// window as a user would: load it through a target, show it, type, click, and compare the grid,
// the recorded messages in prompter_ and the acertos rows.
class FrmAcertosTest : public AcertosBanco {
protected:
    void SetUp() override {
        AcertosBanco::SetUp();
        // A fatal assertion in the base SetUp only returns from that function. Without this check
        // the lines below would run on a fixture that is only half prepared.
        if (HasFatalFailure()) return;
        // Clears the histories from 200 up, the range in which IncluirRecusa creates its own row
        // 200, so a run cut short there leaves nothing that could make the next insert collide.
        executa("DELETE FROM historico WHERE historico_id >= 200");
        // Order matters: old windows go first, then the old targets, and only then does
        // InstalaTitulos register the targets again. Clearing after installing would leave nothing
        // to call.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTitulos();
    }
    // Windows are unloaded and really deleted before the registry is cleared and the base class
    // takes down its part, so no window outlives what the base provides.
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        AcertosBanco::TearDown();
    }
    // processEvents alone does not deliver the deletions requested with deleteLater when the test
    // runs outside an event loop; they have to be sent by type. The last pass handles whatever the
    // deletions themselves post.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Loads through the target name, as other windows do, and returns the one instance that
    // Janelas holds. The window is not shown here. The reference is valid only until the window is
    // unloaded and its deletion processed.
    static frm_acertos& carrega(qint64 cli) {
        EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmAcertos + ".CarregaAcertos", {QVariant::fromValue<qlonglong>(cli)}));
        return Janelas::obter<frm_acertos>();
    }
    // Waits until the window is active because Qt gives keyboard focus only inside an active
    // window; without that, the leaving rules and the focusWidget checks would not work.
    static void mostra(frm_acertos& w) {
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Moves the focus the way Tab does, so the field left runs its leaving rule.
    static void foco(QWidget* para) {
        para->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    // Reads the grid cell by cell as shown. It needs an item in each cell, even an empty one,
    // since item() returns null where none was set.
    static QList<QStringList> linhas(const frm_acertos& w) {
        QList<QStringList> r;
        for (int i = 0; i < w.vg1->rowCount(); ++i) {
            QStringList l;
            for (int c = 0; c < w.vg1->columnCount(); ++c) l << w.vg1->item(i, c)->text();
            r << l;
        }
        return r;
    }
    // Row keys from top to bottom: the acertos_id for a stored row, 0 for a line that was added
    // and not saved yet.
    static QList<qint64> chaves(const frm_acertos& w) {
        QList<qint64> r;
        for (int i = 0; i < w.vg1->rowCount(); ++i) r << w.chaveLinha(i);
        return r;
    }
    // Picks by the id kept as item data, not by text. An id that is not in the list gives -1 from
    // findData, which leaves the combo with nothing chosen.
    static void escolheHistorico(frm_acertos& w, qint64 historico) {
        w.cbDesp->setCurrentIndex(w.cbDesp->findData(QVariant::fromValue<qlonglong>(historico)));
    }
    // Types a line into the entry fields and presses "Incluir".
    static void inclui(frm_acertos& w, const QString& valor, qint64 historico, const QString& obs) {
        // The value is typed as keys after selecting the old content, so it replaces what was
        // there and passes the same key filter as a user's typing. History and note are set
        // directly.
        foco(w.txvalor);
        w.txvalor->selectAll();
        QTest::keyClicks(w.txvalor, valor);
        escolheHistorico(w, historico);
        w.txobservacoes->setPlainText(obs);
        QTest::mouseClick(w.cmdIncluir, Qt::LeftButton);
    }
    static bool carregada() { return Janelas::carregada<frm_acertos>(); }
};

// The rows are listed newest first, so b (05/03) comes before a (01/03), and the total is 150.50 -
// 1020.25 = -869.75. The row with the unknown history must be missing from the sum too: with its
// 1000 the total would be 130.25. A row without a date shows an empty cell, and a client without
// rows shows a zero total.
TEST_F(FrmAcertosTest, ListaETotalDoCliente) {
    const qint64 a = acerto(kBeta, 13, 150.5, QDate(2026, 3, 1), "Juros");
    acerto(kBeta, 9999, 1000, QDate(2026, 3, 2));  // unknown history: not listed
    const qint64 b = acerto(kBeta, 15, -1020.25, QDate(2026, 3, 5), "Cópia d'Ávila");
    acerto(kJoao + 1, 13, 7, QDate(2026, 3, 5));
    const qint64 c = acerto(kGrande, 17, 3, QDate());

    const struct {
        qint64 cli;
        QString nome;
        QList<QStringList> linhas;
        QList<qint64> chaves;
        const char* total;
    } casos[] = {
        {kBeta,
         kNomeBeta,
         {{"-R$ 1.020,25", "05/03/2026", "ACERTO DE OPERAÇÃO", "Cópia d'Ávila"},
          {"R$ 150,50", "01/03/2026", "JUROS DE MORA", "Juros"}},
         {b, a},
         "Total: -R$ 869,75"},
        {kGrande, kNomeGrande, {{"R$ 3,00", "", "DESCONTO", ""}}, {c}, "Total: R$ 3,00"},
        {kJoao, "JOAO DA SILVA", {}, {}, "Total: R$ 0,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cli);
        // Unloads the previous case's window, so each client is loaded into a new one and no line
        // or caption can carry over.
        Janelas::descarregarTodas();
        frm_acertos& w = carrega(caso.cli);
        EXPECT_FALSE(w.isVisible());  // the caller shows it
        EXPECT_EQ(w.windowTitle(), "Acertos e Reembolsos");
        EXPECT_EQ(w.lbCliente->text(), caso.nome);
        EXPECT_EQ(w.cliente(), QString::number(caso.cli));
        EXPECT_EQ(linhas(w), caso.linhas);
        EXPECT_EQ(chaves(w), caso.chaves);
        EXPECT_EQ(w.lbtot->text(), QString::fromUtf8(caso.total));
    }
    // The window of the last case is still loaded; headers and combo do not depend on its client
    // having rows.
    frm_acertos& w = Janelas::obter<frm_acertos>();
    QStringList cabecalhos;
    for (int i = 0; i < w.vg1->columnCount(); ++i) cabecalhos << w.vg1->horizontalHeaderItem(i)->text();
    EXPECT_EQ(cabecalhos, (QStringList{"Valor", "Data", "Historico", "Observação"}));
    // The combo shows category and history together, while the stored rows in the grid show the
    // history name alone. History 13 is the one chosen on loading.
    EXPECT_EQ(w.cbDesp->currentText(), "OPERACIONAL - JUROS DE MORA");
    EXPECT_EQ(w.cbDesp->currentData().toLongLong(), 13);
    EXPECT_GE(w.cbDesp->findText("OPERACIONAL - ACERTO DE OPERAÇÃO"), 0);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmAcertosTest, ClienteZeroRecusado) {
    acerto(kBeta, 13, 10, QDate(2026, 3, 2));
    // A window with a client and a line is already open, so the refusal has to replace its content
    // and not merely fail to fill an empty one.
    frm_acertos& antes = carrega(kBeta);
    mostra(antes);
    ASSERT_EQ(antes.vg1->rowCount(), 1);

    // As the worksheet does it: the loader, then the window shown.
    EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmAcertos + ".CarregaAcertos", {QVariant::fromValue<qlonglong>(0)}));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deve ter um cliente selecionado para utilizar os acertos!");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Informação");
    // Last use of the old reference. From here on the window is fetched again by name, because the
    // refused load leaves a window with no client.
    EXPECT_FALSE(antes.isVisible());

    auto* w = qobject_cast<frm_acertos*>(RegistroAlvos::janela(kAlvoFrmAcertos));
    ASSERT_NE(w, nullptr);
    mostra(*w);
    // A freshly loaded window: no client, no lines.
    EXPECT_EQ(w->cliente(), QString());
    EXPECT_EQ(w->lbCliente->text(), "Cliente:");
    EXPECT_EQ(w->vg1->rowCount(), 0);

    // "Filtrar" does nothing without a client.
    w->TxOperacao_data_2_ini->setText("02/03/2026");
    w->TxOperacao_data_2_fim->setText("02/03/2026");
    QTest::mouseClick(w->cmdFilter, Qt::LeftButton);
    EXPECT_EQ(w->vg1->rowCount(), 0);
    EXPECT_EQ(w->lbCliente->text(), "Cliente:");

    // "Salvar" stores nothing, asks nothing, and closes.
    inclui(*w, "5", 13, "sem cliente");
    ASSERT_EQ(w->vg1->rowCount(), 1);
    QTest::mouseClick(w->cmdSalva, Qt::LeftButton);
    // The single message is still the refusal from the loader, and the single row is the seeded
    // one.
    EXPECT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(conta(), 1);
    processa();
    EXPECT_FALSE(carregada());
}

// 3000000000 is above 2147483647, the largest signed 32-bit value, so the id has to stay 64 bits
// wide from the target's argument through the query to cliente().
TEST_F(FrmAcertosTest, ClienteDeNumeroGrande) {
    acerto(kGrande, 13, 42, QDate(2026, 3, 2));
    frm_acertos& w = carrega(kGrande);
    EXPECT_EQ(w.lbCliente->text(), kNomeGrande);
    EXPECT_EQ(w.cliente(), "3000000000");
    EXPECT_EQ(w.vg1->rowCount(), 1);
    EXPECT_EQ(w.lbtot->text(), "Total: R$ 42,00");
}

// Four rows surround the period: 04/09 before it, 08/09 and 09/09 inside, 15/09 after. The test
// moves the limits by typing and leaving the fields, then filters with the button.
TEST_F(FrmAcertosTest, FiltroComInicioNoSabadoEFimVazio) {
    acerto(kBeta, 13, 1, QDate(2026, 9, 4));
    const qint64 terca = acerto(kBeta, 13, 20, QDate(2026, 9, 8));
    const qint64 quarta = acerto(kBeta, 15, 300, QDate(2026, 9, 9));
    acerto(kBeta, 13, 4000, QDate(2026, 9, 15));
    frm_acertos& w = carrega(kBeta);
    mostra(w);
    ASSERT_EQ(w.vg1->rowCount(), 4);
    // An unsaved line and, below, a client renamed directly in the table: filtering must read both
    // list and name again from the database.
    inclui(w, "9", 13, "não gravada");
    ASSERT_EQ(w.vg1->rowCount(), 5);
    executa("UPDATE clientes SET nome = 'BETA RENOMEADA' WHERE cli_id = ?", {kBeta});

    // Saturday 05/09; Monday 07/09 is a holiday: Tuesday 08/09.
    foco(w.TxOperacao_data_2_ini);
    // The slashes are dropped while typing, which leaves 05092026. The date is formatted and moved
    // to a working day only when the field loses the focus.
    QTest::keyClicks(w.TxOperacao_data_2_ini, "05/09/2026");
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "05092026");
    foco(w.TxOperacao_data_2_fim);
    // Leaving the start field also fills the empty end field with the moved date, so the period
    // becomes the single day 08/09.
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "08/09/2026");
    EXPECT_EQ(w.TxOperacao_data_2_fim->text(), "08/09/2026");
    QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
    EXPECT_EQ(w.lbCliente->text(), "BETA RENOMEADA");
    EXPECT_EQ(chaves(w), (QList<qint64>{terca}));  // the added line is dropped
    EXPECT_EQ(w.lbtot->text(), "Total: R$ 20,00");

    // Both limits count; a start left again keeps the end already there.
    foco(w.TxOperacao_data_2_fim);
    w.TxOperacao_data_2_fim->selectAll();
    QTest::keyClicks(w.TxOperacao_data_2_fim, "09092026");
    QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
    EXPECT_EQ(w.TxOperacao_data_2_fim->text(), "09/09/2026");
    // 08/09 to 09/09 takes in both rows, newest first: 300 + 20 = 320.
    EXPECT_EQ(chaves(w), (QList<qint64>{quarta, terca}));
    EXPECT_EQ(w.lbtot->text(), "Total: R$ 320,00");

    // A start after the end is not corrected or refused: 10/09 to 09/09 just gives an empty list
    // and a zero total, without a message.
    foco(w.TxOperacao_data_2_ini);
    w.TxOperacao_data_2_ini->selectAll();
    QTest::keyClicks(w.TxOperacao_data_2_ini, "10092026");
    QTest::mouseClick(w.cmdFilter, Qt::LeftButton);
    EXPECT_EQ(w.TxOperacao_data_2_ini->text(), "10/09/2026");
    EXPECT_EQ(w.TxOperacao_data_2_fim->text(), "09/09/2026");
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbtot->text(), "Total: R$ 0,00");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Each field has two rules: a filter on each key, and a formatting when the focus leaves. The
// cases check the text after each stage. The value keeps digits, comma and minus, so 12a.3,5
// becomes 123,5; leaving rounds to two decimals, so 1234,567 ends in 57. A lone minus is not a
// number and stays as typed. A date accepts two-digit years.
TEST_F(FrmAcertosTest, TeclasESaidaDosCampos) {
    frm_acertos& w = carrega(kBeta);
    mostra(w);
    const struct {
        const char* campo;
        const char* digitado;
        const char* aoDigitar;
        const char* aoSair;
    } casos[] = {
        {"txvalor", "12a.3,5", "123,5", "R$ 123,50"},
        {"txvalor", "-1234,567", "-1234,567", "-R$ 1.234,57"},
        {"txvalor", ",5", ",5", "R$ 0,50"},
        {"txvalor", "-", "-", "-"},
        {"txvalor", "", "", ""},
        {"TxOperacao_data_2_ini", "1a0-0,3.2026", "10032026", "10/03/2026"},
        {"TxOperacao_data_2_fim", "140326", "140326", "16/03/2026"},  // Saturday 14 -> Monday 16
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digitado);
        // Found by object name, so the fields must keep object names equal to the names in the
        // table above.
        auto* e = w.findChild<QLineEdit*>(QLatin1String(c.campo));
        ASSERT_NE(e, nullptr);
        foco(e);
        e->clear();
        QTest::keyClicks(e, QString::fromUtf8(c.digitado));
        EXPECT_EQ(e->text(), QString::fromUtf8(c.aoDigitar));
        // Moving the focus to the grid is what triggers the formatting; until then the text is the
        // raw typing checked above.
        foco(w.vg1);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.aoSair));
    }
}

// Added lines exist only in the window: they go below the stored rows with key 0, the total stays
// at the stored 150.50 despite -12.50 and 1000, and the table still holds one row. After each one
// the value and the note are emptied for the next entry.
TEST_F(FrmAcertosTest, IncluirAcrescentaLinhaForaDoTotal) {
    const qint64 a = acerto(kBeta, 13, 150.5, QDate(2026, 3, 1));
    frm_acertos& w = carrega(kBeta);
    mostra(w);
    inclui(w, "-12,5", 15, "Devolução d'Ávila");
    inclui(w, "1000", 13, "");
    EXPECT_EQ(linhas(w), (QList<QStringList>{
                             {"R$ 150,50", "01/03/2026", "JUROS DE MORA", ""},
                             // The workstation's date; category and name of the history.
                             {"-R$ 12,50", "12/03/2026", "OPERACIONAL - ACERTO DE OPERAÇÃO", "Devolução d'Ávila"},
                             {"R$ 1.000,00", "12/03/2026", "OPERACIONAL - JUROS DE MORA", ""},
                         }));
    EXPECT_EQ(chaves(w), (QList<qint64>{a, 0, 0}));
    // The history id is kept with the line, beside the visible text.
    EXPECT_EQ(w.historicoLinha(1), 15);
    EXPECT_EQ(w.historicoLinha(2), 13);
    EXPECT_EQ(w.lbtot->text(), "Total: R$ 150,50");
    EXPECT_EQ(w.txvalor->text(), QString());
    EXPECT_EQ(w.txobservacoes->toPlainText(), QString());
    EXPECT_TRUE(w.cmdIncluir->isEnabled());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(conta(), 1);
}

TEST_F(FrmAcertosTest, IncluirRecusa) {
    // History 200 must exist while the window loads so that the combo lists it, and is deleted
    // afterwards. Choosing it then shows that Incluir checks the history against the database and
    // does not rely on the list it loaded.
    executa("INSERT INTO historico (historico_id, historico_cat_id, historico) VALUES (200, 1, 'APAGADO DEPOIS')");
    frm_acertos& w = carrega(kBeta);
    mostra(w);
    executa("DELETE FROM historico WHERE historico_id = 200");
    const struct {
        const char* nome;
        const char* valor;
        qint64 historico;  // 0: none chosen
        const char* mensagem;
        // The field that must have the focus after the refusal, so the user can correct it at
        // once.
        QWidget* foco;
    } casos[] = {
        {"valor vazio", "", 13, "Entre com um valor!", w.txvalor},
        {"só brancos", "  ", 13, "Entre com um valor!", w.txvalor},
        {"não é número", "abc", 13, "Entre com um valor!", w.txvalor},
        {"sem histórico", "R$ 5,00", 0, "Escolha um histórico!", w.cbDesp},
        {"histórico apagado", "R$ 5,00", 200, "Escolha um histórico!", w.cbDesp},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        // Starts from the grid, which is not the expected place in any case, so a focus found on
        // c.foco was put there by Incluir.
        foco(w.vg1);
        // setText goes round the key filter, which is how letters and blanks can reach Incluir at
        // all.
        w.txvalor->setText(QString::fromUtf8(c.valor));
        if (c.historico == 0)
            w.cbDesp->setCurrentIndex(-1);
        else
            escolheHistorico(w, c.historico);
        w.txobservacoes->setPlainText("obs");
        // Called directly, because a mouse click could itself move the focus that is checked
        // below.
        w.Incluir();
        EXPECT_EQ(w.vg1->rowCount(), 0);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro!");
        EXPECT_EQ(QApplication::focusWidget(), c.foco);
        // A refusal keeps what was entered and leaves the button usable for another try.
        EXPECT_EQ(w.txobservacoes->toPlainText(), "obs");
        EXPECT_TRUE(w.cmdIncluir->isEnabled());
    }
}

TEST_F(FrmAcertosTest, SalvarSimGravaAsNovasNumaVez) {
    const qint64 velho = acerto(kGrande, 13, 5, QDate(2026, 3, 1));
    frm_acertos& w = carrega(kGrande);
    mostra(w);
    inclui(w, "-12,5", 15, "Devolução d'Ávila");
    inclui(w, "100", 13, "");
    // The answer has to be queued before the click, since the question is asked and answered while
    // the click is being handled.
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdSalva, Qt::LeftButton);

    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja Salvar os acertos ao Cliente?");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Pergunta);
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Salvar");

    QSqlQuery q = db::executar(strConn(),
                               "SELECT acertos_id, cli_id, historico_id, valor, data_lanc, observacoes FROM acertos "
                               "ORDER BY acertos_id");
    // Expected rows in the order of acertos_id. Reading them in this order also checks that the
    // new lines are stored from top to bottom of the grid.
    const struct {
        qint64 historico;
        double valor;
        QDate data;
        const char* obs;
    } esperados[] = {
        {13, 5, QDate(2026, 3, 1), ""},                  // the stored row, not written again
        {15, -12.5, servidor(), "Devolução d'Ávila"},    // the server's date, not the workstation's
        {13, 100, servidor(), ""},
    };
    QList<qint64> ids;
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.valor);
        ASSERT_TRUE(q.next());
        ids << q.value(0).toLongLong();
        EXPECT_EQ(q.value(1).toLongLong(), kGrande);
        EXPECT_EQ(q.value(2).toLongLong(), e.historico);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), e.valor);
        EXPECT_EQ(q.value(4).toDate(), e.data);
        EXPECT_EQ(q.value(5).toString(), QString::fromUtf8(e.obs));
    }
    EXPECT_FALSE(q.next());
    EXPECT_EQ(ids[0], velho);
    // The lines now carry their rows: they would never be stored again.
    EXPECT_EQ(chaves(w), ids);
    // The window is hidden at once but not yet deleted, which is why the keys could still be read
    // above. After processa the reference w must not be used.
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(carregada());
}

// The first line is valid and the second exceeds the column. Both are written as one unit, so the
// failure of the second must also undo the first: the table stays empty, not with one row of 10.
TEST_F(FrmAcertosTest, SalvarComFalhaNaoGravaNadaEFica) {
    frm_acertos& w = carrega(kBeta);
    mostra(w);
    inclui(w, "10", 13, "cabe");
    inclui(w, "100000000000", 13, "não cabe na coluna");
    ASSERT_EQ(w.vg1->rowCount(), 2);
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdSalva, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    // Message 0 is the question whether to save; the error follows as message 1.
    EXPECT_TRUE(prompter_.mensagens[1].texto.startsWith("-2147467259 - "));
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Critico);
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Erro");
    EXPECT_EQ(conta(), 0);
    // Gives a wrongly requested deletion the chance to happen before the window is checked. The
    // keys are still 0, so both lines remain marked as not stored.
    processa();
    ASSERT_TRUE(carregada());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(chaves(w), (QList<qint64>{0, 0}));
}

// Runs each way of leaving with an unsaved line. Answering No to the save question closes without
// storing; the discard question keeps the window on No and unloads it on Yes. No path may write a
// row or ask twice.
TEST_F(FrmAcertosTest, FecharSemGravar) {
    const auto esc = [](frm_acertos& w) { QTest::keyClick(w.txobservacoes, Qt::Key_Escape); };
    const struct {
        const char* nome;
        std::function<void(frm_acertos&)> fecha;
        Resposta resposta;
        // Null stands for the usual discard question, kPerguntaDescartar.
        const char* pergunta;
        bool fica;
    } casos[] = {
        {"Salvar, Não", [](frm_acertos& w) { QTest::mouseClick(w.cmdSalva, Qt::LeftButton); }, Resposta::No,
         "Deseja Salvar os acertos ao Cliente?", false},
        {"Esc, Não", esc, Resposta::No, nullptr, true},
        {"Esc, Sim", esc, Resposta::Yes, nullptr, false},
        // The boxes' typing counts as saved: the included line alone still asks.
        {"Esc, só a linha",
         [esc](frm_acertos& w) {
             DigitacaoSalva(&w);
             esc(w);
         },
         Resposta::No, nullptr, true},
        {"caixa de fechar, Sim",
         [](frm_acertos& w) {
             // Sent to the window handle, this takes the path of the close box in the title bar,
             // so the window's own close handling decides.
             QCloseEvent fecha;
             QCoreApplication::sendEvent(w.windowHandle(), &fecha);
         },
         Resposta::Yes, nullptr, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        frm_acertos& w = carrega(kBeta);
        mostra(w);
        inclui(w, "10", 13, "não vai");
        ASSERT_EQ(w.vg1->rowCount(), 1);
        // An answer left over from an earlier case would be taken first and shift this case's
        // answer.
        prompter_.respostas.clear();
        prompter_.respostas.enqueue(c.resposta);
        c.fecha(w);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, c.pergunta ? QString::fromUtf8(c.pergunta) : kPerguntaDescartar);
        EXPECT_EQ(conta(), 0);
        processa();
        EXPECT_EQ(carregada(), c.fica);
        if (c.fica) {
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.vg1->rowCount(), 1);
            // Unloading from code asks nothing, and gives the next case a new window in place of
            // the one that stayed open.
            Janelas::descarregar<frm_acertos>();
        }
    }
}

// The two loaders are called in both orders: the interest before the client in the first case,
// after it in the second. Either way value, note and history must end up prepared next to the
// client's rows, so loading a client may not empty the entry fields.
TEST_F(FrmAcertosTest, PreparaJurosPelosAlvos) {
    acerto(kBeta, 15, 50, QDate(2026, 3, 1));
    // Due ten days before the server's date: 1000 × 3 / 100 / 30 × 10 = 10.
    const qint64 mora = titulo("NF-77", 1000, 3, servidor().addDays(-10));
    // Here the days come from the two dates passed to the target, 10/05/2010 to 20/05/2010: again
    // 10 days, and 1000 × 3 / 100 / 30 × 10 = 10.
    const qint64 prorrogado = titulo("DOC-9", 1000, 3, QDate(2010, 5, 10));
    const struct {
        const char* nome;
        std::function<void()> chama;
        const char* observacao;
    } casos[] = {
        {"baixa com mora ao cliente",
         [&] {
             EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmAcertos + ".Carregadoc", {QVariant::fromValue<qlonglong>(mora)}));
             carrega(kBeta);
         },
         "(AUTO) Mora ref título: NF-77"},
        {"prorrogação ao cliente",
         [&] {
             carrega(kBeta);
             EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmAcertos + ".CarregadocProrrog",
                                               {QVariant::fromValue<qlonglong>(prorrogado), "10/05/2010", "20/05/2010"}));
         },
         "(AUTO) Ref Prorrogação título: DOC-9"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Also drops the line added by the previous case; no question is asked for it, as the
        // empty message list at the end confirms.
        Janelas::descarregarTodas();
        c.chama();
        frm_acertos& w = Janelas::obter<frm_acertos>();
        EXPECT_EQ(w.txvalor->text(), "R$ 10,00");
        EXPECT_EQ(w.txobservacoes->toPlainText(), QString::fromUtf8(c.observacao));
        EXPECT_EQ(w.cbDesp->currentData().toLongLong(), 13);
        EXPECT_EQ(w.vg1->rowCount(), 1);  // the client's row, and no line yet
        EXPECT_EQ(w.lbtot->text(), "Total: R$ 50,00");
        mostra(w);
        QTest::mouseClick(w.cmdIncluir, Qt::LeftButton);
        ASSERT_EQ(w.vg1->rowCount(), 2);
        EXPECT_EQ(linhas(w)[1], (QStringList{"R$ 10,00", "12/03/2026", "OPERACIONAL - JUROS DE MORA",
                                             QString::fromUtf8(c.observacao)}));
        // Preparing and including write nothing: only the seeded row is in the table.
        EXPECT_EQ(conta(), 1);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// No title has the id 424242. The target still counts as called, but what the user had typed stays
// and no message appears.
TEST_F(FrmAcertosTest, TituloInexistenteDeixaOsCampos) {
    const struct {
        const char* alvo;
        QVariantList argumentos;
    } casos[] = {
        {".Carregadoc", {QVariant::fromValue<qlonglong>(424242)}},
        {".CarregadocProrrog", {QVariant::fromValue<qlonglong>(424242), "10/05/2010", "20/05/2010"}},
    };
    frm_acertos& w = carrega(kBeta);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.alvo);
        w.txvalor->setText("R$ 3,00");
        w.txobservacoes->setPlainText("minha");
        EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmAcertos + QLatin1String(c.alvo), c.argumentos));
        EXPECT_EQ(w.txvalor->text(), "R$ 3,00");
        EXPECT_EQ(w.txobservacoes->toPlainText(), "minha");
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmAcertosTest, F11ImprimeAsLinhasComoEstao) {
    acerto(kBeta, 13, 150.5, QDate(2026, 3, 1));
    frm_acertos& w = carrega(kBeta);
    mostra(w);
    inclui(w, "7", 15, "acrescentada");

    // Until the reports exist, F11 does nothing.
    QTest::keyClick(w.vg1, Qt::Key_F11);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(prompter_.mensagens.isEmpty());

    QVariantList argumentos;
    QList<QStringList> lidas;
    // The handler stands in for the report and holds references to the locals above. It is called
    // only while this test runs, and TearDown clears the registry.
    RegistroAlvos::registrar(kRelatorioFrmAcertos, [&](const QVariantList& a) {
        argumentos = a;
        // The report reads the grid of the window, found by name.
        auto* vg1 = Janelas::achar(kAlvoFrmAcertos)->findChild<QTableWidget*>("vg1");
        for (int i = 0; i < vg1->rowCount(); ++i)
            lidas << QStringList{vg1->item(i, 0)->text(), vg1->item(i, 1)->text(), vg1->item(i, 2)->text(),
                                 vg1->item(i, 3)->text()};
    });
    // Pressed in the value field this time, while the first try was in the grid: the key works
    // wherever the focus is of these two. The client's name is the only argument; the lines,
    // including the unsaved one, are read from the grid.
    QTest::keyClick(w.txvalor, Qt::Key_F11);
    EXPECT_EQ(argumentos, (QVariantList{kNomeBeta}));
    EXPECT_EQ(lidas, (QList<QStringList>{{"R$ 150,50", "01/03/2026", "JUROS DE MORA", ""},
                                         {"R$ 7,00", "12/03/2026", "OPERACIONAL - ACERTO DE OPERAÇÃO", "acrescentada"}}));
    EXPECT_TRUE(w.isVisible());
}

}  // namespace
