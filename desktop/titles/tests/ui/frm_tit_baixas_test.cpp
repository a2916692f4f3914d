// The settlement window: its load through the menu target, the search with its marks and
// total, the long-list question, CarregaTitulo, sorting, the keys, the print call and
// settling the marked rows.
#include "frm_tit_baixas.h"

#include "../transferencia_teste.h"
#include "alvos.h"
#include "instala_baixa.h"
#include "janelas.h"
#include "menu.h"
#include "planilha_modelo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kAlvoFrmTitBaixas = QStringLiteral("frm_tit_baixas");
const QString kRelatorioFrmTitBaixas = QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixar");

class FrmTitBaixasTest : public TransferenciaBanco {
protected:
    // The base SetUp may fail or skip, and both only return from it, so both are checked before
    // the windows and the registry are touched.
    void SetUp() override {
        TransferenciaBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaBaixa();
        // The server date is a global, set again for every test, and lies about a month after the
        // workstation clock below. Tests that need nothing overdue move it back to 09/03/2026.
        IDR_DATA_SERVIDOR = QDate(2026, 4, 12);
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Runs the deletes still pending from the unload while the registry is still filled.
        processa();
        RegistroAlvos::limpar();
        TransferenciaBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Waits until the window is really active, since the tests rely on focus moves. Activation
    // also puts the search lists back to their first entries, so a test has to choose its entries
    // after this call.
    static frm_tit_baixas& abre() {
        auto* w = qobject_cast<frm_tit_baixas*>(RegistroAlvos::janela(kAlvoFrmTitBaixas));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    // Keys in the order shown, so comparisons with this list check the sorting as well as the
    // contents.
    static QList<qint64> chaves(const frm_tit_baixas& w) {
        QList<qint64> r;
        for (int i = 0; i < w.vg1->rowCount(); ++i) r << w.chaveLinha(i);
        return r;
    }
    static QStringList coluna(const frm_tit_baixas& w, int c) {
        QStringList r;
        for (int i = 0; i < w.vg1->rowCount(); ++i) r << w.vg1->item(i, c)->text();
        return r;
    }
    // visualRect is in viewport coordinates, so the events are sent to the viewport and not to the
    // table. The column matters as much as the row, because only column 0 toggles the mark.
    static void duploClique(frm_tit_baixas& w, int linha, int col) {
        const QPoint p = w.vg1->visualRect(w.vg1->model()->index(linha, col)).center();
        QTest::mouseClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(w.vg1->viewport(), Qt::LeftButton, {}, p);
    }
    // Joins text and stored value as "Cheques=1", which lets one comparison cover the order, the
    // labels and the data.
    static QStringList textos(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i) + "=" + c->itemData(i).toString();
        return r;
    }
    // Workstation date, kept apart from the server date so that a test can tell which of the two a
    // value came from.
    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 9), QTime(8, 0))};
};

