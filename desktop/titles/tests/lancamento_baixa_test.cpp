// The ledger pairs of settlement, reversal and repurchase: columns, signs in account 1
// and elsewhere, the entry key read back on the inserting connection, one transaction per
// pair; the settlement kinds and their reference rows.
#include "lancamento_baixa.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"

#include <QDateTime>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

Moeda reais(double v) { return Moeda::deDouble(v); }

// The flags are weighed before the row count: extended first, then protested, then overdue.
// `linhas` matters only when all three are false, where 5 rows give Manual and 1 gives
// ManualUnico; with `marcadoVencido` alone, 5 rows and 1 both give Vencido.
TEST(TipoBaixaTest, CodigoDaBaixaManual) {
    const struct {
        bool protestado, prorrogado, marcadoVencido;
        int linhas;
        TipoBaixa esperado;
    } casos[] = {
        {false, false, false, 5, TipoBaixa::Manual},
        {false, false, false, 1, TipoBaixa::ManualUnico},
        {false, false, true, 5, TipoBaixa::Vencido},
        {false, false, true, 1, TipoBaixa::Vencido},
        {true, false, false, 5, TipoBaixa::Protestado},
        // A protested title is never an overdue settlement.
        {true, false, true, 1, TipoBaixa::Protestado},
        {false, true, false, 5, TipoBaixa::Prorrogado},
        // Extended wins over everything.
        {true, true, true, 1, TipoBaixa::Prorrogado},
        {false, true, true, 5, TipoBaixa::Prorrogado},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TipoBaixaManual(c.protestado, c.prorrogado, c.marcadoVencido, c.linhas), c.esperado)
            << c.protestado << c.prorrogado << c.marcadoVencido << " " << c.linhas;
    // The cases above compare enumerators, so they would still pass if the enum were renumbered.
    // These two lines pin the numbers themselves.
    EXPECT_EQ(static_cast<int>(TipoBaixa::Vencido), 9);
    EXPECT_EQ(static_cast<int>(TipoBaixa::Recompra), 3);
}

// Account 1 flips the sign and the other accounts keep it: 10.5 becomes -10.5 in account 1 and
// stays 10.5 in account 2, while -3 in account 1 becomes 3. Zero has to come out equal to zero
// after the flip.
TEST(TipoBaixaTest, SinalNaContaUm) {
    const struct {
        double natural;
        qint64 conta;
        double esperado;
    } casos[] = {{10.5, 1, -10.5}, {10.5, 2, 10.5}, {-3, 1, 3}, {-3, 7, -3}, {0, 1, 0}};
    for (const auto& c : casos) EXPECT_EQ(ComSinalDaConta(reais(c.natural), c.conta), reais(c.esperado)) << c.conta;
}

