// The expense control's two grids computed against the test database: groups, the
// general cash split, the sign rule, the period's bounds, the history filter and the grand
// totals' last cent; and the history codes the window offers.
#include "caixa_teste.h"
#include "controle_despesas.h"
#include "historicos.h"

#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QDate dia1(2026, 3, 2), dia2(2026, 3, 10), dia3(2026, 3, 31);

// History codes of the seed: 31 and 32 "DESPESA 2.1.x" of category 2, 49 of category 3,
// 2 of category 1.
class ControleDespesas : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        if (HasFatalFailure()) return;
        executa("INSERT INTO contas (conta_id, nome, banco_cc) VALUES (5, 'BANCO BETA', 1)");
    }
    static ResultadoControleDespesas calcula(const QDate& a, const QDate& b, qint64 historico = 0) {
        return CalculaDespesas(strConn(), a, b, historico);
    }
    static QList<QStringList> celulas(const QList<LinhaControleDespesas>& g) {
        QList<QStringList> r;
        for (const auto& l : g) r.append(l.celulas);
        return r;
    }
    static QList<qint64> chaves(const QList<LinhaControleDespesas>& g) {
        QList<qint64> r;
        for (const auto& l : g) r.append(l.chave);
        return r;
    }
};

const QStringList total(const char* t) { return {"", "", "", QString::fromUtf8(t)}; }

TEST_F(ControleDespesas, PeriodoSemLinhasDaSoATotalZero) {
    linha(1, "-50", dia1, 2);  // category 1 never counts
    const auto r = calcula(dia1, dia3);
    EXPECT_EQ(celulas(r.categorias), QList<QStringList>{total("R$ 0,00")});
    EXPECT_EQ(celulas(r.historicos), QList<QStringList>{total("R$ 0,00")});
    EXPECT_EQ(r.historicos.last().chave, 0);
}

TEST_F(ControleDespesas, CaixaGeralComoGravadoEOutrasContasInvertidas) {
    linha(1, "-100", dia1, 31);
    linha(1, "-20.5", dia2, 32);
    linha(2, "-30", dia2, 49);
    linha(5, "-45.25", dia3, 49);
    linha(2, "10", dia3, 49);
    const auto r = calcula(dia1, dia3);
    EXPECT_EQ(celulas(r.categorias), (QList<QStringList>{
                                         {"DESPESAS COM PESSOAL", "-R$ 120,50", "", "-R$ 120,50"},
                                         {"DESPESAS TRIBUTÁRIAS", "", "R$ 65,25", "R$ 65,25"},
                                         total("-R$ 55,25"),
                                     }));
    EXPECT_EQ(chaves(r.categorias), (QList<qint64>{2, 3, 0}));
    EXPECT_EQ(celulas(r.historicos), (QList<QStringList>{
                                         {"DESPESAS COM PESSOAL - DESPESA 2.1.1", "-R$ 100,00", "", "-R$ 100,00"},
                                         {"DESPESAS COM PESSOAL - DESPESA 2.1.2", "-R$ 20,50", "", "-R$ 20,50"},
                                         {"DESPESAS TRIBUTÁRIAS - DESPESA 2.2.1", "", "R$ 65,25", "R$ 65,25"},
                                         total("-R$ 55,25"),
                                     }));
    EXPECT_EQ(chaves(r.historicos), (QList<qint64>{31, 32, 49, 0}));
}

TEST_F(ControleDespesas, ContaUmEOutraNoMesmoGrupo) {
    linha(1, "-100", dia1, 31);
    linha(3, "40", dia1, 31);
    const auto r = calcula(dia1, dia1);
    EXPECT_EQ(r.historicos.first().celulas,
              (QStringList{"DESPESAS COM PESSOAL - DESPESA 2.1.1", "-R$ 100,00", "-R$ 40,00", "-R$ 140,00"}));
    EXPECT_EQ(r.categorias.last().celulas, total("-R$ 140,00"));
}

