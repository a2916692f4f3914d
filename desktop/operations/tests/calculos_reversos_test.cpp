/*
 * Checks the searches that start from a wanted result, such as a net value or a discount, and look
 * for the factor or services that give it. In the first half a fixture holds one model, engine and
 * search object: the sheet is filled and priced, a target is set, a search runs, and the fields
 * are compared with an independent pricing. The second half rebuilds the sheet for each run, so
 * that fast search and plain stepping start from equal states and their final snapshots can be
 * compared. Global rates and the client id must be set before pricing.
 */
#include "calculos_reversos.h"

#include "numeros.h"
#include "pastas_teste.h"
#include "planilha_modelo.h"
#include "planilha_teste.h"
#include "precificacao.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;
using Fim = ResultadoBusca::Fim;

namespace {

// Keeps one priced example per test. The searches work on m_ through motor_, so a test that loops
// over cases has to refill or overwrite the fields the previous case changed.
class CalculosReversosTest : public ::testing::Test {
protected:
    // The members already exist when this runs, with the model not yet filled. The rates and the
    // client id are globals, so they are put in place before the sheet is filled and priced; a
    // search needs a priced sheet to start from.
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        IDR_CLIENTE = 0;
        preencherExemplo(m_);
        motor_.CalculaPlanilha();
    }
    // The rates are global and would otherwise carry over into whichever test runs next in the
    // same process.
    void TearDown() override { TaxasPadrao = {}; }

    // Reads the number back from the text shown, so the comparisons work at the precision of the
    // field, not at that of the calculation.
    double n(const QString& c) const { return ConverteNumero(m_.texto(c)); }

    // The worked example priced afresh at another factor: what a search must agree with.
    QString precificadoCom(const QString& fator, const QString& campo) {
        // A separate model keeps m_ as the search left it; the data source is shared, so both
        // pricings read the same data.
        PlanilhaModelo outro;
        preencherExemplo(outro);
        outro.definirTexto(campo::txFator, fator);
        Precificacao(outro, OpcoesPrecificacao::planilhamento(), fonte_).CalculaPlanilha();
        return outro.texto(campo);
    }
    // The factor a given distance from the one shown: with 2,9 on the sheet, a delta of 0.001
    // gives the step just above it.
    QString fatorVizinho(double delta) const { return TextoNumero(n(campo::txFator) + delta); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    PlanilhaModelo m_;
    std::shared_ptr<FonteMemoria> fonte_ = std::make_shared<FonteMemoria>();
    // Declaration order matters here: the engine is built from m_ and fonte_, and the search
    // object from the engine, so each has to be declared after what it uses.
    Precificacao motor_{m_, OpcoesPrecificacao::planilhamento(), fonte_};
    CalculosReversos reversos_{motor_};
};

// Answering No must leave no trace: one question with the exact wording, no pricing pass, the
// typed text still in its field and the factor still at 3.
TEST_F(CalculosReversosTest, PerguntasERespostaNaoNadaMuda) {
    const struct {
        const QString& campo;
        const char* digitado;
        // A pointer to member lets the same loop body drive all five handlers.
        ResultadoBusca (CalculosReversos::*enter)();
        const char* pergunta;
        const char* titulo;
    } casos[] = {
        {campo::tx_liquido, "9500", &CalculosReversos::EnterLiquido,
         "Deseja procurar um fator para um líquido de : R$ 9.500,00 ?", "Cálculo"},
        {campo::txDes, "250", &CalculosReversos::EnterDesagio,
         "Deseja procurar um líquido com um valor de Deságio de : R$ 250,00 ?", "Cálculo Reverso"},
        {campo::txEfet, "3,5", &CalculosReversos::EnterTaxaEfetiva, "Deseja procurar um fator para uma taxa de: 3,5 ?",
         "Cálculo Reverso"},
        {campo::txfm, "3,0", &CalculosReversos::EnterFatorReal,
         "Deseja procurar um fator para um fator real de : 3,0 ?", "Cálculo Reverso"},
        {campo::txsubtot_impostos, "60", &CalculosReversos::EnterTotalImpostos,
         "Deseja procurar um líquido para um total de impostos de : R$ 60,00 ?", "Cálculo Reverso"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pergunta);
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::No);
        // Taken just before the handler runs, so that an equal count afterwards proves the refusal
        // priced nothing.
        const int passes = m_.passesExecutados();
        // The money-form fields show what was typed in money form already.
        m_.definirTexto(c.campo, QString::fromUtf8(c.digitado));
        // Read back from the model because a money field may already have reformatted the text;
        // the later check compares with this form.
        const QString digitado = m_.texto(c.campo);
        const ResultadoBusca r = (reversos_.*c.enter)();
        EXPECT_EQ(r.fim, Fim::Recusada);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.pergunta));
        EXPECT_EQ(prompter_.mensagens[0].titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Pergunta);
        EXPECT_EQ(m_.passesExecutados(), passes);
        EXPECT_EQ(m_.texto(c.campo), digitado);
        EXPECT_EQ(m_.texto(campo::txFator), "3");
    }
}

