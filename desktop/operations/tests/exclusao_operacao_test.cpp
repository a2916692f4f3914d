// Deleting an operation without its window: the deletions, the reversal of a closed
// operation's postings, the refusals, a row deleted meanwhile and a failure that leaves
// everything as it was.
#include "exclusao_operacao.h"

#include "fechamento.h"
#include "lancamentos.h"
#include "operacao_teste.h"
#include "resumo_operacao.h"
#include "senha.h"

#include <QSqlRecord>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Runs ExcluiOperacao on a database that prepara rebuilds: operation 600 is the one deleted and
// 601 the bystander whose rows must survive. prepara posts through the ledger functions what a
// close would leave, keeps the resulting row count in lancadas_ and loads resumo_, which exclui
// then uses, so prepara has to come first. Each test queues a password and an answer in prompter_,
// deletes, and compares row counts, globals and messages with that starting point. Successful
// deletions are further checked posting by posting, since the reversal adds rows to the ledger and
// removes none.
constexpr qint64 kOp = 600;
constexpr qint64 kOutraOp = 601;
// Compared for equality with the stored data_computer and data_comp, so these tests need the
// database clock standing at 10:30 on dataServidor().
const QDateTime kAgoraServidor(dataServidor(), QTime(10, 30));

class ExclusaoOperacaoTest : public OperacaoBanco {
protected:
    void SetUp() override {
        OperacaoBanco::SetUp();
        // A fatal assertion in the base SetUp only returns from that function; without this check
        // the fixture would carry on with no database ready.
        if (HasFatalFailure()) return;
        // The tests type "segredo" when the password is to be accepted. The variable is global, so
        // TearDown clears it again.
        SenhaSuperv = HashSenha(QStringLiteral("segredo"));
    }
    void TearDown() override {
        SenhaSuperv.clear();
        OperacaoBanco::TearDown();
    }

    // The operation to delete (two titles, two worksheet rows) beside one that must stay;
    // a closed one holds the net value the close stored. Gives its worksheet id.
    qint64 prepara(int situacao, double acertos, double liquido = 1000) {
        // Emptied on every call because a test may call this once per case: the fixed ids 600 and
        // 601 can then be inserted again and the ledger counts start from zero.
        for (const char* t : {"operacao", "planilhas", "planilha_detalhada", "digitacao", "entradas", "caixa_nova",
                              "acertos"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const qint64 op : {kOp, kOutraOp}) {
            operacaoComPlanilha(op, situacao, "subtot_reemb", {acertos});
            const qint64 planilha = valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong();
            // s gives the row its sequence, due date and value: title 1 falls due after 30 days
            // for 1000, title 2 after 60 days for 2000. Operation 600 so owns 1 + 2 + 1 + 2 = 6
            // rows and 601 owns 4, the totals linhasDaOperacao is checked against.
            for (int s = 1; s <= (op == kOp ? 2 : 1); ++s) {
                db::executar(strConn(), "INSERT INTO planilha_detalhada (planilha_id, sequecial) VALUES (?, ?)",
                             {planilha, s});
                titulo(op, baseOperacao().addDays(30 * s), 1000.0 * s);
            }
        }
        if (situacao != 0) {
            // With no WHERE, both operations get the stored net value, in step with the loop below
            // that posts for both.
            db::executar(strConn(), "UPDATE operacao SET liquido = ?", {liquido});
            // What the close posted for each.
            for (const qint64 op : {kOp, kOutraOp}) {
                LancaNoCaixa(1, op, Moeda::deDouble(liquido), baseOperacao(), QString());
                // The adjustment goes to the ledger with its sign turned: 150 on the worksheet is
                // posted as -150. Zero posts no row, so there is none to reverse either.
                if (acertos != 0)
                    LancaAcerto(kClienteBeta, -Moeda::deDouble(acertos), baseOperacao(), op,
                                QStringLiteral("(AUTO) ACERTO NA OP: ") + QString::number(op), 15);
            }
        }
        lancadas_ = livro();
        // Loaded only now, so that the summary sees the situation and net value written above.
        resumo_ = std::make_unique<ResumoOperacao>();
        // Not ASSERT: GoogleTest's fatal assertions return void, which a function returning a
        // value cannot do.
        EXPECT_TRUE(resumo_->CarregaPlanilha(kOp));
        prompter_.mensagens.clear();
        // Callers must keep this id, because once the operacao row is deleted nothing leads from
        // the operation to its worksheet rows.
        return valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {kOp}).toLongLong();
    }
    ResultadoExclusao exclui() {
        return ExcluiOperacao(*resumo_, [this](qint64 id) { abertos_ << id; });
    }
    static qint64 linhasDaOperacao(qint64 op, qint64 planilha) {
        // The worksheet id is a separate parameter so that leftovers can be counted even when the
        // operacao row is gone.
        return valor("SELECT (SELECT COUNT(*) FROM operacao WHERE operacao_id = ?) + "
                     "(SELECT COUNT(*) FROM digitacao WHERE operacao_id = ?) + "
                     "(SELECT COUNT(*) FROM planilhas WHERE planilha_id = ?) + "
                     "(SELECT COUNT(*) FROM planilha_detalhada WHERE planilha_id = ?)",
                     {op, op, planilha, planilha})
            .toLongLong();
    }
    static qint64 planilhaDe(qint64 op) {
        return valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {op}).toLongLong();
    }
    // When no row matches, the record is empty and its numeric fields read as 0, so callers check
    // a count or an id as well as the values.
    static QSqlRecord linha(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = db::executar(strConn(), sql, v);
        return q.next() ? q.record() : QSqlRecord();
    }

    static qint64 livro() { return conta("entradas") + conta("caixa_nova") + conta("acertos"); }

    std::unique_ptr<ResumoOperacao> resumo_;
    QList<qint64> abertos_;  // clients made current again
    qint64 lancadas_ = 0;    // ledger rows after prepara
};

