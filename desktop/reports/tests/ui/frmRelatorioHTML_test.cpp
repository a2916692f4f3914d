// The report methods as the windows call them: they read the calling window's grid by
// name, write Relatorio.htm in the user's data folder and hand it to the opener.
#include "frmRelatorioHTML.h"
#include "banco_teste.h"

#include "abridor_falso.h"
#include "cp1252.h"
#include "../ouro_teste.h"
#include "alvos.h"
#include "estado.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace quelvar;
using namespace quelvar::teste;

// Stand-ins with the controls the reports read, registered under the real windows' names.
namespace substituta {

// The report code finds a window by its class name and the controls by object name, so both must
// match exactly. Q_OBJECT supplies the class name to the meta-object, and because the class is
// declared in a .cpp, the .moc include at the end of the file is what brings in its generated
// code.
class frm_acertos : public QWidget {
    Q_OBJECT
public:
    frm_acertos() {
        lbCliente = new QLabel(this);
        lbCliente->setObjectName(QStringLiteral("lbCliente"));
        vg1 = new QTableWidget(0, 4, this);
        vg1->setObjectName(QStringLiteral("vg1"));
    }
    // Appends one row in grid order: value, date, history, note. The grid takes ownership of the
    // items. It has four columns and is not widened here, so a row must hold at most four cells.
    void poe(const QStringList& celulas) {
        const int r = vg1->rowCount();
        vg1->insertRow(r);
        for (int c = 0; c < celulas.size(); ++c) vg1->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
    QLabel* lbCliente;
    QTableWidget* vg1;
};

// A model grid behind a sorting proxy, as a header-click sort shows it.
class frm_transferir : public QWidget {
    Q_OBJECT
public:
    // The view is attached to the proxy, not to the model. After a sort, row 0 of vg1 can be the
    // last row of modelo, which lets a test tell whether a report follows the order on screen or
    // the order of insertion. Model and proxy are children of the window because setModel takes no
    // ownership.
    frm_transferir() {
        modelo = new QStandardItemModel(0, 9, this);
        ordem = new QSortFilterProxyModel(this);
        ordem->setSourceModel(modelo);
        vg1 = new QTableView(this);
        vg1->setObjectName(QStringLiteral("vg1"));
        vg1->setModel(ordem);
    }
    // Rows go into the source model, which owns the items from then on, and reach the view through
    // the proxy. A row with fewer than nine texts leaves its last cells without an item.
    void poe(const QStringList& celulas) {
        QList<QStandardItem*> itens;
        for (const QString& c : celulas) itens.append(new QStandardItem(c));
        modelo->appendRow(itens);
    }
    QStandardItemModel* modelo;
    QSortFilterProxyModel* ordem;
    QTableView* vg1;
};

// A window with a plain list vg1, as the title windows build it.
class ComGrade : public QWidget {
public:
    // This base has no Q_OBJECT, so by itself it would report the class name QWidget. Each derived
    // window therefore needs the macro even though its body is otherwise empty.
    ComGrade() {
        vg1 = new QTableWidget(0, 8, this);
        vg1->setObjectName(QStringLiteral("vg1"));
    }
    void poe(const QStringList& celulas) {
        const int r = vg1->rowCount();
        vg1->insertRow(r);
        // The column has to exist before setItem can place a cell in it. The grid starts at 8
        // columns and grows to the widest row seen, for example to 15 for a title that carries
        // late interest; it does not shrink for a shorter row, whose last cells stay without an
        // item.
        if (celulas.size() > vg1->columnCount()) vg1->setColumnCount(int(celulas.size()));
        for (int c = 0; c < celulas.size(); ++c) vg1->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
    QTableWidget* vg1;
};

// Adds no behaviour: the class exists for its name, which is how a report picks this grid rather
// than the one of another window with the same layout.
class frm_procura_tit : public ComGrade {
    Q_OBJECT
};
class frm_risco_procura_tit : public ComGrade {
    Q_OBJECT
};
class frm_tit_baixas : public ComGrade {
    Q_OBJECT
};
class frm_tit_subst : public ComGrade {
    Q_OBJECT
};

// The position in this list is the column number used by the tests, counted from 1: "Venc." is 3,
// "Baixado em:" is 12, "Mora" is 15, and the last one is 35. Cell lists count from 0, so "Mora" is
// element 14 there. Inserting a header in the middle shifts the chooser's data, tituloGerente and
// the expected pages together.
const QStringList kTitulosGerente = {
    "Titulo",       "Valor",        "Venc.",         "Esp",          "Cliente",         "Sacado",
    "Borderô Nº",   "Digitado em:", "Nosso Número",  "Emitido em:",  "Fechado",         "Baixado em:",
    "Baixa Vencido", "Representante", "Mora",        "Custódia R$",  "Transf em:",      "Tipo de Baixa",
    "Op Realiz. em:", "Ch.Banco",    "Ch.Agencia",    "Ch.CMP",       "Ch.CNC7",         "Ch.Devolvido",
    "Recomprado",   "Prorrogado",   "Substituido",   "Em Protesto",  "Estornado",       "Id Interno",
    "Conta",        "Obs.",         "Sacado CNPJ / CPF", "Sacado Telefone", "Cliente CNPJ"};

class frmChecagem : public ComGrade {
    Q_OBJECT
public:
    // Six answer columns stand before the 35 title columns, 41 in total, so a title column moves
    // six places to the right: "Venc.", number 3 in the manager's grid, is number 9 here. The
    // column count is set first because setHorizontalHeaderLabels ignores labels beyond the
    // existing columns.
    frmChecagem() {
        vg1->setColumnCount(int(kTitulosGerente.size()) + 6);
        vg1->setHorizontalHeaderLabels(QStringList{"NF", "Entregue", "Canhoto", "DOCT", "RESTR", "NOTIF"} +
                                       kTitulosGerente);
    }
};

// The chooser's six lists: every header of the manager's grid, the column number as data.
class frm_procura_tit_aux : public QWidget {
    Q_OBJECT
public:
    frm_procura_tit_aux() {
        // The mixed case matters, since object names are compared with case. The order of this
        // array is also the order in which escolhe hands out its column numbers.
        const char* nomes[] = {"Cb1", "Cb2", "Cb3", "cb4", "cb5", "cb6"};
        for (int i = 0; i < 6; ++i) {
            auto* c = new QComboBox(this);
            c->setObjectName(QLatin1String(nomes[i]));
            // The item's data counts from 1 while its index counts from 0. A new list shows its
            // first entry, so a list that escolhe has not touched stands for column 1, "Titulo".
            for (int coluna = 1; coluna <= kTitulosGerente.size(); ++coluna)
                c->addItem(kTitulosGerente[coluna - 1], coluna);
            listas.append(c);
        }
    }
    // Column numbers, one per list.
    void escolhe(const QList<int>& colunas) {
        // Column n sits at index n - 1, so 7 selects index 6, "Borderô Nº". Fewer than six numbers
        // leave the remaining lists as they were; more than six would read past the end of listas.
        for (int i = 0; i < colunas.size(); ++i) listas[i]->setCurrentIndex(colunas[i] - 1);
    }
    QList<QComboBox*> listas;
};

}  // namespace substituta

namespace {

// Targets are called by text, "module.method", not through a C++ symbol. A renamed method
// therefore shows up as a failing chamar at run time, not as a compile error.
const QString kAcertos = QStringLiteral("frmRelatorioHTML.Relatorio_acertos");
const QString kTransferir = QStringLiteral("frmRelatorioHTML.Relatorio_transferir_titulos_vencimento");
// The rule drawn in the cells of a separator row. Pages are compared byte for byte, so quoting and
// attribute order must stay as they are.
const QString kHr = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");

class RelatoriosHtml : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no report is called without its
    // template folder. The target registry is cleared before InstalaRelatorios fills it, and the
    // company name is a global that the pages print in place of <#EMPRESA#>; its accents also
    // exercise the encoding of the page.
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        RegistroAlvos::limpar();
        InstalaRelatorios();
        IDR_EMPRESA = QStringLiteral("Fomento São José");
    }
    // Windows, registry and company name are shared by the whole process, so they are reset for
    // the next test. This runs before the fixture's members are destroyed, so the folders and the
    // fakes still exist while the windows are unloaded.
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        IDR_EMPRESA.clear();
    }
    QString pasta() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }
    QString relatorio() const { return pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm")); }
    // The file is opened without the Text flag, so the \r\n in a template reaches the disk
    // unchanged on every platform. Leaving the function closes the file and flushes it, which must
    // happen before a report reads it. A failed ASSERT leaves this helper only; the calling test
    // goes on.
    void gravaModelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toLatin1());
    }
    // The marker text keeps a page that was not written apart from one written empty, and makes
    // the failed comparison readable.
    QByteArray leRelatorio() const {
        QFile f(relatorio());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
    // Expects exactly one page shown in the browser and none printed. The ASSERT on the size comes
    // first because the next lines index element 0. The list accumulates over calls, so a test
    // that runs several reports must clear abertos before each run.
    void esperaAberto() {
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        EXPECT_TRUE(abridor_.impressos.isEmpty());
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

// Covers the settlement listing: column order, escaping, the value total and line breaks. The grid
// holds value before date while the template asks for date before value, so cells copied by
// position would show up as swapped.
TEST_F(RelatoriosHtml, AcertosDaGradeDaJanela) {
    // The repeated stretch is what lies between the two markers, including the line break right
    // after <#RECORD1#>. That is why each expected row starts with an extra \r\n. The argument
    // fills both <#TIPO#> and <#CLIENT#>.
    gravaModelo("Rel_acertos.html",
                QString::fromUtf8("<h1><#EMPRESA#></h1><p><#TIPO#></p>\r\n"
                                  "<table>\r\n"
                                  "<#RECORD1#>\r\n"
                                  "<tr><td><#DATA#></td><td><#VALOR#></td><td><#HIST#></td><td><#OBS#></td></tr>\r\n"
                                  "<#ENDRECORD1#>\r\n"
                                  "</table><p>Cliente: <#CLIENT#></p>\r\n"));
    auto& w = Janelas::obter<substituta::frm_acertos>();
    ASSERT_EQ(Janelas::achar(QStringLiteral("frm_acertos")), &w);
    w.lbCliente->setText(QStringLiteral("Padaria Pão & Cia"));
    w.poe({"R$ 100,00", "05/02/2024", "Mora", "Título 12"});
    // Two cases in one row: a value with a thousands point, and a note with angle brackets that
    // must arrive as &lt;script&gt;. The total row then shows 100,00 + 1.000,25 = 1.100,25, so the
    // point has to be read as a separator and the comma as the decimal sign.
    w.poe({"R$ 1.000,25", "06/02/2024", "Tarifa", "<script>"});

    ASSERT_TRUE(RegistroAlvos::chamar(kAcertos, {w.lbCliente->text()}));

    const QString cliente = QString::fromUtf8("Padaria Pão &amp; Cia");
    // Three copies of the record are expected, two for the grid rows and one for the total, whose
    // other cells are empty. The page ends with the template's own line break plus one more.
    const QString esperado =
        QString::fromUtf8("<h1>Fomento São José</h1><p>") + cliente + "</p>\r\n<table>\r\n" +
        "\r\n<tr><td>05/02/2024</td><td>R$ 100,00</td><td>Mora</td><td>" + QString::fromUtf8("Título 12") +
        "</td></tr>\r\n" +
        "\r\n<tr><td>06/02/2024</td><td>R$ 1.000,25</td><td>Tarifa</td><td>&lt;script&gt;</td></tr>\r\n" +
        "\r\n<tr><td></td><td><b>R$ 1.100,25</b></td><td></td><td></td></tr>\r\n" +
        "\r\n</table><p>Cliente: " + cliente + "</p>\r\n\r\n";
    EXPECT_EQ(leRelatorio(), esperado.toLatin1());
    esperaAberto();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(RelatoriosHtml, TransferirAgrupaAsLinhasMarcadasNaOrdemMostrada) {
    // The markers do not enclose a whole row: the opening <tr> stands before <#RECORD1#> and
    // </table> stands inside the record. The expected page nevertheless has a <tr> on every row
    // and a single </table> after the last one, so the report has to rearrange the template text
    // around the markers.
    gravaModelo("Rel_tit_vencimento.htm",
                QString::fromUtf8("<#EMPRESA#>|<#TIPO#>|<#STVENC#> a <#ENDVENC#>\r\n"
                                  "<tr><#RECORD1#><td><#CLIENT#></td><td><#VENC#></td><td><#TIT#></td><td><#E#></td>"
                                  "<td><#SAC#></td><td>R$ <#VALOR#></td></tr>\r\n"
                                  "</table><#ENDRECORD1#>\r\n"));
    auto& w = Janelas::obter<substituta::frm_transferir>();
    w.poe({"Sim", "D-3", "R$ 300,00", "15/04/2024", "DUPLICATA", "Cliente A", "Sacado A", "Conta 1", "obs"});
    w.poe({"Sim", "C-1", "R$ 50,50", "12/04/2024", "CHEQUE", "Cliente B", "Sacado B", "Conta 1", ""});
    // An unticked row whose date falls between the two groups. If it were read, the page would
    // gain a 13/04/2024 group and 999,00 in the total.
    w.poe({"Não", "X-9", "R$ 999,00", "13/04/2024", "CHEQUE", "Cliente C", "Sacado C", "", ""});
    w.poe({"Sim", "D-2", "R$ 1.200,00", "12/04/2024", "DUPLICATA", "Cliente A", "Sacado D", "", ""});
    // Shown sorted by due-date text: 12/04 (C-1, D-2), 13/04 (unticked), 15/04.
    w.ordem->sort(3, Qt::AscendingOrder);

    ASSERT_TRUE(
        RegistroAlvos::chamar(kTransferir, {QString::fromUtf8("Transferir 3 Títulos, Valor Total de: R$ 1.550,50")}));

    // Builds one expected row in template order. The "R$ " is template text, so it stays even
    // where the value is empty, as in a group's heading row. The fourth cell is the first letter
    // of the kind: "DUPLICATA" gives D, "CHEQUE" gives C.
    auto linha = [](const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
                    const QString& valor) {
        return "<tr><td>" + cli + "</td><td>" + venc + "</td><td>" + tit + "</td><td>" + e + "</td><td>" + sac +
               "</td><td>R$ " + valor + "</td></tr>\r\n";
    };
    // In a separator row the "R$" of the template is replaced by a rule too, which is why the
    // value cell holds two rules with a space between them.
    const QString separador = "<tr><td>" + kHr + "</td><td>" + kHr + "</td><td>" + kHr + "</td><td>" + kHr +
                              "</td><td>" + kHr + "</td><td>" + kHr + " " + kHr + "</td></tr>\r\n";
    // Each due date gives a heading, its titles, a subtotal and a separator: 50,50 + 1.200,00 =
    // 1.250,50, then 300,00, and 1.550,50 for the page. C-1 stays before D-2 because the proxy's
    // sort is stable. The last group's subtotal has its date in the due-date column, while the
    // earlier one has it in the client column.
    const QString esperado =
        QString::fromUtf8(
            "Fomento São José|Transferir 3 Títulos, Valor Total de: R$ 1.550,50|12/04/2024 a 15/04/2024\r\n") +
        linha("<b>12/04/2024</b>", "", "", "", "", "") +
        linha("Cliente B", "12/04/2024", "C-1", "C", "Sacado B", "50,50") +
        linha("Cliente A", "12/04/2024", "D-2", "D", "Sacado D", "1.200,00") +
        linha("<b>12/04/2024</b>", "", "", "", "", "<b>1.250,50</b>") + separador +
        linha("<b>15/04/2024</b>", "", "", "", "", "") +
        linha("Cliente A", "15/04/2024", "D-3", "D", "Sacado A", "300,00") +
        linha("", "<b>15/04/2024</b>", "", "", "", "<b>300,00</b>") + separador +
        linha("<b>Total</b>", "", "", "", "", "<b>1.550,50</b>") + "</table>\r\n\r\n";
    EXPECT_EQ(leRelatorio(), esperado.toLatin1());
    esperaAberto();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(RelatoriosHtml, ListagensPorVencimentoLeemAGradeDeCadaJanela) {
    // Plain brackets replace the table cells so that a differing row is easy to spot. The template
    // text after the end marker, "fim", must appear once, after the last record.
    gravaModelo("Rel_tit_vencimento.htm",
                QString::fromUtf8("<#EMPRESA#>|<#TIPO#>|<#STVENC#> a <#ENDVENC#>\r\n"
                                  "<#RECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
                                  "<#ENDRECORD1#>fim\r\n"));
    using substituta::ComGrade;
    auto linha = [](const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
                    const QString& valor) {
        return "[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "]\r\n";
    };
    auto negrito = [](const QString& t) { return "<b>" + t + "</b>"; };
    const QString separador = "[" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + " " + kHr + "]\r\n";
    const QString d1 = "05/06/2024", d2 = "07/06/2024";
    // Manager layout (title, value, due date, kind, client, drawee): two titles of d2, a
    // TOTAL line, a title of d1 (descending order).
    const QList<QStringList> gerente = {{"G-1", "R$ 100,00", d2, "DUPLICATA", "Cliente G", "Sacado G"},
                                        {"G-2", "R$ 20,00", d2, "CHEQUE", "Cliente H", "Sacado H"},
                                        {"TOTAL", "R$ 120,00", d2, "", "", ""},
                                        {"G-3", "R$ 3,00", d1, "CHEQUE", "Cliente G", "Sacado I"}};
    const QString gerenteTitulos = linha("Cliente G", d2, "G-1", "D", "Sacado G", "100,00") +
                                   linha("Cliente H", d2, "G-2", "C", "Sacado H", "20,00");
    // Settlement layout: mark, title, value, due date, kind, client, drawee, account.
    const QList<QStringList> baixas = {{"Não", "B-0", "R$ 9,00", d1, "CHEQUE", "Cliente N", "Sacado N", "C1"},
                                       {"Sim", "B-1", "R$ 1,50", d1, "DUPLICATA", "Cliente S", "Sacado S", "C1"},
                                       {"Sim", "B-2", "R$ 2,00", d2, "CHEQUE", "Cliente T", "Sacado T", "C1"}};
    const QString b1 = linha("Cliente S", d1, "B-1", "D", "Sacado S", "1,50");
    const QString b2 = linha("Cliente T", d2, "B-2", "C", "Sacado T", "2,00");
    const QString b0 = linha("Cliente N", d1, "B-0", "C", "Sacado N", "9,00");
    auto cabecalho = [&](const QString& v) { return linha(negrito(v), "", "", "", "", ""); };
    // Used for a group that is followed by another one; the last group of a page goes through
    // ultimo, which puts the date one cell further right. Swapping the two breaks the comparison
    // even though the sums agree.
    auto subtotal = [&](const QString& v, const QString& s) { return linha(negrito(v), "", "", "", "", negrito(s)); };
    auto ultimo = [&](const QString& v, const QString& s) { return linha("", negrito(v), "", "", "", negrito(s)); };
    auto total = [&](const QString& sac, const QString& s) {
        return linha(negrito("Total"), "", "", "", sac, negrito(s));
    };
    const QString baixasMarcadas = cabecalho(d1) + b1 + subtotal(d1, "1,50") + separador + cabecalho(d2) + b2 +
                                   ultimo(d2, "2,00") + separador + total("", "3,50");

    // Windows are kept as functions and not as references because the loop unloads all windows
    // before each case; a reference taken while the table is built would no longer be valid.
    struct Caso {
        const char* nome;
        const char* metodo;
        std::function<ComGrade&()> janela;  // the window read, loaded with the grid
        std::function<void()> outras;       // other windows loaded beside it
        QList<QStringList> grade;
        QString corpo;
    };
    // The return type is spelled out so that the lambda yields a reference to the common base.
    // With a deduced type it would return the window by value, and a QWidget cannot be copied.
    const auto procura = [] () -> ComGrade& { return Janelas::obter<substituta::frm_procura_tit>(); };
    const auto risco = [] () -> ComGrade& { return Janelas::obter<substituta::frm_risco_procura_tit>(); };
    const auto titBaixas = [] () -> ComGrade& { return Janelas::obter<substituta::frm_tit_baixas>(); };
    const auto titSubst = [] () -> ComGrade& { return Janelas::obter<substituta::frm_tit_subst>(); };
    const auto nada = [] {};
    // Loads the competing window with a ticked row of 99,00 dated 01/01/2024. If the report read
    // that grid instead, period, rows and totals would all differ from the expected page.
    const auto comBaixasAlheia = [] {
        auto& b = Janelas::obter<substituta::frm_tit_baixas>();
        b.poe({"Sim", "Z-9", "R$ 99,00", "01/01/2024", "CHEQUE", "z", "z"});
    };
    const auto comSubstAlheia = [] {
        Janelas::obter<substituta::frm_tit_subst>().poe({"Sim", "Z-9", "R$ 99,00", "01/01/2024", "CHEQUE", "z", "z"});
    };
    // The same grid gives different pages by method. The manager's report counts TOTAL as a title:
    // 100,00 + 20,00 + 120,00 = 240,00 for d2, 243,00 in the end and "4 títulos". The risk report
    // skips it: 120,00 and 123,00, without a count. Where both settlement windows are open, the
    // method for ticked rows must follow the active one, and this is tried in both directions.
    const Caso casos[] = {
        {"gerente: todas as linhas e a contagem",
         "Relatorio_titulos_vencimento",
         procura,
         nada,
         gerente,
         cabecalho(d2) + gerenteTitulos + linha("", d2, "TOTAL", "", "", "120,00") + subtotal(d2, "240,00") +
             separador + cabecalho(d1) + linha("Cliente G", d1, "G-3", "C", "Sacado I", "3,00") +
             ultimo(d1, "3,00") + separador + total(negrito(QString::fromUtf8("4 títulos")), "243,00")},
        {"risco: sem as linhas TOTAL",
         "Relatorio_risco_titulos_vencimento",
         risco,
         nada,
         gerente,
         cabecalho(d2) + gerenteTitulos + subtotal(d2, "120,00") + separador + cabecalho(d1) +
             linha("Cliente G", d1, "G-3", "C", "Sacado I", "3,00") + ultimo(d1, "3,00") + separador +
             total("", "123,00")},
        {"baixar: marcadas da janela de baixas", "Relatorio_titulos_baixar", titBaixas, nada, baixas, baixasMarcadas},
        {"baixar: marcadas da substituicao", "Relatorio_titulos_baixar", titSubst, nada, baixas, baixasMarcadas},
        {"baixar: a janela ativa entre as duas",
         "Relatorio_titulos_baixar",
         titSubst,
         comBaixasAlheia,
         baixas,
         baixasMarcadas},
        {"baixar: a de baixas ativa entre as duas",
         "Relatorio_titulos_baixar",
         titBaixas,
         comSubstAlheia,
         baixas,
         baixasMarcadas},
        {"transferir: todas as linhas das baixas",
         "Relatorio_titulos_transferir",
         titBaixas,
         comSubstAlheia,
         baixas,
         cabecalho(d1) + b0 + b1 + subtotal(d1, "10,50") + separador + cabecalho(d2) + b2 + ultimo(d2, "2,00") +
             separador + total("", "12,50")},
    };
    // The old page is deleted before each case; otherwise a report that wrote nothing could be
    // compared with the page of the previous case. The other windows are loaded before the one
    // under test, which is then shown and activated last.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Janelas::descarregarTodas();
        abridor_.abertos.clear();
        QFile::remove(relatorio());
        c.outras();
        ComGrade& w = c.janela();
        for (const QStringList& l : c.grade) w.poe(l);
        w.show();
        QApplication::setActiveWindow(&w);
        // Checked before the call because the choice between two open windows depends on it. If
        // the platform did not grant activation, the test stops here and not at a confusing page
        // difference.
        ASSERT_EQ(QApplication::activeWindow(), &w);

        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + c.metodo, {QStringLiteral("Sub & t")}));

        // The written file ends with one more line break, as in the tests above.
        const QString esperado =
            QString::fromUtf8("Fomento São José|Sub &amp; t|") + d1 + " a " + d2 + "\r\n" + c.corpo + "fim\r\n\r\n";
        EXPECT_EQ(leRelatorio(), esperado.toLatin1());
        esperaAberto();
        // The report must leave the grid as it found it; leaving TOTAL lines out of the page may
        // not remove them from the window.
        EXPECT_EQ(w.vg1->rowCount(), c.grade.size());
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}


// The manager's grid by due date with late interest and by settlement date, from files.
TEST_F(RelatoriosHtml, TitulosComMoraEPorBaixaDaGradeDoGerente) {
    // Both reports receive the same template text under different file names, so differences
    // between the two expected pages come from the methods alone.
    const QString modelo = QString::fromUtf8("<#EMPRESA#>|<#TIPO#>|<#STVENC#> a <#ENDVENC#>\r\n"
                                             "<#RECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
                                             "<#ENDRECORD1#>fim\r\n");
    gravaModelo("Rel_tit_vencimento_mora.htm", modelo);
    gravaModelo("Rel_tit_baixa.htm", modelo);
    auto linha = [](const QString& cli, const QString& venc, const QString& tit, const QString& sac,
                    const QString& valor, const QString& mora) {
        // The titles in this test are all cheques, so a title row carries C, and a row without a
        // title number carries no kind letter.
        return "[" + cli + "|" + venc + "|" + tit + "|" + (tit.isEmpty() || tit.startsWith('<') ? "" : "C") + "|" +
               sac + "|R$ " + valor + "|" + mora + "]\r\n";
    };
    auto n = [](const QString& t) { return "<b>" + t + "</b>"; };
    const QString sep = "[" + QStringList(5, kHr).join('|') + "|" + kHr + " " + kHr + "|" + kHr + "]\r\n";
    // Due dates and settlement dates run in opposite directions on purpose: the titles due first
    // were settled last. Grouping by the wrong column would therefore change the order of the
    // groups as well as their dates.
    const QString v1 = "02/05/2024", v2 = "09/05/2024", p1 = "20/05/2024", p2 = "21/05/2024";
    // title, value, due, kind, client, drawee, 6 others, settled on, 2 others, late interest.
    auto tit = [](const QString& t, const QString& valor, const QString& venc, const QString& cli,
                  const QString& baixa, const QString& mora) {
        return QStringList{t, valor, venc, "CHEQUE", cli, "Sacado " + t, "", "", "", "", "", baixa, "", "", mora};
    };
    // Values 1.000,00 + 250,50 (due v1, settled p2) and 10,00 (due v2, settled p1); late
    // interest 12,30, -0,70 (not yet due) and 1,00.
    const QList<QStringList> grade = {
        tit("T-1", "R$ 1.000,00", v1, "Cliente Um Comercio e Industria Ltda", p2, "R$ 12,30"),
        tit("T-2", "R$ 250,50", v1, "Cliente Dois", p2, "-R$ 0,70"),
        tit("T-3", "R$ 10,00", v2, "Cliente Tres", p1, "R$ 1,00")};
    // The client name is cut at 28 characters by one report and at 20 by the other: "Cliente Um
    // Comercio e Indust" against "Cliente Um Comercio ", whose trailing space stays in the page.
    const QString cli1Mora = QString("Cliente Um Comercio e Industria Ltda").left(28);
    const QString cli1Baixa = QString("Cliente Um Comercio e Industria Ltda").left(20);
    struct Caso {
        const char* metodo;
        QString tipo;
        QString periodo;
        QString corpo;
    };
    // The reports differ in how they add late interest. By due date, the -0,70 is printed in its
    // row but not summed: 12,30 + 1,00 = 13,30. By settlement date it counts: 12,30 - 0,70 =
    // 11,60, then 12,60 in total. The values add up to 1.260,50 in both. The count of titles
    // stands in the drawee column of the first and in the title column of the second, where the
    // due-date cells show the settlement date.
    const Caso casos[] = {
        {"Relatorio_titulos_vencimento_mora", QString::fromUtf8(" Títulos vencidos"), v1 + " a " + v2,
         linha(n(v1), "", "", "", "", "") + linha(cli1Mora, v1, "T-1", "Sacado T-1", "1.000,00", "12,30") +
             linha("Cliente Dois", v1, "T-2", "Sacado T-2", "250,50", "-0,70") +
             // 1.000,00 + 250,50; the negative 0,70 stays out of the late-interest sums.
             linha(n(v1), "", "", "", n("1.250,50"), n("12,30")) + sep + linha(n(v2), "", "", "", "", "") +
             linha("Cliente Tres", v2, "T-3", "Sacado T-3", "10,00", "1,00") +
             linha("", n(v2), "", "", n("10,00"), n("1,00")) + sep +
             "[<b>Total</b>||||" + n(QString::fromUtf8("3 títulos")) + "|R$ " + n("1.260,50") + "|" +
             n("13,30") + "]\r\n"},
        {"Relatorio_titulos_baixa", "", p1 + " a " + p2,
         linha(n(p2), "", "", "", "", "") + linha(cli1Baixa, p2, "T-1", "Sacado T-1", "1.000,00", "12,30") +
             linha("Cliente Dois", p2, "T-2", "Sacado T-2", "250,50", "-0,70") +
             // Every late interest summed: 12,30 - 0,70.
             linha(n(p2), "", "", "", n("1.250,50"), n("11,60")) + sep + linha(n(p1), "", "", "", "", "") +
             linha("Cliente Tres", p1, "T-3", "Sacado T-3", "10,00", "1,00") +
             linha("", n(p1), "", "", n("10,00"), n("1,00")) + sep + "[<b>Total</b>||" +
             n(QString::fromUtf8("3 títulos")) + "|||R$ " + n("1.260,50") + "|" + n("12,60") + "]\r\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.metodo);
        Janelas::descarregarTodas();
        abridor_.abertos.clear();
        QFile::remove(relatorio());
        // Unlike the settlement cases above, the window is neither shown nor activated: being
        // loaded is enough for these two reports.
        auto& w = Janelas::obter<substituta::frm_procura_tit>();
        for (const QStringList& l : grade) w.poe(l);

        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + c.metodo, {c.tipo}));

        const QString esperado =
            QString::fromUtf8("Fomento São José|") + c.tipo + "|" + c.periodo + "\r\n" + c.corpo + "fim\r\n\r\n";
        EXPECT_EQ(QString::fromLatin1(leRelatorio()), esperado);
        esperaAberto();
        EXPECT_EQ(w.vg1->rowCount(), grade.size());
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Two ways to end without a page. A missing template gives one critical message naming the file; a
// missing window gives no message. In both, chamar still returns true, since the target exists and
// was called.
TEST_F(RelatoriosHtml, SemModeloOuSemJanelaNadaEFeito) {
    const struct {
        const char* nome;
        QString alvo;
        bool carregaJanelas;
        QStringList mensagens;
    } casos[] = {
        {"acertos sem modelo",
         kAcertos,
         true,
         {QString::fromUtf8("Modelo de relatório não encontrado: Rel_acertos.html")}},
        {"transferir sem modelo",
         kTransferir,
         true,
         {QString::fromUtf8("Modelo de relatório não encontrado: Rel_tit_vencimento.htm")}},
        {"mora sem modelo",
         QStringLiteral("frmRelatorioHTML.Relatorio_titulos_vencimento_mora"),
         true,
         {QString::fromUtf8("Modelo de relatório não encontrado: Rel_tit_vencimento_mora.htm")}},
        {"baixa sem modelo",
         QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixa"),
         true,
         {QString::fromUtf8("Modelo de relatório não encontrado: Rel_tit_baixa.htm")}},
        {"mora sem janela", QStringLiteral("frmRelatorioHTML.Relatorio_titulos_vencimento_mora"), false, {}},
        {"baixa sem janela", QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixa"), false, {}},
        {"acertos sem janela", kAcertos, false, {}},
        {"transferir sem janela", kTransferir, false, {}},
        {"gerente sem janela", QStringLiteral("frmRelatorioHTML.Relatorio_titulos_vencimento"), false, {}},
        {"baixar sem janela", QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixar"), false, {}},
        {"baixas sem janela", QStringLiteral("frmRelatorioHTML.Relatorio_titulos_transferir"), false, {}},
        {"risco sem janela", QStringLiteral("frmRelatorioHTML.Relatorio_risco_titulos_vencimento"), false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Janelas::descarregarTodas();
        prompter_.mensagens.clear();
        // Removes the templates written by a previous case along with the folder, so each case
        // starts without any and writes them only when it is about the missing window.
        QDir(pasta()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pasta()));
        // Here the windows are present and hold a row, which leaves the template as the sole thing
        // absent. The manager's row carries both a due date and a settlement date, so it suits
        // both reports that read it.
        if (c.carregaJanelas) {
            Janelas::obter<substituta::frm_acertos>().poe({"R$ 1,00", "01/01/2024", "h", "o"});
            Janelas::obter<substituta::frm_transferir>().poe({"Sim", "T", "R$ 1,00", "01/01/2024", "CHEQUE", "c", "s"});
            Janelas::obter<substituta::frm_procura_tit>().poe({"T", "R$ 1,00", "01/01/2024", "CHEQUE", "c", "s", "",
                                                                "", "", "", "", "02/01/2024", "", "", "R$ 0,00"});
        } else {
            // The opposite setup: templates in place, no window loaded. If a report complained
            // about a template in this branch, the empty list of expected messages would catch it.
            for (const char* m : {"Rel_acertos.html", "Rel_tit_vencimento.htm", "Rel_tit_vencimento_mora.htm",
                                  "Rel_tit_baixa.htm"})
                gravaModelo(m, "<#RECORD1#>x\r\n");
        }
        ASSERT_TRUE(RegistroAlvos::chamar(c.alvo, {QStringLiteral("t")}));
        QStringList textos;
        for (const auto& m : prompter_.mensagens) {
            textos.append(m.texto);
            EXPECT_EQ(m.icone, Icone::Critico);
            EXPECT_EQ(m.titulo, QString::fromUtf8("Relatório"));
        }
        // Comparing the whole list checks the number of messages too, so the same warning shown
        // twice fails.
        EXPECT_EQ(textos, c.mensagens);
        EXPECT_FALSE(QFile::exists(relatorio()));
        EXPECT_TRUE(abridor_.abertos.isEmpty());
    }
}

// The installed templates hold what the methods fill: nothing of a marker or a
// placeholder is left, and the values reach the page.
TEST_F(RelatoriosHtml, ModelosInstaladosSaoPreenchidosPorInteiro) {
    // QFile::copy refuses to overwrite, which is fine here because the fixture's folder starts
    // without these files. Copying the shipped templates ties this test to their markers: renaming
    // a placeholder in one of them without changing the report leaves "<#" in the page.
    for (const QString& nome : {QStringLiteral("Rel_acertos.html"), QStringLiteral("Rel_tit_vencimento.htm"),
                                QStringLiteral("Rel_tit_vencimento_mora.htm"), QStringLiteral("Rel_tit_baixa.htm")})
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + "/" + nome, pasta() + "/" + nome))
            << nome.toStdString();

    auto& a = Janelas::obter<substituta::frm_acertos>();
    a.poe({"R$ 12,34", "01/03/2024", "Mora", "Obs"});
    ASSERT_TRUE(RegistroAlvos::chamar(kAcertos, {QStringLiteral("Cliente X")}));
    QByteArray r = leRelatorio();
    // Searching for "<#" covers leftover placeholders and record markers alike. Text from the grid
    // cannot cause a match, because its angle brackets are escaped.
    EXPECT_FALSE(r.contains("<#")) << r.toStdString();
    // With a single row the total equals the row's value, so the bold variant is listed as well to
    // prove that the total row exists. \xe3 and \xe9 are the Latin-1 bytes of the accented letters
    // in the company name.
    for (const char* v : {"Cliente X", "R$ 12,34", "01/03/2024", "Mora", "Obs", "<b>R$ 12,34</b>", "S\xe3o Jos\xe9"})
        EXPECT_TRUE(r.contains(v)) << v;

    auto& t = Janelas::obter<substituta::frm_transferir>();
    t.poe({"Sim", "T-7", "R$ 5,00", "20/05/2024", "CHEQUE", "Cliente Y", "Sacado Y"});
    ASSERT_TRUE(RegistroAlvos::chamar(kTransferir, {QStringLiteral("Transferir 1")}));
    r = leRelatorio();
    EXPECT_FALSE(r.contains("<#")) << r.toStdString();
    for (const char* v : {"Transferir 1", "T-7", "Cliente Y", "Sacado Y", "20/05/2024", "<b>Total</b>", "<b>5,00</b>"})
        EXPECT_TRUE(r.contains(v)) << v;

    auto& g = Janelas::obter<substituta::frm_procura_tit>();
    g.poe({"G-5", "R$ 7,00", "21/05/2024", "CHEQUE", "Cliente Z", "Sacado Z", "", "", "", "", "", "23/05/2024", "",
           "", "R$ 0,40"});
    // The order of the two methods matters after the loop: r then still holds the page by
    // settlement date, and the period check below relies on that. With one title, both ends of the
    // period are 23/05/2024.
    for (const char* metodo : {"Relatorio_titulos_vencimento_mora", "Relatorio_titulos_baixa"}) {
        SCOPED_TRACE(metodo);
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + metodo, {QStringLiteral("Sub 9")}));
        r = leRelatorio();
        EXPECT_FALSE(r.contains("<#")) << r.toStdString();
        for (const char* v : {"Sub 9", "G-5", "Cliente Z", "Sacado Z", "<b>7,00</b>", "<b>0,40</b>", "S\xe3o Jos\xe9"})
            EXPECT_TRUE(r.contains(v)) << v;
    }
    EXPECT_TRUE(r.contains("23/05/2024 a 23/05/2024"));
    // Nothing clears the list in this test, so it adds up: one page for the settlements, one for
    // the transfer and two from the loop.
    EXPECT_EQ(abridor_.abertos.size(), 4);
}

