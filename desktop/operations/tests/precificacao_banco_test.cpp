// The pricing against the company database: the client's adjustments, the holidays of
// the weekend float, and the pricing of an operation's stored titles next to the
// worksheet's.
#include "precificacao.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "numeros.h"
#include "pastas_teste.h"
#include "planilha_modelo.h"
#include "planilha_teste.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>
#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Operation number that ties the rows written by gravarTitulos to the summary that prices them;
// the helpers add only title rows, no operacao row.
constexpr qint64 kOperacaoPrecificada = 500;
constexpr qint64 kCliente = 2;

// Gives each test the demo database without adjustments or titles, and the example's rates.
// Pricing also reads globals (strConn, TaxasPadrao, IDR_CLIENTE), so SetUp sets them and TearDown
// resets the rates and the client.
class PrecificacaoBancoTest : public BancoTeste {
public:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        // The demo data brings the national holidays of 2026 and 2027.
        if (!strConn().isEmpty()) recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
    }

protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        // The global takes the fixture's connection, because the free helpers such as
        // gravarTitulos use it instead of the fixture's method.
        quelvar::strConn = strConn();
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        IDR_CLIENTE = 0;
        // Sums of adjustments must come only from what a test inserts, so the demo rows go first.
        db::executar(strConn(), "DELETE FROM acertos");
        db::executar(strConn(), "DELETE FROM digitacao");
    }
    void TearDown() override {
        // These globals outlive the test; left set, they would carry rates and a client into the
        // next one.
        TaxasPadrao = {};
        IDR_CLIENTE = 0;
    }

    static void acerto(qint64 cli, double valor) {
        db::executar(strConn(), "INSERT INTO acertos (cli_id, historico_id, valor) VALUES (?, 1, ?)",
                     {QVariant(cli), QVariant(valor)});
    }

    PastasTeste pastas_;
};

// A base date on a Monday of 2026 and the worked example's inputs.
QDate base2026() { return QDate(2026, 3, 2); }

// Moves the worked example to 2026, the year whose holidays are loaded. The due date has to be
// rewritten along with the base date, as preencherExemplo counted its 30 days from January 2025;
// here it becomes 1 April 2026.
void exemplo2026(PlanilhaModelo& m) {
    preencherExemplo(m);
    m.definirTexto(campo::txData_2, texto(base2026()));
    m.vg1().definirCelula(1, coluna::venc, texto(base2026().addDays(30)));
}

