#include "atualizacoes.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "programa.h"
#include "progresso_roteiro.h"
#include "prompter_roteiro.h"
#include "registro.h"

#include <QFile>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using namespace quelvar;

namespace {

const QString kAviso = QStringLiteral("O Quelvar irá atualizar seu banco de dados");
const QString kConcluido = QStringLiteral("Concluído, seu Quelvar será fechado");
const QString kNaoConcluido =
    QStringLiteral("A atualização do banco de dados não foi concluída, seu Quelvar será fechado");
// The lock every workstation takes for the database it upgrades.
const QString kPrefixoTrava = QStringLiteral("quelvar_atualizacao_");

struct Partida {
    bool encerrou = false;
    QList<teste::MensagemMostrada> mensagens;
};

// Evidence that a step's change is in the database: `sql` gives `esperado` once it is; a
// step that only rebuilds what an earlier one may have built is told by the version alone
// (no `sql`: the version is `esperado`).
struct Prova {
    const char* passo;
    const char* sql;
    QVariantList valores;
    qint64 esperado;
};

const char* kContaTabelas =
    "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() AND table_name IN (?, ?)";
const char* kContaColuna =
    "SELECT COUNT(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
    "AND table_name = ? AND column_name = ?";
const char* kContaHistoricos = "SELECT COUNT(*) FROM historico WHERE historico_id BETWEEN ? AND ?";

class AtualizacoesTest : public teste::BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        quelvar::strConn = strConn();
        instalarEncerrador([](int status) { throw ProgramaEncerrado{status}; });
    }
    void TearDown() override {
        instalarEncerrador({});
        quelvar::strConn.clear();
        ModoDebug = 0;
        CarimboLog.clear();
        qunsetenv("XDG_DATA_HOME");
    }

    // One start of the program as far as the upgrade steps go.
    static Partida partir(void (*passos)() = ExecutaAtualizacoes) {
        teste::PrompterRoteiro prompter;
        Partida p;
        try {
            passos();
        } catch (const ProgramaEncerrado&) {
            p.encerrou = true;
        }
        p.mensagens = prompter.mensagens;
        return p;
    }

    static void bancoAtual() { recriarCom({"db/schema.sql", "db/seed.sql"}); }
    static void bancoAntigo() { recriarCom({"db/fixtures/old_version.sql"}); }

    static qint64 numero(const QString& sql, const QVariantList& valores = {}) {
        return db::escalar(strConn(), sql, valores).toLongLong();
    }
    static void rodar(const QString& sql, const QVariantList& valores = {}) { db::executar(strConn(), sql, valores); }

    // -1 while the database has no version column; otherwise row 1's version.
    static qint64 versao() {
        if (numero(kContaColuna, {"configs_empresa", "bd_versao"}) == 0) return -1;
        const QVariant v = db::escalar(strConn(), "SELECT bd_versao FROM configs_empresa WHERE configs_empresa_id = ?", {1});
        return v.isNull() ? 0 : v.toLongLong();
    }

    static bool provado(const Prova& p) { return (p.sql ? numero(p.sql, p.valores) : versao()) == p.esperado; }

    static void esperarAplicado(const Partida& p) {
        EXPECT_TRUE(p.encerrou);
        ASSERT_EQ(p.mensagens.size(), 2);
        esperarAviso(p.mensagens[0]);
        EXPECT_EQ(p.mensagens[1].texto, kConcluido);
        EXPECT_EQ(p.mensagens[1].icone, Icone::Informacao);
        EXPECT_EQ(p.mensagens[1].titulo, "Atenção");
        EXPECT_EQ(p.mensagens[1].botoes, Botoes::Ok);
    }
    static void esperarAviso(const teste::MensagemMostrada& m) {
        EXPECT_EQ(m.texto, kAviso);
        EXPECT_EQ(m.icone, Icone::Critico);
        EXPECT_EQ(m.titulo, "Atenção");
        EXPECT_EQ(m.botoes, Botoes::Ok);
    }
    static void esperarSilencio(const Partida& p) {
        EXPECT_FALSE(p.encerrou);
        EXPECT_TRUE(p.mensagens.isEmpty()) << p.mensagens.value(0).texto.toStdString();
    }

    static std::vector<std::string> linhas(const QString& conn, const QString& sql, const QVariantList& valores = {}) {
        QSqlQuery q = db::executar(conn, sql, valores);
        std::vector<std::string> r;
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            r.push_back(campos.join(QLatin1Char('|')).toStdString());
        }
        return r;
    }
};

