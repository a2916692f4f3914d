// The substitution windows: the multiple substitution window reached from the menu, its
// search questions, marks and total, the loader of one title and the hand-over with its
// questions; the entry window's load, keyboard, field rules and drawee and postal-code
// look-ups, the listing of a title and the commit from "Salvar".
#include "frm_tit_subst.h"
#include "frm_tit_substituicao.h"

#include "../transferencia_teste.h"
#include "alvos.h"
#include "configuracoes.h"
#include "digitacao.h"
#include "frmEndereco.h"
#include "instala_substituicao.h"
#include "janelas.h"
#include "menu.h"
#include "planilha_modelo.h"
#include "prompter_qt.h"
#include "salva_titulo.h"
#include "campos_titulo.h"
#include "teclado_roteiro.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QAbstractButton>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kAlvoFrmTitSubst = QStringLiteral("frm_tit_subst");
const QString kCnpjNovoSubst = QStringLiteral("11444777000161");  // valid, no drawee has it

class FrmTitSubstTest : public TransferenciaBanco {
protected:
    void SetUp() override {
        TransferenciaBanco::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaSubstituicao();
        IDR_DATA_SERVIDOR = QDate(2026, 4, 12);
        promptEndereco() = &frmEndereco::PerguntaEndereco;
        for (const char* t : {"entradas", "caixa_nova", "checagem", "log_geral"})
            executa(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        executa("DELETE FROM sacados WHERE sacados_id > 3");
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        promptEndereco() = {};
        TransferenciaBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static QVariant valor(const QString& sql, const QVariantList& v = {}) { return db::escalar(strConn(), sql, v); }
    // As the menu item opens it: the set-up, then the window.
    static frm_tit_subst& abre() {
        EXPECT_TRUE(RegistroAlvos::chamar(kAlvoFrmTitSubst + QStringLiteral(".loadform")));
        auto* w = qobject_cast<frm_tit_subst*>(RegistroAlvos::janela(kAlvoFrmTitSubst));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    static void escolheCliente(frm_tit_subst& w, qint64 cli) {
        w.cbCliente->setCurrentIndex(w.cbCliente->findData(QVariant::fromValue<qlonglong>(cli)));
    }
    static QStringList coluna(const QTableWidget* vg1, int c) {
        QStringList r;
        for (int i = 0; i < vg1->rowCount(); ++i) r << vg1->item(i, c)->text();
        return r;
    }
    static void duploClique(QTableWidget* vg1, int linha, int col) {
        const QPoint p = vg1->visualRect(vg1->model()->index(linha, col)).center();
        QTest::mouseClick(vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(vg1->viewport(), Qt::LeftButton, {}, p);
    }
    static QStringList textos(const QComboBox* c) {
        QStringList r;
        for (int i = 0; i < c->count(); ++i) r << c->itemText(i) + "=" + c->itemData(i).toString();
        return r;
    }
    // `n` open trade bills of client 4 in operation 10, 10,00 each.
    static void titulosGama(int n) {
        for (int i = 0; i < n; ++i)
            executa("INSERT INTO digitacao (digitacao_id, operacao_id, cli_id, cnpj_cpf, esp, docto, valor, vencimento, "
                    "fechado) VALUES (?, 10, 4, ?, 2, ?, 10, '2026-05-01', 1)",
                    {600 + i, kSacado1, QString("G%1").arg(i, 2, 10, QChar('0'))});
    }
    // The list found for client 2 (DUP-1 only: the search is of trade bills), every row
    // marked, an account chosen, and handed over; the entry window afterwards.
    frm_tit_substituicao& entrega(frm_tit_subst& w) {
        escolheCliente(w, 2);
        QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
        EXPECT_EQ(w.vg1->rowCount(), 1);
        w.cmbContas->setCurrentIndex(w.cmbContas->findData(QVariant::fromValue<qlonglong>(kContaItau)));
        QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
        auto* e = qobject_cast<frm_tit_substituicao*>(Janelas::achar(QStringLiteral("frm_tit_substituicao")));
        EXPECT_NE(e, nullptr);
        e->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(e));
        return *e;
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    // A Tab whose release reaches the control the press moved to, as a keyboard's does.
    static void tab() {
        QTest::keyPress(foco(), Qt::Key_Tab);
        if (QWidget* f = foco()) QTest::keyRelease(f, Qt::Key_Tab);
    }
    // Leaves `de` for `para` as a click would.
    static void sai(QWidget* de, QWidget* para) {
        de->setFocus();
        para->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }
    QStringList mensagens() const {
        QStringList l;
        for (const MensagemMostrada& m : prompter_.mensagens) l << m.texto;
        return l;
    }
    // A complete trade bill typed into the fields, MERCADO DELTA as its drawee (its
    // document left with Tab, as typed: its record loads).
    static void preenche(frm_tit_substituicao& e, const QString& docto, const QString& valorTexto) {
        e.txvalor->setText(valorTexto);
        e.txvencimento->setText("20/04/2026");
        e.txDocto->setText(docto);
        e.txcnpj_cpf->setText("13579246000101");
        e.txcnpj_cpf->setFocus(Qt::PopupFocusReason);
        tab();
        e.txsacado->setText("MERCADO DELTA LTDA");
        e.txemissao->setText("02/03/2026");
    }
    static void salvaTitulo(frm_tit_substituicao& e) { sai(e.txobservacao, e.txvalor); }

    RelogioFixo relogio_{QDateTime(QDate(2026, 3, 9), QTime(8, 0))};
};

TEST_F(FrmTitSubstTest, OpensFromTheMenuWithItsListsAndColumns) {
    EXPECT_TRUE(ItemHabilitado("mnusubstitut"));
    frm_tit_subst& w = abre();
    EXPECT_EQ(w.windowTitle(), "Titulos - Substituir");
    EXPECT_EQ(textos(w.cbTipoDoc), (QStringList{"Duplicatas=2", "Cheques=1", "Notas=3", "Outras=4"}));
    EXPECT_EQ(textos(w.txValorTipo), (QStringList{"Maior a=1", "Menor a=2", "Igual a=3"}));
    // No "Todos": the first client is selected.
    EXPECT_EQ(w.cbCliente->count(), 5);
    EXPECT_EQ(w.cbCliente->currentIndex(), 0);
    EXPECT_NE(w.cbCliente->itemText(0), "Todos");
    EXPECT_EQ(w.cmbContas->currentIndex(), -1);
    EXPECT_EQ(w.txValor->objectName(), "txvalor");
    EXPECT_EQ(w.txValor->text(), "R$ 0,00");
    EXPECT_EQ(w.txbaixa->text(), "09/03/2026");
    EXPECT_EQ(w.cmdTranf->text(), "&Substituir Marcados");
    QStringList cabecalhos;
    for (int i = 0; i < w.vg1->columnCount(); ++i) cabecalhos << w.vg1->horizontalHeaderItem(i)->text();
    EXPECT_EQ(cabecalhos, (QStringList{"Baixar", "Titulo", "Valor", "Venc.", "Esp", "Cliente", "Sacado", "Conta",
                                       "Recomprado", "Protestado", "Prorrogado", "Vencido", "operacao"}));
    EXPECT_FALSE(w.lbcliid->isVisible());
    EXPECT_FALSE(w.Label11->isVisible());
    // A second set-up on the open window fills the lists once, not twice.
    w.vg1->setRowCount(2);
    w.loadform();
    EXPECT_EQ(w.cbTipoDoc->count(), 4);
    EXPECT_EQ(w.cbCliente->count(), 5);
    EXPECT_EQ(w.vg1->rowCount(), 0);
}

TEST_F(FrmTitSubstTest, SearchByPartOfTheDocumentWithMarksAndTotal) {
    frm_tit_subst& w = abre();
    executa("UPDATE digitacao SET docto = 'AB%1' WHERE digitacao_id = ?", {kDup1});
    escolheCliente(w, 2);
    w.txDocto->setText("%1");  // typed text, not a pattern
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(w.vg1->rowCount(), 1);
    QStringList linha;
    for (int c = 0; c < w.vg1->columnCount(); ++c) linha << w.vg1->item(0, c)->text();
    EXPECT_EQ(linha, (QStringList{"Sim", "AB%1", "R$ 1.500,00", "10/04/2026", "D", "DISTRIBUIDORA BETA S/A",
                                  "MERCADO DELTA LTDA", "Órfão", "", "Não", "Não", "-2", "10"}));
    EXPECT_EQ(w.lbTot->text(), "1 Títulos, Valor Total de: R$ 1.500,00");
    w.txDocto->setText("A_%1");
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbTot->text(), " Títulos, Valor Total de: R$ 0,00");
    // The marks: column 1 only.
    titulosGama(3);
    escolheCliente(w, 4);
    w.txDocto->clear();
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    ASSERT_EQ(w.vg1->rowCount(), 3);
    EXPECT_EQ(w.lbTot->text(), "3 Títulos, Valor Total de: R$ 30,00");
    duploClique(w.vg1, 1, 0);
    EXPECT_EQ(coluna(w.vg1, 0), (QStringList{"Sim", "Não", "Sim"}));
    EXPECT_EQ(w.lbTot->text(), "2 Títulos, Valor Total de: R$ 20,00");
    duploClique(w.vg1, 2, 3);
    EXPECT_EQ(coluna(w.vg1, 0), (QStringList{"Sim", "Não", "Sim"}));
    // Leaving the client list empties the list and keeps the total line.
    sai(w.cbCliente, w.txDocto);
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_EQ(w.lbTot->text(), "2 Títulos, Valor Total de: R$ 20,00");
    // F11: the listing of this window's marked rows.
    QVariantList recebido;
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_titulos_baixar"),
                             [&](const QVariantList& a) { recebido = a; });
    QTest::keyClick(w.txOperacao, Qt::Key_F11);
    EXPECT_EQ(recebido, (QVariantList{"Títulos a baixar"}));
}

TEST_F(FrmTitSubstTest, SearchAsksAtTenAndAtThirtyRows) {
    titulosGama(35);
    const struct {
        QList<Resposta> respostas;
        int linhas;
        int perguntas;
    } casos[] = {{{Resposta::No}, 10, 1}, {{Resposta::Yes, Resposta::No}, 30, 2}, {{Resposta::Yes, Resposta::Yes}, 35, 2}};
    frm_tit_subst& w = abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        prompter_.mensagens.clear();
        for (Resposta r : c.respostas) prompter_.respostas.enqueue(r);
        escolheCliente(w, 4);
        QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
        EXPECT_EQ(w.vg1->rowCount(), c.linhas);
        EXPECT_EQ(prompter_.mensagens.size(), c.perguntas);
        EXPECT_EQ(w.lbTot->text(), QStringLiteral("%1 Títulos, Valor Total de: R$ %2,00").arg(c.linhas).arg(c.linhas * 10));
    }
}

TEST_F(FrmTitSubstTest, HandOverQuestionsAndRefusals) {
    frm_tit_subst& w = abre();
    // No account.
    escolheCliente(w, 2);
    QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    EXPECT_EQ(mensagens().last(), "Selecione uma conta.");
    EXPECT_EQ(w.lbcliid->text(), "2");
    EXPECT_EQ(Janelas::achar("frm_tit_substituicao"), nullptr);
    // Nothing marked.
    w.cmbContas->setCurrentIndex(0);
    duploClique(w.vg1, 0, 0);
    QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
    EXPECT_EQ(mensagens().last(), "Marque ao menos um título.");
    EXPECT_EQ(Janelas::achar("frm_tit_substituicao"), nullptr);
    // The questions by the number of rows, marked or not.
    titulosGama(41);
    escolheCliente(w, 4);
    const struct {
        int linhas;
        int perguntas;
    } casos[] = {{20, 0}, {21, 1}, {40, 1}, {41, 3}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linhas);
        executa("UPDATE digitacao SET baixado = (digitacao_id >= ?) WHERE cli_id = 4", {600 + c.linhas});
        prompter_.respostas.enqueue(Resposta::Yes);
        prompter_.respostas.enqueue(Resposta::Yes);
        QTest::mouseClick(w.cmdBusca, Qt::LeftButton);
        ASSERT_EQ(w.vg1->rowCount(), c.linhas);
        prompter_.mensagens.clear();
        prompter_.respostas.clear();
        // No to the last question: nothing opens.
        for (int i = 1; i < c.perguntas; ++i) prompter_.respostas.enqueue(Resposta::Yes);
        prompter_.respostas.enqueue(Resposta::No);
        QTest::mouseClick(w.cmdTranf, Qt::LeftButton);
        EXPECT_EQ(prompter_.mensagens.size(), c.perguntas);
        if (c.perguntas == 0) {
            ASSERT_NE(Janelas::achar("frm_tit_substituicao"), nullptr);
            Janelas::descarregar("frm_tit_substituicao");
            processa();
        } else {
            EXPECT_EQ(Janelas::achar("frm_tit_substituicao"), nullptr);
        }
        prompter_.respostas.clear();
    }
}

