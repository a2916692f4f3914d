// Random sequences of the actions that post or change an operation's or a title's state,
// run from two workstations whose windows (operation summaries, the settlement list, the
// due dates of the title manager's grid) stay loaded between steps. After every step, read
// on both workstations' connections:
//  - each operation's ledger rows agree with its state (its net on account 1 and minus
//    its adjustments subtotal in acertos while closed, nothing otherwise);
//  - closed operations hold only closed titles;
//  - on each account, the title lines (cash lines of no operation) add up to the values
//    of the titles settled into it, each turned as the account turns it;
//  - each title's own lines are its reversals: one pair of history 28 for each, taking
//    its value back out of the account it names;
//  - a settled title is in an account; an open one has no settlement date;
//  - no ledger row has been deleted or changed.
// Seeded, so a failure repeats.
//
// The actions are a table: a new action that touches the ledger adds its row (and, when
// it has one, its own invariant to `invariantes`).
#include "../../operations/tests/teste_livro.h"
#include "baixa_titulos.h"
#include "cheque_devolvido.h"
#include "estacao_teste.h"
#include "estorno.h"
#include "lancamento_baixa.h"
#include "prorrogacao.h"
#include "salva_titulo.h"
#include "transferencia.h"

#include <map>
#include <random>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr int kSequencias = 200;
constexpr int kPassos = 8;
constexpr unsigned kSemente = 20261214;

// Operations of two clients, each with its net value and adjustments subtotal. The last
// two are closed when a sequence starts and their titles take the title actions; the
// deletion only takes the others (it removes every title of an operation, settled or
// not, and a settled title's money with it is no title's any more).
struct OperacaoInicial {
    qint64 op;
    qint64 cliente;
    double liquido;
    double acertos;
    bool comTitulos;
};
constexpr OperacaoInicial kOperacoes[] = {
    {801, kClienteBeta, 950, 150, false},  {802, kClienteBeta, 1200.5, 0, false},
    {803, kClienteAlfa, 400, -80, false},  {804, kClienteBeta, 600, 0, true},
    {805, kClienteAlfa, 300.4, 0, true},
};
// Titles added to each operation with titles, besides the one of its net value.
constexpr double kMaisTitulos[] = {120.35, 77.1};
// The accounts titles are settled or transferred into; account 1 turns the sign.
constexpr qint64 kContas[] = {1, 3};

QDate dia(int n) { return baseOperacao().addDays(n); }

// What one workstation keeps between steps: its summary windows, its settlement list and
// the due dates its title windows read, as loaded the last time.
struct Estacao {
    std::map<qint64, std::unique_ptr<ResumoOperacao>> janelas;
    std::optional<QList<LinhaBaixaTitulos>> listaBaixa;
    std::map<qint64, QDate> vencimentos;

    ResumoOperacao& janela(qint64 op) {
        auto& j = janelas[op];
        if (!j) j = LivroOperacoes::janela(op);
        return *j;
    }
    // The settlement window's search: open titles of the closed operations with titles.
    QList<LinhaBaixaTitulos>& lista() {
        if (!listaBaixa) {
            listaBaixa.emplace();
            QSqlQuery q = db::executar(quelvar::strConn,
                                       QStringLiteral("SELECT digitacao_id, docto, valor FROM digitacao WHERE operacao_id "
                                                      "IN (804, 805) AND fechado = 1 AND baixado = 0 AND excluido = 0 "
                                                      "ORDER BY digitacao_id"));
            while (q.next())
                listaBaixa->append({q.value(0).toLongLong(), QString(), q.value(1).toString(),
                                    MostraValor(q.value(2).toDouble()), QStringLiteral("SACADO"), QStringLiteral("Não"),
                                    QStringLiteral("Não"), QStringLiteral("0")});
        }
        return *listaBaixa;
    }
    // The title manager's grid, open since the sequence started or the last reload: the
    // due dates as it showed them then.
    void carregaGrade() {
        vencimentos.clear();
        QSqlQuery q = db::executar(quelvar::strConn, QStringLiteral("SELECT digitacao_id, vencimento FROM digitacao "
                                                                    "WHERE operacao_id IN (804, 805)"));
        while (q.next()) vencimentos[q.value(0).toLongLong()] = q.value(1).toDate();
    }
    QDate vencimento(qint64 id) { return vencimentos[id]; }
};

