// The late-interest window: opened by the settlement's "S" with the server's proposal,
// its checks, the save with its pair into the settlement's account, the observation kept
// between titles, and Esc.
#include "frm_mora.h"

#include "acao_titulo_teste.h"
#include "alvos.h"
#include "comportamento_janelas.h"
#include "baixa_titulos.h"
#include "estacao_teste.h"
#include "instala_prorrogacao_estorno.h"
#include "janelas.h"
#include "lancamentos_antigos.h"
#include "lancamento_baixa.h"
#include "menu.h"
#include "mora_recebida.h"
#include "navegacao.h"
#include "planilha_modelo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Exercises the late-interest window from the settlement that opens it to the entry it posts.
// vencido() stores an overdue title, carrega() loads it with the settlement's account and date,
// and cmdSalva posts the amount, which pares13() counts. A saved window is hidden and reused by
// the next title, while Esc unloads it, so the tests check both whether Janelas holds it and
// whether it is visible. Later tests change the title after the load, or give it an older bank
// return spread over two files, to show that the save looks at the database again.
class FrmMoraTest : public AcaoTituloJanelas {
protected:
    // exibeJanela() hands out the hook that decides how windows are shown; here it shows them as
    // the menu does, which the modal case depends on. It is set only once the base fixture is
    // known to be up.
    void SetUp() override {
        AcaoTituloJanelas::SetUp();
        if (HasFatalFailure()) return;
        exibeJanela() = MostraJanelaMenu;
    }
    // The hook lives outside the fixture, so it is emptied here, before the base is taken down,
    // and does not carry over into another test.
    void TearDown() override {
        exibeJanela() = {};
        AcaoTituloJanelas::TearDown();
    }
    // An overdue title of 3.000,00 at 1 % a month, 45 days past due on the server: settled
    // into account 3, or open.
    static qint64 vencido(const QString& docto = QStringLiteral("D-45"), bool baixado = true) {
        Titulo t;
        t.docto = docto;
        t.valor = 3000;
        t.mora = 1;
        // Counted back from the server's day, so the title is 45 days late whenever the test runs.
        // At 1 % a month that is 3000 x 0.01 x 45 / 30 = 45.00, the proposal expected below.
        t.vencimento = servidor().addDays(-45);
        t.conta = 3;
        const qint64 id = titulo(t);
        // titulo() stores the title as settled, so an open one has its settlement and account
        // removed afterwards.
        if (!baixado) executa("UPDATE digitacao SET baixado = 0, conta_id = 0 WHERE digitacao_id = ?", {id});
        // A known text that shows later whether a save replaced the observation.
        executa("UPDATE digitacao SET observacao = 'antes' WHERE digitacao_id = ?", {id});
        return id;
    }
    // The call is expected to return true even for an id that does not exist, so a test that cares
    // whether the title was loaded looks at tag(). The window is loaded but not shown.
    static frm_mora& carrega(qint64 id, qint64 conta = 3, const QDate& data = QDate(2026, 3, 11)) {
        EXPECT_TRUE(RegistroAlvos::chamar("frm_mora.Carregadoc", {QVariant::fromValue<qlonglong>(id),
                                                                  QVariant::fromValue<qlonglong>(conta), data}));
        return Janelas::obter<frm_mora>();
    }
    // Counts the late-interest entries of all titles together, so a test that loops over cases has
    // to empty the tables between them.
    static int pares13() {
        return valor("SELECT COUNT(*) FROM entradas WHERE historico_id = ?", {kHistoricoMora}).toInt();
    }
};

