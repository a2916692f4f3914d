#include "atualizacoes.h"

#include "banco.h"
#include "estado.h"
#include "lancamentos.h"
#include "lancamentos_antigos.h"
#include "ligacao_retorno.h"
#include "log_geral.h"
#include "lotes.h"
#include "programa.h"
#include "prompter.h"
#include "registro.h"
#include "relogio.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <utility>

namespace quelvar {
namespace {

const QString kTitulo = QStringLiteral("Atenção");
const QString kAviso = QStringLiteral("O Quelvar irá atualizar seu banco de dados");
const QString kConcluido = QStringLiteral("Concluído, seu Quelvar será fechado");
const QString kAvisoNaoVistoDaAtualizacao =
    QStringLiteral("A última atualização do banco de dados terminou com este aviso, que não chegou a ser visto:");
const QString kNaoConcluido =
    QStringLiteral("A atualização do banco de dados não foi concluída, seu Quelvar será fechado");

// One lock name per database: workstations of different databases on one server do
// not wait for each other.
const QString kPrefixoTrava = QStringLiteral("quelvar_atualizacao_");
// GET_LOCK is asked again after each wait, so a slow user at another workstation only
// makes this one wait longer.
constexpr int kEsperaTrava = 30;

const QString kInsereHistorico = QStringLiteral(
    "INSERT INTO historico (historico_cat_id, c_d, historico, irremovivel) VALUES(?, ?, ?, ?)");
const QString kAtualizaVersao =
    QStringLiteral("UPDATE configs_empresa SET bd_versao = ? WHERE configs_empresa_id = ?");

struct Comando {
    QString sql;
    QVariantList valores = {};
};

// Held from the second probe until the change is applied, so that of two workstations
// starting together only the first applies the step; the other finds it done.
class TravaAtualizacao {
public:
    TravaAtualizacao() {
        const QString sql = QStringLiteral("SELECT GET_LOCK(CONCAT(?, DATABASE()), ?)");
        for (;;) {
            const QVariant r = db::escalar(strConn, sql, {kPrefixoTrava, kEsperaTrava});
            if (r.isNull())
                throw db::Erro(QStringLiteral("Não foi possível obter a trava de atualização do banco de dados"),
                               QString(), sql);
            if (r.toInt() == 1) break;
        }
    }
    ~TravaAtualizacao() {
        try {
            db::executar(strConn, QStringLiteral("SELECT RELEASE_LOCK(CONCAT(?, DATABASE()))"), {kPrefixoTrava});
        } catch (const db::Erro&) {
            // The server drops a session's locks with the session.
        }
    }
    TravaAtualizacao(const TravaAtualizacao&) = delete;
    TravaAtualizacao& operator=(const TravaAtualizacao&) = delete;
};

QString descrever(const Comando& c, const QString& erro) {
    QString s = c.sql;
    if (!c.valores.isEmpty()) {
        QStringList v;
        for (const QVariant& x : c.valores) v << x.toString();
        s += QStringLiteral(" [") + v.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return s + QLatin1Char('\n') + erro;
}

// Runs the statements in order, skipping each one that fails; returns the failures.
// `juntos` keeps a step's rows in one transaction, so that a start cut short halfway
// does not leave some of them for the next start to insert a second time.
QStringList rodarIgnorando(const QList<Comando>& comandos, bool juntos = false) {
    QStringList falhas;
    std::optional<db::Transacao> transacao;
    if (juntos) {
        try {
            transacao.emplace(strConn);
        } catch (const db::Erro& e) {
            return {descrever({QStringLiteral("START TRANSACTION")}, e.texto())};
        }
    }
    for (const Comando& c : comandos) {
        try {
            db::executar(strConn, c.sql, c.valores);
        } catch (const db::Erro& e) {
            falhas << descrever(c, e.texto());
        }
    }
    if (transacao) {
        try {
            transacao->commit();
        } catch (const db::Erro& e) {
            falhas << descrever({QStringLiteral("COMMIT")}, e.texto());
        }
    }
    return falhas;
}

using Sonda = std::function<bool()>;            // true when the change is missing
using Aplicacao = std::function<QStringList()>;  // the statements that failed

// For the error-ignoring steps: the change is missing when the probe fails.
Sonda faltaSeFalhar(const QString& sql) {
    return [sql] {
        try {
            db::executar(strConn, sql);
            return false;
        } catch (const db::Erro&) {
            return true;
        }
    };
}

// For the error-ignoring steps: missing when the probe fails or returns no row.
Sonda faltaSemLinha(const QString& sql, const QVariantList& valores) {
    return [sql, valores] {
        try {
            return !db::executar(strConn, sql, valores).next();
        } catch (const db::Erro&) {
            return true;
        }
    };
}

// For 540 and 545, which catch nothing: missing when the probe returns a row.
Sonda faltaComLinha(const QString& sql, const QVariantList& valores) {
    return [sql, valores] { return db::executar(strConn, sql, valores).next(); };
}

// What the current step is doing, for the message that says what failed.
QString g_parteAtual;
// Titles the closing message names for the firm to correct by hand (empty: none).
QString g_avisoConclusao;

void parte(const QString& oQue, int n, int partes, qint64 feito, qint64 total);

struct Passo {
    const char* nome;
    Sonda falta;
    Aplicacao aplicar;
    bool paraNaFalha;  // from 540 on: a failure stops the step
};
const QList<Passo>& passos();

bool falta(const Passo& p) { return p.falta(); }

// Another step still finds its change missing: the closing message says another start is
// needed. The probes only read.
bool haEtapaPendente(qsizetype depoisDe) {
    const QList<Passo>& ps = passos();
    for (qsizetype i = depoisDe + 1; i < ps.size(); ++i)
        if (falta(ps[i])) return true;
    return false;
}

void atualizar(qsizetype indice) {
    const Passo& p = passos()[indice];
    db::conexao(strConn);  // a connection that cannot open is not a step's statement: it reaches the caller
    if (!falta(p)) return;
    QStringList falhas;
    std::optional<QString> falhou;
    g_avisoConclusao.clear();
    {
        TravaAtualizacao trava;
        // Another workstation may have applied the change while this one waited.
        if (!falta(p)) return;
        prompter().mensagem(kAviso, Botoes::Ok, Icone::Critico, kTitulo);
        g_parteAtual = QStringLiteral("etapa ") + QLatin1String(p.nome);
        try {
            falhas = p.aplicar();
        } catch (const db::Erro& e) {
            if (!p.paraNaFalha) throw;
            falhou = MensagemFalhaAtualizacao(g_parteAtual, e);
        }
    }
    if (falhou) {
        GravaDebug(QStringLiteral("Sub Main() ") + QLatin1String(p.nome) + QStringLiteral(" ERRO ") + g_parteAtual);
        prompter().mensagem(*falhou, Botoes::Ok, Icone::Critico, kTitulo);
        EncerraPrograma(1);
    }
    if (falhas.isEmpty()) {
        QString texto = kConcluido;
        if (!g_avisoConclusao.isEmpty()) texto += QStringLiteral("\n\n") + g_avisoConclusao;
        if (haEtapaPendente(indice)) texto += QStringLiteral("\n\n") + AvisoEtapaPendente();
        prompter().mensagem(texto, Botoes::Ok, Icone::Informacao, kTitulo);
        if (!g_avisoConclusao.isEmpty()) AvisoVisto(g_avisoConclusao);
    } else {
        prompter().mensagem(kNaoConcluido + QStringLiteral("\n\n") + falhas.join(QStringLiteral("\n\n")), Botoes::Ok,
                            Icone::Critico, kTitulo);
    }
    EncerraPrograma();
}

Comando historico(int categoria, const QString& nome) {
    return {kInsereHistorico, {categoria, 0, nome, 0}};
}

Comando feriado(int ano, int mes, int dia, const QString& descricao) {
    return {QStringLiteral("INSERT INTO feriados(data_2, descricao, pais) VALUES(?, ?, ?)"),
            {QDate(ano, mes, dia), descricao, QStringLiteral("br")}};
}

Passo passo376() {
    return Passo{"Atualizacao376", faltaSeFalhar(QStringLiteral("SELECT * FROM log_titulos")), [] {
        return rodarIgnorando({
            {QStringLiteral("CREATE TABLE log_titulos (log_titulos_id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
                            "historico VARCHAR(20) NULL, digitacao_id BIGINT UNSIGNED NULL, data_acao DATETIME "
                            "NULL, computador VARCHAR(20) NULL, PRIMARY KEY(log_titulos_id));")},
            {QStringLiteral("CREATE TABLE envio_banco (envio_banco_id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
                            "descricao VARCHAR(20) NULL, codigo INTEGER UNSIGNED NULL, processado BOOL NULL, aceito "
                            "BOOL NULL, tranferencia_data DATE NULL, digitacao_id BIGINT UNSIGNED NULL, PRIMARY "
                            "KEY(envio_banco_id));")},
            {QStringLiteral("ALTER TABLE digitacao ADD multa DOUBLE(13,5) NULL")},
            {QStringLiteral("ALTER TABLE configs_taxas ADD multa DOUBLE(13,5) NULL")},
            {QStringLiteral("ALTER TABLE operacao ADD taxaefet DOUBLE(13,5) NULL")},
        });
    }, false};
}

Passo passo384() {
    return Passo{"Atualizacao384",
                 faltaSemLinha(QStringLiteral("SELECT historico_id FROM historico WHERE historico_id > ?"), {117}),
                 [] {
        return rodarIgnorando(
            {
                historico(1, QStringLiteral("EMPRESTIMOS DE SÓCIOS")),
                historico(1, QStringLiteral("DEVOLUÇÃO DE EMPRESTIMOS DE SÓCIOS")),
                historico(1, QStringLiteral("INTERZIZUZEDAV")),
                historico(1, QStringLiteral("DEVOLUÇÃO INTERZIZUZEDAV")),
                historico(4, QStringLiteral("LUZ")),
            },
            true);
    }, false};
}

Passo passo436() {
    return Passo{"Atualizacao436", faltaSeFalhar(QStringLiteral("SELECT ruhist FROM historico")), [] {
        return rodarIgnorando({
            {QStringLiteral("ALTER TABLE historico ADD ruhist INTEGER NULL")},
            {QStringLiteral("ALTER TABLE planilhas MODIFY COLUMN fator DOUBLE(11,9) DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE operacao MODIFY COLUMN fator DOUBLE(11,9) DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN  part1_cnpj BIGINT UNSIGNED DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN  part2_cnpj BIGINT UNSIGNED DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN  part3_cnpj BIGINT UNSIGNED DEFAULT NULL")},
        });
    }, false};
}

Passo passo454() {
    return Passo{"Atualizacao454",
                 faltaSemLinha(QStringLiteral("SELECT historico_id FROM historico WHERE historico_id > ?"), {121}),
                 [] {
        QList<Comando> linhas;
        for (int categoria = 2; categoria <= 6; ++categoria)
            linhas << historico(categoria, QStringLiteral("REEMBOLSOS"));
        // The ALTER commits implicitly, so it runs after the rows' own transaction.
        return rodarIgnorando(linhas, true) +
               rodarIgnorando({{QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN ie_rg VARCHAR(30) DEFAULT NULL")}});
    }, false};
}

Passo passo468() {
    return Passo{"Atualizacao468",
                 faltaSemLinha(QStringLiteral("SELECT pais from feriados where pais >= ? order by pais desc"), {0}),
                 [] {
        return rodarIgnorando(
            {
                feriado(2007, 4, 6, QStringLiteral("[AUTO] Paixao")),
                feriado(2007, 4, 21, QStringLiteral("[AUTO] Tiradentes")),
                feriado(2007, 5, 1, QStringLiteral("[AUTO] Dia do Trabal")),
                feriado(2007, 6, 7, QStringLiteral("[AUTO] Corpus Christ")),
                feriado(2007, 9, 7, QStringLiteral("[AUTO] Independencia")),
                feriado(2007, 10, 12, QStringLiteral("[AUTO] N Sra Apareci")),
                feriado(2007, 11, 2, QStringLiteral("[AUTO] Finados")),
                feriado(2007, 11, 15, QStringLiteral("[AUTO] Procl Republ")),
                feriado(2007, 12, 25, QStringLiteral("[AUTO] Natal")),
            },
            true);
    }, false};
}

Passo passo518() {
    return Passo{"Atualizacao518", faltaSeFalhar(QStringLiteral("SELECT tot_rec from planilhas limit 1")), [] {
        return rodarIgnorando({
            {QStringLiteral("ALTER TABLE `planilhas` ADD COLUMN `tot_rec` DOUBLE(13,2) AFTER `custodia`")},
            {QStringLiteral("ALTER TABLE `operacao` ADD COLUMN `tot_rec` DOUBLE(13,2) AFTER `taxaefet`")},
            {QStringLiteral("ALTER TABLE `configs_empresa` ADD COLUMN `bd_versao` BIGINT AFTER `id_zizuzedav`")},
            {kAtualizaVersao, {1, 1}},
            {QStringLiteral("ALTER TABLE contas ADD COLUMN vis_vis TINYINT(1) AFTER seq")},
        });
    }, false};
}

Passo passo540() {
    return Passo{"Atualizacao540",
                 faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {1}),
                 [] {
        // One transaction: a failed version update must not leave the row to be
        // inserted again at the next start.
        db::Transacao transacao(strConn);
        const Comando linha = historico(1, QStringLiteral("DISTRIBUIÇÃO"));
        db::executar(strConn, linha.sql, linha.valores);
        db::executar(strConn, kAtualizaVersao, {2, 1});
        transacao.commit();
        return QStringList();
    }, true};
}

Passo passo545() {
    return Passo{"Atualizacao545",
                 faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {2}),
                 [] {
        // A log_geral that is already there counts as created; otherwise a database
        // that got the table some other way would stop every start here.
        const bool existe =
            db::escalar(strConn,
                        QStringLiteral("SELECT COUNT(*) FROM information_schema.tables "
                                       "WHERE table_schema = DATABASE() AND table_name = ?"),
                        {QStringLiteral("log_geral")})
                .toLongLong() > 0;
        if (!existe)
            db::executar(strConn, QStringLiteral("CREATE TABLE `log_geral` ( "
                                                 "  `log_geral_id` BIGINT UNSIGNED NOT NULL AUTO_INCREMENT, "
                                                 "  `historico` TEXT, "
                                                 "  `data_trans` DATETIME, "
                                                 "  `user` VARCHAR(45), "
                                                 "  PRIMARY KEY (`log_geral_id`) "
                                                 ")"));
        db::executar(strConn, kAtualizaVersao, {3, 1});
        return QStringList();
    }, true};
}

}  // namespace

const QList<IndiceEsperado>& IndicesDaVersao() {
    static const QList<IndiceEsperado> indices{
        {"caixa_nova", "uk_caixa_estorna", "estorna_caixa_id", true},
        {"caixa_nova", "idx_caixa_digitacao", "digitacao_id"},
        {"caixa_nova", "idx_caixa_conta_data", "conta_id,data_lanc,valor"},
        {"caixa_nova", "idx_caixa_data", "data_lanc,conta_id,entrada_id,valor"},
        {"caixa_nova", "idx_caixa_estornado", "estornado,data_lanc"},
        {"caixa_nova", "idx_caixa_estornado_conta", "estornado,conta_id,data_lanc"},
        {"acertos", "idx_acertos_operacao", "operacao_id"},
        {"digitacao", "idx_digitacao_operacao_carteira",
         "operacao_id,baixa,vencimento,esp,valor,custodia,fechado,substituido,excluido"},
        {"digitacao", "idx_digitacao_doc_baixado",
         "cnpj_cpf,baixado,fechado,vencimento,esp,valor,baixa,protesto,recompra,prorrogado,baixa_vencido,mora_valor,"
         "operacao_id,excluido"},
        {"digitacao", "idx_digitacao_baixa",
         "baixa,vencimento,esp,valor,custodia,fechado,substituido,operacao_id,excluido"},
        {"digitacao", "idx_digitacao_cli_baixado", "cli_id,baixado,excluido"},
        {"log_geral", "idx_log_geral_data", "data_trans"},
    };
    return indices;
}

namespace {

class ProgressoSilencioso : public ProgressoAtualizacao {
public:
    void mostra(const QString&, int, int, qint64, qint64) override {}
    void fecha() override {}
};

ProgressoAtualizacao* g_progresso = nullptr;

const QString kParteColunas = QStringLiteral("Acrescentando colunas ao livro caixa");
const QString kParteMarcacao = QStringLiteral("Marcando os estornos lançados antes da atualização");
const QString kParteIndices = QStringLiteral("Criando os índices da tabela %1");
const QString kParteVersao = QStringLiteral("Gravando a versão do banco de dados");
const QString kParteLigacao = QStringLiteral("Ligando as baixas do retorno do banco aos totais do seu arquivo");
const QString kParteDuasVezes = QStringLiteral("Procurando títulos estornados duas vezes");
const QString kParteTotaisEstornados = QStringLiteral("Lendo os totais estornados no livro caixa");
const QString kParteDevolvidos =
    QStringLiteral("Registrando o que os estornos já devolveram dos totais do retorno do banco");

// Ids of caixa_nova marked per statement, each range its own transaction: a ledger write
// at another workstation waits at most for one range, never for the whole ledger. The
// ranges, and those of the search of the older reversals, are sized by time
// (db::FaixasPorTempo) from these first ones: a range of nothing but reversals reads more
// slowly than one of plain lines, and a busy server more slowly than a quiet one.
constexpr qint64 kPrimeiraFaixaMarcacao = 5000;
constexpr qint64 kPrimeiraFaixaBusca = 2000;

// Closes the progress window however the step ends.
struct FechaProgresso {
    FechaProgresso() = default;
    FechaProgresso(const FechaProgresso&) = delete;
    FechaProgresso& operator=(const FechaProgresso&) = delete;
    ~FechaProgresso() { progressoAtualizacao().fecha(); }
};

// Where the ranges of ids of the marking and of the search of the older reversals begin.
qint64 primeiraLinha() {
    return db::escalar(strConn, QStringLiteral("SELECT COALESCE(MIN(caixa_id), 0) FROM caixa_nova")).toLongLong();
}

bool temColuna(const QString& tabela, const QString& coluna) {
    return db::escalar(strConn,
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
                                      "AND table_name = ? AND column_name = ?"),
                       {tabela, coluna})
               .toLongLong() > 0;
}

// One table's ALTER that brings its indexes to IndicesDaVersao: each index missing is
// added, one of that name on other columns dropped and added again, in one statement, so
// the table is read once however many indexes change.
struct AlterIndices {
    QString tabela;
    QString sql;
};

QList<AlterIndices> altersDeIndice() {
    QList<AlterIndices> r;
    for (const IndiceEsperado& i : IndicesDaVersao()) {
        const QString tabela = QLatin1String(i.tabela);
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index SEPARATOR ','), MIN(non_unique) "
                           "FROM information_schema.statistics WHERE table_schema = DATABASE() AND table_name = ? AND "
                           "index_name = ?"),
            {tabela, QString::fromLatin1(i.nome)});
        const bool existe = q.next() && !q.value(0).isNull();
        if (existe && q.value(0).toString() == QLatin1String(i.colunas) && (q.value(1).toInt() == 0) == i.unico)
            continue;
        const QString nome = QLatin1String(i.nome);
        const QString parte =
            (existe ? QStringLiteral("DROP INDEX ") + nome + QStringLiteral(", ") : QString()) +
            (i.unico ? QStringLiteral("ADD UNIQUE INDEX ") : QStringLiteral("ADD INDEX ")) + nome + QStringLiteral(" (") +
            QString::fromLatin1(i.colunas).replace(QLatin1Char(','), QStringLiteral(", ")) + QLatin1Char(')');
        auto t = std::find_if(r.begin(), r.end(), [&](const AlterIndices& a) { return a.tabela == tabela; });
        if (t == r.end())
            r.append({tabela, QStringLiteral("ALTER TABLE ") + tabela + QLatin1Char(' ') + parte});
        else
            t->sql += QStringLiteral(", ") + parte;
    }
    return r;
}

