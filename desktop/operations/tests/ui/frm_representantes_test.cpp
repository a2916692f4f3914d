// The representatives register and its edit window: the list in name order, the two
// messages of "Incluir", an add with empty optional boxes and a quote, the double-click,
// saving, the three questions of the deletion, rows gone meanwhile, and the reload when
// the register becomes active.
#include "frm_representantes.h"

#include "../gerenciador_teste.h"
#include "alvos.h"
#include "comportamento_janelas.h"
#include "frm_representantes_atualiza.h"
#include "grade_textos.h"
#include "instala_gerenciador_operacoes.h"
#include "janelas.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Each test gets the database from GerenciadorBanco and a fresh set of windows. The windows and
// their targets are reached through static calls and outlive a test object, so both ends of a test
// clear them. prompter_ plays the user at the message boxes: a test queues answers in respostas
// and reads what was shown in mensagens.
class FrmRepresentantesTest : public GerenciadorBanco {
protected:
    void SetUp() override {
        GerenciadorBanco::SetUp();
        // An ASSERT that fails in the base set-up returns from that function alone, so without
        // this check the windows would be installed over a database that is not ready.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        // Cleared before the installation, not after it: abre() looks the window up among the
        // targets that the installation registers.
        RegistroAlvos::limpar();
        InstalaGerenciadorOperacoes();
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        // Runs the pending deletions of the unloaded windows while the database is still there,
        // before the base class tears it down.
        processa();
        RegistroAlvos::limpar();
        GerenciadorBanco::TearDown();
    }
    // Qt does not carry out deleteLater() in a plain processEvents() called outside an event loop,
    // so the deferred deletions are sent by hand. The second pass serves whatever the destructors
    // posted.
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Takes the window from its registered name, so the registration is tested too. It waits until
    // the window is active because the keys and the reload on activation depend on that. EXPECT is
    // used since an ASSERT cannot stand in a function that returns a value.
    static frm_representantes& abre() {
        auto* w = qobject_cast<frm_representantes*>(RegistroAlvos::janela("frm_representantes"));
        EXPECT_NE(w, nullptr);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        return *w;
    }
    // Reads column 0 from the top row down, so comparing the result checks the order as well as
    // the names.
    static QStringList nomes(const frm_representantes& w) {
        QStringList r;
        for (int i = 0; i < w.grade().linhas(); ++i) r << w.grade().texto(i, 0);
        return r;
    }
    static int repsNoBanco() { return db::escalar(strConn(), "SELECT COUNT(*) FROM representante").toInt(); }

    PrompterRoteiro prompter_;
};

TEST_F(FrmRepresentantesTest, ListaEmOrdemDeNome) {
    frm_representantes& w = abre();
    EXPECT_EQ(w.windowTitle(), "Cadastro de Representante");
    ASSERT_EQ(w.grade().colunas(), 12);
    EXPECT_EQ(w.grade().cabecalho(10), "% Desagio");
    EXPECT_EQ(nomes(w), (QStringList{"ANA", "CARLOS"}));
    // Ties the row to its record: row 1, the second name, must carry the key of CARLOS, since the
    // edit window is opened by that key.
    EXPECT_EQ(w.grade().chave(1), repCarlos);
    EXPECT_EQ(w.grade().texto(1, 3), "123");
    EXPECT_EQ(w.txnome->maxLength(), 60);
    EXPECT_EQ(w.txcpf->maxLength(), 20);
    EXPECT_EQ(w.txobservacoes->maxLength(), 15);
}