// The net value is reached by changing the services while the factor stays at 3, unlike the other
// handlers, which move the factor.
TEST_F(CalculosReversosTest, LiquidoAlcancadoAjustandoServicos) {
    // Below and above the net value without services (9569.35), and that value itself.
    for (const char* desejado : {"9500", "9000", "9600,55", "9569,35"}) {
        SCOPED_TRACE(desejado);
        preencherExemplo(m_);
        // Emptying the services makes the sheet start at the net value without them, the 9569.35
        // that the sign check below relies on.
        m_.definirTexto(campo::txSubtot_serv, QString());
        motor_.CalculaPlanilha();
        m_.definirTexto(campo::tx_liquido, QString::fromLatin1(desejado));
        const ResultadoBusca r = reversos_.EnterLiquido();
        EXPECT_EQ(r.fim, Fim::Alcancada);
        EXPECT_GE(r.precificacoes, 1);
        EXPECT_LE(r.precificacoes, 12);
        EXPECT_EQ(m_.texto(campo::tx_liquido), MostraValor(ConverteNumero(QString::fromLatin1(desejado))));
        EXPECT_EQ(m_.texto(campo::txFator), "3");
        // Services are what separates the wanted net value from the one without them.
        const double servicos = n(campo::txSubtot_serv);
        // The target equals the starting net value, so a single pricing settles it and no services
        // are needed.
        if (QString::fromLatin1(desejado) == "9569,35") {
            EXPECT_EQ(r.precificacoes, 1);
            EXPECT_EQ(servicos, 0);
        } else {
            // Services lower the net value, so a target above 9569.35 needs a negative amount. For
            // 9600,55 the services must come out below zero, for 9500 and 9000 they must not.
            EXPECT_EQ(servicos < 0, ConverteNumero(QString::fromLatin1(desejado)) > 9569.35);
        }
    }
}

