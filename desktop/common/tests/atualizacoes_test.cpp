#include "atualizacoes.h"
#include "banco.h"
#include "lancamentos.h"
#include "log_geral.h"
#include "banco_teste.h"
#include "estado.h"
#include "programa.h"
#include "progresso_roteiro.h"
#include "prompter_roteiro.h"
#include "registro.h"
#include "relogio_fixo.h"

#include <QFile>
#include <QSet>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <initializer_list>
#include <optional>
#include <stdexcept>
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
const QString kTravaDeOutraEstacao = QStringLiteral(
    "\nOutra estação está usando estes dados e não os liberou a tempo.\n\nFeche antes o Quelvar nas outras "
    "estações, principalmente nas que ainda usam o programa antigo, e inicie o Quelvar de novo: a atualização "
    "continua de onde parou.");
const QString kPendente = QStringLiteral(
    "Concluído, seu Quelvar será fechado\n\nA atualização do banco de dados ainda não terminou: inicie o Quelvar de "
    "novo para a próxima etapa.");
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

    // Applied and ended; `pendente`: the closing message says another start is needed.
    static void esperarAplicado(const Partida& p, bool pendente = false) {
        EXPECT_TRUE(p.encerrou);
        ASSERT_EQ(p.mensagens.size(), 2);
        esperarAviso(p.mensagens[0]);
        EXPECT_EQ(p.mensagens[1].texto, pendente ? kPendente : kConcluido);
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

// Each step before the version-3 one ends saying another start is needed; that one does
// all the later steps' work and writes the current version, so the next start opens.
TEST_F(AtualizacoesTest, OldDatabaseReachesTheCurrentVersionInNineStartsAndMatchesACurrentOne) {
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
        {"560", nullptr, {}, kVersaoBanco},
    };
    const qint64 versoes[] = {-1, -1, -1, -1, -1, 1, 2, 3, kVersaoBanco};
    for (int inicio = 0; inicio < 9; ++inicio) {
        SCOPED_TRACE(provas[inicio].passo);
        esperarAplicado(partir(), inicio < 8);
        // Exactly this start's step and the ones before it are in.
        for (int i = 0; i < 9; ++i) EXPECT_EQ(provado(provas[i]), i <= inicio) << provas[i].passo;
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
        bool pendente;  // the closing message asks for another start
        const char* prova;  // counts what the applied step adds
        QVariantList valoresProva;
        qint64 antes, depois;
    };
    const char* contaNome = "SELECT COUNT(*) FROM historico WHERE historico = ?";
    const char* contaBr = "SELECT COUNT(*) FROM feriados WHERE pais = ?";
    const char* versaoUm = "SELECT COUNT(*) FROM configs_empresa WHERE bd_versao = ?";
    const char* insereVersao = "INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)";
    const Caso casos[] = {
        {"current database, no settings row", {}, false, false, nullptr, {}, 0, 0},
        {"current database, settings row at its default version",
         {{"INSERT INTO configs_empresa (configs_empresa_id) VALUES (?)", {1}}}, false, false, nullptr, {}, 0, 0},
        {"no history code above 117", {{"DELETE FROM historico WHERE historico_id > ?", {117}}}, true, false,
         contaNome, {"LUZ"}, 0, 1},
        {"codes above 117 but none above 121", {{"DELETE FROM historico WHERE historico_id > ?", {121}}}, true, false,
         contaNome, {"REEMBOLSOS"}, 0, 5},
        {"empty holiday table", {{"DELETE FROM feriados WHERE feriados_id > ?", {0}}}, true, false, contaBr, {"br"}, 0,
         9},
        {"holidays without a country", {{"UPDATE feriados SET pais = NULL WHERE feriados_id > ?", {0}}}, true, false,
         contaBr, {"br"}, 0, 9},
        {"one holiday whose country is a text", {{"DELETE FROM feriados WHERE feriados_id > ?", {1}}}, false, false,
         nullptr, {}, 0, 0},
        {"settings at version 1", {{insereVersao, {1, 1}}}, true, true, versaoUm, {2}, 0, 1},
        {"settings at version 3", {{insereVersao, {1, 3}}}, true, false, versaoUm, {kVersaoBanco}, 0, 1},
        {"settings at version 4", {{insereVersao, {1, 4}}}, true, false, versaoUm, {kVersaoBanco}, 0, 1},
        {"settings at version 5", {{insereVersao, {1, 5}}}, true, false, versaoUm, {kVersaoBanco}, 0, 1},
        // The later steps' changes missing too: the closing message asks for another start.
        {"no history code above 117 and an empty holiday table",
         {{"DELETE FROM historico WHERE historico_id > ?", {117}}, {"DELETE FROM feriados WHERE feriados_id > ?", {0}}},
         true, true, contaNome, {"LUZ"}, 0, 1},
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
            esperarAplicado(p, c.pendente);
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
    esperarAplicado(partir(), true);
    EXPECT_EQ(versao(), 3);
    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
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
    esperarAplicado(partir(), true);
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

// A versioned step that fails says so in its own words (not as a failed connection): not
// finished, what failed and why, the next start goes on. Nothing of it is left half done,
// and the next start does apply it.
TEST_F(AtualizacoesTest, FailedVersionedStepSaysWhatFailedAndTheNextStartGoesOn) {
    // 540 at version 1, 545 at version 2, 560 at 3, 570 at 4, 580 at 5: each fails on a
    // write to the settings row.
    const struct {
        qint64 versao;
        const char* parte;
        bool pendente;
    } casos[] = {
        {1, "etapa Atualizacao540", true},
        {2, "etapa Atualizacao545", true},
        {3, "Acrescentando colunas ao livro caixa", false},
        {4, "Gravando a versão do banco de dados", false},
        {5, "Gravando a versão do banco de dados", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.versao);
        bancoAtual();
        rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, c.versao});
        rodar("CREATE TRIGGER bloqueia BEFORE UPDATE ON configs_empresa FOR EACH ROW "
              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'configs bloqueado'");
        const qint64 historicos = numero("SELECT COUNT(*) FROM historico");
        teste::ProgressoRoteiro progresso;
        const Partida p = partir();
        EXPECT_TRUE(p.encerrou);
        ASSERT_EQ(p.mensagens.size(), 2);
        esperarAviso(p.mensagens[0]);
        const teste::MensagemMostrada& m = p.mensagens[1];
        // The head, what failed with the server's words, and what happens next.
        EXPECT_TRUE(m.texto.startsWith(kNaoConcluido + ".\n\nNão terminou: " + QString::fromUtf8(c.parte) + "\n"))
            << m.texto.toStdString();
        EXPECT_TRUE(m.texto.contains("configs bloqueado")) << m.texto.toStdString();
        EXPECT_TRUE(m.texto.endsWith("\n\nO que a atualização já fez fica gravado: o próximo início do Quelvar "
                                     "continua de onde ela parou."))
            << m.texto.toStdString();
        EXPECT_EQ(m.icone, Icone::Critico);
        EXPECT_EQ(m.titulo, "Atenção");
        EXPECT_EQ(m.botoes, Botoes::Ok);
        EXPECT_FALSE(m.texto.contains("Erro na comunicação")) << m.texto.toStdString();
        EXPECT_EQ(versao(), c.versao);
        // 540's row went back with the failed version update.
        EXPECT_EQ(numero("SELECT COUNT(*) FROM historico"), historicos);
        // The lock and the progress window went with the failure.
        EXPECT_EQ(numero("SELECT IS_FREE_LOCK(CONCAT(?, DATABASE()))", {kPrefixoTrava}), 1);
        EXPECT_EQ(progresso.fechamentos, c.versao >= 3 ? 1 : 0);
        rodar("DROP TRIGGER bloqueia");
        esperarAplicado(partir(), c.pendente);
        EXPECT_EQ(versao(), c.pendente ? c.versao + 1 : kVersaoBanco);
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
        {"20241705 102031", nullptr, 21},
    };
    const QStringList nomes{"Atualizacao376", "Atualizacao384", "Atualizacao436", "Atualizacao454", "Atualizacao468",
                            "Atualizacao518", "Atualizacao540", "Atualizacao545", "Atualizacao560",
                            "Atualizacao570", "Atualizacao580", "Atualizacao590",
                            "Atualizacao600", "Atualizacao610", "Atualizacao620", "Atualizacao630",
                            "Atualizacao640", "Atualizacao650", "Atualizacao660", "Atualizacao670",
                            "Atualizacao680"};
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
    EXPECT_EQ(versao(), kVersaoBanco);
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
    // Applied once, and with it every later step: the next start opens and leaves the mark alone.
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
        EXPECT_THROW(Atualizacao560(), ProgramaEncerrado);
        ASSERT_EQ(prompter.mensagens.size(), 2);
        EXPECT_TRUE(prompter.mensagens[1].texto.startsWith(kNaoConcluido)) << prompter.mensagens[1].texto.toStdString();
    }
    EXPECT_EQ(numero(kContaColuna, {"caixa_nova", "estorna_caixa_id"}), 1);
    EXPECT_EQ(versao(), 3);
    rodar("DROP TRIGGER bloqueia");
    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
                     "table_name = 'caixa_nova' AND index_name = 'idx_caixa_digitacao'"),
              1);
}

