// Close, reopen and delete against the ledger, from one window or from two
// workstations with windows loaded before the other's change: the cash account and the
// adjustments ledger always hold what the operation says now, and a stale or repeated
// action writes nothing.
#include "estacao_teste.h"
#include "livro_caixa.h"
#include "livro_versao3.h"
#include "teste_livro.h"

#include <QSqlRecord>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kOpLivro = 700;
constexpr qint64 kOutraOpLivro = 701;

class LivroOperacaoTest : public LivroOperacoes {
protected:
    // Reabrir and Excluir both refuse the closed operation with `recusa`; nothing is written.
    void ReabrirEExcluirRecusam(const char* recusa, qint64 linhasAntes) {
        QString texto;
        EXPECT_FALSE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9), nullptr, &texto));
        EXPECT_EQ(texto, QString::fromUtf8(recusa));
        prompter_.mensagens.clear();
        EXPECT_EQ(exclui(*janela(kOpLivro)), ResultadoExclusao::Recusada);
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens.last().texto, texto);
        EXPECT_EQ(situacao(kOpLivro), 1);
        EXPECT_EQ(linhasDoLivro(), linhasAntes);
    }
    // Each case starts from no operation and an empty ledger.
    static void limpaOperacoes() {
        for (const char* t : {"operacao", "planilhas", "digitacao", "entradas", "caixa_nova", "acertos"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    QStringList textos() const {
        QStringList r;
        for (const MensagemMostrada& x : prompter_.mensagens) r << x.texto;
        return r;
    }
    static QSqlRecord linha(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = db::executar(strConn(), sql, v);
        return q.next() ? q.record() : QSqlRecord();
    }
    // A cheque paid for the operation: its creditos row, a posting and two cash lines,
    // here both on account 2 so that account 1 keeps only the operation's own rows.
    // Gives the credito_id.
    static qint64 pagaOperacao(qint64 op, double v, const QString& numero) {
        db::executar(strConn(),
                     "INSERT INTO creditos (historico_id, emitido_em, data_de, valor, conta_id, favorecido, numero_doc, "
                     "operacao_id) VALUES (20, CURDATE(), ?, ?, 2, 'FULANO ', ?, ?)",
                     {baseOperacao(), v, numero + QStringLiteral(" "), op});
        const qint64 credito = db::ultimoId(strConn());
        NovaEntrada e;
        e.historico_id = 20;
        e.operacao_id = op;
        e.valor = Moeda::deDouble(v);
        e.manual = true;
        e.docto = numero;
        e.conta_id = 2;
        e.data = baseOperacao();
        NovaLinha l;
        l.tipo = TipoLinha::Pagamento;
        l.credito_id = credito;
        l.operacao_id = op;
        l.valor = Moeda::deDouble(-v);
        l.conta_id = 2;
        l.data = baseOperacao();
        GravaLancamento(e, {l, l});
        return credito;
    }
    static QList<qint64> linhasDoPagamento(qint64 credito) {
        QSqlQuery q = db::executar(strConn(), "SELECT caixa_id FROM caixa_nova WHERE credito_id = ? ORDER BY caixa_id",
                                   {credito});
        QList<qint64> r;
        while (q.next()) r << q.value(0).toLongLong();
        return r;
    }
    // A fresh ledger with the operation closed, its one title numbered D-77, and the
    // summary window loaded after the close; null when the close failed.
    std::unique_ptr<ResumoOperacao> fechadaComTituloD77() {
        limpaOperacoes();
        cria(kOpLivro, kClienteBeta, 950, 0);
        db::executar(strConn(), "UPDATE digitacao SET docto = 'D-77'");
        if (fecha(*janela(kOpLivro)) != ResultadoFechamento::Fechada) return nullptr;
        return janela(kOpLivro);
    }
    static Moeda somaConta2() {
        return Moeda{valor("SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM caixa_nova WHERE conta_id = 2")
                         .toLongLong()};
    }
};

// Paid on another workstation after this window loaded the closed operation: the
// deletion is refused, naming the payment, while any of its cash lines is not reversed
// (one of them reversed alone, as an earlier program did); once the cash book has reversed
// the payment, the deletion goes through.
TEST_F(LivroOperacaoTest, ExcluirRecusaPagamentoNaoEstornado) {
    cria(kOpLivro, kClienteBeta, 950, 150);
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    auto w = janela(kOpLivro);
    EstacaoTeste b;
    const qint64 credito = b.executa([] { return pagaOperacao(kOpLivro, 950, QStringLiteral("55")); });
    const QList<qint64> linhas = linhasDoPagamento(credito);
    ASSERT_EQ(linhas.size(), 2);
    const QString esperado = kMsgExclusaoComPagamentos + QStringLiteral("\nNº 55 de 02/03/2026, R$ 950,00, FULANO");
    EXPECT_EQ(kMsgExclusaoComPagamentos,
              QString::fromUtf8("Esta operação tem pagamentos que não foram estornados. Estorne o pagamento no livro "
                                "caixa antes de excluir a operação:"));
    const qint64 antes = linhasDoLivro();
    for (int passo = 0; passo < 3; ++passo) {
        SCOPED_TRACE(passo);
        // The third try follows the reversal of one of its two lines: still refused.
        if (passo == 2) b.executa([&] { EstornaLinha(linhas[0]); });
        prompter_.mensagens.clear();
        EXPECT_EQ(exclui(*w), ResultadoExclusao::Recusada);
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens.last().texto, esperado);
        EXPECT_EQ(prompter_.mensagens.last().icone, Icone::Exclamacao);
        EXPECT_EQ(situacao(kOpLivro), 1);
        EXPECT_EQ(conta("digitacao"), 1);
        EXPECT_EQ(linhasDoLivro(), antes + (passo == 2 ? 2 : 0));
        EXPECT_TRUE(confere(kOpLivro));
    }
    b.executa([&] { EstornaLinhaCaixa(linhas[1]); });
    EXPECT_EQ(exclui(*w), ResultadoExclusao::Excluida);
    EXPECT_EQ(situacao(kOpLivro), -1);
    EXPECT_TRUE(confere(kOpLivro));
    EXPECT_EQ(somaConta2(), Moeda{});
    EXPECT_EQ(saldoCliente(kClienteBeta), Moeda{});
}

// A title of the operation settled, repurchased or substituted on another workstation
// after this window loaded it: the deletion is refused, naming the title, and the title
// and its postings stay; with the title open again the deletion goes through.
TEST_F(LivroOperacaoTest, ExcluirRecusaTituloBaixado) {
    const struct {
        const char* estado;
        const char* marca;
        const char* nome;
    } casos[] = {
        {"baixado", "baixado = 1", "baixado"},
        {"recomprado", "baixado = 1, recompra = 1", "recomprado"},
        {"substituído", "baixado = 1, substituido = 1", "substituído"},
        {"recomprado em parte", "baixado = 1, recompra = 1, substituido_parcialmente = 1", "recomprado"},
    };
    EXPECT_EQ(kMsgExclusaoComTitulosBaixados,
              QString::fromUtf8("Esta operação tem títulos baixados, recomprados ou substituídos. Estorne-os antes de "
                                "excluir a operação:"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.estado);
        auto w = fechadaComTituloD77();
        ASSERT_TRUE(w);
        EstacaoTeste b;
        b.executa([&] {
            db::executar(strConn(), QStringLiteral("UPDATE digitacao SET ") + QLatin1String(c.marca));
        });
        const qint64 antes = linhasDoLivro();
        for (int vez = 0; vez < 2; ++vez) {
            prompter_.mensagens.clear();
            EXPECT_EQ(exclui(*w), ResultadoExclusao::Recusada);
            ASSERT_FALSE(prompter_.mensagens.isEmpty());
            EXPECT_EQ(prompter_.mensagens.last().texto,
                      kMsgExclusaoComTitulosBaixados + QStringLiteral("\nD-77 (") + QString::fromUtf8(c.nome) +
                          QStringLiteral(")"));
            EXPECT_EQ(situacao(kOpLivro), 1);
            EXPECT_EQ(conta("digitacao"), 1);
            EXPECT_EQ(linhasDoLivro(), antes);
            EXPECT_TRUE(confere(kOpLivro));
        }
        // Reversed on the other workstation: open again, it goes with the operation.
        b.executa([] {
            db::executar(strConn(), "UPDATE digitacao SET baixado = 0, recompra = 0, substituido = 0, "
                                    "substituido_parcialmente = 0");
        });
        EXPECT_EQ(exclui(*w), ResultadoExclusao::Excluida);
        EXPECT_EQ(conta("digitacao"), 0);
        EXPECT_TRUE(confere(kOpLivro));
    }
}

// A title repurchased, or settled into account 1, and reversed since is open again though
// its `recompra` mark stays: the deletion goes through; while it stands it is refused.
TEST_F(LivroOperacaoTest, ExcluirAceitaRecompraEstornada) {
    const struct {
        const char* caso;
        const char* acao;  // what the repurchase or settlement leaves on the title
    } casos[] = {
        {"repurchased", "baixado = 1, recompra = 1, tipo_baixa = 3, conta_id = 2, baixa = '2026-03-05'"},
        {"settled into account 1", "baixado = 1, recompra = 1, tipo_baixa = 1, conta_id = 1, baixa = '2026-03-05'"},
    };
    // What the reversal writes on the title: `recompra` and the account stay as they were.
    const char* estorno = "data_tr = CURDATE(), baixa_id = 0, baixa = NULL, baixado = 0, tipo_baixa = 0, estorno = 1, "
                          "estorno_data = '2026-03-06'";
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        auto w = fechadaComTituloD77();
        ASSERT_TRUE(w);
        EstacaoTeste b;
        b.executa([&] { db::executar(strConn(), QStringLiteral("UPDATE digitacao SET ") + QLatin1String(c.acao)); });
        prompter_.mensagens.clear();
        EXPECT_EQ(exclui(*w), ResultadoExclusao::Recusada);
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens.last().texto, kMsgExclusaoComTitulosBaixados + QStringLiteral("\nD-77 (recomprado)"));
        b.executa([&] { db::executar(strConn(), QStringLiteral("UPDATE digitacao SET ") + QLatin1String(estorno)); });
        ASSERT_EQ(valor("SELECT recompra FROM digitacao").toInt(), 1);
        prompter_.mensagens.clear();
        EXPECT_EQ(exclui(*w), ResultadoExclusao::Excluida);
        EXPECT_EQ(situacao(kOpLivro), -1);
        EXPECT_EQ(conta("digitacao"), 0);
        EXPECT_TRUE(confere(kOpLivro));
    }
}

