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
// transaction rolled back). The link's time and peak memory growth are printed beside the
// mariadb client reading the rows it reads (the paid rows with their titles, the totals'
// entries and cash lines). Then each is undone for good, and the upgrade's list of titles
// booked back twice looked at. The data set is put back as it was at the end.
//
// The link on years of returns, each in a database of its own, written as the older return
// wrote them (one application at a time, files of one to twelve titles of 50,00 to 5.000,00
// with cents, a fifth with late interest, a tenth with a discount, accounts 2 to 4, one file
// in twenty with its value total reversed in the older cash book): a year of 12,000 paid rows,
// a denser firm's year of 48,000, and a version-3 ledger of 10,000 titles paid some twenty a
// day taken through the start's upgrade to the current version. Each: the link's time and
// peak memory growth beside the client reading the same rows (its time, its peak), linked
// and unlinked. The 48,000-row year runs when the 12,000-row link took under a minute (the
// rule linear, it takes a few seconds), or always with QUELVAR_BENCH_LIGACAO_DENSA=1 (never
// with 0). QUELVAR_BENCH_LIGACAO_FRACAO=k divides those three sizes by k for a quick run.
//
// The link on plain histories of every file size, and the upgrade's link on large files,
// behind a log emptied long ago, before the program's own later rows and across a purge in
// the log's middle: the section at the end (TabelaLigacao, which needs no data set).
//
// The title's own account as a second witness, at the very end: on two-month ledgers of
// files of one to twelve titles and of twelve, values with cents and in whole hundreds
// (TabelaLigacao_ContaDoTitulo), and on the data set's own titles of the older return:
// linked, and their undo done, asked and refused before the witness and with it.
#include "ambiente_bench.h"
#include "aplica_retorno.h"
#include "atualizacoes.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "estorno.h"
#include "formatos.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "ligacao_retorno.h"
#include "livro_versao3.h"
#include "lotes.h"
#include "programa.h"
#include "valores_sql.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <malloc.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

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

// The process's peak resident size grown while it lives: the peak set back to the current
// size (clear_refs 5) at its start. Where the kernel refuses that, the peak may be older.
class CrescimentoDeMemoria {
public:
    CrescimentoDeMemoria() {
        // What earlier work freed goes back first: reused, it would hide a growth.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        antes_ = kb("VmRSS:");
        zerado_ = kb("VmHWM:") <= antes_ + 1024;
    }
    double mb() const { return std::max<long>(0, kb("VmHWM:") - antes_) / 1024.0; }
    bool zerado() const { return zerado_; }

private:
    static long kb(const char* campo) {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& l : f.readAll().split('\n'))
            if (l.startsWith(campo)) return l.mid(static_cast<qsizetype>(qstrlen(campo))).trimmed().split(' ').value(0).toLong();
        return 0;
    }
    long antes_ = 0;
    bool zerado_ = true;
};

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
        // hundred other files of those days (applied after them: the keys missing where its
        // row was leave the files near it in doubt, not the ones above).
        const QDate setembro(2026, 9, 1);
        std::mt19937 g(20261217);
        if (arquivosDoRetorno(antes.titulos.mid(4), setembro.addDays(-15), 45, g, 0, kOutrosArquivos) !=
            kOutrosArquivos)
            throw std::runtime_error("fewer other files of the older return than meant");
        teste::versao3::RetornoDoBanco(strConn, {{semRegistro, valorDe(semRegistro), 0, 0, setembro}}, conta,
                                       QDateTime(setembro, QTime(10, 0)));
        db::executar(strConn, QStringLiteral("DELETE FROM cnab WHERE digitacao_id = ?"), {id64(semRegistro)});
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
        // The title with no row of its own is refused: nothing says where its money went.
        const QList<Acao> acoes{
            {QStringLiteral("undo of an older return's title, its file standing"), t2, {FimEstorno::Feito}},
            {QStringLiteral("undo of an older return's title, its file's total reversed"), t1, {FimEstorno::Antigo}},
            {QStringLiteral("undo of an older return's title, no cnab row, among other files"), semRegistro,
             {FimEstorno::Antigo}},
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
    double segundos = 0, memoria = 0;
    bool picoZerado = true;
    LigacoesRetorno todas;  // every paid row of the ledger
};

Contagem contaLigacoes(const QList<qint64>& titulos) {
    Contagem c;
    QElapsedTimer r;
    {
        const CrescimentoDeMemoria m;
        r.start();
        c.todas = LigaRetornosAntigos();
        c.segundos = r.nsecsElapsed() / 1e9;
        c.memoria = m.mb();
        c.picoZerado = m.zerado();
    }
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
        const qint64 pagos =
            db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%'")).toLongLong();
        bench::segundosCliente(bench::baseCarregada(), bench::LeituraDaLigacaoRetorno());  // warms the pages, as the link's first run does
        const double referencia = bench::segundosCliente(bench::baseCarregada(), bench::LeituraDaLigacaoRetorno());
        const double memoriaCliente = bench::picoMemoriaClienteMb(bench::baseCarregada(), bench::LeituraDaLigacaoRetorno());
        for (auto _ : state) {
            const Contagem iguais = contaLigacoes(antes.titulos);
            // The same applications as a workstation an hour ahead of the server wrote them.
            db::executar(strConn, QStringLiteral("UPDATE cnab SET data_evento = data_evento + INTERVAL 1 HOUR WHERE "
                                                 "cnab_id > ?"),
                         {id64(antes.cnab)});
            const Contagem adiante = contaLigacoes(antes.titulos);
            const double n = static_cast<double>(antes.titulos.size());
            for (const auto& [nome, c] : {std::pair{"clocks equal", iguais}, std::pair{"workstation an hour ahead", adiante}}) {
                std::printf("link of %lld titles in files of the older return, %s, ledger of %lld lines and %lld paid "
                            "rows: linked %lld (%.1f%%, target >= 95%%), ambiguous %lld, no totals %lld; their undo: "
                            "done %lld, asked %lld, refused %lld (%.1f%%, target near the reversed files' 5%%); the "
                            "link %.2f s, the client reading its rows %.2f s, ratio %.2f; peak memory growth %.1f MB%s, "
                            "the client's peak %.1f MB (all paid rows: linked %lld, ambiguous %lld, no totals %lld)\n",
                            static_cast<long long>(antes.titulos.size()), nome, static_cast<long long>(linhas),
                            static_cast<long long>(pagos), static_cast<long long>(c.ligadas), 100.0 * c.ligadas / n,
                            static_cast<long long>(c.ambiguas), static_cast<long long>(c.semTotais),
                            static_cast<long long>(c.feitos), static_cast<long long>(c.perguntas),
                            static_cast<long long>(c.recusados), 100.0 * c.recusados / n, c.segundos, referencia,
                            referencia > 0 ? c.segundos / referencia : 0.0, c.memoria,
                            c.picoZerado ? "" : " (the peak could not be set back)", memoriaCliente,
                            static_cast<long long>(c.todas.ligadas), static_cast<long long>(c.todas.ambiguas),
                            static_cast<long long>(c.todas.semTotais));
            }
            if (iguais.ligadas != adiante.ligadas || iguais.feitos != adiante.feitos ||
                iguais.recusados != adiante.recusados)
                throw std::runtime_error("the workstation's clock changed the link");
            bench::registra({QStringLiteral("link of the older return, 2000 titles"), adiante.segundos, referencia,
                             QStringLiteral("s"), QStringLiteral("client reading its rows"), QString(), true});
            bench::registra({QStringLiteral("link, 2000 titles: linked"), 100.0 * adiante.ligadas / n, 0,
                             QStringLiteral("%"), QString(), QStringLiteral(">= 95 %"), adiante.ligadas >= 0.95 * n});
            bench::registra({QStringLiteral("link, 2000 titles: undo refused"), 100.0 * adiante.recusados / n, 0,
                             QStringLiteral("%"), QString(), QStringLiteral("near 5 % (<= 10 %)"),
                             adiante.recusados <= 0.10 * n});
            bench::registra({QStringLiteral("link, 2000 titles: peak memory growth"), adiante.memoria, memoriaCliente,
                             QStringLiteral("MB"), QStringLiteral("client's peak, its rows"), QString(), true});
            // Each undone for good now: the upgrade's list of titles booked back twice names
            // only those a reversed total of their own file holds, which were refused.
            qint64 desfeitos = 0;
            for (const qint64 t : antes.titulos)
                desfeitos += EstornaBaixa({t, kDiaDoEstornoRetorno, QStringLiteral("bench")}) == FimEstorno::Feito;
            // This release asks where the row names another account than its file's.
            const qint64 nomeados =
                TitulosEstornadosDuasVezes(TotaisAntigosEstornados(), {}, {}, QStringLiteral("pela data e hora"), true)
                    .size();
            std::printf("titles of the older return undone since the mark: %lld; named by the list of titles booked "
                        "back twice: %lld\n",
                        static_cast<long long>(desfeitos), static_cast<long long>(nomeados));
            if (nomeados != 0) throw std::runtime_error("the twice list named a title undone through its proven link");
        }
    });
}
BENCHMARK(BM_LigacaoDoRetornoAntigoComRelogiosApartados)->Unit(benchmark::kSecond)->Iterations(1);

