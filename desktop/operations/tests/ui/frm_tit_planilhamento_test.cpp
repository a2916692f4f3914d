// The worksheet window on the demo database: opening, typing titles through the entry
// line, the key table, the grid events, the amount fields, the reverse searches, the row
// file and the last worksheet, and its place in the menu.
#include "frm_tit_planilhamento.h"
#include "busca_teste.h"

#include "alvos.h"
#include "arquivo_linhas.h"
#include "banco.h"
#include "banco_teste.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "frm_cadastrados.h"
#include "frmHeader.h"
#include "instala_operacoes.h"
#include "janelas.h"
#include "menu.h"
#include "navegacao.h"
#include "numeros.h"
#include "opcoes_planilha.h"
#include "pastas_teste.h"
#include "precificacao.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "registro.h"
#include "relogio_fixo.h"
#include "servidor_http_falso.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QWindow>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quelvar::teste {

// Stands for the print chooser of the operation statements: its hidden label Label2, and
// it goes away by itself when shown modally.
class ImpressaoFalsa : public QWidget {
    Q_OBJECT
public:
    ImpressaoFalsa() {
        Label2 = new QLabel(this);
        Label2->setObjectName(QStringLiteral("Label2"));
    }
    QLabel* Label2;
    int vezes = 0;
    bool modal = false;

protected:
    // Modality is read while the window is being shown, because that is when the caller's way of
    // showing it is in force. The counter lets a test tell one showing from several.
    void showEvent(QShowEvent*) override {
        ++vezes;
        modal = isModal();
        // The zero timer fires only when an event loop runs again, which for a modal show is its
        // own loop. Hiding there ends the modal wait; without it a test that opens the chooser
        // would never get control back.
        QTimer::singleShot(0, this, &QWidget::hide);
    }
};

}  // namespace quelvar::teste

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// A Wednesday with business days 180, 181, 365 and 366 days on.
QDate hoje() { return QDate(2026, 3, 4); }
// The form the grid and the boxes show: 6 April 2026 is "06/04/2026" here and "06042026" in
// digitos below. Comparing a box with the typed form would fail even when the date was accepted.
QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// As the entry field takes a date: digits only.
QString digitos(const QDate& d) { return d.toString(QStringLiteral("ddMMyyyy")); }

// One title in the forms it passes through. The typed and the shown value are kept apart because
// Enter formats the amount: "2500,5" becomes "R$ 2.500,50".
struct TituloPlanilha {
    QDate venc;
    QString digitado;  // as typed into txvalor
    QString valor;     // as the grid shows it
};

// Business days, none of them a holiday of the demo data.
const TituloPlanilha kTitulosPlanilha[] = {
    {QDate(2026, 4, 6), "1000", "R$ 1.000,00"},
    {QDate(2026, 4, 20), "2500,5", "R$ 2.500,50"},
    {QDate(2026, 6, 15), "731,07", "R$ 731,07"},
};

// Each name is used twice, as the key of a text in the model and as the object name of a line
// edit. A name without such a line edit makes findChild return null, which the tests then
// dereference.
const char* const kResultados[] = {"txtotal_faturado", "txBruto", "txPrazo", "txpmc", "txfm", "txPor",
                                   "txEfet", "txAdv", "txDes", "txDespesas", "txPis", "txCofins",
                                   "txIss", "txCpmf", "txsubtot_iof", "txsubtot_impostos", "tx_liquido"};

// Reads the stored settings and not the window, so a test proves what was really saved. "Rows"
// holds the number of rows and "c2" the value of row 2.
QString ultima(const QString& valor) { return GetString(HKEY_CURRENT_USER, kChaveUltimaPlanilha, valor); }
QString opcao(const QString& valor) { return GetString(HKEY_CURRENT_USER, kChaveConfigPlanilha, valor); }

class PlanilhamentoTest : public BancoTeste {
protected:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        // The database is rebuilt once for the whole suite, so rows a test adds stay for the later
        // ones unless they are deleted. An exception here is kept as text, and SetUp then fails
        // each test with that text.
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        } catch (const std::exception& e) {
            erro() = e.what();
        }
    }
    // Static because the suite's set-up runs before any test object exists. The string is created
    // on first use and is shared by the set-up that writes it and the tests that read it.
    static std::string& erro() {
        static std::string e;
        return e;
    }
    void SetUp() override {
        BancoTeste::SetUp();
        // A failure or a skip in the base SetUp only leaves that function. Returning here keeps
        // the rest from running on a connection that may not be there.
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(erro().empty()) << erro();
        ASSERT_TRUE(pastas_.valida());
        quelvar::strConn = strConn();
        // One of the tests inserts adjustments for a client, and they would be added into the
        // figures of tests that run after it.
        db::executar(strConn(), "DELETE FROM acertos");
        // The global settings are emptied and then given known values, so no figure depends on an
        // earlier test. Factor 3, ad valorem 0.5, float 1 and extra time 2 all differ, so two
        // boxes filled from each other's setting would be noticed when the window opens.
        ConfigEmpresa = {};
        ConfigEmpresa.fator = 3;
        ConfigEmpresa.adv = 0.5;
        ConfigEmpresa.float_padrao = 1;
        ConfigEmpresa.tempo_adic = 2;
        TaxasPadrao = {};
        TaxasPadrao.iss = 5;
        TaxasPadrao.iof_pj = 1.5;
        TaxasPadrao.cpmf = 0.38;
        TaxasPadrao.pis = 0.65;
        TaxasPadrao.cofins = 3;
        // These globals decide how the window opens: the client named in its question, the fund
        // mode, and whether the client list is being used to pick. A test that wants another value
        // must set it after this and before it opens the window.
        IDR_CLIENTE = 0;
        Recebiveis = false;
        ModoSelecao = false;
        DescarregaItensMenu();
    }
    void TearDown() override {
        // Windows go first, while the targets, the settings and the connection string are still in
        // place for whatever their unloading does. Only after pending events have run are the
        // globals emptied.
        Janelas::descarregarTodas();
        processa();
        for (const char* a : {"frm_print_planilha", "frm_tit_planilhamento"}) RegistroAlvos::remover(a);
        DescarregaItensMenu();
        ConfigEmpresa = {};
        TaxasPadrao = {};
        IDR_CLIENTE = 0;
        Recebiveis = false;
        ModoSelecao = false;
        quelvar::strConn.clear();
    }

    // Opens the worksheet, answering No to the client question.
    frm_tit_planilhamento& abre() {
        // The answer is queued before the show because the question comes up while the window is
        // opening. An answer that nobody asks for would stay in the queue and be given to the next
        // question of the same test.
        p_.respostas.enqueue(Resposta::No);
        frm_tit_planilhamento& f = Janelas::obter<frm_tit_planilhamento>();
        f.show();
        f.activateWindow();
        // Qt reports a focus widget only for an active window. Without this wait the focus checks
        // could see null, and tecla would send its keys to the window instead of the focused
        // field.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // Pending events are run after the unload so that the next abre gets a new window, with its
    // own opening question and the globals of that moment.
    static void fecha() {
        Janelas::descarregar<frm_tit_planilhamento>();
        processa();
    }

    static void digitaVencimento(frm_tit_planilhamento& f, const QDate& venc) {
        f.txVencto->setFocus();
        // Selecting first makes the typed digits replace whatever date is in the box, such as one
        // that was refused and left there.
        f.txVencto->selectAll();
        QTest::keyClicks(f.txVencto, digitos(venc));
        QTest::keyClick(f.txVencto, Qt::Key_Return);
    }
    // The value is typed without clearing its box, which still shows the amount of the previous
    // title. It therefore depends on the date being handled first, with the step from one box to
    // the other leaving that old amount ready to be overwritten.
    static void digitaTitulo(frm_tit_planilhamento& f, const TituloPlanilha& t) {
        digitaVencimento(f, t.venc);
        QTest::keyClicks(f.txvalor, t.digitado);
        QTest::keyClick(f.txvalor, Qt::Key_Return);
    }
    static void tecla(frm_tit_planilhamento& f, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // Keys go to the field that has the focus, as from a keyboard, and to the window only when
        // nothing has it. What a test focused beforehand is therefore part of its input.
        QWidget* alvo = QApplication::focusWidget() ? QApplication::focusWidget() : &f;
        QTest::keyClick(alvo, k, m);
    }
    static QPoint centro(frm_tit_planilhamento& f, int linha, int col) {
        // Rows and columns are counted from 1 in the worksheet's grid and in the coluna constants,
        // but from 0 in the Qt model. Row 1, column 2 becomes index (0, 1).
        return f.vg1->visualRect(f.vg1->model()->index(linha - 1, col - 1)).center();
    }
    static void clicaLinha(frm_tit_planilhamento& f, int linha) {
        QTest::mouseClick(f.vg1->viewport(), Qt::LeftButton, {}, centro(f, linha, 2));
    }
    // On the box itself: a click beside a short caption does not toggle it.
    static void marca(QCheckBox* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(6, c->height() / 2)); }
    // The counter only grows, so the tests take it before an action and compare the difference.
    // That shows an unwanted extra pass even when the figures come out the same.
    static int passes(frm_tit_planilhamento& f) { return f.modelo().passesExecutados(); }

    // The engine alone, on the same inputs and titles: what the window must show.
    static void referencia(PlanilhaModelo& ref, const QList<TituloPlanilha>& titulos) {
        // Defaults and settings go in before the rows, and they come from the same globals the
        // window uses. If a test changes those between opening the window and calling this, the
        // two sides no longer have equal inputs.
        ref.preencherPadroes();
        quelvar::CarregaConfigs(ref);
        for (const TituloPlanilha& t : titulos) {
            const int i = ref.vg1().adicionarLinha();
            ref.vg1().definirCelula(i, coluna::venc, data(t.venc));
            ref.vg1().definirCelula(i, coluna::valor, t.valor);
        }
        OpcoesPrecificacao o = OpcoesPrecificacao::planilhamento();
        // The reference must not save its rows: the tests read the last worksheet from the
        // settings to prove what the window itself saved, and this pass would write the same
        // place.
        o.salvaLinhas = false;
        Precificacao(ref, o).CalculaPlanilha();
    }

    PastasTeste pastas_;
    // The clock stands at ten o'clock on that Wednesday, so terms, term limits and clearing days
    // come out the same whenever the tests run. As a member it is in force before SetUp and until
    // after TearDown.
    RelogioFixo relogio_{QDateTime(hoje(), QTime(10, 0))};
    PrompterRoteiro p_;
};

