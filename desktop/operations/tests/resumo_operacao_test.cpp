// The operation summary without its window: loading an open or closed operation, the
// pricing of its stored titles, its agreement with the worksheet, and reopening.
#include "resumo_operacao.h"

#include "gera_operacao.h"
#include "operacao_teste.h"

#include <QMap>
#include <cmath>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Expected amounts are rounded to cents at the same points of the calculation as the shown
// figures. They are compared as exact text, so rounding only at the end could leave them a cent
// apart.
double r2(double v) { return Arredondar(v, 2); }

// Each test describes an operation in an `Operacao`, `grava` writes it straight into the tables,
// `carrega` opens a new summary on it, and `le` turns a shown text back into a number for the
// recomputed expectations.
class ResumoOperacaoTest : public OperacaoBanco {
protected:
    // The defaults describe an open operation with no titles. Some tests fill this struct by
    // position (base, worksheet, titles, state, figures), so reordering the fields would change
    // what those tests mean.
    struct Operacao {
        QDate base = baseOperacao();
        QMap<QString, QVariant> planilha;       // columns of planilhas over the defaults
        QList<std::pair<int, double>> titulos;  // days after the base date, value
        int situacao = 0;
        QMap<QString, QVariant> operacao;       // figures of a closed operation
    };

    // Writes the operation, its worksheet and its titles; gives its number.
    qint64 grava(const Operacao& o, qint64 id = 300) {
        // The worksheet's own date stays at `baseOperacao()` even when `o.base` differs. The
        // operation row and the titles' due dates follow `o.base`.
        QMap<QString, QVariant> p = {
            {"cli_id", kClienteBeta}, {"data_2", baseOperacao()}, {"fator", 3},   {"F_float", 0},
            {"adval_px", 0.5},        {"desp_doc", 10},           {"despesas", 10}, {"af", 0},
            {"custodia", 0},          {"subtot_serv", 0},         {"subtot_reemb", 0}, {"tot_rec", 0},
            {"desp_check", 0},        {"desp_transp", 0},         {"desp_outras", 0},
        };
        // An entry with a default's name replaces it and a new name adds a column: {"fator", 2.35}
        // takes the place of 3, while {"prazo", 41.25} joins the insert.
        for (auto it = o.planilha.cbegin(); it != o.planilha.cend(); ++it) p[it.key()] = it.value();
        // `keys()` and `values()` of a QMap both come in ascending key order, so the nth
        // placeholder receives the value of the nth column.
        db::executar(strConn(), insercao("planilhas", p.keys()), p.values());
        // Read before the operation is inserted, because that row needs the worksheet's number as
        // its `planilha_id`.
        const qint64 planilha = db::ultimoId(strConn());
        QMap<QString, QVariant> op = {{"operacao_id", id},       {"cli_id", kClienteBeta}, {"data_2", o.base},
                                      {"planilha_id", planilha}, {"situacao", o.situacao}};
        // Applied last, so a test can override even the columns set just above.
        for (auto it = o.operacao.cbegin(); it != o.operacao.cend(); ++it) op[it.key()] = it.value();
        db::executar(strConn(), insercao("operacao", op.keys()), op.values());
        for (const auto& [dias, v] : o.titulos) titulo(id, o.base.addDays(dias), v);
        return id;
    }
    // Gives for example "INSERT INTO operacao (cli_id, data_2) VALUES (?, ?)". Table and column
    // names go into the text as they are; only the values are bound.
    static QString insercao(const QString& tabela, const QStringList& colunas) {
        QStringList marcas;
        for (int i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
        return QStringLiteral("INSERT INTO ") + tabela + QStringLiteral(" (") + colunas.join(QStringLiteral(", ")) +
               QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    // Loads a fresh summary on the operation.
    std::unique_ptr<ResumoOperacao> carrega(qint64 id) {
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void. After a
        // failed load the caller still receives the summary and goes on.
        auto r = std::make_unique<ResumoOperacao>();
        EXPECT_TRUE(r->CarregaPlanilha(id));
        return r;
    }
    // The number is only as precise as the text shown, so what is recomputed from it starts from
    // the displayed figures and not from the pricing's internal ones.
    static double le(const ResumoOperacao& r, const QString& campo) { return ConverteNumero(r.modelo().texto(campo)); }
};

TEST_F(ResumoOperacaoTest, CarregaOperacaoAberta) {
    using namespace campo;
    Operacao o;
    // The stored totals need not match what the titles would price to; they only have to reach
    // their own fields. The expenses do add up: 10 + 5.5 + 7 + 5 = 27.5.
    o.planilha = {{"fator", 2.35}, {"F_float", 1.5}, {"temp_adic", 1}, {"prazo", 41.25}, {"custodia", 150.4},
                  {"adval_px", 0.75}, {"af", 3}, {"feriados", 2}, {"float_prorata", 1}, {"dias_comp", 1},
                  {"adval_prorata", 0}, {"despesas", 27.5}, {"desp_doc", 10}, {"desp_transp", 5.5},
                  {"desp_check", 7}, {"desp_outras", 5}, {"subtot_reemb", 25}, {"subtot_serv", 40}, {"tot_rec", 300},
                  {"liquido", 9123.45}, {"bruto", 10000}, {"fm", 3.1394}, {"pmc", 38.5}};
    o.titulos = {{30, 4000}, {45, 6000}};
    const qint64 id = grava(o);
    const qint64 planilha = valor("SELECT planilha_id FROM operacao WHERE operacao_id = ?", {id}).toLongLong();
    // Four detail rows against two stored titles, so the "4" expected in `txplanqtd` cannot be a
    // count of the titles.
    for (int s = 1; s <= 4; ++s)
        db::executar(strConn(), "INSERT INTO planilha_detalhada (planilha_id, sequecial) VALUES (?, ?)", {planilha, s});

    const auto r = carrega(id);
    const PlanilhaModelo& m = r->modelo();
    EXPECT_TRUE(r->aberta());
    EXPECT_EQ(r->legenda(), "Resumo da Operação 300");
    EXPECT_EQ(m.texto(lboperacao_id), "300");
    EXPECT_EQ(r->nomeCliente(), kNomeBeta);
    EXPECT_EQ(r->cliente(), kClienteBeta);
    // Loading also leaves the operation and worksheet numbers in these two, which are read here
    // without going through the summary.
    EXPECT_EQ(IDR_OPERACAO, 300);
    EXPECT_EQ(IDR_PLANILHA, planilha);
    EXPECT_EQ(r->AfPlanilha(), std::optional<qint16>(3));
    const struct {
        QString campo;
        QString texto;
    } campos[] = {
        {txData_2, texto(baseOperacao())}, {txFator, "2,35"},  {txF_float, "1,5"},   {txaf, "3"},
        {txferiados, "2"},                 {txadval_px, "0,75"}, {txCustodia, MostraValor(150.4)},
        {txDespesas, MostraValor(27.5)},   {txdesp_doc, MostraValor(10)}, {txdesp_transp, MostraValor(5.5)},
        {txdesp_check, MostraValor(7)},    {txdesp_outras, MostraValor(5)}, {txSubtot_reemb, MostraValor(25)},
        {txSubtot_serv, MostraValor(40)},  {tx_rec, MostraValor(300)}, {txplanliquido, MostraValor(9123.45)},
        {txplanbruto, MostraValor(10000)}, {txplanfm, "3,1394"}, {txplanpmc, "38,5"}, {txplanqtd, "4"},
    };
    for (const auto& c : campos) EXPECT_EQ(m.texto(c.campo), c.texto) << c.campo.toStdString();
    for (const QString& c : {cktemp_adic, ckfloat_prorata, ck_fds}) EXPECT_TRUE(m.marcado(c)) << c.toStdString();
    EXPECT_FALSE(m.marcado(ckadval_prorata));
    // The `dias_comp` column was stored as 1, yet it ticks `ck_fds`, the weekend float box;
    // `ckdias_comp` stays clear despite its name.
    EXPECT_FALSE(m.marcado(ckdias_comp));
    // Priced from the stored titles: the total of their values, not the worksheet's.
    EXPECT_EQ(m.texto(txbruto), MostraValor(10000));
    // Custody comes off the titles' total: 10000 - 150.40 = 9849.60.
    EXPECT_EQ(m.texto(txtotal_faturado), MostraValor(10000 - 150.4));
    // A red net value is how the summary shows that pricing failed, so this checks that it ran to
    // the end.
    EXPECT_FALSE(m.vermelho(tx_liquido));

    // Typing in A.F. changes nothing: the pricing keeps the additional time loaded.
    const QString prazo = m.texto(txPrazo);
    r->modelo().definirTexto(txaf, "9");
    r->CalculaPlanilha();
    EXPECT_EQ(m.texto(txPrazo), prazo);
}

TEST_F(ResumoOperacaoTest, CarregaOperacaoFechada) {
    using namespace campo;
    Operacao o;
    o.situacao = 1;
    o.titulos = {{30, 10000}};
    // The five taxes that open pricing adds up give 2.74 + 12.64 + 2.50 + 11.82 + 36.56 = 66.26.
    // The stored 68.26 also holds CSLL 1.10 and IRPF 0.90, so showing it proves the subtotal was
    // read and not recomputed.
    o.operacao = {{"pis", 2.74},       {"cofins", 12.64}, {"issqn", 2.5},   {"csll", 1.1},    {"irpf", 0.9},
                  {"subtot_iof", 11.82}, {"cpmf", 36.56}, {"subtot_impostos", 68.26}, {"des", 304.39},
                  {"liquido", 9569.35}, {"pmc", 30},     {"fator_real", 3.1394}, {"adval", 50}, {"bruto", 10000},
                  {"retido", 12.5}};
    const qint64 id = grava(o);
    const auto r = carrega(id);
    const PlanilhaModelo& m = r->modelo();
    EXPECT_FALSE(r->aberta());
    const struct {
        QString campo;
        QString texto;
    } campos[] = {
        {txPis, "R$ 2,74"},        {txCofins, "R$ 12,64"},   {txIss, "R$ 2,50"},     {txCsll, "R$ 1,10"},
        {txIrpf, "R$ 0,90"},       {txsubtot_iof, "R$ 11,82"}, {txCpmf, "R$ 36,56"}, {txsubtot_impostos, "R$ 68,26"},
        {txDes, "R$ 304,39"},      {tx_liquido, "R$ 9.569,35"}, {txpmc, "30"},       {txfm, "3,1394"},
        {txAdv, "R$ 50,00"},       {txbruto, "R$ 10.000,00"}, {tx_retido, "R$ 12,50"},
        // "Vl.Titulos:" shows the stored net value.
        {txtotal_faturado, "R$ 9.569,35"},
    };
    for (const auto& c : campos) EXPECT_EQ(m.texto(c.campo), c.texto) << c.campo.toStdString();
    // Not priced: the effective rate stays unwritten, and pricing on demand does nothing.
    EXPECT_EQ(m.texto(txEfet), QString());
    // The counter is compared as well as the text, because a pricing run that arrived at the same
    // net value would otherwise go unnoticed.
    const int passes = m.passesExecutados();
    r->CalculaPlanilha();
    EXPECT_EQ(m.passesExecutados(), passes);
    EXPECT_EQ(m.texto(tx_liquido), "R$ 9.569,35");
}

TEST_F(ResumoOperacaoTest, SemPlanilhaOuSemOperacao) {
    using namespace campo;
    Operacao com;
    com.titulos = {{30, 10000}};
    const qint64 primeira = grava(com, 301);
    // Filled by position: base date 4 May 2026, no overrides, no titles, state 1 (closed).
    const qint64 sem = grava(Operacao{QDate(2026, 5, 4), {}, {}, 1, {}}, 302);
    // `grava` links a worksheet to the operation it writes, so the link is cut afterwards; 0 here
    // means no worksheet.
    db::executar(strConn(), "UPDATE operacao SET planilha_id = 0 WHERE operacao_id = ?", {sem});

    // One summary is used for the three loads on purpose: what the first operation left in the
    // fields is what the later checks look for.
    ResumoOperacao r;
    ASSERT_TRUE(r.CarregaPlanilha(primeira));
    const QString fator = r.modelo().texto(txFator);
    const QString liquido = r.modelo().texto(tx_liquido);
    ASSERT_TRUE(r.CarregaPlanilha(sem));
    // Only the number, the base date and the state change.
    EXPECT_EQ(r.modelo().texto(lboperacao_id), "302");
    EXPECT_EQ(r.modelo().texto(txData_2), "04/05/2026");
    EXPECT_FALSE(r.aberta());
    EXPECT_EQ(r.modelo().texto(txFator), fator);
    EXPECT_EQ(r.modelo().texto(tx_liquido), liquido);

    // An unknown number makes the load return false and leaves the operation already shown in
    // place.
    EXPECT_FALSE(r.CarregaPlanilha(999));
    EXPECT_EQ(r.modelo().texto(lboperacao_id), "302");
}

// Term of one title: the days to its due date, the float, the additional time and what
// the weekend and holiday float add.
TEST_F(ResumoOperacaoTest, FloatDeFimDeSemanaEFeriado) {
    // Both dates are Mondays. Seven days after 13 April is Monday the 20th, and a float of 1 then
    // lands on 21 April, a national holiday in Brazil.
    const QDate segunda(2026, 3, 2), segundaAbril(2026, 4, 13);
    const struct {
        const char* nome;
        QDate base;
        int dias;
        double flt;
        bool fds, tempo;
        int af, acrescimo;
    } casos[] = {
        {"quinta com float 2 cai no sábado", segunda, 3, 2, true, false, 0, 3},
        {"sexta com float 2 cai no domingo", segunda, 4, 2, true, false, 0, 2},
        {"sábado com float 0", segunda, 5, 0, true, false, 0, 2},
        {"tempo adicional 5, float 1, sexta", segunda, 4, 1, true, true, 5, 2},
        {"dia útil não muda", segunda, 2, 1, true, false, 0, 0},
        {"fim no feriado", segundaAbril, 7, 1, true, false, 0, 1},
        {"feriado sem float de fim de semana", segundaAbril, 7, 1, false, false, 0, 0},
        {"sábado sem float de fim de semana", segunda, 5, 0, false, false, 0, 0},
    };
    // Rows of earlier cases stay in the tables while the loop runs, so each case takes a number of
    // its own.
    qint64 id = 310;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Operacao o;
        o.base = c.base;
        o.planilha = {{"F_float", c.flt}, {"dias_comp", c.fds ? 1 : 0}, {"temp_adic", c.tempo ? 1 : 0}, {"af", c.af}};
        o.titulos = {{c.dias, 1000}};
        const auto r = carrega(grava(o, id++));
        // Failed pricing would make the comparisons below meaningless, so this ends the whole test
        // and not just the case; the trace gives the case's name.
        ASSERT_FALSE(r->modelo().vermelho(campo::tx_liquido));
        EXPECT_DOUBLE_EQ(le(*r, campo::txPrazo), c.dias + c.flt + c.af + c.acrescimo);
        // The average term counts only the days to the due date; float, additional time and
        // weekend days enter `txPrazo` alone.
        EXPECT_DOUBLE_EQ(le(*r, campo::txpmc), c.dias);
    }
}

// Pro rata charging starts only when the term has more than 30 whole days, and the fraction of a
// day is dropped: 30.9 keeps the flat percentage, 31.2 is charged as 31 days.
TEST_F(ResumoOperacaoTest, AdValoremProRata) {
    const struct {
        const char* nome;
        double flt;
        bool proRata;
        int diasCobrados;  // 0: the flat percentage
    } casos[] = {
        {"30,9 dias: percentual", 0.9, true, 0},
        {"31,2 dias: 31 dias", 1.2, true, 31},
        {"31,2 dias sem pró rata", 1.2, false, 0},
    };
    qint64 id = 330;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Operacao o;
        o.planilha = {{"F_float", c.flt}, {"adval_prorata", c.proRata ? 1 : 0}};
        o.titulos = {{30, 10000}};
        const auto r = carrega(grava(o, id++));
        EXPECT_DOUBLE_EQ(le(*r, campo::txPrazo), 30 + c.flt);
        const double v = le(*r, campo::txtotal_faturado);
        // The daily rate is rounded to six decimals before it is multiplied: 0.5 / 100 / 30
        // becomes 0.000167, and 0.000167 x 10000 x 31 = 51.77, where the unrounded rate would give
        // 51.67. The flat charge is 50.00.
        const double esperado =
            c.diasCobrados ? r2(Arredondar(0.5 / 100 / 30, 6) * v * c.diasCobrados) : r2(0.5 / 100 * v);
        EXPECT_EQ(r->modelo().texto(campo::txAdv), MostraValor(esperado));
    }
}

