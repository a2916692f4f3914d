#include "atualizacoes.h"

#include "banco.h"
#include "estado.h"
#include "programa.h"
#include "prompter.h"
#include "registro.h"

#include <QDate>
#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace quelvar {
namespace {

const QString kTitulo = QStringLiteral("Atenção");
const QString kAviso = QStringLiteral("O Quelvar irá atualizar seu banco de dados");
const QString kConcluido = QStringLiteral("Concluído, seu Quelvar será fechado");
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

void atualizar(const Sonda& falta, const Aplicacao& aplicar) {
    db::conexao(strConn);  // a connection that cannot open is not a step's statement: it reaches the caller
    if (!falta()) return;
    QStringList falhas;
    {
        TravaAtualizacao trava;
        // Another workstation may have applied the change while this one waited.
        if (!falta()) return;
        prompter().mensagem(kAviso, Botoes::Ok, Icone::Critico, kTitulo);
        falhas = aplicar();
    }
    if (falhas.isEmpty())
        prompter().mensagem(kConcluido, Botoes::Ok, Icone::Informacao, kTitulo);
    else
        prompter().mensagem(kNaoConcluido + QStringLiteral("\n\n") + falhas.join(QStringLiteral("\n\n")), Botoes::Ok,
                            Icone::Critico, kTitulo);
    EncerraPrograma();
}

Comando historico(int categoria, const QString& nome) {
    return {kInsereHistorico, {categoria, 0, nome, 0}};
}

Comando feriado(int ano, int mes, int dia, const QString& descricao) {
    return {QStringLiteral("INSERT INTO feriados(data_2, descricao, pais) VALUES(?, ?, ?)"),
            {QDate(ano, mes, dia), descricao, QStringLiteral("br")}};
}

}  // namespace

void Atualizacao376() {
    atualizar(faltaSeFalhar(QStringLiteral("SELECT * FROM log_titulos")), [] {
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
    });
}

void Atualizacao384() {
    atualizar(faltaSemLinha(QStringLiteral("SELECT historico_id FROM historico WHERE historico_id > ?"), {117}), [] {
        return rodarIgnorando(
            {
                historico(1, QStringLiteral("EMPRESTIMOS DE SÓCIOS")),
                historico(1, QStringLiteral("DEVOLUÇÃO DE EMPRESTIMOS DE SÓCIOS")),
                historico(1, QStringLiteral("INTERZIZUZEDAV")),
                historico(1, QStringLiteral("DEVOLUÇÃO INTERZIZUZEDAV")),
                historico(4, QStringLiteral("LUZ")),
            },
            true);
    });
}

void Atualizacao436() {
    atualizar(faltaSeFalhar(QStringLiteral("SELECT ruhist FROM historico")), [] {
        return rodarIgnorando({
            {QStringLiteral("ALTER TABLE historico ADD ruhist INTEGER NULL")},
            {QStringLiteral("ALTER TABLE planilhas MODIFY COLUMN fator DOUBLE(11,9) DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE operacao MODIFY COLUMN fator DOUBLE(11,9) DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN  part1_cnpj BIGINT UNSIGNED DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN  part2_cnpj BIGINT UNSIGNED DEFAULT NULL")},
            {QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN  part3_cnpj BIGINT UNSIGNED DEFAULT NULL")},
        });
    });
}

void Atualizacao454() {
    atualizar(faltaSemLinha(QStringLiteral("SELECT historico_id FROM historico WHERE historico_id > ?"), {121}), [] {
        QList<Comando> linhas;
        for (int categoria = 2; categoria <= 6; ++categoria)
            linhas << historico(categoria, QStringLiteral("REEMBOLSOS"));
        // The ALTER commits implicitly, so it runs after the rows' own transaction.
        return rodarIgnorando(linhas, true) +
               rodarIgnorando({{QStringLiteral("ALTER TABLE cli_dados MODIFY COLUMN ie_rg VARCHAR(30) DEFAULT NULL")}});
    });
}

void Atualizacao468() {
    atualizar(faltaSemLinha(QStringLiteral("SELECT pais from feriados where pais >= ? order by pais desc"), {0}), [] {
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
    });
}

void Atualizacao518() {
    atualizar(faltaSeFalhar(QStringLiteral("SELECT tot_rec from planilhas limit 1")), [] {
        return rodarIgnorando({
            {QStringLiteral("ALTER TABLE `planilhas` ADD COLUMN `tot_rec` DOUBLE(13,2) AFTER `custodia`")},
            {QStringLiteral("ALTER TABLE `operacao` ADD COLUMN `tot_rec` DOUBLE(13,2) AFTER `taxaefet`")},
            {QStringLiteral("ALTER TABLE `configs_empresa` ADD COLUMN `bd_versao` BIGINT AFTER `id_zizuzedav`")},
            {kAtualizaVersao, {1, 1}},
            {QStringLiteral("ALTER TABLE contas ADD COLUMN vis_vis TINYINT(1) AFTER seq")},
        });
    });
}

void Atualizacao540() {
    atualizar(faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {1}), [] {
        // One transaction: a failed version update must not leave the row to be
        // inserted again at the next start.
        db::Transacao transacao(strConn);
        const Comando linha = historico(1, QStringLiteral("DISTRIBUIÇÃO"));
        db::executar(strConn, linha.sql, linha.valores);
        db::executar(strConn, kAtualizaVersao, {2, 1});
        transacao.commit();
        return QStringList();
    });
}