// What the progress window is told, as the user reads it.
const QString kParteColunas = QStringLiteral("Acrescentando colunas ao livro caixa");
const QString kParteMarcacao = QStringLiteral("Marcando os estornos lançados antes da atualização");
const QString kParteIndices = QStringLiteral("Criando os índices da tabela ");
const QString kParteVersao = QStringLiteral("Gravando a versão do banco de dados");
const QString kParteBusca = QStringLiteral("Procurando os estornos do livro caixa anteriores à atualização");
const QString kPartePareamento = QStringLiteral("Pareando os estornos do livro caixa com os lançamentos estornados");
const QString kParteLigacao = QStringLiteral("Ligando as baixas do retorno do banco aos totais do seu arquivo");
const QString kParteDuasVezes = QStringLiteral("Procurando títulos estornados duas vezes");
const QString kParteTotaisEstornados = QStringLiteral("Lendo os totais estornados no livro caixa");
const QString kParteDevolvidos =
    QStringLiteral("Registrando o que os estornos já devolveram dos totais do retorno do banco");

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
    EXPECT_EQ(versao(), kVersaoBanco);
    for (const qint64 id : {l.primeira, l.segunda, l.terceira}) EXPECT_EQ(nomeia(id), id);
    EXPECT_EQ(nomeia(l.baixa), 0);
    EXPECT_EQ(marco(), l.baixa + 1);

    // Each part in its order, told from 0 and after every range until all of it is done:
    // how many ranges depends on how long each took (a busy server gets smaller ones).
    const QList<teste::ProgressoMostrado>& m = progresso.mostrados;
    ASSERT_GE(m.size(), 7);
    const int partes = m[0].partes;
    const qint64 total = l.baixa + 1 - primeiro;
    struct Parte {
        QString oQue;
        int parte;
        QList<qint64> feitos;
        qint64 total;
    };
    QList<Parte> vistas;
    for (const teste::ProgressoMostrado& p : m) {
        EXPECT_EQ(p.partes, partes);
        if (vistas.isEmpty() || vistas.last().oQue != p.oQue) vistas.append({p.oQue, p.parte, {}, p.total});
        EXPECT_EQ(p.parte, vistas.last().parte) << p.oQue.toStdString();
        EXPECT_EQ(p.total, vistas.last().total) << p.oQue.toStdString();
        vistas.last().feitos << p.feito;
    }
    const auto contada = [](const Parte& v, qint64 ate) {
        // From 0, growing, to all of it.
        EXPECT_EQ(v.feitos.first(), 0) << v.oQue.toStdString();
        EXPECT_EQ(v.feitos.last(), ate) << v.oQue.toStdString();
        EXPECT_TRUE(std::is_sorted(v.feitos.begin(), v.feitos.end())) << v.oQue.toStdString();
    };
    qsizetype i = 0;
    ASSERT_GE(vistas.size(), 9);
    EXPECT_EQ(vistas[i].oQue, kParteColunas);
    EXPECT_EQ(vistas[i++].parte, 1);
    EXPECT_EQ(vistas[i].oQue, kParteMarcacao);
    EXPECT_EQ(vistas[i].parte, 2);
    EXPECT_EQ(vistas[i].total, total);
    contada(vistas[i++], total);
    // Then one ALTER per table whose indexes change, each a part; the search of the older
    // cash-book reversals (the reversals alone, read in ranges of what a line reverses),
    // their pairing, the link of the older bank return (nothing to read: no `cnab` row),
    // the reversed totals (in ranges of the lines below the mark), the titles booked back
    // twice, and the version last.
    QStringList tabelas;
    for (; i < vistas.size() && vistas[i].oQue.startsWith(kParteIndices); ++i) {
        EXPECT_EQ(vistas[i].parte, i + 1);
        tabelas << vistas[i].oQue.mid(kParteIndices.size());
    }
    EXPECT_TRUE(tabelas.contains("caixa_nova")) << tabelas.join(',').toStdString();
    EXPECT_EQ(tabelas.size(), QSet<QString>(tabelas.begin(), tabelas.end()).size()) << tabelas.join(',').toStdString();
    EXPECT_EQ(partes, 9 + tabelas.size());
    const struct {
        QString oQue;
        int parte;
        qint64 total;
    } fim[] = {
        {kParteBusca, partes - 6, total},
        {kPartePareamento, partes - 5, 0},
        {kPartePareamento + ": 0 pareados, 0 ambíguos", partes - 5, 0},
        {kParteLigacao, partes - 4, 0},
        {kParteTotaisEstornados, partes - 3, l.baixa + 1},
        {kParteDuasVezes, partes - 2, 0},
        {kParteDevolvidos, partes - 1, 0},
        {kParteVersao, partes, 0},
    };
    ASSERT_EQ(vistas.size() - i, std::size(fim));
    for (const auto& e : fim) {
        SCOPED_TRACE(e.oQue.toStdString());
        EXPECT_EQ(vistas[i].oQue, e.oQue);
        EXPECT_EQ(vistas[i].parte, e.parte);
        EXPECT_EQ(vistas[i].total, e.total);
        contada(vistas[i], e.total);
        ++i;
    }
    for (const auto& d : progresso.decorridos)
        EXPECT_TRUE(d.oQue.startsWith(kParteIndices) || d.oQue == kParteColunas) << d.oQue.toStdString();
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
    EXPECT_EQ(versao(), kVersaoBanco);
    for (const qint64 id : {l.primeira, l.segunda, l.terceira, depois}) EXPECT_EQ(nomeia(id), id);
    EXPECT_EQ(nomeia(l.baixa), 0);
    EXPECT_EQ(marco(), depois + 1);
    const std::vector<std::string> marcadas =
        linhas(strConn(), "SELECT caixa_id, estorna_caixa_id FROM caixa_nova ORDER BY caixa_id");
    const std::vector<std::string> indicesAntes = indices();

    rodar("UPDATE configs_empresa SET bd_versao = ? WHERE configs_empresa_id = ?", {3, 1});
    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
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
    EXPECT_EQ(versao(), kVersaoBanco);
    EXPECT_EQ(db::escalar(strConn(), colunas).toString(),
              "cnpj_cpf,baixado,fechado,vencimento,esp,valor,baixa,protesto,recompra,prorrogado,baixa_vencido,"
              "mora_valor,operacao_id,excluido");
    // The index, the pairing's two parts, the link of the older bank return, the reversed
    // totals, the titles booked back twice and what the undos drew on the older totals
    // (nothing below a mark of 0), the version.
    ASSERT_EQ(progresso.mostrados.size(), 9);
    const std::pair<QString, int> partes[] = {{kParteIndices + "digitacao", 1},
                                              {kParteBusca, 2},
                                              {kPartePareamento, 3},
                                              {kPartePareamento + ": 0 pareados, 0 ambíguos", 3},
                                              {kParteLigacao, 4},
                                              {kParteTotaisEstornados, 5},
                                              {kParteDuasVezes, 6},
                                              {kParteDevolvidos, 7},
                                              {kParteVersao, 8}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(progresso.mostrados[i].oQue, partes[i].first);
        EXPECT_EQ(progresso.mostrados[i].parte, partes[i].second);
        EXPECT_EQ(progresso.mostrados[i].partes, 8);
    }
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
    EXPECT_TRUE(p.mensagens[0].texto.contains("versão 16")) << p.mensagens[0].texto.toStdString();
    EXPECT_EQ(p.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(MensagemVersaoBanco(std::nullopt), QString());
    EXPECT_EQ(MensagemVersaoBanco(kVersaoBanco), QString());
    EXPECT_FALSE(MensagemVersaoBanco(3).isEmpty());
    EXPECT_FALSE(MensagemVersaoBanco(4).isEmpty());
}