// The lines only one side has, marked "-" (only in `esperado`) and "+" (only in `obtido`).
std::string diferenca(const std::vector<std::string>& obtido, const std::vector<std::string>& esperado) {
    std::string r;
    for (const std::string& l : esperado)
        if (std::find(obtido.begin(), obtido.end(), l) == obtido.end()) r += "- " + l + "\n";
    for (const std::string& l : obtido)
        if (std::find(esperado.begin(), esperado.end(), l) == esperado.end()) r += "+ " + l + "\n";
    return r;
}

// A database made from schema + seed beside the suite's own, to compare with.
class BancoReferencia {
public:
    BancoReferencia(const teste::ServidorTeste& s, const QString& nome) : s_(s), nome_(nome) {
        teste::criarBanco(s_, nome_, {"db/schema.sql", "db/seed.sql"});
    }
    ~BancoReferencia() {
        db::fecharConexoes();
        try {
            teste::apagarBanco(s_, nome_);
        } catch (...) {
        }
    }
    QString conexao() const { return s_.stringConexao(nome_); }

private:
    const teste::ServidorTeste& s_;
    QString nome_;
};

TEST_F(AtualizacoesTest, OldDatabaseReachesTheCurrentVersionInTenStartsAndMatchesACurrentOne) {
    bancoAntigo();
    const Prova provas[] = {
        {"376", kContaTabelas, {"log_titulos", "envio_banco"}, 2},
        {"384", kContaHistoricos, {117, 121}, 5},
        {"436", kContaColuna, {"historico", "ruhist"}, 1},
        {"454", kContaHistoricos, {122, 126}, 5},
        {"468", "SELECT COUNT(*) FROM feriados WHERE pais = ?", {"br"}, 9},
        {"518", kContaColuna, {"planilhas", "tot_rec"}, 1},
        {"540", kContaHistoricos, {127, 127}, 1},
        {"545", kContaTabelas, {"log_geral", "log_geral"}, 1},
        {"560", kContaColuna, {"caixa_nova", "estorna_caixa_id"}, 1},
        {"570", nullptr, {}, 5},
    };
    const qint64 versoes[] = {-1, -1, -1, -1, -1, 1, 2, 3, 4, 5};
    for (int inicio = 0; inicio < 10; ++inicio) {
        SCOPED_TRACE(provas[inicio].passo);
        esperarAplicado(partir());
        // Exactly this start's step and the ones before it are in.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(provado(provas[i]), i <= inicio) << provas[i].passo;
        EXPECT_EQ(versao(), versoes[inicio]);
    }
    esperarSilencio(partir());

    const BancoReferencia ref(servidor(), nomeBanco() + "_ref");
    const QString colunas =
        "SELECT table_name, column_name, column_type, is_nullable FROM information_schema.columns "
        "WHERE table_schema = DATABASE() ORDER BY table_name, column_name";
    const std::vector<std::string> atual = linhas(ref.conexao(), colunas);
    ASSERT_FALSE(atual.empty());
    const std::vector<std::string> atualizado = linhas(strConn(), colunas);
    EXPECT_EQ(diferenca(atualizado, atual), "");
    EXPECT_EQ(atualizado.size(), atual.size());
    // Every index too, on the same columns in the same order.
    const QString indices =
        "SELECT table_name, index_name, non_unique, GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
        "information_schema.statistics WHERE table_schema = DATABASE() GROUP BY table_name, index_name, non_unique "
        "ORDER BY table_name, index_name";
    EXPECT_EQ(diferenca(linhas(strConn(), indices), linhas(ref.conexao(), indices)), "");

    const QString historicos =
        "SELECT historico_id, historico_cat_id, c_d, historico, irremovivel, ruhist FROM historico "
        "WHERE historico_id BETWEEN ? AND ? ORDER BY historico_id";
    const std::vector<std::string> esperados = linhas(ref.conexao(), historicos, {117, 127});
    ASSERT_EQ(esperados.size(), 11u);
    EXPECT_EQ(linhas(strConn(), historicos, {117, 200}), esperados);

    const QString feriados = "SELECT data_2, descricao, pais FROM feriados ORDER BY data_2";
    EXPECT_EQ(linhas(strConn(), feriados), linhas(ref.conexao(), feriados));
}

