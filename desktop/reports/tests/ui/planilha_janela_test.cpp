// The worksheet printouts as the chooser calls them: each method reads the worksheet's
// boxes, Label13 and grid and the chooser's Label2 by name (stand-ins with those names),
// fills a template of markers and placeholders and writes the page, byte for byte.
#include "frmRelatorioHTML.h"

#include "abridor_falso.h"
#include "alvos.h"
#include "estado.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "../ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace substituta_planilha {

// The figures are fixed texts, not worked out from one another: the grid's third column adds up to
// 3.000,50 while txBruto says 3.000,00. A change to any text that reaches the page also changes
// the golden pages.
class frm_tit_planilhamento : public QWidget {
    Q_OBJECT
public:
    frm_tit_planilhamento() {
        const std::pair<const char*, const char*> caixas[] = {
            {"txSubtot_serv", "R$ 10,00"}, {"txDespesas", "R$ 5,50"},    {"txSubtot_reemb", "-R$ 2,00"},
            {"txAdv", "R$ 30,00"},         {"tx_liquido", "R$ 2.700,50"}, {"txBruto", "R$ 3.000,00"},
            {"txData_2", "05/03/2024"},    {"txsubtot_iof", "R$ 12,34"}, {"txCpmf", "1,5"},
            {"txPis", "R$ 6,50"},          {"txCofins", "R$ 30,00"},     {"txIss", "R$ 7,25"},
            {"txFator", "3,5"},            {"txPrazo", "45,333"},        {"txF_float", "2"},
            {"txaf", "1"},                 {"txEfet", "3,61234"},        {"txpmc", "44,5"}};
        for (const auto& [nome, texto] : caixas) {
            auto* e = new QLineEdit(QString::fromUtf8(texto), this);
            // The pointer isn't kept, so the object name is the way to reach a box, as findChild
            // does for txBruto below.
            e->setObjectName(QLatin1String(nome));
        }
        Label13 = new QLabel(QStringLiteral("100"), this);
        Label13->setObjectName("Label13");
        // Nine columns, of which the rows below fill five. The other four cells have no item, and
        // item() returns null for them.
        vg1 = new QTableWidget(0, 9, this);
        vg1->setObjectName("vg1");
        for (const QStringList& r : {QStringList{"1", "20/03/2024", "R$ 1.500,50", "15", "R$ 1.480,00"},
                                     QStringList{"2", "10/04/2024", "R$ 1.500,00", "36", "R$ 1.420,00"}}) {
            // The row count before the insertion is the index of the new row: 0, then 1.
            const int n = vg1->rowCount();
            vg1->insertRow(n);
            for (int c = 0; c < r.size(); ++c) vg1->setItem(n, c, new QTableWidgetItem(r[c]));
        }
    }
    QLabel* Label13;
    QTableWidget* vg1;
};

// Label2 starts empty. SetUp doesn't load this window, so the golden pages are printed without it.
class frm_print_planilha : public QWidget {
    Q_OBJECT
public:
    frm_print_planilha() {
        Label2 = new QLabel(this);
        Label2->setObjectName("Label2");
    }
    QLabel* Label2;
};

}  // namespace substituta_planilha

namespace planilha_janela_teste {

using namespace substituta_planilha;

class PlanilhaJanela : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder must be fresh, because QFile::copy refuses to overwrite an existing file and
        // the ASSERT on the copies would fail.
        ASSERT_TRUE(pastas_.valida());
        const QString pasta = pastas_.caminho("programa/relatorios/HTML");
        ASSERT_TRUE(QDir().mkpath(pasta));
        // Every layout's file holds the same test template of markers and placeholders.
        for (const char* nome : {"planilha_simples.html", "planilha_completa.html", "planilha_completa_hide.html",
                                 "planilha_completa_std1.htm", "planilha_completa_std1_hide.htm"})
            ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + "/../tests/dados/doc_planilha.htm",
                                    pasta + "/" + nome));
        RegistroAlvos::limpar();
        InstalaRelatorios();
        IDR_EMPRESA = QStringLiteral("Fomento Alfa Ltda");
        // The accents and the characters &, < and > are there because they need care in HTML; the
        // golden pages fix how they are written.
        IDR_NOME_CLIENTE = QStringLiteral("Ação & Cia <Ltda>");
        IDR_CNPJ_CLIENTE = 198765432000110;
        // Loaded before any print, since the methods read their figures from this window.
        Janelas::obter<frm_tit_planilhamento>();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        IDR_EMPRESA.clear();
        IDR_NOME_CLIENTE.clear();
        IDR_CNPJ_CLIENTE = 0;
    }
    // The three layouts write to this same path, so each page has to be read before the next call
    // replaces it.
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(PlanilhaJanela, PaginasDeOuroDosTresMetodos) {
    const std::pair<const char*, const char*> casos[] = {{"planilha_simples", "planilha_simples.htm"},
                                                         {"planilha_completa", "planilha_completa.htm"},
                                                         {"planilha_completa_std1", "planilha_completa_std1.htm"}};
    for (const auto& [metodo, ouro] : casos) {
        SCOPED_TRACE(metodo);
        // Cleared on each turn so that the count of one opened file belongs to this method alone.
        abridor_.abertos.clear();
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + QLatin1String(metodo), {QString()}));
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        // The five templates are identical here, so this comparison can't show which one was
        // picked; the next test does that.
        EXPECT_EQ(LeBytes(relatorio()), Ouro(ouro));
    }
}

// The chooser's "n" takes the reduced template of a complete layout; the worksheet's
// boxes are read at the moment of the call.
TEST_F(PlanilhaJanela, Label2DaEscolhaEscolheOModelo) {
    const QString pasta = pastas_.caminho("programa/relatorios/HTML/");
    for (const char* nome : {"planilha_completa.html", "planilha_completa_hide.html"}) {
        QFile f(pasta + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each template now carries its own file name, so the page tells which one was used, and
        // the marker shows the value of txBruto. The file closes at the end of each turn, before
        // any print reads it. The expected pages end in two line breaks: the template's own and
        // one added when the page is written.
        f.write(QByteArray(nome) + "|<#BRTIT#>\r\n");
    }
    // Changed after the window was loaded, so a value kept from the start would show R$ 3.000,00
    // instead.
    Janelas::obter<frm_tit_planilhamento>().findChild<QLineEdit*>("txBruto")->setText("R$ 9,00");
    // The match is exact: "N" and the empty label give the full template. "n" comes last on
    // purpose of the step after the loop, which unloads the chooser while its label still asks for
    // the reduced one.
    for (const char* rotulo : {"s", "N", "", "n"}) {
        SCOPED_TRACE(rotulo);
        Janelas::obter<frm_print_planilha>().Label2->setText(rotulo);
        frmRelatorioHTML::planilha_completa(QString());
        EXPECT_EQ(LeBytes(relatorio()), std::string(rotulo) == "n" ? "planilha_completa_hide.html|R$ 9,00\r\n\r\n"
                                                                   : "planilha_completa.html|R$ 9,00\r\n\r\n");
    }
    // Without the chooser loaded, the label is empty: the full template.
    Janelas::descarregar<frm_print_planilha>();
    // The last label was "n", so getting the full template here shows that nothing of the unloaded
    // window is remembered.
    frmRelatorioHTML::planilha_completa(QString());
    EXPECT_EQ(LeBytes(relatorio()), "planilha_completa.html|R$ 9,00\r\n\r\n");
}

}  // namespace planilha_janela_teste

#include "planilha_janela_test.moc"