// What the clerk must do depends on which side is behind: an older database is upgraded by
// starting the new Zizuzedav (one step a start), a newer one needs this station updated.
TEST(MensagemVersao, SaysWhatToDoForAnOlderAndForANewerDatabase) {
    ASSERT_EQ(kVersaoBanco, 16);
    const struct {
        qint64 versao;
        const char* texto;
    } casos[] = {
        {15, "O banco de dados está na versão 15 e este programa é da versão 16: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        {14, "O banco de dados está na versão 14 e este programa é da versão 16: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        {13, "O banco de dados está na versão 13 e este programa é da versão 16: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        {8, "O banco de dados está na versão 8 e este programa é da versão 16: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        {6, "O banco de dados está na versão 6 e este programa é da versão 16: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        // One start takes a version-3 database all the way.
        {3, "O banco de dados está na versão 3 e este programa é da versão 16: nada será gravado. Inicie uma vez o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação: ele atualiza o banco de dados. Depois abra este programa "
            "de novo."},
        {2, "O banco de dados está na versão 2 e este programa é da versão 16: nada será gravado. Inicie o novo "
            "Zizuzedav (versão 16), nesta ou em outra estação, até que ele abra normalmente: cada início atualiza uma "
            "etapa do banco de dados. Depois abra este programa de novo."},
        {17, "O banco de dados está na versão 17 e este programa é da versão 16: nada será gravado. Atualize o Quelvar "
             "desta estação (todas as estações devem ter a mesma versão)."},
    };
    for (const auto& c : casos) EXPECT_EQ(MensagemVersaoBanco(c.versao), QString::fromUtf8(c.texto)) << c.versao;
}

// ---- the older cash-book reversals, written as the older programs' own rules write them ----

class PareamentoEstornosTest : public AtualizacaoVersao4Test {
protected:
    void SetUp() override {
        AtualizacaoVersao4Test::SetUp();
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_HOME");
        AtualizacaoVersao4Test::TearDown();
    }

    // A posting pair as the older programs write it; `titulo`, `operacao` and `credito` 0
    // name none (a settlement's summary names no title).
    static qint64 lancamento(qint64 conta, int historico, const QString& valor, const QString& data,
                             qint64 titulo = 0, qint64 operacao = 0, qint64 credito = 0) {
        rodar("INSERT INTO entradas (historico_id, digitacao_id, operacao_id, valor, manual, vencimento, conta_id, "
              "data_lanc) VALUES (?, ?, ?, ?, 0, ?, ?, ?)",
              {historico, titulo, operacao, valor, QDate::fromString(data, Qt::ISODate), conta,
               QDate::fromString(data, Qt::ISODate)});
        rodar("INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, digitacao_id, valor, data_computer, "
              "conta_id, observacoes, data_lanc) VALUES (LAST_INSERT_ID(), ?, ?, ?, ?, NOW(), ?, ?, ?)",
              {credito, operacao, titulo, valor, conta, QString(), QDate::fromString(data, Qt::ISODate)});
        return numero("SELECT MAX(caixa_id) FROM caixa_nova");
    }
    // The older cash book's reversal pair as it writes it: the amount as the grid shows it
    // (two decimals) turned round, the line's account, history code and launch date,
    // described "ESTORNO", manual, naming nothing; `manual` 0 only for a line that merely
    // looks like one.
    static qint64 estornoSolto(qint64 conta, qint64 historico, const QString& valor, const QDate& data,
                               int manual = 1) {
        rodar("INSERT INTO entradas (historico_id, valor, manual, vencimento, descricao, conta_id, data_lanc) VALUES "
              "(?, ?, ?, ?, 'ESTORNO', ?, ?)",
              {historico, valor, manual, data, conta, data});
        rodar("INSERT INTO caixa_nova (entrada_id, valor, data_computer, conta_id, observacoes, data_lanc) VALUES "
              "(LAST_INSERT_ID(), ?, NOW(), ?, 'ESTORNO', ?)",
              {valor, conta, data});
        return numero("SELECT MAX(caixa_id) FROM caixa_nova");
    }
    // Delete on line `caixa_id` in the older cash book.
    static qint64 estornoDoCaixa(qint64 caixa_id, int manual = 1) {
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT c.conta_id, e.historico_id, CAST(-ROUND(c.valor, 2) AS CHAR), c.data_lanc "
                                   "FROM caixa_nova c JOIN entradas e ON e.entrada_id = c.entrada_id WHERE c.caixa_id = ?",
                                   {caixa_id});
        if (!q.next()) throw std::runtime_error("no such line");
        const qint64 conta = q.value(0).toLongLong(), historico = q.value(1).toLongLong();
        const QString valor = q.value(2).toString();
        const QDate data = q.value(3).toDate();
        q.finish();
        return estornoSolto(conta, historico, valor, data, manual);
    }
    // What each line names and how it is marked: "id|names|estornado".
    static std::vector<std::string> livro() {
        return linhas(strConn(), "SELECT caixa_id, COALESCE(estorna_caixa_id, 0), estornado FROM caixa_nova ORDER BY "
                                 "caixa_id");
    }
    static qint64 nomeiaLinha(qint64 id) {
        const QVariant v = db::escalar(strConn(), "SELECT estorna_caixa_id FROM caixa_nova WHERE caixa_id = ?", {id});
        return v.isNull() ? qint64{0} : v.toLongLong();
    }
    static int estornado(qint64 id) {
        return static_cast<int>(numero("SELECT estornado FROM caixa_nova WHERE caixa_id = ?", {id}));
    }
    // What each line should name and how it should be marked after the pairing.
    struct LinhaEsperada {
        const char* caso;
        qint64 linha, nomeia;
        int estornado;
    };
    static void confere(std::initializer_list<LinhaEsperada> esperados) {
        for (const LinhaEsperada& e : esperados) {
            SCOPED_TRACE(e.caso);
            EXPECT_EQ(nomeiaLinha(e.linha), e.nomeia);
            EXPECT_EQ(estornado(e.linha), e.estornado);
        }
    }
    // The activity log's last line, deciphered.
    static QString ultimoLog() {
        return db::escalar(strConn(),
                           "SELECT CAST(AES_DECRYPT(UNHEX(historico), ?) AS CHAR) FROM log_geral ORDER BY log_geral_id "
                           "DESC LIMIT 1",
                           {ChavesLogGeral().historico})
            .toString();
    }
    static QString logPareamento(qint64 pareados, qint64 ambiguos, qint64 linhas) {
        return QStringLiteral("Atualização do banco de dados: %1 estornos do livro caixa anteriores à atualização "
                              "pareados com os lançamentos que estornaram; %2 deixados ambíguos, com %3 lançamentos "
                              "marcados como ambíguos (nem vivos nem estornados)")
            .arg(pareados)
            .arg(ambiguos)
            .arg(linhas);
    }
    // A database as a version-4 or version-5 program left it: the lines so far below the
    // mark, the older reversals naming themselves.
    static void comoVersao(int versao) {
        rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (1, ?) ON DUPLICATE KEY UPDATE "
              "bd_versao = VALUES(bd_versao)",
              {versao});
        rodar("UPDATE configs_empresa SET caixa_marco_id = (SELECT COALESCE(MAX(caixa_id), 0) + 1 FROM caixa_nova) "
              "WHERE configs_empresa_id = 1");
        rodar("UPDATE caixa_nova c JOIN entradas e ON c.entrada_id = e.entrada_id SET c.estorna_caixa_id = c.caixa_id "
              "WHERE e.historico_id = 28 OR c.observacoes = 'ESTORNO' OR e.descricao = 'ESTORNO'");
    }

    QTemporaryDir config_;
};

// Every shape the older rules leave, in one version-3 ledger: one start pairs what is
// certain, leaves the rest ambiguous, logs both, and the next start opens.
TEST_F(PareamentoEstornosTest, Version3LedgerIsPairedInOneStartAndOpensAtTheNext) {
    bancoVersao3();
    constexpr qint64 A = 2, B = 3;
    const QString d = "2026-03-12";
    struct Esperado {
        const char* caso;
        qint64 linha;
        qint64 nomeia;
        int estornado;
    };
    QList<Esperado> esperados;
    const auto par = [&](const char* caso, qint64 linha) {
        const qint64 estorno = estornoDoCaixa(linha);
        esperados.append({caso, linha, 0, kEstornadoNoCaixa});
        esperados.append({caso, estorno, linha, 0});
    };
    // A title settled by hand into A (its summary names no title), that summary reversed.
    par("summary naming no title", lancamento(A, 25, "1000", d));
    // A settlement line naming its title, reversed.
    par("line naming a title", lancamento(A, 25, "700", d, 41));
    // Operation 6000's close, reversed.
    par("operation close", lancamento(1, 1, "950", d, 0, 6000));
    // A payment's two lines, both reversed.
    par("payment, its account", lancamento(A, 121, "-100", d, 0, 6001, 7));
    par("payment, the general cash", lancamento(1, 121, "100", d, 0, 6001, 7));
    // An amount of four decimals: the reversal carries it as shown, to the cent.
    par("amount to the cent", lancamento(B, 25, "100.1250", d));
    // Reversed, then the same line booked again on its date: only the earlier one was there.
    {
        const qint64 antes = lancamento(B, 25, "600", "2026-03-16");
        par("the line before the reversal", antes);
        esperados.append({"the same line after the reversal", lancamento(B, 25, "600", "2026-03-16"), 0, 0});
    }
    // Two lines alike, one reversed: which one cannot be told.
    {
        const qint64 l1 = lancamento(B, 25, "300", "2026-03-13"), l2 = lancamento(B, 25, "300", "2026-03-13");
        const qint64 e = estornoDoCaixa(l2);
        esperados.append({"two alike, first", l1, 0, kEstornadoAmbiguo});
        esperados.append({"two alike, second", l2, 0, kEstornadoAmbiguo});
        esperados.append({"two alike, the reversal", e, e, 0});
    }
    // One line reversed twice.
    {
        const qint64 l = lancamento(B, 25, "400", "2026-03-14");
        const qint64 e1 = estornoDoCaixa(l), e2 = estornoDoCaixa(l);
        esperados.append({"reversed twice, the line", l, 0, kEstornadoAmbiguo});
        esperados.append({"reversed twice, first", e1, e1, 0});
        esperados.append({"reversed twice, second", e2, e2, 0});
    }
    // A reversal with no line to pair: ambiguous, nothing else marked; the same amount of
    // the same sign is no candidate.
    {
        const qint64 mesmoSinal = lancamento(B, 25, "-500", "2026-03-15");
        const qint64 e = estornoSolto(B, 25, "-500", QDate(2026, 3, 15));
        esperados.append({"no line, same sign", mesmoSinal, 0, 0});
        esperados.append({"no line, the reversal", e, e, 0});
    }
    // The same amount in another account, or of another history code, is another group.
    {
        const qint64 outraConta = lancamento(A, 25, "250", "2026-03-18");
        const qint64 outroHistorico = lancamento(B, 13, "250", "2026-03-18");
        const qint64 l = lancamento(B, 25, "250", "2026-03-18");
        par("alone in its group", l);
        esperados.append({"another account", outraConta, 0, 0});
        esperados.append({"another history", outroHistorico, 0, 0});
    }
    // An "ESTORNO" line the cash book did not write (not manual): a reversal naming itself,
    // paired with nothing.
    {
        const qint64 l = lancamento(B, 25, "800", "2026-03-17");
        const qint64 e = estornoDoCaixa(l, 0);
        esperados.append({"not the cash book's, the line", l, 0, 0});
        esperados.append({"not the cash book's, the reversal", e, e, 0});
    }
    // The older cash book of this program's previous release marked the line it reversed.
    {
        const qint64 l = lancamento(A, 121, "-75", "2026-03-19", 0, 0, 8);
        rodar("UPDATE caixa_nova SET estornado = 1 WHERE caixa_id = ?", {l});
        par("marked by the previous release", l);
    }
    ASSERT_EQ(numero(kContaColuna, {"caixa_nova", "estorna_caixa_id"}), 0);

    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
    for (const Esperado& e : esperados) {
        SCOPED_TRACE(e.caso);
        EXPECT_EQ(nomeiaLinha(e.linha), e.nomeia);
        EXPECT_EQ(estornado(e.linha), e.estornado);
    }
    // Paired: the nine pairs; ambiguous: three reversals of two groups and the one alone;
    // lines marked so: three.
    EXPECT_EQ(ultimoLog(), logPareamento(9, 4, 3));
    // The second start opens, having nothing left to do.
    esperarSilencio(partir());
}

// A database a version-5 program left gets the pairing from a step of its own; stopped
// after its first transaction, the next start pairs the rest, and the step run once more
// pairs nothing twice.
TEST_F(PareamentoEstornosTest, Version5DatabaseIsPairedOnceEvenWhenStoppedHalfway) {
    bancoAtual();
    QList<std::pair<qint64, qint64>> pares;
    for (int i = 0; i < 150; ++i) {
        const qint64 l = lancamento(2, 25, QString::number(100 + i), QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate));
        pares.append({l, estornoDoCaixa(l)});
    }
    // Two alike and one reversal: ambiguous at every run.
    const qint64 l1 = lancamento(3, 25, "90", "2026-03-12"), l2 = lancamento(3, 25, "90", "2026-03-12");
    const qint64 e = estornoDoCaixa(l1);
    comoVersao(5);
    const qint64 marco = numero("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = 1");
    // Written since the mark by this program: its own reversal of a line, never touched.
    const qint64 novo = lancamento(2, 121, "100", "2026-01-01");
    rodar("INSERT INTO entradas (historico_id, valor, manual, descricao, conta_id, data_lanc) VALUES (121, -100, 1, "
          "'ESTORNO', 2, '2026-01-01')");
    rodar("INSERT INTO caixa_nova (entrada_id, valor, conta_id, observacoes, data_lanc, estorna_caixa_id) VALUES "
          "(LAST_INSERT_ID(), -100, 2, 'ESTORNO', '2026-01-01', ?)",
          {novo});
    // Stopped as the window is told the first transaction is done: its groups are paired, in
    // the order of their reversals, as many as the window was told (how many depends on how
    // long they take).
    qint64 primeiros = 0;
    {
        teste::PrompterRoteiro prompter;
        teste::ProgressoRoteiro progresso;
        progresso.pararQuando = [](const teste::ProgressoMostrado& m) {
            return m.oQue == kPartePareamento && m.feito > 0;
        };
        EXPECT_THROW(Atualizacao580(), teste::AtualizacaoInterrompida);
        EXPECT_EQ(progresso.fechamentos, 1);
        ASSERT_FALSE(progresso.mostrados.isEmpty());
        primeiros = progresso.mostrados.last().feito;
    }
    EXPECT_EQ(versao(), 5);
    ASSERT_GT(primeiros, 0);
    ASSERT_LT(primeiros, 150);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova WHERE estornado = ?", {kEstornadoNoCaixa}), primeiros);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(nomeiaLinha(pares[i].second), i < primeiros ? pares[i].first : pares[i].second) << i;

    teste::ProgressoRoteiro progresso;
    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
    for (const auto& [linha, estorno] : pares) {
        EXPECT_EQ(nomeiaLinha(estorno), linha);
        EXPECT_EQ(estornado(linha), kEstornadoNoCaixa);
    }
    EXPECT_EQ(estornado(l1), kEstornadoAmbiguo);
    EXPECT_EQ(estornado(l2), kEstornadoAmbiguo);
    EXPECT_EQ(nomeiaLinha(e), e);
    EXPECT_EQ(estornado(novo), 0);
    EXPECT_EQ(numero("SELECT caixa_marco_id FROM configs_empresa WHERE configs_empresa_id = 1"), marco);
    EXPECT_EQ(ultimoLog(), logPareamento(150, 1, 2));
    // The pairing told as a part of its own, with what it found.
    EXPECT_TRUE(std::any_of(progresso.mostrados.begin(), progresso.mostrados.end(), [](const auto& m) {
        return m.oQue == kPartePareamento + ": 150 pareados, 1 ambíguos";
    }));

    const std::vector<std::string> antes = livro();
    for (const int versaoDeNovo : {5, 4}) {
        SCOPED_TRACE(versaoDeNovo);
        rodar("UPDATE configs_empresa SET bd_versao = ? WHERE configs_empresa_id = 1", {versaoDeNovo});
        esperarAplicado(partir());
        EXPECT_EQ(diferenca(livro(), antes), "");
        EXPECT_EQ(ultimoLog(), logPareamento(150, 1, 2));
    }
    esperarSilencio(partir());
}

