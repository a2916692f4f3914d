// The older bank return on the data set scripts/bench loaded (about 1.5 million cash
// lines), taken as a ledger from before the upgrade.
//
// The undo: two files of that return written as it wrote them (the file of the 11th, then
// the file of the 12th holding a payment of the 10th), the later file's total reversed in
// the older cash book and paired as the upgrade pairs it; and a title settled by that
// return whose `cnab` row was purged, paid among two hundred other files over its days,
// some of their totals reversed, as on a real ledger. The mark is put past every line and
// the upgrade's link made. Timed: the undo of the earlier file's title (booked back from
// its file's account), of the later file's title (refused, naming the reversal) and of
// the title with no row of its own (asked about); each in a transaction rolled back, the
// fastest of three, beside its statements recorded from the server's log and replayed by
// the mariadb client in one session.
//
// The link on a generated history: two thousand open titles of the data set paid in files
// of one to twelve titles over two months, into three accounts, one file's totals in
// twenty reversed; the link made with the applying workstation's clock equal to the
// server's and again an hour ahead of it. For each, how many titles are linked, left
// ambiguous or without totals, and what their undo does (done, asked, refused, each in a
// transaction rolled back). The link's time is printed beside the mariadb client reading
// the rows it reads. Then each is undone for good, and the upgrade's list of titles booked
// back twice looked at. The data set is put back as it was at the end.
#include "ambiente_bench.h"
#include "banco.h"
#include "estado.h"
#include "estorno.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "ligacao_retorno.h"
#include "livro_versao3.h"
#include "lotes.h"
#include "valores_sql.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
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
    db::executar(strConn, QStringLiteral("DELETE FROM cnab_ligacoes"));
    db::executar(strConn, QStringLiteral("DELETE FROM cnab WHERE cnab_id > ?"), {id64(a.cnab)});
    db::executar(strConn, QStringLiteral("DELETE FROM caixa_nova WHERE caixa_id > ?"), {id64(a.caixa)});
    db::executar(strConn, QStringLiteral("DELETE FROM entradas WHERE entrada_id > ?"), {id64(a.entrada)});
    db::EmLotes(a.titulos, [](const QList<qint64>& parte) {
        db::executar(strConn,
                     QStringLiteral("UPDATE digitacao SET baixado = 0, baixa = NULL, tipo_baixa = 0, mora_valor = 0, "
                                    "desconto = 0, cnab_id = NULL, observacao = NULL WHERE digitacao_id IN (") +
                         db::Marcadores(parte.size()) + u')',
                     QVariantList(parte.begin(), parte.end()));
    });
    db::executar(strConn, QStringLiteral("UPDATE configs_empresa SET caixa_marco_id = ? WHERE configs_empresa_id = 1"),
                 {id64(a.marco)});
}

qint64 maior(const QString& tabela, const QString& chave) {
    return db::escalar(strConn, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(chave, tabela)).toLongLong();
}

// Each paid at its row's value, as the bank reports it.
double valorDe(qint64 id) {
    return db::escalar(strConn, QStringLiteral("SELECT ROUND(valor, 2) FROM digitacao WHERE digitacao_id = ?"),
                       {id64(id)})
        .toDouble();
}

// The older cash book's reversal of a total, paired as the upgrade pairs it.
void estornaNoCaixaAntigo(qint64 total) {
    const qint64 estorno = teste::versao3::EstornoNoCaixa(strConn, total);
    db::executar(strConn, QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?"),
                 {id64(total), id64(estorno)});
    db::executar(strConn, QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?"),
                 {kEstornadoNoCaixa, id64(total)});
}

// Every line from before the mark.
void marcoDepoisDeTudo() {
    db::executar(strConn, QStringLiteral("UPDATE configs_empresa SET caixa_marco_id = (SELECT MAX(caixa_id) + 1 FROM "
                                         "caixa_nova) WHERE configs_empresa_id = 1"));
}

// The undo of a title in a transaction rolled back (the undo's own joins it), and how long it took.
std::pair<FimEstorno, double> desfazEmVao(qint64 id) {
    db::Transacao desfeita(strConn);
    QElapsedTimer r;
    r.start();
    const FimEstorno f = EstornaBaixa({id, kDiaDoEstornoRetorno, QStringLiteral("bench")});
    return {f, r.nsecsElapsed() / 1e9};
}

