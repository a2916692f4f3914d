/*
 * Drives the client picker by key presses and row clicks against a test database and checks the
 * grid's rows, the messages shown and the client handed to the hub. SetUp registers a fake hub
 * under the target names the picker calls, so an opened client ends up in that hub's list. It also
 * deletes clients above id 4, fixes the database clock and resets the globals; TearDown unloads
 * the windows before it removes the targets. Tests that go through a table of cases unload the
 * picker between rounds, so that each case starts from a new window.
 */
#include "frm_cadastrados.h"
#include "busca_teste.h"

#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "estado.h"
#include "janelas.h"
#include "menu.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace quelvar::teste {

// Stands for the client record hub: notes the clients it is given and sets its open
// flag as the hub does.
class HubFalso : public QWidget {
    Q_OBJECT
public:
    // The flag follows the object's life. A hub destroyed after its successor was built would
    // leave it false, which the check on FichaClienteAberta after a reopening would catch.
    HubFalso() { FichaClienteAberta = true; }
    ~HubFalso() override { FichaClienteAberta = false; }
    // Ids in the order CarregaCliente received them. A reused hub accumulates and a new one starts
    // empty, so the list also tells which of the two happened.
    QList<qint64> carregados;
    bool recusaFechar = false;

protected:
    // An ignored event keeps the window open and makes close() return false, as when the user
    // chooses to stay.
    void closeEvent(QCloseEvent* e) override {
        if (recusaFechar)
            e->ignore();
        else
            e->accept();
    }
};

}  // namespace quelvar::teste

using namespace quelvar;
using namespace quelvar::teste;

using quelvar::teste::processa;
using quelvar::teste::clicaLinha;

