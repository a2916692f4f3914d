// A payment reversed in the cash book: one document, whichever of its lines Delete is on.
// Every live line of it reversed once, the accounts back where they were, the payment
// listed as reversed and no longer counted as paid; the same from a second workstation after the first,
// from both at once, and from a payment window loaded before the reversal.
#include "caixa_teste.h"
#include "estacao_teste.h"
#include "formatos.h"
#include "lancamentos.h"
#include "lista_pagamentos.h"
#include "livro_caixa.h"
#include "pagamentos.h"
#include "situacao_pagamento.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <functional>
#include <latch>
#include <map>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QDate kDiaPagamento(2026, 3, 2);

class EstornoPagamento : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        if (HasFatalFailure()) return;
        limpa();
    }
    static void limpa() {
        for (const char* t : {"creditos", "operacao", "clientes", "caixa_nova", "entradas"})
            executa(QStringLiteral("DELETE FROM ") + t);
        executa("INSERT INTO clientes (cli_id, nome) VALUES (5, 'CLIENTE')");
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, liquido, situacao) VALUES "
                "(7, 5, '2026-02-27', 2225.48, 1)");
    }
    static CamposCheque campos(qint64 conta, const char* valor, int historico = kHistoricoCheque) {
        CamposCheque c;
        c.historico_id = historico;
        c.data = kDiaPagamento;
        c.valor = *Moeda::deTexto(QString::fromLatin1(valor));
        c.conta_id = conta;
        c.emitente = QStringLiteral("FIRMA");
        c.favorecido = QStringLiteral("FULANO");
        c.numero_doc = QStringLiteral("123");
        return c;
    }
    // The operation's payment of its net value from the bank account, as the window pays it.
    static qint64 pagaOperacao(Moeda carregado = {}) {
        CamposCheque c = campos(2, "2225,48");
        c.operacao_id = 7;
        qint64 credito = 0;
        EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), carregado, &credito),
                  ResultadoPagamentoOperacao::Gravado);
        return credito;
    }
    static QList<qint64> linhasDe(qint64 credito) {
        QList<qint64> r;
        QSqlQuery q = db::executar(strConn(),
                                   QStringLiteral("SELECT caixa_id FROM caixa_nova WHERE credito_id = ? AND "
                                                  "estorna_caixa_id IS NULL ORDER BY caixa_id"),
                                   {credito});
        while (q.next()) r << q.value(0).toLongLong();
        return r;
    }
    static std::map<qint64, qint64> saldos() {
        std::map<qint64, qint64> r;
        for (qint64 conta : {1, 2, 3}) r[conta] = somaConta(conta);
        return r;
    }
    // Each of the payment's lines marked and reversed by exactly one line naming it, of the
    // opposite amount in the same account.
    static void cadaLinhaEstornadaUmaVez(qint64 credito) {
        for (qint64 l : linhasDe(credito)) {
            SCOPED_TRACE(l);
            EXPECT_EQ(escalar(QStringLiteral("SELECT estornado FROM caixa_nova WHERE caixa_id = ?"), {l}).toInt(), 1);
            EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM caixa_nova r JOIN caixa_nova o ON o.caixa_id = "
                                             "r.estorna_caixa_id WHERE r.estorna_caixa_id = ? AND r.valor = -o.valor "
                                             "AND r.conta_id = o.conta_id AND r.credito_id = o.credito_id"),
                              {l})
                          .toInt(),
                      1);
        }
    }
    static ResumoPagamentos listados() {
        return ListaPagamentos(strConn(), FiltrosPagamentos{}, [](const CampoLido*, qint64) {});
    }
};