// The older reversals name no line: each names itself, so it is never reversed or taken
// for a live line. Range by range up to the mark, each range in its own transaction; a
// range already marked is left as it is, so a step stopped halfway starts again from the
// first range and only marks what is missing.
void marcaEstornosAntigos(int n, int partes) {
    const qint64 marco =
        db::escalar(strConn, QStringLiteral("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = ?"),
                    {1})
            .toLongLong();
    const qint64 primeiro = primeiraLinha();
    const qint64 total = std::max<qint64>(marco - primeiro, 0);
    parte(kParteMarcacao, n, partes, 0, total);
    db::FaixasPorTempo faixas(primeiro, marco, kPrimeiraFaixaMarcacao);
    for (qint64 de, ate; faixas.proxima(de, ate);) {
        db::executar(strConn,
                     QStringLiteral("UPDATE caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id SET "
                                    "c.estorna_caixa_id = c.caixa_id WHERE c.caixa_id >= ? AND c.caixa_id < ? AND "
                                    "c.estorna_caixa_id IS NULL AND (e.historico_id = ? OR c.observacoes = ? OR "
                                    "e.descricao = ?)"),
                     {de, ate, 28, QStringLiteral("ESTORNO"), QStringLiteral("ESTORNO")});
        parte(kParteMarcacao, n, partes, ate - primeiro, total);
    }
}

