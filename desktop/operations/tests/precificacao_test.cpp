#include "precificacao.h"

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

class PrecificacaoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        IDR_CLIENTE = 0;
        Recebiveis = false;
        preencherExemplo(m_);
    }
    void TearDown() override { TaxasPadrao = {}; }

    void precificar() { motor_.CalculaPlanilha(); }
    QString t(const QString& c) const { return m_.texto(c); }
    QString celula(int linha, int col) const { return m_.vg1().celula(linha, col); }

    PastasTeste pastas_;
    PlanilhaModelo m_;
    std::shared_ptr<FonteMemoria> fonte_ = std::make_shared<FonteMemoria>();
    Precificacao motor_{m_, OpcoesPrecificacao::planilhamento(), fonte_};
};

// Every figure of the worked example, as the texts its fields show, including the net
// value's intermediate stages and the PIS and COFINS estimates that are overwritten.
TEST_F(PrecificacaoTest, ExemploResolvidoCampoACampo) {
    Gravador gravador(m_);
    precificar();
    using namespace campo;
    const struct {
        const QString& campo;
        const char* esperado;
    } casos[] = {
        {txPrazo, "30"},
        {txpmc, "30"},
        {txBruto, "R$ 10.000,00"},
        {txcustodia, "R$ 0,00"},
        {txtotal_faturado, "R$ 10.000,00"},
        {txAdv, "R$ 50,00"},
        {txIss, "R$ 2,50"},
        {txDespesas, "R$ 10,00"},
        {txDes, "R$ 304,39"},
        {txsubtot_iof, "R$ 11,82"},
        {txCpmf, "R$ 36,56"},
        {txPis, "R$ 2,74"},
        {txCofins, "R$ 12,64"},
        {txsubtot_impostos, "R$ 66,26"},
        {txfm, "3,1394"},
        {txEfet, "3,7817"},
        {tx_liquido, "R$ 9.569,35"},
        {txPor, "4,3065"},
        {tx_retido, "R$ 0,00"},
        {txSubtot_serv, "0"},
    };
    for (const auto& c : casos) EXPECT_EQ(t(c.campo), QString::fromUtf8(c.esperado)) << c.campo.toStdString();
    EXPECT_EQ(celula(1, coluna::numero), "1");
    EXPECT_EQ(celula(1, coluna::prazo), "30");
    EXPECT_EQ(celula(1, coluna::liq), "R$ 9.695,61");
    EXPECT_FALSE(m_.vermelho(tx_liquido));

    // Every stage of the net value, the two estimates included, then its final money form.
    EXPECT_EQ(gravador.historico.value(tx_liquido),
              QStringList({"R$ 9.990,00", "9633,11", "9621,29", "R$ 9.584,73", "9580,53", "9566,71", "9569,35",
                           "R$ 9.569,35"}));
    EXPECT_EQ(gravador.historico.value(txPis), QStringList({"R$ 4,20", "R$ 2,74"}));
    EXPECT_EQ(gravador.historico.value(txCofins), QStringList({"R$ 13,82", "R$ 12,64"}));
    // The titles' sum while the rows are read, then the gross less custody.
    EXPECT_EQ(gravador.historico.value(txtotal_faturado), QStringList({"0", "10000", "R$ 10.000,00"}));
}

