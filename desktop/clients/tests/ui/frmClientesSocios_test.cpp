/*
 * Covers the partners window, which lists a client's partners in name order and adds, deletes or
 * hands them on for editing. The fixture opens it through the hub's Command2 button, preenche()
 * fills the entry boxes, and grade() reads a column back for comparison. Adding and deleting
 * change both the table cli_dados_socios and the grid, so several tests look at each. Answers are
 * queued before the click or key that asks for them.
 */
#include "frmClientesSocios.h"

#include "ficha_janelas.h"
#include "frmClientesGerenciador.h"
#include "relogio_fixo.h"

#include <QDialog>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmClientesSociosTest : public FichaJanelas {
protected:
    static frmClientesSocios& abre(qint64 cliente) {
        frmClientesGerenciador& hub = Janelas::obter<frmClientesGerenciador>();
        hub.CarregaCliente(cliente);
        hub.Command2->click();
        return Janelas::obter<frmClientesSocios>();
    }
    // Reads a column from top to bottom, so row order is compared too. Column 0 holds the CPF and
    // column 1 the name; each cell must have an item, since it is dereferenced directly.
    static QStringList grade(const frmClientesSocios& w, int coluna) {
        QStringList r;
        for (int i = 0; i < w.vg_cli_dados_socios->rowCount(); ++i) r << w.vg_cli_dados_socios->item(i, coluna)->text();
        return r;
    }
    // Gives each box an acceptable value, so that a test can spoil one of them and know which one
    // caused the outcome.
    static void preenche(frmClientesSocios& w, const QString& nome) {
        w.txcli_dados_nome->setText(nome);
        w.txcli_dados_cpf->setText("12345678909");
        w.txcli_dados_rg->setText("55");
        w.txcli_dados_oe->setText("SSP");
        w.txcli_dados_oe_data->setText("02/05/1980");
        w.txcli_dados_naturalidade->setText("BRASILEIRA");
        w.txcli_dados_sexo->setEditText("Masculino");
        w.txcli_dados_est_civil->setEditText("Casado");
        w.txcli_dados_conjugue->setText("MARIA");
        w.txcli_dados_filiacao1->setText("PAI");
        w.txcli_dados_filiacao2->setText("MAE");
    }
};

TEST_F(FrmClientesSociosTest, ListsThePartnersByNameWithTheirCpf) {
    frmClientesSocios& w = abre(1);
    EXPECT_EQ(w.windowTitle(), "Cadastro de Sócio do Cliente: COMERCIAL ALFA LTDA");
    EXPECT_EQ(grade(w, 0), QStringList({"161.803.398-05"}));
    EXPECT_EQ(grade(w, 1), QStringList({"MARCOS ANTONIO LIMA"}));
    // The partner's id travels with the row as user data on the CPF cell; nothing visible in the
    // grid shows it.
    EXPECT_EQ(w.vg_cli_dados_socios->item(0, 0)->data(Qt::UserRole).toLongLong(), 1);
    EXPECT_EQ(w.txcli_dados_sexo->count(), 2);
    EXPECT_EQ(w.txcli_dados_est_civil->itemText(3), "Divorciado");
    EXPECT_EQ(w.txcli_dados_cpf->displayText(), "___.___.___-__");
}

TEST_F(FrmClientesSociosTest, AddingTakesItsPlaceInNameOrderAndEmptiesTheBoxes) {
    frmClientesSocios& w = abre(1);
    preenche(w, "ANTONIO");
    w.cm_ctr_socio->click();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    // ANTONIO was added last but sorts before MARCOS, so the new row comes first.
    EXPECT_EQ(grade(w, 1), QStringList({"ANTONIO", "MARCOS ANTONIO LIMA"}));
    EXPECT_EQ(grade(w, 0).first(), "123.456.789-09");
    EXPECT_EQ(w.txcli_dados_nome->text(), "");
    EXPECT_EQ(w.txcli_dados_sexo->currentText(), "");
    EXPECT_EQ(w.txcli_dados_cpf->displayText(), "___.___.___-__");
    // The box said "Masculino", yet just its initial is stored.
    EXPECT_EQ(valor("SELECT sexo FROM cli_dados_socios WHERE nome = 'ANTONIO'").toString(), "M");

    // A name that reads as a number empties every box but the CPF.
    preenche(w, "12345");
    w.cm_ctr_socio->click();
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_EQ(p_.mensagens[0].texto, "Entre corretamente com os dados");
    EXPECT_EQ(w.txcli_dados_nome->text(), "");
    EXPECT_EQ(w.txcli_dados_rg->text(), "");
    EXPECT_EQ(w.txcli_dados_oe_data->text(), "");
    EXPECT_EQ(w.txcli_dados_cpf->displayText(), "123.456.789-09");
    // Still the two rows from before: the refused entry added nothing.
    EXPECT_EQ(w.vg_cli_dados_socios->rowCount(), 2);
}