// Years of returns, each in a database of its own. ----------------------------------------

struct Ano {
    const char* nome;
    int titulos;
    int porDia;          // titles paid a business day
    bool daVersao3;      // written on a version-3 ledger and taken through the start's upgrade
};

// The sizes divided by QUELVAR_BENCH_LIGACAO_FRACAO, for a quick run.
int fracao(int n) {
    const int k = std::max(1, qEnvironmentVariableIntValue("QUELVAR_BENCH_LIGACAO_FRACAO"));
    return std::max(12, n / k);
}

// A database of schema and seed, the company at the current version, accounts 2 to 4 and
// `n` open titles of 50,00 to 5.000,00 with cents (ids 1..n), or rounded to whole hundreds
// (100,00 to 5.000,00); dropped with the object.
class BaseDoAno {
public:
    BaseDoAno(const teste::ServidorTeste& s, const QString& nome, int n, std::mt19937& g, bool centenas = false)
        : s_(s), nome_(nome) {
        teste::criarBanco(s_, nome_, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
        conn_ = s_.stringConexao(nome_);
        db::executar(conn_, QStringLiteral("INSERT INTO configs_empresa (configs_empresa_id, empresa, bd_versao) VALUES "
                                           "(1, 'BENCH', ?)"),
                     {kVersaoBanco});
        db::executar(conn_, QStringLiteral("INSERT IGNORE INTO contas (conta_id, nome, desabilitada, seq) VALUES (2, "
                                           "'BANCO A', 0, 1), (3, 'BANCO B', 0, 2), (4, 'BANCO C', 0, 3)"));
        std::uniform_int_distribution<int> centavos(5000, 500000);
        valores_.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int v = centavos(g);
            valores_.push_back(centenas ? std::max(1, (v + 5000) / 10000) * 10000 : v);
        }
        for (int i = 0; i < n; i += 1000) {
            QString sql = QStringLiteral("INSERT INTO digitacao (digitacao_id, docto, sequecial, esp, valor, vencimento, "
                                         "operacao_id, cli_id, fechado, data_digitacao) VALUES ");
            for (int k = i; k < std::min(n, i + 1000); ++k)
                sql += QStringLiteral("%1(%2, 'D%2', 1, 2, %3.%4, '2025-12-01', 1, 1, 1, '2025-11-01')")
                           .arg(k == i ? QString() : QStringLiteral(", "))
                           .arg(k + 1)
                           .arg(valores_[k] / 100)
                           .arg(valores_[k] % 100, 2, 10, QChar(u'0'));
            db::executar(conn_, sql);
        }
    }
    ~BaseDoAno() {
        db::fecharConexoes();
        try {
            teste::apagarBanco(s_, nome_);
        } catch (...) {
        }
    }
    BaseDoAno(const BaseDoAno&) = delete;
    BaseDoAno& operator=(const BaseDoAno&) = delete;
    const QString& conn() const { return conn_; }
    bench::BaseCarregada base() const { return {s_, nome_, conn_, QString()}; }
    double valor(int titulo) const { return valores_[static_cast<size_t>(titulo - 1)] / 100.0; }

private:
    const teste::ServidorTeste& s_;
    QString nome_, conn_;
    std::vector<int> valores_;
};

// The older return's applications over the titles primeiro..primeiro + n - 1, one at a time, `porDia` titles a
// business day from `inicio`: files of one to twelve, each paid on its day or up to three
// days before, a fifth with late interest, a tenth with a discount, into accounts 2 to 4;
// one file in twenty has its value total reversed in the older cash book (paired as the
// upgrade pairs it unless the ledger is a version-3 one, whose upgrade pairs it). Gives the
// files written and how many were reversed.
// `tamanhoFixo`: every file that many titles. `contaDoTitulo`: each title's row names the
// account its file went into, as the remittance sent it from there; one in twenty another
// account, one in fifty none (drawn apart from `g`).
std::pair<int, int> anoDeRetornos(const BaseDoAno& b, int n, int porDia, const QDate& inicio, bool versao3,
                                  std::mt19937& g, int tamanhoFixo = 0, bool contaDoTitulo = false,
                                  int primeiro = 1, int umaConta = 0) {
    std::mt19937 daConta(20261220u + static_cast<unsigned>(n));
    std::uniform_int_distribution<int> tamanho(1, kMaiorArquivo), conta(2, 4), atraso(0, 3), cem(0, 99), vinte(0, 19),
        taxa(1, 300);
    const QString conn = b.conn();
    QDate dia = inicio;
    int noDia = 0, arquivos = 0, estornados = 0, aplicacao = 0;
    // Batched in transactions: the rows as the return wrote them, without a disk flush each.
    std::optional<db::Transacao> lote;
    for (int t = primeiro; t < primeiro + n;) {
        while (dia.dayOfWeek() >= 6) dia = dia.addDays(1);
        const int k = std::min(tamanhoFixo > 0 ? tamanhoFixo : tamanho(g), primeiro + n - t);
        QList<teste::versao3::PagoNoRetorno> pagos;
        for (int i = 0; i < k; ++i, ++t) {
            const double v = b.valor(t);
            const double mora = cem(g) < 20 ? std::max(0.01, std::round(v * taxa(g) / 100.0) / 100) : 0;
            const double desconto = cem(g) < 10 ? std::max(0.01, std::round(v * taxa(g) / 100.0) / 100) : 0;
            pagos.append({t, v, mora, desconto, dia.addDays(-atraso(g))});
        }
        if (!lote) lote.emplace(conn);
        const QDateTime momento(dia, QTime(9, 0).addSecs(60 * aplicacao++));
        // Into `umaConta` where given, the draw made all the same.
        const int sorteada = conta(g), contaDoArquivo = umaConta > 0 ? umaConta : sorteada;
        const QList<qint64> totais = teste::versao3::RetornoDoBanco(conn, pagos, contaDoArquivo, momento);
        ++arquivos;
        for (const teste::versao3::PagoNoRetorno& p : pagos) {
            if (!contaDoTitulo) break;
            const int u = std::uniform_int_distribution<int>(0, 99)(daConta);
            const int outra = 2 + (sorteada - 2 + std::uniform_int_distribution<int>(1, 2)(daConta)) % 3;
            db::executar(conn, QStringLiteral("UPDATE digitacao SET conta_id = ? WHERE digitacao_id = ?"),
                         {u < 2 ? 0 : u < 7 ? outra : contaDoArquivo, id64(p.digitacao_id)});
        }
        if (vinte(g) == 0) {
            ++estornados;
            const qint64 estorno = teste::versao3::EstornoNoCaixa(conn, totais.first());
            if (!versao3) {
                db::executar(conn, QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?"),
                             {id64(totais.first()), id64(estorno)});
                db::executar(conn, QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?"),
                             {kEstornadoNoCaixa, id64(totais.first())});
            }
        }
        if (arquivos % 200 == 0) {
            lote->commit();
            lote.reset();
        }
        // The day's last file may go past its share: the next day has less.
        noDia += k;
        if (noDia >= porDia) {
            dia = dia.addDays(1);
            noDia -= porDia;
            aplicacao = 0;
        }
    }
    if (lote) lote->commit();
    return {arquivos, estornados};
}

struct FiguraDoAno {
    qint64 pagos = 0;
    double segundos = 0, referencia = 0, memoria = 0;
    bool feito = false;
};
FiguraDoAno& anoDe12000() { return bench::unico<FiguraDoAno>(); }

