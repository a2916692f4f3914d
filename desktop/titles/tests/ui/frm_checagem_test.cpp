// The checklist window: its loader as a target, the fields it fills, saving (insert,
// then update) with its message, and Esc.
#include "frm_checagem.h"

#include "../titulos_operacao_teste.h"
#include "alvos.h"
#include "instala_titulos_operacao.h"
#include "janelas.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quelvar;
using namespace quelvar::teste;

namespace {

// Each test opens the window by its registered name, acts on its fields and buttons, and checks
// the window, the messages and the checagem table. The helpers return texts and ticks as lists in
// a fixed order, so that a whole state can be compared at once.
class FrmChecagemTest : public TitulosOperacaoBanco {
protected:
    void SetUp() override {
        TitulosOperacaoBanco::SetUp();
        // Stops here if the base SetUp failed fatally, since such a failure returns only from the
        // base function.
        if (HasFatalFailure()) return;
        Janelas::descarregarTodas();
        RegistroAlvos::limpar();
        InstalaTitulosOperacao();
    }
    // Unloaded windows are deleted by processa before the targets and the base fixture go.
    void TearDown() override {
        Janelas::descarregarTodas();
        processa();
        RegistroAlvos::limpar();
        TitulosOperacaoBanco::TearDown();
    }
    static void processa() {
        QCoreApplication::processEvents();
        // Deferred deletions need this explicit call; processEvents alone does not deliver them
        // outside an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // As its openers do: show, then load.
    static frm_checagem& abre(qint64 id) {
        auto* w = qobject_cast<frm_checagem*>(RegistroAlvos::janela("frm_checagem"));
        EXPECT_NE(w, nullptr);
        w->show();
        EXPECT_TRUE(RegistroAlvos::chamar("frm_checagem.Carregachecagem", {QVariant::fromValue<qlonglong>(id)}));
        return *w;
    }
    // The drawee's name comes first, then the three fields the user can edit.
    static QStringList textos(const frm_checagem& w) {
        return {w.lbSacado->text(), w.txnome_pessoa->text(), w.txTelefone->text(), w.txHistorico_banco->text()};
    }
    // The order is that of the columns in the INSERT below and of the captions; expected lists of
    // ticks rely on it.
    static QList<QCheckBox*> marcas(const frm_checagem& w) {
        return {w.cknota_fiscal_original, w.cknota_fiscal_xerox, w.ckcanhoto_original,
                w.ckporte_documento,      w.cknotificacao,       w.ckrestritivo};
    }
    static QList<bool> marcadas(const frm_checagem& w) {
        QList<bool> r;
        for (QCheckBox* c : marcas(w)) r << c->isChecked();
        return r;
    }
};

TEST_F(FrmChecagemTest, CaptionsAndLimits) {
    frm_checagem& w = abre(kCheque);
    EXPECT_EQ(w.windowTitle(), "Checagem de Títulos");
    const QStringList rotulos = {"Nota Fiscal Original", "Mercadoria Entregue", "Canhoto Original",
                                 "Porte deste Documento", "Notificado", "Restritivo OK"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(marcas(w)[i]->text(), rotulos[i]) << i;
    EXPECT_EQ(w.cmdSave->text(), "Salvar");
    const QList<std::pair<QLineEdit*, int>> limites = {
        {w.txnome_pessoa, 50}, {w.txTelefone, 20}, {w.txHistorico_banco, 50}};
    for (const auto& [e, n] : limites) EXPECT_EQ(e->maxLength(), n) << e->objectName().toStdString();
    // The window keeps the id of its title in the tag.
    EXPECT_EQ(w.tag(), QString::number(kCheque));
}

// The drawee's name comes from the title and the rest from the checklist row, so a title without
// such a row still shows its name. Where drawee or title is absent the window opens empty, and the
// load itself still succeeds.
TEST_F(FrmChecagemTest, LoadsWhatTheTitleHas) {
    executa("INSERT INTO checagem (digitacao_id, nome_pessoa, telefone_pessoa, historico_banco, nota_fiscal_original, "
            "nota_fiscal_xerox, canhoto_original, porte_documento, notificacao, restritivo) "
            "VALUES (?, 'ANA', '(11) 5555-0000', 'CONFIRMOU', 0, 1, 0, 1, 0, 1)",
            {kOutros});
    struct Caso {
        const char* nome;
        qint64 id;
        QStringList textos;
        QList<bool> marcadas;
    };
    const QList<Caso> casos = {
        {"stored row", kOutros, {"PADARIA EPSILON LTDA", "ANA", "(11) 5555-0000", "CONFIRMOU"},
         {false, true, false, true, false, true}},
        {"no checklist row", kCheque, {"MERCADO DELTA LTDA", "", "", ""}, QList<bool>(6, false)},
        {"no drawee row", kSemSacado, {"", "", "", ""}, QList<bool>(6, false)},
        {"no title", 12345, {"", "", "", ""}, QList<bool>(6, false)},
    };
    for (const Caso& c : casos) {
        // Without unloading and deleting the window, values of the stored row could remain and
        // hide a loader that does not clear its fields.
        Janelas::descarregarTodas();
        processa();
        frm_checagem& w = abre(c.id);
        EXPECT_EQ(textos(w), c.textos) << c.nome;
        EXPECT_EQ(marcadas(w), c.marcadas) << c.nome;
    }
}

// Both cases save the same title, so their order matters: the first finds no row and inserts, the
// second finds that row and updates it. Five of the six ticks change between them, some on and
// some off, so the update has to clear ticks as well as set them.
TEST_F(FrmChecagemTest, SaveInsertsThenUpdatesAndCloses) {
    struct Caso {
        const char* nome;
        QString pessoa;
        QList<bool> marcar;
        QString mensagem;
    };
    const QList<Caso> casos = {
        {"first save", "ANA", {true, false, true, false, false, true}, "Informações Inseridas com êxito"},
        {"second save", "BIA", {false, true, false, false, true, false}, "Atualizado com êxito"},
    };
    for (const Caso& c : casos) {
        prompter_.mensagens.clear();
        frm_checagem& w = abre(kCheque);
        w.txnome_pessoa->setText(c.pessoa);
        for (int i = 0; i < 6; ++i) marcas(w)[i]->setChecked(c.marcar[i]);
        w.cmdSave->click();
        ASSERT_EQ(prompter_.mensagens.size(), 1) << c.nome;
        EXPECT_EQ(prompter_.mensagens[0].texto, c.mensagem) << c.nome;
        EXPECT_EQ(prompter_.mensagens[0].titulo, "Checagem");
        EXPECT_EQ(prompter_.mensagens[0].icone, Icone::Informacao);
        // Saving hides the window at once; the object goes only when processa delivers the
        // deletion, and w must not be used after that.
        EXPECT_FALSE(w.isVisible()) << c.nome;
        processa();
        EXPECT_FALSE(Janelas::carregada<frm_checagem>()) << c.nome;
        // What was saved comes back on the next opening.
        frm_checagem& de_novo = abre(kCheque);
        EXPECT_EQ(de_novo.txnome_pessoa->text(), c.pessoa) << c.nome;
        EXPECT_EQ(marcadas(de_novo), c.marcar) << c.nome;
        // Closed and deleted so that the next case opens a new window.
        de_novo.close();
        processa();
    }
    // Two saves, one row: the second did not insert another.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM checagem").toLongLong(), 1);
}

// A name is typed first, so there is something that could be stored. Esc must unload the window
// and leave the table empty.
TEST_F(FrmChecagemTest, EscClosesWithoutSaving) {
    frm_checagem& w = abre(kCheque);
    w.txnome_pessoa->setText("ANA");
    QTest::keyClick(w.txnome_pessoa, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    processa();
    EXPECT_FALSE(Janelas::carregada<frm_checagem>());
    EXPECT_EQ(valor("SELECT COUNT(*) FROM checagem").toLongLong(), 0);
}

}  // namespace
