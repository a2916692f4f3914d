// Settling the marked rows: confirmations by list size, the date, account and list checks,
// the settlement kinds and their questions, discounts, totals and signs, the summary
// observation, titles left out, the log order, the rollback and the late-interest follow-ups.
#include "baixa_titulos.h"

#include "alvos.h"
#include "estacao_teste.h"
#include "lancamento_baixa.h"
#include "log_teste.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prorrogacao.h"
#include "protesto.h"
#include "transferencia_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Log texts begin with this prefix, trailing space included. The first log row of a run is the
// prefix with nothing after it, so the space matters to the exact comparison in
// DescontosTotalESinais.
const QString kPrefixo = QStringLiteral("frmtitbaixas cmdTranf_Click >>> ");

// Fixture for the settlement tests. It empties the posting and log tables, builds list rows and
// requests, and reads back what a run left in entradas, caixa_nova and digitacao. The cases inside
// a test share one database, so whatever a case changes has to be reset before the next one.
class BaixaTitulosTest : public TransferenciaBanco {
protected:
    // A fatal failure or skip raised in the base SetUp only returns from that function, so it is
    // checked here before any SQL is sent. The trigger is dropped first because one left by a run
    // that died half way would refuse the writes of the tests that follow.
    void SetUp() override {
        TransferenciaBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        executa("DROP TRIGGER IF EXISTS recusa_linha");
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        executa("DELETE FROM log_geral");
    }
    // The trigger has to go even when a test fails, since it lives in the schema and not in the
    // test. The connection text is still empty if the base SetUp stopped early, and an exception
    // here must not keep the rest of the clean-up from running. The registered targets and the
    // window hook are cleared because AbreJanelasDeMora gives them lambdas that hold references to
    // its own locals.
    void TearDown() override {
        try {
            if (!strConn().isEmpty()) executa("DROP TRIGGER IF EXISTS recusa_linha");
        } catch (...) {
        }
        RegistroAlvos::limpar();
        exibeJanela() = {};
        TransferenciaBanco::TearDown();
    }

    // A list row of a fixture title with its value shown as money.
    static LinhaBaixaTitulos linha(qint64 id, const char* titulo, double valor, bool marcada = true,
                                   const char* vencido = "0", const char* protestado = "Não",
                                   const char* prorrogado = "Não", const char* sacado = "MERCADO DELTA LTDA") {
        // The values are positional and must follow the member order of LinhaBaixaTitulos. No due
        // date is filled in, so a test about the due-date comparison sets vencimento itself. The
        // protest and extension texts must agree with the stored row, or the settlement leaves the
        // title out.
        return {id, marcada ? "Sim" : "Não", QString::fromUtf8(titulo), MostraValor(valor), QString::fromUtf8(sacado),
                QString::fromUtf8(protestado), QString::fromUtf8(prorrogado), vencido, QString()};
    }
    // The default date is the day of the fixed clock, so it passes the check against later dates.
    // The last value is the list's own observation: it appears on the summary when two or more
    // titles are settled, while a single title gets a text built from its own data.
    static PedidoBaixaTitulos pedido(QList<LinhaBaixaTitulos> linhas, qint64 conta = kContaItau,
                                     const QString& data = "09/03/2026") {
        return {std::move(linhas), data, conta, "total da lista"};
    }
    static int contagem(const QString& tabela) {
        return db::escalar(strConn(), "SELECT COUNT(*) FROM " + tabela).toInt();
    }
    // One cash line together with the entry it belongs to: entrada is the entry's amount and linha
    // the line's. digitacao_id is the entry's and stays a QVariant so that NULL, as on a summary,
    // can be told apart from an id.
    struct Lancamento {
        int historico;
        double entrada, linha;
        QVariant digitacao_id;
        QString docto, observacao;
        qint64 conta;
        QDate data;
    };
    // Gives one item per cash line, so an entry with two lines comes back twice with the same
    // entrada. For example, a discount entry with one line and a summary with two give three
    // items. The inner join drops an entry that has no line, which is why tests expecting nothing
    // posted also count the tables directly. Sorting by the two keys gives the order of insertion.
    static QList<Lancamento> lancamentos() {
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT e.historico_id, e.valor, c.valor, e.digitacao_id, e.docto, c.observacoes, "
                                   "c.conta_id, c.data_lanc, e.entrada_id = c.entrada_id FROM entradas e "
                                   "JOIN caixa_nova c ON c.entrada_id = e.entrada_id ORDER BY e.entrada_id, c.caixa_id");
        QList<Lancamento> r;
        while (q.next())
            r.append({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(3),
                      q.value(4).toString(), q.value(5).toString(), q.value(6).toLongLong(), q.value(7).toDate()});
        return r;
    }
    // The columns a settlement writes on a title. An open title has NULL dates, which arrive here
    // as invalid QDate values.
    struct Titulo {
        int baixado, tipo, vencido, recompra;
        qint64 conta;
        QDate baixa, data_tr;
    };
    // A title that is not found marks the test as failed but does not stop it, as EXPECT cannot
    // return from a function with a result.
    static Titulo titulo(qint64 id) {
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT baixado, tipo_baixa, baixa_vencido, recompra, conta_id, baixa, data_tr "
                                   "FROM digitacao WHERE digitacao_id = ?",
                                   {id});
        EXPECT_TRUE(q.next());
        return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                q.value(4).toLongLong(), q.value(5).toDate(), q.value(6).toDate()};
    }
    // Puts a title back to unsettled so that the next case can use it again. The discount is
    // cleared too, so a case that needs one must set it after this call. Protest, extension, due
    // date and deletion are not touched; the cases that change them reset them on their own.
    static void reabre(qint64 id) {
        executa("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa_vencido = 0, recompra = 0, conta_id = 0, "
                "baixa = NULL, data_tr = NULL, desconto = 0 WHERE digitacao_id = ?",
                {id});
    }

    // Workstation's day: Monday 09/03/2026 (the server is on the 10th).
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 9), QTime(9, 0))};
    // Questions about late interest, in the order asked.
    QStringList perguntasMora_;
    QQueue<QString> respostasMora_;
    // Stands in for the late-interest dialog: it records the question and hands out the next
    // queued answer. With the queue empty it answers an empty text, which opens no follow-up
    // window.
    PerguntaMoraBaixa mora_ = [this](const QString& p) {
        perguntasMora_ << p;
        return respostasMora_.isEmpty() ? QString() : respostasMora_.dequeue();
    };
};