// Each kind of payment with more than one line, Delete on its first and on its last line:
// all its lines reversed together, each account back, the payment gone from the list and
// from the total paid; Delete on another of its lines, from a second workstation, is
// answered "already reversed" and writes nothing.
TEST_F(EstornoPagamento, DeleteNumaLinhaEstornaOPagamentoInteiro) {
    const struct {
        const char* caso;
        std::function<qint64()> paga;
        int linhas;
    } casos[] = {
        {"pagamento da operação", [] { return pagaOperacao(); }, 2},
        {"cheque de despesa",
         [] {
             const Pagamento p = MontaPagamentoDespesa(campos(2, "35,50"));
             LinhaDespesa l;
             l.historico_id = 121;
             l.valor = *Moeda::deTexto(QStringLiteral("35,50"));
             l.data_lanc = kDiaPagamento;
             l.descricao = QStringLiteral("LUZ");
             return GravaDespesas({l}, 2, &p);
         },
         3},
        {"empréstimo em duas contas",
         [] { return GravaPagamento(MontaPagamentoEmprestimo(campos(2, "500", kHistoricoDevolucaoEmprestimos), 3)); }, 2},
    };
    for (const auto& c : casos) {
        for (bool ultima : {false, true}) {
            SCOPED_TRACE(std::string(c.caso) + (ultima ? ", última linha" : ", primeira linha"));
            limpa();
            const auto antes = saldos();
            const qint64 credito = c.paga();
            const QList<qint64> linhas = linhasDe(credito);
            ASSERT_EQ(linhas.size(), c.linhas);
            ASSERT_NE(saldos(), antes);
            ASSERT_EQ(listados().quantidade, 1);
            const qint64 apontada = ultima ? linhas.last() : linhas.first();
            const AvaliacaoEstornoCaixa pergunta = AvaliaEstornoCaixa(apontada);
            EXPECT_TRUE(pergunta.estorna);
            EXPECT_EQ(pergunta.texto,
                      QString::fromUtf8("Este lançamento é do pagamento Nº 123 de 02/03/2026, %1, FULANO. Estornar o "
                                        "pagamento inteiro (%2 lançamentos)?")
                          .arg(MostraMoeda(*MoedaDoBanco(escalar(
                              QStringLiteral("SELECT valor FROM creditos WHERE credito_id = ?"), {credito}))))
                          .arg(c.linhas));
            const EstornoCaixa r = EstornaLinhaCaixa(apontada);
            ASSERT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
            EXPECT_EQ(r.linhas, c.linhas);
            EXPECT_EQ(escalar(QStringLiteral("SELECT estorna_caixa_id FROM caixa_nova WHERE entrada_id = ?"),
                              {r.entrada_id})
                          .toLongLong(),
                      apontada);
            EXPECT_EQ(saldos(), antes);
            cadaLinhaEstornadaUmaVez(credito);
            const ResumoPagamentos lista = listados();
            EXPECT_EQ(lista.quantidade, 1);
            EXPECT_EQ(lista.foraDoTotal, 1);
            EXPECT_EQ(lista.total, Moeda{});
            EXPECT_EQ(TotalPagoOperacao(7), std::nullopt);
            // The rest of the payment, from a second workstation: already reversed.
            const int entradas = contagem("entradas"), total = contagem("caixa_nova");
            EstacaoTeste outra;
            for (qint64 l : linhas) {
                const EstornoCaixa de_novo = outra.executa([&] { return EstornaLinhaCaixa(l); });
                EXPECT_EQ(de_novo.resultado, ResultadoEstornoCaixa::JaEstornado);
                // Said before any question.
                const AvaliacaoEstornoCaixa a = AvaliaEstornoCaixa(l);
                EXPECT_FALSE(a.estorna);
                EXPECT_EQ(a.texto, QString::fromUtf8("Este lançamento já foi estornado."));
            }
            EXPECT_EQ(contagem("entradas"), entradas);
            EXPECT_EQ(contagem("caixa_nova"), total);
            EXPECT_EQ(saldos(), antes);
        }
    }
    livroConsistente();
}

// The operation paid, the payment reversed on another workstation: the payment window
// loaded before the reversal (total paid 2.225,48) writes nothing; loaded again it finds
// nothing paid, says nothing about an earlier payment, and the operation is paid again.
TEST_F(EstornoPagamento, OPagamentoEstornadoNaoContaComoPago) {
    pagaOperacao();
    const Moeda carregado = *TotalPagoOperacao(7);
    EXPECT_EQ(carregado, *Moeda::deTexto(QStringLiteral("2225,48")));
    const qint64 banco = linhasDe(escalar(QStringLiteral("SELECT credito_id FROM creditos")).toLongLong()).first();
    EstacaoTeste outra;
    ASSERT_EQ(outra.executa([&] { return EstornaLinhaCaixa(banco).resultado; }), ResultadoEstornoCaixa::Estornado);
    CamposCheque c = campos(2, "2225,48");
    c.operacao_id = 7;
    EXPECT_EQ(EmitePagamentoOperacao(MontaPagamentoOperacao(c), carregado, nullptr),
              ResultadoPagamentoOperacao::TotalAlterado);
    EXPECT_EQ(contagem("creditos"), 1);
    EXPECT_EQ(TotalPagoOperacao(7), std::nullopt);
    EXPECT_TRUE(PagamentosNaoEstornados(7).isEmpty());
    pagaOperacao(Moeda{});
    EXPECT_EQ(TotalPagoOperacao(7), carregado);
    // Both listed, the reversed one out of the total.
    EXPECT_EQ(listados().quantidade, 2);
    EXPECT_EQ(listados().foraDoTotal, 1);
    EXPECT_EQ(listados().total, carregado);
    EXPECT_EQ(somaConta(1), -22254800);
    EXPECT_EQ(somaConta(2), -22254800);
    livroConsistente();
}