// A statement that may run for minutes (an ALTER that copies a table), on a connection of
// its own in another thread: this one keeps the progress window painted and says how long
// it has run. While it waits for a table another workstation holds, its pending lock makes
// every other write to that table wait behind it: so each try waits EsperaPorTentativa
// seconds at most and gives way, the window saying that it waits for another workstation.
// A try may also give way only at its end, after rebuilding the table for a long while:
// so no try is started once EsperaTravaAlteracao seconds have passed since the first
// (by the workstation's clock), and the step fails rather than rebuild again and again
// behind an older program left open. Throws the statement's db::Erro.
void executarDemorado(const QString& sql) {
    const int porTentativa = std::max(1, std::min(EsperaPorTentativa, EsperaTravaAlteracao));
    // At most, when every try only waits: what the window counts the tries against.
    const int tentativas = std::max(1, (EsperaTravaAlteracao + porTentativa - 1) / porTentativa);
    // The thread says when a try gave way and waits for this one to say whether to try
    // again, so the clock is read on this thread only.
    struct Estado {
        std::mutex m;
        std::condition_variable cv;
        int falhas = 0;     // tries that gave way so far
        int decididas = 0;  // of them, those this thread answered
        bool deNovo = false;
        bool fim = false;
        std::exception_ptr erro;
    } e;
    std::thread t([conn = strConn, sql, porTentativa, &e] {
        std::exception_ptr erro;
        try {
            db::executar(conn, QStringLiteral("SET SESSION lock_wait_timeout = ?"), {porTentativa});
            for (int tentativa = 1;; ++tentativa) {
                try {
                    db::executar(conn, sql);
                    break;
                } catch (const db::Erro& x) {
                    if (!x.bloqueio()) throw;
                    std::unique_lock l(e.m);
                    e.falhas = tentativa;
                    e.cv.notify_all();
                    e.cv.wait(l, [&] { return e.decididas >= tentativa; });
                    if (!e.deNovo) throw;
                }
            }
        } catch (...) {
            erro = std::current_exception();
        }
        db::fecharConexoes();
        std::lock_guard l(e.m);
        e.erro = erro;
        e.fim = true;
        e.cv.notify_all();
    });
    const auto termina = [&] {
        {
            std::lock_guard l(e.m);
            e.deNovo = false;
            e.decididas = std::numeric_limits<int>::max();
        }
        e.cv.notify_all();
        t.join();
    };
    try {
        QElapsedTimer cronometro;
        cronometro.start();
        const QDateTime inicio = relogio().agora();
        for (;;) {
            int falhou = 0;
            {
                std::unique_lock l(e.m);
                e.cv.wait_for(l, std::chrono::milliseconds(200), [&] { return e.fim || e.falhas > e.decididas; });
                if (e.fim) break;
                if (e.falhas > e.decididas) {
                    falhou = e.falhas;
                    e.deNovo = falhou < tentativas && inicio.msecsTo(relogio().agora()) < EsperaTravaAlteracao * 1000LL;
                    e.decididas = falhou;
                    e.cv.notify_all();
                    if (!e.deNovo) continue;
                }
            }
            if (falhou > 0) progressoAtualizacao().aguardando(falhou + 1, tentativas);
            progressoAtualizacao().decorrido(cronometro.elapsed() / 1000);
        }
    } catch (...) {
        termina();
        throw;
    }
    t.join();
    if (e.erro) std::rethrow_exception(e.erro);
}