// Each test starts with both ledger tables empty and the session clock stopped, so it can count
// rows absolutely and compare the time stamp exactly. The posting functions are called without a
// connection name; the fixture puts its own into the program's global before the test body runs.
class LancamentoBaixaTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure or a skip in the base only returns from the base's SetUp, so it has to
        // be checked again here, or the statements below would run without a usable connection.
        if (HasFatalFailure() || IsSkipped()) return;
        // Inside the class the bare `strConn()` is the fixture's function; the qualified name is
        // the program's global variable.
        quelvar::strConn = strConn();
        // A run that died before TearDown can leave the trigger behind, and it would refuse each
        // line that later tests insert.
        x("DROP TRIGGER IF EXISTS recusa_linha");
        x("DELETE FROM caixa_nova");
        x("DELETE FROM entradas");
        // In MySQL this fixes NOW() for the current session only, so the pair must be written on
        // this same connection for `confere` to find 09:30 in data_computer.
        x("SET timestamp = UNIX_TIMESTAMP('2026-03-10 09:30:00')");
    }
    void TearDown() override {
        // gtest calls TearDown even after a failed or skipped SetUp, when there may be no
        // connection to clean.
        if (!strConn().isEmpty()) {
            try {
                x("DROP TRIGGER IF EXISTS recusa_linha");
                x("SET timestamp = DEFAULT");
            } catch (...) {
            }
        }
        // Reached even if the cleanup threw, since the catch swallows it, so the next test does
        // not inherit this connection's name.
        quelvar::strConn.clear();
    }
    static void x(const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); }

    // Expected row of entradas. The ids and dates that may be NULL are QVariant, because a plain
    // number could not tell NULL from 0.
    struct Entrada {
        QVariant digitacao_id;
        int historico;
        double valor;
        int manual;
        QVariant vencimento;
        QString docto;
        qint64 conta;
        QDate data_lanc;
    };
    // Expected row of caixa_nova. An empty QString in `observacoes` means an empty text in the
    // column, and QVariant() means NULL.
    struct Linha {
        QVariant digitacao_id;
        double valor;
        QVariant observacoes;
        qint64 conta;
        QDate data_lanc;
    };
    // Reads the entry by its key, then the line through its entrada_id, so a wrong key returned by
    // the posting function fails here too. The ASSERTs leave only this helper; the calling test
    // goes on.
    static void confere(qint64 entradaId, const Entrada& e, const Linha& l) {
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT digitacao_id, historico_id, valor, manual, vencimento, docto, conta_id, "
                                   "data_lanc, operacao_id, descricao, cnab FROM entradas WHERE entrada_id = ?",
                                   {entradaId});
        ASSERT_TRUE(q.next());
        // NULL converts to 0, so the value check on the next line alone would accept a NULL where
        // 0 was expected, or the reverse.
        EXPECT_EQ(q.value(0).isNull(), e.digitacao_id.isNull()) << "entradas.digitacao_id";
        EXPECT_EQ(q.value(0).toLongLong(), e.digitacao_id.toLongLong()) << "entradas.digitacao_id";
        EXPECT_EQ(q.value(1).toInt(), e.historico);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), e.valor) << "entradas.valor";
        EXPECT_EQ(q.value(3).toInt(), e.manual);
        // For a NULL due date both sides become an invalid QDate, and two invalid dates compare
        // equal.
        EXPECT_EQ(q.value(4).toDate(), e.vencimento.toDate());
        EXPECT_EQ(q.value(5).toString(), e.docto);
        EXPECT_EQ(q.value(6).toLongLong(), e.conta);
        EXPECT_EQ(q.value(7).toDate(), e.data_lanc);
        EXPECT_TRUE(q.value(8).isNull()) << "operacao_id stays at its default";
        EXPECT_TRUE(q.value(9).isNull()) << "descricao stays at its default";
        EXPECT_EQ(q.value(10).toInt(), 0);
        QSqlQuery c = db::executar(strConn(),
                                   "SELECT digitacao_id, valor, observacoes, conta_id, data_lanc, data_computer, "
                                   "credito_id, operacao_id FROM caixa_nova WHERE entrada_id = ?",
                                   {entradaId});
        ASSERT_TRUE(c.next()) << "the line points at its entry";
        EXPECT_EQ(c.value(0).isNull(), l.digitacao_id.isNull()) << "caixa_nova.digitacao_id";
        EXPECT_EQ(c.value(0).toLongLong(), l.digitacao_id.toLongLong()) << "caixa_nova.digitacao_id";
        EXPECT_DOUBLE_EQ(c.value(1).toDouble(), l.valor) << "caixa_nova.valor";
        // Tells the discount's empty text from the repurchase's NULL; the string comparison below
        // sees both as equal.
        EXPECT_EQ(c.value(2).isNull(), l.observacoes.isNull());
        EXPECT_EQ(c.value(2).toString(), l.observacoes.toString());
        EXPECT_EQ(c.value(3).toLongLong(), l.conta);
        EXPECT_EQ(c.value(4).toDate(), l.data_lanc);
        EXPECT_EQ(c.value(5).toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(9, 30))) << "the server's NOW()";
        EXPECT_TRUE(c.value(6).isNull());
        EXPECT_TRUE(c.value(7).isNull());
        EXPECT_FALSE(c.next()) << "one line per entry";
    }
};