// The limits are 20 and 40 rows. Up to 20 nothing is asked, from 21 to 40 one question comes, and
// from 41 on there are three, where a No at any step ends the run. The cases sit on both sides of
// each limit.
TEST_F(BaixaTitulosTest, ConfirmacoesPeloTamanhoDaLista) {
    const QString umaVez = "Realmente deseja baixar %1 Títulos, continuar?";
    const QString forte = "ATENÇÃO!!!!!! Realmente deseja baixar %1 Títulos, continuar?";
    const QString acidente =
        "Caso baixar por acidente muitos títulos, esta operação será difícil de ser desfeita, continuar?";
    const struct {
        int linhas;
        QList<Resposta> respostas;
        QStringList perguntas;  // %1 the list size
        bool baixa;
    } casos[] = {
        {20, {}, {}, true},
        {21, {Resposta::No}, {umaVez}, false},
        {25, {Resposta::Yes}, {umaVez}, true},
        {40, {Resposta::Yes}, {umaVez}, true},
        {41, {Resposta::Yes, Resposta::No}, {umaVez, forte}, false},
        {41, {Resposta::Yes, Resposta::Yes, Resposta::No}, {umaVez, forte, acidente}, false},
        {45, {Resposta::Yes, Resposta::Yes, Resposta::Yes}, {umaVez, forte, acidente}, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        prompter_.mensagens.clear();
        // Only the size confirmations are queued. The later question about the selected titles
        // finds the queue empty, and the cases expected to end as Baixada rely on the prompter's
        // reply then letting the run go on.
        for (Resposta r : c.respostas) prompter_.respostas.enqueue(r);
        // No row is marked: the count is the whole list's.
        QList<LinhaBaixaTitulos> linhas;
        for (int i = 0; i < c.linhas; ++i) linhas << linha(kCh10, "CH-10", 900, false);
        const ResultadoBaixaTitulos r = BaixaMarcados(pedido(linhas), mora_);
        EXPECT_EQ(r.fim, c.baixa ? FimBaixaTitulos::Baixada : FimBaixaTitulos::Desistiu);
        const int n = static_cast<int>(c.perguntas.size());
        // Guards the indexing below: with fewer messages than expected the loop would read past
        // the end of the list.
        ASSERT_GE(prompter_.mensagens.size(), n);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(prompter_.mensagens[i].texto, c.perguntas[i].arg(c.linhas));
            EXPECT_EQ(prompter_.mensagens[i].titulo, "Atenção");
            EXPECT_EQ(prompter_.mensagens[i].botoes, Botoes::YesNo);
            // The first question has the ordinary question icon; the two stronger ones, which come
            // above 40 rows, use the critical one.
            EXPECT_EQ(prompter_.mensagens[i].icone, i == 0 ? Icone::Pergunta : Icone::Critico);
        }
        // Past the confirmations comes only the "all selected" question.
        EXPECT_EQ(prompter_.mensagens.size(), c.baixa ? n + 1 : n);
        // No row is marked: nothing settled, nothing posted, whichever way it ended.
        EXPECT_EQ(contagem("entradas"), 0);
    }
}

// Each check stops the run with a single message and writes nothing. The first case shows which
// clock counts: 10/03/2026 is the server's current day but one day after the workstation's, so it
// is refused. The case with neither account nor rows ends as SemConta, which fixes the order: the
// account is checked before the list.
TEST_F(BaixaTitulosTest, DataContaELista) {
    const struct {
        const char* data;
        std::optional<qint64> conta;
        int linhas;
        FimBaixaTitulos fim;
        const char* mensagem;
        Icone icone;
    } casos[] = {
        {"10/03/2026", kContaItau, 1, FimBaixaTitulos::DataCorrigida,
         "Data de baixa superior a data de hoje\nEstou alterando para o dia de hoje, data: 09/03/2026\n"
         "Confira e tente baixar novamente",
         Icone::Exclamacao},
        {"31/02/2026", kContaItau, 1, FimBaixaTitulos::DataInvalida, "Data de baixa inválida.", Icone::Exclamacao},
        {"09/03/2026", std::nullopt, 0, FimBaixaTitulos::SemConta, "Selecione uma conta.", Icone::Informacao},
        {"09/03/2026", std::nullopt, 1, FimBaixaTitulos::SemConta, "Selecione uma conta.", Icone::Informacao},
        {"09/03/2026", kContaItau, 0, FimBaixaTitulos::NadaABaixar, "Nada a baixar.", Icone::Informacao},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        prompter_.mensagens.clear();
        PedidoBaixaTitulos p = pedido({}, 0, c.data);
        // Replaces the 0 given to the helper, because "no account chosen" is the empty optional
        // and not an id of zero.
        p.conta_id = c.conta;
        for (int i = 0; i < c.linhas; ++i) p.linhas << linha(kDup1, "DUP-1", 1500);
        const ResultadoBaixaTitulos r = BaixaMarcados(p, mora_);
        EXPECT_EQ(r.fim, c.fim);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção!");
        EXPECT_EQ(prompter_.mensagens[0].icone, c.icone);
        // The corrected day is returned with the result so that the caller can put it in the date
        // field before the user tries again.
        if (c.fim == FimBaixaTitulos::DataCorrigida) {
            EXPECT_EQ(r.hoje, relogio_.hoje());
        }
        EXPECT_EQ(titulo(kDup1).baixado, 0);
        EXPECT_EQ(contagem("entradas"), 0);
    }
    // A No to "all selected" writes nothing either.
    prompter_.mensagens.clear();
    // All earlier checks pass for this request, so the answer to the question alone is what stops
    // it.
    prompter_.respostas.enqueue(Resposta::No);
    EXPECT_EQ(BaixaMarcados(pedido({linha(kDup1, "DUP-1", 1500)}), mora_).fim, FimBaixaTitulos::Desistiu);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja baixar todos os títulos selecionados?");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Pergunta);
    EXPECT_EQ(titulo(kDup1).baixado, 0);
    EXPECT_EQ(contagem("entradas"), 0);
}