// Steps from the net before taxes to the final net, recomputed from the figures shown:
// the IOF base loses the ad valorem a second time, and PIS and COFINS are taken twice,
// the first pass only widening the base of the second.
TEST_F(ResumoOperacaoTest, IofEPisCofinsEmDuasPassadas) {
    using namespace campo;
    const struct {
        const char* nome;
        QMap<QString, QVariant> planilha;
        QList<std::pair<int, double>> titulos;
    } casos[] = {
        {"exemplo", {}, {{30, 10000}}},
        {"serviços, recompra e acertos",
         {{"subtot_serv", 40}, {"tot_rec", 300}, {"subtot_reemb", 25}, {"custodia", 150}},
         {{30, 1234.56}, {45, 15000}, {73, 6789.01}}},
        {"ad valorem alto", {{"adval_px", 4.75}, {"F_float", 2}}, {{38, 900}, {66, 100}}},
    };
    qint64 id = 340;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Operacao o;
        o.planilha = c.planilha;
        o.titulos = c.titulos;
        const auto r = carrega(grava(o, id++));
        ASSERT_FALSE(r->modelo().vermelho(tx_liquido));
        const ResumoOperacao& s = *r;
        const double v = le(s, txtotal_faturado), des = le(s, txDes), av = le(s, txAdv), iss = le(s, txIss);
        // With the worked example's figures: 10000 - 10 - 2.50 - 304.39 - 50 = 9633.11. Taking the
        // ad valorem off again gives an IOF base of 9583.11.
        const double liq13 = r2(v - le(s, txDespesas) - le(s, txSubtot_serv) - le(s, tx_retido)) - iss - des - av -
                             le(s, tx_rec);
        const double baseIof = r2(liq13 - av);
        // The daily rate is rounded to five decimals first; rounding only the final amount could
        // give another cent.
        const double iof = r2(Arredondar(TaxasPadrao.iof_pj / 365, 5) * le(s, txpmc) * baseIof / 100);
        EXPECT_EQ(s.modelo().texto(txsubtot_iof), MostraValor(iof));
        // Taking the ad valorem once only would give another amount here.
        EXPECT_NE(r2(Arredondar(TaxasPadrao.iof_pj / 365, 5) * le(s, txpmc) * r2(liq13) / 100), iof);

        const double liq14 = liq13 - iof;
        const double cpmf = r2(Arredondar(liq14, 4) * TaxasPadrao.cpmf / 100);
        EXPECT_EQ(s.modelo().texto(txCpmf), MostraValor(cpmf));
        const double n0 = r2(liq14 - cpmf);
        // The base is what has been deducted so far, leaving out the IOF. In the worked example
        // `n0` is 9584.73, so it is 10000 - 9584.73 - 11.82 = 403.45. This pass uses the rates
        // raised by 0.39.
        const double pis1 = r2((v - n0 - iof) * (TaxasPadrao.pis + 0.39) / 100);
        const double n1 = n0 - pis1;
        const double cofins1 = r2((v - n1 - iof) * (TaxasPadrao.cofins + 0.39) / 100);
        // Both final taxes share this base, while in the first pass COFINS already counted the
        // first PIS. `pis1` and `cofins1` serve only to reach it; the net value below starts again
        // from `n0`.
        const double b2 = v - (n1 - cofins1) - iof;
        const double pis = r2(b2 * TaxasPadrao.pis / 100), cofins = r2(b2 * TaxasPadrao.cofins / 100);
        EXPECT_EQ(s.modelo().texto(txPis), MostraValor(pis));
        EXPECT_EQ(s.modelo().texto(txCofins), MostraValor(cofins));
        EXPECT_EQ(s.modelo().texto(txsubtot_impostos), MostraValor(pis + cofins + iss + iof + cpmf));
        // The adjustments come off last, after the taxes, so they alter no tax base.
        EXPECT_EQ(s.modelo().texto(tx_liquido), MostraValor(r2(n0 - pis - cofins - le(s, txSubtot_reemb))));
    }
}

