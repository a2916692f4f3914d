// A client's adjustments without windows: history list, rows and total, the period,
// typed amounts, the prepared interest and storing in one transaction.
#include "acertos.h"

#include "acertos_teste.h"

#include <QSqlQuery>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

TEST(AcertosTest, ValorDigitado) {
    const struct {
        const char* texto;
        const char* mostrado;          // on leaving the amount field
        std::optional<qint64> valor;   // ten-thousandths; none: refused by "Incluir"
    } casos[] = {
        {"1234,5", "R$ 1.234,50", 12345000},
        {"-1,5", "-R$ 1,50", -15000},
        {"R$ 1.234,56", "R$ 1.234,56", 12345600},
        {"-R$ 0,50", "-R$ 0,50", -5000},
        {",5", "R$ 0,50", 5000},
        {"1,005", "R$ 1,01", 10050},    // the half cent goes away from zero when shown
        {"-1,005", "-R$ 1,01", -10050},
        {"", "", std::nullopt},
        {"   ", "   ", std::nullopt},
        {"abc", "abc", std::nullopt},   // no number: left as typed
        {"-", "-", std::nullopt},
        {"1,2,3", "1,2,3", std::nullopt},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        EXPECT_EQ(TextoValorAcerto(texto), QString::fromUtf8(c.mostrado));
        const auto v = ValorAcerto(texto);
        ASSERT_EQ(v.has_value(), c.valor.has_value());
        if (v) {
            EXPECT_EQ(v->dezmilesimos, *c.valor);
        }
    }
}

TEST(AcertosTest, TextoDoTotal) {
    const struct {
        qint64 dezmilesimos;
        const char* texto;
    } casos[] = {
        {0, "Total: R$ 0,00"},
        {1302500, "Total: R$ 130,25"},
        {-12345000, "Total: -R$ 1.234,50"},
        {50, "Total: R$ 0,01"},      // 0,005
        {-50, "Total: -R$ 0,01"},
        {49, "Total: R$ 0,00"},      // 0,0049
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TextoTotal(Moeda{c.dezmilesimos}), QString::fromUtf8(c.texto));
    }
}

class AcertosBancoTest : public AcertosBanco {
protected:
    void SetUp() override {
        AcertosBanco::SetUp();
        if (HasFatalFailure()) return;
        executa("DELETE FROM historico WHERE historico_id >= 200");
        executa("DELETE FROM historico_cat WHERE historico_cat_id >= 7");
    }
};

TEST_F(AcertosBancoTest, HistoricosOferecidos) {
    executa("INSERT INTO historico_cat (historico_cat_id, categoria) VALUES (7, 'ÁREA'), (8, 'avulsos')");
    executa("INSERT INTO historico (historico_id, historico_cat_id, historico) VALUES "
            "(200, 1, 'XY'), (201, 1, 'XYZ'), (202, 7, 'TESTE'), (203, 8, 'ZETA'), (204, 99, 'SEM CATEGORIA')");
    const QList<HistoricoAcerto> lista = CarregaHistoricos(strConn());
    QStringList textos;
    QHash<qint64, QString> porId;
    for (const HistoricoAcerto& h : lista) {
        textos << h.texto;
        porId.insert(h.historico_id, h.texto);
    }
    // Category, " - ", name; a missing category leaves the separator alone.
    EXPECT_EQ(porId.value(kHistoricoMora), "OPERACIONAL - JUROS DE MORA");
    EXPECT_EQ(porId.value(201), "OPERACIONAL - XYZ");
    EXPECT_EQ(porId.value(204), " - SEM CATEGORIA");
    // Two characters or fewer are not offered.
    EXPECT_FALSE(porId.contains(200));
    EXPECT_EQ(lista.size(), valor("SELECT COUNT(*) FROM historico WHERE LENGTH(historico) > 2").toLongLong());
    // Alphabetical whatever the case or accent: "ÁREA" and "avulsos" before "DESPESAS".
    ASSERT_GE(textos.size(), 4);
    EXPECT_EQ(textos.mid(0, 4), (QStringList{" - SEM CATEGORIA", "ÁREA - TESTE", "avulsos - ZETA",
                                             "DESPESAS ADMINISTRATIVAS - DESPESA 2.3.1"}));
    EXPECT_EQ(textos.last(), "OUTRAS DESPESAS - REEMBOLSOS");
    const qsizetype juros = textos.indexOf("OPERACIONAL - JUROS DE MORA");
    ASSERT_GT(juros, 0);
    EXPECT_EQ(textos[juros - 1], "OPERACIONAL - INTERZIZUZEDAV");

    EXPECT_EQ(TextoHistorico(strConn(), 15), "OPERACIONAL - ACERTO DE OPERAÇÃO");
    EXPECT_EQ(TextoHistorico(strConn(), 200), "OPERACIONAL - XY");
    EXPECT_EQ(TextoHistorico(strConn(), 9999), std::nullopt);
}