TEST_F(LancamentoBaixaTest, ParesComSinalPorConta) {
    const QDate dia(2026, 3, 9), hoje(2026, 3, 10), venc(2026, 2, 20);
    const qint64 tit = 3000000001;  // beyond 31 bits
    const QVariant t = QVariant::fromValue<qlonglong>(tit);
    // The apostrophe would end a quoted SQL literal early if the value were pasted into the
    // statement, and the accent checks the text encoding on the way there and back.
    const QString docto = QStringLiteral("D'ÁVILA-9");
    const QString obs = QStringLiteral("obs d'x");
    // Amounts given positive; each case once in an ordinary account (3) and once in account 1.
    const struct {
        const char* nome;
        std::function<qint64(qint64 conta)> escreve;
        double natural;  // sign of the line outside account 1
        // When true, the entry carries the same sign as its line. When false it keeps the plain
        // amount: the repurchase in account 1 has an entry of 500.25 and a line of -500.25.
        bool entradaSinalizada;
        Entrada e;  // valor: the unsigned amount
        Linha l;
    } casos[] = {
        {"desconto na baixa",
         [&](qint64 c) { return LancaDescontoBaixa(tit, reais(12.34), docto, c, dia); },
         -12.34,
         true,
         {t, 17, 12.34, 1, QVariant(), docto, 0, dia},
         {t, 0, QString(""), 0, dia}},
        {"resumo da baixa",
         [&](qint64 c) {
             return LancaResumoBaixa({{tit, reais(1580)}}, hoje, c, obs, dia);
         },
         1580,
         true,
         {QVariant(), 25, 1580, 0, hoje, "AUTO", 0, dia},
         {t, 0, obs, 0, dia}},
        {"recompra",
         [&](qint64 c) { return LancaRecompra(tit, reais(500.25), venc, docto, c, dia); },
         500.25,
         false,
         {t, 25, 500.25, 0, venc, docto, 0, dia},
         {t, 0, QVariant(), 0, dia}},
    };
    for (const auto& c : casos) {
        for (const qint64 conta : {qint64(3), kContaFechamento}) {
            SCOPED_TRACE(std::string(c.nome) + (conta == 1 ? " conta 1" : " conta 3"));
            // The discount's natural -12.34 becomes 12.34 in account 1, and the summary's 1580
            // becomes -1580.
            const double linha = conta == 1 ? -c.natural : c.natural;
            Entrada e = c.e;
            e.conta = conta;
            e.valor = c.entradaSinalizada ? linha : c.e.valor;
            Linha l = c.l;
            l.conta = conta;
            l.valor = linha;
            qint64 id = 0;
            ASSERT_NO_THROW(id = c.escreve(conta));
            ASSERT_GT(id, 0);
            confere(id, e, l);
        }
    }
    // Three cases in two accounts make six pairs, so a posting that wrote an extra row would show
    // here.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 6);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM caixa_nova").toInt(), 6);
    // A summary of no settled title posts nothing: no R$ 0,00 pair naming no title.
    EXPECT_EQ(LancaResumoBaixa({}, hoje, 3, obs, dia), 0);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 6);
}

// The summary's entry is what its lines add up to, signed as they are in the account.
TEST_F(LancamentoBaixaTest, ResumoSomaAsPartes) {
    for (const qint64 conta : {qint64(3), kContaFechamento}) {
        SCOPED_TRACE(conta);
        const qint64 id = LancaResumoBaixa({{7, reais(1000.25)}, {8, reais(579.75)}, {9, reais(0.01)}},
                                           QDate(2026, 3, 10), conta, "x", QDate(2026, 3, 10));
        const double sinal = conta == kContaFechamento ? -1 : 1;
        EXPECT_DOUBLE_EQ(db::escalar(strConn(), "SELECT valor FROM entradas WHERE entrada_id = ?", {id}).toDouble(),
                         sinal * 1580.01);
        // Ordering by caixa_id also checks that the lines are inserted in the order the parts were
        // given.
        EXPECT_EQ(db::escalar(strConn(),
                              "SELECT GROUP_CONCAT(CONCAT(digitacao_id, ':', valor) ORDER BY caixa_id) "
                              "FROM caixa_nova WHERE entrada_id = ?",
                              {id})
                      .toString(),
                  conta == kContaFechamento ? "7:-1000.2500,8:-579.7500,9:-0.0100" : "7:1000.2500,8:579.7500,9:0.0100");
    }
}

