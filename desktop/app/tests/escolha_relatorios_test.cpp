// The report choosers of the operations and title managers, reached as the program
// reaches them (menu item, search, F11), on real searches, with the report methods the
// program installs.
#include "../../operations/tests/gerenciador_teste.h"
#include "banco_teste.h"
#include "abridor_falso.h"
#include "alvos.h"
#include "frm_procura_oper.h"
#include "frm_procura_oper_aux.h"
#include "frm_procura_tit.h"
#include "frm_procura_tit_aux.h"
#include "grade_textos.h"
#include "instala_programa.h"
#include "janelas.h"
#include "menu.h"
#include "pastas_teste.h"
#include "senha.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Drives the operations and title report choosers from the menu item down to the printed page.
// Each test opens a manager, picks a sort order, usually searches, and sends F11 to its grid; the
// sort order then decides which options and special layouts the chooser offers. Printing ends
// either in Relatorio.htm plus an entry in the fake opener, or in a report method that the test
// registered over the installed one. Windows, targets, menu items and the company globals are
// shared by the whole process, so they are set and cleared around every test. The title tests
// derive from this fixture and reuse its data.
class EscolhaRelatoriosTest : public GerenciadorBanco {
protected:
    void SetUp() override {
        GerenciadorBanco::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the steps below would run with no database behind them.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        const QDir origem(quelvar::teste::PastaModelos());
        const QString destino = pastas_.caminho(QStringLiteral("programa/relatorios/HTML"));
        // QFile::copy does not create folders, so the destination path has to exist before the
        // first template is copied.
        QDir().mkpath(destino);
        for (const QString& m : origem.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(origem.filePath(m), destino + QLatin1Char('/') + m));
        // Windows, targets and menu items left by an earlier test go first, so that InstalaAreas
        // starts from empty registries.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        InstalaAreas();
        // The ampersand is deliberate test data: the printed page must show it escaped, as "Firma
        // &amp; Cia".
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
        // The stored value is the hash of the password that f11 types by default; "errada" is the
        // one that must be refused.
        SenhaSuperv = HashSenha(QStringLiteral("chefe"));
        // Three open titles of operation 1, due on two dates.
        const char* titulos[][3] = {{"1001", "150", "2026-04-10"}, {"1002", "250", "2026-04-10"},
                                    {"1003", "350", "2026-05-10"}};
        // The three values add up to 750,00, the total that the page tests look for. The ids are
        // fixed so that TearDown can delete exactly these rows.
        for (const auto& t : titulos)
            db::executar(strConn(),
                         "INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, valor, vencimento, esp, "
                         "fechado) VALUES (?, 1, 1, 113579246000101, ?, ?, 2, 1)",
                         {QString::fromLatin1(t[0]), QString::fromLatin1(t[1]), QString::fromLatin1(t[2])});
    }
    // Windows are unloaded and their deferred deletions run before the registries and the database
    // go, so no window outlives what it uses. The rows must be deleted before the base TearDown.
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        DescarregaItensMenu();
        db::executar(strConn(), "DELETE FROM digitacao WHERE digitacao_id BETWEEN 1001 AND 1003");
        IDR_EMPRESA.clear();
        SenhaSuperv.clear();
        GerenciadorBanco::TearDown();
    }
    // processEvents alone does not deliver deferred deletions, so they are sent explicitly. The
    // last pass handles whatever those deletions posted.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    template <class T>
    static T* carregada() {
        // Asks whether the window is loaded before obtaining it, so a null result tells a test
        // that the chooser has unloaded itself.
        return Janelas::carregada<T>() ? &Janelas::obter<T>() : nullptr;
    }
    // The operations manager from its menu item, searched in the order of `ordem`.
    frm_procura_oper& operacoes(const char* ordem) {
        ExecutaItemMenu(QStringLiteral("mnugerop"));
        processa();
        frm_procura_oper& w = Janelas::obter<frm_procura_oper>();
        // `ordem` must be the object name of a radio button in the window, because the result of
        // findChild is used at once. A click, unlike setChecked, also runs the clicked handlers.
        w.findChild<QRadioButton*>(QLatin1String(ordem))->click();
        w.cmdBusca_Click();
        w.activateWindow();
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The
        // wait matters because the next step is usually a key sent to this window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // F11 on the manager's grid, the password typed.
    frm_procura_oper_aux* f11(frm_procura_oper& w, const QString& senha = QStringLiteral("chefe")) {
        // The answer is queued before the key, since the password is asked for while the key is
        // being handled.
        prompter_.entradas.enqueue(senha);
        QTest::keyClick(w.vg1, Qt::Key_F11);
        processa();
        auto* e = carregada<frm_procura_oper_aux>();
        // A chooser that is loaded but not shown counts as not opened, so null covers both cases.
        return e && e->isVisible() ? e : nullptr;
    }
    // Compares entries by their item data, in list order, so positions and data can be told apart:
    // in the basic list position 3 carries 5.
    static QList<int> itens(const QComboBox* c) {
        QList<int> r;
        for (int i = 0; i < c->count(); ++i) r << c->itemData(i).toInt();
        return r;
    }
    // Sends the focus-out event straight to the widget, so its leave handling runs whether or not
    // the widget really had the focus.
    static void sai(QWidget* w) {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &e);
    }
    // Returns the raw bytes of the last page written, or an empty array when there is none. An
    // empty array passes any check that a text is absent, so such a check needs a positive one
    // beside it.
    QByteArray relatorio() const {
        QFile f(pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Holds both ends of a print: the templates copied under "programa" and the page written under
    // "data".
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    // Keeps one entry for each page handed over for opening; the count grows through a test unless
    // the test clears it.
    AbridorFalso abridor_;
};

// With the search sorted by operation number, only the first of the three sort-bound options is
// offered, and the special list has no entries beyond the basic eight.
TEST_F(EscolhaRelatoriosTest, OperacoesPorNumero) {
    frm_procura_oper& w = operacoes("opORDoperacao_id");
    ASSERT_EQ(w.grade().linhas(), 4);
    ASSERT_TRUE(w.mnuRelatGera->isEnabled());
    frm_procura_oper_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), " Relatórios");
    EXPECT_EQ(prompter_.perguntasEntrada, QStringList{"Insira senha superusuário"});
    // The data value 1 appears twice because two entries lead to the same report;
    // CadaEntradaChamaSeuMetodo shows positions 0 and 1 running one method.
    EXPECT_EQ(itens(e->cbRelat), (QList<int>{1, 1, 2, 5, 3, 4, 6, 7}));
    EXPECT_EQ(e->cbRelat->currentIndex(), 0);
    EXPECT_TRUE(e->Option1->isChecked());
    EXPECT_TRUE(e->Option1->isEnabled());
    EXPECT_FALSE(e->Option2->isEnabled());
    EXPECT_FALSE(e->Option4->isEnabled());
    // The list with documents is installed; the liquidity index wants the manager's period.
    EXPECT_TRUE(e->Check2->isEnabled());
    // One empty end of the period is enough to disable the option, so the expectation is computed
    // from the manager's own boxes rather than fixed.
    EXPECT_EQ(e->Option5->isEnabled(),
              !w.TxOperacao_data_2_ini->text().isEmpty() && !w.TxOperacao_data_2_fim->text().isEmpty());
    EXPECT_TRUE(e->Option6->isEnabled());
    EXPECT_TRUE(e->Option7->isEnabled());
    // The field lists: columns 7 to 37, Pis, Vl.Líquido and Vl.Bruto chosen.
    ASSERT_EQ(e->Cb1->count(), 31);
    // Columns 7 to 37 give 37 - 7 + 1 = 31 entries, so the last one is at index 30.
    EXPECT_EQ(e->Cb1->itemText(0), "Fator Real");
    EXPECT_EQ(e->Cb1->itemText(30), "Observações");
    EXPECT_EQ(e->Cb1->currentData().toInt(), 12);
    EXPECT_EQ(e->Cb2->currentData().toInt(), 11);
    EXPECT_EQ(e->Cb3->currentData().toInt(), 10);
    EXPECT_EQ(e->Cb1->currentText(), "Pis");

    // "Por Operação": the plain list of the four operations, and the chooser unloads.
    QTest::mouseClick(e->cmdPrint, Qt::LeftButton);
    processa();
    EXPECT_EQ(carregada<frm_procura_oper_aux>(), nullptr);
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QByteArray pagina = relatorio();
    EXPECT_TRUE(pagina.contains("Firma &amp; Cia"));
    EXPECT_EQ(pagina.count("<tr bgcolor="), 5);  // four operations and the total
    EXPECT_TRUE(pagina.contains("ZETA SEM DADOS"));
}

