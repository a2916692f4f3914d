// The back-office reports that read the database: one history's postings, the adjustments
// of a range, the cash flow of chosen operations, the extension audits and the monthly
// statement, each run whole (template, query, Relatorio.htm, report opener) on a small
// template and fixtures, and compared byte for byte with golden pages written by hand.
#include "relatorios_gerenciais.h"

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
#include <functional>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// RECORD1 and ENDRECORD1 enclose the part repeated for each row. EMPRESA stands both before and
// after that part, so the golden pages cover a marker filled on either side of it.
const QString kTesteDespesas = QStringLiteral(
    "<#EMPRESA#>|<#DESPHIST#>\r\n"
    "<#RECORD1#>[<#CONTA#>|<#VALOR#>|<#OBS#>]\r\n"
    "<#ENDRECORD1#>fim <#EMPRESA#>\r\n");
// CLIENT also stands in the head and OBS in the foot, so the golden pages fix what becomes of a
// row's marker outside the repeated part.
const QString kTesteAcertos = QStringLiteral(
    "<#EMPRESA#>|<#DTINI#>-<#DTFIM#>|<#CLIENT#>\r\n"
    "<#RECORD1#>[<#DTLANC#>|<#CLIENT#>|<#DOC#>|<#OPER#>|<#HIST#>|<#VAL#>|<#OBS#>]\r\n"
    "<#ENDRECORD1#>fim <#OBS#>\r\n");
const QString kTesteFluxo = QStringLiteral(
    "<#EMPRESA#> <#MES#>\r\n"
    "<#RECORD1#>[<#MES#>|<#NUM#>|<#TOT#>]\r\n"
    "<#ENDRECORD1#>fim\r\n");
const QString kTesteAuditoria = QStringLiteral(
    "<#EMPRESA#> <#MES#> <#TIT#>\r\n"
    "<#RECORD1#>[<#TIT#>|<#VALOR#>|<#CLI#>|<#SAC#>|<#OPDT#>|<#VENCINI#>|<#DIASPRO#>|<#VENCFIM#>]\r\n"
    "<#ENDRECORD1#>rodape que nunca aparece\r\n");
// One number can begin another, as 2.1 does 2.1.1, and the closing ## keeps them apart. ##2.1.1##
// appears twice to cover a marker that is repeated in the template.
const QString kTesteRU = QStringLiteral(
    "T=##2##\r\n"
    "S=##2.1##|##2.2##|##2.3##|##2.4##|##2.5##\r\n"
    "L=##2.1.1##|##2.1.2##|##2.1.9##|##2.2.1##|##2.5.10##|##2.1.1##\r\n");

// The two ends of the range used for the expenses; d1 also opens the range of the adjustments.
const QDate d1(2026, 3, 2), d2(2026, 3, 3);