// Delete on each of the payment's two lines from two workstations at the same moment: the
// payment is reversed once, by one of them; the other writes nothing.
TEST_F(EstornoPagamento, DuasEstacoesEmLinhasDiferentesEstornamUmaVez) {
    for (int rodada = 0; rodada < 5; ++rodada) {
        SCOPED_TRACE(rodada);
        limpa();
        const qint64 credito = pagaOperacao();
        const QList<qint64> linhas = linhasDe(credito);
        ASSERT_EQ(linhas.size(), 2);
        EstacaoTeste a, b;
        std::latch largada(2);
        EstornoCaixa ra, rb;
        a.inicia([&] {
            largada.arrive_and_wait();
            ra = EstornaLinhaCaixa(linhas[0]);
        });
        b.inicia([&] {
            largada.arrive_and_wait();
            rb = EstornaLinhaCaixa(linhas[1]);
        });
        a.espera();
        b.espera();
        const bool aEstornou = ra.resultado == ResultadoEstornoCaixa::Estornado;
        EXPECT_EQ(aEstornou ? rb.resultado : ra.resultado, ResultadoEstornoCaixa::JaEstornado);
        EXPECT_EQ((aEstornou ? ra : rb).linhas, 2);
        EXPECT_EQ(escalar(QStringLiteral("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id IS NOT NULL")).toInt(), 2);
        cadaLinhaEstornadaUmaVez(credito);
        EXPECT_EQ(somaConta(1), 0);
        EXPECT_EQ(somaConta(2), 0);
        EXPECT_EQ(TotalPagoOperacao(7), std::nullopt);
    }
    livroConsistente();
}

// A payment half reversed by an earlier program (one line marked, its twin live): Delete on
// the live line reverses what is left of it; on the marked one it is "already reversed".
TEST_F(EstornoPagamento, MetadeJaEstornadaEstornaORestante) {
    const qint64 credito = pagaOperacao();
    const QList<qint64> linhas = linhasDe(credito);
    ASSERT_EQ(linhas.size(), 2);
    EstornaLinha(linhas[0]);
    EXPECT_EQ(TotalPagoOperacao(7), *Moeda::deTexto(QStringLiteral("2225,48")));
    EXPECT_EQ(AvaliaEstornoCaixa(linhas[1]).texto, QString::fromUtf8("Estornar este lançamento?"));
    EXPECT_EQ(AvaliaEstornoCaixa(linhas[0]).texto, QString::fromUtf8("Este lançamento já foi estornado."));
    EXPECT_EQ(EstornaLinhaCaixa(linhas[0]).resultado, ResultadoEstornoCaixa::JaEstornado);
    const EstornoCaixa r = EstornaLinhaCaixa(linhas[1]);
    EXPECT_EQ(r.resultado, ResultadoEstornoCaixa::Estornado);
    EXPECT_EQ(r.linhas, 1);
    cadaLinhaEstornadaUmaVez(credito);
    EXPECT_EQ(somaConta(1), 0);
    EXPECT_EQ(somaConta(2), 0);
    EXPECT_EQ(TotalPagoOperacao(7), std::nullopt);
    EXPECT_EQ(listados().quantidade, 1);
    EXPECT_EQ(listados().total, Moeda{});
    livroConsistente();
}