// The settlement answered "S" for an overdue title: once it has committed, the window
// shows modally with the proposal; "Salvar" (or Esc) ends it.
TEST_F(FrmMoraTest, SettlementWithSimOpensTheProposalAndSaves) {
    // sinal is the sign expected on the entry and its ledger line: account 1 books -45 where
    // account 3 books 45. In the Esc case nothing is posted and it is not read.
    const struct {
        const char* caso;
        qint64 conta;
        bool salva;
        double sinal;
    } casos[] = {
        {"account 3, saved", 3, true, 1},
        {"account 1, saved", 1, true, -1},
        {"Esc", 3, false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Clears what the previous case posted, so pares13() counts this one alone. Ledger lines
        // point to entries, so they go first.
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        const qint64 id = vencido(QStringLiteral("D-45"), false);
        // Protested, as the list shows it.
        executa("UPDATE digitacao SET protesto = 1 WHERE digitacao_id = ?", {id});
        const QList<LinhaBaixaTitulos> linhas{{id, "Sim", "D-45", MostraValor(3000), kNomeDelta, "Sim", "Não", "-45", QString()}};
        // The callback answers "S" to the settlement's question about late interest. The window
        // does not open here: the result r carries what AbreMoraDaBaixa needs later.
        const ResultadoBaixaTitulos r =
            BaixaMarcados({linhas, "11/03/2026", c.conta, "1 Títulos"}, [](const QString&) { return QString("S"); });
        ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);

        // The texts are copied out while the window is up and compared after the modal call has
        // returned, when the window is hidden or gone.
        QString proposta, data, sacado, documento, cliente, valorTitulo, legenda;
        bool modal = false;
        // Scheduled before AbreMoraDaBaixa, which blocks until the window closes; the timer fires
        // inside its event loop. An ASSERT in the lambda leaves only the lambda, so the modal flag
        // proves afterwards that the steps ran.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<frm_mora*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            modal = true;
            legenda = w->windowTitle();
            proposta = w->txmora->text();
            data = w->txdata_dev->text();
            sacado = w->lbSacado->text();
            documento = w->lbdocto->text();
            cliente = w->lbcliente->text();
            valorTitulo = w->lbValor->text();
            w->txobservacao->setText("recebido");
            if (c.salva)
                w->cmdSalva->click();
            else
                QTest::keyClick(w->txmora, Qt::Key_Escape);
        });
        AbreMoraDaBaixa(r);
        processa();
        EXPECT_TRUE(modal);
        EXPECT_EQ(legenda, "Incluir Pagamento de Mora");
        EXPECT_EQ(proposta, "R$ 45,00");
        EXPECT_EQ(data, "11/03/2026");
        EXPECT_EQ(sacado, "Sacado: " + kNomeDelta);
        EXPECT_EQ(documento, "D-45");
        EXPECT_EQ(cliente, "Cliente: " + kNomeBeta);
        EXPECT_EQ(valorTitulo, "R$ 3.000,00");

        EXPECT_EQ(pares13(), c.salva ? 1 : 0);
        EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(),
                         c.salva ? 45 : 0);
        // After Esc the earlier "antes" must remain, although "recebido" had already been put into
        // the box.
        EXPECT_EQ(valor("SELECT observacao FROM digitacao WHERE digitacao_id = ?", {id}).toString(),
                  c.salva ? "recebido" : "antes");
        if (c.salva) {
            QSqlQuery q = db::executar(strConn(),
                                       "SELECT e.valor, c.valor, c.conta_id, c.data_lanc, c.observacoes FROM entradas e "
                                       "JOIN caixa_nova c ON c.entrada_id = e.entrada_id WHERE e.historico_id = ?",
                                       {kHistoricoMora});
            ASSERT_TRUE(q.next());
            // The entry and its ledger line carry the same signed amount.
            EXPECT_DOUBLE_EQ(q.value(0).toDouble(), c.sinal * 45);
            EXPECT_DOUBLE_EQ(q.value(1).toDouble(), c.sinal * 45);
            EXPECT_EQ(q.value(2).toLongLong(), c.conta);
            EXPECT_EQ(q.value(3).toDate(), QDate(2026, 3, 11));
            EXPECT_EQ(q.value(4).toString(), "recebido");
            // Saved, the window is only hidden: the next title reuses it.
            EXPECT_TRUE(Janelas::carregada<frm_mora>());
            EXPECT_FALSE(Janelas::obter<frm_mora>().isVisible());
        } else {
            // Esc unloads the window, unlike a save, which hides it.
            EXPECT_FALSE(Janelas::carregada<frm_mora>());
        }
        // A saved window would be reused by the next case with its fields kept, so every case
        // starts from a new one.
        Janelas::descarregarTodas();
        processa();
    }
}

TEST_F(FrmMoraTest, AmountAndDateMustBeFilledCorrectly) {
    // Each case has one wrong field: four amounts that are empty, not a number, zero or negative
    // beside a good date, then a good amount beside an empty date and a day that does not exist.
    const struct {
        const char* mora;
        const char* data;
    } casos[] = {{"", "11/03/2026"}, {"abc", "11/03/2026"}, {"0", "11/03/2026"}, {"-5", "11/03/2026"},
                 {"R$ 45,00", ""}, {"R$ 45,00", "31/02/2026"}};
    const qint64 id = vencido();
    frm_mora& w = carrega(id);
    w.show();
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.mora) + " / " + c.data);
        // Emptied for each case, so the single message expected below belongs to this one.
        prompter_.mensagens.clear();
        w.txmora->setText(QString::fromUtf8(c.mora));
        w.txdata_dev->setText(QString::fromUtf8(c.data));
        w.cmdSalva->click();
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Preencha os campos corretamente");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro!");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(pares13(), 0);
    }
    EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(), 0);
}