// Reopening an operation that was paid: the payment stays with it, untouched, and the
// reopening names it; from a stale window the second reopening writes nothing.
TEST_F(LivroOperacaoTest, ReabrirMantemENomeiaOsPagamentos) {
    cria(kOpLivro, kClienteBeta, 950, 150);
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    const qint64 credito = pagaOperacao(kOpLivro, 950, QStringLiteral("55"));
    const qint64 estornado = pagaOperacao(kOpLivro, 10, QStringLiteral("56"));
    for (qint64 l : linhasDoPagamento(estornado)) EstornaLinhaCaixa(l);
    const Moeda conta2 = somaConta2();
    EstacaoTeste b;
    QList<PagamentoDaOperacao> pagos;
    ASSERT_TRUE(b.executa([&] { return ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9), &pagos); }));
    ASSERT_EQ(pagos.size(), 1);
    EXPECT_EQ(pagos[0].credito_id, credito);
    EXPECT_EQ(DescrevePagamento(pagos[0]), QString::fromUtf8("Nº 55 de 02/03/2026, R$ 950,00, FULANO"));
    EXPECT_EQ(kMsgReabertaComPagamentos,
              QString::fromUtf8("A operação foi reaberta. Estes pagamentos já feitos continuam ligados a ela:"));
    QList<PagamentoDaOperacao> deNovo;
    EXPECT_FALSE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9), &deNovo));
    EXPECT_TRUE(deNovo.isEmpty());
    EXPECT_EQ(valor("SELECT operacao_id FROM creditos WHERE credito_id = ?", {credito}).toLongLong(), kOpLivro);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE credito_id = ? AND estornado = 0", {credito}).toInt(), 2);
    EXPECT_EQ(somaConta2(), conta2);
    EXPECT_TRUE(confere(kOpLivro));
    // Closed again, the operation and its payment go on together.
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    EXPECT_TRUE(confere(kOpLivro));
}

