// The summary window: loading through its target, the open and closed states, when it
// prices, its fields' behaviour, its keys and the change of client.
#include "frm_resop.h"

#include "estacao_teste.h"
#include "lancamentos.h"
#include "resumo_janelas.h"
#include "senha.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace quelvar::teste {

// Stands for the change-of-client window.
class ModificaClienteFalso : public QWidget {
    Q_OBJECT
};

}  // namespace quelvar::teste

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Builds on ResumoJanelas for the database, the windows and the prompter, and adds the steps these
// tests share: operacao() writes the rows, carrega() loads the window without showing it, and
// mostra() shows it and waits for its pricing. Tests that count pricings rely on that wait.
class FrmResopTest : public ResumoJanelas {
protected:
    void TearDown() override {
        // SenhaSuperv and Recebiveis are globals that some tests set. They are put back here so
        // that the next test starts with no supervisor password and outside the receivables mode.
        SenhaSuperv.clear();
        Recebiveis = false;
        ResumoJanelas::TearDown();
    }
    // An operation of two titles; open (situacao 0) or closed.
    qint64 operacao(int situacao, qint64 id = 400) {
        // The values follow the order of the column names: factor 3, ad valorem 0.5, document
        // expense 10 and expenses 10. The two titles below add up to a gross value of 10000.
        operacaoComPlanilha(id, situacao, "fator, F_float, adval_px, desp_doc, despesas, af",
                            {3, 0, 0.5, 10, 10, 0});
        titulo(id, baseOperacao().addDays(30), 4000);
        titulo(id, baseOperacao().addDays(45), 6000);
        // A closed operation shows the figures stored in its row, so they are written here. For an
        // open one liquido stays NULL, which FecharPeloBotao uses to see whether a close wrote it.
        if (situacao != 0)
            db::executar(strConn(), "UPDATE operacao SET liquido = 9500.25, bruto = 10000 WHERE operacao_id = ?", {id});
        return id;
    }
    // Goes through the registered target, as the rest of the program would, and then fetches the
    // window that the target loaded.
    frm_resop& carrega(qint64 id) {
        EXPECT_TRUE(RegistroAlvos::chamar("frm_resop.CarregaPlanilha", {id}));
        return Janelas::obter<frm_resop>();
    }
    // Shown, active, and any pricing it asked for done.
    static void mostra(frm_resop& w) {
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        // The pricing is scheduled on showing and runs later from the event loop. Without this
        // wait a test could read precificacoes() too early.
        EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.precificacaoAgendada(); }));
    }
};

TEST_F(FrmResopTest, CarregaPeloAlvoEMostraAOperacao) {
    const qint64 id = operacao(0);
    frm_resop& w = carrega(id);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Resumo da Operação 400");
    EXPECT_EQ(w.lboperacao_id->text(), "400");
    EXPECT_EQ(w.lbNome->text(), "Cliente: DISTRIBUIDORA BETA S/A");
    // The tag of this window is the client's id, not the operation's.
    EXPECT_EQ(w.property("tag").toString(), QString::number(kClienteBeta));
    // isVisibleTo() tells whether the label would show once its window does; isVisible() would be
    // false for every child of a window still hidden.
    EXPECT_FALSE(w.lbFechada->isVisibleTo(&w));
    EXPECT_TRUE(w.resumo().aberta());
    // Every box shows its field, the priced ones included.
    for (const QString& c : {campo::txFator, campo::txbruto, campo::tx_liquido, campo::txPis, campo::txplanqtd})
        EXPECT_EQ(w.caixa(c)->text(), w.resumo().modelo().texto(c)) << c.toStdString();
    // The gross value comes from the titles: 4000 + 6000.
    EXPECT_EQ(w.caixa(campo::txbruto)->text(), "R$ 10.000,00");
    EXPECT_FALSE(w.ckdias_comp->isVisibleTo(&w));
    EXPECT_FALSE(w.caixa(campo::txEfet)->isVisibleTo(&w));
    EXPECT_TRUE(w.caixa(campo::txFator)->isEnabled());
    // Open: it can be closed and deleted. The bordero's window is installed here, the
    // addendum's is not; nothing to change the client with and no title entry installed yet.
    EXPECT_TRUE(w.bt_fechar->isEnabled());
    EXPECT_TRUE(w.bt_exclui->isEnabled());
    for (QPushButton* b : {w.bt_tit, w.bt_modificar, w.Command1})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.cmdDocto->isEnabled());
    EXPECT_TRUE(w.cmdnot->isEnabled());
    EXPECT_TRUE(w.mnubdr->isEnabled());
    EXPECT_FALSE(w.mnuAditivo->isEnabled());
    // The window was loaded before this target existed. The load that follows finds it, and the
    // button becomes enabled.
    RegistroAlvos::registrarJanela("frm_mod_op_clie", [] { return &Janelas::obter<ModificaClienteFalso>(); });
    w.CarregaPlanilha(id);
    EXPECT_TRUE(w.bt_modificar->isEnabled());
}

