/*
 * Tests the window that shows and saves one partner of a client, using a single row with id 40000
 * in cli_dados_socios. A test loads the window, calls Carregasocio with an id, changes boxes and
 * saves through the button or its click method, then reads the row back with linha(). The window's
 * tag carries the key from loading to saving. Messages are collected in p_, which also supplies
 * queued answers to questions.
 */
#include "frm_cadastro_socios.h"

#include "banco.h"
#include "banco_teste.h"
#include "comportamento_janelas.h"
#include "estado.h"
#include "janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <gtest/gtest.h>

using namespace quelvar;
using quelvar::teste::BancoTeste;
using quelvar::teste::PrompterRoteiro;

namespace {

class FrmCadastroSociosTest : public BancoTeste {
protected:
    void SetUp() override {
        BancoTeste::SetUp();
        // The window takes no connection argument, so the global is pointed at the test database
        // before a window is used. The unqualified strConn() is the fixture's own method.
        quelvar::strConn = strConn();
        db::executar(strConn(), "DELETE FROM cli_dados_socios");
        // The CPF is stored as a number with a 1 in front of its eleven digits: 116180339805 is
        // shown as 161.803.398-05. The leading 1 keeps zeros at the start of a CPF from being
        // lost.
        db::executar(strConn(),
                     "INSERT INTO cli_dados_socios (cli_dados_socios_id, cli_id, nome, cpf, rg, oe, oe_data, naturalidade,"
                     " sexo, est_civil, conjuge, filiacao1, filiacao2) VALUES (40000, 1, 'MARCOS ANTONIO LIMA', "
                     "116180339805, '234567890', 'SSP', '2001-05-10', 'SÃO PAULO', 'M', 'CASADO(A)', NULL, 'PAI', 'MÃE')");
    }
    void TearDown() override {
        // Windows go first, while the connection they use is still set.
        Janelas::descarregarTodas();
        quelvar::strConn.clear();
    }
    // Values come back in the order the columns are named; the list is empty if the row does not
    // exist.
    QVariantList linha(const char* colunas) {
        QSqlQuery q = db::executar(
            strConn(), QString("SELECT %1 FROM cli_dados_socios WHERE cli_dados_socios_id = 40000").arg(colunas));
        QVariantList r;
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i) r << q.value(i);
        return r;
    }
    PrompterRoteiro p_;
};

TEST_F(FrmCadastroSociosTest, ShowsThePartnerAndKeepsItsKey) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    // Loading twice checks that a second call replaces the data and does not add the marital
    // status choices again.
    f.Carregasocio(40000);
    EXPECT_EQ(f.windowTitle(), " Sócio");
    EXPECT_EQ(f.tag(), "40000");
    EXPECT_EQ(f.txcli_dados_nome->text(), "MARCOS ANTONIO LIMA");
    EXPECT_EQ(f.txcli_dados_cpf->displayText(), "161.803.398-05");
    EXPECT_EQ(f.txcli_dados_rg->text(), "234567890");
    EXPECT_EQ(f.txcli_dados_oe->text(), "SSP");
    EXPECT_EQ(f.txcli_dados_oe_data->text(), "10/05/2001");
    EXPECT_EQ(f.txcli_dados_naturalidade->text(), "SÃO PAULO");
    EXPECT_EQ(f.txcli_dados_sexo->currentText(), "M");
    // This combo box has no choices, so its value lives in the edit text alone; the save test sets
    // it with setEditText.
    EXPECT_EQ(f.txcli_dados_sexo->count(), 0);
    // A stored status outside the list is shown as typed; the list is not repeated.
    EXPECT_EQ(f.txcli_dados_est_civil->currentText(), "CASADO(A)");
    QStringList lista;
    for (int i = 0; i < f.txcli_dados_est_civil->count(); ++i) lista << f.txcli_dados_est_civil->itemText(i);
    EXPECT_EQ(lista, (QStringList{"Solteiro", "Casado", "Viuvo", "Divorciado"}));
    // The stored NULL is shown as an empty box.
    EXPECT_EQ(f.txcli_dados_conjugue->text(), "");
    EXPECT_EQ(f.txcli_dados_filiacao1->text(), "PAI");
    EXPECT_EQ(f.txcli_dados_filiacao2->text(), "MÃE");
}

TEST_F(FrmCadastroSociosTest, SavesEveryBoxAndStaysOpen) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    f.show();
    f.txcli_dados_nome->setText("JOANA D'ÁVILA");
    f.txcli_dados_cpf->setText("123.456.789-09");
    // Index 0 is "Solteiro", which replaces the stored text that was not among the choices.
    f.txcli_dados_est_civil->setCurrentIndex(0);
    f.txcli_dados_sexo->setEditText("F");
    f.txcli_dados_conjugue->setText("JOSÉ");
    f.txcli_dados_oe_data->setText("15/03/2024");
    f.cm_ctr_socio->click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Atualizados!");
    EXPECT_EQ(p_.mensagens[0].titulo, "Parabéns");
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Informacao);
    EXPECT_TRUE(f.isVisible());
    // 123.456.789-09 is saved as 112345678909, again with the 1 in front. The last two columns
    // were not edited and must keep their loaded values.
    EXPECT_EQ(linha("nome, cpf, est_civil, sexo, conjuge, oe_data, rg, filiacao2"),
              (QVariantList{"JOANA D'ÁVILA", qulonglong(112345678909), "Solteiro", "F", "JOSÉ", QDate(2024, 3, 15),
                            "234567890", "MÃE"}));
}