TEST_F(ControleDespesas, DatasDoInicioEDoFimContam) {
    linha(1, "-1", dia1.addDays(-1), 31);
    linha(1, "-2", dia1, 31);
    linha(1, "-4", dia3, 31);
    linha(1, "-8", dia3.addDays(1), 31);
    EXPECT_EQ(calcula(dia1, dia3).historicos.last().celulas, total("-R$ 6,00"));
    // An empty box drops its bound.
    EXPECT_EQ(calcula(QDate(), dia3).historicos.last().celulas, total("-R$ 7,00"));
    EXPECT_EQ(calcula(dia1, QDate()).historicos.last().celulas, total("-R$ 14,00"));
}

TEST_F(ControleDespesas, UmHistoricoRestringeAsDuasGrades) {
    linha(1, "-100", dia1, 31);
    linha(1, "-20", dia1, 32);
    linha(2, "-30", dia1, 49);
    const auto r = calcula(dia1, dia3, 32);
    EXPECT_EQ(celulas(r.categorias),
              (QList<QStringList>{{"DESPESAS COM PESSOAL", "-R$ 20,00", "", "-R$ 20,00"}, total("-R$ 20,00")}));
    EXPECT_EQ(celulas(r.historicos),
              (QList<QStringList>{{"DESPESAS COM PESSOAL - DESPESA 2.1.2", "-R$ 20,00", "", "-R$ 20,00"},
                                  total("-R$ 20,00")}));
}

TEST_F(ControleDespesas, OsTotaisPodemDiferirNoUltimoCentavo) {
    // Two codes of one category with half a cent each: the category adds the sums as read
    // (one cent), the history grid adds what its cells show (a cent each).
    linha(1, "0.005", dia1, 31);
    linha(1, "0.005", dia1, 32);
    const auto r = calcula(dia1, dia3);
    EXPECT_EQ(r.categorias.last().celulas, total("R$ 0,01"));
    EXPECT_EQ(r.historicos.last().celulas, total("R$ 0,02"));
}

TEST_F(ControleDespesas, LancadosManualSomaOsValoresGravadosDasContas) {
    // Three other accounts with half a cent each: their exact sum, not each cell re-read.
    executa("INSERT INTO contas (conta_id, nome, banco_cc) VALUES (6, 'BANCO GAMA', 1)");
    linha(2, "-444.445", dia1, 31);
    linha(5, "-444.445", dia1, 31);
    linha(6, "-444.445", dia1, 31);
    const auto r = calcula(dia1, dia3);
    const QStringList esperada{"DESPESAS COM PESSOAL - DESPESA 2.1.1", "", "R$ 1.333,34", "R$ 1.333,34"};
    EXPECT_EQ(r.historicos.first().celulas, esperada);
    EXPECT_EQ(r.historicos.last().celulas, total("R$ 1.333,34"));
    QStringList categoria = esperada;
    categoria[0] = "DESPESAS COM PESSOAL";
    EXPECT_EQ(r.categorias.first().celulas, categoria);
    EXPECT_EQ(r.categorias.last().celulas, total("R$ 1.333,34"));
}

TEST_F(ControleDespesas, ListaSemCategoriaUmNemTextosCurtos) {
    executa("INSERT INTO historico (historico_id, historico_cat_id, c_d, historico) VALUES (900, 2, 0, 'AB'), "
            "(901, 2, 0, 'ABC')");
    QList<qint64> ids;
    for (const EntradaHistorico& h : CarregaHistoricosEscolha(strConn(), true)) ids.append(h.historico_id);
    EXPECT_TRUE(ids.contains(31));
    EXPECT_TRUE(ids.contains(901));
    EXPECT_FALSE(ids.contains(900));
    EXPECT_FALSE(ids.contains(1));
    EXPECT_FALSE(ids.contains(2));
    // Without the filter the cash book's list still has category 1.
    ids.clear();
    for (const EntradaHistorico& h : CarregaHistoricosEscolha(strConn())) ids.append(h.historico_id);
    EXPECT_TRUE(ids.contains(2));
}

}  // namespace
