// Closing an operation without its window: the figures stored, the titles closed, the
// net value and the adjustments posted, the refusals, the figures-only mode, fund mode's
// programs and a failure that leaves nothing behind.
#include "fechamento.h"

#include "lancador_falso.h"
#include "operacao_teste.h"
#include "programa_roteiro.h"
#include "resumo_operacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Closes operation 500 through FechaOperacao while 501, also open, stands by to show that the
// close stays within its own rows. SetUp writes both to the database, loads 500 into resumo_ and
// overwrites its fields with known figures; a test then changes some fields, queues the dialog
// answers with responde and calls fecha. What happened is read from four places: the result, the
// tables, the log and the messages kept by the prompter. Fields, queued answers and the
// recalculation count outlive one call of fecha, so the tests that loop over cases reset what the
// next case depends on.
constexpr qint64 kOpDoFechamento = 500;
constexpr qint64 kOutraOpFechada = 501;
// Compared for equality with the stored times, so the database clock has to stand at 10:30 on
// dataServidor().
const QDateTime kAgoraFechamento(dataServidor(), QTime(10, 30));
// The accent tests the encoding on the way to the database and back, the apostrophe the quoting in
// the statement and its replacement in the log.
const QString kObservacao = QString::fromUtf8("Entregar cópia d'Ávila");

class FechamentoTest : public OperacaoBanco {
protected:
    void SetUp() override {
        OperacaoBanco::SetUp();
        // A fatal failure in the base SetUp does not stop this one by itself; the statements below
        // need the database it prepares.
        if (HasFatalFailure()) return;
        // The space matters in fund mode, where the name must reach the programs inside a single
        // argument.
        T_database = QStringLiteral("DV25 base");
        operacaoComPlanilha(kOpDoFechamento, 0);
        titulo(kOpDoFechamento, baseOperacao().addDays(30), 4000);
        titulo(kOpDoFechamento, baseOperacao().addDays(45), 6000);
        // Settled titles are closed like the others.
        db::executar(strConn(), "UPDATE digitacao SET baixado = 1 WHERE valor = 6000");
        operacaoComPlanilha(kOutraOpFechada, 0);
        // A title that would be marked as closed if the update of digitacao were not limited to
        // the operation.
        titulo(kOutraOpFechada, baseOperacao().addDays(30), 700);
        resumo_ = std::make_unique<ResumoOperacao>();
        ASSERT_TRUE(resumo_->CarregaPlanilha(kOpDoFechamento));
        // After the load, so that these figures and not the loaded ones are what the close reads.
        preencheFiguras();
        // The tests compare the whole log, so it must hold nothing from before the close.
        db::executar(strConn(), "DELETE FROM log_geral");
    }
    void TearDown() override {
        // Both are globals; left set, fund mode would start programs in the tests that follow.
        Recebiveis = false;
        T_database.clear();
        OperacaoBanco::TearDown();
    }

    // The summary's fields as a pricing leaves them: every figure distinct.
    void preencheFiguras() {
        using namespace campo;
        PlanilhaModelo& m = resumo_->modelo();
        // Written as the window shows them, with a point for thousands and a comma for decimals.
        // The two net values are equal because the close requires it; a swap between other columns
        // shows up as a wrong number. txfm and txaf carry more digits than the close stores.
        const std::pair<QString, const char*> textos[] = {
            {txData_2, "02/03/2026"},     {txPrazo, "37,5"},           {txFator, "3"},
            {txfm, "3,45678"},            {txCustodia, "R$ 12,34"},    {txbruto, "R$ 10.000,00"},
            {tx_liquido, "R$ 9.500,25"},  {txplanliquido, "R$ 9.500,25"}, {txPis, "R$ 6,51"},
            {txCofins, "R$ 30,02"},       {txCsll, "R$ 0,03"},         {txIrpf, "R$ 1,54"},
            {txIss, "R$ 2,55"},           {txCpmf, "R$ 1,26"},         {txAdv, "R$ 50,07"},
            {txadval_px, "0,58"},         {txDes, "R$ 304,39"},        {tx_retido, "R$ 0,09"},
            {txsubtot_iof, "R$ 11,82"},   {txSubtot_serv, "R$ 5,10"},  {txSubtot_reemb, "R$ 0,00"},
            {txDespesas, "R$ 10,11"},     {txdesp_doc, "R$ 7,12"},     {txdesp_check, "R$ 1,13"},
            {txdesp_transp, "R$ 0,14"},   {txdesp_outras, "R$ 1,72"},  {txF_float, "1,5"},
            {txaf, "3,7"},                {txferiados, "2"},           {txpmc, "41,25"},
            {tx_rec, "R$ 1.234,56"},      {txsubtot_impostos, "R$ 52,05"},
        };
        for (const auto& [campo, texto] : textos) m.definirTexto(campo, QString::fromUtf8(texto));
        m.definirTexto(txobserva, kObservacao);
        // Alternately on and off, so that a flag written to its neighbour's column is noticed.
        m.marcar(ckadval_prorata, true);
        m.marcar(ckfloat_prorata, false);
        m.marcar(cktemp_adic, true);
        m.marcar(ckdias_comp, false);
    }
    PlanilhaModelo& m() { return resumo_->modelo(); }

