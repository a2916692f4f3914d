// The title entry window: its load, opening an operation through the navigation
// registry, typing and saving titles by the keyboard, the completion question and Esc
// handing the operation back to the summary, the key filters and the field checks.
#include "frm_tit_digitacao.h"

#include "../digitacao_teste.h"
#include "estacao_teste.h"
#include "alvos.h"
#include "configuracoes.h"
#include "frmEndereco.h"
#include "campos_titulo.h"
#include "instala_digitacao.h"
#include "janelas.h"
#include "prompter_qt.h"
#include "teclado_roteiro.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QWindow>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

class FrmTitDigitacaoTest : public DigitacaoBanco {
protected:
    void SetUp() override {
        DigitacaoBanco::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaDigitacao();
        // The summary as the registry offers it: a window and two methods.
        resumo_ = std::make_unique<QWidget>();
        RegistroAlvos::registrarJanela(QStringLiteral("frm_resop"), [this] { return resumo_.get(); });
        RegistroAlvos::registrar(QStringLiteral("frm_resop.CarregaPlanilha"), [this](const QVariantList& a) {
            chamadas_ << QStringLiteral("CarregaPlanilha ") + a.value(0).toString();
            resumoVisivel_ << resumo_->isVisible();
        });
        RegistroAlvos::registrar(QStringLiteral("frm_resop.CalculaPlanilha"), [this] {
            chamadas_ << QStringLiteral("CalculaPlanilha");
            resumoVisivel_ << resumo_->isVisible();
        });
        promptEndereco() = &frmEndereco::PerguntaEndereco;
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processaDescargas();
        RegistroAlvos::limpar();
        promptEndereco() = {};
        resumo_.reset();
        DigitacaoBanco::TearDown();
    }

    static void processaDescargas() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Runs `f` on the modal window that the next call opens.
    static void naJanelaModal(std::function<void(QWidget*)> f) {
        QTimer::singleShot(0, [f] {
            QWidget* m = QApplication::activeModalWidget();
            ASSERT_NE(m, nullptr);
            f(m);
        });
    }

    // Two priced rows: 1.000,00 for a new CNPJ and 500,00 for MERCADO DELTA.
    static qint64 operacaoDeDois() {
        return criaOperacao(2,
                            {{1, QDate(2026, 4, 10), 1000, 111444777000161}, {2, QDate(2026, 4, 20), 500, kDelta}},
                            1500);
    }
    // Opens the operation the way the summary does and makes the window active.
    frm_tit_digitacao& abre(qint64 op) {
        EXPECT_TRUE(RegistroAlvos::chamar(QStringLiteral("frm_tit_digitacao.CarregaPlanilha"), {op}));
        frm_tit_digitacao& w = Janelas::obter<frm_tit_digitacao>();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        // The focus waits in the grid, which has no handler; order 0 makes leaving silent.
        w.txordem->setText("0");
        w.vg1->setFocus();
        w.txordem->clear();
        return w;
    }
    static QWidget* foco() { return QApplication::focusWidget(); }
    // A Tab whose release reaches the control the press moved to, as a keyboard's does.
    static void tab() {
        QTest::keyPress(foco(), Qt::Key_Tab);
        if (QWidget* f = foco()) QTest::keyRelease(f, Qt::Key_Tab);
    }
    // Lets the selections made after a field's focus-out happen.
    static void processa() { QCoreApplication::processEvents(); }
    // The fields of a complete trade bill of the first priced row.
    static void preencheDuplicata(frm_tit_digitacao& w, const QString& docto) {
        w.txordem->setText("1");
        w.txvalor->setText("R$ 1.000,00");
        w.txvencimento->setText("10/04/2026");
        w.txdocto->setText(docto);
        // The document left as the user leaves it: its drawee looked up.
        w.txcnpj_cpf->setFocus();
        w.txcnpj_cpf->setText(kCnpjNovo);
        w.vg1->setFocus();
        w.txsacado->setText("LOJA NOVA LTDA");
        w.txemissao->setText("02/03/2026");
    }
    // Leaving "Observação" by Tab: the save.
    static void salva(frm_tit_digitacao& w) {
        w.txobservacao->setFocus();
        tab();
    }
    QStringList textos() const {
        QStringList l;
        for (const MensagemMostrada& m : p_.mensagens) l << m.texto;
        return l;
    }
    static QStringList itens(const QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i) + u'=' + c->itemData(i).toString();
        return l;
    }

    std::unique_ptr<QWidget> resumo_;
    QStringList chamadas_;
    QList<bool> resumoVisivel_;
};

TEST_F(FrmTitDigitacaoTest, AFreshWindowHasItsListsColumnsAndCaptions) {
    executa("INSERT INTO mensagem_cnab (mensagem) VALUES ('PROTESTAR EM 5 DIAS'), ('COBRAR MULTA'), ('NAO PROTESTAR')");
    frm_tit_digitacao& w = Janelas::obter<frm_tit_digitacao>();
    EXPECT_EQ(w.windowTitle(), "Digitação de Títulos");
    EXPECT_EQ(itens(w.txesp), QStringList({"D=2", "C=1", "N=3", "O=4"}));
    EXPECT_EQ(w.txesp->currentText(), "D");
    for (const QComboBox* c : {w.cbnota_fiscal_original, w.cbnota_fiscal_xerox, w.cbcanhoto_original,
                               w.cbporte_documento, w.cbnotificacao, w.cbrestritivo}) {
        EXPECT_EQ(itens(c), QStringList({"Sim=1", "Não=0"})) << c->objectName().toStdString();
        EXPECT_EQ(c->currentText(), "Não");
    }
    QStringList mensagens;
    for (int i = 0; i < w.txCNAB_obs->count(); ++i) mensagens << w.txCNAB_obs->itemText(i);
    EXPECT_EQ(mensagens, QStringList({"COBRAR MULTA", "NAO PROTESTAR", "PROTESTAR EM 5 DIAS"}));
    EXPECT_EQ(w.txCNAB_obs->currentText(), "");
    ASSERT_EQ(w.vg1->columnCount(), 6);
    QStringList cabecalhos;
    for (int c = 0; c < 6; ++c) cabecalhos << w.vg1->horizontalHeaderItem(c)->text();
    EXPECT_EQ(cabecalhos, QStringList({"Nº", "Docto", "Esp", "Valor", "Venc.", "Sacado"}));
    EXPECT_EQ(w.vg1->rowCount(), 0);
    EXPECT_FALSE(w.Text1->isEnabled());
    EXPECT_EQ(w.lbqtdtit->text(), "0");
    EXPECT_EQ(w.lbtotal_faturado->text(), "R$ 0");
    EXPECT_EQ(w.lbpmc->text(), "0");
    EXPECT_EQ(w.lbqtd->text(), "0");
    EXPECT_EQ(w.lbvalor->text(), " R$ 0,00");
    EXPECT_EQ(w.frDigitado->title(), "Movimento Digitado");
    EXPECT_EQ(w.frPlanilhado->title(), "Movimento Planilhado");
    EXPECT_EQ(w.frSacado->title(), "Informações de sacado");
}