// A search has to stop at the first step of 0.001 where the field meets or crosses the target. The
// test proves it from both sides: the factor found satisfies the target and the step before it
// does not.
TEST_F(CalculosReversosTest, BuscasDeFatorParamNoPrimeiroFatorQueAlcanca) {
    const struct {
        const char* nome;
        const QString& campo;
        const char* digitado;
        ResultadoBusca (CalculosReversos::*enter)();
        // Amount the handler adds to the typed value before searching. A typed rate of 3,5 is
        // searched as 3.51, while discount and taxes are searched as typed.
        double acrescimo;
    } casos[] = {
        {"deságio para baixo", campo::txDes, "250", &CalculosReversos::EnterDesagio, 0},
        {"deságio para cima", campo::txDes, "400", &CalculosReversos::EnterDesagio, 0},
        {"taxa efetiva para baixo", campo::txEfet, "3,5", &CalculosReversos::EnterTaxaEfetiva, 0.01},
        {"taxa efetiva para cima", campo::txEfet, "4,2", &CalculosReversos::EnterTaxaEfetiva, 0.01},
        {"fator real para baixo", campo::txfm, "2,8", &CalculosReversos::EnterFatorReal, 0.01},
        {"fator real para cima", campo::txfm, "3,3", &CalculosReversos::EnterFatorReal, 0.01},
        {"impostos para baixo", campo::txsubtot_impostos, "60", &CalculosReversos::EnterTotalImpostos, 0},
        {"impostos para cima", campo::txsubtot_impostos, "70", &CalculosReversos::EnterTotalImpostos, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        preencherExemplo(m_);
        m_.definirTexto(campo::txFator, "3");
        motor_.CalculaPlanilha();
        // Must be read before the target is typed, since typing overwrites the same field.
        const double inicial = n(c.campo);
        m_.definirTexto(c.campo, QString::fromLatin1(c.digitado));
        const double alvo = ConverteNumero(QString::fromLatin1(c.digitado)) + c.acrescimo;
        // A starting value above the target sends the factor down, otherwise up. This holds for
        // the example, where these four results rise with the factor.
        const bool desce = inicial > alvo;
        const ResultadoBusca r = (reversos_.*c.enter)();
        EXPECT_EQ(r.fim, Fim::Alcancada);
        const double obtido = n(c.campo);
        // Reached at this factor, not yet at the one before it.
        const QString anterior = precificadoCom(fatorVizinho(desce ? 0.001 : -0.001), c.campo);
        // Going down, the field must be at or under the target here and still over it one step
        // higher. With 250 typed as discount, the found factor shows at most 250 and the factor
        // 0.001 above shows more.
        if (desce) {
            EXPECT_LE(obtido, alvo);
            EXPECT_GT(ConverteNumero(anterior), alvo);
            EXPECT_LT(n(campo::txFator), 3);
        } else {
            EXPECT_GE(obtido, alvo);
            EXPECT_LT(ConverteNumero(anterior), alvo);
            EXPECT_GT(n(campo::txFator), 3);
        }
        // Every figure belongs to the factor shown.
        EXPECT_EQ(m_.texto(campo::tx_liquido), precificadoCom(m_.texto(campo::txFator), campo::tx_liquido));
        // Far fewer pricings than steps of 0.001.
        EXPECT_LT(r.precificacoes, qRound(std::fabs(n(campo::txFator) - 3) / 0.001) + 1);
    }
}

// When a step lands on or past a bound, the new factor is written but not priced. The factor field
// is then one step ahead of the other fields, and both search methods must leave exactly that
// state.
TEST_F(CalculosReversosTest, NoLimiteOFatorFicaSemPrecificar) {
    const struct {
        const char* nome;
        const char* fatorInicial;
        const char* desagio;
        const char* fatorFinal;
        const char* fatorPrecificado;  // what every other field shows
        // From 14,99 the stepping prices that factor and the nine from 14,991 to 14,999, which
        // makes 10; 15 is only written. From 1,005 it prices five factors down to 1,001, and 1 is
        // only written. Starting at 20 or 0,5 it prices once, takes one step and stops.
        int precificacoes;             // stepping: the first pricing and one per step
    } casos[] = {
        // A discount no factor below 15 gives: up to the first step at 15 or more.
        {"teto", "14,99", "5000", "15", "14,999", 10},
        // No discount: down to the first step at 1 or less.
        {"piso", "1,005", "0", "1", "1,001", 5},
        // Already beyond the bound: one step, not priced.
        {"acima do teto", "20", "0", "19,999", "20", 1},
        {"abaixo do piso", "0,5", "5000", "0,501", "0,5", 1},
    };
    for (const bool rapido : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (rapido ? " (rápida)" : " (passo a passo)"));
            preencherExemplo(m_);
            m_.definirTexto(campo::txFator, QString::fromLatin1(c.fatorInicial));
            motor_.CalculaPlanilha();
            // Calling the searches directly passes the target as a number, so no question is asked
            // and nothing is typed into the discount field.
            const ResultadoBusca r = rapido ? reversos_.buscarFator(campo::txDes, ConverteNumero(c.desagio))
                                            : reversos_.buscarFatorPassoAPasso(campo::txDes, ConverteNumero(c.desagio));
            EXPECT_EQ(r.fim, Fim::LimiteFator);
            EXPECT_EQ(m_.texto(campo::txFator), QString::fromLatin1(c.fatorFinal));
            // The count is fixed just for plain stepping; the fast search may choose how many
            // factors it prices.
            if (!rapido) {
                EXPECT_EQ(r.precificacoes, c.precificacoes);
            }
            const QString precificado = QString::fromLatin1(c.fatorPrecificado);
            // These figures belong to the last factor priced, not to the one shown: with 15 in the
            // factor field they must still match a pricing at 14,999.
            for (const QString& f : {campo::txDes, campo::tx_liquido, campo::txEfet, campo::txfm})
                EXPECT_EQ(m_.texto(f), precificadoCom(precificado, f)) << f.toStdString();
        }
    }
}