TEST_F(PlanilhamentoTest, OpeningAsksForAClientAndShowsTheDefaults) {
    const struct {
        qint64 cliente;
        const char* pergunta;
    } casos[] = {
        {0, "Deseja selecionar um cliente para esta planilha?"},
        {3, "Deseja selecionar um novo cliente para esta planilha?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pergunta);
        IDR_CLIENTE = c.cliente;
        // Cleared for each case so that message 0 is the question of this opening and not the one
        // of the opening before.
        p_.mensagens.clear();
        frm_tit_planilhamento& f = abre();
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, c.pergunta);
        EXPECT_EQ(p_.mensagens[0].titulo, "Vincular");
        EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
        EXPECT_EQ(IDR_CLIENTE, c.cliente);  // No keeps the client
        EXPECT_EQ(f.windowTitle(), "Planilhamento");
        EXPECT_EQ(f.txData_2->text(), data(hoje()));
        EXPECT_EQ(f.txFator->text(), TextoNumero(ConfigEmpresa.fator));
        EXPECT_EQ(f.txF_float->text(), TextoNumero(ConfigEmpresa.float_padrao));
        EXPECT_EQ(f.txaf->text(), TextoNumero(ConfigEmpresa.tempo_adic));
        EXPECT_EQ(f.txadval_px->text(), TextoNumero(ConfigEmpresa.adv));
        EXPECT_EQ(f.txferiados->text(), "0");
        // No saved options on a first use: every saved box starts clear.
        for (QCheckBox* b : {f.ck_fds, f.ck_modoCNPJ, f.cktemp_adic, f.ckadval_prorata}) EXPECT_FALSE(b->isChecked());
        // isVisibleTo asks whether the box itself is hidden relative to the window, so the answer
        // does not depend on whether the window is on screen at that moment.
        EXPECT_FALSE(f.ckfloat_prorata->isVisibleTo(&f));
        EXPECT_FALSE(f.ckdias_comp->isVisibleTo(&f));
        EXPECT_FALSE(f.ckdias_comp->isEnabled());
        // The load ends with a pass over an empty worksheet: one blank row.
        EXPECT_EQ(f.modelo().vg1().linhas(), 1);
        EXPECT_EQ(f.tx_liquido->text(), "R$ 0,00");
        EXPECT_EQ(f.vg1->model()->columnCount(), coluna::total);
        // The loop counts from 0 and the coluna constants from 1, hence c + 1. Only the net value
        // column is hidden; the tests read it through the model's grid instead.
        for (int c = 0; c < coluna::total; ++c) {
            EXPECT_EQ(f.vg1->model()->headerData(c, Qt::Horizontal).toString(), colunasVg1()[c].cabecalho);
            EXPECT_EQ(f.vg1->isColumnHidden(c), c + 1 == coluna::liq);
        }
        EXPECT_EQ(f.vgRisco1->columnCount(), 3);
        EXPECT_EQ(f.vgCCF1->columnCount(), 7);
        EXPECT_EQ(f.vgCCF1->horizontalHeaderItem(6)->text(), "Última Ocorrência");
        fecha();
    }
}

TEST_F(PlanilhamentoTest, YesOpensThePickerAndTheChosenClientsAdjustmentsArePriced) {
    // Two rows for the same client, so the check at the end also proves that they are added up:
    // 100 + 50 gives 150.
    for (double v : {100.0, 50.0})
        db::executar(strConn(), "INSERT INTO acertos (cli_id, historico_id, valor) VALUES (2, 1, ?)", {QVariant(v)});
    p_.respostas.enqueue(Resposta::Yes);
    bool escolheu = false;
    // The picker is modal and holds the call to show until it closes, so the click must be
    // scheduled beforehand. The timer fires inside the picker's own event loop, while the locals
    // captured by reference still exist.
    QTimer::singleShot(0, [&] {
        auto* picker = qobject_cast<frm_cadastrados*>(QApplication::activeModalWidget());
        // A failed ASSERT here leaves only the lambda, not the test. The flag escolheu then stays
        // false, and the check after the show stops the test.
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(ModoSelecao);
        for (int r = 0; r < picker->vg1->rowCount(); ++r) {
            if (picker->vg1->item(r, 1)->text() != "DISTRIBUIDORA BETA S/A") continue;
            QTest::mouseClick(picker->vg1->viewport(), Qt::LeftButton, {},
                              picker->vg1->visualRect(picker->vg1->model()->index(r, 1)).center());
            escolheu = true;
        }
    });
    frm_tit_planilhamento& f = Janelas::obter<frm_tit_planilhamento>();
    f.show();
    ASSERT_TRUE(escolheu);
    EXPECT_EQ(IDR_CLIENTE, 2);
    EXPECT_FALSE(ModoSelecao);
    EXPECT_EQ(f.txSubtot_reemb->text(), MostraValor(150));
}

TEST_F(PlanilhamentoTest, ThreeTitlesTypedWithEnterArePricedOneByOne) {
    frm_tit_planilhamento& f = abre();
    QList<TituloPlanilha> digitados;
    for (const TituloPlanilha& t : kTitulosPlanilha) {
        SCOPED_TRACE(data(t.venc).toStdString());
        // Taken anew for each title, because the date and the value are judged separately: the
        // date must add no pass, and Enter in the value exactly one.
        const int antes = passes(f);
        digitaVencimento(f, t.venc);
        EXPECT_EQ(QApplication::focusWidget(), f.txvalor);
        EXPECT_EQ(passes(f), antes);  // a due date alone prices nothing
        QTest::keyClicks(f.txvalor, t.digitado);
        QTest::keyClick(f.txvalor, Qt::Key_Return);
        EXPECT_EQ(passes(f), antes + 1);
        EXPECT_EQ(f.txvalor->text(), t.valor);
        EXPECT_EQ(QApplication::focusWidget(), f.txVencto);
        digitados << t;

        // A new reference is priced with all titles entered so far, so each step is compared with
        // a full calculation and not with the result of the step before.
        PlanilhaModelo ref;
        referencia(ref, digitados);
        for (const char* c : kResultados) {
            EXPECT_EQ(f.modelo().texto(c), ref.texto(c)) << c;
            // The box is compared through TextoCaixaPlanilha because some figures are shown
            // rounded while the model keeps all decimals; the line above compares the unrounded
            // text.
            EXPECT_EQ(f.findChild<QLineEdit*>(c)->text(), TextoCaixaPlanilha(c, ref.texto(c))) << c;
        }
        const GradeTitulos& g = f.modelo().vg1();
        // The titles, then the empty row that waits for the next one, current at "Venc".
        ASSERT_EQ(g.linhas(), digitados.size() + 1);
        for (int i = 1; i <= digitados.size(); ++i) {
            const TituloPlanilha& d = digitados[i - 1];
            EXPECT_EQ(g.celula(i, coluna::numero), QString::number(i));
            EXPECT_EQ(g.celula(i, coluna::venc), data(d.venc));
            EXPECT_EQ(g.celula(i, coluna::valor), d.valor);
            // The term is the calendar days to the due date plus the float. For the first title, 4
            // March to 6 April is 33 days, and the float of 1 makes it 34.
            EXPECT_EQ(g.celula(i, coluna::prazo), QString::number(hoje().daysTo(d.venc) + ConfigEmpresa.float_padrao));
            EXPECT_EQ(g.celula(i, coluna::liq), ref.vg1().celula(i, coluna::liq));
            EXPECT_EQ(f.vg1->model()->index(i - 1, coluna::valor - 1).data().toString(), d.valor);
        }
        EXPECT_EQ(g.celula(g.linhas(), coluna::venc), "");
        // The current row must be the empty one, since the next date typed goes into the current
        // row. Had the current row stayed on the title just priced, its date would be overwritten.
        EXPECT_EQ(f.vg1->currentIndex(), f.vg1->model()->index(g.linhas() - 1, coluna::venc - 1));
    }
    // Saved at the end of the pass, before the empty row was added.
    EXPECT_EQ(ultima("Rows"), QString::number(digitados.size()));
    EXPECT_EQ(ultima("c2"), kTitulosPlanilha[1].valor);
}