TEST_F(FrmTitSubstTest, LoaderListsOneTitleOrSaysItIsNotThere) {
    // As the title manager opens it: the client in Label11, the set-up, one title.
    auto* w = qobject_cast<frm_tit_subst*>(RegistroAlvos::janela(kAlvoFrmTitSubst));
    ASSERT_NE(w, nullptr);
    w->Label11->setText(QString::number(kCliGrande));
    w->loadform();
    EXPECT_EQ(w->cbCliente->currentData().toLongLong(), kCliGrande);
    EXPECT_EQ(w->Label11->text(), "");
    ASSERT_TRUE(RegistroAlvos::chamar(kAlvoFrmTitSubst + QStringLiteral(".carregasubstituicao"), {kGrande9}));
    ASSERT_EQ(w->vg1->rowCount(), 1);
    EXPECT_EQ(w->chaveLinha(0), kGrande9);
    EXPECT_EQ(w->txdigitacao_id->text(), QString::number(kGrande9));
    EXPECT_EQ(w->vg1->item(0, 7)->text(), "Banco do Brasil");
    EXPECT_EQ(w->vg1->item(0, 12)->text(), "13");
    // No such title, or no drawee row: the list stays.
    for (qint64 id : {qint64(99999), kSemSacado8}) {
        prompter_.mensagens.clear();
        w->carregasubstituicao(id);
        EXPECT_EQ(mensagens(), QStringList{"Título não encontrado ou excluído!"});
        EXPECT_EQ(w->vg1->rowCount(), 1);
        EXPECT_EQ(w->chaveLinha(0), kGrande9);
    }
    // A client not in the list: the first one.
    w->Label11->setText("987654");
    w->loadform();
    EXPECT_EQ(w->cbCliente->currentIndex(), 0);
}