TEST_F(FrmTitBaixasTest, CarregaPeloMenu) {
    EXPECT_TRUE(ItemHabilitado("mnubaixa"));
    frm_tit_baixas& w = abre();
    EXPECT_EQ(w.windowTitle(), "Titulos - Baixas");
    // Position and stored kind differ: Duplicatas stands at index 0 but carries 2. Code that sets
    // this list by index must not pass the kind.
    EXPECT_EQ(textos(w.cbTipoDoc), (QStringList{"Duplicatas=2", "Cheques=1", "Notas=3", "Outras=4"}));
    EXPECT_EQ(textos(w.txValorTipo), (QStringList{"Maior a=1", "Menor a=2", "Igual a=3"}));
    EXPECT_EQ(textos(w.cbCliente).value(0), "Todos=0");
    EXPECT_EQ(w.cbCliente->count(), 6);
    // The stored account ids run 3, 2, 1 here, so an account has to be selected by its data and
    // not by its position.
    EXPECT_EQ(textos(w.cmbContas),
              (QStringList{"Banco do Brasil=3", "Banco Itaú Ag: 0123 C/C: 45678-9=2", "Caixa Geral=1"}));
    // No account is preselected; settling without choosing one is refused.
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    EXPECT_EQ(w.txValor->text(), "R$ 0,00");
    EXPECT_EQ(w.txbaixa->text(), "09/03/2026");  // the workstation's date
    EXPECT_TRUE(w.ckOrfaos->isChecked());
    EXPECT_FALSE(w.cmd_crec->isEnabled());
    EXPECT_EQ(w.cmdBusca->text(), "(&P) Buscar Títulos");
    EXPECT_EQ(w.cmdTranf->text(), "&Baixar Marcados");
    EXPECT_TRUE(w.cmdBusca->isDefault());
    QStringList cabecalhos, chavesCol;
    for (int i = 0; i < w.vg1->columnCount(); ++i) {
        cabecalhos << w.vg1->horizontalHeaderItem(i)->text();
        chavesCol << w.vg1->horizontalHeaderItem(i)->data(Qt::UserRole).toString();
    }
    EXPECT_EQ(cabecalhos, (QStringList{"Baixar", "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", "Conta",
                                       "Recomprado", "Protestado", "Prorrogado", "Vencido"}));
    // The last four keys are the column's position counted from 1: Recomprado is the ninth column,
    // Vencido the twelfth.
    EXPECT_EQ(chavesCol, (QStringList{"baixar", "tit", "vlr", "vnc", "esp", "cli", "Sac", "Conta", "9", "10", "11", "12"}));
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbTot->text(), "");
    // Activation puts the lists back to their first entries.
    w.cbTipoDoc->setCurrentIndex(2);
    w.cbCliente->setCurrentIndex(3);
    w.txValorTipo->setCurrentIndex(1);
    // A second window takes the activation away, so that giving it back raises a fresh activation
    // on the one under test.
    QWidget outra;
    outra.show();
    outra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    for (QComboBox* c : {w.cbTipoDoc, w.txValorTipo, w.cbCliente}) EXPECT_EQ(c->currentIndex(), 0);
}

