// The substitution's commit against the database: the replacements, the postings of the
// difference, the settlement of the marked titles and its posting; and that a commit
// refused by any check, by the other workstation or by a failing statement leaves no row
// behind. Also the replacement title save and what the two windows' lists hold.
#include "baixa_titulos.h"
#include "estacao_teste.h"
#include "formatos.h"
#include "lancamento_baixa.h"
#include "planilha_modelo.h"
#include "prorrogacao_estorno_teste.h"
#include "substituicao.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <mutex>
#include <functional>
#include <latch>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Kept greater than operation 5, the other one SetUp inserts, because the replacements are
// expected to join the greatest operation among the marked titles. The refusal text "A operação 7
// não está fechada" in AllOrNothing spells this number out, so both must change together.
constexpr qint64 kOperacaoSubstituida = 7;
// Differs from account 1 on purpose: the entries of the difference go to the account of the
// request while their cash lines go to account 1, and the two can be told apart only while the
// numbers differ.
constexpr qint64 kContaBanco = 2;
// The digits as typed in the window. The sacados table is queried with a 1 in front of them, so
// this drawee is found there as 113579246000101.
const QString kDocDeltaSubstituicao = QStringLiteral("13579246000101");

// Answers every box with Yes or OK, from any thread.
class PrompterDeFundo : public Prompter {
public:
    // Two commits show their messages from their own threads in
    // TwoWorkstationsAtOnceSubstituteOnce, so the append to the shared list needs the lock. Yes
    // lets a commit go on past a question.
    Resposta mensagem(const QString& texto, Botoes botoes, Icone, const QString&, int) override {
        std::lock_guard<std::mutex> l(m_);
        textos.append(texto);
        return botoes == Botoes::YesNo || botoes == Botoes::YesNoCancel ? Resposta::Yes : Resposta::Ok;
    }
    std::optional<QString> entrada(const QString&, const QString&, const QString&, bool) override { return {}; }
    QString abrirArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString salvarArquivo(const QString&, const QString&, const QString&) override { return {}; }
    QString escolherPasta(const QString&, const QString&) override { return {}; }
    // Read directly, without the lock, so a test must join its threads before looking at it.
    QStringList textos;

private:
    std::mutex m_;
};

// Starts each test with two closed operations, accounts 1 and 2 and the first three drawees. The
// tests open titles with aberto(), describe replacements with substituto() and join both with
// pedido() into the request the commit takes. The remaining helpers read back what the commit
// wrote.
class SubstituicaoTest : public ProrrogacaoEstornoBanco {
protected:
    void SetUp() override {
        ProrrogacaoEstornoBanco::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it must
        // be asked about here, or the statements below would run against a database that was not
        // prepared.
        if (HasFatalFailure() || IsSkipped()) return;
        for (const char* t : {"checagem", "operacao", "log_geral"}) executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Frees id 2 for the INSERT below, so that running the tests again does not meet the row
        // of an earlier run.
        executa("DELETE FROM contas WHERE conta_id <> 1");
        executa("DELETE FROM sacados WHERE sacados_id > 3");
        executa("INSERT INTO contas (conta_id, nome, ag, cc) VALUES (?, 'BANCO X', '0001', '123')", {kContaBanco});
        // situacao 1 is the closed state: with 0 the commit answers that the operation is not
        // closed.
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (?, ?, '2026-03-02', 1)",
                {kOperacaoSubstituida, kBeta});
        // A second closed operation of the same client, with a lower number, for the tests that
        // hand over titles of two operations.
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, situacao) VALUES (5, ?, '2026-03-01', 1)", {kBeta});
    }
    void TearDown() override {
        // The qualified name is the namespace's variable; the call on the right is the function
        // the helpers here take their connection from. It is set before the base TearDown runs.
        quelvar::strConn = strConn();
        ProrrogacaoEstornoBanco::TearDown();
    }

    // An open title of operation `op`, client Beta, drawee MERCADO DELTA.
    static qint64 aberto(const QString& docto, double v, qint64 op = kOperacaoSubstituida) {
        // The cnpj_cpf column of digitacao takes the drawee's id, not the digits of the document.
        // The due date is fixed, and fechado is 1 as in a title of a closed operation.
        executa("INSERT INTO digitacao (operacao_id, cli_id, cnpj_cpf, docto, esp, valor, vencimento, fechado) "
                "VALUES (?, ?, ?, ?, 2, ?, '2026-03-20', 1)",
                {op, kBeta, kSacadoDelta, docto, v});
        // Must follow the INSERT directly on the same connection, since another insert in between
        // would change the id it gives.
        return db::ultimoId(strConn());
    }

    // Fills the boxes as text, the way the window holds them, so the commit has to read the value
    // and the dates back. For example "20/04/2026" must end up as the date 2026-04-20 in
    // digitacao.
    static TituloSubstituto substituto(const QString& docto, double v, int esp = 2) {
        TituloSubstituto s;
        TituloDigitado& t = s.titulo;
        t.txordem = QStringLiteral("1");
        t.txdocto = docto;
        t.esp = esp;
        t.txvalor = MostraValor(v);
        t.txvencimento = QStringLiteral("20/04/2026");
        // A cheque (esp 1) is left without an issue date, and its emissao column is expected to be
        // null after the commit.
        if (esp != 1) t.txemissao = QStringLiteral("02/03/2026");
        t.txmora = QStringLiteral("5");
        t.txcnpj_cpf = kDocDeltaSubstituicao;
        t.txsacado = kNomeDelta;
        t.txTelefone = QStringLiteral("1132555001");
        t.txnome_pessoa = QStringLiteral("JORGE");
        return s;
    }

    // Titles `ids` handed over, all marked, and the replacements listed.
    static PedidoSubstituicao pedido(const QList<qint64>& ids, const QList<TituloSubstituto>& substitutos) {
        // Takes the picture a window would have at the hand-over: values, operation and documents
        // are read from the database now. The titles must therefore exist before the call, and a
        // change made to them afterwards is what the commit has to notice.
        PedidoSubstituicao p;
        p.substitutos = substitutos;
        p.entregues = ids;
        // With false the read leaves no row in log_geral; with true it logs one per title, as
        // ReadsTheTitlesHandedOver shows. The count of log rows in
        // SettlesTheMarkedTitlesWithOnePosting depends on this.
        const Substituidos s = LeSubstituidos(strConn(), ids, false);
        p.substituidoMostrado = s.valor;
        p.operacao_id = s.operacao_id;
        // Account of the entries for the substituted value and the difference. The account that
        // settles the marked titles is a separate field, contaBaixa, set below to 1 so that a
        // mix-up of the two shows.
        p.contaLancamentos = kContaBanco;
        p.janelaAberta = true;
        p.cli_id = kBeta;
        // The rows keep the order of ids. The concurrency test relies on this to give two requests
        // the same titles in opposite orders.
        for (qint64 id : ids) {
            const QString docto = valor("SELECT docto FROM digitacao WHERE digitacao_id = ?", {id}).toString();
            p.linhas.append({id, QStringLiteral("Sim"), docto, kNomeDelta});
        }
        // One day before the workstation's date, 12/03/2026, so the date passes the check against
        // today and can still be told from it in the stored rows.
        p.dataBaixa = QStringLiteral("11/03/2026");
        p.contaBaixa = 1;
        p.textoTotal = TextoTotalTransferencia(static_cast<int>(ids.size()), s.valor);
        return p;
    }

    // Row counts of the four tables a commit inserts into. Equal counts before and after show that
    // no inserted row survived; a changed column does not show here and needs its own query.
    struct Contagem {
        qint64 digitacao, checagem, entradas, caixa;
        bool operator==(const Contagem&) const = default;
    };
    static Contagem contagem() {
        return {contaLinhas("digitacao"), contaLinhas("checagem"), contaLinhas("entradas"), contaLinhas("caixa_nova")};
    }
    // Reads the whole result into memory, one list per row, with the columns in the order of the
    // SELECT, so callers index by position. No row gives an empty list, and value(0) on it gives
    // an empty row; callers that index such a row check its size first or expect the row to exist.
    static QList<QVariantList> linhas(const QString& sql, const QVariantList& valores = {}) {
        QSqlQuery q = db::executar(strConn(), sql, valores);
        QList<QVariantList> r;
        while (q.next()) {
            QVariantList l;
            for (int c = 0; c < q.record().count(); ++c) l << q.value(c);
            r << l;
        }
        return r;
    }
    // Entries as (history, amount, account), in order.
    static QList<QVariantList> entradas() {
        // The cast gives the amounts as text with four decimals, such as "1000.0000", so they
        // compare exactly instead of as floating point. Ordering by the id gives the order in
        // which they were inserted.
        return linhas("SELECT historico_id, CAST(valor AS CHAR), conta_id FROM entradas ORDER BY entrada_id");
    }
    // The substitution's difference moves no cash: its lines cancel out, all in account 1;
    // the settlement's posting has its one line of the same amount and account.
    static void razaoFecha() {
        // The COALESCE covers a substitution of equal values, whose entries 14 and 13 are of zero
        // and have no cash lines: the sum would otherwise be null.
        EXPECT_EQ(valor("SELECT COALESCE(SUM(c.valor), 0) FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                        "c.entrada_id WHERE e.historico_id IN (13, 14, 17)")
                      .toDouble(),
                  0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                        "e.historico_id IN (13, 14, 17) AND c.conta_id <> 1")
                      .toInt(),
                  0);
        // Counts the AUTO entries whose lines do not add up to them. An entry of 1250 in account 2
        // needs lines such as 1000 and 250 in that same account; a line in another account is left
        // out of the sum, and an entry without lines counts as 0.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas e WHERE e.docto = 'AUTO' AND (SELECT COALESCE(SUM(c.valor), 0) "
                        "FROM caixa_nova c WHERE c.entrada_id = e.entrada_id AND c.conta_id = e.conta_id) <> e.valor")
                      .toInt(),
                  0);
    }
};