TEST_F(FrmTitDigitacaoTest, TheSummaryOpensAnOperationThroughTheRegistry) {
    const qint64 op = operacaoDeDois();
    titulo(op, kDelta, 500, 100, 1, "CH7", 2, QDate(2026, 4, 20));
    frm_tit_digitacao& w = abre(op);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.lboperacao_id->text(), QString::number(op));
    EXPECT_EQ(w.lb_cliente->text(), "DISTRIBUIDORA BETA S/A");
    EXPECT_EQ(w.lbqtdtit->text(), "2");
    EXPECT_EQ(w.lbtotal_faturado->text(), "R$ 1.500,00");
    EXPECT_EQ(w.lbpmc->text(), "32,5");
    EXPECT_EQ(w.lbqtd->text(), "1");
    EXPECT_EQ(w.lbvalor->text(), "R$ 400,00");
    EXPECT_EQ(w.txmora->text(), "5");
    ASSERT_EQ(w.vg1->rowCount(), 1);
    QStringList linha;
    for (int c = 0; c < 6; ++c) linha << w.vg1->item(0, c)->text();
    EXPECT_EQ(linha, QStringList({"2", "CH7", "CH", "R$ 500,00", "20/04/2026", "MERCADO DELTA LTDA"}));
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_TRUE(chamadas_.isEmpty());

    // A refresh puts the titles saved since on top, newest first.
    titulo(op, kMaria, 10, 0, 3, "NF8");
    titulo(op, kMaria, 20, 0, 4, "NF9");
    w.CarregaDigitacao();
    QStringList doctos;
    for (int l = 0; l < w.vg1->rowCount(); ++l) doctos << w.vg1->item(l, 1)->text();
    EXPECT_EQ(doctos, QStringList({"NF9", "NF8", "CH7"}));
    EXPECT_EQ(w.lbqtd->text(), "3");
    EXPECT_EQ(w.lbvalor->text(), "R$ 430,00");
}

TEST_F(FrmTitDigitacaoTest, CompletionWhileLoadingLeavesNoEntryOnScreen) {
    const qint64 op = criaOperacao(1, {{1, QDate(2026, 4, 10), 1000, kDelta}}, 1000);
    titulo(op, kDelta, 1000);
    responde({Resposta::Yes});
    RegistroAlvos::chamar(QStringLiteral("frm_tit_digitacao.CarregaPlanilha"), {op});
    EXPECT_EQ(textos(), QStringList{"Os Valores e a quantidade dos títulos coincide, finalizar?"});
    const QString carrega = QStringLiteral("CarregaPlanilha %1").arg(op);
    EXPECT_EQ(chamadas_, QStringList({"CalculaPlanilha", carrega, "CalculaPlanilha", carrega}));
    EXPECT_EQ(resumoVisivel_, QList<bool>({true, true, true, true}));
    // Whatever the summary does next, title entry does not come back empty.
    if (auto* t = qobject_cast<QWidget*>(RegistroAlvos::janela(QStringLiteral("frm_tit_digitacao")))) t->show();
    processaDescargas();
    processaDescargas();
    EXPECT_FALSE(Janelas::carregada<frm_tit_digitacao>() &&
                 Janelas::obter<frm_tit_digitacao>().isVisible());

    // Answered No, the window opens as usual.
    chamadas_.clear();
    responde({Resposta::No});
    frm_tit_digitacao& w = abre(op);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(chamadas_.isEmpty());
}

