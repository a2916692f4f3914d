// The repurchase letter choosers as their openers show them: the settlement window's marks
// and the repurchase window's title, read when "Gerar Carta" is clicked; the preset kind,
// the other kinds' templates, no title, and Esc.
#include "frm_rec_aux.h"

#include "abridor_falso.h"
#include "alvos.h"
#include "banco.h"
#include "banco_teste.h"
#include "cp1252.h"
#include "estado.h"
#include "frmRecompra.h"
#include "frm_tit_baixas.h"
#include "instala_baixa.h"
#include "instala_recompra.h"
#include "instala_relatorios.h"
#include "janelas.h"
#include "../ouro_teste.h"
#include "pastas_teste.h"
#include "prompter_roteiro.h"
#include "relogio_fixo.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelvar;
using namespace quelvar::teste;

namespace carta_recompra_teste {

// Drives the two choosers of the repurchase letter through real windows over a seeded database.
// SetUp fills the tables, installs the windows in RegistroAlvos and writes three small templates;
// a test then opens the settlement or repurchase window, brings up its chooser and clicks the
// button that makes the letter. The chooser goes back to its opener's state at that click, and the
// page lands in Relatorio.htm, where pagina() reads it. Janelas, RegistroAlvos and strConn are
// shared by the whole process, so they are reset or set again for each test. These statements run
// in order, titles before the clients they belong to.
const char* const kDadosCarta[] = {
    "DELETE FROM digitacao",
    "DELETE FROM sacados",
    "DELETE FROM clientes",
    "DELETE FROM configs_empresa",
    "INSERT INTO configs_empresa (configs_empresa_id, empresa, cidade, uf) VALUES (1, 'Fomento Alfa Ltda', "
    "'Curitiba', 'PR')",
    "INSERT INTO clientes (cli_id, nome, cpf_cnpj) VALUES (7, 'Comércio Sete', 198765432000110), (8, 'Loja Oito', "
    "112345678909)",
    "INSERT INTO sacados (cnpj_cpf, sacado) VALUES (111111111000111, 'Comercial Beta')",
};

class CartaRecompraJanelas : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pastas_.valida());
        // The template folder lies inside the test's own folders and must exist before the
        // templates are written further down.
        ASSERT_TRUE(QDir().mkpath(pasta()));
        quelvar::strConn = strConn();
        for (const char* s : kDadosCarta) db::executar(strConn(), QString::fromUtf8(s));
        // Ten titles, ids past 16 bits: 50001 to 50010, of clients 7 and 8 in turn.
        for (int i = 1; i <= 10; ++i)
            db::executar(strConn(),
                         QStringLiteral("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, docto, valor, "
                                        "vencimento, cnpj_cpf, substituto, substituido) VALUES (?, 1, ?, ?, ?, "
                                        "'2024-04-10', 111111111000111, 0, 0)"),
                         {50000 + i, i % 2 ? 7 : 8, QStringLiteral("T%1").arg(i), 100 * i});
        // Windows and targets left by an earlier test go first, so the installers below start from
        // an empty registry.
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaBaixa();
        InstalaRecompra();
        InstalaRelatorios();
        // The kind shows in the page: each template names itself.
        for (const CartaRecompra t : {CartaRecompra::Devolucao, CartaRecompra::Renegociacao, CartaRecompra::Direta}) {
            // ModeloCartaRecompra gives the file name, which is also the first word of the
            // template, so the start of a page tells which kind was used. The part between the
            // record markers is repeated for each title in the letter.
            QFile f(pasta() + QLatin1Char('/') + ModeloCartaRecompra(t));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(ParaCp1252(ModeloCartaRecompra(t) + QStringLiteral(" <#CLI#>\r\n<#RECORD1#><#TIT#>\r\n<#ENDRECORD1#>"
                                                                         "<#CABEC#>\r\n")));
        }
    }
    // The windows are unloaded and their pending deletions carried out before the registry is
    // emptied.
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
    }
    // processEvents alone doesn't carry out deleteLater, so the deferred deletions are sent by
    // hand. The last pass handles what those deletions posted. Without this, a closed chooser
    // could still be found as loaded.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    QString pasta() const { return pastas_.caminho("programa/relatorios/HTML"); }
    QString relatorio() const { return pastas_.caminho("data/Quelvar/Relatorio.htm"); }
    // A new letter replaces the page at the same path, so a test must read it before it makes the
    // next one.
    QString pagina() const { return DeCp1252(LeBytes(relatorio())); }

    // The settlement window with its grid holding the ten titles, the rows `marcadas` "Sim".
    static frm_tit_baixas& baixas(const QList<int>& marcadas) {
        // The window comes through the registry by name. EXPECT is used because ASSERT can't
        // return from a function that has a result.
        auto* w = qobject_cast<frm_tit_baixas*>(RegistroAlvos::janela(QStringLiteral("frm_tit_baixas")));
        EXPECT_NE(w, nullptr);
        w->show();
        // The rows must exist before setItem, which can't place an item outside the table.
        w->vg1->setRowCount(10);
        for (int i = 0; i < 10; ++i) {
            auto* marca = new QTableWidgetItem(marcadas.contains(i) ? QStringLiteral("Sim") : QStringLiteral("Não"));
            // The title's id travels in the item's user data, not in its text. Row 2 carries
            // 50003, which is title T3 of client 7, and row 5 carries 50006, T6 of client 8.
            marca->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(50001 + i));
            w->vg1->setItem(i, 0, marca);
        }
        return *w;
    }
    // Calls the button's handler directly instead of clicking, so a test can reach the chooser
    // without first choosing a client. The pointer may be null, and callers check it before use.
    static frm_rec_aux* escolhaBaixas(frm_tit_baixas& w) {
        w.cmd_crec_Click();
        auto* e = qobject_cast<frm_rec_aux*>(Janelas::achar(QStringLiteral("frm_rec_aux")));
        EXPECT_NE(e, nullptr);
        if (e) {
            EXPECT_TRUE(e->isVisible());
        }
        return e;
    }

    PastasTeste pastas_;
    PrompterRoteiro prompter_;
    AbridorFalso abridor_;
    // The fixed clock supplies the date at the foot of the letters, 5 de Março de 2026.
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 5), QTime(10, 0))};
};

