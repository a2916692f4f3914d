// The position, expense and operations reports as the windows call them: each reads the
// grids and boxes of its window by name (stand-ins with those names here) and fills the
// installed templates whole.
#include "frmRelatorioHTML.h"
#include "banco_teste.h"

#include "abridor_falso.h"
#include "alvos.h"
#include "cp1252.h"
#include "estado.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "../ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace substituta_grades {

// A window with the named grids and boxes the reports read.
class ComGrades : public QWidget {
public:
    // The grid starts without rows and belongs to the window, which deletes it. The object name
    // matters because the reports look the grid up with findChild, so a misspelt name makes the
    // report find no grid.
    QTableWidget* grade(const QString& nome, int colunas) {
        auto* g = new QTableWidget(0, colunas, this);
        g->setObjectName(nome);
        return g;
    }
    // Appends one row and fills it from column 0. A list shorter than the grid leaves the
    // remaining cells without an item, and the reports read those as empty text. The grid owns the
    // items it is given.
    static void poe(QTableWidget* g, const QStringList& celulas) {
        const int r = g->rowCount();
        g->insertRow(r);
        for (int c = 0; c < celulas.size(); ++c) g->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
    QLineEdit* caixa(const QString& nome, const QString& texto) {
        auto* e = new QLineEdit(texto, this);
        e->setObjectName(nome);
        return e;
    }
};

class frmPosicao : public ComGrades {
    Q_OBJECT
public:
    frmPosicao() { vg1 = grade("vg1", 4); }
    QTableWidget* vg1;
};

class frm_despesasDescr : public ComGrades {
    Q_OBJECT
public:
    frm_despesasDescr() {
        vg1 = grade("vg1", 4);
        vg2 = grade("vg2", 4);
        Txdata_lancni = caixa("Txdata_lancni", "01/03/2026");
        Txdata_lancfim = caixa("Txdata_lancfim", "31/03/2026");
    }
    QTableWidget* vg1;
    QTableWidget* vg2;
    QLineEdit* Txdata_lancni;
    QLineEdit* Txdata_lancfim;
};

// The grid has 38 columns because the operations reports ask for column numbers up to 38, counted
// from 1. A narrower grid would make CelulasDaJanela skip the numbers beyond its width. The two
// date boxes are kept by name alone, as no test touches them directly.
class frm_procura_oper : public ComGrades {
    Q_OBJECT
public:
    frm_procura_oper() {
        vg1 = grade("vg1", 38);
        txResumo = new QPlainTextEdit(this);
        txResumo->setObjectName("txResumo");
        caixa("TxOperacao_data_2_ini", "");
        caixa("TxOperacao_data_2_fim", "");
    }
    QTableWidget* vg1;
    QPlainTextEdit* txResumo;
};

}  // namespace substituta_grades