TEST_F(FrmTitBaixasTest, BuscaMarcasETotal) {
    frm_tit_baixas& w = abre();
    // Gives title 9 the flags that show as "Em Op" and "Sim" in its row. The window is already
    // open, but the title is read only at the search below.
    executa("UPDATE digitacao SET protesto = 1, recompra = 1, recompra_em_op = 1 WHERE digitacao_id = ?", {kGrande9});
    // With the box unchecked the result holds a title that has an account as well as one without.
    w.ckOrfaos->setChecked(false);
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(chaves(w), (QList<qint64>{kGrande9, kDup1}));
    QStringList primeira;
    for (int c = 0; c < w.vg1->columnCount(); ++c) primeira << w.vg1->item(0, c)->text();
    // Due 10/04/2026, server date 12/04/2026: two days overdue.
    EXPECT_EQ(primeira, (QStringList{"Sim", "D'ÁVILA-9", "R$ 80,00", "10/04/2026", "D", "CLIENTE DE CÓDIGO GRANDE",
                                     "MERCADO DELTA LTDA", "Banco do Brasil", "Em Op", "Sim", "Não", "-2"}));
    EXPECT_EQ(w.vg1->item(1, 7)->text(), "Órfão");
    // Every title found starts marked, so the first total covers both: 80,00 + 1.500,00 =
    // 1.580,00.
    EXPECT_EQ(w.lbTot->text(), "2 Títulos, Valor Total de: R$ 1.580,00");
    // The clicks build on each other, so their order matters. From both marked, row 0 is unmarked
    // and 1.500,00 remains; the click on column 1 changes nothing; row 1 is unmarked and the total
    // is zero; row 0 is marked again and gives 80,00.
    const struct {
        int linha, coluna;
        QStringList marcas;
        const char* total;
    } cliques[] = {
        {0, 0, {"Não", "Sim"}, "1 Títulos, Valor Total de: R$ 1.500,00"},
        {1, 1, {"Não", "Sim"}, "1 Títulos, Valor Total de: R$ 1.500,00"},
        {1, 0, {"Não", "Não"}, "0 Títulos, Valor Total de: R$ 0,00"},
        {0, 0, {"Sim", "Não"}, "1 Títulos, Valor Total de: R$ 80,00"},
    };
    for (const auto& c : cliques) {
        SCOPED_TRACE(QString("%1,%2").arg(c.linha).arg(c.coluna).toStdString());
        duploClique(w, c.linha, c.coluna);
        EXPECT_EQ(coluna(w, 0), c.marcas);
        EXPECT_EQ(w.lbTot->text(), QString::fromUtf8(c.total));
    }
    // F11 prints through the report when it is there, with the total line as subtitle.
    QVariantList recebido;
    QTest::keyClick(&w, Qt::Key_F11);  // not registered: nothing happens
    RegistroAlvos::registrar(kRelatorioFrmTitBaixas, [&](const QVariantList& a) { recebido = a; });
    // Sent to a text box this time: F11 has to work wherever the focus is, not just on the window.
    QTest::keyClick(w.txOperacao, Qt::Key_F11);
    EXPECT_EQ(recebido, (QVariantList{"Baixas: 1 Títulos, Valor Total de: R$ 80,00"}));
    // Sorting by value text: ascending, then descending.
    QTest::mouseClick(w.vg1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w.vg1->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    // Ascending order is the same as the search order, so it takes the second click to show rows
    // really moving.
    EXPECT_EQ(coluna(w, 1), (QStringList{"D'ÁVILA-9", "DUP-1"}));
    QTest::mouseClick(w.vg1->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(w.vg1->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(coluna(w, 1), (QStringList{"DUP-1", "D'ÁVILA-9"}));
    // The key read for a row has to follow it through the sort, otherwise settling would act on
    // the wrong title.
    EXPECT_EQ(chaves(w), (QList<qint64>{kDup1, kGrande9}));
    EXPECT_EQ(coluna(w, 0), (QStringList{"Não", "Sim"})) << "marks travel with their rows";
    // No title found: empty list, zero total.
    w.txDocto->setText("NADA");
    // Return in the field starts the search without a click on the button.
    QTest::keyClick(w.txDocto, Qt::Key_Return);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbTot->text(), "0 Títulos, Valor Total de: R$ 0,00");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
}

TEST_F(FrmTitBaixasTest, PerguntaAntesDoDecimoPrimeiro) {
    // Eleven open titles of kind 4 at 10,00 each, one more than the list takes without asking.
    // They have no account, so they are found with ckOrfaos left checked.
    for (int i = 0; i < 11; ++i)
        executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, vencimento, "
                "conta_id, fechado, baixado, excluido) VALUES (?, 10, 2, ?, 4, ?, 10, '2026-05-01', 0, 1, 0, 0)",
                {500 + i, kSacado1, QString("L%1").arg(i)});
    // Answering No keeps the first ten, 10 x 10,00 = 100,00; Yes brings the eleventh and 110,00.
    // One question is expected either way.
    const struct {
        Resposta resposta;
        int linhas;
        const char* total;
    } casos[] = {{Resposta::No, 10, "10 Títulos, Valor Total de: R$ 100,00"},
                 {Resposta::Yes, 11, "11 Títulos, Valor Total de: R$ 110,00"}};
    frm_tit_baixas& w = abre();
    for (const auto& c : casos) {
        prompter_.mensagens.clear();
        // The reply has to be waiting before the click, because the question comes up while the
        // search is running.
        prompter_.respostas.enqueue(c.resposta);
        // Index 3 is Outras, stored as 4, the kind of the rows inserted above.
        w.cbTipoDoc->setCurrentIndex(3);
        QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
        EXPECT_EQ(w.vg1->rowCount(), c.linhas);
        EXPECT_EQ(w.lbTot->text(), QString::fromUtf8(c.total));
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    }
}

TEST_F(FrmTitBaixasTest, CarregaTituloPorEspecie) {
    frm_tit_baixas& w = abre();
    // The second argument is a position in the kind list, not the stored kind: 0 finds trade bill
    // 9 although Duplicatas carries 2. A cheque asked for under position 0, or under 7, which is
    // past the four entries, gives an empty list.
    const struct {
        qint64 id;
        int tipo;
        QList<qint64> esperado;
    } casos[] = {{kCh2, 1, {kCh2}}, {kCh2, 0, {}}, {kGrande9, 0, {kGrande9}}, {kCh2, 7, {}}};
    for (const auto& c : casos) {
        // Leftovers of an earlier search that would hide the title. The target must clear the two
        // fields and uncheck the box before it searches.
        w.txOperacao->setText("99");
        w.txDocto->setText("X");
        w.ckOrfaos->setChecked(true);
        ASSERT_TRUE(RegistroAlvos::chamar(kAlvoFrmTitBaixas + ".CarregaTitulo", {double(c.id), c.tipo}));
        EXPECT_EQ(chaves(w), c.esperado) << c.id << " " << c.tipo;
        // The id stays in its field even when nothing was found.
        EXPECT_EQ(w.txdigitacao_id->text(), QString::number(c.id));
        EXPECT_FALSE(w.ckOrfaos->isChecked());
        EXPECT_EQ(w.txOperacao->text(), "");
        EXPECT_EQ(w.txDocto->text(), "");
    }
}

TEST_F(FrmTitBaixasTest, CamposClienteEEsc) {
    frm_tit_baixas& w = abre();
    // Saturday 04/06/2022 typed and left: the Monday.
    w.txData_Incial->setFocus();
    QTest::keyClicks(w.txData_Incial, "04a06/22");
    EXPECT_EQ(w.txData_Incial->text(), "040622") << "digits only";
    // Leaving the field is what turns the digits into a date and moves it to a working day; while
    // typing it holds only the raw "040622".
    w.cbCliente->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.txData_Incial->text(), "06/06/2022");
    // Without the letter chooser the button stays disabled, whatever the client.
    w.cbCliente->setCurrentIndex(2);
    w.txDocto->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.cmd_crec->isEnabled());
    QWidget escolha;
    // The target is looked up when the client list loses the focus, so registering it now is
    // enough: the next focus change enables the button with the client still at index 2.
    RegistroAlvos::registrarJanela("frm_rec_aux", [&escolha] { return static_cast<QObject*>(&escolha); });
    w.cbCliente->setFocus();
    w.txDocto->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.cmd_crec->isEnabled());
    w.cbCliente->setFocus();
    w.cbCliente->setCurrentIndex(0);
    w.txDocto->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.cmd_crec->isEnabled());
    // The registered function refers to a local widget, so it is taken out before that widget goes
    // out of scope.
    RegistroAlvos::remover("frm_rec_aux");
    QTest::keyClick(w.txDocto, Qt::Key_Escape);
    // The window is released only once the pending deletes run, so the check below needs this; w
    // must not be used from here on.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_tit_baixas>());
}