TEST_F(FrmTitSubstTest, EntryLoadsFromTheMarkedRows) {
    executa("INSERT INTO mensagem_cnab (mensagem) VALUES ('PROTESTAR'), ('COBRAR')");
    executa("UPDATE digitacao SET valor = 100 WHERE digitacao_id = ?", {kDup1});
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    EXPECT_EQ(e.windowTitle(), "Substituir");
    EXPECT_TRUE(w.isVisible()) << "the multiple window stays open beside it";
    EXPECT_FALSE(e.isModal());
    EXPECT_EQ(e.lboperacao_id->text(), "10");
    EXPECT_EQ(e.lb_cliente->text(), "DISTRIBUIDORA BETA S/A");
    EXPECT_EQ(e.lbl_tit_val->text(), "R$ 100,00");
    EXPECT_EQ(e.lbl_tit_id->text(), "");
    EXPECT_EQ(e.lblvalor_substituido->text(), "R$ 0,00");
    EXPECT_EQ(e.txordem->text(), "1");
    EXPECT_FALSE(e.txordem->isEnabled());
    EXPECT_EQ(e.txmora->text(), MoraPadrao(strConn()));
    EXPECT_EQ(e.txesp->currentText(), "D");
    for (QComboBox* c : {e.cbnota_fiscal_original, e.cbmercadoria_entregue, e.cbcanhoto_original,
                         e.cbporte_documento, e.cbnotificacao, e.cbrestritivo})
        EXPECT_EQ(textos(c), (QStringList{"Sim=1", "Não=0"})) << c->objectName().toStdString();
    EXPECT_EQ(e.cbnotificacao->currentText(), "Não");
    EXPECT_EQ(e.cbconta_id->currentText(), "Nenhuma");
    EXPECT_EQ(e.cbconta_id->itemText(2), "Banco Itaú Ag: 0123 C/C: 45678-9");
    EXPECT_EQ(e.txCNAB_obs->count(), 2);
    EXPECT_EQ(e.txCNAB_obs->currentText(), "");
    EXPECT_EQ(e.vg1->columnCount(), 32);
    EXPECT_EQ(e.vg1->rowCount(), 0);
    EXPECT_EQ(e.vg1->horizontalHeaderItem(31)->text(), "Conta Corrente");
    EXPECT_EQ(e.entregues(), QList<qint64>{kDup1});
    EXPECT_EQ(foco(), e.txvalor);
    EXPECT_EQ(w.lbcliid->text(), "2");
}