TEST_F(FrmTitDigitacaoTest, ATradeBillTypedByTheKeyboardIsSaved) {
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);
    w.txordem->setFocus();
    QTest::keyClicks(w.txordem, "1");
    tab();  // proposes the priced row: Yes and Yes
    EXPECT_EQ(w.txcnpj_cpf->text(), kCnpjNovo);
    EXPECT_EQ(w.txvalor->text(), "R$ 1.000,00");
    EXPECT_EQ(w.txvencimento->text(), "10/04/2026");
    EXPECT_EQ(foco(), w.txdocto);
    QTest::keyClicks(w.txdocto, "nf-1");
    tab();
    EXPECT_EQ(foco(), w.txesp);
    tab();  // a trade bill skips the cheque fields
    EXPECT_EQ(foco(), w.txmora);
    tab();
    tab();
    tab();  // past "Multa %", which cannot be entered
    EXPECT_EQ(foco(), w.txcnpj_cpf);
    tab();  // a new drawee
    EXPECT_EQ(foco(), w.txsacado);
    EXPECT_EQ(w.lbprimeiraoper->text(), "10/03/2026");
    EXPECT_EQ(w.lbliquidados->text(), "R$ 0,00");
    QTest::keyClicks(w.txsacado, "loja nova ltda");
    tab();
    QTest::keyClicks(w.txTelefone, "(11) 5555-0000");
    tab();
    QTest::keyClicks(w.txnome_pessoa, "pedro");
    tab();
    EXPECT_EQ(foco(), w.txemissao);
    QTest::keyClicks(w.txemissao, "02032026");
    tab();
    EXPECT_EQ(w.txemissao->text(), "02/03/2026");
    EXPECT_EQ(foco(), w.txcep);
    naJanelaModal([](QWidget* m) {
        auto* e = qobject_cast<frmEndereco*>(m);
        ASSERT_NE(e, nullptr);
        e->txNumero->setText("300");
        e->txComplemento->setText("SALA 4");
        e->Command1->click();
    });
    QTest::keyClicks(w.txcep, "01310100");  // full: moves on, looks up, asks, prompts
    // The offscreen platform gives the activation back from the prompt only when asked.
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(w.txendereco_cob->text(), "Avenida Paulista, 300 SALA 4");
    EXPECT_EQ(w.txbairro->text(), "Bela Vista");
    EXPECT_EQ(w.txpraca_pagto->text(), "São Paulo");
    EXPECT_EQ(w.txuf->text(), "SP");
    EXPECT_EQ(foco(), w.txuf);
    w.cbnota_fiscal_original->setCurrentIndex(0);
    salva(w);

    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 1);
    EXPECT_EQ(valor("SELECT docto FROM digitacao").toString(), "NF-1");
    EXPECT_EQ(valor("SELECT emissao FROM digitacao").toDate(), QDate(2026, 3, 2));
    EXPECT_EQ(valor("SELECT mora FROM digitacao").toDouble(), 5.0);
    EXPECT_EQ(valor("SELECT nota_fiscal_original FROM checagem").toInt(), 1);
    EXPECT_EQ(valor("SELECT sacado FROM sacados WHERE cnpj_cpf = 111444777000161").toString(), "LOJA NOVA LTDA");
    EXPECT_EQ(valor("SELECT contato FROM sacados WHERE cnpj_cpf = 111444777000161").toString(), "PEDRO");
    // Ready for the next title, totals and list refreshed.
    EXPECT_EQ(w.lbqtd->text(), "1");
    EXPECT_EQ(w.lbvalor->text(), "R$ 1.000,00");
    ASSERT_EQ(w.vg1->rowCount(), 1);
    EXPECT_EQ(w.vg1->item(0, 1)->text(), "NF-1");
    EXPECT_EQ(w.vg1->item(0, 0)->data(Qt::UserRole).toLongLong(), valor("SELECT digitacao_id FROM digitacao").toLongLong());
    EXPECT_EQ(w.txordem->text(), "2");
    EXPECT_EQ(w.txdocto->text(), "");
    EXPECT_EQ(w.txsacado->text(), "");
    EXPECT_EQ(w.txcustodia->text(), "R$ 0,00");
    EXPECT_EQ(w.txcnpj_cpf->text(), kCnpjNovo);
    EXPECT_EQ(w.txvencimento->text(), "10/04/2026");
    EXPECT_EQ(w.cbnota_fiscal_original->currentText(), "Não");
    EXPECT_EQ(w.lbprimeiraoper->text(), "");
    EXPECT_EQ(w.lbliquidados->text(), "");
    EXPECT_EQ(foco(), w.txordem);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FrmTitDigitacaoTest, TheLastPricedTitleAsksToFinishAndHandsBackToTheSummary) {
    for (const bool sim : {false, true}) {
        const qint64 op = criaOperacao(1, {{1, QDate(2026, 4, 10), 1000, 0}}, 1000);
        chamadas_.clear();
        resumoVisivel_.clear();
        resumo_->hide();
        frm_tit_digitacao& w = abre(op);
        QPointer<frm_tit_digitacao> ponteiro = &w;
        preencheDuplicata(w, "NF1");
        w.txvalor->setText("999,99");
        p_.mensagens.clear();
        responde({sim ? Resposta::Yes : Resposta::No});
        salva(w);
        EXPECT_EQ(textos(), QStringList{"A quantidade dos títulos coincide, porém os valores não. Finalizar?"});
        if (!sim) {
            EXPECT_TRUE(chamadas_.isEmpty());
            EXPECT_TRUE(w.isVisible());
            EXPECT_EQ(w.lbqtd->text(), "1");
            EXPECT_EQ(w.txordem->text(), "2");
            executa("DELETE FROM checagem");
            executa("DELETE FROM digitacao");
            continue;
        }
        const QString carrega = QStringLiteral("CarregaPlanilha %1").arg(op);
        EXPECT_EQ(chamadas_, QStringList({"CalculaPlanilha", carrega, "CalculaPlanilha", carrega}));
        EXPECT_EQ(resumoVisivel_, QList<bool>({true, true, true, true}));
        EXPECT_TRUE(resumo_->isVisible());
        processaDescargas();
        EXPECT_TRUE(ponteiro.isNull());
        EXPECT_FALSE(Janelas::carregada<frm_tit_digitacao>());
    }
}

// Another workstation closes the operation while title entry is open: the title is
// refused with the summary's own message and stays typed; at completion the operation
// is checked again and entry goes back to the summary without finishing.
TEST_F(FrmTitDigitacaoTest, AnOperationClosedElsewhereRefusesTitlesAndCompletion) {
    EstacaoTeste outra;
    const QString fechada = QString::fromUtf8("Não se pode digitar uma operação já fechada");
    {
        const qint64 op = operacaoDeDois();
        frm_tit_digitacao& w = abre(op);
        outra.executa([op] { executa("UPDATE operacao SET situacao = 1 WHERE operacao_id = ?", {op}); });
        preencheDuplicata(w, "NF1");
        p_.mensagens.clear();
        chamadas_.clear();
        salva(w);
        EXPECT_EQ(textos(), QStringList{fechada});
        EXPECT_EQ(p_.mensagens[0].titulo, QString::fromUtf8("Atenção"));
        EXPECT_EQ(p_.mensagens[0].icone, Icone::Critico);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 0);
        EXPECT_EQ(w.txdocto->text(), "NF1");
        EXPECT_TRUE(chamadas_.isEmpty());
        QTest::keyClick(w.txordem, Qt::Key_Escape);
        processaDescargas();
    }
    const qint64 op = criaOperacao(1, {{1, QDate(2026, 4, 10), 1000, 0}}, 1000);
    chamadas_.clear();
    frm_tit_digitacao& w = abre(op);
    QPointer<frm_tit_digitacao> ponteiro = &w;
    preencheDuplicata(w, "NF2");
    w.txvalor->setText("999,99");
    p_.mensagens.clear();
    const QString conclusao = QString::fromUtf8("A quantidade dos títulos coincide, porém os valores não. Finalizar?");
    p_.quando = conclusao;
    p_.antes = [&] { outra.executa([op] { executa("UPDATE operacao SET situacao = 1 WHERE operacao_id = ?", {op}); }); };
    responde({Resposta::Yes});
    salva(w);
    EXPECT_EQ(textos(), QStringList({conclusao, fechada}));
    // Back as Esc goes back: the summary reloaded, no pricing asked of it.
    EXPECT_EQ(chamadas_, QStringList{QStringLiteral("CarregaPlanilha %1").arg(op)});
    processaDescargas();
    EXPECT_TRUE(ponteiro.isNull());
}

TEST_F(FrmTitDigitacaoTest, OnlyLeavingObservacaoInsideTheWindowSaves) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    preencheDuplicata(w, "NF1");
    w.txobservacao->setFocus();
    // Another program takes the activation: no save.
    QFocusEvent saida(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(w.txobservacao, &saida);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 0);
    // A click elsewhere in the window does.
    w.vg1->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 1);

    // An incomplete title: nothing written, a message says why, the title stays as typed.
    w.txordem->setText("0");
    p_.mensagens.clear();
    w.txdocto->setText("1");
    w.txsacado->setText("LOJA");
    w.cbrestritivo->setCurrentIndex(0);
    salva(w);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 1);
    ASSERT_EQ(p_.mensagens.size(), 1);
    EXPECT_FALSE(p_.mensagens[0].texto.isEmpty());
    EXPECT_EQ(w.txdocto->text(), "1");
    EXPECT_EQ(w.cbrestritivo->currentText(), "Sim");
}

