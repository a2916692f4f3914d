// The report methods as the windows call them: they read the calling window's grid by
// name, write Relatorio.htm in the program's template folder and hand it to the opener.
#include "frmRelatorioHTML.h"

#include "abridor_falso.h"
#include "alvos.h"
#include "estado.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

// Stand-ins with the controls the reports read, registered under the real windows' names.
namespace substituta {

class frm_acertos : public QWidget {
    Q_OBJECT
public:
    frm_acertos() {
        lbCliente = new QLabel(this);
        lbCliente->setObjectName(QStringLiteral("lbCliente"));
        vg1 = new QTableWidget(0, 4, this);
        vg1->setObjectName(QStringLiteral("vg1"));
    }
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
    frm_transferir() {
        modelo = new QStandardItemModel(0, 9, this);
        ordem = new QSortFilterProxyModel(this);
        ordem->setSourceModel(modelo);
        vg1 = new QTableView(this);
        vg1->setObjectName(QStringLiteral("vg1"));
        vg1->setModel(ordem);
    }
    void poe(const QStringList& celulas) {
        QList<QStandardItem*> itens;
        for (const QString& c : celulas) itens.append(new QStandardItem(c));
        modelo->appendRow(itens);
    }
    QStandardItemModel* modelo;
    QSortFilterProxyModel* ordem;
    QTableView* vg1;
};

}  // namespace substituta

namespace {

const QString kAcertos = QStringLiteral("frmRelatorioHTML.Relatorio_acertos");
const QString kTransferir = QStringLiteral("frmRelatorioHTML.Relatorio_transferir_titulos_vencimento");
const QString kHr = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");

class RelatoriosHtml : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        RegistroAlvos::limpar();
        InstalaRelatorios();
        IDR_EMPRESA = QStringLiteral("Fomento São José");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        IDR_EMPRESA.clear();
    }
    QString pasta() const { return pastas_.caminho(QStringLiteral("programa/relatorios/HTML")); }
    QString relatorio() const { return pasta() + QStringLiteral("/Relatorio.htm"); }
    void gravaModelo(const QString& nome, const QString& texto) {
        QFile f(pasta() + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toLatin1());
    }
    QByteArray leRelatorio() const {
        QFile f(relatorio());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
    }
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

