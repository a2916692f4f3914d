// "Operações › Relatórios Adicionais" as the program runs it: each of the sixteen report
// items on the demo database with a few titles and an operation, the installed templates,
// the server's date pinned and the workstation's clock fixed. The page reaches the report
// opener filled; the wait window stands only around the items that run under it; two
// items write their activity-log row.
#include "frmAguarde.h"
#include "log_teste.h"
#include "programa_teste.h"

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The opener that also notes whether the wait window was up when the page arrived.
class AbridorVeEspera : public AbridorFalso {
public:
    // One entry for each call to abrir, in the same order as abertos, so both lists have to be
    // cleared together.
    QList<bool> comEspera;
    // The window's state is noted before handing over to the base, which still records the page in
    // abertos. Asking carregada first keeps obter from being called for a window that is not
    // loaded.
    ResultadoAbridor abrir(const QString& caminho, bool usaNavegador) override {
        comEspera.append(Janelas::carregada<frmAguarde>() && Janelas::obter<frmAguarde>().isVisible());
        return AbridorFalso::abrir(caminho, usaNavegador);
    }
};

// Fixture with three titles on one drawee, shared between two clients: two open and overdue on 2
// March 2026, one settled the day before. Reports of open, overdue and settled titles thus each
// have a document number to be recognised by.
class RelatoriosAdicionaisPrograma : public ProgramaTeste {
protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        if (HasFatalFailure()) return;
        // Only the titles are cleared; the demo's operations stay beside the one inserted next.
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(),
                            "INSERT INTO operacao (cli_id, situacao, data_2, bruto, liquido, adval, prazo) VALUES (1, "
                            "1, ?, 1000, 900, 10, 30)",
                            {hoje()});
        // Kept now because each title insert below changes the last id.
        const qint64 op = db::ultimoId(strConn());
        // The open titles add up to 500 + 700 = 1200, the total looked for in the simple report by
        // drawee; the settled 300 must not enter it. BX-300 was settled on 1 March, inside the
        // pinned month.
        const struct {
            const char* docto;
            int esp;
            double valor;
            QDate vencimento;
            qint64 cliente;
            int baixado;
            QDate baixa;
        } titulos[] = {{"CHQ-500", 1, 500, QDate(2026, 2, 1), 1, 0, {}},
                       {"DUP-700", 2, 700, QDate(2026, 2, 10), 2, 0, {}},
                       {"BX-300", 2, 300, QDate(2026, 2, 20), 1, 1, QDate(2026, 3, 1)}};
        // The two open titles hold an empty QDate as their settlement date, which is why baixa
        // goes through dataOuNulo.
        for (const auto& t : titulos)
            db::executarComando(strConn(),
                                "INSERT INTO digitacao (docto, esp, valor, vencimento, baixado, baixa, fechado, "
                                "cnpj_cpf, operacao_id, cli_id) VALUES (?, ?, ?, ?, ?, ?, 1, 113579246000101, ?, ?)",
                                {QString::fromLatin1(t.docto), t.esp, t.valor, t.vencimento, t.baixado,
                                 db::dataOuNulo(t.baixa), op, t.cliente});
    }
    // Built after the inherited abridor_; the tests look for the opened pages in this one.
    AbridorVeEspera abridorEspera_;
};