// Sorting by client or by date adds two layouts at the end of the special list, at positions 8 and
// 9 in both cases but with different data: 33 and 34 for the client, 11 and 12 for the date.
TEST_F(EscolhaRelatoriosTest, OperacoesPorClienteEPorData) {
    {
        frm_procura_oper& w = operacoes("opORDcliente_nome");
        frm_procura_oper_aux* e = f11(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(itens(e->cbRelat), (QList<int>{1, 1, 2, 5, 3, 4, 6, 7, 33, 34}));
        EXPECT_EQ(e->cbRelat->itemText(8), "OP Contabilidade SP Brenvoldi");
        EXPECT_EQ(e->cbRelat->itemText(9), "OP Contabilidade SP-interior");
        EXPECT_TRUE(e->Option2->isChecked());
        EXPECT_TRUE(e->Option2->isEnabled());
        EXPECT_FALSE(e->Option1->isEnabled());
        EXPECT_FALSE(e->Option4->isEnabled());
        // Esc must unload the chooser without printing, which also leaves the opener's count at
        // zero for the second half.
        QTest::keyClick(e, Qt::Key_Escape);
        processa();
        EXPECT_EQ(carregada<frm_procura_oper_aux>(), nullptr);
        EXPECT_TRUE(abridor_.abertos.isEmpty());
    }
    frm_procura_oper& w = operacoes("opORDoperacao_data_2");
    frm_procura_oper_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(itens(e->cbRelat), (QList<int>{1, 1, 2, 5, 3, 4, 6, 7, 11, 12}));
    EXPECT_TRUE(e->Option4->isChecked());
    EXPECT_FALSE(e->Option1->isEnabled());
    EXPECT_FALSE(e->Option2->isEnabled());
    // The detailed layout by date, from the special list.
    e->Option7->setChecked(true);
    // Position 8 is the entry with data 11 here. With the client order the same position would
    // select another layout.
    e->cbRelat->setCurrentIndex(8);
    EXPECT_EQ(e->metodoEscolhido(), "Relatorio_operacoes_brenvoldi");
    e->cmdPrint->click();
    processa();
    ASSERT_EQ(abridor_.abertos.size(), 1);
    EXPECT_TRUE(relatorio().contains("<b>Total: </b>"));
}

// "Imprimir com CNPJ" prints the list with the clients' documents; "Indice de liquidez",
// offered once the manager has a period, the open titles of the period's operations.
TEST_F(EscolhaRelatoriosTest, ComCnpjELiquidez) {
    frm_procura_oper& w = operacoes("opORDoperacao_id");
    frm_procura_oper_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->Check2->isEnabled());
    e->Check2->click();
    // Ticking the box alone changes the method: the selected option is still the one for the
    // operation number order.
    EXPECT_EQ(e->metodoEscolhido(), "Relatorio_operacoes_cnpj");
    QTest::mouseClick(e->cmdPrint, Qt::LeftButton);
    processa();
    EXPECT_EQ(carregada<frm_procura_oper_aux>(), nullptr);
    ASSERT_EQ(abridor_.abertos.size(), 1);
    QByteArray pagina = relatorio();
    EXPECT_TRUE(pagina.contains("ZETA SEM DADOS"));
    // The document is printed with its leading zeros, as fourteen digits.
    EXPECT_TRUE(pagina.contains("<td>00011122000133</td>"));
    // This check carries weight only because the ones above already proved that the page was read.
    EXPECT_FALSE(pagina.contains("<#"));

    // The period is filled in after the first chooser has gone, so a new search and a new F11 are
    // needed for a chooser that offers the option.
    w.TxOperacao_data_2_ini->setText(QStringLiteral("01/03/2026"));
    w.TxOperacao_data_2_fim->setText(QStringLiteral("31/03/2026"));
    w.cmdBusca_Click();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The earlier pointer is dead, as that chooser unloaded itself after printing; it must be
    // fetched again before any use.
    e = f11(w);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->Option5->isEnabled());
    e->Option5->click();
    ASSERT_TRUE(e->cmdPrint->isEnabled());
    QTest::mouseClick(e->cmdPrint, Qt::LeftButton);
    processa();
    // The opener was not cleared, so the second page brings the count to 2.
    ASSERT_EQ(abridor_.abertos.size(), 2);
    pagina = relatorio();
    // Operation 1, gross 1.000,00, with its three open titles (750,00).
    EXPECT_TRUE(pagina.contains("<b>1</b>"));
    // (1.000,00 - 750,00) / 1.000,00 = 25,00 %.
    EXPECT_TRUE(pagina.contains("<b>25,00 %</b>"));
    EXPECT_TRUE(pagina.contains("<b>R$ 750,00</b>"));
    EXPECT_FALSE(pagina.contains("<#"));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A value key leaves "Por Operação" selected though disabled; it still prints.