// The terms and the percentage in two decimals, grouped; the model keeps every decimal.
TEST(PlanilhaCaixas, TermsAndPercentageShowTwoDecimals) {
    // Rounding applies to some fields only: txPor turns "4,3065" into "4,31", while txfm and
    // txBruto pass unchanged. A small negative such as "-0,004" must lose its sign as well, and
    // text that is empty or not a number is shown as it stands.
    const struct {
        const char *campo, *modelo, *caixa;
    } casos[] = {
        {"txPrazo", "42,28633467615", "42,29"}, {"txpmc", "1234,5", "1.234,50"}, {"txPor", "4,3065", "4,31"},
        {"txPor", "-0,004", "0,00"},           {"txPrazo", "", ""},              {"txpmc", "abc", "abc"},
        {"txfm", "1,23456", "1,23456"},        {"txBruto", "R$ 1.000,00", "R$ 1.000,00"},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoCaixaPlanilha(c.campo, c.modelo), c.caixa) << c.campo << " " << c.modelo;
}

TEST_F(PlanilhamentoTest, OpensWithTheFocusInTheDueDate) {
    frm_tit_planilhamento& f = abre();
    EXPECT_EQ(QApplication::focusWidget(), f.txVencto);
    EXPECT_EQ(f.SSTab1->currentIndex(), 0);
    // Typing goes straight into it.
    QTest::keyClicks(QApplication::focusWidget(), "01");
    EXPECT_EQ(f.txVencto->text(), "01");
}

TEST_F(PlanilhamentoTest, PastedOrDroppedTextEntersTheValueOnlyAsTheKeysWould) {
    frm_tit_planilhamento& f = abre();
    digitaVencimento(f, kTitulosPlanilha[0].venc);
    ASSERT_EQ(QApplication::focusWidget(), f.txvalor);
    const int linhas = f.modelo().vg1().linhas();
    const int antes = passes(f);
    // Text is taken whole or not at all. "12 reais" leaves the box empty instead of leaving "12",
    // since a part kept from a refused text would look like an amount the user had entered.
    const struct {
        const char* colado;
        const char* fica;
    } casos[] = {
        {"Pagar ao portador a quantia de mil reais", ""},
        {"1500;00", ""},
        {"12 reais", ""},
        {"250,5", "250,5"},
        {"R$ 1.234,56", "R$ 1.234,56"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.colado);
        f.txvalor->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.colado));
        f.txvalor->paste();  // what Ctrl+V and the box's menu do
        EXPECT_EQ(f.txvalor->text(), QString::fromUtf8(c.fica));
        f.txvalor->clear();
        // Inserting is tried apart from pasting because a check placed only on the paste command
        // would let dropped text through.
        f.txvalor->insert(QString::fromUtf8(c.colado));  // as a drop inserts it
        EXPECT_EQ(f.txvalor->text(), QString::fromUtf8(c.fica));
    }
    // Refused text added no row and priced nothing.
    EXPECT_EQ(f.modelo().vg1().linhas(), linhas);
    EXPECT_EQ(passes(f), antes);
    // A pasted amount in the system's own form is the title's value.
    f.txvalor->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("R$ 1.234,56"));
    f.txvalor->paste();
    QTest::keyClick(f.txvalor, Qt::Key_Return);
    EXPECT_EQ(f.modelo().vg1().celula(1, coluna::valor), f.txvalor->text());
    // An unreadable cell becomes 0 here and fails the comparison, where dereferencing the empty
    // result would be undefined. The line above compares texts only, and so would also pass if
    // both held the same wrong amount.
    EXPECT_DOUBLE_EQ(LerNumero(f.modelo().vg1().celula(1, coluna::valor)).value_or(0), 1234.56);
    // The due date box takes digits and a date's separators only.
    f.txVencto->clear();
    f.txVencto->insert(QStringLiteral("amanhã"));
    EXPECT_EQ(f.txVencto->text(), "");
    f.txVencto->insert(QStringLiteral("01/02/2027"));
    EXPECT_EQ(f.txVencto->text(), "01/02/2027");
}

TEST_F(PlanilhamentoTest, DueDatesBeyondTheTermLimitAreRefused) {
    // Each limit is tried on both sides, and it is inclusive: 365 days pass and 366 do not; for
    // the fund 180 pass and 181 do not. The two modes also differ in message, in title and in what
    // is left in the box.
    const struct {
        bool fundo;
        int dias;
        const char* mensagem;  // nullptr: accepted
        const char* titulo;
    } casos[] = {
        {false, 365, nullptr, nullptr},
        {false, 366, "Data do título maior que 365 dias", "Operação não Permitida"},
        {true, 180, nullptr, nullptr},
        {true, 181, "Data do título maior que 180 dias\nEsta operação não é permitida no Fundo de Recebíveis.",
         "Operação Não Permitida"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.dias) + (c.fundo ? " fundo" : ""));
        // Set before the window opens, because opening is when the mode takes effect on the
        // fields, as the disabled base date shows. This is also why each case closes its window at
        // the end.
        Recebiveis = c.fundo;
        frm_tit_planilhamento& f = abre();
        EXPECT_EQ(f.txData_2->isEnabled(), !c.fundo);
        // Drops the client question asked on opening, so that an accepted date can be proved to
        // raise no message at all.
        p_.mensagens.clear();
        const QDate venc = hoje().addDays(c.dias);
        digitaVencimento(f, venc);
        const QString celula = f.modelo().vg1().celula(1, coluna::venc);
        if (!c.mensagem) {
            EXPECT_TRUE(p_.mensagens.isEmpty());
            EXPECT_EQ(celula, data(venc));
            EXPECT_EQ(f.modelo().vg1().colunaSelecionada, coluna::valor);
            // The fund keeps the focus on the due date.
            EXPECT_EQ(QApplication::focusWidget(), c.fundo ? f.txVencto : f.txvalor);
        } else {
            ASSERT_EQ(p_.mensagens.size(), 1);
            EXPECT_EQ(p_.mensagens[0].texto, c.mensagem);
            EXPECT_EQ(p_.mensagens[0].titulo, c.titulo);
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Exclamacao);
            EXPECT_EQ(celula, "");
            EXPECT_EQ(QApplication::focusWidget(), f.txVencto);
            // The fund leaves the date selected for correction; otherwise it is emptied.
            EXPECT_EQ(f.txVencto->text(), c.fundo ? data(venc) : QString());
            if (c.fundo) {
                EXPECT_EQ(f.txVencto->selectedText(), data(venc));
            }
        }
        fecha();
    }
}

TEST_F(PlanilhamentoTest, ADueDateBeforeTheBaseDateIsSelectedWithoutAMessage) {
    frm_tit_planilhamento& f = abre();
    // The base date is moved ten days on and the due date lies five days on. It is therefore later
    // than today but earlier than the base, which proves the comparison uses the box and not the
    // clock.
    f.txData_2->setText(data(hoje().addDays(10)));
    p_.mensagens.clear();
    digitaVencimento(f, hoje().addDays(5));
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(f.txVencto->text(), data(hoje().addDays(5)));
    // The whole date is selected, so typing a new one replaces it. The date never reaches the row,
    // which is still empty.
    EXPECT_EQ(f.txVencto->selectedText(), f.txVencto->text());
    EXPECT_EQ(f.modelo().vg1().celula(1, coluna::venc), "");
    EXPECT_EQ(QApplication::focusWidget(), f.txVencto);
}