// With no titles the pricing leaves the typed effective rate alone, so the field stays at 3,5,
// never gets to 3.51, and the search climbs until the bound ends it.
TEST_F(CalculosReversosTest, SemTitulosATaxaDigitadaFicaEOFatorVaiAoTeto) {
    for (const bool rapido : {false, true}) {
        SCOPED_TRACE(rapido ? "rápida" : "passo a passo");
        m_.vg1().limpar();
        // Starting close to the bound keeps the stepping run short. It is set in both rounds
        // because the previous search leaves 15 behind.
        m_.definirTexto(campo::txFator, "14,95");
        motor_.CalculaPlanilha();
        m_.definirTexto(campo::txEfet, "3,5");
        const ResultadoBusca r =
            rapido ? reversos_.EnterTaxaEfetiva() : reversos_.buscarFatorPassoAPasso(campo::txEfet, 3.51);
        EXPECT_EQ(r.fim, Fim::LimiteFator);
        EXPECT_EQ(m_.texto(campo::txEfet), "3,5");
        EXPECT_EQ(m_.texto(campo::txFator), "15");
        // The first pricing and one for each step from 14,951 to 14,999.
        if (!rapido) {
            EXPECT_EQ(r.precificacoes, 50);
        }
    }
}

// A cancelled search must stop on a consistent sheet, with all fields priced at the factor shown,
// unlike a search that ends at a bound.
TEST_F(CalculosReversosTest, InterrompidaComOsValoresDoFatorMostrado) {
    // Stepping: the sixth check stops it after the fifth step.
    int consultas = 0;
    // Checks one to five let the search go on and the sixth stops it. That leaves the pricing at 3
    // and one for each factor from 2,999 to 2,995, six in total.
    reversos_.cancelar = [&] { return ++consultas > 5; };
    const ResultadoBusca passo = reversos_.buscarFatorPassoAPasso(campo::txDes, 100);
    EXPECT_EQ(passo.fim, Fim::Interrompida);
    EXPECT_EQ(passo.precificacoes, 6);
    EXPECT_EQ(m_.texto(campo::txFator), "2,995");
    EXPECT_EQ(m_.texto(campo::txDes), precificadoCom("2,995", campo::txDes));

    // The fast search: nothing is priced after the check that says stop, and the fields
    // show the pricing of the factor shown.
    for (int limite : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(limite);
        preencherExemplo(m_);
        motor_.CalculaPlanilha();
        consultas = 0;
        int passesAoParar = -1;
        // Records the pass count at the moment it says stop, so that any later pricing would show
        // as a difference. It captures this round's local by reference and is therefore assigned
        // anew in each round.
        reversos_.cancelar = [&] {
            if (++consultas <= limite) return false;
            passesAoParar = m_.passesExecutados();
            return true;
        };
        m_.definirTexto(campo::txDes, "100");
        const ResultadoBusca r = reversos_.EnterDesagio();
        EXPECT_EQ(r.fim, Fim::Interrompida);
        EXPECT_EQ(m_.passesExecutados(), passesAoParar);
        EXPECT_EQ(m_.texto(campo::txDes), precificadoCom(m_.texto(campo::txFator), campo::txDes));
        EXPECT_EQ(m_.texto(campo::tx_liquido), precificadoCom(m_.texto(campo::txFator), campo::tx_liquido));
    }
}

