// The reversal window: its loader, the refused empty date, the return date box, the
// reversal through the button and a failure that leaves everything as it was.
#include "frm_estorno.h"

#include "acao_titulo_teste.h"
#include "alvos.h"
#include "instala_prorrogacao_estorno.h"
#include "janelas.h"
#include "lancamento_baixa.h"
#include "lancamentos_antigos.h"
#include "planilha_modelo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Drives the reversal window against a database and checks what it shows, asks and writes. Each
// test stores a title with titulo(), opens the window on it through abre() and works the widgets
// as a user would. The outcome is read in three places: the messages and questions recorded by
// prompter_, the rows of entradas, caixa_nova and digitacao, and whether Janelas still holds the
// window. Answers to questions have to be queued in prompter_ before the click that raises them,
// and processa() runs before a test checks that the window is gone.
class FrmEstornoTest : public AcaoTituloJanelas {
protected:
    // As the title window's menu does: shown without waiting, then loaded.
    static frm_estorno& abre(qint64 id) {
        // The cast gives null when the registered name yields a window of another type. EXPECT is
        // used here because ASSERT leaves with a bare return, which a function returning a
        // reference cannot do.
        auto* w = qobject_cast<frm_estorno*>(RegistroAlvos::janela(QStringLiteral("frm_estorno")));
        EXPECT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(RegistroAlvos::chamar(QStringLiteral("frm_estorno.Carregadoc"), {QVariant::fromValue<qlonglong>(id)}));
        return *w;
    }
};

TEST_F(FrmEstornoTest, LoaderFillsTheLabelsAndTags) {
    Titulo t;
    t.docto = QStringLiteral("CH-12");
    // Three decimals make the label depend on the formatting, so the check below goes through
    // MostraValor instead of a literal.
    t.valor = 2345.678;
    t.conta = 3;
    const qint64 id = titulo(t);
    frm_estorno& w = abre(id);
    EXPECT_EQ(w.lbSacado->text(), QStringLiteral("Sacado: ") + kNomeDelta);
    EXPECT_EQ(w.lbdocto->text(), t.docto);
    EXPECT_EQ(w.lbcliente->text(), QStringLiteral("Cliente: ") + kNomeBeta);
    EXPECT_EQ(w.lbValor->text(), MostraValor(t.valor));
    // The window carries two values between load and save: the title's id in tag() and its account
    // in tagSalva().
    EXPECT_EQ(w.tag(), QString::number(id));
    EXPECT_EQ(w.tagSalva(), QString::number(t.conta));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Estornar Titulo"));
}

TEST_F(FrmEstornoTest, EmptyReturnDateIsRefused) {
    frm_estorno& w = abre(titulo({}));
    w.cmdSalva->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, QStringLiteral("Entre com a data da devolução."));
    EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Erro!"));
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    // The refusal has to come before any write, so entradas must still be empty.
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FrmEstornoTest, ReturnDateBoxTakesDigitsAndMovesToABusinessDay) {
    frm_estorno& w = abre(titulo({}));
    w.activateWindow();
    // Focus changes reach the boxes only in an active window, so the test stops here if activation
    // does not happen.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Saturday 14/03/2026 moves to Monday the 16th. In the second case the letters are dropped,
    // leaving 170326, a Tuesday that stays. Good Friday, 03/04/2026, typed with a four-digit year,
    // skips the holiday and the weekend to Monday the 6th.
    const struct {
        const char* tecla;
        const char* esperado;
    } casos[] = {{"140326", "16/03/2026"}, {"1a7b0326", "17/03/2026"}, {"03042026", "06/04/2026"}};
    for (const auto& c : casos) {
        w.txdata_dev->clear();
        w.txdata_dev->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(w.txdata_dev, QLatin1String(c.tecla));
        // Leaving the box ends the typing; the final text is compared only after the focus has
        // moved and the pending events have run.
        w.txobservacao->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.txdata_dev->text(), QLatin1String(c.esperado)) << c.tecla;
    }
}

