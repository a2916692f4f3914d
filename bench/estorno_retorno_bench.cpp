// The undo of a title the older bank return settled, on the data set scripts/bench loaded
// (about 1.5 million cash lines) taken as a ledger from before the upgrade: two files of
// that return written as it wrote them (the file of the 11th, then the file of the 12th
// holding a payment of the 10th), the later file's total reversed in the older cash book
// and paired as the upgrade pairs it, the mark put past every line, and the upgrade's link
// made. Timed: the undo of the earlier file's title (booked back from its file's account),
// of the later file's title (refused, naming the reversal) and of a title with no `cnab`
// row (asked about); each in a transaction rolled back, the fastest of three, beside its
// statements recorded from the server's log and replayed by the mariadb client in one
// session. The data set is put back as it was at the end.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "estorno.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "livro_versao3.h"
#include "valores_sql.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace quelvar;

const QDate kDiaDoEstornoRetorno(2026, 11, 30);

// What the run adds to the data set, to take it away again.
struct Antes {
    qint64 caixa = 0, entrada = 0, cnab = 0, marco = 0;
    QList<qint64> titulos;
};

void poeDeVolta(const Antes& a) {
    db::executar(strConn, QStringLiteral("DELETE FROM cnab_totais WHERE cnab_id > ?"), {id64(a.cnab)});
    db::executar(strConn, QStringLiteral("DELETE FROM cnab WHERE cnab_id > ?"), {id64(a.cnab)});
    db::executar(strConn, QStringLiteral("DELETE FROM caixa_nova WHERE caixa_id > ?"), {id64(a.caixa)});
    db::executar(strConn, QStringLiteral("DELETE FROM entradas WHERE entrada_id > ?"), {id64(a.entrada)});
    for (const qint64 t : a.titulos)
        db::executar(strConn,
                     QStringLiteral("UPDATE digitacao SET baixado = 0, baixa = NULL, tipo_baixa = 0, mora_valor = 0, "
                                    "desconto = 0, cnab_id = NULL, observacao = NULL WHERE digitacao_id = ?"),
                     {id64(t)});
    db::executar(strConn, QStringLiteral("UPDATE configs_empresa SET caixa_marco_id = ? WHERE configs_empresa_id = 1"),
                 {id64(a.marco)});
}

qint64 maior(const QString& tabela, const QString& chave) {
    return db::escalar(strConn, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(chave, tabela)).toLongLong();
}

