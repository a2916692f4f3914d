// The hot paths at the scale of a mid-size firm, on the data set scripts/bench loaded
// (QUELVAR_BENCH_DB): each timed once per run and set beside a reference measured in the
// same run, mostly the mariadb command-line client doing the same work. What a benchmark
// writes it removes again, so the kept data set stays as generated.
#include "ambiente_bench.h"
#include "arquivo_linhas.h"
#include "banco.h"
#include "busca_titulos.h"
#include "cp1252.h"
#include "estado.h"
#include "exclusao_operacao.h"
#include "fechamento.h"
#include "leitura_blocos.h"
#include "baixa_titulos.h"
#include "frmChecagem.h"
#include "frm_procura_tit.h"
#include "frm_risco_procura_tit.h"
#include "grade_textos.h"
#include "listagens.h"
#include "motor_relatorio.h"
#include "prompter.h"
#include "pastas.h"
#include "registro.h"
#include "relogio_fixo.h"
#include "resumo_operacao.h"
#include "risco_sacado.h"
#include "risco_titulos.h"
#include "senha.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sched.h>
#include <vector>

namespace {

using namespace quelvar;
using bench::Figura;

// The last day of the generated data: the data set's "today".
const QDate kHoje(2026, 11, 30);
const QString kSenha = QStringLiteral("bench");

// Tables a benchmark may add rows to, with their keys.
const char* const kTabelasEscritas[][2] = {
    {"digitacao", "digitacao_id"},   {"operacao", "operacao_id"},       {"planilhas", "planilha_id"},
    {"planilha_detalhada", "planilha_detalhada_id"}, {"entradas", "entrada_id"}, {"caixa_nova", "caixa_id"},
    {"acertos", "acertos_id"},       {"log_geral", "log_geral_id"},     {"creditos", "credito_id"},
    {"prorrogacoes", "prorrogacao_id"}, {"protestos", "protesto_id"},  {"checagem", "checagem_id"}};

struct Escala {
    QTemporaryDir pasta;
    bench::PrompterSim prompter{kSenha};
    QString erro;
    QString docMaior;  // bare digits of the drawee with most titles