    // The close with a pricing that changes nothing (or does what the test asks).
    ResultadoFechamento fecha(std::function<void()> calcula = [] {}) {
        // Counting the calls tells a refusal before the recalculation, which leaves 0, from an
        // ending after it, which leaves 1.
        return FechaOperacao(*resumo_, [&, calcula] {
            ++calculos_;
            calcula();
        });
    }

    // The answer to "Deseja fechar esta operação?", after the notice of the recalculation.
    void responde(Resposta r) {
        // The queue is consumed in the order of the dialogs: the notice takes Ok and the question
        // takes r. A close that ends earlier leaves answers behind, and the next case would
        // receive them.
        prompter_.respostas.enqueue(Resposta::Ok);
        prompter_.respostas.enqueue(r);
    }
    QStringList mensagens() const {
        QStringList r;
        for (const MensagemMostrada& x : prompter_.mensagens) r << x.texto;
        return r;
    }
    // No matching row gives an empty record, whose numbers read as 0 and texts as empty.
    static QSqlRecord linha(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = db::executar(strConn(), sql, v);
        return q.next() ? q.record() : QSqlRecord();
    }
    static int situacao() { return valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {kOpDoFechamento}).toInt(); }
    static int fechados(qint64 op) {
        // fechado is 0 or 1, so the sum is the number of closed titles; COALESCE gives 0 for an
        // operation without titles, where SUM alone would be NULL.
        return valor("SELECT COALESCE(SUM(fechado), 0) FROM digitacao WHERE operacao_id = ?", {op}).toInt();
    }
    // Nothing of a close in the tables.
    void nadaGravado() {
        EXPECT_EQ(situacao(), 0);
        // NULL, not 0: the operation is created without a net value, so any figure here means that
        // the UPDATE took effect.
        EXPECT_TRUE(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {kOpDoFechamento}).isNull());
        EXPECT_EQ(fechados(kOpDoFechamento), 0);
        EXPECT_EQ(conta("entradas"), 0);
        EXPECT_EQ(conta("caixa_nova"), 0);
        EXPECT_EQ(conta("acertos"), 0);
    }
    QString programaFalso(const QString& relativo) const { return pastas_.programaFalso(relativo); }

    std::unique_ptr<ResumoOperacao> resumo_;
    LancadorFalso lancador_;
    int calculos_ = 0;
};