// Each test fills the tables, runs a report and hands the golden page's name to confere, which
// checks the page, the opener and the prompter together. The small templates replace the installed
// ones, so the golden pages depend on the text in the constants above.
class RelatoriosGerenciais : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pastas_.caminho("programa/relatorios/HTML")));
        quelvar::strConn = strConn();
        IDR_EMPRESA = QStringLiteral("Firma & Cia");
        // Rows that hold another table's id go before the rows they point at, such as caixa_nova
        // before entradas and prorrogacoes before digitacao, an order that also suits foreign
        // keys.
        for (const char* t : {"caixa_nova", "entradas", "acertos", "prorrogacoes", "digitacao", "operacao", "sacados",
                              "clientes", "configs_empresa"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // Account 1 is kept because the postings below use it, while 2 and 3 are created again
        // with known names.
        executa("DELETE FROM contas WHERE conta_id > 1");
        executa("INSERT INTO contas (conta_id, nome, banco_cc) VALUES (2, 'BANCO ALFA', 1), (3, 'COFRE', 0)");
        executa("INSERT INTO configs_empresa (configs_empresa_id, empresa) VALUES (1, 'Firma & Cia')");
        // An assertion that fails inside modelo doesn't return from SetUp, but gtest skips the
        // test body after a fatal failure here.
        modelo(kModeloDespesasHistorico, kTesteDespesas);
        modelo(kModeloAcertosPeriodo, kTesteAcertos);
        modelo(kModeloFluxo, kTesteFluxo);
        modelo(kModeloAuditoria, kTesteAuditoria);
        modelo(kModeloRU, kTesteRU);
    }
    // Undoes the clock set by servidorEm, which would otherwise stay on a reused connection and
    // reach the next test. An exception is swallowed, so a database that can't be reached adds no
    // second failure.
    void TearDown() override {
        IDR_EMPRESA.clear();
        try {
            executa("SET timestamp = DEFAULT");
        } catch (...) {
        }
    }

    static void executa(const QString& sql, const QVariantList& v = {}) { db::executar(strConn(), sql, v); }
    static void executa(const char* sql) { executa(QString::fromUtf8(sql)); }

    // One posting of `valor` under `hist`, with a cash line on each account given.
    static void lancamento(int hist, const char* valor, const QDate& data, QList<qint64> contas,
                           const char* obs = "") {
        // The posting takes the first account of the list, or account 1 when the list is empty.
        executa("INSERT INTO entradas (historico_id, valor, conta_id, data_lanc) VALUES (?, ?, ?, ?)",
                {hist, QString::fromLatin1(valor), contas.value(0, 1), data});
        // The highest id is the row just inserted as long as ids grow and nothing else writes to
        // the table.
        const qint64 e = db::escalar(strConn(), "SELECT MAX(entrada_id) FROM entradas").toLongLong();
        // Each account gets a line with the full value, not a share: 80 on accounts 1 and 2 makes
        // two lines of 80.
        for (qint64 c : contas)
            executa("INSERT INTO caixa_nova (entrada_id, valor, conta_id, data_lanc, observacoes) VALUES (?, ?, ?, ?, ?)",
                    {e, QString::fromLatin1(valor), c, data, QString::fromUtf8(obs)});
    }
    // A cash line of its own posting, on one account.
    static void linhaCaixa(int hist, const char* valor, const QDate& data, qint64 conta) {
        lancamento(hist, valor, data, {conta});
    }

    // Written in CP1252 like the installed templates. The file isn't opened in text mode, so the
    // CR LF in the constants reaches the disk unchanged.
    void modelo(const QString& nome, const QString& texto) {
        QFile f(pastas_.caminho("programa/relatorios/HTML/") + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ParaCp1252(texto));
    }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // The page written and opened once, in the browser, with no message.
    void confere(const char* nomeOuro) {
        EXPECT_EQ(LeBytes(relatorio()), Ouro(nomeOuro)) << nomeOuro;
        ASSERT_EQ(abridor_.abertos.size(), 1) << nomeOuro;
        EXPECT_EQ(abridor_.abertos[0].caminho, relatorio());
        EXPECT_TRUE(abridor_.abertos[0].usaNavegador);
        EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
        // Emptied together with the page so that a test can call this several times: a report that
        // wrote nothing can't pass on the page or the opening of the one before.
        abridor_.abertos.clear();
        QFile::remove(relatorio());
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

// ---- expenses of one history ----

struct CasoDespesas {
    const char* nome;
    // Run after the tables are emptied. The helpers it calls are static, so the lambdas need no
    // capture.
    std::function<void()> prepara;
    const char* ouro;
};

TEST_F(RelatoriosGerenciais, DespesasDeUmHistorico) {
    // The cases vary days, accounts and rounding within the range d1 to d2. "dois dias" has a
    // posting on each end of it, and "nada no periodo" has one on 4 March, a day past the end.
    const CasoDespesas casos[] = {
        {"uma despesa de 150", [] { lancamento(31, "150", d1, {1}, "pago & cia"); }, "despesas_150.htm"},
        {"dois dias",
         [] {
             lancamento(31, "100", d1, {1});
             lancamento(31, "25", d2, {1});
         },
         "despesas_dois_dias.htm"},
        {"todas negativas, sem subtotal",
         [] {
             lancamento(31, "100", d1, {2});
             lancamento(31, "30", d2, {3});
         },
         "despesas_negativas.htm"},
        {"tres de 0,333",
         [] {
             // Three times 0.333 is 0.999, which rounds to 1.00, while three values already cut to
             // 0.33 make 0.99. The golden page fixes which total is printed.
             for (int i = 0; i < 3; ++i) lancamento(31, "0.333", d1, {1});
         },
         "despesas_terco.htm"},
        {"um lancamento em duas contas", [] { lancamento(31, "80", d1, {1, 2}); }, "despesas_duas_contas.htm"},
        {"nada no periodo", [] { lancamento(31, "80", d2.addDays(1), {1}); }, "despesas_vazio.htm"},
    };
    for (const CasoDespesas& c : casos) {
        executa("DELETE FROM caixa_nova");
        executa("DELETE FROM entradas");
        lancamento(32, "999", d1, {1});  // another history never shows
        c.prepara();
        ImprimeDespesasHistorico(strConn(), 31, d1, d2);
        confere(c.ouro);
    }
}

// ---- adjustments of a range ----

TEST_F(RelatoriosGerenciais, AcertosDoPeriodo) {
    // The angle brackets in the name have a meaning in HTML, and the two documents are of
    // different lengths, a CNPJ and a CPF each with a 1 in front.
    executa("INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (1, 'ALFA <LTDA>', 112345678000190), "
            "(2, 'BETA', 112345678901)");
    // The rows go in out of date order, with a negative value, one of three decimals, and NULL for
    // operation and remarks. The last is dated 1 April, a day past the end of the second range.
    executa("INSERT INTO acertos (cli_id, historico_id, valor, data_lanc, operacao_id, observacoes) VALUES "
            "(2, 31, -3.5, '2026-03-03', NULL, NULL), "
            "(1, 32, 10.555, '2026-03-02', 7, 'a & b'), "
            "(2, 49, 20, '2026-03-02', 8, 'seg'), "
            "(1, 31, 1, '2026-04-01', 9, 'fora')");
    // No row falls in January, so this gives the page without records.
    ImprimeAcertosPeriodo(strConn(), QDate(2026, 1, 1), QDate(2026, 1, 31));
    confere("acertos_vazio.htm");
    ImprimeAcertosPeriodo(strConn(), d1, QDate(2026, 3, 31));
    confere("acertos_periodo.htm");
}

// ---- cash flow ----

TEST_F(RelatoriosGerenciais, FluxoDezembroAntesDeJaneiro) {
    // Operation 1 has 100 + 50.5 = 150.5 due in December 2026 and 30 in January 2027. January is
    // inserted first and has the lower month number, so neither insertion order nor the month
    // alone would put December in front.
    executa("INSERT INTO clientes (cli_id, nome) VALUES (1, 'ALFA')");
    executa("INSERT INTO digitacao (operacao_id, cli_id, valor, vencimento, docto) VALUES "
            "(1, 1, 30, '2027-01-05', 'a'), (1, 1, 100, '2026-12-10', 'b'), (1, 1, 50.5, '2026-12-20', 'c'), "
            "(2, 1, 10, '2026-11-01', 'd'), (3, 1, 7, '2026-12-01', 'e')");
    ImprimeFluxo(strConn(), {1});
    confere("fluxo_uma.htm");
    // Operation 3 adds 7 to December, making 157.5. Operation 2, due in November, wasn't asked
    // for.
    ImprimeFluxo(strConn(), {1, 3});
    confere("fluxo_duas.htm");

    // Checks the query's shape: each operation after the first adds one OR, and the ids travel as
    // bound values.
    EXPECT_FALSE(MontaConsultaFluxo({1}).sql.contains(QStringLiteral(" OR ")));
    EXPECT_EQ(MontaConsultaFluxo({1, 3}).sql.count(QStringLiteral(" OR digitacao.operacao_id = ?")), 1);
    EXPECT_EQ(MontaConsultaFluxo({1, 3}).valores.size(), 2);
}

// ---- extension audits ----

class Auditoria : public RelatoriosGerenciais {
protected:
    void SetUp() override {
        RelatoriosGerenciais::SetUp();
        if (HasFatalFailure()) return;
        // Clients 1 and 3 differ by a trailing space. A MySQL collation that pads with spaces
        // takes the names as equal while a QString comparison doesn't, so they show which of the
        // two decides the grouping.
        executa("INSERT INTO clientes (cli_id, nome) VALUES (1, 'CLIENTE A'), (2, 'CLIENTE B'), (3, 'CLIENTE A ')");
        executa("INSERT INTO sacados (cnpj_cpf, sacado) VALUES (11, 'SACADO & UM'), (22, 'SACADO DOIS')");
    }
    // One title of `cliente` extended from `antes` to `depois`, recorded at `quando`.
    static void prorrogacao(int cliente, const char* docto, const char* valor, const char* antes, const char* depois,
                            const char* quando) {
        // The title is stored with its new due date already in place; the earlier one is kept in
        // the prorrogacoes row alone. Client 2 gets drawee 22 and the others 11.
        executa("INSERT INTO digitacao (operacao_id, cli_id, valor, vencimento, docto, cnpj_cpf) VALUES (1, ?, ?, ?, ?, "
                "?)",
                {cliente, QString::fromLatin1(valor), QString::fromLatin1(depois), QString::fromLatin1(docto),
                 cliente == 2 ? 22 : 11});
        const qint64 t = db::escalar(strConn(), "SELECT MAX(digitacao_id) FROM digitacao").toLongLong();
        executa("INSERT INTO prorrogacoes (digitacao_id, data_anterior, data_atual, motivo, data_operacao) VALUES "
                "(?, ?, ?, 'pedido', ?)",
                {t, QString::fromLatin1(antes), QString::fromLatin1(depois), QString::fromLatin1(quando)});
    }
    static void servidorEm(const QDate& d) {
        // Setting `timestamp` fixes what NOW() and CURDATE() return, but just for this session, so
        // the report has to run on the same connection to see it.
        executa("SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(d, QTime(9, 0))});
    }
};

TEST_F(Auditoria, PorClienteComSubtotaisETotal) {
    // With the clock at 9:00, a limit that kept the time of day would fall at 2025-12-15 09:00 and
    // lose A-2, recorded at midnight. A-2 also moves its due date back by three days, where A-1
    // moves forward by ten.
    servidorEm(QDate(2026, 3, 15));
    prorrogacao(1, "A-1", "100", "2026-03-01", "2026-03-11", "2026-02-01 10:00:00");
    prorrogacao(3, "A-2", "50", "2026-03-05", "2026-03-02", "2025-12-15 00:00:00");  // exactly three months back
    prorrogacao(2, "B-1", "30", "2026-03-10", "2026-04-10", "2026-03-01 08:00:00");
    prorrogacao(2, "B-0", "99", "2026-03-10", "2026-04-10", "2025-12-14 23:59:59");  // one day too early
    ImprimeAuditoriaProrrogacoes(strConn(), AuditoriaProrrogacao::TresMesesCliente, QDate(2026, 3, 15));
    confere("auditoria_cliente.htm");
}

// The server clock isn't set here, so the months have to come from the date passed in. The month
// before January 2027 is December 2026: taking 1 from the month would give 0, and N-1, from
// December 2025, catches a match on the month without the year. D-2, recorded at 18:00 on the
// 31st, catches a range that ends at midnight as that day begins.
TEST_F(Auditoria, EmJaneiroOMesPassadoEDezembro) {
    prorrogacao(1, "D-1", "10", "2026-12-20", "2026-12-30", "2026-12-20 10:00:00");
    prorrogacao(2, "D-2", "20", "2026-12-01", "2027-01-10", "2026-12-31 18:00:00");
    prorrogacao(1, "J-1", "30", "2027-01-05", "2027-01-06", "2027-01-03 10:00:00");
    prorrogacao(1, "N-1", "40", "2025-12-05", "2025-12-06", "2025-12-03 10:00:00");
    ImprimeAuditoriaProrrogacoes(strConn(), AuditoriaProrrogacao::MesAnterior, QDate(2027, 1, 15));
    confere("auditoria_dezembro.htm");
    ImprimeAuditoriaProrrogacoes(strConn(), AuditoriaProrrogacao::MesAtual, QDate(2027, 1, 15));
    confere("auditoria_janeiro.htm");
}

TEST_F(Auditoria, SemProrrogacaoSoAMensagem) {
    servidorEm(QDate(2026, 3, 15));
    prorrogacao(1, "V-1", "10", "2025-01-01", "2025-01-02", "2025-01-01 10:00:00");
    QDir().mkpath(pastas_.caminho("data/Quelvar"));
    // A page from an earlier run is put in place, since a report with no rows must leave it as it
    // is; even opening it for writing would empty it.
    QFile f(relatorio());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("anterior");
    f.close();
    // The texts are compared whole, letter by letter, so a change of wording in the report has to
    // be made here too. Both three-month kinds share one message.
    const struct {
        AuditoriaProrrogacao tipo;
        const char* mensagem;
    } casos[] = {
        {AuditoriaProrrogacao::MesAtual, "Nenhuma prorrogação realizada nesse mês!!"},
        {AuditoriaProrrogacao::MesAnterior, "Nenhuma prorrogação realizada neo mês passado!!"},
        {AuditoriaProrrogacao::TresMeses, "Nenhuma prorrogação realizada nos últimos 3 meses!!"},
        {AuditoriaProrrogacao::TresMesesCliente, "Nenhuma prorrogação realizada nos últimos 3 meses!!"},
    };
    for (const auto& c : casos) {
        prompter_.mensagens.clear();
        ImprimeAuditoriaProrrogacoes(strConn(), c.tipo, QDate(2026, 3, 15));
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, QString::fromUtf8(c.mensagem));
        EXPECT_EQ(prompter_.mensagens[0].titulo, QStringLiteral("Atenção"));
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
    }
    EXPECT_EQ(LeBytes(relatorio()), QByteArray("anterior"));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

// ---- monthly statement ----

TEST_F(RelatoriosGerenciais, RUDeFevereiroBissexto) {
    executa("UPDATE historico SET historico_cat_id = 1 WHERE historico_id = 106");
    // 2028 is a leap year, so a month end fixed at the 28th would lose this line. The lines of 1
    // March and 31 January lie one day outside on either side.
    linhaCaixa(31, "-100", QDate(2028, 2, 29), 1);
    // History 32 has lines on two accounts, -10 and -40, which come to -50 for the month.
    linhaCaixa(32, "-10", QDate(2028, 2, 1), 1);
    linhaCaixa(32, "-40", QDate(2028, 2, 15), 2);
    linhaCaixa(49, "-5.555", QDate(2028, 2, 10), 1);
    linhaCaixa(106, "-77", QDate(2028, 2, 10), 1);  // its category is now 1: always zero
    linhaCaixa(31, "-999", QDate(2028, 3, 1), 1);
    linhaCaixa(31, "-888", QDate(2028, 1, 31), 1);
    ImprimeRU(strConn(), 2, 2028);
    confere("ru_fevereiro.htm");
}

TEST_F(RelatoriosGerenciais, ModeloAusenteNaoEscreveNada) {
    // SetUp has already written this template, so it is removed to make the report fail on reading
    // it. The message has to name the file.
    QFile::remove(pastas_.caminho("programa/relatorios/HTML/") + kModeloRU);
    ImprimeRU(strConn(), 2, 2028);
    EXPECT_FALSE(QFile::exists(relatorio()));
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains(kModeloRU));
}

// The installed templates hold every placeholder their reports fill, in CP1252 with CR LF.
TEST(ModelosGerenciais, ModelosInstaladosTemOsMarcadores) {
    // A plain test with no fixture, so it reads the installed templates without needing a
    // database.
    const struct {
        QString arquivo;
        QStringList marcadores;
    } modelos[] = {
        {kModeloDespesasHistorico,
         {"<#RECORD1#>", "<#ENDRECORD1#>", "<#CONTA#>", "<#VALOR#>", "<#OBS#>", "<#EMPRESA#>", "<#DESPHIST#>"}},
        {kModeloAcertosPeriodo,
         {"<#RECORD1#>", "<#ENDRECORD1#>", "<#VAL#>", "<#CLIENT#>", "<#DOC#>", "<#OPER#>", "<#HIST#>", "<#OBS#>",
          "<#DTLANC#>", "<#EMPRESA#>", "<#DTINI#>", "<#DTFIM#>"}},
        {kModeloFluxo, {"<#RECORD1#>", "<#ENDRECORD1#>", "<#MES#>", "<#NUM#>", "<#TOT#>", "<#EMPRESA#>"}},
        {kModeloAuditoria,
         {"<#RECORD1#>", "<#ENDRECORD1#>", "<#TIT#>", "<#VALOR#>", "<#CLI#>", "<#SAC#>", "<#OPDT#>", "<#VENCINI#>",
          "<#DIASPRO#>", "<#VENCFIM#>", "<#EMPRESA#>", "<#MES#>"}},
        {kModeloRU, {"##2##", "##2.1##", "##2.2##", "##2.3##", "##2.4##", "##2.5##"}},
    };
    for (const auto& m : modelos) {
        const QByteArray bytes = LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + m.arquivo);
        const QString texto = DeCp1252(bytes);
        // Equal counts mean that each LF has a CR in front of it; a single bare LF would make the
        // first count larger.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << m.arquivo.toStdString();
        for (const QString& marcador : m.marcadores)
            EXPECT_TRUE(texto.contains(marcador)) << m.arquivo.toStdString() << " " << marcador.toStdString();
    }
    const QString ru = DeCp1252(LeBytes(quelvar::teste::PastaModelos() + QLatin1Char('/') + kModeloRU));
    // Each line's number must stand in the template exactly once. The ## on both sides keeps 2.1.1
    // from being counted inside 2.1.10.
    for (const LinhaRU& l : LinhasRU())
        EXPECT_EQ(ru.count(QStringLiteral("##") + QLatin1String(l.numero) + QStringLiteral("##")), 1) << l.numero;
    // The loop can't notice a line missing from LinhasRU itself, so the size is fixed here. A new
    // line needs this number changed and its marker added to the template.
    EXPECT_EQ(LinhasRU().size(), 51);
}

}  // namespace