// The ALTERs of altersDeIndice, each a part of its own; `primeira` is the first part's number.
void aplicaIndices(const QList<AlterIndices>& alters, int primeira, int partes) {
    int n = primeira;
    for (const AlterIndices& a : alters) {
        parte(kParteIndices.arg(a.tabela), n++, partes, 0, 0);
        executarDemorado(a.sql);
    }
}

// ---- the pairing of the older cash-book reversals ----

const QString kParteBuscaEstornos = QStringLiteral("Procurando os estornos do livro caixa anteriores à atualização");
const QString kPartePareamento = QStringLiteral("Pareando os estornos do livro caixa com os lançamentos estornados");
const QString kPareamentoFeito = QStringLiteral("%1: %2 pareados, %3 ambíguos");

// Groups paired per transaction, the first time: then as many as take about as long
// (db::FaixasPorTempo), so a ledger write at another workstation waits for a few groups at
// most, on a quiet server or a busy one. A transaction also stops before this many
// reversals, unless its one group has more.
constexpr qint64 kPrimeirosGruposPorTransacao = 10;
constexpr qsizetype kEstornosPorTransacao = 2000;

struct EstornoAntigo {
    qint64 caixa_id = 0;
    qint64 centavos = 0;  // signed, rounded to the cent as the older cash book wrote it
};
// account, history code, launch date, amount in cents without its sign
using ChaveGrupo = std::tuple<qint64, qint64, qint64, qint64>;
struct GrupoEstornos {
    qint64 conta = 0, historico = 0, centavos = 0;
    QDate data;
    QList<EstornoAntigo> estornos;  // ascending id
};

qint64 marcoDasLinhas() {
    return db::escalar(strConn, QStringLiteral("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = ?"),
                       {1})
        .toLongLong();
}

// The older cash book's reversals below the mark that name no line but themselves, by
// group, in the order of their first reversal. Every line below the mark described
// "ESTORNO" was marked as naming itself, so they are read through the index of what a
// line reverses rather than by reading the ledger once more: only the reversals are read,
// a range of that index at a time, the window told after each.
QList<GrupoEstornos> leEstornosAntigos(qint64 marco, int n, int partes) {
    const qint64 primeiro = primeiraLinha();
    const qint64 total = std::max<qint64>(marco - primeiro, 0);
    parte(kParteBuscaEstornos, n, partes, 0, total);
    std::map<ChaveGrupo, qsizetype> indice;
    QList<GrupoEstornos> grupos;
    db::FaixasPorTempo faixas(primeiro, marco, kPrimeiraFaixaBusca);
    for (qint64 de, ate; faixas.proxima(de, ate);) {
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.caixa_id, c.conta_id, e.historico_id, c.data_lanc, CAST(ROUND(c.valor, 2) * 100 AS "
                           "SIGNED) FROM caixa_nova c FORCE INDEX (uk_caixa_estorna) JOIN entradas e ON c.entrada_id = "
                           "e.entrada_id WHERE c.estorna_caixa_id >= ? AND c.estorna_caixa_id < ? AND "
                           "c.estorna_caixa_id = c.caixa_id AND e.descricao = ? AND e.manual = ? AND "
                           "COALESCE(c.digitacao_id, 0) = 0 AND COALESCE(c.operacao_id, 0) = 0 AND "
                           "COALESCE(c.credito_id, 0) = 0 AND COALESCE(e.digitacao_id, 0) = 0 AND "
                           "COALESCE(e.operacao_id, 0) = 0 ORDER BY c.estorna_caixa_id"),
            {de, ate, QStringLiteral("ESTORNO"), 1});
        while (q.next()) {
            const QDate data = q.value(3).toDate();
            const qint64 centavos = q.value(4).toLongLong();
            const ChaveGrupo chave{q.value(1).toLongLong(), q.value(2).toLongLong(), data.toJulianDay(),
                                   centavos < 0 ? -centavos : centavos};
            auto [it, novo] = indice.try_emplace(chave, grupos.size());
            if (novo) grupos.append({std::get<0>(chave), std::get<1>(chave), std::get<3>(chave), data, {}});
            grupos[it->second].estornos.append({q.value(0).toLongLong(), centavos});
        }
        q.finish();
        parte(kParteBuscaEstornos, n, partes, ate - primeiro, total);
    }
    return grupos;
}

// Which line each reversal of one account, history code, date and amount reversed.
// `estornos` and `linhas` ascending: the reversals of that amount and the lines of the
// opposite amount, none a reversal nor named by one. A reversal can only have reversed a
// line written before it, and a line is taken as reversed once. The reversals are taken in
// id order; for each, its free lines are those written before it that no earlier reversal
// was paired with:
// - exactly one free line, not left ambiguous by an earlier reversal: the two are paired;
// - several free lines: the reversal is ambiguous, and so is each of them;
// - none, while lines were written before it: each of them was claimed by two reversals,
//   so those lines are ambiguous and the reversals paired with them become ambiguous too;
// - none at all: the reversal is ambiguous (it reversed a reversal, or nothing here).
// So L1 < R1 < L2 < R2 pairs R1 with L1 and R2 with L2, while L1 < L2 < R1 and L1 < R1 <
// R2 leave their reversals and lines ambiguous. Once a reversal has several free lines,
// every later one has them too, so nothing after it is paired.
struct DecisaoEstornos {
    QList<std::pair<qint64, qint64>> pares;  // reversal, the line it reversed
    qint64 estornosAmbiguos = 0;
    QList<qint64> linhasAmbiguas;  // ascending
};
DecisaoEstornos decideEstornos(const QList<qint64>& estornos, const QList<qint64>& linhas) {
    std::map<qint64, qint64> parDaLinha;  // line -> reversal
    std::set<qint64> ambiguas;
    std::set<qint64> estornosAmbiguos;
    for (const qint64 e : estornos) {
        QList<qint64> antes, livres;
        for (const qint64 l : linhas) {
            if (l >= e) break;
            antes.append(l);
            if (!parDaLinha.count(l)) livres.append(l);
        }
        if (livres.size() == 1 && !ambiguas.count(livres.first())) {
            parDaLinha[livres.first()] = e;
            continue;
        }
        estornosAmbiguos.insert(e);
        for (const qint64 l : livres.isEmpty() ? antes : livres) {
            ambiguas.insert(l);
            if (auto p = parDaLinha.find(l); p != parDaLinha.end()) {
                estornosAmbiguos.insert(p->second);
                parDaLinha.erase(p);
            }
        }
    }
    DecisaoEstornos d;
    for (const auto& [linha, estorno] : parDaLinha) d.pares.append({estorno, linha});
    std::sort(d.pares.begin(), d.pares.end());
    d.estornosAmbiguos = static_cast<qint64>(estornosAmbiguos.size());
    d.linhasAmbiguas = QList<qint64>(ambiguas.begin(), ambiguas.end());
    return d;
}