// ---- The chosen-column, risk and checking listings ----

// One title of the manager's grid, 35 columns; "Mora" in column 15.
QStringList tituloGerente(const char* tit, const char* valor, const char* venc, const char* esp, const char* cli,
                          const char* sac, const char* mora = "R$ 0,00") {
    // Cells start as "c1" to "c35", so a report that reads the wrong column prints that column's
    // number in the page. The cells with a meaning for the reports are then overwritten by index,
    // one less than the column number: l[14] is column 15.
    QStringList l;
    for (int c = 1; c <= 35; ++c) l << QStringLiteral("c%1").arg(c);
    l[0] = QString::fromUtf8(tit);
    l[1] = QString::fromUtf8(valor);
    l[2] = QString::fromUtf8(venc);
    l[3] = QString::fromUtf8(esp);
    l[4] = QString::fromUtf8(cli);
    l[5] = QString::fromUtf8(sac);
    l[6] = "B-12";
    l[10] = "Sim";
    l[11] = "";
    l[14] = QString::fromUtf8(mora);
    return l;
}
// The answers go in front, in the order of frmChecagem's first headers. There must be exactly six,
// or the title cells no longer sit under their own headers.
QStringList tituloChecagem(const QStringList& respostas, const QStringList& titulo) { return respostas + titulo; }

