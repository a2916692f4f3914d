// Random sequences of the actions that post or change an operation's state, run from two
// workstations whose summary windows stay loaded between steps: after every step each
// operation's ledger rows agree with its state, closed operations hold only closed
// titles, and no ledger row has been deleted or changed. Seeded, so a failure repeats.
//
// The actions are a table: a new action that touches the ledger adds its row (and, when
// it has one, its own invariant to `confereTudo`).
#include "estacao_teste.h"
#include "salva_titulo.h"
#include "teste_livro.h"

#include <map>
#include <random>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr int kSequencias = 200;
constexpr int kPassos = 8;
constexpr unsigned kSemente = 20261214;

// Three operations of two clients, each with its net value and adjustments subtotal.
struct OperacaoInicial {
    qint64 op;
    qint64 cliente;
    double liquido;
    double acertos;
};
constexpr OperacaoInicial kOperacoes[] = {
    {801, kClienteBeta, 950, 150},
    {802, kClienteBeta, 1200.5, 0},
    {803, kClienteAlfa, 400, -80},
};

// What one workstation keeps between steps: its summary windows, as loaded the last time.
struct Estacao {
    std::map<qint64, std::unique_ptr<ResumoOperacao>> janelas;
    ResumoOperacao& janela(qint64 op) {
        auto& j = janelas[op];
        if (!j) j = LivroOperacoes::janela(op);
        return *j;
    }
};

// Totals of a ledger table, to see that rows are only ever added.
struct Registro {
    qint64 ultimo = 0;  // highest id
    qint64 linhas = 0;
    qint64 soma = 0;    // ten-thousandths
};

class PropriedadeLivroTest : public LivroOperacoes {
protected:
    using Passo = std::function<void(PropriedadeLivroTest&, Estacao&, qint64 op)>;
    struct Acao {
        const char* nome;
        Passo roda;
    };

    static const QList<Acao>& acoes() {
        static const QList<Acao> a = {
            {"fechar", [](PropriedadeLivroTest&, Estacao& e, qint64 op) { fecha(e.janela(op)); }},
            {"reabrir",
             [](PropriedadeLivroTest&, Estacao&, qint64 op) { ReabreOperacao(strConn(), op, QDate(2026, 3, 9)); }},
            {"excluir",
             [](PropriedadeLivroTest& t, Estacao& e, qint64 op) {
                 t.prompter_.entradas.enqueue(QStringLiteral("segredo"));
                 ExcluiOperacao(e.janela(op));
             }},
            {"digitar título",
             [](PropriedadeLivroTest& t, Estacao&, qint64 op) {
                 TituloDigitado d;
                 d.txordem = QStringLiteral("0");
                 d.txdocto = QStringLiteral("D%1").arg(++t.documentos_);
                 d.txvalor = QStringLiteral("R$ 100,00");
                 d.txvencimento = QStringLiteral("01/04/2026");
                 d.txemissao = QStringLiteral("02/03/2026");
                 d.txcnpj_cpf = QStringLiteral("12345678909");
                 d.txsacado = QStringLiteral("SACADO DE TESTE");
                 SalvaTitulo(strConn(), d, op, t.clienteDe(op), QDate(2026, 3, 2));
             }},
            // The window loaded again, as a user opening the operation anew.
            {"recarregar janela", [](PropriedadeLivroTest&, Estacao& e, qint64 op) { e.janelas.erase(op); }},
        };
        return a;
    }

    qint64 clienteDe(qint64 op) const {
        for (const auto& o : kOperacoes)
            if (o.op == op) return o.cliente;
        return 0;
    }

    void recomeca() {
        for (const char* t : {"operacao", "planilhas", "digitacao", "checagem", "entradas", "caixa_nova", "acertos"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        for (const auto& o : kOperacoes) cria(o.op, o.cliente, o.liquido, o.acertos);
        registros_.clear();
    }

    static Registro registro(const char* tabela, const char* chave) {
        QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT COALESCE(MAX(%2), 0), COUNT(*), "
                                                             "CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM %1")
                                                  .arg(QLatin1String(tabela), QLatin1String(chave)));
        q.next();
        return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
    }