TEST_F(RelatoriosHtml, AcertosDaGradeDaJanela) {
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
    w.poe({"R$ 1.000,25", "06/02/2024", "Tarifa", "<script>"});

    ASSERT_TRUE(RegistroAlvos::chamar(kAcertos, {w.lbCliente->text()}));

    const QString cliente = QString::fromUtf8("Padaria Pão &amp; Cia");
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
    gravaModelo("Rel_tit_vencimento.htm",
                QString::fromUtf8("<#EMPRESA#>|<#TIPO#>|<#STVENC#> a <#ENDVENC#>\r\n"
                                  "<tr><#RECORD1#><td><#CLIENT#></td><td><#VENC#></td><td><#TIT#></td><td><#E#></td>"
                                  "<td><#SAC#></td><td>R$ <#VALOR#></td></tr>\r\n"
                                  "</table><#ENDRECORD1#>\r\n"));
    auto& w = Janelas::obter<substituta::frm_transferir>();
    w.poe({"Sim", "D-3", "R$ 300,00", "15/04/2024", "DUPLICATA", "Cliente A", "Sacado A", "Conta 1", "obs"});
    w.poe({"Sim", "C-1", "R$ 50,50", "12/04/2024", "CHEQUE", "Cliente B", "Sacado B", "Conta 1", ""});
    w.poe({"Não", "X-9", "R$ 999,00", "13/04/2024", "CHEQUE", "Cliente C", "Sacado C", "", ""});
    w.poe({"Sim", "D-2", "R$ 1.200,00", "12/04/2024", "DUPLICATA", "Cliente A", "Sacado D", "", ""});
    // Shown sorted by due-date text: 12/04 (C-1, D-2), 13/04 (unticked), 15/04.
    w.ordem->sort(3, Qt::AscendingOrder);

    ASSERT_TRUE(
        RegistroAlvos::chamar(kTransferir, {QString::fromUtf8("Transferir 3 Títulos, Valor Total de: R$ 1.550,50")}));

    auto linha = [](const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
                    const QString& valor) {
        return "<tr><td>" + cli + "</td><td>" + venc + "</td><td>" + tit + "</td><td>" + e + "</td><td>" + sac +
               "</td><td>R$ " + valor + "</td></tr>\r\n";
    };
    const QString separador = "<tr><td>" + kHr + "</td><td>" + kHr + "</td><td>" + kHr + "</td><td>" + kHr +
                              "</td><td>" + kHr + "</td><td>" + kHr + " " + kHr + "</td></tr>\r\n";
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
        linha("<b>Total</b>", "<b>Total:</b>", "", "", "", "<b>1.550,50</b>") + "</table>\r\n\r\n";
    EXPECT_EQ(leRelatorio(), esperado.toLatin1());
    esperaAberto();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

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
        {"acertos sem janela", kAcertos, false, {}},
        {"transferir sem janela", kTransferir, false, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Janelas::descarregarTodas();
        prompter_.mensagens.clear();
        QDir(pasta()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pasta()));
        if (c.carregaJanelas) {
            Janelas::obter<substituta::frm_acertos>().poe({"R$ 1,00", "01/01/2024", "h", "o"});
            Janelas::obter<substituta::frm_transferir>().poe({"Sim", "T", "R$ 1,00", "01/01/2024", "CHEQUE", "c", "s"});
        } else {
            gravaModelo("Rel_acertos.html", "<#RECORD1#>x\r\n");
            gravaModelo("Rel_tit_vencimento.htm", "<#RECORD1#>x\r\n");
        }
        ASSERT_TRUE(RegistroAlvos::chamar(c.alvo, {QStringLiteral("t")}));
        QStringList textos;
        for (const auto& m : prompter_.mensagens) {
            textos.append(m.texto);
            EXPECT_EQ(m.icone, Icone::Critico);
            EXPECT_EQ(m.titulo, QString::fromUtf8("Relatório"));
        }
        EXPECT_EQ(textos, c.mensagens);
        EXPECT_FALSE(QFile::exists(relatorio()));
        EXPECT_TRUE(abridor_.abertos.isEmpty());
    }
}

// The installed templates hold what the methods fill: nothing of a marker or a
// placeholder is left, and the values reach the page.
TEST_F(RelatoriosHtml, ModelosInstaladosSaoPreenchidosPorInteiro) {
    for (const QString& nome : {QStringLiteral("Rel_acertos.html"), QStringLiteral("Rel_tit_vencimento.htm")})
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUELVAR_MODELOS_DIR) + "/" + nome, pasta() + "/" + nome))
            << nome.toStdString();

    auto& a = Janelas::obter<substituta::frm_acertos>();
    a.poe({"R$ 12,34", "01/03/2024", "Mora", "Obs"});
    ASSERT_TRUE(RegistroAlvos::chamar(kAcertos, {QStringLiteral("Cliente X")}));
    QByteArray r = leRelatorio();
    EXPECT_FALSE(r.contains("<#")) << r.toStdString();
    for (const char* v : {"Cliente X", "R$ 12,34", "01/03/2024", "Mora", "Obs", "<b>R$ 12,34</b>", "S\xe3o Jos\xe9"})
        EXPECT_TRUE(r.contains(v)) << v;

    auto& t = Janelas::obter<substituta::frm_transferir>();
    t.poe({"Sim", "T-7", "R$ 5,00", "20/05/2024", "CHEQUE", "Cliente Y", "Sacado Y"});
    ASSERT_TRUE(RegistroAlvos::chamar(kTransferir, {QStringLiteral("Transferir 1")}));
    r = leRelatorio();
    EXPECT_FALSE(r.contains("<#")) << r.toStdString();
    for (const char* v : {"Transferir 1", "T-7", "Cliente Y", "Sacado Y", "20/05/2024", "<b>Total</b>", "<b>5,00</b>"})
        EXPECT_TRUE(r.contains(v)) << v;
    EXPECT_EQ(abridor_.abertos.size(), 2);
}

}  // namespace

#include "frmRelatorioHTML_test.moc"