TEST_F(FrmCadastroSociosTest, AnIncompleteCpfWritesZeroAndAShortDateKeepsTheStoredOne) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    f.txcli_dados_cpf->clear();
    // Four of eleven digits do not make a CPF, so the column gets 0 instead of a partial number;
    // the short date, by contrast, leaves 2001-05-10 as it was.
    QTest::keyClicks(f.txcli_dados_cpf, "1234");
    f.txcli_dados_oe_data->setText("12");
    f.cm_ctr_socio_Click();
    EXPECT_EQ(linha("cpf, oe_data"), (QVariantList{qulonglong(0), QDate(2001, 5, 10)}));
}

TEST_F(FrmCadastroSociosTest, AnUnknownPartnerLeavesEverythingEmptyAndItsSaveChangesNothing) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    // No row has this id, so the tag stays empty and the save has no key to match. It still ends
    // with the usual message, and the existing row must be unchanged.
    f.Carregasocio(40001);
    EXPECT_EQ(f.tag(), "");
    EXPECT_EQ(f.txcli_dados_nome->text(), "");
    f.txcli_dados_nome->setText("OUTRO");
    f.cm_ctr_socio_Click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Dados Atualizados!");
    EXPECT_EQ(linha("nome"), QVariantList{"MARCOS ANTONIO LIMA"});
}

TEST_F(FrmCadastroSociosTest, TheIssueDateTakesDigitsAndIsWrittenOutOnLeaving) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    f.show();
    f.activateWindow();
    // Focus changes are delivered to an active window, and the date is rewritten when its box
    // loses focus, so the test cannot go on without activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.txcli_dados_oe_data->setFocus();
    f.txcli_dados_oe_data->clear();
    // 17/03/2024 is a Sunday: an issue date is not moved to a business day.
    QTest::keyClicks(f.txcli_dados_oe_data, "17a/03-2024");
    EXPECT_EQ(f.txcli_dados_oe_data->text(), "17032024");
    QTest::keyClick(f.txcli_dados_oe_data, Qt::Key_Tab);
    EXPECT_EQ(f.txcli_dados_oe_data->text(), "17/03/2024");
    f.cm_ctr_socio_Click();
    EXPECT_EQ(linha("oe_data"), QVariantList{QDate(2024, 3, 17)});
}

TEST_F(FrmCadastroSociosTest, AFailedSaveShowsTheErrorInsteadOfSuccess) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    f.txcli_dados_oe->setText(QString(30, 'O'));  // longer than the column
    f.cm_ctr_socio_Click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
    // The rejected update must leave the stored value untouched.
    EXPECT_EQ(linha("oe"), QVariantList{"SSP"});
}

TEST_F(FrmCadastroSociosTest, EscAsksWhileTypedDataIsUnsavedAndClosesAtOnceAfterASave) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    f.show();
    f.txcli_dados_nome->clear();
    // Sent as keystrokes because QLineEdit reports textEdited for typing but not for setText.
    QTest::keyClicks(f.txcli_dados_nome, "OUTRO");
    f.txcli_dados_oe->setText(QString(30, 'O'));  // longer than the column: the save fails
    f.cm_ctr_socio_Click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    // A failed save must leave the data marked as unsaved, so Esc still asks; answering No keeps
    // the window and the typed name.
    p_.respostas.enqueue(Resposta::No);
    QTest::keyClick(f.txcli_dados_nome, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(p_.mensagens[1].texto, kPerguntaDescartar);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.txcli_dados_nome->text(), "OUTRO");

    // With a value that fits, the save succeeds and the data no longer counts as unsaved. Esc then
    // closes without a question: the count stays at 3, the third message being the save's own.
    f.txcli_dados_oe->setText("SSP");
    f.cm_ctr_socio_Click();
    ASSERT_EQ(p_.mensagens.size(), 3);
    EXPECT_EQ(p_.mensagens[2].texto, "Dados Atualizados!");
    QTest::keyClick(f.txcli_dados_nome, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(p_.mensagens.size(), 3);
    // From here f may refer to a deleted window, so the checks use Janelas and the table.
    EXPECT_FALSE(Janelas::carregada<frm_cadastro_socios>());
    EXPECT_EQ(linha("nome"), QVariantList{"OUTRO"});
}

TEST_F(FrmCadastroSociosTest, EscUnloadsWithoutSaving) {
    frm_cadastro_socios& f = Janelas::obter<frm_cadastro_socios>();
    f.Carregasocio(40000);
    f.show();
    // Set by code, not typed, so no textEdited signal is sent, unlike in the test before.
    f.txcli_dados_nome->setText("OUTRO");
    QTest::keyClick(f.txcli_dados_nome, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Janelas::carregada<frm_cadastro_socios>());
    EXPECT_EQ(linha("nome"), QVariantList{"MARCOS ANTONIO LIMA"});
}

}  // namespace