TEST_F(FrmTitSubstTest, EntryKeyboard) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    // Upper case everywhere. (The focus is put in place without leaving the fields: their
    // own rules are tested elsewhere.)
    e.txsacado->setFocus(Qt::PopupFocusReason);
    QTest::keyClicks(e.txsacado, "loja x");
    EXPECT_EQ(e.txsacado->text(), "LOJA X");
    // Digits only, amounts only.
    e.txcnpj_cpf->setFocus(Qt::PopupFocusReason);
    QTest::keyClicks(e.txcnpj_cpf, "12.a3");
    EXPECT_EQ(e.txcnpj_cpf->text(), "123");
    e.txdesc_2->setFocus(Qt::PopupFocusReason);
    QTest::keyClicks(e.txdesc_2, "1,5x-");
    EXPECT_EQ(e.txdesc_2->text(), "1,5-");
    // Automatic advance at 3, 4, 3 and 8 characters.
    e.txesp->setCurrentIndex(1);  // "C"
    e.txbanco->setFocus(Qt::PopupFocusReason);
    QTest::keyClicks(e.txbanco, "341");
    EXPECT_EQ(foco(), e.txagencia);
    QTest::keyClicks(e.txagencia, "1234");
    EXPECT_EQ(foco(), e.txcmp);
    QTest::keyClicks(e.txcmp, "018");
    EXPECT_EQ(foco(), e.txmora);
    e.txCep->setFocus(Qt::PopupFocusReason);
    e.txendereco_cob->setText("RUA TAL, 10");
    QTest::keyClicks(e.txCep, "9999999");
    EXPECT_EQ(e.txendereco_cob->text(), "") << "a change of the postal code empties the address";
    QTest::keyClicks(e.txCep, "9");  // a code the tables do not know: on to the address
    EXPECT_EQ(foco(), e.txendereco_cob);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // With the address typed, a full code looks nothing up.
    e.txCep->setText("01310100");
    e.txendereco_cob->setText("RUA TAL, 10");
    e.txCep->setFocus();
    tab();
    EXPECT_EQ(foco(), e.txendereco_cob);
    EXPECT_EQ(e.txendereco_cob->text(), "RUA TAL, 10");
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    // A change of the bank empties agency and clearing code.
    e.txbanco->setText("001");
    EXPECT_EQ(e.txagencia->text(), "");
    EXPECT_EQ(e.txcmp->text(), "");
    // Enter in the five boxes moves on; elsewhere it does not.
    const std::pair<QLineEdit*, QWidget*> enter[] = {
        {e.txDocto, e.txesp}, {e.txagencia, e.txcmp}, {e.txcmp, e.txmora}, {e.txdesc_2, e.txcustodia},
        {e.txcustodia, e.txcnpj_cpf}};
    e.txDocto->setText("NF-1");
    for (const auto& [caixa, proximo] : enter) {
        // Put there without leaving the field before: its own rule is not what is tested.
        caixa->setFocus(Qt::PopupFocusReason);
        QTest::keyClick(caixa, Qt::Key_Return);
        EXPECT_EQ(foco(), proximo) << caixa->objectName().toStdString();
    }
    e.txsacado->setFocus(Qt::PopupFocusReason);
    QTest::keyClick(e.txsacado, Qt::Key_Return);
    EXPECT_EQ(foco(), e.txsacado);
    prompter_.mensagens.clear();
    // Focus by kind: a cheque goes to the bank, another kind past it, emptying its fields.
    e.txbanco->setText("34");
    e.txemissao->setText("01/03/2026");
    e.txesp->setCurrentIndex(1);
    e.txesp->setFocus();
    tab();
    EXPECT_EQ(foco(), e.txbanco);
    EXPECT_EQ(e.txbanco->text(), "34");
    e.txesp->setCurrentIndex(2);  // "N"
    e.txesp->setFocus();
    tab();
    EXPECT_EQ(foco(), e.txmora);
    EXPECT_EQ(e.txbanco->text(), "");
    EXPECT_EQ(e.txemissao->text(), "");
    // A cheque leaves the account for the observation.
    e.txesp->setCurrentIndex(1);
    e.cbconta_id->setFocus();
    tab();
    EXPECT_EQ(foco(), e.txobservacao);
    // The state box refuses a number.
    e.txUf->setFocus();
    QTest::keyClicks(e.txUf, "1");
    EXPECT_EQ(mensagens().last(), "UF inválido");
    EXPECT_EQ(e.txUf->text(), "");
    // Entering the kind with a short document warns and stays.
    e.txDocto->setText("N");
    e.txDocto->setFocus();
    prompter_.mensagens.clear();
    tab();
    EXPECT_EQ(mensagens().value(0),
              "Número do Documento não pode ficar em branco ou ser inferior a dois caracteres.");
    EXPECT_EQ(foco(), e.txesp);
    // Esc closes it and stores nothing.
    QTest::keyClick(e.txvalor, Qt::Key_Escape);
    processa();
    EXPECT_EQ(Janelas::achar("frm_tit_substituicao"), nullptr);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1").toInt(), 0);
}

