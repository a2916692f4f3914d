// The operations reports on a year of 5,000 operations in the operations manager's grid,
// from the grid's cells to the written Relatorio.htm, through the report methods as the
// chooser calls them; beside each, in the same run, writing the same bytes to a file.
// The interior layout adds its five statements over 100,000 cash-book lines; its
// reference is the mariadb client running the same five statements.
#include "abridor_falso.h"
#include "ambiente_bench.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "formatos.h"
#include "frmRelatorioHTML.h"
#include "grade_textos.h"
#include "janelas.h"
#include "pastas.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace relatorios_bench {

// A stand-in with the manager's name and the controls the reports read: its grid holds
// the rows as the manager's grid shows them.
class frm_procura_oper : public QWidget {
    Q_OBJECT
public:
    frm_procura_oper() {
        vg1 = new QTableView(this);
        vg1->setObjectName(QStringLiteral("vg1"));
        // The view only borrows the model. The grid is a member of this window, so it lives as
        // long as the window does.
        vg1->setModel(&grade);
        auto* r = new QPlainTextEdit(this);
        r->setObjectName(QStringLiteral("txResumo"));
        // These two dates are the same range that the five statements in BM_RelatorioInterior5000
        // spell out in SQL, so a change to one needs the other changed too.
        auto* ini = new QLineEdit(QStringLiteral("02/01/2025"), this);
        ini->setObjectName(QStringLiteral("TxOperacao_data_2_ini"));
        auto* fim = new QLineEdit(QStringLiteral("31/12/2025"), this);
        fim->setObjectName(QStringLiteral("TxOperacao_data_2_fim"));
    }
    quelvar::GradeTextos grade;
    QTableView* vg1;
};

}  // namespace relatorios_bench

namespace {

using namespace quelvar;

constexpr int kOperacoes = 5000;
// This must divide kOperacoes exactly: preencheGrade uses the integer quotient, 5000 / 250 = 20,
// as the number of operations per client.
constexpr int kClientes = 250;
constexpr int kLinhasCaixa = 100000;

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// The templates beside a program folder of its own, Relatorio.htm in a data folder of its
// own, a report opener that opens nothing, the manager's grid of a year sorted by client,
// and a database with the year's cash book.
struct Ambiente {
    QTemporaryDir pasta;
    teste::AbridorFalso abridor;
    relatorios_bench::frm_procura_oper* gerenciador = nullptr;
    teste::ServidorTeste servidor;
    // An empty `banco` tells the destructor that there is no database to drop. A non-empty `erro`
    // tells the interior benchmark that there is no cash book to query.
    QString banco, erro;

    // The grid is filled before anything touches the server, so BM_RelatoriosOperacoes5000 has its
    // rows even when the database part stops early with `erro` set.
    Ambiente() {
        bench::ModelosEmPastaPropria(pasta.path());
        IDR_EMPRESA = QStringLiteral("FOMENTO MERCANTIL DE TESTE LTDA");
        gerenciador = &Janelas::obter<relatorios_bench::frm_procura_oper>();
        preencheGrade();
        if (!teste::ServidorTeste::ler(&servidor, &erro)) return;
        // The process id keeps two runs at the same time on separate databases. The name is stored
        // before the database is created, so one that fails half-way is still dropped by the
        // destructor.
        banco = QStringLiteral("bench_relatorios_%1").arg(QCoreApplication::applicationPid());
        try {
            teste::criarBanco(servidor, banco, {QStringLiteral("db/schema.sql"), QStringLiteral("db/seed.sql")});
            // This has to come before geraCaixa, whose statements all go through the global
            // connection string.
            strConn = servidor.stringConexao(banco);
            geraCaixa();
        } catch (const std::exception& e) {
            erro = QString::fromUtf8(e.what());
        }
    }
    // Errors from the drop are swallowed because an exception leaving a destructor would end the
    // program. The database then stays on the server.
    ~Ambiente() {
        if (!banco.isEmpty()) {
            try {
                teste::apagarBanco(servidor, banco);
            } catch (...) {
            }
        }
    }