TEST_F(FrmResopTest, FechadaMostraAvisoEOsValoresGuardados) {
    frm_resop& w = carrega(operacao(1));
    EXPECT_TRUE(w.lbFechada->isVisibleTo(&w));
    EXPECT_EQ(w.lbFechada->text(), "Esta operação está fechada!");
    EXPECT_FALSE(w.resumo().aberta());
    EXPECT_FALSE(w.bt_fechar->isEnabled());
    EXPECT_TRUE(w.bt_exclui->isEnabled());
    // The stored 9500.25, which the titles' total of 10000 does not give: a closed operation is
    // read, not calculated.
    EXPECT_EQ(w.caixa(campo::txtotal_faturado)->text(), "R$ 9.500,25");
    EXPECT_EQ(w.caixa(campo::tx_liquido)->text(), "R$ 9.500,25");
    mostra(w);
    // Showing a closed operation must not price it, or new figures would replace those it was
    // closed with.
    EXPECT_EQ(w.precificacoes(), 0);
}

TEST_F(FrmResopTest, FundoDesabilitaDataBase) {
    // Set before the load, because the load decides which boxes are enabled.
    Recebiveis = true;
    frm_resop& w = carrega(operacao(0));
    EXPECT_FALSE(w.caixa(campo::txData_2)->isEnabled());
}

TEST_F(FrmResopTest, PrecificaAoMostrarENaoACadaPintura) {
    frm_resop& w = carrega(operacao(0));
    mostra(w);
    EXPECT_EQ(w.precificacoes(), 1);
    // repaint() paints at once, whereas several update() calls could be merged into one. The
    // events served afterwards would run any pricing that the painting had scheduled.
    for (int i = 0; i < 3; ++i) w.repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.precificacaoAgendada());
    EXPECT_EQ(w.precificacoes(), 1);
    // Hidden and shown again (uncovered): once more.
    w.hide();
    mostra(w);
    EXPECT_EQ(w.precificacoes(), 2);
    // F5 prices within the key press, so the count is read without waiting.
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(w.precificacoes(), 3);
}