TEST_F(FechamentoTest, GravaAsFigurasDaJanelaNaOperacao) {
    responde(Resposta::Yes);
    ASSERT_EQ(fecha(), ResultadoFechamento::Fechada);

    // The cast makes the time arrive as text, to be compared as "10:30:00" below.
    const QSqlRecord o = linha("SELECT *, CAST(horario AS CHAR) AS hora FROM operacao WHERE operacao_id = ?", {kOpDoFechamento});
    // For fator_real, "3,45678" is cut to "3,4567" and stored as 3.4567; rounding to four places
    // would have given 3.4568.
    const std::pair<const char*, double> numeros[] = {
        {"prazo", 37.5},      {"fator", 3},          {"fator_real", 3.4567},  // the first six characters: 3,4567
        {"custodiado", 12.34}, {"bruto", 10000},     {"liquido", 9500.25},      {"pis", 6.51},
        {"cofins", 30.02},    {"csll", 0.03},        {"irpf", 1.54},            {"issqn", 2.55},
        {"cpmf", 1.26},       {"adval", 50.07},      {"adval_px", 0.58},        {"des", 304.39},
        {"retido", 0.09},     {"subtot_iof", 11.82}, {"subtot_serv", 5.10},     {"subtot_reemb", 0},
        {"despesas", 10.11},  {"desp_doc", 7.12},    {"desp_check", 1.13},      {"desp_transp", 0.14},
        {"desp_outras", 1.72}, {"f_float", 1.5},     {"pmc", 41.25},            {"tot_rec", 1234.56},
        {"subtot_impostos", 52.05},
    };
    for (const auto& [coluna, esperado] : numeros) EXPECT_DOUBLE_EQ(o.value(coluna).toDouble(), esperado) << coluna;
    // af comes from "3,7" and is stored as 3: the fraction is dropped, not rounded up to 4.
    const std::pair<const char*, int> inteiros[] = {
        {"situacao", 1}, {"invalida", 0},     {"aval_prorata", 1}, {"float_prorata", 0},
        {"temp_adic", 1}, {"dias_comp", 0},   {"af", 3},           {"feriados", 2},
    };
    for (const auto& [coluna, esperado] : inteiros) EXPECT_EQ(o.value(coluna).toInt(), esperado) << coluna;
    // Read day first: "02/03/2026" is the second of March.
    EXPECT_EQ(o.value("data_2").toDate(), baseOperacao());
    EXPECT_EQ(o.value("hora").toString(), "10:30:00");
    // The close stores the remark with one blank added at the end. The cash line further down gets
    // it without the blank.
    EXPECT_EQ(o.value("observa").toString(), kObservacao + " ");
    EXPECT_EQ(o.value("cli_id").toLongLong(), kClienteBeta);

    // Every title of this operation, settled or not; none of the other one.
    EXPECT_EQ(fechados(kOpDoFechamento), 2);
    // The other operation's title of 700 stays open.
    EXPECT_EQ(fechados(kOutraOpFechada), 0);
    EXPECT_EQ(calculos_, 1);
    EXPECT_FALSE(resumo_->GravarSemFechar);
    EXPECT_TRUE(FechaJanela(ResultadoFechamento::Fechada));
    // Two dialogs only, since with adjustments of zero there is no question about the client's
    // balance.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[0].texto, "A planilha será Recalculada antes de Fechar");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Fechar Operação");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Deseja fechar esta operação?");
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Fechar Operação");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Pergunta);
    EXPECT_EQ(prompter_.mensagens[1].botoes, Botoes::YesNo);
    // Recebiveis is off here, so the ending starts no program.
    EXPECT_TRUE(lancador_.iniciados.isEmpty());

    // The statements as the log reads them, the apostrophes turned into asterisks.
    const QStringList log = textosLog();
    // The UPDATE, the ledger entry, its cash line and the ending. Marking the titles as closed
    // leaves no line of its own.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0],
              QString::fromUtf8(
                  "RESOP FECHANDO OP UPDATE operacao SET data_2 = *2026-03-02*, horario = CURTIME(), prazo = 37.5000, "
                  "fator = 3.0000, fator_real = 3.4567, situacao = 1, custodiado = 12.3400, bruto = 10000.0000, "
                  "liquido = 9500.2500, pis = 6.5100, cofins = 30.0200, csll = 0.0300, irpf = 1.5400, "
                  "issqn = 2.5500, cpmf = 1.2600, adval = 50.0700, aval_prorata = 1, adval_px = 0.5800, "
                  "des = 304.3900, retido = 0.0900, subtot_iof = 11.8200, subtot_serv = 5.1000, "
                  "subtot_reemb = 0.0000, despesas = 10.1100, desp_doc = 7.1200, desp_check = 1.1300, "
                  "desp_transp = 0.1400, desp_outras = 1.7200, float_prorata = 0, f_float = 1.5000, af = 3, "
                  "feriados = 2, dias_comp = 0, temp_adic = 1, observa = *Entregar cópia d*Ávila *, "
                  "pmc = 41.2500, tot_rec = 1234.5600, subtot_impostos = 52.0500, invalida = 0 "
                  "WHERE operacao_id = 500"));
    // The ledger's own statements: the columns the close leaves out are written as their
    // defaults.
    EXPECT_EQ(log[1], QString::fromUtf8("RESOP FECHANDO OP INSERT INTO entradas (historico_id, digitacao_id, "
                                        "operacao_id, valor, manual, vencimento, docto, descricao, cnab, conta_id, "
                                        "data_lanc) VALUES (1, NULL, 500, 9500.2500, 0, NULL, *0*, **, 0, 1, "
                                        "*2026-03-02*)"));
    // The database assigns this id and the cash line carries it, so it has to be read back before
    // the expected text can be built.
    const qint64 entrada = valor("SELECT entrada_id FROM entradas").toLongLong();
    EXPECT_EQ(log[2], QString::fromUtf8("RESOP FECHANDO OP INSERT INTO caixa_nova (entrada_id, credito_id, "
                                        "operacao_id, digitacao_id, valor, data_computer, conta_id, observacoes, "
                                        "data_lanc, estorna_caixa_id) VALUES (%1, 0, 500, NULL, 9500.2500, NOW(), 1, "
                                        "*Entregar cópia d*Ávila*, *2026-03-02*, NULL)")
                          .arg(entrada));
    // Every other line carries a statement; this one only marks the ending, and it is written for
    // refusals too.
    EXPECT_EQ(log[3], "RESOP FECHAR OP");
}