TEST_F(PlanilhamentoTest, ADateTypedAfterAPassRemovedTheEmptyRowStartsANewRow) {
    frm_tit_planilhamento& f = abre();
    // One title leaves two rows, the title and the empty row that waits for the next. The step
    // below depends on that second row being there to be removed.
    digitaTitulo(f, kTitulosPlanilha[0]);
    ASSERT_EQ(f.modelo().vg1().linhas(), 2);
    // Any pass removes the empty entry row; the title becomes the current row.
    tecla(f, Qt::Key_F7);
    ASSERT_EQ(f.modelo().vg1().linhas(), 1);
    digitaTitulo(f, kTitulosPlanilha[1]);
    // A reference into the live model, not a copy: the row counts further down are those after the
    // correction as well. It is valid only while the window is loaded.
    const GradeTitulos& g = f.modelo().vg1();
    ASSERT_EQ(g.linhas(), 3);
    EXPECT_EQ(g.celula(1, coluna::venc), data(kTitulosPlanilha[0].venc));
    EXPECT_EQ(g.celula(1, coluna::valor), kTitulosPlanilha[0].valor);
    EXPECT_EQ(g.celula(2, coluna::venc), data(kTitulosPlanilha[1].venc));
    EXPECT_EQ(g.celula(2, coluna::valor), kTitulosPlanilha[1].valor);

    // A row the user picks in the grid is corrected in place.
    clicaLinha(f, 1);
    digitaTitulo(f, kTitulosPlanilha[2]);
    // The pass removed the empty row again.
    ASSERT_EQ(g.linhas(), 2);
    EXPECT_EQ(g.celula(1, coluna::venc), data(kTitulosPlanilha[2].venc));
    EXPECT_EQ(g.celula(1, coluna::valor), kTitulosPlanilha[2].valor);
    EXPECT_EQ(g.celula(2, coluna::valor), kTitulosPlanilha[1].valor);
    // Not the last row: the focus stays and no row is added.
    EXPECT_EQ(QApplication::focusWidget(), f.txvalor);
}

TEST_F(PlanilhamentoTest, F4TurnsCnpjModeOnAndTheDocumentCompletesTheRow) {
    frm_tit_planilhamento& f = abre();
    tecla(f, Qt::Key_F4);
    EXPECT_TRUE(f.ck_modoCNPJ->isChecked());
    EXPECT_EQ(opcao("ck_modoCNPJ"), "1");

    // Taken once for the whole loop below. The two refused documents add nothing to it and the
    // accepted one adds 1, so the accepted document has to stay the last case.
    const int antes = passes(f);
    digitaTitulo(f, kTitulosPlanilha[0]);
    EXPECT_EQ(passes(f), antes);  // in CNPJ mode the value waits for the document
    EXPECT_EQ(QApplication::focusWidget(), f.txCNPJ);
    EXPECT_EQ(f.modelo().vg1().colunaSelecionada, coluna::cnpj);

    // The first document is one digit short of the eleven a CPF has. The second has eleven, but
    // its check digits are 00 where 123456789 requires 09. The third is complete and valid, and
    // only that one may reach the row.
    const struct {
        const char* documento;
        bool aceito;
    } casos[] = {{"1234567890", false}, {"12345678900", false}, {"12345678909", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.documento);
        f.txCNPJ->setFocus();
        // A refused document stays in the box, so the next one has to replace it and not be typed
        // after it.
        f.txCNPJ->selectAll();
        QTest::keyClicks(f.txCNPJ, c.documento);
        QTest::keyClick(f.txCNPJ, Qt::Key_Return);
        const GradeTitulos& g = f.modelo().vg1();
        EXPECT_EQ(g.celula(1, coluna::cnpj), c.aceito ? c.documento : "");
        EXPECT_EQ(g.linhas(), c.aceito ? 2 : 1);
        EXPECT_EQ(passes(f), antes + (c.aceito ? 1 : 0));
        if (!c.aceito) {
            EXPECT_EQ(QApplication::focusWidget(), f.txCNPJ);
            EXPECT_EQ(f.SSTab1->currentIndex(), 0);
        }
    }
    // The accepted document turned to the risk panel; Esc comes back to the next due date.
    EXPECT_EQ(f.SSTab1->currentIndex(), 1);
    EXPECT_EQ(f.txcnpj_cpf->text(), "12345678909");
    EXPECT_EQ(f.windowTitle(), "Planilhamento");
    tecla(f, Qt::Key_Escape);
    EXPECT_EQ(f.SSTab1->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), f.txVencto);

    tecla(f, Qt::Key_F4);
    EXPECT_FALSE(f.ck_modoCNPJ->isChecked());
    EXPECT_EQ(opcao("ck_modoCNPJ"), "0");
}