QList<qint64> titulosAbertos(int quantos) {
    QList<qint64> r;
    QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT digitacao_id FROM digitacao WHERE baixado = 0 AND "
                                                       "excluido = 0 AND COALESCE(cnab_id, 0) = 0 AND "
                                                       "COALESCE(observacao, '') = '' ORDER BY digitacao_id DESC "
                                                       "LIMIT ?"),
                               {quantos});
    while (q.next()) r << q.value(0).toLongLong();
    if (r.size() < quantos) throw std::runtime_error("not enough open titles");
    return r;
}

constexpr int kMaiorArquivo = 12;

// Files of the older return of one to kMaiorArquivo titles over the titles given (until
// `arquivos` are written, if fewer), from `inicio` on, a file every few hours of the
// server's clock; one in twenty has its value total reversed. How many were written.
int arquivosDoRetorno(const QList<qint64>& titulos, const QDate& inicio, int dias, std::mt19937& g,
                      qint64 estacaoAdiante, int arquivos = std::numeric_limits<int>::max()) {
    std::uniform_int_distribution<int> tamanho(1, kMaiorArquivo), conta(2, 4), atraso(0, 3), dia(0, dias - 1),
        cinco(0, 19);
    QDateTime servidor(inicio, QTime(9, 0));
    int escritos = 0;
    for (qsizetype i = 0; i < titulos.size() && escritos < arquivos; ++escritos) {
        const int n = std::min<int>(tamanho(g), static_cast<int>(titulos.size() - i));
        const QDate data = inicio.addDays(dia(g));
        QList<teste::versao3::PagoNoRetorno> pagos;
        for (int k = 0; k < n; ++k, ++i) {
            const qint64 t = titulos[i];
            pagos.append({t, valorDe(t), 0, 0, data.addDays(-atraso(g))});
        }
        servidor = servidor.addSecs(3 * 3600);
        const QList<qint64> totais = teste::versao3::RetornoDoBanco(strConn, pagos, conta(g), servidor, estacaoAdiante);
        if (cinco(g) == 0) estornaNoCaixaAntigo(totais.first());
    }
    return escritos;
}