// One title of 1000 is replaced by 1000, 1010 and 990 in turn. Equal and excess give entries 14
// and 13, a shortfall gives 17 and then 14, with the difference as a positive amount in every
// case; the direction shows in the history numbers and not in the sign.
TEST_F(SubstituicaoTest, PostsTheDifferenceByItsSign) {
    const struct {
        const char* caso;
        double substitutos;
        QList<QVariantList> esperadas;  // after entry 25 of S
        QList<QVariantList> caixa;      // lines of the difference: amount, account, observation
    } casos[] = {
        {"equal", 1000, {{14, "0.0000", 2}, {13, "0.0000", 2}}, {}},
        {"excess of 10",
         1010,
         {{14, "10.0000", 2}, {13, "10.0000", 2}},
         {{"10.0000", 1, QString::fromUtf8("mora da substituição(AUTO)")},
          {"-10.0000", 1, QString::fromUtf8("mora da substituição(AUTO)")}}},
        {"shortfall of 10",
         990,
         {{17, "10.0000", 2}, {14, "10.0000", 2}},
         {{"10.0000", 1, QString::fromUtf8("desconto da substituição(AUTO)")},
          {"-10.0000", 1, QString::fromUtf8("desconto da substituição(AUTO)")}}},
    };
    // The tables are emptied in each round because the checks below read them whole, without
    // filtering by title.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        for (const char* t : {"entradas", "caixa_nova", "digitacao", "checagem"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const qint64 id = aberto("D-1", 1000);
        prompter_.mensagens.clear();
        const ResultadoSubstituicao r = SubstituiTitulos(pedido({id}, {substituto("N-1", c.substitutos)}));
        ASSERT_EQ(r.fim, FimSubstituicao::Substituida);
        // The shortfall asks first; the answer was Yes.
        EXPECT_EQ(prompter_.mensagens.size(), c.substitutos < 1000 ? 2 : 1);
        EXPECT_EQ(prompter_.mensagens.last().texto, QString::fromUtf8("Título substituído com sucesso!"));
        EXPECT_EQ(prompter_.mensagens.last().titulo, QString::fromUtf8("Parabéns!"));
        // The first entry holds the substituted value, not the sum of the replacements. With 1010
        // the expected list is 25 of 1000, 14 of 10, 13 of 10 and 25 of -1000, the last being the
        // settlement.
        QList<QVariantList> esperadas{{25, "1000.0000", 2}};
        esperadas += c.esperadas;
        esperadas << QVariantList{25, "-1000.0000", 1};  // the settlement of the marked title, in account 1
        const QList<QVariantList> e = entradas();
        // An assertion that stops the test, because the loop indexes both lists by the same i.
        ASSERT_EQ(e.size(), esperadas.size());
        for (int i = 0; i < e.size(); ++i) {
            EXPECT_EQ(e[i][0].toInt(), esperadas[i][0].toInt()) << i;
            EXPECT_EQ(e[i][1].toString(), esperadas[i][1].toString()) << i;
            EXPECT_EQ(e[i][2].toInt(), esperadas[i][2].toInt()) << i;
        }
        // History 25 is left out because the settlement has a cash line too; what remains are the
        // lines of the difference, none at all when the values are equal.
        const QList<QVariantList> caixa = linhas(
            "SELECT CAST(c.valor AS CHAR), c.conta_id, c.observacoes FROM caixa_nova c JOIN entradas e ON "
            "e.entrada_id = c.entrada_id WHERE e.historico_id <> 25 ORDER BY c.caixa_id");
        ASSERT_EQ(caixa.size(), c.caixa.size());
        for (int i = 0; i < caixa.size(); ++i)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(caixa[i][k].toString(), c.caixa[i][k].toString()) << i << k;
        // Entry 25 of S has no line.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
                        "e.historico_id = 25 AND e.docto = '0'")
                      .toInt(),
                  0);
        razaoFecha();
    }
}