void BM_EstornoDeTituloDoRetornoAntigo(benchmark::State& state) {
    if (!bench::usaBaseCarregada(state)) return;
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    const QString banco = bench::baseCarregada().banco;
    const auto& servidor = bench::baseCarregada().servidor;
    const QStringList abre{QStringLiteral("START TRANSACTION")}, desfaz{QStringLiteral("ROLLBACK")};
    Antes antes;
    bool mexeu = false;
    try {
        QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT digitacao_id FROM digitacao WHERE baixado = 0 AND "
                                                           "excluido = 0 AND COALESCE(cnab_id, 0) = 0 AND "
                                                           "COALESCE(observacao, '') = '' ORDER BY digitacao_id DESC "
                                                           "LIMIT 4"));
        while (q.next()) antes.titulos << q.value(0).toLongLong();
        q.finish();
        if (antes.titulos.size() < 4) throw std::runtime_error("not four open titles");
        antes.caixa = maior(QStringLiteral("caixa_nova"), QStringLiteral("caixa_id"));
        antes.entrada = maior(QStringLiteral("entradas"), QStringLiteral("entrada_id"));
        antes.cnab = maior(QStringLiteral("cnab"), QStringLiteral("cnab_id"));
        antes.marco = MarcoDasLinhas();
        mexeu = true;
        const qint64 t1 = antes.titulos[0], t2 = antes.titulos[1], t3 = antes.titulos[2], semRegistro = antes.titulos[3];
        constexpr qint64 conta = 2;
        const QDate d10(2026, 11, 10), d11(2026, 11, 11), d12(2026, 11, 12);
        // Each paid at its row's value, as the bank reports it.
        const auto valor = [](qint64 id) {
            return db::escalar(strConn, QStringLiteral("SELECT ROUND(valor, 2) FROM digitacao WHERE digitacao_id = ?"),
                               {id64(id)})
                .toDouble();
        };
        teste::versao3::RetornoDoBanco(strConn, {{t2, valor(t2), 0, 0, d11}}, conta, QDateTime(d11, QTime(18, 0)));
        const qint64 total1 =
            teste::versao3::RetornoDoBanco(strConn, {{t1, valor(t1), 0, 0, d10}, {t3, valor(t3), 0, 0, d12}}, conta,
                                    QDateTime(d12, QTime(18, 0)))
                .first();
        const qint64 estorno1 = teste::versao3::EstornoNoCaixa(strConn, total1);
        // As the upgrade's pairing marks them.
        db::executar(strConn, QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?"),
                     {id64(total1), id64(estorno1)});
        db::executar(strConn, QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?"),
                     {kEstornadoNoCaixa, id64(total1)});
        // Settled by the return with no cnab row, months before: the search by dates finds
        // nothing to refuse it and asks.
        db::executar(strConn,
                     QStringLiteral("UPDATE digitacao SET baixado = 5, tipo_baixa = 5, baixa = ?, conta_id = ? WHERE "
                                    "digitacao_id = ?"),
                     {QDate(2026, 9, 1), id64(conta), id64(semRegistro)});
        db::executar(strConn,
                     QStringLiteral("UPDATE configs_empresa SET caixa_marco_id = (SELECT MAX(caixa_id) + 1 FROM "
                                    "caixa_nova) WHERE configs_empresa_id = 1"));
        const qint64 linhas = db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM caixa_nova")).toLongLong();
        QElapsedTimer relogioLigacao;
        relogioLigacao.start();
        const LigacoesRetorno ligacoes = LigaRetornosAntigos();
        const double ligacao = relogioLigacao.nsecsElapsed() / 1e9;
        if (ligacoes.ligadas < 3) throw std::runtime_error("the upgrade did not link the return's titles");

        struct Acao {
            QString nome;
            qint64 id;
            FimEstorno esperado;
        };
        const QList<Acao> acoes{
            {QStringLiteral("undo of an older return's title, its file standing"), t2, FimEstorno::Feito},
            {QStringLiteral("undo of an older return's title, its file's total reversed"), t1, FimEstorno::Antigo},
            {QStringLiteral("undo of an older return's title, no cnab row"), semRegistro, FimEstorno::AntigoPergunta},
        };
        // Each in a transaction rolled back (the undo's own joins it).
        const auto roda = [&](const Acao& a) {
            db::Transacao desfeita(strConn);
            QElapsedTimer r;
            r.start();
            const FimEstorno f = EstornaBaixa({a.id, kDiaDoEstornoRetorno, QStringLiteral("bench")});
            const double s = r.nsecsElapsed() / 1e9;
            if (f != a.esperado)
                throw std::runtime_error(QStringLiteral("%1: ended %2").arg(a.nome).arg(static_cast<int>(f)).toStdString());
            return s;
        };
        for (auto _ : state) {
            for (const Acao& a : acoes) {
                roda(a);  // warms the pages it reads
                QList<double> programa, cliente;
                for (int i = 0; i < 3; ++i) programa << roda(a);
                QList<QStringList> gravados;
                gravados.append(bench::comandosEnviados(servidor, strConn, [&] { roda(a); }));
                for (int i = 0; i < 3; ++i)
                    cliente << bench::segundosReproducao(servidor, banco, gravados, abre, desfaz).value(0);
                const double p = *std::min_element(programa.begin(), programa.end());
                const double c = *std::min_element(cliente.begin(), cliente.end());
                std::printf("%s, ledger of %lld lines: %.1f ms; client replaying its %lld statements in one session "
                            "%.1f ms; ratio %.2f\n",
                            qPrintable(a.nome), static_cast<long long>(linhas), p * 1000,
                            static_cast<long long>(gravados.first().size()), c * 1000, c > 0 ? p / c : 0.0);
                bench::registra({a.nome, p * 1000, c * 1000, QStringLiteral("ms"), QStringLiteral("client replay"),
                                 QStringLiteral("<= 300 ms"), p <= 0.3});
            }
            std::printf("the upgrade's link on %lld lines: %.3f s; linked %lld, no data_evento %lld, another "
                        "application in the same second %lld, totals in two accounts %lld, no totals %lld; titles "
                        "settled by the return with no cnab row %lld\n",
                        static_cast<long long>(linhas), ligacao, static_cast<long long>(ligacoes.ligadas),
                        static_cast<long long>(ligacoes.semData), static_cast<long long>(ligacoes.mesmoSegundo),
                        static_cast<long long>(ligacoes.duasContas), static_cast<long long>(ligacoes.semTotais),
                        static_cast<long long>(ligacoes.semRegistro));
        }
    } catch (const db::Erro& e) {
        state.SkipWithError(e.texto().toStdString().c_str());
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
    if (mexeu) {
        try {
            poeDeVolta(antes);
        } catch (const db::Erro& e) {
            std::printf("the data set could not be put back: %s\n", qPrintable(e.texto()));
        }
    }
    instalarPrompter(nullptr);
}
BENCHMARK(BM_EstornoDeTituloDoRetornoAntigo)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