namespace {

using namespace substituta_grades;

class RelatoriosJanelas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        // The registry is shared by the whole process, so it is emptied before InstalaRelatorios
        // registers the report methods that the tests call by name.
        RegistroAlvos::limpar();
        InstalaRelatorios();
        // The ampersand is deliberate test data: the installed pages are expected to show it
        // escaped, as "Firma &amp; Cia".
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
    }
    // Windows, registered methods and the company name are global state. Left in place, they would
    // carry over into the next test of the process.
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        IDR_EMPRESA.clear();
    }
    QString pasta() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }
    void modelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + "/" + nome);
        // A fatal assertion inside this helper leaves the helper, not the test that called it, so
        // a test goes on after a template that could not be opened.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(texto));
    }
    void instalado(const QString& nome) {
        // QFile::copy does not overwrite an existing file, so an earlier copy has to go first.
        QFile::remove(pasta() + "/" + nome);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QStringLiteral("/") + nome, pasta() + "/" + nome));
    }
    // The reports of these tests write to this one page, so it has to be read before the next
    // report runs.
    QByteArray lido() const { return LeBytes(pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm"))); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(RelatoriosJanelas, PosicaoDaJanela) {
    // The part between RECORD1 and ENDRECORD1 is the row template, while #DATA# stands outside it
    // twice, before and after the rows.
    modelo("posicao_carteira.htm", "Posicao #DATA#\r\n<#RECORD1#>[#POSICAO#|#VALOR#|#QTD#|#PZ#]\r\n"
                                   "<#ENDRECORD1#>fim #DATA# <#EMPRESA#> <#TIPO#> #EBEBEB\r\n");
    auto& w = Janelas::obter<frmPosicao>();
    w.poe(w.vg1, {"Cheques Liquidados", "R$      1.234,56", "3", "12,5"});
    w.poe(w.vg1, {"Total A vencer", "R$        100,00", "1", "30"});
    w.poe(w.vg1, {"Clientes & Cia", "R$          0,00", "0", "0"});
    // The report is called by its registered name with its arguments in a list, so the test covers
    // the registration as well as the report.
    ASSERT_TRUE(RegistroAlvos::chamar("frmRelatorioHTML.Relatorio_Posicao_Carteira", {QStringLiteral("02/03/2026")}));
    EXPECT_EQ(lido(), Ouro("posicao_3.htm"));
    ASSERT_EQ(abridor_.abertos.size(), 1);
}

TEST_F(RelatoriosJanelas, DespesasDaJanela) {
    modelo("relatorio_despesa.htm", "#DATA# a #DATA2#\r\n<#RECORD1#>[#POSICAO#|#VALOR#]\r\n<#ENDRECORD1#>fim\r\n");
    auto& w = Janelas::obter<frm_despesasDescr>();
    // The figures of vg2 agree with its last row, whose description is empty: 1.300,50 + 200,00 =
    // 1.500,50. The 9,00 of the one-letter row is not part of that sum.
    for (const QStringList& l : QList<QStringList>{{"OPERACIONAL", "R$ 1.100,50", "R$ 200,00", "R$ 1.300,50"},
                                                   {"Y", "", "", "R$ 9,00"},
                                                   {"PESSOAL & CIA", "", "R$ 200,00", "R$ 200,00"},
                                                   {"", "", "", "R$ 1.500,50"}})
        w.poe(w.vg2, l);
    // The two OPERACIONAL rows here add up to the OPERACIONAL row of vg2: 1.000,50 + 100,00 =
    // 1.100,50 in the second column and 1.000,50 + 300,00 = 1.300,50 in the last.
    for (const QStringList& l : QList<QStringList>{{"OPERACIONAL - TARIFAS", "R$ 1.000,50", "", "R$ 1.000,50"},
                                                   {"X", "R$ 5,00", "", "R$ 5,00"},
                                                   {"OPERACIONAL - MOTOBOY", "R$ 100,00", "R$ 200,00", "R$ 300,00"},
                                                   {"PESSOAL & CIA - VALE", "", "", "R$ 0,00"},
                                                   {"", "", "", "R$ 1.500,50"}})
        w.poe(w.vg1, l);
    ASSERT_TRUE(RegistroAlvos::chamar("frmRelatorioHTML.Relatorio_Despesas", {QString()}));
    EXPECT_EQ(lido(), Ouro("despesas.htm"));
    ASSERT_EQ(abridor_.abertos.size(), 1);
}

// The installed templates: no marker or placeholder left, the values in the page.
TEST_F(RelatoriosJanelas, ModelosInstaladosPreenchidos) {
    for (const char* m : {"posicao_carteira.htm", "relatorio_despesa.htm", "Rel_operacoes.htm",
                          "Rel_operacoes_contabilidadeRS.htm", "Rel_operacoes_contabilidade_depesas.htm",
                          "Rel_operacoes_iss_des_adv.htm", "Rel_operacoes_detalhado.html", "Rel_operacoes_cnpj.htm"})
        instalado(QLatin1String(m));
    auto& p = Janelas::obter<frmPosicao>();
    p.poe(p.vg1, {"Total em Carteira", "R$ 9,99", "7", "45"});
    ASSERT_TRUE(RegistroAlvos::chamar("frmRelatorioHTML.Relatorio_Posicao_Carteira", {QStringLiteral("02/03/2026")}));
    QByteArray r = lido();
    // Markers open with "<#", so one search covers the record markers and those such as
    // <#EMPRESA#>. The whole page is printed when the check fails.
    EXPECT_FALSE(r.contains("#POSICAO#") || r.contains("#DATA#") || r.contains("<#")) << r.toStdString();
    EXPECT_TRUE(r.contains("Total em Carteira") && r.contains("02/03/2026"));

    auto& d = Janelas::obter<frm_despesasDescr>();
    // vg2 stays without rows. That is enough for the report to run, since Relatorio_Despesas
    // requires both grids to exist but not to hold anything.
    d.poe(d.vg1, {"", "", "", "R$ 3,00"});
    ASSERT_TRUE(RegistroAlvos::chamar("frmRelatorioHTML.Relatorio_Despesas", {QString()}));
    r = lido();
    // "#DATA" has no closing hash here, so the search also catches a leftover #DATA2#.
    EXPECT_FALSE(r.contains("#POSICAO#") || r.contains("#DATA") || r.contains("<#")) << r.toStdString();
    EXPECT_TRUE(r.contains("R$ 3,00") && r.contains("31/03/2026"));

    auto& o = Janelas::obter<frm_procura_oper>();
    QStringList linha;
    // Every cell first gets an amount, then the cells that need something else are replaced. The
    // indexes count from 0, so linha[4] is column 5 in the numbering used by gradeOperacoes.
    for (int c = 0; c < 38; ++c) linha << QStringLiteral("R$          1,00");
    linha[0] = "77";
    linha[1] = "02/03/2026";
    linha[2] = "CLIENTE X";
    linha[4] = "30";
    linha[6] = "2,5";
    linha[8] = "R$ 0,00";
    o.poe(o.vg1, linha);
    // The box gives its text back with bare line feeds, and the report restores CR LF. The page
    // must then show a <BR> after both lines, including the last.
    o.txResumo->setPlainText("Resumo A\r\nResumo B\r\n");
    for (const char* m : {"Relatorio_operacoes", "Relatorio_operacoesRS", "Relatorio_operacoesRScomreembolsos",
                          "Relatorio_operacoesFATORDESPESA", "Relatorio_operacoes_cliente", "Relatorio_operacoes_venc",
                          "Relatorio_operacoes_cliente_iss_des_adv", "Relatorio_operacoes_RS_cliente",
                          "Relatorio_operacoes_RS_venc", "Relatorio_operacoes_cliente_iss_des_adv_sa",
                          "Relatorio_operacoes_brenvoldi", "Relatorio_operacoes_brenvoldi_nome",
                          "Relatorio_operacoes_cnpj"}) {
        SCOPED_TRACE(m);
        // Clearing the list makes the count of one below refer to this report alone, not to those
        // run before it.
        abridor_.abertos.clear();
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + m, {QString()}));
        ASSERT_EQ(abridor_.abertos.size(), 1);
        r = lido();
        EXPECT_FALSE(r.contains("<#")) << r.toStdString();
        for (const char* v : {"77", "CLIENTE X", "Firma &amp; Cia", "Resumo A<BR>Resumo B<BR>"})
            EXPECT_TRUE(r.contains(v)) << v;
    }
    // Checked once after the loop, so a message box raised by any report of this test fails it.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace

#include "relatorios_janelas_test.moc"
