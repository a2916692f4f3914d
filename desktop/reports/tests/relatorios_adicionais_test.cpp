// The additional reports run whole (template, statement, Relatorio.htm, report opener) on
// small templates and fixtures, with the server's date pinned and the workstation's date
// given, and compared byte for byte with golden pages written by hand.
#include "relatorios_adicionais.h"

#include "abridor_falso.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Cells are parted by bars so that a golden page shows which value landed where. The first section
// is the group header and the second the row, which has no opening marker: it runs from the end of
// the first section to ENDRECORD2. The R$ is plain template text.
const QString kGabaritoConcSac = QStringLiteral(
    "<#EMPRESA#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>H <#SAC#>\r\n"
    "<#ENDRECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#O#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
    "<#ENDRECORD2#>fim\r\n");
// The same page with the client in the group header; the replacement works on a copy, so the
// drawee's template keeps its own.
const QString kGabaritoConcCli = QString(kGabaritoConcSac).replace("H <#SAC#>", "H <#CLIENT#>");
// The overdue pages group by due date, and their rows carry two more cells, for the telephones of
// drawee and client.
const QString kGabaritoVencidos = QStringLiteral(
    "<#EMPRESA#>|<#TITLE#>|<#TITULO#>|<#HOJE#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>H <#VENC#>\r\n"
    "<#ENDRECORD1#>[<#CLIENT#>|<#VENC#>|<#TIT#>|<#O#>|<#E#>|<#SAC#>|<#TELSAC#>|<#TELCLI#>|R$ <#VALOR#>]\r\n"
    "<#ENDRECORD2#>fim\r\n");
const QString kGabaritoBaixados = QStringLiteral(
    "<#EMPRESA#>|<#TITLE#>|<#TITULO#>|<#HOJE#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>H <#BAIXA#>\r\n"
    "<#ENDRECORD1#>[<#CLIENT#>|<#BAIXA#>|<#TIT#>|<#O#>|<#E#>|<#SAC#>|R$ <#VALOR#>]\r\n"
    "<#ENDRECORD2#>fim\r\n");
// Here the first section is the row itself and there is no group header. The word in the second
// section must not reach the page, so it shows up in the comparison if that section is ever used.
const QString kGabaritoOperacoes = QStringLiteral(
    "<#EMPRESA#>|<#TITLE#>|<#TITULO#>|<#HOJE#>|<#TIPO#>|<#STVENC#>-<#ENDVENC#>\r\n"
    "<#RECORD1#>[<#OP#>|<#CLIENT#>|<#DATA#>|<#BRUTO#>|<#LIQ#>|<#ADV#>|<#P#>|R$]\r\n"
    "<#ENDRECORD1#>nunca\r\n"
    "<#ENDRECORD2#>fim\r\n");
const QString kGabaritoListaNegra = QStringLiteral(
    "<#EMPRESA#>\r\n"
    "<#RECORD1#>[<#CLIENT#>|<#CNPJ#>]\r\n"
    "<#ENDRECORD1#>nunca\r\n"
    "<#ENDRECORD2#>fim\r\n");

// Both clocks start from this day, the server's through SetUp and the workstation's as the default
// argument of the helpers. The due and settlement dates of the fixtures are counted from it.
const QDate kHojeAdicional(2026, 3, 2);
// The markup that fills the cells of the separator row between the last subtotal and the grand
// total.
const QString kRegraAdicional = QStringLiteral("<hr noshade color=\"#C0C0C0\" size=\"1\">");

// Documents in the stored form, with a 1 before their 14 digits. The two kSacMesmo numbers differ
// but share one name in the fixture, which tells grouping by document from grouping by name.
constexpr qint64 kSac31 = 112345678000111LL, kSacMesmo1 = 112345678000222LL, kSacMesmo2 = 112345678000333LL,
                 kZeradoA = 112345678000444LL, kZeradoB = 112345678000555LL;