TEST_F(FrmTitSubstTest, DueDateAndEmissionRules) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    // A due date on a Saturday moves to Monday; an empty one is refused.
    e.txvencimento->setText("180426");
    sai(e.txvencimento, e.txDocto);
    EXPECT_EQ(e.txvencimento->text(), "20/04/2026");
    e.txvencimento->clear();
    sai(e.txvencimento, e.txDocto);
    EXPECT_EQ(mensagens().last(), "Vencimento não pode ficar em branco");
    QCoreApplication::processEvents();
    EXPECT_EQ(foco(), e.txvencimento);
    const struct {
        const char* vencimento;
        int esp;  // list position
        const char* emissao;
        const char* mensagem;  // empty: none
        QLineEdit* frm_tit_substituicao::*foco;
    } casos[] = {
        {"20/04/2026", 0, "20042026", "Emissão não pode ser superior ao vencimento", &frm_tit_substituicao::txemissao},
        {"20/04/2026", 0, "100326", "Emissão não pode ser superior ao dia 09/03/2026", &frm_tit_substituicao::txemissao},
        {"20/04/2026", 0, "090326", "", nullptr},
        {"20/04/2026", 0, "", "Emissão não pode ficar em branco", &frm_tit_substituicao::txemissao},
        {"20/04/2026", 1, "", "", nullptr},
        {"", 0, "010326", "Vencimento não pode ficar em branco", &frm_tit_substituicao::txvencimento},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.emissao);
        e.txvencimento->setText(c.vencimento);
        e.txesp->setCurrentIndex(c.esp);
        e.txemissao->setText(c.emissao);
        prompter_.mensagens.clear();
        e.txemissao->setFocus();
        e.txDocto->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        const QString esperada = QString::fromUtf8(c.mensagem);
        if (esperada.isEmpty()) {
            EXPECT_TRUE(prompter_.mensagens.isEmpty()) << mensagens().join("|").toStdString();
        } else {
            EXPECT_EQ(mensagens(), QStringList{esperada});
            EXPECT_EQ(foco(), (e.*(c.foco)));
        }
    }
    // An issue date of today before the due date moves on to the postal code.
    e.txvencimento->setText("20/04/2026");
    e.txesp->setCurrentIndex(0);
    e.txemissao->setText("090326");
    e.txemissao->setFocus();
    tab();
    EXPECT_EQ(e.txemissao->text(), "09/03/2026");
    EXPECT_EQ(foco(), e.txCep);
}