// Shows how the settlement kind is chosen. Extended gives 8, ahead of protested, which gives 7,
// ahead of overdue and confirmed, which gives 9; otherwise it is 2 for a list of one row and 1 for
// a longer list. Whether to mark the title as overdue is asked only when it is neither protested
// nor extended, while late interest is asked for an overdue title in all of these cases. The last
// case is overdue, protested and extended at once, and ends as 8.
TEST_F(BaixaTitulosTest, TipoDaBaixaEPerguntas) {
    const QString vencidoQ =
        "O título DUP-1 do sacado: MERCADO DELTA LTDA está vencido há -3 dia(s), deseja marcar como Baixa Vencido?";
    const QString moraQ = "O título DUP-1 do sacado: MERCADO DELTA LTDA está vencido, deseja incidir mora sobre o título?";
    const struct {
        int linhas;
        const char *vencido, *protestado, *prorrogado;
        std::optional<Resposta> marcaVencido;  // nullopt: not asked
        const char* mora;                      // nullptr: not asked
        int tipo, baixaVencido;
    } casos[] = {
        {1, "0", "Não", "Não", std::nullopt, nullptr, 2, 0},
        {3, "0", "Não", "Não", std::nullopt, nullptr, 1, 0},
        {3, "-3", "Não", "Não", Resposta::Yes, "N", 9, 1},
        {1, "-3", "Não", "Não", Resposta::No, "", 2, 0},
        {3, "-3", "Sim", "Não", std::nullopt, "S", 7, 0},
        {3, "0", "Sim", "Não", std::nullopt, nullptr, 7, 0},
        {3, "-3", "Não", "Sim", std::nullopt, "C", 8, 0},
        {1, "-3", "Sim", "Sim", std::nullopt, "S", 8, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.linhas).arg(c.vencido, c.protestado, c.prorrogado).toStdString());
        reabre(kDup1);
        // The row as the list shows it: the settlement checks it under the lock.
        executa("UPDATE digitacao SET protesto = ?, prorrogado = ? WHERE digitacao_id = ?",
                {QString::fromUtf8(c.protestado) == "Sim" ? 1 : 0, QString::fromUtf8(c.prorrogado) == "Sim" ? 1 : 0,
                 kDup1});
        // Messages and recorded questions are cleared because the checks below index and compare
        // them from the start of this case.
        prompter_.mensagens.clear();
        perguntasMora_.clear();
        prompter_.respostas.enqueue(Resposta::Yes);  // all selected
        if (c.marcaVencido) prompter_.respostas.enqueue(*c.marcaVencido);
        if (c.mora) respostasMora_.enqueue(c.mora);
        QList<LinhaBaixaTitulos> linhas{linha(kDup1, "DUP-1", 1500, true, c.vencido, c.protestado, c.prorrogado)};
        // The filler rows are unmarked and still count: with three rows and one marked, the kind
        // is 1 and not 2. The size of the list decides, not the number of titles settled.
        for (int i = 1; i < c.linhas; ++i) linhas << linha(kCh10, "CH-10", 900, false);
        const ResultadoBaixaTitulos r = BaixaMarcados(pedido(linhas), mora_);
        ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);
        // The late-interest question goes through the callback and not the prompter, so it adds
        // nothing to this count.
        ASSERT_EQ(prompter_.mensagens.size(), c.marcaVencido ? 2 : 1);
        if (c.marcaVencido) {
            EXPECT_EQ(prompter_.mensagens[1].texto, vencidoQ);
            EXPECT_EQ(prompter_.mensagens[1].titulo, "Baixa Titulo Vencido");
            EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Pergunta);
        }
        EXPECT_EQ(perguntasMora_, c.mora ? QStringList{moraQ} : QStringList{});
        const Titulo t = titulo(kDup1);
        EXPECT_EQ(t.baixado, 1);
        EXPECT_EQ(t.tipo, c.tipo);
        EXPECT_EQ(t.vencido, c.baixaVencido);
        EXPECT_EQ(t.conta, kContaItau);
        EXPECT_EQ(t.recompra, 0);
        // Both dates are the settlement date of the request.
        EXPECT_EQ(t.baixa, QDate(2026, 3, 9));
        EXPECT_EQ(t.data_tr, QDate(2026, 3, 9));
        // S and C each leave a follow-up in the result, and C also sets cargoCliente. N and an
        // empty answer leave none, though the title is settled all the same.
        const bool abre = c.mora && (QString(c.mora) == "S" || QString(c.mora) == "C");
        ASSERT_EQ(r.mora.size(), abre ? 1 : 0);
        if (abre) {
            EXPECT_EQ(r.mora[0].digitacao_id, kDup1);
            EXPECT_EQ(r.mora[0].cargoCliente, QString(c.mora) == "C");
        }
    }
}