TEST_F(FrmRepresentantesTest, IncluirPedeNomeEDepoisCpf) {
    frm_representantes& w = abre();
    struct Caso {
        const char* nome;
        const char* cpf;
        QString mensagem;
    } casos[] = {
        {"", "", "Digite o nome do representante"},
        {"", "123", "Digite o nome do representante"},
        {"BRUNO", "", "Digite o CPF"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The prompter keeps every message it has shown, so the list is emptied for each case and
        // the size of 1 below counts this click alone.
        prompter_.mensagens.clear();
        w.txnome->setText(c.nome);
        w.txcpf->setText(c.cpf);
        // A mark in a box that neither check looks at: if a refused add emptied the boxes, this X
        // would be gone.
        w.txcidade->setText("X");
        QTest::mouseClick(w.cmdInclui, Qt::LeftButton);
        ASSERT_EQ(prompter_.mensagens.size(), 1);
        EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem);
        EXPECT_EQ(prompter_.mensagens[0].titulo, "AVISO");
        EXPECT_EQ(repsNoBanco(), 2);
        // A refused add keeps the boxes.
        EXPECT_EQ(w.txcidade->text(), "X");
    }
    // Blanks count as filled.
    w.txnome->setText(" ");
    w.txcpf->setText("9");
    w.txcidade->clear();
    prompter_.mensagens.clear();
    // A name of one blank and the CPF 9 pass both checks, so the count goes from the 2 rows of the
    // fixture to 3.
    w.cmdInclui_Click();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(repsNoBanco(), 3);
}

TEST_F(FrmRepresentantesTest, IncluiComAspasEBoxesVaziosEEsvaziaAsCaixas) {
    frm_representantes& w = abre();
    w.txnome->setText("BRUNO D'ÁVILA");
    w.txcpf->setFocus();
    // Typed key by key because setText() would go past the key filter. From 12a3.4 the letter and
    // the point are dropped, which leaves 1234.
    QTest::keyClicks(w.txcpf, "12a3.4");
    EXPECT_EQ(w.txcpf->text(), "1234");
    w.txcep->setText("01310100");
    w.txpx_desagio->setText("2,5");
    w.cmdInclui_Click();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(nomes(w), (QStringList{"ANA", "BRUNO D'ÁVILA", "CARLOS"}));
    EXPECT_EQ(w.grade().texto(1, 9), "01310100");
    EXPECT_EQ(w.grade().texto(1, 10), "2,5");
    // The comparison with '' is not true for NULL, so a count of 1 proves that the boxes left
    // empty were stored as empty strings. The name goes as a parameter, which keeps its quote out
    // of the SQL text.
    EXPECT_EQ(db::escalar(strConn(), "SELECT COUNT(*) FROM representante WHERE nome = ? AND telefone = '' AND rg = '' "
                                     "AND observacoes = '' AND cpf = '1234'",
                          {QString("BRUNO D'ÁVILA")})
                  .toInt(),
              1);
    // Goes through all line edits found in the window instead of a list of names, so a box added
    // later is checked as well.
    for (QLineEdit* e : w.findChildren<QLineEdit*>()) EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
}

TEST_F(FrmRepresentantesTest, DuploCliqueAbreEdicaoESalvar) {
    frm_representantes& w = abre();
    const QRect r = w.vg1->visualRect(w.vg1->model()->index(1, 0));
    // The view reports a double-click just for the index it last saw pressed, hence the single
    // click first. Both go to the viewport, whose coordinates visualRect() uses.
    QTest::mouseClick(w.vg1->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.vg1->viewport(), Qt::LeftButton, {}, r.center());
    // Asked before obter(), which creates the window when none is loaded and would hide a
    // double-click that opened nothing.
    ASSERT_TRUE(Janelas::carregada<frm_representantes_atualiza>());
    frm_representantes_atualiza& e = Janelas::obter<frm_representantes_atualiza>();
    EXPECT_TRUE(e.isVisible());
    EXPECT_FALSE(e.isModal());
    EXPECT_EQ(e.windowTitle(), "Atualizar dados de Representante");
    EXPECT_EQ(e.tag(), repCarlos);
    EXPECT_EQ(e.property("Tag").toString(), QString::number(repCarlos));
    EXPECT_EQ(e.txnome->text(), "CARLOS");
    EXPECT_EQ(e.txcpf->text(), "123");
    e.txnome->setText("CARLOS O'NEIL");
    e.txcidade->setText("SANTOS");
    QTest::mouseClick(e.cmdAtualiza, Qt::LeftButton);
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(db::escalar(strConn(), "SELECT nome FROM representante WHERE rep_id = ?", {repCarlos}).toString(),
              "CARLOS O'NEIL");
    // The register shows it when it is active again.
    e.activateWindow();
    // The edit window must really be the active one first; otherwise activating the register below
    // would be no change and would bring no reload.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&e));
    // Saving does not touch the list: the old name stays until the register is activated.
    EXPECT_EQ(nomes(w), (QStringList{"ANA", "CARLOS"}));
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(nomes(w), (QStringList{"ANA", "CARLOS O'NEIL"}));

    // Gone at another workstation meanwhile.
    db::executar(strConn(), "DELETE FROM representante WHERE rep_id = ?", {repCarlos});
    // The row is gone, so this save finds nothing to change. The earlier save gave no message,
    // which makes this the first one, and the window stays open with what was typed.
    e.AtualizaRep();
    ASSERT_EQ(prompter_.mensagens.size(), 1);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Representante não encontrado.");
    EXPECT_TRUE(e.isVisible());
}