void Atualizacao545() {
    atualizar(faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {2}), [] {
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
    });
}

const QList<IndiceEsperado>& IndicesDaVersao() {
    static const QList<IndiceEsperado> indices{
        {"caixa_nova", "uk_caixa_estorna", "estorna_caixa_id", true},
        {"caixa_nova", "idx_caixa_digitacao", "digitacao_id"},
        {"caixa_nova", "idx_caixa_conta_data", "conta_id,data_lanc,valor"},
        {"caixa_nova", "idx_caixa_data", "data_lanc,conta_id,entrada_id,valor"},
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

// Ids of caixa_nova marked per statement: each range is its own transaction, so a ledger
// write at another workstation waits at most for one range, never for the whole ledger.
constexpr qint64 kFaixaMarcacao = 50000;

// Closes the progress window however the step ends.
struct FechaProgresso {
    FechaProgresso() = default;
    FechaProgresso(const FechaProgresso&) = delete;
    FechaProgresso& operator=(const FechaProgresso&) = delete;
    ~FechaProgresso() { progressoAtualizacao().fecha(); }
};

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
void marcaEstornosAntigos(int parte, int partes) {
    const qint64 marco =
        db::escalar(strConn, QStringLiteral("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = ?"),
                    {1})
            .toLongLong();
    const qint64 primeiro =
        db::escalar(strConn, QStringLiteral("SELECT COALESCE(MIN(caixa_id), 0) FROM caixa_nova")).toLongLong();
    const qint64 total = std::max<qint64>(marco - primeiro, 0);
    progressoAtualizacao().mostra(kParteMarcacao, parte, partes, 0, total);
    for (qint64 de = primeiro; de < marco; de += kFaixaMarcacao) {
        const qint64 ate = std::min(de + kFaixaMarcacao, marco);
        db::executar(strConn,
                     QStringLiteral("UPDATE caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id SET "
                                    "c.estorna_caixa_id = c.caixa_id WHERE c.caixa_id >= ? AND c.caixa_id < ? AND "
                                    "c.estorna_caixa_id IS NULL AND (e.historico_id = ? OR c.observacoes = ? OR "
                                    "e.descricao = ?)"),
                     {de, ate, 28, QStringLiteral("ESTORNO"), QStringLiteral("ESTORNO")});
        progressoAtualizacao().mostra(kParteMarcacao, parte, partes, ate - primeiro, total);
    }
}

// The ALTERs of altersDeIndice, each a part of its own; `primeira` is the first part's number.
void aplicaIndices(const QList<AlterIndices>& alters, int primeira, int partes) {
    int parte = primeira;
    for (const AlterIndices& a : alters) {
        progressoAtualizacao().mostra(kParteIndices.arg(a.tabela), parte++, partes, 0, 0);
        db::executar(strConn, a.sql);
    }
}

}  // namespace

void Atualizacao560() {
    atualizar(faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {3}), [] {
        FechaProgresso fecha;
        // Each part looks before it alters: a start cut short halfway redoes only what is missing.
        const QList<AlterIndices> alters = altersDeIndice();
        const int partes = 3 + static_cast<int>(alters.size());
        progressoAtualizacao().mostra(kParteColunas, 1, partes, 0, 0);
        // Columns added on their own: with nothing else in the statement the server adds them
        // without copying the table.
        if (!temColuna(QStringLiteral("caixa_nova"), QStringLiteral("estorna_caixa_id")))
            db::executar(strConn, QStringLiteral("ALTER TABLE caixa_nova ADD COLUMN estorna_caixa_id INT UNSIGNED NULL "
                                                 "DEFAULT NULL AFTER estornado"));
        if (!temColuna(QStringLiteral("configs_empresa"), QStringLiteral("caixa_marco_id")))
            db::executar(strConn, QStringLiteral("ALTER TABLE configs_empresa ADD COLUMN caixa_marco_id BIGINT NOT "
                                                 "NULL DEFAULT 0 AFTER bd_versao"));
        // Lines from here on are written knowing what they reverse and naming their document.
        // While the database is at version 3 only the older programs write (this program's
        // cnab and Transfer refuse it), so a step started again moves the mark past the lines
        // they wrote since.
        db::executar(strConn, QStringLiteral("UPDATE configs_empresa SET caixa_marco_id = (SELECT COALESCE(MAX(caixa_id), "
                                             "0) + 1 FROM caixa_nova) WHERE configs_empresa_id = ?"),
                     {1});
        marcaEstornosAntigos(2, partes);
        // The indexes after the marking: the marked rows are not written into them one by one.
        aplicaIndices(alters, 3, partes);
        progressoAtualizacao().mostra(kParteVersao, partes, partes, 0, 0);
        db::executar(strConn, kAtualizaVersao, {4, 1});
        return QStringList();
    });
}