// One run with each answer to the discount question. Yes settles DUP-1 and posts its discount, No
// settles CH-2 without posting one, and Cancel leaves NF-3 open. The total is therefore 1500 + 300
// = 1800: the discount is a posting of its own and is not taken off the total.
TEST_F(BaixaTitulosTest, DescontosTotalESinais) {
    // The first discount has a third decimal place so that the rounding to two places shows in
    // both the question and the posting.
    const double desconto1 = 12.345, desconto2 = 5, desconto3 = 7;
    const double valor1 = 1500, valor2 = 300, valor3 = 1500, valor6 = 200;
    // The same run goes into two accounts because the closing account reverses the signs and marks
    // the titles as repurchased.
    for (qint64 conta : {kContaItau, kContaCaixa}) {
        SCOPED_TRACE(conta);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        executa("DELETE FROM log_geral");
        // Must come before the discounts are set, since reopening a title zeroes its discount.
        for (qint64 id : {kDup1, kCh2, kNf3}) reabre(id);
        executa("UPDATE digitacao SET desconto = ? WHERE digitacao_id = ?", {desconto1, kDup1});
        executa("UPDATE digitacao SET desconto = ? WHERE digitacao_id = ?", {desconto2, kCh2});
        executa("UPDATE digitacao SET desconto = ? WHERE digitacao_id = ?", {desconto3, kNf3});
        prompter_.mensagens.clear();
        // In order: all selected, then the discounts of DUP-1, CH-2 and NF-3. DUP-6 and the
        // unmarked CH-10 ask nothing, so with the closing warning there are five messages.
        prompter_.respostas.append({Resposta::Yes, Resposta::Yes, Resposta::No, Resposta::Cancel});
        // The settled title 106 stands for one settled elsewhere after the list was filled.
        const QList<LinhaBaixaTitulos> linhas{linha(kDup1, "DUP-1", valor1), linha(kCh2, "CH-2", valor2),
                                              linha(kNf3, "NF-3", valor3), linha(kBaixado6, "DUP-6", valor6),
                                              linha(kCh10, "CH-10", 900, false)};
        const ResultadoBaixaTitulos r = BaixaMarcados(pedido(linhas, conta), mora_);
        ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);
        ASSERT_EQ(prompter_.mensagens.size(), 5);
        // Named once the run has committed.
        EXPECT_EQ(prompter_.mensagens[4].texto, "Títulos já baixados ou excluídos em outra estação: DUP-6");
        EXPECT_EQ(prompter_.mensagens[4].icone, Icone::Exclamacao);
        EXPECT_EQ(prompter_.mensagens[1].texto, "O título DUP-1 foi pago com desconto de: " +
                                                    MostraValor(Arredondar(desconto1, 2)) +
                                                    ". Confirma?\n\nObs.: Caso cancelar o titulo não será baixado.");
        EXPECT_EQ(prompter_.mensagens[1].titulo, "Título pago com desconto");
        EXPECT_EQ(prompter_.mensagens[1].botoes, Botoes::YesNoCancel);
        EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Nenhum);
        // In an ordinary account the summary is +1800 with lines of +1500 and +300, and the
        // discount is negative. In the closing account each of these amounts changes sign.
        const double sinal = conta == kContaFechamento ? -1 : 1;
        const double total = valor1 + valor2;
        EXPECT_EQ(r.total, Moeda::deDouble(total));
        const QList<Lancamento> l = lancamentos();
        // The discount pair, then the summary with a line per settled title.
        ASSERT_EQ(l.size(), 3);
        EXPECT_EQ(l[0].historico, kHistoricoDesconto);
        // The discount runs against the settlement, hence the opposite sign to the summary's.
        EXPECT_DOUBLE_EQ(l[0].entrada, -sinal * Arredondar(desconto1, 2));
        EXPECT_DOUBLE_EQ(l[0].linha, l[0].entrada);
        EXPECT_EQ(l[0].digitacao_id.toLongLong(), kDup1);
        EXPECT_EQ(l[0].docto, "DUP-1");
        // Both items come from the same summary entry, repeated by the join once per line. That is
        // why each shows the whole 1800 as entrada while linha differs.
        for (int i : {1, 2}) {
            EXPECT_EQ(l[i].historico, kHistoricoBaixa);
            EXPECT_DOUBLE_EQ(l[i].entrada, sinal * total);
            // A summary covers several titles, so the entry names none of them; the titles are on
            // its cash lines, as the query further down checks.
            EXPECT_TRUE(l[i].digitacao_id.isNull());
            EXPECT_EQ(l[i].docto, "AUTO");
            EXPECT_EQ(l[i].observacao, "total da lista");
        }
        EXPECT_DOUBLE_EQ(l[1].linha, sinal * valor1);
        EXPECT_DOUBLE_EQ(l[2].linha, sinal * valor2);
        // Joins the ids in the order the lines were inserted, so this checks both which titles the
        // summary covers and that they follow the list.
        EXPECT_EQ(db::escalar(strConn(), "SELECT GROUP_CONCAT(c.digitacao_id ORDER BY c.caixa_id) FROM caixa_nova c "
                                         "JOIN entradas e ON e.entrada_id = c.entrada_id WHERE e.historico_id = 25")
                      .toString(),
                  QString("%1,%2").arg(kDup1).arg(kCh2));
        for (const Lancamento& x : l) {
            EXPECT_EQ(x.conta, conta);
            EXPECT_EQ(x.data, QDate(2026, 3, 9));
        }
        EXPECT_EQ(db::escalar(strConn(), "SELECT vencimento FROM entradas WHERE historico_id = 25").toDate(),
                  relogio_.hoje());
        for (qint64 id : {kDup1, kCh2}) {
            EXPECT_EQ(titulo(id).baixado, 1) << id;
            // Repurchase is marked only for a settlement into the closing account.
            EXPECT_EQ(titulo(id).recompra, conta == kContaFechamento ? 1 : 0) << id;
        }
        // Cancel at the discount question keeps the title exactly as it was, kind included.
        EXPECT_EQ(titulo(kNf3).baixado, 0);
        EXPECT_EQ(titulo(kNf3).tipo, 0);
        // The log, in the order of the writes.
        const QStringList log = textosLogGeral(strConn());
        // The bare prefix comes first, then the steps of each title in list order. 6, 7 and 2 are
        // the logged answers Yes, No and Cancel to the three discount questions. After the 6 come
        // the discount entry and its line, then the title's update; after the 2 there is no
        // update. The summary entry and its two lines close the log. DUP-6 leaves no row.
        const QStringList inicio{"", "6", "INSERT INTO entradas", "INSERT INTO caixa_nova",
                                 "UPDATE digitacao SET data_tr = '2026-03-09', tipo_baixa = '1'", "7",
                                 "UPDATE digitacao SET data_tr", "2", "INSERT INTO entradas", "INSERT INTO caixa_nova",
                                 "INSERT INTO caixa_nova"};
        // Has to be fatal, because the loop below uses the log's index on the expected list.
        ASSERT_EQ(log.size(), inicio.size()) << log.join("\n").toStdString();
        // The log keeps apostrophes as asterisks.
        auto noLog = [](QString t) { return kPrefixo + t.replace('\'', '*'); };
        for (int i = 0; i < log.size(); ++i) EXPECT_TRUE(log[i].startsWith(noLog(inicio[i]))) << log[i].toStdString();
        EXPECT_EQ(log[0], kPrefixo);
        // The others are compared by their beginning; this one is compared whole, to fix the
        // column order, the quoting and the ids.
        EXPECT_EQ(log[4], noLog(QString("UPDATE digitacao SET data_tr = '2026-03-09', tipo_baixa = '1', baixa = "
                                             "'2026-03-09', conta_id = '%1', baixado = '1' WHERE digitacao_id = %2")
                                         .arg(conta)
                                         .arg(kDup1)));
    }
}