// Commits a cheque of 400 and another title of 600 against one of 1000, to show which columns
// depend on the kind of title and which are the same for both. The sums match, so no question is
// asked.
TEST_F(SubstituicaoTest, StoresTheReplacementsClosedInTheOperation) {
    const qint64 id = aberto("D-1", 1000);
    TituloSubstituto cheque = substituto("C-1", 400, 1);
    // The account belongs to the replacement itself. The other title sets none and is stored with
    // 0, although the request's contaLancamentos is 2.
    cheque.conta_id = kContaBanco;
    TituloSubstituto duplicata = substituto("N-2", 600);
    duplicata.titulo.txbanco = QStringLiteral("341");  // kept only for a cheque
    // Each answer in the column of its own question.
    duplicata.titulo.nota_fiscal_original = 1;
    duplicata.titulo.nota_fiscal_xerox = 0;
    duplicata.titulo.canhoto_original = 1;
    duplicata.titulo.porte_documento = 0;
    duplicata.titulo.notificacao = 1;
    duplicata.titulo.restritivo = 0;
    // Through the list's cells, as the window hands them to the commit.
    PedidoSubstituicao p = pedido({id}, {SubstitutoDasCelulas(CelulasSubstituto(cheque)),
                                         SubstitutoDasCelulas(CelulasSubstituto(duplicata))});
    const ResultadoSubstituicao r = SubstituiTitulos(p);
    ASSERT_EQ(r.fim, FimSubstituicao::Substituida);
    // The new ids come in the order of the replacements, which is how the cheque is told from the
    // other title below.
    ASSERT_EQ(r.novos.size(), 2);
    // The indexes used below, 0 to 16, follow the order of this column list, so a column added in
    // the middle would shift them.
    const auto titulo = [](qint64 novo) {
        return linhas("SELECT docto, esp, banco, agencia, cmp, emissao, CAST(valor AS CHAR), vencimento, conta_id, "
                      "operacao_id, cli_id, baixado, excluido, substituto, fechado, data_digitacao, cnpj_cpf "
                      "FROM digitacao WHERE digitacao_id = ?",
                      {novo})
            .value(0);
    };
    const QVariantList c = titulo(r.novos[0]);
    EXPECT_EQ(c[0].toString(), "C-1");
    EXPECT_EQ(c[1].toInt(), 1);
    // Bank, branch and cmp were left empty in the cheque and are stored as "0"; in the other kind
    // of title the same columns are null.
    for (int k : {2, 3, 4}) EXPECT_EQ(c[k].toString(), "0") << k;
    EXPECT_TRUE(c[5].isNull());
    EXPECT_EQ(c[8].toLongLong(), kContaBanco);
    const QVariantList d = titulo(r.novos[1]);
    EXPECT_EQ(d[0].toString(), "N-2");
    // The bank 341 typed above is dropped, because this title is not a cheque.
    for (int k : {2, 3, 4}) EXPECT_TRUE(d[k].isNull()) << k;
    EXPECT_EQ(d[5].toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(d[6].toString(), "600.0000");
    EXPECT_EQ(d[7].toDate(), QDate(2026, 4, 20));
    EXPECT_EQ(d[8].toLongLong(), 0);
    // What both kinds share: operation and client of the request, neither settled nor deleted,
    // marked as replacement and closed, entered on the workstation's date. The last column is the
    // drawee's id, found from the typed document.
    for (const QVariantList& t : {c, d}) {
        EXPECT_EQ(t[9].toLongLong(), kOperacaoSubstituida);
        EXPECT_EQ(t[10].toLongLong(), kBeta);
        EXPECT_EQ(t[11].toInt(), 0);
        EXPECT_EQ(t[12].toInt(), 0);
        EXPECT_EQ(t[13].toInt(), 1);
        EXPECT_EQ(t[14].toInt(), 1);
        EXPECT_EQ(t[15].toDate(), estacao());
        EXPECT_EQ(t[16].toLongLong(), kSacadoDelta);
    }
    const QVariantList ch =
        linhas("SELECT telefone_pessoa, cnpj_cpf, nome_pessoa, nota_fiscal_original, nota_fiscal_xerox, "
               "canhoto_original, porte_documento, notificacao, restritivo FROM checagem WHERE digitacao_id = ?",
               {r.novos[1]})
            .value(0);
    // Without a row the list is empty and the indexes below would be out of range. In checagem,
    // unlike digitacao, cnpj_cpf keeps the digits of the document.
    ASSERT_EQ(ch.size(), 9);
    EXPECT_EQ(ch[0].toString(), "1132555001");
    EXPECT_EQ(ch[1].toString(), kDocDeltaSubstituicao);
    EXPECT_EQ(ch[2].toString(), "JORGE");
    // Answers of 1 and 0 alternate, so two neighbouring columns exchanged in the INSERT would
    // show.
    const int esperadas[] = {1, 0, 1, 0, 1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ch[3 + k].toInt(), esperadas[k]) << k;
    // A cheque gets its checagem row as well.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM checagem WHERE digitacao_id = ?", {r.novos[0]}).toInt(), 1);
}

TEST_F(SubstituicaoTest, AccountNoneGivesAccountZeroAndCashInAccountOne) {
    const qint64 id = aberto("D-1", 1000);
    // The excess of 25 makes the commit post entries 14 and 13 with cash lines. Account 0 stands
    // in the entries, while the two lines, 25 and -25, still go to account 1.
    PedidoSubstituicao p = pedido({id}, {substituto("N-1", 1025)});
    p.contaLancamentos = 0;
    ASSERT_EQ(SubstituiTitulos(p).fim, FimSubstituicao::Substituida);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1 AND conta_id = 0").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id IN (13, 14) AND conta_id = 0").toInt(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id = 25 AND docto = '0' AND conta_id = 0").toInt(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE conta_id = 1 AND observacoes LIKE 'mora%'").toInt(), 2);
    razaoFecha();
}