TEST_F(FrmTitSubstTest, KnownAndUnknownDraweeAndThePostalCode) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    // Unknown: the address block emptied, today as the first operation, on to the name.
    e.txendereco_cob->setText("X");
    e.txcnpj_cpf->setText(kCnpjNovoSubst);
    e.txcnpj_cpf->setFocus();
    tab();
    EXPECT_EQ(foco(), e.txsacado);
    EXPECT_TRUE(e.SacadoNovo());
    EXPECT_EQ(e.txendereco_cob->text(), "");
    EXPECT_EQ(e.lbprimeiraoper->text(), "09/03/2026");
    for (QLabel* l : {e.lbliquidados, e.lbavencer, e.lbvencidos, e.lbpagosatraso}) EXPECT_EQ(l->text(), "R$ 0,00");
    // Known: its row fills the fields, telephone and contact too; on to the telephone.
    e.txcnpj_cpf->setText("13579246000101");
    e.txcnpj_cpf->setFocus();
    tab();
    EXPECT_FALSE(e.SacadoNovo());
    EXPECT_EQ(foco(), e.txTelefone);
    EXPECT_EQ(e.txsacado->text(), "MERCADO DELTA LTDA");
    EXPECT_EQ(e.txTelefone->text(), "(11) 3255-5001");
    EXPECT_EQ(e.txnome_pessoa->text(), "JORGE");
    EXPECT_EQ(e.txCep->text(), "01305000");
    EXPECT_EQ(e.txendereco_cob->text(), "RUA AUGUSTA, 1200");
    EXPECT_EQ(e.lbultimaoper->text(), "10/05/2026");
    // Its closed open titles due from the server's date on, deleted ones too: 1.500 + 50
    // + 200 + 80.
    EXPECT_EQ(e.lbavencer->text(), "R$ 1.830,00");
    // An invalid document is refused.
    prompter_.mensagens.clear();
    e.txcnpj_cpf->setText("123");
    e.txcnpj_cpf->setFocus();
    tab();
    QCoreApplication::processEvents();
    EXPECT_EQ(mensagens(), QStringList{"CPF ou CNPJ inválido"});
    EXPECT_EQ(foco(), e.txcnpj_cpf);
    // The postal code: asked, the number prompted, the fields filled, on to the state.
    e.txCep->clear();
    e.txCep->setFocus(Qt::PopupFocusReason);
    prompter_.mensagens.clear();
    naJanelaModal([](QWidget* m) {
        auto* d = qobject_cast<frmEndereco*>(m);
        ASSERT_NE(d, nullptr);
        d->txNumero->setText("120");
        d->txComplemento->setText("SALA 3");
        d->Command1->click();
    });
    QTest::keyClicks(e.txCep, "01310100");
    e.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&e));
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_TRUE(prompter_.mensagens[0].texto.startsWith("Confirma Endereço?"));
    EXPECT_EQ(e.txendereco_cob->text(), "Avenida Paulista, 120 SALA 3");
    EXPECT_EQ(e.txBairro->text(), "Bela Vista");
    EXPECT_EQ(e.txpraca_pagto->text(), "São Paulo");
    EXPECT_EQ(e.txUf->text(), "SP");
    EXPECT_EQ(foco(), e.txUf);
}