// The drawee typed on the entry line loads tab "Risco": the record, the twenty figures with
// their colours, the bars and the registry's answer; a document not on file clears the
// panel; a double-click hands a figure's titles to the drill-down list once it exists.
TEST_F(PlanilhamentoTest, TheDocumentOfARowLoadsTheDraweeRiskPanel) {
    ServidorHttpFalso registro;
    ASSERT_TRUE(registro.ativo()) << registro.erro().toStdString();
    registro.responder("/ncr/AUTOCCF.ASP", QByteArray("E#341#0101#x#MARIA DE SOUZA#y#3#20260210#12#INC/"));
    registro.responder("/ncr/AUTOINFO.ASP", QByteArray("Nada consta para outros bancos"));
    // The window takes the registry's address from the user's settings, so this points it at the
    // local fake server. The setting outlives the window and is emptied again at the end of the
    // test.
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "CCFServidor", registro.base());

    const QString cpf = "01234567890";  // the leading zero must survive
    // The document is stored as a number with a 1 put before its eleven digits: 01234567890
    // becomes 101234567890. Without that 1 the leading zero would be lost.
    const qint64 codigo = 101234567890LL;
    db::executarComando(strConn(), "INSERT INTO sacados (cnpj_cpf, sacado, bairro, primeira_op, ultima_op) "
                                   "VALUES (?, ?, ?, ?, ?)",
                        {codigo, "MARIA DE SOUZA", "CENTRO", QDate(2025, 5, 2), QDate(2026, 2, 27)});
    // Read straight after the drawee's insert, because the title inserts below create ids of their
    // own.
    const qint64 sacado = db::ultimoId(strConn());
    // Today is a Wednesday: a cheque of 200 settled yesterday is still clearing.
    const struct {
        // Here esp 1 gives a cheque and 2 a duplicate, as the expected rows show. The days are
        // counted from today, so a negative venceEm is overdue, and baixaEm counts only when
        // baixado is 1.
        int esp;
        double valor;
        int venceEm, baixado, baixaEm;
    } titulos[] = {{1, 300, 10, 0, 0}, {2, 100, 40, 0, 0}, {2, 50, -5, 0, 0}, {1, 200, -3, 1, -1}};
    // A title that is not settled gets a typed null date, so the column stays empty and no
    // invented settlement day enters the figures.
    for (const auto& t : titulos)
        db::executarComando(strConn(),
                            "INSERT INTO digitacao (esp, valor, vencimento, baixado, baixa, fechado, cnpj_cpf, "
                            "operacao_id, cli_id) VALUES (?, ?, ?, ?, ?, 1, ?, 1, 1)",
                            {t.esp, t.valor, hoje().addDays(t.venceEm), t.baixado,
                             t.baixado ? QVariant(hoje().addDays(t.baixaEm)) : QVariant(QMetaType(QMetaType::QDate)),
                             codigo});

    frm_tit_planilhamento& f = abre();
    tecla(f, Qt::Key_F4);
    digitaTitulo(f, kTitulosPlanilha[0]);
    QTest::keyClicks(f.txCNPJ, cpf);
    QTest::keyClick(f.txCNPJ, Qt::Key_Return);

    EXPECT_EQ(f.SSTab1->currentIndex(), 1);
    EXPECT_EQ(f.windowTitle(), "Planilhamento");
    EXPECT_EQ(f.modelo().vg1().celula(1, coluna::cnpj), cpf);
    EXPECT_EQ(f.txcnpj_cpf->text(), cpf);
    EXPECT_EQ(f.txsacado->text(), "MARIA DE SOUZA");
    EXPECT_EQ(f.txBairro->text(), "CENTRO");
    EXPECT_EQ(f.sacadoAtual(), sacado);
    ASSERT_EQ(f.vgRisco1->rowCount(), 20);
    // Turns the panel's row and column numbers, counted from 1 in the table below, into Qt's
    // numbers counted from 0.
    auto celula = [&f](int linha, int col) { return f.vgRisco1->item(linha - 1, col - 1)->text(); };
    // The totals follow from the four titles: 300 + 100 to fall due is 400, and the overdue 50
    // brings the risk to 450 over three titles. The settled cheque of 200 stays outside the risk
    // but appears both as settled and as clearing.
    const struct {
        int linha;
        const char *posicao, *valor, *qtd;
    } linhas[] = {{1, "Cheques Liquidados", "R$ 200,00", "1"}, {4, "Cheques A vencer", "R$ 300,00", "1"},
                  {5, "Duplicatas A vencer", "R$ 100,00", "1"}, {7, "Total A vencer", "R$ 400,00", "2"},
                  {9, "Duplicatas Vencidas", "R$ 50,00", "1"},  {12, "Total Risco", "R$ 450,00", "3"},
                  {13, "Em Compensação", "R$ 200,00", "1"},      {14, "Protestados", "R$ 0,00", ""},
                  {19, "Primeira Operação", "02/05/2025", ""},  {20, "Última Operação", "27/02/2026", ""}};
    for (const auto& l : linhas) {
        SCOPED_TRACE(l.linha);
        EXPECT_EQ(celula(l.linha, 1), QString::fromUtf8(l.posicao));
        EXPECT_EQ(celula(l.linha, 2), QString::fromUtf8(l.valor));
        EXPECT_EQ(celula(l.linha, 3), QString::fromUtf8(l.qtd));
    }
    // Colours cover the row's three cells.
    for (int c = 0; c < 3; ++c) {
        // Rows count from 0 here, so these are rows 1, 7, 11 and 12 of the panel. Row 4, without a
        // background brush, proves that the grey is not given to the whole table.
        EXPECT_EQ(f.vgRisco1->item(0, c)->background().color(), QColor(224, 224, 224));
        EXPECT_EQ(f.vgRisco1->item(6, c)->foreground().color(), QColor(0, 192, 0));
        EXPECT_EQ(f.vgRisco1->item(10, c)->foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(f.vgRisco1->item(11, c)->foreground().color(), QColor(255, 128, 0));
        EXPECT_EQ(f.vgRisco1->item(3, c)->background().style(), Qt::NoBrush);
    }
    // 100/400, 300/400, 50/400; liquidity 100 - 50/200.
    const struct {
        QProgressBar* barra;
        int valor;
        const char* texto;
    } barras[] = {{f.vpb_dup, 25, "25,00%"}, {f.vpb_che, 75, "75,00%"}, {f.vpb_venc, 12, "12,50%"},
                  {f.vpb_liq, 75, "75,00%"}};
    for (const auto& b : barras) {
        // A progress bar holds whole numbers only, so 12.5 percent has the value 12 and just the
        // text carries the decimals. Both are checked, since either could be right without the
        // other.
        EXPECT_EQ(b.barra->value(), b.valor) << b.barra->objectName().toStdString();
        EXPECT_EQ(b.barra->text(), b.texto) << b.barra->objectName().toStdString();
    }
    ASSERT_EQ(f.vgCCF1->rowCount(), 1);
    EXPECT_EQ(f.vgCCF1->item(0, 0)->text(), "MARIA DE SOUZA");
    EXPECT_EQ(f.vgCCF1->item(0, 6)->text(), "10/02/2026");
    EXPECT_EQ(f.tx_result->toPlainText(), "Nada consta para outros bancos");
    const auto pedidos = registro.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    // The request must carry the document as typed, with its leading zero, and not the number
    // under which the drawee is stored.
    EXPECT_EQ(pedidos[0].valor("cnpj_proc"), cpf);

    // The drill-down list is not installed: a double-click asks nobody.
    const QPoint linha5 = f.vgRisco1->visualRect(f.vgRisco1->model()->index(4, 0)).center();
    QTest::mouseDClick(f.vgRisco1->viewport(), Qt::LeftButton, {}, linha5);
    QWidget lista;
    QVariantList pedido;
    RegistroAlvos::registrarJanela("frm_risco_procura_tit", [&lista] { return &lista; });
    RegistroAlvos::registrar("frm_risco_procura_tit.tits", [&pedido](const QVariantList& a) { pedido = a; });
    QTest::mouseDClick(f.vgRisco1->viewport(), Qt::LeftButton, {}, linha5);
    EXPECT_TRUE(lista.isVisible());
    EXPECT_FALSE(lista.isModal());
    // The list gets the choice of titles, the drawee's id as a double, and today's date. The items
    // are compared as texts because they hold different types, and the size is checked first so
    // that the loop cannot run past the shorter list.
    const QVariantList esperado{2, false, true, false, 0.0, static_cast<double>(sacado), hoje()};
    ASSERT_EQ(pedido.size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i) EXPECT_EQ(pedido[i].toString(), esperado[i].toString()) << i;
    // "Total Risco" lists nothing.
    pedido.clear();
    QTest::mouseDClick(f.vgRisco1->viewport(), Qt::LeftButton, {},
                       f.vgRisco1->visualRect(f.vgRisco1->model()->index(11, 0)).center());
    EXPECT_TRUE(pedido.isEmpty());
    // Both targets capture locals by reference. Left registered after the test, they would point
    // at objects that no longer exist.
    RegistroAlvos::remover("frm_risco_procura_tit.tits");
    RegistroAlvos::remover("frm_risco_procura_tit");

    // A document not on file, with the registry gone: nothing of the earlier drawee stays.
    RespostaFalsa falha;
    // Both addresses answer with an error from here on, so whatever the panel still showed could
    // only be left over from the first drawee.
    falha.status = 500;
    registro.responder("/ncr/AUTOCCF.ASP", falha);
    registro.responder("/ncr/AUTOINFO.ASP", falha);
    tecla(f, Qt::Key_Escape);
    digitaTitulo(f, kTitulosPlanilha[1]);
    QTest::keyClicks(f.txCNPJ, "12345678909");
    QTest::keyClick(f.txCNPJ, Qt::Key_Return);
    EXPECT_EQ(f.txcnpj_cpf->text(), "12345678909");
    EXPECT_EQ(f.txsacado->text(), "");
    EXPECT_EQ(f.vgRisco1->rowCount(), 0);
    EXPECT_EQ(f.vpb_che->value(), 0);
    // The text is hidden and not shown as zero percent, so a drawee without data does not look
    // like one whose share is really zero.
    EXPECT_FALSE(f.vpb_che->isTextVisible());
    EXPECT_EQ(f.vgCCF1->rowCount(), 0);
    EXPECT_EQ(f.tx_result->toPlainText(), "");

    // The database lives for the whole suite, so this test takes its own rows away, the titles
    // before the drawee they refer to.
    db::executarComando(strConn(), "DELETE FROM digitacao WHERE cnpj_cpf = ?", {codigo});
    db::executarComando(strConn(), "DELETE FROM sacados WHERE sacados_id = ?", {sacado});
    SaveString(HKEY_CURRENT_USER, "Software\\Quelvar\\Config", "CCFServidor", "");
}

TEST_F(PlanilhamentoTest, F7PricesAndRequestsDuringAPassGiveExactlyOneMorePass) {
    frm_tit_planilhamento& f = abre();
    for (const TituloPlanilha& t : kTitulosPlanilha) digitaTitulo(f, t);
    // Three requests give the same two passes as one: requests made during a pass are merged into
    // a single further pass, not queued one by one.
    const struct {
        int pedidosDuranteOPasse;
        int passesEsperados;
    } casos[] = {{0, 1}, {1, 2}, {3, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pedidosDuranteOPasse);
        f.vg1->setFocus();
        // Events still waiting from the typing above are run before the counter is read, otherwise
        // a late one could be counted as belonging to this case.
        processa();
        const int antes = passes(f);
        // Delivered while the pass lets pending events run.
        for (int i = 0; i < c.pedidosDuranteOPasse; ++i)
            QCoreApplication::postEvent(f.vg1, new QKeyEvent(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier));
        // This key is delivered at once and starts the pass, while the posted ones wait in the
        // queue until the pass lets events run. Qt owns and deletes posted events, which is why
        // those are created with new and not deleted here.
        QTest::keyClick(f.vg1, Qt::Key_F7);
        processa();
        EXPECT_EQ(passes(f), antes + c.passesEsperados);
        EXPECT_FALSE(f.modelo().passeEmCurso());
    }
}