TEST_F(FrmTitDigitacaoTest, EnterOnObservacaoAndTheSaveButtonSaveWhereverTheFocusWas) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    EXPECT_EQ(w.cmdSalvar->text(), "Salvar");
    const struct {
        const char* caso;
        std::function<void(frm_tit_digitacao&)> pede;
    } casos[] = {
        {"Enter on Observação",
         [](frm_tit_digitacao& j) {
             j.txobservacao->setFocus();
             QTest::keyClick(j.txobservacao, Qt::Key_Return);
         }},
        {"the button, the focus in the grid",
         [](frm_tit_digitacao& j) {
             j.vg1->setFocus();
             QTest::mouseClick(j.cmdSalvar, Qt::LeftButton);
         }},
        {"the button, the focus on Observação",
         [](frm_tit_digitacao& j) {
             j.txobservacao->setFocus();
             QTest::mouseClick(j.cmdSalvar, Qt::LeftButton);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        executa("DELETE FROM checagem");
        executa("DELETE FROM digitacao");
        // Out of the order box silently, as the fixture opens the window.
        w.txordem->setText("0");
        w.vg1->setFocus();
        processa();
        preencheDuplicata(w, "NF1");
        p_.mensagens.clear();
        c.pede(w);
        processa();
        // Saved once, and nothing else said.
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 1);
        EXPECT_TRUE(p_.mensagens.isEmpty()) << textos().join(" | ").toStdString();
        EXPECT_EQ(w.txdocto->text(), "");
    }
    // Enter in another box still does nothing.
    preencheDuplicata(w, "NF2");
    executa("DELETE FROM checagem");
    executa("DELETE FROM digitacao");
    w.txsacado->setFocus();
    QTest::keyClick(w.txsacado, Qt::Key_Return);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 0);
}

TEST_F(FrmTitDigitacaoTest, EscShowsTheSummaryAgainReloaded) {
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);
    QPointer<frm_tit_digitacao> ponteiro = &w;
    w.txordem->setFocus();
    QTest::keyClick(w.txordem, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(chamadas_, QStringList{QStringLiteral("CarregaPlanilha %1").arg(op)});
    EXPECT_TRUE(resumo_->isVisible());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 0);
    processaDescargas();
    EXPECT_TRUE(ponteiro.isNull());
}

TEST_F(FrmTitDigitacaoTest, KeyFiltersAndCapitals) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    w.vg1->setFocus();
    const struct {
        QLineEdit* frm_tit_digitacao::*caixa;
        const char *digitado, *fica;
    } casos[] = {
        {&frm_tit_digitacao::txsacado, "loja b", "LOJA B"},
        {&frm_tit_digitacao::txobservacao, "entregue", "ENTREGUE"},
        {&frm_tit_digitacao::txcep, "13a0.1", "1301"},
        {&frm_tit_digitacao::txbanco, "3x4", "34"},
        {&frm_tit_digitacao::txagencia, "1-2", "12"},
        {&frm_tit_digitacao::txcmp, "0b", "0"},
        {&frm_tit_digitacao::txcnpj_cpf, "11.444/7", "114447"},
        {&frm_tit_digitacao::txemissao, "02/03", "0203"},
        {&frm_tit_digitacao::txordem, "1a", "1"},
        {&frm_tit_digitacao::txmora, "1,5.x-", "1,5-"},
        {&frm_tit_digitacao::txdesc_2, "2.5", "25"},
        {&frm_tit_digitacao::txcustodia, "r$ 1", "1"},
        {&frm_tit_digitacao::txvalor, "1a0,5x", "10,5"},
    };
    for (const auto& c : casos) {
        QLineEdit* e = w.*(c.caixa);
        e->clear();
        QTest::keyClicks(e, c.digitado);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.fica)) << c.digitado;
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.fica).chopped(1)) << c.digitado;
    }
    // Letters beyond ASCII too.
    w.txsacado->clear();
    for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent cedilha(t, 0, Qt::NoModifier, QStringLiteral("ç"));
        QApplication::sendEvent(w.txsacado, &cedilha);
    }
    EXPECT_EQ(w.txsacado->text(), "Ç");

    // Enter in a digits-only box is swallowed; in the document number it moves on.
    w.txordem->setText("0");
    w.txordem->setFocus();
    QTest::keyClick(w.txordem, Qt::Key_Return);
    EXPECT_EQ(foco(), w.txordem);
    w.txdocto->setText("NF1");
    w.txdocto->setFocus();
    QTest::keyClick(w.txdocto, Qt::Key_Return);
    EXPECT_EQ(foco(), w.txesp);
}

TEST_F(FrmTitDigitacaoTest, FullBankBoxesMoveOnAndChangesEmptyWhatDependsOnThem) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    w.txesp->setCurrentIndex(1);  // "C"
    w.txbanco->setFocus();
    QTest::keyClicks(w.txbanco, "341");
    EXPECT_EQ(foco(), w.txagencia);
    QTest::keyClicks(w.txagencia, "1234");
    EXPECT_EQ(foco(), w.txcmp);
    QTest::keyClicks(w.txcmp, "018");
    EXPECT_EQ(foco(), w.txmora);

    // A full box reached by Tab is passed over by the Tab's own release.
    w.txbanco->setText("34");
    w.txagencia->setText("1234");
    w.txbanco->setFocus();
    tab();
    EXPECT_EQ(foco(), w.txcmp);

    w.txcmp->setText("018");
    w.txbanco->setText("001");
    EXPECT_EQ(w.txagencia->text(), "");
    EXPECT_EQ(w.txcmp->text(), "");
    w.txendereco_cob->setText("RUA X, 1");
    w.txcep->setText("0131");
    EXPECT_EQ(w.txendereco_cob->text(), "");
}

TEST_F(FrmTitDigitacaoTest, OrderNumberMatchingInTheWindow) {
    const qint64 op = operacaoDeDois();
    titulo(op, kDelta, 500, 0, 2, "NF2", 2);
    frm_tit_digitacao& w = abre(op);

    // No to the value, Yes to the due date: the focus stays on the value.
    responde({Resposta::No, Resposta::Yes});
    w.txvalor->setText("R$ 7,00");
    w.txordem->setFocus();
    QTest::keyClicks(w.txordem, "1");
    tab();
    EXPECT_EQ(textos(), QStringList({"O Valor do Título é de: R$ 1.000,00?", "O VENCIMENTO do Título é: 10/04/2026?"}));
    EXPECT_EQ(w.txvalor->text(), "R$ 7,00");
    EXPECT_EQ(w.txvencimento->text(), "10/04/2026");
    EXPECT_EQ(foco(), w.txvalor);

    // An order number already typed: the warning and back to the order, selected.
    p_.mensagens.clear();
    w.txordem->setFocus();
    w.txordem->setText("2");
    tab();
    EXPECT_EQ(textos(), QStringList{"Este número de ordem já foi digitado"});
    processa();
    EXPECT_EQ(foco(), w.txordem);
    EXPECT_EQ(w.txordem->selectedText(), "2");

    // Order 0: no query, no message.
    p_.mensagens.clear();
    w.txordem->setText("0");
    tab();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(foco(), w.txvalor);
}