    // 5,000 operations of 250 clients over the business days of 2025, by client then date.
    void preencheGrade() {
        QStringList cabecalhos;
        // The headings count from 1 while the cells below are indexed from 0, so c[9] sits under
        // heading "10".
        for (int c = 1; c <= 38; ++c) cabecalhos << QString::number(c);
        gerenciador->grade.defineColunas(cabecalhos);
        const QDate inicio(2025, 1, 2);
        for (int i = 0; i < kOperacoes; ++i) {
            // Integer division keeps each client's 20 rows together and in date order. Row 45 is
            // client 2 with n = 5, dated 5 * 18 + 2 = 92 days after 2 January, which is
            // 04/04/2025. The largest offset is 19 * 18 + 6 = 348 days, so every date stays inside
            // 2025.
            const int cliente = i / (kOperacoes / kClientes);
            const int n = i % (kOperacoes / kClientes);
            const QDate data = inicio.addDays(n * 18 + cliente % 7);
            // The amounts repeat every 97 rows, from 10,000.00 up to 10,000 + 96 * 123.45 =
            // 21,851.20.
            const double bruto = 10000 + (i % 97) * 123.45;
            const double liquido = bruto * 0.93;
            QStringList c;
            // Every column first gets a number between 0.25 and 49.25, and the assignments below
            // then replace some of them. The loop must come first, because it is what gives the
            // list the 38 entries they index. For row 45, column index 11 becomes (77 + 45) % 50 +
            // 0.25 = 22.25.
            for (int k = 0; k < 38; ++k) c << FormataReal(QVariant((k * 7 + i) % 50 + 0.25));
            c[0] = QString::number(1000 + i);
            c[1] = data.toString(u"dd/MM/yyyy");
            c[2] = QStringLiteral("CLIENTE %1 COMERCIO DE ALIMENTOS LTDA").arg(cliente, 4, 10, QLatin1Char('0'));
            c[3] = QStringLiteral("30");
            c[4] = QStringLiteral("31,4521");
            c[5] = QStringLiteral("2,1");
            c[6] = QStringLiteral("2,254");
            c[7] = QStringLiteral("Fechada");
            // One row in ten carries an amount here, so the column has a sum other than zero.
            c[8] = i % 10 == 0 ? QStringLiteral("R$ 500,00") : QStringLiteral("R$ 0,00");
            c[9] = FormataReal(QVariant(bruto));
            c[10] = FormataReal(QVariant(liquido));
            c[18] = QStringLiteral("Não");
            c[19] = QStringLiteral("1,50%");
            c[35] = QStringLiteral("REPRESENTANTE");
            c[36] = QStringLiteral("observação");
            c[37] = QStringLiteral("12345678000199");
            gerenciador->grade.adiciona(c, 1000 + i);
        }
    }