    Escala() {
        const bench::BaseCarregada& b = bench::baseCarregada();
        erro = b.erro;
        if (!erro.isEmpty()) return;
        qputenv("XDG_CONFIG_HOME", pasta.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", pasta.path().toLocal8Bit());
        strConn = b.strConn;
        instalarPrompter(&prompter);
        SenhaSuperv = HashSenha(kSenha);
        TaxasPadrao.iss = 5;
        TaxasPadrao.iof_pj = 1.5;
        TaxasPadrao.pis = 0.65;
        TaxasPadrao.cofins = 3;
        try {
            // The keys as generated, noted on the first run after a load; rows above them
            // are what earlier runs left.
            db::executar(strConn, QStringLiteral("CREATE TABLE IF NOT EXISTS marcas_bench (tabela VARCHAR(40) "
                                                 "PRIMARY KEY, ultimo BIGINT NOT NULL)"));
            for (const auto& t : kTabelasEscritas)
                db::executar(strConn, QStringLiteral("INSERT IGNORE INTO marcas_bench SELECT '%1', IFNULL(MAX(%2), 0) "
                                                     "FROM %1")
                                          .arg(QLatin1String(t[0]), QLatin1String(t[1])));
            limpar();
            docMaior = db::escalar(strConn, QStringLiteral("SELECT cnpj_cpf FROM sacados WHERE sacados_id = 1"))
                           .toString()
                           .mid(1);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }

    ~Escala() {
        try {
            limpar();
        } catch (...) {
        }
        instalarPrompter(nullptr);
    }

    void limpar() {
        for (const auto& t : kTabelasEscritas)
            db::executar(strConn, QStringLiteral("DELETE FROM %1 WHERE %2 > (SELECT ultimo FROM marcas_bench WHERE "
                                                 "tabela = '%1')")
                                      .arg(QLatin1String(t[0]), QLatin1String(t[1])));
    }

    // An operation of client 1 dated today with its worksheet and n open titles of the
    // largest drawee, as entering them leaves it. Gives its id.
    qint64 operacaoAberta(int n) {
        db::executar(strConn,
                     QStringLiteral("INSERT INTO planilhas (cli_id, data_2, fator, F_float, dias_comp, temp_adic, af, "
                                    "adval_px, adval_prorata, custodia, desp_doc, despesas, subtot_serv, "
                                    "subtot_reemb, tot_rec) VALUES (1, ?, 3, 2, 1, 1, 1, 0.5, 1, 0, 10, 10, 0, 0, 0)"),
                     {kHoje});
        const qint64 planilha = db::ultimoId(strConn);
        db::executar(strConn,
                     QStringLiteral("INSERT INTO operacao (cli_id, data_2, planilha_id, situacao, invalida) "
                                    "VALUES (1, ?, ?, 0, 0)"),
                     {kHoje, planilha});
        const qint64 op = db::ultimoId(strConn);
        db::executar(strConn,
                     QStringLiteral("INSERT INTO digitacao (operacao_id, cli_id, sequecial, esp, docto, vencimento, "
                                    "valor, cnpj_cpf, data_digitacao, mora) "
                                    "SELECT ?, 1, seq + 1, 2, CONCAT('B', seq), DATE_ADD(?, INTERVAL 10 + seq % 90 DAY), "
                                    "100 + (seq * 37) % 5000, ?, ?, 5 FROM seq_0_to_%1")
                         .arg(n - 1),
                     {op, kHoje, QVariant(QStringLiteral("1") + docMaior).toLongLong(), kHoje});
        return op;
    }
};

Escala* escala(benchmark::State& state) {
    Escala& e = bench::unico<Escala>();
    if (!e.erro.isEmpty()) {
        state.SkipWithError(e.erro.toStdString().c_str());
        return nullptr;
    }
    // Other benchmarks work on databases of their own.
    strConn = bench::baseCarregada().strConn;
    return &e;
}

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

void figura(const QString& nome, double medido, double referencia, const QString& referenciaNome, const QString& alvo,
            bool cumprido, const QString& unidade = QStringLiteral("s")) {
    bench::registra({nome, medido, referencia, unidade, referenciaNome, alvo, cumprido});
}

// Every cell of every row of the title manager's default statement through the database
// layer, in blocks and row by row through Qt's plugin, against the client.
void BM_LeituraGrandeCamada(benchmark::State& state) {
    if (!escala(state)) return;
    const ConsultaTitulos c = MontaBuscaTitulos(FiltrosTitulos{});
    double blocos = 0, linhaALinha = 0;
    qint64 linhas = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        {
            db::LeitorBlocos q(strConn, c.sql, c.valores);
            while (q.proxima()) {
                for (int i = 0; i < q.colunas(); ++i) benchmark::DoNotOptimize(q.texto(i));
                ++linhas;
            }
        }
        blocos = segundos(relogio);
        relogio.restart();
        QSqlQuery q = db::executar(strConn, c.sql, c.valores);
        const int colunas = q.record().count();
        while (q.next())
            for (int i = 0; i < colunas; ++i) benchmark::DoNotOptimize(q.value(i));
        linhaALinha = segundos(relogio);
    }
    const double ref = bench::segundosCliente(bench::baseCarregada(), db::comValores(c.sql, c.valores));
    state.counters["rows"] = static_cast<double>(linhas);
    figura(QStringLiteral("large read, layer in blocks (%1 rows)").arg(linhas), blocos, ref,
           QStringLiteral("mariadb --quick"), QStringLiteral("<= 1.5x"), blocos <= 1.5 * ref);
    figura(QStringLiteral("large read, Qt plugin row by row"), linhaALinha, ref, QStringLiteral("mariadb --quick"),
           QString(), true);
}
BENCHMARK(BM_LeituraGrandeCamada)->Unit(benchmark::kSecond)->Iterations(1);

// Runs this program again for the one benchmark `filtro` (marked as the child) and gives
// the fields of its output line that starts with `marca`. VmHWM only grows, so a peak is
// measured in a process of its own.
QList<QByteArray> rodaFilho(const QString& filtro, const QByteArray& marca) {
    QProcess filho;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELVAR_BENCH_FILHO"), QStringLiteral("1"));
    filho.setProcessEnvironment(env);
    filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    filho.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=") + filtro});
    filho.waitForFinished(-1);
    for (const QByteArray& l : filho.readAllStandardOutput().split('\n'))
        if (l.startsWith(marca + ' ')) return l.split(' ').mid(1);
    return {};
}

// True in the child of rodaFilho; elsewhere the child's benchmark runs empty.
bool ehFilho(benchmark::State& state) {
    if (!qEnvironmentVariableIsEmpty("QUELVAR_BENCH_FILHO")) return true;
    for (auto _ : state) {
    }
    return false;
}

// A title list's default search with the window as it opens, from cmdBusca_Click to the
// filled grid, in a process of its own (the benchmark `filho`, whose line starts with
// `marca`): its time against the mariadb client on the same statement, and the process's
// peak memory.
void listaNaGrade(benchmark::State& state, const QString& filho, const QByteArray& marca, const QString& nome,
                  const std::function<ConsultaTitulos()>& consulta) {
    if (!escala(state)) return;
    double t = 0, antes = 0, pico = 0;
    int linhas = 0;
    for (auto _ : state) {
        const QList<QByteArray> f = rodaFilho(QStringLiteral("^") + filho + QStringLiteral("/"), marca);
        if (f.size() < 4) {
            state.SkipWithError("the child did not report");
            return;
        }
        t = f[0].toDouble();
        antes = f[1].toDouble();
        pico = f[2].toDouble();
        linhas = f[3].toInt();
    }
    const ConsultaTitulos c = consulta();
    const double ref = bench::segundosCliente(bench::baseCarregada(), db::comValores(c.sql, c.valores));
    state.counters["rows"] = linhas;
    std::printf("%s default search: %d rows in %.2f s; mariadb --quick %.2f s; ratio %.2f (target <= 2); "
                "VmHWM %.0f MB, %.0f MB before the search (target <= 1024 MB)\n",
                qPrintable(nome), linhas, t, ref, t / ref, pico, antes);
    figura(QStringLiteral("%1 search into grid (%2 rows)").arg(nome).arg(linhas), t, ref,
           QStringLiteral("mariadb --quick"), QStringLiteral("<= 2x"), t <= 2 * ref);
    figura(QStringLiteral("peak RSS, %1 with %2 rows").arg(nome).arg(linhas), pico, antes,
           QStringLiteral("the same process before"), QStringLiteral("<= 1024 MB"), pico <= 1024, QStringLiteral("MB"));
}

// The child of listaNaGrade: one window of class J, one search.
template <class J>
void listaNaGradeFilho(benchmark::State& state, const char* marca) {
    if (!ehFilho(state) || !escala(state)) return;
    auto janela = std::make_unique<J>();
    const double antes = bench::picoMemoriaMb();
    double t = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        janela->cmdBusca_Click();
        t = segundos(relogio);
    }
    std::printf("%s %.3f %.1f %.1f %d\n", marca, t, antes, bench::picoMemoriaMb(), janela->grade().linhas());
    std::fflush(stdout);
}

void BM_GerenciadorTitulosGrade(benchmark::State& state) {
    listaNaGrade(state, QStringLiteral("BM_GerenciadorTitulosFilho"), "GERENCIADOR", QStringLiteral("title manager"),
                 [] { return MontaBuscaTitulos(frm_procura_tit().filtros()); });
}
BENCHMARK(BM_GerenciadorTitulosGrade)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GerenciadorTitulosFilho(benchmark::State& state) { listaNaGradeFilho<frm_procura_tit>(state, "GERENCIADOR"); }
BENCHMARK(BM_GerenciadorTitulosFilho)->Unit(benchmark::kSecond)->Iterations(1);

// The checking window: the six checklist columns beside the title's, from the same
// statement builder and grid.
void BM_ChecagemGrade(benchmark::State& state) {
    listaNaGrade(state, QStringLiteral("BM_ChecagemFilho"), "CHECAGEM", QStringLiteral("checking window"),
                 [] { return MontaBuscaTitulos(frmChecagem().filtros(), FormaBusca::Checagem); });
}
BENCHMARK(BM_ChecagemGrade)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ChecagemFilho(benchmark::State& state) { listaNaGradeFilho<frmChecagem>(state, "CHECAGEM"); }
BENCHMARK(BM_ChecagemFilho)->Unit(benchmark::kSecond)->Iterations(1);

// The drill-down list of every title of the largest drawee, into the window's grid.
void BM_RiscoTitulosSacadoMaior(benchmark::State& state) {
    if (!escala(state)) return;
    PedidoRiscoTitulos p;
    p.sacado_id = 1;
    const ConsultaTitulos c = MontaRiscoTitulos(p);
    auto janela = std::make_unique<frm_risco_procura_tit>();
    double t = 0;
    qint64 linhas = 0;
    for (auto _ : state) {
        QElapsedTimer relogio;
        relogio.start();
        janela->tits(p.esp, p.liquidado, p.avencer, p.vencido, p.Cliente_id, p.sacado_id, p.data_idx);
        t = segundos(relogio);
        linhas = janela->grade().linhas();
    }
    const double ref = bench::segundosCliente(bench::baseCarregada(), db::comValores(c.sql, c.valores));
    figura(QStringLiteral("risk drill-down, largest drawee (%1 lines)").arg(linhas), t, ref,
           QStringLiteral("mariadb --quick"), QString(), true);
}
BENCHMARK(BM_RiscoTitulosSacadoMaior)->Unit(benchmark::kMillisecond)->Iterations(1);

// The worksheet's drawee risk panel for the drawee with most titles.
void BM_PainelRiscoSacadoMaior(benchmark::State& state) {
    Escala* e = escala(state);
    if (!e) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    PainelRiscoSacado painel;
    painel.consultaCCF = nullptr;
    const qint64 titulos =
        db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE cnpj_cpf = ?"),
                    {QVariant(QStringLiteral("1") + e->docMaior).toLongLong()})
            .toLongLong();
    double t = 1e9;
    for (auto _ : state) {
        QElapsedTimer r;
        r.start();
        auto res = painel.CarregaRiscoSacado(e->docMaior);
        t = std::min(t, segundos(r));
        if (!res || res->vgRisco1.size() != 20) {
            state.SkipWithError("the panel did not load");
            return;
        }
    }
    const double ref = bench::segundosCliente(
        bench::baseCarregada(),
        QStringLiteral("SELECT COUNT(*), esp, SUM(valor) FROM digitacao WHERE cnpj_cpf = 1%1 GROUP BY esp")
            .arg(e->docMaior));
    figura(QStringLiteral("drawee risk panel (%1 titles)").arg(titulos), t, ref,
           QStringLiteral("client: one GROUP BY"), QString(), true);
}
BENCHMARK(BM_PainelRiscoSacadoMaior)->Unit(benchmark::kMillisecond)->Iterations(3);