TEST_F(FrmTitDigitacaoTest, AnEmptyOrderOffersThePricedTitlesList) {
    // The list belongs to the summary's side; a stand-in answers for it here.
    QDialog lista;
    QVariantList carregadas;
    RegistroAlvos::registrarJanela(QStringLiteral("frm_tit_digitacao_tits"), [&lista] { return &lista; });
    RegistroAlvos::registrar(QStringLiteral("frm_tit_digitacao_tits.CarregaPlanilhaSequencial"),
                             [&carregadas](const QVariantList& a) { carregadas << a.value(0); });
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);

    responde({Resposta::No});
    w.txordem->setFocus();
    tab();
    EXPECT_EQ(textos(), QStringList{"Deseja visualizar os títulos planilhados?"});
    EXPECT_EQ(p_.mensagens[0].titulo, "Visualizar");
    EXPECT_TRUE(carregadas.isEmpty());

    p_.mensagens.clear();
    responde({Resposta::Yes, Resposta::Yes, Resposta::Yes});
    QPoint posicao;
    naJanelaModal([&](QWidget* m) {
        EXPECT_EQ(m, &lista);
        posicao = m->pos();
        w.txordem->setText("2");  // what a pick in the list writes
        lista.hide();
    });
    w.txordem->setFocus();
    tab();
    w.activateWindow();  // offscreen: the activation does not come back from a modal window
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(carregadas, QVariantList{op});
    EXPECT_EQ(posicao.x(), w.txordem->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_GT(posicao.y(), w.txordem->mapToGlobal(QPoint(0, w.txordem->height())).y());
    EXPECT_EQ(foco(), w.txordem);
    EXPECT_EQ(w.txordem->text(), "2");
    // Leaving it again matches the picked row.
    tab();
    EXPECT_EQ(w.txvalor->text(), "R$ 500,00");
    EXPECT_EQ(w.txcnpj_cpf->text(), "13579246000101");
}

TEST_F(FrmTitDigitacaoTest, DocumentNumberChecksAndTheCmc7Line) {
    const qint64 op = operacaoDeDois();
    titulo(op, kDelta, 500, 0, 2, "NF2", 2);
    frm_tit_digitacao& w = abre(op);

    // A repeated number warns, selects from its second character and lets the entry go on.
    w.txdocto->setFocus();
    w.txdocto->setText("NF2");
    tab();
    EXPECT_EQ(textos(), QStringList{"O título já foi digitado nesta mesma operação!"});
    processa();
    EXPECT_EQ(w.txdocto->selectedText(), "F2");
    EXPECT_EQ(foco(), w.txesp);

    // A reader's line fills the cheque fields and jumps to "Mora %".
    p_.mensagens.clear();
    const QString linha = QStringLiteral("<34112345<018001234>5123456789012:");
    w.txmora->setFocus();  // leaving the kind goes there
    w.txdocto->setFocus();
    w.txdocto->setText(linha);
    tab();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(w.txesp->currentText(), "C");
    EXPECT_EQ(w.txbanco->text(), "341");
    EXPECT_EQ(w.txagencia->text(), "1234");
    EXPECT_EQ(w.txcmp->text(), "018");
    EXPECT_EQ(w.txdocto->text(), "001234");
    EXPECT_EQ(w.lbCMC7->text(), linha);
    EXPECT_EQ(foco(), w.txmora);

    // A one-character number warns when the kind is reached.
    w.txdocto->setFocus();
    w.txdocto->setText("1");
    tab();
    EXPECT_EQ(foco(), w.txesp);
    EXPECT_EQ(textos(),
              QStringList{"Número do Documento não pode ficar em branco ou ser inferior a dois caracteres."});
}

TEST_F(FrmTitDigitacaoTest, TheKindAndThePersonSteerTheFocus) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    w.txdocto->setText("NF1");
    const struct {
        const char* kind;
        QLineEdit* frm_tit_digitacao::*destino;
        bool apaga;
    } casos[] = {
        {"N", &frm_tit_digitacao::txmora, true},
        {"O", &frm_tit_digitacao::txmora, true},
        {"D", &frm_tit_digitacao::txmora, true},
        {"C", &frm_tit_digitacao::txbanco, false},
    };
    for (const auto& c : casos) {
        w.txbanco->setText("341");
        w.txagencia->setText("1234");
        w.txcmp->setText("018");
        w.txemissao->setText("02/03/2026");
        w.txesp->setCurrentIndex(w.txesp->findText(c.kind));
        w.txesp->setFocus();
        // Press only: the release of a Tab passes over a full bank box.
        QTest::keyPress(w.txesp, Qt::Key_Tab);
        EXPECT_EQ(foco(), w.*(c.destino)) << c.kind;
        for (QLineEdit* e : {w.txbanco, w.txagencia, w.txcmp, w.txemissao})
            EXPECT_EQ(e->text().isEmpty(), c.apaga) << c.kind << " " << e->objectName().toStdString();
    }
    // A cheque goes from the person contacted straight to the checklist.
    w.txnome_pessoa->setFocus();
    tab();
    EXPECT_EQ(foco(), w.cbnota_fiscal_original);
    w.txesp->setCurrentIndex(0);
    w.txnome_pessoa->setFocus();
    tab();
    EXPECT_EQ(foco(), w.txemissao);
}

TEST_F(FrmTitDigitacaoTest, IssueAndDueDatesInTheWindow) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    w.txvencimento->setText("10/04/2026");
    // Refused: back to the field with its text selected.
    w.txemissao->setFocus();
    w.txemissao->setText("10042026");
    tab();
    EXPECT_EQ(textos(), QStringList{"Emissão não pode ser superior ao vencimento"});
    processa();
    EXPECT_EQ(foco(), w.txemissao);
    EXPECT_EQ(w.txemissao->selectedText(), "10/04/2026");
    // Accepted: on to the postal code.
    w.txemissao->setText("09032026");
    tab();
    EXPECT_EQ(w.txemissao->text(), "09/03/2026");
    EXPECT_EQ(foco(), w.txcep);

    // The due date moves past a weekend and the Monday holiday that follows it.
    w.txvencimento->setFocus();
    w.txvencimento->setText("31102026");
    w.vg1->setFocus();
    EXPECT_EQ(w.txvencimento->text(), "03/11/2026");
}