void ligacaoDoAno(benchmark::State& state, const Ano& ano) {
    const bench::BaseCarregada& carregada = bench::baseCarregada();
    if (!carregada.erro.isEmpty()) {
        state.SkipWithError(carregada.erro.toStdString().c_str());
        return;
    }
    const QString antes = strConn;
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
    struct Volta {
        QString conn;
        ~Volta() {
            instalarEncerrador({});
            instalarPrompter(nullptr);
            strConn = conn;
        }
    } volta{antes};
    const int n = fracao(ano.titulos), porDia = std::max(1, fracao(ano.porDia));
    std::mt19937 g(20261217u + static_cast<unsigned>(ano.titulos));
    const QString nome = QStringLiteral("bench_ligacao_%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    QElapsedTimer escrita;
    escrita.start();
    BaseDoAno b(carregada.servidor, nome, n, g);
    strConn = b.conn();
    if (ano.daVersao3) teste::versao3::ComoVersao3(b.conn());
    const auto [arquivos, estornados] = anoDeRetornos(b, n, porDia, QDate(2025, 12, 1), ano.daVersao3, g);
    if (!ano.daVersao3) marcoDepoisDeTudo();
    db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
    const double segundosEscrita = escrita.nsecsElapsed() / 1e9;
    const qint64 pagos =
        db::escalar(b.conn(), QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%'")).toLongLong();
    bench::segundosCliente(b.base(), bench::LeituraDaLigacaoRetorno());
    const double referencia = bench::segundosCliente(b.base(), bench::LeituraDaLigacaoRetorno());
    const double memoriaCliente = bench::picoMemoriaClienteMb(b.base(), bench::LeituraDaLigacaoRetorno());
    for (auto _ : state) {
        LigacoesRetorno l;
        double segundos = 0, memoria = 0;
        bool zerado = true;
        {
            const CrescimentoDeMemoria m;
            QElapsedTimer r;
            r.start();
            if (ano.daVersao3) {
                try {
                    Atualizacao560();
                } catch (const ProgramaEncerrado&) {
                }
                if (VersaoDoBanco(b.conn()) != kVersaoBanco)
                    throw std::runtime_error("the start's upgrade did not reach the current version");
            } else {
                l = LigaRetornosAntigos();
            }
            segundos = r.nsecsElapsed() / 1e9;
            memoria = m.mb();
            zerado = m.zerado();
        }
        if (ano.daVersao3) {
            QSqlQuery q = db::executar(b.conn(), QStringLiteral("SELECT ligacao, COUNT(*) FROM cnab_ligacoes GROUP BY 1"));
            while (q.next()) {
                const qint64 c = q.value(1).toLongLong();
                switch (static_cast<LigacaoRetorno>(q.value(0).toInt())) {
                case LigacaoRetorno::Ligada: l.ligadas += c; break;
                case LigacaoRetorno::Ambigua: l.ambiguas += c; break;
                case LigacaoRetorno::SemTotais: l.semTotais += c; break;
                }
            }
        }
        const double linkedPct = pagos ? 100.0 * l.ligadas / pagos : 0;
        std::printf("%s: %lld paid rows in %d files (%d reversed), written in %.1f s; %s %.2f s (%.3f s per 1,000 rows), "
                    "the client reading its rows %.2f s, ratio %.2f; peak memory growth %.1f MB%s, the client's peak "
                    "%.1f MB; linked %lld (%.1f%%%s), unlinked %lld (ambiguous %lld, no totals %lld)\n",
                    ano.nome, static_cast<long long>(pagos), arquivos, estornados, segundosEscrita,
                    ano.daVersao3 ? "the start's upgrade from version 3" : "the link", segundos,
                    pagos ? 1000 * segundos / pagos : 0.0, referencia, referencia > 0 ? segundos / referencia : 0.0,
                    memoria, zerado ? "" : " (the peak could not be set back)", memoriaCliente,
                    static_cast<long long>(l.ligadas),
                    linkedPct, ano.titulos == 12000 ? ", target >= 95%" : "",
                    static_cast<long long>(l.ambiguas + l.semTotais), static_cast<long long>(l.ambiguas),
                    static_cast<long long>(l.semTotais));
        const QString rotulo = QStringLiteral("%1, %2 rows").arg(QLatin1String(ano.daVersao3 ? "upgrade v3 ledger" : "link of a year"))
                                   .arg(pagos);
        bench::registra({rotulo, segundos, referencia, QStringLiteral("s"), QStringLiteral("client reading its rows"),
                         QString(), true});
        bench::registra({rotulo + QStringLiteral(": linked"), linkedPct, 0, QStringLiteral("%"), QString(),
                         ano.titulos == 12000 ? QStringLiteral(">= 95 %") : QString(),
                         ano.titulos != 12000 || linkedPct >= 95});
        bench::registra({rotulo + QStringLiteral(": peak memory growth"), memoria, memoriaCliente, QStringLiteral("MB"),
                         QStringLiteral("client's peak, its rows"), QString(), true});
        if (ano.titulos == 12000) anoDe12000() = {pagos, segundos, referencia, memoria, true};
        const FiguraDoAno& menor = anoDe12000();
        if (ano.titulos == 48000 && menor.feito && menor.pagos > 0 && pagos > 0) {
            // Linear: four times the rows in about four times the time; memory by a window of
            // days, not by the log's length.
            const double custo = (segundos / pagos) / (menor.segundos / menor.pagos);
            std::printf("the link's cost per row, %lld rows against %lld: %.2fx (linear: about 1x; the client's %.2fx); "
                        "peak memory growth %.1f MB against %.1f MB\n",
                        static_cast<long long>(pagos), static_cast<long long>(menor.pagos), custo,
                        (referencia / pagos) / (menor.referencia / menor.pagos), memoria, menor.memoria);
            bench::registra({QStringLiteral("link cost per row, 4x rows"), custo,
                             (referencia / pagos) / (menor.referencia / menor.pagos), QStringLiteral("x"),
                             QStringLiteral("client, same rows"), QStringLiteral("<= 1.5x"), custo <= 1.5});
            bench::registra({QStringLiteral("link memory growth, 4x rows"), memoria, menor.memoria, QStringLiteral("MB"),
                             QStringLiteral("the 12,000-row year's"), QStringLiteral("<= 1.5x"),
                             memoria <= 1.5 * std::max(1.0, menor.memoria)});
        }
    }
}

void BM_LigacaoDeUmAnoDeRetornos(benchmark::State& state) {
    ligacaoDoAno(state, {"a year of the older return (12,000 paid rows)", 12000, 48, false});
}
BENCHMARK(BM_LigacaoDeUmAnoDeRetornos)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LigacaoDeUmAnoDenso(benchmark::State& state) {
    // Run by default while the 12,000-row year's link takes under a minute.
    const QByteArray densa = qgetenv("QUELVAR_BENCH_LIGACAO_DENSA");
    const FiguraDoAno& menor = anoDe12000();
    if (densa == "0" || (densa != "1" && menor.feito && menor.segundos >= 60)) {
        std::printf("a denser firm's year (48,000 paid rows): not run (%s)\n",
                    densa == "0" ? "QUELVAR_BENCH_LIGACAO_DENSA=0"
                                 : "the 12,000-row year's link took a minute or more; QUELVAR_BENCH_LIGACAO_DENSA=1 runs it");
        bench::registra({QStringLiteral("link of a year, 48000 rows"), 0, 0, QStringLiteral("s"), QString(), QString(),
                         true, false, QStringLiteral("not run")});
        state.SkipWithError("not run");  // a benchmark that never enters its loop aborts the run
        return;
    }
    ligacaoDoAno(state, {"a denser firm's year of the older return (48,000 paid rows)", 48000, 192, false});
}
BENCHMARK(BM_LigacaoDeUmAnoDenso)->Unit(benchmark::kSecond)->Iterations(1);

void BM_AtualizacaoComRetornosDaVersao3(benchmark::State& state) {
    ligacaoDoAno(state, {"a version-3 ledger of 10,000 titles paid some 20 a day", 10000, 20, true});
}
BENCHMARK(BM_AtualizacaoComRetornosDaVersao3)->Unit(benchmark::kSecond)->Iterations(1);

// The link on plain histories. ---------------------------------------------------------
// Plain: the older return applied one file at a time, nothing edited, purged, stopped or
// held; values of 100,00 to 5.000,00 with cents, each file into one of three accounts,
// its titles paid on its day or up to three days before. The table runs the rule alone
// (LigacaoEmJanelas, as the upgrade feeds it) on rows and totals made in memory: per cell
// the share of titles linked and the links to another file's totals (target: at least 95 %
// linked, none wrong). The rows below it run the upgrade's link on a database, each with
// its time and peak memory growth beside the mariadb client reading the same rows, and the
// longest the upgrade's window went without being told: ten files of 1,000 titles; a year
// behind 8,000 totals whose rows the log no longer has; the same year followed by 24,000
// rows the program's own return wrote after the mark; a year with the rows of 6,000 files
// purged in its middle, beside the same year whole, and again with one file before the purge
// misdated 1,500 days ahead. All of it alone:
//   scripts/bench --no-data --benchmark_filter=TabelaLigacao

// A title's amounts in ten-thousandths, to the cent: its value, and the late interest (a
// fifth of them) and discount (a tenth) of 0,01 % to 3 % of it where `comMoraEDesconto`.
struct PagoSimples {
    qint64 valor = 0, mora = 0, desconto = 0;
};
PagoSimples pagoSimples(bool comMoraEDesconto, std::mt19937& g) {
    std::uniform_int_distribution<qint64> centavos(10000, 500000);
    std::uniform_int_distribution<int> cem(0, 99), taxa(1, 300);
    PagoSimples p;
    p.valor = centavos(g) * 100;
    const auto parte = [&] { return std::max<qint64>(1, p.valor / 100 * taxa(g) / 10000) * 100; };
    if (comMoraEDesconto && cem(g) < 20) p.mora = parte();
    if (comMoraEDesconto && cem(g) < 10) p.desconto = parte();
    return p;
}

// A plain history as the link reads it: the rows in key order, the totals in ledger order,
// and each row's file (the index of its totals).
struct HistoriaSimples {
    QList<PagoDoRetorno> pagos;
    QList<TotaisDeUmRetorno> totais;
    std::vector<qsizetype> arquivoDe;
};
// `tamanho` titles a file (0: one to twelve), `porDia` files a business day, until at
// least `titulos` rows are written.
HistoriaSimples historiaSimples(int tamanho, int porDia, bool comMoraEDesconto, int titulos, std::mt19937& g) {
    std::uniform_int_distribution<int> mistura(1, 12), conta(2, 4), atraso(0, 3);
    HistoriaSimples h;
    QDate dia(2025, 12, 1);
    qint64 chave = 0, linha = 0;
    for (int noDia = 0; h.pagos.size() < titulos; ++noDia) {
        if (noDia == porDia) {
            dia = dia.addDays(1);
            noDia = 0;
        }
        while (dia.dayOfWeek() >= 6) dia = dia.addDays(1);
        const int n = tamanho > 0 ? tamanho : mistura(g);
        TotaisDeUmRetorno t;
        t.conta_id = conta(g);
        t.data = QDate(2000, 1, 1);
        for (int k = 0; k < n; ++k) {
            const PagoSimples s = pagoSimples(comMoraEDesconto, g);
            PagoDoRetorno p;
            p.cnab_id = ++chave;
            p.digitacao_id = chave;
            p.pago = dia.addDays(-atraso(g));
            p.valor = s.valor;
            p.mora = s.mora;
            p.desconto = s.desconto;
            t.data = std::max(t.data, p.pago);
            t.valor += s.valor;
            t.mora += s.mora;
            t.desconto += s.desconto;
            h.pagos.append(p);
            h.arquivoDe.push_back(h.totais.size());
        }
        t.caixaValor = ++linha;
        if (t.mora) t.caixaMora = ++linha;
        if (t.desconto) t.caixaDesconto = ++linha;
        h.totais.append(t);
    }
    return h;
}

struct CelulaSimples {
    qint64 pagos = 0, ligados = 0, errados = 0;
    double segundos = 0;
};
// The rule over the history, as the upgrade's window gives it the rows.
CelulaSimples ligaHistoria(const HistoriaSimples& h) {
    CelulaSimples c;
    c.pagos = h.pagos.size();
    LigacaoEmJanelas janela(h.totais);
    qsizetype i = 0;
    janela.decidido = [&](const PagoDoRetorno& p, const LigacaoDoPago& d) {
        if (p.cnab_id != h.pagos[i].cnab_id) throw std::runtime_error("the window decided the rows out of their order");
        if (d.ligacao == LigacaoRetorno::Ligada) {
            ++c.ligados;
            c.errados += d.totais != h.arquivoDe[static_cast<size_t>(i)];
        }
        ++i;
    };
    QElapsedTimer r;
    r.start();
    for (const PagoDoRetorno& p : h.pagos) janela.junta(p);
    janela.termina(false);
    c.segundos = r.nsecsElapsed() / 1e9;
    if (i != h.pagos.size()) throw std::runtime_error("the window did not decide every row");
    return c;
}

// QUELVAR_BENCH_LIGACAO_TITULOS=n: at least n titles a cell; QUELVAR_BENCH_LIGACAO_TAMANHOS=500,100:
// those sizes only (0: 1 to 12).
void BM_TabelaLigacao_HistoriasSimples(benchmark::State& state) {
    std::vector<int> tamanhos{1, 6, 10, 12, 30, 100, 500, 0};
    if (const QString so = qEnvironmentVariable("QUELVAR_BENCH_LIGACAO_TAMANHOS"); !so.isEmpty()) {
        tamanhos.clear();
        for (const QString& t : so.split(QLatin1Char(','), Qt::SkipEmptyParts)) tamanhos.push_back(t.toInt());
    }
    constexpr int kPorDia[] = {1, 5, 7};
    constexpr double kAlvo = 95;
    const int minimo = std::max(60000, qEnvironmentVariableIntValue("QUELVAR_BENCH_LIGACAO_TITULOS"));
    for (auto _ : state) {
        std::printf("the link on plain histories, the rule alone (values 100,00 to 5.000,00 with cents, 3 accounts): "
                    "titles linked, and links to another file's totals (target: >= %.0f %% linked, 0 wrong); at least "
                    "%d titles or 720 files a cell (360,000 titles for files of 500, where a point shows "
                    "only on some 300,000)\n",
                    kAlvo, minimo);
        std::printf("%-16s", "titles a file");
        for (const int porDia : kPorDia)
            for (const char* m : {"no int./disc.", "int. & disc."})
                std::printf(" | %d/day %-13s", porDia, m);
        std::printf(" | us a row (most)\n");
        qint64 abaixo = 0, errados = 0, celulas = 0;
        double menor = 100;
        for (const int tamanho : tamanhos) {
            std::printf("%-16s", tamanho ? qPrintable(QString::number(tamanho)) : "1 to 12");
            double maisLento = 0;
            for (const int porDia : kPorDia)
                for (const bool comMora : {false, true}) {
                    std::mt19937 g(20261218u + static_cast<unsigned>(1000 * tamanho + 10 * porDia + comMora));
                    const int titulos = std::max(minimo, 720 * tamanho);
                    const CelulaSimples c = ligaHistoria(historiaSimples(tamanho, porDia, comMora, titulos, g));
                    const double pct = 100.0 * c.ligados / c.pagos;
                    std::printf(" | %6.1f %% (%lld wrong)%*s", pct, static_cast<long long>(c.errados),
                                c.errados < 10 ? 2 : c.errados < 100 ? 1 : 0, "");
                    ++celulas;
                    abaixo += pct < kAlvo;
                    errados += c.errados;
                    menor = std::min(menor, pct);
                    maisLento = std::max(maisLento, 1e6 * c.segundos / c.pagos);
                }
            std::printf(" | %.1f\n", maisLento);
            std::fflush(stdout);
        }
        std::printf("cells under %.0f %% linked: %lld of %lld; wrong links in all: %lld\n", kAlvo,
                    static_cast<long long>(abaixo), static_cast<long long>(celulas), static_cast<long long>(errados));
        bench::registra({QStringLiteral("plain histories: lowest cell linked"), menor, 0, QStringLiteral("%"), QString(),
                         QStringLiteral(">= 95 %"), menor >= kAlvo});
        bench::registra({QStringLiteral("plain histories: cells under 95 % linked"), static_cast<double>(abaixo), 0,
                         QStringLiteral("cells"), QString(), QStringLiteral("0"), abaixo == 0});
        bench::registra({QStringLiteral("plain histories: wrong links"), static_cast<double>(errados), 0,
                         QStringLiteral("links"), QString(), QStringLiteral("0"), errados == 0});
    }
}
BENCHMARK(BM_TabelaLigacao_HistoriasSimples)->Unit(benchmark::kSecond)->Iterations(1);

// The upgrade's link on the database now in strConn: its time, peak memory growth and the
// longest time its window went untold, and how it linked.
struct LigacaoMedida {
    LigacoesRetorno l;
    double segundos = 0, memoria = 0, maiorSilencio = 0;
    bool zerado = true;
};
LigacaoMedida medeLigacao() {
    LigacaoMedida m;
    const CrescimentoDeMemoria memoria;
    QElapsedTimer r, silencio;
    r.start();
    silencio.start();
    m.l = LigaRetornosAntigos([&](qint64, qint64) {
        m.maiorSilencio = std::max(m.maiorSilencio, silencio.nsecsElapsed() / 1e9);
        silencio.restart();
    });
    m.maiorSilencio = std::max(m.maiorSilencio, silencio.nsecsElapsed() / 1e9);
    m.segundos = r.nsecsElapsed() / 1e9;
    m.memoria = memoria.mb();
    m.zerado = memoria.zerado();
    return m;
}

// Printed and registered beside the client reading the same rows; `alvoTempo`, where given,
// is the time to be within (with its name).
void relataLigacao(const QString& nome, const BaseDoAno& b, const LigacaoMedida& m,
                   const std::optional<std::pair<double, QString>>& alvoTempo = {}) {
    const qint64 pagos =
        db::escalar(b.conn(), QStringLiteral("SELECT COUNT(*) FROM cnab WHERE retorno LIKE '06%'")).toLongLong();
    bench::segundosCliente(b.base(), bench::LeituraDaLigacaoRetorno());
    const double referencia = bench::segundosCliente(b.base(), bench::LeituraDaLigacaoRetorno());
    const double memoriaCliente = bench::picoMemoriaClienteMb(b.base(), bench::LeituraDaLigacaoRetorno());
    const qint64 decididos = m.l.ligadas + m.l.ambiguas + m.l.semTotais;
    const double pct = decididos ? 100.0 * m.l.ligadas / decididos : 0;
    std::printf("%s: the link %.2f s, the client reading its rows (%lld paid) %.2f s, ratio %.2f; peak memory growth "
                "%.1f MB%s, the client's peak %.1f MB; the window untold at most %.2f s (target <= 1 s); linked %lld of "
                "%lld older rows (%.1f %%), ambiguous %lld, no totals %lld\n",
                qPrintable(nome), m.segundos, static_cast<long long>(pagos), referencia,
                referencia > 0 ? m.segundos / referencia : 0.0, m.memoria,
                m.zerado ? "" : " (the peak could not be set back)", memoriaCliente, m.maiorSilencio,
                static_cast<long long>(m.l.ligadas), static_cast<long long>(decididos), pct,
                static_cast<long long>(m.l.ambiguas), static_cast<long long>(m.l.semTotais));
    std::fflush(stdout);
    bench::registra({nome, m.segundos, referencia, QStringLiteral("s"), QStringLiteral("client reading its rows"),
                     alvoTempo ? alvoTempo->second : QString(), !alvoTempo || m.segundos <= alvoTempo->first});
    bench::registra({nome + QStringLiteral(": peak memory growth"), m.memoria, memoriaCliente, QStringLiteral("MB"),
                     QStringLiteral("client's peak, its rows"), QString(), true});
    bench::registra({nome + QStringLiteral(": window untold"), m.maiorSilencio, 0, QStringLiteral("s"), QString(),
                     QStringLiteral("<= 1 s"), m.maiorSilencio <= 1});
    bench::registra({nome + QStringLiteral(": linked"), pct, 0, QStringLiteral("%"), QString(), QStringLiteral(">= 95 %"),
                     pct >= 95});
}

// A benchmark on a database of its own, made by `faz` with the server of the run (no data
// set needed); every box answered Yes, the upgrade's end thrown instead of ending the run.
void comBaseDaLigacao(benchmark::State& state, const std::function<void(const teste::ServidorTeste&)>& faz) {
    const teste::ServidorTeste* servidor = bench::servidorDaBench(state);
    if (!servidor) return;
    const QString antes = strConn;
    bench::PrompterSim prompter;
    instalarPrompter(&prompter);
    struct Volta {
        QString conn;
        ~Volta() {
            instalarPrompter(nullptr);
            strConn = conn;
        }
    } volta{antes};
    for (auto _ : state) faz(*servidor);
}

QString nomeDeBase(const char* qual) {
    return QStringLiteral("bench_ligacao_%1_%2").arg(QLatin1String(qual)).arg(QCoreApplication::applicationPid());
}

void BM_TabelaLigacao_DezArquivosDeMil(benchmark::State& state) {
    comBaseDaLigacao(state, [](const teste::ServidorTeste& s) {
        constexpr int kArquivos = 10, kTitulos = 1000;
        std::mt19937 g(20261218);
        BaseDoAno b(s, nomeDeBase("mil"), kArquivos * kTitulos, g);
        strConn = b.conn();
        std::uniform_int_distribution<int> conta(2, 4), atraso(0, 3);
        const QDate inicio(2025, 12, 1);
        for (int a = 0; a < kArquivos; ++a) {
            db::Transacao t(b.conn());
            const QDate dia = inicio.addDays(a);
            QList<teste::versao3::PagoNoRetorno> pagos;
            for (int k = 1; k <= kTitulos; ++k) {
                const int titulo = a * kTitulos + k;
                pagos.append({titulo, b.valor(titulo), 0, 0, dia.addDays(-atraso(g))});
            }
            teste::versao3::RetornoDoBanco(b.conn(), pagos, conta(g), QDateTime(dia, QTime(9, 0)));
            t.commit();
        }
        marcoDepoisDeTudo();
        db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
        relataLigacao(QStringLiteral("link, 10 files of 1,000 titles"), b, medeLigacao());
    });
}
BENCHMARK(BM_TabelaLigacao_DezArquivosDeMil)->Unit(benchmark::kSecond)->Iterations(1);

// The program's own return after the mark: `n` titles from `primeiro` paid in files of a
// hundred, a file a day into accounts 2 to 4.
void retornosDoPrograma(const BaseDoAno& b, int primeiro, int n, const QDate& inicio, std::mt19937& g) {
    std::uniform_int_distribution<int> conta(2, 4);
    constexpr int kPorArquivo = 100;
    for (int de = primeiro, dia = 0; de < primeiro + n; de += kPorArquivo, ++dia) {
        cnab::PedidoAplicacao p;
        p.conta = conta(g);
        for (int t = de; t < std::min(primeiro + n, de + kPorArquivo); ++t) {
            cnab::LinhaClasse l;
            l.id = QString::number(t);
            l.docto = QStringLiteral("D%1").arg(t);
            l.motivo = QStringLiteral("06");
            l.valorMoeda = Moeda::deDouble(b.valor(t));
            l.valor = MostraMoeda(l.valorMoeda);
            l.dataPagamento = inicio.addDays(dia);
            p.pagos.append(l);
        }
        const cnab::ResultadoAplicacao r = cnab::AplicaRetorno(b.conn(), p);
        if (!r.aplicado || r.baixados != static_cast<int>(p.pagos.size()))
            throw std::runtime_error(QStringLiteral("the program's return settled %1 of %2 titles: %3")
                                         .arg(r.baixados)
                                         .arg(p.pagos.size())
                                         .arg(r.erro)
                                         .toStdString());
    }
}

void BM_TabelaLigacao_AnoAposTotaisSemRegistros(benchmark::State& state) {
    comBaseDaLigacao(state, [](const teste::ServidorTeste& s) {
        const int n = fracao(12000), porDia = std::max(1, fracao(48)), totaisAntes = fracao(8000),
                  depois = 2 * fracao(12000);
        std::mt19937 g(20261219);
        BaseDoAno b(s, nomeDeBase("ano"), n + depois, g);
        strConn = b.conn();
        // The older return's files of the two years before, their rows gone from the log:
        // only their totals, dated before any row's payment.
        std::uniform_int_distribution<int> tamanho(1, kMaiorArquivo), conta(2, 4);
        {
            std::optional<db::Transacao> lote;
            for (int i = 0; i < totaisAntes; ++i) {
                if (!lote) lote.emplace(b.conn());
                PagoSimples soma;
                for (int k = tamanho(g); k > 0; --k) {
                    const PagoSimples p = pagoSimples(true, g);
                    soma.valor += p.valor;
                    soma.mora += p.mora;
                    soma.desconto += p.desconto;
                }
                teste::versao3::RetornoEmCurso r;
                r.conta = conta(g);
                r.data = QDate(2023, 12, 1).addDays(static_cast<qint64>(i) * 700 / totaisAntes);
                r.valor = Moeda{soma.valor}.paraDouble();
                r.mora = Moeda{soma.mora}.paraDouble();
                r.desconto = Moeda{soma.desconto}.paraDouble();
                teste::versao3::LancaTotaisDoRetorno(b.conn(), r, QDateTime(r.data, QTime(18, 0)));
                if (i % 200 == 199) {
                    lote->commit();
                    lote.reset();
                }
            }
            if (lote) lote->commit();
        }
        anoDeRetornos(b, n, porDia, QDate(2025, 12, 1), false, g);
        marcoDepoisDeTudo();
        db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
        const QString ano = QStringLiteral("link, a year (%1 rows) behind %2 row-less totals").arg(n).arg(totaisAntes);
        const LigacaoMedida sozinho = medeLigacao();
        relataLigacao(ano, b, sozinho);
        retornosDoPrograma(b, n + 1, depois, QDate(2026, 12, 1), g);
        db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
        relataLigacao(QStringLiteral("the same, %1 later rows of the program's return").arg(depois), b, medeLigacao(),
                      std::pair{1.1 * sozinho.segundos, QStringLiteral("<= 1.1x the year's")});
    });
}
BENCHMARK(BM_TabelaLigacao_AnoAposTotaisSemRegistros)->Unit(benchmark::kSecond)->Iterations(1);

// The title's own account as a second witness. -----------------------------------------
// The remittance sends a title from the account its row names, and its file went, in
// ordinary use, into that account: a linked title whose row names another account is asked,
// and one refused because the files that could hold it went into several accounts is asked
// about its row's account where some of them went there. Counted by the real undo, each in a
// transaction rolled back; before the witness, each of its questions is what the undo did
// without it: done where the title is linked, refused where not.

// Both of the witness's questions say it.
const QString kDaTestemunha = QStringLiteral(", pela qual a remessa o enviou");

struct ContagemTestemunha {
    qint64 titulos = 0, ligados = 0, feitos = 0, perguntas = 0, recusados = 0;
    qint64 doSilencio = 0, daRecusa = 0;  // asked by the witness: linked (silent before), not linked (refused before)
    // The row witnesses nothing: it names no account, or one set after the payment.
    qint64 semTestemunha = 0;
    // Why the rest are refused: a reversed (or doubtful) total near it, rows that may have
    // posted nothing, files of several accounts none of them the row's, anything else.
    qint64 porEstorno = 0, semTotais = 0, porContas = 0, outros = 0;
    // Of those for a reversed total: one of a file its row could be; one of its own file's (linked).
    qint64 porArquivoEstornado = 0, porProprioEstornado = 0;
    QMap<QString, qint64> porqueOutros;  // the rest, by the start of what their refusal says
};

// The title's row left with no totals for certain: it could be an application's that posted nothing.
bool semTotais(qint64 t) {
    return db::escalar(strConn,
                       QStringLiteral("SELECT COUNT(*) FROM digitacao d JOIN cnab_ligacoes l ON l.cnab_id = d.cnab_id AND "
                                      "l.digitacao_id = d.digitacao_id WHERE d.digitacao_id = ? AND l.ligacao = ?"),
                       {id64(t), static_cast<int>(LigacaoRetorno::SemTotais)})
               .toLongLong() > 0;
}
// One of the files its row could belong to went into the account the title's row names.
bool contaEntreOsArquivos(qint64 t) {
    return db::escalar(strConn,
                       QStringLiteral("SELECT COUNT(*) FROM digitacao d JOIN cnab_arquivos a ON a.cnab_id = d.cnab_id AND "
                                      "a.conta_id = d.conta_id WHERE d.digitacao_id = ? AND d.conta_id <> 0"),
                       {id64(t)})
               .toLongLong() > 0;
}

ContagemTestemunha contaTestemunha(const QList<qint64>& titulos) {
    ContagemTestemunha c;
    for (const qint64 t : titulos) {
        const bool ligado =
            db::escalar(strConn,
                        QStringLiteral("SELECT COUNT(*) FROM digitacao d JOIN cnab_ligacoes l ON l.cnab_id = d.cnab_id "
                                       "AND l.digitacao_id = d.digitacao_id WHERE d.digitacao_id = ? AND l.ligacao = 0"),
                        {id64(t)})
                .toLongLong() > 0;
        QString detalhe;
        FimEstorno f;
        {
            db::Transacao desfeita(strConn);
            f = EstornaBaixa({t, kDiaDoEstornoRetorno, QStringLiteral("bench")}, &detalhe);
        }
        ++c.titulos;
        c.ligados += ligado;
        c.semTestemunha +=
            db::escalar(strConn,
                        QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE digitacao_id = ? AND (COALESCE(conta_id, 0) "
                                       "= 0 OR (baixa IS NOT NULL AND data_tr > baixa))"),
                        {id64(t)})
                .toLongLong() > 0;
        if (f == FimEstorno::Feito) {
            ++c.feitos;
        } else if (f == FimEstorno::AntigoPergunta) {
            ++c.perguntas;
            if (detalhe.contains(kDaTestemunha)) ++(ligado ? c.doSilencio : c.daRecusa);
        } else {
            ++c.recusados;
            if (detalhe.contains(QStringLiteral("foi estornado no livro caixa")) ||
                detalhe.contains(QStringLiteral("não se pode ligar com certeza"))) {
                ++c.porEstorno;
                c.porArquivoEstornado += detalhe.contains(
                    QStringLiteral("o total de um arquivo a que o seu registro do retorno podia pertencer"));
                c.porProprioEstornado += detalhe.contains(QStringLiteral("o total que o seu arquivo lançou"));
            } else if (detalhe.contains(QStringLiteral("parou antes de lançar")))
                ++c.semTotais;
            else if (detalhe.contains(QStringLiteral("contas diferentes")))
                // That refusal is said first: what else holds it, by its link and its files.
                ++(semTotais(t) ? c.semTotais : contaEntreOsArquivos(t) ? c.porEstorno : c.porContas);
            else {
                ++c.outros;
                const std::pair<const char*, const char*> motivos[] = {
                    {"Só alguns deles lançaram um total que pode conter",
                     "some of its files hold its part, others not"},
                    {"nem juntos os arquivos", "its files together do not hold it"},
                    {"o arquivo escolhido já devolveu", "the file picked gave back what it posted"},
                };
                QString porque;
                for (const auto& [frase, nome] : motivos)
                    if (porque.isEmpty() && detalhe.contains(QString::fromUtf8(frase)))
                        porque = QString::fromUtf8(nome);
                // Else the start of what it says after the payment date: "..., e <why>".
                const qsizetype e = detalhe.indexOf(QStringLiteral(", e "));
                if (porque.isEmpty()) porque = detalhe.mid(e < 0 ? 0 : e + 4, 60) + QStringLiteral("...");
                ++c.porqueOutros[porque];
            }
        }
    }
    return c;
}

void relataTestemunha(const QString& nome, const ContagemTestemunha& c) {
    const double n = std::max<qint64>(1, c.titulos);
    const auto pct = [&](qint64 k) { return 100.0 * k / n; };
    std::printf("%s: %lld titles, linked %lld (%.1f %%); their undo before the witness: done %lld, asked %lld, refused "
                "%lld (%.1f %%); with it: done %lld, asked %lld, refused %lld (%.1f %%: a reversed total near it "
                "%lld, of them one of a file its row could be %lld and its own file's %lld, rows that may have posted "
                "nothing %lld, files of "
                "several accounts, none the row's, %lld, "
                "other %lld); from silent to asked %lld, from refused to asked %lld; rows that witness nothing (no "
                "account, or one set after the payment) %lld (%.1f %%)\n",
                qPrintable(nome), static_cast<long long>(c.titulos), static_cast<long long>(c.ligados), pct(c.ligados),
                static_cast<long long>(c.feitos + c.doSilencio),
                static_cast<long long>(c.perguntas - c.doSilencio - c.daRecusa),
                static_cast<long long>(c.recusados + c.daRecusa), pct(c.recusados + c.daRecusa),
                static_cast<long long>(c.feitos), static_cast<long long>(c.perguntas),
                static_cast<long long>(c.recusados), pct(c.recusados), static_cast<long long>(c.porEstorno),
                static_cast<long long>(c.porArquivoEstornado), static_cast<long long>(c.porProprioEstornado),
                static_cast<long long>(c.semTotais),
                static_cast<long long>(c.porContas),
                static_cast<long long>(c.outros), static_cast<long long>(c.doSilencio),
                static_cast<long long>(c.daRecusa), static_cast<long long>(c.semTestemunha), pct(c.semTestemunha));
    for (auto i = c.porqueOutros.cbegin(); i != c.porqueOutros.cend(); ++i)
        std::printf("  other: %lld %s\n", static_cast<long long>(i.value()), qPrintable(i.key()));
    std::fflush(stdout);
    bench::registra({nome + QStringLiteral(": refused"), pct(c.recusados), pct(c.recusados + c.daRecusa),
                     QStringLiteral("%"), QStringLiteral("before the witness"), QString(), true});
    bench::registra({nome + QStringLiteral(": asked"), pct(c.perguntas), pct(c.perguntas - c.doSilencio - c.daRecusa),
                     QStringLiteral("%"), QStringLiteral("before the witness"), QString(), true});
    bench::registra({nome + QStringLiteral(": from silent to asked"), static_cast<double>(c.doSilencio), 0,
                     QStringLiteral("titles"), QString(), QString(), true});
    bench::registra({nome + QStringLiteral(": from refused to asked"), static_cast<double>(c.daRecusa), 0,
                     QStringLiteral("titles"), QString(), QString(), true});
    bench::registra({nome + QStringLiteral(": rows that witness nothing"), pct(c.semTestemunha), 0,
                     QStringLiteral("%"), QString(), QString(), true});
}

// A realistic two-month ledger of the older return: 2,000 titles, some 48 a business day, in
// files of one to twelve titles or of twelve, values with cents or in whole hundreds, each
// title naming the account its file went into (one in twenty another, one in fifty none).
// Each again after an older transfer of one account's titles to another; then each into one
// account alone.
void BM_TabelaLigacao_ContaDoTitulo(benchmark::State& state) {
    comBaseDaLigacao(state, [](const teste::ServidorTeste& s) {
        const int n = fracao(2000);
        for (const bool centenas : {false, true})
            for (const int tamanho : {0, 12}) {
                std::mt19937 g(20261220u + static_cast<unsigned>(2 * tamanho + centenas));
                BaseDoAno b(s, nomeDeBase(centenas ? "centenas" : "centavos"), n, g, centenas);
                strConn = b.conn();
                anoDeRetornos(b, n, 48, QDate(2025, 12, 1), false, g, tamanho, true);
                marcoDepoisDeTudo();
                db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
                LigaRetornosAntigos();
                QList<qint64> titulos;
                for (int t = 1; t <= n; ++t) titulos << t;
                const QString nome = QStringLiteral("two months, %1, files of %2")
                                         .arg(centenas ? QStringLiteral("values in whole hundreds")
                                                       : QStringLiteral("values with cents"),
                                              tamanho ? QString::number(tamanho) : QStringLiteral("1 to 12"));
                relataTestemunha(nome, contaTestemunha(titulos));
                // Then the older transfer of titles to accounts moves every title of account 2,
                // settled ones too, into account 3, dated the day after the ledger.
                db::executar(b.conn(), QStringLiteral("UPDATE digitacao SET conta_id = 3, data_tr = ? WHERE conta_id = 2"),
                             {QDate(2026, 2, 2)});
                relataTestemunha(nome + QStringLiteral(", after an older transfer of account 2's titles to 3"),
                                 contaTestemunha(titulos));
            }
        // The same ledgers of a firm whose files all went into account 3.
        for (const bool centenas : {false, true})
            for (const int tamanho : {0, 12}) {
                std::mt19937 g(20261220u + static_cast<unsigned>(2 * tamanho + centenas));
                BaseDoAno b(s, nomeDeBase(centenas ? "centenas" : "centavos"), n, g, centenas);
                strConn = b.conn();
                anoDeRetornos(b, n, 48, QDate(2025, 12, 1), false, g, tamanho, true, 1, 3);
                marcoDepoisDeTudo();
                db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
                LigaRetornosAntigos();
                QList<qint64> titulos;
                for (int t = 1; t <= n; ++t) titulos << t;
                relataTestemunha(QStringLiteral("two months into one account, %1, files of %2")
                                     .arg(centenas ? QStringLiteral("values in whole hundreds")
                                                   : QStringLiteral("values with cents"),
                                          tamanho ? QString::number(tamanho) : QStringLiteral("1 to 12")),
                                 contaTestemunha(titulos));
            }
    });
}
BENCHMARK(BM_TabelaLigacao_ContaDoTitulo)->Unit(benchmark::kSecond)->Iterations(1);

// The data set's own titles of the older return, linked as the upgrade links them: up to
// 3,000 of them, spread evenly by id.
void BM_ContaDoTituloNoConjuntoDeDados(benchmark::State& state) {
    comTitulosDaBase(state, 0, [&](const Antes&) {
        marcoDepoisDeTudo();
        for (auto _ : state) {
            LigaRetornosAntigos();
            QList<qint64> todos;
            QSqlQuery q = db::executar(strConn, QStringLiteral("SELECT digitacao_id FROM digitacao WHERE baixado <> 0 AND "
                                                               "tipo_baixa = 5 AND excluido = 0 AND COALESCE(cnab_id, "
                                                               "0) <> 0 ORDER BY digitacao_id"));
            while (q.next()) todos << q.value(0).toLongLong();
            QList<qint64> titulos;
            const qsizetype passo = std::max<qsizetype>(1, (todos.size() + 2999) / 3000);
            for (qsizetype i = 0; i < todos.size(); i += passo) titulos << todos[i];
            relataTestemunha(QStringLiteral("the data set's titles of the older return (%1 of %2)")
                                 .arg(titulos.size())
                                 .arg(todos.size()),
                             contaTestemunha(titulos));
        }
    });
}
BENCHMARK(BM_ContaDoTituloNoConjuntoDeDados)->Unit(benchmark::kSecond)->Iterations(1);

// A firm whose files all went into one account, values in whole hundreds, no application
// ever stopped: linked by the real upgrade, a ledger the link decides in one window and one
// it decides in many. Rows left as possibly a stopped application's (SemTotais) are refused
// by the undo with no question: in such a ledger none should be.
void BM_TabelaLigacao_UmaContaDeQualquerTamanho(benchmark::State& state) {
    comBaseDaLigacao(state, [](const teste::ServidorTeste& s) {
        for (const int n : {fracao(2000), fracao(12000), fracao(24000)}) {
            std::mt19937 g(20261226u + static_cast<unsigned>(n));
            BaseDoAno b(s, nomeDeBase("uma_conta"), n, g, true);
            strConn = b.conn();
            anoDeRetornos(b, n, 48, QDate(2025, 12, 1), false, g, 0, false, 1, 3);
            marcoDepoisDeTudo();
            db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
            const LigacoesRetorno r = LigaRetornosAntigos();
            const qint64 linhas = r.ligadas + r.ambiguas + r.semTotais;
            const QString nome = QStringLiteral("one account, whole hundreds, %1 titles").arg(n);
            std::printf("%s: %lld rows; linked %lld, ambiguous %lld, may have posted nothing %lld (%.1f %%)\n",
                        qPrintable(nome), static_cast<long long>(linhas), static_cast<long long>(r.ligadas),
                        static_cast<long long>(r.ambiguas), static_cast<long long>(r.semTotais),
                        100.0 * static_cast<double>(r.semTotais) / static_cast<double>(std::max<qint64>(1, linhas)));
            std::fflush(stdout);
            bench::registra({nome + QStringLiteral(": may have posted nothing"),
                             100.0 * static_cast<double>(r.semTotais) / static_cast<double>(std::max<qint64>(1, linhas)),
                             0, QStringLiteral("%"), QString(), QString(), true});
        }
    });
}
BENCHMARK(BM_TabelaLigacao_UmaContaDeQualquerTamanho)->Unit(benchmark::kSecond)->Iterations(1);

// Of the rows from key `desde` on, how many and how many linked; of every row left unlinked,
// how many, the possible files the link kept for them, and the most for one row.
struct LinhasDepois {
    qint64 linhas = 0, ligadas = 0, soltas = 0, arquivos = 0, maisArquivos = 0;
};
LinhasDepois linhasDepois(const QString& conn, qint64 desde) {
    LinhasDepois r;
    QSqlQuery q = db::executar(conn, QStringLiteral("SELECT COALESCE(SUM(cnab_id >= ?), 0), COALESCE(SUM(cnab_id >= ? "
                                                    "AND ligacao = 0), 0), COALESCE(SUM(ligacao <> 0), 0) FROM "
                                                    "cnab_ligacoes"),
                               {id64(desde), id64(desde)});
    if (q.next()) {
        r.linhas = q.value(0).toLongLong();
        r.ligadas = q.value(1).toLongLong();
        r.soltas = q.value(2).toLongLong();
    }
    q = db::executar(conn, QStringLiteral("SELECT COALESCE(SUM(n), 0), COALESCE(MAX(n), 0) FROM (SELECT COUNT(*) AS n "
                                          "FROM cnab_arquivos GROUP BY cnab_id) x"));
    if (q.next()) {
        r.arquivos = q.value(0).toLongLong();
        r.maisArquivos = q.value(1).toLongLong();
    }
    return r;
}

// A year whose log lost the rows of 6,000 files in its middle (their keys missing, never given
// again; their totals, dated over the month between its halves, still in the ledger). The
// same year is linked first whole, its keys unbroken and no totals between: its time, the
// share of its second half linked and its possible files are the purged year's references,
// the client reading the same rows the reference of each time. Each is linked twice.
void BM_TabelaLigacao_AnoComPurgaNoMeio(benchmark::State& state) {
    comBaseDaLigacao(state, [](const teste::ServidorTeste& s) {
        const int n = fracao(12000), porDia = std::max(1, fracao(48)), purgados = fracao(6000);
        constexpr int kPurgadosPorDia = 200;
        const qint64 chavesPurgadas = 6LL * purgados + purgados / 2;  // files of 6.5 rows on average
        std::mt19937 g(20261220);
        BaseDoAno b(s, nomeDeBase("purga"), n, g);
        strConn = b.conn();
        anoDeRetornos(b, n / 2, porDia, QDate(2025, 12, 1), false, g);
        const QDate fimDaMetade = db::escalar(b.conn(), QStringLiteral("SELECT MAX(data_lanc) FROM caixa_nova")).toDate();
        const qint64 cnab = maior(QStringLiteral("cnab"), QStringLiteral("cnab_id")),
                     entrada = maior(QStringLiteral("entradas"), QStringLiteral("entrada_id")),
                     caixa = maior(QStringLiteral("caixa_nova"), QStringLiteral("caixa_id"));
        // Room in the ledger's keys for the purged files' totals, written after the year whole
        // is linked.
        db::executar(b.conn(), QStringLiteral("ALTER TABLE entradas AUTO_INCREMENT = %1").arg(entrada + 1 + purgados));
        db::executar(b.conn(), QStringLiteral("ALTER TABLE caixa_nova AUTO_INCREMENT = %1").arg(caixa + 1 + purgados));
        const QDate inicioDaPurga = fimDaMetade.addDays(1);
        const int diasDaPurga = (purgados + kPurgadosPorDia - 1) / kPurgadosPorDia;
        anoDeRetornos(b, n - n / 2, porDia, inicioDaPurga.addDays(diasDaPurga), false, g, 0, false, n / 2 + 1);
        marcoDepoisDeTudo();
        db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
        // Each linked twice from empty tables: the faster time (the first run warms the pages
        // for both years alike), the longer silence.
        const auto liga = [&] {
            LigacaoMedida melhor;
            for (int vez = 0; vez < 2; ++vez) {
                db::executar(b.conn(), QStringLiteral("DELETE FROM cnab_arquivos"));
                db::executar(b.conn(), QStringLiteral("DELETE FROM cnab_ligacoes"));
                LigacaoMedida m = medeLigacao();
                m.maiorSilencio = std::max(m.maiorSilencio, melhor.maiorSilencio);
                if (vez == 0 || m.segundos < melhor.segundos) melhor = m;
                melhor.maiorSilencio = m.maiorSilencio;
            }
            return melhor;
        };
        const LigacaoMedida inteiro = liga();
        const LinhasDepois inteiroDepois = linhasDepois(b.conn(), cnab + 1);
        relataLigacao(QStringLiteral("link, a year (%1 rows) whole").arg(n), b, inteiro);

        // The purge: the totals of its files, value only, into the keys left for them; the
        // later half's rows given keys past the purged ones.
        std::uniform_int_distribution<int> tamanho(1, kMaiorArquivo), conta(2, 4);
        for (int de = 0; de < purgados; de += 1000) {
            db::Transacao t(b.conn());
            QVariantList entradas, linhas;
            const int m = std::min(1000, purgados - de);
            for (int i = de; i < de + m; ++i) {
                qint64 valor = 0;
                for (int k = tamanho(g); k > 0; --k) valor += pagoSimples(false, g).valor;
                const qint64 c = conta(g);
                const QDate dia = inicioDaPurga.addDays(i / kPurgadosPorDia);
                const double v = Moeda{valor}.paraDouble();
                entradas << id64(entrada + 1 + i) << v << id64(c) << dia;
                linhas << id64(caixa + 1 + i) << id64(entrada + 1 + i) << v << id64(c) << dia;
            }
            db::executar(b.conn(),
                         QStringLiteral("INSERT INTO entradas (entrada_id, digitacao_id, operacao_id, historico_id, cnab, "
                                        "valor, conta_id, data_lanc) VALUES ") +
                             QStringLiteral("(?, 0, 0, 25, 1, ?, ?, ?), ").repeated(m).chopped(2),
                         entradas);
            db::executar(b.conn(),
                         QStringLiteral("INSERT INTO caixa_nova (caixa_id, entrada_id, digitacao_id, operacao_id, valor, "
                                        "conta_id, data_lanc) VALUES ") +
                             QStringLiteral("(?, ?, 0, 0, ?, ?, ?), ").repeated(m).chopped(2),
                         linhas);
            t.commit();
        }
        {
            db::Transacao t(b.conn());
            db::executar(b.conn(), QStringLiteral("UPDATE cnab SET cnab_id = cnab_id + ? WHERE cnab_id > ? ORDER BY "
                                                  "cnab_id DESC"),
                         {id64(chavesPurgadas), id64(cnab)});
            db::executar(b.conn(), QStringLiteral("UPDATE digitacao SET cnab_id = cnab_id + ? WHERE cnab_id > ?"),
                         {id64(chavesPurgadas), id64(cnab)});
            t.commit();
        }
        db::executar(b.conn(), QStringLiteral("ANALYZE TABLE cnab, digitacao, entradas, caixa_nova"));
        const LigacaoMedida purgado = liga();
        const LinhasDepois depois = linhasDepois(b.conn(), cnab + 1 + chavesPurgadas);
        relataLigacao(QStringLiteral("link, the same year with %1 files purged in its middle").arg(purgados), b, purgado,
                      std::pair{inteiro.segundos, QStringLiteral("<= the year whole")});
        const auto pct = [](const LinhasDepois& l) { return l.linhas ? 100.0 * l.ligadas / l.linhas : 0.0; };
        const auto porSolta = [](const LinhasDepois& l) {
            return l.soltas ? static_cast<double>(l.arquivos) / static_cast<double>(l.soltas) : 0.0;
        };
        std::printf("the purged year: rows after the purge linked %lld of %lld (%.1f %%), the same rows of the year "
                    "whole %lld of %lld (%.1f %%), ratio %.3f; possible-file rows %lld for %lld unlinked rows, %.2f a "
                    "row, at most %lld for one; the year whole %lld for %lld, %.2f a row, at most %lld, ratio %.2f\n",
                    static_cast<long long>(depois.ligadas), static_cast<long long>(depois.linhas), pct(depois),
                    static_cast<long long>(inteiroDepois.ligadas), static_cast<long long>(inteiroDepois.linhas),
                    pct(inteiroDepois), pct(inteiroDepois) > 0 ? pct(depois) / pct(inteiroDepois) : 0.0,
                    static_cast<long long>(depois.arquivos), static_cast<long long>(depois.soltas), porSolta(depois),
                    static_cast<long long>(depois.maisArquivos), static_cast<long long>(inteiroDepois.arquivos),
                    static_cast<long long>(inteiroDepois.soltas), porSolta(inteiroDepois),
                    static_cast<long long>(inteiroDepois.maisArquivos),
                    porSolta(inteiroDepois) > 0 ? porSolta(depois) / porSolta(inteiroDepois) : 0.0);
        std::fflush(stdout);
        bench::registra({QStringLiteral("purged year: rows after the purge linked"), pct(depois), pct(inteiroDepois),
                         QStringLiteral("%"), QStringLiteral("the same rows, the year whole"), QStringLiteral(">= 95 %"),
                         pct(depois) >= 95});
        bench::registra({QStringLiteral("purged year: possible files per unlinked row"), porSolta(depois),
                         porSolta(inteiroDepois), QStringLiteral("files"), QStringLiteral("the year whole"),
                         QStringLiteral("<= 8 a row, <= 20 for one"), porSolta(depois) <= 8 && depois.maisArquivos <= 20});

        // One file of the first half with its totals dated 1,500 days later (a year typed
        // wrong): the search by date after the purge is not held back by it.
        db::executar(b.conn(), QStringLiteral("UPDATE caixa_nova c JOIN (SELECT c2.caixa_id FROM caixa_nova c2 JOIN "
                                              "entradas e ON e.entrada_id = c2.entrada_id WHERE e.cnab = 1 AND "
                                              "e.historico_id = 25 ORDER BY c2.caixa_id LIMIT 3, 1) x ON x.caixa_id = "
                                              "c.caixa_id SET c.data_lanc = DATE_ADD(c.data_lanc, INTERVAL 1500 DAY)"));
        const LigacaoMedida adiantado = liga();
        const LinhasDepois adiante = linhasDepois(b.conn(), cnab + 1 + chavesPurgadas);
        relataLigacao(QStringLiteral("link, the same purged year with one file's totals dated 1,500 days later"), b,
                      adiantado, std::pair{purgado.segundos, QStringLiteral("<= the purged year")});
        std::printf("one file misdated 1,500 days ahead: rows after the purge linked %lld of %lld (%.1f %%), %lld "
                    "possible-file rows for %lld unlinked rows, at most %lld for one\n",
                    static_cast<long long>(adiante.ligadas), static_cast<long long>(adiante.linhas), pct(adiante),
                    static_cast<long long>(adiante.arquivos), static_cast<long long>(adiante.soltas),
                    static_cast<long long>(adiante.maisArquivos));
        std::fflush(stdout);
        bench::registra({QStringLiteral("purged year, one file misdated ahead: rows after the purge linked"),
                         pct(adiante), pct(depois), QStringLiteral("%"), QStringLiteral("none misdated"),
                         QStringLiteral(">= 95 %"), pct(adiante) >= 95});
    });
}
BENCHMARK(BM_TabelaLigacao_AnoComPurgaNoMeio)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