// With one title settled, the summary's observation is "BAIXA", the title and the first 20
// characters of the drawee, here "SACADO COM UM NOME B". The apostrophe in the title must come
// through the SQL unchanged. When the only title is cancelled the run still ends as Baixada, but
// posts nothing.
TEST_F(BaixaTitulosTest, UmaLinhaETodosCancelados) {
    const QString sacado = "SACADO COM UM NOME BEM COMPRIDO LTDA";
    const struct {
        bool cancela;
        double total;
        int baixado;
    } casos[] = {{false, 80, 1}, {true, 0, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cancela);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        reabre(kGrande9);
        // A discount of 0 raises no question, so the first case needs a single answer and the
        // second needs two.
        executa("UPDATE digitacao SET desconto = ? WHERE digitacao_id = ?", {c.cancela ? 3 : 0, kGrande9});
        // An answer left over from the previous case would be taken by the first question of this
        // one.
        prompter_.respostas.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        if (c.cancela) prompter_.respostas.enqueue(Resposta::Cancel);
        // The pointer from toUtf8() belongs to a temporary that lives until the end of this whole
        // statement, and linha() turns the text into a QString before then.
        const ResultadoBaixaTitulos r = BaixaMarcados(
            pedido({linha(kGrande9, "D'ÁVILA-9", 80, true, "0", "Não", "Não", sacado.toUtf8().constData())},
                   kContaBB),
            mora_);
        ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);
        const QList<Lancamento> l = lancamentos();
        // Cancelled at its discount: nothing settled, nothing posted.
        ASSERT_EQ(l.size(), c.cancela ? 0 : 1);
        if (!c.cancela) {
            EXPECT_DOUBLE_EQ(l[0].linha, c.total);
            EXPECT_EQ(l[0].observacao, "BAIXA D'ÁVILA-9 " + sacado.left(20));
        }
        EXPECT_EQ(titulo(kGrande9).baixado, c.baixado);
        EXPECT_EQ(titulo(kGrande9).tipo, c.baixado ? 2 : 0);
    }
}

