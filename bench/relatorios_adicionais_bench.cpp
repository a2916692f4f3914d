// The drawee concentration report ("Relação de Concentração de Sacado") from its statement
// to the written Relatorio.htm, over 10,000 open titles in 500 drawees and 100,000 in 5,000,
// each in a database of its own on the bench server; beside each, in the same run, the
// mariadb client running the same statement. The growth from the small to the large set
// is held against ten times the small one (linear). The same report over the loaded
// mid-size data set is measured too.
#include "abridor_falso.h"
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "motor_relatorio.h"
#include "pastas.h"
#include "relatorios_adicionais.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace quelvar;

const QDate kHojeConcentracao(2026, 3, 2);

// The templates beside a program folder of its own, Relatorio.htm in a data folder of its
// own, a report opener that opens nothing, and the two generated databases.
struct AmbienteConcentracao {
    QTemporaryDir pasta;
    teste::AbridorFalso abridor;
    teste::ServidorTeste servidor;
    QString pequeno, grande, erro;

    AmbienteConcentracao() {
        bench::ModelosEmPastaPropria(pasta.path());
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        const QString base = QStringLiteral("bench_concentra_%1_").arg(QCoreApplication::applicationPid());
        try {
            pequeno = base + QStringLiteral("10k");
            gera(pequeno, 10000, 500);
            grande = base + QStringLiteral("100k");
            gera(grande, 100000, 5000);
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    ~AmbienteConcentracao() {
        for (const QString& b : {pequeno, grande}) {
            if (b.isEmpty()) continue;
            try {
                teste::apagarBanco(servidor, b);
            } catch (...) {
            }
        }
    }

    // `titulos` open titles (and a tenth as many settled) of `sacados` drawees and 200
    // clients, in 2,000 operations, due over a year around the server's date.
    void gera(const QString& banco, int titulos, int sacados) {
        teste::criarBanco(servidor, banco, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
        const QString c = servidor.stringConexao(banco);
        const auto roda = [&](const QString& sql) { db::executar(c, sql); };
        roda(QStringLiteral("INSERT INTO configs_empresa (configs_empresa_id, empresa, rep_legal) VALUES (1, "
                            "'FOMENTO MERCANTIL DE TESTE LTDA', 'REPRESENTANTE')"));
        roda(QStringLiteral("INSERT INTO clientes (cli_id, nome, cpf_cnpj) SELECT seq, CONCAT('CLIENTE ', seq, ' "
                            "COMERCIO DE ALIMENTOS LTDA'), 100000000000000 + seq FROM seq_1_to_200"));
        roda(QStringLiteral("INSERT INTO cli_dados (cli_id, fone) SELECT seq, '(11) 3333-0000' FROM seq_1_to_200"));
        roda(QStringLiteral("INSERT INTO sacados (cnpj_cpf, sacado, telefone_contato) SELECT 110000000000000 + seq, "
                            "CONCAT('SACADO ', seq, ' DISTRIBUIDORA DE BEBIDAS LTDA'), '(11) 4444-0000' FROM "
                            "seq_1_to_%1")
                 .arg(sacados));
        roda(QStringLiteral("INSERT INTO operacao (operacao_id, cli_id, situacao, data_2) SELECT seq, 1 + seq MOD 200, "
                            "1, DATE_ADD('2025-06-01', INTERVAL seq MOD 270 DAY) FROM seq_1_to_2000"));
        roda(QStringLiteral("INSERT INTO digitacao (docto, esp, valor, vencimento, cnpj_cpf, cli_id, operacao_id, "
                            "baixado, fechado) SELECT CONCAT('DOC-', seq), 1 + seq MOD 4, 100 + (seq * 7919) MOD "
                            "100000 / 10, DATE_ADD('2025-09-01', INTERVAL seq MOD 365 DAY), 110000000000001 + "
                            "(seq * 31) MOD %2, 1 + seq MOD 200, 1 + seq MOD 2000, IF(seq MOD 11 = 0, 1, 0), 1 FROM "
                            "seq_1_to_%1")
                 .arg(titulos + titulos / 10)
                 .arg(sacados));
        roda(QStringLiteral("ANALYZE TABLE digitacao, sacados, clientes, cli_dados, operacao"));
    }
};

AmbienteConcentracao& ambienteConcentracao() { return bench::unico<AmbienteConcentracao>(); }

double segundosDesde(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The best of three runs of the report, and of the client running its statement.
struct MedidaConcentracao {
    double relatorio = -1;
    double cliente = -1;
    qint64 bytes = 0;
};
MedidaConcentracao medeConcentracao(const teste::ServidorTeste& servidor, const QString& banco,
                                    teste::AbridorFalso& abridor) {
    MedidaConcentracao m;
    strConn = servidor.stringConexao(banco);
    for (int i = 0; i < 3; ++i) {
        const qsizetype antes = abridor.abertos.size();
        QElapsedTimer t;
        t.start();
        ImprimeRelatorioAdicional(strConn, RelatorioAdicional::ConcentraSacado, QString(), kHojeConcentracao);
        const double s = segundosDesde(t);
        if (abridor.abertos.size() != antes + 1) return {};
        if (m.relatorio < 0 || s < m.relatorio) m.relatorio = s;
    }
    m.bytes = QFileInfo(QDir(PastaUsuario()).filePath(QStringLiteral("Relatorio.htm"))).size();
    bench::BaseCarregada b;
    b.servidor = servidor;
    b.banco = banco;
    for (int i = 0; i < 3; ++i) {
        const double s = bench::segundosCliente(b, ConsultaRelatorioAdicional(RelatorioAdicional::ConcentraSacado));
        if (m.cliente < 0 || s < m.cliente) m.cliente = s;
    }
    return m;
}

void BM_ConcentracaoSacado(benchmark::State& state) {
    AmbienteConcentracao& a = ambienteConcentracao();
    if (!a.erro.isEmpty()) {
        state.SkipWithError(a.erro.toStdString().c_str());
        return;
    }
    const QString referencia = QStringLiteral("mariadb client, statement");
    for (auto _ : state) {
        const MedidaConcentracao p = medeConcentracao(a.servidor, a.pequeno, a.abridor);
        const MedidaConcentracao g = medeConcentracao(a.servidor, a.grande, a.abridor);
        if (p.relatorio < 0 || g.relatorio < 0) {
            state.SkipWithError("the report wrote no page");
            return;
        }
        bench::registra({QStringLiteral("concentra sacado 10k/500 (%1 MB)").arg(p.bytes / 1e6, 0, 'f', 1),
                         p.relatorio, p.cliente, QStringLiteral("s"), referencia, QString(), true});
        bench::registra({QStringLiteral("concentra sacado 100k/5000 (%1 MB)").arg(g.bytes / 1e6, 0, 'f', 1),
                         g.relatorio, g.cliente, QStringLiteral("s"), referencia, QStringLiteral("<= 5 s"),
                         g.relatorio <= 5.0});
        // Linear growth: the large set against ten times the small one.
        bench::registra({QStringLiteral("concentra sacado 100k vs 10 x 10k"), g.relatorio, 10 * p.relatorio,
                         QStringLiteral("s"), QStringLiteral("10 x the 10k run"), QStringLiteral("<= 1.25x"),
                         g.relatorio <= 1.25 * 10 * p.relatorio});
        state.counters["s_10k"] = p.relatorio;
        state.counters["s_100k"] = g.relatorio;
    }
}
BENCHMARK(BM_ConcentracaoSacado)->Unit(benchmark::kSecond)->Iterations(1);

// The same report over the loaded mid-size data set, measured beside the client.
void BM_ConcentracaoSacadoBaseMedia(benchmark::State& state) {
    AmbienteConcentracao& a = ambienteConcentracao();
    if (!bench::usaBaseCarregada(state)) return;
    const bench::BaseCarregada& b = bench::baseCarregada();
    for (auto _ : state) {
        const MedidaConcentracao m = medeConcentracao(b.servidor, b.banco, a.abridor);
        if (m.relatorio < 0) {
            state.SkipWithError("the report wrote no page");
            return;
        }
        const qint64 abertos =
            db::escalar(b.strConn, "SELECT COUNT(*) FROM digitacao WHERE baixado = 0 AND excluido = 0").toLongLong();
        bench::registra({QStringLiteral("concentra sacado, data set (%1 open, %2 MB)")
                             .arg(abertos)
                             .arg(m.bytes / 1e6, 0, 'f', 1),
                         m.relatorio, m.cliente, QStringLiteral("s"), QStringLiteral("mariadb client, statement"),
                         QString(), true});
    }
}
BENCHMARK(BM_ConcentracaoSacadoBaseMedia)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