// An operation of 2,000 titles: the summary's pricing, its close, and its deletion.
void BM_Operacao2000(benchmark::State& state) {
    Escala* e = escala(state);
    if (!e) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    for (auto _ : state) {
        const qint64 op = e->operacaoAberta(2000);
        const qint64 gemea = e->operacaoAberta(2000);  // the client's reference works on this one
        ResumoOperacao resumo;
        if (!resumo.CarregaPlanilha(op)) {
            state.SkipWithError("operation not found");
            return;
        }
        QElapsedTimer r;
        r.start();
        resumo.CalculaPlanilha();
        const double preco = segundos(r);
        if (resumo.modelo().vermelho(campo::tx_liquido)) {
            state.SkipWithError("the pricing failed");
            return;
        }
        // The worksheet's net as priced, as a worksheet generated from these titles has it.
        resumo.modelo().definirTexto(campo::txplanliquido, resumo.modelo().texto(campo::tx_liquido));
        const double refPreco = bench::segundosCliente(
            bench::baseCarregada(), QStringLiteral("SELECT * FROM digitacao WHERE operacao_id = %1").arg(gemea));

        r.restart();
        const ResultadoFechamento f = FechaOperacao(resumo);
        const double fecha = segundos(r);
        if (f != ResultadoFechamento::Fechada) {
            state.SkipWithError("the operation was not closed");
            return;
        }
        const double refFecha = bench::segundosCliente(
            bench::baseCarregada(),
            QStringLiteral("UPDATE digitacao SET fechado = 1 WHERE operacao_id = %1").arg(gemea));

        ResumoOperacao fechada;
        fechada.CarregaPlanilha(op);
        r.restart();
        const ResultadoExclusao x = ExcluiOperacao(fechada);
        const double exclui = segundos(r);
        if (x != ResultadoExclusao::Excluida) {
            state.SkipWithError("the operation was not deleted");
            return;
        }
        const double refExclui = bench::segundosCliente(
            bench::baseCarregada(), QStringLiteral("DELETE FROM digitacao WHERE operacao_id = %1").arg(gemea));
        figura(QStringLiteral("summary pricing, 2,000 stored titles"), preco, refPreco,
               QStringLiteral("client: SELECT the titles"), QString(), true);
        figura(QStringLiteral("closing an operation of 2,000 titles"), fecha, refFecha,
               QStringLiteral("client: one UPDATE"), QStringLiteral("<= 0.5 s"), fecha <= 0.5);
        figura(QStringLiteral("deleting an operation of 2,000 titles"), exclui, refExclui,
               QStringLiteral("client: one DELETE"), QString(), true);
        e->limpar();
    }
}
BENCHMARK(BM_Operacao2000)->Unit(benchmark::kSecond)->Iterations(1);

// The settlement's request for every title of `op`, all marked: every fourth is overdue
// three days when `vencidos`.
PedidoBaixaTitulos pedidoBaixa(qint64 op, bool vencidos, const QString& textoTotal) {
    PedidoBaixaTitulos p;
    QSqlQuery q = db::executar(
        strConn, QStringLiteral("SELECT digitacao_id, docto, valor FROM digitacao WHERE operacao_id = ?"), {op});
    while (q.next()) {
        LinhaBaixaTitulos l;
        l.digitacao_id = q.value(0).toLongLong();
        l.marca = QStringLiteral("Sim");
        l.titulo = q.value(1).toString();
        l.valor = MostraValor(q.value(2).toDouble());
        l.sacado = QStringLiteral("SACADO");
        l.protestado = l.prorrogado = QStringLiteral("Não");
        l.vencido = vencidos && p.linhas.size() % 4 == 0 ? QStringLiteral("-3") : QStringLiteral("0");
        p.linhas.append(l);
    }
    p.dataBaixa = kHoje.toString(u"dd/MM/yyyy");
    p.conta_id = 1;
    p.textoTotal = textoTotal;
    return p;
}