TEST_F(FrmEstornoTest, SaveReversesTheShownValueAndCloses) {
    Titulo t;
    t.valor = 1000.005;  // shown and reversed as 1.000,01
    // Late interest and discount are both filled so that the reversal has more than the value to
    // book; the count of three ledger lines below depends on it.
    t.mora_valor = 7.5;
    t.desconto = 2;
    t.conta = kContaFechamento;
    const qint64 id = titulo(t);
    frm_estorno& w = abre(id);
    // A Monday, so the business-day rule leaves the date alone and estorno_data can be compared
    // with the same day.
    w.txdata_dev->setText(QStringLiteral("16/03/2026"));
    w.txobservacao->setText(QStringLiteral("obs"));
    w.cmdSalva->click();
    processa();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frm_estorno>());
    // The expected amount is read back from the displayed text: 1000.005 shows as 1.000,01 and
    // parses to 1000.01. Comparing with t.valor itself would fail by half a cent.
    const double mostrado = Moeda::deTexto(MostraValor(t.valor)).value().paraDouble();
    EXPECT_DOUBLE_EQ(valor("SELECT valor FROM entradas WHERE historico_id = ?", {kHistoricoEstorno}).toDouble(),
                     mostrado);
    // In account 1 the value's line is positive.
    EXPECT_DOUBLE_EQ(valor("SELECT c.valor FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
                           "WHERE e.historico_id = ?",
                           {kHistoricoEstorno})
                         .toDouble(),
                     mostrado);
    EXPECT_EQ(contaLinhas("caixa_nova"), 3);
    EXPECT_EQ(valor("SELECT estorno_data FROM digitacao WHERE digitacao_id = ?", {id}).toDate(), QDate(2026, 3, 16));
    // The observation must be on all three lines, not just on the one for the value.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE observacoes = 'obs'").toInt(), 3);
}

TEST_F(FrmEstornoTest, DatabaseFailureKeepsTheWindowAndWritesNothing) {
    Titulo t;
    t.desconto = 5;
    const qint64 id = titulo(t);
    frm_estorno& w = abre(id);
    // Called after the load, so the refusal strikes the save and not the opening of the window.
    recusaLinhaPositiva();
    w.txdata_dev->setText(QStringLiteral("16/03/2026"));
    w.cmdSalva->click();
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    // No entry may survive the refused ledger line, so whatever the save wrote before it has to be
    // undone as well.
    EXPECT_EQ(contaLinhas("entradas"), 0);
    EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 1);
    // Checked with ASSERT before w is used again: w refers to a window Janelas owns, and it must
    // not be touched once unloaded.
    ASSERT_TRUE(Janelas::carregada<frm_estorno>());
    EXPECT_TRUE(w.isVisible());
}

// Settled by the older bank return, before the ledger named its lines, its row left by the
// upgrade among files that all went into account 3: the window asks, naming the account and
// the amounts; No writes nothing and keeps the window, Yes reverses.
TEST_F(FrmEstornoTest, OlderBankReturnIsAskedAboutBeforeAnythingIsWritten) {
    Titulo t;
    t.valor = 1500;
    // The title says account 2 while its file's total goes into account 3, so the account named in
    // the question can only come from the file.
    t.conta = 2;
    const qint64 id = titulo(t);
    executa("INSERT INTO cnab (data_evento, digitacao_id, retorno, retorno_data) VALUES ('2026-03-12 17:00:00', ?, "
            "'06 LIQUIDACAO', '2026-03-12 00:00:00')",
            {id});
    // The highest id is the row just inserted, provided nothing else inserts into cnab in between.
    const qint64 chave = valor("SELECT MAX(cnab_id) FROM cnab").toLongLong();
    executa("UPDATE digitacao SET baixado = 5, tipo_baixa = 5, baixa = '2026-03-12', cnab_id = ? WHERE digitacao_id = ?",
            {chave, id});
    // Its file's total, as the older return posted it into the account its window chose.
    executa("INSERT INTO entradas (digitacao_id, historico_id, cnab, valor, docto, descricao, conta_id, data_lanc) "
            "VALUES (0, 25, 1, 1500, 'BAIXAS', 'BAIXA DE TÍTULOS VIA CNAB', 3, '2026-03-12')");
    const qint64 entrada = valor("SELECT MAX(entrada_id) FROM entradas").toLongLong();
    executa("INSERT INTO caixa_nova (entrada_id, valor, data_computer, data_lanc, digitacao_id, conta_id) VALUES (?, "
            "1500, NOW(), '2026-03-12', 0, 3)",
            {entrada});
    // The ledger line's id is what cnab_arquivos stores below; it ties the bank return row to the
    // account that received the money.
    const qint64 total = valor("SELECT MAX(caixa_id) FROM caixa_nova").toLongLong();
    executa("INSERT INTO cnab_ligacoes (cnab_id, digitacao_id, ligacao) VALUES (?, ?, 1)", {chave, id});
    executa("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id) VALUES (?, ?, 3)", {chave, total});
    executa("UPDATE configs_empresa SET caixa_marco_id = 1000000 WHERE configs_empresa_id = 1");
    // The destructor puts the mark back even when a failed ASSERT leaves the test early.
    struct Volta {
        ~Volta() { executa("UPDATE configs_empresa SET caixa_marco_id = 0 WHERE configs_empresa_id = 1"); }
    } volta;
    // The file's total is already an entry, so the refusal is measured against this count and not
    // against zero.
    const qint64 entradas = contaLinhas("entradas");
    frm_estorno& w = abre(id);
    w.txdata_dev->setText(QStringLiteral("16/03/2026"));
    prompter_.respostas.enqueue(Resposta::No);
    w.cmdSalva->click();
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains(QStringLiteral("conta 3")) &&
                prompter_.mensagens[0].texto.contains(QStringLiteral("R$ 1.500,00")))
        << prompter_.mensagens[0].texto.toStdString();
    EXPECT_EQ(contaLinhas("entradas"), entradas);
    EXPECT_TRUE(w.isVisible());
    // The same window is used again, which works because No left it loaded with its date still
    // filled.
    prompter_.respostas.enqueue(Resposta::Yes);
    w.cmdSalva->click();
    processa();
    // The list was not cleared, so two means the second click raised its question and no error
    // after it.
    EXPECT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_FALSE(Janelas::carregada<frm_estorno>());
    // The file's 1500 and the reversal's -1500 cancel out in the account that had received the
    // money.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 3").toDouble(), 0);
    EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
}