void Atualizacao570() {
    atualizar(faltaComLinha(QStringLiteral("SELECT bd_versao FROM configs_empresa WHERE bd_versao = ?"), {4}), [] {
        FechaProgresso fecha;
        const QList<AlterIndices> alters = altersDeIndice();
        const int partes = 1 + static_cast<int>(alters.size());
        aplicaIndices(alters, 1, partes);
        progressoAtualizacao().mostra(kParteVersao, partes, partes, 0, 0);
        db::executar(strConn, kAtualizaVersao, {5, 1});
        return QStringList();
    });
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
    // An older database waits for the new Zizuzedav's upgrade, which applies one step per
    // start and then closes; a newer one was upgraded by a newer program this station lacks.
    if (*versao == kVersaoBanco - 1)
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
    const std::pair<void (*)(), const char*> passos[] = {
        {Atualizacao376, "Atualizacao376"}, {Atualizacao384, "Atualizacao384"}, {Atualizacao436, "Atualizacao436"},
        {Atualizacao454, "Atualizacao454"}, {Atualizacao468, "Atualizacao468"}, {Atualizacao518, "Atualizacao518"},
        {Atualizacao540, "Atualizacao540"}, {Atualizacao545, "Atualizacao545"}, {Atualizacao560, "Atualizacao560"},
        {Atualizacao570, "Atualizacao570"},
    };
    for (const auto& [passo, nome] : passos) {
        passo();
        // Start-up's trace names each step once it has returned.
        GravaDebug(QStringLiteral("Sub Main() ") + QLatin1String(nome));
    }
    // A newer program upgraded this database: this one no longer knows how to write to it.
    if (const QString recusa = MensagemVersaoBanco(VersaoDoBanco(strConn)); !recusa.isEmpty()) {
        prompter().mensagem(recusa, Botoes::Ok, Icone::Critico, kTitulo);
        EncerraPrograma();
    }
}

}  // namespace quelvar
