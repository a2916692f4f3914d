// The payment windows as the menu opens them: the operation payment (loading, the partial
// question, the stale window against a second workstation, the empty and the duplicate
// cheque number), the general expense payment with its expense lines (the rows, totals
// that differ, a payment changed meanwhile, a failure part way), the expense lines from
// the cash book's Insert, loans and distributions, the window-image print, and the
// issued payments list.
#include "../caixa_teste.h"
#include "abridor_falso.h"
#include "abridor_qt.h"
#include "alvos.h"
#include "estacao_teste.h"
#include "frmDespesa.h"
#include "frmPagamentos.h"
#include "frm_CaixaNovo.h"
#include "frm_cheque.h"
#include "frm_contas.h"
#include "frm_cheque_despesas.h"
#include "frm_emprestimo.h"
#include "grade_textos.h"
#include "instala_tesouraria.h"
#include "janelas.h"
#include "lancamentos.h"
#include "formatos.h"
#include "lista_pagamentos.h"
#include "livro_caixa.h"
#include "pagamentos.h"
#include "pastas_teste.h"
#include "comportamento_janelas.h"
#include "prompter_roteiro.h"
#include "qt_gtest.h"
#include "teclado_roteiro.h"

#include <QTabWidget>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTest>

#include <algorithm>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// The message shared by the payment windows when a needed field is missing or cannot be read.
const QString kPreencha = QStringLiteral("Preencha os dados corretamente");

// Drives the payment windows against a cash database with two bank accounts and two operations,
// and checks both what the user is told and which rows are written. SetUp fixes the server's clock
// for the connection, unloads all windows and installs them again; `prompter` answers the
// questions from a queue and keeps the messages, `abridor` stands in for the printer. Tests open a
// window by its target name, act on it with clicks and keys, and compare the creditos, entradas
// and caixa_nova rows afterwards. Globals changed by a test are put back in TearDown.
class PagamentosUi : public CaixaBanco {
protected:
    void SetUp() override {
        CaixaBanco::SetUp();
        // Needed because a fatal failure in the base SetUp leaves only that function.
        if (HasFatalFailure()) return;
        // Payments, then operations, then clients, so no row is removed while another still points
        // to it.
        for (const char* t : {"creditos", "operacao", "clientes"}) executa(QStringLiteral("DELETE FROM ") + t);
        // A bank account without an agency, to be told apart from account 2, which has one.
        executa("INSERT INTO contas (conta_id, nome, ag, cc, banco_cc) VALUES (4, 'BANCO BETA', NULL, '77', 1)");
        executa("INSERT INTO clientes (cli_id, nome) VALUES (5, 'CLIENTE & FILHOS')");
        // Operation 7 has 100.00 to pay; operation 8 has a net amount of zero, for the case with
        // nothing left to compute.
        executa("INSERT INTO operacao (operacao_id, cli_id, data_2, liquido, situacao) VALUES "
                "(7, 5, '2026-02-27', 100.0000, 1), (8, 5, '2026-02-27', 0, 1)");
        // Fixes NOW() at 02/03/2026 10:00 for this connection only. Windows that take today from
        // the server open with that date, and TearDown sets the variable back to DEFAULT.
        db::executar(quelvar::strConn, QStringLiteral("SET timestamp = UNIX_TIMESTAMP(?)"),
                     {QDateTime(QDate(2026, 3, 2), QTime(10, 0))});
        // A global hook called as entries are written; one test makes it throw, so it is cleared
        // both before and after each test.
        AoGravarEntrada = nullptr;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTesouraria();
    }
    void TearDown() override {
        AoGravarEntrada = nullptr;
        Janelas::descarregarTodas();
        // Destroys the unloaded windows while the registry and the connection are still usable.
        processa();
        RegistroAlvos::limpar();
        db::executar(quelvar::strConn, QStringLiteral("SET timestamp = DEFAULT"));
        CaixaBanco::TearDown();
    }
    // Handles queued events, forces the deferred deletes and handles what those posted. Needed
    // before a check that a window is gone.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Opens a window as the menu does, by target name. The function returns a reference, so it can
    // only report a wrong name with EXPECT_NE, not stop the test.
    template <class T>
    static T& abre(const char* alvo) {
        auto* w = qobject_cast<T*>(RegistroAlvos::janela(QString::fromLatin1(alvo)));
        EXPECT_NE(w, nullptr);
        w->show();
        return *w;
    }
    // Opens `lista` and presses Esc on it: only the list closes.
    static void escNaListaAberta(QWidget& w, QComboBox* lista) {
        w.activateWindow();
        // A popup and the focus need the active window, which the window system grants only after
        // a while.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        lista->setFocus();
        lista->showPopup();
        // The popup may open with a delay; pressing Esc too early would reach the window instead
        // of the list.
        ASSERT_TRUE(QTest::qWaitFor([lista] { return lista->view()->isVisible(); }));
        // Sent to the list's view, because that is what has the keyboard while the popup is open.
        QTest::keyClick(lista->view(), Qt::Key_Escape);
        processa();
        EXPECT_FALSE(lista->view()->isVisible());
        EXPECT_TRUE(w.isVisible());
    }
    // Esc on `caixa`, its question answered `r`; the messages before it are forgotten.
    void escRespondendo(QWidget* caixa, Resposta r) {
        prompter.mensagens.clear();
        // The answer has to be in the queue before the key, since the question is asked and
        // answered within the key press.
        prompter.respostas.enqueue(r);
        QTest::keyClick(caixa, Qt::Key_Escape);
        processa();
    }
    // Chooses by the code kept in the item, as 64-bit data. An unknown code gives index -1, which
    // means nothing chosen.
    static void escolhe(QComboBox* c, qint64 dado) { c->setCurrentIndex(c->findData(QVariant::fromValue<qlonglong>(dado))); }
    // Only the texts of the messages so far, for comparing a whole dialogue at once.
    QStringList textos() const {
        QStringList r;
        for (const auto& m : prompter.mensagens) r << m.texto;
        return r;
    }
    // The operation window loaded with operation `op` through the manager's call.
    frm_cheque& chequeDaOperacao(const char* op) {
        auto& w = abre<frm_cheque>("frm_cheque");
        // Called by name through the registry, the way another window reaches it, and not as a
        // method. An operation with an earlier payment asks its questions here, so the answers
        // must already be queued.
        RegistroAlvos::chamar(QStringLiteral("frm_cheque.Carregapagamento"), {QString::fromLatin1(op)});
        // Chosen after loading, so each test pays from account 2 whatever the window had selected.
        escolhe(w.cmbContas, 2);
        return w;
    }
    // Writes a payment straight into the tables, with its entry and one cash line of the opposite
    // sign, without going through the code under test.
    static void pagamentoAnterior(qint64 op, const char* valor) {
        executa(QStringLiteral("INSERT INTO creditos (historico_id, data_de, valor, conta_id, operacao_id) VALUES "
                               "(20, '2026-02-28', ?, 2, ?)"),
                {QString::fromLatin1(valor), op});
        // With its line: a payment with none does not stand.
        const qint64 credito = escalar(QStringLiteral("SELECT MAX(credito_id) FROM creditos")).toLongLong();
        // The new payment's id is read before this insert, as MAX of the table; nothing else
        // writes to it meanwhile.
        executa(QStringLiteral("INSERT INTO entradas (historico_id, operacao_id, valor, conta_id, data_lanc) VALUES "
                               "(20, ?, ?, 2, '2026-02-28')"),
                {op, QString::fromLatin1(valor)});
        // LAST_INSERT_ID() refers to the entry just inserted, so no other insert may come between
        // the two statements.
        executa(QStringLiteral("INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, valor, conta_id, "
                               "data_lanc) VALUES (LAST_INSERT_ID(), ?, ?, -?, 2, '2026-02-28')"),
                {credito, op, QString::fromLatin1(valor)});
    }