TEST_F(FrmRepresentantesTest, ApagarSoComTresSins) {
    frm_representantes& w = abre();
    w.abreLinha(0);  // ANA
    frm_representantes_atualiza& e = Janelas::obter<frm_representantes_atualiza>();
    // Each question appears after a Yes to the one before it, so two Yes and a No bring up all
    // three and still delete nothing.
    for (Resposta r : {Resposta::Yes, Resposta::Yes, Resposta::No}) prompter_.respostas.enqueue(r);
    QTest::mouseClick(e.Command1, Qt::LeftButton);
    ASSERT_EQ(prompter_.mensagens.size(), 3);
    EXPECT_EQ(prompter_.mensagens[0].texto, "Deseja deletar esse representante?");
    EXPECT_EQ(prompter_.mensagens[1].texto, "Deseja realmente deletar esse representante?");
    EXPECT_EQ(prompter_.mensagens[2].texto,
              "Uma vez deletado, não há volta. Está certo de que quer deletar o representante?");
    for (const MensagemMostrada& m : prompter_.mensagens) {
        EXPECT_EQ(m.titulo, "Delete");
        EXPECT_EQ(m.botoes, Botoes::YesNo);
        EXPECT_EQ(m.icone, Icone::Nenhum);
    }
    EXPECT_EQ(repsNoBanco(), 2);
    EXPECT_FALSE(e.isVisible());
    // The window hides at once but is unloaded with the deferred deletions. From here on the
    // reference e is dead, and the second round fetches its own, e2.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_representantes_atualiza>());

    w.abreLinha(0);
    frm_representantes_atualiza& e2 = Janelas::obter<frm_representantes_atualiza>();
    prompter_.mensagens.clear();
    for (int i = 0; i < 3; ++i) prompter_.respostas.enqueue(Resposta::Yes);
    e2.Command1_Click();
    EXPECT_EQ(prompter_.mensagens.size(), 3);
    EXPECT_EQ(repsNoBanco(), 1);
    processa();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_EQ(nomes(w), QStringList{"CARLOS"});
}

// A reload asked for while the list is filling (its events served every few hundred rows)
// runs once after that fill, not inside it: two fills in all, each row once, and the row
// added meanwhile listed.
TEST_F(FrmRepresentantesTest, RecargaDuranteRecargaRodaUmaVezDepois) {
    // The padded numbers, REP 0001 to REP 1200, sort by name as they do by number. With ANA and
    // CARLOS the list has 1202 rows, enough for the fill to pause on the way.
    db::executar(strConn(), "INSERT INTO representante (nome, telefone, cpf, rg, endereco, cidade, bairro, uf, cep, "
                            "celular, px_desagio, observacoes) SELECT CONCAT('REP ', LPAD(seq, 4, '0')), '', seq, '', "
                            "'', '', '', '', '', '', '', '' FROM seq_1_to_1200");
    frm_representantes& w = abre();
    const int antes = repsNoBanco();
    ASSERT_EQ(w.grade().linhas(), antes);
    // A static value shared with the other tests, so it is kept and put back as soon as the fill
    // is over, before the checks.
    const int intervalo = PausasDoPreenchimento::intervaloMs;
    PausasDoPreenchimento::intervaloMs = 0;
    int esvaziamentos = 0;
    QObject::connect(&w.grade(), &QAbstractItemModel::modelReset, &w, [&] { ++esvaziamentos; });
    int pedidos = 0, linhasNoPedido = -1;
    // A timer of zero fires the next time events are served, and that happens in a pause of the
    // fill started below. This puts the second request inside the first.
    QTimer::singleShot(0, &w, [&] {
        ++pedidos;
        linhasNoPedido = w.grade().linhas();
        db::executar(strConn(), "INSERT INTO representante (nome, telefone, cpf, rg, endereco, cidade, bairro, uf, cep, "
                                "celular, px_desagio, observacoes) VALUES ('AAA NOVO', '', '1', '', '', '', '', '', '', "
                                "'', '', '')");
        w.CarregaRepresentantes();
        // The nested call returned at once: the first fill still holds its rows.
        EXPECT_EQ(w.grade().linhas(), linhasNoPedido);
    });
    w.CarregaRepresentantes();
    PausasDoPreenchimento::intervaloMs = intervalo;
    EXPECT_EQ(pedidos, 1);
    // The request saw more than no rows and fewer than the full 1202, which proves that it arrived
    // in the middle of the fill. Without this the two emptyings below could come from two separate
    // reloads.
    EXPECT_GT(linhasNoPedido, 0);
    EXPECT_LT(linhasNoPedido, antes);
    EXPECT_EQ(esvaziamentos, 2);
    EXPECT_EQ(w.grade().linhas(), antes + 1);
    EXPECT_EQ(nomes(w).front(), "AAA NOVO");
    EXPECT_EQ(nomes(w).count("CARLOS"), 1);
}