// A database the version-6 program left: it grouped the reversals by the amount without its
// sign, so a transfer's two lines in account 1 reversed one by one, and a line reversed,
// booked again and reversed again, were left ambiguous. The next step pairs each reversal
// with the line of its own opposite amount; what is truly ambiguous stays so, and what was
// paired stays paired.
TEST_F(PareamentoEstornosTest, Version6DatabaseHasTheLinesItLeftAmbiguousDecidedAgain) {
    bancoAtual();
    const QString d = "2026-03-12";
    // A transfer's lines in account 1, each reversed in the cash book.
    const qint64 entra = lancamento(1, 24, "500", d), sai = lancamento(1, 24, "-500", d);
    const qint64 estornoEntra = estornoDoCaixa(entra), estornoSai = estornoDoCaixa(sai);
    // L1 < R1 < L2 < R2: the first reversal can only have reversed the first line.
    const qint64 l1 = lancamento(3, 25, "300", d);
    const qint64 r1 = estornoDoCaixa(l1);
    const qint64 l2 = lancamento(3, 25, "300", d);
    const qint64 r2 = estornoDoCaixa(l2);
    // Two alike, then one reversal: still not known which.
    const qint64 a1 = lancamento(3, 25, "90", d), a2 = lancamento(3, 25, "90", d);
    const qint64 ra = estornoDoCaixa(a2);
    // One line, reversed twice.
    const qint64 duas = lancamento(3, 25, "40", d);
    const qint64 rd1 = estornoDoCaixa(duas), rd2 = estornoDoCaixa(duas);
    // Paired by version 6.
    const qint64 p = lancamento(2, 25, "700", d);
    const qint64 rp = estornoDoCaixa(p);
    comoVersao(6);
    // What version 6 wrote: its one pair, and every line of the groups it could not pair
    // marked ambiguous.
    rodar("UPDATE caixa_nova SET estorna_caixa_id = ? WHERE caixa_id = ?", {p, rp});
    rodar("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?", {kEstornadoNoCaixa, p});
    for (const qint64 l : {entra, sai, l1, l2, a1, a2, duas})
        rodar("UPDATE caixa_nova SET estornado = ? WHERE caixa_id = ?", {kEstornadoAmbiguo, l});
    const qint64 linhasAntes = numero("SELECT COUNT(*) FROM caixa_nova");

    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
    confere({
        {"the transfer's line in", entra, 0, kEstornadoNoCaixa},
        {"the transfer's line out", sai, 0, kEstornadoNoCaixa},
        {"its reversal", estornoEntra, entra, 0},
        {"the other reversal", estornoSai, sai, 0},
        {"first line", l1, 0, kEstornadoNoCaixa},
        {"first reversal", r1, l1, 0},
        {"second line", l2, 0, kEstornadoNoCaixa},
        {"second reversal", r2, l2, 0},
        {"two alike, first", a1, 0, kEstornadoAmbiguo},
        {"two alike, second", a2, 0, kEstornadoAmbiguo},
        {"two alike, the reversal", ra, ra, 0},
        {"reversed twice, the line", duas, 0, kEstornadoAmbiguo},
        {"reversed twice, first", rd1, rd1, 0},
        {"reversed twice, second", rd2, rd2, 0},
        {"paired before", p, 0, kEstornadoNoCaixa},
        {"its reversal, paired before", rp, p, 0},
    });
    EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova"), linhasAntes);
    EXPECT_EQ(ultimoLog(), logPareamento(5, 3, 3));
    esperarSilencio(partir());
}