// The posting of the net value and of the adjustments subtotal A.
TEST_F(FechamentoTest, LancamentosDoLiquidoEDosAcertos) {
    struct Lancamento {
        int historico;
        double valor;
    };
    // Each case closes the same operation with another subtotal. Whatever its sign, the account
    // gets the same pair, code 13 at -150 and code 15 at +150; the sign shows only in acertos,
    // where 150 becomes -150 and -150 becomes 150. The log lines add up as 1 UPDATE + 2 for the
    // net value = 3, or 1 + 3 x 2 + 1 for acertos = 8.
    const struct {
        const char* acertos;  // txSubtot_reemb
        const char* observacao;
        QList<Lancamento> lancamentos;  // in the order written
        std::optional<double> acerto;   // the acertos row's valor
        int linhasLog;                  // "RESOP FECHANDO OP " lines
    } casos[] = {
        {"R$ 0,00", "Entregar cópia d'Ávila", {{1, 9500.25}}, std::nullopt, 3},
        {"R$ 150,00", "", {{1, 9500.25}, {13, -150}, {15, 150}}, -150, 8},
        {"-R$ 150,00", "a conferir", {{1, 9500.25}, {13, -150}, {15, 150}}, 150, 8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.acertos);
        for (const char* t : {"entradas", "caixa_nova", "acertos", "log_geral"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // The previous case left the operation closed, and a closed one is refused.
        db::executar(strConn(), "UPDATE operacao SET situacao = 0");
        const QString obs = QString::fromUtf8(c.observacao);
        m().definirTexto(campo::txSubtot_reemb, QString::fromUtf8(c.acertos));
        m().definirTexto(campo::txobserva, obs);
        responde(Resposta::Yes);
        ASSERT_EQ(fecha(), ResultadoFechamento::Fechada);

        EXPECT_EQ(valor("SELECT observa FROM operacao WHERE operacao_id = ?", {kOpDoFechamento}).toString(), obs + " ");
        // Ids grow with each insertion, so this order is the order of writing that the expected
        // list follows.
        QSqlQuery e = db::executar(strConn(), "SELECT * FROM entradas ORDER BY entrada_id");
        int i = 0;
        while (e.next()) {
            SCOPED_TRACE(i);
            // Stops before an extra row would index past the end of the list; a missing row is
            // caught by the comparison of i after the loop.
            ASSERT_LT(i, c.lancamentos.size());
            const Lancamento& l = c.lancamentos[i++];
            const QSqlRecord r = e.record();
            EXPECT_EQ(r.value("historico_id").toInt(), l.historico);
            EXPECT_DOUBLE_EQ(r.value("valor").toDouble(), l.valor);
            EXPECT_EQ(r.value("operacao_id").toLongLong(), kOpDoFechamento);
            EXPECT_EQ(r.value("manual").toInt(), 0);
            EXPECT_EQ(r.value("docto").toString(), "0");
            // A null would pass the comparison with the empty text below, so it is ruled out
            // first.
            EXPECT_FALSE(r.value("descricao").isNull());
            EXPECT_EQ(r.value("descricao").toString(), "");
            EXPECT_EQ(r.value("conta_id").toInt(), 1);
            EXPECT_EQ(r.value("data_lanc").toDate(), baseOperacao());
            // Its one cash line.
            const qint64 id = r.value("entrada_id").toLongLong();
            ASSERT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE entrada_id = ?", {id}).toInt(), 1);
            const QSqlRecord k = linha("SELECT * FROM caixa_nova WHERE entrada_id = ?", {id});
            EXPECT_EQ(k.value("credito_id").toInt(), 0);
            EXPECT_EQ(k.value("operacao_id").toLongLong(), kOpDoFechamento);
            EXPECT_DOUBLE_EQ(k.value("valor").toDouble(), l.valor);
            EXPECT_EQ(k.value("data_computer").toDateTime(), kAgoraFechamento);
            EXPECT_EQ(k.value("conta_id").toInt(), 1);
            EXPECT_FALSE(k.value("observacoes").isNull());
            EXPECT_EQ(k.value("observacoes").toString(), obs);
            EXPECT_EQ(k.value("data_lanc").toDate(), baseOperacao());
        }
        EXPECT_EQ(i, c.lancamentos.size());
        // With one cash line found for each entry above, equal totals mean that no cash line
        // exists without its entry.
        EXPECT_EQ(conta("caixa_nova"), c.lancamentos.size());

        ASSERT_EQ(conta("acertos"), c.acerto ? 1 : 0);
        if (c.acerto) {
            const QSqlRecord a = linha("SELECT * FROM acertos");
            EXPECT_DOUBLE_EQ(a.value("valor").toDouble(), *c.acerto);
            EXPECT_EQ(a.value("data_comp").toDateTime(), kAgoraFechamento);
            EXPECT_EQ(a.value("data_lanc").toDate(), baseOperacao());
            EXPECT_EQ(a.value("cli_id").toLongLong(), kClienteBeta);
            EXPECT_EQ(a.value("operacao_id").toLongLong(), kOpDoFechamento);
            EXPECT_EQ(a.value("observacoes").toString(), "(AUTO) ACERTO NA OP: 500");
            EXPECT_EQ(a.value("historico_id").toInt(), 15);
        }
        // The adjustment's two cash lines cancel out: account 1 moves by the net value only.
        EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 1").toDouble(), 9500.25);

        const QStringList log = textosLog();
        // The pattern counts the statements only; the ending's line begins with other words and is
        // checked next.
        EXPECT_EQ(log.filter(QRegularExpression("^RESOP FECHANDO OP ")).size(), c.linhasLog);
        EXPECT_EQ(log.last(), "RESOP FECHAR OP");
        if (c.acerto) {
            // Amounts are logged with four decimals, so -150 is expected as -150.0000.
            EXPECT_TRUE(log.contains(QStringLiteral("RESOP FECHANDO OP INSERT INTO acertos (valor, data_comp, "
                                                    "data_lanc, cli_id, operacao_id, observacoes, historico_id) "
                                                    "VALUES (%1, NOW(), *2026-03-02*, 2, 500, *(AUTO) ACERTO NA OP: "
                                                    "500*, 15)")
                                         .arg(*c.acerto, 0, 'f', 4)));
        }
    }
}

// How the two net values compare: as amounts, to the cent.
TEST_F(FechamentoTest, ComparacaoDosLiquidos) {
    // The first field is the worksheet's net value, the second the priced one. An empty text
    // counts as a mismatch, and so does a difference in sign alone.
    const struct {
        const char* planilhado;
        const char* precificado;
        bool conferem;
    } casos[] = {
        {"R$ 9.500,25", "R$ 9.500,25", true},
        {"9500,25", "R$ 9.500,25", true},   // read as amounts, not compared as texts
        {"-R$ 10,00", "-R$ 10,00", true},
        {"R$ 9.500,24", "R$ 9.500,25", false},
        {"", "R$ 9.500,25", false},         // no worksheet figure
        {"R$ 9.500,25", "-R$ 9.500,25", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.planilhado) + " / " + c.precificado);
        prompter_.mensagens.clear();
        // The counter belongs to the fixture and would otherwise add up over the cases.
        calculos_ = 0;
        m().definirTexto(campo::txplanliquido, QString::fromUtf8(c.planilhado));
        m().definirTexto(campo::tx_liquido, QString::fromUtf8(c.precificado));
        // Answering No lets a matching pair get through both comparisons and still write nothing,
        // so the next case finds the operation open.
        responde(Resposta::No);
        const ResultadoFechamento r = fecha();
        if (c.conferem) {
            EXPECT_EQ(r, ResultadoFechamento::Desistiu);
            EXPECT_EQ(calculos_, 1);
            EXPECT_EQ(mensagens(), QStringList({"A planilha será Recalculada antes de Fechar",
                                                "Deseja fechar esta operação?"}));
        } else {
            EXPECT_EQ(r, ResultadoFechamento::NaoConfere);
            // A mismatch is refused before any pricing is done.
            EXPECT_EQ(calculos_, 0);
            ASSERT_EQ(prompter_.mensagens.size(), 1);
            EXPECT_EQ(prompter_.mensagens[0].texto, "Valores digitados não conferem com os valores planilhados.");
            EXPECT_EQ(prompter_.mensagens[0].titulo, "Erro");
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
            // The refusal asked nothing that needed these answers; the next case would take them
            // for its own.
            prompter_.respostas.clear();
        }
        EXPECT_TRUE(FechaJanela(r));
    }
    nadaGravado();
}

// Every way out before the writing: nothing written, the ending's log line.
TEST_F(FechamentoTest, RecusasNaoGravamNada) {
    const struct {
        const char* nome;
        // An empty function marks the case whose mismatch already exists before the pricing; the
        // loop then alters the worksheet's figure.
        std::function<void(PlanilhaModelo&)> precifica;
        QList<Resposta> respostas;
        ResultadoFechamento resultado;
        QStringList mensagens;
    } casos[] = {
        {"respondeu Não", [](PlanilhaModelo&) {}, {Resposta::Ok, Resposta::No}, ResultadoFechamento::Desistiu,
         {"A planilha será Recalculada antes de Fechar", "Deseja fechar esta operação?"}},
        {"recalculado difere", [](PlanilhaModelo& m) { m.definirTexto(campo::tx_liquido, "R$ 9.500,26"); }, {},
         ResultadoFechamento::Desistiu, {"A planilha será Recalculada antes de Fechar"}},
        {"difere antes de recalcular", nullptr, {}, ResultadoFechamento::NaoConfere,
         {"Valores digitados não conferem com os valores planilhados."}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        db::executar(strConn(), "DELETE FROM log_geral");
        prompter_.mensagens.clear();
        // Undoes the case before, which may have left R$ 9.500,26 in the priced figure.
        preencheFiguras();
        if (!c.precifica) m().definirTexto(campo::txplanliquido, "R$ 1,00");
        // Switched on for each case to see where the close uses it up: it survives a refusal at
        // the first comparison and is cleared by the later endings.
        resumo_->GravarSemFechar = true;
        prompter_.respostas.clear();
        for (Resposta r : c.respostas) prompter_.respostas.enqueue(r);
        // Runs in place of the pricing. In the second case it turns 9.500,25 into 9.500,26, so the
        // comparison made after the recalculation fails and the close ends without putting the
        // question.
        const ResultadoFechamento r = fecha([&] {
            if (c.precifica) c.precifica(m());
        });
        EXPECT_EQ(r, c.resultado);
        EXPECT_TRUE(FechaJanela(r));
        EXPECT_EQ(mensagens(), c.mensagens);
        // The ending is logged even though no statement was.
        EXPECT_EQ(textosLog(), QStringList{"RESOP FECHAR OP"});
        // Past the first comparison the figures-only request is spent.
        EXPECT_EQ(resumo_->GravarSemFechar, c.resultado == ResultadoFechamento::NaoConfere);
        nadaGravado();
    }
}

// A priced net value of fewer than two characters means there is nothing to close. The check comes
// ahead of the comparison with the worksheet: that figure is still R$ 9.500,25 here, yet the
// message is not the one about values that differ.
TEST_F(FechamentoTest, LiquidoDeUmCaractereNaoEOperacao) {
    for (const char* texto : {"", "0", "R"}) {
        SCOPED_TRACE(texto);
        prompter_.mensagens.clear();
        m().definirTexto(campo::tx_liquido, QString::fromLatin1(texto));
        const ResultadoFechamento r = fecha();
        EXPECT_EQ(r, ResultadoFechamento::SemOperacao);
        // Unlike the other refusals, this one keeps the window open.
        EXPECT_FALSE(FechaJanela(r));
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Digite a operação");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    }
    EXPECT_EQ(calculos_, 0);
    // It also ends without the closing log line that the later refusals write.
    EXPECT_TRUE(textosLog().isEmpty());
    nadaGravado();
}

// The document menus' mode: the figures stored, the operation left open, nothing posted.
TEST_F(FechamentoTest, GravarSemFecharSoAtualizaAOperacao) {
    // A subtotal that a real close would post, so the empty ledger tables below prove that the
    // mode skips the postings and does not merely lack an amount.
    m().definirTexto(campo::txSubtot_reemb, "R$ 150,00");
    resumo_->GravarSemFechar = true;
    // The mode still goes through the notice and the question.
    responde(Resposta::Yes);
    const ResultadoFechamento r = fecha();
    EXPECT_EQ(r, ResultadoFechamento::Gravada);
    EXPECT_TRUE(FechaJanela(r));
    // Good for one call: the next close through this summary is a full one.
    EXPECT_FALSE(resumo_->GravarSemFechar);

    EXPECT_EQ(situacao(), 0);
    EXPECT_DOUBLE_EQ(valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {kOpDoFechamento}).toDouble(), 9500.25);
    EXPECT_DOUBLE_EQ(valor("SELECT subtot_reemb FROM operacao WHERE operacao_id = ?", {kOpDoFechamento}).toDouble(), 150);
    EXPECT_EQ(valor("SELECT invalida FROM operacao WHERE operacao_id = ?", {kOpDoFechamento}).toInt(), 0);
    EXPECT_EQ(fechados(kOpDoFechamento), 0);
    EXPECT_EQ(conta("entradas"), 0);
    EXPECT_EQ(conta("caixa_nova"), 0);
    EXPECT_EQ(conta("acertos"), 0);
    const QStringList log = textosLog();
    // The UPDATE and the ending, with no ledger statements between them.
    ASSERT_EQ(log.size(), 2);
    // custodiado follows fator_real directly; in a full close situacao = 1 stands between the two.
    EXPECT_TRUE(log[0].startsWith("RESOP FECHANDO OP UPDATE operacao SET data_2 = *2026-03-02*, horario = CURTIME(), "
                                  "prazo = 37.5000, fator = 3.0000, fator_real = 3.4567, custodiado = 12.3400, "));
    EXPECT_FALSE(log[0].contains("situacao"));
    EXPECT_EQ(log[1], "RESOP FECHAR OP");
}

// Fund mode: the updater, the notice and Transfer after every ending, in that order.
TEST_F(FechamentoTest, ModoFundoIniciaOsProgramasAposQualquerFim) {
    // Records, at each message, how many programs had been started.
    class PrompterComLancador : public PrompterRoteiro {
    public:
        explicit PrompterComLancador(const LancadorFalso& l) : l_(l) {}
        QList<int> iniciadosNaMensagem;
        Resposta mensagem(const QString& t, Botoes b, Icone i, const QString& ti, int p) override {
            // Taken before the message is passed on, so the number is what had been started at the
            // moment the message appeared.
            iniciadosNaMensagem << static_cast<int>(l_.iniciados.size());
            return PrompterRoteiro::mensagem(t, b, i, ti, p);
        }

    private:
        const LancadorFalso& l_;
    };
    const QString updater = programaFalso("QuelvarUpdater");
    const QString transfer = programaFalso("recebiveis_transf/Transfer");
    Recebiveis = true;
    // The case that closes comes last, because the other two need the operation still open or
    // leave it so.
    const struct {
        const char* nome;
        const char* planilhado;
        Resposta resposta;
        ResultadoFechamento resultado;
    } casos[] = {
        {"não confere", "R$ 1,00", Resposta::No, ResultadoFechamento::NaoConfere},
        {"respondeu Não", "R$ 9.500,25", Resposta::No, ResultadoFechamento::Desistiu},
        {"fechada", "R$ 9.500,25", Resposta::Yes, ResultadoFechamento::Fechada},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        db::executar(strConn(), "DELETE FROM log_geral");
        lancador_.iniciados.clear();
        // Receives the dialogs instead of prompter_ while it lives. A new one per case starts with
        // empty queues, so answers left by a refusal vanish with it.
        PrompterComLancador p(lancador_);
        p.respostas.enqueue(Resposta::Ok);
        p.respostas.enqueue(c.resposta);
        m().definirTexto(campo::txplanliquido, QString::fromUtf8(c.planilhado));
        EXPECT_EQ(fecha(), c.resultado);

        ASSERT_EQ(lancador_.iniciados.size(), 2);
        EXPECT_EQ(lancador_.iniciados[0].programa, updater);
        // One argument, with the blank inside the database name kept.
        EXPECT_EQ(lancador_.iniciados[0].argumentos, QStringList{"/data:DV25 base"});
        EXPECT_EQ(lancador_.iniciados[0].estilo, EstiloJanela::MinimizadaSemFoco);
        EXPECT_EQ(lancador_.iniciados[1].programa, transfer);
        EXPECT_EQ(lancador_.iniciados[1].argumentos, QStringList{"/data:DV25 base"});
        EXPECT_EQ(lancador_.iniciados[1].estilo, EstiloJanela::Normal);
        ASSERT_FALSE(p.mensagens.isEmpty());
        EXPECT_EQ(p.mensagens.last().texto, "A enviar arquivo do Fundo de Recebíveis");
        EXPECT_EQ(p.mensagens.last().titulo, "Arquivo");
        EXPECT_EQ(p.mensagens.last().icone, Icone::Informacao);
        EXPECT_EQ(p.iniciadosNaMensagem.last(), 1);  // between the two programs
        const QStringList log = textosLog();
        // Makes sure that there are two lines before the last two are taken.
        ASSERT_GE(log.size(), 2);
        EXPECT_EQ(log.mid(log.size() - 2), QStringList({"RESOP FECHAR OP", "AUTO COMUNICAÇÃO A RECEBÍVEIS"}));
    }
    // Only the third case wrote anything; the programs were started for the other two all the
    // same.
    EXPECT_EQ(situacao(), 1);

    // Programs that are not there are reported; the ending goes on.
    QFile::remove(updater);
    QFile::remove(transfer);
    lancador_.iniciados.clear();
    PrompterComLancador p(lancador_);
    // The operation is closed by now, but a mismatch ends the close before its situation is looked
    // at.
    m().definirTexto(campo::txplanliquido, "R$ 1,00");
    EXPECT_EQ(fecha(), ResultadoFechamento::NaoConfere);
    EXPECT_TRUE(lancador_.iniciados.isEmpty());
    // The mismatch, the missing updater, the notice and the missing Transfer: a program that
    // cannot be started does not hold back the step after it.
    ASSERT_EQ(p.mensagens.size(), 4);
    EXPECT_TRUE(p.mensagens[1].texto.startsWith("O programa QuelvarUpdater não foi encontrado em "));
    EXPECT_EQ(p.mensagens[1].titulo, "Programa não encontrado");
    EXPECT_EQ(p.mensagens[2].texto, "A enviar arquivo do Fundo de Recebíveis");
    EXPECT_TRUE(p.mensagens[3].texto.startsWith("O programa Transfer não foi encontrado em "));
}

// Fund mode starts the transfer program built beside Zizuzedav, which reaches this
// database through "/data:": its scripted run prints the company it read and ends.
TEST_F(FechamentoTest, ModoFundoIniciaOTransferConstruidoNestaBase) {
    // The path of the built program comes from the environment, so the test fails at once when the
    // variable is not set.
    const QString construido = qEnvironmentVariable("QUELVAR_TRANSFER_PROGRAMA");
    ASSERT_FALSE(construido.isEmpty());
    ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/recebiveis_transf")));
    const QString transfer = pastas_.caminho("programa/recebiveis_transf/Transfer");
    // The close looks for Transfer under the program folder, so the built one is linked into that
    // place.
    ASSERT_TRUE(QFile::link(construido, transfer));
    QTemporaryDir ini;
    // Writes the data source again with the given password, which lets the second run fail at the
    // server while everything else stays the same.
    const auto fonte = [&](const QString& senha) {
        EscreveFonteOdbc(ini.filePath("odbc.ini"), "fechamento_fundo", servidor(), nomeBanco(), senha);
    };
    // Set in this process because the started program inherits its environment. ODBCINI points it
    // to the temporary data source file.
    qputenv("QUELVAR_SMOKE_RUN", "1");
    qputenv("ODBCINI", ini.filePath("odbc.ini").toLocal8Bit());
    // The prefix ODBC is followed by the name of the data source written by fonte.
    T_database = QStringLiteral("ODBCfechamento_fundo");
    Recebiveis = true;
    // The program writes what it read to the standard output it inherits.
    const auto fechaCapturando = [&](const QString& senha, QByteArray* saida) {
        fonte(senha);
        QTemporaryFile arquivo;
        EXPECT_TRUE(arquivo.open());
        // Text the test run has buffered so far must go out now, or it would end up in the capture
        // file ahead of the program's output.
        std::fflush(stdout);
        // Keeps the real standard output under another descriptor, to be put back once the close
        // has started the programs.
        const int guardado = ::dup(STDOUT_FILENO);
        ::dup2(arquivo.handle(), STDOUT_FILENO);
        LancadorRepassa real;
        // Answering No is enough, since in fund mode the programs start after that ending too, and
        // the operation stays open for the second run.
        responde(Resposta::No);
        const ResultadoFechamento r = fecha();
        // Flushed while the capture is still in place, so that nothing buffered during the close
        // spills over afterwards.
        std::fflush(stdout);
        ::dup2(guardado, STDOUT_FILENO);
        ::close(guardado);
        EXPECT_EQ(r, ResultadoFechamento::Desistiu);
        const int i = static_cast<int>(real.programas.indexOf(transfer));
        EXPECT_GE(i, 0) << real.programas.join(", ").toStdString();
        // Without the program in the list there is no process to wait for and no valid index for
        // the lines below.
        if (i < 0) return -1;
        EXPECT_EQ(real.argumentosDados[i], QStringList{"/data:ODBCfechamento_fundo"});
        EXPECT_NE(real.pids[i], 0);
        // The output is complete only once the program has ended, so the wait comes before the
        // reading.
        const int status = real.esperar(real.pids[i]);
        // The program wrote through a copy of this same descriptor and so moved the shared
        // position; reading starts again from the beginning.
        arquivo.seek(0);
        *saida = arquivo.readAll();
        return status;
    };
    QByteArray saida;
    EXPECT_EQ(fechaCapturando(servidor().senha, &saida), 0) << saida.toStdString();
    EXPECT_TRUE(saida.startsWith("CARLOS EDUARDO PEREIRA\n")) << saida.toStdString();
    // With a password the server refuses, the program reports it and ends with a failure.
    EXPECT_NE(fechaCapturando("senha-errada", &saida), 0);
    EXPECT_FALSE(saida.contains("CARLOS EDUARDO PEREIRA"));
    // Environment variables last as long as the process and would reach programs started by later
    // tests.
    qunsetenv("QUELVAR_SMOKE_RUN");
    qunsetenv("ODBCINI");
}

// A statement refused halfway: nothing of the close stays, the window keeps the operation.
TEST_F(FechamentoTest, FalhaDesfazTudo) {
    // Three points of failure: the first cash line, the adjustments row and the closing of the
    // titles. Each leaves different statements behind to be undone.
    const struct {
        const char* tabela;
        const char* instrucao;
    } casos[] = {{"caixa_nova", "INSERT"}, {"acertos", "INSERT"}, {"digitacao", "UPDATE"}};
    // Without an adjustment no row would be inserted in acertos, and the refusal set for that
    // table would never be met.
    m().definirTexto(campo::txSubtot_reemb, "R$ 150,00");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tabela);
        prompter_.mensagens.clear();
        resumo_->GravarSemFechar = false;
        ResultadoFechamento r;
        {
            Recusa recusa(strConn(), c.tabela, c.instrucao);
            responde(Resposta::Yes);
            r = fecha();
        }
        EXPECT_EQ(r, ResultadoFechamento::Erro);
        // The operation was not closed, so the window stays open and the user can try again.
        EXPECT_FALSE(FechaJanela(r));
        // The client has no adjustments balance: the close of 150 was confirmed first.
        ASSERT_EQ(prompter_.mensagens.size(), 4);
        EXPECT_TRUE(prompter_.mensagens[2].texto.startsWith("O saldo de acertos do cliente"));
        // The database's own refusal reaches the user in the error message.
        EXPECT_TRUE(prompter_.mensagens[3].texto.contains(QStringLiteral("%1 recusada").arg(c.tabela)));
        EXPECT_EQ(prompter_.mensagens[3].titulo, "Erro");
        EXPECT_EQ(prompter_.mensagens[3].icone, Icone::Critico);
        // Not even the log lines written on the way, nor the ending's.
        EXPECT_TRUE(textosLog().isEmpty());
        nadaGravado();
    }
    // The same close goes through once the table accepts again.
    responde(Resposta::Yes);
    EXPECT_EQ(fecha(), ResultadoFechamento::Fechada);
    // The net value and the adjustment pair, once each: the three failed attempts left no cash
    // lines.
    EXPECT_EQ(conta("caixa_nova"), 3);
}