// A search needs a finished pricing and a readable number. Lacking either, the handler must return
// without asking anything.
TEST_F(CalculosReversosTest, NaoComecaDuranteUmPasseNemComTextoQueNaoENumero) {
    ResultadoBusca durante;
    // The engine calls this while it prices, which lets the test start a search in the middle of a
    // calculation. The conditions on durante keep it from running a second time.
    motor_.cederEventos = [&] {
        if (m_.passesExecutados() == 2 && durante.fim == Fim::NaoPerguntada && durante.precificacoes == 0) {
            m_.definirTexto(campo::txsubtot_impostos, "60");
            durante = reversos_.EnterTotalImpostos();
            durante.precificacoes = -1;  // marks that the handler ran
        }
    };
    motor_.CalculaPlanilha();
    // The callback refers to a local of this test and is meant for one pricing, so it is removed
    // before the next handler is tried.
    motor_.cederEventos = nullptr;
    // NaoPerguntada is also what durante holds before anything runs, so the -1 is what tells a
    // refused search from a callback that never got that far.
    EXPECT_EQ(durante.precificacoes, -1);
    EXPECT_EQ(durante.fim, Fim::NaoPerguntada);
    m_.definirTexto(campo::txfm, "abc");
    EXPECT_EQ(reversos_.EnterFatorReal().fim, Fim::NaoPerguntada);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// ---- the fast search against plain stepping ----

// A worksheet to search, set up on a fresh model and source.
struct Planilha {
    const char* nome;
    std::function<void(PlanilhaModelo&, FonteMemoria&)> preparar;
    // Starting factors: near a bound the targets past it are tried too.
    QStringList fatores = {QStringLiteral("1,3"), QStringLiteral("3"), QStringLiteral("14,7")};
};

// Fields whose states differ, for a readable failure.
std::string diferencas(const PlanilhaModelo::Retrato& a, const PlanilhaModelo::Retrato& b) {
    std::string d;
    for (auto it = a.campos.cbegin(); it != a.campos.cend(); ++it) {
        const auto outro = b.campos.constFind(it.key());
        if (outro == b.campos.cend() || !(*outro == *it))
            d += it.key().toStdString() + ": " + it->texto.toStdString() + " / " +
                 (outro == b.campos.cend() ? std::string("-") : outro->texto.toStdString()) + "; ";
    }
    if (a.linhas != b.linhas) d += "vg1; ";
    if (a.caixas != b.caixas) d += "caixas; ";
    return d;
}

// Carries a snapshot of the sheet because the model itself is gone when buscar returns.
struct Busca {
    ResultadoBusca r;
    PlanilhaModelo::Retrato estado;
};

// Runs one search on a sheet built from nothing, so that two calls differ just in the method used
// and no earlier search can influence the result.
Busca buscar(const Planilha& p, const QString& fator, const QString& alvoCampo, double alvo, bool rapido) {
    PlanilhaModelo m;
    auto fonte = std::make_shared<FonteMemoria>();
    // Reset before the sheet is prepared, because one of the worksheets sets a client of its own
    // and the value is global.
    IDR_CLIENTE = 0;
    p.preparar(m, *fonte);
    // Set after the preparation, which could otherwise overwrite the factor wanted, and before the
    // pricing the search starts from.
    m.definirTexto(campo::txFator, fator);
    Precificacao motor(m, OpcoesPrecificacao::planilhamento(), fonte);
    motor.CalculaPlanilha();
    CalculosReversos reversos(motor);
    // A search that travels most of the range is left out of the comparison.
    int consultas = 0;
    // Stepping checks once per step of 0.001, so 700 checks cover about 0.7 of the factor. Going
    // from 14,7 to 15 or from 1,3 to 1 takes 300 steps and fits.
    reversos.cancelar = [&] { return ++consultas > 700; };
    Busca b;
    b.r = rapido ? reversos.buscarFator(alvoCampo, alvo) : reversos.buscarFatorPassoAPasso(alvoCampo, alvo);
    b.estado = m.retrato();
    return b;
}

// The field priced at a factor, on a fresh model of the worksheet.
double precificadoEm(const Planilha& p, const QString& fator, const QString& nome) {
    PlanilhaModelo m;
    auto fonte = std::make_shared<FonteMemoria>();
    IDR_CLIENTE = 0;
    p.preparar(m, *fonte);
    m.definirTexto(campo::txFator, fator);
    Precificacao(m, OpcoesPrecificacao::planilhamento(), fonte).CalculaPlanilha();
    // Text that is not a number counts as 0, so a target can be worked out for such a field too.
    return LerNumero(m.texto(nome)).value_or(0);
}

// n titles of random values due over six months, with float, additional time, weekend
// float and holidays.
std::function<void(PlanilhaModelo&, FonteMemoria&)> titulosVariados(int n) {
    return [n](PlanilhaModelo& m, FonteMemoria& f) {
        preencherExemplo(m);
        m.vg1().limpar();
        m.definirTexto(campo::txF_float, QStringLiteral("2"));
        m.definirTexto(campo::txaf, QStringLiteral("1"));
        m.marcar(campo::ck_fds, true);
        m.marcar(campo::cktemp_adic, true);
        f.listaFeriados = {dia(2025, 4, 21), dia(2025, 5, 1), dia(2025, 3, 4)};
        // The seed is fixed and local to the call, so each preparation repeats the same sequence.
        // The comparison needs this because every search and every reference pricing rebuilds the
        // sheet.
        quint32 semente = 20250106;
        auto proximo = [&](quint32 limite) {
            // Unsigned arithmetic wraps at 32 bits by definition. The low eight bits are dropped
            // because they vary least in this kind of generator, and the remainder gives 0 to
            // limite - 1.
            semente = semente * 1664525u + 1013904223u;
            return (semente >> 8) % limite;
        };
        // Due dates fall 5 to 179 days after the base date, and values run from 10,00 to
        // 50.009,99.
        for (int i = 0; i < n; ++i)
            adicionarTitulo(m, baseExemplo().addDays(5 + proximo(175)), MostraValor((1000 + proximo(5000000)) / 100.0));
    };
}

// Holds no model, since the helpers above build one per run. The client id is reset at both ends
// because a worksheet may leave its own value behind.
class CalculosReversosRapida : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        IDR_CLIENTE = 0;
    }
    void TearDown() override {
        TaxasPadrao = {};
        IDR_CLIENTE = 0;
    }
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
};