// The groups of one transaction, read and written a few statements for all of them:
// their reversals locked in ascending id, their candidate lines in one locking read, the
// lines some reversal already names in one read, then every pair and mark in a few writes.
// Each group is whole in its transaction, and groups share no line (a line is of one
// account, history code, date and amount), so each is decided as if it were alone. Adds
// what it did to `r`.
// `avisa` after each statement: the window is told again within one statement, however many
// a busy server makes the transaction last.
void pareiaLote(const QList<GrupoEstornos>& grupos, qint64 marco, PareamentoEstornos& r,
                const std::function<void()>& avisa) {
    // The reversals as they stand under the lock: one paired meanwhile is left out.
    QList<qint64> ids;
    for (const GrupoEstornos& g : grupos)
        for (const EstornoAntigo& e : g.estornos) ids.append(e.caixa_id);
    std::sort(ids.begin(), ids.end());
    QSet<qint64> proprios;
    db::EmLotes(ids, [&](const QList<qint64>& parte) {
        QSqlQuery q = db::executar(strConn,
                                   QStringLiteral("SELECT caixa_id, COALESCE(estorna_caixa_id, caixa_id) FROM caixa_nova "
                                                  "WHERE caixa_id IN (") +
                                       db::Marcadores(parte.size()) + QStringLiteral(") ORDER BY caixa_id FOR UPDATE"),
                                   QVariantList(parte.begin(), parte.end()));
        while (q.next())
            if (q.value(0).toLongLong() == q.value(1).toLongLong()) proprios.insert(q.value(0).toLongLong());
        avisa();
    });
    struct Linha {
        qint64 caixa_id, centavos;
        int estornado;
    };
    struct Grupo {
        const GrupoEstornos* g;
        QList<EstornoAntigo> estornos;
        QList<Linha> linhas;  // ascending id
    };
    QList<Grupo> vivos;
    std::map<ChaveGrupo, qsizetype> indice;
    for (const GrupoEstornos& g : grupos) {
        Grupo v{&g, {}, {}};
        for (const EstornoAntigo& e : g.estornos)
            if (proprios.contains(e.caixa_id)) v.estornos.append(e);
        if (v.estornos.isEmpty()) continue;
        indice[{g.conta, g.historico, g.data.toJulianDay(), g.centavos}] = vivos.size();
        vivos.append(v);
    }
    if (vivos.isEmpty()) return;
    // The lines of each group that are no reversal, the amount bounded on the index first;
    // a few groups to a statement.
    QList<qsizetype> ordem(vivos.size());
    std::iota(ordem.begin(), ordem.end(), 0);
    QList<qint64> candidatas;
    db::EmLotes(ordem, [&](const QList<qsizetype>& parte) {
        QStringList condicoes;
        QVariantList valores{marco};
        for (const qsizetype i : parte) {
            const GrupoEstornos& g = *vivos[i].g;
            const double reais = double(g.centavos) / 100.0;
            condicoes << QStringLiteral("(c.conta_id = ? AND c.data_lanc = ? AND (c.valor BETWEEN ? AND ? OR c.valor "
                                        "BETWEEN ? AND ?) AND e.historico_id = ? AND CAST(ROUND(ABS(c.valor), 2) * "
                                        "100 AS SIGNED) = ?)");
            valores << g.conta << g.data << reais - 0.0051 << reais + 0.0051 << -reais - 0.0051 << -reais + 0.0051
                    << g.historico << g.centavos;
        }
        QSqlQuery q = db::executar(
            strConn,
            QStringLiteral("SELECT c.caixa_id, c.conta_id, e.historico_id, c.data_lanc, CAST(ROUND(c.valor, 2) * 100 AS "
                           "SIGNED), c.estornado FROM caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id WHERE "
                           "c.caixa_id < ? AND c.estorna_caixa_id IS NULL AND (") +
                condicoes.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY c.caixa_id FOR UPDATE"),
            valores);
        while (q.next()) {
            const qint64 id = q.value(0).toLongLong(), centavos = q.value(4).toLongLong();
            const auto g = indice.find({q.value(1).toLongLong(), q.value(2).toLongLong(),
                                        q.value(3).toDate().toJulianDay(), centavos < 0 ? -centavos : centavos});
            if (g == indice.end() || proprios.contains(id)) continue;
            vivos[g->second].linhas.append({id, centavos, q.value(5).toInt()});
            candidatas.append(id);
        }
        avisa();
    });
    // A line some reversal already names is taken.
    QSet<qint64> nomeadas;
    std::sort(candidatas.begin(), candidatas.end());
    db::EmLotes(candidatas, [&](const QList<qint64>& parte) {
        QSqlQuery n = db::executar(strConn,
                                   QStringLiteral("SELECT estorna_caixa_id FROM caixa_nova WHERE estorna_caixa_id IN (") +
                                       db::Marcadores(parte.size()) + QLatin1Char(')'),
                                   QVariantList(parte.begin(), parte.end()));
        while (n.next()) nomeadas.insert(n.value(0).toLongLong());
        avisa();
    });
    QList<std::pair<qint64, qint64>> pares;  // reversal, line
    QList<qint64> marcarAmbiguas;
    for (Grupo& v : vivos) {
        QList<Linha>& linhas = v.linhas;
        linhas.erase(std::remove_if(linhas.begin(), linhas.end(),
                                    [&](const Linha& l) { return nomeadas.contains(l.caixa_id); }),
                     linhas.end());
        const qint64 centavosGrupo = v.g->centavos;
        // Each amount on its own: a reversal of -V can only have reversed a line of +V.
        for (const qint64 valor : {-centavosGrupo, centavosGrupo}) {
            if (valor == -centavosGrupo && centavosGrupo == 0) continue;
            QList<qint64> deste, opostas;
            for (const EstornoAntigo& e : v.estornos)
                if (e.centavos == valor) deste.append(e.caixa_id);
            if (deste.isEmpty()) continue;
            for (const Linha& l : linhas)
                if (l.centavos == -valor) opostas.append(l.caixa_id);
            const DecisaoEstornos d = decideEstornos(deste, opostas);
            pares += d.pares;
            // The ambiguous reversals keep naming themselves; a line the older cash book
            // marked reversed keeps that mark.
            r.ambiguos += d.estornosAmbiguos;
            for (const qint64 id : d.linhasAmbiguas) {
                const auto l =
                    std::find_if(linhas.begin(), linhas.end(), [&](const Linha& x) { return x.caixa_id == id; });
                if (l->estornado != kEstornadoNoCaixa && l->estornado != kEstornadoAmbiguo) marcarAmbiguas.append(id);
                if (l->estornado != kEstornadoNoCaixa) ++r.linhasAmbiguas;
            }
        }
    }
    r.pareados += pares.size();
    std::sort(pares.begin(), pares.end());
    db::EmLotes(pares, [&](const QList<std::pair<qint64, qint64>>& parte) {
        QString casos;
        QVariantList valores, estornos;
        for (const auto& [estorno, linha] : parte) {
            casos += QStringLiteral(" WHEN ? THEN ?");
            valores << estorno << linha;
            estornos << estorno;
        }
        db::executar(strConn,
                     QStringLiteral("UPDATE caixa_nova SET estorna_caixa_id = CASE caixa_id") + casos +
                         QStringLiteral(" END WHERE caixa_id IN (") + db::Marcadores(parte.size()) + QLatin1Char(')'),
                     valores + estornos);
        avisa();
    });
    const auto marca = [&avisa](QList<qint64> ids, int estornado) {
        std::sort(ids.begin(), ids.end());
        db::EmLotes(ids, [&](const QList<qint64>& parte) {
            db::executar(strConn,
                         QStringLiteral("UPDATE caixa_nova SET estornado = ? WHERE caixa_id IN (") +
                             db::Marcadores(parte.size()) + QLatin1Char(')'),
                         QVariantList{estornado} + QVariantList(parte.begin(), parte.end()));
            avisa();
        });
    };
    QList<qint64> reversas;
    for (const auto& par : pares) reversas.append(par.second);
    marca(reversas, kEstornadoNoCaixa);
    marca(marcarAmbiguas, kEstornadoAmbiguo);
}

}  // namespace