    // 100,000 cash-book lines over the year on three accounts, late interest and discounts
    // among them, and the year's operations with their reimbursements.
    void geraCaixa() {
        const auto roda = [](const QString& sql) { db::executar(strConn, sql); };
        // Only accounts 2 and 3 are added, while the lines below also use account 1. That one must
        // already be in the database for the statements on conta_id = '1' to find rows through
        // their join.
        roda(QStringLiteral("INSERT INTO contas (conta_id, nome) VALUES (2, 'BANCO A'), (3, 'BANCO B')"));
        roda(QStringLiteral("INSERT INTO entradas (entrada_id, historico_id, valor, conta_id, data_lanc) SELECT seq, "
                            "ELT(1 + seq MOD 5, 1, 13, 17, 25, 13), 10 + seq MOD 1000, 1 + seq MOD 3, "
                            "DATE_ADD('2025-01-01', INTERVAL seq MOD 365 DAY) FROM seq_1_to_%1")
                 .arg(kLinhasCaixa));
        // Copying from entradas gives each line exactly one partner by entrada_id, so the join in
        // the sums neither loses nor multiplies lines at that step. It has to run after the insert
        // above.
        roda(QStringLiteral("INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) SELECT entrada_id, valor, "
                            "conta_id, data_lanc FROM entradas"));
        roda(QStringLiteral("INSERT INTO clientes (cli_id, nome, cpf_cnpj) SELECT seq, CONCAT('C', seq), "
                            "100000000000000 + seq FROM seq_1_to_%1")
                 .arg(kClientes));
        // The client numbers run from 1 to 250, the same ids that were just inserted into
        // clientes.
        roda(QStringLiteral("INSERT INTO operacao (cli_id, data_2, subtot_reemb) SELECT 1 + seq MOD %1, "
                            "DATE_ADD('2025-01-01', INTERVAL seq MOD 365 DAY), seq MOD 50 FROM seq_1_to_%2")
                 .arg(kClientes)
                 .arg(kOperacoes));
        // Refreshes the table statistics after the bulk load, so that the server plans the
        // measured queries from the real row counts.
        roda(QStringLiteral("ANALYZE TABLE caixa_nova, entradas, operacao"));
    }
};

Ambiente& ambiente() { return bench::unico<Ambiente>(); }

QString relatorio() { return QDir(PastaUsuario()).filePath(QStringLiteral("Relatorio.htm")); }

// The best of three runs of a report, and of writing its bytes again.
struct Medida {
    // A negative time means "not measured". Callers test `relatorio` < 0 to detect a failed run,
    // so a failure must return a fresh Medida and not a half-filled one.
    double relatorio = -1;
    double escrita = -1;
    qint64 bytes = 0;
};
// Runs the report three times, reads the last page back, then times three plain writes of those
// bytes. Any failure, including one while reading or copying, discards the times already taken.
Medida mede(const std::function<void()>& roda) {
    Medida m;
    for (int i = 0; i < 3; ++i) {
        const qsizetype antes = ambiente().abridor.abertos.size();
        QElapsedTimer r;
        r.start();
        roda();
        const double t = segundos(r);
        // A run counts only if it handed exactly one more page to the opener. Without this test, a
        // report that gave up early would pass as a very fast one.
        if (ambiente().abridor.abertos.size() != antes + 1) return {};
        if (m.relatorio < 0 || t < m.relatorio) m.relatorio = t;
    }
    QFile f(relatorio());
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    f.close();
    m.bytes = bytes.size();
    // The copy goes into the report's own folder, so both are written to the same place. The read
    // above stays outside the timed part.
    const QString copia = relatorio() + QStringLiteral(".copia");
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer r;
        r.start();
        QFile g(copia);
        if (!g.open(QIODevice::WriteOnly) || g.write(bytes) != bytes.size()) return {};
        // Closing flushes what QFile still buffers, so the clock is read only afterwards.
        g.close();
        const double t = segundos(r);
        if (m.escrita < 0 || t < m.escrita) m.escrita = t;
    }
    return m;
}

// `alvo` gives both the printed target and the verdict, so the two can't drift apart: 0.5 prints
// "<= 0.5 s" and passes at 0.5 or less. The reference is always the plain write, which is why the
// interior benchmark records its figures itself.
void figura(const QString& nome, const Medida& m, double alvo, const QString& referencia) {
    bench::registra({nome, m.relatorio, m.escrita, QStringLiteral("s"), referencia,
                     QStringLiteral("<= %1 s").arg(alvo), m.relatorio <= alvo});
}

// Each grouped and bookkeeping report, 5,000 operations: at most 0.5 s.
void BM_RelatoriosOperacoes5000(benchmark::State& state) {
    // Called here for its effect, so that building the grid and the database is not counted in the
    // first report's time.
    ambiente();
    using Metodo = void (*)(const QString&);
    const std::pair<const char*, Metodo> metodos[] = {
        {"Relatorio_operacoes", &frmRelatorioHTML::Relatorio_operacoes},
        {"Relatorio_operacoesRS", &frmRelatorioHTML::Relatorio_operacoesRS},
        {"Relatorio_operacoesRScomreembolsos", &frmRelatorioHTML::Relatorio_operacoesRScomreembolsos},
        {"Relatorio_operacoesFATORDESPESA", &frmRelatorioHTML::Relatorio_operacoesFATORDESPESA},
        {"Relatorio_operacoes_cliente", &frmRelatorioHTML::Relatorio_operacoes_cliente},
        {"Relatorio_operacoes_venc", &frmRelatorioHTML::Relatorio_operacoes_venc},
        {"Relatorio_operacoes_cliente_iss_des_adv", &frmRelatorioHTML::Relatorio_operacoes_cliente_iss_des_adv},
        {"Relatorio_operacoes_RS_cliente", &frmRelatorioHTML::Relatorio_operacoes_RS_cliente},
        {"Relatorio_operacoes_RS_venc", &frmRelatorioHTML::Relatorio_operacoes_RS_venc},
        {"Relatorio_operacoes_cliente_iss_des_adv_sa", &frmRelatorioHTML::Relatorio_operacoes_cliente_iss_des_adv_sa},
        {"Relatorio_operacoes_brenvoldi", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi},
        {"Relatorio_operacoes_brenvoldi_nome", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi_nome},
    };
    for (auto _ : state) {
        for (const auto& [nome, metodo] : metodos) {
            const Medida m = mede([metodo] { metodo(QString()); });
            if (m.relatorio < 0) {
                state.SkipWithError((std::string(nome) + " wrote no report").c_str());
                return;
            }
            // mid(10) cuts the leading "Relatorio_" from the label, so "Relatorio_operacoes_venc"
            // is shown as "operacoes_venc".
            figura(QStringLiteral("%1, %2 ops (%3 MB)")
                       .arg(QLatin1String(nome).mid(10))
                       .arg(kOperacoes)
                       .arg(m.bytes / 1e6, 0, 'f', 1),
                   m, 0.5, QStringLiteral("writing the same bytes"));
        }
    }
}
// One iteration is enough because mede already repeats each report three times. The figures come
// from its best times, not from the library's own total.
BENCHMARK(BM_RelatoriosOperacoes5000)->Unit(benchmark::kSecond)->Iterations(1);