// A group's reversals far apart: one line reversed twice, and two lines alike each reversed
// after it, with more groups between their reversals than one transaction takes and a range
// of the search between them too. Each group is still decided with all its reversals: the
// line claimed twice and both its reversals ambiguous, the two alike paired in order; and
// the groups between them, read and written together, each paired with its own line.
TEST_F(PareamentoEstornosTest, AGroupWhoseReversalsAreFarApartIsDecidedWholeAmongTheOthers) {
    bancoAtual();
    const QString d = "2026-03-12";
    const qint64 duas = lancamento(3, 25, "40", d);
    const qint64 rd1 = estornoDoCaixa(duas);
    const qint64 m1 = lancamento(3, 25, "55", d);
    const qint64 rm1 = estornoDoCaixa(m1);
    const qint64 m2 = lancamento(3, 25, "55", d);
    QList<std::pair<qint64, qint64>> entre;
    for (int i = 0; i < 130; ++i) {
        // Alike in all but the account or the date, so each is a group of its own.
        const qint64 l = lancamento(2 + i % 2, 25, "40", QDate(2026, 1, 1).addDays(i / 2).toString(Qt::ISODate));
        entre.append({l, estornoDoCaixa(l)});
    }
    rodar("ALTER TABLE caixa_nova AUTO_INCREMENT = 60000");
    const qint64 rd2 = estornoDoCaixa(duas);
    const qint64 rm2 = estornoDoCaixa(m2);
    comoVersao(5);

    teste::ProgressoRoteiro progresso;
    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
    confere({
        {"reversed twice, the line", duas, 0, kEstornadoAmbiguo},
        {"reversed twice, first", rd1, rd1, 0},
        {"reversed twice, second", rd2, rd2, 0},
        {"first alike", m1, 0, kEstornadoNoCaixa},
        {"its reversal", rm1, m1, 0},
        {"second alike", m2, 0, kEstornadoNoCaixa},
        {"its reversal, far after", rm2, m2, 0},
    });
    for (const auto& [linha, estorno] : entre) {
        EXPECT_EQ(nomeiaLinha(estorno), linha);
        EXPECT_EQ(estornado(linha), kEstornadoNoCaixa);
    }
    EXPECT_EQ(ultimoLog(), logPareamento(132, 2, 1));
    // The reversals came in several ranges of the search and the groups in several transactions.
    const auto contar = [&](const QString& oQue) {
        return std::count_if(progresso.mostrados.begin(), progresso.mostrados.end(),
                             [&](const teste::ProgressoMostrado& m) { return m.oQue == oQue && m.feito > 0; });
    };
    EXPECT_GE(contar(kParteBusca), 2);
    EXPECT_GE(contar(kPartePareamento), 2);
}