// "Baixar Marcados" over 100 marked titles, with the questions of a real run answered by
// script: every fifth title has a discount (posted), every fourth is overdue (marked as an
// overdue settlement, no late interest); each title is locked and logged.
void BM_Baixa100Marcados(benchmark::State& state) {
    Escala* e = escala(state);
    if (!e) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    for (auto _ : state) {
        const qint64 op = e->operacaoAberta(100);
        const qint64 gemea = e->operacaoAberta(100);
        db::executar(strConn, QStringLiteral("UPDATE digitacao SET fechado = 1 WHERE operacao_id IN (?, ?)"),
                     {op, gemea});
        db::executar(strConn,
                     QStringLiteral("UPDATE digitacao SET desconto = 2 WHERE operacao_id = ? AND sequecial % 5 = 0"),
                     {op});
        const PedidoBaixaTitulos p = pedidoBaixa(op, true, QStringLiteral("100 títulos"));
        QElapsedTimer r;
        r.start();
        const ResultadoBaixaTitulos res = BaixaMarcados(p, [](const QString&) { return QStringLiteral("N"); });
        const double t = segundos(r);
        if (res.fim != FimBaixaTitulos::Baixada) {
            state.SkipWithError("the titles were not settled");
            return;
        }
        const double ref = bench::segundosCliente(
            bench::baseCarregada(),
            QStringLiteral("UPDATE digitacao SET baixado = 1, baixa = '2026-11-30', tipo_baixa = 1, conta_id = 1 "
                           "WHERE operacao_id = %1")
                .arg(gemea));
        figura(QStringLiteral("settling 100 marked titles"), t, ref, QStringLiteral("client: one UPDATE"),
               QStringLiteral("<= 0.3 s"), t <= 0.3);
        e->limpar();
    }
}
BENCHMARK(BM_Baixa100Marcados)->Unit(benchmark::kMillisecond)->Iterations(1);

// A settlement of 2,000 titles writes an activity-log line per title: with a large
// settings store (the last worksheet's 2,000 rows autosaved, four values each) it must
// take about as long as with an empty one, since the store is parsed once, not per line.
// Timed twice each way, alternating, and the faster of each kept.
void BM_Baixa2000AposPlanilha2000(benchmark::State& state) {
    Escala* e = escala(state);
    if (!e) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    const QString arquivo = ArquivoRegistro();
    // The worksheet as the pricing pass autosaves it.
    PlanilhaModelo planilha;
    planilha.definirTexto(campo::txBruto, QStringLiteral("R$ 1,00"));
    GradeTitulos& g = planilha.vg1();
    for (int i = 0; i < 2000; ++i) {
        const int l = g.adicionarLinha();
        g.definirCelula(l, coluna::numero, QString::number(i + 1));
        g.definirCelula(l, coluna::venc, kHoje.addDays(10 + i % 90).toString(u"dd/MM/yyyy"));
        g.definirCelula(l, coluna::valor, MostraValor(100 + (i * 37) % 5000));
        g.definirCelula(l, coluna::cnpj, QString::number(11222333000100LL + i));
    }
    auto baixa = [&](bool cheio) {
        QFile::remove(arquivo);
        if (cheio) Checksum_plan(planilha);
        const qint64 op = e->operacaoAberta(2000);
        db::executar(strConn, QStringLiteral("UPDATE digitacao SET fechado = 1 WHERE operacao_id = ?"), {op});
        const PedidoBaixaTitulos p = pedidoBaixa(op, false, QStringLiteral("2000 títulos"));
        QElapsedTimer r;
        r.start();
        const ResultadoBaixaTitulos res = BaixaMarcados(p, [](const QString&) { return QStringLiteral("N"); });
        const double t = segundos(r);
        e->limpar();
        return res.fim == FimBaixaTitulos::Baixada ? t : -1.0;
    };
    for (auto _ : state) {
        double vazio = 1e9, cheio = 1e9;
        qsizetype valores = 0;
        for (int rodada = 0; rodada < 2; ++rodada) {
            const double tv = baixa(false);
            const double tc = baixa(true);
            valores = AbreChave(HKEY_CURRENT_USER, kChaveUltimaPlanilha).valores.size();
            if (tv < 0 || tc < 0) {
                state.SkipWithError("the titles were not settled");
                return;
            }
            vazio = std::min(vazio, tv);
            cheio = std::min(cheio, tc);
        }
        QFile::remove(arquivo);
        figura(QStringLiteral("settling 2,000 titles, store of %1 values").arg(valores), cheio, vazio,
               QStringLiteral("the same, empty store"), QStringLiteral("<= 1.2x"), cheio <= 1.2 * vazio);
    }
}
BENCHMARK(BM_Baixa2000AposPlanilha2000)->Unit(benchmark::kSecond)->Iterations(1);

