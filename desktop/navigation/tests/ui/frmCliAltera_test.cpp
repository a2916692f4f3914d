/*
 * Exercises the window that edits a client's name and document number, from loading through
 * checking to saving or discarding. Each test starts from one client row, with the IDR_ globals
 * describing the same client, and a recording target in place of the client record's reload. The
 * tests then compare four things: the row in the table, the messages caught by p_, whether the
 * window is still loaded, and which ids were reloaded. A document is held in the table as a 1
 * followed by its digits, while the box shows the digits alone.
 */
#include "frmCliAltera.h"
#include "alvos.h"
#include "busca_teste.h"

#include "banco.h"
#include "banco_teste.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::PrompterRoteiro;

using quelvar::teste::processa;

namespace {

class FrmCliAlteraTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        quelvar::strConn = strConn();
        // Tests here change this row, so it is deleted and inserted again rather than reused.
        db::executar(strConn(), "DELETE FROM clientes");
        db::executar(strConn(), "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (?, ?, ?)",
                     {qlonglong(4000000009), "COMERCIAL ALFA LTDA", qulonglong(111222333000181)});
        IDR_CLIENTE = 4000000009;
        IDR_NOME_CLIENTE = "COMERCIAL ALFA LTDA";
        IDR_CNPJ_CLIENTE = 111222333000181;
        // The client record's reload, as the client windows register it.
        RegistroAlvos::registrar(QStringLiteral("CarregaFichaCliente"),
                                 [this](const QVariantList& a) { fichasRecarregadas_ << a.value(0).toLongLong(); });
    }
    void TearDown() override {
        // The registered function captures this fixture, so it has to leave the registry before
        // the fixture is destroyed.
        RegistroAlvos::remover(QStringLiteral("CarregaFichaCliente"));
        Janelas::descarregarTodas();
        IDR_CLIENTE = 0;
        IDR_NOME_CLIENTE.clear();
        IDR_CNPJ_CLIENTE = 0;
        quelvar::strConn.clear();
    }
    // Reads both columns as text, so the number is compared as "111222333000181". A missing row
    // gives an empty list, which fails the comparison instead of reading from a query without a
    // row.
    QVariantList linha() {
        QSqlQuery q = db::executar(strConn(), "SELECT nome, cpf_cnpj FROM clientes WHERE cli_id = 4000000009");
        if (!q.next()) return {};
        return {q.value(0).toString(), q.value(1).toString()};
    }
    PrompterRoteiro p_;
    QList<qint64> fichasRecarregadas_;
};

TEST_F(FrmCliAlteraTest, LoadsTheCurrentClientAndSavesTheNameAloneUnchangedElsewhere) {
    frmCliAltera& f = Janelas::obter<frmCliAltera>();
    EXPECT_EQ(f.windowTitle(), "Alterar Dados do Cliente");
    EXPECT_EQ(f.txnome->text(), "COMERCIAL ALFA LTDA");
    EXPECT_EQ(f.txcnpj_cpf->text(), "11222333000181");
    EXPECT_TRUE(f.cmdSalva->isEnabled());
    f.show();
    f.txnome->setText("ALFA D'ÁVILA LTDA");
    f.cmdSalva->click();
    processa();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(linha(), (QVariantList{"ALFA D'ÁVILA LTDA", "111222333000181"}));
    EXPECT_FALSE(Janelas::carregada<frmCliAltera>());
    // The current client keeps its old name and number until it is opened again.
    EXPECT_EQ(IDR_NOME_CLIENTE, "COMERCIAL ALFA LTDA");
    EXPECT_EQ(IDR_CNPJ_CLIENTE, 111222333000181);
    // The client's record is read again, which puts the new line in the header.
    EXPECT_EQ(fichasRecarregadas_, QList<qint64>{4000000009});
}