TEST_F(FrmResopTest, CamposDeDespesaAoEntrarESair) {
    frm_resop& w = carrega(operacao(0));
    mostra(w);
    QLineEdit* check = w.caixa(campo::txdesp_check);
    QLineEdit* outras = w.caixa(campo::txdesp_outras);
    QLineEdit* fator = w.caixa(campo::txFator);

    check->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(check->text(), "0");  // the money text of zero as a plain number
    check->selectAll();
    QTest::keyClicks(check, "12,5");
    // Read after the typing, so that the difference below is due to leaving the box alone.
    const int antes = w.precificacoes();
    fator->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(check->text(), "R$ 12,50");
    EXPECT_EQ(w.precificacoes(), antes + 1);
    // The 10 of expenses already on the worksheet plus the 12,50 just entered.
    EXPECT_EQ(w.caixa(campo::txDespesas)->text(), "R$ 22,50");

    // Back in: the plain number, all selected.
    check->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(check->text(), "12,5");
    EXPECT_EQ(check->selectedText(), "12,5");

    // An emptied box is neither formatted nor priced.
    outras->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    outras->selectAll();
    QTest::keyClick(outras, Qt::Key_Backspace);
    // Read with the emptied box still in focus. Leaving it must add nothing, so the single pricing
    // found below belongs to the factor, left afterwards.
    const int vazio = w.precificacoes();
    fator->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(outras->text(), QString());
    // Leaving a price field prices: the factor just left.
    check->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.precificacoes(), vazio + 1);

    // Amount keys only: the point and letters are swallowed.
    fator->setFocus(Qt::TabFocusReason);
    fator->clear();
    QTest::keyClicks(fator, "2a.5,-1");
    // The filter looks at each key by itself: from 2a.5,-1 it drops the letter and the point. It
    // does not judge the whole, so a minus after the comma stays.
    EXPECT_EQ(fator->text(), "25,-1");
}

TEST_F(FrmResopTest, EscEsconderEDescarrega) {
    frm_resop& w = carrega(operacao(0));
    mostra(w);
    QTest::keyClick(w.caixa(campo::txFator), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // The window is hidden at once but unloaded with the deferred deletions, which need this call.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
}

TEST_F(FrmResopTest, EscNoMenuDocumentacaoFechaSoOMenu) {
    frm_resop& w = carrega(operacao(0));
    mostra(w);
    // popup() returns at once, unlike exec(), so the test can go on and send the key to the open
    // menu.
    w.mnudocto->popup(w.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.mnudocto->isVisible(); }));
    QTest::keyClick(w.mnudocto, Qt::Key_Escape);
    // Gives a wrongly closed window the chance to be unloaded, so that finding it loaded below
    // means something.
    processa();
    EXPECT_FALSE(w.mnudocto->isVisible());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(Janelas::carregada<frm_resop>());
    // Esc in the window itself still closes it.
    QTest::keyClick(w.caixa(campo::txFator), Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(FrmResopTest, CaixasMostramOInicioDoTextoEGuardamOTextoInteiro) {
    const qint64 id = 410;
    // Uneven values and terms make for long figures: weighted by value, 30, 47 and 61 days average
    // 368000 / 7000 = 52,5714..., a fraction that does not end.
    operacaoComPlanilha(id, 0, "fator, F_float, adval_px, desp_doc, despesas, af", {3, 0, 0.5, 10, 10, 0});
    titulo(id, baseOperacao().addDays(30), 1000);
    titulo(id, baseOperacao().addDays(47), 2000);
    titulo(id, baseOperacao().addDays(61), 4000);
    frm_resop& w = carrega(id);
    mostra(w);
    QLineEdit* prazo = w.caixa(campo::txPrazo);
    // The whole figure, longer than the box can show.
    EXPECT_EQ(prazo->text(), w.resumo().modelo().texto(campo::txPrazo));
    // A condition for the rest: if the text fitted its box, the cursor position would make no
    // visible difference. Qt leaves the cursor at the end after setText(), which would show the
    // tail of a long figure.
    ASSERT_GT(prazo->fontMetrics().horizontalAdvance(prazo->text()), prazo->contentsRect().width())
        << prazo->text().toStdString();
    // Shown from its start, as every box the program fills and the user is not typing in.
    for (const QString& c : {campo::txPrazo, campo::txfm, campo::txpmc, campo::tx_liquido, campo::txDes})
        EXPECT_EQ(w.caixa(c)->cursorPosition(), 0) << c.toStdString();
    // Priced again (F5): still from the start.
    QTest::keyClick(&w, Qt::Key_F5);
    EXPECT_EQ(prazo->cursorPosition(), 0);
    // What the user types stays where it is typed.
    QLineEdit* fator = w.caixa(campo::txFator);
    fator->setFocus(Qt::TabFocusReason);
    fator->clear();
    QTest::keyClicks(fator, "2,75");
    EXPECT_EQ(fator->text(), "2,75");
    // Four characters typed, cursor after the fourth. If the program sent the cursor back to the
    // start between keys, the digits would come out in another order.
    EXPECT_EQ(fator->cursorPosition(), 4);
}

TEST_F(FrmResopTest, ValorColadoSoEntraSeAsTeclasODeixariam) {
    frm_resop& w = carrega(operacao(0));
    mostra(w);
    QLineEdit* fator = w.caixa(campo::txFator);
    // A pasted text enters whole or not at all. From 2.5% nothing stays, whereas filtering it key
    // by key would leave 25, ten times the amount. The money text with its thousands point is
    // accepted, though the point key alone is swallowed.
    const struct {
        const char* colado;
        const char* fica;
    } casos[] = {
        {"tres por cento", ""},
        {"2.5%", ""},
        {"2,5", "2,5"},
        {"R$ 1.234,56", "R$ 1.234,56"},
    };
    for (const auto& c : casos) {
        fator->setFocus(Qt::TabFocusReason);
        fator->clear();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.colado));
        fator->paste();  // what Ctrl+V and the box's menu do
        EXPECT_EQ(fator->text(), QString::fromUtf8(c.fica)) << c.colado;
        // Dropped text goes through the same rule.
        fator->clear();
        // insert() reaches the box without the clipboard, so the rule must sit in the box itself
        // and not in the handling of Ctrl+V.
        fator->insert(QString::fromUtf8(c.colado));
        EXPECT_EQ(fator->text(), QString::fromUtf8(c.fica)) << c.colado;
    }
}

