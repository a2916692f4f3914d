// The operation's title list window: its loader as a target, the grid, opening a title
// by double-click, deleting one with Delete, and Esc.
#include "frm_resop_tits.h"

#include "../titulos_operacao_teste.h"
#include "alvos.h"
#include "instala_titulos_operacao.h"
#include "janelas.h"
#include "senha.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

const QString kCarrega = QStringLiteral("frm_resop_tits.Carrega_tits");

class FrmResopTitsTest : public TitulosOperacaoBanco {
protected:
    void SetUp() override {
        TitulosOperacaoBanco::SetUp();
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTitulosOperacao();
        // SenhaSuperv holds a hash, so the tests type the plain word. It is shared state, which
        // TearDown clears again.
        SenhaSuperv = HashSenha("pomba");
        // The title window stands in as a plain widget that records what it is given.
        RegistroAlvos::registrar("frm_titulos.CarregaTit", [this](const QVariantList& a) {
            abertos << a.value(0).toLongLong();
            visivelAoCarregar << Janelas::obter<frm_resop_tits>().isVisible();
        });
        RegistroAlvos::registrarJanela("frm_titulos", [this] { return static_cast<QObject*>(&titulos); });
    }
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        SenhaSuperv.clear();
        TitulosOperacaoBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The load itself brings the window into being without showing it, so the window is fetched
    // afterwards.
    static frm_resop_tits& carrega(qint64 op) {
        EXPECT_TRUE(RegistroAlvos::chamar(kCarrega, {QVariant::fromValue<qlonglong>(op)}));
        auto* w = qobject_cast<frm_resop_tits*>(RegistroAlvos::janela("frm_resop_tits"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    static frm_resop_tits& mostra(qint64 op) {
        frm_resop_tits& w = carrega(op);
        w.show();
        w.activateWindow();
        // The mouse helper needs row positions, so the window must be on screen and laid out
        // before it is used.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    // QTableWidget returns null for a cell without an item, so this relies on the loader setting
    // one in every cell, the empty ones included.
    static QList<QStringList> linhas(const frm_resop_tits& w) {
        QList<QStringList> r;
        for (int i = 0; i < w.vg1->rowCount(); ++i) {
            QStringList l;
            for (int c = 0; c < w.vg1->columnCount(); ++c) l << w.vg1->item(i, c)->text();
            r << l;
        }
        return r;
    }
    static void duploClique(frm_resop_tits& w, int linha) {
        // The whole row is selected whichever cell is hit; column 1 is merely a handy target. The
        // point is in viewport coordinates, where the events are sent.
        const QPoint p = w.vg1->visualItemRect(w.vg1->item(linha, 1)).center();
        // The view takes a double-click only on the row the press landed on.
        QTest::mousePress(w.vg1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(w.vg1->viewport(), Qt::LeftButton, {}, p);
    }
    static void apaga(frm_resop_tits& w, int linha) {
        // Delete acts on the selected row, so the selection comes first.
        w.vg1->selectRow(linha);
        QTest::keyClick(w.vg1, Qt::Key_Delete);
    }

    QWidget titulos;
    QList<qint64> abertos;
    // One entry per title loaded, in step with abertos: whether the list was still on screen at
    // that moment.
    QList<bool> visivelAoCarregar;
};

TEST_F(FrmResopTitsTest, ListsTheOperationInItsColumns) {
    frm_resop_tits& w = carrega(kOpLista);
    EXPECT_EQ(w.windowTitle(), "Detalhes da Operação");
    const QStringList titulosCol = {"Nº", "Docto", "Esp", "Valor", "Venc.", "Sacado"};
    ASSERT_EQ(w.vg1->columnCount(), 6);
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(w.vg1->horizontalHeaderItem(c)->text(), titulosCol[c]) << c;
        // Each header also carries its column number counted from 1, as text: column 0 holds "1"
        // and column 5 holds "6".
        EXPECT_EQ(w.vg1->horizontalHeaderItem(c)->data(Qt::UserRole).toString(), QString::number(c + 1)) << c;
    }
    // Shares of the grid's width in twips / 15,1 (see LarguraColuna); the last one stretches.
    const double fracoes[] = {0.05, 0.18, 0.08, 0.18, 0.18};
    // For a grid 604 pixels wide, 604 * 15 / 15.1 is 600, which gives columns of 30, 108, 48, 108
    // and 108 pixels.
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(w.vg1->columnWidth(c), qRound(w.vg1->width() * 15 / 15.1 * fracoes[c])) << c;
    EXPECT_TRUE(w.vg1->horizontalHeader()->stretchLastSection());
    EXPECT_EQ(w.vg1->selectionBehavior(), QAbstractItemView::SelectRows);

    // The third title has no species, and both its number and its species cell stay empty.
    const QList<QStringList> esperadas = {
        {"1", "CH-001", "CH", "R$ 1.234,50", "05/03/2026", "MERCADO DELTA LTDA"},
        {"2", "NF-88", "OU", "R$ 0,01", "31/12/2026", "PADARIA EPSILON LTDA"},
        {"", "SEM-ESP", "", "R$ 10,00", "01/04/2026", "MERCADO DELTA LTDA"}};
    EXPECT_EQ(linhas(w), esperadas);
    const QList<qint64> ids = {kCheque, kOutros, kSemEspecie};
    // The title's id is in none of the columns; it is kept per row and must follow the same order
    // as the texts.
    for (int i = 0; i < ids.size(); ++i) EXPECT_EQ(w.tituloLinha(i), ids[i]) << i;

    // Every load replaces the list.
    carrega(kOpOutra);
    ASSERT_EQ(w.vg1->rowCount(), 1);
    EXPECT_EQ(w.tituloLinha(0), kDaOutra);
    // An operation without titles empties the list instead of leaving the former one.
    carrega(999);
    EXPECT_EQ(w.vg1->rowCount(), 0);
}

TEST_F(FrmResopTitsTest, DoubleClickAsksThenOpensTheTitle) {
    struct Caso {
        const char* nome;
        Resposta resposta;
        QList<qint64> abertos;
        bool listaVisivel;
    };
    // "No" leaves the list open and loads nothing; "Yes" hides it and loads kOutros, the title in
    // row 1.
    const QList<Caso> casos = {{"No", Resposta::No, {}, true}, {"Yes", Resposta::Yes, {kOutros}, false}};
    for (const Caso& c : casos) {
        abertos.clear();
        visivelAoCarregar.clear();
        prompter_.mensagens.clear();
        titulos.hide();
        frm_resop_tits& w = mostra(kOpLista);
        // Drops any answer still queued, so that the question gets the one of this case.
        prompter_.respostas.clear();
        prompter_.respostas.enqueue(c.resposta);
        duploClique(w, 1);
        ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
        const MensagemMostrada& m = prompter_.mensagens[0];
        EXPECT_EQ(m.texto, "Deseja carregar o titulo selecionado?");
        EXPECT_EQ(m.titulo, "Carregar Seleção?");
        EXPECT_EQ(m.botoes, Botoes::YesNo);
        EXPECT_EQ(m.icone, Icone::Pergunta);
        EXPECT_EQ(abertos, c.abertos) << c.nome;
        EXPECT_EQ(w.isVisible(), c.listaVisivel) << c.nome;
        EXPECT_EQ(titulos.isVisible(), !c.listaVisivel) << c.nome;
        // The list is hidden before the title is loaded (its modal display ends first).
        if (!c.abertos.isEmpty()) {
            EXPECT_EQ(visivelAoCarregar, QList<bool>{false});
        }
    }
}

TEST_F(FrmResopTitsTest, DeleteNeedsPasswordAndConfirmation) {
    struct Caso {
        const char* nome;
        // No value stands for a cancelled password box, as distinct from a typed text.
        std::optional<QString> senha;
        QList<Resposta> respostas;
        bool apagado;
        QStringList mensagens;
    };
    const QString pergunta = "Deseja Realmente remover o título?";
    const QString senhaErrada = "Senha incorreta, tente novamente";
    // Cancelling counts as a wrong password and gets the same message. The question is asked only
    // after the right password. The case that deletes comes last, because the others need the
    // title in the table.
    const QList<Caso> casos = {
        {"wrong password", QString("gavião"), {}, false, {senhaErrada}},
        {"cancelled password", std::nullopt, {}, false, {senhaErrada}},
        {"answered No", QString("pomba"), {Resposta::No}, false, {pergunta}},
        {"answered Yes", QString("pomba"), {Resposta::Yes}, true, {pergunta}},
    };
    for (const Caso& c : casos) {
        prompter_.mensagens.clear();
        prompter_.perguntasEntrada.clear();
        prompter_.entradas.clear();
        prompter_.entradas.enqueue(c.senha);
        prompter_.respostas.clear();
        for (Resposta r : c.respostas) prompter_.respostas.enqueue(r);
        frm_resop_tits& w = mostra(kOpLista);
        apaga(w, 0);
        // One request per key press: a wrong password does not lead to a second one.
        EXPECT_EQ(prompter_.perguntasEntrada.size(), 1) << c.nome;
        QStringList vistas;
        for (const MensagemMostrada& m : prompter_.mensagens) vistas << m.texto;
        EXPECT_EQ(vistas, c.mensagens) << c.nome;
        EXPECT_EQ(contaTitulos(kCheque), c.apagado ? 0 : 1) << c.nome;
        if (vistas.value(0) == pergunta) {
            EXPECT_EQ(prompter_.mensagens[0].titulo, "Remover Título");
            EXPECT_EQ(prompter_.mensagens[0].botoes, Botoes::YesNo);
            EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Pergunta);
        }
    }
    // Only that title went; its row stays on screen and still opens the deleted id.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM digitacao").toLongLong(), 6);
    // The window of the last round is still loaded and is fetched without loading the list again,
    // which would have dropped the deleted row.
    frm_resop_tits& w = Janelas::obter<frm_resop_tits>();
    ASSERT_EQ(w.vg1->rowCount(), 3);
    EXPECT_EQ(w.vg1->item(0, 1)->text(), "CH-001");
    prompter_.respostas.enqueue(Resposta::Yes);
    duploClique(w, 0);
    EXPECT_EQ(abertos, QList<qint64>{kCheque});
}

// The list was loaded while the title was open; another workstation closed its operation.
TEST_F(FrmResopTitsTest, TitleClosedSinceTheListLoadedIsNotRemoved) {
    frm_resop_tits& w = mostra(kOpLista);
    // Changed straight in the table, so the list on screen knows nothing of it; the deletion has
    // to look at the title's present state.
    executa("UPDATE digitacao SET fechado = 1 WHERE digitacao_id = ?", {kCheque});
    prompter_.mensagens.clear();
    prompter_.entradas.enqueue(QString("pomba"));
    prompter_.respostas.enqueue(Resposta::Yes);
    apaga(w, 0);
    EXPECT_EQ(contaTitulos(kCheque), 1);
    // Password and question go as usual, and the refusal follows as the second message.
    ASSERT_EQ(prompter_.mensagens.size(), 2);
    EXPECT_EQ(prompter_.mensagens[1].texto, "Título de operação fechada ou baixado não pode ser removido.");
}

TEST_F(FrmResopTitsTest, OtherKeysNeverAskForThePassword) {
    frm_resop_tits& w = mostra(kOpLista);
    // With a row selected there is something to delete or open, so only the kind of key can
    // explain why nothing happens.
    w.vg1->selectRow(0);
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Return, Qt::Key_D, Qt::Key_Down, Qt::Key_Insert, Qt::Key_F2})
        QTest::keyClick(w.vg1, k);
    EXPECT_TRUE(prompter_.perguntasEntrada.isEmpty());
    // Also shows that Return does not ask to open the title, as a double-click would.
    EXPECT_TRUE(prompter_.mensagens.isEmpty());
    EXPECT_EQ(contaTitulos(kCheque), 1);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FrmResopTitsTest, EscHidesAndUnloads) {
    frm_resop_tits& w = mostra(kOpLista);
    QTest::keyClick(w.vg1, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    // Esc hides the window at once, and the unload is completed here; w is not valid after this.
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_resop_tits>());
    // The next load gets a fresh window.
    EXPECT_EQ(carrega(kOpOutra).vg1->rowCount(), 1);
}

}  // namespace