TEST_F(FrmMoraTest, NothingLoadedSavesNothingAndTheObservationStaysBetweenTitles) {
    frm_mora& w = Janelas::obter<frm_mora>();
    // Opened, the date is the workstation's day.
    EXPECT_EQ(w.txdata_dev->text(), "12/03/2026");
    w.txmora->setText("R$ 10,00");
    w.cmdSalva->click();
    // With no title loaded the click is ignored silently, even though amount and date are both
    // filled.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(contaLinhas("entradas"), 0);

    const qint64 primeiro = vencido("D-1"), segundo = vencido("D-2");
    carrega(primeiro);
    w.txobservacao->setText("lote de março");
    w.cmdSalva->click();
    // Account and date differ from the first load, so the checks below can tell fields taken from
    // the new title from the observation that was kept.
    carrega(segundo, 1, QDate(2026, 3, 9));
    EXPECT_EQ(w.txobservacao->text(), "lote de março");
    EXPECT_EQ(w.lbdocto->text(), "D-2");
    EXPECT_EQ(w.txdata_dev->text(), "09/03/2026");
    EXPECT_EQ(w.tagSalva(), "1");
    // A title that is not found leaves the window as it was.
    carrega(987654);
    // The tag still names the second title, so the save that follows posts to it and brings the
    // count to two.
    EXPECT_EQ(w.tag(), QString::number(segundo));
    w.cmdSalva->click();
    EXPECT_EQ(pares13(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE observacao = 'lote de março'").toInt(), 2);
}

TEST_F(FrmMoraTest, TitleDeletedSinceTheLoadIsRefused) {
    const qint64 id = vencido();
    frm_mora& w = carrega(id);
    w.show();
    // Done after the load, so the window still holds a title that looks valid and only a fresh
    // look at save time can refuse it.
    executa("UPDATE digitacao SET excluido = 1 WHERE digitacao_id = ?", {id});
    w.cmdSalva->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Título não encontrado ou excluído!");
    EXPECT_EQ(pares13(), 0);
    EXPECT_TRUE(w.isVisible());
}

// Loaded settled; the other workstation then reversed the settlement: refused with the
// message, nothing posted, the window kept.
TEST_F(FrmMoraTest, SettlementReversedSinceTheLoadIsRefused) {
    const qint64 id = vencido();
    frm_mora& w = carrega(id);
    w.show();
    EstacaoTeste outra;
    // The change is made through the other workstation, as a colleague's would be; the id is
    // captured by value.
    outra.executa([id] {
        db::executar(strConn(), "UPDATE digitacao SET baixado = 0, baixa = NULL WHERE digitacao_id = ?", {id});
    });
    w.cmdSalva->click();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kMoraTituloNaoBaixado);
    // A warning icon here, where wrong fields give the critical one.
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Exclamacao);
    EXPECT_EQ(pares13(), 0);
    EXPECT_DOUBLE_EQ(valor("SELECT mora_valor FROM digitacao WHERE digitacao_id = ?", {id}).toDouble(), 0);
    EXPECT_TRUE(w.isVisible());
}