TEST_F(FrmTitDigitacaoTest, DraweeLookupFillsTheFieldsAndHistory) {
    const qint64 op = operacaoDeDois();
    executa("INSERT INTO digitacao (docto, esp, valor, vencimento, cnpj_cpf, operacao_id, cli_id, baixado) "
            "VALUES ('X', 2, 250, '2026-02-01', ?, ?, 3, 1)",
            {kDelta, op});
    frm_tit_digitacao& w = abre(op);

    // Not a CPF or CNPJ: the message and the focus kept.
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText("12345678901");
    tab();
    EXPECT_EQ(textos(), QStringList{"CPF ou CNPJ inválido"});
    processa();
    EXPECT_EQ(foco(), w.txcnpj_cpf);
    EXPECT_EQ(w.txcnpj_cpf->selectedText(), "12345678901");

    p_.mensagens.clear();
    w.txcnpj_cpf->setText("13579246000101");
    tab();
    EXPECT_TRUE(p_.mensagens.isEmpty());
    EXPECT_EQ(foco(), w.txTelefone);
    EXPECT_EQ(w.txTelefone->text(), "(11) 3255-5001");
    EXPECT_EQ(w.txnome_pessoa->text(), "JORGE");
    EXPECT_EQ(w.txsacado->text(), "MERCADO DELTA LTDA");
    EXPECT_EQ(w.txcep->text(), "01305000");
    EXPECT_EQ(w.txendereco_cob->text(), "RUA AUGUSTA, 1200");
    EXPECT_EQ(w.txbairro->text(), "CONSOLAÇÃO");
    EXPECT_EQ(w.txpraca_pagto->text(), "SÃO PAULO");
    EXPECT_EQ(w.txuf->text(), "SP");
    EXPECT_EQ(w.lbprimeiraoper->text(), "20/01/2026");
    EXPECT_EQ(w.lbultimaoper->text(), "10/05/2026");
    EXPECT_EQ(w.lbliquidados->text(), "R$ 250,00");
    EXPECT_EQ(w.lbavencer->text(), "R$ 0,00");
    EXPECT_EQ(w.lbvencidos->text(), "R$ 0,00");
    EXPECT_EQ(w.lbpagosatraso->text(), "R$ 0,00");
    processa();
    EXPECT_EQ(w.txTelefone->selectedText(), "(11) 3255-5001");

    // With the address filled, leaving the postal code goes to the address, no lookup.
    w.txcep->setFocus();
    tab();
    EXPECT_EQ(foco(), w.txendereco_cob);
    EXPECT_TRUE(p_.mensagens.isEmpty());

    // A new document empties the address block, and the name and state that were loaded
    // for the other drawee with it.
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText(kCnpjNovo);
    tab();
    EXPECT_EQ(foco(), w.txsacado);
    for (QLineEdit* e : {w.txendereco_cob, w.txcep, w.txTelefone, w.txnome_pessoa, w.txbairro, w.txpraca_pagto,
                         w.txsacado, w.txuf})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(w.lbprimeiraoper->text(), "10/03/2026");
    EXPECT_EQ(w.lbliquidados->text(), "R$ 0,00");
}

// The order look-up brings another drawee's document: the boxes follow it, and the save
// writes no drawee's record with another's name and address.
TEST_F(FrmTitDigitacaoTest, TheDraweeBoxesFollowTheDocumentAndTheSaveNeverRewritesAnotherDrawee) {
    constexpr qint64 kEpsilon = 124681357000140;  // PADARIA EPSILON LTDA
    const qint64 op = criaOperacao(
        2, {{1, QDate(2026, 4, 10), 1000, kEpsilon}, {2, QDate(2026, 4, 20), 500, kDelta}, {3, QDate(2026, 4, 20), 100, 0}},
        1600);
    const QString sacados =
        "SELECT GROUP_CONCAT(CONCAT_WS('|', cnpj_cpf, sacado, endereco_cob, bairro, praca_pagto, uf, cep, contato, "
        "telefone_contato) ORDER BY cnpj_cpf SEPARATOR '\n') FROM sacados";
    const QString antes = valor(sacados).toString();
    frm_tit_digitacao& w = abre(op);

    // The drawee's boxes loaded once, for MERCADO DELTA.
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText("13579246000101");
    tab();
    ASSERT_EQ(w.txsacado->text(), "MERCADO DELTA LTDA");
    // Then the worksheet's order number, priced for PADARIA EPSILON: Yes to value and date.
    w.txordem->setFocus();
    w.txordem->setText("1");
    tab();
    EXPECT_EQ(w.txcnpj_cpf->text(), "24681357000140");
    const std::pair<QLineEdit*, const char*> epsilon[] = {
        {w.txsacado, "PADARIA EPSILON LTDA"}, {w.txendereco_cob, "RUA BARÃO DE JAGUARA, 45"},
        {w.txbairro, "CENTRO"},               {w.txpraca_pagto, "CAMPINAS"},
        {w.txuf, "SP"},                       {w.txcep, "13010111"},
        {w.txnome_pessoa, "LUCIA"},           {w.txTelefone, ""},
    };
    for (const auto& [caixa, texto] : epsilon) EXPECT_EQ(caixa->text(), QString::fromUtf8(texto)) << caixa->objectName().toStdString();
    w.txdocto->setText("NF-7");
    w.txemissao->setText("02/03/2026");
    w.cmdSalvar->click();
    EXPECT_EQ(textos(), QStringList({"O Valor do Título é de: R$ 1.000,00?", "O VENCIMENTO do Título é: 10/04/2026?"}));
    EXPECT_EQ(valor("SELECT cnpj_cpf FROM digitacao WHERE docto = 'NF-7'").toLongLong(), kEpsilon);

    // A document typed and "Salvar" clicked at once, the focus still in its box: the
    // drawee's own record is loaded first, and shown, not saved; the next click saves.
    p_.mensagens.clear();
    w.txordem->setText("0");
    w.txvalor->setText("R$ 500,00");
    w.txdocto->setText("NF-8");
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText("13579246000101");
    w.cmdSalvar->click();
    EXPECT_EQ(textos(), QStringList{kSacadoTrocadoAoSalvar});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE docto = 'NF-8'").toInt(), 0);
    EXPECT_EQ(w.txsacado->text(), "MERCADO DELTA LTDA");
    p_.mensagens.clear();
    w.cmdSalvar->click();
    EXPECT_TRUE(p_.mensagens.isEmpty()) << textos().join(u'|').toStdString();
    EXPECT_EQ(valor("SELECT cnpj_cpf FROM digitacao WHERE docto = 'NF-8'").toLongLong(), kDelta);
    EXPECT_EQ(valor(sacados).toString(), antes);

    // A new document after a known one: the known drawee's boxes are emptied whole; what
    // is then typed for the new drawee stays when its box is left again.
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText("13579246000101");
    tab();
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText(kCnpjNovo);
    tab();
    for (QLineEdit* e : {w.txsacado, w.txendereco_cob, w.txbairro, w.txpraca_pagto, w.txuf, w.txcep, w.txnome_pessoa})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    w.txsacado->setText("LOJA NOVA LTDA");
    w.txuf->setText("RJ");
    w.txbairro->setText("CENTRO");
    w.txcnpj_cpf->setFocus();
    tab();
    EXPECT_EQ(w.txsacado->text(), "LOJA NOVA LTDA");
    EXPECT_EQ(w.txuf->text(), "RJ");
    EXPECT_EQ(w.txbairro->text(), "CENTRO");
}

