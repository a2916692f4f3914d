/*
 * Drives the client picker window through simulated keys and clicks over a database loaded once
 * with demonstration clients. Some tests call BuscaCliente, which waits on a modal window, and so
 * register with naJanelaModal beforehand the actions that will pick a row or close it. The others
 * show the window without waiting through abre, act on its boxes and grid, and read the outcome
 * from the widgets, the recorded messages or the global IDR_CLIENTE_BUSCA. Picking a row puts its
 * client id in that global; a BuscaCliente call closed without a pick returns 0.
 */
#include "frmBuscaClientes.h"
#include "busca_teste.h"

#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::PrompterRoteiro;

using quelvar::teste::processa;
using quelvar::teste::clicaLinha;
using quelvar::teste::naJanelaModal;

namespace {

// The demonstration clients in name order, as an unfiltered grid shows them. Their ids do not
// follow this order: INDUSTRIA GAMA LTDA is 4 and JOAO DA SILVA is 3.
const QStringList kTodos{"COMERCIAL ALFA LTDA", "DISTRIBUIDORA BETA S/A", "INDUSTRIA GAMA LTDA", "JOAO DA SILVA"};

// Column 1 holds the name; column 0 is the document.
QStringList nomesGrade(const JanelaBusca& f) {
    QStringList r;
    for (int n = 0; n < f.vg1->rowCount(); ++n) r << f.vg1->item(n, 1)->text();
    return r;
}

// The database is rebuilt once for the whole suite and not between tests, so a test that adds a
// client must remove it again or the lists compared with kTodos change.
class FrmBuscaClientesTest : public BancoTeste {
protected:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        // A failure to load the scripts is kept as text, and SetUp then fails each test with that
        // message instead of letting it run on an incomplete database.
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        } catch (const std::exception& e) {
            erro() = e.what();
        }
    }
    static std::string& erro() {
        // A local static gives one string shared by the suite-wide set-up and the SetUp of each
        // test.
        static std::string e;
        return e;
    }
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(erro().empty()) << erro();
        quelvar::strConn = strConn();
        IDR_CLIENTE_BUSCA = 0;
    }
    void TearDown() override {
        // Windows are unloaded while the connection string is still set, and none is left for the
        // next test to get back from Janelas::obter.
        Janelas::descarregarTodas();
        IDR_CLIENTE_BUSCA = 0;
        quelvar::strConn.clear();
    }
    // The picker shown without waiting, with the boxes preset as a caller would.
    frmBuscaClientes& abre(const QString& nome, const QString& documento) {
        // The boxes are filled before show because the first listing already takes the document
        // into account. A preset name does not filter until Enter is pressed.
        frmBuscaClientes& f = Janelas::obter<frmBuscaClientes>();
        f.txNome->setText(nome);
        f.txCpf_cnpj->setText(documento);
        f.show();
        return f;
    }
    // Records the messages the window shows, so that tests can read their text, title and icon.
    PrompterRoteiro p_;
};

TEST_F(FrmBuscaClientesTest, APresetNameListsEveryClientUntilEnterAndAClickPicksTheRow) {
    QStringList aoAbrir, aposEnter;
    QString nome, documento;
    // Must come before BuscaCliente, which returns only once the window is closed. The click at
    // the end of these actions closes it and supplies the result.
    naJanelaModal([&](JanelaBusca& f) {
        aoAbrir = nomesGrade(f);
        nome = f.txNome->text();
        documento = f.txCpf_cnpj->text();
        QTest::keyClick(f.txNome, Qt::Key_Return);
        aposEnter = nomesGrade(f);
        clicaLinha(f, 0);
    });
    // The name is given in lower case and shown as SILVA, so a text set by code is also turned to
    // upper case, not only typed keys.
    EXPECT_EQ(BuscaCliente("silva", ""), 3);
    EXPECT_EQ(aoAbrir, kTodos);
    EXPECT_EQ(nome, "SILVA");
    EXPECT_EQ(documento, "");
    EXPECT_EQ(aposEnter, QStringList{"JOAO DA SILVA"});
    EXPECT_EQ(IDR_CLIENTE_BUSCA, 3);
    EXPECT_FALSE(Janelas::carregada<frmBuscaClientes>());
}