// Settled by the older bank return before the ledger named its lines, its row among two
// files, one into account 3 and one into 4: the window asks which file by its number. A
// number that is no file's (0, one past the last, not a number, 13) asks again, saying so
// first; "2" posts the late interest into the second file's account, and no message is
// shown.
TEST_F(FrmMoraTest, AFilePickedByItsNumberPostsIntoItsAccount) {
    const qint64 id = vencido();
    executa("INSERT INTO cnab (data_evento, digitacao_id, retorno, retorno_data) VALUES ('2026-03-12 17:00:00', ?, "
            "'06 LIQUIDACAO', '2026-03-12 00:00:00')",
            {id});
    const qint64 chave = valor("SELECT MAX(cnab_id) FROM cnab").toLongLong();
    executa("UPDATE digitacao SET baixado = 5, tipo_baixa = 5, baixa = '2026-03-12', cnab_id = ? WHERE digitacao_id = ?",
            {chave, id});
    executa("INSERT INTO cnab_ligacoes (cnab_id, digitacao_id, ligacao) VALUES (?, ?, 1)", {chave, id});
    // Each file's total, as the older return posted it into the account its window chose.
    for (const qint64 conta : {3, 4}) {
        executa("INSERT INTO entradas (digitacao_id, historico_id, cnab, valor, docto, descricao, conta_id, data_lanc) "
                "VALUES (0, 25, 1, 3000, 'BAIXAS', 'BAIXA DE TÍTULOS VIA CNAB', ?, '2026-03-12')",
                {conta});
        executa("INSERT INTO caixa_nova (entrada_id, valor, data_computer, data_lanc, digitacao_id, conta_id) VALUES "
                "(LAST_INSERT_ID(), 3000, NOW(), '2026-03-12', 0, ?)",
                {conta});
        executa("INSERT INTO cnab_arquivos (cnab_id, caixa_valor_id, conta_id) VALUES (?, LAST_INSERT_ID(), ?)",
                {chave, conta});
    }
    // A setting outside the title's own rows, which is why Volta sets it back to 0 on every way
    // out of the test, a failed ASSERT included.
    executa("UPDATE configs_empresa SET caixa_marco_id = 1000000 WHERE configs_empresa_id = 1");
    struct Volta {
        ~Volta() { executa("UPDATE configs_empresa SET caixa_marco_id = 0 WHERE configs_empresa_id = 1"); }
    } volta;
    frm_mora& w = carrega(id);
    w.show();
    w.txmora->setText("R$ 45,00");
    // Four refused answers and then the valid one. The list also fixes how many questions are
    // expected, so an answer added here needs no other change.
    const QStringList digitados{"0", "3", "abc", "13", "2"};
    for (const QString& n : digitados) prompter_.entradas.enqueue(n);
    w.cmdSalva->click();
    processa();
    // ASSERT, because the questions are read by index below.
    ASSERT_EQ(prompter_.perguntasEntrada.size(), digitados.size());
    const QString pergunta = prompter_.perguntasEntrada[0];
    EXPECT_TRUE(PerguntaDeArquivo(pergunta)) << pergunta.toStdString();
    EXPECT_TRUE(pergunta.contains(QStringLiteral("1. o de 12/03/2026 na conta 3")) &&
                pergunta.contains(QStringLiteral("2. o de 12/03/2026 na conta 4")))
        << pergunta.toStdString();
    // The first question comes without the notice, which belongs only to the repeats.
    EXPECT_FALSE(pergunta.contains(kNumeroDeNenhumArquivo));
    // Question i follows the refused answer i - 1, which is why that one is printed on failure.
    // Every repeat is the notice plus the first question, so notices do not pile up after several
    // wrong answers.
    for (qsizetype i = 1; i < digitados.size(); ++i)
        EXPECT_EQ(prompter_.perguntasEntrada[i],
                  QStringLiteral("O número digitado não é o de nenhum dos arquivos listados.\n") + pergunta)
            << digitados[i - 1].toStdString();
    EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    EXPECT_EQ(pares13(), 1);
    // Filtering by the entry's kind leaves out the file's own 3000 in account 4, so the sum is the
    // late interest alone.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(c.valor) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                           "e.historico_id = ? AND c.conta_id = 4",
                           {kHistoricoMora})
                         .toDouble(),
                     45);
    EXPECT_FALSE(w.isVisible());
}

// A typed amount is asked about on Esc (No keeps it); once saved, the window the next
// title reuses closes on Esc without a question, the kept observation being saved work.
TEST_F(FrmMoraTest, EscAsksForATypedAmountUntilItIsSaved) {
    const qint64 primeiro = vencido("D-1"), segundo = vencido("D-2");
    frm_mora& w = carrega(primeiro);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Removes the proposal filled in by the load, so that the box holds just the typed 50.
    w.txmora->clear();
    w.txmora->setFocus();
    // Sent as keys and not with setText, because Qt marks a line edit as modified on typed input
    // and clears that mark on setText.
    QTest::keyClicks(w.txmora, "50");
    QTest::keyClicks(w.txobservacao, "lote");
    // The answer has to be waiting before Esc raises the question.
    prompter_.respostas.enqueue(Resposta::No);
    QTest::keyClick(w.txmora, Qt::Key_Escape);
    processa();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txmora->text(), "50");

    // The amount is accepted as plain "50", without the currency sign the proposal has.
    w.cmdSalva->click();
    EXPECT_EQ(pares13(), 1);
    EXPECT_FALSE(w.isVisible());
    carrega(segundo);
    w.show();
    // Drops the question from the first Esc, so an empty list afterwards speaks for the second one
    // alone.
    prompter_.mensagens.clear();
    QTest::keyClick(w.txmora, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frm_mora>());
    // Still the one entry from the save: loading the second title and leaving with Esc posted
    // nothing.
    EXPECT_EQ(pares13(), 1);
}

}  // namespace