TEST_F(PlanilhamentoTest, F8ClearsTheGridAndTheLastWorksheet) {
    frm_tit_planilhamento& f = abre();
    for (const TituloPlanilha& t : kTitulosPlanilha) digitaTitulo(f, t);
    ASSERT_EQ(ultima("Rows"), "3");
    // The figures priced from the rows go with them.
    QLineEdit* const resultados[] = {f.txBruto, f.txPrazo, f.txpmc,  f.txAdv,  f.txDes,     f.txPis,
                                     f.txCofins, f.txCsll, f.txIrpf, f.txIss, f.txsubtot_iof, f.txsubtot_impostos,
                                     f.tx_liquido};
    // Each figure must hold something before F8. A box that was empty all along would otherwise
    // pass as cleared.
    for (QLineEdit* r : resultados) ASSERT_FALSE(r->text().isEmpty()) << r->objectName().toStdString();
    ASSERT_NE(f.tx_liquido->text(), "R$ 0,00");
    tecla(f, Qt::Key_F8);
    // All boxes are joined into one text, so a single failure shows the state of every one of
    // them. The expected text also records which are left empty and which show zero in currency.
    QStringList depois;
    for (QLineEdit* r : resultados) depois << r->objectName() + u'=' + r->text();
    EXPECT_EQ(depois.join(u' '),
              "txBruto=R$ 0,00 txPrazo= txpmc= txAdv=R$ 0,00 txDes= txPis= txCofins=R$ 0,00 txCsll=R$ 0,00 "
              "txIrpf=R$ 0,00 txIss=R$ 0,00 txsubtot_iof=R$ 0,00 txsubtot_impostos= tx_liquido=R$ 0,00");
    EXPECT_EQ(f.modelo().vg1().linhas(), 1);
    EXPECT_EQ(f.modelo().vg1().celula(1, coluna::valor), "");
    // The key holds only the empty row the pass leaves.
    EXPECT_EQ(ultima("Rows"), "1");
    EXPECT_EQ(ultima("b1"), "");
    EXPECT_EQ(ultima("c2"), "");
    EXPECT_EQ(f.txtotal_faturado->text(), "0");
}

TEST_F(PlanilhamentoTest, F9HidesTheFourFiguresAndTellsThePrintChooser) {
    // The factory returns the window kept by Janelas, so the test can fetch the same object later
    // and read its label and counter. The cast gives the lambda the return type QObject*.
    RegistroAlvos::registrarJanela("frm_print_planilha",
                                   [] { return static_cast<QObject*>(&Janelas::obter<ImpressaoFalsa>()); });
    frm_tit_planilhamento& f = abre();
    const struct {
        bool visiveis;
        // The positions are in twips, converted with Twips for the comparison. Hiding the figures
        // shortens Shape1 by 480, from 975 to 495, and what lies below moves up by the same 480:
        // 6600 to 6120 and 6720 to 6240.
        int alturaShape1, topoShape6, topoObservacoes;
        const char* rotulo;
    } estados[] = {{false, 495, 6120, 6240, "n"}, {true, 975, 6600, 6720, "s"}};
    for (const auto& e : estados) {
        SCOPED_TRACE(e.rotulo);
        // The key toggles, so the order of the cases matters: the first press hides the figures of
        // a newly opened window and the second brings them back.
        tecla(f, Qt::Key_F9);
        for (QWidget* w : std::initializer_list<QWidget*>{f.txpmc, f.txfm, f.txPor, f.txEfet, f.Label34, f.Label35,
                                                          f.Label9, f.Label38})
            EXPECT_EQ(w->isVisible(), e.visiveis) << w->objectName().toStdString();
        EXPECT_EQ(f.Shape1->height(), Twips(e.alturaShape1));
        EXPECT_EQ(f.Shape6->y(), Twips(e.topoShape6));
        EXPECT_EQ(f.Label24->y(), Twips(e.topoObservacoes));
        EXPECT_EQ(f.txobserva->y(), Twips(e.topoObservacoes));
        EXPECT_EQ(f.rotuloImpressao(), e.rotulo);
        EXPECT_EQ(Janelas::obter<ImpressaoFalsa>().Label2->text(), e.rotulo);
    }
    // F10 and F11 show the chooser modally.
    tecla(f, Qt::Key_F9);
    for (Qt::Key k : {Qt::Key_F10, Qt::Key_F11}) tecla(f, k);
    // Two showings for two keys. The F9 presses above changed the label without ever showing the
    // chooser, or the count would be higher.
    EXPECT_EQ(Janelas::obter<ImpressaoFalsa>().vezes, 2);
    EXPECT_TRUE(Janelas::obter<ImpressaoFalsa>().modal);
    EXPECT_EQ(Janelas::obter<ImpressaoFalsa>().Label2->text(), "n");
}

TEST_F(PlanilhamentoTest, DeleteRemovesTheCurrentRowWithoutPricing) {
    frm_tit_planilhamento& f = abre();
    for (const TituloPlanilha& t : kTitulosPlanilha) digitaTitulo(f, t);
    const GradeTitulos& g = f.modelo().vg1();
    const QString liquido = f.tx_liquido->text();
    // Neither the deletion nor the figures may cause a pass. The net value is kept as well,
    // because it has to stay as it was until F7 is pressed.
    const int antes = passes(f);
    clicaLinha(f, 2);
    QTest::keyClick(f.vg1, Qt::Key_Delete);
    // There were four rows, three titles and the empty one. Three remain, and the third title has
    // moved up into row 2.
    ASSERT_EQ(g.linhas(), 3);
    EXPECT_EQ(g.celula(2, coluna::venc), data(kTitulosPlanilha[2].venc));
    EXPECT_EQ(passes(f), antes);
    EXPECT_EQ(f.tx_liquido->text(), liquido);
    tecla(f, Qt::Key_F7);
    EXPECT_EQ(g.celula(2, coluna::numero), "2");
    EXPECT_NE(f.tx_liquido->text(), liquido);

    // Down to an empty grid: the value alone asks for a date, and a date adds a row again.
    while (g.linhas() > 0) {
        // Row 1 is deleted each time and the rest moves up, so the loop ends only when the waiting
        // empty row has gone too. That leaves a grid without any row, which typing alone does not
        // produce.
        clicaLinha(f, 1);
        QTest::keyClick(f.vg1, Qt::Key_Delete);
    }
    f.txvalor->setFocus();
    QTest::keyClick(f.txvalor, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.txVencto);
    EXPECT_EQ(g.linhas(), 0);
    digitaVencimento(f, kTitulosPlanilha[0].venc);
    ASSERT_EQ(g.linhas(), 1);
    EXPECT_EQ(g.celula(1, coluna::venc), data(kTitulosPlanilha[0].venc));
}

TEST_F(PlanilhamentoTest, DoubleClickCopiesTheRowIntoTheEntryFields) {
    frm_tit_planilhamento& f = abre();
    tecla(f, Qt::Key_F4);
    digitaTitulo(f, kTitulosPlanilha[0]);
    QTest::keyClicks(f.txCNPJ, "11222333000181");
    QTest::keyClick(f.txCNPJ, Qt::Key_Return);
    // CNPJ mode is turned off again so that the second title is priced without a document and
    // leaves that cell empty, as the second case below needs.
    tecla(f, Qt::Key_F4);
    digitaTitulo(f, kTitulosPlanilha[1]);
    const struct {
        int linha;
        QString venc, valor, cnpj;
    } casos[] = {
        {1, data(kTitulosPlanilha[0].venc), kTitulosPlanilha[0].valor, "11222333000181"},
        {2, data(kTitulosPlanilha[1].venc), kTitulosPlanilha[1].valor, ""},
        {3, "", "", ""},  // the empty entry row
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        // A marker that no row contains: it proves that an empty document cell really clears the
        // box instead of leaving it alone.
        f.txCNPJ->setText("x");
        // The focus is put elsewhere first, so that finding it in the due date afterwards is the
        // work of the double-click.
        f.txobserva->setFocus();
        // The click that precedes a double-click makes the row current.
        QTest::mouseClick(f.vg1->viewport(), Qt::LeftButton, {}, centro(f, c.linha, 3));
        QTest::mouseDClick(f.vg1->viewport(), Qt::LeftButton, {}, centro(f, c.linha, 3));
        EXPECT_EQ(f.txVencto->text(), c.venc);
        EXPECT_EQ(f.txCNPJ->text(), c.cnpj);
        EXPECT_EQ(QApplication::focusWidget(), f.txVencto);
        EXPECT_EQ(f.modelo().vg1().linhaSelecionada, c.linha);
        EXPECT_EQ(f.txvalor->text(), c.valor);
    }
}