TEST_F(FrmBuscaClientesTest, EnterChoosesTheSearchFromBothBoxes) {
    struct Caso {
        const char* nome;
        QString documento, texto;
        bool noDocumento;  // Enter in the document box, else in the name box
        QStringList achados;
    };
    // A document of two or more characters beats the name even when Enter is pressed in the name
    // box. "11" searches for 111, found in 111222333000181, and "2345" searches for 12345, found
    // in 112345678909. With Enter in an empty document box the name LTDA is ignored and everyone
    // is listed.
    const Caso casos[] = {
        {"two characters match anywhere", "", "LTDA", false, {"COMERCIAL ALFA LTDA", "INDUSTRIA GAMA LTDA"}},
        {"one character matches the start", "", "D", false, {"DISTRIBUIDORA BETA S/A"}},
        {"a document of two characters wins over the name", "11", "LTDA", false, {"COMERCIAL ALFA LTDA"}},
        {"a one-character document lists everyone", "1", "LTDA", false, kTodos},
        {"Enter in an empty document box ends with everyone", "", "LTDA", true, kTodos},
        {"a short document", "2345", "X", true, {"JOAO DA SILVA"}},
        {"a full CNPJ", "11222333000181", "X", true, {"COMERCIAL ALFA LTDA"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        frmBuscaClientes& f = abre(c.texto, c.documento);
        QTest::keyClick(c.noDocumento ? f.txCpf_cnpj : f.txNome, Qt::Key_Return);
        // Lets queued events run before the grid is read.
        processa();
        EXPECT_EQ(nomesGrade(f), c.achados);
        Janelas::descarregar<frmBuscaClientes>();
    }
}

TEST_F(FrmBuscaClientesTest, EnterInTheDocumentBoxGoesBackToTheNameUnlessTheDocumentIsLong) {
    struct Caso {
        QString documento;
        bool voltaAoNome;
    };
    // The limit lies between 13 and 14 characters, 14 being the length of a CNPJ without
    // punctuation. Shorter documents, an empty one included, send the focus back to the name.
    const Caso casos[] = {{"", true}, {"23", true}, {"1234567890123", true}, {"11111111111111", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        frmBuscaClientes& f = abre("alfa", c.documento);
        f.txCpf_cnpj->setFocus();
        QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
        processa();
        if (c.voltaAoNome) {
            EXPECT_EQ(f.focusWidget(), f.txNome);
            // The whole name is selected, so the next key typed replaces it.
            EXPECT_EQ(f.txNome->selectedText(), "ALFA");
        } else {
            // No row found: the queued Tab moves on from the document box.
            EXPECT_EQ(f.focusWidget(), f.vg1);
        }
        Janelas::descarregar<frmBuscaClientes>();
    }
}

TEST_F(FrmBuscaClientesTest, DownInTheDocumentBoxNeedsTwoRows) {
    struct Caso {
        QString documento;
        int linhas;
        bool mensagem;
    };
    // A single row found is refused with the same message as none; the focus moves to the grid
    // only from two rows up. "2345" finds one client, and the empty document lists all four.
    const Caso casos[] = {{"999", 0, true}, {"2345", 1, true}, {"", 4, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        // The prompter outlives the cases of the loop, so messages from the previous one would be
        // counted again.
        p_.mensagens.clear();
        frmBuscaClientes& f = abre("", c.documento);
        // No key has been pressed yet, so this also shows that a preset document filters the list
        // on opening.
        ASSERT_EQ(f.linhas(), c.linhas);
        f.txCpf_cnpj->setFocus();
        QTest::keyClick(f.txCpf_cnpj, Qt::Key_Down);
        if (c.mensagem) {
            ASSERT_EQ(p_.mensagens.size(), 1);
            EXPECT_EQ(p_.mensagens[0].texto, "Informe o Cliente corretamente\nCliente Inexistente");
            EXPECT_EQ(p_.mensagens[0].titulo, "Atenção");
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Exclamacao);
            EXPECT_EQ(f.focusWidget(), f.txCpf_cnpj);
        } else {
            EXPECT_TRUE(p_.mensagens.isEmpty());
            EXPECT_EQ(f.focusWidget(), f.vg1);
            EXPECT_EQ(f.linhaSelecionada(), 0);
        }
        Janelas::descarregar<frmBuscaClientes>();
    }
}

TEST_F(FrmBuscaClientesTest, TypedLettersTurnUpperAndTheDocumentBoxTakesOnlyDigits) {
    frmBuscaClientes& f = abre("", "");
    QTest::keyClicks(f.txNome, "joao d'avila");
    // The letter, the space and the punctuation are refused, leaving 12345. Backspace is not a
    // digit but must still work, and it removes the 5.
    QTest::keyClicks(f.txCpf_cnpj, "12.a-3/4 5");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Backspace);
    EXPECT_EQ(f.txNome->text(), "JOAO D'AVILA");
    EXPECT_EQ(f.txCpf_cnpj->text(), "1234");
}

TEST_F(FrmBuscaClientesTest, EnterOrADoubleClickOnTheGridPicksTheSelectedRow) {
    struct Caso {
        const char* nome;
        std::function<void(JanelaBusca&)> escolhe;
        qint64 id;
    };
    // The third row has id 4, not 3, so the id has to come from the row's own data and not from
    // its position.
    const Caso casos[] = {
        {"Enter on the second row",
         [](JanelaBusca& f) {
             f.vg1->setFocus();
             f.vg1->selectRow(1);
             QTest::keyClick(f.vg1, Qt::Key_Return);
         },
         2},
        {"double-click on the third row", [](JanelaBusca& f) { clicaLinha(f, 2, true); }, 4},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Clears the id of the previous case, so the value checked below can only come from this
        // pick.
        IDR_CLIENTE_BUSCA = 0;
        frmBuscaClientes& f = abre("", "");
        c.escolhe(f);
        EXPECT_EQ(IDR_CLIENTE_BUSCA, c.id);
        EXPECT_FALSE(f.isVisible());
        // The pick stores the id and hides the window at once, but unloading it waits for the
        // event loop. Checking carregada before this call would be too early.
        processa();
        EXPECT_FALSE(Janelas::carregada<frmBuscaClientes>());
    }
}

// Each close follows a successful pick of client 2. A result left over from that pick would show
// up as 2 instead of 0, once for Esc and once for closing the window.
TEST_F(FrmBuscaClientesTest, ClosingWithoutAPickGivesZeroEvenAfterAPick) {
    naJanelaModal([](JanelaBusca& f) { clicaLinha(f, 1); });
    ASSERT_EQ(BuscaCliente("", ""), 2);
    naJanelaModal([](JanelaBusca& f) { QTest::keyClick(f.txNome, Qt::Key_Escape); });
    EXPECT_EQ(BuscaCliente("", ""), 0);
    naJanelaModal([](JanelaBusca& f) { clicaLinha(f, 1); });
    ASSERT_EQ(BuscaCliente("", ""), 2);
    naJanelaModal([](JanelaBusca& f) { f.close(); });
    EXPECT_EQ(BuscaCliente("", ""), 0);
    EXPECT_EQ(IDR_CLIENTE_BUSCA, 0);
}

TEST_F(FrmBuscaClientesTest, APresetDocumentThatIsNotANumberListsNothing) {
    // Starts at -1 so that an empty grid, which gives 0, differs from actions that never ran.
    int linhas = -1;
    naJanelaModal([&](JanelaBusca& f) {
        linhas = f.linhas();
        // The window has to be closed here, or BuscaCliente below would not return.
        QTest::keyClick(f.txNome, Qt::Key_Escape);
    });
    // The digits-only rule applies to typed keys, so a text set by code can still carry a letter.
    // The search then runs no statement and the grid stays empty.
    EXPECT_EQ(BuscaCliente("", "12.3A5.678"), 0);
    EXPECT_EQ(linhas, 0);
}

TEST_F(FrmBuscaClientesTest, IdsBeyondThirtyTwoBitsComeBackWhole) {
    // The name AAA GRANDE sorts before the demonstration clients, which puts the new row at index
    // 0, the one clicked.
    db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                 {qlonglong(4000000001), "AAA GRANDE", qulonglong(112345678909)});
    naJanelaModal([](JanelaBusca& f) { clicaLinha(f, 0); });
    const qint64 id = BuscaCliente("", "");
    // Deleted before the check, so the row is gone for the other tests whatever the result.
    db::executar(strConn(), "DELETE FROM clientes WHERE cli_id = 4000000001");
    EXPECT_EQ(id, 4000000001LL);
}

TEST_F(FrmBuscaClientesTest, CaptionLabelsAndColumns) {
    frmBuscaClientes& f = abre("", "");
    EXPECT_EQ(f.windowTitle(), "Busca de Clientes");
    EXPECT_EQ(f.Label1->text(), "Razão Social");
    EXPECT_EQ(f.Label2->text(), "CNPJ:");
    ASSERT_EQ(f.vg1->columnCount(), 2);
    EXPECT_EQ(f.vg1->horizontalHeaderItem(0)->text(), "CNPJ");
    // Each header keeps a second caption under Qt::UserRole, which may differ from the visible
    // one: "Nome" against "Nome do Cliente".
    EXPECT_EQ(f.vg1->horizontalHeaderItem(0)->data(Qt::UserRole).toString(), "CNPJ");
    EXPECT_EQ(f.vg1->horizontalHeaderItem(1)->text(), "Nome");
    EXPECT_EQ(f.vg1->horizontalHeaderItem(1)->data(Qt::UserRole).toString(), "Nome do Cliente");
    EXPECT_EQ(f.vg1->item(3, 0)->text(), "123.456.789-09");
    EXPECT_EQ(f.vg1->item(0, 0)->text(), "11.222.333/0001-81");
    // Well above the 18 characters of a CNPJ with its punctuation, so a preset document in that
    // form is not cut.
    EXPECT_EQ(f.txCpf_cnpj->maxLength(), 64);
}

}  // namespace
