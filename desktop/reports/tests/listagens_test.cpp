// The listings by due date and the adjustments listing, made from grid cell texts with
// small templates whose rows show every placeholder.
#include "listagens.h"
#include "banco_teste.h"

#include "cp1252.h"
#include "estado.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kHr = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");

// Head, one row line and a foot; the row line shows all six placeholders in order.
ModeloRelatorio modeloVencimento() {
    return DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
                                       "<#RECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
                                       "<#ENDRECORD1#>fim <#TIPO#>\r\n"),
                        VarianteModelo::UmaSecaoComRodape);
}

QString linhaListagem(const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
              const QString& valor) {
    return "[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "]\r\n";
}
QString cabecalhoGrupo(const QString& venc) { return linhaListagem("<b>" + venc + "</b>", "", "", "", "", ""); }
QString subtotal(const QString& venc, const QString& soma) {
    return linhaListagem("<b>" + venc + "</b>", "", "", "", "", "<b>" + soma + "</b>");
}
QString ultimoSubtotal(const QString& venc, const QString& soma) {
    return linhaListagem("", "<b>" + venc + "</b>", "", "", "", "<b>" + soma + "</b>");
}
QString separador() {
    return "[" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + "|" + kHr + " " + kHr + "]\r\n";
}
QString totalRow(const QString& sac, const QString& total) {
    return linhaListagem("<b>Total</b>", "", "", "", sac, "<b>" + total + "</b>");
}
QString cabeca(const QString& tipo, const QString& ini, const QString& fim) {
    return "Firma &amp; Cia|" + tipo + "|" + ini + "-" + fim + "\r\n";
}
QString pe(const QString& tipo) { return "fim " + tipo + "\r\n"; }

// A transfer grid row: mark, title, value, due date, kind, client, drawee, account.
QStringList tr(const char* marca, const char* tit, const char* valor, const char* venc, const char* esp = "DUPLICATA",
               const char* cli = "Cli", const char* sac = "Sac") {
    return {QString::fromUtf8(marca), QString::fromUtf8(tit), QString::fromUtf8(valor), QString::fromUtf8(venc),
            QString::fromUtf8(esp),   QString::fromUtf8(cli), QString::fromUtf8(sac),   QStringLiteral("Conta")};
}

class Listagens : public ::testing::Test {
protected:
    void SetUp() override { IDR_EMPRESA = QStringLiteral("Firma & Cia"); }
    void TearDown() override { IDR_EMPRESA.clear(); }
    PrompterRoteiro prompter_;
};