// The real factor: in per cent when its text begins with "0", as it is otherwise; six
// characters at most.
TEST_F(ResumoOperacaoTest, FatorRealPeloTexto) {
    using namespace campo;
    const struct {
        const char* nome;
        double fator;
        // Whether the factor is multiplied by 100 depends on the first character of its text. A
        // negative fraction begins with "-" and not "0", so it is left as a fraction.
        bool escalado;
    } casos[] = {
        {"fração vira percentual", 3, true},
        {"um ou mais fica como está", 60, false},
        {"negativo fica em fração", -2, false},
    };
    qint64 id = 350;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Operacao o;
        o.planilha = {{"fator", c.fator}};
        o.titulos = {{30, 10000}, {47, 2500}};
        const auto r = carrega(grava(o, id++));
        ASSERT_FALSE(r->modelo().vermelho(tx_liquido));
        const double d = le(*r, txDes), v = le(*r, txtotal_faturado);
        // The discount over the net gives the rate of the average term, whose root gives a daily
        // rate, then compounded over 30 days. With 304.39 on 10000 at 30 days: 304.39 / 9695.61 =
        // 0.0313946.
        double m = std::pow(std::pow(1 + d / (v - d), 1 / le(*r, txpmc)), 30) - 1;
        EXPECT_EQ(TextoNumero(m).startsWith(u'0'), c.escalado);
        if (c.escalado) m *= 100;
        // The text is cut, not rounded: 3.13946 shows as "3,1394". For a negative factor the sign
        // takes one of the six places.
        EXPECT_EQ(r->modelo().texto(txfm), TextoNumero(m).left(6));
        EXPECT_LE(r->modelo().texto(txfm).size(), 6);
    }
}