// Closed or deleted at another workstation since the window loaded it.
TEST_F(FechamentoTest, OperacaoMudouEmOutroPosto) {
    const struct {
        const char* nome;
        const char* instrucao;
        const char* mensagem;
        const char* titulo;
    } casos[] = {
        {"fechada", "UPDATE operacao SET situacao = 1 WHERE operacao_id = ?", "Esta operação está fechada!",
         "Atenção"},
        {"excluída", "DELETE FROM operacao WHERE operacao_id = ?", "Operação não encontrada ou excluída!",
         "Ilustre Usuário"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        // Changed directly in the table, so the loaded summary still takes the operation for an
        // open one. The second case deletes the row that the first had closed.
        db::executar(strConn(), QString::fromLatin1(c.instrucao), {kOpDoFechamento});
        responde(Resposta::Yes);
        const ResultadoFechamento r = fecha();
        EXPECT_EQ(r, ResultadoFechamento::Erro);
        // The refusal comes third, after the notice and the question: the stored situation is
        // checked when the writing begins, not when the close is asked for.
        ASSERT_EQ(prompter_.mensagens.size(), 3);
        EXPECT_EQ(prompter_.mensagens[2].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[2].titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(prompter_.mensagens[2].icone, Icone::Informacao);
        EXPECT_EQ(fechados(kOpDoFechamento), 0);
        EXPECT_EQ(conta("entradas"), 0);
        // The ending's line is absent as well, as after any close that ends in Erro here.
        EXPECT_TRUE(textosLog().isEmpty());
    }
}

}  // namespace