    // The rows that were there before the step are all still there, unchanged in sum.
    ::testing::AssertionResult nadaApagado() {
        const std::pair<const char*, const char*> tabelas[] = {
            {"entradas", "entrada_id"}, {"caixa_nova", "caixa_id"}, {"acertos", "acertos_id"}};
        for (const auto& [tabela, chave] : tabelas) {
            const auto antes = registros_.find(tabela);
            if (antes != registros_.end()) {
                QSqlQuery q = db::executar(
                    strConn(),
                    QStringLiteral("SELECT COUNT(*), CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM %1 WHERE %2 <= ?")
                        .arg(QLatin1String(tabela), QLatin1String(chave)),
                    {antes->second.ultimo});
                q.next();
                if (q.value(0).toLongLong() != antes->second.linhas || q.value(1).toLongLong() != antes->second.soma)
                    return ::testing::AssertionFailure() << tabela << ": linhas anteriores apagadas ou mudadas";
            }
            registros_[tabela] = registro(tabela, chave);
        }
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult titulosSeguemAOperacao() {
        const qint64 n = valor("SELECT COUNT(*) FROM digitacao d JOIN operacao o ON o.operacao_id = d.operacao_id "
                               "WHERE d.fechado <> (o.situacao <> 0)")
                             .toLongLong();
        if (n == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << n << " título(s) com estado diferente do da operação";
    }

    void confereTudo(const QString& onde) {
        SCOPED_TRACE(onde.toStdString());
        for (const auto& o : kOperacoes) EXPECT_TRUE(confere(o.op));
        EXPECT_TRUE(titulosSeguemAOperacao());
        EXPECT_TRUE(nadaApagado());
    }

    std::map<QString, Registro> registros_;
    int documentos_ = 0;
};

TEST_F(PropriedadeLivroTest, SequenciasDeDuasEstacoesMantemOLivroCerto) {
    std::mt19937 gerador(kSemente);
    const QList<Acao>& tabela = acoes();
    std::uniform_int_distribution<int> qualAcao(0, static_cast<int>(tabela.size()) - 1);
    std::uniform_int_distribution<int> qualOperacao(0, static_cast<int>(std::size(kOperacoes)) - 1);
    std::bernoulli_distribution segundaEstacao(0.5);
    std::map<QString, int> vezes;

    EstacaoTeste b;
    for (int s = 0; s < kSequencias && !HasFailure(); ++s) {
        recomeca();
        // A balance the operations of Beta may or may not settle.
        if (s % 3 != 0) LancaAcerto(kClienteBeta, reais(150), baseOperacao(), 0, QStringLiteral("acerto"), 1);
        Estacao a;
        Estacao eb;
        QStringList historia;
        confereTudo(QStringLiteral("início da sequência %1").arg(s));
        for (int p = 0; p < kPassos && !HasFailure(); ++p) {
            const Acao& acao = tabela[qualAcao(gerador)];
            const qint64 op = kOperacoes[qualOperacao(gerador)].op;
            const bool naOutra = segundaEstacao(gerador);
            historia << QStringLiteral("%1 %2 em %3").arg(QString::fromUtf8(acao.nome)).arg(op).arg(naOutra ? "B" : "A");
            ++vezes[QString::fromUtf8(acao.nome)];
            if (naOutra)
                b.executa([&] { acao.roda(*this, eb, op); });
            else
                acao.roda(*this, a, op);
            confereTudo(QStringLiteral("sequência %1: %2").arg(s).arg(historia.join(QStringLiteral(", "))));
        }
        // B's windows live on B's thread.
        b.executa([&eb] { eb.janelas.clear(); });
    }
    // Every action ran, from both workstations, many times.
    for (const Acao& acao : tabela) EXPECT_GT(vezes[QString::fromUtf8(acao.nome)], kSequencias) << acao.nome;
}

}  // namespace