TEST_F(EscolhaRelatoriosTest, ChaveDeValorDeixaOpcao1) {
    frm_procura_oper& w = operacoes("opORDadval");
    frm_procura_oper_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Option1->isChecked());
    for (QRadioButton* r : {e->Option1, e->Option2, e->Option4}) EXPECT_FALSE(r->isEnabled());
    // Only the basic eight entries are left, as this order adds no layouts of its own.
    EXPECT_EQ(itens(e->cbRelat).size(), 8);
    EXPECT_TRUE(e->cmdPrint->isEnabled());
    e->cmdPrint->click();
    processa();
    EXPECT_EQ(abridor_.abertos.size(), 1);
}

TEST_F(EscolhaRelatoriosTest, SenhaErradaNaoAbre) {
    frm_procura_oper& w = operacoes("opORDoperacao_id");
    // Null alone does not say why the chooser failed to open, so the message is checked as well.
    EXPECT_EQ(f11(w, QStringLiteral("errada")), nullptr);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Senha incorreta, tente novamente");
    // Cancelled: nothing either.
    prompter_.mensagens.clear();
    // The key is sent directly because f11 would queue a password; here the queue is empty, which
    // stands for a cancelled question.
    QTest::keyClick(w.vg1, Qt::Key_F11);
    processa();
    EXPECT_EQ(carregada<frm_procura_oper_aux>(), nullptr);
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

// Leaving the special list on item 2 disables the field lists; another entry enables them.
TEST_F(EscolhaRelatoriosTest, ListaEspecialItem2DesabilitaCampos) {
    frm_procura_oper& w = operacoes("opORDoperacao_id");
    frm_procura_oper_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    // Position 2 also carries the data value 2, so this test does not tell which of the two the
    // chooser looks at.
    e->cbRelat->setCurrentIndex(2);
    sai(e->cbRelat);
    for (QComboBox* c : {e->Cb1, e->Cb2, e->Cb3}) EXPECT_FALSE(c->isEnabled());
    e->cbRelat->setCurrentIndex(0);
    // The field lists are checked only after the focus-out, since that is the moment the chooser
    // is expected to update them.
    sai(e->cbRelat);
    for (QComboBox* c : {e->Cb1, e->Cb2, e->Cb3}) EXPECT_TRUE(c->isEnabled());
}

// Every entry runs its own method with an empty subtitle, and the chooser unloads.
TEST_F(EscolhaRelatoriosTest, CadaEntradaChamaSeuMetodo) {
    QStringList chamados;
    QStringList argumentos;
    const QStringList metodos = {
        "Relatorio_operacoes", "Relatorio_operacoes_cliente", "Relatorio_operacoes_venc",
        "Relatorio_operacoesRS", "Relatorio_operacoes_cliente_iss_des_adv",
        "Relatorio_operacoes_cliente_iss_des_adv_sa", "Relatorio_operacoes_RS_cliente", "Relatorio_operacoes_RS_venc",
        "Relatorio_operacoesFATORDESPESA", "Relatorio_operacoesRScomreembolsos", "Relatorio_operacoes_brenvoldi",
        "Relatorio_operacoes_brenvoldi_interior", "Relatorio_operacoes_brenvoldi_nome",
        "Relatorio_operacoes_brenvoldi_nome_interior"};
    // Replaces the installed methods with recorders, so nothing is printed. The name is captured
    // by value because the loop variable ends with each round. The two lists are captured by
    // reference, so the recorders must not be called once the test body has returned.
    for (const QString& m : metodos)
        RegistroAlvos::registrar("frmRelatorioHTML." + m, [&, m](const QVariantList& a) {
            chamados << m;
            argumentos << a.value(0).toString();
        });
    struct Caso {
        const char* ordem;
        int entrada;  // -1: the option itself
        const char* metodo;
    };
    // Fifteen cases cover the fourteen methods, because positions 0 and 1 share one. Positions 8
    // and 9 appear under two orders, since their meaning depends on how the manager was sorted.
    const Caso casos[] = {
        {"opORDoperacao_id", -1, "Relatorio_operacoes"},
        {"opORDcliente_nome", -1, "Relatorio_operacoes_cliente"},
        {"opORDoperacao_data_2", -1, "Relatorio_operacoes_venc"},
        {"opORDoperacao_id", 0, "Relatorio_operacoesRS"},
        {"opORDoperacao_id", 1, "Relatorio_operacoesRS"},  // "de São Paulo - Capital"
        {"opORDoperacao_id", 2, "Relatorio_operacoes_cliente_iss_des_adv"},
        {"opORDoperacao_id", 3, "Relatorio_operacoes_cliente_iss_des_adv_sa"},
        {"opORDoperacao_id", 4, "Relatorio_operacoes_RS_cliente"},
        {"opORDoperacao_id", 5, "Relatorio_operacoes_RS_venc"},
        {"opORDoperacao_id", 6, "Relatorio_operacoesFATORDESPESA"},
        {"opORDoperacao_id", 7, "Relatorio_operacoesRScomreembolsos"},
        {"opORDoperacao_data_2", 8, "Relatorio_operacoes_brenvoldi"},
        {"opORDoperacao_data_2", 9, "Relatorio_operacoes_brenvoldi_interior"},
        {"opORDcliente_nome", 8, "Relatorio_operacoes_brenvoldi_nome"},
        {"opORDcliente_nome", 9, "Relatorio_operacoes_brenvoldi_nome_interior"},
    };
    for (const Caso& c : casos) {
        // Emptied for each case, so the comparison below proves exactly one call and not merely
        // that the method was among those called.
        chamados.clear();
        argumentos.clear();
        frm_procura_oper& w = operacoes(c.ordem);
        frm_procura_oper_aux* e = f11(w);
        ASSERT_NE(e, nullptr) << c.metodo;
        if (c.entrada >= 0) {
            // The entry of the special list counts only while this option is selected, so it is
            // clicked before the entry is set.
            e->Option7->click();
            e->cbRelat->setCurrentIndex(c.entrada);
        }
        ASSERT_TRUE(e->cmdPrint->isEnabled()) << c.metodo;
        e->cmdPrint->click();
        processa();
        EXPECT_EQ(chamados, QStringList{c.metodo});
        // A list holding one empty string: the method was called once and its subtitle was empty.
        // An empty list would mean no call at all.
        EXPECT_EQ(argumentos, QStringList{QString()});
        EXPECT_EQ(carregada<frm_procura_oper_aux>(), nullptr) << c.metodo;
    }
    // "Personalizado de 3 campos" runs nothing and closes.
    chamados.clear();
    frm_procura_oper& w = operacoes("opORDoperacao_id");
    frm_procura_oper_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    // The option can be confirmed like the others, so an empty `chamados` together with an
    // unloaded chooser is the whole expected result.
    e->Option6->click();
    ASSERT_TRUE(e->cmdPrint->isEnabled());
    e->cmdPrint->click();
    processa();
    EXPECT_TRUE(chamados.isEmpty());
    EXPECT_EQ(carregada<frm_procura_oper_aux>(), nullptr);
}

// ---- The title manager's chooser ----

class EscolhaTitulosTest : public EscolhaRelatoriosTest {
protected:
    // Restricts the search to operation 1, whose three titles SetUp inserted. With `busca` false
    // the criteria are filled in but the grid stays empty.
    frm_procura_tit& titulos(const char* ordem, bool busca = true) {
        ExecutaItemMenu(QStringLiteral("mnugertit"));
        processa();
        frm_procura_tit& w = Janelas::obter<frm_procura_tit>();
        w.findChild<QRadioButton*>(QLatin1String(ordem))->click();
        w.txOperacao->setText(QStringLiteral("1"));
        if (busca) w.cmdBusca_Click();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        return w;
    }
    // Queues no password, since this chooser opens without one. The name hides the base class's
    // f11, so a call for the operations manager from this fixture must be qualified.
    frm_procura_tit_aux* f11(frm_procura_tit& w) {
        QTest::keyClick(w.vg1, Qt::Key_F11);
        processa();
        auto* e = carregada<frm_procura_tit_aux>();
        return e && e->isVisible() ? e : nullptr;
    }
};

TEST_F(EscolhaTitulosTest, ListaVaziaAvisa) {
    frm_procura_tit& w = titulos("opORDVencimento", false);
    ASSERT_EQ(w.vg1->model()->rowCount(), 0);
    EXPECT_EQ(f11(w), nullptr);
    // The single message separates a warned refusal from a key that did nothing.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção caro usuário");
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith("Deve exitir resultados antes de solicitar um relatório."));
}