// Close, Ctrl+A, close again: one net value on account 1, one settlement of the
// adjustments; the reopening booked the first close back with its own rows.
TEST_F(LivroOperacaoTest, ReabrirEstornaOFechamento) {
    cria(kOpLivro, kClienteBeta, 950, 150);
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    ASSERT_TRUE(confere(kOpLivro));

    ASSERT_TRUE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9)));
    EXPECT_EQ(situacao(kOpLivro), 0);
    EXPECT_TRUE(confere(kOpLivro));
    const QSqlRecord e = linha("SELECT * FROM entradas WHERE historico_id = 28");
    EXPECT_EQ(e.value("operacao_id").toLongLong(), kOpLivro);
    EXPECT_DOUBLE_EQ(e.value("valor").toDouble(), -950);
    EXPECT_EQ(e.value("conta_id").toInt(), 1);
    EXPECT_EQ(e.value("data_lanc").toDate(), baseOperacao());
    EXPECT_DOUBLE_EQ(valor("SELECT valor FROM caixa_nova WHERE entrada_id = ?", {e.value("entrada_id")}).toDouble(),
                     -950);
    const QSqlRecord a = linha("SELECT * FROM acertos WHERE valor > 0");
    EXPECT_DOUBLE_EQ(a.value("valor").toDouble(), 150);
    EXPECT_EQ(a.value("cli_id").toLongLong(), kClienteBeta);
    EXPECT_EQ(a.value("operacao_id").toLongLong(), kOpLivro);
    EXPECT_EQ(a.value("observacoes").toString(), "(AUTO) Reabertura de OP: 700");
    EXPECT_EQ(a.value("historico_id").toInt(), 15);

    // Reopening what is open writes nothing.
    const qint64 antes = linhasDoLivro();
    EXPECT_FALSE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9)));
    EXPECT_FALSE(ReabreOperacao(strConn(), 999, QDate(2026, 3, 9)));
    EXPECT_EQ(linhasDoLivro(), antes);

    prompter_.mensagens.clear();
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    EXPECT_EQ(situacao(kOpLivro), 1);
    EXPECT_TRUE(confere(kOpLivro));
    EXPECT_EQ(SomaEntradasOperacao(kOpLivro), reais(950));
    EXPECT_EQ(saldoCliente(kClienteBeta), reais(-150));
    // Nothing of the ledger was deleted: two closes, one reversal.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id = 1").toInt(), 2);
}