// Totals of a ledger table, to see that rows are only ever added.
struct Registro {
    qint64 ultimo = 0;  // highest id
    qint64 linhas = 0;
    qint64 soma = 0;    // ten-thousandths
};

class PropriedadeLivroTest : public LivroOperacoes {
protected:
    // What an action is run on.
    enum class Alvo {
        Operacao,           // any operation
        OperacaoExcluivel,  // one whose titles take no title action
        Titulo,             // a title of the operations with titles
    };
    // True when the action wrote, false when it refused or found nothing to do.
    using Passo = std::function<bool(PropriedadeLivroTest&, Estacao&, qint64 alvo)>;
    struct Acao {
        const char* nome;
        Alvo alvo;
        Passo roda;
    };

    static const QList<Acao>& acoes() {
        static const QList<Acao> a = {
            {"fechar", Alvo::Operacao,
             [](PropriedadeLivroTest&, Estacao& e, qint64 op) { return fecha(e.janela(op)) == ResultadoFechamento::Fechada; }},
            {"reabrir", Alvo::Operacao,
             [](PropriedadeLivroTest&, Estacao&, qint64 op) { return ReabreOperacao(strConn(), op, dia(7)); }},
            {"excluir", Alvo::OperacaoExcluivel,
             [](PropriedadeLivroTest& t, Estacao& e, qint64 op) {
                 t.prompter_.entradas.enqueue(QStringLiteral("segredo"));
                 return ExcluiOperacao(e.janela(op)) == ResultadoExclusao::Excluida;
             }},
            {"digitar título", Alvo::Operacao,
             [](PropriedadeLivroTest& t, Estacao&, qint64 op) {
                 TituloDigitado d;
                 d.txordem = QStringLiteral("0");
                 d.txdocto = QStringLiteral("D%1").arg(++t.documentos_);
                 d.txvalor = QStringLiteral("R$ 100,00");
                 d.txvencimento = QStringLiteral("01/04/2026");
                 d.txemissao = QStringLiteral("02/03/2026");
                 d.txcnpj_cpf = QStringLiteral("12345678909");
                 d.txsacado = QStringLiteral("SACADO DE TESTE");
                 return SalvaTitulo(strConn(), d, op, t.clienteDe(op), dia(0)).gravou;
             }},
            // "Baixar Marcados" on the title and perhaps one more row of the list as this
            // workstation last searched it; the window searches again after a settlement.
            {"baixar", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao& e, qint64 id) {
                 PedidoBaixaTitulos p;
                 p.linhas = e.lista();
                 std::bernoulli_distribution outra(0.3);
                 bool marcou = false;
                 for (LinhaBaixaTitulos& l : p.linhas)
                     if (l.digitacao_id == id || outra(t.gerador_)) {
                         l.marca = QStringLiteral("Sim");
                         marcou = true;
                     }
                 // Nothing marked: the user does not press the button.
                 if (!marcou) return false;
                 p.dataBaixa = dia(3).toString(u"dd/MM/yyyy");
                 p.conta_id = t.conta();
                 p.textoTotal = QStringLiteral("títulos");
                 const ResultadoBaixaTitulos r = BaixaMarcados(p, [](const QString&) { return QStringLiteral("N"); });
                 if (r.fim != FimBaixaTitulos::Baixada) return false;
                 e.listaBaixa.reset();
                 return r.total != Moeda{};
             }},
            {"estornar", Alvo::Titulo,
             [](PropriedadeLivroTest&, Estacao&, qint64 id) {
                 return EstornaBaixa({id, dia(5), QStringLiteral("estorno")}) == FimEstorno::Feito;
             }},
            {"cheque devolvido", Alvo::Titulo,
             [](PropriedadeLivroTest&, Estacao&, qint64 id) {
                 return DevolveCheque({id, dia(6), QStringLiteral("devolvido")}) == FimEstorno::Feito;
             }},
            {"transferir", Alvo::Titulo,
             [](PropriedadeLivroTest& t, Estacao&, qint64 id) {
                 std::bernoulli_distribution orfao(0.25);
                 return TransfereTitulos(strConn(), {id}, orfao(t.gerador_) ? 0 : t.conta()) == 1;
             }},
            // From the due date this workstation's grid shows; it reads it again only when
            // reloaded.
            {"prorrogar", Alvo::Titulo,
             [](PropriedadeLivroTest&, Estacao& e, qint64 id) {
                 const QDate anterior = e.vencimento(id);
                 if (!GravaProrrogacao(strConn(), {id, anterior, anterior.addDays(7), QStringLiteral("motivo")}))
                     return false;
                 e.vencimentos[id] = anterior.addDays(7);
                 return true;
             }},
            // The windows loaded again, as a user opening them anew.
            {"recarregar janelas", Alvo::Operacao,
             [](PropriedadeLivroTest&, Estacao& e, qint64 op) {
                 e.janelas.erase(op);
                 e.listaBaixa.reset();
                 e.carregaGrade();
                 return true;
             }},
        };
        return a;
    }

    qint64 clienteDe(qint64 op) const {
        for (const auto& o : kOperacoes)
            if (o.op == op) return o.cliente;
        return 0;
    }
    qint64 conta() {
        std::uniform_int_distribution<int> qual(0, static_cast<int>(std::size(kContas)) - 1);
        return kContas[qual(gerador_)];
    }

    void recomeca() {
        for (const char* t : {"operacao", "planilhas", "digitacao", "checagem", "entradas", "caixa_nova", "acertos",
                              "prorrogacoes", "log_geral"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        titulos_.clear();
        for (const auto& o : kOperacoes) {
            cria(o.op, o.cliente, o.liquido, o.acertos);
            if (!o.comTitulos) continue;
            for (double v : kMaisTitulos)
                db::executar(strConn(),
                             "INSERT INTO digitacao (operacao_id, cli_id, docto, vencimento, valor) VALUES (?, ?, ?, ?, ?)",
                             {o.op, o.cliente, QStringLiteral("T%1-%2").arg(o.op).arg(v), dia(40), v});
            EXPECT_EQ(fecha(*janela(o.op)), ResultadoFechamento::Fechada);
            QSqlQuery q = db::executar(strConn(), "SELECT digitacao_id FROM digitacao WHERE operacao_id = ?", {o.op});
            while (q.next()) titulos_.append(q.value(0).toLongLong());
        }
        registros_.clear();
    }

    // The rows that were there before the step are all still there, unchanged in sum:
    // per ledger table, the count and sum up to the highest key seen last time, then the
    // highest key, count and sum now. One statement.
    ::testing::AssertionResult nadaApagado() {
        static const std::pair<const char*, const char*> kTabelas[] = {
            {"entradas", "entrada_id"}, {"caixa_nova", "caixa_id"}, {"acertos", "acertos_id"}};
        QStringList colunas;
        QVariantList valores;
        for (const auto& [tabela, chave] : kTabelas) {
            const QString soma = QStringLiteral("CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED)");
            colunas << QStringLiteral("(SELECT COUNT(*) FROM %1 WHERE %2 <= ?)").arg(QLatin1String(tabela), QLatin1String(chave))
                    << QStringLiteral("(SELECT %3 FROM %1 WHERE %2 <= ?)").arg(QLatin1String(tabela), QLatin1String(chave), soma)
                    << QStringLiteral("(SELECT COALESCE(MAX(%2), 0) FROM %1)").arg(QLatin1String(tabela), QLatin1String(chave))
                    << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(QLatin1String(tabela))
                    << QStringLiteral("(SELECT %2 FROM %1)").arg(QLatin1String(tabela), soma);
            const Registro antes = registros_[tabela];
            valores << antes.ultimo << antes.ultimo;
        }
        QSqlQuery q = db::executar(strConn(), QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")), valores);
        q.next();
        ::testing::AssertionResult r = ::testing::AssertionSuccess();
        for (int k = 0; k < 3; ++k) {
            const char* tabela = kTabelas[k].first;
            Registro& antes = registros_[tabela];
            if (q.value(5 * k).toLongLong() != antes.linhas || q.value(5 * k + 1).toLongLong() != antes.soma)
                r = ::testing::AssertionFailure() << tabela << ": linhas anteriores apagadas ou mudadas";
            antes = {q.value(5 * k + 2).toLongLong(), q.value(5 * k + 3).toLongLong(), q.value(5 * k + 4).toLongLong()};
        }
        return r;
    }

    // Every invariant that reads only the database, on this thread's connection; the
    // texts of those that do not hold. A few statements, each over all rows: it runs
    // twice after every step.
    static QStringList invariantes() {
        QStringList falhas;
        // Each operation's ledger rows against its state; a deleted one has no row.
        QSqlQuery o = db::executar(
            strConn(),
            "SELECT k.seq, COALESCE(o.situacao, -1), CAST(COALESCE(o.liquido, 0) * 10000 AS SIGNED), "
            "CAST(COALESCE(o.subtot_reemb, 0) * 10000 AS SIGNED), "
            "(SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM entradas WHERE operacao_id = k.seq AND "
            "conta_id = 1), "
            "(SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM caixa_nova WHERE operacao_id = k.seq AND "
            "conta_id = 1), "
            "(SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM acertos WHERE operacao_id = k.seq) "
            "FROM seq_801_to_805 k LEFT JOIN operacao o ON o.operacao_id = k.seq");
        while (o.next()) {
            const bool fechada = o.value(1).toInt() == 1;
            const Moeda liquido{fechada ? o.value(2).toLongLong() : 0};
            const Moeda acertos{fechada ? -o.value(3).toLongLong() : 0};
            const Moeda entradas{o.value(4).toLongLong()}, caixa{o.value(5).toLongLong()}, a{o.value(6).toLongLong()};
            if (entradas != liquido || caixa != liquido || a != acertos)
                falhas << QStringLiteral("operação %1 situação %2: conta 1 %3 (linhas %4), esperado %5; acertos %6, "
                                         "esperado %7")
                              .arg(o.value(0).toLongLong())
                              .arg(o.value(1).toInt())
                              .arg(entradas.paraTexto(), caixa.paraTexto(), liquido.paraTexto(), a.paraTexto(),
                                   acertos.paraTexto());
        }

        // Each account's title lines (no operation) against the titles settled into it;
        // none in any other account. Then the titles' states: each follows its operation
        // (closed or not), a settled one is in an account with its date, an open one has
        // no settlement date.
        QSqlQuery c = db::executar(
            strConn(),
            "SELECT k.conta, (SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS SIGNED) FROM caixa_nova WHERE "
            "conta_id = k.conta AND COALESCE(operacao_id, 0) = 0), (SELECT CAST(COALESCE(SUM(valor), 0) * 10000 AS "
            "SIGNED) FROM digitacao WHERE baixado <> 0 AND excluido = 0 AND conta_id = k.conta), "
            "(SELECT COUNT(*) FROM caixa_nova WHERE COALESCE(operacao_id, 0) = 0 AND conta_id NOT IN (1, 3)), "
            "(SELECT COUNT(*) FROM digitacao d JOIN operacao o ON o.operacao_id = d.operacao_id WHERE "
            "d.fechado <> (o.situacao <> 0)), "
            "(SELECT COUNT(*) FROM digitacao WHERE (baixado <> 0 AND (conta_id NOT IN (1, 3) OR baixa IS NULL)) OR "
            "(baixado = 0 AND baixa IS NOT NULL)) "
            "FROM (SELECT 1 AS conta UNION ALL SELECT 3) k");
        while (c.next()) {
            const qint64 conta = c.value(0).toLongLong();
            const Moeda linhas{c.value(1).toLongLong()};
            const Moeda esperado = ComSinalDaConta(Moeda{c.value(2).toLongLong()}, conta);
            if (linhas != esperado)
                falhas << QStringLiteral("conta %1: linhas de títulos %2, títulos baixados nela %3")
                              .arg(conta)
                              .arg(linhas.paraTexto(), esperado.paraTexto());
            if (conta != 1) continue;
            if (const qint64 n = c.value(3).toLongLong())
                falhas << QStringLiteral("%1 linha(s) de título fora das contas").arg(n);
            if (const qint64 n = c.value(4).toLongLong())
                falhas << QStringLiteral("%1 título(s) com estado diferente do da operação").arg(n);
            if (const qint64 n = c.value(5).toLongLong())
                falhas << QStringLiteral("%1 título(s) baixado(s) sem conta ou data, ou aberto(s) com data de baixa")
                              .arg(n);
        }

        // Each title's own rows: its reversals, one pair each, its value out of the account.
        QSqlQuery q = db::executar(
            strConn(),
            "SELECT e.digitacao_id, e.conta_id, COUNT(*), SUM(e.historico_id <> 28), "
            "CAST(SUM((SELECT COALESCE(SUM(c.valor), 0) FROM caixa_nova c WHERE c.entrada_id = e.entrada_id)) * 10000 "
            "AS SIGNED), (SELECT COUNT(*) FROM caixa_nova c JOIN entradas ce ON ce.entrada_id = c.entrada_id WHERE "
            "c.digitacao_id = e.digitacao_id AND c.conta_id = e.conta_id AND ce.digitacao_id = c.digitacao_id), "
            "CAST(COALESCE(MAX(d.valor), 0) * 10000 AS SIGNED) "
            "FROM entradas e LEFT JOIN digitacao d ON d.digitacao_id = e.digitacao_id "
            "WHERE COALESCE(e.digitacao_id, 0) <> 0 GROUP BY e.digitacao_id, e.conta_id");
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong(), c = q.value(1).toLongLong(), pares = q.value(2).toLongLong();
            const Moeda linhas{q.value(4).toLongLong()};
            const Moeda esperado{ComSinalDaConta(-Moeda{q.value(6).toLongLong()}, c).dezmilesimos * pares};
            if (q.value(3).toLongLong() != 0 || q.value(5).toLongLong() != pares || linhas != esperado)
                falhas << QStringLiteral("título %1 na conta %2: %3 lançamento(s), %4 de outro histórico, %5 linha(s) "
                                         "somando %6, esperado %7")
                              .arg(id)
                              .arg(c)
                              .arg(pares)
                              .arg(q.value(3).toLongLong())
                              .arg(q.value(5).toLongLong())
                              .arg(linhas.paraTexto(), esperado.paraTexto());
        }

        // All the lines naming a live title, per account: its value where it is settled,
        // nothing where it is not (settled and reversed nets to zero).
        QSqlQuery t = db::executar(
            strConn(),
            "SELECT c.digitacao_id, c.conta_id, CAST(SUM(c.valor) * 10000 AS SIGNED), MAX(d.baixado <> 0 AND "
            "d.conta_id = c.conta_id), CAST(MAX(ROUND(d.valor, 2)) * 10000 AS SIGNED) FROM caixa_nova c JOIN "
            "digitacao d ON d.digitacao_id = c.digitacao_id WHERE d.excluido = 0 GROUP BY c.digitacao_id, c.conta_id");
        while (t.next()) {
            const qint64 conta = t.value(1).toLongLong();
            const Moeda soma{t.value(2).toLongLong()};
            const Moeda esperado =
                t.value(3).toInt() != 0 ? ComSinalDaConta(Moeda{t.value(4).toLongLong()}, conta) : Moeda{};
            if (soma != esperado)
                falhas << QStringLiteral("título %1 na conta %2: suas linhas somam %3, esperado %4")
                              .arg(t.value(0).toLongLong())
                              .arg(conta)
                              .arg(soma.paraTexto(), esperado.paraTexto());
        }
        return falhas;
    }

    void confereTudo(EstacaoTeste& b, const QString& onde) {
        SCOPED_TRACE(onde.toStdString());
        const QStringList a = invariantes();
        EXPECT_TRUE(a.isEmpty()) << "estação A: " << a.join(QStringLiteral("; ")).toStdString();
        const QStringList nb = b.executa([] { return invariantes(); });
        EXPECT_TRUE(nb.isEmpty()) << "estação B: " << nb.join(QStringLiteral("; ")).toStdString();
        EXPECT_TRUE(nadaApagado());
    }

    std::mt19937 gerador_{kSemente};
    QList<qint64> titulos_;
    std::map<QString, Registro> registros_;
    int documentos_ = 0;
};

TEST_F(PropriedadeLivroTest, SequenciasDeDuasEstacoesMantemOLivroCerto) {
    db::executar(strConn(), "INSERT IGNORE INTO contas (conta_id, nome) VALUES (3, 'BANCO TRES')");
    const QList<Acao>& tabela = acoes();
    std::uniform_int_distribution<int> qualAcao(0, static_cast<int>(tabela.size()) - 1);
    std::uniform_int_distribution<int> qualOperacao(0, static_cast<int>(std::size(kOperacoes)) - 1);
    std::bernoulli_distribution segundaEstacao(0.5);
    std::map<QString, int> vezes, feitas;

    EstacaoTeste b;
    for (int s = 0; s < kSequencias && !HasFailure(); ++s) {
        recomeca();
        // A balance the operations of Beta may or may not settle.
        if (s % 3 != 0) LancaAcerto(kClienteBeta, reais(150), baseOperacao(), 0, QStringLiteral("acerto"), 1);
        Estacao a;
        Estacao eb;
        a.carregaGrade();
        b.executa([&eb] { eb.carregaGrade(); });
        QStringList historia;
        confereTudo(b, QStringLiteral("início da sequência %1").arg(s));
        for (int p = 0; p < kPassos && !HasFailure(); ++p) {
            const Acao& acao = tabela[qualAcao(gerador_)];
            qint64 alvo = 0;
            switch (acao.alvo) {
            case Alvo::Operacao: alvo = kOperacoes[qualOperacao(gerador_)].op; break;
            case Alvo::OperacaoExcluivel: {
                std::uniform_int_distribution<int> qual(0, 2);
                alvo = kOperacoes[qual(gerador_)].op;
                break;
            }
            case Alvo::Titulo: {
                std::uniform_int_distribution<int> qual(0, static_cast<int>(titulos_.size()) - 1);
                alvo = titulos_[qual(gerador_)];
                break;
            }
            }
            const bool naOutra = segundaEstacao(gerador_);
            historia << QStringLiteral("%1 %2 em %3").arg(QString::fromUtf8(acao.nome)).arg(alvo).arg(naOutra ? "B" : "A");
            const QString nome = QString::fromUtf8(acao.nome);
            ++vezes[nome];
            const bool feita = naOutra ? b.executa([&] { return acao.roda(*this, eb, alvo); }) : acao.roda(*this, a, alvo);
            feitas[nome] += feita;
            confereTudo(b, QStringLiteral("sequência %1: %2").arg(s).arg(historia.join(QStringLiteral(", "))));
        }
        // B's windows live on B's thread.
        b.executa([&eb] { eb.janelas.clear(); });
    }
    // Every action ran many times, and wrote at least once; the title actions were also
    // refused, a stale window or the other workstation having got there first.
    const int media = kSequencias * kPassos / static_cast<int>(tabela.size());
    for (const Acao& acao : tabela) {
        const QString nome = QString::fromUtf8(acao.nome);
        EXPECT_GT(vezes[nome], media / 2) << acao.nome;
        EXPECT_GT(feitas[nome], 0) << acao.nome;
        if (acao.alvo == Alvo::Titulo) {
            EXPECT_LT(feitas[nome], vezes[nome]) << acao.nome;
        }
    }
}

}  // namespace