TEST_F(PlanilhamentoTest, ClosingAndReopeningRestoresTheRowsAndTheOptions) {
    frm_tit_planilhamento& f = abre();
    for (const TituloPlanilha& t : kTitulosPlanilha) digitaTitulo(f, t);
    marca(f.ck_fds);
    ASSERT_TRUE(f.ck_fds->isChecked());

    // Esc on tab "Risco" goes back to the worksheet.
    f.SSTab1->setCurrentIndex(1);
    tecla(f, Qt::Key_Escape);
    EXPECT_EQ(f.SSTab1->currentIndex(), 0);
    EXPECT_TRUE(f.isVisible());
    // An Esc pressed in another window and released here closes nothing.
    QTest::keyRelease(f.txVencto, Qt::Key_Escape);
    processa();
    ASSERT_TRUE(Janelas::carregada<frm_tit_planilhamento>());

    tecla(f, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_tit_planilhamento>());
    EXPECT_EQ(opcao("ck_fds"), "1");

    // From here on f refers to a window that has been unloaded and must not be used. The new
    // window starts empty, so the rows it shows can only come from the saved worksheet.
    frm_tit_planilhamento& g = abre();
    EXPECT_TRUE(g.ck_fds->isChecked());
    const GradeTitulos& linhas = g.modelo().vg1();
    // The empty entry row was saved, and the opening pass removes it.
    ASSERT_EQ(linhas.linhas(), static_cast<int>(std::size(kTitulosPlanilha)));
    for (int i = 1; i <= linhas.linhas(); ++i) {
        EXPECT_EQ(linhas.celula(i, coluna::venc), data(kTitulosPlanilha[i - 1].venc));
        EXPECT_EQ(linhas.celula(i, coluna::valor), kTitulosPlanilha[i - 1].valor);
        // The term is not typed by anyone; finding it filled shows that the opening pass has
        // priced the restored rows.
        EXPECT_FALSE(linhas.celula(i, coluna::prazo).isEmpty());
    }
}

TEST_F(PlanilhamentoTest, EscWithTypedWorkAsksAndNoKeepsTheWorksheet) {
    frm_tit_planilhamento& f = abre();
    // Nothing typed: Esc closes without a word.
    p_.mensagens.clear();
    f.txVencto->setFocus();
    tecla(f, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frm_tit_planilhamento>());

    frm_tit_planilhamento& g = abre();
    digitaTitulo(g, kTitulosPlanilha[0]);
    g.txVencto->setFocus();
    // Four digits are not yet a date, but they are work the user would lose, and that is enough
    // for the question to be asked.
    QTest::keyClicks(g.txVencto, "1504");
    p_.mensagens.clear();
    p_.respostas.enqueue(Resposta::No);
    tecla(g, Qt::Key_Escape);
    processa();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
    ASSERT_TRUE(Janelas::carregada<frm_tit_planilhamento>());
    EXPECT_TRUE(g.isVisible());
    EXPECT_EQ(g.txVencto->text(), "1504");
    // The close box asks the same; Yes closes.
    p_.respostas.enqueue(Resposta::Yes);
    // Sent to the native window's handle, this takes the path of the close box and not that of the
    // Esc key. sendEvent delivers at once and does not take ownership, so a local object will do.
    // Its name hides the helper fecha within this test.
    QCloseEvent fecha;
    QCoreApplication::sendEvent(g.windowHandle(), &fecha);
    processa();
    EXPECT_EQ(p_.mensagens.size(), 2);
    EXPECT_FALSE(Janelas::carregada<frm_tit_planilhamento>());
}

TEST_F(PlanilhamentoTest, F5WritesTheRowFileAndF6ReadsItBack) {
    frm_tit_planilhamento& f = abre();
    tecla(f, Qt::Key_F4);
    digitaTitulo(f, kTitulosPlanilha[0]);
    QTest::keyClicks(f.txCNPJ, "12345678909");
    QTest::keyClick(f.txCNPJ, Qt::Key_Return);
    tecla(f, Qt::Key_F4);
    digitaTitulo(f, kTitulosPlanilha[1]);
    // Number, date, value and document are separated by semicolons, and each row ends in CR LF.
    // The waiting empty row is written as well, as "3;;;", and an empty document still keeps its
    // separator.
    const QByteArray esperado =
        "1;06/04/2026;R$ 1.000,00;12345678909\r\n2;20/04/2026;R$ 2.500,50;\r\n3;;;\r\n";

    // The extension is added only where it is missing: "planilha" becomes "planilha.txt", while
    // "outra.txt" keeps its name.
    const struct {
        const char* dado;     // what the save dialog gives
        const char* arquivo;  // what is written
    } casos[] = {{"planilha", "planilha.txt"}, {"outra.txt", "outra.txt"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.dado);
        p_.arquivos.enqueue(pastas_.caminho(c.dado));
        tecla(f, Qt::Key_F5);
        QFile arq(pastas_.caminho(c.arquivo));
        ASSERT_TRUE(arq.open(QIODevice::ReadOnly));
        EXPECT_EQ(arq.readAll(), esperado);
    }
    EXPECT_FALSE(QFile::exists(pastas_.caminho("outra.txt.txt")));
    // A cancelled dialog writes nothing, and the options are saved all the same.
    QFile::remove(pastas_.caminho("planilha.txt"));
    // The saved options are deleted first, so the "0" read afterwards can only have been written
    // by this F5. No file name is queued, which is how the dialog comes to be cancelled.
    DeleteKey(HKEY_CURRENT_USER, kChaveConfigPlanilha);
    tecla(f, Qt::Key_F5);
    EXPECT_FALSE(QFile::exists(pastas_.caminho("planilha.txt")));
    EXPECT_EQ(opcao("ck_modoCNPJ"), "0");

    const QString liquido = f.tx_liquido->text();
    tecla(f, Qt::Key_F8);
    ASSERT_EQ(f.modelo().vg1().celula(1, coluna::valor), "");
    p_.arquivos.enqueue(pastas_.caminho("outra.txt"));
    tecla(f, Qt::Key_F6);
    const GradeTitulos& g = f.modelo().vg1();
    // The file has three rows, but the pass that follows the reading removes the empty one,
    // leaving the two titles. The net value must then be the same as before F8.
    ASSERT_EQ(g.linhas(), 2);
    EXPECT_EQ(g.celula(1, coluna::cnpj), "12345678909");
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(g.celula(i, coluna::venc), data(kTitulosPlanilha[i - 1].venc));
        EXPECT_EQ(g.celula(i, coluna::valor), kTitulosPlanilha[i - 1].valor);
    }
    EXPECT_EQ(f.tx_liquido->text(), liquido);
    EXPECT_EQ(QApplication::focusWidget(), f.txFator);
}

TEST_F(PlanilhamentoTest, AmountFieldsFormatAndPriceAsTheyAreEnteredAndLeft) {
    frm_tit_planilhamento& f = abre();
    digitaTitulo(f, kTitulosPlanilha[0]);
    const QString adv = f.txAdv->text();
    ASSERT_TRUE(adv.startsWith("R$"));
    // Passes are counted per visit to a field. Typing "12,5" and leaving gives one pass, so
    // txdesp_doc does not price on each key; typing "4" into txFator gives two, one for the key
    // and one for leaving.
    const struct {
        const char* campo;
        const char* antes;  // nullptr: as the pricing left it
        const char* digita;  // "\b" is Backspace
        bool sai;
        QString depois;
        bool selecionado;
        int passes;
    } casos[] = {
        {"txdesp_doc", "", "", false, "0", true, 0},
        {"txSubtot_serv", "", "", false, "0", true, 0},
        {"txAdv", nullptr, "", false, adv, true, 0},
        {"txdesp_doc", "", "12,5", true, "R$ 12,50", false, 1},
        {"txdesp_doc", "", "\b", true, "", false, 0},
        {"txFator", "3", "\b", true, "", false, 1},
        {"txFator", "3", "4", true, "4", false, 2},
        {"txadval_px", "0,5", "\b", false, "", false, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.digita);
        QLineEdit* e = f.findChild<QLineEdit*>(c.campo);
        ASSERT_NE(e, nullptr);
        // The field has to gain the focus from another one. Otherwise the second case on the same
        // field would cause no focus event, and nothing would be formatted or selected.
        f.txVencto->setFocus();
        if (c.antes) e->setText(c.antes);
        // Taken after the text has been set by code, so that only what entering, typing and
        // leaving cause is counted.
        const int antes = passes(f);
        // Entering by Tab selects the whole text, so one Backspace empties "0,5" and the typed 4
        // replaces the 3 instead of following it.
        e->setFocus(Qt::TabFocusReason);
        for (const char* k = c.digita; *k; ++k) {
            if (*k == '\b')
                QTest::keyClick(e, Qt::Key_Backspace);
            else
                QTest::keyClicks(e, QString(QChar(*k)));
        }
        if (c.sai) f.txVencto->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(e->text(), c.depois);
        if (c.selecionado) {
            EXPECT_EQ(e->selectedText(), c.depois);
        }
        EXPECT_EQ(passes(f), antes + c.passes);
    }
}