// With a client set, an amount below 1 in the field, empty and negative ones included, gives way
// to the sum of that client's adjustments: 100 + 50 = 150, without client 3's 999. The net value
// without adjustments is 9.569,35, so 150 leaves 9.419,35 and a typed 200 leaves 9.369,35. With
// client 0 the typed 0,50 stays and leaves 9.568,85.
TEST_F(PrecificacaoBancoTest, AcertosDoClienteEntramQuandoAbaixoDeUm) {
    acerto(kCliente, 100);
    acerto(kCliente, 50);
    acerto(3, 999);  // another client's
    const struct {
        const char* nome;
        qint64 cliente;
        const char* digitado;
        const char* acertos;
        const char* liquido;
    } casos[] = {
        {"zero é trocado pela soma", kCliente, "R$ 0,00", "R$ 150,00", "R$ 9.419,35"},
        {"vazio é trocado pela soma", kCliente, "", "R$ 150,00", "R$ 9.419,35"},
        {"abaixo de 1 é trocado", kCliente, "0,50", "R$ 150,00", "R$ 9.419,35"},
        {"crédito é trocado", kCliente, "-20", "R$ 150,00", "R$ 9.419,35"},
        {"1 ou mais fica como digitado", kCliente, "200", "R$ 200,00", "R$ 9.369,35"},
        {"cliente sem acertos", 4, "R$ 0,00", "R$ 0,00", "R$ 9.569,35"},
        {"sem cliente nada muda", 0, "0,50", "R$ 0,50", "R$ 9.568,85"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Must be set before CalculaPlanilha, which takes the client from this global and not from
        // the model.
        IDR_CLIENTE = c.cliente;
        PlanilhaModelo m;
        exemplo2026(m);
        m.definirTexto(campo::txSubtot_reemb, QString::fromLatin1(c.digitado));
        Precificacao(m).CalculaPlanilha();
        EXPECT_EQ(m.texto(campo::txSubtot_reemb), QString::fromLatin1(c.acertos));
        EXPECT_EQ(m.texto(campo::tx_liquido), QString::fromLatin1(c.liquido));
    }
}

// The term is counted in days from Monday 13 April to the date finally reached: 22 April gives 9
// and 4 May gives 21. In the last case the title is due on Wednesday 22 April, float 1 ends on a
// working Thursday, and nothing is carried: 9 + 1 = 10.
TEST_F(PrecificacaoBancoTest, FloatDeFimDeSemanaPassaPelosFeriadosDoBanco) {
    const QDate segunda(2026, 4, 13);
    const struct {
        const char* nome;
        int diasAteVenc;
        const char* flt;
        const char* prazo;
    } casos[] = {
        // Due Monday 20/04, float 1: ends on Tuesday 21/04 (Tiradentes), carried to Wednesday.
        {"fim no feriado", 7, "1", "9"},
        // Due Friday 17/04, float 2: Sunday, plus the float is Tuesday 21/04, then Wednesday.
        {"domingo e feriado", 4, "2", "9"},
        // Due Thursday 30/04, float 1: Friday 01/05 (Labour Day), then Monday 04/05.
        {"feriado na sexta", 17, "1", "21"},
        {"dia útil", 9, "1", "10"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PlanilhaModelo m;
        preencherExemplo(m);
        m.definirTexto(campo::txData_2, texto(segunda));
        m.vg1().definirCelula(1, coluna::venc, texto(segunda.addDays(c.diasAteVenc)));
        m.definirTexto(campo::txF_float, QString::fromLatin1(c.flt));
        // preencherExemplo leaves this box unticked, and the weekend and holiday rule under test
        // depends on it.
        m.marcar(campo::ck_fds, true);
        Precificacao(m).CalculaPlanilha();
        EXPECT_EQ(m.vg1().celula(1, coluna::prazo), QString::fromLatin1(c.prazo));
        // Red on the net value marks a calculation that failed.
        EXPECT_FALSE(m.vermelho(campo::tx_liquido));
    }
}

// ---- the operation's stored titles ----

struct Cenario {
    const char* nome;
    // The day count may be negative, for a title due before the base date.
    QList<std::pair<int, double>> titulos;  // days after the base date, value
    // Overrides the defaults of preencherEntradas; a field not named here keeps its default.
    QMap<QString, QString> campos;          // inputs, under the worksheet's names
    // Of the three boxes preencherEntradas handles, those missing from this list are unticked.
    QStringList marcadas;
    // Reaches only the summary; the worksheet takes its additional time from txaf, so a scenario
    // where both must agree sets the two alike.
    qint16 af = 0;                          // the operation's stored additional time
};

// Fills either window from one scenario, so that both price the same inputs: defaults first, then
// the scenario's own fields over them, then the boxes.
void preencherEntradas(PlanilhaModelo& m, const Cenario& c, bool resumo) {
    using namespace campo;
    const QMap<QString, QString> padrao = {
        {txData_2, texto(base2026())}, {txFator, "3"}, {txF_float, "0"}, {txaf, "0"}, {txadval_px, "0,5"},
        {txdesp_doc, "R$ 10,00"},
    };
    QMap<QString, QString> campos = padrao;
    for (auto it = c.campos.cbegin(); it != c.campos.cend(); ++it) campos[it.key()] = it.value();
    for (auto it = campos.cbegin(); it != campos.cend(); ++it) {
        // The summary spells this field txCustodia, with a capital C; without the swap its custody
        // input would go to the worksheet's name.
        const QString nome = resumo && it.key() == txcustodia ? txCustodia : it.key();
        m.definirTexto(nome, it.value());
    }
    for (const QString& caixa : {cktemp_adic, ck_fds, ckadval_prorata}) m.marcar(caixa, c.marcadas.contains(caixa));
}

// Prices the scenario the worksheet's way: the titles go into the grid as text, formatted by
// MostraValor, and are read back from there.
void precificarPlanilha(PlanilhaModelo& m, const Cenario& c) {
    preencherEntradas(m, c, false);
    m.vg1().limpar();
    for (const auto& [dias, valor] : c.titulos) adicionarTitulo(m, base2026().addDays(dias), MostraValor(valor));
    Precificacao(m).CalculaPlanilha();
}

// Replaces the operation's titles. One test prices several scenarios with no SetUp between them,
// so without the delete the earlier titles would add to the later totals.
void gravarTitulos(const Cenario& c) {
    db::executar(strConn, "DELETE FROM digitacao WHERE operacao_id = ?", {QVariant(kOperacaoPrecificada)});
    for (const auto& [dias, valor] : c.titulos)
        db::executar(strConn, "INSERT INTO digitacao (operacao_id, cli_id, vencimento, valor) VALUES (?, ?, ?, ?)",
                     {QVariant(kOperacaoPrecificada), QVariant(kCliente), QVariant(base2026().addDays(dias)), QVariant(valor)});
}

// Prices the same scenario the summary's way: the grid stays empty, and the number in
// lboperacao_id says which stored titles to load. That field and the rows must both be in place
// before CalculaPlanilha.
void precificarArmazenados(PlanilhaModelo& m, const Cenario& c) {
    preencherEntradas(m, c, true);
    m.definirTexto(campo::lboperacao_id, QString::number(kOperacaoPrecificada));
    gravarTitulos(c);
    Precificacao(m, OpcoesPrecificacao::titulosArmazenados(c.af)).CalculaPlanilha();
}

// The figures both windows show, under the worksheet's name and the summary's.
const QList<std::pair<QString, QString>>& figurasComuns() {
    using namespace campo;
    // Two pairs differ only in the case of a letter: txBruto with txbruto, txcustodia with
    // txCustodia. txSubtot_reemb and txPor are left out, since the two windows do not show them
    // alike.
    static const QList<std::pair<QString, QString>> f = {
        {txPrazo, txPrazo}, {txpmc, txpmc}, {txBruto, txbruto}, {txcustodia, txCustodia},
        {txtotal_faturado, txtotal_faturado}, {txDes, txDes}, {txAdv, txAdv}, {txIss, txIss},
        {txDespesas, txDespesas}, {txsubtot_iof, txsubtot_iof}, {txCpmf, txCpmf}, {txPis, txPis},
        {txCofins, txCofins}, {txsubtot_impostos, txsubtot_impostos}, {txfm, txfm}, {txEfet, txEfet},
        {tx_liquido, tx_liquido},
    };
    return f;
}

// None of these falls due on a weekend, which matters because only the worksheet moves such a
// date. Several fall on a Thursday, so float 2 ends on a Saturday: 31 days is Thursday 2 April,
// and the float reaches 4 April. 50 days is 21 April, a holiday.
const QList<std::pair<int, double>> kVariosTitulos = {
    {30, 1234.56}, {31, 987.65}, {38, 15000.00}, {45, 333.33}, {50, 2500.10},
    {52, 78.90},   {58, 45000.00}, {66, 12.34},  {73, 6789.01},
};

// Both windows must show the same figures wherever their rules coincide. The client stays 0, so
// the worksheet does not bring in adjustments that the summary would lack.
TEST_F(PrecificacaoBancoTest, TitulosArmazenadosConcordamComAPlanilha) {
    using namespace campo;
    const Cenario cenarios[] = {
        {"exemplo resolvido", {{30, 10000.00}}, {}, {}, 0},
        {"vários títulos com float de fim de semana e feriados",
         kVariosTitulos,
         {{txF_float, "2"}, {txaf, "3"}, {txcustodia, "150"}, {txSubtot_serv, "R$ 40,00"},
          {txSubtot_reemb, "R$ 25,00"}, {txdesp_check, "R$ 7,50"}, {tx_rec, "R$ 300,00"}},
         {ck_fds, cktemp_adic, ckadval_prorata},
         3},
        {"tempo adicional sem float de fim de semana", kVariosTitulos, {{txaf, "4"}, {txFator, "2,35"}}, {cktemp_adic}, 4},
        {"float fracionário", {{38, 900.00}, {45, 100.00}}, {{txF_float, "1,5"}}, {ck_fds}, 0},
        {"vencimento antes da base", {{-5, 800.00}, {39, 1200.00}}, {}, {}, 0},
    };
    for (const Cenario& c : cenarios) {
        SCOPED_TRACE(c.nome);
        PlanilhaModelo planilha;
        precificarPlanilha(planilha, c);
        PlanilhaModelo resumo(PlanilhaModelo::Janela::ResumoOperacao);
        precificarArmazenados(resumo, c);
        // Checked before the figures, because two failed calculations both show a zero net value
        // and could pass for agreement.
        ASSERT_FALSE(planilha.vermelho(tx_liquido)) << planilha.texto(tx_liquido).toStdString();
        ASSERT_FALSE(resumo.vermelho(tx_liquido));
        for (const auto& [nomePlanilha, nomeResumo] : figurasComuns())
            EXPECT_EQ(resumo.texto(nomeResumo), planilha.texto(nomePlanilha)) << nomeResumo.toStdString();
        // An empty "Acertos" becomes zero as an amount in the worksheet, "0" in the summary.
        EXPECT_EQ(ConverteNumero(resumo.texto(txSubtot_reemb)), ConverteNumero(planilha.texto(txSubtot_reemb)));
    }
}

// Each case isolates one rule on which the two windows part, with its own check on the pair of
// priced models.
TEST_F(PrecificacaoBancoTest, DiferencasDosTitulosArmazenados) {
    using namespace campo;
    // Stored for the whole test, but it touches only the case that names kCliente; the others run
    // with client 0.
    acerto(kCliente, 150);
    const struct {
        Cenario cenario;
        std::function<void(const PlanilhaModelo& planilha, const PlanilhaModelo& resumo)> verificar;
        qint64 cliente = 0;
    } casos[] = {
        // The worksheet moves a Saturday due date to Monday; the stored title keeps it.
        {{"vencimento no sábado", {{33, 1000.00}}, {}, {}, 0},
         [](const PlanilhaModelo& p, const PlanilhaModelo& r) {
             // 33 days after 2 March is Saturday 4 April; the worksheet rewrites the cell to
             // Monday 6 April, so its term is 35 and the summary's stays 33.
             EXPECT_EQ(p.vg1().celula(1, coluna::venc), texto(base2026().addDays(35)));
             EXPECT_EQ(ConverteNumero(p.texto(txPrazo)), 35);
             EXPECT_EQ(ConverteNumero(r.texto(txPrazo)), 33);
         }},
        // Only the worksheet caps the factor.
        {{"fator acima de 99", {{30, 1000.00}}, {{txFator, "120"}}, {}, 0},
         [](const PlanilhaModelo& p, const PlanilhaModelo& r) {
             // The cap is written back to the field, so the text itself changes from 120 to 99.
             EXPECT_EQ(p.texto(txFator), "99");
             EXPECT_EQ(r.texto(txFator), "120");
             EXPECT_GT(ConverteNumero(r.texto(txDes)), ConverteNumero(p.texto(txDes)));
         }},
        // The stored additional time counts, not A.F.
        {{"tempo adicional guardado", {{30, 1000.00}}, {{txaf, "1"}}, {cktemp_adic}, 6},
         [](const PlanilhaModelo& p, const PlanilhaModelo& r) {
             // Both windows hold txaf 1, but the summary adds the stored 6: 30 + 1 = 31 against 30
             // + 6 = 36.
             EXPECT_EQ(ConverteNumero(p.texto(txPrazo)), 31);
             EXPECT_EQ(ConverteNumero(r.texto(txPrazo)), 36);
         }},
        // Only the worksheet fills the adjustments from the client's.
        {{"acertos do cliente", {{30, 10000.00}}, {{txSubtot_reemb, "R$ 0,00"}}, {}, 0},
         [](const PlanilhaModelo& p, const PlanilhaModelo& r) {
             EXPECT_EQ(p.texto(txSubtot_reemb), "R$ 150,00");
             EXPECT_EQ(r.texto(txSubtot_reemb), "R$ 0,00");
             EXPECT_EQ(ConverteNumero(r.texto(tx_liquido)) - ConverteNumero(p.texto(tx_liquido)), 150);
         },
         kCliente},
        // An effective rate of one or more: in per cent only in the worksheet.
        {{"taxa efetiva acima de 100 %", {{30, 10000.00}}, {{txFator, "60"}}, {}, 0},
         [](const PlanilhaModelo& p, const PlanilhaModelo& r) {
             EXPECT_EQ(p.texto(txfm), r.texto(txfm));
             // The summary's figure is a fraction and needs the factor 100; the tolerance absorbs
             // the rounding of the displayed texts.
             EXPECT_NEAR(ConverteNumero(p.texto(txEfet)), ConverteNumero(r.texto(txEfet)) * 100, 0.01);
         }},
        // Only the worksheet writes each title's term and net value and the percentage.
        {{"valores por título", {{30, 10000.00}}, {}, {}, 0},
         [](const PlanilhaModelo& p, const PlanilhaModelo& r) {
             EXPECT_EQ(p.vg1().celula(1, coluna::liq), "R$ 9.695,61");
             // Stored titles are priced without being copied into the summary's grid.
             EXPECT_EQ(r.vg1().linhas(), 0);
             // The charges as a share of the face value: a net of 9.569,35 on 10.000,00 leaves
             // 430,65, which is 4,3065 per cent.
             EXPECT_EQ(p.texto(txPor), "4,3065");
             EXPECT_EQ(r.texto(txPor), QString());
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.cenario.nome);
        // Assigned in every case, so the client of the adjustments case does not carry over to
        // those after it.
        IDR_CLIENTE = c.cliente;
        PlanilhaModelo planilha;
        precificarPlanilha(planilha, c.cenario);
        PlanilhaModelo resumo(PlanilhaModelo::Janela::ResumoOperacao);
        precificarArmazenados(resumo, c.cenario);
        c.verificar(planilha, resumo);
    }
}

// Covers the two early ends of the summary's pricing. Without titles the net value already shown
// loses the adjustments, 1.000 - 100 = 900, and the discount keeps its text. With the operation
// closed, not even that happens.
TEST_F(PrecificacaoBancoTest, OperacaoSemTitulosOuFechada) {
    using namespace campo;
    // No stored title: only the adjustments come off the net value.
    const struct {
        const char* acertos;
        const char* liquido;
        bool vermelho;
    } casos[] = {
        {"R$ 100,00", "R$ 900,00", false},
        {"", "R$ 0,00", true},  // an empty adjustments field does not read
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.acertos);
        PlanilhaModelo resumo(PlanilhaModelo::Janela::ResumoOperacao);
        // SetUp empties digitacao and this test stores nothing before the loop, so operation 777
        // has no titles.
        resumo.definirTexto(lboperacao_id, "777");
        resumo.definirTexto(txFator, "3");
        resumo.definirTexto(txDes, "R$ 5,00");
        resumo.definirTexto(tx_liquido, "R$ 1.000,00");
        resumo.definirTexto(txSubtot_reemb, QString::fromLatin1(c.acertos));
        Precificacao(resumo, OpcoesPrecificacao::titulosArmazenados(0)).CalculaPlanilha();
        EXPECT_EQ(resumo.texto(tx_liquido), QString::fromLatin1(c.liquido));
        EXPECT_EQ(resumo.vermelho(tx_liquido), c.vermelho);
        EXPECT_EQ(resumo.texto(txtotal_faturado), "0");
        EXPECT_EQ(resumo.texto(txDes), "R$ 5,00");
    }

    // A closed operation: nothing is read or written.
    const Cenario c{"fechada", {{30, 10000.00}}, {}, {}, 0};
    PlanilhaModelo resumo(PlanilhaModelo::Janela::ResumoOperacao);
    // A disabled bt_fechar is what tells the pricing that the operation is closed.
    resumo.habilitar(bt_fechar, false);
    resumo.definirTexto(tx_liquido, "R$ 1,00");
    precificarArmazenados(resumo, c);
    // precificarArmazenados still fills the inputs and stores a title, but tx_liquido is not among
    // those inputs, so any change here would come from the pricing.
    EXPECT_EQ(resumo.texto(tx_liquido), "R$ 1,00");
    EXPECT_EQ(resumo.texto(txDes), QString());
    EXPECT_EQ(resumo.passesExecutados(), 0);
}

// Both orders of the charges show when a step fails: the summary has written the
// discount before the ad valorem fails, the worksheet has not.
TEST_F(PrecificacaoBancoTest, OrdemDosEncargosNaFalha) {
    using namespace campo;
    // The empty text overrides the default 0,5, so the pro rata ad valorem has no rate to read and
    // the calculation fails at that step.
    const Cenario c{"pró rata sem taxa", {{45, 1000.00}}, {{txadval_px, ""}}, {ckadval_prorata}, 0};
    PlanilhaModelo planilha;
    precificarPlanilha(planilha, c);
    PlanilhaModelo resumo(PlanilhaModelo::Janela::ResumoOperacao);
    precificarArmazenados(resumo, c);
    for (const PlanilhaModelo* m : {&planilha, &resumo}) {
        EXPECT_EQ(m->texto(tx_liquido), "R$ 0,00");
        EXPECT_TRUE(m->vermelho(tx_liquido));
    }
    // Figures written before the failing step stay in their fields, so an empty or filled discount
    // reveals which charge came first.
    EXPECT_EQ(planilha.texto(txDes), QString());
    EXPECT_NE(resumo.texto(txDes), QString());
}

}  // namespace