PareamentoEstornos PareiaEstornosAntigos(int n, int partes) {
    const qint64 marco = marcoDasLinhas();
    const QList<GrupoEstornos> grupos = leEstornosAntigos(marco, n, partes);
    PareamentoEstornos r;
    const qint64 total = grupos.size();
    parte(kPartePareamento, n + 1, partes, 0, total);
    db::FaixasPorTempo faixas(0, grupos.size(), kPrimeirosGruposPorTransacao);
    for (qint64 de, limite; faixas.proxima(de, limite);) {
        // Whole groups only: a group's reversals are decided together.
        qsizetype ate = de, estornos = 0;
        while (ate < limite && (ate == de || estornos + grupos[ate].estornos.size() <= kEstornosPorTransacao))
            estornos += grupos[ate++].estornos.size();
        faixas.ateAqui(ate);
        PareamentoEstornos lote;
        db::Transacao t(strConn);
        pareiaLote(grupos.mid(de, ate - de), marco, lote, [&] { parte(kPartePareamento, n + 1, partes, de, total); });
        t.commit();
        r.ambiguos += lote.ambiguos;
        r.linhasAmbiguas += lote.linhasAmbiguas;
        parte(kPartePareamento, n + 1, partes, ate, total);
    }
    // Paired by this run or by one cut short before it.
    r.pareados = db::escalar(strConn,
                             QStringLiteral("SELECT COUNT(*) FROM caixa_nova WHERE estorna_caixa_id < ? AND "
                                            "estorna_caixa_id <> caixa_id"),
                             {marco})
                     .toLongLong();
    parte(kPareamentoFeito.arg(kPartePareamento).arg(r.pareados).arg(r.ambiguos), n + 1, partes, total, total);
    GravaLogGeral(QStringLiteral("Atualização do banco de dados: %1 estornos do livro caixa anteriores à atualização "
                                 "pareados com os lançamentos que estornaram; %2 deixados ambíguos, com %3 lançamentos "
                                 "marcados como ambíguos (nem vivos nem estornados)")
                      .arg(r.pareados)
                      .arg(r.ambiguos)
                      .arg(r.linhasAmbiguas));
    return r;
}

namespace {

// What the undos since the upgrade drew on each older return total, recorded (the table is
// new and small); the closing message's text for the totals given back more than they
// posted, after `aviso` (the part before it); with `nomeia` false, only recorded.
void registraDevolvidos(int n, int partes, bool nomeia = true) {
    db::executar(strConn, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cnab_devolvidos (caixa_estorno_id INT UNSIGNED NOT NULL, caixa_total_id INT UNSIGNED "
        "NOT NULL, digitacao_id INT UNSIGNED NOT NULL, valor DECIMAL(15,4) NOT NULL, PRIMARY KEY (caixa_estorno_id, "
        "caixa_total_id), KEY idx_cnab_devolvidos_total (caixa_total_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
        "COLLATE=utf8mb4_general_ci"));
    // Version 15 kept one total per draw: a draw the program chose may now stand split among
    // the totals it could be on.
    if (db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = "
                                            "DATABASE() AND table_name = 'cnab_devolvidos' AND index_name = 'PRIMARY' "
                                            "AND column_name = 'caixa_total_id'"))
            .toLongLong() == 0)
        db::executar(strConn, QStringLiteral("ALTER TABLE cnab_devolvidos DROP PRIMARY KEY, ADD PRIMARY KEY "
                                             "(caixa_estorno_id, caixa_total_id)"));
    db::executar(strConn, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cnab_devolvidos_possiveis (caixa_estorno_id INT UNSIGNED NOT NULL, caixa_total_id INT "
        "UNSIGNED NOT NULL, PRIMARY KEY (caixa_estorno_id, caixa_total_id), KEY idx_cnab_devolvidos_possiveis_total "
        "(caixa_total_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"));
    db::executar(strConn, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cnab_totais_devolvidos (caixa_total_id INT UNSIGNED NOT NULL, valor DECIMAL(15,4) NOT "
        "NULL DEFAULT 0, PRIMARY KEY (caixa_total_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 "
        "COLLATE=utf8mb4_general_ci"));
    const QString aviso = RegistraDevolvidosDosTotaisAntigos(
        [n, partes](qint64 feito, qint64 total) { parte(kParteDevolvidos, n, partes, feito, total); }, nomeia);
    if (aviso.isEmpty()) return;
    if (!g_avisoConclusao.isEmpty()) g_avisoConclusao += QStringLiteral("\n\n");
    g_avisoConclusao += aviso;
}