TEST_F(AcertosBancoTest, LinhasETotalDoCliente) {
    const qint64 a = acerto(kBeta, 13, 150.5, QDate(2026, 3, 1), "Juros");
    acerto(kJoao, 13, 999, QDate(2026, 3, 2));
    acerto(kBeta, 9999, 1000, QDate(2026, 3, 3));  // its history no longer exists
    const qint64 b = acerto(kBeta, 15, -20.25, QDate(2026, 3, 5), "Cópia d'Ávila");
    const qint64 c = acerto(kGrande, 17, 0.0049, QDate());

    const struct {
        qint64 cli;
        QList<qint64> ids;
        const char* total;
    } casos[] = {
        {kBeta, {b, a}, "Total: R$ 130,25"},
        {kGrande, {c}, "Total: R$ 0,00"},
        {1, {}, "Total: R$ 0,00"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.cli);
        const QList<LinhaAcerto> linhas = CarregaLinhasAcertos(strConn(), caso.cli);
        QList<qint64> ids;
        for (const LinhaAcerto& l : linhas) ids << l.acertos_id;
        EXPECT_EQ(ids, caso.ids);
        EXPECT_EQ(TextoTotal(TotalAcertos(linhas)), QString::fromUtf8(caso.total));
    }
    const QList<LinhaAcerto> beta = CarregaLinhasAcertos(strConn(), kBeta);
    ASSERT_EQ(beta.size(), 2);
    EXPECT_EQ(beta[0].valor, Moeda{-202500});
    EXPECT_EQ(beta[0].historico, "ACERTO DE OPERAÇÃO");
    EXPECT_EQ(beta[0].data_lanc, QDate(2026, 3, 5));
    EXPECT_EQ(beta[0].observacoes, "Cópia d'Ávila");
    EXPECT_EQ(beta[1].valor, Moeda{1505000});
    EXPECT_EQ(beta[1].historico, "JUROS DE MORA");
    EXPECT_FALSE(CarregaLinhasAcertos(strConn(), kGrande)[0].data_lanc.isValid());

    EXPECT_EQ(NomeCliente(strConn(), kBeta), kNomeBeta);
    EXPECT_EQ(NomeCliente(strConn(), kGrande), kNomeGrande);
    EXPECT_EQ(NomeCliente(strConn(), 777), QString());
}

TEST_F(AcertosBancoTest, PeriodoIncluiOsDoisLimites) {
    const qint64 a = acerto(kBeta, 13, 10, QDate(2026, 3, 2));
    const qint64 b = acerto(kBeta, 13, 20, QDate(2026, 3, 4));
    const qint64 c = acerto(kBeta, 13, 40, QDate(2026, 3, 6));
    acerto(kJoao, 13, 80, QDate(2026, 3, 4));
    const struct {
        const char* nome;
        QDate inicio, fim;
        QList<qint64> ids;
    } casos[] = {
        {"um dia", QDate(2026, 3, 4), QDate(2026, 3, 4), {b}},
        {"limites nas datas", QDate(2026, 3, 2), QDate(2026, 3, 6), {c, b, a}},
        {"sem linhas", QDate(2026, 3, 7), QDate(2026, 3, 9), {}},
        {"fim antes do início", QDate(2026, 3, 6), QDate(2026, 3, 2), {}},
        {"início sem data", QDate(), QDate(2026, 3, 6), {}},
        {"fim sem data", QDate(2026, 3, 2), QDate(), {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        QList<qint64> ids;
        for (const LinhaAcerto& l : CarregaLinhasAcertos(strConn(), kBeta, PeriodoAcertos{caso.inicio, caso.fim}))
            ids << l.acertos_id;
        EXPECT_EQ(ids, caso.ids);
    }
}

TEST_F(AcertosBancoTest, MoraAteADataDoServidor) {
    // Due ten days before the server's date: 1000 × 3 / 100 / 30 × 10 = 10.
    const qint64 id = titulo("NF-77", 1000, 3, servidor().addDays(-10));
    const qint64 semTaxa = titulo("NF-78", 1000, QVariant(), servidor().addDays(-10));
    const auto a = PreparaAcertoMora(strConn(), id);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->valor, "R$ 10,00");
    EXPECT_EQ(a->observacoes, "(AUTO) Mora ref título: NF-77");
    const auto b = PreparaAcertoMora(strConn(), semTaxa);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->valor, QString());
    EXPECT_EQ(b->observacoes, "(AUTO) Mora ref título: NF-78");
    EXPECT_EQ(PreparaAcertoMora(strConn(), id + 100), std::nullopt);
}