// The worksheet's order brings a document not on file; the drawee's name, postal code
// (its address confirmed, number 10) and telephone are typed; the document is corrected
// to another not on file and "Salvar" clicked at once, the focus still in its box: the
// new drawee is saved with everything typed for it. A save whose look-up changes the
// boxes stops and shows them; the next click saves.
TEST_F(FrmTitDigitacaoTest, ACorrectedNewDraweeDocumentKeepsWhatWasTypedForTheDrawee) {
    constexpr qint64 kOutroNovo = 112345678000195;  // valid, not on file
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);
    const auto clica = [](QWidget* c) { QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2)); };
    const auto digita = [&](QLineEdit* c, const char* texto) {
        clica(c);
        c->end(false);
        QTest::keyClicks(c, QString::fromUtf8(texto));
    };
    // The order: its document, not on file, looked up; Yes to its value and due date.
    digita(w.txordem, "1");
    tab();
    ASSERT_EQ(w.txcnpj_cpf->text(), kCnpjNovo);
    w.txdocto->setText("NF-1");
    w.txemissao->setText("02/03/2026");
    digita(w.txsacado, "LOJA NOVA LTDA");
    // The full postal code moves on and asks; Yes, then the number.
    bool pediuNumero = false;
    naJanelaModal([&](QWidget* m) {
        auto* e = qobject_cast<frmEndereco*>(m);
        ASSERT_NE(e, nullptr);
        pediuNumero = true;
        QTest::keyClicks(e->txNumero, "10");
        e->Command1->click();
    });
    digita(w.txcep, "01310100");
    processa();
    ASSERT_TRUE(pediuNumero);
    ASSERT_EQ(w.txendereco_cob->text(), "Avenida Paulista, 10 ");
    digita(w.txTelefone, "1133334444");
    // The document corrected: its whole text replaced, "Salvar" clicked in the box.
    clica(w.txcnpj_cpf);
    QTest::keyClick(w.txcnpj_cpf, Qt::Key_Home);
    QTest::keyClick(w.txcnpj_cpf, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(w.txcnpj_cpf, "12345678000195");
    ASSERT_EQ(w.txcnpj_cpf->text(), "12345678000195");
    p_.mensagens.clear();
    clica(w.cmdSalvar);
    EXPECT_EQ(textos(), QStringList{}) << textos().join(u'|').toStdString();
    EXPECT_EQ(valor("SELECT cnpj_cpf FROM digitacao WHERE docto = 'NF-1'").toLongLong(), kOutroNovo);
    const QString sacado = valor("SELECT CONCAT_WS('|', sacado, endereco_cob, cep, bairro, praca_pagto, uf, "
                                 "telefone_contato) FROM sacados WHERE cnpj_cpf = ?",
                                 {kOutroNovo})
                               .toString();
    EXPECT_EQ(sacado, QString::fromUtf8("LOJA NOVA LTDA|Avenida Paulista, 10 |1310100|Bela Vista|São Paulo|SP|1133334444"));

    // The next title: a document on file typed over the previous one and "Salvar" at once.
    // The look-up brings the drawee's record: shown, with the reason, nothing saved.
    w.txvalor->setText("R$ 500,00");
    w.txdocto->setText("NF-2");
    w.txemissao->setText("02/03/2026");
    clica(w.txcnpj_cpf);
    QTest::keyClick(w.txcnpj_cpf, Qt::Key_Home);
    QTest::keyClick(w.txcnpj_cpf, Qt::Key_End, Qt::ShiftModifier);
    QTest::keyClicks(w.txcnpj_cpf, "13579246000101");
    p_.mensagens.clear();
    clica(w.cmdSalvar);
    EXPECT_EQ(textos(), QStringList{kSacadoTrocadoAoSalvar});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao WHERE docto = 'NF-2'").toInt(), 0);
    EXPECT_EQ(w.txsacado->text(), "MERCADO DELTA LTDA");
    EXPECT_EQ(w.txendereco_cob->text(), "RUA AUGUSTA, 1200");
    p_.mensagens.clear();
    clica(w.cmdSalvar);
    EXPECT_EQ(valor("SELECT cnpj_cpf FROM digitacao WHERE docto = 'NF-2'").toLongLong(), kDelta);
}

TEST_F(FrmTitDigitacaoTest, AnIncompleteTitleNamesOnlyItsEmptyBoxes) {
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);
    preencheDuplicata(w, "NF-1");
    w.txsacado->clear();
    w.cmdSalvar->click();
    EXPECT_EQ(textos(), QStringList{"O título não foi salvo: preencha Sacado."});
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 0);
}