TEST_F(FrmResopTest, ModificarDadosPedeSenhaDoSupervisor) {
    RegistroAlvos::registrarJanela("frm_mod_op_clie", [] { return &Janelas::obter<ModificaClienteFalso>(); });
    // The global holds the hash of the password, so the text typed at the prompt has to be hashed
    // before it can match.
    SenhaSuperv = HashSenha("segredo");
    // The password is asked for open and closed operations alike.
    for (const int situacao : {0, 1}) {
        SCOPED_TRACE(situacao);
        Janelas::descarregarTodas();
        db::executar(strConn(), "DELETE FROM operacao");
        frm_resop& w = carrega(operacao(situacao));
        prompter_.mensagens.clear();
        prompter_.entradas.enqueue(QStringLiteral("errada"));
        w.bt_modificar->click();
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, "Senha incorreta, tente novamente");
        EXPECT_FALSE(Janelas::carregada<ModificaClienteFalso>());

        prompter_.entradas.enqueue(QStringLiteral("segredo"));
        w.bt_modificar->click();
        ASSERT_TRUE(Janelas::carregada<ModificaClienteFalso>());
        ModificaClienteFalso& m = Janelas::obter<ModificaClienteFalso>();
        EXPECT_TRUE(m.isVisible());
        // The window that changes the client gets the operation's id in its tag, as text.
        EXPECT_EQ(m.property("tag").toString(), "400");
    }
}