TEST_F(AtualizacoesTest, ProbesDecideWhichStepApplies) {
    struct Caso {
        const char* nome;
        QList<std::pair<const char*, QVariantList>> preparo;
        bool aplica;
        const char* prova;  // counts what the applied step adds
        QVariantList valoresProva;
        qint64 antes, depois;
    };
    const char* contaNome = "SELECT COUNT(*) FROM historico WHERE historico = ?";
    const char* contaBr = "SELECT COUNT(*) FROM feriados WHERE pais = ?";
    const char* versaoUm = "SELECT COUNT(*) FROM configs_empresa WHERE bd_versao = ?";
    const Caso casos[] = {
        {"current database, no settings row", {}, false, nullptr, {}, 0, 0},
        {"current database, settings row at its default version",
         {{"INSERT INTO configs_empresa (configs_empresa_id) VALUES (?)", {1}}}, false, nullptr, {}, 0, 0},
        {"no history code above 117", {{"DELETE FROM historico WHERE historico_id > ?", {117}}}, true, contaNome,
         {"LUZ"}, 0, 1},
        {"codes above 117 but none above 121", {{"DELETE FROM historico WHERE historico_id > ?", {121}}}, true,
         contaNome, {"REEMBOLSOS"}, 0, 5},
        {"empty holiday table", {{"DELETE FROM feriados WHERE feriados_id > ?", {0}}}, true, contaBr, {"br"}, 0, 9},
        {"holidays without a country", {{"UPDATE feriados SET pais = NULL WHERE feriados_id > ?", {0}}}, true,
         contaBr, {"br"}, 0, 9},
        {"one holiday whose country is a text", {{"DELETE FROM feriados WHERE feriados_id > ?", {1}}}, false, nullptr,
         {}, 0, 0},
        {"settings at version 1",
         {{"INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 1}}}, true, versaoUm,
         {2}, 0, 1},
        {"settings at version 3",
         {{"INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 3}}}, true, versaoUm,
         {4}, 0, 1},
        {"settings at version 4",
         {{"INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 4}}}, true, versaoUm,
         {5}, 0, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        bancoAtual();
        for (const auto& [sql, valores] : c.preparo) rodar(sql, valores);
        if (c.prova) {
            EXPECT_EQ(numero(c.prova, c.valoresProva), c.antes);
        }
        const Partida p = partir();
        if (c.aplica) {
            esperarAplicado(p);
        } else {
            esperarSilencio(p);
        }
        if (c.prova) {
            EXPECT_EQ(numero(c.prova, c.valoresProva), c.depois);
        }
    }
}

TEST_F(AtualizacoesTest, Version2WithLogGeralAlreadyThereStillReaches3) {
    bancoAtual();
    rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 2});
    rodar("INSERT INTO log_geral (historico, data_trans, `user`) VALUES (?, NOW(), ?)", {"AB", "CD"});
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 3);
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 4);
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 5);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM log_geral WHERE historico = ?", {"AB"}), 1);
    esperarSilencio(partir());
}

TEST_F(AtualizacoesTest, FailingStatementIsNamedAndTheStepStillEnds) {
    bancoAntigo();
    rodar("CREATE TABLE envio_banco (envio_banco_id BIGINT UNSIGNED NOT NULL, PRIMARY KEY(envio_banco_id))");
    const Partida p = partir();
    EXPECT_TRUE(p.encerrou);
    ASSERT_EQ(p.mensagens.size(), 2);
    esperarAviso(p.mensagens[0]);
    const teste::MensagemMostrada& fim = p.mensagens[1];
    EXPECT_TRUE(fim.texto.startsWith(kNaoConcluido)) << fim.texto.toStdString();
    EXPECT_TRUE(fim.texto.contains("CREATE TABLE envio_banco (envio_banco_id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT"))
        << fim.texto.toStdString();
    EXPECT_TRUE(fim.texto.contains("already exists")) << fim.texto.toStdString();
    EXPECT_FALSE(fim.texto.contains("log_titulos")) << "only the failed statement is named";
    EXPECT_EQ(fim.icone, Icone::Critico);
    EXPECT_EQ(fim.titulo, "Atenção");
    EXPECT_EQ(fim.botoes, Botoes::Ok);
    // The statements after the failed one ran.
    EXPECT_EQ(numero(kContaColuna, {"operacao", "taxaefet"}), 1);

    // log_titulos is there, so the next start goes on to the next step.
    esperarAplicado(partir());
    EXPECT_EQ(numero(kContaHistoricos, {117, 121}), 5);
}

TEST_F(AtualizacoesTest, StepWhoseChangeDidNotComeAboutRunsAgainAtTheNextStart) {
    bancoAtual();
    rodar("DELETE FROM feriados WHERE feriados_id > ?", {0});
    rodar("CREATE TRIGGER feriados_bloqueados BEFORE INSERT ON feriados FOR EACH ROW "
          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'sem permissao para feriados'");
    for (int inicio = 0; inicio < 2; ++inicio) {
        SCOPED_TRACE(inicio);
        const Partida p = partir();
        EXPECT_TRUE(p.encerrou);
        ASSERT_EQ(p.mensagens.size(), 2);
        const QString& fim = p.mensagens[1].texto;
        EXPECT_TRUE(fim.startsWith(kNaoConcluido));
        EXPECT_EQ(fim.count("INSERT INTO feriados(data_2, descricao, pais) VALUES(?, ?, ?)"), 9) << fim.toStdString();
        EXPECT_EQ(fim.count("sem permissao para feriados"), 9);
        EXPECT_TRUE(fim.contains("[AUTO] Natal"));
        EXPECT_EQ(numero("SELECT COUNT(*) FROM feriados"), 0);
    }
    rodar("DROP TRIGGER feriados_bloqueados");
    esperarAplicado(partir());
    EXPECT_EQ(numero("SELECT COUNT(*) FROM feriados WHERE pais = ?", {"br"}), 9);
}

TEST_F(AtualizacoesTest, FailureOfTheVersionedStepsReachesTheCaller) {
    // 540 at version 1, 545 at version 2; both fail on their version update.
    for (const qint64 versaoInicial : {1, 2}) {
        SCOPED_TRACE(versaoInicial);
        bancoAtual();
        rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, versaoInicial});
        rodar("CREATE TRIGGER bloqueia BEFORE UPDATE ON configs_empresa FOR EACH ROW "
              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'configs bloqueado'");
        const qint64 historicos = numero("SELECT COUNT(*) FROM historico");
        teste::PrompterRoteiro prompter;
        bool erro = false;
        try {
            ExecutaAtualizacoes();
        } catch (const db::Erro& e) {
            erro = true;
            EXPECT_TRUE(e.texto().contains("configs bloqueado")) << e.texto().toStdString();
        } catch (const ProgramaEncerrado&) {
            ADD_FAILURE() << "the program must not end through the step";
        }
        EXPECT_TRUE(erro);
        ASSERT_EQ(prompter.mensagens.size(), 1);
        esperarAviso(prompter.mensagens[0]);
        EXPECT_EQ(versao(), versaoInicial);
        // 540's row went back with the failed version update.
        EXPECT_EQ(numero("SELECT COUNT(*) FROM historico"), historicos);
        // The lock went with the failure.
        EXPECT_EQ(numero("SELECT IS_FREE_LOCK(CONCAT(?, DATABASE()))", {kPrefixoTrava}), 1);
    }
}

TEST_F(AtualizacoesTest, TraceNamesEachStepThatReturned) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    qputenv("XDG_DATA_HOME", pasta.path().toLocal8Bit());
    ModoDebug = 1;
    const struct {
        const char* carimbo;
        const char* preparo;
        int retornados;
    } casos[] = {
        {"20241705 102030", "DELETE FROM feriados WHERE feriados_id > ?", 4},  // 468 applies and ends
        {"20241705 102031", nullptr, 10},
    };
    const QStringList nomes{"Atualizacao376", "Atualizacao384", "Atualizacao436", "Atualizacao454", "Atualizacao468",
                            "Atualizacao518", "Atualizacao540", "Atualizacao545", "Atualizacao560",
                            "Atualizacao570"};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.carimbo);
        CarimboLog = c.carimbo;
        bancoAtual();
        if (c.preparo) rodar(c.preparo, {0});
        partir();
        QFile f(ArquivoDebug());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList passos;
        for (const QString& linha : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            passos.prepend(linha);  // newest line first
        QStringList esperado;
        for (int i = 0; i < c.retornados; ++i) esperado << "Sub Main() " + nomes[i];
        EXPECT_EQ(passos.join(" / ").toStdString(), esperado.join(" / ").toStdString());
    }
}