// The sign of the settlement follows the account: in account 1 the title of 1000 is posted as
// -1000, in the bank the titles of 1000 and 250 are posted as 1250. One title is named in the
// observation; two give the count and the total.
TEST_F(SubstituicaoTest, SettlesTheMarkedTitlesWithOnePosting) {
    const struct {
        const char* caso;
        int titulos;
        qint64 conta;
        QString valor;
        QString observacao;
        QStringList linhas;  // each title's line, in the titles' order
    } casos[] = {
        {"one row, account 1", 1, 1, "-1000.0000", "BAIXA D-0 MERCADO DELTA LTDA", {"-1000.0000"}},
        {"two rows, a bank", 2, kContaBanco, "1250.0000",
         QString::fromUtf8("2 Títulos, Valor Total de: R$ 1.250,00"), {"1000.0000", "250.0000"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // log_geral is emptied too, since its rows are counted at the end of the round.
        for (const char* t : {"entradas", "caixa_nova", "digitacao", "checagem", "log_geral"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        QList<qint64> ids{aberto("D-0", 1000)};
        // The second title belongs to operation 5 and the first to 7, so the replacement has to
        // pick between them.
        if (c.titulos == 2) ids.append(aberto("D-9", 250, 5));
        // The replacement equals the marked total, so there is no difference to post and no
        // shortfall question.
        PedidoSubstituicao p = pedido(ids, {substituto("N-1", c.titulos == 2 ? 1250 : 1000)});
        p.contaBaixa = c.conta;
        // An unmarked row stays as it is.
        const qint64 fora = aberto("D-5", 77);
        p.linhas.append({fora, QStringLiteral("Não"), QStringLiteral("D-5"), kNomeDelta});
        // The first case needs a list of exactly one row, so the unmarked row is taken out again.
        // In the second case the list has three rows, two of them marked.
        if (c.titulos == 1) p.linhas.removeLast();
        ASSERT_EQ(SubstituiTitulos(p).fim, FimSubstituicao::Substituida);
        // The replacements join the greatest operation among the marked titles.
        EXPECT_EQ(valor("SELECT operacao_id FROM digitacao WHERE substituto = 1").toLongLong(), kOperacaoSubstituida);
        // The typed settlement date goes to both baixa and data_tr, and the title moves to the
        // account of the settlement.
        for (qint64 id : ids) {
            const QVariantList t = linhas("SELECT tipo_baixa, substituido, baixado, baixa, data_tr, conta_id FROM "
                                          "digitacao WHERE digitacao_id = ?",
                                          {id})
                                       .value(0);
            EXPECT_EQ(t[0].toInt(), 4);
            EXPECT_EQ(t[1].toInt(), 1);
            EXPECT_EQ(t[2].toInt(), 1);
            EXPECT_EQ(t[3].toDate(), QDate(2026, 3, 11));
            EXPECT_EQ(t[4].toDate(), QDate(2026, 3, 11));
            EXPECT_EQ(t[5].toLongLong(), c.conta);
        }
        EXPECT_EQ(valor("SELECT baixado FROM digitacao WHERE digitacao_id = ?", {fora}).toInt(), 0);
        // One entry of the total; under it one line per title, naming it.
        const QList<QVariantList> par = linhas(
            "SELECT CAST(e.valor AS CHAR), e.conta_id, e.vencimento, e.data_lanc, CAST(c.valor AS CHAR), c.conta_id, "
            "c.observacoes, c.data_lanc, c.digitacao_id FROM entradas e JOIN caixa_nova c ON c.entrada_id = "
            "e.entrada_id WHERE e.historico_id = 25 AND e.docto = 'AUTO' ORDER BY c.caixa_id");
        // The join repeats the entry beside each of its lines, so two titles must give two rows.
        // As each row must also show the full total, an entry per title would fail below.
        ASSERT_EQ(par.size(), ids.size());
        for (int i = 0; i < par.size(); ++i) {
            EXPECT_EQ(par[i][0].toString(), c.valor);
            EXPECT_EQ(par[i][1].toLongLong(), c.conta);
            // The due date of the entry is the workstation's date, 12/03, while the posting date
            // of entry and line is the typed 11/03.
            EXPECT_EQ(par[i][2].toDate(), estacao());
            EXPECT_EQ(par[i][3].toDate(), QDate(2026, 3, 11));
            EXPECT_EQ(par[i][4].toString(), c.linhas[i]);
            EXPECT_EQ(par[i][5].toLongLong(), c.conta);
            EXPECT_EQ(par[i][6].toString(), c.observacao);
            EXPECT_EQ(par[i][7].toDate(), QDate(2026, 3, 11));
            EXPECT_EQ(par[i][8].toLongLong(), ids[i]);
        }
        // The entry and each line are logged.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM log_geral").toInt(), 1 + ids.size());
        razaoFecha();
    }
}

// Every refusal before or inside the transaction leaves nothing behind, and the window's
// lists as they were (nothing of the request is changed).
TEST_F(SubstituicaoTest, AllOrNothing) {
    // In each case prepara runs between the filling of the request and the commit, and changes
    // either the request, as the user would, or the database, as another workstation would. The
    // message only has to be contained in the last one shown.
    const struct {
        const char* caso;
        std::function<void(PedidoSubstituicao&, SubstituicaoTest&)> prepara;
        FimSubstituicao fim;
        const char* mensagem;
    } casos[] = {
        {"settlement date after today",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.dataBaixa = QStringLiteral("13/03/2026"); },
         FimSubstituicao::DataCorrigida,
         "Data de baixa superior a data de hoje\nEstou alterando para o dia de hoje, data: 12/03/2026\nConfira e tente "
         "baixar novamente"},
        {"settlement date that is no date",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.dataBaixa = QStringLiteral("31/02/2026"); },
         FimSubstituicao::DataInvalida, "Data de baixa inválida."},
        {"no account", [](PedidoSubstituicao& p, SubstituicaoTest&) { p.contaBaixa.reset(); },
         FimSubstituicao::SemConta, "Selecione uma conta."},
        {"the multiple window closed", [](PedidoSubstituicao& p, SubstituicaoTest&) { p.janelaAberta = false; },
         FimSubstituicao::SemJanela, "A seleção de títulos mudou; substitua novamente."},
        {"the list emptied", [](PedidoSubstituicao& p, SubstituicaoTest&) { p.linhas.clear(); },
         FimSubstituicao::NadaMarcado, "Nada a substituir."},
        {"a mark taken off after the hand-over",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.linhas[1].marca = QStringLiteral("Não"); },
         FimSubstituicao::SelecaoMudou, "A seleção de títulos mudou; substitua novamente."},
        {"a row marked after the hand-over",
         [](PedidoSubstituicao& p, SubstituicaoTest&) {
             // Inserts a title into the database as well, which is why the rows are counted after
             // prepara and not before.
             p.linhas.append({aberto("D-7", 5), QStringLiteral("Sim"), QStringLiteral("D-7"), kNomeDelta});
         },
         FimSubstituicao::SelecaoMudou, "A seleção de títulos mudou; substitua novamente."},
        {"a listed title whose due date does not read",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.substitutos[0].titulo.txvencimento = QStringLiteral("x"); },
         FimSubstituicao::ValorInvalido, "A data de Vencimento não é válida: \"x\"."},
        {"a listed title whose value does not read",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.substitutos[0].titulo.txvalor = QStringLiteral("R$"); },
         FimSubstituicao::ValorInvalido, "O valor de Valor não é um número: \"R$\"."},
        {"a listed title of a negative value",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.substitutos[0].titulo.txvalor = QStringLiteral("-200,00"); },
         FimSubstituicao::ValorInvalido, "O valor do título N-1 deve ser maior que zero."},
        {"a listed title of no value",
         [](PedidoSubstituicao& p, SubstituicaoTest&) { p.substitutos[0].titulo.txvalor = QStringLiteral("0,00"); },
         FimSubstituicao::ValorInvalido, "O valor do título N-1 deve ser maior que zero."},
        {"a marked title settled by the other workstation",
         [](PedidoSubstituicao& p, SubstituicaoTest&) {
             // executa returns once the statement has run, so the title is already settled when
             // the commit begins. The id is captured by value.
             EstacaoTeste outra;
             outra.executa([id = p.entregues[1]] {
                 db::executar(strConn(), "UPDATE digitacao SET baixado = 1 WHERE digitacao_id = ?", {id});
             });
         },
         FimSubstituicao::OutraEstacao, "Título já baixado em outra estação: substituição cancelada."},
        {"a marked title deleted meanwhile",
         [](PedidoSubstituicao& p, SubstituicaoTest&) {
             executa("UPDATE digitacao SET excluido = 1 WHERE digitacao_id = ?", {p.entregues[0]});
         },
         FimSubstituicao::OutraEstacao, "Título já baixado em outra estação: substituição cancelada."},
        {"a marked title's value changed meanwhile",
         [](PedidoSubstituicao& p, SubstituicaoTest&) {
             // The window showed 1200 for the two titles and the database now gives 1199. This
             // counts as a changed selection, not as a title taken by the other workstation.
             executa("UPDATE digitacao SET valor = 999 WHERE digitacao_id = ?", {p.entregues[0]});
         },
         FimSubstituicao::SelecaoMudou, "A seleção de títulos mudou; substitua novamente."},
        {"the operation reopened meanwhile",
         [](PedidoSubstituicao&, SubstituicaoTest&) { executa("UPDATE operacao SET situacao = 0"); },
         FimSubstituicao::OutraEstacao, "A operação 7 não está fechada: substituição cancelada."},
        {"the settlement of the marked titles fails",
         [](PedidoSubstituicao&, SubstituicaoTest&) { recusaDigitacao(); }, FimSubstituicao::Erro, "recusado"},
        {"a cash line of the difference fails",
         [](PedidoSubstituicao& p, SubstituicaoTest&) {
             // 1300 against 1200 gives an excess of 100, and with it the positive and the negative
             // cash line; the equal values of the other cases would post no line to refuse.
             p.substitutos[0].titulo.txvalor = MostraValor(1300);
             recusaLinhaPositiva();
         },
         FimSubstituicao::Erro, "recusado"},
        {"the shortfall answered No",
         [this](PedidoSubstituicao& p, SubstituicaoTest&) {
             // 100 is less than the substituted 1200, so the commit asks before going on. Without
             // the queued No the scripted prompter would answer Yes.
             p.substitutos[0].titulo.txvalor = MostraValor(100);
             prompter_.respostas.enqueue(Resposta::No);
         },
         FimSubstituicao::Desistiu,
         "O valor substituído é menor que o valor do título anterior. Deseja continuar?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Must come first: a trigger left by the case before could refuse the statements that
        // prepare this one. The UPDATE below likewise undoes the case that reopens the operations.
        derrubaGatilhos();
        executa("UPDATE operacao SET situacao = 1");
        executa("DELETE FROM digitacao");
        const QList<qint64> ids{aberto("D-1", 1000), aberto("D-2", 200)};
        PedidoSubstituicao p = pedido(ids, {substituto("N-1", 1200)});
        // Emptied before prepara, so the last message read below belongs to this commit.
        prompter_.mensagens.clear();
        c.prepara(p, *this);
        // Taken after prepara so that its own rows are part of the starting point. entradas and
        // caixa_nova are not emptied between cases; equal counts are enough.
        const Contagem antes = contagem();
        const ResultadoSubstituicao r = SubstituiTitulos(p);
        EXPECT_EQ(r.fim, c.fim);
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_TRUE(prompter_.mensagens.last().texto.contains(QString::fromUtf8(c.mensagem)))
            << prompter_.mensagens.last().texto.toStdString();
        EXPECT_EQ(contagem(), antes);
        // The counts miss a title that was updated and not restored, so the marks the settlement
        // sets are looked for as well.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituido = 1 OR tipo_baixa = 4").toInt(), 0);
        // The corrected date is handed back so that the window can show it.
        if (c.fim == FimSubstituicao::DataCorrigida) {
            EXPECT_EQ(r.hoje, estacao());
        }
    }
    // The last round has no other after it to drop the triggers.
    derrubaGatilhos();
}