// The indexes that differ, the pairing, the links of the older bank return and the
// current version: what every step from version 4 on still has to do.
// `anterior`: the table of the links an earlier release made (version 8's cnab_totais, by
// the clocks; a later one's kept as cnab_ligacoes_<version>), which the titles undone since
// are judged against, and `comoLigadas` how it made them, for the closing message; that
// table goes once the version is written. `perguntavaPelaConta`: that release already asked
// where a linked title's row names another account than its file's.
QStringList completaVersao(int partesAntes, const std::function<void(int partes)>& antes,
                           const QString& anterior = QString(),
                           const QString& comoLigadas = QStringLiteral("pelas somas dos seus registros"),
                           bool perguntavaPelaConta = false, bool nomeiaPerguntados = false) {
    FechaProgresso fecha;
    // Each part looks before it alters: a start cut short halfway redoes only what is missing.
    const QList<AlterIndices> alters = altersDeIndice();
    const int partes = partesAntes + static_cast<int>(alters.size()) + 7;
    if (antes) antes(partes);
    // The indexes after the marking: the marked rows are not written into them one by one;
    // the pairing reads the groups through them.
    aplicaIndices(alters, partesAntes + 1, partes);
    PareiaEstornosAntigos(partes - 6, partes);
    // After the pairing: the totals it marked reversed are read with the links.
    // New, small tables: nothing to copy, nothing another workstation holds.
    db::executar(strConn, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cnab_ligacoes (cnab_id INT UNSIGNED NOT NULL, digitacao_id INT UNSIGNED NOT NULL "
        "DEFAULT 0, ligacao TINYINT NOT NULL DEFAULT 0, conta_id INT UNSIGNED NULL DEFAULT NULL, caixa_valor_id INT "
        "UNSIGNED NULL DEFAULT NULL, caixa_mora_id INT UNSIGNED NULL DEFAULT NULL, caixa_desconto_id INT UNSIGNED NULL "
        "DEFAULT NULL, inteira TINYINT NOT NULL DEFAULT 0, partes TINYINT NOT NULL DEFAULT 0, mora_parte DECIMAL(15,4) "
        "NULL DEFAULT NULL, desconto_parte DECIMAL(15,4) NULL DEFAULT NULL, PRIMARY KEY (cnab_id), KEY idx_cnab_ligacoes_valor "
        "(caixa_valor_id), KEY idx_cnab_ligacoes_mora (caixa_mora_id), KEY idx_cnab_ligacoes_desconto "
        "(caixa_desconto_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"));
    if (!temColuna(QStringLiteral("cnab_ligacoes"), QStringLiteral("inteira")))
        db::executar(strConn, QStringLiteral("ALTER TABLE cnab_ligacoes ADD COLUMN inteira TINYINT NOT NULL DEFAULT 0"));
    if (!temColuna(QStringLiteral("cnab_ligacoes"), QStringLiteral("partes")))
        db::executar(strConn, QStringLiteral("ALTER TABLE cnab_ligacoes ADD COLUMN partes TINYINT NOT NULL DEFAULT 0, ADD "
                                             "COLUMN mora_parte DECIMAL(15,4) NULL DEFAULT NULL, ADD COLUMN "
                                             "desconto_parte DECIMAL(15,4) NULL DEFAULT NULL"));
    db::executar(strConn, QStringLiteral(
        "CREATE TABLE IF NOT EXISTS cnab_arquivos (cnab_id INT UNSIGNED NOT NULL, caixa_valor_id INT UNSIGNED NOT "
        "NULL, conta_id INT UNSIGNED NOT NULL, caixa_mora_id INT UNSIGNED NULL DEFAULT NULL, caixa_desconto_id INT "
        "UNSIGNED NULL DEFAULT NULL, PRIMARY KEY (cnab_id, caixa_valor_id), KEY idx_cnab_arquivos_valor "
        "(caixa_valor_id)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci"));
    // An undo weighs the other rows a file's totals could be: read by the file.
    if (!db::escalar(strConn, QStringLiteral("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = "
                                             "DATABASE() AND table_name = 'cnab_arquivos' AND index_name = "
                                             "'idx_cnab_arquivos_valor'"))
             .toLongLong())
        executarDemorado(QStringLiteral("ALTER TABLE cnab_arquivos ADD INDEX idx_cnab_arquivos_valor (caixa_valor_id)"));
    // Read before the new links are written: a start cut short finds them as they were.
    const QMap<qint64, TotaisDoRetorno> anteriores =
        anterior.isEmpty() ? QMap<qint64, TotaisDoRetorno>() : LigacoesAnteriores(anterior);
    LigaRetornosAntigos([partes](qint64 feito, qint64 total) { parte(kParteLigacao, partes - 4, partes, feito, total); });
    // The reversed totals, read in ranges while the window says so, then the titles.
    const QList<ResumoAntigoEstornado> estornados = TotaisAntigosEstornados([partes](qint64 feito, qint64 total) {
        parte(kParteTotaisEstornados, partes - 3, partes, feito, total);
    });
    g_avisoConclusao = AvisaTitulosEstornadosDuasVezes(
        estornados, anteriores,
        [partes](qint64 feito, qint64 total) { parte(kParteDuasVezes, partes - 2, partes, feito, total); },
        comoLigadas, perguntavaPelaConta);
    // From the links just made: what each undo since drew on its file.
    registraDevolvidos(partes - 1, partes);
    if (nomeiaPerguntados)
        if (const QString perguntados = AvisaEstornadosDepoisDaPerguntaDeVariasContas(anterior); !perguntados.isEmpty()) {
            if (!g_avisoConclusao.isEmpty()) g_avisoConclusao += QStringLiteral("\n\n");
            g_avisoConclusao += perguntados;
        }
    parte(kParteVersao, partes, partes, 0, 0);
    // Kept until it is seen: a start that ends while its closing message waits shows it at
    // the next start.
    if (!g_avisoConclusao.isEmpty()) GravaAvisoNaoVisto(g_avisoConclusao);
    db::executar(strConn, kAtualizaVersao, {kVersaoBanco, 1});
    if (!anterior.isEmpty()) db::executar(strConn, QStringLiteral("DROP TABLE IF EXISTS ") + anterior);
    return QStringList();
}

Sonda naVersao(int versao) {
    return faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {versao});
}

Passo passo560() {
    return Passo{"Atualizacao560", naVersao(3), [] {
        return completaVersao(2, [](int partes) {
            parte(kParteColunas, 1, partes, 0, 0);
            // Columns added on their own: with nothing else in the statement the server adds
            // them without copying the table.
            if (!temColuna(QStringLiteral("caixa_nova"), QStringLiteral("estorna_caixa_id")))
                executarDemorado(QStringLiteral("ALTER TABLE caixa_nova ADD COLUMN estorna_caixa_id INT UNSIGNED NULL "
                                                "DEFAULT NULL AFTER estornado"));
            if (!temColuna(QStringLiteral("configs_empresa"), QStringLiteral("caixa_marco_id")))
                executarDemorado(QStringLiteral("ALTER TABLE configs_empresa ADD COLUMN caixa_marco_id BIGINT NOT "
                                                "NULL DEFAULT 0 AFTER bd_versao"));
            // Lines from here on are written knowing what they reverse and naming their
            // document. While the database is at version 3 only the older programs write
            // (this program's cnab and Transfer refuse it), so a step started again moves the
            // mark past the lines they wrote since.
            db::executar(strConn, QStringLiteral("UPDATE configs_empresa SET caixa_marco_id = (SELECT "
                                                 "COALESCE(MAX(caixa_id), 0) + 1 FROM caixa_nova) WHERE "
                                                 "configs_empresa_id = ?"),
                         {1});
            marcaEstornosAntigos(2, partes);
        });
    }, true};
}

Passo passo570() {
    return Passo{"Atualizacao570", naVersao(4), [] { return completaVersao(0, {}); }, true};
}

// A database a version-4 or -5 program upgraded holds the older cash-book reversals
// unpaired: 570 pairs them on its way; here the rest.
Passo passo580() {
    return Passo{"Atualizacao580", naVersao(5), [] { return completaVersao(0, {}); }, true};
}

// Version 6 paired the older reversals grouped by the amount without its sign: a transfer
// reversed line by line, or a line reversed, booked again and reversed again, was left
// ambiguous. The pairing as it is now decides those lines again.
Passo passo590() {
    return Passo{"Atualizacao590", naVersao(6), [] { return completaVersao(0, {}); }, true};
}

// Version 7 found no link between a title the older bank return settled and the totals
// its own application posted: the rest again (each part finds what is done), and the links.
Passo passo600() {
    return Passo{"Atualizacao600", naVersao(7), [] { return completaVersao(0, {}); }, true};
}

// Version 8 linked a title the older bank return settled to the totals written after its
// `cnab` row's moment, the workstation's clock against the server's: the links again, by
// the sums, and the titles undone since through a link they do not confirm named.
Passo passo610() {
    return Passo{"Atualizacao610", naVersao(8),
                 [] { return completaVersao(0, {}, QStringLiteral("cnab_totais"), QStringLiteral("pela data e hora")); },
                 true};
}

// A step from a version that linked the older bank return otherwise: its links kept aside
// first (cnab_ligacoes_<version>, so a start cut short judges against them still), the links
// again, and the titles undone since named where the rule as it is now decides otherwise.
// `comoLigadas`: how that version linked, as the closing message says it. From a version that
// recorded no draws but made its undos by links of its own (14), those draws are recorded
// first, from the links they were made by.
Passo passoLigaDeNovo(const char* nome, int versao, const char* comoLigadas) {
    return Passo{nome, naVersao(versao), [versao, comoLigadas] {
        const QString guardadas = QStringLiteral("cnab_ligacoes_%1").arg(versao);
        db::executar(strConn, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + guardadas +
                                  QStringLiteral(" AS SELECT * FROM cnab_ligacoes"));
        const bool devolvidosAntes = versao >= 14;
        // The title's own account has been a witness since version 13.
        return completaVersao(devolvidosAntes ? 1 : 0,
                              devolvidosAntes ? std::function<void(int)>([](int partes) { registraDevolvidos(1, partes, false); })
                                              : std::function<void(int)>(),
                              guardadas, QString::fromUtf8(comoLigadas), versao >= 13, versao == 14);
    }, true};
}

// Version 9 linked a run of rows one after another to the totals it summed to, where
// another history of the same rows (two applications interleaved, one stopped, the log
// purged, an amount changed) put a title in another file: the links again, each where
// every such history agrees.
Passo passo620() { return passoLigaDeNovo("Atualizacao620", 9, "pelas somas dos seus registros"); }