TEST_F(FrmClientesSociosTest, TheDateQuestionWritesTodayIntoTheBox) {
    // The clock is fixed before the window opens, so "today" is the same on each run.
    RelogioFixo relogio(QDateTime(QDate(2026, 4, 21), QTime(9, 0)));  // a holiday: kept
    frmClientesSocios& w = abre(2);
    preenche(w, "JO");
    // The empty issue date is what brings up the question.
    w.txcli_dados_oe_data->clear();
    p_.respostas.enqueue(Resposta::Yes);
    w.cm_ctr_socio->click();
    EXPECT_EQ(w.txcli_dados_oe_data->text(), "21/04/2026");
    // Yes fills in the date but does not add the partner in the same press; the grid stays empty.
    EXPECT_EQ(w.vg_cli_dados_socios->rowCount(), 0);
    EXPECT_EQ(p_.mensagens.size(), 1);
}

TEST_F(FrmClientesSociosTest, DeleteRemovesTheSelectedPartnerAfterYes) {
    frmClientesSocios& w = abre(1);
    preenche(w, "ZE");
    // ZELIA sorts after MARCOS, which puts her in row 1, the row selected in the loop below.
    w.txcli_dados_nome->setText("ZELIA");
    w.cm_ctr_socio->click();
    ASSERT_EQ(w.vg_cli_dados_socios->rowCount(), 2);

    // Qt keeps the selection and the current cell apart, so both are cleared before checking that
    // Delete asks nothing.
    w.vg_cli_dados_socios->clearSelection();
    w.vg_cli_dados_socios->setCurrentItem(nullptr);
    QTest::keyClick(w.vg_cli_dados_socios, Qt::Key_Delete);
    EXPECT_TRUE(p_.mensagens.isEmpty());

    // No goes first because it must leave the row in place for the Yes pass to delete.
    for (const Resposta r : {Resposta::No, Resposta::Yes}) {
        w.vg_cli_dados_socios->selectRow(1);
        p_.respostas.enqueue(r);
        QTest::keyClick(w.vg_cli_dados_socios, Qt::Key_Delete);
        EXPECT_EQ(grade(w, 1), r == Resposta::Yes ? QStringList({"MARCOS ANTONIO LIMA"})
                                                  : QStringList({"MARCOS ANTONIO LIMA", "ZELIA"}));
    }
    EXPECT_EQ(p_.mensagens.size(), 2);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM cli_dados_socios WHERE nome = 'ZELIA'").toInt(), 0);
}

TEST_F(FrmClientesSociosTest, DoubleClickHandsThePartnerToTheEditWindowModally) {
    QList<qlonglong> carregados;
    bool modal = false;
    QDialog edicao;
    // A recording callback and a plain dialog take the names of the edit window. Both lambdas hold
    // references to locals of this test, so neither may be called after it returns.
    RegistroAlvos::registrar("frm_cadastro_socios.Carregasocio",
                             [&](const QVariantList& a) { carregados << a.value(0).toLongLong(); });
    RegistroAlvos::registrarJanela("frm_cadastro_socios", [&] { return static_cast<QObject*>(&edicao); });
    frmClientesSocios& w = abre(1);
    // Set up before EditaSocio, because the modal dialog holds that call until it is closed;
    // hiding the dialog lets it return.
    naJanelaModal([&](QWidget* m) {
        modal = m == &edicao;
        m->hide();
    });
    w.EditaSocio(0);
    EXPECT_EQ(carregados, QList<qlonglong>({1}));
    EXPECT_TRUE(modal);
    // Row -1 stands for no row: no further id is handed over.
    w.EditaSocio(-1);
    EXPECT_EQ(carregados.size(), 1);
}

TEST_F(FrmClientesSociosTest, EscUnloadsAndClearsTheFlag) {
    frmClientesSocios& w = abre(1);
    ASSERT_TRUE(SociosClienteAberto);
    QTest::keyClick(&w, Qt::Key_Escape);
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frmClientesSocios>());
    EXPECT_FALSE(SociosClienteAberto);
}

}  // namespace