TEST_F(FrmResopTest, ReaberturaComCtrlA) {
    const qint64 id = operacao(1);
    frm_resop& w = carrega(id);
    mostra(w);
    // The key goes to a line edit, where Ctrl+A normally selects all the text, so this also checks
    // that the window gets it first.
    auto ctrlA = [&](Qt::KeyboardModifiers mods) { QTest::keyClick(w.caixa(campo::txFator), Qt::Key_A, mods); };
    auto situacao = [&] { return valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(); };

    // Ctrl must be held alone: with Shift added, or with Alt in its place, nothing is asked. The
    // explicit type gives both items of the list the same type, which the loop needs.
    for (const auto mods : {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::AltModifier)}) {
        ctrlA(mods);
        EXPECT_TRUE(prompter_.mensagens.isEmpty());
    }
    prompter_.respostas.enqueue(Resposta::No);
    ctrlA(Qt::ControlModifier);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Reabir Operação?");
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Reabrir");
    EXPECT_EQ(situacao(), 1);

    // The titles refuse the change: the operation's goes back with it.
    {
        // While this object lives, the database refuses updates of digitacao. The block ends its
        // life, so the next attempt can succeed.
        Recusa recusa(strConn(), "digitacao", "UPDATE");
        prompter_.respostas.enqueue(Resposta::Yes);
        ctrlA(Qt::ControlModifier);
    }
    // The messages add up over the test: the question answered No, the question answered Yes, and
    // the error.
    ASSERT_EQ(prompter_.mensagens.size(), 3);
    EXPECT_TRUE(prompter_.mensagens[2].texto.contains("digitacao recusada"));
    EXPECT_EQ(situacao(), 1);
    // The note on the reopening is written with the change of status, so a NULL here shows that
    // the operation's own update was undone when the titles' update failed.
    EXPECT_TRUE(valor("SELECT observa FROM operacao WHERE operacao_id = ?", {id}).isNull());
    EXPECT_FALSE(w.resumo().aberta());

    prompter_.respostas.enqueue(Resposta::Yes);
    ctrlA(Qt::ControlModifier);
    EXPECT_EQ(situacao(), 0);
    EXPECT_TRUE(w.resumo().aberta());
    EXPECT_FALSE(w.lbFechada->isVisibleTo(&w));
    EXPECT_TRUE(valor("SELECT observa FROM operacao WHERE operacao_id = ?", {id}).toString().startsWith("OP reaberta em: "));
    // Now open, it prices its titles.
    EXPECT_EQ(w.caixa(campo::txbruto)->text(), "R$ 10.000,00");
}