// "Baixar Marcados" over 2,000 titles against the very statements it sends, replayed by
// the mariadb client in one session and timed there by the server's clock: the server's
// general log records them on a first run over one operation, whose titles are then put
// back open and its postings removed; the program then settles a twin operation, and the
// client replays the recorded statements on the first. Both settle 2,000 open titles into
// account 1 in one transaction.
void BM_Baixa2000ContraCliente(benchmark::State& state) {
    Escala* e = escala(state);
    if (!e) return;
    teste::RelogioFixo relogio(QDateTime(kHoje, QTime(10, 0)));
    const auto nenhumaMora = [](const QString&) { return QStringLiteral("N"); };
    for (auto _ : state) {
        const qint64 gravada = e->operacaoAberta(2000);
        const qint64 medida = e->operacaoAberta(2000);
        db::executar(strConn, QStringLiteral("UPDATE digitacao SET fechado = 1 WHERE operacao_id IN (?, ?)"),
                     {gravada, medida});
        QStringList comandos;
        try {
            const qint64 entradas =
                db::escalar(strConn, QStringLiteral("SELECT COALESCE(MAX(entrada_id), 0) FROM entradas")).toLongLong();
            ResultadoBaixaTitulos res;
            comandos = bench::comandosEnviados(bench::baseCarregada().servidor, strConn, [&] {
                res = BaixaMarcados(pedidoBaixa(gravada, false, QStringLiteral("2000 títulos")), nenhumaMora);
            });
            if (res.fim != FimBaixaTitulos::Baixada) {
                state.SkipWithError("the titles were not settled");
                return;
            }
            // The first operation as it was: its titles open, its postings gone.
            db::executar(strConn,
                         QStringLiteral("UPDATE digitacao SET baixado = 0, tipo_baixa = 0, baixa = NULL, data_tr = NULL, "
                                        "conta_id = 0, recompra = 0, baixa_vencido = 0 WHERE operacao_id = ?"),
                         {gravada});
            db::executar(strConn, QStringLiteral("DELETE FROM caixa_nova WHERE entrada_id > ?"), {entradas});
            db::executar(strConn, QStringLiteral("DELETE FROM entradas WHERE entrada_id > ?"), {entradas});
        } catch (const std::exception& x) {
            state.SkipWithError(x.what());
            return;
        }
        const PedidoBaixaTitulos p = pedidoBaixa(medida, false, QStringLiteral("2000 títulos"));
        QElapsedTimer r;
        r.start();
        const ResultadoBaixaTitulos res = BaixaMarcados(p, nenhumaMora);
        const double t = segundos(r);
        if (res.fim != FimBaixaTitulos::Baixada) {
            state.SkipWithError("the titles were not settled");
            return;
        }
        // The same statements in one session of the client, timed by the server's clock: the
        // client's start and login are no part of it.
        double ref = 0;
        try {
            ref = bench::segundosReproducao(bench::baseCarregada().servidor, bench::baseCarregada().banco, {comandos})
                      .value(0);
        } catch (const std::exception& x) {
            state.SkipWithError(x.what());
            return;
        }
        const int baixadosPeloCliente =
            db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM digitacao WHERE operacao_id = ? AND baixado = 1"),
                        {gravada})
                .toInt();
        const qsizetype instrucoes = comandos.size();
        state.counters["instrucoes"] = double(instrucoes);
        if (baixadosPeloCliente != 2000) {
            state.SkipWithError("the replay did not settle the 2,000 titles");
            return;
        }
        figura(QStringLiteral("settling 2,000 titles (%1 statements)").arg(instrucoes), t, ref,
               QStringLiteral("in-session: the same SQL"), QStringLiteral("<= 1.2x"), t <= 1.2 * ref);
        e->limpar();
    }
}
BENCHMARK(BM_Baixa2000ContraCliente)->Unit(benchmark::kSecond)->Iterations(1);

// The grid rows of the titles due in a period holding about `n` of them.
CelulasGrade gradeTitulos(int n) {
    const QDate inicio(2022, 1, 3);
    const QDate fim = db::escalar(strConn,
                                  QStringLiteral("SELECT vencimento FROM digitacao WHERE vencimento >= ? ORDER BY "
                                                 "vencimento LIMIT 1 OFFSET ?"),
                                  {inicio, n - 1})
                          .toDate();
    FiltrosTitulos f;
    f.vencInicial = inicio.toString(u"dd/MM/yyyy");
    f.vencFinal = fim.toString(u"dd/MM/yyyy");
    f.crescente = true;
    CelulasGrade g;
    for (const LinhaTitulo& l : BuscaTitulos(strConn, f)) g.append(l.celulas);
    return g;
}

// A report template of the source tree, split as the listing splits it; none when it
// cannot be read (the benchmark then stops with the reason).
std::optional<ModeloRelatorio> modeloDaFonte(benchmark::State& state, const QString& arquivo, VarianteModelo variante) {
    QFile arq(bench::PastaModelosFonte() + QStringLiteral("/") + arquivo);
    if (!arq.open(QIODevice::ReadOnly)) {
        state.SkipWithError("template not found");
        return std::nullopt;
    }
    return DivideModelo(DeCp1252(arq.readAll()), variante);
}