TEST_F(FrmTitSubstTest, ListsTitlesAndCommitsFromSalvar) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    // An empty value is refused before anything changes.
    e.txobservacao->setText("obs");
    salvaTitulo(e);
    EXPECT_EQ(mensagens().last(), "Valor não pode ficar em branco");
    EXPECT_EQ(e.vg1->rowCount(), 0);
    // The first title, then Yes to another.
    preenche(e, "N-1", "R$ 1.000,00");
    e.cbnotificacao->setCurrentIndex(0);
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    salvaTitulo(e);
    EXPECT_EQ(mensagens(), QStringList{"Deseja cadastrar outro título?"});
    EXPECT_EQ(foco(), e.txvalor);
    ASSERT_EQ(e.vg1->rowCount(), 1);
    EXPECT_EQ(e.vg1->item(0, 1)->text(), "N-1");
    EXPECT_EQ(e.vg1->item(0, 27)->text(), "Sim");
    EXPECT_EQ(e.lblvalor_substituido->text(), "R$ 1.000,00");
    EXPECT_EQ(e.txordem->text(), "2");
    EXPECT_EQ(e.txDocto->text(), "");
    EXPECT_EQ(e.txcnpj_cpf->text(), "13579246000101") << "the document stays for the next title";
    EXPECT_EQ(e.txobservacao->text(), "obs");
    EXPECT_EQ(e.cbnotificacao->currentText(), "Não");
    // The same document again is refused.
    e.txDocto->setText("N-1");
    sai(e.txDocto, e.txvalor);
    EXPECT_EQ(mensagens().last(), "Esse título já foi digitado nessa substituição!");
    // The excess declined: not listed, the total as it was.
    preenche(e, "N-2", "R$ 600,00");
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::No);
    salvaTitulo(e);
    EXPECT_EQ(e.vg1->rowCount(), 1);
    EXPECT_EQ(e.lblvalor_substituido->text(), "R$ 1.000,00");
    // Accepted, then No to another: on to "Salvar".
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::Yes);
    prompter_.respostas.enqueue(Resposta::No);
    salvaTitulo(e);
    EXPECT_EQ(e.vg1->rowCount(), 2);
    EXPECT_EQ(foco(), e.cmd_salva);
    EXPECT_EQ(e.lblvalor_substituido->text(), "R$ 1.600,00");
    // "Salvar": committed, the entry window closes, the multiple one keeps its list.
    prompter_.mensagens.clear();
    QPointer<frm_tit_substituicao> ponteiro = &e;
    QTest::mouseClick(e.cmd_salva, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{"Título substituído com sucesso!"});
    processa();
    EXPECT_TRUE(ponteiro.isNull());
    EXPECT_EQ(w.vg1->rowCount(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1 AND fechado = 1 AND operacao_id = 10")
                  .toInt(),
              2);
    EXPECT_EQ(valor("SELECT CONCAT(tipo_baixa, '/', substituido, '/', conta_id, '/', baixa) FROM digitacao WHERE "
                    "digitacao_id = ?",
                    {kDup1})
                  .toString(),
              "4/1/2/2026-03-09");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas WHERE historico_id IN (13, 14) AND valor = 100").toInt(), 2);
}

TEST_F(FrmTitSubstTest, SalvarListsATitleStillInTheBoxesWhereverTheFocusWas) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    preenche(e, "N-1", "R$ 1.500,00");
    // The focus never went through "Observação".
    e.cbnotificacao->setFocus();
    prompter_.mensagens.clear();
    QPointer<frm_tit_substituicao> ponteiro = &e;
    QTest::mouseClick(e.cmd_salva, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{"Título substituído com sucesso!"});
    processa();
    EXPECT_TRUE(ponteiro.isNull());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1 AND docto = 'N-1'").toInt(), 1);
}

TEST_F(FrmTitSubstTest, EnterOnObservacaoListsTheTitle) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    preenche(e, "N-1", "R$ 1.500,00");
    e.txobservacao->setFocus();
    prompter_.mensagens.clear();
    prompter_.respostas.enqueue(Resposta::No);
    QTest::keyClick(e.txobservacao, Qt::Key_Return);
    EXPECT_EQ(e.vg1->rowCount(), 1);
    EXPECT_EQ(foco(), e.cmd_salva);
}

TEST_F(FrmTitSubstTest, SalvarAfterTheMarksChangedWritesNothing) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    preenche(e, "N-1", "R$ 1.500,00");
    prompter_.respostas.enqueue(Resposta::No);
    salvaTitulo(e);
    ASSERT_EQ(e.vg1->rowCount(), 1);
    duploClique(w.vg1, 0, 0);  // unmarked in the multiple window meanwhile
    prompter_.mensagens.clear();
    QTest::mouseClick(e.cmd_salva, Qt::LeftButton);
    EXPECT_EQ(mensagens(), QStringList{"A seleção de títulos mudou; substitua novamente."});
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(e.vg1->rowCount(), 1);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1").toInt(), 0);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas").toInt(), 0);
    // A date after today is put back to today there, and nothing is written.
    duploClique(w.vg1, 0, 0);
    w.txbaixa->setText("10/03/2026");
    prompter_.mensagens.clear();
    QTest::mouseClick(e.cmd_salva, Qt::LeftButton);
    EXPECT_TRUE(mensagens().value(0).startsWith("Data de baixa superior a data de hoje"));
    EXPECT_EQ(w.txbaixa->text(), "09/03/2026");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM entradas").toInt(), 0);
}