TEST_F(AtualizacoesTest, WorkstationWaitingForTheLockFindsTheStepDone) {
    bancoAntigo();
    const QString conn = strConn();
    std::promise<void> travou;
    QString falhaOutro;
    // Another workstation that holds the lock, applies step 384's change once this one
    // waits for the lock, and lets go.
    std::thread outro([&] {
        bool avisado = false;
        try {
            db::escalar(conn, "SELECT GET_LOCK(CONCAT(?, DATABASE()), ?)", {kPrefixoTrava, 0});
            travou.set_value();
            avisado = true;
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (db::escalar(conn,
                               "SELECT COUNT(*) FROM information_schema.processlist WHERE db = DATABASE() "
                               "AND id <> CONNECTION_ID() AND info LIKE ?",
                               {"SELECT GET_LOCK%"})
                       .toLongLong() == 0) {
                if (std::chrono::steady_clock::now() > limite) {
                    falhaOutro = "the step never waited for the lock";
                    break;
                }
                QThread::msleep(20);
            }
            for (const char* nome : {"EMPRESTIMOS DE SÓCIOS", "DEVOLUÇÃO DE EMPRESTIMOS DE SÓCIOS", "INTERZIZUZEDAV",
                                     "DEVOLUÇÃO INTERZIZUZEDAV", "LUZ"})
                db::executar(conn, "INSERT INTO historico (historico_cat_id, c_d, historico, irremovivel) VALUES(?, ?, ?, ?)",
                             {1, 0, QString::fromUtf8(nome), 0});
            db::executar(conn, "SELECT RELEASE_LOCK(CONCAT(?, DATABASE()))", {kPrefixoTrava});
        } catch (const db::Erro& e) {
            falhaOutro = e.texto();
        }
        if (!avisado) travou.set_value();
        db::fecharConexoes();
    });
    travou.get_future().wait();
    const Partida p = partir(Atualizacao384);
    outro.join();
    EXPECT_TRUE(falhaOutro.isEmpty()) << falhaOutro.toStdString();
    esperarSilencio(p);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM historico WHERE historico_id >= ?", {117}), 5);
}

}  // namespace