    PrompterRoteiro prompter;
    AbridorFalso abridor;
};

TEST_F(PagamentosUi, JanelasEAlvosRegistrados) {
    // The windows must be known by these exact names, because other windows and the menu find them
    // by text.
    for (const char* alvo : {"frmPagamentos", "frm_cheque", "frm_cheque_despesas", "frm_emprestimo", "frm_Distribuicao",
                             "frmDespesa"})
        EXPECT_TRUE(RegistroAlvos::ehJanela(QString::fromLatin1(alvo))) << alvo;
    EXPECT_TRUE(RegistroAlvos::disponivel(QStringLiteral("frm_cheque.Carregapagamento")));
}

TEST_F(PagamentosUi, ChequeAbreComHojeCidadeEContaCompleta) {
    executa("DELETE FROM configs_empresa");
    executa("INSERT INTO configs_empresa (configs_empresa_id, empresa, cidade) VALUES (1, 'FIRMA', 'Curitiba')");
    auto& w = abre<frm_cheque>("frm_cheque");
    EXPECT_EQ(w.windowTitle(), "Pagamentos de Operações");
    EXPECT_EQ(w.cmbhistorico_id->currentText(), "CHEQUE");
    // The five payment kinds of this window, with the cheque chosen first.
    EXPECT_EQ(w.cmbhistorico_id->count(), 5);
    // Day, month and year come from the clock fixed in SetUp, 02/03/2026, and the day has no
    // leading zero.
    EXPECT_EQ(w.txDia->text(), "2");
    EXPECT_EQ(w.cmbMes->currentText(), "Março");
    EXPECT_EQ(w.txAno->text(), "2026");
    EXPECT_EQ(w.txCidade->text(), "Curitiba");
    EXPECT_EQ(w.cbfav_banco_id->currentText(), "Nenhum");
    // Bank accounts only; the one with agency and number is chosen.
    ASSERT_EQ(w.cmbContas->count(), 2);
    EXPECT_EQ(w.cmbContas->currentText(), "BANCO ALFA Ag: 0123 C/C: 4567");
    EXPECT_EQ(w.cmbContas->itemText(1), "BANCO BETA");
    // 8775 × 5160 twips.
    const double t = w.property("twipsPorPixel").toDouble();
    EXPECT_NEAR(w.width() * t, 8775, t);
    EXPECT_NEAR(w.height() * t, 5160, t);
    // Nothing was typed, so Esc closes without asking.
    QTest::keyClick(w.txvalor, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(PagamentosUi, EscNaListaAbertaFechaSoALista) {
    auto& w = abre<frm_cheque>("frm_cheque");
    escNaListaAberta(w, w.cmbContas);
    // A fatal failure inside the helper returns only from the helper.
    if (HasFatalFailure()) return;
    // A payment typed and not emitted: Esc asks, No keeps it.
    QTest::keyClicks(w.txnumero_doc, "123");
    escRespondendo(w.txnumero_doc, Resposta::No);
    EXPECT_EQ(textos(), QStringList{kPerguntaDescartar});
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.txnumero_doc->text(), "123");
}

// Without a bank account the window says where to register one; with accounts of which
// none is marked "C/C", that none is marked and where to mark it. The list says the same.
TEST_F(PagamentosUi, SemContaCorrenteDizOndeCadastrarOuMarcar) {
    // The cases build on each other: the first unmarks the accounts but keeps them, the second
    // then deletes the bank accounts. Each has its own message and its own text inside the empty
    // list.
    const struct {
        const char* caso;
        const char* sql;
        QString mensagem;
        const char* lista;
    } casos[] = {
        {"contas sem a marca C/C", "UPDATE contas SET banco_cc = 0", kSemContaMarcadaCC, "Nenhuma conta marcada como C/C"},
        {"nenhuma conta de banco", "DELETE FROM contas WHERE conta_id <> 1", kSemContaCorrente,
         "Nenhuma conta corrente cadastrada"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Run before the window opens, as the accounts are read on loading.
        executa(QString::fromUtf8(c.sql));
        prompter.mensagens.clear();
        auto& w = abre<frm_cheque>("frm_cheque");
        processa();
        EXPECT_EQ(w.cmbContas->count(), 0);
        EXPECT_EQ(w.cmbContas->placeholderText(), QString::fromUtf8(c.lista));
        ASSERT_EQ(textos(), QStringList{c.mensagem});
        EXPECT_EQ(prompter.mensagens[0].titulo, "Pagamentos de Operações");
        // Closed and destroyed so that the next case loads a new window, with its message.
        w.close();
        processa();
    }
    // The whole wording is fixed here, as it leads the user to a menu, a tab and a box by name.
    EXPECT_EQ(kSemContaCorrente, QString::fromUtf8("Não há conta corrente cadastrada para pagar. Cadastre uma no menu "
                                                   "Caixa, \"Minhas Contas Correntes\"."));
    EXPECT_EQ(kSemContaMarcadaCC,
              QString::fromUtf8("Nenhuma conta está marcada como conta corrente (C/C) para pagar. Marque a caixa \"C/C\" "
                                "da conta no menu Caixa, \"Minhas Contas Correntes\", aba \"Conta Corrente\"."));
    // The box and the tab the message names are the accounts window's own.
    auto& contas = abre<frm_contas>("frm_contas");
    EXPECT_EQ(contas.ckbanco_cc->text(), "C/C");
    // Finds the tab through the box's parent, so a box moved to another tab makes the message
    // wrong and this check fail.
    EXPECT_EQ(contas.SSTab1->tabText(contas.SSTab1->indexOf(contas.ckbanco_cc->parentWidget())), "Conta Corrente");
    contas.close();
    processa();
    // With an account marked, nothing is said.
    executa("INSERT INTO contas (conta_id, nome, ag, cc, banco_cc) VALUES (4, 'BANCO BETA', NULL, '77', 1)");
    prompter.mensagens.clear();
    abre<frm_cheque>("frm_cheque");
    processa();
    EXPECT_TRUE(prompter.mensagens.isEmpty());
}

TEST_F(PagamentosUi, CarregaOperacaoComESemPagamentoAnterior) {
    // The notice comes whenever something was already paid. The question follows only if a part is
    // left: with 100 net and 40 paid, Yes proposes 60 and No the full 100. Operation 8 has no net
    // amount, so it gives the notice alone and leaves the box empty.
    const struct {
        const char* nome;
        qint64 op;
        const char* pago;  // an earlier payment, or none
        Resposta resposta;
        QString valor;
        int mensagens;
    } casos[] = {
        {"sem pagamento", 7, nullptr, Resposta::Yes, QStringLiteral("R$ 100,00"), 0},
        {"parte paga, so o que falta", 7, "40", Resposta::Yes, QStringLiteral("R$ 60,00"), 2},
        {"parte paga, o liquido", 7, "40", Resposta::No, QStringLiteral("R$ 100,00"), 2},
        {"liquido zero", 8, "5", Resposta::Yes, QString(), 1},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        // Each case starts without payments, as the loop shares one database.
        executa("DELETE FROM creditos");
        if (k.pago) pagamentoAnterior(k.op, k.pago);
        prompter.mensagens.clear();
        // Answers are taken in order: this one goes to the notice, the next to the question. Cases
        // with fewer messages leave answers over, which are cleared at the end of the round.
        prompter.respostas.enqueue(Resposta::Ok);  // the notice
        prompter.respostas.enqueue(k.resposta);
        auto& w = chequeDaOperacao(k.op == 7 ? "7" : "8");
        EXPECT_EQ(w.txvalor->text(), k.valor);
        ASSERT_EQ(prompter.mensagens.size(), k.mensagens);
        if (k.mensagens > 0) {
            EXPECT_EQ(prompter.mensagens[0].titulo, "Apenas um aviso.");
            EXPECT_TRUE(prompter.mensagens[0].texto.startsWith("Esta operação aparentemente já foi paga\nTotal Pago: R$ "));
        }
        if (k.mensagens > 1) {
            EXPECT_EQ(prompter.mensagens[1].texto,
                      "Por uma parte da Operação já ter sido paga, posso apenas colocar o valor que falta pagar?\nValor "
                      "Pago: R$ 40,00 - Valor da Operação: R$ 100,00\nValor da diferença: R$ 60,00");
        }
        if (k.op == 7) {
            EXPECT_EQ(w.txfavorecido->text(), "CLIENTE & FILHOS");
            // The date offered is the operation's own, 27/02, and no longer today's.
            EXPECT_EQ(w.txDia->text(), "27");
            EXPECT_EQ(w.cmbMes->currentText(), "Fevereiro");
            EXPECT_FALSE(w.txExt1->text().isEmpty());
        } else {
            EXPECT_TRUE(w.txfavorecido->text().isEmpty());
        }
        w.close();
        processa();
        prompter.respostas.clear();
    }
}

// Issues with no number typed and checks the stored default, the emptied window and that a second
// click cannot pay again.
TEST_F(PagamentosUi, EmiteSemNumeroGrava0EBrancoEEsvazia) {
    auto& w = chequeDaOperacao("7");
    w.txobservacao->setText(QStringLiteral("OBS"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_TRUE(prompter.mensagens.isEmpty()) << textos().join('\n').toStdString();
    // The empty number is stored as a zero followed by a blank, in the payment and in the entry
    // alike.
    EXPECT_EQ(escalar("SELECT CONCAT(numero_doc, '|', valor, '|', operacao_id, '|', conta_id) FROM creditos").toString(),
              "0 |100.0000|7|2");
    EXPECT_EQ(escalar("SELECT docto FROM entradas").toString(), "0 ");
    // An operation payment without expense lines makes two cash lines.
    EXPECT_EQ(contagem("caixa_nova"), 2);
    // The window keeps the id of the payment just written in its Tag.
    EXPECT_EQ(w.Tag(), escalar("SELECT credito_id FROM creditos").toString());
    // Emptying the operation number is what stops a repeated click: with none loaded, the window
    // asks for it and writes nothing.
    EXPECT_TRUE(w.txoperacao_id->text().isEmpty());
    EXPECT_TRUE(w.txvalor->text().isEmpty());
    EXPECT_TRUE(w.txfavorecido->text().isEmpty());
    EXPECT_EQ(w.txAno->text(), "2026");
    // Again with nothing loaded: the operation is asked for, nothing written.
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"Coloque o número da operação."});
    EXPECT_EQ(contagem("creditos"), 1);
    livroConsistente();
}

// Loaded here, deleted on the other workstation, then "Emitir" here: the message, no row.
TEST_F(PagamentosUi, OperacaoExcluidaEmOutraEstacaoNaoRecebePagamento) {
    auto& w = chequeDaOperacao("7");
    w.txnumero_doc->setText(QStringLiteral("300"));
    // Acts as a second workstation with work of its own, while the window here still shows what it
    // loaded before.
    EstacaoTeste outra;
    // The window is not told of the change; it has to find out when the user issues.
    outra.executa([] { db::executar(strConn(), QStringLiteral("DELETE FROM operacao WHERE operacao_id = 7")); });
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{kMsgOperacaoAlteradaPagamento});
    EXPECT_EQ(kMsgOperacaoAlteradaPagamento,
              "A operação não existe mais ou foi reaberta em outra estação: o pagamento não foi gravado.");
    // Neither table may keep a trace, as the payment and its cash lines stand or fall together.
    EXPECT_EQ(contagem("creditos"), 0);
    EXPECT_EQ(contagem("caixa_nova"), 0);
    // The button works again after a refusal, so the user is not stuck with the window.
    EXPECT_TRUE(w.cmdEmitir->isEnabled());
}

// Loaded here, paid on the other workstation, then "Emitir" here: nothing written, the
// operation loaded again with the notice and the question; emitting again pays the rest.
TEST_F(PagamentosUi, JanelaVelhaNaoPagaDeNovo) {
    auto& w = chequeDaOperacao("7");
    w.txnumero_doc->setText(QStringLiteral("300"));
    EstacaoTeste outra;
    // The other station pays 40 of the 100 through the same issuing code, not by plain SQL, so the
    // rows are those of a real payment.
    outra.executa([] {
        CamposCheque c;
        c.data = QDate(2026, 3, 2);
        c.valor = *Moeda::deTexto("40");
        c.conta_id = 2;
        c.operacao_id = 7;
        c.numero_doc = QStringLiteral("299");
        EmitePagamentoOperacao(MontaPagamentoOperacao(c), Moeda{}, nullptr);
    });
    // Queued for the reload that the refused issue brings: Ok for the notice, Yes for taking only
    // what is left.
    prompter.respostas.enqueue(Resposta::Ok);
    prompter.respostas.enqueue(Resposta::Yes);
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    // Still only the other station's payment: the click made the window load again instead of
    // writing.
    EXPECT_EQ(contagem("creditos"), 1);
    ASSERT_EQ(prompter.mensagens.size(), 2);
    EXPECT_EQ(prompter.mensagens[0].titulo, "Apenas um aviso.");
    EXPECT_EQ(prompter.mensagens[1].titulo, "Atenção");
    // 100 net less the 40 now paid.
    EXPECT_EQ(w.txvalor->text(), "R$ 60,00");
    EXPECT_TRUE(w.cmdEmitir->isEnabled());
    w.txnumero_doc->setText(QStringLiteral("300"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(contagem("creditos"), 2);
    // Amounts are compared as whole ten-thousandths: 40 + 60 = 100.0000 gives 1000000, free of
    // decimal rounding.
    EXPECT_EQ(escalar("SELECT CAST(SUM(valor) * 10000 AS SIGNED) FROM creditos WHERE operacao_id = 7").toLongLong(),
              1000000);
    // The same 100 leaves the cash book's account 1, with the sign turned.
    EXPECT_EQ(somaConta(1), -1000000);
    livroConsistente();
}

TEST_F(PagamentosUi, ChequeDuplicadoPerguntaENaoGravaComNao) {
    // The earlier cheque 555 on the same account, built in a lambda called on the spot so that its
    // fields stay local.
    GravaPagamento(MontaPagamentoOperacao([] {
        CamposCheque c;
        c.data = QDate(2026, 2, 1);
        c.valor = *Moeda::deTexto("12");
        c.conta_id = 2;
        c.numero_doc = QStringLiteral("555");
        return c;
    }()));
    auto& w = chequeDaOperacao("7");
    w.txnumero_doc->setText(QStringLiteral("555"));
    // No to the repeated number leaves only the earlier payment.
    prompter.respostas.enqueue(Resposta::No);
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].titulo, "Cheque Já Emitido");
    EXPECT_EQ(contagem("creditos"), 1);
    // Another kind is not checked.
    w.cmbhistorico_id->setCurrentIndex(w.cmbhistorico_id->findData(21));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(contagem("creditos"), 2);
}

TEST_F(PagamentosUi, DataOuValorImpossivelRecusados) {
    auto& w = chequeDaOperacao("7");
    // The operation's date put February in the month box, so day 31 makes a date that does not
    // exist.
    w.txDia->setText(QStringLiteral("31"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    // The day is made valid again, so that the amount, which has no digit, is the only thing wrong
    // the second time.
    w.txDia->setText(QStringLiteral("27"));
    w.txvalor->setText(QStringLiteral(",,"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(textos(), (QStringList{kPreencha, kPreencha}));
    EXPECT_EQ(prompter.mensagens[0].titulo, "Erro");
    EXPECT_EQ(contagem("creditos"), 0);
}

// ---- printing the window's image ----

TEST_F(PagamentosUi, ImprimeComBotoesEscondidosSoDuranteAImpressao) {
    auto& w = chequeDaOperacao("7");
    QImage pagina;
    bool escondidos = false;
    // Runs in place of the printer at the moment of printing, the only time when the buttons'
    // hidden state can be seen.
    abridor.aoImprimirJanela = [&](QWidget* j) {
        escondidos = !w.cmdPrint->isVisible() && !w.cmdEmitir->isVisible();
        // A page at 144 dots per inch: a twip is a tenth of a dot.
        pagina = QImage(1400, 900, QImage::Format_RGB32);
        pagina.fill(Qt::white);
        QPainter p(&pagina);
        // The real drawing code is used on the test's own page; only the printer is replaced.
        AbridorQt::DesenhaJanela(p, j, 144);
    };
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    EXPECT_EQ(abridor.janelasImpressas, QStringList{"Pagamentos de Operações"});
    EXPECT_TRUE(escondidos);
    EXPECT_TRUE(w.cmdPrint->isVisible());
    EXPECT_TRUE(w.cmdEmitir->isVisible());
    ASSERT_FALSE(pagina.isNull());
    // Counts the dark dots in a rectangle of the page, so text is told from blank paper without
    // comparing images.
    const auto escuros = [&](int l, int t, int largura, int altura) {
        int n = 0;
        for (int y = t; y < t + altura; ++y)
            for (int x = l; x < l + largura; ++x) n += qGray(pagina.pixel(x, y)) < 100;
        return n;
    };
    // txvalor at 6840, 600 twips, 1815 × 375: its text is drawn there.
    EXPECT_GT(escuros(684 + 4, 60 + 6, 181 - 8, 37 - 12), 20);
    // Above it, between the kind list and the amount box, nothing.
    EXPECT_EQ(escuros(684, 52, 181, 6), 0);
    // The hidden buttons' place (5160..8655, 4680..5055) is blank.
    EXPECT_EQ(escuros(516, 468, 349, 37), 0);
    EXPECT_TRUE(prompter.mensagens.isEmpty());
}

TEST_F(PagamentosUi, SemImpressoraUmPdfDeUmaPagina) {
    // Gives the PDF a test folder to go to.
    PastasTeste pastas;
    ASSERT_TRUE(pastas.valida());
    instalarAbridorRelatorios(nullptr);
    AbridorQt real;
    instalarAbridorRelatorios(&real);
    auto& w = chequeDaOperacao("7");
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    // Put back before `real` goes out of scope, or the program would keep a pointer to a destroyed
    // object.
    instalarAbridorRelatorios(&abridor);
    EXPECT_TRUE(prompter.mensagens.isEmpty()) << textos().join('\n').toStdString();
    QFile pdf(AbridorQt::ArquivoPdf(w.windowTitle()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
    const QByteArray b = pdf.readAll();
    EXPECT_TRUE(b.startsWith("%PDF"));
    // "/Type /Page" is also found inside "/Type /Pages", so those are taken off: one page and its
    // page tree count 2 - 1 = 1.
    EXPECT_EQ(b.count("/Type /Page") - b.count("/Type /Pages"), 1);
    EXPECT_TRUE(w.cmdPrint->isVisible());
}

// ---- general expense payment and its expense lines ----

class DespesasUi : public PagamentosUi {
protected:
    // Fills the general expense payment with all that "Emitir" asks for, cheque 10 on account 2.
    // Tests change single fields afterwards.
    frm_cheque_despesas& chequePreenchido(const char* valor = "30") {
        auto& w = abre<frm_cheque_despesas>("frm_cheque_despesas");
        escolhe(w.cmbContas, 2);
        w.txnumero_doc->setText(QStringLiteral("10"));
        w.txvalor->setText(QString::fromLatin1(valor));
        // setText does not count as the user's editing, so the method is called directly after the
        // amount is set.
        w.AtualizaExtenso();
        w.txfavorecido->setText(QStringLiteral("LUZ SA"));
        w.txCidade->setText(QStringLiteral("Curitiba"));
        return w;
    }
    // The expense lines window in use; tests call it after the click that opens it.
    static frmDespesa& despesa() { return Janelas::obter<frmDespesa>(); }
    // Adds one line as the user does. The amount is text, so refused values such as "-" can be
    // tried as well.
    static void adiciona(frmDespesa& d, qint64 historico, const char* valor) {
        d.cbDesp->setCurrentIndex(d.cbDesp->findData(QVariant::fromValue<qlonglong>(historico)));
        d.txValor->setText(QString::fromLatin1(valor));
        QTest::mouseClick(d.cmdAdd, Qt::LeftButton);
    }
};

TEST_F(DespesasUi, AbreComAUltimaContaEExigeOsCampos) {
    auto& w = abre<frm_cheque_despesas>("frm_cheque_despesas");
    EXPECT_EQ(w.windowTitle(), "Pagamentos de despesas gerais");
    // Opens with another account than the operation window does, which picks the one with agency
    // and number.
    EXPECT_EQ(w.cmbContas->currentText(), "BANCO BETA");
    // Only the amount is given. The missing fields stop both issuing and printing, each with its
    // own message.
    w.txvalor->setText(QStringLiteral("5"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    QTest::mouseClick(w.cmdPrint, Qt::LeftButton);
    EXPECT_EQ(textos(), (QStringList{kPreencha, kPreencha}));
    EXPECT_FALSE(Janelas::carregada<frmDespesa>());
    EXPECT_TRUE(abridor.janelasImpressas.isEmpty());
}

TEST_F(DespesasUi, EmitirSoAbreAsDespesasESalvarGravaTudo) {
    auto& w = chequePreenchido();
    w.txobservacao->setText(QStringLiteral("OBS"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    // "Emitir" writes nothing yet; the payment waits for its expense lines and is stored together
    // with them.
    EXPECT_EQ(contagem("creditos"), 0);
    ASSERT_TRUE(Janelas::carregada<frmDespesa>());
    frmDespesa& d = despesa();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.cmdSave->text(), "Emitir Pagamento e Salvar");
    EXPECT_EQ(d.lbCheque->text(), "R$ 30,00");
    // The date is the payment's and cannot be changed, so the lines and the payment have one day.
    EXPECT_EQ(d.txLanc->text(), "02/03/2026");
    EXPECT_FALSE(d.txLanc->isEnabled());
    // The Tag carries the account the lines belong to.
    EXPECT_EQ(d.Tag, "2");
    // The cheque's own history code, 20, is not offered as an expense.
    EXPECT_EQ(d.cbDesp->findData(QVariant::fromValue<qlonglong>(20)), -1);
    adiciona(d, 121, "10");
    d.txDocto->setText(QStringLiteral("NF"));
    adiciona(d, 121, "20");
    // 10 + 20 equals the cheque's 30, which the save requires.
    EXPECT_EQ(d.lbDesp->text(), "R$ 30,00");
    EXPECT_EQ(d.grade().texto(0, 0), "DESPESAS ADMINISTRATIVAS - LUZ");
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(prompter.mensagens.isEmpty()) << textos().join('\n').toStdString();
    processa();
    EXPECT_FALSE(Janelas::carregada<frmDespesa>());
    // A general expense has no operation or payee account, so zeros and a blank are stored
    // instead.
    EXPECT_EQ(escalar("SELECT CONCAT(operacao_id, '|', verso, '|', fav_banco_id, '|', fav_ag, '|', fav_cc, '|', "
                      "favorecido, '|', numero_doc) FROM creditos")
                  .toString(),
              "0| |0|0|0|LUZ SA|10 ");
    const QString credito = escalar("SELECT credito_id FROM creditos").toString();
    EXPECT_EQ(w.Tag(), credito);
    // Two cash lines for the payment itself and one for each of the two expenses.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM caixa_nova WHERE credito_id = ?", {credito}).toInt(), 4);
    // In this mode an expense's entry stays on the paying account, 2, while its cash line goes to
    // account 1.
    EXPECT_EQ(escalar("SELECT COUNT(*) FROM entradas e JOIN caixa_nova c ON c.entrada_id = e.entrada_id WHERE "
                      "e.historico_id = 121 AND e.conta_id = 2 AND c.conta_id = 1 AND c.credito_id = ?",
                      {credito})
                  .toInt(),
              2);
    // On account 1 the payment and its expenses cancel out, which is why the two totals must
    // agree.
    EXPECT_EQ(somaConta(1), 0);
    // The payee stays for the next payment; amount and number are emptied so that the same one is
    // not issued twice.
    EXPECT_EQ(w.txfavorecido->text(), "LUZ SA");
    EXPECT_TRUE(w.txvalor->text().isEmpty());
    EXPECT_TRUE(w.txnumero_doc->text().isEmpty());
    livroConsistente();
}

TEST_F(DespesasUi, TotaisDiferentesPagamentoAlteradoEEmitirDeNovo) {
    auto& w = chequePreenchido();
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    frmDespesa& d = despesa();
    // 10 against a cheque of 30: the save is refused and the lines stay open for correction.
    adiciona(d, 121, "10");
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"O total das despesas não confere com o total do cheque."});
    EXPECT_TRUE(d.isVisible());
    // A second "Emitir" starts the lines again.
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(d.grade().linhas(), 0);
    EXPECT_EQ(d.lbDesp->text(), "R$ 0,00");
    adiciona(d, 121, "30");
    // Changed after "Emitir" opened the lines. These now add up to the 30 they were opened for,
    // but the payment on the form is no longer that one, so nothing may be saved.
    w.txvalor->setText(QStringLiteral("R$ 31,00"));
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);
    EXPECT_EQ(textos().last(), "O pagamento foi alterado. Pressione Emitir novamente.");
    // After both refusals neither the payment nor a single entry is in the database.
    EXPECT_EQ(contagem("creditos"), 0);
    EXPECT_EQ(contagem("entradas"), 0);
}

TEST_F(DespesasUi, FalhaNaTerceiraLinhaNaoGravaNadaEGuardaOsCampos) {
    auto& w = chequePreenchido("6");
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    frmDespesa& d = despesa();
    // 1 + 2 + 3 equals the cheque's 6, so the totals pass and the failure comes only while
    // writing.
    for (const char* v : {"1", "2", "3"}) adiciona(d, 121, v);
    int entradas = 0;
    // The payment's own entry is the first one, so the fourth is the third expense line. By then
    // most rows have been written inside the transaction.
    AoGravarEntrada = [&](qint64) {
        if (++entradas == 4) throw db::Erro(QStringLiteral("falha simulada"), {}, {});
    };
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);
    ASSERT_EQ(prompter.mensagens.size(), 1);
    EXPECT_EQ(prompter.mensagens[0].titulo, "Erro");
    EXPECT_TRUE(prompter.mensagens[0].texto.startsWith("Ocorreu um erro ao processar sua requisição, tente novamente!"));
    // One failure undoes the whole save, including the payment and the lines before it.
    for (const char* t : {"creditos", "entradas", "caixa_nova"}) EXPECT_EQ(contagem(t), 0) << t;
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.grade().linhas(), 3);
    // The payment window is emptied only after a successful save, so the user can try again
    // without retyping.
    EXPECT_EQ(w.txvalor->text(), "R$ 6,00");
    EXPECT_EQ(w.txnumero_doc->text(), "10");
    // The lines are still unsaved, though their boxes were emptied: Esc asks, No keeps them.
    escRespondendo(d.txDescr, Resposta::No);
    EXPECT_EQ(textos(), QStringList{kPerguntaDescartar});
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.grade().linhas(), 3);
    // Once the failure is gone the same save goes through, and closes asking nothing.
    AoGravarEntrada = nullptr;
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);
    EXPECT_EQ(contagem("creditos"), 1);
    // Two lines of the payment and three expenses.
    EXPECT_EQ(contagem("caixa_nova"), 5);
    processa();
    // Still the one question from the Esc above: neither the save nor the closing added a message.
    EXPECT_EQ(textos(), QStringList{kPerguntaDescartar});
    EXPECT_FALSE(Janelas::carregada<frmDespesa>());
}

TEST_F(DespesasUi, AdicionarRecusaSemDespesaEValorSemDigito) {
    // Opened without a payment behind it, so it has no cheque total to meet and its button only
    // saves.
    frmDespesa& d = frmDespesa::Aberta();
    d.show();
    EXPECT_EQ(d.cmdSave->text(), "Salvar");
    EXPECT_FALSE(d.lbCheque->isVisible());
    // An amount but no expense chosen, which gives the first of the three messages.
    d.txValor->setText(QStringLiteral("5"));
    QTest::mouseClick(d.cmdAdd, Qt::LeftButton);
    // A sign without digits is refused just as a zero is.
    adiciona(d, 121, "-");
    adiciona(d, 121, "0");
    EXPECT_EQ(textos(), (QStringList{"Escolha a despesa.", "Coloque o valor do Lançamento", "Coloque o valor do Lançamento"}));
    adiciona(d, 121, "-2,555");
    // Negative amounts are accepted here, and the half cent is rounded away from zero: -2,555
    // becomes -2,56.
    EXPECT_EQ(d.grade().texto(0, 1), "-R$ 2,56");
    EXPECT_EQ(d.txValor->text(), "R$ 0,00");
}

TEST_F(DespesasUi, InsertNoCaixaLancaNaContaMostrada) {
    auto& caixa = abre<frm_CaixaNovo>("frm_CaixaNovo");
    caixa.Txdata_lancni->setText(QStringLiteral("01/03/2026"));
    caixa.Txdata_lancfim->setText(QStringLiteral("31/03/2026"));
    // The account shown in the cash book is the one the new lines must go to.
    escolhe(caixa.cmbContas, 2);
    QTest::keyClick(&caixa, Qt::Key_Insert);
    ASSERT_TRUE(Janelas::carregada<frmDespesa>());
    frmDespesa& d = despesa();
    EXPECT_TRUE(d.isVisible());
    // Modal, so the cash book cannot move to another account while lines are being typed.
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(d.Tag, "2");
    d.txLanc->setText(QStringLiteral("02/03/2026"));
    adiciona(d, 121, "-15");
    QTest::mouseClick(d.cmdSave, Qt::LeftButton);
    processa();
    // Without a cheque both the entry and its cash line stay on the shown account, unlike the
    // payment mode, where the cash line goes to account 1.
    EXPECT_EQ(escalar("SELECT CONCAT(e.conta_id, '|', c.conta_id, '|', c.valor) FROM entradas e JOIN caixa_nova c ON "
                      "c.entrada_id = e.entrada_id")
                  .toString(),
              "2|2|-15.0000");
    // The cash book listed again when the window closed.
    bool listada = false;
    // Rows with a key above 0 are real cash lines; this keeps a total with the same amount from
    // passing for the new line.
    for (int i = 0; i < caixa.grade().linhas(); ++i)
        listada = listada || (caixa.grade().chave(i) > 0 && caixa.grade().texto(i, 1) == "-R$ 15,00");
    EXPECT_TRUE(listada);
}

// ---- loans and distributions ----

TEST_F(PagamentosUi, EmprestimoNaSegundaContaEMesmaContaRecusada) {
    auto& w = abre<frm_emprestimo>("frm_emprestimo");
    EXPECT_EQ(w.cmbhistorico_id->currentText(), "EMPRÉSTIMOS");
    EXPECT_EQ(w.cmbEmprestimos->currentText(), "Nenhuma");
    escolhe(w.cmbContas, 2);
    // The same account on both sides, which the window must refuse before writing anything.
    escolhe(w.cmbEmprestimos, 2);
    w.txnumero_doc->setText(QStringLiteral("1"));
    w.txCidade->setText(QStringLiteral("Curitiba"));
    w.txvalor->setText(QStringLiteral("80"));
    w.AtualizaExtenso();
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(textos(), QStringList{"Escolha duas contas diferentes!"});
    EXPECT_EQ(contagem("creditos"), 0);
    // A different second account, 4, makes the same form valid.
    escolhe(w.cmbEmprestimos, 4);
    w.cmbhistorico_id->setCurrentIndex(w.cmbhistorico_id->findData(118));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(textos().last(), "Pagamento emitido com sucesso!");
    EXPECT_EQ(escalar("SELECT GROUP_CONCAT(conta_id, ':', valor ORDER BY caixa_id) FROM caixa_nova").toString(),
              "2:-80.0000,4:-80.0000");
    // The window closes after success through a deferred delete, so the events are handled before
    // the check.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_emprestimo>());
    livroConsistente();
}

TEST_F(PagamentosUi, DistribuicaoSemContaOuDataRecusadaValorVazioZero) {
    auto& w = abre<frm_Distribuicao>("frm_Distribuicao");
    EXPECT_EQ(w.windowTitle(), "Pagamentos de Distribuição");
    EXPECT_EQ(w.cmbhistorico_id->currentData().toInt(), 127);
    // No account first, then no year with an account chosen: each alone is enough for the refusal.
    w.cmbContas->setCurrentIndex(-1);
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    escolhe(w.cmbContas, 4);
    w.txAno->clear();
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    EXPECT_EQ(textos(), (QStringList{kPreencha, kPreencha}));
    EXPECT_EQ(contagem("creditos"), 0);
    w.txAno->setText(QStringLiteral("2026"));
    QTest::mouseClick(w.cmdEmitir, Qt::LeftButton);
    // An empty amount is not refused in this window but stored as zero.
    EXPECT_EQ(escalar("SELECT CONCAT(historico_id, '|', valor) FROM creditos").toString(), "127|0.0000");
}

// ---- the issued payments list ----

TEST_F(PagamentosUi, ListaContagemF11EDuploClique) {
    QList<QVariantList> listagens, cheques;
    // The recorders write to the test's local lists by reference; TearDown empties the registry,
    // so they are not left behind for later tests.
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_pgto"), [&](const QVariantList& a) { listagens << a; });
    RegistroAlvos::registrar(QStringLiteral("frmRelatorioHTML.Relatorio_impressao_cheques"),
                             [&](const QVariantList& a) { cheques << a; });
    pagamentoAnterior(7, "12.5");
    auto& w = abre<frmPagamentos>("frmPagamentos");
    EXPECT_EQ(w.cmbtipo->currentText(), "Todos");
    EXPECT_EQ(w.txValorTipo->currentIndex(), -1);
    EXPECT_EQ(w.grade().colunas(), 8);
    // With nothing listed yet, F11 prints nothing.
    QTest::keyClick(&w, Qt::Key_F11);
    EXPECT_TRUE(listagens.isEmpty());
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    EXPECT_EQ(w.lbltot->text(), "Total de 1 lançamento");
    // The payment and the total row.
    ASSERT_EQ(w.grade().linhas(), 2);
    EXPECT_EQ(w.grade().texto(1, 1), "R$ 12,50");
    // Row 1 is the total and has no payment to print, so the call is ignored.
    w.ImprimeLinha(1);
    EXPECT_TRUE(cheques.isEmpty());
    w.ImprimeLinha(0);
    ASSERT_EQ(cheques.size(), 1);
    // The cheque report receives the id of the payment behind the row.
    EXPECT_EQ(cheques[0].value(0).toLongLong(), escalar("SELECT credito_id FROM creditos").toLongLong());
    QTest::keyClick(w.vg1, Qt::Key_F11);
    EXPECT_EQ(listagens.size(), 1);
    // The document filter matches no payment; only the total row is left and the label says so in
    // words.
    w.cmbtipo->setEditText(QStringLiteral("Emissão de"));
    w.txDocto->setText(QStringLiteral("nada"));
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    EXPECT_EQ(w.lbltot->text(), "Nenhum lançamento");
    EXPECT_EQ(w.grade().linhas(), 1);
}

TEST_F(PagamentosUi, ListaEscNaListaAbertaFechaSoAListaEDepoisAJanela) {
    auto& w = abre<frmPagamentos>("frmPagamentos");
    // Text typed in a filter is not unsaved work, so unlike the payment windows this one closes
    // without asking.
    QTest::keyClicks(w.txFavorecido, "LUZ");
    escNaListaAberta(w, w.cmbtipo);
    // Stops here if the helper failed or the window is already gone, as the key below would go to
    // a closed window.
    if (HasFatalFailure() || !w.isVisible()) return;
    // Its boxes only narrow the listing: the next Esc closes it at once.
    QTest::keyClick(w.cmbtipo, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(prompter.mensagens.isEmpty()) << textos().join('\n').toStdString();
    EXPECT_FALSE(Janelas::carregada<frmPagamentos>());
}

// A payment by cheque of `valor` to `favorecido` on 02/03/2026, with its cash line.
qint64 pagaCheque(const char* valor, const char* favorecido) {
    CamposCheque c;
    c.data = QDate(2026, 3, 2);
    // The text must be a readable amount, since the result is used without a check.
    c.valor = *Moeda::deTexto(QString::fromLatin1(valor));
    c.conta_id = 2;
    c.favorecido = QString::fromLatin1(favorecido);
    c.numero_doc = QStringLiteral("55");
    // Gives back the new payment's id, by which the tests find its rows.
    return GravaPagamento(MontaPagamentoDespesa(c));
}

// Payment `credito` reversed in the cash book on another workstation.
void estornaNoCaixaDeOutraEstacao(qint64 credito) {
    // The reversal runs as the other workstation, so the list here can only learn of it from the
    // database.
    EstacaoTeste outra;
    const qint64 linha =
        outra.executa([&] {
                 // The payment has more than one cash line; its first one is enough to name it for
                 // the reversal.
                 return db::escalar(quelvar::strConn,
                                    QStringLiteral("SELECT MIN(caixa_id) FROM caixa_nova WHERE credito_id = ?"),
                                    {credito});
             })
            .toLongLong();
    EXPECT_EQ(outra.executa([&] { return EstornaLinhaCaixa(linha).resultado; }), ResultadoEstornoCaixa::Estornado);
}

// A payment an older program wrote with no cash line.
void pagamentoSemLancamento(const char* valor, const char* favorecido) {
    // Written straight into creditos, since the program's own code would add the cash line that
    // has to be missing here.
    db::executar(quelvar::strConn,
                 QStringLiteral("INSERT INTO creditos (historico_id, data_de, valor, conta_id, favorecido) VALUES "
                                "(20, '2026-03-02', ?, 2, ?)"),
                 {QString::fromLatin1(valor), QString::fromLatin1(favorecido)});
}

// A payment reversed in the cash book on another workstation stays in the list, marked
// beside its amount, as does one an older program wrote with no cash line; neither is in
// the total, and the count says how many are listed. "Exibir" pressed with the keyboard.
TEST_F(PagamentosUi, ListaMostraOEstornadoMarcadoEForaDoTotal) {
    pagaCheque("100,00", "ANA");
    estornaNoCaixaDeOutraEstacao(pagaCheque("40,00", "BRUNO"));
    pagamentoSemLancamento("7.5", "CARLA");
    auto& w = abre<frmPagamentos>("frmPagamentos");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The space key presses the button that has the focus, hence the wait for the active window
    // before it.
    w.cmdExibir->setFocus();
    TecladoRoteiro teclado({teclas::tecla(Qt::Key_Space, QStringLiteral(" "))});
    teclado.comeca();
    // The keys are played while events run, so the test waits until the script has ended and the
    // rows are there, for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return teclado.terminou() && w.grade().linhas() > 0; }, 20000));
    processa();
    QStringList valores;
    // Leaves out the last row, the total. Payee and amount are joined so that each mark is tied to
    // its own payment.
    for (int i = 0; i + 1 < w.grade().linhas(); ++i) valores << w.grade().texto(i, 2) + QStringLiteral(": ") + w.grade().texto(i, 1);
    // Sorted by payee, so the check does not rest on the order of the listing.
    valores.sort();
    EXPECT_EQ(valores, (QStringList{QStringLiteral("ANA: R$ 100,00"), QStringLiteral("BRUNO: R$ 40,00 (ESTORNADO)"),
                                    QString::fromUtf8("CARLA: R$ 7,50 (SEM LANÇAMENTO)")}));
    // Only ANA's 100 counts: BRUNO's 40 was reversed and CARLA's 7.50 has no cash line.
    EXPECT_EQ(w.grade().texto(w.grade().linhas() - 1, 1), "R$ 100,00");
    EXPECT_EQ(w.lbltot->text(), QString::fromUtf8("Total de 3 lançamentos"));
}

// A click on the header "Valor" sorts the payments by their amounts, the marked ones among
// them where their amounts put them, marks still shown; the next click sorts them the other
// way. The total row sorts with them.
TEST_F(PagamentosUi, ValorOrdenaPeloValorTambemOsMarcados) {
    // Amounts chosen so that sorting by text would fail: as text "R$ 100,00" comes before "R$
    // 40,00".
    pagaCheque("100,00", "ANA");
    estornaNoCaixaDeOutraEstacao(pagaCheque("40,00", "BRUNO"));
    pagamentoSemLancamento("250", "CARLA");
    pagaCheque("60,00", "DORA");
    auto& w = abre<frmPagamentos>("frmPagamentos");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.cmdExibir, Qt::LeftButton);
    ASSERT_EQ(w.grade().linhas(), 5);
    QHeaderView* cabecalho = w.vg1->horizontalHeader();
    const auto clicaValor = [&] {
        // The middle of the column's header, clear of its edges, where a click would start a
        // resize instead of a sort.
        const QPoint meio(cabecalho->sectionViewportPosition(cpValor) + cabecalho->sectionSize(cpValor) / 2,
                          cabecalho->height() / 2);
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, meio);
        processa();
    };
    const auto valores = [&] {
        QStringList r;
        for (int i = 0; i < w.grade().linhas(); ++i) r << w.grade().texto(i, cpValor);
        return r;
    };
    // The total is 100 + 60 = 160, without the two marked ones, and so sorts between 100 and 250.
    const QStringList crescente = {QStringLiteral("R$ 40,00 (ESTORNADO)"), QStringLiteral("R$ 60,00"),
                                   QStringLiteral("R$ 100,00"), QStringLiteral("R$ 160,00"),
                                   QString::fromUtf8("R$ 250,00 (SEM LANÇAMENTO)")};
    clicaValor();
    EXPECT_EQ(valores(), crescente);
    // The second click on the same header must give exactly the reverse.
    clicaValor();
    QStringList decrescente = crescente;
    std::reverse(decrescente.begin(), decrescente.end());
    EXPECT_EQ(valores(), decrescente);
    // Each row keeps its payment.
    for (int i = 0; i < w.grade().linhas(); ++i) {
        // The mark is taken off first, so that the text can be compared with the stored amount.
        const QString valor = ValorSemMarca(w.grade().texto(i, cpValor));
        // No payment has the amount 160, so this is the total row, whose key is 0. For the others
        // the amount is read again by the row's key, which shows that keys moved together with the
        // texts.
        if (valor == QStringLiteral("R$ 160,00")) EXPECT_EQ(w.grade().chave(i), 0);
        else
            EXPECT_EQ(MostraMoeda(*MoedaDoBanco(escalar("SELECT valor FROM creditos WHERE credito_id = ?",
                                                        {w.grade().chave(i)}))),
                      valor);
    }
}

}  // namespace