TEST_F(EscolhaTitulosTest, PorVencimentoImprimeListagem) {
    frm_procura_tit& w = titulos("opORDVencimento");
    ASSERT_EQ(w.vg1->model()->rowCount(), 3);
    ASSERT_TRUE(w.mnuGerarRelat->isEnabled());
    frm_procura_tit_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), " Campos Adicionais");
    EXPECT_TRUE(e->Option1->isChecked());
    EXPECT_TRUE(e->Option1->isEnabled());
    EXPECT_TRUE(e->Option9->isEnabled());
    // Options 6 and 7 are left out of this list because they stay enabled under this order too;
    // PorBaixaSoOption8 finds them enabled under another.
    for (QRadioButton* r : {e->Option2, e->Option3, e->Option4, e->Option5, e->Option8, e->Option10})
        EXPECT_FALSE(r->isEnabled()) << r->objectName().toStdString();
    // The default fields.
    QStringList escolhidos;
    for (QComboBox* c : {e->Cb1, e->Cb2, e->Cb3, e->cb4, e->cb5, e->cb6}) {
        EXPECT_EQ(c->count(), 35);
        escolhidos << c->currentText();
    }
    // The texts follow the order of the six boxes, so a swapped default would fail here as well as
    // a wrong one.
    EXPECT_EQ(escolhidos, (QStringList{"Venc.", "Borderô Nº", "Digitado em:", "Nosso Número", "Emitido em:", "Fechado"}));
    EXPECT_EQ(e->Cb1->currentData().toInt(), 3);
    e->cmdPrint->click();
    processa();
    EXPECT_EQ(carregada<frm_procura_tit_aux>(), nullptr);
    ASSERT_EQ(abridor_.abertos.size(), 1);
    const QByteArray pagina = relatorio();
    // The page is compared byte by byte, and \xed is the Latin-1 code of the accented i, so a page
    // written in UTF-8 would not match.
    EXPECT_TRUE(pagina.contains("3 t\xedtulos"));
    EXPECT_TRUE(pagina.contains("10/04/2026"));
}