// Deletion books back what is posted, whatever the window was showing.
TEST_F(LivroOperacaoTest, ExcluirEstornaOQueEstaLancado) {
    using Carrega = std::function<void()>;
    const struct {
        const char* nome;
        // What happens to the operation; `carrega` loads the deleting window at that point.
        std::function<void(EstacaoTeste&, qint64, const Carrega&)> historia;
    } casos[] = {
        {"fechada noutra estação depois de a janela abrir",
         [](EstacaoTeste& b, qint64 op, const Carrega& carrega) {
             carrega();
             b.executa([op] { ASSERT_EQ(fecha(*janela(op)), ResultadoFechamento::Fechada); });
         }},
        {"fechada e reaberta",
         [](EstacaoTeste&, qint64 op, const Carrega& carrega) {
             ASSERT_EQ(fecha(*janela(op)), ResultadoFechamento::Fechada);
             ASSERT_TRUE(ReabreOperacao(strConn(), op, QDate(2026, 3, 9)));
             carrega();
         }},
        {"reaberta noutra estação com a janela mostrando-a fechada",
         [](EstacaoTeste& b, qint64 op, const Carrega& carrega) {
             ASSERT_EQ(fecha(*janela(op)), ResultadoFechamento::Fechada);
             carrega();
             b.executa([op] { ASSERT_TRUE(ReabreOperacao(strConn(), op, QDate(2026, 3, 9))); });
         }},
        {"fechada com acertos digitados na janela",
         [](EstacaoTeste&, qint64 op, const Carrega& carrega) {
             auto w = janela(op);
             // The worksheet says 150; the close settles the 90 typed in the window.
             w->modelo().definirTexto(campo::txSubtot_reemb, QStringLiteral("R$ 90,00"));
             ASSERT_EQ(fecha(*w), ResultadoFechamento::Fechada);
             ASSERT_EQ(SomaAcertosOperacao(op), reais(-90));
             carrega();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpaOperacoes();
        cria(kOpLivro, kClienteBeta, 950, 150);
        cria(kOutraOpLivro, kClienteBeta, 400, 0);
        ASSERT_EQ(fecha(*janela(kOutraOpLivro)), ResultadoFechamento::Fechada);
        EstacaoTeste b;
        std::unique_ptr<ResumoOperacao> w;
        c.historia(b, kOpLivro, [&w] { w = janela(kOpLivro); });
        if (HasFatalFailure()) return;
        ASSERT_TRUE(w);
        const qint64 fechamentos = valor("SELECT COUNT(*) FROM entradas WHERE historico_id = 1").toLongLong();

        ASSERT_EQ(exclui(*w), ResultadoExclusao::Excluida);
        EXPECT_EQ(situacao(kOpLivro), -1);
        EXPECT_TRUE(confere(kOpLivro));
        EXPECT_EQ(saldoCliente(kClienteBeta), SomaAcertosOperacao(kOutraOpLivro));
        EXPECT_TRUE(confere(kOutraOpLivro));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id = 1").toLongLong(), fechamentos);
    }
}

// Two operations of one client priced while its adjustments balance was 150: the
// second close sees that the first settled it.
TEST_F(LivroOperacaoTest, FecharConfereOSaldoDeAcertosDoCliente) {
    LancaAcerto(kClienteBeta, reais(150), baseOperacao(), 0, QStringLiteral("acerto"), 1);
    cria(kOpLivro, kClienteBeta, 950, 150);
    cria(kOutraOpLivro, kClienteBeta, 800, 150);
    auto w1 = janela(kOpLivro);
    auto w2 = janela(kOutraOpLivro);

    // The balance is what the operation settles: no question.
    ASSERT_EQ(fecha(*w1), ResultadoFechamento::Fechada);
    EXPECT_FALSE(textos().join('|').contains("saldo de acertos"));
    EXPECT_EQ(saldoCliente(kClienteBeta), Moeda{});

    // Stale: asked, answered No, nothing written.
    prompter_.mensagens.clear();
    for (Resposta r : {Resposta::Ok, Resposta::Yes, Resposta::No}) prompter_.respostas.enqueue(r);
    const qint64 antes = linhasDoLivro();
    EXPECT_EQ(fecha(*w2), ResultadoFechamento::Desistiu);
    ASSERT_EQ(prompter_.mensagens.size(), 3);
    const MensagemMostrada& q = prompter_.mensagens[2];
    EXPECT_EQ(q.texto, QString::fromUtf8("O saldo de acertos do cliente é R$ 0,00 e a operação acerta R$ 150,00. "
                                         "Deseja fechar assim mesmo?"));
    EXPECT_EQ(q.titulo, QString::fromUtf8("Fechar Operação"));
    EXPECT_EQ(q.botoes, Botoes::YesNo);
    EXPECT_EQ(q.icone, Icone::Pergunta);
    EXPECT_EQ(linhasDoLivro(), antes);
    EXPECT_EQ(situacao(kOutraOpLivro), 0);
    EXPECT_EQ(saldoCliente(kClienteBeta), Moeda{});

    // Typed on purpose: Yes closes it.
    prompter_.respostas.clear();
    ASSERT_EQ(fecha(*w2), ResultadoFechamento::Fechada);
    EXPECT_EQ(saldoCliente(kClienteBeta), reais(-150));
    EXPECT_TRUE(confere(kOpLivro));
    EXPECT_TRUE(confere(kOutraOpLivro));
}

// Both windows saw the balance the operation settles; the other workstation closes its
// operation between this close's check and its transaction: the balance read again
// under the client's lock refuses, nothing written.
TEST_F(LivroOperacaoTest, SaldoMudadoNoutraEstacaoDesfazOFechamento) {
    LancaAcerto(kClienteBeta, reais(150), baseOperacao(), 0, QStringLiteral("acerto"), 1);
    cria(kOpLivro, kClienteBeta, 950, 150);
    cria(kOutraOpLivro, kClienteBeta, 800, 150);
    EstacaoTeste b;
    auto w = janela(kOpLivro);
    prompter_.quando = QString::fromUtf8("Deseja fechar esta operação?");
    prompter_.antes = [&b] { b.executa([] { ASSERT_EQ(fecha(*janela(kOutraOpLivro)), ResultadoFechamento::Fechada); }); };
    const qint64 antes = linhasDoLivro();

    EXPECT_EQ(fecha(*w), ResultadoFechamento::Erro);
    EXPECT_EQ(textos().last(), QString::fromUtf8("O saldo de acertos do cliente mudou. Recalcule a operação."));
    EXPECT_EQ(prompter_.mensagens.last().icone, Icone::Critico);
    EXPECT_EQ(situacao(kOpLivro), 0);
    EXPECT_EQ(situacao(kOutraOpLivro), 1);
    EXPECT_EQ(linhasDoLivro(), antes + 7);  // the other close: three pairs and its acertos row
    EXPECT_EQ(saldoCliente(kClienteBeta), Moeda{});
    EXPECT_TRUE(confere(kOpLivro));
    EXPECT_TRUE(confere(kOutraOpLivro));
}

// The same close or deletion run again from a window loaded before the first: nothing
// more is written.
TEST_F(LivroOperacaoTest, AcaoRepetidaDeJanelaVelhaNaoGravaNada) {
    cria(kOpLivro, kClienteBeta, 950, 0);
    EstacaoTeste b;
    auto w = janela(kOpLivro);
    b.executa([] { ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada); });
    const qint64 antes = linhasDoLivro();
    EXPECT_EQ(fecha(*w), ResultadoFechamento::Erro);
    EXPECT_EQ(textos().last(), QString::fromUtf8("Esta operação está fechada!"));
    EXPECT_EQ(linhasDoLivro(), antes);
    EXPECT_TRUE(confere(kOpLivro));

    auto w2 = janela(kOpLivro);
    b.executa([this] {
        prompter_.entradas.enqueue(QStringLiteral("segredo"));
        ASSERT_EQ(ExcluiOperacao(*janela(kOpLivro)), ResultadoExclusao::Excluida);
    });
    const qint64 depois = linhasDoLivro();
    EXPECT_EQ(exclui(*w2), ResultadoExclusao::NaoEncontrada);
    EXPECT_EQ(linhasDoLivro(), depois);
    EXPECT_TRUE(confere(kOpLivro));
}

// The lines of an operation's close (its net value, the adjustments' 13/15 pair) and the
// reversal its reopening wrote have an undo of their own: the cash book refuses them and
// writes nothing. The reopening and the deletion then reverse the close's own line,
// linked to it, and leave the pair as it stands: account 1 ends at zero.
TEST_F(LivroOperacaoTest, OCaixaRecusaAsLinhasDaOperacaoQueReabrirEExcluirDesfazem) {
    const QString daOperacao = QString::fromUtf8(
        "Este lançamento é da operação 700: use Ctrl+A (Reabrir) ou Excluir, no Resumo da Operação.");
    const struct {
        const char* caso;
        int historico;  // the line the cash book is asked to reverse
        bool exclui;    // the undo: deletion, or reopening
    } casos[] = {
        {"fechamento, reabrir", 1, false},
        {"fechamento, excluir", 1, true},
        {"acerto (15), reabrir", 15, false},
        {"acerto (13), excluir", 13, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        limpaOperacoes();
        cria(kOpLivro, kClienteBeta, 950, 150);
        ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
        const qint64 linhaCaixa = valor("SELECT c.caixa_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                                        "c.entrada_id WHERE c.operacao_id = ? AND e.historico_id = ?",
                                        {kOpLivro, c.historico})
                                      .toLongLong();
        ASSERT_GT(linhaCaixa, 0);
        const qint64 antes = linhasDoLivro();
        EstacaoTeste b;
        const EstornoCaixa r = b.executa([&] { return EstornaLinhaCaixa(linhaCaixa); });
        EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
        EXPECT_EQ(r.mensagem, daOperacao);
        EXPECT_EQ(linhasDoLivro(), antes);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE estornado <> 0").toInt(), 0);

        if (c.exclui)
            ASSERT_EQ(exclui(*janela(kOpLivro)), ResultadoExclusao::Excluida);
        else
            ASSERT_TRUE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9)));
        EXPECT_TRUE(confere(kOpLivro));
        EXPECT_EQ(saldoCliente(kClienteBeta), Moeda{});
        // Only the close's line is reversed, by one line of history 28 naming it.
        const QSqlRecord estorno = linha(
            "SELECT c.estorna_caixa_id, CAST(c.valor * 10000 AS SIGNED) AS v, c.conta_id, c.operacao_id, "
            "e.historico_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE "
            "c.estorna_caixa_id IS NOT NULL");
        const qint64 fechamento = valor("SELECT c.caixa_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = "
                                        "c.entrada_id WHERE c.operacao_id = ? AND e.historico_id = 1",
                                        {kOpLivro})
                                      .toLongLong();
        EXPECT_EQ(estorno.value("estorna_caixa_id").toLongLong(), fechamento);
        EXPECT_EQ(estorno.value("v").toLongLong(), reais(-950).dezmilesimos);
        EXPECT_EQ(estorno.value("conta_id").toLongLong(), 1);
        EXPECT_EQ(estorno.value("operacao_id").toLongLong(), kOpLivro);
        EXPECT_EQ(estorno.value("historico_id").toInt(), 28);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id IS NOT NULL").toInt(), 1);
        EXPECT_EQ(valor("SELECT GROUP_CONCAT(caixa_id) FROM caixa_nova WHERE estornado <> 0").toLongLong(), fechamento);
        EXPECT_EQ(valor("SELECT CAST(SUM(valor) * 10000 AS SIGNED) FROM caixa_nova WHERE conta_id = 1").toLongLong(), 0);
    }
}