// A request with a marked title but no replacements ends as Vazia, without a message and without a
// row written.
TEST_F(SubstituicaoTest, EmptyListDoesNothing) {
    const qint64 id = aberto("D-1", 1000);
    const Contagem antes = contagem();
    EXPECT_EQ(SubstituiTitulos(pedido({id}, {})).fim, FimSubstituicao::Vazia);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(contagem(), antes);
}

TEST_F(SubstituicaoTest, TwoWorkstationsAtOnceSubstituteOnce) {
    // The order in which the two threads reach the rows changes from run to run; several rounds
    // give more of these orders a chance.
    for (int rodada = 0; rodada < 4; ++rodada) {
        SCOPED_TRACE(rodada);
        for (const char* t : {"entradas", "caixa_nova", "digitacao", "checagem"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const QList<qint64> ids{aberto("D-1", 1000), aberto("D-2", 200)};
        // Both windows were filled while the titles were open; the second lists them the
        // other way round, so the two lock them in opposite list orders.
        const PedidoSubstituicao a = pedido(ids, {substituto("A-1", 1200)});
        // 1210 is above the 1200 substituted, so neither request stops at the shortfall question,
        // and the document B-1 tells this replacement from the other.
        const PedidoSubstituicao b = pedido({ids[1], ids[0]}, {substituto("B-1", 1210)});
        // Holds both threads until the two have arrived, so that the commits overlap instead of
        // running one after the other.
        std::latch largada(2);
        FimSubstituicao fa{}, fb{};
        auto corre = [&largada](const PedidoSubstituicao& p, FimSubstituicao& f) {
            largada.arrive_and_wait();
            f = SubstituiTitulos(p).fim;
            // A Qt database connection may be used only in the thread that created it, so each
            // thread closes its own before it ends.
            db::fecharConexoes();
        };
        // Both show their message at the same time.
        PrompterDeFundo fundo;
        // Installed before the threads start and replaced after both are joined, since it is a
        // local object that the commits use while they run.
        instalarPrompter(&fundo);
        // std::thread copies its arguments; std::ref is what lets the result reach fa and fb. Each
        // thread writes its own variable, so these need no lock.
        std::thread ta(corre, std::cref(a), std::ref(fa));
        std::thread tb(corre, std::cref(b), std::ref(fb));
        ta.join();
        tb.join();
        instalarPrompter(&prompter_);
        EXPECT_TRUE(fundo.textos.contains(QString::fromUtf8("Título substituído com sucesso!")));
        ASSERT_EQ((fa == FimSubstituicao::Substituida) + (fb == FimSubstituicao::Substituida), 1);
        // The loser must be told that the titles were already settled. A deadlock that reached it
        // as a database error would give another result and fail here.
        EXPECT_EQ(fa == FimSubstituicao::Substituida ? fb : fa, FimSubstituicao::OutraEstacao);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1").toInt(), 1);
        // One commit writes two entries of history 25, the substituted value and the settlement.
        // Four would mean that both went through.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id = 25").toInt(), 2);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituido = 1").toInt(), 2);
        razaoFecha();
    }
}

TEST_F(SubstituicaoTest, StaleWindowAfterTheOthersSubstitution) {
    const QList<qint64> ids{aberto("D-1", 1000)};
    const PedidoSubstituicao p = pedido(ids, {substituto("N-1", 1000)});
    {
        // The first commit runs as another workstation and is finished before the block ends. The
        // same unchanged request is then sent again from here, like a window that was not
        // refreshed.
        EstacaoTeste outra;
        EXPECT_EQ(outra.executa([&p] { return SubstituiTitulos(p).fim; }), FimSubstituicao::Substituida);
    }
    // Counted after the first commit, so its rows are part of the starting point and the refused
    // one must add nothing.
    const Contagem antes = contagem();
    EXPECT_EQ(SubstituiTitulos(p).fim, FimSubstituicao::OutraEstacao);
    EXPECT_EQ(contagem(), antes);
    razaoFecha();
}

TEST_F(SubstituicaoTest, ReadsTheTitlesHandedOver) {
    const qint64 a = aberto("D-1", 100);
    // The lower operation number comes second, so taking the operation of the last title would
    // give 5 instead of the expected 7.
    const qint64 b = aberto("D-2", 250.5, 5);
    executa("UPDATE digitacao SET valor = 0.1234 WHERE digitacao_id = ?", {b});
    executa("DELETE FROM log_geral");
    const Substituidos s = LeSubstituidos(strConn(), {a, b}, true);
    EXPECT_EQ(s.operacao_id, kOperacaoSubstituida);
    EXPECT_EQ(s.cliente, kNomeBeta);
    // Moeda counts ten-thousandths: 100 plus 0.1234 is 100.1234, held as 1001234. The four
    // decimals must not be rounded to cents.
    EXPECT_EQ(s.valor, Moeda{1001234});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM log_geral").toInt(), 2);
}

// ---- the replacement title save ----

TEST_F(SubstituicaoTest, SaveChecksTheValueAndAsksAtTheExcess) {
    // Amounts in Moeda are ten-thousandths, so 10000000 is 1.000,00 and a cent is 100. A listed
    // total of 600 plus 400 reaches the substituted 1000 exactly and asks nothing; 0,01 more gives
    // 10000100 and the question. In every refusal the total comes back as it was.
    const struct {
        const char* caso;
        QString valor;
        QString desconto;
        Moeda antes;
        std::optional<Resposta> resposta;  // to the excess question
        FimSalvaSubstituto fim;
        Moeda depois;
        const char* mensagem;  // the last one shown; empty for none
    } casos[] = {
        {"empty value", "", "", Moeda{}, {}, FimSalvaSubstituto::SemValor, Moeda{}, "Valor não pode ficar em branco"},
        {"value that is no number", ",-", "", Moeda{}, {}, FimSalvaSubstituto::ValorInvalido, Moeda{}, "Valor inválido."},
        {"discount that is no number", "R$ 10,00", "--", Moeda{}, {}, FimSalvaSubstituto::ValorInvalido, Moeda{},
         "Valor inválido."},
        {"a value of nothing", "0,00", "", Moeda{}, {}, FimSalvaSubstituto::ValorInvalido, Moeda{},
         "O valor do título N-1 deve ser maior que zero."},
        {"a negative value", "-200,00", "", Moeda{}, {}, FimSalvaSubstituto::ValorInvalido, Moeda{},
         "O valor do título N-1 deve ser maior que zero."},
        {"a value with an exponent", "1e3", "", Moeda{}, {}, FimSalvaSubstituto::ValorInvalido, Moeda{},
         "Valor inválido."},
        {"up to the substituted value", "R$ 400,00", "", Moeda{6000000}, {}, FimSalvaSubstituto::Listado,
         Moeda{10000000}, ""},
        {"a cent more, Yes", "0,01", "", Moeda{10000000}, Resposta::Yes, FimSalvaSubstituto::Listado,
         Moeda{10000100}, ""},
        {"a cent more, No", "0,01", "", Moeda{10000000}, Resposta::No, FimSalvaSubstituto::Desistiu, Moeda{10000000},
         "A soma dos valores dos títulos substituídos ultrapassou o valor do título a ser substituído!\nDeseja "
         "prosseguir?"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        prompter_.mensagens.clear();
        // Queued just for the cases that reach the question, because an answer nobody takes would
        // be used by a later case.
        if (c.resposta) prompter_.respostas.enqueue(*c.resposta);
        TituloSubstituto t = substituto("N-1", 0);
        t.titulo.txvalor = c.valor;
        t.titulo.txdesc_2 = c.desconto;
        const SubstitutoSalvo s = SalvaSubstituto(strConn(), t, c.antes, Moeda{10000000});
        EXPECT_EQ(s.fim, c.fim);
        EXPECT_EQ(s.total, c.depois);
        const QString esperada = QString::fromUtf8(c.mensagem);
        if (esperada.isEmpty()) {
            // With Yes the title is listed and the one message is the question itself; below the
            // limit there is none.
            EXPECT_EQ(prompter_.mensagens.size(), c.resposta ? 1 : 0);
        } else {
            ASSERT_FALSE(prompter_.mensagens.isEmpty());
            EXPECT_EQ(prompter_.mensagens.last().texto, esperada);
        }
    }
}

TEST_F(SubstituicaoTest, SaveWritesTheDraweeOnce) {
    const QString novoDoc = QStringLiteral("11144477735");  // a CPF no drawee has
    TituloSubstituto t = substituto("N-1", 10);
    t.titulo.txcnpj_cpf = novoDoc;
    t.titulo.txsacado = QStringLiteral("FULANO");
    t.titulo.txcep = QStringLiteral("01310100");
    const qint64 antes = contaLinhas("sacados");
    // The limit of 1000000000 is 100.000,00, far above the value of 10, so the excess question
    // does not get in the way.
    EXPECT_TRUE(SalvaSubstituto(strConn(), t, Moeda{}, Moeda{1000000000}).sacadoNovo);
    t.titulo.txsacado = QStringLiteral("FULANO DE TAL");
    // The same document with another name updates the row of the first save instead of inserting a
    // second one.
    EXPECT_FALSE(SalvaSubstituto(strConn(), t, Moeda{}, Moeda{1000000000}).sacadoNovo);
    EXPECT_EQ(contaLinhas("sacados"), antes + 1);
    EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = 111144477735").toString(), "FULANO DE TAL");
    // The postal code is stored as a number, so 01310100 loses its leading zero.
    EXPECT_EQ(valor("SELECT cep FROM sacados WHERE cnpj_cpf = 111144477735").toInt(), 1310100);
    // A document that is no CPF or CNPJ writes nothing.
    t.titulo.txcnpj_cpf = QStringLiteral("12345");
    EXPECT_EQ(SalvaSubstituto(strConn(), t, Moeda{}, Moeda{1000000000}).fim, FimSalvaSubstituto::DocumentoInvalido);
    EXPECT_EQ(contaLinhas("sacados"), antes + 1);
}

// No drawee is written without a name, new or known: the save stops with the message, the
// total as it was and nothing to list.
TEST_F(SubstituicaoTest, SaveRefusesADraweeWithoutAName) {
    // Blanks count as an empty name, and a drawee that already exists is refused just like a new
    // one.
    const struct {
        const char* caso;
        QString documento;
        QString nome;
    } casos[] = {
        {"new drawee, empty name", QStringLiteral("11144477735"), QString()},
        {"new drawee, blanks", QStringLiteral("11144477735"), QStringLiteral("   ")},
        {"known drawee, emptied name", kDocDeltaSubstituicao, QString()},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const qint64 antes = contaLinhas("sacados");
        TituloSubstituto t = substituto("N-1", 10);
        t.titulo.txcnpj_cpf = c.documento;
        t.titulo.txsacado = c.nome;
        prompter_.mensagens.clear();
        const SubstitutoSalvo s = SalvaSubstituto(strConn(), t, Moeda{1000000}, Moeda{1000000000});
        EXPECT_EQ(s.fim, FimSalvaSubstituto::SemSacado);
        // The 100,00 already listed comes back alone, without the 10 of the refused title.
        EXPECT_EQ(s.total, Moeda{1000000});
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, kSacadoEmBranco);
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(contaLinhas("sacados"), antes);
        // Matters most in the third case, where the emptied name belongs to this very drawee and
        // must not overwrite the stored one.
        EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = 113579246000101").toString(), kNomeDelta);
    }
}

// Drawee boxes loaded for one document never reach the drawee of another.
TEST_F(SubstituicaoTest, SaveNeverWritesBoxesLoadedForAnotherDocument) {
    const QString novoDoc = QStringLiteral("11144477735");
    TituloSubstituto t = substituto("N-1", 10);
    t.titulo.txcnpj_cpf = novoDoc;
    t.titulo.txsacado = QStringLiteral("FULANO");
    // Creates the drawee with sacadoCarregadoDe left unset, which the save accepts for boxes typed
    // by hand.
    ASSERT_EQ(SalvaSubstituto(strConn(), t, Moeda{}, Moeda{1000000000}).fim, FimSalvaSubstituto::Listado);
    t.titulo.txsacado = QStringLiteral("SACADO DE OUTRO DOCUMENTO");
    // Imitates boxes filled from one document before the document box was changed to another. The
    // name must not reach the drawee of the second document.
    t.titulo.sacadoCarregadoDe = QStringLiteral("52998224725");
    prompter_.mensagens.clear();
    EXPECT_EQ(SalvaSubstituto(strConn(), t, Moeda{}, Moeda{1000000000}).fim, FimSalvaSubstituto::DocumentoInvalido);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens.last().texto, kSacadoDeOutroDocumento);
    EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = 111144477735").toString(), "FULANO");
    // Loaded for this very document: written as typed.
    t.titulo.sacadoCarregadoDe = novoDoc;
    EXPECT_EQ(SalvaSubstituto(strConn(), t, Moeda{}, Moeda{1000000000}).fim, FimSalvaSubstituto::Listado);
    EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = 111144477735").toString(), "SACADO DE OUTRO DOCUMENTO");
}

// ---- the lists ----

TEST(SubstituicaoLista, CellsOfAReplacement) {
    TituloSubstituto s;
    s.titulo.txordem = "3";
    s.titulo.txdocto = "N-7";
    s.titulo.esp = 3;
    s.titulo.txvalor = "R$ 10,00";
    s.titulo.notificacao = 1;
    s.conta_id = 4;
    const QStringList c = CelulasSubstituto(s);
    // The positions in the list are the contract between CelulasSubstituto and
    // SubstitutoDasCelulas. A column added or moved must be changed in both, and in the indexes
    // here.
    ASSERT_EQ(c.size(), 32);
    EXPECT_EQ(c[0], "3");
    EXPECT_EQ(c[2], "3");
    // Empty mora, discount, custody and fine are "0"; the other empty cells stay empty.
    for (int i : {8, 9, 10, 11}) EXPECT_EQ(c[i], "0") << i;
    for (int i : {5, 6, 7, 12, 16}) EXPECT_EQ(c[i], "") << i;
    // Answers are shown as "Sim" and "Não". A question left unanswered reads "Não" and comes back
    // from the cells as 0.
    EXPECT_EQ(c[27], "Sim");  // notificação
    EXPECT_EQ(c[23], QString::fromUtf8("Não"));
    EXPECT_EQ(c[31], "4");
    const TituloSubstituto volta = SubstitutoDasCelulas(c);
    EXPECT_EQ(volta.titulo.txdocto, "N-7");
    EXPECT_EQ(volta.titulo.esp, 3);
    EXPECT_EQ(volta.titulo.notificacao, 1);
    EXPECT_EQ(volta.titulo.restritivo, 0);
    EXPECT_EQ(volta.conta_id, 4);
}

TEST(SubstituicaoLista, SearchTakesPartOfTheDocumentAndListsTheOperation) {
    FiltrosBaixa f;
    f.orfaos = false;
    f.doctoParcial = true;
    // The typed text holds both LIKE wildcards. They must be escaped, giving %1\_\%%, so that 1_%
    // is looked for literally and only the outer percent signs match other text.
    f.docto = "1_%";
    const ConsultaBaixa c = MontaBuscaBaixa(f);
    EXPECT_TRUE(c.sql.contains("digitacao.docto LIKE ? AND ")) << c.sql.toStdString();
    EXPECT_FALSE(c.sql.contains("conta_id = 0"));
    EXPECT_TRUE(c.valores.contains(QVariant(QStringLiteral("%1\\_\\%%"))));
    TituloBaixa t;
    t.docto = "D-1";
    // Larger than a 32-bit signed integer can hold, so a narrower conversion on the way to the
    // cell would show.
    t.operacao_id = 4000000000LL;
    const QStringList celulas = CelulasSubstituicao(t, QString::fromUtf8("Órfão"), QDate(2026, 3, 10));
    ASSERT_EQ(celulas.size(), 13);
    EXPECT_EQ(celulas[12], "4000000000");
}

TEST(SubstituicaoLista, QuestionsOfTheSearchAndTheHandOver) {
    PrompterRoteiro prompter;
    // The search: at 10 and at exactly 30.
    for (int n = 0; n <= 40; ++n) ContinuaBuscaBaixa(n, ListaTitulos::Substituicao);
    // The counts from 0 to 40 give just two messages, so each question is asked when its count is
    // reached and is not repeated for the titles after it.
    ASSERT_EQ(prompter.mensagens.size(), 2);
    EXPECT_EQ(prompter.mensagens[0].texto, QString::fromUtf8("A busca está retornando mais de dez resultados, continuar?"));
    EXPECT_EQ(prompter.mensagens[1].texto,
              QString::fromUtf8("A busca está retornando mais de trinta resultados, continuar?\nAtenção"));
    // Both limits are exclusive: 20 rows ask nothing and 21 ask once, 40 still ask once and 41 ask
    // three times. The Yes given to each question leads on to the next.
    const struct {
        int linhas;
        int perguntas;
    } casos[] = {{20, 0}, {21, 1}, {39, 1}, {40, 1}, {41, 3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        prompter.mensagens.clear();
        EXPECT_EQ(ConfereEntrega(c.linhas, true, 1), FimEntrega::Entregue);
        EXPECT_EQ(prompter.mensagens.size(), c.perguntas);
        if (c.perguntas == 3) {
            EXPECT_EQ(prompter.mensagens[2].texto,
                      QString::fromUtf8("Caso substituir por acidente muitos títulos, esta operação será impossível "
                                        "de ser desfeita, continuar?"));
        }
    }
    prompter.mensagens.clear();
    // With 25 rows a single question is asked; the queued No answers it and ends the hand-over.
    prompter.respostas.enqueue(Resposta::No);
    EXPECT_EQ(ConfereEntrega(25, true, 1), FimEntrega::Desistiu);
    // The second argument tells whether an account is selected, the third how many titles are
    // marked. Five rows are too few for a question, so these two calls show just the refusals.
    EXPECT_EQ(ConfereEntrega(5, false, 1), FimEntrega::SemConta);
    EXPECT_EQ(prompter.mensagens.last().texto, "Selecione uma conta.");
    EXPECT_EQ(ConfereEntrega(5, true, 0), FimEntrega::NadaMarcado);
    EXPECT_EQ(prompter.mensagens.last().texto, QString::fromUtf8("Marque ao menos um título."));
}

}  // namespace