// The chosen-column and risk listings, each from its option of the chooser on a real
// search: the page written from the installed template and handed to the opener.
TEST_F(EscolhaTitulosTest, PersonalizadasERiscoImprimem) {
    struct Caso {
        const char* ordem;
        const char* opcao;
        const char* metodo;
    };
    const Caso casos[] = {
        {"opORDVencimento", "Option6", "Relatorio_titulos_person_2"},
        {"opORDVencimento", "Option7", "Relatorio_titulos_person_3"},
        {"opORDcliente_nome", "Option2", "Relatorio_risco_cliente_simplificado"},
        {"opORDcliente_nome", "Option3", "Relatorio_risco_cliente_detalhado"},
        {"opORDcliente_nome", "Option10", "Relatorio_risco_cliente_detalhado_mora"},
        {"opORDsacado", "Option4", "Relatorio_risco_sacado_simplificado"},
        {"opORDsacado", "Option5", "Relatorio_risco_sacado_detalhado"},
    };
    // A late-interest rate, so that the grid's "Mora" column holds numbers.
    db::executar(strConn(), "UPDATE digitacao SET mora = 2 WHERE digitacao_id BETWEEN 1001 AND 1003");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metodo);
        // Cleared for each case, so that a count of 1 below means that this very case printed.
        abridor_.abertos.clear();
        frm_procura_tit& w = titulos(c.ordem);
        ASSERT_EQ(w.vg1->model()->rowCount(), 3);
        frm_procura_tit_aux* e = f11(w);
        ASSERT_NE(e, nullptr);
        auto* r = e->findChild<QRadioButton*>(QLatin1String(c.opcao));
        ASSERT_TRUE(r->isEnabled());
        r->click();
        EXPECT_EQ(e->metodoEscolhido(), c.metodo);
        ASSERT_TRUE(e->cmdPrint->isEnabled());
        QTest::mouseClick(e->cmdPrint, Qt::LeftButton);
        processa();
        EXPECT_EQ(carregada<frm_procura_tit_aux>(), nullptr);
        // On failure the first message shown to the user is added to the output; value(0) gives an
        // empty one when there was none.
        ASSERT_EQ(abridor_.abertos.size(), 1) << prompter_.mensagens.value(0).texto.toStdString();
        const QByteArray pagina = relatorio();
        EXPECT_TRUE(pagina.contains("Firma &amp; Cia"));
        // The total of the three titles: 150 + 250 + 350.
        EXPECT_TRUE(pagina.contains("750,00"));
        EXPECT_TRUE(pagina.contains("3 t\xedtulos"));
        EXPECT_FALSE(pagina.contains("<#")) << pagina.toStdString();
        // The chosen fields: the preset lists, their headers before the cells.
        if (QByteArray(c.opcao) == "Option7") {
            EXPECT_TRUE(pagina.contains("Border\xf4 N\xba: "));
        }
        if (QByteArray(c.opcao) == "Option6") {
            EXPECT_TRUE(pagina.contains("Venc.: 10/04/2026"));
        }
        // Unloads the manager and lets the deletion run, so the next order starts from a new
        // window and not from this one's state.
        Janelas::descarregar<frm_procura_tit>();
        processa();
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Sorted by settlement date: that listing, and the chosen-column ones, always offered.
TEST_F(EscolhaTitulosTest, PorBaixaSoOption8) {
    frm_procura_tit& w = titulos("opORDBaixa");
    frm_procura_tit_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Option8->isChecked());
    // Every name from Option1 to Option10 must exist, as each pointer is used without a check.
    for (int i = 1; i <= 10; ++i) {
        auto* r = e->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(i));
        EXPECT_EQ(r->isEnabled(), i == 8 || i == 6 || i == 7) << i;
    }
    EXPECT_TRUE(e->cmdPrint->isEnabled());
}

