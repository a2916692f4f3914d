/*
 * Checks how the worksheet's check boxes are saved to and loaded from the kChaveConfigPlanilha key
 * under HKEY_CURRENT_USER. SalvaConfigs writes the boxes named by caixasSalvas() as "1" or "0",
 * and CarregaConfigs sets them on a model from that text. The tests go through a first use, a
 * round trip between two models, and values written straight into the key.
 */
#include "opcoes_planilha.h"

#include "pastas_teste.h"
#include "planilha_modelo.h"
#include "qt_gtest.h"
#include "registro.h"

#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::PastasTeste;

namespace {

class OpcoesPlanilhaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(pastas_.valida()); }
    PastasTeste pastas_;
};

// With nothing saved yet, loading must actively untick: preencherPadroes leaves cktemp_adic
// ticked, and CarregaConfigs clears it.
TEST_F(OpcoesPlanilhaTest, PrimeiroUsoDeixaTodasDesmarcadas) {
    PlanilhaModelo m;
    m.preencherPadroes();
    EXPECT_TRUE(m.marcado(campo::cktemp_adic));
    CarregaConfigs(m);
    for (const QString& c : caixasSalvas()) EXPECT_FALSE(m.marcado(c)) << c.toStdString();
}

TEST_F(OpcoesPlanilhaTest, SalvaECarregaCadaCombinacao) {
    // Each box alone, and all of them, so that no value is read under another's name.
    QList<QStringList> combinacoes;
    for (const QString& c : caixasSalvas()) combinacoes.append({c});
    combinacoes.append(caixasSalvas());
    combinacoes.append(QStringList());
    for (const QStringList& marcadas : combinacoes) {
        PlanilhaModelo m;
        for (const QString& c : caixasSalvas()) m.marcar(c, marcadas.contains(c));
        SalvaConfigs(m);
        for (const QString& c : caixasSalvas())
            EXPECT_EQ(GetString(HKEY_CURRENT_USER, kChaveConfigPlanilha, c), marcadas.contains(c) ? "1" : "0");
        PlanilhaModelo outra;
        // Starts every saved box at the opposite of the expected state, so a box that the load
        // skips fails the comparison.
        for (const QString& c : caixasSalvas()) outra.marcar(c, !marcadas.contains(c));
        CarregaConfigs(outra);
        for (const QString& c : caixasSalvas()) EXPECT_EQ(outra.marcado(c), marcadas.contains(c)) << c.toStdString();
    }
    // The boxes that are not saved stay out of the key.
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, kChaveConfigPlanilha, campo::ckfloat_prorata), QString());
}

// The text counts as a number with a decimal comma, and only a whole part of one ticks the box:
// "1,4" and "01" do, "2" and "abc" do not.
TEST_F(OpcoesPlanilhaTest, ValoresGuardadosComoTexto) {
    const struct {
        const char* valor;
        bool marcado;
    } casos[] = {
        {"1", true}, {"0", false}, {"", false}, {"2", false}, {"abc", false}, {"1,4", true}, {"01", true},
    };
    PlanilhaModelo m;
    for (const auto& c : casos) {
        SaveString(HKEY_CURRENT_USER, kChaveConfigPlanilha, "ck_fds", c.valor);
        m.marcar(campo::ck_fds, !c.marcado);
        CarregaConfigs(m);
        EXPECT_EQ(m.marcado(campo::ck_fds), c.marcado) << c.valor;
    }
}

}  // namespace