// A line another workstation holds stops the pairing with the lock-wait message; the next
// start pairs it.
TEST_F(PareamentoEstornosTest, PairingThatWaitsForAnotherWorkstationSaysSoAndTheNextStartPairs) {
    bancoAtual();
    const qint64 l = lancamento(2, 25, "1000", "2026-03-12");
    const qint64 e = estornoDoCaixa(l);
    comoVersao(5);
    const QString outra = strConn() + ";";
    rodar("SET SESSION innodb_lock_wait_timeout = 1");
    {
        db::Transacao t(outra);
        db::executar(outra, "SELECT valor FROM caixa_nova WHERE caixa_id = ? FOR UPDATE", {l});
        const Partida p = partir();
        EXPECT_TRUE(p.encerrou);
        ASSERT_EQ(p.mensagens.size(), 2);
        EXPECT_EQ(p.mensagens[1].texto,
                  kNaoConcluido + ".\n\nNão terminou: " + kPartePareamento +
                      kTravaDeOutraEstacao);
        EXPECT_EQ(p.mensagens[1].icone, Icone::Critico);
    }
    rodar("SET SESSION innodb_lock_wait_timeout = DEFAULT");
    EXPECT_EQ(versao(), 5);
    EXPECT_EQ(nomeiaLinha(e), e);
    EXPECT_EQ(estornado(l), 0);
    esperarAplicado(partir());
    EXPECT_EQ(nomeiaLinha(e), l);
    EXPECT_EQ(estornado(l), kEstornadoNoCaixa);
}