// Each test starts with fixed clients, drawees, templates and server date, adds its own titles or
// operations, then runs a report through roda or confere and reads back the page it wrote.
class RelatoriosAdicionais : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // statements below would run with no usable database.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/relatorios/HTML")));
        // The program-wide connection string is set as well, so that code which reads it instead
        // of the argument reaches the same test database.
        quelvar::strConn = strConn();
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
        // Pages are compared whole, so a row left by another test would change the totals.
        for (const char* t : {"digitacao", "operacao", "sacados", "cli_dados", "clientes", "configs_empresa"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Pinned before the reports run, at half past ten, so that the server's now has a time of
        // day and is not just midnight.
        servidorEm(QDateTime(kHojeAdicional, QTime(10, 30)));
        executa("INSERT INTO configs_empresa (configs_empresa_id, empresa, rep_legal) VALUES (1, 'FUNDO ALFA', "
                "'Maria Souza')");
        executa("INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (1, 'COMERCIAL ALFA', 112345678000195), "
                "(2, 'CLIENTE DE NOME COM 29 LETRAS', 112345678901), (3, 'SO FUTUROS', 112345678000276)");
        // The three states of a telephone: filled, NULL and an empty text. The drawees below have
        // filled and NULL ones.
        executa("INSERT INTO cli_dados (cli_id, fone) VALUES (1, '11 3333-0001'), (2, NULL), (3, '')");
        executa("INSERT INTO sacados (cnpj_cpf, sacado, telefone_contato) VALUES (?, 'SACADO DE NOME COM 31 LETRAS XY', "
                "'11 4444-0001'), (?, 'MESMO NOME', NULL), (?, 'MESMO NOME', '11 4444-0003'), (?, 'ZERADO A', NULL), "
                "(?, 'ZERADO B', NULL)",
                {kSac31, kSacMesmo1, kSacMesmo2, kZeradoA, kZeradoB});
        // The operation that titulos gives to every title. It is dated January so that it stays
        // out of the operations of March: NothingToList expects that month to be empty while this
        // row exists.
        executa("INSERT INTO operacao (operacao_id, cli_id, situacao, data_2) VALUES (7, 1, 1, '2026-01-10')");
        for (const auto& [nome, texto] :
             std::initializer_list<std::pair<const char*, QString>>{
                 {"AUTO_Relatorio_concentra_sacado.htm", kGabaritoConcSac},
                 {"AUTO_Relatorio_concentra_sacado_simpl.htm", kGabaritoConcSac},
                 {"AUTO_Relatorio_concentra_cliente.htm", kGabaritoConcCli},
                 {"AUTO_Relatorio_concentra_cliente_simpl.htm", kGabaritoConcCli},
                 {"AUTO_relatorio_vencidos.htm", kGabaritoVencidos},
                 {"AUTO_relatorio_vencidos_tot.htm", kGabaritoVencidos},
                 {"AUTO_relatorio_vencidos_tot_nome.htm", kGabaritoVencidos},
                 {"AUTO_relatorio_baixados.htm", kGabaritoBaixados},
                 {"AUTO_relatorio_operacao_mes.htm", kGabaritoOperacoes},
                 {"Rel_cliente_lista.htm", kGabaritoListaNegra}})
            modelo(QLatin1String(nome), texto);
    }
    // Runs even when SetUp failed, so the database may be out of reach; the exception is swallowed
    // to let the cleanup finish. The server's clock must be released because the pinned time lasts
    // as long as the session.
    void TearDown() override {
        IDR_EMPRESA.clear();
        try {
            executa("SET timestamp = DEFAULT");
        } catch (...) {
        }
    }

    static void executa(const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); }
    // The statement is decoded as UTF-8, so literals may hold accented text.
    static void executa(const char* sql, const QVariantList& v = {}) { executa(QString::fromUtf8(sql), v); }
    // In MySQL this fixes NOW() and CURDATE() for the current session only, so the reports must
    // run on the same connection to see the pinned date.
    static void servidorEm(const QDateTime& t) { executa("SET timestamp = UNIX_TIMESTAMP(?)", {t}); }

    // The defaults describe an open title: not settled, no settlement date, not deleted. Amounts
    // are texts so that four decimals such as 500.0040 reach the database exactly, without passing
    // through a double.
    struct Titulo {
        const char* docto;
        int esp;
        const char* valor;
        QDate vencimento;
        qint64 sacado;
        qint64 cliente;
        int baixado = 0;
        QDate baixa = {};
        int excluido = 0;
    };
    // All titles go to operation 7 with fechado at 1; a null settlement date is stored as NULL.
    static void titulos(std::initializer_list<Titulo> lista) {
        for (const Titulo& t : lista)
            executa("INSERT INTO digitacao (docto, esp, valor, vencimento, cnpj_cpf, cli_id, operacao_id, baixado, "
                    "baixa, excluido, fechado) VALUES (?, ?, ?, ?, ?, ?, 7, ?, ?, ?, 1)",
                    {QString::fromLatin1(t.docto), t.esp, QString::fromLatin1(t.valor), t.vencimento, t.sacado,
                     t.cliente, t.baixado, db::dataOuNulo(t.baixa), t.excluido});
    }
    // The concentration fixture: drawee sums 1.500,004, 300 and 250 under one name, and two
    // drawees of 0,00; client sums 1.250 (29-letter name), 800,004 and 0 (only future titles).
    static void titulosConcentracao() {
        // P1 is settled and X1 deleted. Their amounts are far above the others, so either one
        // slipping through would change both the totals and the order of the groups.
        titulos({{"D1", 1, "1000.0000", QDate(2026, 2, 20), kSac31, 2},
                 {"D2", 2, "500.0040", QDate(2026, 3, 10), kSac31, 1},
                 {"D3", 3, "300.0000", QDate(2026, 3, 2), kSacMesmo1, 1},
                 {"D4", 4, "250.0000", QDate(2026, 4, 1), kSacMesmo2, 2},
                 {"D5", 5, "0.0000", QDate(2026, 3, 20), kZeradoA, 3},
                 {"D6", 2, "0.0000", QDate(2026, 3, 25), kZeradoB, 3},
                 {"P1", 2, "9999.0000", QDate(2026, 2, 1), kSac31, 1, 1, QDate(2026, 2, 5)},
                 {"X1", 2, "8888.0000", QDate(2026, 2, 1), kSac31, 1, 0, {}, 1}});
    }
    // Overdue titles: due 15 days ago (cheque, no telephones), 14 days ago, two 20 days ago
    // (trade bill and invoice), and one due today.
    static void titulosVencidos() {
        // V1 and V2 stand on the two sides of the 15-day limit, counted from 2 March 2026: 15
        // February is 15 days back and 16 February 14. V5, due on the day itself, and the deleted
        // VX must stay out of the overdue lists.
        titulos({{"V1", 1, "100.0000", QDate(2026, 2, 15), kSacMesmo1, 2},
                 {"V2", 2, "80.0000", QDate(2026, 2, 16), kSacMesmo2, 1},
                 {"V3", 2, "200.0000", QDate(2026, 2, 10), kSac31, 1},
                 {"V4", 3, "50.0000", QDate(2026, 2, 10), kSac31, 1},
                 {"V5", 2, "70.0000", QDate(2026, 3, 2), kSac31, 1},
                 {"VX", 2, "70.0000", QDate(2026, 1, 2), kSac31, 1, 0, {}, 1}});
    }

    // A failed ASSERT leaves only this helper, not the test that called it. The file is closed and
    // flushed when f goes out of scope, before a report reads it.
    void modelo(const QString& nome, const QString& texto) {
        QFile f(pastas_.caminho("programa/relatorios/HTML/") + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(texto));
    }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // Runs one report that must succeed and returns the bytes of its page. The old page is removed
    // first, so a report that writes nothing yields the absent marker of LeBytes and not the page
    // of an earlier run.
    QByteArray roda(RelatorioAdicional r, const QString& tipo = {}, const QDate& hoje = kHojeAdicional) {
        abridor_.abertos.clear();
        QFile::remove(relatorio());
        ImprimeRelatorioAdicional(strConn(), r, tipo, hoje);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void; the test for
        // an empty list then guards the index.
        EXPECT_EQ(abridor_.abertos.size(), 1);
        if (!abridor_.abertos.isEmpty()) {
            EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
            EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        }
        // The messages are not cleared here, so one shown by an earlier run in the same test also
        // fails this check.
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
        return LeBytes(relatorio());
    }
    // A missing page and a missing golden file read as different marker texts, so the two together
    // cannot pass as equal.
    void confere(RelatorioAdicional r, const char* ouro, const QString& tipo = {}, const QDate& hoje = kHojeAdicional) {
        EXPECT_EQ(roda(r, tipo, hoje), Ouro(ouro)) << ouro;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(RelatoriosAdicionais, ConcentrationByDraweeAndByClient) {
    titulosConcentracao();
    confere(RelatorioAdicional::ConcentraSacado, "adicional_concentra_sacado.htm");
    // This report is run with a caption of its own; the other runs pass an empty one.
    confere(RelatorioAdicional::VencidosClienteVenc, "adicional_vencidos_cliente.htm",
            QStringLiteral("Relatório de Vencidos"));
    // Changes only the stored company name, while IDR_EMPRESA keeps its value, so the next run
    // meets a name the two earlier pages could not have had.
    executa("UPDATE configs_empresa SET empresa = 'Fundo Beta'");
    confere(RelatorioAdicional::ConcentraCliente, "adicional_concentra_cliente.htm");
}

TEST_F(RelatoriosAdicionais, ConcentrationByDueDateKeepsTheGroupsAndOrdersTheirTitles) {
    titulosConcentracao();
    const QByteArray p = roda(RelatorioAdicional::ConcentraSacadoVenc);
    // The drawee's titles by due date, not by value; the groups as before.
    const qsizetype d1 = p.indexOf("|D1|"), d2 = p.indexOf("|D2|"), d3 = p.indexOf("|D3|"), d4 = p.indexOf("|D4|");
    // The order of the groups comes before the due date: D2, due on 10 March, precedes D3, due on
    // the 2nd, because its drawee sums 1.500,00 against 300,00. Testing d1 against 0 matters since
    // a missing text gives -1, which would pass as the smallest position.
    EXPECT_TRUE(d1 >= 0 && d1 < d2 && d2 < d3 && d3 < d4) << p.toStdString();
    EXPECT_TRUE(p.contains("R$ <b>1.500,00</b>]\r\n"));
    const QByteArray c = roda(RelatorioAdicional::ConcentraClienteVenc);
    // D4 is due on 1 April, after D2, yet comes first: its client sums 1.250,00 and the client of
    // D2 800,00. The next check is inside one client, where order by value would put D2 with
    // 500,00 ahead of D3 with 300,00.
    EXPECT_LT(c.indexOf("|D4|"), c.indexOf("|D2|"));
    EXPECT_LT(c.indexOf("|D3|"), c.indexOf("|D2|"));  // due today before due on the 10th
}

TEST_F(RelatoriosAdicionais, OneLinePerNameLargestFirst) {
    // By client the sums are 5.000, 1.200 and 900, the last from two titles of 450. By drawee name
    // they are 6.200 and 900.
    titulos({{"A", 2, "450.0000", QDate(2026, 4, 3), kSac31, 1},
             {"B", 2, "450.0000", QDate(2026, 4, 5), kSac31, 1},
             {"C", 2, "5000.0000", QDate(2026, 4, 1), kSacMesmo1, 2},
             {"D", 2, "1200.0000", QDate(2026, 4, 2), kSacMesmo2, 3}});
    confere(RelatorioAdicional::ConcentraClienteSimples, "adicional_simples_cliente.htm");
    // By drawee: the two documents named alike make one line, after the larger drawee.
    const QByteArray p = roda(RelatorioAdicional::ConcentraSacadoSimples);
    // 5.000,00 and 1.200,00 belong to different documents with the same name, so their line shows
    // 6.200,00 and comes before the 900,00 of the other drawee. The grand total is 7.100,00.
    EXPECT_TRUE(p.contains("[|<b>Total</b>||||<b>MESMO NOME</b>|R$ <b>6.200,00</b>]\r\n")) << p.toStdString();
    EXPECT_LT(p.indexOf("MESMO NOME"), p.indexOf("SACADO DE NOME"));
    EXPECT_TRUE(p.contains("R$ <b>7.100,00</b>]\r\nfim"));
}

TEST_F(RelatoriosAdicionais, OverdueBy15DaysAndItsKindFilters) {
    titulosVencidos();
    confere(RelatorioAdicional::Vencidos, "adicional_vencidos_15.htm");
    // V1 is the only cheque, and at exactly 15 days it is still listed, so the limit includes the
    // fifteenth day. V4 is as old as V3 but of a third kind, so neither filter takes it.
    const QByteArray cheques = roda(RelatorioAdicional::VencidosCheques);
    EXPECT_TRUE(cheques.contains("|V1|") && !cheques.contains("|V3|") && !cheques.contains("|V4|"));
    EXPECT_TRUE(cheques.contains(QStringLiteral("|Cheques Vencidos há mais de 15 dias|").toLatin1()));
    const QByteArray dupl = roda(RelatorioAdicional::VencidosDupl);
    EXPECT_TRUE(dupl.contains("|V3|") && !dupl.contains("|V1|") && !dupl.contains("|V4|"));
    EXPECT_TRUE(dupl.contains(QStringLiteral("|Duplicatas Vencidas há mais de 15 dias|").toLatin1()));
    // A workstation 15 days behind the server prints no date in bold.
    const QByteArray atrasada = roda(RelatorioAdicional::Vencidos, {}, QDate(2026, 2, 10));
    // Bold follows the date passed in, not the pinned server date. Seen from 10 February, the
    // titles due on the 10th and the 15th are not yet overdue; both dates begin with 1, so this
    // text would match either one in bold.
    EXPECT_FALSE(atrasada.contains("|<b>1")) << atrasada.toStdString();
}

TEST_F(RelatoriosAdicionais, AllOverdueByName) {
    titulosVencidos();
    confere(RelatorioAdicional::VencidosTotalNome, "adicional_vencidos_nome.htm");
    const QByteArray porData = roda(RelatorioAdicional::VencidosTotal);
    // A group header holds the due date and its rows follow at once. V2, only 14 days overdue,
    // belongs here because this report has no 15-day limit.
    EXPECT_TRUE(porData.contains("H <b>16/02/2026</b>\r\n[COMERCIAL ALFA|<b>16/02/2026</b>|V2|"));
    EXPECT_FALSE(porData.contains("|V5|"));
    // 100 + 80 + 200 + 50 = 430,00; V5 or the deleted title would add 70,00 each.
    EXPECT_TRUE(porData.contains("|<b>R$</b> <b>430,00</b>]\r\nfim"));
}

TEST_F(RelatoriosAdicionais, SettledInThirtyDaysAndThisMonth) {
    // Counted back from 2 March, B1 was settled 30 days before and B2 31, which tests the edge of
    // the thirty days. B4, on 28 February, is recent enough but belongs to the previous month. B5
    // has 5 and not 1 in baixado, so the golden pages also fix how that value is treated.
    titulos({{"B1", 2, "10.0000", QDate(2026, 1, 5), kSacMesmo1, 1, 1, QDate(2026, 1, 31)},
             {"B2", 2, "20.0000", QDate(2026, 1, 5), kSacMesmo1, 1, 1, QDate(2026, 1, 30)},
             {"B3", 2, "40.0000", QDate(2026, 1, 5), kSacMesmo1, 1, 1, QDate(2026, 3, 1)},
             {"B4", 2, "30.0000", QDate(2026, 1, 5), kSacMesmo1, 1, 1, QDate(2026, 2, 28)},
             {"B5", 2, "50.0000", QDate(2026, 1, 5), kSacMesmo1, 1, 5, QDate(2026, 3, 1)}});
    confere(RelatorioAdicional::Baixados, "adicional_baixados_30.htm");
    confere(RelatorioAdicional::BaixadosMes, "adicional_baixados_mes.htm");
}

TEST_F(RelatoriosAdicionais, OperationsOfTheServersMonth) {
    // Replaces the date pinned by SetUp and must come before the report runs.
    servidorEm(QDateTime(QDate(2026, 5, 15), QTime(9, 0)));
    executa("DELETE FROM operacao");
    // Operations 11 to 14 are in May 2026 with situacao 1, and 12 is marked invalid. The others
    // each miss by one condition: 15 is in June, 16 has situacao 0, 17 is in May of the year
    // before and 18 falls on the last day of April. Their amounts, 96 to 99, would show in the
    // totals.
    executa("INSERT INTO operacao (operacao_id, cli_id, situacao, invalida, data_2, bruto, liquido, adval, prazo) "
            "VALUES (11, 1, 1, 0, '2026-05-02', 1000, 1234.5678, 10, 32.5), (12, 2, 1, 1, '2026-05-02', 500, 450, 5, "
            "30), (13, 1, 1, 0, '2026-05-03', 200, 190, 2, 15), (14, 3, 1, 0, '2026-05-02', 300, 280, 3, 20), "
            "(15, 1, 1, 0, '2026-06-10', 99, 99, 1, 1), (16, 1, 0, 0, '2026-05-04', 98, 98, 1, 1), "
            "(17, 1, 1, 0, '2025-05-02', 97, 97, 1, 1), (18, 1, 1, 0, '2026-04-30', 96, 96, 1, 1)");
    confere(RelatorioAdicional::OperacoesMes, "adicional_operacoes_mes.htm", {}, QDate(2026, 5, 15));
}

TEST_F(RelatoriosAdicionais, BlacklistedClients) {
    executa("UPDATE cli_dados SET lista_negra = 1 WHERE cli_id IN (1, 2)");
    // A value other than 0 and 1, so the golden page also fixes what the report does with it.
    executa("UPDATE cli_dados SET lista_negra = 2 WHERE cli_id = 3");
    // The name needs escaping in HTML, and the document begins with zeros once the leading 1 is
    // taken off: 00000000191.
    executa("INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (4, 'A <B> & C', 100000000191)");
    executa("INSERT INTO cli_dados (cli_id, lista_negra) VALUES (4, 1), (5, 1)");  // 5 has no client row
    confere(RelatorioAdicional::ClientesListaNegra, "adicional_lista_negra.htm");
}

// With nothing to list: the head, the closing rows and the footer, the period empty.
TEST_F(RelatoriosAdicionais, NothingToList) {
    // One arg call replaces every %1 in the text. The last cells differ by report: here the rule
    // takes the place of both R$ and the amount, in the next two it replaces R$ and the amount is
    // left empty, and in the operations the R$ stays.
    const QString sepConc = QStringLiteral("[%1|%1|%1|%1|%1|%1|%1 %1]\r\n").arg(kRegraAdicional);
    const QString sepVenc = QStringLiteral("[%1|%1|%1|%1|%1|%1|%1|%1|%1 ]\r\n").arg(kRegraAdicional);
    const QString sepBaixa = QStringLiteral("[%1|%1|%1|%1|%1|%1|%1 ]\r\n").arg(kRegraAdicional);
    const QString sepOp = QStringLiteral("[%1|%1|%1|%1|%1|%1|%1|R$]\r\n").arg(kRegraAdicional);
    // The company cell is empty although the fixture has a company row and IDR_EMPRESA is set. A
    // subtotal of 0,00 still comes before the separator and the grand total, and the page ends
    // with one line break more than the template.
    const QString conc = QStringLiteral("||-\r\n[|<b>Total</b>|||||R$ <b>0,00</b>]\r\n") + sepConc +
                         QStringLiteral("[<b>Total</b>||||||R$ <b>0,00</b>]\r\nfim\r\n\r\n");
    const QString venc = QStringLiteral("[|<b>Total</b>|||||||<b>R$</b> <b>0,00</b>]\r\n") + sepVenc +
                         QStringLiteral("[<b>Total</b>||||||||<b>R$</b> <b>0,00</b>]\r\nfim\r\n\r\n");
    // The expected heads differ too: the overdue reports show the full day, those of the month
    // only 03/2026, and the blacklist alone prints the company, from IDR_EMPRESA, with no total
    // rows.
    const struct {
        RelatorioAdicional r;
        QString pagina;
    } casos[] = {
        {RelatorioAdicional::ConcentraSacado, conc},
        {RelatorioAdicional::VencidosClienteVenc, conc},
        {RelatorioAdicional::ConcentraClienteSimples,
         QStringLiteral("||-\r\n[<b></b>|<b>Total</b>|||||R$ <b>0,00</b>]\r\n") + sepConc +
             QStringLiteral("[<b>Total</b>||||||R$ <b>0,00</b>]\r\nfim\r\n\r\n")},
        {RelatorioAdicional::Vencidos,
         QStringLiteral("|Relatórios Vencidos há mais de 15 dias|Títulos Vencidos há mais de 15 dias|02/03/2026||-\r\n") +
             venc},
        {RelatorioAdicional::VencidosTotal,
         QStringLiteral("|Relatórios Vencidos|Títulos Vencidos|02/03/2026||-\r\n") + venc},
        {RelatorioAdicional::BaixadosMes,
         QStringLiteral("|Títulos baixados no mês|Relatório de títulos baixados neste mês|03/2026||-\r\n"
                        "[|<b>Total</b>|||||<b>R$</b> <b>0,00</b>]\r\n") +
             sepBaixa + QStringLiteral("[<b>Total</b>||||||<b>R$</b> <b>0,00</b>]\r\nfim\r\n\r\n")},
        {RelatorioAdicional::OperacoesMes,
         QStringLiteral("|Operações do mês|Relatório das operações do mês|03/2026||-\r\n"
                        "[<b>Total</b>|||<b>0,00</b>|<b>0,00</b>|<b>0,00</b>||R$]\r\n") +
             sepOp + QStringLiteral("[|<b>Total</b>||<b>0,00</b>|<b>0,00</b>|<b>0,00</b>||R$]\r\nfim\r\n\r\n")},
        {RelatorioAdicional::ClientesListaNegra, QStringLiteral("Firma &amp; Cia\r\nfim\r\n\r\n")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(ModeloRelatorioAdicional(c.r).toStdString());
        // The expected text is encoded like the page, in Windows-1252, so the comparison covers
        // the bytes of the accented letters.
        EXPECT_EQ(roda(c.r), ParaCp1252(c.pagina));
    }
}

// A stop tells why and writes nothing: the earlier page stays.
TEST_F(RelatoriosAdicionais, FailuresKeepTheEarlierPage) {
    // Puts a known page in place before each stop. The file is closed when the lambda returns, so
    // the text is on disk before the report starts.
    const auto anterior = [&] {
        QDir().mkpath(pastas_.caminho("data/Quelvar"));
        QFile f(relatorio());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    };
    // Does not go through roda, which deletes the page and expects success. Messages and opened
    // pages are cleared first, so the single message belongs to this stop.
    const auto confereParada = [&](RelatorioAdicional r, const QString& mensagem) {
        anterior();
        prompter_.mensagens.clear();
        abridor_.abertos.clear();
        ImprimeRelatorioAdicional(strConn(), r, {}, kHojeAdicional);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, mensagem);
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
        EXPECT_TRUE(abridor_.abertos.isEmpty());
        EXPECT_EQ(LeBytes(relatorio()), "anterior");
    };
    // An overdue title whose client row is gone.
    titulos({{"N1", 2, "10.0000", QDate(2026, 2, 1), kSac31, 9}});
    // The database assigns the title's number, so the expected message has to read it back.
    const QString id = db::escalar(strConn(), "SELECT MAX(digitacao_id) FROM digitacao").toString();
    confereParada(RelatorioAdicional::VencidosTotal,
                  QStringLiteral("Relatório não gerado: o título %1 está sem cliente.").arg(id));
    // A closed operation of the month whose client is gone.
    executa("INSERT INTO operacao (operacao_id, cli_id, situacao, data_2, bruto, liquido, adval, prazo) VALUES (20, 9, "
            "1, '2026-03-01', 1, 1, 1, 1)");
    // Operation 20 is dated 1 March 2026, inside the month pinned by SetUp; on another date the
    // report would not reach it and would not stop.
    confereParada(RelatorioAdicional::OperacoesMes, QStringLiteral("Relatório não gerado: a operação 20 está sem cliente."));
    // A missing template.
    QFile::remove(pastas_.caminho("programa/relatorios/HTML/AUTO_relatorio_baixados.htm"));
    confereParada(RelatorioAdicional::Baixados,
                  QStringLiteral("Modelo de relatório não encontrado: AUTO_relatorio_baixados.htm"));
}

// Two titles of 1,004 print 1,00 each and sum to 2,00.
TEST_F(RelatoriosAdicionais, AmountsAreRoundedBeforeTheyAreSummed) {
    // Summed before rounding, 1,004 + 1,004 = 2,008 would print as 2,01 under two rows of 1,00.
    titulos({{"R1", 2, "1.0040", QDate(2026, 2, 1), kSac31, 1}, {"R2", 2, "1.0040", QDate(2026, 2, 1), kSac31, 1}});
    const QByteArray p = roda(RelatorioAdicional::VencidosTotal);
    EXPECT_EQ(p.count("|R$ 1,00]"), 2);
    // The bracket that opens another row after the line break ties this check to the subtotal,
    // since the grand total is followed by the footer.
    EXPECT_TRUE(p.contains("<b>R$</b> <b>2,00</b>]\r\n[")) << p.toStdString();
}

}  // namespace
