#include "calculos_reversos.h"

#include "numeros.h"
#include "pastas_teste.h"
#include "planilha_modelo.h"
#include "planilha_teste.h"
#include "precificacao.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;
using Fim = ResultadoBusca::Fim;

namespace {

class CalculosReversosTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        taxasDoExemplo();
        IDR_CLIENTE = 0;
        preencherExemplo(m_);
        motor_.CalculaPlanilha();
    }
    void TearDown() override { TaxasPadrao = {}; }

    double n(const QString& c) const { return ConverteNumero(m_.texto(c)); }

    // The worked example priced afresh at another factor: what a search must agree with.
    QString precificadoCom(const QString& fator, const QString& campo) {
        PlanilhaModelo outro;
        preencherExemplo(outro);
        outro.definirTexto(campo::txFator, fator);
        Precificacao(outro, OpcoesPrecificacao::planilhamento(), fonte_).CalculaPlanilha();
        return outro.texto(campo);
    }
    QString fatorVizinho(double delta) const { return TextoNumero(n(campo::txFator) + delta); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    PlanilhaModelo m_;
    std::shared_ptr<FonteMemoria> fonte_ = std::make_shared<FonteMemoria>();
    Precificacao motor_{m_, OpcoesPrecificacao::planilhamento(), fonte_};
    CalculosReversos reversos_{motor_};
};

TEST_F(CalculosReversosTest, PerguntasERespostaNaoNadaMuda) {
    const struct {
        const QString& campo;
        const char* digitado;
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
        const int passes = m_.passesExecutados();
        // The money-form fields show what was typed in money form already.
        m_.definirTexto(c.campo, QString::fromUtf8(c.digitado));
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

TEST_F(CalculosReversosTest, LiquidoAlcancadoAjustandoServicos) {
    // Below and above the net value without services (9569.35), and that value itself.
    for (const char* desejado : {"9500", "9000", "9600,55", "9569,35"}) {
        SCOPED_TRACE(desejado);
        preencherExemplo(m_);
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
        if (QString::fromLatin1(desejado) == "9569,35") {
            EXPECT_EQ(r.precificacoes, 1);
            EXPECT_EQ(servicos, 0);
        } else {
            EXPECT_EQ(servicos < 0, ConverteNumero(QString::fromLatin1(desejado)) > 9569.35);
        }
    }
}

TEST_F(CalculosReversosTest, BuscasDeFatorParamNoPrimeiroFatorQueAlcanca) {
    const struct {
        const char* nome;
        const QString& campo;
        const char* digitado;
        ResultadoBusca (CalculosReversos::*enter)();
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
        const double inicial = n(c.campo);
        m_.definirTexto(c.campo, QString::fromLatin1(c.digitado));
        const double alvo = ConverteNumero(QString::fromLatin1(c.digitado)) + c.acrescimo;
        const bool desce = inicial > alvo;
        const ResultadoBusca r = (reversos_.*c.enter)();
        EXPECT_EQ(r.fim, Fim::Alcancada);
        const double obtido = n(c.campo);
        // Reached at this factor, not yet at the one before it.
        const QString anterior = precificadoCom(fatorVizinho(desce ? 0.001 : -0.001), c.campo);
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
        // One pricing per step of 0.001, plus the first.
        EXPECT_EQ(r.precificacoes, qRound(std::fabs(n(campo::txFator) - 3) / 0.001) + 1);
    }
}

TEST_F(CalculosReversosTest, LimitesDoFatorPrecificamOFatorMostrado) {
    const struct {
        const char* nome;
        const char* fatorInicial;
        const char* desagio;
        const char* fatorFinal;
        int precificacoes;
    } casos[] = {
        // A discount no factor below 15 gives: up to the first step at 15 or more.
        {"teto", "14,99", "5000", "15", 11},
        // No discount: down to the first step at 1 or less.
        {"piso", "1,005", "0", "1", 6},
        // Already beyond the bound: one step, priced.
        {"acima do teto", "20", "0", "19,999", 2},
        {"abaixo do piso", "0,5", "5000", "0,501", 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        preencherExemplo(m_);
        m_.definirTexto(campo::txFator, QString::fromLatin1(c.fatorInicial));
        motor_.CalculaPlanilha();
        m_.definirTexto(campo::txDes, QString::fromLatin1(c.desagio));
        const ResultadoBusca r = reversos_.EnterDesagio();
        EXPECT_EQ(r.fim, Fim::LimiteFator);
        EXPECT_EQ(m_.texto(campo::txFator), QString::fromLatin1(c.fatorFinal));
        EXPECT_EQ(r.precificacoes, c.precificacoes);
        EXPECT_EQ(m_.texto(campo::txDes), precificadoCom(m_.texto(campo::txFator), campo::txDes));
        EXPECT_EQ(m_.texto(campo::tx_liquido), precificadoCom(m_.texto(campo::txFator), campo::tx_liquido));
    }
}

TEST_F(CalculosReversosTest, SemTitulosATaxaDigitadaFicaEOFatorVaiAoTeto) {
    m_.vg1().limpar();
    m_.definirTexto(campo::txFator, "14,95");
    motor_.CalculaPlanilha();
    m_.definirTexto(campo::txEfet, "3,5");
    const ResultadoBusca r = reversos_.EnterTaxaEfetiva();
    EXPECT_EQ(r.fim, Fim::LimiteFator);
    EXPECT_EQ(m_.texto(campo::txEfet), "3,5");
    EXPECT_EQ(m_.texto(campo::txFator), "15");
    EXPECT_EQ(r.precificacoes, 51);
}

TEST_F(CalculosReversosTest, InterrompidaComOsValoresDoFatorMostrado) {
    int consultas = 0;
    reversos_.cancelar = [&] { return ++consultas > 5; };
    m_.definirTexto(campo::txDes, "100");
    const ResultadoBusca r = reversos_.EnterDesagio();
    EXPECT_EQ(r.fim, Fim::Interrompida);
    EXPECT_EQ(r.precificacoes, 6);
    EXPECT_EQ(m_.texto(campo::txFator), "2,995");
    EXPECT_EQ(m_.texto(campo::txDes), precificadoCom("2,995", campo::txDes));
}

TEST_F(CalculosReversosTest, NaoComecaDuranteUmPasseNemComTextoQueNaoENumero) {
    ResultadoBusca durante;
    motor_.cederEventos = [&] {
        if (m_.passesExecutados() == 2 && durante.fim == Fim::NaoPerguntada && durante.precificacoes == 0) {
            m_.definirTexto(campo::txsubtot_impostos, "60");
            durante = reversos_.EnterTotalImpostos();
            durante.precificacoes = -1;  // marks that the handler ran
        }
    };
    motor_.CalculaPlanilha();
    motor_.cederEventos = nullptr;
    EXPECT_EQ(durante.precificacoes, -1);
    EXPECT_EQ(durante.fim, Fim::NaoPerguntada);
    m_.definirTexto(campo::txfm, "abc");
    EXPECT_EQ(reversos_.EnterFatorReal().fim, Fim::NaoPerguntada);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace
