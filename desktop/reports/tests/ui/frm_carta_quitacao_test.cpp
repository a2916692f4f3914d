// The repurchase-of-loss letter and discharge instrument windows as the menu loads them:
// the client's name and document through the CNPJ mask, the document for the client
// loaded whatever is typed afterwards, the capital letters and the digits-only box, Esc,
// and GerarContrato through its target.
#include "abridor_falso.h"
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "contrato_mdb.h"
#include "cp1252.h"
#include "estado.h"
#include "frmQuitacao.h"
#include "frm_carta_recompra.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "../ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace carta_quitacao_janelas_teste {

// Rows go from the dependent tables up to clientes, then the new clients go in, so each test
// starts from the same four. In these rows cpf_cnpj is a number with a 1 put before the digits,
// which keeps leading zeros: 100123456000195 stands for 00123456000195, and 112345678909 for the
// 11 digits 12345678909. A plain 0 means no document. Only client 7 has a cli_dados row; its city
// and date feed the heading checked in the GerarContrato test.
const char* const kClientesJanelas[] = {
    "DELETE FROM cli_dados_socios",
    "DELETE FROM cli_dados",
    "DELETE FROM clientes",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Ação & Cia <Ltda>', 100123456000195), (8, 'José da "
    "Silva', 112345678909), (9, 'Sem Documento', 0), (40000, 'Quarenta Mil', 133333333000133)",
    "INSERT INTO cli_dados (cli_id, cidade, contrato_data_2) VALUES (7, 'Londrina', '2024-03-05')",
};

// The two windows, told apart by what they are.
struct JanelaCaso {
    // Both the window's name in Janelas and the prefix of its targets, as in
    // "frmQuitacao.ProcuraCliente", so it must match the registered name exactly.
    const char* nome;
    const char* titulo;
    const char* botao;
    const char* modelo;  // the template its button fills
    // What the Esc test expects of this window: true when the key must unload it.
    bool escFecha;
    // Gives the window through the base class, so one test body can drive both. Asking again while
    // the window is loaded is expected to give the same one.
    std::function<JanelaCartaQuitacao*()> obter;
};

// Every test loops over this table, so a window added here is put through all of them. Its
// template file is also written by SetUp from the same entry.
const JanelaCaso kJanelas[] = {
    {"frm_carta_recompra", "Carta de recompra de Prejuízo (CRP)", "Gerar Carta", "crp.html", true,
     [] { return static_cast<JanelaCartaQuitacao*>(&Janelas::obter<frm_carta_recompra>()); }},
    {"frmQuitacao", "Instrumento de Quitação Recíproca", "Gerar Instrumento", "instrumento_quitacao.html", false,
     [] { return static_cast<JanelaCartaQuitacao*>(&Janelas::obter<frmQuitacao>()); }},
};

// Each test gets its own folders, message recorder and opener as members, built before SetUp and
// destroyed after TearDown. Windows and targets are global, so they are cleared at both ends to
// keep one test from seeing another's.
class CartaQuitacaoJanelas : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be looked for here before the database is used.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        ASSERT_TRUE(QDir().mkpath(pasta()));
        // The qualified name is the program's global connection, which the fixture's own strConn()
        // would otherwise hide. Without this assignment the global would not name the test's
        // database.
        quelvar::strConn = strConn();
        for (const char* s : kClientesJanelas) db::executar(strConn(), QString::fromUtf8(s));
        // Old windows go first and the registry is emptied next, so that InstalaRelatorios
        // registers its targets into an empty one.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaRelatorios();
        // Each template shows its own name and the client's.
        for (const JanelaCaso& j : kJanelas) {
            QFile f(pasta() + QLatin1Char('/') + QLatin1String(j.modelo));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Written in code page 1252, the encoding pagina() decodes the finished page from. The
            // file name at the front lets a test tell which template was filled.
            f.write(ParaCp1252(QLatin1String(j.modelo) + QStringLiteral(":<#CLIENTE#>\r\n")));
        }
    }
    void TearDown() override {
        // Done while the fixture's folders and fakes still exist, since the members are destroyed
        // only after TearDown.
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
    }
    // processEvents alone does not carry out deleteLater requests, so these are sent by hand; the
    // passes around it deal with events posted before and because of the deletion.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    QString pagina() const { return DeCp1252(LeBytes(relatorio())); }

    // The window as the menu leaves it: loaded through its ProcuraCliente target, shown.
    static JanelaCartaQuitacao* abre(const JanelaCaso& j, qint64 cli_id) {
        // EXPECT and not ASSERT, because a function that returns a value cannot use gtest's fatal
        // checks. A missing target is reported and the test still goes on.
        EXPECT_TRUE(RegistroAlvos::disponivel(QLatin1String(j.nome)));
        EXPECT_TRUE(RegistroAlvos::chamar(QLatin1String(j.nome) + QStringLiteral(".ProcuraCliente"), {cli_id}));
        JanelaCartaQuitacao* w = j.obter();
        w->show();
        processa();
        return w;
    }

    // pastas_ supplies the paths, prompter_ records the messages shown and abridor_ the files
    // handed to the opener. The tests judge a window by these records and by its boxes.
    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
};

TEST_F(CartaQuitacaoJanelas, MostramOClienteComOCnpjEmMascara) {
    const struct {
        qint64 cli_id;
        QString nome;
        QString documento;
    } clientes[] = {
        // The CNPJ's leading 0 kept; a CPF laid into the same mask from the right.
        {7, QStringLiteral("Ação & Cia <Ltda>"), QStringLiteral("00.123.456/0001-95")},
        {8, QStringLiteral("José da Silva"), QStringLiteral("  . 12.345/6789-09")},
        {9, QStringLiteral("Sem Documento"), QString()},
        {40000, QStringLiteral("Quarenta Mil"), QStringLiteral("33.333.333/0001-33")},
    };
    for (const JanelaCaso& j : kJanelas) {
        SCOPED_TRACE(j.nome);
        for (const auto& c : clientes) {
            // The window is not unloaded between clients, so each load must replace everything the
            // one before left. For client 9 the document box has to become empty after client 8
            // filled it.
            JanelaCartaQuitacao* w = abre(j, c.cli_id);
            EXPECT_EQ(w->windowTitle(), QString::fromUtf8(j.titulo));
            EXPECT_EQ(w->cmdGeraContrato->text(), QString::fromUtf8(j.botao));
            EXPECT_EQ(w->Label3->text(), "Razão Social");
            EXPECT_EQ(w->Label2->text(), "CNPJ:");
            EXPECT_EQ(w->txNome->text(), c.nome);
            // The mask has 14 places. Client 8's 11 digits fill it from the right and leave three
            // blanks: two before the first dot and one after it.
            EXPECT_EQ(w->txCpf_cnpj->text(), c.documento);
            EXPECT_EQ(w->clienteCarregado(), c.cli_id);
        }
        // An id of no client leaves the window as it was.
        JanelaCartaQuitacao* w = abre(j, 999);
        EXPECT_EQ(w->txNome->text(), "Quarenta Mil");
        EXPECT_EQ(w->clienteCarregado(), 40000);
        // From here on w must not be used, as the window is gone once processa() has run.
        Janelas::descarregar(QLatin1String(j.nome));
        processa();
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

// What is typed plays no part: the document is the loaded client's, each click one more.
TEST_F(CartaQuitacaoJanelas, TeclasEBotaoDoClienteCarregado) {
    for (const JanelaCaso& j : kJanelas) {
        SCOPED_TRACE(j.nome);
        // The opener's list runs on through the whole test, so it is emptied for each window to
        // let the count of 2 below hold for both.
        abridor_.abertos.clear();
        JanelaCartaQuitacao* w = abre(j, 7);
        // Puts the cursor after the loaded name with nothing selected, so the keys add to the text
        // instead of replacing it.
        w->txNome->end(false);
        QTest::keyClicks(w->txNome, QStringLiteral("ab1"));
        // A letter past ASCII, code 231, is turned into capitals too.
        QKeyEvent cedilha(QEvent::KeyPress, Qt::Key_Ccedilla, Qt::NoModifier, QStringLiteral("ç"));
        QApplication::sendEvent(w->txNome, &cedilha);
        EXPECT_EQ(w->txNome->text(), "Ação & Cia <Ltda>AB1Ç");
        // Typing in the name box empties the document box, and further down typing in the document
        // box empties the name: only one of the two holds text while the user types.
        EXPECT_EQ(w->txCpf_cnpj->text(), "");
        w->txCpf_cnpj->setFocus();
        QTest::keyClicks(w->txCpf_cnpj, QStringLiteral("1a-2/"));
        // Of the five keys only the digits 1 and 2 get through. Backspace, tried next, must pass
        // the same filter or the user could not correct a number.
        EXPECT_EQ(w->txCpf_cnpj->text(), "12");
        EXPECT_EQ(w->txNome->text(), "");
        QTest::keyClick(w->txCpf_cnpj, Qt::Key_Backspace);
        EXPECT_EQ(w->txCpf_cnpj->text(), "1");
        QTest::mouseClick(w->cmdGeraContrato, Qt::LeftButton);
        QTest::mouseClick(w->cmdGeraContrato, Qt::LeftButton);
        processa();
        ASSERT_EQ(abridor_.abertos.size(), 2);
        // By now the boxes hold an empty name and "1", yet the page has client 7's name from the
        // database, with &, < and > escaped for HTML. The second line break comes on top of the
        // template's own.
        EXPECT_EQ(pagina(), QLatin1String(j.modelo) + QStringLiteral(":Ação &amp; Cia &lt;Ltda&gt;\r\n\r\n"));
        EXPECT_TRUE(w->isVisible());
        Janelas::descarregar(QLatin1String(j.nome));
        processa();
    }
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(CartaQuitacaoJanelas, SemClienteCarregadoOuClienteApagado) {
    for (const JanelaCaso& j : kJanelas) {
        SCOPED_TRACE(j.nome);
        prompter_.mensagens.clear();
        // A window no client was loaded into.
        JanelaCartaQuitacao* w = j.obter();
        w->show();
        QTest::mouseClick(w->cmdGeraContrato, Qt::LeftButton);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Cliente Inexistente");
        // The client deleted after it was loaded.
        abre(j, 8);
        // The window still holds id 8, so the client must be looked up again at the click for the
        // message to appear.
        db::executar(strConn(), "DELETE FROM clientes WHERE cli_id = 8");
        QTest::mouseClick(w->cmdGeraContrato, Qt::LeftButton);
        ASSERT_EQ(prompter_.mensagens.size(), 2);
        EXPECT_EQ(prompter_.mensagens[1].texto, "Cliente Inexistente");
        // Puts the client back for the next window in the loop, which loads the same id.
        db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (8, 'José da Silva', 112345678909)");
        Janelas::descarregar(QLatin1String(j.nome));
        processa();
    }
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

// Esc closes the letter's window; the instrument's has no Esc, only its close button.
TEST_F(CartaQuitacaoJanelas, EscFechaSoACarta) {
    for (const JanelaCaso& j : kJanelas) {
        SCOPED_TRACE(j.nome);
        JanelaCartaQuitacao* w = abre(j, 7);
        // The key goes to the name box and not to the window, as it would with the cursor in that
        // box.
        QTest::keyClick(w->txNome, Qt::Key_Escape);
        processa();
        EXPECT_EQ(Janelas::achar(QLatin1String(j.nome)) == nullptr, j.escFecha);
        // For the letter w already points to a deleted window, so it may be touched only on this
        // branch.
        if (!j.escFecha) {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->txNome->text(), "Ação & Cia <Ltda>");
            w->close();
            processa();
            EXPECT_EQ(Janelas::achar(QLatin1String(j.nome)), nullptr);
        }
    }
    EXPECT_TRUE(abridor_.abertos.isEmpty());
}

// GerarContrato, which no window calls, through each window's target.
TEST_F(CartaQuitacaoJanelas, GerarContratoPreencheACopiaDeTrabalho) {
    for (const JanelaCaso& j : kJanelas) {
        SCOPED_TRACE(j.nome);
        // The round for the first window leaves a filled copy behind, which would keep the second
        // from reaching the message.
        QFile::remove(CaminhoContratoMdb());
        prompter_.mensagens.clear();
        // Without the template nor a working copy: the message.
        EXPECT_TRUE(RegistroAlvos::chamar(QLatin1String(j.nome) + QStringLiteral(".GerarContrato"), {qint64(7)}));
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith(QStringLiteral("Arquivo de contrato não encontrado")));
        // A working copy with the tables: the client's corpo row.
        {
            // SQLite creates a missing database file but not its folder.
            QDir().mkpath(QFileInfo(CaminhoContratoMdb()).path());
            // The inner block destroys the database and query objects before removeDatabase is
            // called; Qt requires that no object still uses the connection by then.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia_janela"));
            db.setDatabaseName(CaminhoContratoMdb());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("CREATE TABLE socios (nome, cpf, rg, oe, naturalidade, uf, sexo, est_civil, conjuge)"));
            ASSERT_TRUE(q.exec("CREATE TABLE corpo (Clientes_nome , Clientes_cpf_cnpj , cli_dados_endereco , "
                               "cli_dados_cidade , cli_dados_uf , configs_empresa_empresa , configs_empresa_cnpj , "
                               "configs_empresa_endereco , configs_empresa_cidade , configs_empresa_uf , "
                               "configs_empresa_rep_legal , configs_empresa_rep_cpf , cli_dados_fiador_cpf , "
                               "cli_dados_fiador_rg , cli_dados_fiador_oe , cli_dados_fiador_Cidade , "
                               "cli_dados_fiador_estado , cli_dados_fiador_nome , cli_dados_fiador_est_civil , "
                               "cli_dados_fiador_endereco , cabecalho , socios)"));
            // Closed so that the target opens the file with no other connection on it.
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copia_janela"));
        EXPECT_TRUE(RegistroAlvos::chamar(QLatin1String(j.nome) + QStringLiteral(".GerarContrato"), {qint64(7)}));
        // Still the one message from the first call, so the second call showed none.
        EXPECT_EQ(prompter_.mensagens.size(), 1);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia_janela"));
            db.setDatabaseName(CaminhoContratoMdb());
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec("SELECT Clientes_nome, cabecalho FROM corpo"));
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), "Ação & Cia <Ltda>");
            // Built from client 7's cli_dados row: cidade 'Londrina' and contrato_data_2
            // '2024-03-05', the day without its leading zero and the month in words.
            EXPECT_EQ(q.value(1).toString(), "Londrina, 5 de Março de 2024");
            // One call must leave exactly one row in corpo.
            EXPECT_FALSE(q.next());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("copia_janela"));
    }
}

}  // namespace carta_quitacao_janelas_teste