// Close, reopen, then the cash book asked to reverse the reopening's history-28 line:
// refused, so the second close leaves one net value on account 1, not two.
TEST_F(LivroOperacaoTest, OEstornoDaReaberturaNaoSeEstornaNoCaixa) {
    cria(kOpLivro, kClienteBeta, 4724.12, 0);
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    ASSERT_TRUE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9)));
    const qint64 estorno = valor("SELECT c.caixa_id FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id "
                                 "WHERE c.operacao_id = ? AND e.historico_id = 28",
                                 {kOpLivro})
                               .toLongLong();
    ASSERT_GT(estorno, 0);
    const qint64 antes = linhasDoLivro();
    const EstornoCaixa r = EstornaLinhaCaixa(estorno);
    EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Recusado);
    EXPECT_EQ(r.mensagem, QString::fromUtf8("Este lançamento é um estorno e não pode ser estornado."));
    EXPECT_EQ(linhasDoLivro(), antes);
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    EXPECT_TRUE(confere(kOpLivro));
    EXPECT_EQ(valor("SELECT CAST(SUM(valor) * 10000 AS SIGNED) FROM caixa_nova WHERE conta_id = 1").toLongLong(),
              reais(4724.12).dezmilesimos);
}

// An operation closed before the ledger's mark: its close names no line that a reversal
// could name, so the reopening and the deletion book back the net of its old lines once;
// closed and reopened again afterwards, only the new close goes back. An old close line
// that the older cash book reversed is refused, with the amounts, and nothing written.
TEST_F(LivroOperacaoTest, FechamentoAnteriorAoMarcoVoltaUmaVezSo) {
    const auto marca = [] {
        db::executar(strConn(), "DELETE FROM configs_empresa WHERE configs_empresa_id = 1");
        db::executar(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, caixa_marco_id) SELECT 1, "
                                "COALESCE(MAX(caixa_id), 0) + 1 FROM caixa_nova");
    };
    const auto contaGeral = [] {
        return valor("SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM caixa_nova WHERE conta_id = 1")
            .toLongLong();
    };
    for (const bool excluir : {false, true}) {
        SCOPED_TRACE(excluir ? "excluída" : "reaberta");
        limpaOperacoes();
        cria(kOpLivro, kClienteBeta, 950, 150);
        ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
        marca();
        ASSERT_TRUE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9)));
        EXPECT_TRUE(confere(kOpLivro));
        EXPECT_EQ(contaGeral(), 0);
        ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
        if (excluir)
            ASSERT_EQ(exclui(*janela(kOpLivro)), ResultadoExclusao::Excluida);
        else
            ASSERT_TRUE(ReabreOperacao(strConn(), kOpLivro, QDate(2026, 3, 9)));
        EXPECT_TRUE(confere(kOpLivro));
        EXPECT_EQ(contaGeral(), 0);
        EXPECT_EQ(saldoCliente(kClienteBeta), Moeda{});
    }

    // The older cash book reversed the old close line (its reversal kept history 1).
    limpaOperacoes();
    cria(kOpLivro, kClienteBeta, 950, 0);
    ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
    db::executar(strConn(), "UPDATE caixa_nova SET estornado = 1");
    LancaNoCaixa(1, kOpLivro, reais(-950), baseOperacao(), QStringLiteral("ESTORNO"));
    db::executar(strConn(), "UPDATE caixa_nova SET estorna_caixa_id = caixa_id WHERE valor < 0");
    marca();
    const qint64 antes = linhasDoLivro();
    ReabrirEExcluirRecusam("Um lançamento do fechamento desta operação, anterior à atualização do sistema, foi "
                           "estornado no livro caixa: o estorno não foi feito. Os lançamentos do fechamento somam "
                           "R$ 0,00 no caixa geral.",
                           antes);
}