TEST_F(FrmRepresentantesTest, EscFechaAsDuasJanelas) {
    frm_representantes& w = abre();
    w.abreLinha(1);
    frm_representantes_atualiza& e = Janelas::obter<frm_representantes_atualiza>();
    e.txnome->setFocus();
    QTest::keyClick(e.txnome, Qt::Key_Escape);
    EXPECT_FALSE(e.isVisible());
    EXPECT_EQ(db::escalar(strConn(), "SELECT nome FROM representante WHERE rep_id = ?", {repCarlos}).toString(), "CARLOS");
    QTest::keyClick(w.txnome, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_representantes>());
}

// Typed and not saved, Esc asks (No keeps the window and the text); a save that wrote
// nothing (the row deleted at another workstation) still asks; one that wrote does not.
TEST_F(FrmRepresentantesTest, EscPerguntaPeloDigitadoAteSerGravado) {
    frm_representantes& w = abre();
    // True when Esc brought up exactly one message, the discard question, and the No queued for it
    // left the window open. It empties the messages first, so earlier ones do not count.
    const auto escPergunta = [this](QWidget& janela, QLineEdit* caixa) {
        prompter_.mensagens.clear();
        prompter_.respostas.enqueue(Resposta::No);
        QTest::keyClick(caixa, Qt::Key_Escape);
        processa();
        return prompter_.mensagens.size() == 1 && prompter_.mensagens[0].texto == kPerguntaDescartar &&
               janela.isVisible();
    };

    w.abreLinha(1);
    frm_representantes_atualiza& e = Janelas::obter<frm_representantes_atualiza>();
    // End puts the cursor after the last letter, so the X gives CARLOSX. Real keys are used
    // because Qt marks a box as modified when the user types, not when setText() fills it.
    QTest::keyClick(e.txnome, Qt::Key_End);
    QTest::keyClicks(e.txnome, "X");
    EXPECT_TRUE(escPergunta(e, e.txnome));
    EXPECT_EQ(e.txnome->text(), "CARLOSX");
    db::executar(strConn(), "DELETE FROM representante WHERE rep_id = ?", {repCarlos});
    QTest::mouseClick(e.cmdAtualiza, Qt::LeftButton);
    EXPECT_TRUE(escPergunta(e, e.txnome));
    // Drops any answer still queued, so that a leftover No cannot reply to a later question.
    prompter_.respostas.clear();
    e.close();
    processa();

    QTest::keyClicks(w.txnome, "ZECA");
    QTest::keyClicks(w.txcpf, "321");
    EXPECT_TRUE(escPergunta(w, w.txnome));
    prompter_.respostas.clear();
    // The add writes the row and empties the boxes, so nothing typed is left to lose and the Esc
    // below closes without asking.
    QTest::mouseClick(w.cmdInclui, Qt::LeftButton);
    EXPECT_TRUE(nomes(w).contains("ZECA"));
    prompter_.mensagens.clear();
    QTest::keyClick(w.txnome, Qt::Key_Escape);
    processa();
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_FALSE(Janelas::carregada<frm_representantes>());
}

}  // namespace