TEST_F(FrmTitBaixasTest, BaixaMarcados) {
    // Nothing overdue: no late-interest box.
    IDR_DATA_SERVIDOR = QDate(2026, 3, 9);
    frm_tit_baixas& w = abre();
    w.ckOrfaos->setChecked(false);
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(chaves(w), (QList<qint64>{kGrande9, kDup1}));
    // Unmarks title 9, leaving DUP-1 as the only one to settle.
    duploClique(w, 0, 0);
    // Read before settling, since the search that follows rewrites the label. This same text must
    // end up as the cash entry's remark.
    const QString totalMarcado = w.lbTot->text();
    const Moeda valorDup1 = *Moeda::deTexto(w.vg1->item(1, 2)->text());
    w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(kContaItau)));
    prompter_.mensagens.clear();
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    // Exactly one message: a second box, such as the one for late interest, would fail here.
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja baixar todos os títulos selecionados?");
    // Searched again: only the unmarked title is still open.
    EXPECT_EQ(chaves(w), (QList<qint64>{kGrande9}));
    QSqlQuery t = db::executar(strConn(), "SELECT baixado, tipo_baixa, conta_id FROM digitacao WHERE digitacao_id = ?",
                               {kDup1});
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toInt(), 1);
    EXPECT_EQ(t.value(1).toInt(), 1) << "two rows in the list";
    EXPECT_EQ(t.value(2).toLongLong(), kContaItau);
    // The highest caixa_id is the entry just written by the settlement.
    QSqlQuery c = db::executar(strConn(), "SELECT valor, observacoes FROM caixa_nova ORDER BY caixa_id DESC LIMIT 1");
    ASSERT_TRUE(c.next());
    // Compared as Moeda, so that a binary rounding difference in the double does not count.
    EXPECT_EQ(Moeda::deDouble(c.value(0).toDouble()), valorDup1);
    EXPECT_EQ(c.value(1).toString(), totalMarcado);
}