namespace {

// The demo clients in the grid's alphabetical order, which differs from the id order: row 2 is
// client 4 and row 3 is client 3.
const QStringList kTodos{"COMERCIAL ALFA LTDA", "DISTRIBUIDORA BETA S/A", "INDUSTRIA GAMA LTDA", "JOAO DA SILVA"};

// Column 1 holds the name and column 0 the formatted document. An empty grid gives an empty list.
QStringList nomesGrade(const JanelaBusca& f) {
    QStringList r;
    for (int n = 0; n < f.vg1->rowCount(); ++n) r << f.vg1->item(n, 1)->text();
    return r;
}

// Looks the hub up without creating it, unlike Janelas::obter, so a null result shows that no hub
// was opened.
HubFalso* hubCarregado() {
    return static_cast<HubFalso*>(Janelas::achar(Janelas::nome<HubFalso>()));
}

// The database is built once for the suite. Between tests only rows above id 4 are removed, so a
// test must not alter clients 1 to 4, or the change reaches the tests after it.
class FrmCadastradosTest : public BancoTeste {
protected:
    static void SetUpTestSuite() {
        BancoTeste::SetUpTestSuite();
        try {
            recriarCom({"db/schema.sql", "db/seed.sql", "db/fixtures/demo.sql"});
        } catch (const std::exception& e) {
            // Kept as text instead of thrown: the ASSERT in SetUp then fails each test with this
            // cause.
            erro() = e.what();
        }
    }
    static std::string& erro() {
        static std::string e;
        return e;
    }
    void SetUp() override {
        BancoTeste::SetUp();
        ASSERT_TRUE(erro().empty()) << erro();
        // The windows read the global connection, while the fixture's queries use its own method
        // of the same name. Both have to reach the same database.
        quelvar::strConn = strConn();
        // The two detail tables are emptied before clientes, so no detail row is left pointing at
        // a deleted client.
        db::executar(strConn(), "DELETE FROM cli_dados_fiador WHERE cli_id > 4");
        db::executar(strConn(), "DELETE FROM cli_dados WHERE cli_id > 4");
        db::executar(strConn(), "DELETE FROM clientes WHERE cli_id > 4");
        // Fixes NOW() so that data_cadastro can be compared with an exact value. It holds for this
        // database session only, so the windows must write through the same one.
        db::executar(strConn(), "SET timestamp = UNIX_TIMESTAMP(?)", {QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30))});
        // The picker reaches the hub by these names, so registering the fake here puts it in the
        // real window's place.
        RegistroAlvos::registrarJanela("frmClientesGerenciador",
                                       [] { return static_cast<QObject*>(&Janelas::obter<HubFalso>()); });
        RegistroAlvos::registrar("frmClientesGerenciador.CarregaCliente", [](const QVariantList& a) {
            Janelas::obter<HubFalso>().carregados << a.value(0).toLongLong();
        });
        RegistroAlvos::registrar("CarregaFichaCliente", [](const QVariantList&) {});
        DescarregaItensMenu();
        IDR_CLIENTE = 0;
        ModoSelecao = false;
    }
    void TearDown() override {
        // Windows are unloaded while the targets and the connection are still there, so code that
        // runs on their closing can use both.
        Janelas::descarregarTodas();
        for (const char* a : {"frmClientesGerenciador", "frmClientesGerenciador.CarregaCliente", "CarregaFichaCliente"})
            RegistroAlvos::remover(a);
        DescarregaItensMenu();
        db::executar(strConn(), "SET timestamp = DEFAULT");
        IDR_CLIENTE = 0;
        ModoSelecao = false;
        FichaClienteAberta = false;
        quelvar::strConn.clear();
    }
    // Returns the loaded picker or creates it, so a second call in a test reaches the same window
    // unless it was unloaded in between.
    frm_cadastrados& abre() {
        frm_cadastrados& f = Janelas::obter<frm_cadastrados>();
        f.show();
        return f;
    }
    // Types into both boxes as the user would (the document box takes digits only).
    frm_cadastrados& digita(const QString& nome, const QString& documento) {
        frm_cadastrados& f = abre();
        // Typed keys are inserted at the cursor, so text left from an earlier use would mix with
        // the new.
        f.txNome->clear();
        QTest::keyClicks(f.txNome, nome);
        f.txCpf_cnpj->clear();
        QTest::keyClicks(f.txCpf_cnpj, documento);
        return f;
    }
    // The table name goes straight into the SQL, because a placeholder cannot stand for a table.
    // Pass literals only.
    qint64 conta(const char* tabela) {
        return db::escalar(strConn(), QString("SELECT COUNT(*) FROM %1").arg(tabela)).toLongLong();
    }
    // Records each message in mensagens and takes its answers from respostas. With nothing queued
    // a question counts as answered Yes, which the creation tests rely on.
    PrompterRoteiro p_;
};

TEST_F(FrmCadastradosTest, OpeningListsEveryClientAndAClickOpensItInTheHub) {
    frm_cadastrados& f = abre();
    EXPECT_EQ(f.windowTitle(), "Selecione um cliente");
    EXPECT_EQ(f.txNome->maxLength(), 35);
    EXPECT_EQ(nomesGrade(f), kTodos);
    EXPECT_EQ(f.vg1->item(3, 0)->text(), "123.456.789-09");
    // Checked before the click, so that the last expectation shows the opening enabled the item.
    ASSERT_FALSE(ItemHabilitado("mnuclieFicha"));
    clicaLinha(f, 3);
    processa();
    EXPECT_EQ(IDR_CLIENTE, 3);
    ASSERT_NE(hubCarregado(), nullptr);
    EXPECT_EQ(hubCarregado()->carregados, QList<qint64>{3});
    EXPECT_TRUE(hubCarregado()->isVisible());
    EXPECT_FALSE(Janelas::carregada<frm_cadastrados>());
    EXPECT_TRUE(ItemHabilitado("mnuclieFicha"));
}