TEST_F(ResumoOperacaoTest, FalhaMostraZeroEmVermelho) {
    using namespace campo;
    const struct {
        const char* nome;
        QMap<QString, QVariant> planilha;
        QList<std::pair<int, double>> titulos;
        bool descontoEscrito;  // a step before the failure has run
    } casos[] = {
        {"float vazio", {{"F_float", QVariant(QMetaType(QMetaType::Double))}}, {{30, 1000}}, false},
        {"títulos no dia base: prazo real zero", {}, {{0, 1000}, {0, 500}}, true},
        {"títulos que somam zero", {}, {{30, 0}}, false},
        {"fator vazio", {{"fator", QVariant(QMetaType(QMetaType::Double))}}, {{30, 1000}}, false},
    };
    qint64 id = 360;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Operacao o;
        o.planilha = c.planilha;
        o.titulos = c.titulos;
        const auto r = carrega(grava(o, id++));
        EXPECT_EQ(r->modelo().texto(tx_liquido), "R$ 0,00");
        EXPECT_TRUE(r->modelo().vermelho(tx_liquido));
        // Each case loads a new summary, so an empty discount field means that pricing stopped
        // before writing it.
        EXPECT_EQ(r->modelo().texto(txDes).isEmpty(), !c.descontoEscrito);
    }
    // Without titles only the adjustments come off: an empty net field fails.
    Operacao sem;
    const auto r = carrega(grava(sem, id++));
    EXPECT_EQ(r->modelo().texto(txtotal_faturado), "0");
    EXPECT_TRUE(r->modelo().vermelho(tx_liquido));
    // With a net value in place the adjustments come off it.
    r->modelo().definirTexto(tx_liquido, "R$ 1.000,00");
    // The adjustments are taken from the field, since the stored subtotal is 0: 1000 - 100 = 900.
    // This differs from A.F., where typing has no effect.
    r->modelo().definirTexto(txSubtot_reemb, "R$ 100,00");
    r->CalculaPlanilha();
    EXPECT_EQ(r->modelo().texto(tx_liquido), "R$ 900,00");
    // Success also clears the red left by the failed pricing at load time.
    EXPECT_FALSE(r->modelo().vermelho(tx_liquido));
}