namespace {

// A database at version 3 as an installation upgraded so far holds it: the old fixture
// through the eight earlier steps.
class AtualizacaoVersao4Test : public AtualizacoesTest {
protected:
    static void bancoVersao3() {
        bancoAntigo();
        for (int i = 0; i < 8; ++i) partir();
        ASSERT_EQ(versao(), 3);
    }
    // A posting and its line in `conta`; gives the line's id.
    static qint64 linha(int historico, const char* valor, const char* observacoes = "", const char* descricao = "") {
        rodar("INSERT INTO entradas (historico_id, valor, descricao, conta_id, data_lanc) VALUES (?, ?, ?, 2, CURDATE())",
              {historico, QString::fromLatin1(valor), QString::fromLatin1(descricao)});
        rodar("INSERT INTO caixa_nova (entrada_id, valor, conta_id, observacoes, data_lanc) VALUES (LAST_INSERT_ID(), "
              "?, 2, ?, CURDATE())",
              {QString::fromLatin1(valor), QString::fromLatin1(observacoes)});
        return numero("SELECT MAX(caixa_id) FROM caixa_nova");
    }
};

TEST_F(AtualizacaoVersao4Test, MarksTheFirstLineAndTheOlderReversalsThenWritesTheVersionLast) {
    bancoVersao3();
    const qint64 baixa = linha(25, "1500");
    const qint64 estorno28 = linha(28, "-1500");
    const qint64 digitado = linha(121, "-10", "ESTORNO", "ESTORNO");
    const qint64 despesa = linha(121, "10", "LUZ");
    ASSERT_EQ(numero(kContaColuna, {"caixa_nova", "estorna_caixa_id"}), 0);
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 4);
    EXPECT_EQ(numero("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = 1"), despesa + 1);
    // The older reversals name themselves; nothing else is marked.
    const auto nomeia = [](qint64 id) {
        const QVariant v = db::escalar(strConn(), "SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {id});
        return v.isNull() ? qint64{0} : v.toLongLong();
    };
    EXPECT_EQ(nomeia(baixa), 0);
    EXPECT_EQ(nomeia(estorno28), estorno28);
    EXPECT_EQ(nomeia(digitado), digitado);
    EXPECT_EQ(nomeia(despesa), 0);
    // Applied once: the next start goes on to version 5 and leaves the mark alone.
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 5);
    esperarSilencio(partir());
    EXPECT_EQ(numero("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = 1"), despesa + 1);
}