namespace {
// The rebuild's waits made short for a test, put back after it.
struct LimitesCurtosDaReconstrucao {
    LimitesCurtosDaReconstrucao() {
        EsperaTravaAlteracao = 30;
        EsperaPorTentativa = 1;
    }
    ~LimitesCurtosDaReconstrucao() {
        EsperaTravaAlteracao = 50;
        EsperaPorTentativa = 2;
    }
};
}  // namespace

// While the ledger's rebuild waits for a workstation that holds the table in an open
// transaction, a ledger write at a third workstation does not queue behind it until the
// rebuild gives up: the rebuild tries with short waits, giving way in between, and the
// window says it waits for another workstation. Here the holder lets go only once the
// writer is through and the window has said so, so the rebuild can only have finished
// after the write.
TEST_F(AtualizacoesTest, AWriteAtAnotherWorkstationGoesThroughWhileTheRebuildWaitsForAThird) {
    bancoAtual();
    rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 6});
    rodar("ALTER TABLE caixa_nova DROP INDEX idx_caixa_data");
    LimitesCurtosDaReconstrucao limites;
    const QString outra = strConn() + ";";
    std::optional<db::Transacao> t;
    t.emplace(outra);
    db::executar(outra, "SELECT COUNT(*) FROM caixa_nova");

    // The third workstation writes a posting pair once the rebuild waits for the table.
    std::atomic<bool> escreveu{false};
    QString falhaEscritor;
    std::thread escritor([&, conn = strConn()] {
        try {
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (db::escalar(conn,
                               "SELECT COUNT(*) FROM information_schema.processlist WHERE db = DATABASE() AND "
                               "info LIKE ? AND state LIKE ?",
                               {"ALTER TABLE caixa_nova%", "%metadata lock%"})
                       .toLongLong() == 0) {
                if (std::chrono::steady_clock::now() > limite) throw std::runtime_error("the rebuild never waited");
                QThread::msleep(20);
            }
            db::Transacao w(conn);
            db::executar(conn, "INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (121, -10, 1, "
                               "'2026-03-12')");
            db::executar(conn, "INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc) VALUES "
                               "(LAST_INSERT_ID(), -10, 1, '2026-03-12')");
            w.commit();
            escreveu = true;
        } catch (const std::exception& e) {
            falhaEscritor = QString::fromUtf8(e.what());
        }
        db::fecharConexoes();
    });
    teste::ProgressoRoteiro progresso;
    bool soltoDepoisDaEscrita = false;
    progresso.aoDecorrer = [&] {
        if (t && escreveu && !progresso.esperas.isEmpty()) {
            t.reset();
            soltoDepoisDaEscrita = true;
        }
    };
    const Partida p = partir();
    t.reset();
    escritor.join();
    EXPECT_TRUE(falhaEscritor.isEmpty()) << falhaEscritor.toStdString();
    EXPECT_TRUE(soltoDepoisDaEscrita) << "the write waited for the rebuild";
    esperarAplicado(p);
    EXPECT_EQ(versao(), kVersaoBanco);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM caixa_nova WHERE valor = -10 AND data_lanc = '2026-03-12'"), 1);
    EXPECT_EQ(numero("SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() AND "
                     "table_name = 'caixa_nova' AND index_name = 'idx_caixa_data'"),
              4);
    // The window said it was waiting for another workstation, while rebuilding that table.
    ASSERT_FALSE(progresso.esperas.isEmpty());
    EXPECT_EQ(progresso.esperas[0].oQue, kParteIndices + "caixa_nova");
    EXPECT_GE(progresso.esperas[0].tentativa, 2);
    EXPECT_EQ(progresso.esperas[0].tentativas, 30);
}