// Makes the database refuse a write at two different points. The first trigger rejects the update
// of title 102; the second lets other postings through and rejects the cash lines of the summary,
// when the titles have already been updated. In both cases nothing may remain: no settled title,
// no entry, no line.
TEST_F(BaixaTitulosTest, FalhaDesfazTudo) {
    const struct {
        const char* gatilho;
    } casos[] = {
        {"CREATE TRIGGER recusa_linha BEFORE UPDATE ON digitacao FOR EACH ROW BEGIN IF NEW.digitacao_id = 102 "
         "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'titulo bloqueado'; END IF; END"},
        {"CREATE TRIGGER recusa_linha BEFORE INSERT ON caixa_nova FOR EACH ROW BEGIN IF (SELECT historico_id FROM "
         "entradas WHERE entrada_id = NEW.entrada_id) = 25 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
         "'resumo recusado'; END IF; END"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gatilho);
        // Both cases create a trigger of the same name, so the first must go before the second can
        // be created. The titles are not reopened between cases, as the rollback has to have left
        // them open.
        executa("DROP TRIGGER IF EXISTS recusa_linha");
        executa(c.gatilho);
        // Gives the run a discount to post as well, so that the rollback has more than the summary
        // to undo.
        executa("UPDATE digitacao SET desconto = 4 WHERE digitacao_id = ?", {kDup1});
        prompter_.mensagens.clear();
        prompter_.respostas.append({Resposta::Yes, Resposta::Yes});
        // The user asks for late interest, yet the result must carry no follow-up when the
        // settlement was undone.
        respostasMora_.enqueue("S");
        const ResultadoBaixaTitulos r =
            BaixaMarcados(pedido({linha(kDup1, "DUP-1", 1500, true, "-2"), linha(kCh2, "CH-2", 300)}, kContaCaixa),
                          mora_);
        EXPECT_EQ(r.fim, FimBaixaTitulos::Erro);
        EXPECT_TRUE(r.mora.isEmpty());
        // Needed before last(), which must not be called on an empty list.
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens.last().titulo, "Erro");
        EXPECT_EQ(prompter_.mensagens.last().icone, Icone::Critico);
        for (qint64 id : {kDup1, kCh2}) {
            EXPECT_EQ(titulo(id).baixado, 0) << id;
            EXPECT_EQ(titulo(id).recompra, 0) << id;
        }
        EXPECT_EQ(contagem("entradas"), 0);
        EXPECT_EQ(contagem("caixa_nova"), 0);
    }
}

// Checks which window each follow-up opens and what it is given. cargoCliente false leads to
// frm_mora with the title, the account and the date; true leads to frm_acertos with the title and
// then the client.
TEST_F(BaixaTitulosTest, AbreJanelasDeMora) {
    QStringList chamadas;
    QObject mora, acertos;
    // Replaces the display of windows with a recorder, so the order of loading and showing ends up
    // in a single list.
    exibeJanela() = [&](QObject* w, bool modal) {
        chamadas << QString("exibe %1 %2").arg(w == &mora ? "frm_mora" : "frm_acertos").arg(modal);
    };
    ResultadoBaixaTitulos r;
    r.fim = FimBaixaTitulos::Baixada;
    r.conta_id = kContaBB;
    r.dataBaixa = QDate(2026, 3, 9);
    // One late-interest window and two adjustment proposals; two are needed to show that the
    // second is not loaded until the first has been shown.
    r.mora = {{kDup1, false}, {kGrande9, true}, {kCh2, true}};
    AbreMoraDaBaixa(r);
    EXPECT_TRUE(chamadas.isEmpty()) << "nothing registered, nothing opened";
    auto registra = [&](const QString& alvo) {
        // alvo is captured by value because the reference parameter is gone when the target is
        // called later, while chamadas outlives those calls.
        RegistroAlvos::registrar(alvo, [&chamadas, alvo](const QVariantList& a) {
            QStringList s;
            for (const QVariant& v : a) s << v.toString();
            chamadas << alvo + " " + s.join(",");
        });
    };
    registra("frm_mora.Carregadoc");
    registra("frm_acertos.Carregadoc");
    registra("frm_acertos.CarregaAcertos");
    // The window factories return the local objects, which lets the recorder tell the two windows
    // apart by address.
    RegistroAlvos::registrarJanela("frm_mora", [&] { return &mora; });
    RegistroAlvos::registrarJanela("frm_acertos", [&] { return &acertos; });
    AbreMoraDaBaixa(r);
    // Each adjustment proposal is loaded whole and shown modally before the next one.
    EXPECT_EQ(chamadas, (QStringList{QString("frm_mora.Carregadoc %1,%2,2026-03-09").arg(kDup1).arg(kContaBB),
                                     "exibe frm_mora 1", QString("frm_acertos.Carregadoc %1").arg(kGrande9),
                                     QString("frm_acertos.CarregaAcertos %1").arg(kCliGrande), "exibe frm_acertos 1",
                                     QString("frm_acertos.Carregadoc %1").arg(kCh2),
                                     QString("frm_acertos.CarregaAcertos %1").arg(2), "exibe frm_acertos 1"}));
}