// The step cut short after its first changes: the version stays, and the next start does
// what is missing without redoing what is there.
TEST_F(AtualizacaoVersao4Test, StepCutShortIsCompletedAtTheNextStart) {
    bancoVersao3();
    linha(25, "700");
    rodar("CREATE TRIGGER bloqueia BEFORE UPDATE ON configs_empresa FOR EACH ROW "
          "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'configs bloqueado'");
    {
        teste::PrompterRoteiro prompter;
        EXPECT_THROW(Atualizacao560(), db::Erro);
    }
    EXPECT_EQ(numero(kContaColuna, {"caixa_nova", "estorna_caixa_id"}), 1);
    EXPECT_EQ(versao(), 3);
    rodar("DROP TRIGGER bloqueia");
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 4);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
                     "table_name = 'caixa_nova' AND index_name = 'idx_caixa_digitacao'"),
              1);
}

// What the progress window is told, as the user reads it.
const QString kParteColunas = QStringLiteral("Acrescentando colunas ao livro caixa");
const QString kParteMarcacao = QStringLiteral("Marcando os estornos lançados antes da atualização");
const QString kParteIndices = QStringLiteral("Criando os índices da tabela ");
const QString kParteVersao = QStringLiteral("Gravando a versão do banco de dados");

class AtualizacaoEmFaixasTest : public AtualizacaoVersao4Test {
protected:
    static qint64 nomeia(qint64 id) {
        const QVariant v = db::escalar(strConn(), "SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {id});
        return v.isNull() ? qint64{0} : v.toLongLong();
    }
    static qint64 marco() { return numero("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = 1"); }
    static bool travaLivre() {
        return numero("SELECT IS_FREE_LOCK(CONCAT(?, DATABASE()))", {kPrefixoTrava}) == 1;
    }
    static std::vector<std::string> indices() {
        return linhas(strConn(),
                      "SELECT table_name, index_name, GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM "
                      "information_schema.statistics WHERE table_schema = DATABASE() GROUP BY table_name, index_name "
                      "ORDER BY table_name, index_name");
    }
    // Older reversals in three ranges of ids of the marking (50,000 ids each), and a
    // settlement line beside the last that is no reversal.
    struct Linhas {
        qint64 primeira, segunda, terceira, baixa;
    };
    static Linhas linhasEmTresFaixas() {
        Linhas l{};
        l.primeira = linha(28, "-100");
        rodar("ALTER TABLE caixa_nova AUTO_INCREMENT = 60000");
        l.segunda = linha(28, "-200");
        rodar("ALTER TABLE caixa_nova AUTO_INCREMENT = 120000");
        l.terceira = linha(121, "-10", "ESTORNO", "ESTORNO");
        l.baixa = linha(25, "300");
        return l;
    }
};

TEST_F(AtualizacaoEmFaixasTest, MarksRangeByRangeAndTellsTheWindowEachPartAndHowFarItIs) {
    bancoVersao3();
    const Linhas l = linhasEmTresFaixas();
    const qint64 primeiro = numero("SELECT MIN(caixa_id) FROM caixa_nova");
    ASSERT_LT(primeiro, 10000);
    teste::ProgressoRoteiro progresso;
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 4);
    for (const qint64 id : {l.primeira, l.segunda, l.terceira}) EXPECT_EQ(nomeia(id), id);
    EXPECT_EQ(nomeia(l.baixa), 0);
    EXPECT_EQ(marco(), l.baixa + 1);