// The same older title, its row among two files, one into account 3 and one into 4: the
// window asks which file by its number; 13 asks again, saying so first, and "2" books the
// value back from account 4 with no message.
TEST_F(FrmEstornoTest, AFilePickedByItsNumberIsBookedBackFromItsAccount) {
    Titulo t;
    t.valor = 1500;
    t.conta = 2;
    const qint64 id = titulo(t);
    executa("INSERT INTO cnab (data_evento, digitacao_id, retorno, retorno_data) VALUES ('2026-03-12 17:00:00', ?, "
            "'06 LIQUIDACAO', '2026-03-12 00:00:00')",
            {id});
    const qint64 chave = valor("SELECT MAX(cnab_id) FROM cnab").toLongLong();
    executa("UPDATE digitacao SET baixado = 5, tipo_baixa = 5, baixa = '2026-03-12', cnab_id = ? WHERE digitacao_id = ?",
            {chave, id});
    executa("INSERT INTO cnab_ligacoes (cnab_id, digitacao_id, ligacao) VALUES (?, ?, 1)", {chave, id});
    // Account 3 goes first, so its file is number 1 and account 4's is number 2. Each
    // LAST_INSERT_ID() takes the id from the insert right before it, first the entry's and then
    // the ledger line's, so no other insert may come between these three.
    for (const qint64 conta : {3, 4}) {
        executa("INSERT INTO entradas (digitacao_id, historico_id, cnab, valor, docto, descricao, conta_id, data_lanc) "
                "VALUES (0, 25, 1, 1500, 'BAIXAS', 'BAIXA DE TÍTULOS VIA CNAB', ?, '2026-03-12')",
                {conta});
        executa("INSERT INTO caixa_nova (entrada_id, valor, data_computer, data_lanc, digitacao_id, conta_id) VALUES "
                "(LAST_INSERT_ID(), 1500, NOW(), '2026-03-12', 0, ?)",
                {conta});
        executa("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id) VALUES (?, LAST_INSERT_ID(), ?)",
                {chave, conta});
    }
    executa("UPDATE configs_empresa SET caixa_marco_id = 1000000 WHERE configs_empresa_id = 1");
    struct Volta {
        ~Volta() { executa("UPDATE configs_empresa SET caixa_marco_id = 0 WHERE configs_empresa_id = 1"); }
    } volta;
    frm_estorno& w = abre(id);
    w.txdata_dev->setText(QStringLiteral("16/03/2026"));
    // Two files are listed, so 13 matches neither and uses up one question; the 2 answers the
    // repeated one.
    prompter_.entradas.enqueue(QStringLiteral("13"));
    prompter_.entradas.enqueue(QStringLiteral("2"));
    w.cmdSalva->click();
    processa();
    ASSERT_EQ(prompter_.perguntasEntrada.size(), 2);
    EXPECT_EQ(prompter_.perguntasEntrada[1], kNumeroDeNenhumArquivo + u'\n' + prompter_.perguntasEntrada[0]);
    EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    EXPECT_FALSE(Janelas::carregada<frm_estorno>());
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 4").toDouble(), 0);
    // The file that was not picked keeps its full 1500.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 3").toDouble(), 1500);
    EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {id}).toInt(), 0);
}

TEST_F(FrmEstornoTest, EscUnloads) {
    frm_estorno& w = abre(titulo({}));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The key goes to a child box, so this also covers Esc reaching the window from the field that
    // has the focus.
    QTest::keyClick(w.txobservacao, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_estorno>());
}

}  // namespace