TEST_F(FrmResopTest, FecharPeloBotao) {
    // Each case changes the model after the window has priced, and so decides how the comparison
    // of the worksheet's net value with the calculated one turns out. Equal values go on to the
    // close, R$ 1,00 does not agree, and an empty net value stops before anything is closed.
    const struct {
        const char* nome;
        std::function<void(PlanilhaModelo&)> prepara;
        bool soFiguras;
        bool fechaJanela;
        int situacao;
        bool gravou;  // the figures in the operation row
    } casos[] = {
        // Agreeing with the worksheet: the figures the window priced.
        {"fecha", [](PlanilhaModelo& m) { m.definirTexto(campo::txplanliquido, m.texto(campo::tx_liquido)); }, false,
         true, 1, true},
        {"só as figuras", [](PlanilhaModelo& m) { m.definirTexto(campo::txplanliquido, m.texto(campo::tx_liquido)); },
         true, true, 0, true},
        {"não confere", [](PlanilhaModelo& m) { m.definirTexto(campo::txplanliquido, "R$ 1,00"); }, false, true, 0,
         false},
        {"sem operação", [](PlanilhaModelo& m) { m.definirTexto(campo::tx_liquido, ""); }, false, false, 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Janelas::descarregarTodas();
        processa();
        // Every case uses operation 400 again, so its rows, its titles and its cash entries from
        // the previous case must go first.
        for (const char* t : {"operacao", "digitacao", "entradas"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const qint64 id = operacao(0);
        frm_resop& w = carrega(id);
        mostra(w);
        c.prepara(w.resumo().modelo());
        // Read before the click, because afterwards the window may be gone, and this is the figure
        // that the row should hold.
        const QString liquido = w.caixa(campo::tx_liquido)->text();
        // With this set the figures are written but the operation stays open: the second case ends
        // with a net value in the row and situacao 0.
        w.resumo().GravarSemFechar = c.soFiguras;
        const int antes = w.precificacoes();
        // Ok answers the recalculation notice and Yes the question whether to close. Cases that
        // stop earlier leave answers over, so the queue is emptied at the end of each pass.
        prompter_.respostas.enqueue(Resposta::Ok);
        prompter_.respostas.enqueue(Resposta::Yes);
        w.bt_fechar->click();
        EXPECT_EQ(w.isVisible(), !c.fechaJanela);
        // Only a close that got past the first comparison priced again, through the window.
        EXPECT_EQ(w.precificacoes(), antes + (c.gravou ? 1 : 0));
        // The window and its counter are read above this line because the deferred deletions may
        // destroy w here.
        processa();
        EXPECT_EQ(Janelas::carregada<frm_resop>(), !c.fechaJanela);
        EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(), c.situacao);
        const QVariant gravado = valor("SELECT liquido FROM operacao WHERE operacao_id = ?", {id});
        EXPECT_EQ(!gravado.isNull(), c.gravou);
        if (c.gravou) {
            EXPECT_DOUBLE_EQ(gravado.toDouble(), figura(liquido));
        }
        // The cash entry belongs to a real close; writing the figures alone books nothing.
        EXPECT_EQ(conta("entradas"), c.situacao == 1 ? 1 : 0);
        prompter_.respostas.clear();
    }
}

// "Fechar" with adjustments the client's balance no longer holds: asked first; and a
// balance changed by another workstation meanwhile refuses, the window staying.
TEST_F(FrmResopTest, FecharConfereOSaldoDeAcertosDoCliente) {
    // In the first case the balance of 0 differs from the 150 of the operation, so the user is
    // asked and says No. In the second, 150 equals 150 and nothing is asked at first, but the
    // balance grows to 160 before the close is written, and the close is refused.
    const struct {
        const char* nome;
        double saldo;                // the client's balance before the close
        QList<Resposta> respostas;   // after the recalculation notice
        bool outraEstacao;           // another adjustment booked while "Deseja fechar" is shown
        const char* ultima;          // the last message
        bool fechaJanela;
    } casos[] = {
        {"saldo diferente, respondeu Não", 0, {Resposta::Yes, Resposta::No}, false,
         "O saldo de acertos do cliente é R$ 0,00 e a operação acerta R$ 150,00. Deseja fechar assim mesmo?", true},
        {"saldo mudou noutra estação", 150, {Resposta::Yes}, true,
         "O saldo de acertos do cliente mudou. Recalcule a operação.", false},
    };
    EstacaoTeste outra;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Janelas::descarregarTodas();
        processa();
        for (const char* t : {"operacao", "digitacao", "entradas", "caixa_nova", "acertos"})
            db::executar(strConn(), QStringLiteral("DELETE FROM ") + QLatin1String(t));
        if (c.saldo != 0)
            db::executar(strConn(), "INSERT INTO acertos (cli_id, historico_id, valor) VALUES (?, 1, ?)",
                         {kClienteBeta, c.saldo});
        const qint64 id = operacao(0);
        frm_resop& w = carrega(id);
        mostra(w);
        w.resumo().modelo().definirTexto(campo::txSubtot_reemb, "R$ 150,00");
        // Prices again with the adjustment included. The worksheet's net value is then set to the
        // new result, so that the first comparison agrees and the close gets as far as the
        // client's balance.
        w.CalculaPlanilha();
        w.resumo().modelo().definirTexto(campo::txplanliquido, w.caixa(campo::tx_liquido)->text());
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::Ok);
        for (Resposta r : c.respostas) prompter_.respostas.enqueue(r);
        if (c.outraEstacao) {
            // The prompter runs this action when the closing question comes up, before it answers.
            // The other station's entry thus falls between the first look at the balance and the
            // writing.
            prompter_.quando = QString::fromUtf8("Deseja fechar esta operação?");
            prompter_.antes = [&outra] {
                outra.executa([] {
                    db::executar(strConn(), "INSERT INTO acertos (cli_id, historico_id, valor) VALUES (?, 1, 10)",
                                 {kClienteBeta});
                });
            };
        }
        w.bt_fechar->click();
        processa();
        // last() must not be called on an empty list, so the test stops here if nothing was shown.
        ASSERT_FALSE(prompter_.mensagens.isEmpty());
        EXPECT_EQ(prompter_.mensagens.last().texto, QString::fromUtf8(c.ultima));
        EXPECT_EQ(Janelas::carregada<frm_resop>(), !c.fechaJanela);
        EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(), 0);
        EXPECT_EQ(conta("entradas") + conta("caixa_nova"), 0);
        // Neither case books an adjustment of its own: the sum stays 0 in the first, where SUM
        // gives NULL and reads as 0, and is 150 + 10 in the second.
        EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM acertos").toDouble(), c.saldo + (c.outraEstacao ? 10 : 0));
        prompter_.respostas.clear();
    }
}