TEST_F(FrmCadastradosTest, SelectionModeFillsTheHubUnseenAndEndsWithThePicker) {
    // SelecionaClienteModal blocks in its own event loop, so the click is queued beforehand and
    // runs once that loop turns and the picker is the active modal widget.
    QTimer::singleShot(0, [] {
        auto* f = qobject_cast<frm_cadastrados*>(QApplication::activeModalWidget());
        if (!f) return ADD_FAILURE() << "no modal picker";
        clicaLinha(*f, 0);
    });
    EXPECT_EQ(SelecionaClienteModal(), 1);
    // The mode must not outlast the call, since the ordinary opening below expects a visible hub.
    EXPECT_FALSE(ModoSelecao);
    ASSERT_NE(hubCarregado(), nullptr);
    EXPECT_EQ(hubCarregado()->carregados, QList<qint64>{1});
    EXPECT_FALSE(hubCarregado()->isVisible());

    // After the worksheet's use, "Abrir..." shows the hub again.
    clicaLinha(abre(), 1);
    processa();
    EXPECT_EQ(IDR_CLIENTE, 2);
    ASSERT_NE(hubCarregado(), nullptr);
    EXPECT_TRUE(hubCarregado()->isVisible());
}

TEST_F(FrmCadastradosTest, OpeningAnotherClientClosesTheOpenHubFirst) {
    HubFalso& antigo = Janelas::obter<HubFalso>();
    antigo.carregados << 1;
    antigo.show();
    // The click may destroy the old hub. The QPointer turns null then, while the reference antigo
    // would dangle.
    QPointer<HubFalso> p(&antigo);
    clicaLinha(abre(), 1);
    processa();
    EXPECT_TRUE(p.isNull());
    ASSERT_NE(hubCarregado(), nullptr);
    // Only 2, without the earlier 1, shows that this is a new hub.
    EXPECT_EQ(hubCarregado()->carregados, QList<qint64>{2});
    EXPECT_TRUE(FichaClienteAberta);

    // A hub whose closing the user refuses is refilled for the new client.
    hubCarregado()->recusaFechar = true;
    QPointer<HubFalso> fica(hubCarregado());
    clicaLinha(abre(), 2);
    processa();
    ASSERT_FALSE(fica.isNull());
    // Row 2 is client 4. Both ids in one list show that the same hub was filled again.
    EXPECT_EQ(fica->carregados, (QList<qint64>{2, 4}));
    EXPECT_TRUE(fica->isVisible());
    // Lets the hub close again, so that TearDown can unload it without a refusal.
    fica->recusaFechar = false;
}

TEST_F(FrmCadastradosTest, AValidUnknownDocumentAndYesCreatesTheClientAndOpensIt) {
    struct Caso {
        const char* nome;
        QString documento;
        bool selecao;
        // The cpf_cnpj expected in the row is a 1 followed by the typed digits: 11 digits are
        // stored as 12, and 14 as 15.
        QString gravado;
    };
    const Caso casos[] = {
        {"CNPJ", "11444777000161", false, "111444777000161"},
        {"CPF, picker opened by the worksheet", "52998224725", true, "152998224725"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the hub of the previous case as well, so the list of the next one holds just the
        // new id.
        Janelas::descarregarTodas();
        p_.mensagens.clear();
        ModoSelecao = c.selecao;
        // The apostrophe would end an SQL literal if the name were pasted into the statement. The
        // lower case shows that the box turns letters into capitals.
        frm_cadastrados& f = digita("nova d'avila", c.documento);
        QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
        processa();
        ASSERT_EQ(p_.mensagens.size(), 1);
        EXPECT_EQ(p_.mensagens[0].texto, "Deseja Cadastrar o Cliente NOVA D'AVILA?");
        EXPECT_EQ(p_.mensagens[0].titulo, "Cadastrar Cliente");
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Pergunta);
        EXPECT_EQ(p_.mensagens[0].botoes, Botoes::YesNo);
        ASSERT_GT(IDR_CLIENTE, 4);
        // The inner joins return a row only if the creation also wrote cli_dados and
        // cli_dados_fiador for the new id.
        QSqlQuery q = db::executar(strConn(),
                                   "SELECT c.nome, c.cpf_cnpj, d.data_cadastro FROM clientes c JOIN cli_dados d ON "
                                   "d.cli_id = c.cli_id JOIN cli_dados_fiador f ON f.cli_id = c.cli_id WHERE c.cli_id = ?",
                                   {IDR_CLIENTE});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), "NOVA D'AVILA");
        EXPECT_EQ(q.value(1).toString(), c.gravado);
        EXPECT_EQ(q.value(2).toDateTime(), QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)));
        ASSERT_NE(hubCarregado(), nullptr);
        EXPECT_EQ(hubCarregado()->carregados, QList<qint64>{IDR_CLIENTE});
        EXPECT_TRUE(hubCarregado()->isVisible());
        EXPECT_FALSE(Janelas::carregada<frm_cadastrados>());
    }
}