// F12 on the worked example, then the same title entered: the summary shows what the
// worksheet showed, to the cent, and the worked example's figures.
TEST_F(ResumoOperacaoTest, ConcordaComAPlanilhaNoExemploResolvido) {
    using namespace campo;
    PlanilhaModelo planilha;
    preencherExemplo(planilha);
    planilha.definirTexto(txData_2, texto(baseOperacao()));
    // The due date must match that of the title entered below, or the two sides would price
    // different terms.
    planilha.vg1().definirCelula(1, coluna::venc, texto(baseOperacao().addDays(30)));
    const ResultadoGeracao g = GeraOperacao(planilha, false);
    ASSERT_EQ(g.situacao, SituacaoGeracao::Gerada);
    // The summary prices from stored titles, so the worksheet's line has to be entered as a title
    // before the two can be compared.
    titulo(g.operacaoId, baseOperacao().addDays(30), 10000);

    const auto r = carrega(g.operacaoId);
    const PlanilhaModelo& s = r->modelo();
    // Pairs are needed because some names differ between the two only in the case of a letter, as
    // in `txBruto` and `txbruto`, and those are separate fields.
    const QList<std::pair<QString, QString>> comuns = {
        {txPrazo, txPrazo}, {txpmc, txpmc}, {txBruto, txbruto}, {txcustodia, txCustodia},
        {txtotal_faturado, txtotal_faturado}, {txDes, txDes}, {txAdv, txAdv}, {txIss, txIss},
        {txDespesas, txDespesas}, {txsubtot_iof, txsubtot_iof}, {txCpmf, txCpmf}, {txPis, txPis},
        {txCofins, txCofins}, {txsubtot_impostos, txsubtot_impostos}, {txfm, txfm}, {txEfet, txEfet},
        {tx_liquido, tx_liquido},
    };
    for (const auto& [daPlanilha, doResumo] : comuns)
        EXPECT_EQ(s.texto(doResumo), planilha.texto(daPlanilha)) << doResumo.toStdString();
    // Fixed amounts catch a change that moves both calculations alike, which the comparison above
    // would let through. The net follows from them: 10000 - 10 - 50 - 2.50 - 304.39 - 11.82 -
    // 36.56 - 2.74 - 12.64 = 9569.35.
    const struct {
        QString campo;
        const char* texto;
    } exemplo[] = {
        {txAdv, "R$ 50,00"},    {txIss, "R$ 2,50"},     {txDespesas, "R$ 10,00"}, {txDes, "R$ 304,39"},
        {txsubtot_iof, "R$ 11,82"}, {txCpmf, "R$ 36,56"}, {txPis, "R$ 2,74"},    {txCofins, "R$ 12,64"},
        {txsubtot_impostos, "R$ 66,26"}, {txfm, "3,1394"}, {txEfet, "3,7817"},  {tx_liquido, "R$ 9.569,35"},
    };
    for (const auto& e : exemplo) EXPECT_EQ(s.texto(e.campo), QString::fromUtf8(e.texto)) << e.campo.toStdString();
    // And the worksheet's stored net value, to the cent.
    EXPECT_DOUBLE_EQ(valor("SELECT liquido FROM planilhas WHERE planilha_id = ?", {g.planilhaId}).toDouble(),
                     figura(s.texto(tx_liquido)));
}