TEST_F(CartaRecompraJanelas, MarcadosDaBaixaNaCartaEscolhida) {
    // Rows 2, 5 and 8 are titles T3, T6 and T9.
    frm_tit_baixas& w = baixas({2, 5, 8});
    // The button acts for one client, now that the chooser exists.
    w.activateWindow();
    // Focus events only reach widgets of an active window, and the steps below depend on them.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cbCliente->setCurrentIndex(w.cbCliente->findData(QVariant::fromValue<qlonglong>(7)));
    // findData gives -1 when the client isn't in the list, and entry 0 isn't one of the clients,
    // so a real choice is above zero.
    ASSERT_GT(w.cbCliente->currentIndex(), 0);
    // Setting the index from code moves no focus. Going into the list and on to the next box makes
    // the list lose focus, as it would for a user, before the button's state is checked.
    w.cbCliente->setFocus();
    w.txDocto->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.cmd_crec->isEnabled());

    frm_rec_aux* e = escolhaBaixas(w);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "Carta de Recompra");
    EXPECT_TRUE(e->Option1->isChecked());
    EXPECT_EQ(e->Option1->text(), "Devolução Mercadoria");
    EXPECT_EQ(e->Option2->text(), "Renegociação c/ Dev.");
    EXPECT_EQ(e->Option3->text(), "Rec. Diretamente Dev.");
    // The marks as they stand at the click: row 5 taken off after the chooser opened.
    w.vg1->item(5, 0)->setText(QStringLiteral("Não"));
    QTest::mouseClick(e->cmd_gera_cr, Qt::LeftButton);
    ASSERT_EQ(abridor_.abertos.size(), 1);
    // With row 5 off, T3 and T9 remain, both of client 7, whose name heads the letter. Had the
    // marks been copied when the chooser opened, T6 would be here too.
    EXPECT_EQ(pagina(), QStringLiteral("recompra3.html Comércio Sete\r\nT3\r\nT9\r\nCuritiba, 5 de Março de 2026.\r\n\r\n"));
    // The chooser goes away through a deferred deletion, so the events must run before it is
    // looked for.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_rec_aux>());

    // A second letter needs the button again; the other kinds take their templates.
    const std::pair<int, QString> outras[] = {{2, "recompra1.html"}, {3, "recompra2.html"}};
    for (const auto& [opcao, modelo] : outras) {
        e = escolhaBaixas(w);
        ASSERT_NE(e, nullptr);
        // The kind chosen for the last letter isn't carried over to the next chooser.
        EXPECT_TRUE(e->Option1->isChecked());
        QTest::mouseClick(opcao == 2 ? e->Option2 : e->Option3, Qt::LeftButton);
        QTest::mouseClick(e->cmd_gera_cr, Qt::LeftButton);
        // Making a letter leaves the grid's marks as they were, so the same two titles appear
        // again.
        EXPECT_TRUE(pagina().startsWith(modelo + QStringLiteral(" Comércio Sete\r\nT3\r\nT9\r\n")))
            << pagina().toStdString();
        processa();
    }
    // One letter from the first chooser and two from the loop.
    EXPECT_EQ(abridor_.abertos.size(), 3);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(CartaRecompraJanelas, SemTituloOuEscNaoHaCarta) {
    frm_tit_baixas& w = baixas({});
    frm_rec_aux* e = escolhaBaixas(w);
    ASSERT_NE(e, nullptr);
    QTest::mouseClick(e->cmd_gera_cr, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Nenhum título selecionado");
    // A refused click leaves the chooser open, so the user can mark a title and try again.
    EXPECT_TRUE(e->isVisible());
    // The settlement window closed while the chooser stays open.
    w.vg1->item(0, 0)->setText(QStringLiteral("Sim"));
    // Row 0 was marked just before, yet with its window gone the chooser finds no marks and gives
    // a second message.
    Janelas::esconderEDescarregar(&w);
    processa();
    QTest::mouseClick(e->cmd_gera_cr, Qt::LeftButton);
    EXPECT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_TRUE(e->isVisible());
    QTest::keyClick(e->cmd_gera_cr, Qt::Key_Escape);
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_rec_aux>());
    EXPECT_TRUE(abridor_.abertos.isEmpty());
    // Neither refused click may leave a page behind, even one that was never opened.
    EXPECT_FALSE(QFile::exists(relatorio()));
}