TEST_F(Listagens, TransferirAgrupaPorVencimentoComSubtotaisETotal) {
    const QString d1 = "10/03/2024", d2 = "12/03/2024", d3 = "05/03/2024";
    struct Caso {
        const char* nome;
        CelulasGrade grade;
        QString corpo;  // rows between head and foot
        QString inicio;
        QString fim;
    };
    const Caso casos[] = {
        {"grupos, linhas nao marcadas ignoradas",
         {tr("Sim", "T1", "R$ 1.000,50", "10/03/2024"), tr("Não", "X", "R$ 99,00", "11/03/2024"),
          tr("Sim", "T2", "R$ 2,00", "10/03/2024"), tr("Sim", "T3", "R$ 3,25", "12/03/2024")},
         cabecalhoGrupo(d1) + linhaListagem("Cli", d1, "T1", "D", "Sac", "1.000,50") +
             linhaListagem("Cli", d1, "T2", "D", "Sac", "2,00") + subtotal(d1, "1.002,50") + separador() + cabecalhoGrupo(d2) +
             linhaListagem("Cli", d2, "T3", "D", "Sac", "3,25") + ultimoSubtotal(d2, "3,25") + separador() +
             totalRow("", "1.005,75"),
         d1,
         d2},
        {"mesma data nao adjacente forma grupos separados",
         {tr("Sim", "A", "1", "10/03/2024"), tr("Sim", "B", "2", "12/03/2024"), tr("Sim", "C", "4", "10/03/2024")},
         cabecalhoGrupo(d1) + linhaListagem("Cli", d1, "A", "D", "Sac", "1,00") + subtotal(d1, "1,00") + separador() +
             cabecalhoGrupo(d2) + linhaListagem("Cli", d2, "B", "D", "Sac", "2,00") + subtotal(d2, "2,00") + separador() +
             cabecalhoGrupo(d1) + linhaListagem("Cli", d1, "C", "D", "Sac", "4,00") + ultimoSubtotal(d1, "4,00") + separador() +
             totalRow("", "7,00"),
         d1,
         d1},
        {"soma zero repete o cabecalho e nao fecha o grupo",
         {tr("Sim", "A", "0", "10/03/2024"), tr("Sim", "B", "5", "12/03/2024")},
         cabecalhoGrupo(d1) + linhaListagem("Cli", d1, "A", "D", "Sac", "0,00") + cabecalhoGrupo(d2) +
             linhaListagem("Cli", d2, "B", "D", "Sac", "5,00") + ultimoSubtotal(d2, "5,00") + separador() +
             totalRow("", "5,00"),
         d1,
         d2},
        {"ordem decrescente: o periodo comeca na data menor; primeira marcada fora da linha 1",
         {tr("Não", "X", "1", "01/01/2020"), tr("Sim", "A", "1", "12/03/2024"), tr("Sim", "B", "2", "05/03/2024")},
         cabecalhoGrupo(d2) + linhaListagem("Cli", d2, "A", "D", "Sac", "1,00") + subtotal(d2, "1,00") + separador() +
             cabecalhoGrupo(d3) + linhaListagem("Cli", d3, "B", "D", "Sac", "2,00") + ultimoSubtotal(d3, "2,00") + separador() +
             totalRow("", "3,00"),
         d3,
         d2},
        {"nada marcado: linhas finais vazias e sem periodo",
         {tr("Não", "A", "1", "10/03/2024")},
         ultimoSubtotal("", "0,00") + separador() + totalRow("", "0,00"),
         "",
         ""},
        {"textos cortados e escapados",
         {tr("Sim", "<i>1</i>", "-R$ 2,50", "10/03/2024", "CHEQUE", "Cliente & Filhos Comercio Ltda ME",
             "Sacado \"Um\" <Dois> Industria e Comercio")},
         cabecalhoGrupo(d1) +
             linhaListagem("Cliente &amp; Filhos Comercio Lt", d1, "&lt;i&gt;1&lt;/i&gt;", "C",
                   "Sacado &quot;Um&quot; &lt;Dois&gt; Industria e", "-2,50") +
             ultimoSubtotal(d1, "-2,50") + separador() + totalRow("", "-2,50"),
         d1,
         d1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString tipo = "Transferir 2 Títulos";
        const auto texto = TextoListagemAgrupada(modeloVencimento(), c.grade, ListagemTransferir(), tipo);
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(*texto, cabeca(tipo, c.inicio, c.fim) + c.corpo + pe(tipo));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(Listagens, CadaListagemLeSuasColunasELinhas) {
    const QString d9 = "09/03/2024", d10 = "10/03/2024", d11 = "11/03/2024", d12 = "12/03/2024";
    // Title manager and risk layout: title, value, due date, kind, client, drawee. The
    // risk list's TOTAL rows have an empty kind.
    const CelulasGrade gerente = {{"T1", "10", "10/03/2024", "CHEQUE", "C", "S"},
                                  {"TOTAL", "R$ 10,00", "10/03/2024", "", "", ""},
                                  {"T2", "5", "11/03/2024", "DUPLICATA", "C2", "S2"}};
    // Settlement layout: mark, title, value, due date, kind, client, drawee, account.
    const CelulasGrade baixas = {tr("Não", "X", "7", "09/03/2024"), tr("Sim", "A", "1", "10/03/2024"),
                                 tr("Sim", "B", "2", "12/03/2024")};
    const QString baixasMarcadas = cabecalhoGrupo(d10) + linhaListagem("Cli", d10, "A", "D", "Sac", "1,00") +
                                   subtotal(d10, "1,00") + separador() + cabecalhoGrupo(d12) +
                                   linhaListagem("Cli", d12, "B", "D", "Sac", "2,00") + ultimoSubtotal(d12, "2,00") +
                                   separador();
    struct Caso {
        const char* nome;
        ListagemAgrupada listagem;
        const CelulasGrade& grade;
        QString corpo;
        QString inicio;
        QString fim;
    };
    const Caso casos[] = {
        {"gerente: todas as linhas, conta a grade",
         ListagemTitulos(),
         gerente,
         cabecalhoGrupo(d10) + linhaListagem("C", d10, "T1", "C", "S", "10,00") + linhaListagem("", d10, "TOTAL", "", "", "10,00") +
             subtotal(d10, "20,00") + separador() + cabecalhoGrupo(d11) + linhaListagem("C2", d11, "T2", "D", "S2", "5,00") +
             ultimoSubtotal(d11, "5,00") + separador() + totalRow("<b>3 títulos</b>", "25,00"),
         d10,
         d11},
        {"risco: sem as linhas TOTAL, sem contagem",
         ListagemRisco(),
         gerente,
         cabecalhoGrupo(d10) + linhaListagem("C", d10, "T1", "C", "S", "10,00") + subtotal(d10, "10,00") + separador() +
             cabecalhoGrupo(d11) + linhaListagem("C2", d11, "T2", "D", "S2", "5,00") + ultimoSubtotal(d11, "5,00") +
             separador() + totalRow("", "15,00"),
         d10,
         d11},
        {"baixar: so as marcadas", ListagemBaixar(), baixas, baixasMarcadas + totalRow("", "3,00"), d10, d12},
        {"transferir marcadas", ListagemTransferir(), baixas, baixasMarcadas + totalRow("", "3,00"), d10, d12},
        {"baixas a transferir: todas as linhas",
         ListagemBaixasTransferir(),
         baixas,
         cabecalhoGrupo(d9) + linhaListagem("Cli", d9, "X", "D", "Sac", "7,00") + subtotal(d9, "7,00") + separador() +
             baixasMarcadas + totalRow("", "10,00"),
         d9,
         d12},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const auto texto = TextoListagemAgrupada(modeloVencimento(), c.grade, c.listagem, "t");
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(*texto, cabeca("t", c.inicio, c.fim) + c.corpo + pe("t"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}


// Listings of the title manager's grid with late interest: a template row showing all
// seven placeholders; amounts kept in cents so the sums come from the inputs.
ModeloRelatorio modeloMora() {
    return DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
                                       "<#RECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#E#>|<#SAC#>|R$ <#VALOR#>|<#MORA#>]\r\n"
                                       "<#ENDRECORD1#>fim <#TIPO#>\r\n"),
                        VarianteModelo::UmaSecaoComRodape);
}

// Cents as the listing writes an amount: "1.234,56", "-0,50".
QString q(qint64 c) {
    const qint64 a = c < 0 ? -c : c;
    QString inteiro = QString::number(a / 100);
    for (int i = inteiro.size() - 3; i > 0; i -= 3) inteiro.insert(i, '.');
    return (c < 0 ? "-" : "") + inteiro + "," + QString::number(a % 100).rightJustified(2, '0');
}
// As the manager shows money: "R$ 1.234,56", "-R$ 0,50".
QString rs(qint64 c) { return (c < 0 ? "-R$ " : "R$ ") + q(c < 0 ? -c : c); }

struct Tit {
    QString tit;
    qint64 valor;
    QString venc;
    QString baixa;
    qint64 mora;
    QString cli = "Cli";
    QString sac = "Sac";
};
// The manager's 15 first columns: title, value, due date, kind, client, drawee, ...,
// settled on (12), ..., late interest (15).
QStringList gradeTit(const Tit& t) {
    return {t.tit, rs(t.valor), t.venc, "DUPLICATA", t.cli, t.sac, "B1", "01/01/2024",
            "NN", "01/01/2024", "Sim", t.baixa, "Não", "Rep", rs(t.mora)};
}
QString lm(const QString& cli, const QString& venc, const QString& tit, const QString& e, const QString& sac,
           const QString& valor, const QString& mora) {
    return "[" + cli + "|" + venc + "|" + tit + "|" + e + "|" + sac + "|R$ " + valor + "|" + mora + "]\r\n";
}
QString b(const QString& t) { return "<b>" + t + "</b>"; }
QString cabM(const QString& k) { return lm(b(k), "", "", "", "", "", ""); }
QString subM(const QString& k, qint64 v, qint64 m) { return lm(b(k), "", "", "", "", b(q(v)), b(q(m))); }
QString ultM(const QString& k, qint64 v, qint64 m) { return lm("", b(k), "", "", "", b(q(v)), b(q(m))); }
QString sepM() {
    return "[" + QStringList(5, kHr).join('|') + "|" + kHr + " " + kHr + "|" + kHr + "]\r\n";
}
// The title row of each listing: the key in "<#VENC#>", client and drawee cut.
QString linhaMora(const Tit& t) {
    return lm(t.cli.left(28).toHtmlEscaped(), t.venc, t.tit, "D", t.sac.left(30).toHtmlEscaped(), q(t.valor),
              q(t.mora));
}
QString linhaBaixa(const Tit& t) {
    return lm(t.cli.left(20).toHtmlEscaped(), t.baixa, t.tit, "D", t.sac.left(25).toHtmlEscaped(), q(t.valor),
              q(t.mora));
}
QString totalMora(int n, qint64 v, qint64 m) {
    return lm(b("Total"), "", "", "", b(QString::number(n) + " títulos"), b(q(v)), b(q(m)));
}
QString totalBaixa(int n, qint64 v, qint64 m) {
    return lm(b("Total"), "", b(QString::number(n) + " títulos"), "", "", b(q(v)), b(q(m)));
}

TEST_F(Listagens, TitulosComMoraEPorBaixa) {
    const QString d1 = "10/03/2024", d2 = "12/03/2024", d3 = "05/03/2024";
    const QString longo = "Cliente & Filhos Comercio de Tecidos Ltda";
    const QString sacLongo = "Sacado <Um> Industria e Comercio de Calcados";
    // Keys d1, d1, d2; the second title not yet due (negative late interest).
    const Tit a{"A", 100050, d1, d2, 1025, longo, sacLongo}, bb{"B", 200, d1, d2, -50}, c{"C", 300, d2, d3, 75};
    // Keys read from the settlement column: d2, d2, d3 (descending).
    const Tit zero{"Z", 0, d1, d1, 10}, depois{"Y", 500, d1, d1, 20};
    const QString sep = sepM();
    struct Caso {
        const char* nome;
        ListagemAgrupada listagem;
        QList<Tit> titulos;
        QString tipo;
        QString corpo;
        QString inicio;
        QString fim;
    };
    const Caso casos[] = {
        {"mora: um titulo",
         ListagemTitulosMora(),
         {c},
         "",
         cabM(d2) + linhaMora(c) + ultM(d2, c.valor, c.mora) + sep + totalMora(1, c.valor, c.mora),
         d2,
         d2},
        {"mora: grupos; mora negativa mostrada e fora das somas",
         ListagemTitulosMora(),
         {a, bb, c},
         " Títulos em aberto Títulos vencidos",
         cabM(d1) + linhaMora(a) + linhaMora(bb) + subM(d1, a.valor + bb.valor, a.mora) + sep + cabM(d2) +
             linhaMora(c) + ultM(d2, c.valor, c.mora) + sep + totalMora(3, a.valor + bb.valor + c.valor, a.mora + c.mora),
         d1,
         d2},
        {"mora: valor zero abre o grupo, cabecalho repetido sem subtotal",
         ListagemTitulosMora(),
         {zero, depois},
         "t",
         cabM(d1) + linhaMora(zero) + cabM(d1) + linhaMora(depois) + ultM(d1, depois.valor, zero.mora + depois.mora) +
             sep + totalMora(2, depois.valor, zero.mora + depois.mora),
         d1,
         d1},
        {"mora: mesma data nao adjacente, ordem decrescente",
         ListagemTitulosMora(),
         {c, a, c, a},
         "t",
         cabM(d2) + linhaMora(c) + subM(d2, c.valor, c.mora) + sep + cabM(d1) + linhaMora(a) +
             subM(d1, a.valor, a.mora) + sep + cabM(d2) + linhaMora(c) + subM(d2, c.valor, c.mora) + sep + cabM(d1) +
             linhaMora(a) + ultM(d1, a.valor, a.mora) + sep + totalMora(4, 2 * (c.valor + a.valor), 2 * (c.mora + a.mora)),
         d1,
         d2},
        {"baixa: chave da coluna 12, toda mora somada, contagem no titulo",
         ListagemTitulosBaixa(),
         {a, bb, c},
         "t",
         cabM(d2) + linhaBaixa(a) + linhaBaixa(bb) + subM(d2, a.valor + bb.valor, a.mora + bb.mora) + sep + cabM(d3) +
             linhaBaixa(c) + ultM(d3, c.valor, c.mora) + sep +
             totalBaixa(3, a.valor + bb.valor + c.valor, a.mora + bb.mora + c.mora),
         d3,
         d2},
        {"baixa: um titulo",
         ListagemTitulosBaixa(),
         {bb},
         "",
         cabM(d2) + linhaBaixa(bb) + ultM(d2, bb.valor, bb.mora) + sep + totalBaixa(1, bb.valor, bb.mora),
         d2,
         d2},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        CelulasGrade grade;
        for (const Tit& t : k.titulos) grade.append(gradeTit(t));
        const auto texto = TextoListagemAgrupada(modeloMora(), grade, k.listagem, k.tipo);
        ASSERT_TRUE(texto.has_value());
        EXPECT_EQ(*texto, cabeca(k.tipo, k.inicio, k.fim) + k.corpo + pe(k.tipo));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(Listagens, ValorOuDataInvalidosNaoDaoRelatorio) {
    const struct {
        const char* nome;
        CelulasGrade grade;
        const char* mensagem;
    } casos[] = {
        {"valor",
         {tr("Sim", "A", "1", "10/03/2024"), tr("Sim", "B", "abc", "10/03/2024")},
         "Valor inválido na lista: abc"},
        {"primeira data",
         {tr("Sim", "A", "1", "sem data"), tr("Sim", "B", "1", "10/03/2024")},
         "Data de vencimento inválida na lista: sem data"},
        {"ultima data",
         {tr("Sim", "A", "1", "10/03/2024"), tr("Sim", "B", "1", "31/02/2024")},
         "Data de vencimento inválida na lista: 31/02/2024"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        EXPECT_FALSE(TextoListagemAgrupada(modeloVencimento(), c.grade, ListagemTransferir(), "").has_value());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
    }
    // The manager's listings with late interest.
    const Tit ok{"A", 100, "10/03/2024", "11/03/2024", 5};
    QStringList moraRuim = gradeTit(ok);
    moraRuim[14] = "x";
    const struct {
        const char* nome;
        ListagemAgrupada listagem;
        CelulasGrade grade;
        const char* mensagem;
    } casosMora[] = {
        {"mora", ListagemTitulosMora(), {gradeTit(ok), moraRuim}, "Valor inválido na lista: x"},
        {"mora na baixa", ListagemTitulosBaixa(), {moraRuim}, "Valor inválido na lista: x"},
        {"sem data de baixa",
         ListagemTitulosBaixa(),
         {gradeTit(ok), gradeTit({"B", 1, "10/03/2024", "", 0})},
         "Data de baixa inválida na lista: "},
        {"vencimento invalido", ListagemTitulosMora(), {gradeTit({"B", 1, "99/99/2024", "", 0})},
         "Data de vencimento inválida na lista: 99/99/2024"},
    };
    for (const auto& c : casosMora) {
        SCOPED_TRACE(c.nome);
        prompter_.mensagens.clear();
        EXPECT_FALSE(TextoListagemAgrupada(modeloMora(), c.grade, c.listagem, "").has_value());
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Relatório"));
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    }
}

TEST_F(Listagens, AcertosRepeteASecaoESomaOsValores) {
    const ModeloRelatorio m = DivideModelo(QStringLiteral("<#EMPRESA#>|<#TIPO#>|<#CLIENT#>\r\n"
                                                          "<#RECORD1#>(<#DATA#>|<#VALOR#>|<#HIST#>|<#OBS#>|<#X#>)\r\n"
                                                          "<#ENDRECORD1#>fim\r\n"),
                                           VarianteModelo::UmaSecaoComRodape);
    const CelulasGrade grade = {{"R$ 1.200,00", "01/02/2024", "Mora", "a < b"},
                                {"-R$ 0,50", "02/02/2024", "Tarifa & taxa", ""}};
    const auto texto = TextoRelatorioAcertos(m, grade, "Loja <Um>");
    ASSERT_TRUE(texto.has_value());
    EXPECT_EQ(*texto, QStringLiteral("Firma &amp; Cia|Loja &lt;Um&gt;|Loja &lt;Um&gt;\r\n"
                                     "(01/02/2024|R$ 1.200,00|Mora|a &lt; b|<#X#>)\r\n"
                                     "(02/02/2024|-R$ 0,50|Tarifa &amp; taxa||<#X#>)\r\n"
                                     "(|<b>R$ 1.199,50</b>|||<#X#>)\r\n"
                                     "fim\r\n"));
    EXPECT_EQ(TextoRelatorioAcertos(m, {}, "c"),
              QStringLiteral("Firma &amp; Cia|c|c\r\n(|<b>R$ 0,00</b>|||<#X#>)\r\nfim\r\n"));
    EXPECT_FALSE(TextoRelatorioAcertos(m, {{"x", "", "", ""}}, "c").has_value());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, QStringLiteral("Valor inválido na lista: x"));
}

// The title manager's listing with the template the program ships, written out whole: the
// head and foot filled, two groups, escaped cells, and every value on its row.
TEST_F(Listagens, PaginaInteiraComOModeloDoPrograma) {
    QFile arquivo(quelvar::teste::PastaModelos() + QStringLiteral("/Rel_tit_vencimento.htm"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const ModeloRelatorio modelo = DivideModelo(DeCp1252(arquivo.readAll()), VarianteModelo::UmaSecaoComRodape);
    // The manager's grid: title, value, due date, kind, client, drawee.
    const CelulasGrade grade = {
        {"T-1", "1.000,50", "10/03/2024", "DUPLICATA", "Cliente & Cia", "Sacado <Um>"},
        {"T-2", "2,00", "10/03/2024", "CHEQUE", "Padaria D'Ávila Comércio de Pães Ltda", "Sac B"},
        {"T-3", "3,25", "12/03/2024", "DUPLICATA", "Cli C", "Sac \"C\""},
    };
    const auto texto = TextoListagemAgrupada(modelo, grade, ListagemTitulos(), QStringLiteral(" - Todos"));
    ASSERT_TRUE(texto.has_value());
    const QString hr = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");
    const QString separador = "\r\n<tr><td>" + hr + "</td><td>" + hr + "</td><td>" + hr + "</td><td>" + hr +
                              "</td><td>" + hr + "</td><td class=\"valor\">" + hr + " " + hr + "</td></tr>\r\n";
    const QString esperado =
        QStringLiteral("<!DOCTYPE html>\r\n"
                       "<html lang=\"pt-BR\">\r\n"
                       "<head>\r\n"
                       "<meta charset=\"windows-1252\">\r\n"
                       "<title>Títulos por vencimento</title>\r\n"
                       "<style>\r\n"
                       "body { font-family: Arial, Helvetica, sans-serif; font-size: 10pt; margin: 16px; }\r\n"
                       "h1 { font-size: 14pt; margin: 0; }\r\n"
                       "h2 { font-size: 11pt; font-weight: normal; margin: 4px 0 12px 0; }\r\n"
                       "table { border-collapse: collapse; width: 100%; }\r\n"
                       "th { text-align: left; border-bottom: 1px solid #808080; padding: 2px 4px; }\r\n"
                       "td { padding: 1px 4px; vertical-align: top; }\r\n"
                       "td.valor, th.valor { text-align: right; white-space: nowrap; }\r\n"
                       "</style>\r\n"
                       "</head>\r\n"
                       "<body>\r\n"
                       "<h1>Firma &amp; Cia</h1>\r\n"
                       "<h2>Títulos por vencimento - Todos</h2>\r\n"
                       "<p>Vencimentos de 10/03/2024 a 12/03/2024</p>\r\n"
                       "<table>\r\n"
                       "<tr><th>Cliente</th><th>Venc.</th><th>Título</th><th>E</th><th>Sacado</th>"
                       "<th class=\"valor\">Valor</th></tr>\r\n"
                       // The marker line of each row copy is left empty.
                       "\r\n<tr><td><b>10/03/2024</b></td><td></td><td></td><td></td><td></td>"
                       "<td class=\"valor\">R$ </td></tr>\r\n"
                       "\r\n<tr><td>Cliente &amp; Cia</td><td>10/03/2024</td><td>T-1</td><td>D</td>"
                       "<td>Sacado &lt;Um&gt;</td><td class=\"valor\">R$ 1.000,50</td></tr>\r\n"
                       "\r\n<tr><td>Padaria D'Ávila Comércio de </td><td>10/03/2024</td><td>T-2</td><td>C</td>"
                       "<td>Sac B</td><td class=\"valor\">R$ 2,00</td></tr>\r\n"
                       "\r\n<tr><td><b>10/03/2024</b></td><td></td><td></td><td></td><td></td>"
                       "<td class=\"valor\">R$ <b>1.002,50</b></td></tr>\r\n") +
        separador +
        QStringLiteral("\r\n<tr><td><b>12/03/2024</b></td><td></td><td></td><td></td><td></td>"
                       "<td class=\"valor\">R$ </td></tr>\r\n"
                       "\r\n<tr><td>Cli C</td><td>12/03/2024</td><td>T-3</td><td>D</td>"
                       "<td>Sac &quot;C&quot;</td><td class=\"valor\">R$ 3,25</td></tr>\r\n"
                       "\r\n<tr><td></td><td><b>12/03/2024</b></td><td></td><td></td><td></td>"
                       "<td class=\"valor\">R$ <b>3,25</b></td></tr>\r\n") +
        separador +
        QStringLiteral("\r\n<tr><td><b>Total</b></td><td></td><td></td><td></td>"
                       "<td><b>3 títulos</b></td><td class=\"valor\">R$ <b>1.005,75</b></td></tr>\r\n"
                       "\r\n</table>\r\n"
                       "</body>\r\n"
                       "</html>\r\n");
    EXPECT_EQ(*texto, esperado);
    EXPECT_EQ(PaginaListagemAgrupada(modelo, grade, ListagemTitulos(), QStringLiteral(" - Todos")), ParaCp1252(esperado));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Amount cells in the forms the grids write and in others: each row shows TextoQuantia of
// what LerNumero reads from the whole cell, whether the listing takes the cell's text as it
// stands or writes the amount again.
TEST_F(Listagens, QuantiaDeCadaFormaDeCelula) {
    const char* celulas[] = {"R$      1.234,56", "R$     -1.234,56", "1.234,56", "0,05", "-0,05", "R$ 0,00",
                             "R$ -0,00", "01,00", "R$1.234,5", "1234,56", "1.234.567.890.123,45",
                             "12.345.678.901.234,56", "0.123,00", "R$ 1.23,00", "1,005", "-R$ 2,50", "R$ 1,00 ",
                             "999,99", "-999.999,99"};
    const QString d = "10/03/2024";
    for (const char* t : celulas) {
        SCOPED_TRACE(t);
        const QString texto = QString::fromUtf8(t);
        const auto v = LerNumero(texto);
        ASSERT_TRUE(v.has_value());
        const auto pagina = TextoListagemAgrupada(modeloVencimento(), {{"T", texto, d, "D", "C", "S"}}, ListagemTitulos(), "t");
        ASSERT_TRUE(pagina.has_value());
        EXPECT_TRUE(pagina->contains(linhaListagem("C", d, "T", "D", "S", TextoQuantia(*v)))) << qPrintable(*pagina);
        EXPECT_TRUE(pagina->contains(ultimoSubtotal(d, TextoQuantia(*v)))) << qPrintable(*pagina);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// The page is made in the bytes the file holds: what CP1252 has ("ó", "€", "–", curly
// quotes) in its byte, the rest and a surrogate pair as one "?", and a cell cut between the
// halves of a pair leaves the template's next character whole.
TEST_F(Listagens, PaginaEmCp1252) {
    // 27 letters, then a pair that the client column's 28 characters cut in two.
    const QString cliente = QString(27, u'A') + QStringLiteral("\U0001F600 fim");
    const CelulasGrade grade = {
        {"T1", "1,00", "10/03/2024", "DUPLICATA", cliente, QStringLiteral("Łódź – “Um” & € \U0001F600")}};
    const QString d = "10/03/2024";
    const QString esperado = cabeca("Títulos", d, d) + cabecalhoGrupo(d) +
                             linhaListagem(QString(27, u'A') + "?", d, "T1", "D", "?ód? – “Um” &amp; € ?", "1,00") +
                             ultimoSubtotal(d, "1,00") + separador() + totalRow("<b>1 títulos</b>", "1,00") +
                             pe("Títulos");
    EXPECT_EQ(PaginaListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "Títulos"), ParaCp1252(esperado));
    EXPECT_EQ(TextoListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "Títulos"),
              DeCp1252(ParaCp1252(esperado)));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A listing of thousands of rows is handed on in several pieces, which together are the
// page: groups, escapes and long cells across the pieces' ends as in a short listing.
TEST_F(Listagens, PaginaLongaEmPedacos) {
    CelulasGrade grade;
    QString corpo;
    double total = 0;
    const int dias = 1500;
    for (int dia = 0; dia < dias; ++dia) {
        const QString d = QDate(2024, 1, 1).addDays(dia).toString("dd/MM/yyyy");
        // Cut at 30 characters, then escaped.
        const QString sacado = QStringLiteral("Sacado <A> & filhos \"Ltda\" de %1").arg(dia);
        const QString sacadoNaPagina = QStringLiteral("Sacado &lt;A&gt; &amp; filhos &quot;Ltda&quot; de ");
        double soma = 0;
        if (dia > 0) corpo += separador();
        corpo += cabecalhoGrupo(d);
        for (int k = 0; k < 2; ++k) {
            const double v = 1000 + dia + k / 4.0;
            const QString titulo = QStringLiteral("T-%1-%2").arg(dia).arg(k);
            grade.append({titulo, TextoQuantia(v), d, "DUPLICATA", "Cliente Çãõ de Número Grande Ltda", sacado});
            corpo += linhaListagem("Cliente Çãõ de Número Grande", d, titulo, "D", sacadoNaPagina, TextoQuantia(v));
            soma += v;
        }
        total += soma;
        corpo += dia + 1 < dias ? subtotal(d, TextoQuantia(soma)) : ultimoSubtotal(d, TextoQuantia(soma));
    }
    const QString primeiro = grade.first()[2], ultimo = grade.last()[2];
    const QString esperado = cabeca("t", primeiro, ultimo) + corpo + separador() +
                             totalRow(QStringLiteral("<b>%1 títulos</b>").arg(grade.size()), TextoQuantia(total)) + pe("t");
    QByteArray pagina;
    int pedacos = 0;
    ASSERT_TRUE(EscreveListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "t", [&](QByteArrayView p) {
        pagina += p;
        ++pedacos;
        return true;
    }));
    EXPECT_GT(pedacos, 1);
    EXPECT_EQ(DeCp1252(pagina), esperado);
    // A piece refused gives the page up at once.
    pedacos = 0;
    EXPECT_FALSE(EscreveListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "t", [&](QByteArrayView) {
        ++pedacos;
        return false;
    }));
    EXPECT_EQ(pedacos, 1);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// A long listing is made on several threads: the same page as made on one, whatever the
// groups (runs of one to five rows, sums of zero or below that run on), the amounts' forms
// and the late interest; and the same refusal, told once, for a bad value anywhere.
TEST_F(Listagens, ListagemLongaEmVariasThreadsIgualAUma) {
    quint32 semente = 20261216;
    const auto sorteia = [&](quint32 n) {
        semente = semente * 1664525u + 1013904223u;
        return qint64((semente >> 8) % n);
    };
    CelulasGrade grade;
    QDate dia(2024, 1, 1);
    for (int i = 0; i < 20000; ++i) {
        if (sorteia(3) == 0) dia = dia.addDays(1);
        const qint64 valor = sorteia(5) == 0 ? -sorteia(500) : sorteia(6) == 0 ? 0 : sorteia(20000000);
        Tit t{QStringLiteral("T<%1>").arg(i), valor, dia.toString("dd/MM/yyyy"), "", sorteia(900)};
        t.cli = QStringLiteral("Cliente & Filhos Número %1 Comércio Ltda").arg(sorteia(40));
        t.sac = QStringLiteral("Sacado \"%1\"").arg(sorteia(7));
        QStringList linha = gradeTit(t);
        // Amounts not in the grid's own form are read and written again.
        if (i % 97 == 0) linha[1] = QString::number(valor) + ",5";
        grade.append(linha);
    }
    const qsizetype antes = LinhasParaListagemParalela;
    const int ajudantesAntes = AjudantesParaListagem;
    const auto restaura = qScopeGuard([&] {
        LinhasParaListagemParalela = antes;
        AjudantesParaListagem = ajudantesAntes;
    });
    // Helpers whatever the machine's load.
    AjudantesParaListagem = 3;
    const auto pagina = [&](const ModeloRelatorio& modelo, const CelulasGrade& g, const ListagemAgrupada& l,
                            qsizetype aPartirDe) {
        LinhasParaListagemParalela = aPartirDe;
        return PaginaListagemAgrupada(modelo, g, l, "t");
    };
    for (const auto& [modelo, listagem] : {std::pair{modeloVencimento(), ListagemTitulos()},
                                           std::pair{modeloMora(), ListagemTitulosMora()}}) {
        const auto umaThread = pagina(modelo, grade, listagem, grade.size() + 1);
        ASSERT_TRUE(umaThread.has_value());
        EXPECT_EQ(AjudantesDaUltimaListagem, 0);
        EXPECT_GT(umaThread->size(), 1000000);
        EXPECT_EQ(pagina(modelo, grade, listagem, 1), umaThread);
        // What the benchmark prints beside its figures.
        EXPECT_EQ(AjudantesDaUltimaListagem, 3);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // Either side of where the threads' windows of rows meet, and the last rows.
    for (const qsizetype ruim : {qsizetype(0), qsizetype(16383), qsizetype(16384), qsizetype(19999)}) {
        CelulasGrade comErro = grade;
        comErro[ruim][1] = "abc";
        comErro[19998][1] = "xyz";
        for (const qsizetype aPartirDe : {grade.size() + 1, qsizetype(1)}) {
            prompter_.mensagens.clear();
            EXPECT_FALSE(pagina(modeloVencimento(), comErro, ListagemTitulos(), aPartirDe).has_value());
            ASSERT_EQ(prompter_.mensagens.size(), 1) << ruim << " " << aPartirDe;
            EXPECT_EQ(prompter_.mensagens[0].texto,
                      QStringLiteral("Valor inválido na lista: ") + (ruim == 19999 ? "xyz" : "abc"));
        }
    }
}

// Helpers that stall (a busy machine) never hold the page up: it makes their windows
// itself, the same page as made on one thread, and is well past them before any of them
// goes on.
// `n` title rows, three a day, forty clients and seven drawees.
CelulasGrade gradeDeTitulosSimples(int n) {
    CelulasGrade grade;
    QDate dia(2024, 1, 1);
    for (int i = 0; i < n; ++i) {
        if (i % 3 == 0) dia = dia.addDays(1);
        Tit t{QStringLiteral("T%1").arg(i), 1000 + i, dia.toString("dd/MM/yyyy"), "", i % 50};
        t.cli = QStringLiteral("Cliente %1").arg(i % 40);
        t.sac = QStringLiteral("Sacado %1").arg(i % 7);
        grade.append(gradeTit(t));
    }
    return grade;
}

// The long listing's settings as a test found them, put back when it ends.
struct RestauraListagemParalela {
    const qsizetype linhas = LinhasParaListagemParalela;
    const int ajudantes = AjudantesParaListagem;
    ~RestauraListagemParalela() {
        LinhasParaListagemParalela = linhas;
        AjudantesParaListagem = ajudantes;
        AntesDaJanelaDoAjudante = nullptr;
    }
};

namespace parados {
std::atomic<int> entraram{0};
std::atomic<bool> liberados{false};
std::atomic<bool> esgotou{false};

// Each helper stops before its window until the page is far past it (a minute at most).
void esperaLiberacao() {
    entraram.fetch_add(1);
    entraram.notify_all();
    for (int i = 0; i < 600 && !liberados.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!liberados.load()) esgotou.store(true);
}
}  // namespace parados

TEST_F(Listagens, ListagemLongaComAjudantesParadosFeitaPelaPagina) {
    const CelulasGrade grade = gradeDeTitulosSimples(20000);
    const RestauraListagemParalela restaura;
    LinhasParaListagemParalela = grade.size() + 1;
    const auto umaThread = PaginaListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "t");
    ASSERT_TRUE(umaThread.has_value());
    // Where row 12,000 begins: past any window a helper can take ahead of the page's first
    // piece, and with rows enough after it (more than two pieces) to be handed on before
    // the rows end.
    const qsizetype longe = umaThread->indexOf("T12000");
    ASSERT_GT(longe, 0);
    ASSERT_GT(umaThread->size() - longe, 2 * 256 * 1024);

    constexpr int kAjudantes = 3;
    LinhasParaListagemParalela = 1;
    AjudantesParaListagem = kAjudantes;
    parados::entraram.store(0);
    parados::liberados.store(false);
    parados::esgotou.store(false);
    AntesDaJanelaDoAjudante = &parados::esperaLiberacao;
    QByteArray pagina;
    bool algumParado = true;
    ASSERT_TRUE(EscreveListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "t", [&](QByteArrayView p) {
        // The first piece waits until a helper has taken a window ahead and stalled in it.
        if (pagina.isEmpty()) {
            for (int i = 0; i < 600 && parados::entraram.load() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            algumParado = parados::entraram.load() > 0;
        }
        pagina += p;
        // The page is past every stalled window: the helpers may go on, and are then stopped.
        if (pagina.size() > longe) parados::liberados.store(true);
        return true;
    }));
    parados::liberados.store(true);
    EXPECT_TRUE(algumParado);
    EXPECT_FALSE(parados::esgotou.load());
    EXPECT_EQ(pagina, *umaThread);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// Child processes (the database client, the browser) started before a long listing, as
// the program and its tests do: each still ends as it should and tells its output, one
// that cannot be run is told so, and the listing's threads after them are the same page.
// Under ThreadSanitizer, the run that reported the helpers' slots after the first child.
TEST_F(Listagens, ListagemLongaDepoisDeProcessosFilhos) {
    QProcess fim;
    fim.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("echo feito; exit 3")});
    ASSERT_TRUE(fim.waitForFinished(30000));
    EXPECT_EQ(fim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fim.exitCode(), 3);
    EXPECT_EQ(fim.readAllStandardOutput(), QByteArray("feito\n"));
    // A file that is not a program: the child's exec fails.
    QTemporaryDir pasta;
    const QString ruim = pasta.filePath(QStringLiteral("ruim"));
    {
        QFile f(ruim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x7f" "ELF, mas não");
    }
    ASSERT_TRUE(QFile::setPermissions(ruim, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QProcess falha;
    falha.start(ruim, {});
    EXPECT_FALSE(falha.waitForStarted(30000));
    EXPECT_EQ(falha.error(), QProcess::FailedToStart);

    // Windows enough that the helpers' slots are each taken again and again.
    const CelulasGrade grade = gradeDeTitulosSimples(20000);
    const RestauraListagemParalela restaura;
    AjudantesParaListagem = 3;
    LinhasParaListagemParalela = grade.size() + 1;
    const auto umaThread = PaginaListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "t");
    ASSERT_TRUE(umaThread.has_value());
    LinhasParaListagemParalela = 1;
    for (int vez = 0; vez < 3; ++vez)
        EXPECT_EQ(PaginaListagemAgrupada(modeloVencimento(), grade, ListagemTitulos(), "t"), umaThread);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

}  // namespace