// Version 10 linked a row only where every set of rows making its file's totals up held it,
// which a month of rows with any cents never allows, and where an amount edited since left
// another set alone: the links again, by the order the return wrote its rows and totals,
// and the titles undone since named where the rule as it is now would have booked them back
// from another account, or refused them.
Passo passo630() { return passoLigaDeNovo("Atualizacao630", 10, "pelas somas dos seus registros"); }

// Version 11 linked a title to its file by the order the return wrote, and booked back the
// late interest and discount its row says, where a title reopened since (or one that
// received late interest) left its part of the file's totals unknown, and an asked title's
// parts no file it named wrote: the links again, each share as far as the totals prove it,
// and the titles undone since named where the rule as it is now would have booked them back
// otherwise, or refused or asked them.
Passo passo640() { return passoLigaDeNovo("Atualizacao640", 11, "pela ordem em que o retorno os gravou"); }

// Version 12 missed doubts the rows show (two workstations' rows exchanged beyond the first
// equal pair, a hold whose held-over files are newer, one edit shifting several boundaries),
// took no witness of the title's own account, and booked an asked title's or a twice-reopened
// title's late interest beyond what its files prove: the links again, and the titles undone
// since named where the rule as it is now decides otherwise.
Passo passo650() { return passoLigaDeNovo("Atualizacao650", 12, "pela ordem em que o retorno os gravou"); }

// Version 13 booked back an asked title's late interest or discount where some file it
// could belong to wrote a total that could hold it, though another it could belong to
// wrote none: the links again (the unlinked rows' parts kept), and the titles undone since
// named where the rule as it is now would not have booked that part.
Passo passo660() { return passoLigaDeNovo("Atualizacao660", 13, "pela ordem em que o retorno os gravou"); }

// Version 14 recorded no older return total an undo drew on, missed doubts the rows show
// (a file applied whole inside a hold or a nest, crossed holds, one edit beside a hold) and
// let one misdated file hold the search by date back: the links again, the draws of the
// undos since recorded from them, and the totals given back more than they posted named.
Passo passo670() { return passoLigaDeNovo("Atualizacao670", 14, "pela ordem em que o retorno os gravou"); }

// Version 15 put a draw the program chose (a one-account Yes, an older reversal tied only by
// its account) on the first file with room, which later refused a right title, and counted
// no older reversal whose row the older log lost: those draws kept on every total they could
// be on, the lost ones recorded, and the links again.
Passo passo680() { return passoLigaDeNovo("Atualizacao680", 15, "pela ordem em que o retorno os gravou"); }

const QList<Passo>& passos() {
    static const QList<Passo> p{passo376(), passo384(), passo436(), passo454(), passo468(), passo518(), passo540(),
                                passo545(), passo560(), passo570(), passo580(), passo590(), passo600(), passo610(),
                                passo620(), passo630(), passo640(), passo650(), passo660(), passo670(), passo680()};
    return p;
}

void parte(const QString& oQue, int n, int partes, qint64 feito, qint64 total) {
    g_parteAtual = oQue;
    progressoAtualizacao().mostra(oQue, n, partes, feito, total);
}

}  // namespace

void Atualizacao376() { atualizar(0); }
void Atualizacao384() { atualizar(1); }
void Atualizacao436() { atualizar(2); }
void Atualizacao454() { atualizar(3); }
void Atualizacao468() { atualizar(4); }
void Atualizacao518() { atualizar(5); }
void Atualizacao540() { atualizar(6); }
void Atualizacao545() { atualizar(7); }
void Atualizacao560() { atualizar(8); }
void Atualizacao570() { atualizar(9); }
void Atualizacao580() { atualizar(10); }
void Atualizacao590() { atualizar(11); }
void Atualizacao600() { atualizar(12); }
void Atualizacao610() { atualizar(13); }
void Atualizacao620() { atualizar(14); }
void Atualizacao630() { atualizar(15); }
void Atualizacao640() { atualizar(16); }
void Atualizacao650() { atualizar(17); }
void Atualizacao660() { atualizar(18); }
void Atualizacao670() { atualizar(19); }
void Atualizacao680() { atualizar(20); }

QString MensagemFalhaAtualizacao(const QString& oQue, const db::Erro& e) {
    const QString cabeca = kNaoConcluido + QStringLiteral(".\n\nNão terminou: ") + oQue + QLatin1Char('\n');
    if (e.bloqueio())
        return cabeca +
               QStringLiteral("Outra estação está usando estes dados e não os liberou a tempo.\n\nFeche antes o Quelvar "
                              "nas outras estações, principalmente nas que ainda usam o programa antigo, e inicie o "
                              "Quelvar de novo: a atualização continua de onde parou.");
    return cabeca + e.texto() +
           QStringLiteral("\n\nO que a atualização já fez fica gravado: o próximo início do Quelvar continua de onde "
                          "ela parou.");
}

QString AvisoEtapaPendente() {
    return QStringLiteral("A atualização do banco de dados ainda não terminou: inicie o Quelvar de novo para a próxima "
                          "etapa.");
}

ProgressoAtualizacao& progressoAtualizacao() {
    static ProgressoSilencioso silencioso;
    return g_progresso ? *g_progresso : silencioso;
}

void instalarProgressoAtualizacao(ProgressoAtualizacao* p) { g_progresso = p; }

std::optional<qint64> VersaoDoBanco(const QString& conexao) {
    QSqlQuery q = db::executar(conexao, QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE configs_empresa_id = ?"),
                               {1});
    if (!q.next()) return std::nullopt;
    return q.value(0).isNull() ? 0 : q.value(0).toLongLong();
}

QString MensagemVersaoBanco(std::optional<qint64> versao) {
    if (!versao || *versao == kVersaoBanco) return {};
    // An older database waits for the new Zizuzedav's upgrade, which closes after it; from
    // version 3 on one start brings it to this version, earlier ones take a start per step.
    // A newer one was upgraded by a newer program this station lacks.
    if (*versao >= 3 && *versao < kVersaoBanco)
        return QStringLiteral("O banco de dados está na versão %1 e este programa é da versão %2: nada será gravado. "
                              "Inicie uma vez o novo Zizuzedav (versão %2), nesta ou em outra estação: ele atualiza o "
                              "banco de dados. Depois abra este programa de novo.")
            .arg(*versao)
            .arg(kVersaoBanco);
    if (*versao < kVersaoBanco)
        return QStringLiteral("O banco de dados está na versão %1 e este programa é da versão %2: nada será gravado. "
                              "Inicie o novo Zizuzedav (versão %2), nesta ou em outra estação, até que ele abra "
                              "normalmente: cada início atualiza uma etapa do banco de dados. Depois abra este "
                              "programa de novo.")
            .arg(*versao)
            .arg(kVersaoBanco);
    return QStringLiteral("O banco de dados está na versão %1 e este programa é da versão %2: nada será gravado. "
                          "Atualize o Quelvar desta estação (todas as estações devem ter a mesma versão).")
        .arg(*versao)
        .arg(kVersaoBanco);
}

void ExecutaAtualizacoes() {
    const QList<Passo>& ps = passos();
    for (qsizetype i = 0; i < ps.size(); ++i) {
        atualizar(i);
        // Start-up's trace names each step once it has returned.
        GravaDebug(QStringLiteral("Sub Main() ") + QLatin1String(ps[i].nome));
    }
    // A newer program upgraded this database: this one no longer knows how to write to it.
    if (const QString recusa = MensagemVersaoBanco(VersaoDoBanco(strConn)); !recusa.isEmpty()) {
        prompter().mensagem(recusa, Botoes::Ok, Icone::Critico, kTitulo);
        EncerraPrograma();
    }
    // An upgrade's closing message, where the start that made it ended before it was seen.
    for (const QString& aviso : AvisosNaoVistos()) {
        prompter().mensagem(kAvisoNaoVistoDaAtualizacao + QStringLiteral("\n\n") + aviso, Botoes::Ok,
                            Icone::Informacao, kTitulo);
        AvisoVisto(aviso);
    }
}

}  // namespace quelvar
