// The cash-book listing made with the installed template, byte for byte against pages
// written by hand: a list with an opening balance, entries on two dates, the day balance
// and the current balance; a list without an opening balance; lists without entries.
#include "listagem_caixa.h"
#include "banco_teste.h"

#include "cp1252.h"
#include "estado.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace quelvar;

namespace {

// Builds grids of ten cell texts by hand, runs them through the page maker with a fixed date, and
// compares the result with stored pages. linha() makes the rows, pagina() renders them, and le()
// reads both the template and the expected page as CP1252, so the two sides are compared as
// decoded text. The fixture sets the global company name before each test and clears it
// afterwards, so it can't carry over to the next.
const QString kModelos = quelvar::teste::PastaModelos();

// A file that can't be opened reads as an empty string, so a missing template or page shows up in
// the later checks, not here.
QString le(const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return DeCp1252(f.readAll());
}

ModeloRelatorio modelo() { return DivideModelo(le(kModelos + "/Rel_caixa.html"), VarianteModelo::UmaSecaoComRodape); }

QStringList linha(const char* data, const char* valor, const char* cat, const char* hist = "", const char* soma = "",
                  const char* op = "", const char* tit = "", const char* conta = "", const char* obs = "") {
    return {QString::fromUtf8(data), QString::fromUtf8(valor), QStringLiteral("0"),   QString::fromUtf8(cat),
            QString::fromUtf8(hist), QString::fromUtf8(soma),  QString::fromUtf8(op), QString::fromUtf8(tit),
            QString::fromUtf8(conta), QString::fromUtf8(obs)};
}

class ListagemCaixaTest : public ::testing::Test {
protected:
    void SetUp() override { IDR_EMPRESA = QStringLiteral("Firma & Cia"); }
    void TearDown() override { IDR_EMPRESA.clear(); }
    static QString pagina(const CelulasGrade& g) { return TextoRelatorioCaixa(modelo(), g, QString(), QDate(2026, 12, 15)); }
};

TEST_F(ListagemCaixaTest, ComSaldoAnteriorDuasDatasSaldoDoDiaESaldoAtual) {
    // The figures tie up: -150,00 + 50,00 + 200,50 gives the day balance of 100,50, and adding the
    // opening 1.000,00 gives 1.100,50.
    const CelulasGrade g = {
        linha("", "R$ 1.000,00", "SD PARCIAL"),
        linha("02/03/2026", "-R$ 150,00", "OPERACIONAL", "TARIFA & CIA", "-R$ 150,00", "12", "34", "BANCO ALFA",
              "OBSERVACAO COM MAIS DE TRINTA CARACTERES AQUI"),
        linha("02/03/2026", "R$ 50,00", "OPERACIONAL", "HIST <B>", "-R$ 100,00", "", "", "BANCO ALFA"),
        linha("03/03/2026", "R$ 200,50", "DESPESAS", "LUZ", "R$ 100,50", "", "", "BANCO ALFA", "x"),
        linha("", "R$ 100,50", "SD DIA"),
        linha("", "R$ 1.100,50", "SD ATUAL"),
    };
    // Stops here if the template gave no row section, since comparing pages would then say little
    // about the rows.
    ASSERT_FALSE(modelo().secao1.isEmpty());
    EXPECT_EQ(pagina(g), le(quelvar::teste::PastaModelos() + QStringLiteral("/../tests/dados/caixa_com_saldo.htm")));
}

TEST_F(ListagemCaixaTest, SemSaldoAnteriorOSaldoDoDiaDaOTotal) {
    const CelulasGrade g = {
        linha("02/03/2026", "R$ 10,00", "OPERACIONAL", "LÍQUIDO DE OPERAÇÃO", "R$ 10,00", "5", "", "Caixa Geral"),
        linha("03/03/2026", "-R$ 4,00", "DESPESAS", "LUZ", "R$ 6,00", "", "", "Caixa Geral"),
        linha("", "R$ 6,00", "SD DIA"),
    };
    EXPECT_EQ(pagina(g), le(quelvar::teste::PastaModelos() + QStringLiteral("/../tests/dados/caixa_sem_saldo.htm")));
}

TEST_F(ListagemCaixaTest, SemLinhasSoOTotal) {
    const ModeloRelatorio m = modelo();
    // Made from the template's own section, so a change in its markup doesn't break the test. The
    // second fill empties the fields the total row doesn't use.
    const QString total0 = Preenche(Preenche(m.secao1, {{"<#VAL#>", "<b>Total</b>"}, {"<#OBS#>", "<b>R$ 0,00</b>"}}),
                                    {{"<#CAT#>", ""}, {"<#HIST#>", ""}, {"<#OP#>", ""}, {"<#TIT#>", ""},
                                     {"<#CONTA#>", ""}, {"<#RECORD1#>", ""}});
    const struct {
        const char* nome;
        CelulasGrade grade;
    } casos[] = {{"nenhuma linha", {}}, {"so o saldo do dia", {linha("", "R$ 0,00", "SD DIA")}}};
    for (const auto& c : casos) {
        const QString p = pagina(c.grade);
        EXPECT_EQ(p.count("<tr><td"), 1) << c.nome;
        EXPECT_TRUE(p.contains(total0)) << c.nome;
    }
}

}  // namespace