TEST_F(PlanilhamentoTest, EnterInADiscountAsksAndSearchesTheFactor) {
    frm_tit_planilhamento& f = abre();
    for (const TituloPlanilha& t : kTitulosPlanilha) digitaTitulo(f, t);
    const double desagio = *LerNumero(f.txDes->text());
    const QString fator = f.txFator->text();
    // Five below the present discount is a target that a lower factor can reach, and that is the
    // direction checked further down.
    const QString alvo = TextoNumero(desagio - 5);

    // The refusal comes first because it must leave the factor and the figures untouched; the
    // accepted search then starts from the same state.
    const struct {
        Resposta resposta;
        ResultadoBusca::Fim fim;
    } casos[] = {{Resposta::No, ResultadoBusca::Fim::Recusada}, {Resposta::Yes, ResultadoBusca::Fim::Alcancada}};
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.resposta));
        p_.mensagens.clear();
        p_.respostas.enqueue(c.resposta);
        // Leaving the box and coming back selects its text, so the typed target replaces the
        // discount shown there.
        f.txVencto->setFocus();
        f.txDes->setFocus();
        QTest::keyClicks(f.txDes, alvo);
        const int antes = passes(f);
        QTest::keyClick(f.txDes, Qt::Key_Return);
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto,
                  "Deseja procurar um líquido com um valor de Deságio de : " + MostraValor(desagio - 5) + " ?");
        EXPECT_EQ(p_.mensagens[0].titulo, "Cálculo Reverso");
        EXPECT_EQ(f.ultimaBusca().fim, c.fim);
        if (c.resposta == Resposta::No) {
            EXPECT_EQ(f.txDes->text(), alvo);
            EXPECT_EQ(f.txFator->text(), fator);
            EXPECT_EQ(passes(f), antes);
            continue;
        }
        // The search ends at the target or below it, not exactly on it, so the comparison is not
        // an equality.
        EXPECT_LE(*LerNumero(f.txDes->text()), desagio - 5);
        EXPECT_LT(*LerNumero(f.txFator->text()), *LerNumero(fator));
        // More than one further pass shows that the factor was really tried out several times.
        EXPECT_GT(passes(f), antes + 1);
        EXPECT_EQ(QApplication::focusWidget(), f.txDes);
        // Every figure belongs to the factor shown: pricing again changes nothing.
        QStringList depois;
        for (const char* r : kResultados) depois << f.findChild<QLineEdit*>(r)->text();
        tecla(f, Qt::Key_F7);
        for (int i = 0; i < depois.size(); ++i) EXPECT_EQ(f.findChild<QLineEdit*>(kResultados[i])->text(), depois[i]);
    }
}

TEST_F(PlanilhamentoTest, EscInterruptsARateSearch) {
    frm_tit_planilhamento& f = abre();
    for (const TituloPlanilha& t : kTitulosPlanilha) digitaTitulo(f, t);
    const QString fator = f.txFator->text();
    // A rate slightly above the present one can be reached only with a higher factor, which the
    // last check of the loop confirms.
    const QString alvo = TextoNumero(*LerNumero(f.txEfet->text()) + 0.05);
    const struct {
        bool esc;
        ResultadoBusca::Fim fim;
    } casos[] = {{true, ResultadoBusca::Fim::Interrompida}, {false, ResultadoBusca::Fim::Alcancada}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.esc);
        // The factor is put back and priced again, so both cases start from the same figures and
        // the target lies equally far away in each.
        f.txFator->setText(fator);
        tecla(f, Qt::Key_F7);
        f.txVencto->setFocus();
        f.txEfet->setFocus();
        QTest::keyClicks(f.txEfet, alvo);
        p_.respostas.enqueue(Resposta::Yes);
        // Delivered while the first pricing of the search lets pending events run.
        if (c.esc) QCoreApplication::postEvent(f.txEfet, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QTest::keyClick(f.txEfet, Qt::Key_Return);
        EXPECT_EQ(f.ultimaBusca().fim, c.fim);
        if (c.esc) {
            // The search stops right after the pricing during which Esc arrived, and the factor it
            // started from is back in its box.
            EXPECT_EQ(f.ultimaBusca().precificacoes, 1);
            EXPECT_EQ(f.txFator->text(), fator);
        } else {
            EXPECT_GT(f.ultimaBusca().precificacoes, 1);
            EXPECT_GT(*LerNumero(f.txFator->text()), *LerNumero(fator));
        }
        // An Esc that had got past the search would be acted on here and would close the window,
        // which the next check would show.
        processa();
        // The search swallowed the Esc: the window stays.
        ASSERT_TRUE(Janelas::carregada<frm_tit_planilhamento>());
    }
}

TEST_F(PlanilhamentoTest, AltPShowsTheRatesAndEscThereRepricesTheWorksheet) {
    frm_tit_planilhamento& f = abre();
    digitaTitulo(f, kTitulosPlanilha[0]);
    marca(f.ckadval_prorata);
    const int antes = passes(f);
    QString titulo;
    // The rates window is modal and holds the key press below until it closes, so its Esc is
    // scheduled first. If no modal window appears, the check in the lambda fails and titulo stays
    // empty.
    QTimer::singleShot(0, [&] {
        QWidget* m = QApplication::activeModalWidget();
        ASSERT_NE(m, nullptr);
        titulo = m->windowTitle();
        QTest::keyClick(m, Qt::Key_Escape);
    });
    tecla(f, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(titulo, "Taxas para esta operação");
    // Closing the rates gives exactly one pass. The box ticked just before is saved too, although
    // the worksheet itself stays open.
    EXPECT_EQ(passes(f), antes + 1);
    EXPECT_EQ(opcao("ckadval_prorata"), "1");
    processa();
    EXPECT_TRUE(Janelas::carregada<frm_tit_planilhamento>());
}

TEST_F(PlanilhamentoTest, FundModeShowsTacAndLocksTheTaxes) {
    // The mode has to be set before the window opens, since that is when labels and locks are
    // applied. The factor stays open to entry: the fund locks the taxes and the base date, not the
    // price.
    Recebiveis = true;
    frm_tit_planilhamento& f = abre();
    EXPECT_EQ(f.lblImp->text(), "TAC");
    for (QLabel* l : {f.lbPis, f.lbCofins, f.lbIss, f.lbCsll, f.lbIrpf, f.lbIof, f.lbCpmf}) EXPECT_EQ(l->text(), "");
    for (QLineEdit* e : {f.txData_2, f.txPis, f.txCofins, f.txIss, f.txCsll, f.txIrpf, f.txsubtot_iof, f.txCpmf})
        EXPECT_FALSE(e->isEnabled()) << e->objectName().toStdString();
    EXPECT_TRUE(f.txFator->isEnabled());
    EXPECT_EQ(f.txData_2->text(), data(hoje()));
}

TEST_F(PlanilhamentoTest, InstallingTheAreaEnablesNewWorksheetWhichOpensItOnce) {
    // SetUp unloads the menu items, so the item is disabled until the area is installed, and the
    // later check proves that installing it made the difference.
    EXPECT_FALSE(ItemHabilitado("mnunovaOper"));
    InstalaOperacoes();
    EXPECT_TRUE(ItemHabilitado("mnunovaOper"));
    // exibeJanela returns a reference to a global hook, which is given the menu's way of showing a
    // window and is emptied at the end of the test, so that it does not stay set for others.
    exibeJanela() = MostraJanelaMenu;
    for (int vez = 0; vez < 2; ++vez) {
        // An answer is queued for each choice, but only the first choice opens a window and asks.
        // The second answer stays unused, which is why exactly one message is expected.
        p_.respostas.enqueue(Resposta::No);
        ExecutaItemMenu("mnunovaOper");
    }
    ASSERT_TRUE(Janelas::carregada<frm_tit_planilhamento>());
    EXPECT_TRUE(Janelas::obter<frm_tit_planilhamento>().isVisible());
    EXPECT_EQ(p_.mensagens.size(), 1);  // the second choice only brings it forward
    EXPECT_EQ(Janelas::obter<frm_tit_planilhamento>().pos(), QPoint(0, 0));  // no header bar here
    exibeJanela() = {};
}

}  // namespace

#include "frm_tit_planilhamento_test.moc"