// Ctrl+A on a window loaded before another workstation reopened the operation: said
// so, nothing booked back twice, and the window shows it open.
TEST_F(FrmResopTest, ReabrirDeJanelaVelha) {
    const qint64 id = operacao(1);
    // Books what closing the operation would have posted, so that the reopening has an entry to
    // reverse.
    LancaNoCaixa(1, id, Moeda::deDouble(9500.25), baseOperacao(), QString());
    frm_resop& w = carrega(id);
    mostra(w);
    // A condition for the test: the window must still believe the operation closed when the key is
    // pressed.
    ASSERT_FALSE(w.resumo().aberta());
    EstacaoTeste outra;
    outra.executa([id] { ASSERT_TRUE(ReabreOperacao(strConn(), id, QDate(2026, 3, 9))); });
    // One entry from the close and one that reverses it. The same count after Ctrl+A shows that
    // the stale window reversed nothing again.
    ASSERT_EQ(conta("entradas"), 2);

    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(w.caixa(campo::txFator), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, QString::fromUtf8("Esta operação não está fechada!"));
    EXPECT_EQ(prompter_.mensagens[1].titulo, QString::fromUtf8("Atenção"));
    EXPECT_EQ(conta("entradas"), 2);
    // The 9500.25 and its reversal cancel out; a second reversal would leave -9500.25.
    EXPECT_DOUBLE_EQ(valor("SELECT SUM(valor) FROM caixa_nova WHERE operacao_id = ?", {id}).toDouble(), 0);
    EXPECT_TRUE(w.resumo().aberta());
    EXPECT_FALSE(w.lbFechada->isVisibleTo(&w));
}

// Ctrl+A on an operation paid on another workstation: reopened, and the payment named
// once it has been written; the payment stays with the operation.
TEST_F(FrmResopTest, ReabrirNomeiaOsPagamentos) {
    const qint64 id = operacao(1);
    LancaNoCaixa(1, id, Moeda::deDouble(9500.25), baseOperacao(), QString());
    frm_resop& w = carrega(id);
    mostra(w);
    EstacaoTeste outra;
    // The payment is booked after the window was loaded, so it can be named just by reading the
    // database at the time of reopening. The number and the payee end in a blank that the message
    // leaves out.
    outra.executa([id] {
        db::executar(strConn(),
                     "INSERT INTO creditos (historico_id, data_de, valor, conta_id, favorecido, numero_doc, "
                     "operacao_id) VALUES (20, '2026-03-03', 9500.25, 2, 'COMERCIAL ALFA LTDA ', '812 ', ?)",
                     {id});
        db::executar(strConn(),
                     "INSERT INTO entradas (historico_id, operacao_id, valor, conta_id, data_lanc) VALUES "
                     "(20, ?, 9500.25, 2, '2026-03-03')",
                     {id});
        // LAST_INSERT_ID() is the id of the entradas row inserted just before on the same
        // connection, so no other insert may come between the two.
        db::executar(strConn(),
                     "INSERT INTO caixa_nova (entrada_id, credito_id, operacao_id, valor, conta_id, data_lanc) "
                     "VALUES (LAST_INSERT_ID(), (SELECT MAX(credito_id) FROM creditos), ?, -9500.25, 2, '2026-03-03')",
                     {id});
    });
    prompter_.respostas.enqueue(Resposta::Yes);
    QTest::keyClick(w.caixa(campo::txFator), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto,
              QString::fromUtf8("A operação foi reaberta. Estes pagamentos já feitos continuam ligados a ela:\n"
                                "Nº 812 de 03/03/2026, R$ 9.500,25, COMERCIAL ALFA LTDA"));
    EXPECT_EQ(prompter_.mensagens[1].titulo, QString::fromUtf8("Reabrir"));
    EXPECT_EQ(valor("SELECT situacao FROM operacao WHERE operacao_id = ?", {id}).toInt(), 0);
    // Reopening keeps the payment tied to the operation instead of deleting or releasing it.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM creditos WHERE operacao_id = ?", {id}).toInt(), 1);
    EXPECT_TRUE(w.resumo().aberta());
}