// Runs `faz` on `titulos` open titles of the loaded data set, every box answered Yes, and
// puts the data set back as it was, however `faz` ends.
void comTitulosDaBase(benchmark::State& state, int titulos, const std::function<void(const Antes&)>& faz) {
    if (!bench::usaBaseCarregada(state)) return;
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    Antes antes;
    bool mexeu = false;
    try {
        antes.titulos = titulosAbertos(titulos);
        antes.caixa = maior(QStringLiteral("caixa_nova"), QStringLiteral("caixa_id"));
        antes.entrada = maior(QStringLiteral("entradas"), QStringLiteral("entrada_id"));
        antes.cnab = maior(QStringLiteral("cnab"), QStringLiteral("cnab_id"));
        antes.marco = MarcoDasLinhas();
        mexeu = true;
        // The log's keys go on from the data set's, as a log never purged does.
        db::executar(strConn, QStringLiteral("ALTER TABLE cnab AUTO_INCREMENT = 1"));
        faz(antes);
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

void BM_EstornoDeTituloDoRetornoAntigo(benchmark::State& state) {
    constexpr int kOutrosArquivos = 200;
    // Enough titles for that many files however large each is drawn.
    comTitulosDaBase(state, 4 + kOutrosArquivos * kMaiorArquivo, [&](const Antes& antes) {
        const QString banco = bench::baseCarregada().banco;
        const auto& servidor = bench::baseCarregada().servidor;
        const QStringList abre{QStringLiteral("START TRANSACTION")}, desfaz{QStringLiteral("ROLLBACK")};
        const qint64 t1 = antes.titulos[0], t2 = antes.titulos[1], t3 = antes.titulos[2], semRegistro = antes.titulos[3];
        constexpr qint64 conta = 2;
        const QDate d10(2026, 11, 10), d11(2026, 11, 11), d12(2026, 11, 12);
        teste::versao3::RetornoDoBanco(strConn, {{t2, valorDe(t2), 0, 0, d11}}, conta, QDateTime(d11, QTime(18, 0)));
        const qint64 total1 =
            teste::versao3::RetornoDoBanco(strConn, {{t1, valorDe(t1), 0, 0, d10}, {t3, valorDe(t3), 0, 0, d12}},
                                           conta, QDateTime(d12, QTime(18, 0)))
                .first();
        estornaNoCaixaAntigo(total1);
        // Settled by the return and its row purged, paid on the 1st of September among two
        // hundred other files of those days.
        const QDate setembro(2026, 9, 1);
        teste::versao3::RetornoDoBanco(strConn, {{semRegistro, valorDe(semRegistro), 0, 0, setembro}}, conta,
                                       QDateTime(setembro, QTime(10, 0)));
        db::executar(strConn, QStringLiteral("DELETE FROM cnab WHERE digitacao_id = ?"), {id64(semRegistro)});
        std::mt19937 g(20261217);
        if (arquivosDoRetorno(antes.titulos.mid(4), setembro.addDays(-15), 45, g, 0, kOutrosArquivos) !=
            kOutrosArquivos)
            throw std::runtime_error("fewer other files of the older return than meant");
        marcoDepoisDeTudo();
        const qint64 linhas = db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM caixa_nova")).toLongLong();
        // Its time is the other benchmark's figure, beside its reference.
        const LigacoesRetorno ligacoes = LigaRetornosAntigos();
        const auto ligacaoDe = [](qint64 id) {
            return db::escalar(strConn, QStringLiteral("SELECT COALESCE(MIN(ligacao), -1) FROM cnab_ligacoes WHERE "
                                                       "digitacao_id = ?"),
                               {id64(id)})
                .toInt();
        };
        if (ligacaoDe(t1) != 0 || ligacaoDe(t2) != 0 || ligacaoDe(t3) != 0)
            throw std::runtime_error(QStringLiteral("the upgrade did not link the return's titles (their link: %1 %2 %3; "
                                                    "0 linked, 1 more than one file's, 2 no totals): %4 linked, %5 that "
                                                    "more than one file could hold, %6 without totals")
                                         .arg(ligacaoDe(t1))
                                         .arg(ligacaoDe(t2))
                                         .arg(ligacaoDe(t3))
                                         .arg(ligacoes.ligadas)
                                         .arg(ligacoes.ambiguas)
                                         .arg(ligacoes.semTotais)
                                         .toStdString());

        struct Acao {
            QString nome;
            qint64 id;
            QList<FimEstorno> esperado;
        };
        // The title with no row of its own is asked about, or refused where one of the
        // reversed totals of its days is not linked to other titles and could hold it.
        const QList<Acao> acoes{
            {QStringLiteral("undo of an older return's title, its file standing"), t2, {FimEstorno::Feito}},
            {QStringLiteral("undo of an older return's title, its file's total reversed"), t1, {FimEstorno::Antigo}},
            {QStringLiteral("undo of an older return's title, no cnab row, among other files"), semRegistro,
             {FimEstorno::AntigoPergunta, FimEstorno::Antigo}},
        };
        const auto roda = [&](const Acao& a) {
            const auto [f, s] = desfazEmVao(a.id);
            if (!a.esperado.contains(f))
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
            std::printf("the upgrade's link on %lld lines: linked %lld, ambiguous %lld, no totals %lld; titles "
                        "settled by the return with no cnab row of their own %lld\n",
                        static_cast<long long>(linhas), static_cast<long long>(ligacoes.ligadas),
                        static_cast<long long>(ligacoes.ambiguas), static_cast<long long>(ligacoes.semTotais),
                        static_cast<long long>(ligacoes.semRegistro));
        }
    });
}
BENCHMARK(BM_EstornoDeTituloDoRetornoAntigo)->Unit(benchmark::kSecond)->Iterations(1);

// Linked, ambiguous and without totals, by the link; done, asked and refused, by the undo.
struct Contagem {
    qint64 ligadas = 0, ambiguas = 0, semTotais = 0, feitos = 0, perguntas = 0, recusados = 0;
    double segundos = 0;
};

Contagem contaLigacoes(const QList<qint64>& titulos) {
    Contagem c;
    QElapsedTimer r;
    r.start();
    LigaRetornosAntigos();
    c.segundos = r.nsecsElapsed() / 1e9;
    db::EmLotes(titulos, [&](const QList<qint64>& parte) {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT l.ligacao, COUNT(*) FROM digitacao d JOIN cnab_ligacoes l ON "
                                                  "l.cnab_id = d.cnab_id AND l.digitacao_id = d.digitacao_id WHERE "
                                                  "d.digitacao_id IN (") +
                                       db::Marcadores(parte.size()) + QStringLiteral(") GROUP BY l.ligacao"),
                                   QVariantList(parte.begin(), parte.end()));
        while (q.next()) {
            const qint64 n = q.value(1).toLongLong();
            switch (static_cast<LigacaoRetorno>(q.value(0).toInt())) {
            case LigacaoRetorno::Ligada: c.ligadas += n; break;
            case LigacaoRetorno::Ambigua: c.ambiguas += n; break;
            case LigacaoRetorno::SemTotais: c.semTotais += n; break;
            }
        }
    });
    for (const qint64 t : titulos) {
        const FimEstorno f = desfazEmVao(t).first;
        if (f == FimEstorno::Feito)
            ++c.feitos;
        else if (f == FimEstorno::AntigoPergunta)
            ++c.perguntas;
        else
            ++c.recusados;
    }
    return c;
}