TEST_F(RelatoriosAdicionaisPrograma, EveryItemRunsItsReport) {
    // espera decides two expectations: items marked true show the wait window and leave the log
    // alone, the two marked false do the opposite. contem is compared with the page's raw bytes,
    // so the accented letter is written as its single Latin-1 byte, \xf3.
    const struct {
        const char* item;
        bool espera;
        const char* contem;
    } itens[] = {
        {"mnurelatconcectrasacado", true, "MERCADO DELTA LTDA"},
        {"mnurelatconcectrasacadovenc", true, "DUP-700"},
        {"mnurelatconcectrasacadosimples", true, "<b>1.200,00</b>"},
        {"mnurelatconcectracliente", true, "CHQ-500"},
        {"mnurelatconcectraclientevenc", true, "DISTRIBUIDORA BETA S/A"},
        {"mnurelatconcectraclientesimples", true, "<b>COMERCIAL ALFA LTDA</b>"},
        {"mnurelatvencidosclientevenc", true, "Relat\xf3rio de Vencidos"},
        {"mnu_cli_ln", false, "INDUSTRIA GAMA LTDA"},
        {"mnurelatvencidos", true, "DUP-700"},
        {"mnurelatchq", true, "CHQ-500"},
        {"mnurelatdupl", true, "DUP-700"},
        {"mnurelatvencidostot", true, "CHQ-500"},
        {"mmnu_relat_venc_nome", false, "<b>DISTRIBUIDORA BETA S/A</b>"},
        {"mnurelattitbaxmes", true, "BX-300"},
        {"mnutitibaixa", true, "BX-300"},
        {"mnuopermes", true, "COMERCIAL ALFA LTDA"},
    };
    const QString arquivo = pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm"));
    for (const auto& i : itens) {
        SCOPED_TRACE(i.item);
        const QString item = QLatin1String(i.item);
        ASSERT_TRUE(ItemHabilitado(item));
        // Every report writes to the same path. Clearing the opener's lists and removing the file
        // keeps the previous item's page from satisfying this item's checks.
        abridorEspera_.abertos.clear();
        abridorEspera_.comEspera.clear();
        QFile::remove(arquivo);
        // Taken just before the item runs, so the comparison afterwards shows only what this item
        // logged.
        const QStringList antes = textosLogGeral(strConn());
        ExecutaItemMenu(item);
        processa();
        ASSERT_EQ(abridorEspera_.abertos.size(), 1);
        EXPECT_EQ(abridorEspera_.abertos[0].caminho, arquivo);
        // value(0) yields false on an empty list instead of reading out of range.
        EXPECT_EQ(abridorEspera_.comEspera.value(0), i.espera);
        EXPECT_FALSE(Janelas::carregada<frmAguarde>());
        const QStringList depois = textosLogGeral(strConn());
        if (i.espera) {
            EXPECT_EQ(depois, antes);
        } else {
            // The size is asserted first so that last() is never taken from an empty list.
            ASSERT_EQ(depois.size(), antes.size() + 1);
            EXPECT_EQ(depois.last(), QStringLiteral("Menu %1_Click").arg(item));
        }
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pagina = f.readAll();
        EXPECT_TRUE(pagina.contains("ZIZUZEDAV FOMENTO MERCANTIL LTDA")) << pagina.toStdString();
        EXPECT_TRUE(pagina.contains(i.contem)) << pagina.toStdString();
        // The installed templates hold nothing the report leaves unfilled.
        EXPECT_FALSE(pagina.contains("<#")) << pagina.toStdString();
        // The exact tail, with its CRLF pairs, shows that the page was written to its end.
        EXPECT_TRUE(pagina.endsWith("</html>\r\n\r\n"));
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty()) << prompter_.mensagens.value(0).texto.toStdString();
}

// A failing report takes the wait window down and tells why; the earlier page stays.
TEST_F(RelatoriosAdicionaisPrograma, AStoppedReportRemovesTheWaitWindow) {
    const QString arquivo = pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm"));
    ExecutaItemMenu(QStringLiteral("mnurelatvencidostot"));
    // The first run must succeed: it provides the page that the failing run has to leave in place.
    ASSERT_EQ(abridorEspera_.abertos.size(), 1);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray anterior = f.readAll();
    // Closed so that the second run does not meet a handle still held by the test, and so that the
    // later open reads from the start.
    f.close();
    // Points the title at a client number meant to match no client, which makes the same report
    // stop with "sem cliente".
    db::executarComando(strConn(), "UPDATE digitacao SET cli_id = 99 WHERE docto = 'DUP-700'");
    ExecutaItemMenu(QStringLiteral("mnurelatvencidostot"));
    processa();
    // Still one: the opener was not called again, so the stopped report showed no page.
    EXPECT_EQ(abridorEspera_.abertos.size(), 1);
    EXPECT_FALSE(Janelas::carregada<frmAguarde>());
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.contains(QStringLiteral("sem cliente")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the first page, so the failure neither emptied nor partly rewrote the file.
    EXPECT_EQ(f.readAll(), anterior);
}

}  // namespace
