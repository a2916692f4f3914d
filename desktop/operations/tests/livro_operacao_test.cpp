// Close, reopen and delete against the ledger, from one window or from two
// workstations with windows loaded before the other's change: the cash account and the
// adjustments ledger always hold what the operation says now, and a stale or repeated
// action writes nothing.
#include "estacao_teste.h"
#include "teste_livro.h"

#include <QSqlRecord>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kOpLivro = 700;
constexpr qint64 kOutraOpLivro = 701;

class LivroOperacaoTest : public LivroOperacoes {
protected:
    QStringList textos() const {
        QStringList r;
        for (const MensagemMostrada& x : prompter_.mensagens) r << x.texto;
        return r;
    }
    static QSqlRecord linha(const QString& sql, const QVariantList& v = {}) {
        QSqlQuery q = db::executar(strConn(), sql, v);
        return q.next() ? q.record() : QSqlRecord();
    }
};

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
        for (const char* t : {"operacao", "planilhas", "digitacao", "entradas", "caixa_nova", "acertos"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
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

}  // namespace