TEST_F(FrmTitBaixasTest, BaixaMarcadosRecusada) {
    IDR_DATA_SERVIDOR = QDate(2026, 3, 9);
    // The refusals come at different stages: a missing account, a date after today, and the
    // database rejecting the update. The date one also puts the field back, from 10/03/2026 to
    // 09/03/2026.
    const struct {
        const char* nome;
        bool conta;
        const char* data;
        bool recusa;
        const char* mensagem;  // start of the one message after the confirmations
        const char* dataDepois;
    } casos[] = {
        {"sem conta", false, "09/03/2026", false, "Selecione uma conta.", "09/03/2026"},
        {"amanhã", true, "10/03/2026", false, "Data de baixa superior a data de hoje", "09/03/2026"},
        {"banco recusa", true, "09/03/2026", true, "-2147467259 - ", "09/03/2026"},
    };
    frm_tit_baixas& w = abre();
    w.ckOrfaos->setChecked(false);
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(chaves(w), (QList<qint64>{kGrande9, kDup1}));
    // Done once for all cases, which works only because a refused settlement leaves the marks
    // alone.
    duploClique(w, 0, 0);
    const int entradasAntes = db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (c.recusa) recusaAtualizacao(kDup1);
        // Index -1 clears the selection, so the case without an account does not depend on what
        // was chosen before.
        w.cmbContas->setCurrentIndex(c.conta ? w.cmbContas->findData(QVariant::fromValue<qlonglong>(kContaBB)) : -1);
        w.txbaixa->setText(c.data);
        // The focus is put on the list first, so finding it on the account box afterwards shows
        // that the refusal moved it there.
        w.vg1->setFocus();
        prompter_.mensagens.clear();
        QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        // Confirmations may come before the refusal, so the last message is the one compared, and
        // only its start, because the rest is the database's own text.
        EXPECT_TRUE(prompter_.mensagens.last().texto.startsWith(QString::fromUtf8(c.mensagem)))
            << prompter_.mensagens.last().texto.toStdString();
        EXPECT_EQ(w.txbaixa->text(), c.dataDepois);
        if (!c.conta) {
            EXPECT_EQ(QApplication::focusWidget(), w.cmbContas);
        }
        // The list and its marks stay; nothing is written.
        EXPECT_EQ(chaves(w), (QList<qint64>{kGrande9, kDup1}));
        EXPECT_EQ(coluna(w, 0), (QStringList{"Não", "Sim"}));
        // Even when the database refuses midway, no row may remain in entradas and the title must
        // still be open.
        EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM entradas").toInt(), entradasAntes);
        EXPECT_EQ(db::escalar(strConn(), "SELECT baixado FROM digitacao WHERE digitacao_id = ?", {kDup1}).toInt(), 0);
    }
}

}  // namespace