void BM_LigacaoDoRetornoAntigoComRelogiosApartados(benchmark::State& state) {
    comTitulosDaBase(state, 2000, [&](const Antes& antes) {
        std::mt19937 g(31415926);
        arquivosDoRetorno(antes.titulos, QDate(2026, 8, 1), 60, g, 0);
        marcoDepoisDeTudo();
        const qint64 linhas = db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM caixa_nova")).toLongLong();
        // What the link reads, through the client: the paid rows with their titles, and the
        // return totals' entries.
        const double referencia =
            bench::segundosCliente(bench::baseCarregada(),
                                   QStringLiteral("SELECT c.cnab_id, c.retorno_data, d.cnab_id, d.valor, d.mora_valor, "
                                                  "d.desconto FROM cnab c LEFT JOIN digitacao d ON d.digitacao_id = "
                                                  "c.digitacao_id WHERE c.retorno LIKE '06%'; SELECT entrada_id, "
                                                  "historico_id FROM entradas WHERE cnab = 1 AND historico_id IN (25, "
                                                  "13, 17)"));
        for (auto _ : state) {
            const Contagem iguais = contaLigacoes(antes.titulos);
            // The same applications as a workstation an hour ahead of the server wrote them.
            db::executar(strConn, QStringLiteral("UPDATE cnab SET data_evento = data_evento + INTERVAL 1 HOUR WHERE "
                                                 "cnab_id > ?"),
                         {id64(antes.cnab)});
            const Contagem adiante = contaLigacoes(antes.titulos);
            for (const auto& [nome, c] : {std::pair{"clocks equal", iguais}, std::pair{"workstation an hour ahead", adiante}})
                std::printf("link of %lld titles in files of the older return, %s, ledger of %lld lines: linked %lld, "
                            "ambiguous %lld, no totals %lld; their undo: done %lld, asked %lld, refused %lld; the link "
                            "%.2f s, the client reading its rows %.2f s, ratio %.2f\n",
                            static_cast<long long>(antes.titulos.size()), nome, static_cast<long long>(linhas),
                            static_cast<long long>(c.ligadas), static_cast<long long>(c.ambiguas),
                            static_cast<long long>(c.semTotais), static_cast<long long>(c.feitos),
                            static_cast<long long>(c.perguntas), static_cast<long long>(c.recusados), c.segundos,
                            referencia, referencia > 0 ? c.segundos / referencia : 0.0);
            if (iguais.ligadas != adiante.ligadas || iguais.feitos != adiante.feitos ||
                iguais.recusados != adiante.recusados)
                throw std::runtime_error("the workstation's clock changed the link");
            bench::registra({QStringLiteral("link of the older return, 2000 titles"), adiante.segundos, referencia,
                             QStringLiteral("s"), QStringLiteral("client reading its rows"), QString(), true});
            // Each undone for good now: the upgrade's list of titles booked back twice names
            // only those a reversed total of their own file holds, which were refused.
            qint64 desfeitos = 0;
            for (const qint64 t : antes.titulos)
                desfeitos += EstornaBaixa({t, kDiaDoEstornoRetorno, QStringLiteral("bench")}) == FimEstorno::Feito;
            const qint64 nomeados = TitulosEstornadosDuasVezes(TotaisAntigosEstornados()).size();
            std::printf("titles of the older return undone since the mark: %lld; named by the list of titles booked "
                        "back twice: %lld\n",
                        static_cast<long long>(desfeitos), static_cast<long long>(nomeados));
            if (nomeados != 0) throw std::runtime_error("the twice list named a title undone through its proven link");
        }
    });
}
BENCHMARK(BM_LigacaoDoRetornoAntigoComRelogiosApartados)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