TEST_F(FrmResopTest, ExcluirPeloBotao) {
    QList<qint64> abertos;
    // Takes the place of the client's record window and notes each id it is asked to open.
    RegistroAlvos::registrar("CarregaFichaCliente",
                             [&](const QVariantList& a) { abertos << a.value(0).toLongLong(); });
    SenhaSuperv = HashSenha("segredo");
    const qint64 id = operacao(1);
    LancaNoCaixa(1, id, Moeda::deDouble(9500.25), baseOperacao(), QString());  // what its close posted
    frm_resop& w = carrega(id);
    mostra(w);

    prompter_.entradas.enqueue(QStringLiteral("errada"));
    w.bt_exclui->click();
    EXPECT_TRUE(w.isVisible());
    // A wrong password ends the deletion before any question, and the operation is still there.
    EXPECT_EQ(conta("operacao"), 1);

    prompter_.entradas.enqueue(QStringLiteral("segredo"));
    prompter_.respostas.enqueue(Resposta::Yes);
    w.bt_exclui->click();
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_resop>());
    EXPECT_EQ(conta("operacao"), 0);
    EXPECT_EQ(conta("digitacao"), 0);
    // The closed operation's net value booked back.
    EXPECT_DOUBLE_EQ(valor("SELECT valor FROM entradas WHERE historico_id = 28").toDouble(), -9500.25);
    // After the deletion the client's record is opened once, with the client of the operation just
    // deleted.
    EXPECT_EQ(abertos, QList<qint64>{kClienteBeta});
}

TEST_F(FrmResopTest, DigitacaoDeTitulos) {
    // Stays 0 until the title entry target is called, so it tells a refusal from an opening.
    qint64 aberta = 0;
    RegistroAlvos::registrar("frm_tit_digitacao.CarregaPlanilha",
                             [&](const QVariantList& a) { aberta = a.value(0).toLongLong(); });
    frm_resop& w = carrega(operacao(1));
    mostra(w);
    // The method is called directly, and it refuses the closed operation by itself, without
    // relying on a disabled button.
    w.DigitacaoTitulos();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Não se pode digitar uma operação já fechada");
    EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Critico);
    EXPECT_EQ(prompter_.mensagens[0].titulo, "Atenção");
    EXPECT_EQ(aberta, 0);
    EXPECT_TRUE(w.isVisible());

    db::executar(strConn(), "DELETE FROM operacao");
    // The window already loaded takes the second operation, so the refusal above must leave
    // nothing behind that would block this one.
    w.CarregaPlanilha(operacao(0, 401));
    w.DigitacaoTitulos();
    EXPECT_EQ(aberta, 401);
    // The summary hides once title entry has taken over the operation.
    EXPECT_FALSE(w.isVisible());
    // With title entry installed the button is there for open and closed operations alike.
    EXPECT_TRUE(w.bt_tit->isEnabled());
}

TEST_F(FrmResopTest, OperacaoInexistente) {
    // No target is involved: obter() creates the window here, so the number label has never been
    // filled.
    frm_resop& w = Janelas::obter<frm_resop>();
    w.CarregaPlanilha(999);
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Operação não encontrada ou excluída!");
    // The failed load must not leave the number 999 on display as if that operation were open.
    EXPECT_EQ(w.lboperacao_id->text(), QString());
}

}  // namespace

#include "frm_resop_test.moc"