TEST_F(FrmCadastradosTest, AnsweringNoWritesNothingAndKeepsThePicker) {
    // Queued before the key press, because the question is answered while the key is being
    // handled.
    p_.respostas.enqueue(Resposta::No);
    frm_cadastrados& f = digita("nova", "11444777000161");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
    processa();
    EXPECT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(conta("clientes"), 4);
    EXPECT_EQ(conta("cli_dados"), 4);
    EXPECT_EQ(conta("cli_dados_fiador"), 4);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.txCpf_cnpj->text(), "11444777000161");
    EXPECT_EQ(hubCarregado(), nullptr);
    EXPECT_EQ(IDR_CLIENTE, 0);
}

TEST_F(FrmCadastradosTest, F11AsksAtOnceWhateverTheDocument) {
    frm_cadastrados& f = digita("sem doc", "");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_F11);
    processa();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Deseja Cadastrar o Cliente SEM DOC?");
    // No digits were typed, so only the leading 1 is stored.
    EXPECT_EQ(db::escalar(strConn(), "SELECT cpf_cnpj FROM clientes WHERE cli_id = ?", {IDR_CLIENTE}).toString(), "1");
    EXPECT_EQ(conta("cli_dados"), 5);
    EXPECT_EQ(conta("cli_dados_fiador"), 5);
}

TEST_F(FrmCadastradosTest, EnterWithALongDocumentValidatesOnlyTheGivenLengths) {
    struct Caso {
        const char* nome;
        QString texto, documento;
        QString mensagem;  // empty: none
        QStringList achados;
    };
    const QString invalido = "CPF ou CNPJ inválido";
    // Here 11 and 14 digits are validated and 12 only search: 112223330001 is the start of
    // 11222333000181. With 18 digits the name decides, as five letters bring the validation and
    // four do not. A refused document also leaves the grid empty.
    const Caso casos[] = {
        {"11 digits, not a CPF", "X", "12345678900", invalido, {}},
        {"a known CNPJ is listed, not created", "X", "11222333000181", "", {"COMERCIAL ALFA LTDA"}},
        {"a known CPF is listed, not created", "X", "12345678909", "", {"JOAO DA SILVA"}},
        {"12 digits: search only", "X", "112223330001", "", {"COMERCIAL ALFA LTDA"}},
        {"18 digits with a name of five", "ALFAS", "111222333000181000", invalido, {}},
        {"18 digits with a shorter name", "ALFA", "111222333000181000", "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        p_.mensagens.clear();
        frm_cadastrados& f = digita(c.texto, c.documento);
        QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
        processa();
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(p_.mensagens.isEmpty());
        } else {
            ASSERT_EQ(p_.mensagens.size(), 1);
            EXPECT_EQ(p_.mensagens[0].texto, c.mensagem);
            EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
        }
        EXPECT_EQ(nomesGrade(f), c.achados);
        EXPECT_EQ(conta("clientes"), 4);
        Janelas::descarregar<frm_cadastrados>();
    }
}

TEST_F(FrmCadastradosTest, EnterWithAShortDocumentSearchesByItAndGoesBackToTheName) {
    struct Caso {
        QString documento;
        QStringList achados;
    };
    // The typed name does not filter here, since an empty document lists all four clients. 2345
    // lies inside 12345678909, so the match is on bare digits, not on 123.456.789-09. A single
    // digit does not filter either: 11222333000181 has no 4 and its client is still listed.
    const Caso casos[] = {
        {"", kTodos},
        {"2345", {"JOAO DA SILVA"}},
        {"4", kTodos},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        frm_cadastrados& f = digita("ltda", c.documento);
        QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
        processa();
        EXPECT_EQ(nomesGrade(f), c.achados);
        EXPECT_EQ(f.focusWidget(), f.txNome);
        EXPECT_EQ(f.txNome->text(), "LTDA");
        Janelas::descarregar<frm_cadastrados>();
    }
}