TEST_F(CartaRecompraJanelas, TituloDaRecompra) {
    auto* r = qobject_cast<frmRecompra*>(RegistroAlvos::janela(QStringLiteral("frmRecompra")));
    ASSERT_NE(r, nullptr);
    r->show();
    // 50010 is title T10 with an even number, so it belongs to client 8.
    r->txdigitacao_id->setText(QStringLiteral("50010"));
    ASSERT_TRUE(r->cmd_rec->isEnabled());
    QTest::mouseClick(r->cmd_rec, Qt::LeftButton);
    // The repurchase window has a chooser class of its own, which takes the single title from
    // txdigitacao_id instead of grid marks.
    auto* e = qobject_cast<frm_rec_aux_2*>(Janelas::achar(QStringLiteral("frm_rec_aux_2")));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->windowTitle(), "Carta de Recompra");
    EXPECT_TRUE(e->Option1->isChecked());
    QTest::mouseClick(e->Option2, Qt::LeftButton);
    QTest::mouseClick(e->cmd_gera_cr, Qt::LeftButton);
    EXPECT_EQ(pagina(), QStringLiteral("recompra1.html Loja Oito\r\nT10\r\nCuritiba, 5 de Março de 2026.\r\n\r\n"));
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_rec_aux_2>());

    // An empty or non-number id: the message, and the chooser stays.
    for (const char* id : {"", "12a"}) {
        QTest::mouseClick(r->cmd_rec, Qt::LeftButton);
        e = qobject_cast<frm_rec_aux_2*>(Janelas::achar(QStringLiteral("frm_rec_aux_2")));
        ASSERT_NE(e, nullptr);
        // The id changes after the chooser is open, so it is the value at the click that counts.
        // 12a must be refused whole, not read as 12.
        r->txdigitacao_id->setText(QString::fromLatin1(id));
        QTest::mouseClick(e->cmd_gera_cr, Qt::LeftButton);
        EXPECT_TRUE(e->isVisible());
        // Closing the chooser here lets the next round start with a new one.
        QTest::keyClick(e, Qt::Key_Escape);
        processa();
        EXPECT_FALSE(Janelas::carregada<frm_rec_aux_2>());
    }
    // One message for each of the two bad ids; the opener's count below stays at the one good
    // letter.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Nenhum título selecionado");
    EXPECT_EQ(abridor_.abertos.size(), 1);
}

}  // namespace carta_recompra_teste