// The title listing by due date to HTML: linear in the rows, and within twice its floor,
// reading its cells and writing its bytes. Each figure is the best of a few runs, the
// references too, so that a moment of a busy machine weighs on none.
void BM_ListagemTitulosHtml(benchmark::State& state) {
    if (!escala(state)) return;
    const std::optional<ModeloRelatorio> lido = modeloDaFonte(state, kModeloVencimento, VarianteModelo::UmaSecaoComRodape);
    if (!lido) return;
    const ModeloRelatorio& modelo = *lido;
    const CelulasGrade grande = gradeTitulos(100000);
    const CelulasGrade pequena = grande.mid(0, 10000);
    QTemporaryDir pasta;
    // The program writes its report in the user's data folder: here, the bench's own.
    const QByteArray dadosAntes = qgetenv("XDG_DATA_HOME");
    const bool tinhaDados = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(pasta.path()));
    const auto restaura = qScopeGuard([&] {
        if (tinhaDados) qputenv("XDG_DATA_HOME", dadosAntes);
        else qunsetenv("XDG_DATA_HOME");
    });
    constexpr int kVezes = 3;
    // The listing as the program writes it: its CP1252 page made into the report file.
    auto gerar = [&](const CelulasGrade& g, QByteArray* bytes) {
        double melhor = -1;
        QString caminho;
        for (int i = 0; i < kVezes; ++i) {
            QElapsedTimer r;
            r.start();
            const std::optional<QString> gravado = GravaRelatorioCp1252([&](const EntregaPagina& entrega) {
                return EscreveListagemAgrupada(modelo, g, ListagemTitulos(), QStringLiteral("0"), entrega);
            });
            const double t = segundos(r);
            if (!gravado) return -1.0;
            caminho = *gravado;
            if (melhor < 0 || t < melhor) melhor = t;
        }
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) return -1.0;
        *bytes = f.readAll();
        return bytes->endsWith("\r\n") ? melhor : -1.0;
    };
    for (auto _ : state) {
        QByteArray bytesPeq, bytes;
        const double tPeq = gerar(pequena, &bytesPeq);
        const double t = gerar(grande, &bytes);
        if (t < 0 || tPeq < 0) {
            state.SkipWithError("the listing failed");
            return;
        }
        // The same bytes written plainly as a report file is: a new file beside it, one
        // write, renamed over the previous one (whose pages the system then lets go).
        const QString relatorio = QDir(PastaUsuario()).filePath(QStringLiteral("Relatorio.htm"));
        const auto escreveSimples = [&] {
            QTemporaryFile f(relatorio + QStringLiteral(".XXXXXX"));
            if (!f.open() || f.write(bytes) != bytes.size() || !f.flush()) return false;
            f.close();
            if (std::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(relatorio).constData()) != 0)
                return false;
            f.setAutoRemove(false);
            return true;
        };
        double ref = -1;
        for (int i = 0; i < kVezes; ++i) {
            QElapsedTimer r;
            r.start();
            if (!escreveSimples()) {
                state.SkipWithError("the reference write failed");
                return;
            }
            const double tr = segundos(r);
            if (ref < 0 || tr < ref) ref = tr;
        }
        // What no listing of this grid can go below: touching the text of the six cells it
        // shows, row by row.
        double leitura = -1;
        for (int i = 0; i < kVezes; ++i) {
            QElapsedTimer r;
            r.start();
            qsizetype soma = 0;
            for (const QStringList& linha : grande)
                for (int c = 0; c < 6 && c < linha.size(); ++c)
                    if (!linha[c].isEmpty()) soma += linha[c].size() + linha[c].front().unicode();
            benchmark::DoNotOptimize(soma);
            const double tl = segundos(r);
            if (leitura < 0 || tl < leitura) leitura = tl;
        }
        // The floor: a listing reads the cells and writes the bytes, so it cannot go below
        // both together; the target is set on that floor, not on the write alone, which
        // reading the cells by itself already costs more than.
        const double piso = leitura + ref;
        std::printf("title listing, %lld rows: the floor is reading its cells %.3f s (%.2fx the write) plus writing "
                    "its bytes %.3f s = %.3f s (%.2fx the write); the target is <= 2x that floor, since no listing "
                    "can come near the write alone\n",
                    static_cast<long long>(grande.size()), leitura, leitura / ref, ref, piso, piso / ref);
        figura(QStringLiteral("reading the six listed cells, %1 rows").arg(grande.size()), leitura, ref,
               QStringLiteral("writing the same bytes"), QString(), true);
        figura(QStringLiteral("title listing HTML, %1 rows (%2 MB)").arg(grande.size()).arg(bytes.size() / 1e6, 0, 'f', 1),
               t, ref, QStringLiteral("writing the same bytes"), QString(), true);
        figura(QStringLiteral("title listing HTML, %1 rows, vs its floor").arg(grande.size()), t, piso,
               QStringLiteral("reading cells + writing"), QStringLiteral("<= 2x floor"), t <= 2 * piso);
        figura(QStringLiteral("title listing HTML, %1 vs %2 rows").arg(grande.size()).arg(pequena.size()), t, tPeq,
               QStringLiteral("the 10,000-row listing"), QStringLiteral("<= 12x"), t <= 12 * tPeq);
    }
}
BENCHMARK(BM_ListagemTitulosHtml)->Unit(benchmark::kSecond)->Iterations(1);

// Tasks running on the machine now (/proc/loadavg's "running/total"), this one among them.
int tarefasRodando() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(3).split('/').value(0).toInt();
}

// Processes that keep a processor busy each, for as long as the object lives.
class Ocupantes {
public:
    explicit Ocupantes(int n) {
        for (int i = 0; i < n; ++i) {
            auto* p = new QProcess;
            p->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            if (p->waitForStarted(10000)) processos_.push_back(p);
            else delete p;
        }
    }
    ~Ocupantes() {
        for (QProcess* p : processos_) {
            p->kill();
            p->waitForFinished(10000);
            delete p;
        }
    }
    int quantos() const { return int(processos_.size()); }

private:
    std::vector<QProcess*> processos_;
};