TEST_F(EscolhaTitulosTest, OutraOrdemDeixaOption8Desabilitada) {
    frm_procura_tit& w = titulos("opORDValor");
    frm_procura_tit_aux* e = f11(w);
    ASSERT_NE(e, nullptr);
    // An order with no listing of its own falls back on the settlement option, selected yet
    // disabled, and printing still follows it.
    EXPECT_TRUE(e->Option8->isChecked());
    EXPECT_FALSE(e->Option8->isEnabled());
    EXPECT_EQ(e->metodoEscolhido(), "Relatorio_titulos_baixa");
    // The settlement listing still runs.
    QStringList subtitulos;
    // Registered before the print click, so the call reaches this recorder instead of the
    // installed method.
    RegistroAlvos::registrar("frmRelatorioHTML.Relatorio_titulos_baixa",
                             [&](const QVariantList& a) { subtitulos << a.value(0).toString(); });
    e->cmdPrint->click();
    processa();
    EXPECT_EQ(subtitulos, QStringList{QString()});
}

TEST_F(EscolhaTitulosTest, SubtituloDasCaixas) {
    struct Caso {
        QList<QByteArray> caixas;
        QString subtitulo;
    };
    // The last case lists the boxes in a different order from the text: the subtitle keeps its own
    // order of open, overdue and falling due. Each piece brings its leading space, so the result
    // starts with one.
    const Caso casos[] = {
        {{}, ""},
        {{"ckvenc"}, " Títulos vencidos"},
        {{"ckavenc", "ckaberto", "ckvenc"}, " Títulos em aberto Títulos vencidos Títulos a Vencer"},
    };
    for (const Caso& c : casos) {
        QStringList subtitulos;
        RegistroAlvos::registrar("frmRelatorioHTML.Relatorio_titulos_vencimento",
                                 [&](const QVariantList& a) { subtitulos << a.value(0).toString(); });
        frm_procura_tit& w = titulos("opORDVencimento");
        ASSERT_EQ(w.vg1->model()->rowCount(), 3);
        // Ticked without their click, which would empty the list: the chooser reads them.
        for (QCheckBox* b : w.findChildren<QCheckBox*>())
            if (b->objectName() == "ckaberto" || b->objectName() == "ckvenc" || b->objectName() == "ckavenc")
                b->setChecked(c.caixas.contains(b->objectName().toLatin1()));
        frm_procura_tit_aux* e = f11(w);
        ASSERT_NE(e, nullptr);
        // Read before printing, as the chooser unloads afterwards; the same text must then reach
        // the report method as its first argument.
        EXPECT_EQ(e->subtitulo(), c.subtitulo);
        e->cmdPrint->click();
        processa();
        EXPECT_EQ(subtitulos, QStringList{c.subtitulo});
        // Without this the ticks would carry over into the next case.
        Janelas::descarregar<frm_procura_tit>();
        processa();
    }
}