// A try of a rebuild may give way only after it rebuilt a large table for longer than the
// limit: no try starts once the limit has passed since the first, whatever the count of
// tries still allows. Here the workstation's clock passes the limit while the second try
// waits: it is the last, and the step fails with the lock-wait message.
TEST_F(AtualizacoesTest, NoTryOfTheRebuildStartsOnceItsTimeIsOverWhateverTheCount) {
    bancoAtual();
    rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 4});
    rodar("ALTER TABLE digitacao DROP INDEX idx_digitacao_cli_baixado, ADD INDEX idx_digitacao_cli_baixado "
          "(cli_id, baixado)");
    LimitesCurtosDaReconstrucao limites;
    teste::RelogioFixo relogio(QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
    const QString outra = strConn() + ";";
    std::optional<db::Transacao> t;
    t.emplace(outra);
    db::executar(outra, "SELECT COUNT(*) FROM digitacao");
    teste::ProgressoRoteiro progresso;
    bool passou = false;
    progresso.aoDecorrer = [&] {
        if (!passou && !progresso.esperas.isEmpty()) {
            relogio.avancarSegundos(EsperaTravaAlteracao);
            passou = true;
        }
    };
    const Partida p = partir();
    t.reset();
    EXPECT_TRUE(passou);
    EXPECT_TRUE(p.encerrou);
    ASSERT_EQ(p.mensagens.size(), 2);
    EXPECT_EQ(p.mensagens[1].texto, kNaoConcluido + ".\n\nNão terminou: " + kParteIndices + "digitacao" +
                                        kTravaDeOutraEstacao);
    // The second try was told and was the last, though the count allowed thirty.
    ASSERT_EQ(progresso.esperas.size(), 1);
    EXPECT_EQ(progresso.esperas[0].tentativa, 2);
    EXPECT_EQ(progresso.esperas[0].tentativas, 30);
    EXPECT_EQ(versao(), 4);
    esperarAplicado(partir());
    EXPECT_EQ(versao(), kVersaoBanco);
}

// A table rebuild runs on a connection of its own: the window is told how long it has run
// while it runs (here the other workstation lets go only when told so), and a wait for a
// table held beyond the limit fails with the lock-wait message instead of hanging.
TEST_F(AtualizacoesTest, LongAlterLeavesTheWindowFreeAndAWaitBeyondTheLimitFails) {
    const QString digitacao = kParteIndices + "digitacao";
    const QString outra = strConn() + ";";
    const auto preparar = [] {
        bancoAtual();
        rodar("INSERT INTO configs_empresa (configs_empresa_id, bd_versao) VALUES (?, ?)", {1, 4});
        rodar("ALTER TABLE digitacao DROP INDEX idx_digitacao_cli_baixado, ADD INDEX idx_digitacao_cli_baixado "
              "(cli_id, baixado)");
    };
    const char* colunas =
        "SELECT GROUP_CONCAT(column_name ORDER BY seq_in_index) FROM information_schema.statistics WHERE "
        "table_schema = DATABASE() AND table_name = 'digitacao' AND index_name = 'idx_digitacao_cli_baixado'";
    {
        preparar();
        std::optional<db::Transacao> t;
        t.emplace(outra);
        db::executar(outra, "SELECT COUNT(*) FROM digitacao");
        teste::ProgressoRoteiro progresso;
        progresso.aoDecorrer = [&] { t.reset(); };
        esperarAplicado(partir());
        EXPECT_FALSE(t.has_value()) << "the window was never told while the rebuild waited";
        ASSERT_FALSE(progresso.decorridos.isEmpty());
        EXPECT_EQ(progresso.decorridos[0].oQue, digitacao);
        EXPECT_EQ(versao(), kVersaoBanco);
        EXPECT_EQ(db::escalar(strConn(), colunas).toString(), "cli_id,baixado,excluido");
    }
    {
        preparar();
        struct Limite {
            Limite() { EsperaTravaAlteracao = 1; }
            ~Limite() { EsperaTravaAlteracao = 50; }
        } limite;
        std::optional<db::Transacao> t;
        t.emplace(outra);
        db::executar(outra, "SELECT COUNT(*) FROM digitacao");
        const Partida p = partir();
        t.reset();
        EXPECT_TRUE(p.encerrou);
        ASSERT_EQ(p.mensagens.size(), 2);
        EXPECT_EQ(p.mensagens[1].texto,
                  kNaoConcluido + ".\n\nNão terminou: " + digitacao +
                      kTravaDeOutraEstacao);
        EXPECT_EQ(versao(), 4);
        EXPECT_EQ(db::escalar(strConn(), colunas).toString(), "cli_id,baixado");
        esperarAplicado(partir());
        EXPECT_EQ(versao(), kVersaoBanco);
        EXPECT_EQ(db::escalar(strConn(), colunas).toString(), "cli_id,baixado,excluido");
    }
}

}  // namespace