TEST_F(LancamentoBaixaTest, RegistraCadaInsercaoDepoisDeGravada) {
    QStringList vistos;
    QList<QVariantList> valores;
    const qint64 id = LancaResumoBaixa({{5, reais(10)}}, QDate(2026, 3, 10), 2, "x", QDate(2026, 3, 10),
                                       [&](const QString& sql, const QVariantList& v) {
                                           // Keeps the first three words, enough to name the
                                           // statement and its table.
                                           vistos << sql.section(' ', 0, 2);
                                           valores << v;
                                           // Both rows already written by then: the entry before the line.
                                           EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 1);
                                       });
    EXPECT_EQ(vistos, QStringList({"INSERT INTO entradas", "INSERT INTO caixa_nova"}));
    ASSERT_EQ(valores.size(), 2);
    EXPECT_EQ(valores[1].value(0).toLongLong(), id) << "the line's first value is the entry key";
}

TEST_F(LancamentoBaixaTest, LinhaRecusadaDesfazAEntrada) {
    // The trigger lets the entry in and refuses its line, so the failure comes halfway through the
    // pair. An empty entradas afterwards shows that the entry was rolled back with it.
    x("CREATE TRIGGER recusa_linha BEFORE INSERT ON caixa_nova FOR EACH ROW "
      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'linha recusada'");
    EXPECT_THROW(LancaDescontoBaixa(5, reais(1), "A", 2, QDate(2026, 3, 10)), db::Erro);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 0);
}

TEST_F(LancamentoBaixaTest, ParDentroDaTransacaoDoChamador) {
    {
        // The postings must join this open transaction. If one committed its own pair, or issued a
        // new START TRANSACTION, which commits implicitly in MySQL, rows would survive the
        // rollback at the end of the block.
        db::Transacao t(strConn());
        LancaRecompra(7, reais(1), QDate(2026, 3, 1), "R", 2, QDate(2026, 3, 10));
        LancaRecompra(7, reais(2), QDate(2026, 3, 1), "R", 2, QDate(2026, 3, 10));
        // Not committed: the caller's rollback takes both pairs.
    }
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), 0);
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM caixa_nova").toInt(), 0);
}

TEST_F(LancamentoBaixaTest, TiposDeBaixaPorNome) {
    // The doubled quote stores `ABC d'x`, a name expected to sort ahead of the table's other rows.
    x("INSERT INTO tipo_baixa (tipo_baixa_id, tipo) VALUES (6, 'ABC d''x')");
    const QList<ItemLista> tipos = CarregaTiposBaixa(strConn());
    QSqlQuery q = db::executar(strConn(), "SELECT tipo_baixa_id, tipo FROM tipo_baixa");
    // Keyed by name, so two kinds sharing a name would collapse into one and the size check would
    // fail.
    QMap<QString, qint64> linhas;
    while (q.next()) linhas.insert(q.value(1).toString(), q.value(0).toLongLong());
    ASSERT_EQ(tipos.size(), linhas.size());
    ASSERT_FALSE(tipos.isEmpty());
    EXPECT_EQ(tipos.first().texto, QStringLiteral("ABC d'x"));
    EXPECT_EQ(tipos.first().dado, 6);
    for (int i = 0; i < tipos.size(); ++i) {
        // The -1 default makes a name that is not in the table fail instead of reading as id 0.
        EXPECT_EQ(linhas.value(tipos[i].texto, -1), tipos[i].dado) << tipos[i].texto.toStdString();
        if (i > 0) {
            EXPECT_LE(tipos[i - 1].texto.compare(tipos[i].texto, Qt::CaseInsensitive), 0);
        }
    }
}

}  // namespace