TEST_F(ResumoOperacaoTest, ReabreOperacaoFechada) {
    Operacao o;
    o.situacao = 1;
    o.operacao = {{"observa", "fechada"}};
    const qint64 id = grava(o, 370);
    // A second closed operation with its own title serves as a control: reopening the first must
    // leave both its state and its title closed.
    const qint64 outra = grava(Operacao{baseOperacao(), {}, {}, 1, {}}, 371);
    titulo(id, baseOperacao().addDays(30), 100);
    titulo(outra, baseOperacao().addDays(30), 100);
    // Without a WHERE clause this closes the titles of both operations, matching their state
    // before the reopening.
    db::executar(strConn(), "UPDATE digitacao SET fechado = 1");

    ReabreOperacao(strConn(), id, QDate(2026, 3, 9));

    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(), 0);
    // The note replaces the earlier "fechada" and is not added to it. Its date is the one passed
    // in, so the expected text does not depend on the day the test runs.
    EXPECT_EQ(valor("SELECT observa FROM operacao WHERE operacao_id = ?", {id}).toString(), "OP reaberta em: 09/03/2026");
    EXPECT_EQ(valor("SELECT fechado FROM digitacao WHERE operacao_id = ?", {id}).toInt(), 0);
    EXPECT_EQ(valor("SELECT fechado FROM digitacao WHERE operacao_id = ?", {outra}).toInt(), 1);
    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {outra}).toInt(), 1);
    ResumoOperacao r;
    ASSERT_TRUE(r.CarregaPlanilha(id));
    EXPECT_TRUE(r.aberta());
}

}  // namespace