// A close from before the upgrade that the cash book reversed as version 3 did (an
// "ESTORNO" pair naming nothing), paired by the upgrade or left ambiguous: Reabrir and
// Excluir refuse it alike, naming what the close's lines hold, and write nothing.
TEST_F(LivroOperacaoTest, FechamentoEstornadoNoCaixaDaVersao3ERecusado) {
    const struct {
        const char* caso;
        bool ambiguo;
        const char* recusa;
    } casos[] = {
        {"paired", false,
         "Um lançamento do fechamento desta operação, anterior à atualização do sistema, foi estornado no livro caixa: "
         "o estorno não foi feito. Os lançamentos do fechamento somam R$ 950,00 no caixa geral."},
        {"ambiguous", true,
         "Um lançamento do fechamento desta operação, anterior à atualização do sistema, tem no livro caixa um estorno "
         "que não se pode ligar com certeza a um só lançamento: o estorno não foi feito. Os lançamentos do fechamento "
         "somam R$ 950,00 no caixa geral."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        limpaOperacoes();
        cria(kOpLivro, kClienteBeta, 950, 0);
        ASSERT_EQ(fecha(*janela(kOpLivro)), ResultadoFechamento::Fechada);
        const qint64 fechamento = valor("SELECT MAX(caixa_id) FROM caixa_nova WHERE operacao_id = ?", {kOpLivro}).toLongLong();
        const qint64 estorno = versao3::EstornoNoCaixa(strConn(), fechamento);
        db::executar(strConn(), "DELETE FROM configs_empresa WHERE configs_empresa_id = 1");
        db::executar(strConn(), "INSERT INTO configs_empresa (configs_empresa_id, caixa_marco_id) SELECT 1, "
                                "COALESCE(MAX(caixa_id), 0) + 1 FROM caixa_nova");
        // What the upgrade's pairing leaves.
        if (c.ambiguo) {
            db::executar(strConn(), "UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?", {kEstornadoAmbiguo, fechamento});
        } else {
            db::executar(strConn(), "UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?", {kEstornadoNoCaixa, fechamento});
            db::executar(strConn(), "UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?", {fechamento, estorno});
        }
        const qint64 antes = linhasDoLivro();
        ReabrirEExcluirRecusam(c.recusa, antes);
    }
}

}  // namespace