// A known drawee loaded, then the document corrected to one no drawee has: the name
// never reaches sacados empty. Left by a click on "Salvar", the save looks the drawee up
// and stops to show the emptied boxes; left by Tab, the boxes empty at once and "Salvar"
// with no name typed is refused. Either way nothing is listed or written, and the name
// typed next is what the new drawee gets.
struct SaidaDoDocumento {
    const char* caso;
    bool saiPorTab;
    const QString* recusa;
};
class SacadoSemNomeTest : public FrmTitSubstTest, public ::testing::WithParamInterface<SaidaDoDocumento> {};

TEST_P(SacadoSemNomeTest, ADraweeIsNeverSavedWithoutItsName) {
    const SaidaDoDocumento& c = GetParam();
    const QString novo = QStringLiteral("1") + kCnpjNovoSubst;  // as stored
    const qint64 sacados = valor("SELECT COUNT(*) FROM sacados").toLongLong();
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    QPointer<frm_tit_substituicao> janela = &e;
    // The title's own figures in place; the drawee is typed.
    e.txvalor->setText("R$ 1.500,00");
    e.txvencimento->setText("20/04/2026");
    e.txDocto->setText("N-1");
    e.txemissao->setText("02/03/2026");
    PrompterQt real;
    PrompterAnotado perguntas(real, prompter_);
    TecladoRoteiro teclado;
    // The known drawee's document and Tab: its record loads.
    teclado << teclas::clique(e.txcnpj_cpf) << teclas::selecionaTudo() << teclas::texto("13579246000101")
            << teclas::tab();
    // Back into the box, the document corrected, then out of it.
    teclado << teclas::clique(e.txcnpj_cpf) << teclas::selecionaTudo() << teclas::texto(kCnpjNovoSubst);
    if (c.saiPorTab) teclado << teclas::tab();
    // "Salvar" and Enter on what it says; the name typed; "Salvar" again and Enter.
    teclado << teclas::clique(e.cmd_salva) << teclas::enter() << teclas::texto("LOJA NOVA")
            << teclas::clique(e.cmd_salva) << teclas::enter();
    EXPECT_TRUE(teclado.digita());
    processa();
    EXPECT_EQ(perguntas.textos(), (QStringList{*c.recusa, "Título substituído com sucesso!"}));
    EXPECT_TRUE(janela.isNull()) << "the commit closes the window";
    EXPECT_EQ(valor("SELECT COUNT(*) FROM sacados").toLongLong(), sacados + 1);
    EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = ?", {novo}).toString(), "LOJA NOVA");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE substituto = 1 AND cnpj_cpf = ?", {novo}).toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Saidas, SacadoSemNomeTest,
                         ::testing::Values(SaidaDoDocumento{"PeloSalvar", false, &kSacadoTrocadoAoSalvar},
                                           SaidaDoDocumento{"PorTab", true, &kSacadoEmBranco}),
                         [](const ::testing::TestParamInfo<SaidaDoDocumento>& i) { return std::string(i.param.caso); });

}  // namespace

namespace {

// Every caption and button of a window reads whole: none is narrower than its text.
QStringList cortados(const QWidget* janela) {
    QStringList r;
    for (const QWidget* w : janela->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(janela)) continue;
        const bool texto = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w);
        if (texto && w->width() < w->sizeHint().width())
            r << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    }
    return r;
}

TEST_F(FrmTitSubstTest, BothWindowsSideBySideReadWhole) {
    frm_tit_subst& w = abre();
    frm_tit_substituicao& e = entrega(w);
    preenche(e, "N-1", "R$ 1.000,00");
    prompter_.respostas.enqueue(Resposta::No);
    salvaTitulo(e);
    ASSERT_EQ(e.vg1->rowCount(), 1);
    EXPECT_EQ(cortados(&w), QStringList{});
    EXPECT_EQ(cortados(&e), QStringList{});
    // Where the screenshots are wanted (scripts run under Xvfb), both windows in one picture.
    const QString pasta = qEnvironmentVariable("QUELVAR_CAPTURAS");
    if (pasta.isEmpty()) return;
    const QPixmap a = w.grab();
    const QPixmap b = e.grab();
    QPixmap lado(a.width() + b.width() + 10, std::max(a.height(), b.height()));
    lado.fill(Qt::darkGray);
    QPainter p(&lado);
    p.drawPixmap(0, 0, a);
    p.drawPixmap(a.width() + 10, 0, b);
    p.end();
    EXPECT_TRUE(lado.save(pasta + QStringLiteral("/substituicao.png")));
    EXPECT_TRUE(a.save(pasta + QStringLiteral("/frm_tit_subst.png")));
    EXPECT_TRUE(b.save(pasta + QStringLiteral("/frm_tit_substituicao.png")));
}

}  // namespace