// Two record stretches, marked H and D, so the page tells which of them produced a given row. The
// single-record template below uses S for the same purpose.
const QString kModeloDuas = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>H[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
    "<#ENDRECORD1#><#RECORD2#>D[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
    "<#ENDRECORD2#>fim\r\n");
const QString kModeloUma = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>S[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
    "<#ENDRECORD1#>fim\r\n");
// The value has no fixed "R$ " here, unlike in the other two templates, and there are six <#CMP#>
// places, as many as the chooser has lists.
const QString kModeloPerson = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#><tr bgcolor=\"#E0E0E0\">[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|<#VALOR#>|<#CMP1#>|<#CMP2#>|"
    "<#CMP3#>|<#CMP4#>|<#CMP5#>|<#CMP6#>]\r\n"
    "<#ENDRECORD1#>fim\r\n");
// The currency sign is a placeholder of its own in this row, so a report can leave it out or
// replace it. The last six cells take the checking answers.
const QString kChecagemLinha = QStringLiteral(
    "[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|<#R$#> <#VALOR#>|<#NF#>|<#ENTR#>|<#CAN#>|<#PORTE#>|<#REST#>|<#NOT#>]"
    "\r\n");

// Works like the fixture above, but whole pages are compared with stored golden files, and
// templates are written in CP1252. The ampersand in the company name makes escaping visible in
// each page as "Firma &amp; Cia".
class ListagensJanelas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        RegistroAlvos::limpar();
        InstalaRelatorios();
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        IDR_EMPRESA.clear();
    }
    QString pasta() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }
    void modelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(texto));
    }
    // The old file is removed first because QFile::copy fails when the target exists.
    void instalado(const QString& nome) {
        QFile::remove(pasta() + "/" + nome);
        ASSERT_TRUE(QFile::copy(quelvar::teste::PastaModelos() + QStringLiteral("/") + nome, pasta() + "/" + nome));
    }
    QString relatorio() const { return pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm")); }
    QByteArray lido() const { return LeBytes(relatorio()); }
    // Runs the method and compares its page with the golden one.
    void confere(const char* metodo, const QString& tipo, const char* ouro) {
        SCOPED_TRACE(metodo);
        abridor_.abertos.clear();
        QFile::remove(relatorio());
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + metodo, {tipo}));
        EXPECT_EQ(lido(), Ouro(ouro)) << ouro;
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
    }
    // The manager's grid, ordered by client: Alfa, Alfa, Beta.
    substituta::frm_procura_tit& gerente() {
        auto& w = Janelas::obter<substituta::frm_procura_tit>();
        w.vg1->setColumnCount(int(substituta::kTitulosGerente.size()));
        w.vg1->setHorizontalHeaderLabels(substituta::kTitulosGerente);
        w.poe(tituloGerente("T1", "R$ 100,00", "10/03/2024", "DUPLICATA", "Alfa & Cia", "Sac Um", "R$ 1,50"));
        w.poe(tituloGerente("T2", "R$ 200,00", "12/03/2024", "CHEQUE", "Alfa & Cia", "Sac Dois", "-R$ 0,50"));
        w.poe(tituloGerente("T3", "R$ 1.000,00", "05/03/2024", "DUPLICATA", "Beta", "Sac Um", "R$ 2,00"));
        return w;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(ListagensJanelas, RiscoPorClienteEPorSacado) {
    // The detailed listings use the template with two records, the simplified ones below use the
    // one with a single record. All five reports then read the same three rows.
    for (const char* m : {"Rel_risco_cliente_detalhado_mora.htm", "Rel_risco_cliente_detalhado.htm",
                          "Rel_risco_sacado_detalhado.htm"})
        modelo(QLatin1String(m), kModeloDuas);
    for (const char* m : {"Rel_risco_cliente_simplificado.htm", "Rel_risco_sacado_simplificado.htm"})
        modelo(QLatin1String(m), kModeloUma);
    gerente();
    const QString tipo = QString::fromUtf8(" Títulos em aberto");
    confere("Relatorio_risco_cliente_detalhado_mora", tipo, "risco_cliente_detalhado_mora.htm");
    confere("Relatorio_risco_cliente_detalhado", tipo, "risco_cliente_detalhado.htm");
    confere("Relatorio_risco_sacado_detalhado", tipo, "risco_sacado_detalhado.htm");
    confere("Relatorio_risco_cliente_simplificado", tipo, "risco_cliente_simplificado.htm");
    confere("Relatorio_risco_sacado_simplificado", tipo, "risco_sacado_simplificado.htm");
}

TEST_F(ListagensJanelas, PersonalizadasLeemAsListasDaEscolha) {
    modelo("Rel_tit_person_t.htm", kModeloPerson);
    modelo("Rel_tit_person_d.htm", kModeloPerson);
    gerente();
    auto& escolha = Janelas::obter<substituta::frm_procura_tit_aux>();
    // Column 2 is chosen twice, and column 12 is empty in these rows, so repeated and blank
    // columns are covered too. For T1 the lists stand for 10/03/2024, B-12, R$ 100,00 twice, an
    // empty cell and Alfa & Cia.
    escolha.escolhe({3, 7, 2, 2, 12, 5});
    confere("Relatorio_titulos_person_3", "", "person_seis.htm");
    // Three lists only: what the other three hold plays no part.
    confere("Relatorio_titulos_person_2", "", "person_tres.htm");
    // The first three choices stay the same and the others change; the page must still equal the
    // same golden file. Despite the method names, _3 works with six lists and _2 with three.
    escolha.escolhe({3, 7, 2, 1, 1, 1});
    confere("Relatorio_titulos_person_2", "", "person_tres.htm");
    // Without the chooser there are no lists to read: no page.
    Janelas::descarregar<substituta::frm_procura_tit_aux>();
    // The last confere left one entry in the list, which would hide whether this call opened a
    // page.
    abridor_.abertos.clear();
    ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.Relatorio_titulos_person_3"), {QString()}));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

TEST_F(ListagensJanelas, ChecagemPorClienteSacadoEVencimento) {
    // This template has no <#RECORD2#> marker: the second record begins right where the first one
    // ends and runs up to <#ENDRECORD2#>.
    modelo("chec_risco_cliente_detalhado.htm", "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>H" +
                                                   kChecagemLinha + "<#ENDRECORD1#>D" + kChecagemLinha +
                                                   "<#ENDRECORD2#>fim\r\n");
    // The drawee template has a literal "R$" where the client one has the placeholder, so the
    // report has to cope with a currency sign that is fixed text.
    modelo("chec_risco_sacado_detalhado.htm", "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>H" +
                                                  QString(kChecagemLinha).replace("<#R$#>", "R$") + "<#ENDRECORD1#>D" +
                                                  QString(kChecagemLinha).replace("<#R$#>", "R$") +
                                                  "<#ENDRECORD2#>fim\r\n");
    modelo("Chec_tit_vencimento.htm",
           "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n<#RECORD1#>S" + kChecagemLinha + "<#ENDRECORD1#>fim\r\n");
    auto& w = Janelas::obter<substituta::frmChecagem>();
    // Both rows share drawee and due date but differ in client, so grouping by client gives two
    // groups and the other two groupings give one. The values come without "R$ ", and together
    // they make 2.100,50.
    w.poe(tituloChecagem({"Sim", "Sim", "Não", "Não", "Sim", "Não"},
                         tituloGerente("K1", "100,00", "10/03/2024", "CHEQUE", "Alfa", "Sac Um")));
    w.poe(tituloChecagem({"Não", "Não", "Não", "Não", "Não", "Não"},
                         tituloGerente("K2", "2.000,50", "10/03/2024", "DUPLICATA", "Beta", "Sac Um")));
    const QString tipo = QString::fromUtf8(" Títulos vencidos");
    confere("checagem_risco_cliente_detalhado", tipo, "checagem_cliente.htm");
    confere("checagem_risco_sacado_detalhado", tipo, "checagem_sacado.htm");
    confere("checagem_titulos_vencimento", tipo, "checagem_vencimento.htm");
}

// The templates the program ships, filled from the same grids: every placeholder and
// marker gone, the grid's values in the page. With QUELVAR_CAPTURAS naming a folder, the
// pages are kept there.
TEST_F(ListagensJanelas, ModelosInstaladosPreenchidos) {
    for (const char* m : {"Rel_risco_cliente_detalhado_mora.htm", "Rel_risco_cliente_detalhado.htm",
                          "Rel_risco_sacado_detalhado.htm", "Rel_risco_cliente_simplificado.htm",
                          "Rel_risco_sacado_simplificado.htm", "Rel_tit_person_t.htm", "Rel_tit_person_d.htm",
                          "chec_risco_cliente_detalhado.htm", "chec_risco_sacado_detalhado.htm",
                          "Chec_tit_vencimento.htm"})
        instalado(QLatin1String(m));
    gerente();
    // Six different columns this time, with the drawn-up and closing details of the grid among
    // them; the golden pages cover the repeated choice.
    Janelas::obter<substituta::frm_procura_tit_aux>().escolhe({3, 7, 8, 9, 10, 11});
    // Two groups in every checking listing, so every kind of row is made.
    auto& c = Janelas::obter<substituta::frmChecagem>();
    c.poe(tituloChecagem({"Sim", "Sim", "Não", "Não", "Sim", "Não"},
                         tituloGerente("K1", "100,00", "10/03/2024", "CHEQUE", "Alfa & Cia", "Sac Um")));
    c.poe(tituloChecagem({"Não", "Não", "Não", "Não", "Não", "Não"},
                         tituloGerente("K2", "20,00", "11/03/2024", "DUPLICATA", "Beta", "Sac Dois")));
    // What each page shows in the cells its rows fill (CP1252 bytes).
    const std::map<std::string, std::vector<const char*>> mostra = {
        {"Relatorio_risco_cliente_detalhado_mora",
         {"<td>Alfa &amp; Cia</td><td>10/03/2024</td>", "<td><b>Total</b></td><td></td>",
          "<td><b>3 t\xedtulos</b></td>"}},
        {"Relatorio_risco_cliente_detalhado",
         {"<td>Alfa &amp; Cia</td><td>10/03/2024</td>", "<td><b>Total</b></td><td></td>",
          "<td><b>3 t\xedtulos</b></td>"}},
        {"Relatorio_risco_sacado_detalhado",
         {"<td>D</td><td>Sac Um</td>", "<td><b>3 t\xedtulos</b></td><td><b>Total:</b></td>"}},
        {"Relatorio_risco_cliente_simplificado",
         {"<td><b>Alfa &amp; Cia</b></td><td></td><td></td>", "3 t\xedtulos</b></td><td></td><td></td>"}},
        {"Relatorio_risco_sacado_simplificado",
         {"<td><b>Sac Um</b></td><td></td><td></td>",
          "3 t\xedtulos</b></td><td></td><td></td><td class=\"valor\">R$ <b>1.300,00</b>"}},
        {"Relatorio_titulos_person_3", {"<td><b>Total</b></td><td></td>", "<b>3 t\xedtulos</b>"}},
        {"Relatorio_titulos_person_2", {"<td><b>Total</b></td><td></td>", "<b>3 t\xedtulos</b>"}},
        {"checagem_risco_cliente_detalhado",
         {"<td>Alfa &amp; Cia</td><td>10/03/2024</td>", "<td></td><td><b>Total</b></td>",
          "<td><b>Total</b></td><td></td>"}},
        {"checagem_risco_sacado_detalhado", {"<td>C</td><td>Sac Um</td>", "<td><b>Total</b></td><td></td>"}},
        {"checagem_titulos_vencimento",
         {"<td>Alfa &amp; Cia</td><td>10/03/2024</td>", "<td><b>10/03/2024</b></td>",
          "<td><b>Total</b></td><td></td>"}},
    };
    for (const char* m : {"Relatorio_risco_cliente_detalhado_mora", "Relatorio_risco_cliente_detalhado",
                          "Relatorio_risco_sacado_detalhado", "Relatorio_risco_cliente_simplificado",
                          "Relatorio_risco_sacado_simplificado", "Relatorio_titulos_person_3",
                          "Relatorio_titulos_person_2", "checagem_risco_cliente_detalhado",
                          "checagem_risco_sacado_detalhado", "checagem_titulos_vencimento"}) {
        SCOPED_TRACE(m);
        abridor_.abertos.clear();
        ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRelatorioHTML.") + m, {QStringLiteral(" Sub")}));
        ASSERT_EQ(abridor_.abertos.size(), 1);
        // The bytes are read before the optional copy below. QFile::copy does not overwrite, so a
        // folder that already holds pages from an earlier run keeps the old ones.
        const QByteArray r = lido();
        // With QUELVAR_CAPTURAS naming a folder, each page is kept there to be looked at.
        if (const QString capturas = qEnvironmentVariable("QUELVAR_CAPTURAS"); !capturas.isEmpty())
            QFile::copy(relatorio(), capturas + "/" + m + ".htm");
        EXPECT_FALSE(r.contains("<#")) << r.toStdString();
        // Equal counts mean that every line feed belongs to a \r\n pair, so template text and
        // generated rows use the same line ending.
        EXPECT_EQ(r.count("\r\n"), r.count("\n"));
        // The expected total depends on the grid behind the method: 100,00 + 20,00 in the checking
        // window, 100,00 + 200,00 + 1.000,00 in the manager's.
        const char* total = QByteArray(m).startsWith("checagem") ? "120,00" : "1.300,00";
        for (const char* v : {"Firma &amp; Cia", " Sub", total}) EXPECT_TRUE(r.contains(v)) << v;
        // Either name will do, since a listing grouped by drawee in simplified form need not show
        // the clients, and the reverse holds for clients.
        EXPECT_TRUE(r.contains("Alfa &amp; Cia") || r.contains("Sac Um"));
        for (const char* v : mostra.at(m)) EXPECT_TRUE(r.contains(v)) << v;
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace

#include "frmRelatorioHTML_test.moc"