// The title listing of 100,000 rows made on several threads against the same listing on
// one thread, on a quiet machine and on one whose every processor but one is kept busy by
// other processes: the threads must never make it slower than one thread. Also with six
// helper threads forced on the busy machine, where the listing would choose none. The page
// goes to memory (no file), so that only the making is timed; best of a few runs, the
// one-thread and the threaded runs taken in turns. Each figure names the helpers the
// threaded runs started; where none started (the listing chose to make its page alone), it
// would compare one thread with one, so there is no figure.
void BM_ListagemTitulosMaquinaOcupada(benchmark::State& state) {
    if (!escala(state)) return;
    const std::optional<ModeloRelatorio> lido = modeloDaFonte(state, kModeloVencimento, VarianteModelo::UmaSecaoComRodape);
    if (!lido) return;
    const ModeloRelatorio& modelo = *lido;
    const CelulasGrade grade = gradeTitulos(100000);
    const qsizetype linhasAntes = LinhasParaListagemParalela;
    const int ajudantesAntes = AjudantesParaListagem;
    const auto restaura = qScopeGuard([&] {
        LinhasParaListagemParalela = linhasAntes;
        AjudantesParaListagem = ajudantesAntes;
    });
    QByteArray pagina;
    // Seconds, and the helpers the listing started; -1 seconds when the listing failed or
    // the page differs from the one-thread page.
    QByteArray umaThread;
    struct Vez {
        double segundos = -1;
        int ajudantes = 0;
    };
    const auto lista = [&](bool variasThreads, int ajudantes) {
        LinhasParaListagemParalela = variasThreads ? linhasAntes : grade.size() + 1;
        AjudantesParaListagem = ajudantes;
        pagina.clear();
        QElapsedTimer r;
        r.start();
        const bool feita = EscreveListagemAgrupada(modelo, grade, ListagemTitulos(), QStringLiteral("0"),
                                                   [&](QByteArrayView pedaco) {
                                                       pagina.append(pedaco);
                                                       return true;
                                                   });
        const double t = segundos(r);
        if (!feita) return Vez{};
        if (umaThread.isEmpty()) umaThread = pagina;
        return pagina == umaThread ? Vez{t, AjudantesDaUltimaListagem} : Vez{};
    };
    constexpr int kVezes = 5;
    struct Par {
        double uma = -1;     // best one-thread run
        double varias = -1;  // best threaded run among those that started helpers
        int rodando = 0;
        int comAjudantes = 0;  // threaded runs that started helpers
        int ajudantesMin = 0, ajudantesMax = 0;
        bool falhou = false;
        QString ajudantes() const {
            if (comAjudantes == 0) return QStringLiteral("no helper");
            const QString n = ajudantesMin == ajudantesMax ? QString::number(ajudantesMin)
                                                           : QStringLiteral("%1-%2").arg(ajudantesMin).arg(ajudantesMax);
            const QString quantas =
                comAjudantes == kVezes ? QString() : QStringLiteral(" in %1 of %2 runs").arg(comAjudantes).arg(kVezes);
            return n + (ajudantesMax == 1 ? QStringLiteral(" helper") : QStringLiteral(" helpers")) + quantas;
        }
    };
    const auto mede = [&](int ajudantes) {
        Par p;
        for (int i = 0; i < kVezes; ++i) {
            p.rodando = std::max(p.rodando, tarefasRodando());
            const Vez u = lista(false, -1);
            const Vez v = lista(true, ajudantes);
            if (u.segundos < 0 || v.segundos < 0) {
                p.falhou = true;
                return p;
            }
            p.uma = p.uma < 0 ? u.segundos : std::min(p.uma, u.segundos);
            if (v.ajudantes == 0) continue;
            p.varias = p.varias < 0 ? v.segundos : std::min(p.varias, v.segundos);
            p.ajudantesMin = p.comAjudantes == 0 ? v.ajudantes : std::min(p.ajudantesMin, v.ajudantes);
            p.ajudantesMax = std::max(p.ajudantesMax, v.ajudantes);
            ++p.comAjudantes;
        }
        return p;
    };
    // A figure where the threaded runs started helpers; else the line says there is none.
    const auto figuraOuNenhuma = [&](const QString& maquina, const Par& p, const QString& alvo, double tolerancia) {
        const QString nome = QStringLiteral("title listing %1 rows, %2, %3").arg(grade.size()).arg(p.ajudantes(), maquina);
        if (p.comAjudantes == 0) {
            bench::Figura f;
            f.nome = nome;
            f.referenciaNome = QStringLiteral("one thread, same machine");
            f.alvo = alvo;
            f.semFigura = QStringLiteral("no figure: the listing made its page alone in all %1 runs").arg(kVezes);
            bench::registra(f);
            return;
        }
        figura(nome, p.varias, p.uma, QStringLiteral("one thread, same machine"), alvo, p.varias <= tolerancia * p.uma);
    };
    for (auto _ : state) {
        pagina.reserve(64 << 20);
        lista(false, -1);
        const Par quieta = mede(-1);
        Par ocupada, forcada;
        int ocupantes = 0;
        {
            cpu_set_t conjunto;
            CPU_ZERO(&conjunto);
            const int cpus = sched_getaffinity(0, sizeof conjunto, &conjunto) == 0 ? CPU_COUNT(&conjunto) : 1;
            const Ocupantes o(std::max(cpus - 1, 1));
            ocupantes = o.quantos();
            ocupada = mede(-1);
            forcada = mede(6);
        }
        if (quieta.falhou || ocupada.falhou || forcada.falhou) {
            state.SkipWithError("the listing failed, or its page on several threads differs from one thread's");
            return;
        }
        std::printf("title listing on threads: quiet machine (up to %d tasks running), %s; then %d busy processes "
                    "started (up to %d running), %s; six forced there, %s\n",
                    quieta.rodando, qPrintable(quieta.ajudantes()), ocupantes, ocupada.rodando,
                    qPrintable(ocupada.ajudantes()), qPrintable(forcada.ajudantes()));
        figuraOuNenhuma(QStringLiteral("quiet"), quieta, QStringLiteral("<= 1x"), 1.0);
        figuraOuNenhuma(QStringLiteral("busy"), ocupada, QStringLiteral("<= 1.05x (noise)"), 1.05);
        figuraOuNenhuma(QStringLiteral("forced, busy"), forcada, QStringLiteral("<= 1.05x (noise)"), 1.05);
    }
}
BENCHMARK(BM_ListagemTitulosMaquinaOcupada)->Unit(benchmark::kSecond)->Iterations(1);