TEST_F(ExclusaoOperacaoTest, ExcluiEEstornaOQueOFechamentoLancou) {
    const struct {
        const char* nome;
        int situacao;
        double acertos;      // the worksheet's subtot_reemb, shown in "Acertos"
        qint64 cliente;      // IDR_CLIENTE
        bool estornaLiquido;
        // Same sign as the worksheet's subtotal, thus the opposite of what was posted; nullopt
        // where no reversal row is expected, as in the open operation, which has 150 on its
        // worksheet but no postings.
        std::optional<double> acerto;  // the acertos row's valor
    } casos[] = {
        {"aberta", 0, 150, kClienteBeta, false, std::nullopt},
        {"fechada sem acertos", 1, 0, kClienteBeta, true, std::nullopt},
        {"fechada, acertos 150", 1, 150, kClienteBeta, true, 150},
        {"fechada, acertos -150, nenhum cliente", 1, -150, 0, true, -150},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 planilha = prepara(c.situacao, c.acertos);
        const qint64 outra = planilhaDe(kOutraOp);
        // The last case has no current client, yet its adjustment must still be reversed for
        // kClienteBeta: the client of the posting does not depend on this global.
        IDR_CLIENTE = c.cliente;
        // prepara leaves this list alone, so the previous case's client would still be in it.
        abertos_.clear();
        prompter_.entradas.enqueue(QStringLiteral("segredo"));
        prompter_.respostas.enqueue(Resposta::Yes);

        ASSERT_EQ(exclui(), ResultadoExclusao::Excluida);

        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja Excluir esta operação");
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Excluir Operação");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Nenhum);
        EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
        EXPECT_EQ(linhasDaOperacao(kOp, planilha), 0);
        EXPECT_EQ(linhasDaOperacao(kOutraOp, outra), 4);  // its row, title, worksheet and worksheet row
        // A completed deletion leaves the deleted operation's worksheet id here; the refusals
        // below must leave the value they found.
        EXPECT_EQ(IDR_PLANILHA, planilha);
        // As vectors: Qt's comparison of two empty lists hands memcmp a null pointer.
        EXPECT_EQ(std::vector<qint64>(abertos_.begin(), abertos_.end()),
                  c.cliente > 0 ? std::vector<qint64>{c.cliente} : std::vector<qint64>{});
        EXPECT_TRUE(textosLog().isEmpty());

        // Reversing the net value adds one entradas and one caixa_nova row, reversing the
        // adjustment one acertos row: three more for a closed operation with 150, none for an open
        // one.
        ASSERT_EQ(livro(), lancadas_ + (c.estornaLiquido ? 2 : 0) + (c.acerto ? 1 : 0));
        // Code 28 sets the reversal apart from the posting made with code 1. Exactly one is
        // required before its fields are read.
        ASSERT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id = 28").toInt(), c.estornaLiquido ? 1 : 0);
        if (c.estornaLiquido) {
            const QSqlRecord e = linha("SELECT * FROM entradas WHERE historico_id = 28");
            EXPECT_EQ(e.value("historico_id").toInt(), 28);
            EXPECT_EQ(e.value("operacao_id").toLongLong(), kOp);
            EXPECT_DOUBLE_EQ(e.value("valor").toDouble(), -1000);
            EXPECT_EQ(e.value("manual").toInt(), 0);
            EXPECT_EQ(e.value("docto").toString(), "0");
            EXPECT_EQ(e.value("descricao").toString(), "");
            EXPECT_EQ(e.value("conta_id").toInt(), 1);
            // Dated with the operation, not with the day of the deletion.
            EXPECT_EQ(e.value("data_lanc").toDate(), baseOperacao());
            const QSqlRecord k = linha("SELECT * FROM caixa_nova WHERE entrada_id = ?", {e.value("entrada_id")});
            // Also proves that the cash line exists, since an empty record would give 0 here.
            EXPECT_EQ(k.value("entrada_id").toLongLong(), e.value("entrada_id").toLongLong());
            EXPECT_EQ(k.value("credito_id").toInt(), 0);
            EXPECT_EQ(k.value("operacao_id").toLongLong(), kOp);
            EXPECT_DOUBLE_EQ(k.value("valor").toDouble(), -1000);
            EXPECT_EQ(k.value("data_computer").toDateTime(), kAgoraServidor);
            EXPECT_EQ(k.value("conta_id").toInt(), 1);
            // Asked separately because a null would also read as an empty string.
            EXPECT_FALSE(k.value("observacoes").isNull());
            EXPECT_EQ(k.value("observacoes").toString(), "");
            EXPECT_EQ(k.value("data_lanc").toDate(), baseOperacao());
        }
        const QString estorno = QStringLiteral("SELECT * FROM acertos WHERE observacoes LIKE '(AUTO) Exclus%'");
        if (c.acerto) {
            const QSqlRecord a = linha(estorno);
            // For a subtotal of 150 the posted -150 meets a reversal of +150, which is why the sum
            // below is zero.
            EXPECT_DOUBLE_EQ(a.value("valor").toDouble(), *c.acerto);
            EXPECT_EQ(a.value("data_comp").toDateTime(), kAgoraServidor);
            EXPECT_EQ(a.value("data_lanc").toDate(), baseOperacao());
            EXPECT_EQ(a.value("cli_id").toLongLong(), kClienteBeta);
            EXPECT_EQ(a.value("operacao_id").toLongLong(), kOp);
            EXPECT_EQ(a.value("observacoes").toString(), "(AUTO) Exclusão de OP: 600");
            EXPECT_EQ(a.value("historico_id").toInt(), 15);
        }
        // The deleted operation's rows sum to nothing; the other one's are untouched.
        EXPECT_EQ(SomaEntradasOperacao(kOp), Moeda{});
        EXPECT_EQ(SomaCaixaOperacao(kOp), Moeda{});
        EXPECT_EQ(SomaAcertosOperacao(kOp), Moeda{});
        EXPECT_EQ(SomaEntradasOperacao(kOutraOp), c.situacao != 0 ? Moeda::deDouble(1000) : Moeda{});
    }
}