// Plain stepping serves as the reference: the fast search must end for the same reason, at the
// same factor and with the whole sheet in the same state.
TEST_F(CalculosReversosRapida, IgualAoPassoAPasso) {
    const Planilha planilhas[] = {
        {"exemplo", [](PlanilhaModelo& m, FonteMemoria&) { preencherExemplo(m); }},
        {"trinta títulos com float e feriados", titulosVariados(30), {QStringLiteral("14,7")}},
        {"custódia, serviços e acertos",
         [](PlanilhaModelo& m, FonteMemoria&) {
             preencherExemplo(m);
             adicionarTitulo(m, baseExemplo().addDays(75), QStringLiteral("R$ 3.456,78"));
             m.definirTexto(campo::txcustodia, QStringLiteral("R$ 500,00"));
             m.definirTexto(campo::txSubtot_serv, QStringLiteral("R$ 25,00"));
             m.definirTexto(campo::txSubtot_reemb, QStringLiteral("R$ 40,00"));
             m.marcar(campo::ckadval_prorata, true);
         }},
        {"acertos do cliente",
         [](PlanilhaModelo& m, FonteMemoria& f) {
             preencherExemplo(m);
             IDR_CLIENTE = 7;
             f.acertos = 0.4;  // below 1: read again on every pass
         }},
        {"título pequeno e prazo curto",
         [](PlanilhaModelo& m, FonteMemoria&) {
             preencherExemplo(m);
             m.vg1().limpar();
             adicionarTitulo(m, baseExemplo().addDays(3), QStringLiteral("R$ 12,00"));
         }},
        // The discount falls as the factor rises: most targets lie behind the start.
        {"vencimento passado",
         [](PlanilhaModelo& m, FonteMemoria&) {
             preencherExemplo(m);
             m.vg1().definirCelula(1, coluna::venc, texto(baseExemplo().addDays(-20)));
         },
         {QStringLiteral("1,3")}},
        {"sem títulos", [](PlanilhaModelo& m, FonteMemoria&) {
             preencherExemplo(m);
             m.vg1().limpar();
         }},
    };
    const QString campos[] = {campo::txDes, campo::txEfet, campo::txfm, campo::txsubtot_impostos};
    int comparadas = 0, longas = 0;
    for (const Planilha& p : planilhas) {
        for (const QString& fator : p.fatores) {
            const double f = ConverteNumero(fator);
            for (const QString& c : campos) {
                const double inicial = precificadoEm(p, fator, c);
                // Reached exactly, reached between two steps, met at once, and past a bound.
                QList<double> alvos = {precificadoEm(p, TextoNumero(f + 0.05), c),
                                       precificadoEm(p, TextoNumero(f - 0.04), c) + 0.001, inicial};
                // Targets out of reach are tried only near a bound, where the search ends after
                // some 300 steps; from 3 up to 15 there would be 12,000.
                if (f > 14) alvos.append(1e12);
                if (f < 2) alvos.append(-1e12);
                for (const double alvo : alvos) {
                    SCOPED_TRACE(testing::Message() << p.nome << ", fator " << fator.toStdString() << ", "
                                                    << c.toStdString() << " -> " << alvo);
                    const Busca passo = buscar(p, fator, c, alvo, false);
                    const Busca rapida = buscar(p, fator, c, alvo, true);
                    // Either method hitting the check limit makes the two end states incomparable,
                    // so the pair is counted and skipped.
                    if (passo.r.fim == Fim::Interrompida || rapida.r.fim == Fim::Interrompida) {
                        ++longas;
                        continue;
                    }
                    EXPECT_EQ(rapida.r.fim, passo.r.fim);
                    EXPECT_EQ(rapida.estado.campos.value(campo::txFator).texto,
                              passo.estado.campos.value(campo::txFator).texto);
                    EXPECT_TRUE(rapida.estado == passo.estado) << diferencas(rapida.estado, passo.estado);
                    // Where the results do not move one way it steps, after a few pricings.
                    EXPECT_LE(rapida.r.precificacoes, passo.r.precificacoes + 40);
                    ++comparadas;
                }
            }
        }
    }
    // The tables give 252 pairs. These limits keep skipped searches from hollowing out the test:
    // with at most 11 skipped, at least 241 are compared.
    EXPECT_GT(comparadas, 200);
    EXPECT_LT(longas, 12);
}

// The longest search: every step from 1,001 to 15 for a target no factor reaches.
TEST_F(CalculosReversosRapida, FaixaInteiraComPoucasPrecificacoes) {
    // The default starting factors are not used here; the search below is given its own.
    const Planilha p{"cem títulos", titulosVariados(100)};
    for (const QString& c : {campo::txDes, campo::txEfet}) {
        SCOPED_TRACE(c.toStdString());
        const Busca rapida = buscar(p, QStringLiteral("1,001"), c, 1e12, true);
        EXPECT_EQ(rapida.r.fim, Fim::LimiteFator);
        EXPECT_EQ(rapida.estado.campos.value(campo::txFator).texto, "15");
        // Stepping would price 13,999 factors, from 1,001 to 14,999, to arrive at the same place.
        EXPECT_LE(rapida.r.precificacoes, 40);
        // The fallbacks differ on purpose of the comparison: unreadable text gives -1 on this side
        // and 0 in precificadoEm, so two unreadable fields cannot pass as equal.
        EXPECT_EQ(LerNumero(rapida.estado.campos.value(c).texto).value_or(-1), precificadoEm(p, QStringLiteral("14,999"), c));
    }
}

}  // namespace