// The interior layout: the grid and five statements over 100,000 cash-book lines, at
// most 1.5 s; the reference is the client running the five statements.
void BM_RelatorioInterior5000(benchmark::State& state) {
    Ambiente& a = ambiente();
    if (!a.erro.isEmpty()) {
        state.SkipWithError(a.erro.toStdString().c_str());
        return;
    }
    // The connection string is global and other benchmarks point it at databases of their own, so
    // it is set again before the reports use it.
    strConn = a.servidor.stringConexao(a.banco);
    // %1 is the comparison on the account and %2 the history id: "=" sums account 1 alone, ">"
    // sums accounts 2 and 3 together. SQL_NO_CACHE keeps the repeated runs from being answered out
    // of the query cache.
    const QString soma = QStringLiteral(
        "SELECT SQL_NO_CACHE SUM(caixa_nova.Valor) As Sd_parcial FROM caixa_nova JOIN (entradas, historico, "
        "historico_cat, contas) ON caixa_nova.entrada_id = entradas.entrada_id AND entradas.historico_id = "
        "historico.historico_id AND historico.historico_cat_id = historico_cat.historico_cat_id AND contas.conta_id = "
        "caixa_nova.conta_id WHERE caixa_nova.conta_id %1 '1' AND caixa_nova.data_lanc >= '2025-01-02' AND "
        "caixa_nova.data_lanc <= '2025-12-31' AND historico.historico_id = '%2' ORDER BY caixa_nova.data_lanc;");
    // Four sums, for histories 13 and 17 on either side of the account split, plus the
    // reimbursements. Each sum ends in its own semicolon, so the client can take all five as one
    // text.
    const QString cinco = soma.arg("=", "13") + soma.arg(">", "13") + soma.arg("=", "17") + soma.arg(">", "17") +
                          QStringLiteral("SELECT SUM(subtot_reemb) as valor FROM operacao WHERE data_2 >= '2025-01-02' "
                                         "AND data_2 <= '2025-12-31'");
    bench::BaseCarregada base;
    base.servidor = a.servidor;
    base.banco = a.banco;
    for (auto _ : state) {
        // Both methods must keep the same signature, since the braced list needs all its pairs to
        // be of one type.
        for (const auto& [nome, metodo] :
             {std::pair{"brenvoldi_interior", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi_interior},
              std::pair{"brenvoldi_nome_interior", &frmRelatorioHTML::Relatorio_operacoes_brenvoldi_nome_interior}}) {
            const Medida m = mede([metodo] { metodo(QString()); });
            if (m.relatorio < 0) {
                state.SkipWithError("the interior report wrote nothing");
                return;
            }
            // The reference is measured again for each layout, right after its report, and as a
            // best of three like the report itself.
            double ref = -1;
            for (int i = 0; i < 3; ++i) {
                const double t = bench::segundosCliente(base, cinco);
                if (ref < 0 || t < ref) ref = t;
            }
            // m.escrita is left out here and `ref` takes its place. The 1.5 s limit appears as
            // text and as a number, and both must change together.
            bench::registra({QStringLiteral("%1, %2 ops, %3 cash lines").arg(nome).arg(kOperacoes).arg(kLinhasCaixa),
                             m.relatorio, ref, QStringLiteral("s"), QStringLiteral("client, the 5 statements"),
                             QStringLiteral("<= 1.5 s"), m.relatorio <= 1.5});
        }
    }
}
BENCHMARK(BM_RelatorioInterior5000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#include "relatorios_operacoes_bench.moc"