// One rule says whether a payment stands, and every reader follows it: the list (marked,
// in or out of the total), the total already paid, the operation's standing payments
// (reopen and delete) and Delete in the cash book. A payment whose lines the older cash
// book reversed (marked by the upgrade) is reversed; one with a line the upgrade left
// ambiguous stands and is never reversed; one with no line at all does not stand.
TEST_F(EstornoPagamento, UmaSoRegraDizSeOPagamentoEstaDePe) {
    const Moeda valor = *Moeda::deTexto(QStringLiteral("2225,48"));
    const QString incerto = QString::fromUtf8(
        "O pagamento Nº 123 de 02/03/2026, R$ 2.225,48, FULANO tem lançamentos de antes da atualização dos quais não se "
        "sabe se já foram estornados no caixa:\n-R$ 2.225,48 em BANCO ALFA, 02/03/2026\nNada foi estornado.");
    // An "ESTORNO" line as the older cash book wrote it, left by the upgrade naming `linha`
    // (paired) or itself (ambiguous), `linha` marked.
    const auto estornoAntigo = [](qint64 linha, int marca) {
        executa(QStringLiteral("INSERT INTO entradas (historico_id, valor, manual, descricao, conta_id, data_lanc) "
                               "SELECT 20, -valor, 1, 'ESTORNO', conta_id, data_lanc FROM caixa_nova WHERE caixa_id = ?"),
                {linha});
        executa(QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, conta_id, observacoes, data_lanc) SELECT "
                               "LAST_INSERT_ID(), -valor, conta_id, 'ESTORNO', data_lanc FROM caixa_nova WHERE "
                               "caixa_id = ?"),
                {linha});
        const qint64 nova = escalar(QStringLiteral("SELECT MAX(caixa_id) FROM caixa_nova")).toLongLong();
        executa(QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?"),
                {marca == kEstornadoNoCaixa ? linha : nova, nova});
        executa(QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?"), {marca, linha});
    };
    const struct {
        const char* caso;
        std::function<void(qint64 credito)> depois;  // what happened to the payment since
        bool dePe;
        QString marca;      // after the amount in the list
        ResultadoEstornoCaixa delete_;
        QString mensagem;   // of the refusal, before any question
    } casos[] = {
        {"de pé", [](qint64) {}, true, {}, ResultadoEstornoCaixa::Estornado, {}},
        {"estornado no caixa", [](qint64 c) { EstornaLinhaCaixa(linhasDe(c).first()); }, false,
         QString::fromUtf8(" (ESTORNADO)"), ResultadoEstornoCaixa::JaEstornado,
         QString::fromUtf8("Este lançamento já foi estornado.")},
        {"estornado no caixa antes da atualização",
         [&](qint64 c) {
             for (qint64 l : linhasDe(c)) estornoAntigo(l, kEstornadoNoCaixa);
         },
         false, QString::fromUtf8(" (ESTORNADO)"), ResultadoEstornoCaixa::JaEstornado,
         QString::fromUtf8("Este lançamento já foi estornado.")},
        {"linha ambígua", [&](qint64 c) { estornoAntigo(linhasDe(c).first(), kEstornadoAmbiguo); }, true, {},
         ResultadoEstornoCaixa::Recusado, incerto},
        {"sem lançamento",
         [](qint64 c) {
             executa(QStringLiteral("DELETE FROM caixa_nova WHERE credito_id = ?"), {c});
             executa("DELETE FROM entradas");
         },
         false, QString::fromUtf8(" (SEM LANÇAMENTO)"), ResultadoEstornoCaixa::JaEstornado, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        limpa();
        const qint64 credito = pagaOperacao();
        c.depois(credito);
        QStringList valores;
        const ResumoPagamentos lista = ListaPagamentos(strConn(), FiltrosPagamentos{}, [&](const CampoLido* cel, qint64 k) {
            if (k != 0) valores << QString::fromUtf8(cel[cpValor].dados, cel[cpValor].tamanho);
        });
        EXPECT_EQ(valores, QStringList{QString::fromUtf8("R$ 2.225,48") + c.marca});
        EXPECT_EQ(lista.quantidade, 1);
        EXPECT_EQ(lista.foraDoTotal, c.dePe ? 0 : 1);
        EXPECT_EQ(lista.total, c.dePe ? valor : Moeda{});
        EXPECT_EQ(TotalPagoOperacao(7), c.dePe ? std::optional<Moeda>(valor) : std::nullopt);
        EXPECT_EQ(PagamentosNaoEstornados(7).size(), c.dePe ? 1 : 0);
        const QList<qint64> linhas = linhasDe(credito);
        const std::map<qint64, qint64> antes = saldos();
        const int total = contagem("caixa_nova");
        for (qint64 l : linhas) {
            if (c.delete_ == ResultadoEstornoCaixa::Estornado) break;
            const AvaliacaoEstornoCaixa a = AvaliaEstornoCaixa(l);
            EXPECT_FALSE(a.estorna);
            EXPECT_EQ(a.texto, c.mensagem);
            EXPECT_EQ(EstornaLinhaCaixa(l).resultado, c.delete_);
        }
        EXPECT_EQ(saldos(), antes);
        EXPECT_EQ(contagem("caixa_nova"), total);
        livroConsistente();
    }
}

}  // namespace