// Titles settled or deleted by another workstation after the list was filled are left
// alone and named; a run left with nothing for that reason posts no summary.
TEST_F(BaixaTitulosTest, TitulosDeOutraEstacao) {
    // The third case separates two reasons for a title not being settled: CH-2 was cancelled by
    // this user and is not named, while DUP-1 was settled elsewhere and is.
    const struct {
        const char* caso;
        const char* muda;  // what the other workstation did to DUP-1 and CH-2
        bool cancelaCh2;
        int resumos;
        int linhas;  // of the summary, one per settled title
        const char* mensagem;
    } casos[] = {
        {"both settled elsewhere", "baixado = 1", false, 0, 0, "DUP-1, CH-2"},
        {"both deleted", "excluido = 1", false, 0, 0, "DUP-1, CH-2"},
        {"one cancelled, one settled elsewhere", "baixado = 1", true, 0, 0, "DUP-1"},
        {"untouched", nullptr, false, 1, 2, nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        for (qint64 id : {kDup1, kCh2}) {
            reabre(id);
            // Protested, as the list shows them.
            executa("UPDATE digitacao SET excluido = 0, protesto = 1 WHERE digitacao_id = ?", {id});
        }
        // The discount exists only to raise the question that is then answered with Cancel.
        if (c.cancelaCh2) executa("UPDATE digitacao SET desconto = 2 WHERE digitacao_id = ?", {kCh2});
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        if (c.cancelaCh2) prompter_.respostas.enqueue(Resposta::Cancel);
        // The questions are answered; then the other workstation acts before the writes.
        PerguntaMoraBaixa outra = [&](const QString&) {
            // The rows are one day overdue so that the late-interest question is asked, which
            // gives a point between the answers and the writes. It can run once per title;
            // repeating the same update changes nothing. The cancelled CH-2 is skipped, leaving
            // this user's answer as the only reason it stays open.
            if (c.muda)
                for (qint64 id : {kDup1, kCh2})
                    if (!(c.cancelaCh2 && id == kCh2))
                        executa(QStringLiteral("UPDATE digitacao SET ") + c.muda + " WHERE digitacao_id = ?", {id});
            return QString("N");
        };
        const ResultadoBaixaTitulos r = BaixaMarcados(
            pedido({linha(kDup1, "DUP-1", 1500, true, "-1", "Sim"), linha(kCh2, "CH-2", 300, true, "-1", "Sim")}),
            outra);
        ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas WHERE historico_id = 25").toInt(), c.resumos);
        // Counts the table itself, so a line without a summary would also be noticed.
        EXPECT_EQ(contagem("caixa_nova"), c.linhas);
        const QString ultima = prompter_.mensagens.isEmpty() ? QString() : prompter_.mensagens.last().texto;
        if (c.mensagem)
            EXPECT_EQ(ultima, "Títulos já baixados ou excluídos em outra estação: " + QString::fromUtf8(c.mensagem));
        else
            EXPECT_FALSE(ultima.startsWith("Títulos já baixados"));
        // What the other workstation did stays as it left it: not settled here.
        EXPECT_EQ(titulo(kDup1).tipo, c.muda ? 0 : 7);
    }
}

// The list was loaded with DUP-1 overdue, neither extended nor protested, and the
// questions answered from it; another workstation then extended or protested the title,
// before the click or while the questions were on screen. The locked row decides: the
// title is left out and named, the rest of the run goes on. Settled from the list, it
// would have been an overdue settlement (kind 9) counted in the drawee's risk.
TEST_F(BaixaTitulosTest, ListaAntigaDeTituloProrrogadoOuProtestado) {
    using Acao = std::function<void()>;
    // Uses the program's own routine rather than a plain UPDATE, so the row changes as a real
    // extension would change it: the due date goes from 07/03 to 17/03. The action returns void
    // because ASSERT_TRUE needs that.
    const Acao prorroga = [] {
        ASSERT_TRUE(GravaProrrogacao(strConn(), {kDup1, QDate(2026, 3, 7), QDate(2026, 3, 17), "outra"}));
    };
    const Acao protesta = [] { GravaProtesto(strConn(), kDup1, {QDate(2026, 3, 9), "1º OFÍCIO", QString()}); };
    const struct {
        const char* caso;
        Acao acao;
        bool durante;  // while the questions are answered, else before the click
    } casos[] = {
        {"extended before", prorroga, false},
        {"extended meanwhile", prorroga, true},
        {"protested before", protesta, false},
        {"protested meanwhile", protesta, true},
        {"untouched", nullptr, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        // Extensions and protests recorded by the previous case are removed, and the title's own
        // marks and due date are reset further down, since reabre() leaves them alone.
        executa("DELETE FROM prorrogacoes");
        executa("DELETE FROM protestos");
        for (qint64 id : {kDup1, kCh2}) reabre(id);
        executa("UPDATE digitacao SET vencimento = '2026-03-07', prorrogado = 0, protesto = 0 WHERE digitacao_id = ?",
                {kDup1});
        // The row as it was when the list was loaded: overdue, with the old due date and without
        // extension or protest. It is not refreshed after the other workstation acts, which is the
        // point of the test.
        LinhaBaixaTitulos dup = linha(kDup1, "DUP-1", 1500, true, "-3");
        dup.vencimento = "07/03/2026";
        LinhaBaixaTitulos ch = linha(kCh2, "CH-2", 300);
        ch.vencimento = "10/04/2026";
        EstacaoTeste outra;
        if (c.acao && !c.durante) outra.executa(c.acao);
        prompter_.mensagens.clear();
        prompter_.respostas.append({Resposta::Yes, Resposta::Yes});  // all selected; "Baixa Vencido"
        // Only DUP-1 is overdue, so the question is asked once and the action runs once.
        const PerguntaMoraBaixa mora = [&](const QString&) {
            if (c.acao && c.durante) outra.executa(c.acao);
            return QString("N");
        };
        const ResultadoBaixaTitulos r = BaixaMarcados(pedido({dup, ch}), mora);
        ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);
        const Titulo t = titulo(kDup1);
        EXPECT_EQ(titulo(kCh2).baixado, 1);
        // Kind 1 although CH-2 may be the only title settled: the list still has two rows, and its
        // size decides.
        EXPECT_EQ(titulo(kCh2).tipo, 1);
        const QList<Lancamento> l = lancamentos();
        // With nobody else acting, the list is still right: DUP-1 is settled as overdue and the
        // total is 1500 + 300 = 1800.
        if (!c.acao) {
            EXPECT_EQ(t.baixado, 1);
            EXPECT_EQ(t.tipo, 9);
            EXPECT_EQ(t.vencido, 1);
            EXPECT_EQ(r.total, Moeda::deDouble(1800));
            EXPECT_FALSE(prompter_.mensagens.last().texto.startsWith("Títulos com prorrogação"));
            continue;
        }
        EXPECT_EQ(t.baixado, 0);
        EXPECT_EQ(t.tipo, 0);
        EXPECT_EQ(t.vencido, 0);
        // The title left out must not count in the total either, or the summary would not match
        // its single line of 300.
        EXPECT_EQ(r.total, Moeda::deDouble(300));
        ASSERT_EQ(l.size(), 1);
        EXPECT_DOUBLE_EQ(l[0].linha, 300);
        EXPECT_EQ(l[0].digitacao_id.toLongLong(), 0);
        EXPECT_EQ(prompter_.mensagens.last().texto,
                  "Títulos com prorrogação, protesto ou vencimento alterado em outra estação, não baixados: DUP-1");
        EXPECT_EQ(prompter_.mensagens.last().icone, Icone::Exclamacao);
    }
}

// A due date moved since the list was loaded leaves the title out as well; a list row
// without a due date is compared by its extension and protest alone.
TEST_F(BaixaTitulosTest, VencimentoAlteradoDesdeALista) {
    // The stored due date is 10/04/2026. The same date settles the title, one day earlier leaves
    // it out, and an empty text skips the comparison.
    const struct {
        const char* vencimentoLista;
        int baixado;
    } casos[] = {{"10/04/2026", 1}, {"09/04/2026", 0}, {"", 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.vencimentoLista);
        reabre(kCh2);
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Yes);
        LinhaBaixaTitulos ch = linha(kCh2, "CH-2", 300);
        ch.vencimento = c.vencimentoLista;
        ASSERT_EQ(BaixaMarcados(pedido({ch}), mora_).fim, FimBaixaTitulos::Baixada);
        EXPECT_EQ(titulo(kCh2).baixado, c.baixado);
        // The warning appears exactly when the title was left out; otherwise the last message is
        // the question about the selected titles.
        EXPECT_EQ(prompter_.mensagens.last().texto.startsWith(kTitulosSituacaoAlterada), c.baixado == 0);
    }
}