// Enter on the address question answers as a click on its default button does, also
// after the Tab typed out of habit once the full postal code moved on by itself.
TEST_F(FrmTitDigitacaoTest, EnterOnTheAddressQuestionAsksTheNumberAndFillsTheAddress) {
    PrompterQt real;
    instalarPrompter(&real);
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText(kCnpjNovo);
    tab();
    for (const bool tabAntes : {false, true}) {
        SCOPED_TRACE(tabAntes ? "Tab, then Enter" : "Enter");
        // The offscreen platform gives the activation back from the prompt only when asked.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        for (QLineEdit* e : {w.txcep, w.txendereco_cob, w.txbairro, w.txpraca_pagto, w.txuf}) e->clear();
        bool perguntou = false, pediuNumero = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                auto* pergunta = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!pergunta) return;
                perguntou = pergunta->text().startsWith("Confirma Endereço?");
                naJanelaModal([&](QWidget* m) {
                    auto* e = qobject_cast<frmEndereco*>(m);
                    if (!e) return;
                    pediuNumero = true;
                    QTest::keyClicks(e->txNumero, "300");
                    e->Command1->click();
                });
                // The keys as the keyboard sends them: to the control that has the focus.
                const auto alvo = [pergunta] {
                    QWidget* f = QApplication::focusWidget();
                    return f && f->window() == pergunta ? f : static_cast<QWidget*>(pergunta);
                };
                if (tabAntes) QTest::keyClick(alvo(), Qt::Key_Tab);
                QTest::keyClick(alvo(), Qt::Key_Return);
            });
        });
        w.txcep->setFocus();
        QTest::keyClicks(w.txcep, "01310100");  // full: moves on and asks
        if (QWidget* m = QApplication::activeModalWidget()) static_cast<QDialog*>(m)->reject();
        EXPECT_TRUE(perguntou);
        EXPECT_TRUE(pediuNumero);
        EXPECT_EQ(w.txendereco_cob->text(), "Avenida Paulista, 300 ");
        EXPECT_EQ(w.txbairro->text(), "Bela Vista");
        EXPECT_EQ(w.txpraca_pagto->text(), "São Paulo");
        EXPECT_EQ(w.txuf->text(), "SP");
    }
    instalarPrompter(&p_);
}

// A typist's keys as they come: the eighth digit of the postal code (the box moves on by
// itself and asks "Confirma Endereço?"), then Tab out of habit and Enter, all typed before
// the question is answered. Enter answers the default, Yes: the number is asked and the
// address filled.
TEST_F(FrmTitDigitacaoTest, ATabTypedAheadOfTheAddressQuestionLeavesEnterOnYes) {
    PrompterQt real;
    instalarPrompter(&real);
    const qint64 op = operacaoDeDois();
    frm_tit_digitacao& w = abre(op);
    w.txcnpj_cpf->setFocus();
    w.txcnpj_cpf->setText(kCnpjNovo);
    tab();
    w.txcep->setFocus();
    ASSERT_EQ(QGuiApplication::focusWindow(), w.windowHandle());

    TecladoRoteiro teclado;
    teclado << teclas::texto(QStringLiteral("01310100")) << teclas::tab() << teclas::enter();
    // What the user answers in the number prompt, once the keys are typed.
    bool perguntou = false, pediuNumero = false;
    QTimer olho;
    QObject::connect(&olho, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (auto* q = qobject_cast<QMessageBox*>(m)) perguntou = perguntou || q->text().startsWith("Confirma Endereço?");
        if (!teclado.terminou()) return;
        if (auto* e = qobject_cast<frmEndereco*>(m); e && !pediuNumero) {
            pediuNumero = true;
            QTest::keyClicks(e->txNumero, "300");
            e->Command1->click();
        }
    });
    olho.start(1);
    teclado.comeca();
    EXPECT_TRUE(QTest::qWaitFor([&] { return teclado.terminou() && !QApplication::activeModalWidget(); }, 20000));
    // Left open when the keys never answered it.
    while (QWidget* m = QApplication::activeModalWidget()) static_cast<QDialog*>(m)->reject();
    olho.stop();
    EXPECT_TRUE(perguntou);
    EXPECT_TRUE(pediuNumero);
    EXPECT_EQ(w.txendereco_cob->text(), "Avenida Paulista, 300 ");
    EXPECT_EQ(w.txbairro->text(), "Bela Vista");
    EXPECT_EQ(w.txuf->text(), "SP");
    instalarPrompter(&p_);
}

}  // namespace

namespace {

// Amounts and dates that cannot be stored: a message naming the field, nothing saved,
// the window keeps what was typed and goes on working.
TEST_F(FrmTitDigitacaoTest, AmountsAndDatesThatCannotBeStoredAreRefusedByName) {
    frm_tit_digitacao& w = abre(operacaoDeDois());
    const struct {
        QLineEdit* frm_tit_digitacao::*campo;
        const char* texto;
        const char* nome;
    } casos[] = {
        {&frm_tit_digitacao::txvalor, "9999999999999999", "Valor"},
        {&frm_tit_digitacao::txvalor, "1e300", "Valor"},
        {&frm_tit_digitacao::txvalor, "abc", "Valor"},
        {&frm_tit_digitacao::txvalor, "R$ 12,34abc", "Valor"},
        {&frm_tit_digitacao::txvalor, "100000000000", "Valor"},
        {&frm_tit_digitacao::txdesc_2, "9999999999999999", "Desc ($)"},
        {&frm_tit_digitacao::txdesc_2, "abc", "Desc ($)"},
        {&frm_tit_digitacao::txcustodia, "1e300", "Custodia ($)"},
        {&frm_tit_digitacao::txcustodia, "R$ 12,34abc", "Custodia ($)"},
        {&frm_tit_digitacao::txemissao, "31/02/2025", "Emissão"},
        {&frm_tit_digitacao::txvencimento, "31/02/2025", "Vencimento"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.nome) + " " + c.texto);
        w.vg1->setFocus();  // no handler runs on leaving the grid
        preencheDuplicata(w, "NF-9");
        w.txdesc_2->clear();
        w.txcustodia->setText("R$ 0,00");
        QLineEdit* campo = w.*c.campo;
        campo->setText(QString::fromUtf8(c.texto));
        p_.mensagens.clear();
        salva(w);
        ASSERT_EQ(p_.mensagens.size(), 1) << textos().join(" | ").toStdString();
        EXPECT_TRUE(p_.mensagens[0].texto.contains(QString::fromUtf8(c.nome))) << p_.mensagens[0].texto.toStdString();
        EXPECT_TRUE(p_.mensagens[0].texto.contains(QString::fromUtf8(c.texto)));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 0);
        EXPECT_EQ(valor("SELECT COUNT(*) FROM checagem").toInt(), 0);
        EXPECT_EQ(campo->text(), QString::fromUtf8(c.texto));
        EXPECT_EQ(w.txdocto->text(), "NF-9");
        EXPECT_EQ(w.txsacado->text(), "LOJA NOVA LTDA");
        EXPECT_TRUE(w.isVisible());
    }
    // Corrected, the same title is saved.
    w.vg1->setFocus();
    preencheDuplicata(w, "NF-9");
    w.txdesc_2->clear();
    w.txcustodia->setText("R$ 0,00");
    p_.mensagens.clear();
    salva(w);
    EXPECT_TRUE(p_.mensagens.isEmpty()) << textos().join(" | ").toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toInt(), 1);
    EXPECT_EQ(valor("SELECT valor FROM digitacao").toDouble(), 1000.0);
    EXPECT_EQ(w.txdocto->text(), "");
}

}  // namespace