// The process's CPU time, every thread's: what a listing costs, without the waits a busy
// machine puts between its slices (a listing made on several threads counts them all).
double segundosCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// A listing of the title manager's grid to HTML, as the program writes it (its CP1252 bytes
// handed to the file as they are made), on searches of 10,000 and 100,000 titles: 100,000 rows under
// 2 s beside the same run's write of the same bytes, and CPU time linear in the rows.
// Best of a few runs each.
void listagemDoGerente(benchmark::State& state, const QString& nome, const QString& arquivoModelo,
                       VarianteModelo variante, bool porCliente,
                       const std::function<bool(const ModeloRelatorio&, const CelulasGrade&, const EntregaPagina&)>& faz) {
    if (!escala(state)) return;
    const std::optional<ModeloRelatorio> lido = modeloDaFonte(state, arquivoModelo, variante);
    if (!lido) return;
    const ModeloRelatorio& modelo = *lido;
    // As the manager lists them sorted by client name, the titles of a name by value.
    const auto ordena = [&](CelulasGrade g) {
        if (porCliente)
            std::stable_sort(g.begin(), g.end(), [](const QStringList& a, const QStringList& b) {
                if (a[4] != b[4]) return a[4] < b[4];
                return LerNumero(a[1]).value_or(0) < LerNumero(b[1]).value_or(0);
            });
        return g;
    };
    const CelulasGrade grande = ordena(gradeTitulos(100000));
    const CelulasGrade pequena = ordena(gradeTitulos(10000));
    QTemporaryDir pasta;
    const QString saida = pasta.filePath(QStringLiteral("Relatorio.htm"));
    constexpr int kVezes = 5;
    struct Tempo {
        double parede = -1;
        double cpu = -1;
    };
    auto gerar = [&](const CelulasGrade& g, QByteArray* bytes) {
        Tempo melhor;
        for (int i = 0; i < kVezes; ++i) {
            QElapsedTimer r;
            r.start();
            const double c0 = segundosCpu();
            QFile f(saida);
            if (!f.open(QIODevice::WriteOnly)) return Tempo{};
            // Its room kept between runs: growing a page of 40 MB anew each time costs page faults
            // that would be counted as the listing's.
            bytes->resize(0);
            const bool feita = faz(modelo, g, [&](QByteArrayView pedaco) {
                bytes->append(pedaco);
                return f.write(pedaco.data(), pedaco.size()) == pedaco.size();
            });
            if (!feita) return Tempo{};
            f.close();
            const double t = segundos(r);
            const double c = segundosCpu() - c0;
            if (melhor.parede < 0 || t < melhor.parede) melhor.parede = t;
            if (melhor.cpu < 0 || c < melhor.cpu) melhor.cpu = c;
        }
        return melhor;
    };
    auto escrever = [&](const QByteArray& bytes) {
        double melhor = -1;
        for (int i = 0; i < kVezes; ++i) {
            QElapsedTimer r;
            r.start();
            QFile f(saida);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return -1.0;
            f.close();
            const double t = segundos(r);
            if (melhor < 0 || t < melhor) melhor = t;
        }
        return melhor;
    };
    for (auto _ : state) {
        QByteArray bytesPeq, bytes;
        const Tempo tPeq = gerar(pequena, &bytesPeq);
        const Tempo t = gerar(grande, &bytes);
        const double refPeq = escrever(bytesPeq);
        const double ref = escrever(bytes);
        if (t.parede < 0 || tPeq.parede < 0 || ref < 0 || refPeq < 0) {
            state.SkipWithError("the listing failed");
            return;
        }
        const double linhas = double(grande.size()) / double(pequena.size());
        figura(QStringLiteral("%1, %2 rows (%3 MB)").arg(nome).arg(pequena.size()).arg(bytesPeq.size() / 1e6, 0, 'f', 1),
               tPeq.parede, refPeq, QStringLiteral("writing the same bytes"), QString(), true);
        figura(QStringLiteral("%1, %2 rows (%3 MB)").arg(nome).arg(grande.size()).arg(bytes.size() / 1e6, 0, 'f', 1),
               t.parede, ref, QStringLiteral("writing the same bytes"), QStringLiteral("< 2 s"), t.parede < 2);
        figura(QStringLiteral("%1, CPU, %2 vs %3 rows (%4x)").arg(nome).arg(grande.size()).arg(pequena.size())
                   .arg(linhas, 0, 'f', 2),
               t.cpu, tPeq.cpu, QStringLiteral("the 10,000-row listing"), QStringLiteral("<= 1.2 x rows"),
               t.cpu <= 1.2 * linhas * tPeq.cpu);
    }
}

void BM_Relatorio_risco_cliente_detalhado_mora(benchmark::State& state) {
    listagemDoGerente(state, QStringLiteral("risk by client with late interest"), kModeloRiscoClienteDetalhadoMora,
                      VarianteModelo::DuasSecoesComRodape, true,
                      [](const ModeloRelatorio& m, const CelulasGrade& g, const EntregaPagina& entrega) {
                          return EscreveListagemAgrupada(m, g, ListagemRiscoClienteDetalhadoMora(), QStringLiteral("0"),
                                                         entrega);
                      });
}
BENCHMARK(BM_Relatorio_risco_cliente_detalhado_mora)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Relatorio_titulos_person_3(benchmark::State& state) {
    listagemDoGerente(state, QStringLiteral("titles with six chosen columns"), kModeloPersonalizado6,
                      VarianteModelo::UmaSecaoComRodape, false,
                      [](const ModeloRelatorio& m, const CelulasGrade& g, const EntregaPagina& entrega) {
                          return EscreveListagemPersonalizada(m, g, CabecalhosTitulos(), {3, 7, 8, 9, 10, 11},
                                                              QStringLiteral("0"), entrega);
                      });
}
BENCHMARK(BM_Relatorio_titulos_person_3)->Unit(benchmark::kSecond)->Iterations(1);

// Peak memory with 100,000 rows in the title manager's grid. VmHWM only grows, so the
// grid is filled in a process of its own: this run started again for one benchmark.
void BM_MemoriaGrade100000(benchmark::State& state) {
    if (!escala(state)) return;
    for (auto _ : state) {
        const QList<QByteArray> f = rodaFilho(QStringLiteral("^BM_GradeFilho100000/"), "VMHWM");
        if (f.size() < 3) {
            state.SkipWithError("the child did not report its memory");
            return;
        }
        figura(QStringLiteral("peak RSS, title manager grid %1 rows").arg(f[2].toInt()), f[1].toDouble(),
               f[0].toDouble(), QStringLiteral("the same process before"), QString(), true, QStringLiteral("MB"));
    }
}
BENCHMARK(BM_MemoriaGrade100000)->Unit(benchmark::kSecond)->Iterations(1);

void BM_GradeFilho100000(benchmark::State& state) {
    if (!ehFilho(state) || !escala(state)) return;
    const QDate inicio(2022, 1, 3);
    const QDate fim = db::escalar(strConn,
                                  QStringLiteral("SELECT vencimento FROM digitacao WHERE vencimento >= ? ORDER BY "
                                                 "vencimento LIMIT 1 OFFSET 99999"),
                                  {inicio})
                          .toDate();
    auto janela = std::make_unique<frm_procura_tit>();
    const double antes = bench::picoMemoriaMb();
    for (auto _ : state) {
        janela->txData_Incial->setText(inicio.toString(u"dd/MM/yyyy"));
        janela->txData_final->setText(fim.toString(u"dd/MM/yyyy"));
        janela->cmdBusca_Click();
    }
    std::printf("VMHWM %.1f %.1f %d\n", antes, bench::picoMemoriaMb(), janela->grade().linhas());
    std::fflush(stdout);
}
BENCHMARK(BM_GradeFilho100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