// A long list is locked, settled and posted 999 titles to a statement, not one
// statement per title (counted by the server on this connection), with the rows the
// title-by-title writes gave: each title settled into account 1 and marked repurchased,
// one summary entry and a line per title naming it.
TEST_F(BaixaTitulosTest, MilTitulosPorInstrucao) {
    // At 999 titles to a statement, 2500 make three batches of 999, 999 and 502, so a full batch,
    // a second full one and a partial last one are all covered.
    constexpr int kTitulos = 2500;
    // The sequence table creates the titles in one statement, with ids from 500001 to 502500 and
    // values that go from 10 to 16 in turn.
    executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, vencimento, "
            "conta_id, fechado, baixado, excluido) SELECT 500000 + seq, 10, 2, ?, 2, CONCAT('L-', seq), 10 + seq % 7, "
            "'2026-04-10', 0, 1, 0, 0 FROM seq_1_to_2500",
            {kSacado1});
    QList<LinhaBaixaTitulos> linhas;
    double total = 0;
    for (int k = 1; k <= kTitulos; ++k) {
        // The same formula as in the INSERT, so the list agrees with the stored values: k = 6
        // gives 16 and k = 7 gives 10. Whole amounts keep the sum in double exact.
        const double v = 10 + k % 7;
        LinhaBaixaTitulos l = linha(500000 + k, "", v);
        l.titulo = QStringLiteral("L-%1").arg(k);
        // Must equal the stored due date, or the settlement would take the title as changed and
        // leave it out.
        l.vencimento = "10/04/2026";
        linhas << l;
        total += v;
    }
    prompter_.mensagens.clear();
    // Three confirmations for a list of more than 40 rows, then the question about the selected
    // titles.
    prompter_.respostas.append({Resposta::Yes, Resposta::Yes, Resposta::Yes, Resposta::Yes});
    // Reads the server's count of statements for this session. The reading is itself a statement
    // and is included in the count.
    const auto perguntas = [] {
        return db::escalar(strConn(), "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS WHERE "
                                      "VARIABLE_NAME = 'QUESTIONS'")
            .toLongLong();
    };
    const qint64 antes = perguntas();
    const ResultadoBaixaTitulos r = BaixaMarcados(pedido(linhas, kContaCaixa), mora_);
    // The second reading has counted itself, so one is taken off to leave just the statements of
    // the settlement.
    const qint64 instrucoes = perguntas() - antes - 1;
    ASSERT_EQ(r.fim, FimBaixaTitulos::Baixada);
    EXPECT_EQ(r.total, Moeda::deDouble(total));
    // Three reads of the discounts, three locking reads, three updates, the entry, its key,
    // three inserts of lines, a dozen of the log, the transaction's own: a few dozen at
    // most, where a statement per title would send thousands.
    EXPECT_LT(instrucoes, 60);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM digitacao WHERE digitacao_id > 500000 AND baixado = 1 AND "
                                     "tipo_baixa = 1 AND recompra = 1 AND conta_id = 1 AND baixa = '2026-03-09'")
                  .toInt(),
              kTitulos);
    const QList<Lancamento> l = lancamentos();
    ASSERT_EQ(l.size(), kTitulos);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(DISTINCT entrada_id) FROM caixa_nova").toInt(), 1);
    // Negative because the titles are settled into the closing account; the lines together must
    // give the whole total.
    EXPECT_DOUBLE_EQ(db::escalar(strConn(), "SELECT SUM(valor) FROM caixa_nova").toDouble(), -total);
    // Each line names its title, with the title's value, in the list's order.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM caixa_nova c JOIN digitacao d ON d.digitacao_id = "
                                     "c.digitacao_id WHERE c.valor = -d.valor AND c.conta_id = 1")
                  .toInt(),
              kTitulos);
    // Numbers the lines by insertion and looks for one whose title is not at that place in the
    // list: line n must carry id 500000 + n. This would reveal a batch inserted out of order.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM (SELECT digitacao_id, ROW_NUMBER() OVER (ORDER BY "
                                     "caixa_id) AS n FROM caixa_nova) x WHERE digitacao_id <> 500000 + n")
                  .toInt(),
              0);
    // The log: the prefix, then a statement per title, the entry and a line per title.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM log_geral").toInt(), 1 + kTitulos + 1 + kTitulos);
}

}  // namespace
