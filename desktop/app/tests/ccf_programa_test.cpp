// The bad-cheque registry as the program reaches it: "Risco › CCF" opens the query window
// (logged), the hidden registry report items run their reports, and the simplified drawee
// panel through its loader. With QUELVAR_CAPTURAS naming a folder, the query window with
// rows and the simplified panel are saved there as pictures.
#include "frmCCF.h"
#include "frmRiscoSacadoSimpl.h"
#include "log_teste.h"
#include "programa_teste.h"
#include "consulta_ccf.h"
#include "registro.h"
#include "servidor_http_falso.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

constexpr qint64 kAlfa = 1;
// The CNPJ 13579246000101 with a 1 put in front. The titles store the document in this form, while
// the query window is given the plain 14 digits.
constexpr qint64 kDocDeltaCcf = 113579246000101LL;

// Adds two things to the whole-program fixture: a registry database of its own, made once for the
// suite, and a fake HTTP server, made anew for each test because it is a plain member. The tests
// then read the registry through either source.
class CcfProgramaTest : public ProgramaTeste {
public:
    static void SetUpTestSuite() {
        ProgramaTeste::SetUpTestSuite();
        // With no connection string there is no server to create on; s_ccf stays empty, and
        // TearDownTestSuite then skips the drop.
        if (strConn().isEmpty()) return;
        s_ccf = nomeBanco() + QStringLiteral("_ccf");
        criarBanco(servidor(), s_ccf, {QStringLiteral("db/ccf.sql")});
    }
    static void TearDownTestSuite() {
        // Connections are closed before the database is dropped, and the base teardown comes last
        // because servidor() is still needed for the drop.
        db::fecharConexoes();
        if (!s_ccf.isEmpty()) apagarBanco(servidor(), s_ccf);
        s_ccf.clear();
        ProgramaTeste::TearDownTestSuite();
    }

protected:
    void SetUp() override {
        ProgramaTeste::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it has to be
        // checked here before the database is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(servidor_.ativo()) << servidor_.erro().toStdString();
        // Points the program's registry query at the fake server through the same user setting it
        // reads in normal use.
        SaveString(HKEY_CURRENT_USER, ccf::kChaveRegistro, ccf::kValorServidor, servidor_.base());
        // Fields are separated by # and each record ends with a slash, so this answer makes two
        // rows. The window tidies the values: 002 is shown as 2 and 20260105 as 05/01/2026.
        servidor_.responder(ccf::kCaminhoEntradas,
                            QByteArray("0#341#0123#x#MERCADO DELTA LTDA#y#002#20251110#12#INCLUSAO/"
                                       "0#237#0456#x#MERCADO DELTA LTDA#y#1#20260105#21#INCLUSAO/"));
        // \xEA is the single-byte ê of Windows-1252, so the window's text matches only if the
        // answer is decoded from that encoding and not as UTF-8.
        servidor_.responder(ccf::kCaminhoInfo, QByteArray("Consulta CCF: 2 ocorr\xEAncias em 2 bancos."));
        quelvar::strConnCCF = servidor().stringConexao(s_ccf);
        // Clears the titles already on file, so that the panel's figures come from the three below
        // alone.
        db::executarComando(strConn(), "DELETE FROM digitacao");
        db::executarComando(strConn(), "INSERT INTO operacao (cli_id, situacao, bruto) VALUES (?, 1, 1000)", {kAlfa});
        // Must directly follow the INSERT of the operation, since another insert would change the
        // last id; the titles hang on this number.
        const qint64 op = db::ultimoId(strConn());
        const struct {
            int esp;
            double valor;
            int dias, baixado;
        } titulos[] = {{2, 1200, 12, 0}, {1, 250, -3, 0}, {2, 900, -35, 1}};
        for (const auto& t : titulos)
            db::executarComando(strConn(),
                                "INSERT INTO digitacao (esp, valor, vencimento, baixado, fechado, cnpj_cpf, "
                                "operacao_id, cli_id) VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
                                {t.esp, t.valor, hoje().addDays(t.dias), t.baixado, kDocDeltaCcf, op, kAlfa});
    }
    void TearDown() override {
        // The connection string is a global, so it is cleared to keep it from reaching tests of
        // other fixtures.
        quelvar::strConnCCF.clear();
        ProgramaTeste::TearDown();
    }

    static QString s_ccf;
    ServidorHttpFalso servidor_;
};

QString CcfProgramaTest::s_ccf;

}  // namespace