// The worked term: base on a Monday, due on the Friday (raw days 4), float 2, weekend
// float on; and the neighbouring cases of the same rule.
TEST_F(PrecificacaoTest, PrazoComFloatDeFimDeSemana) {
    const QDate segunda = baseExemplo();
    const struct {
        const char* nome;
        int diasAteVenc;
        const char* flt;
        bool tempo;
        const char* af;
        QList<QDate> feriados;
        const char* prazo;
        const char* venc;  // column "Venc" after the pass
    } casos[] = {
        {"sexta, sem tempo adicional", 4, "2", false, "0", {}, "8", "10/01/2025"},
        {"sexta, tempo adicional 1", 4, "2", true, "1", {}, "8", "10/01/2025"},
        // E on Saturday: Saturday plus the float plus 1 is Tuesday.
        {"quinta, float 2", 3, "2", false, "0", {}, "8", "09/01/2025"},
        // E on a weekday: nothing added.
        {"quarta, float 1", 2, "1", false, "0", {}, "3", "08/01/2025"},
        // Due on Saturday: moved to Monday first, so E is Monday; a holiday there adds 1.
        {"sábado, float 0, feriado na segunda", 5, "0", false, "0", {QDate(2025, 1, 13)}, "8", "13/01/2025"},
        {"sábado, float 0", 5, "0", false, "0", {}, "7", "13/01/2025"},
        // Additional time 5, float 1, due Friday: E is Saturday, carried to Monday.
        {"sexta, tempo 5, float 1", 4, "1", true, "5", {}, "12", "10/01/2025"},
        // A weekday holiday does not move the due date, but a float end on it adds a day.
        {"feriado no vencimento, float 0", 3, "0", false, "0", {QDate(2025, 1, 9)}, "4", "09/01/2025"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        fonte_->listaFeriados = c.feriados;
        m_.vg1().limpar();
        adicionarTitulo(m_, segunda.addDays(c.diasAteVenc), QStringLiteral("R$ 1.000,00"));
        m_.definirTexto(campo::txF_float, QString::fromLatin1(c.flt));
        m_.definirTexto(campo::txaf, QString::fromLatin1(c.af));
        m_.marcar(campo::cktemp_adic, c.tempo);
        m_.marcar(campo::ck_fds, true);
        precificar();
        EXPECT_EQ(celula(1, coluna::prazo), QString::fromLatin1(c.prazo));
        EXPECT_EQ(celula(1, coluna::venc), QString::fromLatin1(c.venc));
    }
}

TEST_F(PrecificacaoTest, FeriadosCarregadosUmaVezPorPasseEUmaConexao) {
    m_.vg1().limpar();
    for (int i = 0; i < 40; ++i) adicionarTitulo(m_, baseExemplo().addDays(10 + i), QStringLiteral("R$ 100,00"));
    m_.marcar(campo::ck_fds, true);
    m_.definirTexto(campo::txF_float, QStringLiteral("2"));
    precificar();
    precificar();
    EXPECT_EQ(fonte_->cargasFeriados, 2);
    EXPECT_EQ(fonte_->conexoes, 2);
    // Without the weekend float nothing asks for holidays.
    m_.marcar(campo::ck_fds, false);
    precificar();
    EXPECT_EQ(fonte_->cargasFeriados, 2);
}

// Each failure shows zero in red and keeps what the earlier steps of that pass wrote;
// the later fields keep the texts they had before the pass.
TEST_F(PrecificacaoTest, FalhasMostramZeroEmVermelho) {
    // A money text, so that the fields that turn every text into money form keep it.
    const QString antes = QStringLiteral("R$ 77,77");
    const struct {
        const char* nome;
        std::function<void(PlanilhaModelo&)> preparar;
        QStringList escritos;    // written by this pass before the failure
        QStringList intocados;   // not reached
    } casos[] = {
        {"prazo real zero",
         [](PlanilhaModelo& m) {
             m.vg1().definirCelula(1, coluna::venc, texto(baseExemplo()));
         },
         {campo::txpmc, campo::txDes, campo::txsubtot_impostos},
         {campo::txfm, campo::txEfet, campo::txPor}},
        {"total igual ao deságio",
         [](PlanilhaModelo& m) {
             m.vg1().definirCelula(1, coluna::valor, QStringLiteral("R$ 100,00"));
             m.definirTexto(campo::txFator, QStringLiteral("70,1217"));
             m.definirTexto(campo::txadval_px, QString());
             m.definirTexto(campo::txdesp_doc, QString());
         },
         {campo::txDes, campo::txsubtot_impostos},
         {campo::txfm, campo::txEfet, campo::txPor}},
        {"pró rata com taxa vazia",
         [](PlanilhaModelo& m) {
             m.vg1().definirCelula(1, coluna::venc, texto(baseExemplo().addDays(45)));
             m.marcar(campo::ckadval_prorata, true);
             m.definirTexto(campo::txadval_px, QString());
         },
         {campo::txPrazo, campo::txpmc, campo::txBruto},
         {campo::txAdv, campo::txIss, campo::txDes, campo::txfm, campo::txEfet, campo::txPor}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PastasTeste pastas;
        PlanilhaModelo m;
        preencherExemplo(m);
        c.preparar(m);
        for (const QString& n : c.escritos + c.intocados) m.definirTexto(n, antes);
        Precificacao motor(m, OpcoesPrecificacao::planilhamento(), fonte_);
        motor.CalculaPlanilha();
        EXPECT_EQ(m.texto(campo::tx_liquido), "R$ 0,00");
        EXPECT_TRUE(m.vermelho(campo::tx_liquido));
        for (const QString& n : c.escritos) EXPECT_NE(m.texto(n), antes) << n.toStdString();
        for (const QString& n : c.intocados) EXPECT_EQ(m.texto(n), antes) << n.toStdString();
        // The failure path does not write the titles' net values either.
        EXPECT_EQ(m.vg1().celula(1, coluna::liq), QString());
    }
    // The discount really equals the titles' value in the second case.
    PlanilhaModelo m;
    preencherExemplo(m);
    m.vg1().definirCelula(1, coluna::valor, QStringLiteral("R$ 100,00"));
    m.definirTexto(campo::txFator, QStringLiteral("70,1217"));
    Precificacao(m, OpcoesPrecificacao::planilhamento(), fonte_).CalculaPlanilha();
    EXPECT_EQ(m.texto(campo::txDes), m.texto(campo::txtotal_faturado));
}

TEST_F(PrecificacaoTest, FalhaDeConexaoOuCampoQueNaoENumero) {
    const struct {
        const char* nome;
        std::function<void(PlanilhaModelo&, FonteMemoria&)> preparar;
    } casos[] = {
        {"sem conexão", [](PlanilhaModelo&, FonteMemoria& f) { f.falharConexao = true; }},
        {"fator vazio", [](PlanilhaModelo& m, FonteMemoria&) { m.definirTexto(campo::txFator, QString()); }},
        {"float não numérico", [](PlanilhaModelo& m, FonteMemoria&) { m.definirTexto(campo::txF_float, "x"); }},
        {"A.F. negativo", [](PlanilhaModelo& m, FonteMemoria&) { m.definirTexto(campo::txaf, "-1"); }},
        {"data base vazia", [](PlanilhaModelo& m, FonteMemoria&) { m.definirTexto(campo::txData_2, QString()); }},
        {"valor não numérico", [](PlanilhaModelo& m, FonteMemoria&) { m.vg1().definirCelula(1, coluna::valor, "ab"); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PlanilhaModelo m;
        preencherExemplo(m);
        auto fonte = std::make_shared<FonteMemoria>();
        c.preparar(m, *fonte);
        Precificacao(m, OpcoesPrecificacao::planilhamento(), fonte).CalculaPlanilha();
        EXPECT_EQ(m.texto(campo::tx_liquido), "R$ 0,00");
        EXPECT_TRUE(m.vermelho(campo::tx_liquido));
    }
}

TEST_F(PrecificacaoTest, GradeVaziaSoAcrescentaLinhaEZeraTotal) {
    m_.vg1().limpar();
    precificar();
    EXPECT_EQ(m_.vg1().linhas(), 1);
    EXPECT_EQ(t(campo::txtotal_faturado), "0");
    EXPECT_EQ(t(campo::txDes), QString());
    EXPECT_EQ(t(campo::tx_liquido), "R$ 0,00");
    EXPECT_FALSE(m_.vermelho(campo::tx_liquido));

    // A net value left from earlier titles stays and turns red.
    preencherExemplo(m_);
    precificar();
    const QString desagio = t(campo::txDes);
    m_.vg1().limpar();
    precificar();
    EXPECT_EQ(t(campo::tx_liquido), "R$ 9.569,35");
    EXPECT_TRUE(m_.vermelho(campo::tx_liquido));
    EXPECT_EQ(t(campo::txDes), desagio);
}

TEST_F(PrecificacaoTest, ArrumaGradeNumeraEPulaLinhasQueNaoParticipam) {
    GradeTitulos& g = m_.vg1();
    g.definirCelula(1, coluna::numero, "7");
    g.adicionarLinha();  // no date: removed
    adicionarTitulo(m_, baseExemplo().addDays(30), QStringLiteral("5"));  // one character: stays, no part
    adicionarTitulo(m_, baseExemplo().addDays(30), QStringLiteral("50"));  // two: counts, no net value
    adicionarTitulo(m_, baseExemplo().addDays(-3), QStringLiteral("R$ 1.000,00"));  // before the base
    adicionarTitulo(m_, baseExemplo().addDays(12), QStringLiteral("R$ 1.000,00"));  // Saturday
    g.adicionarLinha();  // no date: removed
    precificar();
    ASSERT_EQ(g.linhas(), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(celula(i, coluna::numero), QString::number(i));
    EXPECT_EQ(celula(2, coluna::prazo), QString());
    EXPECT_EQ(celula(2, coluna::liq), QString());
    EXPECT_EQ(celula(3, coluna::prazo), "30");
    EXPECT_EQ(celula(3, coluna::liq), QString());
    EXPECT_EQ(celula(1, coluna::liq), "R$ 9.695,61");
    EXPECT_EQ(celula(4, coluna::prazo), "-3");
    EXPECT_EQ(celula(5, coluna::venc), texto(baseExemplo().addDays(14)));
    EXPECT_EQ(celula(5, coluna::prazo), "14");
    // The two-character value counts in the titles' value, the one-character one does not.
    EXPECT_EQ(t(campo::txBruto), "R$ 12.050,00");

    // The only row is kept even without a date.
    g.limpar();
    g.adicionarLinha();
    g.definirCelula(1, coluna::valor, "R$ 10,00");
    precificar();
    EXPECT_EQ(g.linhas(), 1);
}

TEST_F(PrecificacaoTest, PrimeiraLinhaVaziaPulaOsTotais) {
    precificar();
    const QString bruto = t(campo::txBruto);
    m_.vg1().definirCelula(1, coluna::valor, QString());
    adicionarTitulo(m_, baseExemplo().addDays(20), QStringLiteral("R$ 500,00"));
    precificar();
    EXPECT_EQ(t(campo::txBruto), bruto);
    EXPECT_EQ(t(campo::txtotal_faturado), "500");
}

TEST_F(PrecificacaoTest, RegrasDosEncargos) {
    const struct {
        const char* nome;
        std::function<void(PlanilhaModelo&)> preparar;
        const QString& campo;
        const char* esperado;
    } casos[] = {
        {"fator acima de 99", [](PlanilhaModelo& m) { m.definirTexto(campo::txFator, "120"); }, campo::txFator, "99"},
        // 900 at 30 days and 100 at 39 days: average 30.9, whole part 30, flat 0.5 %.
        {"pró rata com 30,9 dias",
         [](PlanilhaModelo& m) {
             m.marcar(campo::ckadval_prorata, true);
             m.vg1().definirCelula(1, coluna::valor, "R$ 900,00");
             adicionarTitulo(m, baseExemplo().addDays(39), "R$ 100,00");
         },
         campo::txAdv, "R$ 5,00"},
        // 31 days: daily rate 0.5/100/30 shown with six decimals, 0.000167 × 1000 × 31 = 5.177.
        {"pró rata com 31 dias",
         [](PlanilhaModelo& m) {
             m.marcar(campo::ckadval_prorata, true);
             m.vg1().definirCelula(1, coluna::venc, texto(baseExemplo().addDays(31)));
             m.vg1().definirCelula(1, coluna::valor, "R$ 1.000,00");
         },
         campo::txAdv, "R$ 5,18"},
        {"ad valorem vazio", [](PlanilhaModelo& m) { m.definirTexto(campo::txadval_px, QString()); }, campo::txAdv,
         "R$ 0,00"},
        {"fator zero: deságio", [](PlanilhaModelo& m) { m.definirTexto(campo::txFator, "0"); }, campo::txDes,
         "R$ 0,00"},
        {"fator zero: fator real", [](PlanilhaModelo& m) { m.definirTexto(campo::txFator, "0"); }, campo::txfm, "0"},
        // Custody comes off the titles' value, not the gross.
        {"custódia: bruto", [](PlanilhaModelo& m) { m.definirTexto(campo::txcustodia, "100"); }, campo::txBruto,
         "R$ 10.000,00"},
        {"custódia: valor dos títulos", [](PlanilhaModelo& m) { m.definirTexto(campo::txcustodia, "100"); },
         campo::txtotal_faturado, "R$ 9.900,00"},
        {"custódia reexibida", [](PlanilhaModelo& m) { m.definirTexto(campo::txcustodia, "100"); }, campo::txcustodia,
         "R$ 100,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PlanilhaModelo m;
        preencherExemplo(m);
        c.preparar(m);
        Precificacao(m, OpcoesPrecificacao::planilhamento(), fonte_).CalculaPlanilha();
        EXPECT_EQ(m.texto(c.campo), QString::fromUtf8(c.esperado));
    }
}

TEST_F(PrecificacaoTest, FatorRealAcimaDeUmNaoEscalaMasTaxaEfetivaEscala) {
    // Factor 60 a month over 30 days: the discount is 10000 × 1.02^30 − 10000.
    m_.definirTexto(campo::txFator, "60");
    precificar();
    const double d = ConverteNumero(t(campo::txDes));
    EXPECT_GT(d, 5000);
    // Unscaled real factor: the monthly rate itself, about d / (T − d).
    EXPECT_NEAR(ConverteNumero(t(campo::txfm)), d / (10000 - d), 1e-3);
    // The effective rate of the same batch is shown in per cent even above 100 %.
    EXPECT_GT(ConverteNumero(t(campo::txEfet)), 100);
}

TEST_F(PrecificacaoTest, PisECofinsZeradosDeixamOLiquidoDaCpmf) {
    TaxasPadrao.pis = 0;
    TaxasPadrao.cofins = 0;
    Gravador gravador(m_);
    precificar();
    EXPECT_EQ(t(campo::txPis), "R$ 0,00");
    EXPECT_EQ(t(campo::txCofins), "R$ 0,00");
    // The estimates at 0.39 % were shown and then overwritten.
    EXPECT_EQ(gravador.historico.value(campo::txPis).size(), 2);
    const QStringList liq = gravador.historico.value(campo::tx_liquido);
    ASSERT_GE(liq.size(), 4);
    // The net value after CPMF (step 11) is the final one.
    EXPECT_EQ(ConverteNumero(liq[3]), ConverteNumero(liq.last()));
}

TEST_F(PrecificacaoTest, TributoNegativoFicaVermelhoEOPasseSegue) {
    // A repurchase larger than the net value makes the CPMF base negative.
    m_.definirTexto(campo::tx_rec, "R$ 20.000,00");
    precificar();
    EXPECT_TRUE(m_.vermelho(campo::txCpmf));
    EXPECT_LT(ConverteNumero(t(campo::txCpmf)), 0);
    EXPECT_FALSE(m_.vermelho(campo::txIss));
    // The steps after the CPMF still ran: taxes' total and real factor.
    EXPECT_NE(t(campo::txsubtot_impostos), QString());
    EXPECT_EQ(t(campo::txfm), "3,1394");
}

TEST_F(PrecificacaoTest, TempoAdicionalAlongaCadaTitulo) {
    m_.definirTexto(campo::txaf, "2");
    precificar();
    const QString sem = celula(1, coluna::prazo);
    m_.marcar(campo::cktemp_adic, true);
    precificar();
    EXPECT_EQ(ConverteNumero(celula(1, coluna::prazo)), ConverteNumero(sem) + 2);
    EXPECT_EQ(m_.TempoAdicional, 2);
    m_.marcar(campo::cktemp_adic, false);
    precificar();
    EXPECT_EQ(celula(1, coluna::prazo), sem);
}

TEST_F(PrecificacaoTest, FloatDeFimDeSemanaSoMudaQuemCaiNoFimDeSemana) {
    m_.vg1().limpar();
    // Float 1: due Wednesday and Thursday end on weekdays, Friday ends on Saturday.
    for (int d : {2, 3, 4}) adicionarTitulo(m_, baseExemplo().addDays(d), QStringLiteral("R$ 100,00"));
    m_.definirTexto(campo::txF_float, "1");
    precificar();
    QStringList sem;
    for (int i = 1; i <= 3; ++i) sem << celula(i, coluna::prazo);
    m_.marcar(campo::ck_fds, true);
    precificar();
    EXPECT_EQ(celula(1, coluna::prazo), sem[0]);
    EXPECT_EQ(celula(2, coluna::prazo), sem[1]);
    // Saturday plus the float plus 1: Monday, two more days.
    EXPECT_EQ(ConverteNumero(celula(3, coluna::prazo)), ConverteNumero(sem[2]) + 2);
}

// Passes never nest: requests made while a pass yields ask for exactly one more pass.
TEST_F(PrecificacaoTest, PedidoDuranteOPasseRodaUmaVezDepois) {
    m_.vg1().limpar();
    for (int i = 0; i < 5; ++i) adicionarTitulo(m_, baseExemplo().addDays(30 + i), QStringLiteral("R$ 100,00"));
    int profundidade = 0, maxima = 0, pedidos = 0;
    motor_.cederEventos = [&] {
        ++profundidade;
        maxima = std::max(maxima, profundidade);
        // Three events during the first pass only, each asking for a pass.
        if (m_.passesExecutados() == 1 && pedidos < 3) {
            ++pedidos;
            motor_.CalculaPlanilha();
        }
        --profundidade;
    };
    int emCurso = 0;
    QObject::connect(&m_, &PlanilhaModelo::campoAlterado, &m_, [&](const QString&) {
        if (m_.passeEmCurso()) ++emCurso;
    });
    precificar();
    EXPECT_EQ(pedidos, 3);
    EXPECT_EQ(m_.passesExecutados(), 2);
    EXPECT_EQ(maxima, 1);
    EXPECT_FALSE(m_.passeEmCurso());
    EXPECT_GT(emCurso, 0);
    EXPECT_EQ(t(campo::txBruto), "R$ 500,00");
}

// When the gross cannot agree with the grid (the first row has no value, so the totals
// phase keeps an old gross), the repricing that Checksum_plan asks for happens once.
TEST_F(PrecificacaoTest, ChecksumRepreficaUmaVezSo) {
    precificar();
    EXPECT_EQ(m_.passesExecutados(), 1);  // the gross agrees with the grid
    m_.vg1().definirCelula(1, coluna::valor, QString());
    adicionarTitulo(m_, baseExemplo().addDays(20), QStringLiteral("R$ 100,00"));
    precificar();
    EXPECT_EQ(t(campo::txBruto), "R$ 10.000,00");
    EXPECT_EQ(m_.passesExecutados(), 3);
    // Asked again: again one repricing, no more.
    precificar();
    EXPECT_EQ(m_.passesExecutados(), 5);
}

TEST(PlanilhaModeloTest, CamposEmFormaDeMoedaEGrade) {
    PlanilhaModelo m;
    const struct {
        const QString& campo;
        const char* escrito;
        const char* mostrado;
    } casos[] = {
        {campo::txIss, "0", "R$ 0,00"},
        {campo::txIss, "-1234,565", "-R$ 1.234,57"},
        {campo::txAdv, "abc", "R$ 0,00"},
        {campo::txDespesas, "R$ 1.000,004", "R$ 1.000,00"},
        {campo::txPis, "12,5", "12,5"},       // leaves in money form, not on change
        {campo::txFator, "3", "3"},
    };
    for (const auto& c : casos) {
        m.definirTexto(c.campo, QString::fromUtf8(c.escrito));
        EXPECT_EQ(m.texto(c.campo), QString::fromUtf8(c.mostrado)) << c.escrito;
    }
    // Locked fields start at 0.
    EXPECT_EQ(m.texto(campo::txCsll), "0");
    EXPECT_EQ(m.texto(campo::txferiados), "0");

    GradeTitulos& g = m.vg1();
    EXPECT_EQ(g.celula(1, 1), QString());
    g.adicionarLinha();
    g.adicionarLinha();
    g.definirCelula(2, coluna::cnpj, "123");
    g.definirCelula(3, 1, "fora");  // no such row
    g.definirCelula(1, 10, "fora");  // no such column
    EXPECT_EQ(g.linhas(), 2);
    EXPECT_EQ(g.celula(2, coluna::cnpj), "123");
    g.removerLinha(1);
    EXPECT_EQ(g.celula(1, coluna::cnpj), "123");
    EXPECT_EQ(colunasVg1()[coluna::liq - 1].largura, 0);
    EXPECT_EQ(colunasVg1()[coluna::cnpj - 1].cabecalho, "CPF / CNPJ");
}

TEST(PlanilhaModeloFormaMoeda, CampoDeValorArredondaUmaVezAoCentavo) {
    PlanilhaModelo m;
    const struct {
        const char* digitado;
        const char* mostrado;
    } casos[] = {
        {"1,75495", "R$ 1,75"},
        {"1,755", "R$ 1,76"},
        {"-2,345", "-R$ 2,35"},
        {"abc", "R$ 0,00"},
        {"1E20", "R$ 100.000.000.000.000.000.000,00"},  // beyond Moeda: still shown
    };
    for (const auto& c : casos) {
        m.definirTexto(campo::txAdv, QString::fromUtf8(c.digitado));
        EXPECT_EQ(m.texto(campo::txAdv).toStdString(), c.mostrado) << c.digitado;
        EXPECT_EQ(FormaMoeda(QString::fromUtf8(c.digitado)).toStdString(), c.mostrado) << c.digitado;
    }
}

}  // namespace