TEST_F(FrmCadastradosTest, NameSearchesMatchTypedWildcardsLiterally) {
    struct Caso {
        QString texto;
        QStringList achados;
    };
    // One letter matches at the start only: INDUSTRIA and JOAO DA SILVA contain a D too and are
    // not found. Longer text matches inside the name. Taken as wildcards, c%l would find COMERCIAL
    // and g_ma would find GAMA.
    const Caso casos[] = {
        {"ltda", {"COMERCIAL ALFA LTDA", "INDUSTRIA GAMA LTDA"}},
        {"d", {"DISTRIBUIDORA BETA S/A"}},
        // A typed % or _ is that character: no name here has one.
        {"c%l", {}},
        {"g_ma", {}},
        {"%", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        frm_cadastrados& f = digita(c.texto, "");
        QTest::keyClick(f.txNome, Qt::Key_Return);
        EXPECT_EQ(nomesGrade(f), c.achados);
        Janelas::descarregar<frm_cadastrados>();
    }
}

TEST_F(FrmCadastradosTest, AFailedQuickCreationIsShownAndOpensNothing) {
    // A value other than 0 makes it visible if the failed creation resets or replaces the current
    // client.
    IDR_CLIENTE = 2;
    frm_cadastrados& f = digita("longo", "1234567890123456789012");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_F11);
    processa();
    // F11 does not check the length, so the 22 digits get as far as the write: message 0 is the
    // question and message 1 the error.
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(p_.mensagens[1].icone, Icone::Critico);
    EXPECT_EQ(conta("clientes"), 4);
    EXPECT_EQ(IDR_CLIENTE, 2);
    EXPECT_EQ(hubCarregado(), nullptr);
    EXPECT_TRUE(f.isVisible());
}

TEST_F(FrmCadastradosTest, EscAndAnEmptyGridOpenNothing) {
    IDR_CLIENTE = 2;
    frm_cadastrados& f = digita("", "999");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
    ASSERT_EQ(f.linhas(), 0);
    // Called directly because there is no row to click. Without a row it must leave the picker
    // open and the menu item disabled.
    f.AbreCliente();
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(ItemHabilitado("mnuclieFicha"));
    QTest::keyClick(f.txNome, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_cadastrados>());
    EXPECT_EQ(IDR_CLIENTE, 2);
    EXPECT_EQ(hubCarregado(), nullptr);
}

TEST_F(FrmCadastradosTest, DownInEitherBoxGoesToTheFirstRow) {
    frm_cadastrados& f = digita("", "2345");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
    ASSERT_EQ(f.linhas(), 1);
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Down);
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(f.focusWidget(), f.vg1);
    EXPECT_EQ(f.linhaSelecionada(), 0);
    // The focus is taken off the grid first, otherwise the last check would pass without the key
    // doing anything.
    f.txNome->setFocus();
    QTest::keyClick(f.txNome, Qt::Key_Down);
    EXPECT_EQ(f.focusWidget(), f.vg1);
}

TEST_F(FrmCadastradosTest, ComingBackFromAnotherWindowRefillsTheGridButNotFromAMessage) {
    frm_cadastrados& f = digita("", "2345");
    QTest::keyClick(f.txCpf_cnpj, Qt::Key_Return);
    ASSERT_EQ(f.linhas(), 1);
    // Clearing the box does not search again, so the single row stays. A refill would now list all
    // four, and the row count tells whether one took place.
    f.txCpf_cnpj->clear();
    // Activation comes from the window system with a delay, hence the waits. A failed ASSERT
    // leaves only this lambda, and the test goes on.
    auto volta = [&f](QWidget& outra) {
        outra.show();
        outra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
        outra.hide();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    };
    QMessageBox caixa;
    volta(caixa);
    EXPECT_EQ(f.linhas(), 1);
    QWidget janela;
    volta(janela);
    EXPECT_EQ(nomesGrade(f), kTodos);
}

}  // namespace

#include "frm_cadastrados_test.moc"