TEST_F(CcfProgramaTest, RiscoCcfOpensTheQueryWindow) {
    EXPECT_TRUE(ItemHabilitado(QStringLiteral("mnu_ccf")));
    EXPECT_TRUE(ItemVisivel(QStringLiteral("mnu_ccf")));
    // Counted beforehand, because the log may already hold lines; exactly one more must appear for
    // the menu click.
    const qsizetype linhasLog = textosLogGeral(strConn()).size();
    auto* f = abrePeloMenu<frmCCF>(QStringLiteral("mnu_ccf"));
    ASSERT_NE(f, nullptr);
    const QStringList log = textosLogGeral(strConn());
    ASSERT_EQ(log.size(), linhasLog + 1);
    EXPECT_EQ(log.last(), "Menu mnu_ccf_Click");

    f->txcgc->setText(QStringLiteral("13579246000101"));
    clica(f->cmdBusca);
    ASSERT_EQ(f->vgCCF1->rowCount(), 2);
    EXPECT_EQ(f->vgCCF1->item(0, 5)->text(), "2");
    EXPECT_EQ(f->vgCCF1->item(1, 6)->text(), "05/01/2026");
    EXPECT_EQ(f->tx_result->toPlainText(), QString::fromUtf8("Consulta CCF: 2 ocorrências em 2 bancos."));
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    captura(f, "ccf.png");

    // The menu again: the same window, its results kept.
    EXPECT_EQ(abrePeloMenu<frmCCF>(QStringLiteral("mnu_ccf")), f);
    EXPECT_EQ(f->vgCCF1->rowCount(), 2);
}

// Both registry rows are present for both items, so each report has to pick its own: the first
// lists only the client, the second only the drawee.
TEST_F(CcfProgramaTest, HiddenRegistryReportItemsRunTheirReports) {
    // A null QVariant of string type, bound as SQL NULL for column c8.
    const QVariant nulo(QMetaType(QMetaType::QString));
    db::executarComando(quelvar::strConnCCF, "INSERT INTO tipo_comando (tipo_comando_id, linea) VALUES (1, 'INCLUSAO')");
    // The root carries a leading 1 that is not printed: 111222333 with 181 comes out as
    // 11.222.333/0001-81.
    for (const auto& [nome, raiz, dv] : {std::tuple{"COMERCIAL ALFA", "111222333", 181},
                                         std::tuple{"MERCADO DELTA", "113579246", 101}})
        db::executarComando(quelvar::strConnCCF,
                            "INSERT INTO ccf (nome, cpfcnpj, cnpjdv, c2, c3, tipo_comando, c6, c7, c8) VALUES "
                            "(HEX(AES_ENCRYPT(?, '%9k2&!w07r3%z1!')), HEX(AES_ENCRYPT(?, '!&%%kq215093t2!')), ?, "
                            "'341', '0123', 12, 1, 2, ?)",
                            {QString::fromLatin1(nome), QString::fromLatin1(raiz), dv, nulo});
    // Both reports write this same path, so each page is read inside the loop before the next item
    // overwrites it.
    const QString arquivo = pastas_.caminho(QStringLiteral("data/Quelvar/Relatorio.htm"));
    const struct {
        const char* item;
        const char* contem;
    } itens[] = {{"mnu_cli_ccf", "<tr><td>COMERCIAL ALFA</td><td>11.222.333/0001-81</td>"},
                 {"mnu_sac_ccf", "<tr><td>MERCADO DELTA</td><td>13.579.246/0001-01</td>"}};
    for (const auto& i : itens) {
        SCOPED_TRACE(i.item);
        // Hidden but enabled: the item does not show in the menu, yet ExecutaItemMenu still runs
        // it.
        EXPECT_FALSE(ItemVisivel(QLatin1String(i.item)));
        EXPECT_TRUE(ItemHabilitado(QLatin1String(i.item)));
        abridor_.abertos.clear();
        const qsizetype linhasLog = textosLogGeral(strConn()).size();
        ExecutaItemMenu(QLatin1String(i.item));
        const QStringList log = textosLogGeral(strConn());
        ASSERT_EQ(log.size(), linhasLog + 1);
        EXPECT_EQ(log.last(), QStringLiteral("Menu %1_Click").arg(QLatin1String(i.item)));
        ASSERT_EQ(abridor_.abertos.size(), 1);
        EXPECT_EQ(abridor_.abertos[0].caminho, arquivo);
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pagina = f.readAll();
        EXPECT_TRUE(pagina.contains(i.contem)) << pagina.toStdString();
        // Counts the data rows; a second one would mean the other party's record had slipped in.
        EXPECT_EQ(pagina.count("<tr><td>"), 1);
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(CcfProgramaTest, TheSimplifiedPanelThroughItsLoader) {
    // Goes through the target registry by name, as callers in other areas can, without touching
    // the window class directly.
    ASSERT_TRUE(RegistroAlvos::chamar(QStringLiteral("frmRiscoSacadoSimpl.CarregaCNPJCliente"), {1.0}));
    auto* p = qobject_cast<frmRiscoSacadoSimpl*>(RegistroAlvos::janela(QStringLiteral("frmRiscoSacadoSimpl")));
    ASSERT_NE(p, nullptr);
    p->show();
    processa();
    EXPECT_EQ(p->txsacado->text(), "MERCADO DELTA LTDA");
    ASSERT_EQ(p->vgRisco1->rowCount(), 20);
    // Only the open title not yet due counts here: 1200, without the overdue 250 or the settled
    // 900.
    EXPECT_EQ(p->vgRisco1->item(4, 1)->text(), "R$ 1.200,00");
    EXPECT_EQ(p->vgCCF1->rowCount(), 2);
    // The server sees the program's own user agent, so the exact text is part of what the request
    // must send.
    EXPECT_EQ(servidor_.pedidos().last().agente, "API-Guide test program");
    captura(p, "risco_sacado_simplificado.png");
}