TEST_F(AcertosBancoTest, JurosDaProrrogacao) {
    const struct {
        const char* nome;
        double valor;
        double mora;
        const char* antiga;
        const char* nova;
        const char* esperado;
    } casos[] = {
        // 1000 × 3 / 100 / 30 × 10 days
        {"dez dias", 1000, 3, "10/05/2010", "20/05/2010", "R$ 10,00"},
        // 30 × 2,5 / 100 / 30 × 1 = 0,025: the half cent goes up
        {"meio centavo", 30, 2.5, "01/03/2026", "02/03/2026", "R$ 0,03"},
        {"meio centavo para trás", 30, 2.5, "02/03/2026", "01/03/2026", "-R$ 0,03"},
        // 12.345,67 × 1,5 / 100 / 30 × 31 = 191,357885
        {"um mês", 12345.67, 1.5, "31/01/2026", "03/03/2026", "R$ 191,36"},
        {"data que não é data", 1000, 3, "10/05/2010", "31/02/2010", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 id = titulo("DOC-1", c.valor, c.mora, QDate(2010, 5, 10));
        const auto a = PreparaAcertoProrrogacao(strConn(), id, QString::fromLatin1(c.antiga), QString::fromLatin1(c.nova));
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->valor, QString::fromUtf8(c.esperado));
        EXPECT_EQ(a->observacoes, "(AUTO) Ref Prorrogação título: DOC-1");
    }
    EXPECT_EQ(PreparaAcertoProrrogacao(strConn(), 9999, "10/05/2010", "20/05/2010"), std::nullopt);
}

TEST_F(AcertosBancoTest, GravaTudoNumaTransacao) {
    const qint64 antigo = acerto(kBeta, 13, 5, QDate(2026, 3, 1));
    const QList<qint64> ids =
        LancaAcertosDigitados(kGrande,
                     {{Moeda{-125000}, 15, QStringLiteral("Devolução d'Ávila; DROP TABLE acertos; --")},
                      {Moeda{1000000}, 13, QString()}});
    ASSERT_EQ(ids.size(), 2);
    EXPECT_GT(ids[0], antigo);
    EXPECT_GT(ids[1], ids[0]);
    QSqlQuery q = db::executar(strConn(),
                               "SELECT acertos_id, cli_id, historico_id, valor, data_lanc, observacoes, operacao_id "
                               "FROM acertos WHERE acertos_id > ? ORDER BY acertos_id",
                               {antigo});
    const struct {
        qint64 historico;
        double valor;
        const char* obs;
    } esperados[] = {{15, -12.5, "Devolução d'Ávila; DROP TABLE acertos; --"}, {13, 100, ""}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toLongLong(), ids[i]);
        EXPECT_EQ(q.value(1).toLongLong(), kGrande);
        EXPECT_EQ(q.value(2).toLongLong(), esperados[i].historico);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), esperados[i].valor);
        EXPECT_EQ(q.value(4).toDate(), servidor());
        EXPECT_EQ(q.value(5).toString(), QString::fromUtf8(esperados[i].obs));
        EXPECT_TRUE(q.value(6).isNull());
    }
    EXPECT_FALSE(q.next());

    // The second row does not fit the column: the first is not kept either.
    const qint64 antes = conta();
    EXPECT_THROW(LancaAcertosDigitados(kBeta, {{Moeda{10000}, 13, QStringLiteral("ok")},
                                                 {Moeda{100000000000LL * Moeda::kEscala}, 13, QString()}}),
                 db::Erro);
    EXPECT_EQ(conta(), antes);
    EXPECT_TRUE(LancaAcertosDigitados(kBeta, {}).isEmpty());
    EXPECT_EQ(conta(), antes);
}

}  // namespace