    const QList<teste::ProgressoMostrado>& m = progresso.mostrados;
    ASSERT_GE(m.size(), 7);
    const int partes = m[0].partes;
    const qint64 total = l.baixa + 1 - primeiro;
    struct Esperado {
        QString oQue;
        int parte;
        qint64 feito, total;
    };
    const Esperado inicio[] = {
        {kParteColunas, 1, 0, 0},           {kParteMarcacao, 2, 0, total},      {kParteMarcacao, 2, 50000, total},
        {kParteMarcacao, 2, 100000, total}, {kParteMarcacao, 2, total, total},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].oQue, inicio[i].oQue);
        EXPECT_EQ(m[i].parte, inicio[i].parte);
        EXPECT_EQ(m[i].partes, partes);
        EXPECT_EQ(m[i].feito, inicio[i].feito);
        EXPECT_EQ(m[i].total, inicio[i].total);
    }
    // Then one ALTER per table whose indexes change, each a part, and the version last.
    QStringList tabelas;
    for (qsizetype i = 5; i + 1 < m.size(); ++i) {
        ASSERT_TRUE(m[i].oQue.startsWith(kParteIndices)) << m[i].oQue.toStdString();
        EXPECT_EQ(m[i].parte, i - 2);
        tabelas << m[i].oQue.mid(kParteIndices.size());
    }
    EXPECT_TRUE(tabelas.contains("caixa_nova")) << tabelas.join(',').toStdString();
    EXPECT_EQ(tabelas.size(), QSet<QString>(tabelas.begin(), tabelas.end()).size()) << tabelas.join(',').toStdString();
    EXPECT_EQ(m.last().oQue, kParteVersao);
    EXPECT_EQ(m.last().parte, partes);
    EXPECT_EQ(partes, 3 + tabelas.size());
    EXPECT_EQ(progresso.fechamentos, 1);
}

// Switched off after the first range: the version stays, the lock and the window go; the
// next start marks what is missing, moves the mark past a reversal the older program wrote
// meanwhile, and a second run of the whole step changes nothing.
TEST_F(AtualizacaoEmFaixasTest, StoppedMidMarkingResumesAndRunsTwiceToTheSameLedger) {
    bancoVersao3();
    const Linhas l = linhasEmTresFaixas();
    {
        teste::PrompterRoteiro prompter;
        teste::ProgressoRoteiro progresso;
        progresso.pararEm = 3;  // the report after the first range
        EXPECT_THROW(Atualizacao560(), teste::AtualizacaoInterrompida);
        EXPECT_EQ(progresso.fechamentos, 1);
        ASSERT_EQ(prompter.mensagens.size(), 1);
        esperarAviso(prompter.mensagens[0]);
    }
    EXPECT_EQ(versao(), 3);
    EXPECT_TRUE(travaLivre());
    EXPECT_EQ(nomeia(l.primeira), l.primeira);
    EXPECT_EQ(nomeia(l.segunda), 0);
    EXPECT_EQ(nomeia(l.terceira), 0);

    const qint64 depois = linha(28, "-50");
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 4);
    for (const qint64 id : {l.primeira, l.segunda, l.terceira, depois}) EXPECT_EQ(nomeia(id), id);
    EXPECT_EQ(nomeia(l.baixa), 0);
    EXPECT_EQ(marco(), depois + 1);
    const std::vector<std::string> marcadas =
        linhas(strConn(), "SELECT caixa_id, estorna_caixa_id FROM caixa_nova ORDER BY caixa_id");
    const std::vector<std::string> indicesAntes = indices();

    rodar("UPDATE configs_empresa SET bd_versao = ? WHERE configs_empresa_id = ?", {3, 1});
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 4);
    EXPECT_EQ(linhas(strConn(), "SELECT caixa_id, estorna_caixa_id FROM caixa_nova ORDER BY caixa_id"), marcadas);
    EXPECT_EQ(marco(), depois + 1);
    EXPECT_EQ(diferenca(indices(), indicesAntes), "");
}