// Both choosers drawn whole: every control inside the window, which fits its content.
// With QUELVAR_CAPTURAS naming a folder, the pictures are saved there (run under Xvfb with
// QT_QPA_PLATFORM=xcb to see them as the desktop draws them).
TEST_F(EscolhaTitulosTest, DesenhoDasEscolhas) {
    // An unset variable gives an empty string, and then no picture is saved.
    const QString capturas = qEnvironmentVariable("QUELVAR_CAPTURAS");
    frm_procura_oper& o = operacoes("opORDcliente_nome");
    // Qualified because the f11 of this fixture hides the one that takes the operations manager.
    QWidget* e = EscolhaRelatoriosTest::f11(o);
    ASSERT_NE(e, nullptr);
    frm_procura_tit& t = titulos("opORDVencimento");
    QWidget* et = f11(t);
    ASSERT_NE(et, nullptr);
    for (const auto& [janela, nome] : {std::pair{e, "frm_procura_oper_aux.png"}, std::pair{et, "frm_procura_tit_aux.png"}}) {
        janela->raise();
        processa();
        const QPixmap imagem = janela->grab();
        ASSERT_FALSE(imagem.isNull());
        // The picture is measured in device pixels: at a ratio of 2, a 400x300 window gives
        // 800x600, which divided by 2 is the window's size again.
        EXPECT_EQ(imagem.size() / imagem.devicePixelRatio(), janela->size());
        for (QWidget* c : janela->findChildren<QWidget*>()) {
            if (!c->isVisible()) continue;
            // A control's own position is relative to its parent, so nested controls are mapped to
            // window coordinates before the comparison.
            const QRect r(c->mapTo(janela, QPoint(0, 0)), c->size());
            EXPECT_TRUE(janela->rect().contains(r)) << c->objectName().toStdString();
        }
        EXPECT_GE(janela->width(), janela->sizeHint().width());
        if (!capturas.isEmpty()) {
            EXPECT_TRUE(imagem.save(capturas + "/" + nome));
        }
    }
}

}  // namespace