TEST_F(FrmCliAlteraTest, LeavingTheDocumentBoxChecksIt) {
    struct Caso {
        QString texto;
        bool valido;
        bool mensagem;
    };
    // The third number differs from the second only in its last check digit, 2 instead of 1. An
    // empty box also counts as invalid, but without a message.
    const Caso casos[] = {
        {"12345678909", true, false},
        {"11.222.333/0001-81", true, false},  // its punctuation does not reach the validators
        {"11222333000182", false, true},
        {"", false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        p_.mensagens.clear();
        // A new window is taken in each round, since the last one was unloaded; the button state
        // of one case cannot leak into the next.
        frmCliAltera& f = Janelas::obter<frmCliAltera>();
        f.txcnpj_cpf->setText(c.texto);
        f.ConfereDocumento();
        EXPECT_EQ(f.cmdSalva->isEnabled(), c.valido);
        EXPECT_EQ(f.txcnpj_cpf->text(), c.valido ? c.texto : QString());
        // This asks the window for its own focus child, which works without showing it.
        // QApplication::focusWidget() would need the window to be active.
        EXPECT_EQ(f.focusWidget(), c.valido ? static_cast<QWidget*>(f.cmdSalva) : f.txcnpj_cpf);
        ASSERT_EQ(p_.mensagens.size(), c.mensagem ? 1 : 0);
        if (c.mensagem) {
            EXPECT_EQ(p_.mensagens[0].texto, "CPF ou CNPJ inválido");
            EXPECT_EQ(p_.mensagens[0].titulo, "Atenção!");
            EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
        }
        Janelas::descarregar<frmCliAltera>();
    }
}

TEST_F(FrmCliAlteraTest, TabbingOutOfAnInvalidDocumentKeepsTheFocusThere) {
    frmCliAltera& f = Janelas::obter<frmCliAltera>();
    f.show();
    f.activateWindow();
    // Tab moves the real keyboard focus only in an active window, so the test stops here if
    // activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.txcnpj_cpf->setFocus();
    f.txcnpj_cpf->setText("123");
    QTest::keyClick(f.txcnpj_cpf, Qt::Key_Tab);
    EXPECT_EQ(p_.mensagens.size(), 1);
    EXPECT_FALSE(f.cmdSalva->isEnabled());
    EXPECT_EQ(f.txcnpj_cpf->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), f.txcnpj_cpf);
}

TEST_F(FrmCliAlteraTest, SaveStoresTheDigitsAndRefusesAnInvalidDocument) {
    struct Caso {
        QString documento;
        QVariantList gravado;
        bool fecha;
    };
    // The cases share one row and must run in this order. "123.456.789-09" loses its punctuation
    // and gains the leading 1, giving 112345678909; "1234" is refused, so the row still holds that
    // value afterwards.
    const Caso casos[] = {
        {"11222338", {"X", "111222338"}, true},
        {"123.456.789-09", {"X", "112345678909"}, true},
        {"1234", {"X", "112345678909"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.documento.toStdString());
        p_.mensagens.clear();
        frmCliAltera& f = Janelas::obter<frmCliAltera>();
        f.show();
        f.txnome->setText("X");
        f.txcnpj_cpf->setText(c.documento);
        // The document box was never left, so its check on leaving has not run for this text;
        // saving has to check the document itself.
        f.cmdSalva_Click();
        processa();
        EXPECT_EQ(linha(), c.gravado);
        EXPECT_EQ(Janelas::carregada<frmCliAltera>(), !c.fecha);
        EXPECT_EQ(p_.mensagens.size(), c.fecha ? 0 : 1);
        if (!c.fecha) {
            EXPECT_FALSE(f.cmdSalva->isEnabled());
        }
        Janelas::descarregar<frmCliAltera>();
    }
}

TEST_F(FrmCliAlteraTest, AFailedSaveIsShownAndKeepsTheWindow) {
    frmCliAltera& f = Janelas::obter<frmCliAltera>();
    f.show();
    f.txnome->setText(QString(300, 'N'));  // longer than the column
    f.cmdSalva_Click();
    processa();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    EXPECT_TRUE(Janelas::carregada<frmCliAltera>());
    // The failed update leaves the name and number as they were, and the reload, which belongs to
    // a successful save, does not run.
    EXPECT_EQ(linha(), (QVariantList{"COMERCIAL ALFA LTDA", "111222333000181"}));
    EXPECT_TRUE(fichasRecarregadas_.isEmpty());
}

TEST_F(FrmCliAlteraTest, EscClosesWithoutSavingAndTypingIsUpperCase) {
    frmCliAltera& f = Janelas::obter<frmCliAltera>();
    f.show();
    f.txnome->clear();
    QTest::keyClicks(f.txnome, "nova razao");
    EXPECT_EQ(f.txnome->text(), "NOVA RAZAO");
    // What was typed is asked about: No keeps it.
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(f.txnome, Qt::Key_Escape);
    processa();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, kPerguntaDescartar);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.txnome->text(), "NOVA RAZAO");
    // The single queued No was used up by the first Escape. The question comes again, and this
    // time the window closes without writing the row.
    QTest::keyClick(f.txnome, Qt::Key_Escape);
    processa();
    EXPECT_EQ(p_.mensagens.size(), 2);
    EXPECT_FALSE(Janelas::carregada<frmCliAltera>());
    EXPECT_EQ(linha(), (QVariantList{"COMERCIAL ALFA LTDA", "111222333000181"}));
}

}  // namespace