// Closed and then deleted: the cash account and the adjustments ledger are back where
// they were.
TEST_F(ExclusaoOperacaoTest, FecharEExcluirSeAnulam) {
    // Prepared open, so the postings to be reversed come from FechaOperacao itself and not from
    // prepara.
    prepara(0, 150);
    // The close refuses to go on unless these two figures agree as amounts.
    resumo_->modelo().definirTexto(campo::txplanliquido, "R$ 1.000,00");
    resumo_->modelo().definirTexto(campo::tx_liquido, "R$ 1.000,00");
    ASSERT_EQ(resumo_->modelo().texto(campo::txSubtot_reemb), "R$ 150,00");
    prompter_.respostas.enqueue(Resposta::Ok);
    prompter_.respostas.enqueue(Resposta::Yes);
    ASSERT_EQ(FechaOperacao(*resumo_, [] {}), ResultadoFechamento::Fechada);
    ASSERT_EQ(conta("entradas"), 3);

    // Read afresh, so the deletion works on the operation as the close stored it.
    resumo_ = std::make_unique<ResumoOperacao>();
    ASSERT_TRUE(resumo_->CarregaPlanilha(kOp));
    ASSERT_FALSE(resumo_->aberta());
    prompter_.entradas.enqueue(QStringLiteral("segredo"));
    prompter_.respostas.enqueue(Resposta::Yes);
    ASSERT_EQ(exclui(), ResultadoExclusao::Excluida);

    // One reversal for three postings is enough: the close's two adjustment lines, -150 and +150,
    // already cancel in the account, leaving 1000 - 1000.
    EXPECT_EQ(conta("entradas"), 4);
    EXPECT_DOUBLE_EQ(
        valor("SELECT SUM(valor) FROM caixa_nova WHERE conta_id = 1 AND operacao_id = ?", {kOp}).toDouble(), 0);
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM acertos WHERE operacao_id = ?", {kOp}).toDouble(), 0);
}