// A database the version-4 program created or upgraded: its drawee index gets the deleted
// flag at its end, with its titles untouched.
TEST_F(AtualizacoesTest, Version4DatabaseGetsTheDraweeIndexEndingInTheDeletedFlag) {
    bancoAtual();
    rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 4});
    rodar("ALTER TABLE digitacao DROP INDEX idx_digitacao_doc_baixado, ADD INDEX idx_digitacao_doc_baixado (cnpj_cpf, "
          "baixado, fechado, vencimento, esp, valor, baixa, protesto, recompra, prorrogado, baixa_vencido, mora_valor, "
          "operacao_id)");
    rodar("INSERT INTO digitacao (cnpj_cpf, valor, excluido, vencimento, operacao_id, cli_id) VALUES (?, ?, ?, "
          "'2026-03-20', 1, 1), (?, ?, ?, '2026-03-20', 1, 1)",
          {101234567890LL, 100, 0, 101234567890LL, 200, 1});
    const char* colunas =
        "SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics WHERE "
        "table_schema = DATABASE() AND table_name = 'digitacao' AND index_name = 'idx_digitacao_doc_baixado'";
    teste::ProgressoRoteiro progresso;
    esperarAplicado(partir());
    EXPECT_EQ(versao(), 5);
    EXPECT_EQ(db::escalar(strConn(), colunas).toString(),
              "cnpj_cpf,baixado,fechado,vencimento,esp,valor,baixa,protesto,recompra,prorrogado,baixa_vencido,"
              "mora_valor,operacao_id,excluido");
    ASSERT_EQ(progresso.mostrados.size(), 2);
    EXPECT_EQ(progresso.mostrados[0].oQue, kParteIndices + "digitacao");
    EXPECT_EQ(progresso.mostrados[0].parte, 1);
    EXPECT_EQ(progresso.mostrados[1].oQue, kParteVersao);
    EXPECT_EQ(progresso.mostrados[1].parte, 2);
    EXPECT_EQ(progresso.mostrados[1].partes, 2);
    EXPECT_EQ(progresso.fechamentos, 1);
    EXPECT_EQ(numero("SELECT SUM(valor) FROM digitacao WHERE cnpj_cpf = ?", {101234567890LL}), 300);
    esperarSilencio(partir());
}

// A database another program brought to a version this one does not know: it ends before
// writing, saying why; an older one is refused the same way by the program that cannot
// upgrade it.
TEST_F(AtualizacoesTest, ADatabaseAtAnotherVersionIsRefused) {
    bancoAtual();
    rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, kVersaoBanco + 1});
    const Partida p = partir();
    EXPECT_TRUE(p.encerrou);
    ASSERT_EQ(p.mensagens.size(), 1);
    EXPECT_EQ(p.mensagens[0].texto, MensagemVersaoBanco(kVersaoBanco + 1));
    EXPECT_TRUE(p.mensagens[0].texto.contains("versão 6")) << p.mensagens[0].texto.toStdString();
    EXPECT_EQ(p.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(MensagemVersaoBanco(std::nullopt), QString());
    EXPECT_EQ(MensagemVersaoBanco(kVersaoBanco), QString());
    EXPECT_FALSE(MensagemVersaoBanco(3).isEmpty());
    EXPECT_FALSE(MensagemVersaoBanco(4).isEmpty());
}

// What the clerk must do depends on which side is behind: an older database is upgraded by
// starting the new Zizuzedav (one step a start), a newer one needs this station updated.
TEST(MensagemVersao, SaysWhatToDoForAnOlderAndForANewerDatabase) {
    ASSERT_EQ(kVersaoBanco, 5);
    const struct {
        qint64 versao;
        const char* texto;
    } casos[] = {
        {4, "O banco de dados está na versão 4 e este programa é da versão 5: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 5), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        {2, "O banco de dados está na versão 2 e este programa é da versão 5: nada será gravado. Inicie o novo "
            "Zizuzedav (versão 5), nesta ou em outra estação, até que ele abra normalmente: cada início atualiza uma "
            "etapa do banco de dados. Depois abra este programa de novo."},
        {6, "O banco de dados está na versão 6 e este programa é da versão 5: nada será gravado. Atualize o Quelvar "
            "desta estação (todas as estações devem ter a mesma versão)."},
    };
    for (const auto& c : casos) EXPECT_EQ(MensagemVersaoBanco(c.versao), QString::fromUtf8(c.texto)) << c.versao;
}

}  // namespace