TEST_F(ExclusaoOperacaoTest, SenhaErradaOuNaoNadaMuda) {
    const struct {
        const char* nome;
        // nullopt stands for a password prompt that was cancelled.
        std::optional<QString> senha;
        Resposta resposta;
        ResultadoExclusao resultado;
        const char* mensagem;
    } casos[] = {
        {"senha errada", QStringLiteral("errada"), Resposta::Yes, ResultadoExclusao::SenhaIncorreta,
         "Senha incorreta, tente novamente"},
        {"senha cancelada", std::nullopt, Resposta::Yes, ResultadoExclusao::SenhaIncorreta,
         "Senha incorreta, tente novamente"},
        {"respondeu Não", QStringLiteral("segredo"), Resposta::No, ResultadoExclusao::NaoConfirmada,
         "Deseja Excluir esta operação"},
    };
    // Prepared once for all the cases: a refusal that changed something would show in the counts
    // of those after it.
    const qint64 planilha = prepara(1, 150);
    IDR_PLANILHA = 77;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        // A refused password ends before the question and leaves its Yes in the queue; the last
        // case would then take that Yes in place of its No and delete the operation.
        prompter_.respostas.clear();
        prompter_.entradas.enqueue(c.senha);
        prompter_.respostas.enqueue(c.resposta);
        EXPECT_EQ(exclui(), c.resultado);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(linhasDaOperacao(kOp, planilha), 6);
        EXPECT_EQ(livro(), lancadas_);
        EXPECT_TRUE(abertos_.isEmpty());
        EXPECT_EQ(IDR_PLANILHA, 77);
    }
}

// Deleted at another workstation after the window loaded it: the reversal goes back too.
TEST_F(ExclusaoOperacaoTest, OperacaoJaExcluida) {
    const qint64 planilha = prepara(1, 150);
    // Only the operacao row goes, behind the loaded summary's back, so five of the six rows remain
    // to be counted.
    db::executar(strConn(), "DELETE FROM operacao WHERE operacao_id = ?", {kOp});
    IDR_PLANILHA = 77;
    prompter_.entradas.enqueue(QStringLiteral("segredo"));
    prompter_.respostas.enqueue(Resposta::Yes);
    EXPECT_EQ(exclui(), ResultadoExclusao::NaoEncontrada);
    // The question comes first and the notice second: the missing row is noticed only after the
    // user has confirmed.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Operação não encontrada ou excluída!");
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Ilustre Usuário");
    EXPECT_EQ(prompter_.mensagens[1].icone, Icone::Informacao);
    EXPECT_EQ(livro(), lancadas_);
    // Its titles and worksheet are left alone.
    EXPECT_EQ(linhasDaOperacao(kOp, planilha), 5);
    EXPECT_EQ(IDR_PLANILHA, 77);
    EXPECT_TRUE(abertos_.isEmpty());
}

// The last statement refused: the reversal and the earlier deletions go back.
TEST_F(ExclusaoOperacaoTest, FalhaDesfazTudo) {
    const qint64 planilha = prepara(1, 150);
    ResultadoExclusao r;
    {
        // Refuses the deletion only inside this block, so the result is kept in a variable
        // declared outside and the tables are read after the refusal has ended.
        Recusa recusa(strConn(), "planilha_detalhada", "DELETE");
        prompter_.entradas.enqueue(QStringLiteral("segredo"));
        prompter_.respostas.enqueue(Resposta::Yes);
        r = exclui();
    }
    EXPECT_EQ(r, ResultadoExclusao::Erro);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_TRUE(prompter_.mensagens[1].texto.contains("planilha_detalhada recusada"));
    EXPECT_EQ(prompter_.mensagens[1].titulo, "Erro");
    // All six rows are back, including those whose own deletion had been accepted.
    EXPECT_EQ(linhasDaOperacao(kOp, planilha), 6);
    EXPECT_EQ(livro(), lancadas_);
    EXPECT_TRUE(abertos_.isEmpty());
}

}  // namespace
